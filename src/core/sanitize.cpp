/*
 * Filters text down to printable ASCII, optionally with colour bytes, and turns caret codes into
 * those bytes. The fixed-buffer forms build the whole result as a string first and copy it
 * afterwards, which is what lets dst and src be the same buffer.
 */
#include "core/sanitize.hpp"

#include <algorithm>
#include <cstring>

namespace yrvo::sanitize
{

static bool is_printable(unsigned char c)
{
	return c >= 0x20 && c <= 0x7E;
}

static bool is_color_code(unsigned char c)
{
	return c >= 0x80 && c <= 0x8F;
}

std::string sanitize(std::string_view text, SanitizeMode mode)
{
	std::string out;
	out.reserve(text.size());
	for (char ch : text)
	{
		unsigned char c = static_cast<unsigned char>(ch);
		if (is_printable(c) || (mode == SanitizeMode::kKeepColors && is_color_code(c)))
			out.push_back(ch);
	}
	return out;
}

// The colour byte of the character after a caret, or 0 when it is not a hex digit.
static unsigned char color_of_caret_digit(unsigned char c)
{
	if (c >= '0' && c <= '9')
		return static_cast<unsigned char>(0x80 + (c - '0'));
	if (c >= 'A' && c <= 'F')
		return static_cast<unsigned char>(0x8A + (c - 'A'));
	if (c >= 'a' && c <= 'f')
		return static_cast<unsigned char>(0x8A + (c - 'a'));
	// 0 cannot be mistaken for a colour, as the lowest one is 0x80.
	return 0;
}

static void append_printable(std::string &out, std::string_view text)
{
	for (char ch : text)
		if (is_printable(static_cast<unsigned char>(ch)))
			out.push_back(ch);
}

// "^1Hi" becomes 0x81 and "Hi", or 0x81 and "^1Hi" with kKeepCarets. When replacing, a caret and a
// following character that is no hex digit both vanish: "^zA" gives "A". Colour bytes already in
// the text are dropped.
std::string parse_carets(std::string_view text, ParseMode mode)
{
	std::string out;
	out.reserve(text.size());
	for (;;)
	{
		std::size_t caret = text.find('^');
		append_printable(out, text.substr(0, caret));
		if (caret == std::string_view::npos)
			break;
		// True for any following character, hex digit or not; false only for a caret that ends the
		// text.
		bool has_digit = caret + 1 < text.size();
		if (has_digit)
		{
			unsigned char color = color_of_caret_digit(static_cast<unsigned char>(text[caret + 1]));
			if (color)
				out.push_back(static_cast<char>(color));
		}
		if (mode == ParseMode::kKeepCarets)
			append_printable(out, text.substr(caret, has_digit ? 2 : 1));
		if (!has_digit)
			break;
		text.remove_prefix(caret + 2);
	}
	return out;
}

} // namespace yrvo::sanitize

// strlcpy's rules; memmove because dst and src may overlap.
static std::size_t copy_cut(char *dst, const std::string &text, std::size_t size)
{
	if (size > 0)
	{
		std::size_t n = std::min(text.size(), size - 1);
		std::memmove(dst, text.data(), n);
		dst[n] = '\0';
	}
	// A result of size or more tells the caller that the text was cut.
	return text.size();
}

std::size_t D_SanitizeKeepColors(char *dst, const char *src, std::size_t size)
{
	using namespace yrvo::sanitize;
	return copy_cut(dst, sanitize(src, SanitizeMode::kKeepColors), size);
}

std::size_t D_ParseCarets(char *dst, const char *src, std::size_t size)
{
	using namespace yrvo::sanitize;
	return copy_cut(dst, parse_carets(src, ParseMode::kReplace), size);
}
