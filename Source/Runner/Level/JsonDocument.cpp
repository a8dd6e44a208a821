#include "Runner/Level/JsonDocument.h"

#include "Engine/Core/Utf8.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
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
    FJsonParser(FJsonDocument& InDocument, std::string_view InText) : Document(InDocument), Text(InText) {}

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
    using EKind = FJsonDocument::EKind;

    void SkipSpace()
    {
        while (At < Text.size() &&
               (Text[At] == ' ' || Text[At] == '\n' || Text[At] == '\r' || Text[At] == '\t'))
        {
            ++At;
        }
    }

    // Appends a slot of Kind for the value at Offset. Slots never move, so the reference stays
    // good while the document lives.
    FNode& Push(EKind Kind, size_t Offset, uint32 Payload = 0)
    {
        if (Free == ChunkEnd)
        {
            constexpr size_t ChunkSize = size_t(1) << FJsonDocument::ChunkShift;
            Document.Chunks.push_back(std::make_unique_for_overwrite<FNode[]>(ChunkSize));
            Free = Document.Chunks.back().get();
            ChunkEnd = Free + ChunkSize;
        }
        ++Document.NodeCount;
        FNode& Node = *Free++;
        Node = {static_cast<uint32>(Offset) << FJsonDocument::KindBits | static_cast<uint32>(Kind), Payload};
        return Node;
    }

    // A wide value: its slot, then a second holding Bytes.
    void PushWide(EKind Kind, size_t Offset, uint64 Bytes)
    {
        Push(Kind, Offset);
        FNode& Second = Push(EKind::Null, 0);
        Second = {static_cast<uint32>(Bytes), static_cast<uint32>(Bytes >> 32)};
    }

    bool Literal(std::string_view Word, EKind Kind)
    {
        if (Text.substr(At, Word.size()) != Word)
        {
            return false;
        }
        Push(Kind, At);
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
            return ParseContainer(Depth, EKind::Object);
        case '[':
            return ParseContainer(Depth, EKind::Array);
        case '"':
            return ParseString();
        case 't':
            return Literal("true", EKind::True);
        case 'f':
            return Literal("false", EKind::False);
        case 'n':
            return Literal("null", EKind::Null);
        default:
            return ParseNumber();
        }
    }

    bool ParseContainer(int Depth, EKind Kind)
    {
        if (Depth >= MaxDepth)
        {
            return false;
        }
        const bool bObject = Kind == EKind::Object;
        const char Close = bObject ? '}' : ']';
        const uint32 Self = Document.NodeCount;
        FNode& SelfNode = Push(Kind, At);
        FNode& CountNode = Push(EKind::Null, 0); // its count, once known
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
        SelfNode.Payload = Document.NodeCount;
        CountNode.Head = Count;
        return !bObject || !HasRepeatedKey(Self, SelfNode.Payload);
    }

    // Whether the object at Object (its slots ending before End) has a key twice.
    bool HasRepeatedKey(uint32 Object, uint32 End)
    {
        Keys.clear();
        for (uint32 Key = Object + 2; Key < End; Key = Document.After(Key + 1))
        {
            Keys.push_back(Document.StringOf(Key));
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
        FNode& Self = Push(EKind::String, At);
        const size_t Start = ++At;
        while (At < Text.size())
        {
            const auto C = static_cast<uint8>(Text[At]);
            if (C == '"')
            {
                Self.Payload = static_cast<uint32>(At - Start);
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

    bool ParseEscapedString(FNode& Self, size_t Start)
    {
        std::string& Out = Document.Unescaped;
        const size_t Begin = Out.size();
        Out.append(Text.substr(Start, At - Start));
        while (At < Text.size())
        {
            const auto C = static_cast<uint8>(Text[At]);
            if (C == '"')
            {
                Self.Head = (Self.Head & ~((1u << FJsonDocument::KindBits) - 1)) |
                            static_cast<uint32>(EKind::Escaped);
                Self.Payload = static_cast<uint32>(Document.Escapes.size());
                Document.Escapes.push_back(
                    {static_cast<uint32>(Begin), static_cast<uint32>(Out.size() - Begin)});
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
            constexpr uint64 Small = std::numeric_limits<uint32>::max();
            if (bFits && Magnitude <= Small)
            {
                Push(bNegative ? EKind::Negative32 : EKind::Unsigned32, Start,
                     static_cast<uint32>(Magnitude));
                return true;
            }
            if (bFits && !bNegative)
            {
                PushWide(EKind::Unsigned64, Start, Magnitude);
                return true;
            }
            if (bFits && Magnitude <= MinMagnitude)
            {
                // Two's complement: the int64 -Magnitude, the most negative one included.
                PushWide(EKind::Integer64, Start, ~Magnitude + 1);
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
        PushWide(EKind::Float, Start, std::bit_cast<uint64>(Value));
        return true;
    }

    FJsonDocument& Document;
    FNode* Free = nullptr; // the next slot of the last chunk
    FNode* ChunkEnd = nullptr;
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
    Chunks.clear();
    NodeCount = 0;
    Escapes.clear();
    Unescaped.clear();
    bReleased = false;
    Text = InText;
    if (InText.size() > MaxTextSize)
    {
        return false;
    }
    FJsonParser Parser(*this, InText);
    if (!Parser.Run())
    {
        Chunks.clear();
        NodeCount = 0;
        Escapes.clear();
        Unescaped.clear();
        return false;
    }
    return true;
}

void FJsonDocument::Release(const FJsonValue& Container, const FJsonValue& Through)
{
    if (Container.Document != this || !Container.IsValid() || !IsContainer(KindOf(Node(Container.Index))) ||
        !Through.IsValid() || Through.ParentEnd != Node(Container.Index).Payload)
    {
        return;
    }
    // The chunks wholly after the container's own two slots and before the value after Through.
    // Releases come in order, so the walk back stops at the first chunk already freed.
    const uint32 Begin = Container.Index + 2;
    const uint32 End = After(Through.Index);
    const uint32 FirstChunk = (Begin + ChunkMask) >> ChunkShift;
    for (uint32 Chunk = End >> ChunkShift; Chunk-- > FirstChunk && Chunks[Chunk];)
    {
        Chunks[Chunk].reset();
        bReleased = true;
    }
}

uint64 FJsonDocument::WideOf(uint32 Index) const
{
    const FNode& Second = Node(Index + 1);
    return uint64(Second.Head) | uint64(Second.Payload) << 32;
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
    return Document != nullptr && FJsonDocument::KindOf(Document->Node(Index)) == FJsonDocument::EKind::True;
}

int64 FJsonValue::GetInt64() const
{
    using EKind = FJsonDocument::EKind;
    const auto& N = Document->Node(Index);
    switch (FJsonDocument::KindOf(N))
    {
    case EKind::Unsigned32:
        return static_cast<int64>(N.Payload);
    case EKind::Negative32:
        return -static_cast<int64>(N.Payload);
    case EKind::Unsigned64:
    case EKind::Integer64:
        return static_cast<int64>(Document->WideOf(Index));
    case EKind::Float:
    {
        const double Float = GetDouble();
        return Float > -9.2e18 && Float < 9.2e18 ? static_cast<int64>(Float) : 0;
    }
    default:
        return 0;
    }
}

uint64 FJsonValue::GetUInt64() const
{
    using EKind = FJsonDocument::EKind;
    const auto& N = Document->Node(Index);
    switch (FJsonDocument::KindOf(N))
    {
    case EKind::Unsigned32:
        return N.Payload;
    case EKind::Negative32:
        return static_cast<uint64>(-static_cast<int64>(N.Payload));
    case EKind::Unsigned64:
    case EKind::Integer64:
        return Document->WideOf(Index);
    case EKind::Float:
    {
        const double Float = GetDouble();
        return Float >= 0. && Float < 1.8e19 ? static_cast<uint64>(Float) : 0;
    }
    default:
        return 0;
    }
}

double FJsonValue::GetDouble() const
{
    using EKind = FJsonDocument::EKind;
    const auto& N = Document->Node(Index);
    switch (FJsonDocument::KindOf(N))
    {
    case EKind::Unsigned32:
        return static_cast<double>(N.Payload);
    case EKind::Negative32:
        return -static_cast<double>(N.Payload);
    case EKind::Unsigned64:
        return static_cast<double>(Document->WideOf(Index));
    case EKind::Integer64:
        return static_cast<double>(static_cast<int64>(Document->WideOf(Index)));
    case EKind::Float:
        return std::bit_cast<double>(Document->WideOf(Index));
    default:
        return 0.;
    }
}

std::string_view FJsonValue::GetString() const
{
    return IsString() ? Document->StringOf(Index) : std::string_view();
}

size_t FJsonValue::GetOffset() const
{
    return Document->Node(Index).Head >> FJsonDocument::KindBits;
}

FJsonValue FJsonValue::Find(std::string_view Key) const
{
    if (!IsObject())
    {
        return {};
    }
    // The reader's most frequent call: the keys' slots read directly, an escaped key's text
    // through its span.
    const FJsonDocument& D = *Document;
    const uint32 End = D.Node(Index).Payload;
    for (uint32 At = Index + 2; At < End; At = D.After(At + 1))
    {
        const FJsonDocument::FNode& K = D.Node(At);
        const bool bMatch =
            FJsonDocument::KindOf(K) == FJsonDocument::EKind::String
                ? K.Payload == Key.size() &&
                      (Key.empty() || std::memcmp(D.Text.data() + (K.Head >> FJsonDocument::KindBits) + 1,
                                                  Key.data(), Key.size()) == 0)
                : D.StringOf(At) == Key;
        if (bMatch)
        {
            return FJsonValue(&D, At + 1, End, true);
        }
    }
    return {};
}

size_t FJsonValue::GetKeyOffset() const
{
    return bMember ? Document->Node(Index - 1).Head >> FJsonDocument::KindBits : 0;
}

bool FJsonValue::IsKeyEscaped() const
{
    return bMember && FJsonDocument::KindOf(Document->Node(Index - 1)) == FJsonDocument::EKind::Escaped;
}

nlohmann::ordered_json FJsonValue::ToJson() const
{
    using FJson = nlohmann::ordered_json;
    switch (GetType())
    {
    case EJsonType::Null:
        return nullptr;
    case EJsonType::Boolean:
        return GetBool();
    case EJsonType::Integer:
        return FJson(static_cast<FJson::number_integer_t>(GetInt64()));
    case EJsonType::Unsigned:
        return FJson(static_cast<FJson::number_unsigned_t>(GetUInt64()));
    case EJsonType::Float:
        return FJson(static_cast<FJson::number_float_t>(GetDouble()));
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
