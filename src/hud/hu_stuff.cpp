#include "hud/hu_stuff.h"
#include "hud/am_map.h"
#include "hud/hu_chat.h"
#include "hud/k_dialogue.h"
#include "hud/k_hud.h"
#include "hud/k_vote_draw.h"
#include "hud/st_stuff.h"

#include "core/calltrace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <string>

#include <fmt/format.h>

#include "render/r_fps.h"
#include "audio/s_musicdef.h"
#include "console/command.h"
#include "console/con_display.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "kart/k_color.h"
#include "net/d_clisrv.h"
#include "render/r_draw.h"
#include "render/r_main.h"
#include "resources/w_wad.h"
#include "resources/r_patch.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"
#include "state/g_state.h"

bool hu_keystrokes = false;

bool hu_showscores = false;
bool hu_redownloadinggamestate = false;

// US keyboard layout: what each key types with Shift held.
// clang-format off
static const char english_shiftxform[128] = {
	0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
	25, 26, 27, 28, 29, 30, 31,
	' ', '!', '"', '#', '$', '%', '&', '"', '(', ')', '*', '+', '<', '_', '>', '?',
	')', '!', '@', '#', '$', '%', '^', '&', '*', '(', ':', ':', '<', '+', '>', '?',
	'@', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
	'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '{', '|', '}', '^', '_',
	'~', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
	'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '{', '|', '}', '~', 127,
};
// clang-format on
const char *const shiftxform = english_shiftxform;

// The patch loader ---------------------------------------------------------------

patch_t *HU_UpdateOrBlankPatch(patch_t **slot, bool required, const char *format, ...)
{
	char name[9];
	va_list args;
	va_start(args, format);
	std::vsnprintf(name, sizeof name, format, args);
	va_end(args);

	patch_t *patch = nullptr;
	bool found = false;
	if (partadd_earliestfile != UINT16_MAX)
	{
		// Only the batch being added, newest first: what it lacks stays as it was.
		for (int32_t wad = numwadfiles - 1; wad >= partadd_earliestfile && !found; wad--)
		{
			const uint16_t lump = W_CheckNumForNamePwad(name, static_cast<uint16_t>(wad), 0);
			if (lump != MAX_LUMPS_PER_FILE)
			{
				patch = W_CachePatchNumPwad(static_cast<uint16_t>(wad), lump, ZT_HUDGFX);
				found = true;
			}
		}
	}
	else
	{
		const lumpnum_t lump = W_CheckNumForName(name);
		if (lump != LUMPERROR)
		{
			patch = W_CachePatchNum(lump, ZT_HUDGFX);
			found = true;
		}
		else if (required)
		{
			patch = missingpat;
			found = true;
		}
	}
	// The old patch is not freed: it stays in its file's picture cache, and
	// another slot may hold the same one.
	if (!slot)
		return patch;
	if (found)
		*slot = patch;
	return *slot;
}

// Fonts -------------------------------------------------------------------------

hufont_t fontv[MAX_FONTS];
int32_t fontc = 0;

