/*
 * Runs the progress file through whole cycles: a document is written to a temporary home folder or
 * progress is set in the globals, then the game's load and save run, and the globals, the bytes on
 * disk and the printed text are compared. A file is a six-byte header followed by a UBJSON body.
 * The loader fills global state, so the maps, skins and cups registered before a load decide which
 * names are resolved and which are only remembered. Loads that end the program run in child
 * processes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "console/console.h"
#include "fixtures/archive_builder.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "game/g_gamedata.h"
#include "game/m_cond.h"
#include "info/info_colors.h"
#include "info/info_cups.h"
#include "kart/k_color.h"
#include "info/info.h"
#include "render/r_draw.h"
#include "resources/dehacked.h"
#include "resources/r_skins.h"
#include "resources/skin_test_util.h"
#include "support/hostile_ubjson.h"
#include "test_args.h"
#include "resources/p_mapheader.h"

namespace unity_game_gamedata_test
{

namespace
{

using nlohmann::json;
using testing::HasSubstr;
using testing::Not;

using Bytes = std::vector<uint8_t>;

// The first four bytes identify the file, byte 4 is the version and byte 5 the mark of a run that
// ended badly. Tests patch and read these by offset.
Bytes Header(uint8_t version = 1, uint8_t crash = 0)
{
	return {0x21, 0xD3, 0x5E, 0xBA, version, crash};
}

// A file of the header and the document as UBJSON.
Bytes File(const json &doc, uint8_t version = 1)
{
	Bytes bytes = Header(version);
	// Appends after the header. The two false arguments leave out element counts and type markers,
	// so containers close with an end marker; saved files use the same form, which lets a test
	// compare whole files byte for byte.
	json::to_ubjson(doc, bytes, false, false);
	return bytes;
}

json J(const char *text)
{
	return json::parse(text);
}

// A document of this data set ("quelvarine"), with the keys given.
json Doc(json keys = json::object())
{
	// The loader refuses a document with another folder hash, so bodies meant to get past that
	// check are built here.
	keys["tafolderhash"] = G_TimeAttackFolderHash("quelvarine");
	return keys;
}

// Each test gets its own home folder and a fresh gamedata; yrvohome is pointed at the folder so
// that load and save find queldata.dat there, and is put back afterwards because it outlives the
// fixture.
class GameDataFile : public skintest::SkinTest
{
protected:
	void SetUp() override
	{
		SkinTest::SetUp();
		std::memcpy(saved_home_, yrvohome, sizeof saved_home_);
		std::snprintf(yrvohome, sizeof yrvohome, "%s", home_.path().c_str());
		M_NewGameDataStruct();
	}
	void TearDown() override
	{
		std::memcpy(yrvohome, saved_home_, sizeof yrvohome);
		// While this flag is up saves write nothing, so it must not leak from the test that raises
		// it into the next.
		usedCheats = false;
		SkinTest::TearDown();
	}

	std::string Path(const char *suffix = "") const { return home_.file(std::string("queldata.dat") + suffix); }
	void WriteFile(const Bytes &bytes) const { yrvo::fixtures::WriteBytes(Path(), bytes); }
	Bytes ReadFile(const char *suffix = "") const { return yrvo::fixtures::ReadBytes(Path(suffix)); }
	// The document of the saved file.
	json SavedDoc() const
	{
		const Bytes bytes = ReadFile();
		EXPECT_GE(bytes.size(), 6u);
		return json::from_ubjson(Bytes(bytes.begin() + 6, bytes.end()));
	}
	std::string Load()
	{
		return yrvo::test::Captured([] { G_LoadGameData(); });
	}
	std::string Save()
	{
		return yrvo::test::Captured([] { G_SaveGameData(); });
	}
	// Loads a file holding the document; what the load printed.
	std::string LoadDoc(const json &doc, uint8_t version = 1)
	{
		WriteFile(File(doc, version));
		return Load();
	}
	// Map headers named so, numbered from 0.
	static void Maps(std::initializer_list<const char *> names)
	{
		for (const char *name : names)
		{
			const int16_t index = static_cast<int16_t>(nummapheaders);
			P_AllocMapHeader(index);
			P_NameMapHeader(index, name);
		}
	}
	// Skins are numbered in the order given, after those already loaded: alpha and beta become 0
	// and 1. A later call in the same test adds to them.
	void Skins(std::initializer_list<const char *> names)
	{
		skintest::WadBuilder wad;
		for (const char *name : names)
			skintest::AddSkin(wad, std::string("name = ") + name + "\n");
		AddSkins("skins.wad", wad.Build());
	}

	TempDir home_;
	char saved_home_[sizeof yrvohome];
};

// A missing file is no error: the load is silent, sets loaded and fills in defaults, but creates
// nothing on disk. The first save has no older file to back up; the second leaves the first one's
// bytes in the backup.
TEST_F(GameDataFile, FreshStartWritesAtTheFirstSaveAndKeepsTheOldFileAsBackup)
{
	EXPECT_EQ(Load(), "");
	EXPECT_TRUE(gamedata->loaded);
	EXPECT_EQ(gamedata->nubikeys, GDINIT_NUBIKEYS);
	EXPECT_FALSE(std::filesystem::exists(Path()));

	Save();
	const Bytes first = ReadFile();
	ASSERT_GE(first.size(), 7u);
	EXPECT_EQ(Bytes(first.begin(), first.begin() + 6), Header());
	EXPECT_EQ(first[6], '{') << "an object with its end marker, no count";
	EXPECT_FALSE(std::filesystem::exists(Path(".bak")));
	EXPECT_FALSE(std::filesystem::exists(Path(".tmp")));

	gamedata->totalrings = 300;
	Save();
	EXPECT_EQ(ReadFile(".bak"), first);
	EXPECT_EQ(SavedDoc()["rings"]["total"], 300);
}

TEST_F(GameDataFile, DocumentKeysAreSortedAndNumbersTakeTheSmallestForm)
{
	Load();
	gamedata->totalrings = 127;
	gamedata->timesBeaten = 128;
	gamedata->totalplaytime = 40000;
	Save();
	const Bytes bytes = ReadFile();
	const std::string body(bytes.begin() + 6, bytes.end());
	// 127 still fits the signed 8-bit form marked i; 128 below needs the unsigned 8-bit form
	// marked U.
	EXPECT_THAT(body, HasSubstr(std::string("i\x05totali\x7F")));
	EXPECT_THAT(body, HasSubstr(std::string("i\x0btimesBeatenU\x80", 15)));
	// 40000 is over the signed 16-bit limit of 32767, so it takes the 32-bit form marked l, high
	// byte first: 0x9C40. The length 12 is passed because a plain C string would end at the first
	// zero byte.
	EXPECT_THAT(body, HasSubstr(std::string("i\x05totall\x00\x00\x9c\x40", 12)));
	EXPECT_LT(body.find("challengegrid"), body.find("challengekeys"));
	EXPECT_LT(body.find("challengekeys"), body.find("conditionsets"));
}

TEST_F(GameDataFile, ProgressSurvivesASaveAndALoad)
{
	Maps({"MAP01", "MAP02"});
	Skins({"alpha", "beta"});
	Load();
	progressdata_t &data = *gamedata;
	data.totalplaytime = 1000;
	data.modeplaytime[GDGT_PRISONS] = 77;
	data.roundsplayed[GDGT_SPECIAL] = 5;
	data.totaltumbletime = 9;
	data.nubikeys = 42;
	data.pendingkeyroundoffset = 3;
	data.gonerlevel = GDGONER_DONE;
	data.tutorialdone = true;
	data.collected[4095] = true;
	// Slot 4 is pending but not unlocked, so the later check on unlocked[4] catches the two lists
	// being mixed up.
	data.unlocked[3] = data.unlockpending[4] = data.achieved[1023] = true;
	data.prisonblzstothispickup = 12;
	// Ten unlockables for the grid's ten cells: a loaded grid must fit them.
	std::string rows;
	for (int i = 1; i <= 10; i++)
		rows += "UNLOCKABLE " + std::to_string(i) + "\nTYPE = ENCORE\nCONDITIONSET = 1\n\n";
	yrvo::test::Captured([&] { DEH_LoadDehackedText(rows.data(), rows.size(), 0, true); });
	// Ten cells at width 2 make five rows; each cell holds its own index, so cell 9 reads 9 after
	// the load.
	data.gridwidth = 2;
	data.challengegrid = static_cast<uint16_t *>(Z_Malloc(10 * sizeof(uint16_t), ZT_STATIC, nullptr));
	for (uint16_t i = 0; i < 10; i++)
		data.challengegrid[i] = i;
	skins[1].records.wins = 8;
	skins[1].records.timeplayed[SKINTIME_TUMBLE] = 6;
	mapheaderinfo[1]->records.mapvisited = MV_VISITED | MV_MYSTICMELODY;
	mapheaderinfo[1]->records.timeattack_bestlap = 350;
	mapheaderinfo[1]->records.timeplayed[MAPTIME_SPBATTACK] = 11;
	Save();
	EXPECT_EQ(ReadFile(), File(json(yrvo::gamedata_document()))) << "the bytes the library writes";

	// Wiping gamedata is not enough: skin and map records live outside it, and without clearing
	// them the checks below would pass on the old values.
	M_NewGameDataStruct();
	skins[1].records = {};
	mapheaderinfo[1]->records = {};
	EXPECT_EQ(Load(), "");
	EXPECT_EQ(gamedata->totalplaytime, 1000u);
	EXPECT_EQ(gamedata->modeplaytime[GDGT_PRISONS], 77u);
	EXPECT_EQ(gamedata->roundsplayed[GDGT_SPECIAL], 5u);
	EXPECT_EQ(gamedata->totaltumbletime, 9u);
	EXPECT_EQ(gamedata->nubikeys, 42);
	EXPECT_EQ(gamedata->pendingkeyroundoffset, 3);
	EXPECT_EQ(gamedata->gonerlevel, GDGONER_DONE);
	EXPECT_TRUE(gamedata->tutorialdone);
	EXPECT_TRUE(gamedata->collected[4095]);
	EXPECT_TRUE(gamedata->unlocked[3] && gamedata->unlockpending[4] && gamedata->achieved[1023]);
	EXPECT_FALSE(gamedata->unlocked[4]);
	EXPECT_EQ(gamedata->prisonblzstothispickup, 12);
	ASSERT_EQ(gamedata->gridwidth, 2);
	EXPECT_EQ(gamedata->challengegrid[9], 9);
	EXPECT_EQ(skins[1].records.wins, 8u);
	EXPECT_EQ(skins[1].records.timeplayed[SKINTIME_TUMBLE], 6u);
	EXPECT_EQ(mapheaderinfo[1]->records.mapvisited, MV_VISITED | MV_MYSTICMELODY);
	EXPECT_EQ(mapheaderinfo[1]->records.timeattack_bestlap, 350u);
	EXPECT_EQ(mapheaderinfo[1]->records.timeplayed[MAPTIME_SPBATTACK], 11u);
}

// The save is dropped, not postponed: savesoon goes down although no file appears.
TEST_F(GameDataFile, CheatedProgressIsNeverWritten)
{
	Load();
	gamedata->savesoon = true;
	usedCheats = true;
	Save();
	EXPECT_FALSE(gamedata->savesoon);
	EXPECT_FALSE(std::filesystem::exists(Path()));
}

// Three bytes are fewer than the header, so the load gives up without ending the program. loaded
// stays false, and the later save leaves the unread file as it was.
TEST_F(GameDataFile, AShortHeaderLeavesTheFileAloneForTheRun)
{
	WriteFile({0x21, 0xD3, 0x5E});
	EXPECT_THAT(Load(), HasSubstr("Failed to read ng gamedata header"));
	EXPECT_FALSE(gamedata->loaded);
	Save();
	EXPECT_EQ(ReadFile(), (Bytes{0x21, 0xD3, 0x5E}));
}

TEST_F(GameDataFile, DamagedFilesEndStartUp)
{
	struct Case
	{
		const char *what;
		Bytes file;
		const char *message;
	};
	Bytes oddmagic = File(Doc());
	oddmagic[3] = 0xBB;
	Bytes cut = File(Doc());
	// Drops the end marker of the outer object, so the body stops short.
	cut.pop_back();
	const Case cases[] = {
		{"wrong magic", oddmagic, "Game data is not for Quelvarine v2.0.\nDelete queldata.dat \\(maybe in /"},
		{"empty object: its hash reads as 0", File(json::object()),
			"Game data is corrupt.\nDelete queldata.dat \\(maybe in .*\\) and try again."},
		{"another folder's file", File(json{{"tafolderhash", G_TimeAttackFolderHash("mymod")}}),
			"Game data is corrupt."},
		{"cut short", cut, "Game data is corrupt.*\n\nException: "},
		{"header only", Header(), "Game data is corrupt.*\n\nException: "},
		{"wrong type", File(Doc(J(R"({"rings": {"total": "many"}})"))), "Exception: .*type must be number"},
		{"record not an object", File(Doc(J(R"({"playtime": 5})"))), "Exception: .*type must be object"},
		{"grid too wide", File(Doc(J(R"({"challengegrid": {"width": 1025}})"))), "Exception: challenge grid of 1025"},
		{"two cans of a colour", File(Doc(J(R"({"spraycans": [{"color": "Red"}, {"color": "Red"}]})"))),
			"Exception: two spray cans of colour Red"},
	};
	for (const Case &c : cases)
	{
		WriteFile(c.file);
		// The messages are regular expressions matched against the child's stderr, which is why
		// literal brackets in them are escaped.
		EXPECT_EXIT(G_LoadGameData(), testing::ExitedWithCode(255), c.message) << c.what;
	}
}

// Crafted bodies end start-up with the damaged-file message, in bounded
// memory, and write nothing: the file and its backup stay as they were.
TEST_F(GameDataFile, HostileFilesAreRefusedInBoundedMemory)
{
	const Bytes backup = File(Doc(J(R"({"rings": {"total": 5}})")));
	yrvo::fixtures::WriteBytes(Path(".bak"), backup);
	for (const yrvo::test::HostileUbjson &hostile : yrvo::test::HostileUbjsonBodies())
	{
		// A valid header lets the load reach the hostile body instead of stopping at the magic.
		Bytes file = Header();
		file.insert(file.end(), hostile.body.begin(), hostile.body.end());
		WriteFile(file);
		EXPECT_EXIT(
			{
				yrvo::test::CapAddressSpaceForChild();
				G_LoadGameData();
			},
			testing::ExitedWithCode(255), "Game data is corrupt.")
			<< hostile.what;
		// The load marks the file as opened in place (its crash byte); nothing else changes.
		Bytes after = ReadFile();
		// The child's write to disk shows up here. The size must match before byte 5 is indexed;
		// that byte is then put back so that the comparison covers all the others.
		ASSERT_EQ(after.size(), file.size()) << hostile.what;
		after[5] = file[5];
		EXPECT_EQ(after, file) << hostile.what;
		EXPECT_EQ(ReadFile(".bak"), backup) << hostile.what;
	}
}

TEST_F(GameDataFile, AHomeFolderStartingWithAFullStopIsNamedInWords)
{
	WriteFile(File(json::object()));
	// Runs in the child, so the changed working directory and yrvohome do not reach this process.
	// The folder change makes the relative path lead to the file just written.
	const auto load_from_dot = [this] {
		std::filesystem::current_path(home_.path());
		std::snprintf(yrvohome, sizeof yrvohome, ".");
		G_LoadGameData();
	};
	EXPECT_EXIT(load_from_dot(), testing::ExitedWithCode(255), "maybe in the Quelvarine folder");
}

// Wins decide whether an unloaded character is kept: ghost has 3 and survives with its 4 rounds,
// while nobody has 9 rounds but no win and is gone at the next save.
TEST_F(GameDataFile, UnloadedCharactersWithWinsAreKept)
{
	Skins({"alpha"});
	LoadDoc(Doc(J(R"({"skins": {"alpha": {"records": {"wins": 2}},
		"ghost": {"records": {"wins": 3, "rounds": 4}}, "nobody": {"records": {"rounds": 9}}}})")));
	EXPECT_EQ(skins[0].records.wins, 2u);
	ASSERT_NE(unloadedskins, nullptr);
	EXPECT_STREQ(unloadedskins->name, "ghost");
	EXPECT_EQ(unloadedskins->records.rounds, 4u);
	EXPECT_EQ(unloadedskins->next, nullptr) << "no wins: dropped";
	Save();
	const json saved = SavedDoc();
	EXPECT_EQ(saved["skins"]["ghost"]["records"]["wins"], 3);
	EXPECT_EQ(saved["skins"]["ghost"]["records"]["rounds"], 4);
	EXPECT_FALSE(saved["skins"].contains("nobody"));
}

// ADDON1 was visited and ADDON2 holds a best lap, so both are kept; ADDON3 has only its encore
// flag and is dropped.
TEST_F(GameDataFile, UnknownMapsAreRememberedOnlyWithRecordsOrAVisit)
{
	Maps({"MAP01"});
	LoadDoc(Doc(J(R"({"maps": {"MAP01": {"visited": {"beaten": true}}, "ADDON1": {"visited": {"visited": true}},
		"ADDON2": {"stats": {"spbattack": {"bestlap": 5}}}, "ADDON3": {"visited": {"encore": true}}}})")));
	EXPECT_EQ(mapheaderinfo[0]->records.mapvisited, MV_BEATEN);
	std::vector<std::string> remembered;
	for (const unloaded_mapheader_t *map = unloadedmapheaders; map; map = map->next)
		remembered.push_back(map->lumpname);
	EXPECT_THAT(remembered, testing::UnorderedElementsAre("ADDON1", "ADDON2"));
	Save();
	EXPECT_EQ(SavedDoc()["maps"]["ADDON2"]["stats"]["spbattack"]["bestlap"], 5);
}

// Of four cans the one of an unknown colour goes, leaving 3. Blue and Green have a map and move
// ahead of Red, which came first in the file but was not grabbed.
TEST_F(GameDataFile, SprayCansOfUnknownColoursAreDroppedAndGrabbedOnesComeFirst)
{
	Maps({"MAP01"});
	LoadDoc(Doc(J(R"({"spraycans": [{"color": "Red"}, {"color": "Nowhere"}, {"color": "Blue", "map": "MAP01"},
		{"color": "Green", "map": "ADDONMAP"}]})")));
	ASSERT_EQ(gamedata->spraycancount, 3);
	EXPECT_EQ(gamedata->grabbedcancount, 2);
	const int32_t blue = R_GetColorByName("Blue");
	EXPECT_EQ(gamedata->spraycans[0].col, blue);
	EXPECT_EQ(gamedata->spraycans[0].map, 0);
	// Map and colour refer back to the can by index, so both must follow the new order: Blue was
	// third in the file and is 0 here.
	EXPECT_EQ(mapheaderinfo[0]->spraycancache, 0);
	EXPECT_STREQ(gamedata->spraycans[1].unloadedmap, "ADDONMAP");
	EXPECT_EQ(gamedata->spraycans[2].col, R_GetColorByName("Red"));
	for (uint16_t i = 0; i < gamedata->spraycancount; i++)
		EXPECT_EQ(skincolors[gamedata->spraycans[i].col].spraycan, i);

	Save();
	const json cans = SavedDoc()["spraycans"];
	ASSERT_EQ(cans.size(), 3u);
	EXPECT_EQ(cans[0]["map"], "MAP01");
	EXPECT_EQ(cans[1]["map"], "ADDONMAP") << "a can grabbed on a map not loaded keeps its name";
	EXPECT_EQ(cans[2]["map"], "");
}

TEST_F(GameDataFile, SealedSwapsReadOnlyTheFirstSevenBaseCups)
{
	std::string cups;
	json swaps = json::array();
	for (char c = 'A'; c <= 'H'; c++)
	{
		cups += std::string("CUP ") + c + "CUP\n\n";
		swaps.push_back({{"name", std::string(1, c) + "CUP"}});
	}
	// Slot 1 names a cup that does not exist and stays null without shifting the others, so slot 6
	// still gets GCUP. The save then stops at slot 1 and writes just ACUP, although six slots were
	// filled.
	swaps[1]["name"] = "NOSUCHCUP";
	DEH_LoadDehackedText(cups.data(), cups.size(), 0, true);
	basenumkartcupheaders = numkartcupheaders;
	LoadDoc(Doc({{"sealedswaps", swaps}}));
	EXPECT_STREQ(gamedata->sealedswaps[0]->name, "ACUP");
	EXPECT_EQ(gamedata->sealedswaps[1], nullptr);
	EXPECT_STREQ(gamedata->sealedswaps[6]->name, "GCUP");
	Save();
	EXPECT_EQ(SavedDoc()["sealedswaps"].size(), 1u) << "written up to the first empty slot";
}

// RING exists and takes its result. LOST does not and is remembered with its placement; NEVER has
// an emerald but no placement and is dropped.
TEST_F(GameDataFile, CupResultsAndTheirCharacters)
{
	Skins({"alpha"});
	const std::string cups = "CUP RING\n";
	DEH_LoadDehackedText(cups.data(), cups.size(), 0, true);
	LoadDoc(Doc(J(R"({"skins": {"ghost": {"records": {"wins": 1}}},
		"cups": {"RING": {"name": "RING", "records": [{"bestplacement": 1, "bestskin": "alpha"}]},
			"LOST": {"records": [{"bestplacement": 2, "gotemerald": true, "bestskin": "ghost"}]},
			"NEVER": {"records": [{"gotemerald": true}]}}})")));
	EXPECT_EQ(kartcupheaders->windata[0].best_placement, 1);
	EXPECT_EQ(kartcupheaders->windata[0].best_skin, 0);
	ASSERT_NE(unloadedcupheaders, nullptr);
	EXPECT_STREQ(unloadedcupheaders->name, "LOST");
	EXPECT_EQ(unloadedcupheaders->next, nullptr);
	// The remembered cup points at the remembered character's own entry, so that entry must not go
	// away while the pointer is set.
	EXPECT_EQ(unloadedcupheaders->windata[0].best_skin_unloaded, unloadedskins);

	Save();
	const json saved = SavedDoc()["cups"];
	EXPECT_EQ(saved["RING"]["records"][0]["bestskin"], "alpha");
	EXPECT_EQ(saved["LOST"]["records"][0]["bestskin"], "ghost");
	EXPECT_EQ(saved["LOST"]["records"].size(), 4u);

	// The remembered character arrives: the cup names the skin, nothing dangles.
	Skins({"ghost"});
	// Loading the skin takes ghost off the list, so the cup's pointer is cleared and replaced by
	// index 1, after alpha at 0.
	EXPECT_EQ(unloadedskins, nullptr);
	EXPECT_EQ(unloadedcupheaders->windata[0].best_skin_unloaded, nullptr);
	EXPECT_EQ(unloadedcupheaders->windata[0].best_skin, 1);
}

TEST_F(GameDataFile, CountersAreBoundedAndVersionsConverted)
{
	LoadDoc(Doc(J(R"({"prisons": {"prisonblzstothispickup": 40}, "challengekeys": {"nubikeys": 3}})")));
	EXPECT_EQ(gamedata->prisonblzstothispickup, 15);
	EXPECT_EQ(gamedata->nubikeys, 3);

	const json keys = Doc(J(R"({"challengekeys": {"nubikeys": 3, "keyspending": 2, "pendingkeyrounds": 9}})"));
	EXPECT_THAT(LoadDoc(keys, 2), Not(HasSubstr("converted"))) << "a newer version reads as version 1";
	EXPECT_EQ(gamedata->keyspending, 2);
	// The same keys read as version 0 are not kept: 3 keys become 10, and the 2 pending and 9
	// rounds go to 0.
	EXPECT_THAT(LoadDoc(keys, 0), HasSubstr("Gamedata was converted from version 0 to version 1"));
	EXPECT_EQ(gamedata->nubikeys, 10);
	EXPECT_EQ(gamedata->keyspending, 0);
	EXPECT_EQ(gamedata->pendingkeyrounds, 0u);
}

// A number outside its field's range reads as the range's nearest end, and a
// file with any such number is warned of once.
TEST_F(GameDataFile, NumbersOutOfTheirFieldsRangeAreClampedWithOneWarning)
{
	struct Case
	{
		const char *keys;
		uint32_t (*field)();
		uint32_t expected;
	};
	// Each row overshoots its field: 300 ends at 255, 70000 at 65535 and 5000000000 at 4294967295,
	// while negatives end at 0. The battle row holds the largest unsigned 64-bit value, which
	// would turn into -1 if read as signed.
	const Case cases[] = {
		{R"({"milestones": {"gonerlevel": 300}})", [] { return uint32_t{gamedata->gonerlevel}; }, 255},
		{R"({"challengekeys": {"nubikeys": 70000}})", [] { return uint32_t{gamedata->nubikeys}; }, 65535},
		{R"({"challengekeys": {"keyspending": -5}})", [] { return uint32_t{gamedata->keyspending}; }, 0},
		{R"({"challengekeys": {"pendingkeyroundoffset": 256}})",
			[] { return uint32_t{gamedata->pendingkeyroundoffset}; }, 255},
		{R"({"playtime": {"total": 5000000000}})", [] { return gamedata->totalplaytime; }, UINT32_MAX},
		{R"({"rings": {"total": -1}})", [] { return gamedata->totalrings; }, 0},
		{R"({"rounds": {"race": 1e300}})", [] { return gamedata->roundsplayed[GDGT_RACE]; }, UINT32_MAX},
		{R"({"rounds": {"battle": 18446744073709551615}})", [] { return gamedata->roundsplayed[GDGT_BATTLE]; },
			UINT32_MAX},
	};
	for (const Case &c : cases)
	{
		const std::string out = LoadDoc(Doc(J(c.keys)));
		EXPECT_EQ(c.field(), c.expected) << c.keys;
		EXPECT_THAT(out, HasSubstr("queldata.dat: 1 number out of range, each set to its nearest allowed value"))
			<< c.keys;
	}

	const std::string two = LoadDoc(Doc(J(R"({"rings": {"total": -1}, "challengekeys": {"nubikeys": 70000}})")));
	EXPECT_THAT(two, HasSubstr("queldata.dat: 2 numbers out of range"));
	// The first and the last match lie at the same place, so one warning covers both numbers.
	EXPECT_EQ(two.find("out of range"), two.rfind("out of range")) << two;
	EXPECT_THAT(LoadDoc(Doc(J(R"({"rings": {"total": 4294967295}, "milestones": {"gonerlevel": 255}})"))),
		Not(HasSubstr("out of range")));
	EXPECT_EQ(gamedata->totalrings, UINT32_MAX);
}

TEST_F(GameDataFile, TheCrashMarkIsWrittenInPlaceAndKept)
{
	Load();
	Save();
	// Sets the mark in the file already on disk, with no save in between, so byte 5 reads 1 at
	// once.
	G_DirtyGameData();
	EXPECT_TRUE(gamedata->everendedabnormally);
	Bytes bytes = ReadFile();
	EXPECT_EQ(bytes[5], 1);
	bytes[5] = 0;
	M_NewGameDataStruct();
	Load();
	EXPECT_TRUE(gamedata->everendedabnormally) << "read from the header";
	// A full save rewrites the header and must carry the mark over.
	Save();
	EXPECT_EQ(ReadFile()[5], 1);
}

TEST_F(GameDataFile, CommandLineSwitches)
{
	WriteFile(File(Doc(J(R"({"rings": {"total": 5}})"))));
	for (const char *arg : {"-nodata", "-resetdata"})
	{
		ScopedArgs args({"quelvarine", arg});
		M_NewGameDataStruct();
		Load();
		EXPECT_EQ(gamedata->totalrings, 0u) << arg;
		// Both switches ignore the 5 rings in the file, but only -resetdata counts as loaded;
		// -nodata leaves loaded at 0.
		EXPECT_EQ(gamedata->loaded != 0, !std::strcmp(arg, "-resetdata")) << arg;
	}
}

TEST_F(GameDataFile, AFailedBackupWritesNothingAndAFailedWriteKeepsTheOldFile)
{
	Load();
	Save();
	const Bytes before = ReadFile();
	gamedata->totalrings = 9;

	std::filesystem::create_directory(Path(".bak"));
	// A folder with something in it cannot be replaced by a file or removed like an empty one, so
	// the backup step fails.
	std::filesystem::create_directory(Path(".bak") + "/x");
	EXPECT_THAT(Save(), HasSubstr("Failed to record backup save. Not attempting to save."));
	EXPECT_EQ(ReadFile(), before);
	// Cleared so that the next save gets past the backup and fails at the temporary file instead.
	std::filesystem::remove_all(Path(".bak"));

	std::filesystem::create_directory(Path(".tmp"));
	std::filesystem::create_directory(Path(".tmp") + "/x");
	EXPECT_THAT(Save(), HasSubstr("NG Gamedata save failed. Check directory for a queldata.dat.bak. "));
	EXPECT_EQ(ReadFile(), before);
	EXPECT_EQ(ReadFile(".bak"), before);
}

} // namespace

} // namespace unity_game_gamedata_test
