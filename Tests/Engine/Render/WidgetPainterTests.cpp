// The loading screen's widgets laid out over a picture: a throbber centred by its slots draws its
// pieces in a row around the picture's centre; a collapsed one draws nothing.

#include "Engine/Render/WidgetPainter.h"
#include "Engine/UI/Throbber.h"
#include "Engine/UI/VerticalBox.h"
#include "RenderTestSupport.h"

using namespace RenderTest;

namespace
{
// Builds a box whose one slot centres the throbber both ways. The throbber is also handed back
// through the reference, so that a test can change it after the box is built, as the first test
// does when it collapses it.
std::shared_ptr<SVerticalBox> CentredThrobber(std::shared_ptr<SThrobber>& OutThrobber)
{
    auto Box = SNew<SVerticalBox>();
    OutThrobber = SNew<SThrobber>();
    Box->AddSlot().HAlign(HAlign_Center).VAlign(VAlign_Center)[OutThrobber];
    return Box;
}

// All three channels must be above 60. Together with the exact-black count in the second test this
// leaves a gap on purpose: a pixel such as 30, 30, 30 is in neither set and makes that test fail.
bool IsBright(const uint8* P)
{
    return P[0] > 60 && P[1] > 60 && P[2] > 60;
}
} // namespace

TEST(WidgetPainter, ACentredThrobberDrawsItsPiecesInARowAtTheCentre)
{
    std::shared_ptr<SThrobber> Throbber;
    const auto Screen = CentredThrobber(Throbber);
    FRenderScene Scene;
    Scene.Width = 640;
    Scene.Height = 360;
    // The expected sizes are built from this same scale, so the checks hold for whatever scale the
    // height gives.
    const float Scale = WidgetScaleForHeight(Scene.Height);
    PaintWidget(*Screen, Scale, 1.25, Scene);
    ASSERT_EQ(Scene.Rects.size(), 3u) << "one rectangle a piece";
    // Both start far outside the picture, so the first piece replaces them.
    float Left = 1e9f;
    float Right = -1e9f;
    for (size_t I = 0; I < Scene.Rects.size(); ++I)
    {
        const FRenderRect& Piece = Scene.Rects[I];
        EXPECT_FLOAT_EQ(Piece.Width, ThrobberPieceSize * Scale);
        if (I > 0)
        {
            EXPECT_GT(Piece.X, Scene.Rects[I - 1].X) << "left to right";
        }
        Left = std::min(Left, Piece.X);
        Right = std::max(Right, Piece.X + Piece.Width);
        EXPECT_NEAR(Piece.Y + Piece.Height / 2.f, 180.f, ThrobberPieceSize * Scale)
            << "around the centre row";
    }
    // The middle of the whole row, from the leftmost edge to the rightmost: half of 640 is 320.
    EXPECT_NEAR((Left + Right) / 2.f, 320.f, 2.f) << "centred";

    Throbber->SetVisibility(EVisibility::Collapsed);
    // Drops the three pieces of the first paint, so that an empty list speaks for the second paint
    // alone.
    Scene.Rects.clear();
    PaintWidget(*Screen, Scale, 1.25, Scene);
    EXPECT_TRUE(Scene.Rects.empty());
}

TEST(WidgetPainter, TheLoadingScreensPictureHoldsTheThrobberOnBlack)
{
    UMBRIX_REQUIRE_RENDERER();
    std::shared_ptr<SThrobber> Throbber;
    const auto Screen = CentredThrobber(Throbber);
    FRenderScene Scene;
    Scene.Width = 320;
    Scene.Height = 180;
    Scene.bDrawWorld = false;
    PaintWidget(*Screen, WidgetScaleForHeight(Scene.Height), 0.5, Scene);
    const FImage Image = Draw(*Offscreen, Scene);
    const FRegion Pieces = Find(Image, IsBright);
    ASSERT_GT(Pieces.Count, 0);
    EXPECT_NEAR(Pieces.CenterX, 160.0, 3.0);
    EXPECT_NEAR(Pieces.CenterY, 90.0, 8.0);
    // No pixel can be both bright and black, so the two counts reach 57600 only when each pixel is
    // one or the other.
    EXPECT_EQ(Pieces.Count +
                  Find(Image, [](const uint8* P) { return P[0] == 0 && P[1] == 0 && P[2] == 0; }).Count,
              320 * 180)
        << "the rest is black";
}
