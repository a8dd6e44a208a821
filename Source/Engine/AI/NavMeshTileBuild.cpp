// FNavMesh::FBuilder::BuildTile: one tile of the navmesh by Recast's steps, from the boxes that
// reach into the tile with its border, packed into Detour's tile data.
//
// Between the steps the build reports its progress (Engine/Core/LoadProgress.h), so a loading
// screen keeps drawing during a long tile: only on the loading thread, whose listener it is; on
// the pool's workers the report finds none.

#include "Engine/AI/NavMeshBuilder.h"
#include "Engine/AI/NavRecastSpace.h"
#include "Engine/Core/LoadProgress.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>

#include <cmath>

namespace
{
// The free function is a template argument, so the deleter has no state. Recast objects must go
// back through Recast's own free functions, not delete.
template <typename T, void (*Free)(T*)>
struct TRecastDeleter
{
    void operator()(T* Ptr) const { Free(Ptr); }
};
template <typename T, void (*Free)(T*)>
using TRecastPtr = std::unique_ptr<T, TRecastDeleter<T, Free>>;
} // namespace

// What one tile's steps hand on: RasterizeTile fills Config and Compact, BuildTilePolygons reads
// them and fills Polys and Detail, and PackTile reads those. It lives in BuildTile's scope, so
// every early return releases the Recast objects.
struct FNavMesh::FBuilder::FTileBuild
{
    int32 Index = 0;
    int TileX = 0;
    int TileY = 0;
    rcConfig Config{};
    FNavBuildContext Context;
    TRecastPtr<rcCompactHeightfield, rcFreeCompactHeightfield> Compact;
    TRecastPtr<rcPolyMesh, rcFreePolyMesh> Polys;
    TRecastPtr<rcPolyMeshDetail, rcFreePolyMeshDetail> Detail;

    FString Where() const
    {
        return "navmesh build: tile (" + std::to_string(TileX) + ", " + std::to_string(TileY) + ")";
    }
    // Composes text such as "navmesh build: tile (3, 2): building regions failed", followed by the
    // context's last error when there is one.
    FError Failed(const char* Step) const
    {
        return InvalidBuild(Where() + ": " + Step + " failed" +
                            (Context.LastError.empty() ? FString() : ": " + Context.LastError));
    }
};

TResult<void> FNavMesh::FBuilder::BuildTile(int32 Index, FTile& Out) const
{
    FTileBuild Tile;
    Tile.Index = Index;
    // Tiles are numbered row by row: with TilesX = 10, index 23 is tile (3, 2).
    Tile.TileX = Index % TilesX;
    Tile.TileY = Index / TilesX;
    Out.X = Tile.TileX;
    Out.Y = Tile.TileY;
    // Cleared first, so a tile without boxes or without floor returns Ok with empty Data.
    Out.Data.clear();
    if (BoxesOfTile[static_cast<size_t>(Index)].empty())
    {
        return TResult<void>::Ok();
    }
    TResult<bool> Floor = RasterizeTile(Tile);
    LoadProgress::Report();
    // Floor has three outcomes: an error, false for a tile that has no floor, and true to go on.
    // The error is tested before the value is read.
    if (Floor && Floor.GetValue())
    {
        Floor = BuildTilePolygons(Tile);
        LoadProgress::Report();
    }
    if (!Floor)
    {
        return Floor.GetError();
    }
    // PackTile dereferences Polys and Detail unchecked; both are set only when BuildTilePolygons
    // returned true.
    return Floor.GetValue() ? PackTile(Tile, Out) : TResult<void>::Ok();
}

