/*
 * Groups the crossings by the tile they leave and the tile they enter, then sizes the arrays that
 * the searches inside tiles fill. Each grouping is a counting sort whose running totals serve as
 * range bounds, and the layouts use the widths of those ranges, so the crossings must be indexed
 * before the searches are laid out. Start offsets and storage are made together here, with every
 * entry preset to a value that reads as unreached or empty.
 */
#include "Engine/AI/Portals/PortalTileIndex.h"

namespace NavPortals
{
// Needs Nodes and the polygon table filled; all the other fields it writes are rebuilt from
// scratch.
void IndexCrossingsByTile(const dtNavMesh& Mesh, const FPolygonTable& Polygons, FCrossingTable& Crossings)
{
    const size_t MaxTiles = Polygons.TileInfos.size();
    const TArray<FNode>& Nodes = Crossings.Nodes;
    Crossings.ExitStart.assign(MaxTiles + 1, 0);
    Crossings.EntryStart.assign(MaxTiles + 1, 0);
    for (const FNode& Node : Nodes)
    {
        // Counts go one place up, so that the sums below turn them into starts. With three tiles
        // and exits from tiles 0, 0 and 2, the counts 0, 2, 0, 1 become 0, 2, 2, 3: tile 1 has the
        // empty range 2 to 2.
        ++Crossings.ExitStart[TileOfPoly(Mesh, Polygons, Node.From) + 1];
        ++Crossings.EntryStart[TileOfPoly(Mesh, Polygons, Node.To) + 1];
    }
    for (size_t I = 0; I < MaxTiles; ++I)
    {
        Crossings.ExitStart[I + 1] += Crossings.ExitStart[I];
        Crossings.EntryStart[I + 1] += Crossings.EntryStart[I];
    }
    Crossings.Exits.resize(Nodes.size());
    Crossings.Entries.resize(Nodes.size());
    {
        // Write positions are copies, since advancing the starts themselves would destroy the
        // ranges. Nodes are taken in rising order, so each tile's list is in rising node order
        // too.
        TArray<int32> ExitAt(Crossings.ExitStart.begin(), Crossings.ExitStart.end() - 1);
        TArray<int32> EntryAt(Crossings.EntryStart.begin(), Crossings.EntryStart.end() - 1);
        for (size_t N = 0; N < Nodes.size(); ++N)
        {
            Crossings.Exits[static_cast<size_t>(ExitAt[TileOfPoly(Mesh, Polygons, Nodes[N].From)]++)] =
                static_cast<int32>(N);
            Crossings.Entries[static_cast<size_t>(EntryAt[TileOfPoly(Mesh, Polygons, Nodes[N].To)]++)] =
                static_cast<int32>(N);
        }
    }
    // The inverse of the lists: a slot counts from its tile's start, which makes it the column in
    // that tile's rows.
    Crossings.EntrySlot.assign(Nodes.size(), 0);
    Crossings.ExitSlot.assign(Nodes.size(), 0);
    Crossings.MostEntries = 0;
    for (size_t T = 0; T < MaxTiles; ++T)
    {
        for (int32 E = Crossings.EntryStart[T]; E < Crossings.EntryStart[T + 1]; ++E)
        {
            Crossings.EntrySlot[static_cast<size_t>(Crossings.Entries[static_cast<size_t>(E)])] =
                E - Crossings.EntryStart[T];
        }
        for (int32 E = Crossings.ExitStart[T]; E < Crossings.ExitStart[T + 1]; ++E)
        {
            Crossings.ExitSlot[static_cast<size_t>(Crossings.Exits[static_cast<size_t>(E)])] =
                E - Crossings.ExitStart[T];
        }
        Crossings.MostEntries =
            std::max(Crossings.MostEntries,
                     static_cast<size_t>(Crossings.EntryStart[T + 1] - Crossings.EntryStart[T]));
    }
}

void LayOutSearches(const dtNavMesh& Mesh, const FPolygonTable& Polygons, const FCrossingTable& Crossings,
                    FSearchTable& Searches, FEdgeRoom& Room)
{
    const TArray<FNode>& Nodes = Crossings.Nodes;
    const TArray<FTileInfo>& TileInfos = Polygons.TileInfos;
    Searches.TreeStart.assign(Nodes.size(), 0);
    Searches.ExitTreeStart.assign(Nodes.size(), 0);
    Room.Start.assign(Nodes.size() + 1, 0);
    int64 TreeSize = 0, ExitTreeSize = 0;
    for (size_t N = 0; N < Nodes.size(); ++N)
    {
        const size_t Into = TileOfPoly(Mesh, Polygons, Nodes[N].To);
        Searches.TreeStart[N] = TreeSize;
        TreeSize += TileInfos[Into].PolyCount;
        Searches.ExitTreeStart[N] = ExitTreeSize;
        ExitTreeSize += TileInfos[TileOfPoly(Mesh, Polygons, Nodes[N].From)].PolyCount;
        // One place per exit of the tile entered, the most edges a crossing can have.
        Room.Start[N + 1] = Room.Start[N] + (Crossings.ExitStart[Into + 1] - Crossings.ExitStart[Into]);
    }
    Searches.Trees.assign(static_cast<size_t>(TreeSize), FTreeStep{});
    Searches.ExitTrees.assign(static_cast<size_t>(ExitTreeSize), FTreeStep{});
    // The rows of each tile: a join per polygon and crossing into it (or out of it).
    const size_t MaxTiles = TileInfos.size();
    Searches.GoalRowStart.assign(MaxTiles, 0);
    Searches.StartRowStart.assign(MaxTiles, 0);
    int64 GoalSize = 0, StartSize = 0;
    for (size_t T = 0; T < MaxTiles; ++T)
    {
        Searches.GoalRowStart[T] = GoalSize;
        // Widened before multiplying, so the product cannot overflow 32 bits. A tile of 100
        // polygons and 6 entries takes 600 joins, and its polygon 7 starts 42 joins in, as GoalRow
        // computes.
        GoalSize += int64{TileInfos[T].PolyCount} * (Crossings.EntryStart[T + 1] - Crossings.EntryStart[T]);
        Searches.StartRowStart[T] = StartSize;
        StartSize += int64{TileInfos[T].PolyCount} * (Crossings.ExitStart[T + 1] - Crossings.ExitStart[T]);
    }
    // The default cost of a join is 0, which would pass for a free route, hence the explicit
    // infinity.
    Searches.GoalRows.assign(static_cast<size_t>(GoalSize), FJoin{Unreached, {}});
    Searches.StartRows.assign(static_cast<size_t>(StartSize), FJoin{Unreached, {}});
    Room.Edges.assign(static_cast<size_t>(Room.Start.back()), FEdge{});
    Room.Count.assign(Nodes.size(), 0);
    Room.RunLength.assign(Room.Edges.size(), 0);
    Room.RunEntry.assign(Room.Edges.size(), NoParent);
}

void LayOutLinkTrees(const dtNavMesh& Mesh, const FPolygonTable& Polygons, const FLinkTable& Links,
                     const FCrossingTable& Crossings, FSearchTable& Searches)
{
    const TArray<FNode>& Nodes = Crossings.Nodes;
    Searches.LinkTreeStart.assign(Nodes.size(), 0);
    int64 Size = 0;
    for (size_t N = 0; N < Nodes.size(); ++N)
    {
        const size_t Into = TileOfPoly(Mesh, Polygons, Nodes[N].To);
        const FTileInfo& Info = Polygons.TileInfos[Into];
        Searches.LinkTreeStart[N] = Size;
        // The end of the tile's last polygon's links less the tile's first link gives its link
        // count.
        Size += Links.ForwardStart[static_cast<size_t>(Info.FirstPoly + Info.PolyCount)] -
                Links.TileLinkBase[Into];
    }
    Searches.LinkTrees.assign(static_cast<size_t>(Size), NoParent);
}
} // namespace NavPortals
