// Screenshots as a player takes them: the real program on the X display,
// racing on MAP01 with the software and the legacy OpenGL renderer, F8
// pressed through the X server; the file in the home's screenshot folder
// passes pngcheck and shows what the window shows.
#include <gtest/gtest.h>

#include <png.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/game_process.h"
#include "game/x_session.h"
#include "media/program_window.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_media_screenshot_display_test
{

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

RgbFrame ReadPng(const std::filesystem::path &path)
{
	RgbFrame frame;
	std::FILE *file = std::fopen(path.c_str(), "rb");
	if (!file)
		return frame;
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	if (setjmp(png_jmpbuf(png)) == 0)
	{
		png_init_io(png, file);
		png_read_info(png, info);
		frame.width = static_cast<int>(png_get_image_width(png, info));
		frame.height = static_cast<int>(png_get_image_height(png, info));
		frame.rgb.resize(static_cast<std::size_t>(frame.width) * frame.height * 3);
		for (int y = 0; y < frame.height; y++)
			png_read_row(png, frame.rgb.data() + static_cast<std::size_t>(y) * frame.width * 3, nullptr);
	}
	png_destroy_read_struct(&png, &info, nullptr);
	std::fclose(file);
	return frame;
}

// The share of pixels more than two levels apart in any channel.
double Differing(const RgbFrame &a, const RgbFrame &b)
{
	std::size_t off = 0;
	for (std::size_t i = 0; i < a.rgb.size(); i += 3)
		off += std::abs(a.rgb[i] - b.rgb[i]) > 2 || std::abs(a.rgb[i + 1] - b.rgb[i + 1]) > 2 ||
			std::abs(a.rgb[i + 2] - b.rgb[i + 2]) > 2;
	return static_cast<double>(off) / static_cast<double>(a.rgb.size() / 3);
}

// The window once three read-backs half a second apart mostly agree: the
// title card and the intro's camera, which change most of the view between
// two, are past (the race's own motion changes a tenth of it).
void WaitForSettledView(XSession &x, unsigned long window)
{
	RgbFrame last = x.Capture(window);
	int agreeing = 0;
	for (const auto end = Clock::now() + Scaled(40s); agreeing < 2 && Clock::now() < end;)
	{
		std::this_thread::sleep_for(500ms);
		RgbFrame next = x.Capture(window);
		const bool close = !next.empty() && next.width == last.width && next.height == last.height &&
			DistinctColours(next) > 16 && Differing(next, last) < 0.15;
		agreeing = close ? agreeing + 1 : 0;
		last = std::move(next);
	}
}

struct Renderer
{
	const char *name;
	std::vector<std::string> options;
	bool legacy = false;
};

class ThePlayerTakesAScreenshot : public testing::TestWithParam<Renderer>
{
};

TEST_P(ThePlayerTakesAScreenshot, F8WritesThePngOfWhatTheWindowShows)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
	TempDir home;
	const std::filesystem::path folder = home.path() / "quelvarine";
	std::filesystem::create_directories(folder);
	std::vector<std::string> args = {"-skipintro", "-width", "640", "-height", "400", "-warp", "MAP01"};
	args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
	const ProgramWindow program = StartWithWindow(x, WindowedGame(home, args, folder));
	ASSERT_GT(program.pid, 0);
	const unsigned long window = program.window;
	ASSERT_NE(window, 0u) << "no window appeared";
	WaitForSettledView(x, window);
	const std::filesystem::path shot = folder / "media" / "screenshots" / "quelvarine0000.png";
	for (const auto end = Clock::now() + Scaled(15s); !std::filesystem::exists(shot) && Clock::now() < end;)
	{
		x.Tap("F8");
		for (const auto wait = Clock::now() + Scaled(1s); !std::filesystem::exists(shot) && Clock::now() < wait;)
			std::this_thread::sleep_for(30ms);
	}
	const RgbFrame window_frame = x.Capture(window);
	x.Close(window);
	const ProgramRun run = finish_program(program.pid, program.output_fd);
	ASSERT_TRUE(std::filesystem::exists(shot)) << "F8 wrote no screenshot\n" << run.output;
	EXPECT_NE(run.output.find("Screen shot quelvarine0000.png saved in"), std::string::npos) << run.output;
	if (GetParam().legacy)
	{
		ASSERT_NE(run.output.find("HWR_Startup()..."), std::string::npos) << run.output;
		ASSERT_EQ(run.output.find("Falling back"), std::string::npos) << "the legacy renderer ran\n" << run.output;
	}

	const ProgramRun check = run_program({{"-q", shot.string()}, "", "", "", "/usr/bin/pngcheck"});
	EXPECT_TRUE(WIFEXITED(check.status) && WEXITSTATUS(check.status) == 0) << check.output;

	const RgbFrame picture = ReadPng(shot);
	ASSERT_FALSE(picture.empty());
	ASSERT_FALSE(window_frame.empty());
	ASSERT_EQ(picture.width, window_frame.width);
	ASSERT_EQ(picture.height, window_frame.height);
	// The race goes on between the shot and the read-back (the karts and the camera move): most of the
	// picture is the same, where a picture upside down, shifted or of other colours would match almost nowhere.
	EXPECT_LT(Differing(picture, window_frame), 0.25) << "the screenshot shows what the window shows";
}

INSTANTIATE_TEST_SUITE_P(Renderers, ThePlayerTakesAScreenshot,
	testing::Values(Renderer{"Software", {}}, Renderer{"LegacyGL", {"-renderer", "Legacy GL"}, true}),
	[](const testing::TestParamInfo<Renderer> &info) { return std::string(info.param.name); });

} // namespace

} // namespace unity_media_screenshot_display_test
