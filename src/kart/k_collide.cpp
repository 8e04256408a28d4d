/*
 * Decides what happens when two objects touch: thrown items, mines, drop targets, shields, whips,
 * and zudas against each other. The handlers first rule out contacts that don't count, such as an
 * item still passing its thrower, and then deal damage, knock items away or bounce the pair.
 * Damage, kills and hooks can remove an object, which is why Gone is asked again after many of
 * these calls. The area attacks hand their source and reach to callbacks through file-level
 * variables, which Walk's callbacks read for each object found. One set serves both mine walks, so
 * these must not be nested.
 */
#include "kart/k_collide.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/sanitize.hpp"
#include "info/info.h"
#include "kart/k_hitlag.h"
#include "kart/k_roulette.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_damage.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_rules.h"
#include "math/m_easing.h"
#include "math/m_random.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_sight.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "sdl/i_system.h"
#include "state/g_state.h"
#include "world/p_setup.h"
#include "world/r_geometry.h"

// A hook is tested for null before its call, so an unset one just leaves out its effect.
collide_hooks_t collide_hooks;

namespace
{
constexpr randclass_t PR_PUNTPUFFS = 17;
constexpr uint32_t kFullDark = 1u << 9; // drawn without light
constexpr uint16_t kLime = 48, kGold = 36, kCrimson = 23;
constexpr int32_t kDamageSource = 255; // the sound volume of every collision sound

// Saturates instead of wrapping: a momentum of 400000000 times -6 is -2400000000, which becomes
// INT32_MIN rather than a large positive speed.
fixed16_t Clamp32(int64_t value)
{
	return static_cast<fixed16_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The handlers also pass null here, for example for a zuda without a whip, and count on it being
// reported as gone.
bool Gone(const mobj_t *mo)
{
	return P_MobjWasRemoved(mo);
}

// Asks Gone first, so a null or removed object can be passed. A player pointer alone isn't enough,
// the type has to be MT_PLAYER too.
bool IsZuda(const mobj_t *mo)
{
	return !Gone(mo) && mo->player && mo->type == MT_PLAYER;
}

bool IsMine(const mobj_t *mo)
{
	return mo->type == MT_SSMINE_SHIELD || mo->type == MT_SSMINE || mo->type == MT_LANDMINE;
}

void Sound(const mobj_t *origin, const char *name)
{
	K_ZudaSound(origin, name, kDamageSource);
}

// The owner rule of thrown items: t1 ignores its thrower and the thrower's other objects (never bosses or enemies)
// while its own threshold runs, or while the other (not a zuda) has a threshold of its own.
bool OwnerIgnores(const mobj_t *t1, const mobj_t *t2)
{
	// A banana with threshold 10 passes its thrower; at 0 it hits him, because a player's own
	// threshold isn't counted. Between two items of one thrower, a running threshold on either is
	// enough.
	const bool family = t2 == t1->target ||
		(t2->target == t1->target && t1->target && !(t2->flags & (MF_BOSS | MF_ENEMY)));
	return family && (t1->threshold > 0 || (!t2->player && t2->threshold > 0));
}

bool BothAlive(const mobj_t *t1, const mobj_t *t2)
{
	return t1->health > 0 && t2->health > 0;
}

// A zuda flashing from a hit it already felt is passed through.
bool Untouchable(const mobj_t *zuda)
{
	// A zuda that flashes but is still in hit lag can be hit again, so several hits can land
	// within one freeze. The caller must have checked that there is a player.
	return zuda->player->flashing > 0 && zuda->hitlag == 0;
}

bool FlameDashing(const player_t *player)
{
	// Both parts are needed: a flamedash value left over after the item has changed doesn't count.
	return player->flamedash && player->itemtype == KITEM_FLAMESHIELD;
}

// Turns a removed object into null, so that it can be handed on as an inflictor, source or target
// without passing a stale pointer.
mobj_t *Alive(mobj_t *mo)
{
	return Gone(mo) ? nullptr : mo;
}

fixed16_t HorizontalSpeed(const mobj_t *mo)
{
	return FixedHypot(mo->momx, mo->momy);
}

// The slot of a player record, -1 for one outside the table or not in the game.
int32_t SlotOf(const player_t *player)
{
	// The range is tested before the subtraction, because a pointer difference is only defined
	// inside the table.
	if (!player || player < players || player >= players + MAXPLAYERS)
		return -1;
	const int32_t slot = static_cast<int32_t>(player - players);
	return playeringame[slot] ? slot : -1;
}

void DamageHitLag(mobj_t *mo, int32_t tics)
{
	K_AddHitLag(mo, tics, true);
}

void RecordDeed(player_t *player, bool roundconditions_t::*deed)
{
	player->roundconditions.*deed = true;
	player->roundconditions.recheck = true;
}

// The block-map cells within reach of the source, each object once per cell; the walk stops when visit says so.
void Walk(const mobj_t *source, int64_t reach, blockthingfunc_t visit)
{
	// Without a block map nothing is visited, so the attack has no effect.
	if (!blockmap || bmapwidth <= 0 || bmapheight <= 0)
		return;
	// A cell is 128 map units wide, hence the shift by 7 beyond the fraction: 300 units right of
	// the origin gives cell 2. The sums are 64-bit, so a far reach can't overflow, and clamping
	// keeps a reach past the map's edge on the outermost cells.
	const auto cell = [](int64_t coordinate, fixed16_t origin, int32_t count) {
		return static_cast<int32_t>(std::clamp<int64_t>((coordinate - origin) >> (FRACBITS + 7), 0, count - 1));
	};
	const int32_t xl = cell(source->x - reach, bmaporgx, bmapwidth), xh = cell(source->x + reach, bmaporgx, bmapwidth);
	const int32_t yl = cell(source->y - reach, bmaporgy, bmapheight);
	const int32_t yh = cell(source->y + reach, bmaporgy, bmapheight);
	for (int32_t by = yl; by <= yh; by++)
		for (int32_t bx = xl; bx <= xh; bx++)
			if (!P_BlockThingsIterator(bx, by, visit))
				return;
}

// Whether two objects lie farther apart than reach (squares compared exactly, in 128 bits).
bool Farther(const mobj_t *a, const mobj_t *b, int64_t reach, bool height)
{
	// A difference of two 32-bit coordinates can come near 2^32, and its square near 2^64, so the
	// sum needs more than 64 bits. An object exactly at reach isn't farther, and a negative reach
	// counts as 0.
	const __int128 dx = static_cast<int64_t>(a->x) - b->x, dy = static_cast<int64_t>(a->y) - b->y;
	const __int128 dz = height ? static_cast<int64_t>(a->z) - b->z : 0;
	const __int128 r = std::max<int64_t>(reach, 0);
	return dx * dx + dy * dy + dz * dz > r * r;
}

// The whole square root, exact.
uint64_t ISqrt(uint64_t value)
{
	// A double holds 53 bits, so for large values this estimate can be slightly off; the loops
	// step it to the exact floor. For 24 it starts at 4 and stays, as 5 * 5 is above 24. The
	// UINT32_MAX tests keep the squares from overflowing 64 bits.
	uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<double>(value)));
	while (root > 0 && (root > UINT32_MAX || root * root > value))
		root--;
	while (root < UINT32_MAX && (root + 1) * (root + 1) <= value)
		root++;
	return root;
}

