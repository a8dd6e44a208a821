// The level's own keys: name, culture, script, game mode, display modes, sound classes, sounds
// and character sounds.

#include "Runner/Level/LevelReader.h"

#include "Runner/Level/LevelDefaults.h"
#include "Runner/Level/LevelFile.h"
#include "Runner/Level/LevelSounds.h"

#include <filesystem>

namespace
{
using LevelReading::IsNameCharacter;

// "en", "de", "en-GB", "zh_Hans_CN": a language of 2 or 3 letters, then subtags of 1 to 8
// letters and digits.
bool IsCultureName(std::string_view Text)
{
    size_t I = 0;
    while (I < Text.size() && ((Text[I] >= 'a' && Text[I] <= 'z') || (Text[I] >= 'A' && Text[I] <= 'Z')))
    {
        ++I;
    }
    if (I < 2 || I > 3)
    {
        return false;
    }
    while (I < Text.size())
    {
        // The language loop stops at the first non-letter whatever it is, so "en1" gets this far
        // and is refused here at the '1'.
        if (Text[I] != '-' && Text[I] != '_')
        {
            return false;
        }
        const size_t Start = ++I;
        // Stopping at '-' and '_' keeps the subtags apart, so "zh_Hans_CN" is measured as 4 and 2
        // characters and not as one long subtag.
        while (I < Text.size() && IsNameCharacter(Text[I]) && Text[I] != '-' && Text[I] != '_')
        {
            ++I;
        }
        if (I == Start || I - Start > 8)
        {
            return false;
        }
    }
    return true;
}

// "/Game/Audio/SFX/SFX_Explosion": segments of letters, digits, '_', '-' and '.', each
// preceded by '/'.
bool IsObjectPath(std::string_view Text)
{
    // The size test has to come first, because front() and back() need a non-empty text. It also
    // refuses a lone "/".
    if (Text.size() < 2 || Text.front() != '/' || Text.back() == '/')
    {
        return false;
    }
    for (size_t I = 0; I < Text.size(); ++I)
    {
        const char C = Text[I];
        // A '/' is wrong when another follows it, and any other character is wrong when it is
        // outside the allowed set. "/Game//SFX" fails at index 5, where the next character is '/'
        // again. The bound on I + 1 keeps the look ahead inside the text.
        if (C == '/' ? (I + 1 < Text.size() && Text[I + 1] == '/') : !(IsNameCharacter(C) || C == '.'))
        {
            return false;
        }
    }
    return true;
}
} // namespace

