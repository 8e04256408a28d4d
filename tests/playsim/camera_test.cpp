// The chase camera: placed behind its zuda, following it, looking back, and
// kept out of walls only when its player is out of the race; the rotation
// setting wraps into 0 to 359 degrees.
#include <gtest/gtest.h>

#include "console/command.h"
#include "console/cvar_table.h"
#include "game/p_setup_level.h"
#include "playsim/p_map.h"
#include "playsim/p_user.h"
#include "render/r_main.h"
#include "world/p_setup.h"
#include "player_fixture.h"
#include "support/sim_units.h"

namespace unity_playsim_camera_test
{

namespace
{

// Three rooms in a row along x (0 to 384), the player in the middle one facing east.
class ChaseCamera : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		DefaultSettings();
		LoadRow(3);
		P_MapStart();
		player = AddPlayer(0, 192, 64);
	}
	void TearDown() override
	{
		P_MapEnd();
		DefaultSettings();
		PlayerTest::TearDown();
	}
	// The first view's camera settings as a player starts with them.
	static void DefaultSettings()
	{
		for (consvar_t *var : {&cv_chasecam[0], &cv_cam_rotate[0], &cv_cam_dist[0], &cv_cam_height[0], &cv_cam_speed[0],
				 &cv_cam_still[0]})
			CV_Set(var, var->defaultvalue);
	}
	camera_t &Cam() { return camera[0]; }
	// Tics of the camera alone, the zuda standing still.
	void Follow(int tics)
	{
		for (int i = 0; i < tics; i++)
			P_MoveChaseCamera(player, &Cam(), false);
	}
	player_t *player = nullptr;
};

TEST_F(ChaseCamera, AResetPutsTheCameraBehindTheZuda)
{
	P_ResetCamera(player, &Cam());
	EXPECT_TRUE(Cam().chase);
	ASSERT_NE(Cam().subsector, nullptr);
	EXPECT_LT(Cam().x, player->mo->x) << "behind a zuda facing east";
	EXPECT_GT(Cam().z, player->mo->z) << "above it";
	EXPECT_EQ(Cam().angle, player->mo->angle);
}

// A camera placed on one level keeps no subsector of it once the level's
// memory is freed (a replay restarting its level used to follow a stale one).
TEST_F(ChaseCamera, ALevelUnloadedTakesItsSubsectorFromEveryCamera)
{
	P_ResetCamera(player, &Cam());
	ASSERT_NE(Cam().subsector, nullptr);
	P_MapEnd();
	P_ResetLevelState();
	EXPECT_EQ(Cam().subsector, nullptr);
	LoadRow(2);
	P_MapStart();
	player = AddPlayer(0, 192, 64);
	P_MoveChaseCamera(player, &Cam(), false);
	P_ResetCamera(player, &Cam());
	EXPECT_NE(Cam().subsector, nullptr) << "a reset places it on the new level";
}

TEST_F(ChaseCamera, ItSettlesBehindAStillZudaAndLooksDownAtIt)
{
	P_ResetCamera(player, &Cam());
	Follow(200);
	const fixed16_t behind = player->mo->x - Cam().x;
	EXPECT_GT(behind, 64 * U);
	EXPECT_LE(behind, 190 * U) << "at most the distance setting";
	EXPECT_NEAR(Cam().y, player->mo->y, U);
	EXPECT_LT(static_cast<int32_t>(Cam().aiming), 0) << "looking down";
	const fixed16_t x = Cam().x, z = Cam().z;
	Follow(1);
	EXPECT_EQ(Cam().x, x) << "it stays where it got to";
	EXPECT_EQ(Cam().z, z);
	EXPECT_EQ(Cam().momx | Cam().momy, 0);
}

