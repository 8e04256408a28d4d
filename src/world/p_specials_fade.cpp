// The line specials that change 3D floors (shatter, exist, crumble, opacity,
// fades) and the per-tic opacity step of a 3D-floor fade.
#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "core/z_zone.h"
#include "playsim/p_mobj.h"
#include "render/r_data.h"
#include "world/p_floor.h"
#include "world/p_levelthinker.h"
#include "world/p_lights.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/taglist.h"

namespace
{

// Each special walks the matching 3D floors through ForEachMatchedFakeFloor and hands it a small
// action. Opacity changes meet in P_FadeFakeFloor, which makes one step or, with speed 0, goes
// straight to the end. Special 453 with a speed creates a thinker, and T_Fade repeats that step
// until it reports completion. rover->fadingdata links a 3D floor to its running fade, and
// StopFade is the one place that breaks the link, so a new fade must be attached after the old one
// is stopped. The two render bits are handled as one mask throughout.
constexpr uint32_t RENDER_FLAGS = FOF_RENDERSIDES | FOF_RENDERPLANES;

bool InvisibleAtSpawn(const ffloor_t *rover)
{
	return (rover->spawnflags & FOF_NOSHADE) && !(rover->spawnflags & RENDER_FLAGS);
}

// An invisible-at-spawn 3D floor that renders nothing becomes faintly visible
// before its opacity changes.
void ShowInvisible(ffloor_t *rover)
{
	// Just the opacity changes here; the render bits come back later, in ContinueFade or
	// FinishFade.
	if (InvisibleAtSpawn(rover) && !(rover->fofflags & RENDER_FLAGS))
		rover->alpha = 1;
}

// The collision bits the 3D floor was spawned with.
uint32_t SpawnedCollision(const ffloor_t *rover)
{
	uint32_t bits = rover->spawnflags & (FOF_SWIMMABLE | FOF_QUICKSAND | FOF_BUSTUP | FOF_MARIO);
	// Any spawned bit of FOF_SOLID brings in the whole mask.
	if (rover->spawnflags & FOF_SOLID)
		bits |= FOF_SOLID;
	return bits;
}

// The opacity the renderer can show for alpha: one of its translucency levels,
// or the destination itself when it lies in the same band.
int32_t QuantisedAlpha(int32_t alpha, int32_t destvalue)
{
	// Ten upper limits make eleven bands, so band_level has one entry more. Opacity 100 falls in
	// the band ending at 114 and shows as 102, but with a destination of 110 in that band the
	// result is 110. Values above 242 give 256.
	static constexpr int32_t band_top[] = {11, 37, 63, 88, 114, 139, 165, 191, 216, 242};
	static constexpr int32_t band_level[] = {1, 25, 51, 76, 102, 128, 154, 179, 204, 230, 256};
	auto band = [](int32_t value) {
		int i = 0;
		while (i < 10 && value > band_top[i])
			i++;
		return i;
	};
	const int b = band(alpha);
	return band(destvalue) == b ? destvalue : band_level[b];
}

void FinishFade(ffloor_t *rover, int16_t destvalue, bool doexists, bool dotranslucent, bool dolighting)
{
	sector_t *target = rover->target;
	// A 3D floor spawned with FOF_BUSTUP keeps its existence untouched by fades.
	if (doexists && !(rover->spawnflags & FOF_BUSTUP))
	{
		// 1 is the lowest destination the specials produce, so it counts as gone.
		if (destvalue > 1)
			rover->fofflags |= FOF_EXISTS;
		else
		{
			rover->fofflags &= ~FOF_EXISTS;
			if (dolighting && !(rover->spawnflags & FOF_NOSHADE))
				target->moved = 1;
		}
	}
	if (dotranslucent && !(rover->fofflags & FOF_FOG))
	{
		// Full opacity drops translucency and lets the 3D floor cut solids again if it was spawned
		// that way. The target is flagged as moved only when the cutting bit really changes.
		if (destvalue >= 256)
		{
			rover->fofflags &= ~FOF_TRANSLUCENT;
			if ((rover->spawnflags & FOF_CUTSOLIDS) && !(rover->fofflags & FOF_CUTSOLIDS))
			{
				rover->fofflags |= FOF_CUTSOLIDS;
				target->moved = 1;
			}
		}
		else
		{
			rover->fofflags |= FOF_TRANSLUCENT;
			if ((rover->fofflags & FOF_CUTSOLIDS) && (rover->spawnflags & FOF_CUTSOLIDS))
			{
				rover->fofflags &= ~FOF_CUTSOLIDS;
				target->moved = 1;
			}
		}
		if (InvisibleAtSpawn(rover))
		{
			if (rover->alpha >= 2)
				rover->fofflags |= RENDER_FLAGS;
			else
				rover->fofflags &= ~RENDER_FLAGS;
		}
	}
}

void ContinueFade(ffloor_t *rover, bool doexists, bool dotranslucent, bool dolighting, bool docollision,
	bool doghostfade)
{
	sector_t *target = rover->target;
	if (doexists && !(rover->spawnflags & FOF_BUSTUP))
	{
		// Must be tested before FOF_EXISTS is set below, or the reappearance of a shading 3D floor
		// would go unnoticed.
		if (dolighting && !(rover->spawnflags & FOF_NOSHADE) && !(rover->fofflags & FOF_EXISTS))
			target->moved = 1;
		rover->fofflags |= FOF_EXISTS;
	}
	if (dotranslucent && !(rover->fofflags & FOF_FOG))
	{
		rover->fofflags |= FOF_TRANSLUCENT;
		// While partly transparent, the 3D floor must not cut away what lies inside it.
		if (rover->spawnflags & FOF_CUTSOLIDS)
		{
			rover->fofflags &= ~FOF_CUTSOLIDS;
			target->moved = 1;
		}
		if (InvisibleAtSpawn(rover))
			rover->fofflags |= RENDER_FLAGS;
	}
	if (docollision)
	{
		// A ghost fade has no collision for as long as it runs; otherwise the spawned collision
		// holds until the last step, where P_FadeFakeFloor settles it by direction.
		if (doghostfade)
			rover->fofflags &= ~SpawnedCollision(rover);
		else
			rover->fofflags |= SpawnedCollision(rover);
	}
}

// The opacity a tic-based fade has reached after speed - timer of its speed tics.
int32_t TicBasedAlpha(int16_t sourcevalue, int16_t destvalue, int16_t speed, int32_t timer, bool down, int32_t alpha)
{
	// The elapsed share of the fade. From 200 to 100 over 10 tics with 5 left, it is one half, the
	// change is 50 and the result 150.
	const fixed16_t factor = std::min(FixedDiv(speed - timer, speed), FRACUNIT);
	const int32_t change = FixedMul(std::abs(destvalue - sourcevalue), factor);
	// Limited by the current opacity, so a fade never turns back, and by the destination, so it
	// never overshoots.
	if (down)
		return std::max(std::min(sourcevalue - change, alpha), static_cast<int32_t>(destvalue));
	return std::min(std::max(sourcevalue + change, alpha), static_cast<int32_t>(destvalue));
}

// Stops the 3D floor's fade where it stands, with the light and colormap
// fades it started.
void StopFade(ffloor_t *rover)
{
	fakefloorfade_t *fade = rover->fadingdata;
	if (!fade)
		return;
	sector_t *control = P_FFloorControl(rover);
	// Restores the exact opacity, since the displayed one may have been rounded to a band.
	rover->alpha = fade->alpha;
	if (fade->dolighting)
		P_RemoveLighting(control);
	// Parts the fade was told to leave alone are not cancelled, as they may belong to another
	// special.
	if (fade->docolormap)
		P_RemoveColormapFade(control);
	P_RemoveThinker(&fade->thinker);
	rover->fadingdata = nullptr;
}

// A list entry with the colormap's values: an equal listed one (the copy is
// freed), or the copy itself, lit and listed.
customcolormap_t *ListedColormap(customcolormap_t *colormap)
{
	// The argument may be freed here, so callers must go on with the returned pointer.
	if (customcolormap_t *listed = R_GetColormapFromList(colormap))
	{
		Z_Free(colormap);
		return listed;
	}
	colormap->lighttable = R_CreateLightTable(colormap);
	R_AddColormapToList(colormap);
	return colormap;
}

uint32_t WithColour(uint32_t rgba, uint32_t colour)
{
	// Keeps the top byte of rgba and takes the colour bits: 0x80112233 with 0x00445566 gives
	// 0x80445566.
	return (rgba & 0xFF000000u) | (colour & 0x00FFFFFFu);
}

// The destination colormap of a fade and its colormap fade on the control sector.
void StartColormapPart(fakefloorfade_t *fade, sector_t *control, fixed16_t factor, int32_t duration)
{
	customcolormap_t *start = control->colormap ? control->colormap : R_GetDefaultColormap();
	customcolormap_t *dest = R_CopyColormap(control->spawncolormap, false);
	// Scales the top byte of the spawned colormap by the opacity share: 20 at half opacity becomes
	// 10.
	const auto alpha = static_cast<uint32_t>(
		FixedMul(static_cast<int32_t>(control->spawncolormap->rgba >> 24), factor));
	dest->rgba = (dest->rgba & 0x00FFFFFFu) | (alpha << 24);
	dest = ListedColormap(dest);
	fade->dest_exc = dest;

	// When the start counts as default but the destination does not, the start takes over the
	// destination's colours and keeps its own top bytes. The two then have the same colour bits.
	if (!R_CheckDefaultColormap(dest, true, false, false) && R_CheckDefaultColormap(start, true, false, false))
	{
		customcolormap_t *tinted = R_CopyColormap(start, false);
		tinted->rgba = WithColour(tinted->rgba, dest->rgba);
		tinted->fadergba = WithColour(tinted->fadergba, dest->fadergba);
		start = ListedColormap(tinted);
	}
	// An older colormap fade has to go first, or it would compete with the value set below.
	P_RemoveColormapFade(control);
	if (duration == 0 || R_CheckEqualColormaps(start, dest, true, true, true))
		control->colormap = dest;
	else
		P_StartColormapFade(control, start, dest, true, duration);
}

// Special 453 with a speed: a new fade of the 3D floor toward destvalue.
void CreateFade(ffloor_t *rover, sector_t *target, int16_t destvalue, int16_t speed, int32_t flags)
{
	fakefloorfade_t *fade = P_AllocLevelThinker<T_Fade>();
	fade->rover = rover;
	fade->sectornum = static_cast<uint32_t>(target - sectors);
	fade->ffloornum = P_GetFFloorID(rover);
	fade->alpha = rover->alpha;
	fade->sourcevalue = static_cast<int16_t>(rover->alpha);
	fade->destvalue = destvalue;
	fade->speed = speed;
	// Bits 0x4, 0x10 and 0x200 switch something on, while 0x8, 0x20, 0x40, 0x80 and 0x100 switch a
	// part off.
	fade->ticbased = (flags & 0x4) != 0;
	fade->timer = fade->ticbased ? speed : -1;
	fade->doexists = !(flags & 0x40);
	fade->dotranslucent = !(flags & 0x20);
	fade->dolighting = !(flags & 0x80);
	fade->docolormap = !(flags & 0x100);
	fade->docollision = !(flags & 0x8);
	fade->doghostfade = (flags & 0x10) != 0;
	fade->exactalpha = (flags & 0x200) != 0;

	// Runs before the new fade is attached, because StopFade would otherwise remove the new one.
	StopFade(rover);
	rover->fadingdata = fade;

	// Length for the light and colormap fades. Without tic timing, 200 to 100 at speed 3 gives 33.
	// Callers ensure that speed is at least 1.
	const int32_t duration = fade->ticbased ? fade->timer : std::abs(destvalue - fade->alpha) / speed;
	sector_t *control = P_FFloorControl(rover);
	// Saturating: a 3D floor spawned with opacity 0 takes the full factor.
	const fixed16_t factor = std::min(FixedDiv(destvalue, rover->spawnalpha), FRACUNIT);

	// -1 tells T_Fade that there is no final light level to apply.
	if (!fade->dolighting || (rover->fofflags & FOF_NOSHADE))
		fade->destlightlevel = -1;
	else
	{
		const int32_t diff = std::abs(control->spawnlightlevel - target->lightlevel);
		// Full opacity leads to the control sector's spawned light, lower opacity stays nearer the
		// target's. With target 200, control 100 and half the factor, the destination is 150.
		const int32_t change = FixedMul(diff, factor);
		fade->destlightlevel = static_cast<int16_t>(
			target->lightlevel < control->spawnlightlevel ? target->lightlevel + change : target->lightlevel - change);
		P_FadeLightBySector(control, fade->destlightlevel, duration, true);
	}

	if (fade->docolormap && !(rover->fofflags & FOF_NOSHADE) && control->spawncolormap && !control->colormapprotected)
		StartColormapPart(fade, control, factor, duration);

	P_AddThinker(THINK_MAIN, &fade->thinker);
}

// A destination opacity from a special's argument: 1 to 256, or relative to
// the current opacity.
int16_t DestinationAlpha(int32_t arg, bool relative, int32_t current)
{
	const auto value = static_cast<int16_t>(arg);
	if (!relative)
		return static_cast<int16_t>(std::clamp<int32_t>(value, 1, 256));
	// From 200, adding 60 gives 256; from 100, subtracting 150 gives 1. A sum of exactly 255 is
	// kept.
	const int32_t sum = current + value;
	if (sum <= 0)
		return 1;
	return static_cast<int16_t>(sum > 255 ? 256 : sum);
}

// Each string is a format with one %d: the sector index for nofofs, the control tag for nomatch.
struct SpecialMessages
{
	const char *nofofs;
	const char *nomatch;
};

// Visits the 3D floors of the sectors of tag args[0] whose control sector
// carries tag args[1]. A target without 3D floors, or a first target without
// a match, ends the special with its message and false.
template <typename Action>
bool ForEachMatchedFakeFloor(const int32_t *args, const SpecialMessages &messages, Action act)
{
	const auto tag = static_cast<mtag_t>(args[0]);
	const auto controltag = static_cast<mtag_t>(args[1]);
	for (std::size_t n = 0;; n++)
	{
		const int32_t s = Tag_Iterate_Sectors(tag, n);
		if (s < 0)
			break;
		sector_t *target = &sectors[s];
		if (!target->ffloors)
		{
			CONS_Debug(DBG_GAMELOGIC, messages.nofofs, s);
			// Sectors visited earlier have already been changed; nothing is undone.
			return false;
		}
		bool matched = false;
		for (ffloor_t *rover = target->ffloors; rover; rover = rover->next)
		{
			if (!Tag_Find(&P_FFloorControl(rover)->taglist, controltag))
				continue;
			matched = true;
			// rover->next is read after this call, so act must leave rover readable.
			act(rover, target);
		}
		// Only the first target can fail for lack of a match; later ones are passed over silently.
		// A tag with no sectors returns true.
		if (!matched && n == 0)
		{
			CONS_Debug(DBG_GAMELOGIC, messages.nomatch, controltag);
			return false;
		}
	}
	return true;
}

} // namespace

