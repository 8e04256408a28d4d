// Objects attached to others (capes, overlays, orbiting balls and sparks, a
// sling's chain of links) and scenery effects: the falling-rock spawner, the
// explosion ring, the ring burst, hopping and jumping animals and the player
// shuffle.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "console/console.h"
#include "info/info.h"
#include "info/info_maincfg.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "objects/p_enemy_local.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_sight.h"
#include "playsim/p_target.h"
#include "playsim/p_telept.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "resources/dehacked.h"
#include "state/g_state.h"
#include "world/r_geometry.h"

namespace
{

using behave::Cos;
using behave::Sin;

bool Live(const mobj_t *mo)
{
	return mo && !P_MobjWasRemoved(mo);
}

// A whole number of units as a fixed value, held to the packed arguments' 16-bit range.
fixed16_t Units(int32_t whole)
{
	return std::clamp(whole, -32768, 32767) * FRACUNIT;
}

// A product held to the fixed range, for type fields an add-on may make huge.
fixed16_t Saturated(int64_t value)
{
	return static_cast<fixed16_t>(
		std::clamp<int64_t>(value, std::numeric_limits<fixed16_t>::min(), std::numeric_limits<fixed16_t>::max()));
}

// Places an object without a test, out of its blockmap and sector lists meanwhile.
void Place(mobj_t *mo, fixed16_t x, fixed16_t y, fixed16_t z)
{
	P_UnsetThingPosition(mo);
	mo->x = x;
	mo->y = y;
	mo->z = z;
	P_SetThingPosition(mo);
}

binangle_t Facing(const mobj_t *mo)
{
	return mo->player ? mo->player->drawangle : mo->angle;
}

constexpr randclass_t kMixUpStream = 7;
// The sling's chain: one grab link, then the mace links.
constexpr int32_t kSlingLinks = 4;
constexpr int32_t kRingBurstPieces = 32;

// One player's place in the shuffle of A_MixUp.
struct mixup_place
{
	fixed16_t x, y, z;
	binangle_t angle;
	fixed16_t pointx, pointy, pointz;
	int32_t cheatchecknum;
	binangle_t drawangle;
	uint32_t flags2;
	mobj_t *tracer;
};

mixup_place PlaceOf(const player_t &player)
{
	const mobj_t *mo = player.mo;
	return {mo->x, mo->y, mo->z, mo->angle, player.respawn.pointx, player.respawn.pointy, player.respawn.pointz,
		player.cheatchecknum, player.drawangle, mo->flags2, mo->tracer};
}

void MoveTo(player_t &player, const mixup_place &place)
{
	P_MixUp(player.mo, place.x, place.y, place.z, place.angle, place.pointx, place.pointy, place.pointz,
		place.cheatchecknum, place.drawangle, place.flags2);
}

// Links the moved object back into the map and takes the floor and ceiling there.
void Settle(mobj_t *mo)
{
	P_SetThingPosition(mo);
	if (P_CheckPosition(mo, mo->x, mo->y, nullptr))
	{
		mo->floorz = g_tm.floorz;
		mo->ceilingz = g_tm.ceilingz;
	}
	P_SetTarget2(&g_tm.thing, static_cast<mobj_t *>(nullptr));
}

std::vector<player_t *> MixUpPlayers()
{
	std::vector<player_t *> counted;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		player_t &player = players[i];
		if (!playeringame[i] || !Live(player.mo) || player.mo->health <= 0 || player.playerstate != PST_LIVE ||
			player.exiting || player.spectator)
			continue;
		counted.push_back(&player);
	}
	return counted;
}

// The shift of a shuffle of count players: drawn again while 0, at most 255 more times.
int32_t MixUpShift(int32_t count)
{
	int32_t shift = P_RandomByte(kMixUpStream) % count;
	for (int32_t tries = 0; shift == 0 && tries < 255; tries++)
		shift = P_RandomByte(kMixUpStream) % count;
	return shift;
}

