// The special stage: which gametypes make one, the music by the nearest local player's distance, the sweeping
// limit that puts stragglers out, what items may aim at, and who is still empty-handed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/music.h"
#include "core/calltrace.h"
#include "game/g_game.h"
#include "info/info.h"
#include "playsim/player_fixture.h"
#include "race/k_specialstage.h"
#include "state/g_state.h"
#include "support/scoped_value.h"

namespace unity_race_k_specialstage_test
{

namespace
{

// The largest 32-bit value, which is where beamdist stands before the limit starts to move.
constexpr uint32_t kNoLimit = 4294967295u;

class SpecialStage : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(2);
		for (int n = 0; n < 3; n++)
			karts[n] = AddPlayer(n, 32 + 32 * n, 64);
		// Both rules have to be set before the initialisation, which reads them to decide whether
		// the stage is valid.
		gametyperules = GTR_CIRCUIT | GTR_CATCHER;
		K_InitSpecialStage();
		ASSERT_TRUE(specialstageinfo.valid);
		displayplayers[0] = 0;
		r_splitscreen = 0;
	}
	// Puts a UFO of chosen health in place of the one the stage came with.
	mobj_t *MakeUFO(int32_t health)
	{
		mobj_t *ufo = P_SpawnMobj(100 * FRACUNIT, 64 * FRACUNIT, 0, MT_SPECIAL_UFO);
		ufo->health = health;
		P_SetTarget2(&specialstageinfo.ufo, ufo);
		return ufo;
	}
	// The emerald's tracer is what names its carrier.
	mobj_t *CarryEmerald(int n)
	{
		mobj_t *emerald = P_SpawnMobj(100 * FRACUNIT, 64 * FRACUNIT, 0, MT_EMERALD);
		P_SetTarget2(&emerald->tracer, karts[n]->mo);
		return emerald;
	}
	// The level volumes asked for since the last call; an impossible volume
	// applied makes every request count.
	static std::vector<std::string> Volumes()
	{
		yrvo::music::TuneManager &tunes = yrvo::music::g_tunes;
		std::vector<std::string> volumes;
		if (tunes.level_volume != kUnset)
			volumes.push_back(std::to_string(tunes.level_volume));
		// Both volumes are set to -1 so that a request for the same volume as last time still
		// shows up. The result has one entry, the latest volume, or none; calling it and dropping
		// the result clears old requests.
		tunes.level_volume = tunes.applied_level_volume = kUnset;
		return volumes;
	}
	static constexpr int32_t kUnset = -1;
	player_t *karts[3] = {};
};

// Either rule alone, or a circuit with another rule, is not enough. The stage made by SetUp is
// reset first, so a valid flag cannot be left over from it.
TEST_F(SpecialStage, OnlyARaceToCatchIsOne)
{
	for (const uint32_t rules : {uint32_t{GTR_CIRCUIT}, uint32_t{GTR_CATCHER}, uint32_t{GTR_CIRCUIT | GTR_BOTS}})
	{
		K_ResetSpecialStage();
		gametyperules = rules;
		K_InitSpecialStage();
		EXPECT_FALSE(specialstageinfo.valid) << rules;
		EXPECT_EQ(K_GetPossibleSpecialTarget(), nullptr) << rules;
		EXPECT_FALSE(K_PlayerIsEmptyHandedInSpecial(karts[0])) << rules;
		Volumes();
		K_TickSpecialStage();
		EXPECT_TRUE(Volumes().empty()) << rules;
	}
	K_ResetSpecialStage();
	EXPECT_EQ(specialstageinfo.beamdist, kNoLimit);
	EXPECT_EQ(specialstageinfo.maxdist, 0u);
}

// Volume is distance * 100 / 16000, held at 100: 8000 gives 50, 4000 gives 25, and 20000 would
// give 125.
TEST_F(SpecialStage, TheMusicFadesOverTheLast16000UnitsOfTheNearestLocalPlayer)
{
	struct Case
	{
		const char *what;
		uint32_t distance;
		const char *volume;
	};
	const Case cases[] = {
		{"far out", 20000, "100"},
		{"half way in", 8000, "50"},
		{"at the finish", 0, "0"},
	};
	Volumes();
	for (const Case &c : cases)
	{
		karts[0]->distancetofinish = c.distance;
		K_TickSpecialStage();
		EXPECT_EQ(Volumes(), std::vector<std::string>{c.volume}) << c.what;
	}
	// The second view's player is nearer.
	r_splitscreen = 1;
	displayplayers[1] = 1;
	karts[0]->distancetofinish = 12000;
	karts[1]->distancetofinish = 4000;
	K_TickSpecialStage();
	EXPECT_EQ(Volumes(), std::vector<std::string>{"25"});
	// No local player in the game: full volume; so with a map scale too small to fade over.
	r_splitscreen = 0;
	karts[0]->spectator = 1;
	K_TickSpecialStage();
	EXPECT_EQ(Volumes(), std::vector<std::string>{"100"});
	karts[0]->spectator = 0;
	// At a scale of 1, the 16000 units shrink to 16000 / 65536, which is 0 in whole numbers and
	// cannot be divided by.
	yrvo::test::Scoped<fixed16_t> tiny(mapobjectscale, 1);
	K_FadeOutSpecialMusic(0);
	EXPECT_EQ(Volumes(), std::vector<std::string>{"100"});
}

