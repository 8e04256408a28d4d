// Hooks: script functions the game calls at fixed points of its own code, in
// registration order, each under its own budget, their errors reported once.
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "blua/lauxlib.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "info/info.h"
#include "lua/lua_hudlib.h"
#include "lua/lua_libs.h"
#include "lua/lua_profile.h"
#include "lua/lua_script.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "screen/v_video.h"
#include "world/r_defs.h"

namespace
{
// Keeps the script functions registered as hooks and runs them when the game reaches the matching
// point. Registration, allowed while a script lump loads, puts a function in the Lua registry and
// its id in a list chosen by hook kind, object type, HUD screen or special name. A dispatch
// empties the stack of gL, puts the message handler at index 1, pushes the arguments once and
// calls each listed id with copies of them. The returned values are folded into one status by the
// dispatch's rule. LUA_HookLib has to run for a state before hooks are dispatched in it, since it
// stores the message handler.
const char *const mobjHookNames[MOBJHOOK_COUNT] = {"MobjSpawn", "MobjCollide", "MobjLineCollide", "MobjMoveCollide",
	"TouchSpecial", "MobjFuse", "MobjThinker", "BossThinker", "ShouldDamage", "MobjDamage", "MobjDeath", "BossDeath",
	"MobjRemoved", "BotRespawn", "MobjMoveBlocked", "MapThingSpawn", "FollowMobj"};
// A name's position is its kind: registration files a hook under the index FindName returns, while
// dispatch looks it up by the HOOK_ value. The order here must therefore follow that enumeration,
// as mobjHookNames must follow the MOBJHOOK_ one.
const char *const hookNames[HOOK_COUNT] = {"NetVars", "MapChange", "MapLoad", "PlayerJoin", "PreThinkFrame",
	"ThinkFrame", "PostThinkFrame", "JumpSpecial", "AbilitySpecial", "SpinSpecial", "JumpSpinSpecial", "BotTiccmd",
	"PlayerMsg", "HurtMsg", "PlayerSpawn", "ShieldSpawn", "ShieldSpecial", "PlayerCanDamage", "PlayerQuit",
	"IntermissionThinker", "TeamSwitch", "ViewpointSwitch", "SeenPlayer", "PlayerThink", "GameQuit", "PlayerCmd",
	"VoteThinker"};
// The null ends the search luaL_checkoption makes; the positions before it index hooks.hud, so
// kHudKinds must equal their number.
const char *const hudHookNames[] = {"game", "scores", "title", "titlecard", "intermission", nullptr};
constexpr int kHudKinds = 5;

using hooklist_t = std::vector<int32_t>;

// The registry of hooks. It lives with the state whose functions it references.
struct hooks_t
{
	// An id is an index into both refs and errored, so the two grow together and entries are not
	// removed singly.
	std::vector<int32_t> refs; // each hook's function, by hook id
	std::vector<bool> errored; // each hook's first error was reported
	std::array<hooklist_t, HOOK_COUNT> general;
	// Empty until the first object hook is added, then sized once for all types. With the 17 kinds
	// named above, MobjThinker is kind 6, so the list for type 3 is at 3 * 17 + 6 = 57.
	std::vector<hooklist_t> mobj; // type * MOBJHOOK_COUNT + kind; type 0 for every type
	// Hooks of each kind over all types. HasMobjHooks tests it first, which also keeps MobjList
	// from indexing the vector while it is still empty.
	std::array<int32_t, MOBJHOOK_COUNT> mobjtotal{};
	std::array<hooklist_t, kHudKinds> hud;
	int32_t stringref = LUA_NOREF; // the SpecialExecute table: upper-case name to its ids
	int32_t errorref = LUA_NOREF;
};
hooks_t hooks;
} // namespace

int32_t lua_mobjhooks_registered = 0;

