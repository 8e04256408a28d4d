#include "render/r_data.h"

#include "core/calltrace.h"

#include "console/console.h"
#include "core/z_zone.h"
#include "kart/k_brightmap.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"

customcolormap_t *extra_colormaps;

namespace
{

customcolormap_t *NewColormap(uint32_t rgba, uint32_t fadergba, uint8_t fadestart, uint8_t fadeend, uint8_t flags,
	bool lighttable)
{
	auto *colormap = static_cast<customcolormap_t *>(Z_Calloc(sizeof(customcolormap_t), ZT_LEVEL, nullptr));
	colormap->rgba = rgba;
	colormap->fadergba = fadergba;
	colormap->fadestart = fadestart;
	colormap->fadeend = fadeend;
	colormap->flags = flags;
	if (lighttable)
		colormap->lighttable = R_CreateLightTable(colormap);
	return colormap;
}

bool SameValues(const customcolormap_t *c, uint32_t rgba, uint32_t fadergba, uint8_t fadestart, uint8_t fadeend,
	uint8_t flags)
{
	return c->rgba == rgba && c->fadergba == fadergba && c->fadestart == fadestart && c->fadeend == fadeend
		&& c->flags == flags;
}

} // namespace

void R_ClearColormaps()
{
	// The old list went, or goes, with the level's zone tag.
	extra_colormaps = R_CreateDefaultColormap(true);
}

customcolormap_t *R_CreateDefaultColormap(bool lighttable)
{
	return NewColormap(0, DEFAULT_FADERGBA, 0, 31, 0, lighttable);
}

customcolormap_t *R_GetDefaultColormap()
{
	if (!extra_colormaps)
		R_ClearColormaps();
	return extra_colormaps;
}

customcolormap_t *R_CopyColormap(const customcolormap_t *colormap, bool lighttable)
{
	if (!colormap)
		colormap = R_GetDefaultColormap();
	return NewColormap(colormap->rgba, colormap->fadergba, colormap->fadestart, colormap->fadeend, colormap->flags,
		lighttable);
}

void R_AddColormapToList(customcolormap_t *colormap)
{
	colormap->next = nullptr;
	if (!extra_colormaps)
	{
		colormap->prev = nullptr;
		extra_colormaps = colormap;
		return;
	}
	customcolormap_t *tail = extra_colormaps;
	while (tail->next)
		tail = tail->next;
	tail->next = colormap;
	colormap->prev = tail;
}

bool R_CheckDefaultColormapByValues(bool checkrgba, bool checkfadergba, bool checkparams, uint32_t rgba,
	uint32_t fadergba, uint8_t fadestart, uint8_t fadeend, uint8_t flags)
{
	if (checkparams && (fadestart != 0 || fadeend != 31 || flags != 0))
		return false;
	if (checkrgba && rgba != 0)
		return false;
	return !checkfadergba || fadergba == DEFAULT_FADERGBA;
}

bool R_CheckDefaultColormap(const customcolormap_t *colormap, bool checkrgba, bool checkfadergba, bool checkparams)
{
	if (!colormap)
		return true;
	return R_CheckDefaultColormapByValues(checkrgba, checkfadergba, checkparams, colormap->rgba, colormap->fadergba,
		colormap->fadestart, colormap->fadeend, colormap->flags);
}

bool R_CheckEqualColormaps(const customcolormap_t *a, const customcolormap_t *b, bool checkrgba,
	bool checkfadergba, bool checkparams)
{
	if (!a)
		a = R_GetDefaultColormap();
	if (!b)
		b = R_GetDefaultColormap();
	if (a == b)
		return true;
	if (checkparams && (a->fadestart != b->fadestart || a->fadeend != b->fadeend || a->flags != b->flags))
		return false;
	if (checkrgba && a->rgba != b->rgba)
		return false;
	return !checkfadergba || a->fadergba == b->fadergba;
}

customcolormap_t *R_GetColormapFromListByValues(uint32_t rgba, uint32_t fadergba, uint8_t fadestart,
	uint8_t fadeend, uint8_t flags)
{
	int32_t position = 0;
	for (customcolormap_t *c = extra_colormaps; c; c = c->next, position++)
	{
		if (!SameValues(c, rgba, fadergba, fadestart, fadeend, flags))
			continue;
		CONS_Debug(DBG_RENDER, "Found Colormap %d: rgba(%d,%d,%d,%d) fadergba(%d,%d,%d,%d)\n", position,
			rgba & 0xFF, (rgba >> 8) & 0xFF, (rgba >> 16) & 0xFF, rgba >> 24, fadergba & 0xFF,
			(fadergba >> 8) & 0xFF, (fadergba >> 16) & 0xFF, fadergba >> 24);
		return c;
	}
	return nullptr;
}

customcolormap_t *R_GetColormapFromList(const customcolormap_t *colormap)
{
	return R_GetColormapFromListByValues(colormap->rgba, colormap->fadergba, colormap->fadestart,
		colormap->fadeend, colormap->flags);
}

customcolormap_t *R_CreateColormap(uint32_t rgba, uint32_t fadergba, uint8_t fadestart, uint8_t fadeend,
	uint8_t flags)
{
	if (R_CheckDefaultColormapByValues(true, true, true, rgba, fadergba, fadestart, fadeend, flags))
		return nullptr;
	if (customcolormap_t *listed = R_GetColormapFromListByValues(rgba, fadergba, fadestart, fadeend, flags))
		return listed;
	CONS_Debug(DBG_RENDER, "Creating Colormap: rgba(%x) fadergba(%x)\n", rgba, fadergba);
	customcolormap_t *colormap = NewColormap(rgba, fadergba, fadestart, fadeend, flags, true);
	R_AddColormapToList(colormap);
	return colormap;
}

// Stand-in: no palette or base light tables are loaded yet; the real one
// blends every palette colour toward the tint and the fade colour per light level.
uint8_t *R_CreateLightTable(const customcolormap_t *)
{
	return nullptr;
}

// Stand-in: the renderer's data set-up will also build the colormaps, light
// tables and sprite data here; for now the textures and their brightmaps.
void R_InitTextureData()
{
	R_LoadTextures();
	K_InitBrightmaps();
}

// Stand-in: the real one rebuilds the light tables from the palette and the 256-byte remap; this one only
// notes the call.
void R_ReInitColormaps(uint16_t, const uint8_t *)
{
	CallTrace_Note("R_ReInitColormaps");
}

// Stand-in: the real one drops the cached colour translations; this one only notes the call.
void R_FlushTranslationColormapCache()
{
	CallTrace_Note("R_FlushTranslationColormapCache");
}
