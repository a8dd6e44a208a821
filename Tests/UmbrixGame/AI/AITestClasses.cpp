/*
 * Registers the helper classes of the AI tests with the reflection system and builds the two that
 * need constructor work. The other two take their behaviour from their class declarations and
 * register no properties.
 */
#include "AITestClasses.h"

#include "Engine/GameFramework/MovementComponent.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/World/SceneComponent.h"
#include "UmbrixGame/AI/NavArea_Jump.h"

IMPLEMENT_UCLASS(UTestCrouchOnlyArea, "/Script/UmbrixGameTests", nullptr, CLASS_None)
UTestCrouchOnlyArea::UTestCrouchOnlyArea(const FObjectInitializer& Initializer) : Super(Initializer)
{
    // Or-ing keeps the flags set by the base constructor: Default 0x1 with Crouch 0x4 gives 0x5.
    AreaFlags |= FlagMask(ENavAreaFlag::Crouch);
}
void UTestCrouchOnlyArea::RegisterReflection(TClassBuilder<UTestCrouchOnlyArea>&) {}

IMPLEMENT_UCLASS(UTestRecordTask, "/Script/UmbrixGameTests", nullptr, CLASS_None)
void UTestRecordTask::RegisterReflection(TClassBuilder<UTestRecordTask>&) {}

IMPLEMENT_UCLASS(ATestPlainPawn, "/Script/UmbrixGameTests", nullptr, CLASS_None)
ATestPlainPawn::ATestPlainPawn(const FObjectInitializer& Initializer) : Super(Initializer)
{
    // The root must exist before the movement component, which is told below to move it.
    auto* Root = Initializer.CreateDefaultSubobject<USceneComponent>(this, "Root");
    SetRootComponent(Root);
    Movement = Initializer.CreateDefaultSubobject<UMovementComponent>(this, "Movement");
    Movement->SetUpdatedComponent(Root);
}
void ATestPlainPawn::RegisterReflection(TClassBuilder<ATestPlainPawn>& B)
{
    UMBRIX_PROPERTY(B, Movement, CPF_ExportObject | CPF_InstancedReference);
}

IMPLEMENT_UCLASS(UTestOpenFollower, "/Script/UmbrixGameTests", nullptr, CLASS_None)
void UTestOpenFollower::RegisterReflection(TClassBuilder<UTestOpenFollower>&) {}
