// The Vaveda Vud: a spinning top the zuda rides, with six sparks around it
// and an arrow over the rider that only the rider sees. Ridden, it floats a
// quarter of its height under the kart; held down, it sinks into a grind that
// throws drift sparks. Thrown, it wobbles forward until it breaks.
//
// Top fields: tracer the rider, extravalue1 0 ridden / 1 thrown, lastlook the
// float height, extravalue2 the sound of the last tic, movecount the tic the
// grind sound started, cusval set until the first grind on the ground, cvmem
// tics ridden, movefactor the launch speed, movedir the wobble phase,
// reactiontime the tics before the wobble, threshold the thrower's grace.
#include <algorithm>

#include "info/info.h"
#include "info/sfx_numbers.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_round.h"
#include "kart/k_zuda_trails.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"

namespace
{

using behave::Cos;
using behave::Gone;
using behave::Sin;

constexpr uint16_t kRobin = 66;
constexpr int32_t kSparks = 6;
constexpr int32_t kGrindSoundPeriod = 28;
// A rider counts as needing help for at least this many ridden tics, even after an early first
// grind.
constexpr int32_t kHelpTics = 105;
constexpr int32_t kThrownGrace = 20;
constexpr randclass_t kShakeStream = 3;
constexpr binangle_t kMaxTilt = ANGLE_22h;

enum topmode_t : int32_t
{
	TOP_RIDDEN = 0,
	TOP_THROWN = 1,
};

fixed16_t FullFloat(const mobj_t *top)
{
	// Upper end of lastlook. Sink and Rise move it by a sixteenth of the height, so the full trip
	// takes about four tics: a top 64 units high goes 16, 12, 8, 4, 0.
	return top->height / 4;
}

bool Sunk(const mobj_t *top)
{
	// Both tests matter: a top held down in mid-air can reach zero float, but it throws no sparks
	// and makes no grind sound until it touches the ground.
	return top->lastlook <= 0 && P_IsObjectOnGround(top);
}

player_t *RiderPlayer(const mobj_t *top)
{
	return !Gone(top->tracer) ? top->tracer->player : nullptr;
}

bool HoldingDown(const mobj_t *top)
{
	const player_t *player = RiderPlayer(top);
	// A thrown top fails the first test whatever its tracer points at, so Float always sends it to
	// Rise. A true result also means that RiderPlayer is not null, which Tilt relies on.
	return top->extravalue1 == TOP_RIDDEN && player && K_IsHoldingDownTop(player);
}

bool Playing(const mobj_t *mo, int32_t sfx)
{
	return behave_hooks.sound_playing && behave_hooks.sound_playing(mo, sfx);
}

// A drift spark thrown out behind the rider, bigger the more the grind has charged.
void GrindSpark(mobj_t *top)
{
	mobj_t *rider = top->tracer;
	if (Gone(rider))
		return;
	const binangle_t angle = K_MomentumAngleReal(rider);
	// The same backward vector is used twice, as the spawn offset and as the spark's momentum: it
	// appears 20 scaled units behind the rider's movement and leaves at that distance per tic.
	const fixed16_t back = -20 * top->scale;
	const fixed16_t dx = FixedMul(back, Cos(angle)), dy = FixedMul(back, Sin(angle));
	mobj_t *spark = P_SpawnMobjFromMobjUnscaled(rider, dx, dy, 0, MT_DRIFTSPARK);
	if (Gone(spark))
		return;
	P_SetMobjState(spark, S_DRIFTSPARK_A1);
	if (Gone(spark))
		return;
	spark->momx = dx;
	spark->momy = dy;
	spark->angle = angle;
	spark->color = kRobin;
	if (const player_t *player = rider->player)
	{
		// Half size with no charge, then one full size more per 35 tics held: 35 gives 1.5 and 70
		// gives 2.5.
		const fixed16_t grow = FRACUNIT / 2 + player->topdriftheld * FRACUNIT / 35;
		P_SetScale(spark, FixedMul(spark->scale, grow));
		spark->destscale = spark->scale;
	}
}

// Sinks toward the grind while held down; the grind sound starts with it and repeats every 28 tics from there.
int32_t Sink(mobj_t *top)
{
	const fixed16_t full = FullFloat(top);
	// Only a descent that starts at full height sets the sinking state, so it isn't restarted on
	// each tic of the way down.
	if (top->lastlook == full)
		P_SetMobjState(top, S_GARDENTOP_SINKING1);
	if (Gone(top))
		return 0;
	if (!Sunk(top))
	{
		// The clamp stops at exactly zero, the value Rise tests for. Returning 0 here also marks
		// the grind sound as not running, so the next contact with the ground starts it afresh.
		top->lastlook = std::max(0, top->lastlook - top->height / 16);
		return 0;
	}
	top->cusval = 0;
	GrindSpark(top);
	// extravalue2 still holds the previous tic's result, because Float stores the new one only
	// after this returns. A different value means the grind has just begun, and movecount becomes
	// the base for the repeats: begun at tic 100, it sounds again at 128 and 156.
	if (top->extravalue2 != sfx_v3u79)
	{
		top->movecount = static_cast<int32_t>(leveltime);
		behave::Sound(top, sfx_v3u79);
	}
	else if ((static_cast<int32_t>(leveltime) - top->movecount) % kGrindSoundPeriod == 0)
		behave::Sound(top, sfx_v3u79);
	return sfx_v3u79;
}

// Rises back to its float height; once there, its hum keeps playing.
int32_t Rise(mobj_t *top)
{
	const fixed16_t full = FullFloat(top);
	// Runs once per climb, since the step below lifts lastlook off zero in the same tic. A freshly
	// deployed top also starts at zero and passes through here unless it is held down at once.
	if (top->lastlook == 0)
	{
		P_SetMobjState(top, S_GARDENTOP_FLOATING);
		if (Gone(top))
			return 0;
		K_ZudaStopSound(top, "sfx_v3u79");
		behave::Sound(top, sfx_s3ka0);
	}
	if (top->lastlook < full)
	{
		top->lastlook = std::min(full, top->lastlook + top->height / 16);
		return 0;
	}
	if (!Playing(top, sfx_v3u7d))
		behave::Sound(top, sfx_v3u7d);
	return sfx_v3u7d;
}

void Float(mobj_t *top)
{
	const int32_t sound = HoldingDown(top) ? Sink(top) : Rise(top);
	// Sink and Rise both change states, which can remove the top, so nothing may be written to it
	// before this check.
	if (Gone(top))
		return;
	// Only the drawn height moves; the top's real z stays level with the rider. The flip sign
	// turns the offset over under reversed gravity.
	top->sprzoff = top->lastlook * P_MobjFlip(top);
	top->extravalue2 = sound;
}

// The thrown top leaves a trail of itself and wobbles from side to side around its facing.
void ThrownThink(mobj_t *top)
{
	if (mobj_t *ghost = P_SpawnGhostMobj(top))
		ghost->colorized = true;
	const binangle_t facing = top->angle;
	const binangle_t heading = K_MomentumAngleReal(top);
	// When the movement points more than a quarter turn away from the facing, as after a bounce,
	// the top turns to follow it instead of being thrust back the way it came.
	if (AngleDelta(facing, heading) > ANGLE_90)
		top->angle = heading;
	binangle_t side = facing;
	if (top->reactiontime > 0)
		top->reactiontime--;
	else
	{
		const binangle_t phase = static_cast<binangle_t>(top->movedir);
		// Read as a signed angle, movedir runs from 0 up to 180 degrees and then from -180 back to
		// 0, so its size rises and falls evenly. Less 90 degrees, the side direction sweeps from
		// -90 to +90 and back: phase 0 gives -90, phase 90 gives 0, phase 180 gives +90.
		const binangle_t swing = top->movedir < 0 ? 0u - phase : phase; // |movedir|, also for the half turn
		side = facing + swing - ANGLE_90;
	}
	// Speed is split between the facing and the side direction. Where the two agree the top moves
	// at the full movefactor; at 90 degrees apart the sum is only about 0.71 of it.
	const fixed16_t half = top->movefactor / 2;
	top->momx = FixedMul(half, Cos(top->angle)) + FixedMul(half, Cos(side));
	top->momy = FixedMul(half, Sin(top->angle)) + FixedMul(half, Sin(side));
	// The phase also advances while reactiontime counts down, so the wobble can begin partway
	// through its swing. The addition is done unsigned because it wraps past the half turn.
	top->movedir = static_cast<int32_t>(static_cast<binangle_t>(top->movedir) + ANG10);
	behave::CountDown(top->threshold);
}

void Tilt(mobj_t *top)
{
	const int32_t tilt = static_cast<int32_t>(top->rollangle);
	int32_t next;
	if (HoldingDown(top))
	{
		// The whole-number division ignores steering below 200 either way. A value of 800 gives 4
		// steps of a quarter degree, so one degree per tic.
		const int32_t steer = RiderPlayer(top)->steering / 200;
		next = tilt + steer * static_cast<int32_t>(ANG1 / 4) * P_MobjFlip(top);
		next = std::clamp(next, -static_cast<int32_t>(kMaxTilt), static_cast<int32_t>(kMaxTilt));
	}
	else if (std::abs(tilt) <= static_cast<int32_t>(ANG2))
		next = 0;
	else
		next = tilt > 0 ? tilt - static_cast<int32_t>(ANG2) : tilt + static_cast<int32_t>(ANG2);
	top->rollangle = static_cast<binangle_t>(next);
}

// It shakes while its rider leads too close to the pack and rattles while the rider tumbles.
void Shake(mobj_t *top)
{
	const player_t *player = RiderPlayer(top);
	top->spritexoffset = player && player->topgrace ? P_LerpFlip(32 * FRACUNIT, 1) : 0;
	if (player && player->tumblebounces)
	{
		// An unset scale of 0 would make the division below fail, so it counts as full size.
		// Dividing by the scale cancels the sprite's stretch: at half scale the 48 units become
		// 96.
		const fixed16_t yscale = top->spriteyscale ? top->spriteyscale : FRACUNIT;
		top->spriteyoffset = FixedDiv(P_RandomRange(kShakeStream, -1, 1) * 48 * FRACUNIT, yscale);
		top->sprxoff = P_RandomRange(kShakeStream, -1, 1) * 24 * top->scale;
		top->spryoff = P_RandomRange(kShakeStream, -1, 1) * 24 * top->scale;
		return;
	}
	top->spriteyoffset = top->sprxoff = top->spryoff = 0;
}

void Follow(mobj_t *top, mobj_t *rider)
{
	// Must come before the flag test below, which reads the top's own eflags after they have been
	// matched to the rider.
	K_FlipFromObject(top, rider);
	const bool flipped = top->eflags & MFE_VERTICALFLIP;
	// Upside down, the upper edges are lined up instead of the lower ones: a rider at z 100 and 48
	// high with a top 32 high puts the top at 116.
	const fixed16_t z = flipped ? rider->z + rider->height - top->height : rider->z;
	P_MoveOrigin(top, rider->x, rider->y, z);
	if (Gone(top))
		return;
	top->angle = rider->angle;
	K_GenericExtraFlagsNoZAdjust(top, rider);
	top->momx = top->momy = 0;
	// Falling speed is copied, but speed away from the rider's floor is dropped.
	top->momz = rider->momz * P_MobjFlip(rider) > 0 ? 0 : rider->momz;
	top->cvmem++;
	top->pitch = rider->pitch;
	top->roll = rider->roll;
}

// The rider lost the top when the shield changed or the zuda holds something else.
bool StillRidden(const mobj_t *top, const mobj_t *rider)
{
	return rider->player && rider->player->curshield == KSHIELD_TOP && rider->hnext == top;
}

void RiddenThink(mobj_t *top)
{
	mobj_t *rider = top->tracer;
	if (Gone(rider))
		return;
	if (!StillRidden(top, rider))
	{
		P_RemoveMobj(top);
		return;
	}
	Float(top);
	if (Gone(top))
		return;
	Tilt(top);
	Shake(top);
	Follow(top, rider);
}

mobj_t *Follower(mobj_t *top, mobjtype_t type)
{
	mobj_t *mo = P_SpawnMobjFromMobj(top, 0, 0, 0, type);
	if (Gone(mo))
		return nullptr;
	P_SetTarget2(&mo->target, top);
	return mo;
}

void SpawnFollowers(mobj_t *top)
{
	for (int32_t i = 0; i < kSparks; i++)
	{
		mobj_t *spark = Follower(top, MT_GARDENTOPSPARK);
		if (!spark)
			continue;
		// Offsets of 180 degrees and more become negative in this signed field; the spark's think
		// casts them back to an unsigned angle.
		spark->movedir = static_cast<int32_t>(i * ANG60);
		spark->color = kRobin;
		spark->spriteyscale = 3 * FRACUNIT / 4;
	}
	if (mobj_t *arrow = Follower(top, MT_GARDENTOPARROW))
	{
		P_SetScale(arrow, 3 * arrow->scale / 4);
		arrow->destscale = arrow->scale;
	}
}

mobj_t *Throw(player_t *player)
{
	mobj_t *thrown = nullptr;
	if (mobj_t *top = K_GetGardenTop(player))
	{
		// Both values are read before the throw, because the ridden top is not touched again once
		// the item list has been updated.
		const fixed16_t height = top->height;
		const int32_t floated = top->lastlook;
		thrown = K_ThrowZudaItem(player, true, ZITEM_GARDENTOP, 1, 0, 0);
		K_UpdateHnextList(player, true);
		if (thrown && !Gone(thrown))
		{
			thrown->extravalue1 = TOP_THROWN;
			thrown->extravalue2 = 0;
			thrown->cusval = 0;
			thrown->lastlook = floated;
			thrown->movedir = 0;
			thrown->threshold = kThrownGrace;
			// The thrown top has to collide with other objects, so the no-clip flag is cleared.
			thrown->flags &= ~MF_NOCLIPTHING;
		}
		else
			thrown = nullptr;
		if (!Gone(player->mo))
			player->mo->z += height * P_MobjFlip(player->mo);
	}
	// From here on everything runs even if no top was found, so the item is spent and the shield
	// cleared in either case. The radius is worked out last, after curshield has changed.
	if (player->itemamount > 0)
		player->itemamount--;
	if (player->itemamount <= 0)
		player->itemtype = KITEM_NONE;
	player->curshield = KSHIELD_NONE;
	if (!Gone(player->mo))
		player->mo->radius = K_DefaultPlayerRadius(player);
	return thrown;
}

} // namespace

