// Two small lexers for definition texts. Blanks, line ends, '=' and ';'
// separate tokens; ',', '{' and '}' are tokens of their own; a double-quoted
// string is one token without its quotes; "//" and "/* */" comments are skipped.
// Each keeps static state: one text at a time, on one thread.
#pragma once

#include <cstddef>
#include <cstdint>

// Starts reading text (or continues the last text when given none) and returns
// the next token as a new zone block the caller frees, or none at the end.
char *M_GetToken(const char *text);
// Makes the next M_GetToken(none) return the last token again (one step).
void M_UnGetToken();
// Offset just after the last token.
uint32_t M_GetTokenPos();

// Starts reading a text of the given length into two reusable token slots.
void M_TokenizerOpen(const char *text, std::size_t length);
// Ends reading, frees the slots and resets the read state.
void M_TokenizerClose();
// Reads the next token into slot 0 or 1; valid until the next read into that
// slot. None at the end of the text or while closed.
const char *M_TokenizerRead(uint32_t slot);
// Whether the last token read came from a quoted string.
bool M_TokenizerJustReadString();
uint32_t M_TokenizerGetEndPos();
// Continues reading at a position that M_TokenizerGetEndPos gave.
void M_TokenizerSetEndPos(uint32_t position);
