/*
 * Checks that the game's follower asks for a jump when a path segment starts on a point with the
 * Jump area flag, and at no other time. The first tests walk a pawn over tagged strips on a real
 * navmesh and read the fixture's jump counters. The next ones follow how the cached character
 * movement component changes with possession and SetMovementComponent, since a jump needs it. The
 * last group feeds hand-made paths straight to the segment hook without ticking the world, so each
 * call can be judged alone.
 */
#include "AITestClasses.h"
#include "AIWorldFixture.h"
#include "Engine/AI/NavigationPath.h"
#include "Engine/Object/Property.h"
#include "UmbrixGame/AI/NavArea_Jump.h"
#include "UmbrixGame/Character/UmbrixBaseCharacter.h"
#include "UmbrixGame/Character/UmbrixCharacterMovement.h"

#include <gtest/gtest.h>

namespace
{
// Area flags sit in the upper 16 bits of a point's flags: 0x30000 shifted down by 16 is 3, which
// is Default 1 with Jump 2.
constexpr uint32 DefaultPoint = 0x10000; // area flags Default
constexpr uint32 JumpPoint = 0x30000;    // area flags Default | Jump
constexpr uint32 CrouchPoint = 0x50000;  // area flags Default | Crouch

// Lays one point per flag value along X, 300 units apart from X 200, so three values give points
// at 200, 500 and 800.
FNavigationPath StraightPath(std::initializer_list<uint32> PointFlags)
{
    FNavigationPath Path;
    float X = 200.f;
    for (uint32 Flags : PointFlags)
    {
        Path.PathPoints.push_back({FVector(X, 0.f, 0.f), Flags, 0});
        X += 300.f;
    }
    return Path;
}

// Counts the last point too, although no segment starts there.
int32 CountJumpPoints(const FNavigationPath& Path)
{
    int32 Count = 0;
    for (const FNavPathPoint& Point : Path.PathPoints)
    {
        Count += Point.HasAreaFlag(ENavAreaFlag::Jump) ? 1 : 0;
    }
    return Count;
}
} // namespace

// --- On a real navmesh --------------------------------------------------------------------------

TEST_F(AIWorldTest, CharacterJumpsOnceAcrossAJumpStripAndArrives)
{
    // The strip is placed before the move is requested, because the path's points take their flags
    // from the areas present when it is found.
    AddStrip(UNavArea_Jump::StaticClass());
    SpawnAI();
    ASSERT_EQ(Controller->MoveToLocation(GoalLocation, 50.f), EPathFollowingRequestResult::RequestSuccessful);
    const FNavigationPath& Path = Follower()->GetPath();
    ASSERT_EQ(CountJumpPoints(Path), 1) << "one segment starts where the strip begins";
    EXPECT_FALSE(Path.PathPoints.front().HasAreaFlag(ENavAreaFlag::Jump));

    SimulateMove(15.f);
    EXPECT_EQ(Follower()->GetLastMoveResult(), EPathFollowingResult::Success);
    EXPECT_EQ(JumpRequests, 1);
    EXPECT_EQ(JumpsPerformed, 1);
    EXPECT_LE((Character->GetActorLocation() - GoalLocation).Size2D(), 50.f);
}

TEST_F(AIWorldTest, TwoStripsGiveOneJumpEach)
{
    // The strips cover X 800 to 1000 and 1900 to 2100, leaving 900 units of plain floor to land on
    // before the second jump.
    AddStrip(UNavArea_Jump::StaticClass(), 900.f);
    AddStrip(UNavArea_Jump::StaticClass(), 2000.f);
    SpawnAI();
    ASSERT_EQ(Controller->MoveToLocation(GoalLocation, 50.f), EPathFollowingRequestResult::RequestSuccessful);
    EXPECT_EQ(CountJumpPoints(Follower()->GetPath()), 2);
    SimulateMove(15.f);
    EXPECT_EQ(Follower()->GetLastMoveResult(), EPathFollowingResult::Success);
    EXPECT_EQ(JumpRequests, 2);
    EXPECT_EQ(JumpsPerformed, 2);
}

