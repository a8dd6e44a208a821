/*
 * Implements the latent component move, the loading screen and small helpers for angles, sequence
 * length and bounds. The move keeps its progress in an action object held by the world's latent
 * action manager under the node's callback target and UUID, so a repeated call from the same node
 * finds and edits the running action instead of adding a second one. The other functions keep
 * nothing between calls.
 */
#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"

#include "Engine/GameFramework/InterpData.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"
#include "Engine/UI/MoviePlayer.h"
#include "Engine/World/PrimitiveComponent.h"
#include "Engine/World/World.h"
#include "UmbrixGame/General/LoadingScreenWidget.h"
#include "UmbrixGame/General/MoveComponentToDynamicAction.h"

#include <cmath>
#include <memory>

void UExtendedBPFunctionLibrary::MoveComponentToDynamic(
    USceneComponent* Component, FVector TargetRelativeLocation, FRotator TargetRelativeRotation,
    USceneComponent* MovingComponent, bool bEaseOut, bool bEaseIn, bool bInterpLocation, bool bInterpRotation,
    float OverTime, TEnumAsByte<EMoveComponentAction::Type> MoveAction, FLatentActionInfo LatentInfo)
{
    UWorld* World = Component ? Component->GetWorld() : nullptr;
    if (World == nullptr)
    {
        return;
    }
    // A NaN length would never complete and would write NaN poses: treat it as an instant move.
    const float Duration = std::isnan(OverTime) ? 0.f : OverTime;
    FLatentActionManager& Manager = World->GetLatentActionManager();
    auto* Action =
        Manager.FindExistingAction<FMoveComponentToDynamicAction>(LatentInfo.CallbackTarget, LatentInfo.UUID);
    // The pose is read before branching because a new move, a restart and a return all begin from
    // where the component is now.
    const FVector CurrentLocation = Component->RelativeLocation;
    const FRotator CurrentRotation = Component->RelativeRotation;
    const bool bFollowMoving = bInterpLocation && MovingComponent != nullptr;

    if (Action == nullptr)
    {
        // Stop and Return need a running move to act on, so without one they end here and no
        // action is added.
        if (MoveAction != EMoveComponentAction::Move)
        {
            return;
        }
        auto NewAction = std::make_unique<FMoveComponentToDynamicAction>(Duration, LatentInfo, Component,
                                                                         bEaseOut, bEaseIn);
        NewAction->bInterpLocation = bInterpLocation;
        NewAction->bInterpRotation = bInterpRotation;
        if (bFollowMoving)
        {
            NewAction->MovingComponent = MovingComponent;
            NewAction->SampleMovingStart(*MovingComponent);
        }
        NewAction->TargetLocation = TargetRelativeLocation;
        NewAction->TargetRotation = TargetRelativeRotation;
        NewAction->StartLocation = CurrentLocation;
        NewAction->StartRotation = CurrentRotation;
        // Ownership passes to the manager here and NewAction is empty afterwards, so every field
        // has to be set before this call.
        Manager.AddNewAction(LatentInfo.CallbackTarget, LatentInfo.UUID, std::move(NewAction));
        return;
    }

    switch (MoveAction.GetValue())
    {
    case EMoveComponentAction::Move:
        // Restart towards the new target from the current pose; who moves, the easing and the
        // recorded moving component stay as the first call set them.
        Action->Duration = Duration;
        // Progress starts over, so the restarted move gets its whole new duration: a call with
        // OverTime 2 made 1.5 seconds into a move runs for 2 more seconds, not 0.5.
        Action->Elapsed = 0.f;
        if (bFollowMoving)
        {
            Action->SampleMovingStart(*MovingComponent);
        }
        Action->TargetLocation = TargetRelativeLocation;
        Action->TargetRotation = TargetRelativeRotation;
        Action->StartLocation = CurrentLocation;
        Action->StartRotation = CurrentRotation;
        break;
    case EMoveComponentAction::Stop:
        // Only the flag changes: this call writes no pose and leaves the action with the manager.
        Action->bInterpolating = false;
        break;
    case EMoveComponentAction::Return:
        // Back to the last start pose, taking as long as the move has run so far.
        Action->Duration = Action->Elapsed;
        // The order matters: Duration takes Elapsed before it is zeroed, and the targets take the
        // old start pose before the start is overwritten with the current one. Reversed, the move
        // would last 0 seconds or aim at where it already is. A move sent back 0.5 seconds into
        // its 2 gets a Duration of 0.5.
        Action->TargetLocation = Action->StartLocation;
        Action->TargetRotation = Action->StartRotation;
        Action->Elapsed = 0.f;
        Action->StartLocation = CurrentLocation;
        Action->StartRotation = CurrentRotation;
        break;
    default:
        break;
    }
}

