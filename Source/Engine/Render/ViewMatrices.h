#pragma once

// The matrices a frame is drawn with, from the engine's views. The engine's frame: X forward,
// Y right, Z up (cm); a view looks along its rotation's X axis, with its Y axis to the right of
// the picture and its Z axis up, so a view's roll turns the picture about its centre.

#include "Engine/Render/RenderScene.h"

struct FMinimalViewInfo;

// Nearest and furthest distances a view draws (cm).
inline constexpr float ViewNearPlane = 5.f;
inline constexpr float ViewFarPlane = 500000.f;

// World to clip space for View at the picture's aspect (width / height): View.FOV is the
// horizontal field of view, so a point at angle a right of the view's axis lands
// f * tan(a) pixels right of the centre, f = (Width / 2) / tan(FOV / 2).
FRenderMatrix MakeViewProjection(const FMinimalViewInfo& View, float Aspect);

// World to clip space for the directional light's shadow map: an orthographic view along
// -ToLight holding a square of HalfSize (cm) around Focus and Depth (cm) in front of and behind it.
FRenderMatrix MakeLightViewProjection(const FVector& ToLight, const FVector& Focus, float HalfSize,
                                      float Depth);

// Where World lands in a picture of Width x Height drawn with ViewProjection: pixels from the
// top left (X right, Y down); false behind the eye.
bool ProjectToPixel(const FRenderMatrix& ViewProjection, const FVector& World, int32 Width, int32 Height,
                    float& OutX, float& OutY);
