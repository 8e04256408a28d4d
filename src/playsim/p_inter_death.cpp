// Death: what it means for a player, and how each kind of object dies.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "lua/lua_script.h"
#include "math/m_random.h"
#include "info/info.h"
#include "objects/k_objects_inter.h"
#include "playsim/d_player.h"
#include "playsim/p_inter_local.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_local.h"
#include "world/r_geometry.h"
#include "world/p_specials.h"

namespace
{
constexpr randclass_t PR_DECORATION = 3, PR_ITEM_RINGS = 14, PR_ITEM_DEBRIS = 17;
constexpr int32_t KITEMBLINK = 0; // the kart HUD's item blink entry
constexpr uint8_t IF_ITEMOUT = 2, IF_HOLDBOLZAN = 4;

// P_KillMobj reads this to clear MF_NOGRAVITY on a listed type and set it on any other, so an
// unlisted object hangs where it died unless its TypeDeath row clears the flag, as the
// MT_BATTLEBUMPER row does. A player's object is listed too, but PlayerObjectDies sets the flag on
// it again.
bool FallsWhenDead(mobjtype_t type)
{
	switch (type)
	{
	case MT_BOLZANITEM:
	case MT_BOLZANITEM_SHIELD:
	case MT_BANANA:
	case MT_BANANA_SHIELD:
	case MT_ZEDEROVO:
	case MT_ZEDEROVO_SHIELD:
	case MT_RIDU:
	case MT_RIDU_SHIELD:
	case MT_DROPTARGET:
	case MT_DROPTARGET_SHIELD:
	case MT_RUVAZED:
	case MT_SPB:
	case MT_DERURIZE:
	case MT_PLAYER:
	case MT_ZUDA_LEFTOVER: return true;
	default: return false;
	}
}

// The held item kind an object of this type stands for, KITEM_NONE for others.
int32_t HeldItemKind(mobjtype_t type)
{
	// MT_BOLZANITEM_SHIELD is absent because ReleaseHeldItem handles it through IF_HOLDBOLZAN; the
	// KITEM_NONE answer then makes it skip the item count.
	switch (type)
	{
	case MT_BANANA_SHIELD: return KITEM_BANANA;
	case MT_ZEDEROVO_SHIELD: return KITEM_ZEDEROVO;
	case MT_RIDU_SHIELD: return KITEM_RIDU;
	case MT_SSMINE: return KITEM_MINE;
	case MT_DROPTARGET_SHIELD: return KITEM_DROPTARGET;
	case MT_SINK_SHIELD: return KITEM_KITCHENSINK;
	default: return KITEM_NONE;
	}
}

// Separates the kinds where each loss costs one item from the other held kinds, where one loss can
// take the whole stock.
bool Orbits(mobjtype_t type)
{
	return type == MT_ZEDEROVO_SHIELD || type == MT_RIDU_SHIELD;
}

// Step 3: a held item dies; its owner's count and chain follow.
void ReleaseHeldItem(mobj_t *target, mobj_t *inflictor, mobj_t *source)
{
	if (P_MobjWasRemoved(target->target) || !target->target->player)
		return;
	player_t *owner = target->target->player;
	if (target->type == MT_BOLZANITEM_SHIELD)
		owner->itemflags &= ~IF_HOLDBOLZAN;
	const int32_t kind = HeldItemKind(target->type);
	// The count is touched only while the items are out and the slot still holds this kind, so an
	// old object that dies after the slot was given another item takes nothing from the new one.
	if ((owner->itemflags & IF_ITEMOUT) && kind != KITEM_NONE && owner->itemtype == kind)
	{
		if (Orbits(target->type))
		{
			owner->itemamount = std::max(0, owner->itemamount - 1);
			if (target->lastlook && inter_hooks.repair_orbit)
				inter_hooks.repair_orbit(target);
		}
		else if (target->movedir < owner->itemamount)
		{
			// A movedir below the count ends everything: with itemamount 3, an object with movedir
			// 2 runs the chain hook and the count goes to 0, while one with movedir 3 falls to the
			// last branch and leaves 2.
			if (inter_hooks.kill_banana_chain)
				inter_hooks.kill_banana_chain(target, inflictor, source);
			owner->itemamount = 0;
		}
		else
			owner->itemamount = std::max(0, owner->itemamount - 1);
		if (owner->itemamount == 0)
			owner->itemflags &= ~IF_ITEMOUT;
	}
	// The chain's hooks may have let go of the owner (a banana chain killed from its end).
	if (!P_MobjWasRemoved(target->target) && target->target->hnext == target)
		P_SetTarget2(&target->target->hnext, static_cast<mobj_t *>(nullptr));
}

// Step 4: a player's object dies.
void PlayerObjectDies(mobj_t *target, mobj_t *source)
{
	player_t *player = target->player;
	const intergame_t game = P_InterGame();
	if (inter_hooks.drop_rocket_sneaker)
		inter_hooks.drop_rocket_sneaker(player);
	if (!player->spectator)
		target->renderflags &= ~RF_DONTDRAW;
	// The object is unlinked before its flags change and linked again after, because MF_NOBLOCKMAP
	// decides whether it belongs in the blockmap. Changing the flag while it is linked would leave
	// a stale entry behind.
	P_UnsetThingPosition(target);
	target->flags &= ~(MF_SOLID | MF_SHOOTABLE);
	target->flags |= MF_NOBLOCKMAP | MF_NOGRAVITY | MF_NOCLIPTHING;
	P_SetThingPosition(target);
	target->standingslope = nullptr;
	target->terrain = nullptr;
	target->pmomz = 0;
	player->playerstate = PST_DEAD;
	player->respawn.pointx = target->x;
	player->respawn.pointy = target->y;
	player->respawn.pointz = target->z;
	P_ForEachViewOf(player, [](int32_t view) {
		if (user_hooks.set_local_aiming)
			user_hooks.set_local_aiming(view, 0);
	});
	if (game.bumpers)
	{
		// From 350 tics of overtime a death is final. The flag goes on before check_bumpers runs,
		// so that hook already sees this player as eliminated.
		if (game.overtime >= 350)
			player->pflags |= PF_ELIMINATED;
		if (inter_hooks.check_bumpers)
			inter_hooks.check_bumpers();
		// The cast makes -2 the value 4294967294, which in wrapping 32-bit addition takes two
		// points off: 5 becomes 3.
		P_AddPlayerScore(player, static_cast<uint32_t>(-2));
	}
	player->trickpanel = 0;
	if (inter_hooks.player_death_script)
		inter_hooks.player_death_script(player);
	if (source && source != target && source->player)
		P_PlayVictorySound(source);
}

// The MT_PLAYER row: flung from the killer.
void PlayerDeath(mobj_t *target, mobj_t *inflictor, mobj_t *source, uint8_t damagetype)
{
	// Becoming a spectator is no violent death, so there is no flight and no destroyed vehicle.
	// TypeDeath still answers true, which leaves the state set by P_KillPlayer alone.
	if (damagetype == DMG_SPECTATOR)
		return;
	const intergame_t game = P_InterGame();
	player_t *player = target->player;
	target->fuse = 105;
	target->momx = target->momy = target->momz = 0;
	Obj_SpawnDestroyedZuda(target);
	target->rollangle = 0;
	if (player)
		player->instawhipcharge = 0;
	binangle_t flingangle;
	// The killer's position is taken one tic back along its momentum, so the victim flies the way
	// the blow was going even if the killer already overlaps it. With the victim at x 90 and a
	// killer at 100 moving by 60, the angle is measured from 40 and points forward, not back.
	// Without a killer the victim goes 22.5 degrees to either side of its facing.
	if (source && !P_MobjWasRemoved(source))
		flingangle = R_PointToAngle2(source->x - source->momx, source->y - source->momy, target->x, target->y);
	else
		flingangle = target->angle + (P_RandomRange(PR_ITEM_RINGS, 0, 1) ? ANGLE_22h : InvAngle(ANGLE_22h));
	// The fastest of three speeds wins: six units at the object's scale, the player's own speed
	// and the inflictor's. For 6, 30 and 45 units the result is 45, which stays whole in battle
	// and drops to 15 elsewhere.
	fixed16_t speed = std::max(6 * target->scale, player ? player->speed : 0);
	if (inflictor && !P_MobjWasRemoved(inflictor))
		speed = std::max(speed, FixedHypot(inflictor->momx, inflictor->momy));
	const bool battle = game.bumpers && !game.boss;
	if (!battle)
		speed /= 3;
	P_InstaThrust(target, flingangle, speed);
	P_SetObjectMomZ(target, (battle ? 20 : 18) * FRACUNIT, false);
	if (player && !game.checkpoints && game.cooperative && !player->spectator)
	{
		// In a cooperative game without checkpoints one death ends the round for this player.
		// PF_NOCONTEST is set before the tally starts, so the tally can see it; a player who is
		// already exiting keeps the result he has.
		player->pflags |= PF_ELIMINATED;
		if (!player->exiting)
		{
			player->pflags |= PF_NOCONTEST;
			if (user_hooks.tally_start)
				user_hooks.tally_start(player);
		}
	}
}

// The leftover enters no death state, since its TypeDeath row answers true; the 175 tics set here
// bound the state it is already in. The vertical speed is written after the bounce and so replaces
// whatever the bounce gave, and the shift in z is the smallest fixed-point step, just enough to
// leave the ground.
void LeftoverDeath(mobj_t *target, mobj_t *inflictor)
{
	if (inflictor && !P_MobjWasRemoved(inflictor))
	{
		if (contact_hooks.solid_bounce)
			contact_hooks.solid_bounce(target, inflictor);
		target->momz = P_MobjFlip(inflictor) * 20 * inflictor->scale;
	}
	target->z += P_MobjFlip(target);
	target->tics = 175;
}

// The contents of a broken item capsule go to the breaking player.
void AwardCapsule(mobj_t *capsule, player_t *player)
{
	// The capsule's threshold is the item and its movecount the amount. The first two kinds never
	// enter the item slot: they act at once, or give nothing when the capsule is a strongbox.
	const bool strong = capsule->flags2 & MF2_STRONGBOX;
	if (capsule->threshold == KITEM_SPB)
	{
		if (!strong && inter_hooks.throw_spb)
			inter_hooks.throw_spb(player);
		return;
	}
	if (capsule->threshold == KITEM_SUPERRING)
	{
		// A movecount of 4 awards 20 rings.
		if (!strong && inter_hooks.award_rings)
			inter_hooks.award_rings(player, capsule->movecount * 5, true);
		return;
	}
	// The range test comes first so that the shield hook is asked only about known items. An
	// unknown number becomes a single KITEM_SAD.
	const bool known = capsule->threshold >= 1 && capsule->threshold <= 23;
	const bool shield = known && inter_hooks.is_shield_item && inter_hooks.is_shield_item(capsule->threshold);
	player->itemtype = known ? capsule->threshold : KITEM_SAD;
	// A shield is always one item whatever the capsule's count says. For the rest a movecount of 0
	// still gives one, and 300 gives 255.
	player->itemamount = !known || shield ? 1 : std::clamp(capsule->movecount, 1, 255);
	player->karthud[KITEMBLINK] = 35;
	if (inter_hooks.stop_roulette)
		inter_hooks.stop_roulette(player);
	if (P_IsDisplayPlayer(player))
		P_StartMobjSound(player->mo, sfx_itrolf);
}

void CapsuleDeath(mobj_t *target, mobj_t *inflictor, mobj_t *source, uint8_t damagetype)
{
	// An instant kill (a capsule carried to its new holder) never comes back, but still breaks and gives its contents:
	// skipping all of it would lose the item it carries.
	const intergame_t game = P_InterGame();
	// The instant kill is tested first, so it wins over the tutorial's short fuse. Under the
	// capsule time attack rules none of the branches applies and the fuse keeps the value it had.
	if (damagetype == DMG_INSTAKILL)
		target->fuse = 0;
	else if (game.tutorial)
		target->fuse = 175;
	else if (!(inter_hooks.capsule_time_attack_rules && inter_hooks.capsule_time_attack_rules()))
		target->fuse = target->threshold == KITEM_SUPERRING ? 700 : 1400;
	const binangle_t spin = static_cast<binangle_t>(P_RandomKey(PR_ITEM_DEBRIS, 360)) * ANG1;
	for (int32_t i = 0; i < 2; i++)
	{
		mobj_t *blast = P_SpawnMobjFromMobj(target, 0, 0, target->info->height / 2, MT_BATTLEBUMPER_BLAST);
		if (!blast)
			continue;
		blast->angle = spin + static_cast<binangle_t>(i) * ANGLE_90;
		P_SetScale(blast, target->scale * 2 / 3);
		blast->destscale = target->scale * 4 / 3;
	}
	// The reach is in whole map units, because the random range is drawn in integers and scaled up
	// afterwards. A radius of 64 units gives 32: dust appears up to 32 units to each side and up
	// to 128 above the base.
	const fixed16_t reach = target->radius / 2 / FRACUNIT;
	for (int32_t i = 0; i < 10; i++)
	{
		// Each draw has its own statement because C++ leaves the order of evaluating function
		// arguments open. Drawn inside the spawn call, the same random numbers could land on
		// different axes in different builds.
		const fixed16_t dx = P_RandomRange(PR_ITEM_DEBRIS, -reach, reach) * FRACUNIT;
		const fixed16_t dy = P_RandomRange(PR_ITEM_DEBRIS, -reach, reach) * FRACUNIT;
		const fixed16_t dz = P_RandomRange(PR_ITEM_DEBRIS, 0, 4 * reach) * FRACUNIT;
		mobj_t *dust = P_SpawnMobj(target->x + dx, target->y + dy, target->z + dz, MT_SPINDASHDUST);
		if (!dust)
			continue;
		P_SetScale(dust, dust->scale * 2);
		// Matching destscale to the doubled scale keeps the dust from shrinking or growing toward
		// its earlier target size.
		dust->destscale = dust->scale;
		const binangle_t out = R_PointToAngle2(target->x, target->y, dust->x, dust->y);
		// P_InstaThrust replaces the horizontal momentum, so the breaker's own momentum has to be
		// added after it or it would be lost.
		P_InstaThrust(dust, out, 3 * dust->scale);
		if (source && !P_MobjWasRemoved(source))
		{
			dust->momx += source->momx;
			dust->momy += source->momy;
			dust->momz += source->momz;
		}
	}
	if (!P_MobjWasRemoved(target->tracer))
		P_RemoveMobj(target->tracer);
	P_SetTarget2(&target->tracer, static_cast<mobj_t *>(nullptr));
	// The parts may form an open list or a ring. The walk ends at a missing part, at the capsule
	// itself, or when the next link is the first part again; without the last test a ring that
	// leaves out the capsule would loop forever.
	for (mobj_t *part = target->hnext; part && !P_MobjWasRemoved(part) && part != target; part = part->hnext)
	{
		P_InstaThrust(part, R_PointToAngle2(target->x, target->y, part->x, part->y), 6 * part->scale);
		part->momz = 6 * part->scale;
		part->flags &= ~MF_NOGRAVITY;
		part->fuse = 17;
		if (part->hnext == target->hnext)
			break;
	}
	if (source && !P_MobjWasRemoved(source) && source->player)
		AwardCapsule(target, source->player);
	(void)inflictor;
}

// A popped bumper's shell: an overlay of its colour, invisible until the bumper breaks up.
void BumperShell(mobj_t *bumper)
{
	mobj_t *shell = P_SpawnMobjFromMobj(bumper, 0, 0, 0, MT_OVERLAY);
	if (P_MobjWasRemoved(shell))
		return;
	P_SetTarget2(&shell->target, bumper);
	shell->color = bumper->color;
	P_SetTarget2(&bumper->tracer, shell);
}

// Eight sparks leave 45 degrees apart, starting 22.5 degrees to one side of the inflictor's
// heading, so its path runs between the first two. They also drift with half its momentum, which
// P_Thrust adds to; without an inflictor there is no drift.
void BananaDeath(mobj_t *target, mobj_t *inflictor)
{
	const fixed16_t imx = inflictor ? inflictor->momx : 0, imy = inflictor ? inflictor->momy : 0;
	const binangle_t heading = R_PointToAngle2(0, 0, imx, imy) - ANGLE_22h;
	for (int32_t i = 0; i < 8; i++)
	{
		mobj_t *spark = P_SpawnMobjFromMobj(target, 0, 0, 0, MT_BANANA_SPARK);
		if (!spark)
			continue;
		spark->momx = imx / 2;
		spark->momy = imy / 2;
		spark->momz = P_RandomRange(PR_DECORATION, 8, 16) * spark->scale;
		P_Thrust(spark, heading + static_cast<binangle_t>(i) * (ANGLE_45),
			P_RandomRange(PR_DECORATION, 8, 16) * spark->scale);
	}
}

// A frog or a snake head kills its whole chain; a chain a script made
// circular ends at the first object seen again.
void KillChain(mobj_t *head, mobj_t *inflictor, mobj_t *source)
{
	if (head->type == MT_FROGGER && !P_MobjWasRemoved(head->tracer))
		P_KillMobj(head->tracer, inflictor, source, 0);
	// The links are collected before the first one dies, because a death can clear hnext or remove
	// objects and would cut a walk in progress short. P_KillMobj zeroes health before it gets
	// here, so the health test also stops a link that is itself a chain head from killing the
	// others twice.
	std::unordered_set<const mobj_t *> seen{head};
	std::vector<mobj_t *> chain;
	for (mobj_t *link = head->hnext; !P_MobjWasRemoved(link) && seen.insert(link).second; link = link->hnext)
		chain.push_back(link);
	for (mobj_t *link : chain)
		if (!P_MobjWasRemoved(link) && link->health > 0)
			P_KillMobj(link, inflictor, source, 0);
}

void BlendEyeGeneratorDeath(mobj_t *target, mobj_t *inflictor, mobj_t *source)
{
	// Each fallen generator costs its boss one health point: the boss is made shootable for that one hit (and is no
	// more afterwards than it was before), and its flinch from an earlier fall does not swallow this one.
	if (mobj_t *boss = target->tracer; !P_MobjWasRemoved(boss))
	{
		const bool shootable = (boss->flags & MF_SHOOTABLE) != 0;
		boss->flags |= MF_SHOOTABLE;
		boss->flags2 &= ~MF2_FRET;
		P_DamageMobj(boss, inflictor, source, 1, DMG_NORMAL);
		if (!shootable && !P_MobjWasRemoved(boss))
			boss->flags &= ~MF_SHOOTABLE;
	}
	// For an instawhip the side is judged from whoever swung it, not from the whip object.
	const mobj_t *hitter = inflictor && inflictor->type == MT_INSTAWHIP ? source : inflictor;
	bool front = false;
	if (hitter && !P_MobjWasRemoved(hitter))
	{
		// The angle runs from the generator to where the hitter stood a tic ago. With the
		// generator facing 0 degrees, a hitter at 60 counts as in front and picks xdeathstate; one
		// at 135, or no hitter at all, picks deathstate.
		const binangle_t to = R_PointToAngle2(target->x, target->y, hitter->x - hitter->momx, hitter->y - hitter->momy);
		front = AngleDelta(to, target->angle) <= ANGLE_90;
	}
	P_SetMobjState(target, front ? target->info->xdeathstate : target->info->deathstate);
}

void SpikeBreaks(mobj_t *target)
{
	P_StartMobjSound(target, target->info->deathsound);
	// The count includes the spike itself, so the loop starts at 1. A wall spike splits into two
	// pieces flying 180 degrees apart, any other into three at about 120 degrees.
	const int32_t pieces = target->type == MT_WALLSPIKE ? 2 : 3;
	P_SetMobjState(target, target->info->deathstate);
	if (P_MobjWasRemoved(target))
		return;
	target->flags |= MF_NOCLIP;
	P_InstaThrust(target, target->angle, 4 * target->scale);
	for (int32_t i = 1; i < pieces; i++)
	{
		mobj_t *piece = P_SpawnMobjFromMobj(target, 0, 0, 0, target->type);
		if (!piece)
			continue;
		// The pieces are copies of a live type, so the flags that let them be hit, touched or
		// stood against must go, and health 0 marks them as already dead.
		piece->flags = (target->flags | MF_NOCLIP) & ~(MF_SHOOTABLE | MF_SPECIAL | MF_SOLID);
		piece->health = 0;
		P_SetMobjState(piece, target->info->deathstate);
		if (!P_MobjWasRemoved(piece))
			P_InstaThrust(piece, target->angle + static_cast<binangle_t>(i) * (ANGLE_MAX / pieces), 4 * piece->scale);
	}
}

// Step 6: the per-type death; false when the type has no row and enters its death state.
bool TypeDeath(mobj_t *target, mobj_t *inflictor, mobj_t *source, uint8_t damagetype)
{
	// A row may do its extra work and still answer false, after which P_KillMobj puts the object
	// into the usual death state. True means the state is already settled and must not be
	// overwritten.
	const intergame_t game = P_InterGame();
	switch (target->type)
	{
	case MT_PLAYER: PlayerDeath(target, inflictor, source, damagetype); return true;
	case MT_ZUDA_LEFTOVER: LeftoverDeath(target, inflictor); return true;
	case MT_BLZTRAP: target->fuse = 35; return false;
	case MT_BLASTEXECUTOR:
		// The angle of the map thing serves as the tag of the linedefs to run, so an executor that
		// was not placed by the map triggers nothing.
		if (target->spawnpoint)
			P_LinedefExecute(static_cast<mtag_t>(target->spawnpoint->angle), source ? source : inflictor,
				target->subsector ? target->subsector->sector : nullptr);
		return false;
	case MT_ITEMCAPSULE: CapsuleDeath(target, inflictor, source, damagetype); return false;
	case MT_MONITOR: Obj_MonitorOnDeath(target, source); return false;
	case MT_BANANA:
	case MT_BANANA_SHIELD: BananaDeath(target, inflictor); return false;
	case MT_DROPTARGET:
	case MT_DROPTARGET_SHIELD: target->fuse = 1; return false;
	case MT_BATTLEBUMPER:
		P_StartMobjSound(target, 723);
		// P_KillMobj has just set MF_NOGRAVITY on this type; clearing it lets the upward push
		// below end in a fall.
		target->flags &= ~MF_NOGRAVITY;
		target->destscale = target->scale * 3 / 2;
		target->scalespeed = 655;
		if (!P_MobjWasRemoved(target->target))
			P_InstaThrust(target, R_PointToAngle2(target->target->x, target->target->y, target->x, target->y),
				4 * target->scale);
		target->momz += 18 * target->scale;
		target->fuse = 8;
		BumperShell(target);
		return false;
	case MT_CDUFO:
		P_StartMobjSound(inflictor, 782);
		target->momz = -(3 * mapobjectscale) / 2;
		target->fuse = 70;
		P_AddBrokenPrison(target, inflictor, source);
		return false;
	case MT_BATTLECAPSULE:
		target->fuse = 16;
		target->flags |= MF_NOCLIP | MF_NOCLIPTHING;
		// The capsule takes a twelfth of the inflictor's horizontal speed: a hit at 24 units
		// pushes it away at 2.
		if (inflictor)
			P_InstaThrust(target, R_PointToAngle2(inflictor->x, inflictor->y, target->x, target->y),
				FixedHypot(inflictor->momx, inflictor->momy) / 12);
		target->momz += 8 * target->scale;
		P_StartMobjSound(target, 782);
		P_AddBrokenPrison(target, inflictor, source);
		return false;
	case MT_BATTLEUFO: Obj_BattleUFODeath(target, inflictor); return false;
	case MT_BLENDEYE_MAIN: VS_BlendEye_Death(target, inflictor); return false;
	case MT_BLENDEYE_GLASS: VS_BlendEye_Glass_Death(target, inflictor); return false;
	case MT_BLENDEYE_BLUBBO: VS_BlubboDeath(target, inflictor); return false;
	case MT_EMFAUCET_DRIP: Obj_EMZDripDeath(target, inflictor); return false;
	case MT_RIDU:
	case MT_RIDU_SHIELD:
		if (!(target->flags2 & MF2_AMBUSH))
			target->momz += P_MobjFlip(target) * 20 * target->scale;
		return false;
	case MT_FROGGER:
	case MT_ROBRA_HEAD:
	case MT_BLUEROBRA_HEAD: KillChain(target, inflictor, source); return false;
	case MT_BLENDEYE_GENERATOR: BlendEyeGeneratorDeath(target, inflictor, source); return true;
	case MT_SPIKE:
	case MT_WALLSPIKE:
		// Entering S_NULL removes an object, so a spike without a death state is left to
		// P_KillMobj and breaks into no pieces.
		if (target->info->deathstate == S_NULL)
			return false;
		SpikeBreaks(target);
		return true;
	default: (void)game; return false;
	}
}
} // namespace

