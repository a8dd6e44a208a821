// The stages of the crossing graph and of its query, each on its own, on a Detour mesh written by
// hand: three tiles of 10 x 10 units in a row, each two squares (west and east halves), so that
// the crossings, costs and corridors are known; and a fourth tile apart from the others, which
// no crossing reaches. Also the stored tiles' layout (NavMeshTiles.h) on the same tiles.

#include "Engine/AI/NavMeshTiles.h"
#include "Engine/AI/Portals/PortalCompaction.h"
#include "Engine/AI/Portals/PortalCorridor.h"
#include "Engine/AI/Portals/PortalCrossings.h"
#include "Engine/AI/Portals/PortalFunnel.h"
#include "Engine/AI/Portals/PortalHeap.h"
#include "Engine/AI/Portals/PortalStraightLine.h"
#include "Engine/AI/Portals/PortalTileIndex.h"
#include "Engine/AI/Portals/PortalTileSearch.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <utility>

using namespace NavPortals;

namespace
{
constexpr unsigned char PlainArea = 63;
constexpr unsigned char CostlyArea = 1; // the middle tile's east half
constexpr float CostlyCost = 3.f;
constexpr float CostlyEntering = 7.f;
constexpr unsigned short Wall = 0xFFFF;       // an edge without a neighbour
constexpr unsigned short WestPortal = 0x8000; // an edge on the tile's x- side, to the tile there
constexpr unsigned short EastPortal = 0x8002; // on the x+ side
constexpr int PolysPerTile = 2;

// Detour's data of the tile at grid cell (X, Y): two squares, west [0, 5] and east [5, 10] in x,
// [0, 10] in z, with portals to the west and east neighbours where asked.
FString MakeTile(int X, int Y, bool bWestPortal, bool bEastPortal, unsigned char EastArea)
{
    const unsigned short Verts[] = {0, 0, 0, 5, 0, 0, 10, 0, 0, 0, 0, 10, 5, 0, 10, 10, 0, 10};
    // Per polygon: 4 corners, then the neighbour across each edge (corner i to corner i + 1).
    const unsigned short Polys[] = {
        0,
        3,
        4,
        1,
        bWestPortal ? WestPortal : Wall,
        Wall,
        1,
        Wall, // west: x = 0, z = 10, x = 5, z = 0
        1,
        4,
        5,
        2,
        0,
        Wall,
        bEastPortal ? EastPortal : Wall,
        Wall, // east: x = 5, z = 10, x = 10, z = 0
    };
    const unsigned short Flags[] = {1, 1};
    const unsigned char Areas[] = {PlainArea, EastArea};
    dtNavMeshCreateParams Params{};
    Params.verts = Verts;
    Params.vertCount = 6;
    Params.polys = Polys;
    Params.polyFlags = Flags;
    Params.polyAreas = Areas;
    Params.polyCount = PolysPerTile;
    Params.nvp = 4;
    Params.walkableHeight = 2.f;
    Params.walkableRadius = 0.5f;
    Params.walkableClimb = 0.5f;
    Params.tileX = X;
    Params.tileY = Y;
    Params.bmin[0] = static_cast<float>(X) * 10.f;
    Params.bmin[2] = static_cast<float>(Y) * 10.f;
    Params.bmax[0] = Params.bmin[0] + 10.f;
    Params.bmax[1] = 1.f;
    Params.bmax[2] = Params.bmin[2] + 10.f;
    Params.cs = 1.f;
    Params.ch = 1.f;
    Params.buildBvTree = true;
    unsigned char* Data = nullptr;
    int Size = 0;
    EXPECT_TRUE(dtCreateNavMeshData(&Params, &Data, &Size));
    FString Bytes(reinterpret_cast<const char*>(Data), static_cast<size_t>(Size));
    dtFree(Data);
    return Bytes;
}

// Tiles (0, 0), (1, 0), (2, 0) joined west to east, the middle one's east half costly, and tile
// (0, 2) alone. Detour numbers them 0 to 3 in that order, so global polygon 2T + H is half H
// (0 west, 1 east) of tile T.
struct FHandMadeMesh
{
    TArray<FString> Tiles;
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> Mesh{dtAllocNavMesh(), dtFreeNavMesh};
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> Query{dtAllocNavMeshQuery(),
                                                                     dtFreeNavMeshQuery};

