#include "playsim/p_mobj.h"

#include <algorithm>
#include <iterator>

#include "core/calltrace.h"
#include "core/z_zone.h"
#include "objects/info.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "render/r_main.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{
constexpr precipprops_t kBuiltinPrecip[PRECIP_FIRSTFREESLOT] = {
	{"NONE", MT_NULL, 0},
	{"RAIN", MT_RAIN, 0},
	{"SNOW", MT_SNOWFLAKE, 0},
	{"BLIZZARD", MT_BLIZZARDSNOW, 0},
	{"STORM", MT_RAIN, PRECIPFX_THUNDER | PRECIPFX_LIGHTNING},
	{"STORM_NORAIN", MT_NULL, PRECIPFX_THUNDER | PRECIPFX_LIGHTNING},
	{"STORM_NOSTRIKES", MT_RAIN, PRECIPFX_THUNDER},
};
} // namespace

precipprops_t precipprops[MAXPRECIP] = {
	kBuiltinPrecip[0],
	kBuiltinPrecip[1],
	kBuiltinPrecip[2],
	kBuiltinPrecip[3],
	kBuiltinPrecip[4],
	kBuiltinPrecip[5],
	kBuiltinPrecip[6],
};
int32_t curWeather = 0;
uint8_t globalweather = 0;
int32_t precip_freeslot = PRECIP_FIRSTFREESLOT;

void P_ResetPrecipTypes()
{
	std::copy(std::begin(kBuiltinPrecip), std::end(kBuiltinPrecip), precipprops);
	std::fill(precipprops + PRECIP_FIRSTFREESLOT, std::end(precipprops), precipprops_t{});
	precip_freeslot = PRECIP_FIRSTFREESLOT;
}
fixed16_t mapobjectscale = FRACUNIT;

// Stand-in: the real think routine runs the object's tic (momentum, state,
// behaviours); until objects exist it marks the object as alive and ends the
// tic's push, so scrollers and pushers may move it again.
void P_MobjThinker(thinker_t *thinker)
{
	reinterpret_cast<mobj_t *>(thinker)->eflags &= static_cast<uint16_t>(~MFE_PUSHED);
}

void P_Thrust(mobj_t *mo, binangle_t angle, fixed16_t move)
{
	const uint32_t fine = angle >> ANGLETOFINESHIFT;
	mo->momx = FixedWrapAdd(mo->momx, FixedMul(move, finecosine[fine]));
	mo->momy = FixedWrapAdd(mo->momy, FixedMul(move, finesine[fine]));
}

namespace
{
fixed16_t standInGravity = -FRACUNIT / 2;
std::vector<pitchroll_record_t> pitchRollRecords;
} // namespace

// Stand-in: the real gravity comes from the level, the sector, the object's
// type, its scale and its water state; this one is a settable value, turned
// over for objects under reversed gravity.
fixed16_t P_GetMobjGravity(const mobj_t *mo)
{
	return P_MobjFlip(mo) == 1 ? standInGravity : FixedWrapSub(0, standInGravity);
}

void P_SetMobjGravityStandIn(fixed16_t gravity)
{
	standInGravity = gravity;
}

// Stand-in: the real one sets pitch and roll so that the object lies in the
// slope's plane; until objects are drawn tilted this one records the call.
void P_SetPitchRollFromSlope(mobj_t *mo, const pslope_t *slope)
{
	pitchRollRecords.push_back({mo, slope});
}

const pitchroll_record_t *P_PitchRollRecords(std::size_t *count)
{
	*count = pitchRollRecords.size();
	return pitchRollRecords.data();
}

void P_ClearPitchRollRecords()
{
	pitchRollRecords.clear();
}

std::size_t precipRecalcCalls = 0;

// Stand-in: precipitation drops do not exist yet; the real one recomputes the
// fall range of every drop in the sector. This one counts the calls.
void P_RecalcPrecipInSector(sector_t *)
{
	precipRecalcCalls++;
}

// Stand-in: the real one asks the object type (missiles, thrown and dropped
// items); until the type table exists only the missile flag counts.
bool K_IsMissileOrZudaItem(const mobj_t *mo)
{
	return (mo->flags & MF_MISSILE) != 0;
}

// Stand-in: the real one also rescales the radius and height.
void P_SetScale(mobj_t *mo, fixed16_t scale)
{
	mo->scale = scale;
}

// Stand-in: the real one relinks the object into its sector and blockmap
// lists and checks its new position.
bool P_MoveOrigin(mobj_t *mo, fixed16_t x, fixed16_t y, fixed16_t z)
{
	mo->x = x;
	mo->y = y;
	mo->z = z;
	return true;
}

// ------------------------------------------------------------------ stand-ins of the object layer

mobj_t *P_SpawnMobj(fixed16_t x, fixed16_t y, fixed16_t z, mobjtype_t type)
{
	auto *mobj = static_cast<mobj_t *>(Z_Calloc(sizeof(mobj_t), ZT_LEVEL, nullptr));
	mobjinfo_t *info = &mobjinfo[type];
	mobj->type = type;
	mobj->info = info;
	mobj->x = mobj->old_x = x;
	mobj->y = mobj->old_y = y;
	mobj->z = mobj->old_z = z;
	mobj->radius = info->radius;
	mobj->height = info->height;
	mobj->flags = static_cast<uint32_t>(info->flags);
	mobj->health = info->spawnhealth;
	mobj->scale = mobj->destscale = FRACUNIT;
	mobj->friction = 0xF500;
	mobj->movefactor = FRACUNIT;
	mobj->thinker.function = P_MobjThinker;
	P_AddThinker(THINK_MOBJ, &mobj->thinker);
	P_SetThingPosition(mobj);
	return mobj;
}

