// The loaded characters as scripts see them: read-only skin records with their
// sound and sprite-2 views, and the global "skins" by number or by name.
#include <cstdint>
#include <cstring>
#include <string>

#include "blua/lauxlib.h"
#include "info/info.h"
#include "lua/lua_libs.h"
#include "render/r_things.h"
#include "resources/r_skins.h"

namespace
{
// Bounds the index in sprites_get and is also the fixed length set in LUA_SkinLib; both must use
// the same count.
constexpr int32_t kSprite2Sets = NUMPLAYERSPRITES * 2;

// The position of a name here is the case number in skin_get, so entries can't be reordered or
// inserted without renumbering the cases. "wadnum" (2) and "rivals" (13) have no case and end in
// the "not implemented" error.
const char *const skin_fields[] = {"valid", "name", "wadnum", "flags", "realname", "kartspeed", "kartweight",
	"followitem", "starttranscolor", "prefcolor", "supercolor", "prefoppositecolor", "highresscale", "rivals",
	"soundsid", "sprites", nullptr};

int skin_get(lua_State *L)
{
	// The handle is opened without refusing an emptied one, because "valid" has to answer false
	// for a record that went away.
	auto *skin = *static_cast<skin_t **>(luaL_checkudata(L, 1, "SKIN_T*"));
	const int field = luaL_checkoption(L, 2, nullptr, skin_fields);
	// "valid" comes before the null test; every other field needs the record itself.
	if (field == 0)
	{
		lua_pushboolean(L, skin != nullptr);
		return 1;
	}
	if (!skin)
		return luaL_error(L, "accessed skin_t doesn't exist anymore.");
	switch (field)
	{
	case 1: lua_pushstring(L, skin->name); break;
	case 3: lua_pushnumber(L, static_cast<int32_t>(skin->flags)); break;
	case 4: lua_pushstring(L, skin->realname); break;
	case 5: lua_pushnumber(L, skin->kartspeed); break;
	case 6: lua_pushnumber(L, skin->kartweight); break;
	case 7: lua_pushnumber(L, skin->followitem); break;
	case 8: lua_pushnumber(L, skin->starttranscolor); break;
	case 9: lua_pushnumber(L, skin->prefcolor); break;
	case 10: lua_pushnumber(L, skin->supercolor); break;
	case 11: lua_pushnumber(L, skin->prefoppositecolor); break;
	case 12: lua_pushnumber(L, skin->highresscale); break;
	// Sounds and sprites are handed out as handles with metatables of their own, so their elements
	// are read only when a script indexes them.
	case 14: LUA_PushUserdata(L, skin->soundsid, "SKIN_T*SOUNDSID"); break;
	case 15: LUA_PushUserdata(L, skin->sprites, "SKIN_T*SPRITES"); break;
	default:
		return luaL_error(L, "'skin_t' field '%s' is not implemented for Lua and cannot be accessed.",
			skin_fields[field]);
	}
	return 1;
}

int skin_set(lua_State *L)
{
	return luaL_error(L, "'skin_t' struct cannot be edited by Lua.");
}

// The length operator on a skin gives its number: the record's distance from the start of skins.
int skin_len(lua_State *L)
{
	const auto *skin = static_cast<skin_t *>(LUA_CheckRecord(L, 1, "SKIN_T*"));
	lua_pushnumber(L, static_cast<int32_t>(skin - skins));
	return 1;
}

int soundsid_get(lua_State *L)
{
	const auto *sounds = static_cast<const int32_t *>(LUA_CheckRecord(L, 1, "SKIN_T*SOUNDSID"));
	// A negative index becomes a large unsigned one, so the single test below refuses both ends;
	// -1 turns into 4294967295.
	const auto i = static_cast<uint32_t>(luaL_checknumber(L, 2));
	if (i >= static_cast<uint32_t>(NUMSKINSOUNDS))
		return luaL_error(L, "'skinsound_t' cannot be %s", std::to_string(i).c_str());
	lua_pushnumber(L, sounds[i]);
	return 1;
}

int sprites_get(lua_State *L)
{
	auto *sets = static_cast<spritedefinition_t *>(LUA_CheckRecord(L, 1, "SKIN_T*SPRITES"));
	const int32_t i = luaL_checknumber(L, 2);
	if (i < 0 || i >= kSprite2Sets)
		return luaL_error(L, "'skin_t' field 'sprites' index %d out of range (0 - %d)", i, kSprite2Sets - 1);
	LUA_PushUserdata(L, &sets[i], "SKIN_T*SPRITES[]");
	return 1;
}

int sprite_set_get(lua_State *L)
{
	const auto *set = static_cast<const spritedefinition_t *>(LUA_CheckRecord(L, 1, "SKIN_T*SPRITES[]"));
	static const char *const fields[] = {"numframes", nullptr};
	// With a single name in the list, the returned position carries no news; the call is there to
	// raise the error for any other key.
	luaL_checkoption(L, 2, nullptr, fields);
	lua_pushnumber(L, static_cast<int32_t>(set->numframes));
	return 1;
}

// Returns the number of Lua results, which callers pass straight on. Zero results read as nil in a
// script, which also ends a for loop.
int PushSkin(lua_State *L, int32_t i)
{
	if (i < 0 || i >= numskins)
		return 0;
	LUA_PushUserdata(L, &skins[i], "SKIN_T*");
	return 1;
}

// Serves both spellings of the loop: "skins.iterate" used directly as the iterator, and
// "skins.iterate()", which arrives with fewer than two arguments and gets this same function back.
int skins_step(lua_State *L)
{
	if (lua_gettop(L) < 2)
	{
		lua_pushcfunction(L, skins_step);
		return 1;
	}
	lua_settop(L, 2);
	if (lua_isnil(L, 2))
		return PushSkin(L, 0);
	// The previous skin is the only loop state. With 3 skins loaded, the step after number 2 asks
	// PushSkin for 3, gets nothing and the loop ends.
	const auto *skin = static_cast<skin_t *>(LUA_CheckRecord(L, 2, "SKIN_T*"));
	return PushSkin(L, static_cast<int32_t>(skin - skins) + 1);
}

int skins_get(lua_State *L)
{
	if (lua_type(L, 2) == LUA_TNUMBER)
	{
		// Numbers from numskins up to MAXSKINS - 1 give nil, while anything beyond that, negatives
		// included, is an error.
		const auto i = static_cast<uint32_t>(lua_tonumber(L, 2));
		if (i >= static_cast<uint32_t>(MAXSKINS))
			return luaL_error(L, "skins[] index %d out of range (0 - %d)", static_cast<int32_t>(i), MAXSKINS - 1);
		return PushSkin(L, static_cast<int32_t>(i));
	}
	const char *name = luaL_checkstring(L, 2);
	// Tested before the skin names, so a skin called "iterate" can be reached only by number.
	if (std::strcmp(name, "iterate") == 0)
	{
		lua_pushcfunction(L, skins_step);
		return 1;
	}
	return PushSkin(L, R_SkinAvailableEx(name, false));
}

// Leaves the new metatable on top of the stack so that the caller can add more entries; the caller
// must pop it.
void DefineSkinMeta(lua_State *L, const char *meta, lua_CFunction get)
{
	luaL_newmetatable(L, meta);
	lua_pushcfunction(L, get);
	lua_setfield(L, -2, "__index");
}
} // namespace