    FHandMadeMesh()
    {
        Tiles = {MakeTile(0, 0, false, true, PlainArea), MakeTile(1, 0, true, true, CostlyArea),
                 MakeTile(2, 0, true, false, PlainArea), MakeTile(0, 2, false, false, PlainArea)};
        dtNavMeshParams Params{};
        Params.tileWidth = 10.f;
        Params.tileHeight = 10.f;
        Params.maxTiles = 4;
        Params.maxPolys = 1 << 20;
        EXPECT_FALSE(dtStatusFailed(Mesh->init(&Params)));
        for (FString& Tile : Tiles)
        {
            // Detour links the tile inside its data, which stays ours (no DT_TILE_FREE_DATA).
            EXPECT_FALSE(dtStatusFailed(Mesh->addTile(reinterpret_cast<unsigned char*>(Tile.data()),
                                                      static_cast<int>(Tile.size()), 0, 0, nullptr)));
        }
        EXPECT_FALSE(dtStatusFailed(Query->init(Mesh.get(), 256)));
    }
    uint32 Ref(int Tile, int Half) const
    {
        return Mesh->getPolyRefBase(std::as_const(*Mesh).getTile(Tile)) | static_cast<uint32>(Half);
    }
};

FAreaCosts Costs()
{
    FAreaCosts Costs;
    Costs.Cost[PlainArea] = 1.f;
    Costs.Cost[CostlyArea] = CostlyCost;
    Costs.Entering[CostlyArea] = CostlyEntering;
    return Costs;
}

// Every stage of the build on the hand-made mesh, as FNavPortalGraph runs them (one thread).
struct FBuiltGraph
{
    FHandMadeMesh Hand;
    FGraphTables Tables;
    FEdgeRoom Room;
    FBuiltGraph()
    {
        Tables.Costs = {Costs(), SmallestCost(Costs())};
        CollectPolygons(*Hand.Mesh, Tables.Polygons);
        EXPECT_TRUE(CollectLinks(*Hand.Mesh, Tables.Polygons, Tables.Links, Tables.Crossings));
        IndexCrossingsByTile(*Hand.Mesh, Tables.Polygons, Tables.Crossings);
        LayOutSearches(*Hand.Mesh, Tables.Polygons, Tables.Crossings, Tables.Searches, Room);
        LayOutLinkTrees(*Hand.Mesh, Tables.Polygons, Tables.Links, Tables.Crossings, Tables.Searches);
        const FMeshTables View = MeshTables();
        FTileSearch Search = MakeTileSearch(View);
        for (size_t N = 0; N < Tables.Crossings.Nodes.size(); ++N)
        {
            SearchCrossing(View, Search, N, Tables.Searches, Room);
        }
        CompactEdges(Room, Tables.Crossings.Nodes.size(), Tables.Edges);
        WriteEdgeRuns(View, Tables.Searches, 0, Tables.Crossings.Nodes.size(), Tables.Edges);
    }
    FMeshTables MeshTables() const
    {
        return {*Hand.Mesh, Tables.Costs, Tables.Polygons, Tables.Links, Tables.Crossings};
    }
    // The crossing from global polygon From to To.
    int32 Crossing(int32 From, int32 To) const
    {
        for (size_t N = 0; N < Tables.Crossings.Nodes.size(); ++N)
        {
            if (Tables.Crossings.Nodes[N].From == From && Tables.Crossings.Nodes[N].To == To)
            {
                return static_cast<int32>(N);
            }
        }
        ADD_FAILURE() << "no crossing from " << From << " to " << To;
        return 0;
    }
};
} // namespace

