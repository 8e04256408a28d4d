// The item roulette: the reel a player spins for an item, the odds tables it is
// filled from, its spin and stop, and the handing over of the result. The record
// itself, roulettedata_t (the player field roulette), lives with the player in
// playsim/d_player.h.
#pragma once

#include <cstdint>
#include <string>

#include "math/m_fixed.h"
#include "playsim/d_player.h"

struct ticcmd_t;

// Odds columns of each table: race 0 (the leader) to 7 (far behind).
inline constexpr int32_t ROULETTE_RACE_COLUMNS = 8;
inline constexpr int32_t ROULETTE_BATTLE_COLUMNS = 2;
inline constexpr int32_t ROULETTE_SPECIAL_COLUMNS = 4;

// The weights of results 1 to 30 (row result - 1) by odds column.
extern const uint8_t K_ZudaItemOddsRace[NUMKARTRESULTS - 1][ROULETTE_RACE_COLUMNS];
extern const uint8_t K_ZudaItemOddsBattle[NUMKARTRESULTS - 1][ROULETTE_BATTLE_COLUMNS];
extern const uint8_t K_ZudaItemOddsSpecial[NUMKARTRESULTS - 1][ROULETTE_SPECIAL_COLUMNS];

// Fills the player's reel and starts it (a ring-box slot machine when asked).
void K_StartItemRoulette(player_t *player, bool ringbox);
// The same, ending in the Bolzan bomb.
void K_StartBolzanRoulette(player_t *player);
// Ends a roulette without a result.
void K_StopRoulette(roulettedata_t *roulette);
// One tic of the player's roulette: the spin, and the stop by the command.
void K_ZudaItemRoulette(player_t *player, const ticcmd_t *cmd);

// Resets the record and builds its reel; player may be none (the HUD's preview).
void K_FillItemRouletteData(const player_t *player, roulettedata_t *roulette, bool ringbox);
// The same for a read-out: a fresh item reel, with the synchronised stream the reel draws from put back as it was,
// so that drawing it never moves the game.
void K_PreviewItemRouletteData(const player_t *player, roulettedata_t *roulette);
// Appends a result (and, for a leader in ring debt, a Super Ring).
void K_AddItemToReel(const player_t *player, roulettedata_t *roulette, int32_t result);
// The weight (0 or more) of a result in an odds column; player and roulette may be none.
int32_t K_ZudaGetItemOdds(const player_t *player, const roulettedata_t *roulette, int32_t column, int32_t result);
// The player's scaled distance behind the leader in a field of playing players; 0 for none.
uint32_t K_GetItemRouletteDistance(const player_t *player, uint8_t playing);
// The players in the race now (in game and not spectating), as the reel counts them.
uint8_t K_RouletteFieldSize();
// The SPB's weight by the gap behind the leader (fixed point).
fixed16_t K_AdjustSPBOdds(const roulettedata_t *roulette, uint8_t position);
// Hands a result over as the player's held item.
void K_ZudaGetItemResult(player_t *player, int32_t result);

// The HUD offsets of the item window and of the ring box's slot machine.
fixed16_t K_GetRouletteOffset(const roulettedata_t *roulette, fixed16_t renderdelta, int32_t fudge);
fixed16_t K_GetSlotOffset(const roulettedata_t *roulette, fixed16_t renderdelta, int32_t fudge);

// Results 1 to 30 that may roll (the item settings, when the rules may change).
bool K_ItemEnabled(int32_t result);
// Only one of it in play at a time: the SPB and the Shrink.
bool K_ItemSingularity(int32_t result);
// How much a bot wants the result's item; 0 outside the item kinds.
int32_t K_GetBotItemPriority(int32_t result);

// The reel the player would roll now, as text, filled into a spare record without touching the game's
// random streams; the "debugitemodds" display reads the same record.
std::string K_ItemReelText(const player_t *player);
// The developer command "itemreel": prints that reel for the first view's player.
void K_RegisterRouletteCommands();
