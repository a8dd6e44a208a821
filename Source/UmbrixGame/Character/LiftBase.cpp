#include "UmbrixGame/Character/LiftBase.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(ALiftBase, "/Script/UmbrixGame", nullptr, CLASS_None)

ALiftBase::ALiftBase(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void ALiftBase::RegisterReflection(TClassBuilder<ALiftBase>&)
{
}
