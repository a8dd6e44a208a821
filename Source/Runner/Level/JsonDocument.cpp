#include "Runner/Level/JsonDocument.h"

#include "Engine/Core/Utf8.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace LevelJson
{
namespace
{
// As LevelJson.cpp checks it: deeper nesting than any level needs is refused.
constexpr int MaxDepth = 64;
// Objects with more members than this are checked for a repeated key by sorting their keys.
constexpr uint32 MaxPairwiseKeyCheck = 16;

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

} // namespace

// Recursive descent over the text, appending nodes in document order. Every function returns
// false at the first byte that is not JSON the level parser accepts; the caller then discards
// the document (FJsonDocument::Explain says why).
class FJsonParser
{
public:
    FJsonParser(FJsonDocument& InDocument, std::string_view InText)
        : Document(InDocument), Nodes(InDocument.Nodes), Text(InText)
    {
    }

    bool Run()
    {
        // The JSON library skips a UTF-8 byte order mark at the start.
        At = Text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
        if (!ParseValue(0))
        {
            return false;
        }
        SkipSpace();
        return At == Text.size();
    }

private:
    using FNode = FJsonDocument::FNode;

    void SkipSpace()
    {
        while (At < Text.size() &&
               (Text[At] == ' ' || Text[At] == '\n' || Text[At] == '\r' || Text[At] == '\t'))
        {
            ++At;
        }
    }

    uint32 Push(EJsonType Type, size_t Offset)
    {
        FNode& Node = Nodes.emplace_back();
        Node.Type = Type;
        Node.bUnescaped = false;
        Node.Offset = static_cast<uint32>(Offset);
        Node.Unsigned = 0;
        return static_cast<uint32>(Nodes.size() - 1);
    }

    bool Literal(std::string_view Word, EJsonType Type, bool Value)
    {
        if (Text.substr(At, Word.size()) != Word)
        {
            return false;
        }
        Nodes[Push(Type, At)].Bool = Value;
        At += Word.size();
        return true;
    }

    // Depth: the containers open around the value.
    bool ParseValue(int Depth)
    {
        SkipSpace();
        if (At >= Text.size())
        {
            return false;
        }
        switch (Text[At])
        {
        case '{':
            return ParseContainer(Depth, EJsonType::Object);
        case '[':
            return ParseContainer(Depth, EJsonType::Array);
        case '"':
            return ParseString();
        case 't':
            return Literal("true", EJsonType::Boolean, true);
        case 'f':
            return Literal("false", EJsonType::Boolean, false);
        case 'n':
            return Literal("null", EJsonType::Null, false);
        default:
            return ParseNumber();
        }
    }

    bool ParseContainer(int Depth, EJsonType Type)
    {
        if (Depth >= MaxDepth)
        {
            return false;
        }
        const bool bObject = Type == EJsonType::Object;
        const char Close = bObject ? '}' : ']';
        const uint32 Self = Push(Type, At);
        ++At;
        SkipSpace();
        uint32 Count = 0;
        if (At < Text.size() && Text[At] == Close)
        {
            ++At;
        }
        else
        {
            for (;;)
            {
                if (bObject)
                {
                    SkipSpace();
                    if (At >= Text.size() || Text[At] != '"' || !ParseString())
                    {
                        return false;
                    }
                    SkipSpace();
                    if (At >= Text.size() || Text[At] != ':')
                    {
                        return false;
                    }
                    ++At;
                }
                if (!ParseValue(Depth + 1))
                {
                    return false;
                }
                ++Count;
                SkipSpace();
                if (At >= Text.size())
                {
                    return false;
                }
                if (Text[At] == ',')
                {
                    ++At;
                    continue;
                }
                if (Text[At] != Close)
                {
                    return false;
                }
                ++At;
                break;
            }
        }
        FNode& Node = Nodes[Self];
        Node.Container.End = static_cast<uint32>(Nodes.size());
        Node.Container.Count = Count;
        return !bObject || !HasRepeatedKey(Self);
    }

    bool HasRepeatedKey(uint32 Object)
    {
        const uint32 End = Nodes[Object].Container.End;
        Keys.clear();
        for (uint32 Key = Object + 1; Key < End; Key = Document.After(Key + 1))
        {
            Keys.push_back(Document.StringOf(Nodes[Key]));
        }
        if (Keys.size() <= MaxPairwiseKeyCheck)
        {
            for (size_t I = 1; I < Keys.size(); ++I)
            {
                if (std::find(Keys.begin(), Keys.begin() + static_cast<std::ptrdiff_t>(I), Keys[I]) !=
                    Keys.begin() + static_cast<std::ptrdiff_t>(I))
                {
                    return true;
                }
            }
            return false;
        }
        std::sort(Keys.begin(), Keys.end());
        return std::adjacent_find(Keys.begin(), Keys.end()) != Keys.end();
    }

    // A string at At (its opening quote): a view into the text when it holds no escape, else
    // its unescaped bytes in the document's buffer.
    bool ParseString()
    {
        const uint32 Self = Push(EJsonType::String, At);
        const size_t Start = ++At;
        while (At < Text.size())
        {
            const auto C = static_cast<uint8>(Text[At]);
            if (C == '"')
            {
                FNode& Node = Nodes[Self];
                Node.String.Begin = static_cast<uint32>(Start);
                Node.String.Length = static_cast<uint32>(At - Start);
                ++At;
                return true;
            }
            if (C == '\\')
            {
                return ParseEscapedString(Self, Start);
            }
            if (!StepCharacter(C))
            {
                return false;
            }
        }
        return false;
    }

    // One unescaped character at At (not a quote or a backslash); false for a control byte or
    // a byte that starts no well-formed UTF-8 sequence.
    bool StepCharacter(uint8 C)
    {
        if (C < 0x20)
        {
            return false;
        }
        if (C < 0x80)
        {
            ++At;
            return true;
        }
        const size_t Length = Utf8::SequenceLength(Text, At);
        At += Length;
        return Length != 0;
    }

    bool ParseEscapedString(uint32 Self, size_t Start)
    {
        std::string& Out = Document.Unescaped;
        const size_t Begin = Out.size();
        Out.append(Text.substr(Start, At - Start));
        while (At < Text.size())
        {
            const auto C = static_cast<uint8>(Text[At]);
            if (C == '"')
            {
                FNode& Node = Nodes[Self];
                Node.bUnescaped = true;
                Node.String.Begin = static_cast<uint32>(Begin);
                Node.String.Length = static_cast<uint32>(Out.size() - Begin);
                ++At;
                return true;
            }
            if (C != '\\')
            {
                const size_t From = At;
                if (!StepCharacter(C))
                {
                    return false;
                }
                Out.append(Text.substr(From, At - From));
                continue;
            }
            if (++At >= Text.size())
            {
                return false;
            }
            switch (Text[At++])
            {
            case '"':
                Out += '"';
                break;
            case '\\':
                Out += '\\';
                break;
            case '/':
                Out += '/';
                break;
            case 'b':
                Out += '\b';
                break;
            case 'f':
                Out += '\f';
                break;
            case 'n':
                Out += '\n';
                break;
            case 'r':
                Out += '\r';
                break;
            case 't':
                Out += '\t';
                break;
            case 'u':
            {
                uint32 CodePoint = 0;
                if (!ReadHex4(CodePoint))
                {
                    return false;
                }
                if (CodePoint >= 0xD800 && CodePoint <= 0xDBFF)
                {
                    // A high surrogate must be followed by an escaped low one.
                    uint32 Low = 0;
                    if (Text.substr(At, 2) != "\\u")
                    {
                        return false;
                    }
                    At += 2;
                    if (!ReadHex4(Low) || Low < 0xDC00 || Low > 0xDFFF)
                    {
                        return false;
                    }
                    CodePoint = 0x10000 + ((CodePoint - 0xD800) << 10) + (Low - 0xDC00);
                }
                else if (CodePoint >= 0xDC00 && CodePoint <= 0xDFFF)
                {
                    return false;
                }
                Utf8::Append(Out, CodePoint);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    bool ReadHex4(uint32& Out)
    {
        if (At + 4 > Text.size())
        {
            return false;
        }
        for (size_t I = 0; I < 4; ++I)
        {
            const int Digit = HexDigitValue(Text[At + I]);
            if (Digit < 0)
            {
                return false;
            }
            Out = (Out << 4) | static_cast<uint32>(Digit);
        }
        At += 4;
        return true;
    }

    size_t SkipDigits()
    {
        const size_t Start = At;
        while (At < Text.size() && IsDigit(Text[At]))
        {
            ++At;
        }
        return At - Start;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? as the JSON library reads it: an integer is
    // unsigned unless it has a minus sign; one that does not fit in 64 bits is read as a double;
    // a double that overflows is refused.
    bool ParseNumber()
    {
        const size_t Start = At;
        const bool bNegative = Text[At] == '-';
        At += bNegative ? 1 : 0;
        if (At >= Text.size() || !IsDigit(Text[At]))
        {
            return false;
        }
        const size_t IntegerStart = At;
        if (Text[At] == '0')
        {
            ++At;
        }
        else
        {
            SkipDigits();
        }
        const size_t IntegerEnd = At;
        bool bInteger = true;
        if (At < Text.size() && Text[At] == '.')
        {
            bInteger = false;
            ++At;
            if (SkipDigits() == 0)
            {
                return false;
            }
        }
        if (At < Text.size() && (Text[At] == 'e' || Text[At] == 'E'))
        {
            bInteger = false;
            ++At;
            if (At < Text.size() && (Text[At] == '+' || Text[At] == '-'))
            {
                ++At;
            }
            if (SkipDigits() == 0)
            {
                return false;
            }
        }
        const std::string_view Token = Text.substr(Start, At - Start);
        FNode& Node = Nodes[Push(EJsonType::Float, Start)];
        if (bInteger)
        {
            uint64 Magnitude = 0;
            bool bFits = true;
            for (size_t I = IntegerStart; I < IntegerEnd && bFits; ++I)
            {
                const auto Digit = static_cast<uint64>(Text[I] - '0');
                bFits = Magnitude <= (std::numeric_limits<uint64>::max() - Digit) / 10;
                Magnitude = Magnitude * 10 + Digit;
            }
            constexpr uint64 MinMagnitude = uint64(1) << 63; // of the most negative int64
            if (bFits && !bNegative)
            {
                Node.Type = EJsonType::Unsigned;
                Node.Unsigned = Magnitude;
                return true;
            }
            if (bFits && Magnitude <= MinMagnitude)
            {
                Node.Type = EJsonType::Integer;
                Node.Integer = Magnitude == MinMagnitude ? std::numeric_limits<int64>::min()
                                                         : -static_cast<int64>(Magnitude);
                return true;
            }
        }
        double Value = 0.;
        const auto [End, Error] = std::from_chars(Token.data(), Token.data() + Token.size(), Value);
        if (Error == std::errc::result_out_of_range)
        {
            // Beyond the doubles: refused when it is too large (an overflow, as the JSON library
            // reports it), zero of its sign when too small (as strtod reads it).
            if (JsonNumberOverflows(Token))
            {
                return false;
            }
            Value = bNegative ? -0. : 0.;
        }
        else if (Error != std::errc() || End != Token.data() + Token.size() || !std::isfinite(Value))
        {
            return false;
        }
        Node.Float = Value;
        return true;
    }

    FJsonDocument& Document;
    std::vector<FNode>& Nodes;
    std::string_view Text;
    size_t At = 0;
    std::vector<std::string_view> Keys; // scratch of the repeated key check
};

bool JsonNumberOverflows(std::string_view Token)
{
    double Value = 0.;
    const auto [End, Error] = std::from_chars(Token.data(), Token.data() + Token.size(), Value);
    if (Error == std::errc())
    {
        return !std::isfinite(Value);
    }
    if (Error != std::errc::result_out_of_range)
    {
        return false;
    }
    // Out of range either way: too large when the magnitude is at least 1, which its decimal
    // exponent counted from the first significant digit tells.
    size_t I = Token.starts_with('-') ? 1 : 0;
    int64 Leading = 0; // digits before the point from the first nonzero one, or minus the zeros after it
    while (I < Token.size() && Token[I] == '0')
    {
        ++I;
    }
    const size_t Significant = I;
    while (I < Token.size() && IsDigit(Token[I]))
    {
        ++I;
    }
    Leading = static_cast<int64>(I - Significant);
    if (I < Token.size() && Token[I] == '.')
    {
        ++I;
        if (Leading == 0)
        {
            for (; I < Token.size() && Token[I] == '0'; ++I)
            {
                --Leading;
            }
        }
        while (I < Token.size() && IsDigit(Token[I]))
        {
            ++I;
        }
    }
    int64 Exponent = 0;
    if (I < Token.size() && (Token[I] == 'e' || Token[I] == 'E'))
    {
        ++I;
        const bool bMinus = I < Token.size() && Token[I] == '-';
        I += I < Token.size() && (Token[I] == '-' || Token[I] == '+') ? 1 : 0;
        for (; I < Token.size() && IsDigit(Token[I]); ++I)
        {
            Exponent = std::min<int64>(Exponent * 10 + (Token[I] - '0'), int64(1) << 40);
        }
        Exponent = bMinus ? -Exponent : Exponent;
    }
    return Leading + Exponent > 0;
}

bool FJsonDocument::Parse(std::string_view InText)
{
    Nodes.clear();
    Unescaped.clear();
    Text = InText;
    if (InText.size() >= std::numeric_limits<uint32>::max())
    {
        return false;
    }
    // Every node (a value or a key) but the first follows a '[', '{', ',' or ':'. Counted
    // anywhere, in strings too, they bound the nodes from above, near their real number (a level
    // of long strings has far fewer nodes than bytes), so the nodes are allocated once and never
    // moved, at the cost of one quick pass over the text.
    // (By a table: a loop of byte compares is three times slower where it is not vectorised.)
    static constexpr std::array<uint8, 256> Separates = []
    {
        std::array<uint8, 256> Table{};
        for (const char C : {',', ':', '[', '{'})
        {
            Table[static_cast<uint8>(C)] = 1;
        }
        return Table;
    }();
    // Four sums, so that the lookups do not wait on one another.
    const auto* const Bytes = reinterpret_cast<const uint8*>(InText.data());
    size_t Sum0 = 1, Sum1 = 0, Sum2 = 0, Sum3 = 0;
    size_t At = 0;
    for (; At + 4 <= InText.size(); At += 4)
    {
        Sum0 += Separates[Bytes[At]];
        Sum1 += Separates[Bytes[At + 1]];
        Sum2 += Separates[Bytes[At + 2]];
        Sum3 += Separates[Bytes[At + 3]];
    }
    for (; At < InText.size(); ++At)
    {
        Sum0 += Separates[Bytes[At]];
    }
    const size_t Bound = Sum0 + Sum1 + Sum2 + Sum3;
    Nodes.reserve(Bound);
    FJsonParser Parser(*this, InText);
    if (!Parser.Run())
    {
        Nodes.clear();
        Unescaped.clear();
        return false;
    }
    return true;
}

const char* FJsonValue::TypeName() const
{
    switch (GetType())
    {
    case EJsonType::Null:
        return "null";
    case EJsonType::Boolean:
        return "boolean";
    case EJsonType::String:
        return "string";
    case EJsonType::Array:
        return "array";
    case EJsonType::Object:
        return "object";
    default:
        return "number";
    }
}

bool FJsonValue::GetBool() const
{
    return IsBoolean() && Document->Node(Index).Bool;
}

int64 FJsonValue::GetInt64() const
{
    const auto& N = Document->Node(Index);
    switch (N.Type)
    {
    case EJsonType::Integer:
        return N.Integer;
    case EJsonType::Unsigned:
        return static_cast<int64>(N.Unsigned);
    case EJsonType::Float:
        return N.Float > -9.2e18 && N.Float < 9.2e18 ? static_cast<int64>(N.Float) : 0;
    default:
        return 0;
    }
}

uint64 FJsonValue::GetUInt64() const
{
    const auto& N = Document->Node(Index);
    switch (N.Type)
    {
    case EJsonType::Integer:
        return static_cast<uint64>(N.Integer);
    case EJsonType::Unsigned:
        return N.Unsigned;
    case EJsonType::Float:
        return N.Float >= 0. && N.Float < 1.8e19 ? static_cast<uint64>(N.Float) : 0;
    default:
        return 0;
    }
}

double FJsonValue::GetDouble() const
{
    const auto& N = Document->Node(Index);
    switch (N.Type)
    {
    case EJsonType::Integer:
        return static_cast<double>(N.Integer);
    case EJsonType::Unsigned:
        return static_cast<double>(N.Unsigned);
    case EJsonType::Float:
        return N.Float;
    default:
        return 0.;
    }
}

std::string_view FJsonValue::GetString() const
{
    return IsString() ? Document->StringOf(Document->Node(Index)) : std::string_view();
}

size_t FJsonValue::GetOffset() const
{
    return Document->Node(Index).Offset;
}

FJsonValue FJsonValue::Find(std::string_view Key) const
{
    if (!IsObject())
    {
        return {};
    }
    for (FJsonValue Member = First(); Member.IsValid(); Member = Member.Next())
    {
        if (Member.GetKey() == Key)
        {
            return Member;
        }
    }
    return {};
}

size_t FJsonValue::GetKeyOffset() const
{
    return bMember ? Document->Node(Index - 1).Offset : 0;
}

bool FJsonValue::IsKeyEscaped() const
{
    return bMember && Document->Node(Index - 1).bUnescaped;
}

nlohmann::ordered_json FJsonValue::ToJson() const
{
    using FJson = nlohmann::ordered_json;
    const auto& N = Document->Node(Index);
    switch (N.Type)
    {
    case EJsonType::Null:
        return nullptr;
    case EJsonType::Boolean:
        return N.Bool;
    case EJsonType::Integer:
        return FJson(static_cast<FJson::number_integer_t>(N.Integer));
    case EJsonType::Unsigned:
        return FJson(static_cast<FJson::number_unsigned_t>(N.Unsigned));
    case EJsonType::Float:
        return FJson(static_cast<FJson::number_float_t>(N.Float));
    case EJsonType::String:
        return FJson(std::string(GetString()));
    case EJsonType::Array:
    {
        FJson Array = FJson::array();
        for (FJsonValue Element = First(); Element.IsValid(); Element = Element.Next())
        {
            Array.push_back(Element.ToJson());
        }
        return Array;
    }
    case EJsonType::Object:
    {
        FJson Object = FJson::object();
        for (FJsonValue Member = First(); Member.IsValid(); Member = Member.Next())
        {
            Object[std::string(Member.GetKey())] = Member.ToJson();
        }
        return Object;
    }
    }
    return nullptr;
}

FString FJsonValue::Dump() const
{
    // The scalars most property values are, printed as the library prints them (integers in
    // plain decimal) without building its value first.
    switch (GetType())
    {
    case EJsonType::Null:
        return "null";
    case EJsonType::Boolean:
        return GetBool() ? "true" : "false";
    case EJsonType::Integer:
        return std::to_string(GetInt64());
    case EJsonType::Unsigned:
        return std::to_string(GetUInt64());
    default:
        return ToJson().dump();
    }
}
} // namespace LevelJson
