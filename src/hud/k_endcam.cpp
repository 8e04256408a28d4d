/*
 * Drives all local cameras from one shared record, g_endcamera, whose phase is worked out from
 * leveltime minus its begin tic. K_StartRoundWinCamera fills the record and commits it, which
 * stamps begin and places every view at once. After that K_MoveEndCamera moves one camera per
 * call, first along a path computed from the elapsed time, then by steps from wherever that camera
 * already is. The separate flag g_endcam tells whether the record belongs to the present level, so
 * moving, the freeze test, clean-up, save and load check it first.
 */
#include "hud/k_endcam.h"

#include <algorithm>

#include "core/savebuffer.h"
#include "game/g_game.h"
#include "hud/k_hud.h"
#include "math/m_easing.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "race/k_battle.h"
#include "render/r_fps.h"
#include "state/g_state.h"
#include "world/r_geometry.h"

endcam_t g_endcamera;

namespace
{

constexpr uint32_t kSwirlTics = 105;

// A move of a level that has gone (the level's start clears g_endcam) is
// forgotten without touching its object, whose memory went with the level.
void ForgetAGoneLevel()
{
	if (g_endcamera.active && !g_endcam)
		g_endcamera = {};
}

uint32_t Elapsed()
{
	return leveltime - g_endcamera.begin;
}

binangle_t Degrees(fixed16_t degrees)
{
	return FixedAngle(degrees);
}

// The pitch from (x, y, z) to the point.
binangle_t PitchTo(fixed16_t x, fixed16_t y, fixed16_t z, const fixed16_t to[3])
{
	// The horizontal distance serves as one axis and the height as the other, so a target 100 away
	// and 100 lower gives minus 45 degrees, held as 315.
	const fixed16_t dist = R_PointToDist2(x, y, to[0], to[1]);
	return R_PointToAngle2(0, z, dist, to[2]);
}

// Moves a toward b by the fraction t (16.16), the short way round.
binangle_t TurnToward(binangle_t a, binangle_t b, fixed16_t t)
{
	// The unsigned difference read as signed picks the shorter turn: from 350 to 10 degrees it is
	// +20, not -340. The product with t needs 64 bits before the shift.
	const auto delta = static_cast<int32_t>(b - a);
	return a + static_cast<binangle_t>(static_cast<int32_t>((static_cast<int64_t>(delta) * t) >> FRACBITS));
}

fixed16_t Lerp(fixed16_t a, fixed16_t b, fixed16_t t)
{
	return a + FixedMul(b - a, t);
}

// How much of the way the pan still goes each tic: 1.0 during the swirl,
// easing to 0 over the pan.
fixed16_t PanFactor()
{
	const endcam_t &e = g_endcamera;
	const uint32_t elapsed = Elapsed();
	// With a swirl of 105 and a pan of 70, tic 140 is 35 tics into the pan: t is 0.5 and the
	// factor has already dropped to about 1/32. Past the pan's end t stays at 1.0 and the factor
	// at 0.
	const uint32_t pantime = elapsed > e.swirlDuration ? elapsed - e.swirlDuration : 0;
	const uint32_t duration = std::max<uint32_t>(e.panDuration, 1);
	const fixed16_t t = static_cast<fixed16_t>(
		(static_cast<int64_t>(std::min(e.panDuration, pantime)) << FRACBITS) / duration);
	return Easing_OutQuint(t, FRACUNIT, 0);
}

void Swirl(camera_t *camera, fixed16_t g)
{
	const endcam_t &e = g_endcamera;
	const fixed16_t h = static_cast<fixed16_t>(
		(static_cast<int64_t>(Elapsed()) << FRACBITS) / std::max<uint32_t>(e.swirlDuration, 1));
	// Both curves pass the halfway angle at h = 0.5, so changing from one to the other there
	// causes no jump; the second half merely slows down more gently.
	const fixed16_t degrees = h < FRACUNIT / 2 ? Easing_InOutQuint(h, e.startAngle, e.endAngle)
											   : Easing_InOutQuad(h, e.startAngle, e.endAngle);
	const fixed16_t dist = Easing_OutQuad(h, e.startDist, e.endDist);
	const fixed16_t height = Easing_OutQuad(h, e.startHeight, e.endHeight);
	const binangle_t angle = Degrees(degrees);
	const uint32_t fine = angle >> ANGLETOFINESHIFT;
	// Subtracting the direction puts the camera behind the origin, so that looking along angle
	// faces it.
	camera->x = e.origin[0] - FixedMul(finecosine[fine], dist);
	camera->y = e.origin[1] - FixedMul(finesine[fine], dist);
	camera->z = e.origin[2] + height;
	camera->angle = angle;
	camera->subsector = R_PointInSubsector(camera->x, camera->y);
	camera->aiming = TurnToward(camera->aiming, PitchTo(camera->x, camera->y, camera->z, e.origin), g);
}

void Pan(camera_t *camera, fixed16_t g)
{
	const endcam_t &e = g_endcamera;
	const mobj_t *target = e.panTarget;
	if (!target || P_MobjWasRemoved(target))
		return;
	const fixed16_t to[3] = {target->x, target->y, P_GetMobjHead(target)};
	// Position closes a fraction of the remaining distance each tic, so the result depends on the
	// camera's previous place and on one call per tic.
	const fixed16_t step = FixedMul(g, e.panSpeed);
	camera->x = Lerp(camera->x, to[0], step);
	camera->y = Lerp(camera->y, to[1], step);
	camera->z = Lerp(camera->z, to[2], step);
	camera->subsector = R_PointInSubsector(camera->x, camera->y);
	camera->aiming = TurnToward(camera->aiming, PitchTo(camera->x, camera->y, camera->z, to), g);
	// The yaw fraction runs from 1.0 down to a quarter, never to 0: once the pan is over the
	// camera stands still but keeps turning after the target.
	camera->angle = TurnToward(camera->angle, R_PointToAngle2(camera->x, camera->y, to[0], to[1]),
		Easing_Linear(g, FRACUNIT / 4, FRACUNIT));
}

void MoveEveryView()
{
	for (camera_t &view : camera)
		K_MoveEndCamera(&view);
	// Without this the renderer would blend from the old camera position to the new one across the
	// cut.
	for (uint8_t view = 0; view < NUMLOCALVIEWS; view++)
		R_ResetViewInterpolation(view);
}

} // namespace

