#pragma once

// FConfigFile: one ini file held line by line, so that writing it back keeps everything the
// writer does not own: other sections, other keys, comments, blank lines and even lines that
// could not be read. The format (see README, "Configuration files"):
//
//   ; comment                         (also '#')
//   [/Script/UmbrixGame.UmbrixGameUserSettings]
//   FieldOfView=105.0                 one value
//   SoundClassVolumes[0]=1.0          one element of a fixed array
//   +ActionMappings=(ActionName="Jump",Key=SpaceBar,bShift=False,bCtrl=False,bAlt=False,bCmd=False)
//   !ActionMappings=ClearArray        the array is empty (written when it has no element)
//
// Section names and keys compare ignoring case, as the engine's names do. A header that cannot
// be read ("[Broken") ends the section before it: the lines below it, up to the next good
// header, belong to no section and are written back as they were, after that section's keys.
// Byte order marks at the start and each line's ending (LF or CRLF) are kept as found.
//
// Memory: the file's text is kept once, and every line it read is a view into it (32 bytes a
// line, however long): a 16 MiB file of 200,000 sections holds under 4 bytes per byte of text.
// Only the text a save adds or changes (a new entry, a new header, a kept-for-reference comment)
// is owned apart, by the section it belongs to. So lines and sections are moved, never copied.

#include "Engine/Config/ConfigResult.h"

#include <forward_list>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

struct FConfigLine
{
    enum class EKind : uint8
    {
        Verbatim, // blank line, comment, or a line that could not be read: written back as it was
        Entry,    // [prefix]Key=Value
    };

    FConfigLine() = default;
    // A line written back as Text, which must outlive it (the file's text, a section's own text).
    FConfigLine(std::string_view InText, int32 InLineNumber)
        : Text(InText.data()), Size(static_cast<uint32>(InText.size())), LineNumber(InLineNumber)
    {
    }

    bool IsEntry() const { return Kind == EKind::Entry; }
    // The text as it stands in the file (without the line break), and as it is written back.
    std::string_view ToText() const { return {Text, Size}; }
    // Entry: the key (without its prefix) and the value, both trimmed; empty for other lines.
    std::string_view GetKey() const;
    std::string_view GetValue() const { return {Text + ValueBegin, ValueSize}; }
    // "[prefix]Key=Value", the text of an entry this process writes.
    static FString ComposeEntry(char Prefix, std::string_view Key, std::string_view Value);

private:
    friend class FConfigFile;
    friend struct FConfigSection;
    // Makes this an entry whose key is the KeySize bytes after the text's leading blanks and its
    // prefix, and whose value is ValueSize bytes from ValueBegin.
    void MakeEntry(char InPrefix, size_t InKeySize, size_t InValueBegin, size_t InValueSize)
    {
        Kind = EKind::Entry;
        Prefix = InPrefix;
        KeySize = static_cast<uint32>(InKeySize);
        ValueBegin = static_cast<uint32>(InValueBegin);
        ValueSize = static_cast<uint32>(InValueSize);
    }

    const char* Text = "";
    uint32 Size = 0;
    uint32 KeySize = 0;
    uint32 ValueBegin = 0; // bytes from Text
    uint32 ValueSize = 0;

public:
    // 1-based line number in the file it was read from; 0 for a line this process added.
    int32 LineNumber = 0;
    EKind Kind = EKind::Verbatim;
    // Entry: '+' (add an element), '-' (remove an element), '!' (clear the array), or 0.
    char Prefix = 0;
    // The line ended in CR LF rather than LF.
    bool bCrLf = false;
};
static_assert(sizeof(FConfigLine) <= 32, "a line read from a big file costs its view and no more");

struct FConfigSection
{
    FConfigSection() = default;
    FConfigSection(FConfigSection&&) noexcept = default;
    FConfigSection& operator=(FConfigSection&&) noexcept = default;
    // Views into OwnedText would outlive a copy's text.
    FConfigSection(const FConfigSection&) = delete;
    FConfigSection& operator=(const FConfigSection&) = delete;

    // As written in the header, trimmed (a view into the header's text).
    std::string_view Name;
    // The header as it stands in the file ("[Name]" for a section this process added).
    FConfigLine Header;
    std::vector<FConfigLine> Lines;
    // An unreadable header that ended this section and every line below it up to the next good
    // header: kept and written back after Lines, never read, never edited.
    std::vector<FConfigLine> Unreadable;

