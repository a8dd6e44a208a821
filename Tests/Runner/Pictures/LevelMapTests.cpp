/*
 * Draws small hand-built recordings with DrawLevelMap and checks the SVG text it returns. Each
 * test fills an FLevelRecording with boxes, tracks, paths or goals in world centimetres, then
 * looks for exact fragments: polygon corners, group ids, titles and labels. The expected pixels
 * follow from the first box, the floor, which is the largest thing in each map and so sets the
 * scale. No file or running game is involved, so a changed margin, class name or wording in the
 * drawing shows up here as a failed search.
 */
#include "Runner/Play/Pictures/LevelMap.h"
#include "Runner/Play/Pictures/PlayRecording.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
// The points of the polygons of class "box", in order.
std::vector<FString> BoxPolygons(const FString& Svg)
{
    std::vector<FString> Out;
    // The raw string needs its own delimiter because the pattern itself holds a bracket followed
    // by a quote, which would end a plain raw string early. The regex is a named variable because
    // the iterator keeps a pointer to it while the loop runs.
    const std::regex Polygon(R"re(<polygon points="([^"]*)" class="box")re");
    for (auto It = std::sregex_iterator(Svg.begin(), Svg.end(), Polygon); It != std::sregex_iterator(); ++It)
    {
        Out.push_back((*It)[1].str());
    }
    return Out;
}
} // namespace

TEST(LevelMap, BoxesAreDrawnTurnedAsTheWorldHoldsThem)
{
    // A 2000 x 1000 floor seen from above at 0.6 px/cm (1200 px wide), with a square turned by
    // 45 degrees of yaw on it: its footprint is a diamond.
    FLevelRecording Level;
    Level.Name = "Turned";
    // The second vector is a half size: 1000 x 500 gives the 2000 x 1000 floor, and -50 + 50 puts
    // its top at z 0.
    Level.Boxes.push_back({FVector(0.f, 0.f, -50.f), FVector(1000.f, 500.f, 50.f), FRotator()});
    Level.Boxes.push_back({FVector(0.f, 0.f, 50.f), FVector(100.f, 100.f, 50.f), FRotator(0.f, 45.f, 0.f)});
    const FString Svg = DrawLevelMap({Level});
    const std::vector<FString> Boxes = BoxPolygons(Svg);
    ASSERT_EQ(Boxes.size(), 2u);
    // Lower boxes first. Margin 40, title 36: the floor's corner (-1000, -500) is at (40, 36).
    EXPECT_EQ(Boxes[0], "40.0,36.0 1240.0,36.0 1240.0,636.0 40.0,636.0");
    // The diamond's corners lie 141.4 cm from the centre (640, 336) along the axes: 84.9 px.
    EXPECT_EQ(Boxes[1], "555.1,336.0 640.0,251.1 724.9,336.0 640.0,420.9");
    EXPECT_NE(Svg.find(R"(<g id="level-Turned">)"), FString::npos);
    EXPECT_NE(Svg.find(">5 m</text>"), FString::npos) << "a scale bar of a round length";
}

TEST(LevelMap, MarksJumpsJumpSegmentsAndMovesOfEachLevel)
{
    FLevelRecording Level;
    // The name holds characters that XML reserves, so the group's id shows whether it is escaped.
    Level.Name = "Jumps & <Moves>";
    Level.Boxes.push_back({FVector(0.f, 0.f, -50.f), FVector(1000.f, 1000.f, 50.f), FRotator()});
    FRecordedTrack& Bot = Level.Tracks.emplace_back();
    Bot.Label = "Bot";
    Bot.Kind = ERecordedKind::AI;
    Bot.Points = {FVector(-500.f, 0.f, 88.f), FVector(0.f, 0.f, 150.f), FVector(500.f, 0.f, 88.f)};
    Bot.Jumps = {FVector(-200.f, 0.f, 88.f)};
    // The flags run parallel to the points, and a true one marks the segment that starts at its
    // point. Flag 1 is set, so the jump runs from point 1 (x -200) to point 2 (x 200): 40 + 800 *
    // 0.38 = 344 px to 40 + 1200 * 0.38 = 496 px.
    Bot.Paths.push_back({{FVector(-500.f, 0.f, 0.f), FVector(-200.f, 0.f, 0.f), FVector(200.f, 0.f, 0.f),
                          FVector(500.f, 0.f, 0.f)},
                         {false, true, false, false}});
    FRecordedTrack& Door = Level.Tracks.emplace_back();
    Door.Label = "Door";
    Door.Kind = ERecordedKind::Actor;
    Door.ClassName = "Actor";
    Door.Extent = FVector(10.f, 50.f, 60.f);
    // Two different points make the actor one that moved; its title names the first and the last.
    Door.Points = {FVector(0.f, 500.f, 60.f), FVector(0.f, 700.f, 60.f)};
    // A level with neither boxes nor tracks must still get a group of its own.
    FLevelRecording Second;
    Second.Name = "Second";
    const FString Svg = DrawLevelMap({Level, Second});

    EXPECT_NE(Svg.find(R"(<g id="level-Jumps &amp; &lt;Moves&gt;">)"), FString::npos);
    EXPECT_NE(Svg.find(R"(<g id="level-Second">)"), FString::npos) << "one panel per level";
    EXPECT_NE(Svg.find("<title>Bot jumps at (-200, 0, 88)</title>"), FString::npos);
    // One jump segment, from (-200, 0) to (200, 0): the 2000 cm square fills 760 px (0.38 px/cm).
    EXPECT_NE(Svg.find(R"(<line x1="344.0" y1="416.0" x2="496.0" y2="416.0" class="jump-segment")"),
              FString::npos);
    // Searches again from just past the first hit, so the name may occur only once in the whole
    // SVG, which proves that the three unflagged segments are not drawn as jumps.
    EXPECT_EQ(Svg.find("jump-segment", Svg.find("jump-segment") + 1), FString::npos);
    EXPECT_NE(Svg.find("<title>Door (Actor) moved from (0, 500, 60) to (0, 700, 60)</title>"), FString::npos)
        << Svg;
}

TEST(LevelMap, GoalsShowHowTheirTasksEndedWithWhyAndWhatBlocked)
{
    FLevelRecording Level;
    Level.Name = "Goals";
    Level.Boxes.push_back({FVector(0.f, 0.f, -50.f), FVector(1000.f, 1000.f, 50.f), FRotator()});
    // Its top is at 100 + 100 = 200 cm and the floor's at 0, the two heights expected on the
    // legend below.
    Level.Boxes.push_back({FVector(500.f, 500.f, 100.f), FVector(100.f, 100.f, 100.f), FRotator()});
    FRecordedTrack& Bot = Level.Tracks.emplace_back();
    Bot.Label = "Bot";
    Bot.Kind = ERecordedKind::AI;
    Bot.Points = {FVector(-500.f, 0.f, 88.f), FVector(-60.f, 0.f, 88.f)};
    // Filled in completely before the next goal is appended, since growing the list may move its
    // elements and leave this reference dangling.
    FRecordedGoal& Closed = Bot.Goals.emplace_back();
    Closed.Location = FVector(500.f, 500.f, 100.f);
    Closed.Task = 0;
    Closed.Outcome = EMoveOutcome::CouldNotStart;
    // The full sentence belongs in the goal's title; the label on the map carries only a short
    // form of it.
    Closed.Refusal = "the move to (500.0, 500.0, 100.0) does not start: no path leads from (-500, 0, 88) to "
                     "(500, 500, 100)";
    FRecordedGoal& Far = Bot.Goals.emplace_back();
    Far.Location = FVector(900.f, 0.f, 100.f);
    Far.Task = 1;
    Far.Outcome = EMoveOutcome::Blocked;
    // The blocker has a name and a place, which give the goal's label and a separate mark where
    // the bot was stopped.
    Far.Blocker = {"Player", FVector(0.f, 0.f, 88.f)};
    const FString Svg = DrawLevelMap({Level});

    // Goals are numbered from 1 in ids and labels, though the tasks count from 0.
    EXPECT_NE(Svg.find(R"(<g id="goal-Bot-1" class="goal unreachable">)"), FString::npos) << Svg;
    EXPECT_NE(Svg.find(">Bot goal 1/2: unreachable, no path leads there</text>"), FString::npos);
    EXPECT_NE(Svg.find("no path leads from (-500, 0, 88) to (500, 500, 100)</title>"), FString::npos)
        << "the engine's whole reason in the goal's title";
    EXPECT_NE(Svg.find(R"(<g id="goal-Bot-2" class="goal blocked">)"), FString::npos);
    EXPECT_NE(Svg.find(">Bot goal 2/2: blocked by Player</text>"), FString::npos);
    EXPECT_NE(Svg.find(">Player blocks Bot here</text>"), FString::npos);
    EXPECT_NE(Svg.find(R"(class="blocker")"), FString::npos);
    // Heights on the legend's scale, a box filled by its own.
    EXPECT_NE(Svg.find(">top at z 200 cm</text>"), FString::npos);
    EXPECT_NE(Svg.find(">top at z 0 cm</text>"), FString::npos);
    EXPECT_NE(Svg.find(R"(data-top="200")"), FString::npos);
    EXPECT_NE(Svg.find(R"(<g id="origin">)"), FString::npos);
}
