/*
 * Keeps the height of the console on screen and draws it, or the newest lines over the game view
 * when it is closed. CON_Ticker turns a toggle request into a target height; CON_Drawer redoes the
 * geometry when asked, slides the current height toward that target and then draws. The two meet
 * in con_destlines and con_curlines under con_mutex, which is recursive so that one locking
 * function can call another. CON_Init lays out the buffer and leaves the console covering the
 * whole screen.
 */
#include "console/con_display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "console/command.h"
#include "console/con_hooks.h"
#include "console/con_input.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "core/host_hooks.h"
#include "core/m_misc.h"
#include "core/platform_hooks.h"
#include "math/m_fixed.h"

int32_t con_destlines = 0;
int32_t con_curlines = 0;
bool consoletoggle = false;
bool consoleready = false;
int32_t con_startup = 0;
int32_t con_startup_loadprogress = 0;
bool con_forcepic = true;
int32_t con_clipviewtop = -1;
int32_t con_clearlines = 0;
int32_t con_recalc = 0;
int32_t con_scalefactor = 1;
int32_t con_tick = 0;

namespace
{
// What each loading step prints: the stage it starts.
constexpr const char *kLoadingStrings[CON_LOADINGSTEPS + 1] = {"Init zone memory...", "Init game timing...",
	"Loading main assets...", "Loading add-ons...", "Init graphics subsystem...", "Cache fonts...", "Load settings...",
	"Cache textures...", "Cache sprites...", "Load characters...", "Init rendering daemon...",
	"Init audio subsystem...", "Cache HUD...", "Init ACSVM...", "Check game status...", "Now starting..."};

// The screen's draw flags the console uses.
constexpr uint32_t kNoScaleStart = 0x40000000, kForceUpperCase = 0x10000000, kYellowMap = 0x2000, kGrayMap = 0x6000;
constexpr int32_t kColourShift = 12;
constexpr int32_t kSelectionColour = 77;

// The text scale "con_textsize" picks from the screen's scales.
int32_t TextScale(int32_t width, int32_t height)
{
	// The largest whole scale at which 320x200 still fits, at least 1. At 1920x1080 it is min(6,
	// 5) = 5, so 512 gives 5 / 3 + 1 = 2 and 768 gives 5 / 2 + 1 = 3.
	const int32_t whole = std::max(1, std::min(width / 320, height / 200));
	switch (cv_constextsize.value)
	{
	case 256: return 1;
	case 512: return whole / 3 + 1;
	case 768: return whole / 2 + 1;
	default: return whole;
	}
}

// Text columns of a line; a screen too narrow for any keeps one.
std::size_t TextColumns(int32_t scale)
{
	if (host_hooks.dedicated())
		return 1;
	const int32_t columns = con_hooks.screen_width() / 8 / std::max(scale, 1) - 2;
	return static_cast<std::size_t>(std::max(columns, 1));
}

} // namespace

int32_t CON_TargetHeight()
{
	// 64-bit, so height times percentage cannot overflow. On 1080 rows, 35 percent is 378, cut to
	// 376. The cut never goes below the minimum, itself a multiple of 4, so an open console passes
	// the consoleready test in CON_Ticker.
	const int64_t screen = con_hooks.screen_height();
	const int64_t wanted = screen * cons_height.value / 100;
	const int64_t least = 20 * int64_t{con_scalefactor};
	const int64_t target = wanted < least ? least : std::min(wanted, screen);
	return static_cast<int32_t>(target & ~int64_t{3});
}

