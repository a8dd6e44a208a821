#pragma once

// Files that content names (a level's script, the next level of world:openLevel) are read only
// from inside the content's folder: a downloaded level must not read /etc/passwd through
// "../../../../etc/passwd" or a symbolic link that points out.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Result.h"

#include <filesystem>

namespace Runner
{
// Path (Folder / what the content wrote, or another path under it) with ".." and symbolic links
// resolved (of the parts that exist), when that lies inside Folder (itself resolved). Otherwise
// an error naming the path as the content wrote it (AsWritten): "'../x.json' is outside the
// level's folder /levels (it resolves to /x.json); not read" (Invalid, as is an absolute
// AsWritten), or that a path could not be resolved (Io).
TResult<std::filesystem::path> ResolveInsideFolder(const std::filesystem::path& Folder,
                                                   const std::filesystem::path& Path,
                                                   const FString& AsWritten);
} // namespace Runner
