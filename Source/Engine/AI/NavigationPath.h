#pragma once

// FNavigationPath: a path found on the navmesh, as a list of points on the floor. The path runs
// in straight segments from each point to the next; the segment that starts at point i crosses
// a single navigation area, whose area flags the point carries.

#include "Engine/AI/NavArea.h"
#include "Engine/Core/Array.h"
#include "Engine/Core/Vector.h"

// Bits 0 to 15 of a path point's flags: the engine's own data about the point.
namespace ENavPathPointFlag
{
enum Type : uint32
{
    Start = 0x1,   // the path's first point
    End = 0x2,     // the path's last point
    OffMesh = 0x4, // the start of an off-mesh connection
};
} // namespace ENavPathPointFlag

struct FNavPathPoint
{
    // On the navmesh floor (engine units).
    FVector Location;
    // Bits 16 to 31: the area-flags word of the area that the segment starting here crosses.
    // Bits 0 to 15: ENavPathPointFlag bits.
    uint32 Flags = 0;
    // The navmesh polygon that the segment starting here runs on (0 for none).
    uint32 NodeRef = 0;

    static constexpr uint32 AreaFlagsShift = 16;

    uint16 GetAreaFlags() const { return static_cast<uint16>((Flags >> AreaFlagsShift) & 0xFFFFu); }
    void SetAreaFlags(uint16 AreaFlags)
    {
        Flags = (Flags & 0xFFFFu) | (static_cast<uint32>(AreaFlags) << AreaFlagsShift);
    }
    // Tests area flag FlagBit (a bit number of the area-flags word) on this point.
    bool HasAreaFlag(uint8 FlagBit) const { return UNavArea::HasFlag(GetAreaFlags(), FlagBit); }
};

struct FNavigationPath
{
    TArray<FNavPathPoint> PathPoints;
    // Distance times each area's DefaultCost, plus the entering cost of each area entered.
    float Cost = 0.f;
    // The search gave up before it reached the goal (a level with more polygons than a search may
    // visit): the path ends at the nearest point it reached, not at the goal asked for.
    bool bIsPartial = false;

    // A path that can be followed has a start and an end.
    bool IsValid() const { return PathPoints.size() >= 2; }
    int32 Num() const { return static_cast<int32>(PathPoints.size()); }
    bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Num(); }
    FVector GetEndLocation() const { return PathPoints.empty() ? FVector() : PathPoints.back().Location; }
    // Length of the polyline through the points.
    float GetLength() const
    {
        float Length = 0.f;
        for (size_t I = 1; I < PathPoints.size(); ++I)
        {
            Length += (PathPoints[I].Location - PathPoints[I - 1].Location).Size();
        }
        return Length;
    }
};
