// The render shot run as a program on the generated data with no display: the
// PNG it writes, and the command lines it refuses.
#include <gtest/gtest.h>

#include <png.h>

#include <sys/wait.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "process_helpers.h"
#include "support/png_read.h"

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

TEST_F(RenderShot, TheSameRunWritesTheSamePicture)
{
	const std::string first = Out("a.png"), second = Out("b.png");
	ASSERT_EQ(ExitCode(Run({"-tics", "3", "MAP01", first})), 0);
	ASSERT_EQ(ExitCode(Run({"-tics", "3", "MAP01", second})), 0);
	PngImage a, b;
	ASSERT_TRUE(ReadPng(first, a));
	ASSERT_TRUE(ReadPng(second, b));
	EXPECT_EQ(a.pixels, b.pixels);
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
