#pragma once

// FNavPortalGraph: the coarse search of FNavMesh for start and goal points that lie tiles apart.
//
// A node is a crossing: a Detour link from a polygon of one tile to a polygon of another (a
// ground link over a shared tile edge, or an off-mesh connection that lands in another tile),
// placed at the middle of the link's portal (Detour's own node position). Links are directed, so a
// one-way connection gives one node and a two-way tile edge two. From a crossing into tile T, the
// graph has an edge to every crossing out of T that the floor of T reaches, costed by a search
// inside T from the entry crossing; each edge keeps its corridor (the polygons from the entry to
// the exit, each with the portal it is left by, side by side), so that a query copies corridors
// rather than searching again, and the search's tree (its parents) is kept to read the corridor
// to a goal in T, its costs (with where the route enters each polygon) in rows by polygon, the
// crossings into T side by side, to cost the goal. Likewise a backward search inside the tile
// that each crossing leaves is kept, from which a start in that tile is joined to the crossing. A
// query therefore searches nothing but the crossings.
//
// Cost model (the same inside a tile, in the edges, at the start and at the goal; Recast units,
// centimetres): moving inside polygon P from the point where the route entered P to the point
// where it leaves costs their distance times the DefaultCost of P's area; stepping from P into a
// polygon of another area adds that area's FixedAreaEnteringCost. The point where the route
// crosses from one polygon into the next is the middle of their shared portal, as in Detour's
// A*. The search over crossings is an A* whose estimate is the straight distance to the goal
// times the smallest DefaultCost of the level's areas (which never overestimates a route),
// weighted by 1.5 (EstimateWeight): the route it settles for costs at most 1.5 times the
// cheapest over the crossings.
//
// The graph is built from the Detour mesh after every build and cache load (it is not stored):
// two searches per crossing inside its tiles, crossings shared out among threads, each of which
// writes only its crossings' slots, so the graph is the same for any thread count. Queries reuse
// scratch memory sized when the graph is made, so they allocate nothing.

#include "Engine/AI/NavLargePages.h"
#include "Engine/Core/Array.h"
#include "Engine/Core/CoreTypes.h"

#include <array>
#include <span>

class dtNavMesh;
class dtNavMeshQuery;

class FNavPortalGraph
{
public:
    // Per Recast area id: DefaultCost and FixedAreaEnteringCost.
    struct FAreaCosts
    {
        std::array<float, 64> Cost{};
        std::array<float, 64> Entering{};
    };

    // Builds the graph of Mesh; false (and an empty graph) when it has one tile or a tile too large
    // for 16-bit polygon indices, in which case the caller searches with Detour alone. The searches
    // inside tiles run on ThreadCount threads (0: one per core); the graph is the same for any count.
    bool Build(const dtNavMesh& Mesh, const dtNavMeshQuery& Query, const FAreaCosts& Costs, int32 MaxCorridor,
               int32 ThreadCount = 0);
    bool IsBuilt() const { return !Nodes.empty(); }

    // True when the coarse search should answer a query from StartRef to EndRef: the graph is built
    // and their tiles are neither the same nor next to each other (side or corner).
    bool IsFarApart(uint32 StartRef, uint32 EndRef) const;

    // Fetches the start's row of joins (see FindCorridor) into the cache, for a query that has its
    // start polygon and still looks up its goal.
    void PrefetchStart(uint32 StartRef) const;

    enum class ECorridor : uint8
    {
        Found,       // OutPolys runs from StartRef to EndRef
        Unreachable, // no crossing sequence leads to the goal
        Truncated,   // the corridor is longer than MaxPolys: OutPolys holds its first MaxPolys
    };
    // The polygon corridor from StartRef at StartPos to EndRef at EndPos (Recast coordinates).
    ECorridor FindCorridor(uint32 StartRef, const float* StartPos, uint32 EndRef, const float* EndPos,
                           uint32* OutPolys, int32 MaxPolys, int32& OutCount);

    // The straight path through the corridor of the last FindCorridor (Path, PathSize: what it
    // wrote), as dtNavMeshQuery::findStraightPath gives it with DT_STRAIGHTPATH_AREA_CROSSINGS (the
    // same points, flags and polygons, by the same steps), but with the portals that the graph
    // keeps, where Detour looks each portal up in the mesh again on every restart of its funnel.
    // False when the path is longer than MaxPoints.
    bool Straighten(const float* StartPos, const float* EndPos, const uint32* Path, int32 PathSize,
                    float* OutPoints, uint8* OutFlags, uint32* OutRefs, int32 MaxPoints, int32& OutCount);

    // Bytes held by the graph and its scratch memory.
    size_t GetMemoryBytes() const;
    int32 GetNodeCount() const { return static_cast<int32>(Nodes.size()); }
    int32 GetEdgeCount() const { return static_cast<int32>(Edges.size()); }

private:
    static constexpr uint16 NoParent = 0xFFFF;

    // What the funnel reads of a portal, as Detour's getPortalPoints gives it: its left and right
    // ends (one point for an off-mesh connection), the type of the polygon it leads into and
    // whether that polygon's area differs. 28 bytes.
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
    // among the tile's links (LinkPortals from TileLinkBase) and the portal's middle.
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