namespace
{

// How the values returned by several hooks become one status. The starting status, given by the
// dispatch, stands when no hook decides.
enum result_t
{
	RESULT_NONE,
	RESULT_TRUE,  // any true: 1 when some hook returned a true value
	RESULT_FORCE, // last word: 1 true, 2 false, by the last hook that returned either
	RESULT_FALSE, // any false: 0 when some hook returned false
};

// One dispatch: the combined result and what the walk needs.
struct hookcall_t
{
	int32_t status;
	result_t rule;
	const char *label;
	// Before the arguments are pushed this is the stack height below them; CallHooks then moves it
	// to the last argument and sets args to their number.
	int top = 0;
	int args = 0;
};

// Nil means no opinion under RESULT_FORCE and RESULT_FALSE. Under RESULT_FORCE, hooks returning
// true, nil and false in turn take the status to 1, leave it at 1, then set it to 2. As usual in
// Lua, the number 0 counts as true.
void Combine(lua_State *L, hookcall_t &call)
{
	if (call.rule == RESULT_TRUE && lua_toboolean(L, -1))
		call.status = 1;
	else if (call.rule == RESULT_FORCE && !lua_isnil(L, -1))
		call.status = lua_toboolean(L, -1) ? 1 : 2;
	else if (call.rule == RESULT_FALSE && !lua_isnil(L, -1) && !lua_toboolean(L, -1))
		call.status = 0;
}

void CallSingleHook(lua_State *L, hookcall_t &call, int32_t id)
{
	lua_rawgeti(L, LUA_REGISTRYINDEX, hooks.refs[id]);
	// lua_pcall consumes its arguments, so each hook gets copies and the originals stay for the
	// next one. With two arguments above the handler, top is 3 and args is 2, so indices 2 and 3
	// are copied.
	for (int i = call.top - call.args + 1; i <= call.top; i++)
		lua_pushvalue(L, i);
	// With no result wanted, Lua drops whatever the function returns and nothing is left to pop.
	const int results = call.rule == RESULT_NONE ? 0 : 1;
	const LuaEntry entry;
	// HUD hooks run per frame on each machine's own screen: they are not timed.
	lua_timer_t *timer = !hud_running && cv_lua_profile.value > 0
		? LUA_BeginFunctionTimer(L, -1 - call.args, call.label)
		: nullptr;
	// The last argument is the stack index of the message handler, which is why dispatches keep it
	// at index 1. An error ends this hook alone: the status stays as it was and the walk goes on.
	const int status = lua_pcall(L, call.args, results, 1);
	// Ended before the outcome is looked at, so a hook that fails closes its timer too.
	if (timer)
		LUA_EndFunctionTimer(timer);
	if (status == 0)
	{
		if (results)
		{
			Combine(L, call);
			lua_pop(L, 1);
		}
		return;
	}
	// A hook that fails each tic would flood the console, so later errors of the same id stay
	// silent unless DBG_LUA is set.
	if ((cht_debug & DBG_LUA) || !hooks.errored[id])
	{
		const char *message = lua_tostring(L, -1);
		CONS_Alert(ALERT_WARNING, "%s\n", message ? message : "(error object is not a string)");
		hooks.errored[id] = true;
	}
	lua_pop(L, 1);
}

// Walks the lists, read again at every step: a hook added to one meanwhile runs in the same walk.
void CallHooks(lua_State *L, hookcall_t &call, std::initializer_list<const hooklist_t *> lists)
{
	// The number of arguments has to be taken before top is overwritten: starting from a top of 1
	// with two values pushed, args becomes 2 and top 3.
	call.args = lua_gettop(L) - call.top;
	call.top = lua_gettop(L);
	for (const hooklist_t *list : lists)
		for (std::size_t i = 0; list && i < list->size(); i++)
			CallSingleHook(L, call, (*list)[i]);
	lua_settop(L, 0);
}

// The frame every dispatch starts with: the stack emptied, the message handler at index 1.
hookcall_t Begin(lua_State *L, int32_t status, result_t rule, const char *label)
{
	// Drops whatever the current stack frame held, so a C function called from a script must read
	// its own arguments before it sets off a hook.
	lua_settop(L, 0);
	lua_rawgeti(L, LUA_REGISTRYINDEX, hooks.errorref);
	return hookcall_t{status, rule, label, lua_gettop(L), 0};
}

const hooklist_t &MobjList(int32_t type, int kind)
{
	return hooks.mobj[static_cast<std::size_t>(type) * MOBJHOOK_COUNT + kind];
}

bool HasMobjHooks(const mobj_t *mobj, int kind)
{
	// The null tests and the total come before the lists are touched. The type must be below
	// NUMMOBJTYPES, as it is used as an index unchecked.
	return gL && mobj && hooks.mobjtotal[kind] > 0 &&
		(!MobjList(0, kind).empty() || !MobjList(mobj->type, kind).empty());
}

bool HasHooks(int kind)
{
	return gL && !hooks.general[kind].empty();
}

void PushMobj(lua_State *L, mobj_t *mobj)
{
	LUA_PushUserdata(L, mobj, "MOBJ_T*");
}

void PushPlayer(lua_State *L, player_t *player)
{
	LUA_PushUserdata(L, player, "PLAYER_T*");
}

// Runs the object hooks of a kind for the object, arguments pushed by push.
template <typename F>
int32_t RunMobjHooks(mobj_t *mobj, int kind, result_t rule, F &&push)
{
	if (!HasMobjHooks(mobj, kind))
		return 0;
	hookcall_t call = Begin(gL, 0, rule, mobjHookNames[kind]);
	push(gL);
	// Both lists are picked before any hook runs, so a hook that changes the object's type does
	// not change which lists this walk uses. Hooks for every type run before those of the object's
	// own type.
	const hooklist_t &all = MobjList(0, kind), &own = MobjList(mobj->type, kind);
	ps_lua_mobjhooks += static_cast<uint32_t>(all.size() + (mobj->type ? own.size() : 0));
	// For type 0 the two lists are the same one, so the second is passed as null to keep its hooks
	// from running twice.
	CallHooks(gL, call, {&all, mobj->type ? &own : nullptr});
	return call.status;
}

template <typename F>
int32_t RunHooks(int kind, int32_t status, result_t rule, F &&push)
{
	// Without hooks the caller's starting status is the answer, so it must be the wanted default:
	// 1 for a team switch, 0 elsewhere.
	if (!HasHooks(kind))
		return status;
	hookcall_t call = Begin(gL, status, rule, hookNames[kind]);
	push(gL);
	CallHooks(gL, call, {&hooks.general[kind]});
	return call.status;
}

void AddHookRef(lua_State *L, int index)
{
	// luaL_ref pops the value it stores, so a copy is pushed and the script's argument stays in
	// place. The reference keeps the function from being collected.
	lua_pushvalue(L, index);
	hooks.refs.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
	hooks.errored.push_back(false);
}

// The id the next AddHookRef will fill. Registration lists this id first and adds the reference
// afterwards, with nothing registered in between, or the list would point at another function.
int32_t NextId()
{
	return static_cast<int32_t>(hooks.refs.size());
}

int FindName(const char *name, const char *const *names, int count)
{
	for (int i = 0; i < count; i++)
		if (std::strcmp(names[i], name) == 0)
			return i;
	return -1;
}

// The checks that can raise an error on a bad argument run before an id is listed, so a rejected
// call leaves no id without a function.
int lib_addHook(lua_State *L)
{
	if (!lua_lumploading)
		return luaL_error(L, "This function cannot be called from within a hook or coroutine!");
	const char *name = luaL_checkstring(L, 1);
	luaL_checktype(L, 2, LUA_TFUNCTION);
	if (std::strcmp(name, "SpecialExecute") == 0)
	{
		std::string upper = luaL_checkstring(L, 3);
		for (char &c : upper)
			c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
		if (hooks.stringref == LUA_NOREF)
		{
			lua_newtable(L);
			hooks.stringref = luaL_ref(L, LUA_REGISTRYINDEX);
		}
		lua_rawgeti(L, LUA_REGISTRYINDEX, hooks.stringref);
		lua_getfield(L, -1, upper.c_str());
		// A name seen for the first time gets a new table. It is pushed twice because lua_setfield
		// pops one copy, and the other must remain for the id to be appended.
		if (!lua_istable(L, -1))
		{
			lua_pop(L, 1);
			lua_createtable(L, 1, 0);
			lua_pushvalue(L, -1);
			lua_setfield(L, -3, upper.c_str());
		}
		lua_pushnumber(L, NextId());
		// The number is on top, so the table is at -2. Its length plus one is the next free place,
		// which keeps registration order.
		lua_rawseti(L, -2, static_cast<int>(lua_objlen(L, -2)) + 1);
		lua_pop(L, 2);
	}
	else if (const int kind = FindName(name, mobjHookNames, MOBJHOOK_COUNT); kind >= 0)
	{
		// Without a third argument the type is 0, and the hook runs for objects of every type.
		const uint32_t type = static_cast<uint32_t>(luaL_optnumber(L, 3, 0));
		luaL_argcheck(L, type < static_cast<uint32_t>(NUMMOBJTYPES), 3, "invalid mobjtype_t");
		// Resized just while empty, so the list references RunMobjHooks holds during a walk stay
		// valid when a hook is added.
		if (hooks.mobj.empty())
			hooks.mobj.resize(static_cast<std::size_t>(NUMMOBJTYPES) * MOBJHOOK_COUNT);
		hooks.mobj[type * MOBJHOOK_COUNT + kind].push_back(NextId());
		hooks.mobjtotal[kind]++;
		lua_mobjhooks_registered++;
	}
	else if (const int general = FindName(name, hookNames, HOOK_COUNT); general >= 0)
		hooks.general[general].push_back(NextId());
	else if (std::strcmp(name, "HUD") == 0)
		hooks.hud[luaL_checkoption(L, 3, "game", hudHookNames)].push_back(NextId());
	else
		return luaL_argerror(L, 1, lua_pushfstring(L, "invalid hook '%s'", name));
	AddHookRef(L, 2);
	return 0;
}

int MobjKind(int hook)
{
	switch (hook)
	{
	case MobjSpawn: return MOBJHOOK_MobjSpawn;
	case MobjRemoved: return MOBJHOOK_MobjRemoved;
	case MobjCollide: return MOBJHOOK_MobjCollide;
	case MobjMoveCollide: return MOBJHOOK_MobjMoveCollide;
	case MobjThinker: return MOBJHOOK_MobjThinker;
	case MobjFuse: return MOBJHOOK_MobjFuse;
	case BossThinker: return MOBJHOOK_BossThinker;
	// Any value without a case is taken as BossDeath, so a further hook sent through
	// LUA_HookMobjRun needs a case here.
	default: return MOBJHOOK_BossDeath;
	}
}
} // namespace

