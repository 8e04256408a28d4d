// The extras screens' drawers: the extras column, the challenge grid, the
// statistics pages, the sound test's deck and the wrong-warp screen.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "audio/music.h"
#include "audio/s_musicdef.h"
#include "menus/s_soundtest.h"
#include "info/info_cups.h"
#include "info/info_followers.h"
#include "info/info_gametypes.h"
#include "resources/sounds.h"
#include "console/cvar_table.h"
#include "info/info.h"
#include "resources/w_wad.h"
#include "render/r_things.h"
#include "kart/k_follower.h"
#include "hud/k_hud_elements.h"
#include "core/z_zone.h"
#include "game/g_records.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "hud/st_stuff.h"
#include "kart/k_color.h"
#include "math/m_easing.h"
#include "menus/k_menu_charsel.h"
#include "playsim/d_player.h"
#include "menus/k_menu_drawtools.h"
#include "menus/k_menu_extras.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "render/r_draw.h"
#include "screen/v_draw.h"
#include "resources/r_skins.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

using namespace menudraw;

namespace
{
// Draws the extras column, the challenge screen, the statistics pages, the sound test and the
// wrong-warp screen in a 320 x 200 menu space. The M_Draw functions near the end are the entry
// points; they choose the parts to show and pass positions down to the helpers above. What is
// shown comes from the menu records and gamedata, which are read and not changed here. The
// drawers' own lasting state is the rolled preview maps and the ruby's angle. On the challenge
// screen order matters: DrawGrid has to run before the keys, because it returns the tile they fly
// to.
constexpr int32_t kFontMenu = 1, kFontThin = 2, kFontGamemode = 20, kFontTitleUpper = 21, kFontTitleLower = 22;
constexpr char kUpArrow[] = "\x1A", kDownArrow[] = "\x1B", kLeftArrow[] = "\x1C", kRightArrow[] = "\x1D";

int32_t Wobble()
{
	// Counts 0 to 4 give 0 and 5 to 9 give 1, the same split that DrawTile uses for its blinking
	// cursor.
	return skullAnimCounter / 5;
}

const uint8_t *Rainbow(uint16_t colour)
{
	return R_GetTranslationColormap(TC_RAINBOW, colour, GTC_CACHE);
}

const uint8_t *Tinted(uint16_t colour)
{
	return R_GetTranslationColormap(TC_DEFAULT, colour, GTC_CACHE);
}

// The extras button with its label centred on (lx, ly).
void ExtrasButton(int32_t x, int32_t y, int32_t lx, int32_t ly, const menuitem_t &row, bool selected)
{
	// A selected label shares the button's colormap, the others are drawn plain. Being locked is
	// shown separately, by a half clear label, so a locked row can still be seen to be selected.
	const uint8_t *colormap = selected ? Rainbow(60) : Tinted(5);
	Patch(x, y, 0, "OPT_BUTT", colormap);
	const uint32_t flags = M_ExtrasRowLocked(row) ? static_cast<uint32_t>(V_50TRANS) : 0u;
	if (row.text)
		V_DrawCenteredGamemodeString(lx, ly, flags, selected ? colormap : nullptr, row.text);
}

// ---------------------------------------------------------------- challenges

uint16_t PlayerColour()
{
	return M_GetCvPlayerColor(0);
}

bool ChallengeUnlocked(uint16_t id)
{
	// The bound is tested first because an id taken from the grid or the cursor may name no
	// unlockable, and gamedata may not exist yet.
	return id < MAXUNLOCKABLES && gamedata && gamedata->unlocked[id];
}

uint8_t CategoryIcon(int16_t type)
{
	// The result indexes TilePictures::category, which has ten entries. An icon number above 9
	// would need that table and its loading loop widened as well.
	switch (type)
	{
	case SECRET_SKIN: return 1;
	case SECRET_FOLLOWER: return 2;
	case SECRET_COLOR: return 3;
	case SECRET_CUP: return 4;
	case SECRET_HARDSPEED:
	case SECRET_MASTERMODE:
	case SECRET_ENCORE: return 5;
	case SECRET_ONLINE:
	case SECRET_ADDONS:
	case SECRET_BLZTV:
	case SECRET_SOUNDTEST:
	case SECRET_ALTTITLE: return 6;
	case SECRET_TIMEATTACK:
	case SECRET_PRISONBREAK:
	case SECRET_SPECIALATTACK:
	case SECRET_SPBATTACK: return 7;
	case SECRET_MAP: return 8;
	case SECRET_ALTMUSIC: return 9;
	default: return 0;
	}
}

// A band of the player's colours sweeping diagonally over a tile not yet
// revealed: one column a step, neighbouring columns of one colour as one fill.
void Shimmer(int32_t x, int32_t y, int32_t length, const uint8_t *colormap)
{
	// The column's place on a 40-column cycle, folded into a triangle 0..20..0.
	auto shade = [](int32_t phase) { return 98 + ((phase >= 20 ? 40 - phase : phase) + 6) / 5; };
	// A tile partly off the left edge has a negative x, and % then leaves a negative remainder.
	// Adding 40 before the second % brings it into 0..39: ticker 5 and x -30 give -25, which
	// becomes 15.
	int32_t phase = ((static_cast<int32_t>(challengesmenu.ticker % 40) + x) % 40 + 40) % 40;
	int32_t start = 0, entry = shade(phase);
	for (int32_t i = 1; i <= length; i++)
	{
		phase = phase == 39 ? 0 : phase + 1;
		// The shades run from 99 (folded phase 0 to 3) to 103 (19 and 20). The -1 after the last
		// column equals none of them, so the final band is drawn too.
		const int32_t next = i < length ? shade(phase) : -1;
		if (next == entry)
			continue;
		V_DrawFadeFill(x + start, y, i - start, length, 0, colormap[entry], 2);
		start = i;
		entry = next;
	}
}

// One tile from its top-left cell at (x, y); cells naming no unlockable of the table are empty.
// The tile pictures of one frame, looked up once, by size (0 small, 1 big).
struct TilePictures
{
	// The index order differs: outline, border, hint and cursor take the size first, category
	// takes the icon number first. DrawGrid builds a new set on each call, so these pointers
	// aren't kept from one frame to the next.
	patch_t *outline[2], *hint[2][2], *border[2], *category[10][2], *cursor[2][2];
	const uint8_t *grey, *bordertint;

