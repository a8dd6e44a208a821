#pragma once

// ReadLevelColors: the colours a level file gives its boxes, actors, lifts and AI characters
// ("color", linear RGB), matched to what the level built, for the renderer (Render/WorldScene.h).
// Lifts without one take RenderColors::Lift; the rest keep the renderer's defaults.

class FPlayedLevel;
class FSceneColors;
struct FLevelDescription;

void ReadLevelColors(const FPlayedLevel& Level, const FLevelDescription& Description,
                     FSceneColors& OutColors);
