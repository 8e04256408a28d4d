// The level start: its order of calls, what a network save and a reload leave
// out, its fatal errors, the minimap frame, loop end points, polyobjects,
// starts, the level's tune and the paths it refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "acs/acs_interface.h"
#include "acs/map_script_probe.h"
#include "resources/p_mapheader.h"
#include "resources/sounds.h"
#include "audio/music.h"
#include "audio/s_musicdef.h"
#include "game/p_setup_level.h"
#include "hud/k_hud.h"
#include "hud/k_director.h"
#include "level_test_util.h"
#include "console/console.h"
#include "core/i_time.h"
#include "math/m_bbox.h"
#include "game/f_finale.h"
#include "game/f_wipe.h"
#include "game/m_cond.h"
#include "net/d_net.h"
#include "net/d_netxcmd.h"
#include "support/engine_states.h"
#include "net/d_clisrv.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_mobj.h"
#include "race/k_waypoint.h"
#include "race/waypoint_fixture.h"
#include "render/r_fps.h"
#include "render/r_sky.h"
#include "support/scoped_value.h"
#include "world/p_polyobj.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"

namespace unity_world_level_start_test
{

using testing::HasSubstr;
using testing::Not;

namespace
{

using namespace level_test;

class LevelStart : public LevelTest
{
protected:
	bool Load(bool fromnetsave = false, bool reloading = false)
	{
		CallTrace_Start();
		const bool loaded = Logged([&] { return P_LoadLevel(fromnetsave, reloading); });
		CallTrace_Stop();
		return loaded;
	}
	static std::vector<std::string> Calls() { return CallTrace_Calls(); }
	static bool Called(const char *name)
	{
		const auto &calls = CallTrace_Calls();
		return std::find(calls.begin(), calls.end(), name) != calls.end();
	}
	static std::string Thing(int type, int x, int y, int tid = 0, int arg0 = 0)
	{
		return "thing { type = " + std::to_string(type) + "; x = " + std::to_string(x) +
			".0; y = " + std::to_string(y) + ".0; id = " + std::to_string(tid) + "; arg0 = " + std::to_string(arg0) +
			"; }\n";
	}
	// The level's objects in spawn order.
	static std::vector<mobj_t *> Objects()
	{
		std::vector<mobj_t *> found;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
			if (th->function == P_MobjThinker)
				found.push_back(reinterpret_cast<mobj_t *>(th));
		return found;
	}
	// Whether the objects' entries fill the interpolation list from its start.
	static bool FillTheInterpolationList(const std::vector<mobj_t *> &objects)
	{
		std::vector<uint32_t> indices;
		for (const mobj_t *mo : objects)
			indices.push_back(mo->interpindex);
		std::sort(indices.begin(), indices.end());
		for (std::size_t i = 0; i < indices.size(); i++)
			if (indices[i] != i)
				return false;
		return true;
	}
	static LevelPk3 WithThings(const std::string &things)
	{
		LevelPk3 level;
		level.text.Raw(things);
		return level;
	}
};

std::size_t Occurrences(const std::string &text, const std::string &part)
{
	std::size_t count = 0;
	for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
		count++;
	return count;
}

// A fresh level in the level state, renderer off, no encore: every step in order.
TEST_F(LevelStart, FreshLevelRunsEveryStepInOrder)
{
	LevelPk3 level;
	level.headerkeys = "MUSIC = TUNEA\n";
	StartWith(level);
	cursongcredit.text = "shown";
	yrvo::music::g_tunes.applied_level_volume = 40;
	static char decoded;
	S_sfx[sfx_thok].data = &decoded; // a sound the last level decoded
	K_AddMessage("last level's objective", false, true);
	K_AddMessage("last level's news", false, false);
	K_ToggleDirector(1, true);
	g_directorinfo[1].attacktimer = 20;
	ASSERT_TRUE(Load()) << log;
	EXPECT_EQ(S_sfx[sfx_thok].data, nullptr) << "the level frees the decoded sounds";
	EXPECT_TRUE(K_MessageState(0).queue.empty()) << "the new runtime clears the announcer's lines";
	EXPECT_EQ(K_MessageState(0).persistent_text, "");

	// The players' rebirth, the last level's lists, its waypoint graph and the
	// try-move state are checked by their effects (FreshLevelRebornsItsPlayersAndEmptiesTheLastLevelsLists).
	EXPECT_TRUE(Calls().empty());
	EXPECT_FALSE(K_DirectorIsEnabled(1)) << "the level starts every view's director off";
	EXPECT_EQ(g_directorinfo[1].attacktimer, 0);
	EXPECT_EQ(g_directorinfo[1].cooldown, DirectorInfo::kCooldown);
	EXPECT_TRUE(levelloading) << "the first tic's post-load clears it";
	EXPECT_STREQ(maplumpname, "MAP01");
	EXPECT_EQ(curmapvirt, nullptr) << "the map's lumps are closed at the end";
	EXPECT_STREQ(Music_Song("level"), "TUNEA");
	EXPECT_EQ(cursongcredit.text, "") << "the last song's credit goes";
	EXPECT_EQ(yrvo::music::g_tunes.level_volume, 100) << "the level volume fades back";
	EXPECT_TRUE(yrvo::music::g_tunes.level_volume_fade);
	EXPECT_STREQ(levelskytexture, "SKY1");
	EXPECT_EQ(numsectors, 1u);
	EXPECT_EQ(players[15].lives, 3);
}

// Every player is reborn (keeping the shrink cheat asked for), the last
// level's thing IDs, interpolated objects and moving-plane records are gone,
// the try-move state is released, the map's best time is kept for the round
// and the players take the tic's commands.
TEST_F(LevelStart, FreshLevelRebornsItsPlayersAndEmptiesTheLastLevelsLists)
{
	StartWith(WithThings(Thing(600, 32, 32)));
	ASSERT_TRUE(Load()) << log;
	// The last level's leftovers.
	mobj_t *old = P_SpawnMobj(0, 0, 0, MT_RING);
	P_SetThingTID(old, 7);
	ASSERT_EQ(P_FindMobjFromTID(7, nullptr, nullptr), old);
	thinker_t mover{};
	R_CreateInterpolator_SectorPlane(&mover, &sectors[0], false);
	ASSERT_EQ(levelinterpolators_len, 1u);
	for (player_t &player : players)
		player.flashing = 5;
	players[2].pflags |= PF_SHRINKME;
	players[3].pflags |= PF_SHRINKACTIVE; // the cheat asked for no more
	mapheaderinfo[0]->records.timeattack_besttime = 1234;
	yrvo::test::JoinPlayer(0);
	netcmds[gametic % BACKUPTICS][0].forwardmove = 25;
	// The last level's waypoint graph, two waypoints of a state that lasts.
	const int32_t lasting = S_FIRSTFREESLOT + 702;
	const mobjinfo_t savedrow = mobjinfo[MT_WAYPOINT];
	const state_t savedstate = states[lasting];
	states[lasting] = state_t{0, 0, -1, nullptr, 0, 0, lasting};
	yrvo::test::MakeWaypointRow(mobjinfo[MT_WAYPOINT], lasting);
	yrvo::test::SpawnWaypoints({{16, 16, 0, 1, 2, yrvo::test::WP_FINISH}, {48, 48, 0, 2, 1}});
	mobjinfo[MT_WAYPOINT] = savedrow;
	states[lasting] = savedstate;
	ASSERT_TRUE(K_SetupWaypointList());
	ASSERT_NE(K_GetCircuitLength(), 0u);
	players[1].currentwaypoint = players[1].nextwaypoint = K_GetWaypointFromIndex(0);

	ASSERT_TRUE(Load()) << log;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		EXPECT_EQ(players[i].flashing, 0) << i;
	EXPECT_NE(players[2].pflags & PF_SHRINKACTIVE, 0u);
	EXPECT_EQ(players[3].pflags & PF_SHRINKACTIVE, 0u);
	EXPECT_EQ(P_FindMobjFromTID(7, nullptr, nullptr), nullptr);
	EXPECT_EQ(levelinterpolators_len, 0u);
	EXPECT_EQ(K_GetNumWaypoints(), 0u) << "the last level's waypoint graph is dropped";
	EXPECT_EQ(K_GetFinishLineWaypoint(), nullptr);
	EXPECT_EQ(K_GetCircuitLength(), 0u);
	EXPECT_EQ(players[1].currentwaypoint, nullptr);
	EXPECT_EQ(players[1].nextwaypoint, nullptr);
	const std::vector<mobj_t *> objects = Objects();
	EXPECT_EQ(objects.size(), 5u) << "the row of rings";
	EXPECT_TRUE(FillTheInterpolationList(objects));
	EXPECT_EQ(g_tm.thing, nullptr);
	EXPECT_EQ(oldbest, 1234);
	EXPECT_EQ(players[0].cmd.forwardmove, 25);
}

// What the level's own steps leave: the last level's quakes and tube
// waypoints gone, the header's gravity, the specials' flags after their
// reset, the slope after the slope list's reset, and the line only a network
// game keeps cleared once the map things are in.
TEST_F(LevelStart, FreshLevelSetsUpItsSpecialsAndSlopes)
{
	LevelPk3 level;
	const yrvo::fixtures::RoomMap triangle = yrvo::fixtures::TriangleRoom();
	level.text = triangle.text;
	level.nodes = triangle.nodes;
	level.text.Set("vertex", 1, "zfloor", "64");
	level.text.Set("sector", 0, "gravityflip", "true");
	level.text.Set("linedef", 0, "special", "443");
	level.text.Set("linedef", 0, "netonly", "true");
	level.headerkeys = "GRAVITY = 0.25\n";
	StartWith(level);
	P_StartQuake(10, FRACUNIT, 0, nullptr);
	mobj_t waypoint{};
	P_AddTubeWaypoint(3, 0, &waypoint);
	ASSERT_NE(g_quakes, nullptr);
	ASSERT_TRUE(Load()) << log;

	EXPECT_EQ(g_quakes, nullptr);
	EXPECT_EQ(P_GetFirstTubeWaypoint(3), nullptr);
	EXPECT_EQ(numtubewaypoints[3], 0);
	EXPECT_EQ(gravity, FRACUNIT / 4);
	EXPECT_TRUE(CheckForReverseGravity);
	ASSERT_EQ(numsectors, 1u);
	EXPECT_NE(sectors[0].f_slope, nullptr);
	EXPECT_EQ(slopecount, 1);
	EXPECT_EQ(lines[0].special, 0);
}

TEST_F(LevelStart, NetworkSaveAndReloadLeaveTheirStepsOut)
{
	LevelPk3 level;
	level.headerkeys = "MUSIC = TUNEA\n";
	StartWith(level);
	yrvo::test::UseRenderMode(render_soft);
	yrvo::test::UseAttackMode(1); // ghosts would load
	yrvo::test::JoinPlayer(0);
	struct Case
	{
		bool fromnetsave, reloading;
		std::vector<const char *> absent;
		bool loading;
	};
	const Case cases[] = {
		{false, false, {}, true},
		{true, false, {}, false},
		{true, true, {"Music_ResetLevelVolume"}, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.fromnetsave * 10 + c.reloading);
		Music_Reset();
		// A title card left asked for, and a command waiting in the tic.
		WipeStageTitle = true;
		netcmds[gametic % BACKUPTICS][0].forwardmove = 25;
		ASSERT_TRUE(Load(c.fromnetsave, c.reloading)) << log;
		for (const char *name : c.absent)
			EXPECT_FALSE(Called(name)) << name;
		EXPECT_EQ(WipeStageTitle, c.reloading) << "the card is decided again (none in an attack) unless reloading";
		EXPECT_EQ(players[0].cmd.forwardmove, c.fromnetsave ? 0 : 25) << "a network save brings its own commands";
		// Time attack plays the tune without syncing it to the level time.
		EXPECT_STREQ(Music_Song("level_nosync"), c.fromnetsave ? "" : "TUNEA");
		EXPECT_EQ(levelloading, c.loading);
	}
}

// An attack run started again holds the pause key for three tics; the retry
// is over once the level is in.
TEST_F(LevelStart, ARetriedAttackHoldsThePauseKey)
{
	StartWith(LevelPk3{});
	yrvo::test::UseAttackMode(1);
	for (bool retried : {false, true})
	{
		SCOPED_TRACE(retried);
		pausedelay = 0;
		if (retried)
			G_SetRetryFlag();
		ASSERT_TRUE(Load()) << log;
		EXPECT_EQ(pausedelay, retried ? -3 : 0);
		EXPECT_FALSE(G_GetRetryFlag());
	}
}

TEST_F(LevelStart, MissingMapIsFatal)
{
	StartWith(LevelPk3{});
	mapheaderinfo[0]->maplump = -1;
	EXPECT_DEATH(P_LoadLevel(false, false), "Map MAP01 not found.");
}

TEST_F(LevelStart, ColourRemapMustHold256Bytes)
{
	for (std::size_t size : {255u, 257u})
	{
		Reset();
		LevelPk3 level;
		level.maplumps = {{"ENCORE", Bytes(size, 1)}};
		StartWith(level);
		yrvo::test::UseEncore(true, true);
		EXPECT_DEATH(P_LoadLevel(false, false),
			"MAP01: ENCORE lump is not 256 bytes \\(actual size " + std::to_string(size) + " bytes\\)");
	}
	Reset();
	LevelPk3 level;
	level.maplumps = {{"ENCORE", Bytes(256, 1)}, {"TWEAKMAP", Bytes(3, 1)}};
	StartWith(level);
	yrvo::test::UseEncore(true, true);
	EXPECT_TRUE(Load()) << "a remap of 256 bytes, the other one not used";
}

TEST_F(LevelStart, MinimapBoundsMustBeTwo)
{
	for (int count : {1, 3})
	{
		Reset();
		std::string things;
		for (int i = 0; i < count; i++)
			things += Thing(770, 10 * i, 10 * i);
		StartWith(WithThings(things));
		EXPECT_DEATH(P_LoadLevel(false, false),
			std::string("P_InitMinimapInfo: Too ") + (count == 1 ? "few" : "many") +
				" minimap helper objects! \\(found " + std::to_string(count) + " of mapthingnum 770, should have 2\\)");
	}
}

TEST_F(LevelStart, MinimapFrameFromBoundsOrTheMap)
{
	struct Case
	{
		std::string things;
		int32_t minx, miny, maxx, maxy;
	};
	const Case cases[] = {
		{"", 0, 0, 128, 128},
		{Thing(770, 1600, 800) + Thing(770, 0, 0), 0, 0, 1600, 800},
		{Thing(770, 0, 800) + Thing(770, 1600, 0), 0, 0, 1600, 800},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.things);
		Reset();
		StartWith(WithThings(c.things));
		ASSERT_TRUE(Load()) << log;
		EXPECT_EQ(minimapinfo.min_x, c.minx);
		EXPECT_EQ(minimapinfo.min_y, c.miny);
		EXPECT_EQ(minimapinfo.max_x, c.maxx);
		EXPECT_EQ(minimapinfo.max_y, c.maxy);
		EXPECT_EQ(minimapinfo.map_w, c.maxx - c.minx);
	}
	// 1600 by 800: the width fills the 100 pixels, the height half of them.
	EXPECT_EQ(minimapinfo.minimap_w, 100);
	EXPECT_EQ(minimapinfo.minimap_h, 50);
	EXPECT_EQ(minimapinfo.zoom, 4096 - 4096 / 20);
	EXPECT_EQ(minimapinfo.offs_x, FixedMul(minimapinfo.zoom, 800 * FRACUNIT));
}

TEST_F(LevelStart, LoopEndPointsPairInAnyOrder)
{
	struct Case
	{
		std::string things;
		int lines;
	};
	const Case cases[] = {
		{Thing(2020, 0, 0, 5, 1) + Thing(2020, 8, 0, 3, 0) + Thing(2020, 16, 0, 5, 1) + Thing(2020, 24, 0, 3, 0), 2},
		{Thing(2020, 0, 0, 3, 0) + Thing(2020, 8, 0, 3, 1) + Thing(2020, 16, 0, 3, 0), 1},
		{Thing(2020, 0, 0, 1, 0) + Thing(2020, 8, 0, 2, 0), 0},
	};
	for (const Case &c : cases)
	{
		Reset();
		StartWith(WithThings(c.things));
		// A line's items are spaced by their diameter: with the type's radius
		// made 0 here, one item a line; the end points themselves spawn nothing.
		const mobjtype_t type = P_GetMobjtype(MT_LOOPENDPOINT_NUM);
		mobjinfo[type].radius = 0;
		ASSERT_TRUE(Load()) << log;
		const std::vector<mobj_t *> objects = Objects();
		EXPECT_EQ(std::count_if(objects.begin(), objects.end(), [type](const mobj_t *mo) { return mo->type == type; }),
			static_cast<std::ptrdiff_t>(c.lines))
			<< c.things;
	}
}

// The map things spawn in the map's order; starts fill their tables.
TEST_F(LevelStart, MapThingsSpawnInStepOrder)
{
	StartWith(WithThings(Thing(600, 32, 32) + Thing(1, 16, 16) + Thing(1713, 64, 64, 0, 16) + Thing(2, 24, 24)));
	ASSERT_TRUE(Load()) << log;
	// The row's five rings, then the hoop's centre and its pieces.
	std::vector<mobjtype_t> types;
	for (const mobj_t *mo : Objects())
		types.push_back(static_cast<mobjtype_t>(mo->type));
	ASSERT_GT(types.size(), 6u);
	EXPECT_EQ(std::vector<mobjtype_t>(types.begin(), types.begin() + 5), std::vector<mobjtype_t>(5, MT_RING));
	EXPECT_EQ(types[5], MT_HOOPCENTER);
	EXPECT_EQ(std::count(types.begin(), types.end(), MT_RING), 5);
	ASSERT_NE(playerstarts[0], nullptr);
	ASSERT_NE(playerstarts[1], nullptr);
	EXPECT_EQ(playerstarts[1]->x, 24);
}

// Three rooms in a row (room k from x = 160k), a square polyobject outline of
// id 5 drawn in room 0 around (80, 64), and the things given.
LevelPk3 PolyobjectLevel(const std::string &things)
{
	yrvo::fixtures::RoomMap map = yrvo::fixtures::SpecialRooms({{}, {}, {}});
	yrvo::fixtures::AddOutline(map, 0, 0, yrvo::fixtures::SquareOutline(5, 68, 52, 24));
	map.text.Raw(things);
	LevelPk3 level;
	level.text = map.text;
	level.nodes = map.nodes;
	return level;
}

// A map's polyobject things spawn as built-in markers with their thing IDs:
// the level start builds the polyobject of the spawn spot's ID, takes the spot
// as its origin and moves the outline drawn around the anchor around the spot.
// The markers are unseen and touch nothing.
TEST_F(LevelStart, APolyobjectIsBuiltFromItsMapThings)
{
	const yrvo::test::Scoped<uint32_t> debug(cht_debug, DBG_POLYOBJ);
	StartWith(PolyobjectLevel(Thing(761, 400, 64, 5) + Thing(760, 80, 64, 5)));
	ASSERT_TRUE(Load()) << log;
	EXPECT_THAT(log, Not(HasSubstr("Unknown thing type"))) << log;
	EXPECT_THAT(log, HasSubstr("PO ID: 5; Num verts: 4")) << log;
	ASSERT_EQ(numPolyObjects, 1) << log;
	const polyobj_t *po = Polyobj_GetForNum(5);
	ASSERT_NE(po, nullptr);
	EXPECT_FALSE(po->broken);
	EXPECT_TRUE(po->insubsector) << "the anchor placed it";
	EXPECT_EQ(po->origin.x, 400 * FRACUNIT);
	EXPECT_EQ(po->origin.y, 64 * FRACUNIT);
	ASSERT_EQ(po->numvertices, 4u);
	fixed16_t box[4];
	M_ClearBox(box);
	for (std::size_t i = 0; i < po->numvertices; i++)
		M_AddToBox(box, po->vertices[i]->x, po->vertices[i]->y);
	EXPECT_EQ(box[BOXLEFT], 388 * FRACUNIT);
	EXPECT_EQ(box[BOXRIGHT], 412 * FRACUNIT);
	EXPECT_EQ(box[BOXBOTTOM], 52 * FRACUNIT);
	EXPECT_EQ(box[BOXTOP], 76 * FRACUNIT);

	int markers = 0;
	for (const mobj_t *mo : Objects())
	{
		if (mo->type != MT_POLYANCHOR && mo->type != MT_POLYSPAWN)
			continue;
		markers++;
		EXPECT_EQ(mo->tid, 5);
		EXPECT_EQ(mo->sprite, SPR_NULL);
		EXPECT_NE(mo->flags & MF_NOBLOCKMAP, 0u);
		EXPECT_EQ(mo->flags & (MF_SOLID | MF_SPECIAL | MF_SHOOTABLE | MF_PAIN), 0u);
	}
	EXPECT_EQ(markers, 2);
}

// An anchor whose ID names no polyobject moves nothing: alone it builds none; beside a spawn spot of another ID the
// spot's polyobject stays where its outline is drawn.
TEST_F(LevelStart, AnAnchorOfNoPolyobjectMovesNothing)
{
	struct Case
	{
		std::string things;
		int32_t polyobjects;
	};
	const Case cases[] = {
		{Thing(760, 80, 64, 9), 0},
		{Thing(761, 400, 64, 5) + Thing(760, 80, 64, 9), 1},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.things);
		Reset();
		const yrvo::test::Scoped<uint32_t> debug(cht_debug, DBG_POLYOBJ);
		StartWith(PolyobjectLevel(c.things));
		ASSERT_TRUE(Load()) << log;
		EXPECT_EQ(numPolyObjects, c.polyobjects) << log;
		EXPECT_EQ(Polyobj_GetForNum(9), nullptr);
		if (c.polyobjects == 0)
		{
			EXPECT_EQ(PolyObjects, nullptr);
			continue;
		}
		EXPECT_THAT(log, HasSubstr("Bad polyobject 9 for anchor point")) << log;
		const polyobj_t *po = Polyobj_GetForNum(5);
		ASSERT_NE(po, nullptr);
		EXPECT_FALSE(po->insubsector);
		for (std::size_t i = 0; i < po->numvertices; i++)
			EXPECT_LE(po->vertices[i]->x, 92 * FRACUNIT) << "still in room 0";
	}
}