// The length of a vector of 32-bit parts (the squares sum below 2^64).
int64_t Length(int64_t x, int64_t y, int64_t z)
{
	// Each part must fit a signed 32-bit value, so that its square is at most 2^62. Callers with
	// wider values clamp them first.
	return static_cast<int64_t>(
		ISqrt(static_cast<uint64_t>(x * x) + static_cast<uint64_t>(y * y) + static_cast<uint64_t>(z * z)));
}

bool Spectating(const mobj_t *mo)
{
	return mo->player && mo->player->spectator;
}

// Shared by the mine's search and its explosion. The lightning attack has its own test, since it
// also hits MT_SPB.
bool Targetable(const mobj_t *mo)
{
	return mo->health > 0 && (mo->flags & MF_SHOOTABLE) && !(mo->flags & MF_SCENERY) && !Spectating(mo) &&
		!(mo->player && mo->player->vedevartimer);
}

// The area attacks' state for one walk.
mobj_t *grenade = nullptr;
// Reach of the current mine walk, already scaled by the mine.
int64_t explodedist = 0;
// When set, the blast deals normal instead of explosion damage and leaves MT_SPECIAL_UFO alone.
bool explodespin = false;
// Longest hit lag among the victims whose hit lag the blast raised, gathered over the walk for
// K_MineExplodeAttack.
int32_t minehitlag = 0;
mobj_t *lightningSource = nullptr;
int64_t lightningDist = 0;

// Sets off the mine at the first player or MT_SPECIAL_UFO within reach and sight, by putting it
// into its death state. One target is enough, so the walk ends there.
int32_t PIT_SSMineSearch(mobj_t *thing)
{
	// K_MineExplodeAttack puts MF2_DEBRIS on a mine that has gone off, which keeps it from being
	// triggered again.
	if (Gone(grenade) || (grenade->flags2 & MF2_DEBRIS))
		return BMIT_ABORT;
	if (Gone(thing) || thing == grenade || (!thing->player && thing->type != MT_SPECIAL_UFO))
		return BMIT_CONTINUE;
	// The thrower is spared only while the mine's threshold runs; at 0 he sets it off like anyone
	// else.
	if (grenade->threshold && thing == grenade->target)
		return BMIT_CONTINUE;
	// The sight check stands last, so it is made only for targets within reach.
	if (!Targetable(thing) || Farther(thing, grenade, explodedist, true) || !P_CheckSight(grenade, thing))
		return BMIT_CONTINUE;
	P_SetMobjState(grenade, grenade->info->deathstate);
	return BMIT_ABORT;
}

int32_t PIT_SSMineExplode(mobj_t *thing)
{
	if (Gone(grenade))
		return BMIT_ABORT;
	if (Gone(thing) || thing == grenade || !Targetable(thing))
		return BMIT_CONTINUE;
	if (explodespin && thing->type == MT_SPECIAL_UFO)
		return BMIT_CONTINUE;
	if (Farther(thing, grenade, explodedist, true) || !P_CheckSight(grenade, thing))
		return BMIT_CONTINUE;
	// Remembered so that a freeze the victim already had isn't credited to the blast: from 5 to 12
	// counts as 12, an unchanged 5 doesn't count.
	const int32_t before = thing->hitlag;
	P_DamageMobj(thing, grenade, Alive(grenade->target), 1, explodespin ? DMG_NORMAL : DMG_EXPLODE);
	if (!Gone(thing) && thing->hitlag > before)
		minehitlag = std::max(minehitlag, thing->hitlag);
	return Gone(grenade) ? BMIT_ABORT : BMIT_CONTINUE;
}

int32_t PIT_LightningShieldAttack(mobj_t *thing)
{
	if (Gone(lightningSource))
		return BMIT_ABORT;
	if (Gone(thing) || thing == lightningSource || thing->health <= 0)
		return BMIT_CONTINUE;
	// MT_SPB is let through even when it isn't shootable.
	if (thing->type != MT_SPB && (!(thing->flags & MF_SHOOTABLE) || (thing->flags & MF_SCENERY)))
		return BMIT_CONTINUE;
	if (thing->player && thing->player->spectator)
		return BMIT_CONTINUE;
	// The victim's radius is added, so touching the circle with its edge is enough. Height is
	// ignored, which makes the attack a column.
	if (Farther(thing, lightningSource, lightningDist + thing->radius, false))
		return BMIT_CONTINUE;
	P_DamageMobj(thing, lightningSource, lightningSource, 1, DMG_VOLTAGE | DMG_CANTHURTSELF | DMG_WOMBO);
	return Gone(lightningSource) || Gone(thing) ? BMIT_ABORT : BMIT_CONTINUE;
}

// The product is formed in 64 bits before the shift: 100 units at scale 1.5 give 150 units.
int64_t Scaled(fixed16_t size, fixed16_t scale)
{
	return static_cast<int64_t>(size) * scale >> FRACBITS;
}

// The drop target's strength factor against what hit it.
fixed16_t DropTargetStrength(const mobj_t *t2)
{
	// A factor of 0 leaves the whip object itself without rebound speed; K_DropTargetCollide uses
	// the whipper's motion instead.
	if (t2->type == MT_INSTAWHIP)
		return 0;
	if (!t2->player)
		return FRACUNIT;
	const player_t *player = t2->player;
	// r is the player's speed as a part of twice K_GetZudaSpeed, held to 1. At exactly that speed
	// r is 0.5, and the quadratic easing gives 1 - 0.25 * 0.25 = 0.9375; from twice the speed on
	// it is 0.75. A top of 0 would divide by zero, so it counts as r = 1.
	const int64_t top = 2 * static_cast<int64_t>(K_GetZudaSpeed(player, false, false));
	const fixed16_t r = top > 0
		? static_cast<fixed16_t>(
			  std::min<int64_t>((static_cast<int64_t>(std::max(player->speed, 0)) << FRACBITS) / top, FRACUNIT))
		: FRACUNIT;
	fixed16_t k = Easing_InQuad(r, FRACUNIT, 3 * FRACUNIT / 4);
	// With a tripwire pass the rebound is halved, for example from 0.75 to 0.375.
	if (player->tripwirepass || player->tripwireleniency)
		k /= 2;
	return k;
}

const char *DropTargetSound(int32_t reactiontime)
{
	if (reactiontime <= 500)
		return "sfx_kdtrg1";
	return reactiontime <= 1000 ? "sfx_kdtrg2" : "sfx_kdtrg3";
}

