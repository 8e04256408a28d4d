// The network save as a joining client meets it: the server's game written,
// read into a fresh world, and written again the same; every damaged save
// refused with its block's message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/savebuffer.h"
#include "game/g_game.h"
#include "game/g_party.h"
#include "game/p_setup_level.h"
#include "hud/k_endcam.h"
#include "math/m_random.h"
#include "net/d_netcmd_game.h"
#include "net/d_netxcmd.h"
#include "net/k_zvote.h"
#include "net/p_saveg.h"
#include "netcmd_test_util.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "race/k_waypoint.h"
#include "resources/p_mapheader.h"
#include "resources/r_skins.h"
#include "state/g_state.h"
#include "world/p_setup.h"

namespace unity_net_p_saveg_test
{
namespace
{
using Bytes = std::vector<uint8_t>;

uint32_t LittleU32(const uint8_t *p)
{
	return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Offset of the first block code after from, or npos.
std::size_t FindCode(const Bytes &save, uint32_t code, std::size_t from = 0)
{
	for (std::size_t i = from; i + 4 <= save.size(); i++)
		if (LittleU32(&save[i]) == code)
			return i;
	return std::string::npos;
}

// A race level of the one-map archive running with 16 players that hold
// items, rings, scores and parties, a round queue, an open vote and script
// banks.
class NetSave : public RaceArchiveTest
{
protected:
	void SetUp() override
	{
		RaceArchiveTest::SetUp();
		gamemap = 1;
		log = yrvo::test::Captured([] { ASSERT_TRUE(P_LoadLevel(false, false)); });
		G_SetGamestate(GS_LEVEL);
	}

	void FillGame()
	{
		for (int32_t i = 0; i < MAXPLAYERS; i++)
		{
			yrvo::test::JoinPlayer(i);
			player_t &p = players[i];
			std::snprintf(player_names[i], sizeof(player_names[i]), "Racer number %02d long!", i);
			p.itemtype = KITEM_BANANA + i % 5;
			p.itemamount = 1 + i % 3;
			p.rings = static_cast<int8_t>(i - 5);
			p.score = 1000u * i;
			p.steering = static_cast<int16_t>(-800 + 100 * i);
			p.followerskin = -1;
			p.kartspeed = p.kartweight = 1 + i % 9;
			p.roulette.active = 1;
			p.roulette.reellength = 5;
			for (int32_t k = 0; k < 5; k++)
				p.roulette.reel[k] = static_cast<int8_t>(k + 1);
			p.respawn.state = RESPAWNST_MOVE;
			p.botstate.rubberband = FRACUNIT + i;
			p.position = static_cast<uint8_t>(i + 1);
			p.public_key[0] = static_cast<uint8_t>(i);
			if (i % 2)
				p.bolzanblame = p.lastdraft = p.pitblame = -1; // nobody to blame, as after a rebirth
		}
		G_JoinParty(0, 1);
		G_JoinParty(4, 5);
		G_MapIntoRoundQueue(0, 0, false, false);
		G_MapIntoRoundQueue(0, 0, true, true);
		roundqueue.position = 1;
		roundqueue.roundnum = 2;
		leveltime = 1234;
		modulothing = -77; // the level-wide counter of the modulo jump
		paused = 0;
		luabanks[0] = 7;
		luabanks[2] = -9;
		P_SetRandSeed(PR_UNDEFINED, 0xC0FFEEu);
		Schedule_Add(10, 3, "echo tick");
		Schedule_Add(5, 5, "map map01", true);
		SetAdminPlayer(3);
		// An open vote to kick player 9, called by player 2, with player 4's vote in.
		K_InitNewMidVote(2, MVT_KICK, 9, 9);
		g_midVote.votes[4] = true;
		g_midVote.time = 40;
	}

	// The game written as a server sends it; empty when it did not fit.
	static Bytes Save(bool resending = true)
	{
		Bytes storage(NETSAVEGAMESIZE);
		savebuffer_t save;
		P_SaveBufferFromExisting(&save, storage.data(), storage.size());
		if (!P_SaveNetGame(&save, resending))
			return {};
		storage.resize(static_cast<std::size_t>(save.p - save.buffer));
		return storage;
	}

	// The bytes read into the world as a joining client reads them.
	bool Load(Bytes bytes, bool reloading = true)
	{
		savebuffer_t save;
		uint8_t none = 0;
		if (!P_SaveBufferFromExisting(&save, bytes.empty() ? &none : bytes.data(), bytes.size()))
			save = savebuffer_t{&none, &none, &none, 0};
		bool loaded = false;
		log = yrvo::test::Captured([&] { loaded = P_LoadNetGame(&save, reloading); });
		return loaded;
	}

	// The world a joining client starts from: players, parties and the queue forgotten.
	void ForgetGame()
	{
		for (int32_t i = 0; i < MAXPLAYERS; i++)
			if (playeringame[i])
				yrvo::test::RemovePlayer(i);
		G_ResetParties();
		roundqueue = roundqueue_t{};
		std::memset(luabanks, 0, sizeof(luabanks));
		std::memset(player_names, 0, sizeof(player_names));
		Schedule_Clear();
		K_ResetMidVote();
		leveltime = 0;
		modulothing = 0;
		gamestate = GS_NULL;
	}
};

TEST_F(NetSave, ARoundTripThroughAFreshWorldWritesTheSameBytes)
{
	FillGame();
	const Bytes first = Save();
	ASSERT_FALSE(first.empty());
	ForgetGame();
	ASSERT_TRUE(Load(first)) << log;
	EXPECT_EQ(gamestate, GS_LEVEL);
	EXPECT_EQ(leveltime, 1234u);
	EXPECT_EQ(modulothing, -77);
	EXPECT_EQ(players[3].itemtype, KITEM_BANANA + 3);
	EXPECT_EQ(players[5].rings, 0);
	EXPECT_EQ(players[3].bolzanblame, -1);
	EXPECT_STREQ(player_names[7], "Racer number 07 long!") << "a name of 21 characters, no 0 byte in the save";
	EXPECT_EQ(G_PartySize(0), 2);
	EXPECT_EQ(roundqueue.size, 2);
	EXPECT_EQ(roundqueue.entries[1].mapnum, 0) << "map numbers do not travel";
	EXPECT_EQ(luabanks[2], -9);
	EXPECT_EQ(P_GetRandSeed(PR_UNDEFINED), 0xC0FFEEu);
	ASSERT_EQ(Schedule_Count(), 2u) << "the host's tasks, with who set them";
	EXPECT_EQ(Schedule_Task(0)->timer, 3);
	EXPECT_TRUE(Schedule_Task(1)->byadmin);
	EXPECT_TRUE(IsPlayerAdmin(3)) << "a joiner learns who the admins are";
	EXPECT_FALSE(IsPlayerAdmin(4));
	EXPECT_TRUE(g_midVote.active && g_midVote.votes[2] && g_midVote.votes[4] && !g_midVote.votes[3])
		<< "the open vote with its votes";
	EXPECT_EQ(g_midVote.victim, 9);
	EXPECT_EQ(g_midVote.time, 40u);
	const Bytes second = Save();
	EXPECT_EQ(first, second);

	// An admin entry naming no slot is read as empty.
	Bytes bad = first;
	const std::size_t players = FindCode(bad, 0x7F448008);
	ASSERT_NE(players, std::string::npos);
	ASSERT_EQ(bad[players + 4], 3) << "the table's first entry, holding player 3";
	bad[players + 4] = 100;
	ForgetGame();
	ASSERT_TRUE(Load(bad)) << log;
	EXPECT_FALSE(IsPlayerAdmin(100) || IsPlayerAdmin(3));
	EXPECT_EQ(std::count(std::begin(adminplayers), std::end(adminplayers), -1), MAXPLAYERS);
}

TEST_F(NetSave, OutsideALevelTheLevelBlocksAreAbsent)
{
	FillGame();
	G_SetGamestate(GS_INTERMISSION);
	const Bytes bytes = Save(false);
	EXPECT_EQ(FindCode(bytes, 0x7F8C08C0), std::string::npos) << "no World block";
	ForgetGame();
	ASSERT_TRUE(Load(bytes, false)) << log;
	EXPECT_EQ(gamestate, GS_WAITINGPLAYERS) << "a client joining an intermission waits";
}

// Each damaged save fails with its block's message and the load reports it.
TEST_F(NetSave, ASaveCutAtEveryBlockFailsCleanly)
{
	FillGame();
	const Bytes whole = Save();
	const std::size_t players_at = FindCode(whole, 0x7F448008);
	ASSERT_NE(players_at, std::string::npos);
	std::vector<std::size_t> cuts = {0, 1, players_at + 3, players_at + 9, players_at + 40, players_at + 200,
		players_at + 700, players_at + 1500};
	for (uint32_t code : {0x7FEEDEEDu, 0x7F448008u, 0x7F87AF0Cu, 0x7F721331u, 0x7F54FF0Du, 0x7F8C08C0u, 0x7F928546u,
			 0x7F228378u, 0x7F46498Fu, 0x7FAAB5BDu})
	{
		const std::size_t at = FindCode(whole, code);
		ASSERT_NE(at, std::string::npos) << std::hex << code;
		cuts.push_back(at);
		cuts.push_back(at + 2);
	}
	for (std::size_t cut : cuts)
	{
		ForgetGame();
		EXPECT_FALSE(Load(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)))) << cut;
		EXPECT_NE(log.find("Bad $$$.sav"), std::string::npos) << cut << ": " << log;
	}
	ForgetGame();
	EXPECT_FALSE(Load(Bytes(whole.begin(), whole.end() - 1)));
	EXPECT_NE(log.find("Corrupt Luabanks! (Failed consistency check)\n"), std::string::npos) << log;
}

TEST_F(NetSave, AWrongBlockCodeNamesItsBlock)
{
	FillGame();
	const Bytes whole = Save();
	const struct
	{
		uint32_t code;
		const char *name;
	} cases[] = {{0x7FEEDEED, "Misc"}, {0x7F448008, "Players"}, {0x7F87AF0C, "Parties"}, {0x7F721331, "Round-queue"},
		{0x7F54FF0D, "Z-Vote"}, {0x7F8C08C0, "World"}, {0x7F928546, "Pobjs"}, {0x7F228378, "Specials"},
		{0x7F46498F, "Waypoints!"}, {0x7FAAB5BD, "RNG"}};
	for (const auto &c : cases)
	{
		Bytes bad = whole;
		bad[FindCode(bad, c.code)] ^= 0x01;
		ForgetGame();
		EXPECT_FALSE(Load(bad)) << c.name;
		EXPECT_NE(log.find(std::string("Bad $$$.sav at archive block ") + c.name + "\n"), std::string::npos) << log;
	}
}

// What moves a bot between its commands travels: a rewound replay plays the
// bots' recorded commands on from the loaded state, so a jolt on the stairs
// that was not carried turns their push differently from the recording.
TEST_F(NetSave, TheStateThatMovesABotTravelsWithinItsBounds)
{
	FillGame();
	const struct
	{
		int32_t slot;
		uint8_t stairjank;
		int8_t turnconfirm;
	} bots[] = {{2, 17, -4}, {4, 9, 3}, {6, 0, 0}};
	for (const auto &b : bots)
	{
		players[b.slot].bot = true;
		players[b.slot].stairjank = b.stairjank;
		players[b.slot].botstate.turnconfirm = b.turnconfirm;
	}
	const Bytes bytes = Save(false);
	ForgetGame();
	ASSERT_TRUE(Load(bytes, false)) << log;
	for (const auto &b : bots)
	{
		EXPECT_TRUE(players[b.slot].bot) << b.slot;
		EXPECT_EQ(players[b.slot].stairjank, b.stairjank) << b.slot;
		EXPECT_EQ(players[b.slot].botstate.turnconfirm, b.turnconfirm) << b.slot;
	}

	players[4].stairjank = 18; // past the 17 tics a jolt starts
	const Bytes bad = Save(false);
	ForgetGame();
	EXPECT_FALSE(Load(bad, false));
	EXPECT_NE(log.find("archive block Players"), std::string::npos) << log;
}

// The whip's charge wait and the speed record are kept as the per-tic update
// left them: a client joining mid-level charges its whip on the same tic.
TEST_F(NetSave, TheWhipWaitAndTheSpeedRecordTravel)
{
	FillGame();
	players[3].emptyusetimer = 41;
	players[3].overspeedpercent = 137;
	players[9].emptyusetimer = 70;
	const Bytes bytes = Save(false);
	ForgetGame();
	ASSERT_TRUE(Load(bytes, false)) << log;
	EXPECT_EQ(players[3].emptyusetimer, 41);
	EXPECT_EQ(players[3].overspeedpercent, 137u);
	EXPECT_EQ(players[9].emptyusetimer, 70);
}

// A joiner learns the team scores with the rest of the round.
TEST_F(NetSave, TheTeamScoresTravel)
{
	FillGame();
	redscore = 70000;
	bluescore = 3;
	const Bytes bytes = Save(false);
	ForgetGame();
	redscore = bluescore = 0;
	ASSERT_TRUE(Load(bytes, false)) << log;
	EXPECT_EQ(redscore, 70000u);
	EXPECT_EQ(bluescore, 3u);
}

// The last tic's command comes to a joiner (from nothing) and to a reloading
// client (over its own older one) as the server held it.
TEST_F(NetSave, TheLastTicsCommandTravelsToAJoinerAndOverAReloadersOwn)
{
	FillGame();
	ticcmd_t last{};
	last.forwardmove = -37;
	last.turning = -800;
	last.angle = 0xBEEF;
	last.throwdir = 512;
	last.aiming = -3;
	last.buttons = BT_ATTACK | BT_ACCELERATE | BT_LUAC;
	last.latency = 9;
	last.flags = TCF_BOT | TCF_ARRIVED;
	last.botturnstep = -2;
	last.botspindashstep = 5;
	last.botitemstep = 200;
	players[3].oldcmd = players[3].cmd = last;
	for (const bool reloading : {false, true})
	{
		const Bytes bytes = Save(reloading);
		if (reloading)
			players[3].oldcmd = players[3].cmd = ticcmd_t{}; // the reloader's own tic ran later
		else
			ForgetGame();
		ASSERT_TRUE(Load(bytes, reloading)) << log;
		for (const ticcmd_t *cmd : {&players[3].oldcmd, &players[3].cmd})
			EXPECT_EQ(std::memcmp(cmd, &last, sizeof last), 0) << "reloading " << reloading;
		EXPECT_EQ(+players[4].oldcmd.buttons, 0); // a copy: the packed field is not aligned
	}
}

TEST_F(NetSave, ARunningTallyTravelsWithItsOwner)
{
	FillGame();
	level_tally_t &sent = players[3].tally;
	sent.active = 1;
	sent.owner = &players[3];
	std::snprintf(sent.header, sizeof sent.header, "%s", "NO CONTEST...");
	sent.time = 209999;
	sent.stats[0] = TALLY_STAT_TIME;
	sent.bonuses[1] = TALLY_BONUS_LAP;
	sent.grade = -1;
	sent.state = 4;
	sent.line = 2;
	sent.linecount = 3;
	sent.statshown[0] = 12345;
	sent.transition = FRACUNIT / 3;
	sent.pointlimit = -40;
	const level_tally_t kept = sent;
	const Bytes bytes = Save(false);
	ForgetGame();
	ASSERT_TRUE(Load(bytes, false)) << log;
	const level_tally_t &got = players[3].tally;
	EXPECT_EQ(got.owner, &players[3]);
	EXPECT_STREQ(got.header, kept.header);
	EXPECT_EQ(got.time, kept.time);
	EXPECT_EQ(got.stats[0], kept.stats[0]);
	EXPECT_EQ(got.bonuses[1], kept.bonuses[1]);
	EXPECT_EQ(got.grade, -1);
	EXPECT_EQ(got.state, 4);
	EXPECT_EQ(got.line, 2);
	EXPECT_EQ(got.linecount, 3);
	EXPECT_EQ(got.statshown[0], 12345);
	EXPECT_EQ(got.transition, kept.transition);
	EXPECT_EQ(got.pointlimit, -40);
	EXPECT_FALSE(players[2].tally.active);
	EXPECT_EQ(players[2].tally.owner, nullptr);
}

// Values that index the program's tables are refused, not installed.
TEST_F(NetSave, IndexesOutOfRangeFailTheLoad)
{
	const struct
	{
		const char *what;
		void (*spoil)();
		const char *message;
	} cases[] = {
		{"skin", [] { players[2].skin = numskins + 3; }, "archive block Players"},
		{"reel length", [] { players[2].roulette.reellength = ITEM_LIST_SIZE + 1; }, "archive block Players"},
		{"item", [] { players[2].itemtype = NUMKARTITEMS; }, "archive block Players"},
		{"follower", [] { players[2].followerskin = 500; }, "archive block Players"},
		{"tally line", [] { players[2].tally.line = 9; }, "archive block Players"},
		{"tally bonus", [] { players[2].tally.bonuses[0] = static_cast<tally_bonus_e>(6); }, "archive block Players"},
		{"queue size", [] { roundqueue.size = ROUNDQUEUE_MAX + 1; }, "illegitimate roundqueue size"},
		{"map", [] { gamemap = static_cast<int16_t>(nummapheaders + 1); }, "Internal map ID"},
	};
	for (const auto &c : cases)
	{
		ForgetGame();
		gamemap = 1;
		G_SetGamestate(GS_LEVEL);
		FillGame();
		c.spoil();
		const Bytes bad = Save();
		ASSERT_FALSE(bad.empty()) << c.what;
		ForgetGame();
		EXPECT_FALSE(Load(bad)) << c.what;
		EXPECT_NE(log.find(c.message), std::string::npos) << c.what << ": " << log;
	}
}

TEST_F(NetSave, TheScriptBanksAndTheLastMark)
{
	FillGame();
	std::memset(luabanks, 0, sizeof(luabanks));
	luabanks[2] = 5; // a record of three banks: 0xB7, 3, three i32, 0x1D
	const Bytes whole = Save();
	ASSERT_EQ(whole.back(), 0x1D);
	const std::size_t record = whole.size() - 1 - 12 - 2;
	ASSERT_EQ(whole[record], 0xB7);
	ASSERT_EQ(whole[record + 1], 3);

	ForgetGame();
	luabanks[5] = 11;
	ASSERT_TRUE(Load(whole)) << log;
	EXPECT_EQ(luabanks[2], 5);
	EXPECT_EQ(luabanks[5], 11) << "banks past the count keep their values";

	const struct
	{
		std::size_t at;
		uint8_t value;
		const char *message;
	} cases[] = {{record + 1, 17, "Corrupt Luabanks! (Too many banks in use)\n"},
		{whole.size() - 1, 0x1C, "Corrupt Luabanks! (Failed consistency check)\n"},
		{record, 0x00, "Failed consistency check (?\?\?)\n"}};
	for (const auto &c : cases)
	{
		Bytes bad = whole;
		bad[c.at] = c.value;
		ForgetGame();
		EXPECT_FALSE(Load(bad));
		EXPECT_NE(log.find(c.message), std::string::npos) << log;
	}
}

TEST_F(NetSave, ObjectsAreNumberedInListOrderAndRemovedOnesAreWrittenAsNone)
{
	FillGame();
	mobj_t *a = P_SpawnMobj(0, 0, 0, MT_FIRSTFREESLOT);
	mobj_t *b = P_SpawnMobj(0, 0, 0, MT_FIRSTFREESLOT);
	mobj_t *c = P_SpawnMobj(0, 0, 0, MT_FIRSTFREESLOT);
	ASSERT_TRUE(a && b && c);
	const Bytes without = Save();
	P_SetTarget2(&players[0].followmobj, b);
	P_RemoveMobj(b);
	const Bytes removed = Save();
	EXPECT_EQ(a->mobjnum + 1, c->mobjnum) << "the removed object takes no number";
	const std::size_t level = FindCode(without, 0x7F8C08C0);
	ASSERT_NE(level, std::string::npos);
	EXPECT_EQ(Bytes(removed.begin(), removed.begin() + static_cast<std::ptrdiff_t>(level)),
		Bytes(without.begin(), without.begin() + static_cast<std::ptrdiff_t>(level)))
		<< "a reference to a removed object is written as none";
	P_SetTarget2(&players[0].followmobj, static_cast<mobj_t *>(nullptr));
}

// A track of two waypoints the save's hooks number, for the tests of waypoint references; the hooks as before
// once it goes.
struct TwoWaypointTrack
{
	static inline waypoint_t points[2];
	const netsavehooks_t real = netsavehooks;

