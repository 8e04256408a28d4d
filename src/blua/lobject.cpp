/*
 * Holds the value helpers the rest of the core shares: raw equality, integer logarithms, size
 * hints, text-to-number conversion, chunk names and formatted messages. Number text is read as
 * decimal first and, if that pass stops at an x, read again as hexadecimal; the 64-bit result is
 * then cut down to a lua_Number. A message is formatted twice, once to measure it and once to
 * write it, and then becomes a string on the state's stack. No function keeps state between calls.
 */
#include "blua/lobject.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "blua/ldo.h"
#include "blua/lmem.h"
#include "blua/lstate.h"
#include "blua/lstring.h"

const TaggedValue luaO_nilobject_ = {{nullptr}, LUA_TNIL};

bool luaO_rawequalObj(const TaggedValue* a, const TaggedValue* b) {
  if (ttype(a) != ttype(b)) return false;
  switch (ttype(a)) {
  case LUA_TNIL: return true;
  case LUA_TNUMBER: return nvalue(a) == nvalue(b);
  case LUA_TBOOLEAN: return bvalue(a) == bvalue(b);
  case LUA_TLIGHTUSERDATA: return pvalue(a) == pvalue(b);
  // Strings land here too, so two of them are equal only when they are one object, which relies on
  // equal strings being shared.
  default: return gcvalue(a) == gcvalue(b);
  }
}

namespace {

struct ByteLog2 {
  lu_byte value[256];
  constexpr ByteLog2() : value{} {
    // Entries 0 and 1 stay 0 and each later one is its half's plus one: value[2] = 1, value[5] =
    // value[2] + 1 = 2, value[255] = 7.
    for (int i = 2; i < 256; i++) value[i] = lu_byte(value[i / 2] + 1);
  }
};
constexpr ByteLog2 log2Table;

} // namespace

int luaO_log2(unsigned int x) {
  if (x == 0) return -1;
  int l = 0;
  // Each round strips eight bits: 1000 becomes 3 with l = 8, and the table's 1 for 3 gives 9.
  while (x >= 256) {
    l += 8;
    x >>= 8;
  }
  return l + log2Table.value[x];
}

int luaO_int2fb(unsigned int x) {
  int e = 0;
  while (x >= 16) {
    // Halving rounds up, so 17 becomes 9 with e = 1. That is encoded as (2 << 3) | 1 = 17, which
    // luaO_fb2int expands to 9 << 1 = 18.
    x = (x + 1) >> 1;
    e++;
  }
  if (x < 8) return int(x);
  return ((e + 1) << 3) | (int(x) - 8);
}

int luaO_fb2int(int x) {
  int e = (x >> 3) & 31;
  if (e == 0) return x;
  return ((x & 7) + 8) << (e - 1);
}

lua_Number luai_numpow(lua_Number a, lua_Number b) {
  // Single precision keeps 24 significant bits, so large results are rounded: 3^19 is 1162261467
  // but comes out as 1162261504.
  float f = static_cast<float>(std::pow(double(a), double(b)));
  // The upper bound is exclusive because 2147483648.0f is exactly 2^31, one past the largest int.
  // The cast below would be undefined for a value outside this range.
  if (!(f >= -2147483648.0f && f < 2147483648.0f)) return INT32_MIN; // NaN too
  return static_cast<lua_Number>(f);
}

namespace {

// Setting bit 0x20 folds upper case to lower, so 'B' and 'b' both give 11; c must already be a
// hexadecimal digit.
int hexvalue(int c) { return lisdigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// strtol(s, &end, 10) of the C locale: saturates at the 64-bit limits.
int64_t parseDecimal(const char* s, const char** end) {
  const char* p = s;
  while (lisspace(static_cast<unsigned char>(*p))) p++;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!lisdigit(static_cast<unsigned char>(*p))) {
    *end = s; // nothing converted
    return 0;
  }
  uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
  uint64_t value = 0;
  bool overflow = false;
  for (; lisdigit(static_cast<unsigned char>(*p)); p++) {
    unsigned digit = unsigned(*p - '0');
    // Testing before the multiplication keeps value * 10 + digit within limit. After an overflow
    // the loop goes on, so that end still lands behind the last digit.
    if (value > (limit - digit) / 10) overflow = true;
    else value = value * 10 + digit;
  }
  *end = p;
  if (overflow) return negative ? INT64_MIN : INT64_MAX;
  return negative ? int64_t(0 - value) : int64_t(value);
}

// strtoul(s, &end, 16) of the C locale: an optional sign and "0x"; saturates.
uint64_t parseHex(const char* s, const char** end) {
  const char* p = s;
  while (lisspace(static_cast<unsigned char>(*p))) p++;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // The prefix is skipped only when a digit follows it; for "0x" alone the pass reads the 0 and
  // stops at the x.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && lisxdigit(static_cast<unsigned char>(p[2]))) p += 2;
  if (!lisxdigit(static_cast<unsigned char>(*p))) {
    *end = s;
    return 0;
  }
  uint64_t value = 0;
  bool overflow = false;
  for (; lisxdigit(static_cast<unsigned char>(*p)); p++) {
    if (value > (UINT64_MAX >> 4)) overflow = true;
    else value = (value << 4) | unsigned(hexvalue(static_cast<unsigned char>(*p)));
  }
  *end = p;
  if (overflow) return UINT64_MAX;
  return negative ? 0 - value : value;
}

} // namespace