bool Obj_GardenTopRiddenBy(const mobj_t *top, const mobj_t *zuda)
{
	return top->type == MT_GARDENTOP && top->extravalue1 == TOP_RIDDEN && top->tracer == zuda && StillRidden(top, zuda);
}

void Obj_GardenTopDeploy(mobj_t *zuda)
{
	if (Gone(zuda))
		return;
	mobj_t *top = P_SpawnMobjFromMobj(zuda, 0, 0, 0, MT_GARDENTOP);
	if (Gone(top))
		return;
	top->lastlook = top->movedir = 0;
	top->extravalue1 = TOP_RIDDEN;
	top->extravalue2 = 0;
	top->cusval = 1;
	top->cvmem = 0;
	top->flags |= MF_NOCLIPHEIGHT;
	top->shadowscale = 0;
	P_SetTarget2(&top->tracer, zuda);
	// StillRidden tests this link together with curshield, so both must be in place before the top
	// first thinks, or it removes itself.
	P_SetTarget2(&zuda->hnext, top);
	if (player_t *player = zuda->player)
	{
		player->curshield = KSHIELD_TOP;
		zuda->radius = K_DefaultPlayerRadius(player);
		K_SetItemOut(player);
		P_SetScale(top, K_ItemScaleForPlayer(player));
		top->destscale = top->scale;
		K_UnsetItemOut(player);
	}
	// Comes after the scaling, since the followers take their scale from the top when they spawn.
	SpawnFollowers(top);
}

