// Wall segments: one visible column range of a wall stored as a draw segment,
// its textures, plane marks and clip rows, and the column loop that draws it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/m_fixed.h"
#include "render/r_main.h"
#include "render/r_plane.h"
#include "world/r_defs.h"

struct ffloor_t;
struct seg_t;
struct visplane_t;

// Silhouette bits: the wall hides what lies below bsilheight, above tsilheight.
inline constexpr int32_t SIL_NONE = 0;
inline constexpr int32_t SIL_BOTTOM = 1;
inline constexpr int32_t SIL_TOP = 2;
inline constexpr int32_t SIL_BOTH = 3;

// Rows of a draw segment kept in openings, by index: entry x of the rows is
// openings[handle + x] (the handle is biased by -x1). The three values below
// are not indices: no rows, and the rows of a wall that hides everything.
inline constexpr int32_t CLIPROWS_NONE = INT32_MIN;
inline constexpr int32_t CLIPROWS_NEGONE = INT32_MIN + 1;
inline constexpr int32_t CLIPROWS_SCREENHEIGHT = INT32_MIN + 2;

struct drawsegment_t
{
	seg_t *curline;
	int32_t x1, x2;
	fixed16_t scale1, scale2;
	fixed16_t scalestep;
	int32_t silhouette;
	fixed16_t bsilheight;
	fixed16_t tsilheight;
	int32_t sprtopclip;
	int32_t sprbottomclip;
	int32_t maskedtexturecol;
	visplane_t *ffloorplanes[MAXFFLOORS];
	int32_t numffloorplanes;
	ffloor_t *thicksides[MAXFFLOORS];
	int32_t thicksidecol;
	int32_t numthicksides;
	fixed16_t frontscale[MAXVIEWWIDTH];
	uint8_t portalpass;
	fixed16_t maskedtextureheight[MAXVIEWWIDTH];
	vertex_t leftpos, rightpos;
};

// The frame's draw segments: ds_p is the next free one, curdrawsegs the first
// of the current pass, firstseg the one carrying the subsector's 3D-floor
// planes (-1 for none). All three are indices, kept across growth.
extern std::vector<drawsegment_t> drawsegs;
extern std::size_t ds_p;
extern std::size_t curdrawsegs;
extern std::ptrdiff_t firstseg;
// The rows draw segments keep, by index; grown by the wall stage, lastopening
// the first free entry.
extern std::vector<int16_t> openings;

// Entry x of a draw segment's rows (one of its clip, texture-column handles).
int16_t R_ClipRowAt(int32_t handle, int32_t x);

// An upper or lower wall of the range just stored covers the whole view height.
extern bool g_walloffscreen;

// Stores the wall of curline (frontsector, backsector, rw_angle1 and
// doorclosed set by the BSP walk) for columns start..stop and draws its
// solid columns.
void R_StoreWallRange(int32_t start, int32_t stop);

// Draws a draw segment's masked middle texture, and a 3D-floor side, for columns x1..x2.
void R_RenderMaskedSegRange(drawsegment_t *ds, int32_t x1, int32_t x2);
void R_RenderThickSideRange(drawsegment_t *ds, int32_t x1, int32_t x2, ffloor_t *fof);

// The translucency level 0-10 of a line's 16.16 alpha (10: invisible).
int32_t R_GetLinedefTransTable(fixed16_t alpha);

struct drawcolumndata_t;
// The column functions of masked walls: the column's posts (or raw texels),
// the brightmap's or null, and a last row (-1 for none). They read the
// masked-column state of the sprite drawing (sprtopscreen, spryscale,
// windowtop, windowbottom, the clip rows, lengthcol).
using maskedcolumnfunc_t = void (*)(drawcolumndata_t *dc, const uint8_t *column, const uint8_t *bright,
	int32_t baseclip);
// A texture without holes, drawn in one strip within the window.
void R_Render2sidedMultiPatchColumn(drawcolumndata_t *dc, const uint8_t *column, const uint8_t *bright,
	int32_t baseclip);
// The posts again every texture height from sprtopscreen down to sprbotscreen;
// the flipped form draws at least one copy.
void R_DrawRepeatMaskedColumn(drawcolumndata_t *dc, const uint8_t *column, const uint8_t *bright, int32_t baseclip);
void R_DrawRepeatFlippedMaskedColumn(drawcolumndata_t *dc, const uint8_t *column, const uint8_t *bright,
	int32_t baseclip);

// The light bands of masked walls: kept from frame to frame; their room in entries.
std::size_t R_MaskedLightCapacity();
void R_ResetMaskedLights();

// Draw segments and openings freed, as at start-up.
void R_ResetSegs();