TEST(NavPortalStages, CollectingFindsThePolygonsLinksAndCrossings)
{
    const FHandMadeMesh Hand;
    FPolygonTable Polygons;
    CollectPolygons(*Hand.Mesh, Polygons);
    EXPECT_EQ(Polygons.UsedTiles, 4);
    EXPECT_EQ(Polygons.MostPolys, PolysPerTile);
    ASSERT_EQ(Polygons.PolyRefs.size(), 8u);
    for (int Tile = 0; Tile < 4; ++Tile)
    {
        EXPECT_EQ(Polygons.TileInfos[static_cast<size_t>(Tile)].FirstPoly, Tile * PolysPerTile);
        EXPECT_EQ(Polygons.PolyRefs[static_cast<size_t>(Tile * PolysPerTile + 1)], Hand.Ref(Tile, 1));
    }
    EXPECT_EQ(Polygons.TileInfos[3].Y, 2);
    EXPECT_EQ(Polygons.PolyAreas[3], CostlyArea);

    FLinkTable Links;
    FCrossingTable Crossings;
    ASSERT_TRUE(CollectLinks(*Hand.Mesh, Polygons, Links, Crossings));
    // Two crossings each way between neighbours, at the middles of x = 10 and x = 20.
    struct FExpected
    {
        int32 From, To;
        float X;
    };
    const FExpected Expected[] = {{1, 2, 10.f}, {2, 1, 10.f}, {3, 4, 20.f}, {4, 3, 20.f}};
    ASSERT_EQ(Crossings.Nodes.size(), std::size(Expected));
    for (size_t N = 0; N < std::size(Expected); ++N)
    {
        const FNode& Node = Crossings.Nodes[N];
        EXPECT_EQ(Node.From, Expected[N].From) << N;
        EXPECT_EQ(Node.To, Expected[N].To) << N;
        EXPECT_FLOAT_EQ(Node.Pos[0], Expected[N].X) << N;
        EXPECT_FLOAT_EQ(Node.Pos[2], 5.f) << N;
        EXPECT_EQ(Crossings.NodePoints[N][0], Node.Pos[0]);
        EXPECT_EQ(Node.Portal.AreaChange, (Node.From == 3) != (Node.To == 3) ? 1 : 0) << N;
    }
    // Inside each tile, west and east link both ways across x = 5.
    ASSERT_EQ(Links.Forward.size(), 8u);
    for (size_t Poly = 0; Poly < 8; ++Poly)
    {
        ASSERT_EQ(Links.ForwardStart[Poly + 1] - Links.ForwardStart[Poly], 1) << Poly;
        const FLocalLink& Link = Links.Forward[static_cast<size_t>(Links.ForwardStart[Poly])];
        EXPECT_EQ(Link.Other, Poly % 2 == 0 ? 1 : 0) << Poly;
        EXPECT_FLOAT_EQ(Link.Mid[0], static_cast<float>(Poly / 2 == 3 ? 0 : Poly / 2) * 10.f + 5.f) << Poly;
        const FPortal& Portal = Links.LinkPortals[static_cast<size_t>(Links.ForwardStart[Poly])];
        EXPECT_EQ(Portal.From, Poly % 2);
        EXPECT_EQ(Portal.To, 1 - Poly % 2);
    }
    EXPECT_EQ(Links.TileLinkBase[2], 4);
}

TEST(NavPortalStages, IndexingListsTheCrossingsByTile)
{
    const FHandMadeMesh Hand;
    FPolygonTable Polygons;
    CollectPolygons(*Hand.Mesh, Polygons);
    FLinkTable Links;
    FCrossingTable Crossings;
    ASSERT_TRUE(CollectLinks(*Hand.Mesh, Polygons, Links, Crossings));
    IndexCrossingsByTile(*Hand.Mesh, Polygons, Crossings);
    // Crossings 0: 1 -> 2, 1: 2 -> 1, 2: 3 -> 4, 3: 4 -> 3.
    const std::vector<int32> ExitsOf[] = {{0}, {1, 2}, {3}, {}};
    const std::vector<int32> EntriesOf[] = {{1}, {0, 3}, {2}, {}};
    for (size_t Tile = 0; Tile < 4; ++Tile)
    {
        EXPECT_EQ(std::vector<int32>(Crossings.Exits.begin() + Crossings.ExitStart[Tile],
                                     Crossings.Exits.begin() + Crossings.ExitStart[Tile + 1]),
                  ExitsOf[Tile])
            << Tile;
        EXPECT_EQ(std::vector<int32>(Crossings.Entries.begin() + Crossings.EntryStart[Tile],
                                     Crossings.Entries.begin() + Crossings.EntryStart[Tile + 1]),
                  EntriesOf[Tile])
            << Tile;
    }
    EXPECT_EQ(Crossings.ExitSlot, (TArray<int32>{0, 0, 1, 0}));
    EXPECT_EQ(Crossings.EntrySlot, (TArray<int32>{0, 0, 0, 1}));
    EXPECT_EQ(Crossings.MostEntries, 2u);

    FSearchTable Searches;
    FEdgeRoom Room;
    LayOutSearches(*Hand.Mesh, Polygons, Crossings, Searches, Room);
    EXPECT_EQ(Searches.Trees.size(), 4u * PolysPerTile);
    // Goal rows: a join per polygon and crossing into the tile (1 + 2 + 1), all unreached.
    EXPECT_EQ(Searches.GoalRows.size(), 8u);
    EXPECT_EQ(Searches.GoalRowStart[2], 2 + 4);
    EXPECT_EQ(Searches.GoalRows[0].Cost, Unreached);
    // Room for an edge to every crossing out of the tile entered: 2, 1, 1, 2.
    EXPECT_EQ(Room.Start, (TArray<int32>{0, 2, 3, 4, 6}));
}

