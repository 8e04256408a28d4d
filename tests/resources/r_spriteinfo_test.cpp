// SPRTINFO lumps: pivots, axes and brightmaps per frame for sprites and for
// the animation sets of skins, their warnings and refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "skin_test_util.h"

namespace unity_resources_r_spriteinfo_test
{

using namespace skintest;
using testing::HasSubstr;
using testing::Not;

namespace
{

// Positions in a skin's sprinfo array of the two sets that the texts below call STIN and SLWN. The
// tests pass them to Skin().
constexpr int32_t SPR2_STIN = 0, SPR2_SLWN = 7;

class SpriteInfo : public SkinTest
{
protected:
	// Two skins, then the SPRTINFO text as an add-on; returns the output.
	std::string Read(const std::string &text)
	{
		// Only the first Read of a test adds the skins, so alpha keeps number 0 and beta number 1
		// however many lumps follow. A test that has loaded skins of its own gets neither.
		if (numskins == 0)
		{
			WadBuilder skinsfile;
			AddSkin(skinsfile, "name = alpha\n");
			AddSkin(skinsfile, "name = beta\n");
			AddSkins("skins.wad", skinsfile.Build());
		}
		// The count of loaded files is part of the name, so a second Read in the same test writes
		// a new file once the first has been added.
		return AddSkins("info" + std::to_string(numwadfiles) + ".wad", WadBuilder().Lump("SPRTINFO", text).Build());
	}