// Throws the sealed star's ball toward the point, at the type's damage as a speed.
void ThrowBall(mobj_t *ball, fixed16_t x, fixed16_t y)
{
	const int32_t damage = ball->info->damage;
	ball->movecount = static_cast<int32_t>(static_cast<uint32_t>(damage) >> 16);
	if (!ball->movecount)
		ball->movecount = 1; // a thrown ball is told by a count that is not 0
	ball->flags &= ~(MF_NOCLIPTHING | MF_NOCLIPHEIGHT | MF_NOCLIP);
	P_InstaThrust(ball, R_PointToAngle2(ball->x, ball->y, x, y), FixedMul(damage, ball->scale));
}

// var1 1: the orbit lines up with the owner's target, near enough and in sight.
bool AlignedWithTarget(mobj_t *ball, const mobj_t *owner, binangle_t orbit, fixed16_t speed)
{
	mobj_t *aim = owner->target;
	if (!Live(aim))
		return false;
	const binangle_t toward = R_PointToAngle2(owner->x, owner->y, aim->x, aim->y) - ANGLE_11hh;
	return orbit - toward <= FixedAngle(Saturated(3LL * speed)) &&
		R_PointToDist2(owner->x, owner->y, aim->x, aim->y) <= FixedMul(1024 * FRACUNIT, owner->scale) &&
		P_CheckSight(ball, aim);
}

// var1 2: the ball waits for its owner's charge, and flies once the charge ends.
void AfterCharge(mobj_t *ball, mobj_t *owner)
{
	if (owner->state == &states[std::clamp(owner->info->painstate, 0, NUMSTATES - 1)] && owner->info->painstate)
	{
		P_KillMobj(ball, nullptr, nullptr, 0);
		return;
	}
	const bool charging = (owner->flags2 & MF2_SKULLFLY) != 0;
	if (ball->extravalue2 == 0 && !charging)
		ball->extravalue2 = 1;
	else if (ball->extravalue2 == 1 && charging)
		ball->extravalue2 = 2;
	else if (ball->extravalue2 == 2 && !charging)
	{
		const mobj_t *aim = Live(owner->target) ? owner->target : owner;
		ThrowBall(ball, aim->x, aim->y);
	}
}

} // namespace

// Rides on the target (var1's low half not 0: the tracer), var1's high half
// whole units above it, var2's high half ahead and its low half to the right.
void A_CapeChase(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CapeChase)
	CONS_Debug(DBG_GAMELOGIC, "A_CapeChase called from object type %d, var1: %d, var2: %d\n", actor->type, locvar1,
		locvar2);
	const mobj_t *chase = (locvar1 & 0xFFFF) ? actor->tracer : actor->target;
	if (!Live(chase))
	{
		P_RemoveMobj(actor);
		return;
	}
	if (chase->health <= 0)
	{
		CONS_Debug(DBG_GAMELOGIC, "Hmm, the guy I'm chasing (object type %d) has no health.. so I'll die too!\n",
			chase->type);
		P_RemoveMobj(actor);
		return;
	}
	const binangle_t a = Facing(chase);
	const fixed16_t ahead = FixedMul(static_cast<fixed16_t>(locvar2 & 0xFFFF0000), actor->scale);
	const fixed16_t right = FixedMul(static_cast<fixed16_t>(static_cast<uint32_t>(locvar2) << 16), actor->scale);
	const fixed16_t up = FixedMul(static_cast<fixed16_t>(locvar1 & 0xFFFF0000), actor->scale);
	const binangle_t side = a - ANGLE_90;
	const fixed16_t x = chase->x + FixedMul(ahead, Cos(a)) + FixedMul(right, Cos(side));
	const fixed16_t y = chase->y + FixedMul(ahead, Sin(a)) + FixedMul(right, Sin(side));
	fixed16_t z;
	if (chase->eflags & MFE_VERTICALFLIP)
	{
		actor->eflags |= MFE_VERTICALFLIP;
		actor->flags2 |= MF2_OBJECTFLIP;
		z = chase->z + chase->height - actor->height - up;
	}
	else
	{
		actor->eflags &= ~MFE_VERTICALFLIP;
		actor->flags2 &= ~MF2_OBJECTFLIP;
		z = chase->z + up;
	}
	actor->angle = a;
	Place(actor, x, y, z);
}

