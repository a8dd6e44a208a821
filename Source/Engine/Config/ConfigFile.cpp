/*
 * Turns ini text into sections of lines and back, keeping comments and lines it cannot read, so
 * that an edit replaces the lines of its own key. Load vets the file and hands its text to Parse,
 * which marks as entries only the lines that lookups may see. SetValue and SetArray both go
 * through RemoveKey, then insert fresh lines at the index it returns. Sections stay in file order
 * in a vector, while SectionSlots finds them by name; AddSection keeps the two in step. A file
 * that Load could not read has bUsable false, which a caller must check before writing over it.
 */
#include "Engine/Config/ConfigFile.h"

#include "Engine/Core/AtomicFile.h"
#include "Engine/Core/StringUtil.h"

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace
{
bool KeyEquals(std::string_view A, std::string_view B)
{
    return StringUtil::EqualsIgnoreCase(A, B);
}

// Sets no Kind, Key or Value, so lookups pass over the line just as they do over a comment read by
// Parse.
FConfigLine MakeVerbatim(std::string_view Raw, int32 LineNumber)
{
    FConfigLine Line;
    Line.Raw = FString(Raw);
    Line.LineNumber = LineNumber;
    return Line;
}

// Raw is composed from the same parts as the parsed fields, so the text and what lookups see
// agree. The caller still has to set bCrLf.
FConfigLine MakeEntry(char Prefix, std::string_view Key, std::string_view Value)
{
    FConfigLine Line;
    Line.Kind = FConfigLine::EKind::Entry;
    Line.Prefix = Prefix;
    Line.Key = FString(Key);
    Line.Value = FString(Value);
    Line.Raw = FConfigLine::ComposeEntry(Prefix, Key, Value);
    return Line;
}

} // namespace

FString FConfigLine::ComposeEntry(char Prefix, std::string_view Key, std::string_view Value)
{
    FString Out;
    // Prefix 0 means a plain key. Appending it would put a NUL byte in the text, and Load refuses
    // files that hold one.
    if (Prefix != 0)
    {
        Out += Prefix;
    }
    Out += Key;
    Out += '=';
    Out += Value;
    return Out;
}

// ---------------------------------------------------------------------------------------------

const FConfigLine* FConfigSection::FindValue(std::string_view Key) const
{
    // The search does not stop at the first match: when a plain key is repeated, the last line
    // wins. Lines with a prefix are array operations and are ignored, so this can be null although
    // HasKey is true. The pointer is good only until the section's lines change.
    const FConfigLine* Found = nullptr;
    for (const FConfigLine& Line : Lines)
    {
        if (Line.IsEntry() && Line.Prefix == 0 && KeyEquals(Line.Key, Key))
        {
            Found = &Line;
        }
    }
    return Found;
}

// Any prefix counts, even a lone '!' line. That lets a section say that an array is present and
// empty, which differs from not mentioning it.
bool FConfigSection::HasKey(std::string_view Key) const
{
    return std::any_of(Lines.begin(), Lines.end(),
                       [&](const FConfigLine& Line) { return Line.IsEntry() && KeyEquals(Line.Key, Key); });
}

std::vector<const FConfigLine*> FConfigSection::FindArray(std::string_view Key) const
{
    std::vector<const FConfigLine*> Elements;
    for (const FConfigLine& Line : Lines)
    {
        if (!Line.IsEntry() || !KeyEquals(Line.Key, Key))
        {
            continue;
        }
        // Lines act in file order on what was gathered so far. With +K=a, +K=b, -K=a the result is
        // b alone; a later !K=x empties the list whatever its value. Removal compares values
        // exactly, case included, and takes out every equal element. Plain and '+' lines both
        // append, duplicates too.
        switch (Line.Prefix)
        {
        case '!':
            Elements.clear();
            break;
        case '-':
            std::erase_if(Elements, [&](const FConfigLine* E) { return E->Value == Line.Value; });
            break;
        default:
            Elements.push_back(&Line);
            break;
        }
    }
    return Elements;
}

