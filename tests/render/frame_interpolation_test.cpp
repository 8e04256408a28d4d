// Frames between tics: the frame-rate cap, the view states and their
// blending, and the level interpolators that move planes, scrollers,
// polyobjects and slopes for the length of one frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/fake_clock.h"
#include "playsim/p_tick.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "sdl/i_video.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "world/p_polyobj.h"
#include "world/p_slopes.h"
#include "world/r_defs.h"
#include "support/engine_states.h"
#include "support/sim_units.h"

namespace unity_render_frame_interpolation_test
{

namespace
{

using yrvo::test::Scoped;

class FrameInterpolation : public TestWorld
{
};

TEST_F(FrameInterpolation, CapAndTimeScaleDecideTheInterpolation)
{
	// Expected results for one setting: the cap R_GetFramerateCap must report, with 0 meaning no
	// limit, and whether frames are blended at all.
	struct Case
	{
		rendermode_t mode;
		int32_t fpscap;
		int32_t timescale;
		int32_t cap;
		bool interpolate;
	};
	// Blending is expected when the cap differs from 35 or when time runs slower than normal.
	// Under render_none the requested rate is ignored: asking for 60 still gives a cap of 35, so
	// there only the time scale can turn blending on.
	const Case cases[] = {
		{render_soft, 35, FRACUNIT, 35, false},
		{render_soft, 35, FRACUNIT / 2, 35, true}, // slow motion blends even at the tic rate
		{render_soft, 60, FRACUNIT, 60, true},
		{render_soft, -1, FRACUNIT, 0, true}, // unlimited
		{render_none, 60, FRACUNIT, 35, false},
		{render_none, 35, FRACUNIT / 4, 35, true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.mode << " " << c.fpscap << " " << c.timescale);
		yrvo::test::UseRenderMode(c.mode);
		Scoped cap(cv_fpscap.value, c.fpscap);
		Scoped scale(cv_timescale.value, c.timescale);
		EXPECT_EQ(R_GetFramerateCap(), c.cap);
		EXPECT_EQ(R_UsingFrameInterpolation(), c.interpolate);
		// No fraction is set before this call, so the check relies on the current frame standing
		// at a whole tic, where 10 to 20 must give exactly 20.
		EXPECT_EQ(R_InterpolateFixed(10 * U, 20 * U), 20 * U) << "a whole tic shows the new value";
	}
}

TEST_F(FrameInterpolation, ViewContextsPickTheirStates)
{
	for (uint8_t context = 0; context < 8; context++)
	{
		R_SetViewContext(context);
		// The context packs two choices: values from 4 up select the sky views, and the low two
		// bits select the player. Context 6, for example, is skyview_old + 2.
		EXPECT_EQ(oldview, (context < 4 ? pview_old : skyview_old) + (context & 3));
		EXPECT_EQ(newview, (context < 4 ? pview_new : skyview_new) + (context & 3));
	}
	// The death test runs its statement in a child process, so the failing call leaves this
	// process's view pointers at context 7.
	EXPECT_DEATH(R_SetViewContext(8), "viewcontext value is invalid: we should never get here without an assert!!");
}

TEST_F(FrameInterpolation, ViewsBlendTheShortWayRound)
{
	// oldview and newview are pointers into the state arrays, so the context must be chosen before
	// anything is written through them.
	R_SetViewContext(1);
	// 337.5 to 22.5 degrees; pitch -11.25 to 11.25; roll 0 to 90.
	*oldview = {0, 10 * U, -4 * U, false, nullptr, nullptr, 0xF0000000, 0xF8000000, 0};
	*newview = {8 * U, 20 * U, 4 * U, false, nullptr, nullptr, 0x10000000, 0x08000000, ANGLE_90};
	struct Case
	{
		fixed16_t frac;
		fixed16_t x, z;
		binangle_t angle, aim, roll;
	};
	// Angles wrap modulo 2^32. From 0xF0000000 to 0x10000000 the difference is 0x20000000; half of
	// it added to the old angle wraps to exactly 0. Fractions outside 0 to U must give the nearer
	// end, not extrapolate.
	const Case cases[] = {
		{0, 0, -4 * U, 0xF0000000, 0xF8000000, 0},
		{U / 2, 4 * U, 0, 0, 0, ANGLE_45}, // the angles meet at 0, not at 180
		{U, 8 * U, 4 * U, 0x10000000, 0x08000000, ANGLE_90},
		{-U, 0, -4 * U, 0xF0000000, 0xF8000000, 0}, // clamped to 0
		{2 * U, 8 * U, 4 * U, 0x10000000, 0x08000000, ANGLE_90},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.frac);
		R_InterpolateView(c.frac);
		EXPECT_EQ(viewx, c.x);
		EXPECT_EQ(viewy, 10 * U + std::clamp(c.frac, 0, U) * 10);
		EXPECT_EQ(viewz, c.z);
		EXPECT_EQ(viewangle, c.angle);
		EXPECT_EQ(aimingangle, c.aim);
		EXPECT_EQ(viewroll, c.roll);
		// The sine must come from the blended angle; a sine left over from the old or new state
		// would tilt the view away from viewangle.
		EXPECT_EQ(viewsin, finesine[c.angle >> ANGLETOFINESHIFT]);
	}
	// The roll can be blended alone, with its own fraction: a quarter of 90 degrees is 22.5.
	R_InterpolateViewRollAngle(U / 4);
	EXPECT_EQ(viewroll, ANGLE_45 / 2);
}

TEST_F(FrameInterpolation, ResetViewsDrawTheNewStateForOneOrTwoUpdates)
{
	FakeClock::Start(5 * FakeClock::kSecond);
	I_InitializeTime();
	R_SetViewContext(2);
	oldview->x = 0;
	newview->x = 16 * U;
	R_UpdateViewInterpolation();
	EXPECT_EQ(pview_old[2].x, 16 * U) << "the new states become the old";
	// The old state now holds 16 and the new one 32, so a half blend would give 24. Drawing at 32
	// therefore shows that the old state was ignored.
	newview->x = 32 * U;

	// Within the tic of the last update: distrusted for one more update.
	R_ResetViewInterpolation(3);
	// The reset takes a view number counted from one, so 3 marks index 2.
	EXPECT_EQ(oldview_invalid[2], 1);
	EXPECT_EQ(oldview_invalid[0], 0);
	R_InterpolateView(U / 2);
	EXPECT_EQ(viewx, 32 * U) << "drawn from the new state alone";
	R_UpdateViewInterpolation();
	EXPECT_EQ(oldview_invalid[2], 0);

	// A tic later: two updates, for every view.
	FakeClock::Advance(1);
	// Advancing the fake clock is followed by a time update so that the reset sees a later tic
	// than the last view update.
	I_UpdateTime();
	// Zero addresses every view instead of a single one.
	R_ResetViewInterpolation(0);
	EXPECT_EQ(oldview_invalid[0], 2);
	EXPECT_EQ(oldview_invalid[3], 2);
	R_UpdateViewInterpolation();
	R_UpdateViewInterpolation();
	EXPECT_EQ(oldview_invalid[3], 0);
	// The two updates copied 32 into the old state and ran the counter down to 0, so halfway to 48
	// is 40.
	newview->x = 48 * U;
	R_InterpolateView(U / 2);
	EXPECT_EQ(viewx, 40 * U) << "blended again";

	// A relative teleport moves the old state along.
	R_RelativeTeleportViewInterpolation(2, 64 * U, -U, 0, ANGLE_90);
	// The offset is added to the old state, 32 + 64 = 96. Unlike the reset, the teleport call
	// takes the index itself, 2.
	EXPECT_EQ(pview_old[2].x, 96 * U);
	EXPECT_EQ(pview_old[2].y, -U);
	EXPECT_EQ(pview_old[2].angle, ANGLE_90);
	FakeClock::Stop();
}

// ---------------------------------------------------------------- level interpolators

class LevelInterpolators : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		// Two of the tests end with records still listed that point at their own local objects, so
		// each test starts from an emptied list; the exact counts asserted below depend on that
		// too.
		R_InitializeLevelInterpolators();
	}
	// These thinkers never run here; their addresses serve as the owner keys by which records are
	// cleared or destroyed.
	thinker_t mover_{}, other_{};
};

