// The legacy renderer's 2D drawing: pictures, fills, fades and backings sent
// to the driver one quad at a time, and the frame read back.
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "core/z_zone.h"
#include "hardware/hw_drv.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_main.h"
#include "render/r_draw.h"
#include "resources/r_patch.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "state/g_state.h"

namespace
{

// Alphas indexed by opacity, 0 invisible to 10 solid. The lo table holds about half of each value
// and the hi table about double, capped at 255: opacity 3 is 76, 36 or 153.
constexpr uint8_t softwaretranstogl[11] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255};
constexpr uint8_t softwaretranstogl_lo[11] = {0, 12, 24, 36, 48, 60, 71, 83, 95, 111, 127};
constexpr uint8_t softwaretranstogl_hi[11] = {0, 51, 102, 153, 204, 255, 255, 255, 255, 255, 255};

constexpr uint32_t kUntextured = POLY_NOTEXTURE | POLY_MODULATED | POLY_NODEPTHTEST;
// The palette's black, around a view narrower than the screen.
constexpr int32_t kBorderColour = 31;

// The public draws depend on this test before they call the driver. It vouches for the DrawPolygon
// slot alone, so the line draw tests its own slot as well.
bool DriverStarted()
{
	return vid.glavailable == VID_GL_LIBRARY_LOADED && hwdriver.slots[HW_SLOT_DrawPolygon];
}

float HalfWidth()
{
	// The floor of 1 keeps Pixel from dividing by zero while the screen has no size.
	return static_cast<float>(std::max(vid.width / 2, 1));
}
float HalfHeight()
{
	return static_cast<float>(std::max(vid.height / 2, 1));
}

// A screen pixel position as a 2D vertex.
FPolyVertex Pixel(float x, float y, float s = 0, float t = 0)
{
	// Device coordinates run from -1 to 1 with y upward, so y is turned over: on a 640 x 400
	// screen pixel (0, 0) becomes (-1, 1) and (320, 200) becomes (0, 0).
	return {x / HalfWidth() - 1, 1 - y / HalfHeight(), 1.0f, s, t};
}

void DrawQuad(FPolyVertex (&quad)[4], FSurfaceInfo *surface, uint32_t flags)
{
	HWD(DrawPolygon)(surface, quad, 4, flags);
}

// A rectangle of screen pixels, top-left first and clockwise.
void DrawRect(float x1, float y1, float x2, float y2, FSurfaceInfo *surface, uint32_t flags)
{
	FPolyVertex quad[4] = {Pixel(x1, y1), Pixel(x2, y1), Pixel(x2, y2), Pixel(x1, y2)};
	DrawQuad(quad, surface, flags);
}

// The whole screen in device coordinates.
void DrawScreen(FSurfaceInfo *surface, uint32_t flags)
{
	FPolyVertex quad[4] = {{-1, -1, 1, 0, 0}, {1, -1, 1, 0, 0}, {1, 1, 1, 0, 0}, {-1, 1, 1, 0, 0}};
	DrawQuad(quad, surface, flags);
}

FSurfaceInfo Colour(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
	// Zeroing the whole record leaves tint, fade and light at 0, so only the polygon colour
	// carries a value.
	FSurfaceInfo surface = {};
	surface.poly_color[0] = r;
	surface.poly_color[1] = g;
	surface.poly_color[2] = b;
	surface.poly_color[3] = a;
	return surface;
}

FSurfaceInfo PaletteColour(int32_t index)
{
	// Callers pass fill values that hold V_ flags above the colour, so just the low byte picks the
	// entry. Without a palette the result is opaque black.
	const RGBA_t c = pLocalPalette ? pLocalPalette[index & 0xFF] : RGBA_t{0, 0, 0, 0xFF};
	return Colour(c.red, c.green, c.blue, c.alpha);
}

