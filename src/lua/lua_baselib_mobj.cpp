// The base library's object functions: spawning, missiles and removal,
// movement and position, the distance and sight queries, and the colour and
// texture look-ups.
#include "blua/lauxlib.h"
#include "console/console.h"
#include "info/info.h"
#include "kart/k_color.h"
#include "lua/lua_libs.h"
#include "math/m_fixed.h"
#include "objects/p_enemy.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_sight.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "render/r_draw.h"
#include "resources/r_textures.h"
#include "world/r_geometry.h"

namespace
{
mobj_t *CheckMobj(lua_State *L, int narg)
{
	return static_cast<mobj_t *>(LUA_CheckRecord(L, narg, "MOBJ_T*"));
}

// The guards of a function that changes the game, with its record arguments' validity after them.
void GuardChange(lua_State *L)
{
	LUA_GuardHudAndCmd(L);
	LUA_GuardLevel(L);
}

mobjtype_t CheckedType(lua_State *L, int32_t type)
{
	LUA_GuardMobjType(L, static_cast<uint32_t>(type));
	return static_cast<mobjtype_t>(type);
}

int PushMobj(lua_State *L, mobj_t *mo)
{
	LUA_PushUserdata(L, mo, "MOBJ_T*");
	return 1;
}

// ------------------------------------------------------------ spawning and removal

int lib_pSpawnMobj(lua_State *L)
{
	const fixed16_t x = luaL_checknumber(L, 1), y = luaL_checknumber(L, 2), z = luaL_checknumber(L, 3);
	const int32_t type = luaL_checknumber(L, 4);
	GuardChange(L);
	return PushMobj(L, P_SpawnMobj(x, y, z, CheckedType(L, type)));
}

template <mobj_t *(*Spawn)(mobj_t *, fixed16_t, fixed16_t, fixed16_t, mobjtype_t)>
int lib_pSpawnMobjFromMobj(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const fixed16_t x = luaL_checknumber(L, 2), y = luaL_checknumber(L, 3), z = luaL_checknumber(L, 4);
	const int32_t type = luaL_checknumber(L, 5);
	GuardChange(L);
	mobj_t *origin = CheckMobj(L, 1);
	return PushMobj(L, Spawn(origin, x, y, z, CheckedType(L, type)));
}

int lib_pRemoveMobj(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	GuardChange(L);
	mobj_t *mo = CheckMobj(L, 1);
	if (mo->player)
		return luaL_error(L, "Attempt to remove player mobj with P_RemoveMobj.");
	P_RemoveMobj(mo);
	return 0;
}

int lib_pSpawnMissile(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	luaL_checkudata(L, 2, "MOBJ_T*");
	const int32_t type = luaL_checknumber(L, 3);
	GuardChange(L);
	mobj_t *source = CheckMobj(L, 1), *dest = CheckMobj(L, 2);
	return PushMobj(L, P_SpawnMissile(source, dest, CheckedType(L, type)));
}

int lib_pSpawnXYZMissile(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	luaL_checkudata(L, 2, "MOBJ_T*");
	const int32_t type = luaL_checknumber(L, 3);
	const fixed16_t x = luaL_checknumber(L, 4), y = luaL_checknumber(L, 5), z = luaL_checknumber(L, 6);
	GuardChange(L);
	mobj_t *source = CheckMobj(L, 1), *dest = CheckMobj(L, 2);
	return PushMobj(L, P_SpawnXYZMissile(source, dest, CheckedType(L, type), x, y, z));
}

int lib_pSpawnPointMissile(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const fixed16_t xa = luaL_checknumber(L, 2), ya = luaL_checknumber(L, 3), za = luaL_checknumber(L, 4);
	const int32_t type = luaL_checknumber(L, 5);
	const fixed16_t x = luaL_checknumber(L, 6), y = luaL_checknumber(L, 7), z = luaL_checknumber(L, 8);
	GuardChange(L);
	mobj_t *source = CheckMobj(L, 1);
	return PushMobj(L, P_SpawnPointMissile(source, xa, ya, za, CheckedType(L, type), x, y, z));
}

int lib_pSpawnAlteredDirectionMissile(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const int32_t type = luaL_checknumber(L, 2);
	const fixed16_t x = luaL_checknumber(L, 3), y = luaL_checknumber(L, 4), z = luaL_checknumber(L, 5);
	const int32_t shift = luaL_checknumber(L, 6);
	GuardChange(L);
	mobj_t *source = CheckMobj(L, 1);
	return PushMobj(L, P_SpawnAlteredDirectionMissile(source, CheckedType(L, type), x, y, z, shift));
}

int lib_pSPMAngle(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const int32_t type = luaL_checknumber(L, 2);
	const binangle_t angle = static_cast<binangle_t>(luaL_checknumber(L, 3));
	const uint8_t allowaim = static_cast<uint8_t>(luaL_optnumber(L, 4, 0));
	const uint32_t flags2 = static_cast<uint32_t>(luaL_optnumber(L, 5, 0));
	GuardChange(L);
	mobj_t *source = CheckMobj(L, 1);
	return PushMobj(L, P_SPMAngle(source, CheckedType(L, type), angle, allowaim != 0, flags2));
}

int lib_pSpawnPlayerMissile(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const int32_t type = luaL_checknumber(L, 2);
	const uint32_t flags2 = static_cast<uint32_t>(luaL_optnumber(L, 3, 0));
	GuardChange(L);
	mobj_t *source = CheckMobj(L, 1);
	return PushMobj(L, P_SPMAngle(source, CheckedType(L, type), source->angle, true, flags2));
}

int lib_pSpawnGhostMobj(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	GuardChange(L);
	return PushMobj(L, P_SpawnGhostMobj(CheckMobj(L, 1)));
}

// ------------------------------------------------------------ movement

// A move's success and the object the try-move state holds, the state put back afterwards.
template <typename Move>
int SavedMove(lua_State *L, Move &&move)
{
	const P_SavedTryMove saved;
	lua_pushboolean(L, move());
	PushMobj(L, g_tm.thing);
	return 2;
}

int lib_pCheckPosition(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const fixed16_t x = luaL_checknumber(L, 2), y = luaL_checknumber(L, 3);
	GuardChange(L);
	mobj_t *mo = CheckMobj(L, 1);
	return SavedMove(L, [&] { return P_CheckPosition(mo, x, y, nullptr); });
}

int lib_pTryMove(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const fixed16_t x = luaL_checknumber(L, 2), y = luaL_checknumber(L, 3);
	const bool allowdropoff = Lua_optboolean(L, 4);
	GuardChange(L);
	mobj_t *mo = CheckMobj(L, 1);
	return SavedMove(L, [&] { return P_TryMove(mo, x, y, allowdropoff, nullptr); });
}

int lib_pMove(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const fixed16_t speed = luaL_checknumber(L, 2);
	GuardChange(L);
	mobj_t *mo = CheckMobj(L, 1);
	return SavedMove(L, [&] { return P_Move(mo, speed); });
}

template <bool (*Place)(mobj_t *, fixed16_t, fixed16_t, fixed16_t)>
int lib_pPlace(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const fixed16_t x = luaL_checknumber(L, 2), y = luaL_checknumber(L, 3), z = luaL_checknumber(L, 4);
	GuardChange(L);
	mobj_t *mo = CheckMobj(L, 1);
	return SavedMove(L, [&] { return Place(mo, x, y, z); });
}

bool teleportmove_seen = false;

int lib_pTeleportMove(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const fixed16_t x = luaL_checknumber(L, 2), y = luaL_checknumber(L, 3), z = luaL_checknumber(L, 4);
	GuardChange(L);
	mobj_t *mo = CheckMobj(L, 1);
	if (!teleportmove_seen)
	{
		teleportmove_seen = true;
		CONS_Alert(ALERT_WARNING, "\"%s\" is deprecated and will be removed.\nUse \"%s\" instead.\n", "P_TeleportMove",
			"P_SetOrigin\" or \"P_MoveOrigin");
	}
	return SavedMove(L, [&] { return P_MoveOrigin(mo, x, y, z); });
}

// One tic of horizontal movement, nothing handed back.
template <void (*Movement)(mobj_t *)>
int lib_pXYMovement(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	GuardChange(L);
	mobj_t *mo = CheckMobj(L, 1);
	const P_SavedTryMove saved;
	Movement(mo);
	return 0;
}

// One tic of vertical movement, then a position check where the object now
// stands. The check runs before anything is pushed: it may run hooks, which
// empty the frame's stack. A movement that removed the object skips it.
template <typename Movement>
int ZMovement(lua_State *L, Movement &&movement)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	GuardChange(L);
	mobj_t *mo = CheckMobj(L, 1);
	const P_SavedTryMove saved;
	const int result = movement(mo);
	if (!P_MobjWasRemoved(mo))
		P_CheckPosition(mo, mo->x, mo->y, nullptr);
	if (result < 0)
		return 0;
	lua_pushboolean(L, result);
	return 1;
}

