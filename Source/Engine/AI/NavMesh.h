#pragma once

// FNavMesh: a navigation mesh built with Recast from level boxes, queried with Detour.
//
//   FNavMeshCache Cache(FNavMeshCache::DefaultFolder());
//   TResult<std::unique_ptr<FNavMesh>> Built = FNavMesh::Build(Input, {.Cache = &Cache});
//   if (!Built) { report Built.GetError(); }
//   FNavigationPath Path;                       // reused: a query fills it without allocating
//   TResult<void> Found = Built.GetValue()->FindPath(From, To, Path);
//
// The mesh is a grid of square tiles (a Detour mesh of many tiles). Each tile is built by Recast
// on its own, from the boxes that reach into it plus a border of walkableRadius + 3 cells around
// it, so that the polygons of neighbouring tiles meet edge to edge. Tiles are built on several
// threads; each tile's data depends only on the input, and tiles are added to the mesh in grid
// order, so the mesh is byte for byte the same whatever the number of threads.
//
// Detour is built with 32-bit polygon references: the tile index and the polygon index within a
// tile share 22 bits (the salt takes the other 10). The tile size is chosen so that the level's
// tiles leave at least 10 bits for polygons; a level whose tiles and densest tile cannot share
// the 22 bits is refused with a message that says so.
//
// Each area class of the input gets its own Recast area id; the polygons of a region carry the
// class default object's 16-bit area-flags word as their Detour flags and its DefaultCost as the
// area cost of the search. Path points carry the area flags of the segment that starts at them
// in bits 16 to 31. The mesh is immutable: to rebuild, build a new one.
//
// Two searches answer FindPath. When the start's and the goal's tiles are the same or next to each
// other (sides and corners), Detour's A* over polygons does; its query filter is not virtual, so
// it ranks routes by distance times DefaultCost alone. When they are further apart, a coarse
// search does (FNavPortalGraph, NavMeshPortals.h): an A* over the tile crossings (Detour links
// from a polygon of one tile into another; one-way off-mesh links stay one-way), whose edges are
// the routes between a tile's crossings found when the mesh is made; the start and the goal are
// joined to the crossings of their tiles by searches kept per crossing, made at the same time.
// Before that A*, the coarse search tries the straight line (Detour's raycast): where it runs on
// the floor from the start to the goal over the level's cheapest areas, entering none that costs
// to enter, no route costs less, and its polygons are the corridor (straightened by Detour's
// findStraightPath, area crossings included). Both searches measure a route through the middles of the
// portals between its polygons (Detour's node positions); the coarse one ranks it by the cost the path
// reports: distance in each polygon times its area's DefaultCost, plus FixedAreaEnteringCost at each step
// into another area. Its corridor is then straightened by the steps of Detour's findStraightPath
// (FNavPortalGraph::Straighten: the same points, flags and polygons). A goal the coarse search
// cannot reach gives the same error as Detour's search. The graph is built from the tiles after
// every build and cache load; it is not stored in the cache. Neither search is exact, and they do
// not agree on every pair: over the generated 640 m map of the benchmarks the coarse search's
// paths cost 0.2% more than Detour's on average, from 27% less to 24% more for single pairs
// (Bench/README.md, "Navigation"). Its A* weighs its estimate by 1.5, so its route costs at most 1.5 times
// the cheapest route over the crossings.
//
// FixedAreaEnteringCost is added to the reported cost of the path found. Polygons whose
// area-flags word is 0 never pass the filter: an area class that clears every flag makes its
// regions unwalkable.

#include "Engine/AI/NavLargePages.h"
#include "Engine/AI/NavMeshBuildInput.h"
#include "Engine/AI/NavMeshTiles.h"
#include "Engine/AI/NavigationPath.h"
#include "Engine/Core/Result.h"

#include <array>
#include <functional>
#include <memory>
#include <string_view>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;
class FNavMeshCache;
class FNavPortalGraph;
class FWorkerPool;
class UClass;

struct FNavMeshBuildOptions
{
    // The threads that build tiles and the crossing graph (also after a cache load); null takes
    // the process's pool (FWorkerPool::Process: UMBRIX_JOBS, else the CPU affinity).
    FWorkerPool* Workers = nullptr;
    // How many of them (the calling thread among them) take part; 0 takes the pool's default.
    // The mesh is the same for any count.
    int32 ThreadCount = 0;
    // Where built meshes are looked up before building and stored after; null builds afresh
    // and stores nothing.
    const FNavMeshCache* Cache = nullptr;
};

