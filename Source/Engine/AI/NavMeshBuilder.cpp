/*
 * Turns level boxes into navmesh tiles, or takes the tiles from the cache. Build drives the
 * builder's steps in a fixed order: CheckInput gathers the level's bounds and the area table,
 * Configure derives the voxel settings and the tile grid from them, Bin turns the boxes into
 * triangles and sorts them by tile, and BuildTiles runs the per-tile work on the pool. The steps
 * share the builder's fields, so each relies on those before it. AddTiles then keeps the tiles
 * that have floor and splits the reference bits, and CreateDetourMesh makes the result searchable.
 */
#include "Engine/AI/NavMeshBuilder.h"

#include "Engine/AI/NavMeshCache.h"
#include "Engine/AI/NavRecastSpace.h"
#include "Engine/Core/LoadProgress.h"
#include "Engine/Core/WorkerPool.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/Object.h"

#include <DetourNavMesh.h>

#include <atomic>
#include <cmath>
#include <cstdio>

using NavMeshTiles::Put;

namespace
{
// An extent of 0 on an axis passes, so a flat box counts as valid input; a negative one does not.
bool IsValidBox(const FOrientedBox& Box)
{
    const FRotator& R = Box.Rotation;
    return !Box.Center.ContainsNaN() && !Box.Extent.ContainsNaN() && std::isfinite(R.Pitch) &&
           std::isfinite(R.Yaw) && std::isfinite(R.Roll) && Box.Extent.X >= 0.f && Box.Extent.Y >= 0.f &&
           Box.Extent.Z >= 0.f;
}

// Equal minimum and maximum pass; only a reversed axis or a NaN is refused.
bool IsValidBox(const FBox& Box)
{
    return !Box.Min.ContainsNaN() && !Box.Max.ContainsNaN() && Box.Min.X <= Box.Max.X &&
           Box.Min.Y <= Box.Max.Y && Box.Min.Z <= Box.Max.Z;
}

bool IsPositive(float V)
{
    return std::isfinite(V) && V > 0.f;
}

// The 8 corners and 12 triangles of each box, in Recast space, wound so that every triangle's
// normal points out of its box (Recast finds walkable floors by the normal).
void AppendBoxTriangles(const FOrientedBox& Box, TArray<float>& Verts, TArray<int>& Tris)
{
    // Triangles index one vertex array shared by all boxes, so this box's corner numbers are
    // offset by the vertices already there: the third box starts at 16.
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
    // Each face lists its corners around its edge, so entries 0 and 2 are opposite corners: in {0,
    // 1, 3, 2}, corners 0 and 3 differ in both X and Y. The centre test and the split into two
    // triangles below both need that order.
    float Center[3];
    ToRecast(Box.Center, Center);
    for (const auto& Face : Faces)
    {
        // Pointers into Verts are taken only after this box's corners are in, since an insert may
        // move the array. From here on the loop grows Tris alone.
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
            // The middle of the face's diagonal less the box centre points out of the box.
            // Comparing the normal with it settles the winding for a turned box too, without
            // relying on how the corner table is ordered or on the handedness of Recast space.
            Out[K] = (V[0][K] + V[2][K]) * 0.5f - Center[K];
        }
        const bool bFlip = rcVdot(N, Out) < 0.f;
        const int A = Base + Face[0], B = Base + Face[1], C = Base + Face[2], D = Base + Face[3];
        if (bFlip)
        {
            // The same two triangles with their last two corners swapped, which reverses both
            // normals.
            Tris.insert(Tris.end(), {A, C, B, A, D, C});
        }
        else
        {
            Tris.insert(Tris.end(), {A, B, C, A, C, D});
        }
    }
}

// The fewest bits that can number Count things from 0: 1 gives 0, 5 gives 3, 1024 gives 10 and
// 1025 gives 11. Callers that need at least one bit clamp the result themselves.
int32 BitsFor(int64 Count)
{
    int32 Bits = 0;
    while ((int64{1} << Bits) < Count)
    {
        ++Bits;
    }
    return Bits;
}

// Whole cells in Length, forgiving the rounding of a length that is a multiple of Size.
int CeilCells(float Length, float Size)
{
    // The slack is a ten-thousandth of a cell: a quotient of 3.00001 gives 3 instead of 4, while
    // 3.01 still gives 4.
    return static_cast<int>(std::ceil(static_cast<double>(Length) / static_cast<double>(Size) - 1e-4));
}
int FloorCells(float Length, float Size)
{
    // The slack is added here: 2.99999 gives 3, so a step of exactly three voxels does not lose
    // one to rounding.
    return static_cast<int>(std::floor(static_cast<double>(Length) / static_cast<double>(Size) + 1e-4));
}

