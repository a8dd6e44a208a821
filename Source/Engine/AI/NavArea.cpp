/*
 * Registers the navigation area class and its costs, colour and agents as editable, config-backed
 * properties.
 */
#include "Engine/AI/NavArea.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UNavArea, "/Script/Engine", "Engine", CLASS_Config)
UMBRIX_DEFER_CLASS_REGISTRATION(UNavArea);

UNavArea::UNavArea(const FObjectInitializer& Initializer) : Super(Initializer)
{
    // FlagMask(0) is 1, so the word starts as 0x0001; it is not a registered property.
    AreaFlags = FlagMask(DefaultFlagBit);
}

void UNavArea::RegisterReflection(TClassBuilder<UNavArea>& B)
{
    constexpr EPropertyFlags Tuning = CPF_Edit | CPF_Config;
    UMBRIX_PROPERTY(B, DefaultCost, Tuning);
    UMBRIX_PROPERTY(B, FixedAreaEnteringCost, Tuning | CPF_Protected);
    UMBRIX_PROPERTY(B, DrawColor, Tuning);
    UMBRIX_PROPERTY(B, SupportedAgents, Tuning);
}