// A 0xRRGGBBxx colour at that alpha.
FSurfaceInfo PackedColour(uint32_t colour, uint8_t alpha)
{
	return Colour(static_cast<uint8_t>(colour >> 24), static_cast<uint8_t>(colour >> 16),
		static_cast<uint8_t>(colour >> 8), alpha);
}

// A fade toward palette colour (strength 0-10) or, from 256 on, a darkening.
FSurfaceInfo FadeColour(uint16_t colour, int32_t strength)
{
	if (colour < 256)
	{
		FSurfaceInfo surface = PaletteColour(colour);
		// The clamp keeps the index inside the 11 entries; strength 5 gives alpha 127.
		surface.poly_color[3] = softwaretranstogl[std::clamp(strength, 0, 10)];
		return surface;
	}
	// The alpha keeps 8 bits, so 31 is the strongest darkening, at 248; 32 would come round to 0.
	return Colour(1, 1, 1, static_cast<uint8_t>(strength * 8));
}

// Scales a rectangle of base units to pixels, as the flags ask.
void ScaleRect(int32_t &x, int32_t &y, int32_t &w, int32_t &h, uint32_t flags)
{
	if (flags & V_NOSCALESTART)
		return;
	x *= vid.dupx;
	w *= vid.dupx;
	y *= vid.dupy;
	h *= vid.dupy;
	// Only the position is handed to the snapping step, so it can move the rectangle but not
	// resize it. It runs after the scaling and works on pixels.
	V_AdjustXYWithSnap(&x, &y, flags, vid.dupx, vid.dupy);
}

// Cuts a rectangle of pixels to the screen; false when nothing of it is left.
bool CutRect(int32_t &x, int32_t &y, int32_t &w, int32_t &h)
{
	if (x >= vid.width || y >= vid.height)
		return false;
	if (x < 0)
	{
		// The size must shrink before the position is reset, as x holds the overhang: x = -10 with
		// w = 30 becomes x = 0 with w = 20.
		w += x;
		x = 0;
	}
	if (y < 0)
	{
		h += y;
		y = 0;
	}
	if (w <= 0 || h <= 0)
		return false;
	// x is now between 0 and the last column, so the room left is at least one pixel.
	w = std::min(w, vid.width - x);
	h = std::min(h, vid.height - y);
	return true;
}

bool PlaceRect(int32_t &x, int32_t &y, int32_t &w, int32_t &h, uint32_t flags)
{
	// Scaling has to come first because the cut compares against the screen size in pixels. When
	// the result is false the four values may already be changed and must not be drawn.
	ScaleRect(x, y, w, h, flags);
	return CutRect(x, y, w, h);
}

void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags, FSurfaceInfo surface, uint32_t polyflags)
{
	if (!DriverStarted() || !PlaceRect(x, y, w, h, flags))
		return;
	DrawRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w), static_cast<float>(y + h),
		&surface, polyflags);
}

// The patch scale pair the flags pick.
std::pair<int32_t, int32_t> PatchScales(uint32_t flags)
{
	switch (flags & V_SCALEPATCHMASK)
	{
	case V_NOSCALEPATCH: return {1, 1};
	case V_SMALLSCALEPATCH: return {vid.smallscalex, vid.smallscaley};
	case V_MEDSCALEPATCH: return {vid.medscalex, vid.medscaley};
	default: return {vid.dupx, vid.dupy};
	}
}

uint32_t BlendFlag(uint32_t flags)
{
	switch (flags & V_BLENDMASK)
	{
	case V_ADD: return POLY_ADD;
	case V_SUBTRACT: return POLY_SUBTRACT;
	case V_REVERSESUBTRACT: return POLY_REVERSESUBTRACT;
	case V_MODULATE: return POLY_MULTIPLY;
	case V_OVERLAY: return POLY_MASKED;
	default: return POLY_TRANSLUCENT;
	}
}

