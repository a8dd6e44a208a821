// The tiled build: paths across tile borders, areas on a border, rotated boxes, the same tiles
// whatever the number of threads, and the navmesh cache (reload, refused files, racing writers).

#include "Engine/AI/NavMesh.h"
#include "Engine/AI/NavMeshCache.h"
#include "Engine/Core/WorkerPool.h"
#include "NavTestAreas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
FOrientedBox Solid(float MinX, float MinY, float MinZ, float MaxX, float MaxY, float MaxZ)
{
    return FOrientedBox::FromBox(FBox(FVector(MinX, MinY, MinZ), FVector(MaxX, MaxY, MaxZ)));
}

// A floor 40 m long and 8 m wide in tiles of 64 cells (64 x 34 / 3 cm = 7.25 m): six tiles
// along the path. A wall with a gap, a pillar, a step and a turned wall on the way, and a jump
// strip across the border between the third and fourth tiles (X = 3 x 725.3 = 2176).
constexpr float TileSide = 64.f * 34.f / 3.f;

FNavMeshBuildInput TiledLevel()
{
    FNavMeshBuildInput Input;
    Input.TileSizeCells = 64;
    Input.BlockingBoxes = {
        Solid(0, -400, -50, 4000, 400, 0),    // floor
        Solid(1000, -400, 0, 1050, 200, 300), // wall, open at the north side
        Solid(3000, -100, 0, 3200, 100, 300), // pillar
        Solid(3400, -400, 0, 3500, -200, 40), // a step, climbable
    };
    // A wall turned 45 degrees about Z, standing on the floor.
    Input.BlockingBoxes.push_back({FVector(1600, -250, 150), FVector(100, 20, 150), FRotator(0, 45, 0)});
    Input.AreaBoxes = {{FBox(FVector(3 * TileSide - 100, -500, -20), FVector(3 * TileSide + 100, 500, 20)),
                        UTestJumpArea::StaticClass()}};
    return Input;
}

constexpr FVector West(200.f, 0.f, 88.f);
constexpr FVector East(3800.f, 0.f, 88.f);

std::unique_ptr<FNavMesh> BuildOrFail(const FNavMeshBuildInput& Input,
                                      const FNavMeshBuildOptions& Options = {})
{
    auto Built = FNavMesh::Build(Input, Options);
    EXPECT_TRUE(Built.IsOk()) << Built.GetError();
    return Built ? std::move(Built.GetValue()) : nullptr;
}

// A fresh folder under the system's temporary folder, removed afterwards.
class FTempFolder
{
public:
    FTempFolder()
    {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        Path = fs::temp_directory_path() /
               ("umbrix-navcache-" + std::to_string(::getpid()) + "-" + Info->name());
        fs::remove_all(Path);
        fs::create_directories(Path);
    }
    ~FTempFolder() { fs::remove_all(Path); }
    fs::path Path;
};

std::string ReadFile(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}
void WriteFile(const fs::path& Path, const std::string& Bytes)
{
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Bytes;
}
std::vector<fs::path> FilesIn(const fs::path& Folder)
{
    std::vector<fs::path> Files;
    for (const auto& Entry : fs::directory_iterator(Folder))
    {
        Files.push_back(Entry.path());
    }
    return Files;
}

void ExpectSamePath(const FNavigationPath& A, const FNavigationPath& B)
{
    ASSERT_EQ(A.Num(), B.Num());
    for (int32 I = 0; I < A.Num(); ++I)
    {
        EXPECT_EQ(A.PathPoints[static_cast<size_t>(I)].Location,
                  B.PathPoints[static_cast<size_t>(I)].Location);
        EXPECT_EQ(A.PathPoints[static_cast<size_t>(I)].Flags, B.PathPoints[static_cast<size_t>(I)].Flags);
        EXPECT_EQ(A.PathPoints[static_cast<size_t>(I)].NodeRef, B.PathPoints[static_cast<size_t>(I)].NodeRef);
    }
    EXPECT_EQ(A.Cost, B.Cost);
}
} // namespace

TEST(NavMeshTiles, PathCrossesTileBordersAndAJumpStripOnABorder)
{
    auto NavMesh = BuildOrFail(TiledLevel());
    ASSERT_NE(NavMesh, nullptr);
    EXPECT_GE(NavMesh->GetTileCount(), 6 * 2) << "six tiles along the floor, two across";
    EXPECT_NEAR(NavMesh->GetTileSize(), TileSide, 0.01f);

    FNavigationPath Path;
    auto Found = NavMesh->FindPath(West, East, Path);
    ASSERT_TRUE(Found) << Found.GetError();
    EXPECT_EQ(NavMesh->GetLastSearch(), FNavMesh::ESearch::Tiles) << "five tiles apart: the coarse search";
    EXPECT_FALSE(Path.bIsPartial);
    EXPECT_NEAR(Path.GetEndLocation().X, East.X, 1.f);
    int32 JumpPoints = 0;
    for (const FNavPathPoint& Point : Path.PathPoints)
    {
        if (Point.HasAreaFlag(NavTestFlag::Jump))
        {
            ++JumpPoints;
            EXPECT_NEAR(Point.Location.X, 3 * TileSide - 100.f, 15.f)
                << "the jump segment starts at the strip";
        }
    }
    EXPECT_EQ(JumpPoints, 1) << "one segment crosses the strip, though it lies in two tiles";
    EXPECT_GT(Path.GetLength(), East.X - West.X) << "the path bends through the gap in the wall";
}