void DropTargetEffects(mobj_t *t1)
{
	// The ghost grows from 1.5 to 7.5 times the target's scale in ten steps of 0.6 and expires
	// with its fuse of 10. The lower limit of 1 keeps a tiny target's ghost growing.
	if (mobj_t *ghost = P_SpawnGhostMobj(t1); !Gone(ghost))
	{
		P_SetScale(ghost, 3 * t1->scale / 2);
		ghost->destscale = 15 * t1->scale / 2;
		ghost->scalespeed = std::max((ghost->destscale - ghost->scale) / 10, 1);
		ghost->fuse = 10;
	}
	// The two blasts are turned 45 and 135 degrees from the direction of travel, so they cross at
	// a right angle.
	const binangle_t facing = R_PointToAngle2(0, 0, t1->momx, t1->momy);
	for (binangle_t turn : {ANGLE_45, ANGLE_135})
	{
		mobj_t *blast = P_SpawnMobj(t1->x, t1->y, t1->z + t1->height / 2, MT_BATTLEBUMPER_BLAST);
		if (Gone(blast))
			continue;
		P_SetScale(blast, 5 * t1->scale / 2);
		blast->destscale = 10 * t1->scale;
		blast->angle = facing + turn;
	}
}

// Of the items carried as shields only MT_SSMINE_SHIELD is listed; held bananas, zederovos, ridus
// and drop targets are not reflected.
bool IsReflectableItem(const mobj_t *mo)
{
	switch (mo->type)
	{
	case MT_BOLZANITEM:
	case MT_BANANA:
	case MT_ZEDEROVO:
	case MT_RIDU:
	case MT_SSMINE_SHIELD:
	case MT_LANDMINE:
	case MT_DROPTARGET:
	case MT_RUVAZED:
	case MT_GARDENTOP:
	case MT_SINK:
	case MT_DERURIZE:
	case MT_ZUDA_LEFTOVER: return true;
	default: return false;
	}
}

// Whether the zuda has power over the other on contact.
bool Powered(const mobj_t *mo, const mobj_t *other)
{
	// Needs a player on mo; other matters only for the size comparison. K_PvPTouchDamage uses the
	// answer just to find out whether both have power, and its later tests decide which power
	// wins.
	const player_t *p = mo->player;
	return K_IsBigger(mo, other) || p->invincibilitytimer || FlameDashing(p) ||
		(p->curshield == KSHIELD_TOP && !K_IsHoldingDownTop(p)) || p->bubbleblowup;
}

// When exactly one of the two has the property, it hurts the other; true when it did.
template <typename Has>
bool OneHurtsTheOther(mobj_t *t1, mobj_t *t2, Has has, uint8_t damage)
{
	// If both or neither have the property nothing happens, and the false answer lets the caller
	// try its next rule.
	const bool a = has(t1), b = has(t2);
	if (a == b)
		return false;
	mobj_t *attacker = a ? t1 : t2, *victim = a ? t2 : t1;
	P_DamageMobj(victim, attacker, attacker, 1, damage);
	return true;
}

// A shieldless zuda loses a ring on contact; one without rings at its last health point is stung first.
bool RingSting(mobj_t *mo, mobj_t *other)
{
	// Holding a shield item avoids both the sting and the ring loss. A ring count below zero is
	// treated like zero.
	player_t *p = mo->player;
	if (K_GetShieldFromItem(p->itemtype) != KSHIELD_NONE)
		return false;
	bool stung = false;
	if (p->rings <= 0 && mo->health == 1)
	{
		P_DamageMobj(mo, other, other, 1, DMG_STING | DMG_WOMBO);
		stung = true;
	}
	P_PlayerRingBurst(p, 1);
	return stung;
}

// The whipped zuda guards: the whipper is countered.
void WhipCountered(mobj_t *whip, mobj_t *attacker, mobj_t *guard)
{
	// An attacker already in pain isn't countered a second time, and the guard gains nothing from
	// him.
	if (P_PlayerInPain(attacker->player))
		return;
	attacker->momx = attacker->momy = 0;
	P_InstaThrust(attacker, R_PointToAngle2(guard->x, guard->y, whip->x, whip->y), 7 * mapobjectscale);
	P_DamageMobj(attacker, guard, guard, 1, DMG_TUMBLE);
	if (Gone(attacker) || Gone(guard) || Gone(whip))
		return;
	// The guard gains ten spheres but ends with at most 40: 12 become 22, while 35 become 40.
	guard->player->spheres = static_cast<int16_t>(std::min<int32_t>(guard->player->spheres, 30) + 10);
	whip->renderflags &= ~RF_DONTDRAW;
	attacker->renderflags &= ~RF_DONTDRAW;
	// The whip stops touching things now; extravalue2, set at the end, also makes
	// K_InstaWhipCollide turn it away at once.
	whip->flags |= MF_NOCLIPTHING;
	player_t *a = attacker->player;
	a->spindashboost = 0;
	a->sneakertimer = 0;
	a->instawhipcharge = 0;
	a->flashing = 0;
	if (zuda_hooks.message)
	{
		zuda_hooks.message(guard->player, "Whip Reflected!");
		zuda_hooks.message(a, "COUNTERED!!");
	}
	if (collide_hooks.energy_ball)
		collide_hooks.energy_ball(guard, 15);
	P_PlayVictorySound(guard);
	P_DamageMobj(attacker, guard, guard, 1, DMG_TUMBLE);
	if (Gone(attacker) || Gone(guard) || Gone(whip))
		return;
	Sound(guard, "sfx_guardcounter");
	// The attacker gets 30 tics of hit lag against the guard's 4, which leaves the guard time to
	// strike back.
	DamageHitLag(attacker, 30);
	DamageHitLag(guard, 4);
	K_DoPowerClash(whip, guard);
	whip->extravalue2 = 1;
}

void WhipHits(mobj_t *whip, mobj_t *attacker, mobj_t *victim)
{
	Sound(victim, "sfx_ringloss");
	P_PlayerRingBurst(victim->player, 5);
	P_DamageMobj(victim, whip, attacker, 1, DMG_WHUMBLE);
	if (Gone(victim))
		return;
	if (collide_hooks.drop_powerups)
		collide_hooks.drop_powerups(victim->player);
	if (Gone(victim) || Gone(attacker))
		return;
	// Comes after the damage, so this push replaces whatever horizontal speed the hit gave the
	// victim.
	P_InstaThrust(victim, R_PointToAngle2(whip->x, whip->y, victim->x, victim->y), 40 * mapobjectscale);
	DamageHitLag(victim, 10);
	DamageHitLag(attacker, 4);
	// The whip takes over its owner's hit lag, so that both stay frozen equally long.
	if (!Gone(whip))
		whip->hitlag = attacker->hitlag;
	// The test of the flag keeps the deed from being recorded, and the conditions rechecked, more
	// than once.
	if (attacker->player->vedevartimer && !attacker->player->roundconditions.whiphyuu)
		RecordDeed(attacker->player, &roundconditions_t::whiphyuu);
}

