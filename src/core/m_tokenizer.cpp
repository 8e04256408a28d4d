#include "core/m_tokenizer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/z_zone.h"

namespace
{

enum : uint8_t
{
	NO_COMMENT = 0,
	LINE_COMMENT = 1,
	BLOCK_COMMENT = 2,
};

// Where one read of a text stands: the token start, the read position and the
// comment state. Both tokenizers keep one of these in their static state.
struct ScanState
{
	const char *text;
	uint32_t length;
	uint32_t &startPos;
	uint32_t &endPos;
	uint8_t &inComment;
};

struct Token
{
	uint32_t begin;
	uint32_t length;
	bool quoted;
};

bool IsSeparator(char c)
{
	return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '=' || c == ';';
}

bool EndsWord(char c)
{
	return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',' || c == '=' || c == '{' || c == '}' || c == ';';
}

// The comment that a '/' at pos opens, if the text there is "//" or "/*".
uint8_t CommentOpenedAt(const ScanState &s, uint32_t pos)
{
	if (pos + 1 >= s.length || s.text[pos] != '/')
		return NO_COMMENT;
	if (s.text[pos + 1] == '/')
		return LINE_COMMENT;
	if (s.text[pos + 1] == '*')
		return BLOCK_COMMENT;
	return NO_COMMENT;
}

// Skips separators and comments from pos; returns false at the end of the text.
bool SkipToToken(ScanState &s, uint32_t &pos)
{
	if (s.inComment == NO_COMMENT)
		s.inComment = CommentOpenedAt(s, pos);
	while (pos < s.length)
	{
		char c = s.text[pos];
		if (!IsSeparator(c) && s.inComment == NO_COMMENT)
			return true;
		bool advance = true;
		if (s.inComment == BLOCK_COMMENT)
		{
			if (pos + 1 < s.length && c == '*' && s.text[pos + 1] == '/')
			{
				s.inComment = NO_COMMENT;
				pos++; // the comment closes at the '/'
			}
			else
				advance = false;
		}
		else if (s.inComment == LINE_COMMENT)
		{
			if (c == '\n')
				s.inComment = NO_COMMENT;
			else
				advance = false;
		}
		pos++;
		s.startPos = pos;
		if (advance && s.inComment == NO_COMMENT)
			s.inComment = CommentOpenedAt(s, pos);
	}
	return false;
}

// Reads the token at pos, which is not a separator.
Token ReadTokenAt(ScanState &s, uint32_t pos)
{
	char first = s.text[pos];
	if (first == '"')
	{
		const char *close = static_cast<const char *>(std::memchr(s.text + pos + 1, '"', s.length - pos - 1));
		uint32_t end = close ? static_cast<uint32_t>(close - s.text) : s.length;
		s.endPos = close ? end + 1 : s.length;
		return Token{pos + 1, end - pos - 1, true};
	}
	if (first == ',' || first == '{' || first == '}')
	{
		s.endPos = pos + 1;
		return Token{pos, 1, false};
	}
	uint32_t end = pos + 1;
	while (end < s.length && !EndsWord(s.text[end]))
	{
		end++;
		// A comment opener right after a word's later character ends the word.
		uint8_t comment = CommentOpenedAt(s, end);
		if (comment != NO_COMMENT)
		{
			s.inComment = comment;
			break;
		}
	}
	s.endPos = end;
	return Token{pos, end - pos, false};
}

// The next token from pos, or false at the end (the read position then
// becomes the text's length).
bool NextToken(ScanState &s, uint32_t pos, Token &token)
{
	if (!SkipToToken(s, pos))
	{
		s.endPos = s.length;
		return false;
	}
	s.startPos = pos;
	token = ReadTokenAt(s, pos);
	return true;
}

// M_GetToken's state.
const char *stringToUse;
uint32_t stringLength;
uint32_t startPos;
uint32_t endPos;
uint32_t oldendPos;
uint8_t inComment;
uint8_t oldInComment;

// M_Tokenizer's state.
const char *tokenizerInput;
uint32_t tokenizerInputLength;
uint32_t tokenizerStartPos;
uint32_t tokenizerEndPos;
uint8_t tokenizerInComment;
bool tokenizerIsString;
char *tokenizerToken[2];
uint32_t tokenCapacity[2];

} // namespace

char *M_GetToken(const char *text)
{
	uint32_t pos;
	if (text)
	{
		stringToUse = text;
		stringLength = static_cast<uint32_t>(std::strlen(text));
		startPos = oldendPos = pos = 0;
		inComment = NO_COMMENT;
	}
	else
	{
		if (!stringToUse)
			return nullptr;
		oldendPos = startPos = pos = endPos;
	}
	// Going back one token must also restore a comment that the token opened.
	oldInComment = inComment;

	ScanState s{stringToUse, stringLength, startPos, endPos, inComment};
	Token token;
	if (!NextToken(s, pos, token))
		return nullptr;
	char *out = static_cast<char *>(Z_Malloc(token.length + 1, ZT_STATIC, nullptr));
	std::memcpy(out, stringToUse + token.begin, token.length);
	out[token.length] = '\0';
	return out;
}

