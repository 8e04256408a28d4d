// Level start: the map's static specials become 3D floors, sector movers,
// lights and other thinkers, and links between sectors; once the map things
// exist, the polyobjects, their spawn-time movers, objects moved onto 3D
// floors and the level-load triggers of binary maps.
#include <algorithm>
#include <cstdlib>

#include "resources/p_mapheader.h"
#include "resources/sounds.h"
#include "console/console.h"
#include "core/z_zone.h"
#include "state/d_netstate.h"
#include "state/g_state.h"
#include "math/tables.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "resources/dehacked.h"
#include "world/p_ceilng.h"
#include "world/p_floor.h"
#include "world/p_levelthinker.h"
#include "world/p_lights.h"
#include "world/p_polyobj.h"
#include "world/p_polyobj_movers.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/p_specials_branches.h"
#include "world/taglist.h"

// Both defaults match what P_ResetSpecials writes back, so a map without a header plays with half
// a unit of gravity and plain lighting. P_InitSpecials replaces them from the header when there is
// one.
fixed16_t gravity = FRACUNIT / 2;
maplighting_t maplighting = {16, 0, false, 0};

// These are raised while specials spawn and cleared together in P_ResetSpecials. Code that gives a
// sector or 3D floor such a property after it was made has to raise the flag itself, as
// ChangeFakeFloors does.
bool CheckForReverseGravity;
bool CheckForFloatBob;
bool CheckForMarioBlocks;
bool CheckForQuicksand;
bool CheckForBouncySector;
bool CheckForBustableBlocks;

