#include "Engine/AI/Color.h"

IMPLEMENT_USTRUCT(FColor, "/Script/Engine")

void FColor::RegisterReflection(TStructBuilder<FColor>& B)
{
    UMBRIX_PROPERTY(B, R, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, G, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, B, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, A, CPF_Edit | CPF_BlueprintVisible);
}
