// Drafting: the cone behind a fast target, the distances, the power gained
// per tic by speed stat, the sparkles of the draft link, and the drift
// sparks' colours by charge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kart/k_color.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_round.h"
#include "info/info.h"
#include "playsim/p_mobj_think.h"
#include "render/r_things.h"
#include "support/sound_device.h"
#include "zuda_fixture.h"

namespace unity_kart_k_zuda_draft_test
{

namespace
{

// Sets a second player's kart at a chosen bearing, distance and speed from the fixture's kart,
// then reads the draft fields that an attempt leaves behind. Most tests call K_TryDraft directly
// through Draft, while the round record test goes through the kart's whole think. Place and Speed
// change the target for good, so a test sets both again before it relies on them. DraftLink builds
// on this fixture and draws the link itself, with the distance passed in and not measured.
class Drafting : public ZudaTest
{
protected:
	void SetUp() override
	{
		ZudaTest::SetUp();
		ahead = AddPlayer(1, 200, 64);
		Speed(20 * FRACUNIT);
	}
	// The target moves east at speed.
	void Speed(fixed16_t speed)
	{
		ahead->speed = speed;
		ahead->mo->momx = speed;
	}
	// The target at distance units from the kart, degrees off its heading (east).
	void Place(int degrees, int distance = 100)
	{
		// Working in 64 bits keeps degrees times ANGLE_45 from overflowing before the division by
		// 45. The cast back wraps a negative bearing, so -11 becomes the angle of 349 degrees.
		const binangle_t a = static_cast<binangle_t>(static_cast<int64_t>(degrees) * ANGLE_45 / 45);
		const fixed16_t x = kart->mo->x + FixedMul(distance * FRACUNIT, finecosine[a >> ANGLETOFINESHIFT]);
		const fixed16_t y = kart->mo->y + FixedMul(distance * FRACUNIT, finesine[a >> ANGLETOFINESHIFT]);
		P_SetOrigin(ahead->mo, x, y, kart->mo->z);
	}
	// A limit of 0 is no limit, since the plain cases draft at 100 units with both at 0. The last
	// argument is the leeway a successful draft stores in draftleeway.
	bool Draft(fixed16_t dmin = 0, fixed16_t dmax = 0) { return K_TryDraft(kart, ahead->mo, dmin, dmax, 58); }

