#include "hud/hu_stuff.h"
#include "hud/st_stuff.h"

#include "core/calltrace.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "kart/k_color.h"
#include "net/d_clisrv.h"
#include "render/r_draw.h"
#include "resources/w_wad.h"
#include "resources/r_patch.h"
#include "screen/screen.h"
#include "screen/v_video.h"

bool hu_keystrokes = false;

// Stand-in (hud): keeps what was asked for; the real HUD draws the centre message over every view.
std::string hu_cecho_text;
int32_t hu_cecho_flags = 0;
int32_t hu_cecho_duration = 5;

void HU_DoTitlecardCEcho(player_t *, const char *text, bool)
{
	hu_cecho_text = text;
}

void HU_DoCEcho(const char *text)
{
	hu_cecho_text = text;
}

void HU_SetCEchoFlags(int32_t flags)
{
	hu_cecho_flags = flags;
}

void HU_SetCEchoDuration(int32_t seconds)
{
	hu_cecho_duration = seconds;
}

// Stand-in (hud): stays false; the real chat input opens and closes the chat line.
bool chat_on = false;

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
const char *shiftxform = english_shiftxform;

// Stand-in (hud): forgets the kept text and notes the call; the real one clears the centred message from the screen.
void HU_ClearCEcho()
{
	CallTrace_Note("HU_ClearCEcho");
	hu_cecho_text.clear();
}

// Stand-in (hud): notes the call; the real one clears the title-card message.
void HU_ClearTitlecardCEcho()
{
	CallTrace_Note("HU_ClearTitlecardCEcho");
}

// Stand-in (hud): notes the call and has the fonts load again from the archives now loaded; the real one reloads the
// HUD's fonts and pictures.
void HU_LoadGraphics()
{
	CallTrace_Note("HU_LoadGraphics");
	HU_ResetFonts();
}

// Stand-in (hud): loads each font's glyphs by their lump names on first use; the real font table is registered by
// HU_Init and filled through the HUD's patch loader (add-ons replacing glyphs one by one).
namespace
{
struct FontSource
{
	const char *prefix;
	uint8_t start, size, digits;
};
constexpr FontSource kFontSources[HU_FONTS] = {{"STCFN", 22, 105, 3}, {"MNUFN", 22, 105, 3}, {"TNYFN", 22, 105, 3},
	{"MDFN", 22, 105, 3}, {"FILEF", 22, 105, 3}, {"LTFNT", 33, 94, 3}, {"CRFNT", 33, 58, 3}, {"GTOL", 33, 94, 3},
	{"GTFN", 33, 94, 3}, {"4GTOL", 33, 94, 3}, {"4GTFN", 33, 94, 3}, {"STTNUM", 0, 10, 1}, {"NGTNUM", 0, 10, 1},
	{"PINGN", 0, 10, 1}, {"PRFN", 0, 10, 1}, {"ROLNUM", 48, 10, 2}, {"RO4NUM", 48, 10, 2}, {"MKFNT", 33, 58, 3},
	{"TMFNT", 34, 24, 3}, {"TMFNS", 34, 24, 3}, {"GAMEM", 33, 94, 3}, {"THIFN", 33, 94, 3}, {"TLWFN", 33, 94, 3},
	{"OPPRF", 34, 24, 3}, {"PINGF", 34, 24, 3}};

struct LoadedFont
{
	bool loaded = false;
	std::vector<patch_t *> glyphs;
	font_t font = {};
};
LoadedFont loadedfonts[HU_FONTS];
bool frameslash_loaded = false;
patch_t *frameslash = nullptr;

// The ping indicator's pictures by name, loaded on first use; null when absent.
std::map<std::string, patch_t *> pingpatches;

patch_t *CachePatchIfPresent(const char *name)
{
	const lumpnum_t lump = W_CheckNumForName(name);
	return lump == LUMPERROR ? nullptr : W_CachePatchNum(lump, ZT_HUDGFX);
}
} // namespace

