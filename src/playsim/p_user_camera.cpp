// The chase camera behind each local view's zuda: where it wants to be from
// the view's settings, swinging round during the intro, looking back,
// zooming with speed and leaning with slopes; and the replay's free camera.
// Cameras are local: nothing here touches a synchronised stream or an object.
#include <algorithm>
#include <cstdlib>

#include "console/cvar_table.h"
#include "math/m_easing.h"
#include "math/m_fixed.h"
#include "math/tables.h"
#include "net/d_clisrv.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "world/p_interp.h"
#include "world/r_geometry.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

// Places each local view's camera once a tic. P_RunChaseCameras passes the cameras in use to
// P_MoveChaseCamera, which saves the old position, runs P_CameraThinker, then works out the next
// spot, angle and pitch and stores the way there as momentum for the following pass. P_ResetCamera
// drops a camera right behind its zuda and repeats that pass until it settles. Free cameras and
// spectators branch off to P_DemoCameraMovement, which writes the position directly. Look-back
// state lives outside the cameras, in two arrays indexed by view.
camera_hooks_t camera_hooks;

namespace
{
// Set to 2 by Settings while looking back, then counted down after the button is let go; until it
// is 0 the camera turns at full speed.
uint8_t lookbackdelay[NUMLOCALVIEWS];
bool lookbackactive[NUMLOCALVIEWS];

constexpr int32_t kResetTries = 70;
constexpr int8_t kLowSpeedPanLimit = 70;

fixed16_t Cos(binangle_t a)
{
	return finecosine[a >> ANGLETOFINESHIFT];
}

fixed16_t Sin(binangle_t a)
{
	return finesine[a >> ANGLETOFINESHIFT];
}

binangle_t Degrees(int64_t degrees)
{
	// The clamp keeps the 16.16 product within 32 bits: 32767 * 65536 still fits, 32768 * 65536
	// does not.
	return FixedAngle(static_cast<fixed16_t>(std::clamp<int64_t>(degrees, -32767, 32767) * FRACUNIT));
}

// Turns from by fraction (16.16) of the shorter way to to.
binangle_t TurnToward(binangle_t from, binangle_t to, fixed16_t fraction)
{
	// The signed difference takes the shorter way and the unsigned sum wraps: from 350 degrees to
	// 10 by one half is +20 / 2, which lands on 0.
	return from + static_cast<binangle_t>(FixedMul(AngleDeltaSigned(to, from), fraction));
}

int32_t ViewOf(const camera_t *thiscam)
{
	return static_cast<int32_t>(thiscam - camera);
}

bool Paused()
{
	return (camera_hooks.paused && camera_hooks.paused()) || P_AutoPause();
}

bool EndCamera()
{
	return camera_hooks.end_camera && camera_hooks.end_camera();
}

usergame_t Game()
{
	return user_hooks.game ? user_hooks.game() : usergame_t{};
}

bool Dead(const player_t *player)
{
	return player->playerstate == PST_DEAD;
}

// 0 no time over; 1 the camera pulls away; 2 it stops.
int32_t TimeOverMode(const player_t *player, const usergame_t &game)
{
	// Counts 1 to 70 give mode 1, 71 and up give mode 2. Settings starts its half turn at the same
	// count, so the two limits must change together.
	const int32_t cam = player->karthud[khud_TIMEOVERCAM];
	if (!(player->pflags & PF_NOCONTEST) || !game.circuit || cam == 0)
		return 0;
	return cam <= 70 ? 1 : 2;
}

// The size factor: a bigger zuda keeps its camera farther away, a third as fast.
fixed16_t SizeFactor(const mobj_t *mo)
{
	// At twice the map's scale relative is 2.0, giving 1 + 1/3, so the factor is 4/3 of
	// mapobjectscale; at half the scale it is 5/6.
	const fixed16_t relative = FixedDiv(mo->scale, mapobjectscale);
	return FixedMul(mapobjectscale, (relative - FRACUNIT) / 3 + FRACUNIT);
}

struct Focus
{
	binangle_t angle;
	int32_t aiming;
};

Focus FocusOf(const player_t *player, const camera_t *thiscam, int32_t view, const usergame_t &game)
{
	Focus focus{};
	if (game.replay)
	{
		const bool fromobject = player->bot || leveltime <= introtime;
		focus.angle = fromobject ? player->mo->angle : static_cast<binangle_t>(player->cmd.angle) << 16;
	}
	else
	{
		focus.angle = camera_hooks.local_angle ? camera_hooks.local_angle(view) : player->mo->angle;
		focus.aiming = camera_hooks.local_aiming ? camera_hooks.local_aiming(view) : 0;
	}
	// Once the count reaches 70 either way the view tilts by 45 degrees, which AimAt halves to
	// 22.5; P_MobjFlip turns the sign round for an upside-down zuda.
	if (std::abs(thiscam->lowspeedpan) >= kLowSpeedPanLimit)
	{
		const int32_t sign = (thiscam->lowspeedpan > 0 ? 1 : -1) * P_MobjFlip(player->mo);
		focus.aiming += sign * static_cast<int32_t>(ANGLE_45);
	}
	return focus;
}

// What the view's settings and the moment ask of the camera this tic.
struct Wanted
{
	// A speed of FRACUNIT or more means jumping straight to the target angle. follow is the same
	// value capped at FRACUNIT, the share of the remaining way covered per pass.
	fixed16_t speed;
	int64_t rotation; // degrees
	fixed16_t dist, height;
	bool still;
	fixed16_t follow;
};

Wanted Settings(player_t *player, camera_t *thiscam, int32_t view, int32_t timeover, const usergame_t &game,
	fixed16_t H)
{
	Wanted w{};
	w.speed = cv_cam_speed[view].value;
	w.rotation = cv_cam_rotate[view].value;
	w.dist = FixedMul(cv_cam_dist[view].value, H);
	w.height = FixedMul(cv_cam_height[view].value, H);
	// A see-saw swinging the kart round holds the camera still too.
	w.still = cv_cam_still[view].value || player->seasaw;

	// Only the first case that holds takes effect, so time over beats the intro, and the intro
	// beats looking back. Time over turns the camera by 15 degrees per count past 70: 76 gives 90,
	// and from 82 on it stays at 180.
	const bool attack = camera_hooks.attack_mode && camera_hooks.attack_mode();
	if (timeover)
		w.rotation += std::clamp(15 * player->karthud[khud_TIMEOVERCAM] - 1050, 0, 180);
	else if (leveltime < introtime && !(attack && !game.replay))
	{
		// All three extras shrink to nothing as the intro ends: with 36 tics left the camera is
		// turned by 180 degrees, 108 H farther away and 72 H higher. An attack mode outside a
		// replay skips this swing.
		const int64_t left = introtime - leveltime;
		w.rotation += 5 * left;
		w.dist = static_cast<fixed16_t>(w.dist + 3 * left * H);
		w.height = static_cast<fixed16_t>(w.height + 2 * left * H);
	}
	else if (player->exiting)
		w.still = true;
	else if (player->cmd.buttons & BT_REARVIEW)
	{
		// Full speed makes CameraAngle jump through the half turn instead of easing. The delay of
		// 2 keeps that speed for two passes after the button is let go, so the way back is a cut
		// as well.
		w.rotation += 180;
		w.speed = FRACUNIT;
		lookbackdelay[view] = 2;
	}
	else if (lookbackdelay[view])
	{
		lookbackdelay[view]--;
		w.speed = FRACUNIT;
	}
	else if (player->respawn.state)
		w.speed = 3 * FRACUNIT / 4;
	// thiscam->z is the camera's lower end, and an upside-down zuda has its lift taken downward,
	// so the camera's own height is added to keep the same gap.
	if (player->mo->eflags & MFE_VERTICALFLIP)
		w.height += thiscam->height;
	w.follow = std::min(w.speed, FRACUNIT);
	return w;
}

bool RidingTop(const player_t *player)
{
	return contact_hooks.riding_floating_top && contact_hooks.riding_floating_top(player);
}

// Time over and the intro set the angle outright, even on a reset. After that a reset or a still
// camera keeps its angle, full speed jumps to the target, and lower speeds cover a share of the
// remaining turn.
binangle_t CameraAngle(const player_t *player, const camera_t *thiscam, const Focus &focus, const Wanted &w,
	int32_t timeover, bool reset)
{
	const binangle_t rotation = Degrees(w.rotation);
	if (timeover)
		return player->mo->angle + rotation;
	if (leveltime < introtime)
		return focus.angle + rotation;
	if (reset || w.still || Dead(player))
		return thiscam->angle;
	const binangle_t target = focus.angle + rotation;
	if (w.speed >= FRACUNIT)
		return target;
	return TurnToward(thiscam->angle, target, w.follow);
}

// The distance, shortened by boosts and zooming in toward the zuda at speed.
fixed16_t Distance(const player_t *player, const camera_t *thiscam, fixed16_t dist, fixed16_t follow, fixed16_t H)
{
	const mobj_t *mo = player->mo;
	if (RidingTop(player))
		dist += 40 * mapobjectscale;
	if (player->karthud[khud_BOOSTCAM])
		dist -= FixedMul(static_cast<fixed16_t>(static_cast<int64_t>(dist) * 11 / 16), player->karthud[khud_BOOSTCAM]);
	const bool looping = player->loopstate.radius != 0;
	const fixed16_t speed = looping ? player->speed : FixedHypot(FixedHypot(mo->momx, mo->momy), mo->momz / 16);
	// zoom is the share of the way from the present distance h to dist covered in this pass. Up to
	// a speed of 48 H it is 1, at 60 H it is 3 - 2.5 = 0.5, and follow is its floor, so at speed
	// the distance adjusts more slowly.
	const fixed16_t zoom = std::max(std::min(FRACUNIT, 3 * FRACUNIT - 2 * FixedDiv(speed, 48 * H)), follow);
	const fixed16_t h = FixedHypot(FixedWrapSub(thiscam->x, mo->x), FixedWrapSub(thiscam->y, mo->y));
	return std::max(0, h + FixedMul(dist - h, zoom));
}

// Leans the camera with the slope the zuda stands on, only ever downhill.
void LeanWithSlope(const mobj_t *mo, camera_t *thiscam, fixed16_t follow)
{
	binangle_t wanted = 0;
	if (const pslope_t *slope = mo->standingslope)
	{
		// The cosine scales the slope's angle by how directly the camera faces along it, down to
		// zero when looking across. An uphill lean becomes 0, so the pitch then eases back to
		// level.
		const int32_t lean = FixedMul(Cos(thiscam->angle - slope->xydirection), static_cast<int32_t>(slope->zangle));
		const bool down = (mo->eflags & MFE_VERTICALFLIP) ? lean > 0 : lean < 0;
		wanted = down ? static_cast<binangle_t>(lean) : 0;
	}
	thiscam->pitch = TurnToward(thiscam->pitch, wanted, follow / 4);
}

// A drift swings the camera out sideways, farther as the drift charges up to
// its first spark stage: at most a fifth of the distance.
void PanWithDrift(const player_t *player, camera_t *thiscam, fixed16_t dist, fixed16_t follow)
{
	// Without a spark value the pan eases back to 0, which also avoids a division by zero. With a
	// spark of 100, a charge of 50 and a distance of 500, most is 100 and the wanted pan is 50.
	const int32_t spark = camera_hooks.drift_spark_value ? camera_hooks.drift_spark_value(player) : 0;
	fixed16_t wanted = 0;
	if (spark > 0 && player->drift != 0)
	{
		const int64_t charge = std::clamp<int64_t>(player->driftcharge, 0, spark);
		const fixed16_t most = dist / 5;
		wanted = static_cast<fixed16_t>(std::min<int64_t>(charge * most / spark, most));
		if (player->drift < 0)
			wanted = -wanted;
	}
	thiscam->pan = FixedWrapAdd(thiscam->pan, FixedMul(FixedWrapSub(wanted, thiscam->pan), follow / 4));
}

void SetMomentum(const player_t *player, camera_t *thiscam, const vector3_t &to, const Wanted &w, int32_t timeover)
{
	const fixed16_t dx = FixedWrapSub(to.x, thiscam->x), dy = FixedWrapSub(to.y, thiscam->y),
					dz = FixedWrapSub(to.z, thiscam->z);
	if (timeover == 1)
	{
		thiscam->momx = FixedMul(32 * player->mo->scale, Cos(player->mo->angle));
		thiscam->momy = FixedMul(32 * player->mo->scale, Sin(player->mo->angle));
		thiscam->momz = 0;
	}
	else if (timeover == 2 || player->exiting)
		thiscam->momx = thiscam->momy = thiscam->momz = 0;
	else if (leveltime < introtime)
	{
		thiscam->momx = FixedMul(dx, w.follow);
		thiscam->momy = FixedMul(dy, w.follow);
		thiscam->momz = FixedMul(dz, w.follow);
	}
	else
	{
		// The whole offset is stored, since the angle and distance behind it were eased already;
		// scaling by follow again would make the camera lag twice.
		thiscam->momx = dx;
		thiscam->momy = dy;
		// 39321 / 65536 is 0.6: the height catches up by between 0.6 and all of follow, depending
		// on khud_AIRCAM, so the camera trails the zuda vertically.
		const fixed16_t air = Easing_Linear(player->karthud[khud_AIRCAM], FixedMul(w.follow, 39321), w.follow);
		thiscam->momz = FixedMul(dz, air);
	}
}

// The pitch from the wanted spot up or down to the zuda's top.
binangle_t AimAt(const player_t *player, const camera_t *thiscam, fixed16_t z, fixed16_t dist, const Focus &focus,
	const Wanted &w, int32_t timeover)
{
	const mobj_t *mo = player->mo;
	const bool flipped = mo->eflags & MFE_VERTICALFLIP;
	const fixed16_t focusz = flipped ? mo->z : mo->z + mo->height;
	binangle_t aim = R_PointToAngle2(0, flipped ? z + thiscam->height : z, dist, focusz);
	const int32_t pitch = static_cast<int32_t>(thiscam->pitch), signedaim = static_cast<int32_t>(aim);
	const bool looksdown = flipped ? pitch > 0 : pitch < 0;
	const bool aimsbeyond = flipped ? signedaim < pitch : signedaim > pitch;
	// While leaning downhill, an aim that rises above the lean goes only halfway from it: a pitch
	// of -20 degrees and an aim of 10 give -5.
	if (looksdown && aimsbeyond)
		aim = static_cast<binangle_t>(pitch + (signedaim - pitch) / 2);
	if (!Dead(player))
		aim += static_cast<binangle_t>(focus.aiming / 2);
	if (timeover || w.still)
		return aim;
	int32_t clipped = static_cast<int32_t>(aim);
	if (camera_hooks.clip_aiming)
		camera_hooks.clip_aiming(&clipped);
	if (w.speed < FRACUNIT)
		return TurnToward(thiscam->aiming, static_cast<binangle_t>(clipped), 5 * w.follow / 16);
	return static_cast<binangle_t>(clipped);
}

void KeepAimOfTheDead(const player_t *player, camera_t *thiscam, bool reset)
{
	if (reset || !Dead(player))
		return;
	thiscam->momz = 0;
	if (player->spectator)
	{
		thiscam->aiming = 0;
		return;
	}
	const int32_t aim = static_cast<int32_t>(thiscam->aiming), limit = static_cast<int32_t>(ANGLE_22h);
	if (player->mo->eflags & MFE_VERTICALFLIP)
		thiscam->aiming = static_cast<binangle_t>(std::min(aim, limit));
	else
		thiscam->aiming = static_cast<binangle_t>(std::max(aim, -limit));
}

void SaveForInterpolation(camera_t *thiscam)
{
	thiscam->old_x = thiscam->x;
	thiscam->old_y = thiscam->y;
	thiscam->old_z = thiscam->z;
	thiscam->old_angle = thiscam->angle;
	thiscam->old_aiming = thiscam->aiming;
}

// The chase camera's look counter: a throw direction held while nearly
// stopped tilts the view after 70 tics.
void CountLowSpeedPan(const player_t *player, camera_t *thiscam)
{
	const int32_t dir = player->cmd.throwdir;
	if (!player->mo || dir == 0)
	{
		thiscam->lowspeedpan = 0;
		return;
	}
	// Letting go clears the count at once. Driving faster only freezes it, so a tilt reached while
	// standing stays until the direction is released.
	if (player->speed < 6 * player->mo->scale && std::abs(thiscam->lowspeedpan) < kLowSpeedPanLimit)
		thiscam->lowspeedpan = static_cast<int8_t>(thiscam->lowspeedpan + (dir > 0 ? 1 : -1));
}
} // namespace

