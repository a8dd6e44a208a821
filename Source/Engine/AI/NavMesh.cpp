#include "Engine/AI/NavMesh.h"

#include "Engine/AI/NavMeshCache.h"
#include "Engine/AI/NavMeshPortals.h"
#include "Engine/AI/NavNearestPoly.h"

#include "Engine/Core/Prefetch.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/Object.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

static_assert(std::is_same_v<dtPolyRef, uint32>, "Detour must be built with 32-bit polygon references");

namespace
{
// Recast is Y up; the engine is Z up. Recast (x, y, z) = engine (X, Z, Y).
void ToRecast(const FVector& V, float* Out)
{
    Out[0] = V.X;
    Out[1] = V.Z;
    Out[2] = V.Y;
}
FVector FromRecast(const float* V)
{
    return FVector(V[0], V[2], V[1]);
}

// A build step's refusal of its input.
FError Invalid(FString Message)
{
    return {EErrorKind::Invalid, std::move(Message)};
}

FString Describe(const FVector& V)
{
    char Buffer[96];
    std::snprintf(Buffer, sizeof(Buffer), "(%g, %g, %g)", static_cast<double>(V.X), static_cast<double>(V.Y),
                  static_cast<double>(V.Z));
    return Buffer;
}

bool IsValidBox(const FOrientedBox& Box)
{
    const FRotator& R = Box.Rotation;
    return !Box.Center.ContainsNaN() && !Box.Extent.ContainsNaN() && std::isfinite(R.Pitch) &&
           std::isfinite(R.Yaw) && std::isfinite(R.Roll) && Box.Extent.X >= 0.f && Box.Extent.Y >= 0.f &&
           Box.Extent.Z >= 0.f;
}

bool IsValidBox(const FBox& Box)
{
    return !Box.Min.ContainsNaN() && !Box.Max.ContainsNaN() && Box.Min.X <= Box.Max.X &&
           Box.Min.Y <= Box.Max.Y && Box.Min.Z <= Box.Max.Z;
}

// Keeps Recast's last error message so a failed build says why.
class FBuildContext : public rcContext
{
public:
    FBuildContext() : rcContext(true) { enableTimer(false); }
    FString LastError;

protected:
    void doLog(const rcLogCategory Category, const char* Message, const int Length) override
    {
        if (Category == RC_LOG_ERROR)
        {
            LastError.assign(Message, static_cast<size_t>(std::max(Length, 0)));
        }
    }
};

template <typename T, void (*Free)(T*)>
struct TRecastDeleter
{
    void operator()(T* Ptr) const { Free(Ptr); }
};
template <typename T, void (*Free)(T*)>
using TRecastPtr = std::unique_ptr<T, TRecastDeleter<T, Free>>;

// The 8 corners and 12 triangles of each box, in Recast space, wound so that every triangle's
// normal points out of its box (Recast finds walkable floors by the normal).
void AppendBoxTriangles(const FOrientedBox& Box, TArray<float>& Verts, TArray<int>& Tris)
{
    const int Base = static_cast<int>(Verts.size() / 3);
    for (const FVector& Corner : Box.GetCorners())
    {
        float R[3];
        ToRecast(Corner, R);
        Verts.insert(Verts.end(), R, R + 3);
    }
    // Faces as corner quads (corner bit 0 = X, bit 1 = Y, bit 2 = Z).
    static constexpr int Faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    float Center[3];
    ToRecast(Box.Center, Center);
    for (const auto& Face : Faces)
    {
        const float* V[4];
        for (int I = 0; I < 4; ++I)
        {
            V[I] = &Verts[static_cast<size_t>(Base + Face[I]) * 3];
        }
        float E0[3], E1[3], N[3], Out[3];
        rcVsub(E0, V[1], V[0]);
        rcVsub(E1, V[2], V[0]);
        rcVcross(N, E0, E1);
        for (int K = 0; K < 3; ++K)
        {
            Out[K] = (V[0][K] + V[2][K]) * 0.5f - Center[K];
        }
        const bool bFlip = rcVdot(N, Out) < 0.f;
        const int A = Base + Face[0], B = Base + Face[1], C = Base + Face[2], D = Base + Face[3];
        if (bFlip)
        {
            Tris.insert(Tris.end(), {A, C, B, A, D, C});
        }
        else
        {
            Tris.insert(Tris.end(), {A, B, C, A, C, D});
        }
    }
}

template <typename T>
void Put(FString& Out, const T& Value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    Out.append(reinterpret_cast<const char*>(&Value), sizeof(T));
}

// Reads what Put wrote, refusing to run past the end.
class FReader
{
public:
    explicit FReader(std::string_view InBytes) : Bytes(InBytes) {}
    template <typename T>
    bool Read(T& Out)
    {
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

int32 BitsFor(int64 Count)
{
    int32 Bits = 0;
    while ((int64{1} << Bits) < Count)
    {
        ++Bits;
    }
    return Bits;
}

// Whole cells in Length, forgiving the rounding of a length that is a multiple of Size.
int CeilCells(float Length, float Size)
{
    return static_cast<int>(std::ceil(static_cast<double>(Length) / static_cast<double>(Size) - 1e-4));
}
int FloorCells(float Length, float Size)
{
    return static_cast<int>(std::floor(static_cast<double>(Length) / static_cast<double>(Size) + 1e-4));
}

// The size Detour's tile data must have for the counts in its header (the layout that
// dtNavMesh::addTile reads), so that a stored tile that disagrees is refused before Detour
// trusts it.
size_t ExpectedTileSize(const dtMeshHeader& H)
{
    const auto Align4 = [](size_t X) { return (X + 3) & ~size_t{3}; };
    const auto Count = [](int N) { return static_cast<size_t>(std::max(N, 0)); };
    return Align4(sizeof(dtMeshHeader)) + Align4(sizeof(float) * 3 * Count(H.vertCount)) +
           Align4(sizeof(dtPoly) * Count(H.polyCount)) + Align4(sizeof(dtLink) * Count(H.maxLinkCount)) +
           Align4(sizeof(dtPolyDetail) * Count(H.detailMeshCount)) +
           Align4(sizeof(float) * 3 * Count(H.detailVertCount)) + Align4(4 * Count(H.detailTriCount)) +
           Align4(sizeof(dtBVNode) * Count(H.bvNodeCount)) +
           Align4(sizeof(dtOffMeshConnection) * Count(H.offMeshConCount));
}

// Candidate tile sides (cells), smallest first; a level takes the first whose tile count leaves
// MinPolyBits of a reference for polygons.
constexpr int TileSizeCandidates[] = {256, 512, 1024, 2048};
constexpr int32 MinPolyBits = 10;
constexpr int MinTileSizeCells = 16;
constexpr int MaxTileSizeCells = 4096;
// Detour indexes search nodes with 16 bits, one value meaning none.
constexpr int32 MaxSearchNodes = 65534;
} // namespace

void FNavMesh::FDetourDeleter::operator()(dtNavMesh* Ptr) const
{
    dtFreeNavMesh(Ptr);
}
void FNavMesh::FDetourDeleter::operator()(dtNavMeshQuery* Ptr) const
{
    dtFreeNavMeshQuery(Ptr);
}
void FNavMesh::FDetourDeleter::operator()(dtQueryFilter* Ptr) const
{
    delete Ptr;
}

FNavMesh::FNavMesh() = default;
FNavMesh::~FNavMesh() = default;

// The state of one build: the checked input, the Recast settings and the grid of tiles.
struct FNavMesh::FBuilder
{
    using FResult = TResult<std::unique_ptr<FNavMesh>>;

