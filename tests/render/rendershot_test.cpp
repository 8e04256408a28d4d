// The render shot run as a program on the generated data with no display: the
// PNG it writes, and the command lines it refuses.
#include <gtest/gtest.h>

#include <png.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "process_helpers.h"
#include "support/png_read.h"

namespace unity_render_rendershot_test
{

namespace
{

class RenderShot : public ::testing::Test
{
protected:
	ProgramRun Run(const std::vector<std::string> &args)
	{
		return run_program({args, home_.path().string(), "", "", YRVO_RENDERSHOT_PATH});
	}
	std::string Out(const char *name) const { return (out_.path() / name).string(); }

	TempDir home_, out_;
};

int ExitCode(const ProgramRun &run)
{
	return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
}

TEST_F(RenderShot, MapOneFromPlayerOnesStartIsAFullIndexedPicture)
{
	const std::string png = Out("map01.png");
	const ProgramRun run = Run({"-width", "322", "-height", "200", "-tics", "2", "MAP01", png});
	ASSERT_EQ(ExitCode(run), 0) << run.output;
	PngImage image;
	ASSERT_TRUE(ReadPng(png, image));
	EXPECT_EQ(image.width, 322u);
	EXPECT_EQ(image.height, 200u);
	ASSERT_EQ(image.colortype, PNG_COLOR_TYPE_PALETTE);
	EXPECT_EQ(image.palette.size(), 256u);
	const std::set<uint8_t> indices(image.pixels.begin(), image.pixels.end());
	EXPECT_GT(indices.size(), 8u) << "one flat colour or nearly";
	// From the chase camera the track fills the bottom row and walls or sky the top one.
	const std::set<uint8_t> top(image.pixels.begin(), image.pixels.begin() + image.width);
	const std::set<uint8_t> bottom(image.pixels.end() - image.width, image.pixels.end());
	EXPECT_NE(top, bottom);
}

// The game moves into its data folder as it starts; a relative picture path
// still names the folder the tool was started in.
TEST_F(RenderShot, ARelativePicturePathIsTheCallersFolder)
{
	std::filesystem::create_directory(out_.path() / "sub");
	for (const char *name : {"here.png", "sub/there.png"})
	{
		SCOPED_TRACE(name);
		const ProgramRun run = run_program(
			{{"-tics", "1", "MAP01", name}, home_.path().string(), out_.path().string(), "", YRVO_RENDERSHOT_PATH});
		ASSERT_EQ(ExitCode(run), 0) << run.output;
		PngImage image;
		EXPECT_TRUE(ReadPng(Out(name), image)) << "not written in the caller's folder";
		EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(YRVO_DATA_DIR) / name));
	}
}

TEST_F(RenderShot, TheSameRunWritesTheSamePicture)
{
	const std::string first = Out("a.png"), second = Out("b.png");
	// The item boxes bob from the level's seed, new in every run: they are hidden.
	const ProgramRun firstrun = Run({"-tics", "3", "+cheats", "On", "+drawpickups", "No", "MAP01", first});
	ASSERT_EQ(ExitCode(firstrun), 0) << firstrun.output;
	const ProgramRun secondrun = Run({"-tics", "3", "+cheats", "On", "+drawpickups", "No", "MAP01", second});
	ASSERT_EQ(ExitCode(secondrun), 0) << secondrun.output;
	PngImage a, b;
	ASSERT_TRUE(ReadPng(first, a));
	ASSERT_TRUE(ReadPng(second, b));
	EXPECT_EQ(a.pixels, b.pixels);
}

// MAP01 in two views: the same picture from the worker pool, from the pool
// with the parallel software renderer off, and from a game without the pool.
TEST_F(RenderShot, OneThreadDrawsThePoolsPicture)
{
	// The item boxes bob from the level's seed, new in every run: they are hidden.
	const std::vector<std::string> shot = {"-width", "640", "-height", "400", "-splitscreen", "2", "-tics", "3",
		"+cheats", "On", "+drawpickups", "No"};
	struct Case
	{
		const char *name;
		std::vector<std::string> extra;
	};
	const Case cases[] = {
		{"pool.png", {}},
		{"off.png", {"+parallelsoftware", "Off"}},
		{"single.png", {"-singlethreaded"}},
	};
	std::vector<PngImage> images;
	for (const Case &c : cases)
	{
		std::vector<std::string> args = shot;
		args.insert(args.end(), c.extra.begin(), c.extra.end());
		args.insert(args.end(), {"MAP01", Out(c.name)});
		const ProgramRun run = Run(args);
		ASSERT_EQ(ExitCode(run), 0) << c.name << run.output;
		ASSERT_TRUE(ReadPng(Out(c.name), images.emplace_back())) << c.name;
	}
	EXPECT_EQ(images[1].pixels, images[0].pixels) << "parallel software Off";
	EXPECT_EQ(images[2].pixels, images[0].pixels) << "-singlethreaded";
}

