#pragma once

// The query half of the crossing graph, before the search over crossings: the straight line from
// the start to the goal. When the line runs on the floor all the way (Detour's raycast from the
// start's polygon reaches the goal's), every polygon it crosses has the level's smallest
// DefaultCost and no step along it enters an area with a FixedAreaEnteringCost, then no route
// costs less: every route is at least as long on the ground plan, and costs at least its length
// times the smallest DefaultCost. Its polygons are then the corridor, and the search over
// crossings, whose crossings stand at the middles of their portals and can lead round an obstacle
// that the line passes by, is not asked.

#include "Engine/AI/Portals/PortalTables.h"

class dtNavMeshQuery;
class dtQueryFilter;

namespace NavPortals
{
// The longest line tried, in tile sides (horizontal). The raycast costs about a polygon's edges
// per polygon it crosses, whether it reaches the goal or not, and on a level with obstacles a long
// line rarely does: on the generated 640 m map of the benchmarks, casting every line put 2.5 us on
// the median query and 7 us on the p99, for few pairs straightened. The pairs the crossing search
// serves worst are short ones, a few tiles apart; lines up to 4 tile sides keep nearly all of the
// gain (Bench/README.md, "Navigation") at no cost that the benchmarks can tell.
inline constexpr float MaxStraightLineTiles = 4.f;

// The polygons the straight line from StartRef at StartPos to EndRef at EndPos (Recast
// coordinates) crosses, into OutPolys (at most MaxPolys; OutCount: how many), when it is the
// cheapest route as above; false otherwise (a wall or a dearer area in the way, a line that
// leaves the floor, a line longer than MaxStraightLineTiles, more polygons than MaxPolys), and
// OutPolys is of no use.
bool FindStraightCorridor(const dtNavMeshQuery& Query, const dtQueryFilter& Filter,
                          const FGraphTables& Tables, uint32 StartRef, const float* StartPos, uint32 EndRef,
                          const float* EndPos, uint32* OutPolys, int32 MaxPolys, int32& OutCount);
} // namespace NavPortals
