/*
 * Checks how a lift keeps its list of the characters based on it. Some tests call the lift's add
 * and remove events or write the list directly; others walk characters on and off in a simulated
 * world and let the change of movement base raise the events. A script class built on ALiftBase
 * can log each event in order and decide whether the native default runs. The character's own idea
 * of its lift follows the movement base, so the two can differ, and several tests depend on that.
 */
#include "CharacterTestRig.h"
#include "Engine/Object/ScriptClass.h"
#include "Support/TestMacros.h"
#include "UmbrixGame/Character/LiftBase.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
// The lift events a script class of ALiftBase heard, as "Add Lift_3" / "Remove Lift_3".
using FLiftLog = std::vector<std::string>;

// A lift class that logs both events and, unless bSwallowAdd, lets the native defaults run.
UClass* LoggingLiftClass(const char* Name, std::shared_ptr<FLiftLog> Log, bool bSwallowAdd = false)
{
    // Builds one handler per event. The handlers hold the log by shared pointer, so it stays valid
    // for as long as the script class keeps them. Event is kept as a bare pointer, so pass string
    // literals only.
    auto Logger = [Log](const char* Event, bool bCallSuper)
    {
        return [Log, Event, bCallSuper](UObject* Self, UFunction* Function, void* Parms)
        {
            Log->push_back(std::string(Event) + " " + Self->GetName());
            if (bCallSuper)
            {
                ScriptClass::CallSuper(Self, Function, Parms);
            }
        };
    };
    // bSwallowAdd drops the native default for the add event alone; the remove event runs it in
    // both cases.
    ScriptClass::FResult Result =
        ScriptClass::CreateScriptClass(ALiftBase::StaticClass(), Name,
                                       {{"AddBasedCharacter", Logger("Add", !bSwallowAdd)},
                                        {"RemoveBasedCharacter", Logger("Remove", true)}});
    // A fatal gtest assertion cannot be used in a function that returns a value, so a failure is
    // recorded here and null is returned.
    EXPECT_TRUE(Result.IsOk()) << Result.GetError().Message;
    return Result.IsOk() ? Result.GetValue() : nullptr;
}

class LiftTest : public CharacterTest
{
protected:
    // Lift platforms stand LiftTop above the floor (a step the characters walk up).
    static constexpr float LiftTop = 20.f;

    // A lift platform 200 square, its top at TopZ, centred at (X, 0).
    ALiftBase* SpawnLift(float X, float TopZ = LiftTop, UClass* Class = nullptr)
    {
        // The box is given by its centre and half extents: with TopZ 20 the centre is at z = 10
        // and the platform fills 0 to 20, resting on the floor.
        return Ctx.SpawnBox<ALiftBase>(FVector(X, 0.f, TopZ - 10.f), FVector(100.f, 100.f, 10.f), Class);
    }
    // Walks the character along +X until Condition holds (at most 5 s).
    template <typename F>
    bool WalkUntil(AUmbrixBaseCharacter* Character, F&& Condition)
    {
        // The input is added inside the polled condition, so the character is pushed again at each
        // poll and gets no more input once the wait ends.
        return Ctx.SimulateUntil(
            [&]
            {
                Character->AddMovementInput(FVector(1.f, 0.f, 0.f), 1.f);
                return Condition();
            },
            5.f);
    }
};
} // namespace

TEST_F(LiftTest, AddAndRemoveDefaults)
{
    // The lift spans x = 900 to 1100, far from the characters, so the list changes only through
    // the direct calls below.
    ALiftBase* Lift = SpawnLift(1000.f);
    AUmbrixBaseCharacter* A = SpawnCharacter(FVector::ZeroVector());
    AUmbrixBaseCharacter* Dead = SpawnCharacter(FVector(0.f, 300.f, 0.f));
    AUmbrixBaseCharacter* Dying = SpawnCharacter(FVector(0.f, 600.f, 0.f));
    Dead->IsDead = true;
    Dying->Destroy();

    // Of these five calls only the first adds an entry: the second is a duplicate, and null, dead
    // and destroyed characters are refused.
    Lift->AddBasedCharacter(A);
    Lift->AddBasedCharacter(A);
    Lift->AddBasedCharacter(nullptr);
    Lift->AddBasedCharacter(Dead);
    Lift->AddBasedCharacter(Dying);
    EXPECT_EQ(Lift->BasedCharacters, (TArray<AUmbrixBaseCharacter*>{A}));

    // Removing a character that was not listed, or null, leaves the other entries alone.
    Lift->RemoveBasedCharacter(Dead);
    Lift->RemoveBasedCharacter(nullptr);
    EXPECT_EQ(Lift->BasedCharacters, (TArray<AUmbrixBaseCharacter*>{A}));
    Lift->RemoveBasedCharacter(A);
    EXPECT_TRUE(Lift->BasedCharacters.empty());
}