TEST_F(LevelStart, GeneratedFirstMapFillsItsSixteenStarts)
{
	ASSERT_TRUE(LoadBaseArchive("maps")) << log;
	P_InitMapData();
	ASSERT_TRUE(Load()) << log;
	for (int i = 0; i < 16; i++)
		EXPECT_NE(playerstarts[i], nullptr) << i;
}

// A level start puts each kart on its own place of the grid, quietly: the
// check of a start once took a free spot for a taken one, so every kart fell
// back to the first map thing with two warnings.
TEST_F(LevelStart, EveryKartTakesItsOwnStart)
{
	for (const bool basedata : {true, false})
	{
		SCOPED_TRACE(basedata ? "the generated first track" : "a row of four rooms");
		Reset();
		if (basedata)
		{
			ASSERT_TRUE(LoadBaseArchive("maps")) << log;
			P_InitMapData();
		}
		else
		{
			LevelPk3 level;
			const yrvo::fixtures::RoomRow row = yrvo::fixtures::MakeRoomRow(4);
			level.text = row.map.text;
			level.nodes = row.map.nodes;
			level.text.Raw(Thing(1, 64, 64) + Thing(2, 192, 64) + Thing(3, 320, 64) + Thing(4, 448, 64));
			StartWith(level);
		}
		addedtogame = true;                      // the warnings go to this machine's party
		const int32_t karts = basedata ? 16 : 4; // a full field on the generated track
		yrvo::test::JoinPlayers(karts);
		ASSERT_TRUE(Load()) << log;
		Logged([] { P_PostLoadLevel(); });
		EXPECT_THAT(log, Not(HasSubstr("Could not spawn")));
		EXPECT_THAT(log, Not(HasSubstr("No player spawns")));
		for (int32_t n = 0; n < karts; n++)
		{
			const mobj_t *mo = players[n].mo;
			ASSERT_NE(mo, nullptr) << n;
			ASSERT_NE(playerstarts[n], nullptr) << n;
			EXPECT_EQ(mo->x, playerstarts[n]->x * FRACUNIT) << "player " << n;
			EXPECT_EQ(mo->y, playerstarts[n]->y * FRACUNIT) << "player " << n;
		}
	}
}

