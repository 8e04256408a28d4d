/*
 * Turns the characters of a chunk into tokens for the parser, with at most one token of lookahead.
 * The state holds one character that is read but not yet consumed; the readers append accepted
 * text to a shared buffer, from which numbers are converted and strings interned. A string with
 * embedded expressions comes out as ordinary string and ".." tokens, tracked by a flag and a
 * counter in the state. Input must be set first, and a function builder attached before a name or
 * string is read. Errors leave by a throw, with the message on the stack.
 */
#include "blua/llex.h"

#include <cstring>

#include "blua/ldo.h"
#include "blua/lgc.h"
#include "blua/lmem.h"
#include "blua/lparser.h"
#include "blua/lstate.h"
#include "blua/lstring.h"
#include "blua/ltable.h"

// Indexed by token - FIRST_RESERVED, so the order must match the RESERVED enum, with the reserved
// words in front: luaX_init walks only that first part.
const char* const luaX_tokens[] = {"and",      "break", "continue", "do",       "else",     "elseif",
                                   "end",      "false", "for",      "function", "if",       "in",
                                   "local",    "nil",   "not",      "or",       "repeat",   "return",
                                   "then",     "true",  "until",    "while",    "..",       "...",
                                   "==",       ">=",    "<=",       "~=",       "<number>", "<name>",
                                   "<string>", "<eof>", "<<",       ">>",       "^^",       nullptr};

static_assert(NUM_RESERVED == 22);
// The last text, "^^", has index 34, and 257 + 34 = 291. A token added to the enum without its
// text in the table would shift the texts after it.
static_assert(TK_XOR == 291);

void luaX_init(lua_State* L) {
  for (int i = 0; i < NUM_RESERVED; i++) {
    StringObject* ts = luaS_new(L, luaX_tokens[i]);
    luaS_fix(ts);
    // Stored one higher than the index, so that 0 can mean an ordinary name; llex takes the one
    // off again.
    ts->reserved = lu_byte(i + 1);
  }
}

