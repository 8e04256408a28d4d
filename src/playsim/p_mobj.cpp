/*
 * Pushes and places map objects, frees precipitation drops, resets level-wide object state and
 * finds objects by thing ID. Thrusts split a length along an angle through the fine sine and
 * cosine tables; both placement functions go through P_TeleportMove. Thing IDs hang in TID_Hash on
 * chains threaded through the objects themselves, so an object has to leave its chain before its
 * ID changes. The reset functions clear globals without touching the objects they pointed at.
 */
#include "playsim/p_mobj.h"

#include <algorithm>
#include <iterator>

#include "core/z_zone.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "world/r_geometry.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

int32_t curWeather = 0;
uint8_t globalweather = 0;

fixed16_t mapobjectscale = FRACUNIT;

fixed16_t P_ReturnThrustX(const mobj_t *, binangle_t angle, fixed16_t move)
{
	return FixedMul(move, finecosine[angle >> ANGLETOFINESHIFT]);
}

fixed16_t P_ReturnThrustY(const mobj_t *, binangle_t angle, fixed16_t move)
{
	return FixedMul(move, finesine[angle >> ANGLETOFINESHIFT]);
}

void P_Thrust(mobj_t *mo, binangle_t angle, fixed16_t move)
{
	const uint32_t fine = angle >> ANGLETOFINESHIFT;
	mo->momx = FixedWrapAdd(mo->momx, FixedMul(move, finecosine[fine]));
	mo->momy = FixedWrapAdd(mo->momy, FixedMul(move, finesine[fine]));
}

void P_InstaThrust(mobj_t *mo, binangle_t angle, fixed16_t move)
{
	const uint32_t fine = angle >> ANGLETOFINESHIFT;
	mo->momx = FixedMul(move, finecosine[fine]);
	mo->momy = FixedMul(move, finesine[fine]);
}

void P_SetObjectMomZ(mobj_t *mo, fixed16_t value, bool relative)
{
	// Positive is away from the object's own floor: 8 units on a flipped object at half scale
	// become -4.
	if (mo->eflags & MFE_VERTICALFLIP)
		value = -value;
	if (mo->scale != FRACUNIT)
		value = FixedMul(mo->scale, value);
	mo->momz = relative ? FixedWrapAdd(mo->momz, value) : value;
}

bool P_MoveOrigin(mobj_t *mo, fixed16_t x, fixed16_t y, fixed16_t z)
{
	P_TeleportMove(mo, x, y, z);
	return true;
}

bool P_SetOrigin(mobj_t *mobj, fixed16_t x, fixed16_t y, fixed16_t z)
{
	P_TeleportMove(mobj, x, y, z);
	// The move can remove the object, so its fields are written only after this test. The result
	// is true even then.
	if (P_MobjWasRemoved(mobj))
		return true;
	mobj->old_x = mobj->old_x2 = x;
	mobj->old_y = mobj->old_y2 = y;
	mobj->old_z = mobj->old_z2 = z;
	return true;
}

// ------------------------------------------------------------------ precipitation

void P_NullPrecipThinker(thinker_t *) {}

void P_FreePrecipMobj(precipobj_t *mobj)
{
	P_UnsetPrecipThingPosition(mobj);
	// Unlinking leaves the drop's sector nodes in this list for a relink to reuse; none follows
	// here, so they are freed before the drop itself.
	precipsector_list = P_DelPrecipSeclist(precipsector_list);
	P_UnlinkThinker(&mobj->thinker); // frees it too
}

// ------------------------------------------------------------------ level-wide object state

mobj_t *waypointcap = nullptr;
mobj_t *skyboxviewpnts[NUMSKYBOXPOINTS];
mobj_t *skyboxcenterpnts[NUMSKYBOXPOINTS];
uint16_t bossdisabled = 0;

void P_ResetMapPoints()
{
	waypointcap = nullptr;
	std::fill(std::begin(skyboxviewpnts), std::end(skyboxviewpnts), nullptr);
	std::fill(std::begin(skyboxcenterpnts), std::end(skyboxcenterpnts), nullptr);
}

void P_ResetMapObjectSettings()
{
	mapobjectscale = FRACUNIT;
	globalweather = 0;
	curWeather = 0;
	bossdisabled = 0;
}

bool P_CheckSolidLava(const mobj_t *mobj, const ffloor_t *rover)
{
	return mobj && mobj->player && (rover->fofflags & FOF_SWIMMABLE) && sectors[rover->secnum].damagetype == SD_LAVA;
}

// ------------------------------------------------------------------ thing IDs

mobj_t *TID_Hash[NUM_TID_HASH];

namespace
{
mobj_t **TIDBucket(int16_t tid)
{
	// The unsigned cast keeps the index in range: -1 becomes 65535, bucket 35, where a signed
	// remainder would be -1.
	return &TID_Hash[static_cast<uint16_t>(tid) % NUM_TID_HASH];
}
} // namespace

void P_InitTIDHash()
{
	std::fill(std::begin(TID_Hash), std::end(TID_Hash), nullptr);
}

void P_ResetLevelObjects()
{
	std::fill(std::begin(TID_Hash), std::end(TID_Hash), nullptr);
	P_ResetSecnodes();
	P_ResetCachedActions();
}

void P_AddThingTID(mobj_t *mo)
{
	if (mo->tid < 1)
	{
		mo->tid = 0;
		mo->tidnext = nullptr;
		mo->tidprev = nullptr;
		return;
	}
	mobj_t **bucket = TIDBucket(mo->tid);
	mo->tidnext = *bucket;
	mo->tidprev = bucket;
	if (*bucket)
		(*bucket)->tidprev = &mo->tidnext;
	*bucket = mo;
}

void P_RemoveThingTID(mobj_t *mo)
{
	// tidprev addresses whichever pointer leads here, the bucket or the previous object's tidnext,
	// so the chain's head needs no special case.
	if (mo->tid != 0 && mo->tidprev)
	{
		*mo->tidprev = mo->tidnext;
		if (mo->tidnext)
			mo->tidnext->tidprev = mo->tidprev;
		mo->tidnext = nullptr;
		mo->tidprev = nullptr;
	}
	mo->tid = 0;
}

void P_SetThingTID(mobj_t *mo, int16_t tid)
{
	P_RemoveThingTID(mo);
	if (P_MobjWasRemoved(mo))
		return;
	mo->tid = tid;
	P_AddThingTID(mo);
}

mobj_t *P_FindMobjFromTID(int16_t tid, mobj_t *previous, mobj_t *activator)
{
	if (tid == 0)
		return previous ? nullptr : activator;
	if (tid < 0)
	{
		// -1 gives index 0. The negation is done in int32_t, so even -32768 cannot overflow.
		const int32_t playernum = -tid - 1;
		if (previous || playernum >= MAXPLAYERS || !playeringame[playernum] || players[playernum].spectator)
			return nullptr;
		return players[playernum].mo;
	}
	// Different IDs can share a chain, hence the comparison. Unlinking previous clears its tidnext
	// and would end the search early, so fetch the next match before removing one.
	for (mobj_t *mo = previous ? previous->tidnext : *TIDBucket(tid); mo; mo = mo->tidnext)
		if (mo->tid == tid)
			return mo;
	return nullptr;
}
