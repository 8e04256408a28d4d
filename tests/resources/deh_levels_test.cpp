/*
 * Runs LEVEL, CUP, GAMETYPE and MAINCFG blocks through Load and checks the map header table, the
 * cup list, the gametype table and the main settings they change. Many limits are checked in
 * tables of cases, with a reset before each case so that indexes start again. Load treats its text
 * as an add-on unless its second argument is true, which makes it a base file; this decides
 * whether some settings are allowed and whether some errors are fatal. Headers, cups and spray
 * cans refer to each other by map number, so several tests follow a change from one to the rest.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "console/console.h"
#include "core/calltrace.h"
#include "game/d_main.h"
#include "game/f_finale.h"
#include "game/m_cond.h"
#include "core/z_zone.h"
#include "info/info_cups.h"
#include "info/info_gametypes.h"
#include "info/info_maincfg.h"
#include "resources/vdl_test_util.h"
#include "resources/w_wad.h"
#include "resources/p_mapheader.h"

namespace unity_resources_deh_levels_test
{

using testing::HasSubstr;
using testing::Not;
using vdl_test::Load;

namespace
{
class VdlLevels : public VdlTest
{
protected:
	// Goes through G_MapNumber, so a test does not depend on the position of a header. The name
	// must belong to a loaded header.
	const mapheader_t &Header(const char *name)
	{
		const uint16_t num = G_MapNumber(name);
		EXPECT_LT(num, nummapheaders) << name;
		return *mapheaderinfo[num];
	}
};

TEST_F(VdlLevels, ANewHeaderHasItsDefaults)
{
	Load("LEVEL MAP01\nLEVELNAME = First\n", true);
	ASSERT_EQ(nummapheaders, 1);
	const mapheader_t &h = Header("map01");
	EXPECT_STREQ(h.lumpname, "MAP01");
	// The hash ignores case: the header was written as MAP01 and small letters give the same
	// value.
	EXPECT_EQ(h.namehash, P_MapNameHash("map01"));
	EXPECT_EQ(h.maplump, -1);
	EXPECT_STREQ(h.runvdl, "#");
	EXPECT_STREQ(h.scriptname, "#");
	EXPECT_STREQ(h.skytexture, "SKY1");
	EXPECT_EQ(h.numlaps, 3);
	EXPECT_EQ(h.lapspersection, 1);
	// 0.8 * 65536 is 52428.8, and the fraction is dropped.
	EXPECT_EQ(h.gravity, 52428);
	EXPECT_EQ(h.lobbysize, 16);
	EXPECT_EQ(h.skybox_scalex + h.skybox_scaley + h.skybox_scalez, 48);
	EXPECT_EQ(h.palette, 65535);
	EXPECT_EQ(h.encorepal, 65535);
	EXPECT_EQ(h.lighting.contrast, 16);
	EXPECT_EQ(h.encorelighting.contrast, 16);
	EXPECT_EQ(h.maplockcache, 1024);
	EXPECT_EQ(h.spraycancache, 65535);
	EXPECT_EQ(h.automedaltimes[0], 1u);
	EXPECT_EQ(h.automedaltimes[3], 4u);
	EXPECT_EQ(h.darkness, FRACUNIT);
	EXPECT_EQ(h.mobj_scale, FRACUNIT);
	ASSERT_EQ(h.audiencecount, 3);
	EXPECT_EQ(h.audience[0], -1); // no follower of the default names is defined here
	// Counts maps from 1 while mapheaderinfo counts from 0, so 1 is the first header, and 0 or a
	// number past the last gives null.
	EXPECT_STREQ(G_BuildMapName(1), "MAP01");
	EXPECT_EQ(G_BuildMapName(2), nullptr);
	EXPECT_EQ(G_BuildMapName(0), nullptr);
}

// A header made before the followers are defined does not keep the next
// headers from showing them.
TEST_F(VdlLevels, DefaultAudienceFollowsFollowersDefinedLater)
{
	Load("LEVEL MAP01\n");
	ASSERT_NE(mapheaderinfo[0], nullptr);
	EXPECT_EQ(mapheaderinfo[0]->audience[0], -1);
	Load("FOLLOWER\nNAME = Pebble\n\nFOLLOWER\nNAME = Sprout\n\nFOLLOWER\nNAME = Tuft\n");
	// The names Pebble, Sprout and Tuft are looked up again for this header and give their
	// follower indexes 0 to 2.
	Load("LEVEL MAP02\n");
	ASSERT_NE(mapheaderinfo[1], nullptr);
	EXPECT_EQ(mapheaderinfo[1]->audience[0], 0);
	EXPECT_EQ(mapheaderinfo[1]->audience[1], 1);
	EXPECT_EQ(mapheaderinfo[1]->audience[2], 2);
}

TEST_F(VdlLevels, TheTableDoublesAndStopsAtTheLastValidIndex)
{
	// Indexes 0 to 15 fit the first 16 entries; the seventeenth header, index 16, doubles the
	// table to 32.
	for (int32_t i = 0; i < 17; i++)
	{
		P_AllocMapHeader(static_cast<int16_t>(i));
		EXPECT_EQ(mapallocsize, i < 16 ? 16 : 32) << i;
	}
	EXPECT_EQ(nummapheaders, 17);
	// Headers are added without gaps: with 17 present the next index has to be 17, so 18 is
	// refused.
	EXPECT_STREQ(P_MapHeaderAllocError(18), "P_AllocMapHeader: Called on 18, should be 17");
	EXPECT_DEATH(P_AllocMapHeader(18), "P_AllocMapHeader: Called on 18, should be 17");
	nummapheaders = MAXMAPS - 1; // only the count decides which index comes next
	EXPECT_EQ(P_MapHeaderAllocError(MAXMAPS - 1), nullptr);
	nummapheaders = MAXMAPS;
	EXPECT_STREQ(P_MapHeaderAllocError(MAXMAPS), "P_AllocMapHeader: Too many maps!");
	EXPECT_DEATH(P_AllocMapHeader(static_cast<int16_t>(MAXMAPS)), "P_AllocMapHeader: Too many maps!");
	// From an add-on a full table is a warning and the block adds nothing.
	EXPECT_THAT(Load("LEVEL NEWMAP\nLEVELNAME = X\n"), HasSubstr("P_AllocMapHeader: Too many maps!"));
	EXPECT_EQ(deh_num_warning, 1u);
	// Just 17 headers exist behind the faked count, so the real number goes back before anything
	// else uses the table.
	nummapheaders = 17;
}

TEST_F(VdlLevels, InheritsTheProgressOfAnUnloadedRecord)
{
	// Stands for the kept progress of a map that has no header yet; Z_Calloc zeroes the fields not
	// set below.
	auto *unloaded = static_cast<unloaded_mapheader_t *>(Z_Calloc(sizeof(unloaded_mapheader_t), ZT_STATIC, nullptr));
	unloaded->lumpname = Z_StrDup("Map07");
	unloaded->lumpnamehash = P_MapNameHash("Map07");
	// 0xFF must come out as MV_MAX in the new header.
	unloaded->records.mapvisited = 0xFF;
	unloaded->records.timeplayed[MAPTIME_SPBATTACK] = 9;
	unloadedmapheaders = unloaded;
	Load("LEVEL MAP07\n", true);
	const mapheader_t &h = Header("MAP07");
	EXPECT_STREQ(h.lumpname, "Map07"); // the record's own text, as first written
	EXPECT_EQ(h.records.mapvisited, MV_MAX);
	EXPECT_EQ(h.records.timeplayed[MAPTIME_SPBATTACK], 9u);
	// The record has left the list, so its progress is taken over once.
	EXPECT_EQ(unloadedmapheaders, nullptr);
}

TEST_F(VdlLevels, MapNumbersByNameAndCode)
{
	Load("LEVEL MAP01\n\nLEVEL TESTMAP\n", true);
	EXPECT_EQ(G_MapNumber("TestMap"), 1);
	EXPECT_EQ(G_MapNumber("map01"), 0);
	EXPECT_EQ(G_MapNumber("MAP02"), NEXTMAP_INVALID);
	// Names starting with NEXTMAP_ stand for codes rather than headers, whether written in
	// capitals or not; an unknown one gives the same result as a missing map.
	EXPECT_EQ(G_MapNumber("nextmap_title"), NEXTMAP_TITLE);
	EXPECT_EQ(G_MapNumber("NEXTMAP_TUTORIALCHALLENGE"), NEXTMAP_TUTORIALCHALLENGE);
	EXPECT_EQ(G_MapNumber("NEXTMAP_ELSEWHERE"), NEXTMAP_INVALID);
	// A second block changes the same header; from an add-on the game is modified.
	modifiedgame = false;
	Load("LEVEL testmap\nACT = 2\n");
	EXPECT_EQ(nummapheaders, 2);
	EXPECT_EQ(Header("TESTMAP").actnum, 2);
	EXPECT_TRUE(modifiedgame);
}

TEST_F(VdlLevels, MapNumbersStayRightAsTheIndexGrows)
{
	for (int i = 0; i < 300; i++)
	{
		P_AllocMapHeader(static_cast<int16_t>(i));
		// Every third header repeats an earlier name: the first one answers.
		P_NameMapHeader(i, ("Map" + std::to_string(i % 3 == 2 ? i - 1 : i)).c_str());
	}
	for (int i = 0; i < 300; i++)
	{
		// Header 5, for example, is named Map4 like header 4, so MAP4 gives 4 and no header is
		// called MAP5.
		const int expected = i % 3 == 2 ? -1 : i;
		const uint16_t found = G_MapNumber(("MAP" + std::to_string(i)).c_str());
		if (expected < 0)
			EXPECT_EQ(found, NEXTMAP_INVALID) << i;
		else
			EXPECT_EQ(found, expected) << i;
	}
}

// One case: the lines go under LEVEL MAP01 after a reset, check looks at the resulting header, and
// count is compared just when a warning is expected.
struct key_case
{
	std::string lines;
	std::function<bool(const mapheader_t &)> check;
	std::string warning; // empty: none
	uint32_t count = 1;  // warnings given
};

TEST_F(VdlLevels, ReadsEveryKeyWithItsLimits)
{
	// Some results come from how values are stored. NUMLAPS and LIGHTCONTRAST keep the low byte,
	// so 300 becomes 300 - 256 = 44; MUSICTRACK is stored less one in 16 bits, so 0 becomes 65535;
	// LAPSPERSECTION is raised to 1. LEVELFLAGS = 2|8 gives 10, SECTIONRACE adds 4 and NOZONE = no
	// takes away 2, which leaves 12. Race and battle are the flags 1 and 2, and tv is 0x100. A
	// refused ACT leaves the earlier one in place.
	const key_case cases[] = {
		{"LEVELNAME = Green Hills\n", [](auto &h) { return !std::strcmp(h.lvlttl, "Green Hills"); }, ""},
		{"LEVELNAME = " + std::string(22, 'x') + "\n", [](auto &h) { return std::strlen(h.lvlttl) == 21; },
			"Level header 0: levelname exceeds max length of 21"},
		{"KEYWORDS = fast loop\n", [](auto &h) { return !std::strcmp(h.keywords, "FAST LOOP"); }, ""},
		{"ACT = 0\n", [](auto &h) { return h.actnum == 0; }, ""},
		{"ACT = 99\n", [](auto &h) { return h.actnum == 99; }, ""},
		{"ACT = 5\nACT = 100\n", [](auto &h) { return h.actnum == 5; }, "Level header 0: invalid act number 100"},
		{"ACT = 5\nACT = -1\n", [](auto &h) { return h.actnum == 5; }, "Level header 0: invalid act number -1"},
		{"TYPEOFLEVEL = race,Battle\n", [](auto &h) { return h.typeoflevel == 3; }, ""},
		{"TYPEOFLEVEL = race,nosuch,tv\n", [](auto &h) { return h.typeoflevel == 0x101; },
			"Level header 0: unknown typeoflevel flag NOSUCH"},
		{"TYPEOFLEVEL = 0\n", [](auto &h) { return h.typeoflevel == 0; }, ""},
		{"TYPEOFLEVEL = 12\n", [](auto &h) { return h.typeoflevel == 12; }, ""},
		{"MUSIC = a,b,c,d\n", [](auto &h) { return h.musname_size == 3 && !std::strcmp(h.musname[2], "C"); },
			"Level header 0: additional music slots past 3 discarded"},
		{"MUSIC = a\nMUSIC = NONE\n", [](auto &h) { return h.musname_size == 0 && !h.musname[0][0]; }, ""},
		{"ASSOCIATEDMUSIC = a,b,c,d\n", [](auto &h) { return h.associatedmus_size == 3; },
			"Level header 0: additional associated music slots past 3 discarded"},
		{"ENCOREMUSIC = toolongname\n", [](auto &h) { return !std::strcmp(h.encoremusname[0], "TOOLON"); },
			"Level header 0: encore music exceeds max length of 6"},
		{"POSITIONMUSIC = x\nPOSITIONMUSIC = none\n", [](auto &h) { return !h.positionmusic[0]; }, ""},
		{"LAPSPERSECTION = 0\n", [](auto &h) { return h.lapspersection == 1; }, ""},
		{"NUMLAPS = 300\n", [](auto &h) { return h.numlaps == 44; }, ""},
		{"MUSICTRACK = 0\n", [](auto &h) { return h.mustrack == 65535; }, ""},
		{"WEATHER = PRECIP_SNOW\n", [](auto &h) { return h.weather == 2; }, ""},
		{"WEATHER = snow\n", [](auto &h) { return h.weather == 2; }, ""},
		{"WEATHER = 2\n", [](auto &h) { return h.weather == 2; }, ""},
		{"WEATHER = hail\n", [](auto &h) { return h.weather == 1; }, "Couldn't find weather type named 'PRECIP_HAIL'"},
		{"GRAVITY = 0.5\n", [](auto &h) { return h.gravity == FRACUNIT / 2; }, ""},
		{"DARKNESS = 1e30\n", [](auto &h) { return h.darkness == INT32_MAX; }, ""},
		{"SKYBOXSCALE = 4\nSKYBOXSCALEY = -2\n",
			[](auto &h) { return h.skybox_scalex == 4 && h.skybox_scaley == -2 && h.skybox_scalez == 4; }, ""},
		{"LEVELFLAGS = 2|8\nSECTIONRACE = yes\nNOZONE = no\n", [](auto &h) { return h.levelflags == 12; }, ""},
		{"HIDDEN = true\nNORECORDATTACK = 1\nNOVISITNEEDED = Y\nFINISHNEEDED = 0\n",
			[](auto &h) { return h.menuflags == 7; }, ""},
		{"MOBJSCALE = FRACUNIT/2\n", [](auto &h) { return h.mobj_scale == FRACUNIT / 2; }, ""},
		{"LIGHTCONTRAST = 300\nSPRITEBACKLIGHT = -4\n",
			[](auto &h) { return h.lighting.contrast == 44 && h.lighting.backlight == -4 && !h.useencorelighting; },
			""},
		{"ENCORELIGHTANGLE = 90\n",
			[](auto &h) {
				// 90 degrees are a quarter of 2^32, 0x40000000. One encore key is enough to turn
				// on separate encore lighting, and an angle makes the light directional.
				return h.useencorelighting && h.encorelighting.directional && h.encorelighting.angle == 0x40000000u;
			},
			""},
		{"LIGHTANGLE = 90\nLIGHTANGLE = EVEN\n",
			[](auto &h) { return !h.lighting.directional && h.lighting.angle == 0; }, ""},
		{"DESTROYOBJECTSFORCHALLENGES = 5,6,7,8\n",
			[](auto &h) { return h.challengedestructiblecount == 3 && h.challengedestructibles[2] == 7; },
			"Level header 0: additional destructibles past 3 discarded"},
		{"LOBBYSIZE = small\n", [](auto &h) { return h.lobbysize == 5; }, ""},
		{"LOBBYSIZE = huge\n", [](auto &h) { return h.lobbysize == 16; }, "Level header 0: invalid lobby size 'HUGE'"},
		{"FOLLOWERS = NONE\n", [](auto &h) { return h.audiencecount == 0 && !h.audience; }, ""},
		{"FOLLOWERS = NONE\nFOLLOWERS = DEFAULT\n", [](auto &h) { return h.audiencecount == 3; }, ""},
		{"FOLLOWERS = pal\n", [](auto &h) { return h.audiencecount == 0; },
			"Level header 0: unknown follower selection PAL", 2}, // and no valid follower
		{"LUA.MyOption = Some Value\n",
			[](auto &h) {
				// The option name loses its LUA. prefix and its capitals, while the value keeps
				// its case.
				return h.customoptioncount == 1 && !std::strcmp(h.customoptions[0].name, "myoption") &&
					!std::strcmp(h.customoptions[0].value, "Some Value");
			},
			""},
		{"LUA.9lives = 1\n", [](auto &h) { return h.customoptioncount == 0; },
			"Level header 0: invalid custom option name \"9lives\""},
		{"NUMLAPS= 5\n", [](auto &h) { return h.numlaps == 3; }, "Level header 0: unknown word 'NUMLAP'"},
		{"NUMLAPS = 5\n\nNUMLAPS = 7\n", [](auto &h) { return h.numlaps == 5; }, "Unknown word: NUMLAPS"},
	};
	// The last two cases are about layout: without a blank before = the key loses its last letter,
	// and an empty line ends the block, so the second NUMLAPS is read outside it.
	for (const key_case &c : cases)
	{
		yrvo::test::ResetDefinitions();
		const std::string output = Load("LEVEL MAP01\n" + c.lines, true);
		ASSERT_EQ(nummapheaders, 1) << c.lines;
		EXPECT_TRUE(c.check(*mapheaderinfo[0])) << c.lines;
		if (c.warning.empty())
			EXPECT_EQ(deh_num_warning, 0u) << c.lines << output;
		else
		{
			EXPECT_THAT(output, HasSubstr(c.warning)) << c.lines;
			EXPECT_EQ(deh_num_warning, c.count) << c.lines << output;
		}
	}
}

TEST_F(VdlLevels, CustomOptionsStopAtTheirLimit)
{
	std::string text = "LEVEL MAP01\n";
	// All lines use one name and are still stored as separate options, so 129 lines go one over
	// the limit of 128.
	for (int i = 0; i < 129; i++)
		text += "LUA.opt = " + std::to_string(i) + "\n";
	EXPECT_THAT(Load(text, true), HasSubstr("Level header 0: too many custom parameters"));
	EXPECT_EQ(mapheaderinfo[0]->customoptioncount, 128);
	EXPECT_STREQ(mapheaderinfo[0]->customoptions[127].value, "127");
}

TEST_F(VdlLevels, PathLikeNamesAreRefused)
{
	// Slashes, backslashes and control characters are refused. The hex escape in the last name
	// stops at X, which is not a hex digit, so the name is MAP, the byte 1 and X.
	for (const char *name : {"../MAP01", "MAPS/MAP01", "MAP\\01", "MAP\x01X"})
	{
		yrvo::test::ResetDefinitions();
		const std::string output = Load(std::string("LEVEL ") + name + "\nLEVELNAME = Bad\n");
		EXPECT_THAT(output, HasSubstr("is not a valid name")) << name;
		EXPECT_EQ(nummapheaders, 0) << name;
		EXPECT_EQ(deh_num_warning, 1u) << name;
	}
}

class VdlCupBlocks : public VdlTest
{
protected:
	const cupheader_t &Cup() { return *kartcupheaders; }
};

TEST_F(VdlCupBlocks, ReadsEveryKey)
{
	// One case, loaded under CUP RING; mainfile makes it a base file. MONITOR takes one character,
	// 1 to 9 or a letter, with A = 10 and Z = 35, and a refused value leaves 1. REALNAME is cut to
	// the 15 characters of A VERY LONG CUP. A lone / removes an entry and ends the list: /,x
	// leaves no bonus game and x,/ leaves one, while a/b is an ordinary name. EMERALDNUM ends at
	// 14, and an add-on without its own gamedata may not set it.
	struct cup_case
	{
		std::string lines;
		bool mainfile;
		std::function<bool(const cupheader_t &)> check;
		std::string warning;
	} cases[] = {
		{"MONITOR = 7\n", false, [](auto &c) { return c.monitor == 7; }, ""},
		{"MONITOR = A\n", false, [](auto &c) { return c.monitor == 10; }, ""},
		{"MONITOR = z\n", false, [](auto &c) { return c.monitor == 35; }, ""},
		{"MONITOR = 10\n", false, [](auto &c) { return c.monitor == 1; },
			"RING Cup: Invalid monitor type \"10\" (should be 1-9 or A-Z)"},
		{"MONITOR = 0\n", false, [](auto &c) { return c.monitor == 1; }, "Invalid monitor type \"0\""},
		{"MONITOR = !\n", false, [](auto &c) { return c.monitor == 1; }, "Invalid monitor type \"!\""},
		{"REALNAME = a very long cup name\n", false,
			[](auto &c) { return !std::strcmp(c.realname, "A VERY LONG CUP"); },
			"RING Cup: realname exceeds max length of 15"},
		{"LEVELLIST = a,b,c,d,e,f\n", false,
			[](auto &c) { return c.numlevels == 5 && !std::strcmp(c.levellist[4], "E") && c.cachedlevels[4] == 32760; },
			"RING Cup: reached max levellist (5)"},
		{"LEVELLIST = a/b,c\n", false, [](auto &c) { return c.numlevels == 2 && !std::strcmp(c.levellist[0], "A/B"); },
			""},
		{"BONUSGAME = /,x\n", false, [](auto &c) { return c.numbonus == 0 && !c.bonusgame[0]; }, ""},
		{"BONUSGAME = x,/\n", false, [](auto &c) { return c.numbonus == 1 && !std::strcmp(c.bonusgame[0], "X"); }, ""},
		{"BONUSGAME = x,y,z\n", false, [](auto &c) { return c.numbonus == 2; }, "RING Cup: reached max bonus list (2)"},
		{"SPECIALSTAGE = ss1\nSPECIALSTAGE = /\n", false, [](auto &c) { return !c.specialstage; }, ""},
		{"ALTPODIUM = pod\n", false, [](auto &c) { return !std::strcmp(c.altpodium, "POD"); }, ""},
		{"EMERALDNUM = 14\n", true, [](auto &c) { return c.emeraldnum == 14; }, ""},
		{"EMERALDNUM = 15\n", true, [](auto &c) { return c.emeraldnum == 0; }, "RING Cup: invalid emerald number 15"},
		{"EMERALDNUM = 3\n", false, [](auto &c) { return c.emeraldnum == 0; },
			"You must define a custom gamedata to use \"EMERALDNUM\""},
		{"PLAYCREDITS = yes\n", true, [](auto &c) { return c.playcredits; }, ""},
		{"COLOUR = 1\n", false, [](auto &) { return true; }, "RING Cup: unknown word 'COLOUR'"},
	};
	for (const cup_case &c : cases)
	{
		yrvo::test::ResetDefinitions();
		const std::string output = Load("CUP RING\n" + c.lines, c.mainfile);
		ASSERT_NE(kartcupheaders, nullptr);
		EXPECT_TRUE(c.check(Cup())) << c.lines;
		if (c.warning.empty())
			EXPECT_EQ(deh_num_warning, 0u) << c.lines << output;
		else
		{
			EXPECT_THAT(output, HasSubstr(c.warning)) << c.lines;
			EXPECT_EQ(deh_num_warning, 1u) << c.lines << output;
		}
	}
}

TEST_F(VdlCupBlocks, ANewListUnresolvesTheOldMapsInEveryCup)
{
	// MAP02 is in both cups, so replacing the list of one has to be seen in the other.
	Load("LEVEL MAP01\n\nLEVEL MAP02\n\nCUP RING\nLEVELLIST = MAP01,MAP02\n\nCUP STAR\nLEVELLIST = MAP02\n", true);
	cupheader_t *ring = VDLhelper_cupbyname("RING");
	cupheader_t *star = VDLhelper_cupbyname("STAR");
	ASSERT_TRUE(ring && star);
	// As the map-data scan would resolve them.
	ring->cachedlevels[0] = 0;
	ring->cachedlevels[1] = 1;
	star->cachedlevels[0] = 1;
	mapheaderinfo[1]->cup = ring;
	// The new list replaces the old one whole. The numbers cached for the old maps are dropped in
	// STAR as well, and the header of MAP02 loses its cup, so they have to be resolved again.
	Load("CUP RING\nLEVELLIST = MAP03\n", true);
	EXPECT_EQ(ring->numlevels, 1);
	EXPECT_STREQ(ring->levellist[0], "MAP03");
	EXPECT_EQ(ring->levellist[1], nullptr);
	EXPECT_EQ(ring->cachedlevels[1], NEXTMAP_INVALID);
	EXPECT_EQ(star->cachedlevels[0], NEXTMAP_INVALID);
	EXPECT_EQ(mapheaderinfo[1]->cup, nullptr);
}

TEST_F(VdlCupBlocks, LookupByNameKeepsCase)
{
	Load("CUP RING\n");
	EXPECT_EQ(VDLhelper_cupbyname("RING"), kartcupheaders);
	EXPECT_EQ(VDLhelper_cupbyname("Ring"), nullptr);
	EXPECT_EQ(VDLhelper_cupbyname("STAR"), nullptr);
	// A lone / or an empty name gives null, in line with SPECIALSTAGE = / removing its map above.
	EXPECT_EQ(MapNameOrRemoval("/"), nullptr);
	EXPECT_EQ(MapNameOrRemoval(""), nullptr);
}

class VdlGametypes : public VdlTest
{
};

TEST_F(VdlGametypes, AddsAGametypeWithItsValues)
{
	// TEAMS yes has no = sign and is read all the same, without a warning.
	const std::string output = Load("GAMETYPE Capture Flag\n"
									"RULES = 3\n"
									"BOTS = no\n"
									"TEAMS yes\n"
									"GAMESPEED = Hard\n"
									"TYPEOFLEVEL = race,Battle\n"
									"INTERMISSIONTYPE = 2\n"
									"GPPIC = PICA PICB\n"
									"DEFAULTPOINTLIMIT = 7\n"
									"IDENTIFIER = ctf\n");
	EXPECT_THAT(output, HasSubstr("Added gametype Capture Flag\n"));
	// Five gametypes are built in, so the new one is number 5 and the count becomes 6.
	ASSERT_EQ(numgametypes, 6);
	const gametypedef_t &g = *gametypes[5];
	EXPECT_STREQ(g.name, "Capture Flag");
	EXPECT_STREQ(g.constant, "GT_CTF");
	// Bit 20 comes on top of the 3 from RULES, so the keys for single rules change bits and do not
	// replace the number.
	EXPECT_EQ(g.rules, 3u | (1u << 20));
	EXPECT_EQ(g.speed, 2);
	EXPECT_EQ(g.tol, 3u);
	EXPECT_EQ(g.intermission, 2);
	EXPECT_STREQ(g.gppic, "PICA");
	EXPECT_EQ(g.pointlimit, 7);
	EXPECT_EQ(gametypes[6], nullptr);
	EXPECT_EQ(deh_num_warning, 0u);
}

TEST_F(VdlGametypes, RefusesBadNamesAndWarnsAboutValues)
{
	// The count tells whether the gametype was added: it stays 5 for a bad name and becomes 6 when
	// just a value is bad. Names clash in the same case alone, so race is accepted next to Race,
	// and 31 letters are the limit.
	const struct
	{
		std::string text;
		std::string warning;
		int16_t count;
	} cases[] = {
		{"GAMETYPE Race\n", "Custom gametype \"Race\"'s name is already in use", 5}, {"GAMETYPE race\n", "", 6},
		{"GAMETYPE \n", "Custom gametype must have a name", 5},
		{"GAMETYPE " + std::string(32, 'g') + "\n", "name must be 31 long at most", 5},
		{"GAMETYPE " + std::string(31, 'g') + "\n", "", 6},
		{"GAMETYPE Tag\nGAMESPEED = warp\n", "readgametype Tag: unknown gamespeed name WARP", 6},
		{"GAMETYPE Tag\nTYPEOFLEVEL = race,moon\n", "readgametype Tag: unknown typeoflevel flag MOON", 6},
		{"GAMETYPE Tag\nSCORE = 1\n", "readgametype Tag: unknown word 'SCORE'", 6},
		{"GAMETYPE Tag\nRULES\nBOTS = 1\n", "Unknown word: BOTS", 6}, // a lone key ends the block
	};
	for (const auto &c : cases)
	{
		yrvo::test::ResetDefinitions();
		const std::string output = Load(c.text);
		EXPECT_EQ(numgametypes, c.count) << c.text;
		if (c.warning.empty())
			EXPECT_EQ(deh_num_warning, 0u) << c.text << output;
		else
			EXPECT_THAT(output, HasSubstr(c.warning)) << c.text;
	}
}

TEST_F(VdlGametypes, AFullTableIsFatalOnlyForTheBaseFiles)
{
	// The count is part of the name, so that each gametype is new until the table is full.
	while (numgametypes < MAXGAMETYPES)
		Load("GAMETYPE Extra" + std::to_string(numgametypes) + "\n");
	EXPECT_THAT(Load("GAMETYPE Last\n"), HasSubstr("Out of Gametype Freeslots while allocating \"Last\""));
	EXPECT_EQ(numgametypes, MAXGAMETYPES);
	EXPECT_EQ(deh_num_warning, 1u);
	const std::string text = "GAMETYPE Last\n";
	EXPECT_DEATH(DEH_LoadDehackedText(text.data(), text.size(), 0, true), "Out of Gametype Freeslots");
}

class VdlMainConfig : public VdlTest
{
protected:
	void SetUp() override
	{
		VdlTest::SetUp();
		saved_home = yrvohome;
		// Paths to saved games start with yrvohome, so a fixed value makes them predictable; the
		// old one goes back in TearDown.
		std::snprintf(yrvohome, sizeof yrvohome, "/home/p");
	}
	void TearDown() override
	{
		std::snprintf(yrvohome, sizeof yrvohome, "%s", saved_home.c_str());
		VdlTest::TearDown();
	}
	std::string saved_home;
};

TEST_F(VdlMainConfig, AddOnsNeedTheirOwnProgressFile)
{
	// Without a GAMEDATA line both settings are refused, one warning each, and INVULNTICS keeps
	// its 700.
	std::string output = Load("MAINCFG\nTITLEMAP = MAP01\nINVULNTICS = 5\n");
	EXPECT_THAT(output, HasSubstr("You must define a custom gamedata to use \"TITLEMAP\""));
	EXPECT_EQ(titlemap, nullptr);
	EXPECT_EQ(invulntics, 700);
	EXPECT_EQ(deh_num_warning, 2u);

	// Progress from before the add-on, an emblem count and an unloaded cup record, which the
	// GAMEDATA line must clear.
	numemblems = 5;
	unloadedcupheaders = static_cast<unloaded_cupheader_t *>(
		Z_Calloc(sizeof(unloaded_cupheader_t), ZT_STATIC, nullptr));
	CallTrace_Start();
	output = Load("MAINCFG\nGAMEDATA = MyMod.dat\nTITLEMAP = MAP01\nINVULNTICS = 2*35\n");
	CallTrace_Stop();
	EXPECT_EQ(deh_num_warning, 0u) << output;
	EXPECT_STREQ(titlemap, "MAP01");
	EXPECT_EQ(invulntics, 70);
	EXPECT_STREQ(gamedatafilename, "mymod.dat");
	EXPECT_STREQ(timeattackfolder, "mymod");
	// File names are built from mymod, the data file name in small letters without .dat. The %u
	// stays in the text as the place for a number filled in later.
	EXPECT_STREQ(savegamename, "/home/p/mymod%u.ssg");
	EXPECT_STREQ(gpbackup, "/home/p/gpmymod.bkp");
	EXPECT_TRUE(savemoddata);
	EXPECT_TRUE(refreshdirmenu & REFRESHDIR_GAMEDATA);
	EXPECT_EQ(unloadedcupheaders, nullptr) << "the remembered records were cleared";
	EXPECT_EQ(numemblems, 0);
}

TEST_F(VdlMainConfig, BadProgressFileNames)
{
	// Refused are blanks, folders, the names gamedata and queldata in capitals or not, names of
	// dots alone and endings other than .dat; dots inside a name are accepted, as a.b.dat shows.
	for (const char *name :
		{"my mod.dat", "../x.dat", "dir/x.dat", "gamedata.DAT", "QuelData.dat", "...dat", "....dat", ".dat", "mod.txt"})
	{
		yrvo::test::ResetDefinitions();
		const std::string output = Load(std::string("MAINCFG\nGAMEDATA = ") + name + "\nTITLEMAP = X\n");
		EXPECT_THAT(output, HasSubstr("Maincfg: bad data file name")) << name;
		// A refused name counts as no name, so TITLEMAP is refused too.
		EXPECT_THAT(output, HasSubstr("You must define a custom gamedata")) << name;
		EXPECT_FALSE(savemoddata) << name;
		EXPECT_STREQ(gamedatafilename, "queldata.dat");
	}
	EXPECT_TRUE(DEH_ValidGameDataName("a.b.dat"));
	const std::string text = "MAINCFG\nGAMEDATA = bad/name.dat\n";
	EXPECT_DEATH(DEH_LoadDehackedText(text.data(), text.size(), 0, true), "Maincfg: bad data file name 'BAD/NAME.DAT'");
}

TEST_F(VdlMainConfig, ClearLevelsValues)
{
	// Of these values just 1 keeps the levels. The last line decides, so the clearing waits until
	// the block has been read: 0 followed by 1 keeps them.
	const struct
	{
		const char *value;
		bool cleared;
	} cases[] = {{"0", true}, {"true", true}, {"false", true}, {"yes", true}, {"no", true}, {"1", false},
		{"1\nCLEARLEVELS = 0", true}, {"0\nCLEARLEVELS = 1", false}};
	for (const auto &c : cases)
	{
		yrvo::test::ResetDefinitions();
		Load("LEVEL MAP01\n\nCUP RING\nLEVELLIST = MAP01\n", true);
		// Set by hand as if the cup's map had been found, to show that clearing drops the number.
		kartcupheaders->cachedlevels[0] = 0;
		Load(std::string("MAINCFG\nCLEARLEVELS = ") + c.value + "\n", true);
		EXPECT_EQ(nummapheaders, c.cleared ? 0 : 1) << c.value;
		EXPECT_EQ(G_MapNumber("MAP01"), c.cleared ? NEXTMAP_INVALID : 0) << c.value;
		EXPECT_EQ(kartcupheaders->cachedlevels[0], c.cleared ? NEXTMAP_INVALID : 0) << c.value;
	}
	// A progress file of the add-on's own clears the headers too.
	yrvo::test::ResetDefinitions();
	Load("LEVEL MAP01\n", true);
	Load("MAINCFG\nGAMEDATA = mine.dat\n\nLEVEL MAP02\n");
	EXPECT_EQ(nummapheaders, 1);
	// MAP01 is gone, so MAP02 starts the table again at 0.
	EXPECT_EQ(G_MapNumber("MAP02"), 0);
}

// Clearing the levels takes the map numbers from the progress record's spray cans too; a can grabbed on a map keeps
// that map's name, so it stays grabbed.
TEST_F(VdlMainConfig, ClearingTheLevelsKeepsTheSprayCansGrabbed)
{
	yrvo::test::ResetDefinitions();
	Load("LEVEL MAP01\n\nLEVEL MAP02\n", true);
	M_NewGameDataStruct();
	gamedata->spraycans = static_cast<spraycan_t *>(Z_Calloc(3 * sizeof(spraycan_t), ZT_STATIC, nullptr));
	gamedata->spraycancount = 3;
	gamedata->grabbedcancount = 2;
	// The second value is the map number and the third the name of a map not loaded. Can 0 was
	// grabbed on header 1, which is MAP02, can 1 on a map without a header, and can 2 not at all.
	gamedata->spraycans[0] = {1, 1, nullptr};
	gamedata->spraycans[1] = {2, NEXTMAP_INVALID, Z_StrDup("FARAWAY")};
	gamedata->spraycans[2] = {3, NEXTMAP_INVALID, nullptr};
	Load("MAINCFG\nCLEARLEVELS = 0\n", true);
	ASSERT_EQ(nummapheaders, 0);
	const spraycan_t *cans = gamedata->spraycans;
	EXPECT_EQ(cans[0].map, NEXTMAP_INVALID);
	ASSERT_NE(cans[0].unloadedmap, nullptr);
	EXPECT_STREQ(cans[0].unloadedmap, "MAP02");
	EXPECT_STREQ(cans[1].unloadedmap, "FARAWAY") << "a can of a map not loaded keeps its name";
	EXPECT_EQ(cans[2].unloadedmap, nullptr) << "a can not grabbed stays without a map";
	EXPECT_EQ(gamedata->grabbedcancount, 2);
}

TEST_F(VdlMainConfig, ValuesAndTheirLimits)
{
	// GAMESTARTCHALLENGE counts from 1 and is stored from 0, so 1 gives 0; outside the range, 0
	// and 2000 both give 1024. INTROTOPLAY stops at 128, an unknown TITLEPICSMODE gives 1 and
	// TITLEPICSNAME is cut to eight letters. None of these cases warns.
	const struct
	{
		const char *line;
		std::function<bool()> check;
	} cases[] = {
		{"GAMESTARTCHALLENGE = 0", [] { return gamestartchallenge == 1024; }},
		{"GAMESTARTCHALLENGE = 2000", [] { return gamestartchallenge == 1024; }},
		{"GAMESTARTCHALLENGE = 1", [] { return gamestartchallenge == 0; }},
		{"INTROTOPLAY = 200", [] { return introtoplay == 128 && introchanged; }},
		{"TITLEPICSMODE = sideways", [] { return ttmode == 1 && titlechanged; }},
		{"TITLEPICSMODE = none", [] { return ttmode == 2 && hidetitlepics == 1; }},
		{"TITLEPICSNAME = ABCDEFGHIJK", [] { return !std::strcmp(ttname, "ABCDEFGH"); }},
	};
	for (const auto &c : cases)
	{
		yrvo::test::ResetDefinitions();
		const std::string output = Load(std::string("MAINCFG\n") + c.line + "\n", true);
		EXPECT_TRUE(c.check()) << c.line;
		EXPECT_EQ(deh_num_warning, 0u) << c.line << output;
	}
	EXPECT_THAT(Load("MAINCFG\nSPEEDTICS = 1\n", true), HasSubstr("Maincfg: unknown word 'SPEEDTICS'"));
}

TEST_F(VdlMainConfig, ExecConfigOnlyFromTheBaseFiles)
{
	// A gamedata of its own does not let an add-on use EXECCFG. Even in a base file a name with a
	// ; or a folder in it is refused.
	std::string output = Load("MAINCFG\nGAMEDATA = mine.dat\nEXECCFG = evil.cfg\n");
	EXPECT_THAT(output, HasSubstr("Maincfg: EXECCFG is only allowed in the base files"));
	EXPECT_EQ(deh_num_warning, 1u);
	output = Load("MAINCFG\nEXECCFG = x.cfg;quit\n", true);
	EXPECT_THAT(output, HasSubstr("EXECCFG needs a plain file name"));
	output = Load("MAINCFG\nEXECCFG = ../up.cfg\n", true);
	EXPECT_THAT(output, HasSubstr("EXECCFG needs a plain file name"));
	EXPECT_EQ(deh_num_warning, 1u);
}
} // namespace

} // namespace unity_resources_deh_levels_test