namespace {

constexpr int MAX_LINES = 2147483645;

void next(LexerState* ls) { ls->current = zgetc(ls->z); }
bool currIsNewline(const LexerState* ls) { return ls->current == '\n' || ls->current == '\r'; }

void save(LexerState* ls, int c) {
  TextBuffer* b = ls->buff;
  if (b->n + 1 > b->buffsize) {
    // Doubling must not overflow size_t. Token 0 matters here: with a text token the error would
    // call txtToken, which calls save again.
    if (b->buffsize >= MAX_SIZET / 2) luaX_lexerror(ls, "lexical element too long", 0);
    luaZ_resizebuffer(ls->L, b, b->buffsize * 2);
  }
  b->buffer[b->n++] = char(c);
}

void save_and_next(LexerState* ls) {
  save(ls, ls->current);
  next(ls);
}

// The text of a token for messages: what was read for names, strings and
// numbers, else its display text.
const char* txtToken(LexerState* ls, int token) {
  switch (token) {
  case TK_NAME:
  case TK_STRING:
  // The terminator makes the buffer a C string for the "%s" of the message. It stays in the
  // buffer, which is harmless because the error ends the read.
  case TK_NUMBER: save(ls, '\0'); return ls->buff->buffer;
  default: return luaX_token2str(ls, token);
  }
}

// Counts a two-character line end as one line: "\r\n" adds 1, while "\n\n" adds 2 over two calls.
// The current character must be a newline on entry.
void inclinenumber(LexerState* ls) {
  int old = ls->current;
  next(ls);                                              // skip '\n' or '\r'
  if (currIsNewline(ls) && ls->current != old) next(ls); // "\n\r" or "\r\n"
  if (++ls->linenumber >= MAX_LINES) luaX_syntaxerror(ls, "chunk has too many lines");
}

// Consumes and keeps the current character if it is in the set; otherwise nothing moves.
bool check_next(LexerState* ls, const char* set) {
  if (ls->current == EOZ || !std::strchr(set, ls->current)) return false;
  save_and_next(ls);
  return true;
}

// Collects greedily and lets luaO_str2d judge the whole text, so "3x" is one malformed number, not
// 3 followed by a name, and "1..2" fails too. The first character is taken unchecked: the caller
// has seen a digit.
void read_numeral(LexerState* ls, SemInfo* seminfo) {
  do save_and_next(ls);
  while (lisdigit(ls->current) || ls->current == '.');
  if (check_next(ls, "Ee")) check_next(ls, "+-");
  while (lisalnum(ls->current) || ls->current == '_') save_and_next(ls);
  save(ls, '\0');
  if (!luaO_str2d(ls->buff->buffer, &seminfo->r)) luaX_lexerror(ls, "malformed number", TK_NUMBER);
}

// Reads "[" or "]" and equal signs; returns the level, or -(count) - 1 when
// the second bracket is missing.
int skip_sep(LexerState* ls) {
  int count = 0;
  int s = ls->current;
  save_and_next(ls);
  while (ls->current == '=') {
    save_and_next(ls);
    count++;
  }
  // The second bracket is left unread. "[==[" gives 2, a lone "[" gives -1 and "[=x" gives -2, so
  // a negative result never equals a level.
  return ls->current == s ? count : (-count) - 1;
}

// Entered after skip_sep, with the second bracket current. A null seminfo means a comment: the
// text is scanned for its end but no string is made.
void read_long_string(LexerState* ls, SemInfo* seminfo, int sep) {
  save_and_next(ls); // the second '['
  // A newline right after the opening bracket is not part of the string.
  if (currIsNewline(ls)) inclinenumber(ls);
  for (;;) {
    switch (ls->current) {
    case EOZ: luaX_lexerror(ls, seminfo ? "unfinished long string" : "unfinished long comment", TK_EOS);
    case '[':
      if (skip_sep(ls) == sep) {
        save_and_next(ls);
        if (sep == 0) luaX_lexerror(ls, "nesting of [[...]] is deprecated", '[');
      }
      break;
    case ']':
      // On a mismatch the second bracket is still current and may open the real end: in "]]=]" at
      // level 1 the first "]" fails and the second one closes.
      if (skip_sep(ls) == sep) {
        save_and_next(ls);
        goto done;
      }
      break;
    case '\n':
    case '\r':
      // Any line end is stored as a single '\n', whatever the source uses.
      save(ls, '\n');
      inclinenumber(ls);
      if (!seminfo) luaZ_resetbuffer(ls->buff); // comments keep no text
      break;
    default:
      if (seminfo) save_and_next(ls);
      else next(ls);
    }
  }
done:
  // Cuts both delimiters, 2 + sep characters each: "[=[hi]=]" has 8 characters at level 1, so 8 -
  // 6 = 2 remain, starting at offset 3.
  if (seminfo)
    seminfo->ts = luaX_newstring(ls, ls->buff->buffer + (2 + sep), ls->buff->n - 2 * size_t(2 + sep));
}

// Counts the hex digits that follow and keeps the value of the first six.
int readhexdigits(LexerState* ls, unsigned* value) {
  int count = 0;
  *value = 0;
  while (lisxdigit(ls->current)) {
    // Digits past the sixth are counted but not stored, so the value cannot overflow and the
    // callers reject the length.
    if (count < 6)
      *value = (*value << 4) |
               unsigned(lisdigit(ls->current) ? ls->current - '0' : (ls->current | 0x20) - 'a' + 10);
    count++;
    next(ls);
  }
  return count;
}

void read_hex_escape(LexerState* ls) {
  next(ls); // skip 'x'
  unsigned v;
  int count = readhexdigits(ls, &v);
  // All hex digits in a row belong to the escape, so "\x41b" is an error with 3 digits. Four
  // digits make two bytes, high one first: "\x4142" is "AB".
  if (count == 2) {
    save(ls, int(v));
  } else if (count == 4) {
    save(ls, int(v >> 8));
    save(ls, int(v & 0xFF));
  } else {
    luaX_lexerror(ls, "escape sequence wrong size (2 or 4 digits)", TK_STRING);
  }
}

void read_unicode_escape(LexerState* ls) {
  next(ls); // skip 'u'
  unsigned v;
  int count = readhexdigits(ls, &v);
  if (count != 4 && count != 6) luaX_lexerror(ls, "escape sequence wrong size (4 or 6 digits)", TK_STRING);
  if (v < 0x80) {
    save(ls, int(v));
  } else if (v <= 0x7FF) {
    save(ls, int(0xC0 | (v >> 6)));
    save(ls, int(0x80 | (v & 0x3F)));
  } else if (v <= 0xFFFF) {
    save(ls, int(0xE0 | (v >> 12)));
    save(ls, int(0x80 | ((v >> 6) & 0x3F)));
    save(ls, int(0x80 | (v & 0x3F)));
  } else if (v <= 0x1FFFFF) {
    save(ls, int(0xF0 | (v >> 18)));
    save(ls, int(0x80 | ((v >> 12) & 0x3F)));
    save(ls, int(0x80 | ((v >> 6) & 0x3F)));
    save(ls, int(0x80 | (v & 0x3F)));
  } else {
    luaX_lexerror(ls, "escape sequence too large", TK_STRING);
  }
}

// Takes one to three digits, so "\1234" is character 123 and then a plain '4'. The caller has
// checked the first digit; at most 999 is reached before the range test.
void read_decimal_escape(LexerState* ls) {
  int c = 0;
  int i = 0;
  do {
    c = 10 * c + (ls->current - '0');
    next(ls);
  } while (++i < 3 && lisdigit(ls->current));
  if (c > 255) luaX_lexerror(ls, "escape sequence too large", TK_STRING);
  save(ls, c);
}

void read_string(LexerState* ls, int del, SemInfo* seminfo) {
  save_and_next(ls); // keep the delimiter for messages
  while (ls->current != del) {
    switch (ls->current) {
    case EOZ: luaX_lexerror(ls, "unfinished string", TK_EOS);
    case '\n':
    // A raw newline ends the string in error; only a newline after a backslash may continue it.
    case '\r': luaX_lexerror(ls, "unfinished string", TK_STRING);
    case '\\': {
      next(ls); // the backslash is not kept
      int c;
      switch (ls->current) {
      case 'a': c = '\a'; break;
      case 'b': c = '\b'; break;
      case 'f': c = '\f'; break;
      case 'n': c = '\n'; break;
      case 'r': c = '\r'; break;
      case 't': c = '\t'; break;
      case 'v': c = '\v'; break;
      case '\n':
      case '\r':
        save(ls, '\n');
        inclinenumber(ls);
        // inclinenumber has already moved past the line end, so the shared save and next below
        // must be skipped.
        continue;
      case EOZ: continue; // "unfinished string" on the next round
      case 'x': read_hex_escape(ls); continue;
      case 'u': read_unicode_escape(ls); continue;
      case '$':
        // Only double quotes split; in single quotes the escape yields a plain '$'.
        if (del == '"') {
          // An embedded expression: the text so far is a string, ".." and
          // the expression's tokens follow; a backslash resumes the string.
          next(ls);
          // No closing delimiter has been read, so only the opening one is cut: for "a\$ the
          // buffer holds two characters and the string is "a".
          seminfo->ts = luaX_newstring(ls, ls->buff->buffer + 1, ls->buff->n - 1);
          ls->pendingConcat = true;
          ls->pendingInterpolations++;
          return;
        }
        c = '$';
        break;
      default:
        if (lisdigit(ls->current)) read_decimal_escape(ls);
        else save_and_next(ls); // \\, \", \' and any other character
        continue;
      }
      save(ls, c);
      next(ls);
      continue;
    }
    default: save_and_next(ls);
    }
  }
  save_and_next(ls); // the closing delimiter
  seminfo->ts = luaX_newstring(ls, ls->buff->buffer + 1, ls->buff->n - 2);
}

void skip_line(LexerState* ls) {
  while (!currIsNewline(ls) && ls->current != EOZ) next(ls);
}

void skip_block_comment(LexerState* ls) {
  next(ls); // the '*' of "/*"
  for (;;) {
    if (ls->current == EOZ) luaX_lexerror(ls, "unterminated long comment", TK_EOS);
    if (ls->current == '*') {
      next(ls);
      if (ls->current == '/') {
        next(ls);
        return;
      }
    } else if (currIsNewline(ls)) {
      inclinenumber(ls);
    } else {
      next(ls);
    }
  }
}

// Reads one token, looping over blanks and comments. Single characters are returned as their own
// code, which stays below FIRST_RESERVED.
int llex(LexerState* ls, SemInfo* seminfo) {
  luaZ_resetbuffer(ls->buff);
  for (;;) {
    switch (ls->current) {
    case '\n':
    case '\r': inclinenumber(ls); continue;
    case '-':
      next(ls);
      if (ls->current != '-') return '-';
      next(ls);
      if (ls->current == '[') {
        int sep = skip_sep(ls);
        // skip_sep has saved its characters; they are dropped so that they don't count as token
        // text. A negative level makes this a plain line comment.
        luaZ_resetbuffer(ls->buff);
        if (sep >= 0) {
          read_long_string(ls, nullptr, sep);
          luaZ_resetbuffer(ls->buff);
          continue;
        }
      }
      skip_line(ls);
      continue;
    case '/':
      next(ls);
      if (ls->current == '/') {
        skip_line(ls);
        continue;
      }
      if (ls->current == '*') {
        skip_block_comment(ls);
        continue;
      }
      return '/';
    case '[': {
      int sep = skip_sep(ls);
      if (sep >= 0) {
        read_long_string(ls, seminfo, sep);
        return TK_STRING;
      }
      // A lone "[" is a token of its own, but "[=" without a second bracket is an error.
      if (sep == -1) return '[';
      luaX_lexerror(ls, "invalid long string delimiter", TK_STRING);
    }
    case '=':
      next(ls);
      if (ls->current != '=') return '=';
      next(ls);
      return TK_EQ;
    case '<':
      next(ls);
      if (ls->current == '=') {
        next(ls);
        return TK_LE;
      }
      if (ls->current == '<') {
        next(ls);
        return TK_SHL;
      }
      return '<';
    case '>':
      next(ls);
      if (ls->current == '=') {
        next(ls);
        return TK_GE;
      }
      if (ls->current == '>') {
        next(ls);
        return TK_SHR;
      }
      return '>';
    case '~':
    case '!':
      next(ls);
      // A lone '!' gives the same token as '~', just as "!=" gives the same as "~=".
      if (ls->current != '=') return '~';
      next(ls);
      return TK_NE;
    case '^':
      next(ls);
      if (ls->current != '^') return '^';
      next(ls);
      return TK_XOR;
    case '"':
    case '\'': read_string(ls, ls->current, seminfo); return TK_STRING;
    case '.':
      // The dot is saved first because it may begin a number such as ".5", whose text must be
      // whole for the conversion.
      save_and_next(ls);
      if (check_next(ls, ".")) return check_next(ls, ".") ? TK_DOTS : TK_CONCAT;
      if (!lisdigit(ls->current)) return '.';
      read_numeral(ls, seminfo);
      return TK_NUMBER;
    // Digits directly after the sign travel in seminfo->r: "$12" gives 12, and a bare "$" gives 0.
    case '$': {
      next(ls);
      uint32_t value = 0;
      while (lisdigit(ls->current)) {
        value = value * 10 + uint32_t(ls->current - '0');
        next(ls);
      }
      seminfo->r = lua_Number(value);
      return '$';
    }
    case '\\':
      if (ls->pendingInterpolations > 0) {
        // The embedded expression ends; the string resumes after the
        // backslash as if it began with a double quote.
        ls->pendingInterpolations--;
        // Overwrites the backslash instead of reading on, so the next call enters read_string,
        // which consumes it as the opening delimiter. "a\$b\c" thus yields "a", .., b, .., "c".
        ls->current = '"';
        return TK_CONCAT;
      }
      next(ls);
      return '\\';
    case EOZ: return TK_EOS;
    default:
      if (lisspace(ls->current)) {
        next(ls);
        continue;
      }
      if (lisdigit(ls->current)) {
        read_numeral(ls, seminfo);
        return TK_NUMBER;
      }
      if (lisalpha(ls->current) || ls->current == '_') {
        do save_and_next(ls);
        while (lisalnum(ls->current) || ls->current == '_');
        StringObject* ts = luaX_newstring(ls, ls->buff->buffer, ls->buff->n);
        // For "end", index 6, the mark is 7 and the token 7 - 1 + 257 = 263, TK_END. Reserved
        // words leave seminfo unset.
        if (ts->reserved > 0) return ts->reserved - 1 + FIRST_RESERVED;
        seminfo->ts = ts;
        return TK_NAME;
      }
      int c = ls->current;
      next(ls);
      return c;
    }
  }
}

} // namespace

