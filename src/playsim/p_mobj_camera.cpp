// The camera thinker: moves a chase camera by the momentum the chase code gave
// it, keeps it out of walls, and picks the screen effect of the views that
// show its player (water, heat haze, the encore mirror); and the screen effect
// of a view from the player's own eyes (those and reversed gravity).
#include <algorithm>
#include <iterator>

#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_sight.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "world/r_geometry.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/taglist.h"
#include "world/r_defs.h"

int32_t postimgtype[NUMLOCALVIEWS];

void P_ResetPostImages()
{
	std::fill(std::begin(postimgtype), std::end(postimgtype), 0);
}

namespace
{
constexpr int32_t kPostImgWater = 1, kPostImgFlip = 3, kPostImgHeat = 4, kPostImgMirror = 5;
constexpr int16_t kHeatWaveLine = 13;

bool Inside(const ffloor_t *rover, fixed16_t x, fixed16_t y, fixed16_t z)
{
	return z > P_GetFFloorBottomZAt(rover, x, y) && z < P_GetFFloorTopZAt(rover, x, y);
}

// Inside swimmable water that does not block (blocking: the 3D-floor flag of the viewer's kind).
bool InWater(const sector_t *sector, fixed16_t x, fixed16_t y, fixed16_t z, uint32_t blocking)
{
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
		if ((rover->fofflags & FOF_EXISTS) && (rover->fofflags & FOF_SWIMMABLE) && !(rover->fofflags & blocking) &&
			Inside(rover, x, y, z))
			return true;
	return false;
}

bool HeatAt(const sector_t *sector, fixed16_t x, fixed16_t y, fixed16_t z)
{
	if (sector->flags & MSF_HEATWAVE)
		return true;
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
	{
		if (!(rover->fofflags & FOF_EXISTS) || !rover->master || !rover->master->frontsector)
			continue;
		if ((rover->master->frontsector->flags & MSF_HEATWAVE) && Inside(rover, x, y, z))
			return true;
	}
	return false;
}

// One of the tags has a heat-wave line.
bool HeatTagged(const tagset_t &tags)
{
	for (uint16_t i = 0; i < tags.count; i++)
		if (P_FindSpecialLineFromTag(kHeatWaveLine, tags.tags[i], -1) != -1)
			return true;
	return false;
}

// The eye's heat: its sector's tags, or those of the control sector of a 3D floor around the eye.
bool EyeInHeat(const sector_t *sector, fixed16_t x, fixed16_t y, fixed16_t z)
{
	if (HeatTagged(sector->taglist))
		return true;
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
	{
		if (!(rover->fofflags & FOF_EXISTS) || !rover->master || !rover->master->frontsector)
			continue;
		if (z >= P_GetFFloorBottomZAt(rover, x, y) && z <= P_GetFFloorTopZAt(rover, x, y) &&
			HeatTagged(rover->master->frontsector->taglist))
			return true;
	}
	return false;
}

// A stand-in object at the camera's spot for the sight check.
bool PlayerSeesCamera(player_t *player, const camera_t *thiscam)
{
	mobj_t spot{};
	spot.thinker.function = P_MobjThinker; // taken for a live object, not a removed one
	spot.x = thiscam->x;
	spot.y = thiscam->y;
	spot.z = thiscam->z;
	spot.height = thiscam->height;
	spot.subsector = thiscam->subsector;
	return P_CheckSight(player->mo, &spot);
}

// A failed move: slide, or put the camera back behind its player. True when
// the camera is done for this tic.
bool Unstick(player_t *player, camera_t *thiscam, bool resetcalled)
{
	if ((player->pflags & PF_NOCONTEST) && user_hooks.game && user_hooks.game().circuit)
		player->karthud[khud_TIMEOVERCAM] = 71;
	if (resetcalled)
	{
		P_SlideCameraMove(thiscam);
		return true;
	}
	const bool seen = (player->mo->flags & MF_NOCLIP) || leveltime < introtime || PlayerSeesCamera(player, thiscam);
	if (!seen)
	{
		P_ResetCamera(player, thiscam);
		return false;
	}
	const fixed16_t momx = thiscam->momx, momy = thiscam->momy;
	P_SlideCameraMove(thiscam);
	if (thiscam->momx == momx && thiscam->momy == momy)
	{
		P_ResetCamera(player, thiscam);
		return true;
	}
	return false;
}
} // namespace