// Rebuilds Lines without the key's entries and returns the index where their replacement belongs.
// Values that Accepts rejects stay behind as comments, so a user's mistyped text is not lost by a
// save. An empty Accepts takes everything. Pointers handed out earlier by FindValue or FindArray
// no longer hold afterwards.
size_t FConfigSection::RemoveKey(std::string_view Key, const FAccepts& Accepts)
{
    size_t InsertAt = SIZE_MAX;
    std::vector<FConfigLine> Kept;
    Kept.reserve(Lines.size());
    for (FConfigLine& Line : Lines)
    {
        if (!Line.IsEntry() || !KeyEquals(Line.Key, Key))
        {
            Kept.push_back(std::move(Line));
            continue;
        }
        if (InsertAt == SIZE_MAX)
        {
            // The index counts kept lines, not original ones, because it is used on the rebuilt
            // list. SIZE_MAX means that the key has not been met yet.
            InsertAt = Kept.size();
        }
        // Clear and remove markers carry no value of their own to check.
        const bool bCarriesValue = Line.Prefix == 0 || Line.Prefix == '+';
        if (bCarriesValue && Accepts && !Accepts(Line.Value))
        {
            // The leading ';' makes Parse read the line as a comment next time, so it is neither
            // checked nor wrapped again.
            FConfigLine Comment =
                MakeVerbatim("; unreadable, kept for reference: " + Line.Raw, Line.LineNumber);
            Comment.bCrLf = Line.bCrLf;
            Kept.push_back(std::move(Comment));
            // Moves the replacement below the comment: if the first match is rejected with 2 lines
            // kept, the comment takes index 2 and the new entry goes to 3.
            ++InsertAt;
        }
    }
    Lines = std::move(Kept);
    if (InsertAt == SIZE_MAX)
    {
        // At the end of the section, before the blank lines that separate it from the next one.
        InsertAt = Lines.size();
        // Only blank lines are stepped over. A comment stops the walk, so the new key goes below a
        // trailing comment.
        while (InsertAt > 0 && !Lines[InsertAt - 1].IsEntry() &&
               StringUtil::Trim(Lines[InsertAt - 1].Raw).empty())
        {
            --InsertAt;
        }
    }
    return InsertAt;
}

void FConfigSection::SetValue(std::string_view Key, std::string_view Value, const FAccepts& Accepts)
{
    // All earlier lines of the key go, prefixed ones included, so one plain entry is left however
    // often the key was repeated.
    const size_t At = RemoveKey(Key, Accepts);
    FConfigLine Entry = MakeEntry(0, Key, Value);
    // Added lines end like the section's header: a CRLF file stays CRLF.
    Entry.bCrLf = Header.bCrLf;
    Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(At), std::move(Entry));
}

void FConfigSection::SetArray(std::string_view Key, const std::vector<FString>& Values,
                              const FAccepts& Accepts)
{
    const size_t At = RemoveKey(Key, Accepts);
    std::vector<FConfigLine> New;
    // Without this marker an empty array would leave no line at all, HasKey would be false, and a
    // reader layering this file over defaults would get the default elements back.
    if (Values.empty())
    {
        New.push_back(MakeEntry('!', Key, "ClearArray"));
    }
    for (const FString& V : Values)
    {
        New.push_back(MakeEntry('+', Key, V));
    }
    for (FConfigLine& Line : New)
    {
        Line.bCrLf = Header.bCrLf;
    }
    Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(At), std::make_move_iterator(New.begin()),
                 std::make_move_iterator(New.end()));
}

// ---------------------------------------------------------------------------------------------

FConfigFile FConfigFile::Parse(std::string_view Text, const FString& FileName)
{
    FConfigResult Ignored;
    return Parse(Text, FileName, Ignored);
}

