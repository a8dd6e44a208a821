#pragma once

// Byte-level UTF-8 and hex digit rules shared by the readers of outside text (level files, ini
// values, the test report's XML).

#include "Engine/Core/CoreTypes.h"

#include <string>
#include <string_view>

namespace Utf8
{
// Bytes of the well-formed UTF-8 sequence at Text[At] (1 for ASCII), or 0 when it is not one:
// a stray continuation byte, a sequence cut short by the end of Text, an overlong form, a
// surrogate or a code point above U+10FFFF.
inline size_t SequenceLength(std::string_view Text, size_t At)
{
    const auto Lead = static_cast<uint8>(Text[At]);
    const size_t Length = Lead < 0x80             ? 1
                          : (Lead & 0xE0) == 0xC0 ? 2
                          : (Lead & 0xF0) == 0xE0 ? 3
                          : (Lead & 0xF8) == 0xF0 ? 4
                                                  : 0;
    if (Length <= 1)
    {
        return Length;
    }
    if (At + Length > Text.size())
    {
        return 0;
    }
    uint32 CodePoint = Lead & (0x7Fu >> Length);
    for (size_t I = 1; I < Length; ++I)
    {
        const auto Next = static_cast<uint8>(Text[At + I]);
        if ((Next & 0xC0) != 0x80)
        {
            return 0;
        }
        CodePoint = (CodePoint << 6) | (Next & 0x3Fu);
    }
    constexpr uint32 Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool bWellFormed =
        CodePoint >= Smallest[Length] && CodePoint <= 0x10FFFF && (CodePoint < 0xD800 || CodePoint > 0xDFFF);
    return bWellFormed ? Length : 0;
}

// Appends the UTF-8 bytes of CodePoint (at most U+10FFFF, not a surrogate) to Out.
inline void Append(std::string& Out, uint32 CodePoint)
{
    if (CodePoint < 0x80)
    {
        Out += static_cast<char>(CodePoint);
    }
    else if (CodePoint < 0x800)
    {
        Out += static_cast<char>(0xC0 | (CodePoint >> 6));
        Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
    }
    else if (CodePoint < 0x10000)
    {
        Out += static_cast<char>(0xE0 | (CodePoint >> 12));
        Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
    }
    else
    {
        Out += static_cast<char>(0xF0 | (CodePoint >> 18));
        Out += static_cast<char>(0x80 | ((CodePoint >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
    }
}
} // namespace Utf8

// The value of a hex digit (either case), or -1.
constexpr int HexDigitValue(char C)
{
    if (C >= '0' && C <= '9')
    {
        return C - '0';
    }
    if (C >= 'a' && C <= 'f')
    {
        return C - 'a' + 10;
    }
    if (C >= 'A' && C <= 'F')
    {
        return C - 'A' + 10;
    }
    return -1;
}