namespace
{

// The slide's fraction of a pixel carried between frames (16.16).
int32_t slide_remainder = 0;

// Moves the console toward its target by "con_speed" base pixels a tic.
void Slide()
{
	if (con_curlines == con_destlines)
		return;
	if (cons_speed.value == 0)
		con_curlines = con_destlines;
	else
	{
		const int64_t width = con_hooks.screen_width(), height = con_hooks.screen_height();
		const int32_t screenscale = static_cast<int32_t>(std::min((width << 16) / 320, (height << 16) / 200));
		// Speed times the 16.16 screen scale times the tics since the last frame, plus the
		// fraction left over. On 320x200 half a tic at speed 8 moves 4 pixels; at speed 1 it moves
		// none, but the half pixel is kept for the next frame.
		const int32_t step = FixedMul(cons_speed.value * screenscale, con_hooks.frame_tics()) + slide_remainder;
		const int32_t whole = step >> 16;
		if (con_curlines < con_destlines)
			con_curlines = std::min(con_curlines + whole, con_destlines);
		else
			con_curlines = std::max(con_curlines - whole, con_destlines);
		slide_remainder = step % 65536;
	}
	if (con_destlines == 0 && con_curlines <= 0)
		con_tick = 0;
}

// Draws a line of the buffer from x; each colour code sets the colour of the
// glyphs after it; bytes below skipbelow take their column undrawn.
void DrawBufferLine(std::size_t line, int32_t x, int32_t y, int32_t *colour, uint8_t skipbelow)
{
	const int32_t cell = 8 * con_scalefactor;
	const uint32_t flags = static_cast<uint32_t>(cv_constextsize.value) | kNoScaleStart;
	// A line is con_width bytes, which is CON_COLOURSPACE more than the visible columns, because a
	// colour code takes a byte but no column.
	const char *text = &con_buffer[line * con_width];
	for (std::size_t i = 0; i < con_width; i++)
	{
		const auto c = static_cast<uint8_t>(text[i]);
		// 0x83 gives colour 3, which reaches the glyph as 0x3000. The caller holds the colour, so
		// it carries over to the next line.
		if (c >= 0x80 && c <= 0x8F)
		{
			*colour = c & 0x7F;
			continue;
		}
		if (c >= skipbelow)
			con_hooks.draw_character(x, y, static_cast<int32_t>(c | flags | (*colour << kColourShift)), true);
		x += cell;
	}
}

// The distance between two text lines: the font's height at the text scale
// (a font without characters keeps the 8-pixel cell; an absurd one is cut).
int32_t LineHeight()
{
	const int32_t height = con_hooks.character_height();
	return (height > 0 ? std::min(height, 32) : 8) * con_scalefactor;
}

// Maps a running line count onto the buffer's ring. A negative remainder stays negative in C++,
// hence the second addition: with 100 lines, -3 becomes 97. con_totallines must not be 0.
std::size_t LineNumber(int64_t n)
{
	const auto total = static_cast<int64_t>(con_totallines);
	return static_cast<std::size_t>(((n % total) + total) % total);
}

void DrawTextRows()
{
	const int32_t cell = 8 * con_scalefactor, line = LineHeight();
	// The newest row ends where the input line starts.
	const int32_t space = con_curlines - 12 * con_scalefactor - line;
	if (space < 0)
		return;
	// The leftover pixels go above the oldest row. Height 100 at scale 1 with 8-pixel lines leaves
	// space 80: 11 rows are drawn, the last from 80 to 88, where the input line starts.
	const int32_t rows = space / line, top = space % line;
	int32_t colour = 0;
	for (int32_t k = 0; k <= rows; k++)
	{
		const int64_t n = static_cast<int64_t>(con_cy) - static_cast<int64_t>(con_scrollup) - 1 - rows + k;
		DrawBufferLine(LineNumber(n), cell, top + k * line, &colour, 0);
	}
}

// The input line at y: the prompt or an ellipsis, the visible part of the
// text with its selection, the blinking cursor, and an ellipsis at the right
// when the text goes on.
void DrawInputLine(int32_t y)
{
	const int32_t cell = 8 * con_scalefactor, boxheight = 10 * con_scalefactor;
	const uint32_t flags = static_cast<uint32_t>(cv_constextsize.value) | kNoScaleStart;
	const auto columns = static_cast<int64_t>(con_width) - static_cast<int64_t>(CON_COLOURSPACE);
	const auto len = static_cast<int64_t>(input_len), cur = static_cast<int64_t>(input_cur);
	const auto sel = static_cast<int64_t>(input_sel);
	const int64_t selfrom = std::min(cur, sel), selto = std::max(cur, sel);
	const char *text = inputlines[inputline];
	const auto put = [&](int64_t column, int32_t c, uint32_t colour, int32_t raise = 0) {
		con_hooks.draw_character(static_cast<int32_t>(column * cell), y + raise,
			static_cast<int32_t>(c | flags | colour), true);
	};
	const auto box = [&](int64_t column, int32_t cells) {
		con_hooks.draw_fill(static_cast<int32_t>(column * cell), y, cells * cell, boxheight,
			static_cast<int32_t>(kSelectionColour | kNoScaleStart));
	};
	const auto ellipsis = [&](int64_t column) {
		for (int i = 0; i < 3; i++)
			put(column + i, '.', kGrayMap);
	};

	int64_t first = 0, count = len, column = 2;
	bool leftdots = false, rightdots = false;
	// Text starts in column 2. When it does not fit, a window around the cursor shows its start,
	// its end or a middle part.
	if (len > columns - 2)
	{
		const int64_t v = columns - 4, half = v / 2;
		if (cur <= half)
		{
			count = v;
			rightdots = true;
		}
		else
		{
			leftdots = true;
			column = 4;
			// With 38 columns, v is 34 and half is 17. For 100 characters and the cursor at 50, s
			// is 33 and characters 35 to 66 show. The cursor lands in column 19, the same as at
			// position 17 in the first case, so it does not jump.
			const int64_t s = cur - half;
			if (s + v + 2 >= len)
			{
				first = len - v;
				count = v;
			}
			else
			{
				first = s + 2;
				count = v - 2;
				rightdots = true;
			}
		}
	}
	// On a very narrow screen v can be negative; the clamps keep the loop inside the line's array.
	first = std::clamp<int64_t>(first, 0, static_cast<int64_t>(CON_MAXPROMPTCHARS) - 1);
	count = std::clamp<int64_t>(count, 0, static_cast<int64_t>(CON_MAXPROMPTCHARS) - 1 - first);

	if (leftdots)
	{
		// The selection goes on past the window's left edge. The box comes first, or it would
		// cover the dots.
		if (sel < first)
			box(1, 3);
		ellipsis(1);
	}
	else
		put(1, '$', kGrayMap);
	const bool blink = con_tick >= 4;
	for (int64_t i = first; i < first + count; i++, column++)
	{
		const bool selected = i >= selfrom && i < selto;
		if (selected)
			box(column, 1);
		put(column, static_cast<uint8_t>(text[i]), selected ? kYellowMap : 0);
		if (i == cur && blink)
			put(column, '_', 0, 2 * con_scalefactor);
	}
	if (cur == first + count && blink)
		put(column, '_', 0, 2 * con_scalefactor);
	if (rightdots)
	{
		if (sel > first + count - 1)
			box(column, 3);
		ellipsis(column);
	}
}

void DrawOpenConsole()
{
	con_clearlines = con_curlines;
	con_hudupdate = 1;
	if (cons_backpic.value == 1 || con_forcepic)
		CON_DrawBackpic();
	else if (con_hooks.renderer_draws())
		con_hooks.draw_fade_back(con_curlines);
	if (con_curlines >= 20 * con_scalefactor)
	{
		if (!con_hooks.renderer_draws())
			return;
		DrawTextRows();
	}
	if (con_curlines >= 12 * con_scalefactor && !con_startup)
		DrawInputLine(con_curlines - 12 * con_scalefactor);
}

// The newest lines over the game view while their timers run.
void DrawHudLines()
{
	if (!con_hooks.shows_hud_lines() || con_hudlines == 0 || !con_totallines)
		return;
	const int32_t line = LineHeight();
	int32_t y = con_hooks.chat_open() && (host_hooks.dedicated() || con_hooks.screen_width() < 640) ? line : 0;
	if (con_cy >= con_hudlines)
	{
		int32_t colour = 0;
		for (std::size_t n = con_cy - con_hudlines; n <= con_cy; n++)
		{
			// Timers sit in a ring of con_hudlines slots picked by line number. An expired line
			// takes no row, so later ones move up.
			if (con_hudtime[n % con_hudlines] == 0)
				continue;
			DrawBufferLine(n % con_totallines, 0, y, &colour, 0x16);
			y += line;
		}
	}
	con_clearlines = y;
}

} // namespace

