#include "Runner/Level/LevelFile.h"

#include "Engine/Core/Assert.h"
#include "Engine/Core/NameSuggestion.h"
#include "Engine/Core/RegularFile.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/Registry.h"
#include "Engine/World/Collision.h"
#include "Runner/Level/JsonPointer.h"
#include "Runner/Level/LevelDefaults.h"
#include "Runner/Level/LevelJson.h"
#include "Runner/Level/PropertyImport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <deque>
#include <fstream>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>

namespace
{
using LevelJson::FJsonValue;
using LevelJson::Utf8Bom;

// ---------------------------------------------------------------------------------------------
// Reading the description

bool IsNameCharacter(char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_' || C == '-';
}

bool HasControlCharacter(std::string_view Text)
{
    return std::any_of(Text.begin(), Text.end(),
                       [](char C) { return static_cast<uint8>(C) < 0x20 || C == 0x7F; });
}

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
        if (Text[I] != '-' && Text[I] != '_')
        {
            return false;
        }
        const size_t Start = ++I;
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
    if (Text.size() < 2 || Text.front() != '/' || Text.back() == '/')
    {
        return false;
    }
    for (size_t I = 0; I < Text.size(); ++I)
    {
        const char C = Text[I];
        if (C == '/' ? (I + 1 < Text.size() && Text[I + 1] == '/') : !(IsNameCharacter(C) || C == '.'))
        {
            return false;
        }
    }
    return true;
}

constexpr size_t NoIndex = static_cast<size_t>(-1);

// Finds repeats among ASCII strings compared ignoring case without copying them: an open
// addressed table of indices into the caller's list, at most half full.
class FCaseInsensitiveTable
{
public:
    explicit FCaseInsensitiveTable(size_t Expected) : Slots(std::bit_ceil(Expected * 2 + 2), NoIndex) {}

    // Adds Strings[Index] and returns NoIndex, or returns the index of the earlier string it
    // equals. Strings[First..Index] are the strings added so far, in order.
    size_t FindOrAdd(const std::vector<FString>& Strings, size_t First, size_t Index)
    {
        if ((Index - First + 1) * 2 > Slots.size())
        {
            Slots.assign(Slots.size() * 2, NoIndex);
            for (size_t Earlier = First; Earlier < Index; ++Earlier)
            {
                *FindSlot(Strings, Strings[Earlier]) = Earlier;
            }
        }
        size_t* Slot = FindSlot(Strings, Strings[Index]);
        if (*Slot != NoIndex)
        {
            return *Slot;
        }
        *Slot = Index;
        return NoIndex;
    }

private:
    // The slot holding a string equal to Key, or the empty slot where it belongs.
    size_t* FindSlot(const std::vector<FString>& Strings, std::string_view Key)
    {
        uint64 Hash = 14695981039346656037ull; // FNV-1a over the lower-case bytes
        for (const char C : Key)
        {
            Hash = (Hash ^ static_cast<uint8>(StringUtil::ToLower(C))) * 1099511628211ull;
        }
        const size_t Mask = Slots.size() - 1;
        for (size_t Slot = Hash & Mask;; Slot = (Slot + 1) & Mask)
        {
            if (Slots[Slot] == NoIndex || StringUtil::EqualsIgnoreCase(Strings[Slots[Slot]], Key))
            {
                return &Slots[Slot];
            }
        }
    }

    std::vector<size_t> Slots;
};

class FLevelReader
{
public:
    FLevelReader(std::string_view InFileName, std::string_view InText,
                 const LevelJson::FJsonDocument& Document)
        : FileName(InFileName), Pointers(Document, InText), Positions(InText),
          Places(std::make_shared<FLevelPlaces>(FileName))
    {
    }

    const FString& GetError() const { return Error; }