TEST_F(LevelStart, CoopStartsCountUntilTheFirstGap)
{
	mapthing_t start{};
	struct Case
	{
		std::vector<int> set;
		int32_t count;
	};
	const Case cases[] = {{{}, 0}, {{0, 1, 2}, 3}, {{0, 2, 3}, 1}, {{1}, 0}};
	for (const Case &c : cases)
	{
		for (auto *&s : playerstarts)
			s = nullptr;
		for (int i : c.set)
			playerstarts[i] = &start;
		EXPECT_EQ(P_CountCoopStarts(), c.count);
	}
	for (auto *&s : playerstarts)
		s = &start;
	EXPECT_EQ(P_CountCoopStarts(), 16);
}

// A clock whose sleep advances it, a millisecond at a time at least.
uint64_t fakenow = 0;
uint64_t FakeNow()
{
	return fakenow;
}
void FakeSleep(uint32_t ms)
{
	fakenow += (ms ? ms : 1) * 1000ull;
}

TEST_F(LevelStart, EncoreEntryHoldsOnTheClock)
{
	StartWith(LevelPk3{});
	const precisetimer_t fake{FakeNow, 1'000'000, FakeSleep};
	fakenow = 5'000'000'000;
	I_SetPreciseTimer(&fake);
	I_InitializeTime();
	yrvo::test::UseEncore(true, false);
	const bool loaded = Load();
	const uint32_t now = I_GetTime();
	I_SetPreciseTimer(nullptr);
	ASSERT_TRUE(loaded) << log;
	EXPECT_EQ(netstats.keepalives, 52u + 26u) << "one keep-alive per tic held";
	EXPECT_GE(now, 78u);
}

