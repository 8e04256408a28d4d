// The per-thread state, the state shared by all threads of one interpreter,
// and thread creation.
#pragma once

#include "blua/lobject.h"
#include "blua/ltm.h"
#include "blua/lzio.h"

struct lua_longjmp; // a protected run's recovery point (ldo)
class DofileHost;   // the archive side of dofile (lbaselib)
class FileHost;     // the game side of the file library (liolib)

inline constexpr int EXTRA_STACK = 5;                     // spare slots past the last usable one
inline constexpr int BASIC_CI_SIZE = 8;                   // call frames of a new thread
inline constexpr int BASIC_STACK_SIZE = 2 * LUA_MINSTACK; // usable slots of a new thread
inline constexpr int MINSTRTABSIZE = 32;                  // string-table chains at start
inline constexpr int STRCACHE_SETS = 64;                  // sets of the host's string cache
inline constexpr int STRCACHE_WAYS = 2;                   // entries of each set

struct StringTable {
  GCObject** hash = nullptr; // chain heads
  lu_int32 nuse = 0;         // number of strings
  int size = 0;              // number of chains, a power of two
};

struct CallFrame {
  StkId base;                 // base of the frame
  StkId func;                 // function slot
  StkId top;                  // top of the frame
  const Instruction* savedpc; // of a script function
  int nresults;               // expected results, -1 for all
  int tailcalls;              // tail calls this frame replaced
};

struct GlobalState {
  StringTable strt;
  lua_Alloc frealloc;
  void* ud;
  lu_byte currentwhite; // white bit of this cycle plus the fixed bit
  lu_byte gcstate;
  int sweepstrgc;     // string-table chain the sweep is at
  GCObject* rootgc;   // every collectable object but the strings
  GCObject** sweepgc; // sweep position in rootgc
  GCObject* gray;
  GCObject* grayagain; // traversed again in the atomic step
  GCObject* weak;      // tables with weak keys or values
  GCObject* tmudata;   // userdata to finalise: circular, points at the last
  TextBuffer buff;     // scratch buffer of the lexer and the conversions
  lu_mem GCthreshold;
  lu_mem totalbytes;
  lu_mem estimate; // live bytes
  lu_mem gcdept;   // how far the collector is behind
  int gcpause;     // percent
  int gcstepmul;   // percent
  lua_CFunction panic;
  TaggedValue l_registry;
  lua_State* mainthread;
  UpvalueObject uvhead; // sentinel of the list of every open upvalue
  TableObject* mt[NUM_TAGS];
  StringObject* tmname[TM_N];
  const DofileHost* dofilehost; // null until the script host sets one
  FileHost* filehost;           // the same for the file library
  int openfiles;                // the file library's files open now
  // The strings that the host last named by address (luaS_new), by address;
  // emptied before every sweep, so it holds no string that may be freed.
  struct CachedString {
    const char* text; // the address the host named it by
    StringObject* string;
  } strcache[STRCACHE_SETS][STRCACHE_WAYS];
};

struct lua_State {
  GCObject* next;
  lu_byte tt;
  lu_byte marked;
  lu_byte status;
  StkId top;  // first free slot
  StkId base; // base of the current function
  GlobalState* l_G;
  CallFrame* ci; // current frame
  const Instruction* savedpc;
  StkId stack_last; // last usable slot
  StkId stack;
  CallFrame* end_ci;
  CallFrame* base_ci;
  int stacksize;
  int size_ci;
  unsigned short nCcalls;    // nested host calls
  unsigned short baseCcalls; // nested host calls when resumed
  lu_byte hookmask;
  lu_byte allowhook;
  int basehookcount;
  int hookcount;
  lua_Hook hook;
  TaggedValue l_gt; // globals table
  TaggedValue env;  // scratch slot for the environment pseudo-index
  GCObject* openupval;
  GCObject* gclist;
  lua_longjmp* errorJmp;
  ptrdiff_t errfunc; // stack offset of the error handler, 0 for none
};

union GCObject {
  GcHeader gch;
  StringObject ts;
  UserdataObject u;
  Closure cl;
  TableObject h;
  FunctionProto p;
  UpvalueObject uv;
  lua_State th;
};

inline GlobalState* G(lua_State* L) { return L->l_G; }
inline TaggedValue* gt(lua_State* L) { return &L->l_gt; }
inline TaggedValue* registry(lua_State* L) { return &G(L)->l_registry; }

inline GCObject* obj2gco(void* o) { return static_cast<GCObject*>(o); }
inline StringObject* rawgco2ts(GCObject* o) { return &o->ts; }
inline UserdataObject* rawgco2u(GCObject* o) { return &o->u; }
inline TableObject* gco2h(GCObject* o) { return &o->h; }
inline Closure* gco2cl(GCObject* o) { return &o->cl; }
inline FunctionProto* gco2p(GCObject* o) { return &o->p; }
inline UpvalueObject* gco2uv(GCObject* o) { return &o->uv; }
inline lua_State* gco2th(GCObject* o) { return &o->th; }

inline StringObject* rawtsvalue(const TaggedValue* o) { return &o->value.gc->ts; }
inline const char* svalue(const TaggedValue* o) { return rawtsvalue(o)->data(); }
inline TableObject* hvalue(const TaggedValue* o) { return &o->value.gc->h; }
inline UserdataObject* rawuvalue(const TaggedValue* o) { return &o->value.gc->u; }
inline Closure* clvalue(const TaggedValue* o) { return &o->value.gc->cl; }
inline lua_State* thvalue(const TaggedValue* o) { return &o->value.gc->th; }

// Creates a thread sharing L's globals and hooks; frees one (the collector).
lua_State* luaE_newthread(lua_State* L);
void luaE_freethread(lua_State* L, lua_State* L1);
