// The map scripts a player's rebirth and a lost round start. The script module sits above
// the game and installs these as it loads; unset, nothing runs.
#pragma once

#include <cstdint>

struct playerscripthooks_t
{
	void (*enter)(int32_t playernum);   // the player joined this round
	void (*respawn)(int32_t playernum); // the player respawns
	void (*gameover)();                 // the round ends in a game over
};
extern playerscripthooks_t playerscript_hooks;
