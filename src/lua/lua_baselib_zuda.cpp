// The base library's zuda functions (voices, damage, collisions, trails,
// boosts, chains, items, speeds, hit-lag and power-ups) and the boss,
// versus-arena and title-card functions.
#include <optional>
#include <type_traits>

#include "audio/s_sound.h"
#include "blua/lauxlib.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "kart/k_collide.h"
#include "kart/k_color.h"
#include "kart/k_hitlag.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_damage.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_position.h"
#include "kart/k_zuda_trails.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "objects/versus/vs_arena.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "race/k_battle.h"
#include "race/k_boss.h"
#include "race/k_powerup.h"
#include "resources/r_skins.h"

namespace
{
// The callers dereference the result without a null test, so they depend on LUA_CheckRecord
// raising the Lua error itself when the argument gives no object.
mobj_t *CheckMobj(lua_State *L, int narg)
{
	return static_cast<mobj_t *>(LUA_CheckRecord(L, narg, "MOBJ_T*"));
}

player_t *CheckPlayer(lua_State *L, int narg)
{
	return static_cast<player_t *>(LUA_CheckRecord(L, narg, "PLAYER_T*"));
}

// An optional object: a userdata argument (of the object kind), one that went away counting as none.
mobj_t *OptMobj(lua_State *L, int narg)
{
	// Nil, a missing argument or a number gives nullptr without an error, while a userdata of
	// another kind still raises one in luaL_checkudata. The userdata block holds a pointer, hence
	// the double indirection.
	if (lua_type(L, narg) != LUA_TUSERDATA)
		return nullptr;
	return *static_cast<mobj_t **>(luaL_checkudata(L, narg, "MOBJ_T*"));
}

// A number the game indexes or stores in a narrow field: refused outside [low, high].
int32_t CheckRange(lua_State *L, int narg, int32_t value, int32_t low, int32_t high, const char *what)
{
	// luaL_argerror does not return, so a caller gets back only a value inside the range. Both
	// ends are allowed: with limits 0 and 255, 255 passes, while 256 and -1 stop the script before
	// a later cast to uint8_t could change them.
	if (value < low || value > high)
		luaL_argerror(L, narg, lua_pushfstring(L, "%s %d out of range (%d - %d)", what, value, low, high));
	return value;
}

// numskincolors is a count, hence the highest colour accepted is one less. narg only tells the
// error message which argument to blame, since the caller has already read the number.
uint16_t CheckColor(lua_State *L, int narg, int32_t color)
{
	return static_cast<uint16_t>(CheckRange(L, narg, color, 0, numskincolors - 1, "colour"));
}

// ENDOFPOWERUPS is one past the last kind and is itself refused. The argument has no default, so
// leaving it out is an error.
int32_t CheckPowerUp(lua_State *L, int narg)
{
	return CheckRange(L, narg, luaL_checknumber(L, narg), FIRSTPOWERUP, ENDOFPOWERUPS - 1, "power-up kind");
}

// ------------------------------------------------------------ voices

// The zuda of a voice: an object that still exists and belongs to a player.
mobj_t *VoiceObject(lua_State *L, const char *name)
{
	// The object is always argument 1. The script's name for the function is passed in because
	// this one helper serves all the voice entries, and the message has to say which of them was
	// called.
	mobj_t *mo = CheckMobj(L, 1);
	if (!mo->player)
		luaL_error(L, "%s: mobj_t isn't a player object.", name);
	return mo;
}

// Each pair of template arguments makes a separate function with the plain signature that the
// registration table needs. The type check comes first, then the guard, then the lookup of the
// object, so a call refused at one of these steps plays nothing.
template <void (*Play)(mobj_t *), const char *name>
int lib_kVoice(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	LUA_GuardHudAndCmd(L);
	Play(VoiceObject(L, name));
	return 0;
}

// Works as lib_kVoice does, for voices that also take a second object. That one may be left out or
// be nil, and Play then receives nullptr for it.
template <void (*Play)(mobj_t *, mobj_t *), const char *name>
int lib_kVoiceAt(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	LUA_GuardHudAndCmd(L);
	mobj_t *mo = VoiceObject(L, name);
	Play(mo, OptMobj(L, 2));
	return 0;
}

// Has the one-object signature that lib_kVoice takes as its Play argument. An object without a
// skin has no sound table to read, so it stays silent.
void PlayLossSound(mobj_t *mo)
{
	if (mo->skin)
		S_StartSound(mo, mo->skin->soundsid[SKSKLOSE]);
}

// The attacker is optional, but the first object must belong to a player, as for the other voices.
// The script gets no result back.
int lib_kTryHurtSoundExchange(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	mobj_t *attacker = OptMobj(L, 2);
	LUA_GuardHudAndCmd(L);
	K_TryHurtSoundExchange(VoiceObject(L, "K_TryHurtSoundExchange"), attacker);
	return 0;
}

// These are named arrays because a string literal cannot be a template argument, while an array
// with static storage can. Each text must equal the name its function has in the lib table, since
// VoiceObject prints it in the error.
constexpr char kAttackTaunt[] = "K_PlayAttackTaunt", kBoostTaunt[] = "K_PlayBoostTaunt",
			   kPowerGloat[] = "K_PlayPowerGloatSound", kOvertake[] = "K_PlayOvertakeSound",
			   kLoss[] = "K_PlayLossSound", kPain[] = "K_PlayPainSound", kHitEm[] = "K_PlayHitEmSound";

// ------------------------------------------------------------ queries

template <typename R, R (*Query)(const player_t *)>
int lib_kPlayerQuery(lua_State *L)
{
	const R value = Query(CheckPlayer(L, 1));
	// A bool has to be pushed as a Lua boolean: in Lua the number 0 counts as true, so a false
	// answer pushed as a number would pass a script's "if" test.
	if constexpr (std::is_same_v<R, bool>)
		lua_pushboolean(L, value);
	else
		lua_pushnumber(L, value);
	return 1;
}

int lib_kFindRiduTarget(lua_State *L)
{
	mobj_t *mo = CheckMobj(L, 1);
	player_t *player = CheckPlayer(L, 2);
	// The script chooses the object and the player but not the angle, which is fixed at ANGLE_45
	// for this entry.
	LUA_PushUserdata(L, K_FindRiduTarget(mo, player, ANGLE_45), "MOBJ_T*");
	return 1;
}

int lib_kGetZudaSpeed(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	const bool boostpower = Lua_optboolean(L, 2), rubberband = Lua_optboolean(L, 3);
	lua_pushnumber(L, K_GetZudaSpeed(CheckPlayer(L, 1), boostpower, rubberband));
	return 1;
}

int lib_kGetZudaFlashing(lua_State *L)
{
	// The cast keeps the low 16 bits, so the script sees a number from 0 to 65535.
	lua_pushnumber(L, static_cast<uint16_t>(K_GetZudaFlashing(CheckPlayer(L, 1))));
	return 1;
}

int lib_kGetItemPatch(lua_State *L)
{
	// A missing item counts as 0. The upper limit is the one CheckPowerUp uses, so power-up kinds
	// are accepted here along with the ordinary items.
	const int32_t item = CheckRange(L, 1, luaL_optnumber(L, 1, 0), 0, ENDOFPOWERUPS - 1, "item");
	const char *patch = K_GetItemPatch(item, Lua_optboolean(L, 2));
	// With no patch for the item the function returns no values, which a script assigning the
	// result reads as nil.
	if (!patch)
		return 0;
	lua_pushstring(L, patch);
	return 1;
}

int lib_kGetCollideAngle(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	luaL_checkudata(L, 2, "MOBJ_T*");
	const mobj_t *a = CheckMobj(L, 1), *b = CheckMobj(L, 2);
	// The cast to a signed number makes angles of half a turn or more negative: 0xC0000000, three
	// quarters of a turn, reaches the script as -1073741824.
	lua_pushnumber(L, static_cast<int32_t>(K_GetCollideAngle(a, b)));
	return 1;
}

// The kind is checked before the player is looked up, so a bad kind is reported even when the
// player is gone.
int lib_kPowerUpRemaining(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	const int32_t kind = CheckPowerUp(L, 2);
	lua_pushnumber(L, K_PowerUpRemaining(CheckPlayer(L, 1), kind));
	return 1;
}

// ------------------------------------------------------------ collisions, damage and effects

template <typename T>
T *GuardedRecord(lua_State *L, int narg, const char *meta)
{
	// The guard runs before the lookup, so the functions that change the game get both from one
	// call. T and meta must name the same type: the static_cast from an untyped pointer checks
	// nothing.
	LUA_GuardHudAndCmd(L);
	return static_cast<T *>(LUA_CheckRecord(L, narg, meta));
}

// Serves the entries that take one player and return nothing. Operation runs only after the type
// check, the guard and the lookup have all let the call through.
template <void (*Operation)(player_t *)>
int lib_kPlayerEffect(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	Operation(GuardedRecord<player_t>(L, 1, "PLAYER_T*"));
	return 0;
}

template <void (*Operation)(mobj_t *)>
int lib_kMobjEffect(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	Operation(GuardedRecord<mobj_t>(L, 1, "MOBJ_T*"));
	return 0;
}

int lib_kZudaBouncing(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	luaL_checkudata(L, 2, "MOBJ_T*");
	// One guard covers the whole call, so the second object needs only CheckMobj. Both types were
	// checked above, so a wrong second argument is reported before the guard has its say.
	mobj_t *a = GuardedRecord<mobj_t>(L, 1, "MOBJ_T*");
	K_ZudaBouncing(a, CheckMobj(L, 2));
	return 0;
}

int lib_kMatchGenericExtraFlags(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	luaL_checkudata(L, 2, "MOBJ_T*");
	mobj_t *mo = GuardedRecord<mobj_t>(L, 1, "MOBJ_T*");
	K_MatchGenericExtraFlags(mo, CheckMobj(L, 2));
	return 0;
}

int lib_kSpinPlayer(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	// The kind is checked before the guard and before anything touches the player, so a refused
	// number leaves the game unchanged. A missing kind counts as 0.
	const int32_t kind = CheckRange(L, 4, luaL_optnumber(L, 4, 0), 0, UINT8_MAX, "spin kind");
	player_t *player = GuardedRecord<player_t>(L, 1, "PLAYER_T*");
	K_SpinPlayer(player, OptMobj(L, 2), OptMobj(L, 3), kind);
	return 0;
}

int lib_kTumblePlayer(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	player_t *player = GuardedRecord<player_t>(L, 1, "PLAYER_T*");
	// Arguments 2 and 3 may be nil, which lets a script give the fourth one without naming either
	// object.
	K_TumblePlayer(player, OptMobj(L, 2), OptMobj(L, 3), Lua_optboolean(L, 4));
	return 0;
}

int lib_kExplodePlayer(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	player_t *player = GuardedRecord<player_t>(L, 1, "PLAYER_T*");
	// The number from K_ExplodePlayer is handed back to the script, whereas lib_kSpinPlayer and
	// lib_kTumblePlayer return nothing.
	lua_pushnumber(L, K_ExplodePlayer(player, OptMobj(L, 2), OptMobj(L, 3)));
	return 1;
}

int lib_kTakeBumpersFromPlayer(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	luaL_checkudata(L, 2, "PLAYER_T*");
	// A call without an amount takes one bumper. Both players are required here, unlike the
	// optional objects of the damage functions above.
	const auto amount = static_cast<uint8_t>(luaL_optnumber(L, 3, 1));
	player_t *player = GuardedRecord<player_t>(L, 1, "PLAYER_T*");
	K_TakeBumpersFromPlayer(player, CheckPlayer(L, 2), amount);
	return 0;
}

int lib_kSpawnMineExplosion(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	// The colour number used when the script gives none; it passes through CheckColor like a given
	// one.
	constexpr int32_t kKetchup = 27;
	const uint16_t color = CheckColor(L, 2, static_cast<uint8_t>(luaL_optnumber(L, 2, kKetchup)));
	const int32_t hitlag = luaL_optnumber(L, 3, 0);
	K_SpawnMineExplosion(GuardedRecord<mobj_t>(L, 1, "MOBJ_T*"), color, hitlag);
	return 0;
}

// A template argument must match void (*)(player_t *) exactly, and default arguments or another
// return type are not adapted there. This wrapper gives lib_kPlayerEffect that exact type.
void SpawnBoostTrail(player_t *player)
{
	K_SpawnBoostTrail(player);
}

int lib_kDoSneaker(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	// Only kinds 0, 1 and 2 are accepted, with 0 as the default; 3 already raises the error.
	const int32_t kind = CheckRange(L, 2, luaL_optnumber(L, 2, 0), 0, 2, "sneaker kind");
	K_DoSneaker(GuardedRecord<player_t>(L, 1, "PLAYER_T*"), kind);
	return 0;
}

int lib_kDoPogoSpring(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const fixed16_t speed = luaL_optnumber(L, 2, 0);
	// The range check makes the later cast to uint8_t lossless. The default is sound 1, so a
	// script must pass 0 itself to get that value.
	const int32_t sound = CheckRange(L, 3, luaL_optnumber(L, 3, 1), 0, UINT8_MAX, "pogo sound");
	K_DoPogoSpring(GuardedRecord<mobj_t>(L, 1, "MOBJ_T*"), speed, static_cast<uint8_t>(sound));
	return 0;
}

int lib_kKillBananaChain(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	mobj_t *banana = GuardedRecord<mobj_t>(L, 1, "MOBJ_T*");
	K_KillBananaChain(banana, OptMobj(L, 2), OptMobj(L, 3));
	return 0;
}

int lib_kAddHitLag(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const int32_t tics = luaL_checknumber(L, 2);
	// Left out or nil means true, so a script must pass false to turn it off. The number 0 does
	// not do that, because Lua treats it as true.
	const bool fromdamage = lua_isnoneornil(L, 3) || lua_toboolean(L, 3);
	K_AddHitLag(GuardedRecord<mobj_t>(L, 1, "MOBJ_T*"), tics, fromdamage);
	return 0;
}

int lib_kGivePowerUp(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	const int32_t kind = CheckPowerUp(L, 2);
	// The duration has no default: a script that leaves it out gets an error and no power-up is
	// given.
	const int32_t tics = luaL_checknumber(L, 3);
	K_GivePowerUp(GuardedRecord<player_t>(L, 1, "PLAYER_T*"), kind, tics);
	return 0;
}

// ------------------------------------------------------------ boss, versus arena and title cards

int lib_kInitBossHealthBar(lua_State *L)
{
	// Both texts belong to Lua and are only sure to last while they stay on this call's stack.
	const char *title = luaL_checkstring(L, 1), *subtitle = luaL_checkstring(L, 2);
	const int32_t sound = luaL_checknumber(L, 3);
	const fixed16_t pinch = luaL_checknumber(L, 4);
	const auto divisions = static_cast<uint8_t>(luaL_checknumber(L, 5));
	LUA_GuardHudAndCmd(L);
	K_InitBossHealthBar(title, subtitle, sound, pinch, divisions);
	return 0;
}

int lib_kUpdateBossHealthBar(lua_State *L)
{
	const fixed16_t health = luaL_checknumber(L, 1);
	const int32_t tics = luaL_checknumber(L, 2);
	LUA_GuardHudAndCmd(L);
	K_UpdateBossHealthBar(health, tics);
	return 0;
}

int lib_kDeclareWeakspot(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const int32_t kind = CheckRange(L, 2, luaL_checknumber(L, 2), 0, UINT8_MAX, "weak-spot kind");
	// The colour is required here, while lib_kSpawnMineExplosion has a default for it.
	const uint16_t color = CheckColor(L, 3, static_cast<uint16_t>(luaL_checknumber(L, 3)));
	const bool flashing = Lua_optboolean(L, 4);
	K_DeclareWeakspot(GuardedRecord<mobj_t>(L, 1, "MOBJ_T*"), kind, color, flashing);
	return 0;
}

int lib_vsGetArena(lua_State *L)
{
	LUA_PushUserdata(L, VS_GetArena(luaL_checknumber(L, 1)), "MOBJ_T*");
	return 1;
}

// Returns how many values it pushed, so a caller can return its result straight to Lua. An empty
// point gives no values, and a script that asks for x and y then reads nil for both.
int PushPoint(lua_State *L, const std::optional<vs_point_t> &point)
{
	if (!point)
		return 0;
	lua_pushnumber(L, point->x);
	lua_pushnumber(L, point->y);
	return 2;
}

int lib_vsPredictAroundArena(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	luaL_checkudata(L, 2, "MOBJ_T*");
	const fixed16_t speed = luaL_checknumber(L, 3);
	const auto direction = static_cast<binangle_t>(luaL_checknumber(L, 4));
	const fixed16_t margin = luaL_checknumber(L, 5);
	const bool keep = Lua_optboolean(L, 6);
	// FRACUNIT is 1.0 in fixed-point form, so a missing factor leaves the scale at one.
	const fixed16_t factor = luaL_optnumber(L, 7, FRACUNIT);
	// All the numbers are read before this point, so a wrong argument is reported ahead of the
	// guard and ahead of an object that is gone.
	mobj_t *arena = GuardedRecord<mobj_t>(L, 1, "MOBJ_T*");
	mobj_t *mover = CheckMobj(L, 2);
	return PushPoint(L, VS_PredictAroundArena(arena, mover, speed, direction, margin, keep, factor));
}

int lib_vsRandomPointOnArena(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const fixed16_t margin = luaL_checknumber(L, 2);
	return PushPoint(L, VS_RandomPointOnArena(GuardedRecord<mobj_t>(L, 1, "MOBJ_T*"), margin));
}

int lib_huDoTitlecardCEcho(lua_State *L)
{
	player_t *player = nullptr;
	// Only an explicit nil gives a null player. Leaving the argument out is not nil to lua_isnil,
	// so it reaches luaL_checkudata and raises an error.
	if (!lua_isnil(L, 1))
		player = *static_cast<player_t **>(luaL_checkudata(L, 1, "PLAYER_T*"));
	const char *text = luaL_checkstring(L, 2);
	HU_DoTitlecardCEcho(player, text, Lua_optboolean(L, 3));
	return 0;
}

// Maps the global names scripts call to their functions. luaL_register reads rows until it meets
// the null pair, so new entries must go above it.
const luaL_Reg lib[] = {
	{"K_PlayAttackTaunt", lib_kVoice<K_PlayAttackTaunt, kAttackTaunt>},
	{"K_PlayBoostTaunt", lib_kVoice<K_PlayBoostTaunt, kBoostTaunt>},
	{"K_PlayPowerGloatSound", lib_kVoice<K_PlayPowerGloatSound, kPowerGloat>},
	{"K_PlayOvertakeSound", lib_kVoice<K_PlayOvertakeSound, kOvertake>},
	{"K_PlayLossSound", lib_kVoice<PlayLossSound, kLoss>},
	{"K_PlayPainSound", lib_kVoiceAt<K_PlayPainSound, kPain>},
	{"K_PlayHitEmSound", lib_kVoiceAt<K_PlayHitEmSound, kHitEm>},
	{"K_TryHurtSoundExchange", lib_kTryHurtSoundExchange},
	{"K_IsPlayerLosing", lib_kPlayerQuery<bool, K_IsPlayerLosing>},
	{"K_IsPlayerWanted", lib_kPlayerQuery<bool, K_IsPlayerWanted>},
	{"K_FindRiduTarget", lib_kFindRiduTarget},
	{"K_GetZudaDriftSparkValue", lib_kPlayerQuery<int32_t, K_GetZudaDriftSparkValue>},
	{"K_GetZudaSpeed", lib_kGetZudaSpeed},
	{"K_GetZudaAccel", lib_kPlayerQuery<fixed16_t, K_GetZudaAccel>},
	{"K_GetZudaFlashing", lib_kGetZudaFlashing},
	{"K_GetItemPatch", lib_kGetItemPatch},
	{"K_GetCollideAngle", lib_kGetCollideAngle},
	{"K_PowerUpRemaining", lib_kPowerUpRemaining},
	{"K_ZudaBouncing", lib_kZudaBouncing},
	{"K_MatchGenericExtraFlags", lib_kMatchGenericExtraFlags},
	{"K_DoInstashield", lib_kPlayerEffect<K_DoInstashield>},
	{"K_SpinPlayer", lib_kSpinPlayer},
	{"K_TumblePlayer", lib_kTumblePlayer},
	{"K_StumblePlayer", lib_kPlayerEffect<K_StumblePlayer>},
	{"K_ExplodePlayer", lib_kExplodePlayer},
	{"K_TakeBumpersFromPlayer", lib_kTakeBumpersFromPlayer},
	{"K_SpawnMineExplosion", lib_kSpawnMineExplosion},
	{"K_SpawnBoostTrail", lib_kPlayerEffect<SpawnBoostTrail>},
	{"K_SpawnSparkleTrail", lib_kMobjEffect<K_SpawnSparkleTrail>},
	{"K_SpawnWipeoutTrail", lib_kMobjEffect<K_SpawnWipeoutTrail>},
	{"K_DriftDustHandling", lib_kMobjEffect<K_DriftDustHandling>},
	{"K_DoSneaker", lib_kDoSneaker},
	{"K_DoPogoSpring", lib_kDoPogoSpring},
	{"K_KillBananaChain", lib_kKillBananaChain},
	{"K_RepairOrbitChain", lib_kMobjEffect<K_RepairOrbitChain>},
	{"K_ZudaUpdatePosition", lib_kPlayerEffect<K_ZudaUpdatePosition>},
	{"K_PopPlayerShield", lib_kPlayerEffect<K_PopPlayerShield>},
	{"K_DropHnextList", lib_kPlayerEffect<K_DropHnextList>},
	{"K_DropItems", lib_kPlayerEffect<K_DropItems>},
	{"K_StripItems", lib_kPlayerEffect<K_StripItems>},
	{"K_StripOther", lib_kPlayerEffect<K_StripOther>},
	{"K_MomentumToFacing", lib_kPlayerEffect<K_MomentumToFacing>},
	{"K_AddHitLag", lib_kAddHitLag},
	{"K_GivePowerUp", lib_kGivePowerUp},
	{"K_DropPowerUps", lib_kPlayerEffect<K_DropPowerUps>},
	{"K_InitBossHealthBar", lib_kInitBossHealthBar},
	{"K_UpdateBossHealthBar", lib_kUpdateBossHealthBar},
	{"K_DeclareWeakspot", lib_kDeclareWeakspot},
	{"VS_GetArena", lib_vsGetArena},
	{"VS_PredictAroundArena", lib_vsPredictAroundArena},
	{"VS_RandomPointOnArena", lib_vsRandomPointOnArena},
	{"HU_DoTitlecardCEcho", lib_huDoTitlecardCEcho},
	{nullptr, nullptr},
};
} // namespace

void LUA_ZudaFunctions(lua_State *L)
{
	lua_pushvalue(L, LUA_GLOBALSINDEX);
	// With a null library name luaL_register fills the table on top of the stack, which is why the
	// globals table is pushed first. The pop afterwards leaves the stack as it was found.
	luaL_register(L, nullptr, lib);
	lua_pop(L, 1);
}