// How a mesh came to be, for the caller to report.
struct FNavMeshBuildReport
{
    // Loaded from the cache instead of built.
    bool bFromCache = false;
    // A cache file for this input was there but unusable, and the mesh was built afresh: why
    // ("navmesh cache: /path/navmesh-....bin is truncated"). Empty otherwise.
    FString CacheRejected;
    // The built mesh could not be stored (the mesh itself is fine). Empty otherwise.
    FString CacheStoreError;
    int32 TileCount = 0;
    // Threads that built tiles (0 when loaded).
    int32 ThreadCount = 0;
};

class FNavMesh
{
public:
    // Area ids 1 to 62 are the input's area classes in order of first use; 63 is plain floor
    // (the base area class); 0 is no floor.
    static constexpr int32 MaxAreaClasses = 62;
    // Bits of a polygon reference shared by the tile index and the polygon index in a tile.
    static constexpr int32 TileAndPolyBits = 22;
    // Version of the built data: part of every cache key, so a change of the build (its settings,
    // its steps, the stored layout) makes old cache files stale.
    static constexpr uint32 FormatVersion = 1;

    struct FArea
    {
        UClass* AreaClass = nullptr;
        uint16 AreaFlags = 0;
        float DefaultCost = 1.f;
        float FixedAreaEnteringCost = 0.f;
    };

    static TResult<std::unique_ptr<FNavMesh>> Build(const FNavMeshBuildInput& Input,
                                                    const FNavMeshBuildOptions& Options = {});

    ~FNavMesh();
    FNavMesh(const FNavMesh&) = delete;
    FNavMesh& operator=(const FNavMesh&) = delete;

    // A path from Start to End (any points within the query extent of the navmesh floor), written
    // into OutPath, whose memory is reused: a query allocates nothing once OutPath has held a path
    // as long. A goal that the floor does not connect to the start is an error. When the search
    // gives up before reaching the goal (a level with more polygons than the search may visit),
    // the path leads as close as it got and is marked bIsPartial. On an error OutPath is empty.
    //
    // Search: Auto picks the search as the header comment says; Detour always takes Detour's A*
    // (to compare the two); Tiles is what GetLastSearch reports for the search of pairs tiles
    // apart (the straight line or the coarse search).
    enum class ESearch : uint8
    {
        Auto,
        Detour,
        Tiles,
    };
    TResult<void> FindPath(const FVector& Start, const FVector& End, FNavigationPath& OutPath,
                           ESearch Search = ESearch::Auto);
    // The search that answered the last FindPath that found both ends on the mesh.
    ESearch GetLastSearch() const { return LastSearch; }
    // The coarse search's corridor is straightened by the mesh's own copy of Detour's
    // findStraightPath (the same points, quicker); true hands it to Detour's, to compare.
    void SetStraightenWithDetour(bool bDetour) { bStraightenWithDetour = bDetour; }
    // The start, the end and a projected point are looked up by the mesh's bounded search for the
    // nearest polygon (NavNearestPoly.h: Detour's polygon and point, quicker); true hands them to
    // Detour's findNearestPoly, to compare.
    void SetLookUpWithDetour(bool bDetour) { bLookUpWithDetour = bDetour; }
    // The same into a new path.
    TResult<FNavigationPath> FindPath(const FVector& Start, const FVector& End);

    // The navmesh floor point nearest to Point within the query extent; false when none.
    bool ProjectPoint(const FVector& Point, FVector& OutLocation) const;

    int32 GetPolyCount() const { return PolyCount; }
    int32 GetTileCount() const { return static_cast<int32>(Tiles.size()); }
    // Horizontal size of a tile and of a voxel (engine units) as built.
    float GetTileSize() const { return Grid.TileSize; }
    float GetCellSize() const { return Grid.CellSize; }
    // Nodes a search may open: enough for every polygon of the level, within Detour's limit.
    int32 GetSearchNodeCount() const { return SearchNodeCount; }
    // The coarse search's graph: its crossings (0 when the mesh has one tile) and the bytes it
    // holds with its scratch memory.
    int32 GetCrossingCount() const;
    size_t GetCrossingGraphBytes() const;
    const FNavAgentProperties& GetAgent() const { return Agent; }
    // The area of a polygon (the base area for an unknown one).
    const FArea& GetAreaOfPoly(uint32 PolyRef) const;
    const FNavMeshBuildReport& GetBuildReport() const { return Report; }

    // Everything the mesh was made of (grid, tiles), as stored in the cache: equal bytes, equal
    // meshes.
    FString SaveTiles() const;

