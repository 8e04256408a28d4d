// Determinism of the special stage: under the special gametype's rules four scripted karts race three laps of the base
// data's first track with the catcher riding along at the second kart's distance (the "ufo_follow" cheat: on so short
// a track it would reach the finish line first), ramming it, past sealed-star scenery (coin and goblet clouds, a
// hologram carousel, a lamp, a window, a bumper on the east straight and a Zezerozu pacing on the island), for 2,100
// tics. The world's digest is the recorded one in every build type and with both compilers.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <string>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "info/info_gametypes.h"
#include "objects/k_objects.h"
#include "playsim/p_mapthing.h"
#include "playsim/track_fixture.h"
#include "race/k_specialstage.h"
#include "race/k_waypoint.h"
#include "state/g_state.h"
#include "support/digest_trace.h"
#include "world/p_setup.h"

namespace unity_objects_k_obj_specialstage_digest_test
{

class SpecialStageTrack : public Track
{
protected:
	void SetUp() override
	{
		rules_ = gametyperules;
		gametyperules = SpecialRules();
		Track::SetUp();
		laps_ = numlaps;
		numlaps = 3; // MAP01's header
		// The stage's catcher would be past the first lap's finish before any kart came near it: it follows the
		// second kart's distance instead (the "ufo_follow" cheat), so the karts ram it.
		follow_ = cv_ufo_follow.value;
		cv_ufo_follow.value = 2;
	}
	void TearDown() override
	{
		K_ResetSpecialStage();
		gametyperules = rules_;
		numlaps = laps_;
		cv_ufo_follow.value = follow_;
		Track::TearDown();
	}
	// A map thing of the type's editor number placed as the level would.
	mobj_t *Thing(mobjtype_t type, int x, int y, int16_t angle, std::initializer_list<int32_t> args = {},
		char *text = nullptr)
	{
		mapthing_t &thing = things_.emplace_back();
		thing.stringargs[0] = text;
		thing.x = static_cast<int16_t>(x);
		thing.y = static_cast<int16_t>(y);
		thing.angle = angle;
		thing.type = static_cast<uint16_t>(mobjinfo[type].doomednum);
		thing.scale = FRACUNIT;
		int32_t i = 0;
		for (int32_t arg : args)
			thing.args[i++] = arg;
		return P_SpawnMapThing(&thing);
	}
	static uint32_t SpecialRules()
	{
		for (gametypedef_t **type = gametypes; *type; type++)
			if (std::string((*type)->constant) == "GT_SPECIAL")
				return (*type)->rules;
		ADD_FAILURE() << "no special gametype";
		return 0;
	}

	uint32_t rules_ = 0;
	uint8_t laps_ = 0;
	int32_t follow_ = 0;
	std::deque<mapthing_t> things_;
	char creatures_[32] = "crab, fish bird,squid";
};

TEST_F(SpecialStageTrack, FourKartsChaseTheCatcherFor2100TicsAndGiveTheRecordedDigest)
{
	P_MapStart(); // as the level start spawns its things
	for (std::size_t i = 0; i < nummapthings; i++)
		P_SpawnMapThing(&mapthings[i]);
	ASSERT_TRUE(K_SetupWaypointList());
	Thing(MT_SS_COIN_CLOUD, 1000, 1000, 0, {7});
	Thing(MT_SS_GOBLET_CLOUD, 1100, 900, 0, {3});
	Thing(MT_SS_HOLOGRAM_ROTATOR, 1000, 1200, 0, {12, 48, 8, 6}, creatures_);
	Thing(MT_SS_LAMP, 1850, 700, 180);
	Thing(MT_SSWINDOW, 200, 1000, 0);
	P_SpawnMobj(1664 * FRACUNIT, 1300 * FRACUNIT, ONFLOORZ, MT_SEALEDSTAR_BUMPER);
	P_SpawnMobj(1000 * FRACUNIT, 1100 * FRACUNIT, ONFLOORZ, MT_ZEZEROZU);
	P_MapEnd();
	EXPECT_EQ(OfType(MT_SS_COIN).size(), 10u);
	EXPECT_EQ(OfType(MT_SS_GOBLET).size(), 5u);
	EXPECT_EQ(OfType(MT_SS_HOLOGRAM).size(), 4u) << "the carousel's crab, fish, bird and squid";
	EXPECT_EQ(OfType(MT_SSWINDOW_SHINE).size(), 3u);
	K_InitSpecialStage();
	ASSERT_TRUE(specialstageinfo.valid);
	mobj_t *ufo = specialstageinfo.ufo;
	ASSERT_NE(ufo, nullptr);

	std::array<player_t *, 4> karts{};
	std::array<std::size_t, 4> corners{};
	for (int32_t n = 0; n < 4; n++)
	{
		karts[n] = Start(n);
		ASSERT_NE(karts[n], nullptr);
		karts[n]->kartspeed = static_cast<uint8_t>(3 + 2 * n);
		karts[n]->kartweight = static_cast<uint8_t>(8 - n);
	}
	yrvo::test::DigestTrace trace;
	bool flung = false, hurt = false;
	for (int tic = 0; tic < 2100; tic++)
	{
		for (int32_t n = 0; n < 4; n++)
		{
			player_t *kart = karts[n];
			if (!kart->mo)
				continue;
			if (ReachedCorner(kart->mo, corners[n] % 4))
				corners[n]++;
			// Each driver lets go of the accelerator a moment now and then, at its own times.
			const bool coast = (tic + 97 * n) % 350 < 20;
			Steer(kart, coast ? 0 : BT_ACCELERATE, TurnToCorner(kart->mo, corners[n] % 4));
			flung = flung || kart->tiregrease >= 60;
		}
		RunTic({});
		hurt = hurt || P_MobjWasRemoved(ufo) || ufo->health < mobjinfo[MT_SPECIAL_UFO].spawnhealth;
		trace.Tic(yrvo::digest::AddWorld);
	}
	EXPECT_TRUE(hurt) << "the karts rammed the catcher";
	EXPECT_TRUE(flung) << "the bumper flung a kart";
	trace.Finish(yrvo::digest::AddWorld, 0xd08407b74d019b9bull);
}

} // namespace unity_objects_k_obj_specialstage_digest_test
