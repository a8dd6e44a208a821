#pragma once

// Which folder of user ini files a play reads and saves. The one rule, decided here only:
//
//   --config-dir DIR                           DIR, whatever is played
//   a play that shows a window                 the user's own folder (FConfigCache::
//                                              DefaultConfigDir): what a person sets stays
//   a headless play of a level file            the user's own folder
//   a headless play of the embedded default    a scratch folder, made empty for the play and
//   level (`umbrix`, `./dev.sh run`)           removed when it ends
//
// The default level is a demo: its script rebinds keys and changes the resolution and volumes,
// and saves them, to show that saving works. Played headless into the user's folder it would
// leave the demo's settings behind for every later game and script; in a scratch folder it plays
// the same on every machine, from the shipped defaults, and the user's files stay as they were.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Result.h"

#include <optional>

namespace Runner
{
struct FPlayConfigRequest
{
    // --config-dir, when given.
    std::optional<FString> Named;
    // No level file: the embedded default level.
    bool bEmbeddedDefaultLevel = false;
    // The play shows a window (a person plays); false for a headless play.
    bool bShowsWindow = false;
};

enum class EPlayConfigFolder : uint8
{
    Named,
    User,
    Scratch,
};

EPlayConfigFolder ChoosePlayConfigFolder(const FPlayConfigRequest& Request);

// The config folder of one play: the chosen folder's path, and for a scratch folder its
// ownership (the folder and everything in it is removed when this goes).
class FPlayConfigFolder
{
public:
    // A scratch folder is made under the temporary folder ($TMPDIR, else /tmp), named
    // umbrix-scratch-config.XXXXXX; an Io error names that folder when it cannot be made.
    static TResult<FPlayConfigFolder> Make(const FPlayConfigRequest& Request);

    FPlayConfigFolder(FPlayConfigFolder&& Other) noexcept;
    FPlayConfigFolder& operator=(FPlayConfigFolder&&) = delete;
    FPlayConfigFolder(const FPlayConfigFolder&) = delete;
    ~FPlayConfigFolder();

    const FString& GetPath() const { return Path; }
    bool IsScratch() const { return bScratch; }

private:
    FPlayConfigFolder(FString InPath, bool bInScratch) : Path(std::move(InPath)), bScratch(bInScratch) {}

    FString Path;
    bool bScratch = false;
};
} // namespace Runner