namespace
{
struct FontRow
{
	const char *prefix;
	uint8_t first, last, digits;
};
// The game's fonts, numbered in this order.
constexpr FontRow kFontRows[HU_FONTS] = {{"STCFN", 22, 126, 3}, {"MNUFN", 22, 126, 3}, {"TNYFN", 22, 126, 3},
	{"MDFN", 22, 126, 3}, {"FILEF", 22, 126, 3}, {"LTFNT", 33, 126, 3}, {"CRFNT", 33, 90, 3}, {"GTOL", 33, 126, 3},
	{"GTFN", 33, 126, 3}, {"4GTOL", 33, 126, 3}, {"4GTFN", 33, 126, 3}, {"STTNUM", 0, 9, 1}, {"NGTNUM", 0, 9, 1},
	{"PINGN", 0, 9, 1}, {"PRFN", 0, 9, 1}, {"ROLNUM", 48, 57, 2}, {"RO4NUM", 48, 57, 2}, {"MKFNT", 33, 90, 3},
	{"TMFNT", 34, 57, 3}, {"TMFNS", 34, 57, 3}, {"GAMEM", 33, 126, 3}, {"THIFN", 33, 126, 3}, {"TLWFN", 33, 126, 3},
	{"OPPRF", 34, 57, 3}, {"PINGF", 34, 57, 3}};

// The heads-up pictures every screen shares.
patch_t *blanklvl, *nolvl, *unvisitedlvl[4], *songcreditbg, *pinggfx[5], *mping[5], *pingmeasure[2], *pinglocal[2],
	*framecounter, *frameslash;

// Set once the fonts and pictures are loaded from the archives now open;
// cleared by HU_ResetFonts.
bool graphicsloaded = false;

void FreeFonts()
{
	for (int32_t i = 0; i < fontc; i++)
		Z_Free(fontv[i].font.font);
	std::fill(std::begin(fontv), std::end(fontv), hufont_t{});
	fontc = 0;
}

void LoadSharedPatches()
{
	HU_UpdateOrBlankPatch(&blanklvl, true, "BLANKLVL");
	HU_UpdateOrBlankPatch(&nolvl, true, "M_NOLVL");
	for (int32_t i = 0; i < 4; i++)
		HU_UpdateOrBlankPatch(&unvisitedlvl[i], true, "PREVST0%d", i + 1);
	HU_UpdateOrBlankPatch(&songcreditbg, true, "K_SONGCR");
	for (int32_t i = 0; i < 5; i++)
	{
		HU_UpdateOrBlankPatch(&pinggfx[i], true, "PINGGFX%d", i + 1);
		HU_UpdateOrBlankPatch(&mping[i], true, "MPING%d", i + 1);
	}
	HU_UpdateOrBlankPatch(&pingmeasure[0], true, "PINGD");
	HU_UpdateOrBlankPatch(&pingmeasure[1], true, "PINGMS");
	HU_UpdateOrBlankPatch(&pinglocal[0], true, "PINGGFXL");
	HU_UpdateOrBlankPatch(&pinglocal[1], true, "MPINGL");
	HU_UpdateOrBlankPatch(&framecounter, true, "FRAMER");
	HU_UpdateOrBlankPatch(&frameslash, true, "FRAMESL");
}

// The fonts' glyphs and the shared pictures, from the archives open now; a
// program that never ran HU_Init (the tools, the headless tests) registers the
// fonts here.
void LoadGraphics()
{
	if (fontc == 0)
		HU_RegisterFonts();
	Font_Load();
	LoadSharedPatches();
	graphicsloaded = true;
}

// Such a program gets them on first use.
void EnsureGraphics()
{
	if (!graphicsloaded)
		LoadGraphics();
}
} // namespace

int32_t Font_DumbRegister(const hufont_t &spec)
{
	if (fontc >= MAX_FONTS)
		return -1;
	auto *glyphs = static_cast<patch_t **>(
		Z_Calloc(sizeof(patch_t *) * std::max<std::size_t>(spec.font.size, 1), ZT_STATIC, nullptr));
	if (!glyphs)
		return -1;
	hufont_t &entry = fontv[fontc];
	entry = spec;
	entry.prefix[sizeof entry.prefix - 1] = '\0';
	entry.font.font = glyphs;
	return fontc++;
}

namespace
{
void LoadFont(hufont_t &entry)
{
	const int digits = entry.settings & 3;
	for (int32_t i = 0; i < entry.font.size; i++)
		HU_UpdateOrBlankPatch(&entry.font.font[i], false, "%s%.*d", entry.prefix, digits, entry.font.start + i);
}
} // namespace

int32_t Font_Register(const hufont_t &spec)
{
	const int32_t number = Font_DumbRegister(spec);
	if (number >= 0)
		LoadFont(fontv[number]);
	return number;
}

void Font_Load()
{
	for (int32_t i = 0; i < fontc; i++)
		if (fontv[i].font.size)
			LoadFont(fontv[i]);
}

void HU_RegisterFonts()
{
	for (const FontRow &row : kFontRows)
	{
		hufont_t spec = {};
		spec.font.start = row.first;
		spec.font.size = static_cast<uint8_t>(row.last - row.first + 1);
		std::snprintf(spec.prefix, sizeof spec.prefix, "%s", row.prefix);
		spec.settings = row.digits;
		Font_DumbRegister(spec);
	}
}

void HU_LoadGraphics()
{
	if (!dedicated)
		LoadGraphics();
}

const font_t *HU_Font(int32_t fontno)
{
	EnsureGraphics();
	if (fontno < 0 || fontno >= fontc)
		return nullptr;
	return &fontv[fontno].font;
}

void HU_ResetFonts()
{
	FreeFonts();
	graphicsloaded = false;
	blanklvl = nolvl = songcreditbg = framecounter = frameslash = nullptr;
	std::fill(std::begin(unvisitedlvl), std::end(unvisitedlvl), nullptr);
	std::fill(std::begin(pinggfx), std::end(pinggfx), nullptr);
	std::fill(std::begin(mping), std::end(mping), nullptr);
	pingmeasure[0] = pingmeasure[1] = pinglocal[0] = pinglocal[1] = nullptr;
}

patch_t *HU_FrameSlash()
{
	EnsureGraphics();
	return frameslash;
}

patch_t *HU_BlankLevelPatch()
{
	EnsureGraphics();
	return blanklvl;
}

