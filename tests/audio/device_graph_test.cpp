/*
 * Runs whole device buffers through MixDeviceBuffer and checks the floats that come out, along
 * with the graph's controls for song speed, effect player count and volume. A test builds a
 * DeviceGraph, starts chunks or a song on its players, then mixes; the graph holds the playing
 * state, so successive buffers continue where the last one stopped. Expected values are worked out
 * by hand or rendered by a second player outside the graph. The last test leaves the mix aside and
 * decodes effects from a small archive built in memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "audio/device_graph.hpp"
#include "fixtures/module_builder.h"
#include "fixtures/ogg_builder.h"
#include "fixtures/sound_builder.h"
#include "support/test_world.h"

namespace unity_audio_device_graph_test
{

namespace
{

using namespace yrvo::audio;

// Keeps a copy of the frames from the latest push only, as each push replaces the one before.
struct Recorder final : FrameRecorder
{
	void push_audio_samples(std::span<const Sample<2>> frames) override
	{
		received.assign(frames.begin(), frames.end());
		// The throw comes after the copy, so it reaches the mixer at the point where the buffer is
		// already full of sound.
		if (fail)
			throw std::runtime_error("recorder full");
	}
	std::vector<Sample<2>> received;
	bool fail = false;
};

// A device buffer as SDL hands it: bytes, here filled with garbage first.
std::vector<float> MixBuffer(DeviceGraph &graph, std::size_t frames)
{
	// Two floats a frame, left then right. 123 lies far outside the clamped range, so a float the
	// mix fails to write shows up in the comparisons.
	std::vector<float> buffer(2 * frames, 123.f);
	MixDeviceBuffer(graph, std::as_writable_bytes(std::span(buffer)));
	return buffer;
}

// Builds a mono chunk, one frame for each value. Players are started with its address, so a test
// keeps the chunk in a local through its mixing.
SoundChunk Chunk(std::vector<float> values)
{
	SoundChunk chunk;
	for (float value : values)
		chunk.samples.push_back(Sample<1>{{value}});
	return chunk;
}

TEST(DeviceCallback, WithoutAGraphTheBufferIsSilence)
{
	// BuildDeviceGraph is not called here: the mix must cope with a graph that has no nodes and
	// still overwrite the garbage.
	DeviceGraph graph;
	for (float value : MixBuffer(graph, 2048))
		ASSERT_EQ(value, 0.f);
}

// 2048 frames arrive as 16384 bytes; the mix is clamped before the recorder sees it.
TEST(DeviceCallback, ClampsTheMixAndHandsTheRecorderTheClampedFrames)
{
	DeviceGraph graph;
	BuildDeviceGraph(graph, 2);
	const SoundChunk chunk = Chunk({1.7f, -3.f, 0.5f});
	// Full left: the left gain is 1, the right 0.
	graph.sound_effect_channels[1]->start(&chunk, 1.f, -1.f);
	auto recorder = std::make_shared<Recorder>();
	graph.av_recorder = recorder;

	const std::vector<float> out = MixBuffer(graph, 2048);
	// Left and right alternate: 1.7 is cut to 1, -3 to -1, and 0.5 passes unchanged. The fourth
	// frame lies past the three-frame chunk and is silent.
	const float expected[] = {1.f, 0.f, -1.f, 0.f, 0.5f, 0.f, 0.f, 0.f};
	for (std::size_t i = 0; i < std::size(expected); i++)
		EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
	ASSERT_EQ(recorder->received.size(), 2048u);
	// Compared byte for byte: the recorder gets exactly what the device plays.
	EXPECT_EQ(std::memcmp(recorder->received.data(), out.data(), out.size() * sizeof(float)), 0);
}

TEST(DeviceCallback, AnExceptionLeavesWhatWasWritten)
{
	DeviceGraph graph;
	BuildDeviceGraph(graph, 1);
	const SoundChunk chunk = Chunk({0.25f});
	graph.sound_effect_channels[0]->start(&chunk, 1.f, -1.f);
	auto recorder = std::make_shared<Recorder>();
	recorder->fail = true;
	graph.av_recorder = recorder;
	// That this call returns at all shows the recorder's exception does not leave the callback.
	const std::vector<float> out = MixBuffer(graph, 256);
	EXPECT_FLOAT_EQ(out[0], 0.25f);
	// The left sample of the second frame, past the one-frame chunk: zero, not the 123 the buffer
	// started with.
	EXPECT_EQ(out[2], 0.f);
}

// Effects and music meet in the master mixer, each under its own gain.
TEST(DeviceCallback, EffectsAndMusicAddUnderTheirGains)
{
	const yrvo::fixtures::Bytes module = yrvo::fixtures::SquareWaveModule();
	MusicPlayer song(std::as_bytes(std::span(module)));
	song.play(true);
	// The reference: the same module rendered by a player outside the graph, from its start and at
	// full gain.
	std::vector<Sample<2>> music(512);
	ASSERT_EQ(song.generate(music), 512u);

	DeviceGraph graph;
	BuildDeviceGraph(graph, 4);
	// A gain glides to a new value: silence first lets it get there.
	graph.gain_sound_effects->gain(0.5f);
	graph.gain_music_channel->gain(0.125f);
	// A glide closes 80 percent of the gap each frame, so after 64 frames what remains is far
	// below the 1e-6 tolerance.
	MixBuffer(graph, 64);
	*graph.music_player = MusicPlayer(std::as_bytes(std::span(module)));
	graph.music_player->play(true);
	const SoundChunk chunk = Chunk(std::vector<float>(512, 0.5f));
	graph.sound_effect_channels[2]->start(&chunk, 1.f, -1.f);
	graph.sound_effect_channels[3]->start(&chunk, 0.5f, -1.f);

	const std::vector<float> out = MixBuffer(graph, 512);
	for (std::size_t i = 0; i < 512; i++)
	{
		// The two effects add to 0.5 × (1 + 0.5) = 0.75 on the left, which the effects gain of 0.5
		// halves to 0.375. The right side carries music alone, as both effects are panned full
		// left.
		ASSERT_NEAR(out[2 * i], 0.5f * 0.75f + 0.125f * music[i][0], 1e-6f) << i;
		ASSERT_NEAR(out[2 * i + 1], 0.125f * music[i][1], 1e-6f) << i;
	}
}

// A song asked to play 100 times faster plays at the fastest the decoder keeps up with: a tenth of a second
// of sound reads 1.6 seconds of a four-second song, which plays on (at 100 times it would have ended).
TEST(DeviceCallback, ASongsSpeedIsHeldAtTheFastestTheDecoderKeepsUpWith)
{
	std::vector<float> tone(4 * 44100);
	for (std::size_t i = 0; i < tone.size(); i++)
		tone[i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
	const yrvo::fixtures::Bytes song = yrvo::fixtures::OggVorbis(tone, 1, 44100);

	DeviceGraph graph;
	BuildDeviceGraph(graph, 1);
	*graph.music_player = MusicPlayer(std::as_bytes(std::span(song)));
	graph.music_player->play(false);
	// SetSongSpeed returns the speed it put in force, which is how a caller learns that its
	// request was cut.
	EXPECT_EQ(SetSongSpeed(graph, 100.f), kMostSongSpeed);
	EXPECT_EQ(SetSongSpeed(graph, 1.5f), 1.5f);
	SetSongSpeed(graph, 100.f);

	// 4410 frames are a tenth of a second at 44100 Hz.
	const std::vector<float> out = MixBuffer(graph, 4410);
	ASSERT_TRUE(graph.music_player->playing()) << "the song ended";
	const std::optional<float> at = graph.music_player->position_seconds();
	ASSERT_TRUE(at.has_value());
	// The resamplers read a block of 512 frames ahead.
	EXPECT_NEAR(*at, 0.1f * kMostSongSpeed, 0.03f);
	// Two frames are added so that one of them falling on a zero crossing of the tone does not
	// pass for silence.
	EXPECT_GT(std::abs(out[2 * 4409]) + std::abs(out[2 * 4400]), 0.f) << "no music at the buffer's end";
}

TEST(DeviceCallback, EffectPlayersResizeKeepingThoseInFront)
{
	DeviceGraph graph;
	BuildDeviceGraph(graph, 2);
	const SoundChunk chunk = Chunk(std::vector<float>(4096, 0.25f));
	graph.sound_effect_channels[0]->start(&chunk, 1.f, -1.f);
	// Held to compare identity later: the resize must keep this very player, not put an equal one
	// in its place.
	const std::shared_ptr<SoundEffectPlayer> first = graph.sound_effect_channels[0];

	ResizeEffectPlayers(graph, 5);
	ASSERT_EQ(graph.sound_effect_channels.size(), 5u);
	EXPECT_EQ(graph.sound_effect_channels[0], first);
	graph.sound_effect_channels[4]->start(&chunk, 1.f, -1.f);
	// 0.25 from the player that was already sounding plus 0.25 from the new last one, so the added
	// players do reach the mixer.
	EXPECT_FLOAT_EQ(MixBuffer(graph, 16)[0], 0.5f);

	ResizeEffectPlayers(graph, 1);
	ASSERT_EQ(graph.sound_effect_channels.size(), 1u);
	// Back to 0.25: the player that was cut off no longer sounds, though its chunk had thousands
	// of frames left.
	EXPECT_FLOAT_EQ(MixBuffer(graph, 16)[0], 0.25f);
}

TEST(DeviceCallback, VolumeSettingsAreCubed)
{
	// The setting is held to 0..100 before it is cubed: 80 gives 0.8³ = 0.512, and -20 gives 0
	// where the bare cube would be negative.
	const std::pair<int, float> gains[] = {{100, 1.f}, {80, 0.512f}, {50, 0.125f}, {0, 0.f}, {150, 1.f}, {-20, 0.f}};
	for (const auto &[volume, gain] : gains)
		EXPECT_FLOAT_EQ(VolumeGain(volume), gain) << volume;
}

class EffectDecoding : public TestWorld
{
};

// "ds" and the name, then the name itself, then "dsthok".
TEST_F(EffectDecoding, FindsTheLumpAndDecodesIt)
{
	using namespace yrvo::fixtures;
	const Bytes beep = DmxSound(11025, Bytes(1000, 0xc0));
	const Bytes plain = WaveFile({1, 1, 44100, 16}, Pcm16(std::vector<int16_t>(300, 1000)));
	const Bytes thok = DmxSound(22050, Bytes(100, 0x80));
	AddArchive("sounds.wad",
		WadBuilder()
			.Lump("DSBEEP", beep)
			.Lump("PLAIN", plain)
			.Lump("DSTHOK", thok)
			.Lump("DSBAD", ToBytes("not a sound"))
			.Build());
	struct Case
	{
		const char *name;
		std::size_t frames; // 0: no chunk
		uint64_t length;
	};
	// Frames follow from the rate change to 44100 Hz: 1000 samples at 11025 Hz give (1000 - 1) × 4
	// = 3996. "nosuch" falls back to DSTHOK, whose 100 samples double to about 200. "bad" is
	// found, so its 11 bytes are still recorded as the length, but it decodes to no chunk.
	const Case cases[] = {{"beep", 3996, beep.size()}, {"plain", 300, plain.size()}, {"nosuch", 200, thok.size()},
		{"bad", 0, 11}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		sfxinfo_t row{};
		row.name = c.name;
		// -1 stands for a lump not yet looked up; DecodeEffect has to replace it even when the
		// decoding fails.
		row.lumpnum = -1;
		const std::unique_ptr<SoundChunk> chunk = DecodeEffect(row);
		EXPECT_NE(row.lumpnum, -1);
		EXPECT_EQ(row.length, c.length);
		ASSERT_EQ(chunk != nullptr, c.frames != 0);
		if (chunk)
		{
			EXPECT_NEAR(static_cast<double>(chunk->samples.size()), static_cast<double>(c.frames), 2.0);
		}
	}
}

} // namespace

} // namespace unity_audio_device_graph_test
