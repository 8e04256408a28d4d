// The render shot of a level (MAP01, and an add-on level with a fence, 3D
// floors and a slope) drawn by the legacy OpenGL renderer beside the software
// renderer's shot of the same tic, both on the shot's stepped clock,
// so the karts, items and weather stand in the same places: their edge maps
// and blurred colours compared by the comparison rule, at two sizes, with and
// without shader programs (held to the rule with them; without them the
// figures are only printed). Frames that fall short of the rule are kept in
// the build folder with their difference.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "fixtures/node_writer.h"
#include "fixtures/picture_builder.h"
#include "hardware/frame_compare.h"
#include "process_helpers.h"
#include "support/png_read.h"

namespace unity_hardware_legacy_gl_shot_display_test
{

namespace
{

namespace fc = yrvo::test::framecompare;

// Past the level's title card, in the countdown.
constexpr const char *kTic = "150";

struct Shot
{
	RgbFrame frame;
	std::string output;
	bool ok = false;
};

// The level to shoot: its map and the add-ons it comes in.
struct Level
{
	std::string map;
	std::vector<std::string> files;
	std::vector<std::string> commands = {};
};

Shot TakeShot(const std::string &folder, const Level &level, int width, int height,
	const std::vector<std::string> &extra)
{
	const std::string png = folder + "/shot.png";
	std::vector<std::string> args = {"-width", std::to_string(width), "-height", std::to_string(height), "-tics", kTic,
		"-window"};
	if (!level.files.empty())
	{
		args.push_back("-file");
		args.insert(args.end(), level.files.begin(), level.files.end());
	}
	args.insert(args.end(), extra.begin(), extra.end());
	args.insert(args.end(), level.commands.begin(), level.commands.end());
	args.insert(args.end(), {level.map, png});
	setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
	const ProgramRun run = run_program({args, folder, "", "", YRVO_RENDERSHOT_PATH, true});
	Shot shot;
	shot.output = run.output;
	PngImage image;
	shot.ok = WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0 && ReadPng(png, image);
	if (shot.ok)
		shot.frame = FromPng(image);
	std::remove(png.c_str());
	return shot;
}

struct Comparison
{
	double legacyfound, softwarefound;
	fc::ColourDifference colour;

