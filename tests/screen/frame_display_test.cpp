// A whole frame on the game's window (Xvfb with Mesa): a line of text, a fade
// and the open console drawn through the game's own calls and presented, the
// window read back and compared with the image computed here on the CPU.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "console/con_display.h"
#include "console/con_input.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "core/keys.h"
#include "game/d_event.h"
#include "game/f_wipe.h"
#include "game/fake_clock.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "hud/hu_stuff.h"
#include "hwr2/i_video_frame.h"
#include "screen/screen_test_util.h"

// Last: the X11 headers define short macro names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{

constexpr int32_t kMode320x200 = 17;
constexpr int kWidth = 320, kHeight = 200;
// Glyph pixels: one index, the top-left corner another, so that a shifted or
// mirrored glyph shows.
constexpr uint8_t kGlyph = 120, kGlyphCorner = 200;
// The fade: halfway toward this colour (strength 5 of 10).
constexpr uint16_t kFadeColour = 40;
constexpr int32_t kFadeStrength = 5;

struct Rgb
{
	int r, g, b;
};

yrvo::fixtures::Bytes Glyph()
{
	yrvo::fixtures::IndexedPicture picture;
	picture.width = 8;
	picture.height = 8;
	picture.pixels.assign(64, kGlyph);
	picture.at(0, 0) = kGlyphCorner;
	return yrvo::fixtures::PatchLump(picture);
}

// The window's image as the frame should leave it, built the way the 2D
// batch describes blending: source × alpha + destination × (1 − alpha).
class CpuImage
{
public:
	CpuImage() : pixels_(static_cast<std::size_t>(kWidth * kHeight), Rgb{0, 0, 0}) {}

	void Blend(int x0, int y0, int x1, int y1, Rgb c, double alpha)
	{
		for (int y = y0; y < y1; y++)
			for (int x = x0; x < x1; x++)
			{
				Rgb &p = At(x, y);
				p = {Mix(c.r, p.r, alpha), Mix(c.g, p.g, alpha), Mix(c.b, p.b, alpha)};
			}
	}
	// An 8 x 8 glyph at (x, y), through colormap when there is one.
	void DrawGlyph(int x, int y, const uint8_t *colormap)
	{
		for (int gy = 0; gy < 8; gy++)
			for (int gx = 0; gx < 8; gx++)
			{
				uint8_t index = gx == 0 && gy == 0 ? kGlyphCorner : kGlyph;
				if (colormap)
					index = colormap[index];
				At(x + gx, y + gy) = Palette(index);
			}
	}
	const Rgb &operator()(int x, int y) const { return pixels_[static_cast<std::size_t>(y * kWidth + x)]; }

	static Rgb Palette(int index)
	{
		return {pLocalPalette[index].red, pLocalPalette[index].green, pLocalPalette[index].blue};
	}

private:
	static int Mix(int s, int d, double a) { return static_cast<int>(std::lround(s * a + d * (1 - a))); }
	Rgb &At(int x, int y) { return pixels_[static_cast<std::size_t>(y * kWidth + x)]; }
	std::vector<Rgb> pixels_;
};

class FrameDisplay : public ScreenTest
{
protected:
	// The real window, not the dummy one of the headless screen tests.
	FrameDisplay() { unsetenv("SDL_VIDEODRIVER"); }

	void SetUp() override
	{
		ScreenTest::SetUp();
		ASSERT_TRUE(LoadBaseArchive("shaders")) << log;
		// Untextured fills are palette entry 0 tinted by their colour: white,
		// as in the game's palette.
		yrvo::fixtures::Bytes palette = yrvo::fixtures::TestPalette();
		std::fill_n(palette.begin(), 3, uint8_t{255});
		std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps = {{"PLAYPAL", palette}};
		for (int c : std::string("$HIOK"))
			lumps.emplace_back(fmt::format("STCFN{:03d}", c), Glyph());
		AddLumps(lumps);
		StartGraphics({"-nomouse"});
		ASSERT_TRUE(graphics_started);
		UseMode(kMode320x200);
		ASSERT_EQ(vid.width, kWidth);
		ASSERT_EQ(vid.height, kHeight);
		LoadPalette("PLAYPAL");
		V_SetPalette(0);
		// The console key of the first player opens the console at once.
		static int32_t scheme[num_gamecontrols][MAXINPUTMAPPING] = {};
		scheme[gc_console][0] = KEY_CONSOLE;
		G_ApplyControlScheme(0, scheme);
		CV_StealthSet(&cons_speed, "0");
		CON_ResetBuffer(1);
		CON_RecalcSize();
		CON_ClearHUD();
	}
	void TearDown() override
	{
		CV_StealthSet(&cons_speed, cons_speed.defaultvalue);
		ScreenTest::TearDown();
	}

