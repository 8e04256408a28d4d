// The Super Pippit power-up: a controller hovering over its owner's zuda and
// four birds circling it. The controller picks the nearest rival in reach;
// the birds leave the circle one after another to attack it, a hit damaging
// and stumbling the rival. A whip or a guard knocks a bird away, and birds
// come back to the circle when their target gets too far from the owner.
//
// Controller fields: target the owner's zuda, fuse the swarm's end as a level
// tic, movecount its mode, tracer the rival it sends birds at, hnext the first
// bird of the circle chain, radius the circle's, sprzoff the rise at the end,
// threshold the tic before which no bird hits. Bird fields: target the
// controller, threshold its place 0..3, extravalue1 its mode, extravalue2 its
// last flight mode, movecount the tics before it acts, cusval its recovery
// sound's cool-down, tracer its rival, hprev the rival the controller gave it,
// hnext the next bird of the chain.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "info/info.h"
#include "info/sfx_numbers.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_damage.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "render/r_things.h"
#include "state/g_state.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{

using behave::Cos;
using behave::Gone;
using behave::Sin;

// The swarm starts in SWARM_RISING and turns SWARM_IDLE once ControllerHeight has brought it to
// the owner's head. ChooseRival makes it SWARM_ATTACKING, a landed hit SWARM_AFTERHIT and GiveUp
// SWARM_RECALLING; Arrive returns it to SWARM_IDLE. Rivals are sought only in SWARM_IDLE and
// SWARM_AFTERHIT.
enum controllermode_t : int32_t
{
	SWARM_RISING = 0,
	SWARM_IDLE = 1,
	SWARM_ATTACKING = 2,
	SWARM_AFTERHIT = 3,
	SWARM_RECALLING = 4,
};

// Only a bird in BIRD_ATTACKING can hit. That mode also covers the flight home, when the bird has
// no rival left. BIRD_KNOCKED gets no steering at all, while BIRD_FALLEN steers weakly; Countdown
// turns both back into BIRD_ATTACKING.
enum birdmode_t : int32_t
{
	BIRD_CIRCLING = 0,
	BIRD_ATTACKING = 1,
	BIRD_KNOCKED = 2,
	BIRD_FALLEN = 3,
};

// The last value is kept only to notice a change, so that Fly plays a flight sound once per change
// and not on every tic.
enum flightmode_t : int32_t
{
	FLIGHT_CRUISE = 0,
	FLIGHT_CLOSING = 1,
	FLIGHT_BRAKING = 2,
};

constexpr int32_t kBirds = 4;
constexpr int32_t kEndTics = 35;        // the swarm's farewell: no searching, no attacks
constexpr int32_t kLaunchSpacing = 8;   // tics between two birds leaving the circle
constexpr int32_t kKnockedTics = 350;   // a whipped or guarded bird's time out
constexpr int32_t kFallenPainTics = 70; // a fallen bird waits while its owner hurts
constexpr int32_t kRecoverSoundTics = 70;
constexpr int32_t kHitSpacing = 35; // tics after the victim's hit-lag before the next hit
constexpr uint16_t kFirstGold = 116, kGolds = 5;
constexpr randclass_t kLineStream = 3;
// Binary angles wrap at 2^32, so this step gives one full turn in 70 tics.
constexpr binangle_t kTurnPerTic = static_cast<binangle_t>(0x100000000ULL / 70);
constexpr binangle_t kBobStep = ANGLE_11hh;
constexpr binangle_t kCloseCone = ANGLE_11hh, kBrakeCone = ANGLE_45, kStraightCone = ANG1;
// As a fixed-point factor this is 58254/65536, so a braking bird keeps about 0.89 of its
// horizontal speed each tic.
constexpr fixed16_t kBrake = 58254;
constexpr uint32_t kNoClip = MF_NOCLIP | MF_NOCLIPHEIGHT;
constexpr uint32_t kAdditive = RF_ADD;

fixed16_t Units(int32_t units)
{
	return units * mapobjectscale;
}

bool IsController(const mobj_t *mo)
{
	return !Gone(mo) && mo->type == MT_SUPER_PIPPIT_CONTROLLER;
}

