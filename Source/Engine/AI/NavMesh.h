#pragma once

// FNavMesh: a navigation mesh built with Recast from level boxes, queried with Detour.
//
//   TNavResult<std::unique_ptr<FNavMesh>> Built = FNavMesh::Build(Input);
//   if (!Built) { report Built.GetError(); }
//   TNavResult<FNavigationPath> Path = Built.GetValue()->FindPath(From, To);
//
// Each area class of the input gets its own Recast area id; the polygons of a region carry the
// class default object's 16-bit area-flags word as their Detour flags and its DefaultCost as the
// area cost of the search. Path points carry the area flags of the segment that starts at them
// in bits 16 to 31. The mesh is immutable: to rebuild, build a new one.
//
// Detour's query filter is not virtual, so the search itself ranks routes by distance times
// DefaultCost; FixedAreaEnteringCost is added to the reported cost of the path found. Polygons
// whose area-flags word is 0 never pass the filter: an area class that clears every flag makes
// its regions unwalkable.

#include "Engine/AI/NavMeshBuildInput.h"
#include "Engine/AI/NavResult.h"
#include "Engine/AI/NavigationPath.h"

#include <array>
#include <functional>
#include <memory>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;
class UClass;

class FNavMesh
{
public:
    // Area ids 1 to 62 are the input's area classes in order of first use; 63 is plain floor
    // (the base area class); 0 is no floor.
    static constexpr int32 MaxAreaClasses = 62;
    // Longest path searched, in polygons.
    static constexpr int32 MaxPathPolys = 2048;

    struct FArea
    {
        UClass* AreaClass = nullptr;
        uint16 AreaFlags = 0;
        float DefaultCost = 1.f;
        float FixedAreaEnteringCost = 0.f;
    };

    static TNavResult<std::unique_ptr<FNavMesh>> Build(const FNavMeshBuildInput& Input);

    ~FNavMesh();
    FNavMesh(const FNavMesh&) = delete;
    FNavMesh& operator=(const FNavMesh&) = delete;

    // A path from Start to End (any points within the query extent of the navmesh floor). A goal
    // that the floor does not connect to the start is an error, not a partial path.
    TNavResult<FNavigationPath> FindPath(const FVector& Start, const FVector& End);

    // The navmesh floor point nearest to Point within the query extent; false when none.
    bool ProjectPoint(const FVector& Point, FVector& OutLocation) const;

    int32 GetPolyCount() const { return PolyCount; }
    const FNavAgentProperties& GetAgent() const { return Agent; }
    // The area of a polygon (the base area for an unknown one).
    const FArea& GetAreaOfPoly(uint32 PolyRef) const;

    // Every ground polygon of every tile, for pictures and tools (not per frame): its corners in
    // engine coordinates, in Detour's winding, and its area's flags word.
    using FPolygonVisitor = std::function<void(const FVector* Corners, int32 NumCorners, uint16 AreaFlags)>;
    void ForEachPolygon(const FPolygonVisitor& Visit) const;

private:
    FNavMesh();

    struct FDetourDeleter
    {
        void operator()(dtNavMesh* Mesh) const;
        void operator()(dtNavMeshQuery* Query) const;
        void operator()(dtQueryFilter* Filter) const;
    };

    std::unique_ptr<dtNavMesh, FDetourDeleter> Mesh;
    std::unique_ptr<dtNavMeshQuery, FDetourDeleter> Query;
    std::unique_ptr<dtQueryFilter, FDetourDeleter> Filter;
    std::array<FArea, 64> Areas{};
    FNavAgentProperties Agent;
    FVector QueryExtent;
    int32 PolyCount = 0;
    // Scratch space of FindPath, sized once so a query allocates only its result.
    TArray<uint32> PolyBuffer;
    TArray<float> StraightPoints;
    TArray<unsigned char> StraightFlags;
    TArray<uint32> StraightRefs;
};
