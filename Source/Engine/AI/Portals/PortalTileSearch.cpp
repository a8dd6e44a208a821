#include "Engine/AI/Portals/PortalTileSearch.h"

#include "Engine/AI/Portals/PortalCompaction.h"

#include <functional>

namespace NavPortals
{
FTileSearch MakeTileSearch(const FMeshTables& Tables)
{
    const FPolygonTable& Polygons = Tables.Polygons;
    size_t MostLocalLinks = 0;
    for (const FTileInfo& Info : Polygons.TileInfos)
    {
        const size_t First = static_cast<size_t>(Info.FirstPoly);
        const size_t Last = First + static_cast<size_t>(Info.PolyCount);
        MostLocalLinks = std::max(MostLocalLinks, static_cast<size_t>(Tables.Links.ForwardStart[Last] -
                                                                      Tables.Links.ForwardStart[First]));
    }
    const size_t LocalSize = static_cast<size_t>(Polygons.MostPolys);
    FTileSearch Search;
    Search.Cost.assign(LocalSize, 0.f);
    Search.Pos.assign(LocalSize * 3, 0.f);
    Search.Parent.assign(LocalSize, NoParent);
    Search.Seen.assign(LocalSize, 0);
    Search.Done.assign(LocalSize, 0);
    Search.Heap.reserve(MostLocalLinks + 1);
    return Search;
}

void SearchTile(const FMeshTables& Tables, FTileSearch& Search, int32 Tile, int32 First, const float* Pos,
                bool bBackward)
{
    if (++Search.Stamp == 0)
    {
        std::fill(Search.Seen.begin(), Search.Seen.end(), 0u);
        std::fill(Search.Done.begin(), Search.Done.end(), 0u);
        Search.Stamp = 1;
    }
    const uint32 Stamp = Search.Stamp;
    const FCostModel& Costs = Tables.Costs;
    const FPolygonTable& Polygons = Tables.Polygons;
    const FTileInfo& Info = Polygons.TileInfos[static_cast<size_t>(Tile)];
    const TArray<int32>& Start = bBackward ? Tables.Links.BackwardStart : Tables.Links.ForwardStart;
    const TArray<FLocalLink>& Links = bBackward ? Tables.Links.Backward : Tables.Links.Forward;
    const auto At = [](int32 Local) { return static_cast<size_t>(Local); };
    Search.Cost[At(First)] = 0.f;
    Copy(&Search.Pos[At(First) * 3], Pos);
    Search.Parent[At(First)] = NoParent;
    Search.Seen[At(First)] = Stamp;
    auto& Heap = Search.Heap;
    Heap.clear();
    Heap.emplace_back(0.f, First);
    const auto Greater = std::greater<std::pair<float, int32>>();
    while (!Heap.empty())
    {
        std::pop_heap(Heap.begin(), Heap.end(), Greater);
        const auto [Cost, Current] = Heap.back();
        Heap.pop_back();
        if (Search.Done[At(Current)] == Stamp)
        {
            continue;
        }
        Search.Done[At(Current)] = Stamp;
        const int32 CurrentPoly = Info.FirstPoly + Current;
        const float* CurrentPos = &Search.Pos[At(Current) * 3];
        const size_t Begin = static_cast<size_t>(Start[static_cast<size_t>(CurrentPoly)]);
        const size_t End = static_cast<size_t>(Start[static_cast<size_t>(CurrentPoly) + 1]);
        for (size_t L = Begin; L < End; ++L)
        {
            const FLocalLink& Link = Links[L];
            const int32 Next = Link.Other;
            if (Search.Done[At(Next)] == Stamp)
            {
                continue;
            }
            // Forward, the route runs Current -> Next; backward, Next -> Current. Either way it
            // crosses Current between its point and the portal, and enters the later polygon.
            const int32 NextPoly = Info.FirstPoly + Next;
            const float Step = StepCost(Costs, Polygons, Tile, Current, CurrentPos, Link.Mid) +
                               (bBackward ? EnteringCost(Costs, Polygons, NextPoly, CurrentPoly)
                                          : EnteringCost(Costs, Polygons, CurrentPoly, NextPoly));
            const float NewCost = Cost + Step;
            if (Search.Seen[At(Next)] == Stamp && NewCost >= Search.Cost[At(Next)])
            {
                continue;
            }
            Search.Seen[At(Next)] = Stamp;
            Search.Cost[At(Next)] = NewCost;
            Copy(&Search.Pos[At(Next) * 3], Link.Mid);
            Search.Parent[At(Next)] = Link.Link;
            Heap.emplace_back(NewCost, Next);
            std::push_heap(Heap.begin(), Heap.end(), Greater);
        }
    }
}

namespace
{
// The forward search of crossing N into the tile it enters: its tree, its goal-row column and its
// edges.
void SearchEntered(const FMeshTables& Tables, FTileSearch& Search, size_t N, FSearchTable& Searches,
                   FEdgeRoom& Room)
{
    const FPolygonTable& Polygons = Tables.Polygons;
    const FCrossingTable& Crossings = Tables.Crossings;
    const FNode& Node = Crossings.Nodes[N];
    const size_t Tile = TileOfPoly(Tables.Mesh, Polygons, Node.To);
    const FTileInfo& Info = Polygons.TileInfos[Tile];
    SearchTile(Tables, Search, static_cast<int32>(Tile), Node.To - Info.FirstPoly, Node.Pos, false);
    FTreeStep* Tree = Searches.Trees.data() + static_cast<size_t>(Searches.TreeStart[N]);
    const FPortal* Links =
        Tables.Links.LinkPortals.data() + static_cast<size_t>(Tables.Links.TileLinkBase[Tile]);
    const size_t Width = static_cast<size_t>(Crossings.EntryStart[Tile + 1] - Crossings.EntryStart[Tile]);
    FJoin* Column = Searches.GoalRows.data() + static_cast<size_t>(Searches.GoalRowStart[Tile]) +
                    static_cast<size_t>(Crossings.EntrySlot[N]);
    for (int32 P = 0; P < Info.PolyCount; ++P)
    {
        if (Search.Seen[static_cast<size_t>(P)] == Search.Stamp)
        {
            // Where the search entered the polygon: the middle of the portal of its link, or the
            // crossing's point at the root.
            const uint16 Link = Search.Parent[static_cast<size_t>(P)];
            Tree[P] = {Link, Link == NoParent ? uint16{0} : Links[Link].From};
            FJoin& Join = Column[static_cast<size_t>(P) * Width];
            Join.Cost = Search.Cost[static_cast<size_t>(P)];
            Copy(Join.Point, &Search.Pos[static_cast<size_t>(P) * 3]);
        }
    }
    FEdge* Out = Room.Edges.data() + static_cast<size_t>(Room.Start[N]);
    int32 Count = 0;
    for (int32 E = Crossings.ExitStart[Tile]; E < Crossings.ExitStart[Tile + 1]; ++E)
    {
        const int32 Exit = Crossings.Exits[static_cast<size_t>(E)];
        const FNode& Leaving = Crossings.Nodes[static_cast<size_t>(Exit)];
        const int32 From = Leaving.From - Info.FirstPoly;
        if (static_cast<size_t>(Exit) == N || Search.Seen[static_cast<size_t>(From)] != Search.Stamp)
        {
            continue;
        }
        FEdge& Edge = Out[Count++];
        Edge.To = Exit;
        Edge.Cost = Search.Cost[static_cast<size_t>(From)] +
                    StepCost(Tables.Costs, Polygons, static_cast<int32>(Tile), From,
                             &Search.Pos[static_cast<size_t>(From) * 3], Leaving.Pos) +
                    EnteringCost(Tables.Costs, Polygons, Leaving.From, Leaving.To);
        Room.RunLength[static_cast<size_t>(Room.Start[N] + Count - 1)] =
            EdgeRunLength(Tables, Searches, N, Edge);
    }
    Room.Count[N] = Count;
}

// The backward search of crossing N over the tile it leaves: its exit tree and start-row column.
void SearchLeft(const FMeshTables& Tables, FTileSearch& Search, size_t N, FSearchTable& Searches)
{
    const FPolygonTable& Polygons = Tables.Polygons;
    const FCrossingTable& Crossings = Tables.Crossings;
    const FNode& Node = Crossings.Nodes[N];
    const size_t Tile = TileOfPoly(Tables.Mesh, Polygons, Node.From);
    const FTileInfo& Info = Polygons.TileInfos[Tile];
    SearchTile(Tables, Search, static_cast<int32>(Tile), Node.From - Info.FirstPoly, Node.Pos, true);
    FTreeStep* Tree = Searches.ExitTrees.data() + static_cast<size_t>(Searches.ExitTreeStart[N]);
    const FPortal* Links =
        Tables.Links.LinkPortals.data() + static_cast<size_t>(Tables.Links.TileLinkBase[Tile]);
    const size_t Width = static_cast<size_t>(Crossings.ExitStart[Tile + 1] - Crossings.ExitStart[Tile]);
    FJoin* Column = Searches.StartRows.data() + static_cast<size_t>(Searches.StartRowStart[Tile]) +
                    static_cast<size_t>(Crossings.ExitSlot[N]);
    const float Crossing = EnteringCost(Tables.Costs, Polygons, Node.From, Node.To);
    for (int32 P = 0; P < Info.PolyCount; ++P)
    {
        if (Search.Seen[static_cast<size_t>(P)] == Search.Stamp)
        {
            // Where the route leaves the polygon towards the crossing.
            const uint16 Link = Search.Parent[static_cast<size_t>(P)];
            Tree[P] = {Link, Link == NoParent ? uint16{0} : Links[Link].To};
            FJoin& Join = Column[static_cast<size_t>(P) * Width];
            Join.Cost = Search.Cost[static_cast<size_t>(P)] + Crossing;
            Copy(Join.Point, &Search.Pos[static_cast<size_t>(P) * 3]);
        }
    }
}
} // namespace

void SearchCrossing(const FMeshTables& Tables, FTileSearch& Search, size_t Node, FSearchTable& Searches,
                    FEdgeRoom& Room)
{
    SearchEntered(Tables, Search, Node, Searches, Room);
    SearchLeft(Tables, Search, Node, Searches);
}
} // namespace NavPortals