TEST_F(LevelStart, PostLoadSpawnsPlayersAndEndsTheLoading)
{
	StartWith(LevelPk3{});
	ASSERT_TRUE(Load());
	yrvo::test::JoinPlayer(0);
	yrvo::test::JoinPlayer(3);
	players[3].spectator = 1;
	yrvo::test::RecordHooks({"MobjSpawn", "PlayerSpawn", "MapLoad"});
	yrvo::test::UseMapScripts(yrvo::test::StartTypeProbe());
	ASSERT_FALSE(K_DirectorIsEnabled(0));
	P_PostLoadLevel();
	EXPECT_TRUE(K_DirectorIsEnabled(0))
		<< "no local party here, and one racer to watch: every view's director comes on";
	ACS_Tick();
	EXPECT_EQ(yrvo::test::MapScriptVar(0), 104) << "the level-start script, then the one player's enter script";
	// The kart, its three indicators and the trick indicator's overlay, the racer's guard ring and body, each player
	// as it spawns, then the map's number.
	EXPECT_EQ(yrvo::test::ScriptGlobal("seen"),
		"MobjSpawn MobjSpawn MobjSpawn MobjSpawn MobjSpawn MobjSpawn MobjSpawn PlayerSpawn "
		"MobjSpawn MobjSpawn MobjSpawn MobjSpawn MobjSpawn PlayerSpawn MapLoad" +
			std::to_string(gamemap) + " ");
	// Each player in the game has its kart, the racer with its guard; every
	// object is in the interpolation list; the try-move state is released.
	for (int32_t slot : {0, 3})
	{
		ASSERT_NE(players[slot].mo, nullptr) << slot;
		EXPECT_EQ(players[slot].mo->player, &players[slot]);
	}
	EXPECT_EQ(players[1].mo, nullptr);
	const std::vector<mobj_t *> objects = Objects();
	EXPECT_EQ(objects.size(), 12u) << "two karts with four indicator objects each, the racer's guard ring and body";
	EXPECT_TRUE(FillTheInterpolationList(objects));
	EXPECT_EQ(g_tm.thing, nullptr);
	EXPECT_FALSE(levelloading);
}

