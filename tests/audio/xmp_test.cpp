/*
 * Checks the audio wrapper over libxmp: which module files load, how error codes are named, and
 * what a player does when it ends, loops, resets, seeks or is moved. Tests build module bytes in
 * memory, give them to Xmp, wrap that in an XmpPlayer and pull frames with generate, whose return
 * value is the number of frames written. Zero marks the end of the module, and both FramesToEnd
 * and Render depend on that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/xmp.hpp"
#include "fixtures/module_builder.h"

namespace unity_audio_xmp_test
{

namespace
{

using namespace yrvo::fixtures;
using yrvo::audio::Sample;
using yrvo::audio::Xmp;
using yrvo::audio::XmpException;
using yrvo::audio::XmpPlayer;

// The span borrows the storage of `bytes`. Tests pass temporary modules that die at the end of the
// statement, so they depend on Xmp being done with the span once it is constructed.
std::span<const std::byte> AsBytes(const Bytes &bytes)
{
	return std::as_bytes(std::span(bytes));
}

XmpPlayer<2> Player(const Bytes &module, bool looping = false)
{
	XmpPlayer<2> player{Xmp<2>(AsBytes(module))};
	player.looping(looping);
	return player;
}

// Frames until the module ends, pulled in blocks of `block`.
std::size_t FramesToEnd(XmpPlayer<2> &player, std::size_t block = 4096)
{
	std::vector<Sample<2>> buffer(block);
	std::size_t total = 0;
	for (std::size_t got; (got = player.generate(buffer)) != 0;)
	{
		// A block is either full or empty, so the total may run past the module's true length by
		// up to one block.
		EXPECT_EQ(got, block);
		total += got;
	}
	return total;
}

std::vector<Sample<2>> Render(XmpPlayer<2> &player, std::size_t frames)
{
	std::vector<Sample<2>> buffer(frames);
	// Shrinks the result to what was generated, so a finished player yields an empty vector.
	buffer.resize(player.generate(buffer));
	return buffer;
}

TEST(TrackerModule, LoadsOnlyTheFourTrackerFormats)
{
	struct Case
	{
		const char *name;
		Bytes bytes;
		const char *error; // none: the module loads
		bool xmp_error;
	};
	const Case cases[] = {
		{"M.K. module", SquareWaveModule(), nullptr, false},
		{"empty", Bytes{}, "Insufficient data from stream", false},
		{"garbage", Bytes(3000, 0x5a), "XMP_ERROR_FORMAT", true},
		// libxmp reads Composer 669 files; music does not.
		{"669 file", Composer669Module(), "XMP_ERROR_FORMAT", true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		if (!c.error)
		{
			Xmp<2> xmp(AsBytes(c.bytes));
			EXPECT_FLOAT_EQ(xmp.duration_seconds(), 7.68f);
			continue;
		}
		try
		{
			Xmp<2> xmp(AsBytes(c.bytes));
			ADD_FAILURE() << "loaded";
		}
		catch (const XmpException &error)
		{
			EXPECT_TRUE(c.xmp_error);
			EXPECT_STREQ(error.what(), c.error);
			EXPECT_EQ(error.code(), -3);
		}
		catch (const std::logic_error &error)
		{
			EXPECT_FALSE(c.xmp_error);
			EXPECT_STREQ(error.what(), c.error);
		}
	}
}

TEST(TrackerModule, ErrorCodesHaveTheirNames)
{
	const std::pair<int, const char *> names[] = {{-2, "XMP_ERROR_INTERNAL"}, {-3, "XMP_ERROR_FORMAT"},
		{-4, "XMP_ERROR_LOAD"}, {-5, "XMP_ERROR_DEPACK"}, {-6, "XMP_ERROR_SYSTEM"}, {-7, "XMP_ERROR_INVALID"},
		{-8, "XMP_ERROR_STATE"}, {-1, "unknown"}, {-9, "unknown"}, {0, "unknown"}};
	for (const auto &[code, name] : names)
		EXPECT_STREQ(XmpException(code).what(), name) << code;
}

// Sixteen rows of 120 ms: 1.92 s, 84672 frames at 44100 Hz.
TEST(TrackerModule, PlayedOnceItEndsAndResetStartsItAgain)
{
	XmpPlayer<2> player = Player(SquareWaveModule(16));
	EXPECT_FLOAT_EQ(player.duration_seconds(), 1.92f);
	const std::vector<Sample<2>> start = Render(player, 2048);
	ASSERT_EQ(start.size(), 2048u);
	const std::size_t total = 2048 + FramesToEnd(player);
	// After the first 2048 frames, 20 blocks reach 83968 and 21 reach 88064; only the latter lies
	// within these bounds.
	EXPECT_GE(total, 84672u);
	EXPECT_LT(total, 84672u + 4096u);
	EXPECT_EQ(Render(player, 512).size(), 0u);

	player.reset();
	EXPECT_EQ(Render(player, 2048), start);
}

TEST(TrackerModule, LoopingNeverEnds)
{
	XmpPlayer<2> player = Player(SquareWaveModule(16), true);
	std::vector<Sample<2>> buffer(4096);
	// 254016 / 4096 gives 62 blocks, just short of three full passes, so the end is crossed twice.
	for (int i = 0; i < 3 * 84672 / 4096; i++)
		ASSERT_EQ(player.generate(buffer), buffer.size()) << i;
}

// The square wave comes out as 16-bit values scaled to floats, in both channels.
TEST(TrackerModule, FramesAreTheLibrarysSamplesAsFloats)
{
	XmpPlayer<2> player = Player(SquareWaveModule());
	const std::vector<Sample<2>> frames = Render(player, 4410);
	float peak = 0.f;
	for (const Sample<2> &frame : frames)
		for (float amplitude : frame.amplitudes)
		{
			// Scaling by a power of two is exact in float, so a 16-bit value divided by 32768
			// comes back as a whole number. The range is half open because the largest such value
			// is 32767.
			ASSERT_EQ(amplitude * 32768.f, std::round(amplitude * 32768.f));
			ASSERT_GE(amplitude, -1.f);
			ASSERT_LT(amplitude, 1.f);
			peak = std::max(peak, std::abs(amplitude));
		}
	// Silence would pass the checks above, so some frame must be audible.
	EXPECT_GT(peak, 0.05f);

	XmpPlayer<1> mono{Xmp<1>(AsBytes(SquareWaveModule()))};
	std::vector<Sample<1>> buffer(4410);
	ASSERT_EQ(mono.generate(buffer), buffer.size());
	EXPECT_TRUE(std::any_of(buffer.begin(), buffer.end(), [](const Sample<1> &s) { return s[0] != 0.f; }));
}

// The library seeks to the start of the pattern that holds the time (here the
// second of four plays of one 1.92-second pattern), from its next tick of 20 ms.
TEST(TrackerModule, SeekMovesWithinTheModule)
{
	XmpPlayer<2> player = Player(SquareWaveModule(16, 4));
	EXPECT_FLOAT_EQ(player.duration_seconds(), 7.68f);
	Render(player, 44100);
	// 2.0004 s falls in the second play, which starts at 1.92 s. One tick and 2048 frames (about
	// 46 ms) later the position is still below 1.99 s, within the tolerance and far from the 1 s
	// already played.
	player.seek(2.0004f);
	Render(player, 2048);
	EXPECT_NEAR(player.position_seconds(), 1.96f, 0.05f);

	player.seek(0.0006f);
	Render(player, 2048);
	EXPECT_LT(player.position_seconds(), 0.1f);
}

TEST(TrackerModule, AMovedPlayerPlaysOn)
{
	XmpPlayer<2> first = Player(SquareWaveModule(16));
	XmpPlayer<2> reference = Player(SquareWaveModule(16));
	// Both players advance equally, so the move happens in mid-playback and `reference` shows what
	// should follow.
	Render(first, 1000);
	Render(reference, 1000);
	XmpPlayer<2> moved = std::move(first);
	EXPECT_EQ(Render(moved, 1000), Render(reference, 1000));
}

} // namespace

} // namespace unity_audio_xmp_test