namespace
{
// The tiled level with obstacles scattered over it, so that routes between tiles must choose.
FNavMeshBuildInput ClutteredLevel()
{
    FNavMeshBuildInput Input = TiledLevel();
    std::mt19937 Random(17);
    std::uniform_real_distribution<float> Along(100.f, 3900.f), Across(-350.f, 350.f);
    for (int I = 0; I < 40; ++I)
    {
        const float X = Along(Random), Y = Across(Random);
        Input.BlockingBoxes.push_back({FVector(X, Y, 100.f), FVector(30.f, 15.f, 100.f),
                                       FRotator(0.f, static_cast<float>(I) * 17.f, 0.f)});
    }
    return Input;
}
} // namespace

TEST(NavMeshTiles, CoarseSearchCostsAboutWhatDetoursDoes)
{
    auto NavMesh = BuildOrFail(ClutteredLevel());
    ASSERT_NE(NavMesh, nullptr);
    ASSERT_GT(NavMesh->GetCrossingCount(), 0);
    std::mt19937 Random(5);
    std::uniform_real_distribution<float> Along(50.f, 3950.f), Across(-350.f, 350.f);
    int32 Compared = 0;
    FNavigationPath Coarse, Direct;
    for (int I = 0; I < 200; ++I)
    {
        FVector From, To;
        if (!NavMesh->ProjectPoint(FVector(Along(Random), Across(Random), 88.f), From) ||
            !NavMesh->ProjectPoint(FVector(Along(Random), Across(Random), 88.f), To))
        {
            continue;
        }
        const TResult<void> ByTiles = NavMesh->FindPath(From, To, Coarse);
        const FNavMesh::ESearch Used = NavMesh->GetLastSearch();
        const TResult<void> ByDetour = NavMesh->FindPath(From, To, Direct, FNavMesh::ESearch::Detour);
        ASSERT_EQ(ByTiles.IsOk(), ByDetour.IsOk()) << "both find a path or neither";
        if (!ByTiles || Used != FNavMesh::ESearch::Tiles)
        {
            continue;
        }
        ++Compared;
        // The mesh's own funnel gives Detour's straight path for the same corridor.
        NavMesh->SetStraightenWithDetour(true);
        FNavigationPath ByDetourFunnel;
        ASSERT_TRUE(NavMesh->FindPath(From, To, ByDetourFunnel));
        NavMesh->SetStraightenWithDetour(false);
        ExpectSamePath(Coarse, ByDetourFunnel);
        EXPECT_FALSE(Coarse.bIsPartial);
        EXPECT_NEAR(Coarse.GetEndLocation().X, To.X, 1.f);
        EXPECT_NEAR(Coarse.GetEndLocation().Y, To.Y, 1.f);
        // The crossing search weighs its estimate by 1.5, so its route may cost up to 1.5 times
        // the cheapest over the crossings; Detour's A* is not exact either. Here both stay close.
        EXPECT_LE(Coarse.Cost, Direct.Cost * 1.25f) << "from " << From.X << " to " << To.X;
        EXPECT_GE(Coarse.Cost, Direct.Cost * 0.8f) << "from " << From.X << " to " << To.X;
    }
    EXPECT_GT(Compared, 50) << "most pairs lie tiles apart";
}

TEST(NavMeshTiles, OwnFunnelIsDetoursFromAndToTileBorders)
{
    // Starts and goals right on a border between tiles, so the corridor's first portal (or its
    // last) passes through the point itself, and points just beside a border; each path is
    // straightened by the mesh's funnel and by Detour's, which must agree point for point.
    auto NavMesh = BuildOrFail(ClutteredLevel());
    ASSERT_NE(NavMesh, nullptr);
    struct FCase
    {
        FVector From;
        FVector To;
    };
    const FCase Cases[] = {
        {FVector(2 * TileSide, 0.f, 88.f), East},         {FVector(2 * TileSide, 0.f, 88.f), West},
        {FVector(3 * TileSide, 250.f, 88.f), West},       {West, FVector(4 * TileSide, -300.f, 88.f)},
        {East, FVector(TileSide, 100.f, 88.f)},           {FVector(2 * TileSide + 0.01f, 0.f, 88.f), East},
        {FVector(2 * TileSide - 0.01f, 0.f, 88.f), East},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(::testing::Message() << "from " << Case.From.X << ", " << Case.From.Y << " to "
                                          << Case.To.X << ", " << Case.To.Y);
        FNavigationPath Own, ByDetourFunnel;
        ASSERT_TRUE(NavMesh->FindPath(Case.From, Case.To, Own));
        EXPECT_EQ(NavMesh->GetLastSearch(), FNavMesh::ESearch::Tiles);
        NavMesh->SetStraightenWithDetour(true);
        ASSERT_TRUE(NavMesh->FindPath(Case.From, Case.To, ByDetourFunnel));
        NavMesh->SetStraightenWithDetour(false);
        ExpectSamePath(Own, ByDetourFunnel);
    }
}

