// The base library's object functions: spawning, missiles and removal,
// movement and position, the distance, sight and targeting queries, the view
// geometry, frame letters, skins, and the colour and texture look-ups.
#include "blua/lauxlib.h"
#include "console/console.h"
#include "game/g_demo.h"
#include "info/info.h"
#include "info/info_colors.h"
#include "kart/k_color.h"
#include "lua/lua_libs.h"
#include "math/m_fixed.h"
#include "net/d_netxcmd.h"
#include "objects/p_enemy.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_sight.h"
#include "playsim/p_target.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "render/r_draw.h"
#include "render/r_main.h"
#include "resources/r_skins.h"
#include "playsim/r_skins_apply.h"
#include "resources/r_spriteinfo.h"
#include "resources/r_textures.h"
#include "state/g_state.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{
// Raises an error for another type and also for an object that has been removed, so the result is
// never null.
mobj_t *CheckMobj(lua_State *L, int narg)
{
	return static_cast<mobj_t *>(LUA_CheckRecord(L, narg, "MOBJ_T*"));
}

// The guards of a function that changes the game, with its record arguments' validity after them.
void GuardChange(lua_State *L)
{
	// The guard against HUD and command code comes first, so its message wins when no level is
	// running either.
	LUA_GuardHudAndCmd(L);
	LUA_GuardLevel(L);
}

// The range is checked before the cast, so a number outside the table never becomes a mobjtype_t.
// Callers use it inside the spawn call's argument list; the error is therefore raised before
// anything spawns.
mobjtype_t CheckedType(lua_State *L, int32_t type)
{
	LUA_GuardMobjType(L, static_cast<uint32_t>(type));
	return static_cast<mobjtype_t>(type);
}

// Returns 1, the number of Lua results, so that a binding can end with it directly.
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

// The scaled and unscaled spawns share their arguments and checks, and differ only in the game
// function given as Spawn.
template <mobj_t *(*Spawn)(mobj_t *, fixed16_t, fixed16_t, fixed16_t, mobjtype_t)>
int lib_pSpawnMobjFromMobj(lua_State *L)
{
	// Only the type is checked at this point. CheckMobj looks for a removed object after the
	// guards, so a call from HUD code is reported as such even when its object is gone. The other
	// functions that change the game follow the same order.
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
	// A player's object is still referred to by its player, so a script may not remove it by this
	// route.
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
	// The type comes third in the script's arguments but is validated last, after both objects are
	// known to exist.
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
	// The script passes two sets of coordinates, one before the type and one after it. They go to
	// the game in the same order; swapping them would compile without a warning.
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
	// A number, not a boolean: left out it is 0 and aiming is off, and another value switches it
	// on. Lua's false is not a number and raises an error here.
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
	// The same call as P_SPMAngle with two choices made for the script: the missile leaves along
	// the source's own angle, and aiming is always allowed.
	return PushMobj(L, P_SPMAngle(source, CheckedType(L, type), source->angle, true, flags2));
}

int lib_pSpawnGhostMobj(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	GuardChange(L);
	return PushMobj(L, P_SpawnGhostMobj(CheckMobj(L, 1)));
}

int lib_pSpawnLockOn(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	luaL_checkudata(L, 2, "MOBJ_T*");
	const int32_t state = luaL_checknumber(L, 3);
	GuardChange(L);
	// The arguments are still checked in full, so a bad call fails as an error, but a good one
	// only prints the warning. Nothing is spawned and nothing returned. No flag limits the
	// warning, so it appears on each call.
	CheckMobj(L, 2);
	LUA_CheckRecord(L, 1, "PLAYER_T*");
	LUA_GuardState(L, static_cast<uint32_t>(state));
	CONS_Alert(ALERT_WARNING, "TODO: P_SpawnLockOn is deprecated\n");
	return 0;
}

int lib_pColorTeamMissile(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	luaL_checkudata(L, 2, "PLAYER_T*");
	GuardChange(L);
	mobj_t *missile = CheckMobj(L, 1);
	// The player's record is checked inside the call, after the missile's; if both are gone, the
	// error names the missile.
	P_ColorTeamMissile(missile, static_cast<player_t *>(LUA_CheckRecord(L, 2, "PLAYER_T*")));
	return 0;
}

