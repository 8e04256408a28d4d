// Line special actions on sectors, lights, tags, flats, wall textures, line
// arguments, gravity and colormaps; the scroller thinker.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "console/console.h"
#include "core/z_zone.h"
#include "math/tables.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "render/r_data.h"
#include "world/p_ceilng.h"
#include "world/p_floor.h"
#include "world/p_levelthinker.h"
#include "world/p_lights.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/p_specials_branches.h"
#include "world/taglist.h"

namespace
{

// The source sector of special number, or null after its message.
sector_t *SourceSectorOr(const activator_t *activator, mtag_t tag, int special, const char *what)
{
	// The sector comes from P_SpecialSourceSector, and this wrapper adds the debug message.
	// Callers stop and return false on null, so a missing source leaves their targets untouched.
	sector_t *source = P_SpecialSourceSector(activator, tag);
	if (source)
		return source;
	// Tag 0 means the front sector of the activating line rather than a tagged sector, so the two
	// failures are worded differently.
	if (tag != 0)
		CONS_Debug(DBG_GAMELOGIC, "Special type %d Executor: No sector to %s (tag %d)!\n", special, what, tag);
	else
		CONS_Debug(DBG_GAMELOGIC, "Special type %d Executor: No frontsector to %s!\n", special, what);
	return nullptr;
}

// Plane choice shared by the specials here: 0 is the floor, 1 the ceiling, 2 both. A value such as
// 3 matches neither helper, so the special then changes no plane yet still returns true.
bool DoesFloor(int32_t which)
{
	return which == 0 || which == 2;
}
bool DoesCeiling(int32_t which)
{
	return which == 1 || which == 2;
}

} // namespace

// ------------------------------------------------------------------ sector planes and movers

bool P_SpecialSetPlanes(activator_t *activator, int32_t *args)
{
	const sector_t *source = SourceSectorOr(activator, P_SpecialTag(args[0]), 400, "copy planes from");
	if (!source)
		return false;
	const mtag_t target = P_SpecialTag(args[1]);
	// The flat argument is -1 unless args[3] asks for the source's flat to be copied along with
	// its height.
	if (DoesFloor(args[2]))
		EV_DoInstantMoveFloorByHeight(target, source->floorheight, args[3] ? source->floorpic : -1);
	if (DoesCeiling(args[2]))
		EV_DoInstantMoveCeilingByHeight(target, source->ceilingheight, args[3] ? source->ceilingpic : -1);
	return true;
}

bool P_SpecialMovePlanesToSource(activator_t *activator, int32_t *args)
{
	const sector_t *source = SourceSectorOr(activator, P_SpecialTag(args[0]), 403, "copy planes from");
	if (!source)
		return false;
	const mtag_t target = P_SpecialTag(args[1]);
	// The argument counts eighths of a unit per step: 8 << 13 is 65536, which is 1.0 in 16.16
	// fixed point.
	const fixed16_t speed = args[3] << 13;
	const mtag_t completion = P_SpecialTag(args[4]);
	if (DoesFloor(args[2]))
		EV_DoMoveFloorByHeight(target, source->floorheight, speed, completion, args[5] ? source->floorpic : -1);
	if (DoesCeiling(args[2]))
		EV_DoMoveCeilingByHeight(target, source->ceilingheight, speed, completion, args[5] ? source->ceilingpic : -1);
	return true;
}

bool P_SpecialMovePlanesByDistance(int32_t *args)
{
	const mtag_t tag = P_SpecialTag(args[0]);
	// Distance is given in whole units and speed in eighths, hence the different shifts: a
	// distance of 64 becomes 64.0 and a speed of 4 becomes 0.5.
	const fixed16_t distance = args[2] << 16;
	const fixed16_t speed = args[3] << 13;
	if (DoesFloor(args[1]))
		EV_DoMoveFloorByDistance(tag, distance, speed, args[4] != 0);
	if (DoesCeiling(args[1]))
		EV_DoMoveCeilingByDistance(tag, distance, speed, args[4] != 0);
	return true;
}

