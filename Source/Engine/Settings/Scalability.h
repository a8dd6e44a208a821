#pragma once

// Scalability: the engine's seven quality groups. The live levels are console variables:
//
//   sg.ResolutionQuality    rendering resolution, percent of the window (10 to 100)
//   sg.ViewDistanceQuality  0 (low) to 3 (epic), as every group below
//   sg.AntiAliasingQuality
//   sg.ShadowQuality
//   sg.PostProcessQuality
//   sg.TextureQuality
//   sg.EffectsQuality
//
// The user settings keep a copy of the levels (FQualityLevels); applying them writes the
// console variables, and the live values are saved to section "ScalabilityGroups" of the user
// settings file, one key per group named like its console variable.

#include "Engine/Config/ConfigResult.h"
#include "Engine/Core/Name.h"

// One level per group. Values are stored as given, never clamped. Not a reflected record on
// purpose: the names of its fields would be interned before the script parameters of the same
// names ("antiAliasingQuality") and give them their letter case.
struct FQualityLevels
{
    int32 ResolutionQuality = 100;
    int32 ViewDistanceQuality = 3;
    int32 AntiAliasingQuality = 3;
    int32 ShadowQuality = 3;
    int32 PostProcessQuality = 3;
    int32 TextureQuality = 3;
    int32 EffectsQuality = 3;

    // The levels a fresh installation starts with (the member defaults above).
    void SetDefaults() { *this = FQualityLevels(); }
    friend bool operator==(const FQualityLevels&, const FQualityLevels&) = default;
};

namespace Scalability
{
// The config section the live levels are saved in.
inline constexpr const char* SectionName = "ScalabilityGroups";

// The live levels (the console variables).
FQualityLevels GetQualityLevels();
// Writes the seven console variables.
void SetQualityLevels(const FQualityLevels& Levels);

// Saves the live levels into section "ScalabilityGroups" of the user's file of ConfigName.
FConfigResult SaveState(FName ConfigName);
// Sets the console variables from section "ScalabilityGroups" of ConfigName; keys that are
// missing or unreadable leave their variable as it was.
FConfigResult LoadState(FName ConfigName);
} // namespace Scalability
