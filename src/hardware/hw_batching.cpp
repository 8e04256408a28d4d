/*
 * Records polygons with their render state, then draws them in sorted order so that neighbours
 * with equal state share one draw call. HWR_StartBatching opens a batch, HWR_SetCurrentTexture and
 * HWR_ProcessPolygon fill it, and HWR_RenderBatches sorts an index list, draws and closes it.
 * Outside a batch the same two calls go straight to the driver. The state lives in file-level
 * arrays that keep their memory from one batch to the next, so there can be one open batch at a
 * time.
 */
#include "hardware/hw_batching.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "console/cvar_table.h"
#include "console/cvars.h"
#include "core/i_time.h"
#include "hardware/hw_drv.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_main.h"
#include "screen/screen.h"
#include "sdl/i_system.h"

int32_t ps_hw_numpolys = 0, ps_hw_numverts = 0, ps_hw_numcalls = 0;
int32_t ps_hw_numshaders = 0, ps_hw_numtextures = 0, ps_hw_numpolyflags = 0, ps_hw_numcolors = 0;
uint64_t ps_hw_batchsorttime = 0, ps_hw_batchdrawtime = 0;

namespace
{
constexpr std::size_t kInitialRoom = 65536;

// One recorded polygon. Its vertices are named by their place in unsorted_vertices and not by a
// pointer, because that array can move as it grows.
struct batchpoly_t
{
	FSurfaceInfo surface;
	int32_t first_vertex;
	uint64_t vertex_count;
	uint64_t flags;
	glmiplevel_t *texture;
	glmiplevel_t *brightmap;
	int32_t shader;
	bool horizon;
};

bool currently_batching = false;
glmiplevel_t *current_texture = nullptr;
glmiplevel_t *current_brightmap = nullptr;
std::vector<batchpoly_t> polygons;
// Indices into polygons. Sorting these moves 4 bytes at a time instead of whole records with their
// surfaces.
std::vector<int32_t> order;
std::vector<FPolyVertex> unsorted_vertices;
std::vector<FPolyVertex> final_vertices;
std::vector<uint32_t> final_indices;

// Images are sorted by the driver's name for them, with 0 for no image.
uint32_t Name(const glmiplevel_t *image)
{
	return image ? image->downloaded : 0;
}

// Packs the four bytes into one number. Its order depends on the machine's byte order, which does
// no harm: sorting needs just a consistent order, and equal colours give equal numbers.
uint32_t Colour(const uint8_t rgba[4])
{
	uint32_t value;
	std::memcpy(&value, rgba, sizeof value);
	return value;
}

// Polygons the sort puts first and leaves in recording order among themselves. Horizon polygons
// count here although they may have a texture, which TextureOf still hands to the driver.
bool Untextured(const batchpoly_t &p)
{
	return (p.flags & POLY_NOTEXTURE) || p.horizon;
}

// Negative, zero or positive as a sorts before, with or after b.
template <typename T>
int Compare(T a, T b)
{
	return a < b ? -1 : a > b ? 1 : 0;
}

// Orders by shader first, then textures, flags and surface values, so the state at the front of
// the list changes least often. The value -1 groups the untextured polygons ahead of shaders
// numbered from 0. fade_end is no sort key, but SameSurface compares it, so polygons that differ
// in it alone still get separate draws.
int CompareWithShaders(int32_t ia, int32_t ib)
{
	const batchpoly_t &a = polygons[ia], &b = polygons[ib];
	const int32_t ka = Untextured(a) ? -1 : a.shader, kb = Untextured(b) ? -1 : b.shader;
	if (ka == -1 && kb == -1)
		return Compare(ia, ib);
	int c = Compare(ka, kb);
	if (!c)
		c = Compare(Name(a.texture), Name(b.texture));
	if (!c)
		c = Compare(Name(a.brightmap), Name(b.brightmap));
	if (!c)
		c = Compare(static_cast<uint32_t>(a.flags), static_cast<uint32_t>(b.flags));
	if (!c)
		c = Compare(Colour(a.surface.poly_color), Colour(b.surface.poly_color));
	if (!c)
		c = Compare(Colour(a.surface.tint_color), Colour(b.surface.tint_color));
	if (!c)
		c = Compare(Colour(a.surface.fade_color), Colour(b.surface.fade_color));
	if (!c)
		c = Compare(static_cast<uint32_t>(a.surface.light_level), static_cast<uint32_t>(b.surface.light_level));
	if (!c)
		c = Compare(static_cast<uint32_t>(a.surface.fade_start), static_cast<uint32_t>(b.surface.fade_start));
	if (!c)
		c = Compare(a.surface.directional, b.surface.directional);
	return c;
}

// Without shaders the tint, fade and light values are not used as keys, which lets more polygons
// fall into the same run.
int CompareWithoutShaders(int32_t ia, int32_t ib)
{
	const batchpoly_t &a = polygons[ia], &b = polygons[ib];
	const glmiplevel_t *ta = Untextured(a) ? nullptr : a.texture, *tb = Untextured(b) ? nullptr : b.texture;
	if (!ta && !tb)
		return Compare(ia, ib);
	int c = Compare(Name(ta), Name(tb));
	if (!c)
		c = Compare(static_cast<uint32_t>(a.flags), static_cast<uint32_t>(b.flags));
	if (!c)
		c = Compare(Colour(a.surface.poly_color), Colour(b.surface.poly_color));
	return c;
}

// Tells whether two polygons can share a draw call. Without shaders the polygon colour alone
// decides, so the run is drawn with the surface of its first polygon even where the tints differ.
bool SameSurface(const FSurfaceInfo &a, const FSurfaceInfo &b, bool shaders)
{
	if (Colour(a.poly_color) != Colour(b.poly_color))
		return false;
	if (!shaders)
		return true;
	return Colour(a.tint_color) == Colour(b.tint_color) && Colour(a.fade_color) == Colour(b.fade_color) &&
		a.light_level == b.light_level && a.fade_start == b.fade_start && a.fade_end == b.fade_end &&
		a.directional == b.directional;
}

glmiplevel_t *TextureOf(const batchpoly_t &p)
{
	return (p.flags & POLY_NOTEXTURE) ? nullptr : p.texture;
}
glmiplevel_t *BrightmapOf(const batchpoly_t &p)
{
	return (p.flags & POLY_NOTEXTURE) ? nullptr : p.brightmap;
}

// The texture goes first and its brightmap second, the same order HWR_SetCurrentTexture relies on.
// A null texture is passed on too, so the previous one does not stay bound.
void BindTextures(glmiplevel_t *texture, glmiplevel_t *brightmap)
{
	HWD(SetTexture)(texture);
	if (brightmap)
		HWD(SetTexture)(brightmap);
}

// Copies the polygon into the run and cuts it into a triangle fan around its first vertex, which
// requires a convex polygon. A quad whose vertices land at 10 to 13 gives the triangles 10, 11, 12
// and 10, 12, 13. Fewer than three vertices add no triangle.
void AppendToRun(const batchpoly_t &p)
{
	const uint32_t first = static_cast<uint32_t>(final_vertices.size());
	final_vertices.insert(final_vertices.end(), unsorted_vertices.begin() + p.first_vertex,
		unsorted_vertices.begin() + p.first_vertex + static_cast<std::ptrdiff_t>(p.vertex_count));
	for (uint32_t i = 2; i < p.vertex_count; i++)
		final_indices.insert(final_indices.end(), {first, first + i - 1, first + i});
}

void DrawRun(FSurfaceInfo &surface, uint32_t flags)
{
	HWD(DrawIndexedTriangles)
	(&surface, final_vertices.data(), static_cast<uint32_t>(final_indices.size()), flags, final_indices.data());
	ps_hw_numcalls++;
	// Counts indices, so a quad adds 6 and not 4.
	ps_hw_numverts += static_cast<int32_t>(final_indices.size());
	// Clearing keeps the memory, so the next run fills the arrays without a new allocation.
	final_vertices.clear();
	final_indices.clear();
}

// Walks the sorted list and looks one polygon ahead. The order must not be empty, as the first
// entry supplies the starting state. For two polygons with texture A and one with B, the first two
// are drawn in one call, B is bound, and the third goes out in a second call.
void DrawSorted(bool shaders)
{
	const batchpoly_t *current = &polygons[order[0]];
	int32_t shader = current->shader;
	glmiplevel_t *texture = TextureOf(*current), *brightmap = BrightmapOf(*current);
	uint64_t flags = current->flags;
	FSurfaceInfo surface = current->surface;
	if (shaders)
		HWD(SetShader)(shader);
	BindTextures(texture, brightmap);
	for (std::size_t k = 0; k < order.size(); k++)
	{
		AppendToRun(polygons[order[k]]);
		if (k + 1 == order.size())
		{
			DrawRun(surface, static_cast<uint32_t>(flags));
			break;
		}
		const batchpoly_t &next = polygons[order[k + 1]];
		const bool newshader = shaders && next.shader != shader;
		const bool newtexture = TextureOf(next) != texture || BrightmapOf(next) != brightmap;
		const bool newflags = next.flags != flags;
		const bool newsurface = !SameSurface(next.surface, surface, shaders);
		if (!newshader && !newtexture && !newflags && !newsurface)
			continue;
		// The finished run is drawn before any state changes, since it belongs to the old shader
		// and textures.
		DrawRun(surface, static_cast<uint32_t>(flags));
		if (newshader)
		{
			shader = next.shader;
			HWD(SetShader)(shader);
			ps_hw_numshaders++;
		}
		if (newtexture)
		{
			texture = TextureOf(next);
			brightmap = BrightmapOf(next);
			BindTextures(texture, brightmap);
			ps_hw_numtextures++;
		}
		if (newflags)
		{
			flags = next.flags;
			ps_hw_numpolyflags++;
		}
		if (newsurface)
		{
			surface = next.surface;
			ps_hw_numcolors++;
		}
	}
}
} // namespace

