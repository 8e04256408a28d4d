// Karts spawned, placed at starts and respawn points, teleported and swapped.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/calltrace.h"
#include "net/d_netxcmd.h"
#include "player_fixture.h"
#include "playsim/p_maputl.h"
#include "playsim/p_telept.h"
#include "playsim/p_tick.h"
#include "resources/r_skins.h"
#include "world/p_specials.h"
#include "support/sound_device.h"
#include "support/engine_states.h"
#include "support/sim_units.h"
#include "support/sent_netxcmds.h"

namespace unity_playsim_player_spawn_test
{

namespace
{

// Loads a row of four rooms, each 128 units wide, and adds no kart: spawning is what is under
// test, so each test makes its own once the state it needs is set.
class PlayerSpawn : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(4);
	}
	static int32_t Count(mobjtype_t type)
	{
		// The comparison adds 0 or 1 per live object, so a type nobody spawned gives 0.
		int32_t n = 0;
		for (mobj_t *mo : LiveObjects())
			n += mo->type == type;
		return n;
	}
};

TEST_F(PlayerSpawn, AKartStandsOnItsStartFacingItsAngle)
{
	player_t *kart = AddPlayer(0, 200, 64, 90);
	mobj_t *mo = kart->mo;
	EXPECT_EQ(mo->type, MT_PLAYER);
	EXPECT_EQ(mo->player, kart);
	EXPECT_EQ(kart->playerstate, PST_LIVE);
	EXPECT_EQ(mo->x, 200 * U);
	EXPECT_EQ(mo->z, 0);
	EXPECT_TRUE(mo->eflags & MFE_ONGROUND);
	EXPECT_EQ(mo->angle, ANGLE_90);
	EXPECT_EQ(kart->drawangle, ANGLE_90);
	EXPECT_EQ(kart->controlangle, ANGLE_90);
	EXPECT_EQ(kart->viewheight, 41 * U);
	EXPECT_EQ(kart->viewz, 41 * U);
	EXPECT_EQ(kart->respawn.pointx, 200 * U) << "outside a level the start is the respawn point";
	// The guard's ring and body are made along with the kart, one of each, though this kart is not
	// guarding.
	EXPECT_EQ(Count(MT_BLOCKRING), 1);
	EXPECT_EQ(Count(MT_BLOCKBODY), 1);
}

TEST_F(PlayerSpawn, TheKartWearsItsPlayersCharacter)
{
	ASSERT_TRUE(LoadBaseArchive("chars"));
	yrvo::test::Captured([] { R_InitSkins(); });
	ASSERT_GT(numskins, 0);
	yrvo::test::JoinPlayer(0); // the join clears the record: the character comes after it
	// The last skin, not the first: with more than one loaded, a kart left on skin 0 fails the
	// check.
	players[0].skin = numskins - 1;
	P_SpawnPlayer(0);
	EXPECT_EQ(players[0].mo->skin, &skins[numskins - 1]) << "drawn with the character's sprites";
}

TEST_F(PlayerSpawn, AStartWithItsFirstArgumentHangsFromTheCeilingAndSpinsOut)
{
	struct Case
	{
		int32_t arg0;
		uint16_t options;
		fixed16_t z;
		// The argument and the flip option each move the kart to the ceiling, at 128 - 48 - 8 =
		// 72, and together they cancel out, back to 8. The spin follows the argument alone and the
		// flip follows the option alone.
		bool spin, flip;
	};
	// The ceiling is at 128 and the kart 48 tall; the start sits 8 units off its plane.
	const Case cases[] = {Case{0, 0, 8 * U, false, false}, Case{1, 0, 72 * U, true, false},
		Case{0, MTF_OBJECTFLIP, 72 * U, false, true}, Case{1, MTF_OBJECTFLIP, 8 * U, true, true}};
	for (int32_t n = 0; n < 4; n++)
	{
		const Case &c = cases[n];
		yrvo::test::JoinPlayer(n);
		mapthing_t start{};
		// Room centres at 64, 192, 320 and 448, so the four karts never overlap.
		start.x = static_cast<int16_t>(64 + 128 * n); // a room each
		start.y = 64;
		start.z = 8;
		start.args[0] = c.arg0;
		start.options = c.options;
		P_SpawnPlayer(n);
		P_MovePlayerToSpawn(n, &start);
		mobj_t *mo = players[n].mo;
		EXPECT_EQ(mo->z, c.z) << c.arg0 << " " << c.options;
		EXPECT_EQ(mo->state == &states[S_ZUDA_SPINOUT], c.spin) << c.arg0 << " " << c.options;
		EXPECT_EQ((mo->eflags & MFE_VERTICALFLIP) != 0, c.flip) << c.arg0 << " " << c.options;
	}
}

