/*
 * Holds the process-wide callbacks through which scripts reach the config folder, the user
 * settings and level loading. The setters replace a slot of the one FHooks record, and the getters
 * look at the slot on every call, so emptying a provider brings its default back at once.
 */
#include "Engine/ScriptWorld/ScriptHooks.h"

#include "Engine/Config/ConfigCache.h"
#include "Engine/Settings/EngineSettings.h"
#include "Engine/Settings/GameUserSettings.h"

namespace ScriptHooks
{
namespace
{
struct FHooks
{
    FConfigDirProvider ConfigDir;
    FSettingsProvider Settings;
    FOpenLevelHandler OpenLevel;
};

// A function's static is built on first use, so a hook can be installed even while other statics
// are still being initialised.
FHooks& Hooks()
{
    static FHooks Installed;
    return Installed;
}

const FConfigDirProvider& DefaultConfigDirProvider()
{
    static const FConfigDirProvider Provider = [] { return FConfigCache::Get().GetConfigDir(); };
    return Provider;
}

const FSettingsProvider& DefaultSettingsProvider()
{
    static const FSettingsProvider Provider = []() -> UObject* { return GetGameUserSettings(); };
    return Provider;
}
} // namespace

void SetConfigDirProvider(FConfigDirProvider Provider)
{
    Hooks().ConfigDir = std::move(Provider);
}

void SetSettingsProvider(FSettingsProvider Provider)
{
    Hooks().Settings = std::move(Provider);
}

void SetOpenLevelHandler(FOpenLevelHandler Handler)
{
    Hooks().OpenLevel = std::move(Handler);
}

const FConfigDirProvider& GetConfigDirProvider()
{
    return Hooks().ConfigDir ? Hooks().ConfigDir : DefaultConfigDirProvider();
}

const FSettingsProvider& GetSettingsProvider()
{
    return Hooks().Settings ? Hooks().Settings : DefaultSettingsProvider();
}

const FOpenLevelHandler& GetOpenLevelHandler()
{
    return Hooks().OpenLevel;
}
} // namespace ScriptHooks
