/*
 * Turns built or loaded navmesh tiles into a Detour mesh and answers point and path queries on it.
 * CreateDetourMesh must run before any query: it copies the tiles into one block, indexes their
 * areas and grid cells, then sets up the search, its buffers and the crossing graph. FindPath
 * snaps both ends to polygons, gets a corridor from the graph or from Detour, straightens it and
 * hands the points to WritePath for flags and cost. The path queries share the member buffers, so
 * two FindPath calls on one mesh must not overlap.
 */
#include "Engine/AI/NavMesh.h"

#include "Engine/AI/NavMeshPortals.h"
#include "Engine/AI/NavNearestPoly.h"
#include "Engine/AI/NavRecastSpace.h"

#include "Engine/Core/Prefetch.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

// References pass between uint32 buffers and Detour calls without conversion, which a 64-bit
// Detour build would break.
static_assert(std::is_same_v<dtPolyRef, uint32>, "Detour must be built with 32-bit polygon references");

namespace
{
FString Describe(const FVector& V)
{
    char Buffer[96];
    // Each %g takes at most 12 characters or so, so three numbers and the punctuation fit well
    // within 96.
    std::snprintf(Buffer, sizeof(Buffer), "(%g, %g, %g)", static_cast<double>(V.X), static_cast<double>(V.Y),
                  static_cast<double>(V.Z));
    return Buffer;
}

// Detour indexes search nodes with 16 bits, one value meaning none.
constexpr int32 MaxSearchNodes = 65534;
} // namespace

void FNavMesh::FDetourDeleter::operator()(dtNavMesh* Ptr) const
{
    // Detour allocated this object with its own allocator, so its own function has to free it.
    dtFreeNavMesh(Ptr);
}
void FNavMesh::FDetourDeleter::operator()(dtNavMeshQuery* Ptr) const
{
    dtFreeNavMeshQuery(Ptr);
}
void FNavMesh::FDetourDeleter::operator()(dtQueryFilter* Ptr) const
{
    // Unlike the mesh and the query, the filter is made with plain new in CreateQuery.
    delete Ptr;
}

FNavMesh::FNavMesh() = default;
// Defined where FNavPortalGraph is a complete type, as destroying the owned graph requires.
FNavMesh::~FNavMesh() = default;

FString FNavMesh::SaveTiles() const
{
    return NavMeshTiles::Save(Grid, Tiles);
}

// Passes only Grid and Tiles to be filled; CreateDetourMesh has to follow before the loaded tiles
// can be queried.
bool FNavMesh::LoadTiles(std::string_view Bytes)
{
    return NavMeshTiles::Load(Bytes, TileAndPolyBits, Grid, Tiles);
}

// The order matters: adding the tiles sets the mesh, polygon count and grid size that IndexTiles
// reads, and CreateQuery sizes its search from the same count. A failed step ends the setup with
// its error.
TResult<void> FNavMesh::CreateDetourMesh(FWorkerPool& Workers, int32 ThreadCount)
{
    if (TResult<void> Added = AddTilesToDetour(); !Added)
    {
        return Added;
    }
    IndexTiles();
    return CreateQuery(Workers, ThreadCount);
}

