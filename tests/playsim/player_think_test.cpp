// The player's tic around the zuda model: the hook and what a frozen object
// skips, the timers, the clock, the view height and the dead branch.
#include <gtest/gtest.h>

#include "core/calltrace.h"
#include "fixtures/node_writer.h"
#include "math/m_random.h"
#include "player_fixture.h"
#include "playsim/p_user.h"
#include "resources/r_skins.h"
#include "support/scoped_value.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"
#include "world/taglist.h"
#include "world/p_specials.h"
#include "support/sim_units.h"

namespace unity_playsim_player_think_test
{

namespace
{

class PlayerThink : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(4);
		kart = AddPlayer(0, 64, 64);
	}
	player_t *kart = nullptr;
};

TEST_F(PlayerThink, AFrozenObjectSkipsTheHookButATimeOverDeathKeepsIt)
{
	yrvo::test::RecordHooks({"PlayerThink"});
	g_freezeLevel = 1;
	kart->cmd = Command(BT_ACCELERATE, 0);
	kart->ringvolume = 0;
	P_PlayerThink(kart);
	EXPECT_EQ(yrvo::test::ScriptGlobal("seen"), "");
	EXPECT_EQ(kart->ringvolume, 0) << "the zuda's timers waited";
	g_freezeLevel = 0;

	gametyperules = GTR_CIRCUIT;
	yrvo::test::WithRaceCountdown(1);
	kart->lives = 1;
	P_PlayerThink(kart);
	EXPECT_TRUE(kart->pflags & PF_NOCONTEST) << "time over";
	EXPECT_EQ(kart->playerstate, PST_DEAD);
	EXPECT_EQ(yrvo::test::ScriptGlobal("seen"), "PlayerThink ");
	EXPECT_EQ(kart->ringvolume, 0) << "the rest of the tic is skipped";
}

TEST_F(PlayerThink, ALivePlayersTicRunsTheZudasTicOnce)
{
	kart->cmd = Command(BT_ACCELERATE, 0);
	kart->ringvolume = 0;
	P_PlayerThink(kart);
	EXPECT_EQ(kart->ringvolume, 100) << "the zuda's timers ran once";
}

TEST_F(PlayerThink, NoControlForEverNeverCountsAndTheLastTicEndsAFault)
{
	struct Case
	{
		uint16_t nocontrol;
		bool fault;
		uint16_t after;
		bool faultafter;
	};
	for (const Case &c :
		{Case{0xFFFF, true, 0xFFFF, true}, Case{1, true, 0, false}, Case{1, false, 0, false}, Case{5, true, 4, true}})
	{
		kart->nocontrol = c.nocontrol;
		kart->pflags = c.fault ? static_cast<uint32_t>(PF_FAULT) : 0u;
		kart->mo->flags |= MF_NOCLIPTHING;
		P_PlayerThink(kart);
		EXPECT_EQ(kart->nocontrol, c.after) << c.nocontrol << c.fault;
		EXPECT_EQ((kart->pflags & PF_FAULT) != 0, c.faultafter) << c.nocontrol << c.fault;
		EXPECT_EQ((kart->mo->flags & MF_NOCLIPTHING) != 0, c.faultafter || !c.fault) << c.nocontrol << c.fault;
	}
}

TEST_F(PlayerThink, TheClockStartsAtTheStartSignal)
{
	yrvo::test::WithStartTime(100);
	yrvo::test::AtLevelTime(50);
	kart->realtime = kart->currentlaptime = 7;
	P_PlayerThink(kart);
	EXPECT_EQ(kart->realtime, 0u);
	EXPECT_EQ(kart->currentlaptime, 0u);

	yrvo::test::AtLevelTime(130);
	P_PlayerThink(kart);
	EXPECT_EQ(kart->realtime, 30u);
	EXPECT_EQ(kart->currentlaptime, 1u);

	kart->currentlaptime = UINT32_MAX; // a lap that is not counted stays so
	P_PlayerThink(kart);
	EXPECT_EQ(kart->currentlaptime, UINT32_MAX);

	kart->spectator = 1;
	P_PlayerThink(kart);
	EXPECT_EQ(kart->currentlaptime, 0u);
}

// The finish line's once-per-tic mark lasts until the player's next think.
TEST_F(PlayerThink, TheFinishLineMarkLastsOneTic)
{
	kart->pflags |= PF_HITFINISHLINE | PF_KICKSTARTACCEL;
	P_PlayerThink(kart);
	EXPECT_EQ(kart->pflags & PF_HITFINISHLINE, 0u);
	EXPECT_NE(kart->pflags & PF_KICKSTARTACCEL, 0u);
}

