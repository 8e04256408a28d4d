// The level-start passes that turn a map's specials into 3D floors, thinkers
// and links between sectors, and the later pass that needs the map things.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "resources/sounds.h"
#include "game/g_game.h"
#include "level_specials_fixture.h"
#include "polyobj_test_util.h"
#include "net/d_netxcmd.h"
#include "render/r_main.h"
#include "world/p_lights.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "support/engine_states.h"

namespace unity_world_special_spawn_test
{

namespace
{

using yrvo::fixtures::RoomSpec;

// Room 0 is the target of tag 5; control rooms follow.
class SpecialSpawn : public LevelSpecialsTest
{
protected:
	// Loads the rooms; extra sets map-text fields before the load.
	template <typename Extra>
	void Load(const std::vector<RoomSpec> &rooms, Extra extra)
	{
		// The map is built as text first, so extra can edit any field by its linedef or sector
		// number before the loader reads it. A room contributes four lines, which puts room r's
		// first line, the one carrying its special, at number 4 * r.
		yrvo::fixtures::RoomMap map = yrvo::fixtures::SpecialRooms(rooms);
		extra(map.text);
		LoadMap(map);
	}
	// For rooms that need no edits beyond what RoomSpec can express.
	void Load(const std::vector<RoomSpec> &rooms) { LoadRooms(rooms); }

	// Runs the level-start pass; its console output (game-logic debug lines
	// included) lands in output.
	void Spawn()
	{
		// Assigns rather than appends, so text from an earlier case is dropped. It has to run
		// before SpawnWithObjects, which adds to the same string.
		output = DebugOutput([] { P_SpawnSpecials(false); });
	}
	void SpawnWithObjects(bool fromnetsave = false)
	{
		// Appends, so a search of output after both passes finds messages from either one.
		output += DebugOutput([fromnetsave] { P_SpawnSpecialsThatRequireObjects(fromnetsave); });
	}

	// Returns the head of the room's 3D floor list, or null when no line made one. The checks made
	// through it expect one 3D floor, or look at just the first.
	static ffloor_t *FakeFloorIn(std::size_t room) { return sectors[room].ffloors; }

