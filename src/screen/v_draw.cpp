// The chainable drawing front end and the text markup.

#include "screen/v_draw.h"

#include <string>
#include <unordered_map>

#include "core/z_zone.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/screen.h"

namespace yrvo
{
namespace
{

// The fraction beyond fixed-point precision is cut off towards zero; 1.5 becomes one and a half
// FRACUNIT.
fixed16_t ToFixed(float value)
{
	return static_cast<fixed16_t>(value * FRACUNIT);
}

// Built once, on the first call, and shared from then on. A button name has three forms, told
// apart by the high nibble: "a" is number 10 and gives 0xBA, "a_animated" 0xAA and "a_pressed"
// 0x9A. Colours use 0x80 plus their position, so "red" gives 0x85.
const std::unordered_map<std::string_view, char> &MarkupTokens()
{
	static const std::unordered_map<std::string_view, char> tokens = [] {
		std::unordered_map<std::string_view, char> map;
		// The buttons by the low nibble of their bytes; 5 and 6 are no button.
		const char *const buttons[16] = {"up", "down", "right", "left", "dpad", nullptr, nullptr, "r", "l", "start",
			"a", "b", "c", "x", "y", "z"};
		// The map's keys are views that own no text, so the composed names need storage that lives
		// as long as the map and never moves. The colour names are literals and need none.
		static std::string names[16 * 3];
		for (int nibble = 0; nibble < 16; nibble++)
		{
			if (!buttons[nibble])
				continue;
			names[nibble * 3] = buttons[nibble];
			names[nibble * 3 + 1] = std::string(buttons[nibble]) + "_animated";
			names[nibble * 3 + 2] = std::string(buttons[nibble]) + "_pressed";
			map[names[nibble * 3]] = static_cast<char>(0xB0 | nibble);
			map[names[nibble * 3 + 1]] = static_cast<char>(0xA0 | nibble);
			map[names[nibble * 3 + 2]] = static_cast<char>(0x90 | nibble);
		}
		const char *const colours[16] = {"white", "purple", "yellow", "green", "blue", "red", "gray", "orange", "sky",
			"lavender", "gold", "aqua", "magenta", "pink", "brown", "tan"};
		for (int c = 0; c < 16; c++)
			map[colours[c]] = static_cast<char>(0x80 | c);
		return map;
	}();
	return tokens;
}

} // namespace

int32_t Draw::font_to_fontno(Font font)
{
	switch (font)
	{
	case Font::kGamemode: return 20;
	case Font::kConsole: return 0;
	case Font::kMkFont: return 17;
	case Font::kOpprFont: return 23;
	case Font::kPingFont: return 24;
	case Font::kTimer: return 18;
	case Font::kTimerSmall: return 19;
	case Font::kMenu: return 1;
	case Font::kMedium: return 3;
	case Font::kRollNumber: return 15;
	case Font::kRollNumber4: return 16;
	default: return 2;
	}
}

uint32_t Draw::default_font_flags(Font)
{
	return 0;
}

// The view need not end in a zero byte, hence the copy for the C string call. The result is in
// fixed point.
fixed16_t Draw::font_width(Font font, uint32_t flags, std::string_view text)
{
	const std::string copy(text);
	return V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, flags, font_to_fontno(font), copy.c_str());
}

patch_t *Draw::cache_patch(const char *name)
{
	return W_CachePatchName(name, ZT_HUDGFX);
}

// Replaces each known token by its single byte and copies an unknown one through with its
// brackets: "<a> or <q>" becomes the byte 0xBA followed by " or <q>". A "<" that is never closed
// ends the result there.
std::string Draw::TextElement::Parse(std::string_view markup)
{
	std::string result;
	result.reserve(markup.size());
	std::size_t at = 0;
	while (at < markup.size())
	{
		const std::size_t open = markup.find('<', at);
		if (open == std::string_view::npos)
		{
			result.append(markup.substr(at));
			break;
		}
		result.append(markup.substr(at, open - at));
		const std::size_t close = markup.find('>', open + 1);
		if (close == std::string_view::npos)
			break;
		const std::string_view token = markup.substr(open + 1, close - open - 1);
		const auto &tokens = MarkupTokens();
		if (auto it = tokens.find(token); it != tokens.end())
			result.push_back(it->second);
		else
			result.append(markup.substr(open, close - open + 1));
		at = close + 1;
	}
	return result;
}

Draw::TextElement &Draw::TextElement::parse(std::string_view markup)
{
	string_ = Parse(markup);
	return *this;
}

// Gives whole units with the fraction dropped, and 0 as long as no font is set.
int32_t Draw::TextElement::width() const
{
	if (!font_)
		return 0;
	return font_width(*font_, flags_.value_or(0), string_) / FRACUNIT;
}

// Saves the clip rectangle even when the chain has none of its own, because the destructor
// restores it in either case. The chain keeps two corners while V_SetClipRect takes a size: x from
// 10 to 50 becomes a width of 40.
Draw::Chain::Clipper::Clipper(const Chain &chain)
{
	V_SaveClipRect(&saved_);
	if (chain.clip_)
		V_SetClipRect(ToFixed(chain.clipx1_), ToFixed(chain.clipy1_), ToFixed(chain.clipx2_ - chain.clipx1_),
			ToFixed(chain.clipy2_ - chain.clipy1_), chain.flags_);
}

