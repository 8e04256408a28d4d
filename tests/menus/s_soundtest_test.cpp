#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "audio/s_musicdef.h"
#include "audio/s_sound.h"
#include "menus/s_soundtest.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "info/info_cups.h"
#include "info/info_gametypes.h"
#include "resources/dehacked.h"
#include "state/g_state.h"
#include "support/test_world.h"
#include "resources/p_mapheader.h"

namespace unity_menus_s_soundtest_test
{

namespace
{

// What a map's header names, for the sequence's fixtures.
struct MapMusic
{
	const char *level = "", *position = "", *associated = "", *encore = "";
	uint32_t typeoflevel = TOL_RACE;
};

class SoundTest : public TestWorld
{
protected:
	SoundTest() { M_NewGameDataStruct(); }

	static void Define(const std::string &text) { S_ParseMusicDefs(text.data(), text.size(), "songs.pk3", "MUSICDEF"); }

	// The next map header, visited, naming its music.
	static mapheader_t *Map(const MapMusic &music)
	{
		const int32_t index = nummapheaders;
		P_AllocMapHeader(static_cast<int16_t>(index));
		mapheader_t *header = mapheaderinfo[index];
		header->typeoflevel = music.typeoflevel;
		header->records.mapvisited = MV_VISITED;
		Name(header->musname[0], music.level, &header->musname_size);
		Name(header->associatedmus[0], music.associated, &header->associatedmus_size);
		Name(header->encoremusname[0], music.encore, &header->encoremusname_size);
		std::snprintf(header->positionmusic, sizeof header->positionmusic, "%s", music.position);
		return header;
	}

	static void Name(char (&slot)[7], const char *name, uint8_t *size)
	{
		std::snprintf(slot, sizeof slot, "%s", name);
		*size = *name ? 1 : 0;
	}

	// Cups defined by name, in order; a map joins a cup's slot by hand.
	static void Cups(const std::string &names)
	{
		std::string text;
		for (char c : names)
			text += std::string("CUP ") + c + "CUP\n\n";
		DEH_LoadDehackedText(text.data(), text.size(), 0, true);
	}
	static cupheader_t *Cup(int32_t n)
	{
		cupheader_t *cup = kartcupheaders;
		while (n-- && cup)
			cup = cup->next;
		return cup;
	}
	static void Slot(cupheader_t *cup, int32_t slot, int32_t map, bool headerNamesCup = true)
	{
		cup->cachedlevels[slot] = static_cast<uint16_t>(map);
		if (headerNamesCup)
			mapheaderinfo[map]->cup = cup;
	}

	static songdef_t *Def(const char *name)
	{
		int track = 0;
		return S_FindMusicDef(name, &track);
	}

	// The sequence as its definitions' first names.
	static std::vector<std::string> Sequence()
	{
		std::vector<std::string> names;
		for (const songdef_t *def = soundtest.sequence; def && names.size() < 100; def = def->seq_next)
			names.emplace_back(def->name[0]);
		return names;
	}

