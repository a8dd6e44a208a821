/*
 * Common base state for movement: a Velocity and the scene component it is meant for. Registration
 * picks the owner's root component if none was set, and the other functions store, reset or
 * compute vectors without moving anything themselves.
 */
#include "Engine/GameFramework/MovementComponent.h"

#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"
#include "Engine/World/Actor.h"
#include "Engine/World/SceneComponent.h"
#include "Engine/World/WorldRange.h"

IMPLEMENT_UCLASS(UMovementComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UMovementComponent);

UMovementComponent::UMovementComponent(const FObjectInitializer& Initializer) : Super(Initializer)
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.TickStage = ETickStage::Movement;
    bAutoActivate = true;
}

void UMovementComponent::OnRegister()
{
    Super::OnRegister();
    // A component chosen before registration is kept; the owner's root is only the fallback.
    if (UpdatedComponent == nullptr)
    {
        if (AActor* Owner = GetOwner())
        {
            SetUpdatedComponent(Owner->GetRootComponent());
        }
    }
}

void UMovementComponent::SetUpdatedComponent(USceneComponent* NewUpdatedComponent)
{
    UpdatedComponent = NewUpdatedComponent;
}

float UMovementComponent::GetMaxSpeed() const
{
    // The base class has no speed of its own to report.
    return 0.f;
}

void UMovementComponent::StopMovementImmediately()
{
    Velocity = FVector::ZeroVector();
}

// Replaces the velocity outright, with no clamp to GetMaxSpeed, and ignores the flag.
void UMovementComponent::RequestDirectMove(const FVector& MoveVelocity, bool)
{
    Velocity = MoveVelocity;
}

FVector UMovementComponent::ComputeSlideVector(const FVector& Delta, float Time, const FVector& Normal,
                                               const FHitResult&) const
{
    // Removes the part of Delta along Normal, then scales the rest by Time. Delta (10, 0, -5)
    // against Normal (0, 0, 1) has a dot product of -5, leaving (10, 0, 0), and Time 0.5 gives (5,
    // 0, 0). Normal must have unit length, or the wrong amount is removed.
    return (Delta - Normal * FVector::DotProduct(Delta, Normal)) * Time;
}

void UMovementComponent::RegisterReflection(TClassBuilder<UMovementComponent>& B)
{
    UMBRIX_PROPERTY(B, Velocity, CPF_Edit | CPF_BlueprintVisible).InRange(WorldRange::Speed);
    UMBRIX_PROPERTY(B, UpdatedComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient);
    B.Function<&UMovementComponent::GetMaxSpeed>("GetMaxSpeed", FUNC_BlueprintCallable);
    B.Function<&UMovementComponent::IsFalling>("IsFalling", FUNC_BlueprintPure);
    B.Function<&UMovementComponent::IsMovingOnGround>("IsMovingOnGround", FUNC_BlueprintPure);
    B.Function<&UMovementComponent::StopMovementImmediately>("StopMovementImmediately",
                                                             FUNC_BlueprintCallable);
}