TEST(NavMeshTiles, LookUpsFindDetoursPolygonAndPoint)
{
    // The mesh's bounded look-up of the nearest polygon against Detour's findNearestPoly, on a
    // level of two floors (a deck 2.5 m above part of the cluttered floor, and a step), from
    // random points above, below, between and beside the floors, and from every polygon corner
    // and edge middle at heights around the climb (45 cm) and the query's reach: the same
    // polygon (the path's first) and the same point, bit for bit.
    FNavMeshBuildInput Input = ClutteredLevel();
    Input.BlockingBoxes.push_back(Solid(1400, -300, 230, 2600, 300, 250));
    auto NavMesh = BuildOrFail(Input);
    ASSERT_NE(NavMesh, nullptr);
    std::vector<FVector> Points;
    std::mt19937 Random(23);
    std::uniform_real_distribution<float> Along(-300.f, 4300.f), Across(-600.f, 600.f), Up(-300.f, 600.f);
    for (int I = 0; I < 3000; ++I)
    {
        Points.emplace_back(Along(Random), Across(Random), Up(Random));
    }
    NavMesh->ForEachPolygon(
        [&](const FVector* Corners, int32 Count, uint16)
        {
            for (int32 C = 0; C < Count; ++C)
            {
                const FVector& A = Corners[C];
                const FVector Middle = (A + Corners[(C + 1) % Count]) * 0.5f;
                for (const float Height : {0.f, 44.9f, 45.f, 45.1f, 88.f, 249.f, 251.f})
                {
                    Points.push_back(A + FVector(0.f, 0.f, Height));
                    Points.push_back(Middle + FVector(0.f, 0.f, Height));
                }
            }
        });
    int32 OnMesh = 0, OverDeck = 0;
    for (const FVector& Point : Points)
    {
        SCOPED_TRACE(::testing::Message() << Point.X << ", " << Point.Y << ", " << Point.Z);
        FVector Own, ByDetour;
        NavMesh->SetLookUpWithDetour(true);
        const bool bByDetour = NavMesh->ProjectPoint(Point, ByDetour);
        NavMesh->SetLookUpWithDetour(false);
        ASSERT_EQ(NavMesh->ProjectPoint(Point, Own), bByDetour);
        if (!bByDetour)
        {
            continue;
        }
        ++OnMesh;
        OverDeck += ByDetour.Z > 200.f ? 1 : 0;
        ASSERT_EQ(Own.X, ByDetour.X);
        ASSERT_EQ(Own.Y, ByDetour.Y);
        ASSERT_EQ(Own.Z, ByDetour.Z);
    }
    EXPECT_GT(OnMesh, 2000);
    EXPECT_GT(OverDeck, 100);
    // Paths from the points: the same first polygon (and so the same path).
    FNavigationPath Own, ByDetour;
    for (size_t I = 0; I + 1 < Points.size(); I += 37)
    {
        const FVector& From = Points[I];
        const FVector& To = Points[(I * 7 + 11) % Points.size()];
        NavMesh->SetLookUpWithDetour(true);
        const bool bByDetour = NavMesh->FindPath(From, To, ByDetour).IsOk();
        NavMesh->SetLookUpWithDetour(false);
        ASSERT_EQ(NavMesh->FindPath(From, To, Own).IsOk(), bByDetour);
        if (bByDetour)
        {
            ExpectSamePath(Own, ByDetour);
        }
    }
}

TEST(NavMeshTiles, PointsOffTheTileGridAreNotOnTheNavmesh)
{
    // Each side of the grid, just off and far off (a million tiles away): the query reports the
    // point, as for any point off the mesh. A point within the query's reach of the floor's edge
    // is still on it.
    auto NavMesh = BuildOrFail(TiledLevel());
    ASSERT_NE(NavMesh, nullptr);
    const float Huge = 1e9f;
    const FVector Off[] = {
        FVector(-5000.f, 0.f, 88.f),  FVector(9000.f, 0.f, 88.f),         FVector(200.f, -5000.f, 88.f),
        FVector(200.f, 5000.f, 88.f), FVector(-Huge, 0.f, 88.f),          FVector(Huge, Huge, 88.f),
        FVector(200.f, 0.f, -Huge),   FVector(4000.f + 300.f, 0.f, 88.f),
    };
    FNavigationPath Path;
    for (const FVector& Point : Off)
    {
        SCOPED_TRACE(::testing::Message() << Point.X << ", " << Point.Y << ", " << Point.Z);
        const TResult<void> AsStart = NavMesh->FindPath(Point, East, Path);
        ASSERT_FALSE(AsStart);
        EXPECT_NE(AsStart.GetError().Message.find("is not on the navmesh"), FString::npos)
            << AsStart.GetError();
        const TResult<void> AsEnd = NavMesh->FindPath(West, Point, Path);
        ASSERT_FALSE(AsEnd);
        EXPECT_NE(AsEnd.GetError().Message.find("is not on the navmesh"), FString::npos) << AsEnd.GetError();
    }
    EXPECT_TRUE(NavMesh->FindPath(FVector(-50.f, 0.f, 88.f), FVector(4050.f, 0.f, 88.f), Path));
}

