// The replay browser's frame: the television backdrop, the folder list, the
// grid of replays, one replay's details and item rows, its standings and the
// scroll bar, all on the 320 x 200 menu area.
#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "game/g_game.h"
#include "game/g_records.h"
#include "hud/st_stuff.h"
#include "kart/k_color.h"
#include "math/m_easing.h"
#include "menus/k_menu.h"
#include "menus/k_menu_blztv.h"
#include "net/d_clisrv.h"
#include "render/r_draw.h"
#include "screen/v_draw.h"

namespace yrvo::menus::blz_tv
{
namespace
{

using Font = Draw::Font;
using Align = Draw::Align;

// Paints one frame of the browser: backdrop, current view, then the television frame, title and
// scroll bar over it. During a switch, mode() still names the view being left while mode_ already
// holds the target, and the views compare the two to slide in or out. Animation fractions become
// pixel offsets through a shared easing helper. Cursors and animations are only read here, but
// drawing the grid can load replay headers that were not read before.
Draw::Chain At(int32_t x, int32_t y)
{
	return Draw::Chain(static_cast<float>(x), static_cast<float>(y));
}

// An eased whole-pixel value of a 0..1 fraction.
int32_t Ease(easingfunc_t curve, float fraction, int32_t from, int32_t to)
{
	// The curves work in fixed point, so the clamped fraction and both ends are scaled up and the
	// result is cut back to whole pixels: halfway from 0 to 19 on a linear curve gives 9.
	const fixed16_t t = static_cast<fixed16_t>(std::clamp(fraction, 0.f, 1.f) * FRACUNIT);
	return curve(t, from * FRACUNIT, to * FRACUNIT) / FRACUNIT;
}

const uint8_t *Colormap(int32_t skin, uint16_t colour)
{
	return R_GetTranslationColormap(skin, colour, GTC_CACHE);
}

const char *GametypeGraphic(const BlzTVData::Replay &replay)
{
	// These names must match the ones the header reader assigns. For any other name the result is
	// null, and callers choose what to draw instead.
	static const struct
	{
		std::string_view name;
		const char *patch;
	} pictures[] = {{"Race", "RHGT1"}, {"Battle", "RHGT2"}, {"Prison Break", "RHGT3"}, {"Sealed Star", "RHGT4"},
		{"Versus", "RHGT5"}};
	for (const auto &picture : pictures)
		if (replay.gametype_name == picture.name)
			return picture.patch;
	return nullptr;
}

bool Frame2()
{
	// Changes every two tics: false on tics 0 and 1, true on 2 and 3.
	return (gametic & 2) != 0;
}

// A standing's face: picture `face` of its character, or the no-character
// mark in its colour.
void DrawFace(Draw::Chain at, const BlzTVData::Standing &standing, int32_t face, const char *fallback)
{
	// The character's picture needs a known skin below 255 and a loaded patch; otherwise the
	// fallback is drawn in the player's colour.
	if (standing.skin && *standing.skin < 255 && faceprefix[*standing.skin][face])
		at.colormap(Colormap(*standing.skin, standing.color)).patch(faceprefix[*standing.skin][face]);
	else
		at.colormap(Colormap(TC_RAINBOW, standing.color)).patch(fallback);
}

std::string Result(const BlzTVData::Replay &replay, const BlzTVData::Standing &standing)
{
	if (!replay.point_limit())
		return PlayerTimeString(standing.time);
	return standing.score ? fmt::format("{} PTS", *standing.score) : "NO CONTEST";
}

} // namespace

std::string PlayerTimeString(std::optional<int32_t> time)
{
	if (!time)
		return "NO CONTEST";
	const uint32_t tics = static_cast<uint32_t>(*time);
	return fmt::format("{}'{}\"{}", G_TicsToMinutes(tics, true), G_TicsToSeconds(tics), G_TicsToCentiseconds(tics));
}

void BlzTV::draw()
{
	At(0, 0).patch(Frame2() ? "RHETSCB2" : "RHETSCB1");
	switch (mode())
	{
	case kReplay:
	case kStandings:
		// The shared pointer keeps the header alive while it is drawn. With no replay, or an
		// invalid one, only the television is shown.
		if (const std::shared_ptr<const BlzTVData::Replay> replay = selected(); replay && !replay->invalid)
			draw_replay(*replay);
		break;
	case kGrid:
		// On the way from the grid back to the folders the list is drawn already, so that its
		// slide into place is visible.
		if (switching() && mode_ == kFolders)
			draw_folders();
		else
			draw_grid();
		break;
	default: draw_folders(); break;
	}
	// Drawn after the view so that the shading and the frame cover its edges.
	At(0, 0).flags(V_MODULATE).patch("RHTVMOD");
	At(0, 0).patch("RHETTV");
	At(160, 3).font(Font::kGamemode).align(Align::kCenter).text("Blz TV");
	if (mode() == kFolders)
	{
		At(32, 39).flags(V_YELLOWMAP).text("GAME VERSION:");
		At(198, 39).flags(V_YELLOWMAP).text("REPLAYS:");
		At(245, 39).flags(V_YELLOWMAP).text("LAST PLAYED:");
	}
	// The bar waits until the views have settled, and the replay view has none.
	if (mode() != kReplay && !gridPowerOn_.running() && !folderSlide_.running() && !buttonSlide_.running())
		draw_scroll_bar();
}

void BlzTV::draw_folders()
{
	// Leaving runs the fraction from 0 to 1 and entering from 1 to 0. The fallbacks make both come
	// to 0, the resting place, when the slide is not running.
	const float t = mode_ != kFolders ? folderSlide_.progress(0.f) : 1.f - folderSlide_.progress(1.f);
	const int32_t o = Ease(Easing_InExpo, t, 0, -160);
	const std::vector<BlzTVData::Folder> &folders = data_.folders();
	// The list starts scrolling after the fifth line: row 7 starts it at folder 3, which keeps the
	// cursor on the fifth line.
	const std::size_t first = static_cast<std::size_t>(std::max(folderRow_.position, 4) - 4);
	int32_t y = 51;
	for (std::size_t i = first; i < folders.size(); i++, y += 15)
	{
		const bool on = static_cast<int32_t>(i) == folderRow_.position;
		const BlzTVData::Folder &folder = folders[i];
		At(26 + o, y).flags(V_50TRANS).colormap(Colormap(TC_DEFAULT, on ? 42 : 78)).patch("RH_BAR");
		At(32 + o, y).colormap(Colormap(TC_DEFAULT, on ? 74 : 0)).patch(on ? "RHFLDR03" : "RHFLDR02");
		const uint32_t flags = on ? uint32_t{V_YELLOWMAP} : 0u;
		At(52 + o, y + 2).flags(flags).clipx(0, 186).text(folder.name);
		At(228 + o, y + 2).flags(flags).align(Align::kRight).text("{}", folder.size);
		At(244 + o, y + 2).flags(flags).text(DateText(folder.time, "%d %b %Y"));
		// The check follows the drawing, so the line at y 171, the ninth, is still drawn.
		if (y >= 169)
			break;
	}
}

void BlzTV::draw_grid()
{
	const int32_t rows = std::max(grid_rows(), 1), r = gridRow_.position;
	// The first two rows start at 47, the end of the list or a short list at 26, and the middle of
	// a long one at 55.
	int32_t y = r < 2 ? 47 : (rows < 5 || r > rows - 3) ? 26 : 55;
	int32_t first = std::max(std::min(r, rows - 3), 1) - 1;
	// In the middle of a long list one more row is shown, partly cut off at the top. With 10 rows
	// and the cursor on row 5, drawing starts with row 3 at y 18 and the cursor lands at 92.
	if (y > 47 && rows >= 5)
	{
		first--;
		y -= 37;
	}
	const int32_t top = y;
	for (int32_t row = first; y < 174; row++, y += 37)
		for (int32_t column = 0, x = 15; column < kColumns && x < 304; column++, x += 58)
		{
			// Entries fill the grid row by row: row 2, column 3 is entry 13. Cells past the last
			// entry get no replay and show the empty-cell patch.
			const std::size_t index = static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column);
			const bool on = row == r && column == gridCol_.position;
			const std::shared_ptr<const BlzTVData::Replay> replay = data_.replay(index);
			if (!replay)
				At(x, y).patch(on ? (Frame2() ? "RHTVSQN4" : "RHTVSQN3") : (Frame2() ? "RHTVSQN2" : "RHTVSQN1"));
			else if (replay->invalid)
				At(x, y).patch(on ? (Frame2() ? "RHTVSQN8" : "RHTVSQN7") : (Frame2() ? "RHTVSQN6" : "RHTVSQN5"));
			else
			{
				At(x, y).width(58).thumbnail(replay->map);
				if (!replay->standings.empty())
					DrawFace(At(x + 1, y + 20), replay->standings.front(), 0, "M_NORANK");
				if (const char *picture = GametypeGraphic(*replay))
					At(x + 40, y + 1).patch(picture);
				// ref cannot be null here, because the same index has just given a replay.
				At(x + 55, y + 25).align(Align::kRight).text(data_.ref(index)->grid_day);
			}
			if (replay && data_.favorite(index))
				At(x + 1, y + 1).patch("RHFAV");
		}
	// One grid patch spans four rows of 37, so it repeats every 148 pixels.
	for (int32_t lines = top; lines < 174; lines += 148)
		At(15, lines).flags(gridFade_.running() ? uint32_t{V_50TRANS} : 0u).patch("RHGRID");
	const float m = selectShake_.progress(0.f);
	// A triangle wave: up to 0.25, down to -0.25 and back to 0, which times 24 shakes the cursor
	// by up to 6 pixels each way.
	const float triangle = m < 0.25f ? m : m < 0.75f ? 0.5f - m : m - 1.f;
	const int32_t shake = static_cast<int32_t>(triangle * 24.f);
	At(15 + 58 * gridCol_.position + shake, top + 37 * (r - first))
		.colormap(Colormap(TC_RAINBOW, selectShake_.running() ? 24 : 0))
		.patch("RHTVSQSL");
}

