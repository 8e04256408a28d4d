// The item box: what the player holds, its count, its timer bar, the Bolzan
// countdown and the flame meter, and the reel while the roulette spins.
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "game/g_records.h"
#include "hud/k_hud.h"
#include "hud/k_hud_elements.h"
#include "hud/k_hud_slots.h"
#include "hud/st_stuff.h"
#include "game/d_main.h"
#include "kart/k_color.h"
#include "kart/k_roulette.h"
#include "kart/k_zuda.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "render/r_fps.h"
#include "resources/r_patch.h"
#include "screen/screen.h"
#include "screen/v_draw.h"
#include "resources/w_wad.h"
#include "screen/v_video.h"
#include "state/g_state.h"

namespace
{
// The item time the rocket sneakers last three of.
constexpr int32_t kItemTime = 280;
constexpr uint16_t kRed = 22, kWhite = 1;

// The placement of one layout: large for one or two views, small for three or four.
struct Layout
{
	// The right flag can be true only together with small, so a test of l.right alone already
	// means the three- or four-view layout.
	bool small, right;
	int32_t x, y;
	uint32_t flags;
	int32_t spacing, barlength;
};

Layout ItemLayout()
{
	Layout l{};
	l.small = r_splitscreen >= 2;
	l.right = l.small && K_HudViewOnRight();
	l.x = l.right ? ITEM2_X : ITEM_X;
	l.y = (l.right ? ITEM2_Y : ITEM_Y) - (r_splitscreen == 1 ? 5 : 0);
	// These flags carry no translucency: K_drawZudaItem adds it for the pictures, while DrawReel
	// passes the bare set to the clip rectangle.
	l.flags = V_SPLITSCREEN | V_SNAPTOTOP | (l.right ? V_SNAPTORIGHT : V_SNAPTOLEFT);
	l.spacing = l.small ? 16 : 36;
	l.barlength = l.small ? 12 : 26;
	return l;
}

// The small frames start at index 7, after the seven large ones, and a frame lasts three tics. At
// leveltime 20 the large box shows 20 / 3 = frame 6, the small one 7 + 2 / 3 = 7.
patch_t *Invincibility(bool small)
{
	return small ? kp_invincibility[7 + (leveltime % 18) / 3] : kp_invincibility[(leveltime % 21) / 3];
}

// The large pictures run by amount: 3 gives index 2, and 0 or 9 clamp to the first or last. The
// small layout has one picture for every amount, which is why K_drawZudaItem uses a lower count
// threshold there.
patch_t *Zederovo(int32_t amount, bool small)
{
	return small ? kp_zederovo[4] : kp_zederovo[std::clamp(amount, 1, 4) - 1];
}

// The held item's picture by its kind; the dark background for the four
// that want it.
patch_t *HeldPicture(const player_t &p, bool small, bool *dark)
{
	// The dark flag is written only when it becomes true, so the caller must start it at false.
	switch (p.itemtype)
	{
	case KITEM_INVINCIBILITY: *dark = true; return Invincibility(small);
	case KITEM_ZEDEROVO: return Zederovo(p.itemamount, small);
	case KITEM_SPB:
	case KITEM_LIGHTNINGSHIELD:
	case KITEM_BUBBLESHIELD:
	case KITEM_FLAMESHIELD: *dark = true; return K_ItemIconSlot(p.itemtype, small);
	default:
		if (p.itemtype == KITEM_SAD || (p.itemtype > KITEM_NONE && p.itemtype < NUMKARTITEMS))
			return K_ItemIconSlot(p.itemtype, small);
		// A kind no table knows (a script may set one) shows the placeholder.
		return p.itemtype == KITEM_NONE ? kp_nodraw : missingpat;
	}
}

// One reel cell: a picture, the count shown on it (from 2) and its colour map.
struct Cell
{
	patch_t *patch = kp_nodraw;
	int32_t count = 0;
	const uint8_t *colormap = nullptr;
};

// The cell of a reel result: its kind's picture and amount ("debugitem" with
// "debugamount" shows the debug amount).
Cell ReelCell(int32_t result, bool small)
{
	Cell cell;
	// KITEM_SAD is let through before the range test and gets its kind and amount without the
	// lookups below. Other results outside the table leave the blank default cell, which DrawCell
	// skips.
	if (result != KITEM_SAD && (result <= 0 || result >= NUMKARTRESULTS))
		return cell;
	const int32_t kind = result == KITEM_SAD ? KITEM_SAD : K_ItemResultToType(result);
	int32_t amount = result == KITEM_SAD ? 1 : K_ItemResultToAmount(result);
	if (cv_kartdebugitem.value == kind && cv_kartdebugamount.value >= 2)
		amount = cv_kartdebugamount.value;
	switch (kind)
	{
	case KITEM_ZEDEROVO:
		cell.patch = Zederovo(amount, small);
		// Up to four are shown by the picture itself, so a number is added from five: an amount of
		// 6 draws the picture for 4 with a 6 over it.
		cell.count = amount > 4 ? amount : 0;
		break;
	case KITEM_INVINCIBILITY:
		cell.patch = Invincibility(small);
		cell.count = amount;
		break;
	default:
		if (kind == KITEM_SAD || (kind > KITEM_NONE && kind < NUMKARTITEMS))
		{
			cell.patch = K_ItemIconSlot(kind, small);
			cell.count = (kind == KITEM_RUVAZED && amount == 5) ? 0 : amount;
		}
		break;
	}
	return cell;
}

// The reel entries before, at and after the reel position; none of an empty reel.
std::array<int32_t, 3> ReelNeighbours(const roulettedata_t &r, bool *any)
{
	// Capping the length at the array size keeps the three reads below inside r.reel, whatever
	// length the roulette reports.
	const uint64_t length = std::min<uint64_t>(r.reellength, ITEM_LIST_SIZE);
	*any = length > 0;
	if (!length)
		return {0, 0, 0};
	const uint64_t at = r.index % length;
	// Adding length - 1 steps back without an unsigned wrap: with length 5 and at 0 the entry
	// before is 4. A reel of one entry returns it three times.
	return {r.reel[(at + length - 1) % length], r.reel[at], r.reel[(at + 1) % length]};
}

// A cell at its place below (+ spacing), on or above (- spacing) the centre, with its count.
void DrawCell(const Layout &l, fixed16_t y, uint32_t flags, const Cell &cell)
{
	if (!cell.patch || cell.patch == kp_nodraw)
		return;
	const fixed16_t top = l.y * FRACUNIT + y;
	V_DrawStretchyFixedPatch(l.x * FRACUNIT, top, FRACUNIT, FRACUNIT, flags, cell.patch, cell.colormap);
	if (cell.count < 2)
		return;
	const int32_t countx = l.small ? 16 : 7, county = l.small ? 15 : 7;
	// The number is centred in the clip square: in the large layout it sits 7 + 36 / 2 = 25 across
	// and 36 + 7 - 33 = 10 down from the cell's corner. Converting to float before dividing keeps
	// the fraction of the offset, so the number glides along with its picture.
	yrvo::Draw::Chain(static_cast<float>(l.x + countx + l.spacing / 2),
		static_cast<float>(top + (l.spacing + county - (l.small ? 15 : 33)) * FRACUNIT) / FRACUNIT)
		.flags(flags)
		.font(l.small ? yrvo::Draw::Font::kRollNumber4 : yrvo::Draw::Font::kRollNumber)
		.align(yrvo::Draw::Align::kCenter)
		.colormap(cell.colormap)
		.text(fmt::format("{}", cell.count));
}

// The neighbours of the centre inside the clip square (and the centre when spinning).
void DrawReel(const Layout &l, fixed16_t offset, uint32_t flags, const Cell (&cells)[3], bool centre)
{
	const int32_t clipx = l.small ? 16 : 7, clipy = l.small ? 15 : 7, clipsize = l.small ? 16 : 36;
	V_SetClipRect((l.x + clipx) * FRACUNIT, (l.y + clipy) * FRACUNIT, clipsize * FRACUNIT, clipsize * FRACUNIT,
		l.flags | V_SLIDEIN);
	// The entry before the current one lies below the centre and the next one above, so a growing
	// offset moves the reel downwards.
	DrawCell(l, offset + l.spacing * FRACUNIT, flags, cells[0]);
	DrawCell(l, offset - l.spacing * FRACUNIT, flags, cells[2]);
	if (centre)
		DrawCell(l, offset, flags, cells[1]);
	// The clip rectangle is shared drawing state. Left set, it would cut off the timer bar and
	// whatever else is drawn after the reel.
	V_ClearClipRect();
}

// The timer bar: its frame, the caps and the lit lines inside it.
void DrawTimerBar(const Layout &l, int32_t value, int32_t maximum, uint32_t flags)
{
	if (value <= 0 || maximum <= 0)
		return;
	// The product is taken in 64 bits and the result capped at the bar. A rocket sneaker timer of
	// 420 against 814 lights 420 * 26 / 814 = 13 pixels.
	const int32_t length = std::min<int32_t>(static_cast<int64_t>(value) * l.barlength / maximum, l.barlength);
	const int32_t bx = l.x + (l.small ? 17 : 11), row = l.y + (l.small ? 28 : 36);
	K_HudPatch(bx, l.y + (l.small ? 27 : 35), flags, kp_itemtimer[l.small]);
	const int32_t f = static_cast<int32_t>(flags & ~V_ALPHAMASK), caph = l.small ? 1 : 2;
	const int32_t x0 = bx + 1;
	// A timer that is running but rounds down to length 0 still shows one pixel here. The right
	// cap and the lines between start at length 3, since shorter bars have no room for them.
	V_DrawFill(x0, row, length == 2 ? 2 : 1, caph, 12 | f);
	if (length >= 3)
	{
		V_DrawFill(x0 + length, row, 1, caph, 12 | f);
		if (!l.small)
		{
			V_DrawFill(x0 + 2, row + 1, length - 2, 1, 8 | f);
			V_DrawFill(x0 + 2, row, length - 2, 1, 0 | f);
		}
	}
}

void DrawFlameMeter(const player_t &p, const Layout &l, uint32_t flags)
{
	if (p.itemtype != KITEM_FLAMESHIELD || !p.flamelength)
		return;
	const int32_t value = std::min<int32_t>(p.flamemeter, p.flamelength);
	int32_t x = l.x - 6;
	uint32_t meterflags = flags;
	if (l.small)
	{
		x = l.right ? l.x - 7 : l.x + 55;
		if (!l.right)
			meterflags |= V_FLIP;
	}
	const int32_t y = l.y - 4;
	// The meter pictures are ordered from longest to shortest, so a length of 100 uses index 20.
	// The test keeps the index from going negative.
	if (p.flamelength <= 120)
		K_HudPatch(x, y, meterflags, kp_flameshieldmeter_bg[120 - p.flamelength][l.small]);
	if (value >= 1 && value <= 120)
	{
		// A meter above its length is drawn as full and blinks on odd tics: 130 of 100 shows the
		// picture for 100.
		const uint8_t *colormap = (p.flamemeter > p.flamelength && (leveltime & 1)) ? K_HudColormap(TC_BLINK, kWhite)
																					: nullptr;
		K_HudPatch(x, y, meterflags, kp_flameshieldmeter[120 - value][l.small], colormap);
	}
}

// The count of a stack: the sticker, the icon, then the number.
void DrawStack(const Layout &l, patch_t *centre, const uint8_t *colormap, int32_t offset, int32_t count, uint32_t flags)
{
	if (l.right)
		K_HudPatch(l.x + 48, l.y, flags | V_FLIP, kp_itemmulsticker[1]);
	else
		K_HudPatch(l.x, l.y, flags, kp_itemmulsticker[l.small]);
	// The picture alone follows the settling offset; the sticker and the number stay in place.
	K_HudPatch(l.x, l.y + offset, flags, centre, colormap);
	if (!l.small)
	{
		K_HudPatch(l.x + 28, l.y + 41, flags, kp_itemx);
		K_HudText(l.x + 38, l.y + 36, flags, 18, fmt::format("{}", count).c_str());
	}
	else
		K_HudText(l.x + (l.right ? 2 : 24), l.y + 31, flags, 0, fmt::format("x{}", count).c_str());
}
} // namespace

