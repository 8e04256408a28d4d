// Shared helpers of the script-core tests: allocators that count and fail,
// and a state whose objects are rooted in the registry.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "blua/ldo.h"
#include "blua/lgc.h"
#include "blua/lstate.h"
#include "blua/lstring.h"
#include "blua/ltable.h"

namespace blua_test {

// Counts live bytes and, when armed, refuses the Nth request that asks for
// more memory than the block already has (frees and shrinks always pass).
struct CountingAllocator {
  size_t live = 0;
  long growRequests = 0;
  long failAt = -1; // 1-based; -1 never fails
  bool failed = false;

  static void* alloc(void* ud, void* block, size_t osize, size_t nsize) {
    auto* self = static_cast<CountingAllocator*>(ud);
    size_t held = block ? osize : 0;
    if (nsize == 0) {
      std::free(block);
      self->live -= held;
      return nullptr;
    }
    if (nsize > held && ++self->growRequests == self->failAt) {
      self->failed = true;
      return nullptr;
    }
    void* result = std::realloc(block, nsize);
    if (result) self->live = self->live - held + nsize;
    return result;
  }
};

// Runs `body` protected; returns its status and, for run-time errors, the
// message it raised.
struct Outcome {
  int status;
  std::string message;
};
inline Outcome protect(lua_State* L, const std::function<void()>& body) {
  ptrdiff_t oldtop = L->top - L->stack; // the stack may move meanwhile
  auto trampoline = [](lua_State*, void* ud) { (*static_cast<const std::function<void()>*>(ud))(); };
  int status = luaD_rawrunprotected(L, trampoline, const_cast<std::function<void()>*>(&body));
  Outcome out{status, {}};
  if (status == LUA_ERRRUN && L->top > L->stack + oldtop && ttisstring(L->top - 1))
    out.message = svalue(L->top - 1);
  L->top = L->stack + oldtop;
  return out;
}

inline TableObject* reg(lua_State* L) { return hvalue(registry(L)); }

// Roots a value in the registry under an integer key.
inline void root(lua_State* L, int key, const TaggedValue* v) {
  setobj(luaH_setnum(L, reg(L), key), v);
  luaC_barriert(L, reg(L), v);
}
inline void rootTable(lua_State* L, int key, TableObject* t) {
  TaggedValue v;
  sethvalue(&v, t);
  root(L, key, &v);
}
inline void unroot(lua_State* L, int key) { setnilvalue(luaH_setnum(L, reg(L), key)); }

inline TaggedValue str(lua_State* L, const char* s) {
  TaggedValue v;
  setsvalue(&v, luaS_new(L, s));
  return v;
}
inline TaggedValue num(lua_Number n) {
  TaggedValue v;
  setnvalue(&v, n);
  return v;
}
inline TaggedValue tab(TableObject* t) {
  TaggedValue v;
  sethvalue(&v, t);
  return v;
}

// Stores t[k] = v the way an assignment does (with the table barrier).
inline void store(lua_State* L, TableObject* t, TaggedValue k, TaggedValue v) {
  setobj(luaH_set(L, t, &k), &v);
  luaC_barriert(L, t, &v);
}
inline const TaggedValue* fetch(TableObject* t, TaggedValue k) { return luaH_get(t, &k); }

// A fresh state over a counting allocator; checks at the end that closing
// returned every byte.
class StateTest : public ::testing::Test {
protected:
  void SetUp() override {
    L = lua_newstate(CountingAllocator::alloc, &alloc);
    ASSERT_NE(L, nullptr);
  }
  void TearDown() override {
    if (L) lua_close(L);
    EXPECT_EQ(alloc.live, 0u);
  }
  CountingAllocator alloc;
  lua_State* L = nullptr;
};

} // namespace blua_test
