/*
 * Builds navmeshes from a handful of boxes and checks the paths, flags, costs and errors that come
 * out. Most tests describe a level as an FNavMeshBuildInput, usually FlatFloor with one thing
 * added, turn it into a mesh with BuildOrFail and ask for the path from Start to Goal. Areas are
 * laid across that line, so they show in the flags of the path points and in the path's cost.
 * Tests that expect a refusal call FNavMesh::Build directly, because BuildOrFail records any error
 * as a failure. The last test stands apart and checks the block allocator and growing array of
 * NavLargePages.
 */
#include "Engine/AI/NavLargePages.h"
#include "Engine/AI/NavMesh.h"
#include "Engine/Object/Property.h"
#include "NavTestAreas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

namespace
{
// A floor 30 m long (X 0 to 3000) and 8 m wide, its top at Z = 0.
constexpr FBox Floor(FVector(0.f, -400.f, -50.f), FVector(3000.f, 400.f, 0.f));
// A standing character's capsule centre is its half height (88) above the floor.
constexpr FVector Start(200.f, 0.f, 88.f);
// 2600 from Start in a straight line along X, the length the cost checks start from.
constexpr FVector Goal(2800.f, 0.f, 88.f);

// A strip across the whole floor, 2 m deep along the path (X 1400 to 1600).
FNavAreaBox Strip(UClass* AreaClass)
{
    // Y reaches 100 past both edges of the floor, so no path can go round the strip, and Z
    // straddles the floor's top at 0.
    return {FBox(FVector(1400.f, -500.f, -20.f), FVector(1600.f, 500.f, 20.f)), AreaClass};
}

FNavMeshBuildInput FlatFloor(std::initializer_list<FNavAreaBox> Areas = {})
{
    FNavMeshBuildInput Input;
    Input.BlockingBoxes = {FOrientedBox::FromBox(Floor)};
    Input.AreaBoxes = Areas;
    return Input;
}

// A failed build is recorded without ending the test and gives null, so callers must assert on the
// pointer before using it.
std::unique_ptr<FNavMesh> BuildOrFail(const FNavMeshBuildInput& Input)
{
    auto Built = FNavMesh::Build(Input);
    EXPECT_TRUE(Built.IsOk()) << Built.GetError();
    return Built ? std::move(Built.GetValue()) : nullptr;
}

constexpr uint16 DefaultOnly = 0x1;
} // namespace

TEST(NavArea, BaseClassSetsDefaultFlagAndEngineDefaults)
{
    const UNavArea* Area = GetDefault<UNavArea>();
    EXPECT_EQ(Area->GetAreaFlags(), 0x1);
    EXPECT_FLOAT_EQ(Area->DefaultCost, 1.f);
    EXPECT_FLOAT_EQ(Area->GetFixedAreaEnteringCost(), 0.f);
    EXPECT_TRUE(Area->IsSupportingAgent(0));
    EXPECT_EQ(GetDefault<UTestJumpArea>()->GetAreaFlags(), 0x3)
        << "Jump is added to Default, not instead of it";

    UClass* Class = UNavArea::StaticClass();
    EXPECT_EQ(Class->GetConfigName().ToString(), "Engine");
    for (const char* Name : {"DefaultCost", "FixedAreaEnteringCost", "DrawColor", "SupportedAgents"})
    {
        SCOPED_TRACE(Name);
        const FProperty* Property = Class->FindPropertyByName(Name);
        // Asserted, not just expected, because the next line dereferences it.
        ASSERT_NE(Property, nullptr);
        EXPECT_TRUE(Property->HasAnyPropertyFlags(CPF_Edit)) << "content subclasses edit the area's tuning";
    }
}

