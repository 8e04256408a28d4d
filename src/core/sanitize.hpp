// Cleaning of text typed by users or received from other machines, and the
// caret codes (^0 to ^9, ^A to ^F) that stand for the text colour bytes
// 0x80 to 0x8F.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace yrvo::sanitize
{

enum class SanitizeMode : int32_t
{
	kPrintable = 0,  // printable bytes only
	kKeepColors = 1, // printable bytes and colour code bytes
};

enum class ParseMode : int32_t
{
	kReplace = 0,    // each caret code becomes its colour byte
	kKeepCarets = 1, // the colour byte, then the caret code kept visible
};

std::string sanitize(std::string_view text, SanitizeMode mode);
std::string parse_carets(std::string_view text, ParseMode mode);

} // namespace yrvo::sanitize

// Fixed-buffer forms for older code: the result is cut to size - 1 bytes and
// always terminated (for size at least 1), as strlcpy does; the return value
// is the length of the whole result. dst and src may be the same buffer.
std::size_t D_SanitizeKeepColors(char *dst, const char *src, std::size_t size);
std::size_t D_ParseCarets(char *dst, const char *src, std::size_t size);
