/*
 * Draws sky planes as columns whose texture column follows the view angle and whose texture row
 * hangs from a fixed anchor. R_SetupSkyDraw derives the anchors from the texture and refreshes the
 * scale; R_DrawSkyPlane and its batches read both, so setup must come before drawing. A plane is
 * cut into batches that each fill their own column record, and the same batch code runs on the
 * worker pool or on the calling thread.
 */
#include "render/r_drawfuncs.h"
#include "render/r_sky.h"

#include <algorithm>

#include "core/z_zone.h"
#include "core/thread_pool.h"
#include "render/r_data.h"
#include "render/r_debug.h"
#include "render/r_draw.h"
#include "render/r_main.h"
#include "render/r_plane.h"
#include "resources/r_patch.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"
#include "screen/screen.h"

int32_t skytexture = 0;
char levelskytexture[9];
char globallevelskytexture[9];
fixed16_t skytexturemid, skytextureoffset;

void R_ResetSky()
{
	skytexture = 0;
	levelskytexture[0] = globallevelskytexture[0] = '\0';
	skytexturemid = skytextureoffset = 0;
}

void R_SetupSkyDraw(int32_t texture)
{
	skytexturemid = skytextureoffset = 0;
	if (textures && texture >= 0 && texture < numtextures && textures[texture])
	{
		const texture_t *tex = textures[texture];
		skytexturemid = (tex->height / 2) * FRACUNIT;
		if (tex->kind == TEXTUREKIND_SINGLEPATCH && tex->patchcount > 0)
		{
			const texturepatch_t &picture = tex->patches[0];
			if (const patch_t *patch = W_CachePatchNumPwad(picture.wad, picture.lump, ZT_CACHE))
			{
				skytexturemid += patch->topoffset * FRACUNIT;
				skytextureoffset = patch->leftoffset * FRACUNIT;
			}
		}
	}
	R_SetSkyScale();
}

void R_SetSkyScale()
{
	const fixed16_t whole = vid.dupx << FRACBITS;
	const fixed16_t exact = vid.fscalex;
	// The fractional part of the screen scale counts twice: dupx 2 and fscalex 2.5 give a divisor
	// of 2.5 + 0.5 = 3.0, while a whole scale is used as it is.
	for (int32_t view = 0; view < 4; view++)
		skyscale[view] = FixedDiv(fovtan[view], exact + (exact - whole));
}

namespace
{

constexpr int32_t kSkyBatchColumns = 8;

// Up to 8 sky columns from first on, with their own copy of the column record.
struct SkyBatch
{
	const visplane_t *plane;
	void (*drawer)(const drawcolumndata_t *);
	int32_t first;
	int32_t texture;
	drawcolumndata_t dc;

	void operator()()
	{
		const int32_t last = std::min(first + kSkyBatchColumns - 1, plane->maxx);
		const uint8_t view = viewssnum & 3;
		for (int32_t x = first; x <= last; x++)
		{
			// A top below the bottom marks a column where the plane shows no sky.
			if (plane->top[x] > plane->bottom[x])
				continue;
			const binangle_t angle = xtoviewangle[view][x];
			dc.step = FixedMul(skyscale[view], finecosine[angle >> ANGLETOFINESHIFT]);
			// The top 10 bits of the angle pick the column, so a full turn spans 1024 columns and
			// a quarter turn 256.
			const int32_t column = (skytextureoffset >> FRACBITS) -
				static_cast<int32_t>((plane->viewangle + angle) >> 22);
			dc.source = R_GetColumn(texture, column);
			dc.x = x;
			dc.y1 = plane->top[x];
			dc.y2 = plane->bottom[x];
			drawer(&dc);
		}
	}
};

} // namespace

void R_DrawSkyPlane(visplane_t *plane, void (*drawer)(const drawcolumndata_t *), bool parallel)
{
	R_CheckDebugHighlight(DEBUGRENDER_SKY);
	R_SetColumnFunc(COLKIND_BASE, false);
	if (!textures || skytexture < 0 || skytexture >= numtextures || !textures[skytexture] || !drawer)
		return;
	// The translated number can differ from skytexture, so it goes through the range checks again.
	const int32_t texture = texturetranslation ? texturetranslation[skytexture] : skytexture;
	if (texture < 0 || texture >= numtextures || !textures[texture] || textures[texture]->height <= 0)
		return;
	if (!texturecache[texture])
		R_GenerateTexture(texture);

	SkyBatch batch{};
	batch.plane = plane;
	batch.drawer = drawer;
	batch.texture = texture;
	batch.dc.colormap = batch.dc.fullbright = encoremap ? colormaps + 32 * 256 : colormaps;
	batch.dc.midfrac = skytexturemid;
	// Height must be above zero here, which the early return ensures.
	batch.dc.wrapheight = textures[texture]->height;
	batch.dc.sourcelength = textures[texture]->height;
	batch.dc.flatcolor = r8_flatcolor;
	batch.dc.flatcolormap = colormaps;
	for (batch.first = plane->minx; batch.first <= plane->maxx; batch.first += kSkyBatchColumns)
	{
		if (parallel && yrvo::g_main_threadpool)
			yrvo::g_main_threadpool->schedule(batch);
		else
			batch();
	}
}
