/*
 * Computes where the end of a camera arm sits and publishes it as a socket for attached children.
 * Each update takes the wanted rotation, applies rotation lag, lags the arm's origin, extends the
 * arm backwards, shortens it at obstacles and stores the result relative to the component.
 * PreviousDesiredLoc and PreviousDesiredRot carry the lag from one update to the next. OnRegister
 * fills them first, so the first tick has a sensible starting point.
 */
#include "Engine/GameFramework/SpringArmComponent.h"

#include "Engine/GameFramework/Pawn.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldRange.h"

IMPLEMENT_UCLASS(USpringArmComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(USpringArmComponent);

const FName USpringArmComponent::SocketName("SpringEndpoint");

namespace
{
const FName NAME_SpringArm("SpringArm");

// Moves Current towards Target by DeltaTime * Speed of the shortest remaining turn, per axis.
FRotator RInterpTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float Speed)
{
    // A speed of zero or less means no lag, not a frozen arm.
    if (Speed <= 0.f)
    {
        return Target;
    }
    // Normalizing picks the short way round: from yaw 350 to yaw 10 the raw difference is -340,
    // which becomes 20. With Alpha 0.5 the result is 360, normalized to 0.
    const FRotator Delta = (Target - Current).GetNormalized();
    if (std::abs(Delta.Pitch) < FMath::KindaSmallNumber && std::abs(Delta.Yaw) < FMath::KindaSmallNumber &&
        std::abs(Delta.Roll) < FMath::KindaSmallNumber)
    {
        return Target;
    }
    // The clamp stops a long frame from overshooting: 0.5 s at speed 10 would give 5, but only the
    // full remaining turn is made.
    const float Alpha = FMath::Clamp(DeltaTime * Speed, 0.f, 1.f);
    return (Current + Delta * Alpha).GetNormalized();
}
} // namespace

USpringArmComponent::USpringArmComponent(const FObjectInitializer& Initializer) : Super(Initializer)
{
    PrimaryComponentTick.bCanEverTick = true;
    // This later stage lets the arm follow where its owner ended up after moving this frame.
    PrimaryComponentTick.TickStage = ETickStage::SpringArm;
    bAutoActivate = true;
}

void USpringArmComponent::OnRegister()
{
    Super::OnRegister();
    PreviousDesiredLoc = GetComponentLocation();
    PreviousDesiredRot = GetComponentRotation();
    // Places the socket at once, with no lag or collision test, so children have a valid position
    // before the first tick.
    UpdateArmTransform(false, false, false, 0.f);
}

void USpringArmComponent::TickComponent(float DeltaSeconds)
{
    if (bUsePawnControlRotation)
    {
        if (const APawn* Pawn = Cast<APawn>(GetOwner()))
        {
            const FRotator View = Pawn->GetViewRotation();
            // An unchanged view skips the transform update. When it does change, the component
            // itself is turned, and UpdateArmTransform then reads that rotation back.
            if (!(GetComponentRotation() == View))
            {
                SetWorldRotation(View);
            }
        }
    }
    UpdateArmTransform(bDoCollisionTest, bEnableCameraLag, bEnableCameraRotationLag, DeltaSeconds);
}

FTransform USpringArmComponent::GetSocketTransform(FName) const
{
    // The stored values are relative to the component, so the socket keeps following it between
    // arm updates. The name is not looked at: any name yields the arm's end.
    return FTransform(RelativeSocketRotation, RelativeSocketLocation) * ComponentToWorld;
}

bool USpringArmComponent::DoesSocketExist(FName InSocketName) const
{
    return InSocketName == SocketName;
}

FRotator USpringArmComponent::ApplyInheritFlags(FRotator Rotation) const
{
    // An axis that is not inherited takes its relative value in place of the world one. With
    // absolute rotation there is no parent rotation to filter out.
    if (!bAbsoluteRotation)
    {
        if (!bInheritPitch)
        {
            Rotation.Pitch = RelativeRotation.Pitch;
        }
        if (!bInheritYaw)
        {
            Rotation.Yaw = RelativeRotation.Yaw;
        }
        if (!bInheritRoll)
        {
            Rotation.Roll = RelativeRotation.Roll;
        }
    }
    return Rotation;
}

FVector USpringArmComponent::ComputeArmOrigin() const
{
    return GetComponentLocation() + TargetOffset;
}

FVector USpringArmComponent::ApplyLocationLag(const FVector& Origin, bool bDoLocationLag, float DeltaTime)
{
    FVector Start = Origin;
    if (bDoLocationLag)
    {
        Start = FMath::VInterpTo(PreviousDesiredLoc, Origin, DeltaTime, CameraLagSpeed);
    }
    // Saved even when lag is off, so switching it on later starts from the current place and not
    // from an old one. The value is taken before the collision test, so a wall does not disturb
    // the lag.
    PreviousDesiredLoc = Start;
    return Start;
}

