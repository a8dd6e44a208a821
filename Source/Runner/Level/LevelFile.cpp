#include "Runner/Level/LevelFile.h"

#include "Engine/Core/Assert.h"
#include "Engine/Core/RegularFile.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/Registry.h"
#include "Engine/World/Collision.h"
#include "Runner/Level/NameSuggestion.h"
#include "Runner/Level/PropertyImport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>

// ---------------------------------------------------------------------------------------------
// FLevelLoadResult

FLevelLoadResult FLevelLoadResult::Success(FLevelDescription Level)
{
    FLevelLoadResult Result;
    Result.Level = std::move(Level);
    return Result;
}

FLevelLoadResult FLevelLoadResult::Failure(FString Message)
{
    UMBRIX_CHECK(!Message.empty(), "a failed level load needs a message");
    FLevelLoadResult Result;
    Result.Error = std::move(Message);
    return Result;
}

const FLevelDescription& FLevelLoadResult::Get() const
{
    UMBRIX_CHECK(Level.has_value(), "FLevelLoadResult::Get on a failed load: " + Error);
    return *Level;
}

FLevelDescription& FLevelLoadResult::Get()
{
    UMBRIX_CHECK(Level.has_value(), "FLevelLoadResult::Get on a failed load: " + Error);
    return *Level;
}

namespace
{
// Ordered, so that entries and properties keep the order of the file.
using FJson = nlohmann::ordered_json;

// Deeper nesting than any level needs (a property holding arrays of records) is refused before
// anything recursive sees it.
constexpr int MaxJsonDepth = 64;

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// ---------------------------------------------------------------------------------------------
// Text checks and positions

struct FTextPosition
{
    size_t Line = 1;
    size_t Column = 1;
};

// Line and column (from 1, in characters) of the byte at Offset; a byte order mark takes no
// column.
FTextPosition PositionAt(std::string_view Text, size_t Offset)
{
    FTextPosition Position;
    const size_t Start = Text.starts_with(Utf8Bom) ? Utf8Bom.size() : 0;
    const size_t End = std::min(Offset, Text.size());
    for (size_t I = Start; I < End; ++I)
    {
        if (Text[I] == '\n')
        {
            ++Position.Line;
            Position.Column = 1;
        }
        else if ((static_cast<uint8>(Text[I]) & 0xC0) != 0x80) // not a UTF-8 continuation byte
        {
            ++Position.Column;
        }
    }
    return Position;
}

FString AtPosition(std::string_view FileName, std::string_view Text, size_t Offset)
{
    const FTextPosition P = PositionAt(Text, Offset);
    return FString(FileName) + ":" + std::to_string(P.Line) + ":" + std::to_string(P.Column) + ": ";
}

// Offset of the first byte that is not well-formed UTF-8 (overlong forms, surrogates and code
// points above U+10FFFF included), or npos.
size_t FindInvalidUtf8(std::string_view Text)
{
    size_t I = 0;
    while (I < Text.size())
    {
        const auto Lead = static_cast<uint8>(Text[I]);
        if (Lead < 0x80)
        {
            ++I;
            continue;
        }
        size_t Length = 0;
        uint32 Min = 0;
        uint32 CodePoint = 0;
        if ((Lead & 0xE0) == 0xC0)
        {
            Length = 2, Min = 0x80, CodePoint = Lead & 0x1Fu;
        }
        else if ((Lead & 0xF0) == 0xE0)
        {
            Length = 3, Min = 0x800, CodePoint = Lead & 0x0Fu;
        }
        else if ((Lead & 0xF8) == 0xF0)
        {
            Length = 4, Min = 0x10000, CodePoint = Lead & 0x07u;
        }
        else
        {
            return I;
        }
        if (I + Length > Text.size())
        {
            return I;
        }
        for (size_t K = 1; K < Length; ++K)
        {
            const auto Next = static_cast<uint8>(Text[I + K]);
            if ((Next & 0xC0) != 0x80)
            {
                return I;
            }
            CodePoint = (CodePoint << 6) | (Next & 0x3Fu);
        }
        if (CodePoint < Min || CodePoint > 0x10FFFF || (CodePoint >= 0xD800 && CodePoint <= 0xDFFF))
        {
            return I;
        }
        I += Length;
    }
    return std::string_view::npos;
}

// A message from the JSON parser made fit to print: control characters escaped, and the token
// it quotes ("last read: '...'") cut short, so that an error in a long string stays one line.
FString CleanParserMessage(std::string_view Message)
{
    constexpr size_t MaxLength = 160;
    FString Clean;
    for (size_t I = 0; I < Message.size(); ++I)
    {
        const auto C = static_cast<uint8>(Message[I]);
        if (Clean.size() >= MaxLength && (C & 0xC0) != 0x80)
        {
            Clean += "...";
            if (Message.ends_with('\''))
            {
                Clean += '\'';
            }
            break;
        }
        if (C < 0x20 || C == 0x7F)
        {
            static constexpr char Hex[] = "0123456789abcdef";
            Clean += "\\u00";
            Clean += Hex[C >> 4];
            Clean += Hex[C & 0xF];
        }
        else
        {
            Clean += static_cast<char>(C);
        }
    }
    return Clean;
}

// The parser's description of a syntax error without its own "[json.exception...] parse error
// at line L, column C: " prefix (the position is given from the byte offset instead).
FString SyntaxErrorText(std::string_view What)
{
    const size_t Column = What.find(", column ");
    const size_t Colon = Column == std::string_view::npos ? Column : What.find(": ", Column);
    if (Colon != std::string_view::npos)
    {
        return CleanParserMessage(What.substr(Colon + 2));
    }
    const size_t Bracket = What.find("] ");
    return CleanParserMessage(Bracket == std::string_view::npos ? What : What.substr(Bracket + 2));
}

// One JSON pointer segment (RFC 6901: '~' is written "~0", '/' is written "~1").
FString PointerSegment(std::string_view Key)
{
    FString Segment = "/";
    for (const char C : Key)
    {
        Segment += C == '~' ? "~0" : C == '/' ? "~1" : FString(1, C);
    }
    return Segment;
}

FString IndexSegment(size_t Index)
{
    return "/" + std::to_string(Index);
}

// ---------------------------------------------------------------------------------------------
// Where a JSON pointer's value starts in the text

// Walks text that parsed as JSON to the value a JSON pointer names, so that a content error can
// be given a line and column. The parser keeps no positions in its values; walking the text
// again costs nothing while reading, as it happens only for the one error reported.
class FPointerLocator
{
public:
    explicit FPointerLocator(std::string_view InText) : Text(InText) {}

