// The Vedevar item thief: a ghost circles a centre on a widening ring, seen only by its user, steals the item of the
// first other racer that touches it, carries it home in a small capsule, queues above its owner and hands the item
// over once the owner may take one. The fake shadow keeps the ghost's shadow on the centre's floor while it floats.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "info/info.h"
#include "kart/k_hitlag.h"
#include "kart/k_roulette.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_round.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "render/r_things.h"
#include "state/g_state.h"
#include "world/p_slopes.h"
#include "world/r_geometry.h"

namespace
{

using behave::Gone;

// The ghost's mode (extravalue1).
enum : int32_t
{
	// Normal order is patrol, Steal, returning, JoinQueue, queued, AwardImmediately, handing over.
	// A returning ghost skips the queue when its owner can take the item at first touch.
	kPatrol = 0,
	kReturning = 1,
	kQueued = 2,
	kHandingOver = 3,
};

// A robbed racer carries this in vedevartimer, and Obj_VedevarCollide ignores a racer whose timer
// still runs.
constexpr uint16_t kVedevarTime = 490;
constexpr int32_t kTheftHitLag = 17, kTheftFlicker = 18, kAwardHold = 70;
// A queue above one owner is never longer than the players of a game.
constexpr int32_t kQueueLimit = MAXPLAYERS;
// The first ghost of a queue has the dark value with a white shadow, the ones behind it the other
// value without.
constexpr uint8_t kShadowDark = 15, kShadowQueued = 31;
constexpr uint32_t kViewBits = RF_DONTDRAW, kModulate = 0x4000000, kTrans80 = 0x80000000u;

player_t *PlayerOf(const mobj_t *mo)
{
	return !Gone(mo) && mo->player ? mo->player : nullptr;
}

bool Leads(const mobj_t *mo)
{
	const player_t *player = PlayerOf(mo);
	return player && player->position == 1;
}

// A binary angle scaled by a 16.16 factor, wrapping as angles do.
binangle_t ScaleAngle(binangle_t angle, fixed16_t factor)
{
	// The product needs 64 bits, and the cast drops whole turns: 90 degrees times 5.0 is 450,
	// which comes out as 90 again.
	return static_cast<binangle_t>((static_cast<int64_t>(angle) * factor) >> FRACBITS);
}

// 24 x scale x (base + sin(angle)): the drawn bob.
fixed16_t Bob(const mobj_t *ghost, binangle_t angle, fixed16_t base)
{
	// At scale 1 a base of 1.0 swings the sprite from 0 to 48 units, while the queue's base of
	// -3/4 swings it from -42 to 6.
	return FixedMul(24 * ghost->scale, base + behave::Sin(angle));
}

void SetShadow(mobj_t *ghost, uint8_t color, bool white)
{
	ghost->shadowcolor = color;
	ghost->whiteshadow = white;
}

// The best-placed other racer with a live zuda; a leader is taken at once.
mobj_t *FindDuelTarget(const mobj_t *excluded)
{
	// Stays null when nobody qualifies, so callers must accept having no target.
	mobj_t *best = nullptr;
	uint8_t bestposition = UINT8_MAX;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t &p = players[i];
		if (!playeringame[i] || p.spectator || p.exiting || Gone(p.mo) || p.mo->health <= 0 || p.mo == excluded)
			continue;
		if (p.position <= 1)
			return p.mo;
		// The strict comparison keeps the lower player index when two racers share a position.
		if (p.position < bestposition)
		{
			best = p.mo;
			bestposition = p.position;
		}
	}
	return best;
}

mobj_t *CentreOf(const mobj_t *ghost)
{
	// The target field changes meaning with the mode: centre on patrol, owner while returning or
	// queued, award during the hand-over. The type test keeps an owner or award from being taken
	// for a centre.
	mobj_t *centre = ghost->target;
	return !Gone(centre) && centre->type == MT_VEDEVAR_CENTER ? centre : nullptr;
}

