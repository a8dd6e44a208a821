// Why a text is not JSON the document reads, in the words level messages have always used: those
// of nlohmann-json 3.11's parser, which read level files before the document did. The lexer and
// the parser below follow that library's token by token (what they read before they stop, where
// they stop, which bytes they quote), so that a message names the same column and the same text;
// the document's parser (JsonDocument.cpp) decides what is accepted, and this one runs only on a
// text it refused.

#include "Engine/Core/Utf8.h"
#include "Runner/Level/JsonDocument.h"
#include "Runner/Level/JsonPointer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_set>
#include <vector>

namespace LevelJson
{
namespace
{
// As the document's parser: deeper nesting than any level needs is refused.
constexpr size_t MaxDepth = 64;

// What one scan yields. The parser branches on these values, and TokenName turns them into the
// words of a message, both for what was read and for what was expected.
enum class EToken : uint8
{
    // Never returned by Scan. It is the parser's value before the first token, and passed to
    // Syntax as the expected token it leaves the "; expected ..." part out.
    Uninitialized,
    True,
    False,
    Null,
    String,
    // The three number kinds follow the text: Unsigned has no sign, Integer starts with '-' (so -0
    // is one), and Float has a fraction or an exponent, or is an integer that does not fit 64
    // bits.
    Unsigned,
    Integer,
    Float,
    BeginArray,
    BeginObject,
    EndArray,
    EndObject,
    NameSeparator,
    ValueSeparator,
    ParseError,
    EndOfInput,
    LiteralOrValue, // only for "expected ..."
};

// The three number kinds share one name, since a message says only that a number stood there. The
// switch has no default, so a compiler that checks enum switches can point out an enumerator added
// without a name.
const char* TokenName(EToken Token)
{
    switch (Token)
    {
    case EToken::Uninitialized:
        return "<uninitialized>";
    case EToken::True:
        return "true literal";
    case EToken::False:
        return "false literal";
    case EToken::Null:
        return "null literal";
    case EToken::String:
        return "string literal";
    case EToken::Unsigned:
    case EToken::Integer:
    case EToken::Float:
        return "number literal";
    case EToken::BeginArray:
        return "'['";
    case EToken::BeginObject:
        return "'{'";
    case EToken::EndArray:
        return "']'";
    case EToken::EndObject:
        return "'}'";
    case EToken::NameSeparator:
        return "':'";
    case EToken::ValueSeparator:
        return "','";
    case EToken::ParseError:
        return "<parse error>";
    case EToken::EndOfInput:
        return "end of input";
    case EToken::LiteralOrValue:
        return "'[', '{', or a literal";
    }
    return "unknown token";
}

// The message for a control byte in a string: "control character U+0009 (HT) must be escaped
// to \u0009 or \t".
FString ControlCharacterMessage(uint8 Byte)
{
    // Indexed by the byte itself, so the caller must pass a value below 0x20.
    static constexpr const char* Names[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                              "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                              "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                              "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    const char* Short = Byte == 0x08   ? " or \\b"
                        : Byte == 0x09 ? " or \\t"
                        : Byte == 0x0A ? " or \\n"
                        : Byte == 0x0C ? " or \\f"
                        : Byte == 0x0D ? " or \\r"
                                       : "";
    // The longest message, one with a short escape, is under 80 characters, so snprintf does not
    // cut it.
    char Buffer[96];
    std::snprintf(Buffer, sizeof(Buffer),
                  "invalid string: control character U+%04X (%s) must be escaped to \\u%04X%s", Byte,
                  Names[Byte], Byte, Short);
    return Buffer;
}

// Reads tokens as the library's lexer does. Pos counts the bytes asked for, the end of the text
// included each time it is asked for (the library's chars_read_total), so that a mistake at the
// end is placed one past the last byte; the quoted token is the text read since the last string
// or number began (the library's token_string, which keeps what came between).
class FLexer
{
public:
    explicit FLexer(std::string_view InText) : Text(InText) {}

    // Reads one token and leaves Pos just after its last byte. On a ParseError, Error holds the
    // reason and Pos is one past the offending byte, which is what ErrorOffset relies on.
    EToken Scan()
    {
        // Pos is 0 only before the first byte is consumed, so a byte order mark is accepted at the
        // very start of the text and nowhere else.
        if (Pos == 0 && !SkipBom())
        {
            Error = "invalid BOM; must be 0xEF 0xBB 0xBF if given";
            return EToken::ParseError;
        }
        // The body runs at least once, because each scan needs a fresh byte: Current still holds
        // the last byte of the token before, or the one a number gave back.
        do
        {
            Get();
        } while (Current == ' ' || Current == '\t' || Current == '\n' || Current == '\r');
        switch (Current)
        {
        case '[':
            return EToken::BeginArray;
        case ']':
            return EToken::EndArray;
        case '{':
            return EToken::BeginObject;
        case '}':
            return EToken::EndObject;
        case ':':
            return EToken::NameSeparator;
        case ',':
            return EToken::ValueSeparator;
        case 't':
            return ScanLiteral("true", EToken::True);
        case 'f':
            return ScanLiteral("false", EToken::False);
        case 'n':
            return ScanLiteral("null", EToken::Null);
        case '"':
            return ScanString();
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            return ScanNumber();
        case Eof:
            return EToken::EndOfInput;
        default:
            // A NUL byte too: the text ends at its end, not at a NUL (the library stops there).
            Error = "invalid literal";
            return EToken::ParseError;
        }
    }

    // Offset of the byte the lexer stopped at (its last one read), for the message's place.
    size_t ErrorOffset() const { return Pos == 0 ? 0 : Pos - 1; }
    // Meaningful only after Scan returned ParseError; a later token that scans well does not clear
    // it.
    const FString& ErrorMessage() const { return Error; }
    // A string's unescaped bytes.
    const std::string& GetString() const { return Buffer; }
    // Meaningful only after Scan returned Float, the one result for which ScanNumber sets the
    // flag.
    bool IsOverflow() const { return bOverflow; }
    size_t TokenStart() const { return TokenBegin; }

    // The bytes read since the last string or number began, control bytes as <U+XXXX>.
    FString TokenString() const
    {
        // Pos may be one past the text when the end was read, so it is clamped. For "tru", four
        // reads leave Pos at 4, End becomes 3, and the quote is 'tru' while ErrorOffset gives 3.
        // The max keeps the length from wrapping below zero.
        const size_t End = std::max(TokenBegin, std::min(Pos, Text.size()));
        FString Out;
        for (const char C : Text.substr(TokenBegin, End - TokenBegin))
        {
            if (static_cast<uint8>(C) <= 0x1F)
            {
                // "<U+0009>" is eight characters, and the ninth is the terminating zero.
                char Code[9];
                std::snprintf(Code, sizeof(Code), "<U+%.4X>", static_cast<unsigned>(static_cast<uint8>(C)));
                Out += Code;
            }
            else
            {
                Out += C;
            }
        }
        return Out;
    }

private:
    // Outside 0 to 255, so the end of the text cannot be mistaken for a byte, not even 0xFF.
    static constexpr int Eof = -1;

    int Get()
    {
        // Pos moves even at the end of the text, so the byte just read is at Pos - 1. Bytes go
        // through uint8 so that those from 0x80 up stay positive and the range checks for UTF-8
        // hold.
        ++Pos;
        Current = Pos - 1 < Text.size() ? static_cast<uint8>(Text[Pos - 1]) : Eof;
        return Current;
    }
    // Gives back the last byte read by moving Pos alone. Current keeps that byte until the next
    // Get reads it again, and at the end of the text the next Get yields Eof again.
    void Unget() { --Pos; }
    void Reset()
    {
        Buffer.clear();
        // The opening byte of the string or number has already been read, so it lies at Pos - 1
        // and belongs to the quoted token.
        TokenBegin = Pos - 1;
    }

    // Consumes EF BB BF, or nothing when the first byte is not EF. An EF followed by anything else
    // is a mistake, because no JSON text can begin with that byte otherwise.
    bool SkipBom()
    {
        if (Get() == 0xEF)
        {
            return Get() == 0xBB && Get() == 0xBF;
        }
        Unget();
        return true;
    }

    // Scan has matched the first letter, so the comparison starts at the second. What follows the
    // word is not checked here: in "nullx" the null is returned, and the x fails as the next
    // token.
    EToken ScanLiteral(std::string_view Word, EToken Token)
    {
        for (size_t I = 1; I < Word.size(); ++I)
        {
            if (Get() != static_cast<uint8>(Word[I]))
            {
                Error = "invalid literal";
                return EToken::ParseError;
            }
        }
        return Token;
    }

    // Four hex digits after "\u", or -1 at the first byte that is not one.
    int GetCodepoint()
    {
        // Each digit is shifted to its place: for "00E9" the sum is 0xE0 + 0x9 = 0xE9. The result
        // lies between 0 and 0xFFFF, so -1 is free to mean failure.
        int CodePoint = 0;
        for (const int Shift : {12, 8, 4, 0})
        {
            Get();
            const int Digit = Current == Eof ? -1 : HexDigitValue(static_cast<char>(Current));
            if (Digit < 0)
            {
                return -1;
            }
            CodePoint += Digit << Shift;
        }
        return CodePoint;
    }

    // The lead byte is added; each following byte must lie in its range.
    bool NextBytesInRange(std::initializer_list<int> Ranges)
    {
        // Ranges holds pairs, lowest and highest allowed value, one pair for each following byte.
        // Eof is below every lower bound, so a sequence cut off by the end of the text is refused
        // here as ill-formed too.
        Buffer += static_cast<char>(Current);
        for (auto Range = Ranges.begin(); Range != Ranges.end(); Range += 2)
        {
            Get();
            if (Current < Range[0] || Current > Range[1])
            {
                Error = "invalid string: ill-formed UTF-8 byte";
                return false;
            }
            Buffer += static_cast<char>(Current);
        }
        return true;
    }

    // Reads from the opening quote to the closing one, collecting the unescaped bytes in Buffer.
    // The checks for well-formed UTF-8 are made on the way, so the first bad byte is where the
    // lexer stops.
    EToken ScanString()
    {
        Reset();
        for (;;)
        {
            Get();
            // Tested before the control bytes: Eof is -1, so it would pass the "below 0x20" test
            // and, cast to a byte, index past the table of names.
            if (Current == Eof)
            {
                Error = "invalid string: missing closing quote";
                return EToken::ParseError;
            }
            if (Current == '"')
            {
                return EToken::String;
            }
            if (Current == '\\')
            {
                if (!ScanEscape())
                {
                    return EToken::ParseError;
                }
                continue;
            }
            if (Current < 0x20)
            {
                Error = ControlCharacterMessage(static_cast<uint8>(Current));
                return EToken::ParseError;
            }
            bool bWellFormed = true;
            if (Current < 0x80)
            {
                Buffer += static_cast<char>(Current);
            }
            else if (Current >= 0xC2 && Current <= 0xDF)
            {
                // Two-byte sequences. Leads C0 and C1 could only spell an ASCII character in
                // overlong form, so they are left to the last branch.
                bWellFormed = NextBytesInRange({0x80, 0xBF});
            }
            else if (Current == 0xE0)
            {
                // After E0 the second byte starts at A0; a lower one would be an overlong form of
                // a character below U+0800.
                bWellFormed = NextBytesInRange({0xA0, 0xBF, 0x80, 0xBF});
            }
            else if ((Current >= 0xE1 && Current <= 0xEC) || Current == 0xEE || Current == 0xEF)
            {
                bWellFormed = NextBytesInRange({0x80, 0xBF, 0x80, 0xBF});
            }
            else if (Current == 0xED)
            {
                // After ED the second byte ends at 9F, since A0 and above would encode the
                // surrogates U+D800 to U+DFFF.
                bWellFormed = NextBytesInRange({0x80, 0x9F, 0x80, 0xBF});
            }
            else if (Current == 0xF0)
            {
                // After F0 the second byte starts at 90; a lower one would be an overlong form of
                // a character below U+10000.
                bWellFormed = NextBytesInRange({0x90, 0xBF, 0x80, 0xBF, 0x80, 0xBF});
            }
            else if (Current >= 0xF1 && Current <= 0xF3)
            {
                bWellFormed = NextBytesInRange({0x80, 0xBF, 0x80, 0xBF, 0x80, 0xBF});
            }
            else if (Current == 0xF4)
            {
                // After F4 the second byte ends at 8F, which keeps the character at or below
                // U+10FFFF.
                bWellFormed = NextBytesInRange({0x80, 0x8F, 0x80, 0xBF, 0x80, 0xBF});
            }
            else
            {
                // A following byte without a lead (80 to BF), C0, C1, or a lead from F5 up.
                Error = "invalid string: ill-formed UTF-8 byte";
                bWellFormed = false;
            }
            if (!bWellFormed)
            {
                return EToken::ParseError;
            }
        }
    }

    // After a backslash.
    bool ScanEscape()
    {
        switch (Get())
        {
        case '"':
        case '\\':
        case '/':
            Buffer += static_cast<char>(Current);
            return true;
        case 'b':
            Buffer += '\b';
            return true;
        case 'f':
            Buffer += '\f';
            return true;
        case 'n':
            Buffer += '\n';
            return true;
        case 'r':
            Buffer += '\r';
            return true;
        case 't':
            Buffer += '\t';
            return true;
        case 'u':
            break;
        default:
            Error = "invalid string: forbidden character after backslash";
            return false;
        }
        int CodePoint = GetCodepoint();
        if (CodePoint < 0)
        {
            Error = "invalid string: '\\u' must be followed by 4 hex digits";
            return false;
        }
        if (CodePoint >= 0xD800 && CodePoint <= 0xDBFF)
        {
            // The second Get runs only if the first found the backslash, so the lexer stops at the
            // first byte that does not fit.
            if (Get() != '\\' || Get() != 'u')
            {
                Error = "invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF";
                return false;
            }
            const int Low = GetCodepoint();
            if (Low < 0)
            {
                Error = "invalid string: '\\u' must be followed by 4 hex digits";
                return false;
            }
            if (Low < 0xDC00 || Low > 0xDFFF)
            {
                Error = "invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF";
                return false;
            }
            CodePoint = 0x10000 + ((CodePoint - 0xD800) << 10) + (Low - 0xDC00);
        }
        else if (CodePoint >= 0xDC00 && CodePoint <= 0xDFFF)
        {
            Error = "invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF";
            return false;
        }
        Utf8::Append(Buffer, static_cast<uint32>(CodePoint));
        return true;
    }

    // Takes an int so that Eof can be passed: it is no digit, and the loops over digits end with
    // the text.
    static bool IsDigit(int C) { return C >= '0' && C <= '9'; }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, stopping at the first byte that cannot
    // continue it (read, then given back).
    EToken ScanNumber()
    {
        Reset();
        EToken Type = EToken::Unsigned;
        if (Current == '-')
        {
            Type = EToken::Integer;
            if (!IsDigit(Get()))
            {
                Error = "invalid number; expected digit after '-'";
                return EToken::ParseError;
            }
        }
        // A leading 0 stands alone. In "012" the number ends after the 0, and 12 is scanned as a
        // second number, which the parser then finds where none may follow.
        if (Current != '0')
        {
            // The condition does the reading, so the loop leaves Current at the first byte that is
            // not a digit, which the tests for '.' and 'e' look at next.
            while (IsDigit(Get()))
            {
            }
        }
        else
        {
            Get();
        }
        if (Current == '.')
        {
            Type = EToken::Float;
            if (!IsDigit(Get()))
            {
                Error = "invalid number; expected digit after '.'";
                return EToken::ParseError;
            }
            while (IsDigit(Get()))
            {
            }
        }
        if (Current == 'e' || Current == 'E')
        {
            Type = EToken::Float;
            Get();
            if (Current == '+' || Current == '-')
            {
                if (!IsDigit(Get()))
                {
                    Error = "invalid number; expected digit after exponent sign";
                    return EToken::ParseError;
                }
            }
            else if (!IsDigit(Current))
            {
                Error = "invalid number; expected '+', '-', or digit after exponent";
                return EToken::ParseError;
            }
            while (IsDigit(Get()))
            {
            }
        }
        // The byte that ended the number belongs to the next token. For "12," three bytes were
        // read; giving one back leaves Pos at 2 and the token "12".
        Unget();
        const std::string_view Token = Text.substr(TokenBegin, Pos - TokenBegin);
        const char* const End = Token.data() + Token.size();
        if (Type == EToken::Unsigned)
        {
            uint64 Value = 0;
            // The text is already known to be digits, so conversion fails only when the value is
            // out of range. 18446744073709551616 (2^64) is such a value and goes on as a Float.
            if (std::from_chars(Token.data(), End, Value).ec == std::errc())
            {
                return EToken::Unsigned;
            }
        }
        else if (Type == EToken::Integer)
        {
            int64 Value = 0;
            if (std::from_chars(Token.data(), End, Value).ec == std::errc())
            {
                return EToken::Integer;
            }
        }
        // Set for each Float, so an earlier number's result does not linger. An integer with
        // several hundred digits can overflow a double here just as 1e999 does.
        bOverflow = JsonNumberOverflows(Token);
        return EToken::Float;
    }

    std::string_view Text;
    size_t Pos = 0;
    int Current = Eof;
    size_t TokenBegin = 0;
    std::string Buffer;
    FString Error;
    bool bOverflow = false;
};

// The library's parser loop (iterative, a stack of open containers), with the checks the
// document adds where the library would have called its reader back: a container opened past
// MaxDepth, a key given twice.
class FExplainer
{
public:
    explicit FExplainer(std::string_view Text) : Lexer(Text) {}

    // Returns the first mistake, or nothing when the whole text reads well. At the top of the loop
    // Last is the first token of a value, unless bSkipToState is set; below the switch, a value
    // has just ended and the next token decides how its container goes on.
    std::optional<FJsonRefusal> Run()
    {
        Next();
        // Set when a container has just closed. Last is then its closing bracket, which the switch
        // would refuse as the start of a value, so the next pass goes straight to what follows it
        // in the parent.
        bool bSkipToState = false;
        for (;;)
        {
            if (!bSkipToState)
            {
                switch (Last)
                {
                case EToken::BeginObject:
                    if (!Open(true))
                    {
                        return Refusal;
                    }
                    if (Next() == EToken::EndObject)
                    {
                        Frames.pop_back();
                        // An empty container is complete at once, so it is handled below like any
                        // other finished value, with its parent on top of the stack again.
                        break;
                    }
                    if (!ReadKey())
                    {
                        return Refusal;
                    }
                    // ReadKey has consumed the key and its ':', so this reads the first token of
                    // the member's value for the next pass.
                    Next();
                    continue;
                case EToken::BeginArray:
                    if (!Open(false))
                    {
                        return Refusal;
                    }
                    if (Next() == EToken::EndArray)
                    {
                        Frames.pop_back();
                        break;
                    }
                    continue;
                case EToken::Float:
                    if (Lexer.IsOverflow())
                    {
                        FJsonRefusal Overflow;
                        Overflow.Offset = Lexer.TokenStart();
                        Overflow.Message = "number overflow parsing '" + Lexer.TokenString() + "'";
                        Overflow.bNumberOverflow = true;
                        return Overflow;
                    }
                    Count();
                    break;
                case EToken::True:
                case EToken::False:
                case EToken::Null:
                case EToken::Integer:
                case EToken::Unsigned:
                case EToken::String:
                    Count();
                    break;
                case EToken::ParseError:
                    return Syntax(EToken::Uninitialized, "value");
                default:
                    // A well-formed token that cannot start a value: in "[1,]" the ']' after the
                    // comma gives "unexpected ']'; expected '[', '{', or a literal".
                    return Syntax(EToken::LiteralOrValue, "value");
                }
            }
            bSkipToState = false;
            if (Frames.empty())
            {
                // The top-level value has ended, so only whitespace may remain; a second value is
                // refused.
                if (Next() != EToken::EndOfInput)
                {
                    return Syntax(EToken::EndOfInput, "value");
                }
                return std::nullopt;
            }
            if (!Frames.back().bObject)
            {
                if (Next() == EToken::ValueSeparator)
                {
                    // The token after the comma must start a value, so a closing bracket here is
                    // refused by the switch rather than taken as the end of the array.
                    Next();
                    continue;
                }
                if (Last == EToken::EndArray)
                {
                    Frames.pop_back();
                    bSkipToState = true;
                    continue;
                }
                return Syntax(EToken::EndArray, "array");
            }
            if (Next() == EToken::ValueSeparator)
            {
                Next();
                // A key must follow the comma, so in an object a trailing comma is reported as a
                // mistake in an object key.
                if (!ReadKey())
                {
                    return Refusal;
                }
                Next();
                continue;
            }
            if (Last == EToken::EndObject)
            {
                Frames.pop_back();
                bSkipToState = true;
                continue;
            }
            return Syntax(EToken::EndObject, "object");
        }
    }

private:
    struct FFrame
    {
        bool bObject;
        std::unordered_set<std::string> Keys;
        // The member being read; Structure takes the object's part of a pointer from it.
        std::string CurrentKey;
        size_t NextIndex = 0; // elements of an array seen so far
    };

    // Scans the next token and keeps it in Last, which the messages describe as the token that was
    // read.
    EToken Next() { return Last = Lexer.Scan(); }

    // "syntax error while parsing <Context> - <what was read>[; expected <Expected>]".
    FJsonRefusal Syntax(EToken Expected, const char* Context)
    {
        FJsonRefusal Out;
        Out.Offset = Lexer.ErrorOffset();
        Out.Message = FString("syntax error while parsing ") + Context + " - ";
        if (Last == EToken::ParseError)
        {
            // For "[1 x" this gives "invalid literal; last read: '1 x'", because the quote runs
            // from the last number or string; the caller's "; expected ']'" is added after it.
            Out.Message += Lexer.ErrorMessage() + "; last read: '" + Lexer.TokenString() + "'";
        }
        else
        {
            Out.Message += FString("unexpected ") + TokenName(Last);
        }
        if (Expected != EToken::Uninitialized)
        {
            Out.Message += FString("; expected ") + TokenName(Expected);
        }
        return Out;
    }

    // The key at Last (a string token expected), then the ':' after it.
    bool ReadKey()
    {
        if (Last != EToken::String)
        {
            Refusal = Syntax(EToken::String, "object key");
            return false;
        }
        FFrame& Frame = Frames.back();
        // Copied before the next scan, as the lexer reuses its buffer, and set before the check
        // for duplicates, so that the pointer of a repeated key ends with that key.
        Frame.CurrentKey = Lexer.GetString();
        if (!Frame.Keys.insert(Frame.CurrentKey).second)
        {
            Refusal = Structure(EErrorKind::Invalid, "the key '" + Frame.CurrentKey + "' appears twice");
            return false;
        }
        if (Next() != EToken::NameSeparator)
        {
            Refusal = Syntax(EToken::NameSeparator, "object separator");
            return false;
        }
        return true;
    }

    // Starts a container whose opening bracket is Last. On failure nothing is pushed, and the
    // reason is left in Refusal.
    bool Open(bool bObject)
    {
        // Counted before the depth check, so that a container refused inside an array already has
        // its index there and the pointer names it, not the element before it.
        Count();
        // With 64 containers open, the 65th is refused, even if it is empty.
        if (Frames.size() >= MaxDepth)
        {
            Refusal = Structure(EErrorKind::Limit,
                                "values are nested more than " + std::to_string(MaxDepth) + " levels deep");
            return false;
        }
        Frames.push_back({bObject, {}, {}, 0});
        return true;
    }

    // Called once at the start of each value. It matters only directly inside an array; members of
    // an object are told apart by their keys.
    void Count()
    {
        if (!Frames.empty() && !Frames.back().bObject)
        {
            ++Frames.back().NextIndex;
        }
    }

    // A mistake named by the pointer of the value being read.
    FJsonRefusal Structure(EErrorKind Kind, FString Message)
    {
        FJsonRefusal Out;
        Out.Kind = Kind;
        for (const FFrame& Frame : Frames)
        {
            // NextIndex counts the element being read, so its index is one less: in the second
            // element it is 2 and the segment is for 1. It cannot be 0 here, because every array
            // on the stack has counted the container or value inside it.
            Out.Pointer +=
                Frame.bObject ? PointerSegment(Frame.CurrentKey) : IndexSegment(Frame.NextIndex - 1);
        }
        Out.Message = std::move(Message);
        return Out;
    }

    FLexer Lexer;
    EToken Last = EToken::Uninitialized;
    std::vector<FFrame> Frames;
    // Where Open and ReadKey leave the reason when they return false; Run then returns it.
    FJsonRefusal Refusal;
};
} // namespace

std::optional<FJsonRefusal> FJsonDocument::Explain(std::string_view Text)
{
    // Each call starts at the first byte with a new lexer and an empty stack, so nothing carries
    // over from Parse or from an earlier call.
    return FExplainer(Text).Run();
}
} // namespace LevelJson
