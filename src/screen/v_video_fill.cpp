// Fills and screen effects: solid and fading rectangles, console and prompt
// backgrounds, flat and picture tiling, colormap fades and the tape noise.

#include "screen/v_video.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <set>
#include <string>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "render/r_data.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"

namespace
{

// Draws solid and fading rectangles, tiled backgrounds and whole-screen effects. Most calls go
// straight to the legacy renderer's table when there is one; otherwise they turn their shape into
// pixels and record a coloured quad or triangles, or do nothing when no batch is active. The
// custom fade and the tape noise instead rewrite the bytes of screens[0], so they need the
// software mode and its planes. The tape bars, the noise seed and the names of missing fade maps
// last between calls until V_ResetVhsEffect clears them.
constexpr uint32_t kConsoleColours[] = {0xFFFFFF00, 0x80808000, 0xDEB88700, 0x40201000, 0xFA807200, 0xFF000000,
	0xFF800000, 0xDAA52000, 0xFFDD0000, 0xC5E80000, 0x00800000, 0x15F2B000, 0x00FFFF00, 0x4682B400, 0x0000FF00,
	0x9844FF00, 0xFF00FF00, 0xEE82EE00, 0xF570A500};

// Fade strength 0-10 as an alpha byte.
constexpr uint8_t kSoftwareTransToHwr[11] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255};

// 32 rows of 256 bytes, one row for each strength that V_OffsetIntoFadeMap can pick; the two must
// change together.
constexpr std::size_t kFadeMapSize = 8192;
constexpr int32_t kBlendAlpha = 0, kBlendReverseSubtractive = 4, kBlendInvert = 5;

struct Colour
{
	// Each component runs from 0 to 1.
	float r, g, b;
};

Colour FromPalette(const RGBA_t *palette, int32_t index)
{
	if (!palette)
		return {0, 0, 0};
	// The mask drops everything above the low byte, so callers can pass a colour argument with its
	// drawing flags still in it. Without a palette the colour is black.
	const RGBA_t &c = palette[index & 0xFF];
	return {c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f};
}

Colour FromConsoleTable(int32_t index)
{
	// Table entries hold red in the top byte, then green, then blue; the low byte is not read.
	const uint32_t c = V_ConsoleColour(index);
	return {static_cast<float>(c >> 24) / 255.0f, static_cast<float>((c >> 16) & 0xFF) / 255.0f,
		static_cast<float>((c >> 8) & 0xFF) / 255.0f};
}

// The legacy renderer's fills, while it draws.
const v_hw2d_t *Legacy()
{
	// With OpenGL on but no table set this is null, and Batching is false as well, so such a call
	// draws nothing.
	return rendermode == render_opengl ? v_hooks.hw_2d : nullptr;
}

bool Batching()
{
	return rendermode == render_soft && v_hooks.record_quad;
}

void RecordRect(float x1, float y1, float x2, float y2, Colour c, float alpha, int32_t blend)
{
	// Calls the hook untested: callers must have seen Batching return true. The zeroed quad has no
	// picture and no clip edges, so any clipping has to be done on the coordinates beforehand.
	v_quad_t quad = {};
	quad.blend = blend;
	quad.r = c.r;
	quad.g = c.g;
	quad.b = c.b;
	quad.a = alpha;
	quad.xmin = x1;
	quad.ymin = y1;
	quad.xmax = x2;
	quad.ymax = y2;
	v_hooks.record_quad(quad);
}

void RecordVertices(const v_vertex_t *vertices, std::size_t count, Colour c, float alpha, int32_t flat)
{
	// Batching looks only at record_quad, so this hook needs its own test.
	if (!v_hooks.record_vertices)
		return;
	v_hooks.record_vertices({vertices, count, kBlendAlpha, c.r, c.g, c.b, alpha, flat});
}

// Scales a rectangle in base units to pixels and snaps it, as the flags ask.
void ScaleRect(int32_t *x, int32_t *y, int32_t *w, int32_t *h, uint32_t flags)
{
	// Pixel input passes through unchanged. Otherwise the size is only scaled, while the start is
	// both scaled and snapped.
	if (flags & V_NOSCALESTART)
		return;
	*x *= vid.dupx;
	*w *= vid.dupx;
	*y *= vid.dupy;
	*h *= vid.dupy;
	V_AdjustXYWithSnap(x, y, flags, vid.dupx, vid.dupy);
}