// The script gives the angle before the state; the game's function takes them the other way round.
int lib_pSpawnParaloop(lua_State *L)
{
	const fixed16_t x = luaL_checknumber(L, 1), y = luaL_checknumber(L, 2), z = luaL_checknumber(L, 3);
	const fixed16_t radius = luaL_checknumber(L, 4);
	const int32_t number = luaL_checknumber(L, 5), type = luaL_checknumber(L, 6);
	const binangle_t rotangle = static_cast<binangle_t>(luaL_checknumber(L, 7));
	const int32_t state = luaL_optnumber(L, 8, 0);
	const bool spawncenter = Lua_optboolean(L, 9);
	GuardChange(L);
	// Called only for its range check; the result is dropped because P_SpawnParaloop takes the
	// type as a plain number. State 0, the default, has to pass the check below as well.
	CheckedType(L, type);
	LUA_GuardState(L, static_cast<uint32_t>(state));
	P_SpawnParaloop(x, y, z, radius, number, type, state, rotangle, spawncenter);
	return 0;
}

int lib_pSpawnFakeShadow(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const auto offset = static_cast<uint8_t>(luaL_checknumber(L, 2));
	GuardChange(L);
	return PushMobj(L, P_SpawnFakeShadow(CheckMobj(L, 1), offset));
}

// One body serves both names. Creating returns the slope to the script; removing returns nothing,
// so a script that assigns the result gets nil.
template <bool Create>
int lib_pFloorSpriteSlope(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	GuardChange(L);
	mobj_t *mo = CheckMobj(L, 1);
	if (!Create)
	{
		P_RemoveFloorSpriteSlope(mo);
		return 0;
	}
	P_CreateFloorSpriteSlope(mo);
	// Read back from the object after the call, so the script receives the slope the object now
	// holds.
	LUA_PushUserdata(L, mo->floorspriteslope, "PSLOPE_T*");
	return 1;
}

// ------------------------------------------------------------ movement

// A move's success and the object the try-move state holds, the state put back afterwards.
template <typename Move>
int SavedMove(lua_State *L, Move &&move)
{
	// Its destructor puts the shared try-move state back when this function returns. A script can
	// call from inside a hook that runs during another move, and without the copy that outer move
	// would continue with this one's values.
	const P_SavedTryMove saved;
	// The move finishes before its result is pushed, which matters because hooks run by it can
	// disturb the stack.
	lua_pushboolean(L, move());
	// Has to be read while the move's state is still in g_tm, so before the saved copy is restored
	// at the return.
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
	// The game's function may report details of the move through its last parameter; scripts get
	// only the success and the object, so null is passed.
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

// Serves P_SetOrigin and P_MoveOrigin, whose arguments and results are the same for a script;
// Place decides which of the two runs.
template <bool (*Place)(mobj_t *, fixed16_t, fixed16_t, fixed16_t)>
int lib_pPlace(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const fixed16_t x = luaL_checknumber(L, 2), y = luaL_checknumber(L, 3), z = luaL_checknumber(L, 4);
	GuardChange(L);
	mobj_t *mo = CheckMobj(L, 1);
	return SavedMove(L, [&] { return Place(mo, x, y, z); });
}

// Keeps the deprecation warning to one showing until LUA_ResetObjectFunctions clears it, since
// scripts may call the function every tic.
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
		// The second name carries its own inner quotation marks, and the format supplies the outer
		// pair. The line therefore reads: Use "P_SetOrigin" or "P_MoveOrigin" instead.
		CONS_Alert(ALERT_WARNING, "\"%s\" is deprecated and will be removed.\nUse \"%s\" instead.\n", "P_TeleportMove",
			"P_SetOrigin\" or \"P_MoveOrigin");
	}
	// The old name keeps working as P_MoveOrigin, with the same two results.
	return SavedMove(L, [&] { return P_MoveOrigin(mo, x, y, z); });
}

// One tic of horizontal movement, nothing handed back.
template <void (*Movement)(mobj_t *)>
int lib_pXYMovement(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	GuardChange(L);
	mobj_t *mo = CheckMobj(L, 1);
	// Saved before the movement starts, because that is what overwrites the shared try-move state;
	// it is put back when the function ends.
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
	// The callback answers 1 or 0 for a movement with a result and -1 for one without. The sign
	// decides below whether the script receives a boolean or nothing.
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
	// A lambda turns the bool into 1 or 0 so that it fits the shared convention. Movement is a
	// template parameter, so the lambda needs no capture.
	return ZMovement(L, [](mobj_t *mo) { return Movement(mo) ? 1 : 0; });
}

