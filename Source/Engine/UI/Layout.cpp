/*
 * Turns layout values into the short texts from which slot descriptions are put together.
 */
#include "Engine/UI/Layout.h"

#include <charconv>

const char* LexToString(EHorizontalAlignment Alignment)
{
    switch (Alignment)
    {
    case HAlign_Fill:
        return "Fill";
    case HAlign_Left:
        return "Left";
    case HAlign_Center:
        return "Center";
    case HAlign_Right:
        return "Right";
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return "?";
}

const char* LexToString(EVerticalAlignment Alignment)
{
    switch (Alignment)
    {
    case VAlign_Fill:
        return "Fill";
    case VAlign_Top:
        return "Top";
    case VAlign_Center:
        return "Center";
    case VAlign_Bottom:
        return "Bottom";
    }
    return "?";
}

const char* LexToString(ESizeRule Rule)
{
    return Rule == ESizeRule::Auto ? "Auto" : "Stretch";
}

FString FloatToString(float Value)
{
    char Buffer[32];
    // Without a precision, to_chars writes the fewest digits that read back as the same float,
    // whatever the locale. It adds no terminating zero, so the length has to come from Result.ptr.
    const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
    return FString(Buffer, Result.ptr);
}

FString LexToString(const FMargin& Margin)
{
    return "(" + FloatToString(Margin.Left) + " " + FloatToString(Margin.Top) + " " +
           FloatToString(Margin.Right) + " " + FloatToString(Margin.Bottom) + ")";
}
