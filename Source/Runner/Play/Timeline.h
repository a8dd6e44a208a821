#pragma once

// FTimeline: what happened during a play session, in order: the game time (seconds), who it
// happened to (an actor's name, "game", "script"...), the kind of event and the values that
// matter, e.g.
//
//     3.467  Player                lands              vertical speed -585.1 cm/s, eye bob target -49.0
//
// Each event is counted and kept as a record: its time, kind, who (a label, interned once), a
// printf-style pattern and its values, each with a fixed name (numbers, vectors, rotators,
// labels, literal words). The printed text and the JSON lines (TimelineJson.h) are both made
// from that record; the text only when an event is printed (as it is added, unless the timeline
// is quiet), so a quiet timeline formats nothing. The summary at the end lists every kind with its count and
// the extremes worth knowing.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Rotator.h"
#include "Engine/Core/Vector.h"

#include <array>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

enum class ETimelineEvent : uint8
{
    LevelStarted,
    ConfigFolder,
    ContentFolder,
    StartsRunning,
    StopsRunning,
    SpeedBonusAtCap,
    Jumps,
    LeavesGround,
    Lands,
    StartsCrouching,
    StopsCrouching,
    StartsLeaning,
    StopsLeaning,
    PicksUpItem,
    DropsItem,
    LiftRiderAdded,
    LiftRiderRemoved,
    GamePaused,
    GameResumed,
    FileSaved,
    SaveFailed,
    VolumeChanged,
    StartsMoving,
    ComesToRest,
    // A watched actor was destroyed (a body that fell below the level's kill height, a script).
    Destroyed,
    PathSegment,
    JumpsAtPathSegment,
    TaskStarted,
    TaskFinished,
    TreeFinished,
    LoadingScreenShown,
    LevelChanged,
    ScriptNote,
    ViewportOpened,
    VideoModeApplied,
    CursorConfined,
    CursorReleased,
    // A navmesh cache file was there but unusable; the mesh was built afresh.
    NavMeshRebuilt,
    // The level's navmesh could not be built (the builder's message): the level plays without
    // one, and every AI move fails with that reason.
    NoNavMesh,
    // Tiles too tall for the navmesh builder were built from their lowest part.
    NavMeshClipped,
    // The engine ignored a request (Engine/Object/Diagnostics.h), and why.
    Ignored,
    // Two key bindings now collide.
    KeyConflict,
    Count,
};

// The word shown in the timeline ("lands", "lift rider added").
const char* TimelineEventName(ETimelineEvent Kind);

// A name the timeline keeps once and refers to by index (an actor's label, "game", a note).
struct FTimelineLabel
{
    uint32 Index = 0;
};

// One value of an event, with its fixed name (snake_case, unique within the event: the key of
// the JSON lines, TimelineJson.h), given where the event is made. Its conversion in the pattern
// says how it is printed: %f, %d, %x (with flags, width and precision) a number; %s a label or
// a literal word (a string literal, which must outlive the timeline); %v a vector, as
// "(X, Y, Z)" with one decimal; %r a rotator, as "(Pitch, Yaw, Roll)" with one decimal.
struct FTimelineArg
{
    enum class EType : uint8
    {
        Number,
        Vector,
        Rotator,
        Label,
        Literal,
    };
    template <typename T>
    requires std::is_arithmetic_v<T> FTimelineArg(const char* InName, T Value)
        : Type(EType::Number), bSingle(std::is_same_v<T, float>), Name(InName), X(static_cast<double>(Value))
    {
    }
    FTimelineArg(const char* InName, const FVector& V)
        : Type(EType::Vector), bSingle(true), Name(InName), X(static_cast<double>(V.X)),
          Y(static_cast<double>(V.Y)), Z(static_cast<double>(V.Z))
    {
    }
    FTimelineArg(const char* InName, const FRotator& R)
        : Type(EType::Rotator), bSingle(true), Name(InName), X(static_cast<double>(R.Pitch)),
          Y(static_cast<double>(R.Yaw)), Z(static_cast<double>(R.Roll))
    {
    }
    FTimelineArg(const char* InName, FTimelineLabel InLabel)
        : Type(EType::Label), Name(InName), Label(InLabel)
    {
    }
    FTimelineArg(const char* InName, const char* InLiteral)
        : Type(EType::Literal), Name(InName), Literal(InLiteral)
    {
    }
    // Unnamed values (Name null) print alike; every event of a play names its values.
    template <typename T>
    requires std::is_arithmetic_v<T> FTimelineArg(T Value) : FTimelineArg(nullptr, Value) {}
    FTimelineArg(const FVector& V) : FTimelineArg(nullptr, V) {}
    FTimelineArg(FTimelineLabel InLabel) : FTimelineArg(nullptr, InLabel) {}
    FTimelineArg(const char* InLiteral) : FTimelineArg(nullptr, InLiteral) {}
    FTimelineArg() = default;

