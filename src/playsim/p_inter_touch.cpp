// Touching special things: rings, boxes, capsules, medals and the rest.
#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "console/cvar_table.h"
#include "objects/k_objects.h"
#include "lua/lua_script.h"
#include "math/m_random.h"
#include "info/info.h"
#include "objects/k_objects_inter.h"
#include "playsim/d_player.h"
#include "playsim/p_inter_local.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_renderflags.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "world/r_geometry.h"

namespace
{
constexpr randclass_t PR_DECORATION = 3;
constexpr int32_t KHUD_YOUGOTEM = 19; // the kart HUD's "you got 'em" entry
constexpr uint8_t IF_ITEMOUT = 2;
constexpr int32_t MAXCHEATCHECKS = 1366;
constexpr int32_t MAXEMBLEMS = 4096;

// The check is swept over the toucher's vertical move: a rising toucher has its top stretched by
// momz, a falling one its bottom. With a special spanning 0 to 16 and a toucher whose feet are at
// 40 and falling by 30, the feet count as 10, so the two meet although they do not overlap yet.
bool HeightMisses(const mobj_t *special, const mobj_t *toucher)
{
	// MF_PICKUPFROMBELOW extends an object one body height below its z, for whichever of the two
	// carries it.
	const auto bottom = [](const mobj_t *mo) { return (mo->flags & MF_PICKUPFROMBELOW) ? mo->z - mo->height : mo->z; };
	const fixed16_t specialtop = special->z + special->height;
	const fixed16_t toucherbottom = bottom(toucher), touchertop = toucher->z + toucher->height;
	if (toucher->momz >= 0)
		return toucherbottom > specialtop || touchertop + toucher->momz < bottom(special);
	return toucherbottom + toucher->momz > specialtop || touchertop < bottom(special);
}

// Refusals shared by rings, spheres and emeralds. P_CanPickupItem tests the same conditions for
// items, but applies instawhipcharge later so that PICKUP_BOLZANBOX is decided without it. A new
// general refusal has to go into both.
bool BasicRefusal(const player_t *player)
{
	return player->exiting || P_InterGame().mapreset || (player->pflags & PF_ELIMINATED) || player->roulette.holdtics ||
		player->instawhipcharge;
}

void Collect(mobj_t *special, mobj_t *toucher)
{
	P_StartMobjSound(toucher, special->info->deathsound);
	// The kill may remove the special, so its sound is read from info beforehand and the shadow is
	// changed only after a removal check.
	P_KillMobj(special, nullptr, toucher, 0);
	if (!P_MobjWasRemoved(special))
		special->shadowscale = 0;
}

void Stop(mobj_t *mo)
{
	mo->momx = mo->momy = mo->momz = 0;
}

void CueUnlocks()
{
	// The sound plays only when the hook is set and answers false; the save request below follows
	// whatever the answer was.
	if (inter_hooks.update_unlockables && !inter_hooks.update_unlockables())
		P_StartMobjSound(nullptr, sfx_ncitem);
	if (inter_hooks.save_soon)
		inter_hooks.save_soon();
}

// Turns away replays, bots and players outside the party before emblems, spray cans and prison
// drops reach their hooks.
bool RecordsRefuse(const player_t *player)
{
	return P_InterGame().replay || player->bot || !P_IsPartyPlayer(player);
}

void TouchRing(mobj_t *ring, mobj_t *toucher, player_t *player)
{
	// A nonzero extravalue1 marks a ring already claimed, so it cannot be claimed twice. Rings on
	// their way count toward the limit: 17 held and 2 pending make 19 and are let through, while
	// 17 and 3 make 20 and are refused.
	if (ring->extravalue1 || (player->pflags & PF_RINGLOCK) || ring->threshold > 0 || P_PlayerInPain(player) ||
		player->spindash || BasicRefusal(player) || player->rings + player->pickuprings > 19)
		return;
	// The ring is not killed here. It is stopped, tied to the toucher through target and given the
	// angle from toucher to ring; pickuprings rises now, while rings is left alone.
	Stop(ring);
	ring->extravalue1 = 1;
	ring->angle = R_PointToAngle2(toucher->x, toucher->y, ring->x, ring->y);
	P_SetTarget2(&ring->target, toucher);
	ring->renderflags &= ~RF_DONTDRAW;
	ring->fuse = 0;
	player->pickuprings++;
}

void TouchEmblem(mobj_t *medal, const player_t *player)
{
	// The medal's health is its number counted from 1, while the hooks count from 0: health 1 asks
	// about emblem 0 and health 4096 about 4095. The medal itself is left in place.
	const int32_t number = medal->health;
	if (number < 1 || number > MAXEMBLEMS || RecordsRefuse(player) || player->exiting)
		return;
	if (!inter_hooks.emblem_collected || inter_hooks.emblem_collected(number - 1))
		return;
	if (inter_hooks.collect_emblem)
		inter_hooks.collect_emblem(number - 1);
	CueUnlocks();
}

void TouchEmerald(mobj_t *emerald, mobj_t *toucher, player_t *player)
{
	if (BasicRefusal(player) || P_PlayerInPain(player) || emerald->threshold > 0 || toucher->hitlag > 0)
		return;
	Obj_BeginEmeraldOrbit(emerald, toucher, toucher->radius, 70, 1400);
	Obj_SetEmeraldAwardee(emerald, toucher);
	// The set is written to the player only once the seven low bits are all present. Holding 0x3F
	// and touching 0x40 gives 0x7F, which is stored and reported to the hook; 0x03 with 0x04 gives
	// 0x07, and player->emeralds stays as it was.
	const uint8_t all = static_cast<uint8_t>(player->emeralds | emerald->extravalue1);
	if ((all & 0x7F) == 0x7F)
	{
		player->emeralds = all;
		if (inter_hooks.check_emeralds)
			inter_hooks.check_emeralds(player);
	}
}

void TouchPrisonDrop(mobj_t *drop, mobj_t *toucher, const player_t *player)
{
	if (RecordsRefuse(player) || drop->hitlag || drop->scale < mapobjectscale / 2 || drop->scale > mapobjectscale ||
		drop->extravalue1)
		return;
	if (inter_hooks.prison_reward)
		inter_hooks.prison_reward();
	// The reward has been given by now, so both ways out must prevent a second one: this branch
	// collects the drop, and the other sets extravalue1, which the test at the top refuses.
	if (drop->state != &states[S_PRISONBLZDROP_CD])
	{
		Collect(drop, toucher);
		return;
	}
	// Only a grounded drop loses MF_SPECIAL and starts to rise. One touched in the air can be
	// touched again, and extravalue1 is what then stops it.
	if (P_IsObjectOnGround(drop))
	{
		drop->momz = P_MobjFlip(drop) * 2 * mapobjectscale;
		drop->flags = (drop->flags & ~MF_SPECIAL) | MF_NOGRAVITY | MF_NOCLIPHEIGHT;
	}
	drop->extravalue1 = 1;
	drop->renderflags = (drop->renderflags & ~(RF_BRIGHTMASK | RF_BLENDMASK)) | RF_FULLBRIGHT | RF_ADD;
}

void TouchWaterDrop(mobj_t *drop, const mobj_t *toucher)
{
	// Only a drop still in its spawn state reacts, so one that has moved on to its death state is
	// not caught again.
	if (drop->state != &states[drop->info->spawnstate])
		return;
	drop->z = toucher->z + toucher->height - 8 * drop->scale;
	drop->momz = 0;
	drop->flags |= MF_NOGRAVITY;
	if (!P_SetMobjState(drop, drop->info->deathstate))
		return;
	// Mass serves as the number of consecutive sounds to choose from, starting at deathsound. The
	// lower bound of 1 keeps the random range from being empty when the mass is 0 or negative.
	const int32_t spread = std::max(drop->info->mass, 1);
	P_StartMobjSound(drop, drop->info->deathsound + P_RandomKey(PR_DECORATION, spread));
}

void TouchTumbleweed(mobj_t *weed, const mobj_t *toucher)
{
	if (!toucher->momx && !toucher->momy)
		return;
	weed->momx = toucher->momx;
	weed->momy = toucher->momy;
	// The weed hops at a quarter of its new horizontal speed: a toucher moving 12 by 16 has a
	// speed of about 20 and gives a hop of about 5. A toucher rising at 8 adds 1 more.
	weed->momz = FixedHypot(weed->momx, weed->momy) / 4;
	if (toucher->momz > 0)
		weed->momz += toucher->momz / 8;
	P_SetMobjState(weed, weed->info->seestate);
}

void TouchItemBox(mobj_t *box, mobj_t *toucher, player_t *player)
{
	const uint8_t kind = (box->flags2 & MF2_BOSSDEAD) ? 2 : 1;
	if (!P_CanPickupItem(player, PICKUP_ITEMBOX) || P_IsPickupCheesy(player, kind))
		return;
	Stop(box);
	P_SetTarget2(&box->target, toucher);
	// This has to come after the P_IsPickupCheesy test above. Recorded earlier, the distance would
	// equal the current one and the box would refuse its own toucher.
	P_UpdateLastPickup(player, kind);
	const int32_t state = static_cast<int32_t>(box->state - states);
	// The state is read before P_ItemPop, which may switch the box to S_RINGBOX1. The target is
	// likewise set before it, because the debris effects are given box->target.
	const bool ringbox = state < S_RANDOMITEM1 || state > S_RANDOMITEM12;
	if (inter_hooks.start_roulette)
		inter_hooks.start_roulette(player, ringbox);
	P_ItemPop(box);
	box->fuse = 35;
}

void TouchFloatingItem(mobj_t *item, mobj_t *toucher, player_t *player)
{
	// An item already being taken by one toucher does not go to another; the second player only
	// gets a flag set.
	if (item->extravalue1 > 0 && item->tracer != toucher)
	{
		player->pflags |= PF_CASTSHADOW;
		return;
	}
	// Thresholds below 32 are item types that go into the player's slot; from 32 up the threshold
	// is handed to the powerup hook with movecount.
	if (item->threshold < 32)
	{
		if (item->scale < item->destscale / 2 || !P_CanPickupItem(player, PICKUP_FLOATING))
			return;
		// PICKUP_FLOATING lets a player who holds items through, so the type has to be compared
		// here. Items of the same type stack: 2 held and a movecount of 3 make 5, and 250 with 10
		// stops at 255.
		if (player->itemamount > 0 && player->itemtype != item->threshold)
			return;
		player->itemtype = item->threshold;
		player->itemamount = std::clamp(player->itemamount + item->movecount, 0, 255);
	}
	else
	{
		if (P_PlayerInPain(player))
			return;
		if (inter_hooks.give_powerup)
			inter_hooks.give_powerup(player, item->threshold, item->movecount);
	}
	P_StartMobjSound(item, item->info->deathsound);
	P_SetTarget2(&item->tracer, toucher);
	item->destscale = mapobjectscale / 16;
	item->scalespeed *= 2;
	item->flags &= ~MF_SPECIAL;
	item->flags2 |= MF2_VESPRAPULL;
}

void TouchCapsule(mobj_t *capsule, mobj_t *toucher, player_t *player)
{
	if (capsule->scale < capsule->extravalue1)
		return;
	// Ring capsules skip the item slot rules, so a player holding an item can still break one. The
	// SPB capsule depends only on its hook, and other contents follow the item box rules with
	// pickup type 3.
	switch (capsule->threshold)
	{
	case KITEM_SUPERRING:
		if ((player->pflags & PF_RINGLOCK) || player->instawhipcharge)
			return;
		break;
	case KITEM_SPB:
		if (inter_hooks.spb_in_game && inter_hooks.spb_in_game())
			return;
		break;
	default:
		if (!P_CanPickupItem(player, PICKUP_ITEMBOX) || P_IsPickupCheesy(player, 3))
			return;
	}
	if (capsule->threshold != KITEM_SUPERRING)
		P_UpdateLastPickup(player, 3);
	P_StartMobjSound(toucher, capsule->info->deathsound);
	P_KillMobj(capsule, toucher, toucher, 0);
}

void TouchBubbleTrap(mobj_t *trap, mobj_t *toucher, const player_t *player)
{
	// While threshold is above 0, the trap ignores its own target and a toucher that shares it as
	// target. After that, even they can be caught.
	if (trap->threshold > 0 && (trap->target == toucher || trap->target == toucher->target))
		return;
	// The trap must be empty: one whose tracer still exists takes no second captive.
	if (!P_MobjWasRemoved(trap->tracer) || trap->health <= 0 || toucher->health <= 0 || player->spectator)
		return;
	P_SetTarget2(&trap->tracer, toucher);
	toucher->flags |= MF_NOGRAVITY;
	toucher->momz = P_MobjFlip(toucher) * 8 * toucher->scale;
	trap->momx = trap->momy = 0;
	P_MoveOrigin(trap, toucher->x, toucher->y, toucher->z);
	P_StartMobjSound(toucher, 261);
}

void TouchKarmaHitbox(mobj_t *box, mobj_t *toucher, const player_t *player)
{
	if (P_MobjWasRemoved(box->target) || !box->target->player)
		return;
	player_t *owner = box->target->player;
	if (owner == player || owner->exiting || P_PlayerInPain(owner) || player->exiting || owner->karmadelay > 0)
		return;
	mobj_t *ownermo = box->target;
	// The damage call can remove the owner's object, so it is checked before its position and
	// scale are used. If the damage does not land, the owner gets neither the explosion, the HUD
	// entry nor the delay.
	if (!P_DamageMobj(toucher, box, ownermo, 1, DMG_KARMA) || P_MobjWasRemoved(ownermo))
		return;
	if (mobj_t *boom = P_SpawnMobj(ownermo->x, ownermo->y, ownermo->z, MT_BOOMEXPLODE))
	{
		P_SetScale(boom, ownermo->scale);
		boom->destscale = ownermo->scale;
		boom->momz = 5 * FRACUNIT;
		boom->color = ownermo->color ? ownermo->color : 27;
		P_StartMobjSound(boom, box->info->attacksound);
	}
	owner->karthud[KHUD_YOUGOTEM] = 70;
	// The delay is stored in 16 bits, so a comebacktime outside 0 to 65535 is clamped rather than
	// wrapped. While it is above 0 the owner's hitbox does nothing.
	owner->karmadelay = static_cast<uint16_t>(std::clamp(P_InterGame().comebacktime, 0, 0xFFFF));
}

void TouchBomb(mobj_t *bomb, mobj_t *toucher, const player_t *player)
{
	const bool shrugged = player->invincibilitytimer ||
		(contact_hooks.is_bigger && contact_hooks.is_bigger(toucher, bomb)) ||
		(contact_hooks.player_guard && contact_hooks.player_guard(player)) || player->vedevartimer;
	// A player who shrugs the bomb off is never passed to P_DamageMobj. The bomb then goes through
	// painstate and on to raisestate, while after a hit it stays in painstate. Either state change
	// can remove it, hence the checks on the result.
	if (shrugged || !P_DamageMobj(toucher, bomb, bomb, 1, DMG_STUMBLE))
	{
		if (P_MobjWasRemoved(bomb) || !P_SetMobjState(bomb, bomb->info->painstate))
			return;
		P_SetMobjState(bomb, bomb->info->raisestate);
		return;
	}
	if (!P_MobjWasRemoved(bomb) && P_SetMobjState(bomb, bomb->info->painstate))
		bomb->eflags |= MFE_DAMAGEHITLAG;
}

using handoff_t = void (*)(mobj_t *special, mobj_t *toucher);
// The types whose own behaviour takes the touch over.
handoff_t HandOff(mobjtype_t type)
{
	// TouchByType asks here only after its own switch, so a type listed there would never reach
	// this table. A null answer leads to the plain collection at its end.
	switch (type)
	{
	case MT_VEDEVAR: return Obj_VedevarCollide;
	case MT_DUELBOMB: return Obj_DuelBombTouch;
	case MT_DASHRING:
	case MT_RAINBOWDASHRING: return Obj_DashRingTouch;
	case MT_ADVENTUREAIRBOOSTER_HITBOX: return Obj_AdventureAirBoosterHitboxTouch;
	case MT_LOOPENDPOINT: return Obj_LoopEndpointCollide;
	case MT_SUPER_PIPPIT: return Obj_SuperPippitPlayerCollide;
	case MT_LSZ_BUNGEE: return Obj_BungeeSpecial;
	case MT_DLZ_ROCKET: return Obj_DLZRocketSpecial;
	case MT_BALLSWITCH_BALL: return Obj_BallSwitchTouched;
	case MT_AHZ_CLOUD:
	case MT_AGZ_CLOUD:
	case MT_SSZ_CLOUD: return Obj_CloudTouched;
	case MT_AGZ_BULB: return Obj_BulbTouched;
	case MT_GGZICEDUST: return Obj_IceDustCollide;
	case MT_OBRUBALL:
	case MT_AIROBRUBALL: return Obj_ObruBallTouch;
	case MT_PATROLOBRUBALL: return Obj_PatrolObruBallTouch;
	case MT_VORN_CRATE:
	case MT_ICECAPBLOCK: return Obj_TryCrateTouch;
	case MT_BETA_PARTICLE_EXPLOSION: return Obj_FuelCanisterExplosionTouch;
	case MT_AZROCKS:
	case MT_EMROCKS: return Obj_TouchRocks;
	case MT_TRICKBALLOON_RED:
	case MT_TRICKBALLOON_YELLOW: return Obj_TrickBalloonTouchSpecial;
	case MT_SEALEDSTAR_BUMPER: return Obj_SSBumperTouchSpecial;
	case MT_PULLUPHOOK: return Obj_PulleyHookTouch;
	default: return nullptr;
	}
}

// Step 6: the special by its type.
void TouchByType(mobj_t *special, mobj_t *toucher, player_t *player)
{
	switch (special->type)
	{
	case MT_RING:
	case MT_FLINGRING: TouchRing(special, toucher, player); return;
	case MT_BLUESPHERE:
		if (BasicRefusal(player))
			return;
		P_GivePlayerSpheres(player, 1);
		Collect(special, toucher);
		return;
	case MT_EMBLEM: TouchEmblem(special, player); return;
	case MT_SPRAYCAN:
		if (!RecordsRefuse(player) && !player->exiting && inter_hooks.spray_can)
			inter_hooks.spray_can(special);
		return;
	case MT_EMERALD: TouchEmerald(special, toucher, player); return;
	case MT_PRISONBLZDROP: TouchPrisonDrop(special, toucher, player); return;
	case MT_BALLOON:
		P_SetObjectMomZ(toucher, 20 * FRACUNIT, false);
		Collect(special, toucher);
		return;
	case MT_CHEATCHECK: P_TouchCheatcheck(special, player); return;
	case MT_WATERDROP: TouchWaterDrop(special, toucher); return;
	case MT_BIGTUMBLEWEED:
	case MT_LITTLETUMBLEWEED: TouchTumbleweed(special, toucher); return;
	case MT_RANDOMITEM: TouchItemBox(special, toucher, player); return;
	case MT_SPHEREBOX:
		if (BasicRefusal(player))
			return;
		Stop(special);
		P_SetTarget2(&special->target, toucher);
		P_ItemPop(special);
		// P_ItemPop resets extravalue1 but does not itself write extravalue2, which still holds
		// the number of spheres here.
		P_GivePlayerSpheres(player, special->extravalue2);
		return;
	case MT_FLOATINGITEM: TouchFloatingItem(special, toucher, player); return;
	case MT_ITEMCAPSULE: TouchCapsule(special, toucher, player); return;
	case MT_BUBBLESHIELDTRAP: TouchBubbleTrap(special, toucher, player); return;
	case MT_KARMAHITBOX: TouchKarmaHitbox(special, toucher, player); return;
	case MT_RINGSHOOTER:
		if (player->respawncooldown)
			player->pflags |= PF_CASTSHADOW;
		else
			Obj_PlayerUsedRingShooter(special, player);
		return;
	case MT_CDUFO:
		if (special->fuse || !P_CanPickupItem(player, PICKUP_ITEMBOX))
			return;
		if (inter_hooks.start_roulette)
			inter_hooks.start_roulette(player, false);
		if (inter_hooks.set_hitlag)
			inter_hooks.set_hitlag(special, toucher, toucher, 2, true);
		Collect(special, toucher);
		return;
	case MT_SPECIALSTAGEBOMB: TouchBomb(special, toucher, player); return;
	case MT_SPECIAL_UFO:
		if (Obj_UFOEmeraldCollect(special, toucher))
			Collect(special, toucher);
		return;
	case MT_BLENDEYE_BLUBBO:
		if (VS_BlubboTouched(special, toucher))
			Collect(special, toucher);
		return;
	case MT_BETA_PARTICLE_PHYSICAL:
		Obj_FuelCanisterTouch(special, toucher);
		Collect(special, toucher);
		return;
	default: break;
	}
	if (const handoff_t handoff = HandOff(special->type))
	{
		handoff(special, toucher);
		return;
	}
	// Any type without a rule of its own ends here: it remembers the toucher as target and is
	// collected.
	P_SetTarget2(&special->target, toucher);
	Collect(special, toucher);
}
} // namespace

