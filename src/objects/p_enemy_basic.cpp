// The small actions of springs, spikes, barrels, explosions, steam vents and
// bubbles: the sounds of the object's type, flags, timers, rewards for the
// player who collected the object, and bubbles under water.
#include "console/console.h"
#include "info/info.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "objects/p_enemy_local.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "world/r_geometry.h"

namespace
{

// Random streams of the bubbles and the steam vents.
constexpr randclass_t kSteamStream = 3, kBubbleStream = 5;

void PlayTypeSound(const char *action, mobj_t *actor, int32_t mobjinfo_t::*sound)
{
	P_ActionPlaySound(action, actor, actor->info->*sound);
}

// The player who collected a reward object; says so when there is none.
player_t *Collector(const mobj_t *actor)
{
	const mobj_t *target = actor->target;
	if (target && !P_MobjWasRemoved(target) && target->player)
		return target->player;
	CONS_Debug(DBG_GAMELOGIC, "Powerup has no target.\n");
	return nullptr;
}

// Whether some player in the game has an object nearer than distance whole units (unscaled, flat).
bool PlayerNear(const mobj_t *actor, int32_t distance)
{
	const fixed16_t limit = static_cast<fixed16_t>(static_cast<int64_t>(distance) << FRACBITS);
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const mobj_t *mo = players[i].mo;
		if (playeringame[i] && mo && !P_MobjWasRemoved(mo) && R_PointToDist2(actor->x, actor->y, mo->x, mo->y) < limit)
			return true;
	}
	return false;
}

// A bubble of the kind at the height, at the spawner's scale.
void SpawnBubble(mobj_t *actor, mobjtype_t kind, fixed16_t z)
{
	mobj_t *bubble = P_SpawnMobj(actor->x, actor->y, z, kind);
	if (bubble && !P_MobjWasRemoved(bubble))
	{
		P_SetScale(bubble, actor->scale);
		bubble->destscale = actor->scale;
	}
}

// Shows an object under water and hides it above; whether it is under water.
bool ShownUnderWater(mobj_t *actor)
{
	const bool under = (actor->eflags & MFE_UNDERWATER) != 0;
	if (under)
		actor->renderflags &= ~RF_DONTDRAW;
	else
		actor->renderflags |= RF_DONTDRAW;
	return under;
}

} // namespace

void A_PlaySeeSound(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(PlaySeeSound)
	PlayTypeSound("A_PlaySeeSound", actor, &mobjinfo_t::seesound);
}

void A_PlayActiveSound(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(PlayActiveSound)
	PlayTypeSound("A_PlayActiveSound", actor, &mobjinfo_t::activesound);
}

// Plays the pain sound; a firing turret stops.
void A_Pain(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Pain)
	PlayTypeSound("A_Pain", actor, &mobjinfo_t::painsound);
	actor->flags2 &= ~(MF2_FIRING | MF2_SUPERFIRE);
}

void A_Scream(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Scream)
	PlayTypeSound("A_Scream", actor, &mobjinfo_t::deathsound);
}

// Lets the object fall through everything, weightless (var1: a value for extravalue2).
void A_Fall(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Fall)
	actor->flags = (actor->flags & ~MF_SOLID) | MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPHEIGHT;
	if (locvar1)
		actor->extravalue2 = locvar1;
}

// Blasts everything shootable within the type's damage (a distance) of the
// object, the target as the source; var1's low byte is the damage type.
void A_Explode(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Explode)
	const int32_t radius = actor->info->damage;
	if (radius <= 0)
		return;
	P_RadiusAttack(actor, actor->target, radius, static_cast<uint8_t>(locvar1 & 0xFF), true);
}

// var1 not 0: the state lasts var1 tics; else var2 not 0: threshold tics.
void A_SetTics(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SetTics)
	if (locvar1)
		actor->tics = locvar1;
	else if (locvar2)
		actor->tics = actor->threshold;
}

// Sets the fuse to var1 (var2's high half, the mode: 0 only when none runs,
// 2 never, other always); at fuse 1 enters the state in var2's low half.
void A_SetFuse(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SetFuse)
	const int32_t mode = static_cast<int32_t>(static_cast<uint32_t>(locvar2) >> 16);
	const int32_t state = locvar2 & 0xFFFF;
	if (!((actor->fuse && mode == 0) || mode == 2))
		actor->fuse = locvar1;
	if (actor->fuse == 1 && state)
	{
		actor->fuse = 0;
		P_ActionSetState("A_SetFuse", actor, state);
	}
}