// ls->buff must already point to a buffer. fs starts out null, and luaX_newstring reads through
// it, so it has to be set before the first name or string.
void luaX_setinput(lua_State* L, LexerState* ls, SourceStream* z, StringObject* source) {
  ls->L = L;
  ls->lookahead.token = TK_EOS;
  ls->z = z;
  ls->fs = nullptr;
  ls->linenumber = 1;
  ls->lastline = 1;
  ls->source = source;
  ls->pendingInterpolations = 0;
  ls->pendingConcat = false;
  // Gives save a nonzero size to double.
  luaZ_resizebuffer(L, ls->buff, LUA_MINBUFFER);
  // Loads the first character, which llex expects to find current; the stream must be set by then.
  next(ls);
}

StringObject* luaX_newstring(LexerState* ls, const char* str, size_t l) {
  lua_State* L = ls->L;
  StringObject* ts = luaS_newlstr(L, str, l);
  TaggedValue* o = luaH_setstr(L, ls->fs->h, ts);
  // The string is a key of the function's table before the collector may run; checking earlier
  // could free it while nothing refers to it. A string seen before is already held and needs
  // neither step.
  if (ttisnil(o)) {
    setbvalue(o, 1);
    luaC_checkGC(L);
  }
  return ts;
}

void luaX_next(LexerState* ls) {
  // Taken before the new token is read, since reading may cross lines.
  ls->lastline = ls->linenumber;
  // TK_EOS marks an empty lookahead slot. A real end of input held there is simply read again, as
  // llex does not move past EOZ. The slot goes before pendingConcat, because a split string read
  // ahead must come out before its "..".
  if (ls->lookahead.token != TK_EOS) {
    ls->t = ls->lookahead;
    ls->lookahead.token = TK_EOS;
  } else if (ls->pendingConcat) {
    ls->pendingConcat = false;
    ls->t.token = TK_CONCAT;
  } else {
    ls->t.token = llex(ls, &ls->t.seminfo);
  }
}