// A kart that guards as it spawns (spheres held, accelerate and brake down)
// is heard from its guard's body; one that does not guard is silent.
TEST_F(PlayerSpawn, AKartGuardingAsItSpawnsIsHeardFromItsGuard)
{
	for (const bool guarding : {false, true})
	{
		// A slot for each pass. The first kart stays in the map during the second, which is why
		// the search below matches the body by its target.
		const int32_t n = guarding ? 1 : 0;
		yrvo::test::JoinPlayer(n);
		players[n].spheres = 10;
		players[n].cmd.buttons = guarding ? BT_ACCELERATE | BT_BRAKE : BT_ACCELERATE;
		// Recording begins after the join and just before the spawn, so the count covers what the
		// spawn itself starts.
		CallTrace_Start();
		yrvo::test::RecordSounds();
		P_SpawnPlayer(n);
		const std::vector<yrvo::test::SoundStart> sounds = yrvo::test::SoundStartRecord();
		CallTrace_Stop();
		mobj_t *body = nullptr;
		for (mobj_t *mo : LiveObjects())
			if (mo->type == MT_BLOCKBODY && mo->target == players[n].mo)
				body = mo;
		// Checked for the silent kart too: its silence does not come from a missing body.
		ASSERT_NE(body, nullptr) << guarding;
		ASSERT_EQ(sounds.size(), guarding ? 1u : 0u) << guarding;
		if (guarding)
		{
			EXPECT_EQ(sounds[0].sfx, 258);
			EXPECT_EQ(sounds[0].origin, body);
		}
	}
}

TEST_F(PlayerSpawn, ATeamlessPlayerInATeamGameWatchesAndAsksForATeam)
{
	gametyperules = GTR_TEAMS;
	for (int32_t n : {0, 1})
	{
		// Emptied on each pass, so the size of 1 below counts this player's request alone.
		yrvo::test::ForgetSentNetXCmds();
		player_t *kart = AddPlayer(n, 64 + 32 * n, 64);
		EXPECT_TRUE(kart->spectator) << n;
		ASSERT_EQ(yrvo::test::SentNetXCmds().size(), 1u) << n;
		EXPECT_EQ(yrvo::test::SentNetXCmds()[0].id, XD_TEAMCHANGE);
		// The payload is read low byte first.
		const uint16_t word = static_cast<uint16_t>(
			yrvo::test::SentNetXCmds()[0].payload[0] | yrvo::test::SentNetXCmds()[0].payload[1] << 8);
		// Player 0 asks for team 2 and player 1 for team 1: 0 | 64 | 1024 = 1088, and 1 | 32 |
		// 1024 = 1057.
		EXPECT_EQ(word, n | (n == 0 ? 2 : 1) << 5 | 1 << 10) << n;
	}
	EXPECT_EQ(Count(MT_BLOCKRING), 0) << "spectators get no guard";
}

TEST_F(PlayerSpawn, SpawningAfterTheIntroBlinks)
{
	introtime = 10;
	// The limit is strict: a spawn on tic 10 itself does not blink, one on tic 11 does.
	yrvo::test::AtLevelTime(10);
	EXPECT_EQ(AddPlayer(0, 64, 64)->flashing, 0);
	yrvo::test::AtLevelTime(11);
	EXPECT_GT(AddPlayer(1, 96, 64)->flashing, 0);
}

TEST_F(PlayerSpawn, ARespawnPointBelowTheFloorIsLiftedOntoIt)
{
	player_t *kart = AddPlayer(0, 64, 64);
	// The spawn left this flag set, so it is cleared here; otherwise the check below would pass
	// without the move setting it.
	kart->mo->eflags &= ~MFE_ONGROUND;
	kart->respawn.pointx = 300 * U;
	kart->respawn.pointy = 64 * U;
	kart->respawn.pointz = -40 * U;
	kart->respawn.pointfacing = ANGLE_180;
	P_MovePlayerToCheatcheck(0);
	EXPECT_EQ(kart->mo->x, 300 * U);
	EXPECT_EQ(kart->mo->z, 0);
	EXPECT_TRUE(kart->mo->eflags & MFE_ONGROUND);
	EXPECT_EQ(kart->mo->angle, ANGLE_180);
	EXPECT_TRUE(kart->respawn.viafault);
	EXPECT_EQ(kart->respawn.state, RESPAWNST_MOVE);
}

