// Water gimmicks: the turbine catches a kart in reach, lifts it round its
// orbit and throws it out at its exit; bubbles live only under water beside
// their turbine; the fountain sprays above water; the vovaruv drops bombs while
// a player is near; the faucet drips and the rain falls only under open sky.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "core/i_time.h"
#include "kart/k_zuda.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "playsim/mobj_fixture.h"
#include "world/p_specials.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "world/p_setup.h"
#include "world/r_geometry.h"

namespace unity_objects_k_obj_water_test
{

class WaterGimmicks : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		leveltime = 10;
	}
	mapthing_t &Thing(std::initializer_list<int32_t> args = {}, uint16_t options = 0)
	{
		mapthing_t &thing = things_.emplace_back();
		int32_t i = 0;
		for (int32_t arg : args)
			thing.args[i++] = arg;
		thing.options = options;
		return thing;
	}
	// A turbine at (256, 64) with a small orbit (64) and reach (96) unless told otherwise.
	mobj_t *Turbine(std::initializer_list<int32_t> args = {0, 0, 0, 0, 0, 0, 64, 96})
	{
		mobj_t *turbine = InMap([&] { return P_SpawnMobj(256 * U, 64 * U, 0, MT_WATERPALACETURBINE); });
		turbine->spawnpoint = &Thing(args);
		return turbine;
	}
	static void Think(void (*think)(mobj_t *), mobj_t *mo, int tics = 1)
	{
		for (int i = 0; i < tics; i++)
			InMap([&] { think(mo); });
	}

	std::deque<mapthing_t> things_;
};

// A kart within reach is caught: a still one starts its orbit from the turbine's own facing, a fast one (over twice
// its top speed) goes to the fast height unless both heights are equal; it passes through walls while held.
TEST_F(WaterGimmicks, ATurbineCatchesAKartInReach)
{
	struct row
	{
		const char *name;
		int32_t normal, fast;
		int32_t speedtimes; // the kart's speed over its top speed, 0 still
		fixed16_t height;
		int32_t fastmode;
	};
	const row rows[] = {
		{"still", 0, 0, 0, 1024 * U, 0},
		{"fast", 0, 0, 3, 1768 * U, 1},
		{"fast, equal heights", 500, 500, 3, 500 * U, 0},
		{"heights past the map's range", 100000, 100000, 0, 32767 * U, 0},
	};
	for (const row &r : rows)
	{
		mobj_t *turbine = Turbine({0, 0, r.normal, r.fast, 0, 0, 64, 96});
		turbine->angle = ANGLE_90;
		player_t *kart = AddPlayer(0, 200, 64);
		kart->speed = r.speedtimes * K_GetZudaSpeed(kart, false, false);
		kart->mo->momx = kart->speed;
		Think(Obj_WPZTurbineThinker, turbine);
		EXPECT_EQ(kart->mo->tracer, turbine) << r.name;
		EXPECT_EQ(kart->turbine, 105) << r.name;
		EXPECT_EQ(kart->turbineheight, r.height) << r.name;
		EXPECT_EQ(kart->turbinespd, r.fastmode) << r.name;
		EXPECT_TRUE(kart->mo->flags & MF_NOCLIP) << r.name;
		const binangle_t base = r.speedtimes ? 0 : ANGLE_90;
		EXPECT_EQ(kart->turbineangle, base + 0x2000000Du + ANGLE_180) << r.name;
		InMap([&] { P_ResetPlayer(kart); });
		EXPECT_EQ(kart->mo->tracer, nullptr) << r.name << ": a reset lets it go";
		EXPECT_FALSE(kart->mo->flags & MF_NOCLIP) << r.name;
		P_RemoveMobj(turbine);
	}
	player_t *far = AddPlayer(1, 400, 64);
	mobj_t *turbine = Turbine();
	Think(Obj_WPZTurbineThinker, turbine);
	EXPECT_EQ(far->mo->tracer, nullptr) << "out of reach";
}

