#pragma once

// The byte layout of a built navmesh as the navmesh cache stores it (FNavMesh::SaveTiles): the
// grid (the bits of a polygon reference given to tiles and to polygons, the grid's corner, the
// tile and cell size), then each tile's grid cell and Detour data, all in the machine's byte
// order (a cache file is only read where it was written; its key holds Detour's data version
// and FNavMesh::FormatVersion). Load refuses bytes that do not hold exactly such a layout, or
// whose tiles disagree with their Detour headers, before Detour trusts a byte.

#include "Engine/Core/Array.h"
#include "Engine/Core/CoreTypes.h"

#include <array>
#include <string_view>
#include <type_traits>

struct dtMeshHeader;

namespace NavMeshTiles
{
// One built tile: its grid cell and Detour's tile data.
struct FTile
{
    int32 X = 0;
    int32 Y = 0;
    FString Data;
};

// The grid of the tiles: fixed by the build input, except the bits, which follow the tiles.
struct FGrid
{
    int32 TileBits = 0;
    int32 PolyBits = 0;
    std::array<float, 3> Origin{};
    float TileSize = 0.f;
    float CellSize = 0.f;
};

// Appends the bytes of Value.
template <typename T>
void Put(FString& Out, const T& Value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    Out.append(reinterpret_cast<const char*>(&Value), sizeof(T));
}

// The bytes of Grid and Tiles.
FString Save(const FGrid& Grid, const TArray<FTile>& Tiles);

// Reads what Save wrote for a grid of Grid's origin, tile size and cell size into InOutGrid's bits
// and OutTiles; false (and neither changed) when Bytes is not such a layout. TileAndPolyBits: the
// bits that the tile and polygon indices share.
bool Load(std::string_view Bytes, int32 TileAndPolyBits, FGrid& InOutGrid, TArray<FTile>& OutTiles);

// The size Detour's tile data must have for the counts in its header (the layout that
// dtNavMesh::addTile reads).
size_t ExpectedTileSize(const dtMeshHeader& Header);
} // namespace NavMeshTiles