// The alpha of a picture's translucency level (12 to 10 follow the HUD's).
uint8_t PatchAlpha(uint32_t level, uint32_t flags)
{
	switch (level)
	{
	case 12: return softwaretranstogl_hi[V_GetHUDTranslucency(flags)];
	case 11: return softwaretranstogl[V_GetHUDTranslucency(flags)];
	case 10: return softwaretranstogl_lo[V_GetHUDTranslucency(flags)];
	// Levels count transparency, the table opacity: level 3 reads entry 7, alpha 178. The caller
	// turns away levels above 12, which keeps the index from going below zero.
	default: return softwaretranstogl[10 - level];
	}
}

} // namespace

// Works out the picture's rectangle in pixels from its position, offsets and scales, trims it and
// its texture coordinates to the clip rectangle if one is set, then sends one quad. x, y and both
// scales are 16.16 fixed point, so 65536 is 1.
void HWR_DrawStretchyFixedPatch(fixed16_t x, fixed16_t y, fixed16_t pscale, fixed16_t vscale, uint32_t flags,
	patch_t *patch, const uint8_t *colormap)
{
	const uint32_t level = (flags & V_ALPHAMASK) >> V_ALPHASHIFT;
	// Levels past the HUD's have no alpha: nothing is drawn, as in software.
	if (!patch || patch->width <= 0 || patch->height <= 0 || level > 12 || !DriverStarted())
		return;
	const cliprect_t *clip = V_GetClipRect();
	if (colormap)
		HWR_GetMappedPatch(patch, colormap);
	else
		HWR_GetPatch(patch);
	// The extents used for the texture coordinates come from this record, so without it there is
	// nothing to map onto the quad.
	if (!patch->hardware)
		return;
	const glpicture_t &picture = *patch->hardware;

	const auto [sx, sy] = PatchScales(flags);
	// One factor serves both axes so the picture keeps its proportions: scales of 3 and 2 both
	// become 2.
	const float dup = static_cast<float>(std::min(sx, sy));
	const float px = static_cast<float>(pscale) / 65536.0f;
	const float py = pscale == vscale ? px : static_cast<float>(vscale) / 65536.0f;
	// A mirrored picture measures its offset from the opposite edge, which keeps it hanging on the
	// same anchor point: width 16 with left offset 4 uses 12.
	const float ox = (flags & V_FLIP) ? patch->width - patch->leftoffset : patch->leftoffset;
	const float oy = (flags & V_VFLIP) ? patch->height - patch->topoffset : patch->topoffset;
	float cx = static_cast<float>(x) / 65536.0f - ox * px;
	float cy = static_cast<float>(y) / 65536.0f - oy * py;
	if (!(flags & V_NOSCALESTART))
	{
		cx *= dup;
		cy *= dup;
		if (!(flags & V_SCALEPATCHMASK))
		{
			// Snapping works on whole pixels, so the fraction is dropped here. It applies only at
			// the default patch scale, whose factor is the one passed on.
			int32_t ix = static_cast<int32_t>(cx), iy = static_cast<int32_t>(cy);
			V_AdjustXYWithSnap(&ix, &iy, flags, static_cast<int32_t>(dup), static_cast<int32_t>(dup));
			cx = static_cast<float>(ix);
			cy = static_cast<float>(iy);
		}
	}
	const float fw = patch->width * px * dup, fh = patch->height * py * dup;
	float left = cx, right = cx + fw, top = cy, bottom = cy + fh;
	float s0 = 0, s1 = picture.extent_s, t0 = 0, t1 = picture.extent_t;
	if (clip)
	{
		// The texture follows the edges the rectangle cuts.
		left = std::max(left, static_cast<float>(clip->left));
		right = std::min(right, static_cast<float>(clip->right));
		top = std::max(top, static_cast<float>(clip->top));
		bottom = std::min(bottom, static_cast<float>(clip->bottom));
		// Leaving here also protects the divisions below: a picture scaled to no width or height
		// has right <= left or bottom <= top and never reaches them.
		if (right <= left || bottom <= top)
			return;
		// The share of the picture cut away becomes the same share of the texture: 25 pixels off
		// the left of a 100 pixel wide picture starts s at a quarter of extent_s.
		s0 = (left - cx) / fw * picture.extent_s;
		s1 = (right - cx) / fw * picture.extent_s;
		t0 = (top - cy) / fh * picture.extent_t;
		t1 = (bottom - cy) / fh * picture.extent_t;
	}
	if (flags & V_FLIP)
		std::swap(s0, s1);
	if (flags & V_VFLIP)
		std::swap(t0, t1);
	FPolyVertex quad[4] = {Pixel(left, top, s0, t0), Pixel(right, top, s1, t0), Pixel(right, bottom, s1, t1),
		Pixel(left, bottom, s0, t1)};

	const uint32_t blend = flags & V_BLENDMASK;
	// A fully opaque picture with no blend mode needs no surface, so it goes out unmodulated.
	if (level == 0 && blend == 0)
	{
		DrawQuad(quad, nullptr, POLY_TRANSLUCENT | POLY_NODEPTHTEST);
		return;
	}
	// White leaves the picture's own colours unchanged under modulation; only the alpha has an
	// effect.
	FSurfaceInfo surface = Colour(255, 255, 255, PatchAlpha(level, flags));
	DrawQuad(quad, &surface, BlendFlag(flags) | POLY_MODULATED | POLY_NODEPTHTEST);
}

