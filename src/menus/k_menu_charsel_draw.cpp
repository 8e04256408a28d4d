// Drawing character select: the grid of faces, the players' panels with their
// sprites and wheels, the cursors, the ready bursts and the profile card.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "core/i_time.h"
#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "game/k_profiles.h"
#include "hud/st_stuff.h"
#include "info/info_followers.h"
#include "kart/k_color.h"
#include "kart/k_follower.h"
#include "math/m_easing.h"
#include "math/tables.h"
#include "menus/k_menu_charsel.h"
#include "menus/k_menu_drawtools.h"
#include "menus/k_menu_screens.h"
#include "render/r_draw.h"
#include "resources/r_patch.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "state/g_state.h"

using namespace menudraw;

namespace
{
constexpr int32_t kFontThin = 2, kFontFile = 4, kFontGamemode = 20;
constexpr uint16_t kGrey = 3, kSapphire = 79, kBlack = 5, kRed = 22;
// Top-left corner of the face grid before the horizontal offset. M_DrawCharSelectCursor doesn't
// use these two but has matching literals of its own, so moving the grid means changing both.
constexpr int32_t kGridX = 82, kGridY = 22;

bool ValidSkin(int32_t skin)
{
	return skin >= 0 && skin < numskins;
}

patch_t *Face(int32_t skin)
{
	// A skin number of 255 or more gets no lookup and falls to the MISSING patch, as does an
	// invalid skin or an empty table entry, so callers may pass -1.
	patch_t *face = ValidSkin(skin) && skin < 255 ? faceprefix[skin][0] : nullptr;
	return face ? face : W_CachePatchName("MISSING", ZT_CACHE);
}

// The colour a player shows: the chosen one, else the character's own, else grey.
uint16_t ShownColour(const setup_player_t &p)
{
	// Colour 0 means nothing chosen yet, so it falls through to the character's preferred colour.
	if (p.color && p.color < numskincolors)
		return p.color;
	return ValidSkin(p.skin) ? skins[p.skin].prefcolor : kGrey;
}

const uint8_t *SkinMap(int32_t skin, uint16_t colour)
{
	// An invalid skin is swapped for TC_DEFAULT, so a negative number never reaches the colormap
	// lookup as a skin.
	return R_GetTranslationColormap(ValidSkin(skin) ? skin : TC_DEFAULT, colour, GTC_CACHE);
}

bool InProfileEditor()
{
	// A profile set in the options menu is the one switch between the two layouts: one profile
	// card with the grid moved right, or four player panels.
	return optionsmenu.profile != nullptr;
}

// The cursor of a joined player (step 2 on) on the cell.
bool CellLit(int32_t column, int32_t row)
{
	for (int32_t i = 0; i < setup_numplayers && i < MENUCMD_PLAYERS; i++)
		if (setup_player[i].mdepth >= CSSTEP_ASKCHANGES && setup_player[i].gridx == column &&
			setup_player[i].gridy == row)
			return true;
	return false;
}

void DrawGrid(int32_t offset)
{
	// Two passes, so that the backs and the graph patch lie under the faces. With a forced
	// character the first pass draws nothing and the second keeps a single cell.
	const bool forced = M_CharacterSelectForceInAction();
	for (int32_t i = 0; i < CSCOLS; i++)
		for (int32_t j = 0; j < CSROWS; j++)
		{
			const setup_chargrid_t &cell = setup_chargrid[i][j];
			if (forced || setup_page >= cell.numskins)
				continue;
			// Only cells at the right or bottom of a 3 x 3 block, or with no neighbour on this
			// page to the right or below, get a back. The bounds tests must stay ahead of the i +
			// 1 and j + 1 reads, which they guard by short circuit.
			const bool edge = i % 3 == 2 || j % 3 == 2 || i + 1 >= CSCOLS || j + 1 >= CSROWS ||
				setup_page >= setup_chargrid[i + 1][j].numskins || setup_page >= setup_chargrid[i][j + 1].numskins;
			if (edge)
				Patch(offset + kGridX + M_CharSelectCellX(i) + 1, kGridY + M_CharSelectCellY(j) + 1, 0, "ICONBACK");
		}
	Patch(offset + 3, 2, 0, InProfileEditor() ? "PR_STGRPH" : "STATGRPH");
	for (int32_t i = 0; i < CSCOLS; i++)
		for (int32_t j = 0; j < CSROWS; j++)
		{
			const setup_chargrid_t &cell = setup_chargrid[i][j];
			int32_t skin = setup_page < cell.numskins ? cell.skinlist[setup_page] : -1;
			if (forced)
			{
				const int32_t f = cv_forceskin.value;
				// The forced character ignores the page and shows only in its own cell: speed 5
				// and weight 3 give column 4, row 2.
				skin = ValidSkin(f) && skins[f].kartspeed - 1 == i && skins[f].kartweight - 1 == j ? f : -1;
			}
			if (!ValidSkin(skin))
				continue;
			const int32_t x = offset + kGridX + M_CharSelectCellX(i), y = kGridY + M_CharSelectCellY(j);
			// A cell under a joined player's cursor shows its character's preferred colour, not
			// the player's chosen one; the rest are grey.
			const uint8_t *map = CellLit(i, j) ? SkinMap(skin, skins[skin].prefcolor)
											   : R_GetTranslationColormap(TC_RAINBOW, kGrey, GTC_CACHE);
			Patch(x, y, 0, Face(skin), map);
			// The dot marks a cell with more characters on later pages: with two of them it shows
			// on page 0 and not on page 1.
			if (!forced && cell.numskins > setup_page + 1)
				Patch(x, y + 11, 0, "ALTSDOT");
		}
}

const char *ColourName(uint16_t colour, char *buffer, std::size_t size, const char *bad)
{
	// The result points either into the colour table or into the caller's buffer, so the buffer
	// must live until the text is drawn. The bad argument is a format string with one number in
	// it.
	if (colour < numskincolors && colour < MAXSKINCOLORS)
		return skincolors[colour].name;
	std::snprintf(buffer, size, bad, colour);
	return buffer;
}

// The information line of a panel in the extra mode.
void DrawInfo(const setup_player_t &p, int32_t x, int32_t y)
{
	char line[64];
	const char *text = "[extrainfo mode]";
	switch (p.mdepth)
	{
	case CSSTEP_CHARS:
	case CSSTEP_ALTS:
		if (ValidSkin(p.skin))
		{
			// Characters with this flag show ? for both stats. For the others, adding to '0' gives
			// one readable digit only while the stat is 0 to 9, which the 9 x 9 grid fits.
			const bool odd = skins[p.skin].flags & SF_IRONMAN;
			std::snprintf(line, sizeof line, "Class %c (s %c - w %c)",
				'A' + R_GetEngineClass(skins[p.skin].kartspeed, skins[p.skin].kartweight, skins[p.skin].flags),
				odd ? '?' : static_cast<char>('0' + skins[p.skin].kartspeed),
				odd ? '?' : static_cast<char>('0' + skins[p.skin].kartweight));
			// The full name goes on a second line here, while the class line is left in text for
			// the shared draw at the end.
			Text(x, y + 10, 0, kFontThin, skins[p.skin].realname);
			text = line;
		}
		else if (p.clonenum >= 0)
		{
			std::snprintf(line, sizeof line, "BAD CLONENUM %u", static_cast<unsigned>(p.clonenum));
			text = line;
		}
		break;
	case CSSTEP_COLORS: text = ColourName(p.color, line, sizeof line, "BAD COLOR %u"); break;
	case CSSTEP_FOLLOWERCATEGORY:
		// The player's index counts only the usable categories; element 1 of that entry is the
		// number in the full category table. An index of -1 reads None.
		text = p.followercategory >= 0 && p.followercategory < setup_numfollowercategories
			? followercategories[setup_followercategories[p.followercategory][1]].name
			: "None";
		break;
	case CSSTEP_FOLLOWER:
		text = p.followern >= 0 && p.followern < numfollowers ? followers[p.followern].name : "None";
		break;
	case CSSTEP_FOLLOWERCOLORS:
		// The two relative choices are matched first, so that ColourName gets only plain colour
		// numbers.
		if (p.followercolor == FOLLOWERCOLOR_OPPOSITE)
			text = "Opposite";
		else if (p.followercolor == FOLLOWERCOLOR_MATCH)
			text = "Match";
		else
			text = ColourName(p.followercolor, line, sizeof line, "BAD FOLLOWERCOLOR %u");
		break;
	default: break;
	}
	Text(x, y, 0, kFontThin, text);
}

// The profile list of step 1, around the current name.
void DrawProfileList(int32_t num, int32_t x, int32_t y)
{
	const setup_player_t &p = setup_player[num];
	const int32_t count = PR_GetNumProfiles();
	// Unsigned subtraction: a slide time later than now wraps to a huge value and simply means no
	// slide.
	const uint32_t since = I_GetTime() - static_cast<uint32_t>(p.profilen_slide_time);
	// For 5 tics after a move the list eases from delta rows of 12 pixels back to rest. With a
	// delta of 1 it starts 12 pixels low and glides up into place.
	const int32_t slide = since < 5
		? Easing_OutSine(M_TimeFrac(static_cast<int32_t>(since), 5), p.profilen_slide_delta * 12 * FRACUNIT, 0) /
			FRACUNIT
		: 0;
	cliprect_t saved;
	V_SaveClipRect(&saved);
	// The window reaches 30 pixels above and below the current row. The rows at -3 and 3 rest 36
	// pixels out, hidden, and come into view only during a slide: a delta of 1 starts row -3 at 24
	// pixels above.
	V_SetClipRect(x * FRACUNIT, (y - 30) * FRACUNIT, 100 * FRACUNIT, 60 * FRACUNIT, 0);
	for (int32_t d = -3; d <= 3; d++)
	{
		const int32_t index = p.profilen + d;
		const int32_t ly = y + 12 * d + slide;
		const profile_t *profile = index >= 0 && index < count ? PR_GetProfile(index) : nullptr;
		if (std::abs(d) >= 2)
			Patch(x, ly, V_TRANSLUCENT, "FILEBACK");
		// A profile held by another player who is past the profile stage is dimmed. Profile 0 is
		// exempt, so several players can share it without a mark.
		bool taken = false;
		for (int32_t other = 0; other < MENUCMD_PLAYERS; other++)
			taken |= other != num && index > 0 && setup_player[other].mdepth > CSSTEP_PROFILE &&
				setup_player[other].profilen == index;
		const char *name = profile ? profile->profilename : "NEW";
		if (d == 0)
		{
			// The current name blinks, four counts shown and four hidden.
			if ((setup_animcounter / 4) % 2 == 0)
				Text(x + 4, ly, 0, kFontFile, name, R_GetTranslationColormap(TC_RAINBOW, kSapphire, GTC_CACHE));
		}
		else
			Text(x + 4, ly, taken ? uint32_t{V_TRANSLUCENT} : 0u, kFontFile, name);
	}
	// Without this the clip window would still cut whatever is drawn next.
	V_RestoreClipRect(&saved);
}

void DrawPanel(int32_t num)
{
	const setup_player_t &p = setup_player[num];
	// Players 0 and 1 take the top left and top right, 2 and 3 the bottom left and bottom right.
	const int32_t x = num % 2 ? 244 : 11, y = num < 2 ? 11 : 110;
	const bool right = num % 2;
	Patch(x, y, V_TRANSLUCENT, "PREVBACK");
	if (p.mdepth >= CSSTEP_ASKCHANGES && ValidSkin(p.skin))
	{
		// The sprite holds its first frame until the player is ready, then steps once every four
		// counts.
		const uint32_t frame = p.mdepth == CSSTEP_READY ? setup_animcounter / 4 : 0;
		M_DrawCharacterSprite(static_cast<int16_t>(x + 32), static_cast<int16_t>(y + 72), p.skin, 0, right ? 1 : 7,
			frame, p.mdepth == CSSTEP_ASKCHANGES ? int32_t{V_TRANSLUCENT} : 0, SkinMap(p.skin, ShownColour(p)));
		M_DrawCharSelectCircle(&p, static_cast<int16_t>(x + 32), static_cast<int16_t>(y + 64));
	}
	// The follower is also previewed at the ready question, together with the translucent
	// character, but not while a category is being chosen. The -1 is ignored, since the player
	// record supplies the follower.
	if (p.mdepth >= CSSTEP_FOLLOWER || p.mdepth == CSSTEP_ASKCHANGES)
		M_DrawFollowerSprite(static_cast<int16_t>(x + 16), static_cast<int16_t>(y + 60), -1, right, 0, nullptr, &p);
	if (p.showextra)
		DrawInfo(p, x + 2, y + 2);
	else
	{
		Patch(x, y, 0, "FILEBACK");
		char letter[10];
		std::snprintf(letter, sizeof letter, "CHARSEL%c", 'A' + num);
		Patch(x, y, 0, letter);
		const profile_t *profile = p.mdepth > CSSTEP_PROFILE ? PR_GetProfile(p.profilen) : nullptr;
		Text(x + 16, y + 2, 0, kFontFile, profile ? profile->profilename : "PLAYER");
	}
	if (setup_animcounter / 10 % 2)
	{
		// Blinks, ten counts off and ten on. The start prompt appears only on the first panel
		// after the joined players; with all four joined no panel number matches.
		if (p.mdepth == CSSTEP_READY)
			Patch(x, y + 30, 0, "4PREADY");
		else if (gamestate == GS_MENU && num == setup_numplayers)
			Patch(x, y + 30, 0, "4PSTART");
	}
	if (p.mdepth == CSSTEP_ASKCHANGES)
	{
		Text(x + 8, y + 30, 0, kFontFile, "READY?");
		// The same flag picks the highlighted answer and the height of the hand, so the two stay
		// together.
		Text(x + 12, y + 42, p.change_setup ? 0u : uint32_t{V_AQUAMAP}, kFontThin, "ALL GOOD");
		Text(x + 12, y + 52, p.change_setup ? uint32_t{V_AQUAMAP} : 0u, kFontThin, "CHANGE");
		M_DrawCursorHand(x + 12, y + (p.change_setup ? 52 : 42));
	}
	else if (p.mdepth == CSSTEP_PROFILE)
		DrawProfileList(num, x + 4, y + 40);
}
} // namespace