TEST(NavMeshTiles, PathPointAreasAndRefusedReferences)
{
    // The path crosses the jump strip, so some point lies on a jump polygon. A reference Detour
    // would refuse (none, another salt, a polygon past its tile) has the base area, as there.
    auto NavMesh = BuildOrFail(TiledLevel());
    ASSERT_NE(NavMesh, nullptr);
    FNavigationPath Path;
    ASSERT_TRUE(NavMesh->FindPath(West, East, Path));
    const FNavMesh::FArea& Base = NavMesh->GetAreaOfPoly(0);
    uint32 JumpRef = 0;
    for (const FNavPathPoint& Point : Path.PathPoints)
    {
        if (NavMesh->GetAreaOfPoly(Point.NodeRef).AreaClass == UTestJumpArea::StaticClass())
        {
            JumpRef = static_cast<uint32>(Point.NodeRef);
        }
    }
    ASSERT_NE(JumpRef, 0u) << "a point on the jump strip";
    EXPECT_NE(&NavMesh->GetAreaOfPoly(JumpRef), &Base);
    constexpr uint32 IndexBits = (1u << FNavMesh::TileAndPolyBits) - 1;
    const uint32 OtherSalt = JumpRef ^ (1u << 31);
    const uint32 PastEverything = (JumpRef & ~IndexBits) | IndexBits;
    for (const uint32 Refused : {OtherSalt, PastEverything})
    {
        EXPECT_EQ(&NavMesh->GetAreaOfPoly(Refused), &Base) << Refused;
    }
}

TEST(NavMeshTiles, CoarseSearchGoesRoundACostlyArea)
{
    // A toll strip (cost 2, 500 to enter) across most of the width, five tiles from the start:
    // going round it through the open 1.5 m at its north end is cheaper than through it.
    FNavMeshBuildInput Input = TiledLevel();
    Input.AreaBoxes.push_back(
        {FBox(FVector(2500.f, -500.f, -20.f), FVector(2700.f, 250.f, 20.f)), UTestTollArea::StaticClass()});
    auto NavMesh = BuildOrFail(Input);
    ASSERT_NE(NavMesh, nullptr);
    FNavigationPath Path;
    ASSERT_TRUE(NavMesh->FindPath(West, East, Path));
    EXPECT_EQ(NavMesh->GetLastSearch(), FNavMesh::ESearch::Tiles);
    for (const FNavPathPoint& Point : Path.PathPoints)
    {
        EXPECT_NE(NavMesh->GetAreaOfPoly(Point.NodeRef).AreaClass, UTestTollArea::StaticClass())
            << "no segment on the toll strip, at X = " << Point.Location.X;
        if (Point.Location.X > 2400.f && Point.Location.X < 2800.f)
        {
            EXPECT_GT(Point.Location.Y, 250.f) << "round the strip's open end";
        }
    }
}

TEST(NavMeshTiles, CoarseSearchTakesACheapRoadAwayFromTheStraightLine)
{
    // A road (cost 0.2) along the south edge; start and goal at the north edge, 36 m apart. One
    // route along the road, down and up 6.25 m and 36 m on it, costs 12.5 m + 36 m x 0.2 = 19.7 m
    // of floor, against the straight line's 36 m. The crossing search's estimate (distance times
    // the level's cheapest cost, 0.2, weighted by 1.5) keeps its route within 1.5 times the
    // cheapest, 29.6 m, so it has to take the road; an estimate from the floor's cost would
    // overestimate fivefold and walk the straight line. (Detour's own A*, whose estimate assumes
    // costs of at least 1, does walk it.)
    FNavMeshBuildInput Input = TiledLevel();
    Input.BlockingBoxes.resize(1); // the floor alone
    Input.AreaBoxes = {
        {FBox(FVector(0.f, -500.f, -20.f), FVector(4000.f, -250.f, 20.f)), UTestRoadArea::StaticClass()}};
    auto NavMesh = BuildOrFail(Input);
    ASSERT_NE(NavMesh, nullptr);
    const FVector From(200.f, 300.f, 88.f), To(3800.f, 300.f, 88.f);
    FNavigationPath Path;
    ASSERT_TRUE(NavMesh->FindPath(From, To, Path));
    EXPECT_EQ(NavMesh->GetLastSearch(), FNavMesh::ESearch::Tiles);
    constexpr float RoadRoute = 2.f * 625.f + 3600.f * 0.2f;
    EXPECT_LE(Path.Cost, 1.5f * RoadRoute);
    bool bOnRoad = false;
    for (const FNavPathPoint& Point : Path.PathPoints)
    {
        bOnRoad |= NavMesh->GetAreaOfPoly(Point.NodeRef).AreaClass == UTestRoadArea::StaticClass();
    }
    EXPECT_TRUE(bOnRoad);
}

