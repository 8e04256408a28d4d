// Rideable vehicles and carriers: the rider board a node hands out (steered by
// its rider, leaving a two-line light trail), the rocket a zuda rides through
// the air, the bungee cord that catches an airborne zuda and flings it up and
// on, and the pulley hook that lifts a zuda to its pulley and lets it go.
#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "info/info.h"
#include "info/sfx_numbers.h"
#include "kart/k_color.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_damage.h"
#include "kart/k_zuda_round.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "render/r_things.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{

using behave::Cos;
using behave::Gone;
using behave::Sin;
using behave::Sound;

constexpr uint16_t kRed = 22, kEmerald = 61, kTeal = 65;
constexpr randclass_t kParticleStream = 19;
constexpr uint32_t kTrans50 = 5u << FF_TRANSSHIFT;
constexpr binangle_t kQuarter = 0x4000001A; // just over 90 degrees, the boards' and trails' side
constexpr fixed16_t kNodeReach = 260, kNodeHeight = 512, kBoardGrab = 48;
constexpr int32_t kNodeArc = 7, kBoardFuse = 17;
constexpr int32_t kRopeCap = 8192; // the longest pulley rope, in whole units

fixed16_t Mos(int32_t units)
{
	// Whole units become fixed-point at the map's scale. At a scale of 1.0 the result overflows
	// from 32768 units on.
	return units * mapobjectscale;
}

// A decoration, trail point or rope piece: an MT_THOK that shows sprite and frame.
mobj_t *Piece(fixed16_t x, fixed16_t y, fixed16_t z, int32_t sprite, uint32_t frame, int32_t tics)
{
	// Callers must check for null. A tics value of -1 makes the piece last until something removes
	// it.
	mobj_t *mo = P_SpawnMobj(x, y, z, MT_THOK);
	if (Gone(mo))
		return nullptr;
	mo->sprite = sprite;
	mo->frame = frame;
	mo->tics = tics;
	return mo;
}

// Both arguments take part in deducing T, so callers have to cast a null pointer to mobj_t *
// first.
template <typename T>
void Link(T **slot, T *to)
{
	P_SetTarget2(slot, to);
}

// ------------------------------------------------------------------ rider boards

void ClearBoardFields(player_t *player)
{
	// With rideroid and rdnodepull both zero, Obj_RideroidThink treats the board as riderless, so
	// clearing the fields is enough to part the two.
	player->rideroid = player->rdnodepull = 0;
	player->rideroidangle = player->rideroidrollangle = 0;
	player->rideroidspeed = 0;
	player->rdaddmomx = player->rdaddmomy = player->rdaddmomz = 0;
}

bool MayTakeBoard(const player_t &player)
{
	// The rdnodepull test matters here because the node looks at the players on each think:
	// without it a zuda still being pulled would be handed board after board.
	return !player.spectator && !player.rideroid && !player.rdnodepull && player.respawn.state == RESPAWNST_NONE &&
		!K_isPlayerInSpecialState(&player) && !P_PlayerInPain(&player) && player.mo && !Gone(player.mo);
}

bool WithinNode(const mobj_t *node, const mobj_t *zuda)
{
	// The height test is an overlap: the zuda's top must reach the node and its feet may be at
	// most 512 units above it.
	return R_PointToDist2(node->x, node->y, zuda->x, zuda->y) < Mos(kNodeReach) && zuda->z + zuda->height >= node->z &&
		zuda->z <= node->z + Mos(kNodeHeight);
}

void HandBoard(mobj_t *node, player_t *player)
{
	mobj_t *zuda = player->mo;
	player->respawn.state = RESPAWNST_NONE;
	player->respawn.timer = 0;
	ClearBoardFields(player);
	// The ride starts with the pull. Obj_RideroidThink trades this flag for rideroid once the zuda
	// is close enough to the board.
	player->rdnodepull = 1;
	// The map thing's angle is in whole degrees, hence the ANG1. It fixes the heading of the whole
	// ride, since steering only adds a side push.
	player->rideroidangle = node->spawnpoint ? node->spawnpoint->angle * ANG1 : 0;
	player->rideroidspeed = 80;
	Link(&zuda->tracer, node);
	mobj_t *board = P_SpawnMobj(node->x, node->y, node->z, MT_RIDEROID);
	if (Gone(board))
		return;
	board->angle = player->rideroidangle;
	Link(&board->target, zuda);
	Sound(board, sfx_ridr1);
}