	// Console text of the passes run since the last Spawn; searched for warnings and printed when
	// a search fails.
	std::string output;
};

// ------------------------------------------------------------------ 3D floors

TEST_F(SpecialSpawn, FakeFloorFlagsAndOpacityOfEachKind)
{
	struct Case
	{
		int special;
		// args[0] is the target tag, 5 throughout, which is room 0.
		std::vector<int> args;
		// The whole flag word is compared, so an extra bit fails a case just as a missing one
		// does.
		uint32_t flags;
		int32_t alpha;
	} cases[] = {
		// Translucent configurable floors cut extra floors only; opaque ones cut the level.
		{100, {5, 128, 0, 0, 0}, FOF_EXISTS | FOF_SOLID | FOF_RENDERALL | FOF_EXTRA | FOF_CUTEXTRA | FOF_TRANSLUCENT,
			128},
		{100, {5, 255, 0, 0, 0}, FOF_EXISTS | FOF_SOLID | FOF_RENDERALL | FOF_CUTLEVEL, 255},
		// Not blocking players makes it an extra floor even when opaque.
		{100, {5, 255, 0, 0, 4}, FOF_EXISTS | FOF_BLOCKOTHERS | FOF_RENDERALL | FOF_EXTRA | FOF_CUTEXTRA, 255},
		// No planes: all sides and inverted sides, but nothing for planes.
		{100, {5, 255, 0, 13, 0},
			FOF_EXISTS | FOF_SOLID | FOF_RENDERSIDES | FOF_ALLSIDES | FOF_INVERTSIDES | FOF_CUTLEVEL, 255},
		{120, {5, 255, 0, 8},
			FOF_EXISTS | FOF_RENDERALL | FOF_SWIMMABLE | FOF_BOTHPLANES | FOF_ALLSIDES | FOF_EXTRA | FOF_CUTEXTRA |
				FOF_CUTSPRITES,
			255},
		{120, {5, 255, 0, 1},
			FOF_EXISTS | FOF_RENDERPLANES | FOF_SWIMMABLE | FOF_BOTHPLANES | FOF_EXTRA | FOF_CUTEXTRA | FOF_CUTSPRITES |
				FOF_RIPPLE,
			255},
		{170, {5, 255, 0, 0, 0}, FOF_EXISTS | FOF_SOLID | FOF_RENDERALL | FOF_CRUMBLE | FOF_CUTLEVEL, 255},
		{170, {5, 255, 0, 1, 2},
			FOF_EXISTS | FOF_SOLID | FOF_RENDERALL | FOF_CRUMBLE | FOF_REVERSEPLATFORM | FOF_EXTRA | FOF_CUTEXTRA |
				FOF_BOTHPLANES | FOF_ALLSIDES | FOF_NORETURN,
			255},
		{200, {5, 0}, FOF_EXISTS | FOF_CUTSPRITES | FOF_DOUBLESHADOW, 255},
		{202, {5},
			FOF_EXISTS | FOF_RENDERALL | FOF_CUTEXTRA | FOF_CUTSPRITES | FOF_EXTRA | FOF_FOG | FOF_INVERTPLANES |
				FOF_INVERTSIDES | FOF_DOUBLESHADOW,
			255},
		{220, {5, 255, 0, 4}, FOF_EXISTS | FOF_RENDERALL | FOF_CUTEXTRA | FOF_CUTSPRITES | FOF_EXTRA, 255},
		{220, {5, 255, 0, 0},
			FOF_EXISTS | FOF_RENDERALL | FOF_CUTEXTRA | FOF_CUTSPRITES | FOF_EXTRA | FOF_BOTHPLANES | FOF_ALLSIDES,
			255},
		{223, {5}, FOF_EXISTS | FOF_NOSHADE, 255},
		{250, {5, 3}, FOF_EXISTS | FOF_MARIO | FOF_GOOWATER, 255},
		{250, {5, 0}, FOF_EXISTS | FOF_SOLID | FOF_RENDERALL | FOF_CUTLEVEL | FOF_MARIO, 255},
		{257, {5, 1, 0, 0}, FOF_EXISTS | FOF_RENDERALL | FOF_CUTSPRITES | FOF_ALLSIDES | FOF_QUICKSAND, 255},
		{259, {5, 255, 0, FOF_EXISTS | FOF_SWIMMABLE}, FOF_EXISTS | FOF_SWIMMABLE, 255},
		// Typed: invisible water keeps only what does not draw, and cuts sprites.
		{260, {5, 2, 0, 0}, FOF_EXISTS | FOF_SWIMMABLE | FOF_RIPPLE | FOF_CUTSPRITES | FOF_TRANSLUCENT, 0},
		{260, {5, 2, 1, 0}, FOF_EXISTS | FOF_SWIMMABLE | FOF_RIPPLE | FOF_NOSHADE | FOF_TRANSLUCENT, 0},
		{260, {5, 0, 0, 128}, FOF_EXISTS | FOF_SOLID | FOF_RENDERALL | FOF_EXTRA | FOF_TRANSLUCENT, 128},
		{260, {5, 21, 0, 255},
			FOF_EXISTS | FOF_SOLID | FOF_RENDERALL | FOF_CUTLEVEL | FOF_BOTHPLANES | FOF_ALLSIDES | FOF_INVERTPLANES |
				FOF_INVERTSIDES,
			255},
		{260, {5, 0, 4, 255},
			FOF_EXISTS | FOF_RENDERALL | FOF_CUTEXTRA | FOF_CUTSPRITES | FOF_BOTHPLANES | FOF_EXTRA | FOF_FOG |
				FOF_INVERTPLANES | FOF_ALLSIDES | FOF_INVERTSIDES,
			255},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.special << " arg3 " << (c.args.size() > 3 ? c.args[3] : 0));
		// Restart precedes the load so that a case is judged on its own level and not on flags or
		// thinkers left by the row before it.
		Restart();
		Load({RoomSpec{.tag = 5}, RoomSpec{.floor = 32, .ceiling = 64, .special = c.special, .args = c.args}});
		Spawn();
		const ffloor_t *rover = FakeFloorIn(0);
		// An ASSERT, since the lines below dereference rover and would crash the whole run on
		// null.
		ASSERT_NE(rover, nullptr);
		// On failure the XOR prints in hex just the bits that differ between the two flag words.
		EXPECT_EQ(rover->fofflags, c.flags) << std::hex << (rover->fofflags ^ c.flags);
		EXPECT_EQ(rover->alpha, c.alpha);
		EXPECT_EQ(rover->master, &lines[4]);
	}
}

// For special 254, args[3] picks the bust type, args[4] holds option bits and args[5] is the tag.
// The tag is narrowed to 16 bits: 70000 - 65536 = 4464. Option 8 removes the blocking of players
// for BT_TOUCH, but the same bit inside 15 leaves BT_STRONG blocking, and it never shows up in
// bustflags, where 15 becomes 7.
TEST_F(SpecialSpawn, BustableAndQuicksandFieldsOfEachNewFakeFloor)
{
	struct Case
	{
		int special;
		std::vector<int> args;
		uint8_t busttype;
		uint32_t bustflags;
		int16_t busttag;
		bool blocksplayers;
	} cases[] = {
		{254, {5, 255, 0, 7, 0, 9}, BT_REGULAR, 0, 9, true}, // 4 and more become regular
		{254, {5, 255, 0, 3, 15, 0}, BT_STRONG, 7, 0, true},
		{254, {5, 255, 0, 0, 4, 70000}, BT_TOUCH, FB_ONLYBOTTOM, 4464, true},
		{254, {5, 255, 0, 0, 8, 0}, BT_TOUCH, 0, 0, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "args " << c.args[3] << " " << c.args[4]);
		Restart();
		Load({RoomSpec{.tag = 5}, RoomSpec{.floor = 32, .ceiling = 64, .special = c.special, .args = c.args}});
		Spawn();
		const ffloor_t *rover = FakeFloorIn(0);
		ASSERT_NE(rover, nullptr);
		EXPECT_TRUE(rover->fofflags & FOF_BUSTUP);
		EXPECT_EQ(rover->busttype, c.busttype);
		EXPECT_EQ(rover->bustflags, c.bustflags);
		EXPECT_EQ(rover->busttag, c.busttag);
		EXPECT_EQ((rover->fofflags & FOF_BLOCKPLAYER) != 0, c.blocksplayers);
		// A level-wide flag apart from the 3D floor's own bits; the pass has to raise it as well
		// as set FOF_BUSTUP.
		EXPECT_TRUE(CheckForBustableBlocks);
	}

	// Quicksand takes the magnitude of a negative sink speed: -3 becomes 3 << 15, or 1.5 in fixed
	// point. Friction is 4 << 10 = 4096. args[1] is 0 here and gives FOF_RIPPLE, whereas the 257
	// row of the flag table passes 1 and expects no ripple.
	Restart();
	Load({RoomSpec{.tag = 5}, RoomSpec{.floor = 32, .ceiling = 64, .special = 257, .args = {5, 0, -3, 4}}});
	Spawn();
	ASSERT_NE(FakeFloorIn(0), nullptr);
	EXPECT_EQ(FakeFloorIn(0)->sinkspeed, 3 << 15);
	EXPECT_EQ(FakeFloorIn(0)->friction, 4 << 10);
	EXPECT_TRUE(FakeFloorIn(0)->fofflags & FOF_RIPPLE);
	EXPECT_TRUE(CheckForQuicksand);
}

// Custom 3D floors of binary maps take their bust and sink settings from the
// line's geometry and flags.
TEST_F(SpecialSpawn, CustomFakeFloorsOnBinaryMapsReadTheLine)
{
	struct Case
	{
		// Goes into args[4], which packs the type and the bottom-only option. 6 is 4 + 2, and -3
		// in two's complement ends in 101, so both contain bit 4 and get FB_ONLYBOTTOM; 3 does
		// not.
		int bustarg;
		// Line flags that stand in for arguments: midsolid gives FB_PUSHABLES, wrapmidtex gives
		// FB_EXECUTOR. The tag stays 0 in the rows without wrapmidtex.
		bool midsolid, wrapmidtex;
		uint8_t busttype;
		uint32_t bustflags;
		int16_t busttag;
	} cases[] = {
		{6, true, true, BT_REGULAR, FB_ONLYBOTTOM | FB_PUSHABLES | FB_EXECUTOR, 128}, // tag: the line's length
		{-3, false, false, BT_TOUCH, FB_ONLYBOTTOM, 0},                               // negative remainder
		{3, false, false, BT_STRONG, 0, 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.bustarg);
		Restart();
		Load({RoomSpec{.tag = 5},
				 RoomSpec{.floor = 32,
					 .ceiling = 64,
					 .special = 259,
					 .args = {5, 255, 0, static_cast<int>(FOF_EXISTS | FOF_BUSTUP | FOF_QUICKSAND), c.bustarg}}},
			[&](TextmapWriter &text) {
				// Linedef 4 is the control line itself; the flags have to be on the master line,
				// since that is the line the pass reads.
				if (c.midsolid)
					text.Set("linedef", 4, "midsolid", "true");
				if (c.wrapmidtex)
					text.Set("linedef", 4, "wrapmidtex", "true");
			});
		// The rooms load as map text, and clearing udmf afterwards makes the spawn pass take its
		// binary branch. Clearing it has to come between the load and Spawn.
		udmf = false;
		Spawn();
		const ffloor_t *rover = FakeFloorIn(0);
		ASSERT_NE(rover, nullptr);
		EXPECT_EQ(rover->busttype, c.busttype);
		EXPECT_EQ(rover->bustflags, c.bustflags);
		EXPECT_EQ(rover->busttag, c.busttag);
		const line_t &line = lines[4];
		// Both values are magnitudes, so the direction in which the line is drawn does not matter.
		// For a length of 128 along one axis the speed would be 64 units, or the friction 2 units.
		EXPECT_EQ(rover->sinkspeed, std::abs(line.dx) >> 1);
		EXPECT_EQ(rover->friction, std::abs(line.dy) >> 6);
		// A wall parallel to an axis has a zero dx or dy, so one of the two may be 0. This makes
		// sure the two checks above did not both pass by comparing 0 with 0.
		EXPECT_NE(rover->sinkspeed | rover->friction, 0);
	}
}

// Room 1 is a plain 3D floor in room 0 whose master line carries tag 9; room 2
// holds the modifier line.
TEST_F(SpecialSpawn, ModifiersChangeFakeFloorsMadeBeforeThem)
{
	struct Case
	{
		const char *name;
		// Set for rows that should take the binary branch. There args[0] is matched against the
		// control sector's tag, 7, and not the line's tag, 9.
		bool binary;
		int special;
		std::vector<int> args;
		// A plain function pointer, so the lambdas cannot capture; they see the 3D floor and the
		// global flags.
		void (*check)(const ffloor_t &);
	} cases[] = {
		{"bustable", false, 74, {9, 6, 15, 300},
			[](const ffloor_t &r) {
				// Chaining the two words with & is true just when both hold the bit. The modifier
				// must change spawnflags too, not the current flags alone.
				EXPECT_TRUE(r.fofflags & r.spawnflags & FOF_BUSTUP);
				EXPECT_EQ(r.busttype, BT_REGULAR);
				EXPECT_EQ(r.bustflags, 7u);
				EXPECT_EQ(r.busttag, 300);
				EXPECT_TRUE(CheckForBustableBlocks);
			}},
		{"quicksand", false, 75, {9, -3, 4},
			[](const ffloor_t &r) {
				EXPECT_TRUE(r.fofflags & r.spawnflags & FOF_QUICKSAND);
				EXPECT_EQ(r.sinkspeed, 3 << 15);
				EXPECT_EQ(r.friction, 4 << 10);
				EXPECT_TRUE(CheckForQuicksand);
			}},
		// args[1] is a percentage: 150 bounces back one and a half times as fast.
		{"bouncy", false, 76, {9, 150},
			[](const ffloor_t &r) {
				EXPECT_TRUE(r.fofflags & r.spawnflags & FOF_BOUNCY);
				// 150 percent is 65536 * 150 / 100 = 98304.
				EXPECT_EQ(r.bouncestrength, FRACUNIT + FRACUNIT / 2);
				EXPECT_TRUE(CheckForBouncySector);
			}},
		// Binary maps name the control sector's tag: its master lines are found there.
		{"bouncy, binary", true, 76, {7, 50},
			[](const ffloor_t &r) {
				EXPECT_TRUE(r.fofflags & r.spawnflags & FOF_BOUNCY);
				EXPECT_EQ(r.bouncestrength, FRACUNIT / 2);
			}},
		{"bustable on a binary map does nothing", true, 74, {9, 2, 0, 0},
			[](const ffloor_t &r) { EXPECT_FALSE(r.fofflags & FOF_BUSTUP); }},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		Restart();
		// The 3D floor's line comes before the modifier's, and the control room has two different
		// tags, 7 on the sector and 9 on the line, so a lookup by the wrong one finds nothing.
		Load({RoomSpec{.tag = 5},
			RoomSpec{.tag = 7, .floor = 32, .ceiling = 64, .special = 100, .args = {5}, .linetag = 9},
			RoomSpec{.special = c.special, .args = c.args}});
		if (c.binary)
			udmf = false;
		Spawn();
		ASSERT_NE(FakeFloorIn(0), nullptr);
		// The binary bustable row still needs the 3D floor to exist: its check is that the floor
		// is there and was left alone.
		c.check(*FakeFloorIn(0));
	}
}

// A friction thinker acting on a control sector is copied to every 3D floor
// the control sector makes; the lists are built from the special thinkers.
TEST_F(SpecialSpawn, FakeFloorsTakeTheirControlSectorsFrictionAndPushers)
{
	// Room 1 is the control sector and room 0 the one that shows its 3D floor; a copy is therefore
	// expected to name 0 as affectee and 1 as referrer.
	Load({RoomSpec{.tag = 5}, RoomSpec{.floor = 32, .ceiling = 64, .special = 100, .args = {5}}, RoomSpec{}});
	// The thinkers are made by hand before Spawn, because the pass copies those it finds while it
	// builds the 3D floors.
	friction_t *friction = P_NewLevelThinker<T_Friction>();
	friction->affectee = 1;
	friction->friction = 0xF000;
	friction->movefactor = 0x9000;
	pusher_t *pusher = P_NewLevelThinker<T_Pusher>();
	pusher->affectee = 1;
	pusher->x_mag = 3 * FRACUNIT;
	// Affects no sector of the map, so it must not be copied.
	pusher_t *elsewhere = P_NewLevelThinker<T_Pusher>();
	elsewhere->affectee = -1;
	Spawn();

	const auto frictions = ThinkersOf<T_Friction>();
	// The original plus one copy. The copy is linked at the end of the list, so it is read at
	// index 1.
	ASSERT_EQ(frictions.size(), 2u);
	EXPECT_EQ(frictions[1]->affectee, 0);
	EXPECT_EQ(frictions[1]->referrer, 1);
	// Marks the copy as acting through a 3D floor rather than on the sector's own floor.
	EXPECT_EQ(frictions[1]->roverfriction, 1);
	EXPECT_EQ(frictions[1]->friction, 0xF000);
	EXPECT_EQ(frictions[1]->movefactor, 0x9000);
	const auto pushers = ThinkersOf<T_Pusher>();
	// Two pushers made above and one copy of the first; a fourth would mean that the one with
	// affectee -1 had been copied.
	ASSERT_EQ(pushers.size(), 3u);
	EXPECT_EQ(pushers[2]->affectee, 0);
	EXPECT_EQ(pushers[2]->x_mag, 3 * FRACUNIT);
	// The flag goes on the control sector, although the copied pusher names room 0.
	EXPECT_TRUE(sectors[1].specialflags & SSF_WINDCURRENT);
}

// ------------------------------------------------------------------ network filters

TEST_F(SpecialSpawn, NetworkFlagsDecideWhetherALineActs)
{
	struct Case
	{
		bool net;
		const char *flag;
		// Whether the 3D floor should exist. An unflagged line acts in a network game too, which
		// the last row covers.
		bool made;
	} cases[] = {
		{false, "netonly", false},
		{true, "netonly", true},
		{true, "nonet", false},
		{false, "nonet", true},
		{true, nullptr, true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << (c.net ? "network game, " : "local game, ") << (c.flag ? c.flag : "none"));
		Restart();
		// The game kind is set before the passes run, since they compare the line's flags with it.
		yrvo::test::UseNetGame(c.net);
		Load({RoomSpec{.tag = 5}, RoomSpec{.floor = 32, .ceiling = 64, .special = 100, .args = {5}}},
			[&](TextmapWriter &text) {
				if (c.flag)
					text.Set("linedef", 4, c.flag, "true");
			});
		Spawn();
		EXPECT_EQ(FakeFloorIn(0) != nullptr, c.made);
		SpawnWithObjects();
		// By the end of the second pass a filtered line has lost its special, so nothing later can
		// run it. An accepted line keeps 100.
		EXPECT_EQ(lines[4].special, c.made ? 100 : 0);
	}
}

// The line is marked nonet in a network game, which would normally disable it. args[1] is 1, which
// aligns the ceiling alone, so the floor's angle and offset must still be 0.
TEST_F(SpecialSpawn, FlatAlignmentIgnoresTheNetworkFlags)
{
	yrvo::test::UseNetGame(true);
	Load({RoomSpec{}, RoomSpec{.tag = 5}, RoomSpec{.special = 7, .args = {5, 1}}},
		[](TextmapWriter &text) { text.Set("linedef", 8, "nonet", "true"); });
	Spawn();
	SpawnWithObjects();
	const line_t &line = lines[8];
	// The plane turns by the inverse of the line's angle and shifts so that the line's first
	// vertex becomes the origin. The signs differ: x is negated, y is not.
	EXPECT_EQ(sectors[1].ceilingangle, InvAngle(line.angle));
	EXPECT_EQ(sectors[1].ceilingxoffset, -line.v1->x);
	EXPECT_EQ(sectors[1].ceilingyoffset, line.v1->y);
	EXPECT_EQ(sectors[1].floorangle, 0u);
	EXPECT_EQ(sectors[1].floorxoffset, 0);
	EXPECT_EQ(line.special, 7) << "flat alignment stays in place";
}

// ------------------------------------------------------------------ messages

TEST_F(SpecialSpawn, BossEnableWarnsForIdsOutsideTheSixteen)
{
	struct Case
	{
		std::vector<int> args;
		// One bit per boss ID: ID 3 gives 8 and ID 15 gives 0x8000, the top bit of the 16-bit
		// word. An ID outside 0 to 15 has no bit to set, so the word stays 0.
		uint16_t disabled;
		// Null means the line must stay silent: with args[1] set to 1 the boss is not disabled and
		// the type number must not appear in the output.
		const char *message;
	} cases[] = {
		{{16, 0}, 0,
			"Boss enable linedef has an invalid boss ID (16).\nConsider changing it or removing it entirely.\n"},
		{{-1, 0}, 0,
			"Boss enable linedef has an invalid boss ID (-1).\nConsider changing it or removing it entirely.\n"},
		{{3, 0}, 1 << 3, "Line type 449 spawn effect: bossid disabled = 3"},
		{{15, 0}, 1 << 15, "Line type 449 spawn effect: bossid disabled = 15"},
		{{3, 1}, 0, nullptr},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.args[0]);
		Restart();
		// Starting from all ones proves that the pass clears the word first; otherwise the rows
		// expecting 0 could pass on a leftover value.
		bossdisabled = 0xFFFF; // the level starts with every boss enabled
		Load({RoomSpec{.special = 449, .args = c.args}});
		Spawn();
		EXPECT_EQ(bossdisabled, c.disabled);
		if (c.message)
			EXPECT_NE(output.find(c.message), std::string::npos) << output;
		else
			EXPECT_EQ(output.find("449"), std::string::npos) << output;
	}
}