void K_ResetEndCamera()
{
	// Both go together, since an active record without g_endcam counts as left over from a gone
	// level.
	g_endcamera = {};
	g_endcam = false;
}

void K_StartRoundWinCamera(mobj_t *focus, binangle_t angle, fixed16_t radius, uint32_t panDuration, fixed16_t panSpeed)
{
	ForgetAGoneLevel();
	endcam_t &e = g_endcamera;
	e.origin[0] = focus->x;
	e.origin[1] = focus->y;
	e.origin[2] = P_GetMobjHead(focus);
	e.startDist = 2400 * mapobjectscale;
	e.startHeight = 800 * mapobjectscale;
	e.endDist = radius;
	e.endHeight = radius / 2;
	e.swirlDuration = kSwirlTics;
	e.startAngle = AngleFixed(angle) + 90 * FRACUNIT;
	// From +90 to +720 degrees is 630 degrees of turn, ending on the given angle again after whole
	// turns.
	e.endAngle = AngleFixed(angle) + 720 * FRACUNIT;
	P_SetTarget2(&e.panTarget, focus);
	e.panDuration = panDuration;
	e.panSpeed = panSpeed;
	K_SpawnOvertimeBarrier();
	K_CommitEndCamera();
	g_darkness.start = leveltime;
	g_darkness.end = leveltime + e.swirlDuration + 8;
}

void K_CommitEndCamera()
{
	// Both flags and begin must be set before the views move: K_MoveEndCamera would otherwise wipe
	// the record or measure from a wrong tic.
	g_endcamera.active = true;
	g_endcam = true;
	g_endcamera.begin = leveltime;
	MoveEveryView();
}

void K_MoveEndCamera(camera_t *camera)
{
	ForgetAGoneLevel();
	if (!g_endcamera.active)
		return;
	const fixed16_t g = PanFactor();
	if (Elapsed() <= g_endcamera.swirlDuration)
		Swirl(camera, g);
	else
		Pan(camera, g);
}

bool K_EndCameraIsFreezing()
{
	ForgetAGoneLevel();
	// The same inclusive test as in K_MoveEndCamera, so play resumes on the first tic of the pan.
	// leveltime has to keep running during the freeze for it to end.
	return g_endcamera.active && Elapsed() <= g_endcamera.swirlDuration;
}

void K_EndCameraGC()
{
	ForgetAGoneLevel();
	if (g_endcamera.panTarget && P_MobjWasRemoved(g_endcamera.panTarget))
		P_SetTarget2(&g_endcamera.panTarget, static_cast<mobj_t *>(nullptr));
}

// Little-endian whatever the machine, field by field in the record's order.
void K_SaveEndCamera(savebuffer_t *save)
{
	ForgetAGoneLevel();
	const endcam_t &e = g_endcamera;
	// Seven values here, then the rest: 28 + 4 + 8 + 4 + 4 + 1 + 4 = 53 bytes, which is
	// kEndCameraSaveSize. K_LoadEndCamera must read in this same order.
	for (const fixed16_t v :
		{e.origin[0], e.origin[1], e.origin[2], e.startDist, e.startHeight, e.endDist, e.endHeight})
		P_WriteI32(save, v);
	P_WriteU32(save, e.swirlDuration);
	P_WriteI32(save, e.startAngle);
	P_WriteI32(save, e.endAngle);
	P_WriteU32(save, e.panDuration);
	P_WriteI32(save, e.panSpeed);
	P_WriteU8(save, e.active ? 1 : 0);
	P_WriteU32(save, e.begin);
}

// The followed object is not in the block: it stays as it was.
void K_LoadEndCamera(savebuffer_t *save)
{
	ForgetAGoneLevel();
	endcam_t &e = g_endcamera;
	for (fixed16_t *v :
		{&e.origin[0], &e.origin[1], &e.origin[2], &e.startDist, &e.startHeight, &e.endDist, &e.endHeight})
		*v = P_ReadI32(save);
	e.swirlDuration = P_ReadU32(save);
	e.startAngle = P_ReadI32(save);
	e.endAngle = P_ReadI32(save);
	e.panDuration = P_ReadU32(save);
	e.panSpeed = P_ReadI32(save);
	e.active = P_ReadU8(save) != 0;
	e.begin = P_ReadU32(save);
	// Keeps the two flags in step; a loaded active move would otherwise be forgotten at the next
	// check.
	g_endcam = e.active;
}
