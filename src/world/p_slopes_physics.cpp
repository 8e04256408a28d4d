// Slope physics: momentum into and out of a slope's plane, launches, landings,
// wall transfers and the downhill push.
#include <algorithm>

#include "state/g_state.h"
#include "kart/k_zuda.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "world/r_geometry.h"
#include "world/p_slopes.h"

namespace
{

// Converts momentum between level and sloped movement and pushes objects downhill. A landing
// rotates momentum into the plane's frame and stores the plane in standingslope; a launch rotates
// it back out and clears that pointer. The wall transfer only computes a vertical speed, and
// P_ButteredSlope thrusts an object for as long as standingslope is set. The rotations share one
// scheme: an axis taken from d and an angle based on zangle.
constexpr fixed16_t kNormalFriction = 0xF500;

// A plane with no horizontal component is level and never acts on objects.
bool Tilted(const pslope_t *slope)
{
	return slope->normal.x != 0 || slope->normal.y != 0;
}

// The horizontal axis at right angles to the uphill direction.
vector3_t SlopeAxis(const pslope_t *slope)
{
	return {FixedWrapSub(0, slope->d.y), slope->d.x, 0};
}

vector3_t Momentum(const mobj_t *mo)
{
	return {mo->momx, mo->momy, mo->momz};
}

bool Braking(const mobj_t *mo)
{
	return mo->player && K_PlayerEBrake(mo->player);
}

// True when a vertical speed points into the object's surface (down, or up when flipped).
bool IntoSurface(const mobj_t *mo, fixed16_t vz)
{
	return P_MobjFlip(mo) == 1 ? vz < 0 : vz > 0;
}

void StickToSlope(mobj_t *mo, pslope_t *slope)
{
	mo->standingslope = slope;
	P_SetPitchRollFromSlope(mo, slope);
	// One fixed-point step (1/65536 unit) towards the surface, so IntoSurface stays true for an
	// attached object.
	mo->momz = -P_MobjFlip(mo);
}

// How much the direction points downhill, cos(direction - downhill) × scalar;
// turned round when the object stands on the underside of the plane.
fixed16_t Downhillness(const mobj_t *mo, const pslope_t *slope, binangle_t direction, fixed16_t scalar)
{
	// The subtraction wraps, so the index stays within one turn. Flipping its top bit adds half a
	// turn without leaving the table: 1024 (45 degrees) becomes 5120 (225 degrees).
	uint32_t fine = (direction - slope->xydirection) >> ANGLETOFINESHIFT;
	const bool underside = P_MobjFlip(mo) == 1 ? slope->zdelta < 0 : slope->zdelta > 0;
	if (underside)
		fine ^= FINEANGLES / 2;
	return FixedMul(finecosine[fine], scalar);
}

} // namespace

bool P_CanApplySlopePhysics(const mobj_t *mo, const pslope_t *slope)
{
	return mo && slope && !P_MobjWasRemoved(mo) && !(slope->flags & SL_NOPHYSICS) && Tilted(slope) && !Braking(mo);
}

bool P_CanApplySlopeLaunch(const mobj_t *mo, const pslope_t *slope)
{
	// Unlike the physics test, this ignores SL_NOPHYSICS and braking.
	return mo && slope && !P_MobjWasRemoved(mo) && Tilted(slope);
}

void P_QuantizeMomentumToSlope(vector3_t *momentum, const pslope_t *slope)
{
	const vector3_t axis = SlopeAxis(slope);
	FV3_Rotate(momentum, &axis, slope->zangle >> ANGLETOFINESHIFT);
}

void P_ReverseQuantizeMomentumToSlope(vector3_t *momentum, pslope_t *slope)
{
	// The angle is negated in the shared record itself and put back after the rotation, so the
	// slope cannot be const and nothing may read it in between.
	slope->zangle = InvAngle(slope->zangle);
	P_QuantizeMomentumToSlope(momentum, slope);
	slope->zangle = InvAngle(slope->zangle);
}

void P_SlopeLaunch(mobj_t *mo)
{
	if (mo->standingslope && !P_MobjWasRemoved(mo) && Tilted(mo->standingslope))
	{
		vector3_t momentum = Momentum(mo);
		P_QuantizeMomentumToSlope(&momentum, mo->standingslope);
		mo->momx = momentum.x;
		mo->momy = momentum.y;
		mo->momz = momentum.z;
		mo->eflags |= MFE_SLOPELAUNCHED;
	}
	// Cleared even when nothing was launched, but only after the rotation has read the slope.
	mo->standingslope = nullptr;
	mo->terrain = nullptr;
	if (mo->player)
		mo->player->stairjank = 0;
}

