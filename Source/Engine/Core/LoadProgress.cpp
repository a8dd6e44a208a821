/*
 * Keeps one listener and its user pointer per thread; a scope saves the pair it replaces and puts
 * it back when destroyed, so nested scopes must end in reverse order.
 */
#include "Engine/Core/LoadProgress.h"

namespace
{
thread_local LoadProgress::FListener GListener = nullptr;
thread_local void* GUser = nullptr;
} // namespace

LoadProgress::FScope::FScope(FListener Listener, void* User)
    : PreviousListener(GListener), PreviousUser(GUser)
{
    GListener = Listener;
    GUser = User;
}

LoadProgress::FScope::~FScope()
{
    GListener = PreviousListener;
    GUser = PreviousUser;
}

void LoadProgress::Report()
{
    if (GListener != nullptr)
    {
        GListener(GUser);
    }
}
