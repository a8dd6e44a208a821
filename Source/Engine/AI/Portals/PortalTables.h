#pragma once

// The tables of the crossing graph (FNavPortalGraph, NavMeshPortals.h), the records they hold,
// and the cost model every stage shares.
//
// The graph is made in stages, each a free function of its own file that reads the tables of the
// stages before and fills its own (the caller owns them all):
//
//   PortalCrossings.h   the mesh's polygons by a global index, its links inside tiles and its
//                       crossings (links from a polygon of one tile into another)
//   PortalTileIndex.h   the crossings by the tile they leave and the tile they enter, and where
//                       each crossing's trees, rows and edges go
//   PortalTileSearch.h  per crossing, a search of the tile it enters and a backward search of the
//                       tile it leaves: its trees, its rows of joins and its edges
//   PortalCompaction.h  the edges side by side and each edge's corridor with its portals
//
// and queried in two: PortalCorridor.h (the A* over crossings and the corridor it takes) and
// PortalFunnel.h (the corridor straightened), after PortalStraightLine.h (the straight line, where
// it is free and no route can cost less, asks neither). Indices: a "global" polygon index numbers the
// polygons of all tiles, tile by tile in Detour's tile order; a "local" one is the polygon's index
// in its tile (Detour's). Positions are Recast's (Y up), centimetres.

#include "Engine/AI/NavLargePages.h"
#include "Engine/Core/Array.h"
#include "Engine/Core/CoreTypes.h"

#include <DetourNavMesh.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

