// The sorted pass of translucent surfaces: each queued record carries the
// order number the walk gave it (a larger number lies farther away); the pass
// draws the records from the largest number down, and within a run of
// translucent planes the plane farther from the eye height first.
#include "hardware/hw_drawnodes.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "core/i_time.h"
#include "hardware/hw_batching.h"
#include "hardware/hw_drv.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_light.h"
#include "hardware/hw_main.h"
#include "render/r_data.h"
#include "render/r_main.h"

uint64_t ps_hw_nodesorttime = 0, ps_hw_nodedrawtime = 0;

namespace
{

// Both plane-queueing functions fill this by position, so a field added or moved here needs the
// same change in their brace lists.
struct PlaneRecord
{
	const planepoly_t *polygon;
	polyobj_t *polyobject; // a polyobject plane when set
	bool isceiling;
	fixed16_t height;
	int32_t lightlevel;
	const levelflat_t *flat;
	uint8_t alpha;
	sector_t *control;
	uint32_t polyflags;
	customcolormap_t *colormap;
	int32_t order;
};

struct WallRecord
{
	std::array<FPolyVertex, 4> quad;
	FSurfaceInfo surface;
	int32_t texnum, basetexnum;
	uint32_t polyflags;
	bool fogwall;
	int32_t lightlevel;
	customcolormap_t *colormap;
	bool directional;
	int32_t order;
};

struct ItemRecord
{
	void (*draw)(void *);
	void *data;
	int32_t order;
};

// Nodes refer to these queues by index, so nothing may be removed from them between sorting and
// the end of drawing. A record queued while the pass draws has no node and is dropped when the
// queues are cleared.
std::vector<PlaneRecord> planes;
std::vector<WallRecord> walls;
std::vector<ItemRecord> items;

enum class NodeKind : uint8_t
{
	Plane,
	Wall,
	Item
};

struct Node
{
	NodeKind kind;
	std::size_t index;
	int32_t order;
};

// Stored light: the given level only under a fog colormap, else full.
int32_t StoredLight(int32_t lightlevel, const customcolormap_t *colormap)
{
	// Planes get this when they are queued: level 120 stays 120 under a fog colormap and becomes
	// 255 under any other or none. Walls keep the level they were given.
	return colormap && (colormap->flags & CMF_FOG) ? lightlevel : 255;
}

// Polyobject planes, walls and items all end a run, so they keep the place their order number gave
// them.
bool IsLevelPlane(const Node &node)
{
	return node.kind == NodeKind::Plane && !planes[node.index].polyobject;
}

fixed16_t EyeDistance(const Node &node)
{
	// Subtracting in 64 bits keeps heights far apart on either side of zero from overflowing
	// before the absolute value. With the eye at 41, planes at 0 and 64 are 41 and 23 away, so the
	// lower one is drawn first.
	return static_cast<fixed16_t>(std::abs(int64_t{planes[node.index].height} - viewz));
}

std::vector<Node> SortedNodes()
{
	std::vector<Node> nodes;
	nodes.reserve(planes.size() + walls.size() + items.size());
	for (std::size_t i = 0; i < planes.size(); i++)
		nodes.push_back({NodeKind::Plane, i, planes[i].order});
	for (std::size_t i = 0; i < walls.size(); i++)
		nodes.push_back({NodeKind::Wall, i, walls[i].order});
	for (std::size_t i = 0; i < items.size(); i++)
		nodes.push_back({NodeKind::Item, i, items[i].order});
	// This sort leaves equal numbers in no fixed order; the queueing functions avoid ties by
	// advancing drawcount with each record.
	std::sort(nodes.begin(), nodes.end(), [](const Node &a, const Node &b) { return a.order > b.order; });
	// Planes met one after the other: the one farther from the eye height first.
	for (auto run = nodes.begin(); run != nodes.end();)
	{
		// For plane 9, plane 8, wall 7, plane 6, only the first two may change places: no plane
		// moves across the wall.
		auto end = std::find_if_not(run, nodes.end(), IsLevelPlane);
		// The stable sort keeps planes at equal distance in the order of their numbers.
		if (end - run > 1)
			std::stable_sort(run, end, [](const Node &a, const Node &b) { return EyeDistance(a) > EyeDistance(b); });
		// When run stands on something other than a level plane, end equals run, and stepping one
		// past it is what lets the loop advance.
		run = end == run ? end + 1 : end;
	}
	return nodes;
}

void DrawPlane(const PlaneRecord &p)
{
	// A record holds no front sector, so the global is cleared rather than left at an earlier
	// surface's value.
	gl_frontsector = nullptr;
	if (p.polyobject)
		HWR_RenderPolyObjectPlane(p.polyobject, p.isceiling, p.height, p.polyflags, p.lightlevel, p.flat, p.control,
			p.alpha, p.colormap);
	else
		HWR_RenderPlane(nullptr, p.polygon, p.isceiling, p.height, p.polyflags, p.lightlevel,
			(p.polyflags & POLY_NOTEXTURE) ? nullptr : p.flat, p.control, p.alpha, p.colormap);
}

// The record is not const because the lighting is written into its own surface just before
// drawing.
void DrawWall(WallRecord &w)
{
	if (w.polyflags & POLY_NOTEXTURE)
		HWR_SetCurrentTexture(nullptr);
	else
		HWR_GetTexture(w.texnum, w.basetexnum);
	// HWR_Lighting sets all four colour bytes, alpha included, to its own values. Without this
	// copy a wall queued at alpha 128 would be drawn with 255.
	const uint8_t alpha = w.surface.poly_color[3];
	HWR_Lighting(&w.surface, w.lightlevel, w.colormap, w.directional);
	w.surface.poly_color[3] = alpha;
	uint64_t flags = w.polyflags | POLY_MODULATED;
	if (w.polyflags & POLY_PREMULTIPLIED)
		flags |= POLY_DEPTHWRITE;
	if (w.fogwall)
		flags |= POLY_FOGWALL;
	int32_t shader = SHADER_DEFAULT;
	if (HWR_ShadersOn())
	{
		flags |= POLY_SHADERCOLORS;
		shader = w.fogwall ? SHADER_FOG : SHADER_WALL;
	}
	HWR_ProcessPolygon(&w.surface, w.quad.data(), 4, flags, shader, false);
}

} // namespace

