// The tokenizer of definition texts. Its two lexers: blanks, line ends, '='
// and ';' separate tokens; ',', '{' and '}' are tokens of their own; a
// double-quoted string is one token without its quotes; "//" and "/* */"
// comments are skipped. Each keeps static state: one text at a time, on one
// thread. Its word splitter serves the formats read line by line, whose words
// are separated by a set of characters and have no quotes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

// Starts reading text (or continues the last text when given none) and returns
// the next token as a new zone block the caller frees, or none at the end.
char *M_GetToken(const char *text);
// Makes the next M_GetToken(none) return the last token again (one step).
void M_UnGetToken();
// Offset just after the last token.
uint32_t M_GetTokenPos();

// Frees a token of M_GetToken.
struct M_TokenFree
{
	void operator()(char *token) const;
};
// A token of M_GetToken that frees itself.
using M_Token = std::unique_ptr<char, M_TokenFree>;

// Starts reading a text of the given length into two reusable token slots.
void M_TokenizerOpen(const char *text, std::size_t length);
// Ends reading, frees the slots and resets the read state.
void M_TokenizerClose();
// Closes both tokenizers and forgets the text M_GetToken reads.
void M_ResetTokenizers();
// Reads the next token into slot 0 or 1; valid until the next read into that
// slot. None at the end of the text or while closed.
const char *M_TokenizerRead(uint32_t slot);
// Whether the last token read came from a quoted string.
bool M_TokenizerJustReadString();
uint32_t M_TokenizerGetEndPos();
// Continues reading at a position that M_TokenizerGetEndPos gave.
void M_TokenizerSetEndPos(uint32_t position);

// The next word of text from pos: the separator characters before it are
// skipped and it runs up to the next one or the end; pos ends just after it.
// Empty when only separators are left.
std::string_view M_NextWord(std::string_view text, std::size_t &pos, std::string_view separators);
// The same on a line in place: the word is cut off by a terminator over the
// separator after it, a line end that closes it is dropped (a word that was
// only a line end comes back empty), and *rest points past that separator.
// None, with *rest at the line's end, when only separators are left.
char *M_CutWord(char *line, const char *separators, char **rest);
