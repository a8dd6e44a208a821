/*
 * Gives tests tolerance checks whose failures show both values component by component. The macros
 * hand a formatter to gtest, which calls it with the source text of each argument followed by the
 * values; the formatter leaves the comparison to the type's own Equals.
 */
#pragma once

// Approximate comparisons for the engine's math types.

#include "Engine/Core/Rotator.h"

#include <gtest/gtest.h>

// The unnamed parameter is the text of the tolerance argument; EXPECT_PRED_FORMAT3 passes it, so
// it must stay in the signature.
inline ::testing::AssertionResult VectorNear(const char* AExpr, const char* BExpr, const char*,
                                             const FVector& A, const FVector& B, float Tolerance)
{
    if (A.Equals(B, Tolerance))
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << AExpr << " = (" << A.X << ", " << A.Y << ", " << A.Z << ") but "
                                         << BExpr << " = (" << B.X << ", " << B.Y << ", " << B.Z << ")";
}

inline ::testing::AssertionResult RotatorNear(const char* AExpr, const char* BExpr, const char*,
                                              const FRotator& A, const FRotator& B, float Tolerance)
{
    if (A.Equals(B, Tolerance))
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << AExpr << " = (" << A.Pitch << ", " << A.Yaw << ", " << A.Roll << ") but " << BExpr << " = ("
           << B.Pitch << ", " << B.Yaw << ", " << B.Roll << ")";
}

#define EXPECT_VECTOR_NEAR(A, B, Tolerance) EXPECT_PRED_FORMAT3(VectorNear, A, B, Tolerance)
#define EXPECT_ROTATOR_NEAR(A, B, Tolerance) EXPECT_PRED_FORMAT3(RotatorNear, A, B, Tolerance)
// The ASSERT form returns from the calling function, so it fits only functions that return void.
#define ASSERT_VECTOR_NEAR(A, B, Tolerance) ASSERT_PRED_FORMAT3(VectorNear, A, B, Tolerance)
