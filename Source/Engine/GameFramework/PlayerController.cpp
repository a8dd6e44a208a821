#include "Engine/GameFramework/PlayerController.h"

#include "Engine/GameFramework/Pawn.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"

IMPLEMENT_UCLASS(APlayerController, "/Script/Engine", "Game", CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(APlayerController);

APlayerController::APlayerController(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

AActor* APlayerController::GetViewTarget() const
{
    if (ViewTarget && !ViewTarget->bPendingKillPending)
    {
        return ViewTarget;
    }
    if (Pawn)
    {
        return Pawn;
    }
    return const_cast<APlayerController*>(this);
}

const FMinimalViewInfo& APlayerController::UpdateCameraView(float DeltaTime)
{
    GetViewTarget()->ComputeViewTargetCamera(DeltaTime, CameraView);
    return CameraView;
}

void APlayerController::GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation)
{
    const FMinimalViewInfo& View = UpdateCameraView(0.f);
    OutLocation = View.Location;
    OutRotation = View.Rotation;
}

void APlayerController::OnPossess(APawn* InPawn)
{
    Super::OnPossess(InPawn);
    ViewTarget = InPawn;
}

void APlayerController::RegisterReflection(TClassBuilder<APlayerController>& B)
{
    UMBRIX_PROPERTY(B, ViewTarget, CPF_Transient);
    UMBRIX_PROPERTY(B, CameraView, CPF_Transient);
    B.Function<&APlayerController::GetViewTarget>("GetViewTarget", FUNC_BlueprintPure);
    B.Function<&APlayerController::SetViewTarget>("SetViewTarget", FUNC_BlueprintCallable, {"NewViewTarget"});
}