TEST(NavMeshTiles, FarSearchWalksAFreeStraightLine)
{
    // Pairs two or more tiles apart whose straight line runs on plain floor: the search over
    // crossings, which stand at the middles of their portals, went round the pillar's south side
    // for the first (1,284 against the line's 1,020: 1.26 times) and bent off the line for the
    // others (2,195 and 2,084 against 2,061); the line is the cheapest route, and the jump strip
    // keeps its one segment.
    auto NavMesh = BuildOrFail(TiledLevel());
    ASSERT_NE(NavMesh, nullptr);
    struct FCase
    {
        FVector From;
        FVector To;
        int32 JumpPoints;
    };
    const FCase Cases[] = {
        {FVector(3650.f, 320.f, 88.f), FVector(2650.f, 110.f, 88.f), 0},
        {FVector(1700.f, 240.f, 88.f), FVector(3760.f, 165.f, 88.f), 1},
        {FVector(3760.f, 165.f, 88.f), FVector(1700.f, 240.f, 88.f), 1},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(::testing::Message() << "from " << Case.From.X << ", " << Case.From.Y << " to "
                                          << Case.To.X << ", " << Case.To.Y);
        FNavigationPath Path, Direct;
        ASSERT_TRUE(NavMesh->FindPath(Case.From, Case.To, Path));
        EXPECT_EQ(NavMesh->GetLastSearch(), FNavMesh::ESearch::Tiles);
        ASSERT_TRUE(NavMesh->FindPath(Case.From, Case.To, Direct, FNavMesh::ESearch::Detour));
        const float Line = FVector(Case.To.X - Case.From.X, Case.To.Y - Case.From.Y, 0.f).Size();
        EXPECT_NEAR(Path.Cost, Line, 1.f) << "the straight line, on a flat floor";
        EXPECT_LE(Path.Cost, Direct.Cost + 1.f);
        int32 JumpPoints = 0;
        for (const FNavPathPoint& Point : Path.PathPoints)
        {
            if (Point.HasAreaFlag(NavTestFlag::Jump))
            {
                ++JumpPoints;
                EXPECT_NEAR(Point.Location.X,
                            Case.From.X < Case.To.X ? 3 * TileSide - 100.f : 3 * TileSide + 100.f, 15.f)
                    << "the jump segment starts where the line enters the strip";
            }
        }
        EXPECT_EQ(JumpPoints, Case.JumpPoints);
        // The same corridor straightened by Detour's funnel.
        NavMesh->SetStraightenWithDetour(true);
        FNavigationPath ByDetourFunnel;
        ASSERT_TRUE(NavMesh->FindPath(Case.From, Case.To, ByDetourFunnel));
        NavMesh->SetStraightenWithDetour(false);
        ExpectSamePath(Path, ByDetourFunnel);
    }

    // A free line that enters a gate (plain floor, 2000 to enter) across most of the floor is not
    // the cheapest route: going round the gate's open north end is.
    FNavMeshBuildInput Gated = TiledLevel();
    Gated.AreaBoxes.push_back(
        {FBox(FVector(2500.f, -500.f, -20.f), FVector(2700.f, 250.f, 20.f)), UTestGateArea::StaticClass()});
    auto GatedMesh = BuildOrFail(Gated);
    ASSERT_NE(GatedMesh, nullptr);
    FNavigationPath Round;
    ASSERT_TRUE(GatedMesh->FindPath(FVector(1800.f, -300.f, 88.f), FVector(2950.f, -300.f, 88.f), Round));
    EXPECT_EQ(GatedMesh->GetLastSearch(), FNavMesh::ESearch::Tiles);
    EXPECT_LT(Round.Cost, 1150.f + 2000.f);
    for (const FNavPathPoint& Point : Round.PathPoints)
    {
        EXPECT_NE(GatedMesh->GetAreaOfPoly(Point.NodeRef).AreaClass, UTestGateArea::StaticClass())
            << "no segment through the gate, at X = " << Point.Location.X;
    }
}

TEST(NavMeshTiles, CrossingGraphIsTheSameForOneThreadAndMany)
{
    const FNavMeshBuildInput Input = ClutteredLevel();
    FNavMeshBuildOptions One;
    One.ThreadCount = 1;
    FNavMeshBuildOptions Many;
    Many.ThreadCount = 3;
    auto Single = BuildOrFail(Input, One);
    auto Parallel = BuildOrFail(Input, Many);
    ASSERT_NE(Single, nullptr);
    ASSERT_NE(Parallel, nullptr);
    // Threads take 16 crossings at a time: enough for three.
    ASSERT_GT(Single->GetCrossingCount(), 3 * 16);
    EXPECT_EQ(Single->GetCrossingCount(), Parallel->GetCrossingCount());
    EXPECT_EQ(Single->GetCrossingGraphBytes(), Parallel->GetCrossingGraphBytes());
    std::mt19937 Random(11);
    std::uniform_real_distribution<float> Along(50.f, 3950.f), Across(-350.f, 350.f);
    int32 Coarse = 0;
    FNavigationPath A, B;
    for (int I = 0; I < 100; ++I)
    {
        const FVector From(Along(Random), Across(Random), 88.f), To(Along(Random), Across(Random), 88.f);
        const TResult<void> ByOne = Single->FindPath(From, To, A);
        const TResult<void> ByMany = Parallel->FindPath(From, To, B);
        ASSERT_EQ(ByOne.IsOk(), ByMany.IsOk());
        if (ByOne)
        {
            Coarse += Single->GetLastSearch() == FNavMesh::ESearch::Tiles ? 1 : 0;
            ExpectSamePath(A, B);
        }
    }
    EXPECT_GT(Coarse, 30);
}