// The trail's two points at a place and lean: mirrored about the board, each a quarter turn from the lean.
void TrailPoints(mobj_t *board, const player_t *player, fixed16_t x, fixed16_t y, fixed16_t z, binangle_t roll,
	int32_t n)
{
	const fixed16_t reach = 60 * board->scale;
	// Points nearer the previous position are smaller: n = 10 gives 0.75 of the map scale and n =
	// 2 about 0.82.
	const fixed16_t scale = std::max<fixed16_t>(1, 5 * mapobjectscale / 6 - n * mapobjectscale / 120);
	const binangle_t yaw = board->angle;
	for (const binangle_t side : {roll - kQuarter, roll + kQuarter})
	{
		// The lean splits the reach into a sideways and an upward part. A level board has its
		// points 60 units to either side; at a lean of 90 degrees one is 60 above and the other 60
		// below.
		const fixed16_t across = FixedMul(reach, Sin(side));
		mobj_t *point = Piece(x - FixedMul(across, Sin(yaw)), y + FixedMul(across, Cos(yaw)),
			z + FixedMul(reach, Cos(side)), SPR_THOK, FF_FULLBRIGHT | kTrans50, 1);
		if (!point)
			continue;
		point->color = (player && player->startboost) ? K_RainbowColor(leveltime) : kTeal;
		P_InstaScale(point, scale);
		point->destscale = 1;
		// Of each stretch of a ridden board's trail, others see just the points at the previous
		// position, while the rider sees the lot.
		if (player && n != 10)
			point->renderflags |= RF_DONTDRAW & ~K_GetPlayerDontDrawFlag(player);
	}
}

void KillBoard(mobj_t *board)
{
	for (int32_t i = 0; i < 32; i++)
	{
		mobj_t *spark = Piece(board->x, board->y, board->z, SPR_THOK, FF_FULLBRIGHT, 8);
		if (!spark)
			continue;
		spark->color = kTeal;
		spark->destscale = 1;
		spark->momx = P_RandomRange(kParticleStream, -32, 32) * mapobjectscale;
		spark->momy = P_RandomRange(kParticleStream, -32, 32) * mapobjectscale;
		spark->momz = P_RandomRange(kParticleStream, -32, 32) * mapobjectscale;
	}
	// Removed last, since the sparks are placed at the board's position. The caller must not use
	// the board afterwards.
	P_RemoveMobj(board);
}

void UpdateBoard(mobj_t *board, mobj_t *rider)
{
	P_MoveOrigin(board, rider->x + FixedMul(Mos(2), Cos(rider->angle)), rider->y + FixedMul(Mos(2), Sin(rider->angle)),
		rider->z - Mos(10));
	board->momx = rider->momx;
	board->momy = rider->momy;
	board->momz = rider->momz;
	// Drawn after the move because the trail joins the position stored last time to the one the
	// board has now.
	Obj_rideroidTrail(board);
}

// The board's speed toward its cap, raised by the rider's ring boost and start boost.
void BoardSpeed(player_t *player)
{
	// The cap is 80 units, 96 with a ring boost, and half as much again with a start boost: 120 or
	// 144.
	fixed16_t cap = player->ringboost ? mapobjectscale * 960 / 10 : Mos(80);
	if (player->startboost)
		cap = cap * 15 / 10;
	// A speed at the cap also drops by one, so a steady ride alternates between 80 and 79.
	if (player->rideroidspeed * mapobjectscale >= cap)
		player->rideroidspeed--;
	else if (player->cmd.turning <= 399)
		player->rideroidspeed += player->ringboost ? 2 : 1;
}

void SlowWhileLeaning(player_t *player)
{
	// Takes one off every second tic and never goes below 40. Leaning while pitching calls this
	// twice in the same tic, so the loss is then two.
	if ((leveltime & 1) && player->rideroidspeed >= 41)
		player->rideroidspeed--;
}

// Steering by the turn: a lean and a side push through the extra momentum, or its damping when centred.
void SteerBoard(player_t *player, mobj_t *board, fixed16_t basex, fixed16_t basey)
{
	mobj_t *rider = player->mo;
	const int32_t turning = player->cmd.turning;
	if (turning == 0)
	{
		// Centred steering lets the side push fade by a tenth per tic.
		player->rdaddmomx = player->rdaddmomx * 9 / 10;
		player->rdaddmomy = player->rdaddmomy * 9 / 10;
		// Halved as a signed number so that a lean to either side returns to level. Unsigned, -2
		// degrees would be 358 and halve to 179.
		player->rideroidrollangle = static_cast<binangle_t>(static_cast<int32_t>(player->rideroidrollangle) / 2);
		return;
	}
	// Small turns between the centre and 401 neither add to the push and lean nor let them fade.
	if (turning > -401 && turning < 401)
		return;
	const int32_t side = turning < 0 ? -1 : 1;
	// P_Thrust works on the rider's momentum, which is borrowed for the sums below and put back at
	// the end. The new push therefore counts from the next RideBoard on.
	const fixed16_t keptx = rider->momx, kepty = rider->momy;
	P_Thrust(rider, board->angle - side * ANGLE_90, Mos(2));
	// About 3 degrees a tic up to about 25, so a level board reaches its full lean in nine tics.
	constexpr int32_t kRollStep = 0x2222223, kRollLimit = 0x11C71C79;
	const int32_t roll = static_cast<int32_t>(player->rideroidrollangle) - side * kRollStep;
	player->rideroidrollangle = static_cast<binangle_t>(std::clamp(roll, -kRollLimit, kRollLimit));
	SlowWhileLeaning(player);
	// The rider's momentum already holds the old push on top of the base, so the difference is the
	// old push plus this tic's thrust.
	player->rdaddmomx = rider->momx - basex;
	player->rdaddmomy = rider->momy - basey;
	rider->momx = basex;
	rider->momy = basey;
	P_Thrust(rider, board->angle + side * kQuarter, Mos(24));
	const fixed16_t limitx = rider->momx - basex, limity = rider->momy - basey;
	if (std::abs(limitx) < std::abs(player->rdaddmomx))
		player->rdaddmomx = limitx;
	if (std::abs(limity) < std::abs(player->rdaddmomy))
		player->rdaddmomy = limity;
	rider->momx = keptx;
	rider->momy = kepty;
}