int32_t M_CharSelectCellX(int32_t column)
{
	// Cells are 16 pixels wide with a 4 pixel gap after every third: column 4 starts at 64 + 4 =
	// 68. Faces, cursors and bursts all use this, which keeps them lined up.
	return 16 * column + 4 * (column / 3);
}

int32_t M_CharSelectCellY(int32_t row)
{
	return 16 * row + 4 * (row / 3);
}

void M_DrawCharacterBack()
{
	// Outside both the editor and the menu state nothing is painted, so what is already on screen
	// stays behind the grid.
	if (InProfileEditor())
		M_DrawOptionsCogs();
	else if (gamestate == GS_MENU)
		M_DrawMenuBackground();
}

bool M_DrawCharacterSprite(int16_t x, int16_t y, int16_t skin, uint8_t spr2, uint8_t rotation, uint32_t frame,
	int32_t addflags, const uint8_t *colormap)
{
	// Returns false when nothing could be drawn. The rotation limit keeps the patchlump index
	// below 16.
	if (!ValidSkin(skin) || rotation >= 16)
		return false;
	const spritedefinition_t &set = skins[skin].sprites[spr2];
	// Must come before the modulo below, which would divide by zero on an empty set. That modulo
	// lets callers pass a running counter as the frame.
	if (!set.numframes || !set.framelist)
		return false;
	const spriteframeinfo_t &f = set.framelist[frame % set.numframes];
	// A frame with a single view keeps it in slot 0, whatever rotation was asked for.
	const uint8_t slot = f.rotationmode == ROTMODE_SINGLE ? 0 : rotation;
	if (f.patchlump[slot] == UINT32_MAX)
		return false;
	patch_t *patch = W_CachePatchNum(static_cast<lumpnum_t>(f.patchlump[slot]), ZT_CACHE);
	// One mirror bit per rotation slot: a set bit reuses the patch flipped.
	const uint32_t flip = (f.mirrorbits >> slot) & 1 ? uint32_t{V_FLIP} : 0u;
	V_DrawStretchyFixedPatch(x * FRACUNIT, y * FRACUNIT, skins[skin].highresscale, skins[skin].highresscale,
		static_cast<uint32_t>(addflags) | flip, patch, colormap);
	return true;
}

