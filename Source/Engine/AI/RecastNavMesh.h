#pragma once

// ARecastNavMesh: the navigation data of a world, an actor of it. It builds its FNavMesh from the
// world's static blocking boxes and the area boxes of its nav modifier volumes, for the default
// agent, the first time a path is asked for and again whenever RebuildNavigation is called
// (after level geometry or volumes changed). A failed build keeps no mesh and remembers why.
// Builds go through the user's navmesh cache (FNavMeshCache::DefaultFolder) unless told not to:
// an unchanged level loads the mesh it built before.
//
//   ARecastNavMesh* NavData = ARecastNavMesh::GetOrSpawn(*World);
//   FNavigationPath Path;                          // kept: later queries reuse its memory
//   TResult<void> Found = NavData->FindPath(From, To, Path);

#include "Engine/AI/NavMesh.h"
#include "Engine/World/Actor.h"

class UWorld;

// Whether a navmesh build may load from (and store into) the navmesh cache.
enum class ENavMeshCache : uint8
{
    Use,
    Skip, // build afresh, store nothing
};

class ARecastNavMesh : public AActor
{
    DECLARE_UCLASS(ARecastNavMesh, AActor)

public:
    explicit ARecastNavMesh(const FObjectInitializer& Initializer);
    ~ARecastNavMesh() override;

    // The world's navigation data: the first ARecastNavMesh among its actors, or null.
    static ARecastNavMesh* Get(const UWorld& World);
    // The same, spawned when the world has none yet.
    static ARecastNavMesh* GetOrSpawn(UWorld& World);
    // Asked during every build from now on (FNavMeshBuildInput::ShouldCancel): a runner stops
    // long builds on Ctrl-C. Empty: builds run to the end.
    static void SetBuildCancelCheck(std::function<bool()> Check);

    // Builds the mesh again from the world as it is now. The result's message says why a build
    // failed; the previous mesh is dropped either way.
    TResult<void> RebuildNavigation(ENavMeshCache Cache = ENavMeshCache::Use);
    // The mesh (built on first use), or null when the build failed.
    FNavMesh* GetNavMesh();
    const FString& GetLastBuildError() const { return LastBuildError; }
    // How the last successful build went (loaded from the cache, a cache file refused...).
    const FNavMeshBuildReport& GetLastBuildReport() const { return LastBuildReport; }

    // A path into OutPath (reusing its memory), as FNavMesh::FindPath.
    TResult<void> FindPath(const FVector& Start, const FVector& End, FNavigationPath& OutPath);
    TResult<FNavigationPath> FindPath(const FVector& Start, const FVector& End);

    // The agent the mesh is built for (the character capsule by default).
    FNavAgentProperties Agent;
    // Voxel size of the build; 0 chooses it from the agent (FNavMeshBuildInput).
    float CellSize = 0.f;
    float CellHeight = 0.f;
    // Threads that build tiles; 0: one per core.
    int32 BuildThreads = 0;
    // Builds a tile too tall for Recast from its lowest cells instead of failing
    // (FNavMeshBuildInput::bClipTallTiles).
    bool bClipTallTiles = false;

private:
    FNavMeshBuildInput GatherBuildInput() const;

    std::unique_ptr<FNavMesh> NavMesh;
    bool bBuilt = false;
    FString LastBuildError;
    FNavMeshBuildReport LastBuildReport;
};
