// Title-card lettering and the number drawers.

#include "screen/v_video.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "math/tables.h"
#include "resources/r_patch.h"
#include "screen/screen.h"

namespace
{

// Font numbers passed to v_hooks.font through Glyph. The title-card lettering takes its own pair
// from TitleCardFonts instead.
constexpr int32_t kFontLevelTitle = 5, kFontTallNum = 11, kFontPingNum = 13, kFontProfileNum = 14;

// Looks up the glyph for code c, which counts from the font's start: with start 33, code 65 is
// entry 32. It gives null when the hook, the font, its glyph table or the code is missing. The
// number drawers pass the digit itself, 0 to 9, not its character code.
patch_t *Glyph(int32_t fontno, int32_t c)
{
	const font_t *font = v_hooks.font ? v_hooks.font(fontno) : nullptr;
	if (!font || !font->font)
		return nullptr;
	const int32_t index = c - font->start;
	return index >= 0 && index < font->size ? font->font[index] : nullptr;
}

// The title-card fonts: outline and fill, large or small.
struct TitleFonts
{
	int32_t outline, fill, trim, space, line;
};
TitleFonts TitleCardFonts(bool small)
{
	// The values follow the field order of TitleFonts. Trim, space and line are unscaled pixels:
	// the overlap taken off each letter, the gap for a byte without a glyph, and the line step.
	return small ? TitleFonts{9, 10, 3, 5, 18} : TitleFonts{7, 8, 5, 10, 32};
}

// Glyphs of the title-card fonts cover the codes 33-126.
patch_t *TitleGlyph(int32_t fontno, uint8_t c)
{
	// Lowercase is drawn with the capitals. The parameter is unsigned because toupper is undefined
	// for negative values other than EOF. A space is 32, so it has no glyph and becomes a gap.
	const int32_t upper = std::toupper(c);
	return upper >= 33 && upper <= 126 ? Glyph(fontno, upper) : nullptr;
}

// Advance of a byte in the measures: a letter when it has an outline glyph.
int32_t MeasureAdvance(const TitleFonts &fonts, uint8_t c)
{
	// A large letter whose fill is 20 wide advances 15, while a byte lacking either layer advances
	// 10.
	patch_t *fill = TitleGlyph(fonts.fill, c);
	if (TitleGlyph(fonts.outline, c) && fill)
		return fill->width - fonts.trim;
	return fonts.space;
}

// Only the text after the last newline is measured: "A\nBC" gives "BC", and a trailing newline
// gives an empty line.
const char *LastLine(const char *text)
{
	const char *last = std::strrchr(text, '\n');
	return last ? last + 1 : text;
}

fixed16_t SineOfDegrees(int32_t degrees)
{
	// The unsigned product wraps at a full turn, so 450 degrees lands on 90, where the sine is at
	// its peak.
	const binangle_t angle = static_cast<binangle_t>(degrees) * ANG1;
	return finesine[angle >> ANGLETOFINESHIFT];
}

// cos(steps x 22.5 degrees), a sixteenth of a turn each
fixed16_t CosineOfSixteenthTurns(int32_t steps)
{
	const binangle_t angle = static_cast<binangle_t>(steps) * ANGLE_22h;
	return finecosine[angle >> ANGLETOFINESHIFT];
}

// The width factor of a letter, or false when nothing more is drawn.
bool FoldFactor(bool bossmode, int32_t i, int32_t timer, int32_t threshold, int32_t a, int32_t b, fixed16_t *t)
{
	// In boss mode the threshold narrows all letters together: 1, 2 and 3 give about 92%, 71% and
	// 38% of the width, and from 4 on nothing is drawn.
	if (bossmode)
	{
		if (i <= 0 || threshold > 3)
			return false;
		*t = threshold <= 0 ? FRACUNIT : CosineOfSixteenthTurns(threshold);
		return true;
	}
	// Here i is the timer less the letter's byte position, a is i * 41 degrees and b is 450 - (i -
	// threshold) * 41. Below the threshold a letter unfolds: i = 1 gives 41 degrees, i = 5 gives
	// 205, whose negative sine mirrors it, and from i = 11 it stays at 450, full width. Past the
	// threshold it folds away, reaching zero width at threshold + 11.
	if (timer == 0 || threshold == 0 || i == threshold)
		*t = FRACUNIT;
	else if (i < threshold)
	{
		// This letter's turn has not come. Later ones have a smaller i still, so the caller can
		// stop the whole string.
		if (i <= 0)
			return false;
		*t = SineOfDegrees(std::min(a, 450));
	}
	else
		*t = SineOfDegrees(std::max(b, 0));
	return true;
}

uint64_t Magnitude(int32_t num)
{
	// Negating in 64 unsigned bits keeps the lowest int32_t valid: it gives 2147483648, which
	// int32_t cannot hold.
	return num < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(num)) : static_cast<uint64_t>(num);
}

