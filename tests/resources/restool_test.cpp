/*
 * Runs the program at YRVO_RESTOOL_PATH on archives built in a temporary directory and compares
 * its exit status and standard output with literal text. Each test writes its archives first and
 * then starts the tool as a process of its own, so the two sides share nothing but files on disk
 * and the argument string. Failures are checked by status: 1 for a missing entry or archive, 2 for
 * an unknown subcommand.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "fixtures/archive_builder.h"
#include "core/md5.h"
#include "fixtures/picture_builder.h"
#include "temp_dir.hpp"

namespace unity_resources_restool_test
{

namespace
{

struct ToolRun
{
	// The tool's exit code, or -1 when it did not exit normally, for example when a signal ended
	// it.
	int status;
	std::string output;
};

// The shell splits the arguments at spaces, so paths passed in must hold no spaces or shell
// characters.
ToolRun RunRestool(const std::string &arguments)
{
	const std::string command = std::string(YRVO_RESTOOL_PATH) + " " + arguments + " 2>/dev/null";
	std::FILE *pipe = popen(command.c_str(), "r");
	std::string output;
	char buffer[256];
	while (std::fgets(buffer, sizeof buffer, pipe))
		output += buffer;
	// Closing waits for the tool to end, so the pipe is read to its end first; a tool still
	// writing could otherwise be stopped by the closed pipe.
	const int status = pclose(pipe);
	return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

} // namespace

TEST(Restool, ListsLumpsAndDescribesPictures)
{
	using namespace yrvo::fixtures;
	TempDir dir;
	const std::string pk3 = dir.file("mod.pk3");
	// One entry for each storage method the listing names. The RGBA picture needs 3 x 2 x 4 = 24
	// bytes, the patch 4 x 5 = 20 pixels.
	Pk3Builder()
		.Folder("Gfx/")
		.File("Gfx/FACE.png", PngFile({3, 2, PngPicture::Kind::kRgba, 8, Bytes(24, 0xFF), {}, {}, GrabOffsets(-5, 20)}),
			kDeflated)
		.File("Gfx/COLUMNS.lmp", PatchLump({4, 5, 2, 7, std::vector<int16_t>(20, 1)}), kLzfMethod)
		.File("notes.txt", "hello")
		.Write(pk3);
	const std::string wad = dir.file("old.wad");
	WadBuilder("ZWAD").Lump("TEXT", Compressible(400)).Write(wad);

	ToolRun run = RunRestool("list " + pk3 + " " + wad);
	EXPECT_EQ(run.status, 0) << run.output;
	// Each piece is searched for separately, so the order of the lines is not checked.
	for (const char *line : {"    1  FACE", "deflate      Gfx/FACE.png", "lzf          Gfx/COLUMNS.lmp",
			 "stored       notes.txt", "old.wad: WAD, 1 lumps", "       400"})
		EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;

	run = RunRestool("picture " + pk3 + " FACE");
	EXPECT_EQ(run.output, "FACE: PNG, 3 x 2, offsets -5, 20\n");
	run = RunRestool("picture " + pk3 + " Gfx/COLUMNS.lmp");
	EXPECT_EQ(run.output, "Gfx/COLUMNS.lmp: column-post patch, 4 x 5, offsets 2, 7\n");
	run = RunRestool("picture " + pk3 + " notes");
	EXPECT_EQ(run.output, "notes: not a picture (5 bytes)\n");
	EXPECT_EQ(RunRestool("picture " + pk3 + " MISSING").status, 1);
	EXPECT_EQ(RunRestool("list " + dir.file("nothing.pk3")).status, 1);
	EXPECT_EQ(RunRestool("frobnicate").status, 2);
}

TEST(Restool, ListsTheTextureTable)
{
	using namespace yrvo::fixtures;
	TempDir dir;
	const std::string wad = dir.file("tex.wad");
	IndexedPicture solid{4, 2, 0, 0, std::vector<int16_t>(8, 3)};
	WadBuilder()
		.Lump("WALL", PatchLump(solid))
		.Lump("TEXTURES", "Texture BIG, 16, 8 { Patch WALL, 0, 0 Patch WALL, 4, 0 }")
		.Marker("TX_START")
		.Lump("WALL", PatchLump(solid))
		.Marker("TX_END")
		.Write(wad);
	const ToolRun run = RunRestool("textures " + wad);
	EXPECT_EQ(run.status, 0);
	EXPECT_NE(run.output.find("    0  BIG       composite     16 x 8          2  " + wad + "|WALL\n"),
		std::string::npos)
		<< run.output;
	EXPECT_NE(run.output.find("    1  WALL      single         4 x 2          1  " + wad + "|WALL\n"),
		std::string::npos)
		<< run.output;
}

TEST(Restool, PrintsTheDigestOfEachAddedFile)
{
	using namespace yrvo::fixtures;
	TempDir dir;
	const std::string wad = dir.file("one.wad");
	WadBuilder().Lump("TEXT", "some words").Write(wad);
	// Building the same archive again in memory gives the expected digest without reading the file
	// back.
	const Bytes bytes = WadBuilder().Lump("TEXT", "some words").Build();
	uint8_t digest[16];
	md5_buffer(reinterpret_cast<const char *>(bytes.data()), bytes.size(), digest);
	// 32 digits and the terminator; each pair's terminator is overwritten by the next pair.
	char hex[33];
	for (int i = 0; i < 16; i++)
		std::snprintf(hex + i * 2, 3, "%02x", digest[i]);

	const ToolRun run = RunRestool("digests " + wad);
	EXPECT_EQ(run.status, 0);
	EXPECT_EQ(run.output, std::string(hex) + "  " + wad + "\n");
	EXPECT_EQ(RunRestool("digests " + dir.file("missing.wad")).status, 1);
}

} // namespace unity_resources_restool_test
