// Screenshots and movie modes: the numbered names and their folders, the PNG
// writer with its text chunks (read back by libpng), the mode machine and its
// messages, the tic gates, a write that fails part way, and the animated PNG's
// frames and delays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/build_info.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "core/i_time.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "hardware/fake_driver.h"
#include "hardware/legacy_mode.h"
#include "media/m_anigif.h"
#include "media/m_apng.h"
#include "media/m_avrecorder.h"
#include "media/m_screenshot.h"
#include "menus/k_menu.h"
#include "screen/screen.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "resources/picture_test_util.h"
#include "support/engine_states.h"
#include "support/test_world.h"
#include "temp_dir.hpp"
#include "resources/p_mapheader.h"

namespace unity_media_m_screenshot_test
{

namespace
{

using testing::HasSubstr;
using testing::Not;

class Media : public TestWorld
{
protected:
	// Points the home folder at a temporary one, so screenshots and movies never land in the
	// user's own. The software renderer is chosen because M_StartMovie refuses to run under
	// render_none.
	Media()
	{
		std::memcpy(saved_home_, yrvohome, sizeof saved_home_);
		std::snprintf(yrvohome, sizeof yrvohome, "%s", home_.path().c_str());
		saved_rendermode_ = rendermode;
		rendermode = render_soft;
		saved_time_ = g_time.time;
	}
	// The capture is reset first, while the home folder, clock and renderer are still the test's
	// own; the old values come back afterwards. home_ outlives this body, so an open movie can
	// still be closed in its folder.
	~Media() override
	{
		M_ResetCapture();
		g_time.time = saved_time_;
		rendermode = saved_rendermode_;
		std::memcpy(yrvohome, saved_home_, sizeof yrvohome);
	}

	std::filesystem::path Folder(const char *kind) const { return home_.path() / "media" / kind; }
	static void Touch(const std::filesystem::path &file) { std::ofstream(file) << "x"; }
	// A frame of vid's size whose pixels are a function of their place.
	static std::vector<uint8_t> Frame(uint8_t seed)
	{
		// Sized from vid at the time of the call, three bytes a pixel, which is what M_SaveFrame
		// and M_DoScreenShot are given along with the same width and height.
		std::vector<uint8_t> rgb(static_cast<std::size_t>(vid.width) * vid.height * 3);
		// The three channels of a pixel share one value, its index modulo 251 plus the seed,
		// wrapped to a byte. With seed 7, pixel 250 gives 257 and is stored as 1. Different seeds
		// give different frames.
		for (std::size_t i = 0; i < rgb.size(); i++)
			rgb[i] = static_cast<uint8_t>(i / 3 % 251 + seed);
		return rgb;
	}