// A zuda a bird may go on chasing: its player still in the game and racing.
bool Chaseable(const mobj_t *zuda)
{
	return !Gone(zuda) && zuda->player && !zuda->player->spectator;
}

// The colour moves on every 4 tics and repeats after 20. At level tic 47, 47 / 4 is 11, 11 % 5 is
// 1, and the colour is 117.
uint16_t GoldColor()
{
	return static_cast<uint16_t>(leveltime / 4 % kGolds + kFirstGold);
}

// Think uses the colour itself as the sign that a bird takes part in the gold cycle, so no
// separate flag is kept.
bool IsGold(uint16_t color)
{
	return color >= kFirstGold && color < kFirstGold + kGolds;
}

// Tics until the controller's end tic.
int64_t TicsToEnd(const mobj_t *controller)
{
	// Widening both sides to signed 64 bits lets the result go negative once the end has passed;
	// unsigned tics would wrap to a huge value.
	return static_cast<int64_t>(controller->fuse) - static_cast<int64_t>(leveltime);
}

bool Farewell(const mobj_t *controller)
{
	return TicsToEnd(controller) <= kEndTics;
}

fixed16_t Distance2D(const mobj_t *a, fixed16_t x, fixed16_t y)
{
	return FixedHypot(a->x - x, a->y - y);
}

// The subtraction wraps, and results above a half turn are folded back, so the answer lies between
// 0 and 180 degrees. For 350 and 10 degrees, d is 340 degrees and the result 20.
binangle_t AngleOff(binangle_t a, binangle_t b)
{
	const binangle_t d = a - b;
	return d > ANGLE_180 ? static_cast<binangle_t>(0u - d) : d;
}

void Drop(mobj_t **slot)
{
	P_SetTarget2(slot, static_cast<mobj_t *>(nullptr));
}

// The returned list is a snapshot, so callers can relink hnext while they walk it.
std::vector<mobj_t *> Chain(mobj_t *controller)
{
	return behave::ChainLinks(controller->hnext, &mobj_t::hnext);
}

bool InChain(mobj_t *controller, const mobj_t *bird)
{
	const std::vector<mobj_t *> chain = Chain(controller);
	return std::find(chain.begin(), chain.end(), bird) != chain.end();
}

// The owner's head, where the circle hangs.
fixed16_t OwnerTop(const mobj_t *owner)
{
	return P_GetMobjHead(owner);
}

// ------------------------------------------------------------------ the controller

void ControllerHeight(mobj_t *controller, const mobj_t *owner)
{
	const int32_t flip = P_MobjFlip(controller);
	// The farewell rise is part of z, so it is taken out here and added back in the final move.
	// Otherwise it would be counted again each tic.
	fixed16_t height = controller->z - flip * controller->sprzoff;
	const fixed16_t top = OwnerTop(owner);
	if (controller->movecount == SWARM_RISING)
	{
		// Each tic closes a sixteenth of the remaining gap: 160 units away, the swarm moves 10.
		// The approach slows as it nears, so one scaled unit counts as arrived.
		height += (top - height) / 16;
		if (std::abs(top - height) <= mapobjectscale)
			controller->movecount = SWARM_IDLE;
	}
	else
		height = top;
	if (Farewell(controller))
		controller->sprzoff += Units(4);
	P_MoveOrigin(controller, owner->x, owner->y, height + flip * controller->sprzoff);
}

// The circle is twice the owner's radius at head height and grows by an eighth of that per whole
// unit above it: 8 units up gives four times the owner's radius. It therefore tightens as the
// swarm descends and widens during the farewell. It reads z, so ControllerHeight must run first.
void ControllerRadius(mobj_t *controller, const mobj_t *owner)
{
	const fixed16_t above = std::max<fixed16_t>(0, (controller->z - OwnerTop(owner)) * P_MobjFlip(controller));
	const int64_t units = above >> FRACBITS;
	controller->radius = static_cast<fixed16_t>(
		std::clamp<int64_t>(static_cast<int64_t>(2) * owner->radius * (8 + units) / 8, 0, INT32_MAX));
}

// Whether a bird of any swarm is on the player now.
bool UnderAttack(const player_t *player)
{
	return !Gone(player->pippitattacker);
}

