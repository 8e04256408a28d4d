/*
 * Runs timed changes to a sector's light level and colormap, each as a thinker record that acts on
 * one sector. A spawner fills a record and stores its thinker header in the sector's light or
 * colormap slot; the matching T_ function then changes the sector as it thinks. The two slots are
 * separate, so a light effect and a colormap fade can run on one sector together. Flicker, strobe
 * and glow have no end of their own, while the lightning flash and both fades empty their slot
 * once they reach their final value.
 */
#include "world/p_lights.h"

#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "math/m_random.h"
#include "render/r_data.h"
#include "world/p_levelthinker.h"
#include "world/p_setup.h"
#include "world/r_defs.h"
#include "world/taglist.h"

namespace
{

// Every spawner takes the sector's light slot with a fresh record.
template <auto Think>
thinkrecord_t<Think> *NewLightThinker(sector_t *sector)
{
	// The old effect must go before the slot is overwritten: lightingdata is the sector's one link
	// to it, and two thinkers would otherwise both write the light level.
	P_RemoveLighting(sector);
	thinkrecord_t<Think> *light = P_NewLevelThinker<Think>();
	light->sector = sector;
	sector->lightingdata = &light->thinker;
	return light;
}

// Lets callers pass the two levels in either order; the effects below rely on minlight not
// exceeding maxlight.
void OrderLevels(int16_t light1, int16_t light2, int16_t &minlight, int16_t &maxlight)
{
	minlight = std::min(light1, light2);
	maxlight = std::max(light1, light2);
}

// Brings the sector into the effect's range at spawn, so the first think starts from a level
// within it.
void ClampSectorLight(sector_t *sector, int16_t minlight, int16_t maxlight)
{
	if (sector->lightlevel > maxlight)
		sector->lightlevel = maxlight;
	if (sector->lightlevel < minlight)
		sector->lightlevel = minlight;
}

// Callers use this check before casting the slot to a record type; an empty slot answers false.
template <auto Think>
bool LightThinkerIs(const sector_t *sector)
{
	return sector->lightingdata && P_ThinkerRuns<Think>(sector->lightingdata);
}

// The colormap channels that fade: the eight colour bytes, then the fade range.
struct ColormapValues
{
	// Held as signed 32-bit values so that the difference between two channels can be negative.
	int32_t channel[10];
	uint8_t flags;
};

ColormapValues ValuesOf(const customcolormap_t *c)
{
	ColormapValues v{};
	for (int i = 0; i < 4; i++)
	{
		// Byte i of the packed colour, lowest first; T_FadeColormap packs the channels back in the
		// same order.
		v.channel[i] = (c->rgba >> (8 * i)) & 0xFF;
		v.channel[4 + i] = (c->fadergba >> (8 * i)) & 0xFF;
	}
	v.channel[8] = c->fadestart;
	v.channel[9] = c->fadeend;
	v.flags = c->flags;
	return v;
}

// One channel one step toward its destination; it never moves back, and
// never passes the destination.
int32_t StepChannel(int32_t source, int32_t dest, int32_t current, fixed16_t factor)
{
	// The step is measured from the source, not from the current value, so rounding does not build
	// up from tic to tic. With source 200, dest 100 and factor 0.5 the candidate is 150; if the
	// sector already shows 140, it stays at 140.
	const int32_t d = dest - source;
	const int32_t candidate = source + static_cast<int16_t>(FixedMul(d, factor));
	if (d > 0)
		return std::min(std::max(candidate, current), dest);
	if (d < 0)
		return std::max(std::min(candidate, current), dest);
	return dest;
}

void FinishColormapFade(fadecolormap_t *fade)
{
	// The destination is assigned as it was given, so a null one leaves the sector without a
	// colormap of its own.
	fade->sector->colormap = fade->dest_exc;
	P_RemoveColormapFade(fade->sector);
}

// How far the fade has come this tic (0 to 1.0); negative when it is done.
fixed16_t ColormapFadeProgress(fadecolormap_t *fade)
{
	fixed16_t factor;
	if (fade->ticbased)
	{
		// A duration of 10 gives factors of 1/10 to 9/10 over nine tics, and the tenth ends the
		// fade. The decrement happens even on the ending tic.
		if (fade->timer-- < 2)
			return -1;
		factor = FixedDiv(fade->duration - fade->timer, fade->duration);
	}
	else
	{
		// A speed of 0 or less would never bring the timer down: done at once.
		fade->timer -= fade->duration;
		if (fade->timer <= 0 || fade->duration <= 0)
			return -1;
		factor = FixedDiv(256 - fade->timer, 256);
	}
	return std::min(factor, FRACUNIT);
}

} // namespace