// The queued ghosts of an owner, first to last, at most a game's players long.
std::vector<mobj_t *> Queue(const player_t *player)
{
	// The links run from hovervedevar through each ghost's tracer. Callers get a copy of the
	// pointers, so they may relink ghosts while they walk it.
	std::vector<mobj_t *> queue;
	for (mobj_t *g = player->hovervedevar; !Gone(g) && g->extravalue1 == kQueued; g = g->tracer)
	{
		// A chain that loops back on itself ends here instead of running forever.
		if (static_cast<int32_t>(queue.size()) >= kQueueLimit ||
			std::find(queue.begin(), queue.end(), g) != queue.end())
			break;
		queue.push_back(g);
	}
	return queue;
}

// Starts handing the stolen item over through an orbiting award; false while the owner may not take it.
bool AwardImmediately(mobj_t *ghost)
{
	mobj_t *owner = ghost->target;
	if (Gone(owner))
		return false;
	if (player_t *player = PlayerOf(owner))
	{
		// A leading owner is refused as well as one who can't pick up an item box. A queued ghost
		// simply asks again on its next think.
		if (player->position == 1 || !P_CanPickupItem(player, PICKUP_ITEMBOX))
			return false;
		player->roulette.holdtics = kAwardHold;
	}
	// Hover puts a queued ghost at its owner's z and keeps the height above it in momz, so that
	// offset is added before the momentum is cleared. Otherwise the award would start down at the
	// owner.
	ghost->z += ghost->momz;
	ghost->momx = ghost->momy = ghost->momz = 0;
	mobj_t *award = P_SpawnMobjFromMobj(ghost, 0, 0, 0, MT_EMERALD);
	if (Gone(award))
		return false;
	P_SetMobjState(award, S_INVISIBLE);
	Obj_BeginEmeraldOrbit(award, owner, 0, 64, 128);
	if (!Gone(ghost->hprev))
		Obj_SetEmeraldAwardee(award, ghost->hprev);
	// From here the ghost follows the award, no longer the owner, and the mode change takes it out
	// of what Queue counts. Its tracer is left alone because Advance still needs it.
	ghost->extravalue1 = kHandingOver;
	P_SetTarget2(&ghost->target, award);
	ghost->renderflags &= ~(kViewBits | RF_BLENDMASK);
	SetShadow(ghost, kShadowDark, true);
	return true;
}

// The stolen item shown in a small capsule that rides the ghost.
void CarryCapsule(mobj_t *ghost, const player_t *victim, int32_t kind, int32_t amount)
{
	mobj_t *capsule = ghost->hprev;
	// A capsule that still exists is reused and only its contents are rewritten below.
	if (Gone(capsule))
	{
		capsule = P_SpawnMobjFromMobj(ghost, 0, 0, 0, MT_ITEMCAPSULE);
		if (Gone(capsule))
			return;
		capsule->shadowscale = 0;
		capsule->flags |= MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPHEIGHT | MF_NOCLIPTHING;
		capsule->flags2 |= MF2_STRONGBOX;
		P_SetTarget2(&capsule->target, ghost);
		capsule->sprzoff = 20 * ghost->scale;
		P_SetTarget2(&ghost->hprev, capsule);
	}
	capsule->threshold = kind;
	capsule->movecount = amount;
	capsule->extravalue2 = !Gone(victim->mo) ? victim->mo->color : 0;
}

