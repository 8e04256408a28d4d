// Horizontal and vertical movement of objects.
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"

// Stand-in: the real mover slides, bounces, launches off slopes and applies
// friction; this one tries the move once and stops the object when blocked.
void P_XYMovement(mobj_t *mo)
{
	if (!P_TryMove(mo, mo->x + mo->momx, mo->y + mo->momy, true, nullptr) && !P_MobjWasRemoved(mo))
		mo->momx = mo->momy = 0;
}

// Stand-in: as P_XYMovement.
void P_RingXYMovement(mobj_t *mo)
{
	P_XYMovement(mo);
}

// Stand-in: as P_XYMovement.
void P_SceneryXYMovement(mobj_t *mo)
{
	P_XYMovement(mo);
}

// Stand-in: the real movers land, bump, apply gravity and run the type's
// reactions; this one adds the vertical momentum and keeps the object between
// its floor and ceiling.
static void MoveBetweenPlanes(mobj_t *mo)
{
	mo->z += mo->momz;
	if (mo->z < mo->floorz)
	{
		mo->z = mo->floorz;
		mo->momz = 0;
	}
	else if (mo->z + mo->height > mo->ceilingz)
	{
		mo->z = mo->ceilingz - mo->height;
		mo->momz = 0;
	}
}

bool P_ZMovement(mobj_t *mo)
{
	MoveBetweenPlanes(mo);
	return true;
}

void P_PlayerZMovement(mobj_t *mo)
{
	if (mo->player)
		MoveBetweenPlanes(mo);
}

bool P_SceneryZMovement(mobj_t *mo)
{
	MoveBetweenPlanes(mo);
	return true;
}

void P_RingZMovement(mobj_t *mo)
{
	MoveBetweenPlanes(mo);
}

// Stand-in: water does not exist for objects yet.
void P_MobjCheckWater(mobj_t *) {}

// Stand-in: players carry no loop orbit yet.
bool P_PlayerOrbit(player_t *)
{
	return false;
}