void CON_ResetDisplay()
{
	std::lock_guard<std::recursive_mutex> lock(con_mutex);
	con_destlines = con_curlines = 0;
	consoletoggle = consoleready = false;
	con_startup = con_startup_loadprogress = 0;
	con_forcepic = true;
	con_clipviewtop = -1;
	con_clearlines = con_recalc = con_tick = 0;
	con_scalefactor = 1;
	slide_remainder = 0;
}

void CON_RecalcSize()
{
	std::unique_lock<std::recursive_mutex> lock(con_mutex);
	// The scale comes first: the columns and CON_TargetHeight are both worked out from it.
	con_scalefactor = TextScale(con_hooks.screen_width(), con_hooks.screen_height());
	con_recalc = 0;
	const std::size_t columns = TextColumns(con_scalefactor);
	if (con_curlines == con_hooks.screen_height())
		con_destlines = con_curlines;
	if (con_destlines > 0)
		con_curlines = con_destlines = CON_TargetHeight();
	// con_width includes the colour space. A change of height alone leaves the buffer as it is
	// laid out.
	if (columns + CON_COLOURSPACE != con_width)
		CON_ResizeBuffer(columns);
}

void CON_Ticker()
{
	std::lock_guard<std::recursive_mutex> lock(con_mutex);
	con_tick = (con_tick + 1) % 8;
	if (consoletoggle)
	{
		consoletoggle = false;
		// Tests the target, so a second request in the middle of a slide turns it round.
		if (con_destlines > 0)
		{
			con_destlines = 0;
			CON_ClearHUD();
			con_hooks.console_closed();
		}
		else
			con_destlines = CON_TargetHeight();
		DEBFILE("console %s\n", con_destlines > 0 ? "opened" : "closed");
	}
	con_clipviewtop = -1;
	if (cons_backpic.value == 1 && con_curlines > 0)
	{
		const int32_t hidden = con_curlines - con_hooks.view_top() - 11;
		con_clipviewtop = hidden < 0 ? -1 : hidden;
	}
	// The target counts, not the current height: typing is accepted as soon as the console starts
	// to open and refused as soon as it starts to close.
	consoleready = con_destlines >= 20 * con_scalefactor;
	for (std::size_t i = 0; i < std::min<std::size_t>(con_hudlines, CON_MAXHUDLINES); i++)
		if (con_hudtime[i] != 0)
			con_hudtime[i]--;
}

