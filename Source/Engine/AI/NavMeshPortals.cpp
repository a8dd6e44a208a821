/*
 * Builds a graph of the links between navmesh tiles and answers path queries from it by running
 * the NavPortals stages over one set of tables. Build collects polygons, links and crossings, lays
 * out the search tables, lets pool threads fill them and then clears what only those searches
 * read. The query methods pass the tables on to free functions. FindCorridor also works in the
 * Search scratch, whose portals Straighten reads afterwards, so Straighten must follow the
 * FindCorridor call whose path it is given.
 */
#include "Engine/AI/NavMeshPortals.h"

#include "Engine/AI/Portals/PortalCompaction.h"
#include "Engine/AI/Portals/PortalCrossings.h"
#include "Engine/AI/Portals/PortalFunnel.h"
#include "Engine/AI/Portals/PortalStraightLine.h"
#include "Engine/AI/Portals/PortalTileIndex.h"
#include "Engine/AI/Portals/PortalTileSearch.h"
#include "Engine/Core/Prefetch.h"
#include "Engine/Core/WorkerPool.h"

#include <DetourNavMesh.h>

#include <atomic>
#include <barrier>
#include <optional>

using namespace NavPortals;

namespace
{
// Threads take crossings this many at a time.
constexpr size_t CrossingBatch = 16;
} // namespace

bool FNavPortalGraph::Build(const dtNavMesh& InMesh, const dtNavMeshQuery& InQuery, const FAreaCosts& Costs,
                            int32 MaxCorridor, FWorkerPool& Workers, int32 ThreadCount)
{
    *this = FNavPortalGraph();
    // Only the addresses are kept, so the mesh and the query must outlive the graph's use.
    Mesh = &InMesh;
    Query = &InQuery;
    Tables.Costs = {Costs, SmallestCost(Costs)};

    CollectPolygons(InMesh, Tables.Polygons);
    // The tests run in order: CollectLinks fills the crossings that the last one looks at.
    // MostPolys must stay below NoParent so that no polygon index equals that marker.
    if (Tables.Polygons.UsedTiles < 2 || Tables.Polygons.MostPolys >= NoParent ||
        !CollectLinks(InMesh, Tables.Polygons, Tables.Links, Tables.Crossings) ||
        Tables.Crossings.Nodes.empty())
    {
        *this = FNavPortalGraph();
        return false;
    }
    IndexCrossingsByTile(InMesh, Tables.Polygons, Tables.Crossings);
    // Working storage of this build alone: laid out with the searches, filled by them and read by
    // the compaction.
    FEdgeRoom Room;
    LayOutSearches(InMesh, Tables.Polygons, Tables.Crossings, Tables.Searches, Room);
    LayOutLinkTrees(InMesh, Tables.Polygons, Tables.Links, Tables.Crossings, Tables.Searches);

    // Threads: chosen, the pool's default, but at least a few hundred crossings per thread: on
    // smaller graphs waking threads costs more than it saves.
    const size_t Count = Tables.Crossings.Nodes.size();
    // A requested count is capped at the number of batches: 40 crossings make 3 batches, so 8
    // requested threads become 3. By default 1000 crossings allow at most 3 threads and 200 allow
    // 1. Count is not zero here, so neither upper bound falls below 1, which std::clamp needs.
    const size_t Threads = ThreadCount > 0
                               ? std::clamp<size_t>(static_cast<size_t>(ThreadCount), 1,
                                                    (Count + CrossingBatch - 1) / CrossingBatch)
                               : std::clamp<size_t>(static_cast<size_t>(Workers.GetDefaultParticipants()), 1,
                                                    std::max<size_t>(1, Count / 256));
    SearchAndCompact(Workers, Threads, Room);
    // Only the searches read the slots.
    Tables.Crossings.ExitSlot = {};
    Tables.Crossings.EntrySlot = {};
    Tables.Searches.LinkTreeStart = {};
    Tables.Searches.LinkTrees = {};
    Tables.Edges.RunEntry = {};

    PrepareCorridorSearch(Tables, MaxCorridor, Search);
    return true;
}

void FNavPortalGraph::SearchAndCompact(FWorkerPool& Workers, size_t Threads, FEdgeRoom& Room)
{
    const FMeshTables View{*Mesh, Tables.Costs, Tables.Polygons, Tables.Links, Tables.Crossings};
    const size_t Count = Tables.Crossings.Nodes.size();
    // Every thread searches crossings, then one compacts the edges while the others wait, then all
    // write the edges' corridors.
    const auto Compact = [&]() noexcept { CompactEdges(Room, Count, Tables.Edges); };
    // Each fetch_add hands a batch to exactly one thread: with 40 crossings the batches start at
    // 0, 16 and 32, and a thread that draws 48 or more stops. The second phase starts again from
    // crossing 0 and so has its own counter.
    std::atomic<size_t> NextSearch{0}, NextRun{0};
    // Sized by the pool before any participant starts, and every participant runs at once: the
    // barrier is met.
    std::optional<std::barrier<decltype(Compact)>> Searched;
    const auto Work = [&](int32, int32)
    {
        {
            // Every thread has its own scratch, and the inner block destroys it before the wait,
            // so it is not held during compaction.
            FTileSearch Scratch = MakeTileSearch(View);
            for (size_t First = NextSearch.fetch_add(CrossingBatch); First < Count;
                 First = NextSearch.fetch_add(CrossingBatch))
            {
                for (size_t N = First; N < std::min(First + CrossingBatch, Count); ++N)
                {
                    SearchCrossing(View, Scratch, N, Tables.Searches, Room);
                }
            }
        }
        // The last thread to arrive runs Compact before any is released, so it sees every search's
        // results and all threads then see the compacted edges. std::barrier requires Compact to
        // be noexcept.
        Searched->arrive_and_wait();
        for (size_t First = NextRun.fetch_add(CrossingBatch); First < Count;
             First = NextRun.fetch_add(CrossingBatch))
        {
            WriteEdgeRuns(View, Tables.Searches, First, std::min(First + CrossingBatch, Count), Tables.Edges);
        }
    };
    // Fewer participants (busy or no more threads to be had) search the same crossings.
    Workers.Run(static_cast<int32>(Threads), Work,
                [&](int32 Participants)
                { Searched.emplace(static_cast<std::ptrdiff_t>(Participants), Compact); });
}

