/*
 * Converts rotations between degrees, axes and quaternions, and composes, inverts and compares
 * transforms. A transform scales first, then rotates, then translates. In a quaternion product the
 * right operand acts first, so a parent's rotation stands on the left. The signs in GetAxes,
 * Quaternion and Rotator follow one convention and must change together.
 */
#include "Engine/Core/Transform.h"

namespace
{
// A component divided by a scale, with zero scales giving zero instead of infinity.
float SafeDivide(float Value, float Scale)
{
    return Scale == 0.f ? 0.f : Value / Scale;
}

FVector SafeDivide(const FVector& V, const FVector& S)
{
    return {SafeDivide(V.X, S.X), SafeDivide(V.Y, S.Y), SafeDivide(V.Z, S.Z)};
}
} // namespace

// Each difference is wrapped before it is measured, so yaws of 359 and 1 are 2 apart, not 358.
// Different angles that happen to give the same rotation still compare unequal.
bool FRotator::Equals(const FRotator& R, float Tolerance) const
{
    return std::abs(NormalizeAxis(Pitch - R.Pitch)) <= Tolerance &&
           std::abs(NormalizeAxis(Yaw - R.Yaw)) <= Tolerance &&
           std::abs(NormalizeAxis(Roll - R.Roll)) <= Tolerance;
}

// The same vector as XAxis in GetAxes; roll turns about it and so plays no part.
FVector FRotator::Vector() const
{
    const float P = FMath::DegreesToRadians(Pitch);
    const float Y = FMath::DegreesToRadians(Yaw);
    const float CP = std::cos(P);
    return {CP * std::cos(Y), CP * std::sin(Y), std::sin(P)};
}

// The axes are the images of the unit axes, and RotateVector sums them weighted by V. Positive yaw
// turns X towards Y, positive pitch lifts X towards Z, and a roll of 90 alone sends Y to -Z.
void FRotator::GetAxes(FVector& XAxis, FVector& YAxis, FVector& ZAxis) const
{
    const float P = FMath::DegreesToRadians(Pitch);
    const float Y = FMath::DegreesToRadians(Yaw);
    const float R = FMath::DegreesToRadians(Roll);
    const float SP = std::sin(P), CP = std::cos(P);
    const float SY = std::sin(Y), CY = std::cos(Y);
    const float SR = std::sin(R), CR = std::cos(R);
    XAxis = {CP * CY, CP * SY, SP};
    YAxis = {SR * SP * CY - CR * SY, SR * SP * SY + CR * CY, -SR * CP};
    ZAxis = {-(CR * SP * CY + SR * SY), CY * SR - CR * SP * SY, CR * CP};
}

FVector FRotator::RotateVector(const FVector& V) const
{
    FVector XAxis, YAxis, ZAxis;
    GetAxes(XAxis, YAxis, ZAxis);
    return XAxis * V.X + YAxis * V.Y + ZAxis * V.Z;
}

FVector FRotator::UnrotateVector(const FVector& V) const
{
    // The matrix is orthonormal: its inverse is its transpose.
    FVector XAxis, YAxis, ZAxis;
    GetAxes(XAxis, YAxis, ZAxis);
    return {FVector::DotProduct(V, XAxis), FVector::DotProduct(V, YAxis), FVector::DotProduct(V, ZAxis)};
}

FQuat FRotator::Quaternion() const
{
    const float HalfP = FMath::DegreesToRadians(Pitch) * 0.5f;
    const float HalfY = FMath::DegreesToRadians(Yaw) * 0.5f;
    const float HalfR = FMath::DegreesToRadians(Roll) * 0.5f;
    const float SP = std::sin(HalfP), CP = std::cos(HalfP);
    const float SY = std::sin(HalfY), CY = std::cos(HalfY);
    const float SR = std::sin(HalfR), CR = std::cos(HalfR);
    return {CR * SP * SY - SR * CP * CY, -CR * SP * CY - SR * CP * SY, CR * CP * SY - SR * SP * CY,
            CR * CP * CY + SR * SP * SY};
}

float FRotator::ClampAxis(float Angle)
{
    Angle = std::fmod(Angle, 360.f);
    // fmod keeps the sign of its input: -90 is still -90 here and becomes 270.
    if (Angle < 0.f)
    {
        Angle += 360.f;
    }
    return Angle;
}

// Gives the equivalent angle above -180 and up to 180: 270 becomes -90, while -180 becomes 180.
float FRotator::NormalizeAxis(float Angle)
{
    Angle = ClampAxis(Angle);
    if (Angle > 180.f)
    {
        Angle -= 360.f;
    }
    return Angle;
}

FQuat FQuat::operator*(const FQuat& Q) const
{
    return {W * Q.X + X * Q.W + Y * Q.Z - Z * Q.Y, W * Q.Y - X * Q.Z + Y * Q.W + Z * Q.X,
            W * Q.Z + X * Q.Y - Y * Q.X + Z * Q.W, W * Q.W - X * Q.X - Y * Q.Y - Z * Q.Z};
}

