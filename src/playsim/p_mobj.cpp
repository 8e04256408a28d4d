#include "playsim/p_mobj.h"

// Stand-in: the built-in kinds' object types (rain, snowflake, blizzard snow)
// come with the object-type table's rows; until then they spawn nothing.
precipprops_t precipprops[MAXPRECIP] = {
	{"NONE", 0, 0},
	{"RAIN", 0, 0},
	{"SNOW", 0, 0},
	{"BLIZZARD", 0, 0},
	{"STORM", 0, PRECIPFX_THUNDER | PRECIPFX_LIGHTNING},
	{"STORM_NORAIN", 0, PRECIPFX_THUNDER | PRECIPFX_LIGHTNING},
	{"STORM_NOSTRIKES", 0, PRECIPFX_THUNDER},
};
int32_t precip_freeslot = PRECIP_FIRSTFREESLOT;
fixed16_t mapobjectscale = FRACUNIT;

// Stand-in: the real think routine runs the object's tic (momentum, state,
// behaviours); until objects exist it only marks the object as alive.
void P_MobjThinker(thinker_t *)
{
}

#include <vector>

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