TEST(NavPortalStages, TileSearchCostsByTheAreasAndFillsTreesRowsAndEdges)
{
    const FBuiltGraph Graph;
    const FGraphTables& Tables = Graph.Tables;
    // A search of the middle tile from its west half at x = 10: the east half is entered at its
    // portal's middle (x = 15) for 5 units of plain floor and the costly area's entering cost.
    FTileSearch Search = MakeTileSearch(Graph.MeshTables());
    const float From[3] = {10.f, 0.f, 5.f};
    SearchTile(Graph.MeshTables(), Search, 1, 0, From, false);
    EXPECT_FLOAT_EQ(Search.Cost[0], 0.f);
    EXPECT_FLOAT_EQ(Search.Cost[1], 5.f + CostlyEntering);
    EXPECT_FLOAT_EQ(Search.Pos[3], 15.f);
    EXPECT_EQ(Search.Parent[0], NoParent);
    // Backward towards the east half at x = 20: the route leaves the west half at x = 15 and
    // crosses 5 units of the costly area after entering it.
    const float To[3] = {20.f, 0.f, 5.f};
    SearchTile(Graph.MeshTables(), Search, 1, 1, To, true);
    EXPECT_FLOAT_EQ(Search.Cost[1], 0.f);
    EXPECT_FLOAT_EQ(Search.Cost[0], 5.f * CostlyCost + CostlyEntering);

    // What SearchCrossing kept of the crossing into the middle tile from the west (1 -> 2).
    const int32 Entering = Graph.Crossing(1, 2);
    const int32 East = Graph.Crossing(3, 4), West = Graph.Crossing(2, 1);
    const FJoin& GoalEast = GoalRow(Tables.Crossings, Tables.Searches, 1, 1)[0];
    EXPECT_FLOAT_EQ(GoalEast.Cost, 5.f + CostlyEntering);
    EXPECT_FLOAT_EQ(GoalEast.Point[0], 15.f);
    const FTreeStep& Step =
        Tables.Searches.Trees[static_cast<size_t>(Tables.Searches.TreeStart[Entering]) + 1];
    EXPECT_NE(Step.Link, NoParent);
    EXPECT_EQ(Step.Next, 0) << "the east half is reached from the west half";
    // Its edges: on to the east neighbour (the east half's 5 costly units after it) and back west
    // at no cost (the same portal).
    ASSERT_EQ(Tables.Edges.EdgeStart[static_cast<size_t>(Entering) + 1] - Tables.Edges.EdgeStart[Entering],
              2);
    for (int32 E = Tables.Edges.EdgeStart[Entering]; E < Tables.Edges.EdgeStart[Entering + 1]; ++E)
    {
        const FEdge& Edge = Tables.Edges.Edges[static_cast<size_t>(E)];
        EXPECT_TRUE(Edge.To == East || Edge.To == West);
        EXPECT_FLOAT_EQ(Edge.Cost, Edge.To == East ? 5.f + CostlyEntering + 5.f * CostlyCost : 0.f);
    }
    // The start row of the west tile's west half for its one exit: 5 units to x = 5, 5 more to
    // the exit at x = 10.
    EXPECT_FLOAT_EQ(StartRow(Tables.Crossings, Tables.Searches, 0, 0)[0].Cost, 5.f);
    EXPECT_FLOAT_EQ(StartRow(Tables.Crossings, Tables.Searches, 0, 0)[0].Point[0], 5.f);
}

