#include "Engine/Script/ScriptPatterns.h"

#include "Engine/Script/ScriptLimits.h"

#include <lua.hpp>

#include <cctype>
#include <cstddef>
#include <cstring>

namespace
{
// Limits of the manual's implementation, which content may run into (and whose messages it may
// see): captures per pattern, and how deeply the matcher may nest (items that backtrack and
// captures each take a level).
constexpr int MaxCaptures = 32;
constexpr int MaxMatchDepth = 200;
// Steps of matching between two looks at the budget and the interrupt.
constexpr unsigned StepsPerCharge = 1024;

constexpr char Escape = '%';
// A capture's length while it is open, and the length that marks a position capture "()".
constexpr ptrdiff_t OpenCapture = -1;
constexpr ptrdiff_t PositionCapture = -2;

unsigned char Byte(const char* At)
{
    return static_cast<unsigned char>(*At);
}

// One match of a pattern against a subject. Lua strings end with a zero byte after their last
// character, so reading the byte at Subject.End or Pattern.End is defined (and gives 0), as the
// manual's implementation relies on for "%f" and "$" at the end.
class FMatcher
{
public:
    FMatcher(lua_State* InL, const char* Subject, size_t SubjectLength, const char* Pattern,
             size_t PatternLength)
        : L(InL), SubjectBegin(Subject), SubjectEnd(Subject + SubjectLength),
          PatternEnd(Pattern + PatternLength)
    {
    }

    // Ready for a new attempt (at another position).
    void Reset()
    {
        Level = 0;
        Depth = MaxMatchDepth;
    }

    // The end of the match of Pattern at S, or null.
    const char* Match(const char* S, const char* P);

    int GetLevel() const { return Level; }
    // Pushes the captures (the whole match Begin..End when there are none and Begin is given);
    // returns how many.
    int PushCaptures(const char* Begin, const char* End);
    // Pushes capture Index (the whole match for index 0 without captures).
    void PushCapture(int Index, const char* Begin, const char* End);
    // Capture Index as text (Out, returns its length), or pushes the position of a position
    // capture and returns PositionCapture.
    ptrdiff_t GetCapture(int Index, const char* Begin, const char* End, const char** Out);

    lua_State* L;

private:
    struct FCapture
    {
        const char* Begin;
        ptrdiff_t Length;
    };

    void Step()
    {
        if (++Steps == StepsPerCharge)
        {
            Steps = 0;
            ScriptLimits::ChargeSteps(L, StepsPerCharge);
        }
    }
    // The end of the single-character class at P (a character, "%x", "[set]").
    const char* ClassEnd(const char* P) const;
    bool MatchesSingle(const char* S, const char* P, const char* ClassLast) const;
    const char* Greedy(const char* S, const char* P, const char* ClassLast);
    const char* Lazy(const char* S, const char* P, const char* ClassLast);
    const char* OpenAt(const char* S, const char* P, ptrdiff_t Kind);
    const char* CloseAt(const char* S, const char* P);
    const char* Balanced(const char* S, const char* P);
    const char* BackReference(const char* S, int Digit);