// Runs one pass and returns true when a caller repeating it can stop: the camera sits on the
// wanted spot with an unchanged aim, or an early exit left nothing to work out. With reset set the
// chase check is skipped, which would otherwise call P_ResetCamera from inside its own loop.
bool P_MoveChaseCamera(player_t *player, camera_t *thiscam, bool reset)
{
	SaveForInterpolation(thiscam);
	mobj_t *mo = player->mo;
	if (!mo || !thiscam->subsector || !thiscam->subsector->sector)
		return true;
	const int32_t view = ViewOf(thiscam);
	if ((thiscam->freecam || player->spectator) && !EndCamera())
	{
		P_DemoCameraMovement(thiscam, static_cast<uint8_t>(view));
		return true;
	}
	if (Paused())
		return true;
	if (EndCamera())
	{
		if (camera_hooks.move_end_camera)
			camera_hooks.move_end_camera(thiscam);
		return true;
	}
	const fixed16_t H = SizeFactor(mo);
	if (P_MobjIsFrozen(mo) || Dead(player))
	{
		if (thiscam->chase)
			P_CalcChasePostImg(player, thiscam);
		return true;
	}
	const usergame_t game = Game();
	const int32_t timeover = TimeOverMode(player, game);
	if (!Dead(player) && !player->exiting && leveltime >= introtime)
	{
		if (player->spectator || !cv_chasecam[view].value)
			return true;
	}
	if (!reset && !thiscam->chase)
	{
		const int64_t intro = leveltime < introtime ? introtime - leveltime : 0;
		const binangle_t local = camera_hooks.local_angle ? camera_hooks.local_angle(view) : mo->angle;
		thiscam->angle = local + Degrees(cv_cam_rotate[view].value + 5 * intro);
		P_ResetCamera(player, thiscam);
		return true;
	}

	thiscam->radius = 20 * H;
	thiscam->height = 16 * H;
	const Focus focus = FocusOf(player, thiscam, view, game);
	if (P_CameraThinker(player, thiscam, reset))
		return true;

	Wanted w = Settings(player, thiscam, view, timeover, game, H);
	const bool wasactive = lookbackactive[view];
	lookbackactive[view] = lookbackdelay[view] == 2;
	thiscam->angle = CameraAngle(player, thiscam, focus, w, timeover, reset);

	fixed16_t dist = Distance(player, thiscam, w.dist, w.follow, H);
	LeanWithSlope(mo, thiscam, w.follow);
	// On a downhill lean rise is negative for an upright zuda. With dist 160 and a pitch of -30
	// degrees it is -80, and the lift below then uses 80 in place of a wanted height of 40.
	const fixed16_t rise = FixedMul(dist, Sin(thiscam->pitch));

	vector3_t to{FixedWrapSub(mo->x, FixedMul(dist, Cos(thiscam->angle))),
		FixedWrapSub(mo->y, FixedMul(dist, Sin(thiscam->angle))), 0};
	if (!reset && !w.still && !Dead(player) && !player->loopstate.radius)
		PanWithDrift(player, thiscam, dist, w.follow);
	const binangle_t side = thiscam->angle + ANGLE_90;
	to.x = FixedWrapAdd(to.x, FixedMul(thiscam->pan, Cos(side)));
	to.y = FixedWrapAdd(to.y, FixedMul(thiscam->pan, Sin(side)));

	const fixed16_t lift = 32 * mo->scale + std::max(w.height + (RidingTop(player) ? 40 * mapobjectscale : 0), -rise);
	if (mo->eflags & MFE_VERTICALFLIP)
		to.z = mo->z + mo->height - lift;
	else
		to.z = mo->z + lift;

	if (!reset && !w.still && !Paused())
	{
		const fixed16_t ahead = 64 * H;
		const fixed16_t lookx = FixedWrapAdd(mo->x,
			FixedMul(ahead, Cos(thiscam->angle)) + FixedMul(thiscam->pan, Cos(side)));
		const fixed16_t looky = FixedWrapAdd(mo->y,
			FixedMul(ahead, Sin(thiscam->angle)) + FixedMul(thiscam->pan, Sin(side)));
		thiscam->angle = R_PointToAngle2(to.x, to.y, lookx, looky);
	}
	SetMomentum(player, thiscam, to, w, timeover);

	const binangle_t aim = AimAt(player, thiscam, to.z, dist, focus, w, timeover);
	const bool aimsettled = aim == thiscam->aiming;
	thiscam->aiming = aim;
	KeepAimOfTheDead(player, thiscam, reset);

	// Starting or ending a look back runs a second pass with reset set, so the camera is placed
	// for the new direction within the same tic. The flag is already updated, so the inner pass
	// sees no change and the recursion ends there.
	if (lookbackactive[view] != wasactive)
	{
		P_MoveChaseCamera(player, thiscam, true);
		levelinterp_hooks.reset_view(static_cast<uint8_t>(view + 1));
	}
	thiscam->centerfloorz = mo->floorz;
	thiscam->centerceilingz = mo->ceilingz;
	return to.x == thiscam->x && to.y == thiscam->y && to.z == thiscam->z && aimsettled;
}

