#include "Runner/Play/Timeline.h"
#include "Runner/Play/TimelineJson.h"

#include <gtest/gtest.h>

using FValues = std::vector<std::pair<FString, double>>;

TEST(TimelineJson, ValuesAreNamedByTheWordsBeforeThem)
{
    struct FCase
    {
        const char* Details;
        FValues Values;
    };
    const FCase Cases[] = {
        {"vertical speed -637.0 cm/s, eye bob target -58.23",
         {{"vertical_speed", -637.0}, {"eye_bob_target", -58.23}}},
        {"Player, 1 aboard, lift at (600.0, 400.0, 10.6)",
         {{"aboard", 1.0}, {"lift_at_x", 600.0}, {"lift_at_y", 400.0}, {"lift_at_z", 10.6}}},
        {"1 of 3 from (2350.0, -800.0, 5.0), area flags 0x0003",
         {{"value", 1.0},
          {"of", 3.0},
          {"from_x", 2350.0},
          {"from_y", -800.0},
          {"from_z", 5.0},
          {"area_flags", 3.0}}},
        {"1.000 -> 0.400", {{"from", 1.0}, {"to", 0.4}}},
        {"1/2 BTTask_MoveToForceSuccess to (1.0, 2.0, 3.0): Succeeded",
         {{"to_x", 1.0}, {"to_y", 2.0}, {"to_z", 3.0}}},
        {"2560x1440 windowed, cursor free", {{"width", 2560.0}, {"height", 1440.0}}},
        {"interval timer started (3 s)", {{"interval_timer_started", 3.0}}},
        {"interval of 3 s elapsed at 4.000 s", {{"interval_of", 3.0}, {"elapsed_at", 4.0}}},
        {"culture en, 9 boxes, 1 AI", {{"boxes", 9.0}, {"value", 1.0}}},
        {"a 1, a 2, a 3", {{"a", 1.0}, {"a_2", 2.0}, {"a_3", 3.0}}},
        {"", {}},
        {"no numbers here, (none)", {}},
        {"unbalanced ) and ( 4", {{"unbalanced_and_x", 4.0}}},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(TimelineValues(C.Details), C.Values) << C.Details;
    }
}

TEST(TimelineJson, OneObjectPerEventWithItsTimeWhoEventValuesAndDetails)
{
    FTimeline Timeline(nullptr);
    Timeline.Add(1.4666666666, "Player", ETimelineEvent::Lands, "vertical speed -637.0 cm/s");
    Timeline.Add(2.0, "script \"x\"", ETimelineEvent::ScriptNote, "a\\b\nc\x01");
    EXPECT_EQ(
        TimelineJsonLines(Timeline),
        "{\"time\":1.466667,\"who\":\"Player\",\"event\":\"lands\",\"values\":{\"vertical_speed\":-637},"
        "\"details\":\"vertical speed -637.0 cm/s\"}\n"
        "{\"time\":2,\"who\":\"script \\\"x\\\"\",\"event\":\"note\",\"values\":{},"
        "\"details\":\"a\\\\b\\nc\\u0001\"}\n");
}
