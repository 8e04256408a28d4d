/*
 * Checks the built sound archive and the restool program that reads it. RunRestool runs the tool
 * in a child process and hands back its exit code and printed text, while ExpectedFrames works out
 * from the effects table what the tool should report. The first test compares the two lump by
 * lump, and the second looks up the same names in the game's own sound table. The last test needs
 * no built archive: it writes a small wad to a temporary directory and checks listing, raw output,
 * refusal and exit codes.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "audio/s_sound.h"
#include "resources/sounds.h"
#include "fixtures/archive_builder.h"
#include "fixtures/sound_builder.h"
#include "resources/w_wad.h"
#include "temp_dir.hpp"

namespace unity_audio_sound_archive_test
{

namespace
{

using namespace yrvo::fixtures;

struct ToolRun
{
	// The tool's exit code, or -1 when it did not exit normally, a value no test here expects.
	int status;
	std::string output;
};

ToolRun RunRestool(const std::string &arguments)
{
	// Standard error is dropped, so the messages the tests look for must come on standard output.
	const std::string command = std::string(YRVO_RESTOOL_PATH) + " " + arguments + " 2>/dev/null";
	std::FILE *pipe = popen(command.c_str(), "r");
	std::string output;
	char buffer[256];
	// fgets returns at most 255 characters at a time; a longer line arrives in pieces that the
	// appends join again.
	while (std::fgets(buffer, sizeof buffer, pipe))
		output += buffer;
	// pclose waits for the child and returns a wait status, not the exit code, which has to be
	// unpacked from it.
	const int status = pclose(pipe);
	return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Lump name to frames at 44100 Hz, from the effects table: n source frames at
// rate R give ceil((n - 1) × 44100 / R), the rates used dividing 44100.
std::map<std::string, std::size_t> ExpectedFrames()
{
	std::ifstream table(std::string(YRVO_DATA_SOURCES) + "/sounds/effects.txt");
	std::map<std::string, std::size_t> frames;
	std::string line;
	while (std::getline(table, line))
	{
		if (line.empty() || line[0] == '#')
			continue;
		std::istringstream words(line);
		std::string name, format;
		std::size_t rate = 0, ms = 0;
		words >> name >> format >> rate >> ms;
		// The cast to unsigned char matters, as toupper is undefined for negative char values.
		for (char &c : name)
			c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
		// Integer division drops a partial frame: 500 ms at 11025 Hz gives 5512 source frames, and
		// 5511 × 4 = 22044 frames at 44100 Hz.
		const std::size_t source = rate * ms / 1000;
		frames["DS" + name] = (source - 1) * (44100 / rate);
	}
	return frames;
}

} // namespace

TEST(SoundArchive, RestoolDecodesEveryEffectOfTheBuiltArchive)
{
	const std::string archive = std::string(YRVO_DATA_DIR) + "/sounds.pk3";
	// Start-up takes it only while it holds nothing but sounds.
	EXPECT_EQ(W_VerifyNMUSlumps(archive.c_str(), false), 1);

	const std::map<std::string, std::size_t> expected = ExpectedFrames();
	// An empty table would otherwise agree with an empty listing and let the test pass.
	ASSERT_GE(expected.size(), 2u);
	ASSERT_TRUE(expected.count("DSTHOK") && expected.count("DSKSTART"));
	const ToolRun run = RunRestool("sound " + archive);
	EXPECT_EQ(run.status, 0) << run.output;
	std::istringstream lines(run.output);
	std::string line;
	std::size_t seen = 0;
	while (std::getline(lines, line))
	{
		std::istringstream words(line);
		std::string name;
		words >> name;
		// This has to stop the test, because at() below throws for an unknown name.
		ASSERT_TRUE(expected.count(name)) << line;
		// The leading space keeps a count from matching the end of a longer number, as 408 would
		// in 4408.
		const std::string tail = " " + std::to_string(expected.at(name)) + " frames at 44100 Hz";
		EXPECT_NE(line.find(tail), std::string::npos) << line;
		seen++;
	}
	// The loop only rejects unknown names; an effect missing from the listing shows up here as a
	// lower count.
	EXPECT_EQ(seen, expected.size()) << run.output;
}

// A lump no row names is never heard: every effect the archive carries is
// the sound of a built-in row.
TEST(SoundArchive, EveryEffectIsTheSoundOfABuiltinRow)
{
	for (const auto &[lump, frames] : ExpectedFrames())
	{
		// Turns a lump name back into an effect name: DSTHOK becomes thok.
		std::string name = lump.substr(2);
		for (char &c : name)
			c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
		const int32_t sfx = S_FindSfx(name.c_str());
		EXPECT_TRUE(sfx > sfx_None && sfx < sfx_freeslot0) << lump;
	}
}

TEST(SoundArchive, RestoolShowsOneLumpOrWhyItIsRefused)
{
	TempDir dir;
	const std::string wad = dir.file("addon.wad");
	WadBuilder()
		.Lump("DSGOOD", DmxSound(22050, Bytes{0, 64, 128, 192, 255}))
		.Lump("DSWAVE", WaveFile({1, 2, 44100, 8}, Bytes{0, 255, 128, 128}))
		.Lump("DSBAD",
			[] {
				Bytes bytes = DmxSound(11025, Bytes(10, 128));
				// The low byte of the little-endian length field, which held 42: 10 samples and 32
				// bytes of padding.
				bytes[4] = 200; // a length past the lump
				return bytes;
			}())
		.Write(wad);

	ToolRun run = RunRestool("sound " + wad + " DSGOOD");
	EXPECT_EQ(run.status, 0);
	// Five source frames at 22050 Hz give (5 - 1) × 2 = 8 frames.
	EXPECT_NE(run.output.find("DSGOOD    DMX          22050 Hz         5 frames         8 frames at 44100 Hz"),
		std::string::npos)
		<< run.output;

	const std::string raw = dir.file("wave.raw");
	run = RunRestool("sound " + wad + " DSWAVE -raw " + raw);
	EXPECT_EQ(run.status, 0);
	EXPECT_NE(run.output.find("WAVE"), std::string::npos) << run.output;
	const Bytes frames = ReadBytes(raw);
	// The raw file is bare floats without a header, one for each mono frame.
	ASSERT_EQ(frames.size(), 2 * sizeof(float));
	float values[2];
	std::memcpy(values, frames.data(), sizeof values);
	// Bytes 0 and 255 are -1 and 0.9921875, whose average is exactly -0.00390625; the pair of 128s
	// gives 0.
	EXPECT_EQ(values[0], -0.00390625f);
	EXPECT_EQ(values[1], 0.f);

	run = RunRestool("sound " + wad + " DSBAD");
	EXPECT_EQ(run.status, 1);
	EXPECT_NE(run.output.find("DSBAD     refused: DMX: length 200 exceeds the lump"), std::string::npos) << run.output;
	// The whole file: the good lumps listed, the bad one refused.
	run = RunRestool("sound " + wad);
	// One refused lump is enough for status 1, even though the others are listed.
	EXPECT_EQ(run.status, 1);
	for (const char *name : {"DSGOOD", "DSWAVE", "DSBAD     refused"})
		EXPECT_NE(run.output.find(name), std::string::npos) << name << "\n" << run.output;
	// A -raw without its file name gives status 2, distinct from the 1 for a lump that is not
	// there.
	EXPECT_EQ(RunRestool("sound " + wad + " -raw").status, 2);
	EXPECT_EQ(RunRestool("sound " + wad + " DSNONE").status, 1);
}

} // namespace unity_audio_sound_archive_test