template <void (*Movement)(mobj_t *)>
int lib_pZMovementVoid(lua_State *L)
{
	// The fixed -1 makes ZMovement return no value, while the position check after the movement
	// still takes place.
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
	// Unlike the vertical movements, no position check follows here; the script gets only the rail
	// thinker's own answer.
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
	// Writing both copies leaves no difference between the previous tic and this one, so there is
	// no turn left to interpolate.
	mo->*Angle = mo->*Old = angle;
	return 0;
}

// Keeps a retired name callable. It reads no arguments and returns nothing, so an old script runs
// on whatever it passes, but no object moves. Each instance has its own flag, so one name's
// warning does not silence the other's.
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
// C++ does not accept a string literal as a template argument, so the messages need named arrays.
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
	// The smallest scale handed on. Zero, a negative number and 655 itself all become 655, while
	// 656 and above pass unchanged, so a script cannot shrink an object to nothing or turn its
	// scale negative.
	constexpr fixed16_t kSmallestScale = 655;
	luaL_checkudata(L, 1, "MOBJ_T*");
	const fixed16_t scale = luaL_checknumber(L, 2);
	GuardChange(L);
	P_SetScale(CheckMobj(L, 1), scale < kSmallestScale + 1 ? kSmallestScale : scale);
	return 0;
}

int lib_pMovePlayer(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	GuardChange(L);
	auto *player = static_cast<player_t *>(LUA_CheckRecord(L, 1, "PLAYER_T*"));
	// The player's move runs through the same shared try-move state as the object moves, so it is
	// guarded in the same way.
	const P_SavedTryMove saved;
	P_MovePlayer(player);
	return 0;
}

int lib_pDoSpring(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	luaL_checkudata(L, 2, "MOBJ_T*");
	GuardChange(L);
	// The order matters: the spring is the first argument and the object it acts on the second.
	// Both must still exist.
	mobj_t *spring = CheckMobj(L, 1), *object = CheckMobj(L, 2);
	lua_pushboolean(L, P_DoSpring(spring, object));
	return 1;
}

int lib_pMaceRotate(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const auto baserot = static_cast<int32_t>(luaL_checknumber(L, 2));
	const auto baseprevrot = static_cast<int32_t>(luaL_checknumber(L, 3));
	GuardChange(L);
	P_MaceRotate(CheckMobj(L, 1), baserot, baseprevrot);
	return 0;
}

int lib_pCheckHoopPosition(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const fixed16_t x = luaL_checknumber(L, 2), y = luaL_checknumber(L, 3), z = luaL_checknumber(L, 4);
	const fixed16_t radius = luaL_checknumber(L, 5);
	GuardChange(L);
	P_CheckHoopPosition(CheckMobj(L, 1), x, y, z, radius);
	return 0;
}

// ------------------------------------------------------------ queries

int lib_pAproxDistance(lua_State *L)
{
	const fixed16_t dx = luaL_checknumber(L, 1), dy = luaL_checknumber(L, 2);
	// The distance comes from FixedHypot. Nothing here touches the level or changes the game, so
	// there is no guard, and HUD code and menus may call it.
	lua_pushnumber(L, FixedHypot(dx, dy));
	return 1;
}

// The optional object argument of the thrust queries is skipped.
template <fixed16_t (*Thrust)(const mobj_t *, binangle_t, fixed16_t)>
int lib_pReturnThrust(lua_State *L)
{
	// Removing the first value moves the rest down, so (object, angle, move) and (angle, move) are
	// read from the same places. The thrust function gets null in the object's place either way.
	if (lua_isnil(L, 1) || lua_isuserdata(L, 1))
		lua_remove(L, 1);
	const binangle_t angle = static_cast<binangle_t>(luaL_checknumber(L, 1));
	const fixed16_t move = luaL_checknumber(L, 2);
	lua_pushnumber(L, Thrust(nullptr, angle, move));
	return 1;
}

