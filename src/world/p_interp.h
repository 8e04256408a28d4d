// The frame interpolation of the level's moving parts: the renderer above the
// map smooths planes, scrollers, polyobjects, slopes and views between tics;
// the movers hand it the parts they move through these hooks, installed first
// thing (D_InstallHooks in app/).
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

struct thinker_t;
struct sector_t;
struct side_t;
struct polyobj_t;
struct pslope_t;
struct mobj_t;
struct precipobj_t;

struct levelinterp_hooks_t
{
	// A mover's part to smooth, owned by its thinker.
	void (*sector_plane)(thinker_t *thinker, sector_t *sector, bool ceiling);
	void (*sector_scroll)(thinker_t *thinker, sector_t *sector, bool ceiling);
	void (*side_scroll)(thinker_t *thinker, side_t *side);
	void (*polyobj)(thinker_t *thinker, polyobj_t *polyobj);
	void (*dyn_slope)(thinker_t *thinker, pslope_t *slope);
	// The thinker's parts start again from where they are (a jump, not a move).
	void (*clear_state)(thinker_t *thinker);
	// Every part forgotten: their records live in the level's memory.
	void (*reset_level)();
	// A view starts again from where it is, or moves along with a teleport.
	void (*reset_view)(uint8_t view);
	void (*relative_teleport_view)(uint8_t view, fixed16_t dx, fixed16_t dy, fixed16_t dz, binangle_t dangle);
	// A thinker removed: its parts go with it.
	void (*destroy_thinker)(thinker_t *thinker);
	// The parts' positions at the end of a tic.
	void (*update_level)();
	// Objects: smoothed from their spawn until their removal; their positions at the end of a tic.
	void (*add_mobj)(mobj_t *mobj);
	void (*remove_mobj)(mobj_t *mobj);
	void (*update_mobjs)();
	// A precipitation drop starts again from where it is.
	void (*reset_precip)(precipobj_t *precip);
};
extern levelinterp_hooks_t levelinterp_hooks;
