// Map scripts steer the round the same on every machine: a level-start script
// adds two bots, raises a floor, freezes the level a while with a sliding
// ring in it, then ends the level without statistics; traced tic by tic
// through the level ticker for 300 tics to a recorded digest.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "acs/acs_interface.h"
#include "acs/map_script_probe.h"
#include "game/g_game.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "resources/r_skins.h"
#include "support/digest_trace.h"
#include "world/level_specials_fixture.h"

namespace unity_acs_round_flow_digest_test
{
using yrvo::fixtures::RoomSpec;

// Map variables 0 and 1 keep the bots' slots.
const char *const kScripts = "string \"\"\nmapvar 0\nmapvar 1\n"
							 "script 1 type 1\n"
							 " pushnumber 0\n pushnumber 5\n pushnumber 0\n callfunc 3 505\n assignmapvar 0\n"
							 " pushnumber 0\n pushnumber 13\n pushnumber 1\n callfunc 3 505\n assignmapvar 1\n"
							 " lspec5direct 405 1 0 64 8 0\n"
							 " delaydirect 35\n pushnumber 1\n callfunc 1 511\n"
							 " delaydirect 70\n pushnumber 0\n callfunc 1 511\n"
							 " delaydirect 35\n pushnumber 0\n callfunc 1 507\n terminate\n";

class RoundScriptsRun : public LevelSpecialsTest
{
protected:
	static void AddRound(yrvo::test::Digest &d)
	{
		for (int32_t p = 0; p < 4; p++)
		{
			d.Record("player", p);
			d.Add("ingame", playeringame[p]);
			d.Add("bot", players[p].bot);
			d.Add("skin", players[p].skin);
			d.Add("difficulty", players[p].botstate.difficulty);
			d.Add("style", players[p].botstate.style);
			d.Add("exiting", players[p].exiting);
		}
		d.Record("level", 0);
		d.Add("frozen", P_LevelIsFrozen());
		d.Add("exitcountdown", exitcountdown);
		d.Add("skipstats", skipstats);
		d.Add64("floorheight", sectors[0].floorheight);
		d.Add64("ring x", ring->x);
		d.Add64("ring momx", ring->momx);
		d.Add64("bot slot", yrvo::test::MapScriptVar(0));
		d.Add64("second bot slot", yrvo::test::MapScriptVar(1));
	}
	static inline mobj_t *ring = nullptr;
};

TEST_F(RoundScriptsRun, BotsAFreezeAndAnExitGiveTheRecordedDigest)
{
	LoadRooms({RoomSpec{.tag = 1, .ceiling = 256}, RoomSpec{.tag = 2, .ceiling = 256}});
	P_ClearRandom(0x5EED);
	for (int32_t n = 0; n < 2; n++)
		std::snprintf(skins[n].name, sizeof skins[n].name, "%c", 'a' + n);
	numskins = 2;
	ring = PlaceObject(1, 0, MT_RING);
	ring->flags |= MF_NOGRAVITY;
	ring->momx = FRACUNIT / 4;
	yrvo::test::UseMapScripts(kScripts);
	yrvo::test::DigestTrace trace;
	ACS_RunLevelStartScripts();
	std::vector<fixed16_t> ringx;
	for (int tic = 0; tic < 300; tic++)
	{
		P_Ticker(true);
		trace.Tic(AddRound);
		ringx.push_back(ring->x);
	}
	EXPECT_NE(ringx[20], ringx[30]) << "the ring slides";
	EXPECT_EQ(ringx[50], ringx[100]) << "and stands while the level is frozen";
	EXPECT_NE(ringx[150], ringx[160]) << "then slides on";
	EXPECT_EQ(yrvo::test::MapScriptVar(0), 0) << "the first free slot";
	EXPECT_EQ(yrvo::test::MapScriptVar(1), 1);
	EXPECT_TRUE(players[1].bot);
	EXPECT_EQ(players[1].botstate.difficulty, 13);
	EXPECT_FALSE(P_LevelIsFrozen()) << "thawed again";
	EXPECT_EQ(skipstats, 1) << "the exit skips the statistics";
	trace.Finish(AddRound, 0x8ad67f6bf8a3f38eull);
	ring = nullptr;
}

} // namespace unity_acs_round_flow_digest_test
