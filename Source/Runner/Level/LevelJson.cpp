#include "Runner/Level/LevelJson.h"

#include "Engine/Core/Utf8.h"
#include "Runner/Level/JsonPointer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace
{
using LevelJson::FJson;
using LevelJson::Utf8Bom;

// Deeper nesting than any level needs (a property holding arrays of records) is refused before
// anything recursive sees it.
constexpr int MaxJsonDepth = 64;

// ---------------------------------------------------------------------------------------------
// Text checks and positions

struct FTextPosition
{
    size_t Line = 1;
    size_t Column = 1;
};

// Moves Line and Column over the bytes [From, To) of Text: a line feed starts a line, every
// byte but a UTF-8 continuation byte is a column.
void AdvancePosition(std::string_view Text, size_t From, size_t To, size_t& Line, size_t& Column)
{
    if (To <= From)
    {
        return;
    }
    // Only the bytes after the last line feed count as columns; the lines are found with memchr.
    const char* const Begin = Text.data() + From;
    const char* const End = Text.data() + To;
    const char* LineStart = Begin;
    for (const char* Feed = Begin;
         (Feed = static_cast<const char*>(std::memchr(Feed, '\n', static_cast<size_t>(End - Feed)))) !=
         nullptr;)
    {
        ++Line;
        Column = 1;
        LineStart = ++Feed;
    }
    const char* I = LineStart;
    // Eight ASCII bytes at a time (no byte with its high bit set: no continuation byte).
    for (uint64 Word = 0; End - I >= 8; I += 8)
    {
        std::memcpy(&Word, I, sizeof(Word));
        if ((Word & 0x8080808080808080ull) != 0)
        {
            break;
        }
        Column += 8;
    }
    for (; I < End; ++I)
    {
        if ((static_cast<uint8>(*I) & 0xC0) != 0x80) // not a UTF-8 continuation byte
        {
            ++Column;
        }
    }
}

// Line and column (from 1, in characters) of the byte at Offset; a byte order mark takes no
// column.
FTextPosition PositionAt(std::string_view Text, size_t Offset)
{
    FTextPosition Position;
    const size_t Start = Text.starts_with(Utf8Bom) ? Utf8Bom.size() : 0;
    AdvancePosition(Text, Start, std::min(Offset, Text.size()), Position.Line, Position.Column);
    return Position;
}

FString FormatPosition(std::string_view FileName, size_t Line, size_t Column)
{
    return FString(FileName) + ":" + std::to_string(Line) + ":" + std::to_string(Column) + ": ";
}

FString AtPosition(std::string_view FileName, std::string_view Text, size_t Offset)
{
    const FTextPosition P = PositionAt(Text, Offset);
    return FormatPosition(FileName, P.Line, P.Column);
}

// Offset of the first byte that is not well-formed UTF-8 (overlong forms, surrogates and code
// points above U+10FFFF included), or npos.
size_t FindInvalidUtf8(std::string_view Text)
{
    size_t I = 0;
    while (I < Text.size())
    {
        // Eight ASCII bytes at a time: level text is almost all ASCII.
        uint64 Word = 0;
        if (I + sizeof(Word) <= Text.size() &&
            (std::memcpy(&Word, Text.data() + I, sizeof(Word)), (Word & 0x8080808080808080ull) == 0))
        {
            I += sizeof(Word);
            continue;
        }
        const auto Lead = static_cast<uint8>(Text[I]);
        if (Lead < 0x80)
        {
            ++I;
            continue;
        }
        const size_t Length = Utf8::SequenceLength(Text, I);
        if (Length == 0)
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

// ---------------------------------------------------------------------------------------------
// Where a JSON pointer's value starts in the text

// A pointer segment's key or index: "~1" is '/', "~0" (and '~' before any other character) '~'.
FString UnescapeSegment(std::string_view Segment)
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

// Splits the first segment off Pointer (which starts with '/'), unescaped.
FString TakeSegment(std::string_view& Pointer)
{
    Pointer.remove_prefix(1);
    const size_t End = std::min(Pointer.find('/'), Pointer.size());
    FString Segment = UnescapeSegment(Pointer.substr(0, End));
    Pointer.remove_prefix(End);
    return Segment;
}

// A string's text as the pointer walk compares keys, from its opening quote at Text[At]: the
// two-character escapes undone, \uXXXX kept as written (so such a key is not found and its
// parent is reported). At is left after the closing quote.
FString ReadKeyText(std::string_view Text, size_t& At)
{
    FString Out;
    for (++At; At < Text.size() && Text[At] != '"'; ++At)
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
            const FString Segment = TakeSegment(Pointer);
            if (!Enter(Segment))
            {
                break;
            }
            Found = At;
        }
        return Found;
    }

private:
    bool AtEnd() const { return At >= Text.size(); }

    void SkipSpace()
    {
        while (!AtEnd() && (Text[At] == ' ' || Text[At] == '\t' || Text[At] == '\n' || Text[At] == '\r'))
        {
            ++At;
        }
    }

    FString ReadString() { return ReadKeyText(Text, At); }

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
    EErrorKind Kind;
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
            throw FStructureError{EErrorKind::Limit, Pointer(),
                                  "values are nested more than " + std::to_string(MaxJsonDepth) +
                                      " levels deep"};
        }
        Frames.push_back({bObject, {}, {}, 0});
    }

    void Key(const std::string& Key)
    {
        FFrame& Frame = Frames.back();
        Frame.CurrentKey = Key;
        if (!Frame.Keys.emplace(Frame.CurrentKey).second)
        {
            throw FStructureError{EErrorKind::Invalid, Pointer(),
                                  "the key '" + Frame.CurrentKey + "' appears twice"};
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
    bool number_integer(FJson::number_integer_t Value)
    {
        return Checker.Value(), Base::number_integer(Value);
    }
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

// Parses Text; a failure's message is the full one, placed in FileName. Nesting past
// MaxJsonDepth is a Limit, every other refusal Invalid.
TResult<void> ParseJson(std::string_view Text, std::string_view FileName, FJson& Out)
{
    FStructureChecker Checker;
    try
    {
        FCheckedDomBuilder Builder(Out, Checker);
        FJson::sax_parse(Text, &Builder);
        return TResult<void>::Ok();
    }
    catch (const FJson::parse_error& Exception)
    {
        // byte is the 1-based offset of the character the parser stopped at.
        const size_t Offset = Exception.byte == 0 ? 0 : static_cast<size_t>(Exception.byte - 1);
        return TResult<void>::Error(EErrorKind::Invalid,
                                    AtPosition(FileName, Text, Offset) + SyntaxErrorText(Exception.what()));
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
            return TResult<void>::Error(
                EErrorKind::Invalid,
                (At == std::string_view::npos ? FString(FileName) + ": " : AtPosition(FileName, Text, At)) +
                    "the number " + CleanParserMessage(Number) + " is too large");
        }
        return TResult<void>::Error(EErrorKind::Invalid, FString(FileName) + ": " + CleanParserMessage(What));
    }
    catch (const FStructureError& Exception)
    {
        return TResult<void>::Error(Exception.Kind,
                                    FString(FileName) + ": " + Exception.Pointer + ": " + Exception.Message);
    }
    catch (const FJson::exception& Exception)
    {
        return TResult<void>::Error(EErrorKind::Invalid,
                                    FString(FileName) + ": " + CleanParserMessage(Exception.what()));
    }
}
} // namespace

