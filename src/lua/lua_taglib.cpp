// Tags as scripts see them: the tags in use, the tag-list views of sectors
// and lines with the "taglist" functions, and the "tagged" groups of the
// taggable level arrays.
#include <cstddef>
#include <cstring>

#include "blua/lauxlib.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "world/p_setup.h"
#include "world/r_defs.h"
#include "world/taglist.h"

namespace
{
constexpr const char *kListGone = "accessed taglist doesn't exist anymore, please check 'valid' before using taglist.";

// ------------------------------------------------------------ tag-list views

bool IsTaglist(lua_State *L, int index)
{
	// lua_getmetatable pushes nothing when it fails, so this early return leaves the stack as it
	// was.
	if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
		return false;
	bool found = false;
	for (const char *meta : {"TAGLIST", "sector_t.taglist"})
	{
		// The registered metatable is now at -1 and the value's own at -2; only the former is
		// popped on each round.
		luaL_getmetatable(L, meta);
		found = found || lua_rawequal(L, -1, -2);
		lua_pop(L, 1);
	}
	lua_pop(L, 1);
	return found;
}

// For callers that need a live list. Both error calls leave the function for good, so a returned
// pointer is never null.
tagset_t *CheckTaglist(lua_State *L, int index)
{
	if (!IsTaglist(L, index))
		luaL_argerror(L, index, "must be a tag list");
	auto *list = *static_cast<tagset_t **>(lua_touserdata(L, index));
	if (!list)
		luaL_error(L, "%s", kListGone);
	return list;
}

// A sector's own list, and the sector's number.
tagset_t *CheckSectorTaglist(lua_State *L, std::size_t *sector)
{
	// Only the sector metatable is accepted, because the step back to the owner below holds only
	// for a list embedded in a sector_t.
	auto *list = *static_cast<tagset_t **>(luaL_checkudata(L, 1, "sector_t.taglist"));
	if (!list)
		luaL_error(L, "%s", kListGone);
	// Stepping back by the member's offset gives the sector_t around the list, and its distance
	// from sectors is the sector number.
	const char *owner = reinterpret_cast<char *>(list) - offsetof(sector_t, taglist);
	*sector = static_cast<std::size_t>(reinterpret_cast<const sector_t *>(owner) - sectors);
	return list;
}

// The list of a view at index 1 (null once it went away); any other value is refused.
const tagset_t *ViewList(lua_State *L)
{
	// Unlike CheckTaglist, this lets an emptied view through, so that taglist_get can still answer
	// "valid" with false.
	if (!IsTaglist(L, 1))
		luaL_typerror(L, 1, "taglist");
	return *static_cast<tagset_t **>(lua_touserdata(L, 1));
}

int taglist_get(lua_State *L)
{
	const tagset_t *list = ViewList(L);
	// The type is tested first because lua_tostring turns a number into a string in place, and the
	// number test further down would then miss it.
	const bool valid = lua_type(L, 2) == LUA_TSTRING && std::strcmp(lua_tostring(L, 2), "valid") == 0;
	if (!list)
	{
		if (valid)
		{
			lua_pushboolean(L, false);
			return 1;
		}
		return luaL_error(L, "%s", kListGone);
	}
	if (lua_type(L, 2) == LUA_TNUMBER)
	{
		const int32_t i = lua_tonumber(L, 2);
		// Scripts count from 1: in a list of two tags, 1 and 2 read tags[0] and tags[1], while 0
		// and 3 give nil.
		if (i < 1 || i > list->count)
			return 0;
		lua_pushnumber(L, list->tags[i - 1]);
		return 1;
	}
	if (valid)
	{
		lua_pushboolean(L, true);
		return 1;
	}
	// Any other key is looked up raw in the view's metatable; a key absent there gives nil.
	lua_getmetatable(L, 1);
	lua_pushvalue(L, 2);
	lua_rawget(L, -2);
	return 1;
}

int taglist_len(lua_State *L)
{
	const tagset_t *list = ViewList(L);
	if (!list)
		return luaL_error(L, "%s", kListGone);
	lua_pushnumber(L, list->count);
	return 1;
}

int taglist_eq(lua_State *L)
{
	const tagset_t *a = CheckTaglist(L, 1);
	const tagset_t *b = CheckTaglist(L, 2);
	lua_pushboolean(L, Tag_Compare(a, b));
	return 1;
}

// The loop variable is a tag, which doesn't tell its place in the list, so the position is kept in
// upvalue 1. For the tags 5 and 9 it goes 0, 1, 2 while the calls return 5, 9 and then nothing.
int taglist_step(lua_State *L)
{
	const tagset_t *list = CheckTaglist(L, 1);
	const int32_t position = lua_tonumber(L, lua_upvalueindex(1));
	// Compared with the current count at every step, so a list that shrinks during the loop is not
	// read past its end.
	if (position < 0 || position >= list->count)
		return 0;
	lua_pushnumber(L, position + 1);
	lua_replace(L, lua_upvalueindex(1));
	lua_pushnumber(L, list->tags[position]);
	return 1;
}

int lib_iterateTaglist(lua_State *L)
{
	CheckTaglist(L, 1);
	// Each call makes a closure with its own counter, so nested loops over one list don't disturb
	// each other. The list goes back as the loop state and reaches taglist_step as argument 1.
	lua_pushnumber(L, 0);
	lua_pushcclosure(L, taglist_step, 1);
	lua_pushvalue(L, 1);
	return 2;
}

int lib_findTag(lua_State *L)
{
	const tagset_t *list = CheckTaglist(L, 1);
	lua_pushboolean(L, Tag_Find(list, static_cast<mtag_t>(luaL_checknumber(L, 2))));
	return 1;
}

int lib_sharesTag(lua_State *L)
{
	const tagset_t *a = CheckTaglist(L, 1);
	const tagset_t *b = CheckTaglist(L, 2);
	lua_pushboolean(L, Tag_Share(a, b));
	return 1;
}

int lib_addTag(lua_State *L)
{
	std::size_t sector = 0;
	tagset_t *list = CheckSectorTaglist(L, &sector);
	const auto tag = static_cast<mtag_t>(luaL_checknumber(L, 2));
	// A tag the sector already has changes nothing, which keeps the sector from being entered
	// twice in the tag's group.
	if (!Tag_Find(list, tag))
	{
		// The group (sectors by tag) and the list (tags by sector) describe the same relation and
		// must change together.
		Taggroup_Add(tags_sectors, tag, sector);
		Tag_Add(list, tag);
	}
	// The list itself is the result, so a script can go on using it in the same expression.
	lua_settop(L, 1);
	return 1;
}

int lib_removeTag(lua_State *L)
{
	std::size_t sector = 0;
	tagset_t *list = CheckSectorTaglist(L, &sector);
	const auto tag = static_cast<mtag_t>(luaL_checknumber(L, 2));
	// Must follow the reading of the tag, which this drops; from here on each return hands back
	// the list.
	lua_settop(L, 1);
	if (!list->count || !Tag_Find(list, tag))
		return 1;
	// A sector whose only tag is 7 ends with tag 0 and not with an empty list.
	if (list->count == 1)
	{
		Tag_SectorFSet(sector, 0); // a sector keeps one tag
		return 1;
	}
	Tag_Remove(list, tag);
	Taggroup_Remove(tags_sectors, tag, sector);
	return 1;
}

// ------------------------------------------------------------ the tags in use

int lib_iterateTags(lua_State *L)
{
	// A call with fewer than two arguments is "tags.iterate()", which gets the iterator itself;
	// the for loop then calls it with state and previous tag.
	if (lua_gettop(L) < 2)
	{
		lua_pushcfunction(L, lib_iterateTags);
		return 1;
	}
	if (!lua_isnil(L, 2) && lua_type(L, 2) != LUA_TNUMBER)
		return 0; // no tag this walk gave out
	// Starting from -1 makes tag 0 the first one tested.
	const int32_t previous = lua_isnil(L, 2) ? -1 : lua_tonumber(L, 2);
	if (previous < -1 || previous >= 65535)
		return 0;
	// One bit for each tag: tag 19 is bit 3 of byte 2. The walk stops at 65534, since 65535 is the
	// 16-bit pattern of -1, which stands for every element.
	for (int32_t tag = previous + 1; tag <= 65534; tag++)
		if (tags_available[tag / 8] & (1 << (tag % 8)))
		{
			lua_pushnumber(L, tag);
			return 1;
		}
	return 0;
}

// ------------------------------------------------------------ tag groups

struct group_t
{
	int16_t tag; // -1: every element
	// The one-based place group_call gave out last; 0 before the first call.
	uint64_t position;
};

// The closures made for a taggable array carry two upvalues: a copy of its taggable_t and the name
// of its group metatable. The closure keeps the userdata alive, so the reference holds during the
// call.
const taggable_t &Taggable(lua_State *L)
{
	return *static_cast<const taggable_t *>(lua_touserdata(L, lua_upvalueindex(1)));
}

int group_get(lua_State *L)
{
	const taggable_t &taggable = Taggable(L);
	// The metatable name differs for each element type, so a group of one array is refused by the
	// functions of another.
	const auto *group = static_cast<group_t *>(luaL_checkudata(L, 1, lua_tostring(L, lua_upvalueindex(2))));
	const int32_t i = luaL_checknumber(L, 2);
	if (i < 1)
		return 0;
	const int32_t element = Taggroup_Iterate(taggable.groups, *taggable.count, group->tag,
		static_cast<std::size_t>(i - 1));
	// A result outside the array means that the group has no element at this place, which scripts
	// see as nil.
	if (element < 0 || static_cast<std::size_t>(element) >= *taggable.count)
		return 0;
	LUA_PushUserdata(L, taggable.element(static_cast<std::size_t>(element)), taggable.meta);
	return 1;
}

int group_len(lua_State *L)
{
	const taggable_t &taggable = Taggable(L);
	const auto *group = static_cast<group_t *>(luaL_checkudata(L, 1, lua_tostring(L, lua_upvalueindex(2))));
	if (group->tag == -1)
		lua_pushnumber(L, static_cast<int32_t>(*taggable.count));
	else
		lua_pushnumber(L, static_cast<int32_t>(Taggroup_Count(taggable.groups[static_cast<uint16_t>(group->tag)])));
	return 1;
}

// Lets a group be its own iterator in a for loop. The loop passes the group, the state and the
// previous element, so a nil third argument marks the first step.
int group_call(lua_State *L)
{
	auto *group = static_cast<group_t *>(luaL_checkudata(L, 1, lua_tostring(L, lua_upvalueindex(2))));
	// Starting again at 1 lets a group be walked anew after a loop was left early. The position
	// lives in the group, so it serves one loop at a time.
	group->position = lua_isnoneornil(L, 3) ? 1 : group->position + 1;
	lua_settop(L, 1);
	// Capped before narrowing, as a larger position would turn negative.
	lua_pushnumber(L, static_cast<int32_t>(group->position > INT32_MAX ? INT32_MAX : group->position));
	// Goes through "__index", that is group_get; its nil past the last element ends the loop.
	lua_gettable(L, 1);
	return 1;
}

int lib_tagged(lua_State *L)
{
	if (lua_gettop(L) > 1)
		return luaL_error(L, "too many arguments");
	int16_t tag = -1;
	if (!lua_isnoneornil(L, 1))
	{
		tag = static_cast<int16_t>(luaL_checknumber(L, 1));
		luaL_argcheck(L, tag >= -1, 1, "tag out of range");
	}
	auto *group = static_cast<group_t *>(lua_newuserdata(L, sizeof(group_t)));
	*group = {tag, 0};
	luaL_getmetatable(L, lua_tostring(L, lua_upvalueindex(2)));
	lua_setmetatable(L, -2);
	return 1;
}

// Expects the target table on top of the stack. "upvalues" must be an absolute index, because the
// first push would shift a relative one.
void SetClosure(lua_State *L, int upvalues, lua_CFunction function, const char *name)
{
	lua_pushvalue(L, upvalues);
	lua_pushvalue(L, upvalues + 1);
	lua_pushcclosure(L, function, 2);
	lua_setfield(L, -2, name);
}
} // namespace