	// Indexes both arrays unchecked, so a test calls it after Read or AddSkins has filled the
	// skins.
	static const spriteinfo_t &Skin(int32_t skin, int32_t set) { return skins[skin].sprinfo[set]; }
};

TEST(SpriteFrames, FrameCharactersNumberTheSixtyFourFrames)
{
	// A character's position in this string is its expected frame number: A is 0, Z 25, 0 is 26, a
	// is 36, z 61, ! is 62 and @ is 63.
	const std::string frames = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz!@";
	for (std::size_t i = 0; i < frames.size(); i++)
		EXPECT_EQ(R_SpriteFrameNumber(frames[i]), static_cast<int32_t>(i)) << frames[i];
	// Several of these sit right beside an accepted range in ASCII: [ follows Z, the backquote
	// precedes a, { follows z and ? precedes @. The last is A with its top bit set, which is
	// negative where char is signed.
	for (char c : {'#', '[', '`', '{', '?', ' ', '\0', '\xc1'})
		EXPECT_EQ(R_SpriteFrameNumber(c), -1) << static_cast<int>(c);
}

TEST_F(SpriteInfo, FramesSetPivotsAndTheirAvailableBits)
{
	// Keywords appear in both cases on purpose. FRAME B is followed directly by another FRAME,
	// which shows that the block in braces may be left out.
	Read("SPRITE play { FRAME A { XPIVOT 10 YPIVOT 20 brightmap GLOWPLAY } FRAME B\n"
		 "FRAME ! { ypivot -5 } frame @ { rotaxis yaw } }");
	const spriteinfo_t &info = spriteinfo[SPR_PLAY];
	EXPECT_EQ(info.pivot[0].x, 10);
	EXPECT_EQ(info.pivot[0].y, 20);
	EXPECT_TRUE(info.Has(0));
	EXPECT_STREQ(info.brightmap[0], "GLOWPLAY");
	EXPECT_EQ(info.pivot[1].x, SPRINFO_NOT_GIVEN);
	EXPECT_FALSE(info.Has(1)) << "FRAME B without a block applies no pivot";
	EXPECT_EQ(info.pivot[62].y, -5);
	EXPECT_TRUE(info.Has(62));
	EXPECT_EQ(info.pivot[63].rotaxis, 2);
	// An axis alone does not make a pivot available: Has() turns true only for frames that were
	// given XPIVOT or YPIVOT.
	EXPECT_FALSE(info.Has(63));
	EXPECT_FALSE(spriteinfo[SPR_THOK].Has(0));
}

TEST_F(SpriteInfo, EverySpriteAndAxisWords)
{
	// The star fills the record of each sprite first, then the definition of THOK replaces one of
	// them. The axis words map to roll 0, pitch 1 and yaw 2.
	Read("SPRITE * { DEFAULT { ROTAXIS PITCH } }\nSPRITE THOK { FRAME C { ROTAXIS roll XPIVOT 70000 } FRAME D { "
		 "ROTAXIS sideways } }");
	// The first sprite, one from the middle and the last one stand for the whole table.
	for (int32_t sprite : {0, int32_t{SPR_PLAY}, NUMSPRITES - 1})
	{
		EXPECT_EQ(spriteinfo[sprite].pivot[SPRINFO_DEFAULT_PIVOT].rotaxis, 1);
		EXPECT_FALSE(spriteinfo[sprite].Has(SPRINFO_DEFAULT_PIVOT));
	}
	EXPECT_EQ(spriteinfo[SPR_THOK].pivot[2].rotaxis, 0);
	// 70000 - 65536 = 4464 is what remains in 16 bits. The number wraps and is neither clamped nor
	// refused.
	EXPECT_EQ(spriteinfo[SPR_THOK].pivot[2].x, static_cast<int16_t>(70000)) << "pivots are 16-bit values";
	EXPECT_EQ(spriteinfo[SPR_THOK].pivot[3].rotaxis, 0) << "an unknown axis word leaves the axis";
	EXPECT_EQ(spriteinfo[SPR_THOK].pivot[SPRINFO_DEFAULT_PIVOT].rotaxis, 0)
		<< "the later definition replaced the record";
}

TEST_F(SpriteInfo, TheLaterLumpReplacesTheWholeRecord)
{
	Read("SPRITE PLAY { FRAME A { XPIVOT 1 } FRAME B { XPIVOT 2 } }");
	// Frames are not merged across lumps: naming PLAY again clears frames A and B although the new
	// text mentions only C.
	Read("SPRITE PLAY { FRAME C { XPIVOT 3 } }");
	EXPECT_FALSE(spriteinfo[SPR_PLAY].Has(0));
	EXPECT_FALSE(spriteinfo[SPR_PLAY].Has(1));
	EXPECT_EQ(spriteinfo[SPR_PLAY].pivot[2].x, 3);
}

// Each broken text warns with its message and keeps what was applied before it.
TEST_F(SpriteInfo, SyntaxErrorsWarnAndEndTheLump)
{
	// The rows walk through the grammar from the outside in, breaking off or putting a wrong token
	// at one point after another.
	const struct
	{
		const char *text;
		const char *warning;
		bool atend; // the error is the end of the lump
	} cases[] = {
		{"SPRITE", "Unexpected end of file where sprite name should be", true},
		{"SPRITE PLY { }", "Sprite name \"PLY\" isn't 4 characters long", false},
		{"SPRITE PLAYS { }", "Sprite name \"PLAYS\" isn't 4 characters long", false},
		{"SPRITE ABCD { }", "Unknown sprite name \"ABCD\"", false},
		{"SPRITE2 ABCD { }", "Unknown sprite2 name \"ABCD\"", false},
		{"SPRITE PLAY", "Unexpected end of file where open curly brace for sprite \"PLAY\" should be", true},
		{"SPRITE PLAY FRAME", "Expected \"{\" for sprite \"PLAY\", got \"FRAME\"", false},
		{"SPRITE PLAY {", "Unexpected end of file where definition for sprite \"PLAY\" should be", true},
		{"SPRITE PLAY { FRAME", "Unexpected end of file where sprite frame should be", true},
		{"SPRITE PLAY { FRAME AB { }", "Invalid frame \"AB\"", false},
		{"SPRITE PLAY { FRAME % { }", "Invalid frame \"%\"", false},
		{"SPRITE PLAY { FRAME A", "Missing sprite info", true},
		{"SPRITE PLAY { FRAME A {", "Unexpected end of file where sprite info should be", true},
		{"SPRITE PLAY { FRAME A { XPIVOT 3", "Unexpected end of file where sprite info or right curly brace should be",
			true},
		{"SPRITE PLAY { FRAME A { XPIVOT", "Unexpected end of file where sprite info or right curly brace should be",
			true},
		{"SPRITE PLAY { FRAME A { }",
			"Unexpected end of file where sprite info or right curly brace for sprite \"PLAY\"", true},
		{"SPRITE PLAY { SKIN alpha }", "\"SKIN\" token found outside of a sprite2 definition", false},
		{"SPRITE PLAY { WOBBLE }", "Unknown keyword \"WOBBLE\" in sprite PLAY", false},
		{"SPRITE2 STIN { FRAME A { XPIVOT 5 } }", "No skins specified in this sprite2 definition", false},
		{"PICTURE PLAY { }", "Unknown keyword \"PICTURE\"", false},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.text);
		// Text after a row that ends too early would supply the missing token: "SPRITE" followed
		// by the tail would take the next word as its name. Only rows with a wrong token get a
		// tail.
		const std::string tail = c.atend ? "" : "\nSPRITE THOK { FRAME B { XPIVOT 1 } }";
		// Each round defines THOK anew, which replaces its whole record, so frame B could show up
		// only if this round's tail had been read.
		const std::string output = Read(std::string("SPRITE THOK { FRAME A { XPIVOT 9 } }\n") + c.text + tail);
		EXPECT_THAT(output, HasSubstr(std::string("Error parsing SPRTINFO lump: ") + c.warning));
		EXPECT_TRUE(spriteinfo[SPR_THOK].Has(0)) << "the definition before the error stays";
		EXPECT_FALSE(spriteinfo[SPR_THOK].Has(1)) << "the one after it is not read";
	}
}

TEST_F(SpriteInfo, SkinSetsOfListedOrAllSkins)
{
	// The order matters. The star with SKIN alpha replaces alpha's STIN set as well, while beta
	// keeps the one from the first line; the last line then replaces SLWN in both skins. "Beta"
	// finds the skin beta, so case is ignored.
	Read("SPRITE2 STIN { SKIN Beta FRAME A { XPIVOT 4 } }\n"
		 "SPRITE2 * { SKIN alpha DEFAULT { YPIVOT 8 } }\n"
		 "SPRITE2 SLWN { SKIN * SKIN alpha FRAME Z { XPIVOT 6 } }");
	EXPECT_EQ(Skin(1, SPR2_STIN).pivot[0].x, 4);
	EXPECT_FALSE(Skin(0, SPR2_STIN).Has(0));
	EXPECT_EQ(Skin(0, SPR2_STIN).pivot[SPRINFO_DEFAULT_PIVOT].y, 8);
	// Set 33 is named nowhere in the text, so alpha can have its value only through the star, and
	// beta must have none.
	EXPECT_EQ(Skin(0, 33).pivot[SPRINFO_DEFAULT_PIVOT].y, 8);
	EXPECT_FALSE(Skin(1, 33).Has(SPRINFO_DEFAULT_PIVOT));
	EXPECT_EQ(Skin(0, SPR2_SLWN).pivot[25].x, 6) << "\"*\" with a name after it still means every skin";
	EXPECT_EQ(Skin(1, SPR2_SLWN).pivot[25].x, 6);
}

TEST_F(SpriteInfo, AnAddOnNamingAnUnknownSkinIsRefusedWhole)
{
	// The PLAY definition comes first and is valid. An unknown skin withdraws it too, unlike the
	// syntax errors above, which leave earlier definitions in force.
	const std::string output = Read(
		"SPRITE PLAY { FRAME A { XPIVOT 1 } }\nSPRITE2 STIN { SKIN alpha SKIN nobody FRAME A { XPIVOT 2 } }");
	EXPECT_THAT(output, HasSubstr("Error parsing SPRTINFO lump: Unknown skin \"nobody\""));
	EXPECT_FALSE(spriteinfo[SPR_PLAY].Has(0)) << "nothing of the refused lump is applied";
	// Text that ends where a skin name belongs is refused in the same way, so PLAY stays untouched
	// here as well.
	const std::string missing = Read("SPRITE PLAY { FRAME A { XPIVOT 1 } }\nSPRITE2 STIN { SKIN");
	EXPECT_THAT(missing, HasSubstr("Unexpected end of file where skin frame should be"));
	EXPECT_FALSE(spriteinfo[SPR_PLAY].Has(0));
}

TEST_F(SpriteInfo, ABaseFileNamingAnUnknownSkinIsFatal)
{
	// In this style googletest starts the test program afresh for the child instead of carrying on
	// from a fork, which matters if other threads are running.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(LoadBase("base.wad", WadBuilder().Lump("SPRTINFO", "SPRITE2 STIN { SKIN ghost }").Build()),
		testing::ExitedWithCode(255), "Error parsing SPRTINFO lump: Unknown skin \"ghost\"");
}

