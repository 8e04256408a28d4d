// The credits' frame: each slide kind over black, then the sparkles.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/z_zone.h"
#include "game/d_main.h"
#include "game/m_cond.h"
#include "hud/f_credits.h"
#include "hud/k_hud_elements.h"
#include "kart/k_color.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"

namespace
{

constexpr int32_t kMenuFont = 1, kCaptionFont = 21, kSlideFont = 22;
// At 0.875 units a step, a line needs about 229 steps to climb the 200 units of the screen.
constexpr fixed16_t kScrollUnit = FRACUNIT * 7 / 8; // a scroll step, 0.875 units

fixed16_t Width(int32_t font, const char *text)
{
	return V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, 0, font, text);
}

void Text(fixed16_t x, fixed16_t y, uint32_t flags, int32_t font, const char *text)
{
	V_DrawStringScaled(x, y, FRACUNIT, FRACUNIT, FRACUNIT, flags, nullptr, font, text);
}

void Centred(int32_t y, uint32_t flags, int32_t font, const char *text)
{
	Text(160 * FRACUNIT - Width(font, text) / 2, y * FRACUNIT, flags, font, text);
}

void Picture(fixed16_t x, fixed16_t y, fixed16_t xscale, fixed16_t yscale, uint32_t flags, const char *name,
	const uint8_t *colormap = nullptr)
{
	V_DrawStretchyFixedPatch(x, y, xscale, yscale, flags, W_CachePatchName(name, ZT_CACHE), colormap);
}

// Blends the previous tic's value into the current one by rendertimefrac, so motion stays smooth
// between tics: halfway through a tic, 0 and 100 give 50.
fixed16_t Between(fixed16_t from, fixed16_t to)
{
	return from + FixedMul(to - from, rendertimefrac);
}

void DrawCaption(const credits_slide_s &slide, int32_t y)
{
	if (!slide.label.empty())
		Centred(y, 0, kCaptionFont, slide.label.c_str());
}

// The lines rise from the bottom: '*' headings, '#' yellow lines, names at
// the left, and gaps.
void DrawScroll(const credits_slide_s &slide)
{
	// Taking the smaller of the two steps as the base keeps the unsigned subtraction below from
	// wrapping round if scroll is ever behind prevscroll.
	const uint64_t from = std::min(g_credits.prevscroll, g_credits.scroll);
	const fixed16_t scroll = static_cast<fixed16_t>(from) * kScrollUnit +
		FixedMul(static_cast<fixed16_t>(g_credits.scroll - from) * kScrollUnit, rendertimefrac);
	fixed16_t y = 200 * FRACUNIT - scroll;
	for (const std::string &line : slide.strings)
	{
		// y only grows from one line to the next, so the first line below the screen ends the
		// loop.
		if (y >= 200 * FRACUNIT)
			break;
		if (line.empty())
		{
			y += 40 * FRACUNIT;
			continue;
		}
		const bool heading = line[0] == '*';
		const fixed16_t advance = (heading ? 30 : 12) * FRACUNIT;
		// A line above the top is not drawn but still advances y for those after it. The slack of
		// 20 units for a heading and 10 for other lines keeps a line on show while it is partly
		// off the screen.
		if (y >= (heading ? -20 : -10) * FRACUNIT)
		{
			const std::string text = heading || line[0] == '#' ? line.substr(1) : line;
			if (heading)
				Text(160 * FRACUNIT - Width(kSlideFont, text.c_str()) / 2, y, 0, kSlideFont, text.c_str());
			else if (line[0] == '#')
				Text(160 * FRACUNIT - Width(kMenuFont, text.c_str()) / 2, y, V_YELLOWMAP, kMenuFont, text.c_str());
			else
				Text(32 * FRACUNIT, y, 0, kMenuFont, text.c_str());
		}
		y += advance;
	}
	// Drawn after the lines, so that the caption lies over those rising past it.
	DrawCaption(slide, 15);
}