// c holds the palette index in its low byte and the V_ flags above it, so the same value serves
// for both colour and placement.
void HWR_DrawFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c)
{
	const uint32_t flags = static_cast<uint32_t>(c);
	if (!DriverStarted())
		return;
	// A fill of the whole 320 x 200 base grid becomes a buffer clear, which reaches the screen's
	// edges even where whole-number scaling would stop short. V_NOSCALESTART rules this out, since
	// 320 x 200 is then a size in pixels.
	if (x == 0 && y == 0 && w == 320 && h == 200 && !(flags & V_NOSCALESTART))
	{
		const FSurfaceInfo colour = PaletteColour(c);
		FColorFloat clear = {colour.poly_color[0] / 255.0f, colour.poly_color[1] / 255.0f,
			colour.poly_color[2] / 255.0f, 1.0f};
		HWD(ClearBuffer)(true, false, &clear);
		return;
	}
	FillRect(x, y, w, h, flags, PaletteColour(c), kUntextured);
}

void HWR_DrawFadeFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c, uint16_t colour, uint8_t strength)
{
	// The alpha from FadeColour counts only because POLY_TRANSLUCENT is added; plain fills go
	// without it.
	FillRect(x, y, w, h, static_cast<uint32_t>(c), FadeColour(colour, strength), kUntextured | POLY_TRANSLUCENT);
}

void HWR_DrawConsoleFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c, uint32_t colour)
{
	FillRect(x, y, w, h, static_cast<uint32_t>(c), PackedColour(colour, 0x80), kUntextured | POLY_TRANSLUCENT);
}

// Draws a right triangle with its square corner at the top left, as a quad whose second and third
// corners coincide unless the right screen edge cuts the shape.
void HWR_DrawDiag(int32_t x, int32_t y, int32_t size, int32_t c)
{
	if (size < 0 || !DriverStarted())
		return;
	int32_t w = size, h = size;
	ScaleRect(x, y, w, h, static_cast<uint32_t>(c));
	// The slanted edge meets the right edge as far down as the width it cuts off.
	const float slope = w > 0 ? static_cast<float>(h) / static_cast<float>(w) : 0.0f;
	// Both the slope and this overhang must be taken before CutRect shrinks the width. A square of
	// 100 pixels reaching 30 past the right edge has slope 1, so its cut side runs 30 pixels down.
	const int32_t cut = x + w - vid.width;
	if (!CutRect(x, y, w, h))
		return;
	const float x1 = static_cast<float>(x), y1 = static_cast<float>(y);
	const float x2 = static_cast<float>(x + w), y2 = static_cast<float>(y + h);
	FPolyVertex quad[4] = {Pixel(x1, y1), Pixel(x2, y1), Pixel(x2, y1 + static_cast<float>(std::max(cut, 0)) * slope),
		Pixel(x1, y2)};
	FSurfaceInfo surface = PaletteColour(c);
	DrawQuad(quad, &surface, kUntextured);
}

