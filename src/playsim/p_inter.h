// Interactions: damage, death, pickups and the round's limits.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"
#include "playsim/p_user_round.h"

struct mobj_t;
struct player_t;

// Damage kinds: the low four bits are the kind, bit 7 kills outright, bits
// 4 to 6 are modifiers.
enum damagekind_t : uint8_t
{
	DMG_NORMAL = 0x00,
	DMG_WIPEOUT = 0x01,
	DMG_EXPLODE = 0x02,
	DMG_TUMBLE = 0x03,
	DMG_STING = 0x04,
	DMG_KARMA = 0x05,
	DMG_VOLTAGE = 0x06,
	DMG_STUMBLE = 0x07,
	DMG_WHUMBLE = 0x08,
	DMG_WOMBO = 0x10,        // modifier: flips whether the hit is a combo hit
	DMG_STEAL = 0x20,        // modifier: takes bumpers and emeralds (bumper gametypes)
	DMG_CANTHURTSELF = 0x40, // modifier: never the source itself or a team-mate
	DMG_INSTAKILL = 0x80,
	DMG_DEATHPIT = 0x81,
	DMG_CRUSHED = 0x82,
	DMG_SPECTATOR = 0x83,
	DMG_TIMEOVER = 0x84,
	DMG_DEATHMASK = DMG_INSTAKILL,
	DMG_TYPEMASK = 0x0F,
};

// The one entry through which anything hurts anything: true when the target
// was harmed (or a script took the hit over).
bool P_DamageMobj(mobj_t *target, mobj_t *inflictor, mobj_t *source, int32_t damage, uint8_t damagetype);
// Makes any object die.
void P_KillMobj(mobj_t *target, mobj_t *inflictor, mobj_t *source, uint8_t damagetype);
// What a death means for a player: true when the player really dies.
bool P_KillPlayer(player_t *player, uint8_t damagetype);
// False only for a DMG_CANTHURTSELF hit on the source itself or a team-mate.
bool P_PlayerHitsPlayer(mobj_t *target, mobj_t *source, uint8_t damagetype);
// Whether a hit by the inflictor goes through the player's invulnerability.
bool P_FlashingException(const player_t *player, const mobj_t *inflictor);
// The player loses count rings (at most 20), which fly off; debt becomes spikes.
void P_PlayerRingBurst(player_t *player, int32_t count);
// One flung object of a burst, number index.
void P_FlingBurst(player_t *player, binangle_t angle, int32_t type, int32_t fuse, fixed16_t scale, int32_t index);
// Adds the attack kinds to every local racer's target-attack record.
void P_TrackRoundConditionTargetDamage(uint8_t kinds);
// The items of the zudas (held, thrown or lying on the course).
bool P_IsZudaItem(int32_t type);

// The platform's force feedback: a constant force record, which the platform
// calls ignore.
struct haptic_t
{
	int32_t type, flags;
	player_t *player;
	int32_t duration, magnitude, period;
};
void P_ForceFeed(const player_t *player, int32_t attack, int32_t fade, int32_t duration, int32_t period);
void P_RampConstant(const haptic_t *effect, int32_t attack, int32_t fade);
void P_ForceConstant(const haptic_t *effect);

// A player's object touches a special (toucher always has a player).
void P_TouchSpecialThing(mobj_t *special, mobj_t *toucher, bool heightcheck);
// Kinds of pickup asked of P_CanPickupItem.
enum : int32_t
{
	PICKUP_RING = 0,
	PICKUP_ITEMBOX = 1,
	PICKUP_BOLZANBOX = 2,
	PICKUP_FLOATING = 3,
};
bool P_CanPickupItem(const player_t *player, int32_t kind);
// Taking the same kind of box again within 2,500 units of course distance.
bool P_IsPickupCheesy(const player_t *player, uint8_t type);
void P_UpdateLastPickup(player_t *player, uint8_t type);
// The visual and bookkeeping part of taking a box.
void P_ItemPop(mobj_t *box);
// A player passes a cheat-check object.
void P_TouchCheatcheck(mobj_t *post, player_t *player);
// The medal tests of the medal object (player may be none).
bool P_CanPickupEmblem(const player_t *player, int32_t number);
bool P_EmblemWasCollected(int32_t number);

