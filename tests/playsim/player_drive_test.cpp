// Karts on the base data's first track: one driven round the ring by scripted
// commands, and eight driven by drawn commands whose digest must come out the
// same in every build type and with both compilers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "kart/k_zuda.h"
#include "math/m_random.h"
#include "track_fixture.h"
#include "playsim/p_map.h"
#include "playsim/p_telept.h"
#include "render/r_main.h"
#include "resources/w_wad.h"
#include "world/p_specials.h"
#include "support/sim_units.h"

namespace unity_playsim_player_drive_test
{

namespace
{

TEST_F(Track, AKartDrivesOnceRoundTheRingAndEndsNearItsStart)
{
	player_t *kart = Start(0);
	mobj_t *mo = kart->mo;
	const fixed16_t startx = mo->x, starty = mo->y;
	std::size_t corner = 0;
	fixed16_t highest = 0;
	for (int tic = 0; tic < 3000 && corner < std::size(kCorners); tic++)
	{
		if (ReachedCorner(mo, corner))
		{
			corner++;
			continue;
		}
		Steer(kart, BT_ACCELERATE, TurnToCorner(mo, corner));
		RunTic({kart});
		highest = std::max(highest, mo->z);
		// Never off the track: inside the outer walls, outside the island.
		ASSERT_TRUE(mo->x > 0 && mo->x < 2048 * U && mo->y > 0 && mo->y < 2048 * U) << tic;
		ASSERT_FALSE(mo->x > 768 * U && mo->x < 1280 * U && mo->y > 768 * U && mo->y < 1280 * U) << tic;
	}
	EXPECT_EQ(corner, std::size(kCorners)) << "the kart went round";
	EXPECT_EQ(highest, 16 * U) << "it climbed the raised east side";
	// Loose while the movers are stand-ins: back on the south straight near the start.
	EXPECT_LT(FixedHypot(mo->x - startx, mo->y - starty), 400 * U);
}

using yrvo::test::Digest;

TEST_F(Track, EightKartsOfDrawnCommandsGiveTheRecordedDigest)
{
	constexpr randclass_t kScript = PR_UNDEFINED;
	player_t *karts[8];
	for (int32_t n = 0; n < 8; n++)
		karts[n] = Start(n);
	// A tube of two waypoints along the south straight.
	mobj_t *tube[2];
	for (uint8_t i = 0; i < 2; i++)
	{
		tube[i] = P_SpawnMobj((1200 + 300 * i) * U, 500 * U, 0, MT_TUBEWAYPOINT);
		tube[i]->health = i;
		P_AddTubeWaypoint(0, i, tube[i]);
	}
	const auto addKarts = [&](Digest &d) {
		for (int32_t n = 0; n < 8; n++)
		{
			const player_t *kart = karts[n];
			const mobj_t *mo = kart->mo;
			d.Record("player", n);
			d.Add({{"x", mo->x}, {"y", mo->y}, {"z", mo->z}, {"momx", mo->momx}, {"momy", mo->momy}, {"momz", mo->momz},
				{"speed", kart->speed}, {"rmomx", kart->rmomx}, {"rmomy", kart->rmomy},
				{"viewheight", kart->viewheight}, {"viewheightdelta", kart->viewheightdelta},
				{"steering", kart->steering}, {"carry", kart->carry}, {"realtime", kart->realtime},
				{"airtime", kart->airtime}, {"angle", mo->angle}, {"controlangle", kart->controlangle},
				{"drawangle", kart->drawangle}, {"tilt", kart->tilt}, {"pflags", kart->pflags}, {"eflags", mo->eflags},
				{"state", mo->state - states}});
		}
		yrvo::digest::AddSeeds(d);
	};
	yrvo::test::DigestTrace trace;
	for (int tic = 0; tic < 1000; tic++)
	{
		for (player_t *kart : karts)
		{
			const uint16_t buttons = static_cast<uint16_t>(P_RandomKey(kScript, 16));
			const int16_t turning = static_cast<int16_t>(P_RandomRange(kScript, -800, 800));
			const uint8_t latency = static_cast<uint8_t>(P_RandomKey(kScript, 12));
			kart->drift = static_cast<int8_t>(P_RandomRange(kScript, -5, 5));
			Steer(kart, buttons, turning, latency);
			// Now and then a prediction that was off by a few degrees.
			if (P_RandomKey(kScript, 8) == 0)
				kart->cmd.angle = static_cast<uint16_t>(kart->cmd.angle + P_RandomRange(kScript, -600, 600));
		}
		if (tic == 300)
		{
			P_MapStart(); // a teleport line's special runs inside the tic
			P_Teleport(karts[7]->mo, 1000 * U, 200 * U, 0, ANGLE_90, true, true);
			P_MapEnd();
		}
		if (tic == 500)
		{
			karts[6]->carry = CR_ZOOMTUBE;
			karts[6]->speed = 24 * U;
			P_SetTarget2(&karts[6]->mo->tracer, tube[0]);
		}
		RunTic(std::vector<player_t *>(std::begin(karts), std::end(karts)));
		trace.Tic(addKarts);
	}
	trace.Finish(addKarts, 0x2a702de03c43ec8full);
	P_ClearTubeWaypoints();
}

} // namespace

} // namespace unity_playsim_player_drive_test
