// The string library and its pattern matcher.
//
// The matcher recurses only where it must be able to go back (quantifiers,
// optional items, captures), at most kMaxMatchDepth levels deep, and charges
// every step to the count hook, so neither a deep nor a slow pattern can get
// past the host's stack or instruction budget.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "blua/ldo.h"
#include "blua/lauxlib.h"
#include "blua/lmem.h"
#include "blua/lstate.h"

namespace {

// --- character classes of the C locale --------------------------------------

bool isLower(int c) { return c >= 'a' && c <= 'z'; }
bool isUpper(int c) { return c >= 'A' && c <= 'Z'; }
// Covers codes 33 to 126 except letters and digits, so the space, control codes and every byte
// from 127 up are left out.
bool isPunct(int c) { return c > 32 && c < 127 && !lisalnum(c); }
int toLower(int c) { return isUpper(c) ? c - 'A' + 'a' : c; }
int toUpper(int c) { return isLower(c) ? c - 'a' + 'A' : c; }

// A relative string position: negative counts from the end, and nothing
// goes below 0.
int64_t posrelat(int64_t pos, size_t len) {
  // With a length of 5, -2 becomes 4, the second byte from the end, while -7 becomes -1 and is
  // then raised to 0. Callers must treat 0 as lying before the first byte.
  if (pos < 0) pos += int64_t(len) + 1;
  return pos >= 0 ? pos : 0;
}

// --- simple functions -------------------------------------------------------

int str_len(lua_State* L) {
  size_t l;
  luaL_checklstring(L, 1, &l);
  lua_pushnumber(L, lua_Number(l));
  return 1;
}

int str_sub(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  int64_t start = posrelat(luaL_checknumber(L, 2), l);
  int64_t end = posrelat(luaL_optnumber(L, 3, -1), l);
  // Positions are clamped only after both are resolved. For "hello" with -3 and 10, start is 3 and
  // end drops from 10 to 5, which gives "llo". A range that ends up reversed yields the empty
  // string, not an error.
  if (start < 1) start = 1;
  if (end > int64_t(l)) end = int64_t(l);
  if (start <= end) lua_pushlstring(L, s + start - 1, size_t(end - start + 1));
  else lua_pushlstring(L, "", 0);
  return 1;
}

int str_reverse(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  while (l--) luaL_addchar(&b, s[l]);
  luaL_pushresult(&b);
  return 1;
}

// Builds a new string by passing each byte through map. The cast to unsigned char hands bytes
// above 127 over as 128 to 255, never negative; toLower and toUpper return those unchanged.
int mapBytes(lua_State* L, int (*map)(int)) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (size_t i = 0; i < l; i++) luaL_addchar(&b, char(map(static_cast<unsigned char>(s[i]))));
  luaL_pushresult(&b);
  return 1;
}

int str_lower(lua_State* L) { return mapBytes(L, toLower); }
int str_upper(lua_State* L) { return mapBytes(L, toUpper); }

int str_rep(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  lua_Number n = luaL_checknumber(L, 2);
  // Returning here also guarantees that n is positive below, so the overflow test neither divides
  // by zero nor converts a negative count to size_t.
  if (n <= 0 || l == 0) {
    lua_pushlstring(L, "", 0);
    return 1;
  }
  // Dividing the limit by n avoids computing l * n, which could itself wrap around.
  if (l > (SIZE_MAX / 2) / size_t(n)) luaM_toobig(L);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  while (n-- > 0) {
    // Each copy is charged separately, so a huge count with a short string still reaches the count
    // hook while the loop runs.
    luaD_charge(L, 1);
    luaL_addlstring(&b, s, l);
  }
  luaL_pushresult(&b);
  return 1;
}

int str_byte(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  // The end defaults to the resolved start, so a call with no positions returns just the first
  // byte. On an empty string the end is clamped to 0, below the start of 1, and there are no
  // results.
  int64_t posi = posrelat(luaL_optnumber(L, 2, 1), l);
  int64_t pose = posrelat(luaL_optnumber(L, 3, lua_Number(posi)), l);
  if (posi <= 0) posi = 1;
  if (pose > int64_t(l)) pose = int64_t(l);
  if (posi > pose) return 0;
  int64_t n = pose - posi + 1;
  // Must come before the casts of n to int below. Every byte becomes a result of its own, hence
  // the request for n stack slots.
  if (n >= INT_MAX) luaL_error(L, "string slice too long");
  luaL_checkstack(L, int(n), "string slice too long");
  for (int64_t i = 0; i < n; i++) lua_pushnumber(L, static_cast<unsigned char>(s[posi + i - 1]));
  return int(n);
}

