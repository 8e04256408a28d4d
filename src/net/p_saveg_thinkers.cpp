// The thinker archive of the network save: every running thinker of the
// level in its list and order. Objects travel as records of what differs
// from their map thing, type and state; movers and effects as fixed records
// whose pointers become indices the loading machine turns back into the same
// map elements. A load throws away the thinkers the level start made and
// rebuilds the five lists as the writer had them.
#include <bit>
#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>

#include "console/console.h"
#include "core/savebuffer.h"
#include "core/z_zone.h"
#include "info/info.h"
#include "net/p_saveg_local.h"
#include "playsim/d_player.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "resources/r_skins.h"
#include "world/p_ceilng.h"
#include "world/p_floor.h"
#include "world/p_levelthinker.h"
#include "world/p_lights.h"
#include "world/p_polyobj.h"
#include "world/p_polyobj_movers.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{
using namespace netsave;

// A record opens with one byte: 0 for an object, 1 to 40 for the entries of kKinds, and 41 to
// close a list. A new kind takes the next code, so the closing code and the assertion on the
// table's size move with it.
constexpr uint8_t kMobjKind = 0, kEndOfList = 41;

// Special-thinker records ---------------------------------------------------------

template <typename M>
constexpr fieldkind_t KindOf()
{
	// The match is on the exact pointer type. Any other pointer becomes skip, because an address
	// means nothing on another machine; such a field takes no bytes in the save and has to be
	// found again by the kind's set-up.
	if constexpr (std::is_same_v<M, sector_t *>)
		return fieldkind_t::sector;
	else if constexpr (std::is_same_v<M, line_t *>)
		return fieldkind_t::line;
	else if constexpr (std::is_same_v<M, player_t *>)
		return fieldkind_t::player;
	else if constexpr (std::is_same_v<M, mobj_t *>)
		return fieldkind_t::mobj;
	else if constexpr (std::is_same_v<M, pslope_t *>)
		return fieldkind_t::slope;
	else if constexpr (std::is_same_v<M, customcolormap_t *>)
		return fieldkind_t::colormap;
	else if constexpr (std::is_pointer_v<M>)
		return fieldkind_t::skip;
	else
		return fieldkind_t::value;
}

template <typename M>
constexpr field_t Field(std::size_t offset, uint8_t wire)
{
	// A pointer is marked as four bytes whatever width the macro passes, since each reference that
	// travels is written as a 32-bit number. The passed width only counts for plain values.
	return {static_cast<uint16_t>(offset), static_cast<uint8_t>(sizeof(M)), std::is_pointer_v<M> ? uint8_t{4} : wire,
		KindOf<M>()};
}

// A field in its wire width (4 unless the record narrows it), and element i of an array field.
#define F(T, f) Field<decltype(T::f)>(offsetof(T, f), 4)
// Narrow a field only when its values fit. A four-byte 300 sent through one byte keeps the low
// byte on a little-endian machine and comes back as 44, and a negative number comes back positive
// because the reader fills the rest with zeros.
#define F8(T, f) Field<decltype(T::f)>(offsetof(T, f), 1)
#define F16(T, f) Field<decltype(T::f)>(offsetof(T, f), 2)
#define E(T, f, i, wire) Field<std::remove_reference_t<decltype(T::f[0])>>(offsetof(T, f) + (i) * sizeof(T::f[0]), wire)

// Sector slots a kind takes when its sector exists.
enum : uint8_t
{
	// Single bits, so a kind can claim several slots at once: floor and ceiling together are 1 | 2
	// = 3, and SetUpSpecial tests each bit on its own.
	SLOT_FLOOR = 1,
	SLOT_CEILING = 2,
	SLOT_LIGHTING = 4,
	SLOT_FADE = 8,
};

using C = ceiling_t;
// The order of a list is the order of the bytes in the save. WriteSpecial and ReadSpecial walk the
// same list, so adding, moving or resizing an entry changes both sides together, but makes the
// records unreadable for a build that has the older list.
const field_t kCeiling[] = {F8(C, type), F(C, sector), F(C, bottom), F(C, top), F(C, speed), F(C, pause),
	F(C, pausetimer), F8(C, crush), F(C, finalflat), F(C, direction), F16(C, donetag), F(C, startspeed), F(C, heightA),
	F(C, speedA), F(C, heightB), F(C, speedB)};
using FM = floormover_t;
const field_t kFloor[] = {F8(FM, type), F8(FM, crush), F(FM, sector), F(FM, direction), F(FM, finalflat), F(FM, dest),
	F(FM, speed), F(FM, startspeed), F(FM, pause), F(FM, pausetimer), F16(FM, donetag), F(FM, heightA), F(FM, speedA),
	F(FM, heightB), F(FM, speedB)};
const field_t kLightFlash[] = {F(lightflash_t, sector), F(lightflash_t, maxlight), F(lightflash_t, minlight)};
const field_t kStrobe[] = {F(strobe_t, sector), F(strobe_t, count), F16(strobe_t, minlight), F16(strobe_t, maxlight),
	F(strobe_t, darktime), F(strobe_t, brighttime)};
const field_t kGlow[] = {F(glow_t, sector), F16(glow_t, minlight), F16(glow_t, maxlight), F16(glow_t, direction),
	F16(glow_t, speed)};
const field_t kFireFlicker[] = {F(fireflicker_t, sector), F(fireflicker_t, count), F(fireflicker_t, resetcount),
	F16(fireflicker_t, maxlight), F16(fireflicker_t, minlight)};
using TW = thwompsector_t;
const field_t kThwomp[] = {F(TW, sourceline), F(TW, sector), F(TW, crushspeed), F(TW, retractspeed), F(TW, direction),
	F(TW, floorstart), F(TW, ceilingstart), F(TW, delay), F16(TW, tag), F16(TW, sound), F(TW, initdelay)};
using EL = elevator_t;
const field_t kElevator[] = {F8(EL, type), F(EL, sector), F(EL, othersector), F(EL, direction), F(EL, floordest),
	F(EL, ceilingdest), F(EL, speed), F(EL, startspeed), F(EL, low), F(EL, high), F(EL, crush), F(EL, pause),
	F(EL, pausetimer), F(EL, floorfrom), F(EL, ceilingfrom)};
using CF = continuousfall_t;
const field_t kContinuousFall[] = {F(CF, sector), F(CF, speed), F(CF, direction), F(CF, floorstart),
	F(CF, ceilingstart), F(CF, dest)};
using BS = bouncingsector_t;
const field_t kBounce[] = {F(BS, sourceline), F(BS, sector), F(BS, momz), F(BS, distance), F(BS, floorrest),
	F(BS, ceilingrest), F8(BS, low)};
using CR = crumbler_t;
const field_t kCrumble[] = {F(CR, sourceline), F(CR, sector), F(CR, player), F(CR, direction), F(CR, origalpha),
	F(CR, timer), F(CR, speed), F(CR, floorstart), F(CR, ceilingstart), F8(CR, flags)};
using MB = marioblock_t;
const field_t kMarioBlock[] = {F(MB, sector), F(MB, speed), F(MB, direction), F(MB, floorstart), F(MB, ceilingstart),
	F16(MB, tag)};
const field_t kMarioCheck[] = {F(mariocheck_t, sourceline), F(mariocheck_t, sector)};
const field_t kFloatSector[] = {F(floatsector_t, sourceline), F(floatsector_t, sector), F16(floatsector_t, tag)};
using SC = scroller_t;
const field_t kScroll[] = {F(SC, dx), F(SC, dy), F(SC, affectee), F(SC, control), F(SC, last_height), F(SC, vdx),
	F(SC, vdy), F(SC, accel), F(SC, exclusive), F8(SC, type)};
using FR = friction_t;
const field_t kFriction[] = {F(FR, friction), F(FR, movefactor), F(FR, affectee), F(FR, referrer),
	F8(FR, roverfriction)};
using PU = pusher_t;
const field_t kPusher[] = {F8(PU, type), F(PU, x_mag), F(PU, y_mag), F(PU, z_mag), F(PU, affectee), F8(PU, roverpusher),
	F(PU, referrer), F(PU, exclusive), F(PU, slider)};
const field_t kLaser[] = {F16(laserthink_t, tag), F(laserthink_t, sourceline), F8(laserthink_t, nobosses)};
using LL = lightlevel_t;
const field_t kLightFade[] = {F(LL, sector), F16(LL, sourcelevel), F16(LL, destlevel), F(LL, fixedlevel),
	F(LL, fixedpertic), F(LL, timer)};
const field_t kExecutor[] = {F(executordelay_t, line), F(executordelay_t, caller), F(executordelay_t, sector),
	F(executordelay_t, timer)};
using RP = risingplatform_t;
const field_t kRaise[] = {F16(RP, tag), F(RP, sector), F(RP, bottom), F(RP, top), F(RP, basespeed), F(RP, extraspeed),
	F8(RP, shaketimer), F8(RP, flags)};
const field_t kNoEnemies[] = {F(noenemies_t, sourceline)};
// Array elements are listed one at a time, because a field_t describes at most four bytes at a
// fixed offset. Each of the sixteen entries travels as one byte.
const field_t kEachTime[] = {F(eachtime_t, sourceline), E(eachtime_t, playersinarea, 0, 1),
	E(eachtime_t, playersinarea, 1, 1), E(eachtime_t, playersinarea, 2, 1), E(eachtime_t, playersinarea, 3, 1),
	E(eachtime_t, playersinarea, 4, 1), E(eachtime_t, playersinarea, 5, 1), E(eachtime_t, playersinarea, 6, 1),
	E(eachtime_t, playersinarea, 7, 1), E(eachtime_t, playersinarea, 8, 1), E(eachtime_t, playersinarea, 9, 1),
	E(eachtime_t, playersinarea, 10, 1), E(eachtime_t, playersinarea, 11, 1), E(eachtime_t, playersinarea, 12, 1),
	E(eachtime_t, playersinarea, 13, 1), E(eachtime_t, playersinarea, 14, 1), E(eachtime_t, playersinarea, 15, 1),
	F8(eachtime_t, triggeronexit)};