const font_t *HU_Font(int32_t fontno)
{
	if (fontno < 0 || fontno >= HU_FONTS)
		return nullptr;
	LoadedFont &entry = loadedfonts[fontno];
	if (!entry.loaded)
	{
		const FontSource &source = kFontSources[fontno];
		entry.glyphs.assign(source.size, nullptr);
		for (int32_t i = 0; i < source.size; i++)
		{
			const std::string name = fmt::format("{}{:0{}d}", source.prefix, source.start + i, source.digits);
			entry.glyphs[static_cast<std::size_t>(i)] = CachePatchIfPresent(name.c_str());
		}
		entry.font = {entry.glyphs.data(), source.start, source.size};
		entry.loaded = true;
	}
	return &entry.font;
}

void HU_ResetFonts()
{
	for (LoadedFont &entry : loadedfonts)
		entry = {};
	frameslash_loaded = false;
	frameslash = nullptr;
	pingpatches.clear();
}

patch_t *HU_FrameSlash()
{
	if (!frameslash_loaded)
	{
		frameslash = CachePatchIfPresent("FRAMESL");
		frameslash_loaded = true;
	}
	return frameslash;
}

int32_t hu_tick = 0;

void HU_Reset()
{
	hu_tick = 0;
	HU_ResetFonts();
	hu_keystrokes = chat_on = automapactive = false;
	hu_cecho_flags = 0;
	hu_cecho_duration = 5;
	// The status display's fades: a level drawn unfaded under a fully shown HUD.
	lt_fade = 16;
	ST_ResetFade();
}

namespace
{
patch_t *PingPatch(const std::string &name)
{
	const auto [it, added] = pingpatches.try_emplace(name, nullptr);
	if (added)
		it->second = CachePatchIfPresent(name.c_str());
	return it->second;
}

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

	patch_t *bar = ping > mindelay ? PingPatch(fmt::format("PINGGFX{}", PingBand(ping) + 1)) : PingPatch("PINGGFXL");
	if (bar && packetloss > 0)
	{
		const int32_t loss = kLossColours[std::min<uint32_t>((packetloss - 1) / 2, 3)];
		V_DrawFill(FixedInt(x) + 1, FixedInt(y) - 1, bar->width + 2, bar->height + 2,
			static_cast<int32_t>(static_cast<uint32_t>(loss) | flags));
	}
	if (bar)
		V_DrawStretchyFixedPatch(x + 2 * FRACUNIT, y, FRACUNIT, FRACUNIT, flags, bar, nullptr);

	patch_t *unit = PingPatch(milliseconds ? "PINGMS" : "PINGD");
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

// Stand-in (hud): notes the call; the real one types into the open chat line.
bool HU_Responder(inputevent_t *)
{
	CallTrace_Note("HU_Responder");
	return false;
}

// Stand-in (hud): steps the blink counter and notes the call; the real one also runs the rankings toggle, the chat and
// the centre messages.
void HU_Ticker()
{
	hu_tick = (hu_tick + 1) % 8;
	CallTrace_Note("HU_Ticker");
}

// Stand-in (hud): notes the call; the real one draws the chat and the centre messages.
void HU_Drawer()
{
	CallTrace_Note("HU_Drawer");
}

// Stand-in (hud): notes the call; the real one clears the border the HUD drew on.
void HU_Erase()
{
	CallTrace_Note("HU_Erase");
}

// Stand-in (hud): notes the call; the real one moves the automap.
void AM_Ticker()
{
	CallTrace_Note("AM_Ticker");
}

// Stand-in (hud): notes the call; the real one steers the open automap.
bool AM_Responder(inputevent_t *)
{
	CallTrace_Note("AM_Responder");
	return false;
}

// Stand-in (hud): notes the call; the real one draws the open automap.
void AM_Drawer()
{
	CallTrace_Note("AM_Drawer");
}

// Stand-in (hud): notes the call; the real one closes the open automap.
void AM_Stop()
{
	CallTrace_Note("AM_Stop");
}

// Stand-in (hud): stays false; the automap opens and closes it.
bool automapactive = false;

// Stand-in (hud): notes the call; the real one registers the chat commands and loads the HUD's fonts.
void HU_Init()
{
	CallTrace_Note("HU_Init");
}
