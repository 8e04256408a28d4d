/*
 * Stores script tables in two parts: a plain array for keys 1 to sizearray, and a power-of-two
 * vector of nodes in which colliding keys are chained through key.next. Inserts go through newkey;
 * when getfreepos finds no node left, rehash counts the live keys, picks new sizes and has resize
 * reinsert the entries. Returned slots point into these vectors, so an insert can invalidate them.
 * Tables without a hash part share dummynode, which must never be written or freed.
 */
#include "blua/ltable.h"

#include "blua/ldebug.h"
#include "blua/lgc.h"
#include "blua/lmem.h"
#include "blua/lstate.h"

namespace {

// Its nil key, nil value and null link let lookups and traversal run on an empty hash part without
// a null check.
const TableNode dummynode_ = {{{nullptr}, LUA_TNIL}, {{nullptr}, LUA_TNIL, nullptr}};
TableNode* const dummynode = const_cast<TableNode*>(&dummynode_);

// The divisor is made odd and nonzero: 8 nodes give 7, and a single node gives 0 | 1 = 1, avoiding
// a division by zero.
TableNode* hashmod(const TableObject* t, unsigned int n) {
  return gnode(t, int(n % unsigned((sizenode(t) - 1) | 1)));
}
TableNode* hashpow2(const TableObject* t, unsigned int n) {
  return gnode(t, int(n & unsigned(sizenode(t) - 1)));
}
TableNode* hashnum(const TableObject* t, lua_Number n) {
  if (n == 0) return gnode(t, 0);
  return hashmod(t, static_cast<unsigned int>(n));
}
TableNode* hashpointer(const TableObject* t, const void* p) {
  return hashmod(t, static_cast<unsigned int>(reinterpret_cast<uintptr_t>(p)));
}

// The array index of a key, or -1 when it has none.
int arrayindex(const TaggedValue* key) { return ttisnumber(key) ? nvalue(key) : -1; }

// Tests the key, not the value: an entry set to nil keeps its key and its place in a chain, so its
// node is not free.
bool keyisnil(const TableNode* n) { return n->key.tt == LUA_TNIL; }

struct OldNodes {
  lua_State* L;
  TableNode* nodes;
  int lsize;
  ~OldNodes() {
    if (nodes != dummynode) luaM_freearray(L, nodes, size_t(1) << lsize);
  }
};

} // namespace

bool isdummynode(const TableNode* n) { return n == dummynode; }

// luaH_getstr and luaH_getnum_hash compute the same start on their own, so a change of hash here
// must be made there too.
TableNode* luaH_mainposition(const TableObject* t, const TaggedValue* key) {
  switch (ttype(key)) {
  case LUA_TNUMBER: return hashnum(t, nvalue(key));
  case LUA_TSTRING: return hashpow2(t, rawtsvalue(key)->hash);
  case LUA_TBOOLEAN: return hashpow2(t, unsigned(bvalue(key)));
  case LUA_TLIGHTUSERDATA: return hashpointer(t, pvalue(key));
  default: return hashpointer(t, gcvalue(key));
  }
}

// Position of `key` in the traversal order: -1 before the first entry.
static int findindex(lua_State* L, TableObject* t, const TaggedValue* key) {
  if (ttisnil(key)) return -1;
  int i = arrayindex(key);
  if (0 < i && i <= t->sizearray) return i - 1;
  TableNode* n = luaH_mainposition(t, key);
  do {
    // A key collected since the traversal started still stands for itself.
    if (luaO_rawequalObj(n->keyValue(), key) ||
        (n->key.tt == LUA_TDEADKEY && iscollectable(key) && n->key.value.gc == gcvalue(key)))
      return int(n - gnode(t, 0)) + t->sizearray;
    n = n->key.next;
  } while (n);
  luaG_runerror(L, "invalid key to 'next'");
}

int luaH_next(lua_State* L, TableObject* t, StkId key) {
  int i = findindex(L, t, key);
  for (i++; i < t->sizearray; i++) {
    if (!ttisnil(&t->array[i])) {
      setnvalue(key, i + 1);
      setobj(key + 1, &t->array[i]);
      return 1;
    }
  }
  // Node positions follow the array's. With sizearray 4, a key in node 2 has position 6, so i
  // arrives as 7 and becomes node 3.
  for (i -= t->sizearray; i < sizenode(t); i++) {
    TableNode* n = gnode(t, i);
    if (!ttisnil(&n->val)) {
      setobj(key, n->keyValue());
      setobj(key + 1, &n->val);
      return 1;
    }
  }
  return 0;
}