int32_t PixelFactor(uint32_t flags)
{
	return (flags & V_NOSCALESTART) ? vid.dupx : 1;
}

// Digits of num from the last leftward, count of them (at least one), each
// g to the left of the one before.
void DrawDigitsLeftward(fixed16_t pen, fixed16_t y, fixed16_t g, uint32_t flags, uint64_t num, int32_t count)
{
	// A count above the number's length adds leading zeros, and a smaller one drops the leading
	// digits: 1234 with count 2 shows 34.
	for (int32_t i = 0; i < std::max(count, 1); i++, num /= 10)
	{
		V_DrawStretchyFixedPatch(pen, y, FRACUNIT, FRACUNIT, flags, Glyph(kFontTallNum, static_cast<int32_t>(num % 10)),
			nullptr);
		pen -= g;
	}
}

int32_t DigitCount(uint64_t num)
{
	// Starting at one gives zero a digit of its own.
	int32_t digits = 1;
	while (num >= 10)
	{
		num /= 10;
		digits++;
	}
	return digits;
}

} // namespace

int32_t V_TitleCardStringWidth(const char *text, bool small)
{
	if (!text)
		return 0;
	const TitleFonts fonts = TitleCardFonts(small);
	int32_t width = 0;
	for (const char *p = LastLine(text); *p; p++)
		width += MeasureAdvance(fonts, static_cast<uint8_t>(*p));
	return width;
}

bool V_TitleCardHasGlyph(uint8_t c, bool small)
{
	return TitleGlyph(TitleCardFonts(small).fill, c) != nullptr;
}

int32_t V_CenteredTitleCardStringOffset(const char *text, bool small)
{
	if (!text)
		return 0;
	// Finds the distance from the line's start to the middle of its part between the first and
	// last letter or digit, so punctuation at either end does not pull the text off centre.
	const TitleFonts fonts = TitleCardFonts(small);
	const char *line = LastLine(text);
	const std::size_t length = std::strlen(line);
	std::size_t first = 0;
	while (first < length && !std::isalnum(static_cast<uint8_t>(line[first])))
		first++;
	if (first == length)
		return V_TitleCardStringWidth(line, small) / 2;
	std::size_t end = length;
	// This stops at first + 1 at the latest, since line[first] is a letter or digit.
	while (end > first && !std::isalnum(static_cast<uint8_t>(line[end - 1])))
		end--;
	int32_t lead = 0, core = 0;
	for (std::size_t i = 0; i < end; i++)
		(i < first ? lead : core) += MeasureAdvance(fonts, static_cast<uint8_t>(line[i]));
	// With a lead of 10 and a core of 40 the offset is 30: the lead counts whole, the core half.
	return (2 * lead + core) / 2;
}