void PitchBoard(player_t *player)
{
	const int32_t throwdir = player->cmd.throwdir;
	fixed16_t &lift = player->rdaddmomz;
	if (throwdir == 0)
	{
		lift = lift * 6 / 10;
		return;
	}
	// Lift in the opposite direction is halved first, which makes reversals quick: at map scale
	// 1.0, a lift of -1.0 becomes -0.4375 in one tic.
	if (throwdir > 0)
		lift = std::min((lift < 0 ? lift / 2 : lift) + mapobjectscale / 16, 8 * mapobjectscale / 7);
	else
		lift = std::max((lift > 0 ? lift / 2 : lift) - mapobjectscale / 16, -8 * mapobjectscale / 7);
	if (std::abs(player->cmd.turning) >= 401)
		SlowWhileLeaning(player);
}

bool BoardCrashes(const player_t *player, const mobj_t *rider)
{
	return (rider->eflags & MFE_JUSTBOUNCEDWALL) || P_PlayerInPain(player) || player->respawn.state != RESPAWNST_NONE ||
		player->spectator;
}

void RideBoard(mobj_t *board, mobj_t *rider)
{
	player_t *player = rider->player;
	Link(&rider->tracer, board);
	BoardSpeed(player);
	board->movecount++;
	if (board->movecount == 1 || board->movecount % 35 == 0)
		Sound(board, sfx_ridr3);
	rider->angle = board->angle;
	rider->flags |= MF_NOGRAVITY;
	// The rider is held 2 units clear of the floor, or of the ceiling when flipped.
	if (rider->eflags & MFE_VERTICALFLIP)
		rider->z = std::min(rider->z, rider->ceilingz - rider->height - Mos(2));
	else
		rider->z = std::max(rider->z, rider->floorz + Mos(2));
	if (BoardCrashes(player, rider))
	{
		// The rider gets off before the board is destroyed, because this call still writes to the
		// board and plays a sound on it. Nothing may use the board after Obj_killRideroid.
		Obj_getPlayerOffRideroid(board);
		K_SpawnMineExplosion(rider, rider->color, 3);
		Sound(rider, sfx_v3u4e);
		Obj_killRideroid(board);
		return;
	}
	P_InstaThrust(rider, player->rideroidangle, mapobjectscale * player->rideroidspeed);
	// This is the momentum straight ahead, without the side push. SteerBoard needs it to tell the
	// push apart from the ride.
	const fixed16_t basex = rider->momx, basey = rider->momy;
	rider->momx += player->rdaddmomx;
	rider->momy += player->rdaddmomy;
	rider->momz += player->rdaddmomz;
	rider->angle = player->drawangle = player->rideroidangle;
	P_SetPlayerAngle(player, player->rideroidangle);
	rider->rollangle = board->rollangle = player->rideroidrollangle;
	rider->pitch = 0;
	// The board copies the rider's place, angle and momentum, so this has to follow the lines that
	// set them.
	Obj_updateRideroidPos(board);
	SteerBoard(player, board, basex, basey);
	PitchBoard(player);
}

// ------------------------------------------------------------------ rockets

void RocketExhaust(mobj_t *zuda, const player_t *player, int32_t side, int32_t state)
{
	const binangle_t at = zuda->angle + side * ANGLE_90;
	mobj_t *flame = P_SpawnMobj(zuda->x + FixedMul(Mos(56), Cos(at)), zuda->y + FixedMul(Mos(56), Sin(at)),
		zuda->z + Mos(16), MT_THOK);
	if (Gone(flame))
		return;
	P_SetMobjState(flame, state);
	// Setting a state can remove the mobj, so it is tested again before use.
	if (Gone(flame))
		return;
	flame->fuse = 2;
	P_InstaScale(flame, 3 * mapobjectscale / 2);
	flame->angle = zuda->angle;
	for (int32_t puff = 0; puff < 2; puff++)
	{
		const int32_t r1 = P_RandomRange(kParticleStream, -6, 6);
		const int32_t r2 = P_RandomRange(kParticleStream, -6, 6);
		const int32_t look = P_RandomRange(kParticleStream, 0, 3);
		mobj_t *smoke = P_SpawnMobj(flame->x + r1 * mapobjectscale, flame->y + r2 * mapobjectscale,
			flame->z + r1 * mapobjectscale, MT_THOK);
		if (Gone(smoke))
			continue;
		// Relies on four smoke states standing in a row from S_QUICKBOOM1 on.
		P_SetMobjState(smoke, S_QUICKBOOM1 + look);
		if (Gone(smoke))
			continue;
		smoke->color = player->startboost ? K_RainbowColor(leveltime) : zuda->color;
		P_SetScale(smoke, mapobjectscale);
		smoke->destscale = 2 * mapobjectscale;
	}
}

void RocketBurst(player_t *player)
{
	// Zero ends the flight. The caller must have checked that player->mo is still there.
	player->dlzrocket = 0;
	K_SpawnMineExplosion(player->mo, player->mo->color, 3);
	Sound(player->mo, sfx_v3u4e);
}

