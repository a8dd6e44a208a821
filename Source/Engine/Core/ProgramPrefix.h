#pragma once

// The folder the running program is installed under: <prefix> for <prefix>/bin/<program>. The
// build tree has the same layout (programs in bin/, content in share/, modules in lib/), so the
// shipped content and the engine's modules are found from it alike, wherever the tree was moved.

#include "Engine/Core/CoreTypes.h"

namespace ProgramPrefix
{
// The prefix, found once per process from /proc/self/exe (one readlink); empty when the
// program's path cannot be read, and callers fall back to paths relative to the current folder.
const FString& Get();
} // namespace ProgramPrefix
