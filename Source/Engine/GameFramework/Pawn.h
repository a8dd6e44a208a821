#pragma once

// APawn: an actor a controller can possess. It gathers movement input for its movement component
// to consume, looks from its eyes (BaseEyeHeight above its location unless a subclass says
// otherwise) and turns its view with the controller's control rotation.

#include "Engine/World/Actor.h"

class AController;
class UMovementComponent;
class UPrimitiveComponent;

class APawn : public AActor
{
    DECLARE_UCLASS(APawn, AActor)

public:
    explicit APawn(const FObjectInitializer& Initializer);

    AController* GetController() const { return Controller; }
    // The pawn's movement component, or null.
    virtual UMovementComponent* GetMovementComponent() const;

    // Adds WorldDirection * ScaleValue to the input the movement consumes at its next update.
    void AddMovementInput(FVector WorldDirection, float ScaleValue);
    // The input gathered since the last update, cleared.
    FVector ConsumeMovementInputVector();
    FVector GetPendingMovementInputVector() const { return ControlInputVector; }

    // The controller's control rotation, or the zero rotator without a controller.
    FRotator GetControlRotation() const;
    // Where the pawn looks: the control rotation, or the actor's rotation without a controller.
    virtual FRotator GetViewRotation() const;
    // The eyes: the actor's location raised by BaseEyeHeight.
    virtual FVector GetPawnViewLocation() const;
    void GetEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const override;
    // Looks through the pawn's first active camera when bFindCameraComponentWhenViewTarget is
    // set, from its eyes otherwise.
    void ComputeViewTargetCamera(float DeltaTime, FMinimalViewInfo& OutResult) override;

    // What the pawn stands on (null here: only characters stand on things).
    virtual UPrimitiveComponent* GetMovementBase() const { return nullptr; }
    // The actor owning Pawn's movement base, or null when it has none.
    static AActor* GetMovementBaseActor(const APawn* Pawn);

    // Called by AController::Possess and UnPossess.
    virtual void PossessedBy(AController* NewController);
    virtual void UnPossessed();

    void EndPlay() override;

    // Eye height above the actor's location (engine units).
    float BaseEyeHeight = 64.f;

protected:
    AController* Controller = nullptr;

private:
    FVector ControlInputVector;
};
