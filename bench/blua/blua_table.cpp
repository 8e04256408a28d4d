// Table and string-table speed against the standard containers, and the
// longest incremental collector step against a full cycle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "blua/lauxlib.h"
#include "blua/lgc.h"
#include "blua/lstate.h"
#include "blua/lstring.h"
#include "blua/ltable.h"

namespace {

// A bare state with no libraries opened. Closing it frees every table and string made in it, so
// the benchmarks free nothing themselves.
struct State {
  lua_State* L = lua_newstate(luaL_alloc, nullptr);
  ~State() { lua_close(L); }
  // Makes a table and stores it in the registry under an integer key. C++ pointers are invisible
  // to the collector, so without that entry a collection could free the table while it is in use.
  TableObject* rooted(int key, int narray, int nhash) {
    TableObject* t = luaH_new(L, narray, nhash);
    TaggedValue v;
    sethvalue(&v, t);
    setobj(luaH_setnum(L, hvalue(registry(L)), key), &v);
    return t;
  }
};

constexpr int kArray = 1024;

void BM_ArrayTable(benchmark::State& st) {
  State s;
  // Presized to 1024 array slots, so keys 1 to 1024 fit without a rehash and the loop times plain
  // access.
  TableObject* t = s.rooted(1, kArray, 0);
  for (auto _ : st) {
    for (int i = 1; i <= kArray; i++) setnvalue(luaH_setnum(s.L, t, i), i);
    lua_Number sum = 0;
    for (int i = 1; i <= kArray; i++) sum += nvalue(luaH_getnum(t, i));
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ArrayTable);

void BM_ArrayVectorReference(benchmark::State& st) {
  std::vector<TaggedValue> v(kArray);
  for (auto _ : st) {
    // Lua keys start at 1 and vector indexes at 0, so the loop keeps Lua's range and shifts by
    // one, for the same count of reads and writes.
    for (int i = 1; i <= kArray; i++) setnvalue(&v[size_t(i - 1)], i);
    lua_Number sum = 0;
    for (int i = 1; i <= kArray; i++) sum += nvalue(&v[size_t(i - 1)]);
    benchmark::DoNotOptimize(sum);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ArrayVectorReference);

std::vector<std::string> fieldNames(int n) {
  std::vector<std::string> names;
  // Scatters the numbers: 0, 919, 838, 757 and so on. 7919 shares no factor with 1000, so names
  // repeat only after 1000 entries, and the 20 or 200 asked for here are distinct.
  for (int i = 0; i < n; i++) names.push_back("field_" + std::to_string(i * 7919 % 1000));
  return names;
}

void BM_StringKeysTable(benchmark::State& st) {
  State s;
  int n = int(st.range(0));
  // Starts empty and grows as the keys go in; that growth happens before the timed loop.
  TableObject* t = s.rooted(1, 0, 0);
  std::vector<StringObject*> keys;
  for (const std::string& name : fieldNames(n)) {
    keys.push_back(luaS_new(s.L, name.c_str()));
    setnvalue(luaH_setstr(s.L, t, keys.back()), 1);
  }
  for (auto _ : st) {
    lua_Number sum = 0;
    // The keys are string objects already made, so only the table lookup is timed, not the
    // interning of the text.
    for (StringObject* k : keys) sum += nvalue(luaH_getstr(t, k));
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_StringKeysTable)->Arg(20)->Arg(200);

void BM_StringKeysMapReference(benchmark::State& st) {
  State s;
  int n = int(st.range(0));
  // Keyed by address, which is enough because equal short strings are interned as one object.
  std::unordered_map<const void*, TaggedValue> map;
  std::vector<StringObject*> keys;
  for (const std::string& name : fieldNames(n)) {
    keys.push_back(luaS_new(s.L, name.c_str()));
    setnvalue(&map[keys.back()], 1);
  }
  for (auto _ : st) {
    lua_Number sum = 0;
    // Dereferenced without a check for end(), which holds because every key was inserted above.
    for (StringObject* k : keys) sum += nvalue(&map.find(k)->second);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_StringKeysMapReference)->Arg(20)->Arg(200);

void BM_Reintern(benchmark::State& st) {
  State s;
  std::vector<std::string> names = fieldNames(200);
  // Fixed strings are never collected, so each lookup in the timed loop finds an existing string
  // instead of creating one.
  for (const std::string& name : names) luaS_fix(luaS_new(s.L, name.c_str()));
  for (auto _ : st) {
    for (const std::string& name : names)
      benchmark::DoNotOptimize(luaS_newlstr(s.L, name.data(), name.size()));
  }
}
BENCHMARK(BM_Reintern);

void BM_ReinternSetReference(benchmark::State& st) {
  std::vector<std::string> names = fieldNames(200);
  // The views point into names, which has to outlive the set and stay unchanged.
  std::unordered_set<std::string_view> set(names.begin(), names.end());
  for (auto _ : st) {
    for (const std::string& name : names) benchmark::DoNotOptimize(set.find(std::string_view(name)));
  }
}
BENCHMARK(BM_ReinternSetReference);

// CPU time of this thread: a busy machine's preemptions stay out of it.
double threadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// A 50 MB heap of small tables: reports the longest step of one incremental
// cycle as a share of a full cycle ("step_share", to stay under 0.01).
void BM_LongestStepOnLargeHeap(benchmark::State& st) {
  State s;
  // Buckets of 512 tables each, so that no single table dominates a step.
  TableObject* all = s.rooted(1, 0, 0);
  TableObject* bucket = nullptr;
  // Grows until the state's own byte count reaches 50 * 1024 * 1024. Table 1000, for example, goes
  // into bucket 1000 / 512 + 1 = 2 at slot 1000 % 512 + 1 = 489.
  for (int i = 0; G(s.L)->totalbytes < (50u << 20); i++) {
    TaggedValue v;
    if (i % 512 == 0) {
      bucket = luaH_new(s.L, 512, 0);
      sethvalue(&v, bucket);
      // The bucket is linked into the rooted table before it is filled, so everything stored in it
      // is reachable.
      setobj(luaH_setnum(s.L, all, i / 512 + 1), &v);
    }
    TableObject* t = luaH_new(s.L, 2, 2);
    setnvalue(luaH_setnum(s.L, t, 1), i);
    sethvalue(&v, t);
    setobj(luaH_setnum(s.L, bucket, i % 512 + 1), &v);
  }
  double longest = 0, full = 0;
  int longestPhase = 0;
  for (auto _ : st) {
    // An untimed collection first, so that the timed one starts from a settled heap and not in the
    // middle of a cycle.
    luaC_fullgc(s.L);
    double f0 = threadSeconds();
    luaC_fullgc(s.L);
    full = threadSeconds() - f0;
    longest = 0;
    // The test comes after the step because a cycle both starts and ends in GCSpause; testing
    // first would stop before any work.
    do {
      double t0 = threadSeconds();
      // Read before the step, which may itself move the collector on to the next phase.
      int phase = G(s.L)->gcstate;
      luaC_step(s.L);
      double d = threadSeconds() - t0;
      if (d > longest) {
        longest = d;
        longestPhase = phase;
      }
    } while (G(s.L)->gcstate != GCSpause);
  }
  st.counters["full_cycle_ms"] = full * 1e3;
  st.counters["longest_step_us"] = longest * 1e6;
  // With a full cycle of 300 ms, for example, a longest step of 3 ms gives 0.01.
  st.counters["step_share"] = longest / full;
  st.counters["longest_step_phase"] = longestPhase;
}
// One iteration is enough, as the result is in the counters, which are set from the last pass
// only.
BENCHMARK(BM_LongestStepOnLargeHeap)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
