/*
 * Queues FScriptDelegate, a record with no reflected fields, at static initialisation; the comma
 * expression gives the constant its value.
 */
#include "Engine/Object/ScriptDelegate.h"

IMPLEMENT_USTRUCT(FScriptDelegate, "/Script/Engine")

void FScriptDelegate::RegisterReflection(TStructBuilder<FScriptDelegate>& /*B*/) {}

namespace
{
const bool GDeferredScriptDelegate =
    (Registry::DeferStructRegistration("FScriptDelegate", [] { FScriptDelegate::StaticStruct(); }), true);
} // namespace
