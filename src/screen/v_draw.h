// The chainable drawing front end: a chain is placed, refined by setters and
// ended by one drawing call, which applies and restores its clip box.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "screen/v_video.h"

struct patch_t;

namespace yrvo
{

class Draw
{
public:
	enum class Font : int32_t
	{
		kThin,
		kGamemode,
		kConsole,
		kMkFont,
		kOpprFont,
		kPingFont,
		kTimer,
		kTimerSmall,
		kMenu,
		kMedium,
		kRollNumber,
		kRollNumber4,
	};

	enum class Align : int32_t
	{
		kLeft,
		kCenter,
		kRight,
	};

	enum class Stretch : int32_t
	{
		kNone,
		kWidth,
		kHeight,
		kBoth,
	};

	enum class Button : int32_t
	{
		a,
		b,
		c,
		x,
		y,
		z,
		start,
		l,
		r,
		up,
		down,
		right,
		left,
		dpad,
	};

	// A text with an optional font and flags; parse() turns its markup into
	// the text drawer's codes.
	class TextElement
	{
	public:
		TextElement() = default;
		explicit TextElement(std::string text) : string_(std::move(text)) {}
		template <typename... Args>
		explicit TextElement(fmt::format_string<Args...> format, Args &&...args)
			: string_(fmt::format(format, std::forward<Args>(args)...))
		{
		}

		const std::string &string() const { return string_; }
		std::optional<Font> font() const { return font_; }
		std::optional<uint32_t> flags() const { return flags_; }
		// Width in whole units; 0 without a font.
		int32_t width() const;

		TextElement &string(std::string text)
		{
			string_ = std::move(text);
			return *this;
		}
		TextElement &font(Font font)
		{
			font_ = font;
			return *this;
		}
		TextElement &flags(uint32_t flags)
		{
			flags_ = flags;
			return *this;
		}
		TextElement &parse(std::string_view markup);

		// The text with each known <token> replaced by its byte; other
		// bracketed words stay, and an unclosed "<" drops the rest.
		static std::string Parse(std::string_view markup);

	private:
		std::string string_;
		std::optional<Font> font_;
		std::optional<uint32_t> flags_;
	};

	class Chain
	{
	public:
		// Saves the clip rectangle and applies the chain's clip box when it is
		// switched on; puts the saved one back when it goes.
		class Clipper
		{
		public:
			explicit Clipper(const Chain &chain);
			~Clipper();
			Clipper(const Clipper &) = delete;
			Clipper &operator=(const Clipper &) = delete;

		private:
			cliprect_t saved_;
		};

		Chain() = default;
		Chain(float x, float y) : x_(x), y_(y) {}

		// clang-format off
		Chain &xy(float x, float y) { x_ += x; y_ += y; return *this; }
		Chain &x(float x) { x_ += x; return *this; }
		Chain &y(float y) { y_ += y; return *this; }
		Chain &width(float width) { w_ = width; return *this; }
		Chain &height(float height) { h_ = height; return *this; }
		Chain &size(float width, float height) { w_ = width; h_ = height; return *this; }
		Chain &scale(float scale) { scale_ = scale; return *this; }
		Chain &flags(uint32_t flags) { flags_ |= flags; return *this; }
		Chain &font(Font font) { font_ = font; return *this; }
		Chain &align(Align align) { align_ = align; return *this; }
		Chain &stretch(Stretch stretch) { stretch_ = stretch; return *this; }
		Chain &colormap(const uint8_t *colormap) { colormap_ = colormap; return *this; }
		Chain &clip(float x1, float y1, float x2, float y2)
		{ clipx1_ = x1; clipy1_ = y1; clipx2_ = x2; clipy2_ = y2; clip_ = true; return *this; }
		Chain &clipx(float x1, float x2) { clipx1_ = x1; clipx2_ = x2; clip_ = true; return *this; }
		Chain &clipy(float y1, float y2) { clipy1_ = y1; clipy2_ = y2; clip_ = true; return *this; }
		// clang-format on

		void patch(patch_t *patch) const;
		void patch(const char *name) const;
		void thumbnail(uint16_t map) const;
		void fill(uint8_t colour) const;
		void string(std::string_view text, uint32_t flags, Font font) const;
		void text(std::string_view text) const { string(text, flags_, font_); }
		void text(const TextElement &element) const
		{
			string(element.string(), element.flags().value_or(flags_), element.font().value_or(font_));
		}
		template <typename... Args>
		void text(fmt::format_string<Args...> format, Args &&...args) const
		{
			text(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
		}
		// A button's picture: released or pressed, or animated without a press state.
		void button(Button button, std::optional<bool> pressed = {}) const { button_(button, 0, pressed); }
		void small_button(Button button, std::optional<bool> pressed = {}) const { button_(button, 1, pressed); }
		void button_(Button button, int32_t version, std::optional<bool> pressed) const;
		void sticker(patch_t *end_graphic, uint8_t colour) const;

	private:
		float x_ = 0, y_ = 0;
		float w_ = 0, h_ = 0;
		float scale_ = 1;
		float clipx1_ = 0, clipx2_ = 320, clipy1_ = 0, clipy2_ = 200;
		bool clip_ = false;
		uint32_t flags_ = 0;
		Font font_ = Font::kThin;
		Align align_ = Align::kLeft;
		Stretch stretch_ = Stretch::kNone;
		const uint8_t *colormap_ = nullptr;
	};

	static int32_t font_to_fontno(Font font);
	static uint32_t default_font_flags(Font font);
	static fixed16_t font_width(Font font, uint32_t flags, std::string_view text);
	static patch_t *cache_patch(const char *name);
};

} // namespace yrvo
