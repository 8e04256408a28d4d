// Sector neighbour queries: plane heights and light levels across a sector's lines.
#include <algorithm>

#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{

// The sector across line from sector, or null for a one-sided line or one
// with sector on both sides.
const sector_t *Neighbour(const line_t *line, const sector_t *sector)
{
	// A one-sided line has a null back sector, which differs from sector and so comes back as null
	// through the last return.
	if (line->frontsector != sector)
		return line->frontsector;
	return line->backsector != sector ? line->backsector : nullptr;
}

// A neighbour that shares several lines with sector is visited once for each of them, so visitors
// must give the same result for repeats.
template <typename Visit>
void ForEachNeighbour(const sector_t *sector, Visit visit)
{
	for (std::size_t i = 0; i < sector->linecount; i++)
		if (const sector_t *other = Neighbour(sector->lines[i], sector))
			visit(*other);
}

} // namespace

// Starts from the sector's own floor, so the result is never above it.
fixed16_t P_FindLowestFloorSurrounding(const sector_t *sector)
{
	fixed16_t floor = sector->floorheight;
	ForEachNeighbour(sector, [&](const sector_t &other) { floor = std::min(floor, other.floorheight); });
	return floor;
}

// Gives -500 units only when there are no neighbours. The found flag lets a lone neighbour at -600
// win over that default.
fixed16_t P_FindHighestFloorSurrounding(const sector_t *sector)
{
	fixed16_t floor = -500 * FRACUNIT;
	bool found = false;
	ForEachNeighbour(sector, [&](const sector_t &other) {
		floor = found ? std::max(floor, other.floorheight) : other.floorheight;
		found = true;
	});
	return floor;
}

// Looks strictly above height: with neighbours at 0, 64 and 128 and height 0 the answer is 64.
// When none is higher, height itself comes back.
fixed16_t P_FindNextHighestFloor(const sector_t *sector, fixed16_t height)
{
	fixed16_t next = height;
	bool found = false;
	ForEachNeighbour(sector, [&](const sector_t &other) {
		if (other.floorheight > height && (!found || other.floorheight < next))
		{
			next = other.floorheight;
			found = true;
		}
	});
	return next;
}

// Mirror of P_FindNextHighestFloor: the nearest floor strictly below height, or height when there
// is none.
fixed16_t P_FindNextLowestFloor(const sector_t *sector, fixed16_t height)
{
	fixed16_t next = height;
	bool found = false;
	ForEachNeighbour(sector, [&](const sector_t &other) {
		if (other.floorheight < height && (!found || other.floorheight > next))
		{
			next = other.floorheight;
			found = true;
		}
	});
	return next;
}

// The sector's own ceiling is not considered; without neighbours the result is 32000 units.
fixed16_t P_FindLowestCeilingSurrounding(const sector_t *sector)
{
	fixed16_t ceiling = 32000 * FRACUNIT;
	bool found = false;
	ForEachNeighbour(sector, [&](const sector_t &other) {
		ceiling = found ? std::min(ceiling, other.ceilingheight) : other.ceilingheight;
		found = true;
	});
	return ceiling;
}

// Returns 0 without neighbours, yet a lone neighbour at -64 gives -64.
fixed16_t P_FindHighestCeilingSurrounding(const sector_t *sector)
{
	fixed16_t ceiling = 0;
	bool found = false;
	ForEachNeighbour(sector, [&](const sector_t &other) {
		ceiling = found ? std::max(ceiling, other.ceilingheight) : other.ceilingheight;
		found = true;
	});
	return ceiling;
}

// Never above max, which is also the answer when there are no neighbours.
int16_t P_FindMinSurroundingLight(const sector_t *sector, int16_t max)
{
	int16_t light = max;
	ForEachNeighbour(sector, [&](const sector_t &other) { light = std::min(light, other.lightlevel); });
	return light;
}