mobj_t *NearestRival(const mobj_t *controller, const mobj_t *owner)
{
	// After a hit the search starts at the last victim, so the swarm can hop from rival to rival.
	// Without a usable one it starts at the owner.
	const mobj_t *from = Chaseable(controller->tracer) ? controller->tracer : owner;
	mobj_t *best = nullptr;
	fixed16_t bestdist = Units(1920);
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t *player = &players[i];
		mobj_t *zuda = player->mo;
		if (!playeringame[i] || player->spectator || Gone(zuda) || player->respawn.state != 0)
			continue;
		if (zuda == controller->tracer || zuda == owner || UnderAttack(player))
			continue;
		const fixed16_t dist = Distance2D(zuda, from->x, from->y);
		// The limit shrinks to the best distance so far. With equal distances the later player
		// slot wins.
		if (dist <= bestdist)
		{
			best = zuda;
			bestdist = dist;
		}
	}
	return best;
}

// Sends the chain's birds at the rival; one bird stays on the rival before.
void ChooseRival(mobj_t *controller, mobj_t *rival)
{
	// The first bird is unlinked before the others get their orders. Its hprev stays as it was, so
	// it keeps its old rival. The controller's link must move to the next bird before the removed
	// bird's own link is cleared.
	if (!Gone(controller->tracer) && !Gone(controller->hnext))
	{
		mobj_t *stays = controller->hnext;
		P_SetTarget2(&controller->hnext, stays->hnext);
		Drop(&stays->hnext);
	}
	const std::vector<mobj_t *> chain = Chain(controller);
	// With no birds left to send, the controller holds no rival; a returning bird brings it back
	// to SWARM_IDLE through Arrive.
	P_SetTarget2(&controller->tracer, chain.empty() ? nullptr : rival);
	controller->movecount = SWARM_ATTACKING;
	for (mobj_t *bird : chain)
	{
		P_SetTarget2(&bird->hprev, controller->tracer);
		// Places 0, 1, 2 and 3 wait 0, 8, 16 and 24 tics. Countdown acts when the wait has run out
		// and sees that hprev differs from tracer.
		bird->movecount = bird->threshold * kLaunchSpacing;
	}
}

void RemoveController(mobj_t *controller)
{
	mobj_t *owner = controller->target;
	// The player's reference is cleared only if it still names this controller, so a newer swarm
	// keeps its own. The birds remove themselves when their next think finds no controller.
	if (!Gone(owner) && owner->player && owner->player->swarmcontroller == controller)
		Drop(&owner->player->swarmcontroller);
	P_RemoveMobj(controller);
}

// ------------------------------------------------------------------ the birds

mobj_t *ControllerOf(const mobj_t *bird)
{
	return IsController(bird->target) ? bird->target : nullptr;
}

void Glow(mobj_t *bird)
{
	bird->renderflags |= RF_FULLBRIGHT;
	bird->color = GoldColor();
	// Restoring the type's own flags undoes the gravity a whip switched on, and any noclip left
	// from a chase.
	bird->flags = static_cast<uint32_t>(bird->info->flags);
	if (!bird->cusval)
		behave::Sound(bird, sfx_v3u9f);
	// The cool-down restarts even when the sound was skipped, so recoveries in quick succession
	// stay silent after the first.
	bird->cusval = kRecoverSoundTics;
}

void Dim(mobj_t *bird, const mobj_t *owner)
{
	bird->renderflags &= ~RF_FULLBRIGHT;
	bird->color = owner->color;
}

// Its place on the circle and the height there.
void CirclePlace(const mobj_t *bird, const mobj_t *controller, const mobj_t *owner, fixed16_t *x, fixed16_t *y,
	binangle_t *angle)
{
	*angle = controller->angle + static_cast<binangle_t>(bird->threshold) * ANGLE_90;
	*x = owner->x + FixedMul(controller->radius, Cos(*angle));
	*y = owner->y + FixedMul(controller->radius, Sin(*angle));
}

void SitOnCircle(mobj_t *bird, const mobj_t *controller, const mobj_t *owner)
{
	fixed16_t x, y;
	binangle_t angle;
	CirclePlace(bird, controller, owner, &x, &y, &angle);
	P_MoveOrigin(bird, x, y, controller->z);
	bird->momx = bird->momy = bird->momz = 0;
	// The controller's angle grows each tic, so a quarter turn ahead of the place's angle points
	// along the direction of travel.
	bird->angle = angle + ANGLE_90;
}