// --- rehash ----------------------------------------------------------------

// nums[i]: integer keys k with 2^(i-1) < k <= 2^i (nums[0]: k = 1).
static int computesizes(const int nums[], int* narray) {
  int a = 0;  // integer keys up to 2^i
  int na = 0; // keys that go to the array part
  int n = 0;  // optimal array size
  // A size is accepted only when more than half of it would be used. Keys 1, 2, 3 and 5 give nums
  // 1, 1, 1, 1 and *narray 4: sizes 1, 2 and 4 pass with 1, 2 and 3 keys, then 8 / 2 < 4 ends the
  // loop. The array gets 4 slots for 3 keys, and key 5 goes to the hash part.
  for (int i = 0, twotoi = 1; twotoi / 2 < *narray; i++, twotoi *= 2) {
    if (nums[i] > 0) {
      a += nums[i];
      if (a > twotoi / 2) {
        n = twotoi;
        na = a;
      }
    }
    if (a == *narray) break;
  }
  *narray = n;
  return na;
}

static int countint(const TaggedValue* key, int* nums) {
  int k = arrayindex(key);
  if (0 < k && k <= MAXASIZE) {
    nums[ceillog2(unsigned(k))]++;
    return 1;
  }
  return 0;
}

static int numusearray(const TableObject* t, int* nums) {
  int ause = 0;
  int i = 1;
  for (int lg = 0, ttlg = 1; lg <= MAXBITS; lg++, ttlg *= 2) {
    int lc = 0;
    int lim = ttlg;
    if (lim > t->sizearray) {
      lim = t->sizearray;
      if (i > lim) break;
    }
    for (; i <= lim; i++)
      if (!ttisnil(&t->array[i - 1])) lc++;
    nums[lg] += lc;
    ause += lc;
  }
  return ause;
}

static int numusehash(const TableObject* t, int* nums, int* pnasize) {
  int totaluse = 0;
  int ause = 0;
  for (int i = sizenode(t) - 1; i >= 0; i--) {
    const TableNode* n = &t->node[i];
    // Only entries with a value count, so a rehash sheds the cleared ones.
    if (!ttisnil(&n->val)) {
      ause += countint(n->keyValue(), nums);
      totaluse++;
    }
  }
  *pnasize += ause;
  return totaluse;
}

static void setarrayvector(lua_State* L, TableObject* t, int size) {
  t->array = luaM_reallocvector(L, t->array, size_t(t->sizearray), size_t(size));
  for (int i = t->sizearray; i < size; i++) setnilvalue(&t->array[i]);
  t->sizearray = size;
}

// Replaces the node vector without freeing the old one, which resize still needs. A request for 5
// nodes gives lsize 3 and 8 nodes.
static void setnodevector(lua_State* L, TableObject* t, int size) {
  int lsize;
  TableNode* nodes;
  if (size == 0) {
    nodes = dummynode;
    lsize = 0;
  } else {
    lsize = ceillog2(unsigned(size));
    if (lsize > MAXBITS) luaG_runerror(L, "table overflow");
    size = 1 << lsize;
    nodes = luaM_newvector<TableNode>(L, size_t(size));
    for (int i = 0; i < size; i++) {
      nodes[i].key.next = nullptr;
      nodes[i].key.tt = LUA_TNIL;
      setnilvalue(&nodes[i].val);
    }
  }
  t->node = nodes;
  t->lsizenode = lu_byte(lsize);
  t->lastfree = nodes + size; // the empty node offers no free position
}

