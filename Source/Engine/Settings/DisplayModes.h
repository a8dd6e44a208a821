#pragma once

// The rendering layer's list of display modes the machine offers. A headless engine has no
// monitor to ask, so the list is set: by the runner or a test, or the built-in list of common
// modes. The list can also be set to fail, as a driver that cannot enumerate its modes does.

#include "Engine/Core/Array.h"
#include "Engine/Core/CoreTypes.h"

struct FScreenResolutionRHI
{
    uint32 Width = 0;
    uint32 Height = 0;
    // Hz.
    uint32 RefreshRate = 0;

    friend bool operator==(const FScreenResolutionRHI&, const FScreenResolutionRHI&) = default;
};

using FScreenResolutionArray = TArray<FScreenResolutionRHI>;

// Fills Resolutions with the available modes in the rendering layer's order; false (and an
// empty list) when the modes cannot be listed. With bIgnoreRefreshRate, modes that differ only
// in their refresh rate are listed once (the first one); otherwise each width, height and rate
// combination is its own entry.
bool RHIGetAvailableResolutions(FScreenResolutionArray& Resolutions, bool bIgnoreRefreshRate);

namespace DisplayModes
{
// From now on the rendering layer lists exactly these modes, in this order.
void SetAvailableModes(FScreenResolutionArray Modes);
// From now on listing the modes fails.
void SetListingFails();
// Back to the built-in list of common modes (640x480 to 3840x2160, 60 Hz, some also 144 Hz).
void ResetToDefault();
const FScreenResolutionArray& GetDefaultModes();
} // namespace DisplayModes