int LUA_HookLib(lua_State *L)
{
	// The handler is kept as a registry reference, so each dispatch can fetch it without going
	// through a global a script could replace.
	lua_pushcfunction(L, LUA_GetErrorMessage);
	hooks.errorref = luaL_ref(L, LUA_REGISTRYINDEX);
	lua_pushstring(L, "addHook");
	lua_pushcfunction(L, lib_addHook);
	lua_rawset(L, LUA_GLOBALSINDEX);
	return 0;
}

// The references are forgotten, not released one by one, so the functions stay in the old state's
// registry until that state is closed. The handler's reference goes as well, so LUA_HookLib has to
// store it again.
void LUA_ClearHooks()
{
	hooks = hooks_t{};
	lua_mobjhooks_registered = 0;
}

bool LUA_HookMobjRun(mobj_t *mobj, int hook)
{
	const int kind = MobjKind(hook);
	// MobjRemoved asks for no result, so for that kind the answer is false whatever its hooks
	// return.
	return RunMobjHooks(mobj, kind, kind == MOBJHOOK_MobjRemoved ? RESULT_NONE : RESULT_TRUE,
			   [&](lua_State *L) { PushMobj(L, mobj); }) != 0;
}

// Returns 0 when no hook decided, 1 for true and 2 for false. The lists are chosen by the type of
// the first object; the second is just an argument.
uint8_t LUA_Hook2Mobj(mobj_t *a, mobj_t *b, int hook)
{
	const int kind = hook == MobjCollide ? MOBJHOOK_MobjCollide : MOBJHOOK_MobjMoveCollide;
	return static_cast<uint8_t>(RunMobjHooks(a, kind, RESULT_FORCE, [&](lua_State *L) {
		PushMobj(L, a);
		PushMobj(L, b);
	}));
}