void SteerRocket(player_t *player)
{
	// The heading turns about 1.5 degrees a tic. The pitch moves by one degree and stops at about
	// 60 up or down.
	constexpr binangle_t kTurn = 0x1111111;
	constexpr int32_t kHighest = 0x2AAAAABC, kLowest = static_cast<int32_t>(0xD5555544);
	P_SetPlayerAngle(player, player->dlzrocketangle);
	if (player->cmd.turning > 0)
		player->dlzrocketangle += kTurn;
	else if (player->cmd.turning < 0)
		player->dlzrocketangle -= kTurn;
	// Pitch is handled as a signed number, or a dive would look like a climb of more than half a
	// turn to the limits.
	int32_t pitch = static_cast<int32_t>(player->dlzrocketanglev);
	if (player->cmd.throwdir > 0)
		pitch = std::min<int32_t>(pitch + static_cast<int32_t>(ANG1), kHighest);
	else if (player->cmd.throwdir < 0)
		pitch = std::max<int32_t>(pitch - static_cast<int32_t>(ANG1), kLowest);
	player->dlzrocketanglev = static_cast<binangle_t>(pitch);
}

// A climb into the ceiling the zuda touches (a dive into the floor when flipped) levels out.
void LevelAtCeiling(player_t *player)
{
	const mobj_t *zuda = player->mo;
	const int32_t pitch = static_cast<int32_t>(player->dlzrocketanglev);
	const bool flipped = (zuda->eflags & MFE_VERTICALFLIP) != 0;
	// Only a pitch towards that surface is levelled, so the rocket can still steer away from it.
	if (!flipped && pitch > 0 && zuda->z + zuda->height >= zuda->ceilingz)
		player->dlzrocketanglev = 0;
	if (flipped && pitch < 0 && zuda->z <= zuda->floorz)
		player->dlzrocketanglev = 0;
}

// ------------------------------------------------------------------ pulleys

enum pulley_state : int32_t
{
	// A pulley goes from set-up to waiting, holding, lifting, returning and back to waiting. A
	// lost part or a lost rider sends it to set-up again.
	kPulleySetUp,
	kPulleyWaiting,
	kPulleyHolding,
	kPulleyLifting,
	kPulleyReturning,
};

// The rope's length from the pulley's thing: its angle field in whole units, kept within 0 and the cap.
int32_t RopeLength(const mobj_t *pulley)
{
	// The pulley must have a spawnpoint, which SetUpPulley checks. The cap also keeps the length
	// within range once multiplied by FRACUNIT: 9000 becomes 8192, and -5 becomes 0.
	const int32_t length = pulley->spawnpoint->angle;
	if (length >= 0 && length <= kRopeCap)
		return length;
	CONS_Alert(ALERT_WARNING, "Pulley rope length %d is out of range (0 to %d)!\n", length, kRopeCap);
	return std::clamp(length, 0, kRopeCap);
}

void UpdateRope(mobj_t *pulley)
{
	mobj_t *hook = pulley->target, *rope = pulley->tracer;
	if (Gone(hook) || Gone(rope))
		return;
	rope->z = hook->z + hook->height;
	// The rope counts as zero long once the hook's top has risen past the pulley.
	const fixed16_t span = std::max(0, pulley->z - rope->z);
	const fixed16_t piece = std::max<fixed16_t>(1, rope->scale * 32);
	// The rope is one piece stretched to fit: a span of 320 over a piece of 32 gives a scale of
	// 10.0. Quotients too large for fixed-point take the highest value instead of overflowing.
	rope->spriteyscale = (span >> 14) >= piece ? 0x7FFFFFFF : FixedDiv2(span, piece);
}

void RemoveParts(mobj_t *pulley)
{
	for (mobj_t **part : {&pulley->target, &pulley->tracer})
	{
		mobj_t *mo = *part;
		// The pulley's link is cleared before the part is removed, so it never points at a removed
		// mobj.
		Link(part, static_cast<mobj_t *>(nullptr));
		if (!Gone(mo))
			P_RemoveMobj(mo);
	}
}

void SetUpPulley(mobj_t *pulley)
{
	// Set-up can run again after a part or rider is lost, and the remaining old parts would
	// otherwise hang beside the new ones.
	RemoveParts(pulley);
	if (!pulley->spawnpoint)
		return;
	const int32_t length = RopeLength(pulley);
	// Kept for the way back, where PulleyStep works out the hook's lowest point from it.
	pulley->cvmem = length;
	const fixed16_t z = pulley->z - length * FRACUNIT;
	mobj_t *hook = P_SpawnMobj(pulley->x, pulley->y, z, MT_PULLUPHOOK);
	if (Gone(hook))
		return;
	hook->sprite = SPR_HCHK;
	hook->frame = 0;
	hook->color = kRed;
	Link(&pulley->target, hook);
	Link(&hook->tracer, pulley);
	mobj_t *rope = Piece(pulley->x, pulley->y, z, SPR_HCCH, 0, -1);
	if (!rope)
		return;
	rope->flags2 |= MF2_DONTRESPAWN;
	Link(&pulley->tracer, rope);
	// Reached only with both hook and rope in place. If either failed to spawn, the state stays at
	// set-up and the next think starts over.
	pulley->extravalue1 = kPulleyWaiting;
	pulley->extravalue2 = 0;
	UpdateRope(pulley);
}

