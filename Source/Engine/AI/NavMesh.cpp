#include "Engine/AI/NavMesh.h"

#include "Engine/Object/Class.h"
#include "Engine/Object/Object.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>

static_assert(std::is_same_v<dtPolyRef, uint32>, "Detour must be built with 32-bit polygon references");

namespace
{
// Recast is Y up; the engine is Z up. Recast (x, y, z) = engine (X, Z, Y).
void ToRecast(const FVector& V, float* Out)
{
    Out[0] = V.X;
    Out[1] = V.Z;
    Out[2] = V.Y;
}
FVector FromRecast(const float* V)
{
    return FVector(V[0], V[2], V[1]);
}

FString Describe(const FVector& V)
{
    char Buffer[96];
    std::snprintf(Buffer, sizeof(Buffer), "(%g, %g, %g)", static_cast<double>(V.X), static_cast<double>(V.Y),
                  static_cast<double>(V.Z));
    return Buffer;
}

bool IsValidBox(const FOrientedBox& Box)
{
    const FRotator& R = Box.Rotation;
    return !Box.Center.ContainsNaN() && !Box.Extent.ContainsNaN() && std::isfinite(R.Pitch) &&
           std::isfinite(R.Yaw) && std::isfinite(R.Roll) && Box.Extent.X >= 0.f && Box.Extent.Y >= 0.f &&
           Box.Extent.Z >= 0.f;
}

bool IsValidBox(const FBox& Box)
{
    return !Box.Min.ContainsNaN() && !Box.Max.ContainsNaN() && Box.Min.X <= Box.Max.X &&
           Box.Min.Y <= Box.Max.Y && Box.Min.Z <= Box.Max.Z;
}

// Keeps Recast's last error message so a failed build says why.
class FBuildContext : public rcContext
{
public:
    FBuildContext() : rcContext(true) { enableTimer(false); }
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

template <typename T, void (*Free)(T*)>
struct TRecastDeleter
{
    void operator()(T* Ptr) const { Free(Ptr); }
};
template <typename T, void (*Free)(T*)>
using TRecastPtr = std::unique_ptr<T, TRecastDeleter<T, Free>>;

// The 8 corners and 12 triangles of each box, in Recast space, wound so that every triangle's
// normal points out of its box (Recast finds walkable floors by the normal).
void AppendBoxTriangles(const FOrientedBox& Box, TArray<float>& Verts, TArray<int>& Tris)
{
    const int Base = static_cast<int>(Verts.size() / 3);
    for (const FVector& Corner : Box.GetCorners())
    {
        float R[3];
        ToRecast(Corner, R);
        Verts.insert(Verts.end(), R, R + 3);
    }
    // Faces as corner quads (corner bit 0 = X, bit 1 = Y, bit 2 = Z).
    static constexpr int Faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    float Center[3];
    ToRecast(Box.Center, Center);
    for (const auto& Face : Faces)
    {
        const float* V[4];
        for (int I = 0; I < 4; ++I)
        {
            V[I] = &Verts[static_cast<size_t>(Base + Face[I]) * 3];
        }
        float E0[3], E1[3], N[3], Out[3];
        rcVsub(E0, V[1], V[0]);
        rcVsub(E1, V[2], V[0]);
        rcVcross(N, E0, E1);
        for (int K = 0; K < 3; ++K)
        {
            Out[K] = (V[0][K] + V[2][K]) * 0.5f - Center[K];
        }
        const bool bFlip = rcVdot(N, Out) < 0.f;
        const int A = Base + Face[0], B = Base + Face[1], C = Base + Face[2], D = Base + Face[3];
        if (bFlip)
        {
            Tris.insert(Tris.end(), {A, C, B, A, D, C});
        }
        else
        {
            Tris.insert(Tris.end(), {A, B, C, A, C, D});
        }
    }
}

// Grid limits: the single-tile mesh keeps vertex indices in 16 bits.
constexpr int MaxGridCells = 4096;
} // namespace

void FNavMesh::FDetourDeleter::operator()(dtNavMesh* Ptr) const
{
    dtFreeNavMesh(Ptr);
}
void FNavMesh::FDetourDeleter::operator()(dtNavMeshQuery* Ptr) const
{
    dtFreeNavMeshQuery(Ptr);
}
void FNavMesh::FDetourDeleter::operator()(dtQueryFilter* Ptr) const
{
    delete Ptr;
}

FNavMesh::FNavMesh() = default;
FNavMesh::~FNavMesh() = default;

TNavResult<std::unique_ptr<FNavMesh>> FNavMesh::Build(const FNavMeshBuildInput& Input)
{
    using FResult = TNavResult<std::unique_ptr<FNavMesh>>;
    const FNavAgentProperties& Agent = Input.Agent;

    // --- Inputs -----------------------------------------------------------------------------
    if (Input.BlockingBoxes.empty())
    {
        return FResult::Error("navmesh build: there are no blocking boxes to build a floor from");
    }
    const auto Positive = [](float V) { return std::isfinite(V) && V > 0.f; };
    if (!Positive(Input.CellSize) || !Positive(Input.CellHeight))
    {
        return FResult::Error("navmesh build: cell size and cell height must be finite and above 0");
    }
    if (!Positive(Agent.AgentRadius) || !Positive(Agent.AgentHeight) ||
        !std::isfinite(Agent.AgentStepHeight) || Agent.AgentStepHeight < 0.f ||
        !std::isfinite(Agent.AgentMaxSlope) || Agent.AgentMaxSlope <= 0.f || Agent.AgentMaxSlope >= 90.f)
    {
        return FResult::Error(
            "navmesh build: the agent needs a radius and height above 0, a step height of 0 or "
            "more and a slope between 0 and 90 degrees");
    }
    if (Input.QueryExtent.ContainsNaN() || Input.QueryExtent.X <= 0.f || Input.QueryExtent.Y <= 0.f ||
        Input.QueryExtent.Z <= 0.f)
    {
        return FResult::Error("navmesh build: the query extent must be finite and above 0 on every axis");
    }
    FBox Bounds;
    for (size_t I = 0; I < Input.BlockingBoxes.size(); ++I)
    {
        if (!IsValidBox(Input.BlockingBoxes[I]))
        {
            return FResult::Error("navmesh build: blocking box " + std::to_string(I) +
                                  " has a non-finite corner or a minimum above its maximum");
        }
        const FBox Box = Input.BlockingBoxes[I].GetBoundingBox();
        if (I == 0)
        {
            Bounds = Box;
        }
        Bounds.Min = FVector(std::min(Bounds.Min.X, Box.Min.X), std::min(Bounds.Min.Y, Box.Min.Y),
                             std::min(Bounds.Min.Z, Box.Min.Z));
        Bounds.Max = FVector(std::max(Bounds.Max.X, Box.Max.X), std::max(Bounds.Max.Y, Box.Max.Y),
                             std::max(Bounds.Max.Z, Box.Max.Z));
    }

    std::unique_ptr<FNavMesh> NavMesh(new FNavMesh());
    NavMesh->Agent = Agent;
    NavMesh->QueryExtent = Input.QueryExtent;

    // Area table: 63 is the base area (plain floor), 1.. the input's classes in order of use.
    const auto AreaFromClass = [](UClass* Class)
    {
        const UNavArea* CDO = static_cast<const UNavArea*>(Class->GetDefaultObject());
        return FArea{Class, CDO->GetAreaFlags(), CDO->DefaultCost, CDO->GetFixedAreaEnteringCost()};
    };
    NavMesh->Areas[RC_WALKABLE_AREA] = AreaFromClass(UNavArea::StaticClass());
    TArray<unsigned char> AreaIds;
    int32 AreaCount = 0;
    for (size_t I = 0; I < Input.AreaBoxes.size(); ++I)
    {
        const FNavAreaBox& AreaBox = Input.AreaBoxes[I];
        const FString Which = "navmesh build: area box " + std::to_string(I);
        if (!IsValidBox(AreaBox.Box))
        {
            return FResult::Error(Which + " has a non-finite corner or a minimum above its maximum");
        }
        if (AreaBox.AreaClass == nullptr || !AreaBox.AreaClass->IsChildOf(UNavArea::StaticClass()))
        {
            return FResult::Error(Which + " has no navigation area class");
        }
        int32 Id = 0;
        for (int32 Existing = 1; Existing <= AreaCount; ++Existing)
        {
            if (NavMesh->Areas[static_cast<size_t>(Existing)].AreaClass == AreaBox.AreaClass)
            {
                Id = Existing;
            }
        }
        if (Id == 0)
        {
            if (AreaCount == MaxAreaClasses)
            {
                return FResult::Error(Which + ": more than " + std::to_string(MaxAreaClasses) +
                                      " area classes in one navmesh");
            }
            const FArea Area = AreaFromClass(AreaBox.AreaClass);
            if (!Positive(Area.DefaultCost) || !std::isfinite(Area.FixedAreaEnteringCost) ||
                Area.FixedAreaEnteringCost < 0.f)
            {
                return FResult::Error(
                    Which + ": area class " + AreaBox.AreaClass->GetName() +
                    " needs a DefaultCost above 0 and a FixedAreaEnteringCost of 0 or more");
            }
            Id = ++AreaCount;
            NavMesh->Areas[static_cast<size_t>(Id)] = Area;
        }
        AreaIds.push_back(static_cast<unsigned char>(Id));
    }

    // --- Recast configuration (voxels) --------------------------------------------------------
    rcConfig Config{};
    Config.cs = Input.CellSize;
    Config.ch = Input.CellHeight;
    Config.walkableSlopeAngle = Agent.AgentMaxSlope;
    Config.walkableHeight = static_cast<int>(std::ceil(Agent.AgentHeight / Config.ch));
    Config.walkableClimb = static_cast<int>(std::floor(Agent.AgentStepHeight / Config.ch));
    Config.walkableRadius = static_cast<int>(std::ceil(Agent.AgentRadius / Config.cs));
    Config.maxEdgeLen = static_cast<int>(1200.f / Config.cs);
    Config.maxSimplificationError = 1.3f;
    Config.minRegionArea = 8 * 8;
    Config.mergeRegionArea = 20 * 20;
    Config.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    Config.detailSampleDist = 6.f * Config.cs;
    Config.detailSampleMaxError = Config.ch;
    // Pad the level so that floor edges are borders of the grid, not cut by it; leave head room
    // above the highest floor.
    const float Pad = 2.f * Config.cs;
    const FVector PadMin(Pad, Pad, Config.ch);
    const FVector PadMax(Pad, Pad, Agent.AgentHeight + Config.ch);
    ToRecast(Bounds.Min - PadMin, Config.bmin);
    ToRecast(Bounds.Max + PadMax, Config.bmax);
    const auto Cells = [](float Min, float Max, float Size)
    { return std::ceil((static_cast<double>(Max) - static_cast<double>(Min)) / static_cast<double>(Size)); };
    const double GridX = Cells(Config.bmin[0], Config.bmax[0], Config.cs);
    const double GridZ = Cells(Config.bmin[2], Config.bmax[2], Config.cs);
    const double GridY = Cells(Config.bmin[1], Config.bmax[1], Config.ch);
    if (GridX > MaxGridCells || GridZ > MaxGridCells || GridY >= RC_SPAN_MAX_HEIGHT)
    {
        return FResult::Error("navmesh build: the level spans " + std::to_string(static_cast<int64>(GridX)) +
                              " x " + std::to_string(static_cast<int64>(GridZ)) + " x " +
                              std::to_string(static_cast<int64>(GridY)) + " cells; at most " +
                              std::to_string(MaxGridCells) + " per side and " +
                              std::to_string(RC_SPAN_MAX_HEIGHT - 1) + " high");
    }
    rcCalcGridSize(Config.bmin, Config.bmax, Config.cs, &Config.width, &Config.height);

    // --- Recast build -------------------------------------------------------------------------
    FBuildContext Context;
    const auto Failed = [&Context](const char* Step)
    {
        return FResult::Error(FString("navmesh build: ") + Step + " failed" +
                              (Context.LastError.empty() ? FString() : ": " + Context.LastError));
    };
    TArray<float> Verts;
    TArray<int> Tris;
    Verts.reserve(Input.BlockingBoxes.size() * 24);
    Tris.reserve(Input.BlockingBoxes.size() * 36);
    for (const FOrientedBox& Box : Input.BlockingBoxes)
    {
        AppendBoxTriangles(Box, Verts, Tris);
    }
    const int VertCount = static_cast<int>(Verts.size() / 3);
    const int TriCount = static_cast<int>(Tris.size() / 3);
    TArray<unsigned char> TriAreas(static_cast<size_t>(TriCount), RC_NULL_AREA);
    rcMarkWalkableTriangles(&Context, Config.walkableSlopeAngle, Verts.data(), VertCount, Tris.data(),
                            TriCount, TriAreas.data());

    TRecastPtr<rcHeightfield, rcFreeHeightField> Solid(rcAllocHeightfield());
    if (!Solid || !rcCreateHeightfield(&Context, *Solid, Config.width, Config.height, Config.bmin,
                                       Config.bmax, Config.cs, Config.ch))
    {
        return Failed("creating the height field");
    }
    if (!rcRasterizeTriangles(&Context, Verts.data(), VertCount, Tris.data(), TriAreas.data(), TriCount,
                              *Solid, Config.walkableClimb))
    {
        return Failed("rasterizing the blocking boxes");
    }
    rcFilterLowHangingWalkableObstacles(&Context, Config.walkableClimb, *Solid);
    rcFilterLedgeSpans(&Context, Config.walkableHeight, Config.walkableClimb, *Solid);
    rcFilterWalkableLowHeightSpans(&Context, Config.walkableHeight, *Solid);

    TRecastPtr<rcCompactHeightfield, rcFreeCompactHeightfield> Compact(rcAllocCompactHeightfield());
    if (!Compact ||
        !rcBuildCompactHeightfield(&Context, Config.walkableHeight, Config.walkableClimb, *Solid, *Compact))
    {
        return Failed("compacting the height field");
    }
    Solid.reset();
    if (!rcErodeWalkableArea(&Context, Config.walkableRadius, *Compact))
    {
        return Failed("eroding the floor by the agent radius");
    }
    for (size_t I = 0; I < Input.AreaBoxes.size(); ++I)
    {
        float Min[3], Max[3];
        ToRecast(Input.AreaBoxes[I].Box.Min, Min);
        ToRecast(Input.AreaBoxes[I].Box.Max, Max);
        rcMarkBoxArea(&Context, Min, Max, AreaIds[I], *Compact);
    }
    if (!rcBuildDistanceField(&Context, *Compact))
    {
        return Failed("building the distance field");
    }
    if (!rcBuildRegions(&Context, *Compact, 0, Config.minRegionArea, Config.mergeRegionArea))
    {
        return Failed("building regions");
    }
    TRecastPtr<rcContourSet, rcFreeContourSet> Contours(rcAllocContourSet());
    if (!Contours ||
        !rcBuildContours(&Context, *Compact, Config.maxSimplificationError, Config.maxEdgeLen, *Contours))
    {
        return Failed("tracing contours");
    }
    TRecastPtr<rcPolyMesh, rcFreePolyMesh> Polys(rcAllocPolyMesh());
    if (!Polys || !rcBuildPolyMesh(&Context, *Contours, Config.maxVertsPerPoly, *Polys))
    {
        return Failed("building polygons");
    }
    TRecastPtr<rcPolyMeshDetail, rcFreePolyMeshDetail> Detail(rcAllocPolyMeshDetail());
    if (!Detail || !rcBuildPolyMeshDetail(&Context, *Polys, *Compact, Config.detailSampleDist,
                                          Config.detailSampleMaxError, *Detail))
    {
        return Failed("building the detail mesh");
    }
    if (Polys->npolys == 0)
    {
        return FResult::Error("navmesh build: no floor is walkable for the agent (radius " +
                              std::to_string(Agent.AgentRadius) + ", height " +
                              std::to_string(Agent.AgentHeight) + ")");
    }
    if (Polys->nverts >= 0xFFFF)
    {
        return FResult::Error("navmesh build: the level has too many polygon vertices for one tile");
    }
    for (int I = 0; I < Polys->npolys; ++I)
    {
        Polys->flags[I] = NavMesh->Areas[Polys->areas[I]].AreaFlags;
    }

    // --- Detour mesh --------------------------------------------------------------------------
    dtNavMeshCreateParams Params{};
    Params.verts = Polys->verts;
    Params.vertCount = Polys->nverts;
    Params.polys = Polys->polys;
    Params.polyAreas = Polys->areas;
    Params.polyFlags = Polys->flags;
    Params.polyCount = Polys->npolys;
    Params.nvp = Polys->nvp;
    Params.detailMeshes = Detail->meshes;
    Params.detailVerts = Detail->verts;
    Params.detailVertsCount = Detail->nverts;
    Params.detailTris = Detail->tris;
    Params.detailTriCount = Detail->ntris;
    Params.walkableHeight = Agent.AgentHeight;
    Params.walkableRadius = Agent.AgentRadius;
    Params.walkableClimb = Agent.AgentStepHeight;
    rcVcopy(Params.bmin, Polys->bmin);
    rcVcopy(Params.bmax, Polys->bmax);
    Params.cs = Config.cs;
    Params.ch = Config.ch;
    Params.buildBvTree = true;
    unsigned char* Data = nullptr;
    int DataSize = 0;
    if (!dtCreateNavMeshData(&Params, &Data, &DataSize))
    {
        return FResult::Error("navmesh build: Detour could not pack the polygons into a navmesh tile");
    }
    NavMesh->Mesh.reset(dtAllocNavMesh());
    if (!NavMesh->Mesh)
    {
        dtFree(Data);
        return FResult::Error("navmesh build: out of memory for the Detour navmesh");
    }
    // The mesh owns Data from here on, failed or not (DT_TILE_FREE_DATA).
    if (dtStatusFailed(NavMesh->Mesh->init(Data, DataSize, DT_TILE_FREE_DATA)))
    {
        return FResult::Error("navmesh build: Detour rejected the navmesh tile");
    }
    NavMesh->Query.reset(dtAllocNavMeshQuery());
    if (!NavMesh->Query || dtStatusFailed(NavMesh->Query->init(NavMesh->Mesh.get(), 4096)))
    {
        return FResult::Error("navmesh build: could not set up the Detour query");
    }
    NavMesh->Filter.reset(new dtQueryFilter());
    NavMesh->Filter->setIncludeFlags(0xFFFF);
    NavMesh->Filter->setExcludeFlags(0);
    for (int Id = 1; Id < DT_MAX_AREAS; ++Id)
    {
        NavMesh->Filter->setAreaCost(Id, NavMesh->Areas[static_cast<size_t>(Id)].DefaultCost);
    }
    NavMesh->PolyCount = Polys->npolys;
    NavMesh->PolyBuffer.resize(MaxPathPolys);
    NavMesh->StraightPoints.resize(static_cast<size_t>(MaxPathPolys) * 3);
    NavMesh->StraightFlags.resize(MaxPathPolys);
    NavMesh->StraightRefs.resize(MaxPathPolys);
    return FResult(std::move(NavMesh));
}

const FNavMesh::FArea& FNavMesh::GetAreaOfPoly(uint32 PolyRef) const
{
    unsigned char Area = RC_WALKABLE_AREA;
    if (PolyRef == 0 || dtStatusFailed(Mesh->getPolyArea(PolyRef, &Area)))
    {
        Area = RC_WALKABLE_AREA;
    }
    return Areas[Area];
}

bool FNavMesh::ProjectPoint(const FVector& Point, FVector& OutLocation) const
{
    if (Point.ContainsNaN())
    {
        return false;
    }
    float Center[3], Extent[3], Nearest[3];
    ToRecast(Point, Center);
    ToRecast(QueryExtent, Extent);
    dtPolyRef Ref = 0;
    if (dtStatusFailed(Query->findNearestPoly(Center, Extent, Filter.get(), &Ref, Nearest)) || Ref == 0)
    {
        return false;
    }
    OutLocation = FromRecast(Nearest);
    return true;
}

TNavResult<FNavigationPath> FNavMesh::FindPath(const FVector& Start, const FVector& End)
{
    using FResult = TNavResult<FNavigationPath>;
    if (Start.ContainsNaN() || End.ContainsNaN())
    {
        return FResult::Error("path query: start " + Describe(Start) + " or end " + Describe(End) +
                              " is not a finite point");
    }
    float Extent[3], StartIn[3], EndIn[3], StartPos[3], EndPos[3];
    ToRecast(QueryExtent, Extent);
    ToRecast(Start, StartIn);
    ToRecast(End, EndIn);
    dtPolyRef StartRef = 0, EndRef = 0;
    if (dtStatusFailed(Query->findNearestPoly(StartIn, Extent, Filter.get(), &StartRef, StartPos)) ||
        StartRef == 0)
    {
        return FResult::Error("path query: start " + Describe(Start) + " is not on the navmesh");
    }
    if (dtStatusFailed(Query->findNearestPoly(EndIn, Extent, Filter.get(), &EndRef, EndPos)) || EndRef == 0)
    {
        return FResult::Error("path query: end " + Describe(End) + " is not on the navmesh");
    }

    int PolyCountFound = 0;
    const dtStatus PathStatus = Query->findPath(StartRef, EndRef, StartPos, EndPos, Filter.get(),
                                                PolyBuffer.data(), &PolyCountFound, MaxPathPolys);
    if (dtStatusFailed(PathStatus) || PolyCountFound == 0)
    {
        return FResult::Error("path query: the search from " + Describe(Start) + " to " + Describe(End) +
                              " failed");
    }
    if (PolyBuffer[static_cast<size_t>(PolyCountFound - 1)] != EndRef)
    {
        return FResult::Error("path query: no path leads from " + Describe(Start) + " to " + Describe(End));
    }
    if (dtStatusDetail(PathStatus, DT_BUFFER_TOO_SMALL))
    {
        return FResult::Error("path query: the path from " + Describe(Start) + " to " + Describe(End) +
                              " crosses more than " + std::to_string(MaxPathPolys) + " polygons");
    }

    // A point where the path enters each area, so that a segment starts in every area crossed.
    int PointCount = 0;
    const dtStatus StraightStatus = Query->findStraightPath(
        StartPos, EndPos, PolyBuffer.data(), PolyCountFound, StraightPoints.data(), StraightFlags.data(),
        StraightRefs.data(), &PointCount, MaxPathPolys, DT_STRAIGHTPATH_AREA_CROSSINGS);
    if (dtStatusFailed(StraightStatus) || PointCount == 0 ||
        dtStatusDetail(StraightStatus, DT_BUFFER_TOO_SMALL))
    {
        return FResult::Error("path query: could not straighten the path from " + Describe(Start) + " to " +
                              Describe(End));
    }

    FNavigationPath Path;
    Path.PathPoints.resize(static_cast<size_t>(PointCount));
    const dtPolyRef LastPoly = PolyBuffer[static_cast<size_t>(PolyCountFound - 1)];
    for (int I = 0; I < PointCount; ++I)
    {
        FNavPathPoint& Point = Path.PathPoints[static_cast<size_t>(I)];
        Point.Location = FromRecast(&StraightPoints[static_cast<size_t>(I) * 3]);
        // Detour gives the end point no polygon: it lies on the path's last one.
        Point.NodeRef =
            StraightRefs[static_cast<size_t>(I)] != 0 ? StraightRefs[static_cast<size_t>(I)] : LastPoly;
        Point.Flags = StraightFlags[static_cast<size_t>(I)] & 0xFFFFu;
        Point.SetAreaFlags(GetAreaOfPoly(Point.NodeRef).AreaFlags);
    }
    // Cost: each segment's length times its area's cost, plus the entering cost of each area
    // the path moves into.
    for (int I = 0; I + 1 < PointCount; ++I)
    {
        const FNavPathPoint& From = Path.PathPoints[static_cast<size_t>(I)];
        const FArea& Area = GetAreaOfPoly(From.NodeRef);
        Path.Cost +=
            (Path.PathPoints[static_cast<size_t>(I) + 1].Location - From.Location).Size() * Area.DefaultCost;
        if (I > 0 && &GetAreaOfPoly(Path.PathPoints[static_cast<size_t>(I) - 1].NodeRef) != &Area)
        {
            Path.Cost += Area.FixedAreaEnteringCost;
        }
    }
    return FResult(std::move(Path));
}