TEST_F(AIWorldTest, MoveStartingInsideAJumpStripJumpsAsItBegins)
{
    // This strip covers X 150 to 350, and the character starts at X 200.
    AddStrip(UNavArea_Jump::StaticClass(), 250.f);
    SpawnAI();
    ASSERT_EQ(Controller->MoveToLocation(GoalLocation, 50.f), EPathFollowingRequestResult::RequestSuccessful);
    ASSERT_TRUE(Follower()->GetPath().PathPoints.front().HasAreaFlag(ENavAreaFlag::Jump));
    // Read before any step, because the request is made inside MoveToLocation. Step looks at the
    // flag only after its tick, when this request is used up, so the test relies on JumpsPerformed
    // and not on JumpRequests.
    EXPECT_TRUE(Character->bPressedJump) << "the first segment starts in the strip";
    SimulateMove(15.f);
    EXPECT_EQ(Follower()->GetLastMoveResult(), EPathFollowingResult::Success);
    EXPECT_EQ(JumpsPerformed, 1);
}

TEST_F(AIWorldTest, GoalInsideAJumpStripNeverJumpsAtTheFinalPoint)
{
    // The last point lies in the strip and carries its flags; it starts no segment.
    AddStrip(UNavArea_Jump::StaticClass(), 2800.f);
    SpawnAI();
    ASSERT_EQ(Controller->MoveToLocation(GoalLocation, 50.f), EPathFollowingRequestResult::RequestSuccessful);
    // A copy, unlike the reference in the first test, because the points are counted again after
    // the move has ended.
    const FNavigationPath Path = Follower()->GetPath();
    ASSERT_TRUE(Path.PathPoints.back().HasAreaFlag(ENavAreaFlag::Jump));
    SimulateMove(15.f);
    EXPECT_EQ(Follower()->GetLastMoveResult(), EPathFollowingResult::Success);
    EXPECT_EQ(JumpRequests, CountJumpPoints(Path) - 1) << "every jump point but the last";
}

TEST_F(AIWorldTest, CrouchOnlyAreaCausesNothing)
{
    AddStrip(UTestCrouchOnlyArea::StaticClass());
    SpawnAI();
    ASSERT_EQ(Controller->MoveToLocation(GoalLocation, 50.f), EPathFollowingRequestResult::RequestSuccessful);
    // Shows that the path really crosses the strip; otherwise zero jumps would prove nothing.
    bool bCrossesCrouch = false;
    for (const FNavPathPoint& Point : Follower()->GetPath().PathPoints)
    {
        bCrossesCrouch |= Point.HasAreaFlag(ENavAreaFlag::Crouch);
    }
    EXPECT_TRUE(bCrossesCrouch);
    SimulateMove(15.f);
    EXPECT_EQ(Follower()->GetLastMoveResult(), EPathFollowingResult::Success);
    EXPECT_EQ(JumpRequests, 0);
    EXPECT_FALSE(Character->bIsCrouched);
}

TEST_F(AIWorldTest, PawnWithoutCharacterMovementNeverJumps)
{
    AddStrip(UNavArea_Jump::StaticClass(), 250.f);
    // SpawnAI is bypassed, so Character stays null and the jump counters are not used; the test
    // ticks the world itself.
    auto* Pawn = World->SpawnActor<ATestPlainPawn>(nullptr, StartLocation);
    Controller = World->SpawnActor<AExtendedAIController>();
    Controller->Possess(Pawn);
    EXPECT_EQ(Follower()->GetMovementComponent(), Pawn->Movement);
    EXPECT_EQ(Follower()->GetCharacterMoveComp(), nullptr);
    ASSERT_EQ(Controller->MoveToLocation(GoalLocation, 50.f), EPathFollowingRequestResult::RequestSuccessful);
    // The path does start on a jump point, so only the lack of a character movement component
    // keeps the follower from jumping.
    EXPECT_TRUE(Follower()->GetPath().PathPoints.front().HasAreaFlag(ENavAreaFlag::Jump));
    for (int32 I = 0; I < 30; ++I)
    {
        World->Tick(StepSeconds);
    }
    EXPECT_EQ(Follower()->GetCharacterMoveComp(), nullptr);
}

