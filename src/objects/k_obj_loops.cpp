// Vertical loops: a loop centre thing and two rows of endpoints (entry and
// exit), each row with an anchor at its middle. A zuda touching an endpoint
// while moving along its row's facing fills its player's loop record; the
// orbit movement then carries it round and the chase camera follows by the
// values kept here.
#include <cstdint>
#include <cstdlib>

#include "info/info.h"
#include "math/tables.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"
#include "world/taglist.h"

namespace
{

using behave::Cos;
using behave::Gone;
using behave::Sin;

// The default camera of a loop whose centre gives no distance.
constexpr uint32_t kZoomInTics = 20, kZoomOutTics = 60, kPanRampTics = 10, kPanReturnTics = 40;
constexpr binangle_t kPan = 0x10000000;

fixed16_t Tangent(binangle_t a)
{
	return finetangent[((a + ANGLE_90) >> ANGLETOFINESHIFT) & 4095];
}

bool Vertical(binangle_t a)
{
	return std::abs(static_cast<int64_t>(static_cast<int32_t>(a))) == ANGLE_90;
}

// Where the line through (x1, y1) at angle a1 crosses the line through (x2, y2) at angle a2; false for lines taken
// as parallel. A crossing too far to be held (the division saturating) counts as parallel too, so the zuda is never
// shifted across the map by two nearly parallel lines.
bool Crossing(fixed16_t x1, fixed16_t y1, binangle_t a1, fixed16_t x2, fixed16_t y2, binangle_t a2, fixed16_t *x,
	fixed16_t *y)
{
	const bool v1 = Vertical(a1), v2 = Vertical(a2);
	const fixed16_t t1 = Tangent(a1), t2 = Tangent(a2);
	if ((v1 && v2) || (!v1 && !v2 && t1 == t2))
		return false;
	const fixed16_t b1 = y1 - FixedMul(t1, x1), b2 = y2 - FixedMul(t2, x2);
	if (v1)
		*x = x1;
	else if (v2)
		*x = x2;
	else
	{
		const fixed16_t num = b1 - b2, den = t2 - t1;
		if ((FixedAbsU(num) >> 14) >= FixedAbsU(den))
			return false;
		*x = FixedDiv(num, den);
	}
	*y = v1 ? FixedMul(t2, *x) + b2 : FixedMul(t1, *x) + b1;
	return true;
}

// The camera of the loop: the centre's own when it gives a distance, else the default one.
void SetCamera(looprecord_t &loop, const mobj_t *center, fixed16_t radius)
{
	auto &cam = loop.camera;
	const int32_t *args = center->args;
	if (args[4])
	{
		cam.zoomintime = static_cast<uint32_t>(args[2]);
		cam.zoomouttime = static_cast<uint32_t>(args[3]);
		cam.dist = args[4] * FRACUNIT;
		cam.pan = FixedAngle(args[5] * FRACUNIT);
		cam.panrate = args[6] * FRACUNIT;
		cam.panramp = static_cast<uint32_t>(args[7]);
		cam.panreturn = static_cast<uint32_t>(args[8]);
		return;
	}
	cam.zoomintime = kZoomInTics;
	cam.zoomouttime = kZoomOutTics;
	cam.dist = radius;
	cam.pan = kPan;
	cam.panrate = 6 * FRACUNIT;
	cam.panramp = kPanRampTics;
	cam.panreturn = kPanReturnTics;
}

} // namespace

void Obj_InitLoopCenter(mobj_t *center)
{
	center->threshold = static_cast<int32_t>((static_cast<int64_t>(center->args[1]) * FRACUNIT) / 360);
	if (center->args[0])
		center->flags2 |= MF2_AMBUSH;
	else
		center->flags2 &= ~MF2_AMBUSH;
}

mobj_t *Obj_FindLoopCenter(int16_t tid)
{
	const uint16_t number = static_cast<uint16_t>(mobjinfo[MT_LOOPCENTERPOINT].doomednum);
	for (std::size_t n = 0;; n++)
	{
		const int32_t index = Tag_Iterate_Things(tid, n);
		if (index < 0 || static_cast<std::size_t>(index) >= nummapthings)
			return nullptr;
		const mapthing_t &thing = mapthings[index];
		if (thing.type == number)
			return thing.mobj;
	}
}

