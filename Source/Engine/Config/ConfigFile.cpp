#include "Engine/Config/ConfigFile.h"

#include "Engine/Core/StringUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace
{
bool KeyEquals(std::string_view A, std::string_view B)
{
    return StringUtil::EqualsIgnoreCase(A, B);
}

FConfigLine MakeVerbatim(std::string_view Raw, int32 LineNumber)
{
    FConfigLine Line;
    Line.Raw = FString(Raw);
    Line.LineNumber = LineNumber;
    return Line;
}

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

FString ErrnoText()
{
    return std::strerror(errno);
}
} // namespace

FString FConfigLine::ComposeEntry(char Prefix, std::string_view Key, std::string_view Value)
{
    FString Out;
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
            InsertAt = Kept.size();
        }
        // Clear and remove markers carry no value of their own to check.
        const bool bCarriesValue = Line.Prefix == 0 || Line.Prefix == '+';
        if (bCarriesValue && Accepts && !Accepts(Line.Value))
        {
            Kept.push_back(MakeVerbatim("; unreadable, kept for reference: " + Line.Raw, Line.LineNumber));
            ++InsertAt;
        }
    }
    Lines = std::move(Kept);
    if (InsertAt == SIZE_MAX)
    {
        // At the end of the section, before the blank lines that separate it from the next one.
        InsertAt = Lines.size();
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
    const size_t At = RemoveKey(Key, Accepts);
    Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(At), MakeEntry(0, Key, Value));
}

void FConfigSection::SetArray(std::string_view Key, const std::vector<FString>& Values,
                              const FAccepts& Accepts)
{
    const size_t At = RemoveKey(Key, Accepts);
    std::vector<FConfigLine> New;
    if (Values.empty())
    {
        New.push_back(MakeEntry('!', Key, "ClearArray"));
    }
    for (const FString& V : Values)
    {
        New.push_back(MakeEntry('+', Key, V));
    }
    Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(At), std::make_move_iterator(New.begin()),
                 std::make_move_iterator(New.end()));
}

// ---------------------------------------------------------------------------------------------

FConfigFile FConfigFile::Parse(std::string_view Text, const FString& FileName, FConfigResult& Report)
{
    FConfigFile File;
    File.FileName = FileName;
    if (Text.starts_with("\xEF\xBB\xBF"))
    {
        Text.remove_prefix(3); // UTF-8 byte order mark
    }
    int32 LineNumber = 0;
    size_t Current = SIZE_MAX; // the section that lines go to; SIZE_MAX before the first header
    // Keys below an unreadable header belong to no known section: they are kept but not read.
    bool bBrokenHeader = false;
    while (!Text.empty())
    {
        const size_t End = Text.find('\n');
        std::string_view Raw = Text.substr(0, End);
        Text.remove_prefix(End == std::string_view::npos ? Text.size() : End + 1);
        ++LineNumber;
        if (Raw.ends_with('\r'))
        {
            Raw.remove_suffix(1);
        }
        std::vector<FConfigLine>& Into = Current == SIZE_MAX ? File.Preamble : File.Sections[Current].Lines;
        const std::string_view Trimmed = StringUtil::Trim(Raw);
        if (Trimmed.empty() || Trimmed.front() == ';' || Trimmed.front() == '#')
        {
            Into.push_back(MakeVerbatim(Raw, LineNumber));
            continue;
        }
        if (Trimmed.front() == '[')
        {
            if (Trimmed.back() != ']' || Trimmed.size() < 3)
            {
                Report.Warn(FileName, LineNumber,
                            "section header without a name or closing ']'; its keys are skipped");
                Into.push_back(MakeVerbatim(Raw, LineNumber));
                bBrokenHeader = true;
                continue;
            }
            const std::string_view Name = StringUtil::Trim(Trimmed.substr(1, Trimmed.size() - 2));
            bBrokenHeader = false;
            if (const FConfigSection* Existing = File.FindSection(Name))
            {
                // A section that appears twice is one section: its later lines follow the earlier.
                Current = static_cast<size_t>(Existing - File.Sections.data());
                Report.Warn(FileName, LineNumber,
                            "section [" + FString(Name) + "] appears again; merged with the first");
                continue;
            }
            FConfigSection Section;
            Section.Name = FString(Name);
            Section.LineNumber = LineNumber;
            File.Sections.push_back(std::move(Section));
            Current = File.Sections.size() - 1;
            continue;
        }
        const size_t Equals = Trimmed.find('=');
        if (Equals == std::string_view::npos)
        {
            Report.Warn(FileName, LineNumber, "line has no '='; skipped");
            Into.push_back(MakeVerbatim(Raw, LineNumber));
            continue;
        }
        std::string_view Key = StringUtil::Trim(Trimmed.substr(0, Equals));
        char Prefix = 0;
        if (!Key.empty() && (Key.front() == '+' || Key.front() == '-' || Key.front() == '!'))
        {
            Prefix = Key.front();
            Key = StringUtil::Trim(Key.substr(1));
        }
        if (Key.empty())
        {
            Report.Warn(FileName, LineNumber, "line has no key before '='; skipped");
            Into.push_back(MakeVerbatim(Raw, LineNumber));
            continue;
        }
        if (bBrokenHeader)
        {
            Report.Warn(FileName, LineNumber,
                        "key '" + FString(Key) + "' is under an unreadable section header; skipped");
            Into.push_back(MakeVerbatim(Raw, LineNumber));
            continue;
        }
        if (Current == SIZE_MAX)
        {
            Report.Warn(FileName, LineNumber, "key '" + FString(Key) + "' is outside any section; skipped");
            Into.push_back(MakeVerbatim(Raw, LineNumber));
            continue;
        }
        FConfigLine Line = MakeEntry(Prefix, Key, StringUtil::Trim(Trimmed.substr(Equals + 1)));
        Line.Raw = FString(Raw);
        Line.LineNumber = LineNumber;
        Into.push_back(std::move(Line));
    }
    return File;
}

