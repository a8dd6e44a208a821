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
//
// A query first tries the straight line from the start to the goal (Portals/PortalStraightLine.h):
// where it runs on the floor over the level's cheapest areas, no route costs less, and the search
// over crossings, which would cost each crossing at the middle of its portal, is not asked.
//
// The build and the query are stages of their own, free functions over the tables of
// Portals/PortalTables.h (which lists them); this class keeps the tables and runs the stages.

#include "Engine/AI/Portals/PortalCorridor.h"
#include "Engine/AI/Portals/PortalTables.h"
#include "Engine/Core/CoreTypes.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;
class FWorkerPool;

class FNavPortalGraph
{
public:
    using FAreaCosts = NavPortals::FAreaCosts;

    // Builds the graph of Mesh; false (and an empty graph) when it has one tile or a tile too large
    // for 16-bit polygon indices, in which case the caller searches with Detour alone. The searches
    // inside tiles run on ThreadCount of the pool's threads (0: its default); the graph is the same
    // for any count.
    bool Build(const dtNavMesh& Mesh, const dtNavMeshQuery& Query, const FAreaCosts& Costs, int32 MaxCorridor,
               FWorkerPool& Workers, int32 ThreadCount = 0);
    bool IsBuilt() const { return !Tables.Crossings.Nodes.empty(); }

    // True when the coarse search should answer a query from StartRef to EndRef: the graph is built
    // and their tiles are neither the same nor next to each other (side or corner).
    bool IsFarApart(uint32 StartRef, uint32 EndRef) const;

    // Fetches the start's row of joins (see FindCorridor) into the cache, for a query that has its
    // start polygon and still looks up its goal.
    void PrefetchStart(uint32 StartRef) const;

    // The straight line from StartRef at StartPos to EndRef at EndPos (Recast coordinates), when it
    // runs on the floor and no route can cost less (Portals/PortalStraightLine.h): true, and its
    // polygons in OutPolys (at most MaxPolys; OutCount: how many). Filter is the mesh's query filter.
    bool FindStraightCorridor(const dtQueryFilter& Filter, uint32 StartRef, const float* StartPos,
                              uint32 EndRef, const float* EndPos, uint32* OutPolys, int32 MaxPolys,
                              int32& OutCount) const;

    using ECorridor = NavPortals::ECorridor;
    // The polygon corridor from StartRef at StartPos to EndRef at EndPos (Recast coordinates):
    // Found, when OutPolys runs from StartRef to EndRef; Unreachable, when no crossing sequence leads
    // to the goal; Truncated, when the corridor is longer than MaxPolys (OutPolys holds its first
    // MaxPolys).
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
    int32 GetNodeCount() const { return static_cast<int32>(Tables.Crossings.Nodes.size()); }
    int32 GetEdgeCount() const { return static_cast<int32>(Tables.Edges.Edges.size()); }

private:
    // The stages of PortalTileSearch.h and PortalCompaction.h for every crossing, on up to Threads
    // of the pool's threads: the one place the graph's build runs on threads.
    void SearchAndCompact(FWorkerPool& Workers, size_t Threads, NavPortals::FEdgeRoom& Room);

    const dtNavMesh* Mesh = nullptr;
    const dtNavMeshQuery* Query = nullptr;
    NavPortals::FGraphTables Tables;
    NavPortals::FCorridorSearch Search;
};
