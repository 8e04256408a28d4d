// The software renderer's view set-up, and the point, angle and subsector
// geometry that the whole simulation shares. The geometry is integer code with
// results fixed to the bit: every machine must agree.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

struct bspnode_t;
struct subsector_t;
struct maplighting_t;

// The current level's wall lighting.
extern maplighting_t maplighting;

// 0 when the point is on the partition's front (right) side, 1 on its back;
// a point on the line counts as back.
int32_t R_PointOnSide(fixed16_t x, fixed16_t y, const bspnode_t *node);
// The direction from the first point to the second; 0 for equal points.
binangle_t R_PointToAngle2(fixed16_t px, fixed16_t py, fixed16_t x, fixed16_t y);
fixed16_t R_PointToDist2(fixed16_t px, fixed16_t py, fixed16_t x, fixed16_t y);
// The subsector whose region holds the point; the first one when the level has no nodes.
subsector_t *R_PointInSubsector(fixed16_t x, fixed16_t y);

// Asks for the view size to be recomputed.
void R_SetViewSize();
// Checks the field of view against the settings.
void R_CheckFOV();
// Loads the level's graphics ahead of play.
void R_PrecacheLevel();

// Hands the view settings their change handlers (before they register).
void R_InstallCvarHandlers();

// Draws the level from the view's player into the screen buffer.
void R_RenderPlayerView(uint8_t view);
// Applies a view-size change asked for by the settings.
void R_ExecuteSetViewSize();

// The size and centre of one view, shared by the split-screen views.
extern int32_t viewwidth, viewheight;
extern int32_t centerx, centery;
extern fixed16_t centerxfrac, centeryfrac;
// Per split-screen view: the tangent of half the field of view.
extern fixed16_t fovtan[4];
// The split-screen view being drawn, 0-3.
extern uint8_t viewssnum;

// A view-size change waits for the next frame.
extern bool setsizeneeded;