// Cuts a rectangle to the screen; false when nothing of it is left.
bool CutToScreen(int32_t *x, int32_t *y, int32_t *w, int32_t *h)
{
	// Order matters: the start is pulled to 0 first, shortening the size, so x = -10 with w = 50
	// becomes 0 and 40, and a rectangle wholly off the left ends at w <= 0 and is refused. Only
	// then is the far side cut, which leaves at least one pixel because x is already known to be
	// inside the screen.
	if (*x >= vid.width || *y >= vid.height)
		return false;
	if (*x < 0)
	{
		*w += *x;
		*x = 0;
	}
	if (*y < 0)
	{
		*h += *y;
		*y = 0;
	}
	if (*w <= 0 || *h <= 0)
		return false;
	*w = std::min(*w, vid.width - *x);
	*h = std::min(*h, vid.height - *y);
	return true;
}

// The colour, alpha and blend of a fade toward a palette colour or a darkening.
void FadeColour(uint16_t colour, int32_t strength, Colour *c, float *alpha, int32_t *blend)
{
	// Colours below 256 are palette entries blended over the screen, with strength as tenths: 5
	// gives alpha 127 / 255.
	if (colour < 256)
	{
		*c = FromPalette(pLocalPalette, colour);
		*alpha = kSoftwareTransToHwr[std::clamp(strength, 0, 10)] / 255.0f;
		*blend = kBlendAlpha;
		return;
	}
	// Other colours darken by subtraction over strengths 0 to 31. Red is taken away during the
	// first third, then green, then blue: f = 0.5 gives (1, 0.5, 0), and strength 31 gives (1, 1,
	// 1), which leaves black.
	const float f = std::min(static_cast<float>(strength) / 31.0f, 1.0f);
	*c = {std::min(1.0f, 3 * f), std::clamp(3 * f - 1, 0.0f, 1.0f), std::clamp(3 * f - 2, 0.0f, 1.0f)};
	*alpha = 1.0f;
	*blend = kBlendReverseSubtractive;
}

// Names of fade maps already warned about as missing.
std::set<std::string> &MissingFadeMaps()
{
	// Created on first use. Inserting a name reports whether it was new, and that limits the
	// warning to one for each name.
	static std::set<std::string> names;
	return names;
}

// Top rows of the two moving bars, in pixels.
int32_t upbary = 0, downbary = 0;
uint32_t vhsnoise = 1;

// The noise's own generator: it moves no random state of the game.
int32_t VhsNoise(int32_t below)
{
	// Unsigned arithmetic wraps by definition, which the generator relies on. The result comes
	// from the upper half of the state, and a limit of 0 or less still advances the state but
	// returns 0.
	vhsnoise = vhsnoise * 1103515245u + 12345u;
	return below > 0 ? static_cast<int32_t>((vhsnoise >> 16) % static_cast<uint32_t>(below)) : 0;
}

} // namespace

uint32_t V_ConsoleColour(int32_t index)
{
	// Any index outside the table, negative ones included, gets this fallback: no red, 0x80 green,
	// no blue.
	if (index < 0 || static_cast<std::size_t>(index) >= std::size(kConsoleColours))
		return 0x00800000;
	return kConsoleColours[index];
}

uint32_t V_FlatSide(std::size_t length)
{
	// A length that is no power of two, 0 included, has no side, and callers must then draw
	// nothing.
	if (!std::has_single_bit(length))
		return 0;
	// Half the exponent gives the root at once for an even power: 4096 gives 64. For 2048 the
	// start is 32 and the loop climbs to 45, since 45 × 45 = 2025 fits and 46 × 46 = 2116 does
	// not.
	uint32_t side = 1u << (std::bit_width(length) - 1) / 2;
	// An odd power of two: its root lies between side and 2 × side.
	while (static_cast<std::size_t>(side + 1) * (side + 1) <= length)
		side++;
	return side;
}