// The tile's settings, its boxes rasterised into a height field, filtered for the agent, and the
// compact height field of the walkable spans.
TResult<bool> FNavMesh::FBuilder::RasterizeTile(FTileBuild& Tile) const
{
    const TArray<int32>& Boxes = BoxesOfTile[static_cast<size_t>(Tile.Index)];
    rcConfig& Config = Tile.Config;
    Config = Base;
    const float TileWorld = static_cast<float>(Config.tileSize) * Config.cs;
    const float Border = static_cast<float>(Config.borderSize) * Config.cs;
    // The bounds grow by the border on each side. With 100 cells of size 20 and a border of 4
    // cells, tile 1 of a grid starting at 0 runs from 1920 to 4080 instead of 2000 to 4000, so
    // neighbours see the same floor around their shared edge. TileY runs along Recast's z axis,
    // index 2.
    Config.bmin[0] = Base.bmin[0] + static_cast<float>(Tile.TileX) * TileWorld - Border;
    Config.bmin[2] = Base.bmin[2] + static_cast<float>(Tile.TileY) * TileWorld - Border;
    Config.bmax[0] = Base.bmin[0] + static_cast<float>(Tile.TileX + 1) * TileWorld + Border;
    Config.bmax[2] = Base.bmin[2] + static_cast<float>(Tile.TileY + 1) * TileWorld + Border;
    // Heights from the boxes of this tile only, with a cell below and head room above.
    float Low = INFINITY, High = -INFINITY;
    TArray<int> TileTris;
    TArray<unsigned char> TileAreas;
    // A box is 12 triangles of 3 indices each, with one area per triangle.
    TileTris.reserve(Boxes.size() * 36);
    TileAreas.reserve(Boxes.size() * 12);
    for (const int32 Box : Boxes)
    {
        const FBox BoxBounds = Input.BlockingBoxes[static_cast<size_t>(Box)].GetBoundingBox();
        // BuildTile has already returned for a tile without boxes, so Low and High are finite
        // after this loop.
        Low = std::min(Low, BoxBounds.Min.Z);
        High = std::max(High, BoxBounds.Max.Z);
        // Box 5 owns triangles 60 to 71, which are entries 180 to 215 of Tris.
        const size_t First = static_cast<size_t>(Box) * 12;
        TileTris.insert(TileTris.end(), Tris.begin() + static_cast<std::ptrdiff_t>(First * 3),
                        Tris.begin() + static_cast<std::ptrdiff_t>((First + 12) * 3));
        TileAreas.insert(TileAreas.end(), TriAreas.begin() + static_cast<std::ptrdiff_t>(First),
                         TriAreas.begin() + static_cast<std::ptrdiff_t>(First + 12));
    }
    Config.bmin[1] = Low - Config.ch;
    Config.bmax[1] = High + Input.Agent.AgentHeight + Config.ch;
    // Counted in double, since float rounding could shift a count near the limit.
    const double CellsHigh =
        std::ceil((static_cast<double>(Config.bmax[1]) - static_cast<double>(Config.bmin[1])) /
                  static_cast<double>(Config.ch));
    // Recast keeps span heights in bit fields that hold at most RC_SPAN_MAX_HEIGHT. A count one
    // below it still passes; a clipped tile is cut to two below it.
    if (CellsHigh >= RC_SPAN_MAX_HEIGHT)
    {
        if (!Input.bClipTallTiles)
        {
            return FError{EErrorKind::Limit, Tile.Where() + " spans " +
                                                 std::to_string(static_cast<int64>(CellsHigh)) +
                                                 " cells in height; at most " +
                                                 std::to_string(RC_SPAN_MAX_HEIGHT - 1) + " high"};
        }
        // Rasterising clamps spans to the heightfield's top: the boxes' side faces end there as
        // walls, and their tops above it are left out, so the cut is no floor.
        Config.bmax[1] = Config.bmin[1] + static_cast<float>(RC_SPAN_MAX_HEIGHT - 2) * Config.ch;
    }

    rcContext* Context = &Tile.Context;
    // Needed only until the compact field is built from it, so it is freed on return.
    TRecastPtr<rcHeightfield, rcFreeHeightField> Solid(rcAllocHeightfield());
    if (!Solid || !rcCreateHeightfield(Context, *Solid, Config.width, Config.height, Config.bmin, Config.bmax,
                                       Config.cs, Config.ch))
    {
        return Tile.Failed("creating the height field");
    }
    // The full vertex array is passed because the copied triangles keep their indices into it;
    // only the triangle list is cut down to this tile.
    if (!rcRasterizeTriangles(Context, Verts.data(), static_cast<int>(Verts.size() / 3), TileTris.data(),
                              TileAreas.data(), static_cast<int>(TileAreas.size()), *Solid,
                              Config.walkableClimb))
    {
        return Tile.Failed("rasterizing the blocking boxes");
    }
    TileTris = {};
    TileAreas = {};
    // Must come before the other two filters: it makes low obstacles walkable when they can be
    // stepped onto, and run later it could bring back spans that the others had ruled out.
    rcFilterLowHangingWalkableObstacles(Context, Config.walkableClimb, *Solid);
    rcFilterLedgeSpans(Context, Config.walkableHeight, Config.walkableClimb, *Solid);
    rcFilterWalkableLowHeightSpans(Context, Config.walkableHeight, *Solid);

    Tile.Compact.reset(rcAllocCompactHeightfield());
    if (!Tile.Compact || !rcBuildCompactHeightfield(Context, Config.walkableHeight, Config.walkableClimb,
                                                    *Solid, *Tile.Compact))
    {
        return Tile.Failed("compacting the height field");
    }
    // A tile with no walkable span is not an error: false makes BuildTile leave it empty.
    return Tile.Compact->spanCount != 0;
}

