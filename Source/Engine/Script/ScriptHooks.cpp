/*
 * Keeps one replaceable provider each for the config folder and the settings object; setters
 * overwrite it and getters return a reference to the current one.
 */
#include "Engine/Script/ScriptHooks.h"

namespace ScriptHooks
{
namespace
{
FConfigDirProvider& ConfigDirProvider()
{
    // Built on first use, so it exists even for a setter called during static initialisation.
    static FConfigDirProvider Provider;
    return Provider;
}
FSettingsProvider& SettingsProvider()
{
    static FSettingsProvider Provider;
    return Provider;
}
} // namespace

void SetConfigDirProvider(FConfigDirProvider Provider)
{
    ConfigDirProvider() = std::move(Provider);
}

void SetSettingsProvider(FSettingsProvider Provider)
{
    SettingsProvider() = std::move(Provider);
}

const FConfigDirProvider& GetConfigDirProvider()
{
    return ConfigDirProvider();
}

const FSettingsProvider& GetSettingsProvider()
{
    return SettingsProvider();
}
} // namespace ScriptHooks
