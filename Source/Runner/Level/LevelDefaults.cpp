#include "Runner/Level/LevelDefaults.h"

namespace
{
FLevelDefaults& Current()
{
    // Made on first use: a module may set them from its own static initialiser.
    static FLevelDefaults Defaults;
    return Defaults;
}
} // namespace

const FLevelDefaults& GetLevelDefaults()
{
    return Current();
}

void SetLevelDefaults(FLevelDefaults Defaults)
{
    Current() = std::move(Defaults);
}
