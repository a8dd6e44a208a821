#pragma once

// The first stage of the crossing graph: what the mesh holds, in the graph's own tables. The
// polygons get a global index (tile by tile, in Detour's tile order); each Detour link between two
// polygons that pass the query filter (a polygon whose flags word is 0 never does) becomes a link
// inside its tile or, when it leads into another tile, a crossing at the middle of its portal.

#include "Engine/AI/Portals/PortalTables.h"

namespace NavPortals
{
// Fills Out with the polygons of Mesh. Out.UsedTiles and Out.MostPolys say whether a graph is
// worth building (at least two tiles, each with fewer polygons than 16-bit local indices number).
void CollectPolygons(const dtNavMesh& Mesh, FPolygonTable& Out);

// Fills OutLinks with the links inside tiles and OutCrossings.Nodes and NodePoints with the
// crossings, in the order of the polygons they leave and of their Detour links. False when a tile
// has more links than 16-bit link indices number (then the outputs are of no use).
bool CollectLinks(const dtNavMesh& Mesh, const FPolygonTable& Polygons, FLinkTable& OutLinks,
                  FCrossingTable& OutCrossings);

// The portal through which Link (of FromPoly in FromTile) leads into ToPoly, as Detour's
// dtNavMeshQuery::getPortalPoints finds it.
void ComputePortal(const dtMeshTile& FromTile, const dtPoly& FromPoly, const dtLink& Link, uint32 FromRef,
                   const dtMeshTile& ToTile, const dtPoly& ToPoly, float* Left, float* Right);
} // namespace NavPortals
