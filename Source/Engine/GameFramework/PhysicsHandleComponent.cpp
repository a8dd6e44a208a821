/*
 * Pulls a grabbed body towards a target once per tick. GrabComponent records the body, its offset
 * from the grab point and a starting target; the setters then move the target, and TickComponent
 * turns the remaining distance into a force, with TurnTowardsTarget handling the spin when
 * rotation is constrained. When there is no usable mass, the tick places the component directly.
 * GrabbedComponent being null means nothing is held, so the tick does nothing until the next grab.
 */
#include "Engine/GameFramework/PhysicsHandleComponent.h"

#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"
#include "Engine/Object/Diagnostics.h"
#include "Engine/World/PrimitiveComponent.h"
#include "Engine/World/World.h"

#include <algorithm>
#include <cmath>

namespace
{
// Whether a target rotation may reach the spring (a finite one); reports why not.
bool AcceptsRotation(const UObject* Subject, const char* Function, const FRotator& Rotation)
{
    // One NaN or infinite axis rejects the whole rotation, since it would otherwise spread through
    // the quaternion into the body's angular velocity.
    if (FMath::IsFinite(Rotation.Pitch) && FMath::IsFinite(Rotation.Yaw) && FMath::IsFinite(Rotation.Roll))
    {
        return true;
    }
    Diagnostics::Report(EDiagnosticKind::Ignored, Subject, Function,
                        "the rotation is not finite: ignored, the target stays as it was");
    return false;
}
} // namespace

IMPLEMENT_UCLASS(UPhysicsHandleComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UPhysicsHandleComponent);

UPhysicsHandleComponent::UPhysicsHandleComponent(const FObjectInitializer& Initializer) : Super(Initializer)
{
    // Ticking is what applies the pull; the setters only store targets.
    PrimaryComponentTick.bCanEverTick = true;
    bAutoActivate = true;
}

void UPhysicsHandleComponent::GrabComponent(UPrimitiveComponent* Component, FName, FVector GrabLocation,
                                            bool bConstrainRotation)
{
    // A refused grab returns before any field is written, so a body already held stays held with
    // its old target. The null test has to come first because the later ones dereference
    // Component, and the location is checked only for a component that can be grabbed.
    if (Component == nullptr || !Component->IsSimulatingPhysics() || Component->IsPendingKill() ||
        !USceneComponent::AcceptsScriptLocation(this, "GrabComponent", GrabLocation))
    {
        return;
    }
    GrabbedComponent = Component;
    // Adding this offset back to the target gives the goal for the body's own location. With the
    // body at (100, 0, 0) grabbed at (90, 0, 0) the offset is (10, 0, 0), and the first goal is
    // (100, 0, 0), so the grab itself causes no jerk.
    GrabOffset = Component->GetComponentLocation() - GrabLocation;
    bRotationConstrained = bConstrainRotation;
    TargetLocation = GrabLocation;
    // Starting from the current rotation means a constrained body holds its pose until a new
    // target rotation is set.
    TargetRotation = Component->GetComponentRotation();
}

void UPhysicsHandleComponent::ReleaseComponent()
{
    // Only the pointer is cleared. The targets keep their last values, and the next successful
    // grab overwrites them.
    GrabbedComponent = nullptr;
}

void UPhysicsHandleComponent::SetTargetLocation(FVector NewLocation)
{
    if (USceneComponent::AcceptsScriptLocation(this, "SetTargetLocation", NewLocation))
    {
        TargetLocation = NewLocation;
    }
}

void UPhysicsHandleComponent::SetTargetRotation(FRotator NewRotation)
{
    if (AcceptsRotation(this, "SetTargetRotation", NewRotation))
    {
        TargetRotation = NewRotation;
    }
}

void UPhysicsHandleComponent::SetTargetLocationAndRotation(FVector NewLocation, FRotator NewRotation)
{
    // Both values are checked before either is stored, so a bad rotation cannot leave the target
    // half updated. A rejected location also skips the rotation check.
    if (!USceneComponent::AcceptsScriptLocation(this, "SetTargetLocationAndRotation", NewLocation) ||
        !AcceptsRotation(this, "SetTargetLocationAndRotation", NewRotation))
    {
        return;
    }
    TargetLocation = NewLocation;
    TargetRotation = NewRotation;
}

void UPhysicsHandleComponent::GetTargetLocationAndRotation(FVector& TargetLocationOut,
                                                           FRotator& TargetRotationOut) const
{
    TargetLocationOut = TargetLocation;
    TargetRotationOut = TargetRotation;
}

