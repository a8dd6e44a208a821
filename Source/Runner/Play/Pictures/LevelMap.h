#pragma once

// The map of a play session (`umbrix play --map FILE.svg`): each level played, seen from above
// (X to the right, Y down, as the engine's axes look from +Z), one panel per level under its
// name, each with a scale bar. Its layers are SVG groups, named in `id` (within the level's
// group "level-<name>"):
//
//   boxes       the static boxes, as their footprints (turned where they are turned)
//   navmesh     the navmesh polygons, jump polygons in orange
//   nav-areas   the navigation areas by area class; jump areas dashed and labelled "jump area"
//   lifts       each lift's platform and its travel (with how far it rose or went)
//   actors      the other actors; one that moved (a door) shows where it started and went
//   ai-paths    each path an AI was given; its jump segments thick (class "jump-segment")
//   tracks      where the player and the AI characters went
//   jumps       where a character jumped (class "jump-marker")
//   labels, scale-bar, legend

#include "Engine/Core/CoreTypes.h"

#include <vector>

struct FLevelRecording;

FString DrawLevelMap(const std::vector<FLevelRecording>& Levels);
