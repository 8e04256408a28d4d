// Sliding along and bouncing off the wall that stopped a move.
#include <algorithm>

#include "console/console.h"
#include "console/cvar_table.h"
#include "math/tables.h"
#include "info/info.h"
#include "playsim/p_map_local.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "world/r_geometry.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{

// Answers a move that a wall has stopped, with a slide or a bounce. P_BounceMove sends spectators
// to P_SlideMove, other players to BouncePlayer and the remaining objects to BounceOther, and both
// bounces can fall back to the slide. The blocking line and its normal arrive in the
// trymoveresult_t. Each path changes the momentum first and then moves with P_TryMove, which may
// remove the object, so removal is tested before the object is used again.
mobj_t *slidemo;
line_t *bestslideline;
fixed16_t tmxmove, tmymove;

} // namespace

void p_map_local::ResetSlideMove()
{
	slidemo = nullptr;
	bestslideline = nullptr;
	tmxmove = tmymove = 0;
}

namespace
{

constexpr fixed16_t kBounceKeep = 0xA000; // 0.625
constexpr uint8_t SD_LAVA = 2;
constexpr uint32_t FF_ADD = 0x1000, RF_ALWAYSONTOP = 0x800;
constexpr uint16_t SKINCOLOR_RED = 22;

fixed16_t FineCos(binangle_t a)
{
	return finecosine[a >> ANGLETOFINESHIFT];
}
fixed16_t FineSin(binangle_t a)
{
	return finesine[a >> ANGLETOFINESHIFT];
}

// A player touching a wall with swimmable lava behind it, overlapping its
// height span there, takes one hit.
void HurtByLavaBehind(mobj_t *mo, line_t *line)
{
	if (!mo->player || !line->backsector || !line->frontsector)
		return;
	// The sector across the line from the object: side 0 is the front, so the back sector lies
	// beyond it.
	sector_t *far = P_PointOnLineSide(mo->x, mo->y, line) == 0 ? line->backsector : line->frontsector;
	const bool flipped = mo->eflags & MFE_VERTICALFLIP;
	const fixed16_t low = flipped ? mo->z - mo->height : mo->z;
	const fixed16_t high = flipped ? mo->z : mo->z + mo->height;
	for (ffloor_t *rover = far->ffloors; rover; rover = rover->next)
	{
		if (!(rover->fofflags & FOF_EXISTS) || !(rover->fofflags & FOF_SWIMMABLE))
			continue;
		if (rover->secnum >= numsectors || sectors[rover->secnum].damagetype != SD_LAVA)
			continue;
		if (P_GetFFloorTopZAt(rover, mo->x, mo->y) < low || P_GetFFloorBottomZAt(rover, mo->x, mo->y) > high)
			continue;
		P_DamageMobj(mo, nullptr, nullptr, 1, DMG_NORMAL);
		return;
	}
}

// One axis of what is left, at most step in size.
fixed16_t TakeStep(fixed16_t *left, fixed16_t step)
{
	// Keeps the sign of what is left: with a step of 48, a remainder of 150 gives 48, 48, 48 and
	// 6, then 0.
	const fixed16_t part = std::clamp(*left, -step, step);
	*left -= part;
	return part;
}

void ShowGremlin(mobj_t *mo)
{
	mobj_t *mark = P_SpawnMobj(mo->x, mo->y, mo->z, MT_THOK);
	// The mark may be gone as soon as it is spawned, so it is tested before it is dressed.
	if (!P_MobjWasRemoved(mark))
	{
		mark->frame = FF_FULLBRIGHT | FF_ADD; // frame A
		mark->renderflags |= RF_ALWAYSONTOP;
		mark->color = SKINCOLOR_RED;
	}
	const binangle_t angle = R_PointToAngle2(0, 0, mo->momx, mo->momy);
	CONS_Printf("GREMLIN: leveltime=%u x=%f y=%f z=%f angle=%f\n", static_cast<unsigned>(leveltime),
		static_cast<double>(mo->x >> FRACBITS), static_cast<double>(mo->y >> FRACBITS),
		static_cast<double>(mo->z >> FRACBITS), static_cast<double>(angle) / ANG1);
}

void BouncePlayer(mobj_t *mo, trymoveresult_t *result)
{
	player_t *player = mo->player;
	line_t *line = result->line;
	bestslideline = line;
	slidemo = mo;
	if (cv_showgremlins.value && !line)
		ShowGremlin(mo);

	// Kept because the momentum is overwritten below, while the last fallback steps back along the
	// old one.
	const fixed16_t oldmomx = mo->momx, oldmomy = mo->momy;
	fixed16_t mx = mo->momx, my = mo->momy;
	if (mo->health >= 1)
	{
		const bool again = mo->eflags & MFE_JUSTBOUNCEDWALL;
		// The first bounce keeps 0.625 of the speed; a player still marked from a bounce keeps it
		// whole, so repeated contact does not wear it down.
		mx = again ? player->rmomx : FixedMul(player->rmomx, kBounceKeep);
		my = again ? player->rmomy : FixedMul(player->rmomy, kBounceKeep);
	}

	const bool tripwire = line && P_IsLineTripWire(line);
	if (line && !tripwire && (line->flags & ML_NOTBOUNCY))
	{
		P_SlideMove(mo, result);
		return;
	}
	if (tripwire)
	{
		if (move_hooks.apply_tripwire)
			move_hooks.apply_tripwire(player, 2);
	}
	else if (move_hooks.bump_effect)
		move_hooks.bump_effect(mo);

	// The lower limit gives even a slow touch a real push away from the wall.
	const fixed16_t speed = std::max(FixedHypot(mx, my), 15 * mapobjectscale);
	if (!line)
	{
		// With no line to give a normal, the push goes straight against the motion. At a scale of
		// 1, a first bounce with rmomx 8 keeps 5, the speed is raised to 15, and 5 - 15 leaves
		// -10.
		const binangle_t back = R_PointToAngle2(0, 0, mx, my);
		result->normal[0] = -FineCos(back);
		result->normal[1] = -FineSin(back);
	}
	const fixed16_t pushx = FixedMul(speed, result->normal[0]), pushy = FixedMul(speed, result->normal[1]);
	if (tripwire)
	{
		// A tripwire replaces the momentum with four times the push instead of adding to it.
		mx = 4 * pushx;
		my = 4 * pushy;
	}
	else
	{
		mx += pushx;
		my += pushy;
	}

	mo->eflags |= MFE_JUSTBOUNCEDWALL;
	player->bumpunstuck += 5;
	if (P_PlayerInPain(player) && mo->health == 1 && move_hooks.bumpers && move_hooks.bumpers())
	{
		if (move_hooks.stumble)
			move_hooks.stumble(player);
		if (move_hooks.bumper_inflate)
			move_hooks.bumper_inflate(player);
		player->tumblebounces = 3;
		// Lengthens a shorter hitlag to 6 and leaves a longer one alone.
		mo->hitlag = std::max(mo->hitlag, 6);
	}
	mo->momx = player->cmomx = mx;
	mo->momy = player->cmomy = my;
	if (mo->health < 1)
		mo->momz = 16 * mapobjectscale;
	if (tripwire)
		return;
	// If the way of the rebound is blocked too, the player is moved back by the momentum it came
	// in with.
	if (!P_TryMove(mo, mo->x + mo->momx, mo->y + mo->momy, true, nullptr) && !P_MobjWasRemoved(mo))
		P_TryMove(mo, mo->x - oldmomx, mo->y - oldmomy, true, nullptr);
}

void BounceOther(mobj_t *mo, trymoveresult_t *result)
{
	// This comes before the line is looked up, so result may be null here; P_SlideMove accepts
	// that and does nothing.
	if (mo->eflags & MFE_JUSTBOUNCEDWALL)
	{
		P_SlideMove(mo, result);
		return;
	}
	line_t *line = result ? result->line : nullptr;
	if (!line)
		return;
	fixed16_t mx = FixedMul(mo->momx, kBounceKeep), my = FixedMul(mo->momy, kBounceKeep);
	if (line->slopetype == ST_VERTICAL)
		mx = -mx;
	else if (line->slopetype == ST_HORIZONTAL)
		my = -my;
	else
	{
		const fixed16_t length = FixedHypot(mx, my);
		// Mirrors the direction in the wall: a move at 0 degrees against a wall at 45 leaves at
		// 90. A line drawn the other way gives the same answer, since twice 180 degrees wraps to
		// nothing.
		const binangle_t angle = 2 * line->angle - R_PointToAngle2(0, 0, mx, my);
		mx = FixedMul(length, FineCos(angle));
		my = FixedMul(length, FineSin(angle));
	}
	mo->momx = mx;
	mo->momy = my;
	if (!P_TryMove(mo, mo->x + mx, mo->y + my, true, nullptr) && !P_MobjWasRemoved(mo))
	{
		// With no room to rebound, the momentum is turned round and cut again: 16 becomes 10 on
		// the bounce and then -6.25.
		mo->momx = -FixedMul(mo->momx, kBounceKeep);
		mo->momy = -FixedMul(mo->momy, kBounceKeep);
	}
}

} // namespace