void V_DrawFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c)
{
	if (const v_hw2d_t *gl = Legacy())
		return gl->fill(x, y, w, h, c);
	if (!Batching())
		return;
	// One argument carries both the palette colour in its low byte and the drawing flags above it.
	const uint32_t flags = static_cast<uint32_t>(c);
	const int32_t level = V_ElementTransLevel(flags);
	if (level > 9)
		return;
	const bool clipped = V_GetClipRect() != nullptr;
	if (!(flags & V_NOSCALESTART))
	{
		// A fill of the whole base area is widened to the real screen. Scaled normally it would
		// cover just 1600 by 1000 of a 1920 by 1080 screen and leave margins.
		if (x == 0 && y == 0 && w == 320 && h == 200)
		{
			w = vid.width;
			h = vid.height;
		}
		else
			ScaleRect(&x, &y, &w, &h, flags);
	}
	if (!CutToScreen(&x, &y, &w, &h))
		return;
	const cliprect_t *clip = V_GetClipRect();
	if (clipped && clip)
	{
		// Solid fills are cut to the clip rectangle here, since RecordRect passes no clip edges
		// on. Where the two do not meet, the size is held at 0 rather than going negative.
		const int32_t left = std::max(x, clip->left), right = std::min(x + w, clip->right);
		const int32_t top = std::max(y, clip->top), bottom = std::min(y + h, clip->bottom);
		x = left;
		y = top;
		w = std::max(right - left, 0);
		h = std::max(bottom - top, 0);
	}
	RecordRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w), static_cast<float>(y + h),
		FromPalette(pMasterPalette, c), static_cast<float>(10 - level) / 10.0f, kBlendAlpha);
}

void V_DrawFillConsoleMap(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c)
{
	if (const v_hw2d_t *gl = Legacy())
		return gl->console_fill(x, y, w, h, c, V_ConsoleColour(cons_backcolor.value));
	// The flags' transparency only decides whether anything is drawn. The fill itself is half
	// opaque and takes its colour from the console setting, not from c.
	if (!Batching() || V_ElementTransLevel(static_cast<uint32_t>(c)) > 9)
		return;
	ScaleRect(&x, &y, &w, &h, static_cast<uint32_t>(c));
	if (!CutToScreen(&x, &y, &w, &h))
		return;
	RecordRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w), static_cast<float>(y + h),
		FromConsoleTable(cons_backcolor.value), 0.5f, kBlendAlpha);
}

void V_DrawDiag(int32_t x, int32_t y, int32_t wh, int32_t c)
{
	if (const v_hw2d_t *gl = Legacy())
		return gl->diag(x, y, wh, c);
	if (!Batching())
		return;
	if (!(c & V_NOSCALESTART))
	{
		// ScaleRect wants a height as well; the triangle has a single leg length, so a zero stands
		// in for it.
		int32_t h = 0;
		ScaleRect(&x, &y, &wh, &h, static_cast<uint32_t>(c));
	}
	if (x >= vid.width || y >= vid.height)
		return;
	int32_t leg = wh;
	if (y < 0)
		leg += y;
	// Tests whether anything reaches into the screen: x = -60 with a leg of 50 leaves -10, so
	// nothing is drawn.
	const int32_t leftcut = std::min(x, 0);
	x = std::max(x, 0);
	y = std::max(y, 0);
	if (leg <= 0 || leg + leftcut <= 0)
		return;
	const float fx = static_cast<float>(x), fy = static_cast<float>(y), fl = static_cast<float>(leg);
	// The right angle is at the bottom left, with the slope running from the top left down to the
	// bottom right.
	const v_vertex_t triangle[3] = {{fx, fy, 0, 0}, {fx + fl, fy + fl, 0, 0}, {fx, fy + fl, 0, 0}};
	// A flat of -1 means no texture. Alpha is fixed at 1, so transparency flags in c have no
	// effect here.
	RecordVertices(triangle, 3, FromPalette(pMasterPalette, c), 1.0f, -1);
}

void V_DrawFadeFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c, uint16_t colour, uint8_t strength)
{
	if (const v_hw2d_t *gl = Legacy())
		return gl->fade_fill(x, y, w, h, c, colour, strength);
	if (!Batching())
		return;
	// Only the placement flags of c matter in this path; the shade comes from colour and strength.
	ScaleRect(&x, &y, &w, &h, static_cast<uint32_t>(c));
	if (!CutToScreen(&x, &y, &w, &h))
		return;
	Colour fade;
	float alpha;
	int32_t blend;
	FadeColour(colour, strength, &fade, &alpha, &blend);
	RecordRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w), static_cast<float>(y + h), fade,
		alpha, blend);
}