// One tile where the route into a large polygon matters: a narrow strip down the west side, in
// two squares (north [0, 5] and south [5, 10] in z, [0, 1] in x), and east of it a large costly
// polygon that both squares open into. From the strip's north end, the large polygon is cheapest
// entered at once, by the north square's side; a route on to its south-west corner is cheaper
// down the strip and in by the south square's side. A search that kept one way into each
// polygon would send every route through the north way.
TEST(NavPortalStages, TileSearchKeepsEachWayIntoAPolygon)
{
    const unsigned short Verts[] = {0, 0, 0, 1, 0, 0,  10, 0, 0,  0,  0, 5,
                                    1, 0, 5, 0, 0, 10, 1,  0, 10, 10, 0, 10};
    constexpr unsigned short None = 0xFFFF;
    // Per polygon: 5 corners (unused ones None), then the neighbour across each edge.
    const unsigned short Polys[] = {
        0, 3, 4, 1, None, Wall, 2,    1,    Wall, None, // north square: x = 0, z = 5, x = 1, z = 0
        1, 4, 6, 7, 2,    0,    2,    Wall, Wall, Wall, // the large polygon, east of x = 1
        3, 5, 6, 4, None, Wall, Wall, 1,    0,    None, // south square: x = 0, z = 10, x = 1, z = 5
    };
    const unsigned short Flags[] = {1, 1, 1};
    const unsigned char Areas[] = {PlainArea, CostlyArea, PlainArea};
    dtNavMeshCreateParams Params{};
    Params.verts = Verts;
    Params.vertCount = 8;
    Params.polys = Polys;
    Params.polyFlags = Flags;
    Params.polyAreas = Areas;
    Params.polyCount = 3;
    Params.nvp = 5;
    Params.walkableHeight = 2.f;
    Params.walkableRadius = 0.5f;
    Params.walkableClimb = 0.5f;
    Params.bmax[0] = 10.f;
    Params.bmax[1] = 1.f;
    Params.bmax[2] = 10.f;
    Params.cs = 1.f;
    Params.ch = 1.f;
    Params.buildBvTree = true;
    unsigned char* Data = nullptr;
    int Size = 0;
    ASSERT_TRUE(dtCreateNavMeshData(&Params, &Data, &Size));
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> Mesh{dtAllocNavMesh(), dtFreeNavMesh};
    dtNavMeshParams MeshParams{};
    MeshParams.tileWidth = 10.f;
    MeshParams.tileHeight = 10.f;
    MeshParams.maxTiles = 1;
    MeshParams.maxPolys = 1 << 20;
    ASSERT_FALSE(dtStatusFailed(Mesh->init(&MeshParams)));
    ASSERT_FALSE(dtStatusFailed(Mesh->addTile(Data, Size, DT_TILE_FREE_DATA, 0, nullptr)));

    const FCostModel Model{Costs(), SmallestCost(Costs())};
    FPolygonTable Polygons;
    CollectPolygons(*Mesh, Polygons);
    FLinkTable Links;
    FCrossingTable Crossings;
    ASSERT_TRUE(CollectLinks(*Mesh, Polygons, Links, Crossings));
    const FMeshTables View{*Mesh, Model, Polygons, Links, Crossings};
    const auto LinkOf = [&](int32 From, int32 To)
    {
        for (int32 L = Links.ForwardStart[static_cast<size_t>(From)];
             L < Links.ForwardStart[static_cast<size_t>(From) + 1]; ++L)
        {
            if (Links.Forward[static_cast<size_t>(L)].Other == To)
            {
                return static_cast<size_t>(Links.Forward[static_cast<size_t>(L)].Link);
            }
        }
        ADD_FAILURE() << "no link from " << From << " to " << To;
        return size_t{0};
    };

    FTileSearch Search = MakeTileSearch(View);
    const float From[3] = {0.5f, 0.f, 0.5f};
    SearchTile(View, Search, 0, 0, From, false);
    const float North = std::sqrt(0.25f + 4.f) + CostlyEntering;          // in at (1, 2.5)
    const float South = 4.5f + std::sqrt(0.25f + 6.25f) + CostlyEntering; // by (0.5, 5), in at (1, 7.5)
    EXPECT_FLOAT_EQ(Search.Cost[1], North) << "the polygon's own cost: its cheapest way in";
    EXPECT_EQ(Search.Parent[1], LinkOf(0, 1));
    EXPECT_FLOAT_EQ(Search.StateCost[LinkOf(0, 1)], North);
    EXPECT_FLOAT_EQ(Search.StateCost[LinkOf(2, 1)], South) << "the south way in is kept beside it";
    EXPECT_EQ(Search.StateParent[LinkOf(2, 1)], LinkOf(0, 2));
    EXPECT_FLOAT_EQ(Search.StatePos[LinkOf(2, 1) * 3 + 2], 7.5f);
}

TEST(NavPortalStages, CompactionKeepsEachEdgesCorridorWithItsPortals)
{
    const FBuiltGraph Graph;
    const FGraphTables& Tables = Graph.Tables;
    // An edge to every exit of the tile entered (the floor reaches them all): 2 + 1 + 1 + 2.
    EXPECT_EQ(Tables.Edges.Edges.size(), 6u);
    const int32 Entering = Graph.Crossing(1, 2), East = Graph.Crossing(3, 4);
    int32 Edge = Tables.Edges.EdgeStart[Entering];
    while (Tables.Edges.Edges[static_cast<size_t>(Edge)].To != East)
    {
        ++Edge;
    }
    // Through the middle tile: its west half left at x = 15, its east half left by the crossing
    // at x = 20.
    const int32 First = Tables.Edges.RunStart[static_cast<size_t>(Edge)];
    ASSERT_EQ(Tables.Edges.RunStart[static_cast<size_t>(Edge) + 1] - First, 2);
    const FRunStep& West = Tables.Edges.Runs[static_cast<size_t>(First)];
    const FRunStep& EastHalf = Tables.Edges.Runs[static_cast<size_t>(First) + 1];
    EXPECT_EQ(West.Ref, Graph.Hand.Ref(1, 0));
    EXPECT_EQ(EastHalf.Ref, Graph.Hand.Ref(1, 1));
    EXPECT_FLOAT_EQ(West.Portal.Left[0], 15.f);
    EXPECT_FLOAT_EQ(West.Portal.Right[0], 15.f);
    EXPECT_EQ(West.Portal.AreaChange, 1);
    EXPECT_FLOAT_EQ(EastHalf.Portal.Left[0], 20.f);
    EXPECT_EQ(EastHalf.Portal.AreaChange, 1);
}