// Removes the object once what it watches (var1 0: target, else tracer) is gone or dead.
void A_CheckBuddy(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CheckBuddy)
	const mobj_t *buddy = locvar1 ? actor->tracer : actor->target;
	if (!buddy || P_MobjWasRemoved(buddy) || buddy->health <= 0)
		P_RemoveMobj(actor);
}

// The steam vent blows: solid, with its hiss, and a nudge upward.
void A_SetSolidSteam(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SetSolidSteam)
	actor->flags = (actor->flags & ~MF_NOCLIP) | MF_SOLID;
	if (!(actor->flags2 & MF2_AMBUSH))
	{
		if (P_RandomFixed(kSteamStream) > 8191)
			PlayTypeSound("A_SetSolidSteam", actor, &mobjinfo_t::painsound);
		else
			PlayTypeSound("A_SetSolidSteam", actor, &mobjinfo_t::deathsound);
	}
	P_SetObjectMomZ(actor, 1, true);
}

void A_UnsetSolidSteam(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(UnsetSolidSteam)
	actor->flags = (actor->flags & ~MF_SOLID) | MF_NOCLIP;
}

// Gives the collecting player the type's reaction time in rings.
void A_RingBox(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(RingBox)
	player_t *player = Collector(actor);
	if (!player)
		return;
	P_GivePlayerRings(player, actor->info->reactiontime);
	P_ActionPlaySound("A_RingBox", player->mo, actor->info->seesound);
}

// Adds the type's reaction time to the collecting player's score.
void A_AwardScore(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(AwardScore)
	player_t *player = Collector(actor);
	if (!player)
		return;
	P_AddPlayerScore(player, actor->info->reactiontime);
	P_ActionPlaySound("A_AwardScore", player->mo, actor->info->seesound);
}

// The trick box hurts whoever opened it.
void A_BolzanBox(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(BolzanBox)
	player_t *player = Collector(actor);
	if (player && player->mo && !P_MobjWasRemoved(player->mo))
		P_DamageMobj(player->mo, actor, actor, 1, 0);
}

void A_ScoreRise(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(ScoreRise)
	P_SetObjectMomZ(actor, actor->info->speed, false);
}

// Under water, near a player (var1 whole units; not with MF2_AMBUSH), blows
// bubbles of a random size at its mid-height; hidden above water.
void A_BubbleSpawn(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(BubbleSpawn)
	if (!ShownUnderWater(actor))
		return;
	if (!(actor->flags2 & MF2_AMBUSH) && !PlayerNear(actor, locvar1))
		return;
	const uint8_t r = P_RandomByte(kBubbleStream);
	mobjtype_t kind = MT_NULL;
	if (leveltime % 105 < 8)
		kind = MT_EXTRALARGEBUBBLE;
	else if (r > 128)
		kind = MT_SMALLBUBBLE;
	else if (r >= 97 && r < 128)
		kind = MT_MEDIUMBUBBLE;
	if (kind != MT_NULL)
		SpawnBubble(actor, kind, actor->z + actor->height / 2);
}

// The fan's bubbles: small or medium ones now and then, only under water.
void A_FanBubbleSpawn(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(FanBubbleSpawn)
	if (!(actor->eflags & MFE_UNDERWATER))
		return;
	if (!(actor->flags2 & MF2_AMBUSH) && !PlayerNear(actor, locvar1))
		return;
	const uint8_t r = P_RandomByte(kBubbleStream);
	const fixed16_t z = actor->z + actor->height / 5 * 4;
	if ((r & 7) == 7)
		SpawnBubble(actor, MT_SMALLBUBBLE, z);
	else if ((r & 0xF0) == 0xF0)
		SpawnBubble(actor, MT_MEDIUMBUBBLE, z);
}

// A bubble rises by var2 a tic, wobbling sideways unless var1 is set; the
// largest rises at a fixed speed.
void A_BubbleRise(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(BubbleRise)
	if (actor->type == MT_EXTRALARGEBUBBLE)
	{
		actor->momz = FixedDiv(6 * FRACUNIT, 5 * FRACUNIT);
		return;
	}
	P_SetObjectMomZ(actor, locvar2, true);
	if (locvar1)
		return;
	const uint8_t r = P_RandomByte(kBubbleStream);
	const bool high = (r & 0x70) != 0;
	binangle_t direction;
	if ((r & 7) == 0)
		direction = high ? actor->angle + ANGLE_90 : actor->angle;
	else if ((r & 0x38) == 0)
		direction = high ? actor->angle - ANGLE_90 : actor->angle + ANGLE_180;
	else
		return;
	const fixed16_t push = FixedMul(FRACUNIT / 2, actor->scale);
	P_InstaThrust(actor, direction, r < 16 ? -push : push);
}

void A_BubbleCheck(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(BubbleCheck)
	ShownUnderWater(actor);
}
