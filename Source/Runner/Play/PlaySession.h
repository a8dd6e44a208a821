#pragma once

// FPlaySession: plays a level headless at a fixed time step. It reads the level (a file, or the
// embedded default level), runs the level's script (which may define the script classes the
// level names), builds the level into a fresh world (ApplyLevel), then advances it frame by
// frame: the script's update(dt), the world's tick, then the watchers (the timeline) and the
// trace. A script's world:openLevel(LEVEL.json) changes level after the frame, the way the
// engine loads a map: behind the movie player's loading screen, into a fresh world, with the new
// level's script.
//
// Sound: the level's sound files are decoded when it loads, its sounds play through the
// process's audio engine (Runner/Play/LevelAudio.h), and each frame's mix is pulled at the start
// of the next frame (what a frame changed is heard from the next one), rendered into the
// AudioOutPath file or, without one, played on silently.
//
// Level scripts run in the sandbox, with the limits of the options. The files content names (a
// level's script, the levels it opens) are read from inside the first level's folder only
// (Runner/ConfinedPath.h).
// The session opens the game viewport with its first level (unless one is open already) and
// closes it at the end: the size of the window in a window session, else of the level's first
// display mode (the user settings' resolution when the level lists none), the user settings'
// window mode, the cursor confined in full screen. What is done to the viewport (video modes
// applied, the cursor confined or released) shows in the timeline under "viewport" after the
// frame it happened in.
//
// Errors (a bad level file, a Lua error, an unknown class...) stop the session with a message
// naming the file; nothing is saved by the session itself. A save that fails (the game saves
// settings) does not stop it: it shows in the timeline as "save failed" and is counted.

#include "Engine/Audio/AudioOutput.h"
#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Result.h"
#include "Engine/Object/Diagnostics.h"
#include "Engine/Script/ScriptLimits.h"
#include "Runner/Play/LevelAudio.h"
#include "Runner/Play/LevelBuilder.h"
#include "Runner/Play/LevelScript.h"
#include "Runner/Play/LevelWatch.h"
#include "Runner/Play/Pictures/PlayRecording.h"
#include "Runner/Play/PlayObserver.h"
#include "Runner/Play/Timeline.h"
#include "Runner/Play/TraceWriter.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class FScriptState;
class SWidget;
class UWorld;

struct FPlaySessionOptions
{
    // None: the embedded default level.
    std::optional<std::filesystem::path> LevelFile;
    float DeltaSeconds = 1.f / 60.f;
    // Empty: no trace.
    FString TracePath;
    // Empty: the mix is not rendered (voices still play and end on the game clock); else it is
    // rendered offline into this WAV file, 48,000 x DeltaSeconds frames a frame of the play.
    FString AudioOutPath;
    // Without AudioOutPath: the output the mix plays through, made at Start (a window session's
    // sound device, Runner/Play/AudioDeviceOutput.h). None: the mix is not played (voices still
    // end on the game clock).
    std::function<std::unique_ptr<IAudioOutput>()> OpenAudioDevice;
    // Where the timeline is printed as it happens (null: not printed).
    std::FILE* TimelineOut = nullptr;
    // The limits of the level scripts, which run sandboxed (Script/ScriptSandbox.h).
    FScriptLimits ScriptLimits = FScriptLimits::LevelDefaults();
    // Keep what the map and the rig plot draw (GetRecording).
    bool bRecordPictures = false;
    // Keep every timeline event (for the JSON lines and the rig plot); without it the timeline
    // keeps only what its summary needs, and a play's memory does not grow with its length.
    bool bKeepTimeline = true;
    // Levels' navmeshes load from (and are stored into) the user's navmesh cache.
    bool bNavMeshCache = true;
    // Runs this script file for the first level instead of the level's own script (none: the
    // level's). Levels it opens run their own scripts.
    std::optional<std::filesystem::path> ScriptFile;
    // The player's controls (a person's, or a recording's): this script runs in every level after
    // the level's own start (its start(level) binds the controls, Content/Scripts/
    // PlayerControls.lua), and the level table says playerDriven = true. None: the level's
    // script drives, as a headless play's does.
    std::optional<std::filesystem::path> ControlsScript;
    // Called before every frame with the number of the frame about to be played (from 1), so the
    // devices' events reach the player in the frame they arrived before (Runner/Play/PlayInput.h).
    std::function<void(uint64 Frame, const FPlayedLevel& Level)> BeforeFrame;
    // A window session's display (the window's; in the replay of one, the recording's): the
    // viewport opens at the window's size rather than at the level's first display mode, so the
    // viewport and the window agree from the start; and, with Modes, the settings list those
    // modes in place of the level's (an empty list: the listing fails, as the window's does when
    // the display cannot list them). None (headless): the level's.
    struct FWindowDisplay
    {
        int32 Width = 0;
        int32 Height = 0;
        std::optional<std::vector<FLevelDisplayMode>> Modes;
    };
    std::optional<FWindowDisplay> WindowDisplay;
    // Told of every level, frame and loading screen, in order (Runner/Play/PlayObserver.h); not
    // owned.
    std::vector<IPlayObserver*> Observers;
};

