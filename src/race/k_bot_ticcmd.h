// The pieces of a bot's command: the predicted point it steers for, steering
// and backing up toward it, the spindash and ring-shooter decisions, and the
// speed and angle corrections they share.
#pragma once

#include <cstdint>
#include <optional>

#include "math/m_fixed.h"
#include "math/tables.h"
#include "race/k_botsearch.h"

struct botcontroller_t;
struct player_t;
struct ticcmd_t;

// The point ahead on the route the bot covers in about one full steering
// circle (at most 1152 units); none without a next waypoint.
std::optional<botprediction_t> K_CreateBotPrediction(const player_t *player);
// Throttle toward the point and the full turn (800 left, -800 right) the bot
// wants, 0 when the point lies within its tolerance of the heading.
int32_t K_HandleBotTrack(const player_t *player, ticcmd_t *cmd, const botprediction_t &prediction);
// As K_HandleBotTrack with a prediction; without one the bot lines up with the
// track's direction at its next waypoint, backing up or turning on the spot.
int32_t K_HandleBotReverse(const player_t *player, ticcmd_t *cmd, const botprediction_t *prediction,
	binangle_t destangle);
// The angle mirrored into the kart's frame when it is tilted past 80 degrees
// on the ground or 60 in the air.
binangle_t K_BotSmoothLanding(const player_t *player, binangle_t angle);
// A speed as the surface and slope under the kart make it count; 0 in the air.
fixed16_t K_BotSpeedScaled(const player_t *player, fixed16_t speed);
// 0: no spindash; 1: charge; 2: charge and hold still. Steps the command's
// spindash counter for the reasons the bot has to want one.
int32_t K_TrySpindash(const player_t *player, ticcmd_t *cmd);
// Whether the stuck counter runs and the ring shooter may be pressed.
bool K_TryRingShooter(const player_t *player, const botcontroller_t *controller);
// Distance of (px, py) from the unbounded line through the two points.
fixed16_t K_DistanceOfLineFromPoint(fixed16_t x1, fixed16_t y1, fixed16_t x2, fixed16_t y2, fixed16_t px, fixed16_t py);

// What a bot's command asks of the modules above it; installed first thing
// (D_InstallHooks in app/).
struct bothooks_t
{
	// True when a script (its BotTiccmd hook) built the command in place of the bot.
	bool (*scripts_take_over)(player_t *player, ticcmd_t *cmd);
};
extern bothooks_t bot_hooks;

// "debugbots": the prediction of the first view's bot, kept for display only
// (never read by the game, saved or digested).
struct botdebugmark_t
{
	fixed16_t x, y, z;
	fixed16_t radius;
	binangle_t facing;
};
const std::optional<botdebugmark_t> &K_BotDebugMark();
void K_ClearBotDebugMark();
