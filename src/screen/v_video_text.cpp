// Fonts and text: font measures, the text drawer with its in-string codes,
// measuring, word wrapping, single characters and the aligned wrappers.

#include "screen/v_video.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "resources/r_patch.h"
#include "screen/screen.h"

namespace
{

// Draws, measures and wraps strings, and offers aligned wrappers that measure first and then draw.
// Text is read byte by byte: a newline, a colour code, the wave code 0x02, a button code, or else
// a character looked up in the font. V_DrawStringScaled, V_StringScaledWidth and V_ScaledWordWrap
// each walk the text on their own, so a new code has to be taught to all three. They share Metrics
// for a font's spacing and V_CharacterDim for the advance of a glyph.
constexpr int32_t kFontHud = 0, kFontMenu = 1, kFontThin = 2, kFontFile = 4, kFontTimer = 18, kFontGamemode = 20,
				  kFontLSTitleHigh = 21, kFontLSTitleLow = 22;

// A controller-button glyph by the low nibble of its byte: width and raise in
// units, left shift, and its kind as yrvo::Draw::Button (-1: no button).
struct ButtonGlyph
{
	int32_t width, raise, shift, kind;
};
// The two entries without a button have width 0, so measuring adds nothing for them, just as the
// drawer skips them.
constexpr ButtonGlyph kButtonGlyphs[16] = {
	{12, 3, 0, 9},
	{12, 3, 0, 10},
	{12, 3, 0, 11},
	{12, 3, 0, 12},
	{14, 4, 0, 13},
	{0, 0, 0, -1},
	{0, 0, 0, -1},
	{14, 2, 0, 8},
	{14, 2, 0, 7},
	{14, 1, 0, 6},
	{10, 1, 2, 0},
	{10, 1, 2, 1},
	{10, 1, 2, 2},
	{10, 1, 2, 3},
	{10, 1, 2, 4},
	{10, 1, 2, 5},
};

bool IsColourCode(uint8_t c)
{
	// The low nibble picks the colour, with 0x80 as the code for none.
	return c >= 0x80 && c <= 0x8F;
}

bool IsButtonCode(uint8_t c)
{
	// What remains of the upper half, 0x90 to 0xFF, so such bytes are never looked up in the font.
	return (c & 0x80) && !IsColourCode(c);
}

const font_t *Font(int32_t fontno)
{
	// Null without the hook. Every character then counts as missing and takes the width of a
	// space.
	return v_hooks.font ? v_hooks.font(fontno) : nullptr;
}

patch_t *Glyph(const font_t *font, int32_t c)
{
	if (!font || !font->font)
		return nullptr;
	// A font's table begins at its own start character. Characters outside it and empty slots both
	// come back as null, which callers treat as a space.
	const int32_t index = c - font->start;
	if (index < 0 || index >= font->size)
		return nullptr;
	return font->font[index];
}

// The character as drawn: upper case when forced, else the other case of a
// letter the font lacks.
int32_t CaseFallback(const font_t *font, int32_t c, uint32_t flags)
{
	// The mask keeps the argument in the range toupper accepts. Forced upper case has no way back
	// to a lower case glyph, and otherwise the swapped letter is returned even if the font lacks
	// that one too.
	if (flags & V_FORCEUPPERCASE)
		return std::toupper(c & 0xFF);
	if (Glyph(font, c))
		return c;
	if (c >= 'A' && c <= 'Z')
		return c + ('a' - 'A');
	if (c >= 'a' && c <= 'z')
		return c - ('a' - 'A');
	return c;
}

// The glyph drawn for a character, after the case rules.
patch_t *CaseGlyph(const font_t *font, int32_t c, uint32_t flags)
{
	if (flags & V_FORCEUPPERCASE)
		return Glyph(font, std::toupper(c & 0xFF));
	if (patch_t *glyph = Glyph(font, c))
		return glyph;
	return Glyph(font, CaseFallback(font, c, flags));
}

const uint8_t *TextColourMap(int32_t colour)
{
	// Only the low nibble counts, so code 0x85 picks redmap. Entry 0 is null, meaning no colour
	// map.
	const uint8_t *const maps[16] = {nullptr, purplemap, yellowmap, greenmap, bluemap, redmap, graymap, orangemap,
		skymap, lavendermap, goldmap, aquamap, magentamap, pinkmap, brownmap, tanmap};
	return maps[colour & 0xF];
}

// The measures of a font for one call, in fixed16_t (pixels with V_NOSCALESTART).
struct TextMetrics
{
	fontspec_t spec;
	// Cell width, space width, line height and scale, already multiplied out, so the walkers only
	// need to add them up.
	fixed16_t cellw, spacew, lfh, scale;
	int32_t hchw;
	// Both stay 1 unless positions are given in pixels.
	int32_t dupx, dupy;
};

TextMetrics Metrics(fixed16_t scale, fixed16_t spacescale, fixed16_t lfscale, uint32_t flags, int32_t font)
{
	TextMetrics m = {};
	V_GetFontSpecification(font, flags & ~V_FORCEUPPERCASE, &m.spec);
	m.scale = scale;
	// Whole units from the font's specification become fixed-point distances: a line height of 12
	// at half scale and normal line spacing gives 6 units.
	m.cellw = FixedMul(scale, m.spec.chw * FRACUNIT);
	m.spacew = FixedMul(spacescale, FixedMul(scale, m.spec.spacew * FRACUNIT));
	m.lfh = FixedMul(lfscale, FixedMul(scale, m.spec.lfh * FRACUNIT));
	m.hchw = m.spec.chw / 2;
	m.dupx = m.dupy = 1;
	// Positions are plain pixels here, but the drawer still enlarges the glyphs, so the distances
	// between them must grow by the same factor.
	if (flags & V_NOSCALESTART)
	{
		m.dupx = vid.dupx;
		m.dupy = vid.dupy;
		m.cellw *= m.dupx;
		m.spacew *= m.dupx;
		m.hchw *= m.dupx;
		m.lfh *= m.dupy;
	}
	return m;
}

// Offset and advance of something w pixels wide.
fixed16_t Dim(const TextMetrics &m, int32_t w, fixed16_t *advance)
{
	*advance = w;
	// advance serves both ways: the whole width goes in and a fixed-point advance comes out. The
	// return value is the sideways offset for drawing.
	return V_CharacterDim(m.spec.dimfunc, m.scale, m.cellw, m.hchw, m.dupx, advance);
}

fixed16_t ScaledUnits(int32_t units, fixed16_t scale)
{
	// 8 units at half scale give 4 × FRACUNIT.
	return FixedMul(units * FRACUNIT, scale);
}

} // namespace

