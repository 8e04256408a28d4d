// The sealed-star scenery's set-ups and behaviours in a row of rooms: the hologram carousel's creature list, circle and
// bob; holograms from their map things; coin and goblet clouds laid out by their own generator, the same on every
// machine; lamps and windows with their pieces; the bumper's fling; the capsule target's size; the Zezerozu pacing
// between walls inside its stars.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "info/sfx_numbers.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "playsim/d_player.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_mobj_behave.h"
#include "render/r_things.h"
#include "support/test_world.h"
#include "world/r_geometry.h"

namespace unity_objects_k_obj_sealedstar_test
{

using behave::Gone;

class SealedStar : public BehaviourTest
{
protected:
	void TearDown() override
	{
		things_.clear();
		BehaviourTest::TearDown();
	}
	// A map thing of the type's editor number (or none) with its args and string arg.
	mapthing_t &Thing(mobjtype_t type, std::initializer_list<int32_t> args = {}, const char *text = nullptr,
		int16_t angle = 0)
	{
		mapthing_t &thing = things_.emplace_back();
		thing.type = static_cast<uint16_t>(std::max(0, mobjinfo[type].doomednum));
		thing.x = 256;
		thing.y = 64;
		thing.angle = angle;
		thing.tid = 12;
		thing.scale = FRACUNIT;
		texts_.emplace_back(text ? text : "");
		thing.stringargs[0] = text ? texts_.back().data() : nullptr;
		int32_t i = 0;
		for (int32_t arg : args)
			thing.args[i++] = arg;
		return thing;
	}
	static mobj_t *At(mobjtype_t type, int x = 256, int z = 0) { return P_SpawnMobj(x * U, 64 * U, z * U, type); }
	// The holograms a carousel made, with what it warned.
	struct carousel_t
	{
		mobj_t *carousel;
		std::vector<mobj_t *> holograms;
		std::string told;
	};
	carousel_t Carousel(std::initializer_list<int32_t> args, const char *list)
	{
		carousel_t made{At(MT_SS_HOLOGRAM_ROTATOR, 256, 32), {}, {}};
		mapthing_t &thing = Thing(MT_SS_HOLOGRAM_ROTATOR, args, list);
		made.told = yrvo::test::Captured(
			[&] { InMap([&] { Obj_SSHologramRotatorMapThingSpawn(made.carousel, &thing); }); });
		made.holograms = behave::ChainLinks(made.carousel->hnext, &mobj_t::hnext);
		return made;
	}
	// Where a cloud's pieces lie from the cloud, with their frames, intervals and spins.
	struct piece_t
	{
		fixed16_t x, y, z;
		binangle_t angle;
		uint32_t frame;
		int32_t interval, spin;
		bool operator==(const piece_t &) const = default;
	};
	static std::vector<piece_t> Pieces(const mobj_t *cloud, mobjtype_t type)
	{
		std::vector<piece_t> pieces;
		for (const mobj_t *mo : OfType(type))
			pieces.push_back({mo->x - cloud->x, mo->y - cloud->y, mo->z - cloud->z, mo->angle, mo->frame & FF_FRAMEMASK,
				mo->extravalue1, mo->movedir});
		return pieces;
	}

