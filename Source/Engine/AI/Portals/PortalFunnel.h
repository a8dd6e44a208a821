#pragma once

// The query half of the crossing graph, second step: a corridor straightened, as
// dtNavMeshQuery::findStraightPath gives it with DT_STRAIGHTPATH_AREA_CROSSINGS (the same points,
// flags and polygons, by the same steps: Detour's funnel, its appendVertex and appendPortals), but
// with portals given side by side, where Detour looks each portal up in the mesh again on every
// restart of its funnel.

#include "Engine/AI/Portals/PortalTables.h"

#include <span>

class dtNavMeshQuery;

namespace NavPortals
{
// The straight path from StartPos to EndPos (Recast coordinates) through the corridor Path of
// PathSize polygons, whose portal from polygon i into polygon i + 1 is Portals[i], into OutPoints
// (3 floats a point), OutFlags and OutRefs (room for MaxPoints; OutCount: how many). Query finds
// the points of the first and last polygons nearest to the start and the end. False when the
// path is longer than MaxPoints, when Portals is shorter than the corridor, or when the start or
// the end has no point on its polygon.
bool StraightenCorridor(const dtNavMeshQuery& Query, std::span<const FPortalPoints* const> Portals,
                        const float* StartPos, const float* EndPos, const uint32* Path, int32 PathSize,
                        float* OutPoints, uint8* OutFlags, uint32* OutRefs, int32 MaxPoints, int32& OutCount);
} // namespace NavPortals