void V_GetFontSpecification(int32_t font, uint32_t flags, fontspec_t *spec)
{
	const uint32_t spacing = flags & V_SPACINGMASK;
	// Old and monospaced text puts each character in a cell of equal width; a cell width of 0
	// stands for proportional spacing.
	const bool cell = spacing == V_OLDSPACING || spacing == V_MONOSPACE;
	// Space widths for no spacing flag, 6W, OLD and MONO.
	auto spaces = [spacing](int32_t none, int32_t six, int32_t old, int32_t mono) {
		switch (spacing)
		{
		case V_6WIDTHSPACE: return six;
		case V_OLDSPACING: return old;
		case V_MONOSPACE: return mono;
		default: return none;
		}
	};
	// For fonts whose spacing ignores the flags: no cell, and one space width for every mode.
	auto fixed = [spec](int32_t spacew, int32_t lfh, fontdim_t dim) { *spec = {0, spacew, lfh, dim, 0}; };

	*spec = {cell ? 8 : 0, spaces(4, 6, 4, 8), 12, cell ? fontdim_t::kCentered : fontdim_t::kVariable, 0};
	// Starts from the general values set above, and each case replaces only what differs. Font
	// numbers without a case keep a line height of 12 and spaces of 4, 6, 4 or 8.
	switch (font)
	{
	case 0:
		spec->dimfunc = cell ? fontdim_t::kCentered : fontdim_t::kBunched;
		spec->button_yofs = 2;
		break;
	case 1:
		spec->dimfunc = cell ? fontdim_t::kCentered : fontdim_t::kMenu;
		spec->button_yofs = 1;
		break;
	case 2:
	case 19:
		// Narrow cells: 5 units instead of 8, with a space just as wide in monospaced text. The
		// line height of 12 is kept.
		spec->chw = cell ? 5 : 0;
		spec->spacew = spaces(2, 3, 2, 5);
		spec->dimfunc = cell ? fontdim_t::kFixed : fontdim_t::kBunched;
		break;
	case 3: *spec = {6, 6, 12, fontdim_t::kFixed, 0}; break;
	case 4: fixed(0, 12, fontdim_t::kFile); break;
	case 5: fixed(12, 12, fontdim_t::kVariable); break;
	case 6: fixed(16, 12, fontdim_t::kVariable); break;
	case 15: fixed(17, 33, fontdim_t::kBunched); break;
	case 16: fixed(9, 15, fontdim_t::kBunched); break;
	case 17:
		// Wider cells of 12 units; the line height again stays at 12.
		spec->chw = cell ? 12 : 0;
		spec->spacew = spaces(3, 6, 3, 12);
		spec->dimfunc = cell ? fontdim_t::kFixed : fontdim_t::kBunched;
		break;
	case 20: fixed(6, 32, fontdim_t::kGamemode); break;
	case 21: fixed(10, 56, fontdim_t::kLSTitle); break;
	case 22: fixed(10, 38, fontdim_t::kLSTitle); break;
	case 23: fixed(5, 10, fontdim_t::kBunched); break;
	case 24: fixed(3, 10, fontdim_t::kBunched); break;
	default: break;
	}
}

