#pragma once

// Loading content as Lua chunks. Content is always text: a precompiled (binary) chunk is
// refused, since a mutated one corrupts the process. ReadScriptFile reads regular files only (a
// FIFO or a device is refused, never waited on).

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Result.h"

#include <string_view>

struct lua_State;

namespace Script
{
// Loads Source as a text chunk (lua_load in mode "t"), pushing the function, or the message
// on failure (returning the status). ChunkName follows Lua's convention ("@file", "=name").
// An expression nested too deeply for the parser is reported at its line ("FILE:LINE: ...
// nested too deeply"), not as a bare "C stack overflow".
int LoadText(lua_State* L, std::string_view Source, const char* ChunkName);

// The text of a script file without a leading UTF-8 byte order mark, and with a first line
// starting with '#' (a "#!" line) blanked, as the stock interpreter reads files. The error
// says why it cannot ("cannot open FILE: no such file", "cannot open FILE: not a regular file
// ..."), of the kind NotFound, Invalid (a folder, a device), Limit (too large) or Io.
TResult<FString> ReadScriptFile(const FString& Path);

// The script read from standard input to its end ("umbrix script -"), as ReadScriptFile reads a
// file.
TResult<FString> ReadScriptInput();

// An error text cut to a readable length: a message of megabytes keeps its first
// MaxErrorLength bytes and says how much was cut.
inline constexpr size_t MaxErrorLength = 4096;
FString LimitErrorLength(std::string_view Message);
} // namespace Script
