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
#include "game/g_input.h"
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
		CON_InitBuffer(1);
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

} // namespace