void V_DrawTitleCardStringFixed(fixed16_t x, fixed16_t y, fixed16_t scale, const char *text, uint32_t flags,
	bool bossmode, int32_t timer, int32_t threshold, bool small)
{
	if (!text)
		return;
	const TitleFonts fonts = TitleCardFonts(small);
	fixed16_t x0 = x - 2 * scale;
	// x becomes the right edge of the last line, and the other lines start at that same left
	// position.
	if (flags & V_SNAPTORIGHT)
		x0 -= FixedMul(V_TitleCardStringWidth(text, small) * FRACUNIT, scale);
	const fixed16_t lineheight = fonts.line * scale, space = fonts.space * scale;

	fixed16_t pen = 0, lineoffset = 0;
	int32_t i = timer, a = timer * 41, b = (threshold - timer) * 41 + 450;
	// The three counters step for every byte, spaces and newlines included, so the animation runs
	// on across lines.
	for (const char *p = text; *p; p++, i--, a -= 41, b += 41)
	{
		const auto c = static_cast<uint8_t>(*p);
		if (c == '\n')
		{
			lineoffset += lineheight;
			pen = 0;
			continue;
		}
		patch_t *fill = TitleGlyph(fonts.fill, c);
		// A gap moves the pen before FoldFactor is asked, so it never ends the drawing.
		if (!fill)
		{
			pen += space;
			continue;
		}
		fixed16_t t;
		if (!FoldFactor(bossmode, i, timer, threshold, a, b, &t))
			return;
		patch_t *outline = TitleGlyph(fonts.outline, c);
		if (t != 0 && outline)
		{
			// Keeps the narrowed letter centred in its slot: width 20 at half width and scale 1
			// shifts by 5 and covers 5 to 15. At minus a half the shift is 15, the right edge of
			// that same span.
			const fixed16_t shift = FixedMul(FixedMul(fill->width * FRACUNIT, FRACUNIT - t) / 2, scale);
			const uint32_t drawflags = t < 0 ? flags | V_FLIP : flags;
			const fixed16_t hscale = FixedMul(std::abs(t), scale);
			// The fill goes second so that it lies over the outline.
			for (patch_t *layer : {outline, fill})
				V_DrawStretchyFixedPatch(x0 + pen + shift, y + lineoffset, hscale, scale, drawflags, layer, nullptr);
		}
		// The advance ignores t, so letters keep their places while they turn.
		pen += (fill->width - fonts.trim) * scale;
	}
}

void V_DrawTallNum(int32_t x, int32_t y, uint32_t flags, int32_t num)
{
	// The sign is not drawn: -42 shows as 42.
	V_DrawPaddedTallNum(x, y, flags, num, DigitCount(Magnitude(num)));
}

void V_DrawPaddedTallNum(int32_t x, int32_t y, uint32_t flags, int32_t num, int32_t digits)
{
	patch_t *zero = Glyph(kFontTallNum, 0);
	if (!zero)
		return;
	const fixed16_t g = zero->width * PixelFactor(flags) * FRACUNIT;
	// x is the right edge. With a zero 8 wide and a pixel factor of 1, drawing 42 in three digits
	// at x 100 puts 2 at 92, 4 at 84 and 0 at 76.
	DrawDigitsLeftward(x * FRACUNIT - g, y * FRACUNIT, g, flags, Magnitude(num), digits);
}

fixed16_t V_DrawPingNum(fixed16_t x, fixed16_t y, uint32_t flags, int32_t num, const uint8_t *colormap)
{
	patch_t *zero = Glyph(kFontPingNum, 0);
	if (!zero)
		return x;
	uint64_t n = Magnitude(num);
	// Testing after the draw lets zero show one digit. Each step is a pixel less than the glyph's
	// width, and the returned x is where the leftmost digit was drawn.
	do
	{
		x -= (zero->width - 1) * FRACUNIT;
		V_DrawStretchyFixedPatch(x, y, FRACUNIT, FRACUNIT, flags, Glyph(kFontPingNum, static_cast<int32_t>(n % 10)),
			colormap);
		n /= 10;
	} while (n);
	return x;
}

void V_DrawProfileNum(int32_t x, int32_t y, uint32_t flags, uint8_t num)
{
	patch_t *zero = Glyph(kFontProfileNum, 0);
	if (!zero)
		return;
	// The step is negative. With a zero 8 wide and a factor of 1 it is -7, so 7 at x 100 draws 7
	// at 93 and zeros at 86 and 79.
	const int32_t step = 1 - PixelFactor(flags) * zero->width;
	for (int32_t place = 1; place <= 3; place++, num /= 10)
		V_DrawStretchyFixedPatch((x + place * step) * FRACUNIT, y * FRACUNIT, FRACUNIT, FRACUNIT, flags,
			Glyph(kFontProfileNum, num % 10), nullptr);
}

int32_t V_LevelNameHeight(const char *text)
{
	int32_t height = 0;
	for (const char *p = text ? text : ""; *p; p++)
	{
		const auto c = static_cast<uint8_t>(*p);
		if (c < 33 || c > 126)
			continue;
		// Codes are looked up as written, without folding to capitals. Null text or text without
		// glyphs gives 0.
		if (patch_t *glyph = Glyph(kFontLevelTitle, c))
			height = std::max<int32_t>(height, glyph->height);
	}
	return height;
}
