/*
 * Picks the config folder for a play and ties a scratch folder's life to one object: Make asks
 * ChoosePlayConfigFolder, creates a folder only in the scratch case, and the destructor removes it
 * again.
 */
#include "Runner/PlayConfigFolder.h"

#include "Engine/Config/ConfigCache.h"
#include "Engine/Core/OS/FileStatus.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace Runner
{
EPlayConfigFolder ChoosePlayConfigFolder(const FPlayConfigRequest& Request)
{
    // Tested first, so a named folder wins even when a window is shown. Make dereferences Named
    // only after this answer.
    if (Request.Named)
    {
        return EPlayConfigFolder::Named;
    }
    if (Request.bShowsWindow || !Request.bEmbeddedDefaultLevel)
    {
        return EPlayConfigFolder::User;
    }
    return EPlayConfigFolder::Scratch;
}

TResult<FPlayConfigFolder> FPlayConfigFolder::Make(const FPlayConfigRequest& Request)
{
    switch (ChoosePlayConfigFolder(Request))
    {
    case EPlayConfigFolder::Named:
        return FPlayConfigFolder(*Request.Named, false);
    case EPlayConfigFolder::User:
        return FPlayConfigFolder(FConfigCache::DefaultConfigDir(), false);
    case EPlayConfigFolder::Scratch:
        break;
    }
    const char* TmpDir = std::getenv("TMPDIR");
    // A TMPDIR set to an empty string counts as unset, so Name then starts as
    // /tmp/umbrix-scratch-config.XXXXXX.
    const std::filesystem::path Temporary = TmpDir != nullptr && TmpDir[0] != '\0' ? TmpDir : "/tmp";
    FString Name = (Temporary / "umbrix-scratch-config.XXXXXX").string();
    if (const int Error = OS::MakeUniqueFolder(Name); Error != 0)
    {
        return TResult<FPlayConfigFolder>::Error(
            EErrorKind::Io, "cannot make a scratch config folder in " + Temporary.string() + ": " +
                                std::strerror(Error) + " (--config-dir names a folder to use instead)");
    }
    return FPlayConfigFolder(std::move(Name), true);
}

FPlayConfigFolder::FPlayConfigFolder(FPlayConfigFolder&& Other) noexcept
    : Path(std::move(Other.Path)), bScratch(Other.bScratch)
{
    // Ownership moves with the path; otherwise the moved-from object would delete the folder still
    // in use.
    Other.bScratch = false;
}

FPlayConfigFolder::~FPlayConfigFolder()
{
    if (bScratch)
    {
        // With an error_code, remove_all does not throw on file system errors; an exception
        // leaving a destructor would end the program.
        std::error_code Ignored;
        std::filesystem::remove_all(Path, Ignored);
    }
}
} // namespace Runner