namespace LevelReading
{
// Fills Level.SoundClasses, which ReadSoundKeys looks classes up in, so this has to run before it.
// Each key is optional to the checks written out here, and the first bad value ends the read.
bool FLevelReader::ReadLevelKeys(const FJsonValue& Root, FLevelDescription& Level)
{
    if (const FJsonValue Json = Find(Root, "name"))
    {
        if (!ReadString(Json, "/name", Level.Name))
        {
            return false;
        }
        // The limit counts bytes, not letters: 64 two-byte UTF-8 letters already fill it.
        if (Level.Name.size() > 128)
        {
            return Fail("/name", "a level name has at most 128 bytes");
        }
    }
    if (const FJsonValue Json = Find(Root, "culture"))
    {
        if (!ReadString(Json, "/culture", Level.Culture))
        {
            return false;
        }
        if (!IsCultureName(Level.Culture))
        {
            return Fail("/culture",
                        "'" + Level.Culture +
                            "' is not a culture name (a language such as \"en\", optionally with a "
                            "region: \"en-GB\")");
        }
    }
    if (const FJsonValue Json = Find(Root, "script"))
    {
        if (!ReadString(Json, "/script", Level.Script))
        {
            return false;
        }
        const std::filesystem::path Script(Level.Script);
        // is_absolute alone isn't enough on Windows, where "C:intro" has a root name and "/intro"
        // a root directory, yet neither is absolute. front() needs a non-empty string, so this
        // must stay after ReadString.
        if (Script.is_absolute() || Script.has_root_name() || Level.Script.front() == '/')
        {
            return Fail("/script", "'" + Level.Script + "' must be a path relative to the level file");
        }
        // Joined to the level file's folder and tidied as text, without touching the disk:
        // "./x/Intro" in "Levels/Arena.json" becomes "Levels/x/Intro".
        Level.ScriptPath = (std::filesystem::path(FileName).parent_path() / Script).lexically_normal();
    }
    if (!ReadClass(Root, "gameMode", "", GetLevelDefaults().GameMode, Level.GameMode))
    {
        return false;
    }
    if (const FJsonValue Json = Find(Root, "displayModes"))
    {
        if (!Json.IsArray())
        {
            return Fail("/displayModes", "expected an array of display modes" + Got(Json));
        }
        Level.DisplayModes.assign(Json.Size(), {});
        FJsonValue Mode = Json.First();
        for (size_t I = 0; I < Level.DisplayModes.size(); ++I, Mode = Mode.Next())
        {
            if (!ReadDisplayMode(Mode, "/displayModes" + IndexSegment(I), Level.DisplayModes[I]))
            {
                return false;
            }
        }
    }
    if (const FJsonValue Json = Find(Root, "displayModesFail"))
    {
        if (!ReadBool(Json, "/displayModesFail", Level.bDisplayModesFail))
        {
            return false;
        }
    }
    if (const FJsonValue Json = Find(Root, "soundClasses"))
    {
        // Returns the result directly, so a key added below this block would be skipped whenever
        // "soundClasses" is present.
        return ReadSoundClasses(Json, Level);
    }
    return true;
}

// The LevelSounds functions return their mistake instead of recording it, so this collects the
// first one in Bad and passes it on to Fail at the end.
bool FLevelReader::ReadSoundKeys(const FJsonValue& Root, FLevelDescription& Level)
{
    FSoundCheck Bad;
    if (const FJsonValue Json = Find(Root, "sounds"))
    {
        Bad = LevelSounds::ReadSounds(Json, FileName, Level.SoundClasses, Level.Sounds);
    }
    // Skipped once "sounds" has failed, so that names aren't checked against a half-read list. If
    // "sounds" is absent the list may be empty, and then any sound named here is unknown.
    if (const FJsonValue Json = Find(Root, "characterSounds"); !Bad && Json)
    {
        Bad = LevelSounds::ReadCharacterSounds(Json, Level.Sounds, Level.CharacterSounds);
    }
    return !Bad || Fail(Bad->Pointer, Bad->Message);
}

bool FLevelReader::ReadDisplayMode(const FJsonValue& Json, const FString& Pointer, FLevelDisplayMode& Out)
{
    if (!CheckKeys(Json, Pointer, {"width", "height", "refreshRate"}))
    {
        return false;
    }
    // Width and height share the same rule: present, and from 1 to MaxDisplayModeSize, so a mode
    // of zero size is refused. A missing key is reported at the mode itself, a bad value at the
    // key.
    const auto ReadSize = [&](const char* Key, uint32& Value)
    {
        const FJsonValue Field = Find(Json, Key);
        if (!Field)
        {
            return Fail(Pointer, FString("missing key '") + Key + "'");
        }
        return ReadUnsigned(Field, Pointer + PointerSegment(Key), 1, MaxDisplayModeSize, Value);
    };
    if (!ReadSize("width", Out.Width) || !ReadSize("height", Out.Height))
    {
        return false;
    }
    // Optional, unlike the size: without it Out.RefreshRate keeps its value.
    const FJsonValue Rate = Find(Json, "refreshRate");
    return !Rate || ReadUnsigned(Rate, Pointer + "/refreshRate", 1, MaxDisplayModeRate, Out.RefreshRate);
}

// An entry is either a plain path or an object with a path and a parent. Both forms end up in Path
// and go through the same path and duplicate checks.
bool FLevelReader::ReadSoundClasses(const FJsonValue& Json, FLevelDescription& Level)
{
    std::vector<FString>& Out = Level.SoundClasses;
    std::vector<FString> Parents;
    if (!Json.IsArray())
    {
        return Fail("/soundClasses", "expected an array of sound class paths" + Got(Json));
    }
    Out.reserve(Out.size() + Json.Size());
    const size_t First = Out.size();
    FCaseInsensitiveTable Seen(Json.Size());
    FJsonValue Element = Json.First();
    for (size_t I = 0; I < Json.Size(); ++I, Element = Element.Next())
    {
        const FString Pointer = "/soundClasses" + IndexSegment(I);
        FString Path;
        if (Element.IsObject())
        {
            // Grows just as far as the last object entry, filling the gaps with empty strings. For
            // a plain path, an object and another plain path it ends with 2 elements for 3
            // classes; ResolveSoundClassParents accepts the shorter list.
            Parents.resize(I + 1);
            if (const FSoundCheck Bad = LevelSounds::ReadSoundClassEntry(Element, Pointer, Path, Parents[I]))
            {
                return Fail(Bad->Pointer, Bad->Message);
            }
        }
        else if (!ReadString(Element, Pointer, Path))
        {
            return false;
        }
        if (!IsObjectPath(Path))
        {
            return Fail(Pointer,
                        "'" + Path +
                            "' is not an object path (\"/Game/Audio/SFX\": segments of letters, digits, "
                            "'_', '-' and '.', each after a '/')");
        }
        Out.push_back(std::move(Path));
        // The path is added first because the table is given the list and an index into it, not
        // the text. Path has been moved from by now, so the message takes the text from
        // Out.back().
        if (const size_t Earlier = Seen.FindOrAdd(Out, First, Out.size() - 1); Earlier != NoIndex)
        {
            return Fail(Pointer, "the sound class '" + Out.back() + "' is already listed at /soundClasses" +
                                     IndexSegment(Earlier - First));
        }
    }
    // Done after the loop so that a class may name a parent that comes later in the list.
    const FSoundCheck Bad = LevelSounds::ResolveSoundClassParents(Out, Parents, Level.SoundClassParents);
    return !Bad || Fail(Bad->Pointer, Bad->Message);
}
// A missing "killZ" succeeds and leaves Level.KillZ alone. The height may be negative, within the
// same limit as other coordinates.
bool FLevelReader::ReadKillZ(const FJsonValue& Root, FLevelDescription& Level)
{
    const FJsonValue KillZ = Find(Root, "killZ");
    return !KillZ ||
           ReadNumber(KillZ, "/killZ", -MaxLevelCoordinate, MaxLevelCoordinate, "coordinate", Level.KillZ);
}
} // namespace LevelReading
