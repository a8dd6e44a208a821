#include "Runner/Play/TimelineJson.h"

#include "Runner/Play/Timeline.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace
{
bool IsWordChar(char C)
{
    return std::isalnum(static_cast<unsigned char>(C)) != 0 || C == '_';
}

// A number at Text[At]: decimal (with sign, fraction, exponent) or 0x hexadecimal. Returns the
// characters read, 0 for none.
size_t ReadNumber(const FString& Text, size_t At, double& OutValue)
{
    const char* Start = Text.c_str() + At;
    if (Start[0] == '0' && (Start[1] == 'x' || Start[1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(Start[2])))
    {
        char* End = nullptr;
        OutValue = static_cast<double>(std::strtoull(Start + 2, &End, 16));
        return static_cast<size_t>(End - Start);
    }
    const bool bSigned = Start[0] == '-' || Start[0] == '+';
    if (!std::isdigit(static_cast<unsigned char>(Start[bSigned ? 1 : 0])))
    {
        return 0;
    }
    char* End = nullptr;
    OutValue = std::strtod(Start, &End);
    const size_t Length = static_cast<size_t>(End - Start);
    // "1/2", "4.0x": a token that goes on after the number is not a number.
    const char Next = Start[Length];
    const bool bSize = Next == 'x' && std::isdigit(static_cast<unsigned char>(Start[Length + 1])) != 0;
    if (Next == '/' || (std::isalpha(static_cast<unsigned char>(Next)) != 0 && !bSize) ||
        !std::isfinite(OutValue))
    {
        return 0;
    }
    return Length;
}

class FValueReader
{
public:
    explicit FValueReader(const FString& InText) : Text(InText) {}

    std::vector<std::pair<FString, double>> Read()
    {
        size_t I = 0;
        while (I < Text.size())
        {
            const char C = Text[I];
            if (C == ',' && Depth == 0)
            {
                Words.clear();
                ++I;
                continue;
            }
            if (C == '(')
            {
                if (Depth == 0)
                {
                    VectorName = Name();
                    VectorIndex = 0;
                }
                ++Depth;
                ++I;
                continue;
            }
            if (C == ')')
            {
                // "(3 s)": a single number takes the name before the parenthesis as it is.
                if (Depth == 1 && VectorIndex == 1 && !Values.empty())
                {
                    Values.back().first = VectorName.empty() ? FString("value") : VectorName;
                }
                Depth = std::max(0, Depth - 1);
                ++I;
                continue;
            }
            if (C == '-' && I + 1 < Text.size() && Text[I + 1] == '>')
            {
                if (!Values.empty() && Values.back().first == "value")
                {
                    Values.back().first = "from";
                }
                Words = {"to"};
                I += 2;
                continue;
            }
            double Number = 0.0;
            const bool bTokenStart = I == 0 || !IsWordChar(Text[I - 1]);
            const size_t Length = bTokenStart ? ReadNumber(Text, I, Number) : 0;
            if (Length == 0 && bTokenStart && std::isdigit(static_cast<unsigned char>(C)) != 0)
            {
                // Not a number ("1/2", "4x"): neither a value nor a word.
                while (I < Text.size() && Text[I] != ' ' && Text[I] != ',' && Text[I] != '(' &&
                       Text[I] != ')')
                {
                    ++I;
                }
                continue;
            }
            if (Length > 0 && Depth == 0 && I + Length + 1 < Text.size() && Text[I + Length] == 'x' &&
                std::isdigit(static_cast<unsigned char>(Text[I + Length + 1])) != 0)
            {
                // A size in pixels: "1280x720".
                double Second = 0.0;
                if (const size_t SecondLength = ReadNumber(Text, I + Length + 1, Second); SecondLength > 0)
                {
                    Add("width", Number);
                    Add("height", Second);
                    I += Length + 1 + SecondLength;
                    Words.clear();
                    continue;
                }
            }
            if (Length > 0)
            {
                if (Depth > 0)
                {
                    static const char* const Axes[] = {"x", "y", "z", "w"};
                    const FString Base = VectorName.empty() ? FString("value") : VectorName;
                    Add(Base + "_" + (VectorIndex < 4 ? Axes[VectorIndex] : std::to_string(VectorIndex)),
                        Number);
                    ++VectorIndex;
                }
                else
                {
                    Add(Words.empty() ? WordAfter(I + Length) : Name(), Number);
                    Words.clear();
                }
                I += Length;
                continue;
            }
            if (IsWordChar(C))
            {
                size_t End = I;
                while (End < Text.size() && IsWordChar(Text[End]))
                {
                    ++End;
                }
                // Capitalised words name things ("Player", "BTTask_MoveTo"), not quantities; units
                // belong to the number before them.
                if (Depth == 0 && !HasUpperCase(I, End) && !IsUnit(I, End))
                {
                    FString Word = Text.substr(I, End - I);
                    for (char& W : Word)
                    {
                        W = static_cast<char>(std::tolower(static_cast<unsigned char>(W)));
                    }
                    Words.push_back(std::move(Word));
                }
                I = End;
                continue;
            }
            ++I;
        }
        return std::move(Values);
    }

private:
    bool IsUnit(size_t Begin, size_t End) const
    {
        const std::string_view Word(Text.data() + Begin, End - Begin);
        return Word == "s" || Word == "cm" || Word == "px" || Word == "Hz";
    }
    bool HasUpperCase(size_t Begin, size_t End) const
    {
        return std::any_of(Text.begin() + static_cast<std::ptrdiff_t>(Begin),
                           Text.begin() + static_cast<std::ptrdiff_t>(End),
                           [](char C) { return std::isupper(static_cast<unsigned char>(C)) != 0; });
    }
    // The word right after a number with no words before it ("9 boxes", "1 aboard"), unless it
    // only links to what follows ("0 of 3"); "value" otherwise.
    FString WordAfter(size_t At) const
    {
        while (At < Text.size() && Text[At] == ' ')
        {
            ++At;
        }
        size_t End = At;
        while (End < Text.size() && IsWordChar(Text[End]))
        {
            ++End;
        }
        const FString Word = Text.substr(At, End - At);
        static const char* const Links[] = {"of", "to", "from", "at", "in", "and", "or", "s", "cm"};
        if (Word.empty() || HasUpperCase(At, End) || std::isdigit(static_cast<unsigned char>(Word[0])) != 0 ||
            std::any_of(std::begin(Links), std::end(Links), [&](const char* L) { return Word == L; }))
        {
            return "value";
        }
        return Word;
    }
    FString Name() const
    {
        FString Joined;
        for (const FString& Word : Words)
        {
            Joined += (Joined.empty() ? "" : "_") + Word;
        }
        return Joined.empty() ? FString("value") : Joined;
    }
    void Add(const FString& Base, double Number)
    {
        FString Name = Base;
        for (int Suffix = 2;
             std::any_of(Values.begin(), Values.end(), [&](const auto& V) { return V.first == Name; });
             ++Suffix)
        {
            Name = Base + "_" + std::to_string(Suffix);
        }
        Values.emplace_back(std::move(Name), Number);
    }

    const FString& Text;
    std::vector<FString> Words;
    std::vector<std::pair<FString, double>> Values;
    int Depth = 0;
    FString VectorName;
    int VectorIndex = 0;
};

// A JSON string, escaped by the JSON library; bytes that are not UTF-8 become U+FFFD, so every
// line stays valid JSON whatever a label holds.
void AppendJsonString(FString& Out, const FString& Text)
{
    Out += nlohmann::json(Text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Shortest text that reads back as the same double, the same on every run.
FString JsonNumber(double Value)
{
    char Buffer[40];
    for (int Precision = 6; Precision <= 17; ++Precision)
    {
        std::snprintf(Buffer, sizeof(Buffer), "%.*g", Precision, Value);
        if (std::strtod(Buffer, nullptr) == Value)
        {
            break;
        }
    }
    return Buffer;
}
} // namespace

std::vector<std::pair<FString, double>> TimelineValues(const FString& Details)
{
    return FValueReader(Details).Read();
}

FString TimelineJsonLines(const FTimeline& Timeline)
{
    FString Out;
    for (const FTimelineEntry& Entry : Timeline.GetEntries())
    {
        const FString Details = Timeline.FormatDetails(Entry);
        Out += "{\"time\":" + JsonNumber(std::round(Entry.Time * 1e6) / 1e6) + ",\"who\":";
        AppendJsonString(Out, Timeline.GetLabel(Entry.Actor));
        Out += ",\"event\":";
        AppendJsonString(Out, TimelineEventName(Entry.Kind));
        Out += ",\"values\":{";
        bool bFirst = true;
        for (const auto& [Name, Value] : TimelineValues(Details))
        {
            Out += bFirst ? "" : ",";
            bFirst = false;
            AppendJsonString(Out, Name);
            Out += ":" + JsonNumber(Value);
        }
        Out += "},\"details\":";
        AppendJsonString(Out, Details);
        Out += "}\n";
    }
    return Out;
}