void UPhysicsHandleComponent::TickComponent(float DeltaSeconds)
{
    if (GrabbedComponent == nullptr)
    {
        return;
    }
    // A body that is being destroyed or has stopped simulating is let go here, before its mass or
    // velocity is read.
    if (GrabbedComponent->IsPendingKill() || !GrabbedComponent->IsSimulatingPhysics())
    {
        ReleaseComponent();
        return;
    }
    const FVector Goal = TargetLocation + GrabOffset;
    const float Mass = GrabbedComponent->GetMass();
    // The force below divides by the time step, so a step of zero must not reach it.
    if (Mass > 0.f && DeltaSeconds > 0.f)
    {
        // Implicit step of m a = k e - c v: the velocity after the step is
        // (m v + k dt e) / (m + c dt + k dt^2); the force reaches it in one step of dt.
        const float K = std::max(LinearStiffness, 0.f);
        // Negative stiffness or damping counts as 0, which keeps the divisor below at least as
        // large as Mass.
        const float C = std::max(LinearDamping, 0.f);
        const float Dt = DeltaSeconds;
        const FVector V = GrabbedComponent->GetPhysicsLinearVelocity();
        const FVector Error = Goal - GrabbedComponent->GetComponentLocation();
        // With the defaults, a 20 kg body at rest 10 cm from its goal and a step of 0.02 s, the
        // divisor is 20 + 40 + 20 = 80 and the new velocity is 50000 * 0.02 * 10 / 80 = 125 cm/s.
        // That covers 2.5 cm of the 10 in this step.
        const FVector NextV = (V * Mass + Error * (K * Dt)) * (1.f / (Mass + C * Dt + K * Dt * Dt));
        // The handle bears the body's weight, as a hand does.
        const UWorld* World = GetWorld();
        const FVector Weight(0.f, 0.f, World ? World->GetGravityZ() * Mass : 0.f);
        // Mass times the change in velocity over Dt is the force needed for NextV; subtracting the
        // gravity force cancels gravity's pull, so a body at its goal does not sag.
        GrabbedComponent->AddForce((NextV - V) * (Mass / Dt) - Weight);
        if (bRotationConstrained)
        {
            TurnTowardsTarget(Dt);
        }
        return;
    }
    // No force can be used here, so the component is moved directly; a speed of exactly 0 jumps to
    // the goal.
    const float Speed = InterpolationSpeed;
    const FVector Next =
        Speed == 0.f ? Goal
                     : FMath::VInterpTo(GrabbedComponent->GetComponentLocation(), Goal, DeltaSeconds, Speed);
    if (bRotationConstrained)
    {
        GrabbedComponent->SetWorldLocationAndRotation(Next, TargetRotation);
    }
    else
    {
        GrabbedComponent->SetWorldLocation(Next);
    }
}

void UPhysicsHandleComponent::TurnTowardsTarget(float Dt)
{
    // The turn left to make, as an axis times its angle (radians), the short way round.
    FQuat Error = TargetRotation.Quaternion() * GrabbedComponent->GetComponentQuat().Inverse();
    Error.Normalize();
    // A quaternion and its negation are the same rotation, and a negative W describes the long way
    // round. A 270 degree turn has W = cos(135°), about -0.71; negated, it becomes a 90 degree
    // turn the other way.
    if (Error.W < 0.f)
    {
        Error = FQuat(-Error.X, -Error.Y, -Error.Z, -Error.W);
    }
    const float SinHalf = std::sqrt(Error.X * Error.X + Error.Y * Error.Y + Error.Z * Error.Z);
    // With W no longer negative the angle lies between 0 and pi. Using atan2 keeps it accurate for
    // small turns, where an arccosine of W loses precision.
    const float Angle = 2.f * std::atan2(SinHalf, Error.W);
    // The vector part has length SinHalf, so dividing by it gives a unit axis; below the threshold
    // the turn counts as zero, which avoids dividing by almost nothing.
    const FVector Turn =
        SinHalf > 1.e-6f ? FVector(Error.X, Error.Y, Error.Z) * (Angle / SinHalf) : FVector();
    // The same implicit step as the linear spring, per unit of inertia.
    const float K = std::max(AngularStiffness, 0.f);
    const float C = std::max(AngularDamping, 0.f);
    const FVector W = GrabbedComponent->GetPhysicsAngularVelocityInRadians();
    // The velocity is set outright rather than through a torque, so inertia plays no part. With
    // the defaults, a body at rest one radian off and a step of 0.02 s, it becomes 8 / 1.96, about
    // 4.1 rad/s.
    GrabbedComponent->SetPhysicsAngularVelocityInRadians((W + Turn * (K * Dt)) *
                                                         (1.f / (1.f + C * Dt + K * Dt * Dt)));
}

void UPhysicsHandleComponent::RegisterReflection(TClassBuilder<UPhysicsHandleComponent>& B)
{
    UMBRIX_PROPERTY(B, LinearStiffness, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, LinearDamping, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, AngularStiffness, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, AngularDamping, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, InterpolationSpeed, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, GrabbedComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient);
    B.Function<&UPhysicsHandleComponent::GrabComponent>(
        "GrabComponent", FUNC_BlueprintCallable,
        {"Component", "InBoneName", "GrabLocation", "bConstrainRotation"});
    B.Function<&UPhysicsHandleComponent::ReleaseComponent>("ReleaseComponent", FUNC_BlueprintCallable);
    B.Function<&UPhysicsHandleComponent::SetTargetLocation>("SetTargetLocation", FUNC_BlueprintCallable,
                                                            {"NewLocation"});
    B.Function<&UPhysicsHandleComponent::SetTargetRotation>("SetTargetRotation", FUNC_BlueprintCallable,
                                                            {"NewRotation"});
    B.Function<&UPhysicsHandleComponent::SetTargetLocationAndRotation>(
        "SetTargetLocationAndRotation", FUNC_BlueprintCallable, {"NewLocation", "NewRotation"});
    B.Function<&UPhysicsHandleComponent::GetTargetLocationAndRotation>(
        "GetTargetLocationAndRotation", FUNC_BlueprintPure, {"TargetLocation", "TargetRotation"});
}
