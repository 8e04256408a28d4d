// Map scripts changing the map, each against a reference in this file:
// SetSectorProperty on a tag of 1,000 sectors beside a direct walk of the
// tag writing the same field (within 1.5 times); the sound-name lookup of the
// last named slot beside a std::unordered_map of upper-cased names (within
// twice); a tic of 1,000 threads waiting on the movers of their tags beside
// 1,000 direct mover tests (within 1.5 times).
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "acs/acs_environment.h"
#include "acs/acs_interface.h"
#include "acs/acs_callfunc.h"
#include "acs/bench_map_scripts.h"
#include "audio/s_sound.h"
#include "resources/sounds.h"
#include "core/z_zone.h"
#include "world/p_setup.h"
#include "world/taglist.h"

namespace
{
namespace vm = yrvo::acs::vm;

constexpr std::size_t kTagged = 1000;  // sectors 0-999 carry tag 1
constexpr std::size_t kWaiting = 1000; // sectors 1000-1999 carry tags 1000-1999, each with a mover
constexpr mtag_t kSetTag = 1;
constexpr mtag_t kFirstWaitTag = 1000;

const char *const kScripts = "script \"Set\" args 1\n pushnumber 1\n pushnumber 4\n pushscriptvar 0\n"
							 " callfunc 3 5\n terminate\n"
							 "script \"Wait\" args 1\n pushscriptvar 0\n tagwait\n terminate\n";

// A floor mover's stand-in: checkTag only asks whether a sector has one.
thinker_t g_mover{};

void MakeSectors()
{
	static const bool made = [] {
		P_UnloadLevel();
		udmf = true;
		numsectors = kTagged + kWaiting;
		numlines = 0;
		sectors = static_cast<sector_t *>(Z_Calloc(numsectors * sizeof(sector_t), ZT_LEVEL, nullptr));
		for (std::size_t i = 0; i < numsectors; i++)
		{
			sectors[i].ceilingheight = 128 * FRACUNIT;
			if (i < kTagged)
				Tag_FSet(&sectors[i].taglist, kSetTag);
			else
			{
				Tag_FSet(&sectors[i].taglist, static_cast<mtag_t>(kFirstWaitTag + (i - kTagged)));
				sectors[i].floordata = &g_mover;
			}
		}
		Taglist_InitGlobalTables();
		return true;
	}();
	(void)made;
}

void BM_SetSectorPropertyOnATag(benchmark::State &state)
{
	MakeSectors();
	const BenchMapScripts scripts(kScripts);
	int32_t light = 0;
	for (auto _ : state)
	{
		const int32_t args[] = {light++ & 255};
		ACS_ExecuteResult("Set", args, 1, nullptr);
		ACS_Tick(); // the tic takes the ended thread away
		benchmark::DoNotOptimize(sectors[kTagged - 1].lightlevel);
	}
	if (sectors[kTagged - 1].lightlevel != static_cast<int16_t>((light - 1) & 255))
		state.SkipWithError("the script did not write the tag's sectors");
}
BENCHMARK(BM_SetSectorPropertyOnATag);

void BM_ReferenceTagWalk(benchmark::State &state)
{
	MakeSectors();
	int32_t light = 0;
	for (auto _ : state)
	{
		const auto value = static_cast<int16_t>(light++ & 255);
		for (std::size_t n = 0;; n++)
		{
			const int32_t s = Tag_Iterate_Sectors(kSetTag, n);
			if (s < 0)
				break;
			sectors[s].lightlevel = value;
		}
		benchmark::DoNotOptimize(sectors[kTagged - 1].lightlevel);
	}
}
BENCHMARK(BM_ReferenceTagWalk);

std::string Upper(std::string_view text)
{
	std::string upper(text);
	for (char &c : upper)
		c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
	return upper;
}

// The name of the last slot that a search by name finds (the first slot holding its name).
std::string LastNamedSlot()
{
	for (int32_t sfx = NUMSFX - 1; sfx > 0; sfx--)
		if (S_sfx[sfx].name && S_FindSfx(S_sfx[sfx].name) == sfx)
			return S_sfx[sfx].name;
	return {};
}

void BM_SoundNameLookup(benchmark::State &state)
{
	const std::string name = "DS" + Upper(LastNamedSlot());
	int32_t sfx = sfx_None;
	for (auto _ : state)
	{
		yrvo::acs::ACS_FindSound(name, sfx);
		benchmark::DoNotOptimize(sfx);
	}
	if (sfx == sfx_None)
		state.SkipWithError("the last named slot was not found");
}
BENCHMARK(BM_SoundNameLookup);

void BM_ReferenceSoundMap(benchmark::State &state)
{
	std::unordered_map<std::string, int32_t> names;
	for (int32_t sfx = 1; sfx < NUMSFX; sfx++)
		if (S_sfx[sfx].name)
			names.try_emplace(Upper(S_sfx[sfx].name), sfx);
	const std::string name = "DS" + Upper(LastNamedSlot());
	for (auto _ : state)
	{
		const auto found = names.find(Upper(std::string_view(name).substr(2)));
		benchmark::DoNotOptimize(found == names.end() ? sfx_None : found->second);
	}
}
BENCHMARK(BM_ReferenceSoundMap);

void BM_ThreadsWaitingOnMovingTags(benchmark::State &state)
{
	MakeSectors();
	const BenchMapScripts scripts(kScripts);
	for (std::size_t i = 0; i < kWaiting; i++)
	{
		const int32_t args[] = {static_cast<int32_t>(kFirstWaitTag + i)};
		ACS_ExecuteAlways("Wait", args, 1, nullptr, 0, nullptr);
	}
	ACS_Tick(); // every thread reaches its wait
	for (auto _ : state)
		ACS_Tick();
	if (ACSEnv.mapScope().threads().size() != kWaiting)
		state.SkipWithError("the threads did not all wait");
}
BENCHMARK(BM_ThreadsWaitingOnMovingTags);

void BM_ReferenceMoverTests(benchmark::State &state)
{
	MakeSectors();
	for (auto _ : state)
	{
		std::size_t moving = 0;
		for (std::size_t i = 0; i < kWaiting; i++)
		{
			const int32_t s = Tag_Iterate_Sectors(static_cast<mtag_t>(kFirstWaitTag + i), 0);
			moving += s >= 0 && (sectors[s].floordata || sectors[s].ceilingdata);
		}
		benchmark::DoNotOptimize(moving);
	}
}
BENCHMARK(BM_ReferenceMoverTests);

} // namespace