void Steal(mobj_t *ghost, mobj_t *toucher)
{
	// The caller has made sure that the toucher is a player with at least one item.
	player_t *victim = toucher->player;
	K_AddHitLag(toucher, kTheftHitLag, false);
	ghost->extravalue1 = kReturning;
	// Kind and amount are read before K_StripItems takes them from the victim.
	int32_t kind = victim->itemtype, amount = victim->itemamount;
	// With the kitchen sink enabled, a stolen SPB becomes one kitchen sink whatever the amount
	// was, and the SPB's cooldown is set to zero.
	if (K_ItemEnabled(KITEM_KITCHENSINK) && kind == KITEM_SPB)
	{
		K_SetItemCooldown(KITEM_SPB, 0);
		kind = KITEM_KITCHENSINK;
		amount = 1;
	}
	CarryCapsule(ghost, victim, kind, amount);
	ghost->movefactor = kind;
	ghost->movecount = amount;
	K_StripItems(victim);
	K_ZudaSound(toucher, "sfx_v3u92", 255);
	// A robbed leader gets no such time, so another ghost may rob that racer again at once.
	if (victim->position != 1)
		victim->vedevartimer = kVedevarTime;
	// The steal timer is one byte wide: the theft's time saturates it.
	victim->stealingtimer = static_cast<uint8_t>(std::min<uint16_t>(kVedevarTime, UINT8_MAX));
	// Remembered so that Return can leave the victim out when it has to look for a new owner.
	P_SetTarget2(&ghost->hnext, toucher);
	mobj_t *centre = CentreOf(ghost);
	// The owner is read from the centre before the centre is removed below. Without a live one,
	// the best-placed racer other than the victim gets the item, and if there is none the ghost
	// starts its return with no target.
	mobj_t *owner = centre && !Gone(centre->target) ? centre->target : FindDuelTarget(toucher);
	P_SetTarget2(&ghost->target, owner);
	if (centre)
		P_RemoveMobj(centre);
	ghost->renderflags &= ~kViewBits;
	SetShadow(ghost, kShadowDark, true);
	ghost->movedir = kTheftFlicker;
	P_SetMobjState(ghost, S_VEDEVAR_RETURNING);
}

// Joins the end of the owner's queue; false when the queue is full (the ghost keeps returning).
bool JoinQueue(mobj_t *ghost, player_t *owner)
{
	std::vector<mobj_t *> queue = Queue(owner);
	if (static_cast<int32_t>(queue.size()) >= kQueueLimit)
		return false;
	K_ZudaSound(owner->mo, "sfx_kc3d", 255);
	ghost->extravalue1 = kQueued;
	// An old link left here would be followed by Queue as if more ghosts came after this one.
	P_SetTarget2(&ghost->tracer, static_cast<mobj_t *>(nullptr));
	if (queue.empty())
		P_SetTarget2(&owner->hovervedevar, ghost);
	else
		P_SetTarget2(&queue.back()->tracer, ghost);
	// Places count from 1 and Hover multiplies its height by them, so a ghost joining behind two
	// others gets 3.
	ghost->reactiontime = queue.empty() ? 1 : queue.back()->reactiontime + 1;
	SetShadow(ghost, queue.empty() ? kShadowDark : kShadowQueued, queue.empty());
	return true;
}

void Patrol(mobj_t *ghost, mobj_t *centre)
{
	// At least 1, because the radius is the divisor of the next line.
	const fixed16_t radius = std::max<fixed16_t>(1, centre->radius);
	// A smaller ring turns faster, which keeps the speed along it about even: with a full radius
	// of 128, the step is 20 degrees at radius 32 and 5 degrees at 128.
	const binangle_t step = ScaleAngle(5 * ANG1, FixedDiv(std::max<fixed16_t>(radius, centre->threshold), radius));
	// A ghost exactly on the centre has no bearing from it, so its own angle, set by
	// Obj_InitVedevarCenter, gives the start.
	const bool centred = ghost->x == centre->x && ghost->y == centre->y;
	const binangle_t orbit = (centred ? ghost->angle : R_PointToAngle2(centre->x, centre->y, ghost->x, ghost->y)) +
		step;
	// The momentum is the whole gap to the next point on the ring, so the ghost's normal move
	// lands it there.
	ghost->momx = centre->x + FixedMul(radius, behave::Cos(orbit)) - ghost->x;
	ghost->momy = centre->y + FixedMul(radius, behave::Sin(orbit)) - ghost->y;
	ghost->angle = orbit + ANGLE_90;
	ghost->sprzoff = Bob(ghost, orbit, FRACUNIT);
	const fixed16_t ground = centre->standingslope
		? P_GetSlopeZAt(centre->standingslope, ghost->x, ghost->y)
		: (centre->eflags & MFE_VERTICALFLIP ? centre->ceilingz : centre->floorz);
	ghost->z = centre->eflags & MFE_VERTICALFLIP ? ground - ghost->height : ground;
	if (!(leveltime & 1))
		behave::Ghost(ghost, 0, 8);
	// The flash cycle changes between 7, 8 and 9 tics every eight tics, which makes the flicker
	// uneven. At leveltime 9 the cycle is 8, the remainder 1, and the first flash shows.
	const uint32_t cycle = (leveltime / 8) % 3 + 7;
	switch (leveltime % cycle)
	{
	case 1: SetShadow(ghost, 5, true); break;
	case 2: SetShadow(ghost, 181, true); break;
	case 3: SetShadow(ghost, 255, true); break;
	default: SetShadow(ghost, kShadowDark, false); break;
	}
}