    bool Read(const FJsonValue& Root, FLevelDescription& Level)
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
        Level = FLevelDescription();
        const FString Stem = std::filesystem::path(FileName).stem().string();
        Level.Name = Stem.empty() ? FString("Level") : Stem;
        Level.FileName = FileName;
        Level.DisplayModes = {{1920, 1080, 60}};
        size_t Entries = 0;
        for (const char* Key : {"actors", "lifts", "ai"})
        {
            Entries += Find(Root, Key).Size();
        }
        EntryNames.reserve(Entries);
        NamePointerStarts.reserve(Entries);
        NameTable = FCaseInsensitiveTable(Entries);
        return ReadLevelKeys(Root, Level) && ReadSoundKeys(Root, Level) && ReadKillZ(Root, Level) &&
               ReadList(Root, "boxes", Level.Boxes, &FLevelReader::ReadBox) &&
               ReadList(Root, "navAreas", Level.NavAreas, &FLevelReader::ReadNavArea) &&
               ReadPlayer(Root, Level) && ReadList(Root, "actors", Level.Actors, &FLevelReader::ReadActor) &&
               ReadList(Root, "lifts", Level.Lifts, &FLevelReader::ReadLift) &&
               ReadList(Root, "ai", Level.AI, &FLevelReader::ReadAICharacter);
    }

