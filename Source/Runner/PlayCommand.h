#pragma once

// `umbrix play [LEVEL.json] [--seconds S] [--dt DT] [--trace FILE.csv] [--audio-out FILE.wav] [--config-dir
// DIR]
// [--quiet] [--script FILE.lua] [--script-budget N] [--script-memory MIB] [--script-time MS]
// [--max-objects N] [--no-nav-cache]`:
// plays a level (the embedded default level without one) headless and prints its timeline as it
// happens, then a summary. See README.md, "The umbrix command".

#include "Engine/Core/CoreTypes.h"
#include "Engine/Script/ScriptLimits.h"

#include <optional>
#include <vector>

namespace CLI
{
class App;
}

namespace Runner
{
struct FPlayCommandOptions
{
    std::optional<FString> LevelFile;
    // Seconds of frames to play (paused ones included).
    double Seconds = 40.0;
    float DeltaSeconds = 1.f / 60.f;
    FString TracePath;
    // Empty: no offline render of the mix (--audio-out).
    FString AudioOutPath;
    // None: the folder Runner/PlayConfigFolder.h chooses (a scratch folder for a headless play
    // of the embedded default level, else the per-user folder).
    std::optional<FString> ConfigDir;
    // No timeline and no progress, only the summary and errors.
    bool bQuiet = false;
    // The limits of level scripts (--script-budget, --script-memory, --script-time,
    // --max-objects).
    FScriptLimits ScriptLimits = FScriptLimits::LevelDefaults();
    // Written after a play that ended well; empty: not written. The map and the rig plot are SVG
    // (Runner/Play/Pictures/LevelMap.h, RigPlot.h), the timeline JSON lines (Runner/Play/TimelineJson.h).
    FString MapPath;
    FString PlotPath;
    // --plot-from, --plot-to: the span of game time the plot draws (s); none: the whole play.
    std::optional<double> PlotFrom;
    std::optional<double> PlotTo;
    FString TimelineJsonPath;
    // False: build every navmesh afresh instead of loading it from the navmesh cache.
    bool bNavMeshCache = true;
    // Empty: the level's own script; else this file runs instead (for the first level).
    FString ScriptFile;
    // Pictures of the player's view (Runner/Play/PlayFrames.h): the frames' folder, a picture
    // every this many frames, their size, the contact sheet, the debug layers drawn ("navmesh",
    // "nav-areas", "ai-paths"). Empty paths: none drawn.
    FString FramesDir;
    uint32 FrameEvery = 1;
    // Empty: 640x360 for pictures, 1280x720 for a window.
    FString FrameSize;
    // A real window (Runner/Play/PlayWindow.h), with a stats line.
    bool bWindow = false;
    bool bStats = false;
    // --draw-delay-ms: every window frame drawn this much slower (ms), to watch the pacing.
    int32 DrawDelayMilliseconds = 0;
    // --record-input FILE (with --window): the session's events, to replay with --input.
    FString RecordInputPath;
    // --input FILE: a recorded session played headless, for as many frames as it was.
    FString InputPath;
    // --seconds was given (a window plays until closed otherwise).
    bool bSecondsGiven = false;
    FString ContactSheetPath;
    std::vector<FString> FrameLayers;
    // Every frame of the play, offscreen at --size, piped to ffmpeg (Runner/Play/VideoPipe.h).
    FString VideoPath;
};

// Adds --frames, --frame-every, --size, --contact-sheet, --frame-layers, --window, --stats and
// --draw-delay-ms.
void AddFrameOptions(CLI::App& PlayCommand, FPlayCommandOptions& Options);

// Adds --map, --plot (with --plot-from, --plot-to) and --timeline-json to the play command's
// options, and the trace's and the pictures' units to its help.
void AddPictureOptions(CLI::App& PlayCommand, FPlayCommandOptions& Options);

// 0 when the level played to the end; 1 with a message naming the file on standard error when
// it could not; 130 when Ctrl-C stopped it; 4 (SaveFailedExitStatus) when it played to the end
// but a save failed.
int RunPlayCommand(const FPlayCommandOptions& Options);
} // namespace Runner