// Stops movement where the planes are now; heights are left alone and no completion tag is run
// from here.
bool P_SpecialStopPlanes(int32_t *args)
{
	ForEachSectorOfTag(P_SpecialTag(args[0]), [](sector_t &sector) {
		thinker_t *floor = sector.floordata;
		thinker_t *ceiling = sector.ceilingdata;
		if (floor)
			P_RemoveThinker(floor);
		// One thinker may drive both planes and then sits in both pointers, so it must be removed
		// just once.
		if (ceiling && ceiling != floor)
			P_RemoveThinker(ceiling);
		// The pointers have to be cleared along with the removal, or the sector would go on
		// referring to thinkers that are on their way out.
		sector.floordata = sector.ceilingdata = nullptr;
		sector.floorspeed = sector.ceilspeed = 0;
	});
	return true;
}

bool P_SpecialCrushOnce(int32_t *args)
{
	const mtag_t tag = P_SpecialTag(args[0]);
	// Crush speed is in quarter units, unlike the eighths used for plane moves: 4 << 14 is 1.0.
	const fixed16_t speed = args[2] << 14;
	switch (args[1])
	{
	case 0: EV_DoCrushFloorOnce(tag, speed); break;
	case 1: EV_DoCrushCeilingOnce(tag, speed); break;
	// Any value other than 0 and 1 means both planes here, which is broader than the exact 2 that
	// DoesFloor and DoesCeiling expect.
	default: EV_DoCrushBothOnce(tag, speed); break;
	}
	return true;
}

// ------------------------------------------------------------------ lights

bool P_SpecialCopyLight(activator_t *activator, int32_t *args)
{
	const sector_t *source = SourceSectorOr(activator, P_SpecialTag(args[0]), 402, "copy light level from");
	if (!source)
		return false;
	// The bits suppress parts instead of selecting them: 0 copies everything, while 5 (1 + 4)
	// leaves out the sector and ceiling light and copies just the floor light.
	const int32_t skip = args[2];
	ForEachSectorOfTag(P_SpecialTag(args[1]), [&](sector_t &sector) {
		// A target's running light effect ends first, even when every part is skipped, so that it
		// does not overwrite the copied level later.
		P_RemoveLighting(&sector);
		if (!(skip & 0x1))
			sector.lightlevel = source->lightlevel;
		if (!(skip & 0x2))
		{
			// Level, absolute flag and light sector describe the floor's light together, so they
			// are copied as a group; the ceiling is handled alike.
			sector.floorlightlevel = source->floorlightlevel;
			sector.floorlightabsolute = source->floorlightabsolute;
			sector.floorlightsector = source->floorlightsector;
		}
		if (!(skip & 0x4))
		{
			sector.ceilinglightlevel = source->ceilinglightlevel;
			sector.ceilinglightabsolute = source->ceilinglightabsolute;
			sector.ceilinglightsector = source->ceilinglightsector;
		}
	});
	return true;
}

bool P_SpecialFlickerOrGlow(int16_t special, int32_t *args)
{
	ForEachSectorOfTag(P_SpecialTag(args[0]), [&](sector_t &sector) {
		// With args[3] set, each sector uses its own present light as the second level, so sectors
		// sharing a tag can end up with different ranges. Otherwise args[4] is narrowed to 16 bits
		// and used for them all.
		const int32_t second = args[3] ? sector.lightlevel : static_cast<int16_t>(args[4]);
		// Special 416 gives the fire flicker; any other number that is routed here gives the glow.
		if (special == 416)
			P_SpawnAdjustableFireFlicker(&sector, args[2], second, args[1]);
		else
			P_SpawnAdjustableGlowingLight(&sector, args[2], second, args[1]);
	});
	return true;
}