template <bool (*Movement)(mobj_t *)>
int lib_pZMovementResult(lua_State *L)
{
	return ZMovement(L, [](mobj_t *mo) { return Movement(mo) ? 1 : 0; });
}

template <void (*Movement)(mobj_t *)>
int lib_pZMovementVoid(lua_State *L)
{
	return ZMovement(L, [](mobj_t *mo) {
		Movement(mo);
		return -1;
	});
}

int lib_pRailThinker(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	GuardChange(L);
	mobj_t *mo = CheckMobj(L, 1);
	const P_SavedTryMove saved;
	lua_pushboolean(L, P_RailThinker(mo));
	return 1;
}

// Sets one angle of the object with its previous tic's copy, so that it shows at once.
template <binangle_t mobj_t::*Angle, binangle_t mobj_t::*Old>
int lib_pSetAngle(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const binangle_t angle = static_cast<binangle_t>(luaL_checknumber(L, 2));
	GuardChange(L);
	mobj_t *mo = CheckMobj(L, 1);
	mo->*Angle = mo->*Old = angle;
	return 0;
}

template <bool *Seen, const char *Message>
int lib_retired(lua_State *)
{
	if (!*Seen)
	{
		*Seen = true;
		CONS_Alert(ALERT_WARNING, "%s\n", Message);
	}
	return 0;
}
bool slidemove_seen = false, bouncemove_seen = false;
constexpr char kSlideMove[] = "FIXME: P_SlideMove needs updated to use result from P_TryMove";
constexpr char kBounceMove[] = "FIXME: P_BounceMove needs updated to use result from P_TryMove";