FConfigFile FConfigFile::Parse(std::string_view Text, const FString& FileName, FConfigResult& Report)
{
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    FConfigFile File;
    File.FileName = FileName;
    // Each mark is counted so that ToText can put it back. Left in the text, it would hide the '['
    // of a header on the first line.
    while (Text.starts_with(ByteOrderMark))
    {
        Text.remove_prefix(ByteOrderMark.size());
        ++File.ByteOrderMarks;
    }
    if (const size_t FirstBreak = Text.find('\n'); FirstBreak != std::string_view::npos)
    {
        // The first line break decides for the whole file; the test for 0 guards the look back
        // when the text begins with a break. Text without a break keeps the default.
        File.bCrLfByDefault = FirstBreak > 0 && Text[FirstBreak - 1] == '\r';
    }
    // Room for every section up front (a line starting with '[' is about one section), so that a
    // big file's sections are neither moved nor rehashed as they come.
    size_t Headers = Text.starts_with('[') ? 1 : 0;
    for (size_t At = Text.find("\n["); At != std::string_view::npos; At = Text.find("\n[", At + 2))
    {
        ++Headers;
    }
    // The count is only an estimate: an indented header is missed, and then the vector and the
    // index simply grow in AddSection.
    File.Sections.reserve(Headers);
    File.ReserveSectionIndex(Headers);
    int32 LineNumber = 0;
    FConfigSection* Current = nullptr; // the section that lines go to; null before the first header
    // Below an unreadable header lines belong to no section: they are kept but not read.
    bool bBrokenHeader = false;
    while (!Text.empty())
    {
        const size_t End = Text.find('\n');
        std::string_view Raw = Text.substr(0, End);
        // Without a final break the rest of the text is the last line; otherwise the break is
        // consumed too, so the loop always advances.
        Text.remove_prefix(End == std::string_view::npos ? Text.size() : End + 1);
        ++LineNumber;
        FConfigLine Line;
        Line.LineNumber = LineNumber;
        if (Raw.ends_with('\r'))
        {
            Raw.remove_suffix(1);
            Line.bCrLf = true;
        }
        else if (End == std::string_view::npos)
        {
            Line.bCrLf = File.bCrLfByDefault; // the last line had no break of its own
        }
        // Raw keeps the line's own indentation and spacing, while the parsing below works on the
        // trimmed view.
        Line.Raw = FString(Raw);
        std::vector<FConfigLine>& Into = Current == nullptr ? File.Preamble
                                         : bBrokenHeader    ? Current->Unreadable
                                                            : Current->Lines;
        const std::string_view Trimmed = StringUtil::Trim(Raw);
        if (Trimmed.empty() || Trimmed.front() == ';' || Trimmed.front() == '#')
        {
            Into.push_back(std::move(Line));
            continue;
        }
        if (Trimmed.front() == '[')
        {
            // Spaces inside the brackets are dropped, so "[ Video ]" names Video. Both "[]" and
            // "[Video" give an empty name and count as broken.
            const std::string_view Name = Trimmed.size() >= 2 && Trimmed.back() == ']'
                                              ? StringUtil::Trim(Trimmed.substr(1, Trimmed.size() - 2))
                                              : std::string_view();
            if (Name.empty())
            {
                Report.Warn(FileName, LineNumber,
                            "section header without a name or closing ']'; its keys are skipped");
                // Current stays as it is, so the lines that follow are stored with the section
                // above but do not become its keys.
                bBrokenHeader = true;
                (Current == nullptr ? File.Preamble : Current->Unreadable).push_back(std::move(Line));
                continue;
            }
            bBrokenHeader = false;
            if (FConfigSection* Existing = File.FindSection(Name))
            {
                // A section that appears twice is one section: its later lines follow the earlier.
                Current = Existing;
                Report.Warn(FileName, LineNumber,
                            "section [" + FString(Name) + "] appears again; merged with the first");
                // The repeated header line is not stored, so the merged section is written back
                // under its first header alone.
                continue;
            }
            Current = &File.AddSection(Name, std::move(Line));
            Current->LineNumber = LineNumber;
            // Room for the lines up to the next header at once: grown line by line, a section's
            // list would hold up to twice its lines (and three times while it moves).
            const size_t SectionEnd = Text.starts_with('[') ? 0 : Text.find("\n[");
            const std::string_view Body = Text.substr(0, SectionEnd);
            // Body stops before the break in front of the next header, so "a=1\nb=2" has one break
            // and needs 1 + 1 = 2 places. At the end of the file "a=1\nb=2\n" has two breaks and
            // needs no extra one.
            Current->Lines.reserve(static_cast<size_t>(std::count(Body.begin(), Body.end(), '\n')) +
                                   (Body.empty() || Body.ends_with('\n') ? 0 : 1));
            continue;
        }
        // The first '=' splits the line, so a value may hold more of them: "+Bind = A=B" gives
        // prefix '+', key Bind and value A=B.
        const size_t Equals = Trimmed.find('=');
        if (Equals == std::string_view::npos)
        {
            Report.Warn(FileName, LineNumber, "line has no '='; skipped");
            Into.push_back(std::move(Line));
            continue;
        }
        std::string_view Key = StringUtil::Trim(Trimmed.substr(0, Equals));
        const auto IsPrefix = [](char C) { return C == '+' || C == '-' || C == '!'; };
        char Prefix = 0;
        if (!Key.empty() && IsPrefix(Key.front()))
        {
            Prefix = Key.front();
            Key = StringUtil::Trim(Key.substr(1));
        }
        // A second prefix is refused because ComposeEntry writes prefix and key side by side, and
        // such a key could not be told from a prefixed one when read back.
        if (Key.empty() || IsPrefix(Key.front()))
        {
            Report.Warn(FileName, LineNumber,
                        Key.empty()
                            ? "line has no key before '='; skipped"
                            : "key '" + FString(Key) + "' starts with a second '+', '-' or '!'; skipped");
            Into.push_back(std::move(Line));
            continue;
        }
        // Tested before the missing section, so that a key below a broken first header is reported
        // with the more exact reason.
        if (bBrokenHeader)
        {
            Report.Warn(FileName, LineNumber,
                        "key '" + FString(Key) + "' is under an unreadable section header; skipped");
            Into.push_back(std::move(Line));
            continue;
        }
        if (Current == nullptr)
        {
            Report.Warn(FileName, LineNumber, "key '" + FString(Key) + "' is outside any section; skipped");
            Into.push_back(std::move(Line));
            continue;
        }
        Line.Kind = FConfigLine::EKind::Entry;
        Line.Prefix = Prefix;
        Line.Key = FString(Key);
        Line.Value = FString(StringUtil::Trim(Trimmed.substr(Equals + 1)));
        Into.push_back(std::move(Line));
    }
    return File;
}