// The kart the hook holds, or none (a removed kart or a non-player sends the pulley back to its set-up).
mobj_t *HookRider(mobj_t *pulley)
{
	mobj_t *hook = pulley->target;
	mobj_t *rider = Gone(hook) ? nullptr : hook->target;
	if (Gone(rider) || !rider->player)
		return nullptr;
	return rider;
}

void LetGo(mobj_t *pulley, mobj_t *rider)
{
	rider->player->onpulley = 0;
	rider->flags &= ~MF_NOGRAVITY;
	if (mobj_t *hook = pulley->target; !Gone(hook))
	{
		hook->momz = 0;
		// An empty target is what lets Obj_PulleyHookTouch accept the next kart.
		Link(&hook->target, static_cast<mobj_t *>(nullptr));
	}
}

void RideHook(mobj_t *pulley, mobj_t *rider)
{
	const mobj_t *hook = pulley->target;
	rider->flags |= MF_NOGRAVITY;
	// The kart is put at the hook on each step and shares its vertical momentum, so the two rise
	// together; its heading stays the one it was caught with.
	P_MoveOrigin(rider, hook->x, hook->y, hook->z);
	rider->momx = rider->momy = 0;
	rider->momz = hook->momz;
	rider->angle = pulley->angle;
	P_SetPlayerAngle(rider->player, pulley->angle);
}

void LiftDone(mobj_t *pulley, mobj_t *rider)
{
	mobj_t *hook = pulley->target;
	pulley->extravalue1 = kPulleyReturning;
	player_t *player = rider->player;
	P_ResetPlayer(player);
	if (pulley->spawnpoint && (pulley->spawnpoint->args[0] & 1))
	{
		K_DoPogoSpring(rider, 32 * FRACUNIT, 0);
		player->trickpanel = 1;
	}
	// Must come before LetGo, which sets the hook's momentum to zero. The kart leaves with the
	// speed of the lift.
	rider->momz = hook->momz;
	LetGo(pulley, rider);
}

void PulleyStep(mobj_t *pulley)
{
	mobj_t *hook = pulley->target;
	switch (pulley->extravalue1)
	{
	case kPulleyHolding:
	case kPulleyLifting:
	{
		mobj_t *rider = HookRider(pulley);
		if (!rider)
		{
			// Set-up then replaces the hook and the rope on the next think.
			pulley->extravalue1 = kPulleySetUp;
			return;
		}
		// A held kart that respawns or turns spectator is let go where it is.
		if (rider->player->spectator || rider->player->respawn.state != RESPAWNST_NONE)
		{
			LetGo(pulley, rider);
			pulley->extravalue1 = kPulleyReturning;
			return;
		}
		RideHook(pulley, rider);
		if (pulley->extravalue1 == kPulleyHolding)
		{
			// The kart hangs still for nine steps before the lift begins.
			if (++pulley->extravalue2 >= 9)
			{
				pulley->extravalue1 = kPulleyLifting;
				pulley->extravalue2 = 0;
				hook->momz = P_MobjFlip(pulley) * mapobjectscale / 4;
			}
			return;
		}
		// On an upright pulley the lift grows by 1.4 a step from a quarter unit and reaches the
		// limit of 32 after about fifteen steps.
		hook->momz = std::min(hook->momz * 14 / 10, Mos(32));
		if (hook->z > pulley->z)
			LiftDone(pulley, rider);
		return;
	}
	case kPulleyReturning:
	{
		hook->momz = -Mos(24);
		const fixed16_t bottom = pulley->z - pulley->cvmem * FRACUNIT;
		// Tests where the next move would end, so the hook never drops past its rest. A hook 20
		// units above it, falling at 24, is set down exactly there.
		if (hook->z + hook->momz <= bottom)
		{
			P_MoveOrigin(hook, hook->x, hook->y, bottom);
			hook->momz = 0;
			pulley->extravalue1 = kPulleyWaiting;
		}
		return;
	}
	default: return;
	}
}

} // namespace

// ------------------------------------------------------------------ rider boards

void Obj_RideroidNodeSpawn(mobj_t *node)
{
	P_InstaScale(node, node->scale * 3);
	const int32_t degrees = static_cast<int32_t>(node->angle / ANG1);
	mobj_t *last = node;
	// Two arcs of seven pieces face each other across the node, the second higher up. Pieces stand
	// 8 degrees apart, so an arc spans 48.
	for (const int32_t phase : {0, 180})
	{
		const fixed16_t z = node->z + Mos(phase ? 160 : 64);
		for (int32_t i = 0; i < kNodeArc; i++)
		{
			const binangle_t at = static_cast<binangle_t>(phase + degrees) * ANG1 + i * 8 * ANG1;
			mobj_t *piece = Piece(node->x + FixedMul(Mos(kNodeReach), Cos(at)),
				node->y + FixedMul(Mos(kNodeReach), Sin(at)), z, SPR_RDRL,
				static_cast<uint32_t>(i) | FF_PAPERSPRITE | FF_FULLBRIGHT, -1);
			if (!piece)
				continue;
			piece->fuse = -1;
			piece->angle = at + kQuarter;
			P_InstaScale(piece, 2 * mapobjectscale);
			// Pieces that failed to spawn are skipped, and the chain from the node's hnext stays
			// unbroken for Obj_RideroidNodeThink to walk.
			Link(&last->hnext, piece);
			last = piece;
		}
	}
}

