/*
 * Pins down how the text readers of m_tokenizer.h split input, down to the odd cases. M_GetToken
 * hands out one zone block per token and keeps its own place in the text, while the
 * M_TokenizerOpen family reads a sized buffer into reusable slots. The two helpers run a text to
 * its end through either reader, so one table can hold both to the same answer. The last two tests
 * cover M_NextWord and M_CutWord, which split on separators the caller names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/m_tokenizer.h"
#include "core/z_zone.h"
#include "support/test_world.h"

namespace unity_core_tokenizer_test
{

namespace
{

// The first call passes the text and later ones pass null to go on in it. The caller owns each
// token, so it is copied and then freed.
std::vector<std::string> all_get_tokens(const std::string &text)
{
	std::vector<std::string> tokens;
	for (char *t = M_GetToken(text.c_str()); t; t = M_GetToken(nullptr))
	{
		tokens.emplace_back(t);
		Z_Free(t);
	}
	EXPECT_EQ(M_GetToken(nullptr), nullptr); // stays at the end
	EXPECT_EQ(M_GetTokenPos(), text.size());
	return tokens;
}

// Reads from an exact-size copy with no terminator, so any read past the
// end of the text lands outside the buffer.
std::vector<std::string> all_tokenizer_tokens(const std::string &text)
{
	std::vector<char> exact(text.begin(), text.end());
	M_TokenizerOpen(exact.data(), exact.size());
	std::vector<std::string> tokens;
	uint32_t slot = 0;
	while (const char *t = M_TokenizerRead(slot))
	{
		tokens.emplace_back(t);
		// Alternating 0 and 1 sends neighbouring tokens through different slots.
		slot ^= 1;
	}
	EXPECT_EQ(M_TokenizerRead(0), nullptr);
	EXPECT_EQ(M_TokenizerGetEndPos(), text.size());
	M_TokenizerClose();
	return tokens;
}

using Tokens = std::vector<std::string>;

} // namespace

TEST(Tokenizer, BothTokenizersSplitTextsAlike)
{
	struct Case
	{
		std::string text;
		Tokens tokens;
	};
	const Case cases[] = {
		{"key = \"a b\"; {x,y}", {"key", "a b", "{", "x", ",", "y", "}"}},
		{"  ;\t= // note\n /* block */ ;\r\n", {}},
		{"", {}},
		{"a // no line feed", {"a"}},
		{"a /* never closed b c", {"a"}},
		{"foo\"bar", {"foo\"bar"}},
		{"\"open quote runs on", {"open quote runs on"}},
		{"\"\" x", {"", "x"}},
		{"a//x", {"a//x"}},
		{"ab//x\nc", {"ab", "c"}},
		{"ab/*x*/c", {"ab", "c"}},
		{"ab/*/c", {"ab", "c"}},
		{"/*/x", {"x"}},
		{"a*/b", {"a*/b"}},
		{"{a}b,c", {"{", "a", "}", "b", ",", "c"}},
		{"x;y=z", {"x", "y", "z"}},
		{"/", {"/"}},
		{"x /", {"x", "/"}},
		{"x /*", {"x"}},
		{"//\nend", {"end"}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.text);
		EXPECT_EQ(all_get_tokens(c.text), c.tokens);
		EXPECT_EQ(all_tokenizer_tokens(c.text), c.tokens);
	}
}

// The text a session was reading may be gone in the next: nothing reads on in it.
TEST(Tokenizer, AResetForgetsTheTextBeingRead)
{
	const std::string text = "alpha beta";
	// Leaves " beta" unread, so without the reset the next call would have a token to return.
	Z_Free(M_GetToken(text.c_str()));
	yrvo::test::ResetEngine();
	EXPECT_EQ(M_GetToken(nullptr), nullptr);
}

TEST(Tokenizer, ZeroBytesSeparateButStayInWords)
{
	// The explicit length 6 keeps both zero bytes; built from the bare literal, the string would
	// end after "a".
	const std::string text("a\0b c\0", 6);
	// A zero byte before a token is a separator; inside a word it is part of it.
	EXPECT_EQ(all_tokenizer_tokens(std::string("\0x", 2)), Tokens{"x"});
	std::vector<char> exact(text.begin(), text.end());
	M_TokenizerOpen(exact.data(), exact.size());
	const char *t = M_TokenizerRead(0);
	ASSERT_NE(t, nullptr);
	// Compared by length, as a C string comparison would stop at the inner zero.
	EXPECT_EQ(std::string(t, 3), std::string("a\0b", 3));
	EXPECT_EQ(M_TokenizerGetEndPos(), 3u);
	M_TokenizerClose();
}

TEST(Tokenizer, UnGetTokenRepeatsTheLastToken)
{
	char *t = M_GetToken("x y");
	Z_Free(t);
	M_UnGetToken();
	t = M_GetToken(nullptr);
	EXPECT_STREQ(t, "x");
	Z_Free(t);

	// Also when the word opened a comment on its way.
	t = M_GetToken("ab//comment\ncd");
	Z_Free(t);
	M_UnGetToken();
	t = M_GetToken(nullptr);
	EXPECT_STREQ(t, "ab");
	Z_Free(t);
	t = M_GetToken(nullptr);
	EXPECT_STREQ(t, "cd");
	Z_Free(t);
}