// Candidate tile sides (cells), smallest first; a level takes the first whose tile count leaves
// MinPolyBits of a reference for polygons.
constexpr int TileSizeCandidates[] = {256, 512, 1024, 2048};
// With 22 shared bits this leaves 12 for tiles, so a candidate tile size is taken when the level
// needs at most 4096 tiles of it.
constexpr int32 MinPolyBits = 10;
// These limits apply only to a size the caller sets; the candidates above lie within them.
constexpr int MinTileSizeCells = 16;
constexpr int MaxTileSizeCells = 4096;
} // namespace

// Besides refusing bad input, this fills Bounds and, through CheckAreaBoxes, the area table and
// AreaIds. Configure and KeyBytes read those, so it has to run first.
TResult<void> FNavMesh::FBuilder::CheckInput()
{
    const FNavAgentProperties& AgentProps = Input.Agent;
    if (Input.BlockingBoxes.empty())
    {
        return InvalidBuild("navmesh build: there are no blocking boxes to build a floor from");
    }
    // Exactly 0 means "choose from the agent"; negative and non-finite sizes fail both halves of
    // the test.
    const auto PositiveOrAuto = [&](float V) { return V == 0.f || IsPositive(V); };
    if (!PositiveOrAuto(Input.CellSize) || !PositiveOrAuto(Input.CellHeight))
    {
        return InvalidBuild(
            "navmesh build: cell size and cell height must be finite and above 0, or 0 to choose them "
            "from the agent");
    }
    if (Input.TileSizeCells != 0 &&
        (Input.TileSizeCells < MinTileSizeCells || Input.TileSizeCells > MaxTileSizeCells))
    {
        return InvalidBuild("navmesh build: the tile size must be 0 (chosen) or " +
                            std::to_string(MinTileSizeCells) + " to " + std::to_string(MaxTileSizeCells) +
                            " cells, not " + std::to_string(Input.TileSizeCells));
    }
    if (!IsPositive(AgentProps.AgentRadius) || !IsPositive(AgentProps.AgentHeight) ||
        !std::isfinite(AgentProps.AgentStepHeight) || AgentProps.AgentStepHeight < 0.f ||
        !std::isfinite(AgentProps.AgentMaxSlope) || AgentProps.AgentMaxSlope <= 0.f ||
        AgentProps.AgentMaxSlope >= 90.f)
    {
        return InvalidBuild(
            "navmesh build: the agent needs a radius and height above 0, a step height of 0 or "
            "more and a slope between 0 and 90 degrees");
    }
    if (Input.QueryExtent.ContainsNaN() || Input.QueryExtent.X <= 0.f || Input.QueryExtent.Y <= 0.f ||
        Input.QueryExtent.Z <= 0.f)
    {
        return InvalidBuild("navmesh build: the query extent must be finite and above 0 on every axis");
    }
    for (size_t I = 0; I < Input.BlockingBoxes.size(); ++I)
    {
        if (!IsValidBox(Input.BlockingBoxes[I]))
        {
            return InvalidBuild("navmesh build: blocking box " + std::to_string(I) +
                                " has a non-finite corner or a minimum above its maximum");
        }
        // A turned box counts by its axis-aligned bounds. The first box seeds Bounds, so that the
        // origin is not pulled into a level that lies far from it.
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
    // Checked again after the loop because a finite centre and a finite extent can still add up to
    // a corner beyond the range of a float.
    if (Bounds.Min.ContainsNaN() || Bounds.Max.ContainsNaN())
    {
        return InvalidBuild("navmesh build: the blocking boxes reach beyond the range of numbers");
    }
    return CheckAreaBoxes();
}

FNavMesh::FArea FNavMesh::FBuilder::AreaFromClass(UClass* Class)
{
    // The cast is unchecked: Class must derive from UNavArea, which CheckAreaBoxes tests before it
    // passes on a class from the input.
    const UNavArea* CDO = static_cast<const UNavArea*>(Class->GetDefaultObject());
    return FArea{Class, CDO->GetAreaFlags(), CDO->DefaultCost, CDO->GetFixedAreaEnteringCost()};
}

// The area table: 63 is the base area (plain floor), 1.. the input's classes in order of use.
TResult<void> FNavMesh::FBuilder::CheckAreaBoxes()
{
    // The base area has its entry even when the input has no area boxes, since plain floor uses
    // it.
    NavMesh->Areas[RC_WALKABLE_AREA] = AreaFromClass(UNavArea::StaticClass());
    int32 AreaCount = 0;
    for (size_t I = 0; I < Input.AreaBoxes.size(); ++I)
    {
        const FNavAreaBox& AreaBox = Input.AreaBoxes[I];
        const FString Which = "navmesh build: area box " + std::to_string(I);
        if (!IsValidBox(AreaBox.Box))
        {
            return InvalidBuild(Which + " has a non-finite corner or a minimum above its maximum");
        }
        if (AreaBox.AreaClass == nullptr || !AreaBox.AreaClass->IsChildOf(UNavArea::StaticClass()))
        {
            return InvalidBuild(Which + " has no navigation area class");
        }
        // 0 stands for "not seen yet", which is free because real ids start at 1. Boxes of classes
        // A, B, A get ids 1, 2, 1.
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
            // Tested only for a class not seen before, so any number of boxes may share the 62
            // classes. One id more would run into 63, the base area.
            if (AreaCount == MaxAreaClasses)
            {
                return InvalidBuild(Which + ": more than " + std::to_string(MaxAreaClasses) +
                                    " area classes in one navmesh");
            }
            const FArea Area = AreaFromClass(AreaBox.AreaClass);
            if (!IsPositive(Area.DefaultCost) || !std::isfinite(Area.FixedAreaEnteringCost) ||
                Area.FixedAreaEnteringCost < 0.f)
            {
                return InvalidBuild(Which + ": area class " + AreaBox.AreaClass->GetName() +
                                    " needs a DefaultCost above 0 and a FixedAreaEnteringCost of 0 or more");
            }
            Id = ++AreaCount;
            NavMesh->Areas[static_cast<size_t>(Id)] = Area;
        }
        // One id per area box, in input order: AreaIds[I] belongs to Input.AreaBoxes[I], as
        // KeyBytes relies on.
        AreaIds.push_back(static_cast<unsigned char>(Id));
    }
    return TResult<void>::Ok();
}

