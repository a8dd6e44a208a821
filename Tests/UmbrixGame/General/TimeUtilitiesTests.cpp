// Duration split and clock-form text, and interval timers on the world's game clock.

#include "Engine/Core/TextFormatter.h"
#include "Engine/GameFramework/GameFlowTestWorld.h"
#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"

#include <cmath>
#include <limits>

namespace
{
using Lib = UExtendedBPFunctionLibrary;

// Hours, minutes, seconds and hundredths in the order the test tables list them. The fields are
// signed because each part of a negative duration carries its own sign.
struct FSplit
{
    int32 Hours = 0;
    int32 Minutes = 0;
    int32 Seconds = 0;
    int32 Hundredths = 0;
    bool operator==(const FSplit&) const = default;
};

FSplit Split(float TimeSeconds)
{
    // The -99 fill matches no expected row, so a component the function leaves unwritten shows up
    // as a mismatch instead of passing as zero.
    FSplit Out{-99, -99, -99, -99};
    Lib::DurationFromSeconds(TimeSeconds, Out.Hours, Out.Minutes, Out.Seconds, Out.Hundredths);
    return Out;
}

// Lets failed comparisons and the trace message in ClockFormInTheCurrentCulture print a split in
// readable form.
std::ostream& operator<<(std::ostream& Os, const FSplit& S)
{
    return Os << S.Hours << "h " << S.Minutes << "m " << S.Seconds << "s " << S.Hundredths;
}

TEST(DurationFromSeconds, SplitsRoundedHundredths)
{
    struct FCase
    {
        float TimeSeconds;
        FSplit Expected;
    };
    // Worked row: 3725.3 s is 372530 hundredths; one hour takes 360000, two minutes take 12000,
    // and the remaining 530 are 5 s and 30 hundredths.
    const FCase Cases[] = {
        {0.f, {0, 0, 0, 0}},
        // 59.995f * 100 is exactly 5999.5 in single precision, which rounds up to 6000.
        {59.995f, {0, 1, 0, 0}},
        {3725.3f, {1, 2, 5, 30}},
        {1500.f, {0, 25, 0, 0}},
        {3600.f, {1, 0, 0, 0}},
        // Halves round towards positive infinity: 12.5 -> 13, -12.5 -> -12.
        {0.125f, {0, 0, 0, 13}},
        {-0.125f, {0, 0, 0, -12}},
        // Truncating divisions: every component of a negative duration is zero or negative.
        {-75.5f, {0, -1, -15, -50}},
        {-3725.3f, {-1, -2, -5, -30}},
        {360000.f, {100, 0, 0, 0}},
        // Beyond 2^30 hundredths (about 124 days) the rounding is still exact.
        {12000000.f, {3333, 20, 0, 0}},
        // Saturates at 2147483647 hundredths = 21474836.47 s: 5965 h 13 min 56.47 s (248 days).
        {3.0e7f, {5965, 13, 56, 47}},
        {std::numeric_limits<float>::infinity(), {5965, 13, 56, 47}},
        {-std::numeric_limits<float>::infinity(), {-5965, -13, -56, -47}},
        {std::numeric_limits<float>::quiet_NaN(), {0, 0, 0, 0}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.TimeSeconds);
        EXPECT_EQ(Split(Case.TimeSeconds), Case.Expected);
    }
}

class FormattedDuration : public ::testing::Test
{
protected:
    // The culture outlives a test, and a failed ASSERT can leave the loop while "de" is set, so it
    // is put back here, where it runs either way.
    void TearDown() override { FTextFormatter::SetCurrentCulture("en"); }
};

TEST_F(FormattedDuration, ClockFormInTheCurrentCulture)
{
    struct FCase
    {
        const char* Culture;
        FSplit Duration;
        const char* Expected;
    };
    // The leading unit is unpadded and the later ones have two digits, with a minus sign not
    // counted: -5 seconds gives "-05". The culture changes the thousands separator, while the
    // point before the hundredths stays the same in "de".
    const FCase Cases[] = {
        {"en", {0, 0, 0, 0}, "0:00.00"},
        {"en", {1, 2, 5, 30}, "1:02:05.30"},
        {"en", {0, 25, 0, 0}, "25:00.00"},
        {"en", {1, 0, 0, 0}, "1:00:00.00"},
        {"en", {1, 5, 9, 30}, "1:05:09.30"},
        {"en", {0, 5, 9, 3}, "5:09.03"},
        {"en", {0, 0, 7, 0}, "0:07.00"},
        {"en", {0, 75, 0, 0}, "75:00.00"}, // minutes are not folded into hours
        {"en", {1000, 0, 0, 0}, "1,000:00:00.00"},
        {"en", {0, 0, 0, -12}, "0:00.-12"},
        {"en", {-1, -2, -5, -30}, "-2:-05.-30"}, // no hours shown for Hours <= 0
        {"en", {0, 1000, 0, 0}, "1,000:00.00"},
        {"de", {1000, 0, 0, 0}, "1.000:00:00.00"},
        {"de", {12345, 6, 7, 8}, "12.345:06:07.08"},
        {"de", {0, 25, 0, 0}, "25:00.00"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(::testing::Message() << Case.Culture << " " << Case.Duration);
        ASSERT_TRUE(FTextFormatter::SetCurrentCulture(Case.Culture));
        const FSplit& D = Case.Duration;
        EXPECT_EQ(Lib::FormattedDuration(D.Hours, D.Minutes, D.Seconds, D.Hundredths).ToString(),
                  Case.Expected);
    }
}

TEST_F(FormattedDuration, FollowsTheSplit)
{
    const FSplit D = Split(3725.3f);
    EXPECT_EQ(Lib::FormattedDuration(D.Hours, D.Minutes, D.Seconds, D.Hundredths).ToString(), "1:02:05.30");
}

// Timers, against a world whose clock advances by Step().
class IntervalTimer : public FGameFlowTest
{
protected:
    // Seconds is the length of each frame, not the total: Step(0.25f, 8) moves the clock by 2 s.
    void Step(float Seconds, int32 Frames = 1)
    {
        for (int32 I = 0; I < Frames; ++I)
        {
            World->Tick(Seconds);
        }
    }
    // Reads the same LastTime that the tests hand to StartTime and ResetTime, so a stamp must be
    // written there to be seen here.
    bool Elapsed(float Interval) const { return Lib::IsTimeElapsed(World, LastTime, Interval); }
    float LastTime = 0.f;
};

TEST_F(IntervalTimer, ElapsesAfterTheIntervalAndStaysElapsed)
{
    Step(1.f); // a stamp that is not zero
    Lib::StartTime(World, LastTime);
    EXPECT_FLOAT_EQ(LastTime, 1.f);
    EXPECT_TRUE(Elapsed(0.f)) << "interval 0 has passed at once";
    EXPECT_FALSE(Elapsed(0.5f));
    Step(0.25f);
    EXPECT_FALSE(Elapsed(0.5f));
    // The clock now reads 1.5 against a stamp of 1.0, so exactly 0.5 has passed: the limit is
    // inclusive. Quarters are exact in binary, so rounding cannot blur this edge.
    Step(0.25f);
    EXPECT_TRUE(Elapsed(0.5f));
    Step(0.25f, 8);
    EXPECT_TRUE(Elapsed(0.5f)) << "stays elapsed until restarted";

    Lib::StartTime(World, LastTime);
    EXPECT_FALSE(Elapsed(0.5f));
}

TEST_F(IntervalTimer, ResetMakesTheNextTestSucceed)
{
    Lib::StartTime(World, LastTime);
    Lib::ResetTime(LastTime, 5.f);
    EXPECT_EQ(LastTime, -5.f);
    // The clock has not been stepped, so 0 - (-5) just reaches the interval of 5.
    EXPECT_TRUE(Elapsed(5.f));
    Lib::ResetTime(LastTime, -2.f);
    EXPECT_EQ(LastTime, 2.f) << "only the sign is flipped";
}

TEST_F(IntervalTimer, PausedClockDoesNotElapse)
{
    Lib::StartTime(World, LastTime);
    World->SetPauser(World->AddActor<AActor>());
    Step(1.f, 10);
    EXPECT_FALSE(Elapsed(0.5f)) << "real time passes, game time does not";
    World->SetPauser(nullptr);
    Step(0.5f);
    EXPECT_TRUE(Elapsed(0.5f));
}

TEST_F(IntervalTimer, NoWorldLeavesTheStampAndNeverElapses)
{
    UObject* Outside = NewObject<AActor>();
    for (UObject* Context : {static_cast<UObject*>(nullptr), Outside})
    {
        LastTime = 42.f;
        Lib::StartTime(Context, LastTime);
        EXPECT_EQ(LastTime, 42.f);
        // A stamp of -1000 with interval 0 would count as elapsed on a clock at zero or later, so
        // false here comes from the missing world.
        EXPECT_FALSE(Lib::IsTimeElapsed(Context, -1000.f, 0.f));
    }
}

// Comparisons with NaN are false, so a test of the form "passed >= interval" gives false, while
// "not (passed < interval)" would give true and break this.
TEST_F(IntervalTimer, NaNNeverElapses)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Lib::IsTimeElapsed(World, NaN, 0.f));
    EXPECT_FALSE(Lib::IsTimeElapsed(World, 0.f, NaN));
}
} // namespace