TEST_F(LevelStart, SkyTakesEightCharactersAndTheGlobalFlag)
{
	std::strcpy(globallevelskytexture, "OLDSKY");
	P_SetupLevelSky("", true);
	EXPECT_STREQ(globallevelskytexture, "OLDSKY") << "an empty name changes nothing";
	P_SetupLevelSky("LONGSKYNAME", false);
	EXPECT_STREQ(levelskytexture, "LONGSKYN");
	EXPECT_STREQ(globallevelskytexture, "OLDSKY");
	P_SetupLevelSky("SKY2", true);
	EXPECT_STREQ(globallevelskytexture, "SKY2");
}

// ------------------------------------------------------------------ the level's tune

class LevelMusic : public LevelStart
{
protected:
	void SetUp() override
	{
		LevelStart::SetUp();
		LevelPk3 level;
		level.headerkeys = "MUSIC = TUNEA,TUNEB,TUNEC\n";
		StartWith(level);
		mapheaderinfo[0]->musiclockcache[0] = mapheaderinfo[0]->musiclockcache[1] = MAXUNLOCKABLES;
	}
};

TEST_F(LevelMusic, ChoiceFollowsReloadsRetriesAndLocks)
{
	struct Case
	{
		const char *name;
		uint8_t tunes;
		bool reloading;
		uint8_t attacking;
		uint8_t before;
		uint8_t after;
	};
	const Case cases[] = {
		{"one tune", 1, false, 0, 2, 0},
		{"reload cycles", 3, true, 0, 1, 2},
		{"reload wraps", 3, true, 0, 2, 0},
		{"time attack retry keeps", 3, true, 1, 1, 1},
		{"time attack entry cycles", 3, false, 1, 0, 1},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		mapheaderinfo[0]->musname_size = c.tunes;
		g_reloadingMap = c.reloading;
		yrvo::test::UseAttackMode(c.attacking);
		mapmusrng = c.before;
		P_ResetLevelMusic();
		EXPECT_EQ(mapmusrng, c.after);
	}
	// Tunes 2 and 3 locked: always the first.
	mapheaderinfo[0]->musname_size = 3;
	mapheaderinfo[0]->musiclockcache[0] = mapheaderinfo[0]->musiclockcache[1] = 5;
	unlockables[6].conditionset = 1; // unlockable 6 (the cache holds it less one) not yet unlocked
	for (int i = 0; i < 4; i++)
	{
		g_reloadingMap = false;
		yrvo::test::UseAttackMode(0);
		P_ResetLevelMusic();
		EXPECT_EQ(mapmusrng, 0);
	}
	unlockables[6].conditionset = 0;
}