TEST_F(SpecialStage, TheLimitSweepsForwardAndPutsOutWhoeverItPasses)
{
	leveltime = 0;
	// leveltime ends at 3, so the next tic is the first that may move the limit.
	for (int tic = 0; tic < 3; tic++, leveltime++)
		K_TickSpecialStage();
	EXPECT_EQ(specialstageinfo.beamdist, kNoLimit) << "the first three tics hold it";

	// 1008 - 8 = 1000. Player 0 at 1004 is now behind the limit and is put out, player 2 at 900 is
	// still ahead of it, and player 1 is far behind but already out.
	specialstageinfo.beamdist = 1008;
	karts[0]->distancetofinish = 1004; // passed after the next tic
	karts[1]->distancetofinish = 2000;
	karts[1]->pflags |= PF_NOCONTEST; // already out
	karts[2]->distancetofinish = 900;
	K_TickSpecialStage();
	EXPECT_EQ(specialstageinfo.beamdist, 1000u) << "8 units a tic at the normal scale";
	EXPECT_TRUE(karts[0]->exiting);
	EXPECT_TRUE(karts[0]->pflags & PF_NOCONTEST);
	EXPECT_FALSE(karts[1]->exiting) << "never made to exit again";
	EXPECT_FALSE(karts[2]->exiting);

	// 5 - 8 would wrap round to a huge distance in an unsigned field, so the limit has to stop at
	// 0.
	specialstageinfo.beamdist = 5;
	K_TickSpecialStage();
	EXPECT_EQ(specialstageinfo.beamdist, 0u) << "stops at 0";
	{
		// The step is 8 units times the scale: 8 * 8191 / 65536 is just under 1 and drops to 0,
		// while 8192 would give 1.
		yrvo::test::Scoped<fixed16_t> small(mapobjectscale, 8191);
		specialstageinfo.beamdist = 500;
		K_TickSpecialStage();
		EXPECT_EQ(specialstageinfo.beamdist, 500u) << "a scale under 8192 does not move it";
	}
}

// Two health is the least that makes a target. At 1 the UFO counts as smashed although the object
// still exists, so the emerald is not yet in anyone's hand.
TEST_F(SpecialStage, ItemsAimAtTheUFOWhileItHasTwoHealth)
{
	EXPECT_EQ(K_GetPossibleSpecialTarget(), specialstageinfo.ufo) << "the stage's own catcher";
	P_SetTarget2(&specialstageinfo.ufo, static_cast<mobj_t *>(nullptr));
	EXPECT_EQ(K_GetPossibleSpecialTarget(), nullptr);
	mobj_t *ufo = MakeUFO(2);
	EXPECT_EQ(K_GetPossibleSpecialTarget(), ufo);
	EXPECT_FALSE(K_SpecialStageUFOSmashed());
	ufo->health = 1;
	EXPECT_EQ(K_GetPossibleSpecialTarget(), nullptr) << "one health left: not a target";
	EXPECT_TRUE(K_SpecialStageUFOSmashed());
	EXPECT_TRUE(K_PlayerIsEmptyHandedInSpecial(karts[0])) << "but it still holds the emerald";
	P_RemoveMobj(ufo);
	// Removal alone leaves the stage's pointer set; the next tic drops it. Tests that need the UFO
	// gone therefore run a tic after removing it.
	K_TickSpecialStage();
	EXPECT_EQ(specialstageinfo.ufo, nullptr) << "a removed UFO is let go";
}

// Three conditions in turn: the UFO must be gone, the first emerald found decides, and its carrier
// reaching the finish settles it for everyone. A carrier that exits with PF_NOCONTEST has not
// brought it home, so the others are empty-handed again.
TEST_F(SpecialStage, OnlyTheFirstEmeraldsCarrierHasItInHand)
{
	mobj_t *ufo = MakeUFO(5);
	CarryEmerald(1);
	EXPECT_TRUE(K_PlayerIsEmptyHandedInSpecial(karts[1])) << "while the UFO lives, nobody has it";
	P_RemoveMobj(ufo);
	K_TickSpecialStage();
	EXPECT_FALSE(K_PlayerIsEmptyHandedInSpecial(karts[1]));
	EXPECT_TRUE(K_PlayerIsEmptyHandedInSpecial(karts[0]));
	CarryEmerald(2);
	EXPECT_TRUE(K_PlayerIsEmptyHandedInSpecial(karts[2])) << "a second emerald counts for nothing";
	karts[1]->exiting = 1;
	EXPECT_FALSE(K_PlayerIsEmptyHandedInSpecial(karts[0])) << "brought home: nobody is empty-handed";
	karts[1]->pflags |= PF_NOCONTEST;
	EXPECT_TRUE(K_PlayerIsEmptyHandedInSpecial(karts[0]));
}

// The UFO is gone but no emerald was spawned, so there is no carrier to compare with and the
// answer is true for all three players.
TEST_F(SpecialStage, WithoutAnyEmeraldInHandEveryoneIsEmptyHanded)
{
	MakeUFO(5);
	P_RemoveMobj(specialstageinfo.ufo);
	K_TickSpecialStage();
	for (player_t *kart : karts)
		EXPECT_TRUE(K_PlayerIsEmptyHandedInSpecial(kart));
}

} // namespace

} // namespace unity_race_k_specialstage_test