void UExtendedBPFunctionLibrary::ShowLevelLoadingScreen()
{
    FLoadingScreenAttributes LoadingScreen;
    LoadingScreen.WidgetLoadingScreen = SNew<SLoadingScreenWidget>();
    GetMoviePlayer()->SetupLoadingScreen(LoadingScreen);
    // The local description releases its widget here; the movie player's copy keeps it alive.
}

float UExtendedBPFunctionLibrary::NormalizeRotation(float A)
{
    if (!std::isfinite(A))
    {
        // The fmod of an infinity is NaN, so non-finite values have to leave before it to come
        // back unchanged.
        return A;
    }
    // Removing whole turns first is exact, so the steps below run at most once each, even for
    // magnitudes at which subtracting 360 would no longer change the value.
    A = std::fmod(A, 360.f);
    // After fmod the value lies strictly between -360 and 360 and keeps its sign, so at most one
    // of the two loops runs. For example, 540 becomes 180 and stays, 350 becomes -10, and -190
    // becomes 170. The strict comparisons are what keep 180 and -180 as they are.
    while (A > 180.f)
    {
        A -= 360.f;
    }
    while (A < -180.f)
    {
        A += 360.f;
    }
    return A;
}

float UExtendedBPFunctionLibrary::MatineeLength(UInterpData* MatineeData)
{
    return MatineeData ? MatineeData->InterpLength : 0.f;
}

void UExtendedBPFunctionLibrary::UpdateBoundsScale(UPrimitiveComponent* Component, float Scale)
{
    if (Component != nullptr)
    {
        Component->BoundsScale = Scale;
    }
}

void UExtendedBPFunctionLibrary::RegisterFlowFunctions(TClassBuilder<UExtendedBPFunctionLibrary>& B)
{
    B.Function<&ThisClass::MoveComponentToDynamic>(
        "MoveComponentToDynamic", FUNC_BlueprintCallable,
        {"Component", "TargetRelativeLocation", "TargetRelativeRotation", "MovingComponent",
         WithDefault("bEaseOut", "false"), WithDefault("bEaseIn", "false"),
         WithDefault("bInterpLocation", "true"), WithDefault("bInterpRotation", "true"),
         WithDefault("OverTime", "0.2"), "MoveAction", "LatentInfo"});
    // This lookup has to follow the registration above, which creates the function; the result is
    // used without a null test.
    UFunction* Move = B.GetClass()->FindFunctionByName("MoveComponentToDynamic", false);
    // The metadata shapes the script node: it is marked latent, the LatentInfo parameter is filled
    // in by the engine, and the values of MoveAction become separate execution inputs.
    Move->SetMetaData("Latent", "");
    Move->SetMetaData("LatentInfo", "LatentInfo");
    Move->SetMetaData("ExpandEnumAsExecs", "MoveAction");

    B.Function<&ThisClass::ShowLevelLoadingScreen>("ShowLevelLoadingScreen", FUNC_BlueprintCallable);
    B.Function<&ThisClass::NormalizeRotation>("NormalizeRotation", FUNC_BlueprintPure, {"A"});
    B.Function<&ThisClass::MatineeLength>("MatineeLength", FUNC_BlueprintPure, {"MatineeData"});
    B.Function<&ThisClass::UpdateBoundsScale>("UpdateBoundsScale", FUNC_BlueprintCallable,
                                              {"Component", "Scale"});
}
