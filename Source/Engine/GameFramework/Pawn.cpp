/*
 * Holds the state a pawn shares between its controller and its movement. Input piles up in
 * ControlInputVector through AddMovementInput until the movement takes it with
 * ConsumeMovementInputVector. The Controller pointer is set by PossessedBy and cleared by
 * UnPossessed, and the view methods read it to choose between the controller's rotation and a
 * fallback.
 */
#include "Engine/GameFramework/Pawn.h"

#include "Engine/GameFramework/CameraComponent.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/MovementComponent.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"
#include "Engine/World/PrimitiveComponent.h"

IMPLEMENT_UCLASS(APawn, "/Script/Engine", "Game", CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(APawn);

APawn::APawn(const FObjectInitializer& Initializer) : Super(Initializer)
{
    PrimaryActorTick.bCanEverTick = true;
}

UMovementComponent* APawn::GetMovementComponent() const
{
    return FindComponentByClass<UMovementComponent>();
}

void APawn::AddMovementInput(FVector WorldDirection, float ScaleValue)
{
    // The sum is not clamped: (1, 0, 0) at scale 1 followed by (0, 1, 0) at scale 0.5 leaves (1,
    // 0.5, 0), so the consumer has to limit the length itself.
    ControlInputVector += WorldDirection * ScaleValue;
}

FVector APawn::ConsumeMovementInputVector()
{
    // The copy is taken before the reset, so each contribution is handed out once; a second call
    // without new input returns the zero vector.
    const FVector Input = ControlInputVector;
    ControlInputVector = FVector::ZeroVector();
    return Input;
}

FRotator APawn::GetControlRotation() const
{
    return Controller ? Controller->GetControlRotation() : FRotator::ZeroRotator();
}

FRotator APawn::GetViewRotation() const
{
    return Controller ? Controller->GetControlRotation() : GetActorRotation();
}

FVector APawn::GetPawnViewLocation() const
{
    return GetActorLocation() + FVector(0.f, 0.f, BaseEyeHeight);
}

void APawn::GetEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
    // Both calls are virtual, so a subclass that moves the eyes or changes the view rotation
    // alters this result without overriding it.
    OutLocation = GetPawnViewLocation();
    OutRotation = GetViewRotation();
}

void APawn::ComputeViewTargetCamera(float DeltaTime, FMinimalViewInfo& OutResult)
{
    if (bFindCameraComponentWhenViewTarget)
    {
        for (UActorComponent* Component : GetComponents())
        {
            auto* Camera = Cast<UCameraComponent>(Component);
            // An inactive camera is passed over, and when no camera is active the loop ends and
            // the base class fills the view.
            if (Camera && Camera->IsActive())
            {
                Camera->GetCameraView(DeltaTime, OutResult);
                return;
            }
        }
    }
    Super::ComputeViewTargetCamera(DeltaTime, OutResult);
}

AActor* APawn::GetMovementBaseActor(const APawn* Pawn)
{
    const UPrimitiveComponent* Base = Pawn ? Pawn->GetMovementBase() : nullptr;
    return Base ? Base->GetOwner() : nullptr;
}

void APawn::PossessedBy(AController* NewController)
{
    Controller = NewController;
}

void APawn::UnPossessed()
{
    Controller = nullptr;
}

void APawn::EndPlay()
{
    // The controller may already hold another pawn, and then it must not be made to let go of that
    // one.
    if (Controller && Controller->GetPawn() == this)
    {
        Controller->UnPossess();
    }
    Super::EndPlay();
}

void APawn::RegisterReflection(TClassBuilder<APawn>& B)
{
    UMBRIX_PROPERTY(B, BaseEyeHeight, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, Controller, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient);
    B.Function<&APawn::AddMovementInput>("AddMovementInput", FUNC_BlueprintCallable, {"WorldDirection", "ScaleValue"});
    B.Function<&APawn::ConsumeMovementInputVector>("ConsumeMovementInputVector", FUNC_BlueprintCallable);
    B.Function<&APawn::GetPendingMovementInputVector>("GetPendingMovementInputVector", FUNC_BlueprintPure);
    B.Function<&APawn::GetController>("GetController", FUNC_BlueprintPure);
    B.Function<&APawn::GetMovementComponent>("GetMovementComponent", FUNC_BlueprintPure);
    B.Function<&APawn::GetControlRotation>("GetControlRotation", FUNC_BlueprintPure);
    B.Function<&APawn::GetViewRotation>("GetViewRotation", FUNC_BlueprintPure);
}
