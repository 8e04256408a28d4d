// The thrusting spear: a wall spear that waits retracted, shakes, stabs out
// and withdraws, on a fixed cycle. The spear body hurts by contact; its wall
// piece, two hilts and tip are drawn only and follow the body.
#include <algorithm>
#include <vector>

#include "info/info.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"

namespace
{

using behave::Cos;
using behave::Sin;

// Tics of each phase: retracted, shaking, stabbing out, withdrawing.
constexpr int32_t kWaitTimes[] = {35, 17, 17, 35};
constexpr int32_t kDelayedFirstWait = 87;
constexpr int32_t kRetracted = -96, kShake = -92, kStab = 16, kWithdraw = 4;

mobj_t *Piece(mobj_t *spear, int32_t state, binangle_t angle)
{
	mobj_t *piece = P_SpawnMobjFromMobjUnscaled(spear, 0, 0, 0, MT_SPEARVISUAL);
	if (!piece)
		return nullptr;
	P_SetMobjState(piece, state);
	if (behave::Gone(piece))
		return nullptr;
	piece->angle = angle;
	P_SetTarget2(&piece->punt_ref, spear);
	return piece;
}

// A hilt drawn distance units along the spear's facing.
mobj_t *Hilt(mobj_t *spear, int32_t state, int32_t distance)
{
	mobj_t *hilt = Piece(spear, state, spear->angle - ANGLE_90);
	if (hilt)
	{
		hilt->sprxoff = FixedMul(distance * Cos(spear->angle), spear->scale);
		hilt->spryoff = FixedMul(distance * Sin(spear->angle), spear->scale);
	}
	return hilt;
}

fixed16_t NextOffset(const mobj_t *spear)
{
	const fixed16_t s = spear->scale, old = spear->threshold;
	switch (spear->extravalue1)
	{
	case 1: return (leveltime & 1) ? kRetracted * s : kShake * s;
	case 2: return std::min(old + kStab * s, 0);
	case 3: return std::max(old - kWithdraw * s, kRetracted * s);
	default: return kRetracted * s;
	}
}

} // namespace

void Obj_SpearInit(mobj_t *mo)
{
	mo->extravalue1 = 0;
	mo->extravalue2 = mo->args[0] ? kDelayedFirstWait : kWaitTimes[0];
	if (mobj_t *wall = Piece(mo, S_SPEAR_WALL, mo->angle - ANGLE_90))
		P_SetTarget2(&mo->tracer, wall);
	P_SetOrigin(mo, mo->x + FixedMul(mo->radius, Cos(mo->angle)), mo->y + FixedMul(mo->radius, Sin(mo->angle)), mo->z);
	mobj_t *back = Hilt(mo, S_SPEAR_HILT_BACK, 26);
	mobj_t *front = Hilt(mo, S_SPEAR_HILT_FRONT, 34);
	mobj_t *tip = Piece(mo, S_SPEAR_TIP, mo->angle);
	mobj_t *link = mo;
	for (mobj_t *piece : {back, front, tip})
		if (piece)
		{
			P_SetTarget2(&link->hnext, piece);
			link = piece;
		}
	mo->flags2 |= MF2_LINKDRAW;
	mo->dispoffset = -5;
	if (tip)
	{
		tip->flags2 |= MF2_LINKDRAW;
		tip->dispoffset = -5;
		P_SetTarget2(&tip->tracer, front);
	}
}

void Obj_SpearThink(mobj_t *mo)
{
	const fixed16_t offset = NextOffset(mo);
	const fixed16_t step = offset - mo->threshold;
	const fixed16_t dx = FixedMul(step, Cos(mo->angle)), dy = FixedMul(step, Sin(mo->angle));
	const std::vector<mobj_t *> pieces = behave::ChainLinks(mo->hnext, &mobj_t::hnext);
	P_MoveOrigin(mo, mo->x + dx, mo->y + dy, mo->z);
	for (mobj_t *piece : pieces)
		if (piece != mo && !behave::Gone(piece))
			P_MoveOrigin(piece, piece->x + dx, piece->y + dy, piece->z);
	mo->threshold = offset;
	if (--mo->extravalue2 <= 0)
	{
		mo->extravalue1 = (std::clamp(mo->extravalue1, 0, 3) + 1) % 4;
		mo->extravalue2 = kWaitTimes[mo->extravalue1];
	}
}