TEST(NavArea, FlagTestsOnAreaWordsAndPathPoints)
{
    EXPECT_EQ(UNavArea::FlagMask(0), 0x1);
    EXPECT_EQ(UNavArea::FlagMask(2), 0x4);
    EXPECT_EQ(UNavArea::FlagMask(16), 0) << "the area word has 16 bits";
    EXPECT_TRUE(UNavArea::HasFlag(0x3, NavTestFlag::Jump));
    // 0x5 is bits 0 and 2, while Jump is bit 1 of the area word.
    EXPECT_FALSE(UNavArea::HasFlag(0x5, NavTestFlag::Jump));

    struct FCase
    {
        // Two halves in one word: the area flags in the upper 16 bits, the engine's own flags in
        // the lower 16. For 0x30000 the area word is 0x30000 >> 16 = 0x3, which has the Jump bit
        // 0x2.
        uint32 PointFlags;
        bool bJump;
        bool bCrouch;
    };
    const FCase Cases[] = {
        {0x20000, true, false},  // Jump alone
        {0x30000, true, false},  // Default | Jump, as a jump area delivers it
        {0x2FFFF, true, false},  // the engine's low bits change nothing
        {0x40000, false, true},  // Crouch only
        {0x10000, false, false}, // Default only
        {0x0FFFF, false, false}, // low bits only: no area flag at all
        {0x00002, false, false}, // bit 1 of the low half is not the Jump area flag
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.PointFlags);
        FNavPathPoint Point;
        Point.Flags = Case.PointFlags;
        EXPECT_EQ(Point.HasAreaFlag(NavTestFlag::Jump), Case.bJump);
        EXPECT_EQ(Point.HasAreaFlag(NavTestFlag::Crouch), Case.bCrouch);
    }

    FNavPathPoint Point;
    // End is 0x2 in the low half, so with area word 0x3 the result is (0x3 << 16) | 0x2 = 0x30002.
    Point.Flags = ENavPathPointFlag::End;
    Point.SetAreaFlags(0x3);
    EXPECT_EQ(Point.Flags, 0x30002u) << "setting the area word keeps the engine's low bits";
}

TEST(NavMesh, FlatFloorPathRunsFromStartToGoalOnTheFloor)
{
    auto NavMesh = BuildOrFail(FlatFloor());
    ASSERT_NE(NavMesh, nullptr);
    EXPECT_GT(NavMesh->GetPolyCount(), 0);

    auto Found = NavMesh->FindPath(Start, Goal);
    ASSERT_TRUE(Found) << Found.GetError();
    const FNavigationPath& Path = Found.GetValue();
    ASSERT_TRUE(Path.IsValid());
    // Nothing stands in the way: one straight segment, on the floor under the capsule centres.
    ASSERT_EQ(Path.Num(), 2);
    EXPECT_NEAR(Path.PathPoints[0].Location.X, Start.X, 1.f);
    EXPECT_NEAR(Path.PathPoints[1].Location.X, Goal.X, 1.f);
    // Start lies 88 above the floor, but path points lie on the mesh. The slack of 10 leaves room
    // for the mesh's height being rounded to cells.
    EXPECT_NEAR(Path.PathPoints[0].Location.Z, 0.f, 10.f);
    // The upper half holds the area word, so it is masked off before comparing with the engine's
    // flag.
    EXPECT_EQ(Path.PathPoints[0].Flags & 0xFFFFu, ENavPathPointFlag::Start);
    EXPECT_EQ(Path.PathPoints[1].Flags & 0xFFFFu, ENavPathPointFlag::End);
    for (const FNavPathPoint& Point : Path.PathPoints)
    {
        EXPECT_EQ(Point.GetAreaFlags(), DefaultOnly);
        EXPECT_NE(Point.NodeRef, 0u) << "the end point takes the polygon of the path's last step";
    }
    // 2800 - 200 = 2600, at the default cost of 1 and with no entering cost.
    EXPECT_NEAR(Path.Cost, 2600.f, 2.f) << "plain floor costs its length";
}

