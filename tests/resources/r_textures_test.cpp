/*
 * Builds small archives in memory, loads them into the engine and checks how their textures are
 * numbered, named, composed, turned into flats and given brightmaps. Files are first registered
 * with AddAtStartup and then read together by R_LoadTextures; AddRuntime extends the table this
 * has built, so it comes later. Pixels are read through R_GetColumn, and for textures with holes
 * the bytes before the returned pointer are the post's header: its row at -3 and its length at -2,
 * with row 0xFF ending the list. Expected colours come from the simple patches built here or from
 * ComposeByPixels, a second and slower way of composing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <strings.h>
#include <vector>

#include "fixtures/texture_builder.h"
#include "kart/k_brightmap.h"
#include "picture_test_util.h"
#include "render/r_draw.h"
#include "render/r_plane.h"
#include "resources/r_textures.h"
#include "resources/r_textures_dups.h"
#include "wad_test_util.h"

namespace unity_resources_r_textures_test
{

using namespace picturetest;
using wadtest::Pk3Builder;
using wadtest::WadBuilder;
using yrvo::fixtures::TextureDef;
using yrvo::fixtures::TexturePatchDef;

namespace
{

// A w x h patch of one colour, with the rows in gap left transparent.
Bytes SolidPatch(int32_t width, int32_t height, int16_t colour, std::vector<int32_t> gap = {})
{
	IndexedPicture picture{width, height, 0, 0, std::vector<int16_t>(static_cast<std::size_t>(width * height), colour)};
	// -1 stands for a transparent pixel. A gap inside the patch splits each column into two posts:
	// height 8 with gap row 2 gives rows 0 to 1 and 3 to 7.
	for (int32_t y : gap)
		for (int32_t x = 0; x < width; x++)
			picture.at(x, y) = -1;
	return yrvo::fixtures::PatchLump(picture);
}

// Each column x of the patch holds colour base + x.
Bytes StripedPatch(int32_t width, int32_t height, int16_t base)
{
	// The colour tells which source column was fetched: with base 10, column 3 reads 13.
	IndexedPicture picture{width, height, 0, 0, std::vector<int16_t>(static_cast<std::size_t>(width * height))};
	for (int32_t y = 0; y < height; y++)
		for (int32_t x = 0; x < width; x++)
			picture.at(x, y) = static_cast<int16_t>(base + x);
	return yrvo::fixtures::PatchLump(picture);
}

std::string Name(int32_t texnum)
{
	// The length is capped at 8 because a name that fills the field need not end in a zero byte.
	return std::string(textures[texnum]->name, strnlen(textures[texnum]->name, 8));
}

// Shared set-up for the tests of the texture table. Composition builds on it for the tests that
// look at pixels.
class Textures : public wadtest::WadTest
{
protected:
	// Adds a file as if loaded at start-up (errors in it are fatal).
	uint16_t AddAtStartup(const std::string &name, const Bytes &bytes)
	{
		const std::string path = Write(name, bytes);
		testing::internal::CaptureStderr();
		// This only registers the file. Its textures appear once the test calls R_LoadTextures, so
		// several files can be added first. The last argument marks the start-up case; the
		// brightmap test passes false for an add-on.
		const uint16_t wad = W_InitFile(path.c_str(), false, true);
		testing::internal::GetCapturedStderr();
		return wad;
	}

	// Adds a file while the game runs and loads its textures; returns the console output.
	std::string AddRuntime(const std::string &name, const Bytes &bytes)
	{
		// Add hands back its own output before the second capture starts, and the two pieces are
		// joined in the order they were written.
		std::string output;
		Add(name, bytes, &output);
		testing::internal::CaptureStderr();
		// Reads the newest file alone and appends to the existing table, so R_LoadTextures must
		// have run before.
		R_LoadTexturesPwad(Newest());
		return output + testing::internal::GetCapturedStderr();
	}

	std::vector<std::string> Names()
	{
		std::vector<std::string> names;
		for (int32_t i = 0; i < numtextures; i++)
			names.push_back(Name(i));
		return names;
	}

	// Being a member, it spans the whole test: it is built before the body runs and ends with the
	// fixture.
	ScopedTestPalette palette_;
};

TEST_F(Textures, EachArchiveNumbersFlatsThenCompositesThenSinglePictures)
{
	const std::string defs = yrvo::fixtures::TexturesLump({{"comp1", 64, 64, {{"wall1", 0, 0}}}});
	// Goes in as the second TEXTURES lump of the WAD. The name must not turn up in the table.
	const std::string unused = yrvo::fixtures::TexturesLump({{"NEVER", 8, 8, {{"wall1", 0, 0}}}});
	AddAtStartup("base.wad",
		WadBuilder()
			.Lump("WALL1", SolidPatch(64, 64, 3))
			.Lump("TEXTURES", defs)
			.Lump("TEXTURES", unused)
			.Marker("TX_START")
			.Lump("SINGLE", SolidPatch(16, 8, 4))
			.Marker("TX_END")
			.Marker("F_START")
			.Lump("FLAT1", Bytes(4096, 5))
			.Marker("FF_START") // an empty lump between the markers is a flat too
			.Marker("F_END")
			.Build());
	// Unlike a WAD, a PK3 has each of its TEXTURES files read, so both A and B must appear. The
	// names of flats and single pictures come from the file name without folder and extension.
	AddAtStartup("more.pk3",
		Pk3Builder()
			.File("textures/tex2.lmp", SolidPatch(8, 8, 6))
			.File("a/TEXTURES", yrvo::fixtures::TexturesLump({{"A", 8, 8, {{"wall1", 0, 0}}}}))
			.File("b/TEXTURES", yrvo::fixtures::TexturesLump({{"B", 8, 8, {{"wall1", 0, 0}}}}))
			.File("flats/flat2.lmp", Bytes(5000, 7))
			.Build());
	testing::internal::CaptureStderr();
	R_LoadTextures();
	testing::internal::GetCapturedStderr();
	// Each archive is finished before the next begins, so flat2 follows SINGLE. Names from
	// TEXTURES are turned to upper case (comp1 becomes COMP1), while names of lumps keep their
	// case (flat2, tex2).
	EXPECT_EQ(Names(), (std::vector<std::string>{"FLAT1", "FF_START", "COMP1", "SINGLE", "flat2", "A", "B", "tex2"}));
	EXPECT_EQ(R_CheckTextureNumForName("NEVER"), -1); // only a WAD's first TEXTURES lump is read
	EXPECT_EQ(textures[0]->kind, TEXTUREKIND_FLAT);
	EXPECT_EQ(textures[2]->kind, TEXTUREKIND_COMPOSITE);
	EXPECT_EQ(textures[3]->kind, TEXTUREKIND_SINGLEPATCH);
	EXPECT_EQ(texturewidth[3], 16);
	// Heights are stored as fixed-point numbers with 16 fraction bits, so 8 rows read 8 << 16 =
	// 524288. Widths are plain numbers.
	EXPECT_EQ(textureheight[3], 8 << 16);
	EXPECT_EQ(texturewidth[4], 64); // 5,000 bytes: 64 x 64
	// Before any animation or switch changes it, each entry translates to itself.
	EXPECT_EQ(texturetranslation[7], 7);

	// The empty flat composes blank: every column is an empty post list.
	EXPECT_EQ(*(R_GetColumn(1, 5) - 3), 0xFF);
}

TEST_F(Textures, FlatSidesFollowTheLumpLength)
{
	// Exact squares give their side, as 16384 = 128 x 128. Lengths that are no such square, here
	// 5000 and 0, fall back to 64.
	const std::pair<std::size_t, uint16_t> cases[] = {{64, 8}, {256, 16}, {1024, 32}, {4096, 64}, {5000, 64},
		{16384, 128}, {65536, 256}, {262144, 512}, {1048576, 1024}, {4194304, 2048}, {0, 64}};
	for (const auto &[length, side] : cases)
		EXPECT_EQ(R_FlatDimensionsFromLumpSize(length), side) << length;

	// A PNG flat takes its size from the picture and not from the lump length, which could only
	// give a square.
	Bytes png = yrvo::fixtures::PngFile({100, 50, PngPicture::Kind::kGray, 8, Bytes(5000, 9), {}, {}, {}});
	AddAtStartup("f.wad", WadBuilder().Marker("F_START").Lump("PNGFLAT", png).Marker("F_END").Build());
	R_LoadTextures();
	EXPECT_EQ(texturewidth[0], 100);
	EXPECT_EQ(textureheight[0], 50 << 16);
}

TEST_F(Textures, AddingAnArchiveKeepsNumbersAndComposedBlocks)
{
	AddAtStartup("base.wad",
		WadBuilder().Marker("TX_START").Lump("ONE", StripedPatch(8, 8, 10)).Marker("TX_END").Build());
	R_LoadTextures();
	// Fetching the column composes the texture, so there is a block in memory when the tables
	// grow. The 13 is base 10 plus column 3.
	const uint8_t *column = R_GetColumn(0, 3);
	EXPECT_EQ(column[0], 13);
	const std::string output = AddRuntime("add.wad",
		WadBuilder()
			.Marker("TX_START")
			.Lump("TWO", SolidPatch(8, 8, 1))
			.Lump("ONE", SolidPatch(8, 8, 2))
			.Marker("TX_END")
			.Build());
	// The second ONE gets a number of its own. ONE is 0, TWO is 1 and the new ONE is 2, so numbers
	// handed out earlier stay valid.
	ASSERT_EQ(numtextures, 3) << output;
	EXPECT_EQ(R_GetColumn(0, 3)[0], 13);           // the block survived the arrays moving
	EXPECT_EQ(R_CheckTextureNumForName("one"), 2); // the later definition wins
	// The moved entries still own their blocks: freeing the level's blocks clears them.
	Z_FreeTags(ZT_LEVEL, ZT_LEVEL);
	EXPECT_EQ(texturecache[0], nullptr);
}

// A TEXTURES text with one mistake and the message it must produce. The same rows serve add-ons,
// where the lump is dropped, and start-up, where the program ends.
struct BrokenText
{
	const char *text;
	const char *message;
};

// The rows follow the parser through the grammar, with a missing token and a wrong token at each
// step. 32768 and -32769 lie just outside the signed 16-bit range. The start-up test picks rows by
// position (2, 9, 19 and 35), so a row inserted before one of those shifts its choice.
const BrokenText kBroken[] = {
	{"FLOOR", "Expected \"WALLTEXTURE\" or \"TEXTURE\", got \"FLOOR\""},
	{"Texture", "Unexpected end of file where texture name should be"},
	{"Texture LONGNAME9", "Texture name \"LONGNAME9\" exceeds 8 characters"},
	{"Texture T", "Unexpected end of file where comma after texture \"T\"'s name should be"},
	{"Texture T x", "Expected \",\" after texture \"T\"'s name, got \"x\""},
	{"Texture T,", "Unexpected end of file where texture \"T\"'s width should be"},
	{"Texture T, 0", "Expected a positive integer for texture \"T\"'s width, got \"0\""},
	{"Texture T, -4", "Expected a positive integer for texture \"T\"'s width, got \"-4\""},
	{"Texture T, 64px", "Expected a positive integer for texture \"T\"'s width, got \"64px\""},
	{"Texture T, 32768", "Expected a positive integer for texture \"T\"'s width, got \"32768\""},
	{"Texture T, 8", "Unexpected end of file where comma after texture \"T\"'s width should be"},
	{"Texture T, 8 8", "Expected \",\" after texture \"T\"'s width, got \"8\""},
	{"Texture T, 8,", "Unexpected end of file where texture \"T\"'s height should be"},
	{"Texture T, 8, 99999999999999999999",
		"Expected a positive integer for texture \"T\"'s height, got \"99999999999999999999\""},
	{"Texture T, 8, 8", "Unexpected end of file where open curly brace for texture \"T\" should be"},
	{"Texture T, 8, 8 (", "Expected \"{\" for texture \"T\", got \"(\""},
	{"Texture T, 8, 8 {", "Unexpected end of file where patch definition for texture \"T\" should be"},
	{"Texture T, 8, 8 { Patch P, 0, 0 { }",
		"Unexpected end of file where patch declaration or right curly brace for texture \"T\" should be"},
	{"Texture T, 8, 8 { Sprite", "Expected \"PATCH\" in texture \"T\", got \"Sprite\""},
	{"Texture T, 8, 8 { }", "Texture \"T\" must have at least one patch"},
	{"Texture T, 8, 8 { Patch", "Unexpected end of file where patch name should be"},
	{"Texture T, 8, 8 { Patch LONGNAME9", "Patch name \"LONGNAME9\" exceeds 8 characters"},
	{"Texture T, 8, 8 { Patch P", "Unexpected end of file where comma after \"P\"'s patch name should be"},
	{"Texture T, 8, 8 { Patch P 0", "Expected \",\" after P's patch name, got \"0\""},
	{"Texture T, 8, 8 { Patch P,", "Unexpected end of file where patch \"P\"'s x coordinate should be"},
	{"Texture T, 8, 8 { Patch P, x", "Expected an integer for patch \"P\"'s x coordinate, got \"x\""},
	{"Texture T, 8, 8 { Patch P, 32768", "Expected an integer for patch \"P\"'s x coordinate, got \"32768\""},
	{"Texture T, 8, 8 { Patch P, 0", "Unexpected end of file where comma after patch \"P\"'s x coordinate should be"},
	{"Texture T, 8, 8 { Patch P, 0 0", "Expected \",\" after patch \"P\"'s x coordinate, got \"0\""},
	{"Texture T, 8, 8 { Patch P, 0,", "Unexpected end of file where patch \"P\"'s y coordinate should be"},
	{"Texture T, 8, 8 { Patch P, 0, -32769", "Expected an integer for patch \"P\"'s y coordinate, got \"-32769\""},
	{"Texture T, 8, 8 { Patch P, 0, 0 {", "Unexpected end of file where patch \"P\"'s parameters should be"},
	{"Texture T, 8, 8 { Patch P, 0, 0 { FlipX",
		"Unexpected end of file where patch \"P\"'s parameters or right curly brace should be"},
	{"Texture T, 8, 8 { Patch P, 0, 0 { Alpha", "Unexpected end of file where patch \"P\"'s parameter value should be"},
	{"Texture T, 8, 8 { Patch P, 0, 0 { Style", "Unexpected end of file where patch \"P\"'s parameter value should be"},
	{"Texture T, 8, 8 { Patch NOSUCH, 0, 0 }", "W_GetNumForName: NOSUCH not found!"},
};

TEST_F(Textures, AMistakeInAnAddedTexturesLumpDropsThatLumpOnly)
{
	// The base file supplies the patch P that the broken texts use, and one texture, since loading
	// none at all is fatal.
	AddAtStartup("base.wad",
		WadBuilder()
			.Lump("P", SolidPatch(8, 8, 1))
			.Marker("TX_START")
			.Lump("BASE", SolidPatch(8, 8, 1))
			.Marker("TX_END")
			.Build());
	R_LoadTextures();
	int n = 0;
	for (const BrokenText &broken : kBroken)
	{
		// n grows between the two names: the first round writes broken0.pk3 with GOOD1 in it. The
		// number keeps each round's good texture distinct from those of earlier rounds, which stay
		// loaded.
		const std::string name = "broken" + std::to_string(n++) + ".pk3";
		const std::string good = yrvo::fixtures::TexturesLump({{"GOOD" + std::to_string(n), 8, 8, {{"P", 0, 0}}}});
		// EARLY is valid and stands before the mistake, so the check for -1 shows that textures
		// already read from the lump are taken back. The second file shows that loading goes on
		// after it.
		const std::string output = AddRuntime(name,
			Pk3Builder()
				.File("a/TEXTURES", "Texture EARLY, 8, 8 { Patch P, 0, 0 }\n" + std::string(broken.text))
				.File("b/TEXTURES", good)
				.Build());
		EXPECT_NE(output.find(broken.message), std::string::npos) << broken.text << "\n" << output;
		EXPECT_NE(output.find("|a/TEXTURES"), std::string::npos) << output;
		EXPECT_EQ(R_CheckTextureNumForName("EARLY"), -1) << broken.text;
		// The next lump's texture takes the number where the refused one began.
		EXPECT_EQ(Name(numtextures - 1), "GOOD" + std::to_string(n)) << broken.text;
		// Empties the name cache, so the next round's lookup of EARLY cannot be answered from this
		// one.
		R_ClearTextureNumCache(false);
	}
}

TEST_F(Textures, AMistakeInATexturesLumpAtStartupIsFatal)
{
	// One row each for a name that is too long, a number out of range, a texture without patches
	// and a patch that no file holds.
	for (const BrokenText &broken : {kBroken[2], kBroken[9], kBroken[19], kBroken[35]})
	{
		AddAtStartup("bad.wad", WadBuilder().Lump("P", SolidPatch(8, 8, 1)).Lump("TEXTURES", broken.text).Build());
		// The load runs in a child process, so the parent's tables stay empty. The message is
		// matched as a regular expression: a row whose message holds a bracket, such as "(", would
		// need escaping to be used here.
		EXPECT_EXIT(R_LoadTextures(), testing::ExitedWithCode(255), broken.message);
		// Without this the next round would stop at the previous bad file. It also leaves no file
		// loaded for the last check.
		W_Shutdown();
	}
	EXPECT_EXIT(R_LoadTextures(), testing::ExitedWithCode(255), "No textures detected in any WADs!");
}

TEST_F(Textures, PatchParametersAreRead)
{
	struct Case
	{
		const char *parameters;
		uint8_t alpha, flip;
		int32_t style;
	};
	// Alpha is scaled by 255 and cut to a whole number: 0.5 gives 127.5, stored as 127. 2 gives
	// 510, of which the low eight bits are 254. The flips are bits, 1 for X and 2 for Y, so both
	// make 3. Unknown words are skipped, and an unknown style leaves the one set before it.
	const Case cases[] = {
		{"", 255, 0, 0},
		{"{ Alpha 0.5 }", 127, 0, 0},
		{"{ Alpha = 1; }", 255, 0, 0},
		{"{ Alpha 2 }", 254, 0, 0},
		{"{ Style Add }", 255, 0, 2},
		{"{ Style reversesubtract Style Nonsense }", 255, 0, 4},
		{"{ FlipX FlipY Unknown }", 255, 3, 0},
		{"{ Style Modulate Alpha 1e30 }", 0, 0, 5},
	};
	// This texture takes number 0, so case i is texture i + 1. Its lower-case words check that
	// keywords and patch names are found whatever their case.
	std::string text = "texture floor1, 64, 64 { patch wall1, -3, 5 }\n";
	for (std::size_t i = 0; i < std::size(cases); i++)
		text += "Texture T" + std::to_string(i) + ", 8, 8 { Patch WALL1, 0, 0 " + cases[i].parameters + " }\n";
	AddAtStartup("p.wad", WadBuilder().Lump("WALL1", SolidPatch(8, 8, 1)).Lump("TEXTURES", text).Build());
	R_LoadTextures();
	// A parse that stopped or dropped a line would show here, before the table is indexed below.
	ASSERT_EQ(numtextures, static_cast<int32_t>(std::size(cases)) + 1);
	EXPECT_EQ(Name(0), "FLOOR1");
	EXPECT_EQ(textures[0]->patches[0].originx, -3);
	EXPECT_EQ(textures[0]->patches[0].lump, 0);
	for (std::size_t i = 0; i < std::size(cases); i++)
	{
		const texturepatch_t &patch = textures[i + 1]->patches[0];
		EXPECT_EQ(patch.alpha, cases[i].alpha) << cases[i].parameters;
		EXPECT_EQ(patch.flip, cases[i].flip) << cases[i].parameters;
		EXPECT_EQ(patch.style, cases[i].style) << cases[i].parameters;
	}
}

TEST_F(Textures, NamesResolveToTheLatestDefinition)
{
	AddAtStartup("a.wad",
		WadBuilder()
			.Marker("TX_START")
			.Lump("XX", SolidPatch(8, 8, 1))
			.Lump("WALL", SolidPatch(8, 8, 1))
			.Marker("TX_END")
			.Build());
	AddAtStartup("b.wad",
		WadBuilder()
			.Marker("TX_START")
			.Lump("WALL", SolidPatch(8, 8, 1))
			.Lump("LONGNAME", SolidPatch(8, 8, 1))
			.Marker("TX_END")
			.Build());
	// The table is now XX 0, WALL 1, WALL 2 and LONGNAME 3.
	R_LoadTextures();
	// A name starting with a dash means no texture and gives 0, even when a real name such as WALL
	// follows it.
	EXPECT_EQ(R_CheckTextureNumForName("-"), 0);
	EXPECT_EQ(R_CheckTextureNumForName("-WALL"), 0);
	EXPECT_EQ(R_CheckTextureNumForName("wall"), 2);
	// Only the first eight characters count, so the ninth is ignored and LONGNAME is found.
	EXPECT_EQ(R_CheckTextureNumForName("LONGNAME9"), 3);
	EXPECT_EQ(R_CheckTextureNumForName("NONE"), -1);

	cht_debug = DBG_SETUP;
	testing::internal::CaptureStderr();
	// The name was looked up a few lines above. Clearing the cache makes the next lookup count as
	// new and be logged.
	R_ClearTextureNumCache(false);
	R_CheckTextureNumForName("Wall");
	// Another spelling of a cached name is not a second texture, so only the first lookup is
	// logged and the total stays at 1.
	R_CheckTextureNumForName("WALL");
	R_ClearTextureNumCache(true);
	const std::string output = testing::internal::GetCapturedStderr();
	// The flag is global and would make later lookups print as well.
	cht_debug = 0;
	EXPECT_EQ(output, "texture #1: Wall\nFun Fact: There are 1 textures used in this map.\n");

	// Numbers below zero or at and past the end of the table become 0, while a valid one passes
	// through the translation table.
	EXPECT_EQ(R_GetTextureNum(-1), 0);
	EXPECT_EQ(R_GetTextureNum(numtextures), 0);
	EXPECT_EQ(R_GetTextureNum(2), 2);
}

TEST_F(Textures, AMissingNameFallsBackToTheFirstFallbackFound)
{
	AddAtStartup("a.wad",
		WadBuilder()
			.Marker("TX_START")
			.Lump("A", SolidPatch(8, 8, 1))
			.Lump("B", SolidPatch(8, 8, 1))
			.Marker("TX_END")
			.Build());
	R_LoadTextures();
	// Without a texture named AASMELLY, a missing name resolves to texture 1.
	EXPECT_EQ(R_TextureNumForName("NOPE"), 1);
	AddRuntime("b.wad", WadBuilder().Marker("TX_START").Lump("AASMELLY", SolidPatch(8, 8, 1)).Marker("TX_END").Build());
	EXPECT_EQ(R_CheckTextureNumForName("AASMELLY"), 2);
	EXPECT_EQ(R_TextureNumForName("NOPE"), 1); // the first miss fixed the fallback
}

TEST_F(Textures, TheFallbackIsFoundWhenPresentAndIsNeverPastTheTable)
{
	AddAtStartup("a.wad",
		WadBuilder()
			.Marker("TX_START")
			.Lump("A", SolidPatch(8, 8, 1))
			.Lump("AASMELLY", SolidPatch(8, 8, 1))
			.Lump("C", SolidPatch(8, 8, 1))
			.Marker("TX_END")
			.Build());
	R_LoadTextures();
	EXPECT_EQ(R_TextureNumForName("NOPE"), 1);
	// The fallback found for the first set must go with it. A remembered 1 would lie past the end
	// of the next table, which has a single entry, so the answer there has to be 0.
	R_FreeTextures();
	W_Shutdown();
	AddAtStartup("b.wad", WadBuilder().Marker("TX_START").Lump("ONLY", SolidPatch(8, 8, 1)).Marker("TX_END").Build());
	R_LoadTextures();
	EXPECT_EQ(R_TextureNumForName("NOPE"), 0);
}

TEST_F(Textures, TheIndexedLookupAgreesWithALinearSearch)
{
	// The fixed seed gives the same names in each run, so a failure can be repeated.
	std::mt19937 random(17);
	// Case aside there are four letters, hence 4 + 16 + 64 + 256 = 340 possible names of one to
	// four characters. With 300 textures some names repeat and at least 40 are missing, so the
	// lookups below meet both hits and misses.
	const char letters[] = "ABab01";
	auto randomname = [&] {
		std::string name;
		const int length = 1 + static_cast<int>(random() % 4);
		// Six is the number of letters without the string's closing zero, which must not be drawn.
		for (int i = 0; i < length; i++)
			name += letters[random() % 6];
		return name;
	};
	WadBuilder wad;
	wad.Marker("TX_START");
	for (int i = 0; i < 300; i++)
		wad.Lump(randomname(), SolidPatch(1, 1, 1));
	wad.Marker("TX_END");
	AddAtStartup("r.wad", wad.Build());
	R_LoadTextures();
	for (int i = 0; i < 2000; i++)
	{
		const std::string name = randomname();
		int32_t expected = -1;
		// Walks from the end so that the last definition wins, and compares eight characters
		// without regard to case, the same rules the lookup must follow.
		for (int32_t t = numtextures - 1; t >= 0 && expected == -1; t--)
			if (strncasecmp(textures[t]->name, name.c_str(), 8) == 0)
				expected = t;
		ASSERT_EQ(R_CheckTextureNumForName(name.c_str()), expected) << name;
	}
}

// ---------------------------------------------------------------- composition

class Composition : public Textures
{
protected:
	// One archive with the patches and TEXTURES text given; the textures loaded.
	void Load(const std::vector<std::pair<std::string, Bytes>> &patches, const std::string &texturestext,
		const std::vector<std::pair<std::string, Bytes>> &singles = {})
	{
		// Lumps in patches lie outside the markers and make no textures of their own. Composites
		// are numbered first and singles follow: with one composite, the first single is texture
		// 1, and with an empty text it is texture 0.
		WadBuilder wad;
		for (const auto &[name, bytes] : patches)
			wad.Lump(name, bytes);
		if (!texturestext.empty())
			wad.Lump("TEXTURES", texturestext);
		wad.Marker("TX_START");
		for (const auto &[name, bytes] : singles)
			wad.Lump(name, bytes);
		wad.Marker("TX_END");
		AddAtStartup("c.wad", wad.Build());
		testing::internal::CaptureStderr();
		R_LoadTextures();
		log_ = testing::internal::GetCapturedStderr();
	}
	std::string Compose(int32_t texnum)
	{
		// Warnings are written when a texture is composed, so a test that wants them calls this
		// before it fetches a column of the same texture.
		testing::internal::CaptureStderr();
		R_CheckTextureCache(texnum);
		return testing::internal::GetCapturedStderr();
	}
	std::string log_;
};

TEST_F(Composition, AnOpaqueSinglePatchIsComposedAndColumnsWrap)
{
	Load({}, "", {{"OPAQUE", StripedPatch(64, 128, 0)}, {"ODD", StripedPatch(3, 2, 50)}});
	// Width 64 is a power of two, so the column number is masked: 70 & 63 = 6.
	EXPECT_EQ(R_GetColumn(0, 70)[0], 6);
	EXPECT_FALSE(textures[0]->holes);
	EXPECT_EQ(R_GetColumn(0, -1)[127], 63); // taken as unsigned: wraps by the mask
	EXPECT_EQ(R_GetColumn(1, 7)[1], 51);    // width 3: the remainder
}

TEST_F(Composition, SinglePatchesWithGapsKeepTheirPosts)
{
	Load({}, "Texture FLIPPED, 4, 8 { Patch GAP, 0, 0 { FlipX } }\n",
		{{"GAP",
			 [] {
				 // Rows 3 and 4 are transparent, which leaves two posts of three rows in each
				 // column. The colour 20 + x identifies the source column.
				 IndexedPicture p{4, 8, 0, 0, std::vector<int16_t>(32)};
				 for (int32_t y = 0; y < 8; y++)
					 for (int32_t x = 0; x < 4; x++)
						 p.at(x, y) = y == 3 || y == 4 ? -1 : static_cast<int16_t>(20 + x);
				 return yrvo::fixtures::PatchLump(p);
			 }()},
			{"TALL", SolidPatch(4, 32, 9)}});
	// TEXTURES composite of one patch with a gap: the holey form, flipped.
	Compose(0);
	EXPECT_TRUE(textures[0]->holes);
	// The picture is not redrawn in the holey form. The flip is kept with the texture, and column
	// 0 then reads the patch's column 3, colour 23.
	EXPECT_EQ(textures[0]->flip, TEXTUREPATCH_FLIPX);
	const uint8_t *column = R_GetColumn(0, 0);
	EXPECT_EQ(*(column - 3), 0); // first post starts at row 0
	EXPECT_EQ(*(column - 2), 3); // three rows before the gap
	EXPECT_EQ(column[0], 23);    // the patch's last column
	// The same lump as a single texture is not flipped, so its column 0 keeps colour 20.
	EXPECT_EQ(R_GetColumn(1, 0)[0], 20);
	EXPECT_TRUE(textures[1]->holes);
}

TEST_F(Composition, ANarrowOrShortSinglePatchIsHoleyAndReadsEmptyPastItsWidth)
{
	// A single picture whose header claims 8 x 64 with data for a 32-high patch.
	Bytes patch = SolidPatch(8, 32, 9);
	// The patch has no gaps itself, but at 8 x 32 it fills neither the width nor the height of its
	// 16 x 64 texture, and that alone makes the texture holey.
	Load({}, "Texture WIDE, 16, 64 { Patch SMALL, 0, 0 }\n", {{"SMALL", patch}});
	Compose(0);
	EXPECT_TRUE(textures[0]->holes);
	// Column 7 is the last one the patch covers. Its post is 32 rows long, not the texture's 64.
	EXPECT_EQ(*(R_GetColumn(0, 7) - 2), 32);
	EXPECT_EQ(*(R_GetColumn(0, 8) - 3), 0xFF); // past the patch: an empty column
	EXPECT_EQ(*(R_GetColumn(0, 15) - 3), 0xFF);
}

TEST_F(Composition, PatchesArePlacedFlippedAndBlended)
{
	const Bytes gap = [] {
		// Row 0 is transparent and the others hold 100 + x, so the colour names the source column
		// and row 0 shows what lies beneath.
		IndexedPicture p{20, 4, 0, 0, std::vector<int16_t>(80)};
		for (int32_t y = 0; y < 4; y++)
			for (int32_t x = 0; x < 20; x++)
				p.at(x, y) = y == 0 ? -1 : static_cast<int16_t>(100 + x);
		return yrvo::fixtures::PatchLump(p);
	}();
	const Bytes rows = [] {
		// The colour names the source row here, which makes an upside-down copy visible.
		IndexedPicture p{2, 4, 0, 0, std::vector<int16_t>(8)};
		for (int32_t y = 0; y < 4; y++)
			for (int32_t x = 0; x < 2; x++)
				p.at(x, y) = static_cast<int16_t>(40 + y);
		return yrvo::fixtures::PatchLump(p);
	}();
	// The entries at x = 100 lie outside their textures. They draw nothing but give SHIFTED and
	// TWO a second patch, so both are composed into full columns in which undrawn pixels read
	// 0xFF.
	Load({{"BASE", SolidPatch(20, 4, 7)}, {"GAPPY", gap}, {"ROWS", rows}},
		yrvo::fixtures::TexturesLump({
			{"SHIFTED", 20, 4, {{"GAPPY", -10, 0}, {"GAPPY", 100, 0}}},
			{"BLEND", 20, 4, {{"BASE", 0, 0}, {"GAPPY", 0, 0, false, false, "0.5", "Add"}}},
			{"FLIPY", 2, 4, {{"ROWS", 0, 0, false, true}}},
			{"TWO", 30, 4, {{"ROWS", 0, 0}, {"ROWS", 100, 0}}},
		}));
	// At originx -10 the patch fills columns 0 to 9 with its columns 10 to 19.
	EXPECT_EQ(R_GetColumn(0, 0)[1], 110);
	EXPECT_EQ(R_GetColumn(0, 9)[3], 119);
	EXPECT_EQ(R_GetColumn(0, 10)[1], 0xFF); // no patch reaches it
	// Where the blended patch is transparent the first patch stays.
	EXPECT_EQ(R_GetColumn(1, 0)[0], 7);
	// Colour 100 from the patch's column 0 is laid over 7. Style 2 is Add, and an alpha of 0.5 is
	// stored as 127.
	EXPECT_EQ(R_GetColumn(1, 0)[1], ASTBlendPaletteIndexes(7, 100, 2, 127));
	// FLIPY: the bottom row lands on row 0.
	EXPECT_EQ(R_GetColumn(2, 0)[0], 43);
	EXPECT_EQ(R_GetColumn(2, 0)[3], 40);
	// A patch wholly outside draws nothing.
	EXPECT_EQ(R_GetColumn(3, 29)[0], 0xFF);
}

// The texture composed from its pictures pixel by pixel, column after column:
// what the composite form must hold.
std::vector<uint8_t> ComposeByPixels(const texture_t &texture, const std::vector<IndexedPicture> &pictures)
{
	// Takes one picture for each patch entry, in the same order. A picture used twice must be
	// listed twice.
	const int32_t width = texture.width, height = texture.height;
	std::vector<uint8_t> pixels(static_cast<std::size_t>(width * height), 0xFF);
	for (int16_t i = 0; i < texture.patchcount; i++)
	{
		const texturepatch_t &entry = texture.patches[i];
		const IndexedPicture &picture = pictures[static_cast<std::size_t>(i)];
		for (int32_t py = 0; py < picture.height; py++)
			for (int32_t px = 0; px < picture.width; px++)
			{
				const int16_t index = picture.at(px, py);
				// A flip mirrors inside the picture before the origin is added: with width 8,
				// source column 0 lands on originx + 7.
				const int32_t x = entry.originx + ((entry.flip & TEXTUREPATCH_FLIPX) ? picture.width - 1 - px : px);
				const int32_t y = entry.originy + ((entry.flip & TEXTUREPATCH_FLIPY) ? picture.height - 1 - py : py);
				if (index < 0 || x < 0 || x >= width || y < 0 || y >= height)
					continue;
				// Pixels lie column after column, as in the engine's composite: with height 4,
				// column 2 row 1 is at index 9.
				uint8_t &dest = pixels[static_cast<std::size_t>(x * height + y)];
				// A plain copy writes colour 255 like any other, while a blended patch skips it
				// and leaves what is below.
				if (entry.style == 0)
					dest = static_cast<uint8_t>(index);
				else if (index != 0xFF)
					dest = ASTBlendPaletteIndexes(dest, static_cast<uint8_t>(index), entry.style, entry.alpha);
			}
	}
	return pixels;
}

// A picture with transparent runs: several posts a column, some columns empty,
// and opaque pixels of index 255.
IndexedPicture GappyPicture(int32_t width, int32_t height, int16_t base)
{
	IndexedPicture picture{width, height, 0, 0, std::vector<int16_t>(static_cast<std::size_t>(width * height))};
	for (int32_t y = 0; y < height; y++)
		for (int32_t x = 0; x < width; x++)
		{
			// Two of each seven rows are transparent, and the pattern moves with the column:
			// column 0 has gaps at rows 0, 1, 7, 8 and so on. Columns 3, 8, 13 and further steps
			// of five are empty throughout.
			const bool gap = (y + 2 * x) % 7 < 2 || x % 5 == 3;
			// The remainder by 255 keeps the ordinary colours within 0 to 254, so 255 comes only
			// from the diagonals where x + y divides by 11.
			picture.at(x, y) = gap ? -1 : (x + y) % 11 == 0 ? 255 : static_cast<int16_t>((base + x + 3 * y) % 255);
		}
	return picture;
}

TEST_F(Composition, CompositesMatchTheirPicturesPixelByPixel)
{
	// The source pictures are kept by name, because they are needed twice: encoded as lumps for
	// the engine and as plain pixels for the expected result.
	const std::map<std::string, IndexedPicture> pictures = {
		{"GAPPY", GappyPicture(16, 16, 10)},
		{"TALL", GappyPicture(8, 300, 40)}, // posts past row 254 and taller than every texture
		{"SMALL", GappyPicture(12, 6, 90)},
		{"SOLID",
			[] {
				IndexedPicture p{6, 40, 0, 0, std::vector<int16_t>(240)};
				for (std::size_t i = 0; i < p.pixels.size(); i++)
					p.pixels[i] = static_cast<int16_t>(i % 200);
				return p;
			}()},
	};
	const std::vector<yrvo::fixtures::TextureDef> defs = {
		// Overlapping plain copies, clipped at the top, the bottom and the right.
		{"OVERLAP", 24, 32, {{"GAPPY", 0, 0}, {"TALL", 4, -6}, {"SMALL", 10, 20}, {"GAPPY", 20, 30}}},
		// Flips, clipped on every side.
		{"FLIPS", 20, 20, {{"GAPPY", -5, 3, true}, {"TALL", 6, -100, false, true}, {"SMALL", 15, 17, true, true}}},
		// Blends over untouched rows, over copies, and flipped upside down.
		{"BLENDS", 20, 24,
			{{"SMALL", 2, 2, false, false, "0.5", "Add"}, {"GAPPY", 0, 0},
				{"TALL", 3, -10, false, true, "0.75", "Subtract"},
				{"GAPPY", 8, 8, true, false, "0.25", "Translucent"}}},
		// One picture placed three times.
		{"REPEAT", 48, 16, {{"GAPPY", 0, 0}, {"GAPPY", 16, 0}, {"GAPPY", 32, 0, true}}},
		// One opaque patch taller than its texture: composed, not holey.
		{"TALLONE", 6, 20, {{"SOLID", 0, 0}}},
	};
	std::vector<std::pair<std::string, Bytes>> lumps;
	for (const auto &[name, picture] : pictures)
		lumps.emplace_back(name, yrvo::fixtures::PatchLump(picture));
	Load(lumps, yrvo::fixtures::TexturesLump(defs));
	for (const yrvo::fixtures::TextureDef &def : defs)
	{
		const int32_t texnum = R_CheckTextureNumForName(def.name.c_str());
		ASSERT_GE(texnum, 0) << def.name;
		std::vector<IndexedPicture> used;
		// Collects the pictures in patch order, repeats included, as ComposeByPixels matches them
		// by index.
		for (const auto &patch : def.patches)
			used.push_back(pictures.at(patch.name));
		// Origins, flips, styles and alphas are taken from the entries the engine has parsed. This
		// therefore checks the composing, while the reading of the text is checked by the tests
		// above.
		const std::vector<uint8_t> expected = ComposeByPixels(*textures[texnum], used);
		// Clipped patches must not be reported as damaged: composing a sound texture writes
		// nothing.
		EXPECT_EQ(Compose(texnum), "") << def.name;
		EXPECT_FALSE(textures[texnum]->holes) << def.name;
		const int32_t height = textures[texnum]->height;
		for (int32_t x = 0; x < textures[texnum]->width; x++)
		{
			const uint8_t *column = R_GetColumn(texnum, x);
			// Stops at the first wrong column, since one mistake would otherwise print hundreds of
			// them.
			ASSERT_EQ(std::vector<uint8_t>(column, column + height),
				std::vector<uint8_t>(expected.begin() + x * height, expected.begin() + (x + 1) * height))
				<< def.name << " column " << x;
		}
	}
}

TEST_F(Composition, AColumnLeavingItsLumpHalfwayIsLeftOutWhole)
{
	// Column 3 of BROKEN has two posts, the second cut off by the lump's end.
	Bytes broken = SolidPatch(4, 8, 6, {2});
	broken.resize(broken.size() - 2);
	// TOP is two rows high and placed at row 6, so it covers rows 6 and 7 of each column after
	// BROKEN has been handled.
	Load({{"BASE", SolidPatch(4, 8, 1)}, {"BROKEN", broken}, {"TOP", SolidPatch(4, 2, 9)}},
		yrvo::fixtures::TexturesLump({{"HALF", 4, 8, {{"BASE", 0, 0}, {"BROKEN", 0, 0}, {"TOP", 0, 6}}}}));
	const std::string log = Compose(0);
	EXPECT_NE(log.find("HALF: Patch column offsets go out of bounds."), std::string::npos) << log;
	// Column 2 is whole: BROKEN gives rows 0, 1 and 3 to 5, BASE shows through its gap at row 2,
	// and TOP covers the last two.
	EXPECT_EQ(std::vector<uint8_t>(R_GetColumn(0, 2), R_GetColumn(0, 2) + 8),
		(std::vector<uint8_t>{6, 6, 1, 6, 6, 6, 9, 9}));
	// Not even the first post of the broken column is drawn; later patches still are.
	EXPECT_EQ(std::vector<uint8_t>(R_GetColumn(0, 3), R_GetColumn(0, 3) + 8),
		(std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 9, 9}));
}

TEST_F(Composition, BrokenPatchLumpsComposeBlankOrLoseTheirColumns)
{
	Bytes outside = SolidPatch(4, 4, 3);
	// A patch starts with an 8-byte header, followed by one 4-byte little-endian offset per
	// column. Column 2's offset is at byte 16, and its low bytes F0 FF make 65520.
	outside[8 + 4 * 2] = 0xF0; // column 2's offset points far past the lump
	outside[8 + 4 * 2 + 1] = 0xFF;
	Bytes truncated = SolidPatch(4, 4, 4);
	truncated.resize(truncated.size() - 3); // the last column's post runs off the end
	// The numbers are COMP 0, TINY 1, BADSINGL 2 and ZERO 3.
	Load({{"OUTSIDE", outside}, {"TRUNC", truncated}},
		yrvo::fixtures::TexturesLump({{"COMP", 4, 4, {{"OUTSIDE", 0, 0}, {"TRUNC", 0, 0}}}}),
		{{"TINY", Bytes{1, 2, 3, 4, 5}}, {"BADSINGL", outside}, {"ZERO", Bytes{0, 0, 0, 0, 0, 0, 0, 0}}});
	std::string log = Compose(0);
	EXPECT_NE(log.find("COMP: Patch column offsets go out of bounds."), std::string::npos) << log;
	// TRUNC is drawn last, so its colour 4 wins wherever its column can be read. Only column 3
	// falls back to the 3 of OUTSIDE.
	EXPECT_EQ(R_GetColumn(0, 0)[0], 4);
	EXPECT_EQ(R_GetColumn(0, 2)[0], 4); // the first patch lost its column 2
	EXPECT_EQ(R_GetColumn(0, 3)[0], 3); // the second its column 3

	log = Compose(1);
	EXPECT_NE(log.find("TINY: texture lump data is too small. Expected 8 bytes, got 5. (TINY)"), std::string::npos)
		<< log;
	// Too short even for a header, the lump gives a blank texture whose columns can still be
	// fetched: each is an empty post list.
	for (int32_t x = 0; x < texturewidth[1]; x++)
		EXPECT_EQ(*(R_GetColumn(1, x) - 3), 0xFF);

	log = Compose(2);
	EXPECT_NE(log.find("BADSINGL: Patch column offsets go out of bounds."), std::string::npos) << log;
	// Column 1 has a good offset of its own, yet it reads empty. In a single picture one bad
	// column blanks the whole texture, while in a composite only that column is lost.
	EXPECT_EQ(*(R_GetColumn(2, 1) - 3), 0xFF);

	// A header of size 0 x 0 becomes 1 x 1.
	EXPECT_EQ(texturewidth[3], 1);
	// With a width of 1, any column number wraps to the only column there is.
	EXPECT_EQ(*(R_GetColumn(3, 12345) - 3), 0xFF);
}

TEST_F(Composition, TexturesBecomeFlats)
{
	// Flats are stored row after row. In this 2 x 3 picture index 2 is the start of row 1, the
	// transparent one, and index 5 is the last pixel of row 2.
	Load({}, "", {{"GAPFLAT", SolidPatch(2, 3, 4, {1})}});
	const uint8_t *flat = R_GenerateTextureAsFlat(0);
	EXPECT_EQ(flat[0], 4);
	EXPECT_EQ(flat[2], 0xFF);
	EXPECT_EQ(flat[5], 4);
	// The second call returns the same block, so the flat is made once and kept.
	EXPECT_EQ(R_GenerateTextureAsFlat(0), flat);

	drawspandata_t ds = {};
	R_CheckFlatLength(&ds, 4096);
	// A side of 64 takes 6 bits: the shifts are 32 - 6 = 26, 26 - 6 = 20 and 16 - 6 = 10, and the
	// mask is 63 << 6 = 4032. The side of 8 below follows with 3 bits: 29, 26, 13 and 7 << 3 = 56.
	EXPECT_EQ((std::vector<uint32_t>{ds.srcwidth, ds.srcheight, ds.xshift, ds.yshift, ds.shiftup, ds.ymask}),
		(std::vector<uint32_t>{64, 64, 26, 20, 10, 4032}));
	R_CheckFlatLength(&ds, 64);
	EXPECT_EQ((std::vector<uint32_t>{ds.srcwidth, ds.srcheight, ds.xshift, ds.yshift, ds.shiftup, ds.ymask}),
		(std::vector<uint32_t>{8, 8, 29, 26, 13, 56}));
	// Sides that are powers of two are not enough: 64 x 128 is refused because the flat must be
	// square as well, and 96 x 96 because 96 is no power of two.
	for (const auto &[w, h, expected] : {std::tuple{64, 64, true}, {256, 256, true}, {64, 128, false}, {96, 96, false}})
	{
		ds.srcwidth = static_cast<uint16_t>(w);
		ds.srcheight = static_cast<uint16_t>(h);
		R_CheckPowersOfTwo(&ds);
		EXPECT_EQ(ds.powersoftwo, expected) << w << "x" << h;
	}
}

// ------------------------------------------------------------------ brightmaps

TEST_F(Composition, BrightLumpsGiveTexturesTheirBrightmaps)
{
	// The numbers are WALL01 0, WALL01BM 1, WALL02 2 and WALL02BM 3.
	Load({{"P1", StripedPatch(4, 4, 60)}, {"P2", SolidPatch(4, 4, 2)}},
		yrvo::fixtures::TexturesLump({{"WALL01", 4, 4, {{"P2", 0, 0}}}, {"WALL01BM", 4, 4, {{"P1", 0, 0}}},
			{"WALL02", 4, 4, {{"P2", 0, 0}}}, {"WALL02BM", 4, 4, {{"P1", 0, 0}, {"P2", 0, 0}}}}));
	// The first lump defines WALL01 twice and names textures that do not exist. The second points
	// WALL02 at a missing brightmap and then meets an unknown keyword. The third ends before the
	// brightmap's name.
	const std::string path = Write("bright.wad",
		WadBuilder()
			.Lump("BRIGHT",
				yrvo::fixtures::BrightLump({{"WALL01", "WALL02"}, {"WALL01", "WALL01BM"}, {"WALL02", "WALL02BM"},
					{"NOTEX", "WALL01"}, {"WALL03", "NOTBM"}}))
			.Lump("BRIGHT", std::string("texture WALL02 NOTBM textures WALL01"))
			.Lump("BRIGHT", std::string("texture WALL01"))
			.Build());
	testing::internal::CaptureStderr();
	W_InitFile(path.c_str(), false, false);
	K_InitBrightmapsPwad(Newest());
	const std::string log = testing::internal::GetCapturedStderr();
	EXPECT_NE(log.find("Loading BRIGHT from " + path + "|BRIGHT"), std::string::npos) << log;
	EXPECT_NE(log.find("Unknown keyword 'textures' found in BRIGHT lump."), std::string::npos) << log;
	EXPECT_NE(log.find("No brightmap for brightmap definition."), std::string::npos) << log;
	EXPECT_EQ(R_GetTextureBrightmap(0), 1); // the second definition in the file wins
	EXPECT_FALSE(R_TextureHasBrightmap(2)); // its brightmap name is no texture
	EXPECT_EQ(R_GetTextureBrightmap(-1), 0);

	// Sets the brightmap directly, since the definitions above have left WALL02 without one.
	R_UpdateTextureBrightmap(2, 3);
	testing::internal::CaptureStderr();
	EXPECT_EQ(R_GetBrightmapColumn(0, 1)[2], 61);
	// WALL02BM has two patches and draws a warning, but its first one is still used: colour 60
	// comes from P1, while P2 on top would have given 2.
	EXPECT_EQ(R_GetBrightmapColumn(2, 0)[0], 60);
	const std::string composite = testing::internal::GetCapturedStderr();
	EXPECT_NE(composite.find("WALL02BM: BRIGHTMAP should not be a composite texture."), std::string::npos) << composite;
}

TEST_F(Composition, BrightmapsOfHoleyTexturesFollowTheirPosts)
{
	// FIRST takes number 0, so LIT is 1 and GAPPY 2. The brightmap's only patch is one column wide
	// and holds colour 90.
	Load({{"BM", StripedPatch(1, 4, 90)}},
		"Texture FIRST, 2, 4 { Patch BM, 0, 0 }\nTexture LIT, 2, 4 { Patch BM, 0, 0 }\n",
		{{"GAPPY", SolidPatch(2, 4, 5, {1, 2})}});
	ASSERT_EQ(Name(2), "GAPPY");
	R_UpdateTextureBrightmap(2, 1);
	// The brightmap is laid out like the holey texture. From this pointer, index 0 is the pixel of
	// row 0 and 1 a padding byte; 2 to 4 are the second post's header with its length at 3, and 5
	// is the pixel of row 3.
	const uint8_t *column = R_GetBrightmapColumn(2, 0);
	EXPECT_EQ(*(column - 2), 1); // the texture's own post headers
	EXPECT_EQ(column[0], 90);
	EXPECT_EQ(column[3], 1); // second post: row 3
	EXPECT_EQ(column[5], 90);
	EXPECT_EQ(R_GetBrightmapColumn(2, 1)[0], 0xFF); // past the brightmap's width
	EXPECT_EQ(R_GetColumn(2, 0)[0], 5);             // the texture itself is untouched
}

TEST_F(Textures, SizeLimitWarningsAreGroupedByHeading)
{
	mainwads = 0;
	AddAtStartup("base.wad",
		WadBuilder().Marker("TX_START").Lump("BIGBASE", SolidPatch(1, 1, 1)).Marker("TX_END").Build());
	// Only the header's size matters for the limit.
	auto wide = [](int16_t width) {
		// Overwrites the two width bytes, low byte first: 4096 becomes 0 and 16. The lump still
		// has the data of a single column, so these textures are loaded but never composed here.
		Bytes lump = SolidPatch(1, 1, 1);
		lump[0] = static_cast<uint8_t>(width);
		lump[1] = static_cast<uint8_t>(width >> 8);
		return lump;
	};
	AddAtStartup("one.wad", WadBuilder().Marker("TX_START").Lump("HUGE1", wide(4096)).Marker("TX_END").Build());
	// 2048 is the largest size allowed, so OK stays while HUGE2 from the same file is dropped.
	AddAtStartup("two.wad",
		WadBuilder().Marker("TX_START").Lump("HUGE2", wide(3000)).Lump("OK", wide(2048)).Marker("TX_END").Build());
	testing::internal::CaptureStderr();
	R_LoadTextures();
	const std::string output = testing::internal::GetCapturedStderr();
	// Both names stand under one heading although they come from different files, so the warnings
	// are gathered during the load and printed together.
	EXPECT_NE(output.find("Texture patch size cannot be greater than 2048x2048!\nList of affected textures:\nWARNING: "
						  "HUGE1\nWARNING: HUGE2\n"),
		std::string::npos)
		<< output;
	EXPECT_EQ(R_CheckTextureNumForName("HUGE1"), -1);
	EXPECT_NE(R_CheckTextureNumForName("OK"), -1);
	testing::internal::CaptureStderr();
	// Loading has already printed the list and emptied it, so a second call has nothing left to
	// say.
	R_PrintTextureWarnings();
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Textures, TheDuplicateScanReportsRepeatedNames)
{
	// The table becomes WALL1 0, WALL1B 1, then the singles WALL1 2, FLOOR 3, WALL1 4 and wall1 5.
	// WALL1B checks that a name which merely begins like another is not taken for a repeat.
	AddAtStartup("d.wad",
		WadBuilder()
			.Lump("P", SolidPatch(1, 1, 1))
			.Lump("TEXTURES",
				std::string("Texture WALL1, 1, 1 { Patch P, 0, 0 }\nTexture wall1b, 1, 1 { Patch P, 0, 0 }"))
			.Marker("TX_START")
			.Lump("WALL1", SolidPatch(1, 1, 1))
			.Lump("FLOOR", SolidPatch(1, 1, 1))
			.Lump("WALL1", SolidPatch(1, 1, 1))
			.Lump("wall1", SolidPatch(1, 1, 1))
			.Marker("TX_END")
			.Build());
	R_LoadTextures();
	testing::internal::CaptureStderr();
	// The scan only collects its findings. The call after it prints them and clears the way for
	// the next scan.
	R_CheckTextureDuplicates(0, numtextures);
	R_PrintTextureDuplicates();
	std::string output = testing::internal::GetCapturedStderr();
	EXPECT_NE(output.find("duplicate texture 'WALL1' (TEXTURES)\n"), std::string::npos) << output;
	const std::string single = "duplicate texture 'WALL1' ('d.wad/WALL1')\n";
	std::size_t count = 0;
	for (std::size_t at = output.find(single); at != std::string::npos; at = output.find(single, at + 1))
		count++;
	// Each holder of a repeated name is listed, the first included: textures 2 and 4 give the same
	// line, and texture 0 has its own with TEXTURES as its source.
	EXPECT_EQ(count, 2u) << output;
	EXPECT_EQ(output.find("FLOOR"), std::string::npos);
	EXPECT_EQ(output.find("'wall1'"), std::string::npos); // case counts

	testing::internal::CaptureStderr();
	// A range with one texture in it cannot hold a repeat. Any line here would be left over from
	// the scan before.
	R_CheckTextureDuplicates(0, 1);
	R_PrintTextureDuplicates();
	EXPECT_EQ(testing::internal::GetCapturedStderr().find("duplicate"), std::string::npos);
}

// A scan whose findings were never printed ends with the textures it reads:
// the next set's scan starts afresh and reports nothing of the freed set.
TEST_F(Textures, FreeingTheTexturesEndsAnUnprintedDuplicateScan)
{
	AddAtStartup("d.wad",
		WadBuilder()
			.Marker("TX_START")
			.Lump("WALL1", SolidPatch(1, 1, 1))
			.Lump("WALL1", SolidPatch(1, 1, 1))
			.Marker("TX_END")
			.Build());
	R_LoadTextures();
	// Finds the two WALL1 textures and leaves the result unprinted, so there are findings pending
	// when the textures are freed.
	R_CheckTextureDuplicates(0, numtextures);
	R_FreeTextures();

	// The archive is still registered, so the same two textures come back without adding it again.
	R_LoadTextures();
	testing::internal::CaptureStderr();
	// Covers the first texture only, which has no partner in the range. A report could come only
	// from the scan made before the textures were freed.
	R_CheckTextureDuplicates(0, 1);
	R_PrintTextureDuplicates();
	EXPECT_EQ(testing::internal::GetCapturedStderr().find("duplicate"), std::string::npos);
}

} // namespace

} // namespace unity_resources_r_textures_test