bool P_FadeFakeFloor(ffloor_t *rover, int16_t sourcevalue, int16_t destvalue, int16_t speed, bool ticbased,
	int32_t *timer, bool doexists, bool dotranslucent, bool dolighting, bool docollision, bool doghostfade,
	bool exactalpha)
{
	if (rover->master->special == 258) // lasers never fade
		return false;
	if (dotranslucent && InvisibleAtSpawn(rover) && !(rover->fofflags & (FOF_FOG | RENDER_FLAGS)))
		rover->alpha = 1;

	// A running fade supplies its exact value. Stepping from the rounded one would distort the
	// pace, for instance 102 in place of 100.
	int32_t alpha = rover->fadingdata ? rover->fadingdata->alpha : rover->alpha;
	// Returns before any flag is touched. A tic-based fade goes on, since its timer decides the
	// end.
	if (!ticbased && alpha == destvalue)
		return false;

	bool stillfading = false;
	if (alpha > destvalue)
	{
		// The last stretch is taken in one jump. From 200 to 100 at speed 10, steps run down to
		// 120, where 110 > 110 fails and the opacity goes to 100. With speed 0 this and the timed
		// branch both fail, so timer is not read and may be null.
		if (speed >= 1 && !ticbased && alpha - speed > destvalue + speed)
		{
			alpha -= speed;
			stillfading = true;
		}
		else if (speed >= 1 && ticbased && (*timer)-- > 1)
		{
			// The timer has already been lowered in the condition, so 10 tics make nine partial
			// steps and a finishing tenth call.
			alpha = TicBasedAlpha(sourcevalue, destvalue, speed, *timer, true, alpha);
			stillfading = true;
		}
		else if (docollision)
			rover->fofflags &= ~SpawnedCollision(rover);
	}
	else
	{
		if (speed >= 1 && !ticbased && alpha + speed < destvalue - speed)
		{
			alpha += speed;
			stillfading = true;
		}
		else if (speed >= 1 && ticbased && (*timer)-- >= 2 && alpha < destvalue)
		{
			alpha = TicBasedAlpha(sourcevalue, destvalue, speed, *timer, false, alpha);
			stillfading = true;
		}
		else if (docollision)
			rover->fofflags |= SpawnedCollision(rover);
	}

	if (stillfading)
		ContinueFade(rover, doexists, dotranslucent, dolighting, docollision, doghostfade);
	else
	{
		alpha = destvalue;
		FinishFade(rover, destvalue, doexists, dotranslucent, dolighting);
	}

	// Fog keeps its displayed opacity here, while the exact value is still saved in the fade
	// below.
	if (!(rover->fofflags & FOF_FOG))
		rover->alpha = (exactalpha || !stillfading) ? alpha : QuantisedAlpha(alpha, destvalue);
	if (rover->fadingdata)
		rover->fadingdata->alpha = alpha;
	return stillfading;
}