    // Every ground polygon of every tile, for pictures and tools (not per frame): its corners in
    // engine coordinates, in Detour's winding, and its area's flags word.
    using FPolygonVisitor = std::function<void(const FVector* Corners, int32 NumCorners, uint16 AreaFlags)>;
    void ForEachPolygon(const FPolygonVisitor& Visit) const;

private:
    FNavMesh();
    // The build (NavMeshBuilder.h); the mesh itself is made from its tiles (CreateDetourMesh).
    struct FBuilder;
    friend struct FBuilder;

    using FTile = NavMeshTiles::FTile;
    // Makes the Detour mesh and query from Tiles and the grid, and the crossing graph on
    // ThreadCount of the pool's threads (0: its default); an error names what Detour refused. In steps: the
    // tiles into a Detour mesh; the tables by tile (areas, the tile grid); the query, its filter,
    // its buffers and the crossing graph.
    TResult<void> CreateDetourMesh(FWorkerPool& Workers, int32 ThreadCount);
    TResult<void> AddTilesToDetour();
    void IndexTiles();
    TResult<void> CreateQuery(FWorkerPool& Workers, int32 ThreadCount);
    // Reads what SaveTiles wrote (NavMeshTiles.h); false (and nothing changed) when Bytes is not a
    // valid layout for this grid.
    bool LoadTiles(std::string_view Bytes);
    // The first PointCount points of the straight path (StraightPoints, StraightFlags,
    // StraightRefs) into OutPath, with their areas' flags and the path's cost; LastPoly: the
    // corridor's last polygon, the end point's.
    void WritePath(int32 PointCount, uint32 LastPoly, FNavigationPath& OutPath);

    struct FDetourDeleter
    {
        void operator()(dtNavMesh* Mesh) const;
        void operator()(dtNavMeshQuery* Query) const;
        void operator()(dtQueryFilter* Filter) const;
    };

    // The Detour mesh's tile data, all tiles side by side; declared before the mesh, so that it
    // outlives it.
    TLargePageArray<unsigned char> TileArena;
    std::unique_ptr<dtNavMesh, FDetourDeleter> Mesh;
    std::unique_ptr<dtNavMeshQuery, FDetourDeleter> Query;
    std::unique_ptr<dtQueryFilter, FDetourDeleter> Filter;
    std::unique_ptr<FNavPortalGraph> Portals;
    ESearch LastSearch = ESearch::Detour;
    bool bStraightenWithDetour = false;
    bool bLookUpWithDetour = false;
    std::array<FArea, 64> Areas{};
    FNavAgentProperties Agent;
    FVector QueryExtent;
    FNavMeshBuildReport Report;

    // The grid: its corner (Recast space), tile and cell size, and the bits of a reference; and
    // the tiles as built (or loaded), which the cache stores.
    NavMeshTiles::FGrid Grid;
    TArray<FTile> Tiles;

    int32 PolyCount = 0;
    int32 SearchNodeCount = 0;
    // The area id of every polygon, by Detour tile index (its first polygon here, its polygon
    // count and its salt, so that a reference Detour would refuse gets the base area as there):
    // a path's points read their areas from these few kilobytes instead of from each tile.
    struct FAreaTile
    {
        int32 FirstPoly = 0;
        int32 PolyCount = 0;
        uint32 Salt = 0;
    };
    TArray<FAreaTile> AreaTiles;
    TArray<uint8> PolyAreaIds;
    // Detour's data of the tile at each cell of the grid (X + Y * TileGridWidth; the first layer):
    // a query fetches the tile under its end point while the start is looked up, and the tile
    // under the start before, since the look-ups' own reads of the tile's tree, polygons and
    // vertices wait on each other line by line; all of a tile but its links, which the look-ups
    // do not read (the coarse search keeps its own).
    struct FTileBytes
    {
        const char* Data = nullptr; // header, vertices and polygons
        int32 Size = 0;
        const char* Details = nullptr; // detail meshes, vertices and triangles, tree, connections
        int32 DetailsSize = 0;
    };
    TArray<FTileBytes> TileGrid;
    int32 TileGridWidth = 0;
    int32 TileGridHeight = 0;
    void PrefetchTileAt(const float* RecastPos) const;
    // The polygon nearest to Center (Recast space) within the query extent, as Detour's
    // findNearestPoly gives it (by Detour's when bLookUpWithDetour): its status, reference and point.
    unsigned int FindNearestPoly(const float* Center, uint32& OutRef, float* OutPoint) const;
    // Scratch space of FindPath, sized once for the level so that a query allocates nothing.
    TArray<uint32> PolyBuffer;
    TArray<float> StraightPoints;
    TArray<unsigned char> StraightFlags;
    TArray<uint32> StraightRefs;
    TArray<const FArea*> PointAreas; // by path point: its area, read for the flags and the cost
};
