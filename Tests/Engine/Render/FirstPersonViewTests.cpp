// The pictures of a played world are drawn from the player's view of the frame: the first-person
// camera raised by the eye offsets, the same view the trace writes. Crouching and the landing bob
// move a marker's top edge by f * dh / d pixels for the eye's change of height dh at distance d.

#include "Engine/Render/WorldScene.h"
#include "Engine/World/WorldTestContext.h"
#include "RenderTestSupport.h"
#include "Support/TestMacros.h"
#include "UmbrixGame/Character/RotatedSpringArmComponent.h"
#include "UmbrixGame/Character/UmbrixBaseCharacter.h"

#include "Engine/AI/NavModifierVolume.h"
#include "Engine/GameFramework/CameraComponent.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/GameFramework/PlayerController.h"

using namespace RenderTest;

namespace
{
constexpr int32 W = 320;
constexpr int32 H = 180;
// The marker's face is this far ahead of the eye (cm).
constexpr float MarkerDistance = 400.f;

class FirstPersonViewTest : public ::testing::Test
{
protected:
    FirstPersonViewTest()
    {
        // Wide enough that its edge is on the centre row of a level view.
        Ctx.AddFloor(0.f, 400000.f);
        Character = Ctx.Spawn<AUmbrixBaseCharacter>(FVector(0.f, 0.f, 89.f));
        Character->CameraLean->TargetArmLength = 0.f;
        Controller = Ctx.Spawn<APlayerController>(FVector::ZeroVector());
        Controller->Possess(Character);
        // A red marker ahead: its top edge 40 cm over the standing eye.
        Marker = Ctx.SpawnBox<AActor>(FVector(MarkerDistance + 1.f, 0.f, 100.f), FVector(1.f, 60.f, 40.f));
        Colors.SetActor(Marker, FLinearColor(1.f, 0.f, 0.f));
    }

    FImage DrawView(FOffscreenRenderer& Offscreen)
    {
        FWorldSceneOptions Options;
        Options.Width = W;
        Options.Height = H;
        FRenderScene Scene;
        ReadWorldScene(Ctx.GetWorld(), *Controller, Colors, Options, Scene);
        return Draw(Offscreen, Scene);
    }

    // The marker's top edge (the first red row) and the eye's height, now.
    struct FSample
    {
        int32 TopRow = 0;
        float EyeZ = 0.f;
    };
    FSample Sample(FOffscreenRenderer& Offscreen)
    {
        const FRegion Red = Find(DrawView(Offscreen), IsRed);
        EXPECT_GT(Red.Count, 0);
        return {Red.MinY, Controller->GetCameraView().Location.Z};
    }

    // Rows the top edge moves up when the eye drops by Drop: f * Drop / d.
    static double ExpectedRise(float Drop)
    {
        return Focal(W, 90.f) * static_cast<double>(Drop) / static_cast<double>(MarkerDistance);
    }

    FWorldTestContext Ctx{1.f / 60.f};
    AUmbrixBaseCharacter* Character = nullptr;
    APlayerController* Controller = nullptr;
    AActor* Marker = nullptr;
    FSceneColors Colors;
};
} // namespace

TEST_F(FirstPersonViewTest, TheFrameIsTheViewTheCameraStepKept)
{
    UMBRIX_REQUIRE_RENDERER();
    Ctx.Simulate(1.f);
    FWorldSceneOptions Options;
    FRenderScene Scene;
    ReadWorldScene(Ctx.GetWorld(), *Controller, Colors, Options, Scene);
    const FMinimalViewInfo& View = Controller->GetCameraView();
    EXPECT_VECTOR_NEAR(Scene.Eye, View.Location, 1e-4f);
    const FRenderMatrix Expected = MakeViewProjection(View, 320.f / 180.f);
    for (int I = 0; I < 16; ++I)
    {
        EXPECT_FLOAT_EQ(Scene.ViewProjection.M[I], Expected.M[I]);
    }
    EXPECT_VECTOR_NEAR(View.Location, Character->GetPawnViewLocation(), 1e-3f);
    EXPECT_EQ(Scene.Capsules.size(), 0u) << "the player's own body is not drawn";

    // A level view: the horizon on the centre row, under the marker.
    const FImage Image = DrawView(*Offscreen);
    int32 FirstFloorRow = -1;
    for (int32 Y = 0; Y < H; ++Y)
    {
        if (!IsSky(Image.At(20, Y)))
        {
            FirstFloorRow = Y;
            break;
        }
    }
    EXPECT_NEAR(FirstFloorRow, H / 2, 1);
}

