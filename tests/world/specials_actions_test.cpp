// The special dispatcher's conventions and its branches on sectors, lights,
// tags, flats, wall textures, line arguments, gravity and scrollers.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstring>

#include "core/z_zone.h"
#include "math/m_random.h"
#include "render/r_data.h"
#include "specials_test_util.h"
#include "world/p_ceilng.h"
#include "world/p_floor.h"
#include "world/p_lights.h"

namespace unity_world_specials_actions_test
{

namespace
{

using Q = TextmapWriter;

// Shared base for the tests in this document. Run and log come from the parent fixture, and the
// derived classes below reuse LoadTagged. A room has four one-sided lines, so lines and sides 0 to
// 3 belong to sector 0 and 4 to 7 to sector 1.
class SpecialActions : public SpecialsTest
{
protected:
	// count rooms; sector i gets the tags listed for it.
	void LoadTagged(int count, const std::vector<std::pair<int, std::string>> &sectorIds)
	{
		Q map = Rooms(count);
		// A sector left out of the list keeps the map's default tag, so a special aimed at a
		// listed tag should leave it alone.
		for (const auto &[sector, id] : sectorIds)
			map.Set("sector", sector, "id", id);
		LoadRooms(map);
	}
};

// An unhandled number counts as success, not as failure: the result is true and the log stays
// empty. A new branch for one of these numbers has to take it off the list.
TEST_F(SpecialActions, NumbersWithoutABranchSucceedAndDoNothing)
{
	LoadTagged(1, {});
	for (int16_t special : {0, 1, 300, 401, 404, 434, 440, 459, 465, 470, 479, 490, 498, 500, 2002, 2006, -5})
	{
		EXPECT_TRUE(Run(special, {1, 2, 3})) << special;
		EXPECT_EQ(log, "") << special;
	}
}

// Every branch that needs a source fails, with its message, when there is none.
TEST_F(SpecialActions, MissingSourcesFailWithTheirMessage)
{
	// Sector 1 carries the target tag 5, so the sector specials below fail for want of a source
	// and not for want of a target. Nothing carries tag 7.
	LoadTagged(2, {{1, "5"}});
	struct Case
	{
		int16_t special;
		std::vector<int32_t> args;
		const char *message;
	};
	// The rows come in pairs: a nonzero source tag that matches nothing, then tag 0, which falls
	// back to the activating line. The source tag is the first argument for most numbers, but 447
	// and 455 take the target first and the source second, hence {5, 7} beside {7, 5}.
	const Case cases[] = {
		{400, {7, 5}, "Special type 400 Executor: No sector to copy planes from (tag 7)!\n"},
		{400, {0, 5}, "Special type 400 Executor: No frontsector to copy planes from!\n"},
		{402, {7, 5}, "Special type 402 Executor: No sector to copy light level from (tag 7)!\n"},
		{402, {0, 5}, "Special type 402 Executor: No frontsector to copy light level from!\n"},
		{403, {7, 5}, "Special type 403 Executor: No sector to copy planes from (tag 7)!\n"},
		{403, {0, 5}, "Special type 403 Executor: No frontsector to copy planes from!\n"},
		{408, {7, 5}, "Special type 408 Executor: No sector to copy flats from (tag 7)!\n"},
		{408, {0, 5}, "Special type 408 Executor: No frontsector to copy flats from!\n"},
		{410, {7, 5}, "Special type 410 Executor: No linedef with tag 7 to change frontsector tag of!\n"},
		{410, {0, 5}, "Special type 410 Executor: No linedef to change frontsector tag of!\n"},
		{439, {7, 5}, "Special type 439 Executor: No tagged line to copy textures from (tag 7)!\n"},
		{439, {0, 5}, "Special type 439 Executor: No activating line to copy textures from!\n"},
		{447, {5, 7}, "Special type 447 Executor: Can't find sector with source colormap (tag 7)!\n"},
		{447, {5, 0}, "Special type 447 Executor: Can't find frontsector with source colormap!\n"},
		{455, {5, 7}, "Special type 455 Executor: Can't find sector with destination colormap (tag 7)!\n"},
		{455, {5, 0}, "Special type 455 Executor: Can't find frontsector with destination colormap!\n"},
	};
	for (const Case &c : cases)
	{
		// A zeroed activator has no line, which makes the tag 0 rows fail. It is built anew in
		// each pass so that nothing carries over from the row before.
		activator_t noLine{};
		EXPECT_FALSE(Run(c.special, c.args, &noLine)) << c.message;
		EXPECT_EQ(log, c.message);
	}
	// The messages are debug lines: silent with the category off.
	cht_debug = 0;
	// The call still fails with the category off; the setting changes what is logged, not the
	// result.
	EXPECT_FALSE(Run(400, {7, 5}));
	EXPECT_EQ(log, "");
}

TEST_F(SpecialActions, CopyLightSkipsTheMaskedPartsAndStopsLightThinkers)
{
	LoadTagged(3, {{1, "5"}, {2, "6"}});
	sector_t &source = sectors[0];
	// The seven source values differ from what the target is reset to, so a copied part can be
	// told from a skipped one.
	source.lightlevel = 200;
	source.floorlightlevel = 10;
	source.floorlightabsolute = 1;
	source.floorlightsector = 2;
	source.ceilinglightlevel = 20;
	source.ceilinglightabsolute = 1;
	source.ceilinglightsector = 2;
	activator_t fromRoom0 = LineActivator(&lines[0]);
	struct Case
	{
		int32_t mask;
		int16_t light, floor, ceiling;
	};
	// The third argument is a mask of parts to leave out: 1 the sector light, 2 the floor light, 4
	// the ceiling light. Mask 1 keeps the target's 160 but still copies 10 and 20; mask 7 copies
	// nothing.
	for (const Case &c :
		{Case{0, 200, 10, 20}, Case{1, 160, 10, 20}, Case{2, 200, 0, 20}, Case{4, 200, 10, 0}, Case{7, 160, 0, 0}})
	{
		// The target is put back before each mask. Otherwise the floor light 10 copied under mask
		// 1 would still be there under mask 2, where 0 is expected.
		sector_t &target = sectors[1];
		target.lightlevel = 160;
		target.floorlightlevel = target.ceilinglightlevel = 0;
		target.floorlightabsolute = target.ceilinglightabsolute = 0;
		EXPECT_TRUE(Run(402, {0, 5, c.mask}, &fromRoom0));
		EXPECT_EQ(target.lightlevel, c.light) << c.mask;
		EXPECT_EQ(target.floorlightlevel, c.floor) << c.mask;
		// The absolute flag travels with its level: where the floor light was copied the flag must
		// be 1, and where it was masked out it must stay 0.
		EXPECT_EQ(target.floorlightabsolute, c.floor ? 1 : 0) << c.mask;
		EXPECT_EQ(target.ceilinglightlevel, c.ceiling) << c.mask;
	}
	EXPECT_EQ(sectors[2].lightlevel, 255) << "other tags stay";
	// The source by tag, with the tag in the low 16 bits of the argument.
	sectors[2].lightlevel = 99;
	// 0x10006 is cut to tag 6, which is sector 2, and 0x20005 to tag 5, which is sector 1. Mask 6
	// is 2 + 4, so just the sector light of 99 is copied. No activator is needed because the
	// source tag is nonzero.
	EXPECT_TRUE(Run(402, {0x10006, 0x20005, 6}));
	EXPECT_EQ(sectors[1].lightlevel, 99);
}

TEST_F(SpecialActions, CopyFlatsByPlane)
{
	LoadTagged(2, {{1, "5"}});
	sectors[0].floorpic = 11;
	sectors[0].ceilingpic = 12;
	activator_t fromRoom0 = LineActivator(&lines[0]);
	struct Case
	{
		int32_t which, floor, ceiling;
	};
	// The third argument picks the plane: 0 copies the floor flat, 1 the ceiling flat, 2 both. The
	// value 3 matches none of them, so the target keeps its 1 and 2, yet the call still succeeds.
	for (const Case &c : {Case{0, 11, 2}, Case{1, 1, 12}, Case{2, 11, 12}, Case{3, 1, 2}})
	{
		sectors[1].floorpic = 1;
		sectors[1].ceilingpic = 2;
		EXPECT_TRUE(Run(408, {0, 5, c.which}, &fromRoom0));
		EXPECT_EQ(sectors[1].floorpic, c.floor) << c.which;
		EXPECT_EQ(sectors[1].ceilingpic, c.ceiling) << c.which;
	}
}

TEST_F(SpecialActions, ChangeSectorTagsWalksTheGroupAsItChanges)
{
	// The third argument of 409 is the mode: 0 adds the new tag, 1 removes it, 2 overwrites the
	// first tag. The walk asks for the n-th sector of the tag while the group shrinks. Position 0
	// gives sector 3, which leaves; the group is then 5 and 7, so position 1 gives 7, and sector 5
	// is passed over. Level behaviour rests on this, so collecting the sectors beforehand would
	// change the result.
	LoadTagged(8, {{3, "4"}, {5, "4"}, {7, "4"}});
	// Removing the walked tag: after sector 3 leaves, the second of the tag is 7.
	EXPECT_TRUE(Run(409, {4, 4, 1}));
	EXPECT_FALSE(Tag_Find(&sectors[3].taglist, 4));
	EXPECT_TRUE(Tag_Find(&sectors[5].taglist, 4));
	EXPECT_FALSE(Tag_Find(&sectors[7].taglist, 4));
	EXPECT_EQ(Tag_Iterate_Sectors(4, 0), 5);

	EXPECT_TRUE(Run(409, {4, 9, 0}));
	EXPECT_TRUE(Tag_Find(&sectors[5].taglist, 9));
	EXPECT_EQ(Tag_FGet(&sectors[5].taglist), 4) << "added, not first";
	// Sector 5 now holds 4 and then 9. It is found through its second tag, 9, but mode 2 writes to
	// the first, so 4 becomes 12.
	EXPECT_TRUE(Run(409, {9, 12, 2}));
	EXPECT_EQ(Tag_FGet(&sectors[5].taglist), 12);
	EXPECT_EQ(Tag_Iterate_Sectors(12, 0), 5);
}

TEST_F(SpecialActions, ChangeFrontSectorTagOfTheActivatingOrTaggedLine)
{
	Q map = Rooms(2);
	map.Set("linedef", 5, "id", "3");
	LoadRooms(map);
	activator_t fromRoom0 = LineActivator(&lines[0]);
	EXPECT_TRUE(Run(410, {0, 8, 0}, &fromRoom0));
	EXPECT_TRUE(Tag_Find(&sectors[0].taglist, 8));
	EXPECT_TRUE(Run(410, {3, 8, 2}, &fromRoom0));
	EXPECT_EQ(Tag_FGet(&sectors[1].taglist), 8);
	// Sector 0 already got tag 8 from the first call, so sector 1 is the second of the group, at
	// position 1.
	EXPECT_EQ(Tag_Iterate_Sectors(8, 1), 1);
}

TEST_F(SpecialActions, CopyWallTexturesSkipsCopyLinesAndMissingSides)
{
	Q map = Rooms(1);
	// Rooms(1) uses up vertices 0 to 3 and sides 0 to 3, so the added vertices are 4 and 5 and the
	// added sides 4, 5 and 6. The blocks refer to these numbers and must keep their order.
	map.Block("vertex", {{"x", "0.0"}, {"y", "300.0"}});
	map.Block("vertex", {{"x", "64.0"}, {"y", "300.0"}});
	// Line 4: two-sided target; line 5: carries the target tag and special 439.
	map.Block("sidedef", {{"sector", "0"}});
	map.Block("sidedef", {{"sector", "0"}});
	map.Block("sidedef", {{"sector", "0"}});
	map.Block("linedef", {{"v1", "4"}, {"v2", "5"}, {"sidefront", "4"}, {"sideback", "5"}, {"id", "6"}});
	map.Block("linedef", {{"v1", "5"}, {"v2", "4"}, {"sidefront", "6"}, {"id", "6"}, {"special", "439"}});
	// The source line carries the target tag as well, so it turns up among its own targets. It is
	// one-sided, and so also the case of a missing back side.
	map.Set("linedef", 0, "id", "6");
	LoadRooms(map);
	sides[0].toptexture = 1;
	sides[0].bottomtexture = 2;
	sides[0].midtexture = 3;
	auto textures = [](int side) {
		return std::vector<int32_t>{sides[side].toptexture, sides[side].bottomtexture, sides[side].midtexture};
	};
	// The middle texture is left at 0 on purpose: the last call must leave an empty slot empty,
	// while the 9s mark slots that hold something.
	auto clear = [](int side, int32_t value) {
		sides[side].toptexture = sides[side].bottomtexture = value;
		sides[side].midtexture = 0;
	};
	activator_t fromLine0 = LineActivator(&lines[0]);

	clear(4, 9);
	clear(5, 9);
	clear(6, 9);
	// The third argument selects the sides to write. With 1 just the back is written, so side 5
	// changes while side 4, the front of the same line, keeps its 9s.
	EXPECT_TRUE(Run(439, {0, 6, 1}, &fromLine0));
	EXPECT_EQ(textures(4), (std::vector<int32_t>{9, 9, 0}));
	EXPECT_EQ(textures(5), (std::vector<int32_t>{1, 2, 3}));
	EXPECT_EQ(textures(6), (std::vector<int32_t>{9, 9, 0})) << "a 439 line is never a target";
	EXPECT_EQ(textures(0), (std::vector<int32_t>{1, 2, 3})) << "the source may be its own target";

	// Side 5 holds 1, 2, 3 from the first call; without clearing it, its middle slot would count
	// as set and the last check would see 3 instead of 0.
	clear(4, 9);
	clear(5, 9);
	// With 2 both sides are written. The fourth argument limits the copy to slots that already
	// have a texture, so 9, 9, 0 becomes 1, 2, 0.
	EXPECT_TRUE(Run(439, {0, 6, 2, 1}, &fromLine0));
	EXPECT_EQ(textures(4), (std::vector<int32_t>{1, 2, 0})) << "only set textures are replaced";
	EXPECT_EQ(textures(5), (std::vector<int32_t>{1, 2, 0}));
}

TEST_F(SpecialActions, SetLightLevelClampsOnlyTheSectorLight)
{
	LoadTagged(1, {{0, "5"}});
	struct Row
	{
		int32_t value, field, add, start, expected;
	};
	// The sector light is held to 0 to 255: 100 + 200 gives 255, and -20 gives 0. The floor and
	// ceiling levels are offsets that may be negative or large, so 10 - 20 stays -10 and 300 stays
	// 300. Field 9 is unknown and falls back to the sector light, which is why the last row is
	// clamped.
	const Row rows[] = {
		{300, 0, 0, 100, 255},
		{-20, 0, 0, 100, 0},
		{50, 0, 1, 100, 150},
		{200, 0, 1, 100, 255},
		{300, 1, 0, 0, 300},
		{-20, 1, 1, 10, -10},
		{300, 2, 0, 0, 300},
		{300, 9, 0, 0, 255},
	};
	for (const Row &r : rows)
	{
		sector_t &s = sectors[0];
		s.lightlevel = s.floorlightlevel = s.ceilinglightlevel = static_cast<int16_t>(r.start);
		EXPECT_TRUE(Run(467, {5, r.value, r.field, r.add}));
		const int16_t got = r.field == 1 ? s.floorlightlevel : r.field == 2 ? s.ceilinglightlevel : s.lightlevel;
		EXPECT_EQ(got, r.expected) << r.value << " field " << r.field << " add " << r.add;
	}
}

TEST_F(SpecialActions, ChangeLineArgumentChecksTheIndex)
{
	Q map = Rooms(1);
	map.Set("linedef", 1, "id", "3");
	map.Set("linedef", 2, "id", "3");
	LoadRooms(map);
	// The arguments are line tag, index, value and add flag. Index 9 is the last slot accepted,
	// and both lines with tag 3 are changed.
	EXPECT_TRUE(Run(468, {3, 9, 40}));
	EXPECT_EQ(lines[1].args[9], 40);
	EXPECT_EQ(lines[2].args[9], 40);
	EXPECT_EQ(lines[0].args[9], 0);
	EXPECT_TRUE(Run(468, {3, 9, -5, 1}));
	EXPECT_EQ(lines[2].args[9], 35);
	// 10 is one past the last slot and -1 one before the first. Two lines carry the tag, yet one
	// message is expected, so the index is judged once for the call and not per line. The call
	// still returns true.
	for (int32_t bad : {10, -1, INT32_MIN})
	{
		EXPECT_TRUE(Run(468, {3, bad, 7}));
		EXPECT_EQ(log, "Linedef type 468: Invalid linedef arg " + std::to_string(bad) + "\n");
	}
	EXPECT_EQ(lines[1].args[0], 0);
}

TEST_F(SpecialActions, GravityTextsHoldAtTheRangeEnds)
{
	LoadTagged(1, {{0, "5"}});
	struct Case
	{
		const char *text;
		int32_t multiply;
		fixed16_t start, expected;
	};
	// The text is parsed as a floating number and turned into 16.16 fixed point, so "0.5" is half
	// of FRACUNIT. With multiply set the old value is scaled: 3.0 times "2" is 6.0. Results beyond
	// the 32-bit range, infinity included, stop at its ends. NaN leaves the old gravity as it was,
	// while text without a number reads as 0.
	const Case cases[] = {
		{"0.5", 0, FRACUNIT, FRACUNIT / 2},
		{"2", 1, 3 * FRACUNIT, 6 * FRACUNIT},
		{"-1.25", 0, FRACUNIT, -FRACUNIT - FRACUNIT / 4},
		{"1e10", 0, FRACUNIT, INT32_MAX},
		{"-1e10", 0, FRACUNIT, INT32_MIN},
		{"inf", 0, FRACUNIT, INT32_MAX},
		{"nan", 0, 7, 7},
		{"junk", 0, 7, 0},
	};
	for (const Case &c : cases)
	{
		sectors[0].gravity = c.start;
		EXPECT_TRUE(Run(469, {0, 5, c.multiply}, nullptr, {c.text}));
		EXPECT_EQ(sectors[0].gravity, c.expected) << c.text;
	}
	sectors[0].gravity = 7;
	EXPECT_TRUE(Run(469, {0, 5}));
	EXPECT_EQ(sectors[0].gravity, 7) << "no text, no change";

	// The fourth argument handles the flip flag: 1 sets it, 2 clears it, and 3 leaves it alone.
	// The order matters, since 3 is tried while the flag is set, and the flag must survive it.
	EXPECT_TRUE(Run(469, {0, 5, 0, 1}, nullptr, {"1"}));
	EXPECT_TRUE(sectors[0].flags & MSF_GRAVITYFLIP);
	EXPECT_TRUE(Run(469, {0, 5, 0, 3}, nullptr, {"1"}));
	EXPECT_TRUE(sectors[0].flags & MSF_GRAVITYFLIP);
	EXPECT_TRUE(Run(469, {0, 5, 0, 2}, nullptr, {"1"}));
	EXPECT_FALSE(sectors[0].flags & MSF_GRAVITYFLIP);
}

// ------------------------------------------------------------------ scrollers

class Scrollers : public SpecialActions
{
protected:
	// Builds a scroller by hand from zeroed memory, so accel and last_height start at 0. It must
	// join the main thinker list, because special 435 is given no pointer and has to find its
	// scrollers there.
	scroller_t *AddScroller(int32_t type, int32_t affectee, fixed16_t dx = 0, fixed16_t dy = 0)
	{
		auto *s = static_cast<scroller_t *>(Z_Calloc(sizeof(scroller_t), ZT_LEVSPEC, nullptr));
		s->thinker.function = P_ThinkerFunction<T_Scroll>();
		s->type = type;
		s->affectee = affectee;
		// -1 means that no sector drives the scroller; 0 would name sector 0.
		s->control = -1;
		s->dx = dx;
		s->dy = dy;
		P_AddThinker(THINK_MAIN, &s->thinker);
		return s;
	}
};

TEST_F(Scrollers, ChangeSpeedAndDirectionOfTaggedScrollers)
{
	Q map = Rooms(2);
	// Tag 5 is put on a sector and on a line because the scroller kinds are matched differently:
	// carry and floor scrollers by the tag of their sector, side scrollers by the tag of the line
	// that owns the side.
	map.Set("sector", 0, "id", "5");
	map.Set("linedef", 5, "id", "5");
	LoadRooms(map);
	scroller_t *carry = AddScroller(SC_CARRY, 0);
	scroller_t *floor = AddScroller(SC_FLOOR, 0);
	scroller_t *side = AddScroller(SC_SIDE, 5);         // side 5 belongs to line 5
	scroller_t *other = AddScroller(SC_FLOOR, 1, 3, 4); // sector 1 lacks the tag

	// The arguments are tag, speed and angle, with speed in 32nds of a unit per step, so 32 gives
	// exactly FRACUNIT. A carrying scroller is scaled by 0xB00 / 0x10000 and has its x part
	// negated, hence -0xB00 where the floor texture gets +FRACUNIT.
	EXPECT_TRUE(Run(435, {5, 32, 0}));
	EXPECT_EQ(carry->dx, -0xB00);
	EXPECT_EQ(carry->dy, 0);
	EXPECT_EQ(floor->dx, FRACUNIT);
	EXPECT_EQ(floor->dy, 0);
	EXPECT_EQ(side->dx, FRACUNIT);
	EXPECT_EQ(other->dx, 3);
	EXPECT_EQ(other->dy, 4);

	EXPECT_TRUE(Run(435, {5, 64, 90}));
	EXPECT_EQ(floor->dy, 2 * FRACUNIT);
	// At 90 degrees the x part is a rounding residue and not exactly zero, so two of the smallest
	// fixed-point steps are allowed.
	EXPECT_LE(std::abs(floor->dx), 2);
	EXPECT_EQ(carry->dy, FixedMul(2 * FRACUNIT, 0xB00));
}

TEST_F(Scrollers, ScrollTexturesByConstantControlledAndAcceleratedSteps)
{
	LoadRooms(Rooms(2));
	scroller_t *side = AddScroller(SC_SIDE, 2, FRACUNIT, 2 * FRACUNIT);
	scroller_t *ceiling = AddScroller(SC_CEILING, 0, 3, 4);
	T_Scroll(side);
	T_Scroll(side);
	EXPECT_EQ(sides[2].textureoffset, 2 * FRACUNIT);
	EXPECT_EQ(sides[2].rowoffset, 4 * FRACUNIT);
	T_Scroll(ceiling);
	EXPECT_EQ(sectors[0].ceilingxoffset, 3);
	EXPECT_EQ(sectors[0].ceilingyoffset, 4);

	// Driven by sector 1: moves only by the change of its heights.
	scroller_t *driven = AddScroller(SC_FLOOR, 0, FRACUNIT / 2, 0);
	driven->control = 1;
	// The scroller compares the sum of both heights with the one it last saw. Without this start
	// value its first step would take the whole sum for a movement.
	driven->last_height = sectors[1].floorheight + sectors[1].ceilingheight;
	T_Scroll(driven);
	EXPECT_EQ(sectors[0].floorxoffset, 0) << "a still control sector moves nothing";
	// A rise of 8 units times the speed of 1/2 moves the flat by 4. The step also stores the new
	// sum, so the next call finds no change and adds nothing.
	sectors[1].floorheight += 8 * FRACUNIT;
	T_Scroll(driven);
	EXPECT_EQ(sectors[0].floorxoffset, 4 * FRACUNIT);
	T_Scroll(driven);
	EXPECT_EQ(sectors[0].floorxoffset, 4 * FRACUNIT);

	// Accelerating: each step adds to the speed.
	driven->accel = 1;
	// A rise of 2 times 1/2 adds 1.0 to the stored speed. With accel set that speed persists, so
	// both steps move the flat by 1.0, from 4 to 5 to 6.
	sectors[1].floorheight += 2 * FRACUNIT;
	T_Scroll(driven); // speed 1.0
	T_Scroll(driven); // no change of height: still 1.0
	EXPECT_EQ(sectors[0].floorxoffset, 6 * FRACUNIT);
}

} // namespace

// ------------------------------------------------------------------ movers, lights and colormaps

namespace
{

// Room 0 is the source and room 1, tagged 5, the target. The source's flats 3 and 4 come back as
// final flats in the mover table, and its floor lies 16 units lower so that the planes to copy
// differ.
class SpecialCalls : public SpecialActions
{
protected:
	void SetUp() override
	{
		SpecialActions::SetUp();
		LoadTagged(2, {{1, "5"}});
		sectors[0].floorpic = 3;
		sectors[0].ceilingpic = 4;
		sectors[0].floorheight = -16 * FRACUNIT;
		sectors[1].lightlevel = 120;
	}
};

TEST_F(SpecialCalls, PlaneSpecialsStartTheirMovers)
{
	activator_t fromRoom0 = LineActivator(&lines[0]);
	// The mover a special leaves on the tagged room: its kind, speed,
	// completion tag and final flat (-1: none); kind -1 means no mover.
	struct Mover
	{
		int32_t type = -1;
		fixed16_t speed = 0;
		int32_t donetag = 0, flat = -1;
	};
	struct Case
	{
		int16_t special;
		std::vector<int32_t> args;
		// Empty braces in a row take the defaults of Mover, so the type stays -1 and the plane
		// must have no mover.
		Mover floor, ceiling;
		int32_t elevatorType = -1;
		fixed16_t elevatorSpeed = 0;
	};
	// For 400 and 403 the third argument picks the floor, the ceiling or, for 400, both with 2,
	// and the last one decides whether the flat is carried along. Speeds are shifted by 13 or 14
	// bits, that is in eighths or quarters of a unit: 8 << 13 is one whole unit and 3 << 14 is
	// 0.75. The completion tag 0x10003 is cut to 16 bits and reads as 3.
	const Case cases[] = {
		{400, {0, 5, 0, 0}, {3, INSTANT_SPEED, 0, -1}, {}},
		{400, {0, 5, 1, 1}, {}, {8, INSTANT_SPEED, 0, 4}},
		{400, {0, 5, 2, 1}, {3, INSTANT_SPEED, 0, 3}, {8, INSTANT_SPEED, 0, 4}},
		{403, {0, 5, 1, 8, 0x10003, 1}, {}, {7, 8 << 13, 3, 4}},
		{403, {0, 5, 0, 8, 0, 0}, {2, 8 << 13, 0, -1}, {}},
		{405, {5, 2, -16, 4, 1}, {4, INSTANT_SPEED, 0, -1}, {9, INSTANT_SPEED, 0, -1}},
		{428, {5, 2, 3, 4, 0}, {}, {}, 2, 2 << 14},
		{429, {5, 0, 3}, {7, 3 << 14, 0, -1}, {}},
		{429, {5, 1, 3}, {}, {5, 3 << 14, 0, -1}},
	};
	for (const Case &c : cases)
	{
		P_InitThinkers();
		// Clearing the thinker list does not touch the sectors. The stale pointers would make a
		// plane look busy and would feed the null checks below with the last row's movers.
		sectors[1].floordata = sectors[1].ceilingdata = nullptr;
		EXPECT_TRUE(Run(c.special, c.args, &fromRoom0)) << c.special;
		if (c.elevatorType >= 0)
		{
			// floordata points at the thinker at the head of the record, which is what makes the
			// cast work. The record type must fit the special, so an elevator row ends here and is
			// never read as a floor mover.
			auto *elevator = reinterpret_cast<elevator_t *>(sectors[1].floordata);
			ASSERT_NE(elevator, nullptr) << c.special;
			EXPECT_EQ(elevator->type, c.elevatorType);
			EXPECT_EQ(elevator->speed, c.elevatorSpeed);
			continue;
		}
		auto *floor = reinterpret_cast<floormover_t *>(sectors[1].floordata);
		// An assertion and not an expectation, since it must stop the test before a missing mover
		// is read or an unwanted one is compared with the defaults.
		ASSERT_EQ(floor != nullptr, c.floor.type >= 0) << c.special << " " << c.args[2];
		if (floor)
		{
			EXPECT_EQ(floor->type, c.floor.type) << c.special;
			EXPECT_EQ(floor->speed, c.floor.speed) << c.special;
			EXPECT_EQ(floor->donetag, c.floor.donetag) << c.special;
			EXPECT_EQ(floor->finalflat, c.floor.flat) << c.special;
		}
		auto *ceiling = reinterpret_cast<ceiling_t *>(sectors[1].ceilingdata);
		ASSERT_EQ(ceiling != nullptr, c.ceiling.type >= 0) << c.special << " " << c.args[2];
		if (ceiling)
		{
			EXPECT_EQ(ceiling->type, c.ceiling.type) << c.special;
			EXPECT_EQ(ceiling->speed, c.ceiling.speed) << c.special;
			EXPECT_EQ(ceiling->donetag, c.ceiling.donetag) << c.special;
			EXPECT_EQ(ceiling->finalflat, c.ceiling.flat) << c.special;
		}
	}
	// Crushing both planes leaves one ceiling record that moves the pair.
	P_InitThinkers();
	sectors[1].floordata = sectors[1].ceilingdata = nullptr;
	EXPECT_TRUE(Run(429, {5, 7, 3}, &fromRoom0));
	ASSERT_NE(sectors[1].ceilingdata, nullptr);
	EXPECT_EQ(reinterpret_cast<ceiling_t *>(sectors[1].ceilingdata)->type, 6);
}

// The light record a special left on sector 1 equals the one its spawner makes
// directly on sector 0 with the expected levels (all but the sector field).
template <typename Record, typename Spawn>
void ExpectSameLight(Spawn spawn, int16_t special)
{
	auto *made = reinterpret_cast<Record *>(sectors[1].lightingdata);
	ASSERT_NE(made, nullptr) << special;
	// Spawned after the special has run, on the other sector, so the record under test stays in
	// place. The levels the caller passes are the expected ones.
	Record *expected = spawn(&sectors[0]);
	ASSERT_NE(expected, nullptr) << special;
	EXPECT_EQ(made->thinker.function, expected->thinker.function) << special;
	// The list links and the sector pointer differ by nature, so the comparison starts just behind
	// the sector field. A field declared before it escapes the check, except the function, which
	// is compared on its own; one added after it is covered without further work.
	const std::size_t from = offsetof(Record, sector) + sizeof(sector_t *);
	EXPECT_EQ(std::memcmp(reinterpret_cast<const char *>(made) + from, reinterpret_cast<const char *>(expected) + from,
				  sizeof(Record) - from),
		0)
		<< special;
}

TEST_F(SpecialCalls, LightSpecialsPickTheirSecondLevel)
{
	auto reset = [] {
		// The seed is set once per case. The direct spawn in ExpectSameLight draws on from where
		// the special stopped, so the compared timers depend on this value.
		P_SetRandSeed(static_cast<randclass_t>(0), 0x1234); // strobes draw their first timer
		P_InitThinkers();
		sectors[0].lightingdata = sectors[1].lightingdata = nullptr;
		sectors[1].lightlevel = 120;
	};
	// 416 flickers: the second level is args[4], or the sector's own light with args[3] set.
	reset();
	EXPECT_TRUE(Run(416, {5, 10, 200, 0, 100}));
	ExpectSameLight<fireflicker_t>([](sector_t *s) { return P_SpawnAdjustableFireFlicker(s, 200, 100, 10); }, 416);
	reset();
	EXPECT_TRUE(Run(416, {5, 10, 200, 1, 100}));
	ExpectSameLight<fireflicker_t>([](sector_t *s) { return P_SpawnAdjustableFireFlicker(s, 200, 120, 10); }, 416);
	// 417 glows; its level is read as a 16-bit value.
	reset();
	// 0x10064 keeps its low 16 bits, 0x64, which is the 100 passed to the spawner.
	EXPECT_TRUE(Run(417, {5, 6, 30, 0, 0x10064}));
	ExpectSameLight<glow_t>([](sector_t *s) { return P_SpawnAdjustableGlowingLight(s, 30, 100, 6); }, 417);
	// 418 strobes: args[4] 1 takes the sector's light, 2 takes args[5] and syncs.
	reset();
	EXPECT_TRUE(Run(418, {5, 3, 4, 150, 1, 50}));
	ExpectSameLight<strobe_t>([](sector_t *s) { return P_SpawnAdjustableStrobeFlash(s, 150, 120, 3, 4, false); }, 418);
	reset();
	EXPECT_TRUE(Run(418, {5, 3, 4, 150, 2, 50}));
	ExpectSameLight<strobe_t>([](sector_t *s) { return P_SpawnAdjustableStrobeFlash(s, 150, 50, 3, 4, true); }, 418);
	// 420 fades tic-based and forced toward level 100.
	reset();
	EXPECT_TRUE(Run(420, {5, 100, 35, 6}));
	auto *fade = reinterpret_cast<lightlevel_t *>(sectors[1].lightingdata);
	ASSERT_NE(fade, nullptr);
	EXPECT_EQ(fade->destlevel, 100);
	// Because the fade is tic-based, the third argument is its length in tics and becomes the
	// timer unchanged.
	EXPECT_EQ(fade->timer, 35);
}

TEST_F(SpecialCalls, StoppingRemovesEachThinkerOnce)
{
	auto thinker = [] {
		auto *th = static_cast<thinker_t *>(Z_Calloc(sizeof(thinker_t), ZT_LEVSPEC, nullptr));
		// A function that does nothing keeps the thinker valid on the list and tells it apart from
		// one marked for removal.
		th->function = [](thinker_t *) {};
		P_AddThinker(THINK_MAIN, th);
		return th;
	};
	thinker_t *both = thinker();
	// One thinker serves both planes, as with an elevator. Stopping the sector must clear both
	// pointers but remove the record a single time.
	sectors[1].floordata = sectors[1].ceilingdata = both;
	sectors[1].floorspeed = sectors[1].ceilspeed = FRACUNIT;
	thinker_t *light = thinker();
	sectors[1].lightingdata = light;
	EXPECT_TRUE(Run(411, {5}));
	// Removal just swaps the function and leaves the record readable until the thinkers next run,
	// so these checks have to come before RunSpecialThinkers.
	EXPECT_EQ(both->function, P_RemoveThinkerDelayed);
	EXPECT_EQ(sectors[1].floordata, nullptr);
	EXPECT_EQ(sectors[1].ceilingdata, nullptr);
	EXPECT_EQ(sectors[1].floorspeed, 0);
	EXPECT_EQ(sectors[1].ceilspeed, 0);
	// 411 stops plane movers and leaves the light running; 421 is the one that ends it.
	EXPECT_NE(light->function, P_RemoveThinkerDelayed);
	EXPECT_TRUE(Run(421, {5}));
	EXPECT_EQ(light->function, P_RemoveThinkerDelayed);
	EXPECT_EQ(sectors[1].lightingdata, nullptr);
	RunSpecialThinkers();
	EXPECT_EQ(CountThinkers(THINK_MAIN), 0);
}

TEST_F(SpecialCalls, ChangeColormapTakesOrAddsTheSource)
{
	R_ClearColormaps();
	customcolormap_t *red = R_CreateColormap(0x0A0000FF, DEFAULT_FADERGBA, 0, 31, 0);
	sectors[0].colormap = red;
	activator_t fromRoom0 = LineActivator(&lines[0]);
	EXPECT_TRUE(Run(447, {5, 0, 0}, &fromRoom0));
	// Without the add flag the target shares the very same record, so the pointers are compared
	// and not the colours.
	EXPECT_EQ(sectors[1].colormap, red);

	// Adding red to red clamps the alpha and brightens nothing past 255: a new list entry.
	EXPECT_TRUE(Run(447, {5, 0, 1}, &fromRoom0));
	ASSERT_NE(sectors[1].colormap, nullptr);
	// The top byte is the alpha and the lowest one red: 0x0A + 0x0A gives 0x14, while 0xFF + 0xFF
	// stays at 0xFF.
	EXPECT_EQ(sectors[1].colormap->rgba, 0x140000FFu);
	EXPECT_EQ(R_GetColormapFromList(sectors[1].colormap), sectors[1].colormap) << "shared through the list";
	customcolormap_t *added = sectors[1].colormap;
	// Back to plain red, so that the same sum is formed again. Adding to the previous result would
	// raise the alpha further and give a different colormap.
	sectors[1].colormap = red;
	EXPECT_TRUE(Run(447, {5, 0, 1}, &fromRoom0));
	EXPECT_EQ(sectors[1].colormap, added) << "an equal sum reuses the listed one";

	// A protected sector is skipped even when it has no colormap, and the call still succeeds.
	sectors[1].colormapprotected = 1;
	sectors[1].colormap = nullptr;
	EXPECT_TRUE(Run(447, {5, 0, 0}, &fromRoom0));
	EXPECT_EQ(sectors[1].colormap, nullptr);
}

TEST_F(SpecialCalls, FadeColormapAtOnceOrByAThinker)
{
	R_ClearColormaps();
	customcolormap_t *blue = R_CreateColormap(0x05FF0000, DEFAULT_FADERGBA, 0, 31, 0);
	sectors[0].colormap = blue;
	activator_t fromRoom0 = LineActivator(&lines[0]);
	// A duration of 0 applies the colormap at once and leaves no thinker. The result is compared
	// by content, since it need not be the source's own record.
	EXPECT_TRUE(Run(455, {5, 0, 0, 0}, &fromRoom0));
	ASSERT_NE(sectors[1].colormap, nullptr);
	EXPECT_TRUE(R_CheckEqualColormaps(sectors[1].colormap, blue, true, true, true));
	EXPECT_EQ(sectors[1].fadecolormapdata, nullptr);

	sectors[1].colormap = nullptr;
	EXPECT_TRUE(Run(455, {5, 0, 10, 0}, &fromRoom0));
	auto *fade = reinterpret_cast<fadecolormap_t *>(sectors[1].fadecolormapdata);
	ASSERT_NE(fade, nullptr);
	EXPECT_EQ(fade->timer, 10);
	EXPECT_TRUE(fade->ticbased);
	EXPECT_TRUE(R_CheckEqualColormaps(fade->dest_exc, blue, true, true, true));
	// The start took the destination's light colour with its own strength.
	EXPECT_EQ(fade->source_exc->rgba & 0x00FFFFFF, 0xFF0000u);

	// Stands for a fade that is partly done. The second call must report this 4 and leave the
	// running record in place; restarting it would show 10.
	fade->timer = 4;
	EXPECT_TRUE(Run(455, {5, 0, 10, 0}, &fromRoom0));
	EXPECT_EQ(log, "Special type 455 Executor: Fade color thinker already exists, timer: 4\n");
	EXPECT_EQ(sectors[1].fadecolormapdata, &fade->thinker);
	// The flag 0x2000 forces a new fade over the running one, and the timer of 20 shows that the
	// new duration was used.
	EXPECT_TRUE(Run(455, {5, 0, 20, 0x2000}, &fromRoom0));
	ASSERT_NE(sectors[1].fadecolormapdata, &fade->thinker) << "the override replaces it";
	EXPECT_EQ(reinterpret_cast<fadecolormap_t *>(sectors[1].fadecolormapdata)->timer, 20);

	EXPECT_TRUE(Run(456, {5}));
	EXPECT_EQ(sectors[1].fadecolormapdata, nullptr);
}

} // namespace

namespace
{

// A carrying scroller on sector 0, whose line list ends with line 3.
TEST_F(Scrollers, CarryingFollowsTheLastLineRule)
{
	Q map = Rooms(2);
	// Tag 6 is what the 3D-floor lines further down name in their first argument, which ties
	// sector 0 as control sector to sector 1.
	map.Set("sector", 1, "id", "6");
	LoadRooms(map);
	FakeObject rider, flier;
	rider.PlaceIn(&sectors[0], 0);
	flier.PlaceIn(&sectors[0], 0);
	flier->flags = MF_NOGRAVITY;
	msecnode_t a{}, b{};
	a.m_thing = rider.get();
	b.m_thing = flier.get();
	// A hand-made list of the objects touching sector 0: rider first, then flier.
	a.m_thinglist_next = &b;
	sectors[0].touching_thinglist = &a;
	scroller_t *carry = AddScroller(SC_CARRY, 0, 5, 7);

	T_Scroll(carry);
	EXPECT_EQ(rider->momx, 5);
	EXPECT_EQ(rider->momy, 7);
	EXPECT_EQ(flier->momx, 0) << "objects without gravity ride nothing";

	// A 3D-floor line first in the list: the sector still carries on its own floor.
	lines[0].special = 100;
	lines[0].args[0] = 6;
	T_Scroll(carry);
	// A carrying step adds to the momentum instead of setting it, so a second step takes 5 to 10.
	// Later checks of 10 therefore mean that the rider was not moved again.
	EXPECT_EQ(rider->momx, 10);

	// The last line a 3D-floor line: a control sector, its own floor carries nothing.
	lines[0].special = 0;
	lines[3].special = 100;
	lines[3].args[0] = 6;
	T_Scroll(carry);
	EXPECT_EQ(rider->momx, 10);

	// Riders on the underside of that 3D floor in sector 1 are carried.
	ffloor_t rover{};
	// The master line belongs to sector 0, so the scroller on sector 0 reaches objects in sector 1
	// through this record.
	rover.master = &lines[3];
	rover.target = &sectors[1];
	rover.fofflags = FOF_EXISTS;
	sectors[1].ffloors = &rover;
	FakeObject under;
	under.PlaceIn(&sectors[1], -32 * FRACUNIT); // head at the control sector's floor 0
	msecnode_t c{};
	c.m_thing = under.get();
	sectors[1].touching_thinglist = &c;
	T_Scroll(carry);
	EXPECT_EQ(under->momx, 5);
	EXPECT_EQ(rider->momx, 10);
	// Set by hand, as if another push had already happened in this tic; the carry must then leave
	// the momentum at 5.
	under->eflags |= MFE_PUSHED;
	T_Scroll(carry);
	EXPECT_EQ(under->momx, 5) << "pushed once per tic";
	// The nodes, the rover and the objects live on this function's stack while the sectors outlast
	// it, so the links are cut before returning.
	sectors[1].ffloors = nullptr;
	sectors[0].touching_thinglist = sectors[1].touching_thinglist = nullptr;
}

} // namespace

} // namespace unity_world_specials_actions_test
