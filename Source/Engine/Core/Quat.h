#pragma once

// FQuat: a unit quaternion (X, Y, Z, W). Q1 * Q2 applies Q2 first, then Q1.

#include "Engine/Core/Rotator.h"

struct FQuat
{
    float X = 0.f;
    float Y = 0.f;
    float Z = 0.f;
    float W = 1.f;

    constexpr FQuat() = default;
    constexpr FQuat(float InX, float InY, float InZ, float InW) : X(InX), Y(InY), Z(InZ), W(InW) {}

    static constexpr FQuat Identity() { return {0.f, 0.f, 0.f, 1.f}; }

    FQuat operator*(const FQuat& Q) const;
    FQuat Inverse() const { return {-X, -Y, -Z, W}; }
    FVector RotateVector(const FVector& V) const;
    FVector UnrotateVector(const FVector& V) const { return Inverse().RotateVector(V); }
    FRotator Rotator() const;
    void Normalize();
    bool Equals(const FQuat& Q, float Tolerance = FMath::KindaSmallNumber) const;
};