void V_DrawFadeScreen(uint16_t colour, int32_t strength)
{
	if (const v_hw2d_t *gl = Legacy())
		return gl->fade_screen(colour, static_cast<uint8_t>(strength));
	if (!Batching())
		return;
	Colour fade;
	float alpha;
	int32_t blend;
	// A darkening uses the low byte of strength, so 256 acts as 0, the same value the legacy
	// branch passes. A palette fade keeps the whole number, and 256 is then clamped to 10.
	FadeColour(colour, colour < 256 ? strength : (strength & 0xFF), &fade, &alpha, &blend);
	RecordRect(0, 0, static_cast<float>(vid.width), static_cast<float>(vid.height), fade, alpha, blend);
}

void V_DrawFlatFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t flatlump)
{
	if (const v_hw2d_t *gl = Legacy())
		return gl->flat_fill(x, y, w, h, flatlump);
	// A negative lump number stands for no flat and would turn into a huge one in the cast below.
	if (!Batching() || flatlump < 0)
		return;
	// Tiles repeat at the side of the flat's texture, so the two always agree.
	const uint32_t side = V_FlatSide(W_LumpLength(static_cast<lumpnum_t>(flatlump)));
	if (side == 0)
		return;
	// Base units are only multiplied by the scale: no snapping, no centring and no cut to the
	// screen edge.
	const int32_t d = std::min(vid.dupx, vid.dupy);
	const float x1 = static_cast<float>(x * d), y1 = static_cast<float>(y * d);
	const float x2 = static_cast<float>((x + w) * d), y2 = static_cast<float>((y + h) * d);
	// Texture coordinates count tiles: 320 units of a flat with side 64 run from 0 to 5, so the
	// texture must repeat outside 0 to 1.
	const float u = static_cast<float>(w) / static_cast<float>(side);
	const float v = static_cast<float>(h) / static_cast<float>(side);
	// Two triangles that share the diagonal from the top left to the bottom right corner.
	const v_vertex_t triangles[6] = {{x1, y1, 0, 0}, {x2, y1, u, 0}, {x2, y2, u, v}, {x1, y1, 0, 0}, {x2, y2, u, v},
		{x1, y2, 0, v}};
	RecordVertices(triangles, 6, {1, 1, 1}, 1.0f, flatlump);
}

void V_DrawPatchFill(patch_t *patch)
{
	// Besides having nothing to draw, an empty picture would give the loops a step of 0 and they
	// would not end.
	if (!patch || patch->width <= 0 || patch->height <= 0)
		return;
	// V_NOSCALESTART makes the positions plain pixels while the picture is still enlarged by d, so
	// steps of d times its size make the tiles meet without gaps.
	const int32_t d = std::min(vid.dupx, vid.dupy);
	for (int32_t x = 0; x < vid.width; x += d * patch->width)
		for (int32_t y = 0; y < vid.height; y += d * patch->height)
			V_DrawStretchyFixedPatch(x * FRACUNIT, y * FRACUNIT, FRACUNIT, FRACUNIT, V_NOSCALESTART, patch, nullptr);
}

void V_DrawBlock(int32_t x, int32_t y, int32_t scrn, int32_t w, int32_t h, const uint8_t *src)
{
	// The block has to lie wholly inside the screen; this drawer does not cut to the edges but
	// treats the rest as a fatal error.
	if (x < 0 || y < 0 || x + w > vid.width || y + h > vid.height || scrn < 0 || scrn > 4)
		I_Error("Bad V_DrawBlock");
	// The plane is null after V_ResetScreens. A negative width would pass the test above and
	// become an enormous count in memcpy.
	uint8_t *dest = screens[scrn];
	if (!dest || w <= 0)
		return;
	const std::size_t pitch = static_cast<std::size_t>(vid.width);
	const uint8_t *end = dest + pitch * static_cast<std::size_t>(vid.height);
	dest += static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x);
	// Source rows are packed w bytes apart, while the destination moves a full screen row each
	// time.
	for (int32_t row = 0; row < h && dest < end; row++, dest += pitch, src += w)
		std::memcpy(dest, src, static_cast<std::size_t>(w));
}