    // Offset of the value Pointer names or, when the text has no such value (a missing key), of
    // the deepest one on its way.
    size_t Find(std::string_view Pointer)
    {
        At = Text.starts_with(Utf8Bom) ? Utf8Bom.size() : 0;
        SkipSpace();
        size_t Found = At;
        while (!Pointer.empty() && Pointer.front() == '/')
        {
            Pointer.remove_prefix(1);
            const size_t End = std::min(Pointer.find('/'), Pointer.size());
            const FString Segment = Unescape(Pointer.substr(0, End));
            Pointer.remove_prefix(End);
            if (!Enter(Segment))
            {
                break;
            }
            Found = At;
        }
        return Found;
    }

private:
    static FString Unescape(std::string_view Segment)
    {
        FString Out;
        for (size_t I = 0; I < Segment.size(); ++I)
        {
            if (Segment[I] == '~' && I + 1 < Segment.size())
            {
                Out += Segment[++I] == '1' ? '/' : '~';
            }
            else
            {
                Out += Segment[I];
            }
        }
        return Out;
    }

    bool AtEnd() const { return At >= Text.size(); }

    void SkipSpace()
    {
        while (!AtEnd() && (Text[At] == ' ' || Text[At] == '\t' || Text[At] == '\n' || Text[At] == '\r'))
        {
            ++At;
        }
    }

    // A string at At (its opening quote): its text with the two-character escapes undone
    // (\uXXXX is kept as written, so such a key is not found and its parent is reported).
    FString ReadString()
    {
        FString Out;
        for (++At; !AtEnd() && Text[At] != '"'; ++At)
        {
            if (Text[At] == '\\' && At + 1 < Text.size())
            {
                ++At;
                Out += Text[At] == 'u' ? FString("\\u") : FString(1, Text[At]);
                continue;
            }
            Out += Text[At];
        }
        ++At;
        return Out;
    }

    void SkipValue()
    {
        SkipSpace();
        if (AtEnd())
        {
            return;
        }
        if (Text[At] == '"')
        {
            ReadString();
            return;
        }
        if (Text[At] == '{' || Text[At] == '[')
        {
            size_t Depth = 0;
            while (!AtEnd())
            {
                const char C = Text[At];
                if (C == '"')
                {
                    ReadString();
                    continue;
                }
                ++At;
                if (C == '{' || C == '[')
                {
                    ++Depth;
                }
                else if ((C == '}' || C == ']') && --Depth == 0)
                {
                    return;
                }
            }
            return;
        }
        while (!AtEnd() && std::string_view(",}] \t\r\n").find(Text[At]) == std::string_view::npos)
        {
            ++At;
        }
    }

    // Moves At from a container to its member Segment; false (At unchanged) when there is none.
    bool Enter(const FString& Segment)
    {
        const size_t Start = At;
        if (AtEnd() || (Text[At] != '{' && Text[At] != '['))
        {
            return false;
        }
        const bool bObject = Text[At] == '{';
        size_t Index = 0;
        if (!bObject &&
            std::from_chars(Segment.data(), Segment.data() + Segment.size(), Index).ec != std::errc())
        {
            return false;
        }
        ++At;
        for (size_t Member = 0;; ++Member)
        {
            SkipSpace();
            if (AtEnd() || Text[At] == '}' || Text[At] == ']')
            {
                At = Start;
                return false;
            }
            bool bMatch = !bObject && Member == Index;
            if (bObject)
            {
                bMatch = ReadString() == Segment;
                SkipSpace();
                ++At; // ':'
                SkipSpace();
            }
            if (bMatch)
            {
                return true;
            }
            SkipValue();
            SkipSpace();
            if (!AtEnd() && Text[At] == ',')
            {
                ++At;
            }
        }
    }