	player_t *ahead = nullptr;
};

TEST_F(Drafting, OnlyInANarrowConeBehindAFastTarget)
{
	struct Case
	{
		const char *what;
		int degrees;
		fixed16_t speed;
		fixed16_t dmin, dmax;
		bool drafts;
	};
	// The rows sit close to each limit: 9 against 11 degrees, 20 units a tic against one
	// fixed-point step less, and distance limits of 99 and 101 around the 100 units that Place
	// uses.
	const Case cases[] = {
		{"right behind at 20 units a tic", 0, 20 * FRACUNIT, 0, 0, true},
		{"9 degrees off", 9, 20 * FRACUNIT, 0, 0, true},
		{"11 degrees off", 11, 20 * FRACUNIT, 0, 0, false},
		{"11 degrees the other side", -11, 20 * FRACUNIT, 0, 0, false},
		{"a target just too slow", 0, 20 * FRACUNIT - 1, 0, 0, false},
		{"a target coming the other way", 0, -20 * FRACUNIT, 0, 0, false},
		{"nearer than the least distance", 0, 20 * FRACUNIT, 101 * FRACUNIT, 0, false},
		{"beyond the greatest distance", 0, 20 * FRACUNIT, 0, 99 * FRACUNIT, false},
		{"within both", 0, 20 * FRACUNIT, 99 * FRACUNIT, 101 * FRACUNIT, true},
	};
	for (const Case &c : cases)
	{
		Place(c.degrees);
		Speed(c.speed);
		// The oncoming target keeps a positive player speed while its momentum points west. With a
		// negative speed the row could fail for being too slow and would say nothing about
		// direction.
		if (c.speed < 0)
			ahead->speed = -c.speed;
		// Without this reset the 58 and the player number from a successful row would still be
		// there in the next one.
		kart->draftleeway = 0;
		kart->lastdraft = -1;
		EXPECT_EQ(Draft(c.dmin, c.dmax), c.drafts) << c.what;
		EXPECT_EQ(kart->draftleeway, c.drafts ? 58 : 0) << c.what;
		// lastdraft holds the number of the player drafted, here 1, or -1 for none.
		EXPECT_EQ(kart->lastdraft, c.drafts ? 1 : -1) << c.what;
	}
	Place(0);
	Speed(20 * FRACUNIT);
	EXPECT_FALSE(K_TryDraft(kart, kart->mo, 0, 0, 58)) << "its own zuda";
	ahead->startboost = 1;
	EXPECT_FALSE(Draft()) << "a target on its start boost";
}

TEST_F(Drafting, PowerGrowsBySpeedStatUntilFull)
{
	Place(0);
	struct Case
	{
		uint8_t speed;
		fixed16_t perTic;
		int tics;
	};
	// The gain drops by 122 for each point of speed: 1303 at 1, 815 at 5, 327 at 9. FRACUNIT is
	// 65536, so speed 9 has 65400 after 200 tics and fills on the 201st, where the sum has to be
	// cut to exactly FRACUNIT.
	for (const Case &c : {Case{9, 327, 201}, Case{1, 1303, 51}, Case{5, 815, 81}})
	{
		kart->kartspeed = c.speed;
		kart->draftpower = 0;
		CallTrace_Start();
		yrvo::test::RecordSounds();
		ASSERT_TRUE(Draft());
		EXPECT_EQ(kart->draftpower, c.perTic) << "speed " << int(c.speed);
		// The draft asserted above is the first tic. The limit of 1000 ends the loop if the power
		// stops growing short of full.
		int tics = 1;
		while (kart->draftpower < FRACUNIT && tics < 1000)
			Draft(), tics++;
		EXPECT_EQ(tics, c.tics) << "speed " << int(c.speed);
		EXPECT_EQ(kart->draftpower, FRACUNIT);
		// A draft at full power would add a second entry if the sound went with being full and not
		// with becoming full.
		Draft();
		EXPECT_EQ(yrvo::test::SoundNamesStarted(), (std::vector<std::string>{"cdfm62 255"}))
			<< "the full-power sound plays once";
	}
}

// The round record keeps the longest tether: the streak runs on through the leeway, ends when the leeway is gone,
// and asks for the conditions to be checked each whole second it grows to.
TEST_F(Drafting, TheRoundRecordKeepsTheLongestTether)
{
	const auto think = [this](int tics) {
		for (int tic = 0; tic < tics; tic++)
		{
			ticcmd_t cmd = Command(0, 0);
			K_ZudaPlayerThink(kart, &cmd);
		}
	};
	const roundconditions_t &round = kart->roundconditions;
	Place(0, 700); // past the least distance of a kart's own think
	Roll(20 * FRACUNIT);
	// A second is 35 tics, so the recheck flag is still down after 34 and goes up with the next
	// one.
	think(34);
	EXPECT_EQ(round.drafttics, 34u);
	EXPECT_FALSE(round.recheck);
	think(1);
	EXPECT_EQ(round.drafttics, 35u);
	EXPECT_TRUE(round.recheck) << "a whole second of tether";

	Place(90, 700); // out of the cone: the leeway carries the tether
	ASSERT_GT(kart->draftleeway, 0);
	// The leeway is counted and not assumed. The tic that brings it to 0 still adds to the tether,
	// and the streak is cleared on the one after.
	int leeway = 0;
	while (kart->draftleeway > 0 && leeway < 200)
		think(1), leeway++;
	EXPECT_EQ(round.drafttics, 35u + leeway);
	think(1);
	EXPECT_EQ(round.draftstreak, 0u) << "the leeway ran out";
	EXPECT_EQ(round.drafttics, 35u + leeway) << "the longest is kept";

	Place(0, 700);
	think(1);
	EXPECT_EQ(round.draftstreak, 1u) << "a new tether starts from one";
	EXPECT_EQ(round.drafttics, 35u + leeway);
}

TEST_F(Drafting, DriftSparkColoursByCharge)
{
	// Speed 5 and weight 5 give 80 - 40 + 904 = 944, so the stages begin at 944, 1888, 2832 and
	// 3776.
	const int32_t v = K_GetZudaDriftSparkValue(kart);
	ASSERT_EQ(v, 16 * 5 - 8 * 5 + 904);
	struct Case
	{
		int32_t charge;
		int32_t colour;
	};
	// Inside a stage the colour changes at fixed offsets that do not grow with the spark value: 97
	// past the start of each stage, and also 49 past the start of the third. A charge of -1 means
	// lost sparks and has a colour of its own.
	const Case cases[] = {
		{-1, 2},
		{0, 0},
		{v - 1, 0},
		{v, 34},
		{v + 96, 34},
		{v + 97, 36},
		{2 * v, 33},
		{2 * v + 97, 27},
		{3 * v, 100},
		{3 * v + 48, 100},
		{3 * v + 49, 75},
		{3 * v + 96, 75},
		{3 * v + 97, 82},
		{4 * v, 2},
		{4 * v + 96, 2},
	};
	for (const Case &c : cases)
		EXPECT_EQ(K_DriftSparkColor(kart, c.charge), c.colour) << "charge " << c.charge;
	EXPECT_EQ(K_DriftSparkColor(kart, 4 * v + 97), K_RainbowColor(leveltime));
}

class DraftLink : public Drafting
{
protected:
	void SetUp() override
	{
		Drafting::SetUp();
		Info(MT_SIGNSPARKLE).flags = MF_NOGRAVITY | MF_NOBLOCKMAP;
		// Eleven states are needed because a sparkle picks its state by leveltime % 11.
		for (int32_t frame = 0; frame < 11; frame++)
			MakeState(S_CHECKPOINT_SPARK1 + frame, -1, S_CHECKPOINT_SPARK1 + frame);
		Place(0, 1000);
	}
	std::vector<mobj_t *> Sparkles()
	{
		std::vector<mobj_t *> found;
		for (mobj_t *mo : LiveObjects())
			if (mo->type == MT_SIGNSPARKLE)
				found.push_back(mo);
		return found;
	}
	void ClearSparkles()
	{
		for (mobj_t *mo : Sparkles())
			P_RemoveMobj(mo);
	}
};

TEST_F(DraftLink, EveryThirdStepSparklesInTheColourOfTheReach)
{
	const fixed16_t least = 640 * kart->mo->scale;
	struct Case
	{
		const char *what;
		fixed16_t d, dmax;
		uint16_t colour;
	};
	// The colour follows the place of d between the least distance and the reach: 400 of 800 units
	// is halfway and gives 48. A d below the least distance counts as the start. When reach and
	// least distance are equal there is no span to divide by, and d gives 27 up to that point and
	// 82 past it.
	const Case cases[] = {
		{"at the least distance", least, least + 800 * FRACUNIT, 27},
		{"halfway to the reach", least + 400 * FRACUNIT, least + 800 * FRACUNIT, 48},
		{"at the reach", least + 800 * FRACUNIT, least + 800 * FRACUNIT, 82},
		{"nearer than the least distance", least / 2, least + 800 * FRACUNIT, 27},
		{"a reach no longer than the least distance", least, least, 27},
		{"past such a reach", least + 1, least, 82},
	};
	for (const Case &c : cases)
	{
		ClearSparkles();
		K_DrawDraftCombiring(kart, ahead->mo, c.d, c.dmax, false);
		const std::vector<mobj_t *> sparkles = Sparkles();
		ASSERT_EQ(sparkles.size(), 5u) << c.what << ": one step in three of fifteen";
		for (const mobj_t *sparkle : sparkles)
		{
			EXPECT_EQ(sparkle->color, c.colour) << c.what;
			EXPECT_TRUE(sparkle->colorized);
			EXPECT_EQ(sparkle->fuse, 2);
			EXPECT_EQ(sparkle->scale, 3 * kart->mo->scale / 2) << "a reach draws larger sparkles";
			EXPECT_EQ(sparkle->state, &states[S_CHECKPOINT_SPARK1 + leveltime % 11]);
			EXPECT_GE(sparkle->z, kart->mo->z + 24 * mapobjectscale);
			EXPECT_GE(sparkle->x, kart->mo->x - 12 * mapobjectscale);
			EXPECT_LE(sparkle->x, ahead->mo->x + 12 * mapobjectscale);
		}
	}
}

TEST_F(DraftLink, OnlyTheTwoPlayersSeeItAndALeewayLinkIsFaint)
{
	K_DrawDraftCombiring(kart, ahead->mo, 1000 * FRACUNIT, 0, true);
	const std::vector<mobj_t *> sparkles = Sparkles();
	ASSERT_FALSE(sparkles.empty());
	// Each flag hides an object from one player's view. With no bits in shown, sparkles hidden
	// from everybody would pass the check below, so it must not be 0.
	const uint32_t shown = K_GetPlayerDontDrawFlag(kart) | K_GetPlayerDontDrawFlag(ahead);
	ASSERT_NE(shown, 0u) << "the drafter is in view";
	for (const mobj_t *sparkle : sparkles)
	{
		EXPECT_EQ(sparkle->renderflags & RF_DONTDRAW, RF_DONTDRAW & ~shown);
		EXPECT_EQ(sparkle->renderflags & RF_TRANSMASK, 8u << RF_TRANSSHIFT) << "80% translucent";
		EXPECT_EQ(sparkle->renderflags & RF_BRIGHTMASK, RF_FULLBRIGHT);
		EXPECT_EQ(sparkle->scale, kart->mo->scale) << "no reach, no larger sparkles";
	}
}

} // namespace

} // namespace unity_kart_k_zuda_draft_test