void Obj_LinkLoopAnchor(mobj_t *anchor, mobj_t *center, uint8_t exit)
{
	P_SetTarget2(&anchor->target, center);
	anchor->reactiontime = exit;
	if (!center || Gone(center) || exit > 1)
		return;
	mobj_t *other = exit == 0 ? center->tracer : center->target;
	P_SetTarget2(exit == 0 ? &center->target : &center->tracer, anchor);
	if (!other || Gone(other))
		return;
	P_SetTarget2(&anchor->tracer, other);
	P_SetTarget2(&other->tracer, anchor);
}

void Obj_InitLoopEndpoint(mobj_t *endpoint, mobj_t *anchor)
{
	P_SetTarget2(&endpoint->target, anchor);
	// The anchor faces along its row's endpoints: the way into the loop.
	if (anchor && !Gone(anchor))
		anchor->angle = endpoint->angle;
}

void Obj_LoopEndpointCollide(mobj_t *endpoint, mobj_t *toucher)
{
	player_t *player = toucher->player;
	mobj_t *anchor = endpoint->target;
	if (!player || !anchor || Gone(anchor))
		return;
	mobj_t *center = anchor->target;
	if (!center || Gone(center) || player->loopstate.radius != 0)
		return;
	looprecord_t &loop = player->loopstate;

	const binangle_t yaw = anchor->angle;
	const fixed16_t dx = anchor->x - center->x, dy = anchor->y - center->y, dz = anchor->z - center->z;
	const fixed16_t along = FixedMul(dx, Cos(yaw)) + FixedMul(dy, Sin(yaw));
	const binangle_t pitch = R_PointToAngle2(0, 0, along, dz);
	const fixed16_t r = FixedHypot(along, dz);

	// Only a zuda moving along the loop's facing enters it.
	const fixed16_t s = std::abs(Sin(pitch)), c = std::abs(Cos(pitch));
	const fixed16_t mx = FixedMul(s, toucher->momx) + FixedMul(c, FixedMul(Cos(yaw), toucher->momz));
	const fixed16_t my = FixedMul(s, toucher->momy) + FixedMul(c, FixedMul(Sin(yaw), toucher->momz));
	if (AngleDelta(yaw, R_PointToAngle2(0, 0, mx, my)) >= ANG60)
		return;

	const fixed16_t px = toucher->x + 2 * toucher->momx, py = toucher->y + 2 * toucher->momy;
	if (const mobj_t *other = anchor->tracer; other && !Gone(other))
	{
		const fixed16_t ex = other->x - anchor->x, ey = other->y - anchor->y;
		const binangle_t a = R_PointToAngle2(0, 0, ex, ey) - yaw;
		const fixed16_t h = FixedMul(std::abs(Sin(a)), FixedHypot(ex, ey)) / 2;
		loop.shift = {FixedMul(Sin(yaw), h), FixedMul(Cos(yaw), h)};
		fixed16_t qx = 0, qy = 0;
		const bool moving = toucher->momx || toucher->momy;
		if (moving &&
			Crossing(toucher->x, toucher->y, R_PointToAngle2(0, 0, toucher->momx, toucher->momy), anchor->x, anchor->y,
				yaw + ANGLE_90, &qx, &qy))
			loop.origin_shift = {qx - px, qy - py};
		else
			loop.origin_shift = {0, 0};
	}

	int8_t dir;
	if (c < s)
		dir = static_cast<int32_t>(pitch) >= 0 ? -1 : 1;
	else
		dir = static_cast<int8_t>((Cos(pitch) > 0) - (Cos(pitch) < 0)) * static_cast<int8_t>(P_MobjFlip(toucher));

	loop.yaw = yaw;
	loop.origin = {center->x + px - anchor->x, center->y + py - anchor->y, center->z};
	loop.radius = r * dir;
	loop.revolution = loop.min_revolution = AngleFixed(pitch + ANGLE_90) / 360;
	loop.max_revolution = loop.min_revolution + dir * center->threshold;
	loop.flip = (center->flags2 & MF2_AMBUSH) != 0;
	loop.camera.enter_tic = leveltime;
	loop.camera.exit_tic = UINT32_MAX;
	SetCamera(loop, center, r);

	player->speed = static_cast<fixed16_t>((static_cast<int64_t>(toucher->momz) + player->speed) * 3 / 2);
	toucher->spritexscale = toucher->spriteyscale = FRACUNIT;
	toucher->momx = toucher->momy = 0;
}
