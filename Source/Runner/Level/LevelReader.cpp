// The level reader's core: the value readers every section uses, and the places of its messages.

#include "Runner/Level/LevelReader.h"

#include "Engine/Core/NameSuggestion.h"
#include "Engine/World/Collision.h"
#include "Runner/Level/LevelFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace
{
// Turns single JSON values into checked numbers, vectors, strings, names, class references and
// property lists. NumberProblem and StringProblem return a text that is empty when the value is
// good; their callers hand a non-empty one to Fail, which stores the message in Error and returns
// false, so that callers can chain reads with || and stop. Fail looks up a line and column only
// for a mistake, while Place records them during the read for messages made later. Names gather in
// EntryNames, EntryLists and NameTable from entry to entry, so one reader's state belongs to one
// level.
bool HasControlCharacter(std::string_view Text)
{
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there,
    // and so below 0x20.
    return std::any_of(Text.begin(), Text.end(),
                       [](char C) { return static_cast<uint8>(C) < 0x20 || C == 0x7F; });
}

// Text with its control characters as the file writes them (\u0000): a NUL would end a message
// where it stands.
FString EscapeControlCharacters(std::string_view Text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    FString Out;
    for (const char C : Text)
    {
        const auto Byte = static_cast<uint8>(C);
        if (Byte < 0x20 || Byte == 0x7F)
        {
            Out += "\\u00";
            Out += Hex[Byte >> 4];
            Out += Hex[Byte & 0xF];
        }
        else
        {
            Out += C;
        }
    }
    return Out;
}
} // namespace

