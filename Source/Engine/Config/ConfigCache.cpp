#include "Engine/Config/ConfigCache.h"

#include "Engine/Core/AtomicFile.h"
#include "Engine/Core/ProgramPrefix.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unordered_set>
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
    ++Generation;
    Forget();
}

void FConfigCache::SetContentDir(FString Dir)
{
    ContentDir = std::move(Dir);
    ++Generation;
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
                                 const std::vector<FConfigEdit>& Edits, FOnWritten OnWritten)
{
    FPendingSave Save{ConfigName, FString(Section), Edits, std::move(OnWritten)};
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

// An array's elements by group, each group's elements in order, the groups in order of first
// appearance.
struct FArrayGroups
{
    std::vector<FString> Order;
    std::unordered_map<FString, std::vector<const FString*>> Elements;

    FArrayGroups(const std::vector<FString>& Values, const std::function<FString(std::string_view)>& GroupOf)
    {
        for (const FString& Value : Values)
        {
            FString Group = GroupOf(Value);
            auto [It, bNew] = Elements.try_emplace(Group);
            if (bNew)
            {
                Order.push_back(std::move(Group));
            }
            It->second.push_back(&Value);
        }
    }
    const std::vector<const FString*>* Find(const FString& Group) const
    {
        const auto It = Elements.find(Group);
        return It == Elements.end() ? nullptr : &It->second;
    }
};

bool SameElements(const std::vector<const FString*>* A, const std::vector<const FString*>* B)
{
    const size_t SizeA = A == nullptr ? 0 : A->size();
    const size_t SizeB = B == nullptr ? 0 : B->size();
    if (SizeA != SizeB)
    {
        return false;
    }
    for (size_t I = 0; I < SizeA; ++I)
    {
        if (*(*A)[I] != *(*B)[I])
        {
            return false;
        }
    }
    return true;
}

// An array saved over the file's: each group this process changed since Loaded takes Mine, each
// other group the file's elements (another process may have changed, added or removed it). The
// groups come in this process's order, then those only the file has.
std::vector<FString> MergeArray(const FConfigEdit& Edit, const std::vector<FString>& File)
{
    const std::vector<FString>& Loaded = *Edit.Loaded;
    const std::vector<FString>& Mine = Edit.Values;
    if (!Edit.GroupOf)
    {
        return Loaded == Mine ? File : Mine;
    }
    const FArrayGroups Was(Loaded, Edit.GroupOf);
    const FArrayGroups Now(Mine, Edit.GroupOf);
    const FArrayGroups Theirs(File, Edit.GroupOf);
    std::vector<FString> Merged;
    std::unordered_set<FString> Done;
    const auto Emit = [&](const FArrayGroups& From, const FString& Group)
    {
        if (const std::vector<const FString*>* Elements = From.Find(Group))
        {
            for (const FString* Element : *Elements)
            {
                Merged.push_back(*Element);
            }
        }
    };
    for (const FString& Group : Now.Order)
    {
        Done.insert(Group);
        Emit(SameElements(Now.Find(Group), Was.Find(Group)) ? Theirs : Now, Group);
    }
    for (const FString& Group : Theirs.Order)
    {
        // A group this process had and removed stays removed; one it never had is the file's.
        if (Done.insert(Group).second && Was.Find(Group) == nullptr)
        {
            Emit(Theirs, Group);
        }
    }
    return Merged;
}

// The file's value of one key or element as the owner would write it, or nothing when the owner
// cannot read it (such a line is kept as a comment by SetValue and SetArray, not merged).
std::optional<FString> AsOwnerWrites(const FConfigEdit& Edit, const FString& Value)
{
    if (Edit.Rewrite)
    {
        return Edit.Rewrite(Value);
    }
    if (!Edit.Accepts || Edit.Accepts(Value))
    {
        return Value;
    }
    return std::nullopt;
}

// The values Edit writes over Now, the section as the file holds it (null when it has none).
std::vector<FString> MergeWithFile(const FConfigEdit& Edit, const FConfigSection* Now)
{
    if (!Edit.Loaded || Now == nullptr || !Now->HasKey(Edit.Key))
    {
        return Edit.Values; // nothing of the file's to keep
    }
    if (!Edit.bArray)
    {
        if (*Edit.Loaded != Edit.Values)
        {
            return Edit.Values;
        }
        const FConfigLine* Line = Now->FindValue(Edit.Key);
        std::optional<FString> Theirs = Line != nullptr ? AsOwnerWrites(Edit, Line->Value) : std::nullopt;
        return Theirs ? std::vector<FString>{std::move(*Theirs)} : Edit.Values;
    }
    std::vector<FString> File;
    for (const FConfigLine* Line : Now->FindArray(Edit.Key))
    {
        if (std::optional<FString> Element = AsOwnerWrites(Edit, Line->Value))
        {
            File.push_back(std::move(*Element));
        }
    }
    return MergeArray(Edit, File);
}
} // namespace

FConfigResult FConfigCache::Write(FName ConfigName, const std::vector<const FPendingSave*>& Saves)
{
    // The observer hears of the write after the folder lock is released, so it may save too.
    const FString Path = GetUserFilePath(ConfigName);
    FConfigResult Result = NoteSave(Path, WriteLocked(ConfigName, Path, Saves));
    for (const FPendingSave* Save : Saves)
    {
        if (Save->OnWritten)
        {
            Save->OnWritten(Result.Succeeded());
        }
    }
    return Result;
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
            const std::vector<FString> Values = MergeWithFile(Edit, &Target);
            if (Edit.bArray)
            {
                Target.SetArray(Edit.Key, Values, Edit.Accepts);
            }
            else
            {
                Target.SetValue(Edit.Key, Values.empty() ? FString() : Values.front(), Edit.Accepts);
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
        // leave the same values on disk. It is left as it is, and counts as written; what killed
        // writes left beside it is still cleared, as a write would.
        AtomicFile::RemoveStaleTemporaries(Path);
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
