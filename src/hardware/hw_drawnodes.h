// The legacy renderer's translucent surfaces: walls, 3D-floor planes and
// polyobject planes that the front-to-back walk cannot draw at once are
// queued with the pass's order number and drawn back to front at its end.
// The planes' queueing calls are declared with the walk (hw_main.h).
#pragma once

#include <cstdint>

#include "hardware/hw_defs.h"

struct customcolormap_t;

// Queues a wall quad (the four corners and the surface are copied). directional: the queuing sector's
// directional lighting, kept for the sorted draw.
void HWR_AddTransparentWall(const FPolyVertex *quad, const FSurfaceInfo *surface, int32_t texnum, int32_t basetexnum,
	uint32_t polyflags, bool fogwall, int32_t lightlevel, customcolormap_t *colormap, bool directional);
// An item drawn in the sorted pass by its own function (such as a translucent sprite): it takes the pass's
// next order number like every queued surface, and draw(data) runs at its place back to front. data must live
// until the pass ends.
void HWR_AddSortedItem(void (*draw)(void *data), void *data);

// Whether anything was queued in this pass.
bool HWR_HasDrawNodes();
// Sorts what the pass queued back to front, draws it and empties the queues (their capacity stays).
void HWR_RenderDrawNodes();

// The sorted pass's times (microseconds) of its last run.
extern uint64_t ps_hw_nodesorttime, ps_hw_nodedrawtime;

// Empty queues with no capacity and the times at 0, as at start-up.
void HWR_ResetDrawNodes();