bool P_SpecialStrobe(int32_t *args)
{
	ForEachSectorOfTag(P_SpecialTag(args[0]), [&](sector_t &sector) {
		// Bit 1 of args[4] takes the sector's present light as the second level in place of
		// args[5]; bit 2 is handed on as the last switch of the strobe.
		const int32_t second = (args[4] & 1) ? sector.lightlevel : args[5];
		P_SpawnAdjustableStrobeFlash(&sector, args[3], second, args[1], args[2], (args[4] & 2) != 0);
	});
	return true;
}

bool P_SpecialFadeLight(int32_t *args)
{
	// The switches are passed from the highest bit down: args[3] = 5 gives true, false, true.
	P_FadeLight(P_SpecialTag(args[0]), args[1], args[2], (args[3] & 4) != 0, (args[3] & 2) != 0, (args[3] & 1) != 0);
	return true;
}

bool P_SpecialStopLighting(int32_t *args)
{
	ForEachSectorOfTag(P_SpecialTag(args[0]), [](sector_t &sector) { P_RemoveLighting(&sector); });
	return true;
}

bool P_SpecialSetLightLevel(int32_t *args)
{
	ForEachSectorOfTag(P_SpecialTag(args[0]), [&](sector_t &sector) {
		P_RemoveLighting(&sector);
		// 1 picks the floor light and 2 the ceiling light; every other value falls back to the
		// sector's own light level.
		int16_t *field = args[2] == 2 ? &sector.ceilinglightlevel
			: args[2] == 1            ? &sector.floorlightlevel
									  : &sector.lightlevel;
		const int16_t value = static_cast<int16_t>(args[1]);
		*field = static_cast<int16_t>(args[3] ? *field + value : value);
		// The sector's own level alone is held to 0 through 255: 200 with 100 added gives 300 and
		// is stored as 255. Floor and ceiling levels keep what was computed, including negative
		// values.
		if (field == &sector.lightlevel)
			sector.lightlevel = static_cast<int16_t>(std::clamp<int32_t>(sector.lightlevel, 0, 255));
	});
	return true;
}

// ------------------------------------------------------------------ tags, flats, textures, line arguments, gravity

bool P_SpecialCopyFlats(activator_t *activator, int32_t *args)
{
	const sector_t *source = SourceSectorOr(activator, P_SpecialTag(args[0]), 408, "copy flats from");
	if (!source)
		return false;
	// Flats are read from the source for each target, so a target that is the source itself simply
	// keeps its own.
	ForEachSectorOfTag(P_SpecialTag(args[1]), [&](sector_t &sector) {
		if (DoesFloor(args[2]))
			sector.floorpic = source->floorpic;
		if (DoesCeiling(args[2]))
			sector.ceilingpic = source->ceilingpic;
	});
	return true;
}

namespace
{

// 0 adds the tag and 1 removes it; any other value goes to Tag_SectorFSet. The sector is given by
// its index in the sectors array, not by pointer.
void ChangeSectorTag(std::size_t sector, mtag_t tag, int32_t how)
{
	switch (how)
	{
	case 0: Tag_SectorAdd(sector, tag); break;
	case 1: Tag_SectorRemove(sector, tag); break;
	default: Tag_SectorFSet(sector, tag); break;
	}
}

} // namespace

bool P_SpecialChangeSectorTags(int32_t *args)
{
	// Asks for the n-th sector while the tags change: a sector that leaves
	// the group lets the next one slide into its place.
	const mtag_t tag = P_SpecialTag(args[0]);
	for (std::size_t n = 0;; n++)
	{
		const int32_t index = Tag_Iterate_Sectors(tag, n);
		// A negative index marks the end of the group. An empty group therefore ends on the first
		// pass and still counts as success.
		if (index < 0)
			return true;
		ChangeSectorTag(static_cast<std::size_t>(index), P_SpecialTag(args[1]), args[2]);
	}
}

