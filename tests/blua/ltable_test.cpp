#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "blua_support.h"

namespace unity_blua_ltable_test {

namespace {

using namespace blua_test;

using ScriptTable = StateTest;

// The keys of a table in traversal order, numbers as text, strings quoted.
std::vector<std::string> traversal(lua_State* L, TableObject* t) {
  std::vector<std::string> keys;
  StkId slot = L->top;
  setnilvalue(slot);
  L->top += 2;
  while (luaH_next(L, t, slot)) {
    if (ttisnumber(slot)) keys.push_back(std::to_string(nvalue(slot)));
    else if (ttisstring(slot)) keys.push_back('"' + std::string(svalue(slot)) + '"');
    else if (ttisboolean(slot)) keys.push_back(bvalue(slot) ? "true" : "false");
    else keys.push_back("?");
  }
  L->top -= 2;
  return keys;
}

TEST_F(ScriptTable, SameHashStringsInternApart) {
  // Of a 40-byte string only the even-numbered bytes are hashed.
  std::string a(40, 'x'), b(40, 'x');
  a[0] = 'a';
  b[0] = 'b';
  EXPECT_EQ(luaS_hash(a.data(), 40), luaS_hash(b.data(), 40));
  std::string c = a;
  c[1] = 'c';
  EXPECT_NE(luaS_hash(a.data(), 40), luaS_hash(c.data(), 40));
  StringObject* sa = luaS_newlstr(L, a.data(), 40);
  StringObject* sb = luaS_newlstr(L, b.data(), 40);
  EXPECT_NE(sa, sb);
  EXPECT_EQ(luaS_newlstr(L, a.data(), 40), sa);
  TableObject* t = luaH_new(L, 0, 0);
  rootTable(L, 1, t);
  store(L, t, str(L, a.c_str()), num(1));
  store(L, t, str(L, b.c_str()), num(2));
  EXPECT_EQ(nvalue(fetch(t, str(L, a.c_str()))), 1);
  EXPECT_EQ(nvalue(fetch(t, str(L, b.c_str()))), 2);
}

// luaS_new remembers strings by the text's address: another text at that
// address, or a collection that frees the string, must not give the old one.
TEST_F(ScriptTable, TextsAtOneAddressKeepTheirOwnStrings) {
  char name[16] = "alpha";
  StringObject* alpha = luaS_new(L, name);
  EXPECT_EQ(luaS_new(L, name), alpha);
  std::strcpy(name, "alp"); // a prefix of the cached string
  StringObject* alp = luaS_new(L, name);
  EXPECT_STREQ(alp->data(), "alp");
  EXPECT_EQ(alp, luaS_newlstr(L, "alp", 3));
  std::strcpy(name, "alphabet");
  EXPECT_EQ(luaS_new(L, name), luaS_newlstr(L, "alphabet", 8));
  for (int i = 0; i < 2; i++) luaC_fullgc(L); // none is rooted: all are freed
  std::strcpy(name, "alpha");
  StringObject* again = luaS_new(L, name);
  EXPECT_STREQ(again->data(), "alpha");
  EXPECT_EQ(again, luaS_newlstr(L, "alpha", 5));
}

TEST_F(ScriptTable, StringTableGrowsAndShrinks) {
  TableObject* keep = luaH_new(L, 0, 0);
  rootTable(L, 1, keep);
  char name[16];
  for (int i = 0; i < 300; i++) {
    std::snprintf(name, sizeof name, "s%d", i);
    luaS_new(L, name);
  }
  EXPECT_EQ(G(L)->strt.size, 512);
  luaC_fullgc(L);
  EXPECT_EQ(G(L)->strt.size, 256); // halved once per sweep
  luaC_fullgc(L);
  EXPECT_EQ(G(L)->strt.size, 128);
}

TEST_F(ScriptTable, BorderAndRehash) {
  // t[1], t[2], t[4]: the third rehash sizes the array to 4, hash part empty.
  TableObject* t = luaH_new(L, 0, 0);
  rootTable(L, 1, t);
  for (int k : {1, 2, 4}) store(L, t, num(k), num(k));
  EXPECT_EQ(t->sizearray, 4);
  EXPECT_TRUE(isdummynode(t->node));
  EXPECT_EQ(luaH_getn(t), 4);

  const struct {
    const char* what;
    std::vector<int> keys;   // set in order
    std::vector<int> erased; // then set to nil
    int border;
  } cases[] = {
      {"empty", {}, {}, 0},
      {"sequence", {1, 2, 3, 4, 5}, {}, 5},
      {"nil at the array's end", {1, 2, 3, 4}, {4}, 3},
      {"holes: the binary search finds a border, not the first hole", {1, 2, 3, 4, 5, 6, 7, 8}, {8, 3}, 7},
      {"hash only", {20, 21}, {}, 0},
      {"array full, sequence goes on in the hash", {1, 2, 3, 4, 100}, {}, 4},
  };
  for (const auto& c : cases) {
    TableObject* u = luaH_new(L, 0, 0);
    rootTable(L, 2, u);
    for (int k : c.keys) store(L, u, num(k), num(k));
    for (int k : c.erased) store(L, u, num(k), TaggedValue{{nullptr}, LUA_TNIL});
    EXPECT_EQ(luaH_getn(u), c.border) << c.what;
  }
  // Keys 1..4 forced into the hash part: the doubling probe finds 4.
  TableObject* h = luaH_new(L, 0, 8);
  rootTable(L, 3, h);
  for (int k = 1; k <= 4; k++) store(L, h, num(k), num(k));
  EXPECT_EQ(h->sizearray, 0);
  EXPECT_EQ(luaH_getn(h), 4);
}

TEST_F(ScriptTable, IntegerKeysMoveIntoTheArrayOnRehash) {
  TableObject* t = luaH_new(L, 0, 0);
  rootTable(L, 1, t);
  store(L, t, num(0), num(10));
  store(L, t, num(-1), num(11));
  store(L, t, num(1), num(12));
  EXPECT_EQ(t->sizearray, 1); // the third rehash: one integer key of 1
  store(L, t, num(2), num(13));
  EXPECT_EQ(t->sizearray, 2);
  store(L, t, num(-5), num(14));
  EXPECT_EQ(t->sizearray, 2);
  for (int k : {0, -1, -5}) EXPECT_TRUE(ttisnumber(fetch(t, num(k)))) << k;
  EXPECT_EQ(nvalue(luaH_getnum(t, 1)), 12);
  EXPECT_EQ(luaH_getnum(t, 1), &t->array[0]);
  // Strings never give the table an array part.
  TableObject* s = luaH_new(L, 0, 0);
  rootTable(L, 2, s);
  for (const char* k : {"a", "b", "c", "d", "e"}) store(L, s, str(L, k), num(1));
  EXPECT_EQ(s->sizearray, 0);
  // Cutting the array moves its values into a hash part kept at 4 nodes;
  // the fifth key rehashes, which gives them their array slots back.
  luaH_resizearray(L, t, 0);
  EXPECT_EQ(t->sizearray, 2);
  for (int k : {1, 2}) EXPECT_EQ(nvalue(fetch(t, num(k))), 11 + k);
  EXPECT_EQ(nvalue(fetch(t, num(-5))), 14);
}

TaggedValue boolean(int b) {
  TaggedValue v;
  setbvalue(&v, b);
  return v;
}

TEST_F(ScriptTable, TraversalOrderOfSmallKeySets) {
  const struct {
    const char* why;
    std::vector<TaggedValue> keys;
    std::vector<std::string> order;
  } cases[] = {
      {"10: one node; 20: two nodes, modulus 1, 20 chained into node 1; "
       "30: four nodes, modulus 3, reinserted last first: 20 -> 2, 10 -> 1, 30 -> 0",
       {num(10), num(20), num(30)},
       {"30", "10", "20"}},
      {"true: one node; false collides, two nodes: true -> 1, false -> 0",
       {boolean(1), boolean(0)},
       {"false", "true"}},
      {"the array part comes before the nodes", {num(-3), num(1), num(2)}, {"1", "2", "-3"}},
  };
  for (const auto& c : cases) {
    TableObject* t = luaH_new(L, 0, 0);
    rootTable(L, 1, t);
    for (const TaggedValue& k : c.keys) store(L, t, k, num(1));
    EXPECT_EQ(traversal(L, t), c.order) << c.why;
  }
}

TEST_F(ScriptTable, CollisionMovesTheIntruder) {
  // Eight nodes, modulus 7. 7, 14 and 21 share main position 0: 14 takes the
  // free node 7, 21 node 6. Then 6, whose main position 21 holds, moves 21
  // out to node 5 and takes node 6.
  TableObject* t = luaH_new(L, 0, 8);
  rootTable(L, 1, t);
  for (int k : {7, 14, 21, 6}) store(L, t, num(k), num(k));
  const struct { int node, key; } layout[] = {{0, 7}, {5, 21}, {6, 6}, {7, 14}};
  for (const auto& l : layout) {
    EXPECT_EQ(t->node[l.node].key.tt, LUA_TNUMBER);
    EXPECT_EQ(t->node[l.node].key.value.n, l.key) << l.node;
  }
  EXPECT_EQ(t->node[0].key.next, &t->node[5]);
  EXPECT_EQ(t->node[5].key.next, &t->node[7]);
  EXPECT_EQ(t->node[6].key.next, nullptr);
  EXPECT_EQ(traversal(L, t), (std::vector<std::string>{"7", "21", "6", "14"}));
  for (int k : {7, 14, 21, 6}) EXPECT_EQ(nvalue(fetch(t, num(k))), k);
}

TEST_F(ScriptTable, DeletingWhileTraversing) {
  TableObject* t = luaH_new(L, 0, 0);
  rootTable(L, 1, t);
  char name[16];
  for (int i = 1; i <= 40; i++) {
    std::snprintf(name, sizeof name, "k%d", i);
    store(L, t, str(L, name), num(i));
    store(L, t, num(i * 3), num(i));
  }
  std::multiset<std::string> seen;
  StkId slot = L->top;
  setnilvalue(slot);
  L->top += 2;
  while (luaH_next(L, t, slot)) {
    seen.insert(ttisstring(slot) ? std::string(svalue(slot)) : std::to_string(nvalue(slot)));
    setnilvalue(const_cast<TaggedValue*>(luaH_get(t, slot)));
  }
  L->top -= 2;
  EXPECT_EQ(seen.size(), 80u);
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 80u);
  EXPECT_TRUE(traversal(L, t).empty());
}

TEST_F(ScriptTable, TraversalSurvivesACollectedKey) {
  TableObject* t = luaH_new(L, 0, 0);
  rootTable(L, 1, t);
  for (int i = 0; i < 3; i++) store(L, t, tab(luaH_new(L, 0, 0)), num(i));
  StkId slot = L->top;
  setnilvalue(slot);
  L->top += 2;
  ASSERT_TRUE(luaH_next(L, t, slot));
  TaggedValue first;
  setobj(&first, slot);
  setnilvalue(const_cast<TaggedValue*>(luaH_get(t, slot)));
  setnilvalue(slot); // the key is unreachable now
  L->top -= 2;
  luaC_fullgc(L);
  // The entry keeps a dead key that still stands for the collected table.
  int dead = 0;
  for (int i = 0; i < sizenode(t); i++) dead += t->node[i].key.tt == LUA_TDEADKEY;
  EXPECT_EQ(dead, 1);
  setobj(L->top, &first);
  L->top += 2;
  int rest = 0;
  while (luaH_next(L, t, L->top - 2)) rest++;
  L->top -= 2;
  EXPECT_EQ(rest, 2);
}

TEST_F(ScriptTable, Errors) {
  TableObject* t = luaH_new(L, 0, 0);
  rootTable(L, 1, t);
  store(L, t, str(L, "present"), num(1));
  const struct {
    const char* what;
    std::function<void()> body;
    const char* message;
  } cases[] = {
      {"nil key", [&] { luaH_set(L, t, luaO_nilobject); }, "table index is nil"},
      {"next from a missing key",
       [&] {
         *L->top = str(L, "missing");
         L->top += 2;
         luaH_next(L, t, L->top - 2);
       },
       "invalid key to 'next'"},
      {"next from a missing number",
       [&] {
         setnvalue(L->top, 77);
         L->top += 2;
         luaH_next(L, t, L->top - 2);
       },
       "invalid key to 'next'"},
      {"hash part too large", [&] { luaH_new(L, 0, (1 << 26) + 1); }, "table overflow"},
  };
  for (const auto& c : cases) {
    Outcome out = protect(L, c.body);
    EXPECT_EQ(out.status, LUA_ERRRUN) << c.what;
    EXPECT_EQ(out.message, c.message) << c.what;
  }
  TableObject* empty = luaH_new(L, 0, 0);
  setnilvalue(L->top);
  L->top += 2;
  EXPECT_EQ(luaH_next(L, empty, L->top - 2), 0);
  L->top -= 2;
}

TEST_F(ScriptTable, SetClearsTheAbsentEventCache) {
  TableObject* mt = luaH_new(L, 0, 0);
  rootTable(L, 1, mt);
  EXPECT_EQ(fasttm(L, mt, TM_EQ), nullptr);
  EXPECT_NE(mt->absentFlags & (1 << TM_EQ), 0);
  store(L, mt, str(L, "__eq"), num(1));
  EXPECT_EQ(mt->absentFlags, 0);
  ASSERT_NE(fasttm(L, mt, TM_EQ), nullptr);
  EXPECT_EQ(nvalue(fasttm(L, mt, TM_EQ)), 1);
  // Per-type metatables serve values without their own.
  G(L)->mt[LUA_TNUMBER] = mt;
  TaggedValue five = num(5);
  EXPECT_EQ(nvalue(luaT_gettmbyobj(L, &five, TM_EQ)), 1);
  EXPECT_TRUE(ttisnil(luaT_gettmbyobj(L, &five, TM_ADD)));
  G(L)->mt[LUA_TNUMBER] = nullptr;
}

} // namespace

} // namespace unity_blua_ltable_test
