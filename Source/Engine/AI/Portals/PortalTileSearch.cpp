#include "Engine/AI/Portals/PortalTileSearch.h"

#include "Engine/AI/Portals/PortalCompaction.h"

#include <functional>

namespace NavPortals
{
FTileSearch MakeTileSearch(const FMeshTables& Tables)
{
    const FPolygonTable& Polygons = Tables.Polygons;
    const FLinkTable& Links = Tables.Links;
    size_t MostLocalLinks = 0, MostPushes = 0;
    for (const FTileInfo& Info : Polygons.TileInfos)
    {
        const size_t First = static_cast<size_t>(Info.FirstPoly);
        const size_t Last = First + static_cast<size_t>(Info.PolyCount);
        MostLocalLinks = std::max(MostLocalLinks,
                                  static_cast<size_t>(Links.ForwardStart[Last] - Links.ForwardStart[First]));
        // Each state, once settled, pushes at most one entry per link out of its polygon; a
        // polygon has a state per link into it and one for the search's first polygon.
        size_t Pushes = 1;
        for (size_t P = First; P < Last; ++P)
        {
            const size_t Most =
                static_cast<size_t>(std::max(Links.BackwardStart[P + 1] - Links.BackwardStart[P],
                                             Links.ForwardStart[P + 1] - Links.ForwardStart[P]));
            Pushes += (Most + 1) * Most;
        }
        MostPushes = std::max(MostPushes, Pushes);
    }
    const size_t LocalSize = static_cast<size_t>(Polygons.MostPolys);
    FTileSearch Search;
    Search.Cost.assign(LocalSize, 0.f);
    Search.Pos.assign(LocalSize * 3, 0.f);
    Search.Parent.assign(LocalSize, NoParent);
    Search.Seen.assign(LocalSize, 0);
    const size_t States = MostLocalLinks + 1;
    Search.StateCost.assign(States, 0.f);
    Search.StatePos.assign(States * 3, 0.f);
    Search.StateParent.assign(States, NoParent);
    Search.StatePoly.assign(States, 0);
    Search.StateSeen.assign(States, 0);
    Search.StateDone.assign(States, 0);
    Search.Heap.reserve(MostPushes);
    return Search;
}

void SearchTile(const FMeshTables& Tables, FTileSearch& Search, int32 Tile, int32 First, const float* Pos,
                bool bBackward)
{
    if (++Search.Stamp == 0)
    {
        std::fill(Search.Seen.begin(), Search.Seen.end(), 0u);
        std::fill(Search.StateSeen.begin(), Search.StateSeen.end(), 0u);
        std::fill(Search.StateDone.begin(), Search.StateDone.end(), 0u);
        Search.Stamp = 1;
    }
    const uint32 Stamp = Search.Stamp;
    const FCostModel& Costs = Tables.Costs;
    const FPolygonTable& Polygons = Tables.Polygons;
    const FTileInfo& Info = Polygons.TileInfos[static_cast<size_t>(Tile)];
    const TArray<int32>& Start = bBackward ? Tables.Links.BackwardStart : Tables.Links.ForwardStart;
    const TArray<FLocalLink>& Links = bBackward ? Tables.Links.Backward : Tables.Links.Forward;
    const auto At = [](int32 Local) { return static_cast<size_t>(Local); };
    // A state is a polygon with the link by which the route enters it (forward) or leaves it
    // (backward), at that link's portal middle: index the link's, the root the last.
    const int32 Root = static_cast<int32>(Search.StateCost.size()) - 1;
    Search.StateCost[At(Root)] = 0.f;
    Copy(&Search.StatePos[At(Root) * 3], Pos);
    Search.StateParent[At(Root)] = NoParent;
    Search.StatePoly[At(Root)] = First;
    Search.StateSeen[At(Root)] = Stamp;
    auto& Heap = Search.Heap;
    Heap.clear();
    Heap.emplace_back(0.f, Root);
    const auto Greater = std::greater<std::pair<float, int32>>();
    while (!Heap.empty())
    {
        std::pop_heap(Heap.begin(), Heap.end(), Greater);
        const auto [Cost, State] = Heap.back();
        Heap.pop_back();
        if (Search.StateDone[At(State)] == Stamp)
        {
            continue;
        }
        Search.StateDone[At(State)] = Stamp;
        const int32 Current = Search.StatePoly[At(State)];
        const float* CurrentPos = &Search.StatePos[At(State) * 3];
        // The first state of a polygon settled is its cheapest: the polygon's own cost, point and
        // link. A state settles after the one it came from, so walking the polygons' links back
        // ends at the first polygon.
        if (Search.Seen[At(Current)] != Stamp)
        {
            Search.Seen[At(Current)] = Stamp;
            Search.Cost[At(Current)] = Cost;
            Copy(&Search.Pos[At(Current) * 3], CurrentPos);
            Search.Parent[At(Current)] = State == Root ? NoParent : static_cast<uint16>(State);
        }
        const int32 CurrentPoly = Info.FirstPoly + Current;
        const size_t Begin = static_cast<size_t>(Start[static_cast<size_t>(CurrentPoly)]);
        const size_t End = static_cast<size_t>(Start[static_cast<size_t>(CurrentPoly) + 1]);
        for (size_t L = Begin; L < End; ++L)
        {
            const FLocalLink& Link = Links[L];
            const int32 Next = Link.Link;
            if (Search.StateDone[At(Next)] == Stamp)
            {
                continue;
            }
            // Forward, the route runs Current -> Other; backward, Other -> Current. Either way it
            // crosses Current between its point and the portal, and enters the later polygon.
            const int32 OtherPoly = Info.FirstPoly + Link.Other;
            const float Step = StepCost(Costs, Polygons, Tile, Current, CurrentPos, Link.Mid) +
                               (bBackward ? EnteringCost(Costs, Polygons, OtherPoly, CurrentPoly)
                                          : EnteringCost(Costs, Polygons, CurrentPoly, OtherPoly));
            const float NewCost = Cost + Step;
            if (Search.StateSeen[At(Next)] == Stamp && NewCost >= Search.StateCost[At(Next)])
            {
                continue;
            }
            Search.StateSeen[At(Next)] = Stamp;
            Search.StateCost[At(Next)] = NewCost;
            Copy(&Search.StatePos[At(Next) * 3], Link.Mid);
            Search.StateParent[At(Next)] = State == Root ? NoParent : static_cast<uint16>(State);
            Search.StatePoly[At(Next)] = Link.Other;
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
    // The link tree, which the edges' corridors walk back.
    const int32 Root = static_cast<int32>(Search.StateCost.size()) - 1;
    const int32 TileLinks = Tables.Links.ForwardStart[static_cast<size_t>(Info.FirstPoly + Info.PolyCount)] -
                            Tables.Links.TileLinkBase[Tile];
    uint16* LinkTree = Searches.LinkTrees.data() + static_cast<size_t>(Searches.LinkTreeStart[N]);
    for (int32 L = 0; L < TileLinks; ++L)
    {
        LinkTree[L] = Search.StateDone[static_cast<size_t>(L)] == Search.Stamp
                          ? Search.StateParent[static_cast<size_t>(L)]
                          : NoParent;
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
        // The cheapest way on to the exit, over every link by which the route may enter its
        // polygon (and from the crossing's point, in the crossing's own polygon).
        float Best = Unreached;
        uint16 Entry = NoParent;
        const auto Consider = [&](int32 State)
        {
            if (Search.StateDone[static_cast<size_t>(State)] != Search.Stamp)
            {
                return;
            }
            const float Cost = Search.StateCost[static_cast<size_t>(State)] +
                               StepCost(Tables.Costs, Polygons, static_cast<int32>(Tile), From,
                                        &Search.StatePos[static_cast<size_t>(State) * 3], Leaving.Pos);
            if (Cost < Best)
            {
                Best = Cost;
                Entry = State == Root ? NoParent : static_cast<uint16>(State);
            }
        };
        if (Leaving.From == Node.To)
        {
            Consider(Root);
        }
        for (int32 L = Tables.Links.BackwardStart[static_cast<size_t>(Leaving.From)];
             L < Tables.Links.BackwardStart[static_cast<size_t>(Leaving.From) + 1]; ++L)
        {
            Consider(Tables.Links.Backward[static_cast<size_t>(L)].Link);
        }
        FEdge& Edge = Out[Count++];
        Edge.To = Exit;
        Edge.Cost = Best + EnteringCost(Tables.Costs, Polygons, Leaving.From, Leaving.To);
        const size_t Slot = static_cast<size_t>(Room.Start[N] + Count - 1);
        Room.RunEntry[Slot] = Entry;
        Room.RunLength[Slot] = EdgeRunLength(Searches, N, Entry);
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