TEST_F(ChaseCamera, LookingBackTurnsItRoundAtOnce)
{
	P_ResetCamera(player, &Cam());
	Follow(100);
	player->cmd.buttons = BT_REARVIEW;
	Follow(1);
	EXPECT_NEAR(AngleDeltaSigned(Cam().angle, ANGLE_180), 0, static_cast<int32_t>(ANG1));
	EXPECT_GT(Cam().x + Cam().momx, player->mo->x) << "heading for the front of the zuda";
}

// A drift swings the camera out to the drift's side (left of the zuda for a
// positive drift), farther as the drift charges: a fifth of the distance from
// the first spark stage on.
TEST_F(ChaseCamera, ADriftSwingsItOutToTheSide)
{
	const int32_t spark = K_GetZudaDriftSparkValue(player);
	ASSERT_GT(spark, 0);
	const fixed16_t most = 190 * U / 5; // a still zuda: the whole distance setting
	const struct
	{
		const char *name;
		int8_t drift;
		int32_t charge;
		fixed16_t pan;
	} cases[] = {
		{"no drift", 0, spark, 0},
		{"a charged drift", 1, spark, most},
		{"the other way", -1, 3 * spark, -most},
		{"half charged", 2, spark / 2, most / 2},
		{"sparks lost", 1, -1, 0},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		player->drift = c.drift;
		player->driftcharge = c.charge;
		P_ResetCamera(player, &Cam());
		Cam().pan = 0;
		Follow(150);
		EXPECT_NEAR(Cam().pan, c.pan, U);
		EXPECT_NEAR(Cam().y - player->mo->y, c.pan, U) << "north of a zuda facing east is its left";
	}
	player->drift = 0;
	player->driftcharge = 0;
}

TEST_F(ChaseCamera, AViewWithoutChaseCameraIsLeftAlone)
{
	P_ResetCamera(player, &Cam());
	CV_Set(&cv_chasecam[0], "Off");
	const fixed16_t x = Cam().x;
	player->mo->x += 64 * U;
	Follow(5);
	EXPECT_EQ(Cam().x, x);
}

TEST_F(ChaseCamera, OnlyANoContestCameraIsStoppedByWalls)
{
	P_ResetCamera(player, &Cam());
	Cam().x = 370 * U;
	Cam().y = 64 * U;
	Cam().z = 16 * U;
	Cam().subsector = R_PointInSubsector(Cam().x, Cam().y);
	EXPECT_TRUE(P_TryCameraMove(400 * U, 64 * U, &Cam())) << "a racing player's camera goes anywhere";
	EXPECT_EQ(Cam().x, 400 * U);

	player->pflags |= PF_NOCONTEST;
	Cam().x = 370 * U;
	Cam().subsector = R_PointInSubsector(Cam().x, Cam().y);
	EXPECT_FALSE(P_TryCameraMove(400 * U, 64 * U, &Cam())) << "the east wall at 384";
	EXPECT_TRUE(P_TryCameraMove(330 * U, 64 * U, &Cam()));
	EXPECT_EQ(Cam().x, 330 * U);
	EXPECT_EQ(Cam().floorz, 0);
}

TEST_F(ChaseCamera, AHeatWaveSectorGivesItsViewTheHaze)
{
	P_ResetCamera(player, &Cam());
	EXPECT_FALSE(P_CameraCheckHeat(&Cam()));
	Cam().subsector->sector->flags |= MSF_HEATWAVE;
	EXPECT_TRUE(P_CameraCheckHeat(&Cam()));
	P_CalcChasePostImg(player, &Cam());
	EXPECT_EQ(postimgtype[0], 4);
}

TEST_F(ChaseCamera, TheRotationSettingWraps)
{
	const struct
	{
		const char *set;
		int32_t value;
	} cases[] = {{"-30", 330}, {"-360", 0}, {"400", 40}, {"359", 359}};
	for (const auto &c : cases)
	{
		CV_Set(&cv_cam_rotate[0], c.set);
		EXPECT_EQ(cv_cam_rotate[0].value, c.value) << c.set;
	}
}

} // namespace

} // namespace unity_playsim_camera_test