// Expects the method table on top of the stack, adds "tagged" to it and leaves the stack at the
// same height.
void LUA_InsertTaggroupIterator(lua_State *L, const taggable_t &taggable)
{
	const int methods = lua_gettop(L);
	*static_cast<taggable_t *>(lua_newuserdata(L, sizeof(taggable_t))) = taggable;
	// The name stays on the stack right above the taggable_t copy, as SetClosure takes the two
	// from neighbouring slots.
	lua_pushfstring(L, "%s tag group", taggable.meta);
	const int upvalues = methods + 1;
	luaL_newmetatable(L, lua_tostring(L, -1));
	SetClosure(L, upvalues, group_get, "__index");
	SetClosure(L, upvalues, group_len, "__len");
	SetClosure(L, upvalues, group_call, "__call");
	lua_pop(L, 1);
	lua_pushvalue(L, upvalues);
	lua_pushvalue(L, upvalues + 1);
	lua_pushcclosure(L, lib_tagged, 2);
	lua_setfield(L, methods, "tagged");
	lua_settop(L, methods);
}

int LUA_TagLib(lua_State *L)
{
	lua_newuserdata(L, 0);
	lua_createtable(L, 0, 2);
	// Here "__index" is a plain table, so keys other than "iterate" give nil.
	lua_createtable(L, 0, 1);
	lua_pushcfunction(L, lib_iterateTags);
	lua_setfield(L, -2, "iterate");
	lua_setfield(L, -2, "__index");
	lua_pushcfunction(L, [](lua_State *L) {
		lua_pushnumber(L, static_cast<int32_t>(num_tags));
		return 1;
	});
	lua_setfield(L, -2, "__len");
	lua_setmetatable(L, -2);
	lua_setglobal(L, "tags");

	static const luaL_Reg taglist[] = {{"iterate", lib_iterateTaglist}, {"find", lib_findTag}, {"has", lib_findTag},
		{"shares", lib_sharesTag}, {"add", lib_addTag}, {"remove", lib_removeTag}, {nullptr, nullptr}};
	lua_createtable(L, 0, 6);
	for (const luaL_Reg *reg = taglist; reg->name; reg++)
	{
		lua_pushcfunction(L, reg->func);
		lua_setfield(L, -2, reg->name);
	}
	lua_setglobal(L, "taglist");

	// One function value in both: the comparison of a line's list with a sector's asks for the same "__eq".
	lua_pushcfunction(L, taglist_get);
	lua_pushcfunction(L, taglist_len);
	lua_pushcfunction(L, taglist_eq);
	for (const char *meta : {"TAGLIST", "sector_t.taglist"})
	{
		luaL_newmetatable(L, meta);
		// With the metatable on top, the three functions sit at -4, -3 and -2. Each lua_setfield
		// pops its value, so these offsets hold for both rounds.
		lua_pushvalue(L, -4);
		lua_setfield(L, -2, "__index");
		lua_pushvalue(L, -3);
		lua_setfield(L, -2, "__len");
		lua_pushvalue(L, -2);
		lua_setfield(L, -2, "__eq");
		lua_pop(L, 1);
	}
	lua_pop(L, 3);
	return 0;
}
