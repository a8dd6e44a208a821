#pragma once

// The level reader's core, shared by its sections: one FLevelReader reads a level's JSON document
// into an FLevelDescription, stopping at the first mistake with a message that names the file,
// the line and column, and the value's JSON pointer. The whole level's order is in LevelFile.cpp
// (FLevelReader::Read); each part of the level has its own file, LevelReader<Section>.cpp, and
// reads its entries with the value readers below (numbers, vectors, strings, names, classes,
// properties), so that a new key of an entry is one more ReadOptional in its section. Only the
// level reader includes this header.

#include "Engine/Core/StringUtil.h"
#include "Runner/Level/JsonPointer.h"
#include "Runner/Level/LevelDescription.h"
#include "Runner/Level/LevelJson.h"

#include <bit>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace LevelReading
{
using LevelJson::FJsonValue;

// A letter, digit, '_' or '-': what entry names and path segments are made of.
inline bool IsNameCharacter(char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_' || C == '-';
}

constexpr size_t NoIndex = static_cast<size_t>(-1);

// Finds repeats among ASCII strings compared ignoring case without copying them: an open
// addressed table of indices into the caller's strings, at most half full.
class FCaseInsensitiveTable
{
public:
    explicit FCaseInsensitiveTable(size_t Expected) : Slots(std::bit_ceil(Expected * 2 + 2), NoSlot) {}

    // Adds the string KeyOf(Index) and returns NoIndex, or returns the index of the earlier string
    // it equals. KeyOf(First) .. KeyOf(Index - 1) are the strings added so far, in order, and
    // KeyOf(I) gives each as a string_view.
    template <typename FKeyOf>
    size_t FindOrAdd(size_t First, size_t Index, const FKeyOf& KeyOf)
    {
        if ((Index - First + 1) * 2 > Slots.size())
        {
            Slots.assign(Slots.size() * 2, NoSlot);
            for (size_t Earlier = First; Earlier < Index; ++Earlier)
            {
                *FindSlot(KeyOf, KeyOf(Earlier)) = static_cast<uint32>(Earlier);
            }
        }
        uint32* Slot = FindSlot(KeyOf, KeyOf(Index));
        if (*Slot != NoSlot)
        {
            return *Slot;
        }
        *Slot = static_cast<uint32>(Index);
        return NoIndex;
    }

    // The same for strings held in a list: Strings[First..Index] are the strings added so far.
    size_t FindOrAdd(const std::vector<FString>& Strings, size_t First, size_t Index)
    {
        return FindOrAdd(First, Index, [&Strings](size_t I) -> std::string_view { return Strings[I]; });
    }

private:
    // Indices fit 32 bits: a level holds at most 16 MiB of text.
    static constexpr uint32 NoSlot = static_cast<uint32>(-1);

    // The slot holding a string equal to Key, or the empty slot where it belongs.
    template <typename FKeyOf>
    uint32* FindSlot(const FKeyOf& KeyOf, std::string_view Key)
    {
        uint64 Hash = 14695981039346656037ull; // FNV-1a over the lower-case bytes
        for (const char C : Key)
        {
            Hash = (Hash ^ static_cast<uint8>(StringUtil::ToLower(C))) * 1099511628211ull;
        }
        const size_t Mask = Slots.size() - 1;
        for (size_t Slot = Hash & Mask;; Slot = (Slot + 1) & Mask)
        {
            if (Slots[Slot] == NoSlot || StringUtil::EqualsIgnoreCase(KeyOf(Slots[Slot]), Key))
            {
                return &Slots[Slot];
            }
        }
    }

    std::vector<uint32> Slots;
};

class FLevelReader
{
public:
    // The reader frees each list's entries from Document as it reads them (FJsonDocument::Release).
    FLevelReader(std::string_view InFileName, std::string_view InText, LevelJson::FJsonDocument& InDocument)
        : FileName(InFileName), Document(InDocument), Pointers(InDocument, InText), Positions(InText),
          Places(std::make_shared<FLevelPlaces>(FileName))
    {
    }

    const FString& GetError() const { return Error; }

    bool Read(const FJsonValue& Root, FLevelDescription& Level);

private:
    // Settings (LevelReaderSettings.cpp): the level's name, culture, script, game mode, display
    // modes, sound classes and sounds.
    bool ReadLevelKeys(const FJsonValue& Root, FLevelDescription& Level);

    // "sounds" and "characterSounds" (Runner/Level/LevelSounds.h), after "soundClasses".
    bool ReadSoundKeys(const FJsonValue& Root, FLevelDescription& Level);

    bool ReadDisplayMode(const FJsonValue& Json, const FString& Pointer, FLevelDisplayMode& Out);

    // "killZ": the kill height, a coordinate.
    bool ReadKillZ(const FJsonValue& Root, FLevelDescription& Level);

    // A plain entry is the class's path; {"path": ..., "parent": ...} puts it under another.
    bool ReadSoundClasses(const FJsonValue& Json, FLevelDescription& Level);

    // Boxes and navigation areas (LevelReaderBoxes.cpp).
    bool ReadBox(const FJsonValue& Json, const FString& Pointer, FLevelBox& Out);

    bool ReadNavArea(const FJsonValue& Json, const FString& Pointer, FLevelNavArea& Out);

    // The player, actors and lifts (LevelReaderActors.cpp).
    bool ReadPlayer(const FJsonValue& Root, FLevelDescription& Level);

    bool ReadActor(const FJsonValue& Json, const FString& Pointer, FLevelActor& Out);

    // "physics": {"mass": kg}: the actor's box simulates physics. The mass is above 0 and at most
    // MaxLevelMass; the actor needs an "extent" (the box that falls).
    bool ReadPhysics(const FJsonValue& Actor, const FString& Pointer, FLevelActor& Out);

    bool ReadLift(const FJsonValue& Json, const FString& Pointer, FLevelLift& Out);

    // A lift motion's "yaw": degrees turned in each period, within +-MaxLevelAngle.
    bool ReadLiftYaw(const FJsonValue& Motion, const FString& Pointer, FLevelLiftMotion& Out);

    // AI characters and their move tasks (LevelReaderAI.cpp).
    bool ReadAICharacter(const FJsonValue& Json, const FString& Pointer, FLevelAICharacter& Out);

    bool ReadMoveTask(const FJsonValue& Json, const FString& Pointer, FLevelMoveTask& Out);

    // ----------------------------------------------------------------------------------------
    // The core: every Read* function returns false after recording the first mistake.

    bool Fail(const FString& Pointer, const FString& Message);

    // "level.json:12:5: /actors/2/class": the line and column of the value, for editors, and its
    // JSON pointer.
    FString Where(const FString& Pointer) { return Positions.At(FileName, Pointers.Find(Pointer)) + Pointer; }

    static FString Got(const FJsonValue& Json) { return FString(" (got ") + Json.TypeName() + ")"; }

    static FJsonValue Find(const FJsonValue& Object, std::string_view Key) { return Object.Find(Key); }

    // Object must be an object holding only keys of Allowed.
    bool CheckKeys(const FJsonValue& Object, const FString& Pointer,
                   std::initializer_list<std::string_view> Allowed);

    bool ReadNumber(const FJsonValue& Json, const FString& Pointer, double Min, double Max, const char* What,
                    float& Out);

    // What is wrong with a number value, or nothing when Out got a good one.
    static FString NumberProblem(const FJsonValue& Json, double Min, double Max, const char* What,
                                 float& Out);

    static FString FormatLimit(double Limit) { return std::to_string(static_cast<int64>(Limit)); }

    bool ReadUnsigned(const FJsonValue& Json, const FString& Pointer, uint32 Min, uint32 Max, uint32& Out);

    // The three numbers [a, b, c] of a vector or rotator.
    bool ReadTriple(const FJsonValue& Json, const FString& Pointer, const char* Form, double Min, double Max,
                    const char* What, float (&Out)[3]);

    bool ReadLocation(const FJsonValue& Json, const FString& Pointer, FVector& Out);

    bool ReadExtent(const FJsonValue& Json, const FString& Pointer, FVector& Out);

    // "color": [r, g, b], linear RGB, each from 0 to 1 (a surface reflects no more than it gets).
    bool ReadColor(const FJsonValue& Object, const FString& Pointer, std::optional<FLinearColor>& Out);

    bool ReadRotation(const FJsonValue& Json, const FString& Pointer, FRotator& Out);

    bool ReadString(const FJsonValue& Json, const FString& Pointer, FString& Out);

    // What is wrong with a string value, or nothing when Out got a good one.
    static FString StringProblem(const FJsonValue& Json, FString& Out);

    // The place of Json, whose pointer is the concatenation of Parts.
    FLevelPlace Place(const FJsonValue& Json, std::initializer_list<std::string_view> Parts);

    bool ReadBool(const FJsonValue& Json, const FString& Pointer, bool& Out);

    // An entry's optional "name": unique among every named entry of the level (actors, lifts and
    // AI characters share the world), ignoring case as names compare.
    bool ReadEntryName(const FJsonValue& Entry, const FString& Pointer, FString& Out);

    // An entry's class key: the class as written, or Default when absent. Either way messages
    // about the class name the key's place.
    bool ReadClass(const FJsonValue& Entry, const char* Key, const FString& Pointer, const FString& Default,
                   FLevelClassRef& Out);

    bool ReadProperties(const FJsonValue& Entry, const FString& Pointer, FPropertyValues& Out);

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
        for (size_t I = 0; I < Out.size(); ++I)
        {
            if (!(this->*ReadEntry)(Entry, Pointer + IndexSegment(I), Out[I]))
            {
                return false;
            }
            // An entry read is not read again: its values go (a message about a later entry is
            // placed by walking the text).
            const FJsonValue Following = Entry.Next();
            Document.Release(Json, Entry);
            Entry = Following;
        }
        return true;
    }

    FString FileName;
    LevelJson::FJsonDocument& Document;
    LevelJson::FPointerFinder Pointers;
    LevelJson::FTextPositions Positions;
    std::shared_ptr<FLevelPlaces> Places;
    FString Error;
    // Every entry name so far (compared ignoring case, as names compare) and where its entry is.
    // The name is a view of the entry's own Name: the lists are sized before their entries are
    // read and do not move while the level is read. The entry's pointer is its list's and its
    // index ("/actors" and 12), made into text only for a message.
    struct FEntryName
    {
        const char* Name;
        uint8 Size;   // names have at most 64 characters
        uint8 List;   // in EntryLists
        uint32 Index; // in its list
        std::string_view View() const { return {Name, Size}; }
    };
    std::vector<FEntryName> EntryNames;
    std::vector<FString> EntryLists; // "/actors", "/lifts", "/ai"
    // ReadKey's pointers, one per depth of keys being read.
    std::deque<FString> KeyPointers;
    size_t KeyDepth = 0;
    FCaseInsensitiveTable NameTable{0};
};
} // namespace LevelReading
