/*
 * Turns constant names from definition scripts and Lua into numbers, action rows or error
 * messages. A key is tried as a single character, then as a free or fixed name through hash
 * indexes, then by its prefix, then as an action outside strict mode, and last among the general
 * constants. Free names sit in three shared indexes and come before built-in names; a generation
 * number rises with their changes so that callers can drop kept answers. LUA_EnumLib hangs this
 * resolver behind the globals of a Lua state. The action table comes through definition_hooks,
 * which must be filled before any action is looked up.
 */
#include "resources/deh_lua.h"

#include <strings.h>

#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#include "info/info_gametypes.h"
#include "resources/sounds.h"
#include "blua/lauxlib.h"
#include "info/info_precip.h"
#include "resources/deh_hooks.h"
#include "resources/deh_tables.h"

namespace
{
// First position of each name of a table, placeholders left out: an
// open-addressing table whose slots hold the names themselves, so a lookup
// touches one run of memory.
class name_index
{
public:
	// Adds the name unless it is there; the first value stays.
	void try_emplace(std::string_view name, int32_t value)
	{
		// Grows before the table is more than half full, so a probe always meets an unused slot
		// and ends. With 64 slots the 33rd name causes growth. This also covers the empty table,
		// which has no slot to place into.
		if ((count + 1) * 2 > slots.size())
			Grow();
		Place(std::string(name), std::hash<std::string_view>{}(name), value);
	}

	// The result points into the slots, so it holds only until the next growth or clear().
	const int32_t *find(std::string_view name) const
	{
		// Without slots the mask size() - 1 would wrap round to a huge number and the probe would
		// read outside the vector.
		if (slots.empty())
			return nullptr;
		const std::size_t hash = std::hash<std::string_view>{}(name);
		// The slot count is a power of two, so the mask acts as a remainder: with 64 slots, hash
		// 130 starts at slot 2, then 3, and slot 63 is followed by 0.
		for (std::size_t i = hash & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1))
		{
			const slot &s = slots[i];
			// Names are never removed one by one, so an unused slot proves that the name was not
			// placed further along.
			if (!s.used)
				return nullptr;
			if (s.hash == hash && s.key == name)
				return &s.value;
		}
	}

	void clear()
	{
		slots.clear();
		count = 0;
	}

	void reserve(std::size_t names)
	{
		// Doubles until the names fill at most half: 100 names need 200 slots and get 256, and
		// adding them then causes no further growth.
		while (slots.size() < names * 2)
			Grow();
	}

private:
	struct slot
	{
		// The whole hash is kept so that growth can place the name again without hashing it, and
		// so that most unequal names are told apart without comparing text.
		std::size_t hash = 0;
		std::string key;
		int32_t value = 0;
		// A flag of its own is needed, since a hash of 0 and an empty key are both possible
		// contents.
		bool used = false;
	};
	std::vector<slot> slots;
	std::size_t count = 0;

	// Expects at least one unused slot, which try_emplace and Grow see to; otherwise the probe
	// would not end.
	void Place(std::string key, std::size_t hash, int32_t value)
	{
		for (std::size_t i = hash & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1))
		{
			slot &s = slots[i];
			if (!s.used)
			{
				s = {hash, std::move(key), value, true};
				count++;
				return;
			}
			// A name already there keeps its first value and is not counted again.
			if (s.hash == hash && s.key == key)
				return;
		}
	}

	void Grow()
	{
		std::vector<slot> old = std::move(slots);
		// Starting at 64 and doubling keeps the size a power of two, which the masks depend on.
		slots.assign(old.empty() ? 64 : old.size() * 2, slot{});
		// Place counts each name again as it moves over.
		count = 0;
		for (slot &s : old)
			if (s.used)
				Place(std::move(s.key), s.hash, s.value);
	}
};

