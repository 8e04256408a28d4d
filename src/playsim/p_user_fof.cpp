// The moved zuda against the 3D floors that act on it: blocks it breaks,
// floors it bounces off and quicksand it sinks into. Each looks only when the
// level set-up found such floors.
#include <algorithm>
#include <cstdlib>

#include "playsim/d_player.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "playsim/p_user_local.h"
#include "world/p_floor.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{
fixed16_t TopOf(const ffloor_t *rover, const mobj_t *mo)
{
	return P_GetFFloorTopZAt(rover, mo->x, mo->y);
}

fixed16_t BottomOf(const ffloor_t *rover, const mobj_t *mo)
{
	return P_GetFFloorBottomZAt(rover, mo->x, mo->y);
}

bool Has(const ffloor_t *rover, uint32_t flag)
{
	return (rover->fofflags & FOF_EXISTS) && (rover->fofflags & flag);
}

// A touch or spin block slows what breaks it: from above it halves the fall,
// a touch block hit from the side halves the drive.
void SlowOnBreaking(mobj_t *mo, const ffloor_t *rover)
{
	if (rover->busttype != BT_TOUCH && rover->busttype != BT_SPINBUST)
		return;
	if (mo->z >= TopOf(rover, mo))
		mo->momz /= 2;
	else if (rover->busttype == BT_TOUCH)
	{
		mo->momx /= 2;
		mo->momy /= 2;
	}
}

void BreakBlocks(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!CheckForBustableBlocks || (player->spectator && P_UserGame().netgame))
		return;
	const fixed16_t x = mo->x, y = mo->y;
	P_RelinkAt(mo, FixedWrapAdd(x, mo->momx), FixedWrapAdd(y, mo->momy), mo->z);
	for (msecnode_t *node = mo->touching_sectorlist; node; node = node->m_sectorlist_next)
	{
		sector_t *sector = node->m_sector;
		ffloor_t *rover = sector->ffloors;
		while (rover && !(Has(rover, FOF_BUSTUP) && P_FFloorBustedBy(rover, mo)))
			rover = rover->next;
		if (!rover)
			continue;
		SlowOnBreaking(mo, rover);
		EV_CrumbleChain(nullptr, rover);
		if (rover->bustflags & FB_EXECUTOR)
			P_LinedefExecute(rover->busttag, mo, sector);
		break;
	}
	if (!P_MobjWasRemoved(mo))
		P_RelinkAt(mo, x, y, mo->z);
}

bool Overlaps(const mobj_t *mo, const ffloor_t *rover, fixed16_t z)
{
	return z < TopOf(rover, mo) && z + mo->height > BottomOf(rover, mo);
}

// A bounce off the floor's top or bottom: the momentum seen from the plane
// nearer the object's old bottom turned back by the strength.
void BounceOff(mobj_t *mo, ffloor_t *rover, fixed16_t oldz)
{
	const fixed16_t strength = rover->bouncestrength;
	const bool top = std::llabs(int64_t{oldz} - TopOf(rover, mo)) <= std::llabs(int64_t{oldz} - BottomOf(rover, mo));
	pslope_t *slope = top ? (rover->t_slope ? *rover->t_slope : nullptr) : (rover->b_slope ? *rover->b_slope : nullptr);
	vector3_t momentum{mo->momx, mo->momy, FixedWrapAdd(mo->momz, mo->momz)};
	if (slope)
		P_ReverseQuantizeMomentumToSlope(&momentum, slope);
	fixed16_t momz = -FixedMul(momentum.z, strength) / 2;
	if (std::llabs(momz) < 2 * int64_t{strength})
		return;
	const fixed16_t most = FixedMul(24 * FRACUNIT, mo->scale);
	momentum.z = momz > most ? most : momz < -most ? -most : momz;
	if (slope)
		P_QuantizeMomentumToSlope(&momentum, slope);
	mo->momx = momentum.x;
	mo->momy = momentum.y;
	mo->momz = momentum.z;
}

// A binary map marks its bouncy 3D floors by the control sector's special:
// such a floor bounces with the strength of its control line's length / 100.
void MarkLegacyBouncy(ffloor_t *rover)
{
	if (udmf || !(rover->fofflags & FOF_EXISTS) || !rover->master || !rover->master->frontsector ||
		P_SectorSpecialSection(rover->master->frontsector, 1) != 15)
		return;
	rover->fofflags |= FOF_BOUNCY;
	rover->bouncestrength = FixedHypot(rover->master->dx, rover->master->dy) / 100;
}

bool IsBouncy(ffloor_t *rover, const mobj_t *mo)
{
	MarkLegacyBouncy(rover);
	return Has(rover, FOF_BOUNCY) && Overlaps(mo, rover, mo->z);
}

void Bounce(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!CheckForBouncySector)
		return;
	const fixed16_t x = mo->x, y = mo->y, z = mo->z;
	P_RelinkAt(mo, FixedWrapAdd(x, mo->momx), FixedWrapAdd(y, mo->momy), FixedWrapAdd(z, mo->momz));
	ffloor_t *bouncy = nullptr;
	for (msecnode_t *node = mo->touching_sectorlist; node && !bouncy; node = node->m_sectorlist_next)
		for (ffloor_t *rover = node->m_sector->ffloors; rover && !bouncy; rover = rover->next)
			if (IsBouncy(rover, mo))
				bouncy = rover;
	P_RelinkAt(mo, x, y, z);
	if (!bouncy)
		return;
	if (Overlaps(mo, bouncy, z))
	{
		mo->momx = -FixedMul(mo->momx, bouncy->bouncestrength);
		mo->momy = -FixedMul(mo->momy, bouncy->bouncestrength);
		return;
	}
	BounceOff(mo, bouncy, z);
}

void Sink(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!CheckForQuicksand || mo->momz > 0)
		return;
	const bool flipped = mo->eflags & MFE_VERTICALFLIP;
	for (ffloor_t *rover = mo->subsector->sector->ffloors; rover; rover = rover->next)
	{
		if (!Has(rover, FOF_QUICKSAND) || mo->z > TopOf(rover, mo) || mo->z + mo->height < BottomOf(rover, mo))
			continue;
		// Not past the sector's own floor (ceiling): the sand itself is the
		// floor the object stands on while it sinks.
		const fixed16_t sink = FixedDiv(rover->sinkspeed, 35 * FRACUNIT);
		const sector_t *sector = mo->subsector->sector;
		if (flipped)
			mo->z = std::min(FixedWrapAdd(mo->z, sink), P_GetSectorCeilingZAt(sector, mo->x, mo->y) - mo->height);
		else
			mo->z = std::max(FixedWrapSub(mo->z, sink), P_GetSectorFloorZAt(sector, mo->x, mo->y));
		if (static_cast<int64_t>(mo->momz) * P_MobjFlip(mo) <= 0)
			P_PlayerHitFloor(player, false, mo->roll, mo->pitch);
		mo->momx = FixedMul(mo->momx, rover->friction);
		mo->momy = FixedMul(mo->momy, rover->friction);
	}
}
} // namespace

void P_PlayerSpecialFloors(player_t *player)
{
	BreakBlocks(player);
	if (P_MobjWasRemoved(player->mo))
		return;
	Bounce(player);
	Sink(player);
}
