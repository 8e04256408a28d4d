// The incremental mark-and-sweep collector.
#pragma once

#include "blua/lobject.h"
#include "blua/lstate.h"

// Phases.
inline constexpr lu_byte GCSpause = 0;
inline constexpr lu_byte GCSpropagate = 1;
inline constexpr lu_byte GCSsweepstring = 2;
inline constexpr lu_byte GCSsweep = 3;
inline constexpr lu_byte GCSfinalize = 4;

// Step accounting.
inline constexpr lu_mem GCSTEPSIZE = 1024;
inline constexpr int GCSWEEPMAX = 40;
inline constexpr int GCSWEEPCOST = 10;
inline constexpr int GCFINALIZECOST = 100;

// Mark bits.
inline constexpr int WHITE0BIT = 0;
inline constexpr int WHITE1BIT = 1;
inline constexpr int BLACKBIT = 2;
inline constexpr int FINALIZEDBIT = 3; // userdata
inline constexpr int KEYWEAKBIT = 3;   // tables
inline constexpr int VALUEWEAKBIT = 4; // tables
inline constexpr int FIXEDBIT = 5;
inline constexpr int SFIXEDBIT = 6; // the main thread
inline constexpr lu_byte WHITEBITS = (1u << WHITE0BIT) | (1u << WHITE1BIT);

inline bool testbit(lu_byte x, int b) { return (x >> b) & 1u; }
inline bool iswhite(const GCObject* o) {
  return (reinterpret_cast<const GcHeader*>(o)->marked & WHITEBITS) != 0;
}
inline bool isblack(const GCObject* o) {
  return testbit(reinterpret_cast<const GcHeader*>(o)->marked, BLACKBIT);
}
inline bool isgray(const GCObject* o) { return !iswhite(o) && !isblack(o); }

inline lu_byte otherwhite(const GlobalState* g) { return lu_byte(g->currentwhite ^ WHITEBITS); }
inline lu_byte luaC_white(const GlobalState* g) { return lu_byte(g->currentwhite & WHITEBITS); }
// Carries the white of the previous cycle, so the running sweep frees it.
inline bool isdead(const GlobalState* g, const GCObject* o) {
  return (reinterpret_cast<const GcHeader*>(o)->marked & otherwhite(g) & WHITEBITS) != 0;
}
inline void changewhite(GCObject* o) { reinterpret_cast<GcHeader*>(o)->marked ^= WHITEBITS; }

void luaC_step(lua_State* L);
void luaC_fullgc(lua_State* L);
// Test-only: run a collector step at every check, to shake out missing
// barriers and unrooted objects. Off in the game.
extern bool luaC_gcstress;
void luaC_setstress(bool on);
// Back to the game's collector: stress off, as a test that stopped half-way may have left it.
void luaC_resetstress();
bool luaC_stress();

// One step when the allocated bytes have reached the threshold (or always,
// under the test-only stress switch).
inline void luaC_checkGC(lua_State* L) {
  if (G(L)->totalbytes >= G(L)->GCthreshold || luaC_gcstress) luaC_step(L);
}

void luaC_link(lua_State* L, GCObject* o, lu_byte tt);
void luaC_linkupval(lua_State* L, UpvalueObject* uv);
void luaC_barrierf(lua_State* L, GCObject* o, GCObject* v);
void luaC_barrierback(lua_State* L, TableObject* t);
size_t luaC_separateudata(lua_State* L, int all);
void luaC_callGCTM(lua_State* L);
void luaC_freeall(lua_State* L);

// Barrier for storing v into a closure, userdata, upvalue, prototype or thread.
inline void luaC_barrier(lua_State* L, void* p, const TaggedValue* v) {
  if (iscollectable(v) && iswhite(gcvalue(v)) && isblack(static_cast<GCObject*>(p)))
    luaC_barrierf(L, static_cast<GCObject*>(p), gcvalue(v));
}
// Barrier for storing v into table t.
inline void luaC_barriert(lua_State* L, TableObject* t, const TaggedValue* v) {
  if (iscollectable(v) && iswhite(gcvalue(v)) && isblack(reinterpret_cast<GCObject*>(t)))
    luaC_barrierback(L, t);
}
inline void luaC_objbarrier(lua_State* L, void* p, void* o) {
  if (iswhite(static_cast<GCObject*>(o)) && isblack(static_cast<GCObject*>(p)))
    luaC_barrierf(L, static_cast<GCObject*>(p), static_cast<GCObject*>(o));
}
inline void luaC_objbarriert(lua_State* L, TableObject* t, void* o) {
  if (iswhite(static_cast<GCObject*>(o)) && isblack(reinterpret_cast<GCObject*>(t))) luaC_barrierback(L, t);
}
