// Respawning: a zuda that fell, was destroyed or left the track flies back along the waypoint route, hovers over its
// drop point and falls onto the track; a start before the signal is a fault. The record is player_t::respawn.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

struct player_t;
struct waypoint_t;

// Map units every respawn flies at the least (before the air time adds its share).
constexpr uint32_t RESPAWN_DIST = 1024;
// Hover tics at the drop point.
constexpr int32_t RESPAWN_TIME = 48;
// Tics accelerate must be held in the fall for a drop-dash.
constexpr int32_t DROPDASH_TIME = 8;
// Rings a landing respawn costs.
constexpr int32_t RESPAWN_RINGLOSS = 3;

// How far above the point (below, flipped) the zuda flies: 128 units at the map's scale.
fixed16_t K_RespawnOffset(const player_t *player, bool flip);
// Makes the waypoint the point the zuda flies to.
void K_RespawnAtWaypoint(player_t *player, waypoint_t *waypoint);
// The place, in the waypoint's next list, of the first enabled spawn point, else of the last next waypoint;
// SIZE_MAX when it has none.
size_t K_NextRespawnWaypointIndex(const waypoint_t *waypoint);
// The facing from the zuda toward the next respawn waypoint of its respawn waypoint; false (angle kept) without one.
bool K_RespawnWaypointFacing(const player_t *player, binangle_t *angle);
// A start before the signal: the zuda is held and hidden, and the first fault of the round is told.
void K_DoFault(player_t *player);
// Starts a respawn from where the player stands (a fault while the countdown runs).
void K_DoIngameRespawn(player_t *player);
// Steps the respawn once a tic.
void K_RespawnChecker(player_t *player);
// The respawn waypoint stored as an index (a network save): out of range is none, and the zuda keeps the waypoint
// nearest to it.
waypoint_t *K_RespawnWaypointFromIndex(const player_t *player, int64_t index);
