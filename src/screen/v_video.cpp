// Palettes, gamma and the colour cube.

#include "screen/v_video.h"

#include "core/calltrace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "console/console.h"
#include "console/cvar_table.h"
#include "console/m_config.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "resources/p_mapheader.h"

// Turns a palette lump into three palettes: the lump's colours, the same in linear light, and the
// ones shown. LoadPalette reads the lump, has BuildCube turn the colour settings into the eight
// corners of Cubepal, then carries each colour through V_GammaCorrect and V_CubeApply. Cubeapply
// must be settled before the palettes are allocated, since it decides whether the shown palette
// gets a block of its own. Once the configuration is loaded, a change to a setting wired up by
// V_InstallCvarHandlers runs the whole load again, which replaces every palette block.
RGBA_t *pMasterPalette = nullptr;
RGBA_t *pGammaCorrectedPalette = nullptr;
RGBA_t *pLocalPalette = nullptr;
std::size_t currentPaletteSize = 0;
float Cubepal[2][2][2][3];
bool Cubeapply = false;

namespace
{

// Colours the palettes hold: whole sub-palettes of 256.
std::size_t paletteColours = 0;

// 256 colours of three bytes: red, green, blue.
constexpr std::size_t kSubPaletteBytes = 768;
constexpr float kGamma = 2.2f;

bool AtDefault(const consvar_t &var)
{
	return var.value == std::atoi(var.defaultvalue);
}

// The six colours of the cube: their settings and their corner.
struct CubeColour
{
	consvar_t *hue, *gamma, *saturation;
	int r, g, b;
	int n; // 1 for the primaries, 2 for their mixes
};

// The black and white corners have no entry: BuildCube sets them from the global gamma alone, and
// saturation leaves them as they are.
const CubeColour kCubeColours[6] = {
	{&cv_rhue, &cv_rgamma, &cv_rsaturation, 1, 0, 0, 1},
	{&cv_yhue, &cv_ygamma, &cv_ysaturation, 1, 1, 0, 2},
	{&cv_ghue, &cv_ggamma, &cv_gsaturation, 0, 1, 0, 1},
	{&cv_chue, &cv_cgamma, &cv_csaturation, 0, 1, 1, 2},
	{&cv_bhue, &cv_bgamma, &cv_bsaturation, 0, 0, 1, 1},
	{&cv_mhue, &cv_mgamma, &cv_msaturation, 1, 0, 1, 2},
};

float *Corner(const CubeColour &c)
{
	return Cubepal[c.r][c.g][c.b];
}

void SetCorner(float *corner, float r, float g, float b)
{
	corner[0] = r;
	corner[1] = g;
	corner[2] = b;
}

void UnitCube()
{
	for (int r = 0; r < 2; r++)
		for (int g = 0; g < 2; g++)
			for (int b = 0; b < 2; b++)
				SetCorner(Cubepal[r][g][b], static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
}

// Range and base of a colour's brightness: its own gamma within the global one.
void ColourRange(int32_t gamma, float globalrange, float globalbase, float *range, float *base)
{
	*range = gamma != 0 ? static_cast<float>(255 - 8 * std::abs(gamma)) / 255.0f * globalrange : globalrange;
	*base = (gamma > 0 ? static_cast<float>(8 * gamma) / 255.0f : 0.0f) + globalbase;
}

// Builds the cube from the settings; Cubeapply tells whether it is in use.
void BuildCube()
{
	// A positive gamma lifts black and keeps white at 1, a negative one lowers white and keeps
	// black at 0. For 5, R0 is 215/255 and B0 40/255; for -5, R0 is 215/255 and B0 0.
	const int32_t g = cv_globalgamma.value;
	const float R0 = g != 0 ? static_cast<float>(255 - 8 * std::abs(g)) / 255.0f : 1.0f;
	const float B0 = g > 0 ? static_cast<float>(8 * g) / 255.0f : 0.0f;
	const float q = static_cast<float>(0.33 * static_cast<double>(R0) + static_cast<double>(B0));

	bool defaults = AtDefault(cv_globalgamma);
	for (const CubeColour &c : kCubeColours)
		defaults = defaults && AtDefault(*c.hue) && AtDefault(*c.gamma);

	// Runs even at default settings, because the saturation steps below scale whatever the corners
	// hold.
	UnitCube();
	bool inuse = !defaults;
	if (inuse)
	{
		SetCorner(Cubepal[0][0][0], B0, B0, B0);
		SetCorner(Cubepal[1][1][1], B0 + R0, B0 + R0, B0 + R0);
		for (const CubeColour &c : kCubeColours)
		{
			float range, base;
			ColourRange(c.gamma->value, R0, B0, &range, &base);
			const int32_t hue = c.hue->value;
			const float top = range + base, bottom = base;
			// Hue runs in 24 steps around the colour wheel: hue / 4 picks the sixth, hue % 4 the
			// quarter step within it. With range 1 and base 0, hue 6 is case 1 with f 0.5, giving
			// (0.5, 1, 0), halfway from yellow to green.
			const float f = static_cast<float>(hue % 4) * range * 0.25f;
			const float rising = base + f, falling = top - f;
			float *corner = Corner(c);
			switch (hue / 4)
			{
			case 1: SetCorner(corner, falling, top, bottom); break;
			case 2: SetCorner(corner, bottom, top, rising); break;
			case 3: SetCorner(corner, bottom, falling, top); break;
			case 4: SetCorner(corner, rising, bottom, top); break;
			case 5: SetCorner(corner, top, bottom, falling); break;
			// Takes hues 0 to 3, red toward yellow, and any value outside the other five sixths.
			default: SetCorner(corner, top, rising, bottom); break;
			}
		}
	}

	for (const CubeColour &c : kCubeColours)
	{
		if (AtDefault(*c.saturation))
			continue;
		float range, base;
		ColourRange(c.gamma->value, R0, B0, &range, &base);
		const int32_t hue = c.hue->value;
		const float s = static_cast<float>(c.saturation->value) / 10.0f;
		const float step = static_cast<float>(hue % 4) * 0.25f;
		// The sum of the hue's three channels, counted in ranges above the base: 1 at a primary, 2
		// at a mix. Hue 6 gives 2 - 0.5 = 1.5, matching 0.5 + 1 + 0.
		const float k = (hue & 4) ? 2.0f - step : 1.0f + step;
		const float grey = (k * q * range + base) * (1.0f - s);
		// A saturation of 10 makes s 1 and changes nothing; 0 leaves only the grey, equal in all
		// channels.
		for (int ch = 0; ch < 3; ch++)
			Corner(c)[ch] = Corner(c)[ch] * s + grey;
		inuse = true;
	}

	// Works on corners that already carry their own saturation, so the two effects multiply.
	if (!AtDefault(cv_globalsaturation))
	{
		const float s = static_cast<float>(cv_globalsaturation.value) / 10.0f;
		for (const CubeColour &c : kCubeColours)
			for (int ch = 0; ch < 3; ch++)
				Corner(c)[ch] = Corner(c)[ch] * s + (1.0f - s) * static_cast<float>(c.n) * q;
		inuse = true;
	}

	// The grey mixed in can pass 1: for a mix it tends to 2 * q, which is too much once q is above
	// 0.5.
	if (inuse)
		for (auto &plane : Cubepal)
			for (auto &row : plane)
				for (auto &corner : row)
					for (float &value : corner)
						value = std::clamp(value, 0.0f, 1.0f);
	Cubeapply = inuse;
}

// The blocks this module made; the palette pointers may be pointed elsewhere
// (a picture converter's own palette), so only these are freed.
std::vector<void *> ownedPalettes;

void FreePalettes()
{
	// Freeing by this list also avoids a double free when pLocalPalette shares the master's block.
	for (void *block : ownedPalettes)
		Z_Free(block);
	ownedPalettes.clear();
	pMasterPalette = pGammaCorrectedPalette = pLocalPalette = nullptr;
	paletteColours = 0;
}

RGBA_t *NewPalette(std::size_t colours)
{
	void *block = Z_Malloc(colours * sizeof(RGBA_t), ZT_STATIC, nullptr);
	ownedPalettes.push_back(block);
	return static_cast<RGBA_t *>(block);
}

} // namespace

RGBA_t V_GammaCorrect(RGBA_t colour, double power)
{
	// Truncation loses a little each way: 128 becomes 55 at power 2.2, and 55 comes back as 126.
	auto channel = [power](uint8_t c) { return static_cast<uint8_t>(std::pow(c / 255.0, power) * 255.0); };
	return {channel(colour.red), channel(colour.green), channel(colour.blue), colour.alpha};
}

void V_CubeApply(uint8_t rgb[3])
{
	if (!Cubeapply)
		return;
	// All three inputs are taken before the loop, which overwrites rgb one channel at a time. The
	// corners are then blended along red, green and blue in turn, so pure red yields exactly the
	// corner [1][0][0].
	const float u = rgb[0] / 255.0f, v = rgb[1] / 255.0f, w = rgb[2] / 255.0f;
	for (int ch = 0; ch < 3; ch++)
	{
		float alongred[2][2];
		for (int g = 0; g < 2; g++)
			for (int b = 0; b < 2; b++)
				alongred[g][b] = Cubepal[0][g][b][ch] * (1.0f - u) + Cubepal[1][g][b][ch] * u;
		float alonggreen[2];
		for (int b = 0; b < 2; b++)
			alonggreen[b] = alongred[0][b] * (1.0f - v) + alongred[1][b] * v;
		const float value = (alonggreen[0] * (1.0f - w) + alonggreen[1] * w) * 255.0f;
		rgb[ch] = static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
	}
}

void LoadPalette(const char *lumpname)
{
	// An add-on map may name a palette number whose lump no file has: the
	// default palette stands in, and without one a black palette.
	lumpnum_t lump = W_CheckNumForName(lumpname);
	// A missing PLAYPAL is not looked up a second time.
	if (lump == LUMPERROR && std::strcmp(lumpname, "PLAYPAL") != 0)
	{
		CONS_Alert(ALERT_WARNING, "Palette lump %s not found; using PLAYPAL\n", lumpname);
		lump = W_CheckNumForName("PLAYPAL");
	}
	currentPaletteSize = lump == LUMPERROR ? 0 : W_LumpLength(lump);
	// A lump of part of a sub-palette is padded with black to whole ones.
	const std::size_t subpalettes = std::max<std::size_t>(1,
		(currentPaletteSize + kSubPaletteBytes - 1) / kSubPaletteBytes);
	if (lump != LUMPERROR && currentPaletteSize != subpalettes * kSubPaletteBytes)
		CONS_Alert(ALERT_WARNING,
			"Palette lump %s is %zu bytes, not a whole number of 768-byte palettes; the rest is black\n", lumpname,
			currentPaletteSize);
	// A lump of 1,000 bytes gets two sub-palettes, 1,536 bytes, with the last 536 left zero.
	std::vector<uint8_t> bytes(subpalettes * kSubPaletteBytes, 0);
	if (lump != LUMPERROR)
		W_ReadLumpHeader(lump, bytes.data(), currentPaletteSize, 0);

	// Before the configuration is read the settings are not consulted and colours pass unchanged.
	if (gameconfig_loaded)
		BuildCube();
	else
		Cubeapply = false;

	// Pointers kept from the previous palettes are dead from here on.
	FreePalettes();
	paletteColours = subpalettes * 256;
	pMasterPalette = NewPalette(paletteColours);
	pGammaCorrectedPalette = NewPalette(paletteColours);
	// With the cube off, the shown palette is the master block itself, so its colours skip the
	// lossy trip through linear light.
	pLocalPalette = Cubeapply ? NewPalette(paletteColours) : pMasterPalette;
	const double linear = static_cast<double>(kGamma);
	const double shown = static_cast<double>(1.0f / kGamma);
	for (std::size_t i = 0; i < paletteColours; i++)
	{
		pMasterPalette[i] = {bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2], 0xFF};
		RGBA_t colour = V_GammaCorrect(pMasterPalette[i], linear);
		if (Cubeapply)
		{
			uint8_t rgb[3] = {colour.red, colour.green, colour.blue};
			V_CubeApply(rgb);
			colour = {rgb[0], rgb[1], rgb[2], colour.alpha};
		}
		pGammaCorrectedPalette[i] = colour;
		if (Cubeapply)
			pLocalPalette[i] = V_GammaCorrect(colour, shown);
	}
}

