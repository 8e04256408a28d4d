// The server browser's sort and the add-ons browser's refresh.
//   M_SortServerList of a full list (the master server's 126 servers) in each
//   of the seven orders: within 1.5x of std::stable_sort with the same key.
//   Reading a 5,000-file add-ons folder and filtering it by a search text:
//   within 2x of std::filesystem::directory_iterator plus a case-folded
//   substring test over the same folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench_scratch.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "menus/k_menu_online.h"
#include "net/d_serverlist.h"
#include "resources/filesrch.h"

namespace
{
// Times two engine paths beside standard-library versions fed the same data. For the sort, a
// fixed-seed generator fills one master array, and each pass copies it into the list to be sorted:
// the global serverlist ordered through cv_serversort, or a local array ordered through Less. An
// index into kOrders is at once the benchmark argument, the case in Less and the label, so the
// three must keep the same sequence. For the add-ons, both sides read one folder made on first
// use, the engine's side through global menu path and search state set up before its loop.
const char *const kOrders[] = {"Recommended", "Ping", "AVG. Power Level", "Most Players", "Least Players",
	"Max Player Slots", "Gametype"};
// Mixed capitals make case folding matter: by plain byte order "battle" would land after "Tag",
// while strcasecmp puts it first.
const char *const kGametypes[] = {"Race", "battle", "Prisons", "special", "Tag"};

serverlistentry_t generated[MAXSERVERLIST];

void Generate()
{
	// The fixed seed gives the same entries on each call, so both benchmarks sort identical input.
	std::mt19937 random(7);
	for (std::size_t i = 0; i < MAXSERVERLIST; i++)
	{
		serverlistentry_t &e = generated[i];
		e = {};
		std::snprintf(e.servername, sizeof e.servername, "Server %u", static_cast<unsigned>(random() % 500));
		std::snprintf(e.gametypename, sizeof e.gametypename, "%s", kGametypes[random() % 5]);
		e.time = random() % 300;
		e.numberofplayer = static_cast<uint8_t>(random() % 17);
		e.maxplayer = static_cast<uint8_t>(8 + random() % 9);
		// About a third of the servers get -1, the rest 0 to 9998.
		e.avgpwrlv = static_cast<int16_t>(random() % 3 ? random() % 9999 : -1);
	}
}

// The same keys as the browser's orders, ties to the lower ping.
bool Less(int32_t order, const serverlistentry_t &a, const serverlistentry_t &b)
{
	// An empty server counts as 17, one above the generated maximum of 16, so it sorts last: 3
	// players against none gives 3 - 17 = -14, and the server with 3 comes first.
	const auto players = [](const serverlistentry_t &e) { return e.numberofplayer ? e.numberofplayer : 17; };
	int32_t c = 0;
	switch (order)
	{
	case 0: c = players(a) - players(b); break;
	case 1: c = a.time != b.time ? (a.time < b.time ? -1 : 1) : std::strcmp(a.servername, b.servername); break;
	case 2: c = a.avgpwrlv - b.avgpwrlv; break;
	case 3: c = b.numberofplayer - a.numberofplayer; break;
	case 4: c = a.numberofplayer - b.numberofplayer; break;
	case 5: c = b.maxplayer - a.maxplayer; break;
	default: c = strcasecmp(a.gametypename, b.gametypename); break;
	}
	return c ? c < 0 : a.time < b.time;
}

void BM_SortServerList(benchmark::State &state)
{
	// The static initialiser runs once for all seven orders, and before the variable is first set
	// below.
	static const bool ready = (CV_RegisterVar(&cv_serversort), Generate(), true);
	(void)ready;
	const int32_t order = static_cast<int32_t>(state.range(0));
	CV_StealthSet(&cv_serversort, kOrders[order]);
	for (auto _ : state)
	{
		// The sort works in place, so without a fresh copy later passes would time already sorted
		// input. The reference pays for the same copy.
		std::copy(std::begin(generated), std::end(generated), serverlist);
		serverlistcount = MAXSERVERLIST;
		M_SortServerList();
		benchmark::DoNotOptimize(serverlist[0].time);
	}
	state.SetLabel(kOrders[order]);
}
BENCHMARK(BM_SortServerList)->DenseRange(0, 6);

void BM_SortReference(benchmark::State &state)
{
	Generate();
	const int32_t order = static_cast<int32_t>(state.range(0));
	serverlistentry_t list[MAXSERVERLIST];
	for (auto _ : state)
	{
		std::copy(std::begin(generated), std::end(generated), list);
		std::stable_sort(std::begin(list), std::end(list),
			[order](const serverlistentry_t &a, const serverlistentry_t &b) { return Less(order, a, b); });
		benchmark::DoNotOptimize(list[0].time);
	}
	state.SetLabel(kOrders[order]);
}
BENCHMARK(BM_SortReference)->DenseRange(0, 6);

// A folder of 5,000 add-ons, made once.
const std::filesystem::path &Folder()
{
	static const std::filesystem::path folder = [] {
		std::filesystem::path path = BenchScratch() / "addons";
		std::filesystem::create_directories(path);
		for (int32_t i = 0; i < 5000; i++)
		{
			char name[64];
			// Multiples of 3 become "kart", and even numbers "wad": 1002 gives kart_1002.wad.
			std::snprintf(name, sizeof name, "%s_%04d.%s", i % 3 ? "Track" : "kart", i, i % 2 ? "pk3" : "wad");
			const std::filesystem::path file = path / name;
			if (!std::filesystem::exists(file))
				std::ofstream(file) << "x";
		}
		return path;
	}();
	return folder;
}

void BM_AddonsRefresh(benchmark::State &state)
{
	static const bool ready = (CV_RegisterVar(&cv_addons_search_case), CV_RegisterVar(&cv_dummyaddonsearch), true);
	(void)ready;
	const std::string base = Folder().string() + "/";
	std::snprintf(menupath, sizeof menupath, "%s", base.c_str());
	menudepthleft = MENUDEPTH - 1;
	// The offset just past the trailing slash of the base path.
	menupathindex[menudepthleft] = base.size();
	preparefilemenu(false, false);
	const char search[] = "KART_1";
	// The first byte holds the text's length, 6 without the terminator; the text and its
	// terminator follow from index 1.
	menusearch[0] = static_cast<char>(sizeof search - 1);
	std::memcpy(menusearch + 1, search, sizeof search);
	// The browser's refresh: the folder read again, the search text kept and applied.
	for (auto _ : state)
	{
		preparefilemenu(true, false);
		benchmark::DoNotOptimize(sizedirmenu);
	}
	closefilemenu(true);
}
BENCHMARK(BM_AddonsRefresh)->Unit(benchmark::kMillisecond);

void BM_AddonsRefreshReference(benchmark::State &state)
{
	for (auto _ : state)
	{
		std::size_t found = 0;
		for (const auto &entry : std::filesystem::directory_iterator(Folder()))
		{
			std::string name = entry.path().filename().string();
			// The cast keeps bytes above 127 from reaching toupper as negative values, which is
			// undefined.
			for (char &c : name)
				c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
			// Zero-padded numbers limit matches to multiples of 3 from 1002 to 1998, so 333 files
			// are found.
			found += name.find("KART_1") != std::string::npos;
		}
		benchmark::DoNotOptimize(found);
	}
}
BENCHMARK(BM_AddonsRefreshReference)->Unit(benchmark::kMillisecond);
} // namespace