using DI = disappear_t;
const field_t kDisappear[] = {F(DI, appeartime), F(DI, disappeartime), F(DI, offset), F(DI, timer), F(DI, affectee),
	F(DI, sourceline), F(DI, exists)};
using FF = fakefloorfade_t;
// The 3D floor itself is not in this list. It is found again from sectornum and ffloornum once
// both are read, which is why this kind carries the fakefloor set-up.
const field_t kFade[] = {F(FF, dest_exc), F(FF, sectornum), F(FF, ffloornum), F(FF, alpha), F16(FF, sourcevalue),
	F16(FF, destvalue), F16(FF, destlightlevel), F16(FF, speed), F8(FF, ticbased), F(FF, timer), F8(FF, doexists),
	F8(FF, dotranslucent), F8(FF, dolighting), F8(FF, docolormap), F8(FF, docollision), F8(FF, doghostfade),
	F8(FF, exactalpha)};
using FC = fadecolormap_t;
const field_t kFadeColormap[] = {F(FC, sector), F(FC, source_exc), F(FC, dest_exc), F8(FC, ticbased), F(FC, duration),
	F(FC, timer)};
// The flag byte between the speed and the type travels too, so the loaded mover turns the same way.
using PD = planedisplace_t;
const field_t kPlaneDisplace[] = {F(PD, affectee), F(PD, control), F(PD, lastheight), F(PD, speed), F8(PD, reverse),
	F8(PD, type)};
using DL = dynlineslope_t;
const field_t kDynLine[] = {F8(DL, plane), F(DL, slope), F(DL, controlline), F(DL, extent)};
using DV = dynvertexslope_t;
// Reaches one coordinate inside an array of vectors: CORNER(2, y) is the start of corners, plus
// two whole vectors, plus the offset of y within a vector.
#define CORNER(i, axis) Field<fixed16_t>(offsetof(DV, corners) + (i) * sizeof(vector3_t) + offsetof(vector3_t, axis), 4)
// Nineteen entries of four bytes and a last one of a single byte make 19 * 4 + 1 = 77 bytes after
// the kind's code.
const field_t kDynVertex[] = {F(DV, slope), E(DV, heightsectors, 0, 4), E(DV, heightsectors, 1, 4),
	E(DV, heightsectors, 2, 4), CORNER(0, x), CORNER(0, y), CORNER(0, z), CORNER(1, x), CORNER(1, y), CORNER(1, z),
	CORNER(2, x), CORNER(2, y), CORNER(2, z), E(DV, startsectorheights, 0, 4), E(DV, startsectorheights, 1, 4),
	E(DV, startsectorheights, 2, 4), E(DV, startcornerheights, 0, 4), E(DV, startcornerheights, 1, 4),
	E(DV, startcornerheights, 2, 4), F8(DV, relativemask)};
using PR = polyrotate_t;
const field_t kPolyRotate[] = {F(PR, polyid), F(PR, speed), F(PR, distance), F8(PR, turnflags)};
using PM = polymove_t;
const field_t kPolyMove[] = {F(PM, polyid), F(PM, speed), F(PM, dx), F(PM, dy), F(PM, distance), F(PM, angle)};
using PW = polywaypoint_t;
const field_t kPolyWaypoint[] = {F(PW, polyid), F(PW, speed), F(PW, sequence), F(PW, waypointnum), F(PW, direction),
	F8(PW, returnmode), F8(PW, repeat), F8(PW, stopafter)};
using PS = polyslidedoor_t;
const field_t kPolySlide[] = {F(PS, polyid), F(PS, opendelay), F(PS, delaytimer), F(PS, startspeed), F(PS, speed),
	F(PS, startdistance), F(PS, distance), F(PS, startangle), F(PS, angle), F(PS, backangle), F(PS, dx), F(PS, dy),
	F8(PS, returning)};
using PSW = polyswingdoor_t;
const field_t kPolySwing[] = {F(PSW, polyid), F(PSW, opendelay), F(PSW, delaytimer), F(PSW, startspeed), F(PSW, speed),
	F(PSW, startdistance), F(PSW, distance), F8(PSW, returning)};
using PDI = polydisplace_t;
const field_t kPolyDisplace[] = {F(PDI, polyid), F(PDI, control), F(PDI, dx), F(PDI, dy), F(PDI, lastheights)};
using PRD = polyrotdisplace_t;
const field_t kPolyRotDisplace[] = {F(PRD, polyid), F(PRD, control), F(PRD, rotscale), F8(PRD, turnflags),
	F(PRD, lastheights)};
using PF = polyfade_t;
const field_t kPolyFade[] = {F(PF, polyid), F(PF, sourcevalue), F(PF, destvalue), F8(PF, docollision),
	F8(PF, doghostfade), F8(PF, ticbased), F(PF, duration), F(PF, timer)};

#undef CORNER
#undef F
#undef F8
#undef F16
#undef E

// Record: the mover's record (a routine that takes the bare header names none).
template <auto Think, typename Record>
constexpr thinkerkind_t Kind(uint8_t code, std::span<const field_t> fields, uint8_t slots = 0, uint16_t sectorfield = 0,
	setup_t setup = setup_t::none)
{
	// The rest of the module reaches records through byte offsets and casts that the compiler
	// cannot check. This stops the build when a routine is paired with a record other than the one
	// it takes, unless the routine takes only the bare thinker header.
	static_assert(std::is_same_v<thinkrecord_t<Think>, thinker_t> || std::is_same_v<thinkrecord_t<Think>, Record>);
	return {code, P_ThinkerFunction<Think>(), sizeof(Record), fields, slots, sectorfield, setup};
}

#define SECTOR_OF(T) static_cast<uint16_t>(offsetof(T, sector))

// The table must stay in code order without gaps, because ReadList takes entry code - 1 directly:
// code 17 gives kKinds[16], the scroller. Some entries share a record and field list (1 and 16, 8
// and 9, 33 and 37), so there the code alone decides which routine runs after the load.
const thinkerkind_t kKinds[] = {
	Kind<T_MoveCeiling, C>(1, kCeiling, SLOT_CEILING, SECTOR_OF(C)),
	Kind<T_MoveFloor, FM>(2, kFloor, SLOT_FLOOR, SECTOR_OF(FM)),
	Kind<T_LightningFlash, lightflash_t>(3, kLightFlash, SLOT_LIGHTING, SECTOR_OF(lightflash_t)),
	Kind<T_StrobeFlash, strobe_t>(4, kStrobe, SLOT_LIGHTING, SECTOR_OF(strobe_t)),
	Kind<T_Glow, glow_t>(5, kGlow, SLOT_LIGHTING, SECTOR_OF(glow_t)),
	Kind<T_FireFlicker, fireflicker_t>(6, kFireFlicker, SLOT_LIGHTING, SECTOR_OF(fireflicker_t)),
	Kind<T_ThwompSector, TW>(7, kThwomp, SLOT_FLOOR | SLOT_CEILING, SECTOR_OF(TW)),
	Kind<T_CameraScanner, EL>(8, kElevator),
	Kind<T_MoveElevator, EL>(9, kElevator, SLOT_FLOOR | SLOT_CEILING, SECTOR_OF(EL)),
	Kind<T_ContinuousFalling, CF>(10, kContinuousFall, SLOT_FLOOR | SLOT_CEILING, SECTOR_OF(CF)),
	Kind<T_BounceCheese, BS>(11, kBounce, SLOT_CEILING, SECTOR_OF(BS)),
	Kind<T_StartCrumble, CR>(12, kCrumble, SLOT_FLOOR, SECTOR_OF(CR)),
	Kind<T_MarioBlock, MB>(13, kMarioBlock, SLOT_FLOOR | SLOT_CEILING, SECTOR_OF(MB)),
	Kind<T_MarioBlockChecker, mariocheck_t>(14, kMarioCheck),
	Kind<T_FloatSector, floatsector_t>(15, kFloatSector),
	Kind<T_CrushCeiling, C>(16, kCeiling, SLOT_CEILING, SECTOR_OF(C)),
	Kind<T_Scroll, SC>(17, kScroll),
	Kind<T_Friction, FR>(18, kFriction),
	Kind<T_Pusher, PU>(19, kPusher),
	Kind<T_LaserFlash, laserthink_t>(20, kLaser),
	Kind<T_LightFade, LL>(21, kLightFade, SLOT_LIGHTING, SECTOR_OF(LL)),
	Kind<T_ExecutorDelay, executordelay_t>(22, kExecutor),
	Kind<T_RaiseSector, RP>(23, kRaise),
	Kind<T_NoEnemiesSector, noenemies_t>(24, kNoEnemies),
	Kind<T_EachTimeThinker, eachtime_t>(25, kEachTime),
	Kind<T_Disappear, DI>(26, kDisappear),
	Kind<T_Fade, FF>(27, kFade, 0, 0, setup_t::fakefloor),
	Kind<T_FadeColormap, FC>(28, kFadeColormap, SLOT_FADE, SECTOR_OF(FC)),
	Kind<T_PlaneDisplace, PD>(29, kPlaneDisplace),
	Kind<T_DynamicSlopeLine, DL>(30, kDynLine),
	Kind<T_DynamicSlopeVert, DV>(31, kDynVertex),
	Kind<T_PolyObjRotate, PR>(32, kPolyRotate, 0, 0, setup_t::polyobject),
	Kind<T_PolyObjMove, PM>(33, kPolyMove, 0, 0, setup_t::polyobject),
	Kind<T_PolyObjWaypoint, PW>(34, kPolyWaypoint, 0, 0, setup_t::polyobject),
	Kind<T_PolyDoorSlide, PS>(35, kPolySlide, 0, 0, setup_t::polyobject),
	Kind<T_PolyDoorSwing, PSW>(36, kPolySwing, 0, 0, setup_t::polyobject),
	Kind<T_PolyObjFlag, PM>(37, kPolyMove, 0, 0, setup_t::polyobject),
	Kind<T_PolyObjDisplace, PDI>(38, kPolyDisplace, 0, 0, setup_t::polyobject),
	Kind<T_PolyObjRotDisplace, PRD>(39, kPolyRotDisplace, 0, 0, setup_t::polyobject),
	Kind<T_PolyObjFade, PF>(40, kPolyFade, 0, 0, setup_t::polyobject),
};
#undef SECTOR_OF
// Ties the table to kEndOfList: forty entries use codes 1 to 40, which leaves 41 free to close a
// list. It checks the number of entries only; their order is kept by hand.
static_assert(std::size(kKinds) == 40);
// WriteArgs, ReadArgs and the text helpers work with ten arguments and two texts whatever array
// they are handed, so the arrays of objects and map things must have exactly these sizes.
static_assert(NUM_MOBJ_ARGS == kNumArgs && NUM_SCRIPT_ARGS == kNumArgs && NUM_MOBJ_STRINGARGS == 2);

} // namespace