void Obj_RideroidNodeThink(mobj_t *node)
{
	node->angle -= ANG1;
	for (mobj_t *piece : behave::ChainLinks(node->hnext, &mobj_t::hnext))
	{
		// Drawn only: relinked where it is drawn, with no position check against the things round it.
		const binangle_t at = piece->angle - 0x40B60B7B;
		// A thing is listed by its position, so it must be unlinked before x and y change and
		// linked again afterwards.
		P_UnsetThingPosition(piece);
		piece->x = node->x + FixedMul(Mos(kNodeReach), Cos(at));
		piece->y = node->y + FixedMul(Mos(kNodeReach), Sin(at));
		P_SetThingPosition(piece);
		piece->angle -= ANG1;
	}
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		player_t &player = players[i];
		if (playeringame[i] && MayTakeBoard(player) && WithinNode(node, player.mo))
			HandBoard(node, &player);
	}
}

void Obj_RideroidThink(mobj_t *board)
{
	mobj_t *rider = board->target;
	// A rider whose ride fields were cleared elsewhere (a rebirth) has left the board too.
	if (Gone(rider) || !rider->player || (!rider->player->rideroid && !rider->player->rdnodepull))
	{
		if (!Gone(rider))
			Link(&board->target, static_cast<mobj_t *>(nullptr));
		// The last tic of the fuse is caught here so that the board ends in sparks.
		if (board->fuse == 1)
		{
			Obj_killRideroid(board);
			return;
		}
		if (board->fuse == 0)
			board->fuse = kBoardFuse;
		Obj_rideroidTrail(board);
		// A riderless board tumbles by about 24 degrees a tic.
		board->rollangle += 0x11111118;
		return;
	}
	player_t *player = rider->player;
	if (player->rdnodepull)
	{
		// A sixth of the distance per tic makes the pull strong at first and gentle near the
		// board: 240 units away gives 40, 60 away gives 10.
		rider->momx = (board->x - rider->x) / 6;
		rider->momy = (board->y - rider->y) / 6;
		rider->momz = (board->z - rider->z) / 6;
		// Only the horizontal distance counts, so a zuda above or below the board mounts it as
		// well.
		if (R_PointToDist2(board->x, board->y, rider->x, rider->y) < Mos(kBoardGrab))
		{
			player->rideroid = 1;
			player->rdnodepull = 0;
			Sound(rider, sfx_ridr2);
		}
		return;
	}
	RideBoard(board, rider);
}

void Obj_updateRideroidPos(mobj_t *board)
{
	mobj_t *rider = board->target;
	if (!Gone(rider))
		UpdateBoard(board, rider);
}

void Obj_rideroidTrail(mobj_t *board)
{
	const mobj_t *rider = board->target;
	const player_t *player = Gone(rider) ? nullptr : rider->player;
	if (!Gone(rider))
	{
		board->color = rider->color;
		board->colorized = rider->colorized;
	}
	const fixed16_t lastx = board->extravalue1, lasty = board->extravalue2, lastz = board->cusval;
	const binangle_t lastroll = static_cast<binangle_t>(board->cvmem);
	// Nine steps run from the previous position (n = 10, f = 0) to eight tenths of the way. The
	// next call starts at the board's present place and carries on the line.
	for (int32_t n = 10; n >= 2; n--)
	{
		const fixed16_t f = FRACUNIT - n * FRACUNIT / 10;
		const binangle_t roll = lastroll +
			static_cast<binangle_t>(FixedMul(static_cast<int32_t>(board->rollangle - lastroll), f));
		TrailPoints(board, player, lastx + FixedMul(board->x - lastx, f), lasty + FixedMul(board->y - lasty, f),
			lastz + FixedMul(board->z - lastz, f), roll, n);
	}
	// These fields are the trail's memory between calls and must not be used for anything else on
	// a board.
	board->extravalue1 = board->x;
	board->extravalue2 = board->y;
	board->cusval = board->z;
	board->cvmem = static_cast<int32_t>(board->rollangle);
}

void Obj_killRideroid(mobj_t *board)
{
	KillBoard(board);
}

void Obj_getPlayerOffRideroid(mobj_t *board)
{
	if (Gone(board))
		return;
	if (mobj_t *rider = board->target; !Gone(rider))
	{
		rider->flags &= ~MF_NOGRAVITY;
		if (rider->player)
			ClearBoardFields(rider->player);
		Link(&rider->tracer, static_cast<mobj_t *>(nullptr));
	}
	// The board flies on without its rider at twice its horizontal speed, with no climb, until the
	// fuse runs down in Obj_RideroidThink.
	board->fuse = kBoardFuse;
	board->momx *= 2;
	board->momy *= 2;
	board->momz = 0;
	Link(&board->target, static_cast<mobj_t *>(nullptr));
	Sound(board, sfx_ridr4);
}

