// The round-win camera: the level stands still through the swirl, every view
// swings round the winner, the pan lets go of a removed object, and the move
// travels in the network save as 53 little-endian bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "core/savebuffer.h"
#include "game/g_game.h"
#include "hud/k_endcam.h"
#include "hud/k_hud.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "state/g_state.h"
#include "support/test_world.h"

namespace unity_hud_endcam_test
{

class EndCamera : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		winner_.thinker.function = P_MobjThinker;
		winner_.x = 100 * FRACUNIT;
		winner_.y = -50 * FRACUNIT;
		winner_.z = 10 * FRACUNIT;
		winner_.height = 40 * FRACUNIT;
		leveltime = 1000;
	}
	mobj_t winner_{};
};

TEST_F(EndCamera, TheLevelStandsStillThroughTheSwirl)
{
	EXPECT_FALSE(K_EndCameraIsFreezing());
	K_StartRoundWinCamera(&winner_, ANGLE_90, 200 * FRACUNIT, 280, FRACUNIT / 512);
	EXPECT_TRUE(g_endcam);
	EXPECT_EQ(winner_.thinker.references, 1) << "the pan holds the winner";
	for (const auto &[elapsed, freezing] : {std::pair{0u, true}, std::pair{105u, true}, std::pair{106u, false}})
	{
		leveltime = 1000 + elapsed;
		EXPECT_EQ(K_EndCameraIsFreezing(), freezing) << elapsed;
	}
	EXPECT_EQ(g_darkness.end, 1000u + 105 + 8);
}

TEST_F(EndCamera, TheSwirlEndsItsRadiusAwayAtHalfItsHeight)
{
	K_StartRoundWinCamera(&winner_, 0, 200 * FRACUNIT, 280, FRACUNIT / 512);
	// At the start: 2400 units out at 90 degrees past the angle, 800 up.
	EXPECT_NEAR(camera[0].x, winner_.x, 2 * FRACUNIT);
	EXPECT_NEAR(camera[0].y, winner_.y - 2400 * FRACUNIT, 2 * FRACUNIT);
	EXPECT_EQ(camera[0].z, winner_.z + winner_.height + 800 * FRACUNIT);
	leveltime = 1000 + 105;
	K_MoveEndCamera(&camera[1]);
	// Two whole turns on: back at the angle itself, 200 units out and 100 up.
	EXPECT_NEAR(camera[1].x, winner_.x - 200 * FRACUNIT, 2 * FRACUNIT);
	EXPECT_NEAR(camera[1].y, winner_.y, 2 * FRACUNIT);
	EXPECT_EQ(camera[1].z, winner_.z + winner_.height + 100 * FRACUNIT);
}

TEST_F(EndCamera, ThePanStopsWhenTheWinnerIsRemoved)
{
	K_StartRoundWinCamera(&winner_, 0, 200 * FRACUNIT, 280, FRACUNIT / 16);
	leveltime = 1000 + 120;
	K_MoveEndCamera(&camera[0]);
	const camera_t moved = camera[0];
	winner_.thinker.function = nullptr; // removed
	K_MoveEndCamera(&camera[0]);
	EXPECT_EQ(camera[0].x, moved.x);
	EXPECT_EQ(camera[0].y, moved.y);
	K_EndCameraGC();
	EXPECT_EQ(g_endcamera.panTarget, nullptr);
	EXPECT_EQ(winner_.thinker.references, 0);
}

// The game ticker and the camera runner each let go of a removed winner at
// the next tic, whatever else the level does.
TEST_F(EndCamera, TheTickersLetGoOfARemovedWinner)
{
	for (const bool camerarunner : {false, true})
	{
		SCOPED_TRACE(camerarunner ? "the camera runner" : "the game ticker");
		K_StartRoundWinCamera(&winner_, 0, 200 * FRACUNIT, 280, FRACUNIT / 16);
		winner_.thinker.function = nullptr; // removed
		if (camerarunner)
			camera_hooks.move_end_camera(&camera[0]);
		else
		{
			gamestate = GS_LEVEL;
			G_Ticker(true);
		}
		EXPECT_EQ(g_endcamera.panTarget, nullptr);
		EXPECT_EQ(winner_.thinker.references, 0);
		winner_.thinker.function = P_MobjThinker;
	}
}

TEST_F(EndCamera, TheMoveTravelsInFiftyThreeLittleEndianBytes)
{
	K_StartRoundWinCamera(&winner_, ANGLE_90, 200 * FRACUNIT, 280, FRACUNIT / 512);
	const endcam_t saved = g_endcamera;
	std::vector<uint8_t> bytes(64, 0xEE);
	savebuffer_t save;
	ASSERT_TRUE(P_SaveBufferFromExisting(&save, bytes.data(), bytes.size()));
	K_SaveEndCamera(&save);
	EXPECT_EQ(save.p - bytes.data(), kEndCameraSaveSize);
	// x of the origin first, low byte first; the active flag at 48, the start tic after it.
	EXPECT_EQ((std::array<uint8_t, 4>{bytes[0], bytes[1], bytes[2], bytes[3]}),
		(std::array<uint8_t, 4>{0x00, 0x00, 0x64, 0x00}));
	EXPECT_EQ(bytes[48], 1);
	EXPECT_EQ(bytes[49] | bytes[50] << 8, 1000);

	K_ResetEndCamera();
	EXPECT_FALSE(K_EndCameraIsFreezing());
	ASSERT_TRUE(P_SaveBufferFromExisting(&save, bytes.data(), bytes.size()));
	K_LoadEndCamera(&save);
	EXPECT_EQ(save.p - bytes.data(), kEndCameraSaveSize);
	EXPECT_TRUE(K_EndCameraIsFreezing());
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(g_endcamera.origin[i], saved.origin[i]);
	EXPECT_EQ(g_endcamera.startAngle, saved.startAngle);
	EXPECT_EQ(g_endcamera.endAngle, saved.endAngle);
	EXPECT_EQ(g_endcamera.panDuration, 280u);
	EXPECT_EQ(g_endcamera.panSpeed, FRACUNIT / 512);
	EXPECT_EQ(g_endcamera.endHeight, 100 * FRACUNIT);
	EXPECT_EQ(g_endcamera.panTarget, nullptr) << "the followed object is not in the block";
}

TEST_F(EndCamera, ANewLevelForgetsTheMove)
{
	K_StartRoundWinCamera(&winner_, 0, 200 * FRACUNIT, 280, FRACUNIT / 512);
	g_endcam = false; // the next level's start
	winner_.thinker.function = nullptr;
	winner_.thinker.references = 7; // the object's memory went with its level: nobody counts it down
	EXPECT_FALSE(K_EndCameraIsFreezing());
	EXPECT_EQ(g_endcamera.panTarget, nullptr);
	EXPECT_EQ(winner_.thinker.references, 7);
}

} // namespace unity_hud_endcam_test
