/*
 * Flattens a Detour mesh into tables that share one numbering: a polygon's global index is its
 * tile's FirstPoly plus its index in the tile. CollectPolygons sets that numbering and must run
 * first, on the same mesh, since CollectLinks turns link references into indices through it.
 * FindLinks then walks the links once, stores those across tiles as crossings and counts the rest
 * by polygon. CollectLinks sums the counts into starts and places each link inside a tile twice,
 * by the polygon it leaves and by the one it enters, both entries naming a single portal.
 */
#include "Engine/AI/Portals/PortalCrossings.h"

#include <DetourCommon.h>

namespace NavPortals
{
void ComputePortal(const dtMeshTile& FromTile, const dtPoly& FromPoly, const dtLink& Link, uint32 FromRef,
                   const dtMeshTile& ToTile, const dtPoly& ToPoly, float* Left, float* Right)
{
    // An off-mesh connection is a segment of two vertices, and its link's edge number picks the
    // end it leaves by. The portal is that one point, so Left equals Right.
    if (FromPoly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        dtVcopy(Left, &FromTile.verts[FromPoly.verts[Link.edge] * 3]);
        dtVcopy(Right, Left);
        return;
    }
    if (ToPoly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        // Entering a connection, the link at hand numbers an edge of the ground polygon, not an
        // end of the connection. The connection's own link back to FromRef tells which end touches
        // that polygon.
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
    // The remainder closes the polygon: with 5 vertices, edge 4 runs from vertex 4 to vertex 0.
    const float* V1 = &FromTile.verts[FromPoly.verts[(Link.edge + 1) % FromPoly.vertCount] * 3];
    dtVcopy(Left, V0);
    dtVcopy(Right, V1);
    // A link on a tile edge covers part of the polygon's edge.
    if (Link.side != 0xFF && (Link.bmin != 0 || Link.bmax != 255))
    {
        // bmin and bmax are 255ths of the edge: 51 and 204 on an edge 10 long give a portal from 2
        // to 8. Both ends are measured from V0 and V1, the whole edge.
        const float Scale = 1.0f / 255.0f;
        dtVlerp(Left, V0, V1, static_cast<float>(Link.bmin) * Scale);
        dtVlerp(Right, V0, V1, static_cast<float>(Link.bmax) * Scale);
    }
}

// Polygons the filter rejects are listed too, so that local and global indices differ by FirstPoly
// alone. Tiles of 3, 0 and 4 polygons start at 0, 3 and 3, and polygon 2 of the last is 5.
void CollectPolygons(const dtNavMesh& Mesh, FPolygonTable& Out)
{
    Out = {};
    const int MaxTiles = Mesh.getMaxTiles();
    Out.TileInfos.assign(static_cast<size_t>(MaxTiles), {});
    for (int I = 0; I < MaxTiles; ++I)
    {
        const dtMeshTile* Tile = Mesh.getTile(I);
        FTileInfo& Info = Out.TileInfos[static_cast<size_t>(I)];
        // Set before the empty slot is skipped, because CollectLinks reads the starts at FirstPoly
        // for every slot, used or not.
        Info.FirstPoly = static_cast<int32>(Out.PolyRefs.size());
        if (Tile == nullptr || Tile->header == nullptr)
        {
            continue;
        }
        ++Out.UsedTiles;
        Info.PolyCount = Tile->header->polyCount;
        Info.X = Tile->header->x;
        Info.Y = Tile->header->y;
        Out.MostPolys = std::max(Out.MostPolys, Info.PolyCount);
        const uint32 Base = Mesh.getPolyRefBase(Tile);
        for (int P = 0; P < Info.PolyCount; ++P)
        {
            // The base reference has a polygon part of 0, so the index can be or'ed in.
            Out.PolyRefs.push_back(Base | static_cast<uint32>(P));
            Out.PolyAreas.push_back(Tile->polys[P].getArea());
        }
    }
}

namespace
{
// A link as found, before the links inside tiles are listed by polygon.
struct FRawLink
{
    // Global polygon indices; the 16-bit local ones are filled in when the link is placed.
    int32 From, To;
    float Mid[3];
    FPortal Portal;
};

// Every link of Mesh between polygons that pass the filter: inside a tile into Local (counting
// each polygon's links in Links' starts), across tiles into Crossings.
void FindLinks(const dtNavMesh& Mesh, const FPolygonTable& Polygons, TArray<FRawLink>& Local,
               FLinkTable& Links, FCrossingTable& Crossings)
{
    const auto Passes = [](const dtPoly& Poly) { return Poly.flags != 0; };
    const int MaxTiles = Mesh.getMaxTiles();
    {
        // Room for every link of the mesh once, so that neither list grows by copies.
        size_t MeshLinks = 0;
        for (int I = 0; I < MaxTiles; ++I)
        {
            if (const dtMeshTile* Tile = Mesh.getTile(I); Tile != nullptr && Tile->header != nullptr)
            {
                // The tile's link capacity, so at least as many as its polygons use.
                MeshLinks += static_cast<size_t>(Tile->header->maxLinkCount);
            }
        }
        Local.reserve(MeshLinks);
    }
    for (int I = 0; I < MaxTiles; ++I)
    {
        const dtMeshTile* Tile = Mesh.getTile(I);
        if (Tile == nullptr || Tile->header == nullptr)
        {
            continue;
        }
        const FTileInfo& Info = Polygons.TileInfos[static_cast<size_t>(I)];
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
                // The order matters: Other is set only once the reference has been resolved, and
                // the filter reads it.
                if (Link.ref == 0 || dtStatusFailed(Mesh.getTileAndPolyByRef(Link.ref, &OtherTile, &Other)) ||
                    !Passes(*Other))
                {
                    continue;
                }
                const int OtherIndex = static_cast<int>(Mesh.decodePolyIdTile(Link.ref));
                const int32 To = Polygons.TileInfos[static_cast<size_t>(OtherIndex)].FirstPoly +
                                 static_cast<int32>(Mesh.decodePolyIdPoly(Link.ref));
                FRawLink Raw{From, To, {}, {}};
                ComputePortal(*Tile, Poly, Link, Polygons.PolyRefs[static_cast<size_t>(From)], *OtherTile,
                              *Other, Raw.Portal.Left, Raw.Portal.Right);
                Raw.Portal.ToType = Other->getType();
                // The funnel's AppendCrossings passes over portals where this is 0.
                Raw.Portal.AreaChange = Poly.getArea() != Other->getArea() ? 1 : 0;
                for (int K = 0; K < 3; ++K)
                {
                    Raw.Mid[K] = (Raw.Portal.Left[K] + Raw.Portal.Right[K]) * 0.5f;
                }
                if (OtherIndex == I)
                {
                    Local.push_back(Raw);
                    // Counted one place after the polygon, so that the running sum leaves each
                    // polygon's start in its own place.
                    ++Links.ForwardStart[static_cast<size_t>(From) + 1];
                    ++Links.BackwardStart[static_cast<size_t>(To) + 1];
                }
                else
                {
                    // A crossing has one direction: a link back from the other tile makes a
                    // crossing of its own.
                    FNode Node;
                    Node.From = From;
                    Node.To = To;
                    Copy(Node.Pos, Raw.Mid);
                    Node.Portal = Raw.Portal;
                    Crossings.Nodes.push_back(Node);
                }
            }
        }
    }
}
} // namespace

