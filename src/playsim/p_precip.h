// Weather: rain and snow particles, their fall and splash, and the weather's
// sounds and lightning. Particles are local to each machine: they use the
// local random stream and touch no object, so the game runs the same with or
// without them.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct mobj_t;
struct precipobj_t;
struct sector_t;

// Animates and drops one particle, at most once per level tic; false when it
// was freed.
bool P_PrecipThinker(precipobj_t *precip);
// Each tic: the weather's ambient sound, lightning and thunder.
void P_PrecipitationEffects();

// What the weather asks of sound, installed first thing (D_InstallHooks in app/).
struct precip_hooks_t
{
	void (*start_sound_at_volume)(const mobj_t *origin, int32_t sfx, int32_t volume);
	// The distance a sound travels between the points, in fixed units.
	fixed16_t (*sound_distance)(fixed16_t x1, fixed16_t y1, fixed16_t z1, fixed16_t x2, fixed16_t y2, fixed16_t z2);
	bool (*sound_disabled)();
};
extern precip_hooks_t precip_hooks;