// No room has tag 99, so the 606 line fails. The 63 line after it still has to set room 0's
// heightsec to 2, which shows that the failure skips one line and does not end the pass.
TEST_F(SpecialSpawn, ColormapWithoutSourceSectorIsSkippedAndTheRestGoesOn)
{
	Load({RoomSpec{.tag = 5}, RoomSpec{.special = 606, .args = {5, 99}}, RoomSpec{.special = 63, .args = {5}}});
	// Compared afterwards to show that the failed line left the colormap pointer alone, whatever
	// the loader had put there.
	customcolormap_t *before = sectors[0].colormap;
	Spawn();
	EXPECT_NE(output.find("Line type 606: Can't find sector with source colormap (tag 99)!\n"), std::string::npos)
		<< output;
	EXPECT_EQ(sectors[0].colormap, before);
	EXPECT_EQ(sectors[0].heightsec, 2);
}

// A binary sector special packs four 4-bit sections: 11 << 4 is type 11 in section 2, and 0xA000
// is type 10 in section 4. That last value exceeds the int16_t maximum of 32767, hence the cast.
TEST_F(SpecialSpawn, DeprecatedBinarySectorTypesWarnAndStillAct)
{
	Load({RoomSpec{}, RoomSpec{.floor = 500, .ceiling = 600}, RoomSpec{}, RoomSpec{}});
	udmf = false;
	sectors[0].special = 15;                           // bouncy 3D floor, section 1
	sectors[1].special = 11 << 4;                      // global gravity, section 2
	sectors[2].special = static_cast<int16_t>(0xA000); // finish line, section 4
	sectors[3].special = 5;                            // touch trigger, section 1
	Spawn();
	EXPECT_NE(output.find("Deprecated bouncy FOF sector type detected. Please use linedef type 76 instead.\n"),
		std::string::npos);
	EXPECT_TRUE(CheckForBouncySector);
	EXPECT_NE(output.find("Deprecated sector type for global gravity detected. Please use the Gravity level header "
						  "option instead.\n"),
		std::string::npos);
	// Gravity is the floor height over 1000: 500 / 1000 = 0.5.
	EXPECT_EQ(gravity, FRACUNIT / 2); // a floor at 500 gives 0.5
	EXPECT_NE(output.find("Deprecated finish line sector type detected. Please use the linedef type instead.\n"),
		std::string::npos);
	// This type has to be turned into a trigger flag on the sector.
	EXPECT_TRUE(sectors[3].flags & MSF_TRIGGERSPECIAL_TOUCH);
}