// A start fault voids the kart: hidden, passing through others, with an
// endless control lock, for its hit-lag. Once that is over the kart is put
// back and drives again (the void mark lasts until then).
TEST_F(PlayerThink, AStartFaultsVoidEndsWithItsHitLag)
{
	kart->pflags |= PF_VOID;
	kart->nocontrol = 65535;
	kart->mo->hitlag = 3;
	kart->mo->flags |= MF_NOCLIPTHING;
	P_PlayerThink(kart);
	EXPECT_TRUE(kart->pflags & PF_VOID) << "still in hit-lag";
	EXPECT_EQ(kart->nocontrol, 65535);
	kart->mo->hitlag = 0;
	P_PlayerThink(kart);
	EXPECT_FALSE(kart->pflags & PF_VOID);
	EXPECT_EQ(kart->nocontrol, 0);
	EXPECT_FALSE(kart->mo->flags & MF_NOCLIPTHING);
	EXPECT_EQ(kart->flashing, 17);
}

TEST_F(PlayerThink, FlashingCountsDownOnlyOnTheGroundInBumperGames)
{
	gametyperules = GTR_BUMPERS;
	kart->flashing = 10;
	kart->mo->z = 30 * U;
	P_PlayerThink(kart);
	EXPECT_EQ(kart->flashing, 10);
	kart->mo->z = 0;
	P_PlayerThink(kart);
	EXPECT_EQ(kart->flashing, 9);
}

TEST_F(PlayerThink, TheViewStaysFourUnitsFromFloorAndCeilingOnTheGround)
{
	mobj_t *mo = kart->mo;
	struct Case
	{
		fixed16_t viewheight, ceiling, viewz;
	};
	// The view height itself is held between 41/96 and 41/48 of the kart's 48 units.
	for (const Case &c : {Case{0, 128 * U, 41 * U / 2}, Case{100 * U, 128 * U, 41 * U}, Case{100 * U, 30 * U, 26 * U}})
	{
		mo->ceilingz = c.ceiling;
		kart->viewheight = c.viewheight;
		kart->viewheightdelta = 0;
		yrvo::test::AtLevelTime(2); // no bob
		P_CalcHeight(kart);
		EXPECT_EQ(kart->viewz, c.viewz) << c.viewheight << " " << c.ceiling;
		EXPECT_GE(kart->viewz, mo->floorz + 4 * U);
		EXPECT_LE(kart->viewz, mo->ceilingz - 4 * U);
	}
}

TEST_F(PlayerThink, AMovingPlayerIsOneThatJoinedAtLeast175TicsAgo)
{
	G_SetGamestate(GS_LEVEL);
	kart->rmomx = 5 * U;
	kart->jointime = 174;
	EXPECT_FALSE(P_PlayerMoving(0));
	kart->jointime = 175;
	EXPECT_TRUE(P_PlayerMoving(0));
	kart->rmomx = U / 2 - 1;
	EXPECT_FALSE(P_PlayerMoving(0));
	EXPECT_FALSE(P_PlayerMoving(MAXPLAYERS));
}

TEST_F(PlayerThink, TheDeadAreRebornAfter36TicsOrRetryAloneInCheckpointGames)
{
	for (bool checkpoints : {false, true})
	{
		gametyperules = checkpoints ? static_cast<uint32_t>(GTR_CHECKPOINTS) : 0u;
		G_ClearRetryFlag();
		kart->playerstate = PST_DEAD;
		kart->deadtimer = 34;
		P_PlayerThink(kart);
		EXPECT_EQ(kart->playerstate, PST_DEAD) << checkpoints;
		P_PlayerThink(kart);
		EXPECT_EQ(kart->playerstate, checkpoints ? PST_DEAD : PST_REBORN) << checkpoints;
		EXPECT_EQ(G_GetRetryFlag(), checkpoints) << checkpoints;
	}
	kart->playerstate = PST_DEAD;
	kart->deadtimer = INT32_MAX;
	P_PlayerThink(kart);
	EXPECT_EQ(kart->deadtimer, INT32_MAX);
}

