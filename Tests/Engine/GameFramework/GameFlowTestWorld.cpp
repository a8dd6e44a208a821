/*
 * Registers the test world as a transient class with no reflected members.
 */
#include "Engine/GameFramework/GameFlowTestWorld.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UGameFlowTestWorld, "/Script/UmbrixTests", nullptr, CLASS_Transient)

void UGameFlowTestWorld::RegisterReflection(TClassBuilder<UGameFlowTestWorld>&) {}
