#pragma once

// PaintWidget: a widget tree (the movie player's loading screen) laid out over a picture and
// drawn as the scene's overlay rectangles (FRenderScene::Rects). The layout follows the slots'
// rules (UI/Layout.h): a compound widget's child slot and a vertical box's slots align their
// content inside the space they get, with padding; a vertical box gives its Auto slots their
// content's height and shares the rest among its Stretch slots by weight. A collapsed or hidden
// widget draws nothing. A throbber draws its pieces in a row, each bouncing, swaying and pulsing
// a little behind the one before, as its animation flags say, at the time Seconds.
//
// Sizes are in slate units, drawn at Scale pixels a unit (ScaleForHeight: 1 at 720 pixels high).

#include "Engine/Render/RenderScene.h"

class SWidget;

// The side of a throbber piece (slate units) and the gap between two.
inline constexpr float ThrobberPieceSize = 16.f;
inline constexpr float ThrobberPieceGap = 4.f;

// Pixels per slate unit for a picture Height pixels high (never below 0.5).
float WidgetScaleForHeight(int32 Height);

// Paints Root over the whole picture of OutScene (its Width and Height).
void PaintWidget(const SWidget& Root, float Scale, double Seconds, FRenderScene& OutScene);