// Held and loose forms are separate types and each needs its own entry; a type missing here is not
// treated as an item.
bool P_IsZudaItem(int32_t type)
{
	switch (type)
	{
	case MT_BOLZANITEM:
	case MT_BOLZANITEM_SHIELD:
	case MT_BANANA:
	case MT_BANANA_SHIELD:
	case MT_ZEDEROVO:
	case MT_ZEDEROVO_SHIELD:
	case MT_RIDU:
	case MT_RIDU_SHIELD:
	case MT_SSMINE_SHIELD:
	case MT_SSMINE:
	case MT_LANDMINE:
	case MT_DROPTARGET:
	case MT_DROPTARGET_SHIELD:
	case MT_RUVAZED:
	case MT_SPB:
	case MT_BUBBLESHIELDTRAP:
	case MT_GARDENTOP:
	case MT_VEDEVAR:
	case MT_SINK:
	case MT_DERURIZE:
	case MT_POGOSPRING: return true;
	default: return false;
	}
}

// Decides whether the death counts, and prepares the player for it: each early false means the
// player lives on. Health is not zeroed here and the body is not flung; that is the work of
// P_KillMobj and its helpers.
bool P_KillPlayer(player_t *player, uint8_t damagetype)
{
	const intergame_t game = P_InterGame();
	mobj_t *mo = player->mo;
	// Read before P_DoPlayerExit can change either value, so a pit fall that itself ends an
	// spbattack run is still recorded as a fall in the round conditions.
	const bool out = player->exiting || (player->pflags & PF_NOCONTEST);
	// In a game with neither teams nor spectators this kind passes through the ordinary tests
	// below instead.
	if (damagetype == DMG_SPECTATOR && (game.teams || game.spectators))
	{
		if (inter_hooks.set_spectator)
			inter_hooks.set_spectator(P_PlayerNum(player));
	}
	else
	{
		// A respawning player survives everything but the time limit.
		if (player->respawn.state && damagetype != DMG_TIMEOVER)
		{
			if (inter_hooks.instashield)
				inter_hooks.instashield(player);
			return false;
		}
		if (game.specialstage && !player->exiting)
		{
			if (damagetype == DMG_DEATHPIT && inter_hooks.titlecard_echo)
				inter_hooks.titlecard_echo(player, "FALL OUT!");
			P_DoPlayerExit(player, PF_NOCONTEST);
		}
		// This follows the special-stage exit on purpose: a fall that has just made the player
		// exit ends here too. The body shrinks away without touching anything instead of dying.
		if (damagetype == DMG_DEATHPIT && player->exiting)
		{
			mo->destscale = 1;
			mo->flags |= MF_NOCLIPTHING;
			return false;
		}
		if (game.spbattack && !player->exiting)
			P_DoPlayerExit(player, PF_NOCONTEST);
		if (damagetype == DMG_DEATHPIT)
		{
			if (!out)
			{
				player->roundconditions.felloff = true;
				player->roundconditions.recheck = true;
			}
			if (game.bumpers || game.checkpoints)
			{
				// A fall is charged to the player in pitblame if he is still in the game and not a
				// spectator; the blame is then reset so that a later fall is not charged to him as
				// well. With nobody to blame the fall costs one health, but only a cooperative
				// game takes the last: 3 becomes 2 anywhere, while 1 becomes 0 in a cooperative
				// game and stays 1 otherwise.
				const int32_t blame = player->pitblame;
				mobj_t *blamer = blame >= 0 && blame < MAXPLAYERS && playeringame[blame] && !players[blame].spectator
					? players[blame].mo
					: nullptr;
				if (blamer && !P_MobjWasRemoved(blamer))
				{
					P_DamageMobj(mo, blamer, blamer, 1, DMG_KARMA);
					player->pitblame = 255;
				}
				else if (mo->health > 1 || (game.cooperative && mo->health == 1))
					mo->health--;
			}
			// Health left over turns the fall into a respawn. In spbattack a pit is final whatever
			// the health.
			if (!game.spbattack && mo->health > 0)
			{
				if (user_hooks.ingame_respawn)
					user_hooks.ingame_respawn(player);
				return false;
			}
		}
		else if (leveltime < starttime && inter_hooks.fault)
			inter_hooks.fault(player);
	}
	if (!player->spectator)
		mo->renderflags &= ~RF_DONTDRAW;
	if (inter_hooks.drop_emeralds)
		inter_hooks.drop_emeralds(player);
	player->carry = CR_NONE;
	if (inter_hooks.reset_color)
		inter_hooks.reset_color(player);
	P_ResetPlayer(player);
	P_SetPlayerMobjState(mo, mo->info->deathstate);
	P_RemovePlayerIndicators(player);
	if (damagetype == DMG_TIMEOVER)
		player->pflags |= PF_ELIMINATED;
	return true;
}