TResult<void> FNavMesh::FBuilder::Configure()
{
    const FNavAgentProperties& AgentProps = Input.Agent;
    Base.cs = Input.CellSize > 0.f ? Input.CellSize : AgentProps.AgentRadius / 3.f;
    if (Input.CellHeight > 0.f)
    {
        Base.ch = Input.CellHeight;
    }
    else
    {
        // Starts from half a cell and shrinks it until the step height is a whole number of
        // voxels. With 12-unit cells and a step of 35, 35 / 6 rounds up to 6 steps of about 5.83
        // units. A step lower than half a cell becomes one voxel, and a step of 0 keeps the half
        // cell.
        const float Half = Base.cs * 0.5f;
        const int Steps =
            AgentProps.AgentStepHeight > 0.f ? std::max(1, CeilCells(AgentProps.AgentStepHeight, Half)) : 0;
        Base.ch = Steps > 0 ? AgentProps.AgentStepHeight / static_cast<float>(Steps) : Half;
    }
    Base.walkableSlopeAngle = AgentProps.AgentMaxSlope;
    // Height and radius round up and climb rounds down, so that voxels never grant the agent more
    // room or reach than it has. With cells 10 wide and high, a radius of 35 becomes 4 cells and a
    // step of 35 becomes 3.
    Base.walkableHeight = CeilCells(AgentProps.AgentHeight, Base.ch);
    Base.walkableClimb = FloorCells(AgentProps.AgentStepHeight, Base.ch);
    Base.walkableRadius = CeilCells(AgentProps.AgentRadius, Base.cs);
    // The edge limit is given in engine units and converted to cells: 1200 units are 120 cells of
    // 10.
    Base.maxEdgeLen = static_cast<int>(1200.f / Base.cs);
    Base.maxSimplificationError = 1.3f;
    Base.minRegionArea = 8 * 8;
    Base.mergeRegionArea = 20 * 20;
    Base.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    Base.detailSampleDist = 6.f * Base.cs;
    Base.detailSampleMaxError = Base.ch;
    Base.borderSize = Base.walkableRadius + 3;

    // The grid starts at the level's lowest corner; the tiles cover its whole extent.
    float Min[3], Max[3];
    ToRecast(Bounds.Min, Min);
    ToRecast(Bounds.Max, Max);
    // Recast's up axis is index 1, so the horizontal sizes are indices 0 and 2. The counts stay in
    // double until the limit below has passed, because a huge level with tiny cells would overflow
    // an int.
    const double CellsX =
        std::ceil((static_cast<double>(Max[0]) - static_cast<double>(Min[0])) / static_cast<double>(Base.cs));
    const double CellsZ =
        std::ceil((static_cast<double>(Max[2]) - static_cast<double>(Min[2])) / static_cast<double>(Base.cs));
    const double MaxTiles = static_cast<double>(int64{1} << TileAndPolyBits);
    int TileCells = 0;
    double TileCount = 0.;
    for (const int Candidate : TileSizeCandidates)
    {
        // A size set by the caller ends the loop on its first pass. Otherwise a level of 20000 x
        // 20000 cells needs 79 x 79 = 6241 tiles of 256 cells, too many, then 40 x 40 = 1600 of
        // 512, which is taken. If no candidate is large enough, the last one stands and the check
        // below decides.
        TileCells = Input.TileSizeCells > 0 ? Input.TileSizeCells : Candidate;
        TileCount = std::max(1., std::ceil(CellsX / TileCells)) * std::max(1., std::ceil(CellsZ / TileCells));
        if (Input.TileSizeCells > 0 ||
            TileCount <= static_cast<double>(int64{1} << (TileAndPolyBits - MinPolyBits)))
        {
            break;
        }
    }
    // Only a coarse limit: these are grid cells, with or without floor. AddTiles makes the exact
    // check once the real tiles and their polygon counts are known. The negated form also refuses
    // a NaN.
    if (!(TileCount < MaxTiles))
    {
        char Buffer[200];
        std::snprintf(Buffer, sizeof(Buffer),
                      "navmesh build: the level spans %.0f x %.0f cells of %g: %.0f tiles of %d cells, more "
                      "than the %lld that 22-bit tile and polygon references can number",
                      CellsX, CellsZ, static_cast<double>(Base.cs), TileCount, TileCells,
                      static_cast<long long>(MaxTiles) - 1);
        return InvalidBuild(Buffer);
    }
    Base.tileSize = TileCells;
    // The voxel field of one tile includes the border on both sides: 256 cells with a border of 6
    // make 268.
    Base.width = Base.height = TileCells + 2 * Base.borderSize;
    // At least one tile each way, so a level with no width on an axis still gets a grid. The casts
    // fit, since the product is below 2^22.
    TilesX = static_cast<int>(std::max(1., std::ceil(CellsX / TileCells)));
    TilesY = static_cast<int>(std::max(1., std::ceil(CellsZ / TileCells)));
    // These are the bounds of the whole level; Bin measures tile positions from bmin.
    rcVcopy(Base.bmin, Min);
    rcVcopy(Base.bmax, Max);

    // Set before the cache is tried, because loaded tiles are checked against this grid and a
    // loaded mesh needs the agent and query extent as well.
    NavMesh->Agent = AgentProps;
    NavMesh->QueryExtent = Input.QueryExtent;
    NavMesh->Grid.Origin = {Min[0], Min[1], Min[2]};
    NavMesh->Grid.CellSize = Base.cs;
    NavMesh->Grid.TileSize = static_cast<float>(TileCells) * Base.cs;
    return TResult<void>::Ok();
}