uint8_t LUA_HookMobjLineCollide(mobj_t *mobj, line_t *line)
{
	return static_cast<uint8_t>(RunMobjHooks(mobj, MOBJHOOK_MobjLineCollide, RESULT_FORCE, [&](lua_State *L) {
		PushMobj(L, mobj);
		LUA_PushUserdata(L, line, "LINE_T*");
	}));
}

bool LUA_HookTouchSpecial(mobj_t *special, mobj_t *toucher)
{
	return RunMobjHooks(special, MOBJHOOK_TouchSpecial, RESULT_TRUE, [&](lua_State *L) {
		PushMobj(L, special);
		PushMobj(L, toucher);
	}) != 0;
}

namespace
{
void PushDamage(lua_State *L, mobj_t *target, mobj_t *inflictor, mobj_t *source)
{
	PushMobj(L, target);
	PushMobj(L, inflictor);
	PushMobj(L, source);
}
} // namespace

uint8_t LUA_HookShouldDamage(mobj_t *target, mobj_t *inflictor, mobj_t *source, int32_t damage, uint8_t damagetype)
{
	return static_cast<uint8_t>(RunMobjHooks(target, MOBJHOOK_ShouldDamage, RESULT_FORCE, [&](lua_State *L) {
		PushDamage(L, target, inflictor, source);
		lua_pushnumber(L, damage);
		lua_pushnumber(L, damagetype);
	}));
}

