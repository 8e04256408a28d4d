/*
 * Checks the filter that strips unprintable bytes and the parser that turns caret codes into
 * colour bytes, first through std::string and then through the fixed-buffer functions. Each table
 * row runs one input through both modes, so the two expected columns show where they differ.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/sanitize.hpp"

namespace unity_core_sanitize_test
{

using namespace yrvo::sanitize;

TEST(Sanitize, KeepsPrintableBytesAndOptionallyColours)
{
	struct Case
	{
		std::string text;
		std::string printable;
		std::string keep_colors;
	};
	// Bytes 0x80 to 0x8F are colours and survive only in kKeepColors; 0x90 and 0xBF go in both
	// modes. Literals are split after a hex escape because a following "C" would be read as
	// another hex digit. The explicit length 4 keeps the embedded zero byte.
	const Case cases[] = {
		{"A\tB\x85"
		 "C",
			"ABC",
			"AB\x85"
			"C"},
		{"x\x90y\xBF\x7Fz\x80\x8F", "xyz", "xyz\x80\x8F"},
		{std::string("a\0b\n", 4), "ab", "ab"},
		{" ~", " ~", " ~"},
		{"", "", ""},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.text);
		EXPECT_EQ(sanitize(c.text, SanitizeMode::kPrintable), c.printable);
		EXPECT_EQ(sanitize(c.text, SanitizeMode::kKeepColors), c.keep_colors);
	}
}

TEST(Sanitize, CaretCodesBecomeColourBytes)
{
	struct Case
	{
		std::string text;
		std::string replaced;
		std::string kept;
	};
	// A caret and a hex digit give 0x80 plus the digit, so "^A" becomes 0x8A. Otherwise kReplace
	// drops the caret with the character after it: "^^1" loses both carets and leaves a plain "1".
	const Case cases[] = {
		{"^1Hello", "\x81Hello", "\x81^1Hello"},
		{"^0^9^A^F", "\x80\x89\x8A\x8F", "\x80^0\x89^9\x8A^A\x8F^F"},
		{"^a^f", "\x8A\x8F", "\x8A^a\x8F^f"},
		{"^gX", "X", "^gX"},
		{"^^1", "1", "^^1"},
		{"end^", "end", "end^"},
		{"^", "", "^"},
		{"a\x83"
		 "b",
			"ab", "ab"},
		{"^\x01x", "x", "^x"},
		{"\t^2\n", "\x82", "\x82^2"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.text);
		EXPECT_EQ(parse_carets(c.text, ParseMode::kReplace), c.replaced);
		EXPECT_EQ(parse_carets(c.text, ParseMode::kKeepCarets), c.kept);
	}
}

TEST(Sanitize, FixedBufferFormsCutAndTerminate)
{
	const std::string name = "^2" + std::string(40, 'n');
	char buf[32];
	std::memset(buf, 'Z', sizeof buf);
	// The result is the full length, 1 colour byte plus 40 letters, even though only 31 bytes and
	// a terminator fit.
	EXPECT_EQ(D_ParseCarets(buf, name.c_str(), sizeof buf), 41u);
	EXPECT_EQ(std::string(buf), "\x82" + std::string(30, 'n'));

	// In place, as the network code uses it.
	char text[] = "Server\x01 \x84Name\xFF";
	EXPECT_EQ(D_SanitizeKeepColors(text, text, sizeof text), 12u);
	EXPECT_STREQ(text, "Server \x84Name");

	char one = 'Z';
	EXPECT_EQ(D_SanitizeKeepColors(&one, "abc", 1), 3u);
	EXPECT_EQ(one, '\0');
	EXPECT_EQ(D_ParseCarets(&one, "abc", 0), 3u); // size 0 writes nothing
	EXPECT_EQ(one, '\0');
}

} // namespace unity_core_sanitize_test