// The order of the tests is the priority, and the first state that applies decides the box. A null
// patch means no box at all, while kp_nodraw keeps the box with an empty centre.
itemboxcentre_t K_ItemBoxCentre(const player_t &p, bool small)
{
	const int8_t stealing = static_cast<int8_t>(p.stealingtimer);
	if (stealing < 0)
		return {K_ItemIconSlot(KITEM_VEDEVAR, small), false, ITEMBLINK_SLOW, 0, 0};
	// In the other two of every four tics this falls through, so the icon alternates with whatever
	// the later tests choose.
	if (stealing > 0 && (leveltime & 2))
		return {K_ItemIconSlot(KITEM_VEDEVAR, small), false, ITEMBLINK_NONE, 0, 0};
	if (p.bolzanexplode > 1)
		return {K_ItemIconSlot(KITEM_BOLZAN, small), false, ITEMBLINK_FAST, 0, 0};
	// The bar fills once per seven steps of charge, and K_drawZudaItem takes one item off the
	// count for each full seven. A charge of 16 shows 2 of 7 and a count two lower.
	if (p.ruvazedcharge)
		return {K_ItemIconSlot(KITEM_RUVAZED, small), false, ITEMBLINK_FAST, p.ruvazedcharge % 7, 7};
	if (p.rocketsneakertimer > 1)
	{
		const int32_t barlength = small ? 12 : 26;
		return {K_ItemIconSlot(KITEM_ROCKETSNEAKER, small), false, ITEMBLINK_FAST, p.rocketsneakertimer,
			3 * kItemTime - barlength};
	}
	if (p.sadtimer)
		return {K_ItemIconSlot(KITEM_SAD, small), false, ITEMBLINK_SLOW, 0, 0};
	if (p.roulette.holdtics)
		return {kp_nodraw, false, ITEMBLINK_NONE, 0, 0};
	if (p.itemamount <= 0)
		return {nullptr, false, ITEMBLINK_NONE, 0, 0};
	bool dark = false;
	patch_t *patch = HeldPicture(p, small, &dark);
	return {patch, dark, (p.itemflags & 2) ? ITEMBLINK_FAST : ITEMBLINK_NONE, 0, 0};
}

