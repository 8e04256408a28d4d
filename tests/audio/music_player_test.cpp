/*
 * Drives MusicPlayer directly, with no audio device: a test loads bytes, calls play and draws
 * frames through generate. The song tests cover format detection, rate conversion and the play,
 * pause and stop states. The MusicRamp tests pull two players of the same module in step and
 * divide their frames to recover the gain. That only works while both players have been pulled by
 * the same number of frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "audio/music_player.hpp"
#include "fixtures/module_builder.h"
#include "fixtures/ogg_builder.h"

namespace unity_audio_music_player_test
{

namespace
{

using namespace yrvo::fixtures;
using yrvo::audio::MusicPlayer;
using yrvo::audio::MusicType;
using yrvo::audio::Sample;

// The span views the vector's storage without owning it, so it is valid only while that vector
// lives and is not resized.
std::span<const std::byte> AsBytes(const Bytes &bytes)
{
	return std::as_bytes(std::span(bytes));
}

// Half a second of a stereo tone at 32000 Hz with a loop point.
const Bytes &OggSong()
{
	static const Bytes bytes = [] {
		std::vector<float> interleaved;
		for (int i = 0; i < 16000; i++)
		{
			const float value = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
			interleaved.insert(interleaved.end(), {value, -value});
		}
		// The loop point counts frames at the song's own rate: 8000 / 32000 is the 0.25 s that the
		// detection test expects.
		return OggVorbis(interleaved, 2, 32000, {"LOOPPOINT=8000"});
	}();
	return bytes;
}

// A module that loops forever, for gains measured against a second player.
const Bytes &Module()
{
	static const Bytes bytes = SquareWaveModule();
	return bytes;
}

std::vector<Sample<2>> Pull(MusicPlayer &player, std::size_t frames, std::size_t block = 4096)
{
	std::vector<Sample<2>> out;
	std::vector<Sample<2>> buffer(block);
	while (out.size() < frames)
	{
		// The last request is cut to what is still missing, so the player never moves past the
		// count asked for: 10000 frames in blocks of 4096 are pulled as 4096, 4096 and 1808. A
		// return of 0 means the player has nothing to give, and the result stays short.
		const std::size_t got = player.generate(std::span(buffer).first(std::min(block, frames - out.size())));
		if (got == 0)
			break;
		out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
	}
	return out;
}

// A faded player beside one at a steady gain of 1: the gain each frame got.
class MusicRamp : public testing::Test
{
protected:
	MusicRamp() : faded(AsBytes(Module())), steady(AsBytes(Module()))
	{
		// Both loop, so neither runs out however far a test advances.
		faded.play(true);
		steady.play(true);
	}

	// Pulls both; the gain of the last frame pulled.
	float advance(std::size_t frames, std::size_t block = 4096)
	{
		const std::vector<Sample<2>> a = Pull(faded, frames, block);
		const std::vector<Sample<2>> b = Pull(steady, frames, block);
		EXPECT_EQ(a.size(), frames);
		gains.clear();
		// Frames where the steady player is near silence can't give a usable ratio and are marked
		// NAN, which keeps each index in gains equal to its frame's place in the pull.
		for (std::size_t i = 0; i < a.size(); i++)
			gains.push_back(std::abs(b[i][0]) > 0.01f ? a[i][0] / b[i][0] : NAN);
		// Walks back to the last measurable frame. The decrement inside the condition lets the
		// unsigned index stop after 0 without wrapping in the body.
		for (std::size_t i = gains.size(); i-- > 0;)
			if (!std::isnan(gains[i]))
				return gains[i];
		return NAN;
	}
	// The gain of the next frame, measured with a one-frame pull.
	float next_gain()
	{
		// A try uses up one frame of both players, so up to 100 frames may pass before one is loud
		// enough to measure. The ramp moves on meanwhile, which the callers' tolerances have to
		// absorb.
		for (int tries = 0; tries < 100; tries++)
			if (const float gain = advance(1); !std::isnan(gain))
				return gain;
		return NAN;
	}

	MusicPlayer faded;
	MusicPlayer steady;
	std::vector<float> gains;
};

TEST(MusicPlayerSong, TakesOggVorbisFirstThenAModule)
{
	struct Case
	{
		const char *name;
		Bytes bytes;
		std::optional<MusicType> type;
		std::optional<float> duration;
		std::optional<float> loop_point;
	};
	const Case cases[] = {
		{"Ogg Vorbis", OggSong(), MusicType::kOgg, 0.5f, 0.25f},
		{"module", Module(), MusicType::kMod, 7.68f, std::nullopt},
		{"garbage", Bytes(4000, 0x33), std::nullopt, std::nullopt, std::nullopt},
		{"669 file", Composer669Module(), std::nullopt, std::nullopt, std::nullopt},
		{"empty", Bytes{}, std::nullopt, std::nullopt, std::nullopt},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		MusicPlayer player(AsBytes(c.bytes));
		EXPECT_EQ(player.music_type(), c.type);
		EXPECT_EQ(player.duration_seconds().has_value(), c.duration.has_value());
		// Presence was compared just above; this guards the dereference for the cases that have no
		// duration.
		if (c.duration)
		{
			EXPECT_NEAR(*player.duration_seconds(), *c.duration, 1e-3f);
		}
		EXPECT_EQ(player.loop_point_seconds(), c.loop_point);
		EXPECT_FALSE(player.playing());
		// Play on a player that took no song has no effect: it stays not playing and generates 0
		// frames.
		player.play(false);
		EXPECT_EQ(player.playing(), c.type.has_value());
		std::vector<Sample<2>> buffer(1024);
		EXPECT_EQ(player.generate(buffer), c.type ? buffer.size() : 0u);
	}
}

// 16000 frames at 32000 Hz become 22050 at 44100.
TEST(MusicPlayerSong, OggIsConvertedToTheDeviceRate)
{
	MusicPlayer player(AsBytes(OggSong()));
	player.play(false);
	// The request is far more than the song holds, so the size returned is its whole converted
	// length.
	const std::size_t frames = Pull(player, 100000, 1000).size();
	EXPECT_NEAR(static_cast<double>(frames), 22050.0, 2.0);
	EXPECT_FALSE(player.playing());
}

TEST(MusicPlayerSong, ASongPlayedOnceEndsAndOnlyPlayRestartsIt)
{
	for (const Bytes &song : {OggSong(), SquareWaveModule(16)})
	{
		MusicPlayer player(AsBytes(song));
		player.play(false);
		// About 23.8 s at 44100 Hz, enough to run past the end of either song.
		Pull(player, 1u << 20);
		EXPECT_FALSE(player.playing());
		std::vector<Sample<2>> buffer(512);
		EXPECT_EQ(player.generate(buffer), 0u);
		// Unpausing a finished song must not revive it; only the play below starts it again.
		player.unpause();
		EXPECT_EQ(player.generate(buffer), 0u);
		player.play(false);
		EXPECT_TRUE(player.playing());
		// The converter still holds the end of the last block read.
		Pull(player, 512);
		EXPECT_EQ(Pull(player, 4096).size(), 4096u);
	}
}

TEST(MusicPlayerSong, PauseHoldsAndStopRewinds)
{
	for (const Bytes &song : {OggSong(), Module()})
	{
		MusicPlayer player(AsBytes(song));
		player.play(true);
		// 15000 frames are about 0.34 s, past the 0.25 s checked below yet short of the Ogg song's
		// 0.5 s end, so no loop has reset the position.
		Pull(player, 15000);
		player.pause();
		EXPECT_FALSE(player.playing());
		std::vector<Sample<2>> buffer(256);
		EXPECT_EQ(player.generate(buffer), 0u);
		player.unpause();
		EXPECT_TRUE(player.playing());
		EXPECT_EQ(player.generate(buffer), buffer.size());
		EXPECT_GT(*player.position_seconds(), 0.25f);
		player.stop();
		EXPECT_FALSE(player.playing());
		EXPECT_EQ(player.generate(buffer), 0u);
		// A module reports its time once it plays on.
		player.play(true);
		// 1000 frames are about 0.02 s. Had stop kept the old place, the position would be above
		// 0.3 s.
		Pull(player, 1000);
		EXPECT_LT(*player.position_seconds(), 0.1f);
	}
}

TEST(MusicPlayerSong, AMovedInSongReplacesTheOldOne)
{
	MusicPlayer player(AsBytes(OggSong()));
	player.play(true);
	// The old song was playing, but that state does not carry over: the new one waits for its own
	// play.
	player = MusicPlayer(AsBytes(Module()));
	EXPECT_EQ(player.music_type(), MusicType::kMod);
	EXPECT_FALSE(player.playing());
	player = MusicPlayer();
	EXPECT_EQ(player.music_type(), std::nullopt);
	player.play(true);
	EXPECT_FALSE(player.playing());
}

TEST_F(MusicRamp, FadeToZeroOverOneSecond)
{
	faded.fade_to(0.f, 1.f);
	EXPECT_TRUE(faded.fading());
	EXPECT_NEAR(advance(22050), 0.5f, 1e-3f);
	// Now 44098 of the fade's 44100 frames are done. The gain is already close to 0 but the fade
	// still counts as running, and the next two frames finish it.
	EXPECT_NEAR(advance(22050 - 2), 0.f, 1e-3f);
	EXPECT_TRUE(faded.fading());
	advance(2);
	EXPECT_FALSE(faded.fading());
	EXPECT_EQ(next_gain(), 0.f);
}

// A fade that interrupts another starts from the level reached.
TEST_F(MusicRamp, AFadeDuringAFadeStartsWhereTheFirstGot)
{
	faded.fade_to(0.f, 1.f);
	// A quarter of the 44100 frames takes the gain from 1 to 0.75, where the second fade must pick
	// up instead of jumping to 0 or 1.
	advance(11025);
	faded.fade_to(1.f, 0.5f);
	EXPECT_NEAR(next_gain(), 0.75f, 1e-3f);
	EXPECT_NEAR(advance(22050 - 1), 1.f, 1e-3f);
	EXPECT_FALSE(faded.fading());
}

// The ramp runs across blocks of any size the same way.
TEST_F(MusicRamp, TheRampIsTheSameInSmallBlocks)
{
	faded.fade_from_to(0.f, 1.f, 2.f);
	MusicPlayer blocks(AsBytes(Module()));
	blocks.play(true);
	blocks.fade_from_to(0.f, 1.f, 2.f);
	const std::vector<Sample<2>> whole = Pull(faded, 88200 + 500, 4096);
	const std::vector<Sample<2>> pieces = Pull(blocks, 88200 + 500, 333);
	// Exact equality, not a tolerance: the gain must depend on the frame's place in the fade and
	// not on where blocks begin. The 2 s fade spans 88200 frames, so frame 44100 has half the gain
	// and frame 88300, past the end, matches the steady player exactly.
	EXPECT_EQ(whole, pieces);
	EXPECT_EQ(whole[0], (Sample<2>{}));
	const std::vector<Sample<2>> reference = Pull(steady, 88200 + 500);
	EXPECT_NEAR(whole[44100][0], 0.5f * reference[44100][0], 1e-4f);
	EXPECT_EQ(whole[88300], reference[88300]);
	EXPECT_FALSE(faded.fading());
}

TEST_F(MusicRamp, AZeroLengthFadeTakesOneFrame)
{
	faded.internal_gain(0.8f);
	advance(10);
	faded.fade_to(0.2f, 0.f);
	// The first frame after the call still has the old gain of 0.8 and the second has the target
	// of 0.2.
	advance(2);
	ASSERT_FALSE(std::isnan(gains[0]) || std::isnan(gains[1]));
	EXPECT_NEAR(gains[0], 0.8f, 1e-4f);
	EXPECT_NEAR(gains[1], 0.2f, 1e-4f);
}

TEST_F(MusicRamp, SteadyGainAndStopFadeEndTheFadeAtOnce)
{
	faded.fade_to(0.f, 1.f);
	advance(5000);
	faded.internal_gain(0.5f);
	EXPECT_FALSE(faded.fading());
	EXPECT_NEAR(next_gain(), 0.5f, 1e-4f);

	faded.fade_to(2.f, 10.f);
	advance(100);
	// Stopping jumps to the fade's target and does not hold the level reached: 100 of 441000
	// frames had only brought the gain from 0.5 to about 0.5003, yet the next frame is at 2.
	faded.stop_fade();
	EXPECT_FALSE(faded.fading());
	EXPECT_NEAR(next_gain(), 2.f, 1e-4f);
}

} // namespace

} // namespace unity_audio_music_player_test