// --- The movement-component hook -----------------------------------------------------------------

TEST_F(AIWorldTest, CharacterMoveCompFollowsTheMovementComponentHook)
{
    SpawnAI(AUmbrixBaseCharacter::StaticClass());
    UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    ASSERT_NE(Cast<UUmbrixCharacterMovement>(Movement), nullptr);
    EXPECT_EQ(Follower()->GetCharacterMoveComp(), Movement) << "possession refreshes the cached components";
    EXPECT_EQ(Follower()->GetMovementComponent(), Movement);

    // Clearing the component by hand drops the cached pointer as well; UpdateCachedComponents then
    // fetches it again from the possessed pawn.
    Follower()->SetMovementComponent(nullptr);
    EXPECT_EQ(Follower()->GetCharacterMoveComp(), nullptr);
    Follower()->UpdateCachedComponents();
    EXPECT_EQ(Follower()->GetCharacterMoveComp(), Movement);

    auto* Pawn = World->SpawnActor<ATestPlainPawn>(nullptr, FVector(600.f, 0.f, 90.f));
    Follower()->SetMovementComponent(Pawn->Movement);
    EXPECT_EQ(Follower()->GetCharacterMoveComp(), nullptr) << "a plain movement component is not kept";
    // The plain component is still accepted for ordinary movement; only the character pointer is
    // null.
    EXPECT_EQ(Follower()->GetMovementComponent(), Pawn->Movement);

    Controller->UnPossess();
    EXPECT_EQ(Follower()->GetCharacterMoveComp(), nullptr);
    EXPECT_EQ(Follower()->GetMovementComponent(), nullptr);
}

TEST(ExtendedPathFollowing, CharacterMoveCompIsATransientProtectedInstancedReference)
{
    const FProperty* Property =
        UExtendedPathFollowingComponent::StaticClass()->FindPropertyByName("CharacterMoveComp");
    ASSERT_NE(Property, nullptr);
    EXPECT_TRUE(Property->HasAllPropertyFlags(CPF_Transient | CPF_Protected | CPF_ExportObject |
                                              CPF_InstancedReference));
    EXPECT_FALSE(Property->HasAnyPropertyFlags(CPF_Edit | CPF_BlueprintVisible | CPF_Config));
    // The class default object has no pawn, so its pointer must be null.
    EXPECT_EQ(GetDefault<UExtendedPathFollowingComponent>()->GetCharacterMoveComp(), nullptr);
}

// --- The segment-start hook on hand-made paths -----------------------------------------------------

class SegmentStartHookTest : public AIWorldTest
{
protected:
    void SetUp() override
    {
        AIWorldTest::SetUp();
        SpawnAI();
        // A second follower beside the controller's own, driven only by direct calls. It is made
        // after SpawnAI, because the refresh below needs a possessed character to find its
        // movement component.
        Hook = NewObject<UTestOpenFollower>(Controller);
        Hook->UpdateCachedComponents();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can count on a
        // hook with a character.
        ASSERT_EQ(Hook->GetCharacterMoveComp(), Character->GetCharacterMovement());
    }
    // Whether the call asked for a jump (the request is cleared for the next call).
    template <typename F>
    bool Jumps(F&& Call)
    {
        // No tick uses up the request here, so a flag left by an earlier call would look like a
        // new jump.
        Character->StopJumping();
        Call();
        const bool bJumped = Character->bPressedJump;
        Character->StopJumping();
        return bJumped;
    }
    UTestOpenFollower* Hook = nullptr;
};