// With a set climb the kart moves that many units a tic toward the target height and stops exactly on it, from above
// as from below; without one it closes a 128th of the gap a tic.
TEST_F(WaterGimmicks, TheTurbineLiftsAKartToItsHeight)
{
	mobj_t *turbine = Turbine({0, 0, 20, 0, 0, 0, 64, 96, 7});
	player_t *kart = AddPlayer(0, 200, 64);
	Think(Obj_WPZTurbineThinker, turbine);
	ASSERT_EQ(kart->mo->tracer, turbine);
	kart->mo->z = 30 * U;
	InMap([&] { Obj_playerWPZTurbine(kart); });
	EXPECT_EQ(kart->mo->momz, -7 * U) << "above the height: down a step";
	kart->mo->z = 24 * U;
	InMap([&] { Obj_playerWPZTurbine(kart); });
	EXPECT_EQ(kart->mo->momz, -4 * U) << "the last step ends on the height";
	kart->mo->z = 10 * U;
	InMap([&] { Obj_playerWPZTurbine(kart); });
	EXPECT_EQ(kart->mo->momz, 7 * U);
	EXPECT_EQ(kart->spinouttimer, 35) << "spun while held";

	mobj_t *plain = Turbine({0, 0, 0, 0, 0, 0, 64, 96});
	player_t *other = AddPlayer(1, 200, 64);
	Think(Obj_WPZTurbineThinker, plain);
	ASSERT_EQ(other->mo->tracer, plain);
	InMap([&] { Obj_playerWPZTurbine(other); });
	EXPECT_EQ(other->mo->momz, (1024 * U - other->mo->z) / 128);
}

// Round the orbit the kart reaches the exit window, is thrown out along the turbine's facing and cannot be caught
// again until the cool-down ran out.
TEST_F(WaterGimmicks, TheTurbineThrowsTheKartOutAndWaitsBeforeCatchingItAgain)
{
	mobj_t *turbine = Turbine({0, 0, 1, 0, 20, 100, 64, 96}); // 10 degrees a tic, a 20-tic cool-down
	player_t *kart = AddPlayer(0, 200, 64);
	Think(Obj_WPZTurbineThinker, turbine);
	ASSERT_EQ(kart->mo->tracer, turbine);
	int tics = 0;
	while (kart->mo->tracer && tics < 100)
	{
		InMap([&] { Obj_TurbineInput(kart); });
		kart->mo->angle = kart->controlangle; // as the kart's move turns it
		tics++;
	}
	ASSERT_EQ(kart->mo->tracer, nullptr) << "thrown out within a turn";
	EXPECT_EQ(kart->spinouttimer, 0);
	EXPECT_FALSE(kart->mo->flags & MF_NOCLIP);
	EXPECT_EQ(kart->turbineheight, 0);
	EXPECT_EQ(kart->controlangle, turbine->angle) << "facing the turbine's way";
	EXPECT_EQ(R_PointToAngle2(0, 0, kart->mo->momx, kart->mo->momy), turbine->angle) << "and thrown along it";
	const int32_t cooldown = kart->turbine;
	EXPECT_GT(cooldown, 0);
	Think(Obj_WPZTurbineThinker, turbine);
	EXPECT_EQ(kart->mo->tracer, nullptr) << "not caught while cooling down";
	for (int i = 0; i < cooldown; i++)
		InMap([&] { Obj_TurbineInput(kart); });
	EXPECT_EQ(kart->turbine, 0);
	InMap([&] { P_SetOrigin(kart->mo, 200 * U, 64 * U, 0); });
	Think(Obj_WPZTurbineThinker, turbine);
	EXPECT_EQ(kart->mo->tracer, turbine) << "caught again";
}

// A turbine without its blades hidden turns eight of them round itself; a bubble out of water or without its turbine
// is gone.
TEST_F(WaterGimmicks, BladesTurnAndBubblesLiveOnlyUnderWater)
{
	mobj_t *turbine = Turbine();
	Think(Obj_WPZTurbineThinker, turbine);
	int blades = 0;
	for (mobj_t *blade = turbine->hnext; blade && blades < 9; blade = blade->hnext, blades++)
	{
		EXPECT_EQ(blade->sprite, SPR_WPWL);
		EXPECT_NEAR(R_PointToDist2(turbine->x, turbine->y, blade->x, blade->y), 128 * U, 2 * U);
	}
	EXPECT_EQ(blades, 8);

	struct row
	{
		const char *name;
		bool underwater, turbinegone;
		bool lives;
	};
	const row rows[] = {{"out of water", false, false, false}, {"its turbine gone", true, true, false}};
	for (const row &r : rows)
	{
		mobj_t *own = Turbine();
		mobj_t *bubble = InMap([&] { return P_SpawnMobj(256 * U, 64 * U, 0, MT_WATERPALACEBUBBLE); });
		P_SetTarget2(&bubble->tracer, own);
		bubble->movecount = 32;
		if (r.turbinegone)
			P_RemoveMobj(own);
		Think(Obj_WPZBubbleThink, bubble);
		EXPECT_EQ(!P_MobjWasRemoved(bubble), r.lives) << r.name;
	}
}

