#pragma once

// AController: possesses a pawn and holds its control rotation (where the player or the AI wants
// the pawn to look). Possession goes through Possess and UnPossess, which call the OnPossess and
// OnUnPossess hooks that subclasses extend (an AI controller points its path following at the
// new pawn there). A controller carries the player state that describes its player (made by the
// game mode the first time the game needs one, when the player pauses).

#include "Engine/World/Actor.h"

class APawn;
class APlayerState;

class AController : public AActor
{
    DECLARE_UCLASS(AController, AActor)

public:
    explicit AController(const FObjectInitializer& Initializer);

    // Takes control of InPawn, releasing the pawn controlled so far and taking InPawn from the
    // controller that had it. The control rotation starts as the pawn's rotation.
    void Possess(APawn* InPawn);
    // Releases the controlled pawn, if any.
    void UnPossess();

    APawn* GetPawn() const { return Pawn; }
    APawn* K2_GetPawn() const { return Pawn; }

    FRotator GetControlRotation() const { return ControlRotation; }
    void SetControlRotation(FRotator NewRotation) { ControlRotation = NewRotation; }

    // The state of this controller's player; null until the game mode makes it.
    APlayerState* PlayerState = nullptr;

protected:
    // After InPawn became this controller's pawn.
    virtual void OnPossess(APawn* InPawn);
    // After the pawn was released (OldPawn may be on its way out).
    virtual void OnUnPossess(APawn* OldPawn);

    APawn* Pawn = nullptr;
    FRotator ControlRotation;
};