private:
    // Every Read* function below returns false after recording the first mistake.
    bool Fail(const FString& Pointer, const FString& Message)
    {
        Error = (Pointer.empty() ? FileName + ": " : Where(Pointer) + ": ") + Message;
        return false;
    }

    // "level.json:12:5: /actors/2/class": the line and column of the value, for editors, and its
    // JSON pointer.
    FString Where(const FString& Pointer) { return Positions.At(FileName, Pointers.Find(Pointer)) + Pointer; }

    static FString Got(const FJsonValue& Json) { return FString(" (got ") + Json.TypeName() + ")"; }

    static FJsonValue Find(const FJsonValue& Object, const char* Key) { return Object.Find(Key); }

    // Object must be an object holding only keys of Allowed.
    bool CheckKeys(const FJsonValue& Object, const FString& Pointer,
                   std::initializer_list<const char*> Allowed)
    {
        if (!Object.IsObject())
        {
            return Fail(Pointer, "expected an object" + Got(Object));
        }
        for (FJsonValue Item = Object.First(); Item; Item = Item.Next())
        {
            const std::string_view Key = Item.GetKey();
            if (std::none_of(Allowed.begin(), Allowed.end(), [&](const char* A) { return Key == A; }))
            {
                std::vector<FString> Names(Allowed.begin(), Allowed.end());
                FString List;
                for (const FString& Name : Names)
                {
                    List += (List.empty() ? "" : ", ") + Name;
                }
                return Fail(Pointer + PointerSegment(Key), "unknown key '" + FString(Key) + "'" +
                                                               SuggestName(Key, Names) +
                                                               " (known keys: " + List + ")");
            }
        }
        return true;
    }

    bool ReadNumber(const FJsonValue& Json, const FString& Pointer, double Min, double Max, const char* What,
                    float& Out)
    {
        const FString Problem = NumberProblem(Json, Min, Max, What, Out);
        return Problem.empty() || Fail(Pointer, Problem);
    }

    // What is wrong with a number value, or nothing when Out got a good one.
    static FString NumberProblem(const FJsonValue& Json, double Min, double Max, const char* What, float& Out)
    {
        if (!Json.IsNumber())
        {
            return FString("expected a number") + Got(Json);
        }
        const double Value = Json.GetDouble();
        if (!std::isfinite(Value) || Value < Min || Value > Max)
        {
            return FString(What) + " " + Json.Dump() + " is outside the range " + FormatLimit(Min) + " to " +
                   FormatLimit(Max);
        }
        Out = static_cast<float>(Value);
        return {};
    }

    static FString FormatLimit(double Limit) { return std::to_string(static_cast<int64>(Limit)); }

    bool ReadUnsigned(const FJsonValue& Json, const FString& Pointer, uint32 Min, uint32 Max, uint32& Out)
    {
        if (!Json.IsNumberInteger() || (!Json.IsNumberUnsigned() && Json.GetInt64() < 0) ||
            Json.GetUInt64() < Min || Json.GetUInt64() > Max)
        {
            return Fail(Pointer, "expected an integer from " + std::to_string(Min) + " to " +
                                     std::to_string(Max) +
                                     (Json.IsNumber() ? " (got " + Json.Dump() + ")" : Got(Json)));
        }
        Out = static_cast<uint32>(Json.GetUInt64());
        return true;
    }

    // The three numbers [a, b, c] of a vector or rotator.
    bool ReadTriple(const FJsonValue& Json, const FString& Pointer, const char* Form, double Min, double Max,
                    const char* What, float (&Out)[3])
    {
        if (!Json.IsArray() || Json.Size() != 3)
        {
            return Fail(Pointer, FString("expected a 3-number array ") + Form +
                                     (Json.IsArray() ? " (got " + std::to_string(Json.Size()) + " elements)"
                                                     : Got(Json)));
        }
        FJsonValue Element = Json.First();
        for (size_t I = 0; I < 3; ++I, Element = Element.Next())
        {
            if (!Element.IsNumber())
            {
                return Fail(Pointer + IndexSegment(I), FString("expected a 3-number array ") + Form +
                                                           " (element " + std::to_string(I) + " is a " +
                                                           Element.TypeName() + ")");
            }
            // The element's pointer is made only for a message.
            if (const FString Problem = NumberProblem(Element, Min, Max, What, Out[I]); !Problem.empty())
            {
                return Fail(Pointer + IndexSegment(I), Problem);
            }
        }
        return true;
    }

    bool ReadLocation(const FJsonValue& Json, const FString& Pointer, FVector& Out)
    {
        float V[3];
        if (!ReadTriple(Json, Pointer, "[x, y, z]", -MaxLevelCoordinate, MaxLevelCoordinate, "coordinate", V))
        {
            return false;
        }
        Out = {V[0], V[1], V[2]};
        return true;
    }

    bool ReadExtent(const FJsonValue& Json, const FString& Pointer, FVector& Out)
    {
        float V[3];
        if (!ReadTriple(Json, Pointer, "[x, y, z]", 0., MaxLevelCoordinate, "extent", V))
        {
            return false;
        }
        for (size_t I = 0; I < 3; ++I)
        {
            if (!(V[I] > 0.f))
            {
                return Fail(Pointer + IndexSegment(I), "an extent is a half size: it must be greater than 0");
            }
            if (V[I] < Collision::MinHalfSize)
            {
                return Fail(Pointer + IndexSegment(I),
                            "an extent is a half size: it must be at least 0.01 (a thinner box is flat)");
            }
        }
        Out = {V[0], V[1], V[2]};
        return true;
    }

    // "color": [r, g, b], linear RGB, each from 0 to 1 (a surface reflects no more than it gets).
    bool ReadColor(const FJsonValue& Object, const FString& Pointer, std::optional<FLinearColor>& Out)
    {
        const FJsonValue Json = Find(Object, "color");
        if (!Json)
        {
            return true;
        }
        float V[3];
        if (!ReadTriple(Json, Pointer + "/color", "[r, g, b] of linear RGB", 0., 1., "colour channel", V))
        {
            return false;
        }
        Out = FLinearColor(V[0], V[1], V[2]);
        return true;
    }

    bool ReadRotation(const FJsonValue& Json, const FString& Pointer, FRotator& Out)
    {
        float V[3];
        if (!ReadTriple(Json, Pointer, "[pitch, yaw, roll]", -MaxLevelAngle, MaxLevelAngle, "angle", V))
        {
            return false;
        }
        Out = {V[0], V[1], V[2]};
        return true;
    }

    bool ReadString(const FJsonValue& Json, const FString& Pointer, FString& Out)
    {
        const FString Problem = StringProblem(Json, Out);
        return Problem.empty() || Fail(Pointer, Problem);
    }

    // What is wrong with a string value, or nothing when Out got a good one.
    static FString StringProblem(const FJsonValue& Json, FString& Out)
    {
        if (!Json.IsString())
        {
            return "expected a string" + Got(Json);
        }
        Out = FString(Json.GetString());
        if (Out.empty())
        {
            return "expected a non-empty string";
        }
        if (HasControlCharacter(Out))
        {
            return "the string holds a control character";
        }
        return {};
    }

    // The place of Json, whose pointer is the concatenation of Parts.
    FLevelPlace Place(const FJsonValue& Json, std::initializer_list<std::string_view> Parts)
    {
        size_t Line = 1;
        size_t Column = 1;
        Positions.LineColumn(Json.GetOffset(), Line, Column);
        return {Places, Places->Add(Line, Column, Parts)};
    }

    bool ReadBool(const FJsonValue& Json, const FString& Pointer, bool& Out)
    {
        if (!Json.IsBoolean())
        {
            return Fail(Pointer, "expected true or false" + Got(Json));
        }
        Out = Json.GetBool();
        return true;
    }

    // An entry's optional "name": unique among every named entry of the level (actors, lifts and
    // AI characters share the world), ignoring case as names compare.
    bool ReadEntryName(const FJsonValue& Entry, const FString& Pointer, FString& Out)
    {
        const FJsonValue Json = Find(Entry, "name");
        if (!Json)
        {
            return true;
        }
        if (const FString Problem = StringProblem(Json, Out); !Problem.empty())
        {
            return Fail(Pointer + "/name", Problem);
        }
        if (Out.size() > 64 || !std::all_of(Out.begin(), Out.end(), IsNameCharacter))
        {
            return Fail(Pointer + "/name",
                        "'" + Out + "' is not a name: use up to 64 letters, digits, '_' and '-'");
        }
        EntryNames.push_back(Out);
        if (const size_t Earlier = NameTable.FindOrAdd(EntryNames, 0, EntryNames.size() - 1);
            Earlier != NoIndex)
        {
            const size_t Start = NamePointerStarts[Earlier];
            const size_t End = Earlier + 1 < NamePointerStarts.size() ? NamePointerStarts[Earlier + 1]
                                                                      : NamePointerText.size();
            return Fail(Pointer + "/name", "the name '" + Out + "' is already used at " +
                                               NamePointerText.substr(Start, End - Start) + "/name");
        }
        NamePointerStarts.push_back(NamePointerText.size());
        NamePointerText += Pointer;
        return true;
    }

    // An entry's class key: the class as written, or Default when absent. Either way messages
    // about the class name the key's place.
    bool ReadClass(const FJsonValue& Entry, const char* Key, const FString& Pointer, const FString& Default,
                   FLevelClassRef& Out)
    {
        // A key left out is placed at its entry, as a pointer to a missing key is.
        const FJsonValue Json = Find(Entry, Key);
        const FString Segment = PointerSegment(Key);
        Out = {Default, Place(Json ? Json : Entry, {Pointer, Segment}), nullptr};
        if (!Json)
        {
            return true;
        }
        const FString Problem = StringProblem(Json, Out.Name);
        return Problem.empty() || Fail(Pointer + Segment, Problem);
    }

    bool ReadProperties(const FJsonValue& Entry, const FString& Pointer, FPropertyValues& Out)
    {
        const FJsonValue Json = Find(Entry, "properties");
        if (!Json)
        {
            return true;
        }
        if (!Json.IsObject())
        {
            return Fail(Pointer + "/properties", "expected an object of property values by name" + Got(Json));
        }
        Out.reserve(Json.Size());
        for (FJsonValue Item = Json.First(); Item; Item = Item.Next())
        {
            const std::string_view Key = Item.GetKey();
            if (Key.empty())
            {
                return Fail(Pointer + "/properties/", "a property needs a name");
            }
            // Most keys need no escaping in a pointer: those go into the place as they are.
            const bool bPlain = Key.find_first_of("~/") == std::string_view::npos;
            const FString Escaped = bPlain ? FString() : PointerSegment(Key);
            FLevelPlace Source = bPlain ? Place(Item, {Pointer, "/properties/", Key})
                                        : Place(Item, {Pointer, "/properties", Escaped});
            Out.push_back({FString(Key), Item.Dump(), std::move(Source)});
        }
        return true;
    }

    // A key read with ReadFn when present; Out keeps its default (zero) when absent.
    template <typename T, typename F>
    bool ReadOptional(const FJsonValue& Entry, const char* Key, const FString& Pointer, T& Out, F ReadFn)
    {
        const FJsonValue Json = Find(Entry, Key);
        return !Json || ReadKey(Json, Key, Pointer, Out, ReadFn);
    }

    // A key that has no default.
    template <typename T, typename F>
    bool ReadRequired(const FJsonValue& Entry, const char* Key, const FString& Pointer, T& Out, F ReadFn)
    {
        const FJsonValue Json = Find(Entry, Key);
        if (!Json)
        {
            return Fail(Pointer, FString("missing key '") + Key + "'");
        }
        return ReadKey(Json, Key, Pointer, Out, ReadFn);
    }

    // Reads the value Json of Key with ReadFn, its pointer built in storage kept for the next key
    // read at the same depth, so that a level's many entries do not allocate one each.
    template <typename T, typename F>
    bool ReadKey(const FJsonValue& Json, const char* Key, const FString& Pointer, T& Out, F ReadFn)
    {
        if (KeyPointers.size() <= KeyDepth)
        {
            KeyPointers.emplace_back();
        }
        FString& KeyPointer = KeyPointers[KeyDepth];
        KeyPointer.assign(Pointer);
        KeyPointer += PointerSegment(Key);
        ++KeyDepth;
        const bool bRead = (this->*ReadFn)(Json, KeyPointer, Out);
        --KeyDepth;
        return bRead;
    }

    template <typename T>
    bool ReadList(const FJsonValue& Root, const char* Key, std::vector<T>& Out,
                  bool (FLevelReader::*ReadEntry)(const FJsonValue&, const FString&, T&))
    {
        const FJsonValue Json = Find(Root, Key);
        if (!Json)
        {
            return true;
        }
        const FString Pointer = PointerSegment(Key);
        if (!Json.IsArray())
        {
            return Fail(Pointer, "expected an array" + Got(Json));
        }
        Out.resize(Json.Size());
        FJsonValue Entry = Json.First();
        for (size_t I = 0; I < Out.size(); ++I, Entry = Entry.Next())
        {
            if (!(this->*ReadEntry)(Entry, Pointer + IndexSegment(I), Out[I]))
            {
                return false;
            }
        }
        return true;
    }

    bool ReadLevelKeys(const FJsonValue& Root, FLevelDescription& Level)
    {
        if (const FJsonValue Json = Find(Root, "name"))
        {
            if (!ReadString(Json, "/name", Level.Name))
            {
                return false;
            }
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
            if (Script.is_absolute() || Script.has_root_name() || Level.Script.front() == '/')
            {
                return Fail("/script", "'" + Level.Script + "' must be a path relative to the level file");
            }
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
            return ReadSoundClasses(Json, Level);
        }
        return true;
    }

    // "sounds" and "characterSounds" (Runner/Level/LevelSounds.h), after "soundClasses".
    bool ReadSoundKeys(const FJsonValue& Root, FLevelDescription& Level)
    {
        FSoundCheck Bad;
        if (const FJsonValue Json = Find(Root, "sounds"))
        {
            Bad = LevelSounds::ReadSounds(Json, FileName, Level.SoundClasses, Level.Sounds);
        }
        if (const FJsonValue Json = Find(Root, "characterSounds"); !Bad && Json)
        {
            Bad = LevelSounds::ReadCharacterSounds(Json, Level.Sounds, Level.CharacterSounds);
        }
        return !Bad || Fail(Bad->Pointer, Bad->Message);
    }

    bool ReadDisplayMode(const FJsonValue& Json, const FString& Pointer, FLevelDisplayMode& Out)
    {
        if (!CheckKeys(Json, Pointer, {"width", "height", "refreshRate"}))
        {
            return false;
        }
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
        const FJsonValue Rate = Find(Json, "refreshRate");
        return !Rate || ReadUnsigned(Rate, Pointer + "/refreshRate", 1, MaxDisplayModeRate, Out.RefreshRate);
    }

    // A plain entry is the class's path; {"path": ..., "parent": ...} puts it under another.
    bool ReadSoundClasses(const FJsonValue& Json, FLevelDescription& Level)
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
                Parents.resize(I + 1);
                if (const FSoundCheck Bad =
                        LevelSounds::ReadSoundClassEntry(Element, Pointer, Path, Parents[I]))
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
            if (const size_t Earlier = Seen.FindOrAdd(Out, First, Out.size() - 1); Earlier != NoIndex)
            {
                return Fail(Pointer, "the sound class '" + Out.back() +
                                         "' is already listed at /soundClasses" +
                                         IndexSegment(Earlier - First));
            }
        }
        const FSoundCheck Bad = LevelSounds::ResolveSoundClassParents(Out, Parents, Level.SoundClassParents);
        return !Bad || Fail(Bad->Pointer, Bad->Message);
    }

    bool ReadBox(const FJsonValue& Json, const FString& Pointer, FLevelBox& Out)
    {
        return CheckKeys(Json, Pointer, {"center", "extent", "rotation", "color"}) &&
               ReadOptional(Json, "center", Pointer, Out.Center, &FLevelReader::ReadLocation) &&
               ReadRequired(Json, "extent", Pointer, Out.Extent, &FLevelReader::ReadExtent) &&
               ReadOptional(Json, "rotation", Pointer, Out.Rotation, &FLevelReader::ReadRotation) &&
               ReadColor(Json, Pointer, Out.Color);
    }

    bool ReadNavArea(const FJsonValue& Json, const FString& Pointer, FLevelNavArea& Out)
    {
        if (!CheckKeys(Json, Pointer, {"center", "extent", "area"}) ||
            !ReadOptional(Json, "center", Pointer, Out.Center, &FLevelReader::ReadLocation) ||
            !ReadRequired(Json, "extent", Pointer, Out.Extent, &FLevelReader::ReadExtent))
        {
            return false;
        }
        if (!Find(Json, "area"))
        {
            return Fail(Pointer, "missing key 'area' (a navigation area class, such as \"" +
                                     GetLevelDefaults().NavAreaExample + "\")");
        }
        return ReadClass(Json, "area", Pointer, "", Out.Area);
    }

    bool ReadPlayer(const FJsonValue& Root, FLevelDescription& Level)
    {
        const FJsonValue Json = Find(Root, "player");
        if (!Json)
        {
            return true;
        }
        FLevelPlayer& Player = Level.Player.emplace();
        return CheckKeys(Json, "/player", {"class", "location", "rotation", "properties"}) &&
               ReadClass(Json, "class", "/player", GetLevelDefaults().Player, Player.Class) &&
               ReadOptional(Json, "location", "/player", Player.Location, &FLevelReader::ReadLocation) &&
               ReadOptional(Json, "rotation", "/player", Player.Rotation, &FLevelReader::ReadRotation) &&
               ReadProperties(Json, "/player", Player.Properties);
    }

    bool ReadActor(const FJsonValue& Json, const FString& Pointer, FLevelActor& Out)
    {
        if (!CheckKeys(
                Json, Pointer,
                {"name", "class", "location", "rotation", "extent", "color", "physics", "properties"}) ||
            !ReadEntryName(Json, Pointer, Out.Name) || !ReadColor(Json, Pointer, Out.Color) ||
            !ReadClass(Json, "class", Pointer, GetLevelDefaults().Actor, Out.Class) ||
            !ReadOptional(Json, "location", Pointer, Out.Location, &FLevelReader::ReadLocation) ||
            !ReadOptional(Json, "rotation", Pointer, Out.Rotation, &FLevelReader::ReadRotation))
        {
            return false;
        }
        if (const FJsonValue Extent = Find(Json, "extent"))
        {
            if (!ReadExtent(Extent, Pointer + "/extent", Out.Extent.emplace()))
            {
                return false;
            }
        }
        return ReadPhysics(Json, Pointer, Out) && ReadProperties(Json, Pointer, Out.Properties);
    }

    // "physics": {"mass": kg}: the actor's box simulates physics. The mass is above 0 and at most
    // MaxLevelMass; the actor needs an "extent" (the box that falls).
    bool ReadPhysics(const FJsonValue& Actor, const FString& Pointer, FLevelActor& Out)
    {
        const FJsonValue Json = Find(Actor, "physics");
        if (!Json)
        {
            return true;
        }
        const FString PhysicsPointer = Pointer + "/physics";
        FLevelPhysics& Physics = Out.Physics.emplace();
        if (!CheckKeys(Json, PhysicsPointer, {"mass"}))
        {
            return false;
        }
        if (!Out.Extent)
        {
            return Fail(PhysicsPointer, "an actor that simulates physics needs an 'extent' (its box)");
        }
        const FJsonValue Mass = Find(Json, "mass");
        if (!Mass)
        {
            return true;
        }
        if (!ReadNumber(Mass, PhysicsPointer + "/mass", 0., MaxLevelMass, "mass", Physics.MassKg))
        {
            return false;
        }
        return Physics.MassKg > 0.f || Fail(PhysicsPointer + "/mass", "a mass must be greater than 0 kg");
    }

    bool ReadLift(const FJsonValue& Json, const FString& Pointer, FLevelLift& Out)
    {
        if (!CheckKeys(
                Json, Pointer,
                {"name", "class", "location", "rotation", "extent", "motion", "color", "properties"}) ||
            !ReadEntryName(Json, Pointer, Out.Name) || !ReadColor(Json, Pointer, Out.Color) ||
            !ReadClass(Json, "class", Pointer, GetLevelDefaults().Lift, Out.Class) ||
            !ReadOptional(Json, "location", Pointer, Out.Location, &FLevelReader::ReadLocation) ||
            !ReadOptional(Json, "rotation", Pointer, Out.Rotation, &FLevelReader::ReadRotation) ||
            !ReadRequired(Json, "extent", Pointer, Out.Extent, &FLevelReader::ReadExtent))
        {
            return false;
        }
        if (const FJsonValue Motion = Find(Json, "motion"))
        {
            const FString MotionPointer = Pointer + "/motion";
            FLevelLiftMotion& M = Out.Motion.emplace();
            if (!CheckKeys(Motion, MotionPointer, {"offset", "period", "yaw"}) ||
                !ReadLiftYaw(Motion, MotionPointer, M) ||
                !ReadRequired(Motion, "offset", MotionPointer, M.Offset, &FLevelReader::ReadLocation))
            {
                return false;
            }
            const FJsonValue Period = Find(Motion, "period");
            if (!Period)
            {
                return Fail(MotionPointer, "missing key 'period' (seconds for the way there and back)");
            }
            if (!ReadNumber(Period, MotionPointer + "/period", 0., MaxLevelPeriod, "period", M.Period))
            {
                return false;
            }
            if (!(M.Period > 0.f))
            {
                return Fail(MotionPointer + "/period", "a lift's period must be greater than 0 seconds");
            }
        }
        return ReadProperties(Json, Pointer, Out.Properties);
    }

    // "killZ": the kill height, a coordinate.
    bool ReadKillZ(const FJsonValue& Root, FLevelDescription& Level)
    {
        const FJsonValue KillZ = Find(Root, "killZ");
        return !KillZ || ReadNumber(KillZ, "/killZ", -MaxLevelCoordinate, MaxLevelCoordinate, "coordinate",
                                    Level.KillZ);
    }

    // A lift motion's "yaw": degrees turned in each period, within +-MaxLevelAngle.
    bool ReadLiftYaw(const FJsonValue& Motion, const FString& Pointer, FLevelLiftMotion& Out)
    {
        const FJsonValue Yaw = Find(Motion, "yaw");
        return !Yaw || ReadNumber(Yaw, Pointer + "/yaw", -MaxLevelAngle, MaxLevelAngle, "angle", Out.Yaw);
    }

    bool ReadAICharacter(const FJsonValue& Json, const FString& Pointer, FLevelAICharacter& Out)
    {
        if (!CheckKeys(Json, Pointer,
                       {"name", "class", "controller", "location", "rotation", "behaviorTree", "color",
                        "properties"}) ||
            !ReadEntryName(Json, Pointer, Out.Name) || !ReadColor(Json, Pointer, Out.Color) ||
            !ReadClass(Json, "class", Pointer, GetLevelDefaults().AICharacter, Out.Class) ||
            !ReadClass(Json, "controller", Pointer, GetLevelDefaults().AIController, Out.Controller) ||
            !ReadOptional(Json, "location", Pointer, Out.Location, &FLevelReader::ReadLocation) ||
            !ReadOptional(Json, "rotation", Pointer, Out.Rotation, &FLevelReader::ReadRotation))
        {
            return false;
        }
        if (const FJsonValue Tree = Find(Json, "behaviorTree"))
        {
            const FString TreePointer = Pointer + "/behaviorTree";
            if (!Tree.IsArray())
            {
                return Fail(TreePointer, "expected an array of move tasks" + Got(Tree));
            }
            Out.BehaviorTree.resize(Tree.Size());
            FJsonValue Task = Tree.First();
            for (size_t I = 0; I < Out.BehaviorTree.size(); ++I, Task = Task.Next())
            {
                if (!ReadMoveTask(Task, TreePointer + IndexSegment(I), Out.BehaviorTree[I]))
                {
                    return false;
                }
            }
        }
        return ReadProperties(Json, Pointer, Out.Properties);
    }

    bool ReadMoveTask(const FJsonValue& Json, const FString& Pointer, FLevelMoveTask& Out)
    {
        if (!CheckKeys(Json, Pointer, {"task", "goal", "acceptanceRadius"}) ||
            !ReadClass(Json, "task", Pointer, GetLevelDefaults().MoveTask, Out.Task) ||
            !ReadRequired(Json, "goal", Pointer, Out.Goal, &FLevelReader::ReadLocation))
        {
            return false;
        }
        const FJsonValue Radius = Find(Json, "acceptanceRadius");
        return !Radius || ReadNumber(Radius, Pointer + "/acceptanceRadius", 0., MaxLevelCoordinate,
                                     "acceptance radius", Out.AcceptanceRadius);
    }

    FString FileName;
    LevelJson::FPointerFinder Pointers;
    LevelJson::FTextPositions Positions;
    std::shared_ptr<FLevelPlaces> Places;
    FString Error;
    // Every entry name so far (compared ignoring case, as names compare) and its entry's pointer,
    // the pointers end to end in one text.
    std::vector<FString> EntryNames;
    std::vector<size_t> NamePointerStarts;
    FString NamePointerText;
    // ReadKey's pointers, one per depth of keys being read.
    std::deque<FString> KeyPointers;
    size_t KeyDepth = 0;
    FCaseInsensitiveTable NameTable{0};
};
} // namespace

