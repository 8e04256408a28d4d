// The software renderer's view set-up and the view's own angles; the shared
// map geometry is world/r_geometry.h.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"
#include "world/r_geometry.h"

struct bspnode_t;
struct subsector_t;
struct mobj_t;
struct seg_t;
struct line_t;
struct player_t;
struct sector_t;

// R_PointToAngle2 from the view point.
binangle_t R_PointToAngle(fixed16_t x, fixed16_t y);
// The angle from the view point with 64-bit differences: exact up to 2^32 - 1.
binangle_t R_PointToAngle64(int64_t x, int64_t y);
// The angle from the chase camera of the first local view showing the player,
// else from the view point.
binangle_t R_PointToAnglePlayer(const player_t *player, fixed16_t x, fixed16_t y);
fixed16_t R_PointToDist(fixed16_t x, fixed16_t y);
// R_PointInSubsector, or null when the point lies outside the subsector's seg polygon.
subsector_t *R_PointInSubsectorOrNull(fixed16_t x, fixed16_t y);
// The wall scale (256 to 64.0) at a screen ray angle, for the wall being stored.
fixed16_t R_ScaleFromGlobalAngle(binangle_t visangle);
// True when the height culling line hides something from bottomh to toph
// seen from height vz; viewcullheight is the view's own culling line (may be null).
bool R_DoCulling(const line_t *cullheight, const line_t *viewcullheight, fixed16_t vz, fixed16_t bottomh,
	fixed16_t toph);
// The blockmap cells (inclusive) that the view's field of view covers up to drawdist.
void R_GetRenderBlockMapDimensions(fixed16_t drawdist, int32_t *xl, int32_t *xh, int32_t *yl, int32_t *yh);

// The view being drawn: eye, direction, pitch and roll, and what it stands in.
extern fixed16_t viewx, viewy, viewz;
extern binangle_t viewangle, aimingangle, viewroll;
extern fixed16_t viewsin, viewcos;
extern player_t *viewplayer;
extern sector_t *viewsector;
// The object the view is attached to (its own sprite is not drawn); none for a free chase camera.
extern mobj_t *r_viewmobj;
// One view's eye for a tic: where it is, where it looks, whose it is.
struct viewstate_t
{
	fixed16_t x, y, z;
	bool sky;
	sector_t *sector;
	player_t *player;
	binangle_t angle, aim, roll;
};

// The wall being stored: its normal angle and the view point's distance to its line.
extern binangle_t rw_normalangle;
extern fixed16_t rw_distance;

// Start-up: light tables, view border, distance lights.
void R_Init();
// Registers the renderer's debug commands (none on a dedicated server).
void R_RegisterEngineStuff();
// Asks for the view size to be recomputed.
void R_SetViewSize();
// Asks for a rebuild when a live view's field of view differs from the one its tables were built for.
void R_CheckFOV();
// The field of view of a view in fixed-point degrees: 90 on the title screen
// and in the podium ceremony, else the view's "fov" setting.
fixed16_t R_FOV(int32_t view);
// The field of view a player's view is drawn with: the view's own plus the
// degrees the player adds (none without a player), kept within 1 to 179 degrees.
fixed16_t R_PlayerFOV(int32_t view, const player_t *player);
// Change handler of the split-screen count.
void SplitScreen_OnChange();

// Hands the view settings their change handlers (before they register).
void R_InstallCvarHandlers();

// Draws the level from the view's player into the screen buffer.
void R_RenderPlayerView();
// Rebuilds every view's size, projection, angle, slope and light tables.
void R_ExecuteSetViewSize();
struct player_t;
// Whether the player's view (or its skybox view) is drawn from behind the player.
bool R_IsViewpointThirdPerson(const player_t *player, bool skybox);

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

// The largest view the tables hold.
constexpr int32_t MAXVIEWWIDTH = 1920;
constexpr int32_t MAXVIEWHEIGHT = 1200;
constexpr int32_t LIGHTLEVELS = 32;
constexpr int32_t MAXLIGHTSCALE = 48;
constexpr int32_t MAXLIGHTZ = 128;
constexpr int32_t YSLOPETABSIZE = 16 * MAXVIEWHEIGHT;
constexpr int32_t VIEWANGLES = FINEANGLES / 2;

// Width of one view on the screen.
extern int32_t scaledviewwidth;
// Per split-screen view: the field of view the tables were built for, the
// projection distances, the focal length in units, the column of each fine
// angle in front of the view, the view angle of each column, half and all of
// the horizontal field of view, the per-row plane distance factors and the
// sky's horizontal scale.
extern fixed16_t g_fovcache[4];
extern fixed16_t projection[4], projectiony[4];
extern float focallengthf[4];
extern int32_t viewangletox[4][VIEWANGLES];
extern binangle_t xtoviewangle[4][MAXVIEWWIDTH + 1];
extern binangle_t clipangle[4], doubleclipangle[4];
extern fixed16_t yslopetab[4][YSLOPETABSIZE];
extern fixed16_t skyscale[4];
// The row factors of the view being drawn: row y reads yslope[y].
extern fixed16_t *yslope;
// Every entry the view height: the bottom clip of sprites nothing covers.
extern int16_t screenheightarray[MAXVIEWWIDTH];
// Light maps inside colormaps: walls by light level and scale step, planes by
// light level and distance step.
extern uint8_t *scalelight[LIGHTLEVELS][MAXLIGHTSCALE];
extern uint8_t *zlight[LIGHTLEVELS][MAXLIGHTZ];
// Frames drawn since start-up.
extern int32_t framecount;
// The view tables as at start-up (before R_Init).
void R_ResetViewTables();

// A view's roll: the picture is drawn upright, enlarged by zoom, and rotated
// afterwards through remap (one source offset per pixel); topclip and
// bottomclip bound the rows of each column that the rotation uses.
struct viewmorph_t
{
	uint32_t rollfine = 0;
	fixed16_t zoom = FRACUNIT;
	int32_t *remap = nullptr;
	int32_t remapsize = 0;
	int32_t clipx = 0;
	int16_t topclip[MAXVIEWWIDTH];
	int16_t bottomclip[MAXVIEWWIDTH];
	bool active = false;
};
extern viewmorph_t viewmorph[4];
// The roll a view of the player should have: the player's own roll, plus its
// tilt when tilting is on, the player races and the view's camera is not the
// free replay camera; 0 outside a level.
binangle_t R_ViewRollAngle(const player_t *player, int32_t view);
// Brings the view's record up to date for viewroll.
void R_CheckViewMorph(int32_t view);
// Rotates the view's picture in screen 0 when it is rolled.
void R_ApplyViewMorph(int32_t view);

// Fills the player view state of view 0-3, or its skybox view state.
void R_SetupFrame(int32_t view);
void R_SkyboxFrame(int32_t view);
// Whether the player's view is drawn from behind: dead, a spectator, the title
// screen, or a local player with "chasecam" on.
bool R_ViewpointHasChasecam(const player_t *player);

// One masked pass: the draw segments and sprites it made and where it looked from.
struct maskcount_t
{
	std::size_t drawsegs[2];
	std::size_t vissprites[2];
	fixed16_t viewx, viewy, viewz;
	sector_t *viewsector;
};

// Per-view performance counters and timers (microseconds of I_GetPreciseTime).
extern int32_t ps_numbspcalls, ps_numpolyobjects, ps_numdrawnodes;
extern uint64_t ps_bsptime, ps_sw_spritecliptime, ps_sw_portaltime, ps_sw_planetime, ps_sw_maskedtime;