TEST_F(LevelMusic, LevelTuneSeeksToTheLevelTime)
{
	struct Case
	{
		uint32_t leveltime;
		uint32_t ms;
	};
	yrvo::test::WithStartTime(100);
	for (const Case &c : {Case{0, 0}, Case{117, 0}, Case{117 + 35, 1000}})
	{
		yrvo::test::AtLevelTime(c.leveltime);
		mapmusrng = 1;
		P_LoadLevelMusic();
		EXPECT_STREQ(Music_Song("level"), "TUNEB");
		EXPECT_EQ(Music_Position("level"), c.ms);
	}
}

TEST_F(LevelMusic, ContinuousTuneKeepsPlaying)
{
	gametyperules |= GTR_NOPOSITION;
	Music_Remap("level_nosync", "tunea");
	Music_Play("level_nosync");
	Music_Remap("menu", "MENU");
	Music_Play("menu");
	mapmusrng = 0;
	P_LoadLevelMusic();
	gametyperules &= ~GTR_NOPOSITION;
	EXPECT_TRUE(Music_Playing("level_nosync"));
	EXPECT_FALSE(Music_Playing("menu"));
	EXPECT_STREQ(Music_Song("level_nosync"), "tunea") << "the same song, not restarted";
}

// ------------------------------------------------------------------ names that would become paths

