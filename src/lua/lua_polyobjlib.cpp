// Polyobjects as scripts see them: the "POLYOBJ_T*" fields and methods, their
// vertex and line lists, and the "polyobjects" array.
#include <cstring>

#include "blua/lauxlib.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "playsim/p_mobj.h"
#include "world/p_polyobj.h"
#include "world/r_defs.h"

namespace
{
constexpr const char *kPolyGone =
	"accessed polyobj_t doesn't exist anymore, please check 'valid' before using polyobj_t.";

int lib_polyobj_PointInside(lua_State *L);
int lib_polyobj_MobjTouching(lua_State *L);
int lib_polyobj_MobjInside(lua_State *L);
int lib_polyobj_moveXY(lua_State *L);
int lib_polyobj_rotate(lua_State *L);

// luaL_checkoption returns a position in this table, so the order must match the enum below:
// "angle" is entry 6 and po_angle is 6. The closing nullptr ends the search.
const char *const polyobj_opt[] = {"valid", "id", "parent", "vertices", "lines", "sector", "angle", "damage", "thrust",
	"flags", "translucency", "triggertag", "pointInside", "mobjTouching", "mobjInside", "moveXY", "rotate", nullptr};

enum
{
	po_valid,
	po_id,
	po_parent,
	po_vertices,
	po_lines,
	po_sector,
	po_angle,
	po_damage,
	po_thrust,
	po_flags,
	po_translucency,
	po_triggertag,
	po_pointInside,
	po_mobjTouching,
	po_mobjInside,
	po_moveXY,
	po_rotate,
};

// Same order as po_pointInside to po_rotate. For "moveXY" the getter computes 15 - 12 = 3, which
// is lib_polyobj_moveXY here.
const lua_CFunction methods[] = {lib_polyobj_PointInside, lib_polyobj_MobjTouching, lib_polyobj_MobjInside,
	lib_polyobj_moveXY, lib_polyobj_rotate};

// Raises a Lua error when argument 1 has another type. The pointer it returns can still be null,
// so callers must test it before use.
polyobj_t *Self(lua_State *L)
{
	return *static_cast<polyobj_t **>(luaL_checkudata(L, 1, "POLYOBJ_T*"));
}

int polyobj_get(lua_State *L)
{
	polyobj_t *po = Self(L);
	const int field = luaL_checkoption(L, 2, nullptr, polyobj_opt);
	if (!po)
	{
		// A dead reference still answers "valid", which lets scripts test it without an error.
		if (field == po_valid)
		{
			lua_pushboolean(L, false);
			return 1;
		}
		return luaL_error(L, "%s", kPolyGone);
	}
	switch (field)
	{
	case po_valid: lua_pushboolean(L, true); break;
	case po_id: lua_pushnumber(L, po->id); break;
	case po_parent: lua_pushnumber(L, po->parent); break;
	// Pushes the address of the member, not the array it points to. ListOwner later subtracts the
	// member's offset from that address to get back to the polyobject.
	case po_vertices: LUA_PushUserdata(L, &po->vertices, "POLYOBJ_T*VERTICES"); break;
	case po_lines: LUA_PushUserdata(L, &po->lines, "POLYOBJ_T*LINES"); break;
	case po_sector:
		// The sector is taken from the back side of the first line; without lines a null pointer
		// is passed instead of reading lines[0].
		LUA_PushUserdata(L, po->numlines && po->lines ? po->lines[0]->backsector : nullptr, "SECTOR_T*");
		break;
	case po_angle: lua_pushnumber(L, static_cast<int32_t>(po->angle)); break;
	case po_damage: lua_pushnumber(L, po->damage); break;
	case po_thrust: lua_pushnumber(L, po->thrust); break;
	// The signed cast makes a flags word with its top bit set reach the script as a negative
	// number.
	case po_flags: lua_pushnumber(L, static_cast<int32_t>(po->flags)); break;
	case po_translucency: lua_pushnumber(L, po->translucency); break;
	case po_triggertag: lua_pushnumber(L, po->triggertag); break;
	// The data fields all have a case above, so what remains are method names. The script receives
	// the function and calls it with the polyobject as argument 1.
	default: lua_pushcfunction(L, methods[field - po_pointInside]); break;
	}
	return 1;
}

int polyobj_set(lua_State *L)
{
	polyobj_t *po = Self(L);
	const int field = luaL_checkoption(L, 2, nullptr, polyobj_opt);
	if (!po)
		return luaL_error(L, "%s", kPolyGone);
	if (hud_running)
		return luaL_error(L, "Do not alter polyobj_t in HUD rendering code!");
	switch (field)
	{
	case po_parent: po->parent = luaL_checknumber(L, 3); break;
	case po_flags: po->flags = static_cast<uint32_t>(luaL_checknumber(L, 3)); break;
	case po_translucency: po->translucency = luaL_checknumber(L, 3); break;
	case po_angle:
		return luaL_error(L,
			"'polyobj_t' field '%s' should not be set directly. Use the function 'polyobj:rotate(angle)' instead.",
			"angle");
	default: return luaL_error(L, "'polyobj_t' field '%s' cannot be modified.", polyobj_opt[field]);
	}
	return 0;
}

// Yields the position in PolyObjects by pointer subtraction: the fourth element gives 3. That is
// the index polyobjects[] accepts, not the id field.
int polyobj_num(lua_State *L)
{
	const polyobj_t *po = Self(L);
	if (!po)
		return luaL_error(L, "accessed polyobj_t doesn't exist anymore.");
	lua_pushnumber(L, static_cast<int32_t>(po - PolyObjects));
	return 1;
}

// ------------------------------------------------------------ vertex and line lists

// The polyobject of a list view: the view is the address of its list member.
template <typename T>
polyobj_t *OwnerOf(T *member, std::size_t offset)
{
	// The char pointer makes the subtraction count bytes, the unit of offsetof. The member must
	// really lie inside a polyobj_t and match the offset.
	return reinterpret_cast<polyobj_t *>(reinterpret_cast<char *>(member) - offset);
}

// Holds what differs between the two lists, so ListGet and ListLength can serve both. The at
// function does no range check; callers compare with count first, which is 0 for a null array.
struct list_t
{
	const char *meta;
	const char *gone;
	const char *empty;
	const char *element;
	std::size_t offset;
	void *(*at)(polyobj_t *, std::size_t);
	std::size_t (*count)(const polyobj_t *);
};

const list_t vertex_list = {"POLYOBJ_T*VERTICES", "accessed polyobj_t.vertices doesn't exist anymore.",
	"no vertices found!", "VERTEX_T*", offsetof(polyobj_t, vertices),
	[](polyobj_t *po, std::size_t i) -> void * { return po->vertices ? po->vertices[i] : nullptr; },
	[](const polyobj_t *po) { return po->vertices ? po->numvertices : 0; }};
const list_t line_list = {"POLYOBJ_T*LINES", "accessed polyobj_t.lines doesn't exist anymore.", "no lines found!",
	"LINE_T*", offsetof(polyobj_t, lines),
	[](polyobj_t *po, std::size_t i) -> void * { return po->lines ? po->lines[i] : nullptr; },
	[](const polyobj_t *po) { return po->lines ? po->numlines : 0; }};

polyobj_t *ListOwner(lua_State *L, const list_t &list)
{
	void *member = *static_cast<void **>(luaL_checkudata(L, 1, list.meta));
	// A null view must stay null: subtracting the offset from it would give a bad pointer that
	// passes the callers' null tests.
	return member ? OwnerOf(member, list.offset) : nullptr;
}

int ListGet(lua_State *L, const list_t &list)
{
	lua_settop(L, 2);
	polyobj_t *po = ListOwner(L, list);
	// lua_isnumber also accepts numeric strings, so the key "1" works as an index.
	if (lua_isnumber(L, 2))
	{
		if (!po)
			return luaL_error(L, "%s", list.gone);
		const std::size_t count = list.count(po);
		if (count == 0)
			return luaL_error(L, "%s", list.empty);
		const int32_t i = lua_tonumber(L, 2);
		// Indexes start at 0. With four entries, 0 to 3 push an element, while -1 or 4 return no
		// value, which the script sees as nil.
		if (i < 0 || static_cast<std::size_t>(i) >= count)
			return 0;
		LUA_PushUserdata(L, list.at(po, static_cast<std::size_t>(i)), list.element);
		return 1;
	}
	static const char *const valid_opt[] = {"valid", nullptr};
	luaL_checkoption(L, 2, nullptr, valid_opt);
	// An existing polyobject with an empty list also reports false, in line with the error that
	// indexing it raises.
	lua_pushboolean(L, po && list.count(po) > 0);
	return 1;
}

int ListLength(lua_State *L, const list_t &list)
{
	polyobj_t *po = ListOwner(L, list);
	if (!po)
		return luaL_error(L, "%s", list.gone);
	lua_pushnumber(L, static_cast<int32_t>(list.count(po)));
	return 1;
}

// ------------------------------------------------------------ methods

void GuardMethod(lua_State *L, bool moves)
{
	if (moves && hud_running)
		luaL_error(L, "HUD rendering code should not call this function!");
	LUA_GuardLevel(L);
}

// luaL_error does not return, so callers can use the result without a null test.
polyobj_t *MethodSelf(lua_State *L)
{
	polyobj_t *po = Self(L);
	if (!po)
		luaL_error(L, "%s", kPolyGone);
	return po;
}

// An optional flag: absent or nil counts as true.
bool OptFlag(lua_State *L, int narg)
{
	return lua_isnoneornil(L, narg) || lua_toboolean(L, narg);
}

int lib_polyobj_PointInside(lua_State *L)
{
	// Checks just the type of argument 1, so a wrong type is reported before the other arguments
	// are read. The null test waits for MethodSelf, after the level guard.
	Self(L);
	const fixed16_t x = luaL_checknumber(L, 2);
	const fixed16_t y = luaL_checknumber(L, 3);
	GuardMethod(L, false);
	lua_pushboolean(L, P_PointInsidePolyobj(MethodSelf(L), x, y));
	return 1;
}

int MobjTest(lua_State *L, bool (*test)(const polyobj_t *, const mobj_t *))
{
	Self(L);
	auto *mo = *static_cast<mobj_t **>(luaL_checkudata(L, 2, "MOBJ_T*"));
	GuardMethod(L, false);
	polyobj_t *po = MethodSelf(L);
	if (!mo)
		return luaL_error(L, "accessed mobj_t doesn't exist anymore, please check 'valid' before using mobj_t.");
	lua_pushboolean(L, test(po, mo));
	return 1;
}

int lib_polyobj_MobjTouching(lua_State *L)
{
	return MobjTest(L, P_MobjTouchingPolyobj);
}

int lib_polyobj_MobjInside(lua_State *L)
{
	return MobjTest(L, P_MobjInsidePolyobj);
}

int lib_polyobj_moveXY(lua_State *L)
{
	Self(L);
	const fixed16_t x = luaL_checknumber(L, 2);
	const fixed16_t y = luaL_checknumber(L, 3);
	const bool check = OptFlag(L, 4);
	GuardMethod(L, true);
	lua_pushboolean(L, Polyobj_moveXY(MethodSelf(L), x, y, check));
	return 1;
}

// The flags are positional, so turning off the last one means filling the earlier ones:
// po:rotate(a, nil, nil, false) keeps both turn flags true.
int lib_polyobj_rotate(lua_State *L)
{
	Self(L);
	const auto angle = static_cast<binangle_t>(luaL_checknumber(L, 2));
	const bool turnplayers = OptFlag(L, 3);
	const bool turnthings = OptFlag(L, 4);
	const bool check = OptFlag(L, 5);
	GuardMethod(L, true);
	lua_pushboolean(L, Polyobj_rotate(MethodSelf(L), angle, turnplayers, turnthings, check));
	return 1;
}

// ------------------------------------------------------------ the array

int PushPolyobj(lua_State *L, int32_t place)
{
	// Returning no value gives nil, which ends a for loop. This also covers a level with no
	// polyobjects.
	if (place < 0 || place >= numPolyObjects)
		return 0;
	LUA_PushUserdata(L, &PolyObjects[place], "POLYOBJ_T*");
	return 1;
}

// Has two roles. Called with fewer than two arguments it returns itself; a for loop then calls it
// with a state and the previous element, nil on the first round.
int lib_iteratePolyObjects(lua_State *L)
{
	if (lua_gettop(L) < 2)
	{
		lua_pushcfunction(L, lib_iteratePolyObjects);
		return 1;
	}
	lua_settop(L, 2);
	if (lua_isnil(L, 2))
		return PushPolyobj(L, 0);
	const polyobj_t *previous = *static_cast<polyobj_t **>(luaL_checkudata(L, 2, "POLYOBJ_T*"));
	if (!previous)
		return 0; // the level went away during the loop
	// With three polyobjects, the step after place 2 asks for place 3, and PushPolyobj ends the
	// loop.
	return PushPolyobj(L, static_cast<int32_t>(previous - PolyObjects) + 1);
}

int lib_PolyObject_getfornum(lua_State *L)
{
	const int32_t id = luaL_checknumber(L, 1);
	if (numPolyObjects <= 0)
		return 0;
	LUA_PushUserdata(L, Polyobj_GetForNum(id), "POLYOBJ_T*");
	return 1;
}

// Argument 1 is the array object and argument 2 the key. Unlike the list views, a numeric string
// is treated as a name here, and an unknown name gives nil.
int lib_getPolyObject(lua_State *L)
{
	if (lua_type(L, 2) == LUA_TNUMBER)
	{
		const int32_t i = lua_tonumber(L, 2);
		// Tested before PushPolyobj so that a bad index raises an error instead of quietly giving
		// nil.
		if (i < 0 || i >= numPolyObjects)
			return luaL_error(L, "polyobjects[] index %d out of range (0 - %d)", i, numPolyObjects - 1);
		return PushPolyobj(L, i);
	}
	const char *key = luaL_checkstring(L, 2);
	if (std::strcmp(key, "iterate") == 0)
		lua_pushcfunction(L, lib_iteratePolyObjects);
	else if (std::strcmp(key, "GetForNum") == 0)
		lua_pushcfunction(L, lib_PolyObject_getfornum);
	else
		return 0;
	return 1;
}

} // namespace

int LUA_PolyObjLib(lua_State *L)
{
	// The type names must match those used when pushing and checking userdata. The lambdas tie the
	// shared list code to one list_t, since a handler receives just the Lua state.
	LUA_DefineMetatable(
		L, "POLYOBJ_T*VERTICES", [](lua_State *L) { return ListGet(L, vertex_list); }, nullptr,
		[](lua_State *L) { return ListLength(L, vertex_list); });
	LUA_DefineMetatable(
		L, "POLYOBJ_T*LINES", [](lua_State *L) { return ListGet(L, line_list); }, nullptr,
		[](lua_State *L) { return ListLength(L, line_list); });
	LUA_DefineMetatable(L, "POLYOBJ_T*", polyobj_get, polyobj_set, polyobj_num);
	LUA_DefineArrayObject(L, "polyobjects", lib_getPolyObject, [](lua_State *L) {
		// Read at call time, so the length follows the current count.
		lua_pushnumber(L, numPolyObjects);
		return 1;
	});
	return 0;
}
