// The whole view loop of the software renderer (walls, planes, sprites with
// their drop shadows, masked walls and 3D floors) against a bare memset and
// memcpy of the same framebuffer, at 320 x 200 and 1920 x 1080, with the pool
// and on the main thread alone, on two levels:
// - MAP01 with its things spawned (the karts and their shadows), in one view
//   and in four split views;
// - a generated level of 200 sectors: a 14 x 14 grid of open cells of
//   stepped and sloped floors, solid, translucent, water and fog 3D floors in
//   a third of them, and 300 sprites with shadows standing about; also seen
//   in four views, where the "maskedlights" counter is the room the light
//   bands of masked walls reached, in entries.
// Targets: a 1920 x 1080 frame on one thread within 30x of the memcpy on
// MAP01, 40x on the generated level; the pool at least 1.5x faster than one
// thread with 2 or more workers (the worker count is the "workers" counter).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "basedata/mapcheck.h"
#include "bench_scratch.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "console/m_argv.h"
#include "core/thread_pool.h"
#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"
#include "fixtures/textmap_writer.h"
#include "game/g_game.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "render/r_main.h"
#include "render/r_segs.h"
#include "rendershot_setup.h"
#include "screen/screen.h"

namespace
{
namespace shot = yrvo::rendershot;
using yrvo::fixtures::Bytes;

constexpr const char *kGeneratedMap = "MAP02";
constexpr int kCells = 14, kCellSize = 128, kSprites = 300;

// ------------------------------------------------------------ the generated level

int CellFloor(int x, int y)
{
	return 16 * ((x * 7 + y * 3) % 4);
}

// Cells by (x * 3 + y) mod 6: 0 solid, 1 translucent, 2 water, 3 fog 3D floor
// (tags 11 to 14), the rest none.
int CellTag(int x, int y)
{
	const int kind = (x * 3 + y) % 6;
	return kind < 4 ? 11 + kind : 0;
}

std::string Num(int value)
{
	return std::to_string(value);
}

// The grid of cells with its shared two-sided walls, then four closed control
// rooms south of it whose first lines hold the 3D-floor specials; player 1
// starts in the south-west cell looking north-east across the grid.
std::string GeneratedTextmap()
{
	using Q = TextmapWriter;
	TextmapWriter text;
	const auto vertex = [](int x, int y) { return x * (kCells + 1) + y; };
	for (int x = 0; x <= kCells; x++)
		for (int y = 0; y <= kCells; y++)
			text.Block("vertex", {{"x", Num(x * kCellSize)}, {"y", Num(y * kCellSize)}});
	int sides = 0;
	const auto side = [&](int sector, bool lower) {
		text.Block("sidedef",
			{{"sector", Num(sector)}, {"texturemiddle", Q::Quote(lower ? "-" : "WALLBRIK")},
				{"texturetop", Q::Quote("WALLSTRP")}, {"texturebottom", Q::Quote("WALLBRIK")}});
		return sides++;
	};
	const auto cell = [](int x, int y) { return x * kCells + y; };
	// A line from (x1, y1) to (x2, y2) in vertex units, its front the sector on
	// its right, its back (or none, -1) on its left.
	const auto line = [&](int x1, int y1, int x2, int y2, int front, int back, const Q::Fields &extra) {
		Q::Fields fields = {{"v1", Num(vertex(x1, y1))}, {"v2", Num(vertex(x2, y2))}};
		fields.push_back({"sidefront", Num(side(front, back >= 0))});
		if (back >= 0)
			fields.insert(fields.end(), {{"sideback", Num(side(back, true))}, {"twosided", "true"}});
		else
			fields.push_back({"blocking", "true"});
		fields.insert(fields.end(), extra.begin(), extra.end());
		text.Block("linedef", fields);
	};
	for (int x = 0; x <= kCells; x++)
		for (int y = 0; y < kCells; y++)
		{
			// Upward lines have their front on the east.
			const int east = x < kCells ? cell(x, y) : -1, west = x > 0 ? cell(x - 1, y) : -1;
			Q::Fields extra;
			if (east >= 0 && west >= 0 && (x + y) % 5 == 0)
				extra = {{"special", "700"}, {"arg0", "1"}}; // the east cell's floor slopes up to the west one's
			if (east >= 0)
				line(x, y, x, y + 1, east, west, extra);
			else
				line(x, y + 1, x, y, west, -1, {});
		}
	for (int y = 0; y <= kCells; y++)
		for (int x = 0; x < kCells; x++)
		{
			// Eastward lines have their front on the south.
			const int south = y > 0 ? cell(x, y - 1) : -1, north = y < kCells ? cell(x, y) : -1;
			if (south >= 0)
				line(x, y, x + 1, y, south, north, {});
			else
				line(x + 1, y, x, y, north, -1, {});
		}
	for (int x = 0; x < kCells; x++)
		for (int y = 0; y < kCells; y++)
		{
			Q::Fields fields = {{"heightfloor", Num(CellFloor(x, y))}, {"heightceiling", Num(y % 3 ? 256 : 224)},
				{"texturefloor", Q::Quote((x + y) % 2 ? "FLATROAD" : "FLATGRAS")},
				{"textureceiling", Q::Quote((x * y) % 7 ? "FLATGRAY" : "F_SKY1")},
				{"lightlevel", Num(160 + 16 * (x % 6))}};
			if (CellTag(x, y))
				fields.push_back({"id", Num(CellTag(x, y))});
			text.Block("sector", fields);
		}
	// The control rooms: bottom and top heights of each slab, and its special.
	const struct
	{
		int bottom, top;
		Q::Fields special;
	} controls[] = {
		{96, 128, {{"special", "100"}, {"arg0", "11"}, {"arg1", "255"}}},
		{64, 80, {{"special", "100"}, {"arg0", "12"}, {"arg1", "128"}}},
		{0, 40, {{"special", "120"}, {"arg0", "13"}, {"arg1", "160"}}},
		{0, 176, {{"special", "202"}, {"arg0", "14"}}},
	};
	const int firstvertex = (kCells + 1) * (kCells + 1);
	for (int k = 0; k < static_cast<int>(std::size(controls)); k++)
	{
		const int x = k * 2 * kCellSize, y = -2 * kCellSize;
		const int corners[4][2] = {{x, y}, {x, y + kCellSize}, {x + kCellSize, y + kCellSize}, {x + kCellSize, y}};
		for (const auto &p : corners)
			text.Block("vertex", {{"x", Num(p[0])}, {"y", Num(p[1])}});
		const int sector = kCells * kCells + k;
		text.Block("sector",
			{{"heightfloor", Num(controls[k].bottom)}, {"heightceiling", Num(controls[k].top)},
				{"texturefloor", Q::Quote("FLATGRAY")}, {"textureceiling", Q::Quote("FLATGRAY")}});
		for (int i = 0; i < 4; i++)
		{
			Q::Fields fields = {{"v1", Num(firstvertex + 4 * k + i)}, {"v2", Num(firstvertex + 4 * k + (i + 1) % 4)},
				{"sidefront", Num(side(sector, false))}, {"blocking", "true"}};
			if (i == 0)
				fields.insert(fields.end(), controls[k].special.begin(), controls[k].special.end());
			text.Block("linedef", fields);
		}
	}
	text.Block("thing", {{"type", "1"}, {"x", "64"}, {"y", "64"}, {"angle", "45"}});
	return text.Text();
}

// The add-on of the generated level: the map with nodes from the node
// builder, its header, and the picture of the sprites standing about.
std::string WriteGeneratedAddon()
{
	const std::filesystem::path work = BenchScratch() / "nodes";
	std::filesystem::create_directories(work);
	const basedata::BuiltMap built = basedata::BuildNodes(kGeneratedMap, GeneratedTextmap(), YRVO_NODEBUILDER,
		work.string());
	yrvo::fixtures::IndexedPicture post{16, 48, 8, 48, {}};
	post.pixels.resize(16 * 48);
	for (int y = 0; y < 48; y++)
		for (int x = 0; x < 16; x++)
			post.at(x, y) = static_cast<int16_t>(x < 2 || x > 13 ? -1 : 180 + (y / 6) % 8);
	yrvo::fixtures::Pk3Builder pk3;
	pk3.File(std::string("maps/") + kGeneratedMap + ".wad",
		   yrvo::fixtures::MapWad(kGeneratedMap, {{"TEXTMAP", built.textmap}, {"ZNODES", built.znodes}}))
		.File("VDL/bench.vdl",
			std::string("LEVEL ") + kGeneratedMap + "\nLEVELNAME = Frame Bench\nTYPEOFLEVEL = Race\n")
		.File("Sprites/THOKA0", yrvo::fixtures::PatchLump(post));
	const std::string path = (BenchScratch() / "framebench.pk3").string();
	pk3.Write(path);
	return path;
}

// 300 posts with shadows over the grid, spread by a fixed stride.
void SpawnSprites()
{
	for (int i = 0; i < kSprites; i++)
	{
		const int along = (i * 37) % (kCells * kCellSize - 64) + 32,
				  across = (i * 101) % (kCells * kCellSize - 64) + 32;
		mobj_t *mo = P_SpawnMobj(along * FRACUNIT, across * FRACUNIT, ONFLOORZ, MT_THOK);
		mo->sprite = SPR_THOK;
		mo->frame = 0;
		mo->tics = -1;
		mo->renderflags = 0;
		mo->radius = 8 * FRACUNIT;
		mo->height = 48 * FRACUNIT;
		mo->shadowscale = FRACUNIT;
	}
}

// ------------------------------------------------------------ the game

shot::Options &GameOptions()
{
	static shot::Options options;
	return options;
}

// The game started once on MAP01 (player 1 at its start, the level's things
// spawned), a few tics in, with the generated level's add-on loaded.
void StartOnce()
{
	static bool started = false;
	if (started)
		return;
	started = true;
	setenv("HOME", BenchScratch().c_str(), 1);
	// The frames are measured without sound: the sound library would leave its
	// runtime folder in the temporary folder.
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	const std::string addon = WriteGeneratedAddon();
	if (chdir(YRVO_DATA_DIR) != 0)
		std::abort();
	shot::Options &options = GameOptions();
	options.map = "MAP01";
	options.tics = 10;
	options.files = {addon};
	static std::vector<std::string> words = shot::GameArguments(options);
	static std::vector<char *> args;
	for (std::string &word : words)
		args.push_back(word.data());
	args.push_back(nullptr);
	myargc = static_cast<int>(words.size());
	myargv = args.data();
	shot::UseSteppedClock();
	shot::StartGame(options, false);
	if (!shot::RunTics(options))
		std::abort();
}

// Moves the session to map with views local players, unless it is there.
void UseLevel(const char *map, int views)
{
	static std::string current = "MAP01";
	static int currentviews = 1;
	if (current == map && currentviews == views)
		return;
	const uint16_t number = G_MapNumber(map);
	if (number >= NEXTMAP_INVALID)
		std::abort();
	G_DeferedInitNew(false, number + 1, 0, static_cast<uint8_t>(views - 1), false);
	shot::Options options = GameOptions();
	options.tics = 20;
	if (!shot::RunTics(options) || gamemap != number + 1)
		std::abort();
	for (int view = 0; view < views; view++)
		if (!players[displayplayers[view]].mo)
			std::abort();
	if (std::strcmp(map, kGeneratedMap) == 0)
		SpawnSprites();
	current = map;
	currentviews = views;
}

void UseSize(int32_t width, int32_t height)
{
	if (vid.width == width && vid.height == height)
		return;
	SCR_SetScreenSize(width, height);
	SCR_Recalc();
	R_ExecuteSetViewSize();
	SCR_SetDrawFuncs();
}

void DrawFrames(benchmark::State &state, const char *map, int views)
{
	StartOnce();
	UseLevel(map, views);
	UseSize(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
	const bool pool = state.range(2) != 0;
	CV_Set(&cv_parallelsoftware, pool ? "On" : "Off");
	R_ResetMaskedLights();
	for (auto _ : state)
	{
		shot::DrawViews();
		benchmark::ClobberMemory();
	}
	CV_Set(&cv_parallelsoftware, "On");
	state.counters["workers"] = pool
		? static_cast<double>(yrvo::thread_pool_worker_count(std::thread::hardware_concurrency()))
		: 0.0;
	state.counters["maskedlights"] = static_cast<double>(R_MaskedLightCapacity());
}

void BM_FrameMap01(benchmark::State &state)
{
	DrawFrames(state, "MAP01", 1);
}
BENCHMARK(BM_FrameMap01)
	->ArgNames({"width", "height", "pool"})
	->ArgsProduct({{320}, {200}, {0, 1}})
	->ArgsProduct({{1920}, {1080}, {0, 1}})
	->Unit(benchmark::kMicrosecond);

void BM_FrameMap01FourViews(benchmark::State &state)
{
	DrawFrames(state, "MAP01", 4);
}
BENCHMARK(BM_FrameMap01FourViews)
	->ArgNames({"width", "height", "pool"})
	->ArgsProduct({{320}, {200}, {0, 1}})
	->ArgsProduct({{1920}, {1080}, {0, 1}})
	->Unit(benchmark::kMicrosecond);

void BM_FrameGenerated(benchmark::State &state)
{
	DrawFrames(state, kGeneratedMap, 1);
}
BENCHMARK(BM_FrameGenerated)
	->ArgNames({"width", "height", "pool"})
	->ArgsProduct({{320}, {200}, {0, 1}})
	->ArgsProduct({{1920}, {1080}, {0, 1}})
	->Unit(benchmark::kMicrosecond);

void BM_FrameGeneratedFourViews(benchmark::State &state)
{
	DrawFrames(state, kGeneratedMap, 4);
}
BENCHMARK(BM_FrameGeneratedFourViews)
	->ArgNames({"width", "height", "pool"})
	->ArgsProduct({{1920}, {1080}, {0, 1}})
	->Unit(benchmark::kMicrosecond);

void BM_Memset(benchmark::State &state)
{
	std::vector<uint8_t> frame(static_cast<std::size_t>(state.range(0) * state.range(1)));
	for (auto _ : state)
	{
		std::memset(frame.data(), static_cast<int>(frame.size() & 0xFF), frame.size());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_Memset)
	->ArgNames({"width", "height"})
	->Args({320, 200})
	->Args({1920, 1080})
	->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State &state)
{
	const auto size = static_cast<std::size_t>(state.range(0) * state.range(1));
	std::vector<uint8_t> from(size, 7), to(size);
	for (auto _ : state)
	{
		std::memcpy(to.data(), from.data(), size);
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_Memcpy)
	->ArgNames({"width", "height"})
	->Args({320, 200})
	->Args({1920, 1080})
	->Unit(benchmark::kMicrosecond);

} // namespace
