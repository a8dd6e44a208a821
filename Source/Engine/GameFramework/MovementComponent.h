#pragma once

// UMovementComponent: moves the scene component it updates (the owner's root unless told
// otherwise) with a velocity. Subclasses decide how; this base holds what every mover shares.

#include "Engine/World/ActorComponent.h"
#include "Engine/World/HitResult.h"

class USceneComponent;

class UMovementComponent : public UActorComponent
{
    DECLARE_UCLASS(UMovementComponent, UActorComponent)

public:
    explicit UMovementComponent(const FObjectInitializer& Initializer);

    void SetUpdatedComponent(USceneComponent* NewUpdatedComponent);
    USceneComponent* GetUpdatedComponent() const { return UpdatedComponent; }

    // The speed cap of the current state (units per second); 0 here.
    virtual float GetMaxSpeed() const;
    virtual bool IsFalling() const { return false; }
    virtual bool IsMovingOnGround() const { return false; }
    virtual void StopMovementImmediately();
    // Path following asks for this velocity for the next update (AI moves).
    virtual void RequestDirectMove(const FVector& MoveVelocity, bool bForceMaxSpeed);

    // The part of the move Delta left after hitting a surface of that Normal, slid along it and
    // scaled by Time (the fraction of the move that was left).
    virtual FVector ComputeSlideVector(const FVector& Delta, float Time, const FVector& Normal,
                                       const FHitResult& Hit) const;

    // Current velocity (units per second).
    FVector Velocity;

protected:
    void OnRegister() override;

    USceneComponent* UpdatedComponent = nullptr;
};
