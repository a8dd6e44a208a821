#include "Engine/Config/ConfigCache.h"

#include "Engine/Core/AtomicFile.h"
#include "Engine/Core/ProgramPrefix.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

FConfigCache& FConfigCache::Get()
{
    static FConfigCache Cache;
    return Cache;
}

FConfigCache::FConfigCache() : ConfigDir(DefaultConfigDir()), ContentDir(DefaultContentDir()) {}

FString FConfigCache::DefaultConfigDir()
{
    if (const char* Xdg = std::getenv("XDG_CONFIG_HOME"); Xdg != nullptr && Xdg[0] == '/')
    {
        return FString(Xdg) + "/umbrix";
    }
    if (const char* Home = std::getenv("HOME"); Home != nullptr && Home[0] != '\0')
    {
        return FString(Home) + "/.config/umbrix";
    }
    return "umbrix-config";
}

FString FConfigCache::DefaultContentDir()
{
    if (const char* Env = std::getenv("UMBRIX_CONTENT_DIR"); Env != nullptr && Env[0] != '\0')
    {
        return Env;
    }
    // Installed and build trees alike: <prefix>/bin/<program>, <prefix>/share/umbrix/Content.
    const FString& Prefix = ProgramPrefix::Get();
    if (Prefix.empty())
    {
        return "share/umbrix/Content";
    }
    return (Prefix == "/" ? FString() : Prefix) + "/share/umbrix/Content";
}

void FConfigCache::SetConfigDir(FString Dir)
{
    ConfigDir = std::move(Dir);
    Forget();
}

void FConfigCache::SetContentDir(FString Dir)
{
    ContentDir = std::move(Dir);
    Forget();
}

FString FConfigCache::GetUserFilePath(FName ConfigName) const
{
    return ConfigDir + "/" + ConfigName.ToString() + ".ini";
}

FString FConfigCache::GetDefaultFilePath(FName ConfigName) const
{
    return ContentDir + "/Config/Default" + ConfigName.ToString() + ".ini";
}

void FConfigCache::Forget()
{
    Files.clear();
}

FConfigCache::FLayers& FConfigCache::Layers(FName ConfigName)
{
    std::unique_ptr<FLayers>& Slot = Files[ConfigName];
    if (!Slot)
    {
        Slot = std::make_unique<FLayers>();
        Slot->Defaults = FConfigFile::Load(GetDefaultFilePath(ConfigName), Slot->Report);
        Slot->User = FConfigFile::Load(GetUserFilePath(ConfigName), Slot->Report);
    }
    return *Slot;
}

const FConfigResult& FConfigCache::GetLoadReport(FName ConfigName)
{
    return Layers(ConfigName).Report;
}

FConfigEntryRef FConfigCache::FindValue(FName ConfigName, std::string_view Section, std::string_view Key)
{
    FLayers& L = Layers(ConfigName);
    for (const FConfigFile* File : {&L.User, &L.Defaults})
    {
        const FConfigSection* S = File->FindSection(Section);
        if (S != nullptr && S->HasKey(Key))
        {
            return {S->FindValue(Key), &File->GetFileName()};
        }
    }
    return {};
}

bool FConfigCache::FindArray(FName ConfigName, std::string_view Section, std::string_view Key,
                             std::vector<FConfigEntryRef>& OutElements)
{
    OutElements.clear();
    FLayers& L = Layers(ConfigName);
    for (const FConfigFile* File : {&L.User, &L.Defaults})
    {
        const FConfigSection* S = File->FindSection(Section);
        if (S != nullptr && S->HasKey(Key))
        {
            for (const FConfigLine* Line : S->FindArray(Key))
            {
                OutElements.push_back({Line, &File->GetFileName()});
            }
            return true;
        }
    }
    return false;
}

bool FConfigCache::HasSection(FName ConfigName, std::string_view Section)
{
    FLayers& L = Layers(ConfigName);
    return L.User.FindSection(Section) != nullptr || L.Defaults.FindSection(Section) != nullptr;
}

bool FConfigCache::GetString(FName ConfigName, std::string_view Section, std::string_view Key,
                             FString& OutValue)
{
    const FConfigEntryRef Entry = FindValue(ConfigName, Section, Key);
    if (Entry.Line == nullptr)
    {
        return false;
    }
    OutValue = Entry.Line->Value;
    return true;
}

FConfigResult FConfigCache::Save(FName ConfigName, std::string_view Section,
                                 const std::vector<FConfigEdit>& Edits)
{
    FPendingSave Save{ConfigName, FString(Section), Edits};
    if (BatchDepth > 0)
    {
        Pending.push_back(std::move(Save));
        return {};
    }
    return Write(ConfigName, {&Save});
}