int LUA_SkinLib(lua_State *L)
{
	DefineSkinMeta(L, "SKIN_T*", skin_get);
	lua_pushcfunction(L, skin_set);
	lua_setfield(L, -2, "__newindex");
	lua_pushcfunction(L, skin_len);
	lua_setfield(L, -2, "__len");
	lua_pop(L, 1);
	DefineSkinMeta(L, "SKIN_T*SOUNDSID", soundsid_get);
	LUA_SetFixedLength(L, NUMSKINSOUNDS);
	lua_pop(L, 1);
	DefineSkinMeta(L, "SKIN_T*SPRITES", sprites_get);
	LUA_SetFixedLength(L, kSprite2Sets);
	lua_pop(L, 1);
	DefineSkinMeta(L, "SKIN_T*SPRITES[]", sprite_set_get);
	lua_pop(L, 1);
	// An empty userdata, since it only has to carry the metatable; the skins are looked up at each
	// access.
	lua_newuserdata(L, 0);
	lua_createtable(L, 0, 2);
	lua_pushcfunction(L, skins_get);
	lua_setfield(L, -2, "__index");
	lua_pushcfunction(L, [](lua_State *L) {
		lua_pushnumber(L, numskins);
		return 1;
	});
	lua_setfield(L, -2, "__len");
	lua_setmetatable(L, -2);
	lua_setglobal(L, "skins");
	return 0;
}