void Bob(mobj_t *bird)
{
	// The phase gains 11.25 degrees a tic, one bob in 32 tics. Eight tics per place put
	// neighbouring birds 90 degrees apart, and the offset runs from -7 to +1 scaled units.
	const binangle_t phase = static_cast<binangle_t>(leveltime + 8 * static_cast<uint32_t>(bird->threshold)) * kBobStep;
	bird->sprzoff = FixedMul(Units(4), Sin(phase) - 3 * FRACUNIT / 4);
}

// The countdown to acting: a knocked bird recovers, a bird given a new rival takes it.
void Countdown(mobj_t *bird, mobj_t *controller, const mobj_t *owner)
{
	const int64_t left = TicsToEnd(controller);
	if (left > kEndTics)
	{
		if (bird->movecount > 0)
			bird->movecount--;
		else
		{
			if (bird->extravalue1 == BIRD_KNOCKED || bird->extravalue1 == BIRD_FALLEN)
			{
				Glow(bird);
				bird->extravalue1 = BIRD_ATTACKING;
			}
			// ChooseRival writes hprev only; the bird takes the new rival here, once its wait is
			// over. If the two are equal, a recovered bird simply resumes its old chase.
			if (bird->tracer != bird->hprev)
			{
				P_SetTarget2(&bird->tracer, bird->hprev);
				bird->extravalue1 = BIRD_ATTACKING;
				behave::Sound(bird, sfx_fhurt2);
			}
		}
	}
	else if (left == kEndTics)
	{
		// This runs on the single tic when exactly kEndTics remain, so the lift is given once.
		Dim(bird, owner);
		P_SetObjectMomZ(bird, 4 * FRACUNIT, false);
	}
}

// The bird must have a rival, as tracer is read unchecked. Both hprev and tracer are cleared,
// because a leftover hprev would make Countdown start the chase again.
void GiveUp(mobj_t *bird, mobj_t *controller)
{
	mobj_t *rival = bird->tracer;
	if (rival->player && rival->player->pippitattacker == bird)
		Drop(&rival->player->pippitattacker);
	Drop(&bird->hprev);
	Drop(&bird->tracer);
	// Only a bird still in the chain recalls the swarm. One that stayed behind on an earlier rival
	// goes home alone.
	if (controller->movecount != SWARM_RECALLING && InChain(controller, bird))
	{
		Drop(&controller->tracer);
		controller->movecount = SWARM_RECALLING;
	}
}

void SpeedLine(mobj_t *bird, const mobj_t *owner, binangle_t facing)
{
	// Separate statements fix the order of the three random draws; as arguments of one call, their
	// order would be up to the compiler.
	const fixed16_t dx = P_RandomRange(kLineStream, -24, 24) * mapobjectscale;
	const fixed16_t dy = P_RandomRange(kLineStream, -24, 24) * mapobjectscale;
	const fixed16_t dz = P_RandomRange(kLineStream, -24, 24) * mapobjectscale;
	mobj_t *line = P_SpawnMobj(bird->x + dx, bird->y + dy, bird->z + bird->height / 2 + dz, MT_FASTLINE);
	if (Gone(line))
		return;
	line->angle = facing;
	line->color = owner->color;
	line->colorized = 1;
	line->renderflags |= kAdditive;
}

// Back on the circle: it glows again and rejoins the chain; with every bird of the chain circling the swarm idles.
void Arrive(mobj_t *bird, mobj_t *controller)
{
	Glow(bird);
	bird->extravalue1 = BIRD_CIRCLING;
	std::vector<mobj_t *> chain = Chain(controller);
	if (std::find(chain.begin(), chain.end(), bird) == chain.end())
	{
		// The bird goes to the tail, or becomes the head of an empty chain. Its spot on the circle
		// comes from threshold, so the chain order does not matter there.
		P_SetTarget2(chain.empty() ? &controller->hnext : &chain.back()->hnext, bird);
		Drop(&bird->hnext);
		chain.push_back(bird);
	}
	if (std::all_of(chain.begin(), chain.end(), [](const mobj_t *b) { return b->extravalue1 == BIRD_CIRCLING; }))
		controller->movecount = SWARM_IDLE;
}