void BlzTV::draw_replay(const BlzTVData::Replay &replay)
{
	At(24, 56).size(160, 100).fill(31);
	At(22, 54).width(160).thumbnail(replay.map);
	if (mode() == kStandings || (switching() && mode_ == kStandings))
		draw_standings(replay);
	else
	{
		// Fraction 0 puts the item rows at x 192 and 1 moves them out to 305. They come in when
		// the replay view is the target and go out otherwise.
		const float v = mode_ == kReplay ? 1.f - buttonSlide_.progress(1.f) : buttonSlide_.progress(1.f);
		const int32_t x0 = Ease(Easing_OutQuad, v, 192, 305);
		for (int16_t i = 0; i < EXTRAS_BlzTVDef.itemcount; i++)
		{
			const menuitem_t &item = EXTRAS_BlzTVDef.items[i];
			if ((item.status & MID_MASK) != MID_TEXT)
				continue;
			const bool on = i == itemOn;
			// The highlighted row moves from 0 to -6 during the poke and rests there.
			const int32_t x = x0 + (on ? Ease(Easing_InSine, 1.f - buttonPoke_.progress(1.f), -6, 0) : 0);
			// Uses the item's own index, so an item skipped above still leaves its 18-pixel gap.
			const int32_t y = 54 + 18 * i;
			At(x, y).colormap(Colormap(TC_DEFAULT, on ? 74 : 5)).patch("RHMNBR");
			At(x + 13, y + 1).font(Font::kMkFont).flags(on ? uint32_t{V_YELLOWMAP} : 0u).text(item.text);
		}
	}

	const float u = mode_ == kReplay ? infoSlide_.progress(1.f) : 1.f - infoSlide_.progress(1.f);
	// At u = 1 the details stand at x 22; at 0 they are 182 pixels further left, off the screen.
	const int32_t x = 22 + Ease(Easing_OutQuad, 1.f - u, 0, -182);
	if (const char *picture = GametypeGraphic(replay))
		At(x + 1, 56).patch(picture);
	else
		At(x + 1, 56).patch("MISSING");
	if (replay.race)
		At(x + 19, 56).text("({} laps)", replay.race->laps);
	// ref is not checked for null, so this method may run only while the selected index has an
	// entry.
	At(x + 157, 56).align(Align::kRight).text(DateText(data_.ref(selected_index())->time, "%d %B %Y"));
	if (replay.race)
		At(x + 39, 158).font(Font::kMenu).text("Race ({})", replay.race->speed);
	else
		At(x + 39, 158).font(Font::kMenu).text(replay.gametype_name);
	if (!replay.standings.empty())
	{
		// The first standing is taken as the winner; a replay without standings skips this block.
		const BlzTVData::Standing &winner = replay.standings.front();
		At(x + 39, 168).flags(V_AQUAMAP).text("WINNER");
		At(x + 77, 169).font(Font::kMenu).text(winner.name);
		At(x + 39, 178).flags(V_AQUAMAP).text(replay.point_limit() ? "SCORE" : "TIME");
		At(x + 71, 178).font(Font::kMenu).text(Result(replay, winner));
		DrawFace(At(x + 2, 155), winner, 1, "M_NOWANT");
	}

	const int32_t w1 = Draw::TextElement(replay.title.first).font(Font::kThin).width();
	const int32_t w2 = Draw::TextElement(replay.title.second).font(Font::kThin).width();
	const int32_t wide = std::max(w1, w2);
	const float s = titleScroll_.progress(0.f), tri = s <= 0.5f ? s : 1.f - s;
	// Turns the loop into a sweep there and back that pauses at both ends: 0 until an eighth of
	// the loop, 1 from three to five eighths, and 0 again from seven eighths.
	const float along = 2.f * (std::clamp(2.f * tri, 0.25f, 0.75f) - 0.25f);
	const int32_t scroll = Ease(Easing_Linear, along, 0, wide - 136);
	// Both lines share the wider one's width and so move together. At width 200 the left edge goes
	// from x - 41, showing the end of the title, to x + 23, showing its start. Titles of up to 136
	// pixels stay still.
	const int32_t left = wide >= 137 ? x + 159 + scroll - wide : x + 159 - std::min(136, wide);
	At(left, 136).clipx(x + 23, x + 159).text(replay.title.first);
	At(left, 144).flags(V_AQUAMAP).clipx(x + 23, x + 159).text(replay.title.second);
	if (favorited())
	{
		const fixed16_t t = static_cast<fixed16_t>((1.f - favoritePop_.progress(1.f)) * FRACUNIT);
		// Shrinks the mark from four times its size to normal. The curve is called directly
		// because Ease would cut the scale to whole numbers.
		At(x + 147 - std::min(136, wide), 136)
			.scale(static_cast<float>(Easing_InBack(t, FRACUNIT, 4 * FRACUNIT)) / FRACUNIT)
			.patch("RHFAV");
	}
}

