/*
 * Replaces the spring arm's update with one that aims the arm by TargetRotation but leaves the
 * socket's rotation to the component. The steps feed each other: direction, origin, lagged start,
 * arm end, collision result, socket.
 */
#include "UmbrixGame/Character/RotatedSpringArmComponent.h"

#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"

IMPLEMENT_UCLASS(URotatedSpringArmComponent, "/Script/UmbrixGame", nullptr, CLASS_None)

URotatedSpringArmComponent::URotatedSpringArmComponent(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void URotatedSpringArmComponent::UpdateArmTransform(bool bDoTrace, bool bDoLocationLag, bool, float DeltaTime)
{
    const FRotator Component = GetComponentRotation();
    // The sum is not wrapped: yaw 170 plus a target yaw of 20 gives 190.
    const FRotator ArmDirection = ApplyInheritFlags(FRotator(TargetRotation.Pitch + Component.Pitch,
                                                             TargetRotation.Yaw + Component.Yaw,
                                                             TargetRotation.Roll + Component.Roll));
    const FVector Origin = ComputeArmOrigin();
    const FVector Start = ApplyLocationLag(Origin, bDoLocationLag, DeltaTime);
    const FVector End = ComputeArmEnd(Start, ArmDirection);
    // Collision is resolved from the unlagged Origin, although End was measured from the lagged
    // Start.
    const FVector Result = ResolveArmCollision(Origin, End, bDoTrace, DeltaTime);
    // The socket turns with the component, not with the arm.
    PlaceSocket(Component.Quaternion(), Result);
}

void URotatedSpringArmComponent::RegisterReflection(TClassBuilder<URotatedSpringArmComponent>& B)
{
    UMBRIX_PROPERTY(B, TargetRotation, CPF_Edit | CPF_BlueprintVisible);
}