    // Scratch of a search inside one tile, by local polygon index; a stamp tells this search's
    // entries from stale ones. One per thread while the graph is built.
    struct FTileSearch
    {
        TArray<float> Cost;
        TArray<float> Pos;
        TArray<uint16> Parent; // the link by which the search reached the polygon
        TArray<uint32> Seen;
        TArray<uint32> Done;
        uint32 Stamp = 0;
        TArray<std::pair<float, int32>> Heap;
    };

    // A search inside one tile from one polygon (local index First at Pos), over links forward
    // (the route leaves First) or backward (the route ends at First); fills Search.
    // Run for every crossing when the graph is built; a query reads what they found.
    void SearchTile(FTileSearch& Search, int32 Tile, int32 First, const float* Pos, bool bBackward) const;
    float StepCost(int32 Tile, int32 Local, const float* From, const float* To) const;
    float EnteringCost(int32 FromPoly, int32 ToPoly) const;

    const dtNavMesh* Mesh = nullptr;
    const dtNavMeshQuery* Query = nullptr;
    FAreaCosts AreaCosts;
    float MinCost = 1.f;

    TArray<FTileInfo> TileInfos;          // by Detour tile index
    TArray<uint32> PolyRefs;              // by global polygon index
    TArray<uint8> PolyAreas;              // by global polygon index
    TArray<int32> TileLinkBase;           // by tile index: its first link in LinkPortals
    TLargePageArray<FPortal> LinkPortals; // the links inside tiles, tile by tile
    TArray<int32> ForwardStart;           // by global polygon index + 1: its links into the same tile
    TArray<FLocalLink> Forward;           //
    TArray<int32> BackwardStart;          // the same links, listed at the polygon they lead to
    TArray<FLocalLink> Backward;          //
    TArray<int32> ExitStart;              // by tile index + 1: the crossings out of the tile
    TArray<int32> Exits;                  //
    TArray<int32> EntryStart;             // by tile index + 1: the crossings into the tile
    TArray<int32> Entries;                //
    TArray<FNode> Nodes;                  //
    TArray<FEdge> Edges;                  // by node, from EdgeStart[node]
    TArray<int32> EdgeStart;              // by node + 1: its edges in Edges
    TArray<int32> RunStart;               // by edge + 1: where its corridor starts in Runs
    TLargePageArray<FRunStep> Runs;       //
    // By node, the tree of its search into its tile (a step per polygon there: the link by which
    // the search reached the polygon, NoParent at the crossing's own polygon and where unreached,
    // and the polygon at that link's other end), and the tree of a backward search of the tile it
    // leaves (the link by which the route leaves each polygon towards the crossing). Only the
    // corridors to a query's start and goal read them; with the next polygon in the step, a walk
    // down a tree reads the tree alone, and the portals' lines come in side by side later.
    struct FTreeStep
    {
        uint16 Link = NoParent;
        uint16 Next = 0; // local polygon index
    };
    TArray<int64> TreeStart;
    TLargePageArray<FTreeStep> Trees;
    TArray<int64> ExitTreeStart;
    TLargePageArray<FTreeStep> ExitTrees;
    // The costs of those trees, by tile, polygon by polygon, the crossings into the tile (goal
    // rows) or out of it (start rows) side by side: a query reads the one row of its goal's polygon
    // and the one of its start's, a cache line or two, where a tree per crossing would cost a line
    // per crossing.
    TArray<int64> GoalRowStart; // by tile index
    TLargePageArray<FJoin> GoalRows;
    TArray<int64> StartRowStart; // by tile index
    TLargePageArray<FJoin> StartRows;
    // The row of polygon Local (local index) of Tile: a join per crossing out of the tile (its
    // start row) or into it (its goal row), in the order of Exits and Entries.
    std::span<const FJoin> StartRow(size_t Tile, size_t Local) const;
    std::span<const FJoin> GoalRow(size_t Tile, size_t Local) const;
    TArray<std::array<float, 3>> NodePoints; // by node: its point, for the search's estimate

    // Scratch of the search over crossings, by node (the goal is node Nodes.size()): 16 bytes,
    // four to a cache line, and the crossings out of one tile (a settled node's neighbours) have
    // neighbouring indices. A query's stamp S (even) marks a node reached, S + 1 settled; stamps
    // only grow, so an older one is below S.
    struct alignas(16) FNodeState
    {
        uint32 Stamp = 0;
        float Cost = 0.f;
        float Estimate = 0.f;
        int32 Parent = -1; // -1: reached from the start
    };
    TArray<FNodeState> NodeStates;
    uint32 NodeStamp = 0;
    TArray<uint64> NodeHeap; // HeapKey: estimated total and node
    TArray<int32> Chain;
    TArray<int32> ChainEdges; // by place in Chain: the edge from the crossing before
    // The crossings into the goal's tile that reach the goal, with what they still cost to it.
    TArray<std::pair<int32, float>> GoalJoins;

    // The portals of the last corridor: from polygon i into polygon i + 1.
    TArray<const FPortalPoints*> CorridorPortals;
};