// Everything the tiles depend on, in a fixed layout: the key of the cache.
FString FNavMesh::FBuilder::KeyBytes() const
{
    FString Bytes;
    Bytes.reserve(256 + Input.BlockingBoxes.size() * sizeof(FOrientedBox) + Input.AreaBoxes.size() * 32);
    Put(Bytes, FormatVersion);
    Put(Bytes, int32{DT_NAVMESH_VERSION});
    Put(Bytes, int32{DT_VERTS_PER_POLYGON});
    // The resolved settings go in, not the requested ones: with a radius of 30, a cell size of 0
    // and one of 10 give the same key.
    Put(Bytes, Base);
    Put(Bytes, Input.Agent);
    // Each list is preceded by its length, so that the end of one cannot be read as the start of
    // the next.
    Put(Bytes, static_cast<uint64>(Input.BlockingBoxes.size()));
    for (const FOrientedBox& Box : Input.BlockingBoxes)
    {
        Put(Bytes, Box.Center);
        Put(Bytes, Box.Extent);
        Put(Bytes, Box.Rotation);
    }
    if (Input.bClipTallTiles)
    {
        // Only then: the keys of every other build stay as they were.
        Put(Bytes, uint8{1});
    }
    Put(Bytes, static_cast<uint64>(Input.AreaBoxes.size()));
    for (size_t I = 0; I < Input.AreaBoxes.size(); ++I)
    {
        Put(Bytes, Input.AreaBoxes[I].Box.Min);
        Put(Bytes, Input.AreaBoxes[I].Box.Max);
        Put(Bytes, AreaIds[I]);
    }
    // Classes go in by path name, since a pointer differs from run to run. Costs are left out: the
    // area table is filled anew from the classes on each build, so a changed cost does not make
    // stored tiles stale. A changed flags word does.
    for (const FArea& Area : NavMesh->Areas)
    {
        const FString Name = Area.AreaClass ? Area.AreaClass->GetPathName() : FString();
        Put(Bytes, static_cast<uint32>(Name.size()));
        Bytes += Name;
        Put(Bytes, Area.AreaFlags);
    }
    return Bytes;
}

