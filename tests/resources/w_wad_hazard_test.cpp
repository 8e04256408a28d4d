// Archives from outside checked as a whole: other tools accept what we write,
// the program loads add-ons from its command line, and damaged archives added
// while the game runs never bring it down.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "process_helpers.h"
#include "wad_test_util.h"

namespace unity_resources_w_wad_hazard_test
{

using namespace wadtest;
using yrvo::fixtures::kDeflated;
using yrvo::fixtures::kLzfMethod;

namespace
{

// Mixes stored, deflated and LZF entries with a nested map WAD. The folder entry counts as a lump,
// which makes five.
Bytes SmallPk3()
{
	return Pk3Builder()
		.Folder("Lua/")
		.File("Lua/init.lua", "print('hi')")
		.File("Textures/WALL.png", yrvo::fixtures::Compressible(700), kDeflated)
		.File("Music/O_TITLE.ogg", yrvo::fixtures::Compressible(500, 3), kLzfMethod)
		.File("maps/MAP01.wad", yrvo::fixtures::MapWad("MAP01", {{"TEXTMAP", yrvo::fixtures::Compressible(200)}}))
		.Build();
}

// The two markers are empty lumps, so ReadEverything takes them through the map path as well.
Bytes SmallWad(const char *magic)
{
	return WadBuilder(magic)
		.Lump("PLAYPAL", yrvo::fixtures::Noise(96))
		.Marker("MAP01")
		.Lump("TEXTMAP", yrvo::fixtures::Compressible(300))
		.Marker("ENDMAP")
		.Lump("LUA_MAIN", "x = 1")
		.Build();
}

// Reads every lump of the newest file, through every path that reads.
void ReadEverything()
{
	// The newest file has the highest index, so this may run only after an archive was added
	// successfully.
	const uint16_t wad = static_cast<uint16_t>(numwadfiles - 1);
	for (uint16_t lump = 0; lump < wadfiles[wad]->numlumps; lump++)
	{
		// The extra byte keeps the buffer from being empty when the lump has no data.
		std::vector<uint8_t> buffer(W_LumpLengthPwad(wad, lump) + 1);
		W_ReadLumpHeaderPwad(wad, lump, buffer.data(), 0, 0);
		W_ReadLumpHeaderPwad(wad, lump, buffer.data(), 8, 3);
		// The file index goes in the upper 16 bits and the lump index in the lower 16.
		const lumpnum_t lumpnum = (static_cast<lumpnum_t>(wad) << 16) | lump;
		W_CacheLumpNum(lumpnum, ZT_STATIC);
		// Nested WADs and empty lumps are the two kinds that can stand for a map, so both are
		// opened as one and released at once.
		if (W_IsLumpWad(lumpnum) || W_LumpLengthPwad(wad, lump) == 0)
			vres_Free(vres_GetMap(lumpnum));
	}
}

} // namespace

TEST_F(WadTest, UnzipAcceptsTheDefaultPk3)
{
	const std::string path = Write("check.pk3",
		Pk3Builder()
			.Folder("Gfx/")
			.File("Gfx/a.txt", "stored")
			.File("Gfx/b.txt", yrvo::fixtures::Compressible(3000), kDeflated)
			.Build());
	// The shell returns a wait status, which has to be decoded before the exit code can be
	// compared. Where unzip is not installed the shell exits with 127 and the test fails.
	const int status = std::system(("unzip -tqq " + path + " >/dev/null 2>&1").c_str());
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(WadTest, ByteFlippedArchivesAddedAtRunTimeNeverCrash)
{
	// The fixed seed yields the same sequence of random numbers on each run, so a failing mutant
	// can be produced again.
	std::mt19937 random(20261216);
	struct Seed
	{
		const char *name;
		Bytes bytes;
	};
	const std::vector<Seed> seeds = {{"mutant.pk3", SmallPk3()}, {"mutant.wad", SmallWad("PWAD")},
		{"zmutant.wad", SmallWad("ZWAD")}};
	int added = 0;
	for (const Seed &seed : seeds)
	{
		for (int round = 0; round < 300; round++)
		{
			Bytes bytes = seed.bytes;
			const int flips = 1 + static_cast<int>(random() % 4);
			// XOR with a value from 1 to 255 cannot leave the byte as it was: 0x50 with 0x01
			// becomes 0x51. Two flips may still land on the same position.
			for (int i = 0; i < flips; i++)
				bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1 + random() % 255);
			// Started before loading and ended after the shutdown, so the messages of 900 rounds
			// stay out of the test log. Only one capture of a stream can be open at a time, so
			// each round must end its own.
			testing::internal::CaptureStderr();
			const std::string path = Write(seed.name, bytes);
			// A refused archive is as good a result as a loaded one here; what must not happen is
			// a crash. Only archives that were accepted are read through.
			if (W_InitFile(path.c_str(), false, false) != MAX_LUMPS_PER_FILE)
			{
				added++;
				ReadEverything();
			}
			// Runs after refused archives too, so each round starts without the files of the round
			// before.
			W_Shutdown();
			testing::internal::GetCapturedStderr();
		}
	}
	// Most flips land in lump data: those archives still load.
	EXPECT_GT(added, 100);
}

TEST(AddonsOnTheCommandLine, AreAddedOrEndTheProgram)
{
	TempDir home;
	const std::string good = home.file("mymod.pk3");
	yrvo::fixtures::WriteBytes(good, SmallPk3());
	// The whole program runs as a separate process with its home in the temporary directory, and
	// "+quit" ends it once start-up is done.
	ProgramRun run = run_program(
		{{"-dedicated", "-nolog", "-home", home.path().string(), "-file", good, "+quit"}, home.path().string(), ""});
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
	EXPECT_NE(run.output.find("Added file " + good + " (5 lumps)"), std::string::npos) << run.output;

	// Joining a server without hosting leaves "-file" alone.
	run = run_program(
		{{"-dedicated", "-nolog", "-home", home.path().string(), "-connect", "127.0.0.1", "-file", good, "+quit"},
			home.path().string(), ""});
	// Only the absence of the message is checked in this run, not how the program ended.
	EXPECT_EQ(run.output.find("Added file " + good), std::string::npos) << run.output;

	const std::string bad = home.file("holes.pk3");
	// The archive comment "hello" is five bytes long, and the loader reports just those as the
	// extra bytes.
	yrvo::fixtures::WriteBytes(bad, Pk3Builder().File("a.txt", "a").Comment("hello").Build());
	run = run_program(
		{{"-dedicated", "-nolog", "-home", home.path().string(), "-file", bad, "+quit"}, home.path().string(), ""});
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	// A refused add-on on the command line ends the program with an error, unlike one added while
	// the game runs, where the caller gets a return value.
	EXPECT_EQ(WEXITSTATUS(run.status), 255) << run.output;
	EXPECT_NE(run.output.find("ZIP file has holes (5 extra bytes)"), std::string::npos) << run.output;
	EXPECT_NE(run.output.find("I_Error(): " + bad + " was not found or not valid."), std::string::npos) << run.output;
}

TEST(AddonsOnTheCommandLine, DefinitionFilesRunAndReportTheirWarnings)
{
	TempDir home;
	const std::string vdl = home.file("objects.vdl");
	// The FREESLOT block has to come first, because it allocates the name that the THING block
	// then uses. The unknown field is the one warning expected.
	const std::string text = "FREESLOT\nMT_SPRINGBOARD\n\nTHING MT_SPRINGBOARD\nNOSUCHFIELD = 3\n";
	yrvo::fixtures::WriteBytes(vdl, Bytes(text.begin(), text.end()));
	const ProgramRun run = run_program(
		{{"-dedicated", "-nolog", "-home", home.path().string(), "-file", vdl, "+quit"}, home.path().string(), ""});
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	// A warning in a definition file does not stop the program.
	EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
	// A bare definition file is added like an archive with a single lump.
	for (const std::string &line : {"Loading VDL from " + vdl, std::string("MobjType MT_SPRINGBOARD allocated."),
			 std::string("1 warning in the VDL lump"), "Added file " + vdl + " (1 lumps)"})
		EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
}

} // namespace unity_resources_w_wad_hazard_test
