/*
 * Describes the input record's fields to the reflection system, all with the same flags; the
 * modifiers need the bitfield macro because a single bit has no address.
 */
#include "UmbrixGame/General/InputData.h"

IMPLEMENT_USTRUCT(FInputData, "/Script/UmbrixGame")

void FInputData::RegisterReflection(TStructBuilder<FInputData>& B)
{
    constexpr EPropertyFlags Flags = CPF_Edit | CPF_BlueprintVisible;
    UMBRIX_PROPERTY(B, ActionName, Flags);
    UMBRIX_PROPERTY(B, Key, Flags);
    UMBRIX_BITFIELD(B, bShift, Flags);
    UMBRIX_BITFIELD(B, bCtrl, Flags);
    UMBRIX_BITFIELD(B, bAlt, Flags);
    UMBRIX_BITFIELD(B, bCmd, Flags);
    UMBRIX_PROPERTY(B, Scale, Flags);
    UMBRIX_PROPERTY(B, IsAxis, Flags);
}
