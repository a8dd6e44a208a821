// The renderer against the geometry of a view: where a box lands for a turn and a field of view,
// how a roll tilts the horizon, what colour a lit surface reads back as, where a shadow falls.

#include "RenderTestSupport.h"

using namespace RenderTest;

namespace
{
constexpr int32 W = 320;
constexpr int32 H = 180;

// A red marker facing the eye at (0, 0, 0) from Distance along +X, lit straight from the eye.
FRenderScene MarkerScene(const FMinimalViewInfo& View, float Distance, const FVector& Extent)
{
    FRenderScene Scene = SceneFrom(View, W, H);
    Scene.Lighting.ToLight = FVector(-1.f, 0.f, 0.f);
    Scene.LightViewProjection =
        MakeLightViewProjection(Scene.Lighting.ToLight, View.Location, 4000.f, 16000.f);
    Scene.Boxes.push_back(
        {FVector(Distance, 0.f, 0.f), Extent, FQuat::Identity(), FLinearColor(1.f, 0.f, 0.f)});
    return Scene;
}

// A floor far wider than the far plane, its top Below the eye.
void AddFloor(FRenderScene& Scene, float Below)
{
    Scene.Boxes.push_back({FVector(0.f, 0.f, -Below - 1000.f), FVector(1000000.f, 1000000.f, 1000.f),
                           FQuat::Identity(), FLinearColor(0.5f, 0.5f, 0.5f)});
}

// Per column, the first row from the top that is not sky; fitted as a line: its rise to the
// right (degrees, up positive) and its row at the centre column.
struct FHorizon
{
    double RiseDegrees = 0.0;
    double CenterRow = 0.0;
};
FHorizon FitHorizon(const FImage& Image)
{
    double N = 0.0, SX = 0.0, SY = 0.0, SXX = 0.0, SXY = 0.0;
    for (int32 X = 20; X < Image.Width - 20; ++X)
    {
        for (int32 Y = 0; Y < Image.Height; ++Y)
        {
            if (!IsSky(Image.At(X, Y)))
            {
                // The edge lies between the last sky row and this one.
                const double EdgeX = X + 0.5;
                const double EdgeY = Y;
                N += 1.0;
                SX += EdgeX;
                SY += EdgeY;
                SXX += EdgeX * EdgeX;
                SXY += EdgeX * EdgeY;
                break;
            }
        }
    }
    const double Slope = (N * SXY - SX * SY) / (N * SXX - SX * SX);
    const double Intercept = (SY - Slope * SX) / N;
    // Rows grow downwards: a horizon rising to the right has a negative slope.
    return {std::atan(-Slope) * 180.0 / 3.14159265358979, Intercept + Slope * Image.Width / 2.0};
}
} // namespace

TEST(RenderGeometry, ABoxAheadIsCentredAndATurnMovesItByTheFocalLengthTimesTheTangent)
{
    UMBRIX_REQUIRE_RENDERER();
    const FVector Extent(5.f, 30.f, 30.f);
    const FRegion Ahead = Find(Draw(*Offscreen, MarkerScene(View({}, {}), 1000.f, Extent)), IsRed);
    ASSERT_GT(Ahead.Count, 0);
    EXPECT_NEAR(Ahead.CenterX, W / 2.0, 0.5);
    EXPECT_NEAR(Ahead.CenterY, H / 2.0, 0.5);

    // Yaw turns the view to the right (X towards Y): the box moves left by f tan(20 deg).
    const FRegion Turned =
        Find(Draw(*Offscreen, MarkerScene(View({}, FRotator(0.f, 20.f, 0.f)), 1000.f, Extent)), IsRed);
    ASSERT_GT(Turned.Count, 0);
    const double F = Focal(W, 90.f); // 160 px
    EXPECT_NEAR(Ahead.CenterX - Turned.CenterX, F * std::tan(20.0 * 3.14159265358979 / 180.0), 1.0);
    EXPECT_NEAR(Turned.CenterY, H / 2.0, 0.5) << "a turn about Z moves nothing vertically";
}

TEST(RenderGeometry, ANarrowerFieldOfViewWidensABoxByTheRatioOfTheTangents)
{
    UMBRIX_REQUIRE_RENDERER();
    const FVector Extent(5.f, 100.f, 30.f);
    const FRegion Wide = Find(Draw(*Offscreen, MarkerScene(View({}, {}, 90.f), 1000.f, Extent)), IsRed);
    const FRegion Narrow = Find(Draw(*Offscreen, MarkerScene(View({}, {}, 60.f), 1000.f, Extent)), IsRed);
    const double WideWidth = Wide.MaxX - Wide.MinX + 1;
    const double NarrowWidth = Narrow.MaxX - Narrow.MinX + 1;
    // 200 cm at 1000 cm: 32 px at 90 degrees, 55.4 px at 60.
    EXPECT_NEAR(WideWidth, 2.0 * 100.0 / 1000.0 * Focal(W, 90.f), 2.0);
    EXPECT_NEAR(NarrowWidth,
                WideWidth * std::tan(45.0 * 3.14159265358979 / 180.0) /
                    std::tan(30.0 * 3.14159265358979 / 180.0),
                2.0);
}

