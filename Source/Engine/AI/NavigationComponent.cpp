/*
 * Answers path queries for a controller by following links from the component to its owner, the
 * controlled pawn and the world's navmesh, with a separate error where the pawn or the world is
 * absent. Both overloads share one helper and differ in where the points go: a const component
 * returns a fresh path by value, a non-const one fills its own buffer.
 */
#include "Engine/AI/NavigationComponent.h"

#include "Engine/AI/RecastNavMesh.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/World/World.h"

IMPLEMENT_UCLASS(UNavigationComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UNavigationComponent);

UNavigationComponent::UNavigationComponent(const FObjectInitializer& Initializer) : Super(Initializer) {}

void UNavigationComponent::RegisterReflection(TClassBuilder<UNavigationComponent>&) {}

namespace
{
TNavResult<bool> FindPathFor(const UNavigationComponent& Component, const FVector& Destination,
                             FNavigationPath& OutPath)
{
    using FResult = TNavResult<bool>;
    // Cleared before the checks, so a query without a pawn or world leaves no points of an earlier
    // path; Cost and bIsPartial keep their old values there.
    OutPath.PathPoints.clear();
    const auto* Controller = Cast<AController>(Component.GetOwner());
    const APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
    if (Pawn == nullptr)
    {
        return FResult::Error("path query: the controller has no pawn to move");
    }
    UWorld* World = Component.GetWorld();
    if (World == nullptr)
    {
        return FResult::Error("path query: the controller is not in a world");
    }
    return ARecastNavMesh::GetOrSpawn(*World)->FindPath(Pawn->GetActorLocation(), Destination, OutPath);
}
} // namespace

TNavResult<FNavigationPath> UNavigationComponent::FindPathToLocation(const FVector& Destination) const
{
    FNavigationPath Path;
    if (TNavResult<bool> Found = FindPathFor(*this, Destination, Path); !Found)
    {
        return TNavResult<FNavigationPath>::Error(Found.GetError());
    }
    return Path;
}

TNavResult<bool> UNavigationComponent::FindPathToLocation(const FVector& Destination)
{
    return FindPathFor(*this, Destination, FoundPath);
}