bool P_SpecialChangeFrontSectorTag(activator_t *activator, int32_t *args)
{
	const mtag_t tag = P_SpecialTag(args[0]);
	line_t *line = nullptr;
	if (tag != 0)
	{
		// A nonzero tag looks up the line to work on, and the first match alone is used. Tag 0
		// takes the activating line instead, which requires an activator that has one.
		line = P_FirstLineOfTag(tag);
		if (!line)
		{
			CONS_Debug(DBG_GAMELOGIC,
				"Special type 410 Executor: No linedef with tag %d to change frontsector tag of!\n", tag);
			return false;
		}
	}
	else
	{
		line = activator ? activator->line : nullptr;
		if (!line)
		{
			CONS_Debug(DBG_GAMELOGIC, "Special type 410 Executor: No linedef to change frontsector tag of!\n");
			return false;
		}
	}
	// A line without a front sector changes nothing but still reports success. The pointer
	// difference turns the sector into the index ChangeSectorTag needs.
	if (line->frontsector)
		ChangeSectorTag(static_cast<std::size_t>(line->frontsector - sectors), P_SpecialTag(args[1]), args[2]);
	return true;
}

namespace
{

// With onlySet, the test looks at the old target texture, not at the source: a target part of 0
// stays 0, while a part of 5 takes the source's value even if that value is 0.
void CopyWallTextures(side_t &to, const side_t &from, bool onlySet)
{
	auto copy = [onlySet](int32_t &dest, int32_t value) {
		if (!onlySet || dest != 0)
			dest = value;
	};
	copy(to.toptexture, from.toptexture);
	copy(to.bottomtexture, from.bottomtexture);
	copy(to.midtexture, from.midtexture);
}

side_t *SideOf(const line_t &line, int which)
{
	// The missing side of a one-sided line holds NO_SIDEDEF, which must be caught before it is
	// used as an index into sides.
	return line.sidenum[which] == NO_SIDEDEF ? nullptr : &sides[line.sidenum[which]];
}

} // namespace

bool P_SpecialCopyWallTextures(activator_t *activator, int32_t *args)
{
	const mtag_t tag = P_SpecialTag(args[0]);
	const line_t *source;
	if (tag != 0)
	{
		source = P_FirstLineOfTag(tag);
		if (!source)
		{
			CONS_Debug(DBG_GAMELOGIC, "Special type 439 Executor: No tagged line to copy textures from (tag %d)!\n",
				tag);
			return false;
		}
	}
	else
	{
		source = activator ? activator->line : nullptr;
		if (!source)
		{
			CONS_Debug(DBG_GAMELOGIC, "Special type 439 Executor: No activating line to copy textures from!\n");
			return false;
		}
	}
	// Textures are read from the front side of the source line; its back side is not consulted.
	const side_t *from = SideOf(*source, 0);
	if (!from)
		return true;
	const side_t copy = *from; // a target may be the source itself
	ForEachLineOfTag(P_SpecialTag(args[1]), [&](line_t &line) {
		// Lines that carry this same special are left alone even when they have the target tag, so
		// a copying line keeps its own textures.
		if (line.special == 439)
			return;
		for (int which = 0; which < 2; which++)
		{
			// 0 writes front sides, 1 back sides and 2 both. SideOf then drops a side the line
			// does not have.
			if (args[2] != which && args[2] != 2)
				continue;
			if (side_t *side = SideOf(line, which))
				CopyWallTextures(*side, copy, args[3] != 0);
		}
	});
	return true;
}

bool P_SpecialChangeLineArg(int32_t *args)
{
	// The number indexes line.args, so it is checked before any line is touched. A bad number is
	// reported but still returns true, meaning the special counts as done.
	if (args[1] < 0 || args[1] >= NUM_SCRIPT_ARGS)
	{
		CONS_Debug(DBG_GAMELOGIC, "Linedef type 468: Invalid linedef arg %d\n", args[1]);
		return true;
	}
	ForEachLineOfTag(P_SpecialTag(args[0]), [&](line_t &line) {
		// With args[3] set, args[2] is added to the old argument; otherwise it replaces it. An old
		// 10 with args[2] = 5 becomes 15 or 5.
		int32_t &arg = line.args[args[1]];
		arg = args[3] ? arg + args[2] : args[2];
	});
	return true;
}

