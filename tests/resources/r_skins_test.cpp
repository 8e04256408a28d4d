// Loading skins: S_SKIN keys, names and their clashes, sprite ranges,
// P_SKIN patches, skin sounds, the table limit and the refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "info/info_colors.h"
#include "render/r_draw.h"
#include "skin_test_util.h"

namespace unity_resources_r_skins_test
{

using namespace skintest;
using testing::HasSubstr;
using testing::Not;

namespace
{

// The extra keys come after the name. That order counts, because a realname read after the name
// replaces the one derived from it.
std::string SkinText(const std::string &name, const std::string &extra = {})
{
	return "name = " + name + "\n" + extra;
}

// The lump holds no key at all, so each value checked here is one the loader fills in before it
// reads any text. The name is built from the skin's number.
TEST_F(SkinTest, DefaultsFillWhatTheLumpLeavesOut)
{
	WadBuilder wad;
	AddSkin(wad, "# nothing but a comment\n");
	const std::string output = AddSkins("one.wad", wad.Build());
	ASSERT_EQ(numskins, 1);
	const skin_t &skin = skins[0];
	EXPECT_STREQ(skin.name, "skin 0");
	EXPECT_STREQ(skin.realname, "Someone");
	EXPECT_EQ(skin.kartspeed, 5);
	EXPECT_EQ(skin.kartweight, 5);
	EXPECT_EQ(skin.starttranscolor, 96);
	EXPECT_EQ(skin.prefcolor, 55);
	EXPECT_EQ(skin.supercolor, 116);
	EXPECT_EQ(skin.prefoppositecolor, 0);
	EXPECT_EQ(skin.highresscale, FRACUNIT);
	EXPECT_EQ(skin.wadnum, Newest());
	EXPECT_EQ(skin.namehash, quickncasehash("skin 0", SKINNAMESIZE));
	// Without a sound key a skin uses the shared sounds and claims no slot of its own.
	EXPECT_EQ(skin.soundsid[SKSTHOK], 19);
	EXPECT_EQ(S_sfx[skin.soundsid[SKSKTALK]].skinsound, SKSKTALK);
	EXPECT_STREQ(S_sfx[skin.soundsid[SKSKPOWR]].name, "kgloat");
	EXPECT_THAT(output, HasSubstr("Added skin 'skin 0'"));
	// The list for the forced skin starts with Off, so skin n sits at n + 1 with value n, and an
	// entry with a null name ends it.
	EXPECT_STREQ(Forceskin_cons_t[0].name, "Off");
	EXPECT_EQ(Forceskin_cons_t[1].value, 0);
	EXPECT_STREQ(Forceskin_cons_t[1].name, "skin 0");
	EXPECT_EQ(Forceskin_cons_t[2].name, nullptr);
}

TEST_F(SkinTest, StatisticsKeepTheirLowByteClampedToOneToNine)
{
	// The number is cut to its low byte before it is clamped. So 256 becomes 0 and then 1, -1
	// becomes 255 and then 9, and 263 becomes 7, while 12 is simply clamped to 9.
	const struct
	{
		const char *value;
		uint8_t expected;
	} cases[] = {{"0", 1}, {"1", 1}, {"7", 7}, {"12", 9}, {"256", 1}, {"-1", 9}, {"263", 7}};
	WadBuilder wad;
	// One key is written with an equals sign and the other with a space, since both forms have to
	// read alike.
	for (const auto &c : cases)
		AddSkin(wad, std::string("kartspeed = ") + c.value + "\nkartweight " + c.value + "\n");
	AddSkins("stats.wad", wad.Build());
	ASSERT_EQ(numskins, static_cast<int32_t>(std::size(cases)));
	for (int32_t i = 0; i < numskins; i++)
	{
		SCOPED_TRACE(cases[i].value);
		EXPECT_EQ(skins[i].kartspeed, cases[i].expected);
		EXPECT_EQ(skins[i].kartweight, cases[i].expected);
	}
}

// The flags key first sets MACHINE and leaves IRONMAN off, so each value is tried on a bit that is
// set and on one that is clear. A word that is not a yes, such as maybe, clears the bit. BADNIK is
// not named again and has to survive in each case.
TEST_F(SkinTest, FlagKeysSetOrClearTheirBitOnly)
{
	const struct
	{
		const char *value;
		bool set;
	} cases[] = {{"yes", true}, {"true", true}, {"1", true}, {"Y", true}, {"no", false}, {"false", false}, {"0", false},
		{"maybe", false}};
	WadBuilder wad;
	for (const auto &c : cases)
		AddSkin(wad, std::string("flags = SF_BADNIK|SF_MACHINE\nMACHINE = ") + c.value + "\nironman " + c.value + "\n");
	AddSkins("flags.wad", wad.Build());
	ASSERT_EQ(numskins, static_cast<int32_t>(std::size(cases)));
	for (int32_t i = 0; i < numskins; i++)
	{
		SCOPED_TRACE(cases[i].value);
		const uint32_t bits = cases[i].set ? SF_MACHINE | SF_IRONMAN : 0;
		EXPECT_EQ(skins[i].flags, SF_BADNIK | bits);
	}
}

// The first skin has values that can be read, with an empty rival in the middle that is skipped
// and a start colour of 300 that keeps its low byte, 44. The second has unknown names, which fall
// back to the defaults, and more rivals than the three checked places.
TEST_F(SkinTest, PatchableKeysReadTheirValues)
{
	WadBuilder wad;
	AddSkin(wad,
		"rivals = Alpha,,beta\nstartcolor = 300\nprefcolor = 3\nprefoppositecolor = NoSuchColour\n"
		"supercolor = Gold\nhighresscale = 0.5\nfollowitem = 2\n");
	AddSkin(wad, "rivals = a,b,c,d\nsupercolor = Nothing\nprefcolor Nothing\nfollowitem = 99999\n");
	const std::string output = AddSkins("keys.wad", wad.Build());
	ASSERT_EQ(numskins, 2);
	EXPECT_STREQ(skins[0].rivals[0], "alpha");
	EXPECT_STREQ(skins[0].rivals[1], "beta");
	EXPECT_STREQ(skins[0].rivals[2], "");
	EXPECT_EQ(skins[0].starttranscolor, 300 & 0xFF);
	EXPECT_EQ(skins[0].prefcolor, 3);
	EXPECT_EQ(skins[0].prefoppositecolor, 55);
	// An unknown colour name gives 0. Without this check the next comparison could pass with 0 on
	// both sides.
	ASSERT_NE(R_GetColorByName("Super Gold 1"), 0);
	// The key gives only the base name, Gold, and the loader finds the first shade of that super
	// colour from it.
	EXPECT_EQ(skins[0].supercolor, R_GetColorByName("Super Gold 1"));
	EXPECT_EQ(skins[0].highresscale, FRACUNIT / 2);
	EXPECT_EQ(skins[0].followitem, 2);

	EXPECT_STREQ(skins[1].rivals[2], "c");
	EXPECT_EQ(skins[1].supercolor, 116);
	EXPECT_EQ(skins[1].prefcolor, 55);
	EXPECT_EQ(skins[1].followitem, 0) << "an object type outside the table keeps the old value";
	EXPECT_THAT(output, HasSubstr("follow item '99999' is not an object type"));
}

// A name is stored in lower case, and the real name derived from it turns underscores into spaces:
// Big_Wheel gives big_wheel and "big wheel". A realname read earlier is not overwritten by the
// name, and one read later replaces the derived one.
TEST_F(SkinTest, RealnameComesFromNameUnlessGivenBeforeIt)
{
	WadBuilder wad;
	AddSkin(wad, "name = Big_Wheel\n");
	AddSkin(wad, "realname = The_Boss\nname = second_one\n");
	AddSkin(wad, "name = third\nrealname = Named_Later\n");
	AddSkins("names.wad", wad.Build());
	ASSERT_EQ(numskins, 3);
	EXPECT_STREQ(skins[0].name, "big_wheel");
	EXPECT_STREQ(skins[0].realname, "big wheel");
	EXPECT_STREQ(skins[1].name, "second_one");
	EXPECT_STREQ(skins[1].realname, "The Boss");
	EXPECT_STREQ(skins[2].realname, "Named Later");
}

// A taken name gets the skin's own number added. Skin 2 asks for BOLT, which clashes without
// regard to case, and bolt2 is taken as well, so it stays "skin 2". Skin 3 asks for bolt and gets
// bolt3.
TEST_F(SkinTest, ClashingNamesTakeTheirNumberOrKeepTheDefault)
{
	WadBuilder first;
	AddSkin(first, SkinText("bolt"));
	AddSkin(first, SkinText("bolt2"));
	AddSkins("first.wad", first.Build());
	WadBuilder second;
	AddSkin(second, SkinText("BOLT"));
	AddSkin(second, SkinText("bolt"));
	AddSkins("second.wad", second.Build());
	ASSERT_EQ(numskins, 4);
	EXPECT_STREQ(skins[2].name, "skin 2") << "bolt2 is taken, so the default name stays";
	EXPECT_STREQ(skins[3].name, "bolt3");
	EXPECT_EQ(Skin("Bolt3"), 3);
	EXPECT_EQ(Skin("nobody"), -1);
}

// A refused name does not refuse the skin: it is still loaded, under its default name. That is why
// all the bad entries count in numskins and why the index into the list is also the skin's number.
// A single dot inside a name is allowed, as the last skin shows.
TEST_F(SkinTest, NamesThatCouldLeaveAFolderAreRefused)
{
	const char *const bad[] = {"../evil", "a/b", "a\\b", "x..y", "what?", "..", "."};
	WadBuilder wad;
	for (const char *name : bad)
		AddSkin(wad, SkinText(name));
	AddSkin(wad, SkinText("fine-name.v2"));
	const std::string output = AddSkins("paths.wad", wad.Build());
	ASSERT_EQ(numskins, static_cast<int32_t>(std::size(bad)) + 1);
	for (int32_t i = 0; i < static_cast<int32_t>(std::size(bad)); i++)
	{
		SCOPED_TRACE(bad[i]);
		EXPECT_EQ(std::string(skins[i].name), "skin " + std::to_string(i));
		EXPECT_THAT(output, HasSubstr(std::string("R_AddSkins: invalid skin name '") + bad[i] + "' in S_SKIN lump #"));
	}
	EXPECT_STREQ(skins[std::size(bad)].name, "fine-name.v2");
}

// Lumps count from 0 in the order added, so first is lump 0, its frames are 1 and 2, second is 3
// and its eight rotations are 4 to 11. A skin takes sprites up to the next S_SKIN or P_SKIN lump
// or an empty lump, whichever comes first.
TEST_F(SkinTest, SpriteRangesEndAtTheNextSkinOrAnEmptyLump)
{
	WadBuilder wad;
	wad.Lump("S_SKIN", SkinText("first"))
		.Lump("STINA0", Sprite())
		.Lump("STINB0", Sprite())
		.Lump("S_SKIN", SkinText("second"))
		.Lump("STINA1", Sprite())
		.Lump("STINA2", Sprite())
		.Lump("STINA3", Sprite())
		.Lump("STINA4", Sprite())
		.Lump("STINA5", Sprite())
		.Lump("STINA6", Sprite())
		.Lump("STINA7", Sprite())
		.Lump("STINA8", Sprite())
		.Lump("SLWNA0", Sprite())
		.Marker("EMPTY")
		.Lump("DRLNA0", Sprite())
		.Lump("S_SKIN", SkinText("third"))
		.Lump("STINA0", Sprite())
		.Lump("P_SKIN", "name = first\n")
		.Lump("SPINA0", Sprite());
	AddSkins("ranges.wad", wad.Build());
	ASSERT_EQ(numskins, 3);
	// A patch number holds the file in its upper 16 bits and the lump in the lower 16. Frame B of
	// first is therefore lump 2 of the newest file, and the second rotation of second is lump 5.
	const uint32_t wadbits = static_cast<uint32_t>(Newest()) << 16;
	EXPECT_EQ(skins[0].sprites[0].numframes, 2u);
	EXPECT_EQ(skins[0].sprites[0].framelist[1].patchlump[0], wadbits | 2);
	EXPECT_EQ(skins[1].sprites[0].numframes, 1u);
	EXPECT_EQ(skins[1].sprites[0].framelist[0].rotationmode, ROTMODE_EIGHT);
	EXPECT_EQ(skins[1].sprites[0].framelist[0].patchlump[1], wadbits | 5);
	EXPECT_EQ(skins[1].sprites[7].numframes, 1u) << "SLWN";
	EXPECT_EQ(skins[1].sprites[21].numframes, 0u) << "DRLN lies after the empty lump";
	EXPECT_EQ(skins[2].sprites[27].numframes, 0u) << "SPIN follows the P_SKIN lump";
	EXPECT_EQ(skins[0].sprites[27].numframes, 1u) << "the patch adds SPIN to first";
	EXPECT_EQ(skins[0].sprites[0].numframes, 2u) << "and keeps its STIN";
}

// In an archive the skin's sprites are the entries in the folder of its S_SKIN. Four files fill
// all eight rotations of frame A, because a name with two pairs, such as A1A5, serves both
// rotations.
TEST_F(SkinTest, Pk3SkinsReadTheirFolderEntries)
{
	const Bytes pk3 = Pk3Builder()
						  .File("Skins/runner/S_SKIN", "name runner\nkartweight 8\n")
						  .File("Skins/runner/STINA1A5", Sprite())
						  .File("Skins/runner/STINA2A8", Sprite())
						  .File("Skins/runner/STINA3A7", Sprite())
						  .File("Skins/runner/STINA4A6", Sprite())
						  .File("Skins/runner/STINB0", Sprite())
						  .Build();
	AddSkins("runner.pk3", pk3);
	ASSERT_EQ(numskins, 1);
	EXPECT_EQ(skins[0].kartweight, 8);
	ASSERT_EQ(skins[0].sprites[0].numframes, 2u);
	const spriteframeinfo_t &a = skins[0].sprites[0].framelist[0];
	EXPECT_EQ(a.patchlump[0], a.patchlump[4]) << "the second pair installs the lump mirrored";
	// The mask keeps the bits of rotations 1 and 5, counted from 0 as bits 0 and 4. Only bit 4 may
	// be set, since the first pair is drawn as it is and the second mirrored.
	EXPECT_EQ(a.mirrorbits & 0x11, 1u << 4);
}

// A sound key can be written with DS or sfx_ in front, and the prefix is dropped from both the key
// and the new sound's name. A key that names no character sound is reported like any other unknown
// word, and the skin still loads.
TEST_F(SkinTest, SoundKeysClaimCharacterSoundsAndUnknownKeysAreReported)
{
	cht_debug = DBG_SETUP;
	WadBuilder wad;
	AddSkin(wad, "DSKWIN = DSMYWIN\nsfx_khurt1 = sfx_ouch\nDSNOSUCH = DSWHAT\nwobble = 3\n");
	const std::string output = AddSkins("sounds.wad", wad.Build());
	ASSERT_EQ(numskins, 1);
	const int32_t win = skins[0].soundsid[SKSKWIN];
	const int32_t hurt = skins[0].soundsid[SKSKPAN1];
	// A replaced sound lives in the range set aside for skins, so the shared sound that other
	// skins use is left as it was.
	EXPECT_GE(win, sfx_skinsoundslot0);
	EXPECT_STREQ(S_sfx[win].name, "MYWIN");
	EXPECT_STREQ(S_sfx[hurt].name, "ouch");
	// Made a std::string so that the text is compared and not the two pointers.
	EXPECT_EQ(S_sfx[skins[0].soundsid[SKSKPAN2]].name, std::string("khurt2"));
	EXPECT_THAT(output, HasSubstr("R_AddSkins: Unknown keyword 'DSNOSUCH' in S_SKIN lump #0"));
	EXPECT_THAT(output, HasSubstr("Unknown keyword 'wobble'"));
}

TEST_F(SkinTest, RepeatedSoundKeysHoldOneSlotAndRunningOutRefusesTheSkin)
{
	WadBuilder wad;
	AddSkin(wad, "DSKWIN = DSWIN1\nDSKWIN = DSWIN2\nDSKWIN = DSWIN3\n");
	AddSkins("repeat.wad", wad.Build());
	ASSERT_EQ(numskins, 1);
	EXPECT_STREQ(S_sfx[skins[0].soundsid[SKSKWIN]].name, "WIN3");
	int32_t claimed = 0;
	// A slot in this range counts as claimed when its priority is not 0. Three values for the same
	// key must leave one such slot, renamed each time, with the last name standing.
	for (int32_t s = sfx_skinsoundslot0; s < NUMSFX; s++)
		claimed += S_sfx[s].priority != 0;
	EXPECT_EQ(claimed, 1);

	// Uses up the slots that remain until the call gives sfx_None, so the next skin that wants a
	// sound of its own cannot have one.
	while (S_TryAddSoundFx("fill", false, 0, true) != sfx_None)
	{
	}
	WadBuilder more;
	AddSkin(more, "name = loud\nDSKWIN = DSLOUD\n");
	const std::string output = AddSkins("loud.wad", more.Build());
	EXPECT_THAT(output, HasSubstr("Out of Sound Freeslots while allocating \"LOUD\""));
	EXPECT_EQ(numskins, 1);
}

// The name must come first in a patch, because it picks the skin the other keys change. Lump 0
// starts with realname and is skipped, lump 1 names no loaded skin and lump 2 is empty. Lump 3
// works, and its second name is reported as an unknown keyword instead of renaming the skin.
TEST_F(SkinTest, PatchesChangeWhatTheyNameAndSkipBadLumps)
{
	cht_debug = DBG_SETUP;
	WadBuilder base;
	AddSkin(base, SkinText("racer", "kartspeed = 3\nrealname = Racer\n"));
	AddSkins("base.wad", base.Build());
	WadBuilder patch;
	patch.Lump("P_SKIN", "realname = Nobody\nname = racer\n")
		.Lump("P_SKIN", "name = ghost\nkartspeed = 9\n")
		.Lump("P_SKIN", "")
		.Lump("P_SKIN", "name = RACER\nkartweight = 2\nrealname = Fast_One\nname = other\n")
		.Lump("STINB0", Sprite())
		.Lump("STINC0", Sprite());
	const std::string output = AddSkins("patch.wad", patch.Build());
	ASSERT_EQ(numskins, 1);
	EXPECT_EQ(skins[0].kartspeed, 3);
	EXPECT_EQ(skins[0].kartweight, 2);
	EXPECT_STREQ(skins[0].realname, "Fast One");
	EXPECT_STREQ(skins[0].name, "racer");
	// The skin still belongs to the file that brought it in, although its new frames come from the
	// patch file.
	EXPECT_EQ(skins[0].wadnum, 0);
	EXPECT_EQ(skins[0].sprites[0].numframes, 3u) << "frames B and C added to the old frame A";
	EXPECT_THAT(output, HasSubstr("R_PatchSkins: no skin name given in P_SKIN lump #0"));
	EXPECT_THAT(output, HasSubstr("R_PatchSkins: no skin name given in P_SKIN lump #2"));
	EXPECT_THAT(output, HasSubstr("R_PatchSkins: unknown skin name in P_SKIN lump# 1(P_SKIN)"));
	EXPECT_THAT(output, HasSubstr("R_PatchSkins: Unknown keyword 'name' in P_SKIN lump #3"));
	EXPECT_THAT(output, HasSubstr("Patched skin 'racer'"));
}

TEST_F(SkinTest, TheTableHoldsAtMost255Skins)
{
	cht_debug = DBG_RENDER;
	WadBuilder wad;
	// One skin more than fits: s0 to s254 fill the table and s255 is ignored.
	for (int32_t i = 0; i < MAXSKINS + 1; i++)
		AddSkin(wad, SkinText("s" + std::to_string(i)));
	// This frame follows the ignored skin. It must not end up with s254, the last one kept, whose
	// frame count is checked below.
	wad.Lump("STINB0", Sprite());
	const std::string output = AddSkins("many.wad", wad.Build());
	EXPECT_EQ(numskins, MAXSKINS);
	EXPECT_THAT(output, HasSubstr("ignored skin (255 skins maximum)"));
	EXPECT_STREQ(skins[MAXSKINS - 1].name, "s254");
	EXPECT_EQ(skins[MAXSKINS - 1].sprites[0].numframes, 1u);
	EXPECT_EQ(Skin("s255"), -1);
	// The Off entry comes first, so skin 254 stands at place 255.
	EXPECT_STREQ(Forceskin_cons_t[MAXSKINS].name, "s254");
}

// Matching ignores case, so Keeper takes over the record saved as keeper. Each node is pushed to
// the front, which puts keeper at the head of the list, and taking it out has to move the head on
// to other.
TEST_F(SkinTest, SavedStatisticsOfAnUnloadedSkinMoveToIt)
{
	for (const char *name : {"other", "keeper"})
	{
		auto *node = new unloaded_skin_t{};
		std::snprintf(node->name, sizeof node->name, "%s", name);
		node->namehash = quickncasehash(name, SKINNAMESIZE);
		// The length of the name gives each record a different count, 5 for other and 6 for
		// keeper, so the 6 found later shows that the right one was moved.
		node->records.wins = std::strlen(name);
		node->next = unloadedskins;
		unloadedskins = node;
	}
	WadBuilder wad;
	AddSkin(wad, SkinText("Keeper"));
	AddSkins("keeper.wad", wad.Build());
	EXPECT_EQ(skins[0].records.wins, 6u);
	ASSERT_NE(unloadedskins, nullptr);
	EXPECT_STREQ(unloadedskins->name, "other");
	EXPECT_EQ(unloadedskins->next, nullptr);
}

// An add-on's broken skin lump is refused whole; the same lump in a base file ends the program.
struct BrokenLump
{
	// Also becomes the name of the test case, with its spaces replaced.
	const char *what;
	std::string lumpname;
	std::string text;
	// Whether sprite lumps follow the broken one. Leaving them out is what makes the second case
	// fail.
	bool sprites;
	const char *message;
};

// Each text sets a sound key before the point where loading fails, so a slot has already been
// claimed by then and the refusal has to give it back.
const BrokenLump kBroken[] = {
	{"key without value", "S_SKIN", "name = half\nDSKWIN = DSMYWIN\nkartspeed", true,
		"R_AddSkins: syntax error in S_SKIN lump# 0"},
	{"no STIN frames", "S_SKIN", "name = empty\nDSKWIN = DSMYWIN\n", false,
		"R_LoadSkinSprites: no frames found for sprite SPR2_STIN"},
	{"patch key without value", "P_SKIN", "name = base\nDSKWIN = DSMYWIN\nkartweight", true,
		"R_PatchSkins: syntax error in P_SKIN lump# 0"},
};

class BrokenSkinLump : public SkinTest, public testing::WithParamInterface<BrokenLump>
{
protected:
	Bytes Broken() const
	{
		WadBuilder wad;
		wad.Lump(GetParam().lumpname, GetParam().text);
		// SLWN comes along with STIN so that a trace of the refused lump would show up: the base
		// skin has no SLWN frames, and its set 7 has to stay empty.
		if (GetParam().sprites)
			wad.Lump("SLWNA0", Sprite()).Lump("STINA0", Sprite());
		return wad.Build();
	}
};

TEST_P(BrokenSkinLump, AddOnLumpIsRefusedWhole)
{
	WadBuilder base;
	AddSkin(base, SkinText("base", "kartspeed = 2\n"));
	AddSkins("base.wad", base.Build());
	// Kept for comparison, because the broken patch changes this very sound of the base skin
	// before it fails.
	const int32_t kwin = skins[0].soundsid[SKSKWIN];
	const std::string output = AddSkins("broken.wad", Broken());
	EXPECT_THAT(output, HasSubstr(GetParam().message));
	EXPECT_EQ(numskins, 1);
	EXPECT_EQ(skins[0].soundsid[SKSKWIN], kwin);
	EXPECT_EQ(skins[0].kartspeed, 2);
	EXPECT_EQ(skins[0].sprites[7].numframes, 0u);
	for (int32_t s = sfx_skinsoundslot0; s < NUMSFX; s++)
		EXPECT_EQ(S_sfx[s].priority, 0) << "character sound slot " << s << " was left claimed";
	EXPECT_THAT(output, Not(HasSubstr("Added skin 'half'")));
}

TEST_P(BrokenSkinLump, BaseFileLumpIsFatal)
{
	// This style runs the test program afresh for the child process instead of carrying on from a
	// plain fork, so the child builds its state from the start.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const Bytes broken = Broken();
	// The base skin is loaded first because the broken patch names it. Without it the patch would
	// be skipped as naming an unknown skin, and its syntax error would not be reached.
	EXPECT_EXIT(
		{
			WadBuilder base;
			AddSkin(base, SkinText("base"));
			LoadBase("base.wad", base.Build());
			LoadBase("broken.wad", broken);
		},
		testing::ExitedWithCode(255), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Skins, BrokenSkinLump, testing::ValuesIn(kBroken),
	[](const testing::TestParamInfo<BrokenLump> &info) {
		std::string name = info.param.what;
		// GoogleTest allows only letters, digits and underscores in these names, so "key without
		// value" becomes key_without_value.
		std::replace(name.begin(), name.end(), ' ', '_');
		return name;
	});

TEST_F(SkinTest, StartUpLoadsEveryFileQuietlyAndCountsTheBaseSkins)
{
	WadBuilder first;
	AddSkin(first, SkinText("one"));
	const std::string firstpath = Write("first.wad", first.Build());
	WadBuilder second;
	AddSkin(second, SkinText("two"));
	AddSkin(second, SkinText("three"));
	const std::string secondpath = Write("second.wad", second.Build());
	testing::internal::CaptureStderr();
	W_InitFile(firstpath.c_str(), true, true);
	W_InitFile(secondpath.c_str(), false, true);
	// The number of the last base file. With 0 only the first file counts as base, so
	// g_discord_skins is 1 although three skins are loaded.
	mainwads = 0;
	R_InitSkins();
	const std::string output = testing::internal::GetCapturedStderr();
	EXPECT_EQ(numskins, 3);
	EXPECT_EQ(g_discord_skins, 1);
	EXPECT_THAT(output, Not(HasSubstr("Added skin")));
}

} // namespace

namespace
{

TEST_F(SkinTest, TheBaseDataHoldsTheDefaultCharacters)
{
	testing::internal::CaptureStderr();
	// INT16_MAX is what a failed load returns, so the test stops here if the data file cannot be
	// opened.
	ASSERT_NE(W_InitFile(YRVO_DATA_DIR "/chars.pk3", true, true), INT16_MAX);
	testing::internal::GetCapturedStderr();
	// The data file is file 0 and counts as base, so all five of its skins are included in
	// g_discord_skins.
	mainwads = 0;
	R_InitSkins();
	ASSERT_EQ(numskins, 5);
	EXPECT_EQ(Skin("bolzan"), 0);
	EXPECT_EQ(R_BotDefaultSkin(), 1);
	EXPECT_STREQ(skins[1].name, "tinvarro");
	EXPECT_STREQ(skins[1].rivals[0], "bolzan");
	EXPECT_EQ(g_discord_skins, 5);
	for (int32_t skin = 0; skin < numskins; skin++)
		for (int32_t set = 0; set < 3; set++)
		{
			ASSERT_EQ(skins[skin].sprites[set].numframes, 1u) << skin << " " << set;
			EXPECT_EQ(skins[skin].sprites[set].framelist[0].rotationmode, ROTMODE_EIGHT);
		}
}

} // namespace

} // namespace unity_resources_r_skins_test
