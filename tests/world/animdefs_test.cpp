/*
 * Runs ANIMDEFS text through the engine and checks the anims table it yields, then how that table
 * drives texturetranslation and the level flats. The tests pack flats and a definition text into a
 * WAD, open it, and call Build, which loads the textures before the animations because names
 * resolve to texture numbers. List then reads the table back as plain values. The engine's state
 * is global, so tests that loop over archives shut the WADs and free the textures between rounds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playsim/p_tick.h"
#include "resources/r_textures.h"
#include "resources/wad_test_util.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "support/engine_states.h"

namespace unity_world_animdefs_test
{

using wadtest::Bytes;
using wadtest::WadBuilder;

namespace
{

// Six flats A to F numbered 0 to 5, and the given ANIMDEFS text.
Bytes ArchiveWithAnimdefs(const std::string &animdefs, const char *first = "A")
{
	WadBuilder wad;
	wad.Marker("F_START");
	// The order inside the markers decides the texture numbers, so the first name is 0 and F is 5.
	// Expected values throughout the tests rest on this.
	for (const char *name : {first, "B", "C", "D", "E", "F"})
		wad.Lump(name, Bytes(4096, 1));
	wad.Marker("F_END");
	// An empty text leaves the lump out altogether, so the empty case covers an archive with no
	// definitions.
	if (!animdefs.empty())
		wad.Lump("ANIMDEFS", animdefs);
	return wad.Build();
}

struct Resolved
{
	// The range counts both ends: A to E is start 0 and numpics 5.
	int32_t start, numpics, speed;
	bool operator==(const Resolved &) const = default;
};

class Animdefs : public wadtest::WadTest
{
protected:
	uint16_t AddAtStartup(const std::string &name, const Bytes &bytes)
	{
		const std::string path = Write(name, bytes);
		// GoogleTest allows one stderr capture at a time, so this one is closed before the helper
		// returns and Build can open its own.
		testing::internal::CaptureStderr();
		const uint16_t wad = W_InitFile(path.c_str(), false, true);
		testing::internal::GetCapturedStderr();
		return wad;
	}

	// Loads the textures and the animations; returns the console output.
	static std::string Build()
	{
		testing::internal::CaptureStderr();
		R_LoadTextures();
		P_InitPicAnims();
		return testing::internal::GetCapturedStderr();
	}

	static std::vector<Resolved> List()
	{
		std::vector<Resolved> list;
		// lastanim points at the terminator, not at the last real entry, so the loop stops before
		// it and the check below looks at its end mark.
		for (const anim_t *anim = anims; anim < lastanim; anim++)
			list.push_back({anim->starttexture, anim->numpics, anim->speed});
		EXPECT_EQ(lastanim->kind, 255);
		return list;
	}
};

TEST_F(Animdefs, DefinitionsResolveToRunsOfTextures)
{
	struct Case
	{
		const char *text;
		std::vector<Resolved> expected;
	};
	// Keywords and names match in either case, and an unknown start name drops its own definition
	// while the next one still resolves.
	const Case cases[] = {
		{"", {}},
		{"TEXTURE A RANGE E TICS 8\n", {{0, 5, 8}}},
		{"texture b range c tics 3", {{1, 2, 3}}},
		{"TEXTURE OPTIONAL B RANGE D TICS 2\n", {{1, 3, 2}}},
		{"TEXTURE A ALLOWDECALS RANGE B TICS 1\n", {{0, 2, 1}}},
		{"TEXTURE A RANGE B TICS +7\n", {{0, 2, 7}}},
		{"TEXTURE NOPE RANGE B TICS 2\nTEXTURE C RANGE D TICS 4\n", {{2, 2, 4}}},
		// Only the first definition of a line counts.
		{"TEXTURE A RANGE B TICS 2 TEXTURE C RANGE D TICS 4\n", {{0, 2, 2}}},
		// A blank line reads the next definition twice; the repeat is ignored.
		{"\n\nTEXTURE A RANGE C TICS 5\nTEXTURE A RANGE F TICS 9\n", {{0, 3, 5}}},
		{"TEXTURE A RANGE B TICS 2\nTEXTURE D RANGE F TICS 6", {{0, 2, 2}, {3, 3, 6}}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.text);
		AddAtStartup("base.wad", ArchiveWithAnimdefs(c.text));
		Build();
		EXPECT_EQ(List(), c.expected);
		// Without this the next round would add its archive behind the old ones, and both the
		// texture numbers and the newest definition could come from a mix of them.
		W_Shutdown();
		R_FreeTextures();
	}
}

TEST_F(Animdefs, MistakesInStartupArchivesAreFatal)
{
	struct Case
	{
		const char *text;
		const char *message;
	};
	// The messages are regular expressions for EXPECT_DEATH, hence the escaped parentheses.
	// 2147483648 is one above the largest int32_t.
	const Case cases[] = {
		{"TEXTURE C RANGE A TICS 2", "P_InitPicAnims: bad cycle from C to A"},
		{"TEXTURE B RANGE B TICS 2", "P_InitPicAnims: bad cycle from B to B"},
		{"TEXTURE A RANGE B TICS 0", "Expected a positive integer for \"A\"'s animation speed, got \"0\""},
		{"TEXTURE A RANGE B TICS -3", "Expected a positive integer for \"A\"'s animation speed, got \"-3\""},
		{"TEXTURE A RANGE B TICS 8x", "Expected a positive integer for \"A\"'s animation speed, got \"8x\""},
		{"TEXTURE A RANGE B TICS 2147483648", "got \"2147483648\""},
		{"TEXTURE A RANGE B TICS", "Unexpected end of file where \"A\"'s animation speed should be"},
		{"TEXTURE OPTIONAL RANGE B TICS 2", "\"OPTIONAL\" is a keyword; you cannot use it as the startname"},
		{"TEXTURE A RANGE B ALLOWDECALS TICS 2",
			"Expected \"TICS\" in animation definition for \"A\", got \"ALLOWDECALS\""},
		// A definition must stand on one line: the next line's first word is read as a keyword.
		{"TEXTURE A RANGE B\nTICS 2", "Expected \"TEXTURE\", got \"TICS\""},
		{"TEXTURE A\nRANGE B TICS 2", "Expected \"TEXTURE\", got \"RANGE\""},
		{"TEXTURE A RANGE B", "Unexpected end of file where \"A\"'s \"TICS\" should be"},
		{"TEXTURE A", "Unexpected end of file where \"RANGE\" after \"A\"'s startname should be"},
		{"TEXTURE A RANGE", "Unexpected end of file where \"A\"'s end texture/flat name should be"},
		{"FLAT A RANGE B TICS 2", "FLats are no longer supported by Quelvarine"},
		{"OSCILLATE", "\"OSCILLATE\" \\(the animation plays in reverse"},
		{"TEXTURE A PIC 1 TICS 2", "\"PIC\" \\(specific frames instead of a consecutive range\\)"},
		{"TEXTURE A RANGE B RAND 1 2", "\"RAND\" \\(random duration per frame\\)"},
		{"TEXTURE A RANGE B TICS 2\nWALL", "Expected \"TEXTURE\", got \"WALL\""},
		{"TEXTURE LONGERTHAN8 RANGE B TICS 2", "lump name \"LONGERTHAN8\" exceeds 8 characters"},
		{"TEXTURE A RANGE LONGERTHAN8 TICS 2", "lump name \"LONGERTHAN8\" exceeds 8 characters"},
		{"TEXTURE", "Unexpected end of file where start texture/flat name should be"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.text);
		AddAtStartup("base.wad", ArchiveWithAnimdefs(c.text));
		// The two loaders are called directly because Build captures stderr and would hide the
		// message from the death test. The statement runs in a child process, so the parent keeps
		// its archive open and has to close it itself.
		EXPECT_DEATH(
			{
				R_LoadTextures();
				P_InitPicAnims();
			},
			c.message);
		W_Shutdown();
		R_FreeTextures();
	}
}

TEST_F(Animdefs, EachTextureOfARunShowsThePicturesAfterIt)
{
	AddAtStartup("base.wad", ArchiveWithAnimdefs("TEXTURE A RANGE E TICS 8\n"));
	Build();
	struct Case
	{
		uint32_t time;
		int32_t a, e, f;
	};
	// The picture is start + (time / 8 + place) % 5. At time 16, A shows 2 and E, at place 4,
	// shows (2 + 4) % 5 = 1; at time 40 the cycle is back at its start. F lies outside the run and
	// keeps its own number.
	for (Case c :
		{Case{0, 0, 4, 5}, Case{7, 0, 4, 5}, Case{8, 1, 0, 5}, Case{15, 1, 0, 5}, Case{16, 2, 1, 5}, Case{40, 0, 4, 5}})
	{
		yrvo::test::AtLevelTime(c.time);
		P_AnimatePics();
		EXPECT_EQ(texturetranslation[0], c.a) << c.time;
		EXPECT_EQ(texturetranslation[4], c.e) << c.time;
		EXPECT_EQ(texturetranslation[5], c.f) << c.time;
	}
}

TEST_F(Animdefs, TheNewestArchiveDefinesAStartName)
{
	AddAtStartup("base.wad", ArchiveWithAnimdefs("TEXTURE A RANGE B TICS 2\n"));
	// This archive has no flats, so its A and D resolve to those of the first one.
	AddAtStartup("addon.wad", WadBuilder().Lump("ANIMDEFS", std::string("TEXTURE A RANGE D TICS 9\n")).Build());
	Build();
	EXPECT_EQ(List(), (std::vector<Resolved>{{0, 4, 9}}));
}

TEST_F(Animdefs, AMistakeInAnArchiveAddedLaterDropsOnlyThatLump)
{
	AddAtStartup("base.wad", ArchiveWithAnimdefs("TEXTURE A RANGE B TICS 2\n"));
	// The first lump's valid line for C is lost with the bad one for E, and the second lump fails
	// on its reversed range.
	Add("late.wad",
		WadBuilder()
			.Lump("ANIMDEFS", std::string("TEXTURE C RANGE D TICS 3\nTEXTURE E RANGE F TICS 0\n"))
			.Lump("ANIMDEFS", std::string("TEXTURE D RANGE C TICS 3\n"))
			.Build());
	const std::string output = Build();
	EXPECT_NE(output.find("Expected a positive integer for \"E\"'s animation speed, got \"0\""), std::string::npos)
		<< output;
	EXPECT_NE(output.find("P_InitPicAnims: bad cycle from D to C"), std::string::npos) << output;
	EXPECT_NE(output.find("late.wad|ANIMDEFS"), std::string::npos) << output;
	EXPECT_EQ(List(), (std::vector<Resolved>{{0, 2, 2}}));
}

TEST_F(Animdefs, LevelFlatsInARunAnimateFromTheirPlaceInIt)
{
	AddAtStartup("base.wad", ArchiveWithAnimdefs("TEXTURE B RANGE D TICS 4\n"));
	Build();
	levelflat_t flats[3] = {};
	std::snprintf(flats[0].name, sizeof(flats[0].name), "C");
	flats[0].type = LEVELFLAT_TEXTURE;
	flats[0].texturenum = 2;
	flats[1] = flats[0];
	flats[1].type = LEVELFLAT_FLAT; // only texture level flats take part
	flats[2] = flats[0];
	flats[2].texturenum = 5;
	for (levelflat_t &flat : flats)
		flat.basetexturenum = -1;
	levelflats = flats;
	numlevelflats = 3;

	P_SetupLevelFlatAnims();
	EXPECT_EQ(flats[0].basetexturenum, 1);
	EXPECT_EQ(flats[0].animseq, 1);
	EXPECT_EQ(flats[0].numpics, 3);
	EXPECT_EQ(flats[0].speed, 4);
	EXPECT_EQ(flats[1].basetexturenum, -1);
	EXPECT_EQ(flats[2].basetexturenum, -1);

	// C sits at place 1 of a run starting at 1. At time 4 it shows 1 + (4 / 4 + 1) % 3 = 3, and at
	// time 8 it wraps to 1.
	for (auto [time, shown] : {std::pair{0u, 2}, {3u, 2}, {4u, 3}, {8u, 1}, {12u, 2}})
	{
		yrvo::test::AtLevelTime(time);
		P_AnimatePics();
		EXPECT_EQ(flats[0].texturenum, shown) << time;
		EXPECT_EQ(flats[2].texturenum, 5) << time;
	}
	// levelflats points at a local array, so it must be cleared before that array goes out of
	// scope.
	levelflats = nullptr;
	numlevelflats = 0;
}

TEST_F(Animdefs, ARunAcrossArchivesStopsTheLoad)
{
	// Numbers above 0xFFFF need that many textures: every slot shows one of two.
	AddAtStartup("base.wad", ArchiveWithAnimdefs(""));
	Build();
	texture_t start{}, end{};
	std::snprintf(start.name, sizeof(start.name), "A");
	std::snprintf(end.name, sizeof(end.name), "B");
	std::vector<texture_t *> many(0x10003, &start);
	// The run goes from 0xFFFF to 0x10002, four pictures whose end numbers differ above the low 16
	// bits.
	many[0x10002] = &end;
	texture_t **saved = textures;
	textures = many.data();

	// The replacement outlives this test, so it is again allocated with new[] to match the
	// delete[] used here.
	delete[] anims;
	anims = new anim_t[2]{};
	anims[0] = {1, 0x10002, 0xFFFF, 4, 4, 0, 0};
	anims[1].kind = 255;
	lastanim = &anims[1];
	EXPECT_DEATH(P_SetupLevelFlatAnims(), "AnimatedFlat start A not in same wad as end B");
	textures = saved;
}

} // namespace

} // namespace unity_world_animdefs_test
