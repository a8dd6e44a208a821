#pragma once

// Files that content names (a level's script, the next level of world:openLevel) are read only
// from inside the content's folder: a downloaded level must not read /etc/passwd through
// "../../../../etc/passwd" or a symbolic link that points out.

#include "Engine/Core/CoreTypes.h"

#include <filesystem>

namespace Runner
{
// Path (Folder / what the content wrote, or another path under it) with ".." and symbolic links
// resolved (of the parts that exist), when that lies inside Folder (itself resolved). Otherwise
// false with OutError naming the path as the content wrote it (AsWritten): "'../x.json' is
// outside the level's folder /levels (it resolves to /x.json); not read". An absolute
// AsWritten is refused.
bool ResolveInsideFolder(const std::filesystem::path& Folder, const std::filesystem::path& Path,
                         const FString& AsWritten, std::filesystem::path& OutResolved, FString& OutError);
} // namespace Runner