// Maps each entry to its position in the list. Placeholders are left out but still take up a
// position, so in a list of A, placeholder, B the value of B is 2. Of equal names the lowest
// position wins. The first skip characters of each entry are dropped, and no entry may be shorter
// than that.
name_index IndexOf(const char *const *list, std::size_t count, std::size_t skip = 0)
{
	name_index index;
	index.reserve(count);
	for (std::size_t i = 0; i < count; i++)
		if (std::strcmp(list[i], DEH_PLACEHOLDER))
			index.try_emplace(std::string_view(list[i]).substr(skip), static_cast<int32_t>(i));
	return index;
}

// Stores the row in INT_CONST, not the constant's value; the reader takes v from that row.
name_index BuildIntConstIndex()
{
	name_index index;
	for (int32_t i = 0; INT_CONST[i].n; i++)
		index.try_emplace(INT_CONST[i].n, i);
	return index;
}

const int32_t *Find(const name_index &index, std::string_view name)
{
	return index.find(name);
}

// Keyed by the name without its family prefix. The value is an offset that the readers add to the
// family's first free slot.
name_index free_states, free_mobjs, free_colors;

name_index &FreeIndex(freename_kind kind)
{
	switch (kind)
	{
	case freename_kind::state: return free_states;
	case freename_kind::mobjtype: return free_mobjs;
	default: return free_colors;
	}
}

// Must pair each kind with the same family as FreeIndex, since DEH_NoteFreeName uses both for one
// name.
char *const *FreeNames(freename_kind kind)
{
	switch (kind)
	{
	case freename_kind::state: return FREE_STATES;
	case freename_kind::mobjtype: return FREE_MOBJS;
	default: return FREE_SKINCOLORS;
	}
}

constant_t Value(int32_t number)
{
	return {constant_t::value, number, {}};
}

constant_t Nothing()
{
	return {};
}

// The format must take exactly one string. The key is copied because a string_view need not end in
// a zero; a message over 255 characters is cut.
constant_t Error(const char *format, std::string_view key)
{
	const std::string text(key);
	char message[256];
	std::snprintf(message, sizeof message, format, text.c_str());
	return {constant_t::error, 0, message};
}

// "strict" families fail only in strict mode; "always" ones in both.
enum class failure
{
	strict,
	always,
	never,
};

constant_t NotFound(std::string_view key, bool strict, const char *format, failure when)
{
	if (when == failure::always || (when == failure::strict && strict))
		return Error(format, key);
	return Nothing();
}

constant_t Bit(int32_t position)
{
	// The shift is unsigned so that position 31 gives the top bit without signed overflow.
	// Positions must stay below 32.
	return Value(static_cast<int32_t>(1u << position));
}

// Describes a list in which a name's position gives its value.
struct bit_family
{
	const char *prefix;
	const char *const *list;
	std::size_t count;
	bool flags; // 1 << p, else p
	const char *notfound;
};

// The underscore ends each prefix, so "MF2_" names do not begin with "MF_" and the order of these
// rows does not matter.
const bit_family kBitFamilies[] = {
	{"MF_", MOBJFLAG_LIST, std::size(MOBJFLAG_LIST), true, "mobjflag '%s' could not be found.\n"},
	{"MF2_", MOBJFLAG2_LIST, std::size(MOBJFLAG2_LIST), true, "mobjflag2 '%s' could not be found.\n"},
	{"MFE_", MOBJEFLAG_LIST, std::size(MOBJEFLAG_LIST), true, "mobjeflag '%s' could not be found.\n"},
	{"MTF_", MAPTHINGFLAG_LIST, std::size(MAPTHINGFLAG_LIST), true, "mapthingflag '%s' could not be found.\n"},
	{"PF_", PLAYERFLAG_LIST, std::size(PLAYERFLAG_LIST), true, "playerflag '%s' could not be found.\n"},
};

// At position 3 an SSF_ name gives 8, while an SD_ or TO_ name gives 3.
const bit_family kSectorFamilies[] = {
	{"SSF_", SSF_LIST, std::size(SSF_LIST), true, "sector special flag '%s' could not be found.\n"},
	{"SD_", SD_LIST, std::size(SD_LIST), false, "sector damagetype '%s' could not be found.\n"},
	{"TO_", TO_LIST, std::size(TO_LIST), false, "sector triggerer '%s' could not be found.\n"},
};

