#include "Runner/Level/LevelJson.h"

#include "Engine/Core/Utf8.h"
#include "Runner/Level/JsonPointer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace
{
using LevelJson::Utf8Bom;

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
    const std::optional<FJsonRefusal> Refusal = FJsonDocument::Explain(Text);
    if (!Refusal)
    {
        // The document's two passes disagree (they should not): JSON that it cannot hold.
        return TResult<void>::Error(EErrorKind::Unsupported,
                                    FString(FileName) + ": the level reader could not read this JSON text");
    }
    if (Refusal->Offset == std::string_view::npos)
    {
        return TResult<void>::Error(Refusal->Kind,
                                    FString(FileName) + ": " + Refusal->Pointer + ": " + Refusal->Message);
    }
    const FString Place = AtPosition(FileName, Text, Refusal->Offset);
    if (Refusal->bNumberOverflow)
    {
        const std::string_view Number = Refusal->Message;
        const size_t Open = Number.find('\'');
        return TResult<void>::Error(
            Refusal->Kind, Place + "the number " +
                               CleanParserMessage(Number.substr(Open + 1, Number.size() - Open - 2)) +
                               " is too large");
    }
    return TResult<void>::Error(Refusal->Kind, Place + CleanParserMessage(Refusal->Message));
}

size_t FPointerFinder::Find(std::string_view Pointer)
{
    FJsonValue Value = Document.Root();
    if (!Value.IsValid() || Document.HasReleased())
    {
        // The walk may reach values the reader has let go of: the text holds them all.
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
