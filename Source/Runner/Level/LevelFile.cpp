/*
 * Turns a level's JSON text into a filled description or one error message. LoadLevelFile reads
 * the bytes from disk and hands them to ParseLevel, which tests the raw text, parses it, lets the
 * reader fill the level and, unless told to defer, resolves its classes. Control comes back to
 * LoadLevelFile for the script check, which needs the path the reader produced. Each stage relies
 * on the one before it having passed, and the first failure ends the load.
 */
#include "Runner/Level/LevelFile.h"

#include "Engine/Core/RegularFile.h"
#include "Engine/Core/StringUtil.h"
#include "Runner/Level/LevelJson.h"
#include "Runner/Level/LevelReader.h"

#include <filesystem>

namespace LevelReading
{
// The level's keys in the order they are read: a mistake in an earlier one is the one reported.
bool FLevelReader::Read(const FJsonValue& Root, FLevelDescription& Level)
{
    if (!Root.IsObject())
    {
        return Fail("", FString("expected a JSON object at the top level") + Got(Root));
    }
    if (!CheckKeys(Root, "",
                   {"name", "culture", "script", "gameMode", "displayModes", "displayModesFail",
                    "soundClasses", "sounds", "characterSounds", "boxes", "navAreas", "player", "actors",
                    "lifts", "ai", "killZ"}))
    {
        return false;
    }
    // Clears whatever the caller's level held, so keys absent from the file cannot keep old
    // values. The two checks above return before this, leaving Level untouched.
    Level = FLevelDescription();
    // "Levels/Default.json" gives the name "Default"; an empty FileName has no stem and gives
    // "Level". These defaults must be set before ReadLevelKeys runs, or they would overwrite what
    // it read.
    const FString Stem = std::filesystem::path(FileName).stem().string();
    Level.Name = Stem.empty() ? FString("Level") : Stem;
    Level.FileName = FileName;
    Level.DisplayModes = {{1920, 1080, 60}};
    // Sizes the name storage once for the three lists together: 3 actors, 1 lift and 2 ai entries
    // make 6. This has to come before the lists are read, since assigning a new table discards the
    // old one's contents.
    size_t Entries = 0;
    for (const char* Key : {"actors", "lifts", "ai"})
    {
        Entries += Find(Root, Key).Size();
    }
    EntryNames.reserve(Entries);
    NameTable = FCaseInsensitiveTable(Entries);
    // The && chain stops at the first reader that fails, so after a false return Level may be
    // partly filled and should be dropped, as ParseLevel does.
    return ReadLevelKeys(Root, Level) && ReadSoundKeys(Root, Level) && ReadKillZ(Root, Level) &&
           ReadList(Root, "boxes", Level.Boxes, &FLevelReader::ReadBox) &&
           ReadList(Root, "navAreas", Level.NavAreas, &FLevelReader::ReadNavArea) &&
           ReadPlayer(Root, Level) && ReadList(Root, "actors", Level.Actors, &FLevelReader::ReadActor) &&
           ReadList(Root, "lifts", Level.Lifts, &FLevelReader::ReadLift) &&
           ReadList(Root, "ai", Level.AI, &FLevelReader::ReadAICharacter);
}
} // namespace LevelReading

using LevelJson::Utf8Bom;
using LevelReading::FLevelReader;