// The order is flags and health, script hook, map special, held item, player, type and finally the
// death state. Scripts and helpers may remove the object, hence the repeated removal tests between
// the steps.
void P_KillMobj(mobj_t *target, mobj_t *inflictor, mobj_t *source, uint8_t damagetype)
{
	if (!target || P_MobjWasRemoved(target))
		return;
	// Removed attackers become null once here, so the helpers can get by with a plain pointer
	// test, as BananaDeath does.
	if (P_MobjWasRemoved(inflictor))
		inflictor = nullptr;
	if (P_MobjWasRemoved(source))
		source = nullptr;
	if (target->flags & (MF_BOSS | MF_ENEMY))
		target->momx = target->momy = target->momz = 0;
	if (FallsWhenDead(target->type))
		target->flags &= ~MF_NOGRAVITY;
	else
		target->flags |= MF_NOGRAVITY;
	if (target->flags2 & MF2_VESPRAPULL)
	{
		P_SetTarget2(&target->tracer, static_cast<mobj_t *>(nullptr));
		target->movefactor = 0;
	}
	target->flags &= ~(MF_SPECIAL | MF_SHOOTABLE | MF_FLOAT);
	target->flags2 &= ~(MF2_VESPRAPULL | MF2_SKULLFLY);
	target->health = 0;
	if (target->type != MT_PLAYER && target->type != MT_BATTLEBUMPER)
		target->shadowscale = 0;

	// When a script takes the death over, none of the later steps run, so the holder's item count
	// stays as it was. The flags and health above have already changed by then.
	if (LUA_HookMobjDeath(target, inflictor, source, damagetype) || P_MobjWasRemoved(target))
		return;
	P_ActivateThingSpecial(target, source);
	if (P_MobjWasRemoved(target))
		return;
	ReleaseHeldItem(target, inflictor, source);
	if (P_MobjWasRemoved(target)) // its orbit's repair let it go
		return;
	if (target->player)
		PlayerObjectDies(target, source);
	if (target->type == MT_RANDOMITEM && source && source->player)
	{
		// The box remembers its taker in target, the same field ReleaseHeldItem reads as the
		// holder, so this has to come after that call.
		P_SetTarget2(&target->target, source);
		target->fuse = P_InterGame().circuit ? 72 : 2;
	}
	if (TypeDeath(target, inflictor, source, damagetype) || P_MobjWasRemoved(target))
		return;
	if (target->player)
		P_SetPlayerMobjState(target, target->info->deathstate);
	else
		P_SetMobjState(target, target->info->deathstate);
}