bool FNavPortalGraph::IsFarApart(uint32 StartRef, uint32 EndRef) const
{
    // Comes first because Mesh is null until a build succeeds.
    if (!IsBuilt())
    {
        return false;
    }
    const FTileInfo& A = Tables.Polygons.TileInfos[Mesh->decodePolyIdTile(StartRef)];
    const FTileInfo& B = Tables.Polygons.TileInfos[Mesh->decodePolyIdTile(EndRef)];
    // Tiles (3, 5) and (4, 6) touch at a corner and give false; (3, 5) and (5, 5) have a tile
    // between them and give true.
    return std::abs(A.X - B.X) > 1 || std::abs(A.Y - B.Y) > 1;
}

void FNavPortalGraph::PrefetchStart(uint32 StartRef) const
{
    if (!IsBuilt())
    {
        return;
    }
    const size_t Tile = Mesh->decodePolyIdTile(StartRef);
    const size_t Local = Mesh->decodePolyIdPoly(StartRef);
    // The row is looked up by tile and polygon index, so a reference outside the tables ends here
    // without a prefetch.
    if (Tile >= Tables.Polygons.TileInfos.size() ||
        Local >= static_cast<size_t>(Tables.Polygons.TileInfos[Tile].PolyCount))
    {
        return;
    }
    const std::span<const FJoin> Row = StartRow(Tables.Crossings, Tables.Searches, Tile, Local);
    PrefetchBytes(Row.data(), Row.size_bytes());
}

// The NavPortals qualifier is needed: the bare name would find this member. Query is dereferenced
// unchecked, so the graph must be built.
bool FNavPortalGraph::FindStraightCorridor(const dtQueryFilter& Filter, uint32 StartRef,
                                           const float* StartPos, uint32 EndRef, const float* EndPos,
                                           uint32* OutPolys, int32 MaxPolys, int32& OutCount) const
{
    return NavPortals::FindStraightCorridor(*Query, Filter, Tables, StartRef, StartPos, EndRef, EndPos,
                                            OutPolys, MaxPolys, OutCount);
}

// Not const because it writes to Search: two threads must not query one graph at the same time.
FNavPortalGraph::ECorridor FNavPortalGraph::FindCorridor(uint32 StartRef, const float* StartPos,
                                                         uint32 EndRef, const float* EndPos, uint32* OutPolys,
                                                         int32 MaxPolys, int32& OutCount)
{
    return NavPortals::FindCorridor(*Mesh, Tables, Search, StartRef, StartPos, EndRef, EndPos, OutPolys,
                                    MaxPolys, OutCount);
}

// FindStraightCorridor does not touch Search, so a path from it has no matching portals here; only
// FindCorridor's path fits.
bool FNavPortalGraph::Straighten(const float* StartPos, const float* EndPos, const uint32* Path,
                                 int32 PathSize, float* OutPoints, uint8* OutFlags, uint32* OutRefs,
                                 int32 MaxPoints, int32& OutCount)
{
    return StraightenCorridor(*Query, Search.CorridorPortals, StartPos, EndPos, Path, PathSize, OutPoints,
                              OutFlags, OutRefs, MaxPoints, OutCount);
}

// Leaves out the tables that Build clears at its end. A new table that is kept for queries has to
// be added to this sum by hand.
size_t FNavPortalGraph::GetMemoryBytes() const
{
    const FPolygonTable& P = Tables.Polygons;
    const FLinkTable& L = Tables.Links;
    const FCrossingTable& C = Tables.Crossings;
    const FSearchTable& S = Tables.Searches;
    const FEdgeTable& E = Tables.Edges;
    return BytesOf(P.TileInfos) + BytesOf(P.PolyRefs) + BytesOf(P.PolyAreas) + BytesOf(L.ForwardStart) +
           BytesOf(L.Forward) + BytesOf(L.BackwardStart) + BytesOf(L.Backward) + BytesOf(L.TileLinkBase) +
           BytesOf(L.LinkPortals) + BytesOf(C.ExitStart) + BytesOf(C.Exits) + BytesOf(C.EntryStart) +
           BytesOf(C.Entries) + BytesOf(C.Nodes) + BytesOf(C.NodePoints) + BytesOf(E.Edges) +
           BytesOf(E.EdgeStart) + BytesOf(E.RunStart) + BytesOf(E.Runs) + BytesOf(S.TreeStart) +
           BytesOf(S.Trees) + BytesOf(S.ExitTreeStart) + BytesOf(S.ExitTrees) + BytesOf(S.GoalRowStart) +
           BytesOf(S.GoalRows) + BytesOf(S.StartRowStart) + BytesOf(S.StartRows) + BytesOf(Search);
}
