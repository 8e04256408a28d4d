#include "blua/lstring.h"

#include <cstdint>

#include "blua/lmem.h"
#include "blua/lstate.h"

unsigned int luaS_hash(const char* str, size_t l) {
  unsigned int h = static_cast<unsigned int>(l);
  const auto* bytes = reinterpret_cast<const unsigned char*>(str);
  if (l < 32) { // every byte, from the last
    for (size_t i = l; i > 0; i--) h ^= (h << 5) + (h >> 2) + bytes[i - 1];
    return h;
  }
  size_t step = (l >> 5) + 1;
  for (size_t i = l; i >= step; i -= step) h ^= (h << 5) + (h >> 2) + bytes[i - 1];
  return h;
}

void luaS_resize(lua_State* L, int newsize) {
  GlobalState* g = G(L);
  if (g->gcstate == GCSsweepstring) return; // the sweep walks the chains
  GCObject** newhash = luaM_newvector<GCObject*>(L, size_t(newsize));
  for (int i = 0; i < newsize; i++) newhash[i] = nullptr;
  StringTable* tb = &g->strt;
  for (int i = 0; i < tb->size; i++) {
    GCObject* p = tb->hash[i];
    while (p) {
      GCObject* next = p->gch.next;
      unsigned int h = rawgco2ts(p)->hash;
      int h1 = int(h & unsigned(newsize - 1));
      p->gch.next = newhash[h1];
      newhash[h1] = p;
      p = next;
    }
  }
  luaM_freearray(L, tb->hash, size_t(tb->size));
  tb->size = newsize;
  tb->hash = newhash;
}

static StringObject* newlstr(lua_State* L, const char* str, size_t l, unsigned int h) {
  if (l + 1 > (MAX_SIZET - sizeof(StringObject)) / sizeof(char)) luaM_toobig(L);
  auto* ts = static_cast<StringObject*>(luaM_malloc(L, sizeof(StringObject) + l + 1));
  ts->len = l;
  ts->hash = h;
  ts->marked = luaC_white(G(L));
  ts->tt = LUA_TSTRING;
  ts->reserved = 0;
  std::memcpy(ts->data(), str, l);
  ts->data()[l] = '\0';
  StringTable* tb = &G(L)->strt;
  unsigned int chain = h & unsigned(tb->size - 1);
  ts->next = tb->hash[chain];
  tb->hash[chain] = obj2gco(ts);
  tb->nuse++;
  if (tb->nuse > lu_int32(tb->size) && tb->size <= 1073741822) luaS_resize(L, tb->size * 2);
  return ts;
}

StringObject* luaS_newlstr(lua_State* L, const char* str, size_t l) {
  unsigned int h = luaS_hash(str, l);
  GlobalState* g = G(L);
  for (GCObject* o = g->strt.hash[h & unsigned(g->strt.size - 1)]; o != nullptr; o = o->gch.next) {
    StringObject* ts = rawgco2ts(o);
    if (ts->hash == h && ts->len == l && (l == 0 || std::memcmp(str, ts->data(), l) == 0)) {
      if (isdead(g, o)) changewhite(o); // judged dead this cycle: revive it
      return ts;
    }
  }
  return newlstr(L, str, l, h);
}

namespace {

// Whether the zero-terminated text s is the string's text; s is read no
// further than its first difference or its end.
bool sameText(const char* s, const StringObject* ts) {
  const char* t = ts->data(); // cached strings hold no zero byte
  while (*s == *t) {
    if (*s == '\0') return true;
    s++;
    t++;
  }
  return false;
}

} // namespace

StringObject* luaS_new(lua_State* L, const char* s) {
  // The address picks the set and the entry; the text must still match,
  // since the host may have put another text at that address.
  uintptr_t address = reinterpret_cast<uintptr_t>(s);
  GlobalState::CachedString* set = G(L)->strcache[((address >> 4) ^ (address >> 10)) % STRCACHE_SETS];
  for (int i = 0; i < STRCACHE_WAYS; i++)
    if (set[i].text == s && sameText(s, set[i].string)) return set[i].string;
  for (int i = STRCACHE_WAYS - 1; i > 0; i--) set[i] = set[i - 1];
  set[0] = {s, luaS_newlstr(L, s, std::strlen(s))};
  return set[0].string;
}

void luaS_clearcache(GlobalState* g) {
  for (auto& set : g->strcache)
    for (GlobalState::CachedString& entry : set) entry = {};
}

UserdataObject* luaS_newudata(lua_State* L, size_t size, TableObject* env) {
  if (size > MAX_SIZET - sizeof(UserdataObject)) luaM_toobig(L);
  auto* u = static_cast<UserdataObject*>(luaM_malloc(L, sizeof(UserdataObject) + size));
  u->marked = luaC_white(G(L));
  u->tt = LUA_TUSERDATA;
  u->len = size;
  u->metatable = nullptr;
  u->env = env;
  // Userdata live right after the main thread, where the collector looks for
  // the ones to finalise.
  lua_State* mainthread = G(L)->mainthread;
  u->next = mainthread->next;
  mainthread->next = obj2gco(u);
  return u;
}