int lib_pInstaThrust(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const binangle_t angle = static_cast<binangle_t>(luaL_checknumber(L, 2));
	const fixed16_t move = luaL_checknumber(L, 3);
	GuardChange(L);
	P_InstaThrust(CheckMobj(L, 1), angle, move);
	return 0;
}

int lib_pSetObjectMomZ(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const fixed16_t value = luaL_checknumber(L, 2);
	const bool relative = Lua_optboolean(L, 3);
	GuardChange(L);
	P_SetObjectMomZ(CheckMobj(L, 1), value, relative);
	return 0;
}

int lib_pSetScale(lua_State *L)
{
	constexpr fixed16_t kSmallestScale = 655;
	luaL_checkudata(L, 1, "MOBJ_T*");
	const fixed16_t scale = luaL_checknumber(L, 2);
	GuardChange(L);
	P_SetScale(CheckMobj(L, 1), scale < kSmallestScale + 1 ? kSmallestScale : scale);
	return 0;
}

// ------------------------------------------------------------ queries

int lib_pAproxDistance(lua_State *L)
{
	const fixed16_t dx = luaL_checknumber(L, 1), dy = luaL_checknumber(L, 2);
	lua_pushnumber(L, FixedHypot(dx, dy));
	return 1;
}

// The optional object argument of the thrust queries is skipped.
template <fixed16_t (*Thrust)(const mobj_t *, binangle_t, fixed16_t)>
int lib_pReturnThrust(lua_State *L)
{
	if (lua_isnil(L, 1) || lua_isuserdata(L, 1))
		lua_remove(L, 1);
	const binangle_t angle = static_cast<binangle_t>(luaL_checknumber(L, 1));
	const fixed16_t move = luaL_checknumber(L, 2);
	lua_pushnumber(L, Thrust(nullptr, angle, move));
	return 1;
}