void P_SlideMove(mobj_t *mo, trymoveresult_t *result)
{
	if (!result || P_MobjWasRemoved(mo) || !result->line)
		return;
	line_t *line = result->line;
	slidemo = mo;
	bestslideline = line;
	HurtByLavaBehind(mo, line);
	// The lava hit above can remove the object.
	if (P_MobjWasRemoved(mo))
		return;

	const binangle_t normal = line->angle + (P_PointOnLineSide(mo->x, mo->y, line) == 1 ? ANGLE_90 : -ANGLE_90);
	const fixed16_t c = FineCos(normal), s = FineSin(normal);
	// The part of the momentum that runs into the wall, taken out below. Under a wall along x the
	// normal is (0, -1): momentum (3, 4) gives d = -4 and leaves (3, 0).
	const fixed16_t d = FixedMul(mo->momx, c) + FixedMul(mo->momy, s);
	mo->momx -= FixedMul(c, d);
	mo->momy -= FixedMul(s, d);

	// A radius of 0 would step by 0 for ever: the step is at least the map's object scale.
	const fixed16_t step = std::max(mo->radius, mapobjectscale);
	tmxmove = mo->momx;
	tmymove = mo->momy;
	bool moved = true;
	// Steps no longer than the radius keep a fast slide from passing over a thin obstacle; the
	// first refusal ends it.
	while (moved && (tmxmove || tmymove))
	{
		const fixed16_t stepx = TakeStep(&tmxmove, step), stepy = TakeStep(&tmymove, step);
		moved = P_TryMove(mo, mo->x + stepx, mo->y + stepy, true, nullptr);
	}
	if (moved || P_MobjWasRemoved(mo))
		return;
	// From where the steps stopped, y alone is tried and then x alone, each with its whole
	// momentum.
	if (!P_TryMove(mo, mo->x, mo->y + mo->momy, true, nullptr) && !P_MobjWasRemoved(mo))
		P_TryMove(mo, mo->x + mo->momx, mo->y, true, nullptr);
}

void P_BounceMove(mobj_t *mo, trymoveresult_t *result)
{
	if (P_MobjWasRemoved(mo))
		return;
	if (!mo->player)
	{
		BounceOther(mo, result);
		return;
	}
	// BouncePlayer reads and writes the result without a test, so a player needs one.
	if (!result)
		return;
	if (mo->player->spectator)
	{
		P_SlideMove(mo, result);
		return;
	}
	BouncePlayer(mo, result);
}
