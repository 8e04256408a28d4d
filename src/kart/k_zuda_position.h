// Race positions and the round's rule tests, and what they ask of the race
// modules above (the waypoint graph, boss, special stage and battle records).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/m_fixed.h"

struct mapthing_t;
struct mobj_t;
struct player_t;
struct waypoint_t;

// A route through the waypoint graph: its nodes and the distance of each
// from the first, in map units.
struct waypointpath_t
{
	std::vector<waypoint_t *> nodes;
	std::vector<uint32_t> distances;
	uint32_t total = 0;
};

// The race modules' answers. Every program installs every field first thing (D_InstallHooks in app/);
// one listed there as intentionally empty answers none, 0 or false.
struct racehooks_t
{
	waypoint_t *(*finish_line)();
	uint32_t (*num_waypoints)();
	waypoint_t *(*waypoint_from_id)(int32_t id);
	uint32_t (*circuit_length)();
	waypoint_t *(*best_waypoint)(mobj_t *mo, waypoint_t *hint);
	mobj_t *(*waypoint_object)(const waypoint_t *wp);
	int32_t (*waypoint_id)(const waypoint_t *wp);
	bool (*waypoint_enabled)(const waypoint_t *wp);
	bool (*waypoint_shortcut)(const waypoint_t *wp);
	bool (*waypoint_spawnpoint)(const waypoint_t *wp);
	int32_t (*waypoint_index)(const waypoint_t *wp); // its place in the graph, -1 none
	// The next (or, backwards, previous) waypoints.
	const std::vector<waypoint_t *> *(*waypoint_links)(const waypoint_t *wp, bool backwards);
	// Their distances, one per link, in map units.
	const std::vector<uint32_t> *(*waypoint_link_distances)(const waypoint_t *wp, bool backwards);
	bool (*waypoint_finishline)(const waypoint_t *wp);
	bool (*waypoint_stops_respawn)(const waypoint_t *wp); // a respawn's flight ends before it
	bool (*waypoint_on_line)(const waypoint_t *wp);       // it stands exactly on a line of its sector
	waypoint_t *(*waypoint_from_index)(size_t index);     // none out of range
	bool (*path_to)(waypoint_t *from, waypoint_t *to, waypointpath_t *out, bool shortcuts, bool backwards);
	bool (*path_thru_circuit)(waypoint_t *from, uint32_t distance, waypointpath_t *out, bool shortcuts, bool backwards);
	// The length of path_to(from, the finish line, no shortcuts, forwards), without its nodes.
	bool (*finish_distance)(waypoint_t *from, uint32_t *distance);
	// While held, the graph takes its waypoint objects as unchanged after it
	// has read them once: nothing in between moves a waypoint.
	void (*hold_waypoint_checks)(bool held);
	// Moves the player's waypoints along the podium's route.
	void (*podium_waypoints)(player_t *player);
	bool (*boss_active)();
	bool (*special_stage)();
	int32_t (*emeralds)(const player_t *player);
	int32_t (*bumpers)(const player_t *player);
	// A special stage's UFO Catcher: its distance to the finish along the course.
	uint32_t (*ufo_distance)();
	// The boss health bar's current value, 0 to 110.
	int32_t (*boss_healthbar)();
	// Throws off the top the player rides.
	void (*top_throw)(player_t *player);
	// The round's start: a boss intro plays; the special stage and battle set-ups.
	bool (*boss_intro)();
	void (*init_special_stage)();
	// The level timers' steps of the boss health bar and of the special stage (its music, limit and outs).
	void (*tick_boss_info)();
	void (*tick_special_stage)();
	void (*battle_init)(bool alone);
	// The player is wanted in a battle (the leader others hunt).
	bool (*player_wanted)(const player_t *player);
	// Battle power-ups: the tics left of one, and a gift of one for tics.
	int32_t (*powerup_remaining)(const player_t *player, int32_t kind);
	void (*give_powerup)(player_t *player, int32_t kind, int32_t time);
	// Battle emeralds and bumpers; unset, a player starts with three bumpers.
	void (*drop_emeralds)(player_t *player);
	void (*check_emeralds)(player_t *player);
	int32_t (*starting_bumpers)();
	void (*check_bumpers)();
	// Sets a prison capsule riding the tube-waypoint sequence its thing names.
	void (*moving_capsule)(const mapthing_t *mthing, mobj_t *capsule);
	// The bots' answers: the map's speed factor, shortcuts, the item button's hold and the map's controller sectors.
	fixed16_t (*bot_map_modifier)();
	bool (*bot_can_take_cut)(const player_t *player);
	void (*set_bot_item_confirm)(player_t *player, int32_t count);
	// A bot's roulette picks the item priority it waits for.
	void (*bot_pick_item_priority)(player_t *player);
	void (*update_bot_controllers)(const int32_t *args);
};
extern racehooks_t racehooks;

// The tics left of the player's battle power-up; 0 while the race modules install none.
int32_t K_ZudaPowerUpRemaining(const player_t *player, int32_t kind);

// Every zuda's waypoints, distance to the finish and place, once per tic.
void K_UpdateAllPlayerPositions();
// One player's place.
void K_ZudaUpdatePosition(player_t *player);
// The player's place is in the losing half of the field.
bool K_IsPlayerLosing(const player_t *player);
// The round is played together (prison break, boss, special stage, tutorial).
bool K_Cooperative();
// True when no other zuda stands at (x, y) within the two radii.
bool K_CheckPlayersRespawnColliding(const player_t *player, fixed16_t x, fixed16_t y);