uint8_t *V_LoadCustomFadeMap(const char *name)
{
	if (!name)
		return nullptr;
	const lumpnum_t lump = W_CheckNumForName(name);
	if (lump == LUMPERROR)
	{
		// Scripts pass these names: a missing map draws nothing.
		if (MissingFadeMaps().insert(name).second)
			CONS_Alert(ALERT_WARNING, "Fade map %s not found\n", name);
		return nullptr;
	}
	// The caller owns the map and must release it with Z_Free, as V_DrawCustomFadeScreen does. It
	// has the full 8192 bytes whatever the lump's length.
	auto *map = static_cast<uint8_t *>(Z_Malloc(kFadeMapSize, ZT_STATIC, nullptr));
	// Rows a short lump lacks leave every colour as it is.
	for (std::size_t i = 0; i < kFadeMapSize; i++)
		map[i] = static_cast<uint8_t>(i & 0xFF);
	// Longer lumps are cut to the map's size. One of 4096 bytes fills rows 0 to 15, and rows 16 to
	// 31 keep the identity values set above.
	const std::size_t length = std::min(W_LumpLength(lump), kFadeMapSize);
	if (length)
	{
		const auto *data = static_cast<const uint8_t *>(W_CacheLumpNum(lump, ZT_CACHE));
		std::memcpy(map, data, length);
	}
	return map;
}

const uint8_t *V_OffsetIntoFadeMap(const uint8_t *map, int32_t strength)
{
	// Strength 40 is held at 31 and gives the row at byte 7936. The result points inside the map,
	// so it must not be freed and ends with it.
	return map + std::clamp(strength, 0, 31) * 256;
}

void V_DrawCustomFadeScreen(const char *colormap, int32_t strength)
{
	// The legacy renderer gets no map, only a choice of two targets: 0 for FADEMAP1 and 31 for any
	// other name or none.
	if (const v_hw2d_t *gl = Legacy())
		return gl->custom_fade_screen(colormap && !std::strcmp(colormap, "FADEMAP1") ? 0 : 31, strength);
	if (rendermode != render_soft || !screens[0])
		return;
	uint8_t *map = V_LoadCustomFadeMap(colormap);
	if (!map)
		return;
	const uint8_t *row = V_OffsetIntoFadeMap(map, strength);
	uint8_t *screen = screens[0];
	// Runs over whole rows by pitch, so bytes past the visible width are remapped too. The change
	// hits the plane at once and is not recorded in the batch.
	const std::size_t bytes = vid.pitch * static_cast<std::size_t>(vid.height);
	for (std::size_t i = 0; i < bytes; i++)
		screen[i] = row[screen[i]];
	// Frees the start of the map; row may point into its middle.
	Z_Free(map);
}

void V_DrawFadeConsBack(int32_t lines)
{
	if (const v_hw2d_t *gl = Legacy())
		return gl->console_back(V_ConsoleColour(cons_backcolor.value), lines);
	if (!Batching())
		return;
	// The height is given in screen pixels, not base units, counted from the top edge.
	RecordRect(0, 0, static_cast<float>(vid.width), static_cast<float>(lines), FromConsoleTable(cons_backcolor.value),
		0.5f, kBlendAlpha);
}

void V_EncoreInvertScreen()
{
	if (const v_hw2d_t *gl = Legacy())
		return gl->encore_invert();
	if (!Batching())
		return;
	// The inversion comes from the blend mode; the rectangle only supplies full white over the
	// whole screen.
	RecordRect(0, 0, static_cast<float>(vid.width), static_cast<float>(vid.height), {1, 1, 1}, 1.0f, kBlendInvert);
}

void V_DrawPromptBack(int32_t boxheight, int32_t colour)
{
	// Values 256 to 511 mean palette colours, with 256 taken off, and are drawn as a solid fill.
	// Lower ones index the console colours, and INT32_MAX asks for the colour set for the console.
	if (colour >= 256 && colour < 512)
	{
		// A negative height is an exact size; a positive one counts text lines: 4 gives 16 + 10 =
		// 26.
		const int32_t height = boxheight < 0 ? -boxheight : 4 * boxheight + 5 * (boxheight / 2);
		// The screen's width in base units, so the box reaches both edges: 1920 at scale 5 is 384
		// and starts at -32. V_DrawFill scales that to -160 and its centring adds the 160 back.
		const int32_t width = vid.width / std::max(vid.dupx, 1);
		V_DrawFill((320 - width) / 2, 200 - height, width, height, (colour - 256) | V_SNAPTOBOTTOM);
		return;
	}
	if (colour == INT32_MAX)
		colour = cons_backcolor.value;
	if (const v_hw2d_t *gl = Legacy())
		return gl->prompt_back(V_ConsoleColour(colour), boxheight * vid.dupy);
	if (!Batching())
		return;
	// The lines are scaled to pixels before the formula runs, so the halving is done on pixels: 4
	// lines at scale 5 give 20, then 80 + 50 = 130.
	const int32_t b = boxheight * vid.dupy;
	const int32_t height = b < 0 ? -b : 4 * b + 5 * (b / 2);
	// The console colour at the console's own translucency; White, the
	// lightest, a little more opaque so text stays readable on it.
	RecordRect(0, static_cast<float>(vid.height - height), static_cast<float>(vid.width),
		static_cast<float>(vid.height), FromConsoleTable(colour), colour == 0 ? 192 / 255.0f : 128 / 255.0f,
		kBlendAlpha);
}