    std::string_view Text;
    size_t At = 0;
};

// ---------------------------------------------------------------------------------------------
// Parsing with duplicate keys and nesting depth checked

// Thrown from the parser callback: a structural mistake the DOM would hide (the parser keeps
// one of two equal keys silently).
struct FStructureError
{
    FString Pointer;
    FString Message;
};

// Follows the parser through the document, knowing at each event the JSON pointer of the value
// being read, so that a duplicate key can be named by its place.
class FStructureChecker
{
public:
    void Start(bool bObject)
    {
        CountElement();
        if (Frames.size() >= static_cast<size_t>(MaxJsonDepth))
        {
            throw FStructureError{Pointer(),
                                  "values are nested more than " + std::to_string(MaxJsonDepth) + " levels deep"};
        }
        Frames.push_back({bObject, {}, {}, 0});
    }

    void Key(const std::string& Key)
    {
        FFrame& Frame = Frames.back();
        Frame.CurrentKey = Key;
        if (!Frame.Keys.emplace(Frame.CurrentKey).second)
        {
            throw FStructureError{Pointer(), "the key '" + Frame.CurrentKey + "' appears twice"};
        }
    }

    void Value() { CountElement(); }
    void End() { Frames.pop_back(); }

private:
    struct FFrame
    {
        bool bObject;
        std::unordered_set<std::string> Keys;
        std::string CurrentKey;
        size_t NextIndex;
    };

    void CountElement()
    {
        if (!Frames.empty() && !Frames.back().bObject)
        {
            ++Frames.back().NextIndex;
        }
    }

    // The pointer of the value the parser is at.
    FString Pointer() const
    {
        FString Result;
        for (const FFrame& Frame : Frames)
        {
            Result += Frame.bObject ? PointerSegment(Frame.CurrentKey) : IndexSegment(Frame.NextIndex - 1);
        }
        return Result;
    }

    std::vector<FFrame> Frames;
};

// Builds the document as the plain parser does (in linear time: the parser with a callback
// walks the enclosing array at every object's end, so an array of 100k objects took seconds),
// showing every event to the checker first.
class FCheckedDomBuilder : public nlohmann::detail::json_sax_dom_parser<FJson>
{
    using Base = nlohmann::detail::json_sax_dom_parser<FJson>;

public:
    FCheckedDomBuilder(FJson& Out, FStructureChecker& InChecker) : Base(Out, true), Checker(InChecker) {}

    bool null() { return Checker.Value(), Base::null(); }
    bool boolean(bool Value) { return Checker.Value(), Base::boolean(Value); }
    bool number_integer(FJson::number_integer_t Value) { return Checker.Value(), Base::number_integer(Value); }
    bool number_unsigned(FJson::number_unsigned_t Value)
    {
        return Checker.Value(), Base::number_unsigned(Value);
    }
    bool number_float(FJson::number_float_t Value, const FJson::string_t& Text)
    {
        return Checker.Value(), Base::number_float(Value, Text);
    }
    bool string(FJson::string_t& Value) { return Checker.Value(), Base::string(Value); }
    bool binary(FJson::binary_t& Value) { return Checker.Value(), Base::binary(Value); }
    bool start_object(std::size_t Size) { return Checker.Start(true), Base::start_object(Size); }
    bool key(FJson::string_t& Key) { return Checker.Key(Key), Base::key(Key); }
    bool end_object() { return Checker.End(), Base::end_object(); }
    bool start_array(std::size_t Size) { return Checker.Start(false), Base::start_array(Size); }
    bool end_array() { return Checker.End(), Base::end_array(); }

private:
    FStructureChecker& Checker;
};

// Parses Text; on failure sets Error to the full message.
bool ParseJson(std::string_view Text, std::string_view FileName, FJson& Out, FString& Error)
{
    FStructureChecker Checker;
    try
    {
        FCheckedDomBuilder Builder(Out, Checker);
        FJson::sax_parse(Text, &Builder);
        return true;
    }
    catch (const FJson::parse_error& Exception)
    {
        // byte is the 1-based offset of the character the parser stopped at.
        const size_t Offset = Exception.byte == 0 ? 0 : static_cast<size_t>(Exception.byte - 1);
        Error = AtPosition(FileName, Text, Offset) + SyntaxErrorText(Exception.what());
    }
    catch (const FJson::out_of_range& Exception)
    {
        // A number too large for a double ("number overflow parsing '1e999'"): the parser gives
        // no position, so find the number's text.
        const std::string_view What = Exception.what();
        const size_t Open = What.find('\'');
        const size_t Close = What.rfind('\'');
        if (Open != std::string_view::npos && Close > Open + 1)
        {
            const std::string_view Number = What.substr(Open + 1, Close - Open - 1);
            const size_t At = Text.find(Number);
            Error =
                (At == std::string_view::npos ? FString(FileName) + ": " : AtPosition(FileName, Text, At)) +
                "the number " + CleanParserMessage(Number) + " is too large";
        }
        else
        {
            Error = FString(FileName) + ": " + CleanParserMessage(What);
        }
    }
    catch (const FStructureError& Exception)
    {
        Error = FString(FileName) + ": " + Exception.Pointer + ": " + Exception.Message;
    }
    catch (const FJson::exception& Exception)
    {
        Error = FString(FileName) + ": " + CleanParserMessage(Exception.what());
    }
    return false;
}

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

class FLevelReader
{
public:
    FLevelReader(std::string_view InFileName, std::string_view InText) : FileName(InFileName), Text(InText) {}

    const FString& GetError() const { return Error; }