    const FNavMeshBuildInput& Input;
    std::unique_ptr<FNavMesh> NavMesh{new FNavMesh()};
    TArray<unsigned char> AreaIds; // per area box
    FBox Bounds;                   // of every blocking box (engine space)
    rcConfig Base{};               // the settings every tile shares
    int TilesX = 0;
    int TilesY = 0;

    // Every box as triangles (Recast space), with the area Recast gave each by its slope.
    TArray<float> Verts;
    TArray<int> Tris;
    TArray<unsigned char> TriAreas;
    // The boxes (blocking, area) that reach into each tile with its border, by tile index.
    TArray<TArray<int32>> BoxesOfTile;
    TArray<TArray<int32>> AreasOfTile;

    explicit FBuilder(const FNavMeshBuildInput& InInput) : Input(InInput) {}

    TResult<void> CheckInput();
    TResult<void> Configure();
    FString KeyBytes() const;
    void Bin();
    // Builds tile Index into Out (empty data for a tile without floor); an error says why not.
    TResult<void> BuildTile(int32 Index, FTile& Out) const;
    TResult<void> BuildTiles(int32 ThreadCount);
};

TResult<void> FNavMesh::FBuilder::CheckInput()
{
    const FNavAgentProperties& AgentProps = Input.Agent;
    if (Input.BlockingBoxes.empty())
    {
        return Invalid("navmesh build: there are no blocking boxes to build a floor from");
    }
    const auto Positive = [](float V) { return std::isfinite(V) && V > 0.f; };
    const auto PositiveOrAuto = [&](float V) { return V == 0.f || Positive(V); };
    if (!PositiveOrAuto(Input.CellSize) || !PositiveOrAuto(Input.CellHeight))
    {
        return Invalid(
            "navmesh build: cell size and cell height must be finite and above 0, or 0 to choose them "
            "from the agent");
    }
    if (Input.TileSizeCells != 0 &&
        (Input.TileSizeCells < MinTileSizeCells || Input.TileSizeCells > MaxTileSizeCells))
    {
        return Invalid("navmesh build: the tile size must be 0 (chosen) or " +
                       std::to_string(MinTileSizeCells) + " to " + std::to_string(MaxTileSizeCells) +
                       " cells, not " + std::to_string(Input.TileSizeCells));
    }
    if (!Positive(AgentProps.AgentRadius) || !Positive(AgentProps.AgentHeight) ||
        !std::isfinite(AgentProps.AgentStepHeight) || AgentProps.AgentStepHeight < 0.f ||
        !std::isfinite(AgentProps.AgentMaxSlope) || AgentProps.AgentMaxSlope <= 0.f ||
        AgentProps.AgentMaxSlope >= 90.f)
    {
        return Invalid("navmesh build: the agent needs a radius and height above 0, a step height of 0 or "
                       "more and a slope between 0 and 90 degrees");
    }
    if (Input.QueryExtent.ContainsNaN() || Input.QueryExtent.X <= 0.f || Input.QueryExtent.Y <= 0.f ||
        Input.QueryExtent.Z <= 0.f)
    {
        return Invalid("navmesh build: the query extent must be finite and above 0 on every axis");
    }
    for (size_t I = 0; I < Input.BlockingBoxes.size(); ++I)
    {
        if (!IsValidBox(Input.BlockingBoxes[I]))
        {
            return Invalid("navmesh build: blocking box " + std::to_string(I) +
                           " has a non-finite corner or a minimum above its maximum");
        }
        const FBox Box = Input.BlockingBoxes[I].GetBoundingBox();
        if (I == 0)
        {
            Bounds = Box;
        }
        Bounds.Min = FVector(std::min(Bounds.Min.X, Box.Min.X), std::min(Bounds.Min.Y, Box.Min.Y),
                             std::min(Bounds.Min.Z, Box.Min.Z));
        Bounds.Max = FVector(std::max(Bounds.Max.X, Box.Max.X), std::max(Bounds.Max.Y, Box.Max.Y),
                             std::max(Bounds.Max.Z, Box.Max.Z));
    }
    if (Bounds.Min.ContainsNaN() || Bounds.Max.ContainsNaN())
    {
        return Invalid("navmesh build: the blocking boxes reach beyond the range of numbers");
    }

    // Area table: 63 is the base area (plain floor), 1.. the input's classes in order of use.
    const auto AreaFromClass = [](UClass* Class)
    {
        const UNavArea* CDO = static_cast<const UNavArea*>(Class->GetDefaultObject());
        return FArea{Class, CDO->GetAreaFlags(), CDO->DefaultCost, CDO->GetFixedAreaEnteringCost()};
    };
    NavMesh->Areas[RC_WALKABLE_AREA] = AreaFromClass(UNavArea::StaticClass());
    int32 AreaCount = 0;
    for (size_t I = 0; I < Input.AreaBoxes.size(); ++I)
    {
        const FNavAreaBox& AreaBox = Input.AreaBoxes[I];
        const FString Which = "navmesh build: area box " + std::to_string(I);
        if (!IsValidBox(AreaBox.Box))
        {
            return Invalid(Which + " has a non-finite corner or a minimum above its maximum");
        }
        if (AreaBox.AreaClass == nullptr || !AreaBox.AreaClass->IsChildOf(UNavArea::StaticClass()))
        {
            return Invalid(Which + " has no navigation area class");
        }
        int32 Id = 0;
        for (int32 Existing = 1; Existing <= AreaCount; ++Existing)
        {
            if (NavMesh->Areas[static_cast<size_t>(Existing)].AreaClass == AreaBox.AreaClass)
            {
                Id = Existing;
            }
        }
        if (Id == 0)
        {
            if (AreaCount == MaxAreaClasses)
            {
                return Invalid(Which + ": more than " + std::to_string(MaxAreaClasses) +
                               " area classes in one navmesh");
            }
            const FArea Area = AreaFromClass(AreaBox.AreaClass);
            if (!Positive(Area.DefaultCost) || !std::isfinite(Area.FixedAreaEnteringCost) ||
                Area.FixedAreaEnteringCost < 0.f)
            {
                return Invalid(Which + ": area class " + AreaBox.AreaClass->GetName() +
                               " needs a DefaultCost above 0 and a FixedAreaEnteringCost of 0 or more");
            }
            Id = ++AreaCount;
            NavMesh->Areas[static_cast<size_t>(Id)] = Area;
        }
        AreaIds.push_back(static_cast<unsigned char>(Id));
    }
    return TResult<void>::Ok();
}

TResult<void> FNavMesh::FBuilder::Configure()
{
    const FNavAgentProperties& AgentProps = Input.Agent;
    Base.cs = Input.CellSize > 0.f ? Input.CellSize : AgentProps.AgentRadius / 3.f;
    if (Input.CellHeight > 0.f)
    {
        Base.ch = Input.CellHeight;
    }
    else
    {
        const float Half = Base.cs * 0.5f;
        const int Steps =
            AgentProps.AgentStepHeight > 0.f ? std::max(1, CeilCells(AgentProps.AgentStepHeight, Half)) : 0;
        Base.ch = Steps > 0 ? AgentProps.AgentStepHeight / static_cast<float>(Steps) : Half;
    }
    Base.walkableSlopeAngle = AgentProps.AgentMaxSlope;
    Base.walkableHeight = CeilCells(AgentProps.AgentHeight, Base.ch);
    Base.walkableClimb = FloorCells(AgentProps.AgentStepHeight, Base.ch);
    Base.walkableRadius = CeilCells(AgentProps.AgentRadius, Base.cs);
    Base.maxEdgeLen = static_cast<int>(1200.f / Base.cs);
    Base.maxSimplificationError = 1.3f;
    Base.minRegionArea = 8 * 8;
    Base.mergeRegionArea = 20 * 20;
    Base.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    Base.detailSampleDist = 6.f * Base.cs;
    Base.detailSampleMaxError = Base.ch;
    Base.borderSize = Base.walkableRadius + 3;

    // The grid starts at the level's lowest corner; the tiles cover its whole extent.
    float Min[3], Max[3];
    ToRecast(Bounds.Min, Min);
    ToRecast(Bounds.Max, Max);
    const double CellsX =
        std::ceil((static_cast<double>(Max[0]) - static_cast<double>(Min[0])) / static_cast<double>(Base.cs));
    const double CellsZ =
        std::ceil((static_cast<double>(Max[2]) - static_cast<double>(Min[2])) / static_cast<double>(Base.cs));
    const double MaxTiles = static_cast<double>(int64{1} << TileAndPolyBits);
    int TileCells = 0;
    double TileCount = 0.;
    for (const int Candidate : TileSizeCandidates)
    {
        TileCells = Input.TileSizeCells > 0 ? Input.TileSizeCells : Candidate;
        TileCount = std::max(1., std::ceil(CellsX / TileCells)) * std::max(1., std::ceil(CellsZ / TileCells));
        if (Input.TileSizeCells > 0 ||
            TileCount <= static_cast<double>(int64{1} << (TileAndPolyBits - MinPolyBits)))
        {
            break;
        }
    }
    if (!(TileCount < MaxTiles))
    {
        char Buffer[200];
        std::snprintf(Buffer, sizeof(Buffer),
                      "navmesh build: the level spans %.0f x %.0f cells of %g: %.0f tiles of %d cells, more "
                      "than the %lld that 22-bit tile and polygon references can number",
                      CellsX, CellsZ, static_cast<double>(Base.cs), TileCount, TileCells,
                      static_cast<long long>(MaxTiles) - 1);
        return Invalid(Buffer);
    }
    Base.tileSize = TileCells;
    Base.width = Base.height = TileCells + 2 * Base.borderSize;
    TilesX = static_cast<int>(std::max(1., std::ceil(CellsX / TileCells)));
    TilesY = static_cast<int>(std::max(1., std::ceil(CellsZ / TileCells)));
    rcVcopy(Base.bmin, Min);
    rcVcopy(Base.bmax, Max);

    NavMesh->Agent = AgentProps;
    NavMesh->QueryExtent = Input.QueryExtent;
    NavMesh->Origin = {Min[0], Min[1], Min[2]};
    NavMesh->CellSize = Base.cs;
    NavMesh->TileSize = static_cast<float>(TileCells) * Base.cs;
    return TResult<void>::Ok();
}

// Everything the tiles depend on, in a fixed layout: the key of the cache.
FString FNavMesh::FBuilder::KeyBytes() const
{
    FString Bytes;
    Bytes.reserve(256 + Input.BlockingBoxes.size() * sizeof(FOrientedBox) + Input.AreaBoxes.size() * 32);
    Put(Bytes, FormatVersion);
    Put(Bytes, int32{DT_NAVMESH_VERSION});
    Put(Bytes, int32{DT_VERTS_PER_POLYGON});
    Put(Bytes, Base);
    Put(Bytes, Input.Agent);
    Put(Bytes, static_cast<uint64>(Input.BlockingBoxes.size()));
    for (const FOrientedBox& Box : Input.BlockingBoxes)
    {
        Put(Bytes, Box.Center);
        Put(Bytes, Box.Extent);
        Put(Bytes, Box.Rotation);
    }
    if (Input.bClipTallTiles)
    {
        // Only then: the keys of every other build stay as they were.
        Put(Bytes, uint8{1});
    }
    Put(Bytes, static_cast<uint64>(Input.AreaBoxes.size()));
    for (size_t I = 0; I < Input.AreaBoxes.size(); ++I)
    {
        Put(Bytes, Input.AreaBoxes[I].Box.Min);
        Put(Bytes, Input.AreaBoxes[I].Box.Max);
        Put(Bytes, AreaIds[I]);
    }
    for (const FArea& Area : NavMesh->Areas)
    {
        const FString Name = Area.AreaClass ? Area.AreaClass->GetPathName() : FString();
        Put(Bytes, static_cast<uint32>(Name.size()));
        Bytes += Name;
        Put(Bytes, Area.AreaFlags);
    }
    return Bytes;
}

void FNavMesh::FBuilder::Bin()
{
    Verts.reserve(Input.BlockingBoxes.size() * 24);
    Tris.reserve(Input.BlockingBoxes.size() * 36);
    for (const FOrientedBox& Box : Input.BlockingBoxes)
    {
        AppendBoxTriangles(Box, Verts, Tris);
    }
    FBuildContext Context;
    TriAreas.assign(Tris.size() / 3, RC_NULL_AREA);
    rcMarkWalkableTriangles(&Context, Base.walkableSlopeAngle, Verts.data(),
                            static_cast<int>(Verts.size() / 3), Tris.data(),
                            static_cast<int>(TriAreas.size()), TriAreas.data());

    // Each box goes to every tile that its bounds reach into, counting the tile's border.
    const float TileWorld = static_cast<float>(Base.tileSize) * Base.cs;
    const float Border = static_cast<float>(Base.borderSize) * Base.cs;
    BoxesOfTile.assign(static_cast<size_t>(TilesX) * static_cast<size_t>(TilesY), {});
    AreasOfTile.assign(BoxesOfTile.size(), {});
    const auto Spread = [&](const FBox& Box, int32 Index, TArray<TArray<int32>>& Lists)
    {
        float Min[3], Max[3];
        ToRecast(Box.Min, Min);
        ToRecast(Box.Max, Max);
        const auto Range = [&](float Lo, float Hi, float Start, int Count, int& First, int& Last)
        {
            First = static_cast<int>(std::floor((Lo - Border - Start) / TileWorld));
            Last = static_cast<int>(std::floor((Hi + Border - Start) / TileWorld));
            First = std::clamp(First, 0, Count - 1);
            Last = std::clamp(Last, 0, Count - 1);
        };
        int X0, X1, Y0, Y1;
        Range(Min[0], Max[0], Base.bmin[0], TilesX, X0, X1);
        Range(Min[2], Max[2], Base.bmin[2], TilesY, Y0, Y1);
        if (Max[0] + Border < Base.bmin[0] || Max[2] + Border < Base.bmin[2])
        {
            return; // an area box entirely off the level
        }
        for (int Y = Y0; Y <= Y1; ++Y)
        {
            for (int X = X0; X <= X1; ++X)
            {
                Lists[static_cast<size_t>(Y) * static_cast<size_t>(TilesX) + static_cast<size_t>(X)]
                    .push_back(Index);
            }
        }
    };
    for (size_t I = 0; I < Input.BlockingBoxes.size(); ++I)
    {
        Spread(Input.BlockingBoxes[I].GetBoundingBox(), static_cast<int32>(I), BoxesOfTile);
    }
    for (size_t I = 0; I < Input.AreaBoxes.size(); ++I)
    {
        Spread(Input.AreaBoxes[I].Box, static_cast<int32>(I), AreasOfTile);
    }
}

TResult<void> FNavMesh::FBuilder::BuildTile(int32 Index, FTile& Out) const
{
    const int TileX = Index % TilesX;
    const int TileY = Index / TilesX;
    Out.X = TileX;
    Out.Y = TileY;
    Out.Data.clear();
    const TArray<int32>& Boxes = BoxesOfTile[static_cast<size_t>(Index)];
    if (Boxes.empty())
    {
        return TResult<void>::Ok();
    }
    const auto Where = [&]
    { return "navmesh build: tile (" + std::to_string(TileX) + ", " + std::to_string(TileY) + ")"; };

    rcConfig Config = Base;
    const float TileWorld = static_cast<float>(Config.tileSize) * Config.cs;
    const float Border = static_cast<float>(Config.borderSize) * Config.cs;
    Config.bmin[0] = Base.bmin[0] + static_cast<float>(TileX) * TileWorld - Border;
    Config.bmin[2] = Base.bmin[2] + static_cast<float>(TileY) * TileWorld - Border;
    Config.bmax[0] = Base.bmin[0] + static_cast<float>(TileX + 1) * TileWorld + Border;
    Config.bmax[2] = Base.bmin[2] + static_cast<float>(TileY + 1) * TileWorld + Border;
    // Heights from the boxes of this tile only, with a cell below and head room above.
    float Low = INFINITY, High = -INFINITY;
    TArray<int> TileTris;
    TArray<unsigned char> TileAreas;
    TileTris.reserve(Boxes.size() * 36);
    TileAreas.reserve(Boxes.size() * 12);
    for (const int32 Box : Boxes)
    {
        const FBox BoxBounds = Input.BlockingBoxes[static_cast<size_t>(Box)].GetBoundingBox();
        Low = std::min(Low, BoxBounds.Min.Z);
        High = std::max(High, BoxBounds.Max.Z);
        const size_t First = static_cast<size_t>(Box) * 12;
        TileTris.insert(TileTris.end(), Tris.begin() + static_cast<std::ptrdiff_t>(First * 3),
                        Tris.begin() + static_cast<std::ptrdiff_t>((First + 12) * 3));
        TileAreas.insert(TileAreas.end(), TriAreas.begin() + static_cast<std::ptrdiff_t>(First),
                         TriAreas.begin() + static_cast<std::ptrdiff_t>(First + 12));
    }
    Config.bmin[1] = Low - Config.ch;
    Config.bmax[1] = High + Input.Agent.AgentHeight + Config.ch;
    const double CellsHigh =
        std::ceil((static_cast<double>(Config.bmax[1]) - static_cast<double>(Config.bmin[1])) /
                  static_cast<double>(Config.ch));
    if (CellsHigh >= RC_SPAN_MAX_HEIGHT)
    {
        if (!Input.bClipTallTiles)
        {
            return FError{EErrorKind::Limit, Where() + " spans " +
                                                 std::to_string(static_cast<int64>(CellsHigh)) +
                                                 " cells in height; at most " +
                                                 std::to_string(RC_SPAN_MAX_HEIGHT - 1) + " high"};
        }
        // Rasterising clamps spans to the heightfield's top: the boxes' side faces end there as
        // walls, and their tops above it are left out, so the cut is no floor.
        Config.bmax[1] = Config.bmin[1] + static_cast<float>(RC_SPAN_MAX_HEIGHT - 2) * Config.ch;
    }

    FBuildContext Context;
    const auto Failed = [&](const char* Step)
    {
        return Invalid(Where() + ": " + Step + " failed" +
                       (Context.LastError.empty() ? FString() : ": " + Context.LastError));
    };

    TRecastPtr<rcHeightfield, rcFreeHeightField> Solid(rcAllocHeightfield());
    if (!Solid || !rcCreateHeightfield(&Context, *Solid, Config.width, Config.height, Config.bmin,
                                       Config.bmax, Config.cs, Config.ch))
    {
        return Failed("creating the height field");
    }
    if (!rcRasterizeTriangles(&Context, Verts.data(), static_cast<int>(Verts.size() / 3), TileTris.data(),
                              TileAreas.data(), static_cast<int>(TileAreas.size()), *Solid,
                              Config.walkableClimb))
    {
        return Failed("rasterizing the blocking boxes");
    }
    TileTris = {};
    TileAreas = {};
    rcFilterLowHangingWalkableObstacles(&Context, Config.walkableClimb, *Solid);
    rcFilterLedgeSpans(&Context, Config.walkableHeight, Config.walkableClimb, *Solid);
    rcFilterWalkableLowHeightSpans(&Context, Config.walkableHeight, *Solid);

    TRecastPtr<rcCompactHeightfield, rcFreeCompactHeightfield> Compact(rcAllocCompactHeightfield());
    if (!Compact ||
        !rcBuildCompactHeightfield(&Context, Config.walkableHeight, Config.walkableClimb, *Solid, *Compact))
    {
        return Failed("compacting the height field");
    }
    Solid.reset();
    if (Compact->spanCount == 0)
    {
        return TResult<void>::Ok();
    }
    if (!rcErodeWalkableArea(&Context, Config.walkableRadius, *Compact))
    {
        return Failed("eroding the floor by the agent radius");
    }
    for (const int32 Area : AreasOfTile[static_cast<size_t>(Index)])
    {
        float Min[3], Max[3];
        ToRecast(Input.AreaBoxes[static_cast<size_t>(Area)].Box.Min, Min);
        ToRecast(Input.AreaBoxes[static_cast<size_t>(Area)].Box.Max, Max);
        rcMarkBoxArea(&Context, Min, Max, AreaIds[static_cast<size_t>(Area)], *Compact);
    }
    if (!rcBuildDistanceField(&Context, *Compact))
    {
        return Failed("building the distance field");
    }
    if (!rcBuildRegions(&Context, *Compact, Config.borderSize, Config.minRegionArea, Config.mergeRegionArea))
    {
        return Failed("building regions");
    }
    TRecastPtr<rcContourSet, rcFreeContourSet> Contours(rcAllocContourSet());
    if (!Contours ||
        !rcBuildContours(&Context, *Compact, Config.maxSimplificationError, Config.maxEdgeLen, *Contours))
    {
        return Failed("tracing contours");
    }
    if (Contours->nconts == 0)
    {
        return TResult<void>::Ok();
    }
    TRecastPtr<rcPolyMesh, rcFreePolyMesh> Polys(rcAllocPolyMesh());
    if (!Polys || !rcBuildPolyMesh(&Context, *Contours, Config.maxVertsPerPoly, *Polys))
    {
        return Failed("building polygons");
    }
    if (Polys->npolys == 0)
    {
        return TResult<void>::Ok();
    }
    TRecastPtr<rcPolyMeshDetail, rcFreePolyMeshDetail> Detail(rcAllocPolyMeshDetail());
    if (!Detail || !rcBuildPolyMeshDetail(&Context, *Polys, *Compact, Config.detailSampleDist,
                                          Config.detailSampleMaxError, *Detail))
    {
        return Failed("building the detail mesh");
    }
    if (Polys->nverts >= 0xFFFF)
    {
        return Invalid(Where() + " has too many polygon vertices (" + std::to_string(Polys->nverts) + ")");
    }
    for (int I = 0; I < Polys->npolys; ++I)
    {
        Polys->flags[I] = NavMesh->Areas[Polys->areas[I]].AreaFlags;
    }

    dtNavMeshCreateParams Params{};
    Params.verts = Polys->verts;
    Params.vertCount = Polys->nverts;
    Params.polys = Polys->polys;
    Params.polyAreas = Polys->areas;
    Params.polyFlags = Polys->flags;
    Params.polyCount = Polys->npolys;
    Params.nvp = Polys->nvp;
    Params.detailMeshes = Detail->meshes;
    Params.detailVerts = Detail->verts;
    Params.detailVertsCount = Detail->nverts;
    Params.detailTris = Detail->tris;
    Params.detailTriCount = Detail->ntris;
    Params.walkableHeight = Input.Agent.AgentHeight;
    Params.walkableRadius = Input.Agent.AgentRadius;
    Params.walkableClimb = Input.Agent.AgentStepHeight;
    Params.tileX = TileX;
    Params.tileY = TileY;
    Params.tileLayer = 0;
    rcVcopy(Params.bmin, Polys->bmin);
    rcVcopy(Params.bmax, Polys->bmax);
    Params.cs = Config.cs;
    Params.ch = Config.ch;
    Params.buildBvTree = true;
    unsigned char* Data = nullptr;
    int DataSize = 0;
    if (!dtCreateNavMeshData(&Params, &Data, &DataSize))
    {
        return Invalid(Where() + ": Detour could not pack the polygons into a navmesh tile");
    }
    Out.Data.assign(reinterpret_cast<const char*>(Data), static_cast<size_t>(DataSize));
    dtFree(Data);
    return TResult<void>::Ok();
}

TResult<void> FNavMesh::FBuilder::BuildTiles(int32 ThreadCount)
{
    const int32 Count = TilesX * TilesY;
    TArray<FTile> Built(static_cast<size_t>(Count));
    TArray<TResult<void>> Results(static_cast<size_t>(Count));
    std::atomic<int32> Next{0};
    // Only the calling thread asks ShouldCancel (it may not be safe to call from others); the
    // workers see its answer before each tile.
    std::atomic<bool> bCancelled{false};
    const std::thread::id Caller = std::this_thread::get_id();
    const auto Work = [&]
    {
        for (int32 Index = Next++; Index < Count; Index = Next++)
        {
            if (Input.ShouldCancel && std::this_thread::get_id() == Caller && Input.ShouldCancel())
            {
                bCancelled = true;
            }
            if (bCancelled)
            {
                return;
            }
            Results[static_cast<size_t>(Index)] = BuildTile(Index, Built[static_cast<size_t>(Index)]);
        }
    };
    int32 Threads = ThreadCount > 0 ? ThreadCount : static_cast<int32>(std::thread::hardware_concurrency());
    Threads = std::clamp(Threads, 1, Count);
    {
        TArray<std::thread> Pool;
        Pool.reserve(static_cast<size_t>(Threads - 1));
        for (int32 I = 1; I < Threads; ++I)
        {
            try
            {
                Pool.emplace_back(Work);
            }
            catch (const std::system_error&)
            {
                break; // the system has no more threads to give: fewer threads build the same tiles
            }
        }
        Work();
        for (std::thread& Thread : Pool)
        {
            Thread.join();
        }
        NavMesh->Report.ThreadCount = static_cast<int32>(Pool.size()) + 1;
    }
    if (bCancelled)
    {
        return TResult<void>::Error(EErrorKind::Interrupted, "navmesh build: cancelled");
    }
    // The first failing tile in grid order, whatever thread got there first.
    for (TResult<void>& Result : Results)
    {
        if (!Result)
        {
            return Result;
        }
    }
    for (FTile& Tile : Built)
    {
        if (!Tile.Data.empty())
        {
            NavMesh->Tiles.push_back(std::move(Tile));
        }
    }
    if (NavMesh->Tiles.empty())
    {
        return Invalid("navmesh build: no floor is walkable for the agent (radius " +
                       std::to_string(Input.Agent.AgentRadius) + ", height " +
                       std::to_string(Input.Agent.AgentHeight) + ")");
    }
    // Tile and polygon indices must share the bits of a reference.
    int32 MostPolys = 0;
    const FTile* Densest = nullptr;
    for (const FTile& Tile : NavMesh->Tiles)
    {
        const auto* Header = reinterpret_cast<const dtMeshHeader*>(Tile.Data.data());
        if (Header->polyCount > MostPolys)
        {
            MostPolys = Header->polyCount;
            Densest = &Tile;
        }
    }
    NavMesh->TileBits = std::max(1, BitsFor(static_cast<int64>(NavMesh->Tiles.size())));
    NavMesh->PolyBits = std::max(1, BitsFor(MostPolys));
    if (NavMesh->TileBits + NavMesh->PolyBits > TileAndPolyBits)
    {
        return Invalid("navmesh build: the level needs " + std::to_string(NavMesh->Tiles.size()) +
                       " tiles and tile (" + std::to_string(Densest->X) + ", " + std::to_string(Densest->Y) +
                       ") has " + std::to_string(MostPolys) +
                       " polygons: " + std::to_string(NavMesh->TileBits + NavMesh->PolyBits) +
                       " bits, more than the " + std::to_string(TileAndPolyBits) +
                       " that 32-bit polygon references give tiles and polygons together");
    }
    // Spare bits go to polygons, so that the salt (what is left) stays as Detour expects.
    NavMesh->PolyBits = TileAndPolyBits - NavMesh->TileBits;
    return TResult<void>::Ok();
}

TResult<std::unique_ptr<FNavMesh>> FNavMesh::Build(const FNavMeshBuildInput& Input,
                                                   const FNavMeshBuildOptions& Options)
{
    using FResult = TResult<std::unique_ptr<FNavMesh>>;
    FBuilder Builder(Input);
    if (TResult<void> Checked = Builder.CheckInput(); !Checked)
    {
        return Checked.GetError();
    }
    if (TResult<void> Configured = Builder.Configure(); !Configured)
    {
        return Configured.GetError();
    }
    FNavMesh& NavMesh = *Builder.NavMesh;

    FNavMeshCache::FKey Key{};
    if (Options.Cache != nullptr)
    {
        Key = FNavMeshCache::MakeKey(Builder.KeyBytes());
        if (TResult<FString> Payload = Options.Cache->Load(Key))
        {
            if (NavMesh.LoadTiles(Payload.GetValue()) && NavMesh.CreateDetourMesh(Options.ThreadCount))
            {
                NavMesh.Report.bFromCache = true;
                NavMesh.Report.TileCount = NavMesh.GetTileCount();
                return FResult(std::move(Builder.NavMesh));
            }
            NavMesh.Tiles.clear();
            NavMesh.Mesh.reset();
            NavMesh.Query.reset();
            NavMesh.Report.CacheRejected =
                "navmesh cache: " + Options.Cache->PathOf(Key) + " holds tiles that do not fit this level";
        }
        else if (Payload.GetError().Kind != EErrorKind::NotFound)
        {
            NavMesh.Report.CacheRejected = std::move(Payload.GetError().Message);
        }
    }

    if (Input.ShouldCancel && Input.ShouldCancel())
    {
        return FResult::Error(EErrorKind::Interrupted, "navmesh build: cancelled");
    }
    Builder.Bin();
    if (TResult<void> Built = Builder.BuildTiles(Options.ThreadCount); !Built)
    {
        return Built.GetError();
    }
    if (TResult<void> Created = NavMesh.CreateDetourMesh(Options.ThreadCount); !Created)
    {
        return Created.GetError();
    }
    NavMesh.Report.TileCount = NavMesh.GetTileCount();
    if (Options.Cache != nullptr)
    {
        if (TResult<void> Stored = Options.Cache->Store(Key, NavMesh.SaveTiles()); !Stored)
        {
            NavMesh.Report.CacheStoreError = Stored.GetError().Message;
        }
    }
    return FResult(std::move(Builder.NavMesh));
}

FString FNavMesh::SaveTiles() const
{
    size_t Size = 64;
    for (const FTile& Tile : Tiles)
    {
        Size += 12 + Tile.Data.size();
    }
    FString Bytes;
    Bytes.reserve(Size);
    Put(Bytes, TileBits);
    Put(Bytes, PolyBits);
    Put(Bytes, Origin);
    Put(Bytes, TileSize);
    Put(Bytes, CellSize);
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

bool FNavMesh::LoadTiles(std::string_view Bytes)
{
    FReader Reader(Bytes);
    int32 InTileBits = 0, InPolyBits = 0;
    std::array<float, 3> InOrigin{};
    float InTileSize = 0.f, InCellSize = 0.f;
    uint32 Count = 0;
    // The grid is fixed by the input (already set): stored tiles must be of the same grid.
    if (!Reader.Read(InTileBits) || !Reader.Read(InPolyBits) || !Reader.Read(InOrigin) ||
        !Reader.Read(InTileSize) || !Reader.Read(InCellSize) || !Reader.Read(Count) || InOrigin != Origin ||
        InTileSize != TileSize || InCellSize != CellSize || InTileBits < 1 || InPolyBits < 1 ||
        InTileBits + InPolyBits != TileAndPolyBits || Count == 0 || Count > (uint32{1} << InTileBits))
    {
        return false;
    }
    TArray<FTile> Loaded;
    Loaded.reserve(Count);
    for (uint32 I = 0; I < Count; ++I)
    {
        FTile Tile;
        uint32 Size = 0;
        std::string_view Data;
        if (!Reader.Read(Tile.X) || !Reader.Read(Tile.Y) || !Reader.Read(Size) ||
            Size < sizeof(dtMeshHeader) || !Reader.Read(Size, Data))
        {
            return false;
        }
        dtMeshHeader Header;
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
    if (!Reader.AtEnd())
    {
        return false;
    }
    TileBits = InTileBits;
    PolyBits = InPolyBits;
    Tiles = std::move(Loaded);
    return true;
}

TResult<void> FNavMesh::CreateDetourMesh(int32 ThreadCount)
{
    using FResult = TResult<void>;
    Mesh.reset(dtAllocNavMesh());
    if (!Mesh)
    {
        return FResult::Error(EErrorKind::Limit, "navmesh build: out of memory for the Detour navmesh");
    }
    dtNavMeshParams Params{};
    rcVcopy(Params.orig, Origin.data());
    Params.tileWidth = TileSize;
    Params.tileHeight = TileSize;
    Params.maxTiles = 1 << TileBits;
    Params.maxPolys = 1 << PolyBits;
    if (dtStatusFailed(Mesh->init(&Params)))
    {
        return FResult::Error(EErrorKind::Invalid, "navmesh build: Detour could not set up a mesh of " +
                                                       std::to_string(Tiles.size()) + " tiles");
    }
    PolyCount = 0;
    // Detour links the tiles' polygons inside their data, so it gets copies of its own, side by
    // side in one block of the mesh's (on large pages; Detour does not free them); Tiles keeps the
    // data as built. The old mesh, which used the old block, is gone by now.
    const auto Padded = [](size_t Bytes) { return (Bytes + 15) / 16 * 16; };
    size_t ArenaBytes = 0;
    TileGridWidth = TileGridHeight = 0;
    for (const FTile& Tile : Tiles)
    {
        ArenaBytes += Padded(Tile.Data.size());
        TileGridWidth = std::max(TileGridWidth, Tile.X + 1);
        TileGridHeight = std::max(TileGridHeight, Tile.Y + 1);
    }
    TileArena.assign(ArenaBytes, 0);
    size_t ArenaAt = 0;
    for (const FTile& Tile : Tiles)
    {
        unsigned char* Data = TileArena.data() + ArenaAt;
        ArenaAt += Padded(Tile.Data.size());
        std::memcpy(Data, Tile.Data.data(), Tile.Data.size());
        if (dtStatusFailed(Mesh->addTile(Data, static_cast<int>(Tile.Data.size()), 0, 0, nullptr)))
        {
            return FResult::Error(EErrorKind::Invalid, "navmesh build: Detour rejected tile (" +
                                                           std::to_string(Tile.X) + ", " +
                                                           std::to_string(Tile.Y) + ")");
        }
        PolyCount += reinterpret_cast<const dtMeshHeader*>(Tile.Data.data())->polyCount;
    }
    // By Detour tile: its polygons' areas; by grid cell: its tile's data (the first tile there).
    TileGrid.assign(static_cast<size_t>(TileGridWidth) * static_cast<size_t>(TileGridHeight), {});
    AreaTiles.assign(static_cast<size_t>(Mesh->getMaxTiles()), {});
    PolyAreaIds.clear();
    PolyAreaIds.reserve(static_cast<size_t>(PolyCount));
    for (int I = 0; I < Mesh->getMaxTiles(); ++I)
    {
        const dtMeshTile* Tile = std::as_const(*Mesh).getTile(I);
        if (Tile == nullptr || Tile->header == nullptr)
        {
            continue;
        }
        AreaTiles[static_cast<size_t>(I)] = {static_cast<int32>(PolyAreaIds.size()), Tile->header->polyCount,
                                             Tile->salt};
        for (int P = 0; P < Tile->header->polyCount; ++P)
        {
            PolyAreaIds.push_back(Tile->polys[P].getArea());
        }
        const int32 X = Tile->header->x, Y = Tile->header->y;
        if (X >= 0 && Y >= 0 && X < TileGridWidth && Y < TileGridHeight)
        {
            FTileBytes& Cell = TileGrid[static_cast<size_t>(X) +
                                        static_cast<size_t>(Y) * static_cast<size_t>(TileGridWidth)];
            if (Cell.Data == nullptr)
            {
                // The data a look-up reads: all but the links (the layout ExpectedTileSize checks).
                const char* Data = reinterpret_cast<const char*>(Tile->data);
                const char* Links = reinterpret_cast<const char*>(Tile->links);
                const char* Details = reinterpret_cast<const char*>(Tile->detailMeshes);
                Cell = {Data, static_cast<int32>(Links - Data), Details,
                        static_cast<int32>(Data + Tile->dataSize - Details)};
            }
        }
    }
    // A search keeps a node per polygon, and per side through which it entered a polygon on a
    // tile edge (up to 4): room for all of them, so a search gives up only on levels larger than
    // Detour's node indices reach.
    SearchNodeCount =
        static_cast<int32>(std::clamp(int64{PolyCount} * 4 + 16, int64{64}, int64{MaxSearchNodes}));
    Query.reset(dtAllocNavMeshQuery());
    if (!Query || dtStatusFailed(Query->init(Mesh.get(), SearchNodeCount)))
    {
        return FResult::Error(EErrorKind::Invalid, "navmesh build: could not set up the Detour query");
    }
    Filter.reset(new dtQueryFilter());
    Filter->setIncludeFlags(0xFFFF);
    Filter->setExcludeFlags(0);
    for (int Id = 1; Id < DT_MAX_AREAS; ++Id)
    {
        Filter->setAreaCost(Id, Areas[static_cast<size_t>(Id)].DefaultCost);
    }
    // A path visits each polygon at most once; the straight path adds at most a corner and an
    // area crossing per polygon.
    PolyBuffer.assign(static_cast<size_t>(SearchNodeCount), 0);
    const size_t MaxPoints = static_cast<size_t>(SearchNodeCount) * 2 + 4;
    StraightPoints.assign(MaxPoints * 3, 0.f);
    StraightFlags.assign(MaxPoints, 0);
    StraightRefs.assign(MaxPoints, 0);
    PointAreas.assign(MaxPoints, nullptr);

    FNavPortalGraph::FAreaCosts Costs;
    for (size_t Id = 1; Id < Areas.size(); ++Id)
    {
        if (Areas[Id].AreaClass != nullptr)
        {
            Costs.Cost[Id] = Areas[Id].DefaultCost;
            Costs.Entering[Id] = Areas[Id].FixedAreaEnteringCost;
        }
    }
    Portals = std::make_unique<FNavPortalGraph>();
    if (!Portals->Build(*Mesh, *Query, Costs, static_cast<int32>(PolyBuffer.size()), ThreadCount))
    {
        Portals.reset();
    }
    return TResult<void>::Ok();
}

int32 FNavMesh::GetCrossingCount() const
{
    return Portals ? Portals->GetNodeCount() : 0;
}

size_t FNavMesh::GetCrossingGraphBytes() const
{
    return Portals ? Portals->GetMemoryBytes() : 0;
}

const FNavMesh::FArea& FNavMesh::GetAreaOfPoly(uint32 PolyRef) const
{
    // Detour's getPolyArea, on the mesh's own table.
    if (PolyRef != 0)
    {
        const size_t TileIndex = Mesh->decodePolyIdTile(PolyRef);
        const uint32 Poly = Mesh->decodePolyIdPoly(PolyRef);
        if (TileIndex < AreaTiles.size())
        {
            const FAreaTile& Tile = AreaTiles[TileIndex];
            if (Tile.Salt == Mesh->decodePolyIdSalt(PolyRef) && Poly < static_cast<uint32>(Tile.PolyCount))
            {
                return Areas[PolyAreaIds[static_cast<size_t>(Tile.FirstPoly) + Poly]];
            }
        }
    }
    return Areas[RC_WALKABLE_AREA];
}

void FNavMesh::PrefetchTileAt(const float* RecastPos) const
{
    if (TileSize <= 0.f)
    {
        return;
    }
    // Detour's calcTileLoc, on the grid's cells; a point off the grid fetches nothing.
    const float X = std::floor((RecastPos[0] - Origin[0]) / TileSize);
    const float Y = std::floor((RecastPos[2] - Origin[2]) / TileSize);
    if (!(X >= 0.f && Y >= 0.f && X < static_cast<float>(TileGridWidth) &&
          Y < static_cast<float>(TileGridHeight)))
    {
        return;
    }
    const FTileBytes& Cell =
        TileGrid[static_cast<size_t>(X) + static_cast<size_t>(Y) * static_cast<size_t>(TileGridWidth)];
    PrefetchBytes(Cell.Data, static_cast<size_t>(std::max(Cell.Size, 0)));
    PrefetchBytes(Cell.Details, static_cast<size_t>(std::max(Cell.DetailsSize, 0)));
}

dtStatus FNavMesh::FindNearestPoly(const float* Center, uint32& OutRef, float* OutPoint) const
{
    float Extent[3];
    ToRecast(QueryExtent, Extent);
    if (bLookUpWithDetour)
    {
        return Query->findNearestPoly(Center, Extent, Filter.get(), &OutRef, OutPoint);
    }
    return NavNearestPoly::Find(*Query, Center, Extent, Filter.get(), &OutRef, OutPoint);
}

bool FNavMesh::ProjectPoint(const FVector& Point, FVector& OutLocation) const
{
    if (Point.ContainsNaN())
    {
        return false;
    }
    float Center[3], Nearest[3];
    ToRecast(Point, Center);
    dtPolyRef Ref = 0;
    if (dtStatusFailed(FindNearestPoly(Center, Ref, Nearest)) || Ref == 0)
    {
        return false;
    }
    OutLocation = FromRecast(Nearest);
    return true;
}

TResult<FNavigationPath> FNavMesh::FindPath(const FVector& Start, const FVector& End)
{
    FNavigationPath Path;
    if (TResult<void> Found = FindPath(Start, End, Path); !Found)
    {
        return Found.GetError();
    }
    return Path;
}

TResult<void> FNavMesh::FindPath(const FVector& Start, const FVector& End, FNavigationPath& OutPath,
                                 ESearch Search)
{
    using FResult = TResult<void>;
    OutPath.PathPoints.clear();
    OutPath.Cost = 0.f;
    OutPath.bIsPartial = false;
    if (Start.ContainsNaN() || End.ContainsNaN())
    {
        return FResult::Error(EErrorKind::NotFound, "path query: start " + Describe(Start) + " or end " +
                                                        Describe(End) + " is not a finite point");
    }
    float StartIn[3], EndIn[3], StartPos[3], EndPos[3];
    ToRecast(Start, StartIn);
    ToRecast(End, EndIn);
    dtPolyRef StartRef = 0, EndRef = 0;
    PrefetchTileAt(StartIn);
    PrefetchTileAt(EndIn);
    if (dtStatusFailed(FindNearestPoly(StartIn, StartRef, StartPos)) || StartRef == 0)
    {
        return FResult::Error(EErrorKind::NotFound,
                              "path query: start " + Describe(Start) + " is not on the navmesh");
    }
    if (Search != ESearch::Detour && Portals)
    {
        Portals->PrefetchStart(StartRef);
    }
    if (dtStatusFailed(FindNearestPoly(EndIn, EndRef, EndPos)) || EndRef == 0)
    {
        return FResult::Error(EErrorKind::NotFound,
                              "path query: end " + Describe(End) + " is not on the navmesh");
    }

    const int MaxPolys = static_cast<int>(PolyBuffer.size());
    int PolyCountFound = 0;
    const auto NoPath = [&]
    {
        return FResult::Error(EErrorKind::NotFound,
                              "path query: no path leads from " + Describe(Start) + " to " + Describe(End));
    };
    bool bGaveUp = false;
    if (Search != ESearch::Detour && Portals && Portals->IsFarApart(StartRef, EndRef))
    {
        LastSearch = ESearch::Tiles;
        int32 Count = 0;
        const FNavPortalGraph::ECorridor Corridor =
            Portals->FindCorridor(StartRef, StartPos, EndRef, EndPos, PolyBuffer.data(), MaxPolys, Count);
        if (Corridor == FNavPortalGraph::ECorridor::Unreachable)
        {
            return NoPath();
        }
        PolyCountFound = Count;
        bGaveUp = Corridor == FNavPortalGraph::ECorridor::Truncated;
    }
    else
    {
        LastSearch = ESearch::Detour;
        const dtStatus PathStatus = Query->findPath(StartRef, EndRef, StartPos, EndPos, Filter.get(),
                                                    PolyBuffer.data(), &PolyCountFound, MaxPolys);
        if (dtStatusFailed(PathStatus) || PolyCountFound == 0)
        {
            return FResult::Error(EErrorKind::NotFound, "path query: the search from " + Describe(Start) +
                                                            " to " + Describe(End) + " failed");
        }
        // Detour's partial result: the search either saw every polygon it could reach (the goal
        // is cut off) or gave up (out of nodes, or a path longer than the buffer).
        bGaveUp =
            dtStatusDetail(PathStatus, DT_OUT_OF_NODES) || dtStatusDetail(PathStatus, DT_BUFFER_TOO_SMALL);
    }
    const dtPolyRef LastPoly = PolyBuffer[static_cast<size_t>(PolyCountFound - 1)];
    if (LastPoly != EndRef)
    {
        if (!bGaveUp)
        {
            return NoPath();
        }
        OutPath.bIsPartial = true;
        // Towards the point of the last polygon reached nearest to the goal.
        if (dtStatusFailed(Query->closestPointOnPoly(LastPoly, EndIn, EndPos, nullptr)))
        {
            return FResult::Error(EErrorKind::NotFound, "path query: the search from " + Describe(Start) +
                                                            " to " + Describe(End) +
                                                            " gave up without a usable end");
        }
    }

    // A point where the path enters each area, so that a segment starts in every area crossed.
    const int MaxPoints = static_cast<int>(StraightFlags.size());
    int PointCount = 0;
    bool bStraight = false;
    if (LastSearch == ESearch::Tiles && !bStraightenWithDetour)
    {
        bStraight =
            Portals->Straighten(StartPos, EndPos, PolyBuffer.data(), PolyCountFound, StraightPoints.data(),
                                StraightFlags.data(), StraightRefs.data(), MaxPoints, PointCount);
    }
    else
    {
        const dtStatus StraightStatus = Query->findStraightPath(
            StartPos, EndPos, PolyBuffer.data(), PolyCountFound, StraightPoints.data(), StraightFlags.data(),
            StraightRefs.data(), &PointCount, MaxPoints, DT_STRAIGHTPATH_AREA_CROSSINGS);
        bStraight = !dtStatusFailed(StraightStatus) && !dtStatusDetail(StraightStatus, DT_BUFFER_TOO_SMALL);
    }
    if (!bStraight || PointCount == 0)
    {
        OutPath.bIsPartial = false;
        return FResult::Error(EErrorKind::NotFound, "path query: could not straighten the path from " +
                                                        Describe(Start) + " to " + Describe(End));
    }

    OutPath.PathPoints.resize(static_cast<size_t>(PointCount));
    for (int I = 0; I < PointCount; ++I)
    {
        FNavPathPoint& Point = OutPath.PathPoints[static_cast<size_t>(I)];
        Point.Location = FromRecast(&StraightPoints[static_cast<size_t>(I) * 3]);
        // Detour gives the end point no polygon: it lies on the path's last one.
        Point.NodeRef =
            StraightRefs[static_cast<size_t>(I)] != 0 ? StraightRefs[static_cast<size_t>(I)] : LastPoly;
        Point.Flags = StraightFlags[static_cast<size_t>(I)] & 0xFFFFu;
        const FArea& Area = GetAreaOfPoly(Point.NodeRef);
        PointAreas[static_cast<size_t>(I)] = &Area;
        Point.SetAreaFlags(Area.AreaFlags);
    }
    // Cost: each segment's length times its area's cost, plus the entering cost of each area
    // the path moves into.
    const FArea* Previous = nullptr;
    for (int I = 0; I + 1 < PointCount; ++I)
    {
        const FNavPathPoint& From = OutPath.PathPoints[static_cast<size_t>(I)];
        const FArea& Area = *PointAreas[static_cast<size_t>(I)];
        OutPath.Cost += (OutPath.PathPoints[static_cast<size_t>(I) + 1].Location - From.Location).Size() *
                        Area.DefaultCost;
        if (Previous != nullptr && Previous != &Area)
        {
            OutPath.Cost += Area.FixedAreaEnteringCost;
        }
        Previous = &Area;
    }
    return TResult<void>::Ok();
}

void FNavMesh::ForEachPolygon(const FPolygonVisitor& Visit) const
{
    const dtNavMesh& Const = *Mesh;
    std::array<FVector, DT_VERTS_PER_POLYGON> Corners;
    for (int TileIndex = 0; TileIndex < Const.getMaxTiles(); ++TileIndex)
    {
        const dtMeshTile* Tile = Const.getTile(TileIndex);
        if (Tile == nullptr || Tile->header == nullptr)
        {
            continue;
        }
        for (int PolyIndex = 0; PolyIndex < Tile->header->polyCount; ++PolyIndex)
        {
            const dtPoly& Poly = Tile->polys[PolyIndex];
            if (Poly.getType() != DT_POLYTYPE_GROUND)
            {
                continue;
            }
            for (int Corner = 0; Corner < Poly.vertCount; ++Corner)
            {
                Corners[static_cast<size_t>(Corner)] = FromRecast(&Tile->verts[Poly.verts[Corner] * 3]);
            }
            Visit(Corners.data(), Poly.vertCount, Areas[Poly.getArea()].AreaFlags);
        }
    }
}
