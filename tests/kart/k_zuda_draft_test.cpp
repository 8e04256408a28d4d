// Drafting: the cone behind a fast target, the distances, the power gained
// per tic by speed stat, and the drift sparks' colours by charge.
#include <gtest/gtest.h>

#include <string>

#include "kart/k_color.h"
#include "kart/k_zuda.h"
#include "zuda_fixture.h"

namespace
{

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
		const binangle_t a = static_cast<binangle_t>(static_cast<int64_t>(degrees) * ANGLE_45 / 45);
		const fixed16_t x = kart->mo->x + FixedMul(distance * FRACUNIT, finecosine[a >> ANGLETOFINESHIFT]);
		const fixed16_t y = kart->mo->y + FixedMul(distance * FRACUNIT, finesine[a >> ANGLETOFINESHIFT]);
		P_SetOrigin(ahead->mo, x, y, kart->mo->z);
	}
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
		if (c.speed < 0)
			ahead->speed = -c.speed;
		kart->draftleeway = 0;
		kart->lastdraft = -1;
		EXPECT_EQ(Draft(c.dmin, c.dmax), c.drafts) << c.what;
		EXPECT_EQ(kart->draftleeway, c.drafts ? 58 : 0) << c.what;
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
	for (const Case &c : {Case{9, 327, 201}, Case{1, 1303, 51}, Case{5, 815, 81}})
	{
		kart->kartspeed = c.speed;
		kart->draftpower = 0;
		CallTrace_Start();
		ASSERT_TRUE(Draft());
		EXPECT_EQ(kart->draftpower, c.perTic) << "speed " << int(c.speed);
		int tics = 1;
		while (kart->draftpower < FRACUNIT && tics < 1000)
			Draft(), tics++;
		EXPECT_EQ(tics, c.tics) << "speed " << int(c.speed);
		EXPECT_EQ(kart->draftpower, FRACUNIT);
		Draft();
		EXPECT_EQ(CallTrace_Details("S_StartZudaSound"), (std::vector<std::string>{"cdfm62 255"}))
			<< "the full-power sound plays once";
	}
}

TEST_F(Drafting, DriftSparkColoursByCharge)
{
	const int32_t v = K_GetZudaDriftSparkValue(kart);
	ASSERT_EQ(v, 16 * 5 - 8 * 5 + 904);
	struct Case
	{
		int32_t charge;
		int32_t colour;
	};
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

} // namespace
