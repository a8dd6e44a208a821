/*
 * Keeps one list of extensions and consults their hooks in the order they were added. A null hook
 * is passed over. For the two refusal questions the first non-empty reason wins and later
 * extensions are not asked; an empty string means that none objects.
 */
#include "Engine/Script/ScriptExtension.h"

#include <vector>

namespace ScriptExtensions
{
namespace
{
// Made on first use, so that registrars in other libraries may run before this file's statics.
std::vector<FScriptExtension>& Extensions()
{
    static std::vector<FScriptExtension> All;
    return All;
}
} // namespace

void Add(const FScriptExtension& Extension)
{
    // An extension added after InstallAll has run is not installed into that state, though its
    // refusal hooks count from now on.
    Extensions().push_back(Extension);
}

void InstallAll(FScriptState& State)
{
    // An Install hook must not call Add: growing the vector could invalidate this loop's
    // iterators.
    for (const FScriptExtension& Extension : Extensions())
    {
        if (Extension.Install != nullptr)
        {
            Extension.Install(State);
        }
    }
}

FString WhyNewIsRefused(const UClass& Class)
{
    for (const FScriptExtension& Extension : Extensions())
    {
        if (Extension.RefuseNew != nullptr)
        {
            if (FString Why = Extension.RefuseNew(Class); !Why.empty())
            {
                return Why;
            }
        }
    }
    return {};
}

FString WhyCallOnDefaultIsRefused(const UObject& Template, const UFunction& Function)
{
    for (const FScriptExtension& Extension : Extensions())
    {
        if (Extension.RefuseCallOnDefault != nullptr)
        {
            if (FString Why = Extension.RefuseCallOnDefault(Template, Function); !Why.empty())
            {
                return Why;
            }
        }
    }
    return {};
}
} // namespace ScriptExtensions
