// The thrown items lying on or flying along the track: bananas, mines, land
// mines, drop targets, sinks, dropped items, rocket sneakers and the magician's
// box, each one tic from the behaviour dispatch.
#include <cstdint>
#include <cstdlib>

#include "info/sfx_numbers.h"
#include "math/m_random.h"
#include "info/info.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "objects/p_enemy.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_mobj_items.h"
#include "playsim/p_renderflags.h"
#include "playsim/p_target.h"
#include "playsim/p_user.h"

using namespace behave;

namespace
{

// The frictions are fractions of FRACUNIT, about 0.24 and 0.97, so a spinning drop target keeps
// far more of its speed than an item at rest.
constexpr fixed16_t kItemFriction = 15680, kSpinFriction = 63658;
// A full circle is 2^32, so this is 4 degrees a tic, or one turn in 90 tics.
constexpr binangle_t kFloatSpin = 0x2D82D82;
constexpr int32_t kShrinkItem = 13, kSPBItem = 11, kDroppedCooldown = 700;
constexpr int32_t sfx_magicianpoof = sfx_magpof, sfx_magiciantrick = sfx_trnsfm;

bool MovingFlat(const mobj_t *mo)
{
	return mo->momx || mo->momy;
}

// A thrown item lands: its sound once, then it lies still.
bool Land(mobj_t *mo)
{
	// Health above 1 marks an item that has not landed yet. Setting it to 1 below makes this
	// return true only once, on the landing tic.
	if (!P_IsObjectOnGround(mo) || mo->health <= 1)
		return false;
	Sound(mo, mo->info->activesound);
	mo->momx = 0;
	mo->health = 1;
	return true;
}

bool Banana(mobj_t *mo)
{
	if (mo->type == MT_BOLZANITEM)
	{
		Obj_RandomItemVisuals(mo);
		if (Gone(mo))
			return false;
	}
	mo->friction = kItemFriction;
	if (MovingFlat(mo))
		Ghost(mo, ThrowerColor(mo, 0));
	if (!P_IsObjectOnGround(mo))
	{
		// The spin follows the vertical speed. At scale 1, a momz of 8 units gives a tumble of
		// FRACUNIT and a turn of 67.5 degrees a tic, while at the top of the arc the turn is close
		// to zero.
		const fixed16_t tumble = FixedDiv(std::abs(mo->momz), 8 * mo->scale);
		const binangle_t turn = static_cast<binangle_t>(FixedMul(tumble, 0x30000000));
		mo->angle += turn;
		mo->rollangle -= turn;
	}
	else if (Land(mo) && mo->type == MT_BOLZANITEM)
		mo->destscale = Obj_RandomItemScale(mo->destscale);
	P_MobjCheckWater(mo);
	if (Gone(mo))
		return false;
	CountDown(mo->threshold);
	return true;
}

bool LandMine(mobj_t *mo)
{
	mo->friction = kItemFriction;
	mo->color = ThrowerColor(mo, kSapphire);
	// Unlike a banana, a land mine also leaves ghosts when it moves only up or down.
	if (MovingFlat(mo) || mo->momz)
		Ghost(mo, mo->color);
	Land(mo);
	CountDown(mo->threshold);
	return true;
}

bool InState(const mobj_t *mo, int32_t first, int32_t last)
{
	// A missing state counts as index 0. The range is inclusive and relies on the states being
	// numbered in sequence.
	const int32_t state = mo->state ? static_cast<int32_t>(mo->state - states) : 0;
	return state >= first && state <= last;
}

bool Mine(mobj_t *mo)
{
	mo->color = ThrowerColor(mo, kKetchup);
	if (MovingFlat(mo))
		Ghost(mo, mo->color);
	// Multiplying by the flip makes the test hold under reversed gravity too: a mine that is still
	// rising away from its ground does not deploy.
	if (P_IsObjectOnGround(mo) && mo->momz * P_MobjFlip(mo) <= 0 && InState(mo, S_SSMINE_AIR1, S_SSMINE_AIR1))
	{
		// extravalue1 delays the deployment by grounded tics: with 2, two tics count it down and
		// the third deploys.
		if (mo->extravalue1 < 1)
		{
			// A landed mine stops where it is: left with its sideways motion it would slide on armed.
			mo->momx = mo->momy = 0;
			Sound(mo, mo->info->activesound);
			if (!P_SetMobjState(mo, S_SSMINE_DEPLOY1))
				return false;
		}
		else
			mo->extravalue1--;
	}
	// The state is read again here, so a change made just above already counts in this tic.
	if (InState(mo, S_SSMINE1, S_SSMINE4))
	{
		A_SSMineSearch(mo);
		if (Gone(mo))
			return false;
	}
	CountDown(mo->threshold);
	return true;
}

// A hit drop target spins: 128 degrees a tic while the hit is fresh, slowing
// to 16 degrees at the end.
int32_t DropTargetSpin(int32_t reactiontime)
{
	if (reactiontime > 127)
		return 64;
	// The steps join up: 127 gives 64, 64 gives 33 and 16 gives 9, which the caller doubles to
	// 128, 66 and 18 degrees.
	if (reactiontime > 15)
		return reactiontime / 2 + 1;
	return 8;
}

bool DropTarget(mobj_t *mo)
{
	if (mo->reactiontime < 1)
		mo->friction = kItemFriction;
	if (mo->reactiontime > 0)
	{
		// The two conditions are compared for difference, so the direction flips whenever the
		// health changes by one.
		const bool backwards = ((mo->flags2 & MF2_AMBUSH) != 0) != ((mo->health & 1) != 0);
		const binangle_t spin = static_cast<binangle_t>(DropTargetSpin(mo->reactiontime) * 2) * ANG1;
		mo->angle += backwards ? 0u - spin : spin;
		mo->friction = kSpinFriction;
		if (--mo->reactiontime == 0)
		{
			if (!P_SetMobjState(mo, mo->info->spawnstate))
				return false;
			if (mo->health == 4)
				Obj_BeginDropTargetMorph(mo, 48);
		}
	}
	mo->renderflags &= ~RF_FULLBRIGHT;
	mo->renderflags ^= RF_BRIGHTMASK;
	CountDown(mo->threshold);
	return true;
}

bool Ruvazed(mobj_t *mo)
{
	Ghost(mo, ThrowerColor(mo, 0), 3);
	if (mo->threshold > 0)
		mo->threshold--;
	P_MobjCheckWater(mo);
	return !Gone(mo);
}

bool Sink(mobj_t *mo)
{
	if (MovingFlat(mo))
		Ghost(mo, ThrowerColor(mo, 0));
	if (P_IsObjectOnGround(mo))
	{
		Sound(mo, mo->info->deathsound);
		// Entering S_NULL removes the object, and the setter's false result tells the caller so.
		return P_SetMobjState(mo, S_NULL);
	}
	CountDown(mo->threshold);
	return true;
}

bool BananaSpark(mobj_t *mo)
{
	mo->spritexscale = mo->spriteyscale = FRACUNIT;
	// Odd tics show the normal shape; even ones stretch height and width in turn to one and a half
	// times.
	if (!(leveltime & 1))
		((leveltime & 2) ? mo->spritexscale : mo->spriteyscale) = 3 * FRACUNIT / 2;
	if (P_IsObjectOnGround(mo) && mo->momz * P_MobjFlip(mo) <= 0)
	{
		P_SetObjectMomZ(mo, 8 * FRACUNIT, false);
		// The first bounce ends the spark: one tic is left and it shrinks toward nothing. Health 0
		// keeps later bounces from doing this again.
		if (mo->health > 0)
		{
			mo->tics = 1;
			mo->destscale = 0;
			mo->spritexscale = mo->spriteyscale = FRACUNIT;
			mo->health = 0;
		}
	}
	return true;
}

bool FloatingItem(mobj_t *mo)
{
	mo->pitch = mo->roll = 0;
	if (mo->flags & MF_NOGRAVITY)
	{
		// MF_NOGRAVITY marks an item that already hovers; one still falling gets the flag on
		// landing, in the last branch.
		mo->angle += kFloatSpin;
		if (mo->flags2 & MF2_VESPRAPULL)
		{
			if (!Live(mo->tracer) || mo->scale <= mapobjectscale / 16)
				return Remove(mo);
			P_Attract(mo, mo->tracer, true);
			if (Gone(mo))
				return false;
		}
		else
		{
			mo->movedir = static_cast<int32_t>(static_cast<binangle_t>(mo->movedir) + kFloatSpin);
			// One minus the cosine runs from 0 to 2, so the bob runs from 0 to 16 scaled units and
			// the item does not sink into the floor, or into the ceiling when flipped.
			const fixed16_t bob = FixedMul(FRACUNIT - Cos(static_cast<binangle_t>(mo->movedir)), 8 * mapobjectscale);
			mo->z = (mo->eflags & MFE_VERTICALFLIP) ? mo->ceilingz - mo->height - bob : mo->floorz + bob;
		}
	}
	else if (P_CheckDeathPitCollide(mo))
		return Remove(mo);
	else if (P_IsObjectOnGround(mo))
	{
		mo->momx = 1;
		mo->momy = 0;
		mo->flags = (mo->flags & ~MF_NOCLIPTHING) | MF_NOGRAVITY;
	}
	// Set again on each tic that the item exists, so the cooldown cannot run out while it lies
	// there.
	if ((mo->threshold == kShrinkItem || mo->threshold == kSPBItem) && behave_hooks.set_item_cooldown)
		behave_hooks.set_item_cooldown(mo->threshold, kDroppedCooldown);
	if (behave_hooks.item_overlay)
		behave_hooks.item_overlay(mo, mo->threshold, mo->movecount);
	CountDown(mo->extravalue1);
	return true;
}

bool RocketSneaker(mobj_t *mo)
{
	mobj_t *owner = mo->target;
	player_t *player = !Gone(owner) ? owner->player : nullptr;
	// While its owner's timer runs, nothing here touches the sneaker. After that it tumbles under
	// gravity, and extravalue2 decides between calling the drop hook and vanishing on the ground.
	if (player && player->rocketsneakertimer)
		return true;
	mo->flags &= ~MF_NOGRAVITY;
	mo->angle += ANGLE_45;
	if (mo->extravalue2 == 0)
	{
		if (player && inter_hooks.drop_rocket_sneaker)
			inter_hooks.drop_rocket_sneaker(player);
	}
	else if (P_IsObjectOnGround(mo))
		return Remove(mo);
	return true;
}

// The box sits on its magician: one half beside it, the other above.
void PlaceMagicianBox(mobj_t *mo, mobj_t *target)
{
	mo->extravalue1++;
	// The step itself grows, so the box spins ever faster: 1 degree, then 2, then 3 when counted
	// from 0.
	mo->angle += static_cast<binangle_t>(mo->extravalue1) * ANG1;
	mo->destscale = target->scale;
	P_SetScale(mo, target->scale);
	fixed16_t x = target->x, y = target->y, z = target->z;
	const bool side = mo->state && mo->state == &states[mo->info->spawnstate];
	if (side)
	{
		x += P_ReturnThrustX(mo, target->angle + ANGLE_90, 2 * mo->radius);
		y += P_ReturnThrustY(mo, target->angle + ANGLE_90, 2 * mo->radius);
		mo->eflags = (mo->eflags & ~MFE_VERTICALFLIP) | (target->eflags & MFE_VERTICALFLIP);
	}
	else
		z += P_MobjFlip(target) * 4 * mo->radius;
	// The flag marks the first placement, which uses P_SetOrigin so that the box is not drawn
	// sliding in from its old position. Later ones use P_MoveOrigin and are smoothed.
	if (mo->flags2 & MF2_AMBUSH)
	{
		mo->flags2 &= ~MF2_AMBUSH;
		P_SetOrigin(mo, x, y, z);
	}
	else
		P_MoveOrigin(mo, x, y, z);
}

bool MagicianBox(mobj_t *mo)
{
	// extravalue2 is the remaining life. Above 11 the box follows its magician, at 12 it also gets
	// its parting momentum, from 11 to 2 it flies free and flickers, and at 1 it is removed.
	if (--mo->extravalue2 <= 1)
		return Remove(mo);
	mobj_t *target = mo->target;
	if (mo->extravalue2 > 11)
	{
		if (!Gone(target))
		{
			if (mo->extravalue2 == 12)
			{
				const bool side = mo->state && mo->state == &states[mo->info->spawnstate];
				mo->momx = target->momx;
				mo->momy = target->momy;
				mo->momz = target->momz + (side ? 10 : -10) * mapobjectscale;
				if (side)
					P_Thrust(mo, target->angle + ANGLE_90, 32 * mapobjectscale);
				if (mo->cusval)
				{
					if (target->player && target->player->spectator)
						return Remove(mo);
					Sound(mo, sfx_magicianpoof);
					Sound(mo, sfx_magiciantrick);
					if (behave_hooks.magician_particles)
						behave_hooks.magician_particles(mo, 5);
				}
			}
			mo->renderflags = (mo->renderflags & ~RF_DONTDRAW) | (target->renderflags & RF_DONTDRAW);
		}
	}
	else
	{
		P_SetTarget2(&mo->target, static_cast<mobj_t *>(nullptr));
		// The local pointer is cleared as well, so the placement below is skipped and the box
		// keeps its own motion.
		target = nullptr;
		mo->renderflags = (mo->renderflags & ~RF_DONTDRAW) | ((mo->extravalue2 & 1) ? RF_DONTDRAW : 0u);
	}
	if (!Gone(target) && target->player && target->health > 0)
		PlaceMagicianBox(mo, target);
	return true;
}

} // namespace

// A handler's result is passed straight up, and after false the caller must not use the object
// again. Types without a case here go on to P_CompanionThink.
bool P_ThrownItemThink(mobj_t *mo)
{
	switch (mo->type)
	{
	case MT_BANANA:
	case MT_BOLZANITEM: return Banana(mo);
	case MT_LANDMINE: return LandMine(mo);
	case MT_SSMINE_SHIELD: return Mine(mo);
	case MT_DROPTARGET: return DropTarget(mo);
	case MT_RUVAZED: return Ruvazed(mo);
	case MT_SINK: return Sink(mo);
	case MT_BANANA_SPARK: return BananaSpark(mo);
	case MT_SPBEXPLOSION: mo->health--; return true;
	case MT_FLOATINGITEM: return FloatingItem(mo);
	case MT_ROCKETSNEAKER: return RocketSneaker(mo);
	case MT_MAGICIANBOX: return MagicianBox(mo);
	default: return P_CompanionThink(mo);
	}
}
