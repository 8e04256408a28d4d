// 2D drawing calls and the picture drawer.

#include "screen/v_video.h"

#include <algorithm>
#include <iterator>

#include "core/z_zone.h"
#include "game/g_game.h"
#include "render/r_fps.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "sdl/i_video.h"

// Turns picture positions in 320 by 200 base units into screen pixels and records them as quads
// through a hook, or passes the plain call to the legacy renderer's hook under OpenGL.
// V_StartPatchRun works out once what the flags settle, such as scale, snap move, blend and alpha,
// and V_DrawPatchInRun reuses that for picture after picture. The clip rectangle is file state
// read at each draw, so it may change within a run. The scales from V_Recalc feed all of this and
// must be current before a run starts. In this table the first three hooks have working defaults
// and are called untested, while the null ones need a test first.
constinit v_hooks_t v_hooks = {
	[] { return int32_t{10}; },
	[] { return FRACUNIT; },
	[](fixed16_t) { return fixed16_t{0}; },
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
	nullptr,
};

uint8_t *screens[5];

void V_Init()
{
	// The planes lie back to back, so screenbuf must hold five of them. With a pitch of 320 and a
	// height of 200 a plane is 64000 bytes and screens[4] starts at byte 256000.
	const std::size_t plane = vid.pitch * static_cast<std::size_t>(vid.height);
	for (int i = 0; i < 5; i++)
		screens[i] = vid.screenbuf ? vid.screenbuf + i * plane : nullptr;
	// A separate frame buffer replaces plane 0 alone; planes 1 to 4 still point into screenbuf.
	if (vid.framebuf)
		screens[0] = vid.framebuf;
}

void V_ResetScreens()
{
	// Forgets the pointers without freeing what they point to. V_DrawBlock and the screen effects
	// test for null planes and then draw nothing.
	std::fill(std::begin(screens), std::end(screens), nullptr);
}

void V_Recalc()
{
	// Whole-pixel scale, the smaller of both directions so that 320 by 200 fits: 1920 by 1080
	// gives min(6, 5) = 5. A screen below 320 by 200 gives 0.
	vid.dupx = vid.dupy = std::min(vid.width / 320, vid.height / 200);
	// The same fit with its fraction kept: 1920 by 1080 gives min(6.0, 5.4) = 5.4.
	vid.fscalex = vid.fscaley = std::min(FixedDiv2(vid.width << FRACBITS, 320 << FRACBITS),
		FixedDiv2(vid.height << FRACBITS, 200 << FRACBITS));
	// The added 1 keeps the reduced scales from reaching 0. For dupx 5 the small scale is 5 / 3 +
	// 1 = 2 and the medium one 5 / 2 + 1 = 3.
	vid.smallscalex = vid.smallscaley = static_cast<uint8_t>(vid.dupx / 3 + 1);
	vid.medscalex = vid.medscaley = static_cast<uint8_t>(vid.dupx / 2 + 1);
	vid.fsmallscalex = vid.fsmallscaley = vid.smallscalex << FRACBITS;
	vid.fmedscalex = vid.fmedscaley = vid.medscalex << FRACBITS;
}

// ---------------------------------------------------------------- translucency and placement

namespace
{

// Both tables are indexed by HUD opacity, 0 to 10, and give a transparency level, where 0 is solid
// and 10 invisible. At full opacity the first gives 5; the second is already solid from opacity 5
// upward.
constexpr int32_t hudminusalpha[11] = {10, 9, 9, 8, 8, 7, 7, 6, 6, 5, 5};
constexpr int32_t hudplusalpha[11] = {10, 8, 6, 4, 2, 0, 0, 0, 0, 0, 0};

// The whole-pixel scale pair the flags pick: the smaller of the two.
int32_t PatchScale(uint32_t flags)
{
	switch (flags & V_SCALEPATCHMASK)
	{
	case V_NOSCALEPATCH: return 1;
	case V_SMALLSCALEPATCH: return std::min(vid.smallscalex, vid.smallscaley);
	case V_MEDSCALEPATCH: return std::min(vid.medscalex, vid.medscaley);
	default: return std::min(vid.dupx, vid.dupy);
	}
}

// The pixels of a slide-in offset: half the usable size times what is left to fade in.
int32_t SlideOffset(int32_t usable, fixed16_t fadein)
{
	// With usable 320 and fadein at one half this is 160 × 0.5 = 80 pixels. The first product fits
	// 32 bits while usable stays below 65536.
	return FixedMul(usable * (FRACUNIT / 2), FRACUNIT - fadein) / FRACUNIT;
}

} // namespace

