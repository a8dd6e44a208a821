#include "Runner/ConfinedPath.h"

#include <algorithm>

namespace Runner
{
bool ResolveInsideFolder(const std::filesystem::path& Folder, const std::filesystem::path& Path,
                         const FString& Relative, std::filesystem::path& OutResolved, FString& OutError)
{
    const std::filesystem::path Given(Relative);
    if (Relative.empty() || Given.is_absolute() || Given.has_root_name() || Given.has_root_directory())
    {
        OutError = "'" + Relative + "' must be a path relative to the level's folder; not read";
        return false;
    }
    std::error_code Code;
    const std::filesystem::path Root =
        std::filesystem::weakly_canonical(Folder.empty() ? std::filesystem::path(".") : Folder, Code);
    if (Code)
    {
        OutError = "'" + Relative + "': cannot resolve the level's folder " + Folder.string() + " (" +
                   Code.message() + ")";
        return false;
    }
    const std::filesystem::path Resolved = std::filesystem::weakly_canonical(Path, Code);
    if (Code)
    {
        OutError = "'" + Relative + "': cannot resolve the path (" + Code.message() + ")";
        return false;
    }
    // Inside: Root's parts are a prefix of Resolved's, and Resolved is not Root itself.
    const auto [RootEnd, ResolvedAt] =
        std::mismatch(Root.begin(), Root.end(), Resolved.begin(), Resolved.end());
    const bool bInside = (RootEnd == Root.end() || (std::next(RootEnd) == Root.end() && RootEnd->empty())) &&
                         ResolvedAt != Resolved.end();
    if (!bInside)
    {
        OutError = "'" + Relative + "' is outside the level's folder " + Root.string() + " (it resolves to " +
                   Resolved.string() + "); not read";
        return false;
    }
    OutResolved = Resolved;
    return true;
}
} // namespace Runner
