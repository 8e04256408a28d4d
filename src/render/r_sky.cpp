#include "render/r_sky.h"

#include "core/calltrace.h"
#include "core/z_zone.h"
#include "render/r_main.h"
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
	CallTrace_Note("R_SetupSkyDraw");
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
	for (int32_t view = 0; view < 4; view++)
		skyscale[view] = FixedDiv(fovtan[view], exact + (exact - whole));
}
