// The object thinker: one tic of a map object, its per-type behaviour
// dispatch, the fuses, the state countdown and the special movement thinkers.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct mobj_t;
struct player_t;

// Render flags the thinkers set: hidden in all four views, the translucency
// level (bits 28 to 31, shift 28), 40% translucent, the floor-sprite kinds.
inline constexpr uint32_t RF_DONTDRAW = 0xF00000, RF_TRANSMASK = 0xF0000000, RF_TRANSSHIFT = 28,
						  RF_TRANS40 = 4u << RF_TRANSSHIFT, RF_OBJECTSLOPESPLAT = 0x20, RF_NOSPLATBILLBOARD = 0x40;
// A reverse in-state animation (counts down from the state's frame).
inline constexpr uint32_t FF_REVERSEANIM = 0x80000000, FF_VERTICALFLIP = 0x1000000;

// One object's tic (the think routine of list 2's objects is P_MobjThinker).
// False once the object is gone (or has ended its tic there).
bool P_MobjRegularThink(mobj_t *mobj);
bool P_MobjDeadThink(mobj_t *mobj);
bool P_MobjBossThink(mobj_t *mobj);
// Places every overlay queued this tic on its target and empties the queue.
void P_RunOverlays();

// One tic of the state countdown and of in-state frame animation.
void P_CycleMobjState(mobj_t *mobj);
void P_CyclePlayerMobjState(mobj_t *mobj);
// The fuse countdown with its per-type end; false: the object's tic stops.
bool P_FuseThink(mobj_t *mobj);
void P_FiringThink(mobj_t *mobj);
void K_MineExplodeThink(mobj_t *mobj);
void P_SquishThink(mobj_t *mobj);
void P_PushableThinker(mobj_t *mobj);
// The end of a scenery object's tic: its movement and state.
void P_SceneryThinker(mobj_t *mobj);
// The whole movement tic of a player's object, of a ring.
void P_PlayerMobjThinker(mobj_t *mobj);
void P_RingThinker(mobj_t *mobj);
// One movement tic for scripts: true when the object was removed or did not move.
bool P_RailThinker(mobj_t *mobj);

// Whether the object stays exactly on its floor (top on its ceiling when
// flipped) without vertical momentum and outside goo.
bool P_MobjIsResting(const mobj_t *mobj);

// What the object thinker asks of the kart model, the race and the HUD. The
// game.
// Every program installs every field first thing (D_InstallHooks in app/);
// one listed there as intentionally empty does nothing and answers 0.
struct think_hooks_t
{
	void (*directional_influence)(player_t *player); // after a damaging hit-lag
	void (*squish)(mobj_t *mobj);
	void (*update_terrain_overlay)(mobj_t *mobj);
	void (*mine_explode_attack)(mobj_t *mobj, fixed16_t radius, int32_t spin);
	void (*match_extra_flags)(mobj_t *mobj, const mobj_t *from);
	int32_t (*bumpers)(const player_t *player);
	bool (*spb_in_game)();
	bool (*circuit)(); // the gametype races laps
	bool (*split_screen)();
};
extern think_hooks_t think_hooks;
