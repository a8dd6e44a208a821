#include "Engine/AI/AIController.h"

#include "Engine/AI/BehaviorTree.h"
#include "Engine/AI/BehaviorTreeComponent.h"
#include "Engine/AI/NavigationComponent.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/AI/PawnActionsComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/Diagnostics.h"

#include <cmath>
#include <cstdio>

namespace
{
// Why a path query failed, as one report line.
FString MoveNotStarted(const FVector& Dest, FString Reason)
{
    constexpr std::string_view QueryPrefix = "path query: ";
    if (Reason.starts_with(QueryPrefix))
    {
        Reason.erase(0, QueryPrefix.size());
    }
    char Goal[96];
    std::snprintf(Goal, sizeof(Goal), "(%.1f, %.1f, %.1f)", static_cast<double>(Dest.X),
                  static_cast<double>(Dest.Y), static_cast<double>(Dest.Z));
    return FString("the move to ") + Goal + " does not start: " + Reason;
}
} // namespace

IMPLEMENT_UCLASS(AAIController, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(AAIController);

const FName AAIController::NavComponentName("NavComponent");
const FName AAIController::PathFollowingComponentName("PathFollowingComponent");
const FName AAIController::ActionsComponentName("ActionsComp");

AAIController::AAIController(const FObjectInitializer& Initializer) : Super(Initializer)
{
    NavComponent = Initializer.CreateDefaultSubobject<UNavigationComponent>(this, NavComponentName);
    PathFollowingComponent =
        Initializer.CreateDefaultSubobject<UPathFollowingComponent>(this, PathFollowingComponentName);
    ActionsComp = Initializer.CreateDefaultSubobject<UPawnActionsComponent>(this, ActionsComponentName);
}

void AAIController::RegisterReflection(TClassBuilder<AAIController>& B)
{
    constexpr EPropertyFlags Component = CPF_ExportObject | CPF_InstancedReference;
    UMBRIX_PROPERTY(B, NavComponent, Component | CPF_Protected);
    UMBRIX_PROPERTY(B, PathFollowingComponent, Component | CPF_Protected);
    UMBRIX_PROPERTY(B, ActionsComp, Component | CPF_Protected);
    UMBRIX_PROPERTY(B, BrainComponent, Component | CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    B.Enum(StaticEnum<EPathFollowingRequestResult::Type>());
    B.Function<&AAIController::MoveToLocation>("MoveToLocation", FUNC_BlueprintCallable,
                                               {"Dest", WithDefault("AcceptanceRadius", "-1.0")});
    B.Function<&AAIController::StopMovement>("StopMovement", FUNC_BlueprintCallable);
    B.Function<&AAIController::RunBehaviorTree>("RunBehaviorTree", FUNC_BlueprintCallable, {"BTAsset"});
}

void AAIController::OnPossess(APawn* InPawn)
{
    Super::OnPossess(InPawn);
    if (PathFollowingComponent)
    {
        PathFollowingComponent->UpdateCachedComponents();
    }
}

void AAIController::OnUnPossess(APawn* OldPawn)
{
    Super::OnUnPossess(OldPawn);
    if (PathFollowingComponent)
    {
        PathFollowingComponent->AbortMove();
        PathFollowingComponent->UpdateCachedComponents();
    }
}

EPathFollowingRequestResult::Type AAIController::MoveToLocation(const FVector& Dest, float AcceptanceRadius)
{
    const APawn* MyPawn = GetPawn();
    if (MyPawn == nullptr || PathFollowingComponent == nullptr || NavComponent == nullptr ||
        Dest.ContainsNaN())
    {
        return EPathFollowingRequestResult::Failed;
    }
    const float Radius = std::isfinite(AcceptanceRadius) && AcceptanceRadius > 0.f ? AcceptanceRadius : 0.f;
    FVector ToGoal = Dest - MyPawn->GetActorLocation();
    ToGoal.Z = 0.f;
    if (ToGoal.SizeSquared() <= Radius * Radius &&
        std::abs(Dest.Z - MyPawn->GetActorLocation().Z) <= PathFollowingComponent->GoalHeightTolerance)
    {
        PathFollowingComponent->AbortMove();
        return EPathFollowingRequestResult::AlreadyAtGoal;
    }
    // The path lands in the navigation component's buffer and is copied into the follower's
    // own: both keep their memory, so a request allocates nothing in steady state.
    if (const TNavResult<bool> Found = NavComponent->FindPathToLocation(Dest); !Found)
    {
        // The caller sees only Failed; whoever runs the content hears why.
        Diagnostics::Report(EDiagnosticKind::Ignored, this, "MoveToLocation",
                            MoveNotStarted(Dest, Found.GetError()));
        return EPathFollowingRequestResult::Failed;
    }
    return PathFollowingComponent->RequestMove(NavComponent->GetFoundPath(), Radius) != InvalidAIRequestID
               ? EPathFollowingRequestResult::RequestSuccessful
               : EPathFollowingRequestResult::Failed;
}

void AAIController::StopMovement()
{
    if (PathFollowingComponent)
    {
        PathFollowingComponent->AbortMove();
    }
}

bool AAIController::RunBehaviorTree(UBehaviorTree* BTAsset)
{
    if (BTAsset == nullptr)
    {
        return false;
    }
    auto* TreeComponent = Cast<UBehaviorTreeComponent>(BrainComponent);
    if (TreeComponent == nullptr)
    {
        if (BrainComponent)
        {
            BrainComponent->StopLogic();
        }
        TreeComponent = NewObject<UBehaviorTreeComponent>(this, nullptr, "BTComponent");
        BrainComponent = TreeComponent;
    }
    return TreeComponent->StartTree(*BTAsset);
}
