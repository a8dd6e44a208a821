#include "Engine/World/Actor.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(AActor, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(AActor);

AActor::AActor(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void AActor::RegisterReflection(TClassBuilder<AActor>&)
{
}
