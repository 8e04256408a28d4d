// How a zuda answers a hit (spin-outs, tumbles, stumbles, explosions and
// stings), the small rules around a hit (insta-shield, battle points and
// bumpers, the super-ring queue, tripwires, colour) and the mine explosions.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

struct mobj_t;
struct player_t;

// The responses by kind of damage; the inflictor hit, the source is to blame.
void K_SpinPlayer(player_t *player, mobj_t *inflictor, mobj_t *source, int32_t spintype);
void K_TumblePlayer(player_t *player, mobj_t *inflictor, mobj_t *source, bool soft);
// Ends a tumble at once (springs, respawns, boost rings).
void K_TumbleInterrupt(player_t *player);
void K_StumblePlayer(player_t *player);
// The explosion launch; answers the rings the hit bursts out.
int32_t K_ExplodePlayer(player_t *player, mobj_t *inflictor, mobj_t *source);
// The sting of a hit on a player without rings.
void K_DebtStingPlayer(player_t *player, mobj_t *source);

// The absolute tilt of (pitch, roll) along a facing.
binangle_t K_StumbleSlope(binangle_t angle, binangle_t pitch, binangle_t roll);
// A landing from the tilt (pitch, roll): true when it made the zuda stumble.
bool K_CheckStumble(player_t *player, binangle_t oldpitch, binangle_t oldroll, bool fromair);

// A tripwire: state 1 passes through it, 2 bounces off.
void K_ApplyTripWire(player_t *player, int32_t state);
// The flash of a hit that a guard or invulnerability blocked.
void K_DoInstashield(player_t *player);

// Battle points for a hit that took bumpers; the points alone.
void K_BattleAwardHit(player_t *player, player_t *victim, mobj_t *inflictor, int32_t bumpers);
void K_GivePointsToPlayer(player_t *player, player_t *victim, int32_t points);
// Bumpers passing between players, and the push of a bumper.
void K_GiveBumpersToPlayer(player_t *player, player_t *victim, int32_t amount);
void K_TakeBumpersFromPlayer(player_t *player, player_t *victim, int32_t amount);
void K_BumperInflate(player_t *player);

// Queues rings to hand out one by one; overload lets the total pass 20.
void K_AwardPlayerRings(player_t *player, int32_t amount, bool overload);

// Ends a grow or shrink.
void K_RemoveGrowShrink(player_t *player);
// Recomputes the colour and brightness of the zuda's colour effects.
void K_ZudaResetPlayerColor(player_t *player);

// The three indicators that follow a zuda; each update first makes its
// object when it is missing.
void K_InitStumbleIndicator(player_t *player);
void K_InitWavedashIndicator(player_t *player);
void K_InitTrickIndicator(player_t *player);
void K_UpdateStumbleIndicator(player_t *player);
void K_UpdateWavedashIndicator(player_t *player);
void K_UpdateTrickIndicator(player_t *player);

// A mine's blast: the quake and the white flash of nearby screens.
void K_MineFlashScreen(mobj_t *source);
// The explosion effects of a mine and a land mine; colour 0 is Ketchup.
void K_SpawnMineExplosion(mobj_t *source, uint16_t color, int32_t hitlag);
void K_SpawnLandMineExplosion(mobj_t *source, uint16_t color, int32_t hitlag);

// What the responses tell the modules above. Every program installs every field first thing (D_InstallHooks in app/);
// one listed there as intentionally empty does nothing (or answers false).
struct zudadamagehooks_t
{
	void (*director_follow_attack)(player_t *player, mobj_t *inflictor, mobj_t *source);
	void (*round_win_camera)(mobj_t *focus, binangle_t angle, fixed16_t distance, int32_t tics, int32_t flags);
	bool (*player_wanted)(const player_t *player);
	void (*end_battle_round)(player_t *winner);
	void (*battle_points)(player_t *player, player_t *victim, int32_t points);
	void (*stop_music)();
	void (*shock_wave)(mobj_t *source, int32_t hitlag); // the mine blast's shock-wave sphere
	uint32_t (*state_frame)(const mobj_t *mo);          // the frame bits of the object's present state
	int32_t (*state_number)(const mobj_t *mo);          // the object's present state (0 for none)
};
extern zudadamagehooks_t zuda_damage_hooks;
