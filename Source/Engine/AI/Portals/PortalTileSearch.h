#pragma once

// The third stage of the crossing graph: two searches per crossing, each inside one tile, by the
// cost model of PortalTables.h (Dijkstra's, over the tile's links, through the middles of their
// portals). Forward from the crossing into the tile it enters: its tree, its column of that
// tile's goal rows, and its edges to the crossings out of the tile that the floor reaches.
// Backward from the crossing over the tile it leaves: its exit tree and its column of that tile's
// start rows. A crossing writes only its own slots, so crossings may be searched on any threads
// in any order and the graph comes out the same.

#include "Engine/AI/Portals/PortalTables.h"

#include <utility>

namespace NavPortals
{
// Scratch of a search inside one tile. Its states are a polygon with the link by which the route
// enters it (forward) or leaves it (backward), by the link's index in the tile, and the search's
// first polygon (the last state): one per polygon would keep only the cheapest way into a large
// polygon, whatever side the route goes on from. Per polygon (local index), what the cheapest of
// its states found. A stamp tells this search's entries from stale ones. One per thread while the
// graph is built.
struct FTileSearch
{
    TArray<float> Cost;
    TArray<float> Pos;
    TArray<uint16> Parent; // the link by which the search reached the polygon
    TArray<uint32> Seen;
    TArray<float> StateCost;
    TArray<float> StatePos;
    TArray<uint16> StateParent; // the state before (a link; NoParent: the first polygon)
    TArray<int32> StatePoly;    // local index
    TArray<uint32> StateSeen;
    TArray<uint32> StateDone;
    uint32 Stamp = 0;
    TArray<std::pair<float, int32>> Heap;
};

// Scratch for searches of every tile of Tables.
FTileSearch MakeTileSearch(const FMeshTables& Tables);

// A search inside Tile from its polygon First (local index) at Pos, over links forward (the route
// leaves First) or backward (the route ends at First): the cost of each state, and of each polygon
// reached, where the route enters it (forward) or leaves it (backward), and the link it takes, in
// Search. Exact for the cost model: through portal middles, no route costs less.
void SearchTile(const FMeshTables& Tables, FTileSearch& Search, int32 Tile, int32 First, const float* Pos,
                bool bBackward);

// Both searches of crossing Node, written into its slots of OutSearches and OutRoom.
void SearchCrossing(const FMeshTables& Tables, FTileSearch& Search, size_t Node, FSearchTable& OutSearches,
                    FEdgeRoom& OutRoom);
} // namespace NavPortals