int str_char(lua_State* L) {
  int n = lua_gettop(L);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; i++) {
    lua_Number c = luaL_checknumber(L, i);
    // The range is checked before the conversion to char, so no value is silently cut down to its
    // low byte. Zero is accepted.
    luaL_argcheck(L, c >= 0 && c <= 255, i, "invalid value");
    luaL_addchar(&b, char(c));
  }
  luaL_pushresult(&b);
  return 1;
}

int str_gfind(lua_State* L) { return luaL_error(L, "'string.gfind' was renamed to 'string.gmatch'"); }

// --- pattern matching -------------------------------------------------------

constexpr int kMaxCaptures = 32;
constexpr int kMaxMatchDepth = 200;
constexpr char kEscape = '%';
constexpr char kSpecials[] = "^$*+?.([%-";
// Both markers are negative, so they can share the len field with real lengths, which are zero or
// more.
constexpr ptrdiff_t CAP_UNFINISHED = -1;
constexpr ptrdiff_t CAP_POSITION = -2;

// The state of one match, passed through all the matcher's functions. It holds plain pointers into
// the subject and the pattern, so both strings must stay reachable from Lua for as long as it is
// in use.
struct MatchState {
  const char* src_init; // the subject
  const char* src_end;  // its end
  const char* p_end;    // the pattern's end
  lua_State* L;
  int depth; // levels of recursion still allowed
  int level; // captures open or closed so far
  // Only the entries below level mean anything. A len is a real length, CAP_UNFINISHED between '('
  // and its ')', or CAP_POSITION for '()', which records a place and no text.
  struct {
    const char* init;
    ptrdiff_t len;
  } capture[kMaxCaptures];
};

// Turns the digit of a back-reference into an index: '1' gives 0. '0' gives -1 and is refused, and
// so is a capture that is still open, since its length is not known yet.
int check_capture(MatchState* ms, int l) {
  l -= '1';
  if (l < 0 || l >= ms->level || ms->capture[l].len == CAP_UNFINISHED)
    return luaL_error(ms->L, "invalid capture index");
  return l;
}

int capture_to_close(MatchState* ms) {
  int level = ms->level;
  // Searches from the newest capture down, so that a ')' closes the innermost open one. In
  // "((a)b)" the first ')' closes capture 1 and the second closes capture 0.
  for (level--; level >= 0; level--)
    if (ms->capture[level].len == CAP_UNFINISHED) return level;
  return luaL_error(ms->L, "invalid pattern capture");
}

// The end of the single-character class starting at p.
const char* class_end(MatchState* ms, const char* p) {
  // Needs p to be inside the pattern. Reading one character at p_end is still fine, because Lua
  // strings end in a zero byte, which matches none of the special cases.
  switch (*p++) {
  case kEscape:
    if (p >= ms->p_end) luaL_error(ms->L, "malformed pattern (ends with '%%')");
    return p + 1;
  case '[':
    if (*p == '^') p++;
    // The body runs before the first test for ']', so a ']' right after '[' or '[^' is a member of
    // the set: "[]]" is a complete set holding just ']'.
    do { // look for a ']'
      if (p >= ms->p_end) luaL_error(ms->L, "malformed pattern (missing ']')");
      if (*(p++) == kEscape && p < ms->p_end) p++; // skip escapes such as '%]'
    } while (*p != ']');
    return p + 1;
  default: return p;
  }
}

bool match_class(int c, int cl) {
  bool res;
  // The letter's lower case picks the class and its upper case inverts the result. Any other
  // character after the escape stands for itself, and that case returns early so that it is never
  // inverted.
  switch (toLower(cl)) {
  case 'a': res = lisalpha(c); break;
  case 'c': res = liscntrl(c); break;
  case 'd': res = lisdigit(c); break;
  case 'l': res = isLower(c); break;
  case 'p': res = isPunct(c); break;
  case 's': res = lisspace(c); break;
  case 'u': res = isUpper(c); break;
  case 'w': res = lisalnum(c); break;
  case 'x': res = lisxdigit(c); break;
  case 'z': res = (c == 0); break;
  default: return cl == c;
  }
  return isUpper(cl) ? !res : res;
}

