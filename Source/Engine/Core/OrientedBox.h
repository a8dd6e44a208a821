#pragma once

// FOrientedBox: a box turned about its centre, the shape of a level's static geometry (walls,
// floors, ramps). Extent is the half size along the box's own axes (engine units); Rotation
// turns those axes as FRotator::RotateVector does. A zero rotation is the axis-aligned box
// FBox::FromCenterAndExtent(Center, Extent).
//
// GetAxes is the one place a box's rotation becomes numbers: the collision scene takes them as
// its body's basis and the navigation mesh's corners are built from them, so both see the same
// box.

#include "Engine/Core/Box.h"
#include "Engine/Core/Rotator.h"

#include <algorithm>
#include <array>
#include <cstddef>

struct FOrientedBox
{
    FVector Center;
    FVector Extent;
    FRotator Rotation;

    static FOrientedBox FromBox(const FBox& Box) { return {Box.GetCenter(), Box.GetExtent(), FRotator()}; }

    bool IsAxisAligned() const { return Rotation == FRotator(); }

    // The box's own axes in world space (unit vectors, the columns of its rotation matrix).
    struct FAxes
    {
        FVector X;
        FVector Y;
        FVector Z;
    };
    FAxes GetAxes() const
    {
        FAxes Axes;
        Rotation.GetAxes(Axes.X, Axes.Y, Axes.Z);
        return Axes;
    }

    // The eight corners in world space; corner I takes +Extent on axis A where bit A of I is set
    // (bit 0: X, bit 1: Y, bit 2: Z), -Extent otherwise.
    std::array<FVector, 8> GetCorners() const
    {
        const FAxes Axes = GetAxes();
        std::array<FVector, 8> Corners;
        for (int I = 0; I < 8; ++I)
        {
            const float LX = (I & 1) ? Extent.X : -Extent.X;
            const float LY = (I & 2) ? Extent.Y : -Extent.Y;
            const float LZ = (I & 4) ? Extent.Z : -Extent.Z;
            Corners[static_cast<std::size_t>(I)] = Center + (Axes.X * LX + Axes.Y * LY + Axes.Z * LZ);
        }
        return Corners;
    }

    // The smallest axis-aligned box holding every corner.
    FBox GetBoundingBox() const
    {
        if (IsAxisAligned())
        {
            return FBox::FromCenterAndExtent(Center, Extent);
        }
        const std::array<FVector, 8> Corners = GetCorners();
        FBox Bounds(Corners[0], Corners[0]);
        for (const FVector& C : Corners)
        {
            Bounds.Min = FVector(std::min(Bounds.Min.X, C.X), std::min(Bounds.Min.Y, C.Y),
                                 std::min(Bounds.Min.Z, C.Z));
            Bounds.Max = FVector(std::max(Bounds.Max.X, C.X), std::max(Bounds.Max.Y, C.Y),
                                 std::max(Bounds.Max.Z, C.Z));
        }
        return Bounds;
    }
};