static void resize(lua_State* L, TableObject* t, int nasize, int nhsize) {
  int oldasize = t->sizearray;
  int oldhsize = t->lsizenode;
  TableNode* nold = t->node;
  if (nasize > oldasize) setarrayvector(L, t, nasize);
  setnodevector(L, t, nhsize);
  // From here the old nodes belong to this call. Reinserting can rehash
  // again (an array shrunk into a kept hash size) and so fail for memory:
  // the old vector is handed back however the call ends.
  OldNodes oldNodes{L, nold, oldhsize};
  if (nasize < oldasize) {
    // Lowered before the loop: with the old size, luaH_setnum would return the very array slot
    // being moved.
    t->sizearray = nasize;
    // The cut-off slots move to the hash part.
    for (int i = nasize; i < oldasize; i++) {
      if (!ttisnil(&t->array[i])) setobj(luaH_setnum(L, t, i + 1), &t->array[i]);
    }
    t->array = luaM_reallocvector(L, t->array, size_t(oldasize), size_t(nasize));
  }
  for (int i = (1 << oldhsize) - 1; i >= 0; i--) {
    TableNode* old = nold + i;
    if (!ttisnil(&old->val)) setobj(luaH_set(L, t, old->keyValue()), &old->val);
  }
}

void luaH_resizearray(lua_State* L, TableObject* t, int nasize) {
  int nsize = (t->node == dummynode) ? 0 : sizenode(t);
  resize(L, t, nasize, nsize);
}

// The key about to be inserted, ek, is not in the table yet and is counted separately. Inserting 5
// into a full array of 4 with no nodes gives 5 integer keys; computesizes picks 8 slots for all of
// them, and the hash part gets 5 - 5 = 0 nodes.
static void rehash(lua_State* L, TableObject* t, const TaggedValue* ek) {
  int nums[MAXBITS + 1] = {};
  int nasize = numusearray(t, nums);
  int totaluse = nasize;
  totaluse += numusehash(t, nums, &nasize);
  nasize += countint(ek, nums);
  totaluse++;
  int na = computesizes(nums, &nasize);
  resize(L, t, nasize, totaluse - na);
}

// --- creation --------------------------------------------------------------

TableObject* luaH_new(lua_State* L, int narray, int nhash) {
  TableObject* t = luaM_new<TableObject>(L);
  luaC_link(L, obj2gco(t), LUA_TTABLE);
  // The collector already knows the table, so it is made a valid empty one before the allocations
  // below, which can fail.
  t->metatable = nullptr;
  t->absentFlags = lu_byte(~0u);
  t->array = nullptr;
  t->sizearray = 0;
  t->lsizenode = 0;
  t->node = dummynode;
  t->lastfree = dummynode;
  t->gclist = nullptr;
  setarrayvector(L, t, narray);
  setnodevector(L, t, nhash);
  return t;
}

void luaH_free(lua_State* L, TableObject* t) {
  if (t->node != dummynode) luaM_freearray(L, t->node, size_t(sizenode(t)));
  luaM_freearray(L, t->array, size_t(t->sizearray));
  luaM_free(L, t);
}

// lastfree only moves down, so all searches together cost one pass per node vector. Null means no
// node is left below it, even if entries have been cleared since.
static TableNode* getfreepos(TableObject* t) {
  while (t->lastfree > t->node) {
    t->lastfree--;
    if (keyisnil(t->lastfree)) return t->lastfree;
  }
  return nullptr;
}

// Inserts a key known to be absent. A colliding node that is not in its own
// main position moves to a free node; otherwise the new key takes the free
// node, chained after its main position.
static TaggedValue* newkey(lua_State* L, TableObject* t, const TaggedValue* key) {
  TableNode* mp = luaH_mainposition(t, key);
  if (!ttisnil(&mp->val) || mp == dummynode) {
    TableNode* n = getfreepos(t);
    if (n == nullptr) {
      rehash(L, t, key);
      return luaH_set(L, t, key);
    }
    TableNode* othern = luaH_mainposition(t, mp->keyValue());
    // The occupant belongs to another chain: its predecessor is linked to the copy in n, and mp is
    // freed for the new key.
    if (othern != mp) {
      while (othern->key.next != mp) othern = othern->key.next;
      othern->key.next = n;
      *n = *mp;
      mp->key.next = nullptr;
      setnilvalue(&mp->val);
    } else {
      // The new key goes second, so A -> B becomes A -> n -> B without walking the chain.
      n->key.next = mp->key.next;
      mp->key.next = n;
      mp = n;
    }
  }
  // key.next stays as it is: a reused node can sit inside a chain whose later keys must stay
  // reachable.
  mp->key.value = key->value;
  mp->key.tt = key->tt;
  luaC_barriert(L, t, key);
  return &mp->val;
}

