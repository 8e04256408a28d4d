// Polygon batching of the legacy renderer: a pass's opaque polygons recorded
// with their texture, shader, flags and surface, sorted by that state and
// drawn as one indexed triangle list for each run of equal state.
#pragma once

#include <cstdint>

#include "hardware/hw_defs.h"

struct glmiplevel_t;

// Counters of the last batch drawn: polygons, indices, draw calls, and the
// state changes (each starting at 1); the sort and draw times in microseconds.
extern int32_t ps_hw_numpolys, ps_hw_numverts, ps_hw_numcalls;
extern int32_t ps_hw_numshaders, ps_hw_numtextures, ps_hw_numpolyflags, ps_hw_numcolors;
extern uint64_t ps_hw_batchsorttime, ps_hw_batchdrawtime;

// Starts recording (a second start before the draw is a fatal error).
void HWR_StartBatching();
// Draws what was recorded, sorted, and stops recording.
void HWR_RenderBatches();
// Whether polygons are being recorded.
bool HWR_IsBatching();
// Draws a polygon now, or records it while batching (a null surface is fatal then).
void HWR_ProcessPolygon(FSurfaceInfo *surface, FPolyVertex *vertices, uint64_t count, uint64_t flags, int32_t shader,
	bool horizon);
// Shader programs are in use: "gr_shaders" on and the driver compiled them.
bool HWR_ShadersOn();
// Idle, the arrays given back and the counters at 0, as at start-up.
void HWR_ResetBatching();