	std::deque<mapthing_t> things_;
	std::deque<std::string> texts_;
};

// Words apart at commas and blanks, case ignored, empty and unknown words skipped, at most 32 creatures; a missing
// list or one of unknown creatures only warns.
TEST_F(SealedStar, TheCarouselReadsItsCreatureList)
{
	std::string forty;
	for (int i = 0; i < 40; i++)
		forty += i % 2 ? "Fish," : "bird ";
	struct Case
	{
		const char *list;
		std::vector<int32_t> states;
		const char *warning;
	};
	const std::vector<int32_t> first32 = [] {
		std::vector<int32_t> states;
		for (int i = 0; i < 32; i++)
			states.push_back(i % 2 ? S_HOLOGRAM_FISH : S_HOLOGRAM_BIRD);
		return states;
	}();
	const Case cases[] = {
		{"crab,,squid", {S_HOLOGRAM_CRAB, S_HOLOGRAM_SQUID}, nullptr},
		{"BIRD whale, Fish", {S_HOLOGRAM_BIRD, S_HOLOGRAM_FISH}, nullptr},
		{forty.c_str(), first32, nullptr},
		{nullptr, {}, "MT_HOLOGRAM_ROTATOR 12: stringarg 0 is NULL"},
		{"dogs, cats", {}, "MT_HOLOGRAM_ROTATOR 12: stringarg 0 consists exclusively of unrecognised creatures"},
		{"", {}, "consists exclusively of unrecognised creatures"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.list ? c.list : "(null)");
		const carousel_t made = Carousel({}, c.list);
		std::vector<int32_t> states;
		for (const mobj_t *hologram : made.holograms)
		{
			states.push_back(StateOf(hologram));
			EXPECT_EQ(hologram->target, made.carousel);
		}
		EXPECT_EQ(states, c.states);
		if (c.warning)
			EXPECT_NE(made.told.find(c.warning), std::string::npos) << made.told;
		else
			EXPECT_EQ(made.told, "");
		for (std::size_t k = 1; k < made.holograms.size(); k++)
			EXPECT_EQ(made.holograms[k]->hprev, made.holograms[k - 1]);
	}
}

// Speed 8 and radius 1024 by default; each tic the holograms turn along the circle and sit on it, spaced evenly; a
// negative speed turns the other way and mirrors them; with a bob they rise and fall within twice its height.
TEST_F(SealedStar, TheCarouselTurnsItsHologramsAroundItsCircle)
{
	const carousel_t plain = Carousel({}, "crab squid fish bird");
	ASSERT_EQ(plain.holograms.size(), 4u);
	EXPECT_EQ(plain.carousel->movefactor, 1024 * plain.carousel->scale);
	EXPECT_EQ(plain.carousel->cusval, 8 * plain.carousel->scale);
	// 8 units along a circle of 1024: about 0.4476 degrees.
	EXPECT_NEAR(static_cast<double>(plain.carousel->movedir) / ANG1, 8 * 360 / (2 * M_PI * 1024), 1e-3);
	for (int tic = 0; tic < 3; tic++)
		InMap([&] { Obj_SSHologramRotatorMobjThink(plain.carousel); });
	for (std::size_t k = 0; k < 4; k++)
	{
		const mobj_t *hologram = plain.holograms[k];
		EXPECT_EQ(hologram->angle,
			static_cast<binangle_t>(k) * ANGLE_90 + 3 * static_cast<binangle_t>(plain.carousel->movedir));
		EXPECT_NEAR(R_PointToDist2(plain.carousel->x, plain.carousel->y, hologram->x, hologram->y), 1024 * U, 2 * U);
		const binangle_t at = R_PointToAngle2(plain.carousel->x, plain.carousel->y, hologram->x, hologram->y);
		EXPECT_NEAR(static_cast<double>(static_cast<int32_t>(at - (hologram->angle - ANGLE_90))), 0.0, 2e6);
		EXPECT_FALSE(hologram->renderflags & RF_HORIZONTALFLIP);
		EXPECT_EQ(hologram->rollangle, 0u) << "no bob: level";
	}

	const carousel_t bobbing = Carousel({-20, 100, 16, 10}, "bird");
	mobj_t *bird = bobbing.holograms.at(0);
	EXPECT_TRUE(bird->renderflags & RF_HORIZONTALFLIP);
	EXPECT_EQ(bobbing.carousel->movefactor, 400 * bobbing.carousel->scale);
	EXPECT_LT(static_cast<int32_t>(bobbing.carousel->movedir), 0) << "the other way";
	EXPECT_EQ(bobbing.carousel->extravalue1, 32 * bobbing.carousel->scale);
	EXPECT_EQ(bobbing.carousel->extravalue2, static_cast<int32_t>(5 * ANG1));
	fixed16_t low = INT32_MAX, high = INT32_MIN;
	for (int tic = 0; tic < 80; tic++)
	{
		leveltime++;
		InMap([&] { Obj_SSHologramRotatorMobjThink(bobbing.carousel); });
		low = std::min(low, bird->z);
		high = std::max(high, bird->z);
	}
	EXPECT_GE(low, bobbing.carousel->z - U);
	EXPECT_LE(high, bobbing.carousel->z + 64 * U + U);
	EXPECT_GT(high - low, 60 * U) << "a full swing in 72 tics";
}

// A hologram starts its fade timer at 3 and a direction of +1 or -1; its map thing picks the creature (a missing word
// the crab, an unknown one leaves it) and args[0] mirrors it.
TEST_F(SealedStar, HologramsTakeTheirCreatureFromTheirMapThing)
{
	std::set<int32_t> directions;
	for (int i = 0; i < 40; i++)
	{
		mobj_t *hologram = At(MT_SS_HOLOGRAM);
		EXPECT_EQ(hologram->fuse, 3);
		directions.insert(hologram->threshold);
		P_RemoveMobj(hologram);
	}
	EXPECT_EQ(directions, (std::set<int32_t>{-1, 1}));

	struct Case
	{
		const char *word;
		int32_t arg;
		int32_t state;
	};
	for (const Case &c : {Case{"squid", 0, S_HOLOGRAM_SQUID}, Case{"FISH", 1, S_HOLOGRAM_FISH},
			 Case{nullptr, 0, S_HOLOGRAM_CRAB}, Case{"whale", 1, S_HOLOGRAM_CRAB}})
	{
		mobj_t *hologram = At(MT_SS_HOLOGRAM);
		InMap([&] { Obj_SSHologramMapThingSpawn(hologram, &Thing(MT_SS_HOLOGRAM, {c.arg}, c.word)); });
		EXPECT_EQ(StateOf(hologram), c.state) << (c.word ? c.word : "(null)");
		EXPECT_EQ((hologram->renderflags & RF_HORIZONTALFLIP) != 0, c.arg != 0);
	}
}

// A cloud's layout follows its seed alone: run twice from different game random states it comes out the same, as on
// two machines; ten coins or five goblets, never closer than 256 units, with frames, intervals and (goblets) spins in
// their ranges. A goblet cloud of the same seed lies elsewhere.
TEST_F(SealedStar, CloudsLieTheSameWayForTheSameSeed)
{
	const auto lay = [&](mobjtype_t cloudtype, mobjtype_t piece, int32_t seed, uint32_t gameseed) {
		P_ClearRandom(gameseed);
		for (mobj_t *old : OfType(piece))
			P_RemoveMobj(old);
		mapthing_t &thing = Thing(cloudtype, {seed});
		mobj_t *cloud = InMap([&] { return P_SpawnMapThing(&thing); });
		EXPECT_FALSE(Gone(cloud));
		EXPECT_EQ(cloud->type, cloudtype);
		std::vector<piece_t> pieces = Pieces(cloud, piece);
		P_RemoveMobj(cloud);
		return pieces;
	};
	const std::vector<piece_t> coins = lay(MT_SS_COIN_CLOUD, MT_SS_COIN, 7, 1);
	EXPECT_EQ(lay(MT_SS_COIN_CLOUD, MT_SS_COIN, 7, 0xDEADBEEF), coins) << "the game's random streams play no part";
	EXPECT_NE(lay(MT_SS_COIN_CLOUD, MT_SS_COIN, 8, 1), coins);
	ASSERT_EQ(coins.size(), 10u);
	// The generator's first three draws for seed 7 give the first coin's offsets.
	EXPECT_EQ(coins[0].x, 12853248);
	EXPECT_EQ(coins[0].y, 3127296);
	EXPECT_EQ(coins[0].z, 58232832);
	const auto apart = [](const std::vector<piece_t> &pieces) {
		for (std::size_t i = 0; i < pieces.size(); i++)
			for (std::size_t j = 0; j < i; j++)
			{
				const double dx = pieces[i].x - pieces[j].x, dy = pieces[i].y - pieces[j].y,
							 dz = pieces[i].z - pieces[j].z;
				EXPECT_GE(std::sqrt(dx * dx + dy * dy + dz * dz), 256.0 * U) << i << " and " << j;
			}
	};
	apart(coins);
	for (const piece_t &coin : coins)
	{
		EXPECT_LT(coin.frame, 4u);
		EXPECT_GE(coin.interval, 3);
		EXPECT_LE(coin.interval, 10);
		EXPECT_GE(coin.z, 0);
		EXPECT_LE(std::abs(coin.x), 512 * U);
	}
	for (const mobj_t *coin : OfType(MT_SS_COIN))
		EXPECT_EQ(coin->scale, 2 * mapobjectscale);

	const std::vector<piece_t> goblets = lay(MT_SS_GOBLET_CLOUD, MT_SS_GOBLET, 7, 1);
	ASSERT_EQ(goblets.size(), 5u);
	EXPECT_NE(goblets[0].x, coins[0].x) << "its own sequence";
	EXPECT_EQ(lay(MT_SS_GOBLET_CLOUD, MT_SS_GOBLET, 7, 99), goblets);
	apart(goblets);
	bool both_ways[2] = {};
	for (int32_t seed = 0; seed < 8; seed++)
		for (const piece_t &goblet : lay(MT_SS_GOBLET_CLOUD, MT_SS_GOBLET, seed, 1))
		{
			EXPECT_LT(goblet.frame, 8u);
			const int32_t spin = std::abs(goblet.spin);
			EXPECT_GE(spin, static_cast<int32_t>(ANG1) - 1);
			EXPECT_LE(spin, static_cast<int32_t>(3 * ANG1) + 1);
			both_ways[goblet.spin < 0] = true;
		}
	EXPECT_TRUE(both_ways[0] && both_ways[1]) << "goblets spin both ways";
}

// A lamp grows fourfold and hangs its bulb 124 units out and 243 up (at its new size) with a front, two sides and an
// aura; a window puts three shines 192 units ahead of it, to either side and above, all facing its way.
TEST_F(SealedStar, LampsAndWindowsPlaceTheirPieces)
{
	mobj_t *lamp = At(MT_SS_LAMP);
	const fixed16_t scale = lamp->scale;
	InMap([&] { Obj_SSLampMapThingSpawn(lamp, &Thing(MT_SS_LAMP, {}, nullptr, 90)); });
	EXPECT_EQ(lamp->scale, 4 * scale);
	EXPECT_EQ(lamp->destscale, 4 * scale);
	const std::vector<mobj_t *> parts = OfType(MT_SS_LAMP_BULB);
	ASSERT_EQ(parts.size(), 5u);
	mobj_t *bulb = parts[0];
	EXPECT_EQ(bulb->tracer, lamp);
	EXPECT_EQ(bulb->frame & FF_FRAMEMASK, 5u);
	EXPECT_NEAR(bulb->x, lamp->x, 2);
	EXPECT_NEAR(bulb->y - lamp->y, FixedMul(124 * U, lamp->scale), 64);
	EXPECT_EQ(bulb->z - lamp->z, FixedMul(243 * U, lamp->scale));
	const std::vector<mobj_t *> sides = behave::ChainLinks(bulb->hnext, &mobj_t::hnext);
	ASSERT_EQ(sides.size(), 2u);
	for (const mobj_t *side : sides)
	{
		EXPECT_EQ(side->tracer, bulb);
		EXPECT_EQ(side->frame & FF_FRAMEMASK, 2u);
		EXPECT_EQ(side->dispoffset, 1);
		EXPECT_TRUE(side->flags2 & MF2_LINKDRAW);
		EXPECT_NEAR(R_PointToDist2(bulb->x, bulb->y, side->x, side->y),
			FixedMul(mobjinfo[MT_SS_LAMP_BULB].radius, bulb->scale), 64);
	}
	EXPECT_EQ(sides[0]->angle, ANGLE_180);
	EXPECT_EQ(sides[1]->angle, 0u);
	EXPECT_EQ(sides[1]->hprev, sides[0]);
	EXPECT_EQ(StateOf(parts[4]), S_SS_LAMP_AURA);

	mobj_t *window = At(MT_SSWINDOW, 100);
	window->scale = window->destscale = 3 * U;
	InMap([&] { Obj_SSWindowMapThingSpawn(window, &Thing(MT_SSWINDOW, {}, nullptr, 0)); });
	EXPECT_EQ(window->scale, U);
	const std::vector<mobj_t *> shines = OfType(MT_SSWINDOW_SHINE);
	ASSERT_EQ(shines.size(), 3u);
	const fixed16_t expect[3][3] = {{192, -128, 0}, {192, 0, 64}, {192, 128, 0}};
	for (std::size_t i = 0; i < 3; i++)
	{
		EXPECT_NEAR(shines[i]->x - window->x, expect[i][0] * U, 2) << i;
		EXPECT_NEAR(shines[i]->y - window->y, expect[i][1] * U, 2) << i;
		EXPECT_EQ(shines[i]->z - window->z, expect[i][2] * U) << i;
		EXPECT_EQ(shines[i]->angle, 0u);
		EXPECT_EQ(shines[i]->scale, U);
	}
}

// A bumper doubles its size; a kart on the ground that touches it goes straight out at 28 units times the bumper's
// scale with its tires greased, and the bumper rings and shows its hit for 8 tics; a touch while it shows the hit rings
// nothing more. A kart above it is thrown upward too.
TEST_F(SealedStar, BumpersFlingKartsAwayFromThem)
{
	mobj_t *bumper = At(MT_SEALEDSTAR_BUMPER, 200);
	EXPECT_EQ(bumper->scale, 2 * mapobjectscale);
	EXPECT_EQ(bumper->shadowscale, U);
	player_t *player = AddPlayer(0, 280, 64);
	mobj_t *kart = player->mo;
	InMap([&] { Obj_SSBumperTouchSpecial(bumper, kart); });
	EXPECT_EQ(kart->momx, 28 * bumper->scale);
	EXPECT_EQ(kart->momy, 0);
	EXPECT_EQ(kart->momz, 0);
	EXPECT_EQ(player->tiregrease, 70);
	EXPECT_EQ(StateOf(bumper), S_SEALEDSTAR_BUMPERHIT);
	EXPECT_EQ(Played(sfx_ssbmpr), 1);

	player->tiregrease = 100;
	InMap([&] { Obj_SSBumperTouchSpecial(bumper, kart); });
	EXPECT_EQ(player->tiregrease, 100) << "at least 70";
	EXPECT_EQ(Played(sfx_ssbmpr), 1) << "still showing its hit";
	for (int tic = 0; tic < 8; tic++)
		InMap([&] { P_MobjThinker(&bumper->thinker); });
	EXPECT_EQ(StateOf(bumper), S_SEALEDSTAR_BUMPER);

	InMap([&] { P_SetOrigin(kart, 120 * U, 64 * U, 100 * U); });
	InMap([&] { Obj_SSBumperTouchSpecial(bumper, kart); });
	EXPECT_LT(kart->momx, 0) << "away from the bumper";
	EXPECT_GT(kart->momz, 0) << "and up";
	EXPECT_NEAR(std::hypot(static_cast<double>(kart->momx), static_cast<double>(kart->momz)), 28.0 * bumper->scale,
		0.01 * bumper->scale);
	EXPECT_EQ(Played(sfx_ssbmpr), 2);
}

// A capsule target is four times its size at once; a Zezerozu is drawn twice as big in a ring of four stars a fifth
// of a turn apart, walks 2 units a tic and turns round at a wall, its stars keeping their circle round it.
TEST_F(SealedStar, ZezerozusPaceInsideTheirStars)
{
	mobj_t *target = At(MT_GACHATARGET);
	EXPECT_EQ(target->scale, 4 * mapobjectscale);
	EXPECT_EQ(target->radius, FixedMul(mobjinfo[MT_GACHATARGET].radius, 4 * mapobjectscale));

	mobj_t *walker = InMap([] { return P_SpawnMobj(40 * U, 64 * U, 0, MT_ZEZEROZU); });
	const fixed16_t radius = walker->radius;
	EXPECT_EQ(walker->scale, 2 * mapobjectscale);
	EXPECT_EQ(radius, FixedMul(mobjinfo[MT_ZEZEROZU].radius, mapobjectscale)) << "its body keeps its size";
	const std::vector<mobj_t *> stars = OfType(MT_ZEZEROZUSTAR);
	ASSERT_EQ(stars.size(), 4u);
	for (uint32_t k = 0; k < 4; k++)
	{
		EXPECT_EQ(stars[k]->target, walker);
		EXPECT_NEAR(static_cast<double>(static_cast<binangle_t>(stars[k]->movedir)), k * 4294967296.0 / 5, 1.0);
		EXPECT_EQ(stars[k]->threshold, radius + stars[k]->radius + 11 * stars[k]->scale);
	}

	walker->angle = ANGLE_180; // toward the west wall at x 0
	fixed16_t nearest = walker->x;
	bool turned = false;
	for (int tic = 0; tic < 40 && !turned; tic++)
	{
		const fixed16_t x = walker->x;
		InMap([&] { Obj_SSZezerozuMobjThink(walker); });
		turned = walker->angle == 0;
		if (!turned)
		{
			EXPECT_EQ(walker->x, x - 2 * U);
		}
		nearest = std::min(nearest, walker->x);
	}
	ASSERT_TRUE(turned);
	EXPECT_LE(nearest - radius, 2 * U) << "it reached the wall";
	const fixed16_t x = walker->x;
	InMap([&] { Obj_SSZezerozuMobjThink(walker); });
	EXPECT_EQ(walker->x, x + 2 * U) << "and walks back";

	for (mobj_t *star : stars)
	{
		InMap([&] { Obj_SSZezerozuStarMobjThink(star); });
		EXPECT_NEAR(R_PointToDist2(walker->x, walker->y, star->x, star->y), star->threshold, U);
	}
	P_RemoveMobj(walker);
	InMap([&] { Obj_SSZezerozuStarMobjThink(stars[0]); });
	EXPECT_TRUE(Gone(stars[0])) << "a star without its Zezerozu goes";
}

} // namespace unity_objects_k_obj_sealedstar_test
