// The kart model: driving, items, race positions and the effects of the track.
#pragma once

#include <cstdint>
#include <vector>

#include "math/m_fixed.h"
#include "math/tables.h"
#include "kart/k_zuda.h"

struct mobj_t;
struct player_t;

// Start-boost effects.
void K_SpawnDriftBoostExplosion(player_t *player, int32_t stage);

// Stand-in records: what the stand-ins above were asked to do, for tests.
struct kartstandin_t
{
	std::vector<player_t *> startboosts; // K_SpawnDriftBoostExplosion
};
extern kartstandin_t kartstandin;

// The zuda model: speed, steering, drifting and the rules the world asks about.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct player_t;

// What the movers ask of the zuda model.
void K_PlayPainSound(mobj_t *mo, mobj_t *other);
void K_SpawnDriftBoostClipSpark(mobj_t *clip);

// The top the player rides (a top shield), else null.
mobj_t *K_GetGardenTop(const player_t *player);
// What the zuda's tic and controls ask of the item, effect, sound, HUD and
// record code that comes later.
// Draws the link between a drafting player and the target.
void K_DrawDraftCombiring(player_t *player, const mobj_t *target, fixed16_t dist, fixed16_t maxdist, bool leewayonly);
// The engine's hum, and the tic's effects (after-images, speed lines, dust).
void K_UpdateEngineSounds(player_t *player);
void K_SpawnZudaEffects(player_t *player);
// Spawns the next ring of a super ring on the zuda.
void K_SpawnSuperRing(player_t *player);
void K_SpawnChargeAura(player_t *player);
void K_SpawnTripwireBoost(player_t *player);
// Effects of the controls.
void K_SpawnTrickEffects(player_t *player);
void K_SpawnDashDustRelease(player_t *player);
void K_SpawnDriftSparks(player_t *player);
void K_SpawnSlipTideStreak(player_t *player);
void K_SpawnBrakeDrift(player_t *player);
void K_SpawnSpindashBurst(player_t *player);
void K_TryHurtSoundExchange(mobj_t *victim, mobj_t *attacker);
// What the item and capsule behaviours on the track ask of the item code.
// The clip of a drift boost; the magician's particles around an object.
void K_SpawnDriftBoostClip(player_t *player);
void K_SpawnMagicianParticles(mobj_t *mo, int32_t count);
