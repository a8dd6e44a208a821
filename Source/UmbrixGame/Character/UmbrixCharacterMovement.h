#pragma once

// UUmbrixCharacterMovement: the movement of every Umbrix character. It keeps all of the engine's
// character movement and changes two rules:
//   - the speed cap: walking uses MaxWalkSpeed whether or not the character is crouched (the
//     character's speed bonus writes MaxWalkSpeed, so a crouched runner keeps its pace);
//   - slope boosting while falling is not limited: a slide along a surface keeps the full lift
//     the surface gives it.

#include "Engine/GameFramework/CharacterMovementComponent.h"

class UUmbrixCharacterMovement : public UCharacterMovementComponent
{
    DECLARE_UCLASS(UUmbrixCharacterMovement, UCharacterMovementComponent)

public:
    explicit UUmbrixCharacterMovement(const FObjectInitializer& Initializer);

    // Walking and falling: MaxWalkSpeed; swimming, flying, custom: their own limits; MOVE_None
    // and any other mode byte: 0.
    float GetMaxSpeed() const override;
    // The slide, unchanged.
    FVector LimitSlopeBoost(const FVector& SlideResult, const FVector& Delta, const float Time, const FVector& Normal,
                            const FHitResult& Hit) const override;
};
