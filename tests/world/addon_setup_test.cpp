// Files added while the game runs: the partial add, the staged set-up and the
// map-data scan with its cups, pictures, staff ghosts and medal times.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "audio/s_musicdef.h"
#include "menus/s_soundtest.h"
#include "audio/sound_chunk.hpp"
#include "info/info_cups.h"
#include "resources/p_mapheader.h"
#include "resources/sounds.h"
#include "core/z_zone.h"
#include "fixtures/picture_builder.h"
#include "resources/r_patch.h"
#include "level_test_util.h"
#include "console/command.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "resources/deh_vdl.h"
#include "resources/r_skins.h"
#include "resources/r_spriteinfo.h"
#include "net/netcmd_test_util.h"
#include "support/engine_states.h"
#include "support/sent_netxcmds.h"

namespace unity_world_addon_setup_test
{

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace
{

using namespace level_test;

// Adds archives at two depths. Partial only registers a file and leaves the set-up pending, so a
// test can step through it with P_MultiSetupWadFiles; Add goes through P_AddWadFile, which does
// the whole job. Both write the bytes to the scratch folder first and leave the printed text in
// log, where the next logged call replaces it.
class AddonSetup : public LevelTest
{
protected:
	// A row as a first use leaves it: its sound decoded, its lump known.
	static void GiveDecodedSound(int32_t sfx)
	{
		S_sfx[sfx].data = new yrvo::audio::SoundChunk{};
		// Any number but -1 will do: ExpectFreed looks for -1, so the row has to start from
		// something else to show a change.
		S_sfx[sfx].lumpnum = 7;
	}
	// A replaced sound is decoded anew from its new lump at its next use.
	static void ExpectFreed(int32_t sfx)
	{
		EXPECT_EQ(S_sfx[sfx].data, nullptr);
		EXPECT_EQ(S_sfx[sfx].lumpnum, -1);
	}

	bool Partial(const std::string &name, const Bytes &bytes)
	{
		const std::string path = Write(name, bytes);
		return Logged([&] { return P_PartialAddWadFile(path.c_str()); });
	}
	bool Add(const std::string &name, const Bytes &bytes)
	{
		const std::string path = Write(name, bytes);
		return Logged([&] { return P_AddWadFile(path.c_str()); });
	}
	static Bytes MusicOnly() { return WadBuilder().Lump("O_TUNE", "ogg").Build(); }
	// A map without its header; salt makes archives of the same map differ.
	static Bytes LevelOnly(const std::string &map, int salt = 0)
	{
		LevelPk3 level;
		level.map = map;
		level.header = false;
		level.maplumps = {{"SALT", ToBytes(std::to_string(salt))}};
		return level.Build();
	}
	// Map numbers count from 0 here, so "MAP01" is mapheaderinfo[0]. The name must belong to a
	// known map, as the index is not checked.
	static const mapheader_t &Header(const char *name) { return *mapheaderinfo[G_MapNumber(name)]; }
};

// The stage machine: a file without gameplay content ends the set-up after
// stage 0; one with it runs stages 1 and 2, one per call without fullsetup.
TEST_F(AddonSetup, StagesRunByTheBatchContent)
{
	struct Case
	{
		const char *name;
		Bytes file;
		bool important;
		std::vector<bool> results; // P_MultiSetupWadFiles(false), call by call
	};
	LevelPk3 level;
	level.map = "MAP07";
	// The music file needs a single call, which already reports the end. The level file reports
	// false after stages 0 and 1 and true after stage 2. The second case also relies on the first
	// having left the machine idle.
	const Case cases[] = {
		{"music.wad", MusicOnly(), false, {true}},
		{"level.pk3", level.Build(), true, {false, false, true}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(Partial(c.name, c.file)) << log;
		EXPECT_EQ(P_PartialAddGetStage(), 0);
		EXPECT_EQ(partadd_important, c.important);
		EXPECT_EQ(partadd_earliestfile, numwadfiles - 1);
		std::string output;
		for (std::size_t i = 0; i < c.results.size(); i++)
		{
			EXPECT_EQ(Logged([] { return P_MultiSetupWadFiles(false); }), c.results[i]) << "call " << i;
			// Collected over the calls because log holds the text of the last one only, and the
			// map names may be printed by any stage.
			output += log;
		}
		// Stage -1 and a first file of UINT16_MAX together mean that no batch is pending.
		EXPECT_EQ(P_PartialAddGetStage(), -1);
		EXPECT_FALSE(partadd_important);
		EXPECT_EQ(partadd_earliestfile, UINT16_MAX);
		if (c.important)
			EXPECT_THAT(output, HasSubstr("MAP07\n"));
		else
			EXPECT_THAT(output, Not(HasSubstr("maps added")));
	}
}

// The batch is a.wad and b.pk3 until one stage runs. Then c.wad becomes the first file and the
// stage falls back from 1 to 0. Since c.wad holds only music, the importance flag that is still
// set comes from b.pk3.
TEST_F(AddonSetup, BatchKeepsItsFirstFileOnlyWhileNothingRan)
{
	ASSERT_TRUE(Partial("a.wad", MusicOnly()));
	const uint16_t first = partadd_earliestfile;
	ASSERT_TRUE(Partial("b.pk3", LevelOnly("MAP02")));
	EXPECT_EQ(partadd_earliestfile, first) << "a second file joins the batch";
	EXPECT_FALSE(P_MultiSetupWadFiles(false));
	EXPECT_EQ(P_PartialAddGetStage(), 1);
	ASSERT_TRUE(Partial("c.wad", WadBuilder().Lump("O_OTHER", "ogg").Build()));
	EXPECT_EQ(partadd_earliestfile, numwadfiles - 1) << "after a stage ran a new batch begins";
	EXPECT_EQ(P_PartialAddGetStage(), 0);
	EXPECT_TRUE(partadd_important) << "the pending batch still holds a gameplay file";
}

// The death test runs the call in a child process, so the fatal exit leaves this process and its
// engine state alone.
TEST_F(AddonSetup, SetUpWithoutAddedFilesIsFatal)
{
	EXPECT_DEATH(P_MultiSetupWadFiles(true), "Post-load addon setup attempted without loading any addons");
}

TEST_F(AddonSetup, FileThatCannotBeLoadedFailsAndLeavesNoSetUp)
{
	EXPECT_FALSE(Logged([&] { return P_AddWadFile(scratch_.file("missing.pk3").c_str()); }));
	EXPECT_TRUE(refreshdirmenu & REFRESHDIR_NOTLOADED);
	EXPECT_EQ(P_PartialAddGetStage(), -1);
	// A WAD header takes twelve bytes, and this file ends before its lump count is complete.
	EXPECT_FALSE(Add("broken.wad", ToBytes("PWAD\x05\x00")));
}

TEST_F(AddonSetup, SoundsAndMusicOfAWadAreCounted)
{
	// Takes the first row with a name, starting past row 0, so the test does not depend on a
	// particular sound.
	int32_t sfx = 1;
	while (!S_sfx[sfx].name || !S_sfx[sfx].name[0])
		sfx++;
	std::string lump = "DS";
	// Builds the lump name from the row's name, so a row named "abc" gives "DSABC". The cast
	// matters because toupper is undefined for negative char values.
	for (const char *c = S_sfx[sfx].name; *c; c++)
		lump += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
	GiveDecodedSound(sfx);
	CallTrace_Start();
	ASSERT_TRUE(Partial("sounds.wad",
		WadBuilder()
			.Lump(lump, "snd")
			.Lump("DSNOSUCH", "snd")
			.Lump("O_TUNE", "ogg")
			.Lump("O_TUNE2", "ogg")
			.Lump("D_MIDI", "mid")
			.Lump("MUSICDEF", "Lump tune\nTitle = Added\n")
			.Build()));
	// One sound although two DS lumps are in the file: DSNOSUCH matches no row and is not counted.
	// The two O_ lumps make the digital count and the D_ lump the ignored one.
	EXPECT_THAT(log, HasSubstr("1 sounds replaced\n"));
	EXPECT_THAT(log, HasSubstr("1 midi musics ignored\n"));
	EXPECT_THAT(log, HasSubstr("2 digital musics replaced\n"));
	ExpectFreed(sfx);
	int track = 0;
	const songdef_t *def = S_FindMusicDef("tune", &track);
	ASSERT_NE(def, nullptr) << "the file's music definitions are read";
	EXPECT_EQ(def->title, "Added");
	EXPECT_EQ(soundtest.sequence, nullptr) << "the sound test's sequence waits for the set-up's end";
	Logged([] { return P_MultiSetupWadFiles(true); });
	EXPECT_EQ(soundtest.sequence, def) << "which builds it again with them";
}

// A file's skins are added before its patches and its sprite information
// read, so both may name a skin of the same file.
TEST_F(AddonSetup, SkinsOfAFileComeBeforeItsPatchesAndSpriteInformation)
{
	// The skin starts with a weight of 3 and the patch asks for 7, so reading 7 below proves that
	// the patch ran after the skin was added.
	ASSERT_TRUE(Partial("skin.wad",
		WadBuilder()
			.Lump("S_SKIN", "name = newcomer\nkartweight = 3\n")
			.Lump("STINA0", Bytes(16, 1))
			.Lump("P_SKIN", "name = newcomer\nkartweight = 7\n")
			.Lump("SPRTINFO", "SPRITE2 STIN { SKIN newcomer FRAME A { XPIVOT 4 } }")
			.Build()));
	EXPECT_THAT(log, HasSubstr("Added skin 'newcomer'\n"));
	const int32_t skin = R_SkinAvailableEx("newcomer", false);
	ASSERT_GE(skin, 0) << log;
	EXPECT_EQ(skins[skin].kartweight, 7) << "the patch found the skin";
	EXPECT_EQ(skins[skin].sprinfo[0].pivot[0].x, 4) << "the sprite information found the skin (set 0, STIN)";
	EXPECT_THAT(log, Not(HasSubstr("Unknown skin")));
	R_ClearSkins();
	R_ClearSpriteInfo();
}

TEST_F(AddonSetup, PK3SoundsAreThoseInsideTheSoundsFolder)
{
	int32_t sfx = 1;
	while (!S_sfx[sfx].name || !S_sfx[sfx].name[0])
		sfx++;
	const std::string lump = std::string("DS") + S_sfx[sfx].name;
	GiveDecodedSound(sfx);
	ASSERT_TRUE(Partial("sounds.pk3",
		Pk3Builder()
			.File(lump + ".ogg", "outside")
			.Folder("Sounds/")
			.File("Sounds/" + lump + ".ogg", "inside")
			.Build()));
	ExpectFreed(sfx);
	// The replaced row was released, yet no count is printed for a PK3, unlike the WAD in the test
	// above.
	EXPECT_THAT(log, Not(HasSubstr("sounds replaced")));
}

// ------------------------------------------------------------------ the map-data scan

TEST_F(AddonSetup, BaseHeaderWithoutLevelIsFatal)
{
	LevelPk3 level;
	level.level = false;
	const std::string path = Write("level.pk3", level.Build());
	// Loading and scanning both happen inside the death statement, so the archive is registered
	// only in the child process. The file itself is written before, for the child to find.
	EXPECT_DEATH(
		{
			W_InitFile(path.c_str(), true, true);
			P_InitMapData();
		},
		"P_InitMapData: Base map MAP01 has a header but no level");
}

TEST_F(AddonSetup, AddedHeaderWithoutLevelWaitsForOne)
{
	StartWith(LevelPk3{});
	LevelPk3 headeronly;
	headeronly.map = "MAP02";
	headeronly.level = false;
	ASSERT_TRUE(Add("header.pk3", headeronly.Build()));
	EXPECT_THAT(log, HasSubstr("No maps added\n"));
	// A header without a level is kept with -1 as its map lump, which is what lets the later
	// archive complete it.
	EXPECT_EQ(Header("MAP02").maplump, -1);

	ASSERT_TRUE(Add("level.pk3", LevelOnly("MAP02")));
	EXPECT_THAT(log, HasSubstr("MAP02\n"));
	// The file number is packed into the lump number, so this shows that the map comes from the
	// archive added last.
	EXPECT_EQ(WADFILENUM(static_cast<lumpnum_t>(Header("MAP02").maplump)), numwadfiles - 1);
}

// A broken picture gives the shared placeholder, which the header's release
// leaves alone; a real one goes with all its data.
TEST_F(AddonSetup, MapPicturesGoWithTheirHeader)
{
	LevelPk3 base;
	// The base archive brings neither header nor level, so MAP01 and its pictures come from the
	// added archive alone.
	base.header = base.level = false;
	StartWith(base);
	W_LoadMissingPatch();
	yrvo::fixtures::IndexedPicture picture;
	picture.width = picture.height = 6;
	picture.pixels.assign(36, 9);
	LevelPk3 level;
	level.extras = false;
	// The first lump is a real 6 by 6 picture, hence the 36 pixels above. The second is three
	// bytes, too short for a patch, and so leads to the placeholder.
	level.maplumps = {{"PICTURE", yrvo::fixtures::PatchLump(picture)}, {"MINIMAP", Bytes{1, 2, 3}}};
	ASSERT_TRUE(Add("level.pk3", level.Build()));
	EXPECT_EQ(Header("MAP01").picture->width, 6);
	EXPECT_EQ(Header("MAP01").minimap, missingpat);

	const std::size_t held = Z_TagsUsage(ZT_PATCH_DATA, ZT_PATCH_DATA);
	clear_levels();
	EXPECT_LT(Z_TagsUsage(ZT_PATCH_DATA, ZT_PATCH_DATA), held);
	// The placeholder is shared, so freeing it along with one header would leave other users with
	// a dangling pointer. Still being cached and still having its width show that it survived.
	EXPECT_TRUE(W_IsPatchCached(W_GetNumForName("MISSING"), missingpat));
	EXPECT_EQ(missingpat->width, 4);
}

TEST_F(AddonSetup, ReplacingTheRunningMapEndsANetworkLevel)
{
	StartWith(LevelPk3{});
	yrvo::test::CountBaseArchives(1);
	CallTrace_Start();
	struct Case
	{
		int16_t map;
		bool netgame;
		uint8_t result;
		bool exits;
	};
	// The scan gives 3 when the running map is among the replaced ones and 1 when only another map
	// is. The exit needs both the running map and a network game, so each of the last two cases
	// takes one of these away.
	const Case cases[] = {{1, true, 3, true}, {1, false, 3, false}, {2, true, 1, false}};
	int salt = 0;
	for (const Case &c : cases)
	{
		// Labels the case by map and network flag: 11, 10 and 21.
		SCOPED_TRACE(c.map * 10 + c.netgame);
		yrvo::test::UseGameMap(c.map);
		yrvo::test::UseNetGame(c.netgame);
		// Emptied per case, so the count below covers only what this case sent, including anything
		// sent by the partial add and its set-up.
		yrvo::test::ForgetSentNetXCmds();
		ASSERT_TRUE(Partial("scan" + std::to_string(salt) + ".pk3", LevelOnly("MAP01", salt)));
		salt++;
		EXPECT_EQ(Logged([] { return P_InitMapData(); }), c.result);
		EXPECT_THAT(log, HasSubstr("MAP01\n"));
		// The scan above has already taken the map in, so finishing the pending set-up finds
		// nothing new. It also clears the batch before the next archive is added.
		Logged([] { return P_MultiSetupWadFiles(true); });
		EXPECT_THAT(log, HasSubstr("No maps added")) << "nothing changed since the scan";

		ASSERT_TRUE(Add("setup" + std::to_string(salt) + ".pk3", LevelOnly("MAP01", salt)));
		salt++;
		ASSERT_EQ(yrvo::test::SentNetXCmds().size(), c.exits ? 1u : 0u) << log;
		if (c.exits)
		{
			EXPECT_EQ(yrvo::test::SentNetXCmds()[0].id, XD_EXITLEVEL);
		}
	}
	EXPECT_TRUE(majormods) << "a replaced level is a major change";
}

TEST_F(AddonSetup, NetworkMessageNamesTheReplacedMap)
{
	StartWith(LevelPk3{});
	yrvo::test::UseNetGame(true);
	// No map is chosen here: the reset leaves map 1 as the current one, which is the map this
	// archive replaces.
	ASSERT_TRUE(Add("again.pk3", LevelOnly("MAP01")));
	EXPECT_THAT(log, HasSubstr("Current map 1 replaced by added file, ending the level to ensure consistency.\n"));
}

TEST_F(AddonSetup, CupSlotsResolveOnceAndAreNeverRepointed)
{
	LevelPk3 level;
	level.headerkeys = "\nCUP RING\nLEVELLIST = MAP01,MAP02\n";
	StartWith(level);
	cupheader_t *cup = kartcupheaders;
	ASSERT_NE(cup, nullptr);
	EXPECT_EQ(cup->cachedlevels[0], 0);
	// MAP02 has no header yet, so its slot stays unresolved. Resolved slots hold map numbers
	// counted from 0: MAP01 is 0 and MAP02 will be 1.
	EXPECT_EQ(cup->cachedlevels[1], NEXTMAP_INVALID);
	EXPECT_EQ(Header("MAP01").cup, cup);

	cup->cachedlevels[0] = 7; // resolved by an earlier scan to another map
	// Together with the 7 above this plants values that a fresh resolve would overwrite. Finding
	// both unchanged after the next scan shows that only the open slot was worked on.
	mapheaderinfo[0]->cup = nullptr;
	LevelPk3 second;
	second.map = "MAP02";
	ASSERT_TRUE(Add("second.pk3", second.Build()));
	EXPECT_EQ(cup->cachedlevels[0], 7);
	EXPECT_EQ(Header("MAP01").cup, nullptr);
	EXPECT_EQ(cup->cachedlevels[1], 1);
	EXPECT_EQ(Header("MAP02").cup, cup);
}

TEST_F(AddonSetup, StaffGhostsAreSortedAndGiveMedalTimes)
{
	LevelPk3 level;
	level.ghosts = {3000, 2100};
	StartWith(level);
	const mapheader_t &h = Header("MAP01");
	ASSERT_EQ(h.staffghostcount, 2);
	EXPECT_EQ(h.staffghosts[0]->time, 2100u);
	EXPECT_EQ(h.staffghosts[1]->time, 3000u);
	EXPECT_EQ(h.staffghosts[0]->wad, 0);
	// The first medal is the best ghost's time as it is. The others fit whole multiples of 35:
	// 3000 goes up to 3010, a tenth more is 3311 and goes up to 3325, and a tenth more again is
	// 3657.5 and goes up to 3675.
	EXPECT_THAT(std::vector<uint32_t>(h.automedaltimes, h.automedaltimes + 4), ElementsAre(2100, 3010, 3325, 3675));
}

TEST_F(AddonSetup, MedalTimes)
{
	struct Case
	{
		std::vector<uint32_t> times;
		std::vector<uint32_t> medals;
	};
	// Zero times are left out, and without a usable time the medals are 1 to 4. Two equal ghosts
	// still give rising medals: 35, then 38.5 raised to 70, then 77 raised to 105. In the last
	// case 4290000128 is a tenth over 3900000000 as single precision holds it, where neighbouring
	// values lie 256 apart.
	const Case cases[] = {
		{{2100}, {2100, 2310, 2555, 2835}},
		{{}, {1, 2, 3, 4}},
		{{0, 0}, {1, 2, 3, 4}},
		{{35, 35}, {35, 70, 105, 140}},
		{{5000, 0, 2100}, {2100, 5005, 5530, 6090}},
		// A ghost without a time has 0xFFFFFFFF in its slot.
		{{0xFFFFFFFF, 2100}, {2100, 2310, 2555, 2835}},
		{{0xFFFFFFFF}, {1, 2, 3, 4}},
		// Times past the 32-bit range stop at its end.
		{{4000000000u}, {4000000000u, UINT32_MAX, UINT32_MAX, UINT32_MAX}},
		{{3000000000u, 3900000000u, 4294967294u}, {3000000000u, 3900000000u, 4290000128u, UINT32_MAX}},
	};
	for (const Case &c : cases)
	{
		mapheader_t header{};
		// Sized once and never grown, because the pointers collected below lead into it and the
		// header keeps using them until the end of the pass.
		std::vector<staffbrief_t> briefs(c.times.size());
		std::vector<staffbrief_t *> pointers;
		for (std::size_t i = 0; i < c.times.size(); i++)
		{
			briefs[i].time = c.times[i];
			pointers.push_back(&briefs[i]);
		}
		header.staffghosts = pointers.data();
		header.staffghostcount = static_cast<uint8_t>(pointers.size());
		P_SetMedalTimes(&header);
		EXPECT_EQ(std::vector<uint32_t>(header.automedaltimes, header.automedaltimes + 4), c.medals)
			<< testing::PrintToString(c.times);
	}
}

// ------------------------------------------------------------------ definition files

TEST_F(AddonSetup, RunVDLRunsLumpsAndAddsFiles)
{
	StartWith(LevelPk3{});
	ASSERT_TRUE(Add("defs.wad", WadBuilder().Lump("MYDEFS", "LEVEL MAP05\nLEVELNAME = Extra\n").Build()));
	// A name that is neither a lump nor a file is reported by the result alone, with nothing
	// printed.
	EXPECT_FALSE(Logged([] { return P_RunVDL("NOSUCH"); }));
	EXPECT_TRUE(log.empty()) << log;
	EXPECT_TRUE(Logged([] { return P_RunVDL("MYDEFS"); }));
	EXPECT_THAT(log, HasSubstr("Loading VDL lump: MYDEFS\n"));
	// A number below nummapheaders means that the map is known, so this proves that the
	// definitions were run.
	EXPECT_LT(G_MapNumber("MAP05"), nummapheaders);

	const std::string path = Write("more.vdl", ToBytes("LEVEL MAP06\nLEVELNAME = More\n"));
	const uint16_t files = numwadfiles;
	EXPECT_TRUE(Logged([&] { return P_RunVDL(path.c_str()); }));
	// A path is added as a file of its own before its definitions run, whereas running a lump that
	// is already loaded needs no new file.
	EXPECT_EQ(numwadfiles, files + 1);
	EXPECT_LT(G_MapNumber("MAP06"), nummapheaders);
}

TEST_F(AddonSetup, ConsoleCommandsAddFilesAndRunDefinitions)
{
	COM_Init();
	RegisterClientCommandsOnce();
	StartWith(LevelPk3{});
	LevelPk3 track;
	track.map = "MAP09";
	const std::string path = Write("track.pk3", track.Build());
	Logged([&] {
		// The same path is given twice in one command: the first adds the file and the second has
		// to be skipped as already processed.
		COM_ImmedExecute(("addfile " + path + " " + path).c_str());
		COM_ImmedExecute("runvdl NOSUCH");
		return 0;
	});
	EXPECT_THAT(log, HasSubstr("Added file " + path));
	EXPECT_THAT(log, HasSubstr("MAP09\n"));
	EXPECT_THAT(log, HasSubstr("Already processed " + path + ", skipping"));
	EXPECT_THAT(log, HasSubstr("Could not find VDL.\n"));
}

} // namespace

} // namespace unity_world_addon_setup_test