TEST_F(SpriteInfo, MoreThan255SkinsInOneDefinitionFailIt)
{
	WadBuilder many;
	// Filling the skin table first also keeps Read from adding alpha and beta, for which there
	// would be no room.
	for (int32_t i = 0; i < MAXSKINS; i++)
		AddSkin(many, "name = k" + std::to_string(i) + "\n");
	AddSkins("many.wad", many.Build());
	ASSERT_EQ(numskins, MAXSKINS);
	std::string all = "SPRITE2 STIN {";
	for (int32_t i = 0; i < MAXSKINS; i++)
		all += " SKIN k" + std::to_string(i);
	Read(all + " FRAME A { XPIVOT 1 } }");
	EXPECT_TRUE(Skin(0, SPR2_STIN).Has(0));
	EXPECT_TRUE(Skin(254, SPR2_STIN).Has(0));
	// The list already names each skin once, so the repeated k0 is entry 256. Repeats count
	// towards the limit, and frame B is not applied.
	const std::string output = Read(all + " SKIN k0 FRAME B { XPIVOT 1 } }");
	EXPECT_THAT(output, HasSubstr("Error parsing SPRTINFO lump: More than 255 skins listed for sprite \"STIN\""));
	EXPECT_FALSE(Skin(0, SPR2_STIN).Has(1));
}

