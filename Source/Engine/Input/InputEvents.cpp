/*
 * Describes the fields of the three event records to reflection and, during static initialisation,
 * gives the registry a callback for each record that brings it into being through StaticStruct.
 */
#include "Engine/Input/InputEvents.h"

IMPLEMENT_USTRUCT(FKeyEvent, "/Script/Engine")
IMPLEMENT_USTRUCT(FAnalogInputEvent, "/Script/Engine")
IMPLEMENT_USTRUCT(FPointerEvent, "/Script/Engine")

void FKeyEvent::RegisterReflection(TStructBuilder<FKeyEvent>& B)
{
    constexpr EPropertyFlags Flags = CPF_Edit | CPF_BlueprintVisible;
    // Just the stored left and right flags become properties; combined answers such as IsShiftDown
    // are computed from them on each call.
    UMBRIX_PROPERTY(B, Key, Flags);
    UMBRIX_PROPERTY(B, LeftShift, Flags);
    UMBRIX_PROPERTY(B, RightShift, Flags);
    UMBRIX_PROPERTY(B, LeftControl, Flags);
    UMBRIX_PROPERTY(B, RightControl, Flags);
    UMBRIX_PROPERTY(B, LeftAlt, Flags);
    UMBRIX_PROPERTY(B, RightAlt, Flags);
    UMBRIX_PROPERTY(B, LeftCommand, Flags);
    UMBRIX_PROPERTY(B, RightCommand, Flags);
}

void FAnalogInputEvent::RegisterReflection(TStructBuilder<FAnalogInputEvent>& B)
{
    constexpr EPropertyFlags Flags = CPF_Edit | CPF_BlueprintVisible;
    UMBRIX_PROPERTY(B, Key, Flags);
    UMBRIX_PROPERTY(B, AnalogValue, Flags);
}

void FPointerEvent::RegisterReflection(TStructBuilder<FPointerEvent>& B)
{
    UMBRIX_PROPERTY(B, EffectingButton, CPF_Edit | CPF_BlueprintVisible);
}

namespace
{
// The comma operator runs the three calls in order and yields true, so a constant's initialiser
// can do the work.
const bool GDeferredEvents =
    (Registry::DeferStructRegistration("FKeyEvent", [] { FKeyEvent::StaticStruct(); }),
     Registry::DeferStructRegistration("FAnalogInputEvent", [] { FAnalogInputEvent::StaticStruct(); }),
     Registry::DeferStructRegistration("FPointerEvent", [] { FPointerEvent::StaticStruct(); }), true);
} // namespace