void Obj_GardenTopThrow(player_t *player)
{
	if (player)
		Throw(player);
}

void Obj_GardenTopDestroy(player_t *player)
{
	if (!player)
		return;
	// Breaking a top goes through the same steps as throwing it, so the rider is raised and loses
	// the item in the same way.
	if (mobj_t *top = Throw(player))
		P_KillMobj(top, nullptr, nullptr, 0);
}

void Obj_GardenTopThink(mobj_t *top)
{
	if (top->extravalue1 == TOP_THROWN)
	{
		Float(top);
		if (!Gone(top))
			ThrownThink(top);
		return;
	}
	RiddenThink(top);
}

void Obj_GardenTopSparkThink(mobj_t *spark)
{
	mobj_t *top = spark->target;
	if (Gone(top))
	{
		P_RemoveMobj(spark);
		return;
	}
	const binangle_t angle = top->angle + static_cast<binangle_t>(spark->movedir);
	const bool flipped = top->eflags & MFE_VERTICALFLIP;
	const fixed16_t z = flipped ? top->z + top->height - spark->height : top->z;
	const fixed16_t reach = spark->scale;
	P_MoveOrigin(spark, top->x + FixedMul(reach, Cos(angle)), top->y + FixedMul(reach, Sin(angle)), z);
	if (Gone(spark))
		return;
	spark->angle = angle;
	if (const player_t *player = RiderPlayer(top))
	{
		const fixed16_t top_speed = K_GetZudaSpeed(player, false, false);
		// Gives half of the top's scale at rest, the whole at top speed and 1.5 times at double
		// that. A top speed of zero counts as rest and avoids the division.
		const fixed16_t share = top_speed > 0 ? FixedDiv(player->speed, 2 * top_speed) : 0;
		P_SetScale(spark, FixedMul(top->scale, FRACUNIT / 2 + share));
	}
	// Toggling the flag each tic makes the sparks flicker while the top grinds; otherwise they
	// stay hidden.
	if (Sunk(top))
		spark->renderflags ^= RF_DONTDRAW;
	else
		spark->renderflags |= RF_DONTDRAW;
}

