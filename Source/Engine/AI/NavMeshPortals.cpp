#include "Engine/AI/NavMeshPortals.h"

#include "Engine/Core/Prefetch.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <latch>
#include <limits>
#include <numeric>
#include <optional>
#include <system_error>
#include <thread>

namespace
{
float Distance(const float* A, const float* B)
{
    const float DX = A[0] - B[0], DY = A[1] - B[1], DZ = A[2] - B[2];
    return std::sqrt(DX * DX + DY * DY + DZ * DZ);
}

void Copy(float* Out, const float* In)
{
    Out[0] = In[0];
    Out[1] = In[1];
    Out[2] = In[2];
}

// The portal through which Link (of FromPoly in FromTile) leads into ToPoly, as Detour's
// dtNavMeshQuery::getPortalPoints finds it.
void ComputePortal(const dtMeshTile& FromTile, const dtPoly& FromPoly, const dtLink& Link, uint32 FromRef,
                   const dtMeshTile& ToTile, const dtPoly& ToPoly, float* Left, float* Right)
{
    if (FromPoly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        dtVcopy(Left, &FromTile.verts[FromPoly.verts[Link.edge] * 3]);
        dtVcopy(Right, Left);
        return;
    }
    if (ToPoly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        for (unsigned int I = ToPoly.firstLink; I != DT_NULL_LINK; I = ToTile.links[I].next)
        {
            if (ToTile.links[I].ref == FromRef)
            {
                dtVcopy(Left, &ToTile.verts[ToPoly.verts[ToTile.links[I].edge] * 3]);
                dtVcopy(Right, Left);
                return;
            }
        }
    }
    const float* V0 = &FromTile.verts[FromPoly.verts[Link.edge] * 3];
    const float* V1 = &FromTile.verts[FromPoly.verts[(Link.edge + 1) % FromPoly.vertCount] * 3];
    dtVcopy(Left, V0);
    dtVcopy(Right, V1);
    // A link on a tile edge covers part of the polygon's edge.
    if (Link.side != 0xFF && (Link.bmin != 0 || Link.bmax != 255))
    {
        const float Scale = 1.0f / 255.0f;
        dtVlerp(Left, V0, V1, static_cast<float>(Link.bmin) * Scale);
        dtVlerp(Right, V0, V1, static_cast<float>(Link.bmax) * Scale);
    }
}

// The A* over crossings weighs its estimate by this: it settles for a route that costs at most this
// many times the cheapest over the crossings, and opens far fewer crossings on the way. On the
// generated 640 m map of the benchmarks, 1.5 cut the median query to a third of the time at 1, and
// the paths' mean cost stayed within 0.3% of Detour's, as at 1. The few pairs whose path costs far
// more than Detour's are not the weight's doing: at 1, 1.25 and 1.5 the worst is the same pair
// (2.03 times on the 320 m map). They come from the crossings' points, the middles of portals that
// can run along most of a tile's side, which make a straight crossing look dearer than a detour.
constexpr float EstimateWeight = 1.5f;

// The cost of a polygon that a tile's search did not reach.
constexpr float Unreached = std::numeric_limits<float>::infinity();

// An entry of the heap of the search over crossings: the node's estimated total and the node in
// one integer, which orders as the pair (total, node) does: the float's bits turned so that they
// sort as the float, above the node. One integer compare per step of the heap, not a pair's.
uint64 HeapKey(float Total, int32 Node)
{
    uint32 Bits = 0;
    std::memcpy(&Bits, &Total, sizeof(Bits));
    Bits = (Bits & 0x80000000u) != 0 ? ~Bits : Bits | 0x80000000u;
    return (uint64{Bits} << 32) | static_cast<uint32>(Node);
}
int32 HeapNode(uint64 Key)
{
    return static_cast<int32>(static_cast<uint32>(Key & 0xFFFFFFFFu));
}

// A heap of keys, the least on top, four children a node, in memory reserved beforehand
// (push_back never grows it during a query). The search pushes far more than it pops, and a
// pushed key (weighted, the estimate falls faster than the cost grows) tends to rise to the top,
// so the shallower tree pays. Keys leave in the order of their values whatever the heap's shape,
// so the search settles the same crossings as with any other heap.
constexpr size_t HeapArity = 4;
void HeapPush(TArray<uint64>& Heap, uint64 Key)
{
    size_t Hole = Heap.size();
    Heap.push_back(Key);
    uint64* Keys = Heap.data();
    while (Hole > 0)
    {
        const size_t Parent = (Hole - 1) / HeapArity;
        if (Keys[Parent] <= Key)
        {
            break;
        }
        Keys[Hole] = Keys[Parent];
        Hole = Parent;
    }
    Keys[Hole] = Key;
}
uint64 HeapPop(TArray<uint64>& Heap)
{
    uint64* Keys = Heap.data();
    const uint64 Top = Keys[0];
    const size_t Count = Heap.size() - 1;
    const uint64 Last = Keys[Count];
    Heap.pop_back();
    size_t Hole = 0;
    for (size_t First = 1; First < Count; First = Hole * HeapArity + 1)
    {
        size_t Least = First;
        for (size_t Child = First + 1; Child < std::min(First + HeapArity, Count); ++Child)
        {
            if (Keys[Child] < Keys[Least])
            {
                Least = Child;
            }
        }
        if (Last <= Keys[Least])
        {
            break;
        }
        Keys[Hole] = Keys[Least];
        Hole = Least;
    }
    if (Count > 0)
    {
        Keys[Hole] = Last;
    }
    return Top;
}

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

template <typename T, typename A>
size_t BytesOf(const std::vector<T, A>& Array)
{
    return Array.capacity() * sizeof(T);
}
} // namespace

float FNavPortalGraph::StepCost(int32 Tile, int32 Local, const float* From, const float* To) const
{
    const int32 Poly = TileInfos[static_cast<size_t>(Tile)].FirstPoly + Local;
    return Distance(From, To) * AreaCosts.Cost[PolyAreas[static_cast<size_t>(Poly)]];
}

