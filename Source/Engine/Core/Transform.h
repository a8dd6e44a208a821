#pragma once

// FTransform: scale, then rotation, then translation. A * B is A expressed in B's space taken to
// B's parent space: first A, then B.

#include "Engine/Core/Quat.h"

struct FTransform
{
    FQuat Rotation;
    FVector Translation;
    FVector Scale3D = FVector::OneVector();

    constexpr FTransform() = default;
    FTransform(const FQuat& InRotation, const FVector& InTranslation,
               const FVector& InScale = FVector::OneVector())
        : Rotation(InRotation), Translation(InTranslation), Scale3D(InScale)
    {
    }
    FTransform(const FRotator& InRotation, const FVector& InTranslation,
               const FVector& InScale = FVector::OneVector())
        : Rotation(InRotation.Quaternion()), Translation(InTranslation), Scale3D(InScale)
    {
    }

    static FTransform Identity() { return FTransform(); }

    FVector GetLocation() const { return Translation; }
    FRotator Rotator() const { return Rotation.Rotator(); }

    FVector TransformPosition(const FVector& V) const
    {
        return Rotation.RotateVector(Scale3D * V) + Translation;
    }
    FVector TransformVector(const FVector& V) const { return Rotation.RotateVector(Scale3D * V); }
    FVector InverseTransformPosition(const FVector& V) const;

    FTransform operator*(const FTransform& Parent) const;
    FTransform Inverse() const;
    // This transform expressed relative to Other: this == result * Other.
    FTransform GetRelativeTransform(const FTransform& Other) const;

    bool Equals(const FTransform& T, float Tolerance = FMath::KindaSmallNumber) const;
};
