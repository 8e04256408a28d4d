// One tic of the level specials: 16 players in special sectors, 1,000
// objects in the air whose sectors carry continuous floor actions (weighed
// each tic, not run) and 1,000 delayed executors counting down, beside a bare loop that reads the same objects'
// sector fields (the reference). And special 411 on a tag of 100 sectors
// beside the bare walk of that tag's sectors.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/z_zone.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/taglist.h"

namespace
{

constexpr std::size_t SECTORS = 200;
constexpr std::size_t OBJECTS = 1000;
constexpr std::size_t DELAYS = 1000;
constexpr mtag_t STOPTAG = 7;

struct Level
{
	std::vector<subsector_t> subsectors;
	std::vector<std::unique_ptr<mobj_t>> objects;
	std::vector<std::unique_ptr<mobj_t>> karts;
	std::vector<line_t> delaylines;
};

// Sectors 0-99 carry STOPTAG; every sector has a continuous floor action
// (set its light level, one sector of tag 1) and the conveyor flag.
Level &MakeLevel()
{
	static Level level = [] {
		Level l;
		P_UnloadLevel();
		udmf = true;
		numsectors = SECTORS;
		numlines = 0;
		sectors = static_cast<sector_t *>(Z_Calloc(SECTORS * sizeof(sector_t), ZT_LEVEL, nullptr));
		l.subsectors.resize(SECTORS);
		for (std::size_t i = 0; i < SECTORS; i++)
		{
			sector_t &s = sectors[i];
			s.ceilingheight = 128 * FRACUNIT;
			s.flags = MSF_FLIPSPECIAL_FLOOR;
			s.specialflags = SSF_CONVEYOR;
			s.action = 467;
			s.args[0] = 1;
			s.args[1] = 200;
			s.activation = SECSPAC_CONTINUOUSSPECIAL | SECSPAC_FLOOR | SECSPAC_FLOORMONSTER;
			Tag_FSet(&s.taglist, i < 100 ? STOPTAG : static_cast<mtag_t>(i == 100 ? 1 : 2));
			l.subsectors[i].sector = &s;
		}
		Taglist_InitGlobalTables();
		auto object = [&](std::size_t i) {
			auto mo = std::make_unique<mobj_t>();
			mo->thinker.function = P_MobjThinker;
			mo->health = 1;
			mo->height = 32 * FRACUNIT;
			mo->flags = MF_ENEMY;
			mo->subsector = &l.subsectors[i % SECTORS];
			mo->z = 16 * FRACUNIT; // in the air: every action is weighed, none runs
			return mo;
		};
		for (std::size_t i = 0; i < OBJECTS; i++)
			l.objects.push_back(object(i));
		for (int32_t p = 0; p < MAXPLAYERS; p++)
		{
			l.karts.push_back(object(p * 7));
			l.karts.back()->flags = 0;
			l.karts.back()->z = 0;
			l.karts.back()->player = &players[p];
			players[p] = player_t{};
			players[p].mo = l.karts.back().get();
			playeringame[p] = 1;
		}
		l.delaylines.resize(DELAYS);
		for (line_t &line : l.delaylines)
		{
			line.special = 401;
			line.executordelay = 1 << 30;
			P_ActivateLinedefExecutor(&line, nullptr, nullptr);
		}
		return l;
	}();
	return level;
}

void BM_SpecialsTic(benchmark::State &state)
{
	Level &level = MakeLevel();
	for (auto _ : state)
	{
		for (int32_t p = 0; p < MAXPLAYERS; p++)
			P_PlayerInSpecialSector(&players[p]);
		for (auto &mo : level.objects)
			P_CheckMobjTouchingSectorActions(mo.get(), true, true);
		P_RunThinkerList(THINK_MAIN);
	}
}
BENCHMARK(BM_SpecialsTic)->Unit(benchmark::kMicrosecond);

// The reference: the same objects, reading the fields the tic tests first.
void BM_BareSectorReads(benchmark::State &state)
{
	Level &level = MakeLevel();
	for (auto _ : state)
	{
		uint32_t sum = 0;
		for (int32_t p = 0; p < MAXPLAYERS; p++)
		{
			const sector_t *s = players[p].mo->subsector->sector;
			sum += s->specialflags + s->damagetype;
		}
		for (auto &mo : level.objects)
		{
			const sector_t *s = mo->subsector->sector;
			sum += s->activation + static_cast<uint32_t>(s->action) + static_cast<uint32_t>(s->floorheight);
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_BareSectorReads)->Unit(benchmark::kMicrosecond);

void BM_StopPlanes411(benchmark::State &state)
{
	MakeLevel();
	int32_t args[NUM_SCRIPT_ARGS] = {STOPTAG};
	for (auto _ : state)
		benchmark::DoNotOptimize(P_ProcessSpecial(nullptr, 411, args, nullptr));
}
BENCHMARK(BM_StopPlanes411);

// The reference: the bare walk over the same tag.
void BM_BareTagWalk(benchmark::State &state)
{
	MakeLevel();
	for (auto _ : state)
	{
		int64_t sum = 0;
		for (std::size_t n = 0;; n++)
		{
			const int32_t index = Tag_Iterate_Sectors(STOPTAG, n);
			if (index < 0)
				break;
			sum += index;
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_BareTagWalk);

} // namespace
