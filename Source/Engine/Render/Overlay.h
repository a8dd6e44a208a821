#pragma once

// What the screen shows over the world: the crosshair at the centre, the paused state, and lines
// of text (the stats line). Each is added to a scene's overlay rectangles (FRenderScene::Rects),
// in pixels, so the renderer draws them with the loading screen's widgets in one call.
//
// Text is stb's small vector font (stb_easy_font: segments of about 7 pixels a line at scale 1,
// drawn as rectangles): no font file, no texture, the same pixels on every machine.

#include "Engine/Render/RenderScene.h"

// A cross of two bars at the picture's centre, sized by its height.
void AddCrosshair(FRenderScene& Scene);
// A dark veil over the picture and "PAUSED" at its centre.
void AddPausedOverlay(FRenderScene& Scene);
// Text with its top left at X, Y (pixels), Scale pixels a font unit, over a dark band.
void AddText(FRenderScene& Scene, float X, float Y, const char* Text, float Scale, const FLinearColor& Color);
// The width (pixels) AddText gives Text.
float TextWidth(const char* Text, float Scale);
