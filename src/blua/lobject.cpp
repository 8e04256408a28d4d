#include "lobject.h"

#include <cstdio>
#include <cstring>

#include "ldo.h"
#include "lmem.h"
#include "lstate.h"
#include "lstring.h"

const TaggedValue luaO_nilobject_ = {{nullptr}, LUA_TNIL};

bool luaO_rawequalObj(const TaggedValue* a, const TaggedValue* b) {
  if (ttype(a) != ttype(b)) return false;
  switch (ttype(a)) {
  case LUA_TNIL: return true;
  case LUA_TNUMBER: return nvalue(a) == nvalue(b);
  case LUA_TBOOLEAN: return bvalue(a) == bvalue(b);
  case LUA_TLIGHTUSERDATA: return pvalue(a) == pvalue(b);
  default: return gcvalue(a) == gcvalue(b);
  }
}

int luaO_log2(unsigned int x) {
  int l = -1;
  while (x) {
    l++;
    x >>= 1;
  }
  return l;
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
  va_copy(measure, argp);
  size_t len = formatMessage(nullptr, fmt, measure);
  va_end(measure);
  StringObject* s;
  char small[256];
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
  return s->data();
}

const char* luaO_pushfstring(lua_State* L, const char* fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  const char* msg = luaO_pushvfstring(L, fmt, argp);
  va_end(argp);
  return msg;
}
