// Writing the loaded map as map text: round trips through the reader, the
// number formats, the conversion of binary maps, and what happens to values
// and files that cannot be written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include "fixtures/binary_map.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "support/map_lumps.h"
#include "map_test_util.h"
#include "info/info.h"
#include "render/r_data.h"
#include "temp_dir.hpp"
#include "resources/p_mapheader.h"
#include "world/p_slopes.h"
#include "world/p_udmf.h"

namespace unity_world_textmap_output_test
{

namespace
{

using namespace yrvo::fixtures;

// A file that cannot be opened yields an empty string and no error, so a test that reads after a
// failed write gets "" instead of a crash. Binary mode keeps the line ends exactly as they were
// written.
std::string ReadText(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

// Redirects the global yrvohome to a temporary directory for the length of one test, so the
// writer's file lands there. Map header 0, named MAP01, supplies the name that the output path is
// built from.
class TextmapOutput : public MapTest
{
protected:
	void SetUp() override
	{
		MapTest::SetUp();
		// yrvohome is a global, so the old value is copied out before it is overwritten; TearDown
		// puts it back before the base class cleans up.
		std::snprintf(savedhome, sizeof savedhome, "%s", yrvohome);
		std::snprintf(yrvohome, sizeof yrvohome, "%s", home.path().c_str());
		// The header must exist and carry a name before LumpName() is used, as that reads
		// mapheaderinfo[0] without a check.
		P_AllocMapHeader(0);
		P_NameMapHeader(0, "MAP01");
		// Names missing from this list, such as NOTHERE and ELSEWHER, are what the tests about
		// lacking textures rely on. Adding them here would empty those tests of meaning.
		UseTextures({"AASMELLY", "WALL1", "WALL2", "FLOOR1", "CEIL1", "WALL"});
	}
	void TearDown() override
	{
		std::snprintf(yrvohome, sizeof yrvohome, "%s", savedhome);
		MapTest::TearDown();
	}

	static const char *LumpName() { return mapheaderinfo[0]->lumpname; }
	// Built anew on each call from the header's current name. With MAP01 it ends in
	// TEXTMAP.MAP01.txt, and renaming the header changes the result at once.
	std::string OutputPath() const { return home.file(std::string("TEXTMAP.") + LumpName() + ".txt"); }

	// Writes the loaded map; its text, with the console output in log.
	std::string Write()
	{
		testing::internal::CaptureStderr();
		// The result and the console output go into members because the return value is taken by
		// the file's text. Both are replaced by the next call, so check them before writing again.
		written = P_WriteTextmap();
		log = testing::internal::GetCapturedStderr();
		return ReadText(OutputPath());
	}
	// Loads text as the current map, replacing the loaded one.
	void ReadBack(const std::string &text)
	{
		// Unloading ends the life of the old level's data. Anything a test wants to compare has to
		// be copied out first, as Describe and PlanesOf do, not held by pointer.
		P_UnloadLevel();
		std::string readlog;
		testing::internal::CaptureStderr();
		const bool loaded = P_LoadTextmapMap(text.data(), text.size());
		readlog = testing::internal::GetCapturedStderr();
		// A fatal failure here leaves this helper, not the test that called it, so the caller
		// still goes on to its own checks. The capture is closed beforehand so that the reader's
		// output can be part of the message.
		ASSERT_TRUE(loaded) << readlog;
		// Loading is not enough: written text that makes the reader warn counts as a failure too.
		EXPECT_EQ(readlog.find("WARNING"), std::string::npos) << readlog;
	}

	TempDir home;
	char savedhome[256];
	// Result of the latest Write(). Convert() in the derived fixture writes by loading and leaves
	// this alone.
	bool written = false;
};

// ------------------------------------------------------------------ round trip

TextmapWriter EveryKeyKind()
{
	// The four vertices are the corners of a 128 by 128.25 rectangle and the four lines run round
	// it, each with a side of its own. Every vertex is used by a line, so none is dropped on
	// writing and the indexes that Describe prints stay comparable.
	TextmapWriter map;
	map.Version(1);
	// One vertex has a floor height and the next a ceiling height, so the two "set" flags differ
	// and a mix-up between them shows.
	map.Block("vertex", {{"x", "0"}, {"y", "0"}, {"zfloor", "12.5"}});
	map.Block("vertex", {{"x", "0"}, {"y", "128.25"}, {"zceiling", "200"}});
	map.Block("vertex", {{"x", "128"}, {"y", "128.25"}});
	map.Block("vertex", {{"x", "128"}, {"y", "0"}});
	// The tags come from two keys, id 4 and moreids "7 9", giving three in a row. The user keys
	// cover the four value kinds: text, boolean, whole number and decimal. Both planes have a
	// rotation together with panning, which is why their offsets are compared with a tolerance
	// later.
	map.Block("sector",
		{{"heightfloor", "-16"}, {"heightceiling", "256"}, {"texturefloor", TextmapWriter::Quote("FLOOR1")},
			{"textureceiling", TextmapWriter::Quote("CEIL1")}, {"lightlevel", "192"}, {"lightfloor", "-8"},
			{"lightfloorabsolute", "true"}, {"lightceiling", "16"}, {"id", "4"},
			{"moreids", TextmapWriter::Quote("7 9")}, {"xpanningfloor", "24.5"}, {"ypanningfloor", "-8"},
			{"xpanningceiling", "3"}, {"rotationceiling", "30"}, {"rotationfloor", "45"}, {"lightcolor", "16711808"},
			{"lightalpha", "10"}, {"fadecolor", "4096"}, {"fadeend", "20"}, {"fadestart", "2"}, {"colormapfog", "true"},
			{"colormapprotected", "true"}, {"flipspecial_nofloor", "true"}, {"flipspecial_ceiling", "true"},
			{"heatwave", "true"}, {"invertencore", "true"}, {"nostepdown", "true"}, {"zoomtubeend", "true"},
			{"friction", "0.75"}, {"gravity", "0.5"}, {"damagetype", TextmapWriter::Quote("DeathPit")},
			{"floorplane_a", "0"}, {"floorplane_b", "0.5"}, {"floorplane_c", "1"}, {"floorplane_d", "-16"},
			{"action", "400"}, {"arg0", "3"}, {"arg9", "-1"}, {"stringarg1", TextmapWriter::Quote("go")},
			{"continuousspecial", "true"}, {"playerfloor", "true"}, {"missileceiling", "true"},
			{"user_name", TextmapWriter::Quote("room")}, {"user_lit", "true"}, {"user_count", "12"},
			{"user_scale", "1.5"}});
	// user_off is a boolean that is false. It has to come back as a property with that value, as
	// Users prints each entry and a dropped one would change the text.
	map.Block("linedef",
		{{"v1", "0"}, {"v2", "1"}, {"sidefront", "0"}, {"id", "3"}, {"moreids", TextmapWriter::Quote("1 8")},
			{"special", "2001"}, {"arg0", "1"}, {"arg4", "-7"}, {"stringarg0", TextmapWriter::Quote("text")},
			{"alpha", "0.5"}, {"renderstyle", TextmapWriter::Quote("subtract")}, {"blocking", "true"},
			{"blockmonsters", "true"}, {"transfer", "true"}, {"netonly", "true"}, {"repeatspecial", "true"},
			{"impact", "true"}, {"user_off", "false"}});
	map.Block("linedef", {{"v1", "1"}, {"v2", "2"}, {"sidefront", "1"}});
	map.Block("linedef", {{"v1", "2"}, {"v2", "3"}, {"sidefront", "2"}});
	map.Block("linedef", {{"v1", "3"}, {"v2", "0"}, {"sidefront", "3"}});
	map.Block("sidedef",
		{{"sector", "0"}, {"offsetx", "-3"}, {"offsety", "17"}, {"texturetop", TextmapWriter::Quote("WALL2")},
			{"texturemiddle", TextmapWriter::Quote("WALL1")}, {"repeatcnt", "2"}, {"user_side", "5"}});
	for (int i = 0; i < 3; i++)
		map.Block("sidedef", {{"sector", "0"}, {"texturebottom", TextmapWriter::Quote("WALL1")}});
	// A thing has two sets of arguments: arg and stringarg go with its special, thingarg and
	// thingstringarg are its own. Values sit in different slots of each, so writing one set under
	// the other's keys is noticed.
	map.Block("thing",
		{{"id", "12"}, {"x", "64"}, {"y", "-32"}, {"height", "8"}, {"angle", "90"}, {"pitch", "-5"}, {"roll", "7"},
			{"type", "1"}, {"scalex", "2"}, {"scaley", "0.5"}, {"mobjscale", "1.25"}, {"flip", "true"},
			{"special", "400"}, {"arg2", "6"}, {"stringarg0", TextmapWriter::Quote("spec")}, {"thingarg9", "-4"},
			{"thingstringarg1", TextmapWriter::Quote("own")}, {"user_t", "2.25"}});
	// A thing with nothing but a position sends the default values through the trip as well.
	map.Block("thing", {{"x", "1"}, {"y", "2"}});
	return map;
}

std::string Text(const char *s)
{
	// A null pointer prints as null and an empty string as a pair of quotes, so a round trip that
	// turns one into the other is caught.
	return s ? std::string("\"") + s + "\"" : "null";
}

std::string Users(const mapUserProperties_t &user)
{
	std::ostringstream out;
	for (std::size_t i = 0; i < user.count; i++)
	{
		// All value fields are printed whatever the type says, so a value that comes back in the
		// wrong field changes the text even if the type matches.
		const mapUserProperty_t &p = user.properties[i];
		out << " " << p.key << ":" << p.type << "=" << p.boolvalue << "/" << p.intvalue << "/" << p.fixedvalue << "/"
			<< Text(p.stringvalue);
	}
	return out.str();
}

std::string Tags(const tagset_t &t)
{
	std::ostringstream out;
	// Tags are printed in stored order. A first tag that trades places with a later one therefore
	// counts as a difference.
	for (uint16_t i = 0; i < t.count; i++)
		out << " " << t.tags[i];
	return out.str();
}

template <typename T>
std::string Args(const T *args, char *const *stringargs)
{
	std::ostringstream out;
	for (int i = 0; i < NUM_SCRIPT_ARGS; i++)
		out << " " << args[i];
	out << " " << Text(stringargs[0]) << " " << Text(stringargs[1]);
	return out.str();
}

// Everything the text carries, except the plane offsets and angles (compared apart).
std::string Describe()
{
	// Fixed-point numbers are printed as raw integers, so equal text means equal to the last bit.
	// Nothing is rounded on the way to the comparison.
	std::ostringstream out;
	for (std::size_t i = 0; i < numvertexes; i++)
	{
		const vertex_t &v = vertexes[i];
		out << "v " << v.x << " " << v.y << " " << v.floorzset << v.ceilingzset << " " << v.floorz << " " << v.ceilingz
			<< "\n";
	}
	for (std::size_t i = 0; i < numsectors; i++)
	{
		const sector_t &s = sectors[i];
		// floorpic and ceilingpic are indexes into levelflats, so the names are compared: they say
		// which flat is meant, whatever place it has in the table after a reload.
		out << "s " << s.floorheight << " " << s.ceilingheight << " " << levelflats[s.floorpic].name << " "
			<< levelflats[s.ceilingpic].name << " " << s.lightlevel << " " << s.floorlightlevel << " "
			<< s.ceilinglightlevel << s.floorlightabsolute << s.ceilinglightabsolute << Tags(s.taglist) << " "
			<< s.colormapprotected << " " << s.flags << " " << s.specialflags << " " << s.friction << " " << s.gravity
			<< " " << int{s.damagetype} << " " << s.action << Args(s.args, s.stringargs) << " " << s.activation
			<< Users(s.user);
		// A sector without a colormap adds nothing here, so gaining or losing one alters the line.
		// The int{} conversions keep narrow fields from being printed as characters.
		if (s.colormap)
			out << " cm " << s.colormap->rgba << " " << s.colormap->fadergba << " " << int{s.colormap->fadestart} << " "
				<< int{s.colormap->fadeend} << " " << int{s.colormap->flags};
		if (s.f_slope)
			out << " plane " << s.f_slope->equation[0] << " " << s.f_slope->equation[1] << " " << s.f_slope->equation[2]
				<< " " << s.f_slope->equation[3];
		out << "\n";
	}
	for (std::size_t i = 0; i < numlines; i++)
	{
		const line_t &l = lines[i];
		// Pointers differ after every load, so the line's ends are turned into vertex indexes.
		// This works as long as writing drops no vertex of the map.
		out << "l " << (l.v1 - vertexes) << " " << (l.v2 - vertexes) << " " << l.sidenum[0] << " " << l.sidenum[1]
			<< Tags(l.taglist) << " " << l.special << Args(l.args, l.stringargs) << " " << l.alpha << " "
			<< int{l.blendmode} << " " << l.flags << " " << l.activation << Users(l.user) << "\n";
	}
	for (std::size_t i = 0; i < numsides; i++)
	{
		const side_t &s = sides[i];
		out << "d " << (s.sector - sectors) << " " << s.textureoffset << " " << s.rowoffset << " " << s.toptexture
			<< " " << s.bottomtexture << " " << s.midtexture << " " << s.repeatcnt << Users(s.user) << "\n";
	}
	for (std::size_t i = 0; i < nummapthings; i++)
	{
		const mapthing_t &t = mapthings[i];
		out << "t " << t.tid << " " << t.x << " " << t.y << " " << t.z << " " << t.angle << " " << t.pitch << " "
			<< t.roll << " " << t.type << " " << t.spritexscale << " " << t.spriteyscale << " " << t.scale << " "
			<< t.options << " " << t.special << Args(t.specialargs, t.specialstringargs) << Args(t.args, t.stringargs)
			<< Users(t.user) << "\n";
	}
	return out.str();
}

// A copy by value, so it outlives the level it was taken from. Offsets are floor x, floor y,
// ceiling x, ceiling y; angles are floor, then ceiling.
struct Planes
{
	fixed16_t offsets[4];
	binangle_t angles[2];
};

Planes PlanesOf(const sector_t &s)
{
	return {{s.floorxoffset, s.flooryoffset, s.ceilingxoffset, s.ceilingyoffset}, {s.floorangle, s.ceilingangle}};
}

TEST_F(TextmapOutput, EveryKeyKindReadsBackTheSame)
{
	ASSERT_TRUE(Load(EveryKeyKind())) << log;
	const std::string before = Describe();
	const Planes planes = PlanesOf(sectors[0]);
	// Makes sure the rotation was really loaded. If both angles were 0 to begin with, the
	// comparison at the end would prove nothing.
	ASSERT_NE(planes.angles[0], 0u);

	const std::string text = Write();
	ASSERT_TRUE(written) << log;
	ReadBack(text);
	EXPECT_EQ(Describe(), before) << text;

	const Planes again = PlanesOf(sectors[0]);
	// The offsets pass through decimals and a rotation, so they need not match to the bit. A
	// difference of 64 is 64/65536, about 0.001 of a map unit.
	for (int k = 0; k < 4; k++)
		EXPECT_NEAR(again.offsets[k], planes.offsets[k], 64) << "offset " << k;
	// The unsigned difference is read as signed, so angles on both sides of zero count as close:
	// 0xFFFFFFFF minus 0 becomes -1. The limit 0x40000 out of 2^32 is about 0.022 degrees.
	for (int k = 0; k < 2; k++)
		EXPECT_NEAR(static_cast<double>(static_cast<int32_t>(again.angles[k] - planes.angles[k])), 0.0, 0x40000)
			<< "angle " << k;
}

// ------------------------------------------------------------------ formats

TEST_F(TextmapOutput, ValuesAreWrittenInTheReadersFormats)
{
	TextmapWriter map = TextmapWriter::Room();
	ASSERT_TRUE(Load(map)) << log;
	// The values are put into the loaded map directly, after reading, so that the checks below see
	// what the writer makes of them.
	vertexes[0].x = TextmapDecimal("1234.567886");
	vertexes[1].x = TextmapDecimal("12345.0000153");
	// Offsets are written as whole numbers, rounded down. Half a unit is 32768/65536 and gives 0,
	// while minus a half gives -1, as the checks for sides 0 and 1 expect.
	sides[0].textureoffset = FRACUNIT / 2;
	sides[1].textureoffset = -FRACUNIT / 2;
	Tag_FSet(&lines[0].taglist, 0);
	Tag_Add(&lines[0].taglist, 5);
	lines[1].blendmode = AST_OVERLAY;
	lines[2].alpha = FRACUNIT;
	sectors[0].flags = MSF_FLIPSPECIAL_FLOOR;

	const std::string text = Write();
	ASSERT_TRUE(written) << log;
	// With a start position of 0, rfind can match nowhere but at the very beginning, so this tests
	// that the file starts with these lines.
	EXPECT_EQ(text.rfind("namespace = \"quelvarine\";\nversion = 1;\nvertex // 0\n{\n", 0), 0u) << text;
	// The vertex holds 1234 and 37216/65536, which is 1234.56787109375. The nearest six decimals
	// would be .567871, a little too small, and the truncating reader would get 37215 from it.
	// With .567872 it gets 37216 again.
	EXPECT_NE(text.find("x = 1234.567872;\n"), std::string::npos) << "rounded away from zero";
	// Six decimals are printed even when all of them are zero.
	EXPECT_NE(text.find("x = 12345.000000;\n"), std::string::npos);
	EXPECT_NE(text.find("sidedef // 0\n{\nsector = 0;\noffsetx = 0;\n"), std::string::npos) << "offset 0.5 gives 0";
	EXPECT_NE(text.find("sidedef // 1\n{\nsector = 0;\noffsetx = -1;\n"), std::string::npos);
	// The block is cut out from its heading to the next closing brace, so a key of another line
	// can neither satisfy nor spoil the checks.
	const std::size_t line0 = text.find("linedef // 0\n");
	const std::string block0 = text.substr(line0, text.find("}\n", line0) - line0);
	// A first tag of 0 writes no id key, yet the tags after it are still listed in moreids.
	EXPECT_EQ(block0.find("id = "), std::string::npos);
	EXPECT_NE(block0.find("moreids = \"5\";\n"), std::string::npos);
	const std::size_t line1 = text.find("linedef // 1\n");
	const std::string block1 = text.substr(line1, text.find("}\n", line1) - line1);
	// The overlay blend mode is expected to leave no renderstyle key at all, unlike subtract in
	// the round trip above.
	EXPECT_EQ(block1.find("renderstyle"), std::string::npos);
	EXPECT_EQ(block1.find("alpha"), std::string::npos);
	EXPECT_EQ(text.find("flipspecial_nofloor"), std::string::npos);
	EXPECT_EQ(text.substr(text.size() - 3), "}\n\n");

	// The key says the opposite of the flag: with MSF_FLIPSPECIAL_FLOOR set it is absent, and with
	// the flag cleared it is written as true.
	sectors[0].flags = 0;
	EXPECT_NE(Write().find("flipspecial_nofloor = true;\n"), std::string::npos);
}

// ------------------------------------------------------------------ faults mended

TEST_F(TextmapOutput, ValuesHoldingAQuoteAreLeftOutWithAWarning)
{
	ASSERT_TRUE(Load(TextmapWriter::Room())) << log;
	// Text values stand between double quotes in the file, so a quote inside one would end it
	// early and upset whatever follows. One such value is placed in a line and one in a sector's
	// user properties.
	lines[2].stringargs[1] = P_LevelString("say \"hi\"");
	K_UserPropertyPush(&sectors[0].user, "bad", USER_PROP_STR, "a\"b");
	K_UserPropertyPush(&sectors[0].user, "good", USER_PROP_STR, "ab");
	const std::string text = Write();
	// Leaving out a value is no failure of the write: the file is still produced and the loss is
	// told in the log.
	ASSERT_TRUE(written);
	EXPECT_NE(log.find("Linedef 2: the value of stringarg1 holds a double quote"), std::string::npos) << log;
	EXPECT_NE(log.find("Sector 0: the value of user_bad holds a double quote"), std::string::npos) << log;
	ReadBack(text);
	EXPECT_EQ(lines[2].stringargs[1], nullptr);
	EXPECT_EQ(numlines, 4u);
	// Of the two properties the one with the quote is gone and its neighbour is whole, so the loss
	// is limited to the single value.
	ASSERT_EQ(sectors[0].user.count, 1u);
	EXPECT_STREQ(sectors[0].user.properties[0].stringvalue, "ab");
}

TEST_F(TextmapOutput, DecimalsReadBackAsTheSameValue)
{
	ASSERT_TRUE(Load(TextmapWriter::Room())) << log;
	// Six decimals to the nearest fall short of most of these, and the reader
	// truncates. User properties take no sign: vertex heights carry the negative ones.
	const fixed16_t positive[] = {1, 6554, FRACUNIT + 1, FRACUNIT / 128, 200 * FRACUNIT + 3, 0x00FFFFFF, 0,
		FRACUNIT / 2};
	// INT32_MIN is -32768 in fixed point and has no positive counterpart in 32 bits, so its sign
	// cannot simply be flipped before printing.
	const fixed16_t negative[] = {-1, -6554, -FRACUNIT / 128, -0x00FFFFFF, INT32_MIN};
	// The smallest value shows the problem: 1/65536 is 0.00001526. Written as 0.000015 it reads
	// back as 0.98, cut to 0; written as 0.000016 it gives 1.05, cut to the right 1.
	for (std::size_t i = 0; i < std::size(positive); i++)
		K_UserPropertyPush(&sectors[0].user, ("d" + std::to_string(i)).c_str(), USER_PROP_FIXED, &positive[i]);
	for (std::size_t i = 0; i < std::size(negative); i++)
	{
		// The first four values become the floor heights of vertices 0 to 3. The fifth wraps to
		// vertex 0 and goes into its ceiling height, so it does not overwrite the first.
		vertex_t &v = vertexes[i % 4];
		(i < 4 ? v.floorzset : v.ceilingzset) = true;
		(i < 4 ? v.floorz : v.ceilingz) = negative[i];
	}
	const std::string text = Write();
	ReadBack(text);
	ASSERT_EQ(sectors[0].user.count, std::size(positive));
	for (std::size_t i = 0; i < std::size(positive); i++)
		EXPECT_EQ(sectors[0].user.properties[i].fixedvalue, positive[i]) << text;
	for (std::size_t i = 0; i < std::size(negative); i++)
		EXPECT_EQ(i < 4 ? vertexes[i].floorz : vertexes[0].ceilingz, negative[i]) << text;
}

TEST_F(TextmapOutput, SideTexturesTheTableLacksKeepTheirNames)
{
	TextmapWriter map = TextmapWriter::Room();
	map.Set("sidedef", 0, "texturemiddle", TextmapWriter::Quote("NOTHERE"));
	// Side 1 has a known texture next to an unknown one, so the name has to be settled for each
	// slot and not once for the whole side.
	map.Set("sidedef", 1, "texturetop", TextmapWriter::Quote("WALL2"));
	map.Set("sidedef", 1, "texturebottom", TextmapWriter::Quote("ELSEWHER"));
	ASSERT_TRUE(Load(map)) << log;
	EXPECT_EQ(sides[0].midtexture, 0) << "the side shows the fallback";
	const std::string text = Write();
	EXPECT_NE(text.find("texturemiddle = \"NOTHERE\";\n"), std::string::npos) << text;
	EXPECT_NE(text.find("texturetop = \"WALL2\";\ntexturebottom = \"ELSEWHER\";\n"), std::string::npos) << text;
	// The fallback stands in for a missing texture in the loaded map. Its name must not reach the
	// file, or the name the map asked for would be lost for good.
	EXPECT_EQ(text.find("AASMELLY"), std::string::npos) << text;
}

TEST_F(TextmapOutput, UnusedVerticesAreDroppedAndLinesRenumbered)
{
	// Vertices 1, 2 and 4 are in use and have to become 0, 1 and 2. The gaps lie before and
	// between them, so a single fixed shift of the line ends would not do.
	TextmapWriter map;
	map.Block("vertex", {{"x", "999"}, {"y", "999"}}); // no line uses it
	map.Block("vertex", {{"x", "0"}, {"y", "0"}});
	map.Block("vertex", {{"x", "0"}, {"y", "64"}});
	map.Block("vertex", {{"x", "500"}, {"y", "500"}}); // nor this one
	map.Block("vertex", {{"x", "64"}, {"y", "0"}});
	map.Block("sector", {});
	map.Block("linedef", {{"v1", "1"}, {"v2", "2"}, {"sidefront", "0"}});
	map.Block("linedef", {{"v1", "2"}, {"v2", "4"}, {"sidefront", "1"}});
	map.Block("linedef", {{"v1", "4"}, {"v2", "1"}, {"sidefront", "2"}});
	for (int i = 0; i < 3; i++)
		map.Block("sidedef", {{"sector", "0"}});
	ASSERT_TRUE(Load(map)) << log;
	// Coordinates are copied now because the vertices go away with the level. The pairs are (0,
	// 64), (0, 0) and (64, 0), all different, so a line tied to the wrong vertices stands out.
	std::vector<std::pair<fixed16_t, fixed16_t>> ends;
	for (std::size_t i = 0; i < numlines; i++)
		ends.push_back({lines[i].v1->x, lines[i].v2->y});

	ReadBack(Write());
	ASSERT_EQ(numvertexes, 3u);
	for (std::size_t i = 0; i < numlines; i++)
	{
		EXPECT_EQ(lines[i].v1->x, ends[i].first) << i;
		EXPECT_EQ(lines[i].v2->y, ends[i].second) << i;
	}
}

TEST_F(TextmapOutput, AFailedWriteRemovesTheFileAndIsReported)
{
	ASSERT_TRUE(Load(TextmapWriter::Room())) << log;
	// /dev/full can be opened, but writing to it reports a full disk. The failure thus comes while
	// the data is being written, after the file was opened with success.
	ASSERT_EQ(symlink("/dev/full", OutputPath().c_str()), 0);
	Write();
	EXPECT_FALSE(written);
	EXPECT_NE(log.find("Couldn't save map file " + OutputPath()), std::string::npos) << log;
	// symlink_status looks at the link itself. A plain exists() would follow it to the device,
	// which is there in any case.
	EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(OutputPath())));
	EXPECT_EQ(textmapwritefailures, 1);

