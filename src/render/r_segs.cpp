// Wall segments: the set-up of one wall range (draw segment, textures,
// pegging, plane marks, edge rows, light) and the column loop that marks the
// planes, draws the solid textures and narrows the clip rows.
#include "render/r_segs.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "render/r_bsp.h"
#include "render/r_data.h"
#include "render/r_debug.h"
#include "render/r_draw.h"
#include "render/r_drawfuncs.h"
#include "render/r_portal.h"
#include "render/r_segs_local.h"
#include "resources/r_textures.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/taglist.h"

// Turns a visible column range of curline into a draw segment and into pixels. R_StoreWallRange
// works out distance, scale, heights and texture anchors in the shared state rw and claims the
// planes; the column loop then steps rw across the range, and FinishRange saves the clip rows for
// later drawing. Those rows live in openings and are named by index, so the vector can grow
// between ranges. Order matters: world heights start as full fixed point and lose four bits
// midway, before the screen rows are derived from them.
std::vector<drawsegment_t> drawsegs;
std::vector<int16_t> openings;
std::size_t ds_p;
std::size_t curdrawsegs;
std::ptrdiff_t firstseg = -1;
bool g_walloffscreen;

namespace
{
using yrvo::segs::InColormap;
using yrvo::segs::LightScaleFix;
using yrvo::segs::WallLightIndex;

// Screen rows carry 12 fraction bits. A world height shifted right by 4 has 12 as well, and
// FixedMul with a 16.16 scale keeps them: 64 units become 262144, at scale 0.5 that is 131072, or
// 32 rows. The shift leaves four more bits for large products.
constexpr int32_t HEIGHTBITS = 12;
constexpr int32_t HEIGHTUNIT = 1 << HEIGHTBITS;
constexpr std::size_t kFirstDrawSegs = 128;
constexpr std::size_t kFirstOpenings = 16384;
constexpr int16_t kHorizonSpecial = 41;
// The two extremes stand for a silhouette without a height limit, since no real floor or ceiling
// height lies beyond them.
constexpr fixed16_t kNoSilhouetteBottom = INT32_MAX;
constexpr fixed16_t kNoSilhouetteTop = INT32_MIN;

// The state of the range being stored.
struct WallRange
{
	// The loop advances x itself, so ClaimPlanes, which reads x as the first column, must run
	// before it.
	int32_t x, stopx;
	fixed16_t scale, scalestep, scale2;
	int32_t width; // stop - start, at least 1: the divisor of every step
	fixed16_t offset;
	binangle_t centerangle;
	fixed16_t worldtop, worldbottom, worldhigh, worldlow;
	fixed16_t worldtopslope, worldbottomslope, worldhighslope, worldlowslope;
	int32_t toptexture, bottomtexture, midtexture;
	bool topbright, bottombright, midbright;
	bool topremap, bottomremap, midremap;
	bool maskedtexture, markfloor, markceiling, segtextured;
	fixed16_t toptexturemid, bottomtexturemid, midtexturemid, midtextureback;
	fixed16_t topslide, bottomslide, midslide, midbackslide;
	fixed16_t topfrac, topstep, bottomfrac, bottomstep;
	fixed16_t pixhigh, pixhighstep, pixlow, pixlowstep;
	uint8_t **walllights;
	int32_t maskedtexturecol; // openings handle, or CLIPROWS_NONE
	fixed16_t *maskedtextureheight;
	uint64_t backrows; // bit i: slot i takes rows for the planes behind
	bool floormarked, ceilingmarked;
	int32_t lightcount;
};

WallRange rw;
// The wall's light bands: the renderer's own storage, grown once and reused.
std::vector<seglight_t> seglights;

int32_t TextureUnits(int32_t texture)
{
	return textureheight[texture] >> FRACBITS;
}

// The side's texture, or the "TRANSER1" stand-in for one with holes (the
// texture itself when that is missing).
int32_t SolidTexture(int32_t texnum)
{
	const int32_t texture = R_GetTextureNum(texnum);
	// The range test comes first because textures is indexed by the number. Numbers outside the
	// table are passed back unchanged, and WallTexture turns them into 0.
	if (texture <= 0 || texture >= numtextures || !textures[texture]->holes)
		return texture;
	if (cht_debug & DBG_RENDER)
		yrvo::r_debug::add_texture_to_frame_list(texture);
	const int32_t transer = R_CheckTextureNumForName("TRANSER1");
	return transer > 0 ? transer : texture;
}

bool ValidTexture(int32_t texture)
{
	return texture > 0 && texture < numtextures;
}

// A solid wall texture with its brightmap and remap flags; 0 for none.
int32_t WallTexture(int32_t sidetexture, bool remapallowed, bool &bright, bool &remap)
{
	const int32_t texture = SolidTexture(sidetexture);
	// On this path bright and remap are left untouched; they are false already because
	// R_StoreWallRange clears rw for each range.
	if (!ValidTexture(texture))
		return 0;
	bright = R_TextureHasBrightmap(texture);
	remap = remapallowed && R_TextureCanRemap(texture);
	return texture;
}

// Growth of the draw segments: doubling; the indices stay valid.
void EnsureDrawSeg()
{
	if (ds_p < drawsegs.size())
		return;
	// Resizing moves the elements, so R_StoreWallRange calls this before it takes its reference to
	// drawsegs[ds_p].
	drawsegs.resize(drawsegs.empty() ? kFirstDrawSegs : drawsegs.size() * 2);
}

// At least needed free entries in openings; handles are indices, so earlier
// draw segments keep their rows across growth.
void EnsureOpenings(std::size_t needed)
{
	std::size_t capacity = openings.empty() ? kFirstOpenings : openings.size();
	// The subtraction is unsigned and relies on lastopening never passing the capacity. With 16384
	// entries, 16000 used and 800 needed, 384 are free, so the capacity doubles to 32768.
	while (capacity - lastopening < needed)
		capacity *= 2;
	if (capacity != openings.size())
		openings.resize(capacity);
}

// Rows for columns start..stop: a handle biased by -start.
int32_t TakeOpenings(int32_t start, int32_t stop)
{
	// The bias lets readers index by screen column. With lastopening 500 and columns 100 to 199
	// the handle is 400, column 100 is entry 500, and lastopening becomes 600. A small lastopening
	// gives a negative handle, so a sign test cannot tell whether rows exist.
	const int32_t handle = static_cast<int32_t>(lastopening) - start;
	lastopening += static_cast<std::size_t>(stop - start + 1);
	return handle;
}

fixed16_t SlopeSlide(const pslope_t *slope, binangle_t segangle)
{
	if (!slope)
		return 0;
	// This is the slope's height change for one unit along the seg: the full zdelta when the seg
	// runs in the slope's direction, about 0 when it runs across it.
	return FixedMul(slope->zdelta, finecosine[(segangle - slope->xydirection) >> ANGLETOFINESHIFT]);
}

bool HasSlope(const sector_t *s)
{
	return s && (s->f_slope || s->c_slope);
}

// Where the view ray of column x meets the seg's line (double precision).
vertex_t RayPoint(const seg_t *seg, int32_t x)
{
	// Seg and view ray are both written as a * x + b * y = c, in map units, and the crossing is
	// solved by determinants. The ray's normal is (-sin, cos) of the column's angle.
	const double a1 = static_cast<double>(seg->v2->y - seg->v1->y) / 65536.0;
	const double b1 = static_cast<double>(seg->v1->x - seg->v2->x) / 65536.0;
	const double c1 = a1 * seg->v1->x / 65536.0 + b1 * seg->v1->y / 65536.0;
	const binangle_t theta = viewangle + xtoviewangle[viewssnum & 3][x];
	const double a2 = -static_cast<double>(finesine[theta >> ANGLETOFINESHIFT]) / 65536.0;
	const double b2 = static_cast<double>(finecosine[theta >> ANGLETOFINESHIFT]) / 65536.0;
	const double c2 = a2 * viewx / 65536.0 + b2 * viewy / 65536.0;
	const double d = a1 * b2 - b1 * a2;
	vertex_t point{};
	// A ray parallel to the seg has no crossing, and the division below would fail, so the map
	// origin is returned.
	if (d == 0.0)
		return point;
	point.x = static_cast<fixed16_t>((b2 * c1 - b1 * c2) / d * 65536.0);
	point.y = static_cast<fixed16_t>((a1 * c2 - a2 * c1) / d * 65536.0);
	return point;
}

// The view's distance to the seg's line, exact in 64 bits for far views.
fixed16_t FarDistance(const seg_t *seg)
{
	const int64_t dx = static_cast<int64_t>(seg->v2->x) - seg->v1->x;
	const int64_t dy = static_cast<int64_t>(seg->v2->y) - seg->v1->y;
	// For a seg along an axis the distance is a plain coordinate difference, capped to what
	// fixed16_t can hold.
	if (dx == 0)
		return static_cast<fixed16_t>(
			std::min<int64_t>(std::llabs(static_cast<int64_t>(seg->v1->x) - viewx), INT32_MAX));
	if (dy == 0)
		return static_cast<fixed16_t>(
			std::min<int64_t>(std::llabs(static_cast<int64_t>(seg->v1->y) - viewy), INT32_MAX));
	// Each product has two fixed-point factors, so dividing by the fixed-point length gives a
	// fixed-point distance again.
	const int64_t num = dy * (static_cast<int64_t>(viewx) - seg->v1->x) +
		(static_cast<int64_t>(seg->v1->y) - viewy) * dx;
	// A seg of length 0 would otherwise divide by zero.
	const int64_t length = std::max<int64_t>(seg->length, 1);
	return static_cast<fixed16_t>(std::clamp<int64_t>(num / length, INT32_MIN, INT32_MAX));
}

fixed16_t FarOffset(const seg_t *seg)
{
	const int64_t dx = static_cast<int64_t>(seg->v2->x) - seg->v1->x;
	const int64_t dy = static_cast<int64_t>(seg->v2->y) - seg->v1->y;
	const int64_t num = (static_cast<int64_t>(viewx) - seg->v1->x) * dx -
		(static_cast<int64_t>(viewy) - seg->v1->y) * dy;
	const int64_t length = std::max<int64_t>(seg->length, 1);
	return static_cast<fixed16_t>(std::clamp<int64_t>(num / length, INT32_MIN, INT32_MAX));
}

binangle_t OffsetAngle(binangle_t normal, binangle_t angle1)
{
	// Unsigned angles wrap, so a difference above a half turn reads as negative and is negated:
	// normal 10 and angle1 30 degrees give 340, which becomes 20. The cap at 90 degrees keeps the
	// sine index in R_StoreWallRange from wrapping.
	binangle_t a = normal - angle1;
	if (static_cast<int32_t>(a) < 0)
		a = 0u - a;
	return std::min(a, ANGLE_90);
}

bool SameFloors(const sector_t *f, const sector_t *b)
{
	// A single difference is enough to make the floor worth marking. Both ends are compared, as
	// slopes may agree at one end and part at the other. While g_portal is set the answer is
	// false, so planes at a portal line are marked even between identical sectors. SetupTwoSided
	// must have set worldlow and worldlowslope first.
	return rw.worldlow == rw.worldbottom && rw.worldlowslope == rw.worldbottomslope && f->f_slope == b->f_slope &&
		f->floorpic == b->floorpic && f->lightlevel == b->lightlevel && f->floorxoffset == b->floorxoffset &&
		f->flooryoffset == b->flooryoffset && f->floorangle == b->floorangle &&
		(f->heightsec == -1 || b->floorpic == skyflatnum) && f->floorlightlevel == b->floorlightlevel &&
		f->floorlightabsolute == b->floorlightabsolute && f->floorlightsector == b->floorlightsector &&
		f->colormap == b->colormap && (f->ffloors == b->ffloors || Tag_Compare(&f->taglist, &b->taglist)) &&
		!g_portal && (!cv_debugfinishline.value || f->damagetype == b->damagetype);
}

bool SameCeilings(const sector_t *f, const sector_t *b)
{
	// The same rules as in SameFloors, applied to the ceiling, with worldhigh and worldhighslope
	// as the back sector's values.
	return rw.worldhigh == rw.worldtop && rw.worldhighslope == rw.worldtopslope && f->c_slope == b->c_slope &&
		f->ceilingpic == b->ceilingpic && f->lightlevel == b->lightlevel && f->ceilingxoffset == b->ceilingxoffset &&
		f->ceilingyoffset == b->ceilingyoffset && f->ceilingangle == b->ceilingangle &&
		(f->heightsec == -1 || b->ceilingpic == skyflatnum) && f->ceilinglightlevel == b->ceilinglightlevel &&
		f->ceilinglightabsolute == b->ceilinglightabsolute && f->ceilinglightsector == b->ceilinglightsector &&
		f->colormap == b->colormap && (f->ffloors == b->ffloors || Tag_Compare(&f->taglist, &b->taglist)) &&
		!g_portal && (!cv_debugfinishline.value || f->damagetype == b->damagetype);
}

// Silhouettes, marks, upper and lower textures of a two-sided line.
void SetupTwoSided(drawsegment_t &ds, const vertex_t &left, const vertex_t &right, bool remap)
{
	const sector_t *f = frontsector, *b = backsector;
	const side_t *side = curline->sidedef;
	const line_t *line = curline->linedef;
	// These heights are relative to the eye and still in full precision. The comparisons below
	// need them in the same unit as worldtop and worldbottom, which R_StoreWallRange shifts only
	// after this call.
	rw.worldhigh = P_GetZAt(b->c_slope, left.x, left.y, b->ceilingheight) - viewz;
	rw.worldlow = P_GetZAt(b->f_slope, left.x, left.y, b->floorheight) - viewz;
	rw.worldhighslope = P_GetZAt(b->c_slope, right.x, right.y, b->ceilingheight) - viewz;
	rw.worldlowslope = P_GetZAt(b->f_slope, right.x, right.y, b->floorheight) - viewz;

	const bool skyceilings = f->ceilingpic == skyflatnum && b->ceilingpic == skyflatnum;
	const bool skyfloors = f->floorpic == skyflatnum && b->floorpic == skyflatnum;

	ds.silhouette = SIL_NONE;
	// CLIPROWS_NONE tells FinishRange that it may still have to copy the clip rows; the
	// closed-door case below replaces it with constant rows.
	ds.sprtopclip = ds.sprbottomclip = CLIPROWS_NONE;
	if (!skyfloors)
	{
		// The back floor rises above the front floor at one end at least, so the step can hide the
		// lower part of things behind it. The front floor height is the limit only if that floor
		// is flat and the back floor is not above the eye; otherwise no limit applies.
		if (rw.worldlow > rw.worldbottom || rw.worldlowslope > rw.worldbottomslope)
		{
			ds.silhouette |= SIL_BOTTOM;
			if (P_GetSectorFloorZAt(b, viewx, viewy) > viewz)
				ds.bsilheight = kNoSilhouetteBottom;
			else
				ds.bsilheight = f->f_slope ? kNoSilhouetteBottom : f->floorheight;
		}
		else if (P_GetSectorFloorZAt(b, viewx, viewy) > viewz)
		{
			// Without a step, a back floor above the eye still hides what stands behind it.
			ds.silhouette |= SIL_BOTTOM;
			ds.bsilheight = kNoSilhouetteBottom;
		}
	}
	if (!skyceilings)
	{
		// Mirror of the floor case: a back ceiling lower than the front one at either end hides
		// the upper part of things behind.
		if (rw.worldhigh < rw.worldtop || rw.worldhighslope < rw.worldtopslope)
		{
			ds.silhouette |= SIL_TOP;
			if (P_GetSectorCeilingZAt(b, viewx, viewy) < viewz)
				ds.tsilheight = kNoSilhouetteTop;
			else
				ds.tsilheight = f->c_slope ? kNoSilhouetteTop : f->ceilingheight;
		}
		else if (P_GetSectorCeilingZAt(b, viewx, viewy) < viewz)
		{
			ds.silhouette |= SIL_TOP;
			ds.tsilheight = kNoSilhouetteTop;
		}
	}

	if (doorclosed)
	{
		// A closed door hides everything behind it, so constant clip rows do and no openings are
		// spent on it. Both planes are marked without comparing the sectors, except between two
		// skies.
		ds.sprbottomclip = CLIPROWS_NEGONE;
		ds.sprtopclip = CLIPROWS_SCREENHEIGHT;
		ds.bsilheight = kNoSilhouetteBottom;
		ds.tsilheight = kNoSilhouetteTop;
		ds.silhouette |= SIL_BOTH;
		rw.markceiling = !skyceilings;
		rw.markfloor = !skyfloors;
	}
	else
	{
		rw.markfloor = !skyfloors && !SameFloors(f, b);
		rw.markceiling = !skyceilings && (!SameCeilings(f, b) || (f->heightsec != -1 && b->ceilingpic != skyflatnum));
	}

	// An upper wall exists only where the back ceiling is lower than the front one at one end or
	// the other. Between two sky ceilings none is drawn.
	if (!skyceilings && (rw.worldhigh < rw.worldtop || rw.worldhighslope < rw.worldtopslope))
	{
		rw.toptexture = WallTexture(side->toptexture, remap, rw.topbright, rw.topremap);
		// Unpegged, the texture hangs from the front ceiling; pegged, its bottom edge sits on the
		// back ceiling. A 64-unit texture over a back ceiling of 128 starts at 192 and ends at
		// 128. ML_SKEWTD takes the sloped height at the left end and adds a slide that
		// RenderSegLoop applies per column.
		const bool unpegged = line->flags & ML_DONTPEGTOP;
		if (rw.toptexture && (line->flags & ML_SKEWTD))
		{
			rw.toptexturemid = unpegged ? rw.worldtop : textureheight[rw.toptexture] + rw.worldhigh;
			rw.topslide = SlopeSlide(unpegged ? f->c_slope : b->c_slope, curline->angle);
		}
		else if (rw.toptexture)
			rw.toptexturemid = unpegged ? f->ceilingheight - viewz
										: textureheight[rw.toptexture] + b->ceilingheight - viewz;
	}
	if (!skyfloors && (rw.worldlow > rw.worldbottom || rw.worldlowslope > rw.worldbottomslope))
	{
		rw.bottomtexture = WallTexture(side->bottomtexture, remap, rw.bottombright, rw.bottomremap);
		// Unpegged, the lower texture starts from the front floor, otherwise from the back floor,
		// which is the top of the step.
		const bool unpegged = line->flags & ML_DONTPEGBOTTOM;
		if (rw.bottomtexture && (line->flags & ML_SKEWTD))
		{
			rw.bottomtexturemid = unpegged ? rw.worldbottom : rw.worldlow;
			rw.bottomslide = SlopeSlide(unpegged ? f->f_slope : b->f_slope, curline->angle);
		}
		else if (rw.bottomtexture)
			rw.bottomtexturemid = (unpegged ? f->floorheight : b->floorheight) - viewz;
	}
	// The side's own offset is added last, since the branches above assign the middles and would
	// overwrite it.
	rw.toptexturemid += side->rowoffset;
	rw.bottomtexturemid += side->rowoffset;
}

// ------------------------------------------------------------ thick sides

bool RendersSides(const ffloor_t *rover)
{
	// A 3D floor whose norender equals the current leveltime is left out for this tic only; the
	// mark lapses when leveltime moves on.
	return (rover->fofflags & FOF_EXISTS) && (rover->fofflags & FOF_RENDERSIDES) && rover->norender != leveltime;
}

// A 3D floor's top and bottom at the range's two ends.
struct FofSpan
{
	fixed16_t topl, topr, botl, botr;
};

FofSpan SpanOf(const ffloor_t *rover, const vertex_t &left, const vertex_t &right)
{
	return {P_GetZAt(*rover->t_slope, left.x, left.y, *rover->topheight),
		P_GetZAt(*rover->t_slope, right.x, right.y, *rover->topheight),
		P_GetZAt(*rover->b_slope, left.x, left.y, *rover->bottomheight),
		P_GetZAt(*rover->b_slope, right.x, right.y, *rover->bottomheight)};
}

// The opening between the two sectors, as a span: top = the lower ceiling.
struct Opening
{
	FofSpan span;
	bool Overlaps(const FofSpan &f) const
	{
		// Touching counts as overlap, and each bound needs to hold at one end only, so a sloped 3D
		// floor that enters the opening partway along the wall is kept.
		return (f.topl >= span.botl || f.topr >= span.botr) && (f.botl <= span.topl || f.botr <= span.topr);
	}
};

// Whether cutter, a 3D floor of the other sector, hides candidate's side.
bool HidesSide(const ffloor_t *cutter, const ffloor_t *candidate, const FofSpan &c, const Opening &opening,
	const vertex_t &left, const vertex_t &right)
{
	if (!RendersSides(cutter))
		return false;
	// Which flag lets the cutter cut depends on the candidate. One with FOF_EXTRA needs
	// FOF_CUTEXTRA, and if the cutter has FOF_EXTRA too, both must agree on translucency and fog:
	// a translucent and an opaque one differ in the XOR, so neither hides the other. Candidates
	// without FOF_EXTRA need only FOF_CUTSOLIDS.
	const uint32_t k = cutter->fofflags;
	const bool qualifies = (candidate->fofflags & FOF_EXTRA)
		? (k & FOF_CUTEXTRA) && (!(k & FOF_EXTRA) || ((k ^ candidate->fofflags) & (FOF_TRANSLUCENT | FOF_FOG)) == 0)
		: (k & FOF_CUTSOLIDS) != 0;
	if (!qualifies)
		return false;
	const FofSpan h = SpanOf(cutter, left, right);
	// Unlike Overlaps, this asks for both ends. The cutter must reach the opening and cover the
	// candidate's whole span at each end; one that covers it partly leaves the full side to be
	// drawn.
	const bool across = h.topl >= opening.span.botl && h.topr >= opening.span.botr && h.botl <= opening.span.topl &&
		h.botr <= opening.span.topr;
	return across && h.topl >= c.topl && h.topr >= c.topr && h.botl <= c.botl && h.botr <= c.botr;
}

bool HiddenBy(const ffloor_t *others, const ffloor_t *candidate, const FofSpan &c, const Opening &opening,
	const vertex_t &left, const vertex_t &right)
{
	for (const ffloor_t *cutter = others; cutter; cutter = cutter->next)
		if (HidesSide(cutter, candidate, c, opening, left, right))
			return true;
	return false;
}

bool SameMaster(const ffloor_t *list, const ffloor_t *rover)
{
	for (; list; list = list->next)
		if (list->master == rover->master)
			return true;
	return false;
}

bool BackSideShows(const ffloor_t *rover)
{
	// FOF_INVERTSIDES alone means sides seen only from inside, so such a 3D floor in the back
	// sector shows nothing here, while FOF_ALLSIDES overrides that.
	return RendersSides(rover) && !((rover->fofflags & FOF_INVERTSIDES) && !(rover->fofflags & FOF_ALLSIDES));
}

bool FrontSideShows(const ffloor_t *rover)
{
	// The front sector's own 3D floors are seen from inside, which takes one of these two flags.
	return RendersSides(rover) && (rover->fofflags & (FOF_ALLSIDES | FOF_INVERTSIDES));
}

// The 3D floors whose sides show on this two-sided wall.
void CollectThickSides(drawsegment_t &ds, const vertex_t &left, const vertex_t &right)
{
	const sector_t *f = frontsector, *b = backsector;
	ds.numthicksides = 0;
	const auto add = [&](ffloor_t *rover) {
		// Sides past MAXFFLOORS are dropped silently, as the array in the draw segment has a fixed
		// size.
		if (ds.numthicksides < MAXFFLOORS)
			ds.thicksides[ds.numthicksides++] = rover;
	};
	const auto at = [](const sector_t *s, bool ceiling, const vertex_t &v) {
		return ceiling ? P_GetSectorCeilingZAt(s, v.x, v.y) : P_GetSectorFloorZAt(s, v.x, v.y);
	};
	if (f->ffloors && b->ffloors)
	{
		// The opening runs from the higher floor to the lower ceiling, taken separately at each
		// end. Floors 0 and 32 with ceilings 128 and 96 leave 32 to 96.
		const Opening opening{
			{std::min(at(f, true, left), at(b, true, left)), std::min(at(f, true, right), at(b, true, right)),
				std::max(at(f, false, left), at(b, false, left)), std::max(at(f, false, right), at(b, false, right))}};
		for (ffloor_t *rover = b->ffloors; rover; rover = rover->next)
		{
			const FofSpan c = SpanOf(rover, left, right);
			// A 3D floor made by the same master on the front side continues across the line, so
			// its side would lie inside the block and is skipped.
			if (BackSideShows(rover) && opening.Overlaps(c) && !SameMaster(f->ffloors, rover) &&
				!HiddenBy(f->ffloors, rover, c, opening, left, right))
				add(rover);
		}
		for (ffloor_t *rover = f->ffloors; rover; rover = rover->next)
		{
			const FofSpan c = SpanOf(rover, left, right);
			if (FrontSideShows(rover) && opening.Overlaps(c) && !HiddenBy(b->ffloors, rover, c, opening, left, right))
				add(rover);
		}
	}
	else if (f->ffloors)
	{
		for (ffloor_t *rover = f->ffloors; rover; rover = rover->next)
		{
			const FofSpan c = SpanOf(rover, left, right);
			// Only the front sector has 3D floors here, so the span must reach into the height
			// range of both sectors to count.
			const bool above = (c.topl > at(f, false, left) || c.topr > at(f, false, right)) &&
				(c.topl > at(b, false, left) || c.topr > at(b, false, right));
			const bool below = (c.botl < at(f, true, left) || c.botr < at(f, true, right)) &&
				(c.botl < at(b, true, left) || c.botr < at(b, true, right));
			if (FrontSideShows(rover) && above && below)
				add(rover);
		}
	}
	else if (b->ffloors)
	{
		for (ffloor_t *rover = b->ffloors; rover; rover = rover->next)
		{
			const FofSpan c = SpanOf(rover, left, right);
			// For the back sector's 3D floors only the front sector's height range is tested,
			// since the wall is seen from there.
			const bool above = c.topl > at(f, false, left) || c.topr > at(f, false, right);
			const bool below = c.botl < at(f, true, left) || c.botr < at(f, true, right);
			if (BackSideShows(rover) && above && below)
				add(rover);
		}
	}
}

// The masked middle texture of a two-sided line: its rows and middles.
void SetupMaskedMiddle(drawsegment_t &ds, int32_t midtexnum, int32_t start, int32_t stop)
{
	const sector_t *f = frontsector, *b = backsector;
	const line_t *line = curline->linedef;
	if (!ValidTexture(midtexnum))
		return;
	// Thick sides and the masked middle need the same texture column numbers, so they share one
	// row when thick sides have already taken it. That is why R_StoreWallRange collects the thick
	// sides first.
	ds.maskedtexturecol = rw.maskedtexturecol = ds.thicksidecol != CLIPROWS_NONE ? ds.thicksidecol
																				 : TakeOpenings(start, stop);
	rw.maskedtextureheight = ds.maskedtextureheight;
	const bool peg = (line->flags & ML_MIDPEG) != 0;
	// Polyobject segs and ML_NOSKEW lines use flat heights, the same for front and back and
	// without slides. The other cases keep separate front and back middles, and the column loop
	// picks one per column.
	if (curline->polyowner || (line->flags & ML_NOSKEW))
	{
		rw.midtexturemid = rw.midtextureback = peg ? std::max(f->floorheight, b->floorheight) - viewz
												   : std::min(f->ceilingheight, b->ceilingheight) - viewz;
		rw.midslide = rw.midbackslide = 0;
	}
	else if (peg)
	{
		rw.midtexturemid = rw.worldbottom;
		rw.midslide = SlopeSlide(f->f_slope, curline->angle);
		rw.midtextureback = rw.worldlow;
		rw.midbackslide = SlopeSlide(b->f_slope, curline->angle);
	}
	else
	{
		rw.midtexturemid = rw.worldtop;
		rw.midslide = SlopeSlide(f->c_slope, curline->angle);
		rw.midtextureback = rw.worldhigh;
		rw.midbackslide = SlopeSlide(b->c_slope, curline->angle);
	}
	rw.midtexturemid += curline->sidedef->rowoffset;
	rw.midtextureback += curline->sidedef->rowoffset;
	// This comes after the offsets so that nothing is left of the computed middles for the debug
	// line.
	if (R_IsDebugLine(curline))
		rw.midtexturemid = rw.midtextureback = rw.midslide = rw.midbackslide = 0;
	rw.maskedtexture = true;
}

void SetupOneSided(drawsegment_t &ds, bool remap)
{
	const sector_t *f = frontsector;
	const side_t *side = curline->sidedef;
	const line_t *line = curline->linedef;
	rw.midtexture = WallTexture(side->midtexture, remap, rw.midbright, rw.midremap);
	// Nothing is visible past a one-sided wall, so both planes are marked without comparing
	// sectors; R_StoreWallRange may still drop a mark for a plane facing away from the eye.
	rw.markceiling = rw.markfloor = true;
	const fixed16_t height = rw.midtexture ? textureheight[rw.midtexture] : 0;
	if (line->flags & ML_NOSKEW)
		rw.midtexturemid = (line->flags & ML_DONTPEGBOTTOM) ? height + f->floorheight - viewz
															: f->ceilingheight - viewz;
	else if (line->flags & ML_DONTPEGBOTTOM)
	{
		// Pegged at the bottom, the texture's lower edge meets the floor: its top is the floor
		// plus its height, and it slides with the floor's slope rather than the ceiling's.
		rw.midtexturemid = height + rw.worldbottom;
		rw.midslide = SlopeSlide(f->f_slope, curline->angle);
	}
	else
	{
		rw.midtexturemid = rw.worldtop;
		rw.midslide = SlopeSlide(f->c_slope, curline->angle);
	}
	rw.midtexturemid += side->rowoffset;
	ds.silhouette = SIL_BOTH;
	// The constant rows close the column for sprites, so FinishRange has nothing to copy.
	ds.sprtopclip = CLIPROWS_SCREENHEIGHT;
	ds.sprbottomclip = CLIPROWS_NEGONE;
	ds.bsilheight = kNoSilhouetteBottom;
	ds.tsilheight = kNoSilhouetteTop;
}

// The light bands of a front sector with a light list.
void SetupLightBands(const vertex_t &left, const vertex_t &right)
{
	rw.lightcount = 0;
	const sector_t *f = frontsector;
	if (!f->lightlist || f->numlights < 1 || !f->ffloors)
		return;
	const int32_t n = f->numlights;
	// The buffer grows but does not shrink here, so after a wall with many bands later walls need
	// no allocation. Entries beyond rw.lightcount are stale.
	if (seglights.size() < static_cast<std::size_t>(n))
		seglights.resize(static_cast<std::size_t>(n));
	const fixed16_t center = centeryfrac >> 4;
	for (int32_t i = 0; i < n; i++)
	{
		const lightlist_t &entry = f->lightlist[i];
		// The shift matches worldtop and worldbottom, which R_StoreWallRange has already reduced
		// by four bits before this call.
		const fixed16_t l = (P_GetZAt(entry.slope, left.x, left.y, entry.height) - viewz) >> 4;
		const fixed16_t r = (P_GetZAt(entry.slope, right.x, right.y, entry.height) - viewz) >> 4;
		if (i > 0)
		{
			// The first entry is kept untested. A later one is dropped when it is under the floor
			// at both ends. One above the ceiling at both ends stays only if it is the last or the
			// next entry is at or below the ceiling, because it then still lights the top of the
			// wall.
			const bool below = l >= rw.worldbottom || r >= rw.worldbottomslope;
			const bool last = i == n - 1;
			const bool above = l <= rw.worldtop || r <= rw.worldtopslope || last ||
				f->lightlist[i + 1].height <= f->ceilingheight;
			if (!below || !above)
				continue;
		}
		seglight_t &band = seglights[static_cast<std::size_t>(rw.lightcount++)];
		// The slot may hold a band of an earlier wall, and the fields set only for casters must
		// not survive from it.
		band = {};
		band.height = center - FixedMul(l, rw.scale);
		// center - band.height is the left product again, so this is (l * scale - r * scale2) /
		// width, the row change per column from the left end to the right.
		band.heightstep = (center - band.height - FixedMul(r, rw.scale2)) / rw.width;
		band.flags = static_cast<int32_t>(entry.flags);
		if (entry.caster && (entry.caster->fofflags & FOF_CUTSOLIDS))
		{
			const ffloor_t *caster = entry.caster;
			const fixed16_t bl = (P_GetZAt(*caster->b_slope, left.x, left.y, *caster->bottomheight) - viewz) >> 4;
			const fixed16_t br = (P_GetZAt(*caster->b_slope, right.x, right.y, *caster->bottomheight) - viewz) >> 4;
			band.botheight = center - FixedMul(bl, rw.scale);
			band.botheightstep = (center - band.botheight - FixedMul(br, rw.scale2)) / rw.width;
		}
		// Entries without their own light pointer use the sector's light level; a missing colormap
		// pointer means no extra colormap.
		band.lightlevel = entry.lightlevel ? *entry.lightlevel : f->lightlevel;
		band.extra_colormap = entry.extra_colormap ? *entry.extra_colormap : nullptr;
	}
}

void SetBackRows(int32_t i, fixed16_t back_pos, fixed16_t back_pos_slope, fixed16_t back_step)
{
	ffloorplane_t &slot = ffloor[i];
	slot.back_pos = back_pos;
	slot.back_pos_slope = back_pos_slope;
	slot.back_frac = (centeryfrac >> 4) - FixedMul(back_pos, rw.scale);
	slot.back_step = back_step;
	// Each slot has one bit in 64, so i must stay below 64. The column loop steps only slots whose
	// bit is set.
	rw.backrows |= uint64_t{1} << i;
}

// Rows of the 3D floors seen through the back opening, matched by order with
// the planes the walk stores for the subsector behind. They are written even
// when this subsector has no 3D floors of its own: they are the near edges
// that keep the planes behind the wall from reaching down (or up) over it.
void SetupBackFFloorRows(const vertex_t &left, const vertex_t &right)
{
	// The back sector's list is used when it has one, otherwise the front sector's, so that planes
	// continuing past the line still get an edge.
	const sector_t *owner = backsector && backsector->ffloors ? backsector : frontsector;
	if (!owner || !owner->ffloors)
		return;
	int32_t k = 0;
	const auto add = [&](fixed16_t hl, fixed16_t hr) {
		if (k >= MAXFFLOORS)
			return;
		const fixed16_t pos = (hl - viewz) >> 4, posslope = (hr - viewz) >> 4;
		// k grows only for planes that pass the tests, and bottoms go before tops. Slot k is meant
		// to be the k-th plane of the walk, so a changed test or order here would put edges on the
		// wrong planes.
		SetBackRows(k++, pos, posslope, (FixedMul(pos, rw.scale) - FixedMul(posslope, rw.scale2)) / rw.width);
	};
	// The back opening in world heights, at both ends.
	const fixed16_t high = rw.worldhigh + viewz, highslope = rw.worldhighslope + viewz;
	const fixed16_t low = rw.worldlow + viewz, lowslope = rw.worldlowslope + viewz;
	// Planes outside the back opening at both ends are skipped and take no slot. A plane on the
	// rim counts as within.
	const auto within = [&](fixed16_t hl, fixed16_t hr) {
		return (hl <= high || hr <= highslope) && (hl >= low || hr >= lowslope);
	};
	for (ffloor_t *rover = owner->ffloors; rover && k < MAXFFLOORS; rover = rover->next)
	{
		if (!(rover->fofflags & FOF_EXISTS) || (!(rover->fofflags & FOF_RENDERPLANES) && !cv_debugfinishline.value))
			continue;
		if (rover->norender == leveltime)
			continue;
		// A plane is normally seen from outside: the bottom from below, the top from above.
		// FOF_INVERTPLANES alone turns that round, and FOF_BOTHPLANES allows both. With neither
		// flag, a bottom at 64 is counted for an eye at 40 but not for one at 80.
		const uint32_t both = rover->fofflags & (FOF_BOTHPLANES | FOF_INVERTPLANES);
		const fixed16_t bl = P_GetZAt(*rover->b_slope, left.x, left.y, *rover->bottomheight);
		const fixed16_t br = P_GetZAt(*rover->b_slope, right.x, right.y, *rover->bottomheight);
		const fixed16_t bottomview = P_GetZAt(*rover->b_slope, viewx, viewy, *rover->bottomheight);
		if (within(bl, br) && ((bottomview > viewz && both != FOF_INVERTPLANES) || (bottomview < viewz && both != 0)))
			add(bl, br);
		const fixed16_t tl = P_GetZAt(*rover->t_slope, left.x, left.y, *rover->topheight);
		const fixed16_t tr = P_GetZAt(*rover->t_slope, right.x, right.y, *rover->topheight);
		const fixed16_t topview = P_GetZAt(*rover->t_slope, viewx, viewy, *rover->topheight);
		if (within(tl, tr) && ((topview < viewz && both != FOF_INVERTPLANES) || (topview > viewz && both != 0)))
			add(tl, tr);
	}
}

// On a polyobject's seg, the rows of its own top and bottom planes along the
// seg: the near faces leave them for the far faces drawn after them, which
// mark each plane between the two edges. Only the slots the walk stored for
// this polyobject take them; the others keep the rows meant for the planes
// behind.
void SetupPolyobjectRows()
{
	const polyobj_t *po = curline->polyowner;
	if (!po || !(po->flags & POF_RENDERPLANES))
		return;
	for (int32_t i = 0; i < numffloors; i++)
	{
		ffloorplane_t &slot = ffloor[i];
		if (slot.polyobj != po || !slot.plane)
			continue;
		// The planes are flat, so one position serves both ends and the step follows from the
		// scale step alone.
		const fixed16_t pos = (slot.height - viewz) >> 4;
		SetBackRows(i, pos, pos, FixedMul(-rw.scalestep, pos));
	}
}

bool SlotOfSeg(const ffloorplane_t &slot)
{
	// Slots of 3D floors apply to any seg, but a polyobject's slots only to that polyobject's own
	// segs.
	return !slot.polyobj || slot.polyobj == curline->polyowner;
}

// The light row (0-31) of a light level, with the seg's light offset.
int32_t WallLight(int32_t lightlevel, bool offset)
{
	// A level of 200 gives row 25. The seg's offset is added before R_AdjustLightLevel, and the
	// clamp comes last so that the result is a usable index into scalelight.
	int32_t l = lightlevel >> 3;
	if (offset && P_ApplyLightOffset(l, frontsector))
		l += curline->lightoffset;
	return std::clamp(R_AdjustLightLevel(l), 0, LIGHTLEVELS - 1);
}

// Marks rows first..last of column x in plane.
void MarkRows(visplane_t *plane, int32_t x, int32_t first, int32_t last)
{
	// An empty span must leave the column as it is. Otherwise the span is merged with what is
	// there: rows 10 to 20 added to 15 to 40 give 10 to 40.
	if (first > last)
		return;
	plane->top[x] = static_cast<uint16_t>(std::min<int32_t>(plane->top[x], first));
	plane->bottom[x] = static_cast<uint16_t>(std::max<int32_t>(plane->bottom[x], last));
}

void DrawWallColumn(drawcolumndata_t &dc, int32_t texture, int32_t column, bool bright, bool remap,
	fixed16_t texturemid, int32_t y1, int32_t y2)
{
	dc.y1 = y1;
	dc.y2 = y2;
	dc.midfrac = texturemid;
	dc.source = R_GetColumn(texture, column);
	dc.brightmap = bright ? R_GetBrightmapColumn(texture, column) : nullptr;
	// The drawer needs a length of at least 1, even for a texture less than one unit high.
	dc.sourcelength = dc.wrapheight = std::max(TextureUnits(texture), 1);
	// The offset is added to the shared dc and undone after the draw, because an upper and a lower
	// texture may both be drawn in one column and the second would otherwise start from shifted
	// tables.
	const std::ptrdiff_t encore = remap && encoremap ? 32 * 256 : 0;
	const uint8_t *colormap = dc.colormap, *fullbright = dc.fullbright;
	dc.colormap += encore;
	dc.fullbright += encore;
	// The kind chosen for the range, plain or with light bands, is kept; only the brightmap
	// variant changes with the texture.
	R_SetColumnFunc(static_cast<std::size_t>(colfunctype), dc.brightmap != nullptr);
	colfunc(&dc);
	dc.colormap = colormap;
	dc.fullbright = fullbright;
}

// Rows first..last of column x in the slot's plane; false when the slot
// shows nothing there (an empty polyobject column is cleared).
bool SlotRows(ffloorplane_t &slot, int32_t x, int32_t first, int32_t last)
{
	const bool fofslot = slot.polyobj == nullptr;
	// A 3D-floor slot accepts a single row, whereas a polyobject slot needs at least two. A 3D
	// floor's column is left untouched when empty, while a polyobject's is reset so that rows
	// stored by an earlier seg do not remain.
	if (fofslot ? last < first : last <= first)
	{
		if (!fofslot)
		{
			slot.plane->top[x] = PLANE_UNCOVERED_TOP;
			slot.plane->bottom[x] = 0;
		}
		return false;
	}
	slot.plane->top[x] = static_cast<uint16_t>(first);
	slot.plane->bottom[x] = static_cast<uint16_t>(last);
	return true;
}

// 3D-floor planes of column x; may close the column's floor or ceiling.
void MarkFFloorPlanes(int32_t x, int32_t &yl, int32_t &yh)
{
	if (firstseg >= 0)
		drawsegs[static_cast<std::size_t>(firstseg)].frontscale[x] = frontscale[x];
	for (int32_t i = 0; i < numffloors; i++)
	{
		ffloorplane_t &slot = ffloor[i];
		if (!SlotOfSeg(slot) || !slot.plane)
			continue;
		const bool fofslot = slot.polyobj == nullptr;
		// Only an opaque 3D-floor plane may hide what lies past it, and only with the cvar on and
		// away from polyobject segs.
		const bool closes = fofslot && cv_ffloorclip.value && slot.fof &&
			!(slot.fof->fofflags & (FOF_TRANSLUCENT | FOF_FOG)) && !curline->polyowner;
		if (slot.height < viewz)
		{
			// For a plane under the eye the rows run from the wall's edge down to the near edge in
			// floor_clip, limited by the open part of the column. A plane exactly at eye height is
			// edge-on and enters neither branch.
			const int32_t first = std::max<int32_t>(slot.front_frac >> HEIGHTBITS, ceilingclip[x]) + 1;
			const int32_t last = slot.floor_clip[x] < floorclip[x] ? slot.floor_clip[x] : floorclip[x] - 1;
			if (!SlotRows(slot, x, first, last))
				continue;
			// The plane reaches within two rows of the floor clip, so nothing useful is left below
			// it and it becomes the new floor edge. With floorclip 100 and plane rows 80 to 99,
			// floorclip becomes 80, yh is at most 80 and the floor plane's top moves to 99.
			// floormarked then keeps the column loop from restoring the clip, though a drawn lower
			// texture still sets it.
			if (closes && last >= floorclip[x] - 2)
			{
				rw.floormarked = true;
				const int16_t old = floorclip[x];
				floorclip[x] = static_cast<int16_t>(first);
				yh = std::min(yh, first);
				if (rw.markfloor && floorplane)
					floorplane->top[x] = static_cast<uint16_t>(old - 1);
				drawsegs[ds_p].silhouette |= SIL_BOTTOM;
				drawsegs[ds_p].bsilheight = kNoSilhouetteBottom;
			}
		}
		else if (slot.height > viewz)
		{
			// The ceiling side mirrors this: rows run from the near edge in ceiling_clip down to
			// the wall's edge.
			const int32_t last = std::min<int32_t>(slot.front_frac >> HEIGHTBITS, floorclip[x] - 1);
			const int32_t first = std::max<int32_t>(slot.ceiling_clip[x], ceilingclip[x]) + 1;
			if (!SlotRows(slot, x, first, last))
				continue;
			if (closes && first <= ceilingclip[x] + 2)
			{
				rw.ceilingmarked = true;
				const int16_t old = ceilingclip[x];
				ceilingclip[x] = static_cast<int16_t>(last);
				yl = std::max(yl, last);
				if (rw.markceiling && ceilingplane)
					ceilingplane->bottom[x] = static_cast<uint16_t>(old + 1);
				drawsegs[ds_p].silhouette |= SIL_TOP;
				drawsegs[ds_p].tsilheight = kNoSilhouetteTop;
			}
		}
	}
}

// The column loop over rw.x .. rw.stopx - 1.
void RenderSegLoop(bool ffloorslots)
{
	drawsegment_t &ds = drawsegs[ds_p];
	const int32_t view = viewssnum & 3;
	const fixed16_t lightscale = LightScaleFix();
	int32_t previous = -1;
	drawcolumndata_t dc{};
	R_SetHighlightColour(&dc);
	for (; rw.x < rw.stopx; rw.x++)
	{
		const int32_t x = rw.x;
		// The top edge rounds up and the bottom edge rounds down, so only rows wholly inside the
		// wall are drawn: edges at 10.25 and 20.75 give rows 11 to 20. The pixels outside belong
		// to the planes marked next.
		int32_t yl = (rw.topfrac + HEIGHTUNIT - 1) >> HEIGHTBITS;
		if (yl < ceilingclip[x] + 1)
			yl = ceilingclip[x] + 1;
		if (rw.markceiling && ceilingplane)
			MarkRows(ceilingplane, x, ceilingclip[x] + 1, std::min<int32_t>(yl, floorclip[x]) - 1);

		int32_t yh = rw.bottomfrac >> HEIGHTBITS;
		if (yh >= floorclip[x])
			yh = floorclip[x] - 1;
		if (rw.markfloor && floorplane)
			MarkRows(floorplane, x, std::max<int32_t>(yh, ceilingclip[x]) + 1, floorclip[x] - 1);

		rw.floormarked = rw.ceilingmarked = false;
		// This must follow the marking above, because it may move yl, yh and the clip rows that
		// the marking reads.
		if (ffloorslots)
			MarkFFloorPlanes(x, yl, yh);

		int32_t texturecolumn = 0;
		if (rw.segtextured)
		{
			const int32_t angle = static_cast<int32_t>(
				((rw.centerangle + xtoviewangle[view][x]) >> ANGLETOFINESHIFT) & 4095);
			// The texture column comes from the angle between the wall's normal and this column's
			// ray, which stays exact in perspective where a linear step would not.
			const fixed16_t column = rw.offset - FixedMul(finetangent[angle], rw_distance);
			// Sloped anchors move by the distance travelled along the wall since the last column.
			// The first column has no predecessor and uses the left-end values as they are.
			if (previous != -1)
			{
				const fixed16_t d = previous - column;
				rw.bottomtexturemid += FixedMul(rw.bottomslide, d);
				rw.midtexturemid += FixedMul(rw.midslide, d);
				rw.toptexturemid += FixedMul(rw.topslide, d);
				rw.midtextureback += FixedMul(rw.midbackslide, d);
			}
			previous = column;
			texturecolumn = column >> FRACBITS;

			const int32_t index = WallLightIndex(rw.scale, lightscale);
			dc.colormap = InColormap(rw.walllights[index], frontsector->colormap);
			dc.fullbright = colormaps;
			// The step is the reciprocal of the scale in 16.16: a scale of 65536 gives 65535,
			// about one texel per row, and 131072 gives about half. The lower bound of 1 guards
			// the division.
			dc.step = static_cast<fixed16_t>(0xFFFFFFFFu / static_cast<uint32_t>(std::max(rw.scale, 1)));
			for (int32_t i = 0; i < rw.lightcount; i++)
			{
				seglight_t &band = seglights[static_cast<std::size_t>(i)];
				int32_t l = band.lightlevel >> 3;
				// The seg's light offset is skipped for bands with their own colormap.
				if (!band.extra_colormap && P_ApplyLightOffset(l, frontsector))
					l += curline->lightoffset;
				l = std::clamp(R_AdjustLightLevel(l), 0, LIGHTLEVELS - 1);
				band.rcolormap = InColormap(scalelight[l][index], band.extra_colormap);
			}
			dc.lights = seglights.data();
			dc.lightcount = rw.lightcount;
		}

		frontscale[x] = rw.scale;
		// These are the clip rows just outside the wall span, limited to -1 and viewheight: yh =
		// 20 gives 21, yl = 11 gives 10.
		const int16_t floorcand = static_cast<int16_t>(yh >= viewheight ? viewheight : yh < -1 ? -1 : yh + 1);
		const int16_t ceilingcand = static_cast<int16_t>(yl < 0 ? -1 : yl > viewheight ? viewheight : yl - 1);
		if (g_portal)
		{
			const int32_t k = x - g_portal->start;
			// The range may be wider than the window. The upper bound includes end - start, the
			// spare entry NewPortal allocates.
			if (k >= 0 && k <= g_portal->end - g_portal->start)
			{
				g_portal->frontscale[k] = rw.scale;
				g_portal->ceilingclip[k] = ceilingcand;
				g_portal->floorclip[k] = floorcand;
			}
		}
		dc.x = x;

		if (rw.midtexture)
		{
			// No wall row is visible here, so the clips are narrowed to the wall's edges instead
			// of being closed.
			if (yh < 0 || yh < yl || yl >= viewheight)
			{
				if (rw.markceiling && !rw.ceilingmarked)
					ceilingclip[x] = ceilingcand;
				if (rw.markfloor && !rw.floormarked)
					floorclip[x] = floorcand;
			}
			else
			{
				DrawWallColumn(dc, rw.midtexture, texturecolumn, rw.midbright, rw.midremap, rw.midtexturemid, yl, yh);
				// A solid wall closes the column, unless a 3D-floor plane has already set a nearer
				// clip in it.
				if (!rw.ceilingmarked)
					ceilingclip[x] = static_cast<int16_t>(viewheight);
				if (!rw.floormarked)
					floorclip[x] = -1;
			}
		}
		else
		{
			if (rw.toptexture)
			{
				int32_t mid = rw.pixhigh >> HEIGHTBITS;
				// The edge advances before any clipping, so columns where the texture is hidden do
				// not put later ones out of step.
				rw.pixhigh += rw.pixhighstep;
				if (mid >= floorclip[x])
					mid = floorclip[x] - 1;
				if (mid >= yl)
				{
					if (yl >= viewheight)
					{
						if (!rw.ceilingmarked)
							ceilingclip[x] = static_cast<int16_t>(viewheight);
					}
					else if (mid < 0)
					{
						if (!rw.ceilingmarked)
							ceilingclip[x] = -1;
					}
					else
					{
						DrawWallColumn(dc, rw.toptexture, texturecolumn, rw.topbright, rw.topremap, rw.toptexturemid,
							yl, mid);
						// Whatever lies behind may only be seen below the upper wall, so the clip
						// follows its last drawn row, even if a 3D-floor plane moved it before.
						ceilingclip[x] = static_cast<int16_t>(mid);
					}
				}
				else if (!rw.ceilingmarked)
					ceilingclip[x] = ceilingcand;
			}
			else if (rw.markceiling && !rw.ceilingmarked)
				ceilingclip[x] = ceilingcand;

			if (rw.bottomtexture)
			{
				// Rounds up like yl, since this is a top edge. It is tested against the ceiling
				// clip just updated by the upper texture, so the two textures cannot overlap.
				int32_t mid = (rw.pixlow + HEIGHTUNIT - 1) >> HEIGHTBITS;
				rw.pixlow += rw.pixlowstep;
				if (mid <= ceilingclip[x])
					mid = ceilingclip[x] + 1;
				if (mid <= yh)
				{
					if (yh < 0)
					{
						if (!rw.floormarked)
							floorclip[x] = -1;
					}
					else if (mid < viewheight)
					{
						DrawWallColumn(dc, rw.bottomtexture, texturecolumn, rw.bottombright, rw.bottomremap,
							rw.bottomtexturemid, mid, yh);
						floorclip[x] = static_cast<int16_t>(mid);
					}
					else if (!rw.floormarked)
						floorclip[x] = static_cast<int16_t>(viewheight);
				}
				else if (!rw.floormarked)
					floorclip[x] = floorcand;
			}
			else if (rw.markfloor && !rw.floormarked)
				floorclip[x] = floorcand;
		}

		if (rw.maskedtexture || ds.numthicksides)
		{
			const int32_t columns = ds.thicksidecol != CLIPROWS_NONE ? ds.thicksidecol : rw.maskedtexturecol;
			// The masked pass and the thick sides are drawn later and read the texture column back
			// through this handle.
			if (columns != CLIPROWS_NONE)
				openings[static_cast<std::size_t>(columns + x)] = static_cast<int16_t>(texturecolumn);
			// Of the front and back middles, the higher one counts for a bottom-pegged texture and
			// the lower one for a hanging one, decided per column because slopes may cross along
			// the wall.
			if (rw.maskedtextureheight)
				rw.maskedtextureheight[x] = (curline->linedef->flags & ML_MIDPEG)
					? std::max(rw.midtexturemid, rw.midtextureback)
					: std::min(rw.midtexturemid, rw.midtextureback);
		}

		for (int32_t i = 0; i < rw.lightcount; i++)
		{
			seglight_t &band = seglights[static_cast<std::size_t>(i)];
			band.height += band.heightstep;
			if (band.flags & FOF_CUTSOLIDS)
				band.botheight += band.botheightstep;
		}
		for (int32_t i = 0; i < numffloors; i++)
			if (SlotOfSeg(ffloor[i]))
				ffloor[i].front_frac += ffloor[i].front_step;
		// The slots given rows: the planes behind, matched by order, and the
		// seg's own polyobject's planes.
		for (uint64_t rows = rw.backrows; rows; rows &= rows - 1)
		{
			// Walks the set bits from the lowest up, clearing each in turn: backrows 1010 in
			// binary visits slots 1 and 3.
			ffloorplane_t &slot = ffloor[std::countr_zero(rows)];
			const int32_t row = slot.back_frac >> HEIGHTBITS;
			// Both clips get the same row, as a plane is either below or above the eye and uses
			// only one of them. The clamp keeps steep values from wrapping in 16 bits.
			slot.floor_clip[x] = slot.ceiling_clip[x] = static_cast<int16_t>(std::clamp(row, -32768, 32767));
			slot.back_frac += slot.back_step;
		}
		rw.scale += rw.scalestep;
		rw.topfrac += rw.topstep;
		rw.bottomfrac += rw.bottomstep;
	}
}

// After the loop: sprite clip rows and silhouettes.
void FinishRange(drawsegment_t &ds, int32_t start, int32_t stop, bool hasmiddle)
{
	R_SetColumnFunc(COLKIND_BASE, false);
	// The main view stores 0 and the pass at depth 1 stores 2, so the value 1 does not occur.
	ds.portalpass = portalrender > 0 ? static_cast<uint8_t>(portalrender + 1) : 0;
	const std::size_t count = static_cast<std::size_t>(stop - start + 1);
	const bool masked = rw.maskedtexture || ds.numthicksides > 0;
	// Masked textures and thick sides need clip rows even when the line has no silhouette. The
	// current clip arrays are copied because later walls will go on narrowing them.
	if (((ds.silhouette & SIL_TOP) || masked) && ds.sprtopclip == CLIPROWS_NONE)
	{
		std::copy_n(ceilingclip + start, count, openings.begin() + static_cast<std::ptrdiff_t>(lastopening));
		ds.sprtopclip = TakeOpenings(start, stop);
	}
	if (((ds.silhouette & SIL_BOTTOM) || masked) && ds.sprbottomclip == CLIPROWS_NONE)
	{
		std::copy_n(floorclip + start, count, openings.begin() + static_cast<std::ptrdiff_t>(lastopening));
		ds.sprbottomclip = TakeOpenings(start, stop);
	}
	if (rw.maskedtexture && !(ds.silhouette & SIL_TOP))
	{
		// A masked middle has to take part in sprite clipping although the line itself hides
		// nothing.
		ds.silhouette |= SIL_TOP;
		ds.tsilheight = hasmiddle ? kNoSilhouetteTop : INT32_MAX;
	}
	if (rw.maskedtexture && !(ds.silhouette & SIL_BOTTOM))
	{
		ds.silhouette |= SIL_BOTTOM;
		ds.bsilheight = hasmiddle ? kNoSilhouetteBottom : INT32_MIN;
	}
}

// The plane claims and the 3D-floor planes of the range.
void ClaimPlanes(drawsegment_t &ds, bool ffloorslots)
{
	if (rw.markceiling)
	{
		// A polyobject's seg claims the ceiling only if it has an upper texture, and the floor
		// only with a lower one. Clearing the mark also stops the loop from touching the plane.
		if (ceilingplane && !(curline->polyowner && !rw.toptexture))
			ceilingplane = R_CheckPlane(ceilingplane, rw.x, rw.stopx - 1);
		else
			rw.markceiling = false;
	}
	if (rw.markfloor)
	{
		if (floorplane && !(curline->polyowner && !rw.bottomtexture))
			floorplane = R_CheckPlane(floorplane, rw.x, rw.stopx - 1);
		else
			rw.markfloor = false;
	}
	ds.numffloorplanes = 0;
	if (!ffloorslots)
		return;
	// The first range of the subsector claims the 3D-floor planes and records them in its draw
	// segment. Later ranges only widen those same planes, so the recorded pointers stay in use.
	if (firstseg < 0)
	{
		for (int32_t i = 0; i < numffloors; i++)
		{
			if (ffloor[i].polyobj && ffloor[i].polyobj == curline->polyowner)
				continue;
			if (ffloor[i].plane && !ffloor[i].polyobj)
				ffloor[i].plane = R_CheckPlane(ffloor[i].plane, rw.x, rw.stopx - 1);
			ds.ffloorplanes[ds.numffloorplanes++] = ffloor[i].plane;
		}
		firstseg = static_cast<std::ptrdiff_t>(ds_p);
	}
	else
		for (int32_t i = 0; i < numffloors; i++)
			if (ffloor[i].plane && !ffloor[i].polyobj)
				R_ExpandPlane(ffloor[i].plane, rw.x, rw.stopx - 1);
	for (int32_t i = 0; i < numffloors; i++)
		if (ffloor[i].plane && ffloor[i].polyobj && ffloor[i].polyobj == curline->polyowner)
		{
			// A polyobject's planes are widened by hand, since their columns are written by
			// SlotRows as its own segs are drawn.
			ffloor[i].plane->minx = std::min(ffloor[i].plane->minx, rw.x);
			ffloor[i].plane->maxx = std::max(ffloor[i].plane->maxx, rw.stopx - 1);
		}
}

} // namespace

