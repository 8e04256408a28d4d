#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "audio/device_graph.hpp"
#include "console/cvar_table.h"
#include "fixtures/module_builder.h"
#include "fixtures/ogg_builder.h"
#include "fixtures/sound_builder.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "audio/i_sound.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_audio_i_sound_test
{

namespace
{

using namespace std::chrono_literals;
using testing::HasSubstr;
using yrvo::audio::MusicPlayer;
using yrvo::audio::Sample;
using yrvo::audio::SoundChunk;
using yrvo::fixtures::Bytes;

constexpr int32_t kTone = 19;
constexpr int32_t kOtherTone = 20;

// Nothing in it is 0, so that its frames stand out of the silence around them.
SoundChunk *Tone(std::size_t frames)
{
	auto *chunk = new SoundChunk;
	for (std::size_t i = 0; i < frames; i++)
		chunk->samples.push_back(Sample<1>{{0.3f + 0.0002f * static_cast<float>(i % 2000)}});
	return chunk;
}

bool WaitFor(const std::function<bool()> &condition)
{
	for (int i = 0; i < 1000; i++)
	{
		if (condition())
			return true;
		std::this_thread::sleep_for(5ms);
	}
	return false;
}

bool LoadSong(const Bytes &bytes)
{
	return I_LoadSong(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

// The device opened on one of SDL's test drivers, with four effect players
// and 256-frame buffers; the effect rows kTone and kOtherTone hold tones.
class SoundDevice : public TestWorld
{
protected:
	explicit SoundDevice(const char *driver) : driver_("SDL_AUDIODRIVER", driver) {}

	void SetUp() override
	{
		S_sfx[kTone].data = Tone(2000);
		S_sfx[kOtherTone].data = Tone(10 * 44100);
		I_StartupSound();
	}
	void TearDown() override
	{
		I_FreeSfx(kTone);
		I_FreeSfx(kOtherTone);
		I_ShutdownSound();
	}

	ScopedEnv driver_;
	yrvo::test::Scoped<int32_t> channels_{cv_numChannels.value, 4};
	yrvo::test::Scoped<int32_t> buffer_{cv_soundmixingbuffersize.value, 256};
};

class DummySoundDevice : public SoundDevice
{
protected:
	DummySoundDevice() : SoundDevice("dummy") {}
};

TEST_F(DummySoundDevice, EffectsTakeTheChannelAskedForOrTheFirstFreeOne)
{
	ASSERT_EQ(I_SoundChannels(), 4);
	EXPECT_EQ(I_StartSound(kOtherTone, 255, 128, 0, 0, 3), 3);
	EXPECT_TRUE(I_SoundIsPlaying(3));
	// A busy channel asked for by number starts the new effect.
	EXPECT_EQ(I_StartSound(kOtherTone, 100, 10, 0, 0, 3), 3);
	for (int32_t expected : {0, 1, 2})
		EXPECT_EQ(I_StartSound(kOtherTone, 255, 128, 0, 0, -1), expected);
	EXPECT_EQ(I_StartSound(kOtherTone, 255, 128, 0, 0, -1), -1) << "every player busy";
	EXPECT_EQ(I_StartSound(kOtherTone, 255, 128, 0, 0, 4), -1) << "past the players";
	EXPECT_EQ(I_StartSound(21, 255, 128, 0, 0, 2), -1) << "nothing decoded";
	EXPECT_TRUE(I_SoundIsPlaying(2));
	EXPECT_EQ(I_StartSound(NUMSFX, 255, 128, 0, 0, 2), -1);
	EXPECT_FALSE(I_SoundIsPlaying(-1));
	EXPECT_FALSE(I_SoundIsPlaying(4));

	I_StopSound(0);
	EXPECT_FALSE(I_SoundIsPlaying(0));
	I_StopSound(-1);
	I_StopSound(4);
	I_UpdateSoundParams(7, 1, 1, 0);

	// Freeing a sound silences its players first.
	EXPECT_EQ(I_StartSound(kTone, 255, 128, 0, 0, 1), 1);
	I_FreeSfx(kTone);
	EXPECT_EQ(S_sfx[kTone].data, nullptr);
	EXPECT_EQ(S_sfx[kTone].lumpnum, -1);
	EXPECT_FALSE(I_SoundIsPlaying(1));
	EXPECT_TRUE(I_SoundIsPlaying(2));

	// More channels: the playing ones go on.
	I_SetSoundChannels(6);
	EXPECT_EQ(I_SoundChannels(), 6);
	EXPECT_TRUE(I_SoundIsPlaying(2));
	EXPECT_EQ(I_StartSound(kOtherTone, 255, 128, 0, 0, 5), 5);
}

// A row's first use decodes its lump; the row owns the chunk until it is freed.
TEST_F(DummySoundDevice, EffectsAreDecodedFromTheirLumps)
{
	using namespace yrvo::fixtures;
	AddArchive("sounds.wad",
		WadBuilder()
			.Lump("DSBEEP", DmxSound(11025, Bytes(500, 0xc0)))
			.Lump("DSTHOK", DmxSound(11025, Bytes(10, 0x80)))
			.Build());
	const int32_t beep = S_AddSoundFx("beep", false, 0, false);
	S_sfx[beep].data = I_GetSfx(&S_sfx[beep]);
	ASSERT_NE(S_sfx[beep].data, nullptr);
	EXPECT_EQ(static_cast<SoundChunk *>(S_sfx[beep].data)->samples.size(), 1996u);
	EXPECT_EQ(I_StartSound(beep, 255, 128, 0, 0, -1), 0);
	EXPECT_TRUE(I_SoundIsPlaying(0));
	I_FreeSfx(beep);
	EXPECT_FALSE(I_SoundIsPlaying(0));
}

TEST_F(DummySoundDevice, SongsLoadPlayAndReport)
{
	EXPECT_TRUE(I_SongPaused()) << "no song";
	EXPECT_FALSE(I_SongPlaying());
	EXPECT_EQ(I_SongType(), nullptr);

	ASSERT_TRUE(LoadSong(yrvo::fixtures::SquareWaveModule(16, 4)));
	EXPECT_STREQ(I_SongType(), "Mod");
	EXPECT_TRUE(I_SongPlaying()) << "loaded, not started";
	EXPECT_TRUE(I_SongPaused());
	EXPECT_EQ(I_GetSongLength(), 7680u);
	EXPECT_EQ(I_GetSongLoopPoint(), 0u);
	EXPECT_FALSE(I_SetSongLoopPoint(100));
	EXPECT_TRUE(I_PlaySong(true));
	EXPECT_FALSE(I_SongPaused());
	I_PauseSong();
	EXPECT_TRUE(I_SongPaused());
	I_ResumeSong();
	EXPECT_FALSE(I_SongPaused());
	EXPECT_TRUE(I_SetSongPosition(2000));
	EXPECT_TRUE(WaitFor([] { return I_GetSongPosition() >= 1920; })) << I_GetSongPosition();
	EXPECT_TRUE(I_SetSongSpeed(1.5f));
	I_StopSong();
	EXPECT_TRUE(I_SongPaused());

	std::vector<float> tone;
	for (int i = 0; i < 22050; i++)
		tone.insert(tone.end(), {0.2f, -0.2f});
	ASSERT_TRUE(LoadSong(yrvo::fixtures::OggVorbis(tone, 2, 22050, {"LOOPMS=250"})));
	EXPECT_STREQ(I_SongType(), "OGG");
	EXPECT_EQ(I_GetSongLength(), 1000u);
	EXPECT_EQ(I_GetSongLoopPoint(), 250u);
	EXPECT_TRUE(I_SetSongLoopPoint(600));
	EXPECT_EQ(I_GetSongLoopPoint(), 600u);

	// Bytes no decoder takes leave no song, and that is no error.
	ASSERT_TRUE(LoadSong(yrvo::fixtures::Composer669Module()));
	EXPECT_EQ(I_SongType(), nullptr);
	EXPECT_FALSE(I_SongPlaying());
	EXPECT_TRUE(I_PlaySong(false));
	EXPECT_TRUE(I_SongPaused());

	ASSERT_TRUE(LoadSong(yrvo::fixtures::SquareWaveModule()));
	I_UnloadSong();
	EXPECT_EQ(I_SongType(), nullptr);
}

int callbacks = 0;

void CountCallback()
{
	callbacks++;
}

TEST_F(DummySoundDevice, AFadeCallbackRunsOnceWhenItsFadeIsOver)
{
	callbacks = 0;
	ASSERT_TRUE(LoadSong(yrvo::fixtures::SquareWaveModule()));
	ASSERT_TRUE(I_PlaySong(true));
	ASSERT_TRUE(I_FadeSong(50, 20, CountCallback));
	EXPECT_TRUE(WaitFor([] {
		I_UpdateSound();
		return callbacks > 0;
	}));
	I_UpdateSound();
	EXPECT_EQ(callbacks, 1);

	// A new fade runs the pending callback at once; so does a load during a fade.
	ASSERT_TRUE(I_FadeSong(0, 60000, CountCallback));
	ASSERT_TRUE(I_FadeSongFromVolume(100, 0, 60000, CountCallback));
	EXPECT_EQ(callbacks, 2);
	ASSERT_TRUE(LoadSong(yrvo::fixtures::SquareWaveModule()));
	EXPECT_EQ(callbacks, 3);
	I_UpdateSound();
	EXPECT_EQ(callbacks, 3);

	// A fade-in clears the pending callback without a new one.
	ASSERT_TRUE(I_FadeSong(0, 60000, CountCallback));
	ASSERT_TRUE(I_FadeInPlaySong(1000, true));
	EXPECT_EQ(callbacks, 4);
	I_UnloadSong();
	EXPECT_EQ(callbacks, 4);
}

// The stop that a fade-out leaves pending runs when the next fade starts.
TEST_F(DummySoundDevice, AFadeAfterAFadeOutStillStopsTheSong)
{
	ASSERT_TRUE(LoadSong(yrvo::fixtures::SquareWaveModule()));
	ASSERT_TRUE(I_PlaySong(true));
	ASSERT_TRUE(I_FadeOutStopSong(500));
	EXPECT_FALSE(I_SongPaused());
	ASSERT_TRUE(I_FadeSong(100, 1000, nullptr));
	EXPECT_TRUE(I_SongPaused());
	std::this_thread::sleep_for(50ms);
	I_UpdateSound();
	EXPECT_TRUE(I_SongPaused());
}

// Opening again builds a new graph: the song is gone, the decoded sounds stay.
TEST_F(DummySoundDevice, RestartingBuildsANewGraph)
{
	ASSERT_TRUE(LoadSong(yrvo::fixtures::SquareWaveModule()));
	I_ShutdownSound();
	EXPECT_EQ(I_StartSound(kTone, 255, 128, 0, 0, -1), 0) << "the graph outlives the device";
	// Music's start opens a closed device.
	I_InitMusic();
	EXPECT_EQ(I_SongType(), nullptr);
	EXPECT_NE(S_sfx[kTone].data, nullptr);
	EXPECT_EQ(I_StartSound(kTone, 255, 128, 0, 0, -1), 0);
}

class DiskSoundDevice : public SoundDevice
{
protected:
	DiskSoundDevice() : SoundDevice("disk") {}

	// The frames the device wrote, once it is closed.
	std::vector<Sample<2>> Output()
	{
		I_ShutdownSound();
		const std::string bytes = read_file(output_.c_str());
		std::vector<Sample<2>> frames(bytes.size() / sizeof(Sample<2>));
		std::memcpy(frames.data(), bytes.data(), frames.size() * sizeof(Sample<2>));
		return frames;
	}
	void PlayToEnd(int32_t handle)
	{
		ASSERT_GE(handle, 0);
		ASSERT_TRUE(WaitFor([=] { return !I_SoundIsPlaying(handle); }));
		// A gap of silence after it.
		std::this_thread::sleep_for(40ms);
	}

	TempDir dir_;
	std::string output_ = dir_.file("device.raw");
	ScopedEnv file_{"SDL_DISKAUDIOFILE", output_.c_str()};
};

// The runs of frames that are not silent.
std::vector<std::vector<Sample<2>>> Sounds(const std::vector<Sample<2>> &frames)
{
	std::vector<std::vector<Sample<2>>> runs;
	bool in_run = false;
	for (const Sample<2> &frame : frames)
	{
		const bool silent = frame == Sample<2>{};
		if (!silent && !in_run)
			runs.emplace_back();
		if (!silent)
			runs.back().push_back(frame);
		in_run = !silent;
	}
	return runs;
}

// Each effect frame: the chunk's value by volume / 255 under the pan law.
Sample<2> Panned(float value, int volume, int separation)
{
	const double angle = separation / 254.0 * (M_PI / 2);
	const double v = value * volume / 255.0;
	return Sample<2>{{static_cast<float>(v * std::cos(angle)), static_cast<float>(v * std::sin(angle))}};
}

void ExpectFrames(const std::vector<Sample<2>> &got, const std::function<Sample<2>(std::size_t)> &expected,
	std::size_t count)
{
	ASSERT_EQ(got.size(), count);
	for (std::size_t i = 0; i < count; i++)
	{
		const Sample<2> want = expected(i);
		ASSERT_NEAR(got[i][0], want[0], 2e-6f) << "frame " << i;
		ASSERT_NEAR(got[i][1], want[1], 2e-6f) << "frame " << i;
	}
}

TEST_F(DiskSoundDevice, EffectsReachTheOutputUnderThePanLawAndTheirGains)
{
	ASSERT_EQ(I_SoundChannels(), 4);
	const auto &tone = static_cast<const SoundChunk *>(S_sfx[kTone].data)->samples;
	PlayToEnd(I_StartSound(kTone, 200, 64, 0, 0, -1));

	// Two effects started in the same buffer add.
	SDL_LockAudio();
	const int32_t left = I_StartSound(kTone, 255, 0, 0, 0, 1);
	const int32_t right = I_StartSound(kTone, 100, 254, 0, 0, 2);
	SDL_UnlockAudio();
	PlayToEnd(left);
	PlayToEnd(right);

	// Effects at 50 (a gain of 0.125); music at 20 does not touch them.
	I_SetSfxVolume(50);
	I_SetMusicVolume(20);
	std::this_thread::sleep_for(40ms);
	PlayToEnd(I_StartSound(kTone, 255, 128, 0, 0, -1));

	const std::vector<std::vector<Sample<2>>> sounds = Sounds(Output());
	ASSERT_EQ(sounds.size(), 3u);
	ExpectFrames(
		sounds[0], [&](std::size_t i) { return Panned(tone[i][0], 200, 64); }, 2000);
	ExpectFrames(
		sounds[1], [&](std::size_t i) { return Panned(tone[i][0], 255, 0) + Panned(tone[i][0], 100, 254); }, 2000);
	ExpectFrames(
		sounds[2], [&](std::size_t i) { return Panned(tone[i][0], 255, 128) * 0.125f; }, 2000);
}

// The song as the music player alone makes it, under the music volume's gain
// (80: 0.512), while the effects' volume is 0.
TEST_F(DiskSoundDevice, MusicReachesTheOutputUnderTheMusicVolume)
{
	const Bytes song = yrvo::fixtures::SquareWaveModule(16);
	MusicPlayer reference(std::as_bytes(std::span(song)));
	reference.play(false);
	std::vector<Sample<2>> expected(1u << 17);
	expected.resize(reference.generate(expected));

	I_SetSfxVolume(0);
	I_SetMusicVolume(80);
	std::this_thread::sleep_for(40ms);
	ASSERT_GE(I_StartSound(kTone, 255, 128, 0, 0, -1), 0);
	ASSERT_TRUE(LoadSong(song));
	ASSERT_TRUE(I_PlaySong(false));
	ASSERT_TRUE(WaitFor([] { return I_SongPaused(); }));

	const std::vector<Sample<2>> out = Output();
	const auto first_sound = [](const std::vector<Sample<2>> &frames) {
		return std::find_if(frames.begin(), frames.end(), [](const Sample<2> &f) { return f != Sample<2>{}; });
	};
	const auto start = first_sound(out);
	const auto reference_start = first_sound(expected);
	// The 1.92 s of the song, 84672 frames; the library ends it in silence.
	const std::ptrdiff_t frames = std::min(out.end() - start, expected.end() - reference_start);
	ASSERT_GE(frames, 84000);
	for (std::ptrdiff_t i = 0; i < frames; i++)
	{
		ASSERT_NEAR(start[i][0], reference_start[i][0] * 0.512f, 2e-6f) << "frame " << i;
		ASSERT_NEAR(start[i][1], reference_start[i][1] * 0.512f, 2e-6f) << "frame " << i;
	}
}

// Without a driver that opens, the game runs silent: every call answers its
// failure value.
class NoSoundDevice : public TestWorld
{
protected:
	ScopedEnv driver_{"SDL_AUDIODRIVER", "nosuchdriver"};
};

TEST_F(NoSoundDevice, EveryCallAnswersItsFailureValue)
{
	testing::internal::CaptureStderr();
	I_StartupSound();
	I_InitMusic();
	const std::string log = testing::internal::GetCapturedStderr();
	EXPECT_THAT(log, HasSubstr("Error initializing SDL Audio: "));
	EXPECT_EQ(log.find("SDL Audio"), log.rfind("SDL Audio")) << "told once: music does not try again";
	S_sfx[kTone].data = Tone(100);

	EXPECT_EQ(I_SoundChannels(), 0);
	EXPECT_EQ(I_GetSfx(&S_sfx[kTone]), nullptr);
	EXPECT_EQ(I_StartSound(kTone, 255, 128, 0, 0, -1), -1);
	EXPECT_EQ(I_StartSound(kTone, 255, 128, 0, 0, 0), -1);
	EXPECT_FALSE(I_SoundIsPlaying(0));
	I_StopSound(0);
	I_UpdateSoundParams(0, 255, 128, 0);
	I_SetSoundChannels(8);
	EXPECT_EQ(I_SoundChannels(), 0);
	I_SetSfxVolume(50);
	I_SetMasterVolume(50);
	I_SetMusicVolume(50);
	I_SetCurrentSongVolume(50);
	I_SetInternalMusicVolume(50);
	I_UpdateSound();
	I_FreeSfx(kTone);
	EXPECT_EQ(S_sfx[kTone].data, nullptr);

	const Bytes song = yrvo::fixtures::SquareWaveModule();
	EXPECT_FALSE(LoadSong(song));
	I_UnloadSong();
	EXPECT_FALSE(I_PlaySong(true));
	I_StopSong();
	I_PauseSong();
	I_ResumeSong();
	EXPECT_EQ(I_SongType(), nullptr);
	EXPECT_FALSE(I_SongPlaying());
	EXPECT_FALSE(I_SongPaused());
	EXPECT_FALSE(I_SetSongSpeed(1.f));
	EXPECT_EQ(I_GetSongLength(), 0u);
	EXPECT_EQ(I_GetSongPosition(), 0u);
	EXPECT_EQ(I_GetSongLoopPoint(), 0u);
	EXPECT_FALSE(I_SetSongPosition(10));
	EXPECT_FALSE(I_SetSongLoopPoint(10));
	EXPECT_FALSE(I_SetSongTrack(1));
	I_StopFadingSong();
	EXPECT_FALSE(I_FadeSong(0, 100, CountCallback));
	EXPECT_FALSE(I_FadeSongFromVolume(0, 100, 100, CountCallback));
	EXPECT_FALSE(I_FadeOutStopSong(100));
	EXPECT_FALSE(I_FadeInPlaySong(100, true));
	I_ShutdownMusic();
	I_ShutdownSound();
}

} // namespace

} // namespace unity_audio_i_sound_test