TEST(NavMesh, JumpStripGetsASegmentThatStartsInIt)
{
    auto NavMesh = BuildOrFail(FlatFloor({Strip(UTestJumpArea::StaticClass())}));
    ASSERT_NE(NavMesh, nullptr);
    auto Found = NavMesh->FindPath(Start, Goal);
    ASSERT_TRUE(Found) << Found.GetError();
    const TArray<FNavPathPoint>& Points = Found.GetValue().PathPoints;

    // Start, where the strip is entered, where it is left, goal.
    ASSERT_EQ(Points.size(), 4u);
    // A point carries the area of the segment that leaves it: points 0 and 2 start on plain floor,
    // point 1 starts the crossing. The last point has no segment of its own and takes the area of
    // the last polygon.
    EXPECT_EQ(Points[0].GetAreaFlags(), DefaultOnly);
    EXPECT_EQ(Points[1].GetAreaFlags(), 0x3) << "the segment crossing the strip starts at its edge";
    EXPECT_TRUE(Points[1].HasAreaFlag(NavTestFlag::Jump));
    EXPECT_EQ(Points[1].Flags >> 16, 0x3u);
    EXPECT_EQ(Points[2].GetAreaFlags(), DefaultOnly);
    EXPECT_EQ(Points[3].GetAreaFlags(), DefaultOnly);
    // Marked areas come out about a cell (10) wider than their box.
    EXPECT_NEAR(Points[1].Location.X, 1400.f, 15.f);
    EXPECT_NEAR(Points[2].Location.X, 1600.f, 15.f);
}

TEST(NavMesh, CrouchOnlyAreaCarriesCrouchButNotJump)
{
    auto NavMesh = BuildOrFail(FlatFloor({Strip(UTestCrouchArea::StaticClass())}));
    ASSERT_NE(NavMesh, nullptr);
    auto Found = NavMesh->FindPath(Start, Goal);
    ASSERT_TRUE(Found) << Found.GetError();
    // The loop alone would also pass for a path that shows no trace of the strip, so at least one
    // point has to carry Crouch.
    bool bSawCrouch = false;
    for (const FNavPathPoint& Point : Found.GetValue().PathPoints)
    {
        EXPECT_FALSE(Point.HasAreaFlag(NavTestFlag::Jump));
        bSawCrouch |= Point.HasAreaFlag(NavTestFlag::Crouch);
    }
    EXPECT_TRUE(bSawCrouch);
}

TEST(NavMesh, EnteringCostAndAreaCostAddToThePathCost)
{
    // The strip spans the floor, so the toll cannot be avoided. The slack of 25 below allows for
    // the marked area coming out about a cell wider on each side: some 20 more units at an extra
    // cost of 1 each.
    auto NavMesh = BuildOrFail(FlatFloor({Strip(UTestTollArea::StaticClass())}));
    ASSERT_NE(NavMesh, nullptr);
    auto Found = NavMesh->FindPath(Start, Goal);
    ASSERT_TRUE(Found) << Found.GetError();
    // 2600 long, of which about 200 inside the strip at cost 2 (+200), entered once (+500).
    EXPECT_NEAR(Found.GetValue().Cost, 2600.f + 200.f + 500.f, 25.f);
}

TEST(NavMesh, GapBetweenFloorsLeavesTheFarSideUnreachable)
{
    FNavMeshBuildInput Input;
    Input.BlockingBoxes = {
        FOrientedBox::FromBox(FBox(FVector(0.f, -400.f, -50.f), FVector(1000.f, 400.f, 0.f))),
        FOrientedBox::FromBox(FBox(FVector(1300.f, -400.f, -50.f), FVector(3000.f, 400.f, 0.f)))};
    auto NavMesh = BuildOrFail(Input);
    ASSERT_NE(NavMesh, nullptr);

    auto Across = NavMesh->FindPath(Start, Goal);
    ASSERT_FALSE(Across);
    // Start and Goal both lie on the mesh, so the error must be about the missing connection and
    // not about a point off the mesh.
    EXPECT_NE(Across.GetError().Message.find("no path leads"), FString::npos) << Across.GetError();
    EXPECT_EQ(Across.GetError().Kind, EErrorKind::NotFound);
    // Both of these points are on the second floor, which begins at X = 1300.
    EXPECT_TRUE(NavMesh->FindPath(Goal, FVector(1500.f, 0.f, 88.f))) << "each side is walkable on its own";
}