void Return(mobj_t *ghost)
{
	mobj_t *owner = ghost->target;
	// With no living owner the ghost spins in eighths of a turn and searches again on each think
	// until a target turns up.
	if (Gone(owner) || owner->health <= 0)
	{
		P_SetTarget2(&ghost->target, FindDuelTarget(ghost->hnext));
		ghost->angle += ANGLE_45;
		ghost->sprzoff = Bob(ghost, static_cast<binangle_t>(leveltime) << 27, FRACUNIT - 3 * FRACUNIT / 4);
	}
	else
	{
		const fixed16_t ownerspeed = FixedHypot(owner->momx, owner->momy);
		// Half a radius faster than the owner, so the ghost gains on it: with radius 32 it goes 48
		// after a standing owner and 76 after one moving at 60.
		fixed16_t speed = std::max(ownerspeed, ghost->radius) + ghost->radius / 2;
		// The cap lets a leader who drives faster than this stay ahead of the ghost. Leads also
		// guarantees that owner->player is set.
		if (Leads(owner))
			speed = std::min(speed, K_GetZudaSpeed(owner->player, false, false) / 2);
		ghost->angle = R_PointToAngle2(ghost->x, ghost->y, owner->x, owner->y);
		P_InstaThrust(ghost, ghost->angle, speed);
		ghost->z = owner->z;
		ghost->color = owner->color;
	}
	if (!(leveltime & 1))
		behave::Ghost(ghost, ghost->color, 8);
	if (ghost->movedir > 0)
		ghost->whiteshadow = !ghost->whiteshadow;
}

// Gives each ghost of the owner's queue its place, first to last.
void Renumber(player_t *owner)
{
	int32_t place = 1;
	for (mobj_t *g : Queue(owner))
		g->reactiontime = place++;
}

// The queue moves on after its first ghost starts its hand-over.
void Advance(player_t *owner, mobj_t *handed)
{
	// Read before the tracer is cleared below; it is the only way to the rest of the queue. The
	// handed ghost must be the queue's first.
	mobj_t *next = handed->tracer;
	P_SetTarget2(&owner->hovervedevar,
		!Gone(next) && next->extravalue1 == kQueued ? next : static_cast<mobj_t *>(nullptr));
	P_SetTarget2(&handed->tracer, static_cast<mobj_t *>(nullptr));
	if (Gone(owner->hovervedevar))
		return;
	SetShadow(owner->hovervedevar, kShadowDark, true);
	Renumber(owner);
}

void Hover(mobj_t *ghost)
{
	mobj_t *owner = ghost->target;
	if (Gone(owner))
	{
		// An owner that left keeps no reference from its ghosts.
		P_SetTarget2(&ghost->target, static_cast<mobj_t *>(nullptr));
		ghost->renderflags &= ~RF_BLENDMASK;
		return;
	}
	player_t *player = owner->player;
	const binangle_t facing = (player ? player->drawangle : owner->angle) + ANGLE_67h;
	// The ghost stands this far behind the turned facing: two owner radii plus its own, so 64 for
	// radii of 16 and 32.
	const fixed16_t back = 2 * owner->radius + ghost->radius;
	P_MoveOrigin(ghost, owner->x - FixedMul(back, behave::Cos(facing)), owner->y - FixedMul(back, behave::Sin(facing)),
		owner->z);
	ghost->momx = ghost->momy = 0;
	// Each place adds one storey. At scale 1 with an owner 40 high a storey is 68 units, so the
	// third ghost aims for 204.
	const fixed16_t lift = P_MobjFlip(ghost) * ghost->reactiontime * (48 * ghost->scale + owner->height / 2);
	// Since the ghost is put back at the owner's z each time, momz acts as its height and closes
	// an eighth of the gap per think.
	ghost->momz += (lift - ghost->momz) / 8;
	ghost->angle = facing;
	ghost->pitch = owner->pitch;
	ghost->roll = owner->roll;
	ghost->sprzoff = Bob(ghost, static_cast<binangle_t>(leveltime) << 26, -3 * FRACUNIT / 4);
	// Only the first ghost may hand over, which keeps the items in the order in which the ghosts
	// joined.
	if (player && player->hovervedevar == ghost && AwardImmediately(ghost))
	{
		Advance(player, ghost);
		return;
	}
	ghost->renderflags &= ~RF_BLENDMASK;
	if (!Leads(owner))
		return;
	// While the owner leads, and so can't be given the item, the queued ghost is drawn modulated
	// with a short-lived additive image over it.
	ghost->renderflags |= kModulate;
	mobj_t *image = P_SpawnGhostMobj(ghost);
	if (Gone(image))
		return;
	image->fuse = 2;
	image->renderflags = (image->renderflags & ~(RF_BLENDMASK | RF_TRANSMASK)) | RF_ADD | kTrans80;
	image->momz = ghost->momz;
}