TEST_F(LevelInterpolators, AMovingFloorIsBlendedForTheFrameAndRestored)
{
	sector_t sector{};
	sector.floorheight = 0;
	sector.ceilingheight = 128 * U;
	R_CreateInterpolator_SectorPlane(&mover_, &sector, false);
	R_CreateInterpolator_SectorPlane(&other_, &sector, true);
	// The tic moves the floor up 8 and the ceiling down 16.
	sector.floorheight = 8 * U;
	sector.ceilingheight = 112 * U;
	// The starting heights were recorded when the interpolators were created, so creation has to
	// come before the move and this update after it. At a quarter, the floor is 0 + 8/4 = 2 and
	// the ceiling 128 - 16/4 = 124.
	R_UpdateLevelInterpolators();
	R_ApplyLevelInterpolators(U / 4);
	EXPECT_EQ(sector.floorheight, 2 * U);
	EXPECT_EQ(sector.ceilingheight, 124 * U);
	EXPECT_TRUE(sector.moved);
	// Lowered by hand so that the later check proves that restoring raises the flag itself.
	sector.moved = false;
	R_RestoreLevelInterpolators();
	EXPECT_EQ(sector.floorheight, 8 * U) << "the simulation never sees a blended value";
	EXPECT_EQ(sector.ceilingheight, 112 * U);
	EXPECT_TRUE(sector.moved);

	// Clearing the mover's state: no blend on the next frame, for its records only.
	R_ClearLevelInterpolatorState(&mover_);
	R_ApplyLevelInterpolators(U / 4);
	EXPECT_EQ(sector.floorheight, 8 * U);
	EXPECT_EQ(sector.ceilingheight, 124 * U);
	// Restoring puts the real heights back while both records still exist; the mover's is
	// destroyed next.
	R_RestoreLevelInterpolators();

	// Destroying the mover's records leaves the others.
	R_DestroyLevelInterpolators(&mover_);
	ASSERT_EQ(levelinterpolators_len, 1u);
	// The survivor was created second and now sits in slot 0, so an index into the list does not
	// stay valid across a destroy.
	EXPECT_EQ(levelinterpolators[0].thinker, &other_);
	EXPECT_TRUE(levelinterpolators[0].sectorplane.ceiling);
}

