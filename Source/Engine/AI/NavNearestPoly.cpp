#include "Engine/AI/NavNearestPoly.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// A bound must never exceed the distance Detour computes, whose closest point is rounded (a few
// units in the last place of the coordinates, under 0.01 on a 640 m map in centimetres): each gap
// is lowered by this part of the point's largest coordinate and at least AbsoluteSlack, and the
// squared bound by SquareSlack. They cost a bound some millimetres on a 640 m map.
constexpr float RelativeSlack = 1e-5f;
constexpr float AbsoluteSlack = 1e-3f;
constexpr float SquareSlack = 0.999f;

// How far Value lies outside [Min, Max], less Slack, and 0 inside.
float Gap(float Value, float Min, float Max, float Slack)
{
    return std::max(std::max(Min - Value, Value - Max) - Slack, 0.f);
}

// Corners of a polygon, from its tile's vertices, in Detour's layout (as getPolyHeight copies them).
int LoadCorners(const dtMeshTile& Tile, const dtPoly& Poly, float* Corners)
{
    const int Count = Poly.vertCount;
    for (int I = 0; I < Count; ++I)
    {
        dtVcopy(&Corners[I * 3], &Tile.verts[Poly.verts[I] * 3]);
    }
    return Count;
}

class FBoundedNearest final : public dtPolyQuery
{
public:
    FBoundedNearest(const dtNavMeshQuery& InQuery, const float* InCenter)
        : Query(InQuery), Center(InCenter),
          Slack(AbsoluteSlack + RelativeSlack * std::max({std::fabs(InCenter[0]), std::fabs(InCenter[1]),
                                                          std::fabs(InCenter[2])}))
    {
    }

    // Detour's walk hands over the polygons tile by tile; they are kept, with whether the point
    // lies over each, and costed once the walk is over (or the list is full).
    void process(const dtMeshTile* Tile, dtPoly** Polys, dtPolyRef* Refs, int Count) override
    {
        for (int I = 0; I < Count; ++I)
        {
            if (Kept == MaxKept)
            {
                Finish();
            }
            const dtPoly& Poly = *Polys[I];
            float Corners[DT_VERTS_PER_POLYGON * 3];
            const int CornerCount = LoadCorners(*Tile, Poly, Corners);
            // getPolyHeight's test: an off-mesh connection is never under the point.
            const bool bOver =
                Poly.getType() == DT_POLYTYPE_GROUND && dtPointInPolygon(Center, Corners, CornerCount);
            Candidates[Kept++] = {Tile, &Poly, Refs[I], Seen++, bOver};
        }
    }

    // Costs the kept polygons: those the point lies over first (usually the one under it), then
    // the others unless their bound leaves them out.
    void Finish()
    {
        for (int C = 0; C < Kept; ++C)
        {
            if (Candidates[C].bOver)
            {
                Cost(Candidates[C]);
            }
        }
        for (int C = 0; C < Kept; ++C)
        {
            const FCandidate& Candidate = Candidates[C];
            if (!Candidate.bOver && !IsOutOfReach(Candidate))
            {
                Cost(Candidate);
            }
        }
        Kept = 0;
    }

    dtPolyRef NearestRef = 0;
    float NearestPoint[3] = {};

private:
    struct FCandidate
    {
        const dtMeshTile* Tile;
        const dtPoly* Poly;
        dtPolyRef Ref;
        long long Order; // in Detour's walk
        bool bOver;
    };