// Fast blinking hides the even tics; slow blinking hides two tics, then shows two.
bool K_ItemBlinkHidden(itemblink_t blink, uint32_t tic)
{
	if (blink == ITEMBLINK_FAST)
		return !(tic & 1);
	if (blink == ITEMBLINK_SLOW)
		return !(tic & 2);
	return false;
}

void K_drawZudaItem()
{
	const player_t &p = *stplyr;
	const Layout l = ItemLayout();
	uint32_t flags = l.flags | V_HUDTRANS | V_SLIDEIN;
	// The box, timer bar and meters keep these flags, while the picture's own set may be made
	// fainter below.
	const uint32_t boxflags = flags;
	Cell cells[3];
	// The reel's cells, only when they show: the one that just passed is tinted in the player's colour.
	const auto fill = [&] {
		bool filled = false;
		const std::array<int32_t, 3> results = ReelNeighbours(p.roulette, &filled);
		if (filled)
			for (int32_t i = 0; i < 3; i++)
				cells[i] = ReelCell(results[i], l.small);
		cells[0].colormap = K_HudColormap(TC_RAINBOW, p.dye);
	};
	const int32_t background = l.small ? 2 : 0;
	if (p.roulette.active)
	{
		fill();
		fixed16_t offset = K_GetRouletteOffset(&p.roulette, rendertimefrac, 0);
		// The offset is measured for the large 36-pixel spacing. Scaling it by 16 / 36 turns half
		// a cell, 18 pixels, into 8 for the small box.
		if (l.small)
			offset = static_cast<fixed16_t>(static_cast<int64_t>(offset) * 16 / 36);
		K_HudPatch(l.x, l.y, boxflags, kp_itembg[background]);
		DrawReel(l, offset, flags, cells, true);
		return;
	}
	const itemboxcentre_t centre = K_ItemBoxCentre(p, l.small);
	if (!centre.patch)
		return;
	patch_t *picture = centre.patch;
	const bool reducevfx = cv_reducevfx.value != 0;
	if (centre.blink != ITEMBLINK_NONE)
	{
		// With reduced effects a blinking picture turns steadily half translucent instead of
		// flickering.
		if (reducevfx)
			flags = (flags & ~V_ALPHAMASK) | V_HUDTRANSHALF;
		else if (K_ItemBlinkHidden(centre.blink, leveltime))
			picture = kp_nodraw;
	}
	const uint8_t *colormap = nullptr;
	const bool flash = p.karthud[khud_itemblink] && (leveltime & 1) && !reducevfx;
	if (flash)
	{
		const int32_t mode = p.karthud[khud_itemblinkmode];
		const uint16_t colour = mode == 1 ? kRed : mode == 2 ? K_RainbowColor(leveltime) : kWhite;
		colormap = K_HudColormap(TC_BLINK, colour);
	}
	const int32_t offset = p.karthud[khud_rouletteoffset] * (l.small ? 16 : 36) / 36;
	K_HudPatch(l.x, l.y, boxflags, kp_itembg[background + (centre.dark ? 1 : 0)]);
	// While the stopped reel flashes, its neighbours settle with the centre.
	if (flash)
	{
		fill();
		// The centre is left out because it is drawn below, with its flash colour and count.
		DrawReel(l, offset, flags, cells, false);
	}
	const int32_t count = p.itemamount - p.ruvazedcharge / 7;
	// The large Zederovo picture already shows up to four items, so its number starts at 5;
	// otherwise a stack is numbered from 2.
	const int32_t threshold = (p.itemtype == KITEM_ZEDEROVO && !l.small) ? 5 : 2;
	const int32_t wholeoffset = offset / FRACUNIT;
	if (count < threshold)
		K_HudPatch(l.x, l.y + wholeoffset, flags, picture, colormap);
	else
		DrawStack(l, picture, colormap, wholeoffset, count, flags);
	DrawTimerBar(l, centre.timer, centre.timermax, boxflags);
	if (p.bolzanexplode > 1)
		K_HudPatch(l.x + 17, l.y + 13 - (l.small ? 1 : 0), boxflags,
			kp_blznum[std::min<uint32_t>(G_TicsToSeconds(p.bolzanexplode), 5)]);
	DrawFlameMeter(p, l, boxflags);
}