	bool GeometryHolds() const { return legacyfound >= 0.9 && softwarefound >= 0.9; }
	bool ColourHolds(bool shaders) const
	{
		return shaders ? colour.Worst() <= 10.0 && colour.within >= 0.95 : colour.Worst() <= 24.0;
	}
};

Comparison Compare(const RgbFrame &legacy, const RgbFrame &software)
{
	const int w = legacy.width, h = legacy.height;
	const fc::Mask none(static_cast<std::size_t>(w) * h, false), all(none.size(), true);
	const fc::Mask ledges = fc::Edges(legacy, fc::kGeometryEdge), sedges = fc::Edges(software, fc::kGeometryEdge);
	return {fc::EdgesFound(ledges, sedges, none, w, h), fc::EdgesFound(sedges, ledges, none, w, h),
		fc::Difference(fc::Blurred(legacy), fc::Blurred(software), all)};
}

void Print(const std::string &what, const Comparison &c)
{
	std::printf("legacy shot against software shot %s: edges %.3f and %.3f found, colour mean %.2f/%.2f/%.2f, %.3f "
				"within 32\n",
		what.c_str(), c.legacyfound, c.softwarefound, c.colour.mean[0], c.colour.mean[1], c.colour.mean[2],
		c.colour.within);
}

void Keep(const RgbFrame &legacy, const RgbFrame &software, const std::string &name)
{
	KeepFrameIn(YRVO_PLAYTEST_DIR, legacy, name + "-legacy.png");
	KeepFrameIn(YRVO_PLAYTEST_DIR, software, name + "-software.png");
	KeepFrameIn(YRVO_PLAYTEST_DIR, fc::DifferenceFrame(legacy, software), name + "-difference.png");
}

const std::vector<std::string> kLegacy = {"-renderer", "Legacy GL", "+gr_skydome", "Off", "+gr_shearing", "On",
	"+gr_filtermode", "Nearest"};

std::vector<std::string> Legacy(const char *shaders)
{
	std::vector<std::string> args = kLegacy;
	args.insert(args.end(), {"+gr_shaders", shaders});
	return args;
}

// The shapes of the level's wall pictures.
enum class Pattern
{
	solid,
	bars,    // four texels wide with gaps between them
	squares, // of 16 texels, the second index in every other one
};

// A wall picture in the base palette's greys (its first 32 entries), whose 32 shades the software mode's light
// tables keep close, where its colour ramps of 16 shades round a darkened colour by up to 30 levels.
yrvo::fixtures::Bytes WallPicture(uint8_t index, Pattern pattern, uint8_t other = 0)
{
	yrvo::fixtures::IndexedPicture picture{64, 64, 0, 0, {}};
	picture.pixels.resize(64 * 64);
	for (int32_t y = 0; y < 64; y++)
		for (int32_t x = 0; x < 64; x++)
		{
			int16_t texel = index;
			if (pattern == Pattern::bars && x % 8 >= 4 && y % 32 >= 4)
				texel = -1;
			else if (pattern == Pattern::squares && (x / 16 + y / 16) % 2)
				texel = other;
			picture.at(x, y) = texel;
		}
	return yrvo::fixtures::PatchLump(picture);
}

// An add-on race level of six rooms in a row along x, seen from the eyes of a player starting in room 2 looking
// east. Rooms 0 and 1 are control rooms behind the view: room 0 lends a translucent slab from 16 to 32 to room 3,
// room 1 a fog from floor to ceiling to room 5. Two rings float in room 3 over their shadows, a fence between
// rooms 3 and 4, and room 4's floor slopes up from it. With sky, rooms 3 to 5 are open to the sky.
std::string WriteShowcaseLevel(const TempDir &folder, bool sky = false)
{
	using Q = TextmapWriter;
	yrvo::fixtures::RoomMap row = yrvo::fixtures::ShowcaseRow();
	TextmapWriter &text = row.text;
	for (std::size_t room = 0; room < 6; room++)
		text.Set("sector", room, "lightlevel", "176").Set("sector", room, "textureceiling", Q::Quote("FLOOR1"));
	text.Set("sector", 1, "heightceiling", "128");
	if (sky)
		for (std::size_t room = 3; room < 6; room++)
			text.Set("sector", room, "textureceiling", Q::Quote("F_SKY1"));
	text.Block("thing", {{"type", "1"}, {"x", "300"}, {"y", "64"}, {"angle", "0"}});
	for (const auto &[x, y] : {std::pair{"440", "40"}, std::pair{"490", "90"}}) // two rings over their shadows
		text.Block("thing", {{"type", "300"}, {"x", x}, {"y", y}});

	yrvo::fixtures::LevelPk3 level;
	level.map = "SHOWROOM";
	level.extras = false; // the base palette
	level.headerkeys = "TYPEOFLEVEL = Race\n";
	level.text = text;
	level.nodes = row.nodes;
	level.files = {{"Textures/FENCE.lmp", WallPicture(12, Pattern::bars)},
		{"Textures/STEP.lmp", WallPicture(24, Pattern::solid)},
		{"Textures/WALL.lmp", WallPicture(4, Pattern::squares, 20)}};
	const std::string path = folder.file(sky ? "skyroom.pk3" : "showroom.pk3");
	yrvo::fixtures::WriteBytes(path, level.Build());
	return path;
}

// Shoots the level with both renderers at 640 x 400 and 1280 x 800 and holds the legacy shots to the rule.
void CompareShots(const TempDir &home, const Level &level, const std::string &name)
{
	for (const auto &[width, height] : {std::pair{640, 400}, std::pair{1280, 800}})
	{
		const std::string size = std::to_string(width) + "x" + std::to_string(height);
		SCOPED_TRACE(name + " " + size);
		const Shot software = TakeShot(home.path().string(), level, width, height, {});
		ASSERT_TRUE(software.ok) << software.output;
		const Shot shaded = TakeShot(home.path().string(), level, width, height, Legacy("On"));
		if (!shaded.ok && shaded.output.find("did not start") != std::string::npos)
			GTEST_SKIP() << "no OpenGL context for the legacy renderer:\n" << shaded.output;
		ASSERT_TRUE(shaded.ok) << shaded.output;
		const Shot plain = TakeShot(home.path().string(), level, width, height, Legacy("Off"));
		ASSERT_TRUE(plain.ok) << plain.output;
		for (const Shot *shot : {&software, &shaded, &plain})
		{
			ASSERT_EQ(shot->frame.width, width);
			ASSERT_EQ(shot->frame.height, height);
		}

		const Comparison withshaders = Compare(shaded.frame, software.frame);
		const Comparison without = Compare(plain.frame, software.frame);
		Print(name + " " + size + " with shaders", withshaders);
		Print(name + " " + size + " without shaders", without);
		EXPECT_TRUE(withshaders.GeometryHolds()) << "with shaders, each frame's edges in the other";
		EXPECT_TRUE(withshaders.ColourHolds(true)) << "with shaders, the colours";
		// Without shader programs a surface has one light at every distance (the colour of its light level),
		// where the software mode brightens what is near and bands its floors by distance (the bands' edges
		// too): those figures are printed and their frames kept, not held to the rule.
		if (::testing::Test::HasFailure())
			Keep(shaded.frame, software.frame, "shot-" + name + "-" + size);
		if (!without.GeometryHolds() || !without.ColourHolds(false))
			Keep(plain.frame, software.frame, "shot-" + name + "-unshaded-" + size);
	}
}

} // namespace

TEST(TheLegacyRenderShot, OfMap01MatchesTheSoftwareShotOfTheSameTic)
{
	TempDir home;
	CompareShots(home, {"MAP01", {}}, "map01");
}

TEST(TheLegacyRenderShot, OfAFenceTranslucentAndFogFloorsAndASlopeMatchesTheSoftwareShot)
{
	TempDir home;
	CompareShots(home, {"SHOWROOM", {WriteShowcaseLevel(home)}, {"+chasecam", "Off"}}, "showroom");
}

// The rooms ahead open to the sky: the flat sky shows where the software mode draws its sky.
TEST(TheLegacyRenderShot, OfTheFixtureLevelUnderTheSkyMatchesTheSoftwareShot)
{
	TempDir home;
	CompareShots(home, {"SHOWROOM", {WriteShowcaseLevel(home, true)}, {"+chasecam", "Off"}}, "skyroom");
}

} // namespace unity_hardware_legacy_gl_shot_display_test
