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
// Queues an overlay at the end of this tic's overlay list.
void P_AddOverlay(mobj_t *overlay);
// Item capsules and their parts.
void P_ItemCapsuleThink(mobj_t *mobj);
void P_ItemCapsulePartThinker(mobj_t *mobj);
// Builds a capsule's icon and panels; updates its look, icon and amount
// digits after its item kind or amount changed.
void P_SpawnItemCapsuleParts(mobj_t *capsule);
void P_RefreshItemCapsuleParts(mobj_t *capsule);
// The course and game-mode behaviours, and the items and effects of the
// zudas: whether the object thinker goes on with the tic.
bool P_CourseObjectThink(mobj_t *mobj);
bool P_ZudaItemThink(mobj_t *mobj);
// The set-up of a mace or chain centre and of a particle generator from their map thing.
void P_SetupMace(const mapthing_t *mthing, mobj_t *mobj);
void P_SetupParticleGen(const mapthing_t *mthing, mobj_t *mobj);
// A glow above the object at height; none when it could not be made.
mobj_t *P_MakeSoftwareCorona(mobj_t *mobj, fixed16_t height);

// What the object behaviours ask of the zuda model, the game and its progress
// record, which sit above the object code.
// Every program installs every field first thing (D_InstallHooks in app/);
// one listed there as intentionally empty does nothing and answers 0 or false.
struct behave_hooks_t
{
	// The zuda model.
	void (*extra_flags_no_z)(mobj_t *mo, const mobj_t *from); // flip, hiding and colour flags, no height change
	void (*set_item_cooldown)(int32_t item, int32_t tics);
	void (*item_overlay)(mobj_t *mo, int32_t item, int32_t amount); // the icon of an item kind
	uint16_t (*rainbow_color)(uint32_t time);
	int32_t (*invincibility_frame)();
	int32_t (*zederovo_frame)(int32_t amount);
	int32_t (*drift_spark_color)(const player_t *player, int32_t charge);
	void (*drift_boost_clip)(player_t *player);
	void (*magician_particles)(mobj_t *mo, int32_t count);
	// The game, its progress record and its settings.
	bool (*melody_played)();        // the map's visit record has the melody mark
	void (*mark_melody)();          // sets it
	bool (*prison_target_shines)(); // the progress record's prison-drop target is a condition of kind 31
	bool (*sound_playing)(const mobj_t *origin, int32_t sfx);
	int32_t (*game_speed)();
	uint16_t (*sign_color)(uint16_t skincolor, uint32_t *frame); // a colour's sign plate
};
extern behave_hooks_t behave_hooks;