// Does nothing on an empty slot, so it can be called before any new effect. A thinker that calls
// this on its own sector gives up its record and must not use it afterwards.
void P_RemoveLighting(sector_t *sector)
{
	if (!sector->lightingdata)
		return;
	P_RemoveThinker(sector->lightingdata);
	sector->lightingdata = nullptr;
}

// ------------------------------------------------------------------ fire flicker

void T_FireFlicker(fireflicker_t *flick)
{
	if (--flick->count)
		return;
	// One of 0, 16, 32 or 48. The test below uses the current level but the result counts down
	// from maxlight: in a range of 100 to 160, a sector at 160 with 48 goes to 112, and from there
	// 16 would give 96, so it drops to 100.
	const int32_t amount = (P_RandomByte(PR_UNDEFINED) & 3) * 16;
	sector_t *sector = flick->sector;
	if (sector->lightlevel - amount < flick->minlight)
		sector->lightlevel = flick->minlight;
	else
		sector->lightlevel = static_cast<int16_t>(flick->maxlight - amount);
	flick->count = flick->resetcount;
}

fireflicker_t *P_SpawnAdjustableFireFlicker(sector_t *sector, int16_t light1, int16_t light2, int32_t length)
{
	fireflicker_t *flick = NewLightThinker<T_FireFlicker>(sector);
	// A length under 4 would divide to 0, and the thinker decrements before it tests, so the count
	// starts from at least 1.
	flick->count = flick->resetcount = length / 4 ? length / 4 : 1;
	OrderLevels(light1, light2, flick->minlight, flick->maxlight);
	if (flick->minlight == flick->maxlight)
	{
		// Widen an empty range so the flicker shows.
		if (flick->maxlight <= 0)
			flick->maxlight++;
		else
		{
			// A level of 100 becomes the range 99 to 101, and 255 becomes 254 to 255.
			flick->minlight = static_cast<int16_t>(flick->maxlight - 1);
			if (flick->maxlight <= 254)
				flick->maxlight++;
		}
	}
	ClampSectorLight(sector, flick->minlight, flick->maxlight);
	return flick;
}

// ------------------------------------------------------------------ lightning

void T_LightningFlash(lightflash_t *flash)
{
	sector_t *sector = flash->sector;
	// Drops 4 a tic from 255. With a minlight of 200 the fourteenth tic reaches 199, which is set
	// back to exactly 200 before the effect ends.
	sector->lightlevel = static_cast<int16_t>(sector->lightlevel - 4);
	if (sector->lightlevel > flash->minlight)
		return;
	sector->lightlevel = static_cast<int16_t>(flash->minlight);
	P_RemoveLighting(sector);
}

void P_SpawnLightningFlash(sector_t *sector)
{
	// Read before NewLightThinker removes the earlier flash and before the level is raised to 255;
	// otherwise the level to return to would be lost.
	int32_t minlight = sector->lightlevel;
	// Flashes in a row return to the level before the first one.
	if (LightThinkerIs<T_LightningFlash>(sector))
		minlight = reinterpret_cast<lightflash_t *>(sector->lightingdata)->minlight;
	lightflash_t *flash = NewLightThinker<T_LightningFlash>(sector);
	flash->maxlight = 255;
	flash->minlight = minlight;
	sector->lightlevel = 255;
}

// ------------------------------------------------------------------ strobe

void T_StrobeFlash(strobe_t *strobe)
{
	if (--strobe->count)
		return;
	sector_t *sector = strobe->sector;
	// The current level, not a stored phase, decides the switch: anything other than minlight
	// counts as bright and goes dark next.
	if (sector->lightlevel == strobe->minlight)
	{
		sector->lightlevel = strobe->maxlight;
		strobe->count = strobe->brighttime;
	}
	else
	{
		sector->lightlevel = strobe->minlight;
		strobe->count = strobe->darktime;
	}
}

strobe_t *P_SpawnAdjustableStrobeFlash(sector_t *sector, int16_t light1, int16_t light2, int32_t darktime,
	int32_t brighttime, bool insync)
{
	strobe_t *strobe = NewLightThinker<T_StrobeFlash>(sector);
	OrderLevels(light1, light2, strobe->minlight, strobe->maxlight);
	// Equal levels would show no change, so the strobe drops to 0 instead.
	if (strobe->minlight == strobe->maxlight)
		strobe->minlight = 0;
	strobe->darktime = darktime;
	strobe->brighttime = brighttime;
	// In sync, the first switch comes at the next think; otherwise a random wait of 1 to 8 tics
	// keeps neighbouring strobes apart.
	strobe->count = insync ? 1 : (P_RandomByte(PR_UNDEFINED) & 7) + 1;
	ClampSectorLight(sector, strobe->minlight, strobe->maxlight);
	return strobe;
}

