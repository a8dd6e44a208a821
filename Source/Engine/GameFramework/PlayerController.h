#pragma once

// APlayerController: the controller of the local player. Its camera step asks the view target
// (the possessed pawn unless another actor was set) for its view: the view target's
// ComputeViewTargetCamera.

#include "Engine/GameFramework/Controller.h"

class APlayerController : public AController
{
    DECLARE_UCLASS(APlayerController, AController)

public:
    explicit APlayerController(const FObjectInitializer& Initializer);

    // The actor the player looks through: the one set, else the pawn, else the controller.
    AActor* GetViewTarget() const;
    void SetViewTarget(AActor* NewViewTarget) { ViewTarget = NewViewTarget; }

    // The camera step: the view target's view for a frame of DeltaTime seconds.
    const FMinimalViewInfo& UpdateCameraView(float DeltaTime);
    // The view of the last camera step.
    const FMinimalViewInfo& GetCameraView() const { return CameraView; }
    // The player's view point: the camera's location and rotation, computed now.
    void GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation);

protected:
    void OnPossess(APawn* InPawn) override;

private:
    AActor* ViewTarget = nullptr;
    FMinimalViewInfo CameraView;
};