bool M_DrawFollowerSprite(int16_t x, int16_t y, int32_t num, bool charflip, int32_t addflags, const uint8_t *colormap,
	const setup_player_t *p)
{
	int32_t follower = num;
	fixed16_t bob = 0;
	if (p)
	{
		// A given player record overrides num and also supplies the bobbing and the state.
		follower = p->followern;
		if (follower >= 0 && follower < numfollowers)
		{
			const followerdef_t &f = followers[follower];
			// The product may overflow on purpose: a 32-bit angle wraps at a full turn, so the
			// bobbing goes on smoothly. A positive bob is subtracted from y and lifts the
			// follower.
			const uint32_t angle = static_cast<uint32_t>(f.bobspeed) * p->follower_timer;
			bob = FixedMul(f.bobamp, finesine[(angle >> ANGLETOFINESHIFT) & FINEMASK]);
		}
	}
	if (follower < 0 || follower >= numfollowers)
		return false;
	const followerdef_t &f = followers[follower];
	// The pointer's distance from the start of the states table is the state number; without a
	// player state the idle state stands in. State 0 or one out of range draws nothing.
	const int32_t state = p && p->follower_state ? static_cast<int32_t>(p->follower_state - states) : f.idlestate;
	if (state <= 0 || state >= NUMSTATES)
		return false;
	patch_t *icon = W_CachePatchName(f.icon, ZT_CACHE);
	V_DrawStretchyFixedPatch(x * FRACUNIT, y * FRACUNIT - bob, f.scale, f.scale,
		static_cast<uint32_t>(addflags) | (charflip ? uint32_t{V_FLIP} : 0u), icon, colormap);
	return true;
}