TResult<void> FNavMesh::AddTilesToDetour()
{
    using FResult = TResult<void>;
    Mesh.reset(dtAllocNavMesh());
    if (!Mesh)
    {
        return FResult::Error(EErrorKind::Limit, "navmesh build: out of memory for the Detour navmesh");
    }
    dtNavMeshParams Params{};
    rcVcopy(Params.orig, Grid.Origin.data());
    Params.tileWidth = Grid.TileSize;
    Params.tileHeight = Grid.TileSize;
    // Powers of two, since Detour splits a reference into bit fields: TileBits of 5 allows 32
    // tiles.
    Params.maxTiles = 1 << Grid.TileBits;
    Params.maxPolys = 1 << Grid.PolyBits;
    // Detour refuses the setup when the tile and polygon bits leave fewer than 10 of the 32 for
    // the salt.
    if (dtStatusFailed(Mesh->init(&Params)))
    {
        return FResult::Error(EErrorKind::Invalid, "navmesh build: Detour could not set up a mesh of " +
                                                       std::to_string(Tiles.size()) + " tiles");
    }
    PolyCount = 0;
    // Detour links the tiles' polygons inside their data, so it gets copies of its own, side by
    // side in one block of the mesh's (on large pages; Detour does not free them); Tiles keeps the
    // data as built. The old mesh, which used the old block, is gone by now.
    const auto Padded = [](size_t Bytes) { return (Bytes + 15) / 16 * 16; };
    // Each tile's share is rounded up to 16 bytes, so 100 bytes take 112. The sizing pass and the
    // copying pass must pad alike, or tiles would overrun the block.
    size_t ArenaBytes = 0;
    TileGridWidth = TileGridHeight = 0;
    for (const FTile& Tile : Tiles)
    {
        ArenaBytes += Padded(Tile.Data.size());
        // The grid spans cells 0 to the highest tile coordinate, hence the plus one.
        TileGridWidth = std::max(TileGridWidth, Tile.X + 1);
        TileGridHeight = std::max(TileGridHeight, Tile.Y + 1);
    }
    // Allocated in full before the first addTile: Detour keeps pointers into the block, so growing
    // it later would leave them dangling.
    TileArena.assign(ArenaBytes, 0);
    size_t ArenaAt = 0;
    for (const FTile& Tile : Tiles)
    {
        unsigned char* Data = TileArena.data() + ArenaAt;
        ArenaAt += Padded(Tile.Data.size());
        std::memcpy(Data, Tile.Data.data(), Tile.Data.size());
        // The last reference of 0 lets Detour pick the slot, so a slot number need not match the
        // position in Tiles; IndexTiles therefore walks Detour's slots.
        if (dtStatusFailed(Mesh->addTile(Data, static_cast<int>(Tile.Data.size()), 0, 0, nullptr)))
        {
            return FResult::Error(EErrorKind::Invalid, "navmesh build: Detour rejected tile (" +
                                                           std::to_string(Tile.X) + ", " +
                                                           std::to_string(Tile.Y) + ")");
        }
        PolyCount += reinterpret_cast<const dtMeshHeader*>(Tile.Data.data())->polyCount;
    }
    return TResult<void>::Ok();
}

// Builds two flat tables from the linked mesh, so that area look-ups and prefetches need not go
// through Detour's tile structures.
void FNavMesh::IndexTiles()
{
    // By Detour tile: its polygons' areas; by grid cell: its tile's data (the first tile there).
    TileGrid.assign(static_cast<size_t>(TileGridWidth) * static_cast<size_t>(TileGridHeight), {});
    AreaTiles.assign(static_cast<size_t>(Mesh->getMaxTiles()), {});
    PolyAreaIds.clear();
    PolyAreaIds.reserve(static_cast<size_t>(PolyCount));
    for (int I = 0; I < Mesh->getMaxTiles(); ++I)
    {
        // The const overload of getTile is the public one, hence as_const. A slot without a tile
        // has a null header.
        const dtMeshTile* Tile = std::as_const(*Mesh).getTile(I);
        if (Tile == nullptr || Tile->header == nullptr)
        {
            continue;
        }
        // The current size is the tile's first entry. After a tile of 10 polygons the next one
        // starts at 10, so its polygon 3 is found at PolyAreaIds[13].
        AreaTiles[static_cast<size_t>(I)] = {static_cast<int32>(PolyAreaIds.size()), Tile->header->polyCount,
                                             Tile->salt};
        for (int P = 0; P < Tile->header->polyCount; ++P)
        {
            PolyAreaIds.push_back(Tile->polys[P].getArea());
        }
        const int32 X = Tile->header->x, Y = Tile->header->y;
        if (X >= 0 && Y >= 0 && X < TileGridWidth && Y < TileGridHeight)
        {
            // Cells are stored row by row: in a grid 4 wide, tile (1, 2) is cell 1 + 2 * 4 = 9.
            FTileBytes& Cell = TileGrid[static_cast<size_t>(X) +
                                        static_cast<size_t>(Y) * static_cast<size_t>(TileGridWidth)];
            if (Cell.Data == nullptr)
            {
                // The data a look-up reads: all but the links (the layout ExpectedTileSize checks).
                const char* Data = reinterpret_cast<const char*>(Tile->data);
                const char* Links = reinterpret_cast<const char*>(Tile->links);
                const char* Details = reinterpret_cast<const char*>(Tile->detailMeshes);
                Cell = {Data, static_cast<int32>(Links - Data), Details,
                        static_cast<int32>(Data + Tile->dataSize - Details)};
            }
        }
    }
}

