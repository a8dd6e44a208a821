#include "Engine/Core/Transform.h"
#include "Support/TestMacros.h"

#include <gtest/gtest.h>

TEST(Rotator, AxesAreTheRowsOfTheEngineRotationMatrix)
{
    // P = 30, Y = 60, R = 45: each row written out from the cosines and sines.
    const FRotator R(30.f, 60.f, 45.f);
    const float CP = std::cos(FMath::DegreesToRadians(30.f)), SP = std::sin(FMath::DegreesToRadians(30.f));
    const float CY = std::cos(FMath::DegreesToRadians(60.f)), SY = std::sin(FMath::DegreesToRadians(60.f));
    const float CR = std::cos(FMath::DegreesToRadians(45.f)), SR = std::sin(FMath::DegreesToRadians(45.f));
    FVector X, Y, Z;
    R.GetAxes(X, Y, Z);
    EXPECT_VECTOR_NEAR(X, FVector(CP * CY, CP * SY, SP), 1e-6f);
    EXPECT_VECTOR_NEAR(Y, FVector(SR * SP * CY - CR * SY, SR * SP * SY + CR * CY, -SR * CP), 1e-6f);
    EXPECT_VECTOR_NEAR(Z, FVector(-(CR * SP * CY + SR * SY), CY * SR - CR * SP * SY, CR * CP), 1e-6f);
    EXPECT_VECTOR_NEAR(R.Vector(), X, 1e-6f);
}

TEST(Rotator, RollTurnsAnUpOffsetSideways)
{
    // (0, 0, 6) rolled by 30 degrees: 6 * (0, sin 30, cos 30).
    EXPECT_VECTOR_NEAR(FRotator(0.f, 0.f, 30.f).RotateVector(FVector(0.f, 0.f, 6.f)),
                       FVector(0.f, 3.f, 5.196152f), 1e-4f);
}

TEST(Quat, RotatesLikeTheMatrixAndRoundTripsTheRotator)
{
    const FRotator Cases[] = {{0, 0, 0}, {0, 90, 0}, {30, 60, 45}, {-80, -170, 10}, {10, 200, -30}};
    const FVector V(1.f, 2.f, 3.f);
    for (const FRotator& R : Cases)
    {
        SCOPED_TRACE(testing::Message() << R.Pitch << " " << R.Yaw << " " << R.Roll);
        const FQuat Q = R.Quaternion();
        EXPECT_VECTOR_NEAR(Q.RotateVector(V), R.RotateVector(V), 1e-4f);
        EXPECT_ROTATOR_NEAR(Q.Rotator(), R, 1e-3f);
    }
}

TEST(Transform, ComposeInverseAndRelative)
{
    const FTransform Child(FRotator(0.f, 90.f, 0.f), FVector(10.f, 0.f, 0.f));
    const FTransform Parent(FRotator(0.f, 90.f, 0.f), FVector(0.f, 0.f, 100.f));
    const FTransform World = Child * Parent;
    // The child's origin (10, 0, 0) turned 90 degrees about Z lands on (0, 10, 0), then lifted by 100.
    EXPECT_VECTOR_NEAR(World.GetLocation(), FVector(0.f, 10.f, 100.f), 1e-4f);
    EXPECT_ROTATOR_NEAR(World.Rotator(), FRotator(0.f, 180.f, 0.f), 1e-3f);
    EXPECT_TRUE(World.GetRelativeTransform(Parent).Equals(Child, 1e-4f));
    EXPECT_TRUE((World * World.Inverse()).Equals(FTransform::Identity(), 1e-4f));
    const FVector P(3.f, -4.f, 5.f);
    EXPECT_VECTOR_NEAR(World.InverseTransformPosition(World.TransformPosition(P)), P, 1e-4f);
}

TEST(Interp, FInterpToRules)
{
    struct FCase
    {
        float Current, Target, Dt, Speed, Expected;
        const char* Why;
    };
    const FCase Cases[] = {
        {0.f, 10.f, 0.1f, 0.f, 10.f, "speed exactly 0 jumps to the target"},
        {0.f, 10.f, 0.1f, -1.f, 0.f, "a negative speed clamps alpha to 0"},
        {0.f, 10.f, 0.1f, 5.f, 5.f, "alpha 0.5 goes half way"},
        {0.f, 10.f, 1.f, 5.f, 10.f, "alpha is limited to 1"},
        {1.f, 1.00005f, 0.1f, 1.f, 1.00005f, "a distance whose square is below 1e-8 snaps"},
        {100.f, 342.5f, 0.1f, 0.75f, 118.1875f, "the speed bonus step: 100 + 242.5 * 0.075"},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Why);
        EXPECT_FLOAT_EQ(FMath::FInterpTo(C.Current, C.Target, C.Dt, C.Speed), C.Expected);
    }
}

TEST(Interp, VInterpToRules)
{
    const FVector Zero;
    const FVector Ten(10.f, 0.f, 0.f);
    EXPECT_EQ(FMath::VInterpTo(Zero, Ten, 0.05f, 0.f), Ten) << "speed 0 or less jumps";
    EXPECT_EQ(FMath::VInterpTo(Zero, Ten, 0.05f, -2.f), Ten);
    EXPECT_VECTOR_NEAR(FMath::VInterpTo(Zero, Ten, 0.05f, 10.f), FVector(5.f, 0.f, 0.f), 1e-6f);
    const FVector Near(0.005f, 0.f, 0.f); // squared distance 2.5e-5 < 1e-4
    EXPECT_EQ(FMath::VInterpTo(Zero, Near, 0.05f, 10.f), Near);
    EXPECT_EQ(FMath::VInterpTo(Zero, Ten, 1.f, 10.f), Ten) << "alpha is limited to 1";
}
