// A looping fixture track for scripted races: a row of 60 rooms with a closed
// loop of waypoints down its middle (the last one links back to the finish
// line at the first) and a shortcut that forks off at the fifth and rejoins at
// the twentieth. Karts added to `karts` race it through Race().
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "kart/k_zuda_position.h"
#include "playsim/p_tick.h"
#include "playsim/player_fixture.h"
#include "race/k_waypoint.h"
#include "race/waypoint_fixture.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "resources/p_mapheader.h"

namespace yrvo::test
{

constexpr int32_t S_WAYPOINTSTAY = S_FIRSTFREESLOT + 711;
constexpr int kLoop = 60;          // waypoints of the loop, 128 units apart along y = 64
constexpr int32_t kShortcut = 100; // the shortcut's own waypoint

class TrackRace : public PlayerTest
{
protected:
	static constexpr fixed16_t U = FRACUNIT;
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(kLoop);
		MakeState(S_WAYPOINTSTAY, -1, S_WAYPOINTSTAY);
		yrvo::test::MakeWaypointRow(Info(MT_WAYPOINT), S_WAYPOINTSTAY);
		std::vector<WaypointThing> things;
		for (int i = 0; i < kLoop; i++)
			things.push_back(
				{64 + 128 * i, 64, 0, i + 1, (i + 1) % kLoop + 1, i == kLoop - 1 ? yrvo::test::WP_FINISH : 0, 8});
		// A second waypoint 5 (reached from 4 as the first is) leads into the shortcut, which rejoins at 20.
		things.push_back({576, 96, 0, 5, kShortcut, 0, 8});
		things.push_back({1500, 96, 0, kShortcut, 20, yrvo::test::WP_SHORTCUT, 8});
		yrvo::test::SpawnWaypoints(things);
		ASSERT_TRUE(K_SetupWaypointList());
		ASSERT_EQ(K_GetNumWaypoints(), static_cast<size_t>(kLoop + 2));
		ASSERT_TRUE(K_GetWaypointIsShortcut(K_GetWaypointFromID(kShortcut)));
		P_AllocMapHeader(0);
	}
	// Tics of the race, at most n, each kart's command made by drive(kart, tic), until done(tic) answers true.
	template <typename Drive, typename Done>
	void Race(int n, Drive drive, Done done)
	{
		// The places are the game's: its ticker updates them before the players think, in a circuit race.
		const Scoped places(ticker_hooks.update_positions, &K_UpdateAllPlayerPositions);
		const Scoped circuit(gametyperules, gametyperules | GTR_CIRCUIT);
		for (int tic = 0; tic < n; tic++)
		{
			for (player_t *kart : karts)
				kart->cmd = drive(kart, tic);
			RunTic(karts);
			if (done(tic))
				return;
		}
	}
	// The angle a machine predicts for a kart that does not turn.
	static uint16_t Facing(const player_t *kart) { return static_cast<uint16_t>(kart->mo->angle >> 16); }
	std::vector<player_t *> karts;
};

} // namespace yrvo::test
