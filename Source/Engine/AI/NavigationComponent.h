#pragma once

// UNavigationComponent: finds paths for its AI controller (its owner): from the controlled
// pawn's location, on the world's navmesh.

#include "Engine/AI/NavResult.h"
#include "Engine/AI/NavigationPath.h"
#include "Engine/World/ActorComponent.h"

class UNavigationComponent : public UActorComponent
{
    DECLARE_UCLASS(UNavigationComponent, UActorComponent)

public:
    explicit UNavigationComponent(const FObjectInitializer& Initializer);

    // A path from the pawn to Destination; an error without a pawn, a world or a way there.
    TNavResult<FNavigationPath> FindPathToLocation(const FVector& Destination) const;
    // The same into the component's own path buffer (GetFoundPath), whose memory later queries
    // reuse: no allocation once it has held a path as long.
    TNavResult<bool> FindPathToLocation(const FVector& Destination);
    const FNavigationPath& GetFoundPath() const { return FoundPath; }

private:
    FNavigationPath FoundPath;
};