	picturetest::ScopedTestPalette palette_;
	TempDir home_;
	char saved_home_[sizeof yrvohome];
	rendermode_t saved_rendermode_ = render_soft;
	uint32_t saved_time_ = 0;
};

TEST_F(Media, NumberedNamesTakeTheFirstFreeSlot)
{
	const std::filesystem::path folder = home_.path();
	// The result is a bare file name without its folder, so callers have to join the two
	// themselves.
	EXPECT_STREQ(Newsnapshotfile(folder.c_str(), "png"), "quelvarine0000.png");
	for (int slot = 0; slot < 5; slot++)
		Touch(folder / ("quelvarine000" + std::to_string(slot) + ".png"));
	EXPECT_STREQ(Newsnapshotfile(folder.c_str(), "png"), "quelvarine0005.png");
	EXPECT_STREQ(Newsnapshotfile(folder.c_str(), "webm"), "quelvarine0000.webm") << "each extension counts alone";
	char name[32];
	// Together with the five files above this fills slots 0 to 9999, the whole range four digits
	// can name; the next call then has no name to give and returns null.
	for (int slot = 5; slot < 10000; slot++)
	{
		std::snprintf(name, sizeof name, "quelvarine%04d.png", slot);
		Touch(folder / name);
	}
	EXPECT_EQ(Newsnapshotfile(folder.c_str(), "png"), nullptr);

	const std::string printed = yrvo::test::Captured([&] {
		std::snprintf(yrvohome, sizeof yrvohome, "%s", folder.c_str());
		std::filesystem::create_directories(folder / "media" / "screenshots");
		for (int slot = 0; slot < 10000; slot++)
		{
			std::snprintf(name, sizeof name, "quelvarine%04d.png", slot);
			// The full set is moved into the folder that M_DoScreenShot writes to, so the same ten
			// thousand files serve both checks.
			std::filesystem::rename(folder / name, folder / "media" / "screenshots" / name);
		}
		const std::vector<uint8_t> rgb = Frame(0);
		M_DoScreenShot(vid.width, vid.height, rgb.data());
	});
	EXPECT_THAT(printed, HasSubstr("(all 10000 slots used!)"));
}

// Reads a PNG back through libpng: its size, RGB rows and text chunks.
struct ReadPng
{
	// Stays false if the file can't be opened or libpng reports an error, so tests check it before
	// looking at the other fields.
	bool ok = false;
	uint32_t width = 0, height = 0;
	std::vector<uint8_t> rgb;
	std::map<std::string, std::string> texts;
	// One entry for each text chunk, in file order. A repeated key would overwrite its text in the
	// map but still add an entry here.
	std::vector<int> compressions;
};

ReadPng Read(const std::filesystem::path &path)
{
	ReadPng result;
	std::FILE *file = std::fopen(path.c_str(), "rb");
	if (!file)
		return result;
	// With no error handlers given, libpng reports an error by jumping back to the setjmp below.
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	// The direct call returns 0 and reading goes on. After an error setjmp returns again with a
	// nonzero value, the block is skipped, and the clean-up below still runs with ok false.
	if (setjmp(png_jmpbuf(png)) == 0)
	{
		png_init_io(png, file);
		png_read_info(png, info);
		result.width = png_get_image_width(png, info);
		result.height = png_get_image_height(png, info);
		// Three bytes a pixel fits RGB files. The palette form has one byte a pixel and is read by
		// its own test.
		result.rgb.resize(static_cast<std::size_t>(result.width) * result.height * 3);
		for (uint32_t y = 0; y < result.height; y++)
			png_read_row(png, result.rgb.data() + static_cast<std::size_t>(y) * result.width * 3, nullptr);
		// Text chunks may stand after the image data, so the rest of the file has to be read
		// before the texts are asked for.
		png_read_end(png, info);
		png_textp texts = nullptr;
		const int count = png_get_text(png, info, &texts, nullptr);
		for (int i = 0; i < count; i++)
		{
			// The strings belong to libpng and go away with the read struct, so they are copied
			// here.
			result.texts[texts[i].key] = texts[i].text;
			result.compressions.push_back(texts[i].compression);
		}
		result.ok = true;
	}
	png_destroy_read_struct(&png, &info, nullptr);
	std::fclose(file);
	return result;
}

TEST_F(Media, AScreenshotIsAPngOfTheFrameWithItsTexts)
{
	const std::vector<uint8_t> rgb = Frame(7);
	const std::string printed = yrvo::test::Captured([&] {
		// M_ScreenShot just raises the request flag; M_DoScreenShot writes the file and clears the
		// flag again.
		M_ScreenShot();
		ASSERT_TRUE(takescreenshot);
		M_DoScreenShot(vid.width, vid.height, rgb.data());
	});
	EXPECT_FALSE(takescreenshot);
	EXPECT_THAT(printed, HasSubstr("Screen shot quelvarine0000.png saved in " + Folder("screenshots").string() + "/"));
	const ReadPng png = Read(Folder("screenshots") / "quelvarine0000.png");
	ASSERT_TRUE(png.ok);
	EXPECT_EQ(png.width, static_cast<uint32_t>(vid.width));
	EXPECT_EQ(png.rgb, rgb);
	const std::vector<std::string> keys = {"Title", "Description", "Playername", "Mapnum", "Mapname", "Location",
		"Interface", "Render Mode", "Revision", "Build Date", "Build Time"};
	for (const std::string &key : keys)
		EXPECT_TRUE(png.texts.count(key)) << key;
	// Together with the loop above, an equal count shows there are no extra texts, not just that
	// the expected ones are there.
	EXPECT_EQ(png.texts.size(), keys.size());
	for (int compression : png.compressions)
		EXPECT_EQ(compression, PNG_TEXT_COMPRESSION_zTXt);
	EXPECT_EQ(png.texts.at("Title"), "Quelvarine v2.3");
	EXPECT_EQ(png.texts.at("Mapnum"), "Unknown");
	EXPECT_EQ(png.texts.at("Mapname"), "Unknown") << "outside a level";
	EXPECT_EQ(png.texts.at("Location"), "Unknown");
	EXPECT_EQ(png.texts.at("Render Mode"), "Software");
	EXPECT_EQ(png.texts.at("Playername"), cv_playername[0].string);
	// The build's revision and the time it was built, not the version's number or one file's compile.
	EXPECT_EQ(png.texts.at("Revision"), BUILD_Revision());
	EXPECT_THAT(png.texts.at("Build Date"), testing::MatchesRegex("[A-Z][a-z][a-z] [0-9][0-9] [0-9][0-9][0-9][0-9]"));
	EXPECT_EQ(png.texts.at("Build Date"), BUILD_Date());
	EXPECT_EQ(png.texts.at("Build Time"), BUILD_Time());

	// A second shot takes the next number; the folders are there already.
	yrvo::test::Captured([&] { M_DoScreenShot(vid.width, vid.height, rgb.data()); });
	EXPECT_TRUE(std::filesystem::exists(Folder("screenshots") / "quelvarine0001.png"));
}

TEST_F(Media, TheMapnameTellsTitleZoneAndAct)
{
	struct Case
	{
		const char *title, *zone;
		uint16_t flags;
		uint8_t act;
		const char *expected;
	};
	// The rules by example: an empty zone name falls back to the word "Zone", LF_NOZONE leaves the
	// zone out even when it has a name, act 0 adds no number, and without a title the whole name
	// is "Unknown" whatever else is set.
	const Case cases[] = {
		{"Ring", "Wood", 0, 1, "Ring Wood 1"},
		{"Ring", "", 0, 0, "Ring Zone"},
		{"Ring", "Wood", LF_NOZONE, 2, "Ring 2"},
		{"", "Wood", 0, 1, "Unknown"},
	};
	// Map headers count from zero and maps from one, so header 0 describes game map 1, the map
	// chosen on the next line.
	P_AllocMapHeader(0);
	yrvo::test::UseGameMap(1);
	const gamestate_t saved = gamestate;
	// Outside a level the name is "Unknown", so the state has to be GS_LEVEL for the header to be
	// used.
	gamestate = GS_LEVEL;
	const std::vector<uint8_t> rgb = Frame(1);
	int n = 0;
	for (const Case &c : cases)
	{
		mapheader_t &header = *mapheaderinfo[0];
		std::snprintf(header.lvlttl, sizeof header.lvlttl, "%s", c.title);
		std::snprintf(header.zonttl, sizeof header.zonttl, "%s", c.zone);
		header.levelflags = c.flags;
		header.actnum = c.act;
		const std::filesystem::path file = home_.path() / ("map" + std::to_string(n++) + ".png");
		// A null palette selects the RGB form, which is what Read expects.
		ASSERT_TRUE(M_SavePNG(file.c_str(), rgb.data(), vid.width, vid.height, nullptr));
		// Indexing the map yields an empty string if the text is missing, so a lost chunk shows as
		// a mismatch and not as an exception.
		EXPECT_EQ(Read(file).texts["Mapname"], c.expected) << c.title << "/" << c.zone;
	}
	gamestate = saved;
}

TEST_F(Media, ThePaletteFormKeepsItsIndices)
{
	// The 64 index values run from 0 to 63 * 3 = 189, so none wraps and none repeats; a lost or
	// remapped index would show.
	std::vector<uint8_t> indices(16 * 4), palette(768);
	for (std::size_t i = 0; i < indices.size(); i++)
		indices[i] = static_cast<uint8_t>(i * 3);
	for (std::size_t i = 0; i < palette.size(); i++)
		palette[i] = static_cast<uint8_t>(255 - i % 256);
	const std::filesystem::path file = home_.path() / "indexed.png";
	// Passing a palette selects the indexed form, where the pixel data has one byte for each pixel
	// instead of three.
	ASSERT_TRUE(M_SavePNG(file.c_str(), indices.data(), 16, 4, palette.data()));
	std::FILE *f = std::fopen(file.c_str(), "rb");
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	// A libpng error jumps back here with a nonzero value and fails the test.
	ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
	png_init_io(png, f);
	png_read_info(png, info);
	EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
	std::vector<uint8_t> row(16);
	png_read_row(png, row.data(), nullptr);
	EXPECT_EQ(row, std::vector<uint8_t>(indices.begin(), indices.begin() + 16));
	png_destroy_read_struct(&png, &info, nullptr);
	std::fclose(f);
}

TEST_F(Media, TheModeMachineAndItsMessages)
{
	// Mode numbers as used in these tests: 1 is animated PNG, 2 GIF, 3 a series of screenshots, 4
	// WebM, and 0 means no movie.
	std::string printed = yrvo::test::Captured([] { M_StartMovie(3); });
	EXPECT_EQ(moviemode, 3);
	EXPECT_THAT(printed, HasSubstr("Movie mode enabled (screenshots)."));
	EXPECT_TRUE(std::filesystem::is_directory(Folder("slideshows")));
	printed = yrvo::test::Captured([] { M_StartMovie(2); });
	EXPECT_EQ(moviemode, 3) << "nothing starts while a mode runs";
	// The series writes one picture a tic, without the per-picture message.
	const std::vector<uint8_t> rgb = Frame(3);
	// Both calls fall in the same game tic, as the clock isn't moved between them, so the second
	// must be ignored.
	printed = yrvo::test::Captured([&] {
		M_SaveFrame(vid.width, vid.height, rgb.data());
		M_SaveFrame(vid.width, vid.height, rgb.data());
	});
	EXPECT_THAT(printed, Not(HasSubstr("Screen shot")));
	EXPECT_TRUE(std::filesystem::exists(Folder("screenshots") / "quelvarine0000.png"));
	EXPECT_FALSE(std::filesystem::exists(Folder("screenshots") / "quelvarine0001.png")) << "one picture a tic";
	// Leaving mode 3 makes way for the GIF start below, since a start is refused while a mode
	// runs.
	printed = yrvo::test::Captured(M_StopMovie);
	EXPECT_EQ(moviemode, 0);
	EXPECT_THAT(printed, HasSubstr("Movie mode disabled."));
	EXPECT_EQ(yrvo::test::Captured(M_StopMovie), "") << "nothing to stop";

	// A second start makes its folders again without failing.
	printed = yrvo::test::Captured([] { M_StartMovie(2); });
	EXPECT_EQ(moviemode, 2);
	EXPECT_THAT(printed, HasSubstr("Movie mode enabled (GIF)."));
	printed = yrvo::test::Captured(M_StopMovie);
	// No frame was saved in between, and even so the GIF file must exist and be closed with a
	// count of zero.
	EXPECT_THAT(printed, HasSubstr("Animated gif closed; wrote 0 frames"));
	EXPECT_THAT(printed, HasSubstr("Movie mode disabled."));
	EXPECT_TRUE(std::filesystem::exists(Folder("gifs") / "quelvarine0000.gif"));

	// A video that cannot start leaves the mode off with the recorder's reason.
	CV_Set(&cv_movie_resolution, "Custom");
	CV_Set(&cv_movie_custom_resolution, "wide");
	printed = yrvo::test::Captured([] { M_StartMovie(4); });
	// The settings are put back before the checks, so a failing check can't leave them changed for
	// later tests.
	CV_Set(&cv_movie_custom_resolution, cv_movie_custom_resolution.defaultvalue);
	CV_Set(&cv_movie_resolution, cv_movie_resolution.defaultvalue);
	EXPECT_EQ(moviemode, 0);
	EXPECT_THAT(printed, HasSubstr("Exception starting video recorder: Bad movie_custom_resolution 'wide'"));

	rendermode = render_none;
	printed = yrvo::test::Captured([] { M_StartMovie(2); });
	EXPECT_EQ(moviemode, 0);
	EXPECT_THAT(printed, HasSubstr("Can't make a movie without a render system"));
}

// The recording buttons of player 1: the screenshot button asks for a shot,
// and either movie button stops whatever mode runs (the video button closes
// a GIF), else starts its own.
TEST_F(Media, TheRecordingButtonsStopAnyModeOrStartTheirOwn)
{
	// Presses a button for a single ticker call. The command is cleared before, so no held state
	// is left over from an earlier press, and after, so nothing stays pressed.
	const auto press = [](uint32_t button) {
		menucmd[0] = {};
		menucmd[0].buttons = button;
		std::string printed = yrvo::test::Captured(M_ScreenshotTicker);
		menucmd[0] = {};
		return printed;
	};
	press(MENUBTN_SCREENSHOT);
	EXPECT_TRUE(takescreenshot);
	takescreenshot = false;

	struct Case
	{
		int32_t running;
		uint32_t button;
		const char *closing; // what the stop prints first
	};
	// Each button appears against a mode it would not start itself, so these rows show that
	// stopping does not depend on which kind is running.
	const Case cases[] = {
		{2, MENUBTN_STARTMOVIE, "Animated gif closed; wrote 0 frames"},
		{2, MENUBTN_STARTLOSSLESS, "Animated gif closed"},
		{3, MENUBTN_STARTMOVIE, "Movie mode disabled."},
		{1, MENUBTN_STARTLOSSLESS, "Movie mode disabled."},
	};
	for (const Case &c : cases)
	{
		yrvo::test::Captured([&] { M_StartMovie(c.running); });
		ASSERT_EQ(moviemode, c.running);
		const std::string printed = press(c.button);
		EXPECT_EQ(moviemode, 0) << "mode " << c.running << " by button " << c.button;
		EXPECT_THAT(printed, HasSubstr(c.closing));
		EXPECT_THAT(printed, HasSubstr("Movie mode disabled."));
	}
	// The same button that stopped a movie in the loop now finds mode 0 and starts its own mode,
	// taken from cv_lossless_recorder.
	press(MENUBTN_STARTLOSSLESS);
	EXPECT_EQ(moviemode, cv_lossless_recorder.value) << "nothing running: the lossless button starts its mode";
	// With the button marked as held as well as down, the ticker must not see a new press. If it
	// did, the running movie would stop and the mode would be 0. The fixture's destructor closes
	// the movie.
	menucmd[0].buttonsheld = MENUBTN_STARTLOSSLESS;
	menucmd[0].buttons = MENUBTN_STARTLOSSLESS;
	yrvo::test::Captured(M_ScreenshotTicker);
	menucmd[0] = {};
	EXPECT_EQ(moviemode, cv_lossless_recorder.value) << "a held button does not press again";
}

TEST_F(Media, AVideoTakesFramesByGameTimeAndStopsItselfAtItsLimit)
{
	// At 35 tics a second, 0.1 s is 3.5 tics, so the recording ends after a handful of them.
	CV_Set(&cv_movie_duration, "0.1");
	std::string printed = yrvo::test::Captured([] { M_StartMovie(4); });
	EXPECT_EQ(moviemode, 4);
	EXPECT_THAT(printed, HasSubstr("Movie mode enabled (WebM)."));
	EXPECT_THAT(printed, HasSubstr("Video: VP8 "));
	const std::vector<uint8_t> rgb = Frame(5);
	// Every frame is offered; the recorder keeps those its clock wants, until 0.1 s of game time.
	printed = yrvo::test::Captured([&] {
		// The count is only a bound; the loop is expected to end when the recorder expires and
		// M_SaveFrame switches the mode off. The sleep gives the worker real time to get there.
		for (int frame = 0; frame < 2000 && moviemode == 4; frame++)
		{
			// Four offers share one game tic, so the recorder has to choose by the clock and not
			// by how often it is called. The base is the clock's value from before the start, so
			// time never goes back.
			g_time.time = saved_time_ + static_cast<uint32_t>(frame / 4);
			M_SaveFrame(vid.width, vid.height, rgb.data());
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		// Done inside the capture, because the line about the saved file is printed when the
		// background work finishes.
		M_ResetAVRecorder();
	});
	CV_Set(&cv_movie_duration, cv_movie_duration.defaultvalue);
	EXPECT_EQ(moviemode, 0) << "the recorder expired and the mode stopped";
	EXPECT_THAT(printed, HasSubstr("Movie mode disabled."));
	EXPECT_THAT(printed, HasSubstr("Video saved: quelvarine0000.webm"));
	EXPECT_THAT(printed, HasSubstr("/0.1 seconds)"));
	EXPECT_TRUE(std::filesystem::exists(Folder("movies") / "quelvarine0000.webm"));
}

// In a child whose files may not grow past a few kilobytes: the write fails
// part way, the half-made file is removed and the game goes on.
TEST_F(Media, AWriteThatFailsPartWayLeavesNoFile)
{
	// High bytes of a pseudo-random sequence barely compress, so the PNG is sure to outgrow the
	// 4096 bytes the child is allowed.
	std::vector<uint8_t> rgb = Frame(9);
	uint32_t noise = 1;
	for (uint8_t &value : rgb)
		value = static_cast<uint8_t>((noise = noise * 1103515245u + 12345u) >> 24); // beyond any compression
	// The limit can't be raised again once lowered, so it is set in a child process. Ignoring
	// SIGXFSZ turns the kill into an ordinary write error, which is the case under test. Leaving
	// through _Exit skips destructors, so the child does not touch the parent's temporary folder.
	EXPECT_EXIT(
		{
			std::signal(SIGXFSZ, SIG_IGN);
			rlimit limit;
			limit.rlim_cur = limit.rlim_max = 4096;
			setrlimit(RLIMIT_FSIZE, &limit);
			M_StartMovie(3);
			M_SaveFrame(vid.width, vid.height, rgb.data());
			const bool removed = !std::filesystem::exists(Folder("screenshots") / "quelvarine0000.png");
			std::_Exit(removed && moviemode == 0 ? 0 : 1);
		},
		testing::ExitedWithCode(0), "Couldn't create screen shot quelvarine0000.png in .*Movie mode disabled.");
}

// The chunks of a PNG file, in order, with their data.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Chunks(const std::filesystem::path &path)
{
	std::ifstream in(path, std::ios::binary);
	// The extra parentheses keep this a variable; without them it would be read as a function
	// declaration.
	std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
	std::vector<std::pair<std::string, std::vector<uint8_t>>> chunks;
	// Skips the 8-byte PNG signature. A chunk has 12 bytes around its data: length, type and
	// checksum, 4 each. An IHDR with 13 data bytes therefore takes 25, and the next chunk starts
	// at 33.
	for (std::size_t at = 8; at + 12 <= bytes.size();)
	{
		const uint32_t length = png_get_uint_32(&bytes[at]);
		// A chunk that claims more than the file holds ends the list; what was read before it is
		// kept. Checksums are not compared.
		if (at + 12 + length > bytes.size())
			break;
		chunks.push_back({std::string(reinterpret_cast<const char *>(&bytes[at + 4]), 4),
			{bytes.begin() + at + 8, bytes.begin() + at + 8 + length}});
		at += 12 + length;
	}
	return chunks;
}

TEST_F(Media, AnAnimatedPngCountsItsFramesAndTheirDelays)
{
	CV_StealthSet(&cv_lossless_recorder, "aPNG");
	CV_StealthSet(&cv_apng_delay, "1/2x");
	std::string printed = yrvo::test::Captured([] { M_StartMovie(cv_lossless_recorder.value); });
	ASSERT_EQ(moviemode, 1) << printed;
	EXPECT_THAT(printed, HasSubstr("Movie mode enabled (aPNG)."));
	for (uint8_t frame = 0; frame < 5; frame++)
	{
		const std::vector<uint8_t> rgb = Frame(frame);
		M_SaveFrame(vid.width, vid.height, rgb.data());
		// One frame is taken in a game tic, so without this step the later frames would be
		// dropped.
		g_time.time++; // the next game tic
	}
	printed = yrvo::test::Captured(M_StopMovie);
	CV_StealthSet(&cv_lossless_recorder, cv_lossless_recorder.defaultvalue);
	CV_StealthSet(&cv_apng_delay, cv_apng_delay.defaultvalue);
	EXPECT_THAT(printed, HasSubstr("Movie mode disabled."));
	const auto chunks = Chunks(Folder("slideshows") / "quelvarine0000.png");
	ASSERT_GE(chunks.size(), 4u);
	EXPECT_EQ(chunks.front().first, "IHDR");
	EXPECT_EQ(chunks.back().first, "IEND");
	int fctl = 0, idat = 0, fdat = 0;
	for (const auto &[name, data] : chunks)
	{
		if (name == "acTL")
		{
			// The frame count isn't known when the chunk is first written, at the start of the
			// file, so it has to be corrected when the movie stops.
			EXPECT_EQ(png_get_uint_32(data.data()), 5u) << "the real count, rewritten at the end";
		}
		else if (name == "fcTL")
		{
			fctl++;
			// In an fcTL chunk five 4-byte fields come first, so the delay's numerator lies at
			// byte 20 and its denominator at byte 22. One tic is 1/35 s, and half speed doubles it
			// to 2/35.
			EXPECT_EQ(png_get_uint_16(&data[20]), 2) << "delay 2/35 s at half speed";
			EXPECT_EQ(png_get_uint_16(&data[22]), 35);
		}
		idat += name == "IDAT";
		fdat += name == "fdAT";
	}
	EXPECT_EQ(fctl, 5);
	EXPECT_EQ(idat, 1);
	// The first frame is stored as the ordinary image in IDAT, the other four as fdAT, while all
	// five have an fcTL.
	EXPECT_EQ(fdat, 4);
}

// The legacy renderer's frame is read back by the writers themselves after
// each frame it presents: the driver's read-back reaches the screenshot as it
// is, and every movie mode takes one frame a game tic.
TEST_F(Media, TheLegacyRendererHandsItsOwnFrameToEveryWriter)
{
	yrvo::test::LegacyMode legacy(64, 40);
	takescreenshot = true;
	std::string printed = yrvo::test::Captured(M_SaveLegacyFrame);
	EXPECT_THAT(printed, HasSubstr("Screen shot quelvarine0000.png saved in"));
	EXPECT_FALSE(takescreenshot);
	const ReadPng shot = Read(Folder("screenshots") / "quelvarine0000.png");
	ASSERT_TRUE(shot.ok);
	EXPECT_EQ(shot.width, 64u);
	EXPECT_EQ(shot.height, 40u);
	EXPECT_EQ(shot.rgb, yrvo::test::FakeDriver::ReadBackPattern(64, 40)) << "the read-back, top row first";
	EXPECT_EQ(yrvo::test::Captured(M_SaveLegacyFrame), "") << "nothing due, nothing written";

	const auto series = [this] {
		// The pictures of the series beside the first screenshot.
		const std::filesystem::directory_iterator files(Folder("screenshots"));
		// One is taken off for the screenshot written at the start of the test. The animated PNG
		// and GIF go to other folders, so they don't disturb the count.
		return static_cast<uint32_t>(std::distance(files, std::filesystem::directory_iterator()) - 1);
	};
	struct Case
	{
		int32_t mode;
		std::function<uint32_t()> frames;
	};
	const Case cases[] = {
		{1, APNG_frames},
		{2, [] { return static_cast<uint32_t>(GIF_frames()); }},
		{3, series},
	};
	for (const Case &c : cases)
	{
		printed = yrvo::test::Captured([&] { M_StartMovie(c.mode); });
		ASSERT_EQ(moviemode, c.mode) << printed;
		for (int tic = 0; tic < 3; tic++)
		{
			// The clock moves before the pair of calls, so each round is a new tic and three
			// rounds give three frames.
			g_time.time++;
			M_SaveLegacyFrame();
			M_SaveLegacyFrame(); // a second frame in the same tic passes nothing on
		}
		// Counted while the mode still runs, before stopping closes the writer.
		const uint32_t frames = c.frames();
		printed = yrvo::test::Captured(M_StopMovie);
		EXPECT_THAT(printed, HasSubstr("Movie mode disabled.")) << "mode " << c.mode;
		EXPECT_EQ(frames, 3u) << "mode " << c.mode;
	}

	// A frame that cannot be read back saves nothing and says so.
	vid.glavailable = VID_GL_LIBRARY_ERROR;
	// Adding one back gives the total number of files in the folder, to be compared after the
	// failed shot.
	const std::size_t shots = series() + 1;
	takescreenshot = true;
	printed = yrvo::test::Captured(M_SaveLegacyFrame);
	EXPECT_THAT(printed, HasSubstr("Couldn't create screen shot quelvarine000"));
	EXPECT_EQ(series() + 1, shots) << "no file left behind";
}

} // namespace

} // namespace unity_media_m_screenshot_test