// A vovaruv drops its first bomb 87 tics after a player comes near and then one every 175; a dormant one (its
// thing's first argument or its extra flag) never does. A bomb bursts when it lands.
TEST_F(WaterGimmicks, AVovaruvDropsBombsWhileAPlayerIsNear)
{
	struct row
	{
		const char *name;
		int32_t arg0;
		uint16_t options;
		int bombs;
	};
	const row rows[] = {{"awake", 0, 0, 2}, {"argument", 1, 0, 0}, {"extra flag", 0, MTF_EXTRA, 0}};
	AddPlayer(0, 100, 64);
	for (const row &r : rows)
	{
		for (mobj_t *bomb : OfType(MT_VOVARUVBOMB))
			P_RemoveMobj(bomb);
		mobj_t *vovaruv = InMap([&] { return P_SpawnMobj(300 * U, 64 * U, 64 * U, MT_VOVARUV); });
		vovaruv->spawnpoint = &Thing({r.arg0}, r.options);
		Think(Obj_WPZVovaruvThink, vovaruv, 1 + 87 + 175);
		EXPECT_EQ(vovaruv->scale, 2 * mapobjectscale) << r.name;
		EXPECT_EQ(static_cast<int>(OfType(MT_VOVARUVBOMB).size()), r.bombs) << r.name;
		P_RemoveMobj(vovaruv);
	}
	mobj_t *bomb = InMap([&] { return P_SpawnMobj(300 * U, 64 * U, 40 * U, MT_VOVARUVBOMB); });
	Think(Obj_WPZVovaruvBombThink, bomb);
	EXPECT_FALSE(P_MobjWasRemoved(bomb)) << "still falling";
	bomb->z = bomb->floorz;
	Think(Obj_WPZVovaruvBombThink, bomb);
	EXPECT_TRUE(P_MobjWasRemoved(bomb)) << "burst on landing";
}

// The faucet drips every 140 tics; a drip that dies bursts into four splashes thrown out and up.
TEST_F(WaterGimmicks, TheFaucetDripsAndADripSplashes)
{
	mobj_t *faucet = InMap([&] { return P_SpawnMobj(256 * U, 64 * U, 64 * U, MT_EMFAUCET); });
	for (leveltime = 139; leveltime <= 281; leveltime++)
		Think(Obj_EMZFaucetThink, faucet);
	ASSERT_EQ(OfType(MT_EMFAUCET_DRIP).size(), 2u) << "at 140 and 280";
	mobj_t *drip = OfType(MT_EMFAUCET_DRIP)[0];
	InMap([&] { Obj_EMZDripDeath(drip, nullptr); });
	const std::vector<mobj_t *> splashes = OfType(MT_EMFAUCET_PARTICLE);
	ASSERT_EQ(splashes.size(), 4u);
	for (mobj_t *splash : splashes)
	{
		EXPECT_EQ(splash->momz, 4 * splash->scale);
		EXPECT_NEAR(FixedHypot(splash->momx, splash->momy), 8 * splash->scale, splash->scale / 128);
	}
}

// The rain generator puts a drop under the sky at the sky's height and none under a roof; it rains on even tics.
TEST_F(WaterGimmicks, RainFallsOnlyUnderOpenSky)
{
	row_ = yrvo::fixtures::MakeRoomRow(2);
	row_.map.text.Set("sector", 1, "textureceiling", "\"F_SKY1\"");
	UseTextures({"WALL", "FLOOR1", "CEIL1"});
	LoadMap(row_.map);
	ASSERT_NE(skyflatnum, sectors[0].ceilingpic);
	mobj_t *roofed = InMap([&] { return P_SpawnMobj(64 * U, 64 * U, 0, MT_EMRAINGEN); });
	roofed->scale = FRACUNIT / 256; // reaches only 15 units round itself, all under the roof
	for (leveltime = 10; leveltime < 30; leveltime++)
		Think(Obj_EMZRainGenerator, roofed);
	EXPECT_TRUE(OfType(MT_EMFAUCET_PARTICLE).empty());

	mobj_t *open = InMap([&] { return P_SpawnMobj(192 * U, 64 * U, 0, MT_EMRAINGEN); });
	open->scale = FRACUNIT / 256;
	leveltime = 31;
	Think(Obj_EMZRainGenerator, open);
	EXPECT_TRUE(OfType(MT_EMFAUCET_PARTICLE).empty()) << "odd tic";
	leveltime = 32;
	Think(Obj_EMZRainGenerator, open);
	ASSERT_EQ(OfType(MT_EMFAUCET_PARTICLE).size(), 1u);
	mobj_t *drop = OfType(MT_EMFAUCET_PARTICLE)[0];
	EXPECT_GE(drop->z + drop->height, R_PointInSubsector(drop->x, drop->y)->sector->ceilingheight - 1);
}

