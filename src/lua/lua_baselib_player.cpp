// The base library's player, damage and scoring functions; the object, sector
// and environment functions: stock sounds, thrust and states, special sectors,
// neighbouring heights, triggers, weather, light, sky, quakes, crumbling 3D
// floors and slopes; and the sound and music functions.
#include <cstdio>

#include "audio/s_musicdef.h"
#include "audio/s_sound.h"
#include "info/info_followers.h"
#include "resources/sounds.h"
#include "blua/lauxlib.h"
#include "console/console.h"
#include "info/info.h"
#include "kart/k_color.h"
#include "kart/k_follower.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "math/m_vector.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "world/p_floor.h"
#include "world/p_lights.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/taglist.h"

namespace
{
// The caller must pair T with the right metatable name. LUA_CheckRecord's result is simply cast,
// so Check<mobj_t> with "SECTOR_T*" would compile and hand out a wrongly typed pointer. CheckMobj,
// CheckPlayer and CheckSector fix the pairing for the common kinds, and other kinds spell it out
// at the call.
template <typename T>
T *Check(lua_State *L, int narg, const char *meta)
{
	return static_cast<T *>(LUA_CheckRecord(L, narg, meta));
}

mobj_t *CheckMobj(lua_State *L, int narg)
{
	return Check<mobj_t>(L, narg, "MOBJ_T*");
}

player_t *CheckPlayer(lua_State *L, int narg)
{
	return Check<player_t>(L, narg, "PLAYER_T*");
}

sector_t *CheckSector(lua_State *L, int narg)
{
	return Check<sector_t>(L, narg, "SECTOR_T*");
}

// The guard for functions that act on the game; it has to run before the operation itself. Plain
// queries such as lib_pPlayerQuery and lib_pSurrounding call only LUA_GuardLevel, so the HUD and
// command guard does not apply to them.
void GuardChange(lua_State *L)
{
	LUA_GuardHudAndCmd(L);
	LUA_GuardLevel(L);
}

// An optional record: taken when the argument is a userdata (of that kind, or
// the argument error); one that went away counts as none.
template <typename T>
T *OptRecord(lua_State *L, int narg, const char *meta)
{
	// A number, string, table, nil or missing argument all give null here without an error. Only a
	// userdata goes on to the type check.
	if (lua_type(L, narg) != LUA_TUSERDATA)
		return nullptr;
	// The userdata holds a pointer to the record, not the record itself, hence the double pointer.
	// luaL_checkudata compares only the metatable, so the pointer read here can be null and
	// callers have to accept that.
	return *static_cast<T **>(luaL_checkudata(L, narg, meta));
}

// Decides what ActsHere does with a player userdata whose pointer is null. A userdata of another
// kind is an argument error under either value.
enum class filter
{
	strict,  // a player that left raises the player message
	lenient, // a player that left counts as none
};

// The party filter: true when the call acts here. *player is the player given (null for everyone).
bool ActsHere(lua_State *L, int narg, filter how, player_t **player = nullptr)
{
	player_t *given = nullptr;
	if (lua_type(L, narg) == LUA_TUSERDATA)
	{
		given = *static_cast<player_t **>(luaL_checkudata(L, narg, "PLAYER_T*"));
		// CheckPlayer is called here for its error, and its result is dropped. Under lenient the
		// null stays in given, so the call goes on exactly as if no player had been passed.
		if (!given && how == filter::strict)
			CheckPlayer(L, narg);
	}
	if (player)
		*player = given;
	// With no player the call acts on every machine; with one, only where P_IsPartyPlayer accepts
	// that player.
	return !given || P_IsPartyPlayer(given);
}

// Shared by the damage functions: a nil or missing argument means type 0, while a value that is
// not a number raises an argument error.
uint8_t DamageType(lua_State *L, int narg)
{
	return static_cast<uint8_t>(luaL_optnumber(L, narg, 0));
}

// The 1 is the number of Lua results, so a binding can return this call directly as its own return
// value.
int PushSector(lua_State *L, sector_t *sector)
{
	LUA_PushUserdata(L, sector, "SECTOR_T*");
	return 1;
}

// ------------------------------------------------------------ players, damage and scoring

int lib_pFlashPal(lua_State *L)
{
	// This is the order used by most bindings here: check the userdata's kind, read the plain
	// arguments, run the guard, and only then fetch the record with CheckPlayer. A wrongly typed
	// argument is therefore reported before a guard can object, and the record is fetched
	// immediately before its use.
	luaL_checkudata(L, 1, "PLAYER_T*");
	const auto type = static_cast<uint16_t>(luaL_checknumber(L, 2));
	const auto duration = static_cast<uint16_t>(luaL_checknumber(L, 3));
	GuardChange(L);
	P_FlashPal(CheckPlayer(L, 1), type, duration);
	return 0;
}

// One binding body for functions that take a player and an amount and return nothing. The function
// is a template argument, so each instantiation is a separate lua_CFunction that can stand in the
// table without an upvalue.
template <void (*Operation)(player_t *, int32_t)>
int lib_pPlayerAmount(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	const int32_t amount = luaL_checknumber(L, 2);
	GuardChange(L);
	Operation(CheckPlayer(L, 1), amount);
	return 0;
}

// Query takes a const player, so this form suits functions that only read. That is why the level
// guard alone is enough here, without the HUD and command guard.
template <bool (*Query)(const player_t *)>
int lib_pPlayerQuery(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	LUA_GuardLevel(L);
	lua_pushboolean(L, Query(CheckPlayer(L, 1)));
	return 1;
}

int lib_pResetPlayer(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	GuardChange(L);
	P_ResetPlayer(CheckPlayer(L, 1));
	return 0;
}

int lib_pGivePlayerRings(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	const int32_t amount = luaL_checknumber(L, 2);
	GuardChange(L);
	lua_pushnumber(L, P_GivePlayerRings(CheckPlayer(L, 1), amount));
	return 1;
}

int lib_pDoPlayerExit(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	const auto flags = static_cast<uint32_t>(luaL_checknumber(L, 2));
	GuardChange(L);
	P_DoPlayerExit(CheckPlayer(L, 1), flags);
	return 0;
}

// A colour argument: a colour of the table, or one of the follower's two special values when allowed.
uint16_t CheckColor(lua_State *L, int narg, bool special)
{
	// The range test sees the value after it was narrowed to uint16_t, not the number the script
	// passed.
	const auto color = static_cast<uint16_t>(luaL_checknumber(L, narg));
	// The special test has no upper limit of its own, so it relies on the special values being the
	// highest in the uint16_t range. With special false, only an index below numskincolors passes.
	const bool known = color < numskincolors || (special && color >= FOLLOWERCOLOR_OPPOSITE);
	luaL_argcheck(L, known, narg, "colour out of range");
	return color;
}

int lib_kGetEffectiveFollowerColor(lua_State *L)
{
	// Only the follower's colour may be a special value. The player's colour must be a real table
	// entry, since it is what a special value would be resolved against. No guard runs, so this
	// also works with no level loaded.
	const uint16_t follower = CheckColor(L, 1, true);
	const uint16_t player = CheckColor(L, 2, false);
	lua_pushnumber(L, K_GetEffectiveFollowerColor(follower, nullptr, player, nullptr));
	return 1;
}

int lib_pNukeEnemies(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	luaL_checkudata(L, 2, "MOBJ_T*");
	const fixed16_t radius = luaL_checknumber(L, 3);
	GuardChange(L);
	// Both objects are required here; neither may be nil, unlike the inflictor and source of
	// P_DamageMobj.
	mobj_t *inflictor = CheckMobj(L, 1), *source = CheckMobj(L, 2);
	P_NukeEnemies(inflictor, source, radius);
	return 0;
}

int lib_pRadiusAttack(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	luaL_checkudata(L, 2, "MOBJ_T*");
	const fixed16_t distance = luaL_checknumber(L, 3);
	const uint8_t damagetype = DamageType(L, 4);
	// The sight check is on unless the script turns it off: a missing argument or nil gives true,
	// and false gives false. The number 0 gives true, because in Lua only nil and false count as
	// false.
	const bool sightcheck = lua_isnoneornil(L, 5) || lua_toboolean(L, 5);
	GuardChange(L);
	mobj_t *spot = CheckMobj(L, 1), *source = CheckMobj(L, 2);
	P_RadiusAttack(spot, source, distance, damagetype, sightcheck);
	return 0;
}

int lib_pDamageMobj(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	GuardChange(L);
	mobj_t *target = CheckMobj(L, 1);
	// Inflictor and source may be nil or objects that are already gone; both cases reach
	// P_DamageMobj as null. Only the target must still exist.
	mobj_t *inflictor = OptRecord<mobj_t>(L, 2, "MOBJ_T*");
	mobj_t *source = OptRecord<mobj_t>(L, 3, "MOBJ_T*");
	// A call with just the target does 1 point of damage of type 0.
	const int32_t damage = luaL_optnumber(L, 4, 1);
	const uint8_t damagetype = DamageType(L, 5);
	const P_SavedTryMove saved; // a hit or a death moves objects (a wreck's burst), also from a command
	lua_pushboolean(L, P_DamageMobj(target, inflictor, source, damage, damagetype));
	return 1;
}

int lib_pKillMobj(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	GuardChange(L);
	mobj_t *target = CheckMobj(L, 1);
	mobj_t *inflictor = OptRecord<mobj_t>(L, 2, "MOBJ_T*");
	mobj_t *source = OptRecord<mobj_t>(L, 3, "MOBJ_T*");
	const P_SavedTryMove saved; // a death moves objects (a wreck's burst), also from a command
	P_KillMobj(target, inflictor, source, DamageType(L, 4));
	return 0;
}

int lib_pPlayerRingBurst(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	// The default cannot be the ring count yet, because the player record has not been fetched at
	// this point; -1 stands in for it.
	const int32_t count = luaL_optnumber(L, 2, -1);
	GuardChange(L);
	player_t *player = CheckPlayer(L, 1);
	// For a player with 12 rings, P_PlayerRingBurst(player) and an explicit -1 both burst 12,
	// while a count of 5 bursts 5. Other negative counts are passed on unchanged.
	P_PlayerRingBurst(player, count == -1 ? player->rings : count);
	return 0;
}

// ------------------------------------------------------------ objects: sounds, pickups, thrust and states

template <void (*Play)(mobj_t *)>
int lib_pPlaySound(lua_State *L)
{
	// When the optional player is not in the party here, the call ends quietly with no sound and
	// no error. The object is checked first, so a bad object is reported whether or not the sound
	// would be played on this machine.
	luaL_checkudata(L, 1, "MOBJ_T*");
	GuardChange(L);
	mobj_t *mo = CheckMobj(L, 1);
	if (ActsHere(L, 2, filter::strict))
		Play(mo);
	return 0;
}

int lib_pCanPickupItem(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	const int32_t kind = luaL_optnumber(L, 2, 0);
	LUA_GuardLevel(L);
	lua_pushboolean(L, P_CanPickupItem(CheckPlayer(L, 1), kind));
	return 1;
}

int lib_pThrust(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const auto angle = static_cast<binangle_t>(luaL_checknumber(L, 2));
	const fixed16_t length = luaL_checknumber(L, 3);
	GuardChange(L);
	P_Thrust(CheckMobj(L, 1), angle, length);
	return 0;
}

int lib_pSetMobjStateNF(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const int32_t state = luaL_checknumber(L, 2);
	GuardChange(L);
	mobj_t *mo = CheckMobj(L, 1);
	// The state number comes from a script, so it is checked before it is used. The cast makes a
	// negative number a very large one, so -1 arrives as 4294967295.
	LUA_GuardState(L, static_cast<uint32_t>(state));
	// S_NULL removes an object, and a player's object must not vanish from under its player, so
	// that combination is an error. For other objects S_NULL is allowed.
	if (mo->player && state == S_NULL)
		return luaL_error(L, "Attempt to remove player mobj with S_NULL.");
	lua_pushboolean(L, P_SetMobjStateNF(mo, state));
	return 1;
}

int lib_pExplodeMissile(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	GuardChange(L);
	P_ExplodeMissile(CheckMobj(L, 1));
	return 0;
}

// ------------------------------------------------------------ special sectors and neighbouring heights

int lib_pMobjTouchingSectorSpecial(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const int32_t section = luaL_checknumber(L, 2), number = luaL_checknumber(L, 3);
	LUA_GuardLevel(L);
	// The sector found is handed to the script through PushSector, as in the three bindings that
	// follow.
	return PushSector(L, P_MobjTouchingSectorSpecial(CheckMobj(L, 1), section, number));
}

int lib_pMobjTouchingSectorSpecialFlag(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const auto flag = static_cast<uint32_t>(luaL_checknumber(L, 2));
	LUA_GuardLevel(L);
	return PushSector(L, P_MobjTouchingSectorSpecialFlag(CheckMobj(L, 1), flag));
}

int lib_pPlayerTouchingSectorSpecial(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	const int32_t section = luaL_checknumber(L, 2), number = luaL_checknumber(L, 3);
	LUA_GuardLevel(L);
	return PushSector(L, P_PlayerTouchingSectorSpecial(CheckPlayer(L, 1), section, number));
}

int lib_pPlayerTouchingSectorSpecialFlag(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	const auto flag = static_cast<uint32_t>(luaL_checknumber(L, 2));
	LUA_GuardLevel(L);
	return PushSector(L, P_PlayerTouchingSectorSpecialFlag(CheckPlayer(L, 1), flag));
}

// Covers the searches that need nothing but the sector, for floors and ceilings alike; the heights
// go back to Lua as fixed-point numbers.
template <fixed16_t (*Find)(const sector_t *)>
int lib_pSurrounding(lua_State *L)
{
	luaL_checkudata(L, 1, "SECTOR_T*");
	LUA_GuardLevel(L);
	lua_pushnumber(L, Find(CheckSector(L, 1)));
	return 1;
}

template <fixed16_t (*Find)(const sector_t *, fixed16_t)>
int lib_pNextFloor(lua_State *L)
{
	luaL_checkudata(L, 1, "SECTOR_T*");
	LUA_GuardLevel(L);
	const sector_t *sector = CheckSector(L, 1);
	// The default height is the sector's own floor, so the record has to be fetched before this
	// optional argument can be read. If the floor is at 64*FRACUNIT, a call without a height
	// searches from 64*FRACUNIT.
	const fixed16_t height = luaL_optnumber(L, 2, sector->floorheight);
	lua_pushnumber(L, Find(sector, height));
	return 1;
}

// ------------------------------------------------------------ the map-wide environment

int lib_pFindSpecialLineFromTag(lua_State *L)
{
	const auto special = static_cast<int16_t>(luaL_checknumber(L, 1));
	const auto tag = static_cast<mtag_t>(luaL_checknumber(L, 2));
	// Without a third argument the search is given -1 as its start.
	const int32_t start = luaL_optnumber(L, 3, -1);
	GuardChange(L);
	lua_pushnumber(L, P_FindSpecialLineFromTag(special, tag, start));
	return 1;
}

int lib_pSwitchWeather(lua_State *L)
{
	const int32_t kind = luaL_checknumber(L, 1);
	GuardChange(L);
	player_t *player = nullptr;
	// Nothing changes on a machine where the given player is not in the party, neither the global
	// value nor the weather shown.
	if (!ActsHere(L, 2, filter::lenient, &player))
		return 0;
	// globalweather is the map's weather for everyone, so it is written only when no player was
	// given. A change for one player calls P_SwitchWeather and leaves the global value as it was.
	// The filter is lenient, so a player that left is treated as no player and the change is
	// global.
	if (!player)
		globalweather = static_cast<uint8_t>(kind);
	P_SwitchWeather(kind);
	return 0;
}

int lib_pLinedefExecute(lua_State *L)
{
	const auto tag = static_cast<mtag_t>(luaL_checknumber(L, 1));
	GuardChange(L);
	// The actor and the calling sector are both optional; one that is nil or gone is passed on as
	// null and the tag is still executed.
	mobj_t *actor = OptRecord<mobj_t>(L, 2, "MOBJ_T*");
	sector_t *caller = OptRecord<sector_t>(L, 3, "SECTOR_T*");
	P_LinedefExecute(tag, actor, caller);
	return 0;
}

int lib_pSpawnLightningFlash(lua_State *L)
{
	luaL_checkudata(L, 1, "SECTOR_T*");
	GuardChange(L);
	P_SpawnLightningFlash(CheckSector(L, 1));
	return 0;
}

int lib_pFadeLight(lua_State *L)
{
	const auto tag = static_cast<int16_t>(luaL_checknumber(L, 1));
	const int32_t level = luaL_checknumber(L, 2), speed = luaL_checknumber(L, 3);
	// The flags are read before the guard with the numbers, since none of them depends on a
	// record.
	const bool ticbased = Lua_optboolean(L, 4), force = Lua_optboolean(L, 5), relative = Lua_optboolean(L, 6);
	GuardChange(L);
	P_FadeLight(tag, level, speed, ticbased, force, relative);
	return 0;
}

int lib_pSetupLevelSky(lua_State *L)
{
	const char *name = luaL_checkstring(L, 1);
	GuardChange(L);
	player_t *player = nullptr;
	// The second argument tells P_SetupLevelSky whether the sky is meant for everyone: true when
	// no player was given or the player has left, false for one player's view.
	if (ActsHere(L, 2, filter::lenient, &player))
		P_SetupLevelSky(name, player == nullptr);
	return 0;
}

int lib_pSetSkyboxMobj(lua_State *L)
{
	GuardChange(L);
	const int n = lua_gettop(L);
	if (!lua_isnil(L, 1))
		CheckMobj(L, 1);
	if (n > 1)
	{
		int32_t slot = 0;
		if (lua_type(L, 2) == LUA_TUSERDATA)
			luaL_checkudata(L, 2, "PLAYER_T*");
		else if (lua_type(L, 2) == LUA_TBOOLEAN)
			slot = lua_toboolean(L, 2) ? 1 : 0;
		else if (!lua_isnil(L, 2))
			slot = luaL_optnumber(L, 2, 0);
		if (n >= 3 && lua_type(L, 3) == LUA_TUSERDATA)
			CheckPlayer(L, 3);
		if (slot != 0 && slot != 1)
			return luaL_error(L,
				"skybox mobj index %d is out of range for P_SetSkyboxMobj argument #2 (expected 0 or 1)", slot);
	}
	CONS_Alert(ALERT_WARNING, "TODO: P_SetSkyboxMobj is unimplemented\n");
	return 0;
}

// Reads one coordinate from a point table. The named member wins, then the array place, then 0:
// {10, 20} gives x 10, y 20 and z 0, and {5, 6, y = 7} gives x 5 and y 7. A member that is present
// but not a number raises an error.
fixed16_t PointMember(lua_State *L, int table, const char *name, int place)
{
	lua_getfield(L, table, name);
	if (lua_isnil(L, -1))
	{
		// The nil is popped before the second lookup, so whichever way was taken exactly one value
		// lies on the stack for the pop at the end.
		lua_pop(L, 1);
		lua_rawgeti(L, table, place);
	}
	const fixed16_t value = lua_isnil(L, -1) ? 0 : luaL_checknumber(L, -1);
	lua_pop(L, 1);
	return value;
}

int lib_pStartQuake(lua_State *L)
{
	// Scripts pass intensity first and duration second, while P_StartQuake takes duration first.
	// Keep the swap in mind when changing either of the two calls below.
	const int32_t intensity = luaL_checknumber(L, 1), duration = luaL_checknumber(L, 2);
	const int32_t radius = luaL_optnumber(L, 3, 512 * FRACUNIT);
	GuardChange(L);
	if (lua_isnoneornil(L, 4))
	{
		// Without an epicentre the quake gets a null position; the radius is still passed on.
		P_StartQuake(duration, intensity, radius, nullptr);
		return 0;
	}
	// The quake copies its epicentre.
	vector3_t epicentre;
	// An object that is gone comes back as null and falls into the table branch, where
	// luaL_checktype refuses it because it is a userdata. It does not turn into a quake without an
	// epicentre.
	mobj_t *mo = lua_type(L, 4) == LUA_TUSERDATA ? OptRecord<mobj_t>(L, 4, "MOBJ_T*") : nullptr;
	if (mo)
		epicentre = {mo->x, mo->y, mo->z};
	else
	{
		luaL_checktype(L, 4, LUA_TTABLE);
		epicentre = {PointMember(L, 4, "x", 1), PointMember(L, 4, "y", 2), PointMember(L, 4, "z", 3)};
	}
	P_StartQuake(duration, intensity, radius, &epicentre);
	return 0;
}

// ------------------------------------------------------------ 3D floors and slopes

int lib_evCrumbleChain(lua_State *L)
{
	GuardChange(L);
	sector_t *sector = nullptr;
	int floorarg = 1;
	// There are two call forms: with one argument it is the 3D floor, with two it is a sector or
	// nil followed by the 3D floor. lua_isnone tests whether the second argument was passed at
	// all, so an explicit nil there still selects the second form.
	if (!lua_isnone(L, 2))
	{
		if (!lua_isnil(L, 1))
			sector = CheckSector(L, 1);
		floorarg = 2;
	}
	EV_CrumbleChain(sector, Check<ffloor_t>(L, floorarg, "FFLOOR_T*"));
	return 0;
}

int lib_evStartCrumble(lua_State *L)
{
	luaL_checkudata(L, 1, "SECTOR_T*");
	luaL_checkudata(L, 2, "FFLOOR_T*");
	const bool floating = Lua_optboolean(L, 3), crumblereturn = Lua_optboolean(L, 6);
	LUA_GuardHudAndCmd(L);
	sector_t *sector = CheckSector(L, 1);
	auto *rover = Check<ffloor_t>(L, 2, "FFLOOR_T*");
	// Anything but a userdata means no player. A userdata goes through CheckPlayer and not
	// OptRecord, so a player that left is not quietly taken as none.
	player_t *player = lua_type(L, 4) == LUA_TUSERDATA ? CheckPlayer(L, 4) : nullptr;
	// The default is the 3D floor's own alpha, so rover must be fetched first. Only a missing
	// argument takes the default; an explicit nil fails the number check, so a script that sets
	// the sixth argument has to give a number here.
	const int32_t alpha = lua_isnone(L, 5) ? rover->alpha : luaL_checknumber(L, 5);
	lua_pushboolean(L, EV_StartCrumble(sector, rover, floating, player, alpha, crumblereturn));
	return 1;
}

int lib_pGetZAt(lua_State *L)
{
	// x and y are checked even when the slope is nil and they are not used, so a bad coordinate is
	// reported in both cases.
	const fixed16_t x = luaL_checknumber(L, 2), y = luaL_checknumber(L, 3);
	// With no slope the surface is flat, and its height is the fourth argument, which is then
	// required: P_GetZAt(nil, x, y, 128*FRACUNIT) returns 128*FRACUNIT. With a slope the fourth
	// argument is not read.
	if (lua_isnil(L, 1))
	{
		lua_pushnumber(L, luaL_checknumber(L, 4));
		return 1;
	}
	const auto *slope = *static_cast<pslope_t **>(luaL_checkudata(L, 1, "PSLOPE_T*"));
	if (!slope)
		return luaL_error(L, "accessed pslope_t doesn't exist anymore.");
	lua_pushnumber(L, P_GetSlopeZAt(slope, x, y));
	return 1;
}

int lib_pButteredSlope(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	GuardChange(L);
	P_ButteredSlope(CheckMobj(L, 1));
	return 0;
}

// ------------------------------------------------------------ sound and music

int32_t CheckSound(lua_State *L, int narg)
{
	const int32_t sfx = luaL_checknumber(L, narg);
	// The unsigned comparison covers both ends at once: -1 becomes 4294967295 and fails like any
	// number from NUMSFX up. luaL_error does not return, so callers only get an index that is
	// valid for S_sfx.
	if (static_cast<uint32_t>(sfx) >= static_cast<uint32_t>(NUMSFX))
		luaL_error(L, "sfx %d out of range (0 - %d)", sfx, NUMSFX - 1);
	return sfx;
}

// Argument 1 as a sound origin: an object, or a sector's sound point; anything else is refused.
const mobj_t *SoundOrigin(lua_State *L)
{
	// This drops every argument after the first, so callers must read their other arguments before
	// they ask for the origin. It also fixes the stack height that the relative indices below
	// count from.
	lua_settop(L, 1);
	if (lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1))
	{
		luaL_getmetatable(L, "MOBJ_T*");
		// The two kinds are told apart by comparing metatables, because luaL_checkudata would
		// raise an error on the first mismatch. The argument's metatable is at -2 here and at -3
		// once the second registered one is pushed; the pop then removes all three.
		const bool mobj = lua_rawequal(L, -1, -2);
		luaL_getmetatable(L, "SECTOR_T*");
		const bool sector = lua_rawequal(L, -1, -3);
		lua_pop(L, 3);
		if (mobj)
			return CheckMobj(L, 1);
		if (sector)
			return reinterpret_cast<const mobj_t *>(&CheckSector(L, 1)->soundorg);
	}
	// Numbers, strings and userdata of other kinds end here. luaL_error does not return, so the
	// null below never reaches a caller.
	luaL_error(L, "accessed mobj_t/sector_t doesn't exist anymore, please check 'valid' before using mobj_t/sector_t.");
	return nullptr;
}

