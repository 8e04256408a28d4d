// The line specials that start polyobject movers or change a polyobject's
// visibility, solidity and translucency. Each succeeds whatever happens.
#include <algorithm>
#include <cstdint>

#include "console/console.h"
#include "world/p_polyobj.h"
#include "world/p_polyobj_movers.h"
#include "world/p_specials.h"

namespace
{

// Converts a count of eighths to fixed point: 8 becomes 65536, which is 1.0, and 12 becomes 1.5.
// The shift is done unsigned so that a negative argument keeps its bit pattern.
fixed16_t Eighths(int32_t value)
{
	return static_cast<fixed16_t>(static_cast<uint32_t>(value) << 13);
}

fixed16_t Units(int32_t value)
{
	return static_cast<fixed16_t>(static_cast<uint32_t>(value) << FRACBITS);
}

// Goes through Units first because FixedAngle takes fixed-point degrees, so 90 is passed as 90.0.
binangle_t Degrees(int32_t value)
{
	return FixedAngle(Units(value));
}

// The polyobject a special names, or null (with the special's message when
// the number names none; silently for a broken one).
polyobj_t *SpecialPoly(int32_t id, const char *name)
{
	polyobj_t *po = Polyobj_GetForNum(id);
	if (!po)
	{
		CONS_Debug(DBG_POLYOBJ, "%s: bad polyobj %d\n", name, id);
		return nullptr;
	}
	return po->broken ? nullptr : po;
}

} // namespace

bool PolyDoor(const int32_t *args)
{
	EV_DoPolyDoor(args[0], POLY_DOOR_SLIDE, Eighths(args[1]), Degrees(args[2]), Units(args[3]), args[4]);
	return true;
}

bool PolyDoorSwing(const int32_t *args)
{
	// Unlike the sliding door, the swing takes its arguments as plain integers, and 0 fills the
	// slot where a slide has its angle.
	EV_DoPolyDoor(args[0], POLY_DOOR_SWING, args[1], 0, args[2], args[3]);
	return true;
}

bool PolyMove(const int32_t *args)
{
	EV_DoPolyObjMove(args[0], Units(args[3]), Eighths(args[1]), Degrees(args[2]), args[4] != 0);
	return true;
}

bool PolyRotate(const int32_t *args)
{
	// The sign of args[2] picks the direction and its size the distance: -90 gives -1 and 90. Zero
	// counts as positive.
	const int32_t direction = args[2] < 0 ? -1 : 1;
	const int32_t distance = static_cast<int32_t>(FixedAbsU(args[2]));
	EV_DoPolyObjRotate(args[0], direction, args[1], distance, args[3] & 0xFF);
	return true;
}

bool PolyWaypoint(const int32_t *args)
{
	EV_DoPolyObjWaypoint(args[0], args[2], Eighths(args[1]), args[3] & 0xFF, args[4] & 0xFF);
	return true;
}

bool PolySetVisibilityTangibility(const int32_t *args)
{
	polyobj_t *po = SpecialPoly(args[0], "PolySetVisibilityTangibility");
	if (!po)
		return true;
	// Values other than 1 and 2 leave the flags as they are, here and for solidity below.
	if (args[1] == 1)
	{
		po->flags &= ~POF_NOSPECIALS;
		// Brings back only the render flags the polyobject spawned with, so sides that were never
		// drawn stay undrawn.
		po->flags |= po->spawnflags & POF_RENDERALL;
	}
	else if (args[1] == 2)
	{
		po->flags &= ~POF_RENDERALL;
		po->flags |= POF_NOSPECIALS;
	}
	if (args[2] == 1)
		po->flags |= POF_SOLID;
	else if (args[2] == 2)
		po->flags &= ~POF_SOLID;
	return true;
}

bool PolyTranslucency(const int32_t *args)
{
	polyobj_t *po = SpecialPoly(args[0], "PolyTranslucency");
	if (!po)
		return true;
	// A nonzero args[2] makes args[1] relative. The sum is taken in 64 bits so it can't overflow
	// before the clamp: 7 plus 5 gives 12, stored as 10.
	const int64_t value = args[2] ? static_cast<int64_t>(po->translucency) + args[1] : args[1];
	po->translucency = static_cast<int32_t>(std::clamp<int64_t>(value, 0, 10));
	return true;
}

bool PolyFade(const int32_t *args)
{
	polyobj_t *po = SpecialPoly(args[0], "PolyFade");
	if (!po)
		return true;
	const int32_t flags = args[3];
	// Without 0x2 a fade already running wins over the new one. Other kinds of thinker don't block
	// it.
	if (!(flags & 0x2) && po->thinker && po->thinker->function == T_PolyObjFade)
	{
		CONS_Debug(DBG_POLYOBJ, "Line type 492 Executor: Fade PolyObject thinker already exists\n");
		return true;
	}
	// With 0x1 the target is relative to the translucency at this moment.
	const int64_t wanted = (flags & 0x1) ? static_cast<int64_t>(po->translucency) + args[1] : args[1];
	const int32_t dest = static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, 10));
	if (dest == po->translucency)
		return true;
	// Flag 0x8 is inverted: setting it passes false.
	EV_DoPolyObjFade(args[0], dest, !(flags & 0x8), (flags & 0x10) != 0, (flags & 0x4) != 0, args[2]);
	return true;
}
