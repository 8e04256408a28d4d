// Splashes, footsteps and overlays of the ground an object stands on, the
// spray of running on water and the bump off a wall.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct mobj_t;
struct splashdef_t;
struct footstepdef_t;

// The terrain's splash on landing; impact is the vertical speed at the landing.
void K_SpawnSplashForMobj(mobj_t *mo, fixed16_t impact);
void K_SpawnSplashParticles(mobj_t *mo, const splashdef_t *splash, fixed16_t impact);
// The terrain's footsteps while moving, or the default offroad ones of a slowed zuda.
void K_HandleFootstepParticles(mobj_t *mo);
// One footstep when the timer is on the footstep's beat.
void K_SpawnFootstepParticle(mobj_t *mo, const footstepdef_t *footstep, uint32_t timer);
// Keeps the overlay object of the object's terrain in step, creating or removing it.
void K_UpdateTerrainOverlay(mobj_t *mo);
void K_InitTerrainOverlay(mobj_t *mo);
void K_CleanupTerrainOverlay(mobj_t *mo);
// Spray and sound while running on water.
void K_SpawnWaterRunParticles(mobj_t *mo);
// The bump object and sound off a wall.
void K_SpawnBumpEffect(mobj_t *mo);
