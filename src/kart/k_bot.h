// Computer-driven players: the per-sector steering hints the map gives them.
#pragma once

#include <cstdint>

struct ticcmd_t;

struct player_t;
struct sector_t;

// Special 2004: every sector of tag args[0] gets the trick setting args[1],
// the flags args[2] and the forced angle of args[3] degrees.
void K_UpdateBotControllers(const int32_t *args);

// Builds a bot's command for the tic.
void K_BuildBotTiccmd(player_t *player, ticcmd_t *cmd);

// Makes a bot one step harder after a won round.
void K_IncreaseBotDifficulty(player_t *player);
// Gives a bot that did not finish made-up results.
void K_FakeBotResults(player_t *player);
// The bots' speed factor of the current map (1.0 neutral).
int32_t K_BotMapModifier();
// Whether the bot should keep off the floor of the sector at (x, y).
bool K_BotHatesThisSector(const player_t *player, sector_t *sector, int32_t x, int32_t y);
// Whether the bot may drive through shortcut waypoints now.
bool K_BotCanTakeCut(const player_t *player);
// True for players the bot logic drives (bots, finished players, the podium).
bool K_PlayerUsesBotMovement(const player_t *player);
// Holds the bot's item button for count tics before it uses the item.
void K_SetBotItemConfirm(player_t *player, int32_t count);
// The item priority a bot waits for in its roulette.
void K_BotPickItemPriority(player_t *player);