bool LUA_HookMobjDamage(mobj_t *target, mobj_t *inflictor, mobj_t *source, int32_t damage, uint8_t damagetype)
{
	return RunMobjHooks(target, MOBJHOOK_MobjDamage, RESULT_TRUE, [&](lua_State *L) {
		PushDamage(L, target, inflictor, source);
		lua_pushnumber(L, damage);
		lua_pushnumber(L, damagetype);
	}) != 0;
}

bool LUA_HookMobjDeath(mobj_t *target, mobj_t *inflictor, mobj_t *source, uint8_t damagetype)
{
	return RunMobjHooks(target, MOBJHOOK_MobjDeath, RESULT_TRUE, [&](lua_State *L) {
		PushDamage(L, target, inflictor, source);
		lua_pushnumber(L, damagetype);
	}) != 0;
}

// A result is collected, but it is not passed on to the caller.
void LUA_HookMobjMoveBlocked(mobj_t *mobj, mobj_t *bumped, line_t *line)
{
	RunMobjHooks(mobj, MOBJHOOK_MobjMoveBlocked, RESULT_TRUE, [&](lua_State *L) {
		PushMobj(L, mobj);
		PushMobj(L, bumped);
		LUA_PushUserdata(L, line, "LINE_T*");
	});
}

bool LUA_HookMapThingSpawn(mobj_t *mobj, mapthing_t *mthing)
{
	return RunMobjHooks(mobj, MOBJHOOK_MapThingSpawn, RESULT_TRUE, [&](lua_State *L) {
		PushMobj(L, mobj);
		LUA_PushUserdata(L, mthing, "MAPTHING_T*");
	}) != 0;
}

bool LUA_HookFollowMobj(player_t *player, mobj_t *mobj)
{
	// The player is the first argument, yet the lists are chosen by the type of the following
	// object.
	return RunMobjHooks(mobj, MOBJHOOK_FollowMobj, RESULT_TRUE, [&](lua_State *L) {
		PushPlayer(L, player);
		PushMobj(L, mobj);
	}) != 0;
}

