/*
 * Tests the path from a sound lump's bytes to stereo output. try_load_chunk recognises DMX, WAVE
 * or Ogg data and converts it to mono float frames at 44100 Hz, or gives no chunk and a reason.
 * SoundEffectPlayer then plays such a chunk once, with volume and panning. The lumps are built in
 * memory by the fixtures, so expected lengths and amplitudes can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/sound_chunk.hpp"
#include "fixtures/ogg_builder.h"
#include "fixtures/sound_builder.h"

namespace unity_audio_sound_chunk_test
{

namespace
{

using namespace yrvo::fixtures;
using yrvo::audio::ChunkFormat;
using yrvo::audio::ChunkInfo;
using yrvo::audio::Sample;
using yrvo::audio::SoundChunk;
using yrvo::audio::SoundEffectPlayer;
using yrvo::audio::try_load_chunk;

// Both pointers may be left null by tests that need neither the format details nor the reason for
// a refusal.
std::optional<SoundChunk> Load(const Bytes &bytes, ChunkInfo *info = nullptr, std::string *refusal = nullptr)
{
	return try_load_chunk(std::as_bytes(std::span(bytes)), info, refusal);
}

// 8-bit samples rising by one from 0.
Bytes Ramp8(std::size_t count)
{
	// The values wrap after 255, so in a ramp of 1000 bytes index 256 holds 0 again.
	Bytes out(count);
	for (std::size_t i = 0; i < count; i++)
		out[i] = static_cast<uint8_t>(i);
	return out;
}

// Maps a byte to an amplitude in steps of 1/128: 0 gives -1, 128 gives 0 and 255 gives 0.9921875.
float Unsigned8(uint8_t b)
{
	return static_cast<float>(b) * 0.0078125f - 1.f;
}

} // namespace

// n source frames at rate R end as ceil((n - 1) × 44100 / R) frames: output
// stops when the read reaches the last source frame.
TEST(AudioChunk, EveryFormatAndRateComesOutAt44100)
{
	const std::size_t source_frames = 1000;
	const struct
	{
		// At 32000 Hz, 999 × 44100 / 32000 = 1376.7 rounds up to 1377. At 44100 Hz nothing is
		// converted and all 1000 frames stay, not 999.
		uint32_t rate;
		std::size_t frames;
	} rates[] = {{11025, 3996}, {22050, 1998}, {32000, 1377}, {44100, 1000}};
	for (const auto &r : rates)
	{
		ChunkInfo info{};
		const Bytes samples = Ramp8(source_frames);
		// A DMX header holds the rate in 16 bits, and 44100 still fits.
		std::optional<SoundChunk> dmx = Load(DmxSound(static_cast<uint16_t>(r.rate), samples), &info);
		ASSERT_TRUE(dmx) << r.rate;
		EXPECT_EQ(info.format, ChunkFormat::kDmx);
		EXPECT_EQ(info.source_frames, source_frames);
		EXPECT_EQ(dmx->samples.size(), r.frames) << "DMX " << r.rate;
		EXPECT_EQ(dmx->samples[0][0], Unsigned8(0));

		// Steps of 30 end at 999 × 30 = 29970, within the 16-bit range, so the ramp stays a
		// straight line that interpolation can be checked against.
		std::vector<int16_t> pcm(source_frames);
		for (std::size_t i = 0; i < source_frames; i++)
			pcm[i] = static_cast<int16_t>(i * 30);
		std::optional<SoundChunk> wave = Load(WaveFile({1, 1, r.rate, 16}, Pcm16(pcm)), &info);
		ASSERT_TRUE(wave) << r.rate;
		EXPECT_EQ(info.format, ChunkFormat::kWave);
		EXPECT_EQ(info.sample_rate, r.rate);
		EXPECT_EQ(wave->samples.size(), r.frames) << "WAVE " << r.rate;
		// Halfway between two source frames at 22050, a quarter of the way at 11025.
		const float step = 30.f / 32768.f;
		// Output frames for each source frame. At 11025 Hz this is 4, so output frame 41 lies at
		// source position 10.25 and must be 10.25 steps high. 32000 does not divide 44100, so that
		// rate is left out.
		const std::size_t per = 44100 / r.rate;
		if (r.rate != 32000)
		{
			EXPECT_NEAR(wave->samples[per * 10 + 1][0], step * (10.f + 1.f / static_cast<float>(per)), 1e-6f);
		}

		const std::vector<float> tone = Synthesize({}, r.rate, 4000);
		std::optional<SoundChunk> ogg = Load(OggVorbis(tone, 1, r.rate), &info);
		ASSERT_TRUE(ogg) << r.rate;
		EXPECT_EQ(info.format, ChunkFormat::kOgg);
		// The same rule applied to 4000 frames: 32000 Hz gives 5511.1, rounded up to 5512. The
		// check below allows one frame either way.
		const std::size_t expected = r.rate == 44100 ? 4000
													 : static_cast<std::size_t>(std::ceil(3999.0 * 44100 / r.rate));
		EXPECT_NEAR(static_cast<double>(ogg->samples.size()), static_cast<double>(expected), 1.0) << "Ogg " << r.rate;
	}
}

TEST(AudioChunk, DmxBytesMapToAmplitudesAt44100)
{
	const Bytes lump = DmxSound(44100, Bytes{0, 128, 255, 64});
	std::optional<SoundChunk> chunk = Load(lump);
	ASSERT_TRUE(chunk);
	// These values are exact multiples of 1/128, so they can be compared without a tolerance.
	const std::vector<float> expected = {-1.f, 0.f, 0.9921875f, -0.5f};
	ASSERT_EQ(chunk->samples.size(), expected.size());
	for (std::size_t i = 0; i < expected.size(); i++)
		EXPECT_EQ(chunk->samples[i][0], expected[i]);

	// Length 132 at 11025: 100 samples, about 400 frames.
	chunk = Load(DmxSound(11025, Ramp8(100)));
	ASSERT_TRUE(chunk);
	// (100 - 1) × 4 = 396, since output ends on reaching the last source frame.
	EXPECT_EQ(chunk->samples.size(), 396u);
}

TEST(AudioChunk, BrokenHeadersGiveNoChunk)
{
	// Its length field is 82, the 50 samples plus 32 bytes of padding. The cases below change
	// copies of it.
	const Bytes good = DmxSound(11025, Ramp8(50));
	const struct
	{
		const char *what;
		Bytes bytes;
		const char *refusal; // a part of the reason given
	} cases[] = {
		{"empty", {}, "empty lump"},
		{"length past the lump",
			[&] {
				Bytes b = good;
				// One more than the true 82, the smallest length that runs past the lump.
				b[4] = 83;
				return b;
			}(),
			"DMX: length 83 exceeds the lump"},
		{"length below the padding",
			[&] {
				Bytes b = good;
				// One less than the 32 bytes of padding, so there would be no room even for zero
				// samples.
				b[4] = 31;
				return b;
			}(),
			"DMX: length 31 is below"},
		{"rate 0",
			[&] {
				Bytes b = good;
				// The rate takes two bytes, and both must be cleared to make it 0.
				b[2] = b[3] = 0;
				return b;
			}(),
			"DMX: sample rate 0"},
		{"format 2",
			[&] {
				Bytes b = good;
				// With a format number other than DMX's, the lump is tried as the other kinds, so
				// the reason comes from them.
				b[0] = 2;
				return b;
			}(),
			"Ogg: "},
		{"header only", Bytes(good.begin(), good.begin() + 7), "WAVE: insufficient bytes remaining in stream"},
		{"WAVE rate too high", WaveFile({1, 1, 512 * 44100 + 1, 16}, Pcm16({1, 2})),
			"WAVE: sample rate 22579201 Hz is out of range"},
		{"WAVE rate 0", WaveFile({1, 1, 0, 16}, Pcm16({1, 2})), "WAVE: WAVE has a sample rate of 0"},
		{"neither", ToBytes("just some text"), "WAVE: invalid RIFF magic; Ogg: "},
	};
	for (const auto &c : cases)
	{
		// A fresh string for each case, so that no reason is left over from the one before.
		std::string refusal;
		EXPECT_FALSE(Load(c.bytes, nullptr, &refusal)) << c.what;
		EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.what << ": " << refusal;
	}
	// The highest rate that converts still loads.
	EXPECT_TRUE(Load(WaveFile({1, 1, 512 * 44100, 16}, Pcm16(std::vector<int16_t>(2048, 7)))));
}

TEST(AudioChunk, LowRatesStopAtTheLongestChunk)
{
	// One hertz: every source frame would become 44100.
	std::optional<SoundChunk> chunk = Load(DmxSound(1, Ramp8(4000)));
	ASSERT_TRUE(chunk);
	// Unlimited, this would be 3999 × 44100 = 176355900 frames. The chunk is cut at the limit
	// rather than refused.
	EXPECT_EQ(chunk->samples.size(), yrvo::audio::kMaxChunkFrames);
}

TEST(AudioChunk, StereoWaveAveragesAndStereoOggKeepsTheLeft)
{
	std::optional<SoundChunk> wave = Load(WaveFile({1, 2, 44100, 16}, Pcm16({16384, 0, 0, -16384})));
	ASSERT_TRUE(wave);
	ASSERT_EQ(wave->samples.size(), 2u);
	// Left 16384 is 0.5 and right is 0, so the average is 0.25.
	EXPECT_EQ(wave->samples[0][0], 0.25f);
	EXPECT_EQ(wave->samples[1][0], -0.25f);

	// Left a tone, right silence: the chunk is the tone.
	const std::vector<float> tone = Synthesize({}, 44100, 3000);
	std::vector<float> interleaved;
	for (float value : tone)
		interleaved.insert(interleaved.end(), {value, 0.f});
	std::optional<SoundChunk> ogg = Load(OggVorbis(interleaved, 2, 44100));
	ASSERT_TRUE(ogg);
	ASSERT_EQ(ogg->samples.size(), 3000u);
	// A loud peak shows that the left channel was taken, as the right one is silent.
	float peak = 0;
	for (const Sample<1> &frame : ogg->samples)
		peak = std::max(peak, std::abs(frame[0]));
	EXPECT_GT(peak, 0.5f);
}

TEST(AudioEffectPlayer, PansWithConstantPower)
{
	SoundChunk chunk{{Sample<1>{{0.5f}}, Sample<1>{{-1.f}}}};
	// The device's 8-bit separations become s / 127 - 1.
	const struct
	{
		// Runs from -1, fully left, to 1, fully right, with 0 in the middle.
		float separation;
		float left; // of the sample
		float right;
	} cases[] = {
		{-1.f, 1.f, 0.f},
		{0.f / 127.f - 1.f, 1.f, 0.f},
		{0.f, 0.70710677f, 0.70710677f},
		{128.f / 127.f - 1.f, 0.702721f, 0.711466f},
		{1.f, 0.f, 1.f},
		// Just past the right: the left turns a little negative.
		{255.f / 127.f - 1.f, -0.0061829f, 0.9999809f},
	};
	for (const auto &c : cases)
	{
		SoundEffectPlayer player;
		player.start(&chunk, 0.5f, c.separation);
		std::vector<Sample<2>> out(4);
		// The buffer has room for four frames, but the count returned covers just the chunk's two.
		ASSERT_EQ(player.generate(out), 2u);
		// Sample 0.5 at volume 0.5 is 0.25 before panning; its square, 0.0625, is the power that
		// both sides must add up to.
		EXPECT_NEAR(out[0][0], 0.25f * c.left, 1e-5f) << c.separation;
		EXPECT_NEAR(out[0][1], 0.25f * c.right, 1e-5f) << c.separation;
		EXPECT_NEAR(out[1][0], -0.5f * c.left, 1e-5f) << c.separation;
		// Power stays constant across the field.
		EXPECT_NEAR(out[0][0] * out[0][0] + out[0][1] * out[0][1], 0.0625f, 1e-5f) << c.separation;
	}
}

TEST(AudioEffectPlayer, PlaysOnceAndTellsWhatItPlays)
{
	// Five frames against a buffer of three: the first call fills it and the second returns the
	// remaining two.
	SoundChunk chunk{std::vector<Sample<1>>(5, Sample<1>{{1.f}})};
	SoundChunk other;
	SoundEffectPlayer player;
	EXPECT_TRUE(player.finished());
	std::vector<Sample<2>> out(3);
	EXPECT_EQ(player.generate(out), 0u);

	player.start(&chunk, 1.f, -1.f);
	EXPECT_FALSE(player.finished());
	EXPECT_TRUE(player.is_playing_chunk(&chunk));
	EXPECT_FALSE(player.is_playing_chunk(&other));
	EXPECT_EQ(player.generate(out), 3u);
	// Changes volume and panning in mid-play without moving the position: the next call still
	// gives the last two frames.
	player.update(0.5f, 1.f);
	EXPECT_EQ(player.generate(out), 2u);
	EXPECT_NEAR(out[0][1], 0.5f, 1e-6f);
	EXPECT_NEAR(out[0][0], 0.f, 1e-6f);
	EXPECT_TRUE(player.finished());
	// Running out does not make the player forget its chunk; only the reset below does.
	EXPECT_TRUE(player.is_playing_chunk(&chunk));
	EXPECT_EQ(player.generate(out), 0u);

	// Starting again after the end plays from the first frame, so a full buffer comes back.
	player.start(&chunk, 1.f, 0.f);
	EXPECT_EQ(player.generate(out), 3u);
	player.reset();
	EXPECT_TRUE(player.finished());
	EXPECT_FALSE(player.is_playing_chunk(&chunk));
	EXPECT_EQ(player.generate(out), 0u);
}

} // namespace unity_audio_sound_chunk_test