FConfigFile FConfigFile::Load(const FString& Path, FConfigResult& Report)
{
    FConfigFile File;
    File.FileName = Path;
    std::error_code Error;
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
    FString Text((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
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
    for (const FConfigSection& S : Sections)
    {
        if (KeyEquals(S.Name, Name))
        {
            return &S;
        }
    }
    return nullptr;
}

FConfigSection* FConfigFile::FindSection(std::string_view Name)
{
    return const_cast<FConfigSection*>(std::as_const(*this).FindSection(Name));
}

FConfigSection& FConfigFile::FindOrAddSection(std::string_view Name)
{
    if (FConfigSection* Existing = FindSection(Name))
    {
        return *Existing;
    }
    // A blank line between the previous section and the new one keeps the file readable.
    std::vector<FConfigLine>& Previous = Sections.empty() ? Preamble : Sections.back().Lines;
    if (!Previous.empty() && !StringUtil::Trim(Previous.back().ToText()).empty())
    {
        Previous.push_back(MakeVerbatim("", 0));
    }
    FConfigSection Section;
    Section.Name = FString(Name);
    Sections.push_back(std::move(Section));
    return Sections.back();
}

FString FConfigFile::ToText() const
{
    FString Out;
    for (const FConfigLine& Line : Preamble)
    {
        Out += Line.ToText();
        Out += '\n';
    }
    for (const FConfigSection& Section : Sections)
    {
        Out += '[';
        Out += Section.Name;
        Out += "]\n";
        for (const FConfigLine& Line : Section.Lines)
        {
            Out += Line.ToText();
            Out += '\n';
        }
    }
    return Out;
}

// ---------------------------------------------------------------------------------------------

FConfigResult WriteFileAtomically(const FString& Path, std::string_view Text)
{
    FConfigResult Result;
    const std::filesystem::path Target(Path);
    std::error_code Error;
    if (Target.has_parent_path())
    {
        std::filesystem::create_directories(Target.parent_path(), Error);
        if (Error)
        {
            Result.Fail(Path, "cannot create folder " + Target.parent_path().string() + " (" +
                                  Error.message() + "); not saved");
            return Result;
        }
    }
    const FString TempPath = Path + ".tmp";
    const int Fd = ::open(TempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (Fd < 0)
    {
        Result.Fail(Path, "cannot write temporary file " + TempPath + " (" + ErrnoText() + "); not saved");
        return Result;
    }
    bool bOk = true;
    FString Why;
    for (std::string_view Rest = Text; bOk && !Rest.empty();)
    {
        const ssize_t Written = ::write(Fd, Rest.data(), Rest.size());
        if (Written < 0 && errno == EINTR)
        {
            continue;
        }
        if (Written <= 0)
        {
            bOk = false;
            Why = "write: " + ErrnoText();
            break;
        }
        Rest.remove_prefix(static_cast<size_t>(Written));
    }
    if (bOk && ::fsync(Fd) != 0)
    {
        bOk = false;
        Why = "flush: " + ErrnoText();
    }
    if (::close(Fd) != 0 && bOk)
    {
        bOk = false;
        Why = "close: " + ErrnoText();
    }
    if (bOk && std::rename(TempPath.c_str(), Path.c_str()) != 0)
    {
        bOk = false;
        Why = "rename: " + ErrnoText();
    }
    if (!bOk)
    {
        ::unlink(TempPath.c_str());
        Result.Fail(Path, "not saved (" + Why + "); the previous file is unchanged");
        return Result;
    }
    // Make the rename itself durable.
    const FString Folder = Target.has_parent_path() ? Target.parent_path().string() : FString(".");
    const int DirFd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DirFd >= 0)
    {
        ::fsync(DirFd);
        ::close(DirFd);
    }
    return Result;
}