// The floor eroded by the agent's radius and marked by the area boxes, then Recast's regions,
// contours, polygons and detail mesh.
TResult<bool> FNavMesh::FBuilder::BuildTilePolygons(FTileBuild& Tile) const
{
    const rcConfig& Config = Tile.Config;
    rcContext* Context = &Tile.Context;
    rcCompactHeightfield& Compact = *Tile.Compact;
    // Erosion comes before the area boxes: rcMarkBoxArea skips cells that are already unwalkable,
    // so a box cannot bring back floor lost to the agent's radius.
    if (!rcErodeWalkableArea(Context, Config.walkableRadius, Compact))
    {
        return Tile.Failed("eroding the floor by the agent radius");
    }
    for (const int32 Area : AreasOfTile[static_cast<size_t>(Tile.Index)])
    {
        float Min[3], Max[3];
        ToRecast(Input.AreaBoxes[static_cast<size_t>(Area)].Box.Min, Min);
        ToRecast(Input.AreaBoxes[static_cast<size_t>(Area)].Box.Max, Max);
        // Overwrites the area of the cells it covers, so where boxes overlap, the later one in
        // AreasOfTile wins.
        rcMarkBoxArea(Context, Min, Max, AreaIds[static_cast<size_t>(Area)], Compact);
    }
    LoadProgress::Report();
    // rcBuildRegions grows its regions from these distances, so this has to run first.
    if (!rcBuildDistanceField(Context, Compact))
    {
        return Tile.Failed("building the distance field");
    }
    LoadProgress::Report();
    // Cells within borderSize go to border regions, which get no contours. Polygons therefore end
    // at the tile's edge although the steps before saw the floor beyond it.
    if (!rcBuildRegions(Context, Compact, Config.borderSize, Config.minRegionArea, Config.mergeRegionArea))
    {
        return Tile.Failed("building regions");
    }
    LoadProgress::Report();
    TRecastPtr<rcContourSet, rcFreeContourSet> Contours(rcAllocContourSet());
    if (!Contours ||
        !rcBuildContours(Context, Compact, Config.maxSimplificationError, Config.maxEdgeLen, *Contours))
    {
        return Tile.Failed("tracing contours");
    }
    // Floor can vanish here, for instance when its regions are smaller than minRegionArea; that
    // too counts as an empty tile.
    if (Contours->nconts == 0)
    {
        return false;
    }
    LoadProgress::Report();
    Tile.Polys.reset(rcAllocPolyMesh());
    if (!Tile.Polys || !rcBuildPolyMesh(Context, *Contours, Config.maxVertsPerPoly, *Tile.Polys))
    {
        return Tile.Failed("building polygons");
    }
    if (Tile.Polys->npolys == 0)
    {
        return false;
    }
    // Samples its heights from Compact, which therefore has to live until this step.
    Tile.Detail.reset(rcAllocPolyMeshDetail());
    if (!Tile.Detail || !rcBuildPolyMeshDetail(Context, *Tile.Polys, Compact, Config.detailSampleDist,
                                               Config.detailSampleMaxError, *Tile.Detail))
    {
        return Tile.Failed("building the detail mesh");
    }
    return true;
}

