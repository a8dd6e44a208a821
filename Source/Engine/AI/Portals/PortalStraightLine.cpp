#include "Engine/AI/Portals/PortalStraightLine.h"

#include <DetourNavMeshQuery.h>

#include <cfloat>

namespace NavPortals
{
bool FindStraightCorridor(const dtNavMeshQuery& Query, const dtQueryFilter& Filter,
                          const FGraphTables& Tables, uint32 StartRef, const float* StartPos, uint32 EndRef,
                          const float* EndPos, uint32* OutPolys, int32 MaxPolys, int32& OutCount)
{
    OutCount = 0;
    const FCostModel& Costs = Tables.Costs;
    if (!(Costs.MinCost > 0.f) || MaxPolys <= 0)
    {
        return false;
    }
    const dtNavMesh& Mesh = *Query.getAttachedNavMesh();
    {
        const float DX = EndPos[0] - StartPos[0], DZ = EndPos[2] - StartPos[2];
        const float Longest = MaxStraightLineTiles * Mesh.getParams()->tileWidth;
        if (DX * DX + DZ * DZ > Longest * Longest)
        {
            return false;
        }
    }
    // The polygon a cost is read for: its area, from the graph's table by global index.
    const FPolygonTable& Polygons = Tables.Polygons;
    const auto AreaOf = [&](uint32 Ref) -> int32
    {
        const size_t Tile = Mesh.decodePolyIdTile(Ref);
        const uint32 Local = Mesh.decodePolyIdPoly(Ref);
        if (Tile >= Polygons.TileInfos.size() ||
            Local >= static_cast<uint32>(Polygons.TileInfos[Tile].PolyCount))
        {
            return -1;
        }
        return Polygons.PolyAreas[static_cast<size_t>(Polygons.TileInfos[Tile].FirstPoly) + Local];
    };

    // Detour's raycast keeps to the floor's links (off-mesh connections are not followed) and
    // stops at the first edge without a neighbour that passes the filter: T is FLT_MAX when the
    // line's end lies in the last polygon it reached.
    float T = 0.f;
    float Normal[3];
    int Count = 0;
    const dtStatus Status =
        Query.raycast(StartRef, StartPos, EndPos, &Filter, &T, Normal, OutPolys, &Count, MaxPolys);
    if (dtStatusFailed(Status) || dtStatusDetail(Status, DT_BUFFER_TOO_SMALL) || T != FLT_MAX || Count <= 0 ||
        OutPolys[Count - 1] != EndRef)
    {
        return false;
    }
    int32 Previous = -1;
    for (int I = 0; I < Count; ++I)
    {
        const int32 Area = AreaOf(OutPolys[I]);
        if (Area < 0 || Costs.AreaCosts.Cost[static_cast<size_t>(Area)] != Costs.MinCost ||
            (Previous >= 0 && Previous != Area && Costs.AreaCosts.Entering[static_cast<size_t>(Area)] > 0.f))
        {
            return false;
        }
        Previous = Area;
    }
    OutCount = Count;
    return true;
}
} // namespace NavPortals