// Under open sky for five minutes of tics: the rain's drops and the faucet's drips fall through the floor and leave
// (a drip bursting into splashes that leave too), so the count of them stays that of a few seconds' fall.
TEST_F(WaterGimmicks, RainAndDripsLeaveOnTheirOwn)
{
	row_ = yrvo::fixtures::MakeRoomRow(2);
	row_.map.text.Set("sector", 1, "textureceiling", "\"F_SKY1\"");
	UseTextures({"WALL", "FLOOR1", "CEIL1"});
	LoadMap(row_.map);
	mobj_t *rain = InMap([&] { return P_SpawnMobj(192 * U, 64 * U, 0, MT_EMRAINGEN); });
	rain->scale = FRACUNIT / 256;
	InMap([&] { return P_SpawnMobj(192 * U, 64 * U, 64 * U, MT_EMFAUCET); });
	std::size_t most = 0;
	bool splashed = false;
	for (int tic = 0; tic < 5 * 60 * TICRATE; tic++)
	{
		P_Ticker(true);
		const std::vector<mobj_t *> drops = OfType(MT_EMFAUCET_PARTICLE);
		most = std::max(most, drops.size() + OfType(MT_EMFAUCET_DRIP).size());
		for (const mobj_t *drop : drops)
			splashed |= drop->momz > 0;
	}
	EXPECT_LT(most, 100u) << "one drop every other tic, each gone within seconds";
	EXPECT_TRUE(splashed) << "a drip that reaches the floor bursts into splashes";
}

// In a room holding water from 0 to 64 units (a swimmable 3D floor): a fountain under the surface rests and one above
// it sprays; a turbine's bubble rises to the surface and is gone there.
class WaterRoom : public MobjTest
{
protected:
	void SetUp() override
	{
		MobjTest::SetUp();
		LoadRooms({{}, {.floor = 0, .ceiling = 64}});
		AddFakeFloor(0, 1, FOF_EXISTS | FOF_SWIMMABLE);
		P_MapStart();
	}
	void TearDown() override
	{
		P_MapEnd();
		MobjTest::TearDown();
	}
	static void Tic(mobj_t *mo) { P_MobjThinker(&mo->thinker); }
};

TEST_F(WaterRoom, FountainsSprayAboveTheSurfaceAndBubblesEndThere)
{
	mobj_t *under = SpawnIn(0, 8 * FRACUNIT, MT_WATERPALACEFOUNTAIN);
	mobj_t *above = SpawnIn(0, 80 * FRACUNIT, MT_WATERPALACEFOUNTAIN);
	Tic(under);
	Tic(above);
	EXPECT_EQ(under->state, &states[S_WPZFOUNTAIN]);
	EXPECT_EQ(above->state, &states[S_WPZFOUNTAINANIM]);

	mobj_t *turbine = SpawnIn(0, 0, MT_WATERPALACETURBINE);
	mapthing_t thing{};
	turbine->spawnpoint = &thing;
	mobj_t *bubble = SpawnIn(0, 8 * FRACUNIT, MT_WATERPALACEBUBBLE);
	P_SetTarget2(&bubble->tracer, turbine);
	int tics = 0;
	while (!P_MobjWasRemoved(bubble) && tics < 20)
	{
		Tic(bubble);
		EXPECT_TRUE(P_MobjWasRemoved(bubble) || bubble->momz == 16 * FRACUNIT) << "rising under water";
		tics++;
	}
	EXPECT_TRUE(P_MobjWasRemoved(bubble)) << "gone at the surface";
	EXPECT_LE(tics, 6);
	EXPECT_GE(tics, 4) << "after rising through the water at 16 units a tic";
	turbine->spawnpoint = nullptr;
}

} // namespace unity_objects_k_obj_water_test