namespace LevelReading
{
// Each call replaces Error, so a caller must return false at once for the first mistake to be the
// one kept. An empty Pointer, the document's root, gives the file's name alone, without a line and
// column.
bool FLevelReader::Fail(const FString& Pointer, const FString& Message)
{
    Error = (Pointer.empty() ? FileName + ": " : Where(Pointer) + ": ") + Message;
    return false;
}

// Members are checked in the order Next gives them, and the first unknown one ends the check. The
// allowed names are copied into strings only then, for SuggestName and the list in the message, so
// an entry without mistakes pays nothing for them.
bool FLevelReader::CheckKeys(const FJsonValue& Object, const FString& Pointer,
                             std::initializer_list<std::string_view> Allowed)
{
    if (!Object.IsObject())
    {
        return Fail(Pointer, "expected an object" + Got(Object));
    }
    for (FJsonValue Item = Object.First(); Item; Item = Item.Next())
    {
        const std::string_view Key = Item.GetKey();
        if (std::none_of(Allowed.begin(), Allowed.end(), [&](std::string_view A) { return Key == A; }))
        {
            std::vector<FString> Names(Allowed.begin(), Allowed.end());
            FString List;
            for (const FString& Name : Names)
            {
                List += (List.empty() ? "" : ", ") + Name;
            }
            return Fail(Pointer + PointerSegment(Key), "unknown key '" + FString(Key) + "'" +
                                                           SuggestName(Key, Names) + " (known keys: " + List +
                                                           ")");
        }
    }
    return true;
}

bool FLevelReader::ReadNumber(const FJsonValue& Json, const FString& Pointer, double Min, double Max,
                              const char* What, float& Out)
{
    const FString Problem = NumberProblem(Json, Min, Max, What, Out);
    return Problem.empty() || Fail(Pointer, Problem);
}

FString FLevelReader::NumberProblem(const FJsonValue& Json, double Min, double Max, const char* What,
                                    float& Out)
{
    if (!Json.IsNumber())
    {
        return FString("expected a number") + Got(Json);
    }
    const double Value = Json.GetDouble();
    // The range is tested on the double, before it is narrowed to float. NaN needs the isfinite
    // test, since both comparisons are false for it. Out is not written when the value is refused.
    if (!std::isfinite(Value) || Value < Min || Value > Max)
    {
        return FString(What) + " " + Json.Dump() + " is outside the range " + FormatLimit(Min) + " to " +
               FormatLimit(Max);
    }
    Out = static_cast<float>(Value);
    return {};
}

bool FLevelReader::ReadUnsigned(const FJsonValue& Json, const FString& Pointer, uint32 Min, uint32 Max,
                                uint32& Out)
{
    // The tests run left to right: a negative integer is refused by its signed value before
    // GetUInt64 is asked for it. The limits are compared in 64 bits, so 4294967297 is refused
    // rather than cut to 1 by the cast below.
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

// The size is checked first, so the loop finds an element at each of its three steps. Out is
// filled as the loop goes: [1, "a", 3] fails at element 1 with Out[0] already set to 1. The
// callers here therefore read into a local array and set their own Out only on success.
bool FLevelReader::ReadTriple(const FJsonValue& Json, const FString& Pointer, const char* Form, double Min,
                              double Max, const char* What, float (&Out)[3])
{
    if (!Json.IsArray() || Json.Size() != 3)
    {
        return Fail(Pointer,
                    FString("expected a 3-number array ") + Form +
                        (Json.IsArray() ? " (got " + std::to_string(Json.Size()) + " elements)" : Got(Json)));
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

bool FLevelReader::ReadLocation(const FJsonValue& Json, const FString& Pointer, FVector& Out)
{
    float V[3];
    if (!ReadTriple(Json, Pointer, "[x, y, z]", -MaxLevelCoordinate, MaxLevelCoordinate, "coordinate", V))
    {
        return false;
    }
    Out = {V[0], V[1], V[2]};
    return true;
}

bool FLevelReader::ReadExtent(const FJsonValue& Json, const FString& Pointer, FVector& Out)
{
    float V[3];
    if (!ReadTriple(Json, Pointer, "[x, y, z]", 0., MaxLevelCoordinate, "extent", V))
    {
        return false;
    }
    for (size_t I = 0; I < 3; ++I)
    {
        // ReadTriple lets 0 through, as its lower limit is inclusive. This tests the float, so a
        // tiny positive number such as 1e-60, which becomes 0 as a float, is refused here too.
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

// Takes the whole entry, not the value of its key, and looks up "color" itself. A missing key
// leaves Out as it was, so an entry without a colour stays distinct from a black one, [0, 0, 0].
bool FLevelReader::ReadColor(const FJsonValue& Object, const FString& Pointer,
                             std::optional<FLinearColor>& Out)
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

bool FLevelReader::ReadRotation(const FJsonValue& Json, const FString& Pointer, FRotator& Out)
{
    float V[3];
    if (!ReadTriple(Json, Pointer, "[pitch, yaw, roll]", -MaxLevelAngle, MaxLevelAngle, "angle", V))
    {
        return false;
    }
    Out = {V[0], V[1], V[2]};
    return true;
}

bool FLevelReader::ReadString(const FJsonValue& Json, const FString& Pointer, FString& Out)
{
    const FString Problem = StringProblem(Json, Out);
    return Problem.empty() || Fail(Pointer, Problem);
}

FString FLevelReader::StringProblem(const FJsonValue& Json, FString& Out)
{
    if (!Json.IsString())
    {
        return "expected a string" + Got(Json);
    }
    // Out is written before the two checks below, so after a failure it can hold the refused text.
    // A value that is not a string leaves it alone.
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

// Adds to Places at each call, whether or not a message ever needs the place. The parts' text is
// copied there, so they need to live only through the call. The result shares ownership of Places
// and can still give its text once the reader is gone.
FLevelPlace FLevelReader::Place(const FJsonValue& Json, std::initializer_list<std::string_view> Parts)
{
    size_t Line = 1;
    size_t Column = 1;
    Positions.LineColumn(Json.GetOffset(), Line, Column);
    return {Places, Places->Add(Line, Column, Parts)};
}

bool FLevelReader::ReadBool(const FJsonValue& Json, const FString& Pointer, bool& Out)
{
    if (!Json.IsBoolean())
    {
        return Fail(Pointer, "expected true or false" + Got(Json));
    }
    Out = Json.GetBool();
    return true;
}

// Out must be the entry's final storage: EntryNames keeps a pointer to its characters, so changing
// or moving the string during the read would break later comparisons. Entries without a name are
// not recorded and cannot clash.
bool FLevelReader::ReadEntryName(const FJsonValue& Entry, const FString& Pointer, FString& Out)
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
    // The limit of 64 also lets the size fit the uint8 in FEntryName, and the allowed characters
    // are ASCII, as NameTable expects.
    if (Out.size() > 64 || !std::all_of(Out.begin(), Out.end(), IsNameCharacter))
    {
        return Fail(Pointer + "/name",
                    "'" + Out + "' is not a name: use up to 64 letters, digits, '_' and '-'");
    }
    // Pointer is the entry's list's and its index: "/actors/12".
    const size_t Slash = Pointer.rfind('/');
    const std::string_view List = std::string_view(Pointer).substr(0, Slash);
    // Comparing with the last list is enough, as ReadList finishes one list before another starts.
    // For "/actors/12" the slash is at 7, List is "/actors" and the index read below is 12.
    if (EntryLists.empty() || EntryLists.back() != List)
    {
        EntryLists.emplace_back(List);
    }
    uint32 Index = 0;
    std::from_chars(Pointer.data() + Slash + 1, Pointer.data() + Pointer.size(), Index);
    // The name goes in before the search, because FindOrAdd reads the new string through its index
    // too.
    EntryNames.push_back(
        {Out.data(), static_cast<uint8>(Out.size()), static_cast<uint8>(EntryLists.size() - 1), Index});
    if (const size_t Earlier =
            NameTable.FindOrAdd(0, EntryNames.size() - 1, [this](size_t I) { return EntryNames[I].View(); });
        Earlier != NoIndex)
    {
        const FEntryName& Used = EntryNames[Earlier];
        return Fail(Pointer + "/name", "the name '" + Out + "' is already used at " + EntryLists[Used.List] +
                                           IndexSegment(Used.Index) + "/name");
    }
    return true;
}

bool FLevelReader::ReadClass(const FJsonValue& Entry, const char* Key, const FString& Pointer,
                             const FString& Default, FLevelClassRef& Out)
{
    // A key left out is placed at its entry, as a pointer to a missing key is.
    const FJsonValue Json = Find(Entry, Key);
    const FString Segment = PointerSegment(Key);
    // Out gets the default name first, and StringProblem below replaces only the name. Pointer and
    // Segment stay separate parts so that a repeated "/class" can be stored once for many entries.
    Out = {Default, Place(Json ? Json : Entry, {Pointer, Segment}), nullptr};
    if (!Json)
    {
        return true;
    }
    const FString Problem = StringProblem(Json, Out.Name);
    return Problem.empty() || Fail(Pointer + Segment, Problem);
}

// Values are not interpreted here: each is kept as JSON text beside its name and place.
bool FLevelReader::ReadProperties(const FJsonValue& Entry, const FString& Pointer, FPropertyValues& Out)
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
        if (HasControlCharacter(Key))
        {
            // The pointer stops at the object, which keeps the raw key out of the message.
            return Fail(Pointer + "/properties",
                        "the property name '" + EscapeControlCharacters(Key) + "' holds a control character");
        }
        // Most keys need no escaping in a pointer: those go into the place as they are.
        const bool bPlain = Key.find_first_of("~/") == std::string_view::npos;
        // A JSON pointer writes '~' as ~0 and '/' as ~1, so the key "a/b" becomes "/a~1b".
        // PointerSegment supplies the leading slash, which the plain form has in "/properties/"
        // instead.
        const FString Escaped = bPlain ? FString() : PointerSegment(Key);
        FLevelPlace Source = bPlain ? Place(Item, {Pointer, "/properties/", Key})
                                    : Place(Item, {Pointer, "/properties", Escaped});
        Out.push_back({FString(Key), Item.Dump(), std::move(Source)});
    }
    return true;
}
} // namespace LevelReading