// p points at the '[' of a set whose ']' is at ec.
bool matchbracketclass(int c, const char* p, const char* ec) {
  bool sig = true;
  if (*(p + 1) == '^') {
    sig = false;
    p++;
  }
  // Members are tried in the order escape, range, single character. A '-' makes a range only with
  // a character on both sides: in "[a-]" p + 2 equals ec, so 'a' and '-' are both ordinary
  // members.
  while (++p < ec) {
    if (*p == kEscape) {
      p++;
      if (match_class(c, static_cast<unsigned char>(*p))) return sig;
    } else if (*(p + 1) == '-' && p + 2 < ec) {
      p += 2;
      if (static_cast<unsigned char>(*(p - 2)) <= c && c <= static_cast<unsigned char>(*p)) return sig;
    } else if (static_cast<unsigned char>(*p) == c) {
      return sig;
    }
  }
  return !sig;
}

// Tests one byte against the item between p and ep and does not look at the subject's end. Callers
// must first make sure that there is a byte to read.
bool singlematch(int c, const char* p, const char* ep) {
  switch (*p) {
  case '.': return true;
  case kEscape: return match_class(c, static_cast<unsigned char>(*(p + 1)));
  case '[': return matchbracketclass(c, p, ep - 1);
  default: return static_cast<unsigned char>(*p) == c;
  }
}

// Declared ahead because the matcher is mutually recursive: do_match calls the helpers below, and
// they go back into it through match_deeper for the rest of the pattern.
const char* do_match(MatchState* ms, const char* s, const char* p);

// One level deeper into the matcher; "pattern too complex" past the bound.
const char* match_deeper(MatchState* ms, const char* s, const char* p) {
  // The test uses the value from before the decrement, so 200 nested levels pass and the next one
  // raises the error. Each level is given back on return, so depth limits nesting and not the
  // number of attempts.
  if (ms->depth-- == 0) luaL_error(ms->L, "pattern too complex");
  const char* res = do_match(ms, s, p);
  ms->depth++;
  return res;
}

// Here p points at the two delimiters, not at the '%b'. The result is the position after the
// closing delimiter that balances the first one, or null if the subject ends before that.
const char* matchbalance(MatchState* ms, const char* s, const char* p) {
  if (p + 1 >= ms->p_end) luaL_error(ms->L, "unbalanced pattern");
  if (s >= ms->src_end || *s != *p) return nullptr;
  char b = *p, e = *(p + 1);
  int cont = 1;
  while (++s < ms->src_end) {
    luaD_charge(ms->L, 1);
    // The closer is tested before the opener so that both may be the same character: with '|' for
    // both, "|x|" ends at the second bar instead of nesting deeper.
    if (*s == e) {
      if (--cont == 0) return s + 1;
    } else if (*s == b) {
      cont++;
    }
  }
  return nullptr;
}

// First counts how many bytes the item can take, then gives them back one at a time until the rest
// of the pattern matches. For "a*ab" on "aaab" the run is 3, which leaves no 'a' for the rest;
// with 2 the match succeeds.
const char* max_expand(MatchState* ms, const char* s, const char* p, const char* ep) {
  ptrdiff_t i = 0;
  while (s + i < ms->src_end && singlematch(static_cast<unsigned char>(s[i]), p, ep)) {
    luaD_charge(ms->L, 1);
    i++;
  }
  while (i >= 0) { // try with the longest run first
    const char* res = match_deeper(ms, s + i, ep + 1);
    if (res) return res;
    i--;
  }
  return nullptr;
}

// The mirror image of max_expand: tries the rest of the pattern first and takes one more byte only
// when that fails, so the shortest run wins. The steps are charged in do_match, which each round
// enters.
const char* min_expand(MatchState* ms, const char* s, const char* p, const char* ep) {
  for (;;) {
    const char* res = match_deeper(ms, s, ep + 1);
    if (res) return res;
    if (s < ms->src_end && singlematch(static_cast<unsigned char>(*s), p, ep)) s++;
    else return nullptr;
  }
}

const char* start_capture(MatchState* ms, const char* s, const char* p, ptrdiff_t what) {
  if (ms->level >= kMaxCaptures) luaL_error(ms->L, "too many captures");
  ms->capture[ms->level].init = s;
  ms->capture[ms->level].len = what;
  ms->level++;
  // The rest of the pattern is matched inside this call, so a failure can drop the capture before
  // an earlier choice is tried again. On success the entry stays for push_captures.
  const char* res = match_deeper(ms, s, p);
  if (!res) ms->level--; // undo the capture
  return res;
}

