/*
 * Holds the jump area's flags at 0x3 while its cost, colour and agents equal the base area's, and
 * checks how a path point stores area flags: flag N is bit 16 + N.
 */
#include "Engine/AI/NavigationPath.h"
#include "Engine/Object/Property.h"
#include "UmbrixGame/AI/NavArea_Jump.h"

#include <gtest/gtest.h>

TEST(NavAreaJump, ClassDefaultObjectCarriesDefaultAndJump)
{
    EXPECT_EQ(GetDefault<UNavArea_Jump>()->GetAreaFlags(), 0x3) << "Default | Jump, not Jump alone";
    EXPECT_EQ(GetDefault<UNavArea>()->GetAreaFlags(), 0x1);
    auto* Fresh = NewObject<UNavArea_Jump>();
    EXPECT_EQ(Fresh->GetAreaFlags(), 0x3);
    // Marked and collected inside the test, so Fresh must not be read after this.
    Fresh->MarkPendingKill();
    CollectGarbage();
}

TEST(NavAreaJump, KeepsTheBaseAreaTuning)
{
    const UNavArea* Base = GetDefault<UNavArea>();
    const UNavArea_Jump* Jump = GetDefault<UNavArea_Jump>();
    EXPECT_EQ(Jump->DefaultCost, Base->DefaultCost);
    EXPECT_EQ(Jump->GetFixedAreaEnteringCost(), Base->GetFixedAreaEnteringCost());
    EXPECT_EQ(Jump->DrawColor, Base->DrawColor);
    EXPECT_EQ(Jump->SupportedAgents.PackedBits, Base->SupportedAgents.PackedBits);
    EXPECT_TRUE(UNavArea_Jump::StaticClass()->GetOwnFunctions().empty());
}

TEST(NavAreaJump, FlagBitsAsThePathFollowerTestsThem)
{
    EXPECT_EQ(ENavAreaFlag::Default, 0);
    EXPECT_EQ(ENavAreaFlag::Jump, 1);
    EXPECT_EQ(ENavAreaFlag::Crouch, 2);
    FNavPathPoint Point;
    Point.Flags = 0x20000;
    EXPECT_TRUE(Point.HasAreaFlag(ENavAreaFlag::Jump)) << "Jump is bit 17 of a path point's flags";
    // 0x40000 is bit 18, which is 16 + 2, so it answers to Crouch and not to Jump.
    Point.Flags = 0x40000;
    EXPECT_FALSE(Point.HasAreaFlag(ENavAreaFlag::Jump));
    EXPECT_TRUE(Point.HasAreaFlag(ENavAreaFlag::Crouch));
    // Fills bits 0 to 15, all below the first area flag's bit 16.
    Point.Flags = 0xFFFF;
    EXPECT_FALSE(Point.HasAreaFlag(ENavAreaFlag::Jump)) << "the engine's low bits never count";
}