	TwoWaypointTrack()
	{
		netsavehooks.waypoint_index = [](const waypoint_t *wp) { return static_cast<std::size_t>(wp - points); };
		netsavehooks.waypoint_at = [](std::size_t i) { return i < 2 ? &points[i] : nullptr; };
	}
	~TwoWaypointTrack() { netsavehooks = real; }
	waypoint_t *operator[](std::size_t i) const { return &points[i]; }
};

// A player's reference comes back as the loaded object, counted; waypoint 0
// travels and comes back.
TEST_F(NetSave, RelinkingFindsTheLoadedObjectAndKeepsWaypointZero)
{
	FillGame();
	cht_debug = DBG_GAMELOGIC;
	const TwoWaypointTrack track;
	mobj_t *held = P_SpawnMobj(0, 0, 0, MT_FIRSTFREESLOT);
	P_SetTarget2(&players[1].followmobj, held);
	players[1].currentwaypoint = track[0];
	players[1].nextwaypoint = track[1];
	const Bytes bytes = Save();
	P_SetTarget2(&players[1].followmobj, static_cast<mobj_t *>(nullptr));
	ForgetGame();
	const bool loaded = Load(bytes);
	ASSERT_TRUE(loaded) << log;
	EXPECT_EQ(players[1].currentwaypoint, track[0]);
	EXPECT_EQ(players[1].nextwaypoint, track[1]);
	ASSERT_NE(players[1].followmobj, nullptr);
	EXPECT_EQ(players[1].followmobj->type, MT_FIRSTFREESLOT);
	EXPECT_EQ(players[1].followmobj->thinker.references, 1);
	EXPECT_EQ(log.find("not found"), std::string::npos) << log;
	EXPECT_EQ(log.find("currentwaypoint not found"), std::string::npos) << log;
}

// Where two saves of the game first differ, inside the player block.
std::size_t FirstDifferenceInThePlayers(const Bytes &a, const Bytes &b)
{
	EXPECT_EQ(a.size(), b.size());
	const std::size_t at = static_cast<std::size_t>(
		std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())), b.begin())
			.first -
		a.begin());
	EXPECT_GT(at, FindCode(a, 0x7F448008));
	EXPECT_LT(at, FindCode(a, 0x7F87AF0C)) << "before the parties";
	return at;
}

