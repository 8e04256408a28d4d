// Emeralds: the prize of battles and special stages. A loose one is drawn to
// nearby players like a ring; a touched one orbits its holder and, when its
// orbit has a settle fuse, spirals in, shrinks and is awarded to its awardee
// (a player, or the item capsule it breaks).
//
// Fields: target the holder (none: loose), tracer the awardee, extravalue1
// the emerald's bit, movedir the tic its orbit began, threshold the pickup
// delay while loose and the orbit's period while held, movecount the start
// radius, extravalue2 the final radius, reactiontime the start's height
// offset, fuse the settle fuse and movefactor the scale step a fuse tic.
#include <algorithm>

#include "game/g_game.h"
#include "info/info.h"
#include "info/sfx_numbers.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "objects/p_enemy.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "race/k_battle.h"
#include "race/k_specialstage.h"
#include "render/r_things.h"
#include "state/g_state.h"
#include "world/r_geometry.h"

namespace
{

using behave::Gone;

constexpr randclass_t kSparkStream = 21;
constexpr fixed16_t kBob = 30;
constexpr uint32_t kAdditive = RF_ADD;

bool Holds(const mobj_t *emerald)
{
	return !Gone(emerald->target);
}

// The remaining player nearest the finish who may hold the emerald; none when nobody is left.
mobj_t *NextHolder()
{
	const player_t *best = nullptr;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t &p = players[i];
		if (playeringame[i] && !p.spectator && !(p.pflags & PF_NOCONTEST) && !Gone(p.mo) &&
			(!best || p.distancetofinish < best->distancetofinish))
			best = &p;
	}
	return best ? best->mo : nullptr;
}

// A catcher's emerald whose holder gave up goes to whoever may still bring it home; true when it moved.
bool HandOver(mobj_t *emerald)
{
	const mobj_t *holder = emerald->target;
	if (!(gametyperules & GTR_CATCHER) || !holder->player || !(holder->player->pflags & PF_NOCONTEST))
		return false;
	mobj_t *next = NextHolder();
	if (!next)
		return false;
	P_MoveOrigin(emerald, next->x, next->y, next->z);
	if (Gone(emerald))
		return true;
	P_SetTarget2(&emerald->tracer, static_cast<mobj_t *>(nullptr));
	Obj_BeginEmeraldOrbit(emerald, next, 100 * mapobjectscale, 64, 0);
	return true;
}

void Orbit(mobj_t *emerald)
{
	if (HandOver(emerald))
		return;
	const mobj_t *holder = emerald->target;
	const int32_t period = std::max(emerald->threshold, 1);
	const int32_t t = std::max<int32_t>(static_cast<int32_t>(leveltime) - emerald->movedir, 0);
	const fixed16_t f = static_cast<fixed16_t>(
		(static_cast<int64_t>(std::min(t, 2 * period)) << FRACBITS) / (2 * period));
	const fixed16_t r = emerald->movecount + FixedMul(emerald->extravalue2 - emerald->movecount, f);
	const binangle_t phase = emerald->fuse
		? 0
		: (0xFFFFFFFFu / static_cast<uint32_t>(period) / 2) * static_cast<uint32_t>(t);
	const fixed16_t z = holder->z + holder->height / 2 + FixedMul(emerald->reactiontime, FRACUNIT - f) +
		FixedMul(kBob * mapobjectscale, behave::Sin(emerald->angle + phase));
	P_MoveOrigin(emerald, holder->x + FixedMul(r, behave::Cos(emerald->angle)),
		holder->y + FixedMul(r, behave::Sin(emerald->angle)), z);
	if (Gone(emerald))
		return;
	emerald->angle += 0xFFFFFFFFu / static_cast<uint32_t>(period);
}

void Settle(mobj_t *emerald)
{
	if (emerald->fuse <= 0)
		return;
	if (emerald->threshold >= 2)
	{
		const int64_t q = (static_cast<int64_t>(emerald->fuse) << FRACBITS) / emerald->threshold;
		emerald->threshold--;
		emerald->fuse = std::max<int32_t>(static_cast<int32_t>((emerald->threshold * q) >> FRACBITS), 1);
	}
	P_InstaScale(emerald, emerald->fuse * emerald->movefactor);
}

void SpawnFlare(mobj_t *emerald, const mobj_t *holder)
{
	mobj_t *flare = P_SpawnMobjFromMobj(emerald, 0, 0, 0, MT_EMERALDFLARE);
	if (Gone(flare))
		return;
	P_SetTarget2(&flare->target, emerald);
	P_InstaScale(flare, holder->scale);
	flare->color = emerald->color;
	flare->colorized = true;
	flare->renderflags |= RF_ALWAYSONTOP;
}

// The flare lights this many tics before its emerald is awarded.
int32_t FlareLead()
{
	return states[S_EMERALDFLARE1].tics + 3;
}

} // namespace

