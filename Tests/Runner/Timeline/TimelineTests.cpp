// The timeline keeps events as numbers and labels and makes their text only when printed.

#include "Runner/Play/Timeline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(Timeline, DetailsAreFormattedFromTheStoredValues)
{
    // With a null stream the timeline only stores the events, and the text is asked for through
    // FormatDetails.
    FTimeline Timeline(nullptr);
    const FTimelineLabel Crate = Timeline.Intern("Crate");
    struct FCase
    {
        const char* Pattern;
        // Each braced list keeps its backing array alive as long as Cases, because the rows are
        // initialised in place. Copying a row into a container that outlives Cases would leave
        // Args dangling.
        std::initializer_list<FTimelineArg> Args;
        const char* Expected;
    };
    // The rounding rows depend on the stored value: 3.05f is held as about 3.04999995 and prints
    // 3.0, while 12.25 is held exactly and the tie goes to the even digit, 12.2. In the last row
    // the missing number prints as 0 and the missing text as nothing.
    const FCase Cases[] = {
        {"vertical speed %.1f cm/s, eye bob target %.2f",
         {-585.14f, -49.0},
         "vertical speed -585.1 cm/s, eye bob target -49.00"},
        {"%d of %d, area flags 0x%04x", {2, 5, 3}, "2 of 5, area flags 0x0003"},
        {"%s at %v, carried %.1f",
         {Crate, FVector(1.f, -2.f, 3.05f), 12.25},
         "Crate at (1.0, -2.0, 3.0), carried 12.2"},
        {"by %s, %s", {"nobody", Crate}, "by nobody, Crate"},
        {"%-6d|%6.2f|100%%", {7, 1.5}, "7     |  1.50|100%"},
        {"no values", {}, "no values"},
        {"missing %d and %s", {}, "missing 0 and "},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Pattern);
        Timeline.Add(1.0, "Player", ETimelineEvent::ScriptNote, Case.Pattern, Case.Args);
        EXPECT_EQ(Timeline.FormatDetails(Timeline.GetEntries().back()), Case.Expected);
    }
    EXPECT_EQ(Timeline.Count(ETimelineEvent::ScriptNote), static_cast<int32>(std::size(Cases)));
}

// The first label is too long to sit inside a std::string, and the thousand that follow make the
// storage grow. Interning the same text again must still give the old index, and that index must
// still give the text.
TEST(Timeline, LabelsAreKeptOnceAndSurviveGrowth)
{
    FTimeline Timeline(nullptr);
    const FTimelineLabel First = Timeline.Intern("a label longer than the small-string buffer");
    for (int I = 0; I < 1000; ++I)
    {
        Timeline.Intern("label " + std::to_string(I));
    }
    EXPECT_EQ(Timeline.Intern("a label longer than the small-string buffer").Index, First.Index);
    EXPECT_EQ(Timeline.GetLabel(First), "a label longer than the small-string buffer");
    EXPECT_EQ(Timeline.GetLabel(Timeline.Intern("label 999")), "label 999");
}

TEST(Timeline, PrintsTheLineAsItComes)
{
    std::FILE* Out = std::tmpfile();
    ASSERT_NE(Out, nullptr);
    FTimeline Timeline(Out);
    Timeline.Add(3.4671, "Player", ETimelineEvent::Lands, "vertical speed %.1f cm/s", {-585.1});
    // C requires a reposition between writing and reading one stream, so the rewind must come
    // before fgets.
    std::rewind(Out);
    char Line[256] = {};
    ASSERT_NE(std::fgets(Line, sizeof(Line), Out), nullptr);
    std::fclose(Out);
    EXPECT_STREQ(Line,
                 "    3.467  Player                lands                  vertical speed -585.1 cm/s\n");
}

TEST(Timeline, KeepingOnlyCountsPrintsTheSameLinesAndHoldsNoEventOrDetail)
{
    std::string Printed[2];
    for (const FTimeline::EKeep Keep : {FTimeline::EKeep::Everything, FTimeline::EKeep::Counts})
    {
        std::FILE* Out = std::tmpfile();
        ASSERT_NE(Out, nullptr);
        FTimeline Timeline(Out, Keep);
        // Each pass brings two new texts, 200 in all, so labels kept per event would push the
        // index of "after" far past the limit checked below.
        for (int I = 0; I < 100; ++I)
        {
            // Two texts of one event, each seen once in the play (a message, a note).
            Timeline.Add(0.5 * I, "Bot", ETimelineEvent::Ignored, "%s: %s",
                         {Timeline.InternDetail("request " + std::to_string(I)),
                          Timeline.InternDetail("because of " + std::to_string(I * 7))});
        }
        EXPECT_EQ(Timeline.Count(ETimelineEvent::Ignored), 100);
        if (Keep == FTimeline::EKeep::Counts)
        {
            EXPECT_TRUE(Timeline.GetEntries().empty());
            // "Bot" and the scratch labels: the details of 100 events reuse the same few.
            EXPECT_LE(Timeline.Intern("after").Index, 1u + FTimelineEntry::MaxArgs);
        }
        else
        {
            EXPECT_EQ(Timeline.GetEntries().size(), 100u);
            EXPECT_EQ(Timeline.FormatDetails(Timeline.GetEntries()[99]), "request 99: because of 693");
        }
        std::rewind(Out);
        char Buffer[256];
        while (std::fgets(Buffer, sizeof(Buffer), Out) != nullptr)
        {
            // The comparison is used as an index: Everything fills Printed[0] and Counts fills
            // Printed[1].
            Printed[Keep == FTimeline::EKeep::Counts] += Buffer;
        }
        std::fclose(Out);
    }
    // Two empty outputs would also be equal, so this first proves that the last event was printed.
    EXPECT_NE(Printed[0].find("request 99: because of 693"), std::string::npos) << Printed[0];
    EXPECT_EQ(Printed[0], Printed[1]);
}
