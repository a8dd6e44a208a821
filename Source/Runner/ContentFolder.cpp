#include "Runner/ContentFolder.h"

#include "Engine/Config/ConfigCache.h"

#include <filesystem>
#include <system_error>

namespace Runner
{
namespace
{
// The config names whose shipped defaults a game cannot do without.
constexpr const char* RequiredDefaults[] = {"Engine", "Input"};
} // namespace

TResult<void> UseContentFolder(const std::optional<FString>& CommandLineDir)
{
    FConfigCache& Cache = FConfigCache::Get();
    Cache.SetContentDir(CommandLineDir ? *CommandLineDir : FConfigCache::DefaultContentDir());
    for (const char* Name : RequiredDefaults)
    {
        const FString Path = Cache.GetDefaultFilePath(FName(Name));
        std::error_code Error;
        if (!std::filesystem::is_regular_file(Path, Error))
        {
            return TResult<void>::Error(
                EErrorKind::NotFound, "the shipped defaults are missing: " + Path +
                                          " is not a file (content folder " + Cache.GetContentDir() +
                                          "; give the folder with --content-dir DIR or UMBRIX_CONTENT_DIR)");
        }
    }
    return TResult<void>::Ok();
}
} // namespace Runner
