// Floor movers: the one routine through which every mover changes a plane.
#include "world/p_floor.h"

#include <algorithm>

#include "playsim/p_map.h"
#include "world/r_defs.h"

result_e T_MovePlane(sector_t *sector, fixed16_t speed, fixed16_t dest, bool crush, bool ceiling, int32_t direction)
{
	sector->moved = 1;
	if (direction != 1 && direction != -1)
		return MOVEPLANE_OK;
	fixed16_t &plane = ceiling ? sector->ceilingheight : sector->floorheight;
	const fixed16_t old = plane;
	// Moving away from the other plane only a sector with attachments undoes a misfit.
	const bool away = ceiling ? direction == 1 : direction == -1;
	if (!away)
		dest = ceiling ? std::max(dest, sector->floorheight) : std::min(dest, sector->ceilingheight);

	const int64_t next = static_cast<int64_t>(old) + static_cast<int64_t>(speed) * direction;
	const bool passes = direction == -1 ? next < dest : next > dest;
	plane = passes ? dest : static_cast<fixed16_t>(next);
	if (P_CheckSector(sector, crush) && (!away || sector->attached))
	{
		plane = old;
		P_CheckSector(sector, crush);
		return passes ? MOVEPLANE_PASTDEST : MOVEPLANE_BLOCKED;
	}
	return passes ? MOVEPLANE_PASTDEST : MOVEPLANE_OK;
}
