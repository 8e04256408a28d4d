// Screen wipes on fixture fade masks.
#include <gtest/gtest.h>

#include "app/d_loop.h"
#include "net/d_net.h"
#include "support/test_world.h"

#include "game/fake_clock.h"

#include "core/i_time.h"
#include "game/d_main.h"
#include "game/f_wipe.h"
#include "net/d_clisrv.h"

namespace unity_game_wipe_test
{

namespace
{
using yrvo::fixtures::Bytes;
using yrvo::fixtures::WadBuilder;

// A fixture that rebuilds its fade archive for each test, so the lengths and frame numbers
// expected below follow from the lumps SetUp writes.
class Wipes : public TestWorld
{
protected:
	void SetUp() override
	{
		FakeClock::Start(9 * FakeClock::kSecond);
		// Kind 0: frames 0 to 4 and 6 (5 is missing); kind 1: a mask of a wrong size;
		// kind 2: seventy frames, two seconds.
		WadBuilder wad;
		wad.Lump("FADEMAP0", Bytes(8192, 0));
		// Frame 6 lies beyond the gap and must stay unreached. Frame 2 is larger than the others,
		// so a run of kind 0 passes through masks of two sizes.
		for (int frame : {0, 1, 2, 3, 4, 6})
			wad.Lump(Name(0, frame), Bytes(frame == 2 ? 16000 : 4000, 1));
		wad.Lump(Name(1, 0), Bytes(1000, 1));
		for (int frame = 0; frame < 70; frame++)
			wad.Lump(Name(2, frame), Bytes(4000, 1));
		// A fatal failure here leaves SetUp early and the test body is skipped; TearDown still
		// runs.
		ASSERT_NE(AddArchive("fades.wad", wad.Build()), INT16_MAX);
		CallTrace_Start();
	}
	void TearDown() override
	{
		FakeClock::Stop();
		TestWorld::TearDown();
	}
	static std::string Name(int kind, int frame)
	{
		// Eight characters and the terminator: kind 2, frame 69 gives FADE0269. A number of three
		// digits would be cut short.
		char name[9];
		std::snprintf(name, sizeof name, "FADE%02d%02d", kind, frame);
		return name;
	}
};

TEST_F(Wipes, AKindRunsItsFramesUpToTheFirstMissingOne)
{
	EXPECT_TRUE(F_WipeExists(0));
	// The length is the number of the last frame, not a count: 4 here, while the run below draws
	// five frames, 0 to 4.
	EXPECT_EQ(F_GetWipeLength(0), 4);
	const uint32_t start = I_GetTime();
	F_RunWipe(1, 0, false, "FADEMAP0", false, false);
	EXPECT_EQ(netstats.keepalives, 5u);
	EXPECT_EQ(lastwipetic, start + 5) << "one frame per tic";
	EXPECT_FALSE(WipeInAction);
	EXPECT_EQ(g_wipeframe, 4);
	EXPECT_EQ(g_wipemode, 1);
}

TEST_F(Wipes, NoWipeRunsNoFrame)
{
	for (uint8_t kind : {uint8_t{255}, uint8_t{100}, uint8_t{7}})
	{
		SCOPED_TRACE(kind);
		F_RunWipe(14, kind, true, "FADEMAP0", false, false);
		EXPECT_EQ(lastwipetic, 0u) << "no frame waited for the clock";
		EXPECT_FALSE(WipeInAction);
		EXPECT_FALSE(F_WipeExists(kind));
	}
	// Two kinds without frames answer differently: 255 has length 0, while 7 is looked up and
	// gives 255.
	EXPECT_EQ(F_GetWipeLength(255), 0);
	EXPECT_EQ(F_GetWipeLength(7), 255) << "no first frame";
}

TEST_F(Wipes, AMaskOfTheWrongSizeEndsTheWipeWithAWarning)
{
	// FADE0100 is Name(1, 0), so the very first frame is refused and no tic passes.
	const std::string printed = yrvo::test::Captured([] { F_RunWipe(1, 1, false, "FADEMAP0", false, false); });
	EXPECT_NE(printed.find("Fade mask lump FADE0100 of incorrect size, ignored\n"), std::string::npos) << printed;
	EXPECT_EQ(lastwipetic, 0u) << "no frame waited for the clock";
}

// What the frames draw from the two captures is seen on the window
// (FrameDisplay in the display tests).
TEST_F(Wipes, ReverseAndTheEncoreWiggleReachTheWipePass)
{
	F_RunWipe(19, 0, false, "FADEMAP0", true, true);
	EXPECT_EQ(g_wipereverse, 1);
	EXPECT_EQ(g_wipeencorewiggle, 4) << "the frame number with the encore wiggle";
	// The second run must set both values back to 0; left alone, they would still hold 1 and 4
	// from the first.
	F_RunWipe(19, 0, false, "FADEMAP0", false, false);
	EXPECT_EQ(g_wipereverse, 0);
	EXPECT_EQ(g_wipeencorewiggle, 0);
}

TEST_F(Wipes, AMissingColormapIsFatalOnceThereIsAFrame)
{
	F_RunWipe(1, 7, false, "NOSUCHMP", false, false); // no frame: not looked up
	// The exit happens in a child process, so the test program goes on; the name must appear in
	// what the child prints to stderr.
	EXPECT_EXIT(F_RunWipe(1, 0, false, "NOSUCHMP", false, false), testing::ExitedWithCode(255), "NOSUCHMP");
}

TEST_F(Wipes, TheMainLoopDoesNotCatchUpAfterATwoSecondWipe)
{
	D_StartMainLoop();
	F_RunWipe(1, 2, false, "FADEMAP0", false, false);
	EXPECT_GE(I_GetTime(), 70u);
	// Read after the wipe, so the pass below is measured alone. Counted from D_StartMainLoop, some
	// seventy tics would be due.
	const uint32_t before = gametic;
	D_MainLoopPass();
	EXPECT_EQ(gametic, before) << "the measurement restarts at the wipe's end";
}

TEST_F(Wipes, EachSlotHasItsStyle)
{
	struct Case
	{
		int32_t slot;
		bool black, white, invert, crossfade;
	};
	// Slots on both sides of each change of style: 11, 12, 13 and 14 each answer differently, as
	// do 24 and 25.
	const Case cases[] = {
		{0, true, false, false, false},
		{11, true, false, false, false},
		{12, false, false, true, false},
		{13, false, true, false, false},
		{14, true, false, false, true},
		{24, true, false, false, true},
		{25, false, false, false, false},
		{26, false, false, false, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.slot);
		EXPECT_EQ(F_WipeIsToBlack(c.slot), c.black);
		EXPECT_EQ(F_WipeIsToWhite(c.slot), c.white);
		EXPECT_EQ(F_WipeIsToInvert(c.slot), c.invert);
		EXPECT_EQ(F_WipeIsCrossfade(c.slot), c.crossfade);
	}
}
} // namespace

} // namespace unity_game_wipe_test