fixed16_t V_CharacterDim(fontdim_t dim, fixed16_t scale, fixed16_t chw, int32_t hchw, int32_t dupx, fixed16_t *w)
{
	// w is read as a whole width before any case overwrites it with a fixed-point advance, so
	// callers must set it first.
	const int32_t width = *w;
	// An advance of width less trim, never below one unit.
	auto trimmed = [&](int32_t below, int32_t trim) { *w = ScaledUnits(width < below ? 1 : width - trim, scale); };
	switch (dim)
	{
	// Centres the glyph in its cell: half cell 4 and width 6 give an offset of 4 - 3 = 1. A glyph
	// wider than the cell gets a negative offset and spills over on both sides.
	case fontdim_t::kCentered: *w = chw; return FixedMul((hchw - (width >> 1)) * dupx * FRACUNIT, scale);
	case fontdim_t::kFixed: *w = chw; return 0;
	case fontdim_t::kVariable: *w = ScaledUnits(width, scale); return 0;
	// Neighbours overlap by one unit: width 8 advances by 7, and width 2 by the minimum of 1.
	case fontdim_t::kBunched: trimmed(3, 1); return 0;
	case fontdim_t::kMenu:
	// Overlap of two: width 10 advances by 8, width 3 by 1.
	case fontdim_t::kGamemode: trimmed(4, 2); return 0;
	// Overlap of three: width 5 advances by 2, anything narrower by 1.
	case fontdim_t::kFile: trimmed(5, 3); return 0;
	// Overlap of four: width 6 advances by 2, anything narrower by 1.
	case fontdim_t::kLSTitle: trimmed(6, 4); return 0;
	}
	return 0;
}

const uint8_t *V_GetStringColormap(uint32_t flags)
{
	// Uses the same numbering as the colour codes inside strings.
	return TextColourMap(static_cast<int32_t>((flags & V_CHARCOLORMASK) >> V_CHARCOLORSHIFT));
}

