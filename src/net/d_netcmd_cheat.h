// The cheat net command: every machine applies a cheat at the same tic.
#pragma once

#include <cstdint>
#include <vector>

// The kinds a CHEAT command carries, with their arguments.
enum cheatkind_e : uint8_t
{
	CHEAT_NOCLIP,            // none
	CHEAT_GOD,               // none
	CHEAT_SAVECHECKPOINT,    // i32 x, y, z
	CHEAT_RINGS,             // i8
	CHEAT_LIVES,             // i8
	CHEAT_SCALE,             // i32 fixed
	CHEAT_FLIP,              // none
	CHEAT_HURT,              // i32
	CHEAT_RELATIVE_TELEPORT, // i32 x, y, z
	CHEAT_TELEPORT,          // i32 x, y, z
	CHEAT_DEVMODE,           // u32
	CHEAT_GIVEITEM,          // i8 item, u8 amount
	CHEAT_SCORE,             // u32
	CHEAT_ANGLE,             // u32 binary angle
	CHEAT_RESPAWNAT,         // u32 waypoint id
	CHEAT_GIVEPOWERUP,       // u8 kind, u16 tics
	CHEAT_SPHERES,           // i16
	CHEAT_FREEZE,            // none
	NUMBER_OF_CHEATS
};

// The payload width of each argument of a kind (none for an unknown kind).
const std::vector<uint8_t> &D_CheatArgumentWidths(int32_t kind);

struct player_t;
// What the cheat net command asks of the item and race code above it; their
// answers are installed first thing (D_InstallHooks in app/), every field.
struct cheat_hooks_t
{
	void (*strip_items)(player_t *player);
	// Starts a respawn that ends at the waypoint of that ID, with its warnings.
	void (*respawn_at)(player_t *player, int32_t waypointid);
	// The spectator director can drive local view 0 to 3.
	bool (*director_available)(uint8_t view);
};
extern cheat_hooks_t cheat_hooks;

// Asks for a cheat for the player; the arguments of the kind follow, each as an int.
void D_Cheat(uint8_t playernum, int32_t kind, ...);
// The CHEAT receiver.
void Got_Cheat(const uint8_t **p, const uint8_t *end, int32_t playernum);