// ------------------------------------------------------------------ rockets

void Obj_DLZRocketThink(mobj_t *rocket)
{
	// The flag makes this run once; the two flames then last because their tics are set to -1.
	if (rocket->extravalue1)
		return;
	rocket->extravalue1 = 1;
	const binangle_t facing = rocket->spawnpoint ? rocket->spawnpoint->angle * ANG1 : rocket->angle;
	for (const int32_t side : {1, -1})
	{
		const binangle_t at = rocket->angle + side * ANGLE_90;
		mobj_t *flame = P_SpawnMobj(rocket->x + FixedMul(Mos(96), Cos(at)), rocket->y + FixedMul(Mos(96), Sin(at)),
			rocket->z, MT_THOK);
		if (Gone(flame))
			continue;
		P_SetMobjState(flame, side > 0 ? S_DLZROCKET_R : S_DLZROCKET_L);
		if (Gone(flame))
			continue;
		P_InstaScale(flame, 3 * mapobjectscale / 2);
		flame->angle = facing;
		flame->tics = -1;
	}
}

void Obj_DLZRocketSpecial(mobj_t *rocket, mobj_t *toucher)
{
	player_t *player = toucher->player;
	if (!player || K_isPlayerInSpecialState(player))
		return;
	toucher->z = rocket->z + P_MobjFlip(toucher) * Mos(16);
	P_SetPlayerAngle(player, rocket->angle);
	// Doubles as the flight's age: Obj_playerDLZRocket adds one per call, and zero means no
	// rocket.
	player->dlzrocket = 1;
	player->dlzrocketangle = rocket->angle;
	player->dlzrocketanglev = 0;
	player->dlzrocketspd = 80;
	// Either of these left running would make Obj_playerDLZRocket burst the rocket on its first
	// call.
	player->spinouttimer = 0;
	player->wipeoutslow = 0;
	Sound(rocket, sfx_s262);
}

void Obj_playerDLZRocket(player_t *player)
{
	mobj_t *zuda = player->mo;
	if (Gone(zuda))
		return;
	player->dlzrocket++;
	if (player->dlzrocket <= 69 && leveltime % 10 <= 4)
		if (mobj_t *spark = Piece(zuda->x, zuda->y, zuda->z, SPR_DLZA, FF_FULLBRIGHT, 2))
			P_InstaScale(spark, 2 * mapobjectscale);
	const int32_t speed = (player->ringboost ? 90 : 80) + (player->startboost ? 30 : 0);
	// The two comparisons give +1, 0 or -1, so the speed moves one step towards its goal of 80,
	// 90, 110 or 120 and rests there.
	player->dlzrocketspd += (player->dlzrocketspd < speed) - (player->dlzrocketspd > speed);
	const bool stasis = (player->pflags & PF_STASIS) != 0;
	if (stasis)
		player->dlzrocketangle = zuda->angle;
	else
		SteerRocket(player);
	// Comes after the steering and before the thrust, so a climb into the ceiling is levelled
	// before it turns into momentum.
	LevelAtCeiling(player);
	if (!stasis)
	{
		const int32_t pitch = static_cast<int32_t>(player->dlzrocketanglev);
		// Forward speed uses a quarter of the pitch, so a climb costs little of it: at 60 degrees
		// and speed 80 the rocket still makes about 77 forward while rising at 69.
		P_InstaThrust(zuda, player->dlzrocketangle,
			FixedMul(mapobjectscale, Cos(static_cast<binangle_t>(pitch / 4)) * player->dlzrocketspd));
		zuda->momz = FixedMul(mapobjectscale, Sin(player->dlzrocketanglev) * player->dlzrocketspd);
	}
	if ((leveltime & 3) == 0)
		Sound(zuda, sfx_s1c8);
	RocketExhaust(zuda, player, 1, S_DLZROCKET_R);
	RocketExhaust(zuda, player, -1, S_DLZROCKET_L);
	// Touching ground or a wall counts only from an age of 11, which gives the rocket time to
	// leave the floor. The other conditions end the flight at once.
	const bool landed = player->dlzrocket >= 11 && (P_IsObjectOnGround(zuda) || (zuda->eflags & MFE_JUSTBOUNCEDWALL));
	if (landed || player->spinouttimer || player->wipeoutslow || player->tumblebounces ||
		player->respawn.state != RESPAWNST_NONE || player->spectator)
		RocketBurst(player);
}

void Obj_DLZRocketDismount(player_t *player)
{
	if (player->dlzrocket && !Gone(player->mo))
		RocketBurst(player);
}

// ------------------------------------------------------------------ bungees

void Obj_BungeeSpecial(mobj_t *bungee, mobj_t *toucher)
{
	player_t *player = toucher->player;
	// The springstars that Obj_playerBungeeThink sets at the fling also keep the cord from
	// catching the same zuda again straight away.
	if (!player || P_IsObjectOnGround(toucher) || player->springstars || K_isPlayerInSpecialState(player))
		return;
	P_InstaThrust(toucher, 0, 0);
	player->bungee = 1;
	toucher->flags |= MF_NOCLIPTHING;
	player->pflags |= PF_NOFASTFALL;
	// The anchor marks the place of the catch, and its angle, taken from the bungee, is the
	// direction of the later fling.
	mobj_t *anchor = P_SpawnMobj(toucher->x, toucher->y, toucher->z, MT_THOK);
	if (!Gone(anchor))
	{
		P_SetMobjState(anchor, S_INVISIBLE);
		anchor->angle = bungee->angle;
		Link(&toucher->tracer, Gone(anchor) ? nullptr : anchor);
	}
	Sound(bungee, sfx_v3u5a);
}

