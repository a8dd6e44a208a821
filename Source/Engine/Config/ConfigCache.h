#pragma once

// FConfigCache: the process's configuration files, by config name ("Engine", "Game", "Input",
// "GameUserSettings"). Each config name has two layers:
//
//   <content>/Config/Default<Name>.ini   shipped defaults, read only
//   <config dir>/<Name>.ini              the user's file, which every save writes
//
// A key that the user's file has (in that section) wins over the defaults; an array key that
// the user's file mentions at all replaces the defaults' elements as a whole, so a saved list
// reads back exactly as it was saved. Files are read on first use and kept; SetConfigDir,
// SetContentDir and Forget drop what was read.
//
// The config folder is one per process: the runner's --config-dir, else
// $XDG_CONFIG_HOME/umbrix, else ~/.config/umbrix. Tests always point it at a temporary folder.

#include "Engine/Config/ConfigFile.h"
#include "Engine/Core/Name.h"

#include <functional>
#include <memory>
#include <unordered_map>

// One change a save makes to a section: a single value, or a whole array.
struct FConfigEdit
{
    FString Key;
    bool bArray = false;
    // One value for a plain key, one per element for an array.
    std::vector<FString> Values;
    // How the owner of the key reads a value (lines it rejects are kept as comments).
    FConfigSection::FAccepts Accepts;
};

// A line of a file the cache holds, with the name of that file (for messages).
struct FConfigEntryRef
{
    const FConfigLine* Line = nullptr;
    const FString* File = nullptr;
};

class FConfigCache
{
public:
    static FConfigCache& Get();

    // The folder of the user's files. Changing it drops every file read so far.
    void SetConfigDir(FString Dir);
    const FString& GetConfigDir() const { return ConfigDir; }
    // $XDG_CONFIG_HOME/umbrix, or ~/.config/umbrix, or ./umbrix-config without a home folder.
    static FString DefaultConfigDir();

    // The content folder holding Config/Default<Name>.ini. Changing it drops every file read.
    void SetContentDir(FString Dir);
    const FString& GetContentDir() const { return ContentDir; }
    // The source tree's Content folder, fixed when the engine was built.
    static FString DefaultContentDir();

    FString GetUserFilePath(FName ConfigName) const;
    FString GetDefaultFilePath(FName ConfigName) const;

    // Drops every file read so far; the next use reads them again.
    void Forget();

    // What reading the two files of ConfigName reported (empty when both read cleanly).
    const FConfigResult& GetLoadReport(FName ConfigName);

    // The effective value of a key: the user's, else the default's; null when neither has it.
    FConfigEntryRef FindValue(FName ConfigName, std::string_view Section, std::string_view Key);
    // The effective elements of an array key (see the layering rule above); false when neither
    // layer mentions the key.
    bool FindArray(FName ConfigName, std::string_view Section, std::string_view Key,
                   std::vector<FConfigEntryRef>& OutElements);
    // Whether either layer has the section.
    bool HasSection(FName ConfigName, std::string_view Section);

    bool GetString(FName ConfigName, std::string_view Section, std::string_view Key, FString& OutValue);

    // Applies Edits to Section of the user's file and writes it atomically. The file is read
    // again from disk first, so keys and sections written by anyone else since are kept. A file
    // that exists but cannot be read is never written over: the save fails and says why.
    FConfigResult Save(FName ConfigName, std::string_view Section, const std::vector<FConfigEdit>& Edits);

    // Every save's outcome (Path: the user's file), for a runner that reports them; an empty
    // observer removes it. Saves that failed are also counted for the process's life.
    using FSaveObserver = std::function<void(const FString& Path, const FConfigResult& Result)>;
    void SetSaveObserver(FSaveObserver Observer) { SaveObserver = std::move(Observer); }
    int32 GetFailedSaveCount() const { return FailedSaves; }

private:
    struct FLayers
    {
        FConfigFile Defaults;
        FConfigFile User;
        FConfigResult Report;
    };
    FLayers& Layers(FName ConfigName);

    FConfigResult NoteSave(const FString& Path, FConfigResult Result);

    FString ConfigDir;
    FString ContentDir;
    FSaveObserver SaveObserver;
    int32 FailedSaves = 0;
    std::unordered_map<FName, std::unique_ptr<FLayers>> Files;

    FConfigCache();
};
