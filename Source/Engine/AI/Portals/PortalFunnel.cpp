#include "Engine/AI/Portals/PortalFunnel.h"

#include <DetourCommon.h>
#include <DetourNavMeshQuery.h>

namespace NavPortals
{
namespace
{
// A point of the funnel. TriArea2D and SamePoint are Detour's dtTriArea2D and dtVequal on it, the
// same operations in the same order, so the funnel turns where Detour's does.
struct FPoint
{
    float X, Y, Z;
};
FPoint Load(const float* P)
{
    return {P[0], P[1], P[2]};
}
float TriArea2D(const FPoint& A, const FPoint& B, const FPoint& C)
{
    const float ABX = B.X - A.X;
    const float ABZ = B.Z - A.Z;
    const float ACX = C.X - A.X;
    const float ACZ = C.Z - A.Z;
    return ACX * ABZ - ABX * ACZ;
}
bool SamePoint(const FPoint& A, const FPoint& B)
{
    constexpr float Threshold = (1.0f / 16384.0f) * (1.0f / 16384.0f);
    const float DX = B.X - A.X;
    const float DY = B.Y - A.Y;
    const float DZ = B.Z - A.Z;
    return DX * DX + DY * DY + DZ * DZ < Threshold;
}

enum class EStep : uint8
{
    Going,
    Done,
    Full,
};

// The straight path as it is written.
struct FStraightPath
{
    std::span<const FPortalPoints* const> Portals;
    const uint32* Path;
    float* OutPoints;
    uint8* OutFlags;
    uint32* OutRefs;
    int32 MaxPoints;
    int32& OutCount;

    // Detour's appendVertex: a point equal to the last one takes its place's flags and polygon.
    EStep Append(const float* Pos, uint8 Flags, uint32 Ref)
    {
        if (OutCount > 0 && dtVequal(&OutPoints[(OutCount - 1) * 3], Pos))
        {
            OutFlags[OutCount - 1] = Flags;
            OutRefs[OutCount - 1] = Ref;
            return EStep::Going;
        }
        dtVcopy(&OutPoints[OutCount * 3], Pos);
        OutFlags[OutCount] = Flags;
        OutRefs[OutCount] = Ref;
        ++OutCount;
        if (OutCount >= MaxPoints)
        {
            return EStep::Full; // as Detour, a path that fills the buffer is too long for it
        }
        return Flags == DT_STRAIGHTPATH_END ? EStep::Done : EStep::Going;
    }

