// Record userdata: one per record address, emptied when the record goes away.
#include <algorithm>
#include <unordered_set>

#include "blua/lauxlib.h"
#include "game/g_demo.h"
#include "lua/lua_hudlib_drawlist.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{
// The addresses "VALID_USERDATA" holds a handle of: every zone free asks, and
// most freed blocks have none, which this answers without entering the state.
std::unordered_set<void *> handled;

// Pushes the registry table of that name.
void PushRegistryTable(lua_State *L, const char *name)
{
	lua_getfield(L, LUA_REGISTRYINDEX, name);
}

// Callers make sure that gL is set. Null is harmless, since LUA_RawPushUserdata never enters it in
// the set.
void Invalidate(void *address)
{
	if (handled.erase(address) == 0)
		return;
	lua_State *L = gL;
	PushRegistryTable(L, "VALID_USERDATA");
	lua_pushlightuserdata(L, address);
	lua_rawget(L, -2);
	// The set may still name an address whose table entry is gone; then there is no handle to
	// empty.
	if (lua_isnil(L, -1))
	{
		lua_pop(L, 2);
		return;
	}
	// The variables scripts attached to the record go too, or a later record at the same address
	// would inherit them.
	PushRegistryTable(L, "LUA_VARS");
	if (lua_istable(L, -1))
	{
		lua_pushlightuserdata(L, address);
		lua_pushnil(L);
		lua_rawset(L, -3);
	}
	// Brings the handle back to the top for the next line. As there is one handle for an address,
	// emptying it reaches every script variable that holds it.
	lua_pop(L, 1);
	*static_cast<void **>(lua_touserdata(L, -1)) = nullptr;
	lua_pop(L, 1);
	// Without the entry, a new record at this address gets a fresh handle instead of the emptied
	// one.
	lua_pushlightuserdata(L, address);
	lua_pushnil(L);
	lua_rawset(L, -3);
	lua_pop(L, 1);
}

// Drops each record's handle and lets "views" do the same for addresses inside or hanging off it,
// which have handles of their own. A null array counts as empty.
template <typename T>
void InvalidateAll(T *records, std::size_t count, auto &&views)
{
	for (std::size_t i = 0; records && i < count; i++)
	{
		Invalidate(&records[i]);
		views(records[i]);
	}
}

void InvalidateMapthingViews(mapthing_t &thing)
{
	Invalidate(thing.args);
	Invalidate(thing.stringargs);
}
} // namespace

// Leaves one value on the stack in every case. Returns 0 for nil, 1 for a new handle that still
// lacks a metatable, and 2 for an existing one.
int LUA_RawPushUserdata(lua_State *L, void *address)
{
	if (!address)
	{
		lua_pushnil(L);
		return 0;
	}
	PushRegistryTable(L, "VALID_USERDATA");
	lua_pushlightuserdata(L, address);
	lua_rawget(L, -2);
	if (!lua_isnil(L, -1))
	{
		lua_remove(L, -2);
		return 2;
	}
	lua_pop(L, 1);
	*static_cast<void **>(lua_newuserdata(L, sizeof(void *))) = address;
	// Must accompany each new table entry, because Invalidate ignores addresses missing from the
	// set.
	handled.insert(address);
	lua_pushlightuserdata(L, address);
	lua_pushvalue(L, -2);
	// The table is at -4, below the handle, the key and the handle's copy.
	lua_rawset(L, -4);
	lua_remove(L, -2);
	return 1;
}

int LUA_PushUserdata(lua_State *L, void *address, const char *meta)
{
	const int result = LUA_RawPushUserdata(L, address);
	// Only a new handle gets "meta"; an existing one keeps the metatable it was first given.
	if (result == 1)
	{
		luaL_getmetatable(L, meta);
		lua_setmetatable(L, -2);
	}
	return result;
}

int LUA_PushServerPlayer(lua_State *L)
{
	if (serverplayer < 0 || serverplayer >= MAXPLAYERS)
		return 0;
	// In a netgame or its playback the player is pushed even when not marked as in game.
	if ((multiplayer && (netgame || demo.playback)) || playeringame[serverplayer])
	{
		LUA_PushUserdata(L, &players[serverplayer], "PLAYER_T*");
		return 1;
	}
	return 0;
}

// Leaves the handles themselves untouched, so with a live state they could no longer be emptied by
// Invalidate.
void LUA_ClearHandles()
{
	handled.clear();
}

void LUA_InvalidateUserdata(void *address)
{
	if (gL)
		Invalidate(address);
}

void LUA_InvalidateMapthings()
{
	if (!gL)
		return;
	InvalidateAll(mapthings, nummapthings, InvalidateMapthingViews);
}

void LUA_InvalidatePlayer(player_t *player)
{
	if (!gL)
		return;
	Invalidate(player);
	Invalidate(&player->cmd);
	Invalidate(player->karthud);
}

// Has to run while the level's arrays and lists still exist, since it finds the addresses by
// walking them.
void LUA_InvalidateLevel()
{
	// The scripts' HUD lists hold colormaps and pictures of the level's caches, which go next.
	LUA_HUD_ClearAllDrawLists();
	if (!gL)
		return;
	// The thinker lists are rings that close at their head; the null test covers a list not yet
	// linked.
	for (thinker_t &list : thlist)
		for (thinker_t *th = list.next; th && th != &list; th = th->next)
			Invalidate(th);
	LUA_InvalidateMapthings();
	InvalidateAll(subsectors, numsubsectors, [](subsector_t &) {});
	InvalidateAll(sectors, numsectors, [](sector_t &sector) {
		Invalidate(&sector.lines);
		Invalidate(&sector.taglist);
		Invalidate(sector.args);
		Invalidate(sector.stringargs);
		for (ffloor_t *rover = sector.ffloors; rover; rover = rover->next)
			Invalidate(rover);
	});
	InvalidateAll(lines, numlines, [](line_t &line) {
		Invalidate(&line.taglist);
		Invalidate(line.args);
		Invalidate(line.stringargs);
		Invalidate(line.sidenum);
	});
	InvalidateAll(sides, numsides, [](side_t &) {});
	InvalidateAll(vertexes, numvertexes, [](vertex_t &) {});
	// The count is signed, and a negative one would become a huge size without the clamp.
	InvalidateAll(PolyObjects, static_cast<std::size_t>(std::max(numPolyObjects, 0)), [](polyobj_t &po) {
		Invalidate(&po.vertices);
		Invalidate(&po.lines);
	});
	for (pslope_t *slope = slopelist; slope; slope = slope->next)
	{
		Invalidate(slope);
		Invalidate(&slope->o);
		Invalidate(&slope->normal);
		Invalidate(&slope->d);
	}
}