void V_DrawVhsEffect(bool rewind)
{
	// Plane 4 is the scratch image, so both planes and the translucency tables must exist.
	if (rendermode != render_soft || !screens[0] || !screens[4] || !transtables)
		return;
	// Rewinding first runs the plain effect, then distorts its result once more, so the bars move
	// twice in such a call.
	if (rewind)
		V_DrawVhsEffect(false);
	const float upspeed = rewind ? 3.0f : 1.8f;
	const int32_t downspeed = rewind ? 2 : 1;
	// Whole integers: as bytes these wrap and the bars vanish on large screens.
	const int32_t distortion = vid.dupx * (rewind ? 32 : 8);
	const int32_t barsize = vid.dupy * 32;

	// Steps follow the time passed since the last frame, so the speed does not hang on the frame
	// rate. At scale 5 the upward bar moves 9 pixels per tic, or 15 in rewind.
	upbary -= FixedMul(static_cast<fixed16_t>(static_cast<float>(vid.dupy) * upspeed), renderdeltatics);
	downbary += FixedMul(vid.dupy * downspeed, renderdeltatics);
	// A bar that has left the screen completely comes back in at the opposite edge.
	if (upbary < -barsize)
		upbary = vid.height;
	if (downbary > vid.height)
		downbary = -barsize;

	const int32_t width = vid.width;
	const std::size_t pitch = vid.pitch;
	// Rows are handled in pairs that share one shift, one table and one noise value.
	for (int32_t y = 0; y < vid.height; y += 2)
	{
		int32_t offset = 0;
		const uint8_t *map = transtables + 0x81300;
		if (y >= upbary && y < upbary + barsize)
		{
			// Distance to the bar's nearer edge, so the shift grows to the middle and falls again.
			// At scale 5, plain, the bar is 160 high, and d = 80 gives the full 40 pixels.
			const int32_t d = std::min(y - upbary, upbary + barsize - y);
			offset = distortion * 2 * d / barsize;
			map = transtables + 0x61800;
		}
		if (y >= downbary && y < downbary + barsize)
		{
			const int32_t d = std::min(y - downbary, downbary + barsize - y);
			// The downward bar pulls the other way at half strength, so where the bars overlap
			// they partly cancel out.
			offset = offset - (distortion / 2) * 2 * d / barsize;
			// Relative to the table chosen so far: from the default it lands on 0x61800, the
			// upward bar's table, and inside that bar it goes further down to 0x41D00.
			map -= 0x1FB00;
		}
		// Adds 0 to 2 × dupx - 1 pixels of jitter to each pair of rows.
		offset += VhsNoise(2 * vid.dupx);
		if ((y == 0 && offset < 0) || (y >= vid.height - 2 && offset > 0))
			offset = 0;
		for (int32_t row = y; row < y + 2 && row < vid.height; row++)
		{
			const uint8_t *src = screens[0] + static_cast<std::size_t>(row) * pitch;
			uint8_t *dest = screens[4] + static_cast<std::size_t>(row) * pitch;
			for (int32_t x = 0; x < width; x++)
			{
				// Shifted reads stop at the row's ends and repeat the edge pixel instead of taking
				// pixels from a neighbouring row.
				const int32_t from = std::clamp(x + offset, 0, width - 1);
				dest[x] = map[src[from]];
			}
		}
	}
	// The shifted image is built in plane 4 and copied back at the end, because writing in place
	// would let later pixels read ones already changed.
	std::memcpy(screens[0], screens[4], pitch * static_cast<std::size_t>(vid.height));
}

void V_ResetVhsEffect()
{
	// The fixed seed makes the noise repeat the same sequence after each reset. Clearing the names
	// lets a map that is still missing be reported again.
	upbary = downbary = 0;
	vhsnoise = 1;
	MissingFadeMaps().clear();
}