// The page's lines at the left and right in turn, sliding in and out.
void DrawPage(const credits_slide_s &slide)
{
	// The caption comes before the page check, so a slide without pages still shows it.
	DrawCaption(slide, 15);
	if (g_credits.page >= g_credits.pages.size())
		return;
	const std::vector<std::string> &lines = g_credits.pages[g_credits.page];
	// One offset serves both sides, added at the left and subtracted at the right. At -320 a left
	// line starts at x -288, while a right line stands 320 units to the right of its place.
	const fixed16_t offset = F_CreditsLineOffset(Between(g_credits.prevtransition, g_credits.transition),
		g_credits.leaving);
	const int32_t top = F_CreditsPageTop(lines.size(), !slide.label.empty());
	for (std::size_t i = 0; i < lines.size(); i++)
	{
		const fixed16_t y = (top + static_cast<int32_t>(i) * 30) * FRACUNIT;
		const char *text = lines[i].c_str();
		if (i % 2 == 0)
			Text(32 * FRACUNIT + offset, y, 0, kSlideFont, text);
		else
			Text(288 * FRACUNIT - Width(kSlideFont, text) - offset, y, 0, kSlideFont, text);
	}
}

void DrawMemorial()
{
	Picture(0, 0, FRACUNIT, FRACUNIT, V_90TRANS, "MARNOTH");
	// The fade weakens as memorialfade grows: 0 gives strength 31, 7 gives 3, and at 8 the picture
	// shows without a fade.
	if (g_credits.memorialfade <= 7)
		V_DrawFadeScreen(0xFF00, 31 - 4 * g_credits.memorialfade);
	Centred(60, 0, kSlideFont, "In memory of");
	Centred(110, 0, kCaptionFont, "Marnoth");
}

void DrawStars()
{
	const uint8_t *rainbow = K_HudColormap(TC_RAINBOW, 68);
	for (credits_star_s &star : g_credits.stars)
	{
		// Sparkles move here and not in the ticker, by the share of a tic that renderdeltatics
		// gives, so drawing changes their state.
		star.x += FixedMul(star.momx, renderdeltatics);
		star.y += FixedMul(star.momy, renderdeltatics);
		char name[8];
		// The frame picks the letter, 0 for A up to 11 for L, after which the ticker removes the
		// sparkle.
		std::snprintf(name, sizeof name, "KINB%c0", 'A' + std::clamp(star.frame, 0, 25));
		Picture(star.x, star.y, FRACUNIT / 2, FRACUNIT / 2, V_ADD, name, rainbow);
	}
}

} // namespace

void F_CreditDrawer()
{
	// The fill covers the whole frame first, so the screen is still black once the slide index has
	// passed the last slide.
	V_DrawFill(0, 0, 320, 200, 31);
	if (g_credits.slide < g_credits_slides.size())
	{
		const credits_slide_s &slide = g_credits_slides[g_credits.slide];
		switch (slide.type)
		{
		case CRED_TYPE_SCROLL: DrawScroll(slide); break;
		case CRED_TYPE_SLIDE: DrawPage(slide); break;
		case CRED_TYPE_TITLEDROP:
			Picture(0, -100 * FRACUNIT, FRACUNIT, FRACUNIT, 0, M_UseAlternateTitleScreen() ? "KTSJUMPR1" : "KTSBUMPR1");
			DrawCaption(slide, 120);
			break;
		case CRED_TYPE_MARNOTH: DrawMemorial(); break;
		case CRED_TYPE_PELMORIN:
			DrawCaption(slide, 40);
			Picture(111 * FRACUNIT, 70 * FRACUNIT, FRACUNIT / 2, FRACUNIT / 2, 0, "QZLOGO_C");
			Picture(111 * FRACUNIT, 70 * FRACUNIT, FRACUNIT / 2, FRACUNIT / 2, 0, "QZTEXT_C");
			break;
		default: break;
		}
	}
	DrawStars();
}