void FNavMesh::FBuilder::Bin()
{
    // Per box, 8 corners of 3 floats and 12 triangles of 3 indices.
    Verts.reserve(Input.BlockingBoxes.size() * 24);
    Tris.reserve(Input.BlockingBoxes.size() * 36);
    for (const FOrientedBox& Box : Input.BlockingBoxes)
    {
        AppendBoxTriangles(Box, Verts, Tris);
    }
    FNavBuildContext Context;
    // Triangles start as no floor, and Recast then marks those whose slope the agent can walk.
    // This is done once for the level, before the threads start.
    TriAreas.assign(Tris.size() / 3, RC_NULL_AREA);
    rcMarkWalkableTriangles(&Context, Base.walkableSlopeAngle, Verts.data(),
                            static_cast<int>(Verts.size() / 3), Tris.data(),
                            static_cast<int>(TriAreas.size()), TriAreas.data());

    // Each box goes to every tile that its bounds reach into, counting the tile's border.
    const float TileWorld = static_cast<float>(Base.tileSize) * Base.cs;
    // Boxes just outside a tile still shape its floor through the border. With tiles of 2560 units
    // and a border of 60, a box from 2590 to 2700 goes to tile 0 (2530 / 2560) as well as tile 1
    // (2760 / 2560).
    const float Border = static_cast<float>(Base.borderSize) * Base.cs;
    BoxesOfTile.assign(static_cast<size_t>(TilesX) * static_cast<size_t>(TilesY), {});
    AreasOfTile.assign(BoxesOfTile.size(), {});
    const auto Spread = [&](const FBox& Box, int32 Index, TArray<TArray<int32>>& Lists)
    {
        float Min[3], Max[3];
        ToRecast(Box.Min, Min);
        ToRecast(Box.Max, Max);
        const auto Range = [&](float Lo, float Hi, float Start, int Count, int& First, int& Last)
        {
            First = static_cast<int>(std::floor((Lo - Border - Start) / TileWorld));
            Last = static_cast<int>(std::floor((Hi + Border - Start) / TileWorld));
            // A range that reaches past the grid is cut to its first or last tile.
            First = std::clamp(First, 0, Count - 1);
            Last = std::clamp(Last, 0, Count - 1);
        };
        int X0, X1, Y0, Y1;
        Range(Min[0], Max[0], Base.bmin[0], TilesX, X0, X1);
        Range(Min[2], Max[2], Base.bmin[2], TilesY, Y0, Y1);
        if (Max[0] + Border < Base.bmin[0] || Max[2] + Border < Base.bmin[2])
        {
            return; // an area box entirely off the level
        }
        for (int Y = Y0; Y <= Y1; ++Y)
        {
            for (int X = X0; X <= X1; ++X)
            {
                Lists[static_cast<size_t>(Y) * static_cast<size_t>(TilesX) + static_cast<size_t>(X)]
                    .push_back(Index);
            }
        }
    };
    for (size_t I = 0; I < Input.BlockingBoxes.size(); ++I)
    {
        Spread(Input.BlockingBoxes[I].GetBoundingBox(), static_cast<int32>(I), BoxesOfTile);
    }
    // Boxes are spread in input order, so each tile's list stays sorted by index; the rule that a
    // later area box wins depends on that order.
    for (size_t I = 0; I < Input.AreaBoxes.size(); ++I)
    {
        Spread(Input.AreaBoxes[I].Box, static_cast<int32>(I), AreasOfTile);
    }
}