int32_t V_DanceYOffset(int32_t counter)
{
	// A zigzag that repeats every 16 tics: the masked value 0 gives 4, 8 gives -4 and 12 gives 0.
	// The unsigned sum lets a negative counter wrap without overflow.
	return std::abs(static_cast<int32_t>((static_cast<uint32_t>(counter) + I_GetTime()) & 15) - 8) - 4;
}

void V_DrawStringScaled(fixed16_t x, fixed16_t y, fixed16_t scale, fixed16_t spacescale, fixed16_t lfscale,
	uint32_t flags, const uint8_t *colormap, int32_t font, const char *text)
{
	if (!text)
		return;
	const TextMetrics m = Metrics(scale, spacescale, lfscale, flags, font);
	const font_t *fontdef = Font(font);
	// A map given by the caller wins over the string: its colour codes are still skipped, but
	// change nothing.
	const bool ownmap = colormap != nullptr;
	if (!ownmap)
		colormap = V_GetStringColormap(flags);
	// The flag bit has the same value as the in-string code 0x02 and switches the wave on for the
	// whole text.
	bool dance = (flags & 0x02) != 0;
	const uint32_t drawflags = flags & ~(V_FORCEUPPERCASE | V_PARAMMASK);
	v_patchrun_t run;
	// One run serves the whole string, so snapping, blend and alpha are worked out once and not
	// for each glyph.
	V_StartPatchRun(&run, scale, scale, drawflags);

	int32_t right;
	if (flags & V_NOSCALESTART)
		right = vid.width;
	else
	{
		// The visible width in base units: 1920 at scale 5 is 384. Unless snapped left, the base
		// area is centred, so half the extra width lies left of 0 and the right edge is at 384 -
		// 32 = 352.
		right = vid.width / std::max(vid.dupx, 1);
		if (!(flags & V_SNAPTOLEFT))
			right -= (right - 320) / 2;
	}
	// In 64 bits because a size of 32768 or more times FRACUNIT would not fit in 32.
	const int64_t rightlimit = int64_t{right} * FRACUNIT;
	const int64_t bottom = int64_t{vid.height} * FRACUNIT;

	fixed16_t cx = x, raise = 0;
	for (std::size_t i = 0; text[i]; i++)
	{
		const auto c = static_cast<uint8_t>(text[i]);
		if (c == '\n')
		{
			y += m.lfh;
			// Lines only go downward, so nothing after this one could be seen.
			if (y >= bottom)
				return;
			cx = x;
			continue;
		}
		if (IsColourCode(c))
		{
			// A colour code also ends a wave begun by 0x02, unless the flags ask for one
			// throughout.
			if (!ownmap)
				colormap = TextColourMap(c & 0xF);
			dance = (flags & 0x02) != 0;
			continue;
		}
		if (c == 0x02)
		{
			dance = true;
			continue;
		}
		// Skips the character but keeps reading: a later newline returns to the left, and codes on
		// the way still have to take effect.
		if (cx >= rightlimit)
			continue;
		// The same zigzag as V_DanceYOffset, shifted by the byte position, so that neighbouring
		// characters stand at different heights.
		if (dance)
			raise = (std::abs(static_cast<int32_t>((I_GetTime() + i) & 15) - 8) - 4) * FRACUNIT;
		if (IsButtonCode(c))
		{
			const ButtonGlyph &button = kButtonGlyphs[c & 0xF];
			if (button.kind < 0)
				continue;
			fixed16_t advance;
			const fixed16_t offset = Dim(m, button.width * m.dupx, &advance);
			// Bits 4 and 5 choose the button's state argument: bytes 0x90 to 0x9F pass 1, 0xA0 to
			// 0xAF pass -1 and 0xB0 to 0xBF pass 0.
			const int32_t variant = (c >> 4) & 3;
			const int32_t pressed = variant == 3 ? 0 : variant == 2 ? -1 : 1;
			const fixed16_t bx = cx + offset - button.shift * m.dupx * FRACUNIT;
			const fixed16_t by = y + raise - (button.raise + m.spec.button_yofs) * m.dupy * FRACUNIT;
			// Clearing the fraction puts buttons on whole units. The pen moves on even without the
			// hook, so the text after the button keeps its place.
			if (v_hooks.draw_button)
				v_hooks.draw_button(bx & ~(FRACUNIT - 1), by & ~(FRACUNIT - 1), drawflags, button.kind, 1, pressed);
			cx += advance;
			continue;
		}
		patch_t *glyph = CaseGlyph(fontdef, c, flags);
		if (!glyph)
		{
			// This is also how a plain space advances when the font has no glyph for it.
			cx += m.spacew;
			continue;
		}
		fixed16_t advance;
		const fixed16_t offset = Dim(m, glyph->width * m.dupx, &advance);
		// The drawer subtracts the picture's left offset; adding it here first cancels that, so
		// the glyph's left edge sits at the pen.
		V_DrawPatchInRun(run, cx + FixedMul(glyph->leftoffset * m.dupx * FRACUNIT, scale) + offset, y + raise, glyph,
			colormap);
		cx += advance;
	}
}