int32_t V_GetHUDTranslucency(uint32_t flags)
{
	int32_t level;
	// A sliding element stays fully opaque because its fade-in is shown as movement by
	// V_AdjustXYWithSnap. In split screen the opacity follows the fade instead: a fadein of one
	// half gives 5.
	if (flags & V_SLIDEIN)
		level = 10;
	else if (flags & V_SPLITSCREEN)
		level = FixedMul(10, v_hooks.hud_fadein());
	else
		level = v_hooks.hud_translucency();
	// Hooks may return anything, and V_ElementTransLevel uses the result to index tables of 11
	// entries.
	return std::clamp(level, 0, 10);
}

int32_t V_ElementTransLevel(uint32_t flags)
{
	// The result counts transparency, the reverse of the HUD opacity: V_HUDTRANS at opacity 7
	// gives 3. The default case returns the flag field unclamped, so callers treat anything above
	// 9 as invisible.
	switch (flags & V_ALPHAMASK)
	{
	case V_HUDTRANSHALF: return hudminusalpha[V_GetHUDTranslucency(flags)];
	case V_HUDTRANS: return 10 - V_GetHUDTranslucency(flags);
	case V_HUDTRANSPLUS: return hudplusalpha[V_GetHUDTranslucency(flags)];
	default: return static_cast<int32_t>((flags & V_ALPHAMASK) >> V_ALPHASHIFT);
	}
}

void V_AdjustXYWithSnap(int32_t *x, int32_t *y, uint32_t flags, int32_t dupx, int32_t dupy)
{
	int32_t width = vid.width, height = vid.height;
	// Size of the scaled base area. On 1920 by 1080 at scale 5 it is 1600 by 1000, leaving 320 by
	// 80 spare pixels: an unsnapped element moves by 160 and 40, one snapped right or bottom by
	// the full 320 or 80.
	int32_t basewidth = dupx * 320, baseheight = dupy * 200;
	const bool split = (flags & V_SPLITSCREEN) && r_splitscreen > 0;
	if (split)
	{
		// Two views share the height; with three or four, the width is halved as well. From here
		// width and height describe one view, which the quadrant moves and the slide below depend
		// on.
		height /= 2;
		baseheight = dupy * 100;
		if (r_splitscreen > 1)
		{
			width /= 2;
			basewidth = dupx * 160;
		}
	}
	// FixedMul of a fixed-point distance by the whole number dupy leaves whole pixels, so the
	// result can be taken straight from y.
	if (r_splitscreen == 0 && (flags & V_SLIDEIN) && (flags & V_SNAPTOBOTTOM))
		*y -= FixedMul(v_hooks.dialogue_slide(51 * FRACUNIT), dupy);

	if (vid.width != dupx * 320)
	{
		if (flags & V_SNAPTORIGHT)
			*x += width - basewidth;
		else if (!(flags & V_SNAPTOLEFT))
			*x += (width - basewidth) / 2;
	}
	if (vid.height != dupy * 200)
	{
		if (flags & V_SNAPTOBOTTOM)
			*y += height - baseheight;
		else if (!(flags & V_SNAPTOTOP))
			*y += (height - baseheight) / 2;
	}

	// Moves the element into its own view. With two views, view 1 is the lower half; with more,
	// bit 0 of viewcontext picks the right column and bit 1 the lower row, so view 3 is at the
	// bottom right.
	if (split)
	{
		if (r_splitscreen == 1)
		{
			if ((viewcontext & 3) == 1)
				*y += height;
		}
		else
		{
			if (viewcontext & 1)
				*x += width;
			if (viewcontext & 2)
				*y += height;
		}
	}

	const fixed16_t fadein = v_hooks.hud_fadein();
	if (!(flags & V_SLIDEIN) || fadein >= FRACUNIT)
		return;
	// Elements tied to a side, and all in split screen, slide in horizontally. Without a side flag
	// only the right column of a three- or four-way split comes from the right.
	if (flags & (V_SPLITSCREEN | V_SNAPTOLEFT | V_SNAPTORIGHT))
	{
		const int32_t offset = SlideOffset(width, fadein);
		bool fromright = (flags & V_SNAPTORIGHT) != 0;
		if (!(flags & (V_SNAPTOLEFT | V_SNAPTORIGHT)))
			fromright = r_splitscreen > 1 && (viewcontext & 1);
		*x += fromright ? offset : -offset;
	}
	else
	{
		// The rest slide vertically: at height 1080 and fadein 0 the element starts 540 pixels
		// away from its place.
		const int32_t offset = SlideOffset(height, fadein);
		*y += (flags & V_SNAPTOBOTTOM) ? offset : -offset;
	}
}

// ---------------------------------------------------------------- the clip rectangle

namespace
{
// Edges are whole pixels, with right and bottom stored as end positions rather than lengths.
cliprect_t cliprect = {};

// Moves a start below 0 or past the limit back inside, shortening the length.
void ClampEdge(int32_t *start, int32_t *length, int32_t limit)
{
	// A start of -10 with length 50 becomes 0 and 40. A span wholly before 0 ends with a negative
	// length, which puts the end before the start and so leaves an empty area.
	if (*start < 0)
	{
		*length += *start;
		*start = 0;
	}
	if (*start > limit)
	{
		*start = limit;
		*length = 0;
	}
}
} // namespace