// The row of item boxes across the straight ahead of the start: their
// picture's purple (the palette's ramp 11, entries 176-191, which nothing
// else on the track uses) stands in the upper half of the view, where the
// straight meets the horizon. Given another editor number the boxes are not
// placed and no purple shows.
TEST_F(RenderShot, TheItemBoxesShowAheadOfTheStart)
{
	const auto purple = [](const PngImage &image, uint32_t rows) {
		int32_t count = 0;
		for (uint32_t y = 0; y < rows; y++)
			for (uint32_t x = 0; x < image.width; x++)
			{
				const uint8_t index = image.pixels[y * image.width + x];
				count += index >= 176 && index <= 191;
			}
		return count;
	};
	const std::string boxes = Out("boxes.png"), none = Out("none.png"), vdl = Out("nobox.vdl");
	const ProgramRun boxrun = Run({"-width", "320", "-height", "200", "-tics", "2", "MAP01", boxes});
	ASSERT_EQ(ExitCode(boxrun), 0) << boxrun.output;
	{
		std::FILE *file = std::fopen(vdl.c_str(), "w");
		ASSERT_NE(file, nullptr);
		std::fputs("THING MT_RANDOMITEM\nMAPTHINGNUM = 4000\n", file);
		std::fclose(file);
	}
	const ProgramRun moved = Run({"-file", vdl, "-width", "320", "-height", "200", "-tics", "2", "MAP01", none});
	ASSERT_EQ(ExitCode(moved), 0) << moved.output;
	PngImage with, without;
	ASSERT_TRUE(ReadPng(boxes, with));
	ASSERT_TRUE(ReadPng(none, without));
	EXPECT_GT(purple(with, with.height / 2), 200) << "five boxes of 48 units, about 450 units ahead";
	EXPECT_EQ(purple(with, with.height), purple(with, with.height / 2)) << "none below the horizon";
	EXPECT_EQ(purple(without, without.height), 0);
}

int Brightness(const PngImage &image, uint32_t x, uint32_t y)
{
	const std::array<uint8_t, 3> rgb = image.Rgb(x, y);
	return rgb[0] + rgb[1] + rgb[2];
}

TEST_F(RenderShot, TheKartCastsADarkShadowOnTheRoadUnderIt)
{
	const std::string with = Out("with.png"), without = Out("without.png");
	// The item boxes bob from the level's seed, new in every run: they are hidden.
	const std::vector<std::string> shot = {"-width", "320", "-height", "200", "-tics", "2", "+cheats", "On",
		"+drawpickups", "No"};
	std::vector<std::string> args = shot;
	args.insert(args.end(), {"MAP01", with});
	const ProgramRun argsrun = Run(args);
	ASSERT_EQ(ExitCode(argsrun), 0) << argsrun.output;
	args = shot;
	args.insert(args.end(), {"+shadow", "Off", "MAP01", without});
	const ProgramRun off = Run(args);
	ASSERT_EQ(ExitCode(off), 0) << off.output;
	PngImage a, b;
	ASSERT_TRUE(ReadPng(with, a));
	ASSERT_TRUE(ReadPng(without, b));
	ASSERT_EQ(a.pixels.size(), b.pixels.size());
	// The pixels the shadows change: each darker than the same pixel without
	// them, and the most of them under the kart, in the lower middle of the
	// view the chase camera looks from.
	std::size_t changed = 0, under = 0;
	for (uint32_t y = 0; y < a.height; y++)
		for (uint32_t x = 0; x < a.width; x++)
		{
			if (a.pixels[y * a.width + x] == b.pixels[y * b.width + x])
				continue;
			changed++;
			EXPECT_LT(Brightness(a, x, y), Brightness(b, x, y)) << "at " << x << ", " << y;
			under += x >= a.width / 4 && x < a.width * 3 / 4 && y >= a.height / 2;
		}
	EXPECT_GT(changed, 50u) << "no shadow to be seen";
	EXPECT_GT(under, changed / 2);
}

TEST_F(RenderShot, WrongCommandLinesWriteNothing)
{
	struct Case
	{
		std::vector<std::string> args;
		std::string message;
	};
	const std::string png = Out("never.png");
	const std::vector<Case> cases = {
		{{png}, "usage"},
		{{"-width", "0", "MAP01", png}, "-width needs a number"},
		{{"-splitscreen", "5", "MAP01", png}, "-splitscreen needs a number"},
		{{"-tics", "MAP01", png}, "-tics needs a number"},
		{{"-bogus", "MAP01", png}, "unknown option -bogus"},
		{{"-renderer", "MAP01", png}, "-renderer needs a name"},
		{{"-renderer", "Legacy GL", "MAP01", png}, "-renderer Legacy GL needs -window"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.message);
		const ProgramRun run = Run(c.args);
		EXPECT_EQ(ExitCode(run), 2);
		EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
		EXPECT_FALSE(std::filesystem::exists(png));
	}
}

} // namespace

} // namespace unity_render_rendershot_test