// A line given as a record, or as four numbers that make a line only for the call.
const line_t *CheckLineOrPoints(lua_State *L, line_t &temporary, vertex_t (&ends)[2])
{
	// The third argument's type alone selects the form, so a record is used even if further
	// arguments follow it.
	if (lua_isuserdata(L, 3))
		return static_cast<const line_t *>(LUA_CheckRecord(L, 3, "LINE_T*"));
	// The two coordinates of the point come first, so four numbers for the line make six arguments
	// in all.
	if (lua_gettop(L) < 6)
		luaL_error(L, "arguments 3 to 6 not all given (expected 4 fixed-point integers)");
	ends[0].x = luaL_checknumber(L, 3);
	ends[0].y = luaL_checknumber(L, 4);
	ends[1].x = luaL_checknumber(L, 5);
	ends[1].y = luaL_checknumber(L, 6);
	// The result points into storage owned by the caller, which must keep both objects alive while
	// it uses the line. Only the ends and the deltas are set: from (10, 20) to (74, 52), dx is 64
	// and dy is 32. The caller's braces leave the other fields zero, so the line suits pure
	// geometry only.
	temporary.v1 = &ends[0];
	temporary.v2 = &ends[1];
	temporary.dx = ends[1].x - ends[0].x;
	temporary.dy = ends[1].y - ends[0].y;
	return &temporary;
}

int lib_pClosestPointOnLine(lua_State *L)
{
	const fixed16_t x = luaL_checknumber(L, 1), y = luaL_checknumber(L, 2);
	line_t temporary{};
	vertex_t ends[2]{};
	vertex_t closest{};
	// The coordinates are written into a local vertex and returned as two numbers, so no vertex
	// record with a short life reaches the script.
	P_ClosestPointOnLine(x, y, CheckLineOrPoints(L, temporary, ends), &closest);
	lua_pushnumber(L, closest.x);
	lua_pushnumber(L, closest.y);
	return 2;
}

int lib_pPointOnLineSide(lua_State *L)
{
	const fixed16_t x = luaL_checknumber(L, 1), y = luaL_checknumber(L, 2);
	line_t temporary{};
	vertex_t ends[2]{};
	lua_pushnumber(L, P_PointOnLineSide(x, y, CheckLineOrPoints(L, temporary, ends)));
	return 1;
}

template <fixed16_t (*Height)(fixed16_t, fixed16_t, fixed16_t, fixed16_t)>
int lib_pHeightAtPos(lua_State *L)
{
	const fixed16_t x = luaL_checknumber(L, 1), y = luaL_checknumber(L, 2);
	const fixed16_t z = luaL_checknumber(L, 3), height = luaL_checknumber(L, 4);
	// A level must be running, but HUD code may ask: the query is treated as a reading one, so
	// GuardChange is not used.
	LUA_GuardLevel(L);
	lua_pushnumber(L, Height(x, y, z, height));
	return 1;
}

int lib_pTraceBlockingLines(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	luaL_checkudata(L, 2, "MOBJ_T*");
	LUA_GuardLevel(L);
	mobj_t *a = CheckMobj(L, 1), *b = CheckMobj(L, 2);
	lua_pushboolean(L, P_TraceBlockingLines(a, b));
	return 1;
}

// An enemy routine: it may draw random numbers or change the actor's target.
template <typename Routine>
int ActorRoutine(lua_State *L, Routine &&routine)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	GuardChange(L);
	// The routine pushes its own results and returns their count, which is passed straight on to
	// Lua.
	return routine(CheckMobj(L, 1));
}

// Holds the melee and missile range tests and the player search that take just the actor and
// answer with a boolean.
template <bool (*Test)(mobj_t *)>
int lib_pActorTest(lua_State *L)
{
	return ActorRoutine(L, [L](mobj_t *actor) {
		lua_pushboolean(L, Test(actor));
		return 1;
	});
}

int lib_pNewChaseDir(lua_State *L)
{
	return ActorRoutine(L, [](mobj_t *actor) {
		P_NewChaseDir(actor);
		return 0;
	});
}

// The script gives the distance before the two flags; the game's function takes it last.
int lib_pLookForPlayers(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	// Left out, the distance is 0, and P_LookForPlayers receives that value as it stands.
	const fixed16_t dist = luaL_optnumber(L, 2, 0);
	const bool allaround = Lua_optboolean(L, 3), tracer = Lua_optboolean(L, 4);
	GuardChange(L);
	lua_pushboolean(L, P_LookForPlayers(CheckMobj(L, 1), allaround, tracer, dist));
	return 1;
}