// Overwrites the slot, so it must be empty: a second call without luaX_next between them would
// lose a token.
void luaX_lookahead(LexerState* ls) {
  if (ls->pendingConcat) {
    ls->pendingConcat = false;
    ls->lookahead.token = TK_CONCAT;
  } else {
    ls->lookahead.token = llex(ls, &ls->lookahead.seminfo);
  }
}

const char* luaX_token2str(LexerState* ls, int token) {
  if (token < FIRST_RESERVED) {
    // Control characters are shown by number, for example "char(7)", to keep messages readable.
    return liscntrl(token) ? luaO_pushfstring(ls->L, "char(%d)", token)
                           : luaO_pushfstring(ls->L, "%c", token);
  }
  return luaX_tokens[token - FIRST_RESERVED];
}

void luaX_lexerror(LexerState* ls, const char* msg, int token) {
  char buff[LUA_IDSIZE_LEX];
  luaO_chunkid(buff, ls->source->data(), LUA_IDSIZE_LEX);
  msg = luaO_pushfstring(ls->L, "%s:%d: %s", buff, ls->linenumber, msg);
  // Token 0 leaves out the "near" part. The throw takes whichever message was pushed last.
  if (token) luaO_pushfstring(ls->L, "%s near '%s'", msg, txtToken(ls, token));
  luaD_throw(ls->L, LUA_ERRSYNTAX);
}

void luaX_syntaxerror(LexerState* ls, const char* msg) { luaX_lexerror(ls, msg, ls->t.token); }
