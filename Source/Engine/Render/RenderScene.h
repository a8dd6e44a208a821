#pragma once

// FRenderScene: one frame as the renderer draws it, in plain values: the view and the light as
// matrices, the boxes and capsules of the world with their colours, debug lines and the screen's
// overlay rectangles. The world is read into it (Render/WorldScene.h) and the renderer draws it
// (Render/Renderer.h): the renderer never sees a world object, and reading never changes one.
// A scene is reused from frame to frame (Reset keeps its lists' memory), so a steady frame
// allocates nothing.
//
// Units: positions in engine units (cm, Z up), colours linear RGB; overlay rectangles in pixels
// from the picture's top left corner.

#include "Engine/Core/Color.h"
#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Quat.h"
#include "Engine/Core/Vector.h"

#include <vector>

// A 4x4 matrix in column-major order (as OpenGL takes it): M[Column * 4 + Row].
struct FRenderMatrix
{
    float M[16] = {1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f};

    float& At(int Row, int Column) { return M[Column * 4 + Row]; }
    float At(int Row, int Column) const { return M[Column * 4 + Row]; }
};

// A box turned about its centre: half size Extent along its own axes.
struct FRenderBox
{
    FVector Center;
    FVector Extent;
    FQuat Rotation;
    FLinearColor Color;
};

// An upright capsule (a character): Radius and HalfHeight as the capsule component's (the half
// height includes the hemisphere).
struct FRenderCapsule
{
    FVector Center;
    float Radius = 0.f;
    float HalfHeight = 0.f;
    FLinearColor Color;
};

struct FRenderLine
{
    FVector From;
    FVector To;
    FLinearColor Color;
};

// A filled rectangle over the picture (the loading screen's widgets); Color.A is its opacity.
struct FRenderRect
{
    float X = 0.f;
    float Y = 0.f;
    float Width = 0.f;
    float Height = 0.f;
    FLinearColor Color;
};

// One directional light (the sun), the sky's ambient light and distance fog. A surface facing
// the light gets Ambient + Sun times its colour; the defaults add up to 1, so a face turned to
// the sun shows its colour as the level gives it.
struct FRenderLighting
{
    // Unit vector from the surfaces towards the light.
    FVector ToLight = FVector(-0.37f, -0.52f, 0.77f);
    FLinearColor Sun = FLinearColor(0.70f, 0.68f, 0.64f);
    FLinearColor Ambient = FLinearColor(0.30f, 0.32f, 0.36f);
    // The background, and what distant surfaces fade to.
    FLinearColor Sky = FLinearColor(0.42f, 0.55f, 0.72f);
    // Fog per cm of distance from the eye: a surface at distance d keeps exp(-d * FogDensity) of
    // its own colour.
    float FogDensity = 1.f / 40000.f;
};

struct FRenderScene
{
    // The picture's size in pixels.
    int32 Width = 320;
    int32 Height = 180;
    // False: only the overlay over Background (the loading screen).
    bool bDrawWorld = true;
    FLinearColor Background = FLinearColor(0.f, 0.f, 0.f);

    FVector Eye;
    // World (cm) to clip space, for the eye and for the light's shadow map.
    FRenderMatrix ViewProjection;
    FRenderMatrix LightViewProjection;
    FRenderLighting Lighting;

    std::vector<FRenderBox> Boxes;
    std::vector<FRenderCapsule> Capsules;
    std::vector<FRenderLine> Lines;
    std::vector<FRenderRect> Rects;

    // Empties the lists (keeping their memory) and puts the settings back to their defaults.
    void Reset()
    {
        bDrawWorld = true;
        Background = FLinearColor(0.f, 0.f, 0.f);
        Boxes.clear();
        Capsules.clear();
        Lines.clear();
        Rects.clear();
    }
};

// A picture: 8-bit RGBA, sRGB-encoded, rows from the top.
struct FImage
{
    int32 Width = 0;
    int32 Height = 0;
    std::vector<uint8> Pixels;

    uint8* At(int32 X, int32 Y)
    {
        return &Pixels[(static_cast<size_t>(Y) * static_cast<size_t>(Width) + static_cast<size_t>(X)) * 4];
    }
    const uint8* At(int32 X, int32 Y) const
    {
        return &Pixels[(static_cast<size_t>(Y) * static_cast<size_t>(Width) + static_cast<size_t>(X)) * 4];
    }
};
