// Portals: windows in the view through which the level is drawn again from
// another view point, either through a partner line or from the skybox.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

struct line_t;
struct player_t;
struct sector_t;
struct visplane_t;

struct portalwindow_t
{
	portalwindow_t *next;
	fixed16_t viewx, viewy, viewz;
	binangle_t viewangle;
	uint8_t pass;
	int32_t isskybox;
	int32_t clipline; // the line the pass looks out of, -1 for none
	int32_t start, end;
	// end - start + 1 entries each; entry k belongs to column start + k.
	int16_t *ceilingclip, *floorclip;
	fixed16_t *frontscale;
};

extern portalwindow_t *portal_base, *portal_cap;
// The line portal just made, whose rows the wall code fills.
extern portalwindow_t *g_portal;
// Pass depth of the pass being drawn, 0 for the view itself.
extern int32_t portalrender;
extern line_t *portalclipline;
extern sector_t *portalcullsector;
extern int32_t portalclipstart, portalclipend;
extern bool portalskipprecipmobjs;

void Portal_InitList();
// line1 shows the view through line2 over columns x1 .. x2 - 1.
void Portal_Add2Lines(int32_t line1, int32_t line2, int32_t x1, int32_t x2);
void Portal_AddSkybox(const player_t *player, const visplane_t *plane);
// Every sky plane of the pass becomes a skybox portal and is emptied.
void Portal_AddSkyboxPortals(const player_t *player);
// The portal's rows become the clip rows; every other column is closed.
void Portal_ClipApply(const portalwindow_t *portal);
// Unlinks and frees the head portal.
void Portal_Remove(portalwindow_t *portal);
// No portal and no pass, as at start-up.
void Portal_Reset();