void HWR_FadeScreenMenuBack(uint16_t colour, uint8_t strength)
{
	if (!DriverStarted())
		return;
	FSurfaceInfo surface = FadeColour(colour, strength);
	DrawScreen(&surface, kUntextured | POLY_TRANSLUCENT);
}

void HWR_DrawCustomFadeScreen(uint8_t index, int32_t strength)
{
	if (!DriverStarted())
		return;
	FSurfaceInfo surface = PaletteColour(index);
	// Each step adds 12 to the alpha: 21 gives 252, and from 22 on the clamp holds it at 255.
	surface.poly_color[3] = static_cast<uint8_t>(std::clamp(strength * 12, 0, 255));
	DrawScreen(&surface, kUntextured | POLY_TRANSLUCENT);
}

void HWR_DrawConsoleBack(uint32_t colour, int32_t height)
{
	if (!DriverStarted())
		return;
	// Height is in screen pixels from the top, and 0 stands for the full screen. A height of 100
	// on a 400 pixel screen puts the bottom edge at 0.5 in device coordinates.
	if (height == 0)
		height = vid.height;
	const float bottom = 1 - 2 * static_cast<float>(height) / static_cast<float>(vid.height);
	FPolyVertex quad[4] = {{-1, 1, 1, 0, 0}, {1, 1, 1, 0, 0}, {1, bottom, 1, 0, 0}, {-1, bottom, 1, 0, 0}};
	FSurfaceInfo surface = PackedColour(colour, 0x80);
	DrawQuad(quad, &surface, kUntextured | POLY_TRANSLUCENT);
}

void HWR_DrawTutorialBack(uint32_t colour, int32_t boxheight)
{
	if (!DriverStarted())
		return;
	// A box height of 0 or more is turned into pixels, with the halving rounded down: 5 gives 20 +
	// 5 * 2 = 30. A negative value is the pixel height itself, so -60 gives 60.
	const int32_t height = boxheight >= 0 ? 4 * boxheight + 5 * (boxheight / 2) : -boxheight;
	const float top = 2 * static_cast<float>(height) / static_cast<float>(vid.height) - 1;
	FPolyVertex quad[4] = {{-1, top, 1, 0, 0}, {1, top, 1, 0, 0}, {1, -1, 1, 0, 0}, {-1, -1, 1, 0, 0}};
	// Colour 0 gets a denser backing, alpha 192 instead of 128.
	FSurfaceInfo surface = PackedColour(colour, colour == 0 ? 0xC0 : 0x80);
	DrawQuad(quad, &surface, kUntextured | POLY_TRANSLUCENT);
}

void HWR_EncoreInvertScreen()
{
	if (!DriverStarted())
		return;
	FSurfaceInfo surface = Colour(255, 255, 255, 255);
	// POLY_DEPTHWRITE belongs to POLY_BLENDBITS, so here it takes part in choosing the blend
	// function; adding another blend flag would ask for a different one.
	DrawScreen(&surface, POLY_NOTEXTURE | POLY_DEPTHWRITE | POLY_NODEPTHTEST);
}

