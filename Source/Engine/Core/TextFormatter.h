#pragma once

// Culture-aware text: integers formatted in the current culture (digit grouping, minimum
// number of integral digits) and patterns with ordered arguments ("{0}:{1}.{2}") filled with
// texts. Formatting is done by ICU; the current culture is process-wide and starts as "en".
//
//   FNumberFormattingOptions TwoDigits;
//   TwoDigits.MinimumIntegralDigits = 2;
//   FText Clock = FTextFormatter::Format(FText::AsCultureInvariant("{0}:{1}"),
//                                        {FTextFormatter::AsNumber(Minutes),
//                                        FTextFormatter::AsNumber(Seconds, &TwoDigits)});
//
// Every function here may be called from any thread.

#include "Engine/Core/Text.h"

#include <initializer_list>
#include <string_view>

struct FNumberFormattingOptions
{
    // Separate groups of digits with the culture's separator ("1,000" in "en", "1.000" in "de").
    bool UseGrouping = true;
    // Shorter numbers are padded with leading zeros up to this many digits (at least 1).
    int32 MinimumIntegralDigits = 1;
};

namespace FTextFormatter
{
// The integer in the current culture. Null options are the defaults above.
FText AsNumber(int32 Value, const FNumberFormattingOptions* Options = nullptr);

// Pattern with every "{N}" (N a decimal index into Arguments) replaced by that argument's text.
// A placeholder whose index has no argument, and any other brace, stays as written. The
// result is culture invariant when the pattern is.
FText Format(const FText& Pattern, std::initializer_list<FText> Arguments);

// The current culture's name ("en", "de", "fr-CH").
FString GetCurrentCulture();
// Makes Name (a language with optional region: "de", "de-DE", "en_GB") the current culture.
// An unknown name changes nothing and returns false.
bool SetCurrentCulture(std::string_view Name);
} // namespace FTextFormatter
