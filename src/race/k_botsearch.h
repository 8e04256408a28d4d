// What a bot sees around it: objects that pull its steering point toward them
// or push it away, grid neighbours to shove, fake item boxes and floors to avoid.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct player_t;
struct sector_t;

// The point a bot steers for this tic.
struct botprediction_t
{
	fixed16_t x, y;
	fixed16_t radius;    // steering tolerance
	fixed16_t rawradius; // the smallest plain waypoint radius on the way
};

// Pulls the prediction toward wanted objects (rings, item boxes, weaker karts)
// and pushes it from feared ones (thrown items, hazards, stronger karts).
// No bot search under way (their objects go with the level).
void K_ResetBotSearches();
void K_NudgePredictionTowardsObjects(botprediction_t *prediction, const player_t *player);
// Before the start: a full turn (800 or -800) toward a lighter neighbour to
// shove, 0 when it is already ahead, K_NO_BULLY when there is none.
inline constexpr int32_t K_NO_BULLY = INT32_MAX;
int32_t K_PositionBully(const player_t *player);
// (fake item boxes + 1) × item boxes within 256 units of the point, in 8 bits:
// a bot of difficulty d takes a fake box for real only when this reaches d².
uint8_t K_BlzboxStealth(fixed16_t x, fixed16_t y);
// Whether the bot should keep off the floor at (x, y) of the sector: damaging
// floors always, offroad unless it may take shortcuts.
bool K_BotHatesThisSector(const player_t *player, sector_t *sector, fixed16_t x, fixed16_t y);
