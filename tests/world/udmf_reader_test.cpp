// The TEXTMAP reader: the scan, every key of every block with its default and
// conversion, the work after each block, and its messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "map_test_util.h"
#include "world/k_mapuser.h"
#include "world/p_udmf.h"

namespace unity_world_udmf_reader_test
{

namespace
{

using Q = TextmapWriter;

// One key in one block of the room, and the field it must give.
struct KeyCase
{
	// Block keyword as it stands in the lump. ExpectKeys always edits block 0 of this kind, so the
	// field has to read entry 0 of the matching table.
	const char *kind;
	const char *key;
	// Goes into the lump as raw text. A string value therefore needs Q::Quote around it, while
	// numbers, true and false stand bare.
	std::string value;
	// 64 bits wide so that signed fields, unsigned words such as angles, and pointer differences
	// all compare without losing their sign or top bit.
	int64_t expected;
	// Called after the load, never while the case table is built. It has to fetch the level's
	// globals at that moment, because each case loads a new level.
	std::function<int64_t()> field;
};

class UdmfReader : public MapTest
{
protected:
	// Loads the room plus one thing, with each case's key added, one case at a time.
	void ExpectKeys(const std::vector<KeyCase> &cases, int version = 0)
	{
		for (const KeyCase &c : cases)
		{
			// Every load needs an emptied level. Unloading at the top also covers a level left by
			// an earlier call, but it means the last case's level is still loaded on return, so a
			// test that loads again afterwards must unload first.
			P_UnloadLevel();
			Q map = Q::Room();
			// Zero writes no version statement at all. A negative number is written like any
			// other, which the -2 case in ThingKeysFollowTheVersion relies on.
			if (version)
				map.Version(version);
			// The room has no things of its own, so this block gives "thing" cases an index 0 to
			// edit. For other kinds it is just one more valid block.
			map.Block("thing", {{"type", "1"}});
			map.Set(c.kind, 0, c.key, c.value);
			// A failed ASSERT returns from this helper, not from the calling test: the remaining
			// cases are skipped, and the caller carries on with whatever level state is left.
			ASSERT_TRUE(Load(map)) << c.key << ": " << log;
			EXPECT_EQ(c.field(), c.expected) << c.kind << " " << c.key << " = " << c.value;
		}
	}
};

// Fixes the baseline that the other tests build on: what each field holds when its key is absent.
// A changed default shows up here first, and then in the base values of the flag cases.
TEST_F(UdmfReader, MinimalRoomFillsTheModelWithDefaults)
{
	// The position in this list is the texture number, so WALL is 1. Number 0 is also what a side
	// without a texture gets, which is why the first entry is a filler and the walls use the
	// second.
	ScopedTextures tex({"AASMELLY", "WALL", "FLOOR1"});
	ASSERT_TRUE(Load(Q::Room())) << log;
	EXPECT_TRUE(udmf);
	EXPECT_EQ(udmf_version, 0);
	EXPECT_EQ(numvertexes, 4u);
	EXPECT_EQ(num_orig_vertexes, 4u);
	EXPECT_EQ(numsectors, 1u);
	EXPECT_EQ(numlines, 4u);
	EXPECT_EQ(numsides, 4u);
	EXPECT_EQ(nummapthings, 0u);
	EXPECT_EQ(mapthings, nullptr);

	EXPECT_EQ(vertexes[2].x, 128 * FRACUNIT);
	EXPECT_EQ(vertexes[2].y, 128 * FRACUNIT);
	EXPECT_FALSE(vertexes[2].floorzset);

	const sector_t &s = sectors[0];
	EXPECT_EQ(s.floorheight, 0);
	EXPECT_EQ(s.ceilingheight, 128 * FRACUNIT);
	EXPECT_EQ(s.lightlevel, 255);
	// Must follow lightlevel: a single key fills both fields, and the default does too.
	EXPECT_EQ(s.spawnlightlevel, 255);
	EXPECT_EQ(s.gravity, FRACUNIT);
	EXPECT_EQ(s.friction, 0xF500);
	// The one sector flag that is on without a key. Flag cases for sectors therefore start from
	// this bit, and flipspecial_nofloor exists to clear it.
	EXPECT_EQ(s.flags, MSF_FLIPSPECIAL_FLOOR);
	EXPECT_EQ(s.specialflags, 0u);
	// An untagged sector holds one tag of value 0, not an empty list. Slot 0 is what the id key
	// overwrites, and moreids appends after it.
	ASSERT_EQ(s.taglist.count, 1);
	EXPECT_EQ(s.taglist.tags[0], 0);
	EXPECT_EQ(s.heightsec, -1);
	EXPECT_EQ(s.camsec, -1);
	EXPECT_EQ(s.floorlightsector, -1);
	EXPECT_EQ(s.ceilinglightsector, -1);
	EXPECT_EQ(s.maxattached, 1u);
	EXPECT_TRUE(s.moved);
	EXPECT_EQ(s.colormap, nullptr);
	EXPECT_FALSE(s.planeslopes);
	EXPECT_EQ(s.user.count, 0u);

	// Flats in order of first use, then the sky.
	ASSERT_EQ(numlevelflats, 3u);
	// Flat numbers index levelflats and are separate from texture numbers: FLOOR1 is flat 0 here
	// although it is texture 2 in the list above.
	EXPECT_EQ(s.floorpic, 0);
	EXPECT_EQ(s.ceilingpic, 1);
	EXPECT_STREQ(levelflats[0].name, "FLOOR1");
	EXPECT_STREQ(levelflats[1].name, "CEIL1");
	EXPECT_STREQ(levelflats[2].name, "F_SKY1");
	EXPECT_EQ(skyflatnum, 2);

	for (std::size_t i = 0; i < 4; i++)
	{
		const line_t &l = lines[i];
		EXPECT_EQ(l.v1, &vertexes[i]);
		EXPECT_EQ(l.v2, &vertexes[(i + 1) % 4]);
		EXPECT_EQ(l.flags, ML_IMPASSABLE);
		EXPECT_EQ(l.sidenum[0], i);
		// A line without a sideback key must hold the NO_SIDEDEF marker, since 0 would be a valid
		// side number.
		EXPECT_EQ(l.sidenum[1], NO_SIDEDEF);
		EXPECT_EQ(l.alpha, FRACUNIT);
		EXPECT_EQ(l.blendmode, AST_ALPHA);
		ASSERT_EQ(l.taglist.count, 1);
		EXPECT_EQ(l.taglist.tags[0], 0);
		// The side's links back to its line and sector are not keys of their own in this form;
		// they are filled in once the tables can refer to each other.
		EXPECT_EQ(sides[i].line, &l);
		EXPECT_EQ(sides[i].sector, &sectors[0]);
		EXPECT_EQ(sides[i].midtexture, 1);
		EXPECT_EQ(sides[i].toptexture, 0);
		EXPECT_EQ(sides[i].bottomtexture, 0);
	}
	EXPECT_EQ(lines[0].dy, 128 * FRACUNIT);
	EXPECT_EQ(lines[0].angle, ANGLE_90);
	EXPECT_EQ(lines[2].angle, ANGLE_270);
	EXPECT_EQ(lines[3].angle, ANGLE_180);
}

// S, L and T look up entry 0 of their table on each call. A reference kept from before a load
// would point into the previous level, so the case lambdas go through these instead. T needs a
// level with at least one thing.
const sector_t &S()
{
	return sectors[0];
}
const line_t &L()
{
	return lines[0];
}
const mapthing_t &T()
{
	return mapthings[0];
}

// Heights keep whole units and wrap: "12.75" gives 12, and 70000 shifted left by 16 loses its top
// bits, so it is compared as a 32-bit pattern. Panning, friction and gravity keep their fraction.
// Light levels are cut to 16 bits, so 40000 becomes 40000 - 65536 = -25536. Damage type names must
// match in case: "lava" gives SD_NONE.
TEST_F(UdmfReader, SectorKeysSetTheirFields)
{
	// The arg rows pin how the key's suffix and value are read. Suffixes 0 to 9 are valid; 10 and
	// -1 are ignored, while "args" has no digits and lands in slot 0. Values keep their low 32
	// bits: 4294967297 is 2^32 + 1 and gives 1, and twenty nines saturate at the 64-bit maximum
	// first, whose low half is -1.
	ExpectKeys({
		{"sector", "heightfloor", "12.75", 12 * FRACUNIT, [] { return S().floorheight; }},
		{"sector", "heightceiling", "-5", -5 * FRACUNIT, [] { return S().ceilingheight; }},
		{"sector", "heightfloor", "0x10", 0, [] { return S().floorheight; }},
		{"sector", "heightfloor", "70000", (int64_t{70000} << 16) & 0xFFFFFFFF,
			[] { return uint32_t(S().floorheight); }},
		{"sector", "lightlevel", "160", 160, [] { return S().lightlevel; }},
		{"sector", "lightlevel", "160", 160, [] { return S().spawnlightlevel; }},
		{"sector", "lightfloor", "-16", -16, [] { return S().floorlightlevel; }},
		{"sector", "lightceiling", "40000", -25536, [] { return S().ceilinglightlevel; }},
		{"sector", "lightfloorabsolute", "true", 1, [] { return S().floorlightabsolute; }},
		{"sector", "lightceilingabsolute", "true", 1, [] { return S().ceilinglightabsolute; }},
		{"sector", "xpanningfloor", "1.5", 3 * FRACUNIT / 2, [] { return S().floorxoffset; }},
		{"sector", "ypanningfloor", "-2", -2 * FRACUNIT, [] { return S().flooryoffset; }},
		{"sector", "xpanningceiling", "0.25", FRACUNIT / 4, [] { return S().ceilingxoffset; }},
		{"sector", "ypanningceiling", "3", 3 * FRACUNIT, [] { return S().ceilingyoffset; }},
		{"sector", "rotationfloor", "90", ANGLE_90, [] { return S().floorangle; }},
		{"sector", "rotationceiling", "45", ANGLE_45, [] { return S().ceilingangle; }},
		{"sector", "colormapprotected", "true", 1, [] { return S().colormapprotected; }},
		{"sector", "friction", "0.5", FRACUNIT / 2, [] { return S().friction; }},
		{"sector", "gravity", "-1", -FRACUNIT, [] { return S().gravity; }},
		{"sector", "damagetype", Q::Quote("Generic"), SD_GENERIC, [] { return S().damagetype; }},
		{"sector", "damagetype", Q::Quote("Lava"), SD_LAVA, [] { return S().damagetype; }},
		{"sector", "damagetype", Q::Quote("lava"), SD_NONE, [] { return S().damagetype; }},
		{"sector", "damagetype", Q::Quote("DeathPit"), SD_DEATHPIT, [] { return S().damagetype; }},
		{"sector", "damagetype", Q::Quote("Instakill"), SD_INSTAKILL, [] { return S().damagetype; }},
		{"sector", "damagetype", Q::Quote("Stumble"), SD_STUMBLE, [] { return S().damagetype; }},
		{"sector", "action", "400", 400, [] { return S().action; }},
		{"sector", "arg0", "7", 7, [] { return S().args[0]; }},
		{"sector", "arg9", "-7", -7, [] { return S().args[9]; }},
		{"sector", "arg1", "12.5", 12, [] { return S().args[1]; }},
		{"sector", "arg2", "4294967297", 1, [] { return S().args[2]; }},
		{"sector", "arg3", "99999999999999999999", -1, [] { return S().args[3]; }},
		{"sector", "args", "8", 8, [] { return S().args[0]; }},
		{"sector", "arg10", "8", 0, [] { return S().args[0]; }},
		{"sector", "arg-1", "8", 0, [] { return S().args[0]; }},
		{"sector", "stringarg1", Q::Quote("up"), 'u', [] { return S().stringargs[1][0]; }},
		{"sector", "id", "5", 5, [] { return Tag_FGet(&S().taglist); }},
		{"sector", "id", "-3", -3, [] { return Tag_FGet(&S().taglist); }},
	});
}

// Describes a key that maps to one bit of a flag word. The whole word is compared with base or
// with base | bit, so a key that disturbs a neighbouring bit fails as well.
struct FlagCase
{
	const char *kind;
	const char *key;
	uint32_t bit;
	// Reads the complete word after the load, without masking out the tested bit.
	std::function<uint32_t()> word;
	uint32_t base; // the word without the key
};

// Each key is loaded with four values, and just the bare lower-case word true sets the bit. "1"
// and "TRUE" must leave the word at its base, like "false".
TEST_F(UdmfReader, BooleanKeysSetTheirBitOnlyForTrue)
{
	auto sflags = [] { return S().flags; };
	auto ssf = [] { return S().specialflags; };
	auto sact = [] { return S().activation; };
	auto lflags = [] { return L().flags; };
	auto lact = [] { return L().activation; };
	const uint32_t room = ML_IMPASSABLE; // the room's lines block
	// Activation bits are numbered separately for each block kind: 0x2 is continuousspecial on a
	// sector but playercross on a linedef. They are written as plain numbers so that the stored
	// bit itself is pinned. The keys cheatcheckactivator and starpostactivator share one bit.
	const std::vector<FlagCase> cases = {
		{"sector", "flipspecial_ceiling", MSF_FLIPSPECIAL_CEILING, sflags, MSF_FLIPSPECIAL_FLOOR},
		{"sector", "triggerspecial_touch", MSF_TRIGGERSPECIAL_TOUCH, sflags, MSF_FLIPSPECIAL_FLOOR},
		{"sector", "triggerspecial_headbump", MSF_TRIGGERSPECIAL_HEADBUMP, sflags, MSF_FLIPSPECIAL_FLOOR},
		{"sector", "invertprecip", MSF_INVERTPRECIP, sflags, MSF_FLIPSPECIAL_FLOOR},
		{"sector", "gravityflip", MSF_GRAVITYFLIP, sflags, MSF_FLIPSPECIAL_FLOOR},
		{"sector", "heatwave", MSF_HEATWAVE, sflags, MSF_FLIPSPECIAL_FLOOR},
		{"sector", "noclipcamera", MSF_NOCLIPCAMERA, sflags, MSF_FLIPSPECIAL_FLOOR},
		{"sector", "ripple_floor", MSF_RIPPLE_FLOOR, sflags, MSF_FLIPSPECIAL_FLOOR},
		{"sector", "ripple_ceiling", MSF_RIPPLE_CEILING, sflags, MSF_FLIPSPECIAL_FLOOR},
		{"sector", "invertencore", MSF_INVERTENCORE, sflags, MSF_FLIPSPECIAL_FLOOR},
		{"sector", "flatlighting", MSF_FLATLIGHTING, sflags, MSF_FLIPSPECIAL_FLOOR},
		{"sector", "forcedirectionallighting", MSF_DIRECTIONLIGHTING, sflags, MSF_FLIPSPECIAL_FLOOR},
		{"sector", "nostepup", SSF_NOSTEPUP, ssf, 0},
		{"sector", "doublestepup", SSF_DOUBLESTEPUP, ssf, 0},
		{"sector", "nostepdown", SSF_NOSTEPDOWN, ssf, 0},
		{"sector", "cheatcheckactivator", SSF_CHEATCHECKACTIVATOR, ssf, 0},
		{"sector", "starpostactivator", SSF_CHEATCHECKACTIVATOR, ssf, 0},
		{"sector", "exit", SSF_EXIT, ssf, 0},
		{"sector", "deleteitems", SSF_DELETEITEMS, ssf, 0},
		{"sector", "fan", SSF_FAN, ssf, 0},
		{"sector", "zoomtubestart", SSF_ZOOMTUBESTART, ssf, 0},
		{"sector", "zoomtubeend", SSF_ZOOMTUBEEND, ssf, 0},
		{"sector", "repeatspecial", 0x1, sact, 0},
		{"sector", "continuousspecial", 0x2, sact, 0},
		{"sector", "playerenter", 0x10, sact, 0},
		{"sector", "playerfloor", 0x20, sact, 0},
		{"sector", "playerceiling", 0x40, sact, 0},
		{"sector", "monsterenter", 0x80, sact, 0},
		{"sector", "monsterfloor", 0x100, sact, 0},
		{"sector", "monsterceiling", 0x200, sact, 0},
		{"sector", "missileenter", 0x400, sact, 0},
		{"sector", "missilefloor", 0x800, sact, 0},
		{"sector", "missileceiling", 0x1000, sact, 0},
		{"linedef", "blockplayers", ML_BLOCKPLAYERS, lflags, room},
		{"linedef", "dontpegtop", ML_DONTPEGTOP, lflags, room},
		{"linedef", "dontpegbottom", ML_DONTPEGBOTTOM, lflags, room},
		{"linedef", "skewtd", ML_SKEWTD, lflags, room},
		{"linedef", "noclimb", ML_NOCLIMB, lflags, room},
		{"linedef", "noskew", ML_NOSKEW, lflags, room},
		{"linedef", "midpeg", ML_MIDPEG, lflags, room},
		{"linedef", "midsolid", ML_MIDSOLID, lflags, room},
		{"linedef", "wrapmidtex", ML_WRAPMIDTEX, lflags, room},
		{"linedef", "blockmonsters", ML_BLOCKMONSTERS, lflags, room},
		{"linedef", "nonet", ML_NONET, lflags, room},
		{"linedef", "netonly", ML_NETONLY, lflags, room},
		{"linedef", "notbouncy", ML_NOTBOUNCY, lflags, room},
		{"linedef", "transfer", ML_TFERLINE, lflags, room},
		{"linedef", "repeatspecial", 0x1, lact, 0},
		{"linedef", "playercross", 0x2, lact, 0},
		{"linedef", "monstercross", 0x4, lact, 0},
		{"linedef", "missilecross", 0x8, lact, 0},
		{"linedef", "playerpush", 0x10, lact, 0},
		{"linedef", "monsterpush", 0x20, lact, 0},
		{"linedef", "impact", 0x40, lact, 0},
		{"thing", "flip", MTF_OBJECTFLIP, [] { return uint32_t{T().options}; }, 0},
	};
	for (const FlagCase &c : cases)
	{
		for (const char *value : {"true", "false", "1", "TRUE"})
		{
			const bool set = std::string(value) == "true";
			// The lambda captures c by reference, which holds because ExpectKeys runs it before
			// returning. For gravityflip, "true" expects MSF_FLIPSPECIAL_FLOOR | MSF_GRAVITYFLIP
			// and the other three values expect MSF_FLIPSPECIAL_FLOOR alone.
			ExpectKeys({{c.kind, c.key, value, set ? c.base | c.bit : c.base, [&] { return int64_t{c.word()}; }}});
		}
	}
}

// Covers the two keys that do not fit the table above: one that removes a default bit, and one
// that the room's lines already carry.
TEST_F(UdmfReader, FlagsThatClearOrNeedTheirOwnCheck)
{
	ExpectKeys({
		{"sector", "flipspecial_nofloor", "true", 0, [] { return S().flags; }},
		{"sector", "flipspecial_nofloor", "false", MSF_FLIPSPECIAL_FLOOR, [] { return S().flags; }},
		// The room's lines have "blocking = true"; a later false or 1 does not clear it.
		{"linedef", "blocking", "false", ML_IMPASSABLE, [] { return L().flags; }},
	});
	// ExpectKeys leaves its last level loaded, so it has to go before the next load.
	P_UnloadLevel();
	Q open = Q::Room();
	open.Block("linedef", {{"v1", "0"}, {"v2", "2"}, {"sidefront", "0"}, {"blocking", "false"}});
	open.Block("linedef", {{"v1", "0"}, {"v2", "2"}, {"sidefront", "0"}, {"blocking", "1"}});
	ASSERT_TRUE(Load(open)) << log;
	EXPECT_EQ(lines[4].flags, 0u);
	EXPECT_EQ(lines[5].flags, 0u);
}

TEST_F(UdmfReader, LinedefSidedefAndVertexKeys)
{
	// A line's special is also copied to its front side, so the same key is checked in two places.
	// Both blendmode and renderstyle fill blendmode, and an unknown or wrongly cased name leaves
	// AST_ALPHA. The zfloorset and zceilingset flags record that the key was present, so a height
	// of 0 still sets them. Rows that test for nullptr expect 1, the comparison's own result.
	ExpectKeys({
		{"linedef", "special", "2001", 2001, [] { return L().special; }},
		{"linedef", "special", "2001", 2001, [] { return sides[0].special; }},
		{"linedef", "id", "9", 9, [] { return Tag_FGet(&L().taglist); }},
		{"linedef", "arg4", "300", 300, [] { return L().args[4]; }},
		{"linedef", "stringarg0", Q::Quote("go"), 'g', [] { return L().stringargs[0][0]; }},
		{"linedef", "stringarg2", Q::Quote("go"), 1, [] { return L().stringargs[0] == nullptr; }},
		{"linedef", "alpha", "0.5", FRACUNIT / 2, [] { return L().alpha; }},
		{"linedef", "blendmode", Q::Quote("translucent"), AST_ALPHA, [] { return L().blendmode; }},
		{"linedef", "blendmode", Q::Quote("add"), AST_ADD, [] { return L().blendmode; }},
		{"linedef", "renderstyle", Q::Quote("subtract"), AST_SUBTRACT, [] { return L().blendmode; }},
		{"linedef", "blendmode", Q::Quote("reversesubtract"), AST_REVERSESUBTRACT, [] { return L().blendmode; }},
		{"linedef", "blendmode", Q::Quote("modulate"), AST_MODULATE, [] { return L().blendmode; }},
		{"linedef", "blendmode", Q::Quote("fog"), AST_FOG, [] { return L().blendmode; }},
		{"linedef", "blendmode", Q::Quote("overlay"), AST_ALPHA, [] { return L().blendmode; }},
		{"linedef", "blendmode", Q::Quote("Add"), AST_ALPHA, [] { return L().blendmode; }},
		{"linedef", "v2", "65538", 2, [] { return L().v2 - vertexes; }},
		{"linedef", "v2", "3", 3, [] { return L().v2 - vertexes; }},
		{"linedef", "v2", "-1", 0, [] { return L().v2 - vertexes; }},
		{"linedef", "sideback", "1", 1, [] { return L().sidenum[1]; }},
		{"linedef", "sidefront", "65539", 3, [] { return L().sidenum[0]; }},
		{"sidedef", "offsetx", "16.9", 16 * FRACUNIT, [] { return sides[0].textureoffset; }},
		{"sidedef", "offsety", "-8", -8 * FRACUNIT, [] { return sides[0].rowoffset; }},
		{"sidedef", "repeatcnt", "3", 3, [] { return sides[0].repeatcnt; }},
		{"sidedef", "sector", "7", 0, [] { return sides[0].sector - sectors; }},
		{"sidedef", "texturetop", Q::Quote("-"), 0, [] { return sides[0].toptexture; }},
		// Without a texture table a missing name falls back to 0, never past the table.
		{"sidedef", "texturebottom", Q::Quote("NOSUCH"), 0, [] { return sides[0].bottomtexture; }},
		{"vertex", "x", "12.75", 835584, [] { return vertexes[0].x; }},
		{"vertex", "y", "-0.5", -FRACUNIT / 2, [] { return vertexes[0].y; }},
		{"vertex", "zfloor", "8", 8 * FRACUNIT, [] { return vertexes[0].floorz; }},
		{"vertex", "zfloor", "8", 1, [] { return vertexes[0].floorzset; }},
		{"vertex", "zceiling", "-4.25", -4 * FRACUNIT - FRACUNIT / 4, [] { return vertexes[0].ceilingz; }},
		{"vertex", "zceiling", "0", 1, [] { return vertexes[0].ceilingzset; }},
	});
}

// Names match without regard to case in either direction: "brick" finds BRICK, and "BRICK2" finds
// brick2. The result is the place in the list, and a name that is not there gives 0.
TEST_F(UdmfReader, SidedefTexturesAreLookedUpByName)
{
	ScopedTextures tex({"AASMELLY", "BRICK", "brick2"});
	ExpectKeys({
		{"sidedef", "texturemiddle", Q::Quote("brick"), 1, [] { return sides[0].midtexture; }},
		{"sidedef", "texturetop", Q::Quote("BRICK2"), 2, [] { return sides[0].toptexture; }},
		{"sidedef", "texturebottom", Q::Quote("missing"), 0, [] { return sides[0].bottomtexture; }},
	});
}

// The version decides where a thing's arg, stringarg and scale keys go. The test first checks the
// keys that the version leaves alone, then the same keys under version 0 and version 1.
TEST_F(UdmfReader, ThingKeysFollowTheVersion)
{
	// Narrow fields wrap: y = -40000 gives -40000 + 65536 = 25536, and foflayer = 258 keeps its
	// low 8 bits, 2. Suffixes -1 and 2 must not reach string slot 0 or 1. The last two rows repeat
	// the ordinary type key merely to have a load, after which they check the defaults of
	// absolutez and spritexscale.
	const std::vector<KeyCase> both = {
		{"thing", "id", "12", 12, [] { return T().tid; }},
		{"thing", "x", "12.75", 12, [] { return T().x; }},
		{"thing", "y", "-40000", 25536, [] { return T().y; }},
		{"thing", "height", "64", 64, [] { return T().z; }},
		{"thing", "angle", "270", 270, [] { return T().angle; }},
		{"thing", "pitch", "-30", -30, [] { return T().pitch; }},
		{"thing", "roll", "15", 15, [] { return T().roll; }},
		{"thing", "type", "65535", 65535, [] { return T().type; }},
		{"thing", "mobjscale", "2", 2 * FRACUNIT, [] { return T().scale; }},
		{"thing", "special", "2003", 2003, [] { return T().special; }},
		{"thing", "foflayer", "258", 2, [] { return T().layer; }},
		{"thing", "thingarg9", "5", 5, [] { return T().args[9]; }},
		{"thing", "thingarg-1", "5", 0, [] { return T().args[0]; }},
		{"thing", "thingstringarg-1", Q::Quote("x"), 1, [] { return T().stringargs[0] == nullptr; }},
		{"thing", "thingstringarg2", Q::Quote("x"), 1, [] { return T().stringargs[1] == nullptr; }},
		{"thing", "thingstringarg1", Q::Quote("hi"), 'h', [] { return T().stringargs[1][0]; }},
		{"thing", "type", "1", INT32_MAX, [] { return T().absolutez; }},
		{"thing", "type", "1", FRACUNIT, [] { return T().spritexscale; }},
	};
	ExpectKeys(both);
	ExpectKeys(both, 1);
	// Without a version, argN is the thing's own argument and specialargs stays 0. The keys scale,
	// scalex and scaley all write the one object scale and leave the sprite scales at FRACUNIT.
	ExpectKeys({
		{"thing", "arg3", "7", 7, [] { return T().args[3]; }},
		{"thing", "arg3", "7", 0, [] { return T().specialargs[3]; }},
		{"thing", "stringarg0", Q::Quote("s"), 's', [] { return T().stringargs[0][0]; }},
		{"thing", "scale", "2", 2 * FRACUNIT, [] { return T().scale; }},
		{"thing", "scalex", "3", 3 * FRACUNIT, [] { return T().scale; }},
		{"thing", "scaley", "0.5", FRACUNIT / 2, [] { return T().scale; }},
		{"thing", "scale", "2", FRACUNIT, [] { return T().spritexscale; }},
	});
	// From version 1, argN belongs to the special and thingargN is the way to fill args. The scale
	// keys now act on the sprite, scalex and scaley on one axis each, so the object scale can be
	// set through mobjscale only.
	ExpectKeys(
		{
			{"thing", "arg3", "7", 0, [] { return T().args[3]; }},
			{"thing", "arg3", "7", 7, [] { return T().specialargs[3]; }},
			{"thing", "stringarg0", Q::Quote("s"), 's', [] { return T().specialstringargs[0][0]; }},
			{"thing", "scale", "2", 2 * FRACUNIT, [] { return T().spritexscale; }},
			{"thing", "scale", "2", 2 * FRACUNIT, [] { return T().spriteyscale; }},
			{"thing", "scale", "2", FRACUNIT, [] { return T().scale; }},
			{"thing", "scalex", "3", 3 * FRACUNIT, [] { return T().spritexscale; }},
			{"thing", "scalex", "3", FRACUNIT, [] { return T().spriteyscale; }},
			{"thing", "scaley", "0.5", FRACUNIT / 2, [] { return T().spriteyscale; }},
			{"thing", "scaley", "0.5", FRACUNIT, [] { return T().spritexscale; }},
		},
		1);
	// A negative version counts as none.
	ExpectKeys({{"thing", "arg3", "7", 7, [] { return T().args[3]; }}}, -2);
}

// A decimal is parsed, rounded to a float, multiplied by 65536 and truncated: 0.1 gives 6553.6 and
// so 6553. Values too large for 16.16 stop at INT32_MAX or INT32_MIN. Text after a number is
// ignored, so "5abc" is 5, and text with no number, like nan, gives 0.
TEST_F(UdmfReader, DecimalsAreSinglePrecisionAndSaturate)
{
	struct Case
	{
		const char *text;
		fixed16_t expected;
	};
	// 32767.99 shows the float step just below the limit: the nearest float is 32767.990234375,
	// and times 65536 that is 2147483008. -32768 is exactly INT32_MIN, so it fits without being
	// clamped, whereas +32768 does not.
	for (Case c : {Case{"12.75", 835584}, Case{"-12.75", -835584}, Case{"0.1", 6553}, Case{"32767.99", 2147483008},
			 Case{"32768", INT32_MAX}, Case{"1e300", INT32_MAX}, Case{"-32768", INT32_MIN}, Case{"-1e300", INT32_MIN},
			 Case{"nan", 0}, Case{"-inf", INT32_MIN}, Case{"abc", 0}, Case{"+2", 2 * FRACUNIT}, Case{"1e-300", 0},
			 Case{"5abc", 5 * FRACUNIT}})
		EXPECT_EQ(TextmapDecimal(c.text), c.expected) << c.text;
	// Single precision: 1000.1 rounds to 1000.0999755859375 first.
	EXPECT_EQ(TextmapDecimal("1000.1"), 65542552);
}

// The C library's own number parsing follows LC_NUMERIC, and under a comma locale it would stop at
// the point and read "1.5" as 1. Level data must give the same numbers on every machine.
TEST_F(UdmfReader, DecimalsIgnoreTheProgramLocale)
{
	// A locale with a decimal comma, when the machine has one.
	const char *names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"};
	const char *old = setlocale(LC_NUMERIC, nullptr);
	// Copied at once, because the string setlocale returns may be overwritten by the calls in the
	// loop below.
	const std::string saved = old ? old : "C";
	bool switched = false;
	for (const char *name : names)
		if (setlocale(LC_NUMERIC, name))
		{
			switched = true;
			break;
		}
	// Uses EXPECT so that a failure still reaches the line that restores the locale.
	EXPECT_EQ(TextmapDecimal("1.5"), 3 * FRACUNIT / 2);
	// The locale belongs to the whole process, so it must be put back before the test can leave
	// through the skip; otherwise later tests would run under the comma locale.
	setlocale(LC_NUMERIC, saved.c_str());
	// Without a comma locale the check above ran under the ordinary one and showed nothing new, so
	// the test reports itself as skipped, not passed.
	if (!switched)
		GTEST_SKIP() << "no locale with a decimal comma installed";
}

// moreids appends to the list behind slot 0 and drops repeats, and a double space makes no empty
// tag. "7 9  7 -2" gives 0, 7, 9, -2, after which id puts 5 in slot 0.
TEST_F(UdmfReader, SectorTagsAndMoreIds)
{
	Q map = Q::Room();
	map.Set("sector", 0, "moreids", Q::Quote("7 9  7 -2"));
	// Set after moreids on purpose: id must replace slot 0 and keep the tags already appended.
	map.Set("sector", 0, "id", "5");
	map.Set("linedef", 1, "moreids", Q::Quote("3"));
	ASSERT_TRUE(Load(map)) << log;
	const tagset_t &t = sectors[0].taglist;
	ASSERT_EQ(t.count, 4);
	EXPECT_EQ(std::vector<mtag_t>(t.tags, t.tags + t.count), (std::vector<mtag_t>{5, 7, 9, -2}))
		<< "id replaces the first tag, which moreids left at 0";
	const tagset_t &l = lines[1].taglist;
	// This line has no id, so its default tag 0 stays in slot 0 and the 3 from moreids comes
	// second.
	ASSERT_EQ(l.count, 2);
	EXPECT_EQ(l.tags[1], 3);
}

// A plane is used when all four of its keys are present, whatever their values. The room holds
// sector 0, so the blocks added here are sectors 1 to 3.
TEST_F(UdmfReader, PlanesNeedAllFourCoefficients)
{
	Q map = Q::Room();
	map.Block("sector", {{"floorplane_a", "0"}, {"floorplane_b", "0"}, {"floorplane_c", "1"}});
	// Differs from the block before it by floorplane_d = 0 alone, which shows that a zero
	// coefficient counts as given.
	map.Block("sector", {{"floorplane_a", "0"}, {"floorplane_b", "0"}, {"floorplane_c", "1"}, {"floorplane_d", "0"}});
	// With a*x + b*y + c*z + d = 0 this is -z + 128 = 0, a flat ceiling at 128 that faces down. It
	// still counts as a slope.
	map.Block("sector",
		{{"ceilingplane_a", "0"}, {"ceilingplane_b", "0"}, {"ceilingplane_c", "-1"}, {"ceilingplane_d", "128"}});
	ASSERT_TRUE(Load(map)) << log;
	EXPECT_FALSE(sectors[1].planeslopes);
	EXPECT_TRUE(sectors[2].planeslopes);
	EXPECT_TRUE(sectors[3].planeslopes);
}

// The offsets are rotated after the whole block is read, since they depend on the panning and
// rotation keys together. Half a turn takes (10, 3) to (-10, -3).
TEST_F(UdmfReader, RotatedPlanesTurnTheirOffsets)
{
	Q map = Q::Room();
	map.Block("sector", {{"xpanningfloor", "10"}, {"ypanningfloor", "3"}, {"rotationfloor", "180"}});
	// Turning 3000 by 180 degrees gives -3000, which is brought into range by adding 2048: -952.
	map.Block("sector", {{"xpanningceiling", "3000"}, {"rotationceiling", "180"}});
	// With a rotation of 0 the offset has to come through unchanged.
	map.Block("sector", {{"xpanningfloor", "10"}, {"rotationfloor", "0"}});
	ASSERT_TRUE(Load(map)) << log;
	EXPECT_EQ(sectors[1].floorxoffset, -10 * FRACUNIT);
	EXPECT_EQ(sectors[1].flooryoffset, -3 * FRACUNIT);
	// Each product is kept within 2048 units.
	EXPECT_EQ(sectors[2].ceilingxoffset, -952 * FRACUNIT);
	EXPECT_EQ(sectors[3].floorxoffset, 10 * FRACUNIT);
}

// The colour and fade keys of one block are gathered and turned into a colormap at its end. The
// colour comes in as red, green, blue from the high byte down and is stored as alpha, blue, green,
// red: 0xFF8000 with alpha 12 becomes 0x0C0080FF.
TEST_F(UdmfReader, SectorColoursMakeOneSharedColormap)
{
	Q map = Q::Room();
	map.Block("sector", {{"lightcolor", "16744448"}, {"lightalpha", "12"}}); // 0xFF8000
	map.Block("sector", {{"lightcolor", "16744448"}, {"lightalpha", "12"}});
	map.Block("sector",
		{{"fadestart", "4"}, {"fadeend", "20"}, {"colormapfog", "true"}, {"colormapfadesprites", "true"},
			{"fadecolor", "255"}, {"fadealpha", "3"}});
	// A false fog key does not count as using a colormap, so this sector keeps a null pointer.
	map.Block("sector", {{"colormapfog", "false"}});
	map.Block("sector", {{"lightcolor", "0x10"}, {"lightalpha", "0"}, {"fadealpha", "25"}});
	ASSERT_TRUE(Load(map)) << log;
	const customcolormap_t *orange = sectors[1].colormap;
	ASSERT_NE(orange, nullptr);
	EXPECT_EQ(orange->rgba, 0x0C0080FFu);
	EXPECT_EQ(orange->fadergba, 0x19000000u);
	EXPECT_EQ(sectors[1].spawncolormap, orange);
	// Compares pointers, not contents: equal settings share one object. Changing a colormap
	// through one sector therefore changes it for every sector that holds it.
	EXPECT_EQ(sectors[2].colormap, orange);
	const customcolormap_t *fog = sectors[3].colormap;
	ASSERT_NE(fog, nullptr);
	EXPECT_EQ(fog->rgba, 0x19000000u);
	// fadecolor 255 is pure blue, which moves to the third byte, with alpha 3 above it. The light
	// colour was not given and keeps its default.
	EXPECT_EQ(fog->fadergba, 0x03FF0000u);
	EXPECT_EQ(fog->fadestart, 4);
	EXPECT_EQ(fog->fadeend, 20);
	EXPECT_EQ(fog->flags, CMF_FOG | CMF_FADEFULLBRIGHTSPRITES);
	EXPECT_EQ(sectors[4].colormap, nullptr);
	// Used, but equal to the defaults: no colormap.
	EXPECT_EQ(sectors[5].colormap, nullptr);
}

// The type comes from how the value is written: digits give an int, a point gives a fixed, true
// and false give a bool, and quotes give a string whatever is inside. Names are stored without the
// user_ prefix and found without regard to case.
TEST_F(UdmfReader, UserProperties)
{
	Q map = Q::Room();
	map.Set("sector", 0, "user_Speed", "12");
	map.Set("sector", 0, "user_ratio", "1.5");
	map.Set("sector", 0, "user_on", "true");
	map.Set("sector", 0, "user_off", "false");
	map.Set("sector", 0, "user_name", Q::Quote("back\\slash"));
	map.Set("sector", 0, "user_quoted", Q::Quote("-5"));
	map.Set("sector", 0, "user_neg", "-5");
	map.Set("sector", 0, "user_", "1");
	map.Set("sector", 0, "USER_caps", "1");
	map.Set("linedef", 0, "user_l", "1");
	map.Set("sidedef", 0, "user_s", "2");
	map.Set("vertex", 0, "user_v", "3");
	map.Block("thing", {{"user_t", "4"}});
	ASSERT_TRUE(Load(map)) << log;
	mapUserProperties_t *u = &sectors[0].user;
	// Nine keys went in. The count leaves out user_neg, whose bare -5 fits no type, user_, which
	// has no name, and USER_caps, because the prefix itself must be lower case.
	EXPECT_EQ(u->count, 6u);
	const mapUserProperty_t *p = K_UserPropertyFind(u, "SPEED");
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(p->type, USER_PROP_INT);
	EXPECT_EQ(p->intvalue, 12);
	// Assigning inside the macro is fine, as ASSERT_NE evaluates its arguments once, and a null
	// result ends the test before p is used below.
	ASSERT_NE(p = K_UserPropertyFind(u, "ratio"), nullptr);
	EXPECT_EQ(p->type, USER_PROP_FIXED);
	EXPECT_EQ(p->fixedvalue, 3 * FRACUNIT / 2);
	ASSERT_NE(p = K_UserPropertyFind(u, "on"), nullptr);
	EXPECT_EQ(p->type, USER_PROP_BOOL);
	EXPECT_EQ(p->boolvalue, 1);
	ASSERT_NE(p = K_UserPropertyFind(u, "off"), nullptr);
	EXPECT_EQ(p->boolvalue, 0);
	ASSERT_NE(p = K_UserPropertyFind(u, "name"), nullptr);
	EXPECT_EQ(p->type, USER_PROP_STR);
	EXPECT_STREQ(p->stringvalue, "back\\slash");
	ASSERT_NE(p = K_UserPropertyFind(u, "quoted"), nullptr);
	EXPECT_STREQ(p->stringvalue, "-5");
	EXPECT_EQ(K_UserPropertyFind(u, "neg"), nullptr);
	EXPECT_NE(log.find("Could not interpret user property \"user_neg\" value (-5)"), std::string::npos) << log;
	EXPECT_EQ(K_UserPropertyFind(u, "caps"), nullptr);
	EXPECT_NE(K_UserPropertyFind(&lines[0].user, "l"), nullptr);
	EXPECT_NE(K_UserPropertyFind(&sides[0].user, "s"), nullptr);
	EXPECT_NE(K_UserPropertyFind(&mapthings[0].user, "t"), nullptr);
}

// Separates problems that stop the load, a missing namespace and unbalanced brackets, from those
// that are logged and passed over.
TEST_F(UdmfReader, ScanMessagesAndRecoverableProblems)
{
	struct Case
	{
		std::string text;
		bool loads;
		const char *message;
	};
	const std::string room = Q::Room().Text();
	// Drops the first line of the room's text, the namespace statement, so that the rest can be
	// tried with none or with another one.
	const std::string body = room.substr(room.find('\n') + 1);
	const std::vector<Case> cases = {
		{"", false, "No namespace at beginning of lump!\n"},
		{"// only a comment", false, "No namespace at beginning of lump!\n"},
		{body, false, "No namespace at beginning of lump!\n"},
		{room + "thing { type = 1;", false, "Unclosed brackets detected in textmap lump.\n"},
		{"namespace = \"vexmoor\";\n" + body, true,
			"Invalid namespace 'vexmoor', only 'quelvarine' is supported. This map may have issues loading.\n"},
		{room + "version = 2;", true,
			"Map is intended for future UDMF version '2', current supported version is '1'. This map may have "
			"issues loading.\n"},
		{room + "linedefs = 3;", true, "Unknown field 'linedefs'.\n"},
		{room + "thing = 3;", true, "Invalid UDMF data capsule!\n"},
		// A block keyword as the very last token.
		{room + "thing", true, "Invalid UDMF data capsule!\n"},
	};
	for (const Case &c : cases)
	{
		P_UnloadLevel();
		EXPECT_EQ(Load(c.text), c.loads) << c.text;
		// Searches the log instead of comparing it whole, since one load may write more than one
		// message.
		EXPECT_NE(log.find(c.message), std::string::npos) << "expected: " << c.message << "got: " << log;
	}
	// The failed scans allocated nothing.
	P_UnloadLevel();
	// The bracket check covers the whole lump before any table is made, so even the room's
	// complete blocks leave nothing behind.
	ASSERT_FALSE(Load(room + "sector {"));
	EXPECT_EQ(vertexes, nullptr);
}

TEST_F(UdmfReader, MalformedEndingsStayInsideTheLump)
{
	const std::string room = Q::Room().Text();
	// A key whose value is the closing brace ends its block without taking
	// the next block's keys.
	ASSERT_TRUE(Load(room + "thing { type = 5; angle }\nthing { type = 6; }")) << log;
	// A count of 2 shows that the reader did not take the first block's brace as angle's value and
	// run on into the second block.
	ASSERT_EQ(nummapthings, 2u);
	EXPECT_EQ(mapthings[0].type, 5);
	EXPECT_EQ(mapthings[0].angle, 0);
	EXPECT_EQ(mapthings[1].type, 6);

	// A quoted brace closes the block for the scan; the block reader then
	// runs out of tokens at the end of the lump.
	P_UnloadLevel();
	ASSERT_TRUE(Load(room + "thing { angle = 90; type = \"}\"")) << log;
	// Keys read before the tokens run out are kept; the type never got a usable value and stays 0.
	EXPECT_EQ(mapthings[0].angle, 90);
	EXPECT_EQ(mapthings[0].type, 0);

	// A closing brace as the last byte reads like one followed by a line feed.
	for (const std::string &tail : {std::string("thing{type=9;}"), std::string("thing{type=9;}\n")})
	{
		P_UnloadLevel();
		ASSERT_TRUE(Load(room + tail)) << log;
		ASSERT_EQ(nummapthings, 1u);
		EXPECT_EQ(mapthings[0].type, 9);
	}

	// An unclosed comment at the end does not hide the blocks before it.
	P_UnloadLevel();
	ASSERT_TRUE(Load(room + "thing{type=3;} /* open")) << log;
	EXPECT_EQ(mapthings[0].type, 3);
}

// The version is settled by the scan before the blocks are read, and the last statement wins, so
// one arg3 key lands in args or specialargs by the order of the two statements alone.
TEST_F(UdmfReader, TheLaterVersionStatementCounts)
{
	ASSERT_TRUE(Load(Q::Room().Version(1).Version(0).Block("thing", {{"arg3", "7"}}))) << log;
	EXPECT_EQ(udmf_version, 0);
	EXPECT_EQ(mapthings[0].args[3], 7);
	P_UnloadLevel();
	ASSERT_TRUE(Load(Q::Room().Version(0).Version(1).Block("thing", {{"arg3", "7"}}))) << log;
	EXPECT_EQ(udmf_version, 1);
	EXPECT_EQ(mapthings[0].specialargs[3], 7);
}

// The limit is inclusive: MAXTEXTMAPBLOCKS blocks load, and one more fails with no things table
// left. Empty blocks suffice, because no key of a thing is required.
TEST_F(UdmfReader, TooManyBlocksOfOneKindFailTheLoad)
{
	std::string text = Q::Room().Text();
	for (std::size_t i = 0; i < MAXTEXTMAPBLOCKS; i++)
		text += "thing{}";
	// The message is cut to 200 characters, since a log about this many blocks could be enormous.
	ASSERT_TRUE(Load(text)) << log.substr(0, 200);
	EXPECT_EQ(nummapthings, MAXTEXTMAPBLOCKS);
	P_UnloadLevel();
	ASSERT_FALSE(Load(text + "thing{}"));
	EXPECT_NE(log.find("Textmap lump has more than 65536 thing blocks.\n"), std::string::npos) << log;
	EXPECT_EQ(mapthings, nullptr);
}

// Shows both outcomes of a number that is too large. 65537 wraps to 1, a valid vertex, and is used
// as it is. 4 and sector 1 are each one past the end of their table, so they become 0 and are
// logged.
TEST_F(UdmfReader, ReferencesOutOfRangeBecomeZero)
{
	Q map = Q::Room();
	map.Set("linedef", 0, "v1", "65537");
	map.Set("linedef", 1, "v1", "4");
	map.Set("sidedef", 0, "sector", "1");
	ASSERT_TRUE(Load(map)) << log;
	EXPECT_EQ(lines[0].v1, &vertexes[1]);
	EXPECT_EQ(lines[1].v1, &vertexes[0]);
	EXPECT_NE(log.find("P_SetLinedefV1: linedef 1 has out-of-range v1 num 4\n"), std::string::npos) << log;
	EXPECT_NE(log.find("P_SetSidedefSector: sidedef 0 has out-of-range sector num 1\n"), std::string::npos) << log;
}

using UdmfReaderDeathTest = UdmfReader;

// These keys have no default, so the load ends the program with a message that names the block by
// its index within its kind. The text is edited directly to take a key out of an otherwise valid
// room.
TEST_F(UdmfReaderDeathTest, MissingRequiredKeysAreFatal)
{
	struct Case
	{
		const char *kind;
		std::size_t index;
		const char *key;
		const char *message;
	};
	for (Case c : {Case{"vertex", 2, "x", "P_LoadTextmap: vertex 2 has no x value set!"},
			 Case{"vertex", 0, "y", "P_LoadTextmap: vertex 0 has no y value set!"},
			 Case{"linedef", 1, "v1", "P_LoadTextmap: linedef 1 has no v1 value set!"},
			 Case{"linedef", 3, "v2", "P_LoadTextmap: linedef 3 has no v2 value set!"},
			 Case{"linedef", 0, "sidefront", "P_LoadTextmap: linedef 0 has no sidefront value set!"},
			 Case{"sidedef", 3, "sector", "P_LoadTextmap: sidedef 3 has no sector value set!"}})
	{
		// The room without the key.
		const std::string room = Q::Room().Text();
		std::string text = room;
		std::size_t block = 0;
		// Steps to the block with the wanted index. Matching the keyword together with the line
		// break and brace keeps a key such as "sector = 0" inside a sidedef from being taken for a
		// sector block.
		for (std::size_t i = 0; i <= c.index; i++)
			block = text.find(std::string(c.kind) + "\n{", block + 1);
		// Relies on the writer's layout of two spaces, key, equals sign, one key per line. The
		// leading spaces keep a short name like x from matching the end of a longer key.
		const std::size_t key = text.find(std::string("  ") + c.key + " = ", block);
		text.erase(key, text.find('\n', key) + 1 - key);
		// The load runs in a child process, so the parent's level stays untouched and needs no
		// unload between cases. The message is matched as a regular expression.
		EXPECT_DEATH(P_LoadTextmapMap(text.data(), text.size()), c.message) << c.kind << " " << c.key;
	}
}

// Each case adds one more table than the one before, which also pins the order of the checks:
// vertices, sectors, sidedefs, linedefs.
TEST_F(UdmfReaderDeathTest, EmptyTablesAreFatal)
{
	const std::string ns = "namespace = \"quelvarine\";\n";
	// Hides the fixture's Load inside this test, so the reader is called directly on the text.
	auto Load = [](const std::string &text) { return P_LoadTextmapMap(text.data(), text.size()); };
	EXPECT_DEATH(Load(ns), "Level has no vertices");
	EXPECT_DEATH(Load(ns + "vertex{x=0;y=0;}"), "Level has no sectors");
	EXPECT_DEATH(Load(ns + "vertex{x=0;y=0;} sector{}"), "Level has no sidedefs");
	EXPECT_DEATH(Load(ns + "vertex{x=0;y=0;} sector{} sidedef{sector=0;}"), "Level has no linedefs");
}

} // namespace

} // namespace unity_world_udmf_reader_test