int lib_pBossTargetPlayer(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const bool closest = Lua_optboolean(L, 2);
	GuardChange(L);
	lua_pushboolean(L, P_BossTargetPlayer(CheckMobj(L, 1), closest));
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

// The counterpart of ActorRoutine for queries that leave the game as it is: it asks only for a
// level, so HUD code can use it. A function that may change the game or draw random numbers
// belongs under ActorRoutine instead.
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

int lib_pGetClosestAxis(lua_State *L)
{
	return ObjectQuery(L, [&](mobj_t *mo) { return PushMobj(L, P_GetClosestAxis(mo)); });
}

template <bool (*Test)(const mobj_t *)>
int lib_pObjectTest(lua_State *L)
{
	return ObjectQuery(L, [&](mobj_t *mo) {
		lua_pushboolean(L, Test(mo));
		return 1;
	});
}

// Takes an object and one FOF-style floor record, and both must still exist. The object's error
// comes first if both are gone.
template <bool (*Test)(const mobj_t *, const ffloor_t *)>
int lib_pFFloorTest(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	luaL_checkudata(L, 2, "FFLOOR_T*");
	LUA_GuardLevel(L);
	mobj_t *mo = CheckMobj(L, 1);
	const auto *rover = static_cast<const ffloor_t *>(LUA_CheckRecord(L, 2, "FFLOOR_T*"));
	lua_pushboolean(L, Test(mo, rover));
	return 1;
}

// Whether the object's skin has frames for the sprite-2 number; false without a skin.
int lib_pIsValidSprite2(lua_State *L)
{
	luaL_checkudata(L, 1, "MOBJ_T*");
	const auto spr2 = static_cast<uint8_t>(luaL_checknumber(L, 2));
	LUA_GuardLevel(L);
	const mobj_t *mo = CheckMobj(L, 1);
	// The skin is tested first because it may be null. The number is cut to 8 bits above, which
	// bounds the index to 0 to 255.
	lua_pushboolean(L, mo->skin && mo->skin->sprites[spr2].numframes > 0);
	return 1;
}

int lib_rPointToAngle2(lua_State *L)
{
	const fixed16_t px = luaL_checknumber(L, 1), py = luaL_checknumber(L, 2);
	const fixed16_t x = luaL_checknumber(L, 3), y = luaL_checknumber(L, 4);
	// Pushed as a signed number: an angle value above 2147483647 reaches the script as negative.
	// The functions that take an angle cast it back to binangle_t, so it can be passed on
	// unchanged.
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

int lib_rPointToAngle(lua_State *L)
{
	const fixed16_t x = luaL_checknumber(L, 1), y = luaL_checknumber(L, 2);
	// The script gives only the target; the point measured from is supplied by R_PointToAngle,
	// unlike the variant with four coordinates.
	lua_pushnumber(L, static_cast<int32_t>(R_PointToAngle(x, y)));
	return 1;
}

// A player who left counts as one shown in no view.
int lib_rPointToAnglePlayer(lua_State *L)
{
	// Read directly, because LUA_CheckRecord would raise an error for a null record, and here a
	// null player is a valid argument.
	const auto *player = *static_cast<player_t **>(luaL_checkudata(L, 1, "PLAYER_T*"));
	const fixed16_t x = luaL_checknumber(L, 2), y = luaL_checknumber(L, 3);
	lua_pushnumber(L, static_cast<int32_t>(R_PointToAnglePlayer(player, x, y)));
	return 1;
}

int lib_rPointToDist(lua_State *L)
{
	const fixed16_t x = luaL_checknumber(L, 1), y = luaL_checknumber(L, 2);
	lua_pushnumber(L, R_PointToDist(x, y));
	return 1;
}

// Registered under two names; which lookup is used decides what happens for a point outside the
// map's subsectors.
template <subsector_t *(*Lookup)(fixed16_t, fixed16_t)>
int lib_rPointInSubsector(lua_State *L)
{
	const fixed16_t x = luaL_checknumber(L, 1), y = luaL_checknumber(L, 2);
	LUA_GuardLevel(L);
	LUA_PushUserdata(L, Lookup(x, y), "SUBSECTOR_T*");
	return 1;
}

// ------------------------------------------------------------ frame letters and skins

constexpr uint8_t kNoFrame = 255;

int lib_rChar2Frame(lua_State *L)
{
	const char first = luaL_checkstring(L, 1)[0];
	// Only the first character counts. An empty string supplies just its terminator, which is
	// turned into -1 without a look-up and then returned as 255.
	const int32_t frame = first ? R_SpriteFrameNumber(first) : -1;
	lua_pushnumber(L, frame < 0 ? kNoFrame : frame);
	return 1;
}

int lib_rFrame2Char(lua_State *L)
{
	const auto frame = static_cast<uint8_t>(luaL_checknumber(L, 1));
	// Frames 0 to 63 have a character. A higher number gives the byte 255, the same marker that
	// R_Char2Frame returns as a number.
	const char c = frame < 64 ? R_SpriteFrameCharacter(frame) : static_cast<char>(kNoFrame);
	// The explicit length is needed because a single char has no terminator after it.
	lua_pushlstring(L, &c, 1);
	// The second result is the character's code as a signed byte: 'A' gives 65, and the marker 255
	// gives -1.
	lua_pushnumber(L, static_cast<int8_t>(c));
	return 2;
}

// The skin argument, a number below count or a loaded skin's name.
int32_t CheckSkinArgument(lua_State *L, int32_t count)
{
	if (lua_isnoneornil(L, 2))
		luaL_error(L, "argument #2 not given (expected number or string)");
	// Tests the actual type and not lua_isnumber, so the string "3" is looked up as a skin's name
	// and not taken as skin 3.
	if (lua_type(L, 2) == LUA_TNUMBER)
	{
		const auto skin = static_cast<int32_t>(lua_tonumber(L, 2));
		if (skin < 0 || skin >= count)
			luaL_error(L, "skin %d (argument #2) out of range (0 - %d)", skin, count - 1);
		return skin;
	}
	const char *name = luaL_checkstring(L, 2);
	const int32_t skin = R_SkinAvailable(name);
	if (skin < 0)
		luaL_error(L, "skin %s (argument 2) is not loaded", name);
	return skin;
}

int lib_rSetPlayerSkin(lua_State *L)
{
	luaL_checkudata(L, 1, "PLAYER_T*");
	GuardChange(L);
	const auto *player = static_cast<player_t *>(LUA_CheckRecord(L, 1, "PLAYER_T*"));
	const int32_t playernum = static_cast<int32_t>(player - players);
	// During playback a skin number is checked against the demo's own count of skins, otherwise
	// against the skins loaded here.
	const int32_t skin = CheckSkinArgument(L, demo.playback ? demo.numskins : numskins);
	// An unusable skin is an error, not a quiet refusal, so a script is expected to ask
	// R_SkinUsable beforehand, as the message says.
	if (!R_SkinUsable(playernum, skin, false))
		return luaL_error(L, "skin %d (argument 2) not usable - check with R_SkinUsable(player_t, skin) first.", skin);
	SetPlayerSkinByNum(playernum, skin);
	return 0;
}

// A player who left answers for this machine's unlocks, but only in a game of one player.
int lib_rSkinUsable(lua_State *L)
{
	const auto *player = *static_cast<player_t **>(luaL_checkudata(L, 1, "PLAYER_T*"));
	if (!player && (netgame || multiplayer))
		return luaL_error(L, "player_t (argument #1) must be provided in multiplayer games");
	// A missing player is passed on as slot -1, so nothing subtracts from a null pointer. The test
	// above lets this happen only outside netgames and multiplayer.
	const int32_t playernum = player ? static_cast<int32_t>(player - players) : -1;
	lua_pushboolean(L, R_SkinUsable(playernum, CheckSkinArgument(L, numskins), false));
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
	// Colour 0 has no name to return and is refused, so the valid numbers run from 1 to
	// numskincolors - 1. The bound follows the colours currently defined, including added ones.
	if (color == 0 || color >= numskincolors)
		return luaL_error(L, "skincolor %d out of range (1 - %d).", color, numskincolors - 1);
	lua_pushstring(L, skincolors[color].name);
	return 1;
}

// Both texture look-ups share this body; they differ only in what the chosen game function returns
// for a name it does not find.
template <int32_t (*Find)(const char *)>
int lib_rTextureNumForName(lua_State *L)
{
	lua_pushnumber(L, Find(luaL_checkstring(L, 1)));
	return 1;
}

// The names on the left are what scripts call, and several of them share one template with a
// different game function. The null pair at the end stops luaL_register and must stay last.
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
	{"P_SpawnLockOn", lib_pSpawnLockOn},
	{"P_ColorTeamMissile", lib_pColorTeamMissile},
	{"P_SpawnParaloop", lib_pSpawnParaloop},
	{"P_SpawnFakeShadow", lib_pSpawnFakeShadow},
	{"P_CreateFloorSpriteSlope", lib_pFloorSpriteSlope<true>},
	{"P_RemoveFloorSpriteSlope", lib_pFloorSpriteSlope<false>},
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
	{"P_MovePlayer", lib_pMovePlayer},
	{"P_DoSpring", lib_pDoSpring},
	{"P_MaceRotate", lib_pMaceRotate},
	{"P_CheckHoopPosition", lib_pCheckHoopPosition},
	{"P_AproxDistance", lib_pAproxDistance},
	{"P_ReturnThrustX", lib_pReturnThrust<P_ReturnThrustX>},
	{"P_ReturnThrustY", lib_pReturnThrust<P_ReturnThrustY>},
	{"P_CheckSight", lib_pCheckSight},
	{"P_MobjFlip", lib_pMobjFlip},
	{"P_GetMobjGravity", lib_pGetMobjGravity},
	{"P_IsObjectOnGround", lib_pIsObjectOnGround},
	{"P_ClosestPointOnLine", lib_pClosestPointOnLine},
	{"P_PointOnLineSide", lib_pPointOnLineSide},
	{"P_FloorzAtPos", lib_pHeightAtPos<P_FloorzAtPos>},
	{"P_CeilingzAtPos", lib_pHeightAtPos<P_CeilingzAtPos>},
	{"P_TraceBlockingLines", lib_pTraceBlockingLines},
	{"P_CheckMeleeRange", lib_pActorTest<P_CheckMeleeRange>},
	{"P_JetbCheckMeleeRange", lib_pActorTest<P_JetbCheckMeleeRange>},
	{"P_FaceStabCheckMeleeRange", lib_pActorTest<P_FaceStabCheckMeleeRange>},
	{"P_SkimCheckMeleeRange", lib_pActorTest<P_SkimCheckMeleeRange>},
	{"P_CheckMissileRange", lib_pActorTest<P_CheckMissileRange>},
	{"P_NewChaseDir", lib_pNewChaseDir},
	{"P_LookForPlayers", lib_pLookForPlayers},
	{"P_BossTargetPlayer", lib_pBossTargetPlayer},
	{"P_SupermanLook4Players", lib_pActorTest<P_SupermanLook4Players>},
	{"P_GetClosestAxis", lib_pGetClosestAxis},
	{"P_IsValidSprite2", lib_pIsValidSprite2},
	{"P_InsideANonSolidFFloor", lib_pFFloorTest<P_InsideANonSolidFFloor>},
	{"P_CheckSolidLava", lib_pFFloorTest<P_CheckSolidLava>},
	{"P_CheckDeathPitCollide", lib_pObjectTest<P_CheckDeathPitCollide>},
	{"P_IsObjectInGoop", lib_pObjectTest<P_IsObjectInGoop>},
	{"P_InQuicksand", lib_pObjectTest<P_InQuicksand>},
	{"R_PointToAngle", lib_rPointToAngle},
	{"R_PointToAnglePlayer", lib_rPointToAnglePlayer},
	{"R_PointToDist", lib_rPointToDist},
	{"R_PointInSubsector", lib_rPointInSubsector<R_PointInSubsector>},
	{"R_PointInSubsectorOrNil", lib_rPointInSubsector<R_PointInSubsectorOrNull>},
	{"R_Char2Frame", lib_rChar2Frame},
	{"R_Frame2Char", lib_rFrame2Char},
	{"R_SetPlayerSkin", lib_rSetPlayerSkin},
	{"R_SkinUsable", lib_rSkinUsable},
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
	// With the flags cleared, each retired function warns once more the next time a script calls
	// it.
	teleportmove_seen = slidemove_seen = bouncemove_seen = false;
}