std::size_t V_SubPaletteCount()
{
	return paletteColours / 256;
}

void V_ResetPalettes()
{
	FreePalettes();
	currentPaletteSize = 0;
	Cubeapply = false;
	UnitCube();
}

const char *R_GetPalname(uint16_t num)
{
	// One shared buffer: the next call overwrites the name returned by the last.
	static char palname[9];
	if (num > 0 && num <= 10000)
		std::snprintf(palname, sizeof palname, "PAL%04u", static_cast<unsigned>(num - 1));
	else
		std::snprintf(palname, sizeof palname, "PLAYPAL");
	return palname;
}

const char *GetPalette()
{
	// The player's setting wins over the map's palette; if its lump is missing, the choice falls
	// through to the map.
	if (cv_palette.string && cv_palette.string[0])
	{
		if (W_CheckNumForName(cv_palette.string) != LUMPERROR)
			return cv_palette.string;
		CONS_Alert(ALERT_WARNING, "cv_palette %s lump does not exist\n", cv_palette.string);
	}
	// Map numbers start at 1, so these checks must come before mapheaderinfo is indexed with
	// gamemap - 1.
	if (gamestate != GS_LEVEL || gamemap < 1 || gamemap > nummapheaders || !mapheaderinfo[gamemap - 1])
		return "PLAYPAL";
	const mapheader_t *header = mapheaderinfo[gamemap - 1];
	return R_GetPalname(encoremode ? header->encorepal : header->palette);
}

namespace
{

// Applies the palette settings once start-up has read the configuration.
void CV_palette_OnChange()
{
	if (!gameconfig_loaded)
		return;
	LoadPalette(GetPalette());
	// Must follow LoadPalette, which has just replaced the palette blocks.
	V_SetPalette(0);
}

} // namespace

void V_InstallCvarHandlers()
{
	// A setting that BuildCube reads has to be listed here, or changing it would not rebuild the
	// palettes.
	consvar_t *const settings[] = {&cv_palette, &cv_palettenum, &cv_globalgamma, &cv_globalsaturation, &cv_rhue,
		&cv_yhue, &cv_ghue, &cv_chue, &cv_bhue, &cv_mhue, &cv_rgamma, &cv_ygamma, &cv_ggamma, &cv_cgamma, &cv_bgamma,
		&cv_mgamma, &cv_rsaturation, &cv_ysaturation, &cv_gsaturation, &cv_csaturation, &cv_bsaturation,
		&cv_msaturation};
	for (consvar_t *setting : settings)
		CV_SetChangeHandler(*setting, CV_palette_OnChange);
}

std::size_t V_PaletteCount()
{
	return paletteColours / 256;
}
