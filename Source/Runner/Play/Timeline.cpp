/*
 * Turns the events of a play session into counted records, printed lines and a closing summary.
 * Add counts an event, fills one record with its pattern and values, and prints it when there is a
 * stream to print to; FormatDetails makes the text from the record, there or later for the JSON
 * lines. Labels holds the texts, and records refer to them by the indices that Intern and
 * InternDetail hand out. The keep mode decides whether records stay in Entries or pass through one
 * reused slot.
 */
#include "Runner/Play/Timeline.h"

#include "Engine/Core/Assert.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <limits>

// These words appear in the printed lines and the summary and are the "event" values of the JSON
// lines, so rewording one changes all three. With no default, a compiler can warn about a kind
// left out; Count gives "?".
const char* TimelineEventName(ETimelineEvent Kind)
{
    switch (Kind)
    {
    case ETimelineEvent::LevelStarted:
        return "level started";
    case ETimelineEvent::ConfigFolder:
        return "config folder";
    case ETimelineEvent::ContentFolder:
        return "content folder";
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
    case ETimelineEvent::Destroyed:
        return "destroyed";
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
    case ETimelineEvent::NoNavMesh:
        return "no navmesh";
    case ETimelineEvent::NavMeshClipped:
        return "navmesh clipped";
    case ETimelineEvent::Count:
        break;
    }
    return "?";
}

namespace
{
// A value for %d and %x: truncated towards zero, clamped to the range of long long (what is not
// a number prints as 0), so that no value converts out of range.
long long ToInteger(double Value)
{
    // Tested first because both comparisons below are false for NaN, which would then reach the
    // cast, where its conversion is undefined.
    if (std::isnan(Value))
    {
        return 0;
    }
    // 2^63 is exact as a double while the largest long long, 2^63 - 1, is not, hence >= here.
    // -2^63 is a valid long long, hence < below.
    if (Value >= 0x1p63)
    {
        return std::numeric_limits<long long>::max();
    }
    if (Value < -0x1p63)
    {
        return std::numeric_limits<long long>::min();
    }
    return static_cast<long long>(Value);
}
} // namespace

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
    // vsnprintf returns the length the whole text would have had, not what it wrote: for 600
    // characters the min gives 511, the last byte being the terminator.
    return FString(Buffer, static_cast<size_t>(std::min<int>(Length, static_cast<int>(sizeof(Buffer)) - 1)));
}

FTimeline::FTimeline(std::FILE* InOut, EKeep InKeep) : Out(InOut), Keep(InKeep)
{
    if (Keep == EKeep::Everything)
    {
        Entries.reserve(ReservedEntries);
    }
}

FTimelineLabel FTimeline::InternDetail(std::string_view Text)
{
    if (Keep == EKeep::Everything)
    {
        return Intern(Text);
    }
    if (!bScratchMade)
    {
        // In Labels but not in LabelIndex: Intern never hands them out. One per argument an
        // event may have, so the details of one event never share one.
        for (uint32& Scratch : ScratchLabels)
        {
            Scratch = static_cast<uint32>(Labels.size());
            Labels.emplace_back();
        }
        bScratchMade = true;
    }
    // The seven scratch labels are used in a ring, so the eighth call rewrites the text of the
    // first. A label from here must go into its event before that.
    const uint32 Index = ScratchLabels[NextScratch];
    NextScratch = (NextScratch + 1) % static_cast<uint32>(ScratchLabels.size());
    Labels[Index].assign(Text);
    return {Index};
}

FTimelineLabel FTimeline::Intern(std::string_view Text)
{
    const auto Found = LabelIndex.find(Text);
    if (Found != LabelIndex.end())
    {
        return {Found->second};
    }
    const auto Index = static_cast<uint32>(Labels.size());
    const FString& Stored = Labels.emplace_back(Text);
    // The key views the stored string, not Text, whose characters may be gone once the caller
    // returns.
    LabelIndex.emplace(std::string_view(Stored), Index);
    return {Index};
}

void FTimeline::Add(double Time, FTimelineLabel Actor, ETimelineEvent Kind, const char* Pattern,
                    std::initializer_list<FTimelineArg> Args)
{
    ++Counts[static_cast<size_t>(Kind)];
    // Current is reset first because the loop below appends at NumArgs: without it, each event's
    // values would land after those of the one before.
    FTimelineEntry& Entry = Keep == EKeep::Everything ? Entries.emplace_back() : (Current = {});
    Entry.Time = Time;
    Entry.Actor = Actor;
    Entry.Kind = Kind;
    Entry.Pattern = Pattern;
    UMBRIX_CHECK(Args.size() <= FTimelineEntry::MaxArgs,
                 FString("timeline pattern '") + Pattern + "' has too many arguments");
    for (const FTimelineArg& Arg : Args)
    {
        Entry.Args[Entry.NumArgs++] = Arg;
    }
    // The text is made now, while scratch labels still hold this event's words; later InternDetail
    // calls rewrite them.
    if (Out != nullptr)
    {
        Print(Time, GetLabel(Actor).c_str(), Kind, FormatDetails(Entry).c_str());
    }
}

void FTimeline::PrintSetting(const char* Actor, ETimelineEvent Kind, const FString& Details) const
{
    if (Out != nullptr)
    {
        Print(0.0, Actor, Kind, Details.c_str());
    }
}

// Callers test Out for null first. The kind column is as wide as the longest name, "behavior tree
// finished" (22); an actor name over 20 characters shifts its line rather than being cut.
void FTimeline::Print(double Time, const char* Actor, ETimelineEvent Kind, const char* Details) const
{
    std::fprintf(Out, "%9.3f  %-20s  %-22s %s\n", Time, Actor, TimelineEventName(Kind), Details);
    // Flushed line by line, so events reach a pipe or file as they happen.
    std::fflush(Out);
}