const char* end_capture(MatchState* ms, const char* s, const char* p) {
  int l = capture_to_close(ms);
  ms->capture[l].len = s - ms->capture[l].init;
  const char* res = match_deeper(ms, s, p);
  // Reopening matters when an earlier quantifier then retries with a different length: the next
  // ')' has to find this capture open again.
  if (!res) ms->capture[l].len = CAP_UNFINISHED; // undo the close
  return res;
}

const char* match_capture(MatchState* ms, const char* s, int l) {
  l = check_capture(ms, l);
  size_t len = size_t(ms->capture[l].len);
  // The length is compared first, so memcmp stays within the subject. A position capture's -2
  // turns into a huge size_t and therefore never matches.
  if (size_t(ms->src_end - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0) return s + len;
  return nullptr;
}

// Returns the end of the match, or null. Items that need no way back just advance s and p and
// loop. Captures and repeated items return a helper's result directly, because the helper has
// already matched the whole remaining pattern.
const char* do_match(MatchState* ms, const char* s, const char* p) {
  for (;;) {
    luaD_charge(ms->L, 1);
    // Running out of pattern is success, whatever is left of the subject; only a final '$' demands
    // its end.
    if (p == ms->p_end) return s;
    switch (*p) {
    case '(':
      if (*(p + 1) == ')') return start_capture(ms, s, p + 2, CAP_POSITION);
      return start_capture(ms, s, p + 1, CAP_UNFINISHED);
    case ')': return end_capture(ms, s, p + 1);
    case kEscape:
      switch (*(p + 1)) {
      case 'b':
        s = matchbalance(ms, s, p + 2);
        if (!s) return nullptr;
        // Skips the four characters of the item: '%', 'b' and the two delimiters.
        p += 4;
        continue;
      case 'f': {
        p += 2;
        if (*p != '[') luaL_error(ms->L, "missing '[' after '%%f' in pattern");
        const char* ep = class_end(ms, p);
        // A frontier consumes nothing: it holds where the previous byte is outside the set and the
        // current one is inside. Both ends of the subject count as a zero byte, so "%f[%a]" can
        // match at the very first letter.
        int previous = (s == ms->src_init) ? 0 : static_cast<unsigned char>(*(s - 1));
        int current = s < ms->src_end ? static_cast<unsigned char>(*s) : 0;
        if (matchbracketclass(previous, p, ep - 1) || !matchbracketclass(current, p, ep - 1)) return nullptr;
        p = ep;
        continue;
      }
      default:
        if (lisdigit(static_cast<unsigned char>(*(p + 1)))) {
          s = match_capture(ms, s, static_cast<unsigned char>(*(p + 1)));
          if (!s) return nullptr;
          p += 2;
          continue;
        }
        break; // an escaped character class
      }
      break;
    case '$':
      if (p + 1 == ms->p_end) return (s == ms->src_end) ? s : nullptr;
      break; // a '$' inside the pattern is an ordinary character
    default: break;
    }
    // a single-character class, maybe with a quantifier
    const char* ep = class_end(ms, p);
    // At the subject's end m is false and *s is not tested. The match can still go on there,
    // because '?', '*' and '-' accept zero occurrences.
    bool m = s < ms->src_end && singlematch(static_cast<unsigned char>(*s), p, ep);
    // When the item is the last one, ep is p_end and this reads the pattern's terminating zero,
    // which leads to the default case.
    switch (*ep) {
    case '?': {
      if (m) {
        // Only the attempt that takes the byte needs a level of recursion. If it fails, the item
        // is skipped and the loop goes on at the current level.
        const char* res = match_deeper(ms, s + 1, ep + 1);
        if (res) return res;
      }
      p = ep + 1;
      continue;
    }
    case '*': return max_expand(ms, s, p, ep);
    // The one required occurrence is consumed here; what remains behaves exactly like '*'.
    case '+': return m ? max_expand(ms, s + 1, p, ep) : nullptr;
    case '-': return min_expand(ms, s, p, ep);
    default:
      if (!m) return nullptr;
      s++;
      p = ep;
      continue;
    }
  }
}

void prepstate(MatchState* ms, lua_State* L, const char* s, size_t ls, const char* p, size_t lp) {
  ms->L = L;
  ms->src_init = s;
  ms->src_end = s + ls;
  ms->p_end = p + lp;
  ms->depth = kMaxMatchDepth;
  ms->level = 0;
}

// Starts a match attempt at s; the result's end or null.
const char* try_match(MatchState* ms, const char* s, const char* p) {
  // A successful attempt leaves its captures in the state for the caller to push. Since str_gsub
  // goes on using the same state, they must be dropped before the next attempt.
  ms->level = 0;
  ms->depth = kMaxMatchDepth;
  return do_match(ms, s, p);
}

void push_onecapture(MatchState* ms, int i, const char* s, const char* e) {
  // Without any captures, index 0 means the whole match, which is why "%1" in a gsub replacement
  // works with a pattern that has no parentheses. Any other index past the last capture is an
  // error.
  if (i >= ms->level) {
    if (i == 0) lua_pushlstring(ms->L, s, size_t(e - s)); // the whole match
    else luaL_error(ms->L, "invalid capture index");
    return;
  }
  ptrdiff_t l = ms->capture[i].len;
  if (l == CAP_UNFINISHED) luaL_error(ms->L, "unfinished capture");
  if (l == CAP_POSITION) lua_pushnumber(ms->L, lua_Number(ms->capture[i].init - ms->src_init + 1));
  else lua_pushlstring(ms->L, ms->capture[i].init, size_t(l));
}

int push_captures(MatchState* ms, const char* s, const char* e) {
  // A null s tells this function not to supply the whole match. str_find_aux uses that for find,
  // which has already pushed the two positions and wants only explicit captures after them.
  int nlevels = (ms->level == 0 && s) ? 1 : ms->level;
  luaL_checkstack(ms->L, nlevels, "too many captures");
  for (int i = 0; i < nlevels; i++) push_onecapture(ms, i, s, e);
  return nlevels;
}

// --- find, match, gmatch, gsub ----------------------------------------------

bool hasSpecials(const char* p, size_t lp) {
  // The zero byte has to be excluded because strchr would find it as the terminator of kSpecials.
  for (size_t i = 0; i < lp; i++)
    if (p[i] != '\0' && std::strchr(kSpecials, p[i])) return true;
  return false;
}

const char* plainFind(const char* s, size_t ls, const char* p, size_t lp) {
  if (lp == 0) return s;
  if (lp > ls) return nullptr;
  // The last place where the pattern still fits: for 5 bytes and a pattern of 2 it is s + 3.
  // Keeping every candidate at or before it keeps the memcmp below inside the subject.
  const char* last = s + (ls - lp);
  while (s <= last) {
    const void* hit = std::memchr(s, *p, size_t(last - s) + 1);
    if (!hit) return nullptr;
    s = static_cast<const char*>(hit);
    if (std::memcmp(s + 1, p + 1, lp - 1) == 0) return s;
    s++;
  }
  return nullptr;
}

int str_find_aux(lua_State* L, bool find) {
  size_t ls, lp;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  int64_t init = posrelat(luaL_optnumber(L, 3, 1), ls) - 1;
  if (init < 0) init = 0;
  else if (init > int64_t(ls)) init = int64_t(ls);
  // The plain search serves only find, either on request through argument 4 or when the pattern
  // has nothing special in it. match goes through the matcher even for plain text.
  if (find && (lua_toboolean(L, 4) || !hasSpecials(p, lp))) {
    const char* hit = plainFind(s + init, ls - size_t(init), p, lp);
    if (hit) {
      lua_pushnumber(L, lua_Number(hit - s + 1));
      lua_pushnumber(L, lua_Number(hit - s + lp));
      return 2;
    }
  } else {
    MatchState ms;
    // The anchor is handled here and removed before prepstate computes the pattern's end. do_match
    // gives '^' no special meaning.
    bool anchor = lp > 0 && *p == '^';
    if (anchor) {
      p++;
      lp--;
    }
    prepstate(&ms, L, s, ls, p, lp);
    const char* s1 = s + init;
    // The end of the subject is tried as well, since a pattern can match there without consuming
    // anything: find("abc", "$") succeeds at s1 = s + 3 and returns 4 and 3. With an anchor the
    // loop runs once.
    do {
      const char* e = try_match(&ms, s1, p);
      if (e) {
        if (!find) return push_captures(&ms, s1, e);
        lua_pushnumber(L, lua_Number(s1 - s + 1));
        // e is a zero-based position just after the match, which is the same number as the
        // one-based position of its last byte.
        lua_pushnumber(L, lua_Number(e - s));
        return push_captures(&ms, nullptr, nullptr) + 2;
      }
    } while (s1++ < ms.src_end && !anchor);
  }
  lua_pushnil(L);
  return 1;
}

int str_find(lua_State* L) { return str_find_aux(L, true); }
int str_match(lua_State* L) { return str_find_aux(L, false); }

// The iterator that str_gmatch returns. Its upvalues are the subject, the pattern and the offset
// where the next search starts. It does not strip a leading '^', which therefore matches itself.
int gmatch_aux(lua_State* L) {
  size_t ls, lp;
  const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
  const char* p = lua_tolstring(L, lua_upvalueindex(2), &lp);
  MatchState ms;
  prepstate(&ms, L, s, ls, p, lp);
  for (const char* src = s + lua_tonumber(L, lua_upvalueindex(3)); src <= ms.src_end; src++) {
    const char* e = try_match(&ms, src, p);
    if (e) {
      lua_Number newstart = lua_Number(e - s);
      // Without this step an empty match would be found again forever. At the subject's end it
      // moves the offset past src_end, so the next call's loop does not run and the iteration
      // ends.
      if (e == src) newstart++; // an empty match moves on by one
      lua_pushnumber(L, newstart);
      lua_replace(L, lua_upvalueindex(3));
      return push_captures(&ms, src, e);
    }
  }
  return 0;
}

int str_gmatch(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  // Exactly two values must be on the stack here, so that together with the offset pushed next
  // they become the closure's three upvalues in the order gmatch_aux reads them.
  lua_settop(L, 2);
  lua_pushnumber(L, 0);
  lua_pushcclosure(L, gmatch_aux, 3);
  return 1;
}

void add_s(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
  size_t l;
  const char* news = lua_tolstring(ms->L, 3, &l);
  for (size_t i = 0; i < l; i++) {
    if (news[i] != kEscape) {
      luaL_addchar(b, news[i]);
      continue;
    }
    i++;
    if (i == l) { // a final escape stands for itself rather than the terminator
      luaL_addchar(b, kEscape);
    } else if (!lisdigit(static_cast<unsigned char>(news[i]))) {
      luaL_addchar(b, news[i]);
    } else if (news[i] == '0') {
      luaL_addlstring(b, s, size_t(e - s));
    } else {
      // "%1" maps to index 0. The capture is pushed on the stack and luaL_addvalue then moves it
      // into the buffer, which leaves the stack as it was.
      push_onecapture(ms, news[i] - '1', s, e);
      luaL_addvalue(b);
    }
  }
}

// Appends the replacement for the match from s to e. Except for the string case, which writes to
// the buffer itself, each path leaves exactly one value on the stack for the luaL_addvalue at the
// end.
void add_value(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
  lua_State* L = ms->L;
  switch (lua_type(L, 3)) {
  case LUA_TNUMBER:
  case LUA_TSTRING: add_s(ms, b, s, e); return;
  case LUA_TFUNCTION: {
    lua_pushvalue(L, 3);
    int n = push_captures(ms, s, e);
    lua_call(L, n, 1);
    break;
  }
  case LUA_TTABLE:
    // A table is looked up by the first capture only, or by the whole match if the pattern has
    // none; a function receives all the captures.
    push_onecapture(ms, 0, s, e);
    lua_gettable(L, 3);
    break;
  }
  if (!lua_toboolean(L, -1)) { // keep the original text
    lua_pop(L, 1);
    lua_pushlstring(L, s, size_t(e - s));
  } else if (!lua_isstring(L, -1)) {
    luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  }
  luaL_addvalue(b);
}

int str_gsub(lua_State* L) {
  size_t srcl, lp;
  const char* src = luaL_checklstring(L, 1, &srcl);
  const char* p = luaL_checklstring(L, 2, &lp);
  int tr = lua_type(L, 3);
  // The default is the largest number of matches possible, one before each byte and one at the
  // end: an empty pattern on "abc" matches 4 times.
  int64_t max_s = luaL_optnumber(L, 4, lua_Number(srcl + 1));
  bool anchor = lp > 0 && *p == '^';
  if (anchor) {
    p++;
    lp--;
  }
  luaL_argcheck(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                "string/function/table expected");
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  MatchState ms;
  prepstate(&ms, L, src, srcl, p, lp);
  int64_t n = 0;
  while (n < max_s) {
    const char* e = try_match(&ms, src, p);
    if (e) {
      n++;
      add_value(&ms, &b, src, e);
    }
    // Every round either advances src or leaves the loop, so it terminates. After an empty match
    // one byte is copied unchanged: gsub("abc", "", "-") gives "-a-b-c-". At the end of the
    // subject there is nothing to copy and the loop stops.
    if (e && e > src) src = e; // a non-empty match: go on after it
    else if (src < ms.src_end) luaL_addchar(&b, *src++);
    else break;
    if (anchor) break;
  }
  // Copies what was not scanned, for instance after max_s replacements or a single anchored
  // attempt.
  luaL_addlstring(&b, src, size_t(ms.src_end - src));
  luaL_pushresult(&b);
  lua_pushnumber(L, lua_Number(n));
  return 2;
}

// --- format -----------------------------------------------------------------

constexpr char kFlags[] = "-+ #0";
constexpr size_t kMaxItem = 512;  // one formatted item; width and precision keep within it
// The longest directive needs 15 bytes: '%', 5 flags, 2 digits of width, '.', 2 digits of
// precision, the conversion, the "ll" that addlenmod inserts, and the terminator.
constexpr size_t kMaxFormat = 20; // one item's directive

void addquoted(lua_State* L, luaL_Buffer* b, int arg) {
  size_t l;
  const char* s = luaL_checklstring(L, arg, &l);
  luaL_addchar(b, '"');
  for (size_t i = 0; i < l; i++) {
    // Writes text that Lua reads back as the same string. A newline becomes a backslash followed
    // by a real newline, and a zero byte gets all three digits so that a digit after it is not
    // taken as part of the escape.
    switch (s[i]) {
    case '"':
    case '\\':
    case '\n':
      luaL_addchar(b, '\\');
      luaL_addchar(b, s[i]);
      break;
    case '\r': luaL_addlstring(b, "\\r", 2); break;
    case '\0': luaL_addlstring(b, "\\000", 4); break;
    default: luaL_addchar(b, s[i]); break;
    }
  }
  luaL_addchar(b, '"');
}

// Copies one directive (flags, width, precision, conversion) into form as a
// printf directive; returns the position of its conversion character.
const char* scanformat(lua_State* L, const char* strfrmt, const char* end, char* form) {
  const char* p = strfrmt;
  while (p < end && *p != '\0' && std::strchr(kFlags, *p)) p++;
  // sizeof counts the terminator too, so it is 6 and up to 5 flag characters pass. This bound
  // keeps the copy below within form.
  if (size_t(p - strfrmt) >= sizeof(kFlags)) luaL_error(L, "invalid format (repeated flags)");
  if (lisdigit(static_cast<unsigned char>(*p))) p++; // width
  if (lisdigit(static_cast<unsigned char>(*p))) p++;
  if (*p == '.') {
    p++;
    if (lisdigit(static_cast<unsigned char>(*p))) p++; // precision
    if (lisdigit(static_cast<unsigned char>(*p))) p++;
  }
  // At most two digits were consumed for each number, so a digit still standing here means a third
  // one.
  if (lisdigit(static_cast<unsigned char>(*p))) luaL_error(L, "invalid format (width or precision too long)");
  *(form++) = '%';
  // The + 1 takes the conversion character along. If the format ends early, that is the
  // terminating zero, which formatItem then rejects as an invalid option.
  std::memcpy(form, strfrmt, size_t(p - strfrmt) + 1);
  form[p - strfrmt + 1] = '\0';
  return p;
}

// Inserts a length modifier before the conversion character.
void addlenmod(char* form, const char* lenmod) {
  // "%5d" with "ll" becomes "%5lld": the 'd' is saved, overwritten by the modifier and put back
  // after it. The buffer must have room for the extra characters.
  size_t l = std::strlen(form);
  char spec = form[l - 1];
  std::strcpy(form + l - 1, lenmod);
  size_t lm = std::strlen(lenmod);
  form[l - 1 + lm] = spec;
  form[l + lm] = '\0';
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// Formats one argument into buff and returns the number of bytes to append. The cases that write
// straight to the luaL_Buffer return 0, so the caller adds nothing more for them.
size_t formatItem(lua_State* L, luaL_Buffer* b, char conversion, char* form, int arg, char* buff) {
  int n = 0;
  switch (conversion) {
  case 'c': n = std::snprintf(buff, kMaxItem, form, int(luaL_checknumber(L, arg))); break;
  case 'd':
  case 'i':
    // The modifier has to agree with the long long passed to snprintf, because a variadic call
    // does not convert its arguments to fit the directive.
    addlenmod(form, "ll");
    n = std::snprintf(buff, kMaxItem, form, static_cast<long long>(luaL_checknumber(L, arg)));
    break;
  case 'o':
  case 'u':
  case 'x':
  case 'X':
    addlenmod(form, "ll");
    n = std::snprintf(buff, kMaxItem, form,
                      static_cast<unsigned long long>(static_cast<long long>(luaL_checknumber(L, arg))));
    break;
  case 'e':
  case 'E':
  case 'f':
  case 'g':
  // The number is taken as fixed point with 16 fractional bits: 65536 prints as 1.000000 with
  // "%f", and 32768 as 0.500000.
  case 'G': n = std::snprintf(buff, kMaxItem, form, double(luaL_checknumber(L, arg)) / 65536.0); break;
  case 'q': addquoted(L, b, arg); return 0;
  case 's': {
    size_t l;
    const char* s = luaL_checklstring(L, arg, &l);
    // A precision is at most 99 and shorter strings have at most 99 bytes, so only this case could
    // outgrow buff. A width has no effect here, since it cannot exceed 99 either.
    if (!std::strchr(form, '.') && l >= 100) {
      lua_pushvalue(L, arg); // no precision and long: the whole string as it is
      luaL_addvalue(b);
      return 0;
    }
    n = std::snprintf(buff, kMaxItem, form, s);
    break;
  }
  default: luaL_error(L, "invalid option '%%%c' to 'format'", conversion);
  }
  // snprintf returns the length the full text would have had, so the result is cut to what buff
  // really holds. Using this count instead of strlen keeps the zero byte that "%c" writes for 0.
  return n < 0 ? 0 : size_t(n) < kMaxItem ? size_t(n) : kMaxItem - 1;
}
#pragma GCC diagnostic pop

int str_format(lua_State* L) {
  int arg = 1;
  size_t sfl;
  const char* strfrmt = luaL_checklstring(L, arg, &sfl);
  const char* strfrmt_end = strfrmt + sfl;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  while (strfrmt < strfrmt_end) {
    if (*strfrmt != '%') {
      luaL_addchar(&b, *strfrmt++);
    } else if (*++strfrmt == '%') {
      luaL_addchar(&b, *strfrmt++);
    } else {
      char form[kMaxFormat];
      char buff[kMaxItem];
      // Advances once per directive and not for "%%", so the first directive takes argument 2, the
      // one after the format string.
      arg++;
      strfrmt = scanformat(L, strfrmt, strfrmt_end, form);
      char conversion = *strfrmt++;
      size_t n = formatItem(L, &b, conversion, form, arg, buff);
      luaL_addlstring(&b, buff, n);
    }
  }
  luaL_pushresult(&b);
  return 1;
}

const luaL_Reg strlib[] = {{"byte", str_byte},     {"char", str_char},   {"find", str_find},
                           {"format", str_format}, {"gfind", str_gfind}, {"gmatch", str_gmatch},
                           {"gsub", str_gsub},     {"len", str_len},     {"lower", str_lower},
                           {"match", str_match},   {"rep", str_rep},     {"reverse", str_reverse},
                           {"sub", str_sub},       {"upper", str_upper}, {nullptr, nullptr}};

// Strings get a metatable whose __index is the library, so s:f() works.
void createmetatable(lua_State* L) {
  // Expects the library table on top of the stack and leaves it there. Values of the string type
  // share one metatable, so setting it through a single string is enough for all of them.
  lua_createtable(L, 0, 1);
  lua_pushlstring(L, "", 0);
  lua_pushvalue(L, -2);
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
  // The stack now holds the library and the metatable, so -2 is the library; the copy pushed here
  // is consumed by lua_setfield.
  lua_pushvalue(L, -2);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
}

} // namespace

int luaopen_string(lua_State* L) {
  // Leaves the library table on the stack, where createmetatable needs it and from where it is
  // returned as the one result.
  luaL_register(L, "string", strlib);
  createmetatable(L);
  return 1;
}