bool P_CameraCheckHeat(const camera_t *thiscam)
{
	if (!thiscam->subsector || !thiscam->subsector->sector)
		return false;
	return HeatAt(thiscam->subsector->sector, thiscam->x, thiscam->y, thiscam->z + thiscam->height / 2);
}

void P_CalcChasePostImg(player_t *player, camera_t *thiscam)
{
	if (!thiscam->subsector || !thiscam->subsector->sector)
		return;
	int32_t effect = 0;
	if (user_hooks.game && user_hooks.game().encore)
		effect = kPostImgMirror;
	else
	{
		const sector_t *sector = thiscam->subsector->sector;
		fixed16_t x = thiscam->x, y = thiscam->y, z = thiscam->z + thiscam->height / 2;
		const mobj_t *away = player->awayviewtics ? player->awayviewmobj : nullptr;
		if (away && !P_MobjWasRemoved(away) && away->subsector)
		{
			x = away->x;
			y = away->y;
			z = away->z;
			sector = away->subsector->sector;
		}
		if (InWater(sector, x, y, z, FOF_BLOCKOTHERS))
			effect = kPostImgWater;
		else if (HeatAt(sector, x, y, z))
			effect = kPostImgHeat;
		else
			return;
	}
	const int32_t views = user_hooks.views ? user_hooks.views() : 1;
	for (int32_t view = 0; view < views && view < NUMLOCALVIEWS; view++)
	{
		const int32_t shown = user_hooks.view_player ? user_hooks.view_player(view) : view;
		if (shown >= 0 && shown < MAXPLAYERS && &players[shown] == player)
			postimgtype[view] = effect;
	}
}

int32_t P_EyePostImg(const player_t *player)
{
	const mobj_t *mo = player->mo;
	const mobj_t *away = player->awayviewtics ? player->awayviewmobj : nullptr;
	const bool awayview = away && !P_MobjWasRemoved(away);
	const mobj_t *eye = awayview ? away : mo;
	if (!eye || !eye->subsector || !eye->subsector->sector)
		return 0;
	const sector_t *sector = eye->subsector->sector;
	const fixed16_t z = awayview ? away->z : player->viewz;
	int32_t effect = 0;
	if (EyeInHeat(sector, eye->x, eye->y, z))
		effect = kPostImgHeat;
	if (InWater(sector, eye->x, eye->y, z, FOF_BLOCKPLAYER))
		effect = kPostImgWater;
	if (mo && (mo->eflags & MFE_VERTICALFLIP))
		effect = kPostImgFlip;
	if (user_hooks.game && user_hooks.game().encore)
		effect = kPostImgMirror;
	return effect;
}

bool P_CameraThinker(player_t *player, camera_t *thiscam, bool resetcalled)
{
	P_CalcChasePostImg(player, thiscam);
	if (thiscam->momx || thiscam->momy)
	{
		if (!P_TryCameraMove(thiscam->x + thiscam->momx, thiscam->y + thiscam->momy, thiscam) &&
			Unstick(player, thiscam, resetcalled))
			return true;
		thiscam->floorz = g_tm.floorz;
		thiscam->ceilingz = g_tm.ceilingz;
	}
	thiscam->subsector = R_PointInSubsector(thiscam->x, thiscam->y);
	if (thiscam->momz || thiscam->pmomz)
		thiscam->z += thiscam->momz + thiscam->pmomz;
	const fixed16_t room = thiscam->ceilingz - thiscam->z;
	if (room >= 0 && room < thiscam->height)
	{
		thiscam->floorz = thiscam->z;
		thiscam->ceilingz = thiscam->z + thiscam->height;
	}
	return false;
}