// ------------------------------------------------------------------ glow

void T_Glow(glow_t *glow)
{
	// A step that reaches or passes a limit is undone and the direction turns, costing one tic at
	// the same level. With a range of 100 to 160 and speed 16, a rise from 100 shows 116, 132,
	// 148, 148, 132, 116, 116.
	sector_t *sector = glow->sector;
	if (glow->direction == 1)
	{
		sector->lightlevel = static_cast<int16_t>(sector->lightlevel + glow->speed);
		if (sector->lightlevel >= glow->maxlight)
		{
			sector->lightlevel = static_cast<int16_t>(sector->lightlevel - glow->speed);
			glow->direction = -1;
		}
	}
	else
	{
		sector->lightlevel = static_cast<int16_t>(sector->lightlevel - glow->speed);
		if (sector->lightlevel <= glow->minlight)
		{
			sector->lightlevel = static_cast<int16_t>(sector->lightlevel + glow->speed);
			glow->direction = 1;
		}
	}
}

glow_t *P_SpawnAdjustableGlowingLight(sector_t *sector, int16_t light1, int16_t light2, int32_t length)
{
	glow_t *glow = NewLightThinker<T_Glow>(sector);
	OrderLevels(light1, light2, glow->minlight, glow->maxlight);
	glow->direction = 1;
	// At most half the range, so that a step fits between the limits.
	glow->speed = static_cast<int16_t>(std::min(length / 4, (glow->maxlight - glow->minlight) / 2));
	// Widens the range until the speed is at least 1, since a speed of 0 would never move the
	// light. Two levels of 255 become 254 to 255, still giving 0, then 253 to 255, giving 1.
	while (glow->speed <= 0)
	{
		if (glow->minlight > 0)
			glow->minlight--;
		if (glow->maxlight <= 254)
			glow->maxlight++;
		glow->speed = static_cast<int16_t>((glow->maxlight - glow->minlight) / 2);
	}
	ClampSectorLight(sector, glow->minlight, glow->maxlight);
	return glow;
}

// ------------------------------------------------------------------ light fade

void T_LightFade(lightlevel_t *fade)
{
	sector_t *sector = fade->sector;
	// A timer of n takes n tics: n - 1 steps, then the exact destination, which absorbs any
	// rounding left by the steps.
	if (fade->timer-- <= 1)
	{
		sector->lightlevel = fade->destlevel;
		P_RemoveLighting(sector);
		return;
	}
	// The fixed-point level keeps the fractions that lightlevel cannot hold: going from 100 to 103
	// in 10 tics adds about 0.3 a tic.
	fade->fixedlevel += fade->fixedpertic;
	sector->lightlevel = static_cast<int16_t>(FixedInt(fade->fixedlevel));
}

void P_FadeLightBySector(sector_t *sector, int32_t destvalue, int32_t speed, bool ticbased)
{
	// Done before the early return too, so that a running effect cannot overwrite a level set at
	// once.
	P_RemoveLighting(sector);
	// A speed of 0 is taken as at once in both modes: by speed, the saturated
	// quotient would hold the light for 32,767 tics and then jump.
	if (speed == 0 || sector->lightlevel == destvalue)
	{
		sector->lightlevel = static_cast<int16_t>(destvalue);
		return;
	}
	lightlevel_t *fade = NewLightThinker<T_LightFade>(sector);
	fade->sourcelevel = sector->lightlevel;
	fade->destlevel = static_cast<int16_t>(destvalue);
	fade->fixedlevel = sector->lightlevel << FRACBITS;
	// One quotient serves both modes. Going from 100 to 200 with a speed of 10 gives 10.0, which
	// is the step per tic when ticbased and the number of tics when by speed. By speed, darkening
	// needs a negative speed; a sign pointing away from the target gives a negative timer, and the
	// first think sets the target.
	const fixed16_t quotient = FixedDiv((destvalue - sector->lightlevel) << FRACBITS, speed << FRACBITS);
	if (ticbased)
	{
		fade->timer = std::abs(speed);
		fade->fixedpertic = quotient;
	}
	else
	{
		fade->fixedpertic = speed << FRACBITS;
		fade->timer = FixedInt(quotient);
	}
}

