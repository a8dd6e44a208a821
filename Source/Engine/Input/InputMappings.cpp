/*
 * Describes the input settings records to reflection, field by field, so that config and scripts
 * can reach them by name. Registration is queued from a static initialiser at the end.
 */
#include "Engine/Input/InputMappings.h"

IMPLEMENT_USTRUCT(FInputActionKeyMapping, "/Script/Engine")
IMPLEMENT_USTRUCT(FInputAxisKeyMapping, "/Script/Engine")
IMPLEMENT_USTRUCT(FInputAxisProperties, "/Script/Engine")
IMPLEMENT_USTRUCT(FInputAxisConfigEntry, "/Script/Engine")

namespace
{
// Shared by every property below, so a change here affects all four records.
constexpr EPropertyFlags Flags = CPF_Edit | CPF_BlueprintVisible;
}

void FInputActionKeyMapping::RegisterReflection(TStructBuilder<FInputActionKeyMapping>& B)
{
    UMBRIX_PROPERTY(B, ActionName, Flags);
    UMBRIX_PROPERTY(B, Key, Flags);
    // The modifiers are one-bit fields. C++ cannot form a pointer or reference to member for a
    // bit-field, so they need their own macro instead of UMBRIX_PROPERTY.
    UMBRIX_BITFIELD(B, bShift, Flags);
    UMBRIX_BITFIELD(B, bCtrl, Flags);
    UMBRIX_BITFIELD(B, bAlt, Flags);
    UMBRIX_BITFIELD(B, bCmd, Flags);
}

void FInputAxisKeyMapping::RegisterReflection(TStructBuilder<FInputAxisKeyMapping>& B)
{
    UMBRIX_PROPERTY(B, AxisName, Flags);
    UMBRIX_PROPERTY(B, Key, Flags);
    UMBRIX_PROPERTY(B, Scale, Flags);
}

void FInputAxisProperties::RegisterReflection(TStructBuilder<FInputAxisProperties>& B)
{
    UMBRIX_PROPERTY(B, DeadZone, Flags);
    UMBRIX_PROPERTY(B, Sensitivity, Flags);
    UMBRIX_PROPERTY(B, Exponent, Flags);
    UMBRIX_PROPERTY(B, bInvert, Flags);
}

void FInputAxisConfigEntry::RegisterReflection(TStructBuilder<FInputAxisConfigEntry>& B)
{
    UMBRIX_PROPERTY(B, AxisKeyName, Flags);
    UMBRIX_PROPERTY(B, AxisProperties, Flags);
}

namespace
{
// Evaluated for its side effects; each lambda delays the StaticStruct call until the registry runs
// it.
const bool GDeferredMappings =
    (Registry::DeferStructRegistration("FInputActionKeyMapping",
                                       [] { FInputActionKeyMapping::StaticStruct(); }),
     Registry::DeferStructRegistration("FInputAxisKeyMapping", [] { FInputAxisKeyMapping::StaticStruct(); }),
     Registry::DeferStructRegistration("FInputAxisConfigEntry",
                                       [] { FInputAxisConfigEntry::StaticStruct(); }),
     true);
} // namespace