patch_t *HU_UnvisitedLevelPatch(uint32_t frame)
{
	EnsureGraphics();
	return unvisitedlvl[frame % 4];
}

patch_t *HU_NoLevelPatch()
{
	EnsureGraphics();
	return nolvl;
}

int32_t hu_tick = 0;

void HU_Reset()
{
	hu_tick = 0;
	HU_ResetFonts();
	hu_keystrokes = false;
	AM_Reset();
	hu_showscores = hu_redownloadinggamestate = false;
	HU_ResetChat();
	HU_ResetEchoes();
	K_ResetDialogue();
	Y_ResetVoteScreen();
	ST_Reset();
	K_UnloadZudaHUDGraphics();
	K_ResetHUD();
	HU_ResetBorderErase();
	S_StopMusicCredit();
}

namespace
{
// The band of a ping in tics: 0 under 3, 1 under 5, 2 under 8, 3 under 11, else 4.
int32_t PingBand(uint32_t tics)
{
	constexpr uint32_t kLimits[] = {3, 5, 8, 11};
	return static_cast<int32_t>(std::upper_bound(std::begin(kLimits), std::end(kLimits), tics) - std::begin(kLimits));
}
} // namespace

void HU_drawPing(fixed16_t x, fixed16_t y, uint32_t ping, uint32_t mindelay, uint32_t packetloss, uint32_t flags,
	int8_t side)
{
	// The colours of the bands: "Ridu", "Mint", "Gold", "Raspberry", "Magenta";
	// the packet loss boxes' under 3, 5 and 7 losses, then above.
	constexpr uint16_t kPingColours[] = {68, 54, 36, 21, 91};
	constexpr uint16_t kWhite = 1;
	constexpr int32_t kLossColours[] = {72, 54, 35, 181};

	const uint32_t value = std::max(ping, mindelay);
	const bool milliseconds = cv_pingmeasurement.value != 0;
	const uint32_t shown = milliseconds ? static_cast<uint32_t>(uint64_t{value} * 1000 / TICRATE) : value;

	EnsureGraphics();
	patch_t *bar = ping > mindelay ? pinggfx[PingBand(ping)] : pinglocal[0];
	if (bar && packetloss > 0)
	{
		const int32_t loss = kLossColours[std::min<uint32_t>((packetloss - 1) / 2, 3)];
		V_DrawFill(FixedInt(x) + 1, FixedInt(y) - 1, bar->width + 2, bar->height + 2,
			static_cast<int32_t>(static_cast<uint32_t>(loss) | flags));
	}
	if (bar)
		V_DrawStretchyFixedPatch(x + 2 * FRACUNIT, y, FRACUNIT, FRACUNIT, flags, bar, nullptr);

	patch_t *unit = pingmeasure[milliseconds ? 1 : 0];
	fixed16_t numx = x, numy = y + FRACUNIT;
	if (side == 0)
	{
		numx += milliseconds ? 0 : 10 * FRACUNIT;
		numy = y + 9 * FRACUNIT;
	}
	else if (side > 0)
	{
		const font_t *digits = HU_Font(13);
		const patch_t *zero = digits && digits->font ? digits->font[0] : nullptr;
		numx += (milliseconds ? 16 : 20) * FRACUNIT;
		if (zero)
			numx += (zero->width - 1) * (static_cast<int32_t>(fmt::formatted_size("{}", shown)) - 1) * FRACUNIT;
	}
	else if (milliseconds && unit)
		numx -= unit->width * FRACUNIT;

	uint16_t colour = kPingColours[PingBand(value)];
	if (servermaxping && ping > servermaxping && hu_tick <= 3)
		colour = kWhite;
	const uint8_t *colormap = R_GetTranslationColormap(TC_RAINBOW, colour, GTC_CACHE);
	// The unit stands right of the number, which runs leftward from it.
	if (unit)
		V_DrawStretchyFixedPatch(numx, numy, FRACUNIT, FRACUNIT, flags, unit, colormap);
	V_DrawPingNum(numx, numy, flags, static_cast<int32_t>(std::min<uint32_t>(shown, INT32_MAX)), colormap);
}

void HU_drawMiniPing(int32_t x, int32_t y, uint32_t ping, uint32_t mindelay, uint32_t flags)
{
	EnsureGraphics();
	patch_t *bar = ping > mindelay ? mping[PingBand(ping)] : pinglocal[1];
	if (!bar)
		return;
	if (flags & V_SNAPTORIGHT)
		x += (r_splitscreen >= 2 ? 160 : 320) - bar->width;
	V_DrawStretchyFixedPatch(x * FRACUNIT, y * FRACUNIT, FRACUNIT, FRACUNIT, flags, bar, nullptr);
}

bool HU_Responder(inputevent_t *ev)
{
	return HU_ChatResponder(ev);
}