void P_ForgetCameraSubsectors()
{
	for (camera_t &cam : camera)
		cam.subsector = nullptr;
}

void P_ResetCamera(player_t *player, camera_t *thiscam)
{
	mobj_t *mo = player->mo;
	if (EndCamera() || thiscam->freecam || !mo || (thiscam->chase && mo->health <= 0))
		return;
	thiscam->chase = !player->spectator;
	// The incoming angle decides on which side the camera starts, one radius from the zuda's
	// centre; only afterwards is it replaced by the zuda's own angle.
	thiscam->x = FixedWrapSub(mo->x, FixedMul(mo->radius, Cos(thiscam->angle)));
	thiscam->y = FixedWrapSub(mo->y, FixedMul(mo->radius, Sin(thiscam->angle)));
	const fixed16_t up = static_cast<fixed16_t>(static_cast<int64_t>(mo->height) * 41 / 48);
	if (mo->eflags & MFE_VERTICALFLIP)
		thiscam->z = mo->z + mo->height - up - 16 * FRACUNIT;
	else
		thiscam->z = mo->z + up;
	thiscam->floorz = mo->floorz;
	thiscam->angle = mo->angle;
	thiscam->aiming = 0;
	thiscam->subsector = R_PointInSubsector(thiscam->x, thiscam->y);
	thiscam->radius = 20 * FRACUNIT;
	thiscam->height = 16 * FRACUNIT;
	// A pass leaves its momentum for the next one, so reaching the spot takes several; the limit
	// ends the loop for a camera that does not settle.
	for (int32_t tries = 0; tries < kResetTries; tries++)
		if (P_MoveChaseCamera(player, thiscam, true))
			break;
}