TEST_F(SpecialSpawn, DeprecatedSectorTypesAreQuietOnMapTexts)
{
	Load({RoomSpec{.floor = 500, .ceiling = 600}});
	// Both deprecated types at once, in sections 1 and 2. The floor at 500 would halve the gravity
	// if the old number were still honoured.
	sectors[0].special = 15 | (11 << 4);
	// A known starting value, so the check below can tell that gravity was left alone and not
	// merely set to the same number.
	yrvo::test::WithGravity(FRACUNIT);
	Spawn();
	EXPECT_EQ(output.find("Deprecated"), std::string::npos) << output;
	EXPECT_EQ(gravity, FRACUNIT);
	EXPECT_FALSE(CheckForBouncySector);
}

// ------------------------------------------------------------------ links between sectors and thinkers

TEST_F(SpecialSpawn, LinesLinkTheirTaggedSectorsToTheirFrontSector)
{
	// Rooms 2 to 7 each carry one linking line, and a link stores the number of the room that
	// carries it. Room 6's line is 4 * 6 = 24, which cullheight stores as a pointer.
	Load({RoomSpec{.tag = 5}, RoomSpec{.tag = 6}, RoomSpec{.special = 8, .args = {5}},
		RoomSpec{.special = 63, .args = {6}}, RoomSpec{.special = 600, .args = {5, 0}},
		RoomSpec{.special = 600, .args = {6, 2}}, RoomSpec{.special = 10, .args = {6}},
		RoomSpec{.special = 2004, .args = {5, 0x1FF, 0x30, 90}}});
	for (std::size_t s = 0; s < 2; s++)
		sectors[s].floorlightsector = sectors[s].ceilinglightsector = -1;
	Spawn();
	EXPECT_EQ(sectors[0].camsec, 2);
	EXPECT_EQ(sectors[1].heightsec, 3);
	EXPECT_EQ(sectors[0].floorlightsector, 4);
	EXPECT_EQ(sectors[0].ceilinglightsector, -1);
	EXPECT_EQ(sectors[1].floorlightsector, 5);
	EXPECT_EQ(sectors[1].ceilinglightsector, 5);
	EXPECT_EQ(sectors[1].cullheight, &lines[24]);
	// The trick is cut to eight bits: 0x1FF becomes 0xFF.
	EXPECT_EQ(sectors[0].botController.trick, 0xFF);
	EXPECT_EQ(sectors[0].botController.flags, 0x30u);
	// The argument is in degrees, and the stored value is a binary angle.
	EXPECT_EQ(sectors[0].botController.forceangle, ANGLE_90);
}