// A view from the player's eyes takes the screen effect of where the eyes are: the heat of a sector tagged like a
// heat-wave line, reversed gravity over that, the encore mirror over all; a view from a chase camera is left to it.
TEST_F(PlayerThink, AViewFromTheEyesTakesTheScreenEffectOfWhereTheyAre)
{
	const yrvo::test::Scoped<bool> chase(camera[0].chase, false);
	const yrvo::test::Scoped<bool> encore(encoremode, false);
	ASSERT_EQ(displayplayers[0], 0);
	constexpr mtag_t kTag = 7;
	Tag_SectorAdd(static_cast<std::size_t>(kart->mo->subsector->sector - sectors), kTag);
	lines[0].special = 13;
	Tag_Add(&lines[0].taglist, kTag);
	Taggroup_Add(tags_lines, kTag, 0);
	const struct
	{
		const char *what;
		bool flip, encore, chase;
		int32_t effect;
	} cases[] = {
		{"heat", false, false, false, 4},
		{"reversed gravity", true, false, false, 3},
		{"encore", true, true, false, 5},
		{"a chase camera's view", false, false, true, 0},
	};
	for (const auto &c : cases)
	{
		kart->mo->eflags = c.flip ? kart->mo->eflags | MFE_VERTICALFLIP : kart->mo->eflags & ~MFE_VERTICALFLIP;
		encoremode = c.encore;
		camera[0].chase = c.chase;
		postimgtype[0] = 0;
		P_PlayerAfterThink(kart);
		EXPECT_EQ(postimgtype[0], c.effect) << c.what;
	}
	lines[0].special = 0;
	camera[0].chase = false;
	postimgtype[0] = 0;
	P_PlayerAfterThink(kart);
	EXPECT_EQ(postimgtype[0], 0) << "no heat-wave line, no effect";
}

TEST_F(PlayerThink, AConveyorsPushLastsOneTicAfterItWasTouched)
{
	kart->onconveyor = 1;
	kart->cmomx = 3 * U;
	P_PlayerThink(kart);
	EXPECT_EQ(kart->onconveyor, 3);
	P_PlayerAfterThink(kart);
	EXPECT_EQ(kart->onconveyor, 0);
	kart->onconveyor = 3;
	kart->cmomx = 3 * U;
	P_PlayerThink(kart);
	EXPECT_EQ(kart->cmomx, 0);
}

// The skin's follow item trails a kart that drives with health: made when
// missing, kept while its type is the one asked for, gone when the kart
// watches or dies. The follower's own tic runs for the living and the dead.
TEST_F(PlayerThink, TheFollowItemTrailsALiveKartAndGoesWhenItWatchesOrDies)
{
	constexpr auto kItem = MT_FIRSTFREESLOT, kOther = static_cast<mobjtype_t>(MT_FIRSTFREESLOT + 1);
	const yrvo::test::Scoped<user_hooks_t> keep(user_hooks, user_hooks);
	static int handled;
	handled = 0;
	user_hooks.handle_follower = [](player_t *) { handled++; };
	kart->followitem = kItem;
	P_PlayerAfterThink(kart);
	mobj_t *item = kart->followmobj;
	ASSERT_NE(item, nullptr);
	EXPECT_EQ(item->type, kItem);
	EXPECT_EQ(item->tracer, kart->mo);
	EXPECT_TRUE(item->flags2 & MF2_LINKDRAW);
	P_PlayerAfterThink(kart);
	EXPECT_EQ(kart->followmobj, item) << "kept from tic to tic";

	kart->followitem = kOther;
	P_PlayerAfterThink(kart);
	ASSERT_NE(kart->followmobj, nullptr);
	EXPECT_EQ(kart->followmobj->type, kOther) << "another skin's item replaces it";

	kart->spectator = 1;
	P_PlayerAfterThink(kart);
	EXPECT_EQ(kart->followmobj, nullptr);
	kart->spectator = 0;
	P_PlayerAfterThink(kart);
	EXPECT_NE(kart->followmobj, nullptr);
	kart->playerstate = PST_DEAD;
	P_PlayerAfterThink(kart);
	EXPECT_EQ(kart->followmobj, nullptr);
	EXPECT_EQ(handled, 6) << "the follower is handled after every after-think";
}

// A kart standing under water gives off bubbles now and then; where a bubble
// appears takes nothing from the stream: only the choice of its type does.
class Underwater : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		UseTextures({"-", "WALL", "TOP", "BOTTOM"});
		LoadMap(yrvo::fixtures::SpecialRooms({yrvo::fixtures::RoomSpec{.tag = 5},
			yrvo::fixtures::RoomSpec{.floor = 0,
				.ceiling = 128,
				.special = 259,
				.args = {5, 255, 0, static_cast<int>(FOF_EXISTS | FOF_SWIMMABLE)}}}));
		P_SpawnSpecials(false);
		kart = AddPlayer(0, 64, 64);
	}
	static std::vector<mobj_t *> Bubbles()
	{
		std::vector<mobj_t *> bubbles;
		for (mobj_t *mo : LiveObjects())
			if (mo->type == MT_SMALLBUBBLE || mo->type == MT_MEDIUMBUBBLE)
				bubbles.push_back(mo);
		return bubbles;
	}
	player_t *kart = nullptr;
};

