// Missiles fired in patterns: a split pair beside the target, a turned copy
// of a flying missile, a spread volley round a random offset (also only when
// a player is near), and a trap shot with a fixed climb or a fixed range.
#include <algorithm>
#include <cstdint>

#include "console/console.h"
#include "info/info.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "objects/p_enemy_local.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/r_geometry.h"

namespace
{
constexpr randclass_t kSpreadStream = 0;
// Compared with a flat map distance and not multiplied by the actor's scale, so a larger actor
// notices players no farther away.
constexpr fixed16_t kNearDistance = 1600 * FRACUNIT;

// Upper half of a packed argument, sign-extended by the int16_t cast so that it can carry negative
// offsets: 0xFFF00005 gives -16.
int32_t High(int32_t arg)
{
	return static_cast<int16_t>(static_cast<uint32_t>(arg) >> 16);
}

int32_t Low(int32_t arg)
{
	return static_cast<int16_t>(static_cast<uint32_t>(arg) & 0xFFFF);
}

// Lower half as 0 to 65535, for types and counts that must not turn negative: 0x0000FFFF gives
// 65535 here but -1 from Low.
int32_t LowUnsigned(int32_t arg)
{
	return static_cast<int32_t>(static_cast<uint32_t>(arg) & 0xFFFF);
}

// A muzzle height above the feet, or below the top under reversed gravity.
fixed16_t MuzzleZ(const mobj_t *mo, fixed16_t lift)
{
	return P_ActionFlipped(mo) ? mo->z + mo->height - lift : mo->z + lift;
}

// One random offset of the volley's centre: about -42 to 42 units.
fixed16_t SpreadOffset(const mobj_t *mo)
{
	// Division truncates toward zero, so bytes 126 to 130 give no offset, while 0 gives -42 and
	// 255 gives 42.
	const int32_t units = (static_cast<int32_t>(P_RandomByte(kSpreadStream)) - 128) / 3;
	return FixedMul(units * FRACUNIT, mo->scale);
}
} // namespace

// Fires two missiles from one muzzle at points on either side of the target. locvar1 is the
// sideways offset in units; locvar2 packs the muzzle height (high half) and the missile type (low
// half). With locvar1 = 64 at normal scale the two aim points lie 128 units apart.
void A_SplitShot(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SplitShot)
	const int32_t type = LowUnsigned(locvar2);
	if (!P_ActionLive(actor->target) || !P_ActionType("A_SplitShot", type))
		return;
	A_FaceTarget(actor);
	if (!P_ActionLive(actor) || !P_ActionLive(actor->target))
		return;
	// Taken after A_FaceTarget, so the sideways axis is square to the line toward the target.
	const binangle_t side = actor->angle + ANGLE_90;
	const fixed16_t reach = FixedMul(locvar1 * FRACUNIT, actor->scale);
	const fixed16_t ox = FixedMul(reach, P_ActionCos(side)), oy = FixedMul(reach, P_ActionSin(side));
	const fixed16_t z = MuzzleZ(actor, FixedMul(High(locvar2) * FRACUNIT, actor->scale));
	// Copied before the first spawn, so the second shot needs no further look at the target and a
	// live check on the actor is enough.
	const fixed16_t tx = actor->target->x, ty = actor->target->y, tz = actor->target->z;
	P_SpawnPointMissile(actor, tx + ox, ty + oy, tz, type, actor->x, actor->y, z);
	if (P_ActionLive(actor))
		P_SpawnPointMissile(actor, tx - ox, ty - oy, tz, type, actor->x, actor->y, z);
}

void A_MissileSplit(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(MissileSplit)
	if (!P_ActionType("A_MissileSplit", locvar1))
		return;
	P_SpawnAlteredDirectionMissile(actor, locvar1, actor->x, actor->y, MuzzleZ(actor, 0), locvar2);
}

void A_MultiShot(mobj_t *actor)
{
	// locvar1 packs the type (high half) and the count (low half); locvar2 is added to a base
	// muzzle height of 48 units, so -48 fires from the feet.
	YRVO_ACTION_ENTRY(MultiShot)
	const int32_t type = High(locvar1);
	const int32_t count = P_ActionLoopCount("A_MultiShot", LowUnsigned(locvar1), MAXPATTERNSHOTS);
	if (P_ActionLive(actor->target))
		A_FaceTarget(actor);
	if (!P_ActionLive(actor))
		return;
	const fixed16_t z = MuzzleZ(actor, FixedMul((locvar2 + 48) * FRACUNIT, actor->scale));
	// Both offsets are drawn before the count and type are checked, so the random stream advances
	// by two even when nothing is fired.
	const fixed16_t xr = SpreadOffset(actor);
	const fixed16_t yr = SpreadOffset(actor);
	if (count >= 1 && P_ActionType("A_MultiShot", type))
	{
		// Dividing by count times scale spreads the steps round the circle. At normal scale a
		// count of 4 gives 0, 90, 180, 270 and 360 degrees: the bound is inclusive, so five passes
		// run. The 64-bit product is capped to fit fixed16_t.
		const fixed16_t factor = static_cast<fixed16_t>(
			std::min<int64_t>(static_cast<int64_t>(count) * actor->scale, INT32_MAX));
		for (int32_t c = 0; c <= count && P_ActionLive(actor); c++)
		{
			const binangle_t t = FixedAngleC(c * 360 * FRACUNIT, factor);
			const fixed16_t ax = actor->x + FixedMul(xr, P_ActionCos(t)) - FixedMul(yr, P_ActionSin(t));
			const fixed16_t ay = actor->y + FixedMul(xr, P_ActionSin(t)) + FixedMul(yr, P_ActionCos(t));
			P_SpawnPointMissile(actor, ax, ay, z, type, actor->x, actor->y, z);
		}
	}
	if (P_ActionLive(actor) && !(actor->flags & MF_BOSS))
		actor->reactiontime = actor->info->reactiontime * 70;
}

