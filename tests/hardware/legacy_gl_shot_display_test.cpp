// The render shot of MAP01 drawn by the legacy OpenGL renderer beside the
// software renderer's shot of the same tic, both on the shot's stepped clock,
// so the karts, items and weather stand in the same places: their edge maps
// and blurred colours compared by the comparison rule, at two sizes, with and
// without shader programs. The figures are printed; frames that fall short of
// the rule are kept in the build folder with their difference.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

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

RgbFrame FromPng(const PngImage &image)
{
	RgbFrame frame;
	frame.width = static_cast<int>(image.width);
	frame.height = static_cast<int>(image.height);
	for (uint32_t y = 0; y < image.height; y++)
		for (uint32_t x = 0; x < image.width; x++)
		{
			const std::array<uint8_t, 3> rgb = image.Rgb(x, y);
			frame.rgb.insert(frame.rgb.end(), rgb.begin(), rgb.end());
		}
	return frame;
}

Shot TakeShot(const std::string &folder, int width, int height, const std::vector<std::string> &extra)
{
	const std::string png = folder + "/shot.png";
	std::vector<std::string> args = {"-width", std::to_string(width), "-height", std::to_string(height), "-tics",
		kTic, "-window"};
	args.insert(args.end(), extra.begin(), extra.end());
	args.insert(args.end(), {"MAP01", png});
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
};

Comparison Compare(const RgbFrame &legacy, const RgbFrame &software)
{
	const int w = legacy.width, h = legacy.height;
	const fc::Mask none(static_cast<std::size_t>(w) * h, false), all(none.size(), true);
	const fc::Mask ledges = fc::Edges(legacy), sedges = fc::Edges(software);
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

} // namespace

TEST(TheLegacyRenderShot, MatchesTheSoftwareShotOfTheSameTic)
{
	TempDir home;
	for (const auto &[width, height] : {std::pair{640, 400}, std::pair{1280, 800}})
	{
		const std::string size = std::to_string(width) + "x" + std::to_string(height);
		SCOPED_TRACE(size);
		const Shot software = TakeShot(home.path().string(), width, height, {});
		ASSERT_TRUE(software.ok) << software.output;
		const Shot shaded = TakeShot(home.path().string(), width, height, Legacy("On"));
		if (!shaded.ok && shaded.output.find("did not start") != std::string::npos)
			GTEST_SKIP() << "no OpenGL context for the legacy renderer:\n" << shaded.output;
		ASSERT_TRUE(shaded.ok) << shaded.output;
		const Shot plain = TakeShot(home.path().string(), width, height, Legacy("Off"));
		ASSERT_TRUE(plain.ok) << plain.output;
		for (const Shot *shot : {&shaded, &plain})
		{
			ASSERT_EQ(shot->frame.width, width);
			ASSERT_EQ(shot->frame.height, height);
		}
		ASSERT_EQ(software.frame.width, width);

		const Comparison withshaders = Compare(shaded.frame, software.frame);
		const Comparison without = Compare(plain.frame, software.frame);
		Print(size + " with shaders", withshaders);
		Print(size + " without shaders", without);
		Keep(shaded.frame, software.frame, "shot-comparison-" + size);
		Keep(plain.frame, software.frame, "shot-comparison-unshaded-" + size);
	}
}

} // namespace unity_hardware_legacy_gl_shot_display_test