void P_RunChaseCameras()
{
	const int32_t views = user_hooks.views ? std::clamp(user_hooks.views(), 1, NUMLOCALVIEWS) : 1;
	for (int32_t view = 0; view < views; view++)
	{
		camera_t *thiscam = &camera[view];
		// Nothing in this loop sets chase, so a view is not followed until P_ResetCamera has
		// turned it on; that holds for its free camera too.
		if (!thiscam->chase)
			continue;
		const int32_t shown = user_hooks.view_player ? user_hooks.view_player(view) : view;
		if (shown < 0 || shown >= MAXPLAYERS)
			continue;
		player_t *player = &players[shown];
		CountLowSpeedPan(player, thiscam);
		P_MoveChaseCamera(player, thiscam, false);
	}
}

namespace
{
// The free camera's vertical step: 32 units times the speed setting, or
// divided by it for settings below -1.
fixed16_t FreeCameraStep()
{
	const int32_t speed = cv_freecam_speed.value;
	const fixed16_t step = 32 * mapobjectscale;
	return speed < -1 ? step / -speed : step * speed;
}

// Turns the camera to the first shown player and aims 128 units above its feet.
void FaceFirstPlayer(camera_t *thiscam)
{
	const int32_t shown = user_hooks.view_player ? user_hooks.view_player(0) : 0;
	if (shown < 0 || shown >= MAXPLAYERS || !players[shown].mo)
		return;
	const mobj_t *mo = players[shown].mo;
	thiscam->angle = R_PointToAngle2(thiscam->x, thiscam->y, mo->x, mo->y);
	const fixed16_t dist = FixedHypot(FixedWrapSub(mo->x, thiscam->x), FixedWrapSub(mo->y, thiscam->y));
	const fixed16_t targetz = mo->z + P_MobjFlip(mo) * 128 * mo->scale;
	thiscam->aiming = R_PointToAngle2(0, thiscam->z, dist, targetz);
	thiscam->freecamlevel = false;
}

// Brings the aiming back toward level by a step that shrinks near it.
void LevelAiming(camera_t *thiscam)
{
	const int32_t aim = static_cast<int32_t>(thiscam->aiming);
	// The step is 2.8125 degrees at level and half that at a pitch of 60 degrees. An aim closer
	// than one step goes to exactly 0, so it cannot swing back and forth across level.
	const int32_t step = FixedMul(0x2000000, Cos(thiscam->aiming));
	if (std::abs(static_cast<int64_t>(aim)) < step)
	{
		thiscam->aiming = 0;
		thiscam->freecamlevel = false;
	}
	else
		thiscam->aiming = static_cast<binangle_t>(aim > 0 ? aim - step : aim + step);
}
} // namespace