// Turns decimal text into 16.16 fixed point: "0.5" becomes 32768. Text that does not begin with a
// number reads as 0 and is still valid; NaN is the one result reported as not valid.
fixed16_t P_GravityTextToFixed(const char *text, bool *valid)
{
	const double value = std::strtod(text, nullptr) * 65536.0;
	if (std::isnan(value))
	{
		*valid = false;
		return 0;
	}
	*valid = true;
	// Out-of-range values are pinned before the cast, since converting a double that does not fit
	// an integer is undefined. "40000" would be 2621440000 and becomes INT32_MAX; infinities are
	// caught by the same tests.
	if (value >= 2147483647.0)
		return INT32_MAX;
	if (value <= -2147483648.0)
		return INT32_MIN;
	return static_cast<fixed16_t>(value);
}

bool P_SpecialChangeGravity(int32_t *args, char **stringargs)
{
	// Without a text there is no gravity to apply, so the sectors stay as they are and the special
	// counts as done.
	if (!stringargs || !stringargs[0])
		return true;
	bool valid;
	const fixed16_t gravity = P_GravityTextToFixed(stringargs[0], &valid);
	if (!valid)
		return true;
	ForEachSectorOfTag(P_SpecialTag(args[1]), [&](sector_t &sector) {
		// With args[2] set the number is a factor: a sector at 0.5 (32768) with text "0.5" ends at
		// 0.25 (16384), and each further run scales it again.
		sector.gravity = args[2] ? FixedMul(sector.gravity, gravity) : gravity;
		// 1 turns the flip on and 2 turns it off; any other value keeps the sector's present
		// direction.
		if (args[3] == 1)
			sector.flags |= MSF_GRAVITYFLIP;
		else if (args[3] == 2)
			sector.flags &= ~MSF_GRAVITYFLIP;
	});
	return true;
}

// ------------------------------------------------------------------ colormaps

namespace
{

// The colormap of the first sector of tag, or of the activating line's front
// sector; false after the message when neither exists.
bool ColormapSource(const activator_t *activator, mtag_t tag, int special, const char *role, customcolormap_t **result)
{
	// Success means that a sector was found, not that it has a colormap: *result may be null when
	// true is returned. On failure *result is not written.
	const sector_t *sector = P_SpecialSourceSector(activator, tag);
	if (!sector)
	{
		if (tag != 0)
			CONS_Debug(DBG_GAMELOGIC, "Special type %d Executor: Can't find sector with %s colormap (tag %d)!\n",
				special, role, tag);
		else
			CONS_Debug(DBG_GAMELOGIC, "Special type %d Executor: Can't find frontsector with %s colormap!\n", special,
				role);
		return false;
	}
	*result = sector->colormap;
	return true;
}

// The blend of base and add with the part switches of bits 0x2 ... 0x800 of flags.
customcolormap_t *BlendColormaps(customcolormap_t *base, customcolormap_t *add, int32_t flags)
{
	return R_AddColormaps(base, add, flags & 0x2, flags & 0x4, flags & 0x8, flags & 0x10, flags & 0x20, flags & 0x40,
		flags & 0x80, flags & 0x100, flags & 0x200, flags & 0x400, flags & 0x800, false);
}

// An equal listed colormap in place of a new unlisted one (which is freed);
// otherwise the new one gets its light table and joins the list.
customcolormap_t *ShareColormap(customcolormap_t *fresh)
{
	// Takes ownership of fresh. The caller must go on with the returned pointer, because fresh may
	// already be freed, and must not edit the returned colormap, because other sectors can be
	// using it.
	if (customcolormap_t *listed = R_GetColormapFromList(fresh))
	{
		Z_Free(fresh);
		return listed;
	}
	// The light table is built before the colormap is listed, so whatever the list hands out from
	// here is complete.
	fresh->lighttable = R_CreateLightTable(fresh);
	R_AddColormapToList(fresh);
	return fresh;
}

} // namespace