namespace
{

// ------------------------------------------------------------------ small helpers

bool IsFakeFloorMaster(const line_t &line)
{
	// The range is wider than the 100 to 260 that SpawnLineSpecial passes on to the 3D-floor
	// spawner. A line numbered 261 to 299 counts as a master here although no 3D floor is made
	// from it.
	return line.special >= 100 && line.special <= 299;
}

// Lines meant only for network games, or only for local ones.
bool SkippedByNetwork(const line_t &line)
{
	return netgame ? (line.flags & ML_NONET) != 0 : (line.flags & ML_NETONLY) != 0;
}

// The 3D-floor master lines among the lines tagged tag.
template <typename Visit>
void ForEachMasterOfTag(mtag_t tag, Visit visit)
{
	ForEachLineOfTag(tag, [&](line_t &master) {
		if (IsFakeFloorMaster(master))
			visit(master);
	});
}

// The 3D-floor master lines among the lines of every sector tagged tag.
template <typename Visit>
void ForEachMasterInSectorsOfTag(mtag_t tag, Visit visit)
{
	// Visits are not deduplicated: a master line listed by two of the tagged sectors is passed to
	// visit twice.
	ForEachSectorOfTag(tag, [&](sector_t &sector) {
		for (std::size_t i = 0; i < sector.linecount; i++)
			if (IsFakeFloorMaster(*sector.lines[i]))
				visit(*sector.lines[i]);
	});
}

mtag_t TagArg(int32_t arg)
{
	return P_SpecialTag(arg);
}

fixed16_t Units(int32_t whole)
{
	// The shift is done unsigned because shifting a negative number is not portable: -3 becomes
	// 0xFFFD0000, which reads back as -3.0. The whole number has to fit in 16 signed bits, since
	// higher bits fall off the top.
	return static_cast<fixed16_t>(static_cast<uint32_t>(whole) << FRACBITS);
}

// |value|, computed unsigned so the most negative value is safe.
uint32_t Magnitude(int32_t value)
{
	return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

int32_t AbsArg(int32_t value)
{
	// INT32_MIN comes back unchanged, as its magnitude does not fit a signed 32-bit number. Other
	// inputs give zero or more.
	return static_cast<int32_t>(Magnitude(value));
}

fixed16_t AbsShifted(int32_t value, int shift)
{
	// Shifting the unsigned magnitude makes a large argument wrap instead of overflowing. With
	// shift 15 the argument counts half units: 3 gives 98304, or 1.5.
	return static_cast<fixed16_t>(Magnitude(value) << shift);
}

// A speed given as a signed 16-bit number of quarter units.
fixed16_t QuarterSpeed(int32_t arg)
{
	// The cast keeps the low 16 bits and their sign, so 65535 is read as -1. An argument of 6
	// gives 6 * 16384 = 98304, or 1.5 units.
	return static_cast<fixed16_t>(static_cast<int32_t>(static_cast<int16_t>(arg)) * (1 << 14));
}

int32_t SectorIndex(const sector_t *sector)
{
	// The pointer must point into the sectors array; the difference means nothing for null, so
	// callers test the front sector first.
	return static_cast<int32_t>(sector - sectors);
}

side_t *FrontSide(const line_t &line)
{
	return line.sidenum[0] == NO_SIDEDEF ? nullptr : &sides[line.sidenum[0]];
}

const mapheader_t *CurrentHeader()
{
	// gamemap counts from 1 and the header table from 0, hence the range check and the minus one.
	// The entry itself can also be null, which P_InitSpecials treats as having no header.
	if (gamemap < 1 || gamemap > nummapheaders || !mapheaderinfo)
		return nullptr;
	return mapheaderinfo[gamemap - 1];
}

// ------------------------------------------------------------------ sector pass

void SpawnSectorSpecial(sector_t &sector)
{
	// The sections of the special are tested independently, so one sector can match several cases.
	// Trigger-on-touch is accepted in both map formats, the deprecated types in binary maps alone.
	if (P_SectorSpecialSection(&sector, 1) == 15 && !udmf)
	{
		CONS_Alert(ALERT_WARNING, "Deprecated bouncy FOF sector type detected. Please use linedef type 76 instead.\n");
		CheckForBouncySector = true;
	}
	if (P_SectorSpecialSection(&sector, 1) == 5)
		sector.flags |= MSF_TRIGGERSPECIAL_TOUCH;
	if (P_SectorSpecialSection(&sector, 2) == 11 && !udmf)
	{
		CONS_Alert(ALERT_WARNING,
			"Deprecated sector type for global gravity detected. Please use the Gravity level "
			"header option instead.\n");
		// The floor height stands for gravity in thousandths: a floor at 500 units gives 0.5, the
		// same as the default. If several sectors have this type, the one with the highest index
		// wins.
		gravity = sector.floorheight / 1000;
	}
	if (P_SectorSpecialSection(&sector, 4) == 10 && !udmf)
		CONS_Alert(ALERT_WARNING,
			"Deprecated finish line sector type detected. Please use the linedef type instead.\n");
}

void SpawnSectorSpecials()
{
	for (std::size_t i = 0; i < numsectors; i++)
	{
		sector_t &sector = sectors[i];
		// The flip flag can be set on a sector whose special is 0, so it is tested outside the
		// special check. SpawnGravitySource raises the same global for flips it adds later.
		if (sector.flags & MSF_GRAVITYFLIP)
			CheckForReverseGravity = true;
		if (sector.special)
			SpawnSectorSpecial(sector);
	}
}

// ------------------------------------------------------------------ per-sector friction and pusher lists

int32_t AffecteeOf(const thinker_t *th)
{
	// The running function identifies the thinker's real type, which makes the cast valid. It
	// relies on the thinker being the first member of friction_t and pusher_t.
	if (P_ThinkerRuns<T_Friction>(th))
		return reinterpret_cast<const friction_t *>(th)->affectee;
	if (P_ThinkerRuns<T_Pusher>(th))
		return reinterpret_cast<const pusher_t *>(th)->affectee;
	// No sector has index -1, so ForEachSectorThinker drops every other kind of thinker through
	// its range check.
	return -1;
}

template <typename Visit>
void ForEachSectorThinker(Visit visit)
{
	// The list is circular and the walk stops on returning to its head. The visitor must not
	// remove the thinker it is given, because the next link is read from it afterwards.
	thinker_t *head = &thlist[THINK_MAIN];
	for (thinker_t *th = head->next; th != head; th = th->next)
	{
		const int32_t affectee = AffecteeOf(th);
		if (affectee >= 0 && static_cast<std::size_t>(affectee) < numsectors)
			visit(th, affectee);
	}
}

secthinkerlist_t *BuildSectorThinkerLists()
{
	// Two walks build the lists: the first counts per sector, the second fills arrays of exactly
	// that size. Both must see the same thinkers, so nothing may be added to or removed from the
	// main list in between.
	if (!numsectors)
		return nullptr;
	// The zeroed memory matters: counting starts from 0, and a sector without thinkers keeps a
	// null array that FreeSectorThinkerLists recognises.
	auto *lists = static_cast<secthinkerlist_t *>(Z_Calloc(numsectors * sizeof(secthinkerlist_t), ZT_STATIC, nullptr));
	ForEachSectorThinker([&](thinker_t *, int32_t affectee) { lists[affectee].count++; });
	for (std::size_t i = 0; i < numsectors; i++)
	{
		if (lists[i].count)
			lists[i].thinkers = static_cast<thinker_t **>(
				Z_Malloc(lists[i].count * sizeof(thinker_t *), ZT_STATIC, nullptr));
		// From here the count serves as the fill position. A sector with two pushers and one
		// friction thinker counts to 3, gets room for three pointers, drops to 0 and climbs back
		// to 3 as they are stored.
		lists[i].count = 0;
	}
	ForEachSectorThinker([&](thinker_t *th, int32_t affectee) {
		secthinkerlist_t &list = lists[affectee];
		list.thinkers[list.count++] = th;
	});
	return lists;
}

void FreeSectorThinkerLists(secthinkerlist_t *lists)
{
	if (!lists)
		return;
	// This frees the pointer arrays and the table, not the thinkers they point to. numsectors must
	// still be what it was when the table was built.
	for (std::size_t i = 0; i < numsectors; i++)
		if (lists[i].thinkers)
			Z_Free(lists[i].thinkers);
	Z_Free(lists);
}

// ------------------------------------------------------------------ 3D-floor flags

uint32_t RenderedInvert(uint32_t flags)
{
	// The result depends on the render flags already present, so callers must settle which planes
	// and sides are drawn before asking.
	uint32_t extra = 0;
	if (flags & FOF_RENDERPLANES)
		extra |= FOF_INVERTPLANES;
	if (flags & FOF_RENDERSIDES)
		extra |= FOF_INVERTSIDES;
	return extra;
}

uint32_t RenderedBoth(uint32_t flags)
{
	uint32_t extra = 0;
	if (flags & FOF_RENDERPLANES)
		extra |= FOF_BOTHPLANES;
	if (flags & FOF_RENDERSIDES)
		extra |= FOF_ALLSIDES;
	return extra;
}

// The configurable flags from looks (args[3]) and tangibility (args[4]).
uint32_t GenericFakeFloorFlags(int32_t looks, int32_t tangibility, int32_t alpha)
{
	// Order matters: bits 1 and 2 of looks decide which surfaces are drawn, and bits 4 and 8 then
	// extend just those. With looks 6 the sides are gone by the time bit 4 is read, so the planes
	// alone are doubled.
	uint32_t flags = FOF_EXISTS | FOF_BLOCKPLAYER | FOF_BLOCKOTHERS | FOF_RENDERSIDES;
	if (!(looks & 1))
		flags |= FOF_RENDERPLANES;
	if (looks & 2)
		flags &= ~FOF_RENDERSIDES;
	if (looks & 4)
		flags |= RenderedBoth(flags);
	if (looks & 8)
		flags |= RenderedInvert(flags);
	if (looks & 16)
		flags |= FOF_NOSHADE;
	if (looks & 32)
		flags |= FOF_SPLAT;
	if (tangibility & 1)
		flags |= FOF_REVERSEPLATFORM;
	if (tangibility & 2)
		flags |= FOF_PLATFORM;
	if (tangibility & 4)
		flags &= ~FOF_BLOCKPLAYER;
	if (tangibility & 8)
		flags &= ~FOF_BLOCKOTHERS;
	// A 3D floor that draws nothing gets no cut flags. Alpha 255 with tangibility 0 or 8 gives
	// FOF_CUTLEVEL; alpha 128, or any of the three low tangibility bits, gives the FOF_EXTRA pair
	// instead.
	if (flags & FOF_RENDERALL)
		flags |= (alpha < 255 || (tangibility & 7)) ? (FOF_EXTRA | FOF_CUTEXTRA) : FOF_CUTLEVEL;
	return flags;
}

uint32_t WaterFlags(int32_t looks)
{
	// Bits 1 and 8 of looks take something away, the sides and the ripple, while the others add a
	// flag. A value of 0 is therefore fully drawn, rippling water.
	uint32_t flags = FOF_EXISTS | FOF_RENDERPLANES | FOF_SWIMMABLE | FOF_BOTHPLANES | FOF_EXTRA | FOF_CUTEXTRA |
		FOF_CUTSPRITES | FOF_RIPPLE;
	if (!(looks & 1))
		flags |= FOF_RENDERSIDES | FOF_ALLSIDES;
	if (looks & 2)
		flags |= FOF_DOUBLESHADOW;
	if (looks & 4)
		flags |= FOF_COLORMAPONLY;
	if (looks & 8)
		flags &= ~FOF_RIPPLE;
	if (looks & 16)
		flags |= FOF_GOOWATER;
	if (looks & 32)
		flags |= FOF_SPLAT;
	return flags;
}

uint32_t CrumblingFlags(int32_t tangibility, int32_t extras, int32_t alpha)
{
	// Bit 4 of extras is not read here because it is no flag of the 3D floor:
	// SpawnFakeFloorSpecial tests it to add a rising platform.
	uint32_t flags = FOF_EXISTS | FOF_SOLID | FOF_RENDERALL | FOF_CRUMBLE;
	if (tangibility & 1)
		flags |= FOF_REVERSEPLATFORM;
	if (tangibility & 2)
		flags |= FOF_PLATFORM;
	if (tangibility & 4)
		flags &= ~FOF_BLOCKPLAYER;
	if (tangibility & 8)
		flags &= ~FOF_BLOCKOTHERS;
	// Everything is drawn for this kind, so one of the two cut choices is made without the test
	// GenericFakeFloorFlags needs.
	flags |= ((tangibility & 7) || alpha < 255) ? (FOF_EXTRA | FOF_CUTEXTRA) : FOF_CUTLEVEL;
	if (tangibility & 7)
		flags |= FOF_BOTHPLANES | FOF_ALLSIDES;
	if (extras & 1)
		flags |= FOF_NOSHADE;
	if (extras & 2)
		flags |= FOF_NORETURN;
	if (extras & 8)
		flags |= FOF_FLOATBOB;
	if (extras & 16)
		flags |= FOF_SPLAT;
	return flags;
}

uint32_t IntangibleFlags(int32_t looks)
{
	uint32_t flags = FOF_EXISTS | FOF_RENDERSIDES | FOF_CUTEXTRA | FOF_CUTSPRITES | FOF_EXTRA;
	if (!(looks & 1))
		flags |= FOF_RENDERPLANES;
	if (looks & 2)
		flags &= ~FOF_RENDERSIDES;
	// Bit 4 has the opposite sense to the one in GenericFakeFloorFlags: surfaces are drawn from
	// both sides unless it is set.
	if (!(looks & 4))
		flags |= RenderedBoth(flags);
	if (looks & 8)
		flags |= RenderedInvert(flags);
	if (looks & 16)
		flags |= FOF_NOSHADE;
	if (looks & 32)
		flags |= FOF_SPLAT;
	return flags;
}

uint32_t MarioFlags(int32_t options)
{
	// Option 2 yields a block that is neither solid nor drawn. Option 1 adds its flag in both
	// variants.
	const uint32_t noitem = (options & 1) ? FOF_GOOWATER : 0u;
	if (options & 2)
		return FOF_EXISTS | FOF_MARIO | noitem;
	return FOF_EXISTS | FOF_SOLID | FOF_RENDERALL | FOF_CUTLEVEL | FOF_MARIO | noitem;
}

uint32_t BustableFlags(int32_t busttype, int32_t options)
{
	uint32_t flags = FOF_EXISTS | FOF_BLOCKOTHERS | FOF_RENDERALL | FOF_BUSTUP;
	// Bust type 0 lets the player through unless option 4 is set. The same option bit is also
	// stored in bustflags by special 254.
	if (busttype || (options & 4))
		flags |= FOF_BLOCKPLAYER;
	if (options & 8)
		flags |= FOF_SPLAT;
	return flags;
}

uint32_t TypedBaseFlags(int32_t kind, int32_t looks)
{
	// Bit 4 of looks replaces the whole choice by kind. Otherwise the two low bits of kind decide,
	// and 0 and 1 both mean a solid block: kind 5 is solid here and gets its drawn-from-inside
	// flags from bit 4 in TypedFlags.
	if (looks & 4)
		return FOF_RENDERALL | FOF_CUTEXTRA | FOF_CUTSPRITES | FOF_BOTHPLANES | FOF_EXTRA | FOF_FOG | FOF_INVERTPLANES |
			FOF_ALLSIDES | FOF_INVERTSIDES;
	switch (kind & 3)
	{
	case 2: return FOF_RENDERALL | FOF_SWIMMABLE | FOF_CUTEXTRA | FOF_CUTSPRITES | FOF_EXTRA | FOF_RIPPLE;
	case 3: return FOF_RENDERALL | FOF_CUTEXTRA | FOF_CUTSPRITES | FOF_EXTRA;
	default: return FOF_SOLID | FOF_RENDERALL | FOF_CUTLEVEL;
	}
}

// kind: args[1], looks: args[2].
uint32_t TypedFlags(int32_t kind, int32_t looks, int32_t alpha)
{
	uint32_t flags = TypedBaseFlags(kind, looks) | FOF_EXISTS;
	if (kind & 4)
		flags |= FOF_BOTHPLANES | FOF_ALLSIDES;
	if (kind & 16)
		flags |= FOF_INVERTPLANES | FOF_INVERTSIDES;
	if (looks & 1)
		flags |= FOF_NOSHADE;
	if (looks & 2)
		flags |= FOF_DOUBLESHADOW;
	if (alpha == 0)
	{
		// Invisible floors lose all drawing and cutting flags, then get sprite cutting back if
		// they still cast shade. A solid block with kind 1, looks 0 and alpha 0 ends up as
		// existing, solid and sprite-cutting.
		flags &= ~(FOF_RENDERALL | FOF_CUTLEVEL | FOF_CUTSPRITES | FOF_BOTHPLANES | FOF_EXTRA | FOF_ALLSIDES);
		if (!(flags & FOF_NOSHADE))
			flags |= FOF_CUTSPRITES;
	}
	else if (alpha < 255)
	{
		// A see-through block must not cut away the level geometry behind it, so FOF_CUTLEVEL
		// gives way to the extra and translucent flags.
		flags &= ~FOF_CUTLEVEL;
		flags |= FOF_EXTRA | FOF_TRANSLUCENT;
	}
	return flags;
}

uint8_t BustTypeArg(int32_t arg)
{
	// Arguments of 4 and above fall back to the regular type, while 0 to 3 are stored as they are.
	return static_cast<uint8_t>(arg >= 4 ? BT_REGULAR : arg);
}

// ------------------------------------------------------------------ 3D floors

struct FakeFloorSpec
{
	// LineAlpha, Opaque and special 260 fill this struct by position, so the order alpha, blend,
	// flags must be kept.
	int32_t alpha = 255;
	uint8_t blend = 0;
	uint32_t flags = 0;
};

// A 3D floor of the line's front sector in every sector tagged args[0]; visit
// sees each one made (or already there).
template <typename Visit>
void AddFakeFloorsOfLine(line_t &line, const FakeFloorSpec &spec, secthinkerlist_t *secthinkers, Visit visit)
{
	sector_t *control = line.frontsector;
	if (!control)
		return;
	ForEachSectorOfTag(TagArg(line.args[0]), [&](sector_t &target) {
		if (ffloor_t *rover = P_AddFakeFloor(&target, control, &line, spec.alpha, spec.blend, spec.flags, secthinkers))
			visit(*rover);
	});
}

void AddFakeFloorsOfLine(line_t &line, const FakeFloorSpec &spec, secthinkerlist_t *secthinkers)
{
	AddFakeFloorsOfLine(line, spec, secthinkers, [](ffloor_t &) {});
}

FakeFloorSpec LineAlpha(const line_t &line, uint32_t flags)
{
	// Specials that use this share one argument layout: alpha in args[1] and blend mode in
	// args[2]. Special 260 keeps its alpha elsewhere and builds its own spec.
	return {line.args[1], static_cast<uint8_t>(line.args[2]), flags};
}

FakeFloorSpec Opaque(uint32_t flags)
{
	return {255, 0, flags};
}

// The rising-platform flags of a bit field: 1 moves up (else reverse), 2 spin
// dash only, 4 dynamic.
uint8_t BobbingPlatformFlags(int32_t bits)
{
	// Bit 1 works backwards: when it is clear the platform gets RF_REVERSE. So 0 gives RF_REVERSE
	// alone, and 5 gives RF_DYNAMIC alone.
	uint8_t flags = (bits & 1) ? 0 : RF_REVERSE;
	if (bits & 2)
		flags |= RF_SPINDASH;
	if (bits & 4)
		flags |= RF_DYNAMIC;
	return flags;
}

void SpawnPlatformBelowCeiling(const line_t &line, sector_t *control, int32_t depth, uint8_t flags)
{
	// The control sector's present ceiling is the upper end of the travel. A ceiling at 128 with
	// depth 16 moves between 112 and 128, at a speed of one unit.
	const fixed16_t top = control->ceilingheight;
	P_SpawnRisingPlatform(TagArg(line.args[0]), control, top - Units(depth), top, FRACUNIT, flags);
}

int16_t ThwompSound(const line_t &line)
{
	// A missing or empty name selects the default sound; other text is turned into a sound number
	// by get_number.
	const char *name = line.stringargs[0];
	if (!name || !*name)
		return sfx_thwomp;
	return static_cast<int16_t>(get_number(name));
}

// A thwomp on the master line's control sector, unless that sector already moves.
void SpawnThwompOn(line_t &master, const line_t &settings)
{
	// The test for existing floor or ceiling data keeps two movers from driving the same control
	// sector, for instance when two lines of special 72 reach the same master.
	sector_t *control = master.frontsector;
	if (!control || control->floordata || control->ceilingdata)
		return;
	// Tag and control sector come from the master, the numbers and sound from settings; for
	// special 251 both are the same line. The speeds are eighths of a unit: 8 << 13 is 65536, or
	// 1.0.
	P_SpawnThwomp(&master, control, settings.args[1] << 13, settings.args[2] << 13, TagArg(master.args[0]),
		ThwompSound(settings), settings.args[3]);
	// The middle texture is overwritten after P_SpawnThwomp has run, so that call still finds the
	// line as the map gave it.
	if (side_t *front = FrontSide(master))
		front->midtexture = front->bottomtexture;
}

void SpawnLaser(line_t &master, bool nobosses)
{
	// The thinker keeps a pointer to the master line and its target tag, so it refers to the same
	// sectors that receive the 3D floor.
	laserthink_t *laser = P_NewLevelThinker<T_LaserFlash>();
	laser->tag = TagArg(master.args[0]);
	laser->sourceline = &master;
	laser->nobosses = nobosses;
}

void SetCustomBinaryFields(ffloor_t &rover, const line_t &line)
{
	if (rover.fofflags & FOF_QUICKSAND)
	{
		// Without numeric arguments, the line's extent supplies the values. A dx of 3 units is
		// 196608 and halves to 98304, the same as argument 3 of special 257; a dy of 3 units gives
		// 3072, which also matches there.
		rover.sinkspeed = AbsArg(line.dx) >> 1;
		rover.friction = AbsArg(line.dy) >> 6;
	}
	if (rover.fofflags & FOF_BUSTUP)
	{
		// The remainder keeps the sign of args[4], so negative values are raised to 0. A value of
		// 6 gives bust type 2, and its bit 4 also sets FB_ONLYBOTTOM.
		const int32_t remainder = line.args[4] % 4;
		rover.busttype = static_cast<uint8_t>(remainder > 0 ? remainder : 0);
		if (line.args[4] & 4)
			rover.bustflags |= FB_ONLYBOTTOM;
		if (line.flags & ML_MIDSOLID)
			rover.bustflags |= FB_PUSHABLES;
		if (line.flags & ML_WRAPMIDTEX)
		{
			rover.bustflags |= FB_EXECUTOR;
			// The line's length in whole units is the tag to run: a line spanning 30 by 40 units
			// yields tag 50.
			rover.busttag = static_cast<int16_t>(FixedHypot(line.dx, line.dy) >> FRACBITS);
		}
	}
}

void SpawnFakeFloorSpecial(line_t &line, secthinkerlist_t *lists)
{
	const int32_t *args = line.args;
	sector_t *control = line.frontsector;
	switch (line.special)
	{
	case 100:
		// For specials 100 and 190, args[3] holds the looks and args[4] the tangibility. Special
		// 170 differs: its tangibility is in args[3] and its extras in args[4].
		AddFakeFloorsOfLine(line, LineAlpha(line, GenericFakeFloorFlags(args[3], args[4], args[1])), lists);
		break;
	case 120: AddFakeFloorsOfLine(line, LineAlpha(line, WaterFlags(args[3])), lists); break;
	case 150:
		AddFakeFloorsOfLine(line, Opaque(FOF_EXISTS | FOF_SOLID | FOF_RENDERALL), lists);
		// AddFakeFloorsOfLine checks for a missing front sector itself, but the platform uses the
		// control sector directly and needs its own test.
		if (control)
			SpawnPlatformBelowCeiling(line, control, args[1], BobbingPlatformFlags(args[2]));
		break;
	case 160: AddFakeFloorsOfLine(line, Opaque(FOF_EXISTS | FOF_SOLID | FOF_RENDERALL | FOF_FLOATBOB), lists); break;
	case 170:
		AddFakeFloorsOfLine(line, LineAlpha(line, CrumblingFlags(args[3], args[4], args[1])), lists);
		if (control && (args[4] & 4))
			SpawnPlatformBelowCeiling(line, control, 16, RF_REVERSE);
		break;
	case 190:
		AddFakeFloorsOfLine(line, LineAlpha(line, GenericFakeFloorFlags(args[3], args[4], args[1])), lists);
		if (control)
		{
			// Bit 1 has the opposite sense to BobbingPlatformFlags: here a set bit means reverse.
			uint8_t flags = (args[6] & 1) ? RF_REVERSE : 0;
			if (args[6] & 2)
				flags |= RF_SPINDASH;
			// The travel runs from the lowest to the highest ceiling around the control sector, so
			// neighbouring ceilings set the range and args[5] the speed in quarter units.
			P_SpawnRisingPlatform(TagArg(args[0]), control, P_FindLowestCeilingSurrounding(control),
				P_FindHighestCeilingSurrounding(control), QuarterSpeed(args[5]), flags);
		}
		break;
	case 200:
		AddFakeFloorsOfLine(line, Opaque(FOF_EXISTS | FOF_CUTSPRITES | (args[1] ? 0u : FOF_DOUBLESHADOW)), lists);
		break;
	case 202:
		AddFakeFloorsOfLine(line,
			Opaque(FOF_EXISTS | FOF_RENDERALL | FOF_CUTEXTRA | FOF_CUTSPRITES | FOF_EXTRA | FOF_FOG | FOF_INVERTPLANES |
				FOF_INVERTSIDES | FOF_DOUBLESHADOW),
			lists);
		break;
	case 220: AddFakeFloorsOfLine(line, LineAlpha(line, IntangibleFlags(args[3])), lists); break;
	case 223: AddFakeFloorsOfLine(line, Opaque(FOF_EXISTS | FOF_NOSHADE), lists); break;
	case 250: AddFakeFloorsOfLine(line, Opaque(MarioFlags(args[1])), lists); break;
	case 251:
		SpawnThwompOn(line, line);
		AddFakeFloorsOfLine(line, Opaque(FOF_EXISTS | FOF_SOLID | FOF_RENDERALL | FOF_CUTLEVEL), lists);
		break;
	case 254:
		// The bust settings live on the 3D floor itself, so they are written to the one in each
		// tagged sector. Bit 8 of args[4] is masked off because BustableFlags already turned it
		// into FOF_SPLAT.
		AddFakeFloorsOfLine(line, LineAlpha(line, BustableFlags(args[3], args[4])), lists, [&](ffloor_t &rover) {
			rover.busttype = BustTypeArg(args[3]);
			rover.bustflags = static_cast<uint32_t>(args[4] & 7);
			rover.busttag = static_cast<int16_t>(args[5]);
		});
		break;
	case 257:
		AddFakeFloorsOfLine(line,
			Opaque(FOF_EXISTS | FOF_RENDERALL | FOF_CUTSPRITES | FOF_ALLSIDES | FOF_QUICKSAND |
				(args[1] ? 0u : FOF_RIPPLE)),
			lists, [&](ffloor_t &rover) {
				rover.sinkspeed = AbsShifted(args[2], 15);
				rover.friction = AbsShifted(args[3], 10);
			});
		break;
	case 258:
		SpawnLaser(line, args[3] & 1);
		AddFakeFloorsOfLine(line,
			LineAlpha(line,
				FOF_EXISTS | FOF_RENDERALL | FOF_NOSHADE | FOF_CUTEXTRA | FOF_EXTRA | FOF_TRANSLUCENT |
					((args[3] & 2) ? FOF_SPLAT : 0u)),
			lists);
		break;
	case 259:
		// The flags are taken from args[3] bit for bit. In binary maps the quicksand and bust
		// details are then read from the line's shape and flags.
		AddFakeFloorsOfLine(line, LineAlpha(line, static_cast<uint32_t>(args[3])), lists, [&](ffloor_t &rover) {
			if (!udmf)
				SetCustomBinaryFields(rover, line);
		});
		break;
	case 260:
	{
		// The low byte is the alpha, so TypedFlags sees 0 to 255; a value of 256 becomes 0 and
		// selects its invisible branch.
		const int32_t alpha = args[3] & 0xFF;
		AddFakeFloorsOfLine(line, {alpha, 0, TypedFlags(args[1], args[2], alpha)}, lists);
		break;
	}
	default: break;
	}
}

// ------------------------------------------------------------------ main-pass specials

void SpawnGravitySource(line_t &line)
{
	const bool flip = (line.flags & ML_NOCLIMB) != 0;
	// The sectors come from the line's own tag, not from an argument. The flip flag is cleared as
	// well as set, so when two such lines share a sector the later one decides.
	ForEachSectorOfTag(Tag_FGet(&line.taglist), [&](sector_t &sector) {
		sector.gravityptr = line.frontsector;
		if (flip)
			sector.flags |= MSF_GRAVITYFLIP;
		else
			sector.flags &= ~MSF_GRAVITYFLIP;
	});
	if (flip)
		CheckForReverseGravity = true;
}

void SpawnCameraScanners(line_t &line)
{
	const int32_t degrees = AngleFixed(line.angle) >> FRACBITS;
	ForEachSectorOfTag(Tag_FGet(&line.taglist), [&](sector_t &sector) {
		CONS_Alert(ALERT_WARNING,
			"Detected a camera scanner effect (linedef type 5). This effect is deprecated and "
			"will be removed in the future!\n");
		P_SpawnCameraScanner(line.frontsector, &sector, degrees);
	});
}

void AlignFlats(line_t &line)
{
	const binangle_t angle = InvAngle(line.angle);
	const int32_t which = line.args[1];
	// Argument 0 means floor, 1 ceiling, and other values both. SpawnBouncers and
	// SpawnLightSectors follow the same rule.
	const bool floor = which != 1, ceiling = which != 0;
	auto align = [&](sector_t &sector) {
		// The first vertex gives the offsets, with x negated and y kept: a vertex at (64, 32)
		// yields -64 and 32.
		P_ApplyFlatAlignment(&sector, angle, -line.v1->x, line.v1->y, floor, ceiling);
	};
	// Zero means the line's own front sector here, not the sectors with tag 0.
	if (line.args[0] == 0)
	{
		if (line.frontsector)
			align(*line.frontsector);
		return;
	}
	ForEachSectorOfTag(TagArg(line.args[0]), align);
}

// Links the tagged sectors to the line's front sector through a field.
void LinkToFrontSector(line_t &line, int32_t sector_t::*field)
{
	if (!line.frontsector)
		return;
	// The member pointer lets specials 8 and 63 share this code. What is stored is an index into
	// sectors, not a pointer.
	const int32_t front = SectorIndex(line.frontsector);
	ForEachSectorOfTag(TagArg(line.args[0]), [&](sector_t &sector) { sector.*field = front; });
}

void SpawnBouncers(line_t &line, int32_t floorkind, int32_t ceilingkind)
{
	if (!line.backsector)
		return;
	const mtag_t tag = TagArg(line.args[0]);
	if (line.args[1] != 1)
		EV_DoFloor(tag, &line, floorkind);
	if (line.args[1] != 0)
		EV_DoCeiling(tag, &line, ceilingkind);
}

void SpawnDisappearTimer(const line_t &line, const line_t &master)
{
	// One thinker is made per master line, with both lines stored as indices into lines. The 3D
	// floor starts out existing, with the timer at 1.
	disappear_t *d = P_NewLevelThinker<T_Disappear>();
	d->appeartime = AbsArg(line.args[2]);
	d->disappeartime = AbsArg(line.args[3]);
	d->offset = AbsArg(line.args[4]);
	d->timer = 1;
	d->exists = true;
	d->affectee = static_cast<int32_t>(&master - lines);
	d->sourceline = static_cast<int32_t>(&line - lines);
}

void SpawnDisappearTimers(line_t &line)
{
	const mtag_t sectortag = TagArg(line.args[1]);
	// With args[0] zero, masters are found through the sectors tagged args[1]. Otherwise they are
	// found by their own tag, and a nonzero args[1] narrows them to those whose front sector has
	// that tag.
	if (line.args[0] == 0)
	{
		ForEachMasterInSectorsOfTag(sectortag, [&](line_t &master) { SpawnDisappearTimer(line, master); });
		return;
	}
	ForEachMasterOfTag(TagArg(line.args[0]), [&](line_t &master) {
		if (line.args[1] && !(master.frontsector && Tag_Find(&master.frontsector->taglist, sectortag)))
			return;
		SpawnDisappearTimer(line, master);
	});
}

void SpawnRisingPlatformsToHeight(line_t &line)
{
	const fixed16_t height = Units(line.args[2]);
	ForEachMasterOfTag(TagArg(line.args[0]), [&](line_t &master) {
		sector_t *control = master.frontsector;
		if (!control)
			return;
		const fixed16_t ceiling = control->ceilingheight;
		// The present ceiling and the given height are the two ends, in either order. A ceiling at
		// 128 with height 64 travels between 64 and 128 in reverse; a ceiling at 64 with height
		// 128 has the same range without reverse.
		uint8_t flags = ceiling > height ? RF_REVERSE : 0;
		if (line.args[3])
			flags |= RF_SPINDASH;
		P_SpawnRisingPlatform(TagArg(master.args[0]), control, std::min(ceiling, height), std::max(ceiling, height),
			QuarterSpeed(line.args[1]), flags);
	});
}

void SpawnBobbingPlatforms(line_t &line)
{
	ForEachMasterOfTag(TagArg(line.args[0]), [&](line_t &master) {
		// The master is passed as the line, because its args[0] names the sectors holding the 3D
		// floor; depth and flags come from the line that asks for the platform.
		if (master.frontsector)
			SpawnPlatformBelowCeiling(master, master.frontsector, line.args[1], BobbingPlatformFlags(line.args[2]));
	});
}

void SpawnEachTimeIfRepeating(line_t &line, int32_t exitvalue)
{
	// Values 0 and 1 need no thinker. From 2 up one is spawned, and the value equal to exitvalue,
	// 3 for the present callers, switches on its second parameter.
	if (line.args[0] >= 2)
		P_SpawnEachTimeThinker(&line, line.args[0] == exitvalue);
}

bool GametypeConditionHolds(const line_t &line)
{
	const uint32_t wanted = static_cast<uint32_t>(line.args[1]);
	const uint32_t rules = gametyperules;
	// With wanted 6 and rules 2, case 1 holds because one bit is shared and case 3 because one is
	// missing. The exact match, the none-of-them test and the default all-of-them test fail.
	switch (line.args[2])
	{
	case 1: return (wanted & rules) != 0;
	case 2: return rules == wanted;
	case 3: return (wanted & ~rules) != 0;
	case 4: return (wanted & rules) == 0;
	default: return (wanted & rules) == wanted;
	}
}

void SpawnTriggerCondition(line_t &line, bool kept)
{
	if (kept)
		SpawnEachTimeIfRepeating(line, 3);
	else
		line.special = 0;
}

void SpawnCallCountTrigger(line_t &line)
{
	const int32_t *args = line.args;
	// args[2] is the starting count when both arguments allow it, otherwise args[1] is. So 5 and 2
	// start at 2, 5 and 0 start at 5, and 0 and 3 start at 0.
	line.callcount = static_cast<int16_t>((args[1] && args[2] > 0) ? args[2] : args[1]);
	// Here a thinker is spawned from 1 upward, and 2 sets its second parameter, unlike
	// SpawnEachTimeIfRepeating.
	if (args[0] > 0)
		P_SpawnEachTimeThinker(&line, args[0] == 2);
}

void SpawnBossDisable(const line_t &line)
{
	const int32_t id = line.args[0];
	// Bosses are bits of a 16-bit mask, so ids outside 0 to 15 have no bit to set.
	if (id < 0 || id >= 16)
	{
		CONS_Alert(ALERT_WARNING,
			"Boss enable linedef has an invalid boss ID (%d).\nConsider changing it or removing it entirely.\n", id);
		return;
	}
	if (line.args[1])
		return;
	// Bits accumulate over several lines: id 3 adds the value 8. P_SpawnSpecials zeroes the mask
	// before the line pass.
	bossdisabled |= static_cast<uint16_t>(1u << id);
	CONS_Debug(DBG_GAMELOGIC, "Line type 449 spawn effect: bossid disabled = %d", id);
}

void SpawnLightSectors(line_t &line)
{
	if (!line.frontsector)
		return;
	const int32_t front = SectorIndex(line.frontsector);
	const int32_t which = line.args[1];
	ForEachSectorOfTag(TagArg(line.args[0]), [&](sector_t &sector) {
		if (which != 1)
			sector.floorlightsector = front;
		if (which != 0)
			sector.ceilinglightsector = front;
	});
}

void SpawnAdjustableLights(line_t &line)
{
	const int32_t *args = line.args;
	ForEachSectorOfTag(TagArg(args[0]), [&](sector_t &sector) {
		switch (line.special)
		{
		// Specials 602 and 603 share a layout. The strobe has one argument more, so its
		// use-the-sector's-own-light choice is bit 1 of args[4] and its explicit level moves to
		// args[5].
		case 602:
			P_SpawnAdjustableGlowingLight(&sector, static_cast<int16_t>(args[2]),
				static_cast<int16_t>(args[3] ? sector.lightlevel : args[4]), args[1]);
			break;
		case 603:
			P_SpawnAdjustableFireFlicker(&sector, static_cast<int16_t>(args[2]),
				static_cast<int16_t>(args[3] ? sector.lightlevel : args[4]), args[1]);
			break;
		default:
			P_SpawnAdjustableStrobeFlash(&sector, static_cast<int16_t>(args[3]),
				static_cast<int16_t>((args[4] & 1) ? sector.lightlevel : args[5]), args[1], args[2],
				(args[4] & 2) != 0);
			break;
		}
	});
}

// The colormap special 606 hands out, or null after its message.
bool FindSourceColormap(const line_t &line, customcolormap_t **colormap)
{
	// Binary maps carry the colormap on the front side. Returning true with a null colormap is a
	// valid answer that clears the tagged sectors' colormaps; false leaves them untouched.
	if (!udmf)
	{
		const side_t *front = FrontSide(line);
		*colormap = front ? front->colormap : nullptr;
		return true;
	}
	if (line.args[1] == 0)
	{
		*colormap = line.frontsector ? line.frontsector->colormap : nullptr;
		return true;
	}
	// If several sectors have the source tag, the first one found supplies the colormap.
	const int32_t source = Tag_Iterate_Sectors(TagArg(line.args[1]), 0);
	if (source < 0)
	{
		CONS_Debug(DBG_GAMELOGIC, "Line type 606: Can't find sector with source colormap (tag %d)!\n", line.args[1]);
		return false;
	}
	*colormap = sectors[source].colormap;
	return true;
}

void SpawnColormaps(const line_t &line)
{
	customcolormap_t *colormap = nullptr;
	if (!FindSourceColormap(line, &colormap))
		return;
	ForEachSectorOfTag(TagArg(line.args[0]), [&](sector_t &sector) {
		// Protected sectors keep their colormap. For the others the spawn value changes along with
		// the current one, so the two agree.
		if (sector.colormapprotected)
			return;
		sector.spawncolormap = sector.colormap = colormap;
	});
}

void SpawnBotControllers(const line_t &line)
{
	ForEachSectorOfTag(TagArg(line.args[0]), [&](sector_t &sector) {
		sector.botController.trick = static_cast<uint8_t>(line.args[1]);
		sector.botController.flags = static_cast<uint32_t>(line.args[2]);
		sector.botController.forceangle = FixedAngle(Units(line.args[3]));
	});
}

// The specials of binary maps only.
void SpawnBinaryLineSpecial(line_t &line)
{
	switch (line.special)
	{
	case 1: SpawnGravitySource(line); break;
	case 5: SpawnCameraScanners(line); break;
	case 50: EV_DoFloor(TagArg(line.args[0]), &line, 1); break;
	case 51: EV_DoCeiling(TagArg(line.args[0]), &line, 2); break;
	case 300:
	case 303:
	case 305:
	case 314:
	case 317:
	case 319:
	case 331:
	case 334:
	case 337: SpawnEachTimeIfRepeating(line, 3); break;
	case 308: SpawnTriggerCondition(line, GametypeConditionHolds(line)); break;
	case 309: SpawnTriggerCondition(line, (gametyperules & GTR_TEAMS) != 0); break;
	case 313: P_SpawnNoEnemiesCheck(&line); break;
	case 321: SpawnCallCountTrigger(line); break;
	default: break;
	}
}

// The specials of map texts only.
void SpawnTextmapLineSpecial(line_t &line)
{
	switch (line.special)
	{
	case 70: SpawnRisingPlatformsToHeight(line); break;
	case 71: SpawnBobbingPlatforms(line); break;
	case 72: ForEachMasterOfTag(TagArg(line.args[0]), [&](line_t &master) { SpawnThwompOn(master, line); }); break;
	case 73:
		ForEachMasterOfTag(TagArg(line.args[0]), [&](line_t &master) { SpawnLaser(master, line.args[1] != 0); });
		break;
	default: break;
	}
}

void SpawnLineSpecial(line_t &line, secthinkerlist_t *lists)
{
	// The whole range is claimed before the switch, so a number within it that has no case spawns
	// nothing.
	if (line.special >= 100 && line.special <= 260)
	{
		SpawnFakeFloorSpecial(line, lists);
		return;
	}
	const mtag_t tag = TagArg(line.args[0]);
	switch (line.special)
	{
	case 8: LinkToFrontSector(line, &sector_t::camsec); break;
	case 10: ForEachSectorOfTag(tag, [&](sector_t &sector) { sector.cullheight = &line; }); break;
	case 52:
		if (line.frontsector)
			EV_DoContinuousFall(line.frontsector, line.backsector, Units(line.args[0]), line.args[1] != 0);
		break;
	case 53: SpawnBouncers(line, 5, 10); break;
	case 56: SpawnBouncers(line, 6, 11); break;
	case 60: EV_DoElevator(tag, &line, 2); break;
	case 61: EV_DoCrush(tag, &line, line.args[1] ? 4 : 3); break;
	case 63: LinkToFrontSector(line, &sector_t::heightsec); break;
	case 64: SpawnDisappearTimers(line); break;
	case 65: P_SpawnPlaneDisplacement(&line); break;
	case 449: SpawnBossDisable(line); break;
	case 600: SpawnLightSectors(line); break;
	case 602:
	case 603:
	case 604: SpawnAdjustableLights(line); break;
	case 606: SpawnColormaps(line); break;
	case 2004: SpawnBotControllers(line); break;
	default:
		// Arriving here means the number is not shared by both formats. The format then decides
		// which table applies, and a number from the other format's table is ignored.
		if (udmf)
			SpawnTextmapLineSpecial(line);
		else
			SpawnBinaryLineSpecial(line);
		break;
	}
}

void SpawnLineSpecials(secthinkerlist_t *lists)
{
	for (std::size_t i = 0; i < numlines; i++)
	{
		line_t &line = lines[i];
		// Flats are aligned before the network test, so they look the same whether or not the line
		// is meant for this kind of game. Special 7 has no case further on.
		if (line.special == 7)
			AlignFlats(line);
		if (SkippedByNetwork(line))
			continue;
		SpawnLineSpecial(line, lists);
	}
}

// ------------------------------------------------------------------ second pass: changes to 3D floors

// Every 3D floor a master line made, in the sectors of the master's tag.
template <typename Visit>
void ForEachFakeFloorOf(const line_t &master, Visit visit)
{
	// The 3D floors are recognised by their master pointer, so this finds them once
	// SpawnLineSpecials has added them to the sectors.
	ForEachSectorOfTag(TagArg(master.args[0]), [&](sector_t &sector) {
		for (ffloor_t *rover = sector.ffloors; rover; rover = rover->next)
			if (rover->master == &master)
				visit(*rover);
	});
}

template <typename Visit>
void ForEachFakeFloorOfMasters(const line_t &line, bool mastersinsectors, Visit visit)
{
	auto each = [&](line_t &master) { ForEachFakeFloorOf(master, visit); };
	if (mastersinsectors)
		ForEachMasterInSectorsOfTag(TagArg(line.args[0]), each);
	else
		ForEachMasterOfTag(TagArg(line.args[0]), each);
}

void AddFlag(ffloor_t &rover, uint32_t flag)
{
	// Both the current and the spawn-time flags change, so code comparing or restoring them sees
	// the addition as part of the 3D floor.
	rover.fofflags |= flag;
	rover.spawnflags |= flag;
}

void ChangeFakeFloors(const line_t &line)
{
	const int32_t *args = line.args;
	switch (line.special)
	{
	case 74:
		if (!udmf)
			return;
		ForEachFakeFloorOfMasters(line, false, [&](ffloor_t &rover) {
			AddFlag(rover, FOF_BUSTUP);
			rover.busttype = BustTypeArg(args[1]);
			rover.bustflags = static_cast<uint32_t>(args[2] & 7);
			rover.busttag = static_cast<int16_t>(args[3]);
		});
		CheckForBustableBlocks = true;
		break;
	case 75:
		if (!udmf)
			return;
		ForEachFakeFloorOfMasters(line, false, [&](ffloor_t &rover) {
			AddFlag(rover, FOF_QUICKSAND);
			rover.sinkspeed = AbsShifted(args[1], 15);
			rover.friction = AbsShifted(args[2], 10);
		});
		CheckForQuicksand = true;
		break;
	case 76:
		// In map texts args[0] is the tag of the master lines. In binary maps it is the tag of
		// sectors whose lines are searched for masters.
		ForEachFakeFloorOfMasters(line, !udmf, [&](ffloor_t &rover) {
			AddFlag(rover, FOF_BOUNCY);
			// The strength is a percentage: 150 gives 150 * 65536 / 100 = 98304, or 1.5.
			// Multiplying first keeps the fraction.
			rover.bouncestrength = static_cast<fixed16_t>(static_cast<uint32_t>(args[1]) << FRACBITS) / 100;
		});
		CheckForBouncySector = true;
		break;
	default: break;
	}
}

void ChangeFakeFloorsOfLines()
{
	// This needs a pass of its own because a changing line may come before the master whose 3D
	// floor it changes.
	for (std::size_t i = 0; i < numlines; i++)
		ChangeFakeFloors(lines[i]);
}

// ------------------------------------------------------------------ specials that need objects

// The control sector of 31 and 32: the first sector of args[1], or the front sector.
sector_t *DisplaceControl(const line_t &line)
{
	if (line.args[1] == 0)
		return line.frontsector;
	// A tag without sectors gives null. Callers report that case but stay silent when args[1] is 0
	// and the line merely lacks a front sector.
	const int32_t s = Tag_Iterate_Sectors(TagArg(line.args[1]), 0);
	return s < 0 ? nullptr : &sectors[s];
}

void SpawnPolyDisplace(line_t &line)
{
	sector_t *control = DisplaceControl(line);
	if (!control)
	{
		if (line.args[1] != 0)
			CONS_Debug(DBG_GAMELOGIC, "PolyDisplace: No tagged sector to displace from (tag %d)!\n", line.args[1]);
		return;
	}
	// The angle in whole degrees becomes an index into the fine sine and cosine tables.
	const uint32_t angle = FixedAngle(Units(line.args[3])) >> ANGLETOFINESHIFT;
	const fixed16_t distance = Units(line.args[2]);
	// The distance is split into x and y and divided by 256, so a distance of 256 at angle 0 comes
	// out at about 1.0 in x and 0 in y.
	EV_DoPolyObjDisplace(line.args[0], control, FixedMul(distance, finecosine[angle]) >> 8,
		FixedMul(distance, finesine[angle]) >> 8);
}

void SpawnPolyRotDisplace(line_t &line)
{
	sector_t *control = DisplaceControl(line);
	if (!control)
	{
		if (line.args[1] != 0)
			CONS_Debug(DBG_GAMELOGIC, "PolyRotDisplace: No tagged sector to displace from (tag %d)!\n", line.args[1]);
		return;
	}
	// Two plain integers can be divided directly because the common scale cancels: 90 over 45
	// gives 2.0 in fixed point.
	EV_DoPolyObjRotDisplace(line.args[0], control, FixedDiv(line.args[3], line.args[2]),
		static_cast<uint8_t>(line.args[4]));
}

bool PassesThingFilters(const line_t &line, const mapthing_t &thing)
{
	// A filter of 0 lets everything through, and both must agree. Binary maps use the thing's
	// angle as its identifier, map texts its tid.
	if (line.args[0] && thing.type != line.args[0])
		return false;
	if (line.args[1] && (udmf ? thing.tid : thing.angle) != line.args[1])
		return false;
	return true;
}

// Keeps the object's height above its floor (below its ceiling when flipped)
// on the control sector's planes.
void PutOnFakeFloor(mobj_t &mo, const sector_t &control)
{
	if (mo.flags2 & MF2_OBJECTFLIP)
	{
		const fixed16_t height = mo.info ? mo.info->height : mo.height;
		// The gap between the object's top and its ceiling is carried over. With height 48, z 152
		// and ceiling 256 the gap is -56, so a control floor at 64 puts z at 64 - 56 - 48 = -40
		// and the top at 8.
		mo.z = P_GetSectorFloorZAt(&control, mo.x, mo.y) + (mo.z + height - mo.ceilingz) - height;
	}
	else
		mo.z = P_GetSectorCeilingZAt(&control, mo.x, mo.y) + (mo.z - mo.floorz);
	// The new height is also recorded on the spawn point, which the caller has checked to be
	// non-null.
	mo.spawnpoint->absolutez = mo.z;
}

void MoveObjectsOntoFakeFloor(const line_t &line)
{
	const sector_t *control = line.frontsector;
	if (!control)
		return;
	// The attached list covers the sectors joined to this control sector, so objects are moved
	// wherever its 3D floors appear, whichever line made them.
	for (std::size_t i = 0; i < control->numattached; i++)
	{
		const sector_t &target = sectors[control->attached[i]];
		// Moving an object changes its z without relinking it, so the sector's list can be walked
		// safely meanwhile.
		for (mobj_t *mo = target.thinglist; mo; mo = mo->snext)
			if (mo->spawnpoint && PassesThingFilters(line, *mo->spawnpoint))
				PutOnFakeFloor(*mo, *control);
	}
}

void SpawnObjectSpecial(line_t &line)
{
	switch (line.special)
	{
	case 30: EV_DoPolyObjFlag(line.args[0], line.args[1], FixedAngle(Units(line.args[2])), line.args[3]); break;
	case 31: SpawnPolyDisplace(line); break;
	case 32: SpawnPolyRotDisplace(line); break;
	case 80: MoveObjectsOntoFakeFloor(line); break;
	default: break;
	}
}

void FireLevelLoadTriggers()
{
	for (std::size_t i = 0; i < numlines; i++)
	{
		const int16_t special = lines[i].special;
		// No object or sector set the trigger off, so both are passed as null. Lines whose special
		// was cleared earlier no longer match and do not fire.
		if (special == 323 || special == 328 || special == 399)
			P_RunTriggerLinedef(&lines[i], nullptr, nullptr);
	}
}

} // namespace

void P_ResetSpecials()
{
	CheckForReverseGravity = CheckForFloatBob = CheckForMarioBlocks = false;
	CheckForQuicksand = CheckForBouncySector = CheckForBustableBlocks = false;
	maplighting = {16, 0, false, 0};
	P_ResetMapObjectSettings();
	gravity = FRACUNIT / 2;
}

void P_InitSpecials()
{
	// Resetting first means a level without a header does not inherit the previous level's
	// gravity, lighting or flags. The header values must be applied afterwards or the reset would
	// wipe them.
	P_ResetSpecials();
	const mapheader_t *header = CurrentHeader();
	if (!header)
		return;
	// Encore lighting needs both the mode and the header's consent; otherwise the normal lighting
	// applies.
	maplighting = (encoremode && header->useencorelighting) ? header->encorelighting : header->lighting;
	mapobjectscale = header->mobj_scale;
	gravity = header->gravity;
	globalweather = curWeather = header->weather;
}

void P_SpawnSpecials(bool)
{
	// SpawnBossDisable merely adds bits, so the mask has to start empty before the line pass.
	bossdisabled = 0;
	stoppedclock = false;
	SpawnSectorSpecials();
	P_SpawnScrollers();
	P_SpawnFriction();
	P_SpawnPushers();
	// The lists index friction and pusher thinkers, so they are built after both have spawned and
	// before the lines that pass them to P_AddFakeFloor.
	secthinkerlist_t *lists = BuildSectorThinkerLists();
	SpawnLineSpecials(lists);
	ChangeFakeFloorsOfLines();
	FreeSectorThinkerLists(lists);
}

void P_SpawnSpecialsThatRequireObjects(bool fromnetsave)
{
	// Specials 30 to 32 refer to polyobjects by number, so these have to be set up before the
	// loop.
	Polyobj_InitLevel();
	for (std::size_t i = 0; i < numlines; i++)
	{
		line_t &line = lines[i];
		// Special 7 did its work in the earlier pass regardless of the network flags, and skipping
		// it here keeps its number from being cleared below.
		if (line.special == 7)
			continue;
		if (SkippedByNetwork(line))
		{
			// Clearing the special makes the line inert for the rest of the level, including for
			// the load triggers fired after this loop.
			line.special = 0;
			continue;
		}
		SpawnObjectSpecial(line);
	}
	// When the level is being set up from a net save, the load triggers are not run.
	if (!fromnetsave)
		FireLevelLoadTriggers();
}