namespace NavPortals
{
// The parent of a search's first polygon and of a polygon it did not reach.
constexpr uint16 NoParent = 0xFFFF;
// The cost of a polygon that a tile's search did not reach.
constexpr float Unreached = std::numeric_limits<float>::infinity();

// Per Recast area id: DefaultCost and FixedAreaEnteringCost.
struct FAreaCosts
{
    std::array<float, 64> Cost{};
    std::array<float, 64> Entering{};
};

// What the funnel reads of a portal, as Detour's getPortalPoints gives it: its left and right
// ends (one point for an off-mesh connection), the type of the polygon it leads into and whether
// that polygon's area differs. 28 bytes.
struct FPortalPoints
{
    float Left[3] = {};
    float Right[3] = {};
    uint8 ToType = 0;
    uint8 AreaChange = 0;
};
// The portal of a link, with the link's local polygon indices (links inside a tile). 32 bytes.
struct FPortal : FPortalPoints
{
    uint16 From = 0;
    uint16 To = 0;
};
// A crossing: a link from a polygon of one tile into a polygon of another, at its portal's middle.
struct FNode
{
    int32 From = 0; // global polygon index, in the tile left
    int32 To = 0;   // global polygon index, in the tile entered
    float Pos[3] = {};
    FPortal Portal;
};
// What the search over crossings reads of an edge: 8 bytes, the edges of a crossing side by
// side. The edges, their ranges, the crossings' points and the search state make some 230 kB
// on the 640 m map, small enough to stay in a core's cache from one query to the next.
struct FEdge
{
    int32 To = 0; // node
    float Cost = 0.f;
};
// One polygon of an edge's corridor and the portal by which the route leaves it (for the last,
// the crossing at the edge's end): 32 bytes, two to a cache line. An edge's steps lie side by
// side, so a corridor is read as a few contiguous runs, and the funnel then reads portals
// already in the cache.
struct FRunStep
{
    FPortalPoints Portal;
    uint32 Ref = 0;
};
static_assert(sizeof(FRunStep) == 32);
// How a polygon joins one crossing of its tile, read when a query's start or goal lies in the
// polygon: the cost from the crossing to where the route enters the polygon (or from where it
// leaves the polygon on to the crossing and over it), and that point (the middle of the portal,
// or the crossing's own point in the crossing's polygon). Unreached: an infinite cost.
struct FJoin
{
    float Cost = 0.f;
    float Point[3] = {};
};
// A link between two polygons of one tile: the other polygon (local index), the link's index
// among the tile's links (FLinkTable::LinkPortals from TileLinkBase) and the portal's middle.
struct FLocalLink
{
    int32 Other = 0;
    uint16 Link = 0;
    float Mid[3] = {};
};
struct FTileInfo
{
    int32 FirstPoly = 0; // global index of local polygon 0
    int32 PolyCount = 0;
    int32 X = 0;
    int32 Y = 0;
};
// A step of a search tree, per polygon of the tile searched: the link by which the search reached
// the polygon (NoParent at the search's first polygon and where unreached), and the polygon at
// that link's other end (local index). With the next polygon in the step, a walk down a tree
// reads the tree alone, and the portals' lines come in side by side later.
struct FTreeStep
{
    uint16 Link = NoParent;
    uint16 Next = 0;
};

// The mesh's polygons by global index (PortalCrossings.h).
struct FPolygonTable
{
    TArray<FTileInfo> TileInfos; // by Detour tile index
    TArray<uint32> PolyRefs;     // by global polygon index
    TArray<uint8> PolyAreas;     // by global polygon index
    int32 UsedTiles = 0;         // tiles with data
    int32 MostPolys = 0;         // polygons of the densest tile
};

// The links between polygons of one tile, listed by polygon (PortalCrossings.h).
struct FLinkTable
{
    TArray<int32> TileLinkBase;           // by tile index: its first link in LinkPortals
    TLargePageArray<FPortal> LinkPortals; // the links inside tiles, tile by tile
    TArray<int32> ForwardStart;           // by global polygon index + 1: its links into the same tile
    TArray<FLocalLink> Forward;           //
    TArray<int32> BackwardStart;          // the same links, listed at the polygon they lead to
    TArray<FLocalLink> Backward;          //
};

// The crossings and their order by tile (PortalCrossings.h, PortalTileIndex.h).
struct FCrossingTable
{
    TArray<FNode> Nodes;
    TArray<std::array<float, 3>> NodePoints; // by node: its point, for the search's estimate
    TArray<int32> ExitStart;                 // by tile index + 1: the crossings out of the tile
    TArray<int32> Exits;                     //
    TArray<int32> EntryStart;                // by tile index + 1: the crossings into the tile
    TArray<int32> Entries;                   //
    // By node: its place among the crossings out of its tile and into its tile (its columns in
    // the rows), which only the searches read: FNavPortalGraph frees them once the graph is built.
    TArray<int32> ExitSlot;
    TArray<int32> EntrySlot;
    size_t MostEntries = 0; // the most crossings into one tile
};

// By node, the tree of its search into its tile and the tree of a backward search of the tile it
// leaves (the link by which the route leaves each polygon towards the crossing); only the
// corridors to a query's start and goal read them. And the costs of those trees, by tile, polygon
// by polygon, the crossings into the tile (goal rows) or out of it (start rows) side by side: a
// query reads the one row of its goal's polygon and the one of its start's, a cache line or two,
// where a tree per crossing would cost a line per crossing (PortalTileIndex.h lays them out,
// PortalTileSearch.h fills them).
struct FSearchTable
{
    TArray<int64> TreeStart; // by node
    TLargePageArray<FTreeStep> Trees;
    TArray<int64> ExitTreeStart; // by node
    TLargePageArray<FTreeStep> ExitTrees;
    TArray<int64> GoalRowStart; // by tile index
    TLargePageArray<FJoin> GoalRows;
    TArray<int64> StartRowStart; // by tile index
    TLargePageArray<FJoin> StartRows;
    // By node, per link of the tile it enters, the link before it on the route its search found
    // into the link's polygon (NoParent: from the crossing's own polygon). Only the edges'
    // corridors read them: FNavPortalGraph frees them once the graph is built.
    TArray<int64> LinkTreeStart; // by node
    TArray<uint16> LinkTrees;
};

// The row of polygon Local (local index) of Tile: a join per crossing out of the tile (its start
// row) or into it (its goal row), in the order of Exits and Entries.
inline std::span<const FJoin> StartRow(const FCrossingTable& Crossings, const FSearchTable& Searches,
                                       size_t Tile, size_t Local)
{
    const size_t Width = static_cast<size_t>(Crossings.ExitStart[Tile + 1] - Crossings.ExitStart[Tile]);
    return {Searches.StartRows.data() + static_cast<size_t>(Searches.StartRowStart[Tile]) + Local * Width,
            Width};
}
inline std::span<const FJoin> GoalRow(const FCrossingTable& Crossings, const FSearchTable& Searches,
                                      size_t Tile, size_t Local)
{
    const size_t Width = static_cast<size_t>(Crossings.EntryStart[Tile + 1] - Crossings.EntryStart[Tile]);
    return {Searches.GoalRows.data() + static_cast<size_t>(Searches.GoalRowStart[Tile]) + Local * Width,
            Width};
}

// The edges of each crossing side by side, and each edge's corridor (PortalCompaction.h).
struct FEdgeTable
{
    TArray<FEdge> Edges;            // by node, from EdgeStart[node]
    TArray<int32> EdgeStart;        // by node + 1: its edges in Edges
    TArray<int32> RunStart;         // by edge + 1: where its corridor starts in Runs
    TLargePageArray<FRunStep> Runs; //
    // By edge: the link by which its route enters the exit crossing's polygon (NoParent: the
    // entry crossing's own), where its corridor is walked back from. Freed once the graph is built.
    TArray<uint16> RunEntry;
};

// Room for each crossing's edges before they are compacted: at most one per crossing out of the
// tile it enters (PortalTileIndex.h lays it out, PortalTileSearch.h fills it).
struct FEdgeRoom
{
    TArray<int32> Start;     // by node + 1: its room in Edges
    TArray<FEdge> Edges;     //
    TArray<int32> Count;     // by node: the edges it found
    TArray<int32> RunLength; // by place in Edges: the length of the edge's corridor
    TArray<uint16> RunEntry; // by place in Edges: as FEdgeTable::RunEntry
};

// The cost model: moving inside polygon P from one point to another costs their distance times
// the DefaultCost of P's area; stepping from one polygon into one of another area adds that
// area's FixedAreaEnteringCost. MinCost is the smallest DefaultCost of the level's areas (the
// search over crossings' estimate per unit of distance).
struct FCostModel
{
    FAreaCosts AreaCosts;
    float MinCost = 1.f;
};
// The MinCost of Costs (0 when no area has a cost above 0).
inline float SmallestCost(const FAreaCosts& Costs)
{
    float Least = std::numeric_limits<float>::infinity();
    for (size_t Area = 1; Area < Costs.Cost.size(); ++Area)
    {
        if (Costs.Cost[Area] > 0.f)
        {
            Least = std::min(Least, Costs.Cost[Area]);
        }
    }
    return std::isfinite(Least) ? Least : 0.f;
}

inline float Distance(const float* A, const float* B)
{
    const float DX = A[0] - B[0], DY = A[1] - B[1], DZ = A[2] - B[2];
    return std::sqrt(DX * DX + DY * DY + DZ * DZ);
}

inline void Copy(float* Out, const float* In)
{
    Out[0] = In[0];
    Out[1] = In[1];
    Out[2] = In[2];
}

// The cost of the route inside polygon Local of Tile from From to To.
inline float StepCost(const FCostModel& Costs, const FPolygonTable& Polygons, int32 Tile, int32 Local,
                      const float* From, const float* To)
{
    const int32 Poly = Polygons.TileInfos[static_cast<size_t>(Tile)].FirstPoly + Local;
    return Distance(From, To) * Costs.AreaCosts.Cost[Polygons.PolyAreas[static_cast<size_t>(Poly)]];
}

// The cost of stepping from global polygon FromPoly into ToPoly.
inline float EnteringCost(const FCostModel& Costs, const FPolygonTable& Polygons, int32 FromPoly,
                          int32 ToPoly)
{
    const uint8 From = Polygons.PolyAreas[static_cast<size_t>(FromPoly)];
    const uint8 To = Polygons.PolyAreas[static_cast<size_t>(ToPoly)];
    return From == To ? 0.f : Costs.AreaCosts.Entering[To];
}

// Every table of the graph, as FNavPortalGraph keeps it for its queries.
struct FGraphTables
{
    FCostModel Costs;
    FPolygonTable Polygons;
    FLinkTable Links;
    FCrossingTable Crossings;
    FSearchTable Searches;
    FEdgeTable Edges;
};

// What the first two stages made, which the searches inside tiles and the compaction read.
struct FMeshTables
{
    const dtNavMesh& Mesh;
    const FCostModel& Costs;
    const FPolygonTable& Polygons;
    const FLinkTable& Links;
    const FCrossingTable& Crossings;
};

// The Detour tile index of global polygon Poly.
inline size_t TileOfPoly(const dtNavMesh& Mesh, const FPolygonTable& Polygons, int32 Poly)
{
    return static_cast<size_t>(Mesh.decodePolyIdTile(Polygons.PolyRefs[static_cast<size_t>(Poly)]));
}

template <typename T, typename A>
size_t BytesOf(const std::vector<T, A>& Array)
{
    return Array.capacity() * sizeof(T);
}
} // namespace NavPortals