FConfigResult FConfigCache::EndBatch()
{
    FConfigResult Result;
    if (BatchDepth == 0 || --BatchDepth > 0)
    {
        return Result;
    }
    std::vector<FPendingSave> Saves = std::exchange(Pending, {});
    // One write per config name, in the order the names were first saved.
    std::vector<bool> Done(Saves.size(), false);
    for (size_t I = 0; I < Saves.size(); ++I)
    {
        if (Done[I])
        {
            continue;
        }
        std::vector<const FPendingSave*> Same;
        for (size_t J = I; J < Saves.size(); ++J)
        {
            if (!Done[J] && Saves[J].ConfigName == Saves[I].ConfigName)
            {
                Same.push_back(&Saves[J]);
                Done[J] = true;
            }
        }
        Result.Append(Write(Saves[I].ConfigName, Same));
    }
    return Result;
}

namespace
{
// "[Section] Key (a value of N bytes)" for the longest value the saves write: what made a save
// too large to read back.
template <typename FSaves>
FString DescribeLongestValue(const FSaves& Saves)
{
    FString Description = "its contents";
    size_t LongestSize = 0;
    for (const auto* Save : Saves)
    {
        for (const FConfigEdit& Edit : Save->Edits)
        {
            for (const FString& Value : Edit.Values)
            {
                if (Value.size() > LongestSize)
                {
                    LongestSize = Value.size();
                    Description = "[" + Save->Section + "] " + Edit.Key + " (a value of " +
                                  std::to_string(LongestSize) + " bytes)";
                }
            }
        }
    }
    return Description;
}
} // namespace

FConfigResult FConfigCache::Write(FName ConfigName, const std::vector<const FPendingSave*>& Saves)
{
    // The observer hears of the write after the folder lock is released, so it may save too.
    const FString Path = GetUserFilePath(ConfigName);
    return NoteSave(Path, WriteLocked(ConfigName, Path, Saves));
}

FConfigResult FConfigCache::WriteLocked(FName ConfigName, const FString& Path,
                                        const std::vector<const FPendingSave*>& Saves)
{
    FConfigResult Result;
    TResult<AtomicFile::FFolderLock> Lock = AtomicFile::FFolderLock::Acquire(ConfigDir);
    if (!Lock.IsOk())
    {
        Result.Fail(Path, "not saved (" + Lock.GetError().Message + "); the previous file is unchanged");
        return Result;
    }
    FConfigResult ReadReport;
    FConfigFile File = FConfigFile::Load(Path, ReadReport);
    if (!File.IsUsable())
    {
        Result.Append(ReadReport);
        Result.Fail(Path,
                    "not saved: the existing file could not be read, and writing over it would lose it");
        return Result;
    }
    // The file as it stands, to tell whether the edits change it.
    const FString Before = File.ToText();
    for (const FPendingSave* Save : Saves)
    {
        FConfigSection& Target = File.FindOrAddSection(Save->Section);
        for (const FConfigEdit& Edit : Save->Edits)
        {
            if (Edit.bArray)
            {
                Target.SetArray(Edit.Key, Edit.Values, Edit.Accepts);
            }
            else
            {
                Target.SetValue(Edit.Key, Edit.Values.empty() ? FString() : Edit.Values.front(),
                                Edit.Accepts);
            }
        }
    }
    const FString Text = File.ToText();
    if (Text.size() > FConfigFile::MaxFileSize)
    {
        // Written, it would be refused by the next load, and the user's settings with it.
        Result.Fail(Path, "not saved: the file would be " + std::to_string(Text.size()) +
                              " bytes, more than the " + std::to_string(FConfigFile::MaxFileSize >> 20) +
                              " MiB a configuration file may hold, because of " +
                              DescribeLongestValue(Saves) + "; the previous file is unchanged");
        return Result;
    }
    ++Writes;
    if (Text == Before)
    {
        // The file already holds every value saved (a game saving its unchanged settings at each
        // level): rewriting it would cost a temporary file, two flushes to disk and a rename, and
        // leave the same values on disk. It is left as it is, and counts as written.
        Layers(ConfigName).User = FConfigFile::Parse(Text, Path);
        return Result;
    }
    Result = WriteFileAtomically(Path, Text);
    if (Result.Succeeded())
    {
        // What was written is what this process now reads; parse messages were reported when the
        // file was first read.
        Layers(ConfigName).User = FConfigFile::Parse(Text, Path);
    }
    return Result;
}

FConfigResult FConfigCache::NoteSave(const FString& Path, FConfigResult Result)
{
    if (!Result.Succeeded())
    {
        ++FailedSaves;
    }
    if (SaveObserver)
    {
        SaveObserver(Path, Result);
    }
    return Result;
}

FConfigSaveBatch::~FConfigSaveBatch()
{
    if (!bFinished)
    {
        Finish().Report();
    }
}

FConfigResult FConfigSaveBatch::Finish()
{
    if (bFinished)
    {
        return {};
    }
    bFinished = true;
    return FConfigCache::Get().EndBatch();
}
