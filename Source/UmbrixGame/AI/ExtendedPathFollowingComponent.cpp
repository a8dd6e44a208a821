#include "UmbrixGame/AI/ExtendedPathFollowingComponent.h"

#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/Object/ClassBuilder.h"
#include "UmbrixGame/AI/NavArea_Jump.h"

IMPLEMENT_UCLASS(UExtendedPathFollowingComponent, "/Script/UmbrixGame", nullptr, CLASS_None)

UExtendedPathFollowingComponent::UExtendedPathFollowingComponent(const FObjectInitializer& Initializer)
    : Super(Initializer)
{
}

void UExtendedPathFollowingComponent::RegisterReflection(TClassBuilder<UExtendedPathFollowingComponent>& B)
{
    UMBRIX_PROPERTY(B, CharacterMoveComp,
                    CPF_Transient | CPF_Protected | CPF_ExportObject | CPF_InstancedReference);
}

void UExtendedPathFollowingComponent::SetMovementComponent(UMovementComponent* MoveComp)
{
    Super::SetMovementComponent(MoveComp);
    CharacterMoveComp = Cast<UCharacterMovementComponent>(MovementComp);
}

void UExtendedPathFollowingComponent::SetMoveSegment(int32 SegmentStartIndex)
{
    Super::SetMoveSegment(SegmentStartIndex);
    if (CharacterMoveComp == nullptr)
    {
        return;
    }
    // The base may have refused the index: test the segment that is current now.
    const int32 StartIndex = GetCurrentPathIndex();
    if (!HasPath() || !GetPath().IsValidIndex(StartIndex))
    {
        return;
    }
    const FNavPathPoint& SegmentStart = GetPath().PathPoints[static_cast<size_t>(StartIndex)];
    // Bit 17 of the point's flags: the Jump bit of the area-flags word in the upper half.
    if (SegmentStart.HasAreaFlag(ENavAreaFlag::Jump) && CharacterMoveComp->CharacterOwner)
    {
        CharacterMoveComp->CharacterOwner->Jump();
    }
}