TEST(NavMeshTiles, UnreachableGoalTilesAwayIsTheSameErrorAsDetours)
{
    // Two floors with a gap between them, each several tiles long.
    FNavMeshBuildInput Input;
    Input.TileSizeCells = 64;
    Input.BlockingBoxes = {Solid(0, -400, -50, 1900, 400, 0), Solid(2200, -400, -50, 4000, 400, 0)};
    auto NavMesh = BuildOrFail(Input);
    ASSERT_NE(NavMesh, nullptr);
    FNavigationPath Path;
    const TResult<void> ByTiles = NavMesh->FindPath(West, East, Path);
    ASSERT_FALSE(ByTiles);
    EXPECT_EQ(NavMesh->GetLastSearch(), FNavMesh::ESearch::Tiles);
    EXPECT_TRUE(Path.PathPoints.empty());
    const TResult<void> ByDetour = NavMesh->FindPath(West, East, Path, FNavMesh::ESearch::Detour);
    ASSERT_FALSE(ByDetour);
    EXPECT_EQ(ByTiles.GetError().Kind, EErrorKind::NotFound);
    EXPECT_EQ(ByTiles.GetError().Kind, ByDetour.GetError().Kind);
    EXPECT_EQ(ByTiles.GetError().Message, ByDetour.GetError().Message);
    EXPECT_NE(ByTiles.GetError().Message.find("no path leads"), FString::npos) << ByTiles.GetError();
    EXPECT_TRUE(NavMesh->FindPath(West, FVector(1700.f, 0.f, 88.f), Path)) << "each floor on its own";
    EXPECT_EQ(NavMesh->GetLastSearch(), FNavMesh::ESearch::Tiles);
}

TEST(NavMeshTiles, TurnedBoxesAreFloorWhereTheirSlopeIsWalkable)
{
    struct FCase
    {
        const char* Name;
        float Pitch; // of the ramp, degrees
        bool bReachesTheDeck;
    };
    const FCase Cases[] = {{"gentle ramp", 20.f, true}, {"steep ramp", 60.f, false}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // A deck 2 m up at the east end, and a ramp (a box turned about Y) from the floor to it.
        const float Rise = 200.f;
        const float Run = Rise / std::tan(Case.Pitch * 3.14159265f / 180.f);
        const float Length = std::sqrt(Rise * Rise + Run * Run);
        FNavMeshBuildInput Input;
        Input.BlockingBoxes = {Solid(0, -300, -50, 3000, 300, 0), Solid(2000, -300, 0, 3000, 300, Rise)};
        // Pitch turns +X up; the ramp's top face runs from the floor to the deck's edge.
        const FVector Centre(2000.f - Run / 2.f + 10.f * std::sin(Case.Pitch * 3.14159265f / 180.f), 0.f,
                             Rise / 2.f - 10.f * std::cos(Case.Pitch * 3.14159265f / 180.f));
        Input.BlockingBoxes.push_back(
            {Centre, FVector(Length / 2.f, 200.f, 10.f), FRotator(Case.Pitch, 0.f, 0.f)});
        auto NavMesh = BuildOrFail(Input);
        ASSERT_NE(NavMesh, nullptr);
        FVector OnDeck;
        ASSERT_TRUE(NavMesh->ProjectPoint(FVector(2800.f, 0.f, Rise + 88.f), OnDeck));
        EXPECT_NEAR(OnDeck.Z, Rise, 10.f);
        auto Found = NavMesh->FindPath(FVector(300.f, 0.f, 88.f), FVector(2800.f, 0.f, Rise + 88.f));
        EXPECT_EQ(Found.IsOk(), Case.bReachesTheDeck) << Found.GetError();
    }
}

TEST(NavMeshTiles, TileDataIsTheSameForOneThreadAndMany)
{
    // More obstacles, so tiles differ from each other.
    const FNavMeshBuildInput Input = ClutteredLevel();
    FNavMeshBuildOptions One;
    One.ThreadCount = 1;
    FNavMeshBuildOptions Many;
    Many.ThreadCount = 7;
    auto Single = BuildOrFail(Input, One);
    auto Parallel = BuildOrFail(Input, Many);
    ASSERT_NE(Single, nullptr);
    ASSERT_NE(Parallel, nullptr);
    EXPECT_EQ(Single->GetBuildReport().ThreadCount, 1);
    EXPECT_EQ(Parallel->GetBuildReport().ThreadCount, 7);
    EXPECT_TRUE(Single->SaveTiles() == Parallel->SaveTiles()) << "byte-identical tiles";
    EXPECT_EQ(Single->GetPolyCount(), Parallel->GetPolyCount());
}

namespace
{
// Threads of this process now, as the kernel lists them.
int32 ThreadsNow()
{
    int32 Count = 0;
    for ([[maybe_unused]] const fs::directory_entry& Task : fs::directory_iterator("/proc/self/task"))
    {
        ++Count;
    }
    return Count;
}

// Sets or clears UMBRIX_JOBS, and puts back what was there.
class FJobsVariable
{
public:
    explicit FJobsVariable(const char* Value)
    {
        if (const char* Old = std::getenv("UMBRIX_JOBS"); Old != nullptr)
        {
            Saved = Old;
        }
        Value != nullptr ? setenv("UMBRIX_JOBS", Value, 1) : unsetenv("UMBRIX_JOBS");
    }
    ~FJobsVariable() { Saved ? setenv("UMBRIX_JOBS", Saved->c_str(), 1) : unsetenv("UMBRIX_JOBS"); }
    FJobsVariable(const FJobsVariable&) = delete;
    FJobsVariable& operator=(const FJobsVariable&) = delete;

private:
    std::optional<std::string> Saved;
};
} // namespace

