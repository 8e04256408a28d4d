// Objects as a player meets them in the legacy OpenGL mode: the real program
// on MAP01 under the X display, its window read back through the X server.
// The player's own kart stands in the start view where the software mode
// draws it (found as the pixels that change with the kart's colour), and a
// model an add-on's "models.dat" lists for the character is drawn in its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/model_builder.h"
#include "fixtures/picture_builder.h"
#include "game/game_process.h"
#include "game/game_status.h"
#include "game/readable_frame.h"
#include "hardware/frame_compare.h"
#include "temp_dir.hpp"

namespace unity_hardware_legacy_gl_sprites_display_test
{

namespace
{

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct StartView
{
	RgbFrame frame;
	std::string output;
	bool legacy_started = false;
};

bool ShowsAScreen(const RgbFrame &frame)
{
	return !frame.empty() && DistinctColours(frame) > 4;
}

// The program on MAP01, alone on the grid, its window some seconds into the
// countdown; home is the folder it runs in (a models.dat there is read).
StartView WatchStart(XSession &x, const TempDir &home, const std::string &renderer,
	const std::vector<std::string> &extra)
{
	StartView run;
	setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
	// No chat lines: the join message would show in one run and be gone in the other.
	std::vector<std::string> args = {"-skipintro", "-width", "640", "-height", "400", "-renderer", renderer, "-server",
		"-warp", "MAP01", "+showhud", "No", "+con_hudlines", "0", "+chatmode", "No"};
	args.insert(args.end(), extra.begin(), extra.end());
	// The home's last run wrote its own state there.
	std::error_code error;
	fs::remove(TestStatusPath(home.path().string()), error);
	GameProcess game(WindowedGame(home, args));
	const unsigned long window = WaitForWindow(x, game, Scaled(40s));
	if (window)
	{
		WatchWindow(x, window, game, Scaled(40s), ShowsAScreen);
		// Once the game says the title card is gone, two seconds on: the kart waits on the grid. On a loaded machine
		// the window may still show the intro's camera, so the view is taken once two captures a second apart agree.
		WaitForGameStatus(TestStatusPath(home.path().string()), Scaled(40s),
			[](const GameStatus &status) { return status.leveltime >= 2 * 35 && !status.CardShown(); });
		run.frame = yrvo::test::framecompare::SettledView(x, window);
	}
	run.output = game.output();
	run.legacy_started = run.output.find("HWR_Startup()...") != std::string::npos &&
		run.output.find("Falling back") == std::string::npos;
	return run;
}

struct Box
{
	int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
	std::size_t pixels = 0;
	void Add(int x, int y)
	{
		left = std::min(left, x), right = std::max(right, x);
		top = std::min(top, y), bottom = std::max(bottom, y);
		pixels++;
	}
	int CentreX() const { return (left + right) / 2; }
	int CentreY() const { return (top + bottom) / 2; }
};

// Where two frames of the same view differ by more than 48 levels in a channel.
Box Difference(const RgbFrame &a, const RgbFrame &b)
{
	Box box;
	if (a.width != b.width || a.height != b.height)
		return box;
	// Away from the edges, where the HUD's corner icons stand.
	for (int y = a.height / 8; y < a.height * 7 / 8; y++)
		for (int x = a.width / 8; x < a.width * 7 / 8; x++)
		{
			const uint8_t *p = a.at(x, y), *q = b.at(x, y);
			if (std::abs(p[0] - q[0]) > 48 || std::abs(p[1] - q[1]) > 48 || std::abs(p[2] - q[2]) > 48)
				box.Add(x, y);
		}
	return box;
}

// The kart of the start view: what changes when its colour does (the item
// boxes, which bob between runs, hidden). The legacy view shears as the
// software one does ("gr_shearing"), rather than pitching the camera.
Box Kart(XSession &x, const std::string &renderer, StartView *first)
{
	TempDir home;
	*first = WatchStart(x, home, renderer,
		{"+cheats", "On", "+drawpickups", "No", "+gr_shearing", "On", "+color", "Red"});
	const StartView blue = WatchStart(x, home, renderer,
		{"+cheats", "On", "+drawpickups", "No", "+gr_shearing", "On", "+color", "Blue"});
	return Difference(first->frame, blue.frame);
}

// The pixels of the default character's kart, seen from behind as the start
// view sees it, that take the player's colour: the data set's picture, its
// colours matched against the palette's ramp the player's colour replaces
// (entries 96 to 111).
std::size_t ColouredPixelsOfTheKartsBack()
{
	const std::string palette = UnzipEntry(std::string(YRVO_DATA_DIR) + "/bios.pk3", "PLAYPAL");
	const DataPicture back = ReadDataPicture(YRVO_DATA_DIR, "chars", "Skins/bolzan/STINA5");
	constexpr int kRecolourFirst = 96, kRecolourCount = 16;
	if (palette.size() < 768)
		return 0;
	std::size_t count = 0;
	for (const auto &pixel : back.pixels)
	{
		bool coloured = false;
		for (int index = kRecolourFirst; index < kRecolourFirst + kRecolourCount && pixel[3]; index++)
			coloured |= static_cast<uint8_t>(palette[index * 3]) == pixel[0] &&
				static_cast<uint8_t>(palette[index * 3 + 1]) == pixel[1] &&
				static_cast<uint8_t>(palette[index * 3 + 2]) == pixel[2];
		count += coloured;
	}
	return count;
}

TEST(TheLegacyRendererShowsObjects, TheKartStandsInTheStartViewWhereTheSoftwareModeDrawsIt)
{
	XSession x;
	if (!x.ok())
		GTEST_SKIP() << "no X display with the XTest extension";
	StartView legacy, software;
	const Box gl = Kart(x, "Legacy GL", &legacy);
	if (!legacy.legacy_started)
		GTEST_SKIP() << "no OpenGL context for the legacy renderer:\n" << legacy.output;
	const Box soft = Kart(x, "Software", &software);
	ASSERT_FALSE(legacy.frame.empty()) << legacy.output;
	KeepFrameIn(YRVO_PLAYTEST_DIR, legacy.frame, "legacy-start-kart.png");
	KeepFrameIn(YRVO_PLAYTEST_DIR, software.frame, "software-start-kart.png");
	// The window doubles the view, and the kart on the grid stands near enough to be drawn no smaller than its
	// picture: its coloured pixels at least.
	const std::size_t coloured = ColouredPixelsOfTheKartsBack();
	ASSERT_GT(coloured, 40u) << "the data set's kart shows the player's colour from behind";
	ASSERT_GT(soft.pixels, coloured) << "the software mode shows the kart";
	EXPECT_GT(gl.pixels, soft.pixels / 2) << "the legacy window shows the kart; see " << YRVO_PLAYTEST_DIR;
	EXPECT_LT(gl.pixels, soft.pixels * 2);
	EXPECT_NEAR(gl.CentreX(), soft.CentreX(), legacy.frame.width / 20);
	EXPECT_NEAR(gl.CentreY(), soft.CentreY(), legacy.frame.height / 20);
	EXPECT_NEAR(gl.right - gl.left, soft.right - soft.left, legacy.frame.width / 20) << "the same width";
}

// A tetrahedron of side 64 in one solid colour, listed for the default
// character in the program's home folder under the given home.
void WriteModelAddOn(const fs::path &given)
{
	const fs::path home = given / "quelvarine";
	fs::create_directories(home / "models");
	const yrvo::fixtures::ModelMesh mesh = yrvo::fixtures::Tetrahedron({"SPR2_STIN"}, 16);
	yrvo::fixtures::PngPicture picture{8, 8, yrvo::fixtures::PngPicture::Kind::kRgba, 8, {}, {}, {}, {}};
	for (int i = 0; i < 64; i++)
		picture.pixels.insert(picture.pixels.end(), {0, 255, 255, 255});
	auto write = [](const fs::path &path, const yrvo::fixtures::Bytes &bytes) {
		std::ofstream out(path, std::ios::binary);
		out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
	};
	write(home / "models" / "kart.md2", yrvo::fixtures::Md2File(mesh));
	write(home / "models" / "kart.png", yrvo::fixtures::PngFile(picture));
	std::ofstream(home / "models.dat") << "PLAYERbolzan kart.md2 4.0 0.0\n";
}

// Pixels in the lower middle of the view (where the kart waits) whose green
// and blue stand far above their red: the model's cyan, however lit.
std::size_t Cyan(const RgbFrame &frame)
{
	std::size_t count = 0;
	for (int y = frame.height / 2; y < frame.height * 7 / 8; y++)
		for (int x = frame.width / 4; x < frame.width * 3 / 4; x++)
		{
			const uint8_t *p = frame.at(x, y);
			count += p[1] > 2 * p[0] + 40 && p[2] > 2 * p[0] + 40;
		}
	return count;
}

TEST(TheLegacyRendererShowsObjects, AModelListedByAnAddOnTakesTheKartsPlace)
{
	XSession x;
	if (!x.ok())
		GTEST_SKIP() << "no X display with the XTest extension";
	TempDir plain, listed;
	const StartView sprite = WatchStart(x, plain, "Legacy GL", {});
	if (!sprite.legacy_started)
		GTEST_SKIP() << "no OpenGL context for the legacy renderer:\n" << sprite.output;
	WriteModelAddOn(listed.path());
	const StartView model = WatchStart(x, listed, "Legacy GL", {});
	ASSERT_FALSE(model.frame.empty()) << model.output;
	KeepFrameIn(YRVO_PLAYTEST_DIR, model.frame, "legacy-start-model.png");
	const StartView off = WatchStart(x, listed, "Legacy GL", {"+gr_models", "Off"});
	const std::size_t before = Cyan(sprite.frame), after = Cyan(model.frame);
	EXPECT_GT(after, before + 200) << "the model's colour shows; see " << YRVO_PLAYTEST_DIR
								   << "/legacy-start-model.png\n"
								   << model.output;
	EXPECT_LT(Cyan(off.frame), before + 50) << "with gr_models off the sprite is back";
}

} // namespace

} // namespace unity_hardware_legacy_gl_sprites_display_test
