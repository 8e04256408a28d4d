// The scripts' random numbers: the synchronised gameplay stream 0, so that
// every machine and every replay draws the same.
#include <utility>

#include "blua/lauxlib.h"
#include "game/g_demo.h"
#include "lua/lua_libs.h"
#include "math/m_random.h"

namespace
{
// Gives scripts their global random functions, all drawing from this one stream. Each wrapper
// reads its arguments, calls LUA_GuardHudAndCmd and only then draws; a draw also sets
// demo_writerng to 2.
constexpr randclass_t kScriptStream = PR_UNDEFINED;

int Drawn(lua_State *L, int32_t value)
{
	lua_pushnumber(L, value);
	demo_writerng = 2;
	return 1;
}

int lib_pRandomFixed(lua_State *L)
{
	LUA_GuardHudAndCmd(L);
	return Drawn(L, P_RandomFixed(kScriptStream));
}

int lib_pRandomByte(lua_State *L)
{
	LUA_GuardHudAndCmd(L);
	return Drawn(L, P_RandomByte(kScriptStream));
}

int lib_pRandomKey(lua_State *L)
{
	const int32_t count = luaL_checknumber(L, 1);
	LUA_GuardHudAndCmd(L);
	if (count == 0)
	{
		lua_pushnumber(L, 0); // nothing to draw from, so nothing is drawn
		return 1;
	}
	return Drawn(L, P_RandomKey(kScriptStream, count));
}

int lib_pRandomRange(lua_State *L)
{
	int32_t a = luaL_checknumber(L, 1), b = luaL_checknumber(L, 2);
	LUA_GuardHudAndCmd(L);
	if (b < a)
		std::swap(a, b);
	// The width is worked out unsigned, where it wraps instead of overflowing: 3 to 7 gives 5, but
	// the full range from -2147483648 to 2147483647 gives 0 and takes the raw draw instead.
	if (static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u == 0u)
		return Drawn(L, static_cast<int32_t>(P_Random(kScriptStream))); // every 32-bit value
	return Drawn(L, P_RandomRange(kScriptStream, a, b));
}

int lib_pSignedRandom(lua_State *L)
{
	LUA_GuardHudAndCmd(L);
	return Drawn(L, P_RandomByte(kScriptStream) - 128);
}

int lib_pRandomChance(lua_State *L)
{
	const fixed16_t chance = luaL_checknumber(L, 1);
	LUA_GuardHudAndCmd(L);
	const fixed16_t drawn = P_RandomFixed(kScriptStream);
	lua_pushboolean(L, drawn < chance);
	// Set here because Drawn, which does this for the others, pushes a number and not a boolean.
	demo_writerng = 2;
	return 1;
}

const luaL_Reg lib_random[] = {
	{"P_RandomFixed", lib_pRandomFixed},
	{"P_RandomByte", lib_pRandomByte},
	{"P_RandomKey", lib_pRandomKey},
	{"P_RandomRange", lib_pRandomRange},
	{"P_SignedRandom", lib_pSignedRandom},
	{"P_RandomChance", lib_pRandomChance},
	{nullptr, nullptr},
};
} // namespace

void LUA_RandomLib(lua_State *L)
{
	// With a null library name, luaL_register fills the table on top of the stack, here the
	// globals.
	lua_pushvalue(L, LUA_GLOBALSINDEX);
	luaL_register(L, nullptr, lib_random);
	lua_pop(L, 1);
}
