/*
 * Turns a tile grid and its tiles into one run of bytes and back. Save appends the grid, the tile
 * count and then each tile's cell, size and data; Load reads them in the same order through a
 * bounds-checked reader. Load compares the grid and each Detour header with what it expects, using
 * ExpectedTileSize for the length, so a change of field order must be made in both.
 */
#include "Engine/AI/NavMeshTiles.h"

#include <DetourNavMesh.h>

#include <algorithm>
#include <cstring>

namespace NavMeshTiles
{
namespace
{
// Reads what Put wrote, refusing to run past the end.
class FReader
{
public:
    // Holds a view, not a copy: the bytes must outlive the reader and the views it hands out.
    explicit FReader(std::string_view InBytes) : Bytes(InBytes) {}
    template <typename T>
    bool Read(T& Out)
    {
        // Offset never passes the end, so this subtraction cannot wrap, whereas adding a large
        // size to Offset could.
        if (Bytes.size() - Offset < sizeof(T))
        {
            return false;
        }
        std::memcpy(&Out, Bytes.data() + Offset, sizeof(T));
        Offset += sizeof(T);
        return true;
    }
    bool Read(size_t Size, std::string_view& Out)
    {
        if (Bytes.size() - Offset < Size)
        {
            return false;
        }
        Out = Bytes.substr(Offset, Size);
        Offset += Size;
        return true;
    }
    bool AtEnd() const { return Offset == Bytes.size(); }

private:
    std::string_view Bytes;
    size_t Offset = 0;
};
} // namespace

FString Save(const FGrid& Grid, const TArray<FTile>& Tiles)
{
    // Only a capacity: the grid and the count take 32 bytes, and the 12 per tile are its cell and
    // data size.
    size_t Size = 64;
    for (const FTile& Tile : Tiles)
    {
        Size += 12 + Tile.Data.size();
    }
    FString Bytes;
    Bytes.reserve(Size);
    Put(Bytes, Grid.TileBits);
    Put(Bytes, Grid.PolyBits);
    Put(Bytes, Grid.Origin);
    Put(Bytes, Grid.TileSize);
    Put(Bytes, Grid.CellSize);
    Put(Bytes, static_cast<uint32>(Tiles.size()));
    for (const FTile& Tile : Tiles)
    {
        Put(Bytes, Tile.X);
        Put(Bytes, Tile.Y);
        Put(Bytes, static_cast<uint32>(Tile.Data.size()));
        Bytes += Tile.Data;
    }
    return Bytes;
}

bool Load(std::string_view Bytes, int32 TileAndPolyBits, FGrid& Grid, TArray<FTile>& OutTiles)
{
    FReader Reader(Bytes);
    int32 InTileBits = 0, InPolyBits = 0;
    std::array<float, 3> InOrigin{};
    float InTileSize = 0.f, InCellSize = 0.f;
    uint32 Count = 0;
    // The grid is fixed by the input: stored tiles must be of the same grid.
    if (!Reader.Read(InTileBits) || !Reader.Read(InPolyBits) || !Reader.Read(InOrigin) ||
        !Reader.Read(InTileSize) || !Reader.Read(InCellSize) || !Reader.Read(Count) ||
        InOrigin != Grid.Origin || InTileSize != Grid.TileSize || InCellSize != Grid.CellSize ||
        InTileBits < 1 || InPolyBits < 1 || InTileBits + InPolyBits != TileAndPolyBits || Count == 0 ||
        Count > (uint32{1} << InTileBits))
    {
        return false;
    }
    // Filled aside and moved out after the last check, so a refusal midway leaves OutTiles as it
    // was.
    TArray<FTile> Loaded;
    Loaded.reserve(Count);
    for (uint32 I = 0; I < Count; ++I)
    {
        FTile Tile;
        uint32 Size = 0;
        std::string_view Data;
        // Size must cover a whole header, or the copy below would read past Data.
        if (!Reader.Read(Tile.X) || !Reader.Read(Tile.Y) || !Reader.Read(Size) ||
            Size < sizeof(dtMeshHeader) || !Reader.Read(Size, Data))
        {
            return false;
        }
        dtMeshHeader Header;
        // Copied out because the bytes at this offset may not be aligned for the struct.
        std::memcpy(&Header, Data.data(), sizeof(Header));
        if (Header.magic != DT_NAVMESH_MAGIC || Header.version != DT_NAVMESH_VERSION || Header.x != Tile.X ||
            Header.y != Tile.Y || Header.layer != 0 || Header.polyCount < 0 ||
            Header.polyCount > (1 << InPolyBits) || ExpectedTileSize(Header) != Size)
        {
            return false;
        }
        Tile.Data.assign(Data);
        Loaded.push_back(std::move(Tile));
    }
    // Bytes left over after the last tile mean a different layout.
    if (!Reader.AtEnd())
    {
        return false;
    }
    Grid.TileBits = InTileBits;
    Grid.PolyBits = InPolyBits;
    OutTiles = std::move(Loaded);
    return true;
}

size_t ExpectedTileSize(const dtMeshHeader& H)
{
    // Rounds up to a multiple of 4: 13 becomes 16 and 16 stays. Each section is rounded
    // separately, as Detour lays them out.
    const auto Align4 = [](size_t X) { return (X + 3) & ~size_t{3}; };
    // A negative count becomes 0 instead of wrapping to a huge size.
    const auto Count = [](int N) { return static_cast<size_t>(std::max(N, 0)); };
    return Align4(sizeof(dtMeshHeader)) + Align4(sizeof(float) * 3 * Count(H.vertCount)) +
           Align4(sizeof(dtPoly) * Count(H.polyCount)) + Align4(sizeof(dtLink) * Count(H.maxLinkCount)) +
           Align4(sizeof(dtPolyDetail) * Count(H.detailMeshCount)) +
           Align4(sizeof(float) * 3 * Count(H.detailVertCount)) + Align4(4 * Count(H.detailTriCount)) +
           Align4(sizeof(dtBVNode) * Count(H.bvNodeCount)) +
           Align4(sizeof(dtOffMeshConnection) * Count(H.offMeshConCount));
}
} // namespace NavMeshTiles