TEST_F(SpecialSpawn, AdjustableLightsTakeTheirLevelsAndTimesFromTheArguments)
{
	// All three target rooms have light 160, which differs from the levels in the arguments. A
	// result of 160 can therefore come only from the sector itself.
	Load({RoomSpec{.tag = 5, .light = 160}, RoomSpec{.tag = 6, .light = 160}, RoomSpec{.tag = 7, .light = 160},
		RoomSpec{.special = 602, .args = {5, 8, 40, 1, 250}}, RoomSpec{.special = 603, .args = {6, 4, 200, 0, 90}},
		RoomSpec{.special = 604, .args = {7, 5, 9, 30, 3, 250}}});
	Spawn();
	const auto glows = ThinkersOf<T_Glow>();
	ASSERT_EQ(glows.size(), 1u);
	EXPECT_EQ(glows[0]->sector, &sectors[0]);
	EXPECT_EQ(glows[0]->minlight, 40);
	EXPECT_EQ(glows[0]->maxlight, 160); // args[3]: the sector's own level, not args[4]
	const auto flickers = ThinkersOf<T_FireFlicker>();
	ASSERT_EQ(flickers.size(), 1u);
	// The arguments give 200 first and 90 second; the lower one must end up as minlight whatever
	// their order.
	EXPECT_EQ(flickers[0]->minlight, 90);
	EXPECT_EQ(flickers[0]->maxlight, 200);
	const auto strobes = ThinkersOf<T_StrobeFlash>();
	ASSERT_EQ(strobes.size(), 1u);
	EXPECT_EQ(strobes[0]->minlight, 30);
	EXPECT_EQ(strobes[0]->maxlight, 160); // args[4] bit 0: the sector's own level
	// Times are taken in argument order, dark before bright: args[1] is 5 and args[2] is 9.
	EXPECT_EQ(strobes[0]->darktime, 5);
	EXPECT_EQ(strobes[0]->brighttime, 9);
}

// Room 2's line is marked noclimb and room 3's is not. On a binary map that mark decides the flip
// flag both ways: it sets the flag on room 0, which had none, and its absence removes the one that
// the map text gave room 1.
TEST_F(SpecialSpawn, BinaryGravitySourceReplacesTheFlipFlag)
{
	Load({RoomSpec{.tag = 5}, RoomSpec{.tag = 6}, RoomSpec{.floor = 250, .ceiling = 300, .special = 1, .linetag = 5},
			 RoomSpec{.special = 1, .linetag = 6}},
		[](TextmapWriter &text) {
			text.Set("linedef", 8, "noclimb", "true");
			text.Set("sector", 1, "gravityflip", "true");
		});
	// Cleared after the load, so that the sector's gravityflip field is read first and the pass
	// then has something to replace.
	udmf = false;
	Spawn();
	EXPECT_EQ(sectors[0].gravityptr, &sectors[2]);
	EXPECT_TRUE(sectors[0].flags & MSF_GRAVITYFLIP);
	// The factor is read through gravityptr, from room 2's floor: 250 / 1000 = 1/4.
	EXPECT_EQ(P_GetSectorGravityFactor(&sectors[0]), FRACUNIT / 4);
	EXPECT_EQ(sectors[1].gravityptr, &sectors[3]);
	EXPECT_FALSE(sectors[1].flags & MSF_GRAVITYFLIP);
}

// Both target rooms share tag 5, so one line has to make two scanners, each watching room 2 for a
// different othersector, and warn twice.
TEST_F(SpecialSpawn, BinaryCameraScannersWarnForEachSector)
{
	Load({RoomSpec{.tag = 5}, RoomSpec{.tag = 5}, RoomSpec{.floor = 40, .ceiling = 300, .special = 5, .linetag = 5}});
	udmf = false;
	Spawn();
	const std::string warning = "Detected a camera scanner effect (linedef type 5). This effect is deprecated and will "
								"be removed in the future!\n";
	EXPECT_NE(output.find(warning), std::string::npos) << output;
	// Searches again from one character past the first match; the same text must turn up a second
	// time.
	EXPECT_NE(output.find(warning, output.find(warning) + 1), std::string::npos) << "one warning per sector";
	const auto scanners = ThinkersOf<T_CameraScanner>();
	ASSERT_EQ(scanners.size(), 2u);
	const line_t &line = lines[8];
	// The expected angle is worked out in floating point from the line's direction, separately
	// from the game's own angle code.
	const double degrees = std::atan2(static_cast<double>(line.dy), static_cast<double>(line.dx)) * 180 / M_PI;
	for (std::size_t i = 0; i < 2; i++)
	{
		EXPECT_EQ(scanners[i]->sector, &sectors[2]);
		EXPECT_EQ(scanners[i]->othersector, &sectors[i]);
		// atan2 can give a negative angle, so 360 is added before the remainder: -90 becomes 270.
		// A positive 90 becomes 450 and comes back to 90.
		EXPECT_EQ(scanners[i]->crush, static_cast<int32_t>(std::lround(degrees + 360)) % 360);
	}
}