namespace
{
// The console's cleared-row counts as the border erase last saw them.
struct bordererase_t
{
	int32_t lastlines = 0;
	int32_t secondframelines = 0; // the count before the last change, for a renderer that draws two frames behind
};
bordererase_t bordererase;

// Screen rows of the border under the console's lines: whole outside the view window, its side strips inside.
void EraseSoftwareBorder(int32_t lines)
{
	const std::size_t bpp = static_cast<std::size_t>(std::max(vid.bytesperpixel, 1));
	const int32_t left = std::clamp(viewwindowx, 0, vid.width);
	const int32_t right = std::clamp(viewwindowx + viewwidth, left, vid.width);
	for (int32_t y = 0; y < std::min(lines, vid.height); y++)
	{
		const std::size_t row = static_cast<std::size_t>(y) * vid.pitch;
		if (y < viewwindowy || y >= viewwindowy + viewheight)
		{
			R_VideoErase(row, static_cast<std::size_t>(vid.width) * bpp);
			continue;
		}
		R_VideoErase(row, static_cast<std::size_t>(left) * bpp);
		R_VideoErase(row + static_cast<std::size_t>(right) * bpp, static_cast<std::size_t>(vid.width - right) * bpp);
	}
}
} // namespace

void HU_Erase()
{
	const bool changed = con_clearlines != bordererase.lastlines;
	if (!changed && !con_hudupdate && !chat_on)
		return;
	int32_t lines = bordererase.lastlines;
	if (changed)
		bordererase.secondframelines = bordererase.lastlines;
	bordererase.lastlines = con_clearlines;
	if (chat_on && (dedicated || vid.width < 640))
		lines = std::max(lines, 8); // the console-style chat line
	if (automapactive || viewwidth >= vid.width || !cv_renderview.value)
		return;
	if (rendermode == render_soft)
	{
		EraseSoftwareBorder(lines);
		con_hudupdate = 0;
		return;
	}
	const v_hw2d_t *hw = rendermode == render_opengl ? v_hooks.hw_2d : nullptr;
	if (!hw || !hw->view_border)
		return;
	// The legacy frame is drawn anew each time: the rows the console left the
	// frame before are redrawn, and once more on the frame after a change.
	hw->view_border(bordererase.secondframelines);
	con_hudupdate = changed ? 1 : 0;
}

void HU_TickSongCredits()
{
	songcredit_t &credit = cursongcredit;
	if (credit.text.empty())
	{
		credit.x = credit.old_x = 0;
		credit.anim = 0;
		credit.trans = 10;
		return;
	}
	credit.old_x = credit.x;
	if (credit.anim > 0)
	{
		// Sliding in from the left edge to the text's width and a little more, fading in.
		const fixed16_t goal =
			(V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, 0, 2, credit.text.c_str()) / FRACUNIT + 7) * FRACUNIT;
		if (credit.trans > 0)
			credit.trans--;
		credit.x = std::min(goal, credit.x + (goal - credit.x) / 2);
		credit.anim--;
		return;
	}
	if (credit.trans < 10)
		credit.trans++;
	credit.x = std::max(credit.x / 2, 0);
}

void HU_DrawSongCredits()
{
	const songcredit_t &credit = cursongcredit;
	if (credit.text.empty() || credit.trans >= 10)
		return;
	const fixed16_t x = R_InterpolateFixed(credit.old_x, credit.x);
	int32_t y = r_splitscreen ? 96 : 40;
	if (gamestate == GS_INTERMISSION)
		y = 187;
	else if (gamestate == GS_MENU)
		y = 30;
	// An archive without the strip shows the text alone.
	if (const lumpnum_t strip = W_CheckNumForName("K_SONGCR"); strip != LUMPERROR)
		V_DrawStretchyFixedPatch(x, (y - 2) * FRACUNIT, FRACUNIT, FRACUNIT,
			V_SNAPTOLEFT | (static_cast<uint32_t>(5 + credit.trans / 2) << V_ALPHASHIFT),
			W_CachePatchNum(strip, ZT_CACHE), nullptr);
	V_DrawRightAlignedThinStringAtFixed(x, y * FRACUNIT,
		V_SNAPTOLEFT | (static_cast<uint32_t>(credit.trans) << V_ALPHASHIFT), credit.text.c_str());
}

void HU_ResetBorderErase()
{
	bordererase = bordererase_t{};
}

void HU_Init()
{
	HU_RegisterChatCommands();
	if (!COM_CommandExists("minigen"))
		COM_AddDebugCommand("minigen", M_MinimapGenerate);
	W_LoadMissingPatch();
	if (!dedicated)
	{
		FreeFonts();
		HU_RegisterFonts();
	}
	HU_LoadGraphics();
}
