// The finish line: directions, one crossing per tic, cheat checks, going back
// and forth, a fault before the start, lap points, lap sounds and the finish.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "acs/acs_interface.h"
#include "acs/map_script_probe.h"
#include "console/cvar_table.h"
#include "audio/s_sound.h"
#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "net/d_netxcmd.h"
#include "info/info.h"
#include "objects/k_objects.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "race/k_pwrlv.h"
#include "race/k_race.h"
#include "resources/p_mapheader.h"
#include "world/p_floor.h"
#include "sound_notes.h"
#include "specials_test_util.h"
#include "support/engine_states.h"

namespace unity_world_laps_test
{

namespace
{

// Compared with the ids that SoundsStarted returns. Of the crossings in the cheat check test, only
// the refused one with some but not all checks passed is expected to start it.
constexpr int kSoundMissedCheatCheck = 368;

class Laps : public SpecialsTest
{
protected:
	void SetUp() override
	{
		// The base set-up and the rooms come first: finish points into lines, which has to be
		// loaded before its address is taken.
		SpecialsTest::SetUp();
		LoadRooms(Rooms(1));
		finish = &lines[0];
		finish->special = 2001;
		finish->activation = SPAC_CROSS | SPAC_REPEATSPECIAL;
		// Assigned rather than ORed, so every other gametype rule is off until a test adds one.
		gametyperules = GTR_CIRCUIT;
		numlaps = 3;
		numcheatchecks = 2;
		// Level time 100 lies well past start time 10, so a crossing counts as a lap.
		// CrossingBeforeTheStartFaults moves the clock back to 4 to get a fault instead.
		yrvo::test::WithStartTime(10);
		yrvo::test::AtLevelTime(100);
		racer.Attach(kart);
		racer->position = 1;
	}

	// Crosses the finish line from side, then ends the tic.
	void Cross(int side, player_t *player = nullptr)
	{
		// A crossing leaves PF_HITFINISHLINE on the player, and while it is set further crossings
		// are ignored. It is cleared here by hand, since otherwise a second Cross in the same test
		// would do nothing.
		player = player ? player : racer.get();
		P_CrossSpecialLine(finish, side, player->mo);
		player->pflags &= ~PF_HITFINISHLINE;
	}
	void Forwards(player_t *player = nullptr) { Cross(1, player); }
	void Backwards(player_t *player = nullptr) { Cross(0, player); }
	static bool Heard(int sound)
	{
		const std::vector<int> sounds = SoundsStarted();
		return std::find(sounds.begin(), sounds.end(), sound) != sounds.end();
	}

