/*
 * Feeds the game's own character, lift and camera state into the engine's recording tools, and
 * supplies the default class names and the pause screen. A static initializer at the end of the
 * file registers one observer, and the engine side then works through its virtual methods. The
 * observer keeps no state: what must be remembered between frames lives in a separate watch object
 * made per character. The watch compares the character's current flags with the last ones it saw
 * and adds a timeline event only when they differ. Actors of other classes are met with empty
 * columns, a false return or the base class's watch.
 */
#include "UmbrixGamePlay/UmbrixGameObserver.h"

#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/GameFramework/PhysicsHandleComponent.h"
#include "Engine/World/PrimitiveComponent.h"
#include "Runner/Play/Pictures/PlayRecording.h"
#include "Runner/Play/TraceRow.h"
#include "UmbrixGame/AI/NavArea_Jump.h"
#include "UmbrixGame/Character/LiftBase.h"
#include "UmbrixGame/Character/RotatedSpringArmComponent.h"
#include "UmbrixGame/Character/UmbrixBaseCharacter.h"
#include "UmbrixGamePlay/SettingsScreen.h"

#include <algorithm>

namespace
{
// Gives null when the actor is of another class, so callers either test the result or rely on an
// earlier test. The const_cast only satisfies Cast's signature; the result is const again.
const AUmbrixBaseCharacter* AsUmbrix(const AActor& Actor)
{
    return Cast<AUmbrixBaseCharacter>(const_cast<AActor*>(&Actor));
}

// Compares exactly, without tolerance: a rotation of 0.001 degrees already counts as non-zero.
bool IsZero(const FRotator& R)
{
    return R.Pitch == 0.f && R.Yaw == 0.f && R.Roll == 0.f;
}

// The timeline's watch of an UmbrixBaseCharacter: what it adds to the engine's events, and its
// running, speed bonus, leaning and carrying.
class FUmbrixCharacterWatch final : public FCharacterWatch
{
public:
    void Lands(FTimeline& Timeline, double Time, FTimelineLabel Who, const ACharacter& Character,
               float LandingSpeed) override
    {
        // Dereferenced without a test because WatchCharacter creates this watch only for
        // characters that pass the same cast. The other overrides depend on that too.
        const AUmbrixBaseCharacter& Umbrix = *AsUmbrix(Character);
        // Keeps the lowest target over all landings, starting from 0: targets of -8 and then -3
        // leave -8, and a positive target never raises the value above 0.
        Timeline.DeepestLandingBob =
            std::min(Timeline.DeepestLandingBob.value_or(0.f), Umbrix.TargetEyeOffset);
        Timeline.Add(Time, Who, ETimelineEvent::Lands, "vertical speed %.1f cm/s, eye bob target %.2f",
                     {{"vertical_speed", LandingSpeed}, {"eye_bob_target", Umbrix.TargetEyeOffset}});
    }

    void CrouchChanged(FTimeline& Timeline, double Time, FTimelineLabel Who, const ACharacter& Character,
                       ETimelineEvent Kind) override
    {
        Timeline.Add(Time, Who, Kind, "eye height %.1f, crouch eye offset %.2f",
                     {{"eye_height", Character.BaseEyeHeight},
                      {"crouch_eye_offset", AsUmbrix(Character)->CrouchEyeOffset}});
    }