fixed16_t V_StringScaledWidth(fixed16_t scale, fixed16_t spacescale, fixed16_t lfscale, uint32_t flags, int32_t font,
	const char *text)
{
	if (!text)
		return 0;
	const TextMetrics m = Metrics(scale, spacescale, lfscale, flags, font);
	const font_t *fontdef = Font(font);
	// Text of several lines returns its widest line: pen restarts at each newline while widest
	// only grows.
	fixed16_t pen = 0, widest = 0;
	for (const char *p = text; *p; p++)
	{
		const auto c = static_cast<uint8_t>(*p);
		if (c == '\n')
		{
			pen = 0;
			continue;
		}
		// Codes take no room and must not be counted as missing characters, which would add a
		// space.
		if (IsColourCode(c) || c == 0x02)
			continue;
		if (IsButtonCode(c))
			pen += ScaledUnits(kButtonGlyphs[c & 0xF].width * m.dupx, scale);
		else if (patch_t *glyph = CaseGlyph(fontdef, c, flags))
		{
			// The advance may be shorter than the glyph, so the last glyph reaches past the pen: a
			// bunched width of 8 moves the pen by 7 but the edge counts 8.
			const fixed16_t edge = pen + ScaledUnits(glyph->width * m.dupx, scale);
			widest = std::max(widest, edge);
			fixed16_t advance;
			Dim(m, glyph->width * m.dupx, &advance);
			pen += advance;
		}
		else
			pen += m.spacew;
		widest = std::max(widest, pen);
	}
	return widest;
}

