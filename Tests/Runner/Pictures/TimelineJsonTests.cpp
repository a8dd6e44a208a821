/*
 * Adds events to an FTimeline and compares the JSON lines made from them, character by character.
 * An event's arguments are used twice: formatted into its details by the pattern, and written as
 * typed JSON under their names.
 */
#include "Runner/Play/Timeline.h"
#include "Runner/Play/TimelineJson.h"

#include <gtest/gtest.h>

#include <limits>

TEST(TimelineJson, OneObjectPerEventWithItsTimeWhoEventValuesAndDetails)
{
    FTimeline Timeline(nullptr);
    // The time is rounded to six decimals, giving 1.466667, while a whole number such as 2.0 below
    // is written without a fraction.
    Timeline.Add(1.4666666666, "Player", ETimelineEvent::Lands, "vertical speed %.1f cm/s",
                 {{"vertical_speed", -637.f}});
    // Quotes, a backslash, a newline and a control character must all be escaped, or the event
    // would break its one line of JSON.
    Timeline.Add(2.0, "script \"x\"", ETimelineEvent::ScriptNote, "a\\b\nc\x01");
    EXPECT_EQ(
        TimelineJsonLines(Timeline),
        "{\"time\":1.466667,\"who\":\"Player\",\"event\":\"lands\",\"values\":{\"vertical_speed\":-637},"
        "\"details\":\"vertical speed -637.0 cm/s\"}\n"
        "{\"time\":2,\"who\":\"script \\\"x\\\"\",\"event\":\"note\",\"values\":{},"
        "\"details\":\"a\\\\b\\nc\\u0001\"}\n");
}

TEST(TimelineJson, ValuesKeepTheirNamesAndTypes)
{
    FTimeline Timeline(nullptr);
    const FTimelineLabel Crate = Timeline.Intern("Crate");
    struct FCase
    {
        const char* Pattern;
        // The lists' backing arrays live as long as Cases, which is initialised in place; copying
        // an FCase elsewhere would not extend them.
        std::initializer_list<FTimelineArg> Args;
        const char* Values;
        const char* Details;
    };
    const FCase Cases[] = {
        // A float keeps the digits it has, not those of its double; a double keeps all of its own.
        {"%.2f and %.3f",
         {{"bob", -58.23f}, {"seconds", 1.0 / 3.0}},
         R"({"bob":-58.23,"seconds":0.3333333333333333})",
         "-58.23 and 0.333"},
        {"%s at %v, arm %r",
         {{"item", Crate}, {"at", FVector(600.f, -0.5f, 10.6f)}, {"arm", FRotator(0.f, 0.f, 15.f)}},
         R"({"item":"Crate","at":{"x":600,"y":-0.5,"z":10.6},"arm":{"pitch":0,"yaw":0,"roll":15}})",
         "Crate at (600.0, -0.5, 10.6), arm (0.0, 0.0, 15.0)"},
        {"flags 0x%04x, %s",
         {{"area_flags", 3}, {"result", "Succeeded"}},
         R"({"area_flags":3,"result":"Succeeded"})",
         "flags 0x0003, Succeeded"},
        // No number for what is not finite; a value made without a name is named by its place.
        {"%.1f %d",
         {{"speed", std::numeric_limits<float>::infinity()}, 7},
         R"({"speed":null,"value_2":7})",
         "inf 7"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Pattern);
        Timeline.Add(0.5, "Player", ETimelineEvent::ScriptNote, Case.Pattern, Case.Args);
        const FString Lines = TimelineJsonLines(Timeline);
        // The timeline keeps the events of earlier cases, so only the last line is compared.
        // Starting at size - 2 steps over the final newline; the first case has no earlier one,
        // and its line starts at 0.
        const size_t Last = Lines.rfind('\n', Lines.size() - 2);
        const FString Line = Lines.substr(Last == FString::npos ? 0 : Last + 1);
        EXPECT_EQ(Line, FString(R"({"time":0.5,"who":"Player","event":"note","values":)") + Case.Values +
                            R"(,"details":")" + Case.Details + "\"}\n");
    }
}
