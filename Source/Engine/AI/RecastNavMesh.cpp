/*
 * Keeps one navmesh per navigation actor and builds it from the boxes of the actor's world. Path
 * queries go through GetNavMesh, which runs RebuildNavigation the first time; from then on bBuilt
 * holds back further builds until a caller asks for one. Each build reads the actor's settings and
 * the process-wide cancel check through GatherBuildInput, and leaves either a mesh with its report
 * or an error message.
 */
#include "Engine/AI/RecastNavMesh.h"

#include "Engine/AI/NavMeshCache.h"
#include "Engine/AI/NavModifierVolume.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/World/World.h"

IMPLEMENT_UCLASS(ARecastNavMesh, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(ARecastNavMesh);

ARecastNavMesh::ARecastNavMesh(const FObjectInitializer& Initializer) : Super(Initializer) {}

ARecastNavMesh::~ARecastNavMesh() = default;

void ARecastNavMesh::RegisterReflection(TClassBuilder<ARecastNavMesh>& B)
{
    UMBRIX_PROPERTY(B, CellSize, CPF_Edit);
    UMBRIX_PROPERTY(B, CellHeight, CPF_Edit);
}

ARecastNavMesh* ARecastNavMesh::Get(const UWorld& World)
{
    // Actors pending kill are passed over, so GetOrSpawn can spawn a replacement while the old one
    // is still listed.
    for (AActor* Actor : World.GetActors())
    {
        if (auto* NavData = Cast<ARecastNavMesh>(Actor); NavData && !NavData->IsPendingKill())
        {
            return NavData;
        }
    }
    return nullptr;
}

ARecastNavMesh* ARecastNavMesh::GetOrSpawn(UWorld& World)
{
    ARecastNavMesh* NavData = Get(World);
    return NavData ? NavData : World.SpawnActor<ARecastNavMesh>();
}

namespace
{
std::function<bool()>& BuildCancelCheck()
{
    static std::function<bool()> Check;
    return Check;
}
} // namespace

void ARecastNavMesh::SetBuildCancelCheck(std::function<bool()> Check)
{
    BuildCancelCheck() = std::move(Check);
}

FNavMeshBuildInput ARecastNavMesh::GatherBuildInput() const
{
    FNavMeshBuildInput Input;
    Input.ShouldCancel = BuildCancelCheck();
    Input.Agent = Agent;
    Input.CellSize = CellSize;
    Input.CellHeight = CellHeight;
    Input.bClipTallTiles = bClipTallTiles;
    // Without a world the input carries the settings alone, with no boxes added here.
    if (const UWorld* World = GetWorld())
    {
        Input.BlockingBoxes = World->GetStaticBoxes();
        for (AActor* Actor : World->GetActors())
        {
            const auto* Volume = Cast<ANavModifierVolume>(Actor);
            if (Volume && !Volume->IsPendingKill() && Volume->AreaClass)
            {
                Input.AreaBoxes.push_back({Volume->GetBounds(), Volume->AreaClass});
            }
        }
    }
    return Input;
}

TResult<void> ARecastNavMesh::RebuildNavigation(ENavMeshCache Cache)
{
    // The old mesh is destroyed before the new build starts, so a pointer got earlier from
    // GetNavMesh must not be used after this.
    NavMesh.reset();
    // Set before the outcome is known: a failed build counts as built too, otherwise every path
    // query would run it again.
    bBuilt = true;
    LastBuildReport = {};
    const FNavMeshCache Folder(FNavMeshCache::DefaultFolder());
    FNavMeshBuildOptions Options;
    Options.ThreadCount = BuildThreads;
    // Options keeps the address of Folder, which therefore has to stay alive until Build returns;
    // null leaves the cache out.
    Options.Cache = Cache == ENavMeshCache::Use ? &Folder : nullptr;
    auto Built = FNavMesh::Build(GatherBuildInput(), Options);
    if (!Built)
    {
        LastBuildError = Built.GetError().Message;
        return Built.GetError();
    }
    LastBuildError.clear();
    NavMesh = std::move(Built.GetValue());
    LastBuildReport = NavMesh->GetBuildReport();
    return TResult<void>::Ok();
}

FNavMesh* ARecastNavMesh::GetNavMesh()
{
    if (!bBuilt)
    {
        // A failed build leaves no navmesh; its message stays in LastBuildError.
        (void)RebuildNavigation();
    }
    return NavMesh.get();
}

TResult<void> ARecastNavMesh::FindPath(const FVector& Start, const FVector& End, FNavigationPath& OutPath)
{
    FNavMesh* Mesh = GetNavMesh();
    if (Mesh == nullptr)
    {
        // Callers reuse OutPath, so the points of an earlier route are cleared rather than left
        // beside an error.
        OutPath.PathPoints.clear();
        return TResult<void>::Error(EErrorKind::NotFound,
                                    "path query: the world has no navmesh (" + LastBuildError + ")");
    }
    return Mesh->FindPath(Start, End, OutPath);
}

TResult<FNavigationPath> ARecastNavMesh::FindPath(const FVector& Start, const FVector& End)
{
    FNavigationPath Path;
    if (TResult<void> Found = FindPath(Start, End, Path); !Found)
    {
        return Found.GetError();
    }
    return Path;
}