// Builds a family's index at its first lookup and keeps it by the family's address, so only
// families that last for the whole run may be passed, not local copies.
const name_index &FamilyIndex(const bit_family &family)
{
	static std::unordered_map<const bit_family *, name_index> indexes;
	auto found = indexes.find(&family);
	if (found == indexes.end())
		found = indexes.emplace(&family, IndexOf(family.list, family.count)).first;
	return found->second;
}

constant_t ResolveFamily(const bit_family &family, std::string_view key, bool strict)
{
	const int32_t *p = Find(FamilyIndex(family), key.substr(std::strlen(family.prefix)));
	if (!p)
		return NotFound(key, strict, family.notfound, failure::strict);
	return family.flags ? Bit(*p) : Value(*p);
}

// Looks in the list first, then among the aliases. An alias holds its finished value, not a
// position: EFFECT1 is 32, not bit 32, and FLIPSPECIAL_BOTH is 3, bits 0 and 1 together.
constant_t ResolveListWithAliases(std::string_view key, bool strict, const bit_family &family,
	std::initializer_list<std::pair<std::string_view, int32_t>> aliases)
{
	const std::string_view rest = key.substr(std::strlen(family.prefix));
	if (const int32_t *p = Find(FamilyIndex(family), rest))
		return Bit(*p);
	for (const auto &[alias, value] : aliases)
		if (rest == alias)
			return Value(value);
	return NotFound(key, strict, family.notfound, failure::strict);
}

const bit_family kLineFlags = {"ML_", ML_LIST, std::size(ML_LIST), true, "linedef flag '%s' could not be found.\n"};
const bit_family kSectorFlags = {"MSF_", MSF_LIST, std::size(MSF_LIST), true, "sector flag '%s' could not be found.\n"};
const bit_family kRules = {"GTR_", GAMETYPERULE_LIST, std::size(GAMETYPERULE_LIST), true,
	"game type rule '%s' could not be found.\n"};

// Scans the live table up to its null end instead of using an index, as gametypes may change at
// run time. Entries without a constant are passed over, and the whole key is compared, prefix
// included.
constant_t ResolveGametype(std::string_view key, bool strict)
{
	for (int32_t i = 0; gametypes[i]; i++)
		if (gametypes[i]->constant && key == gametypes[i]->constant)
			return Value(i);
	return NotFound(key, strict, "gametype '%s' could not be found.\n", failure::strict);
}

constant_t ResolveTypeOfLevel(std::string_view key, bool strict)
{
	const std::string_view rest = key.substr(4);
	for (int32_t i = 0; TYPEOFLEVEL[i].name; i++)
		if (rest == TYPEOFLEVEL[i].name)
			return Value(static_cast<int32_t>(TYPEOFLEVEL[i].flag));
	return NotFound(key, strict, "typeoflevel '%s' could not be found.\n", failure::strict);
}

// S_ and MT_: FIRSTFREESLOT, then the free names, then the built-in list.
constant_t ResolveSlotted(std::string_view key, std::size_t prefix, int32_t firstfree, freename_kind kind,
	const name_index &builtin, const char *notfound)
{
	// The free index knows names without the prefix, the built-in one knows them with it; hence
	// rest for the first and key for the second. A free name at offset 3 gives firstfree + 3.
	const std::string_view rest = key.substr(prefix);
	if (rest == "FIRSTFREESLOT")
		return Value(firstfree);
	if (const int32_t *p = Find(FreeIndex(kind), rest))
		return Value(firstfree + *p);
	if (const int32_t *p = Find(builtin, key))
		return Value(*p);
	// Fails in both modes, unlike the families that go through NotFound.
	return Error(notfound, key);
}

const name_index &StateIndex()
{
	static const name_index index = IndexOf(STATE_LIST.data(), STATE_LIST.size());
	return index;
}

const name_index &MobjTypeIndex()
{
	static const name_index index = IndexOf(MOBJTYPE_LIST.data(), MOBJTYPE_LIST.size());
	return index;
}

