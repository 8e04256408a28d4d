// Sight between objects, and whether the way between them is clear.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "playsim/p_maputl.h"

struct mobj_t;
struct player_t;
struct line_t;
struct polyobj_t;
struct sector_t;

// Sight checks run (statistics).
extern uint32_t sightcounts;
void P_ResetSightCounts();

// One walk from t1 toward t2.
struct sighttrace_t
{
	fixed16_t eye;                   // t1's eye: a quarter of its height below its top
	fixed16_t endx, endy;            // t2's position
	divline_t trace;                 // from t1 to t2
	fixed16_t topslope, bottomslope; // the visible window, heights per unit of trace fraction
	fixed16_t box[4];
	mobj_t *t1, *t2;
	uint32_t bothatesstart; // the bot's own sector is one it avoids
	uint8_t highsteps;      // lines passed that were too high to step
};

// What a walk asks: an optional start check, the crossed lines, and the
// crossed polyobject lines (optional). False from any stops the walk: blocked.
struct sightcallbacks_t
{
	bool (*start)(sighttrace_t &trace);
	bool (*line)(line_t *line, const divline_t &divl, sighttrace_t &trace);
	bool (*polyobj)(polyobj_t *po, const divline_t &divl, sighttrace_t &trace);
};

// The walk shared by the queries below: false for a removed or unplaced
// object and for sectors the REJECT table parts; true at once within one
// subsector without polyobjects; otherwise the line from t1 to t2 is walked
// through the level's BSP tree and every line it crosses is asked.
bool P_CompareMobjsAcrossLines(mobj_t *t1, mobj_t *t2, const sightcallbacks_t &callbacks);

// Whether t1 can see t2: no wall, step, ceiling, 3D floor or polyobject
// crossed hides t2 from t1's eye.
bool P_CheckSight(mobj_t *t1, mobj_t *t2);
// Whether no line that blocks t1 lies between the two.
bool P_TraceBlockingLines(mobj_t *t1, mobj_t *t2);
// Whether t1 could drive to t2: no blocking line, no opening too low for it,
// fewer than eight steps too high, and (for a bot) no sector it avoids.
bool P_TraceBotTraversal(mobj_t *t1, mobj_t *t2);
// The same between waypoints, the finish line blocking and no sector avoided.
bool P_TraceWaypointTraversal(mobj_t *t1, mobj_t *t2);

// What the traversal asks of the bots, installed first thing (D_InstallHooks in app/).
struct sight_hooks_t
{
	bool (*bot_hates_sector)(const player_t *player, sector_t *sector, fixed16_t x, fixed16_t y);
};
extern sight_hooks_t sight_hooks;
