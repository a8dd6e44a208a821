/*
 * Registers the sequence data class and exposes its length as a property that can be edited and
 * seen from scripts.
 */
#include "Engine/GameFramework/InterpData.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UInterpData, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UInterpData);

UInterpData::UInterpData(const FObjectInitializer& Initializer) : Super(Initializer) {}

void UInterpData::RegisterReflection(TClassBuilder<UInterpData>& B)
{
    UMBRIX_PROPERTY(B, InterpLength, CPF_Edit | CPF_BlueprintVisible);
}