TEST(Tokenizer, SlotsQuotedFlagAndPositions)
{
	const std::string text = "\"1\" 1 key value";
	M_TokenizerOpen(text.data(), text.size());
	EXPECT_STREQ(M_TokenizerRead(0), "1");
	// Both tokens read as 1, so this flag alone tells the quoted one from the bare one.
	EXPECT_TRUE(M_TokenizerJustReadString());
	EXPECT_STREQ(M_TokenizerRead(0), "1");
	EXPECT_FALSE(M_TokenizerJustReadString());

	uint32_t block = M_TokenizerGetEndPos();
	const char *key = M_TokenizerRead(0);
	const char *value = M_TokenizerRead(1);
	EXPECT_STREQ(key, "key"); // slot 0 survives a read into slot 1
	EXPECT_STREQ(value, "value");
	EXPECT_EQ(M_TokenizerRead(1), nullptr);

	M_TokenizerSetEndPos(block);
	EXPECT_STREQ(M_TokenizerRead(0), "key");
	M_TokenizerSetEndPos(1000);
	EXPECT_EQ(M_TokenizerRead(0), nullptr);
	EXPECT_EQ(M_TokenizerRead(2), nullptr);
	M_TokenizerClose();
	EXPECT_EQ(M_TokenizerRead(0), nullptr);
	EXPECT_FALSE(M_TokenizerJustReadString());
}

TEST(Tokenizer, GoingBackLeavesAnOpenCommentBehind)
{
	// The read ends inside an unclosed comment; a stored position still reads.
	const std::string text = "block{ key } /* open";
	M_TokenizerOpen(text.data(), text.size());
	EXPECT_STREQ(M_TokenizerRead(0), "block");
	const uint32_t block = M_TokenizerGetEndPos();
	// Reading to the end leaves the reader inside the comment; setting the position must drop that
	// state, or "{" would be skipped as comment text.
	while (M_TokenizerRead(0))
		;
	M_TokenizerSetEndPos(block);
	EXPECT_STREQ(M_TokenizerRead(0), "{");
	EXPECT_STREQ(M_TokenizerRead(0), "key");
	M_TokenizerClose();
}

TEST(Tokenizer, LongWordsGrowTheSlot)
{
	const std::string word(3000, 'w');
	const std::string text = "short " + word + " \"" + word + "x\"";
	M_TokenizerOpen(text.data(), text.size());
	EXPECT_STREQ(M_TokenizerRead(0), "short");
	// Slot 0 goes from 5 characters to 3000 and then 3001, each read replacing the last.
	EXPECT_EQ(M_TokenizerRead(0), word);
	EXPECT_EQ(M_TokenizerRead(0), word + "x");
	M_TokenizerClose();
}

TEST(Tokenizer, WordsAreRunsBetweenSeparators)
{
	struct Case
	{
		std::string text;
		const char *separators;
		Tokens words;
	};
	const Case cases[] = {
		{"name = racer\r\nkartspeed\t5", "\r\n= \t", {"name", "racer", "kartspeed", "5"}},
		{"  ==  ", " =", {}},
		{"", " ", {}},
		{"a=b c", " ", {"a=b", "c"}},
		{"\"quoted text\" {x}", " ", {"\"quoted", "text\"", "{x}"}}, // no quotes, no special characters
		{"1,,2,3,", ",", {"1", "2", "3"}},
	};
	for (const Case &c : cases)
	{
		Tokens words;
		std::size_t pos = 0;
		// The position carries over between calls, and an empty view means no word is left.
		for (std::string_view w = M_NextWord(c.text, pos, c.separators); !w.empty();
			 w = M_NextWord(c.text, pos, c.separators))
		{
			words.emplace_back(w);
			ASSERT_LE(pos, c.text.size());
		}
		EXPECT_EQ(words, c.words) << c.text;
		// Trailing separators are consumed too: "1,,2,3," ends at 7, past the last comma.
		EXPECT_EQ(pos, c.text.size()) << c.text;
	}
}

TEST(Tokenizer, CuttingWordsOfALineInPlace)
{
	char line[] = "  KEY = value\n";
	char *rest = nullptr;
	char *key = M_CutWord(line, " ", &rest);
	EXPECT_STREQ(key, "KEY");
	EXPECT_STREQ(rest, "= value\n");
	// The separators may change between calls: adding "=" here skips the sign that the first cut
	// left in the rest.
	char *value = M_CutWord(rest, " =", &rest);
	EXPECT_STREQ(value, "value"); // the closing line end is dropped
	EXPECT_STREQ(rest, "");
	EXPECT_EQ(M_CutWord(rest, " =", &rest), nullptr);

	// The line end is not among the separators, so it counts as a word and is then dropped, giving
	// "" and not null.
	char blank[] = "   \n";
	char *word = M_CutWord(blank, " ", &rest);
	ASSERT_NE(word, nullptr);
	EXPECT_STREQ(word, ""); // a word that was only the line end
	EXPECT_EQ(M_CutWord(rest, " ", &rest), nullptr);

	char spaces[] = "   ";
	EXPECT_EQ(M_CutWord(spaces, " ", &rest), nullptr);
	EXPECT_EQ(rest, spaces + 3);
}

} // namespace unity_core_tokenizer_test