bool CollectLinks(const dtNavMesh& Mesh, const FPolygonTable& Polygons, FLinkTable& Links,
                  FCrossingTable& Crossings)
{
    Links = {};
    Crossings.Nodes.clear();
    const size_t PolyTotal = Polygons.PolyRefs.size();
    Links.ForwardStart.assign(PolyTotal + 1, 0);
    Links.BackwardStart.assign(PolyTotal + 1, 0);
    TArray<FRawLink> Local;
    FindLinks(Mesh, Polygons, Local, Links, Crossings);
    // Links counted 2, 0 and 3 stand as 0, 2, 0, 3 and become 0, 2, 2, 5: polygon 2 owns places 2
    // to 4, and the last value is the total.
    for (size_t I = 0; I < PolyTotal; ++I)
    {
        Links.ForwardStart[I + 1] += Links.ForwardStart[I];
        Links.BackwardStart[I + 1] += Links.BackwardStart[I];
    }
    Links.Forward.resize(Local.size());
    Links.Backward.resize(Local.size());
    // Links are listed by their polygon, tile by tile: a tile's links are one run of LinkPortals.
    const int MaxTiles = Mesh.getMaxTiles();
    Links.TileLinkBase.assign(static_cast<size_t>(MaxTiles), 0);
    for (int I = 0; I < MaxTiles; ++I)
    {
        const FTileInfo& Info = Polygons.TileInfos[static_cast<size_t>(I)];
        Links.TileLinkBase[static_cast<size_t>(I)] = Links.ForwardStart[static_cast<size_t>(Info.FirstPoly)];
        const int32 TileLinks = Links.ForwardStart[static_cast<size_t>(Info.FirstPoly + Info.PolyCount)] -
                                Links.TileLinkBase[static_cast<size_t>(I)];
        // Link indices must stay below NoParent, which ends a walk in the search trees. Checked
        // here, before the indices are narrowed to 16 bits.
        if (TileLinks >= NoParent)
        {
            return false;
        }
    }
    Links.LinkPortals.resize(Local.size());
    // The next free place of each polygon, moved on as links are placed while the starts stay as
    // they are. The total at the end is left out.
    TArray<int32> ForwardAt(Links.ForwardStart.begin(), Links.ForwardStart.end() - 1);
    TArray<int32> BackwardAt(Links.BackwardStart.begin(), Links.BackwardStart.end() - 1);
    const auto LocalOf = [&](int32 Poly)
    { return Poly - Polygons.TileInfos[TileOfPoly(Mesh, Polygons, Poly)].FirstPoly; };
    for (const FRawLink& Raw : Local)
    {
        const int32 Index = ForwardAt[static_cast<size_t>(Raw.From)]++;
        const size_t TileIndex = TileOfPoly(Mesh, Polygons, Raw.From);
        // Counted from the tile's first link: place 43 in a tile whose links start at 40 is link
        // 3.
        const uint16 InTile = static_cast<uint16>(Index - Links.TileLinkBase[TileIndex]);
        FPortal& Portal = Links.LinkPortals[static_cast<size_t>(Index)];
        // The whole portal is copied first, as the copy would overwrite From and To.
        Portal = Raw.Portal;
        Portal.From = static_cast<uint16>(LocalOf(Raw.From));
        Portal.To = static_cast<uint16>(LocalOf(Raw.To));
        FLocalLink& F = Links.Forward[static_cast<size_t>(Index)];
        F.Other = Portal.To;
        F.Link = InTile;
        Copy(F.Mid, Raw.Mid);
        // The backward entry names the polygon the link comes from but keeps the forward link's
        // index, so a search against the links still finds the portal as it is crossed going
        // forward.
        FLocalLink& B = Links.Backward[static_cast<size_t>(BackwardAt[static_cast<size_t>(Raw.To)]++)];
        B.Other = Portal.From;
        B.Link = InTile;
        Copy(B.Mid, Raw.Mid);
    }
    Crossings.NodePoints.resize(Crossings.Nodes.size());
    for (size_t N = 0; N < Crossings.Nodes.size(); ++N)
    {
        // The positions again, by the same index as Nodes: the corridor search takes its estimates
        // from these without reading whole nodes.
        Copy(Crossings.NodePoints[N].data(), Crossings.Nodes[N].Pos);
    }
    return true;
}
} // namespace NavPortals