TResult<void> FNavMesh::FBuilder::BuildTiles(FWorkerPool& Workers, int32 ThreadCount)
{
    const int32 Count = TilesX * TilesY;
    // One slot per tile, so threads write to separate elements and need no lock, and the grid
    // order survives whichever tile finishes first.
    TArray<FTile> Built(static_cast<size_t>(Count));
    TArray<TResult<void>> Results(static_cast<size_t>(Count));
    const int32 Threads =
        std::clamp(ThreadCount > 0 ? ThreadCount : Workers.GetDefaultParticipants(), 1, Count);
    // Cancellation is handled before the results are read, because tiles skipped by it leave their
    // slots unfilled.
    if (!BuildTilesOnThreads(Workers, Threads, Built, Results, NavMesh->Report.ThreadCount))
    {
        return TResult<void>::Error(EErrorKind::Interrupted, "navmesh build: cancelled");
    }
    // The first failing tile in grid order, whatever thread got there first.
    for (TResult<void>& Result : Results)
    {
        if (!Result)
        {
            return Result;
        }
    }
    return AddTiles(Built);
}

bool FNavMesh::FBuilder::BuildTilesOnThreads(FWorkerPool& Workers, int32 Threads, TArray<FTile>& Built,
                                             TArray<TResult<void>>& Results, int32& OutThreads) const
{
    const int32 Count = static_cast<int32>(Built.size());
    // The shared counter gives each index to one participant, so a thread with light tiles simply
    // takes more of them. It may run past Count, which just ends the loops.
    std::atomic<int32> Next{0};
    // Only the calling thread (participant 0) asks ShouldCancel and reports the load's progress
    // (neither may be safe to call from others); the workers see its answer before each tile.
    std::atomic<bool> bCancelled{false};
    const auto Work = [&](int32 Participant, int32)
    {
        for (int32 Index = Next++; Index < Count; Index = Next++)
        {
            if (Participant == 0)
            {
                // The loading thread's turn between its tiles: a loading screen may draw.
                LoadProgress::Report();
                if (Input.ShouldCancel && Input.ShouldCancel())
                {
                    bCancelled = true;
                }
            }
            // A tile already being built is finished; the flag only stops the next one. The index
            // just taken is dropped, so a cancelled run always lacks at least one tile.
            if (bCancelled)
            {
                return;
            }
            Results[static_cast<size_t>(Index)] = BuildTile(Index, Built[static_cast<size_t>(Index)]);
        }
    };
    // Fewer participants (busy or no more threads to be had) build the same tiles.
    OutThreads = Workers.Run(Threads, Work);
    return !bCancelled;
}

TResult<void> FNavMesh::FBuilder::AddTiles(TArray<FTile>& Built)
{
    for (FTile& Tile : Built)
    {
        // Tiles without data have no floor and take no tile index. The others keep their grid
        // order.
        if (!Tile.Data.empty())
        {
            NavMesh->Tiles.push_back(std::move(Tile));
        }
    }
    if (NavMesh->Tiles.empty())
    {
        return InvalidBuild("navmesh build: no floor is walkable for the agent (radius " +
                            std::to_string(Input.Agent.AgentRadius) + ", height " +
                            std::to_string(Input.Agent.AgentHeight) + ")");
    }
    // Tile and polygon indices must share the bits of a reference.
    int32 MostPolys = 0;
    const FTile* Densest = nullptr;
    for (const FTile& Tile : NavMesh->Tiles)
    {
        // A tile's data begins with Detour's header, which holds its polygon count.
        const auto* Header = reinterpret_cast<const dtMeshHeader*>(Tile.Data.data());
        if (Header->polyCount > MostPolys)
        {
            MostPolys = Header->polyCount;
            Densest = &Tile;
        }
    }
    NavMeshTiles::FGrid& MeshGrid = NavMesh->Grid;
    // For example, 300 tiles need 9 bits and a densest tile of 700 polygons needs 10. These 19 fit
    // into 22, and the polygon share then grows to 13.
    MeshGrid.TileBits = std::max(1, BitsFor(static_cast<int64>(NavMesh->Tiles.size())));
    MeshGrid.PolyBits = std::max(1, BitsFor(MostPolys));
    if (MeshGrid.TileBits + MeshGrid.PolyBits > TileAndPolyBits)
    {
        return InvalidBuild("navmesh build: the level needs " + std::to_string(NavMesh->Tiles.size()) +
                            " tiles and tile (" + std::to_string(Densest->X) + ", " +
                            std::to_string(Densest->Y) + ") has " + std::to_string(MostPolys) +
                            " polygons: " + std::to_string(MeshGrid.TileBits + MeshGrid.PolyBits) +
                            " bits, more than the " + std::to_string(TileAndPolyBits) +
                            " that 32-bit polygon references give tiles and polygons together");
    }
    // Spare bits go to polygons, so that the salt (what is left) stays as Detour expects.
    MeshGrid.PolyBits = TileAndPolyBits - MeshGrid.TileBits;
    return TResult<void>::Ok();
}