void HWR_DrawFlatFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t flatlump)
{
	if (!DriverStarted() || flatlump < 0)
		return;
	const float size = static_cast<float>(R_FlatDimensionsFromLumpSize(W_LumpLength(flatlump)));
	// The mask works as a remainder only for sizes that are powers of two.
	const int32_t mask = static_cast<int32_t>(size) - 1;
	// The texture is anchored to the base grid, not the rectangle, so neighbouring fills join up.
	// With a 64 unit flat, x = 70 starts at 6 / 64, and a width of 128 adds 2, two repeats.
	const float s0 = static_cast<float>(x & mask) / size, t0 = static_cast<float>(y & mask) / size;
	const float s1 = s0 + static_cast<float>(w) / size, t1 = t0 + static_cast<float>(h) / size;
	const auto base = [](int32_t bx, int32_t by, float s, float t) {
		// Base units map straight to device coordinates, (160, 100) being the centre, so this fill
		// stretches with the screen and bypasses ScaleRect and CutRect.
		return FPolyVertex{(static_cast<float>(bx) - 160) / 160, (static_cast<float>(by) - 100) / -100, 1.0f, s, t};
	};
	FPolyVertex quad[4] = {base(x, y, s0, t0), base(x + w, y, s1, t0), base(x + w, y + h, s1, t1),
		base(x, y + h, s0, t1)};
	HWR_GetRawFlat(flatlump, false);
	DrawQuad(quad, nullptr, POLY_NODEPTHTEST);
}

namespace
{
// The screen's stretch over the 320 x 200 base grid, per axis.
float BaseScaleX()
{
	// Unlike vid.dupx this keeps the fraction: a 960 x 540 screen gives 3 across and 2.7 down.
	return static_cast<float>(vid.width) / 320.0f;
}
float BaseScaleY()
{
	return static_cast<float>(vid.height) / 200.0f;
}

// A border piece at base position (px, py), stretched as the screen is.
void DrawBorderPatch(int32_t slot, int32_t px, int32_t py)
{
	const lumpnum_t lump = viewborderlump[slot];
	// A missing border piece is skipped and the rest of the frame is still drawn.
	if (lump == LUMPERROR)
		return;
	patch_t *patch = W_CachePatchNum(lump, ZT_HUDGFX);
	if (!patch || patch->width <= 0 || patch->height <= 0)
		return;
	HWR_GetPatch(patch);
	if (!patch->hardware)
		return;
	const float hs = BaseScaleX(), vs = BaseScaleY();
	const float x = static_cast<float>(px - patch->leftoffset) * hs, y = static_cast<float>(py - patch->topoffset) * vs;
	const float w = static_cast<float>(patch->width) * hs, h = static_cast<float>(patch->height) * vs;
	const glpicture_t &picture = *patch->hardware;
	FPolyVertex quad[4] = {Pixel(x, y, 0, 0), Pixel(x + w, y, picture.extent_s, 0),
		Pixel(x + w, y + h, picture.extent_s, picture.extent_t), Pixel(x, y + h, 0, picture.extent_t)};
	DrawQuad(quad, nullptr, POLY_TRANSLUCENT | POLY_NODEPTHTEST);
}

// The background around the view, in base units: no archive names a border
// flat, so it is the palette's black.
void FillBorder(int32_t x, int32_t y, int32_t w, int32_t h)
{
	// Empty strips are dropped here, so the caller can pass differences that come out at zero or
	// below.
	if (w > 0 && h > 0)
		HWR_DrawFill(x, y, w, h, kBorderColour);
}
} // namespace