// What damage, death and pickups know of the round and the game, which sit
// above the object code.
struct intergame_t
{
	bool bumpers, spheres, circuit, checkpoints, closerplayers, catcher, boss, prisons, pointlimit;
	bool teams, spectators, cooperative, specialstage, tutorial, spbattack, timeattack, grandprix;
	bool objectplacing, mapreset, replay, netgame, debughuddrop;
	int32_t comebacktime; // tics before a karma bomb may hit again
	int32_t overtime;     // tics of overtime, 0 outside it
};

// What damage, death and pickups ask of the zuda model, the game, its
// progress record and the HUD. Every program installs every field first thing (D_InstallHooks in app/);
// one listed there as intentionally empty does nothing and answers false or 0.
struct inter_hooks_t
{
	intergame_t (*game)();
	// The zuda model's responses to a hit.
	void (*spin)(player_t *player, mobj_t *inflictor, mobj_t *source, int32_t spintype);
	void (*tumble)(player_t *player, mobj_t *inflictor, mobj_t *source, bool soft);
	int32_t (*explode)(player_t *player, mobj_t *inflictor, mobj_t *source); // the rings to burst
	void (*debt_sting)(player_t *player, mobj_t *inflictor, mobj_t *source);
	void (*pain_energy_fling)(player_t *player);
	void (*set_hitlag)(mobj_t *target, mobj_t *inflictor, mobj_t *source, int32_t tics, bool fromdamage);
	void (*instashield)(player_t *player);
	void (*power_clash)(mobj_t *a, mobj_t *b);
	void (*pop_shield)(player_t *player);
	void (*drop_items)(player_t *player);
	void (*drop_hnext_list)(player_t *player);
	void (*fault)(player_t *player);
	void (*reset_color)(player_t *player);
	void (*drop_rocket_sneaker)(player_t *player);
	bool (*is_shield_item)(int32_t itemtype);
	int32_t (*powerup_remaining)(const player_t *player, int32_t kind);
	// Items.
	void (*start_roulette)(player_t *player, bool ringbox);
	void (*stop_roulette)(player_t *player);
	void (*give_powerup)(player_t *player, int32_t kind, int32_t time);
	bool (*spb_in_game)();
	void (*throw_spb)(player_t *player);
	void (*award_rings)(player_t *player, int32_t amount, bool overload);
	bool (*capsule_time_attack_rules)();
	void (*repair_orbit)(mobj_t *orbit); // unlinks a dying orbiting item and renumbers the rest
	void (*kill_banana_chain)(mobj_t *banana, mobj_t *inflictor, mobj_t *source);
	// Battle.
	void (*hurt_sound_exchange)(mobj_t *target, mobj_t *source);
	void (*battle_award_hit)(player_t *source, player_t *victim, mobj_t *inflictor, int32_t bumpers);
	void (*take_bumpers)(player_t *source, player_t *victim, int32_t bumpers);
	void (*drop_emeralds)(player_t *player);
	void (*check_emeralds)(player_t *player);
	int32_t (*starting_bumpers)();
	void (*check_bumpers)();
	// The game, its progress record and the HUD.
	void (*ghost_hit)(int32_t playernum, mobj_t *victim);
	void (*set_spectator)(int32_t playernum);
	void (*message)(player_t *player, const char *text);
	void (*titlecard_echo)(player_t *player, const char *text);
	bool (*emblem_collected)(int32_t number); // true also for a number with no medal
	void (*collect_emblem)(int32_t number);
	int32_t (*emblem_count)();
	bool (*update_unlockables)(); // false: nothing new was unlocked
	void (*save_soon)();
	void (*spray_can)(mobj_t *can); // the spray-can award of a touched can
	void (*prison_reward)();        // a prison drop taken in a Grand Prix
	void (*got_box)();              // a box of a boss counts toward the map's boxes
	void (*player_death_script)(player_t *player);
	void (*catcher_script)(mobj_t *activator); // the map's scripts of a broken catcher
	void (*emerald_script)(mobj_t *activator); // the map's scripts of a taken emerald
};
extern inter_hooks_t inter_hooks;