void P_FadeLight(int16_t tag, int32_t destvalue, int32_t speed, bool ticbased, bool force, bool relative)
{
	for (std::size_t n = 0;; n++)
	{
		const int32_t s = Tag_Iterate_Sectors(tag, n);
		if (s < 0)
			break;
		sector_t *sector = &sectors[s];
		// Only a relative change is clamped: 200 plus 100 stops at 255, while an absolute value is
		// used as given.
		const int32_t target = relative ? std::clamp(sector->lightlevel + destvalue, 0, 255) : destvalue;
		// Only a running fade blocks a new one, and only in tic mode without force; a flicker,
		// strobe, glow or flash is replaced.
		if (ticbased && !force && LightThinkerIs<T_LightFade>(sector))
		{
			CONS_Debug(DBG_GAMELOGIC, "Line type 420 Executor: Fade light thinker already exists, timer: %d\n",
				reinterpret_cast<lightlevel_t *>(sector->lightingdata)->timer);
			continue;
		}
		P_FadeLightBySector(sector, target, speed, ticbased);
	}
}

// ------------------------------------------------------------------ colormap fade

fadecolormap_t *P_StartColormapFade(sector_t *sector, customcolormap_t *source, customcolormap_t *dest, bool ticbased,
	int32_t duration)
{
	fadecolormap_t *fade = P_NewLevelThinker<T_FadeColormap>();
	fade->sector = sector;
	fade->source_exc = source;
	fade->dest_exc = dest;
	fade->ticbased = ticbased;
	fade->duration = fade->timer = duration;
	// Expects an empty slot: unlike NewLightThinker, this does not remove an earlier fade, whose
	// only link from the sector is this pointer.
	sector->fadecolormapdata = &fade->thinker;
	return fade;
}

void P_RemoveColormapFade(sector_t *sector)
{
	if (!sector->fadecolormapdata)
		return;
	P_RemoveThinker(sector->fadecolormapdata);
	sector->fadecolormapdata = nullptr;
}

void T_FadeColormap(fadecolormap_t *fade)
{
	const fixed16_t factor = ColormapFadeProgress(fade);
	if (factor < 0)
	{
		// The record is given up here, so the function must return without touching it again.
		FinishColormapFade(fade);
		return;
	}
	sector_t *sector = fade->sector;
	customcolormap_t *fallback = R_GetDefaultColormap();
	// A null colormap on either end, or on the sector, stands for the default one, so fades to and
	// from no colormap have values to work with.
	const ColormapValues source = ValuesOf(fade->source_exc ? fade->source_exc : fallback);
	const ColormapValues dest = ValuesOf(fade->dest_exc ? fade->dest_exc : fallback);
	const ColormapValues current = ValuesOf(sector->colormap ? sector->colormap : fallback);

	int32_t value[10];
	for (int i = 0; i < 10; i++)
		value[i] = StepChannel(source.channel[i], dest.channel[i], current.channel[i], factor);
	uint32_t rgba = 0, fadergba = 0;
	for (int i = 0; i < 4; i++)
	{
		rgba |= static_cast<uint32_t>(value[i] & 0xFF) << (8 * i);
		fadergba |= static_cast<uint32_t>(value[4 + i] & 0xFF) << (8 * i);
	}
	const auto fadestart = static_cast<uint8_t>(value[8]);
	const auto fadeend = static_cast<uint8_t>(value[9]);
	// Flags cannot be blended, so they switch to the destination's once the fade is past half
	// (0x8000 is 0.5).
	const uint8_t flags = std::abs(factor) > 0x8000 ? dest.flags : source.flags;

	// An existing colormap with the same values is reused, and a new one is listed for later
	// lookups. Listed colormaps can be shared between sectors, so the sector is pointed at another
	// one rather than having its current one edited.
	customcolormap_t *colormap = R_GetColormapFromListByValues(rgba, fadergba, fadestart, fadeend, flags);
	if (!colormap)
	{
		colormap = R_CreateDefaultColormap(false);
		colormap->rgba = rgba;
		colormap->fadergba = fadergba;
		colormap->fadestart = fadestart;
		colormap->fadeend = fadeend;
		colormap->flags = flags;
		// Built from the colormap itself, so the values above must be filled in first.
		colormap->lighttable = R_CreateLightTable(colormap);
		R_AddColormapToList(colormap);
	}
	sector->colormap = colormap;
}