void V_SetClipRect(fixed16_t x, fixed16_t y, fixed16_t w, fixed16_t h, uint32_t flags)
{
	if (!(flags & V_NOSCALESTART))
	{
		// Multiplying a fixed-point value by the whole scale yields whole pixels: 10 units at
		// scale 5 give 50. The snap applies only at the default patch scale, the same condition
		// V_StartPatchRun uses, so the rectangle and the pictures move alike.
		const int32_t d = PatchScale(flags);
		x = FixedMul(x, d);
		y = FixedMul(y, d);
		w = FixedMul(w, d);
		h = FixedMul(h, d);
		if (!(flags & V_SCALEPATCHMASK))
			V_AdjustXYWithSnap(&x, &y, flags, d, d);
	}
	ClampEdge(&x, &w, vid.width);
	ClampEdge(&y, &h, vid.height);
	cliprect = {x, FixedWrapAdd(x, w), y, FixedWrapAdd(y, h), flags, true};
}

void V_ClearClipRect()
{
	// The edges stay in place and only the switch goes off, so users must go by enabled or by
	// V_GetClipRect.
	cliprect.enabled = false;
}

const cliprect_t *V_GetClipRect()
{
	// Points at the live rectangle, so a later V_SetClipRect changes what the caller sees. Null
	// means no clipping.
	return cliprect.enabled ? &cliprect : nullptr;
}

void V_SaveClipRect(cliprect_t *out)
{
	*out = cliprect;
}

void V_RestoreClipRect(const cliprect_t *in)
{
	// Brings back the enabled switch too, so a save made while clipping was off turns it off
	// again.
	cliprect = *in;
}

void V_ResetDrawing()
{
	cliprect = {};
	V_ResetVhsEffect();
}

// ---------------------------------------------------------------- the picture drawer

namespace
{

// The batch's blend mode for the flags' blend field.
int32_t BlendMode(uint32_t flags)
{
	// These numbers share the quad's blend field with the kBlend constants of the fills and must
	// agree with them.
	switch (flags & V_BLENDMASK)
	{
	case V_ADD: return 2;             // additive
	case V_SUBTRACT: return 4;        // reverse subtractive: screen minus picture
	case V_REVERSESUBTRACT: return 3; // subtractive: picture minus screen
	case V_MODULATE: return 1;        // multiply
	default: return 0;                // alpha
	}
}

// std::round's whole number (halves away from zero) without its library call.
// The float less its truncation is exact: below 2^24 the truncation is within
// a factor of two of it, above it is the float itself.
int32_t RoundHalfAway(float f)
{
	// 2.5 splits into 2 and 0.5 and gives 3; -2.5 splits into -2 and -0.5 and gives -3.
	const auto whole = static_cast<int32_t>(f);
	const float rest = f - static_cast<float>(whole);
	return whole + (rest >= 0.5f ? 1 : 0) - (rest <= -0.5f ? 1 : 0);
}

} // namespace

void V_StartPatchRun(v_patchrun_t *run, fixed16_t pscale, fixed16_t vscale, uint32_t flags)
{
	*run = {};
	// Stored before any early return, because the OpenGL path of V_DrawPatchInRun needs them
	// although records stays false.
	run->pscale = pscale;
	run->vscale = vscale;
	run->flags = flags;
	if (rendermode == render_none || rendermode == render_opengl || !v_hooks.record_quad)
		return;
	const int32_t level = V_ElementTransLevel(flags);
	// Level 10 would give alpha 0, so the run records nothing; level 9 still draws at 0.1.
	if (level > 9)
		return;
	run->records = true;
	run->d = PatchScale(flags);
	// Pixels per picture row, kept as a fraction so that the rounding happens once on the whole
	// height. Scale 5 at a vscale of one half gives 2.5.
	run->rowheight = static_cast<float>(FixedMul(run->d * FRACUNIT, vscale)) / 65536.0f;
	// The snapping only adds to a start: its move is the same for every picture.
	if (!(flags & V_NOSCALESTART) && !(flags & V_SCALEPATCHMASK))
		V_AdjustXYWithSnap(&run->snapx, &run->snapy, flags, run->d, run->d);
	run->blend = BlendMode(flags);
	run->alpha = static_cast<float>(10 - level) / 10.0f;
}