bool P_SpecialChangeColormap(activator_t *activator, int32_t *args)
{
	customcolormap_t *source;
	if (!ColormapSource(activator, P_SpecialTag(args[1]), 447, "source", &source))
		return false;
	ForEachSectorOfTag(P_SpecialTag(args[0]), [&](sector_t &sector) {
		if (sector.colormapprotected)
			return;
		// A fade still in progress is dropped first; left running, it would replace the colormap
		// set below.
		P_RemoveColormapFade(&sector);
		// Bit 1 blends the source into the sector's present colormap. Without it the sector takes
		// the source's pointer as it is, so a source without a colormap leaves the target without
		// one.
		if (args[2] & 1)
			sector.colormap = ShareColormap(BlendColormaps(sector.colormap, source, args[2]));
		else
			sector.colormap = source;
	});
	return true;
}

namespace
{

// The colormap a fade starts from; with a coloured destination and an
// uncoloured start, the start takes the destination's light colour first.
customcolormap_t *FadeStart(sector_t &sector, customcolormap_t *start, const customcolormap_t *dest, int32_t flags)
{
	// Flag 0x1000 turns the tinting off. It would otherwise keep a fade towards a colour from
	// passing through the start's uncoloured light.
	if (!(flags & 0x1000) && !R_CheckDefaultColormap(dest, true, false, false) &&
		R_CheckDefaultColormap(start, true, false, false))
	{
		customcolormap_t *tinted = R_CopyColormap(start, false);
		const uint32_t destrgb = dest ? dest->rgba & 0x00FFFFFF : 0;
		// The lower 24 bits hold the colour and the top byte is kept from the start: 0x19000000
		// with a destination of 0x800000FF gives 0x190000FF.
		tinted->rgba = (tinted->rgba & 0xFF000000) | destrgb;
		sector.colormap = ShareColormap(tinted);
		return sector.colormap;
	}
	// A sector without a colormap starts from the default one, so the blend and the comparison
	// that follow get a real start.
	return start ? start : R_GetDefaultColormap();
}

} // namespace

bool P_SpecialFadeColormap(activator_t *activator, int32_t *args)
{
	customcolormap_t *dest;
	if (!ColormapSource(activator, P_SpecialTag(args[1]), 455, "destination", &dest))
		return false;
	ForEachSectorOfTag(P_SpecialTag(args[0]), [&](sector_t &sector) {
		if (sector.colormapprotected)
			return;
		// A running fade wins and this sector is skipped, unless flag 0x2000 lets the new fade
		// replace it. Other sectors of the tag are still handled.
		if (sector.fadecolormapdata && !(args[3] & 0x2000))
		{
			CONS_Debug(DBG_GAMELOGIC, "Special type 455 Executor: Fade color thinker already exists, timer: %d\n",
				reinterpret_cast<fadecolormap_t *>(sector.fadecolormapdata)->timer);
			return;
		}
		customcolormap_t *start = sector.colormap;
		sector.colormap = nullptr;
		start = FadeStart(sector, start, dest, args[3]);
		// Bit 1 makes the end point a blend of start and destination; otherwise it is a copy of
		// the destination. Either way the new object goes through ShareColormap, which settles who
		// owns it.
		customcolormap_t *end = ShareColormap(
			(args[3] & 1) ? BlendColormaps(start, dest, args[3]) : R_CopyColormap(dest, false));
		// The old fade has to go before a new one is started, because the sector has one
		// fadecolormapdata slot.
		P_RemoveColormapFade(&sector);
		// With no duration, or with equal ends, there is nothing to animate, so the end colormap
		// is set at once and no thinker is created.
		if (args[2] == 0 || R_CheckEqualColormaps(start, end, true, true, true))
			sector.colormap = end;
		else
			P_StartColormapFade(&sector, start, end, true, args[2]);
	});
	return true;
}

