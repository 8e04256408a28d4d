// Object behaviours that the object thinker hands over to: scenery devices,
// course and item behaviours, item capsules, after-images and ring loss.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "playsim/p_user_round.h"

struct mobj_t;
struct player_t;
struct mapthing_t;

// Scenery devices: water of scenery objects, mace centres, flame jets,
// particle generators (false: the generator's tic ends), overlays and hoops.
void P_SceneryCheckWater(mobj_t *mobj);
void P_MaceSceneryThink(mobj_t *mobj);
void P_FlameJetSceneryThink(mobj_t *mobj);
void P_VerticalFlameJetSceneryThink(mobj_t *mobj);
bool P_ParticleGenSceneryThink(mobj_t *mobj);
// Queues an overlay for this tic's overlay pass.
void P_AddOverlay(mobj_t *overlay);
// Item capsules and their parts.
void P_ItemCapsuleThink(mobj_t *mobj);
void P_ItemCapsulePartThinker(mobj_t *mobj);
// The course and game-mode behaviours, and the items and effects of the
// zudas: whether the object thinker goes on with the tic.
bool P_CourseObjectThink(mobj_t *mobj);
bool P_ZudaItemThink(mobj_t *mobj);
// The set-up of a mace or chain centre and of a particle generator from their map thing.
void P_SetupMace(const mapthing_t *mthing, mobj_t *mobj);
void P_SetupParticleGen(const mapthing_t *mthing, mobj_t *mobj);
// A glow above the object at height; none when it could not be made.
mobj_t *P_MakeSoftwareCorona(mobj_t *mobj, fixed16_t height);