// Four letters of a name table: the key's next four characters must be there and equal them.
bool FourLettersMatch(const char *entry, std::string_view rest)
{
	// The size is tested before memcmp so that a short key is not read past its end. Characters
	// after the fourth are ignored, so "PLAYX" matches an entry "PLAY".
	return rest.size() >= 4 && entry[4] == '\0' && !std::memcmp(entry, rest.data(), 4);
}

constant_t ResolveSprite(std::string_view key, bool strict)
{
	const std::string_view rest = key.substr(4);
	if (rest == "FIRSTFREESLOT")
		return Value(SPR_FIRSTFREESLOT);
	for (int32_t i = 0; i < NUMSPRITES; i++)
		if (FourLettersMatch(sprnames[i], rest))
			return Value(i);
	return NotFound(key, strict, "sprite '%s' could not be found.\n", failure::strict);
}

constant_t ResolveSprite2(std::string_view key, bool strict)
{
	const std::string_view rest = key.substr(5);
	// Only sets below free_spr2 are in use, so the search stops there.
	for (int32_t i = 0; i < free_spr2; i++)
	{
		const char *set = spr2names[i];
		if (FourLettersMatch(set, rest))
			return Value(i);
		// A three-letter name also finds a set padded with an underscore: "RUN" matches "RUN_".
		if (set[4] == '\0' && set[3] == '_' && rest.size() == 3 && !std::memcmp(set, rest.data(), 3))
			return Value(i);
	}
	return NotFound(key, strict, "player sprite '%s' could not be found.\n", failure::strict);
}

constant_t ResolveSoundExact(std::string_view key)
{
	const std::string_view rest = key.substr(4);
	for (int32_t i = 0; i < NUMSFX; i++)
		if (S_sfx[i].name && rest == S_sfx[i].name)
			return Value(i);
	// An unknown "sfx_" name is no error even in strict mode; Lua sees nil.
	return Nothing();
}

bool EqualIgnoringCase(std::string_view a, const char *b)
{
	// The lengths are compared first, which keeps strncasecmp inside the key, as that need not end
	// in a zero.
	return std::strlen(b) == a.size() && !strncasecmp(a.data(), b, a.size());
}

// Serves two spellings with prefixes of different length: "SFX_POP" and "DSPOP" both look for
// "pop" in any case.
constant_t ResolveSoundAnyCase(std::string_view key, std::size_t prefix)
{
	const std::string_view rest = key.substr(prefix);
	for (int32_t i = 0; i < NUMSFX; i++)
		if (S_sfx[i].name && EqualIgnoringCase(rest, S_sfx[i].name))
			return Value(i);
	return Error("sfx '%s' could not be found.\n", key);
}

constant_t ResolveSkincolor(std::string_view key)
{
	static const name_index builtin = IndexOf(COLOR_ENUMS, std::size(COLOR_ENUMS));
	const std::string_view rest = key.substr(10);
	if (const int32_t *p = Find(free_colors, rest))
		return Value(SKINCOLOR_FIRSTFREESLOT + *p);
	if (const int32_t *p = Find(builtin, rest))
		return Value(*p);
	return Error("skincolor '%s' could not be found.\n", key);
}

constant_t ResolvePrecip(std::string_view key)
{
	const std::string_view rest = key.substr(7);
	// Ends at the first row without a name, or at MAXPRECIP when the table is full.
	for (int32_t i = 0; i < MAXPRECIP && precipprops[i].name; i++)
		if (rest == precipprops[i].name)
			return Value(i);
	return Error("weather type '%s' does not exist.\n", key);
}

constant_t ResolveKartHud(std::string_view key, std::size_t prefix, bool anycase, bool strict)
{
	const std::string_view rest = key.substr(prefix);
	for (int32_t i = 0; i < static_cast<int32_t>(std::size(KARTHUD_LIST)); i++)
		if (anycase ? EqualIgnoringCase(rest, KARTHUD_LIST[i]) : rest == KARTHUD_LIST[i])
			return Value(i);
	// The any-case spelling is only reached outside strict mode, where failure::strict would stay
	// silent, so it asks for failure::always.
	return NotFound(key, strict, "karthud '%s' could not be found.\n", anycase ? failure::always : failure::strict);
}

