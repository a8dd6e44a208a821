#pragma once

// The query half of the crossing graph, first step: the polygon corridor from a start to a goal
// tiles apart. An A* over the crossings (its estimate: the straight distance to the goal times
// the level's smallest DefaultCost, weighted by EstimateWeight) from the crossings out of the
// start's tile, costed by the start's row of joins, to the goal, which the crossings into the
// goal's tile reach at the cost of the goal's row. The corridor is then read, without searching
// polygons: the start's tile from the first crossing's exit tree, each tile between from the
// kept corridor of the edge taken, the goal's tile from the last crossing's tree.

#include "Engine/AI/Portals/PortalTables.h"

#include <utility>

namespace NavPortals
{
// The A* over crossings weighs its estimate by this: it settles for a route that costs at most this
// many times the cheapest over the crossings, and opens far fewer crossings on the way. On the
// generated 640 m map of the benchmarks, 1.5 cut the median query to a third of the time at 1, and
// the paths' mean cost stayed within 0.3% of Detour's, as at 1. The few pairs whose path costs far
// more than Detour's are not the weight's doing: at 1, 1.25 and 1.5 the worst is the same pair
// (2.03 times on the 320 m map). They come from the crossings' points, the middles of portals that
// can run along most of a tile's side, which make a straight crossing look dearer than a detour.
constexpr float EstimateWeight = 1.5f;

enum class ECorridor : uint8
{
    Found,       // the corridor runs from the start's polygon to the goal's
    Unreachable, // no crossing sequence leads to the goal
    Truncated,   // the corridor is longer than the room for it: it holds its first polygons
};

// Scratch of the search over crossings, sized once for a graph (PrepareCorridorSearch), so that
// a query allocates nothing.
struct FCorridorSearch
{
    // By node (the goal is node Nodes.size()): 16 bytes, four to a cache line, and the crossings
    // out of one tile (a settled node's neighbours) have neighbouring indices. A query's stamp S
    // (even) marks a node reached, S + 1 settled; stamps only grow, so an older one is below S.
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

// Sizes Out for queries of Tables whose corridors hold at most MaxCorridor polygons.
void PrepareCorridorSearch(const FGraphTables& Tables, int32 MaxCorridor, FCorridorSearch& Out);

// The corridor from StartRef at StartPos to EndRef at EndPos (Recast coordinates) into OutPolys
// (at most MaxPolys; OutCount: how many), its portals into Search.CorridorPortals.
ECorridor FindCorridor(const dtNavMesh& Mesh, const FGraphTables& Tables, FCorridorSearch& Search,
                       uint32 StartRef, const float* StartPos, uint32 EndRef, const float* EndPos,
                       uint32* OutPolys, int32 MaxPolys, int32& OutCount);

// Bytes held by Search.
size_t BytesOf(const FCorridorSearch& Search);
} // namespace NavPortals