void P_TouchSpecialThing(mobj_t *special, mobj_t *toucher, bool heightcheck)
{
	if (!special || !toucher || P_MobjWasRemoved(special) || P_MobjWasRemoved(toucher) || !toucher->player)
		return;
	if (P_InterGame().objectplacing || special->health <= 0 || toucher->health <= 0)
		return;
	if (heightcheck && HeightMisses(special, toucher))
		return;
	player_t *player = toucher->player;
	if (player->spectator || ((special->flags & (MF_ENEMY | MF_BOSS)) && (special->flags2 & MF2_FRET)))
		return;
	// A script may handle the touch itself by answering true, or remove the special. In both cases
	// the built-in rules must not run.
	if (LUA_HookTouchSpecial(special, toucher) || P_MobjWasRemoved(special))
		return;
	// Enemies and bosses hurt the toucher instead of being collected. One that is also a missile
	// passes on to the rules by type, and one with MF2_FRET was already ignored above.
	if ((special->flags & (MF_ENEMY | MF_BOSS)) && !(special->flags & MF_MISSILE))
	{
		if (special->type != MT_BLENDEYE_MAIN || VS_BlendEye_Touched(special, toucher))
			P_DamageMobj(toucher, special, special, 1, DMG_NORMAL);
		return;
	}
	TouchByType(special, toucher, player);
}

