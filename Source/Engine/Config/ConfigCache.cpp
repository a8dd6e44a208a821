#include "Engine/Config/ConfigCache.h"

#include <cstdlib>

#ifndef UMBRIX_CONTENT_DIR
#define UMBRIX_CONTENT_DIR "Content"
#endif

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
    return UMBRIX_CONTENT_DIR;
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
    const FString Path = GetUserFilePath(ConfigName);
    FConfigResult ReadReport;
    FConfigFile File = FConfigFile::Load(Path, ReadReport);
    FConfigResult Result;
    if (!File.IsUsable())
    {
        Result.Append(ReadReport);
        Result.Fail(Path,
                    "not saved: the existing file could not be read, and writing over it would lose it");
        return NoteSave(Path, std::move(Result));
    }
    FConfigSection& Target = File.FindOrAddSection(Section);
    for (const FConfigEdit& Edit : Edits)
    {
        if (Edit.bArray)
        {
            Target.SetArray(Edit.Key, Edit.Values, Edit.Accepts);
        }
        else
        {
            Target.SetValue(Edit.Key, Edit.Values.empty() ? FString() : Edit.Values.front(), Edit.Accepts);
        }
    }
    Result = WriteFileAtomically(Path, File.ToText());
    if (Result.Succeeded())
    {
        // What was written is what this process now reads; parse messages were reported when the
        // file was first read.
        FLayers& L = Layers(ConfigName);
        FConfigResult Ignored;
        L.User = FConfigFile::Parse(File.ToText(), Path, Ignored);
    }
    return NoteSave(Path, std::move(Result));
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