TEST(RenderGeometry, ALevelViewHasTheHorizonOnTheCentreRowAndARollTiltsItByTheRoll)
{
    UMBRIX_REQUIRE_RENDERER();
    for (const float Roll : {0.f, 10.f, -15.f})
    {
        SCOPED_TRACE(Roll);
        FRenderScene Scene = SceneFrom(View({}, FRotator(0.f, 30.f, Roll)), W, H);
        AddFloor(Scene, 100.f);
        const FHorizon Horizon = FitHorizon(Draw(*Offscreen, Scene));
        // A floor reaching 5 km away 1 m below the eye: its edge is 0.03 px under the centre row.
        EXPECT_NEAR(Horizon.RiseDegrees, Roll, 0.3);
        EXPECT_NEAR(Horizon.CenterRow, H / 2.0, 1.0);
    }
}

TEST(RenderGeometry, AMidGreyReadsBackAsItsSrgbValueAndTheSunsShadowDarkensTheFloor)
{
    UMBRIX_REQUIRE_RENDERER();
    // Linear 0.5 facing the sun: ambient and sun add up to 1, so the face shows 0.5, sRGB 188.
    FRenderScene Grey = MarkerScene(View({}, {}), 1000.f, FVector(5.f, 100.f, 60.f));
    Grey.Boxes.back().Color = FLinearColor(0.5f, 0.5f, 0.5f);
    const FImage GreyImage = Draw(*Offscreen, Grey);
    const uint8* Centre = GreyImage.At(W / 2, H / 2);
    for (int C = 0; C < 3; ++C)
    {
        EXPECT_NEAR(Centre[C], 188, 1) << "channel " << C;
    }

    // A box 1 m over the floor with the sun up and towards +Y: its shadow lies 1 m towards -Y.
    FRenderScene Scene = SceneFrom(View(FVector(0.f, 0.f, 300.f), FRotator(-15.f, 0.f, 0.f)), W, H);
    Scene.Lighting.ToLight = FVector(0.f, 0.70710678f, 0.70710678f);
    Scene.LightViewProjection = MakeLightViewProjection(Scene.Lighting.ToLight, Scene.Eye, 4000.f, 16000.f);
    AddFloor(Scene, 0.f);
    Scene.Boxes.push_back({FVector(1000.f, 0.f, 150.f), FVector(50.f, 50.f, 50.f), FQuat::Identity(),
                           FLinearColor(0.6f, 0.3f, 0.1f)});
    const FImage Image = Draw(*Offscreen, Scene);
    auto Brightness = [&](const FVector& Point)
    {
        float X = 0.f;
        float Y = 0.f;
        EXPECT_TRUE(ProjectToPixel(Scene.ViewProjection, Point, W, H, X, Y));
        const uint8* P = Image.At(static_cast<int32>(X), static_cast<int32>(Y));
        return P[0] + P[1] + P[2];
    };
    const int Shadowed = Brightness(FVector(1000.f, -150.f, 0.f));
    const int Beside = Brightness(FVector(1000.f, -400.f, 0.f));
    EXPECT_LT(Shadowed + 60, Beside) << "shadowed " << Shadowed << ", beside " << Beside;
}

TEST(RenderGeometry, DrawCallsDoNotGrowWithTheBoxes)
{
    UMBRIX_REQUIRE_RENDERER();
    int32 Calls[2] = {};
    for (const int32 Count : {10, 1000})
    {
        FRenderScene Scene = SceneFrom(View({}, {}), 160, 90);
        for (int32 I = 0; I < Count; ++I)
        {
            Scene.Boxes.push_back({FVector(500.f + static_cast<float>(I % 40) * 60.f,
                                           static_cast<float>(I / 40) * 60.f - 700.f, -100.f),
                                   FVector(20.f, 20.f, 20.f), FQuat::Identity(),
                                   FLinearColor(0.5f, 0.5f, 0.5f)});
        }
        Scene.Capsules.push_back({FVector(800.f, 0.f, 0.f), 34.f, 88.f, FLinearColor(0.6f, 0.1f, 0.1f)});
        Draw(*Offscreen, Scene);
        Calls[Count == 10 ? 0 : 1] = Offscreen->GetRenderer().GetDrawCalls();
    }
    EXPECT_EQ(Calls[0], Calls[1]);
    EXPECT_EQ(Calls[0], 4) << "shadow and view passes, one call for the boxes and one for the capsules each";
}

TEST(RenderGeometry, TheSameSceneGivesTheSameBytes)
{
    UMBRIX_REQUIRE_RENDERER();
    FRenderScene Scene = SceneFrom(View(FVector(0.f, 0.f, 150.f), FRotator(-10.f, 15.f, 3.f)), W, H);
    Scene.Lighting.FogDensity = 1.f / 40000.f;
    AddFloor(Scene, 0.f);
    Scene.Boxes.push_back({FVector(800.f, 100.f, 100.f), FVector(60.f, 40.f, 100.f),
                           FRotator(10.f, 30.f, 0.f).Quaternion(), FLinearColor(0.2f, 0.4f, 0.8f)});
    const FImage First = Draw(*Offscreen, Scene);
    EXPECT_EQ(First.Pixels, Draw(*Offscreen, Scene).Pixels);
}
