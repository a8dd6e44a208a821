#include "Engine/AI/Portals/PortalCorridor.h"

#include "Engine/AI/Portals/PortalHeap.h"
#include "Engine/Core/Prefetch.h"

namespace NavPortals
{
void PrepareCorridorSearch(const FGraphTables& Tables, int32 MaxCorridor, FCorridorSearch& Out)
{
    const size_t Nodes = Tables.Crossings.Nodes.size();
    const size_t NodeSlots = Nodes + 1;
    Out = {};
    Out.NodeStates.assign(NodeSlots, {});
    Out.NodeHeap.reserve(Tables.Edges.Edges.size() + 2 * Nodes + 2);
    Out.Chain.assign(NodeSlots, 0);
    Out.ChainEdges.assign(NodeSlots, 0);
    Out.GoalJoins.reserve(Tables.Crossings.MostEntries);
    Out.CorridorPortals.assign(static_cast<size_t>(std::max(MaxCorridor, 1)), nullptr);
}

size_t BytesOf(const FCorridorSearch& Search)
{
    return BytesOf(Search.GoalJoins) + BytesOf(Search.NodeStates) + BytesOf(Search.NodeHeap) +
           BytesOf(Search.Chain) + BytesOf(Search.ChainEdges) + BytesOf(Search.CorridorPortals);
}

namespace
{
// The A* over the crossings, from the crossings out of the start's tile (costed by the start's
// row) to the goal (node Nodes.size(), reached from the crossings into its tile by the goal's
// row). True when it settled the goal: the route is in the parents of Search.NodeStates.
bool SearchCrossings(const dtNavMesh& Mesh, const FGraphTables& Tables, FCorridorSearch& Search,
                     uint32 StartRef, const float* StartPos, uint32 EndRef, const float* EndPos)
{
    const FCrossingTable& Crossings = Tables.Crossings;
    const FEdgeTable& Graph = Tables.Edges;
    const size_t StartTile = Mesh.decodePolyIdTile(StartRef);
    const size_t EndTile = Mesh.decodePolyIdTile(EndRef);
    const int32 StartLocal = static_cast<int32>(Mesh.decodePolyIdPoly(StartRef));
    const int32 EndLocal = static_cast<int32>(Mesh.decodePolyIdPoly(EndRef));

    // Two stamps a query (reached, settled); before they would wrap, every stale one is cleared.
    if (Search.NodeStamp >= std::numeric_limits<uint32>::max() - 3)
    {
        for (FCorridorSearch::FNodeState& State : Search.NodeStates)
        {
            State.Stamp = 0;
        }
        Search.NodeStamp = 0;
    }
    Search.NodeStamp += 2;
    const uint32 Seen = Search.NodeStamp, Done = Search.NodeStamp + 1;
    const int32 Goal = static_cast<int32>(Crossings.Nodes.size());
    TArray<uint64>& NodeHeap = Search.NodeHeap;
    NodeHeap.clear();
    const float MinCost = Tables.Costs.MinCost;
    const auto Estimate = [&](const float* Pos) { return Distance(Pos, EndPos) * MinCost * EstimateWeight; };
    // Inline in the search's loops, whatever the inliner would weigh (called from three places;
    // left out of line it cost some 6% of the corridor search's instructions).
    const auto Reach = [&](int32 Node, float Cost, int32 Parent, const float* Pos)
        __attribute__((always_inline))
    {
        FCorridorSearch::FNodeState& State = Search.NodeStates[static_cast<size_t>(Node)];
        if (State.Stamp >= Seen)
        {
            if (Cost >= State.Cost || State.Stamp == Done)
            {
                return;
            }
        }
        else
        {
            State.Stamp = Seen;
            State.Estimate = Pos ? Estimate(Pos) : 0.f;
        }
        State.Cost = Cost;
        State.Parent = Parent;
        HeapPush(NodeHeap, HeapKey(Cost + State.Estimate, Node));
    };

    // The goal's row of joins, fetched while the start's is read.
    const std::span<const FJoin> GoalJoinRow =
        GoalRow(Crossings, Tables.Searches, EndTile, static_cast<size_t>(EndLocal));
    PrefetchBytes(GoalJoinRow.data(), GoalJoinRow.size_bytes());

    // The crossings out of the start's tile, costed by their backward trees.
    {
        const int32 First = Crossings.ExitStart[StartTile];
        const std::span<const FJoin> Row =
            StartRow(Crossings, Tables.Searches, StartTile, static_cast<size_t>(StartLocal));
        for (size_t E = 0; E < Row.size(); ++E)
        {
            if (Row[E].Cost == Unreached)
            {
                continue;
            }
            const int32 Exit = Crossings.Exits[static_cast<size_t>(First) + E];
            Reach(Exit,
                  Row[E].Cost + StepCost(Tables.Costs, Tables.Polygons, static_cast<int32>(StartTile),
                                         StartLocal, StartPos, Row[E].Point),
                  -1, Crossings.NodePoints[static_cast<size_t>(Exit)].data());
        }
    }

    // What each crossing into the goal's tile still costs to the goal: its tree's cost to the
    // goal's polygon, and on from where the route enters it.
    Search.GoalJoins.clear();
    for (size_t E = 0; E < GoalJoinRow.size(); ++E)
    {
        if (GoalJoinRow[E].Cost == Unreached)
        {
            continue;
        }
        Search.GoalJoins.emplace_back(
            Crossings.Entries[static_cast<size_t>(Crossings.EntryStart[EndTile]) + E],
            GoalJoinRow[E].Cost + StepCost(Tables.Costs, Tables.Polygons, static_cast<int32>(EndTile),
                                           EndLocal, GoalJoinRow[E].Point, EndPos));
    }
    if (Search.GoalJoins.empty())
    {
        return false;
    }

    while (!NodeHeap.empty())
    {
        const int32 Current = HeapNode(HeapPop(NodeHeap));
        FCorridorSearch::FNodeState& State = Search.NodeStates[static_cast<size_t>(Current)];
        if (State.Stamp == Done)
        {
            continue;
        }
        State.Stamp = Done;
        if (Current == Goal)
        {
            return true;
        }
        const float Cost = State.Cost;
        for (const auto& [Entry, ToGoal] : Search.GoalJoins)
        {
            if (Entry == Current)
            {
                Reach(Goal, Cost + ToGoal, Current, nullptr);
                break;
            }
        }
        for (int32 E = Graph.EdgeStart[static_cast<size_t>(Current)];
             E < Graph.EdgeStart[static_cast<size_t>(Current) + 1]; ++E)
        {
            const FEdge& Edge = Graph.Edges[static_cast<size_t>(E)];
            Reach(Edge.To, Cost + Edge.Cost, Current,
                  Crossings.NodePoints[static_cast<size_t>(Edge.To)].data());
        }
    }
    return false;
}

// The crossings of the route found, in order from the start (Search.Chain, how many returned), and
// the edge into each from the one before (Search.ChainEdges). What the corridor reads next is
// fetched: the trees of the start's and goal's tiles, and the kept corridors of the edges.
int32 ChainCrossings(const dtNavMesh& Mesh, const FGraphTables& Tables, FCorridorSearch& Search,
                     uint32 StartRef, uint32 EndRef)
{
    const FTileInfo& StartInfo = Tables.Polygons.TileInfos[Mesh.decodePolyIdTile(StartRef)];
    const FTileInfo& EndInfo = Tables.Polygons.TileInfos[Mesh.decodePolyIdTile(EndRef)];
    const FEdgeTable& Graph = Tables.Edges;
    const int32 Goal = static_cast<int32>(Tables.Crossings.Nodes.size());
    TArray<int32>& Chain = Search.Chain;
    int32 ChainCount = 0;
    for (int32 Node = Search.NodeStates[static_cast<size_t>(Goal)].Parent; Node != -1;
         Node = Search.NodeStates[static_cast<size_t>(Node)].Parent)
    {
        Chain[static_cast<size_t>(ChainCount++)] = Node;
    }
    std::reverse(Chain.begin(), Chain.begin() + ChainCount);
    // The trees walked in the start's and goal's tiles, first: a walk waits on each step.
    {
        const size_t First = static_cast<size_t>(Chain[0]);
        const size_t Last = static_cast<size_t>(Chain[static_cast<size_t>(ChainCount) - 1]);
        PrefetchBytes(Tables.Searches.ExitTrees.data() +
                          static_cast<size_t>(Tables.Searches.ExitTreeStart[First]),
                      static_cast<size_t>(StartInfo.PolyCount) * sizeof(FTreeStep));
        PrefetchBytes(Tables.Searches.Trees.data() + static_cast<size_t>(Tables.Searches.TreeStart[Last]),
                      static_cast<size_t>(EndInfo.PolyCount) * sizeof(FTreeStep));
    }
    // The edge into each crossing of the chain from the one before (one edge per pair of
    // crossings). Their corridors are read next and are rarely in the cache: a prefetch of every
    // line of them first lets the memory fetch them side by side rather than run by run.
    for (int32 I = 1; I < ChainCount; ++I)
    {
        const int32 From = Chain[static_cast<size_t>(I) - 1], To = Chain[static_cast<size_t>(I)];
        int32 Found = Graph.EdgeStart[static_cast<size_t>(From)];
        while (Found + 1 < Graph.EdgeStart[static_cast<size_t>(From) + 1] &&
               Graph.Edges[static_cast<size_t>(Found)].To != To)
        {
            ++Found;
        }
        Search.ChainEdges[static_cast<size_t>(I)] = Found;
        const int32 RunFirst = Graph.RunStart[static_cast<size_t>(Found)];
        PrefetchBytes(Graph.Runs.data() + RunFirst,
                      static_cast<size_t>(Graph.RunStart[static_cast<size_t>(Found) + 1] - RunFirst) *
                          sizeof(FRunStep));
    }
    return ChainCount;
}

// The corridor along the chain of ChainCount crossings: in each tile, the polygons from where the
// route enters to where it leaves, with the portal of each step into the next polygon.
ECorridor ReadCorridor(const dtNavMesh& Mesh, const FGraphTables& Tables, FCorridorSearch& Search,
                       int32 ChainCount, uint32 StartRef, uint32 EndRef, uint32* OutPolys, int32 MaxPolys,
                       int32& OutCount)
{
    const FPolygonTable& Polygons = Tables.Polygons;
    const FLinkTable& Links = Tables.Links;
    const FSearchTable& Searches = Tables.Searches;
    const TArray<int32>& Chain = Search.Chain;
    const size_t StartTile = Mesh.decodePolyIdTile(StartRef);
    const size_t EndTile = Mesh.decodePolyIdTile(EndRef);
    const FTileInfo& StartInfo = Polygons.TileInfos[StartTile];
    const int32 StartLocal = static_cast<int32>(Mesh.decodePolyIdPoly(StartRef));
    const int32 EndLocal = static_cast<int32>(Mesh.decodePolyIdPoly(EndRef));
    bool bFull = false;
    // The portals of the start's and goal's tiles lie apart from the runs and are rarely in the
    // cache: each is fetched as its pointer is taken, so the funnel does not wait on it later.
    const auto SetPortal = [&](int32 Index, const FPortalPoints* Portal)
    {
        if (Index >= 0 && Index < MaxPolys)
        {
            __builtin_prefetch(Portal);
            Search.CorridorPortals[static_cast<size_t>(Index)] = Portal;
        }
    };
    // In the start's tile, the backward tree of the first crossing leads from the start to it.
    {
        const FTreeStep* Tree = Searches.ExitTrees.data() +
                                static_cast<size_t>(Searches.ExitTreeStart[static_cast<size_t>(Chain[0])]);
        const FPortal* Portals =
            Links.LinkPortals.data() + static_cast<size_t>(Links.TileLinkBase[StartTile]);
        for (int32 P = StartLocal;;)
        {
            if (OutCount == MaxPolys)
            {
                bFull = true;
                break;
            }
            OutPolys[OutCount++] = Polygons.PolyRefs[static_cast<size_t>(StartInfo.FirstPoly + P)];
            const uint16 Link = Tree[P].Link;
            if (Link == NoParent)
            {
                break;
            }
            SetPortal(OutCount - 1, &Portals[Link]);
            P = Tree[P].Next;
        }
    }
    SetPortal(OutCount - 1, &Tables.Crossings.Nodes[static_cast<size_t>(Chain[0])].Portal);
    // Through each tile between, the kept corridor of the edge taken, with its portals.
    for (int32 I = 1; I < ChainCount && !bFull; ++I)
    {
        const size_t Edge = static_cast<size_t>(Search.ChainEdges[static_cast<size_t>(I)]);
        const FRunStep* Run = Tables.Edges.Runs.data() + static_cast<size_t>(Tables.Edges.RunStart[Edge]);
        const int32 Length = Tables.Edges.RunStart[Edge + 1] - Tables.Edges.RunStart[Edge];
        for (int32 K = 0; K < Length; ++K)
        {
            if (OutCount == MaxPolys)
            {
                bFull = true;
                break;
            }
            OutPolys[OutCount] = Run[K].Ref;
            Search.CorridorPortals[static_cast<size_t>(OutCount)] = &Run[K].Portal;
            ++OutCount;
        }
    }
    if (bFull)
    {
        return ECorridor::Truncated;
    }
    // In the goal's tile, the tree of the last crossing, back from the goal: walked backwards
    // and written reversed.
    const size_t Entry = static_cast<size_t>(Chain[static_cast<size_t>(ChainCount) - 1]);
    const FTreeStep* Tree = Searches.Trees.data() + static_cast<size_t>(Searches.TreeStart[Entry]);
    const FTileInfo& Info = Polygons.TileInfos[EndTile];
    const FPortal* Portals = Links.LinkPortals.data() + static_cast<size_t>(Links.TileLinkBase[EndTile]);
    int32 Length = 1;
    for (int32 P = EndLocal; Tree[P].Link != NoParent; P = Tree[P].Next)
    {
        ++Length;
    }
    int32 Write = OutCount + Length - 1;
    for (int32 P = EndLocal;; --Write)
    {
        if (Write < MaxPolys)
        {
            OutPolys[Write] = Polygons.PolyRefs[static_cast<size_t>(Info.FirstPoly + P)];
        }
        const uint16 Link = Tree[P].Link;
        if (Link == NoParent)
        {
            break;
        }
        SetPortal(Write - 1, &Portals[Link]);
        P = Tree[P].Next;
    }
    OutCount += Length;
    if (OutCount > MaxPolys)
    {
        OutCount = MaxPolys;
        return ECorridor::Truncated;
    }
    return ECorridor::Found;
}
} // namespace

ECorridor FindCorridor(const dtNavMesh& Mesh, const FGraphTables& Tables, FCorridorSearch& Search,
                       uint32 StartRef, const float* StartPos, uint32 EndRef, const float* EndPos,
                       uint32* OutPolys, int32 MaxPolys, int32& OutCount)
{
    OutCount = 0;
    if (!SearchCrossings(Mesh, Tables, Search, StartRef, StartPos, EndRef, EndPos))
    {
        return ECorridor::Unreachable;
    }
    const int32 ChainCount = ChainCrossings(Mesh, Tables, Search, StartRef, EndRef);
    return ReadCorridor(Mesh, Tables, Search, ChainCount, StartRef, EndRef, OutPolys, MaxPolys, OutCount);
}
} // namespace NavPortals