TEST(NavMeshTiles, BuildRunsNoMoreThreadsThanUmbrixJobsOrTheCpuAffinityAllow)
{
    cpu_set_t Allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof(Allowed), &Allowed), 0);
    struct FCase
    {
        const char* Name;
        const char* Jobs;    // UMBRIX_JOBS, or null
        bool bTwoProcessors; // the calling thread pinned to two processors, as `taskset -c 0,1`
    };
    const FCase Cases[] = {{"UMBRIX_JOBS=2", "2", false}, {"two processors", nullptr, true}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const FJobsVariable Jobs(Case.Jobs);
        if (Case.bTwoProcessors)
        {
            cpu_set_t Two;
            CPU_ZERO(&Two);
            for (int Cpu = 0, Taken = 0; Cpu < CPU_SETSIZE && Taken < 2; ++Cpu)
            {
                if (CPU_ISSET(Cpu, &Allowed))
                {
                    CPU_SET(Cpu, &Two);
                    ++Taken;
                }
            }
            ASSERT_EQ(sched_setaffinity(0, sizeof(Two), &Two), 0);
        }
        // The pool a process makes (FWorkerPool::Process), made afresh here.
        FWorkerPool Workers(FWorkerPool::DefaultParticipantCount());
        EXPECT_LE(Workers.GetDefaultParticipants(), 2);
        FNavMeshBuildInput Input = ClutteredLevel();
        // Counted while the build runs: the cancel check runs on the calling thread before
        // every tile it takes.
        const int32 Before = ThreadsNow();
        int32 Most = Before;
        Input.ShouldCancel = [&]
        {
            Most = std::max(Most, ThreadsNow());
            return false;
        };
        FNavMeshBuildOptions Options;
        Options.Workers = &Workers;
        auto NavMesh = BuildOrFail(Input, Options);
        if (Case.bTwoProcessors)
        {
            sched_setaffinity(0, sizeof(Allowed), &Allowed);
        }
        ASSERT_NE(NavMesh, nullptr);
        EXPECT_LE(Most - Before, 1) << "one worker beside the calling thread";
        EXPECT_LE(Workers.GetWorkerCount(), 1);
        EXPECT_LE(NavMesh->GetBuildReport().ThreadCount, 2);
    }
}

TEST(NavMeshTiles, CachedBytesAreTheSameForOneTwoAndAllWorkers)
{
    const FNavMeshBuildInput Input = ClutteredLevel();
    FWorkerPool All(static_cast<int32>(std::max(2u, std::thread::hardware_concurrency())));
    FString Bytes[3];
    const int32 Counts[3] = {1, 2, 0};
    for (int I = 0; I < 3; ++I)
    {
        FNavMeshBuildOptions Options;
        Options.Workers = &All;
        Options.ThreadCount = Counts[I];
        auto NavMesh = BuildOrFail(Input, Options);
        ASSERT_NE(NavMesh, nullptr);
        Bytes[I] = NavMesh->SaveTiles();
    }
    EXPECT_FALSE(Bytes[0].empty());
    EXPECT_TRUE(Bytes[0] == Bytes[1]) << "one and two workers";
    EXPECT_TRUE(Bytes[0] == Bytes[2]) << "one and all workers";
}

TEST(NavMeshCache, SecondBuildLoadsTheSameMesh)
{
    FTempFolder Folder;
    const FNavMeshCache Cache(Folder.Path.string());
    FNavMeshBuildOptions Options;
    Options.Cache = &Cache;

    auto Built = BuildOrFail(TiledLevel(), Options);
    ASSERT_NE(Built, nullptr);
    EXPECT_FALSE(Built->GetBuildReport().bFromCache);
    EXPECT_TRUE(Built->GetBuildReport().CacheRejected.empty());
    EXPECT_TRUE(Built->GetBuildReport().CacheStoreError.empty()) << Built->GetBuildReport().CacheStoreError;
    ASSERT_EQ(FilesIn(Folder.Path).size(), 1u) << "one file, no temporary left behind";

    auto Loaded = BuildOrFail(TiledLevel(), Options);
    ASSERT_NE(Loaded, nullptr);
    EXPECT_TRUE(Loaded->GetBuildReport().bFromCache);
    EXPECT_TRUE(Loaded->SaveTiles() == Built->SaveTiles());
    EXPECT_EQ(Loaded->GetPolyCount(), Built->GetPolyCount());
    FNavigationPath A, B;
    ASSERT_TRUE(Built->FindPath(West, East, A));
    ASSERT_TRUE(Loaded->FindPath(West, East, B));
    ExpectSamePath(A, B);

    // Anything the build reads changes the key: a new file, not the old one.
    FNavMeshBuildInput Moved = TiledLevel();
    Moved.BlockingBoxes[2].Center.Y += 1.f;
    auto Other = BuildOrFail(Moved, Options);
    ASSERT_NE(Other, nullptr);
    EXPECT_FALSE(Other->GetBuildReport().bFromCache);
    EXPECT_EQ(FilesIn(Folder.Path).size(), 2u);
    FNavMeshBuildInput Agent = TiledLevel();
    Agent.Agent.AgentStepHeight = 30.f;
    auto ForAgent = BuildOrFail(Agent, Options);
    ASSERT_NE(ForAgent, nullptr);
    EXPECT_FALSE(ForAgent->GetBuildReport().bFromCache);
}