std::span<const netsave::thinkerkind_t> netsave::SpecialKinds()
{
	return kKinds;
}

namespace
{
// Finds the table entry by comparing think routines, as the routine is the only mark of its kind a
// running thinker carries. Null means that no record describes it, and ArchiveThinkers then writes
// nothing for that thinker.
const thinkerkind_t *KindByFunction(actionf_p1 function)
{
	for (const thinkerkind_t &kind : kKinds)
		if (kind.function == function)
			return &kind;
	return nullptr;
}

// Returns a reference to the pointer inside the record, so the same helper serves for reading it
// and for assigning it. P must be the type the field was declared with; the switch on the field's
// kind ensures that at each call.
template <typename P>
P *&PointerAt(uint8_t *record, const field_t &field)
{
	return *reinterpret_cast<P **>(record + field.offset);
}

// Turns a pointer into its place in the array: &sectors[5] gives 5 and null gives -1. The element
// must belong to the array passed as base, otherwise the subtraction has no meaning.
template <typename T>
int32_t IndexIn(const T *element, const T *base)
{
	return element ? static_cast<int32_t>(element - base) : -1;
}

// The counterpart of ReadField. For each kind both must use the same number of bytes, because the
// save holds no field names or lengths, and one difference would shift everything that follows.
void WriteField(savebuffer_t *save, uint8_t *record, const field_t &field)
{
	switch (field.kind)
	{
	case fieldkind_t::sector: P_WriteI32(save, IndexIn(PointerAt<sector_t>(record, field), sectors)); break;
	case fieldkind_t::line: P_WriteI32(save, IndexIn(PointerAt<line_t>(record, field), lines)); break;
	case fieldkind_t::player: P_WriteI32(save, IndexIn(PointerAt<player_t>(record, field), players)); break;
	case fieldkind_t::mobj: WriteMobjRef(save, PointerAt<mobj_t>(record, field)); break;
	case fieldkind_t::slope:
	{
		const pslope_t *slope = PointerAt<pslope_t>(record, field);
		// The slope's own id travels rather than a position in an array. It is widened to 32 bits
		// so that -1 stays free to mean none.
		P_WriteI32(save, slope ? slope->id : -1);
		break;
	}
	// Asking for the position may append the colormap to the shared list. The Specials block
	// brings the values of that list, so it has to be written after the thinkers.
	case fieldkind_t::colormap: P_WriteU32(save, ColormapPosition(PointerAt<customcolormap_t>(record, field))); break;
	case fieldkind_t::skip: break;
	case fieldkind_t::value:
	{
		// The buffer is zeroed first, so a one-byte field sent in four bytes is followed by three
		// zero bytes instead of leftovers. Its size also sets the limit: neither the wire width
		// nor the part copied may exceed four bytes.
		uint8_t bytes[4] = {};
		std::memcpy(bytes, record + field.offset, std::min(field.held, field.wire));
		P_WriteBytes(save, bytes, field.wire);
		break;
	}
	}
}

// The check on an index read from a save. With a count of 10, index 9 gives the last element,
// while 10 and -1 both give null. The sign is tested before the cast, since a negative number
// would turn into a huge unsigned one.
template <typename T>
T *ElementAt(int32_t index, T *base, std::size_t count)
{
	return index >= 0 && static_cast<std::size_t>(index) < count ? &base[index] : nullptr;
}

// Out-of-range sectors and lines read as none; a colormap past its bound refuses the save.
bool ReadField(savebuffer_t *save, uint8_t *record, const field_t &field)
{
	switch (field.kind)
	{
	case fieldkind_t::sector:
		PointerAt<sector_t>(record, field) = ElementAt(P_ReadI32(save), sectors, numsectors);
		break;
	case fieldkind_t::line: PointerAt<line_t>(record, field) = ElementAt(P_ReadI32(save), lines, numlines); break;
	case fieldkind_t::player:
		PointerAt<player_t>(record, field) = ElementAt(P_ReadI32(save), players, std::size_t{MAXPLAYERS});
		break;
	// The object may not have been read yet, so only its number and the address of this slot are
	// kept. Relink fills the slot later, which means the record must stay where it was allocated.
	case fieldkind_t::mobj: ReadMobjRef(save, &PointerAt<mobj_t>(record, field), "thinker"); break;
	case fieldkind_t::slope:
	{
		// The range is tested before the id is narrowed to 16 bits. Without that, 65536 would be
		// cut to 0 and find the slope with id 0 instead of giving none.
		const int32_t id = P_ReadI32(save);
		PointerAt<pslope_t>(record, field) = id >= 0 && id <= UINT16_MAX ? P_SlopeById(static_cast<uint16_t>(id))
																		 : nullptr;
		break;
	}
	// The slot stays pending until the Specials block has brought the colormaps' values. This case
	// returns on its own because a position past the bound has to refuse the save, unlike an index
	// that simply reads as none.
	case fieldkind_t::colormap: return PendColormap(&PointerAt<customcolormap_t>(record, field), P_ReadU32(save));
	case fieldkind_t::skip: break;
	case fieldkind_t::value:
	{
		uint8_t bytes[4] = {};
		P_ReadBytes(save, bytes, field.wire);
		// Clears the whole field before the copy, so that a field wider than its bytes in the save
		// has no stale upper part.
		std::memset(record + field.offset, 0, field.held);
		std::memcpy(record + field.offset, bytes, std::min(field.held, field.wire));
		break;
	}
	}
	// The individual reads are not tested; a short save shows up here, through the buffer's failed
	// mark, after the field has been stored.
	return !save->failed;
}

// Only the code and the listed fields are written. The thinker header with its links and routine
// is left out, since ReadSpecial sets the routine from the table and P_AddThinker links the record
// into a list.
void WriteSpecial(savebuffer_t *save, const thinkerkind_t &kind, thinker_t *th)
{
	P_WriteU8(save, kind.code);
	for (const field_t &field : kind.fields)
		WriteField(save, reinterpret_cast<uint8_t *>(th), field);
}

// Restores the pointers that lead from the level back to the thinker, which the field list cannot
// carry. It must run after all fields are read, because it starts from the sector, polyobject
// number or 3D floor number they hold.
void SetUpSpecial(const thinkerkind_t &kind, thinker_t *th)
{
	auto *record = reinterpret_cast<uint8_t *>(th);
	// A sector that read as none is passed over. When two records name the same slot of one
	// sector, the one read later keeps it, which follows the order the writer had them in.
	if (kind.slots)
		if (sector_t *sector = *reinterpret_cast<sector_t **>(record + kind.sectorfield))
		{
			if (kind.slots & SLOT_FLOOR)
				sector->floordata = th;
			if (kind.slots & SLOT_CEILING)
				sector->ceilingdata = th;
			if (kind.slots & SLOT_LIGHTING)
				sector->lightingdata = th;
			if (kind.slots & SLOT_FADE)
				sector->fadecolormapdata = th;
		}
	if (kind.setup == setup_t::polyobject)
	{
		// Every polyobject mover begins with the polyobject's number.
		int32_t id;
		// Takes the number from the bytes right behind the thinker header, so one piece of code
		// serves the different mover records. A record given the polyobject set-up must therefore
		// keep its polyid as the very first member after the header.
		std::memcpy(&id, record + sizeof(thinker_t), sizeof id);
		if (polyobj_t *po = Polyobj_GetForNum(id))
			po->thinker = th;
	}
	else if (kind.setup == setup_t::fakefloor)
	{
		auto *fade = reinterpret_cast<fakefloorfade_t *>(th);
		// The sector number comes from the save and is checked before it is used as an index. If
		// the sector or the floor is not found, the fade is kept with a null rover and no floor
		// points back at it.
		fade->rover = fade->sectornum < numsectors
			? P_GetFFloorByID(&sectors[fade->sectornum], static_cast<uint16_t>(fade->ffloornum))
			: nullptr;
		if (fade->rover)
			fade->rover->fadingdata = fade;
	}
}

thinker_t *ReadSpecial(savebuffer_t *save, const thinkerkind_t &kind)
{
	// The memory starts out zeroed, so members that the field list leaves out begin as zero or
	// null. The thinker is on no list yet; the caller adds it once the whole record has been read.
	auto *th = static_cast<thinker_t *>(Z_Calloc(kind.size, ZT_LEVSPEC, nullptr));
	th->function = kind.function;
	for (const field_t &field : kind.fields)
		if (!ReadField(save, reinterpret_cast<uint8_t *>(th), field))
		{
			// The set-up has not run at this point, so no sector slot, polyobject or 3D floor
			// points at the record being freed.
			Z_Free(th);
			return nullptr;
		}
	SetUpSpecial(kind, th);
	return th;
}

// Object records ------------------------------------------------------------------

// First word.
constexpr uint32_t MD_SPAWNPOINT = 1u << 0;
// The position of a bit says nothing about the position of its field in the record. That order is
// set by WriteMobj alone: MD_FLAGS2 is bit 23, yet its value follows directly after the one for
// MD_FLAGS.
constexpr uint32_t MD_POS = 1u << 1;
constexpr uint32_t MD_TYPE = 1u << 2;
constexpr uint32_t MD_MOM = 1u << 3;
constexpr uint32_t MD_RADIUS = 1u << 4;
constexpr uint32_t MD_HEIGHT = 1u << 5;
constexpr uint32_t MD_FLAGS = 1u << 6;
constexpr uint32_t MD_HEALTH = 1u << 7;
constexpr uint32_t MD_RTIME = 1u << 8;
constexpr uint32_t MD_STATE = 1u << 9;
constexpr uint32_t MD_TICS = 1u << 10;
constexpr uint32_t MD_SPRITE = 1u << 11;
constexpr uint32_t MD_FRAME = 1u << 12;
constexpr uint32_t MD_EFLAGS = 1u << 13;
constexpr uint32_t MD_PLAYER = 1u << 14;
constexpr uint32_t MD_MOVEDIR = 1u << 15;
constexpr uint32_t MD_MOVECOUNT = 1u << 16;
constexpr uint32_t MD_THRESHOLD = 1u << 17;
constexpr uint32_t MD_LASTLOOK = 1u << 18;
constexpr uint32_t MD_TARGET = 1u << 19;
constexpr uint32_t MD_TRACER = 1u << 20;
constexpr uint32_t MD_FRICTION = 1u << 21;
constexpr uint32_t MD_MOVEFACTOR = 1u << 22;
constexpr uint32_t MD_FLAGS2 = 1u << 23;
constexpr uint32_t MD_FUSE = 1u << 24;
constexpr uint32_t MD_WATERTOP = 1u << 25;
constexpr uint32_t MD_WATERBOTTOM = 1u << 26;
constexpr uint32_t MD_SCALE = 1u << 27;
constexpr uint32_t MD_DSCALE = 1u << 28;
constexpr uint32_t MD_ARGS = 1u << 29;
constexpr uint32_t MD_STRINGARGS = 1u << 30;
// Announces the second word. When it is clear, neither the second nor the third word is in the
// save and both count as zero.
constexpr uint32_t MD_MORE = 1u << 31;
// Second word.
constexpr uint32_t MD2_CUSVAL = 1u << 0;
constexpr uint32_t MD2_CVMEM = 1u << 1;
constexpr uint32_t MD2_SKIN = 1u << 2;
constexpr uint32_t MD2_COLOR = 1u << 3;
constexpr uint32_t MD2_SCALESPEED = 1u << 4;
constexpr uint32_t MD2_EXTVAL1 = 1u << 5;
constexpr uint32_t MD2_EXTVAL2 = 1u << 6;
constexpr uint32_t MD2_HNEXT = 1u << 7;
constexpr uint32_t MD2_HPREV = 1u << 8;
constexpr uint32_t MD2_FLOORROVER = 1u << 9;
constexpr uint32_t MD2_CEILINGROVER = 1u << 10;
constexpr uint32_t MD2_SLOPE = 1u << 11;
constexpr uint32_t MD2_COLORIZED = 1u << 12;
constexpr uint32_t MD2_MIRRORED = 1u << 13;
constexpr uint32_t MD2_ROLLANGLE = 1u << 14;
constexpr uint32_t MD2_SHADOWSCALE = 1u << 15;
constexpr uint32_t MD2_RENDERFLAGS = 1u << 16;
constexpr uint32_t MD2_TID = 1u << 17;
constexpr uint32_t MD2_SPRITESCALE = 1u << 18;
constexpr uint32_t MD2_SPRITEOFFSET = 1u << 19;
constexpr uint32_t MD2_WORLDOFFSET = 1u << 20;
constexpr uint32_t MD2_SPECIAL = 1u << 21;
constexpr uint32_t MD2_FLOORSPRITESLOPE = 1u << 22;
constexpr uint32_t MD2_DISPOFFSET = 1u << 23;
constexpr uint32_t MD2_HITLAG = 1u << 24;
constexpr uint32_t MD2_WAYPOINTCAP = 1u << 25;
constexpr uint32_t MD2_TRACKERCAP = 1u << 26;
constexpr uint32_t MD2_ITNEXT = 1u << 27;
constexpr uint32_t MD2_FROZEN = 1u << 28;
constexpr uint32_t MD2_TERRAIN = 1u << 29;
constexpr uint32_t MD2_WATERSKIP = 1u << 30;
constexpr uint32_t MD2_MORE = 1u << 31;
// Third word.
constexpr uint32_t MD3_LIGHTLEVEL = 1u << 0;
constexpr uint32_t MD3_REAPPEAR = 1u << 1;
constexpr uint32_t MD3_PUNT_REF = 1u << 2;
constexpr uint32_t MD3_OWNER = 1u << 3;
constexpr uint32_t MD3_OVERLAYCAP = 1u << 4; // the head of the overlay list

// The one sprite for which sprite2 also matters: its frames are compared, written and read
// together with that extra byte, and other sprites leave it out.
constexpr uint16_t kPlayerSprite = 4;
constexpr fixed16_t kSpawnFriction = 0xF500; // what every object spawns with
// With all bits set it fails the bound test against numsectors in ReadRover, so it reads back as
// no 3D floor without a case of its own.
constexpr uint32_t kNoSector = 0xFFFFFFFF;

// A null pointer and an empty string both count as no text, matching the way texts are written, so
// an object holding an empty string does not set its bit for that alone.
bool AnyText(char *const *texts)
{
	return (texts[0] && *texts[0]) || (texts[1] && *texts[1]);
}

bool AnyArg(const int32_t *args)
{
	for (int32_t i = 0; i < NUM_MOBJ_ARGS; i++)
		if (args[i])
			return true;
	return false;
}

// Whole degrees become a fixed-point number with 16 fraction bits before the conversion to an
// angle. The shift is done on an unsigned value to keep negative degrees well defined: -90 becomes
// -5898240, which is -90 * 65536.
binangle_t ThingAngle(int16_t degrees)
{
	return FixedAngle(static_cast<fixed16_t>(static_cast<uint32_t>(degrees) << 16));
}

fixed16_t ThingCoordinate(int16_t units)
{
	// Map units to fixed point, for example 100 to 6553600 and -32 to -2097152. Writer and reader
	// both go through this helper, so an object that still stands on its map thing compares as
	// equal to the bit.
	return static_cast<fixed16_t>(static_cast<uint32_t>(units) << 16);
}

// Covers the same eleven values that WriteMobj sends for a slope. A flat one is left out of the
// record, and the loading machine then creates no floor sprite slope for that object.
bool FloorSpriteSlopeIsFlat(const pslope_t *slope)
{
	return !slope->zdelta && !slope->zangle && !slope->xydirection && !slope->o.x && !slope->o.y && !slope->o.z &&
		!slope->d.x && !slope->d.y && !slope->normal.x && !slope->normal.y && slope->normal.z == FRACUNIT;
}

// Hidden from one or two of the server's local views: shown on the machine that loads it.
uint32_t RenderFlagsToSend(uint32_t flags)
{
	// Three or more hidden bits leave the flags untouched; with one or two, the RF_DONTDRAW bits
	// are cleared and the others stay. MobjDiff tests the unfiltered flags, so the field can be
	// present with a value of zero.
	const int hidden = std::popcount(flags & RF_DONTDRAW);
	return hidden >= 3 ? flags : flags & ~RF_DONTDRAW;
}

// One bit for each group of fields that has to travel. The same words decide what WriteMobj writes
// and what the reader expects, so they must be complete before the first byte of the record goes
// out.
struct mobjdiff_t
{
	uint32_t d1 = 0, d2 = 0, d3 = 0;
};

// Each test compares a field with the value the reader fills in when the bit is clear: the map
// thing's, the type's, the state's, or a fixed default. A changed default must be changed in
// ReadMobjFields too, or objects that never had the bit set will load with another value.
mobjdiff_t MobjDiff(const mobj_t *mo)
{
	mobjdiff_t diff;
	uint32_t &d1 = diff.d1, &d2 = diff.d2, &d3 = diff.d3;
	const mapthing_t *mt = mo->spawnpoint;
	const state_t *st = mo->state;
	const int32_t statenum = st ? static_cast<int32_t>(st - states) : 0;
	if (mt)
	{
		d1 |= MD_SPAWNPOINT;
		// One bit covers all five values, so a change in any one of them sends the whole group. An
		// object that has only turned still sends its x and y.
		if (mo->x != ThingCoordinate(mt->x) || mo->y != ThingCoordinate(mt->y) || mo->angle != ThingAngle(mt->angle) ||
			mo->pitch != ThingAngle(mt->pitch) || mo->roll != ThingAngle(mt->roll))
			d1 |= MD_POS;
		// Compares editor numbers, not types, because the map thing only knows the former. With
		// the bit clear, the reader looks the type up again through TypeOfThing.
		if (mo->info->doomednum != mt->type)
			d1 |= MD_TYPE;
	}
	else
		d1 |= MD_POS | MD_TYPE;
	if (mo->momx || mo->momy || mo->momz || mo->pmomz || mo->lastmomz)
		d1 |= MD_MOM;
	d1 |= mo->radius != mo->info->radius ? MD_RADIUS : 0;
	d1 |= mo->height != mo->info->height ? MD_HEIGHT : 0;
	d1 |= mo->flags != static_cast<uint32_t>(mo->info->flags) ? MD_FLAGS : 0;
	d1 |= mo->health != mo->info->spawnhealth ? MD_HEALTH : 0;
	d1 |= mo->reactiontime != mo->info->reactiontime ? MD_RTIME : 0;
	d1 |= statenum != mo->info->spawnstate ? MD_STATE : 0;
	// An object without a state is saved as state 0, so the reader points it at states[0]. Its own
	// tics, sprite and frame are then sent in any case, otherwise those of states[0] would replace
	// them.
	if (st)
	{
		d1 |= mo->tics != st->tics ? MD_TICS : 0;
		if (mo->sprite != st->sprite ||
			(mo->sprite == kPlayerSprite && mo->sprite2 != static_cast<uint8_t>(st->frame & 0xFF)))
			d1 |= MD_SPRITE;
		// The duration is compared with the low 16 bits of var2, which is exactly what the reader
		// restores. Frame and duration share a bit and travel together.
		d1 |= mo->frame != st->frame || mo->anim_duration != static_cast<uint16_t>(st->var2) ? MD_FRAME : 0;
	}
	else
		d1 |= MD_TICS | MD_SPRITE | MD_FRAME;
	d1 |= mo->eflags ? MD_EFLAGS : 0;
	d1 |= mo->player ? MD_PLAYER : 0;
	d1 |= mo->movedir ? MD_MOVEDIR : 0;
	d1 |= mo->movecount ? MD_MOVECOUNT : 0;
	d1 |= mo->threshold ? MD_THRESHOLD : 0;
	// The default here is -1 rather than 0, so a lastlook of 0 does have to be sent.
	d1 |= mo->lastlook != -1 ? MD_LASTLOOK : 0;
	// Asks for the number the reference would get, not whether the pointer is set. A target that
	// was removed or is never written has number 0; it takes no bytes and loads as none.
	d1 |= MobjRef(mo->target) ? MD_TARGET : 0;
	d1 |= MobjRef(mo->tracer) ? MD_TRACER : 0;
	d1 |= mo->friction != kSpawnFriction ? MD_FRICTION : 0;
	d1 |= mo->movefactor != FRACUNIT ? MD_MOVEFACTOR : 0;
	d1 |= mo->fuse ? MD_FUSE : 0;
	d1 |= mo->watertop ? MD_WATERTOP : 0;
	d1 |= mo->waterbottom ? MD_WATERBOTTOM : 0;
	d1 |= mo->scale != FRACUNIT ? MD_SCALE : 0;
	// Measured against the current scale, not FRACUNIT. An object resting at double size sends its
	// scale once and no destination; only one that is still growing or shrinking sends both.
	d1 |= mo->destscale != mo->scale ? MD_DSCALE : 0;
	d1 |= mo->flags2 ? MD_FLAGS2 : 0;
	// With a map thing, the arguments are compared with the thing's own; without one, they are
	// compared with zero. Clearing an argument the map had set therefore counts as a change and is
	// sent.
	d1 |= (mt ? !SameArgs(mo->args, mt->args) : AnyArg(mo->args)) ? MD_ARGS : 0;
	d1 |= (mt ? !SameTexts(mo->stringargs, mt->stringargs) : AnyText(mo->stringargs)) ? MD_STRINGARGS : 0;

	d2 |= mo->cusval ? MD2_CUSVAL : 0;
	d2 |= mo->cvmem ? MD2_CVMEM : 0;
	d2 |= mo->skin ? MD2_SKIN : 0;
	d2 |= mo->color ? MD2_COLOR : 0;
	// The default depends on mapobjectscale, so that variable must hold the writer's value by the
	// time the reader fills in this field.
	d2 |= mo->scalespeed != mapobjectscale / 12 ? MD2_SCALESPEED : 0;
	d2 |= mo->extravalue1 ? MD2_EXTVAL1 : 0;
	d2 |= mo->extravalue2 ? MD2_EXTVAL2 : 0;
	d2 |= MobjRef(mo->hnext) ? MD2_HNEXT : 0;
	d2 |= MobjRef(mo->hprev) ? MD2_HPREV : 0;
	d2 |= mo->floorrover ? MD2_FLOORROVER : 0;
	d2 |= mo->ceilingrover ? MD2_CEILINGROVER : 0;
	d2 |= mo->standingslope ? MD2_SLOPE : 0;
	d2 |= mo->colorized ? MD2_COLORIZED : 0;
	d2 |= mo->mirrored ? MD2_MIRRORED : 0;
	d2 |= mo->rollangle ? MD2_ROLLANGLE : 0;
	d2 |= mo->shadowscale || mo->whiteshadow || mo->shadowcolor != 15 ? MD2_SHADOWSCALE : 0;
	d2 |= mo->renderflags ? MD2_RENDERFLAGS : 0;
	d2 |= mo->tid ? MD2_TID : 0;
	d2 |= mo->spritexscale != FRACUNIT || mo->spriteyscale != FRACUNIT ? MD2_SPRITESCALE : 0;
	d2 |= mo->spritexoffset || mo->spriteyoffset ? MD2_SPRITEOFFSET : 0;
	d2 |= mo->sprxoff || mo->spryoff || mo->sprzoff ? MD2_WORLDOFFSET : 0;
	// Special, script arguments and script texts form one group. The comparison is with the map
	// thing when there is one and with nothing set otherwise.
	if (mt ? mo->special != mt->special || !SameArgs(mo->script_args, mt->specialargs) ||
				!SameTexts(mo->script_stringargs, mt->specialstringargs)
		   : mo->special || AnyArg(mo->script_args) || AnyText(mo->script_stringargs))
		d2 |= MD2_SPECIAL;
	d2 |= mo->floorspriteslope && !FloorSpriteSlopeIsFlat(mo->floorspriteslope) ? MD2_FLOORSPRITESLOPE : 0;
	d2 |= mo->dispoffset ? MD2_DISPOFFSET : 0;
	d2 |= mo->hitlag ? MD2_HITLAG : 0;
	// The heads of the waypoint, tracker and overlay lists are saved as a bare bit on the object
	// they point to, with no value behind it. The reader sets the global pointer when it meets
	// that object.
	d2 |= mo == waypointcap ? MD2_WAYPOINTCAP : 0;
	d2 |= mo == trackercap ? MD2_TRACKERCAP : 0;
	d2 |= MobjRef(mo->trackernext) ? MD2_ITNEXT : 0;
	d2 |= mo->frozen ? MD2_FROZEN : 0;
	d2 |= mo->terrain || MobjRef(mo->terrainoverlay) ? MD2_TERRAIN : 0;
	d2 |= mo->waterskip ? MD2_WATERSKIP : 0;

	d3 |= mo->lightlevel ? MD3_LIGHTLEVEL : 0;
	d3 |= mo->reappear ? MD3_REAPPEAR : 0;
	d3 |= MobjRef(mo->punt_ref) ? MD3_PUNT_REF : 0;
	d3 |= MobjRef(mo->owner) ? MD3_OWNER : 0;
	d3 |= mo == overlaycap ? MD3_OVERLAYCAP : 0;
	// The words must be chained from the last to the first. An object that differs only in its
	// owner has d3 = 8, which sets the top bit of d2, which in turn sets the top bit of d1. In the
	// other order d1 would be tested while d2 was still zero.
	d2 |= d3 ? MD2_MORE : 0;
	d1 |= d2 ? MD_MORE : 0;
	return diff;
}

// A 3D floor is named by the index of its target sector and its id there, six bytes in all,
// because its address differs from machine to machine.
void WriteRover(savebuffer_t *save, const ffloor_t *rover)
{
	P_WriteU32(save, rover && rover->target ? static_cast<uint32_t>(rover->target - sectors) : kNoSector);
	P_WriteU16(save, P_GetFFloorID(rover));
}

ffloor_t *ReadRover(savebuffer_t *save)
{
	// Both numbers are read before the sector is judged, so that a record with no sector still
	// uses up its six bytes and the next field starts in the right place.
	const uint32_t sector = P_ReadU32(save);
	const uint16_t id = P_ReadU16(save);
	return sector < numsectors ? P_GetFFloorByID(&sectors[sector], id) : nullptr;
}

// A copy of the map thing's texts for an object whose record leaves them out.
void CopyTexts(char **to, char *const *from)
{
	for (int32_t i = 0; i < NUM_MOBJ_STRINGARGS; i++)
	{
		// The slot is overwritten without freeing what it held, so the object must not own a text
		// yet. Each text gets its own allocation, so that changing or freeing the object's copy
		// leaves the map thing's intact; an empty text becomes null.
		to[i] = nullptr;
		if (from[i] && *from[i])
		{
			const std::size_t length = std::strlen(from[i]);
			to[i] = static_cast<char *>(Z_Malloc(length + 1, ZT_LEVEL, nullptr));
			std::memcpy(to[i], from[i], length + 1);
		}
	}
}

// The order of writes is a contract with the reader. ReadMobj takes the words, heights, 3D floors
// and map thing index from the front and the object's number from the end, and ReadMobjFields
// takes everything between. A field added here needs its read at the same place with the same
// width.
void WriteMobj(savebuffer_t *save, const mobj_t *mo)
{
	const mobjdiff_t diff = MobjDiff(mo);
	const uint32_t d1 = diff.d1, d2 = diff.d2, d3 = diff.d3;
	P_WriteU8(save, kMobjKind);
	P_WriteU32(save, d1);
	if (d1 & MD_MORE)
		P_WriteU32(save, d2);
	if (d2 & MD2_MORE)
		P_WriteU32(save, d3);
	// These three have no bit because neither the map thing nor the type says what they should be.
	// They are present in each object record.
	P_WriteI32(save, mo->z);
	P_WriteI32(save, mo->floorz);
	P_WriteI32(save, mo->ceilingz);
	if (d2 & MD2_FLOORROVER)
		WriteRover(save, mo->floorrover);
	if (d2 & MD2_CEILINGROVER)
		WriteRover(save, mo->ceilingrover);
	if (d1 & MD_SPAWNPOINT)
		P_WriteU16(save, static_cast<uint16_t>(mo->spawnpoint - mapthings));
	if (d1 & MD_TYPE)
		P_WriteI32(save, mo->type);
	if (d1 & MD_POS)
		for (int32_t v : {mo->x, mo->y, static_cast<int32_t>(mo->angle), static_cast<int32_t>(mo->pitch),
				 static_cast<int32_t>(mo->roll)})
			P_WriteI32(save, v);
	if (d1 & MD_MOM)
		for (int32_t v : {mo->momx, mo->momy, mo->momz, mo->pmomz, mo->lastmomz})
			P_WriteI32(save, v);
	if (d1 & MD_RADIUS)
		P_WriteI32(save, mo->radius);
	if (d1 & MD_HEIGHT)
		P_WriteI32(save, mo->height);
	if (d1 & MD_FLAGS)
		P_WriteU32(save, mo->flags);
	if (d1 & MD_FLAGS2)
		P_WriteU32(save, mo->flags2);
	if (d1 & MD_HEALTH)
		P_WriteI32(save, mo->health);
	if (d1 & MD_RTIME)
		P_WriteI32(save, mo->reactiontime);
	if (d1 & MD_STATE)
		P_WriteU16(save, static_cast<uint16_t>(mo->state ? mo->state - states : 0));
	if (d1 & MD_TICS)
		P_WriteI32(save, mo->tics);
	if (d1 & MD_SPRITE)
	{
		P_WriteU16(save, static_cast<uint16_t>(mo->sprite));
		// The extra byte depends on the sprite just written, not on a bit, so the reader has to
		// look at the sprite number before it knows whether the byte is there.
		if (mo->sprite == kPlayerSprite)
			P_WriteU8(save, mo->sprite2);
	}
	if (d1 & MD_FRAME)
	{
		P_WriteU32(save, mo->frame);
		P_WriteU16(save, mo->anim_duration);
	}
	if (d1 & MD_EFLAGS)
		P_WriteU16(save, mo->eflags);
	if (d1 & MD_PLAYER)
		P_WriteU8(save, static_cast<uint8_t>(mo->player - players));
	if (d1 & MD_MOVEDIR)
		P_WriteI32(save, mo->movedir);
	if (d1 & MD_MOVECOUNT)
		P_WriteI32(save, mo->movecount);
	if (d1 & MD_THRESHOLD)
		P_WriteI32(save, mo->threshold);
	if (d1 & MD_LASTLOOK)
		P_WriteI32(save, mo->lastlook);
	if (d1 & MD_TARGET)
		WriteMobjRef(save, mo->target);
	if (d1 & MD_TRACER)
		WriteMobjRef(save, mo->tracer);
	if (d1 & MD_FRICTION)
		P_WriteI32(save, mo->friction);
	if (d1 & MD_MOVEFACTOR)
		P_WriteI32(save, mo->movefactor);
	if (d1 & MD_FUSE)
		P_WriteI32(save, mo->fuse);
	if (d1 & MD_WATERTOP)
		P_WriteI32(save, mo->watertop);
	if (d1 & MD_WATERBOTTOM)
		P_WriteI32(save, mo->waterbottom);
	if (d1 & MD_SCALE)
		P_WriteI32(save, mo->scale);
	if (d1 & MD_DSCALE)
		P_WriteI32(save, mo->destscale);
	// This bit sits in the second word although the value is written among those of the first. The
	// reader keeps the same place, between the destination scale and the arguments.
	if (d2 & MD2_SCALESPEED)
		P_WriteI32(save, mo->scalespeed);
	if (d1 & MD_ARGS)
		WriteArgs(save, mo->args);
	if (d1 & MD_STRINGARGS)
		WriteTexts(save, mo->stringargs);
	if (d2 & MD2_CUSVAL)
		P_WriteI32(save, mo->cusval);
	if (d2 & MD2_CVMEM)
		P_WriteI32(save, mo->cvmem);
	if (d2 & MD2_SKIN)
		P_WriteU8(save, static_cast<uint8_t>(mo->skin - skins));
	if (d2 & MD2_COLOR)
		P_WriteU16(save, mo->color);
	if (d2 & MD2_EXTVAL1)
		P_WriteI32(save, mo->extravalue1);
	if (d2 & MD2_EXTVAL2)
		P_WriteI32(save, mo->extravalue2);
	if (d2 & MD2_HNEXT)
		WriteMobjRef(save, mo->hnext);
	if (d2 & MD2_HPREV)
		WriteMobjRef(save, mo->hprev);
	if (d2 & MD2_ITNEXT)
		WriteMobjRef(save, mo->trackernext);
	// The bit is only set for an object that has a standing slope, so the pointer can be followed
	// without another test.
	if (d2 & MD2_SLOPE)
		P_WriteU16(save, mo->standingslope->id);
	if (d2 & MD2_COLORIZED)
		P_WriteU8(save, static_cast<uint8_t>(mo->colorized));
	if (d2 & MD2_MIRRORED)
		P_WriteU8(save, static_cast<uint8_t>(mo->mirrored));
	if (d2 & MD2_ROLLANGLE)
		P_WriteU32(save, mo->rollangle);
	if (d2 & MD2_SHADOWSCALE)
	{
		P_WriteI32(save, mo->shadowscale);
		P_WriteU8(save, static_cast<uint8_t>(mo->whiteshadow));
		P_WriteU8(save, mo->shadowcolor);
	}
	if (d2 & MD2_RENDERFLAGS)
		P_WriteU32(save, RenderFlagsToSend(mo->renderflags));
	if (d2 & MD2_TID)
		P_WriteI16(save, mo->tid);
	if (d2 & MD2_SPRITESCALE)
	{
		P_WriteI32(save, mo->spritexscale);
		P_WriteI32(save, mo->spriteyscale);
	}
	if (d2 & MD2_SPRITEOFFSET)
	{
		P_WriteI32(save, mo->spritexoffset);
		P_WriteI32(save, mo->spriteyoffset);
	}
	if (d2 & MD2_WORLDOFFSET)
		for (int32_t v : {mo->sprxoff, mo->spryoff, mo->sprzoff})
			P_WriteI32(save, v);
	if (d2 & MD2_SPECIAL)
	{
		P_WriteI16(save, mo->special);
		WriteArgs(save, mo->script_args);
		WriteTexts(save, mo->script_stringargs);
	}
	if (d2 & MD2_FLOORSPRITESLOPE)
	{
		const pslope_t *s = mo->floorspriteslope;
		for (int32_t v : {s->zdelta, static_cast<int32_t>(s->zangle), static_cast<int32_t>(s->xydirection), s->o.x,
				 s->o.y, s->o.z, s->d.x, s->d.y, s->normal.x, s->normal.y, s->normal.z})
			P_WriteI32(save, v);
	}
	if (d2 & MD2_HITLAG)
		P_WriteI32(save, mo->hitlag);
	if (d2 & MD2_WATERSKIP)
		P_WriteU8(save, mo->waterskip);
	if (d2 & MD2_DISPOFFSET)
		P_WriteI32(save, mo->dispoffset);
	if (d2 & MD2_FROZEN)
		P_WriteU8(save, static_cast<uint8_t>(mo->frozen));
	if (d2 & MD2_TERRAIN)
	{
		// Index + 1, so that the first definition differs from none.
		const std::size_t index = mo->terrain ? netsavehooks.terrain_index(mo->terrain) : SIZE_MAX;
		// Index 0 is sent as 1 and index 6 as 7. No terrain starts as SIZE_MAX, fails the
		// comparison and is sent as 0, which happens when the group travels only for the sake of
		// its overlay.
		P_WriteU32(save, index < UINT32_MAX ? static_cast<uint32_t>(index + 1) : 0);
		WriteMobjRef(save, mo->terrainoverlay);
	}
	if (d3 & MD3_LIGHTLEVEL)
		P_WriteI16(save, mo->lightlevel);
	if (d3 & MD3_REAPPEAR)
		P_WriteI32(save, mo->reappear);
	if (d3 & MD3_PUNT_REF)
		WriteMobjRef(save, mo->punt_ref);
	if (d3 & MD3_OWNER)
		WriteMobjRef(save, mo->owner);
	// The number by which references in the save name this object. It carries no bit and closes
	// the record, and Relink can only find the object by it.
	P_WriteU32(save, mo->mobjnum);
}

// The first type whose editor number is the map thing's; NUMMOBJTYPES for none.
int32_t TypeOfThing(const mapthing_t *mt)
{
	for (int32_t type = 0; type < NUMMOBJTYPES; type++)
		if (mobjinfo[type].doomednum == mt->type)
			return type;
	return NUMMOBJTYPES;
}

// Logs the precise reason first and then fails the load with the general message. It hands back
// the result of Refuse, so a reader returning bool can report and leave in one statement.
bool Corrupt(savebuffer_t *save, const char *reason)
{
	CONS_Alert(ALERT_ERROR, "%s", reason);
	return Refuse(save, "Netsave corrupted\n");
}

// The record's fields over an object set to its bases; false for a corrupt record.
bool ReadMobjFields(savebuffer_t *save, mobj_t *mo, uint32_t d1, uint32_t d2, uint32_t d3)
{
	// Bases are filled in as the fields are read, so the order matters beyond the save's layout:
	// the type gives the info, the info gives the state, the state gives tics, sprite and frame,
	// and the scale gives the destination scale.
	const mapthing_t *mt = mo->spawnpoint;
	// Without a map thing the record itself must say where the object stands.
	if (!mt && (d1 & MD_TYPE) && !(d1 & MD_POS))
		return Corrupt(save, "Bad $$$.sav: object without its place\n");
	// Type.
	int32_t type;
	if (d1 & MD_TYPE)
		type = P_ReadI32(save);
	else if (!mt)
		return Corrupt(save, "Found mobj with unknown map thing type NULL\n");
	else if ((type = TypeOfThing(mt)) == NUMMOBJTYPES)
	{
		CONS_Alert(ALERT_ERROR, "Found mobj with unknown map thing type %d\n", mt->type);
		return Refuse(save, "Netsave corrupted\n");
	}
	// Tested for both ways of getting a type, before the number is used as an index into mobjinfo.
	if (type < 0 || type >= NUMMOBJTYPES)
		return Corrupt(save, "Bad $$$.sav: object type out of range\n");
	mo->type = static_cast<mobjtype_t>(type);
	mo->info = &mobjinfo[type];
	const mobjinfo_t *info = mo->info;
	if (d1 & MD_POS)
	{
		mo->x = P_ReadI32(save);
		mo->y = P_ReadI32(save);
		mo->angle = P_ReadU32(save);
		mo->pitch = P_ReadU32(save);
		mo->roll = P_ReadU32(save);
	}
	else
	{
		// The map thing cannot be null here. Without one, a record lacking its type was refused
		// above, and so was a record with a type but no place.
		mo->x = ThingCoordinate(mt->x);
		mo->y = ThingCoordinate(mt->y);
		mo->angle = ThingAngle(mt->angle);
		mo->pitch = ThingAngle(mt->pitch);
		mo->roll = ThingAngle(mt->roll);
	}
	if (d1 & MD_MOM)
	{
		mo->momx = P_ReadI32(save);
		mo->momy = P_ReadI32(save);
		mo->momz = P_ReadI32(save);
		mo->pmomz = P_ReadI32(save);
		mo->lastmomz = P_ReadI32(save);
	}
	mo->radius = d1 & MD_RADIUS ? P_ReadI32(save) : info->radius;
	mo->height = d1 & MD_HEIGHT ? P_ReadI32(save) : info->height;
	mo->flags = d1 & MD_FLAGS ? P_ReadU32(save) : info->flags;
	mo->flags2 = d1 & MD_FLAGS2 ? P_ReadU32(save) : 0;
	mo->health = d1 & MD_HEALTH ? P_ReadI32(save) : info->spawnhealth;
	mo->reactiontime = d1 & MD_RTIME ? P_ReadI32(save) : info->reactiontime;
	const int32_t statenum = d1 & MD_STATE ? P_ReadU16(save) : info->spawnstate;
	// The type's own spawn state passes through the same test as one from the save, so the index
	// into states is in range either way.
	if (statenum < 0 || statenum >= NUMSTATES)
		return Corrupt(save, "Bad $$$.sav: object state out of range\n");
	mo->state = &states[statenum];
	const state_t *st = mo->state;
	mo->tics = d1 & MD_TICS ? P_ReadI32(save) : st->tics;
	if (d1 & MD_SPRITE)
	{
		mo->sprite = P_ReadU16(save);
		if (mo->sprite >= NUMSPRITES)
			return Corrupt(save, "Bad $$$.sav: object sprite out of range\n");
		if (mo->sprite == kPlayerSprite)
			mo->sprite2 = P_ReadU8(save);
	}
	else
	{
		mo->sprite = st->sprite;
		if (mo->sprite == kPlayerSprite)
			mo->sprite2 = static_cast<uint8_t>(st->frame & 0xFF);
	}
	if (d1 & MD_FRAME)
	{
		mo->frame = P_ReadU32(save);
		mo->anim_duration = P_ReadU16(save);
	}
	else
	{
		mo->frame = st->frame;
		mo->anim_duration = static_cast<uint16_t>(st->var2);
	}
	mo->eflags = d1 & MD_EFLAGS ? P_ReadU16(save) : 0;
	if (d1 & MD_PLAYER)
	{
		const uint8_t slot = P_ReadU8(save);
		if (slot >= MAXPLAYERS)
			return Corrupt(save, "Bad $$$.sav: object player out of range\n");
		mo->player = &players[slot];
		// The link from the player back to the object is set at once, while later fields can still
		// turn out corrupt. ReadMobj takes it back in that case.
		mo->player->mo = mo;
	}
	mo->movedir = d1 & MD_MOVEDIR ? P_ReadI32(save) : 0;
	mo->movecount = d1 & MD_MOVECOUNT ? P_ReadI32(save) : 0;
	mo->threshold = d1 & MD_THRESHOLD ? P_ReadI32(save) : 0;
	mo->lastlook = d1 & MD_LASTLOOK ? P_ReadI32(save) : -1;
	if (d1 & MD_TARGET)
		ReadMobjRef(save, &mo->target, "target");
	if (d1 & MD_TRACER)
		ReadMobjRef(save, &mo->tracer, "tracer");
	mo->friction = d1 & MD_FRICTION ? P_ReadI32(save) : kSpawnFriction;
	mo->movefactor = d1 & MD_MOVEFACTOR ? P_ReadI32(save) : FRACUNIT;
	mo->fuse = d1 & MD_FUSE ? P_ReadI32(save) : 0;
	mo->watertop = d1 & MD_WATERTOP ? P_ReadI32(save) : 0;
	mo->waterbottom = d1 & MD_WATERBOTTOM ? P_ReadI32(save) : 0;
	mo->scale = d1 & MD_SCALE ? P_ReadI32(save) : FRACUNIT;
	// Needs the scale from the line before, since the missing bit means that the object was not
	// changing size.
	mo->destscale = d1 & MD_DSCALE ? P_ReadI32(save) : mo->scale;
	mo->scalespeed = d2 & MD2_SCALESPEED ? P_ReadI32(save) : mapobjectscale / 12;
	// With neither the bit nor a map thing nothing is stored. The writer leaves the bit out only
	// when all arguments are zero, so this relies on P_NewSavegameMobj handing out an object whose
	// arguments are zero.
	if (d1 & MD_ARGS)
		ReadArgs(save, mo->args);
	else if (mt)
		std::memcpy(mo->args, mt->args, sizeof mo->args);
	if (d1 & MD_STRINGARGS)
	{
		// Null is passed for the spawn copy because this object shares its texts with nobody. The
		// copies made for an object without the bit are its own as well.
		if (!ReadTexts(save, mo->stringargs, nullptr))
			return false;
	}
	else if (mt)
		CopyTexts(mo->stringargs, mt->stringargs);
	mo->cusval = d2 & MD2_CUSVAL ? P_ReadI32(save) : 0;
	mo->cvmem = d2 & MD2_CVMEM ? P_ReadI32(save) : 0;
	if (d2 & MD2_SKIN)
	{
		const uint8_t skin = P_ReadU8(save);
		if (skin >= numskins)
			return Corrupt(save, "Bad $$$.sav: object skin out of range\n");
		mo->skin = &skins[skin];
	}
	mo->color = d2 & MD2_COLOR ? P_ReadU16(save) : 0;
	mo->extravalue1 = d2 & MD2_EXTVAL1 ? P_ReadI32(save) : 0;
	mo->extravalue2 = d2 & MD2_EXTVAL2 ? P_ReadI32(save) : 0;
	if (d2 & MD2_HNEXT)
		ReadMobjRef(save, &mo->hnext, "hnext");
	if (d2 & MD2_HPREV)
		ReadMobjRef(save, &mo->hprev, "hprev");
	if (d2 & MD2_ITNEXT)
		ReadMobjRef(save, &mo->trackernext, "itnext");
	if (d2 & MD2_SLOPE)
		mo->standingslope = P_SlopeById(P_ReadU16(save));
	mo->colorized = d2 & MD2_COLORIZED ? P_ReadU8(save) : 0;
	mo->mirrored = d2 & MD2_MIRRORED ? P_ReadU8(save) : 0;
	mo->rollangle = d2 & MD2_ROLLANGLE ? P_ReadU32(save) : 0;
	// The default has to be set by hand, since 15 rather than 0 is what the writer leaves out. The
	// group below overwrites it when present.
	mo->shadowcolor = 15;
	if (d2 & MD2_SHADOWSCALE)
	{
		mo->shadowscale = P_ReadI32(save);
		mo->whiteshadow = P_ReadU8(save);
		mo->shadowcolor = P_ReadU8(save);
	}
	mo->renderflags = d2 & MD2_RENDERFLAGS ? P_ReadU32(save) : 0;
	mo->tid = d2 & MD2_TID ? P_ReadI16(save) : 0;
	mo->spritexscale = mo->spriteyscale = FRACUNIT;
	if (d2 & MD2_SPRITESCALE)
	{
		mo->spritexscale = P_ReadI32(save);
		mo->spriteyscale = P_ReadI32(save);
	}
	if (d2 & MD2_SPRITEOFFSET)
	{
		mo->spritexoffset = P_ReadI32(save);
		mo->spriteyoffset = P_ReadI32(save);
	}
	if (d2 & MD2_WORLDOFFSET)
	{
		mo->sprxoff = P_ReadI32(save);
		mo->spryoff = P_ReadI32(save);
		mo->sprzoff = P_ReadI32(save);
	}
	if (d2 & MD2_SPECIAL)
	{
		mo->special = P_ReadI16(save);
		ReadArgs(save, mo->script_args);
		if (!ReadTexts(save, mo->script_stringargs, nullptr))
			return false;
	}
	else if (mt)
	{
		mo->special = mt->special;
		std::memcpy(mo->script_args, mt->specialargs, sizeof mo->script_args);
		CopyTexts(mo->script_stringargs, mt->specialstringargs);
	}
	if (d2 & MD2_FLOORSPRITESLOPE)
	{
		// The slope has to exist before its values can be stored. The light offset is not part of
		// the record and is worked out again at the end, once the values just read are in place.
		P_CreateFloorSpriteSlope(mo);
		pslope_t *s = mo->floorspriteslope;
		s->zdelta = P_ReadI32(save);
		s->zangle = P_ReadU32(save);
		s->xydirection = P_ReadU32(save);
		s->o.x = P_ReadI32(save);
		s->o.y = P_ReadI32(save);
		s->o.z = P_ReadI32(save);
		s->d.x = P_ReadI32(save);
		s->d.y = P_ReadI32(save);
		s->normal.x = P_ReadI32(save);
		s->normal.y = P_ReadI32(save);
		s->normal.z = P_ReadI32(save);
		P_UpdateSlopeLightOffset(s);
	}
	mo->hitlag = d2 & MD2_HITLAG ? P_ReadI32(save) : 0;
	mo->waterskip = d2 & MD2_WATERSKIP ? P_ReadU8(save) : 0;
	mo->dispoffset = d2 & MD2_DISPOFFSET ? P_ReadI32(save) : 0;
	mo->frozen = d2 & MD2_FROZEN ? P_ReadU8(save) : 0;
	if (d2 & MD2_TERRAIN)
	{
		const uint32_t terrain = P_ReadU32(save);
		// Undoes the shift by one from WriteMobj, so 1 asks for index 0. A number that names no
		// definition refuses the save, while 0 is a valid way to say none.
		mo->terrain = terrain ? netsavehooks.terrain_at(terrain - 1) : nullptr;
		if (terrain && !mo->terrain)
			return Corrupt(save, "Bad $$$.sav: object terrain out of range\n");
		ReadMobjRef(save, &mo->terrainoverlay, "terrainOverlay");
	}
	mo->lightlevel = d3 & MD3_LIGHTLEVEL ? P_ReadI16(save) : 0;
	mo->reappear = d3 & MD3_REAPPEAR ? P_ReadI32(save) : 0;
	if (d3 & MD3_PUNT_REF)
		ReadMobjRef(save, &mo->punt_ref, "punt_ref");
	if (d3 & MD3_OWNER)
		ReadMobjRef(save, &mo->owner, "owner");
	return !save->failed;
}

// The object's interpolation starts where it stands.
void SettleInterpolation(mobj_t *mo)
{
	// None of the old values travel in the save. Without this the first frames would blend from
	// whatever a new object holds towards its loaded place, so it must run after the fields are
	// filled in.
	mo->old_x = mo->old_x2 = mo->x;
	mo->old_y = mo->old_y2 = mo->y;
	mo->old_z = mo->old_z2 = mo->z;
	mo->old_angle = mo->old_angle2 = mo->angle;
	mo->old_pitch = mo->old_pitch2 = mo->pitch;
	mo->old_roll = mo->old_roll2 = mo->roll;
	mo->old_scale = mo->old_scale2 = mo->scale;
	mo->old_spritexscale = mo->spritexscale;
	mo->old_spriteyscale = mo->spriteyscale;
	mo->old_spritexoffset = mo->spritexoffset;
	mo->old_spriteyoffset = mo->spriteyoffset;
}

// The object is on the list from the start; a corrupt record leaves it removed, linked nowhere.
mobj_t *ReadMobj(savebuffer_t *save, int32_t list)
{
	const uint32_t d1 = P_ReadU32(save);
	const uint32_t d2 = d1 & MD_MORE ? P_ReadU32(save) : 0;
	const uint32_t d3 = d2 & MD2_MORE ? P_ReadU32(save) : 0;
	// The declarations are initialised from left to right, so the three reads follow the order in
	// which they were written. As arguments of a single call their order would not be fixed.
	const fixed16_t z = P_ReadI32(save), floorz = P_ReadI32(save), ceilingz = P_ReadI32(save);
	ffloor_t *floorrover = d2 & MD2_FLOORROVER ? ReadRover(save) : nullptr;
	ffloor_t *ceilingrover = d2 & MD2_CEILINGROVER ? ReadRover(save) : nullptr;
	mapthing_t *mt = nullptr;
	if (d1 & MD_SPAWNPOINT)
	{
		const uint16_t index = P_ReadU16(save);
		// This and the failure test below come before the object is created, so a refusal up to
		// here leaves nothing to undo.
		if (index >= nummapthings)
			return Corrupt(save, "Bad $$$.sav: map thing out of range\n"), nullptr;
		mt = &mapthings[index];
	}
	if (save->failed)
		return nullptr;
	mobj_t *mo = P_NewSavegameMobj();
	P_AddThinker(list, &mo->thinker);
	mo->thinker.function = P_MobjThinker;
	mo->spawnpoint = mt;
	mo->z = z;
	mo->floorz = floorz;
	mo->ceilingz = ceilingz;
	mo->floorrover = floorrover;
	mo->ceilingrover = ceilingrover;
	if (!ReadMobjFields(save, mo, d1, d2, d3))
	{
		// Undoes what a partly read record may have linked: the player lets go of the object, and
		// the changed routine marks it as removed. It was never joined to the map, as that step
		// comes only after a successful read.
		if (mo->player)
			mo->player->mo = nullptr;
		mo->player = nullptr;
		mo->thinker.function = P_RemoveThinkerDelayed;
		return nullptr;
	}
	if (mt)
		mt->mobj = mo;
	SettleInterpolation(mo);
	// Joining the object to the map has to wait until the fields are read, since its place, size
	// and flags are only known then.
	P_LinkSavegameMobj(mo);
	mo->mobjnum = P_ReadU32(save);
	// The eye height is worked out from the object instead of being read. With z 100, height 48
	// and a view height of 41, an upright player looks from 141 and a flipped one from 100 - 41 +
	// 48 = 107. The view height is taken as it stands in the player's slot at this moment.
	if (mo->player)
		mo->player->viewz = mo->eflags & MFE_VERTICALFLIP ? mo->z - mo->player->viewheight + mo->height
														  : mo->z + mo->player->viewheight;
	if (mo->type == MT_SPRAYCAN)
		P_SprayCanInit(mo);
	if (mo->type == MT_SKYBOX && mt)
		P_InitSkyboxPoint(mo, mt);
	// The global heads go through P_SetTarget2 rather than plain assignment, because they are
	// counted references like the other object slots.
	if (d2 & MD2_WAYPOINTCAP)
		P_SetTarget2(&waypointcap, mo);
	if (d2 & MD2_TRACKERCAP)
		P_SetTarget2(&trackercap, mo);
	if (d3 & MD3_OVERLAYCAP)
		P_SetTarget2(&overlaycap, mo);
	return mo;
}

// The lists --------------------------------------------------------------------------

bool IsPrecipitation(const thinker_t *th)
{
	return th->function == P_NullPrecipThinker;
}

// Every thinker of the level thrown away without side effects.
void EmptyThinkerLists()
{
	// The pointers from players and map things are dropped first, with plain assignments, so that
	// none is left leading to an object that the loop below throws away.
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		players[i].mo = nullptr;
	for (std::size_t i = 0; i < nummapthings; i++)
		mapthings[i].mobj = nullptr;
	for (thinker_t &head : thlist)
		for (thinker_t *th = head.next; th != &head;)
		{
			// The next link is taken before the removal, because the thinker's memory may be gone
			// afterwards.
			thinker_t *next = th->next;
			// The holders of these references are being thrown away as well, so the count is set
			// to zero and does not keep the thinker waiting for them.
			th->references = 0;
			if (&head == &thlist[THINK_MOBJ])
				P_RemoveSavegameMobj(reinterpret_cast<mobj_t *>(th));
			else if (IsPrecipitation(th))
				P_FreePrecipMobj(reinterpret_cast<precipobj_t *>(th));
			else
				P_RemoveThinkerDelayed(th);
			th = next;
		}
	// Resets the list heads after the sweep, so that ReadList appends to empty lists and the
	// loaded order is exactly the written one.
	P_InitThinkers();
	// The movers these slots pointed at are gone. They have to be cleared before the read, because
	// SetUpSpecial fills only the slots that a loaded thinker claims.
	for (std::size_t i = 0; i < numsectors; i++)
		sectors[i].floordata = sectors[i].ceilingdata = sectors[i].lightingdata = sectors[i].fadecolormapdata = nullptr;
}

void WriteSavedList(mobj_t *mo)
{
	// The callback receives no buffer, so it uses the global one. That has to be the same buffer
	// the block is being written to, or the references would land outside their place at the head
	// of the block.
	WriteMobjRef(current_savebuffer, mo);
}

void ReadSavedList(mobj_t **slot)
{
	ReadMobjRef(current_savebuffer, slot, "saved list");
}

bool ReadList(savebuffer_t *save, int32_t list)
{
	uint32_t count = 0;
	// The count sits in the loop's step so that the continue after an object record still counts
	// it. The closing code ends the loop before the step and is not counted.
	for (uint8_t code = P_ReadU8(save); code != kEndOfList; code = P_ReadU8(save), count++)
	{
		// Tested before the code is interpreted, because after a failed read the byte says nothing
		// about a record.
		if (save->failed)
			return false;
		if (code > kEndOfList)
		{
			CONS_Alert(ALERT_ERROR, "P_UnarchiveSpecials: Unknown tclass %d in savegame\n", code);
			return save->failed = true, false;
		}
		if (code == kMobjKind)
		{
			if (!ReadMobj(save, list))
				return save->failed = true, false;
			continue;
		}
		// Only codes 1 to 40 get this far, since 0, 41 and anything larger were dealt with above.
		// The index therefore runs from 0 to 39 and stays inside the table.
		thinker_t *th = ReadSpecial(save, kKinds[code - 1]);
		if (!th)
			return save->failed = true, false;
		// A special thinker joins the list only when complete, whereas ReadMobj adds its object
		// itself before the fields are read. Both append in reading order, so the two sorts stay
		// mixed as the writer had them.
		P_AddThinker(list, th);
		P_CreateLoadedThinkerInterpolators(th);
	}
	CONS_Debug(DBG_NETPLAY, "%u thinkers loaded in list %d\n", count, list);
	return !save->failed;
}
} // namespace