void Fly(mobj_t *bird, mobj_t *controller, const mobj_t *owner)
{
	// The distance is measured from the owner, not the bird. The limit lies 128 units beyond the
	// search reach, so a rival picked near the edge is not dropped at once.
	if (!Gone(bird->tracer) && Distance2D(owner, bird->tracer->x, bird->tracer->y) >= Units(2048))
		GiveUp(bird, controller);
	// This is read after GiveUp, so a bird that has just lost its rival steers for the circle in
	// the same tic.
	const bool chasing = !Gone(bird->tracer);
	fixed16_t x, y, z;
	if (chasing)
	{
		x = bird->tracer->x;
		y = bird->tracer->y;
		z = P_GetMobjFeet(bird->tracer);
	}
	else
	{
		binangle_t unused;
		CirclePlace(bird, controller, owner, &x, &y, &unused);
		z = controller->z;
	}
	const bool fallen = bird->extravalue1 == BIRD_FALLEN;
	bird->momz = (z - bird->z) / 16;
	bird->angle = K_MomentumAngleReal(bird);
	const binangle_t aim = R_PointToAngle2(bird->x, bird->y, x, y);
	const fixed16_t dist = Distance2D(bird, x, y);
	const binangle_t off = AngleOff(bird->angle, aim);
	int32_t flight = FLIGHT_CRUISE;
	// Near the target and well aimed, the bird gets a quarter of the usual thrust and mostly
	// coasts in.
	if (!fallen && off < kCloseCone && dist < Units(256))
	{
		P_Thrust(bird, aim, Units(1) / 2);
		flight = FLIGHT_CLOSING;
	}
	else
	{
		P_Thrust(bird, aim, fallen ? Units(1) / 2 : Units(2));
		// Far away and moving more than 45 degrees off course, it sheds speed so that the new
		// thrust can turn it sooner.
		if (off > kBrakeCone && dist > Units(1280))
		{
			bird->momx = FixedMul(bird->momx, kBrake);
			bird->momy = FixedMul(bird->momy, kBrake);
			flight = FLIGHT_BRAKING;
		}
	}
	if (bird->extravalue1 == BIRD_ATTACKING && dist > Units(256))
		SpeedLine(bird, owner, aim);
	if (!chasing)
	{
		if (AngleOff(K_MomentumAngleReal(bird), aim) < kStraightCone)
			P_InstaThrust(bird, aim, FixedHypot(bird->momx, bird->momy));
		else
			Arrive(bird, controller);
	}
	if (flight != bird->extravalue2)
	{
		if (flight == FLIGHT_CLOSING)
			behave::Sound(bird, sfx_fbird);
		else if (flight == FLIGHT_BRAKING)
			behave::Sound(bird, sfx_fbost1);
		bird->extravalue2 = flight;
	}
	// Distant chasers pass through walls and floors; within 1280 units, or without a rival, they
	// collide again.
	if (chasing && dist > Units(1280))
		bird->flags |= kNoClip;
	else
		bird->flags &= ~kNoClip;
}

// Drops a rival who left the game or spectates.
void ForgetGoneRivals(mobj_t *bird)
{
	// Clearing both references in the same pass keeps them equal, so Countdown does not take the
	// loss for a new order.
	if (bird->tracer && !Chaseable(bird->tracer))
		Drop(&bird->tracer);
	if (bird->hprev && !Chaseable(bird->hprev))
		Drop(&bird->hprev);
}

// The rival is kept, so after the wait the bird goes back to the same chase.
void KnockAway(mobj_t *bird)
{
	bird->momx = -bird->momx;
	bird->momy = -bird->momy;
	P_SetObjectMomZ(bird, 8 * FRACUNIT, false);
	bird->extravalue1 = BIRD_KNOCKED;
	bird->movecount = kKnockedTics;
}

} // namespace

