// Plane drawing and plane lookup.
// Targets: R_DrawPlanes of a 1920 x 1080 view whose floor and ceiling fill
// every row, on one thread, within 1.3x of R_DrawSpan over the same spans in a
// bare loop; on the pool (its workers in "workers") faster than on one thread
// by at least half the number of drawing threads; R_FindPlane of 2,000
// distinct planes within 2x of an std::unordered_map keyed by the same fields.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "console/cvar_table.h"
#include "core/thread_pool.h"
#include "core/z_zone.h"
#include "render/r_data.h"
#include "render/r_draw.h"
#include "render/r_main.h"
#include "render/r_plane.h"
#include "resources/r_textures.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

namespace
{

constexpr int32_t kWidth = 1920, kHeight = 1080;

// A 1920 x 1080 view with its tables, one 64 x 64 flat as level flat 0.
struct Scene
{
	std::vector<uint8_t> screen, flat, base;
	std::vector<fixed16_t> slopes;
	levelflat_t level{};

	Scene() : screen(static_cast<std::size_t>(kWidth) * kHeight * 5), flat(64 * 64), base(64 * 256), slopes(kHeight)
	{
		vid.width = kWidth;
		vid.height = kHeight;
		vid.bytesperpixel = 1;
		vid.pitch = kWidth;
		vid.screenbuf = screen.data();
		V_Init();
		R_InitViewBuffer(kWidth, kHeight);
		viewwidth = kWidth;
		viewheight = kHeight;
		centerx = kWidth / 2;
		centery = kHeight / 2;
		centerxfrac = centerx << FRACBITS;
		centeryfrac = centery << FRACBITS;
		for (int32_t y = 0; y < kHeight; y++)
			slopes[y] = FixedDiv(centerxfrac, std::abs(y - centery) * FRACUNIT + FRACUNIT / 2);
		yslope = slopes.data();
		for (std::size_t i = 0; i < base.size(); i++)
			base[i] = static_cast<uint8_t>(i * 3 + i / 256);
		colormaps = base.data();
		for (int32_t light = 0; light < LIGHTLEVELS; light++)
			for (int32_t z = 0; z < MAXLIGHTZ; z++)
				zlight[light][z] = base.data() + ((light + z / 8) & 31) * 256;
		for (std::size_t i = 0; i < flat.size(); i++)
			flat[i] = static_cast<uint8_t>(i * 7 + i / 64);

		R_AllocateTextures(1);
		auto *texture = static_cast<texture_t *>(Z_Calloc(sizeof(texture_t), ZT_STATIC, nullptr));
		texture->width = texture->height = 64;
		texture->flat = flat.data();
		textures[0] = texture;
		numtextures = 1;
		level.type = LEVELFLAT_TEXTURE;
		level.picture = flat.data();
		level.width = level.height = 64;
		levelflats = &level;
		numlevelflats = 1;
		skyflatnum = -1;
		SCR_SetDrawFuncs();
	}

	// A floor under the horizon and a ceiling over it, together every row.
	static void FillView()
	{
		R_ClearPlanes();
		visplane_t *ceiling = R_CheckPlane(R_FindPlane(64 * FRACUNIT, 0, 160, 0, 0, 0, nullptr, nullptr, nullptr,
											   nullptr, false, false, true, nullptr, 0),
			0, kWidth - 1);
		visplane_t *floor = R_CheckPlane(R_FindPlane(-48 * FRACUNIT, 0, 200, 0, 0, 0, nullptr, nullptr, nullptr,
											 nullptr, false, false, false, nullptr, 0),
			0, kWidth - 1);
		for (int32_t x = 0; x < kWidth; x++)
		{
			ceiling->top[x] = 0;
			ceiling->bottom[x] = static_cast<uint16_t>(centery - 1);
			floor->top[x] = static_cast<uint16_t>(centery);
			floor->bottom[x] = kHeight - 1;
		}
	}
};

Scene &Shared()
{
	static Scene scene;
	return scene;
}

void CountPixels(benchmark::State &state)
{
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kWidth) * kHeight);
}

void BM_DrawPlanesOneThread(benchmark::State &state)
{
	Shared();
	cv_parallelsoftware.value = 0;
	for (auto _ : state)
	{
		Scene::FillView();
		R_DrawPlanes();
		benchmark::ClobberMemory();
	}
	CountPixels(state);
}
BENCHMARK(BM_DrawPlanesOneThread)->Unit(benchmark::kMillisecond);

