#include <gtest/gtest.h>

#include <cstdint>

#include "kart/k_zuda.h"
#include "playsim/p_inter.h"
#include "playsim/player_fixture.h"
#include "race/k_bot.h"
#include "race/k_botsearch.h"
#include "support/scoped_value.h"
#include "world/p_specials.h"
#include "world/r_geometry.h"

namespace unity_race_k_botsearch_test
{

// A bot kart in a corridor of rooms at (64, 64) facing east, steering for a
// point 512 units ahead with a plain waypoint radius of 128: objects within 256
// units of the kart count, and each nudge moves the point (10 - speed or
// weight) × 16 units, at most 112.
class BotSearchTest : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(8);
		bot = AddPlayer(0, 64, 64);
		bot->bot = true;
		bot->botstate.difficulty = 5;
		bot->kartspeed = bot->kartweight = 5;
		prediction = {576 * FRACUNIT, 64 * FRACUNIT, 128 * FRACUNIT, 128 * FRACUNIT};
		leveltime = 1; // boxes placed before the level ticks stay hidden outside circuit races
	}
	static mobj_t *Put(mobjtype_t type, int x, int y) { return P_SpawnMobj(x * FRACUNIT, y * FRACUNIT, 0, type); }
	fixed16_t DistanceTo(const mobj_t *mo) const { return R_PointToDist2(prediction.x, prediction.y, mo->x, mo->y); }
	void Nudge() { K_NudgePredictionTowardsObjects(&prediction, bot); }
	player_t *bot = nullptr;
	botprediction_t prediction{};
};