void HWR_DrawViewBorder(int32_t lines)
{
	// Split views tile the whole screen: only a lone view drawn narrower than
	// the screen has a border.
	if (!DriverStarted() || r_splitscreen > 0 || gl_viewwidth <= 0 || gl_viewheight <= 0 ||
		gl_viewwidth >= static_cast<float>(vid.width) || vid.width <= 0 || vid.height <= 0)
		return;
	// lines is how many base rows from the top to redraw; zero or less means all 200.
	if (lines <= 0)
		lines = 200;
	const float hs = BaseScaleX(), vs = BaseScaleY();
	// Sizes are cut to whole base units: a view 1000 pixels wide on a 1280 pixel screen has scale
	// 4 and becomes 250.
	const auto base = [](float value, float scale) { return static_cast<int32_t>(value / scale); };
	const int32_t bw = base(gl_viewwidth, hs), bh = base(gl_viewheight, vs);
	const int32_t top = base(gl_baseviewwindowy, vs), side = base(gl_baseviewwindowx, hs);

	FillBorder(0, 0, 320, std::min(top, lines));
	if (top < lines)
	{
		FillBorder(0, top, side, std::min(lines - top, bh));
		FillBorder(side + bw, top, side, std::min(lines - top, bh));
	}
	// The height of 200 runs past the bottom on purpose of simplicity of bounds: CutRect trims
	// what lies beyond the screen.
	if (top + bh < lines)
		FillBorder(0, top + bh, 320, 200);

	const int32_t wx = (320 - bw) >> 1, wy = bw == 320 ? 0 : top;
	// Each run is drawn only if its first row lies above the limit, and a piece that starts above
	// it is drawn whole. The pieces advance in steps of 8 base units.
	if (lines > wy - 8)
		for (int32_t i = 0; i < bw; i += 8)
			DrawBorderPatch(BRDR_T, wx + i, wy - 8);
	if (lines > wy + bh)
		for (int32_t i = 0; i < bw; i += 8)
			DrawBorderPatch(BRDR_B, wx + i, wy + bh);
	if (lines > wy)
		for (int32_t j = 0; j < bh && wy + j < lines; j += 8)
		{
			DrawBorderPatch(BRDR_L, wx - 8, wy + j);
			DrawBorderPatch(BRDR_R, wx + bw, wy + j);
		}
	// The corners come after the edge runs so that they lie on top, as no depth test is made. With
	// a view 250 wide the last top piece starts at 248, and the corner at 250 is drawn over its
	// end.
	if (lines > wy - 8)
	{
		DrawBorderPatch(BRDR_TL, wx - 8, wy - 8);
		DrawBorderPatch(BRDR_TR, wx + bw, wy - 8);
	}
	if (lines > wy + bh)
	{
		DrawBorderPatch(BRDR_BL, wx - 8, wy + bh);
		DrawBorderPatch(BRDR_BR, wx + bw, wy + bh);
	}
}

void HWR_drawAMline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour)
{
	if (!DriverStarted() || !hwdriver.slots[HW_SLOT_Draw2DLine])
		return;
	F2DPoint from{static_cast<float>(x1) / HalfWidth() - 1, 1 - static_cast<float>(y1) / HalfHeight()};
	F2DPoint to{static_cast<float>(x2) / HalfWidth() - 1, 1 - static_cast<float>(y2) / HalfHeight()};
	const RGBA_t entry = pLocalPalette ? pLocalPalette[colour & 0xFF] : RGBA_t{0, 0, 0, 0xFF};
	HWD(Draw2DLine)(&from, &to, entry);
}

uint8_t *HWR_GetScreenshot()
{
	if (!DriverStarted() || vid.width <= 0 || vid.height <= 0)
		return nullptr;
	// The buffer holds three bytes a pixel with no padding between rows. Widening before the
	// multiplication keeps large sizes from overflowing int32_t. The caller owns the array and
	// must release it with delete[]; a failed allocation returns null.
	auto *buffer = new (std::nothrow) uint8_t[static_cast<std::size_t>(vid.width) * 3 * vid.height];
	if (buffer)
		HWD(ReadRect)(0, 0, vid.width, vid.height, 3 * vid.width, reinterpret_cast<uint16_t *>(buffer));
	return buffer;
}

// The entries match the fields of v_hw2d_t by position, so the order must follow its declaration.
// HWR_DrawConsoleBack and HWR_DrawTutorialBack share a signature, so swapping them would still
// compile.
const v_hw2d_t hwr_2d = {HWR_DrawFill, HWR_DrawFadeFill, HWR_DrawConsoleFill, HWR_DrawDiag, HWR_FadeScreenMenuBack,
	HWR_DrawCustomFadeScreen, HWR_DrawConsoleBack, HWR_DrawTutorialBack, HWR_EncoreInvertScreen, HWR_DrawFlatFill,
	HWR_DrawViewBorder, HWR_drawAMline};