// Compares the whole key, "A_" included, and answers with the row in the action table rather than
// with the routine.
constant_t ResolveAction(std::string_view key)
{
	const actionpointer_t *actions = definition_hooks.actions();
	for (int32_t i = 0; actions[i].name; i++)
		if (EqualIgnoringCase(key, actions[i].name))
			return {constant_t::action, i, {}};
	return Nothing();
}

// The families a prefix selects; nothing when no prefix matches.
std::optional<constant_t> ResolveByPrefix(std::string_view key, bool strict)
{
	for (const bit_family &family : kBitFamilies)
		if (key.starts_with(family.prefix))
			return ResolveFamily(family, key, strict);
	if (key.starts_with("GT_"))
		return ResolveGametype(key, strict);
	if (key.starts_with("GTR_"))
		return ResolveFamily(kRules, key, strict);
	if (key.starts_with("TOL_"))
		return ResolveTypeOfLevel(key, strict);
	if (key.starts_with("ML_"))
		return ResolveListWithAliases(key, strict, kLineFlags,
			{{"EFFECT1", 32}, {"EFFECT2", 128}, {"EFFECT3", 256}, {"EFFECT4", 512}, {"EFFECT5", 1024}});
	if (key.starts_with("MSF_"))
		return ResolveListWithAliases(key, strict, kSectorFlags, {{"FLIPSPECIAL_BOTH", 3}});
	for (const bit_family &family : kSectorFamilies)
		if (key.starts_with(family.prefix))
			return ResolveFamily(family, key, strict);
	if (key.starts_with("S_"))
		return ResolveSlotted(key, 2, S_FIRSTFREESLOT, freename_kind::state, StateIndex(),
			"state '%s' does not exist.\n");
	if (key.starts_with("MT_"))
		return ResolveSlotted(key, 3, MT_FIRSTFREESLOT, freename_kind::mobjtype, MobjTypeIndex(),
			"mobjtype '%s' does not exist.\n");
	if (key.starts_with("SPR_"))
		return ResolveSprite(key, strict);
	if (key.starts_with("SPR2_"))
		return ResolveSprite2(key, strict);
	if (key.starts_with("sfx_"))
		return ResolveSoundExact(key);
	if (key.starts_with("SKINCOLOR_"))
		return ResolveSkincolor(key);
	if (key.starts_with("PRECIP_"))
		return ResolvePrecip(key);
	// From here on the mode decides which spellings count. An unclaimed one, such as "SFX_"
	// outside strict mode, goes on to the general constants.
	if (strict && key.starts_with("SFX_"))
		return ResolveSoundAnyCase(key, 4);
	if (strict && key.starts_with("DS"))
		return ResolveSoundAnyCase(key, 2);
	if (strict && key.starts_with("KHUD_"))
		return ResolveKartHud(key, 5, false, strict);
	if (!strict && key.starts_with("khud_"))
		return ResolveKartHud(key, 5, true, strict);
	// No family claims the key. This differs from an answer of kind nothing, which ends the search
	// in DEH_ResolveConstant.
	return std::nullopt;
}
} // namespace