void M_DrawCharSelectCircle(const setup_player_t *p, int16_t x, int16_t y)
{
	if (p->mdepth < CSSTEP_ALTS || p->mdepth > CSSTEP_FOLLOWERCOLORS)
		return;
	const bool colours = p->mdepth == CSSTEP_COLORS || p->mdepth == CSSTEP_FOLLOWERCOLORS;
	// The clamp keeps this reference inside the grid at any cursor position, as it is taken in
	// every wheel stage, not just for the alternatives.
	const setup_chargrid_t &cell =
		setup_chargrid[std::clamp<int32_t>(p->gridx, 0, CSCOLS - 1)][std::clamp<int32_t>(p->gridy, 0, CSROWS - 1)];
	int32_t n = 0;
	switch (p->mdepth)
	{
	case CSSTEP_ALTS: n = cell.numskins; break;
	case CSSTEP_COLORS:
	case CSSTEP_FOLLOWERCOLORS: n = static_cast<int32_t>(p->colors.size()); break;
	// One more than the categories, for the None entry.
	case CSSTEP_FOLLOWERCATEGORY: n = setup_numfollowercategories + 1; break;
	default: n = 1; break;
	}
	// An empty list would otherwise divide by zero when the step is worked out.
	if (n <= 0)
		return;
	const uint16_t current = p->mdepth == CSSTEP_FOLLOWERCOLORS ? p->followercolor : p->color;
	const int32_t radius = colours ? 28 : 24;
	const uint32_t step = 0xFFFFFFFFu / static_cast<uint32_t>(n);
	// From the back of the wheel to the front: the current item comes last.
	for (int32_t k = n - 1; k >= 0; k--)
	{
		// Places alternate around the current item: k = 0, 1, 2, 3, 4 gives 0, 1, -1, 2, -2.
		// Counting k down therefore draws the farthest items first.
		const int32_t side = k % 2 ? 1 : -1;
		const int64_t places = (k + 1) / 2 * side;
		// The current item rests at ANGLE_90. A rotate of 6 shifts the wheel by one whole place,
		// and as it runs down to 0 the items glide to rest. The casts to 32 bits turn negative
		// places into wrapped angles.
		const uint32_t angle = ANGLE_90 + static_cast<uint32_t>(places * step) +
			static_cast<uint32_t>(p->rotate * static_cast<int64_t>(step / 6));
		const fixed16_t c = finecosine[(angle >> ANGLETOFINESHIFT) & FINEMASK];
		const fixed16_t s = finesine[(angle >> ANGLETOFINESHIFT) & FINEMASK];
		const int32_t px = x + FixedMul(radius * FRACUNIT, c) / FRACUNIT;
		// Dividing the height by 3 flattens the circle into an ellipse: a radius of 28 reaches
		// only about 9 pixels up or down.
		const int32_t py = y - FixedMul(radius * FRACUNIT, s) / FRACUNIT / 3;
		if (colours)
		{
			const uint16_t colour = M_GetColorAfter(p->colors, current, static_cast<int32_t>(places));
			const char *dot = k == 0 ? "COLORSP2" : k <= 48 ? "COLORSP1" : "COLORSP0";
			// A value outside the colour table can't be used for a colormap, so the player's shown
			// colour replaces it.
			const uint16_t shown = colour < numskincolors ? colour : ShownColour(*p);
			Patch(px, py, 0, dot, R_GetTranslationColormap(TC_DEFAULT, shown, GTC_CACHE));
		}
		else if (p->mdepth == CSSTEP_ALTS)
		{
			// C++ % keeps the sign, so n is added before the second %: clone 0 at place -1 of 3
			// gives index 2.
			const int32_t index = ((p->clonenum + static_cast<int32_t>(places)) % n + n) % n;
			const int32_t skin = cell.skinlist[index];
			Patch(px - 8, py - 8, 0, Face(skin), SkinMap(skin, ValidSkin(skin) ? skins[skin].prefcolor : kGrey));
			if (k)
				Patch(px - 8, py - 8, V_TRANSLUCENT, "ICONDARK");
		}
		else if (p->mdepth == CSSTEP_FOLLOWERCATEGORY)
		{
			// Shifted up by one so that None, -1, becomes entry 0 of the wheel, then shifted back.
			// With two categories, n is 3, and the place before None is category 1.
			const int32_t entry = ((p->followercategory + 1 + static_cast<int32_t>(places)) % n + n) % n - 1;
			const char *icon = entry < 0 ? "K_NOBLNS" : followercategories[setup_followercategories[entry][1]].icon;
			Patch(px - 8, py - 8, 0, icon);
		}
		else if (p->followern >= 0 && p->followern < numfollowers)
			Patch(px - 8, py - 8, 0, followers[p->followern].icon);
	}
}