// Whip against whip: both whips are spent and the karts pushed apart.
void WhipClash(mobj_t *attacker, mobj_t *other)
{
	mobj_t *theirs = other->player->whip;
	if (other->hitlag)
		return;
	// extravalue2 marks a whip as spent, so neither of the two can hit anyone after the clash.
	for (mobj_t *whip : {attacker->player->whip, theirs})
		if (!Gone(whip))
			whip->extravalue2 = 1;
	K_DoPowerClash(other, attacker);
	if (Gone(attacker) || Gone(other))
		return;
	attacker->renderflags &= ~RF_DONTDRAW;
	other->renderflags &= ~RF_DONTDRAW;
	// Taken once from the attacker to the other, then used with a half turn for the attacker, so
	// the two leave in exactly opposite directions.
	const binangle_t apart = R_PointToAngle2(attacker->x, attacker->y, other->x, other->y);
	P_InstaThrust(other, apart, 28 * mapobjectscale);
	P_InstaThrust(attacker, apart + ANGLE_180, 28 * mapobjectscale);
}

// The strongest candidate motion of the two objects of a punt.
struct launch_t
{
	// These parts give the direction of the launch.
	int64_t x, y, z;
	// The launch speed, kept apart because it is doubled and has a minimum, and so differs from
	// the vector's length.
	int64_t strength;
};

// Compares two motions of one object, the distance covered since its old position and its
// momentum. The first also catches objects that were moved without having momentum.
launch_t Strongest(const mobj_t *mo)
{
	const auto strength = [](int64_t x, int64_t y, int64_t z) {
		// At a mapobjectscale of 1, a motion of 20 units is raised to the minimum of 60, while one
		// of 40 gives 80.
		return std::max<int64_t>(2 * Length(x, y, z), 60 * static_cast<int64_t>(mapobjectscale));
	};
	// A teleport's jump is held to 32 bits, so the squares stay within range.
	const int64_t mx = Clamp32(static_cast<int64_t>(mo->x) - mo->old_x);
	const int64_t my = Clamp32(static_cast<int64_t>(mo->y) - mo->old_y);
	const int64_t mz = Clamp32(static_cast<int64_t>(mo->z) - mo->old_z);
	const launch_t moved{mx, my, mz, strength(mx, my, mz)};
	const launch_t pushed{mo->momx, mo->momy, mo->momz, strength(mo->momx, mo->momy, mo->momz)};
	// Momentum wins only when strictly stronger. If both lie at the minimum, the change of
	// position gives the direction.
	return pushed.strength > moved.strength ? pushed : moved;
}

} // namespace

// Bananas, ruvazeds and land mines knock these away instead of damaging them. Mines aren't listed,
// because the handlers treat them apart.
bool K_IsThrowableItem(const mobj_t *mo)
{
	switch (mo->type)
	{
	case MT_BANANA:
	case MT_BANANA_SHIELD:
	case MT_ZEDEROVO:
	case MT_ZEDEROVO_SHIELD:
	case MT_RIDU:
	case MT_RIDU_SHIELD:
	case MT_RUVAZED:
	case MT_DERURIZE: return true;
	default: return false;
	}
}

// Knocks o out, flying off at angle.
void K_KnockOutItem(mobj_t *o, mobj_t *by, binangle_t angle)
{
	// The sound is started before the kill, because P_KillMobj may remove the object.
	if (zuda_effect_hooks.start_sound && o->info)
		zuda_effect_hooks.start_sound(o, o->info->deathsound);
	P_KillMobj(o, Alive(by), Alive(by), 0);
	if (Gone(o))
		return;
	P_SetObjectMomZ(o, 24 * FRACUNIT, false);
	P_InstaThrust(o, angle, 16 * FRACUNIT);
}

mobj_t *K_SpawnItemClash(const mobj_t *a, const mobj_t *b)
{
	// Each coordinate is halved before adding: two objects at 20000 units would sum to 40000, past
	// the 32767 a 16.16 number can hold.
	return P_SpawnMobj(a->x / 2 + b->x / 2, a->y / 2 + b->y / 2, a->z / 2 + b->z / 2, MT_ITEMCLASH);
}

binangle_t K_GetCollideAngle(const mobj_t *t1, const mobj_t *t2)
{
	// Without paper collision the result is the line from t1 to t2, turned a quarter to the left.
	if (!(t1->flags & MF_PAPERCOLLISION))
		return R_PointToAngle2(t1->x, t1->y, t2->x, t2->y) + ANGLE_90;
	const binangle_t m = R_PointToAngle2(0, 0, t2->momx, t2->momy);
	binangle_t n = t1->angle;
	// Turns the paper's angle round when t2 moves against it, so that the two lie within 90
	// degrees. With n at 0, a motion towards 180 degrees gives 270 and flips n, while one towards
	// 90 gives exactly 180 and leaves it.
	if (m - n + ANGLE_90 >= 0x80000001u)
		n += ANGLE_180;
	const fixed16_t s = Clamp32(2 * static_cast<int64_t>(HorizontalSpeed(t2)));
	const fixed16_t x = FixedWrapSub(t2->momx, P_ReturnThrustY(t2, n, s));
	const fixed16_t y = FixedWrapSub(t2->momy, P_ReturnThrustX(t2, n, s));
	return R_PointToAngle2(0, 0, x, y);
}

bool K_BananaRuvazedCollide(mobj_t *t1, mobj_t *t2)
{
	if (OwnerIgnores(t1, t2) || !BothAlive(t1, t2))
		return true;
	if (t1->type == MT_RUVAZED && t2->type == MT_RUVAZED)
		return true;
	// Bananas carried by the same owner touch constantly and must not knock each other out.
	if (t1->type == MT_BANANA_SHIELD && t2->type == MT_BANANA_SHIELD && t1->target == t2->target)
		return true;
	if (t2->player)
	{
		if (Untouchable(t2))
			return true;
		if (t1->type == MT_BANANA && t1->health > 1)
			Sound(t2, "sfx_bsnipe");
		// A flame dash spares the zuda the damage, but the item is still used up below. A floating
		// top rider passes through, and the item survives.
		if (FlameDashing(t2->player))
			Sound(t2, "sfx_flameburn");
		else if (K_IsRidingFloatingTop(t2->player))
			return true;
		else
			P_DamageMobj(t2, t1, Alive(t1->target), 1, DMG_NORMAL | DMG_WOMBO);
	}
	else if (K_IsThrowableItem(t2))
	{
		K_KnockOutItem(t2, t1, K_GetCollideAngle(t1, t2));
		if (!Gone(t1) && !Gone(t2))
			K_SpawnItemClash(t1, t2);
	}
	else if (t2->type == MT_SSMINE_SHIELD || t2->type == MT_SSMINE || t2->type == MT_LANDMINE)
		P_KillMobj(t2, t1, t1, 0);
	else if (t2->flags & MF_SHOOTABLE)
		P_DamageMobj(t2, t1, Alive(t1->target), 1, DMG_NORMAL);
	else
		return true;
	if (Gone(t1))
		return true;
	// Whatever was hit, t1 is knocked out too. If t2 is gone there is no line between the two any
	// more, so the angle comes from t1's own momentum.
	const binangle_t away = Gone(t2) ? K_MomentumAngleEx(t1, 6 * t1->scale) + ANGLE_90 : K_GetCollideAngle(t2, t1);
	K_KnockOutItem(t1, Alive(t2), away);
	return true;
}