TEST_F(PlayerSpawn, APaletteFlashNeedsAPlayer)
{
	player_t *kart = AddPlayer(0, 64, 64);
	P_FlashPal(kart, PAL_NUKE, 7);
	EXPECT_EQ(kart->flashpal, PAL_NUKE);
	EXPECT_EQ(kart->flashcount, 7);
	// No expectation follows: the test is that the call returns.
	P_FlashPal(nullptr, PAL_WHITE, 3); // nothing to flash, nothing breaks
}

TEST_F(PlayerSpawn, ATeleportKeepsTheSpeedAlongTheNewAngleOrStopsTheKart)
{
	for (bool keep : {true, false})
	{
		player_t *kart = AddPlayer(0, 64, 64);
		mobj_t *mo = kart->mo;
		// Momentum and kart->speed agree, so the expected thrust of 12 holds whichever of the two
		// the teleport reads.
		mo->momx = 12 * U;
		mo->momz = 3 * U;
		kart->speed = 12 * U;
		kart->drawangle = ANGLE_45; // 45 degrees off its facing of 0
		kart->trickpanel = 2;
		// The last two arguments are passed as opposites, so this test does not tell their effects
		// apart.
		EXPECT_TRUE(P_Teleport(mo, 300 * U, 64 * U, 0, ANGLE_90, !keep, keep));
		EXPECT_EQ(mo->x, 300 * U) << keep;
		EXPECT_EQ(mo->angle, ANGLE_90) << keep;
		EXPECT_EQ(kart->controlangle, ANGLE_90) << keep;
		// Worked out with the thrust functions and not written as 0 and 12 units, since
		// fixed-point sines need not be exact at a right angle.
		EXPECT_EQ(mo->momx, keep ? P_ReturnThrustX(mo, ANGLE_90, 12 * U) : 0) << keep;
		EXPECT_EQ(mo->momy, keep ? P_ReturnThrustY(mo, ANGLE_90, 12 * U) : 0) << keep;
		EXPECT_EQ(mo->momz, keep ? 3 * U : 0) << keep;
		// The drift of 45 - 0 degrees is carried over to 90 + 45 = 135; a stopped kart is drawn
		// straight along 90.
		EXPECT_EQ(kart->drawangle, keep ? ANGLE_90 + ANGLE_45 : ANGLE_90) << keep;
		EXPECT_EQ(mo->reactiontime, keep ? 0 : 17) << keep;
		EXPECT_EQ(kart->trickpanel, keep ? 2 : 0) << keep;
		EXPECT_EQ(kart->flashpal, keep ? 0 : PAL_MIXUP) << keep;
		EXPECT_EQ(kart->viewz, 41 * U) << keep;
		// The next pass lands on this same spot with a new kart, so the old body must be gone.
		P_RemoveMobj(mo);
	}
}

TEST_F(PlayerSpawn, ASwapCarriesTheRespawnPointNarrowedToSixteenBits)
{
	player_t *kart = AddPlayer(0, 64, 64);
	mobj_t *mo = kart->mo;
	mo->momx = 5 * U;
	// The respawn point is given in plain numbers, not scaled by U. Only the low 16 bits survive,
	// read as signed: 0x12345 becomes 0x2345, -0x18000 becomes -0x8000, and 40 fits unchanged.
	P_MixUp(mo, 300 * U, 64 * U, 0, ANGLE_180, 0x12345, -0x18000, 40, 3, ANGLE_45, MF2_OBJECTFLIP);
	// Linking into the map goes by x and y, so it has to follow the call that changes them.
	P_SetThingPosition(mo);
	EXPECT_EQ(mo->x, 300 * U);
	EXPECT_EQ(mo->angle, ANGLE_180);
	EXPECT_EQ(mo->momx, 0);
	EXPECT_TRUE(mo->flags2 & MF2_OBJECTFLIP);
	EXPECT_EQ(kart->respawn.pointx, 0x2345);
	EXPECT_EQ(kart->respawn.pointy, -0x8000);
	EXPECT_EQ(kart->respawn.pointz, 40);
	EXPECT_EQ(kart->cheatchecknum, 3);
	EXPECT_EQ(kart->drawangle, ANGLE_45);
	EXPECT_EQ(mo->reactiontime, 17);
	EXPECT_EQ(kart->flashpal, PAL_MIXUP);
}

} // namespace

} // namespace unity_playsim_player_spawn_test
