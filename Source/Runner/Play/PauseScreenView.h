#pragma once

// DrawPauseScreen: a pause screen (Runner/Play/PauseScreen.h) over the picture, as the scene's
// overlay rectangles and text (Render/Overlay.h), so the renderer draws it with the crosshair in
// one call: a dark veil over the world, a panel with the title, one row a line (the focused row
// on a lighter band, a value between "<" and ">" when it can be changed), and the prompt under
// them. Where everything goes is the screen's layout (MakePauseScreenLayout), the one the clicks
// are read with. Nothing is allocated once the scene's lists have grown to a frame's size.

struct FRenderScene;
class IPauseScreen;

void DrawPauseScreen(const IPauseScreen& Screen, FRenderScene& Scene);