void HandOver(mobj_t *ghost)
{
	mobj_t *award = ghost->target;
	// The award's disappearance is the sign that the hand-over has ended, and the ghost goes with
	// it.
	if (Gone(award))
	{
		P_RemoveMobj(ghost);
		return;
	}
	P_MoveOrigin(ghost, award->x, award->y, award->z);
	ghost->destscale = award->scale;
	if (!Gone(award->target))
		ghost->angle = R_PointToAngle2(ghost->x, ghost->y, award->target->x, award->target->y);
}

void CarryAlong(mobj_t *ghost)
{
	if (mobj_t *capsule = ghost->hprev; !Gone(capsule))
	{
		capsule->extravalue1 = ghost->scale / 3;
		// The sprite offsets put the capsule one ghost radius out in the direction the ghost
		// faces, without moving the capsule itself.
		capsule->sprxoff = FixedMul(ghost->radius, behave::Cos(ghost->angle));
		capsule->spryoff = FixedMul(ghost->radius, behave::Sin(ghost->angle));
	}
	behave::CountDown(ghost->movedir);
}

} // namespace

void Obj_VedevarDeploy(mobj_t *user)
{
	if (Gone(user))
		return;
	mobj_t *centre = P_SpawnMobjFromMobj(user, 0, 0, 0, MT_VEDEVAR_CENTER);
	if (Gone(centre))
		return;
	centre->angle = user->angle;
	Obj_InitVedevarCenter(centre, user);
	// The centre takes the user's feet and head as its floor and ceiling, which Patrol uses where
	// there is no slope. They are set after spawning so that these values are the ones that stay.
	centre->floorz = user->z;
	centre->ceilingz = user->z + user->height;
	centre->z = centre->eflags & MFE_VERTICALFLIP ? centre->ceilingz - centre->height + 1 : centre->floorz - 1;
	K_ZudaSound(user, "sfx_v3u92", 255);
}

void Obj_InitVedevarCenter(mobj_t *centre, mobj_t *owner)
{
	mobj_t *ghost = P_SpawnMobjFromMobj(centre, 0, 0, 0, MT_VEDEVAR);
	if (Gone(ghost))
		return;
	// A positive threshold set beforehand is kept as the ring's full radius; otherwise it is 128
	// units at the centre's scale.
	if (centre->threshold <= 0)
		centre->threshold = 128 * centre->scale;
	centre->radius = ghost->radius;
	ghost->angle = centre->angle;
	P_SetTarget2(&ghost->target, centre);
	P_SetTarget2(&centre->target, Gone(owner) ? static_cast<mobj_t *>(nullptr) : owner);
	ghost->extravalue1 = kPatrol;
	// Hidden from all views first, then shown again to the owner's. Without a player as owner it
	// stays hidden until Steal clears the bits.
	ghost->renderflags |= kViewBits;
	if (const player_t *player = PlayerOf(owner))
		ghost->renderflags &= ~K_GetPlayerDontDrawFlag(player);
	Obj_SpawnFakeShadow(ghost);
}