bool CON_Ready()
{
	std::lock_guard<std::recursive_mutex> lock(con_mutex);
	return consoleready;
}

void CON_Drawer()
{
	if (!con_started || !con_hooks.graphics_started())
		return;
	std::lock_guard<std::recursive_mutex> lock(con_mutex);
	if (con_recalc)
	{
		CON_RecalcSize();
		if (con_curlines <= 0)
			CON_ClearHUD();
	}
	Slide();
	if (con_curlines > 0)
		DrawOpenConsole();
	else
		DrawHudLines();
}

void CON_DrawBackpic()
{
	con_hooks.draw_backpic(con_startup ? "STARTUP" : "PELMORIN", con_curlines);
}

void CON_SetupBackColormap()
{
	CON_SetupBackColormapEx(cons_backcolor.value, false);
}

// The translucent background reads "con_backcolor" each time it draws, so
// there is no map to build; level loading and the setting still call here.
void CON_SetupBackColormapEx(int32_t, bool) {}

void CON_Init()
{
	CON_ClearBindings();
	// con_scalefactor does not fit this screen until CON_RecalcSize has run, so the scale is
	// worked out directly.
	CON_ResetBuffer(TextColumns(TextScale(con_hooks.screen_width(), con_hooks.screen_height())));
	CON_RecalcSize();
	CON_SetupBackColormap();
	std::lock_guard<std::recursive_mutex> lock(con_mutex);
	con_clipviewtop = -1;
	// Read from the default text, because the settings are registered further down, and not here
	// on a dedicated server.
	con_hudlines = static_cast<uint8_t>(std::atoi(cons_hudlines.defaultvalue));
	std::memset(inputlines, 0, sizeof inputlines);
	inputline = 0;
	input_len = input_sel = input_cur = 0;
	COM_AddCommand("cls", CONS_Clear_f);
	// Must follow CON_RecalcSize, which would snap an open console to CON_TargetHeight.
	con_destlines = con_curlines = con_hooks.screen_height();
	if (host_hooks.dedicated())
	{
		con_startup = 0;
		// With the target above 0, the first CON_Ticker takes this as a request to close.
		consoletoggle = true;
		return;
	}
	con_startup = 1;
	consoletoggle = false;
	CV_RegisterList(cvlist_console);
	COM_AddDebugCommand("bind", CONS_Bind_f);
}

void CON_ToggleOff()
{
	{
		// The inner block gives this lock up before the hook runs. A console already closed
		// returns without calling the hook.
		std::lock_guard<std::recursive_mutex> lock(con_mutex);
		if (!con_destlines)
			return;
		con_destlines = con_curlines = 0;
		CON_ClearHUD();
		con_forcepic = false;
		con_clipviewtop = -1;
	}
	con_hooks.console_closed();
}

void CON_SetLoadingProgress(int32_t step)
{
	// After a reset the first step accepted is 1; a repeated or skipped step is an error.
	const int32_t expected = con_startup_loadprogress + 1;
	if (step != expected)
		Platform_Error("Something is wrong with the loading bar! (got %d, expected %d)\n", step, expected);
	con_startup_loadprogress = step;
	// The table ends at CON_LOADINGSTEPS, so a later step prints no stage.
	if (step <= CON_LOADINGSTEPS)
		CONS_Printf("LOADING UPDATE - %s\n", kLoadingStrings[step]);
	if (step < 5)
		return;
	CON_DrawLoadBar();
	con_hooks.present_loading_frame();
}

void CON_DrawLoadBar()
{
	if (!con_started || !con_hooks.graphics_started())
		return;
	std::lock_guard<std::recursive_mutex> lock(con_mutex);
	CON_DrawBackpic();
	// The bar fills the bottom two rows of a 320x200 layout: step 5 of 15 is 5 * 320 / 15 = 106
	// wide, step 15 the full 320.
	con_hooks.draw_fill(0, 198, con_startup_loadprogress * 320 / CON_LOADINGSTEPS, 2, 0);
	if (con_startup_loadprogress <= CON_LOADINGSTEPS)
		con_hooks.draw_string(4 << 16, 186 << 16, kForceUpperCase, kLoadingStrings[con_startup_loadprogress]);
}

void CONS_Clear_f()
{
	CON_ClearBuffer();
}
