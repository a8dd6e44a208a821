/*
 * Holds a box as two corners and derives its centre, half size, overlap tests and moved or grown
 * copies from them; nothing here sorts the corners, so callers must pass Min no greater than Max
 * on each axis.
 */
#pragma once

// FBox: an axis-aligned box given by its minimum and maximum corners (engine units).

#include "Engine/Core/Vector.h"

struct FBox
{
    FVector Min;
    FVector Max;

    constexpr FBox() = default;
    constexpr FBox(const FVector& InMin, const FVector& InMax) : Min(InMin), Max(InMax) {}
    static constexpr FBox FromCenterAndExtent(const FVector& Center, const FVector& Extent)
    {
        return {Center - Extent, Center + Extent};
    }

    constexpr FVector GetCenter() const { return (Min + Max) * 0.5f; }
    // Half the size along each axis.
    constexpr FVector GetExtent() const { return (Max - Min) * 0.5f; }
    // A point exactly on a face counts as outside.
    constexpr bool IsInside(const FVector& P) const
    {
        return P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y && P.Z > Min.Z && P.Z < Max.Z;
    }
    // Boxes that only touch do not intersect: X from 0 to 1 against X from 1 to 2 fails at Max.X >
    // B.Min.X.
    constexpr bool Intersect(const FBox& B) const
    {
        return Min.X < B.Max.X && Max.X > B.Min.X && Min.Y < B.Max.Y && Max.Y > B.Min.Y && Min.Z < B.Max.Z &&
               Max.Z > B.Min.Z;
    }
    constexpr FBox ExpandBy(const FVector& V) const { return {Min - V, Max + V}; }
    constexpr FBox ShiftBy(const FVector& V) const { return {Min + V, Max + V}; }
};