// While the reel spins, the offset is computed for the current frame. Once it has stopped, the
// stored offset is used as long as ringboxdelay runs, and after that nothing is drawn.
void K_drawZudaSlotMachine()
{
	const player_t &p = *stplyr;
	const roulettedata_t &r = p.roulette;
	fixed16_t offset = 0;
	if (r.active)
		offset = K_GetSlotOffset(&r, rendertimefrac, 0);
	else if (p.ringboxdelay)
		offset = p.karthud[khud_rouletteoffset];
	else
		return;
	const bool small = r_splitscreen >= 2, right = small && K_HudViewOnRight();
	int32_t x = ITEM_X, y = ITEM_Y - (r_splitscreen == 1 ? 5 : 0);
	if (small)
		x = right ? ITEM2_X + 7 : ITEM_X + 10, y = (right ? ITEM2_Y : ITEM_Y) + 10;
	const int32_t spacing = small ? 22 : 40;
	if (small)
		offset = static_cast<fixed16_t>(static_cast<int64_t>(offset) * 22 / 40);
	const uint32_t layout = V_SPLITSCREEN | V_SNAPTOTOP | (right ? V_SNAPTORIGHT : V_SNAPTOLEFT);
	const uint32_t flags = layout | V_HUDTRANS | V_SLIDEIN;
	bool filled = false;
	const std::array<int32_t, 3> symbols = ReelNeighbours(r, &filled);
	const auto symbol = [&](int32_t i) {
		const int32_t s = symbols[static_cast<std::size_t>(i)];
		// An empty reel or a symbol outside the six known ones gives null, and draw then skips
		// that cell.
		return filled && s >= 0 && s < 6 ? kp_reelsymbols[s][small] : nullptr;
	};
	const uint8_t *blink = p.karthud[khud_itemblink] && (leveltime & 1) && !cv_reducevfx.value
		? K_HudColormap(TC_BLINK, kWhite)
		: nullptr;
	const auto draw = [&](int32_t i, fixed16_t dy, const uint8_t *colormap) {
		if (patch_t *patch = symbol(i))
			V_DrawStretchyFixedPatch(x * FRACUNIT, y * FRACUNIT + offset + dy, FRACUNIT, FRACUNIT, flags, patch,
				colormap);
	};
	K_HudPatch(x, y, flags, kp_ringbg[small]);
	if (small)
		V_SetClipRect((x + 6) * FRACUNIT, (y + 3) * FRACUNIT, 22 * FRACUNIT, 22 * FRACUNIT, layout | V_SLIDEIN);
	else
		V_SetClipRect((x + 10) * FRACUNIT, (y + 4) * FRACUNIT, 43 * FRACUNIT, 40 * FRACUNIT, layout | V_SLIDEIN);
	draw(0, spacing * FRACUNIT, K_HudColormap(TC_RAINBOW, p.dye));
	draw(1, 0, blink);
	draw(2, -spacing * FRACUNIT, nullptr);
	V_ClearClipRect();
}