mobj_t *Obj_SpawnSuperPippitSwarm(player_t *player, int32_t tics)
{
	mobj_t *zuda = player->mo;
	if (Gone(zuda))
		return nullptr;
	mobj_t *controller = P_SpawnMobj(zuda->x, zuda->y, zuda->z + P_MobjFlip(zuda) * Units(256),
		MT_SUPER_PIPPIT_CONTROLLER);
	if (Gone(controller))
		return nullptr;
	P_SetTarget2(&controller->target, zuda);
	controller->movecount = SWARM_RISING;
	controller->sprzoff = 0;
	// The farewell is added on top of the requested time. With 350 tics at level tic 1000, fuse is
	// 1385 and the farewell starts at 1350.
	controller->fuse = static_cast<int32_t>(
		std::clamp<int64_t>(static_cast<int64_t>(std::max(tics, 0)) + leveltime + kEndTics, 0, INT32_MAX));
	P_SetTarget2(&player->swarmcontroller, controller);
	behave::Sound(controller, sfx_v3u46);
	for (int32_t i = 0; i < kBirds; i++)
	{
		mobj_t *bird = P_SpawnMobj(controller->x, controller->y, controller->z, MT_SUPER_PIPPIT);
		if (Gone(bird))
			continue;
		P_SetTarget2(&bird->target, controller);
		bird->threshold = i;
		bird->extravalue1 = BIRD_CIRCLING;
		bird->movecount = 0;
		bird->renderflags |= RF_FULLBRIGHT;
		bird->color = GoldColor();
		// Each bird is put at the head, so the chain runs from the last place to the first. A
		// failed spawn just leaves its place empty.
		P_SetTarget2(&bird->hnext, controller->hnext);
		P_SetTarget2(&controller->hnext, bird);
	}
	return controller;
}

void Obj_SuperPippitControllerThink(mobj_t *controller)
{
	mobj_t *owner = controller->target;
	if (!Chaseable(owner) || TicsToEnd(controller) <= 1)
	{
		RemoveController(controller);
		return;
	}
	if (controller->tracer && !Chaseable(controller->tracer))
		Drop(&controller->tracer);
	controller->angle += kTurnPerTic;
	// The mode is read once, so a swarm that settles into SWARM_IDLE during this tic starts
	// searching on the next.
	const int32_t mode = controller->movecount;
	// While attacking or just after a hit the height is left alone. Birds still on the circle
	// follow the owner sideways but keep the controller's z.
	if (mode == SWARM_RISING || mode == SWARM_IDLE || mode == SWARM_RECALLING)
		ControllerHeight(controller, owner);
	if (mode == SWARM_RISING || mode == SWARM_IDLE)
		ControllerRadius(controller, owner);
	if ((mode == SWARM_IDLE || mode == SWARM_AFTERHIT) && !Farewell(controller))
		if (mobj_t *rival = NearestRival(controller, owner))
			ChooseRival(controller, rival);
}

void Obj_SuperPippitThink(mobj_t *bird)
{
	mobj_t *controller = ControllerOf(bird);
	mobj_t *owner = Obj_SuperPippitOwner(bird);
	if (!controller || !owner)
	{
		P_RemoveMobj(bird);
		return;
	}
	ForgetGoneRivals(bird);
	// A bird with a rival grows towards three times the owner's scale and shrinks back once it has
	// none.
	bird->destscale = owner->scale * (Gone(bird->tracer) ? 1 : 3);
	if (IsGold(bird->color))
		bird->color = GoldColor();
	Bob(bird);
	behave::CountDown(bird->cusval);
	Countdown(bird, controller, owner);
	const bool ownerhurts = owner->player && P_PlayerInPain(owner->player);
	switch (bird->extravalue1)
	{
	case BIRD_CIRCLING: SitOnCircle(bird, controller, owner); return;
	case BIRD_KNOCKED: return;
	case BIRD_ATTACKING:
		if (ownerhurts)
		{
			// The bird stops hitting as soon as its owner is hurt. The short wait covers the gap
			// to the next think, where continued pain raises it to kFallenPainTics.
			bird->extravalue1 = BIRD_FALLEN;
			bird->movecount = 2;
			Dim(bird, owner);
			bird->flags &= ~kNoClip;
		}
		break;
	case BIRD_FALLEN:
		if (ownerhurts)
			bird->movecount = kFallenPainTics;
		break;
	default: break;
	}
	// In the farewell nothing steers the birds, so those off the circle keep the momentum they
	// have.
	if (!Farewell(controller))
		Fly(bird, controller, owner);
}