float FNavPortalGraph::EnteringCost(int32 FromPoly, int32 ToPoly) const
{
    const uint8 From = PolyAreas[static_cast<size_t>(FromPoly)];
    const uint8 To = PolyAreas[static_cast<size_t>(ToPoly)];
    return From == To ? 0.f : AreaCosts.Entering[To];
}

bool FNavPortalGraph::Build(const dtNavMesh& InMesh, const dtNavMeshQuery& InQuery, const FAreaCosts& Costs,
                            int32 MaxCorridor, int32 ThreadCount)
{
    *this = FNavPortalGraph();
    Mesh = &InMesh;
    Query = &InQuery;
    AreaCosts = Costs;
    MinCost = std::numeric_limits<float>::infinity();
    for (int Area = 1; Area < 64; ++Area)
    {
        if (Costs.Cost[static_cast<size_t>(Area)] > 0.f)
        {
            MinCost = std::min(MinCost, Costs.Cost[static_cast<size_t>(Area)]);
        }
    }
    if (!std::isfinite(MinCost))
    {
        MinCost = 0.f;
    }

    // Polygons, by a global index: tile by tile in Detour's tile order.
    const int MaxTiles = InMesh.getMaxTiles();
    TileInfos.assign(static_cast<size_t>(MaxTiles), {});
    int32 UsedTiles = 0, MostPolys = 0;
    for (int I = 0; I < MaxTiles; ++I)
    {
        const dtMeshTile* Tile = InMesh.getTile(I);
        FTileInfo& Info = TileInfos[static_cast<size_t>(I)];
        Info.FirstPoly = static_cast<int32>(PolyRefs.size());
        if (Tile == nullptr || Tile->header == nullptr)
        {
            continue;
        }
        ++UsedTiles;
        Info.PolyCount = Tile->header->polyCount;
        Info.X = Tile->header->x;
        Info.Y = Tile->header->y;
        MostPolys = std::max(MostPolys, Info.PolyCount);
        const uint32 Base = InMesh.getPolyRefBase(Tile);
        for (int P = 0; P < Info.PolyCount; ++P)
        {
            PolyRefs.push_back(Base | static_cast<uint32>(P));
            PolyAreas.push_back(Tile->polys[P].getArea());
        }
    }
    if (UsedTiles < 2 || MostPolys >= NoParent)
    {
        *this = FNavPortalGraph();
        return false;
    }

    // Links: inside a tile into the local lists, across tiles into crossings. A polygon whose
    // flags word is 0 never passes the query filter, so it has no links here.
    const auto Passes = [](const dtPoly& Poly) { return Poly.flags != 0; };
    const size_t PolyTotal = PolyRefs.size();
    ForwardStart.assign(PolyTotal + 1, 0);
    BackwardStart.assign(PolyTotal + 1, 0);
    struct FRaw
    {
        int32 From, To;
        float Mid[3];
        FPortal Portal;
    };
    TArray<FRaw> Local;
    {
        // Room for every link of the mesh once, so that neither list grows by copies.
        size_t MeshLinks = 0;
        for (int I = 0; I < MaxTiles; ++I)
        {
            if (const dtMeshTile* Tile = InMesh.getTile(I); Tile != nullptr && Tile->header != nullptr)
            {
                MeshLinks += static_cast<size_t>(Tile->header->maxLinkCount);
            }
        }
        Local.reserve(MeshLinks);
    }
    for (int I = 0; I < MaxTiles; ++I)
    {
        const dtMeshTile* Tile = InMesh.getTile(I);
        if (Tile == nullptr || Tile->header == nullptr)
        {
            continue;
        }
        const FTileInfo& Info = TileInfos[static_cast<size_t>(I)];
        for (int P = 0; P < Info.PolyCount; ++P)
        {
            const dtPoly& Poly = Tile->polys[P];
            if (!Passes(Poly))
            {
                continue;
            }
            const int32 From = Info.FirstPoly + P;
            for (unsigned int L = Poly.firstLink; L != DT_NULL_LINK; L = Tile->links[L].next)
            {
                const dtLink& Link = Tile->links[L];
                const dtMeshTile* OtherTile = nullptr;
                const dtPoly* Other = nullptr;
                if (Link.ref == 0 ||
                    dtStatusFailed(InMesh.getTileAndPolyByRef(Link.ref, &OtherTile, &Other)) ||
                    !Passes(*Other))
                {
                    continue;
                }
                const int OtherIndex = static_cast<int>(InMesh.decodePolyIdTile(Link.ref));
                const int32 To = TileInfos[static_cast<size_t>(OtherIndex)].FirstPoly +
                                 static_cast<int32>(InMesh.decodePolyIdPoly(Link.ref));
                FRaw Raw{From, To, {}, {}};
                ComputePortal(*Tile, Poly, Link, PolyRefs[static_cast<size_t>(From)], *OtherTile, *Other,
                              Raw.Portal.Left, Raw.Portal.Right);
                Raw.Portal.ToType = Other->getType();
                Raw.Portal.AreaChange = Poly.getArea() != Other->getArea() ? 1 : 0;
                for (int K = 0; K < 3; ++K)
                {
                    Raw.Mid[K] = (Raw.Portal.Left[K] + Raw.Portal.Right[K]) * 0.5f;
                }
                if (OtherIndex == I)
                {
                    Local.push_back(Raw);
                    ++ForwardStart[static_cast<size_t>(From) + 1];
                    ++BackwardStart[static_cast<size_t>(To) + 1];
                }
                else
                {
                    FNode Node;
                    Node.From = From;
                    Node.To = To;
                    Copy(Node.Pos, Raw.Mid);
                    Node.Portal = Raw.Portal;
                    Nodes.push_back(Node);
                }
            }
        }
    }
    if (Nodes.empty())
    {
        *this = FNavPortalGraph();
        return false;
    }
    for (size_t I = 0; I < PolyTotal; ++I)
    {
        ForwardStart[I + 1] += ForwardStart[I];
        BackwardStart[I + 1] += BackwardStart[I];
    }
    Forward.resize(Local.size());
    Backward.resize(Local.size());
    // Links are listed by their polygon, tile by tile: a tile's links are one run of LinkPortals.
    TileLinkBase.assign(static_cast<size_t>(MaxTiles), 0);
    for (int I = 0; I < MaxTiles; ++I)
    {
        const FTileInfo& Info = TileInfos[static_cast<size_t>(I)];
        TileLinkBase[static_cast<size_t>(I)] = ForwardStart[static_cast<size_t>(Info.FirstPoly)];
        const int32 Links = ForwardStart[static_cast<size_t>(Info.FirstPoly + Info.PolyCount)] -
                            TileLinkBase[static_cast<size_t>(I)];
        if (Links >= NoParent)
        {
            *this = FNavPortalGraph();
            return false;
        }
    }
    LinkPortals.resize(Local.size());
    {
        TArray<int32> ForwardAt(ForwardStart.begin(), ForwardStart.end() - 1);
        TArray<int32> BackwardAt(BackwardStart.begin(), BackwardStart.end() - 1);
        const auto LocalOf = [&](int32 Poly)
        {
            const int TileIndex =
                static_cast<int>(Mesh->decodePolyIdTile(PolyRefs[static_cast<size_t>(Poly)]));
            return Poly - TileInfos[static_cast<size_t>(TileIndex)].FirstPoly;
        };
        for (const FRaw& Raw : Local)
        {
            const int32 Index = ForwardAt[static_cast<size_t>(Raw.From)]++;
            const int TileIndex =
                static_cast<int>(Mesh->decodePolyIdTile(PolyRefs[static_cast<size_t>(Raw.From)]));
            const uint16 InTile = static_cast<uint16>(Index - TileLinkBase[static_cast<size_t>(TileIndex)]);
            FPortal& Portal = LinkPortals[static_cast<size_t>(Index)];
            Portal = Raw.Portal;
            Portal.From = static_cast<uint16>(LocalOf(Raw.From));
            Portal.To = static_cast<uint16>(LocalOf(Raw.To));
            FLocalLink& F = Forward[static_cast<size_t>(Index)];
            F.Other = Portal.To;
            F.Link = InTile;
            Copy(F.Mid, Raw.Mid);
            FLocalLink& B = Backward[static_cast<size_t>(BackwardAt[static_cast<size_t>(Raw.To)]++)];
            B.Other = Portal.From;
            B.Link = InTile;
            Copy(B.Mid, Raw.Mid);
        }
    }

    // Crossings by the tile they leave and the tile they enter.
    const auto TileOfPoly = [&](int32 Poly)
    { return static_cast<size_t>(Mesh->decodePolyIdTile(PolyRefs[static_cast<size_t>(Poly)])); };
    ExitStart.assign(static_cast<size_t>(MaxTiles) + 1, 0);
    EntryStart.assign(static_cast<size_t>(MaxTiles) + 1, 0);
    for (const FNode& Node : Nodes)
    {
        ++ExitStart[TileOfPoly(Node.From) + 1];
        ++EntryStart[TileOfPoly(Node.To) + 1];
    }
    for (size_t I = 0; I < static_cast<size_t>(MaxTiles); ++I)
    {
        ExitStart[I + 1] += ExitStart[I];
        EntryStart[I + 1] += EntryStart[I];
    }
    Exits.resize(Nodes.size());
    Entries.resize(Nodes.size());
    {
        TArray<int32> ExitAt(ExitStart.begin(), ExitStart.end() - 1);
        TArray<int32> EntryAt(EntryStart.begin(), EntryStart.end() - 1);
        for (size_t N = 0; N < Nodes.size(); ++N)
        {
            Exits[static_cast<size_t>(ExitAt[TileOfPoly(Nodes[N].From)]++)] = static_cast<int32>(N);
            Entries[static_cast<size_t>(EntryAt[TileOfPoly(Nodes[N].To)]++)] = static_cast<int32>(N);
        }
    }

    // Scratch of the searches inside a tile, one per thread.
    size_t MostLocalLinks = 0;
    for (int I = 0; I < MaxTiles; ++I)
    {
        const FTileInfo& Info = TileInfos[static_cast<size_t>(I)];
        const size_t First = static_cast<size_t>(Info.FirstPoly);
        const size_t Last = First + static_cast<size_t>(Info.PolyCount);
        MostLocalLinks =
            std::max(MostLocalLinks, static_cast<size_t>(ForwardStart[Last] - ForwardStart[First]));
    }
    const auto MakeSearch = [&]
    {
        const size_t LocalSize = static_cast<size_t>(MostPolys);
        FTileSearch Search;
        Search.Cost.assign(LocalSize, 0.f);
        Search.Pos.assign(LocalSize * 3, 0.f);
        Search.Parent.assign(LocalSize, NoParent);
        Search.Seen.assign(LocalSize, 0);
        Search.Done.assign(LocalSize, 0);
        Search.Heap.reserve(MostLocalLinks + 1);
        return Search;
    };

    // Where each crossing's trees start, and room for its edges: at most one per crossing out of the
    // tile it enters, compacted once all are known.
    TreeStart.assign(Nodes.size(), 0);
    ExitTreeStart.assign(Nodes.size(), 0);
    TArray<int32> EdgeRoom(Nodes.size() + 1, 0);
    int64 TreeSize = 0, ExitTreeSize = 0;
    for (size_t N = 0; N < Nodes.size(); ++N)
    {
        const size_t Into = TileOfPoly(Nodes[N].To);
        TreeStart[N] = TreeSize;
        TreeSize += TileInfos[Into].PolyCount;
        ExitTreeStart[N] = ExitTreeSize;
        ExitTreeSize += TileInfos[TileOfPoly(Nodes[N].From)].PolyCount;
        EdgeRoom[N + 1] = EdgeRoom[N] + (ExitStart[Into + 1] - ExitStart[Into]);
    }
    Trees.assign(static_cast<size_t>(TreeSize), FTreeStep{});
    ExitTrees.assign(static_cast<size_t>(ExitTreeSize), FTreeStep{});
    // The rows of each tile, and each crossing's place in the rows of the tiles it enters and leaves.
    GoalRowStart.assign(static_cast<size_t>(MaxTiles), 0);
    StartRowStart.assign(static_cast<size_t>(MaxTiles), 0);
    {
        int64 GoalSize = 0, StartSize = 0;
        for (size_t T = 0; T < static_cast<size_t>(MaxTiles); ++T)
        {
            GoalRowStart[T] = GoalSize;
            GoalSize += int64{TileInfos[T].PolyCount} * (EntryStart[T + 1] - EntryStart[T]);
            StartRowStart[T] = StartSize;
            StartSize += int64{TileInfos[T].PolyCount} * (ExitStart[T + 1] - ExitStart[T]);
        }
        GoalRows.assign(static_cast<size_t>(GoalSize), FJoin{Unreached, {}});
        StartRows.assign(static_cast<size_t>(StartSize), FJoin{Unreached, {}});
    }
    TArray<int32> EntrySlot(Nodes.size(), 0), ExitSlot(Nodes.size(), 0);
    size_t MostEntries = 0;
    for (size_t T = 0; T < static_cast<size_t>(MaxTiles); ++T)
    {
        for (int32 E = EntryStart[T]; E < EntryStart[T + 1]; ++E)
        {
            EntrySlot[static_cast<size_t>(Entries[static_cast<size_t>(E)])] = E - EntryStart[T];
        }
        for (int32 E = ExitStart[T]; E < ExitStart[T + 1]; ++E)
        {
            ExitSlot[static_cast<size_t>(Exits[static_cast<size_t>(E)])] = E - ExitStart[T];
        }
        MostEntries = std::max(MostEntries, static_cast<size_t>(EntryStart[T + 1] - EntryStart[T]));
    }
    NodePoints.resize(Nodes.size());
    for (size_t N = 0; N < Nodes.size(); ++N)
    {
        Copy(NodePoints[N].data(), Nodes[N].Pos);
    }
    TArray<FEdge> RoomEdges(static_cast<size_t>(EdgeRoom.back()));
    TArray<int32> EdgeCount(Nodes.size(), 0);
    TArray<int32> RoomRunLength(RoomEdges.size(), 0);

    // Each edge's corridor: the polygons of the entry crossing's tree from where it enters the tile
    // back to the exit crossing's polygon, written forward, each with the portal it leaves by.
    const auto WalkRun = [&](size_t N, const FEdge& Edge, FRunStep* Out)
    {
        const size_t Tile = TileOfPoly(Nodes[N].To);
        const FTileInfo& Info = TileInfos[Tile];
        const FTreeStep* Tree = Trees.data() + static_cast<size_t>(TreeStart[N]);
        const FPortal* Links = LinkPortals.data() + static_cast<size_t>(TileLinkBase[Tile]);
        const FNode& Leaving = Nodes[static_cast<size_t>(Edge.To)];
        int32 Length = 1;
        for (int32 P = Leaving.From - Info.FirstPoly; Tree[P].Link != NoParent; P = Tree[P].Next)
        {
            ++Length;
        }
        if (Out != nullptr)
        {
            int32 Write = Length - 1;
            const FPortal* Portal = &Leaving.Portal;
            for (int32 P = Leaving.From - Info.FirstPoly;; --Write)
            {
                Out[Write].Ref = PolyRefs[static_cast<size_t>(Info.FirstPoly + P)];
                Out[Write].Portal = *Portal; // the points only
                if (Tree[P].Link == NoParent)
                {
                    break;
                }
                Portal = &Links[Tree[P].Link];
                P = Portal->From;
            }
        }
        return Length;
    };
    // Per crossing, a search of the tile it enters (its edges and its tree) and a backward search of
    // the tile it leaves. Each crossing writes only its own slots, so threads share nothing but the
    // next crossing to take.
    const auto SearchCrossing = [&](FTileSearch& Search, size_t N)
    {
        const FNode& Node = Nodes[N];
        {
            const size_t Tile = TileOfPoly(Node.To);
            const FTileInfo& Info = TileInfos[Tile];
            SearchTile(Search, static_cast<int32>(Tile), Node.To - Info.FirstPoly, Node.Pos, false);
            FTreeStep* Tree = Trees.data() + static_cast<size_t>(TreeStart[N]);
            const FPortal* Links = LinkPortals.data() + static_cast<size_t>(TileLinkBase[Tile]);
            const size_t Width = static_cast<size_t>(EntryStart[Tile + 1] - EntryStart[Tile]);
            FJoin* Column =
                GoalRows.data() + static_cast<size_t>(GoalRowStart[Tile]) + static_cast<size_t>(EntrySlot[N]);
            for (int32 P = 0; P < Info.PolyCount; ++P)
            {
                if (Search.Seen[static_cast<size_t>(P)] == Search.Stamp)
                {
                    // Where the search entered the polygon: the middle of the portal of its link,
                    // or the crossing's point at the root.
                    const uint16 Link = Search.Parent[static_cast<size_t>(P)];
                    Tree[P] = {Link, Link == NoParent ? uint16{0} : Links[Link].From};
                    FJoin& Join = Column[static_cast<size_t>(P) * Width];
                    Join.Cost = Search.Cost[static_cast<size_t>(P)];
                    Copy(Join.Point, &Search.Pos[static_cast<size_t>(P) * 3]);
                }
            }
            FEdge* Out = RoomEdges.data() + static_cast<size_t>(EdgeRoom[N]);
            int32 Count = 0;
            for (int32 E = ExitStart[Tile]; E < ExitStart[Tile + 1]; ++E)
            {
                const int32 Exit = Exits[static_cast<size_t>(E)];
                const FNode& Leaving = Nodes[static_cast<size_t>(Exit)];
                const int32 From = Leaving.From - Info.FirstPoly;
                if (static_cast<size_t>(Exit) == N || Search.Seen[static_cast<size_t>(From)] != Search.Stamp)
                {
                    continue;
                }
                FEdge& Edge = Out[Count++];
                Edge.To = Exit;
                Edge.Cost = Search.Cost[static_cast<size_t>(From)] +
                            StepCost(static_cast<int32>(Tile), From,
                                     &Search.Pos[static_cast<size_t>(From) * 3], Leaving.Pos) +
                            EnteringCost(Leaving.From, Leaving.To);
                RoomRunLength[static_cast<size_t>(EdgeRoom[N] + Count - 1)] = WalkRun(N, Edge, nullptr);
            }
            EdgeCount[N] = Count;
        }
        {
            const size_t Tile = TileOfPoly(Node.From);
            const FTileInfo& Info = TileInfos[Tile];
            SearchTile(Search, static_cast<int32>(Tile), Node.From - Info.FirstPoly, Node.Pos, true);
            FTreeStep* Tree = ExitTrees.data() + static_cast<size_t>(ExitTreeStart[N]);
            const FPortal* Links = LinkPortals.data() + static_cast<size_t>(TileLinkBase[Tile]);
            const size_t Width = static_cast<size_t>(ExitStart[Tile + 1] - ExitStart[Tile]);
            FJoin* Column = StartRows.data() + static_cast<size_t>(StartRowStart[Tile]) +
                            static_cast<size_t>(ExitSlot[N]);
            const float Crossing = EnteringCost(Node.From, Node.To);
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
    };
    // Once every crossing is searched (one thread, while the others wait): the edges side by side,
    // by crossing, with their ranges in the search's per-crossing records, and where each edge's
    // corridor goes.
    const size_t NodeSlots = Nodes.size() + 1;
    NodeStates.assign(NodeSlots, {});
    EdgeStart.assign(Nodes.size() + 1, 0);
    const auto Compact = [&]() noexcept
    {
        size_t EdgeTotal = 0;
        for (const int32 Count : EdgeCount)
        {
            EdgeTotal += static_cast<size_t>(Count);
        }
        Edges.reserve(EdgeTotal);
        RunStart.assign(EdgeTotal + 1, 0);
        for (size_t N = 0; N < Nodes.size(); ++N)
        {
            EdgeStart[N] = static_cast<int32>(Edges.size());
            const size_t Room = static_cast<size_t>(EdgeRoom[N]);
            for (size_t K = 0; K < static_cast<size_t>(EdgeCount[N]); ++K)
            {
                RunStart[Edges.size() + 1] = RunStart[Edges.size()] + RoomRunLength[Room + K];
                Edges.push_back(RoomEdges[Room + K]);
            }
            EdgeStart[N + 1] = static_cast<int32>(Edges.size());
        }
        Runs.assign(static_cast<size_t>(RunStart.back()), {});
    };
    {
        const size_t Count = Nodes.size();
        // Threads take crossings Batch at a time. Chosen, one per core, but at least a few hundred
        // crossings per thread: on smaller graphs starting threads costs more than it saves.
        constexpr size_t Batch = 16;
        const size_t Threads = ThreadCount > 0 ? std::clamp<size_t>(static_cast<size_t>(ThreadCount), 1,
                                                                    (Count + Batch - 1) / Batch)
                                               : std::clamp<size_t>(std::thread::hardware_concurrency(), 1,
                                                                    std::max<size_t>(1, Count / 256));
        std::atomic<size_t> NextSearch{0}, NextRun{0};
        std::latch Started(1);
        std::optional<std::barrier<decltype(Compact)>> Searched;
        const auto Work = [&]
        {
            Started.wait();
            {
                FTileSearch Search = MakeSearch();
                for (size_t First = NextSearch.fetch_add(Batch); First < Count;
                     First = NextSearch.fetch_add(Batch))
                {
                    for (size_t N = First; N < std::min(First + Batch, Count); ++N)
                    {
                        SearchCrossing(Search, N);
                    }
                }
            }
            Searched->arrive_and_wait();
            for (size_t First = NextRun.fetch_add(Batch); First < Count; First = NextRun.fetch_add(Batch))
            {
                for (size_t N = First; N < std::min(First + Batch, Count); ++N)
                {
                    for (int32 E = EdgeStart[N]; E < EdgeStart[N + 1]; ++E)
                    {
                        WalkRun(N, Edges[static_cast<size_t>(E)],
                                &Runs[static_cast<size_t>(RunStart[static_cast<size_t>(E)])]);
                    }
                }
            }
        };
        TArray<std::thread> Pool;
        Pool.reserve(Threads - 1);
        for (size_t I = 1; I < Threads; ++I)
        {
            try
            {
                Pool.emplace_back(Work);
            }
            catch (const std::system_error&)
            {
                break; // no more threads to be had: fewer threads search the same crossings
            }
        }
        // The threads wait for the barrier to know how many they are.
        Searched.emplace(static_cast<std::ptrdiff_t>(Pool.size() + 1), Compact);
        Started.count_down();
        Work();
        for (std::thread& Thread : Pool)
        {
            Thread.join();
        }
    }
    RoomEdges = {};

    NodeHeap.reserve(Edges.size() + 2 * Nodes.size() + 2);
    Chain.assign(NodeSlots, 0);
    ChainEdges.assign(NodeSlots, 0);
    GoalJoins.reserve(MostEntries);
    CorridorPortals.assign(static_cast<size_t>(std::max(MaxCorridor, 1)), nullptr);
    return true;
}

void FNavPortalGraph::SearchTile(FTileSearch& Search, int32 Tile, int32 First, const float* Pos,
                                 bool bBackward) const
{
    if (++Search.Stamp == 0)
    {
        std::fill(Search.Seen.begin(), Search.Seen.end(), 0u);
        std::fill(Search.Done.begin(), Search.Done.end(), 0u);
        Search.Stamp = 1;
    }
    const uint32 Stamp = Search.Stamp;
    const FTileInfo& Info = TileInfos[static_cast<size_t>(Tile)];
    const TArray<int32>& Start = bBackward ? BackwardStart : ForwardStart;
    const TArray<FLocalLink>& Links = bBackward ? Backward : Forward;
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
            const float Step =
                StepCost(Tile, Current, CurrentPos, Link.Mid) +
                (bBackward ? EnteringCost(NextPoly, CurrentPoly) : EnteringCost(CurrentPoly, NextPoly));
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

bool FNavPortalGraph::IsFarApart(uint32 StartRef, uint32 EndRef) const
{
    if (!IsBuilt())
    {
        return false;
    }
    const FTileInfo& A = TileInfos[Mesh->decodePolyIdTile(StartRef)];
    const FTileInfo& B = TileInfos[Mesh->decodePolyIdTile(EndRef)];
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
    if (Tile >= TileInfos.size() || Local >= static_cast<size_t>(TileInfos[Tile].PolyCount))
    {
        return;
    }
    const std::span<const FJoin> Row = StartRow(Tile, Local);
    PrefetchBytes(Row.data(), Row.size_bytes());
}

std::span<const FNavPortalGraph::FJoin> FNavPortalGraph::StartRow(size_t Tile, size_t Local) const
{
    const size_t Width = static_cast<size_t>(ExitStart[Tile + 1] - ExitStart[Tile]);
    return {StartRows.data() + static_cast<size_t>(StartRowStart[Tile]) + Local * Width, Width};
}

std::span<const FNavPortalGraph::FJoin> FNavPortalGraph::GoalRow(size_t Tile, size_t Local) const
{
    const size_t Width = static_cast<size_t>(EntryStart[Tile + 1] - EntryStart[Tile]);
    return {GoalRows.data() + static_cast<size_t>(GoalRowStart[Tile]) + Local * Width, Width};
}

FNavPortalGraph::ECorridor FNavPortalGraph::FindCorridor(uint32 StartRef, const float* StartPos,
                                                         uint32 EndRef, const float* EndPos, uint32* OutPolys,
                                                         int32 MaxPolys, int32& OutCount)
{
    OutCount = 0;
    const size_t StartTile = Mesh->decodePolyIdTile(StartRef);
    const size_t EndTile = Mesh->decodePolyIdTile(EndRef);
    const FTileInfo& StartInfo = TileInfos[StartTile];
    const int32 StartLocal = static_cast<int32>(Mesh->decodePolyIdPoly(StartRef));
    const int32 EndLocal = static_cast<int32>(Mesh->decodePolyIdPoly(EndRef));

    // Two stamps a query (reached, settled); before they would wrap, every stale one is cleared.
    if (NodeStamp >= std::numeric_limits<uint32>::max() - 3)
    {
        for (FNodeState& State : NodeStates)
        {
            State.Stamp = 0;
        }
        NodeStamp = 0;
    }
    NodeStamp += 2;
    const uint32 Seen = NodeStamp, Done = NodeStamp + 1;
    const int32 Goal = static_cast<int32>(Nodes.size());
    NodeHeap.clear();
    const auto Estimate = [&](const float* Pos) { return Distance(Pos, EndPos) * MinCost * EstimateWeight; };
    const auto Reach = [&](int32 Node, float Cost, int32 Parent, const float* Pos)
    {
        FNodeState& State = NodeStates[static_cast<size_t>(Node)];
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
    const std::span<const FJoin> GoalJoinRow = GoalRow(EndTile, static_cast<size_t>(EndLocal));
    PrefetchBytes(GoalJoinRow.data(), GoalJoinRow.size_bytes());

    // The crossings out of the start's tile, costed by their backward trees.
    {
        const int32 First = ExitStart[StartTile];
        const std::span<const FJoin> Row = StartRow(StartTile, static_cast<size_t>(StartLocal));
        for (size_t E = 0; E < Row.size(); ++E)
        {
            if (Row[E].Cost == Unreached)
            {
                continue;
            }
            const int32 Exit = Exits[static_cast<size_t>(First) + E];
            Reach(Exit,
                  Row[E].Cost + StepCost(static_cast<int32>(StartTile), StartLocal, StartPos, Row[E].Point),
                  -1, NodePoints[static_cast<size_t>(Exit)].data());
        }
    }

    // What each crossing into the goal's tile still costs to the goal: its tree's cost to the
    // goal's polygon, and on from where the route enters it.
    GoalJoins.clear();
    for (size_t E = 0; E < GoalJoinRow.size(); ++E)
    {
        if (GoalJoinRow[E].Cost == Unreached)
        {
            continue;
        }
        GoalJoins.emplace_back(Entries[static_cast<size_t>(EntryStart[EndTile]) + E],
                               GoalJoinRow[E].Cost + StepCost(static_cast<int32>(EndTile), EndLocal,
                                                              GoalJoinRow[E].Point, EndPos));
    }
    if (GoalJoins.empty())
    {
        return ECorridor::Unreachable;
    }

    // A* over the crossings.
    bool bFound = false;
    while (!NodeHeap.empty())
    {
        const int32 Current = HeapNode(HeapPop(NodeHeap));
        FNodeState& State = NodeStates[static_cast<size_t>(Current)];
        if (State.Stamp == Done)
        {
            continue;
        }
        State.Stamp = Done;
        if (Current == Goal)
        {
            bFound = true;
            break;
        }
        const float Cost = State.Cost;
        for (const auto& [Entry, ToGoal] : GoalJoins)
        {
            if (Entry == Current)
            {
                Reach(Goal, Cost + ToGoal, Current, nullptr);
                break;
            }
        }
        for (int32 E = EdgeStart[static_cast<size_t>(Current)];
             E < EdgeStart[static_cast<size_t>(Current) + 1]; ++E)
        {
            const FEdge& Edge = Edges[static_cast<size_t>(E)];
            Reach(Edge.To, Cost + Edge.Cost, Current, NodePoints[static_cast<size_t>(Edge.To)].data());
        }
    }
    if (!bFound)
    {
        return ECorridor::Unreachable;
    }

    // The crossings in order, start to goal.
    int32 ChainCount = 0;
    for (int32 Node = NodeStates[static_cast<size_t>(Goal)].Parent; Node != -1;
         Node = NodeStates[static_cast<size_t>(Node)].Parent)
    {
        Chain[static_cast<size_t>(ChainCount++)] = Node;
    }
    std::reverse(Chain.begin(), Chain.begin() + ChainCount);
    // The trees walked in the start's and goal's tiles, first: a walk waits on each step.
    {
        const size_t First = static_cast<size_t>(Chain[0]);
        const size_t Last = static_cast<size_t>(Chain[static_cast<size_t>(ChainCount) - 1]);
        PrefetchBytes(ExitTrees.data() + static_cast<size_t>(ExitTreeStart[First]),
                      static_cast<size_t>(StartInfo.PolyCount) * sizeof(FTreeStep));
        PrefetchBytes(Trees.data() + static_cast<size_t>(TreeStart[Last]),
                      static_cast<size_t>(TileInfos[EndTile].PolyCount) * sizeof(FTreeStep));
    }
    // The edge into each crossing of the chain from the one before (one edge per pair of
    // crossings). Their corridors are read next and are rarely in the cache: a prefetch of every
    // line of them first lets the memory fetch them side by side rather than run by run.
    for (int32 I = 1; I < ChainCount; ++I)
    {
        const int32 From = Chain[static_cast<size_t>(I) - 1], To = Chain[static_cast<size_t>(I)];
        int32 Found = EdgeStart[static_cast<size_t>(From)];
        while (Found + 1 < EdgeStart[static_cast<size_t>(From) + 1] &&
               Edges[static_cast<size_t>(Found)].To != To)
        {
            ++Found;
        }
        ChainEdges[static_cast<size_t>(I)] = Found;
        const int32 RunFirst = RunStart[static_cast<size_t>(Found)];
        PrefetchBytes(Runs.data() + RunFirst,
                      static_cast<size_t>(RunStart[static_cast<size_t>(Found) + 1] - RunFirst) *
                          sizeof(FRunStep));
    }

    // The corridor: in each tile, the polygons from where the route enters to where it leaves,
    // read from a tree of the links by which each polygon was reached (so walked backwards and
    // written reversed), with the portal of each step into the next polygon.
    bool bFull = false;
    // The portals of the start's and goal's tiles lie apart from the runs and are rarely in the
    // cache: each is fetched as its pointer is taken, so the funnel does not wait on it later.
    const auto SetPortal = [&](int32 Index, const FPortalPoints* Portal)
    {
        if (Index >= 0 && Index < MaxPolys)
        {
            __builtin_prefetch(Portal);
            CorridorPortals[static_cast<size_t>(Index)] = Portal;
        }
    };
    const auto AppendReversed = [&](size_t Tile, int32 Last, const FTreeStep* Tree)
    {
        const FTileInfo& Info = TileInfos[Tile];
        const FPortal* Links = LinkPortals.data() + static_cast<size_t>(TileLinkBase[Tile]);
        int32 Length = 1;
        for (int32 P = Last; Tree[P].Link != NoParent; P = Tree[P].Next)
        {
            ++Length;
        }
        int32 Write = OutCount + Length - 1;
        for (int32 P = Last;; --Write)
        {
            if (Write < MaxPolys)
            {
                OutPolys[Write] = PolyRefs[static_cast<size_t>(Info.FirstPoly + P)];
            }
            const uint16 Link = Tree[P].Link;
            if (Link == NoParent)
            {
                break;
            }
            SetPortal(Write - 1, &Links[Link]);
            P = Tree[P].Next;
        }
        OutCount += Length;
        if (OutCount > MaxPolys)
        {
            OutCount = MaxPolys;
            bFull = true;
        }
    };
    // In the start's tile, the backward tree of the first crossing leads from the start to it.
    {
        const FTreeStep* Tree =
            ExitTrees.data() + static_cast<size_t>(ExitTreeStart[static_cast<size_t>(Chain[0])]);
        const FPortal* Portals = LinkPortals.data() + static_cast<size_t>(TileLinkBase[StartTile]);
        for (int32 P = StartLocal;;)
        {
            if (OutCount == MaxPolys)
            {
                bFull = true;
                break;
            }
            OutPolys[OutCount++] = PolyRefs[static_cast<size_t>(StartInfo.FirstPoly + P)];
            const uint16 Link = Tree[P].Link;
            if (Link == NoParent)
            {
                break;
            }
            SetPortal(OutCount - 1, &Portals[Link]);
            P = Tree[P].Next;
        }
    }
    SetPortal(OutCount - 1, &Nodes[static_cast<size_t>(Chain[0])].Portal);
    // Through each tile between, the kept corridor of the edge taken, with its portals.
    for (int32 I = 1; I < ChainCount && !bFull; ++I)
    {
        const size_t Edge = static_cast<size_t>(ChainEdges[static_cast<size_t>(I)]);
        const FRunStep* Run = Runs.data() + static_cast<size_t>(RunStart[Edge]);
        const int32 Length = RunStart[Edge + 1] - RunStart[Edge];
        for (int32 K = 0; K < Length; ++K)
        {
            if (OutCount == MaxPolys)
            {
                bFull = true;
                break;
            }
            OutPolys[OutCount] = Run[K].Ref;
            CorridorPortals[static_cast<size_t>(OutCount)] = &Run[K].Portal;
            ++OutCount;
        }
    }
    if (!bFull)
    {
        // In the goal's tile, the tree of the last crossing, back from the goal.
        const size_t Entry = static_cast<size_t>(Chain[static_cast<size_t>(ChainCount) - 1]);
        AppendReversed(EndTile, EndLocal, Trees.data() + static_cast<size_t>(TreeStart[Entry]));
    }
    return bFull ? ECorridor::Truncated : ECorridor::Found;
}

size_t FNavPortalGraph::GetMemoryBytes() const
{
    return BytesOf(TileInfos) + BytesOf(PolyRefs) + BytesOf(PolyAreas) + BytesOf(ForwardStart) +
           BytesOf(Forward) + BytesOf(BackwardStart) + BytesOf(Backward) + BytesOf(ExitStart) +
           BytesOf(Exits) + BytesOf(EntryStart) + BytesOf(Entries) + BytesOf(Nodes) + BytesOf(Edges) +
           BytesOf(EdgeStart) + BytesOf(RunStart) + BytesOf(Runs) + BytesOf(TreeStart) + BytesOf(Trees) +
           BytesOf(ExitTreeStart) + BytesOf(ExitTrees) + BytesOf(GoalRowStart) + BytesOf(GoalRows) +
           BytesOf(StartRowStart) + BytesOf(StartRows) + BytesOf(NodePoints) + BytesOf(GoalJoins) +
           BytesOf(NodeStates) + BytesOf(NodeHeap) + BytesOf(Chain) + BytesOf(ChainEdges) +
           BytesOf(CorridorPortals) + BytesOf(TileLinkBase) + BytesOf(LinkPortals);
}

bool FNavPortalGraph::Straighten(const float* StartPos, const float* EndPos, const uint32* Path,
                                 int32 PathSize, float* OutPoints, uint8* OutFlags, uint32* OutRefs,
                                 int32 MaxPoints, int32& OutCount)
{
    OutCount = 0;
    if (PathSize <= 0 || static_cast<size_t>(PathSize) > CorridorPortals.size() || MaxPoints <= 0)
    {
        return false;
    }
    float ClosestStart[3], ClosestEnd[3];
    if (dtStatusFailed(Query->closestPointOnPolyBoundary(Path[0], StartPos, ClosestStart)) ||
        dtStatusFailed(Query->closestPointOnPolyBoundary(Path[PathSize - 1], EndPos, ClosestEnd)))
    {
        return false;
    }

    // Detour's appendVertex: a point equal to the last one takes its place's flags and polygon.
    enum class EStep : uint8
    {
        Going,
        Done,
        Full,
    };
    const auto Append = [&](const float* Pos, uint8 Flags, uint32 Ref)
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
    };
    // Detour's appendPortals: a point where the straight segment from the last point to SegmentEnd
    // enters another area.
    const auto AppendCrossings = [&](int32 From, int32 To, const float* SegmentEnd)
    {
        float SegmentStart[3];
        dtVcopy(SegmentStart, &OutPoints[(OutCount - 1) * 3]);
        for (int32 I = From; I < To; ++I)
        {
            const FPortalPoints& Portal = *CorridorPortals[static_cast<size_t>(I)];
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
    };

    if (const EStep Step = Append(ClosestStart, DT_STRAIGHTPATH_START, Path[0]); Step != EStep::Going)
    {
        return Step == EStep::Done;
    }
    if (PathSize > 1)
    {
        // The funnel's state in locals, which neither the portals nor the output can alias, so
        // they stay in registers across the steps. The tests are Detour's (dtTriArea2D, dtVequal),
        // the same float operations in the same order.
        FPoint Apex = Load(ClosestStart), FunnelLeft = Apex, FunnelRight = Apex;
        const FPoint End = Load(ClosestEnd);
        int32 ApexIndex = 0, LeftIndex = 0, RightIndex = 0;
        uint8 LeftType = 0, RightType = 0;
        uint32 LeftRef = Path[0], RightRef = Path[0];
        int32 I = 0;
        {
            // Starting right at the first portal: past it already. (Only the first step looks:
            // after a corner the scan goes on past the new apex's index.)
            const FPortalPoints& First = *CorridorPortals[0];
            float T = 0.f;
            if (dtDistancePtSegSqr2D(ClosestStart, First.Left, First.Right, T) < dtSqr(0.001f))
            {
                I = 1;
            }
        }
        for (; I < PathSize; ++I)
        {
            FPoint Left = End, Right = End;
            uint8 ToType = DT_POLYTYPE_GROUND;
            uint32 NextRef = 0;
            if (I + 1 < PathSize)
            {
                const FPortalPoints& Portal = *CorridorPortals[static_cast<size_t>(I)];
                Left = Load(Portal.Left);
                Right = Load(Portal.Right);
                ToType = Portal.ToType;
                NextRef = Path[I + 1];
            }
            // The side of the funnel that becomes a corner, if one does: its point, index,
            // reference and polygon type.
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
            // The side becomes a corner of the path and the new apex; the funnel closes on it,
            // and the scan goes on from the portal after it.
            const float Corner[3] = {Side.X, Side.Y, Side.Z};
            if (const EStep Step = AppendCrossings(ApexIndex, SideIndex, Corner); Step != EStep::Going)
            {
                return Step == EStep::Done;
            }
            Apex = Side;
            ApexIndex = SideIndex;
            const uint8 Flags = SideRef == 0 ? DT_STRAIGHTPATH_END
                                : SideType == DT_POLYTYPE_OFFMESH_CONNECTION
                                    ? DT_STRAIGHTPATH_OFFMESH_CONNECTION
                                    : 0;
            if (const EStep Step = Append(Corner, Flags, SideRef); Step != EStep::Going)
            {
                return Step == EStep::Done;
            }
            FunnelLeft = Apex;
            FunnelRight = Apex;
            LeftIndex = RightIndex = ApexIndex;
            I = ApexIndex;
        }
        if (const EStep Step = AppendCrossings(ApexIndex, PathSize - 1, ClosestEnd); Step != EStep::Going)
        {
            return Step == EStep::Done;
        }
    }
    return Append(ClosestEnd, DT_STRAIGHTPATH_END, 0) != EStep::Full;
}