TEST_F(SegmentStartHookTest, JumpsAtEachSegmentThatStartsOnAJumpPoint)
{
    const FNavigationPath Path = StraightPath({JumpPoint, JumpPoint, DefaultPoint, JumpPoint});
    EXPECT_TRUE(Jumps([&] { Hook->RequestMove(Path, 50.f); })) << "the first segment starts on a jump point";
    EXPECT_TRUE(Jumps([&] { Hook->SetMoveSegment(1); })) << "and so does the second";
    EXPECT_FALSE(Jumps([&] { Hook->SetMoveSegment(2); }));
    EXPECT_EQ(Hook->GetCurrentPathIndex(), 2);
    // Four points make segments 0 to 2, so index 3 is refused. Segment 2 stays current and starts
    // on a plain point, hence no jump although point 3 has the flag.
    EXPECT_FALSE(Jumps([&] { Hook->SetMoveSegment(3); })) << "the final point starts no segment";
    EXPECT_EQ(Hook->GetCurrentPathIndex(), 2);
}

TEST_F(SegmentStartHookTest, RejectedIndexTestsTheUnchangedSegmentAgain)
{
    Hook->RequestMove(StraightPath({JumpPoint, DefaultPoint, DefaultPoint}), 50.f);
    // Three points make segments 0 and 1. Index 2 is the last point, 3 is just past the end, and
    // -1 and 1000 are far outside.
    for (int32 Rejected : {-1, 2, 3, 1000})
    {
        SCOPED_TRACE(Rejected);
        EXPECT_TRUE(Jumps([&] { Hook->SetMoveSegment(Rejected); }))
            << "segment 0 stays, and it is a jump point";
        EXPECT_EQ(Hook->GetCurrentPathIndex(), 0);
    }
    EXPECT_FALSE(Jumps([&] { Hook->SetMoveSegment(1); }));
    EXPECT_FALSE(Jumps([&] { Hook->SetMoveSegment(7); })) << "segment 1 stays, and it is not";
}

TEST_F(SegmentStartHookTest, OnlyTheJumpBitOfTheUpperHalfCounts)
{
    struct FCase
    {
        uint32 Flags;
        bool bJump;
    };
    // 0x2FFFF has the jump bit under a full lower half and must jump. 0x0FFFF has only the lower
    // half, and 0x00002 is the Jump value without the shift, so neither may.
    const FCase Cases[] = {{JumpPoint, true}, {0x20000, true},       {0x2FFFF, true},  {CrouchPoint, false},
                           {0x40000, false},  {DefaultPoint, false}, {0x0FFFF, false}, {0x00002, false}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Flags);
        EXPECT_EQ(Jumps(
                      [&] {
                          // RequestMove starts segment 0 itself, so the flags of the first point
                          // decide the result.
                          Hook->RequestMove(StraightPath({Case.Flags, DefaultPoint}), 50.f);
                      }),
                  Case.bJump);
    }
}

TEST_F(SegmentStartHookTest, NoPathOrNoOwningCharacterRequestsNothing)
{
    Hook->RequestMove(StraightPath({JumpPoint, DefaultPoint}), 50.f);
    Hook->AbortMove();
    ASSERT_FALSE(Hook->HasPath());
    EXPECT_FALSE(Jumps([&] { Hook->SetMoveSegment(0); }));

    // A fresh path starting on a jump point leaves the missing character as the only reason for no
    // request.
    Hook->RequestMove(StraightPath({JumpPoint, DefaultPoint}), 50.f);
    // A real character movement component that belongs to no character: the follower keeps it, so
    // the hook has to cope with a null CharacterOwner as well as a null component.
    auto* Orphan = NewObject<UCharacterMovementComponent>(World);
    ASSERT_EQ(Orphan->CharacterOwner, nullptr);
    Hook->SetMovementComponent(Orphan);
    EXPECT_EQ(Hook->GetCharacterMoveComp(), Orphan);
    EXPECT_FALSE(Jumps([&] { Hook->SetMoveSegment(0); }));
    Orphan->MarkPendingKill();
}
