// Light and colormap effects: the light thinkers of sectors and the colormap fade.
#pragma once

#include <cstdint>
#include <vector>

#include "playsim/p_tick.h"

struct sector_t;
struct customcolormap_t;

struct fadecolormap_t
{
	thinker_t thinker;
	sector_t *sector;
	customcolormap_t *source_exc, *dest_exc;
	int32_t ticbased;
	int32_t duration; // tics when tic-based, else the speed
	int32_t timer;
};

// Removes the sector's light thinker, if any, and clears the slot.
void P_RemoveLighting(sector_t *sector);
// Spawners: the two levels come in either order.
void P_SpawnAdjustableFireFlicker(sector_t *sector, int16_t light1, int16_t light2, int32_t length);
void P_SpawnAdjustableStrobeFlash(sector_t *sector, int16_t light1, int16_t light2, int32_t darktime,
	int32_t brighttime, bool insync);
void P_SpawnAdjustableGlowingLight(sector_t *sector, int16_t light1, int16_t light2, int32_t length);
void P_FadeLight(int16_t tag, int32_t destvalue, int32_t speed, bool ticbased, bool force, bool relative);

// Starts a colormap fade of the sector from source to dest, taking the sector's fade slot.
fadecolormap_t *P_StartColormapFade(sector_t *sector, customcolormap_t *source, customcolormap_t *dest,
	bool ticbased, int32_t duration);
// Removes the sector's colormap fade, if any, and clears the slot.
void P_RemoveColormapFade(sector_t *sector);
void T_FadeColormap(fadecolormap_t *fade);

// Stand-in records of the light spawners: the special number they stand
// for (416 flicker, 417 glow, 418 strobe, 420 fade) and the arguments.
struct lightstandin_t
{
	struct Call
	{
		int32_t kind;
		sector_t *sector; // null for a fade by tag
		std::vector<int32_t> values; // the other arguments in order
	};
	std::vector<Call> calls;
};
extern lightstandin_t lightstandin;