	line_t *finish = nullptr;
	FakeObject kart;
	FakePlayer racer;
};

// Side and flip together give the direction: the crossing is forwards when they differ and
// backwards when they are equal. So side 1 with flip 0 goes from lap 1 to 2, and side 1 with flip
// 1 goes from lap 1 to 0.
TEST_F(Laps, DirectionComesFromTheSideAndTheFirstArgument)
{
	struct Case
	{
		int32_t flip;
		int side;
		int lapsAfter; // from lap 1 with every cheat check passed
	};
	yrvo::test::UseMapScripts(yrvo::test::StartTypeProbe());
	for (const Case &c : {Case{0, 1, 2}, Case{0, 0, 0}, Case{1, 0, 2}, Case{1, 1, 0}})
	{
		// Both counters are set again for each case, because the case before has moved the racer
		// to lap 2 or 0.
		racer->laps = racer->latestlap = 1;
		racer->cheatchecknum = 0; // going back needs no cheat check passed
		if (c.lapsAfter == 2)
			racer->cheatchecknum = numcheatchecks;
		finish->args[0] = c.flip;
		Cross(c.side);
		EXPECT_EQ(racer->laps, c.lapsAfter) << "flip " << c.flip << " side " << c.side;
	}
	// The script variable is read once after this tick, so the expected value covers all four
	// crossings together, two forwards and two backwards.
	ACS_Tick();
	EXPECT_EQ(yrvo::test::MapScriptVar(0), 505) << "lap scripts start on forward crossings only";
}

// Calls P_CrossSpecialLine directly, since Cross would clear the very flag under test. The first
// crossing goes from lap 0 to 1, the second is ignored, and the third counts once the flag is
// gone.
TEST_F(Laps, OneCrossingCountsPerTic)
{
	P_CrossSpecialLine(finish, 1, kart.get());
	// With all checks passed, only PF_HITFINISHLINE can hold back the second crossing.
	racer->cheatchecknum = numcheatchecks;
	P_CrossSpecialLine(finish, 1, kart.get());
	EXPECT_EQ(racer->laps, 1);
	racer->pflags &= ~PF_HITFINISHLINE;
	P_CrossSpecialLine(finish, 1, kart.get());
	EXPECT_EQ(racer->laps, 2);
}

TEST_F(Laps, CheatChecksGateEveryLapButTheFirst)
{
	// One of two checks would be too few on a later lap, but from lap 0 the crossing counts anyway
	// and sets the number back to 0.
	racer->cheatchecknum = 1;
	Forwards();
	EXPECT_EQ(racer->laps, 1) << "the first crossing counts whatever the cheat checks";
	EXPECT_EQ(racer->cheatchecknum, 0);
	EXPECT_EQ(racer->pflags & PF_TRUSTWAYPOINTS, 0u) << "trusted by the crossing's own position update, which ends it";

	Forwards();
	EXPECT_EQ(racer->laps, 1);
	// Has to be checked before the next crossing, which is the one that does start the sound.
	EXPECT_FALSE(Heard(kSoundMissedCheatCheck)) << "no cheat check passed: silent";
	racer->cheatchecknum = 1;
	Forwards();
	EXPECT_EQ(racer->laps, 1);
	EXPECT_TRUE(Heard(kSoundMissedCheatCheck));
	// Two equals numcheatchecks, so this crossing is the first after the opening one to count.
	racer->cheatchecknum = 2;
	Forwards();
	EXPECT_EQ(racer->laps, 2);
}

// Goes from lap 1 to 2, back to 1, tries to go back again, then returns to 2. latestlap remembers
// that lap 2 was already reached, so the return gives the lap but no points and no new best time.
TEST_F(Laps, BackAndForthRestoresTheLapWithoutReward)
{
	// Two more racers make a field of three, in which the leader earns 2 points; alone the racer
	// would earn none.
	FakeObject kart2, kart3;
	FakePlayer second, third;
	second.Attach(kart2);
	third.Attach(kart3);
	racer->laps = racer->latestlap = 1;
	racer->cheatchecknum = numcheatchecks;
	racer->currentlaptime = 500;
	Forwards();
	EXPECT_EQ(racer->laps, 2);
	EXPECT_EQ(racer->bestlap, 500);
	EXPECT_EQ(racer->lastlap, 500);
	EXPECT_EQ(racer->lappoints, 2) << "the leader outside a duel";
	EXPECT_EQ(racer->karthud[khud_lapanimation], 80);
	EXPECT_EQ(racer->karthud[khud_laphand], 1);

	// A timer of 40 would beat the best lap of 500 if it survived. Going back replaces it with
	// UINT32_MAX, so the short lap between the two crossings cannot become a record.
	racer->currentlaptime = 40;
	Backwards();
	EXPECT_EQ(racer->laps, 1);
	// The step back marks all cheat checks as passed, which lets the next forward crossing regain
	// the lap at once. The same full count also blocks a second step back, which needs 0.
	EXPECT_EQ(racer->cheatchecknum, numcheatchecks);
	EXPECT_EQ(racer->currentlaptime, UINT32_MAX);
	Backwards();
	EXPECT_EQ(racer->laps, 1) << "a second backward crossing needs the cheat checks cleared";

	Forwards();
	EXPECT_EQ(racer->laps, 2);
	EXPECT_EQ(racer->latestlap, 2);
	EXPECT_EQ(racer->lappoints, 2) << "no reward for a regained lap";
	EXPECT_EQ(racer->bestlap, 500) << "the cancelled lap never becomes the best";
	EXPECT_EQ(racer->currentlaptime, UINT32_MAX);
}

// A best lap of 0 means none yet, so the first timer is taken whatever it is; after that only a
// smaller one replaces it. A cancelled timer of UINT32_MAX reads as -1 in the signed field when
// there was no best lap, but it does not displace an existing 200.
TEST_F(Laps, BestLapOnlyImprovesOrStartsEmpty)
{
	struct Case
	{
		int32_t best;
		uint32_t timer;
		int32_t expected;
	};
	for (const Case &c : {Case{0, 300, 300}, Case{200, 300, 200}, Case{400, 300, 300}, Case{0, UINT32_MAX, -1},
			 Case{200, UINT32_MAX, 200}})
	{
		racer->laps = racer->latestlap = 1;
		racer->cheatchecknum = numcheatchecks;
		racer->bestlap = c.best;
		racer->currentlaptime = c.timer;
		Forwards();
		EXPECT_EQ(racer->bestlap, c.expected) << c.best << " " << c.timer;
	}
}

TEST_F(Laps, CrossingBeforeTheStartFaults)
{
	// Level time 4 is before start time 10, which makes the crossing a fault. Position, momentum
	// and items get values other than their reset ones, so that each check below shows a real
	// change.
	yrvo::test::AtLevelTime(4);
	kart->old_x = 5 * FRACUNIT;
	kart->x = 9 * FRACUNIT;
	kart->momx = kart->momz = FRACUNIT;
	racer->itemtype = KITEM_BANANA;
	racer->itemamount = 3;
	Forwards();
	EXPECT_EQ(racer->laps, 0);
	EXPECT_TRUE(racer->pflags & PF_VOID);
	EXPECT_EQ(racer->nocontrol, 65535);
	// The six tics left until the start plus 105 more, 111 in all.
	EXPECT_EQ(kart->hitlag, 10 - 4 + 105);
	EXPECT_EQ(kart->renderflags & 0xF00000u, 0xF00000u);
	EXPECT_TRUE(kart->flags & MF_NOCLIPTHING);
	EXPECT_EQ(kart->momx, 0);
	EXPECT_EQ(kart->momz, 0);
	EXPECT_EQ(kart->x, 5 * FRACUNIT) << "put back where it was a tic ago";
	EXPECT_EQ(racer->karthud[khud_fault], 1);
	EXPECT_EQ(racer->lapblink, 11);
	EXPECT_TRUE(racer->roundconditions.faulted);
	EXPECT_EQ(racer->itemtype, KITEM_NONE) << "the items are taken";
	EXPECT_EQ(racer->itemamount, 0);
	EXPECT_TRUE(Heard(460));
	EXPECT_TRUE(Heard(515));

	// A rolling start has no fault.
	racer->pflags = 0;
	// ORed in, so the circuit rule stays. The clock is still at 4, so the same early crossing now
	// gives lap 1 purely because of the rolling start.
	gametyperules |= GTR_ROLLINGSTART;
	Forwards();
	EXPECT_EQ(racer->laps, 1);
}

// The others' laps decide the position, which the crossing works out again before it awards
// points. In a field of three the leader gets 2, the second 1 and the last 0; a duel leader gets 1
// and a lone racer nothing.
TEST_F(Laps, LapPointsByPositionFieldAndDuel)
{
	struct Case
	{
		int racers;
		bool duel;
		uint8_t position; // the others ahead are a few laps on; the rest lag
		int32_t points;   // in last place of three the racer is losing
	};
	const Case cases[] = {
		{3, false, 1, 2},
		{2, true, 1, 1},
		{3, false, 2, 1},
		{3, false, 3, 0},
		{1, false, 1, 0},
	};
	for (const Case &c : cases)
	{
		// Declared inside the loop so that each case starts without the racers of the one before.
		// The players are declared after the karts and are therefore destroyed before them.
		std::vector<std::unique_ptr<FakeObject>> karts;
		std::vector<std::unique_ptr<FakePlayer>> others;
		for (int i = 1; i < c.racers; i++)
		{
			karts.push_back(std::make_unique<FakeObject>());
			others.push_back(std::make_unique<FakePlayer>());
			others.back()->Attach(*karts.back());
			// The racer moves from lap 1 to 2 and so lies between those on lap 5 and those on lap
			// 0. For position 2 of 3, the first of the others gets 5 laps and the second gets 0.
			others.back()->get()->laps = i < c.position ? 5 : 0;
		}
		inDuel = c.duel;
		racer->laps = racer->latestlap = 1;
		racer->cheatchecknum = numcheatchecks;
		racer->lappoints = 0;
		Forwards();
		EXPECT_EQ(racer->position, c.position);
		EXPECT_EQ(racer->lappoints, c.points) << c.racers << " racers, position " << int(c.position);
	}
}

// The four crossings lead to laps 1, 2, 3 and 4. Each contributes the last sound it started, or 0
// for silence; with numlaps at 3, reaching lap 4 finishes the race.
TEST_F(Laps, LapSoundsForALocalPlayer)
{
	std::vector<int> heard;
	for (int lap = 0; lap < 4; lap++)
	{
		CallTrace_Start();
		yrvo::test::RecordSounds();
		racer->cheatchecknum = numcheatchecks;
		Forwards();
		const std::vector<int> sounds = SoundsStarted();
		heard.push_back(sounds.empty() ? 0 : sounds.back());
	}
	EXPECT_EQ(heard, (std::vector<int>{0, 292, 426, 428}));
	EXPECT_NE(racer->exiting, 0u);
	EXPECT_EQ(racer->laps, 4);
}

TEST_F(Laps, FinishingInANetworkGameIsLogged)
{
	yrvo::test::UseNetGame(true);
	// The pointer difference gives the player's slot, which is also the index of the name.
	std::snprintf(player_names[racer.get() - players], sizeof player_names[0], "Ruzi");
	// Already on the last of 3 laps with every check passed, so one forward crossing finishes the
	// race.
	racer->laps = racer->latestlap = 3;
	racer->cheatchecknum = numcheatchecks;
	testing::internal::CaptureStderr();
	Forwards();
	const std::string log = testing::internal::GetCapturedStderr();
	EXPECT_NE(log.find("Ruzi has finished the race.\n"), std::string::npos) << log;
	EXPECT_NE(racer->exiting, 0u);
	// player_names is global, so the name is emptied again to keep it out of later tests.
	player_names[racer.get() - players][0] = '\0';
}

TEST_F(Laps, FinishLineNeedsAPlayerAndACircuit)
{
	// The circuit rule is still on for these three calls, so the false result comes from the
	// activator: one without an object, none at all, and an object that is no player.
	activator_t none{};
	int32_t args[NUM_SCRIPT_ARGS] = {};
	EXPECT_FALSE(P_ProcessSpecial(&none, 2001, args, nullptr));
	EXPECT_FALSE(P_ProcessSpecial(nullptr, 2001, args, nullptr));
	FakeObject crate;
	activator_t crateActivator{};
	crateActivator.mo = crate.get();
	EXPECT_FALSE(P_ProcessSpecial(&crateActivator, 2001, args, nullptr));

	gametyperules = 0;
	activator_t kartActivator{};
	kartActivator.mo = kart.get();
	// Side 1 with a first argument of 0 is a forward crossing, so only the missing circuit rule
	// keeps the lap at 0. The call still returns true.
	kartActivator.side = 1;
	EXPECT_TRUE(P_ProcessSpecial(&kartActivator, 2001, args, nullptr));
	EXPECT_EQ(racer->laps, 0);
}

// The laps of a race: the map header's, or "numlaps" when set; none outside
// circuit gametypes or for a map without a header.
TEST_F(Laps, LapCountComesFromTheHeaderOrTheSetting)
{
	CV_StealthSet(&cv_cheats, "On"); // "numlaps" is a cheat
	// Only maps 0 and 1 get a header. Maps 2, -1 and INT16_MAX stand for a missing header and for
	// numbers at the edges, and must all give 0 laps.
	P_AllocMapHeader(0);
	P_AllocMapHeader(1);
	mapheaderinfo[0]->numlaps = 5;
	mapheaderinfo[1]->numlaps = 2;
	struct Case
	{
		uint32_t rules;
		const char *setting;
		int16_t map;
		uint8_t laps;
	};
	// A number in the setting wins over the header, and "0" is such a number: map 1 then has 0
	// laps, not its header's 2. Outside a circuit even "7" gives 0.
	for (const Case &c :
		{Case{GTR_CIRCUIT, "Map default", 0, 5}, Case{GTR_CIRCUIT, "Map default", 1, 2}, Case{GTR_CIRCUIT, "7", 0, 7},
			Case{GTR_CIRCUIT, "0", 1, 0}, Case{GTR_BUMPERS, "7", 0, 0}, Case{GTR_CIRCUIT, "Map default", 2, 0},
			Case{GTR_CIRCUIT, "Map default", -1, 0}, Case{GTR_CIRCUIT, "Map default", INT16_MAX, 0}})
	{
		gametyperules = c.rules;
		CV_StealthSet(&cv_numlaps, c.setting);
		EXPECT_EQ(K_RaceLapCount(c.map), c.laps) << c.setting << " map " << c.map;
	}
	// Put back while cheats are still on, since the setting is itself a cheat; only then are
	// cheats turned off.
	CV_StealthSet(&cv_numlaps, cv_numlaps.defaultvalue);
	CV_StealthSet(&cv_cheats, "Off");
}

// The rocks follow the lowest lap among all players. After the first racer crosses, the laps are 1
// and 0, so the lowest is still 0; the second crossing raises it to 1.
TEST_F(Laps, LowestLapRisingUpdatesRocks)
{
	FakeObject kart2;
	FakePlayer second;
	second.Attach(kart2);
	mobj_t *rock = P_SpawnMobj(0, 0, 0, MT_AZROCKS);
	P_SetMobjState(rock, S_AZROCKS_RESPAWN);
	// Tics of -1 hold a state for good, so a change to 2 can only come from the lap update.
	rock->tics = -1;
	Forwards();
	EXPECT_EQ(rock->tics, -1) << "the other player is still on lap 0";
	EXPECT_TRUE(thwompsactive);
	Forwards(second.get());
	EXPECT_EQ(rock->tics, 2) << "the broken rock comes back";
	EXPECT_EQ(lastLowestLap, 1);
	P_RemoveMobj(rock);
}

} // namespace

// ------------------------------------------------------------------ the winner's sign

namespace
{

// Adds what a winner's sign needs to the finish line set-up: a kart with a place, a floor height
// and a sector, and a marker in the object list from which new objects are counted.
class Signs : public Laps
{
protected:
	void SetUp() override
	{
		Laps::SetUp();
		// The hand-made subsector ties the kart to sector 0, whose touching list is where a nearby
		// sign is looked for.
		subsector.sector = &sectors[0];
		kart->subsector = &subsector;
		kart->x = 3 * FRACUNIT;
		kart->y = 4 * FRACUNIT;
		kart->floorz = 8 * FRACUNIT;
		// The sign's states last until changed (the engine's reset puts the rows back).
		for (int32_t state = S_SIGN_POLE; state <= S_SIGN_SIDE; state++)
			states[state].tics = -1;
		// Marked last, so that nothing spawned during set-up counts as new.
		Mark();
	}
	// Spawned: the live objects added to the object list since the last Mark, in order.
	void Mark() { marked_ = thlist[THINK_MOBJ].prev; }
	std::vector<mobj_t *> Spawned() const
	{
		// The walk begins after the marked thinker, so that one must still be linked. Objects
		// waiting for delayed removal are skipped, and the cast relies on the thinker lying at the
		// start of mobj_t.
		std::vector<mobj_t *> objects;
		for (thinker_t *th = marked_->next; th != &thlist[THINK_MOBJ]; th = th->next)
			if (th->function != P_RemoveThinkerDelayed)
				objects.push_back(reinterpret_cast<mobj_t *>(th));
		return objects;
	}
	// The chain of pieces behind a sign, by hnext.
	static std::vector<mobj_t *> Pieces(mobj_t *sign)
	{
		std::vector<mobj_t *> pieces;
		for (mobj_t *p = sign->hnext; p; p = p->hnext)
			pieces.push_back(p);
		return pieces;
	}
	subsector_t subsector{};
	thinker_t *marked_ = nullptr;
};

TEST_F(Signs, AWinnerWithoutASignGetsANewOne)
{
	P_SetupSignExit(racer.get(), false);
	const std::vector<mobj_t *> spawned = Spawned();
	ASSERT_EQ(spawned.size(), 6u); // the sign and its five pieces
	mobj_t *sign = spawned[0];
	EXPECT_EQ(sign->type, MT_SIGN);
	EXPECT_EQ(sign->x, kart->x);
	EXPECT_EQ(sign->movefactor, 8 * FRACUNIT);
	// The sign starts 576 units times its scale of 2.5 above the floor: 8 + 1440 = 1448 units.
	// movefactor keeps the floor height of 8.
	EXPECT_EQ(sign->z, 8 * FRACUNIT + 576 * FRACUNIT * 5 / 2);
	EXPECT_EQ(sign->scale, FRACUNIT * 5 / 2);
	EXPECT_EQ(sign->target, kart.get());
	EXPECT_EQ(sign->state, &states[S_SIGN_POLE]);
	EXPECT_EQ(sign->angle, ANGLE_180) << "facing back along the momentum";
	EXPECT_EQ(sign->extravalue1, 180);
	const std::vector<mobj_t *> pieces = Pieces(sign);
	// Asserted, not just expected, because the loop below indexes five pieces.
	ASSERT_EQ(pieces.size(), 5u);
	const int32_t states_[5] = {S_SIGN_FACE, S_SIGN_ERROR, S_SIGN_BACK, S_SIGN_SIDE, S_SIGN_SIDE};
	const int32_t extras[5][2] = {{6, 0}, {7, 0}, {6, 2}, {30, 1}, {30, 3}};
	for (int i = 0; i < 5; i++)
	{
		EXPECT_EQ(pieces[i]->type, MT_SIGN_PIECE);
		EXPECT_EQ(pieces[i]->state, &states[states_[i]]) << i;
		EXPECT_EQ(pieces[i]->extravalue1, extras[i][0]) << i;
		EXPECT_EQ(pieces[i]->extravalue2, extras[i][1]) << i;
		EXPECT_EQ(pieces[i]->target, sign);
		// The chain is linked both ways, and the first piece points back to the sign itself.
		EXPECT_EQ(pieces[i]->hprev, i ? pieces[i - 1] : sign);
	}
}

TEST_F(Signs, AnUnusedSignNearbyIsDressedInstead)
{
	mobj_t *sign = P_SpawnMobj(0, 0, 0, MT_SIGN);
	sign->state = &states[mobjinfo[MT_SIGN].spawnstate];
	// Links the sign into sector 0 by hand. The zeroed node has no neighbours, so the list holds
	// just this sign.
	msecnode_t node{};
	node.m_thing = sign;
	node.m_sector = &sectors[0];
	sectors[0].touching_thinglist = &node;
	// Marked again after the sign was placed, so that Spawned shows only the five pieces hung on
	// it.
	Mark();
	P_SetupSignExit(racer.get(), false);
	EXPECT_EQ(sign->target, kart.get());
	EXPECT_EQ(Pieces(sign)[1]->state, &states[S_ZUDA_SIGN]) << "a dressed sign shows the winner";
	EXPECT_EQ(Spawned().size(), 5u) << "only the pieces";

	// A tie takes the sign's angle and spawns a new one, showing the face.
	sign->angle = ANGLE_90;
	Mark();
	P_SetupSignExit(racer.get(), true);
	const std::vector<mobj_t *> spawned = Spawned();
	ASSERT_EQ(spawned.size(), 6u);
	EXPECT_EQ(spawned[0]->angle, ANGLE_90);
	EXPECT_EQ(Pieces(spawned[0])[1]->state, &states[S_ZUDA_SIGN]);
	// The node lives on this test's stack, so the sector must let go of it before the test
	// returns.
	sectors[0].touching_thinglist = nullptr;
}

TEST_F(Signs, OnlyTheLeaderOutsideSpecialStagesRaisesASign)
{
	racer->position = 2;
	P_SetupSignExit(racer.get(), false);
	racer->position = 1;
	gametyperules |= GTR_SPECIALSTART;
	P_SetupSignExit(racer.get(), false);
	EXPECT_TRUE(Spawned().empty());
	// The rule is lifted again, and position is back at 1, so only the kart's health can stop the
	// third try.
	gametyperules &= ~GTR_SPECIALSTART;
	kart->health = 0;
	P_SetupSignExit(racer.get(), false);
	EXPECT_TRUE(Spawned().empty()) << "no new sign for a dead kart";
}

TEST_F(Signs, AFlippedSignHangsDown)
{
	mobj_t *sign = P_SpawnMobj(0, 0, 1000 * FRACUNIT, MT_SIGN);
	sign->eflags |= MFE_VERTICALFLIP;
	P_SetupSignObject(sign, kart.get(), true);
	// A flipped sign is offset downwards by the same 1440 units: 1000 - 1440 = -440.
	EXPECT_EQ(sign->z, 1000 * FRACUNIT - 576 * FRACUNIT * 5 / 2);
	EXPECT_EQ(sign->old_z, sign->z);
	EXPECT_EQ(sign->movecount, 1);
}

} // namespace

} // namespace unity_world_laps_test