// An explicit nil means a sound with no origin. A missing first argument is not nil to lua_isnil,
// so it goes to SoundOrigin and is refused.
const mobj_t *OptSoundOrigin(lua_State *L)
{
	return lua_isnil(L, 1) ? nullptr : SoundOrigin(L);
}

int lib_sStartSound(lua_State *L)
{
	// The sound number and the player have to be read before the origin, because SoundOrigin cuts
	// the stack down to one argument.
	const int32_t sfx = CheckSound(L, 2);
	const bool here = ActsHere(L, 3, filter::strict);
	const mobj_t *origin = OptSoundOrigin(L);
	// The return comes after the origin was checked, so a bad origin raises its error on every
	// machine and not only where the sound would play.
	if (!here)
		return 0;
	// HUD and command code run on one machine only: their sounds belong to no place.
	S_StartSound(hud_running || hook_cmd_running ? nullptr : origin, sfx);
	return 0;
}

int lib_sStartSoundAtVolume(lua_State *L)
{
	const int32_t sfx = CheckSound(L, 2);
	const int32_t volume = luaL_checknumber(L, 3);
	const bool here = ActsHere(L, 4, filter::strict);
	const mobj_t *origin = OptSoundOrigin(L);
	// The volume is held to 0 to 255: -5 plays at 0 and 300 at 255.
	if (here)
		S_StartSoundAtVolume(origin, sfx, volume < 0 ? 0 : volume > 255 ? 255 : volume);
	return 0;
}