TEST(NavPortalStages, CorridorRunsThroughTheTilesOrIsUnreachableOrTruncated)
{
    FBuiltGraph Graph;
    FCorridorSearch Search;
    PrepareCorridorSearch(Graph.Tables, 16, Search);
    const dtNavMesh& Mesh = *Graph.Hand.Mesh;
    const float Start[3] = {2.f, 0.f, 5.f}, Goal[3] = {28.f, 0.f, 5.f}, Alone[3] = {5.f, 0.f, 25.f};
    uint32 Polys[16] = {};
    int32 Count = 0;
    ASSERT_EQ(FindCorridor(Mesh, Graph.Tables, Search, Graph.Hand.Ref(0, 0), Start, Graph.Hand.Ref(2, 1),
                           Goal, Polys, 16, Count),
              ECorridor::Found);
    ASSERT_EQ(Count, 6);
    for (int32 I = 0; I < Count; ++I)
    {
        EXPECT_EQ(Polys[I], Graph.Hand.Ref(I / 2, I % 2)) << I;
    }
    // The portal out of each polygon: x = 5, 10, ..., 25.
    for (int32 I = 0; I + 1 < Count; ++I)
    {
        EXPECT_FLOAT_EQ(Search.CorridorPortals[static_cast<size_t>(I)]->Left[0],
                        5.f * static_cast<float>(I + 1))
            << I;
    }
    // The other way, the same polygons reversed.
    ASSERT_EQ(FindCorridor(Mesh, Graph.Tables, Search, Graph.Hand.Ref(2, 1), Goal, Graph.Hand.Ref(0, 0),
                           Start, Polys, 16, Count),
              ECorridor::Found);
    EXPECT_EQ(Count, 6);
    EXPECT_EQ(Polys[5], Graph.Hand.Ref(0, 0));

    EXPECT_EQ(FindCorridor(Mesh, Graph.Tables, Search, Graph.Hand.Ref(0, 0), Start, Graph.Hand.Ref(3, 0),
                           Alone, Polys, 16, Count),
              ECorridor::Unreachable);
    EXPECT_EQ(Count, 0);

    for (const int32 Room : {1, 2, 3, 5})
    {
        ASSERT_EQ(FindCorridor(Mesh, Graph.Tables, Search, Graph.Hand.Ref(0, 0), Start, Graph.Hand.Ref(2, 1),
                               Goal, Polys, Room, Count),
                  ECorridor::Truncated)
            << Room;
        EXPECT_EQ(Count, Room);
        EXPECT_EQ(Polys[Room - 1], Graph.Hand.Ref((Room - 1) / 2, (Room - 1) % 2)) << Room;
    }
}

