// Map objects.
#pragma once

#include <cstdint>

#include "net/d_netxcmd.h"

// Weather kinds: seven built in, then free slots that definition files and scripts name.
constexpr int32_t PRECIP_FIRSTFREESLOT = 7;
constexpr int32_t MAXPRECIP = 71;
constexpr int32_t PRECIPFX_THUNDER = 1, PRECIPFX_LIGHTNING = 2, PRECIPFX_WATERPARTICLES = 4;

struct precipprops_t
{
	const char *name; // none for an unused kind
	int32_t type;     // object type of the falling objects
	int32_t effects;  // PRECIPFX_ bits
};
extern precipprops_t precipprops[MAXPRECIP];
// The next free weather kind.
extern int32_t precip_freeslot;

struct skin_t;

// Stand-in: the real object record holds position, movement, state and much
// more; only what the skin code reads and writes exists so far.
struct mobj_t
{
	const skin_t *skin; // the skin drawn
	int32_t hitlag;     // tics the object stays frozen after a hit
};

// Player flags used so far.
constexpr uint32_t PF_VOID = 1u << 30;

// Stand-in: the real player record holds the whole kart state; only the
// fields of the character choice exist so far.
struct player_t
{
	mobj_t *mo;
	bool spectator;
	uint32_t pflags;
	int32_t skin;
	uint8_t availabilities[32]; // bit n%8 of byte n/8: skin n available
	uint8_t fakeskin;           // disguise drawn instead of skin; 255 none
	uint8_t lastfakeskin;
	uint8_t kartspeed, kartweight;
	uint32_t charflags;
	int32_t followitem;
	mobj_t *followmobj;
};

extern player_t players[MAXPLAYERS];
extern bool playeringame[MAXPLAYERS];
