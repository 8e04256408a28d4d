// The program plays MAP01's own song: SDL's disk driver writes what the
// device played, which after the leading silence is the song as the
// reference decoder makes it, under the music volume's gain.
#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/z_zone.h"
#include "game/g_gamedata.h"
#include "game/m_cond.h"
#include "game/x_session.h"
#include "process_helpers.h"
#include "resources/w_wad.h"
#include "scoped_state.h"
#include "support/test_world.h"

namespace unity_audio_music_program_display_test
{

namespace
{

struct Memory
{
	const unsigned char *data;
	std::size_t size;
	std::size_t at = 0;
};

// Interleaved stereo, through the reference decoder.
std::vector<float> ReferenceDecode(const void *data, std::size_t size)
{
	ov_callbacks callbacks{};
	callbacks.read_func = [](void *into, size_t item, size_t count, void *source) -> size_t {
		Memory &memory = *static_cast<Memory *>(source);
		const std::size_t n = std::min(item * count, memory.size - memory.at);
		std::memcpy(into, memory.data + memory.at, n);
		memory.at += n;
		return item ? n / item : 0;
	};
	Memory memory{static_cast<const unsigned char *>(data), size};
	OggVorbis_File file;
	if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0)
		return {};
	std::vector<float> out;
	for (;;)
	{
		float **pcm = nullptr;
		int section = 0;
		const long got = ov_read_float(&file, &pcm, 1024, &section);
		if (got <= 0)
			break;
		for (long i = 0; i < got; i++)
			out.insert(out.end(), {pcm[0][i], pcm[1][i]});
	}
	ov_clear(&file);
	return out;
}

constexpr float kMusicGain = 0.512f * 0.512f; // the music and master volumes, 80 each by default

// The first frame with a channel above the threshold.
std::size_t FirstSound(const std::vector<float> &frames, float threshold)
{
	const auto it = std::find_if(frames.begin(), frames.end(), [&](float f) { return std::fabs(f) > threshold; });
	return static_cast<std::size_t>(it - frames.begin()) / 2;
}

// The greatest difference between the played frames from start and the
// song's from `from`, under the gain, over frames.
float Difference(const std::vector<float> &played, std::size_t start, const std::vector<float> &song,
	std::size_t frames, std::size_t from = 0)
{
	float worst = 0;
	for (std::size_t i = 0; i < 2 * frames; i++)
		worst = std::max(worst, std::fabs(played[2 * start + i] - song[2 * from + i] * kMusicGain));
	return worst;
}

// How many frames from start the played frames follow the song from its first.
std::size_t Following(const std::vector<float> &played, std::size_t start, const std::vector<float> &song,
	std::size_t most)
{
	for (std::size_t i = 0; i < most; i++)
		if (Difference(played, start + i, song, 1, i) >= 1e-3f)
			return i;
	return most;
}

// Whether the frames from start are the song from a place before `before` (the tune sought back).
bool SongFromBefore(const std::vector<float> &played, std::size_t start, const std::vector<float> &song,
	std::size_t before, std::size_t frames)
{
	for (std::size_t at = 0; at < before; at++)
		if (Difference(played, start, song, frames, at) < 1e-3f)
			return true;
	return false;
}

class MusicProgram : public TestWorld
{
};

TEST_F(MusicProgram, Map01PlaysItsOwnSongAfterTheLeadingSilence)
{
	ASSERT_TRUE(LoadBaseArchive("music")) << log;
	const lumpnum_t lump = W_CheckNumForLongName("O_RINGRC");
	ASSERT_NE(lump, LUMPERROR);
	const std::vector<float> song = ReferenceDecode(W_CacheLumpNum(lump, ZT_STATIC), W_LumpLength(lump));
	ASSERT_EQ(song.size(), 2u * 60 * 44100);

	TempDir home;
	const std::string file = home.file("device.raw");
	const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
	const ScopedEnv output("SDL_DISKAUDIOFILE", file.c_str());
	// The level's tune starts with the race: after the countdown of the cup's eight karts (475 tics). It plays on
	// for ten seconds of game time: a loaded machine's audio device writes behind the clock, and the second and
	// a half judged below must still reach the device before the quit.
	ProgramOptions options{{"-nolog", "-nosound", "-warp", "MAP01", "+wait 825", "+tunes -show", "+quit"},
		home.path().string(), ""};
	options.display = true;
	const ProgramRun run = run_program(options);
	ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	EXPECT_NE(run.output.find("The current tune is: RINGRC\nTitle:  Ring Road Rally\nAuthor: Quelvarine\n"),
		std::string::npos)
		<< run.output;

	const std::string bytes = read_file(file);
	std::vector<float> played(bytes.size() / 4);
	std::memcpy(played.data(), bytes.data(), played.size() * 4);
	// The song starts at its beginning, found to the frame near where the
	// output first rises.
	const std::size_t rise = FirstSound(played, 1e-4f * kMusicGain) - FirstSound(song, 1e-4f);
	ASSERT_GT(rise, 44100u) << "silence until the countdown's end";
	const std::size_t frames = 44100 * 3 / 2;
	ASSERT_GE(played.size() / 2, rise + 100 + frames) << "a second and a half of the song";
	std::size_t start = rise - 100;
	for (std::size_t at = rise - 100; at <= rise + 100; at++)
		if (Difference(played, at, song, 4410) < Difference(played, start, song, 4410))
			start = at;
	for (std::size_t i = 0; i < 2 * start; i++)
		ASSERT_EQ(played[i], 0.f) << "frame " << i / 2 << " of the leading silence";
	// The level tune starts at full volume at once (no fade-in on its first
	// hearing), under the music volume. A program slower than the wall (a
	// sanitizer build, or any build on a loaded machine) lags real time: the
	// level tune follows game time, so it is sought back each time the game
	// falls two tics behind. Until the first such seek (two tics of real time
	// at the soonest) the song plays from its start, and from there on it is
	// the song again from an earlier place.
	const std::size_t followed = Following(played, start, song, frames);
	EXPECT_GE(followed, 44100u * 2 / 35) << "the song from its start, for two tics";
	if (followed < frames)
	{
		EXPECT_TRUE(SongFromBefore(played, start + followed, song, followed, 441))
			<< "after frame " << followed << ", the song sought back";
	}
}

// The title has its own song: the title tune plays O__TITLE from its start, and the device plays it out at the
// song's loudness under the music volume.
TEST_F(MusicProgram, TheTitlePlaysItsOwnSong)
{
	ASSERT_TRUE(LoadBaseArchive("music")) << log;
	const lumpnum_t lump = W_CheckNumForLongName("O__TITLE");
	ASSERT_NE(lump, LUMPERROR);
	const std::vector<float> song = ReferenceDecode(W_CacheLumpNum(lump, ZT_STATIC), W_LumpLength(lump));
	ASSERT_GE(song.size(), 2u * 10 * 44100) << "ten seconds at least";
	const auto peak = [](const std::vector<float> &frames) {
		float most = 0;
		for (float f : frames)
			most = std::max(most, std::fabs(f));
		return most;
	};

	// The title tune plays once the first run is done: the home's progress file, written by the game's own writer,
	// says so.
	TempDir home;
	std::filesystem::create_directories(home.path() / "quelvarine");
	M_NewGameDataStruct();
	gamedata->gonerlevel = GDGONER_DONE;
	const std::vector<uint8_t> progress = yrvo::gamedata_file_bytes(yrvo::gamedata_document());
	write_file(home.file("quelvarine/queldata.dat"), std::string(progress.begin(), progress.end()));
	const std::string file = home.file("device.raw");
	const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
	const ScopedEnv output("SDL_DISKAUDIOFILE", file.c_str());
	ProgramOptions options{{"-nolog", "-nosound", "-skipintro", "+wait 350", "+tunes -show", "+quit"},
		home.path().string(), ""};
	options.display = true;
	const ProgramRun run = run_program(options);
	ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	EXPECT_NE(run.output.find("The current tune is: _title\nTitle:  Quelvarine\nAuthor: Quelvarine\n"),
		std::string::npos)
		<< run.output;
	const std::string bytes = read_file(file);
	std::vector<float> played(bytes.size() / 4);
	std::memcpy(played.data(), bytes.data(), played.size() * 4);
	EXPECT_GT(peak(played), 0.5f * peak(song) * kMusicGain) << "the title's song heard";
}

} // namespace

} // namespace unity_audio_music_program_display_test