bool K_BlzItemCollide(mobj_t *t1, mobj_t *t2)
{
	if (t2->type == MT_BOLZANITEM || t2->type == MT_RANDOMITEM)
	{
		// Boxes don't trigger each other; t1 is pushed away from t2 at a quarter of t2's radius.
		P_InstaThrust(t1, R_PointToAngle2(t2->x, t2->y, t1->x, t1->y), t2->radius / 4);
		return true;
	}
	if (!IsZuda(t2))
		return true;
	if (t1->threshold >= 1 && (t2 == t1->target || (t1->target && t2->target == t1->target)))
		return true;
	if (!BothAlive(t1, t2) || !P_CanPickupItem(t2->player, PICKUP_BOLZANBOX))
		return true;
	player_t *victim = t2->player;
	K_DropItems(victim);
	K_StartBolzanRoulette(victim);
	if (Gone(t1) || Gone(t2))
		return true;
	// The items are already dropped and the roulette has started by now, so a flame dash changes
	// only how the box ends and that no thrower is blamed.
	if (FlameDashing(victim))
	{
		Sound(t2, "sfx_flameburn");
		P_KillMobj(t1, t2, t2, 0);
		return true;
	}
	if (collide_hooks.item_debris)
		collide_hooks.item_debris(t1, t2);
	if (Gone(t1))
		return true;
	mobj_t *thrower = t1->target;
	if (IsZuda(thrower) && SlotOf(thrower->player) >= 0)
	{
		victim->bolzanblame = SlotOf(thrower->player);
		// A box still hanging on its thrower is unlinked before the removal below, and the flag
		// goes with it, so that the thrower isn't left holding a removed object.
		if (thrower->hnext == t1)
		{
			P_SetTarget2(&thrower->hnext, static_cast<mobj_t *>(nullptr));
			thrower->player->itemflags &= static_cast<uint8_t>(~IF_BOLZANOUT);
		}
	}
	P_RemoveMobj(t1);
	return true;
}

bool K_MineCollide(mobj_t *t1, mobj_t *t2)
{
	if (OwnerIgnores(t1, t2) || !BothAlive(t1, t2))
		return true;
	if (t2->player)
	{
		if (Untouchable(t2))
			return true;
		// The state's number is its place in the states table; a mine without a state counts as
		// S_NULL and therefore as not armed.
		const int32_t state = t1->state ? static_cast<int32_t>(t1->state - states) : S_NULL;
		// The ranges rely on the order of the states in the table. In them a touch sets off the
		// mine, otherwise the player punts it.
		const bool armed = (state >= S_SSMINE1 && state <= S_SSMINE4) ||
			(state >= S_SSMINE_DEPLOY8 && state <= S_SSMINE_EXPLODE2);
		if (armed)
			P_KillMobj(t1, t2, t2, 0);
		else
			K_PuntMine(t1, t2);
		return true;
	}
	switch (t2->type)
	{
	case MT_ZEDEROVO:
	case MT_ZEDEROVO_SHIELD:
	case MT_RIDU:
	case MT_RIDU_SHIELD:
	case MT_DERURIZE:
		P_KillMobj(t1, t2, t2, 0);
		// If the kill removed the mine, no collision angle can be worked out, and the item flies
		// off along its own angle.
		if (!Gone(t2))
			K_KnockOutItem(t2, Alive(t1), Gone(t1) ? t2->angle : K_GetCollideAngle(t1, t2));
		return true;
	default: break;
	}
	if (t2->flags & MF_SHOOTABLE)
	{
		// Read before the kill, after which t1 may be gone and its target out of reach.
		mobj_t *thrower = Alive(t1->target);
		P_KillMobj(t1, t2, t2, 0);
		if (!Gone(t2))
			P_DamageMobj(t2, Alive(t1), thrower, 1, DMG_NORMAL);
	}
	return true;
}

bool K_LandMineCollide(mobj_t *t1, mobj_t *t2)
{
	if (OwnerIgnores(t1, t2) || !BothAlive(t1, t2))
		return true;
	mobj_t *thrower = Alive(t1->target);
	if (t2->player)
	{
		// Stricter than Untouchable: a flashing player is passed even while in hit lag.
		if (t2->player->flashing)
			return true;
		// Hitting oneself doesn't count as a dunk.
		if (t1->health > 1 && IsZuda(thrower) && thrower != t2)
		{
			RecordDeed(thrower->player, &roundconditions_t::landminedunk);
			Sound(t2, "sfx_bsnipe");
		}
		// The mine's reactiontime takes the hit lag this contact added: from 2 to 9 gives 7. A hit
		// that added none gives 0.
		const int32_t before = t2->hitlag;
		if (FlameDashing(t2->player))
		{
			Sound(t2, "sfx_flameburn");
			K_SetHitLagForObjects(t2, t1, thrower, 3, false);
		}
		else
			P_DamageMobj(t2, t1, thrower, 1, DMG_TUMBLE);
		if (!Gone(t1) && !Gone(t2))
			t1->reactiontime = std::max(t2->hitlag - before, 0);
	}
	else if (K_IsThrowableItem(t2))
	{
		// Lifts the item by its own height, downwards under flipped gravity, before it is knocked
		// away.
		t2->z += P_MobjFlip(t2) * t2->height;
		K_SpawnItemClash(t1, t2);
		K_KnockOutItem(t2, t1, K_GetCollideAngle(t1, t2));
		if (!Gone(t1) && !Gone(t2))
			t1->reactiontime = t2->hitlag;
	}
	else if (IsMine(t2))
	{
		// Two mines destroy each other, and the early return keeps t1 from being killed again at
		// the end.
		P_KillMobj(t1, t2, t2, 0);
		if (!Gone(t2))
			P_KillMobj(t2, Alive(t1), Alive(t1), 0);
		return true;
	}
	else if (t2->flags & MF_SHOOTABLE)
	{
		P_DamageMobj(t2, t1, thrower, 1, DMG_NORMAL);
		if (!Gone(t1) && !Gone(t2))
			t1->reactiontime = t2->hitlag;
	}
	else
		return true;
	// Every contact that got this far uses up the mine, also a flame dash that took no damage.
	if (!Gone(t1))
		P_KillMobj(t1, Alive(t2), Alive(t2), 0);
	return true;
}