void M_DrawCharSelectCursor(uint8_t num)
{
	static const char *const kHover[] = {"CHHOV1", "CHHOV1", "CHHOV1", "CHHOV2", "CHHOV1", "CHHOV3", "CHHOV1",
		"CHHOV2"};
	static const char *const kSpin[] = {"CHHOV1", "CHPIKA1", "CHHOV2", "CHPIKA2", "CHHOV3", "CHPIKA3", "CHHOV2",
		"CHPIKA4", "CHHOV1", "CHHOV1", "CHHOV1", "CHHOV2", "CHHOV1", "CHHOV3", "CHHOV1", "CHHOV2", "CHPIKA5", "CHHOV2",
		"CHPIKA6", "CHHOV3", "CHPIKA7", "CHHOV2", "CHPIKA8", "CHHOV1", "CHHOV1", "CHHOV1", "CHHOV2", "CHHOV1", "CHHOV3",
		"CHHOV1", "CHHOV2"};
	// The entries after the last listed one are null, so those frames have no overlay.
	static const char *const kSpinOverlay[31] = {nullptr, "CHPIKB1", nullptr, "CHPIKB2", nullptr, "CHPIKB3", nullptr,
		"CHPIKB4", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "CHPIKB5", nullptr,
		"CHPIKB6", nullptr, "CHPIKB7", nullptr, "CHPIKB8"};
	if (num >= MENUCMD_PLAYERS)
		return;
	const setup_player_t &p = setup_player[num];
	if (p.mdepth < CSSTEP_ASKCHANGES)
		return;
	// Both layouts put the cursor patch 13 pixels left of and 12 above its face: 133 against 64 +
	// 82 in the editor, 69 against 82 otherwise.
	const int32_t x = 133 + M_CharSelectCellX(p.gridx) - (InProfileEditor() ? 0 : 64);
	const int32_t y = 10 + M_CharSelectCellY(p.gridy);
	const uint8_t *map = R_GetTranslationColormap(TC_DEFAULT, ShownColour(p), GTC_CACHE);
	if (p.mdepth >= CSSTEP_READY)
		Patch(x, y, 0, "CHCNFRM0", map);
	else if (p.mdepth <= CSSTEP_CHARS)
		Patch(x, y, 0, kHover[setup_animcounter % std::size(kHover)], map);
	else
	{
		Patch(x, y, 0, kSpin[setup_animcounter % std::size(kSpin)], map);
		// Adding 30 modulo 31 picks the previous frame, so each overlay trails its base by one
		// count: CHPIKA1 shows at count 1 and CHPIKB1 at count 2. Subtracting 1 instead would wrap
		// at count 0 and pick the wrong frame.
		if (const char *overlay = kSpinOverlay[(setup_animcounter + 30) % 31])
			Patch(x, y, V_50TRANS, overlay, map);
	}
	if (p.mdepth <= CSSTEP_FOLLOWERCOLORS)
	{
		char badge[8];
		std::snprintf(badge, sizeof badge, "CSELH%c", 'A' + num);
		Patch(x, y, 0, badge);
	}
}