    void AfterFrame(FTimeline& Timeline, double T, FTimelineLabel Who, const ACharacter& Character) override
    {
        const AUmbrixBaseCharacter& Umbrix = *AsUmbrix(Character);
        const UCharacterMovementComponent* Movement = Umbrix.GetCharacterMovement();
        // The flags start false, so a character already running at its first watched frame gets a
        // start event then.
        if (Umbrix.IsRunning != bRunning)
        {
            bRunning = Umbrix.IsRunning;
            // Re-arms the cap event for each run. As the cap test comes later in the same frame, a
            // run that begins with a full bonus reports its start first and then the cap.
            bBonusAtCap = false;
            const float MaxWalkSpeed = Movement ? Movement->MaxWalkSpeed : 0.f;
            Timeline.Add(T, Who, bRunning ? ETimelineEvent::StartsRunning : ETimelineEvent::StopsRunning,
                         "speed bonus %.2f, max walk speed %.2f",
                         {{"speed_bonus", Umbrix.BonusSpeed}, {"max_walk_speed", MaxWalkSpeed}});
        }
        Timeline.LargestSpeedBonus = std::max(Timeline.LargestSpeedBonus, Umbrix.BonusSpeed);
        const float Cap = Umbrix.IsZoomed ? Umbrix.MaxBonusSpeedZoomed : Umbrix.MaxBonusSpeed;
        // Reported once per run: with a cap of 200, frames at 150, 200 and 200 give one event, at
        // the second frame. A zero cap is excluded because a bonus of 0 would reach it at once.
        // Zooming changes the cap but doesn't re-arm the event.
        if (bRunning && !bBonusAtCap && Cap > 0.f && Umbrix.BonusSpeed >= Cap)
        {
            bBonusAtCap = true;
            Timeline.Add(
                T, Who, ETimelineEvent::SpeedBonusAtCap, "bonus %.2f, max walk speed %.2f",
                {{"bonus", Umbrix.BonusSpeed}, {"max_walk_speed", Movement ? Movement->MaxWalkSpeed : 0.f}});
        }
        if (const URotatedSpringArmComponent* Arm = Umbrix.CameraLean)
        {
            // Judged by the arm's target, not by where the arm is, so the event marks when the
            // lean is asked for or ended while the socket logged with it may still be elsewhere.
            const bool bNowLeaning = !IsZero(Arm->TargetRotation);
            if (bNowLeaning != bLeaning)
            {
                bLeaning = bNowLeaning;
                Timeline.Add(T, Who, bLeaning ? ETimelineEvent::StartsLeaning : ETimelineEvent::StopsLeaning,
                             "arm target rotation %r, socket %v",
                             {{"arm_target_rotation", Arm->TargetRotation},
                              {"socket", Arm->GetRelativeSocketLocation()}});
            }
        }
        if (Umbrix.IsHoldingItem != bHolding)
        {
            bHolding = Umbrix.IsHoldingItem;
            if (bHolding)
            {
                // What the handle holds now; remembered, since releasing it forgets it.
                HeldItem = Umbrix.PhysicsHandle ? Umbrix.PhysicsHandle->GetGrabbedComponent() : nullptr;
            }
            // Read from the remembered pointer for both events, so the drop names the item that
            // was picked up. It is null when there was no handle or grabbed component, or when the
            // component has since been destroyed; the name is then "nothing".
            const UPrimitiveComponent* Item = HeldItem.Get();
            const FTimelineArg ItemName =
                Item && Item->GetOwner() ? FTimelineArg("item", Timeline.Intern(Item->GetOwner()->GetName()))
                                         : FTimelineArg("item", "nothing");
            const FVector At = Item ? Item->GetComponentLocation() : FVector();
            if (bHolding)
            {
                HoldStart = At;
                Timeline.Add(T, Who, ETimelineEvent::PicksUpItem, "%s at %v", {ItemName, {"at", At}});
            }
            else
            {
                // The carried distance is the straight line between pick-up and drop, not the path
                // walked: from (0, 0, 0) to (300, 400, 0) it is 500.0.
                Timeline.Add(T, Who, ETimelineEvent::DropsItem, "%s at %v, carried %.1f",
                             {ItemName, {"at", At}, {"carried", (At - HoldStart).Size()}});
                HeldItem.Reset();
            }
        }
    }

private:
    // These four hold what was last reported, not the live state; AfterFrame updates each one
    // together with adding its event.
    bool bRunning = false;
    bool bBonusAtCap = false;
    bool bHolding = false;
    bool bLeaning = false;
    FVector HoldStart;
    // Weak, so that watching an item neither keeps it alive nor leaves a dangling pointer if it is
    // destroyed while carried.
    TWeakObjectPtr<UPrimitiveComponent> HeldItem;
};
} // namespace

FLevelDefaults FUmbrixGameObserver::GetLevelDefaults() const
{
    FLevelDefaults Defaults;
    Defaults.GameMode = "BaseUmbrixGameMode";
    Defaults.Player = "UmbrixBaseCharacter";
    Defaults.Lift = "LiftBase";
    Defaults.LiftParent = "LiftBase";
    Defaults.AICharacter = "UmbrixBaseCharacter";
    Defaults.NavAreaExample = "NavArea_Jump";
    return Defaults;
}