// A reference to an object the save does not hold, and a waypoint past the
// track, are read as none, each named in the log; the game loads.
TEST_F(NetSave, ReferencesToWhatTheLoadDoesNotHoldAreReadAsNone)
{
	FillGame();
	cht_debug = DBG_GAMELOGIC;
	const TwoWaypointTrack track;
	mobj_t *one = P_SpawnMobj(0, 0, 0, MT_FIRSTFREESLOT);
	mobj_t *other = P_SpawnMobj(0, 0, 0, MT_FIRSTFREESLOT);
	// Each reference's place: where saves naming the next object or waypoint
	// differ (their lowest bytes, the first of the four).
	P_SetTarget2(&players[1].followmobj, other);
	players[1].currentwaypoint = track[1];
	const Bytes toother = Save();
	players[1].currentwaypoint = track[0];
	const Bytes toone = Save();
	P_SetTarget2(&players[1].followmobj, one);
	Bytes bytes = Save();
	P_SetTarget2(&players[1].followmobj, static_cast<mobj_t *>(nullptr));
	for (const std::size_t at :
		{FirstDifferenceInThePlayers(bytes, toone), FirstDifferenceInThePlayers(toone, toother)})
		std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 4, uint8_t{0x7F});
	ForgetGame();
	const bool loaded = Load(bytes);
	ASSERT_TRUE(loaded) << log;
	EXPECT_EQ(players[1].followmobj, nullptr);
	EXPECT_EQ(players[1].currentwaypoint, nullptr);
	EXPECT_NE(log.find("mobj 2139062143 not found\nfollowmobj not found on player 1\n"), std::string::npos) << log;
	EXPECT_NE(log.find("currentwaypoint not found on player 1\n"), std::string::npos) << log;
}