// Rising platforms: the bounds, speed and flags each special gives.
TEST_F(SpecialSpawn, RisingPlatformsOfEachSpecial)
{
	struct Case
	{
		const char *name;
		RoomSpec maker; // room 2; room 1 is a 3D floor in room 0 with line tag 9
		// The lower and upper bound of the travel. Speed arguments count in quarters of a unit: 4
		// gives FRACUNIT and -2 gives -FRACUNIT / 2.
		fixed16_t bottom, top, speed;
		uint8_t flags;
		// The sector that moves. Specials 70 and 71 find the existing 3D floor by line tag 9 and
		// move room 1; the others make their own 3D floor, so their own room 2 moves.
		std::size_t control;
	} cases[] = {
		{"70 up to a height", RoomSpec{.special = 70, .args = {9, 4, 200, 0}}, 64 * FRACUNIT, 200 * FRACUNIT, FRACUNIT,
			0, 1},
		{"70 down to a height", RoomSpec{.special = 70, .args = {9, -2, 32, 1}}, 32 * FRACUNIT, 64 * FRACUNIT,
			-FRACUNIT / 2, RF_REVERSE | RF_SPINDASH, 1},
		{"71", RoomSpec{.special = 71, .args = {9, 16, 7}}, 48 * FRACUNIT, 64 * FRACUNIT, FRACUNIT,
			RF_SPINDASH | RF_DYNAMIC, 1},
		{"150", RoomSpec{.ceiling = 100, .special = 150, .args = {5, 20, 0}}, 80 * FRACUNIT, 100 * FRACUNIT, FRACUNIT,
			RF_REVERSE, 2},
		{"170", RoomSpec{.ceiling = 100, .special = 170, .args = {5, 255, 0, 0, 4}}, 84 * FRACUNIT, 100 * FRACUNIT,
			FRACUNIT, RF_REVERSE, 2},
		// No neighbours: from the default lowest ceiling to the default highest.
		{"190", RoomSpec{.special = 190, .args = {5, 255, 0, 0, 0, -4, 3}}, 32000 * FRACUNIT, 0, -FRACUNIT,
			RF_REVERSE | RF_SPINDASH, 2},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		Restart();
		// Room 1 has its ceiling at 64, where the 70 and 71 rows begin or end: 64 up to 200, 64
		// down to 32, and 64 - 16 = 48 for the 71 row. With a ceiling of 100, 150 sinks by 20 to
		// 80 and 170 by a fixed 16 to 84.
		Load({RoomSpec{.tag = 5}, RoomSpec{.floor = 32, .ceiling = 64, .special = 100, .args = {5}, .linetag = 9},
			c.maker});
		Spawn();
		const auto platforms = ThinkersOf<T_RaiseSector>();
		// Exactly one mover: a line must not start one for the plain 3D floor beside it as well.
		ASSERT_EQ(platforms.size(), 1u);
		const risingplatform_t &p = *platforms[0];
		EXPECT_EQ(p.sector, &sectors[c.control]);
		// The tag is that of the target room, taken from the 3D floor's master line, and not the 9
		// by which 70 and 71 look that line up.
		EXPECT_EQ(p.tag, 5);
		EXPECT_EQ(p.bottom, c.bottom);
		EXPECT_EQ(p.top, c.top);
		EXPECT_EQ(p.basespeed, c.speed);
		EXPECT_EQ(p.flags, c.flags);
	}
}

// Both 3D floors match line tag 9, so the occupied floordata is the one reason room 2 gets no
// thwomp.
TEST_F(SpecialSpawn, ThwompsOnlyOnResting3DFloors)
{
	// Room 1 is a resting 3D floor; room 2's control sector already has a mover.
	Load({RoomSpec{.tag = 5}, RoomSpec{.floor = 32, .ceiling = 64, .special = 100, .args = {5}, .linetag = 9},
		RoomSpec{.floor = 32, .ceiling = 64, .special = 100, .args = {5}, .linetag = 9},
		RoomSpec{.special = 72, .args = {9, 8, 4, 10}}});
	// A stand-alone thinker that is never linked into a list; its address is enough to make the
	// sector look occupied.
	thinker_t busy{};
	sectors[2].floordata = &busy;
	side_t &face = sides[lines[4].sidenum[0]];
	// A number to follow: the pass has to carry the bottom texture over to the middle one on the
	// master line's front side, which is checked as midtexture below.
	face.bottomtexture = 3;
	Spawn();
	const auto thwomps = ThinkersOf<T_ThwompSector>();
	ASSERT_EQ(thwomps.size(), 1u);
	const thwompsector_t &t = *thwomps[0];
	EXPECT_EQ(t.sector, &sectors[1]);
	EXPECT_EQ(t.sourceline, &lines[4]);
	// Speeds are shifted by 13, so 8 is one unit (65536) and 4 is half a unit.
	EXPECT_EQ(t.crushspeed, 8 << 13);
	EXPECT_EQ(t.retractspeed, 4 << 13);
	EXPECT_EQ(t.initdelay, 10);
	EXPECT_EQ(t.tag, 5);
	// The line passes no sound in its arguments, so the default is expected.
	EXPECT_EQ(t.sound, sfx_thwomp);
	// The thwomp claims both planes of its control sector, which keeps another mover from being
	// started on it.
	EXPECT_EQ(sectors[1].floordata, &thwomps[0]->thinker);
	EXPECT_EQ(sectors[1].ceilingdata, &thwomps[0]->thinker);
	EXPECT_EQ(face.midtexture, 3);
	// busy is a local variable, so the sector must let go of it before the function returns.
	sectors[2].floordata = nullptr;
}

TEST_F(SpecialSpawn, AppearingFakeFloorsChooseTheirMasters)
{
	struct Case
	{
		std::vector<int> args;
		// Line numbers of the 3D floors' masters, in map order: 4 belongs to room 1 and 8 to room
		// 2.
		std::vector<int32_t> masters;
	} cases[] = {
		{{9, 0, 10, -20, 30}, {4, 8}}, // every master line of tag 9
		{{9, 8, 10, -20, 30}, {8}},    // only those whose control sector has tag 8
		{{0, 7, 10, -20, 30}, {4}},    // the master lines among the lines of sectors tagged 7
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.args[0] << " " << c.args[1]);
		Restart();
		Load({RoomSpec{.tag = 5},
			RoomSpec{.tag = 7, .floor = 32, .ceiling = 64, .special = 100, .args = {5}, .linetag = 9},
			RoomSpec{.tag = 8, .floor = 64, .ceiling = 96, .special = 100, .args = {5}, .linetag = 9},
			RoomSpec{.special = 64, .args = c.args}});
		Spawn();
		const auto timers = ThinkersOf<T_Disappear>();
		// An ASSERT, because the loop below indexes c.masters by the thinker's position.
		ASSERT_EQ(timers.size(), c.masters.size());
		for (std::size_t i = 0; i < timers.size(); i++)
		{
			// For this thinker affectee is a line number, not a sector number as in the friction
			// test.
			EXPECT_EQ(timers[i]->affectee, c.masters[i]);
			EXPECT_EQ(timers[i]->sourceline, 12);
			EXPECT_EQ(timers[i]->appeartime, 10);
			// The argument was -20; times are stored as magnitudes.
			EXPECT_EQ(timers[i]->disappeartime, 20);
			EXPECT_EQ(timers[i]->offset, 30);
			EXPECT_EQ(timers[i]->timer, 1);
			EXPECT_TRUE(timers[i]->exists);
		}
	}
}