void T_Fade(fakefloorfade_t *fade)
{
	ffloor_t *rover = fade->rover;
	if (!rover)
		return;
	if (P_FadeFakeFloor(rover, fade->sourcevalue, fade->destvalue, fade->speed, fade->ticbased, &fade->timer,
			fade->doexists, fade->dotranslucent, fade->dolighting, fade->docollision, fade->doghostfade,
			fade->exactalpha))
		return;

	sector_t *control = P_FFloorControl(rover);
	const bool shaded = !(rover->fofflags & FOF_NOSHADE);
	// Written directly because StopFade then removes the light fade, which might not have
	// delivered its final value yet.
	if (fade->dolighting && shaded && fade->destlightlevel >= 0)
		control->lightlevel = fade->destlightlevel;
	if (fade->docolormap && shaded && control->spawncolormap)
		control->colormap = fade->dest_exc;
	// Comes last, since it removes the thinker and fade must not be used afterwards.
	StopFade(rover);
}

// ------------------------------------------------------------------ the specials

bool P_ShatterFakeFloors(const int32_t *args)
{
	static constexpr SpecialMessages messages = {"Special type 436: Target sector #%d has no FOFs.\n",
		"Special type 436: Can't find a FOF control sector with tag %d\n"};
	return ForEachMatchedFakeFloor(args, messages,
		[](ffloor_t *rover, sector_t *target) { EV_CrumbleChain(target, rover); });
}