// Walks the pattern once, copying plain characters and replacing each conversion with the next
// value. The pattern's letter, not the value's type, picks the format, except that %s looks up
// labels. For "%05.1f" and 3.14159, Flag is '0', Width 5 and Precision 1, giving "003.1".
FString FTimeline::FormatDetails(const FTimelineEntry& Entry) const
{
    FString Text;
    size_t NextArg = 0;
    char Piece[128];
    for (const char* P = Entry.Pattern; *P != '\0'; ++P)
    {
        if (*P != '%')
        {
            Text += *P;
            continue;
        }
        if (P[1] == '%')
        {
            Text += '%';
            ++P;
            continue;
        }
        // One conversion: a flag ('0' or '-'), width and precision, then its letter.
        ++P;
        const char Flag = *P == '0' || *P == '-' ? *P++ : ' ';
        int Width = 0;
        int Precision = 6;
        while (*P >= '0' && *P <= '9')
        {
            Width = Width * 10 + (*P++ - '0');
        }
        if (*P == '.')
        {
            Precision = 0;
            while (*++P >= '0' && *P <= '9')
            {
                Precision = Precision * 10 + (*P - '0');
            }
        }
        // A pattern ending inside a conversion stops here; going on, the loop's ++P would step
        // past the terminator.
        if (*P == '\0')
        {
            break;
        }
        // A conversion with no value left gets a default one, which prints as 0 under %f, %d and
        // %x.
        const FTimelineArg Arg = NextArg < Entry.NumArgs ? Entry.Args[NextArg] : FTimelineArg();
        ++NextArg;
        const long long Int = ToInteger(Arg.X);
        int Length = 0;
        switch (*P)
        {
        case 'f':
            Length = Flag == '0'   ? std::snprintf(Piece, sizeof(Piece), "%0*.*f", Width, Precision, Arg.X)
                     : Flag == '-' ? std::snprintf(Piece, sizeof(Piece), "%-*.*f", Width, Precision, Arg.X)
                                   : std::snprintf(Piece, sizeof(Piece), "%*.*f", Width, Precision, Arg.X);
            break;
        case 'd':
            Length = Flag == '0'   ? std::snprintf(Piece, sizeof(Piece), "%0*lld", Width, Int)
                     : Flag == '-' ? std::snprintf(Piece, sizeof(Piece), "%-*lld", Width, Int)
                                   : std::snprintf(Piece, sizeof(Piece), "%*lld", Width, Int);
            break;
        case 'x':
            Length = Flag == '0'   ? std::snprintf(Piece, sizeof(Piece), "%0*llx", Width, Int)
                     : Flag == '-' ? std::snprintf(Piece, sizeof(Piece), "%-*llx", Width, Int)
                                   : std::snprintf(Piece, sizeof(Piece), "%*llx", Width, Int);
            break;
        case 'v':
        case 'r':
            Length = std::snprintf(Piece, sizeof(Piece), "(%.1f, %.1f, %.1f)", Arg.X, Arg.Y, Arg.Z);
            break;
        case 's':
            // Added directly rather than through Piece, so a long label is not cut. Width and flag
            // have no effect here.
            Text += Arg.Type == FTimelineArg::EType::Label ? GetLabel(Arg.Label).c_str() : Arg.Literal;
            continue;
        default:
            // An unknown letter prints nothing, yet its value has been used up, so later
            // conversions keep their own values.
            continue;
        }
        // As in Format, Length may exceed what was written: 1e200 under %f needs 208 characters,
        // of which 127 are kept.
        if (Length > 0)
        {
            Text.append(Piece,
                        static_cast<size_t>(std::min<int>(Length, static_cast<int>(sizeof(Piece)) - 1)));
        }
    }
    return Text;
}

// Works from the counts and extremes alone, not from Entries, so it gives the same result in both
// keep modes. To is separate from Out, so a quiet timeline can be summed up too.
void FTimeline::WriteSummary(std::FILE* To, double GameSeconds, uint64 Frames,
                             const std::vector<FString>& Levels) const
{
    FString LevelList;
    for (const FString& Level : Levels)
    {
        LevelList += (LevelList.empty() ? "" : ", ") + Level;
    }
    std::fprintf(To, "\nSummary: %.3f s of game time in %llu frames; levels: %s\n", GameSeconds,
                 static_cast<unsigned long long>(Frames), LevelList.c_str());
    for (size_t Kind = 0; Kind < Counts.size(); ++Kind)
    {
        if (Counts[Kind] > 0)
        {
            std::fprintf(To, "  %-24s %d\n", TimelineEventName(static_cast<ETimelineEvent>(Kind)),
                         Counts[Kind]);
        }
    }
    // Without a landing the speed may still be its initial 0, which would read as a measurement,
    // so the count decides.
    if (Count(ETimelineEvent::Lands) > 0)
    {
        std::fprintf(To, "  hardest landing: %.1f cm/s", static_cast<double>(HardestLandingSpeed));
        if (DeepestLandingBob)
        {
            std::fprintf(To, ", deepest eye bob target %.2f", static_cast<double>(*DeepestLandingBob));
        }
        std::fputc('\n', To);
    }
    if (LargestSpeedBonus > 0.f)
    {
        std::fprintf(To, "  largest speed bonus: %.2f cm/s\n", static_cast<double>(LargestSpeedBonus));
    }
    std::fflush(To);
}
