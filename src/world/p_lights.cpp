#include "world/p_lights.h"

#include "core/z_zone.h"
#include "world/r_defs.h"

lightstandin_t lightstandin;

// Stand-in: the real light thinkers come with the light effects; the
// removals below are real, the spawners only record their calls.
void P_RemoveLighting(sector_t *sector)
{
	if (sector->lightingdata)
		P_RemoveThinker(sector->lightingdata);
	sector->lightingdata = nullptr;
}

void P_SpawnAdjustableFireFlicker(sector_t *sector, int16_t light1, int16_t light2, int32_t length)
{
	lightstandin.calls.push_back({416, sector, {light1, light2, length}});
}

void P_SpawnAdjustableGlowingLight(sector_t *sector, int16_t light1, int16_t light2, int32_t length)
{
	lightstandin.calls.push_back({417, sector, {light1, light2, length}});
}

void P_SpawnAdjustableStrobeFlash(sector_t *sector, int16_t light1, int16_t light2, int32_t darktime,
	int32_t brighttime, bool insync)
{
	lightstandin.calls.push_back({418, sector, {light1, light2, darktime, brighttime, insync}});
}

void P_FadeLight(int16_t tag, int32_t destvalue, int32_t speed, bool ticbased, bool force, bool relative)
{
	lightstandin.calls.push_back({420, nullptr, {tag, destvalue, speed, ticbased, force, relative}});
}

fadecolormap_t *P_StartColormapFade(sector_t *sector, customcolormap_t *source, customcolormap_t *dest,
	bool ticbased, int32_t duration)
{
	auto *fade = static_cast<fadecolormap_t *>(Z_Calloc(sizeof(fadecolormap_t), ZT_LEVSPEC, nullptr));
	fade->thinker.function = reinterpret_cast<actionf_p1>(T_FadeColormap);
	fade->sector = sector;
	fade->source_exc = source;
	fade->dest_exc = dest;
	fade->ticbased = ticbased;
	fade->duration = fade->timer = duration;
	sector->fadecolormapdata = &fade->thinker;
	P_AddThinker(THINK_MAIN, &fade->thinker);
	return fade;
}

void P_RemoveColormapFade(sector_t *sector)
{
	if (sector->fadecolormapdata)
		P_RemoveThinker(sector->fadecolormapdata);
	sector->fadecolormapdata = nullptr;
}

// Stand-in: the real fade moves the sector's colormap toward the destination each tic.
void T_FadeColormap(fadecolormap_t *) {}
