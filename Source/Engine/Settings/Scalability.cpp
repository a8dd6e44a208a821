/*
 * Keeps the quality levels in console variables and copies them to and from FQualityLevels and the
 * config file. One table pairs each variable with its struct member, and the loops share its
 * index, so the table, the variables and the remembered texts must stay in the same order. A load
 * or a successful save remembers the level texts, and a later save hands them to the config cache
 * as the values it started from.
 */
#include "Engine/Settings/Scalability.h"

#include "Engine/Config/ConfigCache.h"
#include "Engine/Config/PropertyText.h"
#include "Engine/Settings/ConsoleManager.h"

#include <array>
#include <optional>

namespace
{
// Level is a pointer to member, which lets one loop read or write the field of whichever group it
// is at.
struct FGroup
{
    const char* CVarName;
    int32 FQualityLevels::*Level;
    const char* Help;
};

// A further group needs a member in FQualityLevels, a row here, and the new count both here and in
// Variables, where the size is written out as 7.
constexpr std::array<FGroup, 7> Groups{{
    {"sg.ResolutionQuality", &FQualityLevels::ResolutionQuality,
     "Rendering resolution, percent of the window"},
    {"sg.ViewDistanceQuality", &FQualityLevels::ViewDistanceQuality,
     "View distance quality, 0 (low) to 3 (epic)"},
    {"sg.AntiAliasingQuality", &FQualityLevels::AntiAliasingQuality, "Anti-aliasing quality, 0 to 3"},
    {"sg.ShadowQuality", &FQualityLevels::ShadowQuality, "Shadow quality, 0 to 3"},
    {"sg.PostProcessQuality", &FQualityLevels::PostProcessQuality, "Post-processing quality, 0 to 3"},
    {"sg.TextureQuality", &FQualityLevels::TextureQuality, "Texture quality, 0 to 3"},
    {"sg.EffectsQuality", &FQualityLevels::EffectsQuality, "Effects quality, 0 to 3"},
}};

// The console variables, registered on first use, in the order of Groups.
const std::array<FConsoleVariable*, 7>& Variables()
{
    static const std::array<FConsoleVariable*, 7> Vars = []
    {
        std::array<FConsoleVariable*, 7> Out{};
        const FQualityLevels Defaults;
        for (size_t I = 0; I < Groups.size(); ++I)
        {
            Out[I] = FConsoleManager::Get().RegisterInt(Groups[I].CVarName, Defaults.*Groups[I].Level,
                                                        Groups[I].Help);
        }
        return Out;
    }();
    return Vars;
}

// Registered at start-up so the variables exist before anyone looks them up by name.
const bool GRegisteredVariables = (Variables(), true);

// The levels as they were last loaded or saved (in the config cache's generation then), so that
// a save writes only the levels changed since over those the file holds now: another process may
// have changed the others.
struct FRememberedLevels
{
    // Empty until the first load or written save; an empty optional equals no number, so nothing
    // counts as remembered before then.
    std::optional<uint32> Generation;
    FName ConfigName;
    std::array<FString, Groups.size()> Values;
};
FRememberedLevels GRemembered;

std::array<FString, Groups.size()> LevelTexts()
{
    std::array<FString, Groups.size()> Texts;
    for (size_t I = 0; I < Groups.size(); ++I)
    {
        Texts[I] = std::to_string(Variables()[I]->GetInt());
    }
    return Texts;
}
} // namespace

namespace Scalability
{
FQualityLevels GetQualityLevels()
{
    FQualityLevels Levels;
    for (size_t I = 0; I < Groups.size(); ++I)
    {
        Levels.*Groups[I].Level = Variables()[I]->GetInt();
    }
    return Levels;
}

void SetQualityLevels(const FQualityLevels& Levels)
{
    for (size_t I = 0; I < Groups.size(); ++I)
    {
        Variables()[I]->Set(Levels.*Groups[I].Level);
    }
}

FConfigResult SaveState(FName ConfigName)
{
    const std::array<FString, Groups.size()> Texts = LevelTexts();
    const uint32 Generation = FConfigCache::Get().GetGeneration();
    // Remembered texts count only for the same cache generation and the same config name;
    // otherwise Loaded stays unset in the edits below.
    const bool bRemembered = GRemembered.Generation == Generation && GRemembered.ConfigName == ConfigName;
    std::vector<FConfigEdit> Edits;
    for (size_t I = 0; I < Groups.size(); ++I)
    {
        FConfigEdit Edit;
        Edit.Key = Groups[I].CVarName;
        Edit.Values.push_back(Texts[I]);
        if (bRemembered)
        {
            // With 3 remembered and the variable now at 2, Values holds 2 and Loaded holds 3; when
            // both are 3, the level has not changed since.
            Edit.Loaded = std::vector<FString>{GRemembered.Values[I]};
        }
        Edit.Accepts = [](std::string_view Text)
        {
            static const FIntProperty Int(NAME_None, 0, CPF_None);
            return PropertyText::CanImport(Int, Text);
        };
        Edits.push_back(std::move(Edit));
    }
    // The callback captures by copy because inside a batch the write comes after this function has
    // returned. A failed write leaves the remembered levels alone, so they still describe the last
    // load or successful save.
    return FConfigCache::Get().Save(ConfigName, SectionName, Edits,
                                    [=](bool bWritten)
                                    {
                                        if (bWritten)
                                        {
                                            GRemembered = {Generation, ConfigName, Texts};
                                        }
                                    });
}

FConfigResult LoadState(FName ConfigName)
{
    FConfigResult Result;
    const FIntProperty Int(NAME_None, 0, CPF_None);
    for (size_t I = 0; I < Groups.size(); ++I)
    {
        const FConfigEntryRef Entry =
            FConfigCache::Get().FindValue(ConfigName, SectionName, Groups[I].CVarName);
        if (Entry.Line == nullptr)
        {
            continue;
        }
        // Starts from the live value; the variable itself is set only after a successful read.
        int32 Value = Variables()[I]->GetInt();
        if (const TResult<void> Read = PropertyText::Read(Int, &Value, Entry.Line->Value))
        {
            Variables()[I]->Set(Value);
        }
        else
        {
            Result.Warn(*Entry.File, Entry.Line->LineNumber,
                        FString("[") + SectionName + "] " + Groups[I].CVarName + ": " +
                            Read.GetError().Message + "; the level is left as it was");
        }
    }
    // Taken from the variables after the loop, so a group whose key was missing or unreadable is
    // remembered at its live level.
    GRemembered = {FConfigCache::Get().GetGeneration(), ConfigName, LevelTexts()};
    return Result;
}
} // namespace Scalability