TEST_F(BotSearchTest, WantedObjectsPullThePredictionAndDangersPushIt)
{
	struct Case
	{
		const char *what;
		mobjtype_t type;
		int y;
		bool pulled;
	};
	const Case cases[] = {
		{"a ring on the left", MT_RING, 96, true},
		{"an item box on the right", MT_RANDOMITEM, 32, true},
		{"a banana on the left", MT_BANANA, 80, false},
		{"a mine on the right", MT_SSMINE, 48, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		TearDown();
		SetUp();
		mobj_t *thing = Put(c.type, 250, c.y);
		ASSERT_NE(thing, nullptr);
		const fixed16_t before = DistanceTo(thing);
		Nudge();
		const fixed16_t moved = R_PointToDist2(576 * FRACUNIT, 64 * FRACUNIT, prediction.x, prediction.y);
		EXPECT_NEAR(moved, 80 * FRACUNIT, FRACUNIT);
		if (c.pulled)
			EXPECT_LT(DistanceTo(thing), before);
		else
			EXPECT_GT(DistanceTo(thing), before);
		EXPECT_EQ(prediction.radius, 48 * FRACUNIT);
	}
}

TEST_F(BotSearchTest, TheNearAttractionPointIsTakenAtOnce)
{
	mobj_t *box = Put(MT_RANDOMITEM, 136, 64);
	prediction.x = 214 * FRACUNIT; // beyond the box, within one nudge of it
	bot->kartspeed = 1;            // a nudge of at most 112 units
	Nudge();
	// The box lies on the line: its edge nearest the line is its centre's
	// neighbour, a radius to the side.
	EXPECT_LE(R_PointToDist2(prediction.x, prediction.y, box->x, box->y), box->radius + FRACUNIT);
	EXPECT_EQ(prediction.radius, 16 * FRACUNIT);
}

TEST_F(BotSearchTest, NothingAroundLeavesThePredictionAlone)
{
	Put(MT_RING, 250, 64)->extravalue1 = 1; // a ring already taken
	Put(MT_RING, 400, 64);                  // past half the way to the point
	Put(MT_RING, 64, 110);                  // beside the bot, 90 degrees off the line
	const botprediction_t before = prediction;
	Nudge();
	EXPECT_EQ(prediction.x, before.x);
	EXPECT_EQ(prediction.y, before.y);
	EXPECT_EQ(prediction.radius, before.radius);
	K_NudgePredictionTowardsObjects(nullptr, bot); // no prediction: nothing
}

// The pickup question reaches the game's hooks in the middle of a walk: what
// they do there must not spoil the search that runs.
namespace reentry
{
botprediction_t *nested = nullptr;
player_t *bot = nullptr;
bool removebot = false;
intergame_t (*game)() = nullptr;

intergame_t DuringTheWalk()
{
	if (nested)
		K_NudgePredictionTowardsObjects(nested, bot);
	if (removebot && bot->mo)
		P_RemoveMobj(bot->mo);
	return game();
}
} // namespace reentry

TEST_F(BotSearchTest, ASearchStartedInsideAnotherIsRefused)
{
	Put(MT_RING, 250, 96);
	botprediction_t inner = prediction;
	reentry::nested = &inner;
	reentry::bot = bot;
	reentry::game = inter_hooks.game;
	const yrvo::test::Scoped<intergame_t (*)()> hook(inter_hooks.game, reentry::DuringTheWalk);
	Nudge();
	reentry::nested = nullptr;
	EXPECT_EQ(inner.x, 576 * FRACUNIT) << "the nested search did nothing";
	EXPECT_GT(prediction.y, 64 * FRACUNIT) << "the outer one still found the ring";
}

TEST_F(BotSearchTest, AWalkStopsWhenTheBotsKartIsRemoved)
{
	Put(MT_RING, 250, 96);
	reentry::bot = bot;
	reentry::removebot = true;
	reentry::game = inter_hooks.game;
	const yrvo::test::Scoped<intergame_t (*)()> hook(inter_hooks.game, reentry::DuringTheWalk);
	mobj_t *mo = bot->mo;
	Nudge();
	reentry::removebot = false;
	EXPECT_TRUE(P_MobjWasRemoved(mo));
	EXPECT_EQ(prediction.x, 576 * FRACUNIT);
	EXPECT_EQ(prediction.y, 64 * FRACUNIT);
	bot->mo = nullptr;
}

TEST_F(BotSearchTest, KartsAreChasedWhenWeakerAndAvoidedWhenStronger)
{
	player_t *other = AddPlayer(1, 250, 80);
	other->kartspeed = other->kartweight = 5;
	const fixed16_t before = DistanceTo(other->mo);
	other->invincibilitytimer = 100;
	Nudge();
	EXPECT_GT(DistanceTo(other->mo), before) << "the invincible kart is avoided";

	TearDown();
	SetUp();
	other = AddPlayer(1, 250, 80);
	other->kartspeed = other->kartweight = 5;
	bot->invincibilitytimer = 100;
	Nudge();
	EXPECT_LT(DistanceTo(other->mo), before) << "the invincible bot goes for the other kart";
}

TEST_F(BotSearchTest, AFakeItemBoxIsToldApartByTheRealBoxesAroundIt)
{
	mobj_t *fake = Put(MT_BOLZANITEM, 250, 70);
	EXPECT_EQ(K_BlzboxStealth(fake->x, fake->y), 0) << "a lone fake box gives itself away";
	Put(MT_RANDOMITEM, 450, 70);
	Put(MT_RANDOMITEM, 480, 40);
	Put(MT_RANDOMITEM, 560, 100); // beyond 256 units
	ASSERT_EQ(K_BlzboxStealth(fake->x, fake->y), 4);

	// The real boxes lie beyond the nudge search: only the fake one weighs.
	for (const auto &[difficulty, fooled] : {std::pair{2, true}, std::pair{3, false}})
	{
		SCOPED_TRACE(difficulty);
		prediction = {576 * FRACUNIT, 64 * FRACUNIT, 128 * FRACUNIT, 128 * FRACUNIT};
		bot->botstate.difficulty = static_cast<uint8_t>(difficulty);
		const fixed16_t before = DistanceTo(fake);
		K_NudgePredictionTowardsObjects(&prediction, bot);
		if (fooled)
			EXPECT_LT(DistanceTo(fake), before);
		else
			EXPECT_GT(DistanceTo(fake), before);
	}
}

TEST_F(BotSearchTest, OnTheGridABotShovesALighterNeighbour)
{
	struct Case
	{
		const char *what;
		int x, y;
		uint8_t weight;
		int32_t turn;
	};
	const Case cases[] = {
		{"ahead, lighter", 120, 64, 1, 0},
		{"ahead on the left, lighter", 100, 110, 1, 800},
		{"ahead on the right, lighter", 100, 18, 1, -800},
		{"ahead, as heavy", 120, 64, 9, K_NO_BULLY},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		TearDown();
		SetUp();
		bot->kartweight = 9;
		player_t *other = AddPlayer(1, c.x, c.y);
		other->kartweight = c.weight;
		EXPECT_EQ(K_PositionBully(bot), c.turn);
	}
	TearDown();
	SetUp();
	EXPECT_EQ(K_PositionBully(bot), K_NO_BULLY) << "alone";
}

TEST_F(BotSearchTest, BotsKeepOffDamagingFloorsAndOffroadUnlessTheyMayCut)
{
	sector_t *floor = bot->mo->subsector->sector;
	const fixed16_t x = bot->mo->x, y = bot->mo->y;
	EXPECT_FALSE(K_BotHatesThisSector(bot, floor, x, y));
	floor->offroad = FRACUNIT;
	EXPECT_TRUE(K_BotHatesThisSector(bot, floor, x, y));
	bot->itemtype = KITEM_SNEAKER;
	EXPECT_FALSE(K_BotHatesThisSector(bot, floor, x, y)) << "a sneaker carries it through";
	floor->damagetype = 1;
	EXPECT_TRUE(K_BotHatesThisSector(bot, floor, x, y)) << "damage is hated whatever the bot holds";
	EXPECT_FALSE(K_BotHatesThisSector(bot, nullptr, x, y));
}

// Room 0 holds a 3D floor made from room 3 (floor 40, ceiling 64).
TEST_F(BotSearchTest, BotsJudgeThe3DFloorTheyDriveInOrOn)
{
	sector_t *control = &sectors[3];
	control->floorheight = 40 * FRACUNIT;
	control->ceilingheight = 64 * FRACUNIT;
	line_t master{};
	master.frontsector = control;
	ffloor_t rover{};
	rover.master = &master;
	rover.target = &sectors[0];
	rover.topheight = &control->ceilingheight;
	rover.bottomheight = &control->floorheight;
	rover.t_slope = &control->c_slope;
	rover.b_slope = &control->f_slope;
	sectors[0].ffloors = &rover;
	const fixed16_t x = bot->mo->x, y = bot->mo->y;

	// Offroad water: hated while the kart is in it, unless it may cut through.
	rover.fofflags = FOF_EXISTS | FOF_SWIMMABLE;
	control->offroad = FRACUNIT;
	bot->mo->z = 50 * FRACUNIT;
	EXPECT_TRUE(K_BotHatesThisSector(bot, &sectors[0], x, y));
	bot->itemtype = KITEM_INVINCIBILITY;
	EXPECT_FALSE(K_BotHatesThisSector(bot, &sectors[0], x, y));
	bot->itemtype = KITEM_NONE;
	bot->mo->z = 100 * FRACUNIT;
	EXPECT_FALSE(K_BotHatesThisSector(bot, &sectors[0], x, y)) << "above the water";

	// A solid 3D floor under the kart is the floor it drives on.
	rover.fofflags = FOF_EXISTS | FOF_SOLID;
	control->offroad = 0;
	control->damagetype = 1;
	bot->mo->z = 64 * FRACUNIT;
	EXPECT_TRUE(K_BotHatesThisSector(bot, &sectors[0], x, y));
	bot->mo->z = 0;
	EXPECT_FALSE(K_BotHatesThisSector(bot, &sectors[0], x, y)) << "below it the room's floor counts";
	sectors[0].ffloors = nullptr;
}

} // namespace unity_race_k_botsearch_test
