/*
 * Holds the engine's 3D vector as a plain value type. The operators build a new vector and the
 * compound forms assign that result back, so each calculation stays in one place. Length tests
 * work on squared lengths where they can and take a square root only when the real length is
 * needed. Degenerate input (zero length, a limit of zero) gives the zero vector from the
 * normalising and clamping methods instead of a division by zero.
 */
#pragma once

// FVector: three 32-bit floats in engine distance units (centimetres), Z up.

#include "Engine/Core/MathUtility.h"

struct FVector
{
    float X = 0.f;
    float Y = 0.f;
    float Z = 0.f;

    constexpr FVector() = default;
    constexpr FVector(float InX, float InY, float InZ) : X(InX), Y(InY), Z(InZ) {}

    static constexpr FVector ZeroVector() { return {0.f, 0.f, 0.f}; }
    static constexpr FVector OneVector() { return {1.f, 1.f, 1.f}; }
    static constexpr FVector UpVector() { return {0.f, 0.f, 1.f}; }

    constexpr FVector operator+(const FVector& V) const { return {X + V.X, Y + V.Y, Z + V.Z}; }
    constexpr FVector operator-(const FVector& V) const { return {X - V.X, Y - V.Y, Z - V.Z}; }
    constexpr FVector operator-() const { return {-X, -Y, -Z}; }
    constexpr FVector operator*(float S) const { return {X * S, Y * S, Z * S}; }
    // The divisor is not checked: dividing by zero gives infinities or NaN, which ContainsNaN can
    // find later.
    constexpr FVector operator/(float S) const { return {X / S, Y / S, Z / S}; }
    // Component-wise product (scales).
    constexpr FVector operator*(const FVector& V) const { return {X * V.X, Y * V.Y, Z * V.Z}; }
    constexpr FVector& operator+=(const FVector& V) { return *this = *this + V; }
    constexpr FVector& operator-=(const FVector& V) { return *this = *this - V; }
    constexpr FVector& operator*=(float S) { return *this = *this * S; }
    // Exact comparison of the three floats, so a vector holding NaN differs even from itself.
    // Equals is the one that allows rounding.
    constexpr bool operator==(const FVector&) const = default;

    static constexpr float DotProduct(const FVector& A, const FVector& B)
    {
        return A.X * B.X + A.Y * B.Y + A.Z * B.Z;
    }
    static constexpr FVector CrossProduct(const FVector& A, const FVector& B)
    {
        return {A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X};
    }

    constexpr float SizeSquared() const { return X * X + Y * Y + Z * Z; }
    float Size() const { return std::sqrt(SizeSquared()); }
    constexpr float SizeSquared2D() const { return X * X + Y * Y; }
    float Size2D() const { return std::sqrt(SizeSquared2D()); }
    bool IsNearlyZero(float Tolerance = FMath::KindaSmallNumber) const
    {
        // Each axis is tested alone, so the limit is a box and not a sphere. A NaN axis makes the
        // result false.
        return std::abs(X) <= Tolerance && std::abs(Y) <= Tolerance && std::abs(Z) <= Tolerance;
    }
    bool Equals(const FVector& V, float Tolerance = FMath::KindaSmallNumber) const
    {
        return std::abs(X - V.X) <= Tolerance && std::abs(Y - V.Y) <= Tolerance &&
               std::abs(Z - V.Z) <= Tolerance;
    }
    // Infinities count too, because the test is for a value that is not finite.
    bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z); }

    // The unit vector in this direction, or zero when the length is below the tolerance.
    FVector GetSafeNormal(float Tolerance = FMath::SmallNumber) const
    {
        const float Sq = SizeSquared();
        // Tolerance is held against the squared length: a Tolerance of 0.0001 zeroes vectors
        // shorter than 0.01.
        if (Sq < Tolerance)
        {
            return ZeroVector();
        }
        return *this * (1.f / std::sqrt(Sq));
    }
    FVector GetClampedToMaxSize(float MaxSize) const
    {
        const float Sq = SizeSquared();
        if (MaxSize <= 0.f)
        {
            return ZeroVector();
        }
        if (Sq > MaxSize * MaxSize)
        {
            // Scaling by limit over length keeps the direction: (3, 4, 0) limited to 2.5 becomes
            // (1.5, 2, 0).
            return *this * (MaxSize / std::sqrt(Sq));
        }
        return *this;
    }
};

constexpr FVector operator*(float S, const FVector& V)
{
    return V * S;
}

namespace FMath
{
// Moves Current towards Target by DeltaTime * InterpSpeed of the remaining distance.
// A speed of 0 or less jumps to the target; a remaining distance whose square is below 1e-4
// snaps to the target.
inline FVector VInterpTo(const FVector& Current, const FVector& Target, float DeltaTime, float InterpSpeed)
{
    if (InterpSpeed <= 0.f)
    {
        return Target;
    }
    const FVector Dist = Target - Current;
    if (Dist.SizeSquared() < KindaSmallNumber)
    {
        return Target;
    }
    // Capped at 1 so that a long frame lands on the target and never passes it. DeltaTime 0.1 with
    // speed 5 covers half the distance.
    const float Alpha = Clamp(DeltaTime * InterpSpeed, 0.f, 1.f);
    return Current + Dist * Alpha;
}
} // namespace FMath
