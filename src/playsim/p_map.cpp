#include "playsim/p_map.h"

#include <cstdlib>

#include "render/r_main.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

// Stand-in: objects do not collide with the map yet, so every object fits;
// the real one moves, crushes or reports the objects touching the sector.
bool P_CheckSector(sector_t *, bool)
{
	return false;
}

fixed16_t P_FloorzAtPos(fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t height)
{
	const sector_t *sector = R_PointInSubsector(x, y)->sector;
	fixed16_t floorz = sector->floorheight;
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
	{
		if (!(rover->fofflags & FOF_EXISTS) || !(rover->fofflags & FOF_SOLID))
			continue;
		const fixed16_t top = P_GetFFloorTopZAt(rover, x, y);
		const fixed16_t bottom = P_GetFFloorBottomZAt(rover, x, y);
		// A slab nearer the body's feet than its head lies below it.
		const int64_t mid = bottom + (static_cast<int64_t>(top) - bottom) / 2;
		const int64_t below = std::llabs(z - mid), above = std::llabs(static_cast<int64_t>(z) + height - mid);
		if (below < above && top > floorz)
			floorz = top;
	}
	return floorz;
}
