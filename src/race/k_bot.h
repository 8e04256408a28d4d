// Computer-driven players: how a slot becomes a bot, names and skins, the
// difficulty scale, the map's controller sectors and the rubber band that keeps
// bots near the leader.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct ticcmd_t;

struct botcontroller_t;
struct mobj_t;
struct player_t;
struct sector_t;

// Bots have difficulty 1 to 13; "bots" 0 ("Off") means none.
inline constexpr uint8_t MAXBOTDIFFICULTY = 13;

// Flags of a sector's bot controller.
enum : uint32_t
{
	BOTCONTROLLER_NORUBBERBAND = 1, // the rubber band is 1.0 here
	BOTCONTROLLER_NOINPUT = 2,      // the bot gives no input and never counts as stuck
	BOTCONTROLLER_DIRECTION = 4,    // the bot aims along forceangle
	BOTCONTROLLER_AIRDROP = 8,      // in the air the bot presses accelerate and brake
};

// Special 2004: every sector of tag args[0] gets the trick setting args[1],
// the flags args[2] and the forced angle of args[3] degrees.
void K_UpdateBotControllers(const int32_t *args);
// The controller that applies to the object: its sector's, or that of the last
// 3D floor it overlaps whose controller sets anything; none for a removed object.
const botcontroller_t *K_GetBotController(const mobj_t *mo);

// Makes the slot a bot of that skin, difficulty and style. A skin past the
// loaded ones takes the default bot skin, a difficulty outside 1-13 is clamped;
// a slot outside 0-15 is refused (false).
bool K_SetBot(int32_t slot, uint8_t skin, uint8_t difficulty, int32_t style);
// Adds a bot at the first free slot at or after *slot; *slot becomes the slot
// after it, or 16 when none was free (false).
bool K_AddBot(uint8_t skin, uint8_t difficulty, int32_t style, uint8_t *slot);
// Writes the bot's name into its slot, told apart from the other players' in a
// network game ("NAME A", then "Bot N").
void K_SetNameForBot(int32_t slot, const char *name);

// Whether a bot added now starts as a spectator.
bool K_BotDefaultSpectator();
// Whether the bot logic drives the player: bots, finished players, the podium.
bool K_PlayerUsesBotMovement(const player_t *player);
// Whether the player may drive through shortcut waypoints now.
bool K_BotCanTakeCut(const player_t *player);

// The bots' speed factor of the current map, 0.5 to 3.0 (1.0 neutral).
fixed16_t K_BotMapModifier();
// The rubber-band factor the bot aims for now.
fixed16_t K_BotRubberband(const player_t *player);
// The stored factor moved an eighth of the way toward the target.
fixed16_t K_UpdateRubberband(const player_t *player);

// Builds a bot's command for the tic (on the server, outside the tic: it only
// reads the game).
void K_BuildBotTiccmd(player_t *player, ticcmd_t *cmd);
// Applies the bot bytes of the player's command to its counters, inside the tic.
void K_UpdateBotGameplayVars(player_t *player);

// Hands the zuda model, the map specials and the game flow the bots' answers.
void K_InstallBotHooks();