bool K_DropTargetCollide(mobj_t *t1, mobj_t *t2)
{
	if (t2 == t1->target || (t1->target && t2->target == t1->target))
	{
		// Against the owner only the target's threshold counts, against another object of his only
		// that object's. Once it has run out, the owner can hit his own drop target.
		if (t2->player ? t1->threshold >= 1 : t2->threshold > 0)
			return true;
	}
	if (!BothAlive(t1, t2))
		return true;
	if (t2->player && (t2->player->vedevartimer || t2->player->justbumped))
		return true;
	const bool held = t1->type == MT_DROPTARGET_SHIELD;
	// Set only while the target is held, so the tests of owner below also tell a held target from
	// a loose one.
	mobj_t *owner = held ? Alive(t1->target) : nullptr;

	if (t1->health < 4)
	{
		const int32_t push = t1->reactiontime && !held ? 140 : 80;
		P_Thrust(t1, R_PointToAngle2(t1->x, t1->y, t2->x, t2->y), push * t1->scale);
	}
	// A held target borrows its owner's momentum, so the bounce is worked out as if the owner had
	// been hit. The result is handed back to him further down.
	if (owner)
	{
		t1->momx = owner->momx;
		t1->momy = owner->momy;
		t1->momz = owner->momz;
	}
	const fixed16_t k = DropTargetStrength(t2);
	// Taken before the bounce, while t2 still has its incoming motion; the rebound points straight
	// back along it.
	binangle_t rebound = R_PointToAngle2(0, 0, t2->momx, t2->momy) + ANGLE_180;
	fixed16_t s;
	mobj_t *whipper = t2->type == MT_INSTAWHIP ? Alive(t2->target) : nullptr;
	// For a whip the whipper's motion counts, and the target is thrown directly away from it, 100
	// scaled units faster than the whipper moves.
	if (whipper)
	{
		rebound = R_PointToAngle2(0, 0, whipper->momx, whipper->momy) + ANGLE_180;
		s = HorizontalSpeed(whipper);
		P_InstaThrust(t1, R_PointToAngle2(t1->x, t1->y, t2->x, t2->y) + ANGLE_180,
			Clamp32(static_cast<int64_t>(s) + 100 * static_cast<int64_t>(whipper->scale)));
	}
	else
	{
		// Changes the momenta of both, so s is read only afterwards and holds the speed after the
		// bounce.
		K_ZudaBouncing(t1, t2);
		if (Gone(t1) || Gone(t2))
			return true;
		s = HorizontalSpeed(t2);
	}
	const binangle_t heading = R_PointToAngle2(0, 0, t2->momx, t2->momy);
	// With a full turn of 2^32 the limit is 10 degrees. If t2 leaves that close to straight back,
	// it is sent exactly back at its speed times k; otherwise its heading stays as it is.
	if (AngleDelta(heading, rebound) <= 0x071C71C7u)
		P_InstaThrust(t2, rebound, FixedMul(s, k));

	t1->angle = t1->old_angle = R_PointToAngle2(0, 0, t1->momx, t1->momy);
	// Dividing by the scale turns fixed-point speeds into whole units. At scale 1, speeds of 60
	// and 40 give 100 * 7 / 4 = 175. The value is at least 10, picks the sound below and stays in
	// reactiontime for the next hit.
	const int64_t strength = (static_cast<int64_t>(HorizontalSpeed(t1)) + s) * 7 /
		std::max<int64_t>(4 * static_cast<int64_t>(t1->scale), 1);
	t1->reactiontime = static_cast<int32_t>(std::clamp<int64_t>(strength, 10, INT32_MAX));
	t1->threshold = 10;
	t1->renderflags &= ~kFullDark;

	if (owner)
	{
		// The owner takes the full bounce, while the target gets the mean of it and t2's motion:
		// 10 and -4 give 3. The sums are 64-bit, so two large speeds can't overflow.
		const fixed16_t mx = t1->momx, my = t1->momy, mz = t1->momz;
		owner->momx = mx;
		owner->momy = my;
		owner->momz = mz;
		t1->momx = static_cast<fixed16_t>((static_cast<int64_t>(mx) + t2->momx) / 2);
		t1->momy = static_cast<fixed16_t>((static_cast<int64_t>(my) + t2->momy) / 2);
		t1->momz = static_cast<fixed16_t>((static_cast<int64_t>(mz) + t2->momz) / 2);
		K_AddHitLag(owner, 6, false);
	}
	DamageHitLag(t1, 6);
	K_AddHitLag(t2, 6, false);
	if (whipper)
		K_AddHitLag(whipper, 6, false);
	DropTargetEffects(t1);

	// The target is shootable only for this one call, so attacks that ask for MF_SHOOTABLE pass it
	// by between contacts. The flag is taken back as soon as the target is known to have survived.
	t1->flags |= MF_SHOOTABLE;
	P_DamageMobj(t1, t2, Alive(t2->target) ? t2->target : t2, 1, DMG_NORMAL);
	if (Gone(t1))
		return true;
	t1->flags &= ~MF_SHOOTABLE;
	// The colour shows the health left: lime at 3, gold at 2, crimson at 1. At other values it is
	// kept.
	if (t1->health == 3 || t1->health == 2 || t1->health == 1)
		t1->color = t1->health == 3 ? kLime : t1->health == 2 ? kGold : kCrimson;
	t1->spritexscale = 3 * FRACUNIT;
	t1->spriteyscale = 3 * FRACUNIT / 2;

	if (Gone(t2))
		return true;
	// An item is turned round, and a ridu gets its own thrower as tracer. The threshold then
	// starts a new grace period for the item's owner.
	if (!t2->player)
	{
		t2->angle += ANGLE_180;
		if (t2->type == MT_RIDU)
			P_SetTarget2(&t2->tracer, Alive(t2->target));
		t2->threshold = 10;
	}
	Sound(t2, DropTargetSound(t1->reactiontime));
	// A held target is let go after the hit, along with whatever else hangs in the owner's list.
	if (IsZuda(owner))
		K_DropHnextList(owner->player);
	return true;
}

bool K_BubbleShieldCanReflect(mobj_t *t1, mobj_t *t2)
{
	return IsReflectableItem(t2) || (t2->player && t2 != t1->target && t2 != t1);
}

bool K_BubbleShieldReflect(mobj_t *t1, mobj_t *t2)
{
	// t1 is either a guarding player or a shield object whose target is its owner.
	mobj_t *reflector = t1->player ? t1 : Alive(t1->target);
	// An item reflected a moment ago already belongs to the reflector and has a threshold, so
	// overlapping it for several tics doesn't turn it round again. Drop targets are excepted.
	if (t2->target == reflector && t2->threshold && t2->type != MT_DROPTARGET)
		return true;
	if (t1->player && K_PlayerGuard(t1->player))
	{
		K_ZudaSolidBounce(t1, t2);
		if (Gone(t1) || Gone(t2))
			return true;
		K_DoPowerClash(t1, t2);
		if (Gone(t1) || Gone(t2))
			return true;
	}
	if (t2->momx || t2->momy)
	{
		// The item goes back at six times its speed, 20 becoming -120, held within 32 bits. An
		// item without horizontal speed is tossed upwards instead.
		t2->momx = Clamp32(static_cast<int64_t>(t2->momx) * -6);
		t2->momy = Clamp32(static_cast<int64_t>(t2->momy) * -6);
		t2->momz = Clamp32(static_cast<int64_t>(t2->momz) * -6);
		t2->angle += ANGLE_180;
	}
	else
		t2->momz = Clamp32(static_cast<int64_t>(t2->momz) + P_MobjFlip(t2) * 24 * static_cast<int64_t>(t2->scale));
	// Must come before the new target is set: the tracer takes the old thrower, who would be lost
	// afterwards.
	if (t2->type == MT_RIDU)
		P_SetTarget2(&t2->tracer, Alive(t2->target));
	P_SetTarget2(&t2->target, reflector);
	t2->threshold = 10;
	Sound(t1, "sfx_bubblereflect");
	return true;
}

