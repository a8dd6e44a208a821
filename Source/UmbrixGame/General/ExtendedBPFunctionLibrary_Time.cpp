/*
 * Splits a duration in seconds into hours, minutes, seconds and hundredths, turns such parts into
 * text, and tells whether an interval has passed since a time stamp. The split rounds once, to a
 * whole number of hundredths, and then uses integers only, so the parts add up to that total. The
 * stamp belongs to the caller: StartTime or ResetTime writes it, and IsTimeElapsed compares it
 * with the world's clock. The last function registers them for scripts by name.
 */
#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"

#include "Engine/Core/TextFormatter.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/World/World.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int32 HundredthsPerSecond = 100;
constexpr int32 HundredthsPerMinute = 60 * HundredthsPerSecond;
// The largest int32 total, 2147483647, splits into 5965 h 13 min 56.47 s; longer durations stay
// there.
constexpr int32 HundredthsPerHour = 60 * HundredthsPerMinute;

// TimeSeconds as a count of hundredths: the single-precision product rounded to nearest, halves
// towards positive infinity. The rounding is done in double, where adding the half to any
// float is exact, so no product is pushed across a half by the addition. Saturates at the
// int32 range (symmetrically, so a negative duration mirrors its positive); NaN gives 0.
int32 ToHundredths(float TimeSeconds)
{
    const float Product = TimeSeconds * static_cast<float>(HundredthsPerSecond);
    // NaN fails both range tests below, so it would reach the cast if it were not caught here.
    if (std::isnan(Product))
    {
        return 0;
    }
    constexpr double Limit = static_cast<double>(std::numeric_limits<int32>::max());
    // 0.125 s gives 12.5 and becomes 13; -0.125 s gives -12.5 and becomes -12.
    const double Rounded = std::floor(static_cast<double>(Product) + 0.5);
    // Tested before the cast, since converting a double outside the int32 range is undefined.
    // Infinities end here too.
    if (Rounded >= Limit)
    {
        return std::numeric_limits<int32>::max();
    }
    if (Rounded <= -Limit)
    {
        return -std::numeric_limits<int32>::max();
    }
    return static_cast<int32>(Rounded);
}

// Pads with leading zeros: 5 with two digits reads "05".
FText AtLeastDigits(int32 Value, int32 Digits)
{
    FNumberFormattingOptions Options;
    Options.MinimumIntegralDigits = Digits;
    return FTextFormatter::AsNumber(Value, &Options);
}
} // namespace

void UExtendedBPFunctionLibrary::DurationFromSeconds(float TimeSeconds, int32& Hours, int32& Minutes,
                                                     int32& Seconds, int32& Hundredths)
{
    const int32 Total = ToHundredths(TimeSeconds);
    // 3725.5 s is 372550 hundredths: 1 hour, 62 - 60 = 2 minutes, 3725 - 62 * 60 = 5 seconds,
    // 372550 - 372500 = 50 hundredths. Division truncates towards zero, so for -1.5 s the parts
    // are 0, 0, -1 and -50.
    Hours = Total / HundredthsPerHour;
    Minutes = Total / HundredthsPerMinute - Hours * 60;
    Seconds = Total / HundredthsPerSecond - (Hours * 60 + Minutes) * 60;
    Hundredths = Total - ((Hours * 60 + Minutes) * 60 + Seconds) * HundredthsPerSecond;
}

FText UExtendedBPFunctionLibrary::FormattedDuration(int32 Hours, int32 Minutes, int32 Seconds,
                                                    int32 Hundredths)
{
    static const FText WithHours = FText::AsCultureInvariant("{0}:{1}:{2}.{3}");
    static const FText WithoutHours = FText::AsCultureInvariant("{0}:{1}.{2}");
    // The leading part is not padded: 1, 2, 5, 50 reads "1:02:05.50", and 0, 2, 5, 50 reads
    // "2:05.50".
    if (Hours > 0)
    {
        return FTextFormatter::Format(WithHours, {AtLeastDigits(Hours, 1), AtLeastDigits(Minutes, 2),
                                                  AtLeastDigits(Seconds, 2), AtLeastDigits(Hundredths, 2)});
    }
    return FTextFormatter::Format(
        WithoutHours, {AtLeastDigits(Minutes, 1), AtLeastDigits(Seconds, 2), AtLeastDigits(Hundredths, 2)});
}

void UExtendedBPFunctionLibrary::StartTime(UObject* WorldContextObject, float& LastTime)
{
    // Without a world the caller's stamp keeps its old value.
    if (const UWorld* World = GetWorldFromContextObject(WorldContextObject))
    {
        LastTime = World->GetTimeSeconds();
    }
}

void UExtendedBPFunctionLibrary::ResetTime(float& LastTime, float Interval)
{
    // Makes the next check with the same interval succeed at once: at world time 0 with interval
    // 5, 0 - (-5) = 5 reaches 5.
    LastTime = -Interval;
}

bool UExtendedBPFunctionLibrary::IsTimeElapsed(UObject* WorldContextObject, float LastTime, float Interval)
{
    const UWorld* World = GetWorldFromContextObject(WorldContextObject);
    if (World == nullptr)
    {
        return false;
    }
    const float SinceLast = World->GetTimeSeconds() - LastTime;
    return SinceLast >= Interval;
}

void UExtendedBPFunctionLibrary::RegisterTimeFunctions(TClassBuilder<UExtendedBPFunctionLibrary>& B)
{
    B.Function<&ThisClass::DurationFromSeconds>("DurationFromSeconds", FUNC_BlueprintPure,
                                                {"TimeSeconds", "Hours", "Minutes", "Seconds", "Hundredths"});
    B.Function<&ThisClass::FormattedDuration>("FormattedDuration", FUNC_BlueprintPure,
                                              {"Hours", "Minutes", "Seconds", "Hundredths"});
    B.Function<&ThisClass::StartTime>("StartTime", FUNC_BlueprintCallable,
                                      {"WorldContextObject", Ref("LastTime")});
    B.Function<&ThisClass::ResetTime>("ResetTime", FUNC_BlueprintCallable, {Ref("LastTime"), "Interval"});
    B.Function<&ThisClass::IsTimeElapsed>("IsTimeElapsed", FUNC_BlueprintCallable,
                                          {"WorldContextObject", "LastTime", "Interval"});
    // Marks the parameter that supplies the world. The looked-up function is used directly, so
    // both must be registered before this loop.
    for (const char* Name : {"StartTime", "IsTimeElapsed"})
    {
        B.GetClass()->FindFunctionByName(Name, false)->SetMetaData("WorldContext", "WorldContextObject");
    }
}
