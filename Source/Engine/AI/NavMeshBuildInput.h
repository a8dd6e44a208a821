#pragma once

// FNavMeshBuildInput: what a navmesh is built from: the level's static blocking boxes (possibly
// turned; each is rasterised as its 12 triangles, so a face is floor where its slope is walkable
// for the agent and blocks otherwise), the boxes that tag regions with an area class, the agent,
// and the voxel resolution of the build.

#include "Engine/AI/NavAgentProperties.h"
#include "Engine/Core/Array.h"
#include "Engine/Core/Box.h"
#include "Engine/Core/OrientedBox.h"

#include <functional>

class UClass;

// A region tagged with an area class (a UNavArea subclass). Floor inside the box takes the
// class default object's flags and costs. Where boxes overlap, the later one wins.
struct FNavAreaBox
{
    FBox Box;
    // Classes live as long as the process, so a plain pointer is safe here.
    UClass* AreaClass = nullptr;
};

struct FNavMeshBuildInput
{
    TArray<FOrientedBox> BlockingBoxes;
    TArray<FNavAreaBox> AreaBoxes;
    FNavAgentProperties Agent;

    // Horizontal size of a voxel; 0 chooses it from the agent: a third of its radius, so that the
    // clearance kept from walls is the radius to the cell and an area's edge is off by at most a
    // third of the radius. Marked areas come out about one cell wider than their box.
    float CellSize = 0.f;
    // Vertical size of a voxel; 0 chooses it from the agent: about half the cell size, adjusted so
    // that the agent's step height is a whole number of voxels (a step of exactly that height
    // stays climbable).
    float CellHeight = 0.f;
    // Side of a navmesh tile in cells; 0 chooses it from the level's size (256 cells, or larger
    // so that the tiles of a big level leave enough bits of a polygon reference for polygons).
    int32 TileSizeCells = 0;
    // Half size of the box searched around a query point for the nearest navmesh floor. Tall
    // enough to find the floor under a standing character's capsule centre.
    FVector QueryExtent = FVector(100.f, 100.f, 250.f);

    // A tile whose boxes span more cells in height than Recast's spans hold (8190) fails the
    // build (kind Limit, "tile (x, y) spans N cells in height"). Set, it is built from the lowest
    // 8190 cells instead: the parts of its boxes above are left out of navigation (the cut is no
    // floor). For a play that would rather go on than refuse a level with a very tall box.
    bool bClipTallTiles = false;

    // Asked between the steps of the build (and every few thousand boxes): true stops it with
    // "navmesh build: cancelled" (Ctrl-C during a long build). Empty: never.
    std::function<bool()> ShouldCancel;
};