bool P_SpecialStopColormapFade(int32_t *args)
{
	ForEachSectorOfTag(P_SpecialTag(args[0]), [](sector_t &sector) { P_RemoveColormapFade(&sector); });
	return true;
}

// ------------------------------------------------------------------ scrollers

namespace
{

// affectee indexes sides for SC_SIDE and sectors for the other types. Sides have no tags of their
// own here, so the tags of the side's line are used.
bool ScrollerAffecteeHasTag(const scroller_t *s, mtag_t tag)
{
	if (s->type == SC_SIDE)
		return Tag_Find(&sides[s->affectee].line->taglist, tag);
	return Tag_Find(&sectors[s->affectee].taglist, tag);
}

} // namespace

bool P_SpecialChangeScrollers(int32_t *args)
{
	const mtag_t tag = P_SpecialTag(args[0]);
	const fixed16_t speed = args[1] << 16;
	const binangle_t angle = FixedAngle(args[2] << 16);
	// The angle, given in whole degrees, is split into x and y through the fine tables; the shift
	// reduces the full angle to a table index.
	const fixed16_t x = FixedMul(finecosine[angle >> ANGLETOFINESHIFT], speed);
	const fixed16_t y = FixedMul(finesine[angle >> ANGLETOFINESHIFT], speed);
	for (thinker_t *th = thlist[THINK_MAIN].next; th != &thlist[THINK_MAIN]; th = th->next)
	{
		// The function must be checked before the cast below, because the list holds thinkers of
		// many kinds.
		if (!P_ThinkerRuns<T_Scroll>(th))
			continue;
		auto *s = reinterpret_cast<scroller_t *>(th);
		if (!ScrollerAffecteeHasTag(s, tag))
			continue;
		// Both kinds are scaled by 1/32, so a speed of 32 at angle 0 moves a texture about one
		// unit per step. Carriers also flip x and multiply by 0xB00 / 65536, about 0.043.
		if (s->type == SC_CARRY || s->type == SC_CARRY_CEILING)
		{
			s->dx = FixedMul(-(x >> 5), 0xB00);
			s->dy = FixedMul(y >> 5, 0xB00);
		}
		else
		{
			s->dx = x >> 5;
			s->dy = y >> 5;
		}
	}
	return true;
}