    const char* SubjectBegin;
    const char* SubjectEnd;
    const char* PatternEnd;
    int Level = 0;
    int Depth = MaxMatchDepth;
    unsigned Steps = 0;
    // Written as captures open (Level counts them), never read past Level: left uninitialised,
    // as a gmatch makes a matcher per match.
    FCapture Captures[MaxCaptures];
};

// Whether C is in the class letter Class ("a", "D"...; any other letter stands for itself). The
// class letters are ASCII: their case is told without the locale's functions (a call each).
bool MatchesClass(int C, int Class)
{
    const bool bUpper = Class >= 'A' && Class <= 'Z';
    bool bIn = false;
    switch (bUpper ? Class - 'A' + 'a' : Class)
    {
    case 'a':
        bIn = std::isalpha(C) != 0;
        break;
    case 'c':
        bIn = std::iscntrl(C) != 0;
        break;
    case 'd':
        bIn = std::isdigit(C) != 0;
        break;
    case 'g':
        bIn = std::isgraph(C) != 0;
        break;
    case 'l':
        bIn = std::islower(C) != 0;
        break;
    case 'p':
        bIn = std::ispunct(C) != 0;
        break;
    case 's':
        bIn = std::isspace(C) != 0;
        break;
    case 'u':
        bIn = std::isupper(C) != 0;
        break;
    case 'w':
        bIn = std::isalnum(C) != 0;
        break;
    case 'x':
        bIn = std::isxdigit(C) != 0;
        break;
    case 'z':
        bIn = C == 0;
        break; // the zero byte: deprecated since Lua 5.2, still there
    default:
        return Class == C;
    }
    return bUpper ? !bIn : bIn;
}

// Whether C is in the set that opens at Open ('[') and closes at Close (']').
bool MatchesSet(int C, const char* Open, const char* Close)
{
    const char* P = Open + 1;
    bool bIn = true;
    if (*P == '^')
    {
        bIn = false;
        ++P;
    }
    for (; P < Close; ++P)
    {
        if (*P == Escape)
        {
            ++P;
            if (MatchesClass(C, Byte(P)))
            {
                return bIn;
            }
        }
        else if (P[1] == '-' && P + 2 < Close)
        {
            if (Byte(P) <= C && C <= Byte(P + 2))
            {
                return bIn;
            }
            P += 2;
        }
        else if (Byte(P) == C)
        {
            return bIn;
        }
    }
    return !bIn;
}

const char* FMatcher::ClassEnd(const char* P) const
{
    const char C = *P++;
    if (C == Escape)
    {
        if (P == PatternEnd)
        {
            luaL_error(L, "malformed pattern (ends with '%%')");
        }
        return P + 1;
    }
    if (C == '[')
    {
        if (*P == '^')
        {
            ++P;
        }
        // The first character of a set is in it, even a ']'.
        do
        {
            if (P == PatternEnd)
            {
                luaL_error(L, "malformed pattern (missing ']')");
            }
            if (*P++ == Escape && P < PatternEnd)
            {
                ++P; // an escaped character, "%]" for one
            }
        } while (*P != ']');
        return P + 1;
    }
    return P;
}

bool FMatcher::MatchesSingle(const char* S, const char* P, const char* ClassLast) const
{
    if (S >= SubjectEnd)
    {
        return false;
    }
    const int C = Byte(S);
    switch (*P)
    {
    case '.':
        return true;
    case Escape:
        return MatchesClass(C, Byte(P + 1));
    case '[':
        return MatchesSet(C, P, ClassLast);
    default:
        return Byte(P) == C;
    }
}

// "x*" (and "x+" after its first character): as many as match, then fewer until the rest does.
const char* FMatcher::Greedy(const char* S, const char* P, const char* ClassLast)
{
    ptrdiff_t Count = 0;
    while (MatchesSingle(S + Count, P, ClassLast))
    {
        Step();
        ++Count;
    }
    for (; Count >= 0; --Count)
    {
        Step();
        if (const char* End = Match(S + Count, ClassLast + 2))
        {
            return End;
        }
    }
    return nullptr;
}

// "x-": as few as let the rest match.
const char* FMatcher::Lazy(const char* S, const char* P, const char* ClassLast)
{
    for (;;)
    {
        Step();
        if (const char* End = Match(S, ClassLast + 2))
        {
            return End;
        }
        if (!MatchesSingle(S, P, ClassLast))
        {
            return nullptr;
        }
        ++S;
    }
}

const char* FMatcher::OpenAt(const char* S, const char* P, ptrdiff_t Kind)
{
    if (Level >= MaxCaptures)
    {
        luaL_error(L, "too many captures");
    }
    Captures[Level] = {S, Kind};
    ++Level;
    const char* End = Match(S, P);
    if (End == nullptr)
    {
        --Level;
    }
    return End;
}

const char* FMatcher::CloseAt(const char* S, const char* P)
{
    int Open = Level - 1;
    while (Open >= 0 && Captures[Open].Length != OpenCapture)
    {
        --Open;
    }
    if (Open < 0)
    {
        luaL_error(L, "invalid pattern capture");
    }
    Captures[Open].Length = S - Captures[Open].Begin;
    const char* End = Match(S, P);
    if (End == nullptr)
    {
        Captures[Open].Length = OpenCapture;
    }
    return End;
}

// "%bxy" with P at x.
const char* FMatcher::Balanced(const char* S, const char* P)
{
    if (P >= PatternEnd - 1)
    {
        luaL_error(L, "malformed pattern (missing arguments to '%%b')");
    }
    if (*S != *P)
    {
        return nullptr;
    }
    const char Opening = P[0];
    const char Closing = P[1];
    int Depth0 = 1;
    while (++S < SubjectEnd)
    {
        Step();
        if (*S == Closing)
        {
            if (--Depth0 == 0)
            {
                return S + 1;
            }
        }
        else if (*S == Opening)
        {
            ++Depth0;
        }
    }
    return nullptr;
}

// "%1" to "%9": the text of that (closed) capture again.
const char* FMatcher::BackReference(const char* S, int Digit)
{
    const int Index = Digit - '1';
    if (Index < 0 || Index >= Level || Captures[Index].Length == OpenCapture)
    {
        luaL_error(L, "invalid capture index %%%d", Index + 1);
    }
    const ptrdiff_t Length = Captures[Index].Length;
    // A position capture has no text: it never matches.
    if (Length >= 0 && SubjectEnd - S >= Length &&
        std::memcmp(Captures[Index].Begin, S, static_cast<size_t>(Length)) == 0)
    {
        return S + Length;
    }
    return nullptr;
}

const char* FMatcher::Match(const char* S, const char* P)
{
    if (Depth-- == 0)
    {
        luaL_error(L, "pattern too complex");
    }
    Step();
    // Items that need no backtracking go round this loop; the others nest.
    while (S != nullptr && P != PatternEnd)
    {
        switch (*P)
        {
        case '(':
            S = P + 1 < PatternEnd && P[1] == ')' ? OpenAt(S, P + 2, PositionCapture)
                                                  : OpenAt(S, P + 1, OpenCapture);
            P = PatternEnd;
            continue;
        case ')':
            S = CloseAt(S, P + 1);
            P = PatternEnd;
            continue;
        case '$':
            if (P + 1 == PatternEnd)
            {
                S = S == SubjectEnd ? S : nullptr;
                P = PatternEnd;
                continue;
            }
            break;
        case Escape:
            if (P[1] == 'b')
            {
                S = Balanced(S, P + 2);
                P += 4;
                continue;
            }
            if (P[1] == 'f')
            {
                P += 2;
                if (*P != '[')
                {
                    luaL_error(L, "missing '[' after '%%f' in pattern");
                }
                const char* SetEnd = ClassEnd(P);
                const int Before = S == SubjectBegin ? 0 : Byte(S - 1);
                const int At = Byte(S); // 0 at the end of the subject
                if (!MatchesSet(Before, P, SetEnd - 1) && MatchesSet(At, P, SetEnd - 1))
                {
                    P = SetEnd;
                    continue;
                }
                S = nullptr;
                continue;
            }
            if (std::isdigit(Byte(P + 1)) != 0)
            {
                S = BackReference(S, Byte(P + 1));
                P += 2;
                continue;
            }
            break;
        default:
            break;
        }
        // A single-character class, perhaps followed by a repetition.
        const char* Next = ClassEnd(P);
        const char* const ClassLast = Next - 1;
        const char Repetition = Next < PatternEnd ? *Next : '\0';
        if (!MatchesSingle(S, P, ClassLast))
        {
            if (Repetition == '*' || Repetition == '?' || Repetition == '-')
            {
                P = Next + 1; // none of it is allowed
                continue;
            }
            S = nullptr;
            continue;
        }
        switch (Repetition)
        {
        case '?':
            if (const char* End = Match(S + 1, Next + 1))
            {
                S = End;
                P = PatternEnd;
            }
            else
            {
                P = Next + 1;
            }
            continue;
        case '+':
            S = Greedy(S + 1, P, ClassLast);
            break;
        case '*':
            S = Greedy(S, P, ClassLast);
            break;
        case '-':
            S = Lazy(S, P, ClassLast);
            break;
        default:
            ++S;
            P = Next;
            continue;
        }
        P = PatternEnd;
    }
    ++Depth;
    return S;
}

ptrdiff_t FMatcher::GetCapture(int Index, const char* Begin, const char* End, const char** Out)
{
    if (Index >= Level)
    {
        if (Index != 0)
        {
            luaL_error(L, "invalid capture index %%%d", Index + 1);
        }
        *Out = Begin;
        return End - Begin;
    }
    const FCapture& Capture = Captures[Index];
    *Out = Capture.Begin;
    if (Capture.Length == OpenCapture)
    {
        luaL_error(L, "unfinished capture");
    }
    if (Capture.Length == PositionCapture)
    {
        lua_pushinteger(L, static_cast<lua_Integer>(Capture.Begin - SubjectBegin) + 1);
    }
    return Capture.Length;
}

void FMatcher::PushCapture(int Index, const char* Begin, const char* End)
{
    const char* Text = nullptr;
    const ptrdiff_t Length = GetCapture(Index, Begin, End, &Text);
    if (Length != PositionCapture)
    {
        lua_pushlstring(L, Text, static_cast<size_t>(Length));
    }
}

int FMatcher::PushCaptures(const char* Begin, const char* End)
{
    const int Count = Level == 0 && Begin != nullptr ? 1 : Level;
    luaL_checkstack(L, Count, "too many captures");
    for (int I = 0; I < Count; ++I)
    {
        PushCapture(I, Begin, End);
    }
    return Count;
}

// A position argument as the library reads one: negative from the end, clamped to 1.
size_t StartPosition(lua_Integer Position, size_t Length)
{
    if (Position > 0)
    {
        return static_cast<size_t>(Position);
    }
    if (Position == 0 || Position < -static_cast<lua_Integer>(Length))
    {
        return 1;
    }
    return Length + static_cast<size_t>(Position) + 1;
}

// Whether the pattern has none of the characters that make it more than plain text.
bool IsPlain(const char* Pattern, size_t Length)
{
    for (size_t I = 0; I < Length; ++I)
    {
        if (std::strchr("^$*+?.([%-", Pattern[I]) != nullptr && Pattern[I] != '\0')
        {
            return false;
        }
    }
    return true;
}

// string.find (bFind) and string.match.
int FindOrMatch(lua_State* L, bool bFind)
{
    size_t SubjectLength = 0;
    size_t PatternLength = 0;
    const char* Subject = luaL_checklstring(L, 1, &SubjectLength);
    const char* Pattern = luaL_checklstring(L, 2, &PatternLength);
    const size_t Init = StartPosition(luaL_optinteger(L, 3, 1), SubjectLength) - 1;
    if (Init > SubjectLength)
    {
        luaL_pushfail(L);
        return 1;
    }
    if (bFind && (lua_toboolean(L, 4) != 0 || IsPlain(Pattern, PatternLength)))
    {
        const void* Found = PatternLength == 0
                                ? Subject + Init
                                : memmem(Subject + Init, SubjectLength - Init, Pattern, PatternLength);
        if (Found == nullptr)
        {
            luaL_pushfail(L);
            return 1;
        }
        const size_t At = static_cast<size_t>(static_cast<const char*>(Found) - Subject);
        lua_pushinteger(L, static_cast<lua_Integer>(At) + 1);
        lua_pushinteger(L, static_cast<lua_Integer>(At + PatternLength));
        return 2;
    }
    const bool bAnchored = PatternLength > 0 && *Pattern == '^';
    if (bAnchored)
    {
        ++Pattern;
        --PatternLength;
    }
    FMatcher Matcher(L, Subject, SubjectLength, Pattern, PatternLength);
    const char* S = Subject + Init;
    do
    {
        Matcher.Reset();
        if (const char* End = Matcher.Match(S, Pattern))
        {
            if (!bFind)
            {
                return Matcher.PushCaptures(S, End);
            }
            lua_pushinteger(L, static_cast<lua_Integer>(S - Subject) + 1);
            lua_pushinteger(L, static_cast<lua_Integer>(End - Subject));
            return Matcher.PushCaptures(nullptr, nullptr) + 2;
        }
    } while (S++ < Subject + SubjectLength && !bAnchored);
    luaL_pushfail(L);
    return 1;
}

int Find(lua_State* L)
{
    return FindOrMatch(L, true);
}

int MatchFunction(lua_State* L)
{
    return FindOrMatch(L, false);
}

// The state of a gmatch iteration (a userdata, upvalue 3 of the iterator; the subject and the
// pattern are upvalues 1 and 2, which keep them alive).
struct FIteration
{
    const char* Next;
    const char* LastMatch;
    const char* Pattern;
    size_t PatternLength;
    size_t SubjectLength;
};

int NextMatch(lua_State* L)
{
    auto& It = *static_cast<FIteration*>(lua_touserdata(L, lua_upvalueindex(3)));
    const char* Subject = lua_tostring(L, lua_upvalueindex(1));
    FMatcher Matcher(L, Subject, It.SubjectLength, It.Pattern, It.PatternLength);
    for (const char* S = It.Next; S <= Subject + It.SubjectLength; ++S)
    {
        Matcher.Reset();
        const char* End = Matcher.Match(S, It.Pattern);
        if (End != nullptr && End != It.LastMatch)
        {
            It.Next = End;
            It.LastMatch = End;
            return Matcher.PushCaptures(S, End);
        }
    }
    return 0;
}

int GMatch(lua_State* L)
{
    size_t SubjectLength = 0;
    size_t PatternLength = 0;
    const char* Subject = luaL_checklstring(L, 1, &SubjectLength);
    const char* Pattern = luaL_checklstring(L, 2, &PatternLength);
    size_t Init = StartPosition(luaL_optinteger(L, 3, 1), SubjectLength) - 1;
    lua_settop(L, 2);
    auto* It = static_cast<FIteration*>(lua_newuserdatauv(L, sizeof(FIteration), 0));
    if (Init > SubjectLength)
    {
        Init = SubjectLength + 1; // starts after the end: no match
    }
    *It = {Subject + Init, nullptr, Pattern, PatternLength, SubjectLength};
    lua_pushcclosure(L, &NextMatch, 3);
    return 1;
}

// gsub's replacement string (argument 3) for the match Begin..End: "%0" to "%9", "%%".
void AddReplacementString(FMatcher& Matcher, luaL_Buffer& Buffer, const char* Begin, const char* End)
{
    lua_State* L = Matcher.L;
    size_t Length = 0;
    const char* Text = lua_tolstring(L, 3, &Length);
    const char* const TextEnd = Text + Length;
    while (Text < TextEnd)
    {
        const char* Percent =
            static_cast<const char*>(std::memchr(Text, Escape, static_cast<size_t>(TextEnd - Text)));
        if (Percent == nullptr)
        {
            break;
        }
        luaL_addlstring(&Buffer, Text, static_cast<size_t>(Percent - Text));
        const char Code = Percent[1]; // 0 after a '%' at the end
        if (Code == Escape)
        {
            luaL_addchar(&Buffer, Escape);
        }
        else if (Code == '0')
        {
            luaL_addlstring(&Buffer, Begin, static_cast<size_t>(End - Begin));
        }
        else if (std::isdigit(static_cast<unsigned char>(Code)) != 0)
        {
            const char* Capture = nullptr;
            const ptrdiff_t CaptureLength = Matcher.GetCapture(Code - '1', Begin, End, &Capture);
            if (CaptureLength == PositionCapture)
            {
                luaL_addvalue(&Buffer);
            }
            else
            {
                luaL_addlstring(&Buffer, Capture, static_cast<size_t>(CaptureLength));
            }
        }
        else
        {
            luaL_error(L, "invalid use of '%c' in replacement string", Escape);
        }
        Text = Percent + 2;
    }
    if (Text < TextEnd)
    {
        luaL_addlstring(&Buffer, Text, static_cast<size_t>(TextEnd - Text));
    }
}

// Adds the replacement of the match Begin..End; returns whether it replaced anything.
bool AddReplacement(FMatcher& Matcher, luaL_Buffer& Buffer, const char* Begin, const char* End, int Kind)
{
    lua_State* L = Matcher.L;
    if (Kind == LUA_TFUNCTION)
    {
        lua_pushvalue(L, 3);
        const int Count = Matcher.PushCaptures(Begin, End);
        lua_call(L, Count, 1);
    }
    else if (Kind == LUA_TTABLE)
    {
        Matcher.PushCapture(0, Begin, End);
        lua_gettable(L, 3);
    }
    else
    {
        AddReplacementString(Matcher, Buffer, Begin, End);
        return true;
    }
    if (lua_toboolean(L, -1) == 0)
    {
        lua_pop(L, 1);
        luaL_addlstring(&Buffer, Begin, static_cast<size_t>(End - Begin)); // keeps the match
        return false;
    }
    if (lua_isstring(L, -1) == 0)
    {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(&Buffer);
    return true;
}

int GSub(lua_State* L)
{
    size_t SubjectLength = 0;
    size_t PatternLength = 0;
    const char* Subject = luaL_checklstring(L, 1, &SubjectLength);
    const char* Pattern = luaL_checklstring(L, 2, &PatternLength);
    const int Kind = lua_type(L, 3);
    const lua_Integer MaxReplacements = luaL_optinteger(L, 4, static_cast<lua_Integer>(SubjectLength) + 1);
    luaL_argexpected(
        L, Kind == LUA_TNUMBER || Kind == LUA_TSTRING || Kind == LUA_TFUNCTION || Kind == LUA_TTABLE, 3,
        "string/function/table");
    const bool bAnchored = PatternLength > 0 && *Pattern == '^';
    if (bAnchored)
    {
        ++Pattern;
        --PatternLength;
    }
    luaL_Buffer Buffer;
    luaL_buffinit(L, &Buffer);
    FMatcher Matcher(L, Subject, SubjectLength, Pattern, PatternLength);
    const char* const SubjectEnd = Subject + SubjectLength;
    const char* S = Subject;
    const char* LastMatch = nullptr;
    lua_Integer Count = 0;
    bool bChanged = false;
    while (Count < MaxReplacements)
    {
        Matcher.Reset();
        const char* End = Matcher.Match(S, Pattern);
        if (End != nullptr && End != LastMatch)
        {
            ++Count;
            bChanged = AddReplacement(Matcher, Buffer, S, End, Kind) || bChanged;
            S = LastMatch = End;
        }
        else if (S < SubjectEnd)
        {
            luaL_addchar(&Buffer, *S++);
        }
        else
        {
            break;
        }
        if (bAnchored)
        {
            break;
        }
    }
    if (!bChanged)
    {
        lua_pushvalue(L, 1);
    }
    else
    {
        luaL_addlstring(&Buffer, S, static_cast<size_t>(SubjectEnd - S));
        luaL_pushresult(&Buffer);
    }
    lua_pushinteger(L, Count);
    return 2;
}
} // namespace

namespace ScriptPatterns
{
void Install(lua_State* L)
{
    static constexpr luaL_Reg Functions[] = {
        {"find", &Find}, {"match", &MatchFunction}, {"gmatch", &GMatch}, {"gsub", &GSub}, {nullptr, nullptr}};
    lua_getglobal(L, LUA_STRLIBNAME);
    luaL_setfuncs(L, Functions, 0);
    lua_pop(L, 1);
}
} // namespace ScriptPatterns