TEST(NavMesh, RebuildWithAWallAcrossTheFloorCutsThePath)
{
    FNavMeshBuildInput Input = FlatFloor();
    auto Open = BuildOrFail(Input);
    ASSERT_NE(Open, nullptr);
    EXPECT_TRUE(Open->FindPath(Start, Goal));

    // Overhangs both long edges and is 300 tall, so there is no way round it and no stepping over
    // it.
    Input.BlockingBoxes.push_back(
        FOrientedBox::FromBox(FBox(FVector(1450.f, -500.f, 0.f), FVector(1550.f, 500.f, 300.f))));
    auto Walled = BuildOrFail(Input);
    ASSERT_NE(Walled, nullptr);
    EXPECT_FALSE(Walled->FindPath(Start, Goal));
    EXPECT_TRUE(Open->FindPath(Start, Goal)) << "the old mesh is unchanged by the rebuild";
}

TEST(NavMesh, PathAroundAPillarKeepsClearOfItByTheAgentRadius)
{
    FNavMeshBuildInput Input = FlatFloor();
    // Covers Y -100 to 100 of a floor 800 wide, which leaves 300 free on each side but blocks the
    // straight line.
    const FBox Pillar(FVector(1400.f, -100.f, 0.f), FVector(1600.f, 100.f, 300.f));
    Input.BlockingBoxes.push_back(FOrientedBox::FromBox(Pillar));
    auto NavMesh = BuildOrFail(Input);
    ASSERT_NE(NavMesh, nullptr);
    auto Found = NavMesh->FindPath(Start, Goal);
    ASSERT_TRUE(Found) << Found.GetError();
    const FNavigationPath& Path = Found.GetValue();
    EXPECT_GT(Path.Num(), 2) << "the path bends around the pillar";
    for (const FNavPathPoint& Point : Path.PathPoints)
    {
        // Only points level with the pillar in X are held to the clearance; points before or after
        // it may lie on the centre line. The margin of 1 takes in corners right at its ends.
        const bool bBesidePillar =
            Point.Location.X > Pillar.Min.X - 1.f && Point.Location.X < Pillar.Max.X + 1.f;
        if (bBesidePillar)
        {
            // At least 100 + 30 = 130 from the centre line. That is 4 less than the full radius
            // asks for, as slack for rounding to cells.
            EXPECT_GE(std::abs(Point.Location.Y), Pillar.Max.Y + 30.f)
                << "corners keep about the agent radius (34)";
        }
    }
}

TEST(NavMesh, ATileTooTallForRecastFailsUnlessClippedAndTheCutIsNoFloor)
{
    // A pillar 2 km tall on the floor: its tile spans far more than Recast's 8190 cells.
    FNavMeshBuildInput Input = FlatFloor();
    // With cells 5.625 high this is about 35,500 cells, more than four times the limit.
    const FBox Pillar(FVector(1400.f, -100.f, 0.f), FVector(1600.f, 100.f, 200000.f));
    Input.BlockingBoxes.push_back(FOrientedBox::FromBox(Pillar));
    const auto Refused = FNavMesh::Build(Input);
    ASSERT_FALSE(Refused);
    EXPECT_EQ(Refused.GetError().Kind, EErrorKind::Limit);
    EXPECT_NE(Refused.GetError().Message.find("cells in height; at most 8190 high"), std::string::npos)
        << Refused.GetError().Message;

    // Same input as the refused build; only this flag differs.
    Input.bClipTallTiles = true;
    auto NavMesh = BuildOrFail(Input);
    ASSERT_NE(NavMesh, nullptr);
    auto Found = NavMesh->FindPath(Start, Goal);
    ASSERT_TRUE(Found) << Found.GetError();
    EXPECT_GT(Found.GetValue().Num(), 2) << "the path bends around the pillar's kept part";
    // Where the pillar was cut (some 460 m up) there is no floor to stand on.
    const float CutZ = 8188.f * 5.625f - 50.f;
    // CutZ is 8188 x 5.625 - 50 = 46007.5, counted up from the floor's underside at -50. The cut
    // leaves a flat top 200 wide, which would pass for walkable ground if it were not excluded.
    // The query adds 88 to ask as a standing character would.
    FVector Projected;
    EXPECT_FALSE(NavMesh->ProjectPoint(FVector(1500.f, 0.f, CutZ + 88.f), Projected)) << Projected.Z;
}

