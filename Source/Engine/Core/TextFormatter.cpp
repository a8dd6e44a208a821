#include "Engine/Core/TextFormatter.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace
{
// ICU pads to at most this many digits; larger requests are clamped.
constexpr int32 MaxIntegralDigits = 99;

struct FCultureState
{
    std::mutex Mutex;
    icu::Locale Locale{"en"};
    FString Name{"en"};
    // Formatters of the current culture by (grouping, minimum digits). ICU formatters are
    // immutable and thread-safe once built; building one is the expensive part.
    std::map<std::pair<bool, int32>, icu::number::LocalizedNumberFormatter> Formatters;
};

FCultureState& Culture()
{
    static FCultureState State;
    return State;
}

bool IsKnownLanguage(const char* Language)
{
    if (Language == nullptr || Language[0] == '\0')
    {
        return false;
    }
    for (const char* const* It = icu::Locale::getISOLanguages(); *It != nullptr; ++It)
    {
        if (std::strcmp(*It, Language) == 0)
        {
            return true;
        }
    }
    return false;
}

FString FormatWithIcu(int32 Value, bool bUseGrouping, int32 MinimumDigits)
{
    FCultureState& State = Culture();
    std::optional<icu::number::LocalizedNumberFormatter> Formatter;
    {
        std::lock_guard Lock(State.Mutex);
        auto Key = std::make_pair(bUseGrouping, MinimumDigits);
        auto It = State.Formatters.find(Key);
        if (It == State.Formatters.end())
        {
            auto Built = icu::number::NumberFormatter::withLocale(State.Locale)
                             .grouping(bUseGrouping ? UNUM_GROUPING_ON_ALIGNED : UNUM_GROUPING_OFF)
                             .integerWidth(icu::number::IntegerWidth::zeroFillTo(MinimumDigits));
            It = State.Formatters.emplace(Key, std::move(Built)).first;
        }
        Formatter = It->second;
    }
    UErrorCode Status = U_ZERO_ERROR;
    icu::UnicodeString Formatted = Formatter->formatInt(Value, Status).toString(Status);
    if (U_FAILURE(Status))
    {
        return std::to_string(Value);
    }
    std::string Out;
    Formatted.toUTF8String(Out);
    return Out;
}
} // namespace

namespace FTextFormatter
{
FText AsNumber(int32 Value, const FNumberFormattingOptions* Options)
{
    const FNumberFormattingOptions Defaults;
    const FNumberFormattingOptions& Use = Options ? *Options : Defaults;
    const int32 MinimumDigits = std::clamp(Use.MinimumIntegralDigits, 1, MaxIntegralDigits);
    return FText::FromString(FormatWithIcu(Value, Use.UseGrouping, MinimumDigits));
}

FText Format(const FText& Pattern, std::initializer_list<FText> Arguments)
{
    const FString& In = Pattern.ToString();
    FString Out;
    Out.reserve(In.size());
    size_t I = 0;
    while (I < In.size())
    {
        if (In[I] == '{')
        {
            const size_t Close = In.find('}', I + 1);
            if (Close != FString::npos && Close > I + 1)
            {
                size_t Index = 0;
                const char* First = In.data() + I + 1;
                const char* Last = In.data() + Close;
                const auto [End, Error] = std::from_chars(First, Last, Index);
                if (Error == std::errc() && End == Last && Index < Arguments.size())
                {
                    Out += Arguments.begin()[Index].ToString();
                    I = Close + 1;
                    continue;
                }
            }
        }
        Out += In[I];
        ++I;
    }
    return Pattern.IsCultureInvariant() ? FText::AsCultureInvariant(std::move(Out))
                                        : FText::FromString(std::move(Out));
}

FString GetCurrentCulture()
{
    FCultureState& State = Culture();
    std::lock_guard Lock(State.Mutex);
    return State.Name;
}

bool SetCurrentCulture(std::string_view Name)
{
    const FString Requested(Name);
    icu::Locale Locale = icu::Locale::createCanonical(Requested.c_str());
    if (Locale.isBogus() || !IsKnownLanguage(Locale.getLanguage()))
    {
        return false;
    }
    UErrorCode Status = U_ZERO_ERROR;
    FString Tag = Locale.toLanguageTag<std::string>(Status);
    if (U_FAILURE(Status))
    {
        return false;
    }
    FCultureState& State = Culture();
    std::lock_guard Lock(State.Mutex);
    State.Locale = Locale;
    State.Name = std::move(Tag);
    State.Formatters.clear();
    return true;
}
} // namespace FTextFormatter