TEST(NavPortalStages, FunnelGivesDetoursStraightPathWithAreaCrossings)
{
    FBuiltGraph Graph;
    FCorridorSearch Search;
    PrepareCorridorSearch(Graph.Tables, 16, Search);
    const dtNavMeshQuery& Query = *Graph.Hand.Query;
    uint32 Polys[16] = {};
    int32 Count = 0;
    // Straight across (no corner) and from corner to corner of the strip.
    const float Pairs[][2][3] = {{{2.f, 0.f, 5.f}, {28.f, 0.f, 5.f}},
                                 {{0.5f, 0.f, 9.5f}, {29.5f, 0.f, 0.5f}}};
    for (const auto& [Start, Goal] : Pairs)
    {
        ASSERT_EQ(FindCorridor(*Graph.Hand.Mesh, Graph.Tables, Search, Graph.Hand.Ref(0, 0), Start,
                               Graph.Hand.Ref(2, 1), Goal, Polys, 16, Count),
                  ECorridor::Found);
        float Points[16 * 3], DetourPoints[16 * 3];
        uint8 Flags[16], DetourFlags[16];
        uint32 Refs[16], DetourRefs[16];
        int32 PointCount = 0;
        int DetourCount = 0;
        ASSERT_TRUE(StraightenCorridor(Query, Search.CorridorPortals, Start, Goal, Polys, Count, Points,
                                       Flags, Refs, 16, PointCount));
        ASSERT_FALSE(dtStatusFailed(Query.findStraightPath(Start, Goal, Polys, Count, DetourPoints,
                                                           DetourFlags, DetourRefs, &DetourCount, 16,
                                                           DT_STRAIGHTPATH_AREA_CROSSINGS)));
        // Start, into the costly area at x = 15, out of it at x = 20, the goal.
        ASSERT_EQ(PointCount, 4);
        ASSERT_EQ(PointCount, DetourCount);
        for (int32 I = 0; I < PointCount; ++I)
        {
            EXPECT_EQ(Flags[I], DetourFlags[I]) << I;
            EXPECT_EQ(Refs[I], DetourRefs[I]) << I;
            for (int K = 0; K < 3; ++K)
            {
                EXPECT_EQ(Points[I * 3 + K], DetourPoints[I * 3 + K]) << I << " " << K;
            }
        }
        EXPECT_EQ(Refs[1], Graph.Hand.Ref(1, 1)) << "the point where the costly area starts lies in it";
        // Too little room: refused, as Detour refuses it.
        EXPECT_FALSE(StraightenCorridor(Query, Search.CorridorPortals, Start, Goal, Polys, Count, Points,
                                        Flags, Refs, 3, PointCount));
    }
    // A corridor longer than the portals kept for it is refused.
    float Points[3 * 3];
    uint8 Flags[3];
    uint32 Refs[3];
    int32 PointCount = 0;
    EXPECT_FALSE(
        StraightenCorridor(Query, std::span<const FPortalPoints* const>(Search.CorridorPortals.data(), 2),
                           Pairs[0][0], Pairs[0][1], Polys, Count, Points, Flags, Refs, 3, PointCount));
}

TEST(NavPortalStages, StraightLineIsTakenWhereNoRouteCostsLess)
{
    // The line from the first tile to the third crosses the middle tile's east half: taken only
    // when that half costs what the plain floor does and nothing to enter.
    FBuiltGraph Graph;
    const dtNavMeshQuery& Query = *Graph.Hand.Query;
    const dtQueryFilter Filter;
    const float Start[3] = {2.f, 0.f, 5.f}, Goal[3] = {28.f, 0.f, 3.f}, Alone[3] = {5.f, 0.f, 25.f};
    struct FCase
    {
        const char* Name;
        float Cost;
        float Entering;
        bool bTaken;
    };
    const FCase Cases[] = {
        {"a dearer area on the line", CostlyCost, 0.f, false},
        {"an area that costs to enter", 1.f, CostlyEntering, false},
        {"plain all the way", 1.f, 0.f, true},
    };
    uint32 Polys[16] = {};
    int32 Count = 0;
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Graph.Tables.Costs.AreaCosts.Cost[CostlyArea] = Case.Cost;
        Graph.Tables.Costs.AreaCosts.Entering[CostlyArea] = Case.Entering;
        Graph.Tables.Costs.MinCost = SmallestCost(Graph.Tables.Costs.AreaCosts);
        ASSERT_EQ(FindStraightCorridor(Query, Filter, Graph.Tables, Graph.Hand.Ref(0, 0), Start,
                                       Graph.Hand.Ref(2, 1), Goal, Polys, 16, Count),
                  Case.bTaken);
        if (Case.bTaken)
        {
            ASSERT_EQ(Count, 6);
            for (int32 I = 0; I < Count; ++I)
            {
                EXPECT_EQ(Polys[I], Graph.Hand.Ref(I / 2, I % 2)) << I;
            }
        }
    }
    // Plain floor, but no line: a goal no floor joins, a goal polygon the line does not end in, and
    // more polygons than the room for them.
    EXPECT_FALSE(FindStraightCorridor(Query, Filter, Graph.Tables, Graph.Hand.Ref(0, 0), Start,
                                      Graph.Hand.Ref(3, 0), Alone, Polys, 16, Count));
    EXPECT_FALSE(FindStraightCorridor(Query, Filter, Graph.Tables, Graph.Hand.Ref(0, 0), Start,
                                      Graph.Hand.Ref(2, 0), Goal, Polys, 16, Count));
    EXPECT_FALSE(FindStraightCorridor(Query, Filter, Graph.Tables, Graph.Hand.Ref(0, 0), Start,
                                      Graph.Hand.Ref(2, 1), Goal, Polys, 5, Count));
}

