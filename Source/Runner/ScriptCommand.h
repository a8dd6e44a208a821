#pragma once

// `umbrix script FILE.lua [ARG...]`: runs a content script in a fresh world.

#include "Engine/Core/CoreTypes.h"

#include <vector>

namespace Runner
{
// Exit status: 0 when the script returns normally; 1 with the error (FILE:LINE: message and a
// traceback) on standard error when it raises one or cannot be loaded; 130 when Ctrl-C
// stopped it. os.exit(n) ends the process with n.
int RunScriptCommand(const FString& File, const std::vector<FString>& Args);
} // namespace Runner
