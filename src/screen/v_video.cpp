// Palettes, gamma and the colour cube.

#include "screen/v_video.h"

#include "core/calltrace.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "render/r_draw.h"
#include "resources/w_wad.h"

// Stand-in: the real one rebuilds the palette from the gamma, hue and saturation settings.
static void CV_palette_OnChange() {}

void V_InstallCvarHandlers()
{
	consvar_t *const settings[] = {&cv_palette, &cv_palettenum, &cv_globalgamma, &cv_globalsaturation, &cv_rhue,
		&cv_yhue, &cv_ghue, &cv_chue, &cv_bhue, &cv_mhue, &cv_rgamma, &cv_ygamma, &cv_ggamma, &cv_cgamma, &cv_bgamma,
		&cv_mgamma, &cv_rsaturation, &cv_ysaturation, &cv_gsaturation, &cv_csaturation, &cv_bsaturation,
		&cv_msaturation};
	for (consvar_t *setting : settings)
		CV_SetChangeHandler(*setting, CV_palette_OnChange);
}

RGBA_t *pMasterPalette = nullptr;
RGBA_t *pLocalPalette = nullptr;

// Stand-in: the real one also builds the gamma-corrected palette and, with
// the colour-cube settings in use, a local palette of its own. This one
// loads the lump as the master palette and shows it as it is.
void LoadPalette(const char *lumpname)
{
	const lumpnum_t lump = W_GetNumForName(lumpname);
	const std::size_t colours = W_LumpLength(lump) / 3;
	const auto *bytes = static_cast<const uint8_t *>(W_CacheLumpNum(lump, ZT_CACHE));
	Z_Free(pMasterPalette);
	pMasterPalette = static_cast<RGBA_t *>(Z_Malloc(colours * sizeof(RGBA_t), ZT_STATIC, nullptr));
	for (std::size_t i = 0; i < colours; i++)
		pMasterPalette[i] = {bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2], 0xFF};
	pLocalPalette = pMasterPalette;
	Z_Free(const_cast<uint8_t *>(bytes));
}

namespace
{

constexpr uint16_t kNotComputed = 0xFFFF;

std::size_t LutCell(uint8_t r, uint8_t g, uint8_t b)
{
	return static_cast<std::size_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

} // namespace

void InitColorLUT(colorlookup_t *lut, const RGBA_t *palette, bool makecolors)
{
	if (lut->init && std::memcmp(lut->palette, palette, sizeof lut->palette) == 0)
		return;
	lut->init = true;
	std::memcpy(lut->palette, palette, sizeof lut->palette);
	std::fill(std::begin(lut->table), std::end(lut->table), kNotComputed);
	if (!makecolors)
		return;
	for (int r = 0; r < 255; r++)
		for (int g = 0; g < 255; g++)
			for (int b = 0; b < 255; b++)
			{
				uint16_t &cell = lut->table[LutCell(r, g, b)];
				if (cell == kNotComputed)
					cell = NearestPaletteColor(r, g, b, lut->palette);
			}
}

uint8_t GetColorLUT(colorlookup_t *lut, uint8_t r, uint8_t g, uint8_t b)
{
	uint16_t &cell = lut->table[LutCell(r, g, b)];
	if (cell == kNotComputed)
		cell = NearestPaletteColor(r, g, b, lut->palette);
	return static_cast<uint8_t>(cell);
}

uint8_t GetColorLUTDirect(const colorlookup_t *lut, uint8_t r, uint8_t g, uint8_t b)
{
	return static_cast<uint8_t>(lut->table[LutCell(r, g, b)]);
}

// Stand-in: the real one resets the clipping rectangle; this one only notes the call.
void V_ClearClipRect()
{
	CallTrace_Note("V_ClearClipRect");
}

// Stand-in: the real one fades the screen; this one only notes the call.
void V_DrawFadeScreen(uint16_t, int32_t)
{
	CallTrace_Note("V_DrawFadeScreen");
}

// Stand-in: the real one fades the screen through the colormap; this one only notes the call.
void V_DrawCustomFadeScreen(const char *, int32_t)
{
	CallTrace_Note("V_DrawCustomFadeScreen");
}