TEST_F(LevelInterpolators, ScrollersPolyobjectsAndSlopes)
{
	sector_t sector{};
	side_t side{};
	vertex_t corners[2]{};
	corners[1].x = 64 * U;
	vertex_t *vertices[2] = {&corners[0], &corners[1]};
	polyobj_t polyobj{};
	polyobj.vertices = vertices;
	polyobj.numvertices = 2;
	pslope_t slope{};
	R_CreateInterpolator_SectorScroll(&mover_, &sector, true);
	R_CreateInterpolator_SideScroll(&mover_, &side);
	R_CreateInterpolator_Polyobj(&mover_, &polyobj);
	R_CreateInterpolator_DynSlope(&mover_, &slope);
	ASSERT_EQ(levelinterpolators_len, 4u);

	// Everything but the second corner's x starts at zero, so at one half most expected values are
	// simply half of these. That corner goes from 64 to 72 and is seen at 68.
	sector.ceilingxoffset = 4 * U;
	sector.ceilingyoffset = -4 * U;
	side.textureoffset = 2 * U;
	side.rowoffset = 6 * U;
	corners[1].x = 72 * U;
	corners[0].y = 16 * U;
	polyobj.centre.x = 36 * U;
	polyobj.centre.y = 8 * U;
	slope.o = {0, 0, 32 * U};
	slope.d = {U, 0};
	slope.zdelta = U / 2;
	R_UpdateLevelInterpolators();
	R_ApplyLevelInterpolators(U / 2);
	EXPECT_EQ(sector.ceilingxoffset, 2 * U);
	EXPECT_EQ(sector.ceilingyoffset, -2 * U);
	EXPECT_EQ(sector.floorxoffset, 0) << "the other plane is left alone";
	EXPECT_EQ(side.textureoffset, U);
	EXPECT_EQ(side.rowoffset, 3 * U);
	EXPECT_EQ(corners[1].x, 68 * U);
	EXPECT_EQ(corners[0].y, 8 * U);
	EXPECT_EQ(polyobj.centre.x, 18 * U);
	EXPECT_EQ(slope.o.z, 16 * U);
	EXPECT_EQ(slope.d.x, U / 2);
	EXPECT_EQ(slope.zdelta, U / 4);
	R_RestoreLevelInterpolators();
	EXPECT_EQ(sector.ceilingxoffset, 4 * U);
	EXPECT_EQ(side.rowoffset, 6 * U);
	EXPECT_EQ(corners[1].x, 72 * U);
	EXPECT_EQ(polyobj.centre.y, 8 * U);
	EXPECT_EQ(slope.o.z, 32 * U);
	EXPECT_EQ(slope.zdelta, U / 2);
}

TEST_F(LevelInterpolators, TheListGrowsPastItsFirstCapacity)
{
	// Sized once up front, because the records keep the sectors' addresses and a growing vector
	// would move them.
	std::vector<sector_t> sectors(300);
	for (sector_t &sector : sectors)
		R_CreateInterpolator_SectorPlane(&mover_, &sector, false);
	EXPECT_EQ(levelinterpolators_len, 300u);
	// Fixes the growth of the list as well as its length: 256 entries would not hold 300, and 512
	// is the next power of two.
	EXPECT_EQ(levelinterpolators_size, 512u);
	// Records must survive the list's reallocation intact and in order of creation.
	for (std::size_t i = 0; i < sectors.size(); i++)
		ASSERT_EQ(levelinterpolators[i].sectorplane.sector, &sectors[i]);
	// Every record belongs to the same owner, so a removal that moves a later record into the
	// freed slot must examine that slot again or some would remain.
	R_DestroyLevelInterpolators(&mover_);
	EXPECT_EQ(levelinterpolators_len, 0u);
}

} // namespace

} // namespace unity_render_frame_interpolation_test