void M_DrawCharSelectExplosions(bool charsel, int16_t basex, int16_t basey)
{
	for (const setup_explosion_t &e : setup_explosions)
	{
		if (e.tics < 1 || e.tics > 5)
			continue;
		// Room past the eight characters: the sanitizer build's compiler loses the tics' bound and warns.
		char name[12];
		// Tics run down while the picture number runs up: 5 gives CHCNFRM1 and 1 gives CHCNFRM5.
		// Higher values were skipped above, so a burst can wait unseen.
		std::snprintf(name, sizeof name, "CHCNFRM%d", 6 - e.tics);
		// For character select the position is a grid cell; otherwise it counts plain 22 pixel
		// tiles without block gaps.
		const int32_t x = charsel ? basex + M_CharSelectCellX(e.x) - 6 : basex + 22 * e.x - 4;
		const int32_t y = charsel ? basey + M_CharSelectCellY(e.y) - 6 : basey + 22 * e.y - 4;
		Patch(x, y, 0, name, R_GetTranslationColormap(TC_DEFAULT, e.color, GTC_CACHE));
	}
}

void M_DrawProfileCard(int32_t x, int32_t y, bool greyed, const profile_t *p)
{
	const setup_player_t &sp = setup_player[0];
	uint16_t colour = p ? p->color : kBlack;
	int32_t skin = p ? R_SkinAvailable(p->skinname) : -1;
	// Once past the ready question the card previews player 0's current choices in place of the
	// saved ones. A null profile stays a blank black card named NEW.
	if (p && sp.mdepth > CSSTEP_ASKCHANGES)
	{
		colour = sp.color;
		skin = sp.skin;
	}
	if (colour == 0)
		colour = ValidSkin(skin) ? skins[skin].prefcolor : kRed;
	const uint8_t *map = R_GetTranslationColormap(TC_DEFAULT, colour, GTC_CACHE);
	patch_t *card = W_CachePatchName("PR_CARD", ZT_CACHE);
	const int32_t left = x - (card ? card->width / 2 : 0);
	if (greyed)
	{
		Patch(left, y, V_TRANSLUCENT, card, map);
		return;
	}
	Patch(left, y, 0, card, map);
	if (p)
	{
		Patch(x + 30, y + 84, 0, "PR_PWR");
		if (ValidSkin(skin))
			M_DrawCharacterSprite(static_cast<int16_t>(x - 22), static_cast<int16_t>(y + 119),
				static_cast<int16_t>(skin), 0, 1, 0, 0, SkinMap(skin, colour));
		if (sp.mdepth >= CSSTEP_CHARS && InProfileEditor())
			M_DrawCharSelectCircle(&sp, static_cast<int16_t>(x - 22), static_cast<int16_t>(y + 104));
	}
	CentredText(x, y + 24, 0, kFontGamemode, p ? p->profilename : "NEW");
	// Drawn after the name, so this layer covers it where they overlap.
	Patch(left, y, 0, "PR_CARDB");
	if (p)
	{
		CentredText(x, y + 141, V_GRAYMAP, kFontThin, p->playername);
		CentredText(x, y + 151, V_GRAYMAP, kFontThin, GetPrettyQVID(p->publickey, true));
	}
}