void LUA_HookSpecialExecute(activator_t *activator, int32_t *args, char **stringargs)
{
	// The first string names the hooks to run; without one there is nothing to look up.
	if (!gL || hooks.stringref == LUA_NOREF || !stringargs || !stringargs[0])
		return;
	lua_settop(gL, 0);
	lua_rawgeti(gL, LUA_REGISTRYINDEX, hooks.errorref);
	lua_rawgeti(gL, LUA_REGISTRYINDEX, hooks.stringref);
	lua_getfield(gL, -1, stringargs[0]); // as the line writes it: names are kept in upper case
	if (!lua_istable(gL, -1))
	{
		lua_settop(gL, 0);
		return;
	}
	// The handler, the name table and this list take indices 1 to 3. The three arguments land at 4
	// to 6, giving args 3 and top 6, and the list stays reachable below them.
	const int list = lua_gettop(gL);
	hookcall_t call{0, RESULT_NONE, "SpecialExecute", list, 0};
	LUA_PushUserdata(gL, activator, "ACTIVATOR_T*");
	LUA_PushUserdata(gL, args, "LINE_T*ARGS");
	LUA_PushUserdata(gL, stringargs, "LINE_T*STRINGARGS");
	call.args = lua_gettop(gL) - call.top;
	call.top = lua_gettop(gL);
	for (int i = 1; i <= static_cast<int>(lua_objlen(gL, list)); i++)
	{
		lua_rawgeti(gL, list, i);
		const int32_t id = static_cast<int32_t>(lua_tonumber(gL, -1));
		lua_pop(gL, 1);
		if (id >= 0 && id < NextId())
			CallSingleHook(gL, call, id);
	}
	lua_settop(gL, 0);
}

// The kind is used as an array index without a test, so it must be a valid HOOK_ value.
void LUA_HookVoid(int32_t kind)
{
	RunHooks(kind, 0, RESULT_NONE, [](lua_State *) {});
}

void LUA_HookNetArchive(lua_CFunction save)
{
	// The hook receives the function itself as its one argument and calls it for each value to be
	// handled.
	RunHooks(HOOK_NetVars, 0, RESULT_NONE, [&](lua_State *L) { lua_pushcfunction(L, save); });
}

void LUA_HookThinkFrame()
{
	LUA_HookVoid(HOOK_ThinkFrame);
}

void LUA_HookInt(int32_t value, const char *name)
{
	// A name that matches no general hook is ignored.
	const int kind = FindName(name, hookNames, HOOK_COUNT);
	if (kind < 0)
		return;
	RunHooks(kind, 0, RESULT_NONE, [&](lua_State *L) { lua_pushnumber(L, value); });
}

void LUA_HookBool(bool value, int hook)
{
	if (hook != HOOK_GameQuit)
		return;
	RunHooks(HOOK_GameQuit, 0, RESULT_NONE, [&](lua_State *L) { lua_pushboolean(L, value); });
}

bool LUA_HookPlayer(player_t *player, int hook)
{
	if (hook < 0 || hook >= HOOK_COUNT)
		return false;
	return RunHooks(hook, 0, RESULT_TRUE, [&](lua_State *L) { PushPlayer(L, player); }) != 0;
}

void LUA_HookPlayerJoin(int32_t slot)
{
	RunHooks(HOOK_PlayerJoin, 0, RESULT_NONE, [&](lua_State *L) { lua_pushnumber(L, slot); });
}

void LUA_HookPlayerQuit(player_t *player, int32_t reason)
{
	RunHooks(HOOK_PlayerQuit, 0, RESULT_NONE, [&](lua_State *L) {
		PushPlayer(L, player);
		lua_pushnumber(L, reason);
	});
}