// An overlay drawn over its target (var2 whole units above it, either sign
// meaning up), turned, tilted and moving with it.
void A_OverlayThink(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(OverlayThink)
	const mobj_t *target = actor->target;
	if (!Live(target))
		return;
	const fixed16_t o = Units(static_cast<uint32_t>(locvar2) < 65536 ? locvar2 : -locvar2);
	fixed16_t z = target->z + o;
	if (target->eflags & MFE_VERTICALFLIP)
		z = target->z + target->height - actor->info->height - o;
	actor->angle = Facing(target) + static_cast<binangle_t>(actor->movedir);
	actor->rollangle = target->rollangle;
	actor->pitch = target->pitch;
	actor->roll = target->roll;
	actor->eflags = (actor->eflags & ~MFE_VERTICALFLIP) | (target->eflags & MFE_VERTICALFLIP);
	actor->momx = target->momx;
	actor->momy = target->momy;
	actor->momz = target->momz;
	Place(actor, target->x, target->y, z);
}

// Orbits the target (var1 not 0: the tracer) at twelve times the type's speed, turning by the speed in degrees.
void A_RotateSpikeBall(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(RotateSpikeBall)
	const int32_t speed = actor->info->speed;
	if (!speed)
	{
		CONS_Debug(DBG_GAMELOGIC, "A_RotateSpikeBall: Object has no speed.\n");
		return;
	}
	const mobj_t *centre = locvar1 ? actor->tracer : actor->target;
	if (!Live(centre))
	{
		CONS_Debug(DBG_GAMELOGIC, "A_RotateSpikeBall: Spikeball has no target\n");
		P_RemoveMobj(actor);
		return;
	}
	actor->angle += FixedAngle(speed);
	const fixed16_t radius = FixedMul(Saturated(12LL * speed), actor->scale);
	Place(actor, centre->x + FixedMul(Cos(actor->angle), radius), centre->y + FixedMul(Sin(actor->angle), radius),
		centre->z + centre->height / 2);
}

// Circles the target at the type's speed, a third of the way up it.
void A_SparkFollow(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SparkFollow)
	const mobj_t *target = actor->target;
	if (!Live(target) || target->health < 1)
	{
		P_RemoveMobj(actor);
		return;
	}
	const mobjinfo_t &info = *actor->info;
	actor->angle += FixedAngle(Units(info.damage));
	const fixed16_t distance = FixedMul(info.speed, actor->scale);
	const fixed16_t z = (target->eflags & MFE_VERTICALFLIP) ? target->z + target->height - target->height / 3
															: target->z + target->height / 3 - actor->height;
	Place(actor, target->x + FixedMul(Cos(actor->angle), distance), target->y + FixedMul(Sin(actor->angle), distance),
		z);
}

// A ball orbiting its owner, thrown when var1 says (1: lined up with the
// owner's target; 2: after the owner's charge); a thrown ball bursts once it slows.
void A_DodazuBall(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(DodazuBall)
	actor->angle += ANGLE_11hh;
	const mobjinfo_t &info = *actor->info;
	if (actor->movecount)
	{
		if (FixedHypot(actor->momx, actor->momy) < FixedMul(info.damage / 2, actor->scale))
			P_ExplodeMissile(actor);
		return;
	}
	mobj_t *owner = actor->target;
	if (!Live(owner) || owner->health <= 0)
	{
		CONS_Debug(DBG_GAMELOGIC, "A_DodazuBall: Removing unthrown spikeball from nonexistant Dodazu\n");
		P_RemoveMobj(actor);
		return;
	}
	const binangle_t orbit = static_cast<binangle_t>(actor->movedir) +
		FixedAngle(Saturated(static_cast<int64_t>(leveltime % 360) * info.speed));
	Place(actor, owner->x + FixedMul(Cos(orbit), actor->threshold), owner->y + FixedMul(Sin(orbit), actor->threshold),
		owner->z + owner->height / 2 - actor->height / 2);
	if (locvar1 == 1 && AlignedWithTarget(actor, owner, orbit, info.speed))
		ThrowBall(actor, owner->target->x, owner->target->y);
	else if (locvar1 == 2)
		AfterCharge(actor, owner);
}

