#pragma once

// The map of a play session (`umbrix play --map FILE.svg`): each level played, seen from above
// (X to the right, Y down, as the engine's axes look from +Z), one panel per level under its
// name, with a coordinate grid in level units (cm, labelled along the bottom and left edges), a
// scale bar and a legend beside it that names every kind of mark the panel holds. Its layers
// are SVG groups, named in `id` (within the level's group "level-<name>"):
//
//   boxes       the static boxes, as their footprints (turned where they are turned), filled by
//               the height of their top (light: low, dark: high; the legend gives the heights;
//               `data-top` holds it in cm)
//   navmesh     the navmesh polygons, jump polygons in orange
//   grid        the coordinate grid and its labels (class "grid-label")
//   nav-areas   the navigation areas by area class; jump areas dashed and labelled "jump area"
//   lifts       each lift's platform and its travel (with how far it rose or went)
//   actors      the other actors; one that moved (a door) shows where it started and went
//   tracks      where the player and the AI characters went (start ring, end square)
//   ai-paths    each path an AI was given; its jump segments thick (class "jump-segment")
//   jumps       where a character jumped (class "jump-marker")
//   ai-goals    each goal of the AI's behavior trees (class "goal reached", "goal unreachable"
//               with the engine's reason, "goal blocked" with a mark where the blocker stood,
//               "goal not-reached", "goal pending")
//   ramps       an arrow uphill over each sloped box, with the heights it joins
//   origin      the point (0, 0), when the level holds it
//   labels, scale-bar, legend
//
// Labels (class "label") are placed by FLabelPlacer (LabelPlacer.h): none covers another label,
// a drawn line (track, path, move, travel, ramp) or a marker, and none is dropped; a white
// outline keeps them readable over the navmesh's and the boxes' edges.

#include "Engine/Core/CoreTypes.h"

#include <vector>

struct FLevelRecording;

FString DrawLevelMap(const std::vector<FLevelRecording>& Levels);