bool P_SetFakeFloorsExist(const int32_t *args)
{
	static constexpr SpecialMessages messages = {"Special type 445 Executor: Target sector #%d has no FOFs.\n",
		"Special type 445 Executor: Can't find a FOF control sector with tag %d\n"};
	const bool exists = args[2] != 0;
	return ForEachMatchedFakeFloor(args, messages, [exists](ffloor_t *rover, sector_t *target) {
		const uint32_t before = rover->fofflags;
		if (exists)
			rover->fofflags |= FOF_EXISTS;
		else
			rover->fofflags &= ~FOF_EXISTS;
		// No change means no update of the target sector or its precipitation.
		if (rover->fofflags == before)
			return;
		target->moved = 1;
		P_RecalcPrecipInSector(target);
	});
}

bool P_CrumbleFakeFloors(const int32_t *args, mobj_t *activator)
{
	static constexpr SpecialMessages messages = {"Special type 446 Executor: Target sector #%d has no FOFs.\n",
		"Special type 446 Executor: Can't find a FOF control sector with tag %d\n"};
	player_t *player = (activator && !P_MobjWasRemoved(activator)) ? activator->player : nullptr;
	const int32_t mode = args[2];
	return ForEachMatchedFakeFloor(args, messages, [player, mode](ffloor_t *rover, sector_t *) {
		const bool noreturn = (rover->fofflags & FOF_NORETURN) != 0;
		// Mode 0 always returns and 1 never does. Mode 2 returns unless the 3D floor has
		// FOF_NORETURN, and 3 returns only if it has.
		const bool crumblereturn = (mode & 2) ? noreturn == ((mode & 1) != 0) : !(mode & 1);
		EV_StartCrumble(P_FFloorControl(rover), rover, (rover->fofflags & FOF_FLOATBOB) != 0, player, rover->alpha,
			crumblereturn);
	});
}