void P_DemoCameraMovement(camera_t *thiscam, uint8_t view)
{
	const ticcmd_t *cmd = D_LocalTiccmd(view);
	if (!cmd)
		return;
	if (cmd->aiming)
	{
		thiscam->aiming += static_cast<binangle_t>(cmd->aiming) << 16;
		thiscam->freecamlevel = false;
	}
	const binangle_t turn = static_cast<binangle_t>(cmd->turning) << 16;
	thiscam->angle += Game().encore ? 0u - turn : turn;

	const bool accelerate = cmd->buttons & BT_ACCELERATE, brake = cmd->buttons & BT_BRAKE;
	bool movedup = false;
	// After switching on, freecamdelay starts at 2 and falls only while accelerate and drift are
	// both up, so a button still held from before does not move the camera. Accelerate and brake
	// together cancel out.
	if (thiscam->freecamdelay == 0 && cv_freecam_speed.value != 0)
	{
		if (accelerate != brake)
		{
			thiscam->z = FixedWrapAdd(thiscam->z, accelerate ? FreeCameraStep() : -FreeCameraStep());
			movedup = true;
		}
	}
	else if (!(cmd->buttons & (BT_ACCELERATE | BT_DRIFT)) && thiscam->freecamdelay)
		thiscam->freecamdelay--;

	if (thiscam->freecam && (cmd->buttons & BT_RESPAWNPRESS))
		FaceFirstPlayer(thiscam);
	else if ((thiscam->freecamlevel && (cmd->forwardmove || movedup)) ||
		((cmd->buttons & BT_DRIFT) && thiscam->freecamdelay == 0))
		LevelAiming(thiscam);

	int32_t aim = static_cast<int32_t>(thiscam->aiming);
	if (camera_hooks.clip_aiming)
		camera_hooks.clip_aiming(&aim);
	thiscam->aiming = static_cast<binangle_t>(aim);

	thiscam->momx = thiscam->momy = thiscam->momz = 0;
	if (cmd->forwardmove)
	{
		// The magnitude of the setting counts, at least 1, so moving forward works at a setting of
		// 0 too: forwardmove 50 at -3 gives 150 times mapobjectscale.
		const fixed16_t move = static_cast<fixed16_t>(static_cast<int64_t>(cmd->forwardmove) * mapobjectscale *
			std::max<int32_t>(1, std::abs(cv_freecam_speed.value)));
		thiscam->x = FixedWrapAdd(thiscam->x, FixedMul(move, Cos(thiscam->angle)));
		thiscam->y = FixedWrapAdd(thiscam->y, FixedMul(move, Sin(thiscam->angle)));
		if (!thiscam->freecamlevel)
			thiscam->z = FixedWrapAdd(thiscam->z, FixedMul(move, Sin(thiscam->aiming)));
	}
	thiscam->subsector = R_PointInSubsector(thiscam->x, thiscam->y);
}

void P_ToggleDemoCamera(uint8_t view)
{
	if (view >= NUMLOCALVIEWS)
		return;
	camera_t &cam = camera[view];
	cam.freecam = !cam.freecam;
	if (cam.freecam)
	{
		cam.freecamdelay = 2;
		cam.freecamlevel = true;
	}
}

void P_ResetChaseCameraState()
{
	// Cleared so that the next pass does not take an old look back for a change and run a second,
	// resetting pass.
	std::fill(std::begin(lookbackdelay), std::end(lookbackdelay), 0);
	std::fill(std::begin(lookbackactive), std::end(lookbackactive), false);
	P_ResetPostImages();
}