// The hidden sling appears: solid in the map, with its chain of four links.
void A_SlingAppear(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SlingAppear)
	P_UnsetThingPosition(actor);
	actor->flags &= ~(MF_NOBLOCKMAP | MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPHEIGHT);
	P_SetThingPosition(actor);
	actor->lastlook = actor->movecount = 128;
	actor->threshold = 0;
	actor->friction = 128;
	actor->movefactor = 0;
	mobj_t *previous = actor;
	for (int32_t i = 0; i < kSlingLinks; i++)
	{
		mobj_t *link = P_SpawnMobj(actor->x, actor->y, actor->z, i == 0 ? MT_SMALLGRABCHAIN : MT_SMALLMACECHAIN);
		if (!link || P_MobjWasRemoved(link))
			return;
		P_SetTarget2(&link->tracer, actor);
		P_SetTarget2(&link->hprev, previous);
		P_SetTarget2(&previous->hnext, link);
		link->flags |= MF_NOCLIP | MF_NOCLIPHEIGHT;
		link->movecount = kSlingLinks - i;
		previous = link;
	}
}

// Throws a falling rock of the type the first string argument names (speed
// argument 0 in 16ths of a unit, argument 2 adding a random part), then waits
// argument 1 tics.
void A_RockSpawn(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(RockSpawn)
	int32_t type = MT_ROCKCRUMBLE1;
	if (const char *name = actor->stringargs[0])
	{
		type = get_number(name);
		if (type < 1 || type >= NUMMOBJTYPES)
		{
			CONS_Debug(DBG_GAMELOGIC, "A_RockSpawn: Invalid mobj type %s!\n", name);
			return;
		}
	}
	fixed16_t speed = Saturated(static_cast<int64_t>(actor->args[0]) * 4096);
	if (speed < 2)
		speed = 1;
	if (actor->args[2])
		speed = Saturated(static_cast<int64_t>(speed) + P_RandomByte(PR_UNDEFINED) * 2048);
	mobj_t *rock = P_SpawnMobj(actor->x, actor->y, actor->z, MT_FALLINGROCK);
	if (Live(rock) && P_ActionSetState("A_RockSpawn", rock, mobjinfo[type].spawnstate) && Live(rock))
	{
		rock->angle = actor->angle;
		P_InstaThrust(rock, rock->angle, speed);
		rock->momz = speed;
	}
	var1 = actor->args[1];
	var2 = locvar2;
	A_SetTics(actor);
}

// Sixteen rings of sparkles close in on the object; everything shootable
// within the type's pain chance (a distance) takes one hit.
void A_RingExplode(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(RingExplode)
	const fixed16_t radius = FixedMul(actor->info->painchance, actor->scale);
	for (int32_t k = 0; k < 16; k++)
		P_SpawnParaloop(actor->x, actor->y, actor->z + actor->height, radius, 16, MT_SIGNSPARKLE,
			mobjinfo[MT_SIGNSPARKLE].spawnstate, static_cast<binangle_t>(k) * ANGLE_22h, true);
	P_StartMobjSound(actor, sfx_prloop);
	if (radius <= 0)
		return;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		if (th->function != P_MobjThinker)
			continue;
		mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		if (mo == actor || P_MobjWasRemoved(mo) || !(mo->flags & MF_SHOOTABLE))
			continue;
		const fixed16_t flat = R_PointToDist2(actor->x, actor->y, mo->x, mo->y);
		if (FixedHypot(flat, mo->z - actor->z) > radius)
			continue;
		actor->flags2 |= MF2_DEBRIS;
		P_DamageMobj(mo, actor, actor->target, 1, 0);
		if (P_MobjWasRemoved(actor))
			return;
	}
}