    EType Type = EType::Number;
    // The numbers were floats: the JSON lines write the shortest text that reads back as the float.
    bool bSingle = false;
    // A string literal, or null.
    const char* Name = nullptr;
    // A number; a vector's X, Y, Z; a rotator's Pitch, Yaw, Roll.
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    FTimelineLabel Label;
    const char* Literal = "";
};

struct FTimelineEntry
{
    static constexpr size_t MaxArgs = 7;
    double Time = 0.0; // game seconds
    FTimelineLabel Actor;
    ETimelineEvent Kind = ETimelineEvent::ScriptNote;
    const char* Pattern = "";
    uint8 NumArgs = 0;
    std::array<FTimelineArg, MaxArgs> Args;
};

class FTimeline
{
public:
    // What the timeline keeps of its events once printed and counted.
    enum class EKeep : uint8
    {
        // Every event, for the readers that need the history (the JSON lines, the rig plot):
        // memory grows with the play's length.
        Everything,
        // Only the counts and extremes the summary needs: memory stays bounded however long the
        // play, and GetEntries stays empty.
        Counts,
    };

    // Out: where events are printed as they come (null: not printed).
    explicit FTimeline(std::FILE* InOut, EKeep InKeep = EKeep::Everything);

    // The label of Text, made on first use (only then does it allocate).
    FTimelineLabel Intern(std::string_view Text);
    // A label for a text only one event shows (a message, a note): Intern when the timeline keeps
    // its events; otherwise one of a few scratch labels, rewritten in turn, which holds until the
    // event it goes into is added (so texts of every kind do not pile up in a long play).
    FTimelineLabel InternDetail(std::string_view Text);
    const FString& GetLabel(FTimelineLabel Label) const { return Labels[Label.Index]; }

    // Pattern: a string literal (kept, not copied); at most FTimelineEntry::MaxArgs arguments.
    void Add(double Time, FTimelineLabel Actor, ETimelineEvent Kind, const char* Pattern = "",
             std::initializer_list<FTimelineArg> Args = {});
    void Add(double Time, std::string_view Actor, ETimelineEvent Kind, const char* Pattern = "",
             std::initializer_list<FTimelineArg> Args = {})
    {
        Add(Time, Intern(Actor), Kind, Pattern, Args);
    }

    // A line about where the session runs (its config and content folders), printed like an event
    // at time 0 but neither kept nor counted: it differs between machines and runs, and the kept
    // timeline (and its JSON lines) stays comparable between them.
    void PrintSetting(const char* Actor, ETimelineEvent Kind, const FString& Details) const;

    const std::vector<FTimelineEntry>& GetEntries() const { return Entries; }
    // The values of an entry as text ("vertical speed -585.1 cm/s").
    FString FormatDetails(const FTimelineEntry& Entry) const;
    int32 Count(ETimelineEvent Kind) const { return Counts[static_cast<size_t>(Kind)]; }

    // Extremes collected by the watchers for the summary.
    float HardestLandingSpeed = 0.f; // cm/s, most negative vertical speed at a landing
    // Kept by a game module's watch (Runner/Play/GameObserver.h) where it has them: the most
    // negative eye bob target a landing set (cm; none: no landing set one), the largest speed
    // bonus (cm/s).
    std::optional<float> DeepestLandingBob;
    float LargestSpeedBonus = 0.f;

    // The summary: game time played, frames, the levels, then every kind of event seen.
    void WriteSummary(std::FILE* To, double GameSeconds, uint64 Frames,
                      const std::vector<FString>& Levels) const;

private:
    void Print(double Time, const char* Actor, ETimelineEvent Kind, const char* Details) const;

    // Room for the events of a long session before the list grows.
    static constexpr size_t ReservedEntries = 4096;
    std::FILE* Out;
    EKeep Keep;
    std::vector<FTimelineEntry> Entries;
    // The event being printed when events are not kept.
    FTimelineEntry Current;
    // InternDetail's labels when events are not kept: indices into Labels, used in turn.
    std::array<uint32, FTimelineEntry::MaxArgs> ScratchLabels{};
    uint32 NextScratch = 0;
    bool bScratchMade = false;
    // A deque never moves its strings, so the index can hold views of them.
    std::deque<FString> Labels;
    std::unordered_map<std::string_view, uint32> LabelIndex;
    std::array<int32, static_cast<size_t>(ETimelineEvent::Count)> Counts{};
};

// Fixed formatting for the timeline's readers (the JSON lines, the pictures) and the trace:
// printf-style into an FString.
FString Format(const char* Pattern, ...) __attribute__((format(printf, 1, 2)));
