// Loop orbits: a player carried round a vertical loop of track, trading
// speed against gravity, until it leaves at the far end or falls off.
#include <cstdint>
#include <cstdlib>

#include "math/m_fixed.h"
#include "math/tables.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"

namespace
{
constexpr fixed16_t twopi = 0x64879;

fixed16_t Sine(binangle_t a)
{
	return finesine[a >> ANGLETOFINESHIFT];
}

fixed16_t Cosine(binangle_t a)
{
	return finecosine[a >> ANGLETOFINESHIFT];
}

// The angle of a fraction of a turn (the low 16 bits of value).
binangle_t TurnFraction(fixed16_t value)
{
	return FixedAngle(FixedMul(value & 0xFFFF, 360 * FRACUNIT));
}

// The player's place on the circle: the fraction of its revolution, half a
// turn further round for a loop ridden with a negative radius.
binangle_t CircleAngle(const looprecord_t &loop)
{
	const binangle_t a = TurnFraction(loop.revolution);
	return loop.radius < 0 ? a + ANGLE_180 : a;
}

void EndOrbit(player_t *player)
{
	player->mo->flags &= ~MF_NOCLIPHEIGHT;
	player->loopstate.radius = 0;
	player->loopstate.camera.exit_tic = leveltime;
}

// Climbing the first half slows the player; coming down speeds it up.
void TradeSpeedForHeight(player_t *player)
{
	const fixed16_t gravity = std::abs(P_GetMobjGravity(player->mo));
	if ((player->loopstate.revolution & 0xFFFF) < FRACUNIT / 2)
		player->speed = FixedWrapSub(player->speed, gravity);
	else
		player->speed = FixedWrapAdd(player->speed, FixedMul(4 * FRACUNIT, gravity));
}

void PlaceOnCircle(player_t *player)
{
	mobj_t *mo = player->mo;
	const looprecord_t &loop = player->loopstate;
	const binangle_t a = TurnFraction(loop.revolution);
	const fixed16_t progress = FixedDiv(loop.revolution - loop.min_revolution,
		loop.max_revolution - loop.min_revolution);
	const binangle_t b = TurnFraction(progress / 2);

	const fixed16_t r = std::abs(loop.radius);
	const fixed16_t sina = Sine(a);
	const fixed16_t along = FixedMul(r - FixedMul(mo->radius, std::abs(sina)), sina);
	const fixed16_t up = -FixedMul(r, Cosine(a)) - FixedMul(mo->height, Sine(a / 2));
	const fixed16_t sideweight = Sine(b - ANGLE_90), driftweight = Sine(b / 2);
	const fixed16_t sidex = FixedMul(loop.shift.x, sideweight) + FixedMul(loop.origin_shift.x, driftweight);
	const fixed16_t sidey = FixedMul(loop.shift.y, sideweight) + FixedMul(loop.origin_shift.y, driftweight);

	P_MoveOrigin(mo, FixedWrapAdd(loop.origin.x, sidex + FixedMul(along, Cosine(loop.yaw))),
		FixedWrapAdd(loop.origin.y, sidey + FixedMul(along, Sine(loop.yaw))), FixedWrapAdd(loop.origin.z, up));
	P_SetPitchRoll(mo, static_cast<fixed16_t>(CircleAngle(loop)), loop.yaw);
}

void FallOff(player_t *player)
{
	EndOrbit(player);
	player->markedfordeath = 1;
	if (move_hooks.pain_sound)
		move_hooks.pain_sound(player->mo, nullptr);
	if (move_hooks.stumble)
		move_hooks.stumble(player);
}
} // namespace

bool P_PlayerOrbit(player_t *player)
{
	looprecord_t &loop = player->loopstate;
	if (loop.radius == 0 || !player->mo)
		return false;
	// A player who respawns or turns spectator leaves the loop through its exit, with no orbit left to move it.
	if (player->spectator || player->respawn.state != RESPAWNST_NONE)
	{
		P_HaltPlayerOrbit(player);
		return false;
	}
	TradeSpeedForHeight(player);
	PlaceOnCircle(player);
	if (loop.revolution == loop.max_revolution)
	{
		P_ExitPlayerOrbit(player);
		return false;
	}
	if (player->speed < player->mo->scale)
	{
		FallOff(player);
		return false;
	}
	fixed16_t step = FixedDiv(player->speed, FixedMul(loop.radius, twopi));
	const fixed16_t left = loop.max_revolution - loop.revolution;
	if (std::abs(static_cast<int64_t>(left)) < std::abs(static_cast<int64_t>(step)))
		step = left;
	loop.revolution += step;
	player->mo->flags |= MF_NOCLIPHEIGHT;
	return true;
}

void P_ExitPlayerOrbit(player_t *player)
{
	mobj_t *mo = player->mo;
	looprecord_t &loop = player->loopstate;
	const binangle_t a = CircleAngle(loop);
	const fixed16_t h = Cosine(a), v = Sine(a);
	const fixed16_t forward = FixedMul(h, player->speed);

	P_InstaThrust(mo, loop.yaw, forward);
	mo->momz = FixedMul(v, player->speed);
	if (std::abs(v) < 4 * std::abs(h))
		P_SetPlayerAngle(player, forward < 0 ? loop.yaw + ANGLE_180 : loop.yaw);
	if (loop.flip)
	{
		mo->eflags ^= MFE_VERTICALFLIP;
		mo->flags2 ^= MF2_OBJECTFLIP;
		P_SetPitchRoll(mo, static_cast<fixed16_t>(a - ANGLE_180), loop.yaw);
	}
	if (contact_hooks.set_tire_grease)
		contact_hooks.set_tire_grease(player, greasetics);
	EndOrbit(player);
}

void P_HaltPlayerOrbit(player_t *player)
{
	if (player->mo)
		EndOrbit(player);
	else
		player->loopstate.radius = 0;
}
