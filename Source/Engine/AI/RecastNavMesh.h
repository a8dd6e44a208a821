#pragma once

// ARecastNavMesh: the navigation data of a world, an actor of it. It builds its FNavMesh from the
// world's static blocking boxes and the area boxes of its nav modifier volumes, for the default
// agent, the first time a path is asked for and again whenever RebuildNavigation is called
// (after level geometry or volumes changed). A failed build keeps no mesh and remembers why.
//
//   ARecastNavMesh* NavData = ARecastNavMesh::GetOrSpawn(*World);
//   TNavResult<FNavigationPath> Path = NavData->FindPath(From, To);

#include "Engine/AI/NavMesh.h"
#include "Engine/World/Actor.h"

class UWorld;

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
    TNavResult<bool> RebuildNavigation();
    // The mesh (built on first use), or null when the build failed.
    FNavMesh* GetNavMesh();
    const FString& GetLastBuildError() const { return LastBuildError; }

    TNavResult<FNavigationPath> FindPath(const FVector& Start, const FVector& End);

    // The agent the mesh is built for (the character capsule by default).
    FNavAgentProperties Agent;
    float CellSize = 10.f;
    float CellHeight = 5.f;

private:
    FNavMeshBuildInput GatherBuildInput() const;

    std::unique_ptr<FNavMesh> NavMesh;
    bool bBuilt = false;
    FString LastBuildError;
};
