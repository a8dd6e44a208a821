#pragma once

// The files a play writes after its end (the map, the plot, the timeline's JSON lines). Each is
// checked before the play, so that a path that cannot be written stops the command at once
// instead of after a long play, and written whole after it. Errors (kind Io) read
// "<path>: cannot write the <what>: <why>", What naming the file ("picture", "timeline"). The
// path "-" is standard output, for every file a play writes (the trace too).

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Result.h"

#include <string_view>

// Whether Path names standard output ("-").
inline bool IsStandardOutput(std::string_view Path)
{
    return Path == "-";
}

// Whether Path can be written: its folder exists and takes files, and Path is no folder (nor a
// file this process may not write). Touches nothing: a file already there stays as it is until
// the play has ended well.
TResult<void> CheckPictureFile(const FString& Path, std::string_view What);

// Writes Text to Path (created or truncated), or to standard output.
TResult<void> WritePictureFile(const FString& Path, const FString& Text, std::string_view What);