TEST_F(Underwater, BubblesRiseWithoutSpendingTheirPlaces)
{
	constexpr randclass_t PR_BUBBLE = 5;
	const uint32_t init = P_GetInitSeed(PR_BUBBLE);
	for (int tic = 0; tic < 400 && Bubbles().empty(); tic++)
	{
		const uint32_t before = P_GetRandSeed(PR_BUBBLE);
		P_PlayerThink(kart);
		ASSERT_TRUE(kart->mo->eflags & MFE_UNDERWATER);
		if (Bubbles().empty())
			continue;
		const uint32_t after = P_GetRandSeed(PR_BUBBLE);
		P_SetRandSeedNet(PR_BUBBLE, init, before);
		P_RandomFixed(PR_BUBBLE);
		if (Bubbles()[0]->type == MT_MEDIUMBUBBLE)
			P_RandomFixed(PR_BUBBLE);
		EXPECT_EQ(after, P_GetRandSeed(PR_BUBBLE)) << "only the type draws advance the stream";
	}
	const std::vector<mobj_t *> bubbles = Bubbles();
	ASSERT_EQ(bubbles.size(), 1u);
	const mobj_t *bubble = bubbles[0];
	EXPECT_EQ(bubble->threshold, 42);
	EXPECT_EQ(bubble->color, 65);
	EXPECT_EQ(bubble->scale, kart->mo->scale * 3 / 2);
	EXPECT_LE(std::abs(bubble->x - kart->mo->x), 16 * kart->mo->scale);
	EXPECT_EQ(P_GetInitSeed(PR_BUBBLE), init);

	kart->spectator = true; // spectators leave no trail
	for (int tic = 0; tic < 200; tic++)
		P_PlayerThink(kart);
	EXPECT_EQ(Bubbles().size(), 1u);
}

// The skin-changing character (skin 0 here) against two others: in a battle it
// takes a random disguise once the start has passed, wears one it was given,
// and is itself again at the finish; races leave the disguises to the laps.
TEST_F(PlayerThink, TheSkinChangerWearsADisguiseUntilTheFinish)
{
	yrvo::test::Scoped<int32_t> loaded(numskins, 3);
	yrvo::test::Scoped<uint32_t> changer(skins[0].flags, SF_IRONMAN), plain1(skins[1].flags, 0),
		plain2(skins[2].flags, 0);
	yrvo::test::Scoped<uint8_t> speed0(skins[0].kartspeed, 5), speed1(skins[1].kartspeed, 2),
		speed2(skins[2].kartspeed, 8);
	const auto own = [&] {
		kart->skin = 0;
		kart->fakeskin = kart->lastfakeskin = 255;
		kart->charflags = SF_IRONMAN;
		kart->exiting = 0;
		kart->mo->skin = &skins[0];
	};
	yrvo::test::WithStartTime(100);
	gametyperules = GTR_BUMPERS;

	own();
	yrvo::test::AtLevelTime(50);
	P_PlayerThink(kart);
	EXPECT_EQ(kart->fakeskin, 255) << "not before the start";

	yrvo::test::AtLevelTime(120);
	P_PlayerThink(kart);
	ASSERT_TRUE(kart->fakeskin == 1 || kart->fakeskin == 2) << int{kart->fakeskin};
	const uint8_t disguise = kart->fakeskin;
	EXPECT_EQ(kart->mo->skin, &skins[disguise]);
	EXPECT_EQ(kart->kartspeed, skins[disguise].kartspeed);
	EXPECT_EQ(kart->charflags, 0u);
	EXPECT_EQ(kart->skin, 0) << "the player's own character stays";
	P_PlayerThink(kart);
	EXPECT_EQ(kart->fakeskin, disguise) << "a worn disguise is kept";

	kart->exiting = 1;
	P_PlayerThink(kart);
	EXPECT_EQ(kart->fakeskin, 255) << "the finish undoes it";
	EXPECT_EQ(kart->mo->skin, &skins[0]);
	EXPECT_EQ(kart->charflags, SF_IRONMAN);

	own();
	kart->fakeskin = 2; // given by the lap code, not yet worn
	gametyperules = GTR_CIRCUIT;
	P_PlayerThink(kart);
	EXPECT_EQ(kart->mo->skin, &skins[2]);
	EXPECT_EQ(kart->kartspeed, 8);

	own();
	P_PlayerThink(kart);
	EXPECT_EQ(kart->fakeskin, 255) << "a race picks no disguise by itself";

	own();
	kart->skin = 1;
	kart->charflags = 0;
	gametyperules = GTR_BUMPERS;
	P_PlayerThink(kart);
	EXPECT_EQ(kart->fakeskin, 255) << "other characters wear none";
}

} // namespace

} // namespace unity_playsim_player_think_test