namespace
{

bool Is3DFloorLine(const line_t *line)
{
	return line->special >= 100 && line->special <= 299;
}

// Things marked MFE_PUSHED, and those that ignore gravity or clipping, are not moved by carriers.
bool Carriable(const mobj_t *mo)
{
	return !(mo->eflags & MFE_PUSHED) && !(mo->flags & (MF_NOGRAVITY | MF_NOCLIP));
}

// Carries what touches the 3D floors whose master line is control's line L.
void CarryOn3DFloors(const scroller_t *s, sector_t *control, const line_t *L, fixed16_t x, fixed16_t y)
{
	ForEachSectorOfTag(P_SpecialTag(L->args[0]), [&](sector_t &target) {
		if (!target.ffloors)
			return;
		// A target sector can hold several 3D floors; the one built from line L is the one that
		// matters.
		const ffloor_t *rover = nullptr;
		for (const ffloor_t *f = target.ffloors; f; f = f->next)
			if (f->master == L)
			{
				rover = f;
				break;
			}
		// A 3D floor whose FOF_EXISTS flag is off at the moment carries nothing.
		if (!rover || !(rover->fofflags & FOF_EXISTS))
			return;
		for (msecnode_t *node = target.touching_thinglist; node; node = node->m_thinglist_next)
		{
			mobj_t *mo = node->m_thing;
			if (!mo || !Carriable(mo))
				continue;
			// The control sector's floor is the underside of the 3D floor and its ceiling the top.
			// SC_CARRY therefore moves things whose head meets the underside, and SC_CARRY_CEILING
			// those standing on top. Contact must be exact, unlike in CarryOnPlane.
			const bool touches = s->type == SC_CARRY
				? mo->z + mo->height ==
					P_MobjFloorZ(mo, control, &target, mo->x, mo->y, nullptr, control != &target, true)
				: mo->z == P_MobjCeilingZ(mo, control, &target, mo->x, mo->y, nullptr, control == &target, true);
			if (touches)
				P_DoScrollMove(mo, x, y, s->exclusive);
		}
	});
}

void CarryOnPlane(const scroller_t *s, sector_t *sector, fixed16_t x, fixed16_t y)
{
	for (msecnode_t *node = sector->touching_thinglist; node; node = node->m_thinglist_next)
	{
		mobj_t *mo = node->m_thing;
		if (!mo || !Carriable(mo))
			continue;
		// Here the sector's real planes count: SC_CARRY moves things at or below the floor height,
		// SC_CARRY_CEILING things whose top is at or above the ceiling.
		const bool touches = s->type == SC_CARRY
			? mo->z <= P_MobjFloorZ(mo, sector, sector, mo->x, mo->y, nullptr, false, true)
			: mo->z + mo->height >= P_MobjCeilingZ(mo, sector, sector, mo->x, mo->y, nullptr, true, true);
		if (touches)
			P_DoScrollMove(mo, x, y, s->exclusive);
	}
}

// Out of line: inlined, its frame would be set up for every texture scroller too.
[[gnu::noinline]] void Carry(const scroller_t *s, fixed16_t x, fixed16_t y)
{
	sector_t *sector = &sectors[s->affectee];
	for (std::size_t i = 0; i < sector->linecount; i++)
		if (Is3DFloorLine(sector->lines[i]))
			CarryOn3DFloors(s, sector, sector->lines[i], x, y);
	// Only the last line decides whether this is a 3D floor's control sector.
	if (sector->linecount && Is3DFloorLine(sector->lines[sector->linecount - 1]))
		return;
	// Reached by ordinary sectors, including one with no lines, where the count test above also
	// prevents reading before the array.
	CarryOnPlane(s, sector, x, y);
}

} // namespace

void T_Scroll(scroller_t *s)
{
	fixed16_t x = s->dx, y = s->dy;
	// A control of -1 means constant scrolling. Otherwise the speed is multiplied by how far the
	// control sector's planes moved since the last run: a floor rising 8 units with x = 0.5
	// scrolls 4 units, and a resting sector scrolls nothing.
	if (s->control != -1)
	{
		const sector_t &control = sectors[s->control];
		const fixed16_t height = control.floorheight + control.ceilingheight;
		const fixed16_t delta = height - s->last_height;
		// The height must be stored on every run, or the same movement would be counted again next
		// time.
		s->last_height = height;
		x = FixedMul(x, delta);
		y = FixedMul(y, delta);
	}
	// For an accelerating scroller x and y are added to a stored velocity: a steady 2 gives 2, 4,
	// 6. With a control sector the velocity remains after the planes stop, so the scrolling goes
	// on.
	if (s->accel)
	{
		s->vdx += x;
		s->vdy += y;
		x = s->vdx;
		y = s->vdy;
	}
	switch (s->type)
	{
	case SC_SIDE:
	{
		side_t &side = sides[s->affectee];
		// Offsets are added to, not set, so the scroll keeps building on where the texture already
		// stands.
		side.textureoffset += x;
		side.rowoffset += y;
		break;
	}
	case SC_FLOOR:
	{
		sector_t &sector = sectors[s->affectee];
		sector.floorxoffset += x;
		sector.flooryoffset += y;
		break;
	}
	case SC_CEILING:
	{
		sector_t &sector = sectors[s->affectee];
		sector.ceilingxoffset += x;
		sector.ceilingyoffset += y;
		break;
	}
	case SC_CARRY:
	case SC_CARRY_CEILING: Carry(s, x, y); break;
	default: break;
	}
}