bool HWR_ShadersOn()
{
	return cv_glshaders.value && gl_shadersavailable;
}

bool HWR_IsBatching()
{
	return currently_batching;
}

void HWR_StartBatching()
{
	if (currently_batching)
		I_Error("Repeat call to HWR_StartBatching without HWR_RenderBatches");
	// One capacity stands for all five arrays, as they are reserved together here and given up
	// together in HWR_ResetBatching.
	if (polygons.capacity() < kInitialRoom)
	{
		polygons.reserve(kInitialRoom);
		order.reserve(kInitialRoom);
		unsorted_vertices.reserve(kInitialRoom);
		final_vertices.reserve(kInitialRoom);
		final_indices.reserve(3 * kInitialRoom);
	}
	currently_batching = true;
	// A batch starts with no texture, so one set before this call does not apply to the recorded
	// polygons.
	current_texture = current_brightmap = nullptr;
}

void HWR_SetCurrentTexture(glmiplevel_t *image)
{
	if (!currently_batching)
	{
		if (vid.glavailable == VID_GL_LIBRARY_LOADED && hwdriver.slots[HW_SLOT_SetTexture])
			HWD(SetTexture)(image);
		return;
	}
	if (!image)
		current_texture = current_brightmap = nullptr;
	else if (image->flags & GLTEXF_BRIGHTMAP)
		current_brightmap = image;
	else
	{
		current_texture = image;
		// A new texture drops the old brightmap. A caller with a brightmap therefore sets the
		// texture first and the brightmap after it.
		current_brightmap = nullptr;
	}
}