void BlzTV::draw_standings(const BlzTVData::Replay &replay)
{
	const float f = switching() && mode_ == kReplay ? buttonSlide_.progress(1.f) : 1.f - buttonSlide_.progress(1.f);
	// The rows slide between x 70 and 184. The clipping at 184 hides the part that would cover the
	// picture.
	const int32_t left = 184 - Ease(Easing_InQuad, f, 0, 114);
	const int32_t c = standingsRow_.change, q = standingsRow_.position;
	// Moving down, the offset falls from 19 to 0; moving up, it grows from 0 to 19. At rest it is
	// 0 either way.
	const float s = c > 0 ? 1.f - standingsScroll_.progress(1.f) : standingsScroll_.progress(0.f);
	int32_t y = 56 + Ease(Easing_Linear, s, 0, 19);
	int32_t first = q - 1;
	if (q == 0 || (standingsScroll_.running() && c < 0))
		first = q;
	// Makes room for the row above the cursor. Stepping down to row 3 starts the list at row 2,
	// which goes from 56 to 37 while row 3 goes from 75 to 56, the cursor's resting line.
	if (!(q == 0 && !standingsScroll_.running()))
		y -= 19;
	for (std::size_t i = static_cast<std::size_t>(std::max(first, 0)); i < replay.standings.size(); i++, y += 19)
	{
		const BlzTVData::Standing &standing = replay.standings[i];
		At(left + 18, y).font(Font::kMenu).flags(V_AQUAMAP).align(Align::kRight).clipx(184, 298).text("{}", i + 1);
		DrawFace(At(left + 98, y).clipx(184, 298), standing, 0, "M_NORANK");
		At(left + 22, y).clipx(184, 298).text(standing.name);
		At(left + 26, y + 8).clipx(184, 298).text(Result(replay, standing));
	}
}

