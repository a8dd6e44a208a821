#pragma once

// FLevelScript: a level's Lua script, run in the play session's script state. A level script is
// an ordinary content script (README, "Content scripting") that may return a table of hooks:
//
//   local Level = {}
//   function Level.start(level) ... end   -- once, after the level is built
//   function Level.update(dt) ... end     -- every frame, before the world ticks (dt: seconds)
//   return Level
//
// The chunk itself runs before the level is built, so the script classes it defines
// (umbrix.subclass) can be named by the level file (its game mode, a lift's class). `start`
// gets a table of what the level made: `world`, `player`, `playerController`, `gameMode`, and
// `actors`, `lifts`, `ai` (pawns) and `controllers` (the AI controllers), each keyed by the
// level's name for it, plus `note(text)`, which writes a line of the script's own into the
// play timeline. A script that returns nothing is run for its side effects only.
//
// Errors (a Lua error in the chunk or a hook, or in a script body that native code ran during
// the frame) come back as "FILE:LINE: message" with the Lua traceback, of the kinds of
// FScriptRunResult; a script stopped by Ctrl-C as "interrupted" (Interrupted).

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Result.h"
#include "Engine/ScriptWorld/ScriptHooks.h"

#include <functional>
#include <string_view>

class FPlayedLevel;
class FScriptState;

// The level table's objects (`start`'s argument, world:openLevel's result) of a built level.
ScriptHooks::FLevelObjects DescribeLevelObjects(const FPlayedLevel& Level);

class FLevelScript
{
public:
    using FNoteHandler = std::function<void(const FString& Text)>;

    FLevelScript(FScriptState& InState, FNoteHandler InOnNote);
    ~FLevelScript();
    FLevelScript(const FLevelScript&) = delete;
    FLevelScript& operator=(const FLevelScript&) = delete;

    // Runs the chunk. ChunkName names it in messages ("Default.lua", "Content/Levels/X.lua").
    TResult<void> Run(std::string_view Source, const FString& ChunkName);
    // The level table says `playerDriven = true`: a person (or a recording of one) drives the
    // player through the controls script, so the level's own driving must stay out of the way.
    void SetPlayerDriven(bool bInPlayerDriven) { bPlayerDriven = bInPlayerDriven; }
    // Calls `start` (when the script has one) with the level's objects.
    TResult<void> Start(const FPlayedLevel& Level);
    // Calls `update(dt)` (when the script has one).
    TResult<void> Update(float DeltaSeconds);

    bool HasUpdate() const { return UpdateRef != NoRef; }

private:
    static constexpr int NoRef = -2; // LUA_NOREF
    TResult<void> Call(int FunctionRef, int NumArgs);
    // Calls the function below the NumArgs arguments on top of the stack, leaving NumResults.
    TResult<void> CallLoaded(int NumArgs, int NumResults);
    static int Note(struct lua_State* L);

    FScriptState& State;
    FNoteHandler OnNote;
    int StartRef = NoRef;
    int UpdateRef = NoRef;
    bool bPlayerDriven = false;
};