FConfigFile FConfigFile::Load(const FString& Path, FConfigResult& Report)
{
    FConfigFile File;
    File.FileName = Path;
    std::error_code Error;
    // A missing file is an ordinary case: the result is empty, carries no warning and can be
    // filled and saved.
    if (!std::filesystem::exists(Path, Error))
    {
        return File;
    }
    if (!std::filesystem::is_regular_file(Path, Error))
    {
        File.bUsable = false;
        Report.Warn(Path, 0, "is not a regular file; not read, and never written over");
        return File;
    }
    const auto Size = std::filesystem::file_size(Path, Error);
    // The size is tested before the buffer is allocated, and Error first, since Size means nothing
    // when the call failed.
    if (Error || Size > MaxFileSize)
    {
        File.bUsable = false;
        Report.Warn(Path, 0,
                    Error ? "cannot be read (" + Error.message() + "); never written over"
                          : "is larger than " + std::to_string(MaxFileSize >> 20) +
                                " MiB; not read, and never written over");
        return File;
    }
    std::ifstream Stream(Path, std::ios::binary);
    // Read in one piece of the size just found, then whatever the file grew by since.
    FString Text(static_cast<size_t>(Size), '\0');
    Stream.read(Text.data(), static_cast<std::streamsize>(Text.size()));
    // A file that shrank after its size was taken gives fewer bytes; the unread tail of zeros must
    // go, or the NUL test below would refuse the file.
    Text.resize(static_cast<size_t>(Stream.gcount()));
    if (Stream)
    {
        Text.append(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
    }
    // A short read sets the end-of-file flag as well and is accepted. A file that could not be
    // opened fails without that flag and is refused here.
    if (!Stream && !Stream.eof())
    {
        File.bUsable = false;
        Report.Warn(Path, 0, "cannot be read; never written over");
        return File;
    }
    if (Text.find('\0') != FString::npos)
    {
        File.bUsable = false;
        Report.Warn(Path, 0, "is not a text file (it holds NUL bytes); not read, and never written over");
        return File;
    }
    return Parse(Text, Path, Report);
}

const FConfigSection* FConfigFile::FindSection(std::string_view Name) const
{
    // FindSlot needs a table with at least one slot: its mask is the size minus one, which would
    // wrap around for an empty table.
    if (SectionSlots.empty())
    {
        return nullptr;
    }
    const uint32 Entry = SectionSlots[FindSlot(Name)];
    return Entry == 0 ? nullptr : &Sections[Entry - 1];
}

// Returns the slot that holds Name, or the free slot where it would go. Slots store the section's
// index plus one, so 0 means free. The probe ends only because ReserveSectionIndex keeps at least
// half of the table free, and the mask works only because the size is a power of two.
size_t FConfigFile::FindSlot(std::string_view Name) const
{
    uint64 Hash = 14695981039346656037ull; // FNV-1a over the lower-case bytes
    for (const char C : Name)
    {
        // Case is folded as in the comparison below; otherwise "Video" and "video" would start at
        // different slots and could become two sections.
        Hash = (Hash ^ static_cast<uint8>(StringUtil::ToLower(C))) * 1099511628211ull;
    }
    const size_t Mask = SectionSlots.size() - 1;
    for (size_t Slot = Hash & Mask;; Slot = (Slot + 1) & Mask)
    {
        const uint32 Entry = SectionSlots[Slot];
        if (Entry == 0 || StringUtil::EqualsIgnoreCase(Sections[Entry - 1].Name, Name))
        {
            return Slot;
        }
    }
}

void FConfigFile::ReserveSectionIndex(size_t Count)
{
    if (Count * 2 <= SectionSlots.size())
    {
        return;
    }
    // For 3 sections this gives bit_ceil(8) = 8 slots, enough for 4; the fifth asks for
    // bit_ceil(12) = 16. Every section is then entered again, because its slot depends on the
    // table's size.
    SectionSlots.assign(std::bit_ceil(Count * 2 + 2), 0);
    for (size_t Index = 0; Index < Sections.size(); ++Index)
    {
        SectionSlots[FindSlot(Sections[Index].Name)] = static_cast<uint32>(Index + 1);
    }
}

FConfigSection* FConfigFile::FindSection(std::string_view Name)
{
    return const_cast<FConfigSection*>(std::as_const(*this).FindSection(Name));
}

// The name must not be in the file yet, so both callers look it up first. A duplicate would take
// over the slot and make the earlier section unreachable by name. The reference lasts until
// another section is added, as the vector may move.
FConfigSection& FConfigFile::AddSection(std::string_view Name, FConfigLine Header)
{
    // Runs before the section is appended, so that growing the index enters only the older ones
    // and the new one is entered once, below.
    ReserveSectionIndex(Sections.size() + 1);
    FConfigSection& Section = Sections.emplace_back();
    Section.Name = FString(Name);
    Section.Header = std::move(Header);
    SectionSlots[FindSlot(Section.Name)] = static_cast<uint32>(Sections.size());
    return Section;
}

FConfigLine FConfigFile::MakeLine(std::string_view Raw) const
{
    // Line number 0 marks a line that was made here and not read from the file.
    FConfigLine Line = MakeVerbatim(Raw, 0);
    Line.bCrLf = bCrLfByDefault;
    return Line;
}

FConfigSection& FConfigFile::FindOrAddSection(std::string_view Name)
{
    if (FConfigSection* Existing = FindSection(Name))
    {
        return *Existing;
    }
    // A blank line between the previous section and the new one keeps the file readable.
    std::vector<FConfigLine>& Previous = Sections.empty()                      ? Preamble
                                         : !Sections.back().Unreadable.empty() ? Sections.back().Unreadable
                                                                               : Sections.back().Lines;
    // Previous is the list that ToText writes last before the new header, so the blank line lands
    // directly above it. None is added when that list is empty or already ends in a blank line.
    if (!Previous.empty() && !StringUtil::Trim(Previous.back().ToText()).empty())
    {
        Previous.push_back(MakeLine(""));
    }
    return AddSection(Name, MakeLine("[" + FString(Name) + "]"));
}

// Every line gets a break, so a file whose last line had none gains one. To tell whether edits
// changed a file, compare two results of this function, not its result with the bytes on disk.
FString FConfigFile::ToText() const
{
    FString Out;
    for (int32 I = 0; I < ByteOrderMarks; ++I)
    {
        Out += "\xEF\xBB\xBF";
    }
    const auto Append = [&Out](const FConfigLine& Line)
    {
        Out += Line.ToText();
        Out += Line.bCrLf ? "\r\n" : "\n";
    };
    for (const FConfigLine& Line : Preamble)
    {
        Append(Line);
    }
    for (const FConfigSection& Section : Sections)
    {
        Append(Section.Header);
        for (const FConfigLine& Line : Section.Lines)
        {
            Append(Line);
        }
        // These come after the section's readable lines because they start with the broken header.
        // An entry added by SetValue goes into Lines and so stays above that header, where the
        // next Parse can still read it.
        for (const FConfigLine& Line : Section.Unreadable)
        {
            Append(Line);
        }
    }
    return Out;
}

// ---------------------------------------------------------------------------------------------

FConfigResult WriteFileAtomically(const FString& Path, std::string_view Text)
{
    FConfigResult Result;
    // Success leaves the result empty; on failure only the message is carried over, filed under
    // Path.
    if (const TResult<void> Written = AtomicFile::Write(Path, Text); !Written.IsOk())
    {
        Result.Fail(Path, Written.GetError().Message);
    }
    return Result;
}