    // Detour's appendPortals: a point where the straight segment from the last point to
    // SegmentEnd enters another area, for the portals From to To.
    EStep AppendCrossings(int32 From, int32 To, const float* SegmentEnd)
    {
        float SegmentStart[3];
        dtVcopy(SegmentStart, &OutPoints[(OutCount - 1) * 3]);
        for (int32 I = From; I < To; ++I)
        {
            const FPortalPoints& Portal = *Portals[static_cast<size_t>(I)];
            if (Portal.AreaChange == 0)
            {
                continue;
            }
            const float* Left = Portal.Left;
            const float* Right = Portal.Right;
            float S = 0.f, T = 0.f;
            if (dtIntersectSegSeg2D(SegmentStart, SegmentEnd, Left, Right, S, T))
            {
                float Point[3];
                dtVlerp(Point, Left, Right, T);
                if (const EStep Step = Append(Point, 0, Path[I + 1]); Step != EStep::Going)
                {
                    return Step;
                }
            }
        }
        return EStep::Going;
    }
};

// Detour's funnel over the corridor of PathSize (more than one) polygons, from Start (already
// written) to End: every corner and area crossing before the end point.
EStep Funnel(FStraightPath& Out, const float* Start, const float* End, int32 PathSize)
{
    const uint32* Path = Out.Path;
    // The funnel's state in locals, which neither the portals nor the output can alias, so they
    // stay in registers across the steps. The tests are Detour's (dtTriArea2D, dtVequal), the
    // same float operations in the same order.
    FPoint Apex = Load(Start), FunnelLeft = Apex, FunnelRight = Apex;
    const FPoint EndPoint = Load(End);
    int32 ApexIndex = 0, LeftIndex = 0, RightIndex = 0;
    uint8 LeftType = 0, RightType = 0;
    uint32 LeftRef = Path[0], RightRef = Path[0];
    int32 I = 0;
    {
        // Starting right at the first portal: past it already. (Only the first step looks: after
        // a corner the scan goes on past the new apex's index.)
        const FPortalPoints& First = *Out.Portals[0];
        float T = 0.f;
        if (dtDistancePtSegSqr2D(Start, First.Left, First.Right, T) < dtSqr(0.001f))
        {
            I = 1;
        }
    }
    for (; I < PathSize; ++I)
    {
        FPoint Left = EndPoint, Right = EndPoint;
        uint8 ToType = DT_POLYTYPE_GROUND;
        uint32 NextRef = 0;
        if (I + 1 < PathSize)
        {
            const FPortalPoints& Portal = *Out.Portals[static_cast<size_t>(I)];
            Left = Load(Portal.Left);
            Right = Load(Portal.Right);
            ToType = Portal.ToType;
            NextRef = Path[I + 1];
        }
        // The side of the funnel that becomes a corner, if one does: its point, index, reference
        // and polygon type.
        bool bTurn = false;
        FPoint Side{};
        int32 SideIndex = 0;
        uint32 SideRef = 0;
        uint8 SideType = 0;
        // The right side of the funnel.
        if (TriArea2D(Apex, FunnelRight, Right) <= 0.0f)
        {
            if (SamePoint(Apex, FunnelRight) || TriArea2D(Apex, FunnelLeft, Right) > 0.0f)
            {
                FunnelRight = Right;
                RightRef = NextRef;
                RightType = ToType;
                RightIndex = I;
            }
            else
            {
                bTurn = true;
                Side = FunnelLeft;
                SideIndex = LeftIndex;
                SideRef = LeftRef;
                SideType = LeftType;
            }
        }
        // The left side of the funnel.
        if (!bTurn && TriArea2D(Apex, FunnelLeft, Left) >= 0.0f)
        {
            if (SamePoint(Apex, FunnelLeft) || TriArea2D(Apex, FunnelRight, Left) < 0.0f)
            {
                FunnelLeft = Left;
                LeftRef = NextRef;
                LeftType = ToType;
                LeftIndex = I;
            }
            else
            {
                bTurn = true;
                Side = FunnelRight;
                SideIndex = RightIndex;
                SideRef = RightRef;
                SideType = RightType;
            }
        }
        if (!bTurn)
        {
            continue;
        }
        // The side becomes a corner of the path and the new apex; the funnel closes on it, and
        // the scan goes on from the portal after it.
        const float Corner[3] = {Side.X, Side.Y, Side.Z};
        if (const EStep Step = Out.AppendCrossings(ApexIndex, SideIndex, Corner); Step != EStep::Going)
        {
            return Step;
        }
        Apex = Side;
        ApexIndex = SideIndex;
        const uint8 Flags = SideRef == 0                                 ? DT_STRAIGHTPATH_END
                            : SideType == DT_POLYTYPE_OFFMESH_CONNECTION ? DT_STRAIGHTPATH_OFFMESH_CONNECTION
                                                                         : 0;
        if (const EStep Step = Out.Append(Corner, Flags, SideRef); Step != EStep::Going)
        {
            return Step;
        }
        FunnelLeft = Apex;
        FunnelRight = Apex;
        LeftIndex = RightIndex = ApexIndex;
        I = ApexIndex;
    }
    return Out.AppendCrossings(ApexIndex, PathSize - 1, End);
}
} // namespace

bool StraightenCorridor(const dtNavMeshQuery& Query, std::span<const FPortalPoints* const> Portals,
                        const float* StartPos, const float* EndPos, const uint32* Path, int32 PathSize,
                        float* OutPoints, uint8* OutFlags, uint32* OutRefs, int32 MaxPoints, int32& OutCount)
{
    OutCount = 0;
    if (PathSize <= 0 || static_cast<size_t>(PathSize) > Portals.size() || MaxPoints <= 0)
    {
        return false;
    }
    float ClosestStart[3], ClosestEnd[3];
    if (dtStatusFailed(Query.closestPointOnPolyBoundary(Path[0], StartPos, ClosestStart)) ||
        dtStatusFailed(Query.closestPointOnPolyBoundary(Path[PathSize - 1], EndPos, ClosestEnd)))
    {
        return false;
    }
    FStraightPath Out{Portals, Path, OutPoints, OutFlags, OutRefs, MaxPoints, OutCount};
    if (const EStep Step = Out.Append(ClosestStart, DT_STRAIGHTPATH_START, Path[0]); Step != EStep::Going)
    {
        return Step == EStep::Done;
    }
    if (PathSize > 1)
    {
        if (const EStep Step = Funnel(Out, ClosestStart, ClosestEnd, PathSize); Step != EStep::Going)
        {
            return Step == EStep::Done;
        }
    }
    return Out.Append(ClosestEnd, DT_STRAIGHTPATH_END, 0) != EStep::Full;
}
} // namespace NavPortals