int lib_pCheckSight(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	luaL_checkudata(L, 2, "MOBJ_T*");
	LUA_GuardLevel(L);
	mobj_t *a = CheckMobj(L, 1), *b = CheckMobj(L, 2);
	lua_pushboolean(L, P_CheckSight(a, b));
	return 1;
}

template <typename Query>
int ObjectQuery(lua_State *L, Query &&query)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	LUA_GuardLevel(L);
	return query(CheckMobj(L, 1));
}

int lib_pMobjFlip(lua_State *L)
{
	return ObjectQuery(L, [&](mobj_t *mo) {
		lua_pushnumber(L, P_MobjFlip(mo));
		return 1;
	});
}

int lib_pGetMobjGravity(lua_State *L)
{
	return ObjectQuery(L, [&](mobj_t *mo) {
		lua_pushnumber(L, P_GetMobjGravity(mo));
		return 1;
	});
}

int lib_pIsObjectOnGround(lua_State *L)
{
	return ObjectQuery(L, [&](mobj_t *mo) {
		lua_pushboolean(L, P_IsObjectOnGround(mo));
		return 1;
	});
}

int lib_rPointToAngle2(lua_State *L)
{
	const fixed16_t px = luaL_checknumber(L, 1), py = luaL_checknumber(L, 2);
	const fixed16_t x = luaL_checknumber(L, 3), y = luaL_checknumber(L, 4);
	lua_pushnumber(L, static_cast<int32_t>(R_PointToAngle2(px, py, x, y)));
	return 1;
}

int lib_rPointToDist2(lua_State *L)
{
	const fixed16_t px = luaL_checknumber(L, 1), py = luaL_checknumber(L, 2);
	const fixed16_t x = luaL_checknumber(L, 3), y = luaL_checknumber(L, 4);
	lua_pushnumber(L, R_PointToDist2(px, py, x, y));
	return 1;
}

// ------------------------------------------------------------ colours and textures

template <uint16_t (*Find)(const char *)>
int lib_rGetColorByName(lua_State *L)
{
	lua_pushnumber(L, Find(luaL_checkstring(L, 1)));
	return 1;
}

int lib_rGetNameByColor(lua_State *L)
{
	const auto color = static_cast<uint16_t>(luaL_checknumber(L, 1));
	if (color == 0 || color >= numskincolors)
		return luaL_error(L, "skincolor %d out of range (1 - %d).", color, numskincolors - 1);
	lua_pushstring(L, skincolors[color].name);
	return 1;
}

template <int32_t (*Find)(const char *)>
int lib_rTextureNumForName(lua_State *L)
{
	lua_pushnumber(L, Find(luaL_checkstring(L, 1)));
	return 1;
}