TEST_F(LevelStart, RunVDLFileMustBeAPlainName)
{
	Write("evil.vdl", ToBytes("LEVEL MAP08\n"));
	LevelPk3 level;
	level.headerkeys = "RUNVDL = sub/evil.vdl\n";
	StartWith(level);
	const uint16_t files = numwadfiles;
	ASSERT_STREQ(mapheaderinfo[0]->runvdl, "SUB/EVIL.VDL") << "header texts are read in upper case";
	ASSERT_TRUE(Load()) << log;
	EXPECT_EQ(numwadfiles, files);
	EXPECT_THAT(log, HasSubstr("runvdl \"SUB/EVIL.VDL\" is not a plain file name"));
}

TEST_F(LevelStart, RunVDLLumpRunsAndNumberSignRunsNothing)
{
	for (const char *value : {"#", "NOSUCH", "MYDEFS"})
	{
		Reset();
		LevelPk3 level;
		level.headerkeys = std::string("RUNVDL = ") + value + "\n";
		StartWith(level);
		const std::string path = Write("defs.wad", WadBuilder().Lump("MYDEFS", "LEVEL MAP03\n").Build());
		Logged([&] { return W_InitFile(path.c_str(), false, false); });
		ASSERT_TRUE(Load()) << log;
		const bool ran = std::string(value) == "MYDEFS";
		EXPECT_EQ(log.find("Loading VDL lump") != std::string::npos, ran) << value << log;
		EXPECT_EQ(G_MapNumber("MAP03") < nummapheaders, ran) << value;
	}
}

