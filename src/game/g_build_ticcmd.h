// Tic commands of the local players: built once per network update from
// their controls, copied by the network, replay and level code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/tables.h"

struct ticcmd_t;
struct player_t;

// The facing each view's next command starts from (by view), each local
// player's steering and vertical aiming (by local player).
extern binangle_t localangle[4];
extern int32_t localsteering[4];
extern int32_t localaiming[4];

struct TiccmdBuilder
{
	ticcmd_t *cmd;
	int32_t tics;
	int32_t localnum;      // 1 to 4
	uint8_t viewindex;     // the player's position in its party
	int32_t controlsindex; // whose bindings and devices are read
	struct
	{
		int32_t x, y; // -1023 to 1023
	} stick;

	// Spectator director and view cycling; true when it handled the tic.
	bool director_input();
	void read_controls();
};

// G_BuildTiccmd and G_MoveTiccmd are declared with the game flow (g_game.h).
// Copies n commands as raw blocks.
void G_CopyTiccmd(ticcmd_t *dest, const ticcmd_t *src, size_t n);

// Vertical aiming clamps: to just under a quarter turn; to 80 degrees
// (returning the angle shifted right by 16); and for drawing the player's view.
int32_t G_ClipAimingPitch(int32_t *aiming);
int32_t G_SoftwareClipAimingPitch(int32_t *aiming);

// Every local angle, steering and aiming back to 0.
void G_ResetLocalTiccmdState();
