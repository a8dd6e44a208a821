#pragma once

// FRotator: Pitch, Yaw, Roll in degrees, stored in that order and never normalised implicitly.

#include "Engine/Core/Vector.h"

struct FQuat;

struct FRotator
{
    float Pitch = 0.f;
    float Yaw = 0.f;
    float Roll = 0.f;

    constexpr FRotator() = default;
    constexpr FRotator(float InPitch, float InYaw, float InRoll) : Pitch(InPitch), Yaw(InYaw), Roll(InRoll) {}

    static constexpr FRotator ZeroRotator() { return {0.f, 0.f, 0.f}; }

    constexpr FRotator operator+(const FRotator& R) const
    {
        return {Pitch + R.Pitch, Yaw + R.Yaw, Roll + R.Roll};
    }
    constexpr FRotator operator-(const FRotator& R) const
    {
        return {Pitch - R.Pitch, Yaw - R.Yaw, Roll - R.Roll};
    }
    constexpr FRotator operator*(float S) const { return {Pitch * S, Yaw * S, Roll * S}; }
    constexpr bool operator==(const FRotator&) const = default;

    bool Equals(const FRotator& R, float Tolerance = FMath::KindaSmallNumber) const;

    // The forward direction: (cos P cos Y, cos P sin Y, sin P). Roll does not change it.
    FVector Vector() const;

    // Turns V by this rotation's matrix: V.X * XAxis + V.Y * YAxis + V.Z * ZAxis, where
    // XAxis = (cP cY, cP sY, sP)
    // YAxis = (sR sP cY - cR sY, sR sP sY + cR cY, -sR cP)
    // ZAxis = (-(cR sP cY + sR sY), cY sR - cR sP sY, cR cP).
    FVector RotateVector(const FVector& V) const;
    FVector UnrotateVector(const FVector& V) const;
    void GetAxes(FVector& XAxis, FVector& YAxis, FVector& ZAxis) const;

    FQuat Quaternion() const;

    // An angle brought into [0, 360).
    static float ClampAxis(float Angle);
    // An angle brought into (-180, 180].
    static float NormalizeAxis(float Angle);
    FRotator GetNormalized() const { return {NormalizeAxis(Pitch), NormalizeAxis(Yaw), NormalizeAxis(Roll)}; }
};
