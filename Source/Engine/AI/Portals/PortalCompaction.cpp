/*
 * Packs edges kept in per-node room into contiguous tables and expands each into its run of
 * polygon and portal steps. CompactEdges must come first: it sets the offsets and sizes Runs,
 * which WriteEdgeRuns then fills. The run lengths in the room must equal EdgeRunLength, or a run
 * would spill into its neighbour's slots.
 */
#include "Engine/AI/Portals/PortalCompaction.h"

namespace NavPortals
{
int32 EdgeRunLength(const FSearchTable& Searches, size_t Node, uint16 Entry)
{
    const uint16* LinkTree = Searches.LinkTrees.data() + static_cast<size_t>(Searches.LinkTreeStart[Node]);
    // The leaving polygon counts as one step, plus one per link: Entry 7 with parent 3, whose
    // parent is NoParent, gives 3.
    int32 Length = 1;
    for (uint16 Link = Entry; Link != NoParent; Link = LinkTree[Link])
    {
        ++Length;
    }
    return Length;
}

void WriteEdgeRun(const FMeshTables& Tables, const FSearchTable& Searches, size_t Node, const FEdge& Edge,
                  uint16 Entry, FRunStep* Out)
{
    const size_t Tile = TileOfPoly(Tables.Mesh, Tables.Polygons, Tables.Crossings.Nodes[Node].To);
    const FTileInfo& Info = Tables.Polygons.TileInfos[Tile];
    const uint16* LinkTree = Searches.LinkTrees.data() + static_cast<size_t>(Searches.LinkTreeStart[Node]);
    const FPortal* Links =
        Tables.Links.LinkPortals.data() + static_cast<size_t>(Tables.Links.TileLinkBase[Tile]);
    const FNode& Leaving = Tables.Crossings.Nodes[static_cast<size_t>(Edge.To)];
    // The chain leads from the leaving end back to the start, so steps are written last to first.
    // For links 7 then 3, Out[2] takes the leaving portal, Out[1] link 7 and Out[0] link 3.
    int32 Write = EdgeRunLength(Searches, Node, Entry) - 1;
    const FPortal* Portal = &Leaving.Portal;
    // Made relative to the tile's first polygon, as the links' From indices are; Leaving must
    // therefore start in this same tile.
    int32 P = Leaving.From - Info.FirstPoly;
    for (uint16 Link = Entry;; --Write)
    {
        Out[Write].Ref = Tables.Polygons.PolyRefs[static_cast<size_t>(Info.FirstPoly + P)];
        Out[Write].Portal = *Portal; // the points only
        if (Link == NoParent)
        {
            break;
        }
        Portal = &Links[Link];
        P = Portal->From;
        Link = LinkTree[Link];
    }
}

void CompactEdges(const FEdgeRoom& Room, size_t NodeCount, FEdgeTable& Out)
{
    Out.EdgeStart.assign(NodeCount + 1, 0);
    size_t EdgeTotal = 0;
    // Room.Count must hold exactly NodeCount entries, or the last RunStart would not be the total
    // that sizes Runs.
    for (const int32 Count : Room.Count)
    {
        EdgeTotal += static_cast<size_t>(Count);
    }
    Out.Edges.clear();
    Out.Edges.reserve(EdgeTotal);
    Out.RunStart.assign(EdgeTotal + 1, 0);
    Out.RunEntry.clear();
    Out.RunEntry.reserve(EdgeTotal);
    for (size_t N = 0; N < NodeCount; ++N)
    {
        // Counts 2, 0, 1 give EdgeStart 0, 2, 2, 3, so a node without edges has an empty range.
        Out.EdgeStart[N] = static_cast<int32>(Out.Edges.size());
        const size_t First = static_cast<size_t>(Room.Start[N]);
        for (size_t K = 0; K < static_cast<size_t>(Room.Count[N]); ++K)
        {
            // Running sum: lengths 3, 1, 2 give RunStart 0, 3, 4, 6.
            Out.RunStart[Out.Edges.size() + 1] = Out.RunStart[Out.Edges.size()] + Room.RunLength[First + K];
            Out.Edges.push_back(Room.Edges[First + K]);
            Out.RunEntry.push_back(Room.RunEntry[First + K]);
        }
        Out.EdgeStart[N + 1] = static_cast<int32>(Out.Edges.size());
    }
    Out.Runs.assign(static_cast<size_t>(Out.RunStart.back()), {});
}

void WriteEdgeRuns(const FMeshTables& Tables, const FSearchTable& Searches, size_t FirstNode, size_t EndNode,
                   FEdgeTable& Edges)
{
    // Separate node ranges write separate parts of Runs.
    for (size_t N = FirstNode; N < EndNode; ++N)
    {
        for (int32 E = Edges.EdgeStart[N]; E < Edges.EdgeStart[N + 1]; ++E)
        {
            WriteEdgeRun(Tables, Searches, N, Edges.Edges[static_cast<size_t>(E)],
                         Edges.RunEntry[static_cast<size_t>(E)],
                         &Edges.Runs[static_cast<size_t>(Edges.RunStart[static_cast<size_t>(E)])]);
        }
    }
}
} // namespace NavPortals
