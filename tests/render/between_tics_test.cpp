// Frames drawn between tics are the renderer's alone: a level whose objects
// move, bounce off walls, expire and show an invalid frame comes out of its
// tics with the same digest whether or not frames were drawn in between.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/playsim_fixture.h"
#include "render/level_view.h"
#include "playsim/p_map.h"
#include "support/scoped_value.h"

namespace unity_render_between_tics_test
{

namespace
{
using namespace yrvo::test::levelview;
using yrvo::test::Scoped;

// The object digest of the simulation tests.
struct Digests : PlaysimTest
{
	using PlaysimTest::ObjectsDigest;
};

constexpr int32_t kTics = 70;
constexpr uint64_t kDigest = 0x9b0605479732394dull;

class BetweenTics : public LevelView
{
protected:
	void AddLumps(yrvo::fixtures::WadBuilder &wad) override
	{
		wad.Marker("S_START").Lump("THOKA0", SolidSprite(16, 32, 200)).Marker("S_END");
	}

	// Objects that keep their state and move: across the room, into the
	// walls, some expiring on the way; one shows a frame its sprite lacks.
	void Populate()
	{
		P_MapStart();
		for (int32_t i = 0; i < 40; i++)
		{
			mobj_t *mo = P_SpawnMobj((16 + i * 37 % 96) * FRACUNIT, (16 + i * 53 % 96) * FRACUNIT,
				(i % 5) * 8 * FRACUNIT, MT_THOK);
			mo->sprite = SPR_THOK;
			mo->frame = i == 7 ? 5 : 0;
			mo->tics = -1;
			mo->renderflags = 0;
			mo->momx = (i % 7 - 3) * FRACUNIT;
			mo->momy = (i % 5 - 2) * FRACUNIT * 3 / 2;
			mo->momz = (i % 3) * FRACUNIT;
			if (i % 4 == 0)
				mo->fuse = 10 + i;
		}
		P_MapEnd();
	}

	// The digest after kTics tics, with frames drawn at three points of every tic or none.
	uint64_t Run(bool draw)
	{
		Load(OneRoom());
		Stand(20, 64, 40, 0);
		Populate();
		for (int32_t tic = 0; tic < kTics; tic++)
		{
			P_Ticker(true);
			if (!draw)
				continue;
			for (fixed16_t frac : {FRACUNIT / 4, FRACUNIT / 2, 3 * FRACUNIT / 4})
			{
				Scoped between(rendertimefrac, frac);
				yrvo::test::Captured([&] { Frame(); });
			}
		}
		return Digests::ObjectsDigest();
	}
};

// Each run starts from a fresh engine, so both must give the recorded digest.
TEST_F(BetweenTics, TheTicsAloneGiveTheRecordedDigest)
{
	Start(false, true);
	const uint64_t digest = Run(false);
	EXPECT_EQ(digest, kDigest) << "digest 0x" << std::hex << digest;
}

TEST_F(BetweenTics, FramesDrawnBetweenTheTicsLeaveTheDigestAlone)
{
	Start(false, true);
	Scoped cap(cv_fpscap.value, 60); // frames are interpolated
	ASSERT_TRUE(R_UsingFrameInterpolation());
	const uint64_t digest = Run(true);
	EXPECT_EQ(digest, kDigest) << "digest 0x" << std::hex << digest;
}

} // namespace

} // namespace unity_render_between_tics_test