FVector USpringArmComponent::ComputeArmEnd(const FVector& Start, const FRotator& Direction) const
{
    // With direction vector (1, 0, 0), length 300 and an unrotated SocketOffset of (0, 0, 50), the
    // end is 300 behind Start and 50 above it. SocketOffset turns with the arm, whereas
    // TargetOffset is added in world axes.
    return Start - Direction.Vector() * TargetArmLength + Direction.RotateVector(SocketOffset);
}

FVector USpringArmComponent::ResolveArmCollision(const FVector& Origin, const FVector& Desired, bool bDoTrace,
                                                 float DeltaTime)
{
    if (!bDoTrace || TargetArmLength == 0.f)
    {
        return Desired;
    }
    const UWorld* World = GetWorld();
    if (World == nullptr)
    {
        return Desired;
    }
    FHitResult Hit;
    // The sweep starts at the unlagged origin, so it tests the whole way from the followed point
    // to the camera, including the part added by lag. The owner is excluded, or the arm would
    // collide with the body it is attached to.
    World->SweepSingleByChannel(Hit, Origin, Desired, FQuat::Identity(), ProbeChannel,
                                FCollisionShape::MakeSphere(ProbeSize),
                                FCollisionQueryParams(NAME_SpringArm, GetOwner()));
    return BlendArmCollision(Desired, Hit.Location, Hit.bBlockingHit, DeltaTime);
}

FVector USpringArmComponent::BlendArmCollision(const FVector& DesiredArmLocation,
                                               const FVector& TraceHitLocation, bool bHitSomething, float)
{
    // On a hit the end jumps straight to the sweep's location, with no smoothing over time.
    return bHitSomething ? TraceHitLocation : DesiredArmLocation;
}

void USpringArmComponent::PlaceSocket(const FQuat& WorldRotation, const FVector& WorldLocation)
{
    // This is the inverse of GetSocketTransform: composing Relative with ComponentToWorld gives
    // back the world placement.
    const FTransform Relative =
        FTransform(WorldRotation, WorldLocation).GetRelativeTransform(ComponentToWorld);
    RelativeSocketLocation = Relative.GetLocation();
    RelativeSocketRotation = Relative.Rotation;
    // Children attached to the socket have to be refreshed after both relative values are stored,
    // or they would stay at the old arm end.
    UpdateChildTransforms();
}

void USpringArmComponent::UpdateArmTransform(bool bDoTrace, bool bDoLocationLag, bool bDoRotationLag,
                                             float DeltaTime)
{
    FRotator Desired = ApplyInheritFlags(GetComponentRotation());
    if (bDoRotationLag)
    {
        Desired = RInterpTo(PreviousDesiredRot, Desired, DeltaTime, CameraRotationLagSpeed);
    }
    // Rotation is settled first because the arm's end depends on it, and the lagged value is kept
    // as the start of the next turn.
    PreviousDesiredRot = Desired;

    const FVector Origin = ComputeArmOrigin();
    const FVector Start = ApplyLocationLag(Origin, bDoLocationLag, DeltaTime);
    const FVector End = ComputeArmEnd(Start, Desired);
    const FVector Result = ResolveArmCollision(Origin, End, bDoTrace, DeltaTime);
    PlaceSocket(Desired.Quaternion(), Result);
}

void USpringArmComponent::RegisterReflection(TClassBuilder<USpringArmComponent>& B)
{
    constexpr EPropertyFlags Tuning = CPF_Edit | CPF_BlueprintVisible;
    // The range limits keep lengths, offsets and the probe radius within world coordinates, as the
    // two lag speeds below are kept within the rate range.
    UMBRIX_PROPERTY(B, TargetArmLength, Tuning).InRange(WorldRange::Coordinate);
    UMBRIX_PROPERTY(B, SocketOffset, Tuning).InRange(WorldRange::Coordinate);
    UMBRIX_PROPERTY(B, TargetOffset, Tuning).InRange(WorldRange::Coordinate);
    UMBRIX_PROPERTY(B, ProbeSize, Tuning).InRange(WorldRange::Coordinate);
    UMBRIX_PROPERTY(B, ProbeChannel, Tuning);
    UMBRIX_PROPERTY(B, bDoCollisionTest, Tuning);
    UMBRIX_PROPERTY(B, bUsePawnControlRotation, Tuning);
    UMBRIX_PROPERTY(B, bInheritPitch, Tuning);
    UMBRIX_PROPERTY(B, bInheritYaw, Tuning);
    UMBRIX_PROPERTY(B, bInheritRoll, Tuning);
    UMBRIX_PROPERTY(B, bEnableCameraLag, Tuning);
    UMBRIX_PROPERTY(B, bEnableCameraRotationLag, Tuning);
    UMBRIX_PROPERTY(B, CameraLagSpeed, Tuning).InRange(WorldRange::Rate);
    UMBRIX_PROPERTY(B, CameraRotationLagSpeed, Tuning).InRange(WorldRange::Rate);
}