char *V_ScaledWordWrap(fixed16_t w, fixed16_t scale, fixed16_t spacescale, fixed16_t lfscale, uint32_t flags,
	int32_t font, const char *text)
{
	// A null text gives an empty string, so the result can be used and freed in the same way.
	if (!text)
		text = "";
	const TextMetrics m = Metrics(scale, spacescale, lfscale, flags, font);
	const font_t *fontdef = Font(font);
	const std::size_t length = std::strlen(text);
	// Turning a space into a newline keeps the length. Only newlines put inside a word add bytes,
	// so spare bounds those and inserted counts them.
	std::size_t spare = 8, inserted = 0;
	// The caller owns the result and must release it with Z_Free.
	auto *out = static_cast<char *>(Z_Malloc(length + 1 + spare, ZT_STATIC, nullptr));
	std::size_t n = 0, linestart = 0;
	// SIZE_MAX means that the current line has no place to break yet.
	std::size_t lastspace = SIZE_MAX;
	fixed16_t pen = 0, penatspace = 0;

	for (const char *p = text; *p; p++)
	{
		const auto c = static_cast<uint8_t>(*p);
		if (c == '\n')
		{
			out[n++] = static_cast<char>(c);
			pen = penatspace = 0;
			lastspace = SIZE_MAX;
			linestart = n;
			continue;
		}
		if (IsColourCode(c) || c == 0x02)
		{
			// Copied without moving the pen, so colours and waves survive the wrapping.
			out[n++] = static_cast<char>(c);
			continue;
		}
		fixed16_t advance, edge;
		if (IsButtonCode(c))
			edge = pen + (advance = ScaledUnits(kButtonGlyphs[c & 0xF].width * m.dupx, scale));
		else if (patch_t *glyph = CaseGlyph(fontdef, c, flags))
		{
			edge = pen + ScaledUnits(glyph->width * m.dupx, scale);
			Dim(m, glyph->width * m.dupx, &advance);
		}
		else
		{
			pen += m.spacew;
			// Any character without a glyph is a place to break, not only the space. penatspace is
			// taken after its width, at the point where the next word begins. Such characters
			// never cause a wrap themselves.
			lastspace = n;
			penatspace = pen;
			out[n++] = static_cast<char>(c);
			continue;
		}
		// Tests the glyph's drawn edge, not the pen after it, since the advance may be shorter.
		if (edge != 0 && edge > w)
		{
			if (lastspace != SIZE_MAX)
			{
				// Breaks at the last space by overwriting it; the word begun since then moves to
				// the new line. With the pen at 70 and 50 after the space, the new line starts
				// with 20 used.
				out[lastspace] = '\n';
				linestart = lastspace + 1;
				pen -= penatspace;
				lastspace = SIZE_MAX;
			}
			else if (n > linestart)
			{
				// A glyph alone on its line stays there: no empty line before it.
				if (inserted == spare)
				{
					// Doubling keeps the block at length + 1 + spare bytes. It has to happen
					// before the newline is written, and Z_Realloc may move the block, so out is
					// replaced.
					spare *= 2;
					out = static_cast<char *>(Z_Realloc(out, length + 1 + spare, ZT_STATIC, nullptr));
				}
				inserted++;
				out[n++] = '\n';
				linestart = n;
				pen = 0;
			}
		}
		out[n++] = static_cast<char>(c);
		pen += advance;
	}
	// The extra byte in both allocations is reserved for this terminator.
	out[n] = '\0';
	return out;
}

void V_DrawCharacterScaled(fixed16_t x, fixed16_t y, fixed16_t scale, uint32_t flags, int32_t font, int32_t c,
	const uint8_t *colormap)
{
	// Must read the flags before their colour and case bits are cleared further down.
	if (!colormap)
		colormap = V_GetStringColormap(flags);
	const font_t *fontdef = Font(font);
	c = CaseFallback(fontdef, c & 0xFF, flags);
	patch_t *glyph = Glyph(fontdef, c);
	if (!glyph)
		return;
	flags &= ~(V_FORCEUPPERCASE | V_CHARCOLORMASK | V_PARAMMASK);
	// A found glyph proves that fontdef is not null.
	const int32_t index = c - fontdef->start;
	// Glyphs in slots 0x80 to 0x8F of the font show the colour they stand for, unless a colour was
	// already chosen.
	if (!colormap && index >= 0x80 && index <= 0x8F)
		colormap = TextColourMap(index & 0xF);
	V_DrawStretchyFixedPatch(x, y, scale, scale, flags, glyph, colormap);
}

void V_DrawCharacter(int32_t x, int32_t y, int32_t c, bool lowercase)
{
	// The argument carries the character in its low byte and drawing flags above it; the two are
	// split here.
	const uint32_t flags = (static_cast<uint32_t>(c) & ~0xFFu) | (lowercase ? 0u : uint32_t{V_FORCEUPPERCASE});
	V_DrawCharacterScaled(x * FRACUNIT, y * FRACUNIT, FRACUNIT, flags, kFontHud, c & 0xFF, nullptr);
}

int32_t V_CharacterHeight()
{
	const font_t *font = Font(kFontHud);
	int32_t height = 0;
	// The tallest glyph sets the height. Empty slots are passed over, and a missing or empty font
	// gives 0.
	for (int32_t i = 0; font && font->font && i < font->size; i++)
		if (font->font[i])
			height = std::max<int32_t>(height, font->font[i]->height);
	return height;
}