TEST_F(FirstPersonViewTest, CrouchingMovesTheMarkersTopEdgeByTheEyesDrop)
{
    UMBRIX_REQUIRE_RENDERER();
    Ctx.Simulate(1.f);
    const FSample Standing = Sample(*Offscreen);
    Character->Crouch();
    // The crouch offset hides the capsule's jump at first and decays over the next frames.
    Ctx.Simulate(2.f);
    const FSample Crouched = Sample(*Offscreen);
    const float Drop = Standing.EyeZ - Crouched.EyeZ;
    ASSERT_GT(Drop, 10.f) << "the eye is lower once crouched";
    EXPECT_NEAR(Standing.TopRow - Crouched.TopRow, ExpectedRise(Drop), 1.0) << "drop " << Drop << " cm";
}

TEST_F(FirstPersonViewTest, TheLandingBobMovesTheMarkersTopEdgeByTheEyesDrop)
{
    UMBRIX_REQUIRE_RENDERER();
    // A fall of about 2 m: the landing sets the bob's target and the eye dips over a few frames.
    Character->SetActorLocation(FVector(0.f, 0.f, 289.f));
    bool bLanded = false;
    int32 FramesSinceLanding = 0;
    while (FramesSinceLanding < 6)
    {
        Ctx.Step();
        bLanded = bLanded || Character->GetCharacterMovement()->IsMovingOnGround();
        FramesSinceLanding += bLanded ? 1 : 0;
        ASSERT_LT(Ctx.GetWorld().GetTimeSeconds(), 5.f) << "never landed";
    }
    ASSERT_LT(Character->EyeOffset, -5.f) << "the bob is under way";
    const FSample Bobbing = Sample(*Offscreen);
    Ctx.Simulate(3.f);
    const FSample Settled = Sample(*Offscreen);
    const float Drop = Settled.EyeZ - Bobbing.EyeZ;
    ASSERT_GT(Drop, 5.f);
    EXPECT_NEAR(Settled.TopRow - Bobbing.TopRow, ExpectedRise(Drop), 1.0) << "drop " << Drop << " cm";
}

TEST_F(FirstPersonViewTest, TheDebugLayersDrawWhatTheyAreAskedFor)
{
    auto* Area = Ctx.Spawn<ANavModifierVolume>(FVector(300.f, 0.f, 50.f));
    Area->BoxExtent = FVector(100.f, 200.f, 50.f);
    Ctx.Step();
    FWorldSceneOptions Options;
    FRenderScene Scene;
    ReadWorldScene(Ctx.GetWorld(), *Controller, Colors, Options, Scene);
    EXPECT_TRUE(Scene.Lines.empty()) << "no layer unless asked";
    const size_t Boxes = Scene.Boxes.size();
    Options.Layers = RL_NavAreas;
    ReadWorldScene(Ctx.GetWorld(), *Controller, Colors, Options, Scene);
    ASSERT_EQ(Scene.Lines.size(), 12u) << "the area's box as its twelve edges";
    EXPECT_EQ(Scene.Boxes.size(), Boxes) << "an area is no solid box";
    for (const FRenderLine& Line : Scene.Lines)
    {
        for (const FVector& End : {Line.From, Line.To})
        {
            EXPECT_NEAR(std::abs(End.X - 300.f), 100.f, 1e-3f);
            EXPECT_NEAR(std::abs(End.Y), 200.f, 1e-3f);
        }
    }
}