TResult<std::unique_ptr<FNavMesh>> FNavMesh::Build(const FNavMeshBuildInput& Input,
                                                   const FNavMeshBuildOptions& Options)
{
    using FResult = TResult<std::unique_ptr<FNavMesh>>;
    FBuilder Builder(Input);
    if (TResult<void> Checked = Builder.CheckInput(); !Checked)
    {
        return Checked.GetError();
    }
    if (TResult<void> Configured = Builder.Configure(); !Configured)
    {
        return Configured.GetError();
    }
    FNavMesh& NavMesh = *Builder.NavMesh;
    FWorkerPool& Workers = Options.Workers != nullptr ? *Options.Workers : FWorkerPool::Process();

    FNavMeshCache::FKey Key{};
    if (Options.Cache != nullptr)
    {
        // The key can only be made now: it holds the settings from Configure and the area ids from
        // CheckInput.
        Key = FNavMeshCache::MakeKey(Builder.KeyBytes());
        if (TResult<FString> Payload = Options.Cache->Load(Key))
        {
            // Both must succeed: the stored bytes have to fit this grid, and Detour has to accept
            // the tiles. The reported thread count stays 0 on this way out.
            if (NavMesh.LoadTiles(Payload.GetValue()) &&
                NavMesh.CreateDetourMesh(Workers, Options.ThreadCount))
            {
                NavMesh.Report.bFromCache = true;
                NavMesh.Report.TileCount = NavMesh.GetTileCount();
                return FResult(std::move(Builder.NavMesh));
            }
            // Clears what the failed load left behind; AddTiles appends to Tiles, so the fresh
            // tiles would otherwise follow the loaded ones.
            NavMesh.Tiles.clear();
            NavMesh.Mesh.reset();
            NavMesh.Query.reset();
            NavMesh.Report.CacheRejected =
                "navmesh cache: " + Options.Cache->PathOf(Key) + " holds tiles that do not fit this level";
        }
        else if (Payload.GetError().Kind != EErrorKind::NotFound)
        {
            // A file that is simply absent is the normal first build and is not reported; other
            // load errors are, and the build goes on.
            NavMesh.Report.CacheRejected = std::move(Payload.GetError().Message);
        }
    }

    // Asked once more before Bin, which works through the whole level on this thread without
    // asking.
    if (Input.ShouldCancel && Input.ShouldCancel())
    {
        return FResult::Error(EErrorKind::Interrupted, "navmesh build: cancelled");
    }
    Builder.Bin();
    if (TResult<void> Built = Builder.BuildTiles(Workers, Options.ThreadCount); !Built)
    {
        return Built.GetError();
    }
    if (TResult<void> Created = NavMesh.CreateDetourMesh(Workers, Options.ThreadCount); !Created)
    {
        return Created.GetError();
    }
    NavMesh.Report.TileCount = NavMesh.GetTileCount();
    if (Options.Cache != nullptr)
    {
        // Stored only after Detour has accepted the tiles. A failed store is noted in the report
        // and the mesh is still returned.
        if (TResult<void> Stored = Options.Cache->Store(Key, NavMesh.SaveTiles()); !Stored)
        {
            NavMesh.Report.CacheStoreError = Stored.GetError().Message;
        }
    }
    return FResult(std::move(Builder.NavMesh));
}