bool P_CanPickupItem(const player_t *player, int32_t kind)
{
	if (player->exiting || P_InterGame().mapreset || (player->pflags & PF_ELIMINATED) || player->roulette.holdtics)
		return false;
	// The order of these tests sets what each kind ignores. A PICKUP_BOLZANBOX is settled before
	// the whip charge is looked at, and a ring before the item timers and the roulette.
	if (kind == PICKUP_BOLZANBOX)
		return !player->flashing && !(player->roulette.active && player->roulette.bolzan) && !player->bolzanexplode;
	if (player->instawhipcharge)
		return false;
	if (kind == PICKUP_RING)
		return true;
	if (player->stealingtimer || player->rocketsneakertimer || player->bolzanexplode || player->roulette.active ||
		player->ringboxdelay)
		return false;
	// A floating item may join items already held, so itemamount is not tested; TouchFloatingItem
	// compares the types. Other kinds need an empty slot.
	if (kind == PICKUP_FLOATING)
		return !(player->itemflags & IF_ITEMOUT) &&
			!(inter_hooks.is_shield_item && inter_hooks.is_shield_item(player->itemtype));
	return !player->itemamount && !(player->itemflags & IF_ITEMOUT);
}

bool P_IsPickupCheesy(const player_t *player, uint8_t type)
{
	const intergame_t game = P_InterGame();
	if (cv_debugcheese.value || game.catcher)
		return false;
	if (player->lastpickupdistance == 0 || player->lastpickuptype != type)
		return false;
	// The difference is taken in 64 bits so that it cannot overflow. With the last pickup at
	// 10000, a player at 8000 has a gap of 2000 and is refused, while one at 7500 has 2500 and is
	// allowed. A recorded distance of 0 means no earlier pickup.
	const int64_t gap = static_cast<int64_t>(player->distancetofinish) - player->lastpickupdistance;
	return std::llabs(gap) < 2500;
}

