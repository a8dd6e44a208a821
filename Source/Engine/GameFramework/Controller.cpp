/*
 * Links a controller to a pawn and keeps both ends of the link in step. Possess breaks the old
 * links through UnPossess, on this controller and on the pawn's previous one, before it sets the
 * new one. OnPossess comes last, so a subclass hook finds Pawn and ControlRotation already set.
 */
#include "Engine/GameFramework/Controller.h"

#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"

IMPLEMENT_UCLASS(AController, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(AController);

AController::AController(const FObjectInitializer& Initializer) : Super(Initializer) {}

void AController::Possess(APawn* InPawn)
{
    // Possessing the pawn already held does nothing, so the hooks don't run again. A pawn being
    // destroyed is refused and the present pawn is kept.
    if (InPawn == nullptr || InPawn == Pawn || InPawn->IsPendingKill() || InPawn->bPendingKillPending)
    {
        return;
    }
    UnPossess();
    if (AController* Previous = InPawn->GetController())
    {
        Previous->UnPossess();
    }
    Pawn = InPawn;
    InPawn->PossessedBy(this);
    ControlRotation = InPawn->GetActorRotation();
    OnPossess(InPawn);
}

void AController::UnPossess()
{
    if (Pawn == nullptr)
    {
        return;
    }
    // Pawn is cleared before the pawn and the hook are told, so a nested UnPossess returns at the
    // null check above.
    APawn* OldPawn = Pawn;
    Pawn = nullptr;
    OldPawn->UnPossessed();
    OnUnPossess(OldPawn);
}

void AController::OnPossess(APawn*) {}

void AController::OnUnPossess(APawn*) {}

void AController::RegisterReflection(TClassBuilder<AController>& B)
{
    UMBRIX_PROPERTY(B, Pawn, CPF_Transient);
    UMBRIX_PROPERTY(B, ControlRotation, CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    UMBRIX_PROPERTY(B, PlayerState, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient);
    B.Function<&AController::Possess>("Possess", FUNC_BlueprintCallable, {"InPawn"});
    B.Function<&AController::UnPossess>("UnPossess", FUNC_BlueprintCallable);
    B.Function<&AController::K2_GetPawn>("K2_GetPawn", FUNC_BlueprintPure);
    B.Function<&AController::GetControlRotation>("GetControlRotation", FUNC_BlueprintPure);
    B.Function<&AController::SetControlRotation>("SetControlRotation", FUNC_BlueprintCallable,
                                                 {"NewRotation"});
}