// Sets up all that a path search needs. The node count follows the polygon count within limits: 10
// polygons give 56, raised to 64, and 20000 give 80016, cut to 65534.
TResult<void> FNavMesh::CreateQuery(FWorkerPool& Workers, int32 ThreadCount)
{
    using FResult = TResult<void>;
    // A search keeps a node per polygon, and per side through which it entered a polygon on a
    // tile edge (up to 4): room for all of them, so a search gives up only on levels larger than
    // Detour's node indices reach.
    SearchNodeCount =
        static_cast<int32>(std::clamp(int64{PolyCount} * 4 + 16, int64{64}, int64{MaxSearchNodes}));
    // The query keeps a plain pointer to the mesh, so it has to be made anew whenever the mesh is
    // replaced.
    Query.reset(dtAllocNavMeshQuery());
    if (!Query || dtStatusFailed(Query->init(Mesh.get(), SearchNodeCount)))
    {
        return FResult::Error(EErrorKind::Invalid, "navmesh build: could not set up the Detour query");
    }
    Filter.reset(new dtQueryFilter());
    // Every polygon with at least one flag set passes; one whose flags are 0 is still rejected,
    // because Detour requires a match.
    Filter->setIncludeFlags(0xFFFF);
    Filter->setExcludeFlags(0);
    // Id 0 is Recast's null area, which is not walkable, so costs start at 1. Areas must hold an
    // entry for every id up to DT_MAX_AREAS.
    for (int Id = 1; Id < DT_MAX_AREAS; ++Id)
    {
        Filter->setAreaCost(Id, Areas[static_cast<size_t>(Id)].DefaultCost);
    }
    // A path visits each polygon at most once; the straight path adds at most a corner and an
    // area crossing per polygon.
    PolyBuffer.assign(static_cast<size_t>(SearchNodeCount), 0);
    // 64 nodes give room for 132 points, and so for 396 floats in StraightPoints.
    const size_t MaxPoints = static_cast<size_t>(SearchNodeCount) * 2 + 4;
    StraightPoints.assign(MaxPoints * 3, 0.f);
    StraightFlags.assign(MaxPoints, 0);
    StraightRefs.assign(MaxPoints, 0);
    PointAreas.assign(MaxPoints, nullptr);

    FNavPortalGraph::FAreaCosts Costs;
    for (size_t Id = 1; Id < Areas.size(); ++Id)
    {
        // Ids with no area class keep the cost values that FAreaCosts starts with.
        if (Areas[Id].AreaClass != nullptr)
        {
            Costs.Cost[Id] = Areas[Id].DefaultCost;
            Costs.Entering[Id] = Areas[Id].FixedAreaEnteringCost;
        }
    }
    Portals = std::make_unique<FNavPortalGraph>();
    if (!Portals->Build(*Mesh, *Query, Costs, static_cast<int32>(PolyBuffer.size()), Workers, ThreadCount))
    {
        // The graph is optional: without it setup still succeeds, the crossing getters return 0
        // and FindPath searches with Detour alone.
        Portals.reset();
    }
    return TResult<void>::Ok();
}

int32 FNavMesh::GetCrossingCount() const
{
    return Portals ? Portals->GetNodeCount() : 0;
}

size_t FNavMesh::GetCrossingGraphBytes() const
{
    return Portals ? Portals->GetMemoryBytes() : 0;
}

const FNavMesh::FArea& FNavMesh::GetAreaOfPoly(uint32 PolyRef) const
{
    // Detour's getPolyArea, on the mesh's own table.
    if (PolyRef != 0)
    {
        const size_t TileIndex = Mesh->decodePolyIdTile(PolyRef);
        const uint32 Poly = Mesh->decodePolyIdPoly(PolyRef);
        if (TileIndex < AreaTiles.size())
        {
            const FAreaTile& Tile = AreaTiles[TileIndex];
            // The salt tells a reference to the tile now in this slot from a stale one to a tile
            // that was there before.
            if (Tile.Salt == Mesh->decodePolyIdSalt(PolyRef) && Poly < static_cast<uint32>(Tile.PolyCount))
            {
                return Areas[PolyAreaIds[static_cast<size_t>(Tile.FirstPoly) + Poly]];
            }
        }
    }
    // A zero, stale or out-of-range reference falls back to the plain walkable area, so callers
    // need no null check.
    return Areas[RC_WALKABLE_AREA];
}

