#pragma once

// Classes for the game's AI tests.

#include "Engine/AI/BTTaskNode.h"
#include "Engine/AI/NavArea.h"
#include "Engine/GameFramework/Pawn.h"
#include "UmbrixGame/AI/ExtendedPathFollowingComponent.h"

// A region that only carries the Crouch flag on top of Default (0x5).
class UTestCrouchOnlyArea : public UNavArea
{
    DECLARE_UCLASS(UTestCrouchOnlyArea, UNavArea)

public:
    explicit UTestCrouchOnlyArea(const FObjectInitializer& Initializer);
};

// A task that succeeds at once and counts its runs: shows whether the sequence went on.
class UTestRecordTask : public UBTTaskNode
{
    DECLARE_UCLASS(UTestRecordTask, UBTTaskNode)

public:
    using Super::Super;
    EBTNodeResult::Type ExecuteTask(UBehaviorTreeComponent&, uint8*) override
    {
        ++Executions;
        return EBTNodeResult::Succeeded;
    }
    int32 Executions = 0;
};

// A pawn that moves with a plain movement component, not a character's.
class ATestPlainPawn : public APawn
{
    DECLARE_UCLASS(ATestPlainPawn, APawn)

public:
    explicit ATestPlainPawn(const FObjectInitializer& Initializer);
    UMovementComponent* GetMovementComponent() const override { return Movement; }
    UMovementComponent* Movement = nullptr;
};

// The game's follower with the segment-start hook opened up for direct calls.
class UTestOpenFollower : public UExtendedPathFollowingComponent
{
    DECLARE_UCLASS(UTestOpenFollower, UExtendedPathFollowingComponent)

public:
    using Super::SetMoveSegment;
    using Super::Super;
};