// Runs when the drawing method's scope ends, so a chain's clip does not reach the next drawing.
Draw::Chain::Clipper::~Clipper()
{
	V_RestoreClipRect(&saved_);
}

void Draw::Chain::patch(patch_t *patch) const
{
	// The sizes are divisors below, so an empty patch must be turned away first.
	if (!patch || patch->width <= 0 || patch->height <= 0)
		return;
	const Clipper clipper(*this);
	const bool across = stretch_ == Stretch::kWidth || stretch_ == Stretch::kBoth;
	const bool down = stretch_ == Stretch::kHeight || stretch_ == Stretch::kBoth;
	// A stretched axis is scaled to fill the wanted size, the other stays at FRACUNIT, and scale_
	// then applies to both. A patch 32 wide stretched to 64 gets a factor of 2, and a scale_ of
	// 0.5 brings it back to 1.
	const float h = across ? static_cast<float>(static_cast<fixed16_t>(w_ / patch->width * FRACUNIT)) : FRACUNIT;
	const float v = down ? static_cast<float>(static_cast<fixed16_t>(h_ / patch->height * FRACUNIT)) : FRACUNIT;
	V_DrawStretchyFixedPatch(ToFixed(x_), ToFixed(y_), static_cast<fixed16_t>(h * scale_),
		static_cast<fixed16_t>(v * scale_), flags_, patch, colormap_);
}

void Draw::Chain::patch(const char *name) const
{
	patch(cache_patch(name));
}

void Draw::Chain::thumbnail(uint16_t map) const
{
	const Clipper clipper(*this);
	if (v_hooks.draw_map_thumbnail)
		v_hooks.draw_map_thumbnail(ToFixed(x_), ToFixed(y_), ToFixed(w_), flags_, map, colormap_);
}

void Draw::Chain::fill(uint8_t colour) const
{
	const Clipper clipper(*this);
	// Fractions of a unit are dropped. The parameter bits are cleared from the flags first so that
	// the colour number can take their place.
	V_DrawFill(static_cast<int32_t>(x_), static_cast<int32_t>(y_), static_cast<int32_t>(w_), static_cast<int32_t>(h_),
		static_cast<int32_t>((flags_ & ~V_PARAMMASK) | colour));
}

// Uses the flags passed in, not the chain's own, for both measuring and drawing, so the two agree.
void Draw::Chain::string(std::string_view text, uint32_t flags, Font font) const
{
	const Clipper clipper(*this);
	const std::string copy(text);
	const int32_t fontno = font_to_fontno(font);
	fixed16_t pen = ToFixed(x_);
	if (align_ != Align::kLeft)
	{
		const fixed16_t width = V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, flags, fontno, copy.c_str());
		const fixed16_t shift = align_ == Align::kCenter ? width / 2 : width;
		// The width was measured at full size and has to shrink or grow with the text: 100 units
		// centred at scale 0.5 shift the pen by 50 * 0.5 = 25, so x 160 starts at 135.
		pen -= static_cast<fixed16_t>(static_cast<float>(shift) * scale_);
	}
	V_DrawStringScaled(pen, ToFixed(y_), ToFixed(scale_), FRACUNIT, FRACUNIT, flags, colormap_, fontno, copy.c_str());
}

void Draw::Chain::button_(Button button, int32_t version, std::optional<bool> pressed) const
{
	const Clipper clipper(*this);
	// The hook gets three states in one number: 1 for pressed, 0 for released and -1 when no state
	// was given.
	if (v_hooks.draw_button)
		v_hooks.draw_button(ToFixed(x_), ToFixed(y_), flags_, static_cast<int32_t>(button), version,
			pressed ? (*pressed ? 1 : 0) : -1);
}

void Draw::Chain::sticker(patch_t *end_graphic, uint8_t colour) const
{
	if (!end_graphic)
		return;
	const Clipper clipper(*this);
	const auto x = static_cast<int32_t>(x_), y = static_cast<int32_t>(y_), w = static_cast<int32_t>(w_);
	const auto fill = static_cast<int32_t>((flags_ & ~V_PARAMMASK) | colour);
	const auto cap = [&](int32_t at, uint32_t flags) {
		V_DrawStretchyFixedPatch(at * FRACUNIT, y * FRACUNIT, FRACUNIT, FRACUNIT, flags, end_graphic, nullptr);
	};
	// Right alignment grows the bar leftwards: x 100 and w 40 fill 60 to 100, with the end graphic
	// at 60. Otherwise the bar runs from 100 to 140 with a flipped end at 140, and centre
	// alignment adds an unflipped one at 100. The graphic's height sets the bar's height in each
	// case.
	if (align_ == Align::kRight)
	{
		V_DrawFill(x - w, y, w, end_graphic->height, fill);
		cap(x - w, flags_ & ~V_FLIP);
		return;
	}
	V_DrawFill(x, y, w, end_graphic->height, fill);
	cap(x + w, flags_ | V_FLIP);
	if (align_ == Align::kCenter)
		cap(x, flags_ & ~V_FLIP);
}

} // namespace yrvo