void P_UpdateLastPickup(player_t *player, uint8_t type)
{
	player->lastpickuptype = type;
	player->lastpickupdistance = player->distancetofinish;
}

void P_ItemPop(mobj_t *box)
{
	const intergame_t game = P_InterGame();
	Obj_SpawnItemDebrisEffects(box, box->target);
	if (P_MobjWasRemoved(box))
		return;
	if (!game.specialstage && !game.spheres)
		P_SetMobjState(box, S_RINGBOX1);
	if (P_MobjWasRemoved(box))
		return;
	box->extravalue1 = 0;
	box->flags |= MF_NOCLIPTHING;
	box->renderflags |= 0x50F00000;
	box->color = 3;
	box->colorized = true;
	// This state change comes last because it replaces S_RINGBOX1 and may remove the box, which is
	// not used afterwards.
	if (!game.tutorial && !game.circuit && (box->flags2 & MF2_BOSSFLEE))
	{
		if (inter_hooks.got_box)
			inter_hooks.got_box();
		P_SetMobjState(box, S_INVISIBLE);
	}
}

void P_TouchCheatcheck(mobj_t *post, player_t *player)
{
	if (!post || !player)
		return;
	const int32_t number = post->health;
	// Only the next post counts. At number 4, touching 5 advances to 5, touching 3 changes
	// nothing, and touching 6 gives a gap of 2 and is treated as a skip. The sound plays only
	// while checkskip is 0, so standing on the post does not repeat it.
	const int64_t gap = static_cast<int64_t>(number) - player->cheatchecknum;
	if (gap >= 2)
	{
		if (!player->checkskip && player->mo)
			P_StartMobjSound(player->mo, sfx_lose);
		player->checkskip = 3;
		return;
	}
	if (number >= MAXCHEATCHECKS)
	{
		CONS_Debug(DBG_GAMELOGIC, "Bad Cheatcheck Number!\n");
		return;
	}
	if (number > player->cheatchecknum)
		player->cheatchecknum = number;
}

bool P_CanPickupEmblem(const player_t *player, int32_t number)
{
	if (number > MAXEMBLEMS - 1 || P_InterGame().replay)
		return false;
	// Without a player, only the number and the replay state decide.
	return !player || (!player->bot && !player->exiting);
}

// Anything that cannot be looked up counts as collected: a number out of range, or either hook not
// set. Callers therefore never treat an unknown emblem as still to be won.
bool P_EmblemWasCollected(int32_t number)
{
	const int32_t count = inter_hooks.emblem_count ? inter_hooks.emblem_count() : 0;
	if (number < 0 || number >= count || !inter_hooks.emblem_collected)
		return true;
	return inter_hooks.emblem_collected(number);
}