void Obj_SuperPippitPlayerCollide(mobj_t *bird, mobj_t *zuda)
{
	mobj_t *controller = ControllerOf(bird);
	if (!controller || bird->extravalue1 != BIRD_ATTACKING || zuda != bird->tracer || !zuda->player)
		return;
	// The gate is on the controller, so one hit holds back all birds of the swarm.
	if (leveltime < static_cast<uint32_t>(std::max(controller->threshold, 0)))
		return;
	mobj_t *owner = Obj_SuperPippitOwner(bird);
	if (P_DamageMobj(zuda, bird, owner, 1, DMG_NORMAL))
	{
		// The victim is thrown along the bird's path at the bird's own speed, but at least 50
		// scaled units a tic.
		const fixed16_t speed = std::max(Units(50), FixedHypot(bird->momx, bird->momy));
		P_InstaThrust(zuda, K_MomentumAngleReal(bird), speed);
		K_StumblePlayer(zuda->player);
		zuda->player->spinouttimer = 1;
		P_SetTarget2(&zuda->player->pippitattacker, bird);
		controller->movecount = SWARM_AFTERHIT;
		// The hit-lag is read after the damage call. A hit at tic 1000 with 10 tics of hit-lag
		// allows the next from tic 1045.
		controller->threshold = static_cast<int32_t>(
			std::clamp<int64_t>(static_cast<int64_t>(leveltime) + zuda->hitlag + kHitSpacing, 0, INT32_MAX));
	}
	behave::Sound(bird, sfx_suppip);
}

void Obj_WhipSuperPippit(mobj_t *bird)
{
	KnockAway(bird);
	if (const mobj_t *owner = Obj_SuperPippitOwner(bird))
		Dim(bird, owner);
	else
		bird->renderflags &= ~RF_FULLBRIGHT;
	// With gravity on and noclip off the bird can drop to the ground, where Obj_SuperPippitLanding
	// takes over.
	bird->flags &= ~(MF_NOGRAVITY | kNoClip);
	behave::Sound(bird, sfx_fhurt1);
}

// Unlike a whipped bird, a guarded one keeps its glow and stays weightless.
void Obj_BlockSuperPippit(mobj_t *bird, mobj_t *)
{
	KnockAway(bird);
}

// The wait set by the knock goes on running; until it ends the bird drifts back under weak thrust
// and cannot hit.
void Obj_SuperPippitLanding(mobj_t *bird)
{
	bird->flags |= MF_NOGRAVITY;
	bird->extravalue1 = BIRD_FALLEN;
}

// The extra tic matters: Countdown dims and lifts birds only when exactly kEndTics remain, and
// birds that have already thought this tic would otherwise miss it.
void Obj_EndSuperPippitSwarm(mobj_t *controller)
{
	if (IsController(controller))
		controller->fuse = static_cast<int32_t>(leveltime + kEndTics + 1);
}

// Negative values count as zero, so this never shortens the swarm.
void Obj_ExtendSuperPippitSwarm(mobj_t *controller, int32_t tics)
{
	if (IsController(controller))
		controller->fuse = static_cast<int32_t>(
			std::clamp<int64_t>(static_cast<int64_t>(controller->fuse) + std::max(tics, 0), 0, INT32_MAX));
}

// The farewell is left out, so the result is 0 as soon as attacks stop.
int32_t Obj_SuperPippitSwarmTime(const mobj_t *controller)
{
	if (!IsController(controller))
		return 0;
	return static_cast<int32_t>(std::clamp<int64_t>(TicsToEnd(controller) - kEndTics, 0, INT32_MAX));
}

mobj_t *Obj_SuperPippitOwner(const mobj_t *bird)
{
	const mobj_t *controller = ControllerOf(bird);
	return controller && !Gone(controller->target) ? controller->target : nullptr;
}

bool Obj_IsSuperPippitWhippable(const mobj_t *bird, const mobj_t *zuda)
{
	return zuda && bird->tracer == zuda && bird->extravalue1 != BIRD_KNOCKED && bird->extravalue1 != BIRD_FALLEN;
}

// Knocked and fallen birds count here too, since they keep their rival.
bool Obj_IsSuperPippitTargettingYou(const mobj_t *bird, const mobj_t *zuda)
{
	return zuda && bird->tracer == zuda;
}