void V_DrawChatCharacter(int32_t x, int32_t y, int32_t c, bool lowercase, const uint8_t *colormap)
{
	const uint32_t flags = (static_cast<uint32_t>(c) & ~0xFFu) | (lowercase ? 0u : uint32_t{V_FORCEUPPERCASE});
	// Half-size glyphs, while x and y remain full base units.
	V_DrawCharacterScaled(x * FRACUNIT, y * FRACUNIT, FRACUNIT / 2, flags, kFontHud, c & 0xFF, colormap);
}

// ---------------------------------------------------------------- aligned wrappers

namespace
{

enum class Align
{
	kCentre,
	kRight,
};

// Draws text with its centre or right end at x (fixed16_t), moved by whole units.
void DrawAligned(fixed16_t x, fixed16_t y, fixed16_t scale, uint32_t flags, const uint8_t *colormap, int32_t font,
	Align align, const char *text)
{
	const fixed16_t width = V_StringScaledWidth(scale, FRACUNIT, FRACUNIT, flags, font, text);
	// Whole units keep any fraction of x intact: a width of 35.5 moves centred text by 17 and
	// right-aligned text by 35. Null text measures 0 and the drawer then returns at once.
	const int32_t shift = align == Align::kCentre ? width / (2 * FRACUNIT) : width / FRACUNIT;
	V_DrawStringScaled(x - shift * FRACUNIT, y, scale, FRACUNIT, FRACUNIT, flags, colormap, font, text);
}

void DrawAlignedWhole(int32_t x, int32_t y, fixed16_t scale, uint32_t flags, const uint8_t *colormap, int32_t font,
	Align align, const char *text)
{
	// Takes whole base units and turns them into the fixed-point form.
	DrawAligned(x * FRACUNIT, y * FRACUNIT, scale, flags, colormap, font, align, text);
}

} // namespace

void V_DrawCenteredString(int32_t x, int32_t y, uint32_t flags, const char *text)
{
	DrawAlignedWhole(x, y, FRACUNIT, flags, nullptr, kFontHud, Align::kCentre, text);
}

void V_DrawRightAlignedString(int32_t x, int32_t y, uint32_t flags, const char *text)
{
	DrawAlignedWhole(x, y, FRACUNIT, flags, nullptr, kFontHud, Align::kRight, text);
}

void V_DrawCenteredSmallString(int32_t x, int32_t y, uint32_t flags, const char *text)
{
	// Small text is the HUD font at half scale, measured at that scale too, so the centre stays
	// right.
	DrawAlignedWhole(x, y, FRACUNIT / 2, flags, nullptr, kFontHud, Align::kCentre, text);
}

void V_DrawRightAlignedSmallString(int32_t x, int32_t y, uint32_t flags, const char *text)
{
	DrawAlignedWhole(x, y, FRACUNIT / 2, flags, nullptr, kFontHud, Align::kRight, text);
}

void V_DrawCenteredThinString(int32_t x, int32_t y, uint32_t flags, const char *text)
{
	DrawAlignedWhole(x, y, FRACUNIT, flags, nullptr, kFontThin, Align::kCentre, text);
}

void V_DrawRightAlignedThinString(int32_t x, int32_t y, uint32_t flags, const char *text)
{
	DrawAlignedWhole(x, y, FRACUNIT, flags, nullptr, kFontThin, Align::kRight, text);
}

// The fixed-point wrappers cross their fonts: the centred plain one is thin and
// the centred thin one is the HUD font, as callers have always had them.
void V_DrawCenteredStringAtFixed(fixed16_t x, fixed16_t y, uint32_t flags, const char *text)
{
	DrawAligned(x, y, FRACUNIT, flags, nullptr, kFontThin, Align::kCentre, text);
}

void V_DrawRightAlignedStringAtFixed(fixed16_t x, fixed16_t y, uint32_t flags, const char *text)
{
	DrawAligned(x, y, FRACUNIT, flags, nullptr, kFontHud, Align::kRight, text);
}