int lib_sStopSound(lua_State *L)
{
	// Here an origin is required; nil raises the error in SoundOrigin, unlike in S_StopSoundByID.
	S_StopSound(SoundOrigin(L));
	return 0;
}

int lib_sStopSoundByID(lua_State *L)
{
	// The number is read in a statement of its own because C++ does not fix the order in which
	// call arguments are evaluated. Inside the call it could be read after SoundOrigin had already
	// removed it from the stack.
	const int32_t sfx = CheckSound(L, 2);
	S_StopSoundByID(OptSoundOrigin(L), sfx);
	return 0;
}

int lib_sOriginPlaying(lua_State *L)
{
	LUA_GuardLevel(L);
	lua_pushboolean(L, S_OriginPlaying(SoundOrigin(L)));
	return 1;
}

int lib_sIdPlaying(lua_State *L)
{
	// The question concerns the sound number alone, with no origin, so no level guard is needed.
	lua_pushboolean(L, S_IdPlaying(CheckSound(L, 1)));
	return 1;
}

int lib_sSoundPlaying(lua_State *L)
{
	// The result is dropped on purpose: an argument that is not a number is reported before the
	// guard, while one that is out of range is reported by CheckSound after it.
	luaL_checknumber(L, 2);
	LUA_GuardLevel(L);
	const int32_t sfx = CheckSound(L, 2);
	lua_pushboolean(L, S_SoundPlaying(OptSoundOrigin(L), sfx));
	return 1;
}