FLevelLoadResult ParseLevel(std::string_view Text, std::string_view FileName, ELevelClassCheck ClassCheck)
{
    const FString Name(FileName);
    // Exactly MaxLevelFileSize bytes still passes. The "16 MiB" in the message is plain text and
    // must be changed along with the constant.
    if (Text.size() > MaxLevelFileSize)
    {
        return FLevelLoadResult::Error(EErrorKind::Limit,
                                       Name + ": the level is " + std::to_string(Text.size()) +
                                           " bytes long; level files may have at most " +
                                           std::to_string(MaxLevelFileSize) + " bytes (16 MiB)");
    }
    // Body serves only the emptiness test, so a file holding just a byte order mark counts as
    // empty. Later steps take Text, because their offsets count from its first byte, mark
    // included.
    std::string_view Body = Text.starts_with(Utf8Bom) ? Text.substr(Utf8Bom.size()) : Text;
    if (StringUtil::Trim(Body).empty())
    {
        return FLevelLoadResult::Error(EErrorKind::Invalid,
                                       Name + ": the file is empty (a level file holds one JSON object)");
    }
    // NUL is well-formed UTF-8, so the next check would let it through.
    if (const size_t Nul = Text.find('\0'); Nul != std::string_view::npos)
    {
        return FLevelLoadResult::Error(
            EErrorKind::Invalid, LevelJson::AtPosition(Name, Text, Nul) +
                                     "not a text file: it holds a NUL byte (a level file is JSON text)");
    }
    if (const size_t Bad = LevelJson::FindInvalidUtf8(Text); Bad != std::string_view::npos)
    {
        static constexpr char Hex[] = "0123456789ABCDEF";
        // The cast keeps the table index from going negative where char is signed: byte 0xE9 gives
        // indices 14 and 9, printed as "E9".
        const auto Byte = static_cast<uint8>(Text[Bad]);
        return FLevelLoadResult::Error(EErrorKind::Invalid,
                                       LevelJson::AtPosition(Name, Text, Bad) + "not UTF-8 text: byte 0x" +
                                           Hex[Byte >> 4] + Hex[Byte & 0xF] + " (a level file is JSON text)");
    }

    LevelJson::FJsonDocument Document;
    if (TResult<void> Parsed = LevelJson::Parse(Text, Name, Document); !Parsed)
    {
        // Any refusal of the text (too deep included) is a mistake in the file for a level load.
        return FLevelLoadResult::Error(EErrorKind::Invalid, std::move(Parsed.GetError().Message));
    }
    FLevelReader Reader(Name, Text, Document);
    FLevelDescription Level;
    if (!Reader.Read(Document.Root(), Level))
    {
        return FLevelLoadResult::Error(EErrorKind::Invalid, Reader.GetError());
    }
    if (ClassCheck == ELevelClassCheck::Now)
    {
        // The error's kind is replaced by Invalid, so an unknown class is not mistaken for a
        // missing file, which LoadLevelFile reports as NotFound.
        if (const TResult<void> Classes = ResolveLevelClasses(Level); !Classes)
        {
            return FLevelLoadResult::Error(EErrorKind::Invalid, Classes.GetError().Message);
        }
    }
    return Level;
}

FLevelLoadResult LoadLevelFile(const std::filesystem::path& Path, ELevelClassCheck ClassCheck)
{
    const FString Name = Path.string();
    FRegularFileRead Read = ReadRegularFile(Path, MaxLevelFileSize);
    // Every case but None returns, so the code below the switch has the file's text.
    switch (Read.Error)
    {
    case ERegularFileError::None:
        break;
    case ERegularFileError::Missing:
        return FLevelLoadResult::Error(EErrorKind::NotFound, Name + ": no such level file");
    case ERegularFileError::IsFolder:
        return FLevelLoadResult::Error(EErrorKind::Invalid, Name + ": is a folder, not a level file");
    case ERegularFileError::NotRegular:
        return FLevelLoadResult::Error(EErrorKind::Invalid,
                                       Name + ": not a regular file (a FIFO or a device); not read");
    case ERegularFileError::TooLarge:
        return FLevelLoadResult::Error(EErrorKind::Limit, Name + ": the file is larger than the " +
                                                              std::to_string(MaxLevelFileSize) +
                                                              " bytes (16 MiB) a level file may have");
    case ERegularFileError::CannotRead:
        return FLevelLoadResult::Error(EErrorKind::Io, Name + ": cannot be read (" + Read.Why + ")");
    }
    const FString& Text = Read.Text;

    FLevelLoadResult Result = ParseLevel(Text, Name, ClassCheck);
    // An empty ScriptPath means there is no script to look for. As this follows ParseLevel, a
    // mistake in the level is reported ahead of a missing script.
    if (Result && !Result.GetValue().ScriptPath.empty())
    {
        const std::filesystem::path& Script = Result.GetValue().ScriptPath;
        std::error_code Code;
        // The error_code overload does not throw; a status that cannot be determined counts as not
        // existing and ends in the NotFound error below.
        const auto Status = std::filesystem::status(Script, Code);
        // Has to precede the plain is_regular_file test, which is also false for a folder and
        // would report it as missing.
        if (std::filesystem::exists(Status) && !std::filesystem::is_regular_file(Status))
        {
            return FLevelLoadResult::Error(
                EErrorKind::Invalid, Name + ": /script: '" + Script.string() +
                                         "' is not a regular file (a FIFO, a device or a folder); not read");
        }
        if (!std::filesystem::is_regular_file(Status))
        {
            return FLevelLoadResult::Error(EErrorKind::NotFound,
                                           Name + ": /script: no such script file '" + Script.string() + "'");
        }
    }
    return Result;
}
