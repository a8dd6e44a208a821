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
//
// Saving is a read-modify-write of the user's file under an advisory lock on the config folder
// (its ".lock" file), so processes sharing the folder take turns and none loses another's keys;
// the new file replaces the old one atomically (Core/AtomicFile.h). A key whose edit says what
// this process loaded for it is merged: unchanged since, it keeps the value the file holds now
// (another process may have changed it); changed, it takes this process's value. Arrays merge by
// group (an action's mappings), so two processes changing different groups both keep theirs.
// Every key an edit names is still written. A save never writes a file larger than
// FConfigFile::MaxFileSize, which the loader would refuse. Saves made while an FConfigSaveBatch
// lives are gathered and written once when the outermost batch ends.

#include "Engine/Config/ConfigFile.h"
#include "Engine/Core/Name.h"

#include <functional>
#include <memory>
#include <optional>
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
    // What this process last loaded or saved for the key, in the same form as Values, when it
    // knows. A key whose Values equal it is unchanged here: the save keeps the value the file
    // holds now. Without it, Values are written as they are.
    std::optional<std::vector<FString>> Loaded = std::nullopt;
    // How the owner writes a value it reads from the file's text (its own form of the value), or
    // nothing when it cannot read it; a value kept from the file is written in that form, so a
    // file no one else changed is written exactly as without merging. Without it, the file's
    // text is kept as it is when Accepts takes it.
    std::function<std::optional<FString>(std::string_view Value)> Rewrite = nullptr;
    // For an array whose elements belong to named groups (an action's several mappings): the
    // group of an element, from its text (compared exactly: the owner folds case if it wants).
    // Each group merges on its own: unchanged here, the file's elements of the group are kept.
    // Without it the array is one group. (The merge's members have initializers, so edits
    // written as {Key, bArray, Values, Accepts} stay complete.)
    std::function<FString(std::string_view Value)> GroupOf = nullptr;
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
    // $UMBRIX_CONTENT_DIR when set, else share/umbrix/Content beside the program's bin folder
    // (an installed tree, and the build tree, which has the same layout).
    static FString DefaultContentDir();

    FString GetUserFilePath(FName ConfigName) const;
    FString GetDefaultFilePath(FName ConfigName) const;

    // Drops every file read so far; the next use reads them again.
    void Forget();
    // Counts SetConfigDir and SetContentDir calls: what an owner remembers having loaded from the
    // files holds only while this stays the same (a Forget re-reads the same files).
    uint32 GetGeneration() const { return Generation; }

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
    // that exists but cannot be read is never written over, nor is a file written that would be
    // too large to read back: the save fails and says why. Inside a batch the edits wait for the
    // end of the outermost batch and the result is clean; the batch gives the real one.
    // OnWritten hears whether the file now holds the edits (written, or already there), once
    // the write is done; an owner that remembers what it saved updates its Loaded values then.
    using FOnWritten = std::function<void(bool bWritten)>;
    FConfigResult Save(FName ConfigName, std::string_view Section, const std::vector<FConfigEdit>& Edits,
                       FOnWritten OnWritten = {});

    // Every write's outcome (Path: the user's file), for a runner that reports them; an empty
    // observer removes it. Saves that failed are also counted for the process's life. A batch
    // tells once per file it writes.
    using FSaveObserver = std::function<void(const FString& Path, const FConfigResult& Result)>;
    void SetSaveObserver(FSaveObserver Observer) { SaveObserver = std::move(Observer); }
    int32 GetFailedSaveCount() const { return FailedSaves; }
    // Files written so far (successfully or not), for tests and benchmarks of save counts. A save
    // that leaves a file as it was counts, though nothing is rewritten.
    int32 GetWriteCount() const { return Writes; }

private:
    struct FLayers
    {
        FConfigFile Defaults;
        FConfigFile User;
        FConfigResult Report;
    };
    FLayers& Layers(FName ConfigName);

    struct FPendingSave
    {
        FName ConfigName;
        FString Section;
        std::vector<FConfigEdit> Edits;
        FOnWritten OnWritten;
    };
    // Reads the user's file of ConfigName under the folder lock, applies Saves in order and
    // writes it once.
    FConfigResult Write(FName ConfigName, const std::vector<const FPendingSave*>& Saves);
    FConfigResult WriteLocked(FName ConfigName, const FString& Path,
                              const std::vector<const FPendingSave*>& Saves);
    FConfigResult NoteSave(const FString& Path, FConfigResult Result);

    friend class FConfigSaveBatch;
    void BeginBatch() { ++BatchDepth; }
    // Writes what the batch gathered when the outermost batch ends.
    FConfigResult EndBatch();

    FString ConfigDir;
    FString ContentDir;
    FSaveObserver SaveObserver;
    int32 FailedSaves = 0;
    int32 Writes = 0;
    int32 BatchDepth = 0;
    uint32 Generation = 0;
    std::vector<FPendingSave> Pending;
    std::unordered_map<FName, std::unique_ptr<FLayers>> Files;

    FConfigCache();
};

// FConfigSaveBatch: one logical change saved as one write per file. While a batch lives,
// FConfigCache::Save only gathers its edits; when the outermost batch ends each file touched is
// read once, edited in the order the saves came, and written once. Batches nest: an inner one
// ends without writing. Game-thread only, like the cache.
class [[nodiscard]] FConfigSaveBatch
{
public:
    FConfigSaveBatch() { FConfigCache::Get().BeginBatch(); }
    // Ends the batch if Finish was not called, printing any message to standard error.
    ~FConfigSaveBatch();
    FConfigSaveBatch(const FConfigSaveBatch&) = delete;
    FConfigSaveBatch& operator=(const FConfigSaveBatch&) = delete;

    // Ends the batch. The outermost one writes and returns the outcome of its writes (failed if
    // any file could not be saved); an inner one returns a clean result, as its saves are the
    // outer batch's to write and report.
    FConfigResult Finish();

private:
    bool bFinished = false;
};