void V_DrawPatchInRun(const v_patchrun_t &run, fixed16_t x, fixed16_t y, patch_t *patch, const uint8_t *colormap)
{
	// The legacy hook gets the untouched coordinates and flags and does its own scaling, so this
	// must come before the records test.
	if (rendermode == render_opengl)
	{
		if (v_hooks.hw_draw_stretchy_fixed_patch)
			v_hooks.hw_draw_stretchy_fixed_patch(x, y, run.pscale, run.vscale, run.flags, patch, colormap);
		return;
	}
	if (!run.records || !patch || patch->width <= 0 || patch->height <= 0)
		return;
	const uint32_t flags = run.flags;
	const int32_t d = run.d;
	const fixed16_t D = d * FRACUNIT;

	// A mirrored picture has its anchor measured from the opposite edge: width 20 with leftoffset
	// 5 uses 15. The 64-bit products leave room for large offsets.
	const int64_t ox = (flags & V_FLIP) ? patch->width - patch->leftoffset : patch->leftoffset;
	const int64_t oy = (flags & V_VFLIP) ? patch->height - patch->topoffset : patch->topoffset;
	x = FixedWrapSub(x, FixedMul64(ox * FRACUNIT, run.pscale));
	y = FixedWrapSub(y, FixedMul64(oy * FRACUNIT, run.vscale));

	int32_t px, py;
	if (flags & V_NOSCALESTART)
	{
		px = x >> FRACBITS;
		py = y >> FRACBITS;
	}
	else
	{
		// D is fixed-point, so the product keeps a fraction until the shift drops it: x = 10.5 at
		// scale 5 gives 52. The snap move is already in pixels and is added afterwards.
		px = (FixedMul(x, D) >> FRACBITS) + run.snapx;
		py = (FixedMul(y, D) >> FRACBITS) + run.snapy;
	}

	// Width is cut down while height is rounded: a 15 by 15 picture at half size and scale 5
	// measures 37.5, and becomes 37 wide and 38 high.
	const int32_t width = run.pscale == FRACUNIT
		? d * patch->width
		: FixedMul(FixedMul64(int64_t{patch->width} * FRACUNIT, run.pscale), D) >> FRACBITS;
	const int32_t height = RoundHalfAway(run.rowheight * static_cast<float>(patch->height));

	v_quad_t quad = {};
	quad.patch = patch;
	quad.colormap = colormap;
	quad.blend = run.blend;
	quad.r = quad.g = quad.b = 1.0f;
	quad.a = run.alpha;
	quad.xmin = static_cast<float>(px);
	quad.ymin = static_cast<float>(py);
	quad.xmax = static_cast<float>(px) + static_cast<float>(width);
	quad.ymax = static_cast<float>(py) + static_cast<float>(height);
	quad.flip = (flags & V_FLIP) != 0;
	quad.vflip = (flags & V_VFLIP) != 0;
	// The quad keeps its full size and carries the clip edges along, so the cutting is left to
	// whoever receives it.
	if (cliprect.enabled)
	{
		quad.clip = true;
		quad.clip_left = static_cast<float>(cliprect.left);
		quad.clip_right = static_cast<float>(cliprect.right);
		quad.clip_top = static_cast<float>(cliprect.top);
		quad.clip_bottom = static_cast<float>(cliprect.bottom);
	}
	v_hooks.record_quad(quad);
}

void V_DrawStretchyFixedPatch(fixed16_t x, fixed16_t y, fixed16_t pscale, fixed16_t vscale, uint32_t flags,
	patch_t *patch, const uint8_t *colormap)
{
	v_patchrun_t run;
	// A run of one picture. Callers drawing many pictures with equal scale and flags save work by
	// starting the run once.
	V_StartPatchRun(&run, pscale, vscale, flags);
	V_DrawPatchInRun(run, x, y, patch, colormap);
}

void V_DrawCroppedPatch(fixed16_t x, fixed16_t y, fixed16_t pscale, uint32_t flags, patch_t *patch, fixed16_t sx,
	fixed16_t sy, fixed16_t w, fixed16_t h)
{
	cliprect_t saved;
	// The clip rectangle shows only the w by h window at x, y, and the picture is moved back by
	// sx, sy so that this part of it falls in the window: x = 100 with sx = 16 draws at 84. The
	// window replaces any earlier clip instead of being cut by it, and the restore must follow the
	// draw, which reads the clip state.
	V_SaveClipRect(&saved);
	V_SetClipRect(x, y, w, h, flags);
	V_DrawStretchyFixedPatch(FixedWrapSub(x, sx), FixedWrapSub(y, sy), pscale, pscale, flags, patch, nullptr);
	V_RestoreClipRect(&saved);
}

void V_DrawContinueIcon(int32_t x, int32_t y, uint32_t flags, int32_t, uint16_t)
{
	// The picture's origin is put 10 units left of the given point and 14 above it.
	V_DrawStretchyFixedPatch((x - 10) * FRACUNIT, (y - 14) * FRACUNIT, FRACUNIT, FRACUNIT, flags,
		W_CachePatchName("CONTINS", ZT_HUDGFX), nullptr);
}