// --- lookup ----------------------------------------------------------------

const TaggedValue* luaH_getnum_hash(TableObject* t, int key) {
  for (TableNode* n = hashnum(t, key); n; n = n->key.next) {
    if (n->key.tt == LUA_TNUMBER && n->key.value.n == key) return &n->val;
  }
  // Callers compare with this address to tell a missing key from an entry whose value is nil.
  return luaO_nilobject;
}

const TaggedValue* luaH_getstr(TableObject* t, StringObject* key) {
  for (TableNode* n = hashpow2(t, key->hash); n; n = n->key.next) {
    // Compares addresses, so equal strings must be the same object.
    if (n->key.tt == LUA_TSTRING && &n->key.value.gc->ts == key) return &n->val;
  }
  return luaO_nilobject;
}

const TaggedValue* luaH_get(TableObject* t, const TaggedValue* key) {
  switch (ttype(key)) {
  case LUA_TNIL: return luaO_nilobject;
  case LUA_TSTRING: return luaH_getstr(t, rawtsvalue(key));
  case LUA_TNUMBER: return luaH_getnum(t, nvalue(key));
  default:
    for (TableNode* n = luaH_mainposition(t, key); n; n = n->key.next) {
      if (luaO_rawequalObj(n->keyValue(), key)) return &n->val;
    }
    return luaO_nilobject;
  }
}

TaggedValue* luaH_set(lua_State* L, TableObject* t, const TaggedValue* key) {
  // The caller may store a handler in the slot, and a stale absent bit would make gfasttm miss it.
  t->absentFlags = 0;
  const TaggedValue* p = luaH_get(t, key);
  if (p != luaO_nilobject) return const_cast<TaggedValue*>(p);
  if (ttisnil(key)) luaG_runerror(L, "table index is nil");
  return newkey(L, t, key);
}

TaggedValue* luaH_setnum_hash(lua_State* L, TableObject* t, int key) {
  const TaggedValue* p = luaH_getnum_hash(t, key);
  if (p != luaO_nilobject) return const_cast<TaggedValue*>(p);
  TaggedValue k;
  setnvalue(&k, key);
  return newkey(L, t, &k);
}

TaggedValue* luaH_setstr(lua_State* L, TableObject* t, StringObject* key) {
  const TaggedValue* p = luaH_getstr(t, key);
  if (p != luaO_nilobject) return const_cast<TaggedValue*>(p);
  TaggedValue k;
  setsvalue(&k, key);
  return newkey(L, t, &k);
}

// --- border ----------------------------------------------------------------

static int unbound_search(TableObject* t, unsigned int j) {
  // i is a present key or 0, and j doubles until it hits an absent one. With keys 1 to 5 in the
  // hash part only, j goes 1, 2, 4, 8; halving between 4 and 8 tries 6, then 5, and returns 5.
  unsigned int i = j;
  j++;
  while (!ttisnil(luaH_getnum(t, int(j)))) {
    i = j;
    j *= 2;
    if (j > unsigned(MAX_INT)) { // overflow: a pathological table, scan it
      i = 1;
      while (!ttisnil(luaH_getnum(t, int(i)))) i++;
      return int(i - 1);
    }
  }
  while (j - i > 1) {
    unsigned int m = (i + j) / 2;
    if (ttisnil(luaH_getnum(t, int(m)))) j = m;
    else i = m;
  }
  return int(i);
}

// Finds a border: an n with a value whose successor is nil, or 0. With holes there can be several,
// and which one comes back depends on the layout.
int luaH_getn(TableObject* t) {
  unsigned int j = unsigned(t->sizearray);
  if (j > 0 && ttisnil(&t->array[j - 1])) {
    unsigned int i = 0;
    while (j - i > 1) {
      unsigned int m = (i + j) / 2;
      if (ttisnil(&t->array[m - 1])) j = m;
      else i = m;
    }
    return int(i);
  }
  if (t->node == dummynode) return int(j);
  return unbound_search(t, j);
}
