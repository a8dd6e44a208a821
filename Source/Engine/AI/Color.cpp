/*
 * Registers the colour struct and its four channels as properties that are editable and visible to
 * blueprints.
 */
#include "Engine/AI/Color.h"

IMPLEMENT_USTRUCT(FColor, "/Script/Engine")

void FColor::RegisterReflection(TStructBuilder<FColor>& Builder)
{
    UMBRIX_PROPERTY(Builder, R, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(Builder, G, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(Builder, B, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(Builder, A, CPF_Edit | CPF_BlueprintVisible);
}
