#include "Engine/AI/NavArea.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UNavArea, "/Script/Engine", "Engine", CLASS_Config)
UMBRIX_DEFER_CLASS_REGISTRATION(UNavArea);

UNavArea::UNavArea(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void UNavArea::RegisterReflection(TClassBuilder<UNavArea>&)
{
}