namespace
{
using fixed_index = name_index;

// Prefixes whose answers change at run time or depend on the mode; names
// beginning with them are never answered from the fixed index.
constexpr std::string_view kChangingPrefixes[] = {"GT_", "TOL_", "SPR_", "SPR2_", "sfx_", "PRECIP_", "SFX_", "DS",
	"KHUD_", "khud_", "A_"};

bool HasChangingPrefix(std::string_view key)
{
	// Turns most keys away by their first character before the prefixes are compared. A new entry
	// in kChangingPrefixes also needs its first letter here, or it would have no effect. An empty
	// key counts as not changing.
	switch (key.empty() ? '\0' : key[0])
	{
	case 'G':
	case 'T':
	case 'S':
	case 's':
	case 'P':
	case 'D':
	case 'K':
	case 'k':
	case 'A': break;
	default: return false;
	}
	for (std::string_view prefix : kChangingPrefixes)
		if (key.starts_with(prefix))
			return true;
	return false;
}

// Enters each name under prefix plus entry, with 1 << i for flag lists and i otherwise: position 4
// gives 16 or 4. The shift is only evaluated for flags, so long lists such as the states never
// shift past the width of the integer.
void AddList(fixed_index &index, std::string_view prefix, const char *const *list, std::size_t count, bool flags)
{
	for (std::size_t i = 0; i < count; i++)
		if (std::strcmp(list[i], DEH_PLACEHOLDER))
			index.try_emplace(std::string(prefix) + list[i],
				flags ? static_cast<int32_t>(1u << i) : static_cast<int32_t>(i));
}

// Every name whose answer never changes, by its whole key, first match kept:
// the flag lists with their aliases, the built-in states, object types and
// colours, and the general constants that no family prefix claims.
fixed_index BuildFixedIndex()
{
	// Since the first entry of a name stays, the order of the additions below is the order of
	// precedence and must agree with the slower resolvers.
	fixed_index index;
	for (const bit_family &family : kBitFamilies)
		AddList(index, family.prefix, family.list, family.count, family.flags);
	for (const bit_family *family : {&kRules, &kLineFlags, &kSectorFlags})
		AddList(index, family->prefix, family->list, family->count, family->flags);
	for (const bit_family &family : kSectorFamilies)
		AddList(index, family.prefix, family.list, family.count, family.flags);
	// Added after the lists, so a list entry of the same name wins, as in ResolveListWithAliases.
	for (const auto &[alias, value] : {std::pair<const char *, int32_t>{"ML_EFFECT1", 32}, {"ML_EFFECT2", 128},
			 {"ML_EFFECT3", 256}, {"ML_EFFECT4", 512}, {"ML_EFFECT5", 1024}, {"MSF_FLIPSPECIAL_BOTH", 3}})
		index.try_emplace(alias, value);
	// Added before the lists because ResolveSlotted also tests FIRSTFREESLOT before the built-in
	// names.
	index.try_emplace("S_FIRSTFREESLOT", S_FIRSTFREESLOT);
	index.try_emplace("MT_FIRSTFREESLOT", MT_FIRSTFREESLOT);
	AddList(index, "", STATE_LIST.data(), STATE_LIST.size(), false);
	AddList(index, "", MOBJTYPE_LIST.data(), MOBJTYPE_LIST.size(), false);
	AddList(index, "SKINCOLOR_", COLOR_ENUMS, std::size(COLOR_ENUMS), false);
	// A general constant whose name a family claims would never be reached by the slower path, so
	// it must not be answered here either. The second test also keeps out prefixes that strict
	// mode leaves unclaimed, "A_" and "khud_".
	for (int32_t i = 0; INT_CONST[i].n; i++)
		if (!ResolveByPrefix(INT_CONST[i].n, true) && !HasChangingPrefix(INT_CONST[i].n))
			index.try_emplace(INT_CONST[i].n, INT_CONST[i].v);
	return index;
}

// Free names come before the built-in ones of their family.
const int32_t *FindFreeFirst(std::string_view key, int32_t *slot)
{
	struct family
	{
		std::string_view prefix;
		const name_index &names;
		int32_t first;
	};
	const family families[] = {{"S_", free_states, S_FIRSTFREESLOT}, {"MT_", free_mobjs, MT_FIRSTFREESLOT},
		{"SKINCOLOR_", free_colors, SKINCOLOR_FIRSTFREESLOT}};
	// The three prefixes begin with S or M, so other keys leave at once.
	if (key[0] != 'S' && key[0] != 'M')
		return nullptr;
	for (const family &f : families)
	{
		// FIRSTFREESLOT is no free name; it is left to the later lookups.
		if (!key.starts_with(f.prefix) || key.substr(f.prefix.size()) == "FIRSTFREESLOT")
			continue;
		// The sum is stored nowhere in the index, so it goes into the caller's slot and the
		// returned pointer leads there.
		if (const int32_t *p = Find(f.names, key.substr(f.prefix.size())))
		{
			*slot = f.first + *p;
			return slot;
		}
		// No other prefix can match the same key, so a miss here ends the search.
		return nullptr;
	}
	return nullptr;
}

// The answer when the key names something that never depends on the mode.
const int32_t *FastAnswer(std::string_view key, int32_t *slot)
{
	// Free names must be asked before the fixed index, which holds the built-in names they may
	// shadow and is not rebuilt when one is added.
	if (const int32_t *p = FindFreeFirst(key, slot))
		return p;
	if (HasChangingPrefix(key))
		return nullptr;
	// Built once, at the first key that gets this far.
	static const fixed_index fixed = BuildFixedIndex();
	return fixed.find(key);
}
} // namespace