void FNavMesh::PrefetchTileAt(const float* RecastPos) const
{
    if (Grid.TileSize <= 0.f)
    {
        return;
    }
    // Detour's calcTileLoc, on the grid's cells; a point off the grid fetches nothing.
    const float X = std::floor((RecastPos[0] - Grid.Origin[0]) / Grid.TileSize);
    // Recast's up axis is its second component, so the grid row comes from the third. With an
    // origin of 0 and tiles of 10, a position of 25 lies in cell 2.
    const float Y = std::floor((RecastPos[2] - Grid.Origin[2]) / Grid.TileSize);
    // Written as a negated test so that NaN is turned away too, before the casts to an index
    // below.
    if (!(X >= 0.f && Y >= 0.f && X < static_cast<float>(TileGridWidth) &&
          Y < static_cast<float>(TileGridHeight)))
    {
        return;
    }
    const FTileBytes& Cell =
        TileGrid[static_cast<size_t>(X) + static_cast<size_t>(Y) * static_cast<size_t>(TileGridWidth)];
    // Clamped because a negative size would become a huge unsigned one.
    PrefetchBytes(Cell.Data, static_cast<size_t>(std::max(Cell.Size, 0)));
    PrefetchBytes(Cell.Details, static_cast<size_t>(std::max(Cell.DetailsSize, 0)));
}

// Finds the polygon nearest to Center within QueryExtent, through Detour or through NavNearestPoly
// with the same filter. Finding nothing is not a failed status but a reference of 0, so callers
// test both.
dtStatus FNavMesh::FindNearestPoly(const float* Center, uint32& OutRef, float* OutPoint) const
{
    float Extent[3];
    ToRecast(QueryExtent, Extent);
    if (bLookUpWithDetour)
    {
        return Query->findNearestPoly(Center, Extent, Filter.get(), &OutRef, OutPoint);
    }
    return NavNearestPoly::Find(*Query, Center, Extent, Filter.get(), &OutRef, OutPoint);
}

// Snaps a point to the navmesh. OutLocation is written only on success, so on false it keeps the
// caller's value.
bool FNavMesh::ProjectPoint(const FVector& Point, FVector& OutLocation) const
{
    if (Point.ContainsNaN())
    {
        return false;
    }
    float Center[3], Nearest[3];
    ToRecast(Point, Center);
    dtPolyRef Ref = 0;
    if (dtStatusFailed(FindNearestPoly(Center, Ref, Nearest)) || Ref == 0)
    {
        return false;
    }
    OutLocation = FromRecast(Nearest);
    return true;
}

TResult<FNavigationPath> FNavMesh::FindPath(const FVector& Start, const FVector& End)
{
    FNavigationPath Path;
    if (TResult<void> Found = FindPath(Start, End, Path); !Found)
    {
        return Found.GetError();
    }
    return Path;
}