TEST_F(LiftTest, HasBasedCharactersPrunesTheStaleEntries)
{
    ALiftBase* Lift = SpawnLift(0.f);
    ALiftBase* Other = SpawnLift(1000.f);
    AUmbrixBaseCharacter* A = SpawnCharacter(FVector(-50.f, -50.f, LiftTop));
    AUmbrixBaseCharacter* B = SpawnCharacter(FVector(50.f, -50.f, LiftTop));
    AUmbrixBaseCharacter* C = SpawnCharacter(FVector(1000.f, 0.f, LiftTop));
    AUmbrixBaseCharacter* D = SpawnCharacter(FVector(0.f, 50.f, LiftTop));
    ASSERT_EQ(A->GetLift(), Lift);
    ASSERT_EQ(C->GetLift(), Other);
    A->IsDead = true;

    // The list is written directly to hold three kinds of stale entry: A is dead, one is null, and
    // C stands on the other lift. B and D stay, in their old order.
    Lift->BasedCharacters = {A, B, nullptr, C, D};
    EXPECT_TRUE(Lift->HasBasedCharacters());
    EXPECT_EQ(Lift->BasedCharacters, (TArray<AUmbrixBaseCharacter*>{B, D}));

    B->Destroy();
    D->IsDead = true;
    // The query itself does the pruning: with B destroyed and D dead it empties the list before it
    // answers.
    EXPECT_FALSE(Lift->HasBasedCharacters());
    EXPECT_TRUE(Lift->BasedCharacters.empty());
    EXPECT_FALSE(Lift->HasBasedCharacters()) << "empty";
}

TEST_F(LiftTest, ACharacterWalksOnIsCarriedAndJumpsOff)
{
    auto Log = std::make_shared<FLiftLog>();
    ALiftBase* Lift = SpawnLift(300.f, LiftTop, LoggingLiftClass("LiftTest_CarryingLift", Log));
    AUmbrixBaseCharacter* Character = SpawnCharacter(FVector::ZeroVector());
    ASSERT_EQ(Character->GetLift(), nullptr);

    ASSERT_TRUE(WalkUntil(Character, [&] { return Character->GetLift() == Lift; }));
    EXPECT_EQ(*Log, FLiftLog{"Add " + Lift->GetName()});
    EXPECT_EQ(Lift->BasedCharacters, (TArray<AUmbrixBaseCharacter*>{Character}));
    EXPECT_TRUE(Lift->HasBasedCharacters());

    // Stop on the lift, then lift it by 2 units a frame for a second.
    ASSERT_TRUE(WalkUntil(Character, [&] { return Character->GetActorLocation().X > 280.f; }));
    // A second without input lets the walk come to rest, so that only the lift's motion counts
    // from Before on.
    Ctx.Simulate(1.f);
    const FVector Before = Character->GetActorLocation();
    for (int32 I = 0; I < 60; ++I)
    {
        // The lift moves before each step, so the step carries the character along: 60 frames of 2
        // units make the 120 expected below.
        Lift->SetActorLocation(Lift->GetActorLocation() + FVector(0.f, 0.f, 2.f));
        Ctx.Step();
    }
    EXPECT_VECTOR_NEAR(Character->GetActorLocation(), Before + FVector(0.f, 0.f, 120.f), 0.05f);
    EXPECT_TRUE(Lift->HasBasedCharacters());

    Character->Jump();
    Ctx.Step();
    EXPECT_EQ(Log->back(), "Remove " + Lift->GetName());
    EXPECT_TRUE(Lift->BasedCharacters.empty());
    ASSERT_TRUE(Ctx.SimulateUntil([&] { return MovementOf(Character)->IsMovingOnGround(); }, 3.f));
    // The three entries are the add on walking up, the remove on the jump and the add on landing.
    EXPECT_EQ(Log->size(), 3u) << "landing back on the lift adds it again";
    EXPECT_EQ(Log->back(), "Add " + Lift->GetName());
}