TEST(NavMeshCache, UnusableFilesAreRebuiltAndReplaced)
{
    FTempFolder Folder;
    const FNavMeshCache Cache(Folder.Path.string());
    FNavMeshBuildOptions Options;
    Options.Cache = &Cache;
    auto Fresh = BuildOrFail(TiledLevel(), Options);
    ASSERT_NE(Fresh, nullptr);
    const fs::path File = FilesIn(Folder.Path).at(0);
    const std::string Good = ReadFile(File);
    ASSERT_GT(Good.size(), FNavMeshCache::HeaderSize + 1000);

    // Another level's valid file, copied over this level's name.
    FNavMeshBuildInput OtherInput = TiledLevel();
    OtherInput.BlockingBoxes.pop_back();
    const FNavMeshCache OtherCache((Folder.Path / "other").string());
    FNavMeshBuildOptions OtherOptions;
    OtherOptions.Cache = &OtherCache;
    ASSERT_NE(BuildOrFail(OtherInput, OtherOptions), nullptr);
    const std::string Foreign = ReadFile(FilesIn(Folder.Path / "other").at(0));
    fs::remove_all(Folder.Path / "other");

    struct FCase
    {
        const char* Name;
        std::string Bytes;
        const char* Reason;
    };
    std::string Flipped = Good;
    Flipped[Flipped.size() / 2] = static_cast<char>(Flipped[Flipped.size() / 2] ^ 0x10);
    std::string OldVersion = Good;
    OldVersion[8] = static_cast<char>(OldVersion[8] + 1);
    const FCase Cases[] = {
        {"empty", "", "is truncated"},
        {"cut in the header", Good.substr(0, 20), "is truncated"},
        {"cut in the payload", Good.substr(0, Good.size() - 100), "is truncated"},
        {"a byte flipped", Flipped, "is corrupt"},
        {"wrong format version", OldVersion, "has format version"},
        {"another level's file", Foreign, "holds the navmesh of another input"},
        {"not a cache file", std::string(200, 'x'), "is not a navmesh cache file"},
        {"bytes appended", Good + "tail", "bytes after its payload"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        WriteFile(File, Case.Bytes);
        auto Rebuilt = BuildOrFail(TiledLevel(), Options);
        ASSERT_NE(Rebuilt, nullptr);
        const FNavMeshBuildReport& Report = Rebuilt->GetBuildReport();
        EXPECT_FALSE(Report.bFromCache);
        EXPECT_NE(Report.CacheRejected.find(Case.Reason), FString::npos) << Report.CacheRejected;
        EXPECT_NE(Report.CacheRejected.find(File.string()), FString::npos) << "the message names the file";
        EXPECT_TRUE(Rebuilt->SaveTiles() == Fresh->SaveTiles()) << "never a different mesh";
        EXPECT_TRUE(ReadFile(File) == Good) << "the rebuild stores a good file again";
    }

    // A folder in the file's place: refused, and the build still succeeds.
    fs::remove(File);
    fs::create_directory(File);
    auto Blocked = BuildOrFail(TiledLevel(), Options);
    ASSERT_NE(Blocked, nullptr);
    EXPECT_NE(Blocked->GetBuildReport().CacheRejected.find("is not a regular file"), FString::npos);
    EXPECT_FALSE(Blocked->GetBuildReport().CacheStoreError.empty());
}

TEST(NavMeshCache, TwoProcessesBuildingAtOnceLeaveOneValidFile)
{
    FTempFolder Folder;
    const FNavMeshCache Cache(Folder.Path.string());
    FNavMeshBuildOptions Options;
    Options.Cache = &Cache;
    const FNavMeshBuildInput Input = TiledLevel();
    std::vector<pid_t> Children;
    for (int I = 0; I < 2; ++I)
    {
        const pid_t Child = ::fork();
        ASSERT_GE(Child, 0);
        if (Child == 0)
        {
            auto Built = FNavMesh::Build(Input, Options);
            ::_exit(Built && Built.GetValue()->GetBuildReport().CacheStoreError.empty() ? 0 : 1);
        }
        Children.push_back(Child);
    }
    for (const pid_t Child : Children)
    {
        int Status = 0;
        ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
        EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    }
    ASSERT_EQ(FilesIn(Folder.Path).size(), 1u) << "one file, no temporaries";
    auto Loaded = BuildOrFail(Input, Options);
    ASSERT_NE(Loaded, nullptr);
    EXPECT_TRUE(Loaded->GetBuildReport().bFromCache);
    FNavMeshBuildOptions NoCache;
    auto Fresh = BuildOrFail(Input, NoCache);
    ASSERT_NE(Fresh, nullptr);
    EXPECT_TRUE(Loaded->SaveTiles() == Fresh->SaveTiles());
}

TEST(NavMeshCache, FolderFromTheEnvironment)
{
    const char* Saved = std::getenv("XDG_CACHE_HOME");
    const std::string Restore = Saved ? Saved : "";
    ::setenv("XDG_CACHE_HOME", "/tmp/xdg-cache", 1);
    EXPECT_EQ(FNavMeshCache::DefaultFolder(), "/tmp/xdg-cache/umbrix");
    ::setenv("XDG_CACHE_HOME", "", 1);
    if (const char* Home = std::getenv("HOME"))
    {
        EXPECT_EQ(FNavMeshCache::DefaultFolder(), std::string(Home) + "/.cache/umbrix")
            << "empty means unset";
    }
    if (Saved)
    {
        ::setenv("XDG_CACHE_HOME", Restore.c_str(), 1);
    }
    else
    {
        ::unsetenv("XDG_CACHE_HOME");
    }
}
