// The arena centre keeps its inner radius in extravalue1 and its outer one in extravalue2 (16.16).
#include "objects/versus/vs_arena.h"

#include <algorithm>

#include "console/console.h"
#include "info/info.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "world/p_setup.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{

constexpr randclass_t kArenaStream = 22;
// Two pi in 16.16: radians to degrees.
constexpr int64_t kTwoPi = 411769;

fixed16_t Whole(int32_t units)
{
	// Multiplies in 64 bits and clamps, so 40000 units become the largest 16.16 value and do not
	// wrap to a negative radius.
	return static_cast<fixed16_t>(std::clamp<int64_t>(int64_t{units} * FRACUNIT, INT32_MIN, INT32_MAX));
}

bool Valid(const mobj_t *mo)
{
	return !behave::Gone(mo);
}

vs_point_t Along(const mobj_t *center, fixed16_t radius, binangle_t angle)
{
	return {center->x + FixedMul(radius, behave::Cos(angle)), center->y + FixedMul(radius, behave::Sin(angle))};
}

} // namespace

bool VS_ArenaCenterInit(mobj_t *center, const mapthing_t *mthing)
{
	// The two radii may come in either order: 256 and 0 give an inner radius of 0 and an outer one
	// of 256. A missing map thing counts as two zeros and fails.
	const int32_t a = mthing ? mthing->args[1] : 0, b = mthing ? mthing->args[2] : 0;
	if (a == 0 && b == 0)
	{
		CONS_Alert(ALERT_ERROR, "Versus arena of index %d has no max radius.\n", mthing ? mthing->args[0] : 0);
		return false;
	}
	center->extravalue1 = Whole(std::min(a, b));
	center->extravalue2 = Whole(std::max(a, b));
	return true;
}

mobj_t *VS_GetArena(int32_t index)
{
	// Searches the map things, not the live objects, and returns the first match whose object
	// still exists. A negative number matches nothing.
	const int32_t number = mobjinfo[MT_BOSSARENACENTER].doomednum;
	for (std::size_t i = 0; mapthings && i < nummapthings; i++)
	{
		const mapthing_t &mt = mapthings[i];
		if (number >= 0 && mt.type == number && mt.args[0] == index && Valid(mt.mobj))
			return mt.mobj;
	}
	CONS_Alert(ALERT_ERROR, "No Versus arena of index %d found.\n", index);
	return nullptr;
}

std::optional<vs_point_t> VS_PredictAroundArena(const mobj_t *arena, const mobj_t *mover, fixed16_t distance,
	binangle_t direction, fixed16_t radius, bool snap, fixed16_t radialfactor)
{
	if (!Valid(arena))
	{
		CONS_Alert(ALERT_ERROR, "VS_PredictAroundArena: No Versus arena provided.\n");
		return std::nullopt;
	}
	if (!Valid(mover))
	{
		CONS_Alert(ALERT_ERROR, "VS_PredictAroundArena: No moving object provided.\n");
		return std::nullopt;
	}
	// The move is split relative to the ray from the centre through the mover: rel is 0 straight
	// outward, 180 degrees inward and 90 either way along the ring.
	const fixed16_t r0 = R_PointToDist2(arena->x, arena->y, mover->x, mover->y);
	binangle_t a0 = R_PointToAngle2(arena->x, arena->y, mover->x, mover->y);
	binangle_t rel = direction - a0;
	int64_t s = 0;
	if (radialfactor >= FRACUNIT)
	{
		// For a ring from 100 to 500 and a radius of 20, the mover is held between 120 and 480.
		// From 470, a step of 30 outward would reach 500, is clamped to 480, and s becomes 10.
		const int64_t inner = int64_t{arena->extravalue1} + radius, outer = int64_t{arena->extravalue2} - radius;
		const int64_t r1 = int64_t{r0} + FixedMul(distance, behave::Cos(rel));
		// The inner bound is applied last, so it wins where the radius leaves no room between the
		// two.
		const int64_t clamped = std::max(inner, std::min(r1, outer));
		// Turning rel to a right angle makes the sine below 1 or -1, so the whole distance is
		// spent along the ring, on the side the mover was already heading.
		if (clamped != r1 && snap)
			rel = static_cast<int32_t>(rel) < 0 ? -ANGLE_90 : ANGLE_90;
		s = clamped - r0;
		if (radialfactor != FRACUNIT && s != 0)
			s = FixedDiv(static_cast<fixed16_t>(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX)), radialfactor);
	}
	// The turn is measured at the middle of the radial move, and the other half of s is added
	// after it. At a radius of 0 or less the angle is kept, which also avoids dividing by zero.
	const int64_t rm = r0 + s / 2;
	if (rm > 0)
	{
		const fixed16_t tangent = FixedMul(distance, behave::Sin(rel));
		const fixed16_t radians = FixedDiv(tangent, static_cast<fixed16_t>(std::min<int64_t>(rm, INT32_MAX)));
		// A tangent as long as the radius is one radian, which comes out as about 57.3 degrees.
		const fixed16_t degrees = static_cast<fixed16_t>(int64_t{radians} * 360 * FRACUNIT / kTwoPi);
		a0 += FixedAngle(degrees);
	}
	const int64_t out = rm + s / 2;
	return Along(arena, static_cast<fixed16_t>(std::clamp<int64_t>(out, INT32_MIN, INT32_MAX)), a0);
}

std::optional<vs_point_t> VS_RandomPointOnArena(const mobj_t *arena, fixed16_t margin)
{
	if (!Valid(arena))
		return std::nullopt;
	const binangle_t angle = FixedAngle(P_RandomRange(kArenaStream, 0, 359) * FRACUNIT);
	const int32_t low = static_cast<int32_t>((int64_t{margin} + arena->extravalue1) / FRACUNIT);
	const int32_t high = static_cast<int32_t>((int64_t{arena->extravalue2} - margin) / FRACUNIT);
	// A margin too wide for the ring puts low above high; ordering them keeps the range valid.
	const int32_t units = P_RandomRange(kArenaStream, std::min(low, high), std::max(low, high));
	return Along(arena, Whole(units), angle);
}
