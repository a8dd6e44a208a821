#pragma once

// The polygon nearest to a point, as dtNavMeshQuery::findNearestPoly finds it (the same polygon
// and the same point, bit for bit), for the two look-ups of every path query.
//
// Detour's look-up walks the trees of the tiles that the query box reaches (queryPolygons) and,
// for every polygon found there, computes the closest point of the polygon's detail mesh
// (closestPointOnPoly: a height over its triangles, or the nearest point on its detail edges),
// some six polygons a look-up with the query extent of the character. Here the same walk hands
// over the same polygons, each with Detour's own test of whether the point lies over it
// (dtPointInPolygon on its corners, as getPolyHeight does). Those the point lies over (usually
// the one under it) are costed first, by Detour's closestPointOnPoly; every other one only if a
// lower bound of its distance does not leave it out: the closest point of a polygon the point
// is not over lies on its outline and within the height range of its corners and detail
// vertices, so one beside the point lies at least the point's height above the floor away, and
// one that can neither be nearer than the nearest found nor, as near, come before it in
// Detour's order cannot be Detour's answer. The bounds are lowered by a margin of the
// coordinates' rounding, so they never exceed Detour's own distance.
//
// The distance is Detour's: over a polygon, the height above or below it less the tile's
// walkableClimb (0 within it), squared; elsewhere, the squared distance to the closest point.
// Detour keeps the first polygon (in its walk's order) of least distance; so does this.

#include "Engine/Core/CoreTypes.h"

#include <DetourNavMeshQuery.h>

namespace NavNearestPoly
{
// Detour's findNearestPoly(Center, HalfExtents, Filter, OutRef, OutPoint) through the bounded
// search above: the same status, reference and point.
dtStatus Find(const dtNavMeshQuery& Query, const float* Center, const float* HalfExtents,
              const dtQueryFilter* Filter, dtPolyRef* OutRef, float* OutPoint);
} // namespace NavNearestPoly