	static std::string Selected()
	{
		return soundtest.current
			? std::string(soundtest.current->name[0]) + "/" + std::to_string(soundtest.currenttrack)
			: "none";
	}
};

// The sequence: importants no map names in front, then tutorial maps outside
// cups, each cup's slots (a map only under the cup its header names), the
// other maps, and last the definitions no map names, in load order.
TEST_F(SoundTest, TheSequenceFollowsTheMapsAndCups)
{
	Define("Lump tut\nLump c1a\nLump c1b\nLump c2\nLump c5\nLump free\nLump enc\nLump assoc\nLump pos\n"
		   "Lump imp1\nImportant = yes\nLump lone1\nLump imp2\nImportant = yes\nLump lone2\nLump named\nImportant = "
		   "yes\n");
	Map({.level = "free", .associated = "assoc", .encore = "enc"}); // 0: no cup
	Map({.level = "tut", .typeoflevel = TOL_TUTORIAL});             // 1: a tutorial
	Map({.level = "c2"});                                           // 2
	Map({.level = "c1b", .position = "pos"});                       // 3
	Map({.level = "c1a", .associated = "TUT"});                     // 4: already in
	Map({.level = "c5", .encore = "named"});                        // 5
	Cups("AB");
	Slot(Cup(0), 0, 4);
	Slot(Cup(0), 1, 3);
	Slot(Cup(1), 0, 2);
	Slot(Cup(1), 1, 5);
	Slot(Cup(0), 2, 5, false); // the header names cup B
	S_PopulateSoundTestSequence();
	EXPECT_EQ(Sequence(),
		(std::vector<std::string>{"imp1", "imp2", "tut", "c1a", "pos", "c1b", "c2", "c5", "named", "free", "assoc",
			"enc", "lone1", "lone2"}));
	struct Record
	{
		const char *name;
		uint16_t map;
		uint8_t altref;
	};
	for (const Record &r : {Record{"imp1", 32760, 0}, Record{"tut", 1, 0}, Record{"pos", 3, 0}, Record{"enc", 0, 3},
			 Record{"assoc", 0, 255}, Record{"named", 5, 3}, Record{"lone2", 32760, 0}})
	{
		EXPECT_EQ(Def(r.name)->seq_map, r.map) << r.name;
		EXPECT_EQ(Def(r.name)->seq_altref, r.altref) << r.name;
	}

	// Rebuilds keep the order and the selection; the number wraps past 0.
	soundtest.current = Def("c2");
	for (int i = 0; i < 255; i++)
		S_PopulateSoundTestSequence();
	EXPECT_EQ(soundtest.sequence_id, 1);
	EXPECT_EQ(Sequence().size(), 14u);
	EXPECT_EQ(Sequence()[6], "c2");
	EXPECT_EQ(soundtest.current, Def("c2"));

	// With no maps, every definition still goes in: the importants first.
	P_ResetMapHeaders();
	G_ResetCups();
	S_PopulateSoundTestSequence();
	EXPECT_EQ(Sequence(),
		(std::vector<std::string>{"imp1", "imp2", "named", "tut", "c1a", "c1b", "c2", "c5", "free", "enc", "assoc",
			"pos", "lone1", "lone2"}));
	EXPECT_EQ(Def("named")->seq_map, 32760);
}

// What hides a definition: its map unvisited (unless it needs no visit), an
// associated song before the map is beaten, alternate music whose unlockable
// is locked, encore music before encore mode, and the map's own lock.
TEST_F(SoundTest, LockingFollowsTheMapAndItsUnlockables)
{
	mapheader_t *map = Map({});
	const auto row = [](uint16_t n, uint16_t set, int16_t type) {
		unlockables[n].conditionset = set;
		unlockables[n].type = type;
	};
	row(3, 1, SECRET_ENCORE);
	row(7, 2, SECRET_ALTMUSIC);
	row(9, 3, SECRET_MAP);
	struct Case
	{
		const char *what;
		uint16_t seq_map;
		uint8_t altref, visited;
		uint16_t menuflags, musiclock, maplock;
		bool encore, altmusic, mapopen;
		bool locked;
	};
	constexpr uint16_t kNone = MAXUNLOCKABLES;
	const Case cases[] = {
		{"no map", 32760, 0, 0, 0, kNone, kNone, false, false, false, false},
		{"a map past the last", 1, 0, 0, 0, kNone, kNone, false, false, false, false},
		{"never visited", 0, 0, 0, 0, kNone, kNone, true, true, true, true},
		{"no visit needed", 0, 0, 0, LF2_NOVISITNEEDED, kNone, kNone, true, true, true, false},
		{"visited", 0, 0, MV_VISITED, 0, kNone, kNone, true, true, true, false},
		{"associated, not beaten", 0, 255, MV_VISITED, 0, kNone, kNone, true, true, true, true},
		{"associated, beaten", 0, 255, MV_VISITED | MV_BEATEN, 0, kNone, kNone, true, true, true, false},
		{"alternate, locked", 0, 1, MV_VISITED, 0, 7, kNone, true, false, true, true},
		{"alternate, unlocked", 0, 1, MV_VISITED, 0, 7, kNone, true, true, true, false},
		{"alternate, no unlockable", 0, 2, MV_VISITED, 0, kNone, kNone, true, false, true, false},
		{"encore, no encore", 0, 3, MV_VISITED, 0, kNone, kNone, false, true, true, true},
		{"encore", 0, 3, MV_VISITED, 0, kNone, kNone, true, true, true, false},
		{"encore alternate, locked", 0, 4, MV_VISITED, 0, 7, kNone, true, false, true, true},
		{"encore alternate, unlocked", 0, 4, MV_VISITED, 0, 7, kNone, true, true, true, false},
		{"the map locked", 0, 0, MV_VISITED, 0, kNone, 9, true, true, false, true},
		{"the map unlocked", 0, 0, MV_VISITED, 0, kNone, 9, true, true, true, false},
	};
	for (const Case &c : cases)
	{
		songdef_t def;
		def.seq_map = c.seq_map;
		def.seq_altref = c.altref;
		map->records.mapvisited = c.visited;
		map->menuflags = c.menuflags;
		map->musiclockcache[0] = map->musiclockcache[1] = c.musiclock;
		map->maplockcache = c.maplock;
		gamedata->unlocked[3] = c.encore;
		gamedata->unlocked[7] = c.altmusic;
		gamedata->unlocked[9] = c.mapopen;
		EXPECT_EQ(S_SoundTestDefLocked(&def), c.locked) << c.what;
	}
}

// Stepping goes through the selected definition's tracks, then to the next
// unlocked definition; backward from a first track lands on the last track
// of the one before; the ends wrap only forward and only when asked.
TEST_F(SoundTest, SteppingSkipsLockedDefinitionsAndWalksTracks)
{
	Define("Lump a1,a2\nLump hidden\nLump c\nLump d1,d2,d3\n");
	Map({.level = "a1"});
	Map({.level = "hidden"})->records.mapvisited = 0;
	Map({.level = "c"});
	Map({.level = "d1"});
	S_PopulateSoundTestSequence();
	CV_SetValue(&cv_soundtest, 5);
	std::vector<std::string> forward;
	for (int i = 0; i < 7; i++)
	{
		S_UpdateSoundTestDef(false, true, false);
		forward.push_back(Selected());
	}
	EXPECT_EQ(forward, (std::vector<std::string>{"a1/0", "a1/1", "c/0", "d1/0", "d1/1", "d1/2", "none"}));
	EXPECT_EQ(cv_soundtest.value, 0) << "nothing selected";

	soundtest.current = Def("d1");
	soundtest.currenttrack = 2;
	S_UpdateSoundTestDef(false, true, true);
	EXPECT_EQ(Selected(), "a1/0") << "wrapped to the start";
	S_UpdateSoundTestDef(false, false, false);
	EXPECT_EQ(Selected(), "c/0") << "without tracks: the next definition";

	std::vector<std::string> back;
	for (int i = 0; i < 4; i++)
	{
		S_UpdateSoundTestDef(true, true, true);
		back.push_back(Selected());
	}
	EXPECT_EQ(back, (std::vector<std::string>{"a1/1", "a1/0", "none", "d1/2"}))
		<< "back from the first gives none; from none the last unlocked";
	S_UpdateSoundTestDef(true, false, false);
	EXPECT_EQ(Selected(), "c/0") << "without tracks: the first track";
}

// Shuffle draws every unlocked definition once a pass, never a locked one;
// stepping back retraces the draws and forward replays them.
TEST_F(SoundTest, ShuffleDrawsEachUnlockedDefinitionOnceAPass)
{
	Define("Lump s0\nLump s1\nLump s2\nLump s3\nLump s4\nLump s5\n");
	Map({.level = "s0"});
	Map({.level = "s1"})->records.mapvisited = 0;
	Map({.level = "s2"});
	Map({.level = "s3"});
	Map({.level = "s4"});
	Map({.level = "s5"});
	S_PopulateSoundTestSequence();
	for (int pass = 0; pass < 3; pass++)
	{
		soundtest.current = nullptr;
		soundtest.shuffle = 1;
		soundtest.shuffle_left = 0;
		std::vector<const songdef_t *> drawn;
		for (int i = 0; i < 5; i++)
		{
			S_UpdateSoundTestDef(false, false, false);
			ASSERT_NE(soundtest.current, nullptr) << "pass " << pass << " draw " << i;
			drawn.push_back(soundtest.current);
		}
		EXPECT_EQ(std::set<const songdef_t *>(drawn.begin(), drawn.end()).size(), 5u) << "pass " << pass;
		EXPECT_EQ(std::count(drawn.begin(), drawn.end(), Def("s1")), 0) << "never the locked one";
		EXPECT_EQ(soundtest.shuffle_left, 0u);

		// Back through the history to its start, then forward along it.
		for (int i = 3; i >= 0; i--)
		{
			S_UpdateSoundTestDef(true, false, false);
			EXPECT_EQ(soundtest.current, drawn[i]) << "back to draw " << i;
		}
		S_UpdateSoundTestDef(true, false, false);
		EXPECT_EQ(soundtest.current, nullptr) << "before the first draw";
		EXPECT_EQ(soundtest.shuffle, 1) << "shuffle stays on while retracing";
	}

	// A partial pass: back two, forward two replays the same draws.
	soundtest.current = nullptr;
	soundtest.shuffle_left = 0;
	std::vector<const songdef_t *> drawn;
	for (int i = 0; i < 3; i++)
	{
		S_UpdateSoundTestDef(false, false, false);
		drawn.push_back(soundtest.current);
	}
	S_UpdateSoundTestDef(true, false, false);
	S_UpdateSoundTestDef(true, false, false);
	EXPECT_EQ(soundtest.current, drawn[0]);
	S_UpdateSoundTestDef(false, false, false);
	EXPECT_EQ(soundtest.current, drawn[1]);
	S_UpdateSoundTestDef(false, false, false);
	EXPECT_EQ(soundtest.current, drawn[2]);

	// Stepping back with nothing selected leaves shuffle mode.
	soundtest.current = nullptr;
	S_UpdateSoundTestDef(true, false, false);
	EXPECT_EQ(soundtest.shuffle, 0);
	EXPECT_EQ(soundtest.current, Def("s5"));
}

} // namespace

} // namespace unity_menus_s_soundtest_test
