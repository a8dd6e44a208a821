/*
 * Registers the player state class and exposes its OwningController link to reflection as
 * transient; the constructor adds no setup of its own.
 */
#include "Engine/GameFramework/PlayerState.h"

#include "Engine/GameFramework/Controller.h"
#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(APlayerState, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(APlayerState);

APlayerState::APlayerState(const FObjectInitializer& Initializer) : Super(Initializer) {}

void APlayerState::RegisterReflection(TClassBuilder<APlayerState>& B)
{
    UMBRIX_PROPERTY(B, OwningController, CPF_Transient);
}