void P_RemoveMobj(mobj_t *mobj)
{
	if (P_MobjWasRemoved(mobj))
		return;
	P_RemoveThingTID(mobj);
	P_UnsetThingPosition(mobj);
	if (!(mobj->flags & MF_NOSECTOR))
		sector_list = P_DelSeclist(sector_list);
	P_RemoveThinker(&mobj->thinker);
}

void P_TouchSpecialThing(mobj_t *special, mobj_t *toucher, bool)
{
	if (special->type != MT_RING || !toucher || !toucher->player)
		return;
	toucher->player->rings++;
	P_RemoveMobj(special);
}

void P_SetOrigin(mobj_t *mobj, fixed16_t x, fixed16_t y, fixed16_t z)
{
	P_UnsetThingPosition(mobj);
	mobj->x = mobj->old_x = mobj->old_x2 = x;
	mobj->y = mobj->old_y = mobj->old_y2 = y;
	mobj->z = mobj->old_z = mobj->old_z2 = z;
	P_SetThingPosition(mobj);
}

fixed16_t P_MobjFloorZ(const mobj_t *, const sector_t *sector, const sector_t *, fixed16_t x, fixed16_t y,
	const line_t *, bool, bool)
{
	return P_GetSectorFloorZAt(sector, x, y);
}

fixed16_t P_MobjCeilingZ(const mobj_t *, const sector_t *sector, const sector_t *, fixed16_t x, fixed16_t y,
	const line_t *, bool, bool)
{
	return P_GetSectorCeilingZAt(sector, x, y);
}

// Stand-in: the real one spawns the map thing's object; this one only notes the call.
mobj_t *P_SpawnMapThing(mapthing_t *)
{
	CallTrace_Note("P_SpawnMapThing");
	return nullptr;
}

// Stand-in: the real one spawns the ring and item pattern of a map thing; this one only notes the call.
void P_SpawnItemPattern(mapthing_t *)
{
	CallTrace_Note("P_SpawnItemPattern");
}

// Stand-in: the real one spawns a hoop; this one only notes the call.
void P_SpawnHoop(mapthing_t *)
{
	CallTrace_Note("P_SpawnHoop");
}

// Stand-in: the real one spawns the items along a line between two map things; this one only notes the call.
void P_SpawnItemLine(mapthing_t *, mapthing_t *)
{
	CallTrace_Note("P_SpawnItemLine");
}

// Stand-in: the real one empties the cached-action list; this one only notes the call.
void P_InitCachedActions()
{
	CallTrace_Note("P_InitCachedActions");
}

// Stand-in: the real one runs the cached actions; this one only notes the call.
void P_RunCachedActions()
{
	CallTrace_Note("P_RunCachedActions");
}

// ------------------------------------------------------------------ precipitation

void P_NullPrecipThinker(thinker_t *) {}

// Stand-in: the real one spawns drops of curWeather over the whole map; until
// drops are drawn and moved this one only notes the call.
void P_SpawnPrecipitation()
{
	CallTrace_Note("P_SpawnPrecipitation");
}

void P_FreePrecipMobj(precipobj_t *mobj)
{
	P_UnsetPrecipThingPosition(mobj);
	precipsector_list = P_DelPrecipSeclist(precipsector_list);
	P_UnlinkThinker(&mobj->thinker); // frees it too
}

// Stand-in: the real one finds the floor and ceiling the drop falls between,
// water and 3D floors included; this one notes the drop.
void P_CalculatePrecipFloor(precipobj_t *mobj)
{
	CallTrace_Note("P_CalculatePrecipFloor", "%p", static_cast<void *>(mobj));
}

// ------------------------------------------------------------------ level-wide object state

mobj_t *waypointcap = nullptr;
mobj_t *skyboxviewpnts[NUMSKYBOXPOINTS];
mobj_t *skyboxcenterpnts[NUMSKYBOXPOINTS];
uint16_t bossdisabled = 0;

bool P_CheckSolidLava(const mobj_t *mobj, const ffloor_t *rover)
{
	return mobj && mobj->player && (rover->fofflags & FOF_SWIMMABLE) && sectors[rover->secnum].damagetype == SD_LAVA;
}

// Stand-in: running on water needs the object's speed, travel direction and
// slopes, which come with object movement; until then only lava carries.
bool P_CheckSolidFFloorSurface(const mobj_t *mobj, const ffloor_t *rover)
{
	return P_CheckSolidLava(mobj, rover);
}

// Stand-in: the real one refuses objects whose gravity is fixed by their type
// or their current ride; until those exist every live object may change.
bool P_MobjCanChangeFlip(const mobj_t *mo)
{
	return !P_MobjWasRemoved(mo);
}

// ------------------------------------------------------------------ thing IDs

mobj_t *TID_Hash[NUM_TID_HASH];

namespace
{
mobj_t **TIDBucket(int16_t tid)
{
	return &TID_Hash[static_cast<uint16_t>(tid) % NUM_TID_HASH];
}
} // namespace

void P_InitTIDHash()
{
	CallTrace_Note("P_InitTIDHash"); // the level start's trace names this step
	std::fill(std::begin(TID_Hash), std::end(TID_Hash), nullptr);
}

void P_ForgetLevelObjects()
{
	std::fill(std::begin(TID_Hash), std::end(TID_Hash), nullptr);
	P_ForgetSecnodes();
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
		const int32_t playernum = -tid - 1;
		if (previous || playernum >= MAXPLAYERS || !playeringame[playernum] || players[playernum].spectator)
			return nullptr;
		return players[playernum].mo;
	}
	for (mobj_t *mo = previous ? previous->tidnext : *TIDBucket(tid); mo; mo = mo->tidnext)
		if (mo->tid == tid)
			return mo;
	return nullptr;
}
