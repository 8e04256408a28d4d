// The race as a player hears it: the countdown and a ring the player's kart
// drives through reach the audio device's mix through the real channels,
// written out by SDL's disk driver. Only the two effects have lumps, so
// every other sound of the race stays silent and the mix is theirs alone.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/s_sound.h"
#include "resources/sounds.h"
#include "console/cvar_table.h"
#include "fixtures/sound_builder.h"
#include "game/g_level_tic.h"
#include "playsim/p_mapthing.h"
#include "playsim/track_fixture.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "audio/i_sound.h"
#include "support/scoped_value.h"

namespace unity_audio_race_sounds_test
{

namespace
{
using yrvo::test::Scoped;

// A WAVE lump at the device's rate, so the mix holds its samples unresampled.
struct Effect
{
	const char *lump;
	yrvo::fixtures::EffectVoice voice;
	std::vector<int16_t> samples;
};

Effect MakeEffect(const char *lump, float hz)
{
	Effect effect{lump, {}, {}};
	effect.voice.start_hz = effect.voice.end_hz = hz;
	effect.voice.envelope = yrvo::fixtures::EffectVoice::Envelope::kDecay;
	effect.samples = yrvo::fixtures::ToSigned16(yrvo::fixtures::Synthesize(effect.voice, 44100, 4410));
	return effect;
}

class RaceSounds : public Track
{
protected:
	TempDir dir;
	const std::string file = dir.file("device.raw");
	ScopedEnv driver{"SDL_AUDIODRIVER", "disk"};
	ScopedEnv output{"SDL_DISKAUDIOFILE", file.c_str()};
	Scoped<int32_t> buffer{cv_soundmixingbuffersize.value, 256};
	const Effect beep = MakeEffect("DSCNTDWN", 880.f), ring = MakeEffect("DSS227", 1568.f);

	void SetUp() override
	{
		Track::SetUp();
		yrvo::fixtures::WadBuilder wad;
		for (const Effect *effect : {&beep, &ring})
			wad.Lump(effect->lump, yrvo::fixtures::WaveFile({}, yrvo::fixtures::Pcm16(effect->samples)));
		ASSERT_NE(AddArchive("effects.wad", wad.Build()), INT16_MAX);
		S_ResetChannels(); // the audio device's own calls
		I_StartupSound();
		ASSERT_TRUE(I_SoundStarted());
		SetChannelsNum();
	}
	void TearDown() override
	{
		I_ShutdownSound();
		Track::TearDown();
	}

	// Waits for the device to play out what was started, closes it and reads
	// the frames it wrote.
	std::vector<float> Heard()
	{
		using namespace std::chrono_literals;
		std::this_thread::sleep_for(400ms); // the effects last 100 ms
		I_ShutdownSound();
		const std::string bytes = read_file(file);
		std::vector<float> frames(bytes.size() / sizeof(float));
		std::memcpy(frames.data(), bytes.data(), frames.size() * sizeof(float));
		return frames;
	}

	// The effect's samples, centred by the pan law at the volume, from the first
	// sound on: what a player hears.
	static void ExpectHeard(const std::vector<float> &frames, const Effect &effect, int32_t volume)
	{
		std::size_t at = 0;
		while (2 * at + 1 < frames.size() && frames[2 * at] == 0.f && frames[2 * at + 1] == 0.f)
			at++;
		std::size_t from = 0; // the lump's own leading silence
		while (from < effect.samples.size() && effect.samples[from] == 0)
			from++;
		const std::size_t length = effect.samples.size() - from;
		ASSERT_LE(2 * (at + length), frames.size()) << effect.lump << " was not heard";
		const double angle = 128.0 / 254.0 * (M_PI / 2);
		for (std::size_t i = 0; i < length; i++)
		{
			const double v = effect.samples[from + i] / 32768.0 * volume / 255.0;
			ASSERT_NEAR(frames[2 * (at + i)], v * std::cos(angle), 2e-6) << effect.lump << " left, frame " << i;
			ASSERT_NEAR(frames[2 * (at + i) + 1], v * std::sin(angle), 2e-6) << effect.lump << " right, frame " << i;
		}
	}
};

TEST_F(RaceSounds, TheCountdownBeepIsHeardCentredAtFullVolume)
{
	Start(0);
	yrvo::test::WithStartTime(210);
	introtime = 0;
	musiccountdown = 0;
	yrvo::test::AtLevelTime(210 - 105);
	G_CountdownMusicCues();
	ExpectHeard(Heard(), beep, 255);
}

TEST_F(RaceSounds, ARingTheKartDrivesThroughIsHeardAtTheRingVolume)
{
	player_t *kart = Start(0);
	yrvo::test::UseDisplayPlayer(0, 0);
	const mobj_t *mo = kart->mo;
	P_SpawnMobj(mo->x + P_ReturnThrustX(mo, mo->angle, 160 * FRACUNIT),
		mo->y + P_ReturnThrustY(mo, mo->angle, 160 * FRACUNIT), mo->z, MT_RING);
	// Straight on until the ring has circled in and counts: its sound starts on
	// that tic, at the ring volume, which falls by 3 for the next ring.
	for (int tic = 0; tic < 350 && kart->rings == 0; tic++)
	{
		Steer(kart, BT_ACCELERATE, 0);
		RunTic({kart});
	}
	ASSERT_GT(kart->rings, 0) << "the kart reached the ring";
	ExpectHeard(Heard(), ring, kart->ringvolume + 3);
}

} // namespace

} // namespace unity_audio_race_sounds_test
