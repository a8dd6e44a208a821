/*
 * Replaces two decisions of the engine's character movement: which speed limit applies, chosen
 * from the movement mode alone, and how much of a slide survives on a slope. Neither override
 * writes any state.
 */
#include "UmbrixGame/Character/UmbrixCharacterMovement.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UUmbrixCharacterMovement, "/Script/UmbrixGame", nullptr, CLASS_None)

UUmbrixCharacterMovement::UUmbrixCharacterMovement(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

float UUmbrixCharacterMovement::GetMaxSpeed() const
{
    switch (MovementMode)
    {
    case MOVE_Walking:
    case MOVE_Falling:
        return MaxWalkSpeed;
    case MOVE_Swimming:
        return MaxSwimSpeed;
    case MOVE_Flying:
        return MaxFlySpeed;
    case MOVE_Custom:
        return MaxCustomMovementSpeed;
    default:
        return 0.f;
    }
}

FVector UUmbrixCharacterMovement::LimitSlopeBoost(const FVector& SlideResult, const FVector&, const float,
                                                  const FVector&, const FHitResult&) const
{
    // Returning the input skips the base class's limiter entirely; the remaining parameters are
    // unnamed because nothing here depends on them.
    return SlideResult;
}

void UUmbrixCharacterMovement::RegisterReflection(TClassBuilder<UUmbrixCharacterMovement>&)
{
}
