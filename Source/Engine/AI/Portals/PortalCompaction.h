#pragma once

// The last stage of the crossing graph: once every crossing is searched, the edges found go side
// by side, by crossing (CompactEdges), and each edge gets its corridor (WriteEdgeRuns): the
// polygons of the entry crossing's link tree from where the route enters the tile to the exit
// crossing's polygon, walked back from the edge's entry link and written forward, each with the portal it
// leaves by, the last with the exit crossing's own. A query copies these corridors instead of searching
// polygons.

#include "Engine/AI/Portals/PortalTables.h"

namespace NavPortals
{
// The polygons of the corridor of an edge of crossing Node that enters the exit crossing's polygon
// by link Entry (NoParent: the edge leaves from the crossing's own polygon).
int32 EdgeRunLength(const FSearchTable& Searches, size_t Node, uint16 Entry);

// Writes the corridor of Edge (EdgeRunLength steps) into Out.
void WriteEdgeRun(const FMeshTables& Tables, const FSearchTable& Searches, size_t Node, const FEdge& Edge,
                  uint16 Entry, FRunStep* Out);

// The edges of Room side by side into Out (Edges, EdgeStart and RunStart; Runs sized for the
// corridors, which WriteEdgeRuns fills).
void CompactEdges(const FEdgeRoom& Room, size_t NodeCount, FEdgeTable& Out);

// The corridors of the edges of crossings FirstNode to EndNode (not included). Crossings write
// apart, so ranges may be written on any threads.
void WriteEdgeRuns(const FMeshTables& Tables, const FSearchTable& Searches, size_t FirstNode, size_t EndNode,
                   FEdgeTable& Edges);
} // namespace NavPortals
