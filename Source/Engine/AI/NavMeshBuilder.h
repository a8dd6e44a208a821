#pragma once

// FNavMesh::FBuilder: one build of a navmesh from its input (NavMesh.h), in steps:
//
//   CheckInput   the input is refused with a message saying why, or its bounds and area table set
//   Configure    the Recast settings every tile shares and the grid of tiles (NavMesh.h explains
//                the choice of cell and tile size)
//   KeyBytes     everything the tiles depend on, the key of the navmesh cache
//   Bin          every box as triangles, and the boxes and area boxes that reach into each tile
//   BuildTiles   every tile by Recast (BuildTile, NavMeshTileBuild.cpp), on the pool's threads,
//                into the mesh in grid order
//
// FNavMesh::Build runs them, loading from the cache instead of building where it can.

#include "Engine/AI/NavMesh.h"

#include <Recast.h>

#include <algorithm>
#include <memory>
#include <utility>

// A build step's refusal of its input.
inline FError InvalidBuild(FString Message)
{
    return {EErrorKind::Invalid, std::move(Message)};
}

// Keeps Recast's last error message so a failed build says why.
class FNavBuildContext : public rcContext
{
public:
    FNavBuildContext() : rcContext(true) { enableTimer(false); }
    FString LastError;

protected:
    void doLog(const rcLogCategory Category, const char* Message, const int Length) override
    {
        if (Category == RC_LOG_ERROR)
        {
            LastError.assign(Message, static_cast<size_t>(std::max(Length, 0)));
        }
    }
};

// The state of one build: the checked input, the Recast settings and the grid of tiles.
struct FNavMesh::FBuilder
{
    const FNavMeshBuildInput& Input;
    std::unique_ptr<FNavMesh> NavMesh{new FNavMesh()};
    TArray<unsigned char> AreaIds; // per area box
    FBox Bounds;                   // of every blocking box (engine space)
    rcConfig Base{};               // the settings every tile shares
    int TilesX = 0;
    int TilesY = 0;

    // Every box as triangles (Recast space), with the area Recast gave each by its slope.
    TArray<float> Verts;
    TArray<int> Tris;
    TArray<unsigned char> TriAreas;
    // The boxes (blocking, area) that reach into each tile with its border, by tile index.
    TArray<TArray<int32>> BoxesOfTile;
    TArray<TArray<int32>> AreasOfTile;

    explicit FBuilder(const FNavMeshBuildInput& InInput) : Input(InInput) {}

    TResult<void> CheckInput();
    TResult<void> Configure();
    FString KeyBytes() const;
    void Bin();
    // Builds tile Index into Out (empty data for a tile without floor); an error says why not.
    TResult<void> BuildTile(int32 Index, FTile& Out) const;
    // Builds every tile on ThreadCount of the pool's threads (0: its default) into the mesh.
    TResult<void> BuildTiles(FWorkerPool& Workers, int32 ThreadCount);

private:
    // One tile's build by Recast, step by step (NavMeshTileBuild.cpp): its settings, its context
    // and the meshes each step makes for the next. A step's false: no floor in the tile.
    struct FTileBuild;
    TResult<bool> RasterizeTile(FTileBuild& Tile) const;
    TResult<bool> BuildTilePolygons(FTileBuild& Tile) const;
    TResult<void> PackTile(FTileBuild& Tile, FTile& Out) const;

    // The area of the level a class's default object gives.
    static FArea AreaFromClass(UClass* Class);
    TResult<void> CheckAreaBoxes();
    // Runs BuildTile for every tile on up to Threads of the pool's threads (the caller among
    // them) into Built and Results, by tile index; false when the input's ShouldCancel stopped it.
    // How many threads ran: OutThreads. The one place the build runs on threads.
    bool BuildTilesOnThreads(FWorkerPool& Workers, int32 Threads, TArray<FTile>& Built,
                             TArray<TResult<void>>& Results, int32& OutThreads) const;
    // The built tiles into the mesh, in grid order, and the bits of a reference they need.
    TResult<void> AddTiles(TArray<FTile>& Built);
};