	TilePictures()
	{
		char name[16];
		for (int32_t big = 0; big < 2; big++)
		{
			const char size = big ? 'B' : 'A';
			std::snprintf(name, sizeof name, "UN_OUTL%c", size);
			outline[big] = W_CachePatchName(name, ZT_CACHE);
			std::snprintf(name, sizeof name, "UN_BORD%c", size);
			border[big] = W_CachePatchName(name, ZT_CACHE);
			for (int32_t k = 0; k < 2; k++)
			{
				std::snprintf(name, sizeof name, "UN_HNT%c%c", '1' + k, size);
				hint[big][k] = W_CachePatchName(name, ZT_CACHE);
				std::snprintf(name, sizeof name, "UN_RET%c%c", size, '1' + k);
				cursor[big][k] = W_CachePatchName(name, ZT_CACHE);
			}
			for (int32_t k = 0; k < 10; k++)
			{
				std::snprintf(name, sizeof name, "UN_QV0%d%c", k, size);
				category[k][big] = W_CachePatchName(name, ZT_CACHE);
			}
		}
		// A category drawn at one size only stands in for the other.
		for (auto &sizes : category)
			if (sizes[0] == missingpat)
				sizes[0] = sizes[1];
			else if (sizes[1] == missingpat)
				sizes[1] = sizes[0];
		// The grey map is for the hint picture of a tile without a hint, the other one for the
		// borders of open tiles.
		grey = R_GetTranslationColormap(TC_BLINK, 5, GTC_CACHE);
		bordertint = Tinted(2);
	}
};

int32_t PlayerSkin();

// How wide a turning tile looks: the whole tile at rest (spin 0) and facing again (8), else the cosine of its turn.
fixed16_t TurnWidth(uint8_t spin)
{
	// Eight steps make half a turn. Spin 6 at the start of a tic is 135 degrees, and |cos| = 0.707
	// gives a width of about 46340 out of 65536; at 4 the tile stands edge-on. Spins 0 and 8 skip
	// the frame fraction, so a tile resting there keeps its full width between tics.
	if (spin == 0 || spin == 8)
		return FRACUNIT;
	const double turn = (spin + static_cast<double>(rendertimefrac_unpaused) / FRACUNIT) * M_PI / 8;
	return static_cast<fixed16_t>(std::fabs(std::cos(turn)) * FRACUNIT);
}

bool ValidColour(uint16_t colour)
{
	// Colour 0 counts as no colour, which leaves the pictures in TurnedFace untinted.
	return colour > 0 && colour < numskincolors;
}

// The picture of an open tile's turned side: the unlock's own icon, a character's face, a follower's icon, or the
// kind's numbered icon.
std::pair<patch_t *, const uint8_t *> TurnedFace(uint16_t id, int32_t big)
{
	unlockdef_t &unlock = unlockables[id];
	// An icon named by the unlock itself wins over anything derived from its type.
	if (unlock.icon && unlock.icon[0])
		return {W_CachePatchName(unlock.icon, ZT_CACHE), ValidColour(unlock.color) ? Tinted(unlock.color) : nullptr};
	if (unlock.type == SECRET_SKIN)
	{
		const int32_t skin = M_UnlockableSkinNum(&unlock);
		// A character that isn't found, or has no face of this size, drops through to the numbered
		// icons, where its kind keeps number 0.
		if (skin >= 0 && skin < numskins && faceprefix[skin][big])
			return {faceprefix[skin][big], R_GetTranslationColormap(skin, skins[skin].prefcolor, GTC_CACHE)};
	}
	else if (unlock.type == SECRET_FOLLOWER)
	{
		const int32_t follower = M_UnlockableFollowerNum(&unlock);
		if (follower >= 0 && follower < numfollowers)
		{
			const followerdef_t &def = followers[follower];
			const int32_t skin = PlayerSkin();
			// PlayerSkin answers 0 even with no characters loaded, so the index is tested again
			// before a pointer into skins is formed.
			const uint16_t colour = K_GetEffectiveFollowerColor(def.defaultcolor, &def, PlayerColour(),
				skin < numskins ? &skins[skin] : nullptr);
			return {W_CachePatchName(def.icon, ZT_CACHE), Tinted(colour)};
		}
	}
	int32_t number = 0;
	switch (unlock.type)
	{
	case SECRET_SOUNDTEST: number = 1; break;
	case SECRET_COLOR: number = 2; break;
	case SECRET_HARDSPEED: number = 3; break;
	case SECRET_MASTERMODE: number = 4; break;
	case SECRET_ENCORE: number = 5; break;
	case SECRET_ALTTITLE: number = 6; break;
	case SECRET_TIMEATTACK: number = 7; break;
	case SECRET_PRISONBREAK: number = 8; break;
	case SECRET_SPECIALATTACK: number = 9; break;
	case SECRET_ONLINE: number = 10; break;
	case SECRET_BLZTV: number = 11; break;
	case SECRET_ADDONS: number = 12; break;
	case SECRET_MAP: number = 14; break;
	case SECRET_SPBATTACK: number = 15; break;
	case SECRET_ALTMUSIC: number = 16; break;
	default: break;
	}
	const uint16_t colour = unlock.type == SECRET_COLOR ? M_UnlockableColorNum(&unlock) : unlock.color;
	// A colour unlock shows its colour through the default translation, the other kinds through
	// the rainbow one. An invalid colour leaves the icon as drawn.
	const uint8_t *tint = !ValidColour(colour) ? nullptr
		: unlock.type == SECRET_COLOR          ? Tinted(colour)
											   : Rainbow(colour);
	char name[16];
	std::snprintf(name, sizeof name, "UN_IC%02d%c", number, big ? 'B' : 'A');
	// An icon may exist at one size only. DrawOpenTile scales a face by its width, so the other
	// size can take its place on either tile.
	if (W_CheckNumForName(name) == LUMPERROR)
		std::snprintf(name, sizeof name, "UN_IC%02d%c", number, big ? 'A' : 'B');
	return {W_CachePatchName(name, ZT_CACHE), tint};
}

// An open tile: its border squeezed by the turn, and the resting or turned face fitted to the tile's inside.
void DrawOpenTile(const TilePictures &pictures, uint8_t spin, uint16_t id, int32_t big, int32_t x, int32_t y)
{
	const fixed16_t w = TurnWidth(spin);
	// Half of the lost width is added on the left, so the border narrows toward its own middle
	// instead of toward its left edge.
	if (patch_t *border = pictures.border[big])
		V_DrawStretchyFixedPatch(x * FRACUNIT + border->width * (FRACUNIT - w) / 2, y * FRACUNIT, w, FRACUNIT, 0,
			border, pictures.bordertint);
	// The turned face is used from the step after the edge-on point at 4 up to the one at 12;
	// outside that range the tile shows its category picture.
	const auto [face, tint] = spin >= 5 && spin <= 12
		? TurnedFace(id, big)
		: std::pair<patch_t *, const uint8_t *>{pictures.category[CategoryIcon(unlockables[id].type)][big], nullptr};
	if (!face || face->width <= 0)
		return;
	// The insets and the inside make up the whole tile: 5 + 32 + 5 = 42 pixels for a big one and 2
	// + 16 + 2 = 20 for a small one. A face 16 pixels wide is scaled by 2 on a big tile. The turn
	// squeezes only the horizontal scale, and the x offset keeps the face centred while it does.
	const int32_t inside = big ? 32 : 16, inset = big ? 5 : 2;
	const fixed16_t scale = inside * FRACUNIT / face->width;
	V_DrawStretchyFixedPatch((x + inset) * FRACUNIT +
			static_cast<fixed16_t>(static_cast<int64_t>(inside / 2) * (FRACUNIT - w)),
		(y + inset) * FRACUNIT, FixedMul(w, scale), scale, 0, face, tint);
}

// One tile from its top-left cell at (x, y); cells naming no unlockable of the table are empty.
void DrawTile(const TilePictures &pictures, int32_t col, int32_t row, int32_t x, int32_t y, const uint8_t *colormap,
	bool hili)
{
	// The grid is stored column after column, so the row is added last. The other cell lookups in
	// these drawers use the same formula.
	const std::size_t cell = static_cast<std::size_t>(col) * CHALLENGEGRIDHEIGHT + row;
	const uint16_t id = gamedata->challengegrid[cell];
	// conditionset counts from 1 and 0 means none, hence the inclusive upper bound here and the -
	// 1 where DrawOverviewColumn indexes achieved.
	const bool valid = id < MAXUNLOCKABLES && unlockables[id].conditionset &&
		unlockables[id].conditionset <= MAXCONDITIONSETS;
	const int32_t big = valid && unlockables[id].majorunlock ? 1 : 0;
	if (valid)
	{
		const uint8_t flags = cell < challengesmenu.extradata.size() ? challengesmenu.extradata[cell].flags : 0;
		// An unlock being revealed may already count as unlocked, so its tile is drawn closed
		// until unlockanim has passed 5.
		const bool revealing = challengesmenu.pending && id == challengesmenu.currentunlock &&
			challengesmenu.unlockanim <= 5;
		if (!ChallengeUnlocked(id) || revealing)
		{
			const bool hinted = flags & CHE_HINT;
			Patch(x, y, (hinted ? V_ADD : V_SUBTRACT) | V_90TRANS, pictures.outline[big]);
			// A hinted tile changes to its first hint picture while it is under the cursor. A tile
			// without a hint keeps the second one, dim and grey, in both cases.
			if (hinted)
				Patch(x, y, 0, pictures.hint[big][hili ? 0 : 1]);
			else
				Patch(x, y, V_SUBTRACT | V_90TRANS, pictures.hint[big][1], pictures.grey);
		}
		else
			DrawOpenTile(pictures, cell < challengesmenu.flip.size() ? challengesmenu.flip[cell] : 0, id, big, x, y);
		// 42 pixels cover two 20-pixel cells and the 2-pixel gap between them.
		if (gamedata->unlockpending[id] && colormap)
			Shimmer(x, y, big ? 42 : 20, colormap);
	}
	if (hili)
		Patch(x, y, 0, pictures.cursor[big][skullAnimCounter <= 4 ? 0 : 1], colormap);
}

void DrawOverviewStrip();

// After a scroll step the grid eases back from a column's width over 4 tics.
int32_t ScrollShift()
{
	// Two tics after the step, at the start of a tic, t is one half. The out-quad curve has then
	// covered three quarters of the way, and 22 * 0.25 leaves 5 whole pixels. From the fourth tic
	// on the shift is 0. The sign of movedir decides which side the grid comes from.
	const int32_t d = Since(challengesmenu.movestart);
	const fixed16_t t = d < 4 ? (d * FRACUNIT + rendertimefrac_unpaused) / 4 : FRACUNIT;
	return Easing_OutQuad(t, challengesmenu.movedir * 22 * FRACUNIT, 0) / FRACUNIT;
}

// Draws the grid; the selected tile's top-left corner on the screen.
std::pair<int32_t, int32_t> DrawGrid()
{
	const int32_t mx = currentMenu->x, my = currentMenu->y;
	const int32_t width = gamedata->gridwidth;
	V_DrawFadeFill(0, my - 2, 320, 112, 0, 31, 8);
	const uint8_t *colormap = Tinted(PlayerColour());
	const TilePictures pictures;
	const int32_t base = mx + challengesmenu.offset + ScrollShift() - 21;
	const int32_t anchor = challengesmenu.col + challengesmenu.focusx;
	// Narrow grids stand centred; wide ones wrap round the cursor's anchor column.
	const bool wide = width >= 20;
	// In a wide grid the anchor column lands exactly on base, so scrolling moves the columns past
	// a fixed spot. A narrow grid ignores the anchor and keeps its place while the cursor moves
	// over it.
	const int32_t column0 = wide ? base - 22 * anchor : base - 11 * (width - 1) + (width % 2 ? 11 : 0);
	const int32_t hilix = column0 + 22 * challengesmenu.hilix;
	for (int32_t c = 0; c < width; c++)
	{
		int32_t x = column0 + 22 * c;
		// Wraps the column into the range that starts at -44, which leaves room for a big tile
		// partly off the left edge. With 20 columns the period is 440: x 400 becomes 444 % 440 -
		// 44 = -40. As 440 is more than the 364 pixels from -44 to 320, no column has to appear
		// twice. Adding the period before the second % deals with negative remainders.
		if (wide)
			x = ((x + 44) % (22 * width) + 22 * width) % (22 * width) - 44;
		if (x < -44 || x > 320)
			continue;
		for (int32_t r = 0; r < CHALLENGEGRIDHEIGHT; r++)
		{
			// M_DrawChallenges has compared the size of extradata with the grid before calling
			// DrawGrid, and this index relies on that.
			const std::size_t cell = static_cast<std::size_t>(c) * CHALLENGEGRIDHEIGHT + r;
			if (challengesmenu.extradata[cell].flags & CHE_DONTDRAW)
				continue;
			// The selected tile is held back until after the fade and the overview strip, so it
			// keeps its full brightness and nothing of the grid covers its cursor.
			if (c == challengesmenu.hilix && r == challengesmenu.hiliy)
				continue;
			DrawTile(pictures, c, r, x, my + 22 * r, colormap, false);
		}
	}
	if (challengesmenu.fade)
		V_DrawFadeScreen(31, challengesmenu.fade);
	DrawOverviewStrip();
	std::pair<int32_t, int32_t> selected = {hilix, my};
	if (challengesmenu.hilix >= 0 && challengesmenu.hilix < width && challengesmenu.hiliy >= 0 &&
		challengesmenu.hiliy < CHALLENGEGRIDHEIGHT)
	{
		// This wrap has to match the one in the loop, or the selected tile would miss the gap left
		// for it. The caller gets the wrapped corner, so the spent keys fly to where the tile is
		// really seen.
		int32_t x = hilix;
		if (wide)
			x = ((x + 44) % (22 * width) + 22 * width) % (22 * width) - 44;
		DrawTile(pictures, challengesmenu.hilix, challengesmenu.hiliy, x, my + 22 * challengesmenu.hiliy, colormap,
			true);
		selected = {x, my + 22 * challengesmenu.hiliy};
	}
	// The bursts of a reveal, placed by grid cell from column 0.
	M_DrawCharSelectExplosions(false, static_cast<int16_t>(column0), static_cast<int16_t>(my));
	return selected;
}

void DrawCharacterIconAndEngine(int32_t x, int32_t y, int32_t skin, const uint8_t *colormap, int32_t baseskin);

// The player's own character: the one the settings name, else the first.
int32_t PlayerSkin()
{
	// The fallback 0 is returned even when no characters are loaded, so callers check numskins
	// before using it as an index.
	const int32_t skin = R_SkinAvailable(cv_skin[0].string ? cv_skin[0].string : "");
	return skin >= 0 && skin < numskins ? skin : 0;
}

// A character's preview: its sprite, and the face and engine class of the first usable character of the same
// class (itself when none comes before it).
void DrawSkinPreview(int32_t skin)
{
	if (skin < 0 || skin >= numskins)
		return;
	M_DrawCharacterSprite(40, 184, static_cast<int16_t>(skin), 0, 7, 0, 0, Tinted(skins[skin].prefcolor));
	int32_t shown = skin;
	for (int32_t i = 0; i < skin; i++)
		if (skins[i].kartspeed == skins[skin].kartspeed && skins[i].kartweight == skins[skin].kartweight &&
			R_SkinUsable(-1, i, false))
		{
			shown = i;
			break;
		}
	DrawCharacterIconAndEngine(4, 180, shown, Tinted(skins[shown].prefcolor), skin);
}

// The follower with the player's character greyed beside it, and the follower's category icon.
void DrawFollowerPreview(const unlockdef_t &unlock)
{
	const int32_t follower = M_UnlockableFollowerNum(const_cast<unlockdef_t *>(&unlock));
	// Without characters PlayerSkin's 0 would index an empty table, so that case stops here
	// together with an unknown follower.
	if (follower < 0 || follower >= numfollowers || !numskins)
		return;
	const int32_t skin = PlayerSkin();
	M_DrawCharacterSprite(40, 184, static_cast<int16_t>(skin), 0, 7, 0, 0,
		R_GetTranslationColormap(TC_BLINK, 5, GTC_CACHE));
	const followerdef_t &def = followers[follower];
	const uint16_t colour = K_GetEffectiveFollowerColor(def.defaultcolor, &def, PlayerColour(), &skins[skin]);
	M_DrawFollowerSprite(24, 184, follower, false, 0, Tinted(colour), nullptr);
	if (def.category < numfollowercategories)
		Patch(4, 180, 0, followercategories[def.category].icon);
}

// The map each kind of unlock is shown on, rolled once and kept while it stays a loaded map.
constexpr int32_t kPreviewKinds = SECRET_ITEMFINDER + 1;
// Whether a kind has been rolled is kept apart from its map, because 0 is a valid map number and
// can't also mean that nothing was rolled.
uint16_t previewmaps[kPreviewKinds];
bool previewrolled[kPreviewKinds];
// The encore preview's ruby bobs on this angle, a 35th of a turn a tic while it is shown.
binangle_t rubyfloattime;
constexpr fixed16_t kRubyTurnPerTic = 0x7507507;

uint16_t PreviewMap(int16_t type)
{
	if (type < 0 || type >= kPreviewKinds)
		return NEXTMAP_INVALID;
	uint16_t &cache = previewmaps[type];
	// A stored number that names no loaded map is rolled again on the next call. Otherwise the
	// first roll stays, so the picture doesn't change from frame to frame.
	if (!previewrolled[type] || cache >= nummapheaders)
	{
		previewrolled[type] = true;
		const int32_t gametype = type == SECRET_PRISONBREAK ? 1 : type == SECRET_SPECIALATTACK ? 2 : 0;
		cache = G_RandMap(G_TOLFlag(gametype), NEXTMAP_INVALID, true, false, nullptr);
	}
	return cache;
}

// A mode's preview: a map of the mode, mirrored for encore, with the mode's picture over it.
void DrawModePreview(const unlockdef_t &unlock)
{
	const uint16_t map = PreviewMap(unlock.type);
	if (map >= nummapheaders)
		return;
	K_DrawMapThumbnail(-10 * FRACUNIT, 148 * FRACUNIT, 80 * FRACUNIT,
		unlock.type == SECRET_ENCORE ? uint32_t{V_FLIP} : 0u, map, nullptr);
	switch (unlock.type)
	{
	case SECRET_HARDSPEED: Patch(5, 148, 0, K_GetItemPatch(KITEM_ROCKETSNEAKER, false)); break;
	case SECRET_MASTERMODE: Patch(5, 148, 0, K_GetItemPatch(KITEM_RIDU, false)); break;
	case SECRET_SPBATTACK: Patch(5, 148, 0, K_GetItemPatch(KITEM_SPB, false)); break;
	case SECRET_ENCORE:
		// Twice the sine moves the ruby 2 pixels either way about y 173; at a quarter turn it
		// stands at 171.
		V_DrawStretchyFixedPatch(30 * FRACUNIT, 173 * FRACUNIT - 2 * finesine[rubyfloattime >> ANGLETOFINESHIFT],
			FRACUNIT, FRACUNIT, 0, W_CachePatchName("RUBYICON", ZT_CACHE), nullptr);
		// The step is scaled by the time the last frame took, so the speed of the bobbing doesn't
		// depend on the frame rate.
		rubyfloattime += static_cast<binangle_t>(FixedMul(kRubyTurnPerTic, renderdeltatics));
		break;
	default:
		V_DrawStretchyFixedPatch(30 * FRACUNIT, 173 * FRACUNIT, FRACUNIT / 2, FRACUNIT / 2, 0,
			W_CachePatchName("K_LAPE02", ZT_CACHE), Tinted(PlayerColour()));
		break;
	}
}

// The name of the game type a map would be played in, as a player would find it.
const char *GametypeWord(const mapheader_t &header)
{
	// Type 3 is shown under the name of type 2, and that name stays hidden until its attack mode
	// is unlocked. A guess outside the table, or an entry without a game type, gets the general
	// wording.
	int16_t gametype = G_GuessGametypeByTOL(header.typeoflevel);
	if (gametype == 3)
		gametype = 2;
	if (gametype < 0 || gametype > MAXGAMETYPES || !gametypes[gametype])
		return "Match Race/Online";
	if (gametype == 2 && !M_SecretUnlocked(SECRET_SPECIALATTACK, true))
		return "???";
	return gametypes[gametype]->name;
}

// A course's preview: its thumbnail and its game type, or the unvisited picture and why it stays hidden.
void DrawMapPreview(const unlockdef_t &unlock)
{
	const uint16_t map = M_UnlockableMapNum(const_cast<unlockdef_t *>(&unlock));
	const mapheader_t *header = map < nummapheaders ? mapheaderinfo[map] : nullptr;
	const char *word = nullptr;
	// A course is shown once it has been visited, or if its header asks for no visit. Where the
	// header demands a finish, it must have been beaten as well; a missing or hidden header is
	// reported before the records are looked at.
	if (!header || (header->menuflags & LF2_HIDEINMENU))
		word = "INVALID HEADER";
	else if ((!(header->menuflags & LF2_NOVISITNEEDED) && !(header->records.mapvisited & MV_VISITED)) ||
		((header->menuflags & LF2_FINISHNEEDED) && !(header->records.mapvisited & MV_BEATEN)))
		word = "Find your prize...";
	if (word)
	{
		if (patch_t *unvisited = HU_UnvisitedLevelPatch(challengesmenu.ticker))
			K_DrawLikeMapThumbnail(-10 * FRACUNIT, 148 * FRACUNIT, 80 * FRACUNIT, 0, unvisited, nullptr);
	}
	else
	{
		K_DrawMapThumbnail(-10 * FRACUNIT, 148 * FRACUNIT, 80 * FRACUNIT, 0, map, nullptr);
		word = GametypeWord(*header);
	}
	Text(1, 188, 0, kFontThin, word);
}

// Where the cup sits on the cup grid: a dot for each earlier column, the cups of its page, the cup a block.
void DrawCupGridMap(const cupheader_t &cup)
{
	const bool tworows = !challengesmenu.cuprow2locked;
	const int32_t y0 = tworows ? 180 : 188, h = tworows ? 16 : 8;
	// first is the number of the first cup on the page. Divided by the rows of a page, the cups
	// before it become the columns to their left.
	const int32_t first = cup.id / CUPMENU_PERPAGE * CUPMENU_PERPAGE, earlier = first / CUPMENU_ROWS;
	V_DrawFadeFill(4, y0, 4 * earlier + 4 * CUPMENU_COLUMNS, h, 0, 31, 8);
	for (int32_t i = 0; i < earlier; i++)
	{
		V_DrawFill(5 + 4 * i, y0 + 3, 2, 2, 15);
		if (tworows)
			V_DrawFill(5 + 4 * i, y0 + 11, 2, 2, 15);
	}
	// The walk begins at the head of the list, so cups before the page have a negative slot and
	// are passed over. It counts list positions while first comes from cup.id, so the list has to
	// run in id order for the cup to turn up on its own page. With the second row locked, cups
	// that belong there are left out.
	int32_t number = 0;
	for (const cupheader_t *other = kartcupheaders; other && number < first + CUPMENU_PERPAGE;
		 other = other->next, number++)
	{
		const int32_t slot = number - first, row = slot / CUPMENU_COLUMNS;
		if (slot < 0 || (row > 0 && !tworows))
			continue;
		const int32_t x = 4 + 4 * (earlier + slot % CUPMENU_COLUMNS), y = y0 + 8 * row;
		if (other == &cup)
			V_DrawFill(x, y, 4, 8, 0);
		else
			V_DrawFill(x + 1, y + 3, 2, 2, 0);
	}
}

// A cup's preview: its courses in a strip and its place on the cup grid.
void DrawCupPreview(const unlockdef_t &unlock)
{
	cupheader_t *cup = M_UnlockableCup(const_cast<unlockdef_t *>(&unlock));
	if (!cup)
		return;
	levelsearch_t search{};
	search.cup = cup;
	search.grandprix = search.cupmode = search.checklocked = true;
	M_DrawCupPreview(146, search);
	DrawCupGridMap(*cup);
}

// A sprite's frame seen from the front (its frames counted round), mirrored when the frame says so; nothing for
// a sprite without frames.
void SpriteFrame(int32_t sprite, uint32_t frameindex, int32_t x, int32_t y, fixed16_t scale)
{
	// The sprite number, its frame table and the frame's picture are checked in turn, because each
	// is needed to reach the next.
	if (sprite < 0 || static_cast<std::size_t>(sprite) >= numsprites || !sprites)
		return;
	const spritedefinition_t &set = sprites[sprite];
	if (!set.numframes || !set.framelist)
		return;
	// Taking the remainder lets a caller pass a running counter, as DrawLockedPreview does.
	const spriteframeinfo_t &frame = set.framelist[frameindex % set.numframes];
	if (frame.patchlump[0] == UINT32_MAX)
		return;
	V_DrawStretchyFixedPatch(x * FRACUNIT, y * FRACUNIT, scale, scale, (frame.mirrorbits & 1) ? uint32_t{V_FLIP} : 0u,
		W_CachePatchNum(static_cast<lumpnum_t>(frame.patchlump[0]), ZT_CACHE), nullptr);
}

// A locked tile's preview: the question-mark sprite turning, a frame every two tics.
void DrawLockedPreview()
{
	SpriteFrame(SPR_UQMK, challengesmenu.ticker / 2, 40, 186, FRACUNIT);
}

int32_t ButtonWidth(patch_t *const *pictures)
{
	// A missing picture counts as no width, so the word of a button simply starts at its text
	// position.
	return pictures && pictures[0] ? pictures[0]->width : 0;
}

// A button with its word beside it, grey while what it starts is heard.
void ButtonRow(int32_t x, int32_t y, int32_t textx, patch_t *const *pictures, bool pressed, const char *word)
{
	if (pictures)
		Patch(x, y, 0, pictures[pressed ? 1 : 0]);
	Text(textx + ButtonWidth(pictures), y + 1, pressed ? V_GRAYMAP : V_AQUAMAP, kFontThin, word);
}

// The challenge screen's tune plays this song (a course's name field may fill its seven characters).
bool AltTrackHeard(const char (&song)[7])
{
	// strnlen stops at the end of the array, so a name that fills it without a terminator isn't
	// read past its last character.
	return Music_Playing("challenge_altmusic") &&
		std::string_view(Music_Song("challenge_altmusic")) == std::string_view(song, strnlen(song, sizeof song));
}

// A course's first or second alternative track: the disc, and the buttons that play its encore side (once every
// encore unlock is open) and its normal side, each grey while heard.
void DrawAltMusicPreview(unlockdef_t &unlock)
{
	// Tracks 1 and 2 are used directly as indexes into the name arrays, so slot 0 is never played
	// from here. A 3 stands for any later unlock and ends the preview.
	const int32_t track = M_ChallengeAltMusicTrack(&unlock);
	if (track > 2)
		return;
	SpriteFrame(SPR_ALTM, 0, 30, 201, FRACUNIT / 2);
	const uint16_t map = M_UnlockableMapNum(&unlock);
	if (map >= nummapheaders || !mapheaderinfo[map])
		return;
	const mapheader_t &header = *mapheaderinfo[map];
	int32_t row = 184;
	bool encoreheard = false;
	// The encore row takes the lower line at 184 and moves the normal one up to 174. The size is
	// compared strictly: with two names, track 1 has a song and track 2 has none.
	if (M_SecretUnlocked(SECRET_ENCORE, true) && track < header.encoremusname_size)
	{
		encoreheard = AltTrackHeard(header.encoremusname[track]);
		ButtonRow(0, 184, 8, kp_button_l, encoreheard, "E Side");
		row = 174;
	}
	// When both sides name the same song and the encore button is already grey, this one stays
	// lit, so that at most one looks pressed.
	if (track < header.musname_size)
		ButtonRow(8, row, 8, kp_button_a[1], !encoreheard && AltTrackHeard(header.musname[track]), "Play CD");
}

// The alternative title's switch: its state, and the button that steps it blinking.
void DrawAltTitlePreview()
{
	Text(8, 151, 0, kFontGamemode, M_UseAlternateTitleScreen() ? "On" : "Off", Rainbow(60));
	K_drawButtonAnim(8 * FRACUNIT, 184 * FRACUNIT, 0, {static_cast<int32_t>(yrvo::Draw::Button::a), 1},
		challengesmenu.ticker);
	Text(8 + ButtonWidth(kp_button_a[1]), 185, V_AQUAMAP, kFontThin, "Toggle");
}

// What the selected open tile gives, for the kinds whose preview is a picture or a word. Item pictures come
// from the item table's own names, as the race HUD shows them.
void DrawPreview(const unlockdef_t &unlock)
{
	switch (unlock.type)
	{
	case SECRET_HARDSPEED:
	case SECRET_MASTERMODE:
	case SECRET_ENCORE:
	case SECRET_TIMEATTACK:
	case SECRET_PRISONBREAK:
	case SECRET_SPECIALATTACK:
	case SECRET_SPBATTACK: DrawModePreview(unlock); break;
	case SECRET_MAP: DrawMapPreview(unlock); break;
	case SECRET_CUP: DrawCupPreview(unlock); break;
	case SECRET_FOLLOWER: DrawFollowerPreview(unlock); break;
	case SECRET_ONLINE: Patch(-3, 144, 0, "BLZASTLA"); break;
	case SECRET_ADDONS: Patch(28, 172, 0, "M_ICOADD"); break;
	case SECRET_SOUNDTEST: Patch(28, 172, 0, "M_ICOSTM"); break;
	// Bit 1 of the ticker swaps the two pictures every two tics.
	case SECRET_BLZTV: Patch(3, 160, 0, challengesmenu.ticker & 2 ? "RHTVSQN5" : "RHTVSQN6"); break;
	// The lookup functions take an unlock that isn't const, which is the reason for the casts here
	// and in the preview drawers.
	case SECRET_SKIN: DrawSkinPreview(M_UnlockableSkinNum(const_cast<unlockdef_t *>(&unlock))); break;
	case SECRET_COLOR:
		if (const uint16_t colour = M_UnlockableColorNum(const_cast<unlockdef_t *>(&unlock)); colour && numskins)
			M_DrawCharacterSprite(40, 184, static_cast<int16_t>(PlayerSkin()), 0, 7, 0, 0,
				R_GetTranslationColormap(PlayerSkin(), colour, GTC_CACHE));
		break;
	case SECRET_ALTTITLE: DrawAltTitlePreview(); break;
	case SECRET_ALTMUSIC: DrawAltMusicPreview(const_cast<unlockdef_t &>(unlock)); break;
	default: break;
	}
}

// A column's pixel on the overview strip: the player's shimmer while it holds an unseen unlock, else a fade
// by its unlocked share (9 for a column whose full share includes a tile opened with keys).
void DrawOverviewColumn(int32_t x, int32_t c, const uint8_t *colormap)
{
	int32_t unlocked = 0, tiles = 0;
	bool unseen = false, keyed = false;
	for (int32_t r = 0; r < CHALLENGEGRIDHEIGHT; r++)
	{
		const uint16_t id = gamedata->challengegrid[static_cast<std::size_t>(c) * CHALLENGEGRIDHEIGHT + r];
		if (id >= MAXUNLOCKABLES || !unlockables[id].conditionset || unlockables[id].conditionset > MAXCONDITIONSETS)
			continue;
		// Cells that name no usable unlock aren't counted, so gaps in the grid don't keep a column
		// from being complete.
		tiles++;
		if (!gamedata->unlocked[id])
			continue;
		unlocked++;
		unseen |= gamedata->unlockpending[id] != 0;
		// An unlock that is open although its condition wasn't achieved was opened with keys. A
		// big one marks the column in any case, a small one only when percent is exactly 100 and
		// keyedbig is clear.
		const bool bykeys = !gamedata->achieved[unlockables[id].conditionset - 1];
		if (bykeys && (unlockables[id].majorunlock || (challengesmenu.percent == 100 && !challengesmenu.keyedbig)))
			keyed = true;
	}
	// An unseen unlock takes precedence over the share. Otherwise 3 of 4 tiles give a strength of
	// 30 / 4 = 7, and a full column 10 or, with a keyed tile, 9. A column with nothing unlocked
	// gets no pixel of its own.
	if (unseen)
	{
		// Adding the column makes the shimmer travel along the strip. The 40-tic count is folded
		// into 0..20..0 and picks entries 99 to 101: s = 20 gives 99 + 26 / 10 = 101.
		int32_t s = static_cast<int32_t>((challengesmenu.ticker + c) % 40);
		if (s >= 20)
			s = 40 - s;
		V_DrawFill(x, 4, 1, 1, colormap[99 + (s + 6) / 10]);
	}
	else if (unlocked)
		V_DrawFadeFill(x, 4, 1, 1, 0, 1,
			static_cast<uint8_t>(unlocked < tiles ? unlocked * 10 / tiles : (keyed ? 9 : 10)));
}

void DrawOverviewStrip()
{
	const int32_t width = gamedata->gridwidth;
	int32_t left = (320 - width) / 2;
	if (width > 200)
		left -= challengesmenu.col * (width - 200) / width + (width - 200) / 2;
	V_DrawFadeFill(left, 4, width, 1, 0, 31, 8);
	// One pixel above the strip and one below it mark the cursor's column, so the column's own
	// colour stays visible.
	V_DrawFill(left + challengesmenu.col, 3, 1, 1, 0);
	V_DrawFill(left + challengesmenu.col, 5, 1, 1, 0);
	const uint8_t *colormap = Tinted(PlayerColour());
	for (int32_t c = 0; c < width; c++)
		DrawOverviewColumn(left + c, c, colormap);
}

// The keys being spent fly from the key icon to the held tile, circle it while a digit counts down, and drop in.
void DrawSpentKeys(int32_t keyx, std::pair<int32_t, int32_t> tile)
{
	const int32_t h = challengesmenu.keyhold;
	const uint16_t id = challengesmenu.currentunlock;
	if (!h || id >= MAXUNLOCKABLES)
		return;
	const bool big = unlockables[id].majorunlock;
	// Adding 11, half of a 22-pixel cell, moves the aim from the top-left cell of a big tile to
	// the middle of the tile.
	const double tx = tile.first + (big ? 11 : 0), ty = tile.second + (big ? 11 : 0);
	const double radius = big ? 38 : 22;
	const int32_t end = big ? 70 : 50, keys = big ? 10 : 1, countdown = big ? 5 : 3;
	patch_t *key = W_CachePatchName("UN_ZOP00", ZT_CACHE);
	// 589680 / 65536 is just under 9 degrees a tic, and 4127760 is 7 times 589680. The angle is
	// therefore 0 at h = 7, when the first key arrives, and about 351 at h = 46.
	const double orbit = (h * 589680.0 - 4127760.0) / FRACUNIT; // degrees clockwise from above
	auto draw = [&](int32_t local, double degrees) {
		double cx = tx, cy = ty, r = radius, a = degrees;
		if (local < 7)
		{
			// For its first 7 tics a key flies in a straight line from (keyx, 0), and its radius
			// grows with the way it has covered. It arrives straight above the tile, where the
			// orbit begins, so there is no jump between the two.
			cx = keyx + (tx - keyx) * local / 7;
			cy = ty * local / 7;
			r = radius * local / 7;
			a = 0;
		}
		else if (h >= end - 3)
		{
			// Over the last 3 tics the radius shrinks from full to 0 while the angle is held at 0,
			// so the keys drop in from above.
			r = (end - h) * radius / 3;
			a = 0;
		}
		const double rad = a * 3.14159265358979 / 180;
		Patch(static_cast<int32_t>(cx + r * std::sin(rad)), static_cast<int32_t>(cy - r * std::cos(rad)), 0, key);
	};
	draw(h, orbit);
	if (h >= 7 && h < end - 3)
	{
		// Each digit lasts a quarter of a circle. For a small tile the count starts at 3 and stays
		// there up to h = 17, at 89.98 degrees; h = 18 shows 2, and at h = 46 it has reached 0.
		const int32_t digit = countdown + static_cast<int32_t>(-(orbit - 1.0 / FRACUNIT) / 90);
		if (digit >= 0 && digit <= 5 && kp_blznum[digit])
			Patch(static_cast<int32_t>(tx) + 2, static_cast<int32_t>(ty) - 2, 0, kp_blznum[digit]);
	}
	// The other keys of a big tile follow 4 tics apart. The orbit turns 36 degrees in that time,
	// so they trail the first on the same path, and ten keys fill the circle. A key whose own time
	// hasn't begun yet isn't drawn.
	for (int32_t i = 1; i < keys && h - 4 * i >= 1; i++)
		draw(h - 4 * i, orbit - 36 * i);
}

void DrawDigits(int32_t x, int32_t y, uint32_t value, int32_t digits, int32_t pitch)
{
	// Digits are taken from the right, so a short number gets leading zeros and anything above the
	// given digits is dropped: 42 in three digits reads 042.
	for (int32_t i = digits - 1; i >= 0; i--, value /= 10)
		if (kp_facenum[value % 10])
			Patch(x + pitch * i, y, 0, kp_facenum[value % 10]);
}

void DrawMedalAndKeys(std::pair<int32_t, int32_t> tile)
{
	V_DrawFill(0, 18, 38, 11, 24);
	V_DrawFill(282, 18, 38, 11, 24);
	Patch(38, 18, V_FLIP, "K_BOSB01");
	Patch(282, 18, 0, "K_BOSB01");
	// A percent of 101 takes tier 2 before nokeyedbig is considered for tier 1. Only tier 0 is
	// later tinted with the player's colour.
	const uint8_t tier = challengesmenu.percent == 101 ? 2 : (challengesmenu.nokeyedbig ? 1 : 0);
	char medal[16];
	std::snprintf(medal, sizeof medal, "UN_MDL%c", '0' + tier);
	const int32_t grey = challengesmenu.bargrey, fill = challengesmenu.barfill;
	// The medal is drawn up to twice at the same spot through different clip rectangles: a grey
	// upper part sized by bargrey, and under it a coloured part sized by barfill. A part of size 0
	// is skipped. The clip is cleared after each, or everything drawn later would be cut to it.
	if (grey)
	{
		V_SetClipRect(0, FRACUNIT, 320 * FRACUNIT, (grey + 1) * FRACUNIT, 0);
		Patch(289, 1, 0, medal, R_GetTranslationColormap(TC_BLINK, 5, GTC_CACHE));
		V_ClearClipRect();
	}
	if (fill)
	{
		V_SetClipRect(0, (grey + 1) * FRACUNIT, 320 * FRACUNIT, (fill + 1) * FRACUNIT, 0);
		Patch(289, 1, 0, medal, tier ? nullptr : Tinted(PlayerColour()));
		V_ClearClipRect();
	}
	const int32_t py = 20 - challengesmenu.unlockbump;
	Patch(301, py, 0, "K_SPDML1");
	DrawDigits(281, py, challengesmenu.percent, 3, 6);

	// An open message takes the button's input, so the button isn't shown pressed behind it.
	const bool extraheld = M_MenuExtraHeld(0) && !menumessage.active;
	Patch(24, 16, 0, kp_button_c[1][extraheld ? 1 : 0]);
	const uint16_t keys = gamedata->nubikeys;
	// The line is 32 pixels long and fills in fifths: a pendingkeyroundoffset of 3 gives 96 / 5 =
	// 19 pixels. At the key limit the whole line is drawn in the fill colour.
	V_DrawFill(3, 28, 32, 1, keys >= GDMAX_NUBIKEYS ? 0 : 31);
	if (keys < GDMAX_NUBIKEYS)
		V_DrawFill(3, 28, gamedata->pendingkeyroundoffset * 32 / 5, 1, 0);
	const int32_t ky = 20 - challengesmenu.keybump;
	// A count of 1000 or more needs a fourth digit and starts 4 pixels further left to make room
	// for it.
	if (keys >= 1000)
		DrawDigits(0, ky, keys, 4, 6);
	else
		DrawDigits(4, ky, keys, 3, 6);
	// A key just earned: the hand points at the button that spends it.
	if (challengesmenu.requestflip == 1)
		Patch(48 - (M_MenuExtraHeld(0) ? 0 : Wobble()), 8, V_FLIP, "M_CURSOR");
	// Odd counts push the icon to the left and even ones to the right, with less reach as the
	// count falls: 6 gives 3, 5 gives -2, 4 gives 2 and 3 gives -1.
	int32_t shake = challengesmenu.refusebump / 2;
	if (challengesmenu.refusebump & 1)
		shake = -shake;
	const bool spending = challengesmenu.keyhold != 0;
	DrawSpentKeys(8 + shake, tile);
	const bool bigtile = challengesmenu.currentunlock < MAXUNLOCKABLES &&
		unlockables[challengesmenu.currentunlock].majorunlock;
	// While keys are held over a tile, the icon turns grey if the cost of 10 or 1 would leave
	// none. At rest the cost is 0, so grey then means there are no keys.
	const int32_t needed = !spending ? 0 : bigtile ? 10 : 1;
	Patch(8 + shake, 0, 0, "UN_ZOP00", keys > needed ? nullptr : R_GetTranslationColormap(TC_BLINK, 5, GTC_CACHE));
	// A key may open the tile: the icon glows white in a slow pulse (70 to 90 per cent clear, a gap between).
	if (!spending && M_CanKeyHiliTile())
	{
		// The level changes every 5 tics through 7, 8, 9, a gap, 9 and 8, so one pulse takes 30
		// tics. The second half comes from 13 - p: 4 gives 9 and 5 gives 8.
		const int32_t p = static_cast<int32_t>(challengesmenu.ticker / 5 % 6);
		if (p != 3)
			Patch(8 + shake, 0, static_cast<uint32_t>(p < 3 ? p + 7 : 13 - p) << V_ALPHASHIFT, "UN_ZOP00",
				R_GetTranslationColormap(TC_ALLWHITE, 0, GTC_CACHE));
	}
}

// ---------------------------------------------------------------- statistics

void Heading(int32_t y, const char *label)
{
	Text(20, y, V_AQUAMAP, kFontThin, label);
}

void RightText(int32_t x, int32_t y, uint32_t flags, const char *text)
{
	// The text is measured with the flags it is drawn with, because a flag such as forced upper
	// case can change its width.
	Text(x - TextWidth(flags, kFontThin, text), y, flags, kFontThin, text);
}

std::string RingsText(uint32_t rings)
{
	// Groups after the first are padded to three digits, so 1002003 reads 1,002,003. From a
	// thousand million on, a fixed text with a plus sign stands in for the number.
	char text[64];
	if (rings < 1000)
		std::snprintf(text, sizeof text, "%u", rings);
	else if (rings < 1000000)
		std::snprintf(text, sizeof text, "%u,%03u", rings / 1000, rings % 1000);
	else if (rings < 1000000000)
		std::snprintf(text, sizeof text, "%u,%03u,%03u", rings / 1000000, rings / 1000 % 1000, rings % 1000);
	else
		std::snprintf(text, sizeof text, "%c999,999,999+", '\x82');
	return text;
}

void DrawTotals()
{
	char text[256];
	Heading(30, "Total Play Time:");
	RightText(300, 30, 0, M_GetStatsTime(text, sizeof text, gamedata->totalplaytime));
	Heading(40, "Total Rings:");
	RightText(300, 40, 0, (RingsText(gamedata->totalrings) + " collected").c_str());
	Heading(50, "Total Rounds:");
	// Race and battle rounds are listed even at 0. The other kinds are added only after a round of
	// them has been played.
	std::string rounds = std::to_string(gamedata->roundsplayed[GDGT_RACE]) + " Race";
	if (gamedata->roundsplayed[GDGT_PRISONS])
		rounds += ", " + std::to_string(gamedata->roundsplayed[GDGT_PRISONS]) + " Prisons";
	rounds += ", " + std::to_string(gamedata->roundsplayed[GDGT_BATTLE]) + " Battle";
	if (gamedata->roundsplayed[GDGT_SPECIAL])
		rounds += ", " + std::to_string(gamedata->roundsplayed[GDGT_SPECIAL]) + " Special";
	if (gamedata->roundsplayed[GDGT_CUSTOM])
		rounds += ", " + std::to_string(gamedata->roundsplayed[GDGT_CUSTOM]) + " Custom";
	RightText(300, 50, 0, rounds.c_str());
}

void DrawScrollArrows()
{
	if (statisticsmenu.location)
		Text(10, 80 - Wobble(), V_AQUAMAP, kFontMenu, kUpArrow);
	if (statisticsmenu.location < statisticsmenu.maxscroll)
		Text(10, 180 + Wobble(), V_AQUAMAP, kFontMenu, kDownArrow);
}

// A character's face with its engine class on a 3 x 3 grid; a character whose stats are drawn at random walks
// its dot round the grid instead.
void DrawCharacterIconAndEngine(int32_t x, int32_t y, int32_t skin, const uint8_t *colormap, int32_t baseskin)
{
	if (skin < 0 || skin >= numskins)
		return;
	if (patch_t *face = faceprefix[skin][0])
		Patch(x, y, 0, face, colormap);
	if (skin != baseskin)
		Patch(x, y + 11, 0, "ALTSDOT");
	V_DrawFadeFill(x + 16, y, 16, 16, 0, 31, 8);
	V_DrawFill(x + 21, y + 1, 1, 14, 0);
	V_DrawFill(x + 26, y + 1, 1, 14, 0);
	V_DrawFill(x + 17, y + 5, 14, 1, 0);
	V_DrawFill(x + 17, y + 10, 14, 1, 0);
	// Stats from 1 to 9 fall into three classes of three: a speed of 5 gives (5 - 1) / 3 = 1, the
	// middle column. Speed picks the column and weight the row. The min here and the max at the
	// final fill keep stats outside that range on the grid.
	int32_t c = std::min((skins[skin].kartspeed - 1) / 3, 2), r = std::min((skins[skin].kartweight - 1) / 3, 2);
	if (baseskin >= 0 && baseskin < numskins && (skins[baseskin].flags & SF_IRONMAN))
	{
		// The walk has 16 steps, each 4 tics of menu time long. Steps 0 to 8 snake through the
		// rows from the top left to the bottom right. Steps 9 to 15 go up the right column, down
		// the middle one and up the left one, ending just below the start, so the loop closes
		// without a jump.
		const int32_t l = static_cast<int32_t>(gamedata ? gamedata->totalmenutime / 4 % 16 : 0);
		if (l <= 8)
		{
			r = l / 3;
			c = r == 1 ? 2 - l % 3 : l % 3;
		}
		else
		{
			const int32_t a = (l - 8) / 3 % 3, b = (l - 8) % 3;
			c = 2 - a;
			r = a == 1 ? b : 2 - b;
		}
	}
	V_DrawFill(x + 16 + 5 * std::max(c, 0), y + 5 * std::max(r, 0), 6, 6, 0);
}

void DrawCharactersPage()
{
	// On this page maplist holds character numbers, not maps; a missing or empty list gets a
	// message in place of the table and the heatmap.
	if (!statisticsmenu.maplist || !statisticsmenu.nummaps)
	{
		CentredText(160, 70, 0, kFontThin, "No chars!?");
		return;
	}
	Heading(70, "CHARACTER");
	RightText(194, 70, V_AQUAMAP, "WINS/ROUNDS");
	int32_t y = 80;
	// Rows start at 80 and are 18 apart, so six of them begin above 180. A number that isn't a
	// loaded character ends the list early.
	for (int32_t i = statisticsmenu.location; i < statisticsmenu.nummaps && y < 180; i++, y += 18)
	{
		const uint16_t skin = statisticsmenu.maplist[i];
		if (skin >= numskins)
			break;
		DrawCharacterIconAndEngine(24, y, skin, Tinted(skins[skin].prefcolor), skin);
		Text(58, y + 3, 0, kFontThin, skins[skin].realname);
		char text[32];
		std::snprintf(text, sizeof text, "%u/%u", skins[skin].records.wins, skins[skin].records.rounds);
		RightText(190, y + 3, 0, text);
	}
	CentredText(255, 78, V_AQUAMAP, kFontThin, "HEATMAP");
	// Nine classes at a pitch of 10 and one closing pixel make 91. The two lines in each direction
	// fall into the gaps between groups of three classes.
	V_DrawFadeFill(210, 88, 91, 91, 0, 31, 8);
	for (int32_t at : {240, 270})
		V_DrawFill(at, 89, 1, 89, 0);
	for (int32_t at : {118, 148})
		V_DrawFill(211, at, 89, 1, 0);
	// Each cell is a 16.16 share of the largest one. A full share gives 31 - 31 = 0, half of it 31
	// - 15 = 16 and the smallest 31. Without the - 32 a full share would come out at -1. Cells at
	// 0 aren't filled and show the faded box.
	for (int32_t j = 0; j < STATS_ENGINE_CLASSES; j++)
		for (int32_t r = 0; r < STATS_ENGINE_CLASSES; r++)
			if (const uint32_t v = statisticsmenu.statgridplayed[j][r])
				V_DrawFill(211 + 10 * j, 89 + 10 * r, 9, 9,
					31 - static_cast<int32_t>((32 * static_cast<int64_t>(v) - 32) / FRACUNIT));
}

cupheader_t *CupById(uint16_t id)
{
	// An id that no cup has gives null. DrawCupsPage then leaves that row blank but still steps
	// past it.
	for (cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
		if (cup->id == id)
			return cup;
	return nullptr;
}

// Relaxed and Intense always, Vicious once every harder-speed unlock is open, Master once the master-mode ones are.
int32_t ShownDifficulties()
{
	// The first test decides for both harder columns: while it fails, the master-mode unlocks
	// aren't looked at, so that column can't appear without the one before it.
	if (!M_SecretUnlocked(SECRET_HARDSPEED, true))
		return 2;
	return M_SecretUnlocked(SECRET_MASTERMODE, true) ? 4 : 3;
}

// Each difficulty's column from the right edge leftwards, Master first: a faded box under its rows and its title.
void DrawDifficultyColumns(int32_t columns, int32_t rows)
{
	static const char *const names[] = {"Relaxed", "Intense", "Vicious", "Master"};
	// A row takes 21 pixels, less one at the very bottom. With no rows the height is -1, and the
	// test below skips the box while the titles are still drawn.
	const int32_t height = 21 * std::max(rows, 0) - 1;
	for (int32_t x = 254, d = columns - 1; d >= 0; d--)
	{
		// The first difficulty's column is always narrow; the others are wide once everseenspecial
		// is set. The steps of 53 and 40 have to agree with the widths M_DrawCupWinData returns to
		// DrawCupsPage, or the titles drift away from their cells. Four columns with the wide
		// layout stand at 254, 201, 148 and 95.
		const bool wide = d > 0 && gamedata->everseenspecial;
		const int32_t box = wide ? x - 7 : x + 6, centre = wide ? x + 19 : x + 26;
		if (height > 0)
			V_DrawFadeFill(box, 81, wide ? 53 : 40, height, 0, 31, d % 2 ? 8 : 6);
		CentredText(centre, 70, V_AQUAMAP | V_FORCEUPPERCASE, kFontThin, names[d]);
		x -= (wide ? 51 : 38) + 2;
	}
}

void DrawCupsPage()
{
	if (!statisticsmenu.maplist || !statisticsmenu.nummaps)
	{
		CentredText(160, 70, 0, kFontThin, "No cups!?");
		return;
	}
	const int32_t columns = ShownDifficulties();
	// Five is the number of rows the loop below can draw: 80, 101, 122, 143 and 164 pass its test,
	// 185 doesn't. A change to one needs the other.
	DrawDifficultyColumns(columns, std::min(statisticsmenu.nummaps - statisticsmenu.location, 5));
	Heading(70, "CUP");
	int32_t y = 80;
	for (int32_t i = statisticsmenu.location; i < statisticsmenu.nummaps && y - 21 < 158; i++, y += 21)
		if (const cupheader_t *cup = CupById(statisticsmenu.maplist[i]))
		{
			V_DrawFill(24, y + 1, 21, 20, 31);
			Patch(23, y, 0, cup->icon);
			Patch(23, y, 0, "CUPBOX");
			Text(47, y + 7, 0, kFontThin, cup->realname);
			// Goes from right to left like DrawDifficultyColumns, with each drawn width deciding
			// where the next cell starts.
			for (int32_t x = 254, d = columns - 1; d >= 0; d--)
				x -= M_DrawCupWinData(x, y + 5, cup, d, false, true) + 2;
		}
}

std::string GroupName(uint16_t map)
{
	// The caller passes the entry after a heading, which may be the end mark or a map that isn't
	// loaded; the group then has no name. Tutorials are tested before the cup, so a tutorial map
	// that belongs to a cup still counts as a tutorial.
	if (map >= nummapheaders || !mapheaderinfo[map])
		return "";
	const mapheader_t &header = *mapheaderinfo[map];
	if (header.typeoflevel & TOL_TUTORIAL)
		return "TUTORIAL MODE";
	if (!header.cup)
		return "LOST & FOUND";
	return std::string(header.cup->realname) + " CUP";
}

bool AttackUnlocked()
{
	return M_SecretUnlocked(SECRET_TIMEATTACK, true) || M_SecretUnlocked(SECRET_PRISONBREAK, true) ||
		M_SecretUnlocked(SECRET_SPECIALATTACK, true);
}

// A map's best time counts (and shows) in the time column once its mode's attack is unlocked.
bool TimeColumnApplies(const mapheader_t &header)
{
	// Each kind of map depends on its own unlock, so rows under one heading can differ. A map of
	// several kinds needs just one of them open.
	return (M_SecretUnlocked(SECRET_TIMEATTACK, true) && (header.typeoflevel & TOL_RACE)) ||
		(M_SecretUnlocked(SECRET_PRISONBREAK, true) && (header.typeoflevel & TOL_BATTLE)) ||
		(M_SecretUnlocked(SECRET_SPECIALATTACK, true) && (header.typeoflevel & (TOL_SPECIAL | TOL_VERSUS)));
}

// "Combined time" over the maps open to time attack; its colour byte and word tell whether every one has a time.
void DrawCombinedTime()
{
	uint32_t total = 0;
	bool complete = true;
	for (int32_t map = 0; map < nummapheaders; map++)
	{
		// Hidden maps and those closed to time attack are passed over before their time is read,
		// so they neither add to the total nor make it incomplete. Maps whose attack mode is still
		// locked do count.
		const mapheader_t *header = mapheaderinfo[map];
		if (!header || (header->menuflags & (LF2_HIDEINMENU | LF2_NOTIMEATTACK)) ||
			!(header->typeoflevel & (TOL_RACE | TOL_BATTLE | TOL_SPECIAL | TOL_VERSUS)))
			continue;
		const uint32_t best = header->records.timeattack_besttime;
		if (!best)
			complete = false;
		// The sum stops at the largest value instead of wrapping round to a short time.
		total = best > UINT32_MAX - total ? UINT32_MAX : total + best;
	}
	char text[96];
	std::snprintf(text, sizeof text, "Combined time: %c%u:%02u:%02u.%02u (%s)", complete ? '\x80' : '\x85',
		G_TicsToHours(total), G_TicsToMinutes(total, false), G_TicsToSeconds(total), G_TicsToCentiseconds(total),
		complete ? "complete" : "incomplete");
	RightText(300, 60, 0, text);
}

void DrawMedalCounters()
{
	char text[64];
	Patch(20, 60, 0, "GOTITA", Tinted(36));
	std::snprintf(text, sizeof text, "x %d/%d", statisticsmenu.gotmedals, statisticsmenu.nummedals);
	Text(30, 60, 0, kFontThin, text);
	if (gamedata->spraycancount && gamedata->spraycans)
	{
		// The width has to be taken before text is reused for the second counter. The can follows
		// 10 pixels after the end of the first number, which starts at 30, and its own number
		// another 10 pixels on.
		const int32_t w = TextWidth(0, kFontThin, text);
		Patch(w + 40, 60, 0, "GOTCAN", Tinted(gamedata->spraycans[0].col));
		std::snprintf(text, sizeof text, "x %d/%d", gamedata->grabbedcancount, gamedata->spraycancount);
		Text(w + 50, 60, 0, kFontThin, text);
	}
}

void DrawBestTime(const mapheader_t &header, int32_t y)
{
	const uint32_t best = header.records.timeattack_besttime;
	char text[32];
	// A best time of 0 means that none is set, and dashes are drawn half clear in its place.
	if (best)
		std::snprintf(text, sizeof text, "%02u'%02u\"%02u", G_TicsToMinutes(best, true), G_TicsToSeconds(best),
			G_TicsToCentiseconds(best));
	else
		std::snprintf(text, sizeof text, "--'--\"--");
	K_drawZudaMicroTime(text, 296, y, best ? 0u : uint32_t{V_50TRANS});
}

// The medal's group for spacing (0 map-kind, 1 time, 2 global), or -1 when the row does not list it.
int32_t MedalGroup(const emblemdef_t &medal, bool timed)
{
	switch (medal.type)
	{
	case ET_GLOBAL: return (medal.flags & GE_NOTMEDAL) ? -1 : 2;
	case ET_MAP:
		// These two kinds of map medal are listed only while their mode is unlocked. Whether the
		// medal was collected isn't asked here, so the rule covers collected ones too.
		if (((medal.flags & ME_ENCORE) && !M_SecretUnlocked(SECRET_ENCORE, true)) ||
			((medal.flags & ME_SPBATTACK) && !M_SecretUnlocked(SECRET_SPBATTACK, true)))
			return -1;
		return 0;
	case ET_TIME: return timed ? 1 : -1;
	default: return 0;
	}
}

// The map's medals right to left from x, a gap of 4 between groups, then its spray can and melody.
void DrawMapMedals(uint16_t map, int32_t x, int32_t y, bool timed)
{
	int32_t lastgroup = -1;
	bool any = false;
	// The first call takes a map number counted from 1, and calls with -1 carry on from there.
	// M_GetLevelEmblems keeps the place itself, so nothing inside the loop may start a walk for
	// another map.
	for (emblemdef_t *medal = M_GetLevelEmblems(map + 1); medal; medal = M_GetLevelEmblems(-1))
	{
		const int32_t group = MedalGroup(*medal, timed);
		// A medal's record has the same index as the medal has in emblemlocations, which the
		// pointer difference gives.
		const bool collected = gamedata->collected[medal - emblemlocations];
		// A time medal with tag -1 takes no room in the row until it has been collected.
		if (group < 0 || (medal->type == ET_TIME && !collected && medal->tag == -1))
			continue;
		// Medals stand 8 pixels apart, or 12 where the group changes: two map medals and a time
		// medal go to x, x - 8 and x - 20. The first one shown takes x itself, even if others were
		// passed over before it.
		if (any)
			x -= 8 + (group != lastgroup ? 4 : 0);
		if (collected)
			Patch(x, y, 0, M_GetEmblemPatch(medal, false), Tinted(M_GetEmblemColor(medal)));
		else
			Patch(x, y, 0, "NEEDIT");
		lastgroup = group;
		any = true;
	}
	// A number at or past spraycancount is taken to mean that the map has no can. DrawMapRow has
	// already made sure that the map's header exists.
	const uint16_t can = mapheaderinfo[map]->spraycancache;
	if (can < gamedata->spraycancount && gamedata->spraycans)
	{
		x -= any ? 12 : 0;
		Patch(x, y, 0, "GOTCAN", Tinted(gamedata->spraycans[can].col));
		any = true;
	}
	if (mapheaderinfo[map]->records.mapvisited & MV_MYSTICMELODY)
	{
		x -= any ? 8 : 0;
		Patch(x, y, 0, "GOTMEL");
	}
}

void DrawMapRow(uint16_t map, int32_t i, int32_t y, int32_t medalx)
{
	// The stripe is drawn before the map is checked, so an entry without a loaded map still shows
	// as a line.
	V_DrawFadeFill(24, y + 5, 272, 3, 0, 31, i % 2 ? 8 : 6);
	if (map >= nummapheaders || !mapheaderinfo[map])
		return;
	const mapheader_t &header = *mapheaderinfo[map];
	const bool timed = TimeColumnApplies(header);
	if (timed && !(header.menuflags & LF2_NOTIMEATTACK))
		DrawBestTime(header, y);
	// medalx is a right edge while DrawMapMedals wants the left edge of the first medal, hence the
	// 8.
	DrawMapMedals(map, medalx - 8, y, timed);
	// The built title is allocated for the caller, so it is freed once drawn. If there is none,
	// the header's own title is used and nothing is freed.
	char *title = G_BuildMapTitle(map + 1);
	Text(24, y, V_FORCEUPPERCASE, kFontThin, title ? title : header.lvlttl);
	if (title)
		Z_Free(title);
}

// The extra medals after the courses, one line each, from the line at *y; skip lines are scrolled past.
void DrawExtraMedals(int32_t skip, int32_t y)
{
	// The heading counts as the first line to skip. With skip at 1 the heading is gone and the
	// first medal takes the top line; with 2 that medal is passed over as well. Once the count is
	// used up it keeps falling below 0, which lets the remaining lines through.
	if (skip-- <= 0)
	{
		Heading(y, "EXTRA MEDALS");
		y += 10;
	}
	for (int32_t i = 0; i < MAXUNLOCKABLES && y <= 179; i++)
	{
		if (unlockables[i].type != SECRET_EXTRAMEDAL || !unlockables[i].conditionset)
			continue;
		if (skip-- > 0)
			continue;
		if (gamedata->unlocked[i])
		{
			// A colour number past the table is cut to the last colour. 0 stands for none and
			// takes 36, the tint of the medal counter on the same page.
			const uint16_t colour = unlockables[i].color ? std::min<uint16_t>(unlockables[i].color, numskincolors - 1)
														 : 36;
			Patch(291, y + 1, 0, "GOTITA", Tinted(colour));
		}
		else
			Patch(291, y + 1, 0, "NEEDIT");
		Text(24, y, 0, kFontThin, unlockables[i].name);
		y += 10;
	}
}

void DrawCoursesPage()
{
	// Only a missing list ends the page here. A list without any courses goes on, because the
	// extra medals may still have something to show.
	if (!statisticsmenu.maplist)
	{
		CentredText(160, 70, 0, kFontThin, "No maps!?");
		return;
	}
	DrawMedalCounters();
	const bool times = AttackUnlocked();
	if (times)
		DrawCombinedTime();
	// Without the time column the medals move out to the right edge.
	const int32_t medalx = times ? 236 : 300;
	int32_t y = 70, i = statisticsmenu.location;
	// Lines run from 70 to 170 in steps of 10, eleven of them, and a heading uses up one line like
	// a course. The index carries on into the heading lookup, and y into the extra medals after
	// the loop.
	for (; i < statisticsmenu.nummaps && statisticsmenu.maplist[i] != STATS_MAPS_END && y <= 179; i++, y += 10)
	{
		const uint16_t entry = statisticsmenu.maplist[i];
		if (entry != STATS_MAPS_HEADER)
		{
			DrawMapRow(entry, i, y, medalx);
			continue;
		}
		// Reading one entry ahead stays inside the list, because the end mark follows the last
		// counted entry.
		Heading(y, GroupName(statisticsmenu.maplist[i + 1]).c_str());
		RightText(medalx, y, V_AQUAMAP, "MEDALS");
		if (times)
			RightText(300, y, V_AQUAMAP, "TIME");
	}
	if (statisticsmenu.numextramedals && y <= 179)
	{
		// The extra medals follow a blank line; rows scrolled past the courses scroll into them.
		const int32_t passed = std::max(statisticsmenu.location - statisticsmenu.nummaps, 0);
		// With location equal to nummaps the top line at 70 is the blank one and the heading
		// stands at 80. One step further the heading moves up to 70, and at two steps skip is 1,
		// so the first medal takes the top line.
		DrawExtraMedals(std::max(passed - 1, 0), passed ? y : y + 10);
	}
}

void DrawTimePage()
{
	char text[256];
	int32_t y = 70;
	// The gap is added before the row is drawn, so a row that is left out leaves no hole. 12 opens
	// a new group and 10 continues one. y is captured by reference because it has to run on from
	// row to row.
	auto row = [&](const char *label, uint32_t tics, int32_t gap) {
		y += gap;
		Text(24, y, 0, kFontThin, label);
		RightText(296, y, 0, M_GetStatsTime(text, sizeof text, tics));
	};
	row("Race Mode", gamedata->modeplaytime[GDGT_RACE], 0);
	if (gamedata->roundsplayed[GDGT_PRISONS])
		row("Prison Break", gamedata->modeplaytime[GDGT_PRISONS], 10);
	row("Battle Mode", gamedata->modeplaytime[GDGT_BATTLE], 10);
	if (gamedata->roundsplayed[GDGT_SPECIAL])
		row("Special Mode", gamedata->modeplaytime[GDGT_SPECIAL], 10);
	if (gamedata->roundsplayed[GDGT_CUSTOM])
		row("All Custom Modes", gamedata->modeplaytime[GDGT_CUSTOM], 10);
	if (M_SecretUnlocked(SECRET_ONLINE, true))
		row("Playing Online", gamedata->totalnetgametime, 12);
	if (M_SecretUnlocked(SECRET_TIMEATTACK, true) || M_SecretUnlocked(SECRET_PRISONBREAK, true) ||
		M_SecretUnlocked(SECRET_SPECIALATTACK, true))
	{
		row("Time Attack Modes", gamedata->timeattackingtotaltime, 12);
		if (M_SecretUnlocked(SECRET_SPBATTACK, true))
			row(" (SPB Attack)", gamedata->spbattackingtotaltime, 10);
	}
	// Shown only once there is some such time, unlike the menu time below, which is listed in any
	// case.
	if (gamedata->totaltumbletime)
		row("Tumbling through the air", gamedata->totaltumbletime, 12);
	row("On Menus", gamedata->totalmenutime, 12);
	row(" (staring at this screen)", gamedata->totaltimestaringatstatistics, 10);
}

const char *PageTitle()
{
	switch (statisticsmenu.page)
	{
	case statisticspage_chars: return "CHARACTERS & ENGINE CLASSES";
	case statisticspage_gp: return gamedata->everseenspecial ? "GRAND PRIX & EMERALDS" : "GRAND PRIX";
	case statisticspage_maps: return "COURSES & MEDALS";
	case statisticspage_time: return "TIME TRACKED";
	default: return "";
	}
}

// ---------------------------------------------------------------- sound test

void DrawClock(int32_t y, uint32_t tics)
{
	char text[16];
	const uint32_t seconds = tics / TICRATE;
	// Minutes start again at 100 to stay at two digits: 6005 seconds read 00:05.
	std::snprintf(text, sizeof text, "%02u:%02u", seconds / 60 % 100, seconds % 60);
	RightText(295, y, 0, text);
}

// The course the song came with, faintly behind the screen's dots.
void DrawSoundTestBackdrop()
{
	const songdef_t *def = soundtest.current;
	// Nothing is drawn when no song is chosen or the song names no loaded course, and the dots are
	// left out with the picture.
	if (!def || def->seq_map >= nummapheaders || !mapheaderinfo[def->seq_map])
		return;
	K_DrawMapThumbnail(0, 0, 320 * FRACUNIT, V_ADD | V_20TRANS, def->seq_map, nullptr);
	Patch(0, 0, V_SUBTRACT | V_60TRANS, "STER_DOT");
}

std::string SoundTestTitle(int32_t *y)
{
	char text[64];
	const songdef_t *def = soundtest.current;
	// Without a song the screen is on the sound effects, picked by cv_soundtest. A number outside
	// the table, 0 included, or an effect without a name reads N/A.
	if (!def)
	{
		Text(25, 50, 0, kFontThin, "Track ");
		const int32_t number = cv_soundtest.value;
		const char *name = number > 0 && number < NUMSFX && S_sfx[number].name ? S_sfx[number].name : "N/A";
		std::snprintf(text, sizeof text, "%04X - %s", static_cast<unsigned>(number), name);
		Text(25 + TextWidth(0, kFontThin, "Track "), 50, 0, kFontThin, text);
		return "Sound Test";
	}
	const std::string title = def->title.empty() ? "Untitled" : def->title;
	Text(25, 50, 0, kFontThin, title.c_str());
	*y = 60;
	if (def->numtracks >= 2)
	{
		std::snprintf(text, sizeof text, "Track %c", 'A' + soundtest.currenttrack);
		Text(25, *y, 0, kFontThin, text);
		*y += 10;
	}
	// An empty field takes no line, so the ones after it move up.
	for (const std::string *line : {&def->author, &def->source, &def->composers})
		if (!line->empty())
		{
			Text(25, *y, 0, kFontThin, line->c_str());
			*y += 10;
		}
	return title;
}

bool ButtonDown(const menuitem_t &row, bool selected)
{
	const char *heard = S_SoundTestTune(0);
	// Until the first input, a button that is held may still be the press that opened the screen,
	// so back and confirm aren't shown as pressed before then.
	const bool unlocked = !soundtestmenu.justopened;
	// argument2 says what keeps a button down. 1 follows the back button, and 2 to 5 show the
	// state of the player or its modes, whichever row is selected. Any other row follows the
	// confirm button, and only while it is selected.
	switch (row.argument2)
	{
	case 1: return unlocked && M_MenuBackHeld(0);
	case 2: return Music_Paused(heard);
	case 3: return soundtest.test_playing && !Music_Paused(heard);
	case 4: return soundtest.autosequence;
	case 5: return soundtest.shuffle;
	default: return selected && unlocked && M_MenuConfirmHeld(0);
	}
}

// Which way the selected row is being turned: the deck's rows lie across, so up and down turn them (-1 left).
int32_t Turn()
{
	const menuplayercmd_t &cmd = menucmd[0];
	// Up is negative here, so up and R turn right, down and L turn left. Opposite inputs cancel
	// out, and the result is cut to -1, 0 or 1.
	const int32_t turn = -cmd.vertical + ((cmd.buttons & MENUBTN_R) ? 1 : 0) - ((cmd.buttons & MENUBTN_L) ? 1 : 0);
	return (turn > 0) - (turn < 0);
}

// The knob at rest, or on the selected row turning: its turned picture flipped to the left or facing right.
void DrawKnob(int32_t x, int32_t y, bool selected)
{
	const bool blink = soundtestmenu.menutick & 2;
	// Holding confirm keeps the knob turned to the left without blinking and wins over a turn to
	// the right. A turn by direction switches between the turned picture and the resting one every
	// two tics.
	const bool left = selected && (M_MenuConfirmHeld(0) || (Turn() < 0 && blink));
	const bool right = selected && !left && Turn() > 0 && blink;
	// The mirrored picture is drawn leftward from its x, so 24 is added to bring it back over the
	// knob's place. Without the turned picture, the resting one is used.
	if ((left || right) && W_CheckNumForName("STER_KNT") != LUMPERROR)
		Patch(left ? x + 24 : x, y, left ? uint32_t{V_FLIP} : 0u, "STER_KNT");
	else
		Patch(x, y, 0, "STER_KNB");
}

void DrawVolumeKnob(int32_t x, int32_t y, bool selected)
{
	DrawKnob(x + 1, y, selected);
	V_DrawFill(x + 25, y + 1, 5, 22, 30);
	const consvar_t *volume = M_GetSoundTestVolumeCvar();
	const int32_t level = volume ? volume->value : 0;
	// One step of n is a little under 14 of volume, and each step lights one more lamp from the
	// bottom. The lowest lights at 14, since 14 * 22 / 300 = 1. A volume of 50 gives n = 3 and
	// three lamps; 100 gives 7 and lights the top one too.
	const int32_t n = level * 22 / 300;
	V_DrawFill(x + 27, y + 20, 1, 2, level >= 14 ? 130 : 20);
	const int32_t lamps[] = {17, 14, 11, 8};
	for (int32_t i = 0; i < 4; i++)
		V_DrawFill(x + 27, y + lamps[i], 1, 2, n > i + 1 ? 130 : 20);
	V_DrawFill(x + 27, y + 5, 1, 2, n > 5 ? 34 : 20);
	V_DrawFill(x + 27, y + 2, 1, 2, n > 6 ? 34 : 20);
}
} // namespace

// ---------------------------------------------------------------- extras

void M_DrawExtrasMovingButton()
{
	if (!TransitionRuns())
		return;
	// The extras menu's own remembered row is used and not itemOn, because another menu may be the
	// current one during the flight. The clamp keeps the index inside the table.
	const menuitem_t &row = EXTRAS_Main[std::clamp<int32_t>(EXTRAS_MainDef.lastitem, 0, EXTRAS_ROWS - 1)];
	ExtrasButton(extrasmenu.button_x, extrasmenu.button_y, extrasmenu.button_x - 3, extrasmenu.button_y - 16, row,
		true);
}

void M_DrawExtras()
{
	// M_ExtrasInputs has stored the offset that puts the rows back where they were before the
	// move. After a plain move down e starts at 48 and is 0 again from the fourth tic on.
	const int32_t d = Since(extrasmenu.move_tic);
	const fixed16_t t = d < 4 ? M_TimeFrac(d, 4) : FRACUNIT;
	const int32_t e = Easing_OutSine(t, extrasmenu.move_offset * FRACUNIT, 0) / FRACUNIT;
	const int32_t shift = TransitionRuns() ? 64 * menutransition.tic : 0;
	for (int32_t i = 0; i < currentMenu->itemcount; i++)
	{
		// This row is drawn last by M_DrawExtrasMovingButton; without the skip it would appear
		// twice.
		if (TransitionRuns() && i == itemOn)
			continue;
		const int32_t k = i - itemOn;
		// Rows step 48 pixels both ways from the selected one at (140, 70), so the second row
		// below it stands at (236, 166). The 48 has to equal the pitch used in M_ExtrasInputs, and
		// the label's offset of -3 and -16 that of the moving button, or the picture jumps when
		// one takes over from the other.
		ExtrasButton(140 + e + 48 * k - shift, 70 + e + 48 * k, 137 + e + 48 * k - shift, 54 + e + 48 * k,
			currentMenu->items[i], i == itemOn);
	}
	if (const menuitem_t *row = Selected(); row && row->tooltip)
	{
		Patch(0, 0, 0, "MENUHINT");
		CentredText(160, 12, 0, kFontThin, row->tooltip);
	}
	M_DrawExtrasMovingButton();
}

// ---------------------------------------------------------------- challenges

void M_ResetChallengePreviews()
{
	// These flags are what brings about a new roll. Clearing the maps alone would leave 0, which
	// passes as a map already rolled.
	std::fill(std::begin(previewrolled), std::end(previewrolled), false);
	std::fill(std::begin(previewmaps), std::end(previewmaps), uint16_t{0});
	rubyfloattime = 0;
}

void M_DrawChallenges()
{
	Patch(0, 0, 0, "BGUNLCKG");
	// The pattern drifts diagonally in quarter pixels, round every 400 tics.
	const int64_t a = challengesmenu.ticker % 400;
	// 245 * 65536 * 400 doesn't fit in 32 bits, which is why the count is held in 64. Over a cycle
	// x goes from -40 to nearly -140 and y from -249 to nearly -4.
	V_DrawStretchyFixedPatch(static_cast<fixed16_t>(-(a + 160) * FRACUNIT / 4),
		static_cast<fixed16_t>(-4 * FRACUNIT - 245 * FRACUNIT * (400 - a) / 400), FRACUNIT, FRACUNIT, V_MODULATE,
		W_CachePatchName("BGUNLSC", ZT_CACHE), nullptr);
	const uint16_t id = challengesmenu.currentunlock;
	const bool selected = id < MAXUNLOCKABLES;
	if (selected)
	{
		Patch(0, 120, V_20TRANS, "MENUHINT");
		V_DrawFadeFill(0, 147, 320, 53, 0, 31, 8);
	}
	if (!gamedata)
		return;
	std::pair<int32_t, int32_t> tile = {currentMenu->x, currentMenu->y};
	// DrawGrid indexes extradata by grid cell, so the two sizes have to agree before it is called.
	// When it isn't, tile keeps the menu's own position and the keys still have somewhere to go.
	if (!gamedata->challengegrid || !gamedata->gridwidth ||
		challengesmenu.extradata.size() != static_cast<std::size_t>(gamedata->gridwidth) * CHALLENGEGRIDHEIGHT)
		CentredText(currentMenu->x, 120, V_REDMAP, kFontMenu, "No challenges available!?");
	else
		tile = DrawGrid();
	if (selected)
	{
		const char *name = ChallengeUnlocked(id) ? unlockables[id].name : "???";
		Text(160 - TextWidth(0, kFontTitleLower, name) / 2, 126, 0, kFontTitleLower, name);
	}
	// Comes after the grid because it takes the tile's position from there and draws the flying
	// keys over it.
	DrawMedalAndKeys(tile);
	if (selected && ChallengeUnlocked(id))
		DrawPreview(unlockables[id]);
	else if (selected)
		DrawLockedPreview();
	if (!selected || challengesmenu.unlockcondition.empty())
		return;
	const std::size_t cell = static_cast<std::size_t>(challengesmenu.hilix) * CHALLENGEGRIDHEIGHT +
		challengesmenu.hiliy;
	// The condition text is shown for an open tile or one with a hint; without either, it is held
	// back even if the record has one. The bound covers a cursor cell that the record doesn't
	// reach.
	const bool hinted = cell < challengesmenu.extradata.size() && (challengesmenu.extradata[cell].flags & CHE_HINT);
	if (ChallengeUnlocked(id) || hinted)
		CentredText(160, 152, 0, kFontThin, challengesmenu.unlockcondition.c_str());
}

// ---------------------------------------------------------------- statistics

void M_DrawStatistics()
{
	Patch(0, 0, 0, "MENUHINT");
	if (!gamedata)
		return;
	switch (statisticsmenu.page)
	{
	case statisticspage_chars: DrawCharactersPage(); break;
	case statisticspage_gp: DrawCupsPage(); break;
	case statisticspage_maps: DrawCoursesPage(); break;
	case statisticspage_time: DrawTimePage(); break;
	default: break;
	}
	// The time page lists its rows in one piece and doesn't scroll.
	if (statisticsmenu.page != statisticspage_time)
		DrawScrollArrows();
	const char *title = PageTitle();
	// Both arrows are placed from the measured title, so they keep their distance whatever the
	// page is called.
	const int32_t width = TextWidth(0, kFontThin, title);
	Text((320 - width) / 2, 12, 0, kFontThin, title);
	Text((320 - width) / 2 - 10 - Wobble(), 12, 0, kFontMenu, kLeftArrow);
	Text((320 + width) / 2 + 2 + Wobble(), 12, 0, kFontMenu, kRightArrow);
	DrawTotals();
}

// ---------------------------------------------------------------- sound test

void M_DrawSoundTest()
{
	Patch(0, 0, 0, "STER_BG");
	// Holds the backdrop, the texts, the banner and the clocks inside the deck's display. It has
	// to be cleared before the buttons, which lie outside it.
	V_SetClipRect(24 * FRACUNIT, 18 * FRACUNIT, 272 * FRACUNIT, 106 * FRACUNIT, 0);
	DrawSoundTestBackdrop();
	int32_t y = 60;
	const std::string title = SoundTestTitle(&y);
	const std::string banner = title + " - ";
	// Kept at 1 or more because the width is both a divisor and the step of the loop below; 0
	// would fail in the first and never end in the second.
	const int32_t width = std::max(1, TextWidth(0, kFontTitleUpper, banner.c_str()));
	// The first copy starts less than one width to the left of the display and moves a pixel each
	// tic. When it has gone a full width, the next copy stands exactly where it began, so the
	// banner runs on without a seam.
	for (int32_t x = 24 - static_cast<int32_t>(soundtestmenu.menutick % width); x < 296; x += width)
		Text(x, 19, 0, kFontTitleUpper, banner.c_str());
	const char *heard = S_SoundTestTune(0);
	// The clock stops at the tune's length when the time played runs past it.
	DrawClock(50, std::min(Music_Elapsed(heard), Music_TotalDuration(heard)));
	if (soundtest.test_playing && soundtest.autosequence)
		DrawClock(60, Music_TotalDuration(heard));
	V_ClearClipRect();

	const int32_t mx = currentMenu->x, my = currentMenu->y;
	int32_t x = mx, cursorx = mx;
	for (int32_t i = 0; i < currentMenu->itemcount; i++)
	{
		const menuitem_t &row = currentMenu->items[i];
		// A spacer draws nothing. Its argument2, if set, is an absolute x, and argument1 is then
		// added to the position.
		if ((row.status & MIK_MASK) == MIK_SPACER)
		{
			if (row.argument2)
				x = row.argument2;
			x += row.argument1;
			continue;
		}
		if (i == itemOn)
			cursorx = x + 13;
		if (row.tooltip)
		{
			// A pressed button sinks by 6 or 7 pixels, and the clip rectangle around its resting
			// place hides the part that goes below. For these rows the tooltip field holds the
			// name of the button's picture.
			const int32_t down = ButtonDown(row, i == itemOn) ? (row.argument2 == 1 ? 7 : 6) : 0;
			V_SetClipRect(x * FRACUNIT, my * FRACUNIT, 27 * FRACUNIT, 22 * FRACUNIT, 0);
			Patch(x, my + down, 0, "STER_BTN");
			Patch(x, my + down, 0, row.tooltip);
			CentredText(x + 13, my + down + 1, 0, kFontThin, row.text);
			V_ClearClipRect();
			V_DrawFill(x + 2, my + 22, 23, 1, 30);
		}
		else if (row.argument2 == 7)
		{
			const bool selected = i == itemOn;
			// Moves the picture by one pixel: up when it is turned left or confirm is held, down
			// when it is turned right.
			const int32_t lift = !selected ? 0 : (Turn() < 0 || M_MenuConfirmHeld(0)) ? -1 : Turn() > 0 ? 1 : 0;
			Patch(x, my - 1 + lift, 0, "STER_WH0");
		}
		else if (row.argument2 == 6)
		{
			DrawVolumeKnob(x, my, i == itemOn);
			// The volume knob's lamp strip reaches 5 pixels past a normal row's 25, so the next
			// row starts that much later.
			x += 5;
		}
		x += 25;
	}
	Text(cursorx - 4, my - 8 - Wobble(), V_AQUAMAP, kFontMenu, kDownArrow);
}

// ---------------------------------------------------------------- wrong warp

void M_DrawWrongWarpBack()
{
	const int32_t t = wrongwarp.ticker;
	// The two scrolling layers are drawn on a black screen in GS_MENU only. Everything after them
	// is drawn in any state, over what is already there.
	if (gamestate == GS_MENU)
	{
		V_DrawFill(0, 0, 320, 200, 0);
		// The layers move 5 pixels in 16 tics, the top one to the left and the bottom one to the
		// right. Both loops begin at or beyond the left edge so that no gap opens there, and the
		// width tests protect the division and the step.
		const int32_t s = t * 5 / 16;
		if (patch_t *top = W_CachePatchName("TITLEBG1", ZT_CACHE); top && top->width > 0)
			for (int32_t x = -(s % top->width); x < 320; x += top->width)
				Patch(x, 0, 0, top);
		if (patch_t *bottom = W_CachePatchName("TITLEBG2", ZT_CACHE); bottom && bottom->width > 0)
			for (int32_t x = s % bottom->width - bottom->width; x < 320; x += bottom->width)
				Patch(x, 200 - bottom->height, 0, bottom);
	}
	// b grows from 0 to almost 40 pixels in 70 tics and then starts again. The left strip slides
	// up by it, and the right one slides down from -40.
	const fixed16_t b = 40 * FRACUNIT * (t % 70) / 70;
	patch_t *check = W_CachePatchName("TTCHECK", ZT_CACHE);
	V_DrawStretchyFixedPatch(0, -b, FRACUNIT, FRACUNIT, 0, check, nullptr);
	V_DrawStretchyFixedPatch(280 * FRACUNIT, b - 40 * FRACUNIT, FRACUNIT, FRACUNIT, 0, check, nullptr);
	// At rest, shaking (oddshift on odd tics, the other way on even ones), falling, gone.
	auto drop = [t](int32_t rest, int32_t oddshift, int32_t shake, int32_t fall, int32_t gone) -> int32_t {
		// The first picture rests at 36 through tic 60 and shakes between 35 and 37 through tic
		// 95. From tic 96 it falls, 1 pixel at first and then half as far again with each tic.
		// -1000 tells the caller to draw nothing.
		if (t <= shake)
			return rest;
		if (t <= fall)
			return t % 2 ? rest + oddshift : rest - oddshift;
		if (t <= gone)
			return static_cast<int32_t>(std::floor(std::pow(1.5, t - fall - 1))) + rest;
		return -1000;
	};
	if (const int32_t y = drop(36, -1, 60, 95, 131); y != -1000)
		V_DrawStretchyFixedPatch(84 * FRACUNIT, y * FRACUNIT, FRACUNIT / 2, FRACUNIT / 2, 0,
			W_CachePatchName("TTKBANNR", ZT_CACHE), nullptr);
	// The second picture goes through the same phases 15 tics earlier and shakes the opposite way
	// on each tic.
	if (const int32_t y = drop(87, 1, 45, 80, 116); y != -1000)
		V_DrawStretchyFixedPatch(84 * FRACUNIT, y * FRACUNIT, FRACUNIT / 2, FRACUNIT / 2, 0,
			W_CachePatchName("TTKART", ZT_CACHE), nullptr);
}

void M_DrawWrongWarp()
{
	const int32_t t = wrongwarp.ticker;
	if (t < 23)
		return;
	// The fade has strength 0 at tic 23 and stays at 5 from tic 28.
	V_DrawFadeScreen(31, std::min(t - 23, 5));
	// Slots 0 and 2 are drawn first, so the lower lane's runners cover those of the upper lane
	// where they overlap.
	if (t >= 70)
		for (int32_t slot : {0, 2, 1, 3})
		{
			const auto &runner = wrongwarp.wrongplayers[slot];
			if (runner.skin == WRONGWARP_EMPTY || runner.skin >= numskins)
				continue;
			const int16_t y = static_cast<int16_t>(slot % 2 ? 160 : 128);
			// A runner spinning out turns with its own position, one of eight steps for each 8
			// pixels, so it turns only as it moves. Adding the slot to the tic keeps the runners
			// from animating in step.
			M_DrawCharacterSprite(runner.x, y, runner.skin, runner.spinout ? 27 : 7,
				static_cast<uint8_t>(runner.spinout ? (runner.x / 8) & 7 : 6), static_cast<uint32_t>(t + slot), 0,
				Tinted(skins[runner.skin].prefcolor));
		}
	const char *banner = "WRONG GAME? WRONG GAME! ";
	const int32_t width = std::max(1, TextWidth(0, kFontTitleUpper, banner));
	// The distance halves with each tic: 4096 at tic 23, 2 at tic 34 and 0 from 35 on. The banner
	// comes up from below the screen by it, and the picture in the corner comes in from the right
	// by half as much.
	const int32_t drop = t <= 34 ? static_cast<int32_t>(std::floor(std::pow(2.0, 35 - t))) : 0;
	for (int32_t x = -(t % width); x < 320; x += width)
		Text(x, 20 + drop, 0, kFontTitleUpper, banner);
	patch_t *bumper = W_CachePatchName(M_UseAlternateTitleScreen() ? "MTSJUMPR1" : "MTSBUMPR1", ZT_CACHE);
	if (bumper)
		Patch(312 + drop / 2 - bumper->width, 192 - bumper->height, 0, bumper);
}