void M_UnGetToken()
{
	endPos = oldendPos;
	inComment = oldInComment;
}

uint32_t M_GetTokenPos()
{
	return endPos;
}

void M_TokenFree::operator()(char *token) const
{
	Z_Free(token);
}

void M_TokenizerOpen(const char *text, std::size_t length)
{
	tokenizerInput = text;
	tokenizerInputLength = static_cast<uint32_t>(length);
	for (int i = 0; i < 2; i++)
	{
		if (tokenizerToken[i])
			Z_Free(tokenizerToken[i]);
		tokenCapacity[i] = 1024;
		tokenizerToken[i] = static_cast<char *>(Z_Malloc(tokenCapacity[i], ZT_STATIC, nullptr));
	}
}

void M_TokenizerClose()
{
	tokenizerInput = nullptr;
	tokenizerInputLength = 0;
	for (int i = 0; i < 2; i++)
	{
		if (tokenizerToken[i])
			Z_Free(tokenizerToken[i]);
		tokenizerToken[i] = nullptr;
		tokenCapacity[i] = 0;
	}
	tokenizerStartPos = tokenizerEndPos = 0;
	tokenizerInComment = NO_COMMENT;
	tokenizerIsString = false;
}

void M_ResetTokenizers()
{
	M_TokenizerClose();
	// M_GetToken(nullptr) would go on reading a text that may be gone.
	stringToUse = nullptr;
	stringLength = 0;
	startPos = endPos = oldendPos = 0;
	inComment = oldInComment = NO_COMMENT;
}

const char *M_TokenizerRead(uint32_t slot)
{
	if (!tokenizerInput || slot > 1)
		return nullptr;
	tokenizerStartPos = tokenizerEndPos;
	tokenizerIsString = false;

	ScanState s{tokenizerInput, tokenizerInputLength, tokenizerStartPos, tokenizerEndPos, tokenizerInComment};
	Token token;
	if (!NextToken(s, tokenizerStartPos, token))
		return nullptr;
	tokenizerIsString = token.quoted;
	if (token.length + 1 > tokenCapacity[slot])
	{
		Z_Free(tokenizerToken[slot]);
		tokenCapacity[slot] = token.length + 1;
		tokenizerToken[slot] = static_cast<char *>(Z_Malloc(tokenCapacity[slot], ZT_STATIC, nullptr));
	}
	std::memcpy(tokenizerToken[slot], tokenizerInput + token.begin, token.length);
	tokenizerToken[slot][token.length] = '\0';
	return tokenizerToken[slot];
}

bool M_TokenizerJustReadString()
{
	return tokenizerIsString;
}

uint32_t M_TokenizerGetEndPos()
{
	return tokenizerEndPos;
}

void M_TokenizerSetEndPos(uint32_t position)
{
	tokenizerEndPos = position;
	// Positions come from M_TokenizerGetEndPos, just after a token: never inside
	// a comment. A comment that starts right there is found again on the next read.
	tokenizerInComment = NO_COMMENT;
}

namespace
{
// A set of separator bytes, looked up in one step.
class SeparatorSet
{
public:
	explicit SeparatorSet(std::string_view separators)
	{
		for (const char c : separators)
			bits_[Byte(c) >> 6] |= uint64_t{1} << (Byte(c) & 63);
	}
	bool Has(char c) const { return (bits_[Byte(c) >> 6] >> (Byte(c) & 63)) & 1; }

private:
	static unsigned Byte(char c) { return static_cast<unsigned char>(c); }
	uint64_t bits_[4] = {};
};
} // namespace

std::string_view M_NextWord(std::string_view text, std::size_t &pos, std::string_view separators)
{
	const SeparatorSet separator(separators);
	std::size_t start = pos;
	while (start < text.size() && separator.Has(text[start]))
		start++;
	if (start >= text.size())
	{
		pos = text.size();
		return text.substr(pos);
	}
	std::size_t end = start;
	while (end < text.size() && !separator.Has(text[end]))
		end++;
	pos = end;
	return text.substr(start, end - start);
}

char *M_CutWord(char *line, const char *separators, char **rest)
{
	char *start = line + std::strspn(line, separators);
	char *end = start + std::strcspn(start, separators);
	if (end == start)
	{
		*rest = end;
		return nullptr;
	}
	*rest = *end ? end + 1 : end;
	*end = '\0';
	if (end[-1] == '\n')
		end[-1] = '\0';
	return start;
}