const luaL_Reg lib[] = {
	{"P_SpawnMobj", lib_pSpawnMobj},
	{"P_SpawnMobjFromMobj", lib_pSpawnMobjFromMobj<P_SpawnMobjFromMobj>},
	{"P_SpawnMobjFromMobjUnscaled", lib_pSpawnMobjFromMobj<P_SpawnMobjFromMobjUnscaled>},
	{"P_RemoveMobj", lib_pRemoveMobj},
	{"P_SpawnMissile", lib_pSpawnMissile},
	{"P_SpawnXYZMissile", lib_pSpawnXYZMissile},
	{"P_SpawnPointMissile", lib_pSpawnPointMissile},
	{"P_SpawnAlteredDirectionMissile", lib_pSpawnAlteredDirectionMissile},
	{"P_SPMAngle", lib_pSPMAngle},
	{"P_SpawnPlayerMissile", lib_pSpawnPlayerMissile},
	{"P_SpawnGhostMobj", lib_pSpawnGhostMobj},
	{"P_RailThinker", lib_pRailThinker},
	{"P_XYMovement", lib_pXYMovement<P_XYMovement>},
	{"P_RingXYMovement", lib_pXYMovement<P_RingXYMovement>},
	{"P_SceneryXYMovement", lib_pXYMovement<P_SceneryXYMovement>},
	{"P_ZMovement", lib_pZMovementResult<P_ZMovement>},
	{"P_RingZMovement", lib_pZMovementVoid<P_RingZMovement>},
	{"P_SceneryZMovement", lib_pZMovementResult<P_SceneryZMovement>},
	{"P_PlayerZMovement", lib_pZMovementVoid<P_PlayerZMovement>},
	{"P_CheckPosition", lib_pCheckPosition},
	{"P_TryMove", lib_pTryMove},
	{"P_Move", lib_pMove},
	{"P_TeleportMove", lib_pTeleportMove},
	{"P_SetOrigin", lib_pPlace<P_SetOrigin>},
	{"P_MoveOrigin", lib_pPlace<P_MoveOrigin>},
	{"P_SetAngle", lib_pSetAngle<&mobj_t::angle, &mobj_t::old_angle>},
	{"P_SetPitch", lib_pSetAngle<&mobj_t::pitch, &mobj_t::old_pitch>},
	{"P_SetRoll", lib_pSetAngle<&mobj_t::roll, &mobj_t::old_roll>},
	{"P_SlideMove", lib_retired<&slidemove_seen, kSlideMove>},
	{"P_BounceMove", lib_retired<&bouncemove_seen, kBounceMove>},
	{"P_InstaThrust", lib_pInstaThrust},
	{"P_SetObjectMomZ", lib_pSetObjectMomZ},
	{"P_SetScale", lib_pSetScale},
	{"P_AproxDistance", lib_pAproxDistance},
	{"P_ReturnThrustX", lib_pReturnThrust<P_ReturnThrustX>},
	{"P_ReturnThrustY", lib_pReturnThrust<P_ReturnThrustY>},
	{"P_CheckSight", lib_pCheckSight},
	{"P_MobjFlip", lib_pMobjFlip},
	{"P_GetMobjGravity", lib_pGetMobjGravity},
	{"P_IsObjectOnGround", lib_pIsObjectOnGround},
	{"R_PointToAngle2", lib_rPointToAngle2},
	{"R_PointToDist2", lib_rPointToDist2},
	{"R_GetColorByName", lib_rGetColorByName<R_GetColorByName>},
	{"R_GetSuperColorByName", lib_rGetColorByName<R_GetSuperColorByName>},
	{"R_GetNameByColor", lib_rGetNameByColor},
	{"R_CheckTextureNumForName", lib_rTextureNumForName<R_CheckTextureNumForName>},
	{"R_TextureNumForName", lib_rTextureNumForName<R_TextureNumForName>},
	{nullptr, nullptr},
};
} // namespace

void LUA_ObjectFunctions(lua_State *L)
{
	lua_pushvalue(L, LUA_GLOBALSINDEX);
	luaL_register(L, nullptr, lib);
	lua_pop(L, 1);
}

void LUA_ResetObjectFunctions()
{
	teleportmove_seen = slidemove_seen = bouncemove_seen = false;
}
