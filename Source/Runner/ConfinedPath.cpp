#include "Runner/ConfinedPath.h"

#include <algorithm>

namespace Runner
{
TResult<std::filesystem::path> ResolveInsideFolder(const std::filesystem::path& Folder,
                                                   const std::filesystem::path& Path, const FString& Relative)
{
    using FResult = TResult<std::filesystem::path>;
    const std::filesystem::path Given(Relative);
    if (Relative.empty() || Given.is_absolute() || Given.has_root_name() || Given.has_root_directory())
    {
        return FResult::Error(EErrorKind::Invalid,
                              "'" + Relative + "' must be a path relative to the level's folder; not read");
    }
    std::error_code Code;
    const std::filesystem::path Root =
        std::filesystem::weakly_canonical(Folder.empty() ? std::filesystem::path(".") : Folder, Code);
    if (Code)
    {
        return FResult::Error(EErrorKind::Io, "'" + Relative + "': cannot resolve the level's folder " +
                                                  Folder.string() + " (" + Code.message() + ")");
    }
    const std::filesystem::path Resolved = std::filesystem::weakly_canonical(Path, Code);
    if (Code)
    {
        return FResult::Error(EErrorKind::Io,
                              "'" + Relative + "': cannot resolve the path (" + Code.message() + ")");
    }
    // Inside: Root's parts are a prefix of Resolved's, and Resolved is not Root itself.
    const auto [RootEnd, ResolvedAt] =
        std::mismatch(Root.begin(), Root.end(), Resolved.begin(), Resolved.end());
    const bool bInside = (RootEnd == Root.end() || (std::next(RootEnd) == Root.end() && RootEnd->empty())) &&
                         ResolvedAt != Resolved.end();
    if (!bInside)
    {
        return FResult::Error(EErrorKind::Invalid, "'" + Relative + "' is outside the level's folder " +
                                                       Root.string() + " (it resolves to " +
                                                       Resolved.string() + "); not read");
    }
    return Resolved;
}
} // namespace Runner
