// Local players on the base data's first track: where they start (its eight
// starts made race, battle or team starts), what a reborn player takes over
// from the kart it leaves, and the commands of a kart held in hit-lag.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/inputevent.h"
#include "core/keys.h"
#include "game/g_build_ticcmd.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "playsim/p_inter.h"
#include "playsim/track_fixture.h"

namespace
{

constexpr fixed16_t U = FRACUNIT;

class PlayerStarts : public Track
{
protected:
	// Every start thing of the track made this type (0: kept as it is).
	yrvo::fixtures::Bytes EditText(const yrvo::fixtures::Bytes &text) override
	{
		std::string map(text.begin(), text.end());
		if (starttype_ != 0)
			for (int n = 1; n <= 8; n++)
			{
				const std::string from = "type = " + std::to_string(n) + ";";
				const std::size_t at = map.find(from);
				EXPECT_NE(at, std::string::npos) << from;
				if (at != std::string::npos)
					map.replace(at, from.size(), "type = " + std::to_string(starttype_) + ";");
			}
		return {map.begin(), map.end()};
	}

	// The track again with its starts of the type.
	void ReloadWithStarts(int type)
	{
		starttype_ = type;
		Restart();
		LoadTrack();
	}

	// True when the start is one of the table's first count.
	static bool In(const mapthing_t *start, mapthing_t *const *table, int32_t count)
	{
		return start && std::find(table, table + count, start) != table + count;
	}

	int starttype_ = 0;
};

TEST_F(PlayerStarts, PlaceElevenOnEightStartsTriesStartThreeFirst)
{
	ASSERT_EQ(numcoopstarts, 8);
	for (int32_t n = 0; n < 12; n++)
		playeringame[n] = 1; // all level on points: the grid is in player order
	EXPECT_EQ(G_FindRaceStart(11), playerstarts[3]) << "place 11 of 8 starts wraps to start 3";

	// A kart already standing there sends the player to the first free start.
	Start(3);
	EXPECT_EQ(G_FindRaceStart(11), playerstarts[0]);
}

// Each finder takes its own starts first, then the next kinds in its order.
TEST_F(PlayerStarts, FindersFallBackThroughTheOtherKindsOfStart)
{
	enum Kind
	{
		RACE,
		BATTLE,
		TEAM
	};
	struct Case
	{
		int starttype; // every start of the track
		mapthing_t *(*finder)(int32_t);
		Kind found;
	} cases[] = {
		{1, G_FindTeamStartOrFallback, RACE},
		{1, G_FindBattleStartOrFallback, RACE},
		{33, G_FindTeamStartOrFallback, BATTLE},
		{33, G_FindRaceStartOrFallback, BATTLE},
		{34, G_FindRaceStartOrFallback, TEAM},
		{34, G_FindBattleStartOrFallback, TEAM},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.starttype);
		ReloadWithStarts(c.starttype);
		playeringame[0] = 1;
		players[0].ctfteam = 1;
		const mapthing_t *start = c.finder(0);
		EXPECT_EQ(In(start, playerstarts, numcoopstarts), c.found == RACE);
		EXPECT_EQ(In(start, deathmatchstarts, numdmstarts), c.found == BATTLE);
		EXPECT_EQ(In(start, redctfstarts, numredctfstarts), c.found == TEAM);
	}
}

TEST_F(PlayerStarts, AMissileKeepsTrackingTheRebornPlayer)
{
	constexpr mobjtype_t MISSILE = MT_FIRSTFREESLOT;
	Info(MISSILE).flags = MF_MISSILE | MF_NOGRAVITY;
	Info(MISSILE).radius = 8 * U;
	Info(MISSILE).height = 16 * U;
	player_t *kart = Start(0);
	mobj_t *old = kart->mo;
	mobj_t *missile = P_SpawnMobj(1500 * U, 300 * U, 8 * U, MISSILE);
	P_SetTarget2(&missile->target, old);
	mobj_t *follower = P_SpawnMobj(1500 * U, 400 * U, 0, MT_FIRSTFREESLOT + 1); // no missile
	P_SetTarget2(&follower->target, old);

	G_DoReborn(0);
	ASSERT_NE(kart->mo, nullptr);
	EXPECT_NE(kart->mo, old);
	EXPECT_EQ(missile->target, kart->mo);
	EXPECT_TRUE(missile->flags2 & MF2_BEYONDTHEGRAVE);
	EXPECT_EQ(follower->target, old) << "only missiles change their target";
	EXPECT_FALSE(follower->flags2 & MF2_BEYONDTHEGRAVE);
}

TEST_F(PlayerStarts, HitLagKeepsTheButtonsButNotTheSteering)
{
	G_DefineDefaultControls();
	G_ApplyControlScheme(0, gamecontroldefault);
	player_t *kart = Start(0);
	for (int32_t key : {static_cast<int32_t>(KEY_LEFTARROW), static_cast<int32_t>('a')})
	{
		inputevent_t ev{};
		ev.type = ev_keydown;
		ev.data1 = key;
		G_MapEventsToControls(&ev);
	}
	for (int32_t hitlag : {3, 0})
	{
		SCOPED_TRACE(hitlag);
		kart->mo->hitlag = hitlag;
		ticcmd_t cmd{};
		G_BuildTiccmd(&cmd, 1, 1);
		EXPECT_EQ(cmd.buttons, BT_ACCELERATE);
		EXPECT_EQ(cmd.turning, 800);
		EXPECT_EQ(localsteering[0] != 0, hitlag == 0) << "the view turns only out of hit-lag";
	}
}

} // namespace