namespace LevelJson
{
FString FormatPosition(std::string_view FileName, size_t Line, size_t Column)
{
    return ::FormatPosition(FileName, Line, Column);
}

FString AtPosition(std::string_view FileName, std::string_view Text, size_t Offset)
{
    return ::AtPosition(FileName, Text, Offset);
}

FString AtPointer(std::string_view FileName, std::string_view Text, std::string_view Pointer)
{
    return ::AtPosition(FileName, Text, FPointerLocator(Text).Find(Pointer)) + FString(Pointer);
}

size_t FindInvalidUtf8(std::string_view Text)
{
    return ::FindInvalidUtf8(Text);
}

TResult<void> Parse(std::string_view Text, std::string_view FileName, FJsonDocument& Out)
{
    if (Out.Parse(Text))
    {
        return TResult<void>::Ok();
    }
    // The text is not JSON the document reads: the JSON library, with the checker, says where
    // and why, in the words level messages have always used.
    FJson Ignored;
    if (TResult<void> Parsed = ParseJson(Text, FileName, Ignored); !Parsed)
    {
        return Parsed;
    }
    // The two readers disagree (they should not): valid JSON that this reader cannot hold.
    return TResult<void>::Error(
        EErrorKind::Unsupported,
        FString(FileName) + ": the level reader could not read JSON text that the JSON library reads");
}

size_t FPointerFinder::Find(std::string_view Pointer)
{
    FJsonValue Value = Document.Root();
    if (!Value.IsValid())
    {
        return FPointerLocator(Text).Find(Pointer);
    }
    size_t Found = Value.GetOffset();
    for (size_t Depth = 0; !Pointer.empty() && Pointer.front() == '/'; ++Depth)
    {
        const FString Segment = TakeSegment(Pointer);
        FJsonValue Child;
        if (Value.IsObject())
        {
            for (FJsonValue Member = Value.First(); Member.IsValid(); Member = Member.Next())
            {
                size_t KeyAt = Member.GetKeyOffset();
                if (Member.IsKeyEscaped() ? ReadKeyText(Text, KeyAt) == Segment : Member.GetKey() == Segment)
                {
                    Child = Member;
                    break;
                }
            }
        }
        else if (Value.IsArray())
        {
            size_t Index = 0;
            if (std::from_chars(Segment.data(), Segment.data() + Segment.size(), Index).ec == std::errc())
            {
                Child = Element(Value, Index, Depth);
            }
        }
        if (!Child.IsValid())
        {
            break;
        }
        Value = Child;
        Found = Value.GetOffset();
    }
    return Found;
}

FJsonValue FPointerFinder::Element(FJsonValue Array, size_t Index, size_t Depth)
{
    if (Index >= Array.Size())
    {
        return {};
    }
    if (Cursors.size() <= Depth)
    {
        Cursors.resize(Depth + 1);
    }
    FArrayCursor& Cursor = Cursors[Depth];
    if (Cursor.ArrayOffset != Array.GetOffset() || Cursor.Index > Index)
    {
        Cursor = {Array.GetOffset(), 0, Array.First()};
    }
    for (; Cursor.Index < Index; ++Cursor.Index)
    {
        Cursor.Element = Cursor.Element.Next();
    }
    return Cursor.Element;
}

FTextPositions::FTextPositions(std::string_view InText)
    : Text(InText), Start(InText.starts_with(Utf8Bom) ? Utf8Bom.size() : 0)
{
    Checkpoints.push_back({1, 1});
}

void FTextPositions::Advance(FPosition& Position, size_t From, size_t To) const
{
    AdvancePosition(Text, From, To, Position.Line, Position.Column);
}

FString FTextPositions::At(std::string_view FileName, size_t Offset)
{
    size_t Line = 1;
    size_t Column = 1;
    LineColumn(Offset, Line, Column);
    return ::FormatPosition(FileName, Line, Column);
}

void FTextPositions::LineColumn(size_t Offset, size_t& Line, size_t& Column)
{
    const size_t End = std::min(Offset, Text.size());
    if (End <= Start)
    {
        Line = 1;
        Column = 1;
        return;
    }
    const size_t Checkpoint = (End - Start) / Spacing;
    while (Checkpoints.size() <= Checkpoint)
    {
        FPosition Next = Checkpoints.back();
        const size_t From = Start + (Checkpoints.size() - 1) * Spacing;
        Advance(Next, From, From + Spacing);
        Checkpoints.push_back(Next);
    }
    size_t From = Start + Checkpoint * Spacing;
    FPosition Position = Checkpoints[Checkpoint];
    if (LastOffset >= From && LastOffset <= End)
    {
        From = LastOffset;
        Position = LastPosition;
    }
    Advance(Position, From, End);
    LastOffset = End;
    LastPosition = Position;
    Line = Position.Line;
    Column = Position.Column;
}
} // namespace LevelJson