TEST(NavMesh, QueriesOffTheMeshAreReportedWithTheirPoint)
{
    auto NavMesh = BuildOrFail(FlatFloor());
    ASSERT_NE(NavMesh, nullptr);
    struct FCase
    {
        FVector From;
        FVector To;
        const char* Message;
    };
    // NaN compares false with everything, so it needs a check of its own: a plain range test can
    // let it through.
    const float NaN = std::nanf("");
    // The first two points are finite but off the mesh, one past the floor's end and one high
    // above it, and the message names which end it was and where. The last two are not finite,
    // once as start and once as end.
    const FCase Cases[] = {
        {Start, FVector(9000.f, 0.f, 88.f), "end (9000, 0, 88) is not on the navmesh"},
        {FVector(200.f, 0.f, 2000.f), Goal, "start (200, 0, 2000) is not on the navmesh"},
        {FVector(NaN, 0.f, 0.f), Goal, "is not a finite point"},
        {Start, FVector(0.f, INFINITY, 0.f), "is not a finite point"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Message);
        auto Found = NavMesh->FindPath(Case.From, Case.To);
        ASSERT_FALSE(Found);
        EXPECT_NE(Found.GetError().Message.find(Case.Message), FString::npos) << Found.GetError();
    }
    FVector Projected;
    EXPECT_TRUE(NavMesh->ProjectPoint(Start, Projected));
    EXPECT_NEAR(Projected.Z, 0.f, 10.f);
    // ProjectPoint has only its bool to report with, so a non-finite point is simply not on the
    // mesh.
    EXPECT_FALSE(NavMesh->ProjectPoint(FVector(NaN, 0.f, 0.f), Projected));
}

TEST(NavMesh, BadBuildInputIsReportedAndBuildsNothing)
{
    struct FCase
    {
        const char* Name;
        FNavMeshBuildInput Input;
        const char* Message;
    };
    const float NaN = std::nanf("");
    // Not const, because some inputs are completed below by index (1, 2, 6, 7 and 8). A row
    // inserted or moved here means changing those indices too.
    FCase Cases[] = {
        {"no boxes", {}, "no blocking boxes"},
        {"inverted box", FlatFloor(),
         "blocking box 1 has a non-finite corner or a minimum above its maximum"},
        {"NaN box", FlatFloor(), "blocking box 1 has a non-finite corner"},
        {"area without class", FlatFloor({Strip(nullptr)}), "area box 0 has no navigation area class"},
        {"area of a non-area class", FlatFloor({Strip(UObject::StaticClass())}),
         "area box 0 has no navigation area"},
        {"zero cost", FlatFloor({Strip(UTestFreeArea::StaticClass())}),
         "TestFreeArea needs a DefaultCost above 0"},
        {"more tiles than references number", FlatFloor(), "22-bit tile and polygon references"},
        {"agent too big", FlatFloor(), "no floor is walkable for the agent"},
        {"zero cell", FlatFloor(), "cell size and cell height must be finite and above 0"},
    };
    // FlatFloor already holds box 0, so the added box is the "box 1" of the message. Its minimum X
    // of 10 lies above its maximum of 0.
    Cases[1].Input.BlockingBoxes.push_back(
        FOrientedBox::FromBox(FBox(FVector(10.f, 0.f, 0.f), FVector(0.f, 10.f, 10.f))));
    Cases[2].Input.BlockingBoxes.push_back(
        FOrientedBox::FromBox(FBox(FVector(NaN, 0.f, 0.f), FVector(10.f, 10.f, 10.f))));
    // 1 km a side in tiles of 16 cells of 1 cm: 39 million tiles.
    Cases[6].Input.BlockingBoxes.push_back(
        FOrientedBox::FromBox(FBox(FVector(0.f, 0.f, 0.f), FVector(100000.f, 100000.f, 10.f))));
    // 100000 / 16 = 6250 tiles a side, so 6250 x 6250 = 39,062,500 in all, while 22 bits number
    // only 4,194,304.
    Cases[6].Input.CellSize = 1.f;
    Cases[6].Input.TileSizeCells = 16;
    // No spot on the floor is more than 400 from a long edge, so keeping 500 clear of the edges
    // leaves nothing to walk on.
    Cases[7].Input.Agent.AgentRadius = 500.f; // wider than the 8 m floor allows
    Cases[8].Input.CellSize = -1.f;
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        auto Built = FNavMesh::Build(Case.Input);
        ASSERT_FALSE(Built);
        EXPECT_NE(Built.GetError().Message.find(Case.Message), FString::npos) << Built.GetError();
        // rfind from position 0 can match only at the very start, so this tests a prefix.
        EXPECT_EQ(Built.GetError().Message.rfind("navmesh build: ", 0), 0u)
            << "every build message says what failed";
        EXPECT_EQ(Built.GetError().Kind, EErrorKind::Invalid);
    }
}