// The ring burst: 32 pieces of type var1 around and up and down, one straight
// up and one straight down, in the target's colour.
void A_OldRingExplode(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(OldRingExplode)
	if (!P_ActionType("A_OldRingExplode", locvar1))
		return;
	const fixed16_t speed = FixedMul(20 * FRACUNIT, actor->scale);
	const mobj_t *target = actor->target;
	const player_t *player = Live(target) ? target->player : nullptr;
	for (int32_t i = 0; i < kRingBurstPieces + 2; i++)
	{
		mobj_t *piece = P_SpawnMobj(actor->x, actor->y, actor->z, static_cast<mobjtype_t>(locvar1));
		if (!Live(piece))
			continue;
		if (i < kRingBurstPieces)
		{
			P_InstaThrust(piece, static_cast<binangle_t>(i % 16) * ANGLE_22h, speed);
			if (i >= 16)
				piece->momz = (i & 1) ? speed : -speed;
		}
		else
			piece->momz = i == kRingBurstPieces ? speed : -speed;
		P_SetTarget2(&piece->target, actor->target);
		piece->flags2 |= MF2_DEBRIS;
		piece->fuse = 7;
		if (!player)
			continue;
		if (!(gametyperules & GTR_TEAMS))
			piece->color = target->color;
		else if (player->ctfteam == 2)
			piece->color = skincolor_bluering;
	}
}

// On the ground, hops var1 whole units up and var2 forward.
void A_BunnyHop(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(BunnyHop)
	if (!P_IsObjectOnGround(actor))
		return;
	P_SetObjectMomZ(actor, Units(locvar1), false);
	P_InstaThrust(actor, actor->angle, FixedMul(Units(locvar2), actor->scale));
}

// A fish leaps out of the water (var1 in quarter units; var2 a splash type
// thrown up near a player within the type's speed) and falls back in its melee state.
void A_FishJump(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(FishJump)
	const mobjinfo_t &info = *actor->info;
	if (locvar2 && P_ActionType("A_FishJump", locvar2))
	{
		for (int32_t i = 0; i < MAXPLAYERS; i++)
		{
			const mobj_t *mo = players[i].mo;
			if (!playeringame[i] || !Live(mo) || R_PointToDist2(actor->x, actor->y, mo->x, mo->y) >= info.speed)
				continue;
			const int32_t reach = std::max(actor->radius >> FRACBITS, 0);
			const fixed16_t dx = P_RandomRange(PR_UNDEFINED, -reach, reach) * FRACUNIT;
			const fixed16_t dy = P_RandomRange(PR_UNDEFINED, -reach, reach) * FRACUNIT;
			P_SpawnMobj(actor->x + dx, actor->y + dy, actor->z, static_cast<mobjtype_t>(locvar2));
			break;
		}
	}
	if (actor->z <= actor->floorz || actor->z <= actor->watertop - FixedMul(64 * FRACUNIT, actor->scale))
	{
		const int32_t jump = locvar1 ? locvar1 : actor->args[0] ? actor->args[0] : 44;
		actor->momz = FixedMul(Saturated(static_cast<int64_t>(jump) * 16384), actor->scale);
		if (!P_ActionSetStateNF("A_FishJump", actor, info.seestate))
			return;
	}
	const int32_t current = static_cast<int32_t>(actor->state - states);
	if (actor->momz < 0 && (current < info.meleestate || current > info.xdeathstate))
		P_ActionSetStateNF("A_FishJump", actor, info.meleestate);
}

// Shuffles the players: two swap places, more move on by a random shift.
void A_MixUp(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(MixUp)
	if (!multiplayer)
		return;
	const std::vector<player_t *> counted = (gametyperules & GTR_CIRCUIT) ? std::vector<player_t *>{} : MixUpPlayers();
	const int32_t count = static_cast<int32_t>(counted.size());
	if (count < 2)
	{
		P_StartMobjSound(actor, sfx_lose);
		return;
	}
	std::vector<mixup_place> places;
	for (const player_t *player : counted)
		places.push_back(PlaceOf(*player));
	if (count == 2)
	{
		MoveTo(*counted[0], places[1]);
		MoveTo(*counted[1], places[0]);
		P_SetTarget2(&counted[0]->mo->tracer, places[1].tracer);
		P_SetTarget2(&counted[1]->mo->tracer, places[0].tracer);
	}
	else
	{
		for (player_t *player : counted)
			player->mo->momx = player->mo->momy = player->mo->momz = 1;
		const int32_t shift = MixUpShift(count);
		for (int32_t k = 0; k < count; k++)
			MoveTo(*counted[k], places[(k + shift) % count]);
	}
	for (player_t *player : counted)
		Settle(player->mo);
	P_StartMobjSound(nullptr, sfx_mixup);
}