TEST_F(LevelStart, GhostPathsTakeOnlyPlainMapNames)
{
	LevelPk3 level;
	level.map = "MAP01";
	level.ghosts = {2100};
	StartWith(level);
	Z_Free(mapheaderinfo[0]->lumpname);
	mapheaderinfo[0]->lumpname = Z_StrDup("../MAP01");
	Logged([] {
		P_LoadRecordGhosts();
		return 0;
	});
	EXPECT_THAT(log, HasSubstr("Map name \"../MAP01\" can't be part of a ghost path"));
	EXPECT_THAT(log, Not(HasSubstr("add ghost"))) << "not even the staff ghost is offered";
}

TEST_F(LevelStart, StaffGhostsLoadOutsideTheAttackAgainstTheBomb)
{
	LevelPk3 level;
	level.ghosts = {2100, 3000};
	StartWith(level);
	for (bool encore : {false, true})
	{
		yrvo::test::UseRound(gamemap, encore);
		Logged([] {
			P_LoadRecordGhosts();
			return 0;
		});
		// The loader refuses these replays of a header alone, each by name.
		EXPECT_EQ(Occurrences(log, "Failed to add ghost"), encore ? 0u : 2u) << encore << log;
	}
}

} // namespace

} // namespace unity_world_level_start_test