class FPlaySession
{
public:
    explicit FPlaySession(FPlaySessionOptions InOptions);
    ~FPlaySession();
    FPlaySession(const FPlaySession&) = delete;
    FPlaySession& operator=(const FPlaySession&) = delete;

    // Reads, builds and starts the first level.
    TResult<void> Start();
    // One frame. After an error the session is over (Interrupted after Ctrl-C).
    TResult<void> Step();
    // Closes the trace and the audio file; an Io error when one could not be written.
    TResult<void> Finish();

    // Game time of the session: the game time of the levels played before (each level's world
    // starts its clock at 0) plus the current world's.
    double GetGameSeconds() const;
    // Frames played, and the seconds they covered (paused ones included).
    uint64 GetFrames() const { return Frames; }
    double GetPlayedSeconds() const
    {
        return static_cast<double>(Frames) * static_cast<double>(Options.DeltaSeconds);
    }
    const FTimeline& GetTimeline() const { return Timeline; }
    int32 GetFailedSaves() const { return Timeline.Count(ETimelineEvent::SaveFailed); }
    const std::vector<FString>& GetLevelNames() const { return LevelNames; }
    // What the pictures draw; null unless bRecordPictures.
    const FPlayRecorder* GetRecording() const { return Recording.get(); }
    UWorld* GetWorld() const;
    // The level being played, or null (before the first, or after an error).
    const FPlayedLevel* GetLevel() const { return Level.get(); }

    // world:openLevel: asks for a change of level after this frame. Path is relative to the
    // current level's folder (or names an embedded level file when the level is embedded).
    void RequestLevelChange(FString Path);

private:
    // Reads a level (Path empty: the embedded default level) and its script's text.
    TResult<void> ReadLevel(const FString& Path, FLevelDescription& OutLevel, FString& OutScript,
                            FString& OutChunkName);
    // Builds a level into the current world and starts it.
    TResult<void> EnterLevel(const FString& Path);
    TResult<void> ChangeLevel();
    // The load's progress (Engine/Core/LoadProgress.h) during a change of level, to the observers.
    static void OnLoadProgress(void* Self);
    // Runs the controls script in the level just started.
    TResult<void> StartControls();
    void OpenViewport(const FLevelDescription& Description);
    // The mix of one frame: the audio engine publishes what the last frame left, then the frame's
    // frames are rendered into the audio file, or, without one, played on silently.
    TResult<void> PullAudio();
    // Moves the viewport's history into the timeline.
    void ReportViewport();
    // What the engine reported it ignored (Engine/Object/Diagnostics.h): kept during a frame and
    // added to the timeline after the watchers' lines of that frame, so that a report about a
    // save follows the save.
    void OnDiagnostic(const FDiagnostic& Diagnostic);
    void FlushDiagnostics();

    FPlaySessionOptions Options;
    std::unique_ptr<FScriptState> State;
    FTimeline Timeline;
    FLevelWatch Watch;
    FTraceWriter Trace;
    std::unique_ptr<FPlayRecorder> Recording;
    std::unique_ptr<FLevelScript> Script;
    std::unique_ptr<FLevelScript> Controls;
    FString ControlsText;
    std::unique_ptr<FPlayedLevel> Level;
    std::unique_ptr<FLevelAudio> Audio;
    std::unique_ptr<IAudioOutput> AudioOut;
    // The current level's folder, or empty for the embedded levels.
    std::optional<std::filesystem::path> LevelFolder;
    std::optional<FString> PendingLevel;
    // The movie player's loading screen while a change of level loads behind it, else null.
    const SWidget* LoadingScreen = nullptr;
    // The session's game time when that load began (it stands still while the level loads).
    double LoadingSeconds = 0.0;
    std::vector<FString> LevelNames;
    uint64 Frames = 0;
    double EarlierLevelsSeconds = 0.0;
    bool bOwnsViewport = false;
    struct FPendingReport
    {
        FString Actor;
        ETimelineEvent Kind;
        FString Details;
    };
    std::vector<FPendingReport> PendingReports;
    std::optional<Diagnostics::FScopedSink> DiagnosticsSink;
};