int lib_sStartMusicCaption(lua_State *L)
{
	const char *text = luaL_checkstring(L, 1);
	const auto duration = static_cast<uint16_t>(luaL_checknumber(L, 2));
	const bool here = ActsHere(L, 3, filter::strict);
	// All three arguments are checked by now, so a bad one raises an error even when nothing is
	// shown. A duration of 0 leaves the caption text untouched.
	if (duration == 0 || !here)
		return 0;
	// The text goes into the caption of sound 0, which S_StartCaption is then told to show, so it
	// must be written first. It is a copy, so it outlives the Lua string; longer text is cut to
	// fit, and the "%s" keeps percent signs in it literal. The buffer is shared, so a later
	// caption overwrites an earlier one.
	std::snprintf(S_sfx[0].caption, sizeof(S_sfx[0].caption), "%s", text);
	S_StartCaption(0, -1, duration);
	return 0;
}

int lib_sShowMusicCredit(lua_State *L)
{
	if (ActsHere(L, 1, filter::strict))
		S_ShowMusicCredit();
	return 0;
}

// Maps the global names scripts use to their bindings. A template entry names the engine function
// it calls, so the name and the template argument must agree. The null pair at the end is what
// stops luaL_register.
const luaL_Reg lib[] = {
	{"P_FlashPal", lib_pFlashPal},
	{"P_AddPlayerScore", lib_pPlayerAmount<P_AddPlayerScore>},
	{"P_PlayerInPain", lib_pPlayerQuery<P_PlayerInPain>},
	{"P_ResetPlayer", lib_pResetPlayer},
	{"P_PlayerFullbright", lib_pPlayerQuery<P_PlayerFullbright>},
	{"P_GivePlayerRings", lib_pGivePlayerRings},
	{"P_GivePlayerLives", lib_pPlayerAmount<P_GivePlayerLives>},
	{"P_DoPlayerExit", lib_pDoPlayerExit},
	{"K_GetEffectiveFollowerColor", lib_kGetEffectiveFollowerColor},
	{"P_NukeEnemies", lib_pNukeEnemies},
	{"P_RadiusAttack", lib_pRadiusAttack},
	{"P_DamageMobj", lib_pDamageMobj},
	{"P_KillMobj", lib_pKillMobj},
	{"P_PlayerRingBurst", lib_pPlayerRingBurst},
	{"P_PlayRinglossSound", lib_pPlaySound<P_PlayRinglossSound>},
	{"P_PlayDeathSound", lib_pPlaySound<P_PlayDeathSound>},
	{"P_PlayVictorySound", lib_pPlaySound<P_PlayVictorySound>},
	{"P_CanPickupItem", lib_pCanPickupItem},
	{"P_Thrust", lib_pThrust},
	{"P_SetMobjStateNF", lib_pSetMobjStateNF},
	{"P_ExplodeMissile", lib_pExplodeMissile},
	{"P_MobjTouchingSectorSpecial", lib_pMobjTouchingSectorSpecial},
	{"P_MobjTouchingSectorSpecialFlag", lib_pMobjTouchingSectorSpecialFlag},
	{"P_PlayerTouchingSectorSpecial", lib_pPlayerTouchingSectorSpecial},
	{"P_PlayerTouchingSectorSpecialFlag", lib_pPlayerTouchingSectorSpecialFlag},
	{"P_FindLowestFloorSurrounding", lib_pSurrounding<P_FindLowestFloorSurrounding>},
	{"P_FindHighestFloorSurrounding", lib_pSurrounding<P_FindHighestFloorSurrounding>},
	{"P_FindNextHighestFloor", lib_pNextFloor<P_FindNextHighestFloor>},
	{"P_FindNextLowestFloor", lib_pNextFloor<P_FindNextLowestFloor>},
	{"P_FindLowestCeilingSurrounding", lib_pSurrounding<P_FindLowestCeilingSurrounding>},
	{"P_FindHighestCeilingSurrounding", lib_pSurrounding<P_FindHighestCeilingSurrounding>},
	{"P_FindSpecialLineFromTag", lib_pFindSpecialLineFromTag},
	{"P_SwitchWeather", lib_pSwitchWeather},
	{"P_LinedefExecute", lib_pLinedefExecute},
	{"P_SpawnLightningFlash", lib_pSpawnLightningFlash},
	{"P_FadeLight", lib_pFadeLight},
	{"P_SetupLevelSky", lib_pSetupLevelSky},
	{"P_SetSkyboxMobj", lib_pSetSkyboxMobj},
	{"P_StartQuake", lib_pStartQuake},
	{"EV_CrumbleChain", lib_evCrumbleChain},
	{"EV_StartCrumble", lib_evStartCrumble},
	{"P_GetZAt", lib_pGetZAt},
	{"P_ButteredSlope", lib_pButteredSlope},
	{"S_StartSound", lib_sStartSound},
	{"S_StartSoundAtVolume", lib_sStartSoundAtVolume},
	{"S_StopSound", lib_sStopSound},
	{"S_StopSoundByID", lib_sStopSoundByID},
	{"S_OriginPlaying", lib_sOriginPlaying},
	{"S_IdPlaying", lib_sIdPlaying},
	{"S_SoundPlaying", lib_sSoundPlaying},
	{"S_StartMusicCaption", lib_sStartMusicCaption},
	{"S_ShowMusicCredit", lib_sShowMusicCredit},
	{nullptr, nullptr},
};
} // namespace

void LUA_PlayerFunctions(lua_State *L)
{
	// With a null library name, luaL_register fills the table on top of the stack, so the globals
	// table is pushed first and the functions become plain globals, replacing any of the same
	// name. The table stays on the stack afterwards, and the pop leaves the stack as it was found.
	lua_pushvalue(L, LUA_GLOBALSINDEX);
	luaL_register(L, nullptr, lib);
	lua_pop(L, 1);
}
