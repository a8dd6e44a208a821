#pragma once

// `umbrix script FILE.lua [ARG...]`: runs a content script in a fresh world.

#include "Engine/Core/CoreTypes.h"

#include <memory>
#include <vector>

class FPlayedLevel;

namespace Runner
{
// world:openLevel outside a play session, for as long as this lives: the level file (relative to
// the current folder) is read and built at once into the script's world, which must be empty,
// and world:openLevel returns its level table. The levels built are kept until the end of the
// scope, so declare it after the script state (levels go before the worlds they were built in).
class FScopedScriptLevels
{
public:
    FScopedScriptLevels();
    ~FScopedScriptLevels();
    FScopedScriptLevels(const FScopedScriptLevels&) = delete;
    FScopedScriptLevels& operator=(const FScopedScriptLevels&) = delete;

private:
    std::vector<std::unique_ptr<FPlayedLevel>> Levels;
};

// Exit status: 0 when the script returns normally; 1 with the error (FILE:LINE: message and a
// traceback) on standard error when it raises one or cannot be loaded; 130 when Ctrl-C
// stopped it. os.exit(n) ends the process with n.
int RunScriptCommand(const FString& File, const std::vector<FString>& Args);
} // namespace Runner