// A joiner's round-win camera pans to the object the server's pans to; a
// number the save does not hold leaves it panning to nothing.
TEST_F(NetSave, TheRoundWinCameraFollowsTheSameObjectAfterTheLoad)
{
	FillGame();
	cht_debug = DBG_GAMELOGIC;
	mobj_t *focus = P_SpawnMobj(5 * FRACUNIT, 7 * FRACUNIT, 0, MT_FIRSTFREESLOT);
	mobj_t *other = P_SpawnMobj(0, 0, 0, MT_FIRSTFREESLOT);
	g_endcamera.active = g_endcam = true;
	g_endcamera.swirlDuration = 20;
	P_SetTarget2(&g_endcamera.panTarget, other);
	const Bytes toother = Save();
	P_SetTarget2(&g_endcamera.panTarget, focus);
	const Bytes first = Save();
	P_SetTarget2(&g_endcamera.panTarget, static_cast<mobj_t *>(nullptr));
	ForgetGame();
	ASSERT_TRUE(Load(first)) << log;
	ASSERT_NE(g_endcamera.panTarget, nullptr);
	EXPECT_EQ(g_endcamera.panTarget->x, 5 * FRACUNIT);
	EXPECT_EQ(g_endcamera.panTarget->thinker.references, 1);
	EXPECT_TRUE(g_endcamera.active && g_endcam);
	EXPECT_EQ(Save(), first);

	// The number sits where the two saves differ, before the player block.
	const std::size_t at = static_cast<std::size_t>(
		std::mismatch(first.begin(),
			first.begin() + static_cast<std::ptrdiff_t>(std::min(first.size(), toother.size())), toother.begin())
			.first -
		first.begin());
	ASSERT_LT(at, FindCode(first, 0x7F448008));
	Bytes bad = first;
	std::fill_n(bad.begin() + static_cast<std::ptrdiff_t>(at), 4, uint8_t{0x7F});
	P_SetTarget2(&g_endcamera.panTarget, static_cast<mobj_t *>(nullptr));
	ForgetGame();
	ASSERT_TRUE(Load(bad)) << log;
	EXPECT_EQ(g_endcamera.panTarget, nullptr);
	EXPECT_NE(log.find("mobj 2139062143 not found\ng_endcam.panMobj not found\n"), std::string::npos) << log;
	K_ResetEndCamera();
}

TEST_F(NetSave, AFullBufferFailsTheSaveWithoutWritingPastItsEnd)
{
	FillGame();
	const Bytes whole = Save();
	Bytes storage(whole.size() / 2 + 8, 0xAA);
	savebuffer_t save;
	P_SaveBufferFromExisting(&save, storage.data(), whole.size() / 2);
	EXPECT_FALSE(P_SaveNetGame(&save, true));
	EXPECT_TRUE(std::all_of(storage.end() - 8, storage.end(), [](uint8_t b) { return b == 0xAA; }));
}
} // namespace
} // namespace unity_net_p_saveg_test