// Needs a unit quaternion; any other length also distorts the vector. For a yaw of 90, Q is (0, 0,
// 0.707) and W 0.707: V (1, 0, 0) gives T (0, 1.414, 0), and the sum is (0, 1, 0).
FVector FQuat::RotateVector(const FVector& V) const
{
    const FVector Q(X, Y, Z);
    const FVector T = FVector::CrossProduct(Q, V) * 2.f;
    return V + T * W + FVector::CrossProduct(Q, T);
}

FRotator FQuat::Rotator() const
{
    // Half the sine of the pitch, so it reaches 0.5 straight up and -0.5 straight down.
    const float SingularityTest = Z * X - W * Y;
    const float YawY = 2.f * (W * Z + X * Y);
    const float YawX = 1.f - 2.f * (Y * Y + Z * Z);
    constexpr float Threshold = 0.4999995f;
    const float Yaw = FMath::RadiansToDegrees(std::atan2(YawY, YawX));
    // Near straight up or down, yaw and roll turn about the same line, and only their difference
    // (up) or sum (down) is defined. Roll therefore makes up for whatever yaw atan2 gave.
    // Returning early also keeps the asin argument below within -1 to 1 when rounding carries the
    // test past 0.5.
    if (SingularityTest < -Threshold)
    {
        return {-90.f, Yaw, FRotator::NormalizeAxis(-Yaw - 2.f * FMath::RadiansToDegrees(std::atan2(X, W)))};
    }
    if (SingularityTest > Threshold)
    {
        return {90.f, Yaw, FRotator::NormalizeAxis(Yaw - 2.f * FMath::RadiansToDegrees(std::atan2(X, W)))};
    }
    const float Pitch = FMath::RadiansToDegrees(std::asin(2.f * SingularityTest));
    const float Roll =
        FMath::RadiansToDegrees(std::atan2(-2.f * (W * X + Y * Z), 1.f - 2.f * (X * X + Y * Y)));
    return {Pitch, Yaw, Roll};
}

void FQuat::Normalize()
{
    const float Sq = X * X + Y * Y + Z * Z + W * W;
    // This is the squared length, so a quaternion shorter than 1e-4 becomes the identity instead
    // of being divided by almost nothing.
    if (Sq < FMath::SmallNumber)
    {
        *this = Identity();
        return;
    }
    const float Inv = 1.f / std::sqrt(Sq);
    X *= Inv;
    Y *= Inv;
    Z *= Inv;
    W *= Inv;
}

bool FQuat::Equals(const FQuat& Q, float Tolerance) const
{
    // Q and -Q are the same rotation.
    const auto Close = [Tolerance](const FQuat& A, const FQuat& B)
    {
        return std::abs(A.X - B.X) <= Tolerance && std::abs(A.Y - B.Y) <= Tolerance &&
               std::abs(A.Z - B.Z) <= Tolerance && std::abs(A.W - B.W) <= Tolerance;
    };
    return Close(*this, Q) || Close(*this, FQuat(-Q.X, -Q.Y, -Q.Z, -Q.W));
}

FVector FTransform::InverseTransformPosition(const FVector& V) const
{
    // Undoes the steps backwards: translation, rotation, scale. An axis of zero scale gives 0,
    // since its coordinate cannot be recovered.
    return SafeDivide(Rotation.UnrotateVector(V - Translation), Scale3D);
}

// This transform is the child's, relative to Parent. With a parent at (10, 0, 0), yaw 90 and scale
// 2, a child at (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and ends at (10, 2, 0).
FTransform FTransform::operator*(const FTransform& Parent) const
{
    FTransform Out;
    Out.Rotation = Parent.Rotation * Rotation;
    Out.Scale3D = Scale3D * Parent.Scale3D;
    Out.Translation = Parent.Rotation.RotateVector(Parent.Scale3D * Translation) + Parent.Translation;
    return Out;
}

FTransform FTransform::Inverse() const
{
    FTransform Out;
    Out.Rotation = Rotation.Inverse();
    Out.Scale3D = SafeDivide(FVector::OneVector(), Scale3D);
    // Uses the inverted scale and rotation, so both must be set first. Without rotation, scale 2
    // and translation 10 give scale 0.5 and translation -5.
    Out.Translation = Out.Scale3D * Out.Rotation.RotateVector(-Translation);
    return Out;
}

// The result times Other gives this transform back, provided Other has a unit rotation and no zero
// scale.
FTransform FTransform::GetRelativeTransform(const FTransform& Other) const
{
    FTransform Out;
    const FQuat InvOther = Other.Rotation.Inverse();
    Out.Rotation = InvOther * Rotation;
    Out.Scale3D = SafeDivide(Scale3D, Other.Scale3D);
    Out.Translation = SafeDivide(InvOther.RotateVector(Translation - Other.Translation), Other.Scale3D);
    return Out;
}

bool FTransform::Equals(const FTransform& T, float Tolerance) const
{
    return Rotation.Equals(T.Rotation, Tolerance) && Translation.Equals(T.Translation, Tolerance) &&
           Scale3D.Equals(T.Scale3D, Tolerance);
}
