/*
 * Turns session events into text, tallies and a closing summary. Add is the single way in: it
 * raises the count for the kind, prints a line when there is an output stream, and keeps the entry
 * in order of arrival. WriteSummary reads those counts back, together with the extremes that
 * callers store straight into the public fields, so it belongs after the last Add.
 * TimelineEventName gives both outputs the same wording.
 */
#include "Runner/Timeline.h"

#include <cstdarg>

const char* TimelineEventName(ETimelineEvent Kind)
{
    // There is no default label, so a compiler with switch warnings on can point out a new kind
    // that has no word here.
    switch (Kind)
    {
    case ETimelineEvent::LevelStarted:
        return "level started";
    case ETimelineEvent::StartsRunning:
        return "starts running";
    case ETimelineEvent::StopsRunning:
        return "stops running";
    case ETimelineEvent::SpeedBonusAtCap:
        return "speed bonus at cap";
    case ETimelineEvent::Jumps:
        return "jumps";
    case ETimelineEvent::LeavesGround:
        return "leaves the ground";
    case ETimelineEvent::Lands:
        return "lands";
    case ETimelineEvent::StartsCrouching:
        return "crouches";
    case ETimelineEvent::StopsCrouching:
        return "stands up";
    case ETimelineEvent::StartsLeaning:
        return "leans";
    case ETimelineEvent::StopsLeaning:
        return "stops leaning";
    case ETimelineEvent::PicksUpItem:
        return "picks up";
    case ETimelineEvent::DropsItem:
        return "drops";
    case ETimelineEvent::LiftRiderAdded:
        return "lift rider added";
    case ETimelineEvent::LiftRiderRemoved:
        return "lift rider removed";
    case ETimelineEvent::GamePaused:
        return "game paused";
    case ETimelineEvent::GameResumed:
        return "game resumed";
    case ETimelineEvent::FileSaved:
        return "saved";
    case ETimelineEvent::SaveFailed:
        return "save failed";
    case ETimelineEvent::VolumeChanged:
        return "volume changed";
    case ETimelineEvent::StartsMoving:
        return "starts moving";
    case ETimelineEvent::ComesToRest:
        return "comes to rest";
    case ETimelineEvent::PathSegment:
        return "path segment";
    case ETimelineEvent::JumpsAtPathSegment:
        return "jumps at path segment";
    case ETimelineEvent::TaskStarted:
        return "task started";
    case ETimelineEvent::TaskFinished:
        return "task finished";
    case ETimelineEvent::TreeFinished:
        return "behavior tree finished";
    case ETimelineEvent::Ignored:
        return "ignored";
    case ETimelineEvent::KeyConflict:
        return "key conflict";
    case ETimelineEvent::LoadingScreenShown:
        return "loading screen shown";
    case ETimelineEvent::LevelChanged:
        return "level changed";
    case ETimelineEvent::ScriptNote:
        return "note";
    case ETimelineEvent::ViewportOpened:
        return "viewport opened";
    case ETimelineEvent::VideoModeApplied:
        return "video mode applied";
    case ETimelineEvent::CursorConfined:
        return "cursor confined";
    case ETimelineEvent::CursorReleased:
        return "cursor released";
    case ETimelineEvent::NavMeshRebuilt:
        return "navmesh rebuilt";
    // Count is the number of kinds, not an event, so it falls through to the "?" that any value
    // outside the enum also gets.
    case ETimelineEvent::Count:
        break;
    }
    return "?";
}

// The text is built in a fixed stack buffer, so a result is at most 511 characters long and
// anything beyond that is cut off.
FString Format(const char* Pattern, ...)
{
    char Buffer[512];
    va_list Args;
    va_start(Args, Pattern);
    const int Length = std::vsnprintf(Buffer, sizeof(Buffer), Pattern, Args);
    va_end(Args);
    if (Length < 0)
    {
        return {};
    }
    // vsnprintf returns the length the whole text needed, not what it stored. A 600 character
    // result returns 600, and the min brings it down to the 511 characters actually in the buffer.
    return FString(Buffer, static_cast<size_t>(std::min<int>(Length, static_cast<int>(sizeof(Buffer)) - 1)));
}

// Kind indexes the counts directly, so it must be a real event below ETimelineEvent::Count. A
// quiet timeline still counts and stores the event.
void FTimeline::Add(double Time, const FString& Actor, ETimelineEvent Kind, FString Details)
{
    ++Counts[static_cast<size_t>(Kind)];
    if (Out != nullptr)
    {
        std::fprintf(Out, "%9.3f  %-20s  %-22s %s\n", Time, Actor.c_str(), TimelineEventName(Kind),
                     Details.c_str());
        // Flushing per event gets the line out at once, so it is not lost in the buffer if the
        // process ends abruptly.
        std::fflush(Out);
    }
    // Details is moved from here, so this has to come after the print that reads it.
    Entries.push_back({Time, Actor, Kind, std::move(Details)});
}

void FTimeline::WriteSummary(std::FILE* To, double GameSeconds, uint64 Frames,
                             const std::vector<FString>& Levels) const
{
    FString LevelList;
    for (const FString& Level : Levels)
    {
        // The separator goes in front of every name but the first: levels A and B give "A, B".
        LevelList += (LevelList.empty() ? "" : ", ") + Level;
    }
    std::fprintf(To, "\nSummary: %.3f s of game time in %llu frames; levels: %s\n", GameSeconds,
                 static_cast<unsigned long long>(Frames), LevelList.c_str());
    // Kinds are listed in the order the enum declares them, not the order they happened, and those
    // never seen are left out.
    for (size_t Kind = 0; Kind < Counts.size(); ++Kind)
    {
        if (Counts[Kind] > 0)
        {
            std::fprintf(To, "  %-24s %d\n", TimelineEventName(static_cast<ETimelineEvent>(Kind)),
                         Counts[Kind]);
        }
    }
    // The landing extremes start at 0, which would read as a measurement, so they are shown only
    // once a landing was counted.
    if (Count(ETimelineEvent::Lands) > 0)
    {
        std::fprintf(To, "  hardest landing: %.1f cm/s, deepest eye bob target %.2f\n",
                     static_cast<double>(HardestLandingSpeed), static_cast<double>(DeepestLandingBob));
    }
    if (LargestSpeedBonus > 0.f)
    {
        std::fprintf(To, "  largest speed bonus: %.2f cm/s\n", static_cast<double>(LargestSpeedBonus));
    }
    std::fflush(To);
}