FLevelLoadResult ParseLevel(std::string_view Text, std::string_view FileName, ELevelClassCheck ClassCheck)
{
    const FString Name(FileName);
    if (Text.size() > MaxLevelFileSize)
    {
        return FLevelLoadResult::Error(EErrorKind::Limit,
                                       Name + ": the level is " + std::to_string(Text.size()) +
                                           " bytes long; level files may have at most " +
                                           std::to_string(MaxLevelFileSize) + " bytes (16 MiB)");
    }
    std::string_view Body = Text.starts_with(Utf8Bom) ? Text.substr(Utf8Bom.size()) : Text;
    if (StringUtil::Trim(Body).empty())
    {
        return FLevelLoadResult::Error(EErrorKind::Invalid,
                                       Name + ": the file is empty (a level file holds one JSON object)");
    }
    if (const size_t Nul = Text.find('\0'); Nul != std::string_view::npos)
    {
        return FLevelLoadResult::Error(
            EErrorKind::Invalid, LevelJson::AtPosition(Name, Text, Nul) +
                                     "not a text file: it holds a NUL byte (a level file is JSON text)");
    }
    if (const size_t Bad = LevelJson::FindInvalidUtf8(Text); Bad != std::string_view::npos)
    {
        static constexpr char Hex[] = "0123456789ABCDEF";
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
    if (Result && !Result.GetValue().ScriptPath.empty())
    {
        const std::filesystem::path& Script = Result.GetValue().ScriptPath;
        std::error_code Code;
        const auto Status = std::filesystem::status(Script, Code);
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