bool K_BubbleShieldCollide(mobj_t *t1, mobj_t *t2)
{
	mobj_t *owner = Alive(t1->target);
	// MT_ZUDA_LEFTOVER can be reflected elsewhere, but here it goes on to the plain damage below.
	if (IsReflectableItem(t2) && t2->type != MT_ZUDA_LEFTOVER)
		return K_BubbleShieldReflect(t1, t2);
	if (t2->player)
	{
		// The order matters: the bounce comes first, and touch damage follows only if it took
		// place and both are still there.
		if (owner && K_ZudaBouncing(t2, owner) && IsZuda(t2) && IsZuda(owner))
			K_PvPTouchDamage(t2, owner);
		if (!Gone(t2))
			Sound(t2, "sfx_bubblereflect");
	}
	else if ((t2->flags & MF_SHOOTABLE) && owner)
		P_DamageMobj(t2, t1, owner, 1, DMG_NORMAL);
	return true;
}

bool K_InstaWhipCollide(mobj_t *t1, mobj_t *t2)
{
	mobj_t *attacker = t1->target;
	// extravalue2 marks a whip spent by a counter or a clash.
	if (t1->extravalue2 || !IsZuda(attacker))
		return false;
	if (!t2->player)
	{
		if (t2->type == MT_DROPTARGET || t2->type == MT_DROPTARGET_SHIELD)
		{
			// The arguments are swapped, because the handler expects the drop target first. The
			// whip becomes the object that hit it.
			K_DropTargetCollide(t2, t1);
			return true;
		}
		// Without the hook, or if it refuses, the pippit is treated like any other shootable
		// object below.
		if (t2->type == MT_SUPER_PIPPIT && collide_hooks.pippit_whippable &&
			collide_hooks.pippit_whippable(t2, attacker))
		{
			DamageHitLag(t2, 10);
			DamageHitLag(attacker, 4);
			t1->hitlag = attacker->hitlag;
			if (collide_hooks.whip_pippit)
				collide_hooks.whip_pippit(t2);
			return true;
		}
		if (t2->flags & MF_SHOOTABLE)
		{
			// One whip hits only one object of these types: extravalue1 is shared by all three, so
			// a monitor hit also spares a battle UFO.
			const bool once = t2->type == MT_MONITOR || t2->type == MT_BATTLEUFO || t2->type == MT_BALLSWITCH_BALL;
			if (once && t1->extravalue1)
				return false;
			if (once)
				t1->extravalue1 = 1;
			if (P_DamageMobj(t2, t1, attacker, 1, DMG_NORMAL) && !Gone(attacker))
			{
				DamageHitLag(attacker, 4);
				if (!Gone(t1))
					t1->hitlag = attacker->hitlag;
			}
		}
		return false;
	}
	if (t2 == attacker)
		return false;
	// A clash takes precedence over guard and flashing, so two whips that are out never deal
	// ordinary whip damage here.
	if (!Gone(t2->player->whip) && t2->player->whip != t1)
	{
		WhipClash(attacker, t2);
		return false;
	}
	const bool pain = P_PlayerInPain(t2->player);
	// A zuda in pain can be whipped again as soon as the hit lag ends, even while flashing.
	// Otherwise flashing protects.
	if (pain ? t2->hitlag > 0 : t2->player->flashing > 0)
		return false;
	if (K_PlayerGuard(t2->player))
	{
		WhipCountered(t1, attacker, t2);
		return true;
	}
	WhipHits(t1, attacker, t2);
	return true;
}

bool K_KitchenSinkCollide(mobj_t *t1, mobj_t *t2)
{
	if (OwnerIgnores(t1, t2))
		return true;
	if (t2->player)
	{
		if (Untouchable(t2))
			return true;
		Sound(nullptr, "sfx_bsnipe");
		const int32_t slot = SlotOf(t2->player);
		// The name goes into a message and the log, so it is reduced to printable characters
		// first. strnlen stops at MAXPLAYERNAME in case the terminator is missing, and a player
		// outside the table gets an empty name.
		const std::string name = slot >= 0
			? yrvo::sanitize::sanitize(std::string_view(player_names[slot], strnlen(player_names[slot], MAXPLAYERNAME)),
				  yrvo::sanitize::SanitizeMode::kPrintable)
			: std::string();
		if (collide_hooks.centre_message)
			collide_hooks.centre_message((name + "\\was hit by a kitchen sink.\\\\\\\\").c_str(), 5);
		I_OutputMsg("%s was hit by a kitchen sink.\n", name.c_str());
		P_DamageMobj(t2, t1, Alive(t1->target), 1, DMG_INSTAKILL);
	}
	else if (t2->flags & MF_SHOOTABLE)
		P_KillMobj(t2, t2, Alive(t1->target), 0);
	else
		return true;
	if (!Gone(t1))
		P_KillMobj(t1, Alive(t2), Alive(t2), 0);
	return true;
}

bool K_FallingRockCollide(mobj_t *t1, mobj_t *t2)
{
	if (t2->player || t2->type == MT_FALLINGROCK)
		K_ZudaBouncing(t2, t1);
	return true;
}

bool K_PvPTouchDamage(mobj_t *t1, mobj_t *t2)
{
	if (K_InPodium() || !IsZuda(t1) || !IsZuda(t2))
		return false;
	// The rules below run in a fixed order, and the first that applies ends the contact. Two
	// powered zudas only clash, whatever their powers are.
	const bool p1 = Powered(t1, t2), p2 = Powered(t2, t1);
	if (p1 && p2)
	{
		K_DoPowerClash(t1, t2);
		return false;
	}
	if (OneHurtsTheOther(
			t1, t2, [](const mobj_t *mo) { return mo->player->invincibilitytimer > 0; }, DMG_TUMBLE))
		return true;
	if (OneHurtsTheOther(
			t1, t2, [](const mobj_t *mo) { return FlameDashing(mo->player) || mo->player->bubbleblowup > 0; },
			DMG_WIPEOUT | DMG_WOMBO))
		return true;
	if ((gametyperules & GTR_BUMPERS) &&
		OneHurtsTheOther(
			t1, t2,
			[](const mobj_t *mo) {
				return mo->player->sneakertimer && !P_PlayerInPain(mo->player) && !mo->player->flashing;
			},
			DMG_WIPEOUT | DMG_STEAL | DMG_WOMBO))
		return true;
	const bool big1 = K_IsBigger(t1, t2), big2 = K_IsBigger(t2, t1);
	// Reached only if no power decided the contact. The smaller one stumbles, and equal sizes go
	// on to the rings.
	if (big1 != big2)
	{
		K_StumblePlayer(big1 ? t2->player : t1->player);
		return true;
	}
	// Both may lose a ring here. While both still exist, the answer is true only if exactly one
	// was stung, and the other one then loses MFE_DAMAGEHITLAG.
	const bool stung2 = RingSting(t2, t1);
	if (Gone(t1) || Gone(t2))
		return stung2;
	const bool stung1 = RingSting(t1, t2);
	if (stung1 == stung2 || Gone(t1) || Gone(t2))
		return false;
	(stung1 ? t2 : t1)->eflags &= ~MFE_DAMAGEHITLAG;
	return true;
}

