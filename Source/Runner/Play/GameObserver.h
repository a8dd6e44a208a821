#pragma once

// FGameObserver: what a play (PlaySession.h) learns about the game module it plays from the
// module itself, so that the runner names none of the module's classes. A module registers one
// observer beside its module (RegisterGameObserver, at static initialisation or before the first
// level is read); without one the engine's own classes are played and only the engine's state is
// watched. The observer gives:
//
//   - the level defaults: the classes a level gets where it names none (LevelDefaults.h);
//   - the trace: the module's columns, between a row's movement mode and the player's view
//     (TraceWriter.h), and their values for one actor;
//   - the timeline: a watch of each character of a level (FCharacterWatch: the module's
//     wording of landings and crouches, and events of its own), and who rides a lift;
//   - the pictures: the player's camera rig for the plot (RigPlot.h), and which navigation area
//     flags mark a jump (the map's jump areas, polygons and path segments);
//   - the pause screen of a window session (its settings).
//
// The observer only reads the level's objects: the module behaves exactly as without it. The pause
// screen is the exception, as a person uses it to change the settings.

#include "Engine/Core/CoreTypes.h"
#include "Runner/Level/LevelDefaults.h"
#include "Runner/Play/Timeline.h"

#include <memory>
#include <string_view>
#include <vector>

class AActor;
class ACharacter;
class APawn;
class FTraceRow;
class IPauseScreen;
class UObject;
struct FRigSample;

// The module's part of watching one character of a level (Runner/Play/LevelWatch.h), made when
// the level starts. Each call comes after the frame, with the character still alive; Time is the
// session's game time (s), Who the character's timeline label. The base class is the engine's
// watch: it adds the engine's events and nothing of its own.
class FCharacterWatch
{
public:
    virtual ~FCharacterWatch() = default;

    // The character landed at LandingSpeed (cm/s, negative): adds the "lands" event.
    virtual void Lands(FTimeline& Timeline, double Time, FTimelineLabel Who, const ACharacter& Character,
                       float LandingSpeed);
    // The character crouched (Kind StartsCrouching) or stood up (StopsCrouching): adds the event.
    virtual void CrouchChanged(FTimeline& Timeline, double Time, FTimelineLabel Who,
                               const ACharacter& Character, ETimelineEvent Kind);
    // After the engine's events of the character's frame (movement, crouching) and before its
    // path and behavior tree: the module's own events.
    virtual void AfterFrame(FTimeline& Timeline, double Time, FTimelineLabel Who,
                            const ACharacter& Character);
};

class FGameObserver
{
public:
    virtual ~FGameObserver() = default;

    // The classes a level gets where it names none.
    virtual FLevelDefaults GetLevelDefaults() const { return {}; }

    // The module's trace columns, comma-separated, as the header names them. The engine's:
    // max_walk_speed.
    virtual std::string_view GetTraceColumns() const { return "max_walk_speed"; }
    // Writes Actor's values of those columns into Row (an empty column where one does not apply).
    virtual void WriteTraceColumns(const AActor& Actor, FTraceRow& Row) const;

    // A watch of Character for the timeline.
    virtual std::unique_ptr<FCharacterWatch> WatchCharacter(const ACharacter& Character) const;
    // The characters standing on Lift now, into Riders (cleared first); false when Lift is not a
    // lift of the module.
    virtual bool GetLiftRiders(const AActor& Lift, std::vector<const UObject*>& Riders) const;

    // The camera rig of the player's pawn after a frame, into the rig fields of Sample (the
    // module's: eye offsets, speed bonus, lean arm socket); false when the pawn has none, and the
    // plot draws nothing of it.
    virtual bool SampleRig(const APawn& Player, FRigSample& Sample) const;
    // The navigation area flags of a region crossed by jumping (none: no jumps are marked).
    virtual uint16 GetJumpAreaFlags() const { return 0; }

    // The screen a person gets while the game is paused in a window session, and in its replay
    // (Runner/Play/PauseScreen.h); null (the engine's): the paused veil alone.
    virtual std::unique_ptr<IPauseScreen> MakePauseScreen() const;
};

// Makes Observer the one the runner asks, and its level defaults the level reader's. The last
// registered wins.
void RegisterGameObserver(std::unique_ptr<FGameObserver> Observer);
// The registered observer, or the engine's when none is.
const FGameObserver& GetGameObserver();