void BlzTV::draw_scroll_bar()
{
	const uint8_t *colormap = Colormap(TC_DEFAULT, 74);
	At(311, 41).colormap(colormap).patch("RHSBRU");
	At(311, 191).colormap(colormap).patch("RHSBRD");
	const Cursor &cursor = mode() == kFolders ? folderRow_ : mode() == kGrid ? gridRow_ : standingsRow_;
	const float per = mode() == kFolders ? 1.f / 8 : mode() == kGrid ? 1.f / 4 : 1.f;
	// The cursor's limit function must be set before this runs, as calling an empty std::function
	// throws. At least one row is assumed, so an empty list divides by no zero.
	const int32_t n = std::max(cursor.limit(), 1);
	const float fraction = static_cast<float>(cursor.position) / static_cast<float>(std::max(n - 1, 1));
	// Length in screenfuls, never below 1: 24 folders at 8 to a screen make 3, for a thumb 45
	// pixels high.
	const float units = std::max(static_cast<float>(n) * per, 1.f);
	int32_t h = static_cast<int32_t>(136.f / units);
	if (h < 4)
		h = 3;
	// The thumb's top moves over what is left of the 136 pixels: at height 45 it goes from 48 to
	// 139.
	const int32_t y = 48 + static_cast<int32_t>(static_cast<float>(136 - h) * fraction);
	At(311, y).colormap(colormap).patch("RHSBR01");
	At(311, y + 3).colormap(colormap).height(h).stretch(Draw::Stretch::kHeight).patch("RHSBR02");
	At(311, y + 3 + h).colormap(colormap).patch("RHSBR03");
}

} // namespace yrvo::menus::blz_tv
