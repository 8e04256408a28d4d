// The real program heard through SDL's disk driver: the title card's sound is
// the first thing a player hears on MAP01, played centred through the gains.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "process_helpers.h"
#include "scoped_state.h"

namespace unity_audio_s_sound_program_display_test
{

namespace
{

std::vector<float> Floats(const std::string &bytes)
{
	std::vector<float> values(bytes.size() / sizeof(float));
	std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
	return values;
}

// The lump's frames at 44100 Hz as the game decodes them.
std::vector<float> DecodedLump(const TempDir &home, const char *lump)
{
	const std::string out = home.file("lump.raw");
	const std::string command = std::string(YRVO_RESTOOL_PATH) + " sound " + YRVO_DATA_DIR + "/sounds.pk3 " + lump +
		" -raw " + out + " >/dev/null 2>&1";
	EXPECT_EQ(std::system(command.c_str()), 0) << command;
	return Floats(read_file(out));
}

std::size_t FirstSound(const std::vector<float> &samples, std::size_t stride)
{
	for (std::size_t i = 0; i < samples.size(); i += stride)
		if (samples[i] != 0.f || (stride == 2 && samples[i + 1] != 0.f))
			return i / stride;
	return samples.size() / stride;
}

TEST(SoundEffectProgram, TheTitleCardsSoundIsHeardCentredThroughTheGains)
{
	TempDir home;
	const std::string file = home.file("device.raw");
	const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
	const ScopedEnv output("SDL_DISKAUDIOFILE", file.c_str());
	ProgramOptions options{{"-nolog", "-nomusic", "-warp", "MAP01", "+wait 70", "+quit"}, home.path().string(), ""};
	options.display = true;
	const ProgramRun run = run_program(options);
	ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;

	const std::vector<float> heard = Floats(read_file(file));
	const std::vector<float> kstart = DecodedLump(home, "DSKSTART");
	ASSERT_FALSE(kstart.empty());
	const std::size_t at = FirstSound(heard, 2), from = FirstSound(kstart, 1);
	ASSERT_LT(at, heard.size() / 2) << "nothing was heard";

	// Separation 128 of 0-255 is a hair right of the middle; volume 255 is full;
	// the effects' and the master gain are the default settings' 80, cubed.
	const float angle = static_cast<float>(static_cast<double>((128.f / 127.f - 1.f + 1.f) * 0.5f) * 1.570795);
	const float gains = 0.512f * 0.512f;
	const std::size_t frames = std::min<std::size_t>(kstart.size() - from, heard.size() / 2 - at);
	ASSERT_GT(frames, 4410u) << "a tenth of a second at least";
	for (std::size_t i = 0; i < frames; i++)
	{
		const float s = kstart[from + i];
		ASSERT_NEAR(heard[2 * (at + i)], s * std::cos(angle) * gains, 1e-5) << "left, frame " << i;
		ASSERT_NEAR(heard[2 * (at + i) + 1], s * std::sin(angle) * gains, 1e-5) << "right, frame " << i;
	}
}

} // namespace

} // namespace unity_audio_s_sound_program_display_test