void Obj_SpawnEmeraldSparks(mobj_t *source)
{
	if (leveltime % 3 != 0)
		return;
	const fixed16_t dx = P_RandomRange(kSparkStream, -48, 48) * FRACUNIT;
	const fixed16_t dy = P_RandomRange(kSparkStream, -48, 48) * FRACUNIT;
	const fixed16_t dz = P_RandomRange(kSparkStream, 0, 64) * FRACUNIT;
	mobj_t *spark = P_SpawnMobjFromMobj(source, dx, dy, dz, MT_EMERALDSPARK);
	if (Gone(spark))
		return;
	spark->color = source->color;
	spark->sprzoff = source->sprzoff;
	spark->momz += 8 * source->scale * P_MobjFlip(source);
}

void Obj_EmeraldThink(mobj_t *emerald)
{
	if (!Holds(emerald))
	{
		if (emerald->threshold > 0)
			emerald->threshold--;
		A_AttractChase(emerald);
		if (!Gone(emerald))
			Obj_SpawnEmeraldSparks(emerald);
		if (!Gone(emerald))
			K_BattleOvertimeKiller(emerald);
		return;
	}
	switch (emerald->target->type)
	{
	case MT_SPECIAL_UFO: Obj_UFOEmeraldThink(emerald); return;
	case MT_PLAYER:
		Orbit(emerald);
		if (!Gone(emerald))
			Settle(emerald);
		return;
	default: return;
	}
}

void Obj_BeginEmeraldOrbit(mobj_t *emerald, mobj_t *holder, fixed16_t radius, int32_t period, int32_t fuse)
{
	P_SetTarget2(&emerald->target, holder);
	P_SetTarget2(&emerald->punt_ref, holder);
	if (Gone(emerald->tracer))
		P_SetTarget2(&emerald->tracer, holder);
	emerald->movedir = static_cast<int32_t>(leveltime);
	emerald->threshold = period;
	emerald->movecount = R_PointToDist2(holder->x, holder->y, emerald->x, emerald->y);
	emerald->extravalue2 = radius;
	emerald->fuse = fuse;
	if (fuse > 0)
		emerald->movefactor = static_cast<fixed16_t>(
			static_cast<uint32_t>(emerald->scale) / static_cast<uint32_t>(fuse));
	emerald->angle = R_PointToAngle2(holder->x, holder->y, emerald->x, emerald->y);
	emerald->reactiontime = emerald->z -
		(holder->z + holder->height / 2 + emerald->reactiontime +
			FixedMul(kBob * mapobjectscale, behave::Sin(emerald->angle)));
	emerald->flags |= MF_NOCLIP | MF_NOCLIPTHING | MF_NOGRAVITY | MF_NOCLIPHEIGHT;
	emerald->shadowscale = 0;
	SpawnFlare(emerald, holder);
}

void Obj_SetEmeraldAwardee(mobj_t *emerald, mobj_t *awardee)
{
	P_SetTarget2(&emerald->tracer, awardee);
}

void Obj_GiveEmerald(mobj_t *emerald)
{
	mobj_t *holder = emerald->target, *awardee = emerald->tracer;
	if (Gone(holder) || Gone(awardee))
		return;
	if (awardee->type == MT_ITEMCAPSULE)
	{
		P_KillMobj(awardee, holder, holder, DMG_INSTAKILL);
		behave::Sound(holder, sfx_kc3e);
		if (holder->player)
			holder->player->roulette.holdtics = 0;
		return;
	}
	if (!awardee->player)
		return;
	awardee->player->emeralds |= static_cast<uint8_t>(emerald->extravalue1);
	K_CheckEmeralds(awardee->player);
	behave::Sound(awardee, emerald->info->deathsound);
}

bool Obj_EmeraldCanHUDTrack(const mobj_t *emerald)
{
	return Gone(emerald->tracer) || emerald->tracer->type != MT_ITEMCAPSULE;
}

void Obj_EmeraldFlareThink(mobj_t *flare)
{
	mobj_t *target = flare->target;
	if (Gone(target))
	{
		P_RemoveMobj(flare);
		return;
	}
	const int32_t lead = FlareLead();
	if (flare->fuse == 0 && target->fuse > lead)
		return;
	if (flare->state == &states[S_INVISIBLE])
	{
		if (!specialstageinfo.valid)
		{
			if (Gone(target->target))
			{
				P_RemoveMobj(flare);
				return;
			}
			target = target->target;
			P_SetTarget2(&flare->target, target);
		}
		P_SetMobjState(flare, S_EMERALDFLARE1);
		if (Gone(flare))
			return;
		flare->fuse = lead;
	}
	P_SetOrigin(flare, target->x, target->y, target->z + target->height / 2);
	if (leveltime % 2 == 0)
		return;
	for (int32_t i = 0; i < 3; i++)
	{
		mobj_t *ghost = P_SpawnGhostMobj(target);
		if (Gone(ghost))
			continue;
		ghost->old_x = target->old_x;
		ghost->old_y = target->old_y;
		ghost->old_z = target->old_z;
		ghost->fuse = 2;
		ghost->extravalue1 = 1;
		ghost->extravalue2 = 0;
		ghost->renderflags |= kAdditive | RF_ALWAYSONTOP;
		if (i == 0)
		{
			ghost->color = flare->color;
			ghost->colorized = true;
		}
	}
}