TEST_F(LiftTest, WalkingFromLiftToLiftRemovesBeforeAdding)
{
    auto Log = std::make_shared<FLiftLog>();
    UClass* Class = LoggingLiftClass("LiftTest_AdjacentLift", Log);
    ALiftBase* First = SpawnLift(0.f, LiftTop, Class);
    // The platforms span -100 to 100 and 100 to 300, so they meet at x = 100 and the character
    // passes from one to the other without touching the floor.
    ALiftBase* Second = SpawnLift(200.f, LiftTop, Class);
    AUmbrixBaseCharacter* Character = SpawnCharacter(FVector(0.f, 0.f, LiftTop));
    ASSERT_EQ(Character->GetLift(), First);

    ASSERT_TRUE(WalkUntil(Character, [&] { return Character->GetLift() == Second; }));
    // The first entry comes from spawning on the first lift. With the remove ahead of the add, the
    // character is not in both lists at once.
    EXPECT_EQ(*Log, (FLiftLog{"Add " + First->GetName(), "Remove " + First->GetName(),
                              "Add " + Second->GetName()}));
    EXPECT_TRUE(First->BasedCharacters.empty());
    EXPECT_EQ(Second->BasedCharacters, (TArray<AUmbrixBaseCharacter*>{Character}));
}

TEST_F(LiftTest, AScriptOverrideOfAddKeepsTheListEmpty)
{
    auto Log = std::make_shared<FLiftLog>();
    ALiftBase* Lift = SpawnLift(300.f, LiftTop, LoggingLiftClass("LiftTest_SwallowingLift", Log, true));
    AUmbrixBaseCharacter* Character = SpawnCharacter(FVector::ZeroVector());
    // GetLift reports the lift although the list stays empty, because it does not read the list.
    ASSERT_TRUE(WalkUntil(Character, [&] { return Character->GetLift() == Lift; }));
    EXPECT_EQ(*Log, FLiftLog{"Add " + Lift->GetName()});
    EXPECT_TRUE(Lift->BasedCharacters.empty());
}

TEST_F(LiftTest, NoEventsWhileTheMovementIsOff)
{
    auto Log = std::make_shared<FLiftLog>();
    ALiftBase* Lift = SpawnLift(300.f, LiftTop, LoggingLiftClass("LiftTest_QuietLift", Log));
    AUmbrixBaseCharacter* Character = SpawnCharacter(FVector::ZeroVector());
    // With the movement off, setting the base by hand still changes what GetLift returns, but
    // raises neither event.
    MovementOf(Character)->SetMovementMode(MOVE_None);
    Character->SetMovementBase(Cast<UPrimitiveComponent>(Lift->GetRootComponent()));
    EXPECT_EQ(Character->GetLift(), Lift);
    EXPECT_TRUE(Log->empty());
    Character->SetMovementBase(nullptr);
    EXPECT_TRUE(Log->empty());
}

TEST_F(LiftTest, RemoveFromLiftKeepsTheCharacterStanding)
{
    ALiftBase* Lift = SpawnLift(0.f);
    AActor* Crate = Ctx.SpawnBox<AActor>(FVector(1000.f, 0.f, LiftTop - 10.f), FVector(100.f, 100.f, 10.f));
    AUmbrixBaseCharacter* OnLift = SpawnCharacter(FVector(0.f, 0.f, LiftTop));
    AUmbrixBaseCharacter* OnCrate = SpawnCharacter(FVector(1000.f, 0.f, LiftTop));
    AUmbrixBaseCharacter* OnFloor = SpawnCharacter(FVector(500.f, 0.f, 0.f));
    ASSERT_EQ(APawn::GetMovementBaseActor(OnCrate), Crate);
    ASSERT_EQ(Lift->BasedCharacters, (TArray<AUmbrixBaseCharacter*>{OnLift}));

    // Neither character stands on a lift, one being on a plain box and the other on the floor, so
    // both calls do nothing.
    OnCrate->RemoveFromLift();
    OnFloor->RemoveFromLift();
    EXPECT_EQ(Lift->BasedCharacters, (TArray<AUmbrixBaseCharacter*>{OnLift}));

    OnLift->RemoveFromLift();
    EXPECT_TRUE(Lift->BasedCharacters.empty());
    EXPECT_EQ(OnLift->GetLift(), Lift) << "still standing on it";
    // Ten frames of standing still show that the character is not listed again merely for being on
    // the lift.
    Ctx.Step(10);
    EXPECT_TRUE(Lift->BasedCharacters.empty()) << "added again only at the next change of base";
}