TEST_F(SpriteInfo, BrightmapNamesOutliveRedefinitions)
{
	Read("SPRITE PLAY { FRAME A { BRIGHTMAP GLOWA } }\nSPRITE THOK { FRAME A { BRIGHTMAP GLOWA } }");
	const char *shared = spriteinfo[SPR_PLAY].brightmap[0];
	// Comparing addresses, not text: equal names share one stored string.
	EXPECT_EQ(shared, spriteinfo[SPR_THOK].brightmap[0]);
	Read("SPRITE PLAY { FRAME A { BRIGHTMAP OTHER } }\nSPRITE THOK { FRAME B }");
	// Both records that held this pointer have been replaced by now, yet the string must still be
	// readable, since other code may have kept the pointer.
	EXPECT_STREQ(shared, "GLOWA");
	EXPECT_STREQ(spriteinfo[SPR_PLAY].brightmap[0], "OTHER");
	EXPECT_EQ(spriteinfo[SPR_THOK].brightmap[0], nullptr);
}

TEST_F(SpriteInfo, LumpsNamedSprPrefixAreReadToo)
{
	// An empty lump is enough to get the two skins loaded before the archive is added.
	Read("");
	const Bytes pk3 = Pk3Builder()
						  .File("SPR_PLAY.txt", "SPRITE PLAY { FRAME A { XPIVOT 7 } }")
						  .File("spr_thok", "SPRITE THOK { FRAME A { XPIVOT 7 } }")
						  .Build();
	AddSkins("prefix.pk3", pk3);
	EXPECT_TRUE(spriteinfo[SPR_PLAY].Has(0));
	EXPECT_FALSE(spriteinfo[SPR_THOK].Has(0)) << "the prefix is matched in its case";
}

} // namespace

} // namespace unity_resources_r_spriteinfo_test