int luaO_str2d(const char* s, lua_Number* result) {
  const char* end;
  uint64_t value = uint64_t(parseDecimal(s, &end));
  if (end == s) return 0;
  // For "0x10" the decimal pass stops behind the 0, so the hexadecimal pass starts again from s,
  // not from end.
  if (*end == 'x' || *end == 'X') value = parseHex(s, &end);
  while (lisspace(static_cast<unsigned char>(*end))) end++;
  if (*end != '\0') return 0;
  *result = static_cast<lua_Number>(static_cast<uint32_t>(value));
  return 1;
}

void luaO_chunkid(char* out, const char* source, size_t bufflen) {
  if (*source == '=') {
    std::strncpy(out, source + 1, bufflen);
    // strncpy writes no NUL when the name fills the buffer.
    out[bufflen - 1] = '\0';
    return;
  }
  if (*source == '@') {
    source++;
    size_t room = bufflen - 8;
    size_t l = std::strlen(source);
    out[0] = '\0';
    if (l > room) {
      source += l - room;
      std::strcat(out, "...");
    }
    std::strcat(out, source);
    return;
  }
  size_t len = std::strcspn(source, "\n\r"); // the first line only
  // The fixed text needs 15 bytes: 9 to open, 3 dots, 2 to close and the NUL. bufflen must be at
  // least 17, or this unsigned subtraction wraps.
  size_t room = bufflen - 17;
  if (len > room) len = room;
  std::strcpy(out, "[string \"");
  if (source[len] != '\0') {
    std::strncat(out, source, len);
    std::strcat(out, "...");
  } else {
    std::strcat(out, source);
  }
  std::strcat(out, "\"]");
}

namespace {

// Writes the formatted text to `out` (when not null) and returns its length.
size_t formatMessage(char* out, const char* fmt, va_list argp) {
  size_t len = 0;
  auto put = [&](const char* s, size_t n) {
    if (out) std::memcpy(out + len, s, n);
    len += n;
  };
  char num[32];
  for (const char* e; (e = std::strchr(fmt, '%')) != nullptr; fmt = e + 2) {
    put(fmt, size_t(e - fmt));
    switch (e[1]) {
    case 's': {
      const char* s = va_arg(argp, const char*);
      if (s == nullptr) s = "(null)";
      put(s, std::strlen(s));
      break;
    }
    case 'c': {
      char c = char(va_arg(argp, int));
      put(&c, 1);
      break;
    }
    // %f takes an int just as %d does; passing a double would misread the arguments.
    case 'd':
    case 'f': put(num, size_t(std::snprintf(num, sizeof num, "%d", va_arg(argp, int)))); break;
    case 'p': put(num, size_t(std::snprintf(num, sizeof num, "%p", va_arg(argp, void*)))); break;
    case '%': put("%", 1); break;
    case '\0': // a lone '%' at the end stays as it is
      put(e, 1);
      return len;
    default: put(e, 2); break;
    }
  }
  put(fmt, std::strlen(fmt));
  return len;
}

// A block from the state's allocator that is handed back however the scope
// is left.
class ScratchBlock {
public:
  ScratchBlock(lua_State* L, size_t size) : L_(L), size_(size) {
    data_ = static_cast<char*>(luaM_malloc(L, size));
  }
  ~ScratchBlock() { luaM_freemem(L_, data_, size_); }
  ScratchBlock(const ScratchBlock&) = delete;
  ScratchBlock& operator=(const ScratchBlock&) = delete;
  char* data() { return data_; }

private:
  lua_State* L_;
  size_t size_;
  char* data_;
};

} // namespace

const char* luaO_pushvfstring(lua_State* L, const char* fmt, va_list argp) {
  va_list measure;
  // Reading a va_list uses it up, so the measuring pass works on a copy and argp stays fresh for
  // the writing pass.
  va_copy(measure, argp);
  size_t len = formatMessage(nullptr, fmt, measure);
  va_end(measure);
  StringObject* s;
  char small[256];
  // No NUL is written, since luaS_newlstr is given the length; a message of exactly 256 bytes
  // still fits.
  if (len <= sizeof small) {
    formatMessage(small, fmt, argp);
    s = luaS_newlstr(L, small, len);
  } else {
    ScratchBlock block(L, len);
    formatMessage(block.data(), fmt, argp);
    s = luaS_newlstr(L, block.data(), len);
  }
  setsvalue(L->top, s);
  incr_top(L);
  // The bytes belong to the string object, so they last only while the stack slot or another
  // reference keeps it alive.
  return s->data();
}

const char* luaO_pushfstring(lua_State* L, const char* fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  const char* msg = luaO_pushvfstring(L, fmt, argp);
  va_end(argp);
  return msg;
}