fixed16_t P_GetWallTransferMomZ(const mobj_t *mo, const pslope_t *slope)
{
	if (!mo->standingslope || P_MobjWasRemoved(mo) || !Tilted(mo->standingslope))
		return 0;
	binangle_t angle = slope->zangle ? slope->zangle + ANG15 : slope->zangle - ANG15;
	if (static_cast<int32_t>(angle) > static_cast<int32_t>(ANGLE_90))
		angle = ANGLE_90;
	vector3_t momentum = Momentum(mo);
	const vector3_t axis = SlopeAxis(slope);
	FV3_Rotate(&momentum, &axis, angle >> ANGLETOFINESHIFT);
	return momentum.z;
}

void P_HandleSlopeLanding(mobj_t *mo, pslope_t *slope)
{
	if (!mo || P_MobjWasRemoved(mo))
		return;
	// slope may be null in this branch; StickToSlope then leaves the object without a standing
	// slope.
	if (!slope || (slope->flags & SL_NOPHYSICS) || !Tilted(slope) || Braking(mo))
	{
		if (IntoSurface(mo, mo->momz))
			StickToSlope(mo, slope);
		return;
	}
	// Vertical speed counts double here. The rotated z only decides whether the object lands,
	// since StickToSlope replaces momz afterwards.
	vector3_t v = {mo->momx, mo->momy, FixedWrapAdd(mo->momz, mo->momz)};
	P_ReverseQuantizeMomentumToSlope(&v, slope);
	if (!IntoSurface(mo, v.z))
		return;
	mo->momx = v.x;
	mo->momy = v.y;
	StickToSlope(mo, slope);
}

void P_ButteredSlope(mobj_t *mo)
{
	const fixed16_t scalar = K_GetZudaGameSpeedScalar(gamespeed);
	const pslope_t *slope = mo->standingslope;
	if ((mo->flags & (MF_NOGRAVITY | MF_NOCLIPHEIGHT)) || !slope || P_MobjWasRemoved(mo) ||
		(slope->flags & SL_NOPHYSICS) || !Tilted(slope))
		return;
	if (mo->player)
	{
		// 3120 is a rise of about 0.048 per unit, and 0x7FFF below is just under a half.
		const uint32_t steepness = FixedAbsU(slope->zdelta);
		if (K_PlayerEBrake(mo->player) || steepness < 3120)
			return;
		if (steepness <= 0x7FFF && mo->player->rmomx == 0 && mo->player->rmomy == 0)
			return; // gentle slopes push only a moving zuda
	}

	fixed16_t thrust = 5 * finesine[slope->zangle >> ANGLETOFINESHIFT] / 4;
	if (!(mo->eflags & MFE_VERTICALFLIP))
		thrust = -thrust;

	if (mo->momx || mo->momy)
	{
		fixed16_t m = Downhillness(mo, slope, R_PointToAngle2(0, 0, mo->momx, mo->momy), scalar);
		if (scalar < FRACUNIT && gametype != GT_TUTORIAL)
		{
			// The less downhill of travel and facing counts, and an uphill result weighs 1.6 times
			// as much.
			m = std::min(m, Downhillness(mo, slope, mo->angle, scalar));
			if (m < 0)
				m = m * 8 / 5;
		}
		// With m at 1.0 the thrust grows to 11/3, at 0 to 7/3, and at -1.0 it is unchanged. The
		// 8/5 weighting applies only when scalar is below 1.0, so m stays above -1.6 and the
		// factor above 0.2.
		thrust = FixedMul(thrust, (4 * m + 4 * FRACUNIT) / 3 + FRACUNIT);
	}
	thrust = FixedMul(thrust, static_cast<fixed16_t>(FixedAbsU(P_GetMobjGravity(mo))));
	// Normal friction gives a factor of 1; a higher friction value pushes harder.
	thrust = FixedMul(thrust, FixedDiv(mo->friction, kNormalFriction));
	P_Thrust(mo, slope->xydirection, thrust);
}
