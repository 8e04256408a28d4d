#include "playsim/p_mobj.h"

#include "core/z_zone.h"
#include "objects/info.h"
#include "world/r_defs.h"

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

std::vector<mobj_t *> p_spawnmobj_calls;

// Stand-in: the real one asks the object type (missiles, thrown and dropped
// items); until the type table exists only the missile flag counts.
bool K_IsMissileOrZudaItem(const mobj_t *mo)
{
	return (mo->flags & MF_MISSILE) != 0;
}

// Stand-in: the real ones follow slopes and 3D floors; until slopes reach
// objects they answer the plane heights of the sector.
fixed16_t P_MobjFloorZ(const mobj_t *, const sector_t *sector, const sector_t *, fixed16_t, fixed16_t,
	const line_t *, bool, bool)
{
	return sector->floorheight;
}

fixed16_t P_MobjCeilingZ(const mobj_t *, const sector_t *sector, const sector_t *, fixed16_t, fixed16_t,
	const line_t *, bool, bool)
{
	return sector->ceilingheight;
}

// Stand-in: the real one sets the object up from its type (state, size,
// flags, health, position links) and runs its spawn behaviour; this one makes
// a bare live object at the place, on the object list, and records it.
mobj_t *P_SpawnMobj(fixed16_t x, fixed16_t y, fixed16_t z, mobjtype_t type)
{
	auto *mo = static_cast<mobj_t *>(Z_Calloc(sizeof(mobj_t), ZT_LEVEL, nullptr));
	mo->thinker.function = P_MobjThinker;
	mo->x = mo->old_x = x;
	mo->y = mo->old_y = y;
	mo->z = mo->old_z = z;
	mo->type = type;
	mo->scale = mo->destscale = mapobjectscale;
	mo->health = 1;
	P_AddThinker(THINK_MOBJ, &mo->thinker);
	p_spawnmobj_calls.push_back(mo);
	return mo;
}

// Stand-in: the real one runs the state's action and follows zero-tic states.
bool P_SetMobjState(mobj_t *mo, int32_t state)
{
	mo->state = &states[state];
	return !P_MobjWasRemoved(mo);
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
