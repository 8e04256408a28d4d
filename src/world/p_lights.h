// Light and colormap effects: thinkers that animate a sector's light level
// (flicker, lightning, strobe, glow, fade) and fade its extra colormap.
// A sector holds one light thinker (lightingdata) and one colormap fade
// (fadecolormapdata); every light spawner replaces the running light thinker.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "playsim/p_tick.h"

struct sector_t;
struct customcolormap_t;

struct fireflicker_t
{
	thinker_t thinker;
	sector_t *sector;
	int32_t count; // tics to the next change
	int32_t resetcount;
	int16_t maxlight, minlight;
};

struct lightflash_t
{
	thinker_t thinker;
	sector_t *sector;
	int32_t maxlight;
	int32_t minlight; // the level to return to
};

struct strobe_t
{
	thinker_t thinker;
	sector_t *sector;
	int32_t count;
	int16_t minlight, maxlight;
	int32_t darktime, brighttime;
};

struct glow_t
{
	thinker_t thinker;
	sector_t *sector;
	int16_t minlight, maxlight;
	int16_t direction; // 1 up, -1 down
	int16_t speed;     // light units per tic
};

struct lightlevel_t
{
	thinker_t thinker;
	sector_t *sector;
	int16_t sourcelevel, destlevel;
	fixed16_t fixedlevel;  // current level, 16.16
	fixed16_t fixedpertic; // change per tic, 16.16
	int32_t timer;
};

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

// Spawners. The two levels come in either order; the sector's light is then
// clamped into their range.
fireflicker_t *P_SpawnAdjustableFireFlicker(sector_t *sector, int16_t light1, int16_t light2, int32_t length);
void P_SpawnLightningFlash(sector_t *sector);
strobe_t *P_SpawnAdjustableStrobeFlash(sector_t *sector, int16_t light1, int16_t light2, int32_t darktime,
	int32_t brighttime, bool insync);
glow_t *P_SpawnAdjustableGlowingLight(sector_t *sector, int16_t light1, int16_t light2, int32_t length);

// Fades the sector's light to destvalue: over speed tics when ticbased, else
// by speed per tic. A speed of 0 sets the light at once.
void P_FadeLightBySector(sector_t *sector, int32_t destvalue, int32_t speed, bool ticbased);
// The same for every sector of a tag; relative adds destvalue to each light
// (clamped to 0-255). A tic-based fade leaves sectors that already fade alone
// unless force is set.
void P_FadeLight(int16_t tag, int32_t destvalue, int32_t speed, bool ticbased, bool force, bool relative);

// Starts a colormap fade of the sector from source to dest, taking the
// sector's fade slot (any running one must be removed first); duration is
// tics when ticbased, else the speed. The timer starts at duration.
fadecolormap_t *P_StartColormapFade(sector_t *sector, customcolormap_t *source, customcolormap_t *dest, bool ticbased,
	int32_t duration);
// Removes the sector's colormap fade, if any, and clears the slot.
void P_RemoveColormapFade(sector_t *sector);

void T_FireFlicker(fireflicker_t *flick);
void T_LightningFlash(lightflash_t *flash);
void T_StrobeFlash(strobe_t *strobe);
void T_Glow(glow_t *glow);
void T_LightFade(lightlevel_t *fade);
void T_FadeColormap(fadecolormap_t *fade);
