// NormalizeRotation, MatineeLength, UpdateBoundsScale, and how the library's flow and time
// functions are registered for scripts.

#include "Engine/GameFramework/InterpData.h"
#include "Engine/Object/Registry.h"
#include "Engine/World/PrimitiveComponent.h"
#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Lib = UExtendedBPFunctionLibrary;

TEST(NormalizeRotation, BringsAnglesIntoTheClosedHalfTurnRange)
{
    const float Inf = std::numeric_limits<float>::infinity();
    struct FCase
    {
        float A;
        float Expected;
    };
    // Both ends of the range are kept with their sign: 540 - 360 = 180 stays 180, while -540 + 360
    // = -180 stays -180. A one-sided range would merge the two. 359.5 goes to -0.5 because it lies
    // past the half turn.
    const FCase Cases[] = {
        {190.f, -170.f},
        {540.f, 180.f},
        {-540.f, -180.f},
        {361.f, 1.f},
        {-181.f, 179.f},
        {180.f, 180.f},
        {-180.f, -180.f},
        {0.f, 0.f},
        {720.f, 0.f},
        {900.f, 180.f},
        {359.5f, -0.5f},
        // Magnitudes at which subtracting 360 no longer changes the value are reduced exactly:
        // 1e20f is 100000002004087734272, which is 272 past a whole turn, so -88;
        // -3e38f is -300000000549775575777803994281145270272, 152 short of one: -152.
        {1.0e20f, -88.f},
        {-3.0e38f, -152.f},
        // Not angles: returned as given.
        {Inf, Inf},
        {-Inf, -Inf},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.A);
        const float Result = Lib::NormalizeRotation(Case.A);
        EXPECT_FLOAT_EQ(Result, Case.Expected);
        // The infinities come back unchanged and so lie outside the range; only finite input
        // promises a result within it.
        if (std::isfinite(Case.A))
        {
            EXPECT_GE(Result, -180.f);
            EXPECT_LE(Result, 180.f);
        }
    }
    // Kept out of the table because NaN does not compare equal even to itself.
    EXPECT_TRUE(std::isnan(Lib::NormalizeRotation(std::numeric_limits<float>::quiet_NaN())));
}

TEST(MatineeLength, ReadsTheSequenceLength)
{
    // A missing sequence reads as length 0, so a script can call this on an unset reference.
    EXPECT_EQ(Lib::MatineeLength(nullptr), 0.f);
    auto* Sequence = NewObject<UInterpData>();
    Sequence->InterpLength = 12.5f;
    EXPECT_EQ(Lib::MatineeLength(Sequence), 12.5f);
}

TEST(UpdateBoundsScale, StoresTheScaleAsGiven)
{
    auto* Component = NewObject<UPrimitiveComponent>();
    EXPECT_EQ(Component->BoundsScale, 1.f);
    // Zero and a negative scale are stored too: the function does not clamp, and the caller
    // answers for the value.
    for (float Scale : {2.5f, 0.f, -3.f})
    {
        Lib::UpdateBoundsScale(Component, Scale);
        EXPECT_EQ(Component->BoundsScale, Scale);
    }
    Lib::UpdateBoundsScale(nullptr, 2.f); // nothing to do
}

TEST(FlowRegistration, FunctionsKeepTheirScriptNamesAndKinds)
{
    // Looked up by its path, the way content refers to the class, so a renamed class or module
    // fails here first.
    UClass* Class = Registry::FindClass("/Script/UmbrixGame.ExtendedBPFunctionLibrary");
    ASSERT_NE(Class, nullptr);
    struct FCase
    {
        const char* Function;
        bool bPure;
        std::vector<const char*> Params;
    };
    // Scripts bind to these names, so a change to a row means a change for existing content.
    // ReturnValue stands last where a function returns something; DurationFromSeconds hands its
    // results out through parameters and has none.
    const FCase Cases[] = {
        {"DurationFromSeconds", true, {"TimeSeconds", "Hours", "Minutes", "Seconds", "Hundredths"}},
        {"FormattedDuration", true, {"Hours", "Minutes", "Seconds", "Hundredths", "ReturnValue"}},
        {"StartTime", false, {"WorldContextObject", "LastTime"}},
        {"ResetTime", false, {"LastTime", "Interval"}},
        {"IsTimeElapsed", false, {"WorldContextObject", "LastTime", "Interval", "ReturnValue"}},
        {"MoveComponentToDynamic",
         false,
         {"Component", "TargetRelativeLocation", "TargetRelativeRotation", "MovingComponent", "bEaseOut",
          "bEaseIn", "bInterpLocation", "bInterpRotation", "OverTime", "MoveAction", "LatentInfo"}},
        {"ShowLevelLoadingScreen", false, {}},
        {"NormalizeRotation", true, {"A", "ReturnValue"}},
        {"MatineeLength", true, {"MatineeData", "ReturnValue"}},
        {"UpdateBoundsScale", false, {"Component", "Scale"}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Function);
        const UFunction* F = Class->FindFunctionByName(Case.Function);
        ASSERT_NE(F, nullptr);
        EXPECT_TRUE(F->HasAllFunctionFlags(FUNC_Native | FUNC_Static | FUNC_Public | FUNC_BlueprintCallable));
        // Compared with the expected value in both directions: a function with side effects that
        // became pure would fail just like a pure one that lost the flag.
        EXPECT_EQ(F->HasAnyFunctionFlags(FUNC_BlueprintPure), Case.bPure);
        // Must be an ASSERT: the loop indexes both lists by position, so unequal lengths would
        // read past the end of one.
        ASSERT_EQ(F->GetParams().size(), Case.Params.size());
        for (size_t I = 0; I < Case.Params.size(); ++I)
        {
            EXPECT_EQ(F->GetParams()[I]->GetName(), Case.Params[I]);
        }
    }

    // The timer stamp is an in/out reference: scripts pass their variable and get it back.
    for (const char* Name : {"StartTime", "ResetTime"})
    {
        const FProperty* LastTime = Class->FindFunctionByName(Name)->FindParam("LastTime");
        // Without both flags the new stamp would go into a copy, and the script's variable would
        // keep its old value.
        EXPECT_TRUE(LastTime->HasAllPropertyFlags(CPF_OutParm | CPF_ReferenceParm)) << Name;
    }
    const UFunction* Move = Class->FindFunctionByName("MoveComponentToDynamic");
    ASSERT_NE(Move->FindMetaData("Latent"), nullptr);
    ASSERT_NE(Move->FindMetaData("LatentInfo"), nullptr);
    // The metadata value has to be the name of the parameter that takes the latent action info;
    // renaming one without the other breaks the link between them.
    EXPECT_EQ(*Move->FindMetaData("LatentInfo"), "LatentInfo");
    EXPECT_EQ(Move->FindParam("MoveAction")->GetTypeName(), "enum:EMoveComponentAction");
    EXPECT_EQ(Move->FindParam("LatentInfo")->GetTypeName(), "struct:LatentActionInfo");

    const UEnum* Action = Registry::FindEnum("EMoveComponentAction");
    ASSERT_NE(Action, nullptr);
    // The numbers matter as well as the names: inserting or reordering an enumerator would change
    // what an already stored value means.
    EXPECT_EQ(Action->GetValueByNameString("Move"), 0);
    EXPECT_EQ(Action->GetValueByNameString("Stop"), 1);
    EXPECT_EQ(Action->GetValueByNameString("Return"), 2);
}
} // namespace