	static void OpenConsole()
	{
		for (int32_t type : {ev_keydown, ev_keyup})
		{
			inputevent_t event = {};
			event.type = type;
			event.data1 = KEY_CONSOLE;
			CON_Responder(&event);
		}
		CON_Ticker();
	}

	// The window as the X server shows it after the present, top row first.
	static std::vector<Rgb> ReadWindow()
	{
		SDL_Window *window = SDL_GL_GetCurrentWindow();
		SDL_SysWMinfo info;
		SDL_VERSION(&info.version);
		std::vector<Rgb> pixels;
		if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
			return pixels;
		Display *display = info.info.x11.display;
		XSync(display, False);
		XImage *image = XGetImage(display, info.info.x11.window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
		if (!image)
			return pixels;
		for (int y = 0; y < kHeight; y++)
			for (int x = 0; x < kWidth; x++)
			{
				const unsigned long p = XGetPixel(image, x, y);
				pixels.push_back({static_cast<int>((p & image->red_mask) >> 16),
					static_cast<int>((p & image->green_mask) >> 8), static_cast<int>(p & image->blue_mask)});
			}
		XDestroyImage(image);
		return pixels;
	}
};

TEST_F(FrameDisplay, TextFadeAndOpenConsoleReachTheWindowAsComputed)
{
	yrvo::test::Captured([] { CONS_Printf("OK\n"); });
	// Closed once since start-up, the console shows the game through its band.
	OpenConsole();
	CON_ToggleOff();
	OpenConsole();
	ASSERT_EQ(con_destlines, kHeight / 2);

	I_StartDisplayUpdate();
	V_DrawFadeScreen(kFadeColour, kFadeStrength);
	V_DrawStringScaled(20 * FRACUNIT, 150 * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, 0, nullptr, 0, "HI");
	CON_Drawer();
	I_FinishUpdate();
	const std::vector<Rgb> window = ReadWindow();
	ASSERT_EQ(window.size(), static_cast<std::size_t>(kWidth * kHeight)) << "no X11 window to read";

	CpuImage want;
	// The fade over the black base image: 127 of 255.
	want.Blend(0, 0, kWidth, kHeight, CpuImage::Palette(kFadeColour), 127 / 255.0);
	// The HUD font bunches its glyphs: one column less than their width.
	want.DrawGlyph(20, 150, nullptr);
	want.DrawGlyph(27, 150, nullptr);
	// The console: its half-translucent band over the top half, the printed
	// line as the last of its 8-pixel text rows, the prompt in grey 12 pixels
	// above its bottom.
	const uint32_t back = V_ConsoleColour(cons_backcolor.value);
	want.Blend(0, 0, kWidth, kHeight / 2,
		Rgb{static_cast<int>(back >> 24), static_cast<int>((back >> 16) & 0xFF), static_cast<int>((back >> 8) & 0xFF)},
		0.5);
	want.DrawGlyph(8, 80, nullptr);
	want.DrawGlyph(16, 80, nullptr);
	want.DrawGlyph(8, kHeight / 2 - 12, V_GetStringColormap(0x6000));

	int bad = 0;
	for (int y = 0; y < kHeight; y++)
		for (int x = 0; x < kWidth; x++)
		{
			const Rgb &got = window[static_cast<std::size_t>(y * kWidth + x)], &expected = want(x, y);
			const bool near = std::abs(got.r - expected.r) <= 2 && std::abs(got.g - expected.g) <= 2 &&
				std::abs(got.b - expected.b) <= 2;
			if (!near && bad++ < 8)
				ADD_FAILURE() << "(" << x << ", " << y << "): " << got.r << " " << got.g << " " << got.b << " against "
							  << expected.r << " " << expected.g << " " << expected.b;
		}
	EXPECT_EQ(bad, 0);
}

bool Near(const Rgb &a, const Rgb &b)
{
	return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

std::string Show(const Rgb &c)
{
	return fmt::format("{} {} {}", c.r, c.g, c.b);
}

// Glyphs 10 pixels tall whose bottom row has a colour of its own: the two
// newest lines over the game, one under the other, each show all their rows.
TEST_F(FrameDisplay, ConsoleLinesAreAsFarApartAsTheFontIsTall)
{
	yrvo::fixtures::IndexedPicture tall;
	tall.width = 8;
	tall.height = 10;
	tall.pixels.assign(80, kGlyph);
	for (int x = 0; x < 8; x++)
		tall.at(x, 9) = kGlyphCorner;
	AddLumps({{"STCFN065", yrvo::fixtures::PatchLump(tall)}, {"STCFN066", yrvo::fixtures::PatchLump(tall)}});
	HU_ResetFonts();
	G_SetGamestate(GS_LEVEL);
	yrvo::test::Captured([] {
		CV_StealthSet(&cons_hudlines, "5");
		CONS_hudlines_Change();
		CON_ClearHUD();
		CONS_Printf("A\nB\n");
	});

	I_StartDisplayUpdate();
	CON_Drawer();
	I_FinishUpdate();
	const std::vector<Rgb> window = ReadWindow();
	G_SetGamestate(GS_NULL);
	ASSERT_EQ(window.size(), static_cast<std::size_t>(kWidth * kHeight)) << "no X11 window to read";
	for (int line = 0; line < 2; line++)
		for (int row = 0; row < 10; row++)
		{
			const Rgb want = CpuImage::Palette(row == 9 ? kGlyphCorner : kGlyph);
			const Rgb &got = window[static_cast<std::size_t>((line * 10 + row) * kWidth + 3)];
			EXPECT_TRUE(Near(got, want)) << "line " << line << " row " << row << ": " << Show(got);
		}
}

// A wipe captured from two frames the game drew and shown through the
// presenter: its frame lies between the two screens, band by band of the mask.
TEST_F(FrameDisplay, AWipeFrameLiesBetweenTheStartAndTheEndScreen)
{
	// An 80 x 50 mask stretched over the screen: columns not started (0),
	// halfway (16) and done (32).
	yrvo::fixtures::Bytes mask(4000);
	for (std::size_t i = 0; i < mask.size(); i++)
		mask[i] = i % 80 < 20 ? 0 : i % 80 < 40 ? 16 : 32;
	AddLumps({{"FADE0500", mask}, {"FADEMAP0", yrvo::fixtures::Bytes(8192, 0)}});
	// The start screen differs at the top and the bottom, so a capture shown
	// upside down is seen.
	constexpr int kTop = 30, kBottom = 90, kEnd = 150;
	const Rgb top = CpuImage::Palette(kTop), bottom = CpuImage::Palette(kBottom), end = CpuImage::Palette(kEnd);
	const auto at = [](const std::vector<Rgb> &window, int x, int y) {
		return window[static_cast<std::size_t>(y * kWidth + x)];
	};
	const auto mix = [](Rgb a, Rgb b) { return Rgb{(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2}; };

	I_StartDisplayUpdate();
	V_DrawFill(0, 0, kWidth, kHeight / 2, kTop);
	V_DrawFill(0, kHeight / 2, kWidth, kHeight / 2, kBottom);
	F_WipeStartScreen();
	V_DrawFill(0, 0, kWidth, kHeight, kEnd);
	F_WipeEndScreen();
	std::vector<Rgb> window = ReadWindow();
	ASSERT_EQ(window.size(), static_cast<std::size_t>(kWidth * kHeight)) << "no X11 window to read";
	EXPECT_TRUE(Near(at(window, 300, 20), top)) << "the start screen again: " << Show(at(window, 300, 20));
	EXPECT_TRUE(Near(at(window, 300, 180), bottom)) << Show(at(window, 300, 180));

	struct Case
	{
		const char *name;
		int32_t slot;
		bool reverse;
		Rgb upper[3], lower[3]; // the three bands at the top and the bottom
	};
	const Rgb black{0, 0, 0};
	const Case cases[] = {
		{"crossfade", 25, false, {top, mix(top, end), end}, {bottom, mix(bottom, end), end}},
		// Reversed: the captures swap and the mask turns round, from black into the end screen.
		{"in from black", 14, true, {black, mix(end, black), end}, {black, mix(end, black), end}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		F_RunWipe(c.slot, 5, false, "FADEMAP0", c.reverse, false);
		window = ReadWindow();
		for (int band = 0; band < 3; band++)
		{
			const int x = 40 + band * 80 + (band == 2 ? 80 : 0);
			EXPECT_TRUE(Near(at(window, x, 20), c.upper[band])) << band << ": " << Show(at(window, x, 20));
			EXPECT_TRUE(Near(at(window, x, 180), c.lower[band])) << band << ": " << Show(at(window, x, 180));
		}
	}
}

// The frame counter's digits, each inking one cell of its 3 x 4 grid: digit d the d-th in reading order.
yrvo::fixtures::Bytes CounterDigit(int digit)
{
	yrvo::fixtures::IndexedPicture picture;
	picture.width = 5;
	picture.height = 5;
	picture.pixels.assign(25, -1);
	picture.at(digit % 3, digit / 3) = 0;
	return yrvo::fixtures::PatchLump(picture);
}

// The measured figure left of the cap of 35 (from x 305 leftward, 4 pixels a digit, at y 190), read back from the
// window in the colour of the cap's digits; -1 when the first place shows no digit. (A wipe's frame mixes in the
// counter that its start screen caught.)
int CounterValue(const std::vector<Rgb> &window)
{
	const auto at = [&](int x, int y) { return window[static_cast<std::size_t>(y * kWidth + x)]; };
	const Rgb ink = at(313 + 5 % 3, 190 + 5 / 3);
	int value = 0, scale = 1;
	for (int x = 301; x >= 293; x -= 4, scale *= 10)
	{
		int digit = -1;
		for (int cell = 0; cell < 10; cell++)
			if (Near(at(x + cell % 3, 190 + cell / 3), ink))
				digit = cell;
		if (digit < 0)
			return x == 301 ? -1 : value;
		value += digit * scale;
	}
	return value;
}

// The loop shows a frame a tic; then a wipe captures its two screens and runs two frames, each in a tic of its own.
// The captures show the last picture again: the counter, read on the window after the wipe's last frame, counts
// the frames shown, at the tic rate.
TEST_F(FrameDisplay, TheFrameCounterReadsTheTicRateAfterAWipesFrames)
{
	// The clock, the cap and the counter as the test found them, whatever way it ends.
	struct Settings
	{
		Settings()
		{
			FakeClock::Start(9 * FakeClock::kSecond);
			CV_StealthSet(&cv_fpscap, "35");
			CV_StealthSet(&cv_ticrate, "Yes");
		}
		~Settings()
		{
			CV_StealthSet(&cv_ticrate, cv_ticrate.defaultvalue);
			CV_StealthSet(&cv_fpscap, cv_fpscap.defaultvalue);
			FakeClock::Stop();
		}
	} settings;
	std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps = {{"FADEMAP0", yrvo::fixtures::Bytes(8192, 0)}};
	for (int frame = 0; frame < 2; frame++)
		lumps.emplace_back(fmt::format("FADE06{:02d}", frame), yrvo::fixtures::Bytes(4000, 16));
	for (int digit = 0; digit < 10; digit++)
		lumps.emplace_back(fmt::format("PINGN{}", digit), CounterDigit(digit));
	AddLumps(lumps);
	SCR_ResetOverlays();

	I_StartDisplayUpdate();
	for (int tic = 0; tic < 4; tic++)
	{
		FakeClock::Advance(1);
		I_UpdateTime();
		V_DrawFill(0, 0, kWidth, kHeight, 31);
		I_FinishUpdate();
	}
	F_WipeStartScreen();
	V_DrawFill(0, 0, kWidth, kHeight, 31);
	F_WipeEndScreen();
	F_RunWipe(1, 6, false, "FADEMAP0", false, false);
	const int shown = CounterValue(ReadWindow());
	EXPECT_GE(shown, 34);
	EXPECT_LE(shown, 36) << "more frames counted than the wipe showed";
}

} // namespace