void V_DrawCenteredThinStringAtFixed(fixed16_t x, fixed16_t y, uint32_t flags, const char *text)
{
	DrawAligned(x, y, FRACUNIT, flags, nullptr, kFontHud, Align::kCentre, text);
}

void V_DrawRightAlignedThinStringAtFixed(fixed16_t x, fixed16_t y, uint32_t flags, const char *text)
{
	DrawAligned(x, y, FRACUNIT, flags, nullptr, kFontThin, Align::kRight, text);
}

void V_DrawCenteredTimerString(int32_t x, int32_t y, uint32_t flags, const char *text)
{
	// This font has no case of its own in V_GetFontSpecification, so it uses the general spacing.
	DrawAlignedWhole(x, y, FRACUNIT, flags, nullptr, kFontTimer, Align::kCentre, text);
}

void V_DrawRightAlignedTimerString(int32_t x, int32_t y, uint32_t flags, const char *text)
{
	DrawAlignedWhole(x, y, FRACUNIT, flags, nullptr, kFontTimer, Align::kRight, text);
}

void V_DrawCenteredMenuString(int32_t x, int32_t y, uint32_t flags, const char *text)
{
	// Without cell spacing this font's letters overlap by two units, and the measured width
	// accounts for that.
	DrawAlignedWhole(x, y, FRACUNIT, flags, nullptr, kFontMenu, Align::kCentre, text);
}

void V_DrawRightAlignedMenuString(int32_t x, int32_t y, uint32_t flags, const char *text)
{
	DrawAlignedWhole(x, y, FRACUNIT, flags, nullptr, kFontMenu, Align::kRight, text);
}

void V_DrawCenteredGamemodeString(int32_t x, int32_t y, uint32_t flags, const uint8_t *colormap, const char *text)
{
	// Passing a colour map here fixes the colour of the whole string, so colour codes in the text
	// are ignored.
	DrawAlignedWhole(x, y, FRACUNIT, flags, colormap, kFontGamemode, Align::kCentre, text);
}

void V_DrawRightAlignedGamemodeString(int32_t x, int32_t y, uint32_t flags, const uint8_t *colormap, const char *text)
{
	DrawAlignedWhole(x, y, FRACUNIT, flags, colormap, kFontGamemode, Align::kRight, text);
}

void V_DrawCenteredFileString(int32_t x, int32_t y, uint32_t flags, const char *text)
{
	// This font has a space width of 0, so characters without a glyph take no room.
	DrawAlignedWhole(x, y, FRACUNIT, flags, nullptr, kFontFile, Align::kCentre, text);
}

void V_DrawRightAlignedFileString(int32_t x, int32_t y, uint32_t flags, const char *text)
{
	DrawAlignedWhole(x, y, FRACUNIT, flags, nullptr, kFontFile, Align::kRight, text);
}

void V_DrawCenteredLSTitleHighString(int32_t x, int32_t y, uint32_t flags, const char *text)
{
	// Line height 56 against 38 for the low variant; both let letters overlap by four units.
	DrawAlignedWhole(x, y, FRACUNIT, flags, nullptr, kFontLSTitleHigh, Align::kCentre, text);
}

void V_DrawRightAlignedLSTitleHighString(int32_t x, int32_t y, uint32_t flags, const char *text)
{
	DrawAlignedWhole(x, y, FRACUNIT, flags, nullptr, kFontLSTitleHigh, Align::kRight, text);
}

void V_DrawCenteredLSTitleLowString(int32_t x, int32_t y, uint32_t flags, const char *text)
{
	DrawAlignedWhole(x, y, FRACUNIT, flags, nullptr, kFontLSTitleLow, Align::kCentre, text);
}

void V_DrawRightAlignedLSTitleLowString(int32_t x, int32_t y, uint32_t flags, const char *text)
{
	DrawAlignedWhole(x, y, FRACUNIT, flags, nullptr, kFontLSTitleLow, Align::kRight, text);
}