void Obj_GardenTopArrowThink(mobj_t *arrow)
{
	mobj_t *top = arrow->target;
	if (Gone(top) || Gone(top->tracer))
	{
		P_RemoveMobj(arrow);
		return;
	}
	const mobj_t *rider = top->tracer;
	const int32_t flip = P_MobjFlip(top);
	arrow->sprzoff = top->sprzoff + (rider->height + top->height + 3 * arrow->height / 4) * flip;
	P_MoveOrigin(arrow, top->x, top->y, top->z);
	if (Gone(arrow))
		return;
	arrow->angle = rider->angle + ANGLE_180;
	// Starts from the bits that hide the arrow in every view and takes out the rider's own.
	// Without a player it stays hidden from all.
	const uint32_t shown = rider->player ? ZUDA_DONTDRAW & ~K_GetPlayerDontDrawFlag(rider->player) : ZUDA_DONTDRAW;
	arrow->renderflags = (arrow->renderflags & ~ZUDA_DONTDRAW) | shown;
}

bool Obj_GardenTopPlayerIsGrinding(const player_t *player)
{
	const mobj_t *top = player ? K_GetGardenTop(player) : nullptr;
	return top && Sunk(top);
}

bool Obj_GardenTopPlayerNeedsHelp(const mobj_t *top)
{
	if (Gone(top) || top->extravalue1 == TOP_THROWN)
		return false;
	// Help ends only when both conditions are met: a first grind on the ground and 105 ridden
	// tics.
	return top->cusval || top->cvmem < kHelpTics;
}
