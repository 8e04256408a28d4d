// Fuzzes the arguments definition files hand the general actions: each input
// record of ten bytes (action, object, var1, var2; a record cut short reads
// zeros) runs an action on one of four objects in a fixture room; the
// objects' own states, picked by the input's first bytes, chain more of those
// actions. The level then runs a few tics, and the tables and the level are
// reset. No argument may crash, hang or reach outside a table. The seeds give
// every action the arguments add-ons get wrong: 0, -1, types 1,710 and 65,535,
// states past the table and the most negative value.
#include <cstdint>
#include <iterator>

#include "info/info.h"

namespace
{

// The general actions, by name.
constexpr const char *kNames[] = {"A_SpawnObjectAbsolute", "A_SpawnObjectRelative", "A_SpawnParticleRelative",
	"A_ChangeAngleRelative", "A_ChangeAngleAbsolute", "A_RollAngle", "A_ChangeRollAngleRelative",
	"A_ChangeRollAngleAbsolute", "A_MoveRelative", "A_MoveAbsolute", "A_Thrust", "A_ZThrust", "A_OrbitVespra",
	"A_KnockBack", "A_PushAway", "A_InstaLoop", "A_Custom3DRotate", "A_ForceStop", "A_HomingChase", "A_SetReactionTime",
	"A_PlayAttackSound", "A_PlaySound", "A_SetRandomTics", "A_ChangeColorRelative", "A_ChangeColorAbsolute", "A_Dye",
	"A_SetObjectFlags", "A_SetObjectFlags2", "A_ToggleFlameJet", "A_GhostMe", "A_SpikeRetract", "A_SetScale",
	"A_FadeOverlay", "A_ChangeHeight", "A_RandomState", "A_RandomStateRange", "A_StateRangeByAngle",
	"A_StateRangeByParameter", "A_SetObjectState", "A_SetObjectTypeState", "A_SearchForPlayers", "A_CheckRandom",
	"A_CheckTargetRings", "A_CheckRings", "A_CheckTotalRings", "A_CheckHealth", "A_CheckRange", "A_CheckHeight",
	"A_CheckTrueRange", "A_CheckThingCount", "A_CheckAmbush", "A_CheckCustomValue", "A_CheckCusValMemo",
	"A_CheckFlags2", "A_InfoState", "A_Repeat", "A_PrepareRepeat", "A_ModuloToState", "A_SetCustomValue",
	"A_UseCusValMemo", "A_RelayCustomValue", "A_CusValAction", "A_DualAction", "A_RemoteAction", "A_FindTarget",
	"A_FindTracer", "A_SetTargetsTarget", "A_LookForBetter", "A_RemoteDamage", "A_RingDrain", "A_ForceWin",
	"A_LinedefExecute", "A_LinedefExecuteFromArg", "A_TNTExplode", "A_MineExplode", "A_MineRange", "A_Boss5BombExplode",
	"A_SmokeTrailer", "A_SpawnFreshCopy", "A_FlameParticle", "A_LightBeamReset", "A_ConnectToGround", "A_DebrisRandom",
	"A_CanarivoreGas", "A_MinecartSparkThink", "A_LavafallRocks", "A_LavafallLava", "A_FallingLavaCheck",
	"A_FireShrink"};
constexpr std::size_t kRecord = 10; // action, object, var1 and var2 (little-endian)

} // namespace

#ifndef YRVO_FUZZ_SEEDS

#include <cctype>
#include <string>
#include <vector>

#include "game/g_game.h"
#include "objects/p_actions.h"
#include "objects/p_enemy.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "resources/deh_tables.h"
#include "state/g_state.h"

#include "map_fuzz.h"