void BM_DrawPlanesOnThePool(benchmark::State &state)
{
	Shared();
	const std::size_t workers = yrvo::thread_pool_worker_count(std::thread::hardware_concurrency());
	yrvo::g_main_threadpool = std::make_unique<yrvo::ThreadPool>(workers);
	cv_parallelsoftware.value = 1;
	for (auto _ : state)
	{
		Scene::FillView();
		yrvo::g_main_threadpool->begin_sema();
		R_DrawPlanes();
		const yrvo::ThreadPool::Sema sema = yrvo::g_main_threadpool->end_sema();
		yrvo::g_main_threadpool->notify_sema(sema);
		yrvo::g_main_threadpool->wait_sema(sema);
	}
	yrvo::g_main_threadpool.reset();
	state.counters["workers"] = static_cast<double>(workers);
	CountPixels(state);
}
BENCHMARK(BM_DrawPlanesOnThePool)->Unit(benchmark::kMillisecond)->UseRealTime();

// R_DrawSpan over every row of the view, the record filled once.
void BM_BareSpanRows(benchmark::State &state)
{
	Scene &scene = Shared();
	drawspandata_t ds{};
	ds.colormap = scene.base.data();
	ds.source = scene.flat.data();
	ds.srcwidth = ds.srcheight = 64;
	ds.powersoftwo = true;
	R_CheckFlatLength(&ds, 64 * 64);
	ds.xstep = 3000;
	ds.ystep = 1000;
	ds.x1 = 0;
	ds.x2 = kWidth - 1;
	for (auto _ : state)
	{
		for (int32_t y = 0; y < kHeight; y++)
		{
			ds.y = y;
			ds.xfrac = y * 4096;
			ds.yfrac = y * 2048;
			R_DrawSpan(&ds);
		}
		benchmark::ClobberMemory();
	}
	CountPixels(state);
}
BENCHMARK(BM_BareSpanRows)->Unit(benchmark::kMillisecond);

constexpr int32_t kPlanes = 2000;

// The n-th of 2,000 distinct planes: light, picture and height vary.
void PlaneKey(int32_t n, fixed16_t *height, int32_t *flatnum, int32_t *light)
{
	*light = n % 250;
	*flatnum = n / 250;
	*height = (n % 7) * 16 * FRACUNIT;
}

void BM_FindPlane(benchmark::State &state)
{
	Shared();
	R_ClearPlanes();
	for (auto _ : state)
	{
		R_ClearPlanes();
		for (int32_t n = 0; n < kPlanes; n++)
		{
			fixed16_t height;
			int32_t flatnum, light;
			PlaneKey(n, &height, &flatnum, &light);
			benchmark::DoNotOptimize(R_FindPlane(height, flatnum, light, 0, 0, 0, nullptr, nullptr, nullptr, nullptr,
				false, false, false, nullptr, 0));
		}
	}
	state.SetItemsProcessed(state.iterations() * kPlanes);
}
BENCHMARK(BM_FindPlane);

// The same lookups in a hash map keyed by every field R_FindPlane compares.
struct PlaneFields
{
	fixed16_t height, xoffs, yoffs, viewx, viewy, viewz;
	int32_t flatnum, lightlevel, damagetype;
	binangle_t viewangle, flatangle;
	const void *polyobj, *colormap, *slope;
	bool noencore, ripple;
	bool operator==(const PlaneFields &o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};
struct PlaneFieldsHash
{
	std::size_t operator()(const PlaneFields &k) const
	{
		return static_cast<std::size_t>(k.lightlevel + k.flatnum * 3 + k.height * 7);
	}
};

void BM_FindPlaneUnorderedMap(benchmark::State &state)
{
	std::unordered_map<PlaneFields, int32_t, PlaneFieldsHash> map;
	map.reserve(kPlanes);
	for (auto _ : state)
	{
		map.clear();
		for (int32_t n = 0; n < kPlanes; n++)
		{
			PlaneFields key;
			std::memset(&key, 0, sizeof key);
			PlaneKey(n, &key.height, &key.flatnum, &key.lightlevel);
			benchmark::DoNotOptimize(map.try_emplace(key, n).first);
		}
	}
	state.SetItemsProcessed(state.iterations() * kPlanes);
}
BENCHMARK(BM_FindPlaneUnorderedMap);

} // namespace