    // The value of the last plain "Key=" entry (the last one wins), or null.
    const FConfigLine* FindValue(std::string_view Key) const;
    // Whether any entry (with any prefix) has this key.
    bool HasKey(std::string_view Key) const;
    // The elements of an array key, in order: "+Key=" and "Key=" add one, "-Key=V" removes the
    // elements whose text is V, "!Key=" clears what came before.
    std::vector<const FConfigLine*> FindArray(std::string_view Key) const;

    // Tells whether a value read from the file can be understood by its owner. Lines of the key
    // being replaced that it rejects are kept as comments, so a bad entry a person wrote is
    // never silently lost.
    using FAccepts = std::function<bool(std::string_view Value)>;
    // Replaces every entry of Key by one "Key=Value" at the place of the first one (or at the
    // end of the section).
    void SetValue(std::string_view Key, std::string_view Value, const FAccepts& Accepts = {});
    // Replaces every entry of Key by one "+Key=V" line per value, or "!Key=ClearArray" when there
    // is none, at the place of the first one (or at the end of the section).
    void SetArray(std::string_view Key, const std::vector<FString>& Values, const FAccepts& Accepts = {});

private:
    friend class FConfigFile;
    // Removes the entries of Key (rejected ones become comments); returns where they stood.
    size_t RemoveKey(std::string_view Key, const FAccepts& Accepts);
    // Keeps Text for the section's life and returns a view of it.
    std::string_view Own(FString Text);
    // A "[prefix]Key=Value" line of the section's own text, ending like its header.
    FConfigLine NewEntry(char Prefix, std::string_view Key, std::string_view Value);

    // Text this process added to the section. A list, so that what is kept never moves.
    std::forward_list<FString> OwnedText;
};

class FConfigFile
{
public:
    // Files larger than this are not read (a configuration file is a few kilobytes).
    static constexpr size_t MaxFileSize = size_t{16} << 20;

    // Parses ini text. Unreadable lines are reported against FileName and kept verbatim.
    static FConfigFile Parse(std::string_view Text, const FString& FileName, FConfigResult& Report);
    // The same, with no messages (for callers that re-read text they produced).
    static FConfigFile Parse(std::string_view Text, const FString& FileName);
    // The same, keeping Text itself rather than a copy of it.
    static FConfigFile ParseOwned(FString Text, const FString& FileName, FConfigResult& Report);
    // Reads and parses a file. A missing file gives an empty file and no message. A file that
    // cannot be read, is too large or is not text gives an empty file marked unusable, and a
    // message: nothing may be written over it.
    static FConfigFile Load(const FString& Path, FConfigResult& Report);

    // Sections are found by a hash of their lower-case name, so big files load in linear time.
    // Pointers stay valid until the next section is added.
    const FConfigSection* FindSection(std::string_view Name) const;
    FConfigSection* FindSection(std::string_view Name);
    FConfigSection& FindOrAddSection(std::string_view Name);
    const std::vector<FConfigSection>& GetSections() const { return Sections; }

    // False when the file exists but could not be read: saving over it would lose it.
    bool IsUsable() const { return bUsable; }
    // The file name messages about this file give.
    const FString& GetFileName() const { return FileName; }

    // The whole file as text: its byte order marks, then every line followed by its line break.
    FString ToText() const;

private:
    // Adds a section whose header is Header (its Name a view into the header's text).
    FConfigSection& AddSection(std::string_view Name, FConfigLine Header);
    // The slot of SectionSlots holding the section named Name (ignoring case), or the empty slot
    // where it belongs; SectionSlots must not be empty.
    size_t FindSlot(std::string_view Name) const;
    // Makes the index at most half full with Count sections.
    void ReserveSectionIndex(size_t Count);

    // The file's text, which the lines read from it are views into; on the heap, so that moving
    // the file moves no text.
    std::unique_ptr<const FString> Text;
    // Lines before the first section header.
    std::vector<FConfigLine> Preamble;
    std::vector<FConfigSection> Sections;
    // Open-addressed by a hash of the lower-case name: index in Sections + 1, 0 for an empty
    // slot; at most half full. One probe touches one slot and one name, so a file of 200,000
    // sections is not slowed by a node lookup per header.
    std::vector<uint32> SectionSlots;
    FString FileName;
    // UTF-8 byte order marks the file started with (a file may carry more than one).
    int32 ByteOrderMarks = 0;
    // Lines this process adds end like the first line of the file did.
    bool bCrLfByDefault = false;
    bool bUsable = true;
};

// Writes Text to Path so that a reader only ever sees the old file or the new one (through
// AtomicFile::Write: a temporary file of a unique name, flushed, renamed; symbolic links are
// written through). On failure Path is left as it was and the result says why.
FConfigResult WriteFileAtomically(const FString& Path, std::string_view Text);