constant_t DEH_ResolveConstant(std::string_view key, bool strict)
{
	if (key.size() == 1)
	{
		// Gives the distance from 'A': 'A' is 0, 'Z' is 25, 'a' is 32 and '~' is 61. Other single
		// characters, digits among them, are not accepted.
		if (key[0] >= 'A' && key[0] <= '~')
			return Value(key[0] - 'A');
		return strict ? Error("constant '%s' could not be parsed.\n", key) : Nothing();
	}
	int32_t slot = 0;
	if (const int32_t *answer = FastAnswer(key, &slot))
		return Value(*answer);
	// Once a prefix claims the key its answer is final, even if it is nothing; the actions and
	// general constants are then not tried.
	if (std::optional<constant_t> answer = ResolveByPrefix(key, strict))
		return *answer;
	// Strict mode does not know action names; there an "A_" key goes on to the general constants
	// and fails if it is not among them.
	if (!strict && key.starts_with("A_"))
		return ResolveAction(key);
	// Reaches the constants kept out of the fixed index for their prefix, for instance one
	// beginning with "DS" outside strict mode.
	static const name_index intconsts = BuildIntConstIndex();
	if (const int32_t *p = Find(intconsts, key))
		return Value(INT_CONST[*p].v);
	return strict ? Error("constant '%s' could not be parsed.\n", key) : Nothing();
}

namespace
{
// The globals' "__index": the value of the name, nothing, or the resolver's error.
int lib_getenum(lua_State *L)
{
	// A key that is not a string gives nil. The type itself is tested because lua_tolstring would
	// also accept a number and convert it.
	if (lua_type(L, 2) != LUA_TSTRING)
		return 0;
	std::size_t length = 0;
	const char *key = lua_tolstring(L, 2, &length);
	// The mode was bound to this closure by LUA_EnumLib.
	const bool strict = lua_toboolean(L, lua_upvalueindex(1));
	const constant_t answer = DEH_ResolveConstant(std::string_view(key, length), strict);
	switch (answer.kind)
	{
	case constant_t::value: lua_pushnumber(L, answer.number); return 1;
	// The message is passed as an argument, so a percent sign in the key is not read as a format.
	case constant_t::error: return luaL_error(L, "%s", answer.message.c_str());
	default: return strict || !DEH_PushGameGlobal ? 0 : DEH_PushGameGlobal(L, key); // actions too
	}
}
} // namespace

// While this is null, names without an answer give nil. Its result is handed to Lua as the number
// of values it pushed.
int (*DEH_PushGameGlobal)(lua_State *L, const char *name) = nullptr;

// Takes the mode as its first argument; a missing one counts as false. Lua asks "__index" only for
// globals that are not set, so existing globals hide constants of the same name.
int LUA_EnumLib(lua_State *L)
{
	const bool strict = lua_toboolean(L, 1);
	lua_newtable(L);
	lua_pushboolean(L, strict);
	// Takes the boolean off the stack as the closure's upvalue, leaving the new table just below
	// the closure for lua_setfield.
	lua_pushcclosure(L, lib_getenum, 1);
	lua_setfield(L, -2, "__index");
	lua_setmetatable(L, LUA_GLOBALSINDEX);
	return 0;
}

namespace
{
// Bumped whenever the free names change: answers kept from before may be shadowed.
uint32_t freenames_generation = 0;
} // namespace

