// The thinker archive on a generated Race level: 2,000 objects and 200 floor
// movers archived and restored against a memcpy round trip of the same
// records (target: within 2 times); 2,000 unchanged objects' records written
// against writing their object numbers alone (target: within 3 times); and a
// rewind point against one network save of the same level (target: within
// 1.2 times); and 10,000 references to 2,000 objects relinked against
// resolving the same numbers through a std::unordered_map (target: within 2
// times).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_scratch.h"
#include "app/d_startup_settings.h"
#include "console/command.h"
#include "core/savebuffer.h"
#include "core/z_zone.h"
#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "game/g_game.h"
#include "info/info.h"
#include "info/info_gametypes.h"
#include "net/base_race.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/p_saveg.h"
#include "net/p_saveg_local.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "render/r_main.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"
#include "world/p_floor.h"
#include "world/p_setup.h"

namespace
{
constexpr int kObjects = 2000, kMovers = 200;

// The engine and the generated level with four players, once.
void StartOnce()
{
	static const bool started = [] {
		StartEngineQuietly();
		const auto folder = BenchScratch() / "thinker-archive";
		std::filesystem::create_directories(folder);
		yrvo::fixtures::LevelPk3 level;
		level.headerkeys = "TYPEOFLEVEL = Race\n";
		const std::string path = (folder / "level.pk3").string();
		yrvo::fixtures::WriteBytes(path, level.Build());
		W_InitFile(path.c_str(), true, true);
		W_InitFile(YRVO_DATA_DIR "/chars.pk3", true, true);
		P_InitMapData();
		R_InitSkins();
		mainwads = static_cast<uint16_t>(numwadfiles - 1);
		for (int32_t p = 0; p < 4; p++)
			G_AddPlayer(p, p);
		G_SetGametype(G_GetGametypeByName("Race"));
		G_InitNew(false, 1, true, true);
		// No tic runner here: a level still loading is finished first, then the game tic runs and
		// gametic is advanced by hand.
		for (int tic = 0; tic < 2; tic++)
		{
			if (levelloading)
				P_PostLoadLevel();
			G_Ticker(true);
			gametic++;
		}
		return true;
	}();
	(void)started;
}

// 2,000 objects each standing as its own map thing put it and 200 floor movers, in the level's lists.
struct filledlevel_t
{
	// The objects' spawnpoint fields and the global mapthings point into this vector, so it must
	// not grow or be freed while the level is in use.
	std::vector<mapthing_t> things;
	std::vector<mobj_t *> objects;
	std::vector<floormover_t *> movers;
};

// Builds the level on the first call and hands back the same one afterwards, so benchmarks share
// its objects and what one changes the next one sees.
filledlevel_t &Filled()
{
	static filledlevel_t level = [] {
		StartOnce();
		filledlevel_t filled;
		// Sized in full before the loop takes addresses of elements, since growing it later would
		// move them.
		filled.things.resize(kObjects);
		constexpr int16_t kAt = 64; // inside the level's first room
		for (int i = 0; i < kObjects; i++)
		{
			// The object's position is fixed-point and the map thing's is in whole units: 64 *
			// FRACUNIT here and 64 below are the same spot.
			mobj_t *mo = P_SpawnMobj(kAt * FRACUNIT, kAt * FRACUNIT, 0, MT_RING);
			mapthing_t &thing = filled.things[i];
			thing.x = thing.y = kAt;
			thing.type = static_cast<uint16_t>(mobjinfo[MT_RING].doomednum);
			mo->spawnpoint = &thing;
			filled.objects.push_back(mo);
		}
		for (int i = 0; i < kMovers; i++)
		{
			// Zeroed memory, so the mover fields not set below are zero.
			auto *mover = static_cast<floormover_t *>(Z_Calloc(sizeof(floormover_t), ZT_LEVSPEC, nullptr));
			mover->thinker.function = T_MoveFloor;
			// Wraps round when the level has fewer than 200 sectors, so several movers may share
			// one: with 10 sectors, movers 0, 10 and 20 all get sector 0.
			mover->sector = &sectors[i % numsectors];
			mover->speed = FRACUNIT * (i + 1);
			P_AddThinker(THINK_MAIN, &mover->thinker);
			filled.movers.push_back(mover);
		}
		// Returning the struct moves or elides the vector and keeps its heap buffer, so this
		// pointer stays valid after the lambda ends.
		mapthings = filled.things.data(); // the objects' map things, for the records' indices
		nummapthings = filled.things.size();
		return filled;
	}();
	return level;
}

void BM_ObjectRecordsReference(benchmark::State &state)
{
	filledlevel_t &level = Filled();
	std::vector<mobj_t> objects(kObjects);
	std::vector<floormover_t> movers(kMovers);
	for (auto _ : state)
	{
		// One memcpy per record, because the objects are separate allocations and not one array.
		// The raw pointers inside come back unchanged, as nothing else runs between the two
		// passes.
		for (int i = 0; i < kObjects; i++)
			std::memcpy(&objects[i], level.objects[i], sizeof(mobj_t));
		for (int i = 0; i < kMovers; i++)
			std::memcpy(&movers[i], level.movers[i], sizeof(floormover_t));
		benchmark::DoNotOptimize(objects.data());
		for (int i = 0; i < kObjects; i++)
			std::memcpy(level.objects[i], &objects[i], sizeof(mobj_t));
		for (int i = 0; i < kMovers; i++)
			std::memcpy(level.movers[i], &movers[i], sizeof(floormover_t));
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_ObjectRecordsReference);

void BM_ThinkerArchiveRoundTrip(benchmark::State &state)
{
	Filled();
	std::vector<uint8_t> storage(NETSAVEGAMESIZE);
	for (auto _ : state)
	{
		savebuffer_t save;
		P_SaveBufferFromExisting(&save, storage.data(), storage.size());
		// Points at a local of this iteration, so it is set before the archive calls and cleared
		// before save goes out of scope.
		current_savebuffer = &save;
		netsave::ArchiveThinkers(&save);
		// Back to the start of the buffer, where the records just written begin.
		save.p = save.buffer;
		benchmark::DoNotOptimize(netsave::UnArchiveThinkers(&save));
		current_savebuffer = nullptr;
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_ThinkerArchiveRoundTrip);

void BM_ObjectNumbersReference(benchmark::State &state)
{
	Filled();
	std::vector<uint8_t> storage(NETSAVEGAMESIZE);
	for (auto _ : state)
	{
		savebuffer_t save;
		P_SaveBufferFromExisting(&save, storage.data(), storage.size());
		// The list is circular and its head is no object: the walk starts after the head and stops
		// on reaching it again, so an empty list writes nothing. It takes whatever is in the list,
		// not just the objects Filled() spawned.
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
			P_WriteU32(&save, reinterpret_cast<mobj_t *>(th)->mobjnum);
		benchmark::DoNotOptimize(save.p);
	}
}
BENCHMARK(BM_ObjectNumbersReference);

// The writing half of the round trip alone. ArchiveThinkers is the whole archive call, so the
// floor movers are part of its cost too.
void BM_UnchangedObjectRecords(benchmark::State &state)
{
	Filled();
	std::vector<uint8_t> storage(NETSAVEGAMESIZE);
	for (auto _ : state)
	{
		savebuffer_t save;
		P_SaveBufferFromExisting(&save, storage.data(), storage.size());
		current_savebuffer = &save;
		netsave::ArchiveThinkers(&save);
		current_savebuffer = nullptr;
		benchmark::DoNotOptimize(save.p);
	}
}
BENCHMARK(BM_UnchangedObjectRecords);

constexpr int kReferences = 10000;

// The live objects, numbered in list order as a save numbers them.
std::vector<mobj_t *> NumberedObjects()
{
	Filled();
	std::vector<mobj_t *> objects;
	// Thinkers in this list with another function are passed over and take no number, so the
	// numbers run without gaps.
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		if (th->function == P_MobjThinker)
		{
			objects.push_back(reinterpret_cast<mobj_t *>(th));
			// Set after the push, so the first object gets 1 and the last gets objects.size(); 0
			// is not given out.
			objects.back()->mobjnum = static_cast<uint32_t>(objects.size());
		}
	return objects;
}

void BM_ResolveNumbersReference(benchmark::State &state)
{
	const std::vector<mobj_t *> objects = NumberedObjects();
	std::vector<mobj_t *> slots(kReferences);
	for (auto _ : state)
	{
		// Built anew inside the timed loop, so filling the map counts as well as the lookups.
		std::unordered_map<uint32_t, mobj_t *> numbered;
		for (mobj_t *mo : objects)
			numbered.emplace(mo->mobjnum, mo);
		// The remainder plus one stays within 1 to objects.size(), so find() has a match to
		// dereference. With 2,000 objects, i = 300 gives 2100 % 2000 + 1 = 101.
		for (int i = 0; i < kReferences; i++)
			slots[i] = numbered.find(static_cast<uint32_t>(i * 7 % objects.size() + 1))->second;
		benchmark::DoNotOptimize(slots.data());
	}
}
BENCHMARK(BM_ResolveNumbersReference);

void BM_Relink(benchmark::State &state)
{
	const std::vector<mobj_t *> objects = NumberedObjects();
	// Sized once, since PendMobj is handed the addresses of these elements and they must stay put
	// until Relink has run.
	std::vector<mobj_t *> slots(kReferences);
	for (auto _ : state)
	{
		// The same number sequence as in the map reference, so both resolve the same objects in
		// the same order.
		for (int i = 0; i < kReferences; i++)
			netsave::PendMobj(&slots[i], static_cast<uint32_t>(i * 7 % objects.size() + 1), "slot", -1);
		netsave::Relink();
		state.PauseTiming(); // the counted references let go, for the next round
		for (mobj_t *&slot : slots)
			P_SetTarget2(&slot, static_cast<mobj_t *>(nullptr));
		state.ResumeTiming();
	}
}
BENCHMARK(BM_Relink);

void BM_NetworkSave(benchmark::State &state)
{
	StartOnce();
	std::vector<uint8_t> storage(NETSAVEGAMESIZE);
	for (auto _ : state)
	{
		savebuffer_t save;
		// The storage is allocated once outside the loop, and setting up the buffer again makes
		// each save start at its front.
		P_SaveBufferFromExisting(&save, storage.data(), storage.size());
		benchmark::DoNotOptimize(P_SaveNetGame(&save, false));
	}
}
BENCHMARK(BM_NetworkSave);

void BM_RewindPoint(benchmark::State &state)
{
	// Like BM_NetworkSave, this needs only the started level and saves it as it stands, including
	// the objects and movers of Filled() if an earlier benchmark called it.
	StartOnce();
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(CL_SaveRewindPoint(0));
		// Drops the point just made, so rewinds don't pile up from one iteration to the next; the
		// clearing is inside the measured time.
		CL_ClearRewinds();
	}
}
BENCHMARK(BM_RewindPoint);
} // namespace
