#include "Engine/Settings/DisplayModes.h"

#include <unordered_set>

namespace
{
struct FDisplayModeList
{
    FScreenResolutionArray Modes = DisplayModes::GetDefaultModes();
    bool bFails = false;
};

FDisplayModeList& List()
{
    static FDisplayModeList Instance;
    return Instance;
}
} // namespace

bool RHIGetAvailableResolutions(FScreenResolutionArray& Resolutions, bool bIgnoreRefreshRate)
{
    Resolutions.clear();
    const FDisplayModeList& L = List();
    if (L.bFails)
    {
        return false;
    }
    if (!bIgnoreRefreshRate)
    {
        Resolutions = L.Modes;
        return true;
    }
    // The first mode of each size, in the list's order; a level may list a hundred thousand.
    std::unordered_set<uint64> Sizes;
    Sizes.reserve(L.Modes.size());
    for (const FScreenResolutionRHI& Mode : L.Modes)
    {
        if (Sizes.insert((static_cast<uint64>(Mode.Width) << 32) | Mode.Height).second)
        {
            Resolutions.push_back(Mode);
        }
    }
    return true;
}

namespace DisplayModes
{
void SetAvailableModes(FScreenResolutionArray Modes)
{
    List().Modes = std::move(Modes);
    List().bFails = false;
}

void SetListingFails()
{
    List().Modes.clear();
    List().bFails = true;
}

void ResetToDefault()
{
    SetAvailableModes(GetDefaultModes());
}

const FScreenResolutionArray& GetDefaultModes()
{
    static const FScreenResolutionArray Defaults{
        {640, 480, 60},    {800, 600, 60},   {1024, 768, 60},   {1280, 720, 60},
        {1280, 1024, 60},  {1366, 768, 60},  {1600, 900, 60},   {1920, 1080, 60},
        {1920, 1080, 144}, {2560, 1440, 60}, {2560, 1440, 144}, {3840, 2160, 60},
    };
    return Defaults;
}
} // namespace DisplayModes