void A_MultiShotDist(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(MultiShotDist)
	bool near = false;
	for (int32_t i = 0; i < MAXPLAYERS && !near; i++)
	{
		const mobj_t *mo = playeringame[i] ? players[i].mo : nullptr;
		near = P_ActionLive(mo) && R_PointToDist2(actor->x, actor->y, mo->x, mo->y) < kNearDistance;
	}
	if (!near)
		return;
	// A_MultiShot reads its arguments from var1 and var2, so they are set again from the saved
	// copies just before the call.
	var1 = locvar1;
	var2 = locvar2;
	A_MultiShot(actor);
}

void A_TrapShot(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(TrapShot)
	const int32_t type = LowUnsigned(locvar1);
	const int32_t front = High(locvar1), lift = High(locvar2);
	// Bit 15 of locvar2 selects the mode and the 15 bits below it hold the value: 0x80C8 is a
	// range of 200 units, 0x002D a climb of 45 degrees.
	const bool ranged = (locvar2 & 0x8000) != 0;
	const int32_t aim = locvar2 & 0x7FFF;
	if (!P_ActionType("A_TrapShot", type))
		return;
	const mobjinfo_t &row = mobjinfo[type];
	const fixed16_t x = actor->x + P_ReturnThrustX(actor, actor->angle, FixedMul(front * FRACUNIT, actor->scale));
	const fixed16_t y = actor->y + P_ReturnThrustY(actor, actor->angle, FixedMul(front * FRACUNIT, actor->scale));
	fixed16_t z = actor->z + FixedMul(lift * FRACUNIT, actor->scale);
	// Under reversed gravity the offset is measured down from the actor's top, and the missile's
	// own height comes off too because z is its lower edge.
	if (P_ActionFlipped(actor))
		z = actor->z + actor->height - FixedMul(lift * FRACUNIT, actor->scale) - FixedMul(row.height, actor->scale);
	CONS_Debug(DBG_GAMELOGIC, "A_TrapShot: missile no. = %d, front offset = %d, vertical angle = %d, z offset = %d\n",
		type, front, Low(locvar2), lift);
	const fixed16_t speed = FixedMul(row.speed, actor->scale);
	// Flight time to the range in whole tics: 200 units at 20 a tic gives 10. Settling it before
	// the spawn means a zero leaves no missile behind and never reaches the division for momz.
	const int32_t tics = ranged && speed != 0 ? (aim * FRACUNIT) / speed : 0;
	if (ranged && tics == 0)
	{
		CONS_Debug(DBG_GAMELOGIC, "A_TrapShot: range %d is shorter than one tic's flight, no shot\n", aim);
		return;
	}
	mobj_t *missile = P_SpawnMobj(x, y, z, static_cast<mobjtype_t>(type));
	if (!missile)
		return;
	if (P_ActionFlipped(actor))
		missile->flags2 |= MF2_OBJECTFLIP;
	missile->destscale = actor->scale;
	P_SetScale(missile, actor->scale);
	P_ActionPlaySound("A_TrapShot", missile, row.seesound);
	P_SetTarget2(&missile->target, actor);
	const binangle_t a = actor->angle;
	missile->angle = a;
	// Read after the missile has taken the actor's scale, so its speed grows with the actor.
	const fixed16_t v = FixedMul(row.speed, missile->scale);
	if (!ranged)
	{
		const binangle_t climb = FixedAngle((P_ActionFlipped(actor) ? -aim : aim) * FRACUNIT);
		missile->momx = FixedMul(FixedMul(v, P_ActionCos(climb)), P_ActionCos(a));
		missile->momy = FixedMul(FixedMul(v, P_ActionCos(climb)), P_ActionSin(a));
		missile->momz = FixedMul(v, P_ActionSin(climb));
		return;
	}
	missile->momx = FixedMul(v, P_ActionCos(a));
	missile->momy = FixedMul(v, P_ActionSin(a));
	const fixed16_t base = P_ActionFlipped(actor) ? actor->z + actor->height : actor->z;
	// Spreads the height difference over the flight. A missile starting 32 units above the feet
	// with 10 tics to fly sinks 3.2 units a tic and is level with the feet at the chosen range.
	missile->momz = (base - missile->z) / tics;
	P_CheckMissileSpawn(missile);
}