bool P_SetFakeFloorsAlpha(const int32_t *args)
{
	static constexpr SpecialMessages messages = {"Line type 452 Executor: Target sector #%d has no FOFs.\n",
		"Special type 452 Executor: Can't find a FOF control sector with tag %d\n"};
	const int32_t flags = args[3];
	const int32_t value = args[2];
	return ForEachMatchedFakeFloor(args, messages, [flags, value](ffloor_t *rover, sector_t *) {
		if (!(flags & 2))
			ShowInvisible(rover);
		// Must precede the next line: it puts the fade's exact opacity into rover->alpha, on which
		// a relative destination is based.
		StopFade(rover);
		const int16_t dest = DestinationAlpha(value, flags & 1, rover->alpha);
		P_FadeFakeFloor(rover, static_cast<int16_t>(rover->alpha), dest, 0, false, nullptr, false, !(flags & 2), false,
			false, false, true);
	});
}

bool P_StartFakeFloorFades(const int32_t *args)
{
	static constexpr SpecialMessages messages = {"Special type 453 Executor: Target sector #%d has no FOFs.\n",
		"Special type 453 Executor: Can't find a FOF control sector with tag %d\n"};
	const int32_t value = args[2];
	const auto speed = static_cast<int16_t>(args[3]);
	const int32_t flags = args[4];
	return ForEachMatchedFakeFloor(args, messages, [value, speed, flags](ffloor_t *rover, sector_t *target) {
		// A running fade is left alone unless bit 0x2 allows replacing it.
		if (rover->fadingdata && !(flags & 0x2))
		{
			CONS_Debug(DBG_GAMELOGIC, "Special type 453 Executor: Fade FOF thinker already exists, timer: %d\n",
				rover->fadingdata->timer);
			return;
		}
		if (!(flags & 0x20))
			ShowInvisible(rover);
		// Without a speed the whole change happens at once and no thinker is created.
		if (speed < 1)
		{
			StopFade(rover);
			const int16_t dest = DestinationAlpha(value, flags & 1, rover->alpha);
			P_FadeFakeFloor(rover, static_cast<int16_t>(rover->alpha), dest, 0, false, nullptr, !(flags & 0x40),
				!(flags & 0x20), !(flags & 0x80), !(flags & 0x8), flags & 0x10, flags & 0x200);
			return;
		}
		const int16_t dest = DestinationAlpha(value, flags & 1, rover->alpha);
		if (rover->alpha != dest)
			CreateFade(rover, target, dest, speed, flags);
	});
}

bool P_StopFakeFloorFades(const int32_t *args)
{
	static constexpr SpecialMessages messages = {"Special type 454 Executor: Target sector #%d has no FOFs.\n",
		"Special type 454 Executor: Can't find a FOF control sector with tag %d\n"};
	const bool finish = args[2] == 0;
	return ForEachMatchedFakeFloor(args, messages, [finish](ffloor_t *rover, sector_t *) {
		fakefloorfade_t *fade = rover->fadingdata;
		if (!fade)
			return;
		if (finish)
		{
			// The destination lies one unit away because an equal one would return early. It also
			// sets the direction: at 100 rising to 200 it is 101, which restores collision, while
			// a falling fade gets 99 and loses it. Speed 0 then takes the finishing path at once.
			const int32_t a = fade->alpha;
			P_FadeFakeFloor(rover, fade->sourcevalue, static_cast<int16_t>(a < fade->destvalue ? a + 1 : a - 1), 0,
				fade->ticbased, &fade->timer, fade->doexists, fade->dotranslucent, fade->dolighting, fade->docollision,
				fade->doghostfade, fade->exactalpha);
		}
		// Without finishing, the 3D floor keeps the flags the fade had given it so far.
		StopFade(rover);
	});
}