namespace netsave
{
// The block holds its code, then the saved object pointers, then the lists in turn, each closed by
// its own end code. The number of lists is not stored, so both machines must agree on
// NUM_THINKERLISTS.
void ArchiveThinkers(savebuffer_t *save)
{
	P_WriteU32(save, ARCHIVEBLOCK_THINKERS);
	P_SaveMobjPointers(WriteSavedList);
	for (int32_t list = 0; list < NUM_THINKERLISTS; list++)
	{
		uint32_t count = 0;
		for (thinker_t *th = thlist[list].next; th != &thlist[list]; th = th->next)
		{
			// Thinkers already marked for removal and precipitation are left out. The loading
			// machine frees its own precipitation in EmptyThinkerLists, and this block does not
			// bring any back.
			if (th->function == P_RemoveThinkerDelayed || IsPrecipitation(th))
				continue;
			count++;
			if (th->function == P_MobjThinker)
			{
				if (TypeIsNetSynced(reinterpret_cast<mobj_t *>(th)->type))
					WriteMobj(save, reinterpret_cast<mobj_t *>(th));
			}
			else if (const thinkerkind_t *kind = KindByFunction(th->function))
				WriteSpecial(save, *kind, th);
		}
		CONS_Debug(DBG_NETPLAY, "%u thinkers saved in list %d\n", count, list);
		// Written for an empty list too, which then takes this single byte. Without it the reader
		// would take the records of the next list for those of this one.
		P_WriteU8(save, kEndOfList);
	}
}

bool UnArchiveThinkers(savebuffer_t *save)
{
	// The code is checked before anything is thrown away, so a wrong block leaves the level's
	// thinkers as they were.
	if (!ExpectBlock(save, ARCHIVEBLOCK_THINKERS, "Thinkers"))
		return false;
	EmptyThinkerLists();
	// Comes before the lists because the writer saved these pointers first. The objects they name
	// do not exist yet; the numbers stay pending until Relink runs after the blocks are read.
	P_LoadMobjPointers(ReadSavedList);
	for (int32_t list = 0; list < NUM_THINKERLISTS; list++)
		if (!ReadList(save, list))
			return BlockFailed(save, "Thinkers"), false;
	return !BlockFailed(save, "Thinkers");
}
} // namespace netsave