void HWR_ProcessPolygon(FSurfaceInfo *surface, FPolyVertex *vertices, uint64_t count, uint64_t flags, int32_t shader,
	bool horizon)
{
	if (!currently_batching)
	{
		// Shader 0 leaves the driver's current shader in place.
		if (shader)
			HWD(SetShader)(shader);
		HWD(DrawPolygon)(surface, vertices, static_cast<uint32_t>(count), static_cast<uint32_t>(flags));
		return;
	}
	if (!surface)
		I_Error("Got a null FSurfaceInfo in batching");
	// The surface is copied, so the caller may reuse its own. The start index is the array's size
	// before the vertices are added, so the append has to come second.
	polygons.push_back({*surface, static_cast<int32_t>(unsorted_vertices.size()), count, flags, current_texture,
		current_brightmap, shader, horizon});
	unsorted_vertices.insert(unsorted_vertices.end(), vertices, vertices + count);
}

void HWR_RenderBatches()
{
	if (!currently_batching)
		I_Error("HWR_RenderBatches called without starting batching");
	// Cleared before the early return, so an empty batch is closed as well.
	currently_batching = false;
	if (polygons.empty())
	{
		ps_hw_numpolys = ps_hw_numcalls = 0;
		ps_hw_numshaders = ps_hw_numtextures = ps_hw_numpolyflags = ps_hw_numcolors = 0;
		return;
	}
	ps_hw_numpolys = static_cast<int32_t>(polygons.size());
	ps_hw_numverts = ps_hw_numcalls = 0;
	ps_hw_numshaders = ps_hw_numtextures = ps_hw_numpolyflags = ps_hw_numcolors = 1;
	order.resize(polygons.size());
	std::iota(order.begin(), order.end(), 0);
	const bool shaders = HWR_ShadersOn();
	uint64_t start = I_GetPreciseTime();
	// The last tie-break, the recording order, keeps the draw the same on every run.
	std::sort(order.begin(), order.end(), [shaders](int32_t a, int32_t b) {
		const int c = shaders ? CompareWithShaders(a, b) : CompareWithoutShaders(a, b);
		return c ? c < 0 : a < b;
	});
	ps_hw_batchsorttime = I_GetPreciseTime() - start;
	start = I_GetPreciseTime();
	DrawSorted(shaders);
	polygons.clear();
	unsorted_vertices.clear();
	ps_hw_batchdrawtime = I_GetPreciseTime() - start;
}

void HWR_ResetBatching()
{
	currently_batching = false;
	current_texture = current_brightmap = nullptr;
	// Assigning new vectors gives the memory back, which clear() would not do.
	polygons = std::vector<batchpoly_t>();
	order = std::vector<int32_t>();
	unsorted_vertices = std::vector<FPolyVertex>();
	final_vertices = std::vector<FPolyVertex>();
	final_indices = std::vector<uint32_t>();
	ps_hw_numpolys = ps_hw_numverts = ps_hw_numcalls = 0;
	ps_hw_numshaders = ps_hw_numtextures = ps_hw_numpolyflags = ps_hw_numcolors = 0;
	ps_hw_batchsorttime = ps_hw_batchdrawtime = 0;
}