void LUA_HookTiccmd(player_t *player, ticcmd_t *cmd)
{
	if (!HasHooks(HOOK_PlayerCmd))
		return;
	// Marks command-building code for the length of the walk. Errors in hooks are caught by
	// lua_pcall, so the reset below is reached even when one fails.
	hook_cmd_running = 1;
	RunHooks(HOOK_PlayerCmd, 0, RESULT_TRUE, [&](lua_State *L) {
		PushPlayer(L, player);
		LUA_PushUserdata(L, cmd, "TICCMD_T*");
	});
	hook_cmd_running = 0;
}

// The server alone builds a bot's command, outside the tic, as a player's machine builds its own: the hook is
// command-building code, which may not change the game (the other machines would not follow).
bool LUA_HookBotTiccmd(player_t *player, ticcmd_t *cmd)
{
	if (!HasHooks(HOOK_BotTiccmd))
		return false;
	hook_cmd_running = 1;
	const bool tookover = RunHooks(HOOK_BotTiccmd, 0, RESULT_TRUE, [&](lua_State *L) {
		PushPlayer(L, player);
		LUA_PushUserdata(L, cmd, "TICCMD_T*");
	}) != 0;
	hook_cmd_running = 0;
	// True when at least one hook returned a true value, however many others did not.
	return tookover;
}

void LUA_HookViewpointSwitch(player_t *localplayer, player_t *newplayer, bool forced)
{
	if (!HasHooks(HOOK_ViewpointSwitch))
		return;
	// Run as HUD code, since the viewpoint belongs to one machine's screen; CallSingleHook also
	// skips its timer while this is set.
	hud_running = 1;
	RunHooks(HOOK_ViewpointSwitch, 0, RESULT_FORCE, [&](lua_State *L) {
		PushPlayer(L, localplayer);
		PushPlayer(L, newplayer);
		lua_pushboolean(L, forced);
	});
	hud_running = 0;
}

bool LUA_HookTeamSwitch(player_t *player, int32_t team, bool fromspectators, bool tryingautobalance,
	bool tryingscramble)
{
	// Starts at 1, so the switch is allowed unless a hook returns false. A later true does not
	// restore it: false followed by true still gives 0.
	return RunHooks(HOOK_TeamSwitch, 1, RESULT_FALSE, [&](lua_State *L) {
		PushPlayer(L, player);
		lua_pushnumber(L, team);
		lua_pushboolean(L, fromspectators);
		lua_pushboolean(L, tryingautobalance);
		lua_pushboolean(L, tryingscramble);
	}) != 0;
}

// Registers like addHook with "HUD", but takes the function first and the screen name second, with
// "game" as the default.
int lib_hudadd(lua_State *L)
{
	if (!lua_lumploading)
		return luaL_error(L, "This function cannot be called from within a hook or coroutine!");
	luaL_checktype(L, 1, LUA_TFUNCTION);
	hooks.hud[luaL_checkoption(L, 2, "game", hudHookNames)].push_back(NextId());
	AddHookRef(L, 1);
	return 0;
}

bool LUA_HasHudHooks(int32_t kind)
{
	// The range test comes before the index, so a kind outside 0 to 4 just counts as having no
	// hooks.
	return gL && kind >= 0 && kind < kHudKinds && !hooks.hud[kind].empty();
}

void LUA_HookHUD(huddrawlist_h list, int32_t kind)
{
	if (!LUA_HasHudHooks(kind))
		return;
	hookcall_t call = Begin(gL, 0, RESULT_NONE, hudHookNames[kind]);
	LUA_SetHudHook(kind, list);
	hud_running = 1;
	// Hooks start without a clip rectangle left over from earlier drawing. It is cleared once per
	// walk, so one set by a hook is still there for the next.
	V_ClearClipRect();
	CallHooks(gL, call, {&hooks.hud[kind]});
	hud_running = 0;
	// The registry field is emptied after the walk, so it does not hold a draw list past the frame
	// it belongs to.
	lua_pushnil(gL);
	lua_setfield(gL, LUA_REGISTRYINDEX, "HUD_DRAW_LIST");
}