// Resolves both ends, searches a corridor of polygons between them and pulls it straight. An end
// off the mesh or a goal that is cut off is a NotFound error; a search that gave up yields a
// partial path towards the goal instead.
TResult<void> FNavMesh::FindPath(const FVector& Start, const FVector& End, FNavigationPath& OutPath,
                                 ESearch Search)
{
    using FResult = TResult<void>;
    // Reset first, since callers may reuse OutPath: no points or cost of an earlier query survive
    // a failure.
    OutPath.PathPoints.clear();
    OutPath.Cost = 0.f;
    OutPath.bIsPartial = false;
    if (Start.ContainsNaN() || End.ContainsNaN())
    {
        return FResult::Error(EErrorKind::NotFound, "path query: start " + Describe(Start) + " or end " +
                                                        Describe(End) + " is not a finite point");
    }
    float StartIn[3], EndIn[3], StartPos[3], EndPos[3];
    ToRecast(Start, StartIn);
    ToRecast(End, EndIn);
    dtPolyRef StartRef = 0, EndRef = 0;
    PrefetchTileAt(StartIn);
    // Both tiles are requested before the first look-up, so the end's tile can load while the
    // start is being resolved.
    PrefetchTileAt(EndIn);
    if (dtStatusFailed(FindNearestPoly(StartIn, StartRef, StartPos)) || StartRef == 0)
    {
        return FResult::Error(EErrorKind::NotFound,
                              "path query: start " + Describe(Start) + " is not on the navmesh");
    }
    if (Search != ESearch::Detour && Portals)
    {
        // Placed between the look-ups so that the graph's data for the start can arrive while the
        // end is resolved.
        Portals->PrefetchStart(StartRef);
    }
    if (dtStatusFailed(FindNearestPoly(EndIn, EndRef, EndPos)) || EndRef == 0)
    {
        return FResult::Error(EErrorKind::NotFound,
                              "path query: end " + Describe(End) + " is not on the navmesh");
    }

    // The corridor buffer has one entry per search node, so this equals SearchNodeCount.
    const int MaxPolys = static_cast<int>(PolyBuffer.size());
    int PolyCountFound = 0;
    const auto NoPath = [&]
    {
        return FResult::Error(EErrorKind::NotFound,
                              "path query: no path leads from " + Describe(Start) + " to " + Describe(End));
    };
    bool bGaveUp = false;
    // The far search's first stage answered: its corridor has no portals kept by the graph.
    bool bStraightLine = false;
    // The graph serves only ends it considers far apart; near ones, a missing graph or an explicit
    // Detour request take the other branch.
    if (Search != ESearch::Detour && Portals && Portals->IsFarApart(StartRef, EndRef))
    {
        LastSearch = ESearch::Tiles;
        int32 Count = 0;
        bStraightLine = Portals->FindStraightCorridor(*Filter, StartRef, StartPos, EndRef, EndPos,
                                                      PolyBuffer.data(), MaxPolys, Count);
        // The cheaper first stage may decline, and then the full graph search reuses the same
        // buffer and count.
        if (!bStraightLine)
        {
            const FNavPortalGraph::ECorridor Corridor =
                Portals->FindCorridor(StartRef, StartPos, EndRef, EndPos, PolyBuffer.data(), MaxPolys, Count);
            if (Corridor == FNavPortalGraph::ECorridor::Unreachable)
            {
                return NoPath();
            }
            // A truncated corridor still leads part of the way, so it is treated like a Detour
            // search that gave up.
            bGaveUp = Corridor == FNavPortalGraph::ECorridor::Truncated;
        }
        PolyCountFound = Count;
    }
    else
    {
        LastSearch = ESearch::Detour;
        const dtStatus PathStatus = Query->findPath(StartRef, EndRef, StartPos, EndPos, Filter.get(),
                                                    PolyBuffer.data(), &PolyCountFound, MaxPolys);
        // An empty corridor is refused here because the code below reads its last entry.
        if (dtStatusFailed(PathStatus) || PolyCountFound == 0)
        {
            return FResult::Error(EErrorKind::NotFound, "path query: the search from " + Describe(Start) +
                                                            " to " + Describe(End) + " failed");
        }
        // Detour's partial result: the search either saw every polygon it could reach (the goal
        // is cut off) or gave up (out of nodes, or a path longer than the buffer).
        bGaveUp =
            dtStatusDetail(PathStatus, DT_OUT_OF_NODES) || dtStatusDetail(PathStatus, DT_BUFFER_TOO_SMALL);
    }
    // Needs a count of at least 1: a graph search that does not report Unreachable must have
    // written a polygon.
    const dtPolyRef LastPoly = PolyBuffer[static_cast<size_t>(PolyCountFound - 1)];
    if (LastPoly != EndRef)
    {
        // A search that ended elsewhere without giving up has seen all it could reach, so the goal
        // is cut off and no partial path is offered.
        if (!bGaveUp)
        {
            return NoPath();
        }
        // EndPos is moved off the goal onto the last polygon, since straightening needs an end
        // inside the corridor.
        OutPath.bIsPartial = true;
        // Towards the point of the last polygon reached nearest to the goal.
        if (dtStatusFailed(Query->closestPointOnPoly(LastPoly, EndIn, EndPos, nullptr)))
        {
            return FResult::Error(EErrorKind::NotFound, "path query: the search from " + Describe(Start) +
                                                            " to " + Describe(End) +
                                                            " gave up without a usable end");
        }
    }

    // A point where the path enters each area, so that a segment starts in every area crossed.
    const int MaxPoints = static_cast<int>(StraightFlags.size());
    int PointCount = 0;
    bool bStraight = false;
    // Only a corridor from FindCorridor can be straightened by the graph; the rest, or all when
    // bStraightenWithDetour is set, go to Detour.
    if (LastSearch == ESearch::Tiles && !bStraightLine && !bStraightenWithDetour)
    {
        bStraight =
            Portals->Straighten(StartPos, EndPos, PolyBuffer.data(), PolyCountFound, StraightPoints.data(),
                                StraightFlags.data(), StraightRefs.data(), MaxPoints, PointCount);
    }
    else
    {
        const dtStatus StraightStatus = Query->findStraightPath(
            StartPos, EndPos, PolyBuffer.data(), PolyCountFound, StraightPoints.data(), StraightFlags.data(),
            StraightRefs.data(), &PointCount, MaxPoints, DT_STRAIGHTPATH_AREA_CROSSINGS);
        // Detour reports a full buffer as success with a detail bit, so it is tested separately,
        // or a cut-off path would pass as whole.
        bStraight = !dtStatusFailed(StraightStatus) && !dtStatusDetail(StraightStatus, DT_BUFFER_TOO_SMALL);
    }
    if (!bStraight || PointCount == 0)
    {
        // May have been set above; a failed query must not look like a partial path.
        OutPath.bIsPartial = false;
        return FResult::Error(EErrorKind::NotFound, "path query: could not straighten the path from " +
                                                        Describe(Start) + " to " + Describe(End));
    }

    WritePath(PointCount, LastPoly, OutPath);
    return TResult<void>::Ok();
}