void M_DrawCharacterSelect()
{
	int32_t offset = 0;
	if (InProfileEditor())
	{
		offset = 64;
		if (menutransition.tic != menutransition.target)
		{
			// The length comes from the menu being entered or left, or is 1 when there is none.
			// The slide adds 0 to 240 pixels to the offset of 64.
			const int32_t length = menutransition.incoming
				? (menutransition.to ? menutransition.to->transitiontics : 1)
				: (menutransition.from ? menutransition.from->transitiontics : 1);
			offset += Easing_InSine(M_TimeFrac(menutransition.tic, length), 0, 240 * FRACUNIT) / FRACUNIT;
		}
		Patch(offset + 134, 5, 0, "TLB_C");
		Text(offset + 150, 6, 0, kFontThin, "Default");
	}
	else
	{
		Patch(offset + 98, 3, 0, "TLB_R");
		Text(offset + 114, 6, 0, kFontThin, "Info");
		Patch(offset + 172, 5, 0, "TLB_C");
		Text(offset + 188, 6, 0, kFontThin, "Default");
	}
	// The order sets the layers: grid, bursts, card or panels, then the cursors over everything.
	DrawGrid(offset);
	M_DrawCharSelectExplosions(true, static_cast<int16_t>(offset + kGridX), kGridY);
	if (InProfileEditor())
		M_DrawProfileCard(optionsmenu.button_x, optionsmenu.button_y, false, optionsmenu.profile);
	else
		for (int32_t i = 0; i < MENUCMD_PLAYERS; i++)
			DrawPanel(i);
	// At least 1, so the modulo below works before anyone has joined.
	const int32_t shown = std::max<int32_t>(1, setup_numplayers);
	// The top cursor changes every count, so players on the same cell are seen in turn: with two
	// joined, even counts show player 0 on top and odd counts player 1.
	const int32_t top = static_cast<int32_t>(setup_animcounter % static_cast<uint32_t>(shown));
	for (int32_t i = 0; i < MENUCMD_PLAYERS; i++)
		if (i != top)
			M_DrawCharSelectCursor(static_cast<uint8_t>(i));
	M_DrawCharSelectCursor(static_cast<uint8_t>(top));
}