std::string_view FUmbrixGameObserver::GetTraceColumns() const
{
    // The names must stay in the order and number in which WriteTraceColumns writes its cells; a
    // change to one needs the same change to the other.
    return "eye_offset,crouch_eye_offset,target_eye_offset,bonus_speed,max_walk_speed,arm_socket_x,"
           "arm_socket_y,arm_socket_z";
}

void FUmbrixGameObserver::WriteTraceColumns(const AActor& Actor, FTraceRow& Row) const
{
    // Cast separately from the Umbrix class because the walk speed exists for every ACharacter: a
    // character of another class fills that one column and leaves the other seven empty.
    const auto* Character = Cast<ACharacter>(const_cast<AActor*>(&Actor));
    const UCharacterMovementComponent* Movement = Character ? Character->GetCharacterMovement() : nullptr;
    const AUmbrixBaseCharacter* Umbrix = AsUmbrix(Actor);
    if (Umbrix != nullptr)
    {
        Row.Fixed(Umbrix->EyeOffset).Fixed(Umbrix->CrouchEyeOffset).Fixed(Umbrix->TargetEyeOffset);
        Row.Fixed(Umbrix->BonusSpeed);
    }
    else
    {
        // Each branch writes as many cells as its counterpart, 4 + 1 + 3 = 8 in total, so later
        // columns don't shift for actors that lack the values.
        Row.Empty(4);
    }
    if (Movement != nullptr)
    {
        Row.Fixed(Movement->MaxWalkSpeed);
    }
    else
    {
        Row.Empty(1);
    }
    if (Umbrix != nullptr)
    {
        const FVector Socket =
            Umbrix->CameraLean ? Umbrix->CameraLean->GetRelativeSocketLocation() : FVector();
        Row.Fixed(Socket.X).Fixed(Socket.Y).Fixed(Socket.Z);
    }
    else
    {
        Row.Empty(3);
    }
}

std::unique_ptr<FCharacterWatch> FUmbrixGameObserver::WatchCharacter(const ACharacter& Character) const
{
    // This test is what lets the watch's methods cast without checking.
    if (AsUmbrix(Character) != nullptr)
    {
        return std::make_unique<FUmbrixCharacterWatch>();
    }
    return FGameObserver::WatchCharacter(Character);
}

bool FUmbrixGameObserver::GetLiftRiders(const AActor& Lift, std::vector<const UObject*>& Riders) const
{
    // Cleared before the cast, so a caller that reuses the vector doesn't see the previous lift's
    // riders when the answer is false. True with an empty list means a lift that nobody is
    // standing on.
    Riders.clear();
    const auto* Base = Cast<ALiftBase>(const_cast<AActor*>(&Lift));
    if (Base == nullptr)
    {
        return false;
    }
    Riders.assign(Base->BasedCharacters.begin(), Base->BasedCharacters.end());
    return true;
}

bool FUmbrixGameObserver::SampleRig(const APawn& Player, FRigSample& Sample) const
{
    const AUmbrixBaseCharacter* Character = AsUmbrix(Player);
    if (Character == nullptr)
    {
        // Sample is left untouched here. Likewise, a character without a CameraLean leaves
        // ArmSocket as the caller set it.
        return false;
    }
    Sample.EyeOffset = Character->EyeOffset;
    Sample.TargetEyeOffset = Character->TargetEyeOffset;
    Sample.CrouchEyeOffset = Character->CrouchEyeOffset;
    Sample.BonusSpeed = Character->BonusSpeed;
    if (Character->CameraLean != nullptr)
    {
        Sample.ArmSocket = Character->CameraLean->GetRelativeSocketLocation();
    }
    return true;
}

uint16 FUmbrixGameObserver::GetJumpAreaFlags() const
{
    // ENavAreaFlag::Jump is a bit position, not a mask, hence the shift; a position of 3 would
    // give 8. The result holds positions 0 to 15 only.
    return static_cast<uint16>(1u << ENavAreaFlag::Jump);
}

std::unique_ptr<IPauseScreen> FUmbrixGameObserver::MakePauseScreen() const
{
    // The caller owns the new screen, which starts closed and has to be opened with a player and a
    // screen size.
    return std::make_unique<FSettingsScreen>();
}

namespace
{
// The comma expression exists to run the registration during static initialization; the constant
// itself is just true. Initialization order between source files is unspecified, so the observer's
// constructor shouldn't depend on other files' dynamically initialized globals.
const bool GObserverRegistered = (RegisterGameObserver(std::make_unique<FUmbrixGameObserver>()), true);
} // namespace