// Copies the straightened points out of the member buffers, gives each its polygon and area flags,
// then sums the cost. PointAreas remembers each point's area so that the second loop need not look
// it up again.
void FNavMesh::WritePath(int32 PointCount, uint32 LastPoly, FNavigationPath& OutPath)
{
    OutPath.PathPoints.resize(static_cast<size_t>(PointCount));
    for (int I = 0; I < PointCount; ++I)
    {
        FNavPathPoint& Point = OutPath.PathPoints[static_cast<size_t>(I)];
        Point.Location = FromRecast(&StraightPoints[static_cast<size_t>(I) * 3]);
        // Detour gives the end point no polygon: it lies on the path's last one.
        Point.NodeRef =
            StraightRefs[static_cast<size_t>(I)] != 0 ? StraightRefs[static_cast<size_t>(I)] : LastPoly;
        // Detour's point flags go in the low 16 bits. They are assigned before SetAreaFlags, as
        // this line overwrites the whole word.
        Point.Flags = StraightFlags[static_cast<size_t>(I)] & 0xFFFFu;
        const FArea& Area = GetAreaOfPoly(Point.NodeRef);
        PointAreas[static_cast<size_t>(I)] = &Area;
        Point.SetAreaFlags(Area.AreaFlags);
    }
    // Cost: each segment's length times its area's cost, plus the entering cost of each area
    // the path moves into.
    const FArea* Previous = nullptr;
    // Stops one short, because the last point starts no segment. For example, 100 units at cost 1,
    // then 50 units at cost 2 in an area with entering cost 30, total 100 + 100 + 30 = 230.
    for (int I = 0; I + 1 < PointCount; ++I)
    {
        const FNavPathPoint& From = OutPath.PathPoints[static_cast<size_t>(I)];
        const FArea& Area = *PointAreas[static_cast<size_t>(I)];
        OutPath.Cost += (OutPath.PathPoints[static_cast<size_t>(I) + 1].Location - From.Location).Size() *
                        Area.DefaultCost;
        // The area the path starts in is not charged for entering. One left and entered again is
        // charged again, since only the previous segment's area is compared.
        if (Previous != nullptr && Previous != &Area)
        {
            OutPath.Cost += Area.FixedAreaEnteringCost;
        }
        Previous = &Area;
    }
}

// Calls Visit with the corners, corner count and area flags of each ground polygon. The corner
// array is reused for the next polygon, so a visitor must copy what it keeps.
void FNavMesh::ForEachPolygon(const FPolygonVisitor& Visit) const
{
    const dtNavMesh& Const = *Mesh;
    std::array<FVector, DT_VERTS_PER_POLYGON> Corners;
    for (int TileIndex = 0; TileIndex < Const.getMaxTiles(); ++TileIndex)
    {
        const dtMeshTile* Tile = Const.getTile(TileIndex);
        if (Tile == nullptr || Tile->header == nullptr)
        {
            continue;
        }
        for (int PolyIndex = 0; PolyIndex < Tile->header->polyCount; ++PolyIndex)
        {
            const dtPoly& Poly = Tile->polys[PolyIndex];
            // Skips off-mesh connections, which Detour stores as polygons of two vertices with no
            // surface.
            if (Poly.getType() != DT_POLYTYPE_GROUND)
            {
                continue;
            }
            for (int Corner = 0; Corner < Poly.vertCount; ++Corner)
            {
                // Vertices are packed as three floats each, so index 5 starts at float 15.
                Corners[static_cast<size_t>(Corner)] = FromRecast(&Tile->verts[Poly.verts[Corner] * 3]);
            }
            Visit(Corners.data(), Poly.vertCount, Areas[Poly.getArea()].AreaFlags);
        }
    }
}