void Obj_VedevarCenterThink(mobj_t *centre)
{
	// The ring grows by 1/64 of its full radius per think, at least by 1, and stops exactly at the
	// full radius. From 32 to 128 units that is 2 a think, or 48 thinks.
	if (centre->radius < centre->threshold)
		centre->radius = std::min(centre->threshold, centre->radius + std::max(1, centre->threshold / 64));
}

void Obj_VedevarThink(mobj_t *ghost)
{
	switch (ghost->extravalue1)
	{
	case kPatrol:
		if (mobj_t *centre = CentreOf(ghost))
			Patrol(ghost, centre);
		break;
	case kReturning: Return(ghost); break;
	case kQueued: Hover(ghost); break;
	case kHandingOver:
		HandOver(ghost);
		// HandOver may have removed the ghost, and CarryAlong must not touch it after that.
		if (Gone(ghost))
			return;
		break;
	default: break;
	}
	CarryAlong(ghost);
}

void Obj_VedevarCollide(mobj_t *ghost, mobj_t *toucher)
{
	player_t *player = PlayerOf(toucher);
	if (!player)
		return;
	if (ghost->extravalue1 == kReturning && toucher == ghost->target)
	{
		// If the owner can't take the item and the queue is full, the mode stays returning and a
		// later touch tries again.
		if (!AwardImmediately(ghost))
			JoinQueue(ghost, player);
		return;
	}
	if (ghost->extravalue1 != kPatrol)
		return;
	const mobj_t *centre = CentreOf(ghost);
	if ((centre && toucher == centre->target) || player->vedevartimer)
		return;
	// Set before the item check, so a racer with empty hands gets the flag too.
	player->pflags |= PF_CASTSHADOW;
	if (!player->itemamount)
		return;
	Steal(ghost, toucher);
}

// A queued ghost that is removed (by a script, or with the level) leaves its owner's queue, which closes over it.
void Obj_VedevarRemoved(mobj_t *ghost)
{
	player_t *owner = ghost->extravalue1 == kQueued ? PlayerOf(ghost->target) : nullptr;
	if (!owner)
		return;
	if (owner->hovervedevar == ghost)
	{
		Advance(owner, ghost);
		return;
	}
	// The ghost before the removed one takes over its link. When the second of three leaves, the
	// first links to the third, which Renumber then gives place 2.
	for (mobj_t *g : Queue(owner))
		if (g->tracer == ghost)
		{
			P_SetTarget2(&g->tracer, ghost->tracer);
			Renumber(owner);
			return;
		}
}

bool Obj_VedevarShadowZ(const mobj_t *ghost, fixed16_t *z, pslope_t **slope)
{
	// False leaves z and slope unwritten, so a caller must not read them then.
	if (Gone(ghost) || ghost->type != MT_VEDEVAR || ghost->extravalue1 != kPatrol)
		return false;
	const mobj_t *centre = CentreOf(ghost);
	if (!centre)
		return false;
	*z = ghost->z;
	if (slope)
		*slope = centre->standingslope;
	return true;
}

mobj_t *Obj_SpawnFakeShadow(mobj_t *object)
{
	mobj_t *shadow = P_SpawnMobjFromMobj(object, 0, 0, 0, MT_SHADOW);
	if (Gone(shadow))
		return nullptr;
	P_SetTarget2(&shadow->tracer, object);
	// The shadow's size moves from the object to the new mobj, or two shadows would be drawn. If
	// spawning fails, the object keeps its own.
	shadow->shadowscale = object->shadowscale;
	object->shadowscale = 0;
	return shadow;
}

void Obj_FakeShadowThink(mobj_t *shadow)
{
	const mobj_t *object = shadow->tracer;
	if (Gone(object))
	{
		P_RemoveMobj(shadow);
		return;
	}
	shadow->whiteshadow = object->whiteshadow;
	shadow->shadowcolor = object->shadowcolor;
	// A flipped object stands on the ceiling, so its feet are at the top of its height.
	const fixed16_t feet = object->eflags & MFE_VERTICALFLIP ? object->z + object->height : object->z;
	P_MoveOrigin(shadow, object->x, object->y, feet);
}

bool Obj_FakeShadowZ(const mobj_t *shadow, fixed16_t *z, pslope_t **slope)
{
	return Obj_VedevarShadowZ(shadow->tracer, z, slope);
}
