// The world seen from the HUD: world points projected into the view being
// drawn, the tags over other players, and the markers of what a player should
// find or avoid, placed over the 3D view each frame.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/m_vector.h"

struct player_t;
struct mobj_t;

// A world point as the view being drawn shows it.
struct screentrack_t
{
	fixed16_t x = 0, y = 0;     // 320 x 200 base units of the view
	fixed16_t scale = FRACUNIT; // size of an object there: half the view's width over its distance
	bool on_screen = false;
	int32_t angle = 0;        // signed, from the view's direction
	int32_t pitch = 0;        // signed, from the view's aim
	fixed16_t fov_factor = 0; // pixels per unit of tangent
};

// Projects point through the view globals (viewx, viewangle, aimingangle,
// viewroll) of the view being drawn; reverse for a view looking backward. A
// point at the view's own place, behind it or beside it is off screen.
void K_ObjectTracking(screentrack_t *result, const vector3_t *point, bool reverse);

enum tagkind_t : uint8_t
{
	TAGKIND_NONE,
	TAGKIND_LOCAL, // the player of another local view
	TAGKIND_BOT,   // a rival bot
	TAGKIND_NAME,  // a name plate
};

// The point a player's tag is tracked at: over the middle of the kart, above it as the viewer's gravity has it.
vector3_t K_PlayerTagPoint(const mobj_t *mo, const player_t *viewer);
// Forgets the sight answers the markers of this tic's frames share (a reset of the HUD).
void K_ResetTracking();
// The tag the view being drawn shows over player.
tagkind_t K_WhichPlayerTag(const player_t *player);
// The tag at (x, y), base units, the point above the player's head.
void K_DrawPlayerTag(fixed16_t x, fixed16_t y, const player_t *player, tagkind_t kind, uint32_t flags);

// Most entries one view's marker list holds; the farthest are dropped beyond it.
inline constexpr int32_t TARGETHUD_MAXENTRIES = 256;

// The marked, tooltipped and tagged objects of the view being drawn seen from
// origin, drawn far to near.
void K_drawTargetHUD(const vector3_t *origin, player_t *player);

// Where the edge arrow of an off-screen target stands in a view of width x
// height base units, and whether it points sideways.
struct targetarrow_t
{
	fixed16_t x, y;
	bool sideways;
	bool mirrored; // left for a sideways arrow, up for the other
};
targetarrow_t K_TargetArrowPoint(const screentrack_t &track, int32_t width, int32_t height, int32_t margin);

// The proximity warning's frame for a rival near the view's player: 0-1 plain,
// 2-3 invincible, 4-5 growing; the odd frames flash every other pair of tics.
int32_t K_WarningFrame(const player_t &other, uint32_t tic);
// The warnings over the rivals close by the view's player, at the warning row.
void K_drawZudaWarnings();

// The count a weak spot blinks by for its time left, and whether it shows:
// fading in over its first 35 tics, steady, then blinking out.
int32_t K_WeakspotBlink(int32_t time, bool *shown);
// The reticles over the boss's weak spots in the view being drawn.
void K_drawBossReticles();