// ------------------------------------------------------------------ binary trigger lines

TEST_F(SpecialSpawn, GametypeAndTeamConditionsKeepOrClearTheirTrigger)
{
	// Bits 0x2 and 0x4. The wanted masks then either share some bits (0xA), none (0x8) or all
	// (0x6) with the rules.
	constexpr uint32_t kRules = 0x6;
	struct Case
	{
		int special;
		// The third value picks the comparison. A number outside the known ones, such as 9,
		// behaves like 0 and wants every bit: 0xE fails because 0x8 is missing. Type 309 asks
		// about GTR_TEAMS and passes zeros for the mask and test.
		std::vector<int> args; // repeat, wanted rules, test
		uint32_t rules;
		bool kept;
	} cases[] = {
		{308, {2, 0x2, 1}, kRules, true}, // any bit
		{308, {2, 0x8, 1}, kRules, false},
		{308, {2, 0x6, 2}, kRules, true}, // equal
		{308, {2, 0x2, 2}, kRules, false},
		{308, {2, 0xA, 3}, kRules, true}, // some bit missing
		{308, {2, 0x2, 3}, kRules, false},
		{308, {2, 0x8, 4}, kRules, true}, // no bit
		{308, {2, 0x2, 4}, kRules, false},
		{308, {2, 0x6, 0}, kRules, true}, // every bit
		{308, {2, 0xE, 9}, kRules, false},
		{309, {2, 0, 0}, GTR_TEAMS, true},
		{309, {2, 0, 0}, 0, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.special << " rules " << c.args[1] << " test " << c.args[2]);
		Restart();
		Load({RoomSpec{.special = c.special, .args = c.args}});
		udmf = false;
		// Set after the load and just before the pass, which tests the rules once and settles the
		// line's fate.
		gametyperules = c.rules;
		Spawn();
		// A failed condition wipes the special for the rest of the level, so no thinker is made
		// for it either. A kept line repeats and therefore gets one each-time thinker.
		EXPECT_EQ(lines[0].special, c.kept ? c.special : 0);
		EXPECT_EQ(ThinkersOf<T_EachTimeThinker>().size(), c.kept ? 1u : 0u);
	}
}

// Each room's second line is an executor that sets the room's light, run
// when the room's level-load trigger fires.
TEST_F(SpecialSpawn, LevelLoadTriggersFireOnceButNotFromANetworkSave)
{
	const std::vector<RoomSpec> rooms{RoomSpec{.tag = 1, .special = 323}, RoomSpec{.tag = 2, .special = 399},
		RoomSpec{.tag = 3, .special = 328}};
	const auto executors = [](TextmapWriter &text) {
		for (int room = 0; room < 3; room++)
		{
			const std::size_t line = 4 * static_cast<std::size_t>(room) + 1;
			text.Set("linedef", line, "special", "467");
			text.Set("linedef", line, "arg0", std::to_string(room + 1));
			text.Set("linedef", line, "arg1", std::to_string(200 + room));
		}
	};
	Load(rooms, [&](TextmapWriter &text) {
		executors(text);
		text.Set("linedef", 8, "netonly", "true");
	});
	udmf = false;
	Spawn();
	// The triggers need this second pass; Spawn alone only clears the lines that the network
	// filter rejects.
	SpawnWithObjects();
	EXPECT_EQ(sectors[0].lightlevel, 200);
	EXPECT_EQ(sectors[1].lightlevel, 201);
	EXPECT_EQ(sectors[2].lightlevel, 160) << "the network-only line was cleared before the triggers";
	EXPECT_EQ(lines[4].special, 0) << "the level-load trigger is spent";

	// The second half repeats the load without the netonly mark, so an unchanged third room is now
	// due to the network-save argument and not to the filter.
	Restart();
	Load(rooms, executors);
	udmf = false;
	Spawn();
	SpawnWithObjects(true);
	for (std::size_t room = 0; room < 3; room++)
		EXPECT_EQ(sectors[room].lightlevel, 160) << room;
	// A trigger held back by a network save is not spent either, so its special survives.
	EXPECT_EQ(lines[4].special, 399);
}

// ------------------------------------------------------------------ specials that need the map things

TEST_F(SpecialSpawn, ObjectsMoveOntoTheFakeFloorTheyStandUnder)
{
	// Line 5, a wall of the control room, moves things of type 1 onto its 3D floor.
	Load({RoomSpec{.tag = 5}, RoomSpec{.floor = 32, .ceiling = 64, .special = 100, .args = {5}}},
		[](TextmapWriter &text) {
			text.Set("linedef", 5, "special", "80");
			text.Set("linedef", 5, "arg0", "1");
		});
	Spawn();
	// Objects reach their type through spawnpoint, and the pass writes the new height back to
	// absolutez there.
	mapthing_t things[3]{};
	things[0].type = 1;
	things[1].type = 2;
	things[2].type = 1;
	mobj_t *standing = PlaceObject(0, 16 * FRACUNIT);
	mobj_t *othertype = PlaceObject(0, 16 * FRACUNIT);
	mobj_t *flipped = PlaceObject(0, 100 * FRACUNIT);
	mobj_t *mos[] = {standing, othertype, flipped};
	for (int i = 0; i < 3; i++)
	{
		mos[i]->spawnpoint = &things[i];
		// The distance to keep is measured from these planes, so they are set by hand. Upright: 16
		// - 0 = 16 above the floor, hence 64 + 16 = 80. Flipped: 128 - 100 = 28 below the ceiling,
		// hence 32 - 28 = 4.
		mos[i]->floorz = 0;
		mos[i]->ceilingz = 128 * FRACUNIT;
	}
	// Chooses the ceiling side as reference; without it the third object would be placed by its
	// distance from the floor.
	flipped->flags2 |= MF2_OBJECTFLIP;
	SpawnWithObjects();

	EXPECT_EQ(standing->z, 80 * FRACUNIT); // 16 above the 3D floor's top at 64
	EXPECT_EQ(things[0].absolutez, 80 * FRACUNIT);
	// Type 2 does not match arg0, so the object stays where it was put.
	EXPECT_EQ(othertype->z, 16 * FRACUNIT);
	EXPECT_EQ(flipped->z, 4 * FRACUNIT); // 28 below the 3D floor's bottom at 32
	EXPECT_EQ(things[2].absolutez, 4 * FRACUNIT);
}

