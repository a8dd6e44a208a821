#pragma once

// What the render tests share: one offscreen renderer for the test program (made once; a machine
// where no GL 3.3 context can be made at all skips the tests, saying why), scenes set up from a
// view, and measures of where a colour lies in a picture.

#include "Engine/Render/Renderer.h"
#include "Engine/Render/ViewMatrices.h"
#include "Engine/World/MinimalViewInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace RenderTest
{
// The process's offscreen renderer, or null with the reason in OutWhy.
inline FOffscreenRenderer* Renderer(FString& OutWhy)
{
    static FString Why;
    static std::unique_ptr<FOffscreenRenderer> Made = []
    {
        TResult<std::unique_ptr<FOffscreenRenderer>> Created = FOffscreenRenderer::Create();
        if (!Created)
        {
            Why = Created.GetError().Message;
            // Only a machine that cannot make the context skips; a missing module is a failure.
            EXPECT_EQ(Created.GetError().Kind, EErrorKind::Io) << Why;
            return std::unique_ptr<FOffscreenRenderer>();
        }
        return std::move(Created.GetValue());
    }();
    OutWhy = Why;
    return Made.get();
}

#define UMBRIX_REQUIRE_RENDERER()                                                                            \
    FString RendererMissing;                                                                                 \
    FOffscreenRenderer* Offscreen = RenderTest::Renderer(RendererMissing);                                   \
    if (Offscreen == nullptr)                                                                                \
    {                                                                                                        \
        GTEST_SKIP() << "no OpenGL 3.3 context can be made here: " << RendererMissing;                       \
    }

// A scene of Width x Height seen from View, without fog (so that colours read back as lit).
inline FRenderScene SceneFrom(const FMinimalViewInfo& View, int32 Width, int32 Height)
{
    FRenderScene Scene;
    Scene.Width = Width;
    Scene.Height = Height;
    Scene.Eye = View.Location;
    Scene.ViewProjection = MakeViewProjection(View, static_cast<float>(Width) / static_cast<float>(Height));
    Scene.Lighting.FogDensity = 0.f;
    Scene.LightViewProjection =
        MakeLightViewProjection(Scene.Lighting.ToLight, View.Location, 4000.f, 16000.f);
    return Scene;
}

inline FMinimalViewInfo View(const FVector& Location, const FRotator& Rotation, float Fov = 90.f)
{
    FMinimalViewInfo V;
    V.Location = Location;
    V.Rotation = Rotation;
    V.FOV = Fov;
    return V;
}

// The focal length in pixels: a point at angle a off the axis lands f * tan(a) from the centre.
inline double Focal(int32 Width, float Fov)
{
    return (Width / 2.0) / std::tan(static_cast<double>(Fov) * 3.14159265358979 / 360.0);
}

inline FImage Draw(FOffscreenRenderer& Offscreen, const FRenderScene& Scene)
{
    FImage Image;
    const TResult<void> Drawn = Offscreen.Draw(Scene, Image);
    EXPECT_TRUE(Drawn) << (Drawn ? "" : Drawn.GetError().Message);
    return Image;
}

// The pixels where Match holds: their count, bounds and centre (pixel centres at +0.5).
struct FRegion
{
    int32 Count = 0;
    int32 MinX = 1 << 30;
    int32 MaxX = -1;
    int32 MinY = 1 << 30;
    int32 MaxY = -1;
    double CenterX = 0.0;
    double CenterY = 0.0;
};

inline FRegion Find(const FImage& Image, const std::function<bool(const uint8*)>& Match)
{
    FRegion R;
    double SumX = 0.0;
    double SumY = 0.0;
    for (int32 Y = 0; Y < Image.Height; ++Y)
    {
        for (int32 X = 0; X < Image.Width; ++X)
        {
            if (Match(Image.At(X, Y)))
            {
                ++R.Count;
                R.MinX = std::min(R.MinX, X);
                R.MaxX = std::max(R.MaxX, X);
                R.MinY = std::min(R.MinY, Y);
                R.MaxY = std::max(R.MaxY, Y);
                SumX += X + 0.5;
                SumY += Y + 0.5;
            }
        }
    }
    if (R.Count > 0)
    {
        R.CenterX = SumX / R.Count;
        R.CenterY = SumY / R.Count;
    }
    return R;
}

inline bool IsRed(const uint8* P)
{
    return P[0] > 120 && P[1] < 60 && P[2] < 60;
}

// The sky's colour is clearly blue; the grey floor is not.
inline bool IsSky(const uint8* P)
{
    return P[2] > P[0] + 25;
}
} // namespace RenderTest