bool K_PuntCollide(mobj_t *t1, mobj_t *t2)
{
	if ((t1->flags & (MF_SHOOTABLE | MF_DONTPUNT)) || !IsZuda(t2) || !K_PlayerCanPunt(t2->player))
		return false;
	// Ordinary hazards are sent flying as a copy; elemental ones just burst into puffs and come
	// back.
	if (!(t1->flags & MF_ELEMENTAL))
	{
		K_PuntHazard(t1, t2);
		return true;
	}
	K_MakeObjectReappear(t1);
	// Fixed-point radius over fixed-point scale gives whole units: a radius of 32 at scale 1 gives
	// 16. The puffs then spread up to 16 units to each side and 64 upwards.
	const int32_t c = std::max(t1->scale, 1) > 0 ? (t1->radius / 2) / std::max(t1->scale, 1) : 0;
	for (int32_t i = 0; i < 10 && !Gone(t1) && !Gone(t2); i++)
	{
		// Drawn one after the other in declarations; as arguments of a single call, their order
		// would be left open by C++.
		const int32_t dx = P_RandomRange(PR_PUNTPUFFS, -c, c), dy = P_RandomRange(PR_PUNTPUFFS, -c, c);
		const int32_t dz = P_RandomRange(PR_PUNTPUFFS, 0, 4 * c);
		mobj_t *puff = P_SpawnMobj(Clamp32(t1->x + static_cast<int64_t>(dx) * t1->scale),
			Clamp32(t1->y + static_cast<int64_t>(dy) * t1->scale),
			Clamp32(t1->z + static_cast<int64_t>(dz) * t1->scale), MT_SPINDASHDUST);
		if (Gone(puff))
			continue;
		P_SetObjectMomZ(puff, FRACUNIT, false);
		P_Thrust(puff, R_PointToAngle2(t2->x, t2->y, puff->x, puff->y), 3 * puff->scale);
		// Half the punter's motion is added, so the cloud drifts along with him.
		puff->momx = FixedWrapAdd(puff->momx, t2->momx / 2);
		puff->momy = FixedWrapAdd(puff->momy, t2->momy / 2);
		puff->momz = FixedWrapAdd(puff->momz, t2->momz / 2);
	}
	return true;
}

mobj_t *K_PuntHazard(mobj_t *t1, mobj_t *t2)
{
	// The copy is what flies off, while t1 itself stays and is handed to K_MakeObjectReappear.
	mobj_t *flying = P_SpawnGhostMobj(t1);
	if (!Gone(flying))
	{
		flying->flags &= ~MF_NOGRAVITY;
		// The copy is drawn even if t1 is hidden.
		flying->renderflags = t1->renderflags & ~RF_DONTDRAW;
		flying->extravalue1 = 1;
		flying->extravalue2 = 2;
		flying->fuse = 70;
	}
	const launch_t own = Strongest(t1), theirs = Strongest(t2);
	launch_t chosen = theirs;
	// If the hazard's own motion is the stronger or equal one, it is thrown back the way it came.
	// Otherwise it goes where t2 was moving.
	if (own.strength >= theirs.strength)
		chosen = {-own.x, -own.y, -own.z, own.strength};
	const int64_t strength = std::max(own.strength, theirs.strength);
	const fixed16_t horizontal = Clamp32(Length(Clamp32(chosen.x), Clamp32(chosen.y), 0));
	const binangle_t p = R_PointToAngle2(0, 0, horizontal, Clamp32(chosen.z));
	const binangle_t magnitude = (p & 0x80000000u) ? 0u - p : p;
	// A level launch, with p at 0, is raised to ANGLE_11hh, so the copy gets some upward speed.
	const binangle_t pitch = (p & 0x80000000u) | std::max<binangle_t>(magnitude & 0x7FFFFFFFu, ANGLE_11hh);
	const binangle_t yaw = R_PointToAngle2(0, 0, Clamp32(chosen.x), Clamp32(chosen.y));
	if (!Gone(flying))
	{
		P_InstaThrust(flying, yaw, FixedMul(Clamp32(strength), finecosine[(pitch >> ANGLETOFINESHIFT) & FINEMASK]));
		flying->momz = FixedMul(Clamp32(strength), finesine[(pitch >> ANGLETOFINESHIFT) & FINEMASK]);
		K_DoPowerClash(flying, t2);
	}
	mobj_t *spark = Gone(t1) || Gone(t2) ? nullptr : K_SpawnItemClash(t1, t2);
	if (!Gone(t1))
		K_MakeObjectReappear(t1);
	return spark;
}

void K_DoMineSearch(mobj_t *mine, fixed16_t size)
{
	if (Gone(mine) || (mine->flags2 & MF2_DEBRIS))
		return;
	grenade = mine;
	explodedist = Scaled(size, mine->scale);
	// The extra 64 units only widen the range of cells visited; the callback still measures
	// against explodedist.
	Walk(mine, explodedist + (64 << FRACBITS), PIT_SSMineSearch);
	grenade = nullptr;
}

int32_t K_MineExplodeAttack(mobj_t *mine, fixed16_t size, bool spin)
{
	if (Gone(mine))
		return 0;
	grenade = mine;
	explodedist = Scaled(size, mine->scale);
	explodespin = spin;
	minehitlag = 0;
	Walk(mine, explodedist, PIT_SSMineExplode);
	grenade = nullptr;
	// The blast can remove the mine itself, in which case the marks below are skipped.
	if (Gone(mine))
		return spin ? 0 : minehitlag;
	mine->flags2 |= MF2_DEBRIS;
	mine->flags |= MF_NOHITLAGFORME;
	// Without a victim that froze, the mine's own hit lag is returned instead, before it is
	// cleared. A spin blast returns 0 in either case.
	if (minehitlag == 0)
		minehitlag = mine->hitlag;
	mine->hitlag = 0;
	return spin ? 0 : minehitlag;
}

void K_LightningShieldAttack(mobj_t *source, fixed16_t size)
{
	if (Gone(source))
		return;
	lightningSource = source;
	// Scaled by the source, so a grown attacker reaches farther.
	lightningDist = Scaled(size, source->scale);
	Walk(source, lightningDist, PIT_LightningShieldAttack);
	lightningSource = nullptr;
}

void K_ResetCollideWalks()
{
	// The walks clear these pointers themselves when they end; the reaches, explodespin and
	// minehitlag keep their last values until this call.
	grenade = lightningSource = nullptr;
	explodedist = lightningDist = 0;
	explodespin = false;
	minehitlag = 0;
}
