// The round's start, its limits and rule tests, the per-view hiding flags, the
// item cooldowns and the mine flash's delay.
#pragma once

#include <cstdint>

struct mobj_t;
struct player_t;

// Hide an object from the first to fourth local view (render flags).
inline constexpr uint32_t ZUDA_DONTDRAWP1 = 0x100000;
inline constexpr uint32_t ZUDA_DONTDRAW = 0xF00000;

// The round timing back to its reset values; answers 0.
int32_t K_TimerReset();
// Sets the bulbs, intro and start times, duel mode and the limits of a new round.
void K_TimerInit();
// The time limit in tics and the point limit of the gametype (0: none).
uint32_t K_TimeLimitForGametype();
int32_t K_PointLimitForGametype();
// Time-attack rules: attack modes, prison break, the tutorial, a lone racer.
bool K_TimeAttackRules();
// The capsule test's choice, else K_TimeAttackRules.
bool K_CapsuleTimeAttackRules();
// The thunder-dome rule set is on.
bool K_ThunderDome();
// The render flags that hide an object from the views showing the player.
uint32_t K_GetPlayerDontDrawFlag(const player_t *player);
// With reduced effects on, hides the object from every view.
void K_ReduceVFXForEveryone(mobj_t *mo);

// Item cooldowns by kind, read and raised by roulette result.
int32_t K_GetItemCooldown(int32_t result);
// Raises the cooldown to tics; never lowers it.
void K_SetItemCooldown(int32_t result, int32_t tics);
// Ends the cooldown of the result's kind at once.
void K_EndItemCooldown(int32_t result);
// One tic off every cooldown.
void K_RunItemCooldowns();
// Tics while no mine flashes a screen; shared by all players, counted down
// by the level timers.
extern int32_t bombflashtimer;
// Every cooldown over, the mine flash free again and no ring-attraction
// search under way.
void K_ResetRoundState();

// Whether a course object carries the player: a rider board or its node's pull, a bungee, a rocket, a see-saw or a
// turbine.
bool K_isPlayerInSpecialState(const player_t *player);

struct mapthing_t;
// The object types placed as items in duel maps.
bool K_IsDuelItem(int32_t type);
// A duel item's thing that spawns with the map whether or not a duel runs.
bool K_DuelItemAlwaysSpawns(const mapthing_t *mthing);

// The round's item capsules and, in a duel, the duel items waiting for it.
void K_SpawnRoundCapsules();
void K_SpawnDuelItems();
// A local grand prix's prison break picks its target.
void K_PickPrisonTarget();