// No room has tag 99 or 98. Both messages are looked for, so the first failure must not keep the
// second line from being handled.
TEST_F(SpecialSpawn, PolyobjectDisplacementWithoutControlSectorReportsIt)
{
	Load({RoomSpec{.special = 31, .args = {1, 99}}, RoomSpec{.special = 32, .args = {1, 98}}});
	Spawn();
	SpawnWithObjects();
	EXPECT_NE(output.find("PolyDisplace: No tagged sector to displace from (tag 99)!\n"), std::string::npos) << output;
	EXPECT_NE(output.find("PolyRotDisplace: No tagged sector to displace from (tag 98)!\n"), std::string::npos)
		<< output;
}

// Adds a typed search of the polyobject thinkers to the polyobject fixture.
class SpawnPolyobjects : public PolyTest
{
protected:
	// The caller pairs T with its think function; the cast is right only if the two belong
	// together and T begins with its thinker.
	template <typename T>
	static T *MoverOf(void (*think)(thinker_t *))
	{
		// The list is circular and its head is a sentinel, not a thinker, so the walk starts at
		// next and stops on returning to the head. The first match is returned.
		for (thinker_t *th = thlist[THINK_POLYOBJ].next; th != &thlist[THINK_POLYOBJ]; th = th->next)
			if (th->function == think)
				return reinterpret_cast<T *>(th);
		// Null tells the caller that the line started no such mover; the tests assert on it before
		// reading fields.
		return nullptr;
	}
};

// The room's walls (lines 0-2, in the room's sector) start the spawn-time
// movers of three square polyobjects, built by the same pass.
TEST_F(SpawnPolyobjects, SpawnTimeMoversTakeTheirArguments)
{
	using namespace yrvo::fixtures;
	PolyMap map;
	// Three squares of side 64, 200 units apart, numbered 1 to 3 as the lines' first arguments
	// expect.
	map.outlines = {SquareOutline(1, 100, 100, 64), SquareOutline(2, 300, 100, 64), SquareOutline(3, 500, 100, 64)};
	LoadMap(map);
	for (int k = 0; k < 3; k++)
		Place(static_cast<int16_t>(k + 1), Units(132 + 200 * k), Units(132), Units(132 + 200 * k), Units(132));
	// Writes straight into the loaded lines, so it has to follow LoadMap and precede the pass.
	// Arguments not listed keep their loaded values.
	const auto set = [](std::size_t line, int16_t special, std::vector<int32_t> args) {
		lines[line].special = special;
		std::copy(args.begin(), args.end(), lines[line].args);
	};
	set(0, 30, {1, 2, 90, 8});
	set(1, 31, {2, 0, 16, 90});
	set(2, 32, {3, 0, 4, 2, 1});
	// Capture is limited to the pass; the text is kept in log so that a failed check can show what
	// the engine reported.
	testing::internal::CaptureStderr();
	P_SpawnSpecialsThatRequireObjects(false);
	log = testing::internal::GetCapturedStderr();
	// The movers attach to polyobjects built in this very call, so their count is settled before
	// any mover is looked for.
	ASSERT_EQ(numPolyObjects, 3) << log;

	const auto *flag = MoverOf<polymove_t>(T_PolyObjFlag);
	ASSERT_NE(flag, nullptr) << log;
	EXPECT_EQ(flag->polyid, 1);
	EXPECT_EQ(flag->speed, 2);
	// Degrees become fine-angle steps: a quarter turn is a quarter of FINEANGLES.
	EXPECT_EQ(flag->angle, FINEANGLES / 4u); // 90 degrees
	EXPECT_EQ(flag->dx, 8);

	// 16 units at 90 degrees: all of it along y, in 256ths per unit of height.
	const auto *displace = MoverOf<polydisplace_t>(T_PolyObjDisplace);
	ASSERT_NE(displace, nullptr);
	EXPECT_EQ(displace->polyid, 2);
	// args[1] is 0, and the room's sector is the one with that tag.
	EXPECT_EQ(displace->control, &sectors[0]);
	EXPECT_NEAR(displace->dx, 0, 2);
	// 16 << 8 = 4096. The tolerance of 2 absorbs rounding in the sine and cosine.
	EXPECT_NEAR(displace->dy, 16 << 8, 2);

	const auto *rotate = MoverOf<polyrotdisplace_t>(T_PolyObjRotDisplace);
	ASSERT_NE(rotate, nullptr);
	EXPECT_EQ(rotate->polyid, 3);
	// 2 / 4 in fixed point is FRACUNIT / 2.
	EXPECT_EQ(rotate->rotscale, FRACUNIT / 2); // args[3] / args[2]
	EXPECT_EQ(rotate->turnflags, 1);
}

// ------------------------------------------------------------------ level-wide settings

TEST_F(SpecialSpawn, LevelSettingsComeFromTheMapHeader)
{
	mapheader_t header{};
	// The normal and encore contrasts differ, 20 against 30, which shows which of the two blocks
	// was copied.
	header.lighting = {20, 1, false, 0};
	header.encorelighting = {30, -1, true, ANGLE_90};
	header.useencorelighting = true;
	header.mobj_scale = 2 * FRACUNIT;
	header.gravity = FRACUNIT / 3;
	header.weather = 2;
	mapheader_t *table[] = {&header};
	mapheader_t **savedinfo = mapheaderinfo;
	const int32_t savedcount = nummapheaders;
	const int16_t savedmap = gamemap;
	const maplighting_t savedlighting = maplighting;
	mapheaderinfo = table;
	// One header and map 1 make the table's single entry the current one.
	nummapheaders = 1;
	yrvo::test::UseGameMap(1);

	for (bool encore : {false, true})
	{
		SCOPED_TRACE(encore);
		yrvo::test::UseRound(gamemap, encore);
		// Raised before the call, since a check for false would prove nothing if they were already
		// down.
		CheckForQuicksand = CheckForMarioBlocks = true;
		P_InitSpecials();
		EXPECT_EQ(maplighting.contrast, encore ? 30 : 20);
		EXPECT_EQ(mapobjectscale, 2 * FRACUNIT);
		// A value far from the usual FRACUNIT, so a default left in place cannot pass.
		EXPECT_EQ(gravity, FRACUNIT / 3);
		EXPECT_EQ(globalweather, 2);
		EXPECT_EQ(curWeather, 2);
		EXPECT_FALSE(CheckForQuicksand);
		EXPECT_FALSE(CheckForMarioBlocks);
	}

	yrvo::test::UseRound(gamemap, false);
	mapheaderinfo = savedinfo;
	nummapheaders = savedcount;
	yrvo::test::UseGameMap(savedmap);
	maplighting = savedlighting;
	yrvo::test::WithMapScale(FRACUNIT);
	// Scale and weather were not saved above, so they go back to fixed values instead.
	globalweather = curWeather = 0;
}

} // namespace

} // namespace unity_world_special_spawn_test
