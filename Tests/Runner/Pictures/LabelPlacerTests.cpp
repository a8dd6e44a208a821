#include "Runner/Play/Pictures/LabelPlacer.h"

#include <gtest/gtest.h>

TEST(LabelPlacer, LabelsOfOnePointStandApartAndOffTheLines)
{
    FLabelPlacer Placer({0.0, 0.0, 400.0, 300.0});
    // A line right through the anchor, left to right: no label may sit on it.
    Placer.AddLine({0.0, 150.0}, {400.0, 150.0});
    std::vector<FSvgBox> Placed;
    for (int32 I = 0; I < 12; ++I)
    {
        const FPlacedLabel Label = Placer.Place({200.0, 150.0}, "a label of some length", 12.0);
        EXPECT_FALSE(Label.Box.Crosses({0.0, 150.0}, {400.0, 150.0})) << I;
        for (const FSvgBox& Other : Placed)
        {
            EXPECT_FALSE(Label.Box.Overlaps(Other)) << I;
        }
        EXPECT_GE(Label.Box.Left, 0.0);
        EXPECT_LE(Label.Box.Right, 400.0);
        Placed.push_back(Label.Box);
    }
}

TEST(LabelPlacer, ALabelWithNoRoomIsStillPlaced)
{
    // Room for one label only: the next goes where it covers least (out of the room rather than
    // on the first), never dropped.
    FLabelPlacer Placer({0.0, 0.0, 60.0, 20.0});
    const FPlacedLabel First = Placer.Place({5.0, 10.0}, "one", 12.0);
    const FPlacedLabel Second = Placer.Place({5.0, 10.0}, "two", 12.0);
    EXPECT_FALSE(First.Box.Overlaps(Second.Box));
}

TEST(LabelPlacer, SegmentsCrossBoxesOnlyWhereTheyPass)
{
    const FSvgBox Box{10.0, 10.0, 20.0, 20.0};
    EXPECT_TRUE(Box.Crosses({0.0, 15.0}, {30.0, 15.0}));
    EXPECT_TRUE(Box.Crosses({12.0, 12.0}, {13.0, 13.0})) << "inside";
    EXPECT_FALSE(Box.Crosses({0.0, 0.0}, {30.0, 5.0}));
    EXPECT_FALSE(Box.Crosses({0.0, 25.0}, {5.0, 0.0})) << "short of the box";
    EXPECT_TRUE(Box.Crosses({0.0, 0.0}, {30.0, 30.0})) << "diagonal";
}