TEST(NavMesh, ACancelledBuildIsInterruptedBeforeOrDuringTheTiles)
{
    // Asked before any tile is built, and asked again (true from then on) while the tiles are.
    for (const int TrueFromCall : {1, 2})
    {
        SCOPED_TRACE(TrueFromCall);
        FNavMeshBuildInput Input = FlatFloor();
        int Calls = 0;
        // With 1 the first call already cancels. With 2 the first call answers false, so the build
        // gets past its early check and is stopped at the second.
        Input.ShouldCancel = [&] { return ++Calls >= TrueFromCall; };
        FNavMeshBuildOptions Options;
        // One thread keeps the order of the calls fixed and means Calls, a plain int captured by
        // reference, is not shared between threads.
        Options.ThreadCount = 1;
        auto Built = FNavMesh::Build(Input, Options);
        ASSERT_FALSE(Built);
        EXPECT_EQ(Built.GetError().Kind, EErrorKind::Interrupted);
        EXPECT_EQ(Built.GetError().Message, "navmesh build: cancelled");
    }
}

TEST(NavLargePages, BlocksOfEverySizeKeepTheirBytes)
{
    // Small blocks come from malloc; large ones (from LargeBlockBytes) are mapped on 2 MB
    // boundaries. Either way every byte is there, and freeing gives each back its own way.
    constexpr std::size_t Large = NavLargePages::LargeBlockBytes;
    constexpr std::size_t TwoMegabytes = std::size_t{2} << 20;
    // Includes both sides of the threshold (Large - 1 and Large), an empty block, and a size that
    // is no multiple of 2 MB.
    for (const std::size_t Bytes : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, Large - 1, Large,
                                    TwoMegabytes + 5, 3 * TwoMegabytes})
    {
        SCOPED_TRACE(Bytes);
        auto* Block = static_cast<unsigned char*>(NavLargePages::Allocate(Bytes));
        // Holds for 0 bytes as well: an empty block still gets a pointer, which is freed like the
        // others.
        ASSERT_NE(Block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(Block) % alignof(std::max_align_t), 0u);
        if (Bytes >= Large)
        {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(Block) % TwoMegabytes, 0u);
        }
        for (std::size_t I = 0; I < Bytes; ++I)
        {
            // Neighbouring bytes differ by 7, wrapping at 256. Reading starts only after the last
            // byte is written, so a later write that spoilt an earlier byte can show up.
            Block[I] = static_cast<unsigned char>(I * 7);
        }
        bool bKept = true;
        for (std::size_t I = 0; I < Bytes; ++I)
        {
            // Folded into one flag, so blocks of several megabytes do not need an expectation for
            // each byte.
            bKept &= Block[I] == static_cast<unsigned char>(I * 7);
        }
        EXPECT_TRUE(bKept);
        // Takes the same size that Allocate was given.
        NavLargePages::Free(Block, Bytes);
    }
    // An array that grows from small blocks into large ones keeps its elements.
    TLargePageArray<uint32> Grown;
    // 3 * Large / 4 elements of 4 bytes make 3 * Large bytes, so the array must outgrow the small
    // blocks on the way and move its elements.
    for (uint32 I = 0; I < 3 * Large / sizeof(uint32); ++I)
    {
        Grown.push_back(I);
    }
    bool bInOrder = true;
    for (uint32 I = 0; I < Grown.size(); ++I)
    {
        bInOrder &= Grown[I] == I;
    }
    EXPECT_TRUE(bInOrder);
}