int16_t R_ClipRowAt(int32_t handle, int32_t x)
{
	// The constant handles must be tested before indexing, because they do not refer to entries in
	// openings.
	if (handle == CLIPROWS_NEGONE)
		return -1;
	if (handle == CLIPROWS_SCREENHEIGHT)
		return static_cast<int16_t>(viewheight);
	if (handle == CLIPROWS_NONE)
		return 0;
	return openings[static_cast<std::size_t>(handle + x)];
}

void R_StoreWallRange(int32_t start, int32_t stop)
{
	const line_t *line = curline->linedef;
	const side_t *side = curline->sidedef;
	const bool twosided = backsector != nullptr;
	int32_t midtexnum = 0;
	if (twosided)
	{
		midtexnum = R_GetTextureNum(side->midtexture);
		if (R_IsDebugLine(curline) && g_texturenum_dbgline > 0)
			midtexnum = g_texturenum_dbgline;
	}
	const bool remap = encoremap && !(line->flags & ML_TFERLINE);
	R_CheckDebugHighlight(DEBUGRENDER_WALLS);
	R_SetColumnFunc(COLKIND_BASE, false);

	EnsureDrawSeg();
	drawsegment_t &ds = drawsegs[ds_p];

	rw_normalangle = curline->angle + ANGLE_90;
	const binangle_t offsetangle = OffsetAngle(rw_normalangle, rw_angle1);
	const fixed16_t hyp = R_PointToDist(curline->v1->x, curline->v1->y);
	// The ray length times the cosine of the offset angle is the distance square to the wall.
	// R_PointToDist saturates at INT32_MAX for far vertices, and the 64-bit path replaces it then.
	rw_distance = hyp == INT32_MAX ? FarDistance(curline)
								   : FixedMul(hyp, finesine[(ANGLE_90 - offsetangle) >> ANGLETOFINESHIFT]);

	// Flags, slides and middles of the previous wall must not carry over; the setup functions
	// assign only what applies to this one.
	rw = {};
	rw.x = start;
	rw.stopx = stop + 1;
	rw.maskedtexturecol = CLIPROWS_NONE;
	ds.curline = curline;
	ds.x1 = start;
	ds.x2 = stop;
	// Reserved once, so that TakeOpenings needs no check. At most three rows are used: one shared
	// by thick sides and masked middle, and the two sprite clips.
	EnsureOpenings(4 * static_cast<std::size_t>(stop - start + 1));

	const int32_t view = viewssnum & 3;
	ds.scale1 = rw.scale = R_ScaleFromGlobalAngle(viewangle + xtoviewangle[view][start]);
	if (stop > start)
	{
		ds.scale2 = R_ScaleFromGlobalAngle(viewangle + xtoviewangle[view][stop]);
		// Scale changes linearly across the screen, so two exact ends and a step are enough. A
		// range of one column has no step and would divide by zero.
		ds.scalestep = rw.scalestep = (ds.scale2 - rw.scale) / (stop - start);
	}
	else
	{
		ds.scale2 = ds.scale1;
		ds.scalestep = rw.scalestep = 0;
	}
	rw.scale2 = ds.scale2;
	rw.width = std::max(stop - start, 1);

	// End points matter only where heights vary along the wall or 3D floors are compared; for
	// other walls the ray crossings are spared.
	if (HasSlope(frontsector) || HasSlope(backsector) || frontsector->ffloors || (backsector && backsector->ffloors))
	{
		ds.leftpos = RayPoint(curline, start);
		ds.rightpos = RayPoint(curline, stop);
	}
	else
		ds.leftpos = ds.rightpos = vertex_t{};
	const vertex_t left = ds.leftpos, right = ds.rightpos;

	const sector_t *f = frontsector;
	rw.worldtop = P_GetZAt(f->c_slope, left.x, left.y, f->ceilingheight) - viewz;
	rw.worldbottom = P_GetZAt(f->f_slope, left.x, left.y, f->floorheight) - viewz;
	rw.worldtopslope = P_GetZAt(f->c_slope, right.x, right.y, f->ceilingheight) - viewz;
	rw.worldbottomslope = P_GetZAt(f->f_slope, right.x, right.y, f->floorheight) - viewz;
	for (int32_t i = 0; i < numffloors; i++)
		if (SlotOfSeg(ffloor[i]))
		{
			ffloor[i].front_pos = P_GetZAt(ffloor[i].slope, left.x, left.y, ffloor[i].height) - viewz;
			ffloor[i].front_pos_slope = P_GetZAt(ffloor[i].slope, right.x, right.y, ffloor[i].height) - viewz;
		}

	ds.maskedtexturecol = ds.thicksidecol = CLIPROWS_NONE;
	ds.numthicksides = 0;
	ds.tsilheight = 0;
	ds.bsilheight = 0;
	std::fill(std::begin(ds.thicksides), std::end(ds.thicksides), nullptr);

	if (twosided)
	{
		SetupTwoSided(ds, left, right, remap);
		CollectThickSides(ds, left, right);
		// Must come before SetupMaskedMiddle, which reuses this row if it exists.
		if (ds.numthicksides > 0)
			ds.thicksidecol = TakeOpenings(start, stop);
		if (midtexnum)
			SetupMaskedMiddle(ds, midtexnum, start, stop);
	}
	else
		SetupOneSided(ds, remap);

	rw.segtextured = rw.midtexture || rw.toptexture || rw.bottomtexture || rw.maskedtexture || ds.numthicksides;
	if (rw.segtextured)
	{
		fixed16_t distance = hyp == INT32_MAX ? FarOffset(curline)
											  : FixedMul(hyp, finesine[offsetangle >> ANGLETOFINESHIFT]);
		// The sine gives only the length along the wall; this test decides on which side of the
		// normal the first vertex lies.
		if (static_cast<int32_t>(rw_normalangle - rw_angle1) >= 0)
			distance = -distance;
		rw.offset = curline->offset + side->textureoffset + distance;
		rw.centerangle = ANGLE_90 + viewangle - rw_normalangle;
		rw.walllights = scalelight[WallLight(f->lightlevel, true)];
	}

	if (f->heightsec == -1)
	{
		// A floor at or above the eye shows no surface from here, and the same goes for a ceiling
		// at or below it. Sky planes keep their marks, as do sectors with a heightsec.
		if (f->floorpic != skyflatnum && P_GetSectorFloorZAt(f, viewx, viewy) >= viewz)
			rw.markfloor = false;
		if (f->ceilingpic != skyflatnum && P_GetSectorCeilingZAt(f, viewx, viewy) <= viewz)
			rw.markceiling = false;
	}

	const fixed16_t center = centeryfrac >> 4;
	// From here on these four have 12 fraction bits. The setup functions above compared them in
	// full precision, so the shift must not move up.
	rw.worldtop >>= 4;
	rw.worldbottom >>= 4;
	rw.worldtopslope >>= 4;
	rw.worldbottomslope >>= 4;
	const bool horizon = line->special == kHorizonSpecial;
	if (horizon)
	{
		// The horizon line has no wall height: with center at row 100 exactly, yl becomes 101 and
		// yh 100, so no wall row is drawn and ceiling and floor meet without a gap.
		rw.topstep = rw.bottomstep = 0;
		rw.bottomfrac = center;
		rw.topfrac = center + 1;
	}
	else
	{
		rw.topfrac = center - FixedMul(rw.worldtop, rw.scale);
		rw.topstep = -FixedMul(rw.scalestep, rw.worldtop);
		rw.bottomfrac = center - FixedMul(rw.worldbottom, rw.scale);
		rw.bottomstep = -FixedMul(rw.scalestep, rw.worldbottom);
		// On a slope both height and scale change along the wall, so the step is taken between the
		// exact rows of the two ends. The simpler product above fits only a constant height.
		if (f->c_slope)
			rw.topstep = (FixedMul(rw.worldtop, rw.scale) - FixedMul(rw.worldtopslope, rw.scale2)) / rw.width;
		if (f->f_slope)
			rw.bottomstep = (FixedMul(rw.worldbottom, rw.scale) - FixedMul(rw.worldbottomslope, rw.scale2)) / rw.width;
	}

	SetupLightBands(left, right);
	// Selected before the loop because DrawWallColumn keeps the current column kind.
	if (rw.lightcount > 0)
		R_SetColumnFunc(COLKIND_SHADOWED, false);

	for (int32_t i = 0; i < numffloors; i++)
	{
		ffloorplane_t &slot = ffloor[i];
		slot.front_pos >>= 4;
		slot.front_pos_slope >>= 4;
		if (horizon)
		{
			slot.front_frac = center;
			slot.front_step = 0;
		}
		else
		{
			slot.front_frac = center - FixedMul(slot.front_pos, rw.scale);
			slot.front_step = (FixedMul(slot.front_pos, rw.scale) - FixedMul(slot.front_pos_slope, rw.scale2)) /
				rw.width;
		}
	}

	if (twosided)
	{
		SetupBackFFloorRows(left, right); // reads the back opening in whole world heights
		SetupPolyobjectRows();
		// The back heights lose their four bits only here, after the last reader that adds viewz
		// back to them.
		rw.worldhigh >>= 4;
		rw.worldlow >>= 4;
		rw.worldhighslope >>= 4;
		rw.worldlowslope >>= 4;
		if (rw.toptexture)
		{
			rw.pixhigh = center - FixedMul(rw.worldhigh, rw.scale);
			rw.pixhighstep = (FixedMul(rw.worldhigh, rw.scale) - FixedMul(rw.worldhighslope, rw.scale2)) / rw.width;
			const fixed16_t endrow = rw.pixhigh + rw.pixhighstep * (stop - start);
			// The upper edge is at or past the last row at both ends, so the upper wall fills the
			// view to the bottom and hides what is behind it.
			if ((std::min(rw.pixhigh, endrow) >> HEIGHTBITS) >= viewheight - 1)
				g_walloffscreen = true;
		}
		if (rw.bottomtexture)
		{
			rw.pixlow = center - FixedMul(rw.worldlow, rw.scale);
			rw.pixlowstep = (FixedMul(rw.worldlow, rw.scale) - FixedMul(rw.worldlowslope, rw.scale2)) / rw.width;
			const fixed16_t endrow = rw.pixlow + rw.pixlowstep * (stop - start);
			// The same for a lower wall whose top edge is in row 0 or above at both ends.
			if ((std::max(rw.pixlow, endrow) >> HEIGHTBITS) < 1)
				g_walloffscreen = true;
		}
	}

	const bool ffloorslots = numffloors > 0;
	ClaimPlanes(ds, ffloorslots);
	RenderSegLoop(ffloorslots);
	FinishRange(ds, start, stop, midtexnum != 0);
	// Advanced only now, since the loop and ClaimPlanes address the current segment through ds_p.
	ds_p++;
	g_renderstats.drawsegs++;
}

void R_ResetSegs()
{
	drawsegs.clear();
	// clear alone keeps the capacity, so this asks for the memory to be returned as well; the
	// Ensure functions start again from their first sizes.
	drawsegs.shrink_to_fit();
	ds_p = curdrawsegs = 0;
	firstseg = -1;
	openings.clear();
	openings.shrink_to_fit();
	lastopening = 0;
	seglights.clear();
	seglights.shrink_to_fit();
	R_ResetMaskedLights();
	g_walloffscreen = false;
	// The last wall's range points into the light tables and the openings.
	rw = {};
}