    // Whether a polygon the point does not lie over can be left out: its closest point, in the
    // box of its corners and detail vertices and on its outline, is so far that it neither is
    // nearer than the nearest found nor, as far, comes before it in Detour's order.
    bool IsOutOfReach(const FCandidate& Candidate) const
    {
        const dtMeshTile& Tile = *Candidate.Tile;
        const dtPoly& Poly = *Candidate.Poly;
        const auto Beaten = [&](float Bound)
        { return Bound > NearestDistance || (Bound == NearestDistance && Candidate.Order > NearestOrder); };
        float Corners[DT_VERTS_PER_POLYGON * 3];
        const int CornerCount = LoadCorners(Tile, Poly, Corners);
        float Min[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
        float Max[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
        const auto Extend = [&](const float* V)
        {
            Min[0] = std::min(Min[0], V[0]);
            Max[0] = std::max(Max[0], V[0]);
            Min[1] = std::min(Min[1], V[1]);
            Max[1] = std::max(Max[1], V[1]);
            Min[2] = std::min(Min[2], V[2]);
            Max[2] = std::max(Max[2], V[2]);
        };
        for (int I = 0; I < CornerCount; ++I)
        {
            Extend(&Corners[I * 3]);
        }
        // Across, from the corners alone.
        const float GapX = Gap(Center[0], Min[0], Max[0], Slack);
        const float GapZ = Gap(Center[2], Min[2], Max[2], Slack);
        if (Beaten((GapX * GapX + GapZ * GapZ) * SquareSlack))
        {
            return true;
        }
        // Up and down, with the detail vertices (an off-mesh connection has none).
        if (Poly.getType() == DT_POLYTYPE_GROUND)
        {
            const dtPolyDetail& Detail = Tile.detailMeshes[Candidate.Poly - Tile.polys];
            for (unsigned int I = 0; I < Detail.vertCount; ++I)
            {
                Extend(&Tile.detailVerts[(Detail.vertBase + I) * 3]);
            }
        }
        const float GapY = Gap(Center[1], Min[1], Max[1], Slack);
        if (Beaten((GapX * GapX + GapY * GapY + GapZ * GapZ) * SquareSlack))
        {
            return true;
        }
        // Across to the outline (the point is outside it), and up and down.
        float Across = FLT_MAX;
        for (int I = 0, J = CornerCount - 1; I < CornerCount; J = I++)
        {
            float T = 0.f;
            Across = std::min(Across, dtDistancePtSegSqr2D(Center, &Corners[J * 3], &Corners[I * 3], T));
        }
        const float Outline = std::max(std::sqrt(Across) - Slack, 0.f);
        return Beaten((Outline * Outline + GapY * GapY) * SquareSlack);
    }

    // Detour's own closest point and distance (dtFindNearestPolyQuery), and its choice: the least
    // distance, of equal ones the first in its order.
    void Cost(const FCandidate& Candidate)
    {
        float Closest[3];
        bool bOver = false;
        Query.closestPointOnPoly(Candidate.Ref, Center, Closest, &bOver);
        float Diff[3];
        dtVsub(Diff, Center, Closest);
        float Distance;
        if (bOver)
        {
            Distance = dtAbs(Diff[1]) - Candidate.Tile->header->walkableClimb;
            Distance = Distance > 0 ? Distance * Distance : 0;
        }
        else
        {
            Distance = dtVlenSqr(Diff);
        }
        if (Distance < NearestDistance || (Distance == NearestDistance && Candidate.Order < NearestOrder))
        {
            dtVcopy(NearestPoint, Closest);
            NearestDistance = Distance;
            NearestOrder = Candidate.Order;
            NearestRef = Candidate.Ref;
        }
    }

    // Polygons kept before they are costed; more are costed in parts (the choice is the same).
    static constexpr int MaxKept = 64;
    FCandidate Candidates[MaxKept];
    int Kept = 0;
    long long Seen = 0;

    const dtNavMeshQuery& Query;
    const float* Center;
    const float Slack;
    // Detour starts from FLT_MAX and takes only a smaller distance: an order before every
    // polygon's makes a distance of FLT_MAX lose the tie as well.
    float NearestDistance = FLT_MAX;
    long long NearestOrder = -1;
};
} // namespace

namespace NavNearestPoly
{
dtStatus Find(const dtNavMeshQuery& Query, const float* Center, const float* HalfExtents,
              const dtQueryFilter* Filter, dtPolyRef* OutRef, float* OutPoint)
{
    if (OutRef == nullptr)
    {
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    FBoundedNearest Nearest(Query, Center);
    const dtStatus Status = Query.queryPolygons(Center, HalfExtents, Filter, &Nearest);
    if (dtStatusFailed(Status))
    {
        return Status;
    }
    Nearest.Finish();
    *OutRef = Nearest.NearestRef;
    if (OutPoint != nullptr && Nearest.NearestRef != 0)
    {
        dtVcopy(OutPoint, Nearest.NearestPoint);
    }
    return DT_SUCCESS;
}
} // namespace NavNearestPoly