namespace
{

// Their routines, looked up in the action table once.
std::vector<actionfn_t> Routines()
{
	std::vector<actionfn_t> routines;
	for (const char *name : kNames)
	{
		std::string upper(name);
		for (char &c : upper)
			c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
		for (const actionpointer_t &row : actionpointers)
			if (row.name && upper == row.name && row.action)
				routines.push_back(row.action);
	}
	return routines;
}

constexpr mobjtype_t kType = MT_FIRSTFREESLOT;
constexpr int32_t kFirstState = S_FIRSTFREESLOT, kStates = 8, kObjects = 4;
constexpr std::size_t kMostRecords = 48;

// The byte at, or 0 past the end.
uint32_t Byte(const uint8_t *data, std::size_t size, std::size_t at)
{
	return at < size ? data[at] : 0u;
}

// The little-endian word at, bytes past the end read as 0.
int32_t Word(const uint8_t *data, std::size_t size, std::size_t at)
{
	return static_cast<int32_t>(Byte(data, size, at) | Byte(data, size, at + 1) << 8 | Byte(data, size, at + 2) << 16 |
		Byte(data, size, at + 3) << 24);
}

// The objects' states: a loop of eight, each running a routine the input's
// first bytes pick with small arguments, so that the actions calling other
// states' actions find general ones there too.
void MakeStates(const std::vector<actionfn_t> &routines, const uint8_t *data, std::size_t size)
{
	for (int32_t i = 0; i < kStates; i++)
	{
		const uint32_t pick = Byte(data, size, static_cast<std::size_t>(i));
		states[kFirstState + i] = {0, 0, static_cast<int32_t>(1 + pick % 3), routines[pick % routines.size()],
			static_cast<int32_t>(pick % 7) - 3, static_cast<int32_t>(pick / 7), kFirstState + (i + 1) % kStates};
	}
	mobjinfo[kType] = {};
	mobjinfo[kType].doomednum = -1;
	mobjinfo[kType].spawnstate = kFirstState;
	for (int32_t *row : {&mobjinfo[kType].seestate, &mobjinfo[kType].missilestate, &mobjinfo[kType].deathstate})
		*row = kFirstState + 1;
	mobjinfo[kType].spawnhealth = 5;
	mobjinfo[kType].radius = 16 * FRACUNIT;
	mobjinfo[kType].height = 32 * FRACUNIT;
	mobjinfo[kType].speed = 4 * FRACUNIT;
	mobjinfo[kType].flags = MF_SHOOTABLE | MF_SOLID;
}

// Four objects, each aiming at the next and tracing the one after.
std::vector<mobj_t *> SpawnObjects()
{
	std::vector<mobj_t *> objects;
	for (int32_t i = 0; i < kObjects; i++)
		objects.push_back(P_SpawnMobj((16 + 30 * i) * FRACUNIT, (24 + 20 * (i % 2)) * FRACUNIT, 0, kType));
	for (int32_t i = 0; i < kObjects; i++)
	{
		P_SetTarget2(&objects[i]->target, objects[(i + 1) % kObjects]);
		P_SetTarget2(&objects[i]->tracer, objects[(i + 2) % kObjects]);
	}
	return objects;
}

void RunRecords(const std::vector<actionfn_t> &routines, const std::vector<mobj_t *> &objects, const uint8_t *data,
	std::size_t size)
{
	for (std::size_t at = 0, n = 0; at < size && n < kMostRecords; at += kRecord, n++)
	{
		mobj_t *actor = objects[Byte(data, size, at + 1) % kObjects];
		if (P_MobjWasRemoved(actor))
			continue;
		var1 = Word(data, size, at + 2);
		var2 = Word(data, size, at + 6);
		astate = actor->state;
		routines[data[at] % routines.size()](actor);
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	static const std::vector<actionfn_t> routines = Routines();
	map_fuzz::InFixtureRoom([&] {
		MakeStates(routines, data, size);
		// A removed object stays readable until the next tic's walk of the thinkers.
		RunRecords(routines, SpawnObjects(), data, size);
		for (int tic = 0; tic < 3; tic++)
			P_Ticker(true);
	});
	modulothing = 0;
	gamestate = GS_NULL;
	map_fuzz::FreeLevel();
	P_ResetInfo();
	return 0;
}

#else

#include <climits>
#include <string>
#include <vector>

#include "fixtures/archive_builder.h"
#include "seed_main.h"

namespace
{

void Put(std::vector<uint8_t> &out, int32_t word)
{
	for (int shift = 0; shift < 32; shift += 8)
		out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(word) >> shift));
}

// For each action, one record a pair of the arguments add-ons get wrong, on the objects in turn.
void WriteSeeds(const std::filesystem::path &folder)
{
	const int32_t pairs[][2] = {{0, 0}, {-1, -1}, {1710, 65535}, {NUMSTATES, INT_MAX}, {INT_MIN, -1},
		{S_FIRSTFREESLOT, S_FIRSTFREESLOT + 1}, {static_cast<int32_t>(0xFFF8FFF0u), static_cast<int32_t>(0xFFFE0001u)}};
	for (std::size_t action = 0; action < std::size(kNames); action++)
	{
		std::vector<uint8_t> seed;
		seed.reserve(std::size(pairs) * kRecord);
		for (std::size_t i = 0; i < std::size(pairs); i++)
		{
			seed.push_back(static_cast<uint8_t>(action));
			seed.push_back(static_cast<uint8_t>(i));
			Put(seed, pairs[i][0]);
			Put(seed, pairs[i][1]);
		}
		yrvo::fixtures::WriteBytes((folder / ("seed" + std::to_string(action))).string(), seed);
	}
	// Found by the fuzzer: the second state copies the object, whose copy enters
	// it a tic later, in the same tic's walk; it held the tic for minutes.
	yrvo::fixtures::WriteBytes((folder / "self_copier").string(), {0x00, 0xa7, 0x3c, 0x00, 0x02, 0x00});
}

} // namespace

int main(int argc, char **argv)
{
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