	// A name that is no plain file name never becomes part of the path.
	P_NameMapHeader(0, "../MAP01");
	Write();
	EXPECT_FALSE(written);
	EXPECT_NE(log.find("Couldn't save map file"), std::string::npos);
	EXPECT_FALSE(std::filesystem::exists(home.path().parent_path() / "MAP01.txt"));
	EXPECT_EQ(textmapwritefailures, 2);
}

// ------------------------------------------------------------------ binary maps

class BinaryTextmapOutput : public TextmapOutput
{
protected:
	// The base fixture comes first, since loading already writes the file and needs the redirected
	// home and the named header by then.
	void SetUp() override
	{
		TextmapOutput::SetUp();
		roundqueue.writetextmap = 1;
		roundqueue.size = 1;
	}
	// Loads the binary map in writing mode and reads its file back.
	std::string Convert(const BinaryMap &m)
	{
		for (const auto &[name, data] : m.Lumps())
			lumps.Add(name, data);
		testing::internal::CaptureStderr();
		// No call to P_WriteTextmap is needed: with writetextmap set, loading a binary map writes
		// the text on its own. The check below is not a fatal one because gtest's ASSERT macros
		// cannot be used in a function that returns a value.
		const bool loaded = P_LoadMapFromFile();
		log = testing::internal::GetCapturedStderr();
		EXPECT_TRUE(loaded) << log;
		return ReadText(OutputPath());
	}
	ScopedMapLumps lumps;
};

TEST_F(BinaryTextmapOutput, TeleportersGetFreshTagsForTheirDestinations)
{
	BinaryMap m = BinaryMap::TwoSectors();
	m.sectors[0].tag = 1;
	m.sectors[1].tag = 2;
	// Tags 1, 2 and 3 are now taken, so the first free ones are 4 and 5.
	m.lines[5].tag = 3;
	m.lines[0].special = 412;
	m.lines[0].tag = 1;
	m.lines[1].special = 412;
	m.lines[1].tag = 2;
	// The destination for the second line is listed first. Fresh tags follow the order of the
	// lines, so thing 1 gets 4 and thing 0 gets 5.
	m.things = {{96, 64, 0, 751, 0}, {32, 64, 0, 751, 0}, {32, 32, 0, 1, 0}};
	const std::string text = Convert(m);
	// The new tags appear in the text alone. The map in memory still has its teleporter aimed at
	// tag 1, and changes once the text is read back.
	EXPECT_EQ(Tag_Iterate_Sectors(4, 0), -1) << "the map keeps its own tags";
	EXPECT_EQ(lines[0].args[0], 1);
	ReadBack(text);
	EXPECT_EQ(mapthings[1].tid, 4) << "the thing in sector 0, for the first line";
	EXPECT_EQ(mapthings[0].tid, 5);
	EXPECT_EQ(lines[0].args[0], 4);
	EXPECT_EQ(lines[1].args[0], 5);
	EXPECT_EQ(log.find("No unused tag"), std::string::npos);
}

TEST_F(BinaryTextmapOutput, SideTexturesTheTableLacksKeepTheirNames)
{
	BinaryMap m = BinaryMap::TwoSectors();
	m.sides[0].middle = "NOTHERE";
	m.sides[2].upper = "#1289"; // a number in the upper and lower fields, no texture
	m.sides[2].middle = "ELSEWHER";
	const std::string text = Convert(m);
	// The pattern runs from the heading to the closing brace, so any further key, such as an upper
	// or lower texture, would make it fail.
	EXPECT_NE(text.find("sidedef // 0\n{\nsector = 0;\ntexturemiddle = \"NOTHERE\";\n}\n"), std::string::npos) << text;
	EXPECT_NE(text.find("sidedef // 2\n{\nsector = 1;\ntexturemiddle = \"ELSEWHER\";\n}\n"), std::string::npos) << text;
}

TEST_F(BinaryTextmapOutput, ConversionCases)
{
	struct Case
	{
		const char *name;
		std::function<void(BinaryMap &)> change;
		// Runs after the text has been read back, so lines and sectors are those of the converted
		// map, while log holds the console output of the conversion.
		std::function<void(const std::string &text, const std::string &log)> check;
	};
	const Case cases[] = {
		{"412 without a destination keeps its tag",
			[](BinaryMap &m) {
				m.sectors[1].tag = 6;
				m.lines[0].special = 412;
				m.lines[0].tag = 6;
			},
			[](const std::string &, const std::string &log) {
				EXPECT_EQ(lines[0].args[0], 6);
				EXPECT_EQ(log.find("No unused tag"), std::string::npos);
				EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
			}},
		{"606 with -1 colours its own front sector",
			[](BinaryMap &m) {
				m.lines[0].special = 606;
				// 0xFFFF is -1 as a signed 16-bit number, the tag that gives this case its name.
				m.lines[0].tag = 0xFFFF;
				m.sides[0].upper = "#00FF00";
			},
			[](const std::string &, const std::string &) {
				ASSERT_NE(sectors[0].colormap, nullptr);
				// The texture name supplies no more than the six colour digits. The top byte, 0x19
				// or 25, is filled in by the conversion.
				EXPECT_EQ(sectors[0].colormap->rgba, 0x1900FF00u);
				EXPECT_EQ(sectors[1].colormap, nullptr);
				// The sector is coloured without being given a tag: its list still holds the
				// single tag 0.
				EXPECT_EQ(Tag_FGet(&sectors[0].taglist), 0);
				EXPECT_EQ(sectors[0].taglist.count, 1);
			}},
		{"301 is dropped with the executor warning", [](BinaryMap &m) { m.lines[0].special = 301; },
			[](const std::string &, const std::string &log) {
				EXPECT_EQ(lines[0].special, 0);
				EXPECT_NE(log.find("Linedef 0 is a linedef executor, which is not supported in UDMF. Use ACS instead."),
					std::string::npos);
			}},
		{"sector trigger settings are reported",
			[](BinaryMap &m) {
				m.sectors[1].special = 0x0010;
				m.sectors[1].tag = 5;
			},
			[](const std::string &, const std::string &log) {
				EXPECT_NE(log.find("Sector 1 uses a linedef executor trigger tag"), std::string::npos);
				EXPECT_NE(log.find("Sector 1 uses a linedef executor trigger effect"), std::string::npos);
				EXPECT_NE(log.find("Sector 1 uses a linedef executor trigger flag"), std::string::npos);
			}},
		{"gravity from the front floor",
			[](BinaryMap &m) {
				m.sectors[1].tag = 2;
				// The front floor's height is the setting: 500 out of 1000 gives half gravity for
				// the sector with tag 2. The ceiling is set to 600 so that it stays above the
				// floor.
				m.sectors[0].floor = 500;
				m.sectors[0].ceiling = 600;
				m.lines[0].special = 1;
				m.lines[0].tag = 2;
			},
			[](const std::string &, const std::string &log) {
				EXPECT_EQ(sectors[1].gravity, FRACUNIT / 2);
				EXPECT_NE(log.find("Linedef 0 applies custom gravity to sector 1."), std::string::npos);
			}},
	};
	for (const Case &c : cases)
	{
		// Puts the case's name into each failure message. A fatal failure in a check leaves just
		// that function, so the remaining cases still run.
		SCOPED_TRACE(c.name);
		P_UnloadLevel();
		BinaryMap m = BinaryMap::TwoSectors();
		c.change(m);
		const std::string text = Convert(m);
		const std::string convertlog = log;
		ReadBack(text);
		c.check(text, convertlog);
	}
}

TEST_F(BinaryTextmapOutput, WaypointsAreLeftOutThenAppended)
{
	const int32_t saved = mobjinfo[MT_WAYPOINT].doomednum;
	// mobjinfo is a global table, hence the saved value. The number 2001 lets the things in the
	// binary map below count as waypoints.
	mobjinfo[MT_WAYPOINT].doomednum = 2001;
	BinaryMap m = BinaryMap::TwoSectors();
	// Waypoints stand on both sides of an ordinary thing. The first text holds the ordinary one
	// alone, as thing 0; the waypoints then follow as 1 and 2, with their third field, 7 and 8, as
	// the id.
	m.things = {{16, 16, 7, 2001, 0}, {32, 64, 0, 1, 0}, {96, 96, 8, 2001, 0}};
	std::string text = Convert(m);
	EXPECT_EQ(text.find("type = 2001;"), std::string::npos);
	EXPECT_NE(text.find("thing // 0\n{\nx = 32;"), std::string::npos) << text;

	P_AppendTextmapWaypoints();
	text = ReadText(OutputPath());
	EXPECT_NE(text.find("thing // 2\n{\nid = 8;\nx = 96;"), std::string::npos) << text;
	ReadBack(text);
	ASSERT_EQ(nummapthings, 3u);
	EXPECT_EQ(mapthings[1].type, 2001);
	EXPECT_EQ(mapthings[1].tid, 7);
	EXPECT_EQ(mapthings[2].x, 96);

	// A map whose file could not be written gets no waypoints either.
	P_UnloadLevel();
	// The earlier file has to go first, since symlink() fails if the name already exists.
	std::filesystem::remove(OutputPath());
	ASSERT_EQ(symlink("/dev/full", OutputPath().c_str()), 0);
	Convert(m);
	P_AppendTextmapWaypoints();
	EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(OutputPath())));
	// Still one failure after the attempt to append, so skipping the waypoints is not counted as a
	// second one.
	EXPECT_EQ(textmapwritefailures, 1);
	mobjinfo[MT_WAYPOINT].doomednum = saved;
}

} // namespace

} // namespace unity_world_textmap_output_test