void Obj_playerBungeeThink(player_t *player)
{
	mobj_t *zuda = player->mo;
	if (Gone(zuda))
		return;
	mobj_t *anchor = zuda->tracer;
	// A rider who respawns, turns spectator or lost the anchor leaves the cord as a hit would.
	if (Gone(anchor) || player->spectator || player->respawn.state != RESPAWNST_NONE)
	{
		Obj_EndBungee(player);
		return;
	}
	// Renewed on each call, so an anchor that nobody tends any more runs out by itself.
	anchor->tics = 4;
	const int32_t flip = P_MobjFlip(zuda);
	if (player->bungee == 1)
	{
		zuda->flags |= MF_NOGRAVITY;
		// The cord brakes by a tenth per tic with gravity off. A fall of 30 units a tic takes 16
		// tics to drop below 6, where the recoil starts.
		zuda->momz = zuda->momz * 9 / 10;
		if (std::abs(zuda->momz) < Mos(6))
		{
			player->bungee = 2;
			zuda->momz = flip * mapobjectscale;
			Sound(zuda, sfx_v3u81);
		}
	}
	else if (player->bungee == 2)
	{
		const fixed16_t oldmomz = zuda->momz;
		zuda->momz = zuda->momz * 12 / 10;
		// The recoil ends once the zuda is past the anchor, above it or, when flipped, below it.
		if (flip > 0 ? zuda->z > anchor->z : zuda->z < anchor->z)
		{
			// Turns 15 percent of the old vertical speed into forward speed: a rise of 20 gives 3
			// forward, while the new rise of 24 is cut to 18.
			P_InstaThrust(zuda, anchor->angle, (oldmomz * 12) / 80);
			zuda->momz = zuda->momz * 3 / 4;
			player->springstars = 35;
			player->springcolor = kEmerald;
			// Comes last because it removes the anchor, whose angle the fling has just used.
			Obj_EndBungee(player);
			return;
		}
	}
	// The cord is laid anew on each call, from the anchor to seven eighths of the way to the zuda.
	for (int32_t i = 0; i < 8; i++)
	{
		mobj_t *cord = Piece(anchor->x + i * ((zuda->x - anchor->x) / 8), anchor->y + i * ((zuda->y - anchor->y) / 8),
			anchor->z + i * ((zuda->z - anchor->z) / 8), SPR_THOK, 0, 2);
		if (!cord)
			continue;
		P_InstaScale(cord, mapobjectscale / 3);
		cord->color = kEmerald;
		cord->fuse = 2;
	}
}

void Obj_EndBungee(player_t *player)
{
	// Makes the call harmless for a player who is not on a cord.
	if (!player->bungee)
		return;
	player->pflags &= ~PF_NOFASTFALL;
	// Cleared before the mobj is looked at, so the player leaves the cord even when the mobj is
	// gone.
	player->bungee = 0;
	mobj_t *zuda = player->mo;
	if (Gone(zuda))
		return;
	zuda->flags &= ~(MF_NOCLIPTHING | MF_NOGRAVITY);
	mobj_t *anchor = zuda->tracer;
	Link(&zuda->tracer, static_cast<mobj_t *>(nullptr));
	// The type test spares a tracer that something else has since pointed at another kind of mobj,
	// such as a board or a node.
	if (!Gone(anchor) && anchor->type == MT_THOK)
		P_RemoveMobj(anchor);
}

// ------------------------------------------------------------------ pulleys

void Obj_PulleyThink(mobj_t *pulley)
{
	if (pulley->extravalue1 == kPulleySetUp)
	{
		SetUpPulley(pulley);
		return;
	}
	// PulleyStep uses the hook without testing it, so a missing part has to be caught here.
	if (Gone(pulley->target) || Gone(pulley->tracer))
	{
		pulley->extravalue1 = kPulleySetUp;
		return;
	}
	PulleyStep(pulley);
	// Follows the step so that the rope is fitted to the hook's latest height.
	UpdateRope(pulley);
}

void Obj_PulleyHookTouch(mobj_t *hook, mobj_t *toucher)
{
	mobj_t *pulley = hook->tracer;
	player_t *player = toucher->player;
	// One kart per hook, only while the hook waits at its rest, and none that already hangs on a
	// pulley.
	if (!player || !Gone(hook->target) || Gone(pulley) || pulley->extravalue1 != kPulleyWaiting || player->onpulley)
		return;
	Link(&hook->target, toucher);
	pulley->extravalue1 = kPulleyHolding;
	pulley->extravalue2 = 0;
	P_ResetPlayer(player);
	player->onpulley = 1;
	// The kart's heading at the catch is stored on the pulley, and RideHook holds the kart to it
	// during the ride.
	pulley->angle = toucher->angle;
}