// Answers only names whose value depends neither on the mode nor on the changing tables. False
// therefore does not mean that the name is unknown, and *value must not be used then: a single
// character outside the range writes it all the same.
bool DEH_SettledConstant(std::string_view key, int32_t *value)
{
	if (key.size() == 1)
	{
		*value = key[0] - 'A';
		return key[0] >= 'A' && key[0] <= '~';
	}
	int32_t slot = 0;
	// FindFreeFirst reads the first character, so an empty key is stopped here.
	const int32_t *answer = key.empty() ? nullptr : FastAnswer(key, &slot);
	if (answer)
		*value = *answer;
	return answer != nullptr;
}

// A caller that keeps answers notes this number with them and asks again once it differs.
uint32_t DEH_FreeNamesGeneration()
{
	return freenames_generation;
}

// The name must already stand at index in the family's free list, as it is read from there. If the
// name was noted before, its first index stays.
void DEH_NoteFreeName(freename_kind kind, int32_t index)
{
	FreeIndex(kind).try_emplace(FreeNames(kind)[index], index);
	// A built-in name answered earlier may now belong to the new free slot, so kept answers must
	// be dropped.
	freenames_generation++;
}

// Empties only the lookup indexes; the FREE_ name arrays are left as they are.
void DEH_ForgetFreeNames()
{
	free_states.clear();
	free_mobjs.clear();
	free_colors.clear();
	freenames_generation++;
}

// The first row with the routine gives the name. A null action finds the "NONE" row, and an
// unknown routine gives nullptr.
const char *LUA_GetActionName(actionfn_t action)
{
	const actionpointer_t *actions = definition_hooks.actions();
	for (int32_t i = 0; actions[i].name; i++)
		if (actions[i].action == action)
			return actions[i].name;
	return nullptr;
}

// The name is compared in any case. "NONE" clears the action, while an unknown name leaves the
// state as it was.
void LUA_SetActionByName(state_t *state, const char *name)
{
	const actionpointer_t *actions = definition_hooks.actions();
	for (int32_t i = 0; actions[i].name; i++)
	{
		if (!strcasecmp(actions[i].name, name))
		{
			state->action = actions[i].action;
			return;
		}
	}
}

int32_t LUA_GetActionNumByName(const char *name)
{
	const actionpointer_t *actions = definition_hooks.actions();
	int32_t i = 0;
	for (; actions[i].name; i++)
		if (!strcasecmp(actions[i].name, name))
			return i;
	// An unknown name gives the number of the end row. With the table's layout "NONE" is
	// NUMACTIONS and an unknown name NUMACTIONS + 1, so callers must test for it before using the
	// number as an action.
	return i;
}

namespace
{
// Looks up a name given without its prefix, free names first, and answers -1 if there is none. The
// built-in index is keyed by whole names, so the prefix is put back for the second lookup.
int32_t FindBareName(const name_index &free, int32_t first, const name_index &builtin, std::string_view prefix,
	std::string_view name)
{
	if (const int32_t *p = Find(free, name))
		return first + *p;
	// Leaves room for 63 characters and the ending zero: after "S_" a name may have 61, after
	// "MT_" 60. Free names are looked up before this and have no such limit.
	char key[64];
	// A name that does not fit, or holds a zero, would be cut into another one.
	if (prefix.size() + name.size() >= sizeof key || name.find('\0') != std::string_view::npos)
		return -1;
	// The precisions are needed because neither view has to end in a zero.
	std::snprintf(key, sizeof key, "%.*s%.*s", static_cast<int>(prefix.size()), prefix.data(),
		static_cast<int>(name.size()), name.data());
	if (const int32_t *p = Find(builtin, key))
		return *p;
	return -1;
}
} // namespace

int32_t DEH_FindStateName(std::string_view name)
{
	return FindBareName(free_states, S_FIRSTFREESLOT, StateIndex(), "S_", name);
}

int32_t DEH_FindMobjTypeName(std::string_view name)
{
	return FindBareName(free_mobjs, MT_FIRSTFREESLOT, MobjTypeIndex(), "MT_", name);
}
