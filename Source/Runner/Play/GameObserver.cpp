/*
 * Holds the one registered observer of the process and the engine's default answers for whatever a
 * module does not override. Registration passes the level defaults on and then stores the
 * observer; a lookup returns the stored one or a built-in fallback, so callers need no null check.
 */
#include "Runner/Play/GameObserver.h"

#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Runner/Play/PauseScreen.h"
#include "Runner/Play/TraceRow.h"

namespace
{
std::unique_ptr<FGameObserver>& Registered()
{
    // Made on first use: a module registers from its own static initialiser.
    static std::unique_ptr<FGameObserver> Observer;
    return Observer;
}
} // namespace

void FCharacterWatch::Lands(FTimeline& Timeline, double Time, FTimelineLabel Who, const ACharacter&,
                            float LandingSpeed)
{
    Timeline.Add(Time, Who, ETimelineEvent::Lands, "vertical speed %.1f cm/s",
                 {{"vertical_speed", LandingSpeed}});
}

void FCharacterWatch::CrouchChanged(FTimeline& Timeline, double Time, FTimelineLabel Who,
                                    const ACharacter& Character, ETimelineEvent Kind)
{
    Timeline.Add(Time, Who, Kind, "eye height %.1f", {{"eye_height", Character.BaseEyeHeight}});
}

void FCharacterWatch::AfterFrame(FTimeline&, double, FTimelineLabel, const ACharacter&) {}

void FGameObserver::WriteTraceColumns(const AActor& Actor, FTraceRow& Row) const
{
    // The const is dropped only for Cast: the result is a pointer to const, so the actor is just
    // read.
    const auto* Character = Cast<ACharacter>(const_cast<AActor*>(&Actor));
    const UCharacterMovementComponent* Movement = Character ? Character->GetCharacterMovement() : nullptr;
    if (Movement != nullptr)
    {
        Row.Fixed(Movement->MaxWalkSpeed);
    }
    else
    {
        // One empty column matches the single name in GetTraceColumns, which keeps the row aligned
        // with the header.
        Row.Empty(1);
    }
}

std::unique_ptr<FCharacterWatch> FGameObserver::WatchCharacter(const ACharacter&) const
{
    return std::make_unique<FCharacterWatch>();
}

bool FGameObserver::GetLiftRiders(const AActor&, std::vector<const UObject*>& Riders) const
{
    Riders.clear();
    return false;
}

bool FGameObserver::SampleRig(const APawn&, FRigSample&) const
{
    return false;
}

std::unique_ptr<IPauseScreen> FGameObserver::MakePauseScreen() const
{
    return nullptr;
}

void RegisterGameObserver(std::unique_ptr<FGameObserver> Observer)
{
    // Must come before the move below, which leaves Observer null.
    SetLevelDefaults(Observer->GetLevelDefaults());
    // Destroys the observer registered before, and with it the target of references
    // GetGameObserver returned earlier.
    Registered() = std::move(Observer);
}

const FGameObserver& GetGameObserver()
{
    static const FGameObserver EngineObserver;
    const std::unique_ptr<FGameObserver>& Observer = Registered();
    return Observer ? *Observer : EngineObserver;
}