TEST(NavPortalStages, HeapGivesKeysInOrderOfTotalThenNode)
{
    std::mt19937 Random(7);
    std::uniform_real_distribution<float> Total(-10.f, 1000.f);
    TArray<uint64> Heap;
    Heap.reserve(512);
    std::vector<std::pair<float, int32>> Pushed;
    for (int32 Round = 0; Round < 4; ++Round)
    {
        for (int32 I = 0; I < 100; ++I)
        {
            // Some equal totals, so the node decides.
            const float Value = I % 10 == 0 ? 5.f : Total(Random);
            Pushed.emplace_back(Value, I + Round * 100);
            HeapPush(Heap, HeapKey(Value, I + Round * 100));
        }
        std::sort(Pushed.begin(), Pushed.end());
        // Take half; the rest stays for the next round's pushes.
        for (size_t I = 0; I < Pushed.size() / 2; ++I)
        {
            ASSERT_EQ(HeapNode(HeapPop(Heap)), Pushed[I].second) << Round << " " << I;
        }
        Pushed.erase(Pushed.begin(), Pushed.begin() + static_cast<std::ptrdiff_t>(Pushed.size() / 2));
    }
    for (const auto& [Value, Node] : Pushed)
    {
        ASSERT_EQ(HeapNode(HeapPop(Heap)), Node);
    }
    EXPECT_TRUE(Heap.empty());
}

TEST(NavMeshTilesLayout, SavedTilesLoadBackAndBadLayoutsAreRefused)
{
    const FHandMadeMesh Hand;
    NavMeshTiles::FGrid Grid;
    Grid.TileBits = 2;
    Grid.PolyBits = 20;
    Grid.Origin = {0.f, 0.f, 0.f};
    Grid.TileSize = 10.f;
    Grid.CellSize = 1.f;
    // The tiles as built, before Detour linked its copies.
    const TArray<NavMeshTiles::FTile> Tiles = {{0, 0, MakeTile(0, 0, false, true, PlainArea)},
                                               {1, 0, MakeTile(1, 0, true, false, PlainArea)}};
    const FString Bytes = NavMeshTiles::Save(Grid, Tiles);

    NavMeshTiles::FGrid Loaded = Grid;
    Loaded.TileBits = Loaded.PolyBits = 0;
    TArray<NavMeshTiles::FTile> Back;
    ASSERT_TRUE(NavMeshTiles::Load(Bytes, 22, Loaded, Back));
    EXPECT_EQ(Loaded.TileBits, 2);
    EXPECT_EQ(Loaded.PolyBits, 20);
    ASSERT_EQ(Back.size(), 2u);
    EXPECT_EQ(Back[1].X, 1);
    EXPECT_EQ(Back[1].Data, Tiles[1].Data);
    EXPECT_EQ(NavMeshTiles::ExpectedTileSize(*reinterpret_cast<const dtMeshHeader*>(Back[0].Data.data())),
              Back[0].Data.size());

    // Each refused, and the grid's bits and the tiles left as they were.
    FString Misplaced = Bytes;
    Misplaced[4 + 4 + 12 + 4 + 4 + 4] = 5; // the first tile's X, against its header's 0
    NavMeshTiles::FGrid OtherCell = Grid;
    OtherCell.CellSize = 2.f;
    const struct
    {
        const char* What;
        FString Bytes;
        NavMeshTiles::FGrid Grid;
        int32 TileAndPolyBits;
    } Refused[] = {
        {"truncated", Bytes.substr(0, Bytes.size() - 1), Grid, 22},
        {"a byte too many", Bytes + "x", Grid, 22},
        {"empty", FString(), Grid, 22},
        {"another grid's", Bytes, OtherCell, 22},
        {"bits of other references", Bytes, Grid, 24},
        {"a tile in the wrong cell", Misplaced, Grid, 22},
    };
    for (const auto& Case : Refused)
    {
        NavMeshTiles::FGrid Into = Case.Grid;
        Into.TileBits = Into.PolyBits = 0;
        TArray<NavMeshTiles::FTile> Kept = {{7, 7, "kept"}};
        EXPECT_FALSE(NavMeshTiles::Load(Case.Bytes, Case.TileAndPolyBits, Into, Kept)) << Case.What;
        EXPECT_EQ(Into.TileBits, 0) << Case.What;
        ASSERT_EQ(Kept.size(), 1u) << Case.What;
        EXPECT_EQ(Kept[0].Data, "kept") << Case.What;
    }
}