// Only pointers to the polygon, flat, sector and colormap are kept, so these must live until the
// pass is drawn. Fog planes are stored without a flat.
void HWR_AddTransparentFloor(const levelflat_t *flat, const planepoly_t *poly, bool isceiling, fixed16_t height,
	uint32_t flags, int32_t lightlevel, uint8_t alpha, sector_t *fofsector, customcolormap_t *colormap, bool fog)
{
	planes.push_back({poly, nullptr, isceiling, height, StoredLight(lightlevel, colormap), fog ? nullptr : flat, alpha,
		fofsector, flags, colormap, drawcount++});
}

// polysector must not be null: it is what sends the record to the polyobject branch of DrawPlane
// and keeps it out of the height sort.
void HWR_AddTransparentPolyobjectFloor(const levelflat_t *flat, polyobj_t *polysector, bool isceiling, fixed16_t height,
	uint32_t flags, int32_t lightlevel, uint8_t alpha, sector_t *fofsector, customcolormap_t *colormap)
{
	planes.push_back({nullptr, polysector, isceiling, height, StoredLight(lightlevel, colormap), flat, alpha, fofsector,
		flags, colormap, drawcount++});
}

// quad must point to at least four vertices; the colormap is kept by pointer and must outlive the
// pass.
void HWR_AddTransparentWall(const FPolyVertex *quad, const FSurfaceInfo *surface, int32_t texnum, int32_t basetexnum,
	uint32_t polyflags, bool fogwall, int32_t lightlevel, customcolormap_t *colormap, bool directional)
{
	WallRecord w{};
	std::copy_n(quad, 4, w.quad.begin());
	w.surface = *surface;
	w.texnum = texnum;
	w.basetexnum = basetexnum;
	w.polyflags = polyflags;
	w.fogwall = fogwall;
	w.lightlevel = lightlevel;
	w.colormap = colormap;
	w.directional = directional;
	w.order = drawcount++;
	walls.push_back(w);
}

void HWR_AddSortedItem(void (*draw)(void *data), void *data)
{
	// A null function queues nothing and uses up no order number.
	if (draw)
		items.push_back({draw, data, drawcount++});
}

bool HWR_HasDrawNodes()
{
	return !planes.empty() || !walls.empty() || !items.empty();
}

void HWR_RenderDrawNodes()
{
	// With nothing queued, the node count and both times keep the values of the last pass that
	// drew something.
	if (!HWR_HasDrawNodes())
		return;
	const uint64_t sortstart = I_GetPreciseTime();
	const std::vector<Node> nodes = SortedNodes();
	ps_numdrawnodes = static_cast<int32_t>(nodes.size());
	ps_hw_nodesorttime = I_GetPreciseTime() - sortstart;
	const uint64_t drawstart = I_GetPreciseTime();
	// Transform and shader are set once here, not again for each node by this loop.
	HWD(SetTransform)(&atransform);
	HWD(SetShader)(SHADER_DEFAULT);
	for (const Node &node : nodes)
		switch (node.kind)
		{
		case NodeKind::Plane: DrawPlane(planes[node.index]); break;
		case NodeKind::Wall: DrawWall(walls[node.index]); break;
		case NodeKind::Item: items[node.index].draw(items[node.index].data); break;
		}
	ps_hw_nodedrawtime = I_GetPreciseTime() - drawstart;
	planes.clear();
	walls.clear();
	items.clear();
}

void HWR_ResetDrawNodes()
{
	// Assigning a new vector gives up the storage, which clear() would keep.
	planes = std::vector<PlaneRecord>();
	walls = std::vector<WallRecord>();
	items = std::vector<ItemRecord>();
	ps_hw_nodesorttime = ps_hw_nodedrawtime = 0;
}
