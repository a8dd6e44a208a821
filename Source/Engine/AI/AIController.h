#pragma once

// AAIController: the controller of an AI pawn. It finds paths (NavComponent), walks them
// (PathFollowingComponent) and thinks with its BrainComponent (a behavior tree component once
// RunBehaviorTree has run).
//
// Its default subobjects are created under the names below through the construction context, so
// that a subclass can replace their classes before this constructor runs:
//
//   AMyAIController::AMyAIController(const FObjectInitializer& OI)
//       : Super(OI.SetDefaultSubobjectClass<UMyPathFollowing>(AAIController::PathFollowingComponentName))

#include "Engine/AI/AITypes.h"
#include "Engine/GameFramework/Controller.h"

class UBehaviorTree;
class UBrainComponent;
class UNavigationComponent;
class UPathFollowingComponent;
class UPawnActionsComponent;

class AAIController : public AController
{
    DECLARE_UCLASS(AAIController, AController)

public:
    explicit AAIController(const FObjectInitializer& Initializer);

    static const FName NavComponentName;
    static const FName PathFollowingComponentName;
    static const FName ActionsComponentName;

    // Moves the pawn to Dest along a navmesh path, stopping within AcceptanceRadius of it
    // (horizontal distance, engine units).
    EPathFollowingRequestResult::Type MoveToLocation(const FVector& Dest, float AcceptanceRadius);
    // Aborts the move in progress.
    void StopMovement();

    // Runs BTAsset on the brain (a behavior tree component, created when the brain is missing or
    // of another kind). False for a null asset or when the tree cannot start.
    bool RunBehaviorTree(UBehaviorTree* BTAsset);

    UNavigationComponent* GetNavComponent() const { return NavComponent; }
    UPathFollowingComponent* GetPathFollowingComponent() const { return PathFollowingComponent; }
    UPawnActionsComponent* GetActionsComp() const { return ActionsComp; }

    UBrainComponent* BrainComponent = nullptr;

protected:
    void OnPossess(APawn* InPawn) override;
    void OnUnPossess(APawn* OldPawn) override;

    UNavigationComponent* NavComponent = nullptr;
    UPathFollowingComponent* PathFollowingComponent = nullptr;
    UPawnActionsComponent* ActionsComp = nullptr;
};