    bool Read(const FJson& Root, FLevelDescription& Level)
    {
        if (!Root.is_object())
        {
            return Fail("", FString("expected a JSON object at the top level") + Got(Root));
        }
        if (!CheckKeys(Root, "",
                       {"name", "culture", "script", "gameMode", "displayModes", "displayModesFail",
                        "soundClasses", "boxes", "navAreas", "player", "actors", "lifts", "ai"}))
        {
            return false;
        }
        Level = FLevelDescription();
        const FString Stem = std::filesystem::path(FileName).stem().string();
        Level.Name = Stem.empty() ? FString("Level") : Stem;
        Level.FileName = FileName;
        Level.DisplayModes = {{1920, 1080, 60}};
        return ReadLevelKeys(Root, Level) && ReadList(Root, "boxes", Level.Boxes, &FLevelReader::ReadBox) &&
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
    FString Where(const FString& Pointer) const
    {
        return AtPosition(FileName, Text, FPointerLocator(Text).Find(Pointer)) + Pointer;
    }

    static FString Got(const FJson& Json) { return FString(" (got ") + Json.type_name() + ")"; }

    static const FJson* Find(const FJson& Object, const char* Key)
    {
        const auto It = Object.find(Key);
        return It == Object.end() ? nullptr : &*It;
    }

    // Object must be an object holding only keys of Allowed.
    bool CheckKeys(const FJson& Object, const FString& Pointer, std::initializer_list<const char*> Allowed)
    {
        if (!Object.is_object())
        {
            return Fail(Pointer, "expected an object" + Got(Object));
        }
        for (const auto& Item : Object.items())
        {
            const std::string& Key = Item.key();
            if (std::none_of(Allowed.begin(), Allowed.end(), [&](const char* A) { return Key == A; }))
            {
                std::vector<FString> Names(Allowed.begin(), Allowed.end());
                FString List;
                for (const FString& Name : Names)
                {
                    List += (List.empty() ? "" : ", ") + Name;
                }
                return Fail(Pointer + PointerSegment(Key), "unknown key '" + Key + "'" +
                                                               SuggestName(Key, Names) +
                                                               " (known keys: " + List + ")");
            }
        }
        return true;
    }

    bool ReadNumber(const FJson& Json, const FString& Pointer, double Min, double Max, const char* What,
                    float& Out)
    {
        if (!Json.is_number())
        {
            return Fail(Pointer, FString("expected a number") + Got(Json));
        }
        const double Value = Json.get<double>();
        if (!std::isfinite(Value) || Value < Min || Value > Max)
        {
            return Fail(Pointer, FString(What) + " " + Json.dump() + " is outside the range " +
                                     FormatLimit(Min) + " to " + FormatLimit(Max));
        }
        Out = static_cast<float>(Value);
        return true;
    }

    static FString FormatLimit(double Limit) { return std::to_string(static_cast<int64>(Limit)); }

    bool ReadUnsigned(const FJson& Json, const FString& Pointer, uint32 Min, uint32 Max, uint32& Out)
    {
        if (!Json.is_number_integer() || (!Json.is_number_unsigned() && Json.get<int64>() < 0) ||
            Json.get<uint64>() < Min || Json.get<uint64>() > Max)
        {
            return Fail(Pointer, "expected an integer from " + std::to_string(Min) + " to " +
                                     std::to_string(Max) +
                                     (Json.is_number() ? " (got " + Json.dump() + ")" : Got(Json)));
        }
        Out = static_cast<uint32>(Json.get<uint64>());
        return true;
    }

    // The three numbers [a, b, c] of a vector or rotator.
    bool ReadTriple(const FJson& Json, const FString& Pointer, const char* Form, double Min, double Max,
                    const char* What, float (&Out)[3])
    {
        if (!Json.is_array() || Json.size() != 3)
        {
            return Fail(Pointer, FString("expected a 3-number array ") + Form +
                                     (Json.is_array() ? " (got " + std::to_string(Json.size()) + " elements)"
                                                      : Got(Json)));
        }
        for (size_t I = 0; I < 3; ++I)
        {
            if (!Json[I].is_number())
            {
                return Fail(Pointer + IndexSegment(I), FString("expected a 3-number array ") + Form +
                                                           " (element " + std::to_string(I) + " is a " +
                                                           Json[I].type_name() + ")");
            }
            if (!ReadNumber(Json[I], Pointer + IndexSegment(I), Min, Max, What, Out[I]))
            {
                return false;
            }
        }
        return true;
    }

    bool ReadLocation(const FJson& Json, const FString& Pointer, FVector& Out)
    {
        float V[3];
        if (!ReadTriple(Json, Pointer, "[x, y, z]", -MaxLevelCoordinate, MaxLevelCoordinate, "coordinate", V))
        {
            return false;
        }
        Out = {V[0], V[1], V[2]};
        return true;
    }

    bool ReadExtent(const FJson& Json, const FString& Pointer, FVector& Out)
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

    bool ReadRotation(const FJson& Json, const FString& Pointer, FRotator& Out)
    {
        float V[3];
        if (!ReadTriple(Json, Pointer, "[pitch, yaw, roll]", -MaxLevelAngle, MaxLevelAngle, "angle", V))
        {
            return false;
        }
        Out = {V[0], V[1], V[2]};
        return true;
    }

    bool ReadString(const FJson& Json, const FString& Pointer, FString& Out)
    {
        if (!Json.is_string())
        {
            return Fail(Pointer, "expected a string" + Got(Json));
        }
        Out = Json.get<std::string>();
        if (Out.empty())
        {
            return Fail(Pointer, "expected a non-empty string");
        }
        if (HasControlCharacter(Out))
        {
            return Fail(Pointer, "the string holds a control character");
        }
        return true;
    }

    bool ReadBool(const FJson& Json, const FString& Pointer, bool& Out)
    {
        if (!Json.is_boolean())
        {
            return Fail(Pointer, "expected true or false" + Got(Json));
        }
        Out = Json.get<bool>();
        return true;
    }

    // An entry's optional "name": unique among every named entry of the level (actors, lifts and
    // AI characters share the world), ignoring case as names compare.
    bool ReadEntryName(const FJson& Entry, const FString& Pointer, FString& Out)
    {
        const FJson* Json = Find(Entry, "name");
        if (Json == nullptr)
        {
            return true;
        }
        const FString NamePointer = Pointer + "/name";
        if (!ReadString(*Json, NamePointer, Out))
        {
            return false;
        }
        if (Out.size() > 64 || !std::all_of(Out.begin(), Out.end(), IsNameCharacter))
        {
            return Fail(NamePointer,
                        "'" + Out + "' is not a name: use up to 64 letters, digits, '_' and '-'");
        }
        const auto [It, bNew] = NamesSeen.emplace(StringUtil::ToLowerCopy(Out), NamePointer);
        if (!bNew)
        {
            return Fail(NamePointer, "the name '" + Out + "' is already used at " + It->second);
        }
        return true;
    }

    // An entry's class key: the class as written, or Default when absent. Either way messages
    // about the class name the key's place.
    bool ReadClass(const FJson& Entry, const char* Key, const FString& Pointer, const char* Default,
                   FLevelClassRef& Out)
    {
        const FString ClassPointer = Pointer + PointerSegment(Key);
        Out = {Default, Where(ClassPointer), nullptr};
        const FJson* Json = Find(Entry, Key);
        return Json == nullptr || ReadString(*Json, ClassPointer, Out.Name);
    }

    bool ReadProperties(const FJson& Entry, const FString& Pointer, FPropertyValues& Out)
    {
        const FJson* Json = Find(Entry, "properties");
        if (Json == nullptr)
        {
            return true;
        }
        const FString PropertiesPointer = Pointer + "/properties";
        if (!Json->is_object())
        {
            return Fail(PropertiesPointer, "expected an object of property values by name" + Got(*Json));
        }
        for (const auto& Item : Json->items())
        {
            const FString ValuePointer = PropertiesPointer + PointerSegment(Item.key());
            if (Item.key().empty())
            {
                return Fail(ValuePointer, "a property needs a name");
            }
            Out.push_back({Item.key(), Item.value().dump(), Where(ValuePointer)});
        }
        return true;
    }

    // A key read with ReadFn when present; Out keeps its default (zero) when absent.
    template <typename T, typename F>
    bool ReadOptional(const FJson& Entry, const char* Key, const FString& Pointer, T& Out, F ReadFn)
    {
        const FJson* Json = Find(Entry, Key);
        return Json == nullptr || (this->*ReadFn)(*Json, Pointer + PointerSegment(Key), Out);
    }

    // A key that has no default.
    template <typename T, typename F>
    bool ReadRequired(const FJson& Entry, const char* Key, const FString& Pointer, T& Out, F ReadFn)
    {
        const FJson* Json = Find(Entry, Key);
        if (Json == nullptr)
        {
            return Fail(Pointer, FString("missing key '") + Key + "'");
        }
        return (this->*ReadFn)(*Json, Pointer + PointerSegment(Key), Out);
    }

    template <typename T>
    bool ReadList(const FJson& Root, const char* Key, std::vector<T>& Out,
                  bool (FLevelReader::*ReadEntry)(const FJson&, const FString&, T&))
    {
        const FJson* Json = Find(Root, Key);
        if (Json == nullptr)
        {
            return true;
        }
        const FString Pointer = PointerSegment(Key);
        if (!Json->is_array())
        {
            return Fail(Pointer, "expected an array" + Got(*Json));
        }
        Out.resize(Json->size());
        for (size_t I = 0; I < Json->size(); ++I)
        {
            if (!(this->*ReadEntry)((*Json)[I], Pointer + IndexSegment(I), Out[I]))
            {
                return false;
            }
        }
        return true;
    }

    bool ReadLevelKeys(const FJson& Root, FLevelDescription& Level)
    {
        if (const FJson* Json = Find(Root, "name"))
        {
            if (!ReadString(*Json, "/name", Level.Name))
            {
                return false;
            }
            if (Level.Name.size() > 128)
            {
                return Fail("/name", "a level name has at most 128 bytes");
            }
        }
        if (const FJson* Json = Find(Root, "culture"))
        {
            if (!ReadString(*Json, "/culture", Level.Culture))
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
        if (const FJson* Json = Find(Root, "script"))
        {
            if (!ReadString(*Json, "/script", Level.Script))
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
        if (!ReadClass(Root, "gameMode", "", "BaseUmbrixGameMode", Level.GameMode))
        {
            return false;
        }
        if (const FJson* Json = Find(Root, "displayModes"))
        {
            if (!Json->is_array())
            {
                return Fail("/displayModes", "expected an array of display modes" + Got(*Json));
            }
            Level.DisplayModes.assign(Json->size(), {});
            for (size_t I = 0; I < Json->size(); ++I)
            {
                if (!ReadDisplayMode((*Json)[I], "/displayModes" + IndexSegment(I), Level.DisplayModes[I]))
                {
                    return false;
                }
            }
        }
        if (const FJson* Json = Find(Root, "displayModesFail"))
        {
            if (!ReadBool(*Json, "/displayModesFail", Level.bDisplayModesFail))
            {
                return false;
            }
        }
        if (const FJson* Json = Find(Root, "soundClasses"))
        {
            return ReadSoundClasses(*Json, Level.SoundClasses);
        }
        return true;
    }

    bool ReadDisplayMode(const FJson& Json, const FString& Pointer, FLevelDisplayMode& Out)
    {
        if (!CheckKeys(Json, Pointer, {"width", "height", "refreshRate"}))
        {
            return false;
        }
        const auto ReadSize = [&](const char* Key, uint32& Value)
        {
            const FJson* Field = Find(Json, Key);
            if (Field == nullptr)
            {
                return Fail(Pointer, FString("missing key '") + Key + "'");
            }
            return ReadUnsigned(*Field, Pointer + PointerSegment(Key), 1, MaxDisplayModeSize, Value);
        };
        if (!ReadSize("width", Out.Width) || !ReadSize("height", Out.Height))
        {
            return false;
        }
        const FJson* Rate = Find(Json, "refreshRate");
        return Rate == nullptr ||
               ReadUnsigned(*Rate, Pointer + "/refreshRate", 1, MaxDisplayModeRate, Out.RefreshRate);
    }

    bool ReadSoundClasses(const FJson& Json, std::vector<FString>& Out)
    {
        if (!Json.is_array())
        {
            return Fail("/soundClasses", "expected an array of sound class paths" + Got(Json));
        }
        std::unordered_map<FString, size_t> Seen;
        for (size_t I = 0; I < Json.size(); ++I)
        {
            const FString Pointer = "/soundClasses" + IndexSegment(I);
            FString Path;
            if (!ReadString(Json[I], Pointer, Path))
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
            const auto [It, bNew] = Seen.emplace(StringUtil::ToLowerCopy(Path), I);
            if (!bNew)
            {
                return Fail(Pointer, "the sound class '" + Path + "' is already listed at /soundClasses" +
                                         IndexSegment(It->second));
            }
            Out.push_back(std::move(Path));
        }
        return true;
    }

    bool ReadBox(const FJson& Json, const FString& Pointer, FLevelBox& Out)
    {
        return CheckKeys(Json, Pointer, {"center", "extent", "rotation"}) &&
               ReadOptional(Json, "center", Pointer, Out.Center, &FLevelReader::ReadLocation) &&
               ReadRequired(Json, "extent", Pointer, Out.Extent, &FLevelReader::ReadExtent) &&
               ReadOptional(Json, "rotation", Pointer, Out.Rotation, &FLevelReader::ReadRotation);
    }

    bool ReadNavArea(const FJson& Json, const FString& Pointer, FLevelNavArea& Out)
    {
        if (!CheckKeys(Json, Pointer, {"center", "extent", "area"}) ||
            !ReadOptional(Json, "center", Pointer, Out.Center, &FLevelReader::ReadLocation) ||
            !ReadRequired(Json, "extent", Pointer, Out.Extent, &FLevelReader::ReadExtent))
        {
            return false;
        }
        if (Find(Json, "area") == nullptr)
        {
            return Fail(Pointer, "missing key 'area' (a navigation area class, such as \"NavArea_Jump\")");
        }
        return ReadClass(Json, "area", Pointer, "", Out.Area);
    }

    bool ReadPlayer(const FJson& Root, FLevelDescription& Level)
    {
        const FJson* Json = Find(Root, "player");
        if (Json == nullptr)
        {
            return true;
        }
        FLevelPlayer& Player = Level.Player.emplace();
        return CheckKeys(*Json, "/player", {"class", "location", "rotation", "properties"}) &&
               ReadClass(*Json, "class", "/player", "UmbrixBaseCharacter", Player.Class) &&
               ReadOptional(*Json, "location", "/player", Player.Location, &FLevelReader::ReadLocation) &&
               ReadOptional(*Json, "rotation", "/player", Player.Rotation, &FLevelReader::ReadRotation) &&
               ReadProperties(*Json, "/player", Player.Properties);
    }

    bool ReadActor(const FJson& Json, const FString& Pointer, FLevelActor& Out)
    {
        if (!CheckKeys(Json, Pointer, {"name", "class", "location", "rotation", "extent", "properties"}) ||
            !ReadEntryName(Json, Pointer, Out.Name) ||
            !ReadClass(Json, "class", Pointer, "Actor", Out.Class) ||
            !ReadOptional(Json, "location", Pointer, Out.Location, &FLevelReader::ReadLocation) ||
            !ReadOptional(Json, "rotation", Pointer, Out.Rotation, &FLevelReader::ReadRotation))
        {
            return false;
        }
        if (const FJson* Extent = Find(Json, "extent"))
        {
            if (!ReadExtent(*Extent, Pointer + "/extent", Out.Extent.emplace()))
            {
                return false;
            }
        }
        return ReadProperties(Json, Pointer, Out.Properties);
    }

    bool ReadLift(const FJson& Json, const FString& Pointer, FLevelLift& Out)
    {
        if (!CheckKeys(Json, Pointer,
                       {"name", "class", "location", "rotation", "extent", "motion", "properties"}) ||
            !ReadEntryName(Json, Pointer, Out.Name) ||
            !ReadClass(Json, "class", Pointer, "LiftBase", Out.Class) ||
            !ReadOptional(Json, "location", Pointer, Out.Location, &FLevelReader::ReadLocation) ||
            !ReadOptional(Json, "rotation", Pointer, Out.Rotation, &FLevelReader::ReadRotation) ||
            !ReadRequired(Json, "extent", Pointer, Out.Extent, &FLevelReader::ReadExtent))
        {
            return false;
        }
        if (const FJson* Motion = Find(Json, "motion"))
        {
            const FString MotionPointer = Pointer + "/motion";
            FLevelLiftMotion& M = Out.Motion.emplace();
            if (!CheckKeys(*Motion, MotionPointer, {"offset", "period"}) ||
                !ReadRequired(*Motion, "offset", MotionPointer, M.Offset, &FLevelReader::ReadLocation))
            {
                return false;
            }
            const FJson* Period = Find(*Motion, "period");
            if (Period == nullptr)
            {
                return Fail(MotionPointer, "missing key 'period' (seconds for the way there and back)");
            }
            if (!ReadNumber(*Period, MotionPointer + "/period", 0., MaxLevelPeriod, "period", M.Period))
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

    bool ReadAICharacter(const FJson& Json, const FString& Pointer, FLevelAICharacter& Out)
    {
        if (!CheckKeys(
                Json, Pointer,
                {"name", "class", "controller", "location", "rotation", "behaviorTree", "properties"}) ||
            !ReadEntryName(Json, Pointer, Out.Name) ||
            !ReadClass(Json, "class", Pointer, "UmbrixBaseCharacter", Out.Class) ||
            !ReadClass(Json, "controller", Pointer, "AIController", Out.Controller) ||
            !ReadOptional(Json, "location", Pointer, Out.Location, &FLevelReader::ReadLocation) ||
            !ReadOptional(Json, "rotation", Pointer, Out.Rotation, &FLevelReader::ReadRotation))
        {
            return false;
        }
        if (const FJson* Tree = Find(Json, "behaviorTree"))
        {
            const FString TreePointer = Pointer + "/behaviorTree";
            if (!Tree->is_array())
            {
                return Fail(TreePointer, "expected an array of move tasks" + Got(*Tree));
            }
            Out.BehaviorTree.resize(Tree->size());
            for (size_t I = 0; I < Tree->size(); ++I)
            {
                if (!ReadMoveTask((*Tree)[I], TreePointer + IndexSegment(I), Out.BehaviorTree[I]))
                {
                    return false;
                }
            }
        }
        return ReadProperties(Json, Pointer, Out.Properties);
    }

    bool ReadMoveTask(const FJson& Json, const FString& Pointer, FLevelMoveTask& Out)
    {
        if (!CheckKeys(Json, Pointer, {"task", "goal", "acceptanceRadius"}) ||
            !ReadClass(Json, "task", Pointer, "BTTask_MoveTo", Out.Task) ||
            !ReadRequired(Json, "goal", Pointer, Out.Goal, &FLevelReader::ReadLocation))
        {
            return false;
        }
        const FJson* Radius = Find(Json, "acceptanceRadius");
        return Radius == nullptr || ReadNumber(*Radius, Pointer + "/acceptanceRadius", 0., MaxLevelCoordinate,
                                               "acceptance radius", Out.AcceptanceRadius);
    }

    FString FileName;
    std::string_view Text;
    FString Error;
    // Lower-case entry name -> the pointer of its first use.
    std::unordered_map<FString, FString> NamesSeen;
};

// ---------------------------------------------------------------------------------------------
// Class resolution

// Resolves Ref to a registered, instantiable class deriving from BaseName; Error on failure.
bool ResolveClass(FLevelClassRef& Ref, const char* BaseName, FString& Error)
{
    const UClass* Base = Registry::FindClass(BaseName);
    if (Base == nullptr)
    {
        Error =
            Ref.Source + ": the base class '" + BaseName + "' is not registered (is the game module loaded?)";
        return false;
    }
    UClass* Class = Registry::FindClass(Ref.Name);
    if (Class == nullptr)
    {
        std::vector<FString> Candidates;
        for (const UClass* Candidate : Registry::GetAllClasses())
        {
            if (Candidate->IsChildOf(Base))
            {
                Candidates.push_back(Candidate->GetName());
            }
        }
        Error = Ref.Source + ": unknown class '" + Ref.Name + "'" + SuggestName(Ref.Name, Candidates);
        return false;
    }
    if (!Class->IsChildOf(Base))
    {
        Error = Ref.Source + ": class '" + Class->GetName() + "' does not derive from " + BaseName;
        return false;
    }
    if (Class->HasAnyClassFlags(CLASS_Abstract) || Class->GetClassConstructor() == nullptr)
    {
        Error = Ref.Source + ": class '" + Class->GetName() + "' is abstract: it cannot be instantiated";
        return false;
    }
    Ref.Class = Class;
    return true;
}

bool ResolveWithProperties(FLevelClassRef& Ref, const char* BaseName, const FPropertyValues& Properties,
                           FString& Error)
{
    if (!ResolveClass(Ref, BaseName, Error))
    {
        return false;
    }
    Error = CheckPropertyValues(*Ref.Class, Properties);
    return Error.empty();
}

bool ResolveAll(FLevelDescription& Level, FString& Error)
{
    if (!ResolveClass(Level.GameMode, "GameMode", Error))
    {
        return false;
    }
    for (FLevelNavArea& Area : Level.NavAreas)
    {
        if (!ResolveClass(Area.Area, "NavArea", Error))
        {
            return false;
        }
    }
    if (Level.Player && !ResolveWithProperties(Level.Player->Class, "Pawn", Level.Player->Properties, Error))
    {
        return false;
    }
    for (FLevelActor& Actor : Level.Actors)
    {
        if (!ResolveWithProperties(Actor.Class, "Actor", Actor.Properties, Error))
        {
            return false;
        }
    }
    for (FLevelLift& Lift : Level.Lifts)
    {
        if (!ResolveWithProperties(Lift.Class, "LiftBase", Lift.Properties, Error))
        {
            return false;
        }
    }
    for (FLevelAICharacter& Character : Level.AI)
    {
        if (!ResolveWithProperties(Character.Class, "Pawn", Character.Properties, Error) ||
            !ResolveClass(Character.Controller, "AIController", Error))
        {
            return false;
        }
        for (FLevelMoveTask& Task : Character.BehaviorTree)
        {
            if (!ResolveClass(Task.Task, "BTTask_MoveTo", Error))
            {
                return false;
            }
        }
    }
    return true;
}
} // namespace

FString ResolveLevelClasses(FLevelDescription& Level)
{
    // Resolve a copy, so that a failure leaves the level as it was.
    FLevelDescription Resolved = Level;
    FString Error;
    if (!ResolveAll(Resolved, Error))
    {
        return Error;
    }
    Resolved.bClassesResolved = true;
    Level = std::move(Resolved);
    return {};
}

FLevelLoadResult ParseLevel(std::string_view Text, std::string_view FileName, ELevelClassCheck ClassCheck)
{
    const FString Name(FileName);
    if (Text.size() > MaxLevelFileSize)
    {
        return FLevelLoadResult::Failure(Name + ": the level is " + std::to_string(Text.size()) +
                                         " bytes long; level files may have at most " +
                                         std::to_string(MaxLevelFileSize) + " bytes (16 MiB)");
    }
    std::string_view Body = Text.starts_with(Utf8Bom) ? Text.substr(Utf8Bom.size()) : Text;
    if (StringUtil::Trim(Body).empty())
    {
        return FLevelLoadResult::Failure(Name + ": the file is empty (a level file holds one JSON object)");
    }
    if (const size_t Nul = Text.find('\0'); Nul != std::string_view::npos)
    {
        return FLevelLoadResult::Failure(AtPosition(Name, Text, Nul) +
                                         "not a text file: it holds a NUL byte (a level file is JSON text)");
    }
    if (const size_t Bad = FindInvalidUtf8(Text); Bad != std::string_view::npos)
    {
        static constexpr char Hex[] = "0123456789ABCDEF";
        const auto Byte = static_cast<uint8>(Text[Bad]);
        return FLevelLoadResult::Failure(AtPosition(Name, Text, Bad) + "not UTF-8 text: byte 0x" +
                                         Hex[Byte >> 4] + Hex[Byte & 0xF] + " (a level file is JSON text)");
    }

    FJson Root;
    FString Error;
    if (!ParseJson(Text, Name, Root, Error))
    {
        return FLevelLoadResult::Failure(Error);
    }
    FLevelReader Reader(Name, Text);
    FLevelDescription Level;
    if (!Reader.Read(Root, Level))
    {
        return FLevelLoadResult::Failure(Reader.GetError());
    }
    if (ClassCheck == ELevelClassCheck::Now)
    {
        if (FString ClassError = ResolveLevelClasses(Level); !ClassError.empty())
        {
            return FLevelLoadResult::Failure(ClassError);
        }
    }
    return FLevelLoadResult::Success(std::move(Level));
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
        return FLevelLoadResult::Failure(Name + ": no such level file");
    case ERegularFileError::IsFolder:
        return FLevelLoadResult::Failure(Name + ": is a folder, not a level file");
    case ERegularFileError::NotRegular:
        return FLevelLoadResult::Failure(Name + ": not a regular file (a FIFO or a device); not read");
    case ERegularFileError::TooLarge:
        return FLevelLoadResult::Failure(Name + ": the file is larger than the " +
                                         std::to_string(MaxLevelFileSize) +
                                         " bytes (16 MiB) a level file may have");
    case ERegularFileError::CannotRead:
        return FLevelLoadResult::Failure(Name + ": cannot be read (" + Read.Why + ")");
    }
    const FString& Text = Read.Text;

    FLevelLoadResult Result = ParseLevel(Text, Name, ClassCheck);
    if (Result && !Result.Get().ScriptPath.empty())
    {
        const std::filesystem::path& Script = Result.Get().ScriptPath;
        std::error_code Code;
        const auto Status = std::filesystem::status(Script, Code);
        if (std::filesystem::exists(Status) && !std::filesystem::is_regular_file(Status))
        {
            return FLevelLoadResult::Failure(Name + ": /script: '" + Script.string() +
                                             "' is not a regular file (a FIFO, a device or a folder); not read");
        }
        if (!std::filesystem::is_regular_file(Status))
        {
            return FLevelLoadResult::Failure(Name + ": /script: no such script file '" + Script.string() +
                                             "'");
        }
    }
    return Result;
}