// The polygons with their areas' flags, packed into Detour's tile data.
TResult<void> FNavMesh::FBuilder::PackTile(FTileBuild& Tile, FTile& Out) const
{
    rcPolyMesh& Polys = *Tile.Polys;
    const rcPolyMeshDetail& Detail = *Tile.Detail;
    // Polygons refer to vertices by 16-bit index and dtCreateNavMeshData refuses this many;
    // testing here gives an error that names the count.
    if (Polys.nverts >= 0xFFFF)
    {
        return InvalidBuild(Tile.Where() + " has too many polygon vertices (" + std::to_string(Polys.nverts) +
                            ")");
    }
    for (int I = 0; I < Polys.npolys; ++I)
    {
        // Recast leaves the flags for the caller to fill, and Detour's query filters test them.
        // Each polygon's area id is used as an index into NavMesh->Areas.
        Polys.flags[I] = NavMesh->Areas[Polys.areas[I]].AreaFlags;
    }

    // Zeroed, so the off-mesh fields that are not set below mean no off-mesh connections. The
    // pointers refer to Polys and Detail, which must live until the data is created.
    dtNavMeshCreateParams Params{};
    Params.verts = Polys.verts;
    Params.vertCount = Polys.nverts;
    Params.polys = Polys.polys;
    Params.polyAreas = Polys.areas;
    Params.polyFlags = Polys.flags;
    Params.polyCount = Polys.npolys;
    Params.nvp = Polys.nvp;
    Params.detailMeshes = Detail.meshes;
    Params.detailVerts = Detail.verts;
    Params.detailVertsCount = Detail.nverts;
    Params.detailTris = Detail.tris;
    Params.detailTriCount = Detail.ntris;
    // World units, unlike the fields of the same names in Config, which count cells.
    Params.walkableHeight = Input.Agent.AgentHeight;
    Params.walkableRadius = Input.Agent.AgentRadius;
    Params.walkableClimb = Input.Agent.AgentStepHeight;
    Params.tileX = Tile.TileX;
    Params.tileY = Tile.TileY;
    // NavMeshTiles::Load accepts only layer 0, so the two must agree.
    Params.tileLayer = 0;
    // Taken from the polygon mesh, whose bounds exclude the border. Its vertices are relative to
    // these, so Config's wider bounds would shift the tile.
    rcVcopy(Params.bmin, Polys.bmin);
    rcVcopy(Params.bmax, Polys.bmax);
    Params.cs = Tile.Config.cs;
    Params.ch = Tile.Config.ch;
    Params.buildBvTree = true;
    unsigned char* Data = nullptr;
    int DataSize = 0;
    if (!dtCreateNavMeshData(&Params, &Data, &DataSize))
    {
        return InvalidBuild(Tile.Where() + ": Detour could not pack the polygons into a navmesh tile");
    }
    // Detour allocated the buffer, so it goes back through dtFree once Out holds a copy.
    Out.Data.assign(reinterpret_cast<const char*>(Data), static_cast<size_t>(DataSize));
    dtFree(Data);
    return TResult<void>::Ok();
}
