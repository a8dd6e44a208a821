#pragma once

// The second stage of the crossing graph: the crossings by tile, and where each crossing's
// searches (PortalTileSearch.h) write. A crossing is listed among the exits of the tile it leaves
// and the entries of the tile it enters; its slot is its place in those lists, which is its
// column in the tile's start rows and goal rows. Its tree into the tile it enters and its backward
// tree of the tile it leaves take a step per polygon of the tile, its link tree (which only the
// build reads) a step per link of the tile it enters, and its edges at most one per crossing out
// of the tile it enters.

#include "Engine/AI/Portals/PortalTables.h"

namespace NavPortals
{
// Fills the exits, entries and slots of Crossings (whose Nodes are set) by the tiles of Polygons.
void IndexCrossingsByTile(const dtNavMesh& Mesh, const FPolygonTable& Polygons, FCrossingTable& Crossings);

// Sizes OutSearches (every step unreached) and OutRoom (no edge found yet) for the crossings.
void LayOutSearches(const dtNavMesh& Mesh, const FPolygonTable& Polygons, const FCrossingTable& Crossings,
                    FSearchTable& OutSearches, FEdgeRoom& OutRoom);

// Sizes the link trees of OutSearches: a step per link of the tile each crossing enters.
void LayOutLinkTrees(const dtNavMesh& Mesh, const FPolygonTable& Polygons, const FLinkTable& Links,
                     const FCrossingTable& Crossings, FSearchTable& OutSearches);
} // namespace NavPortals
