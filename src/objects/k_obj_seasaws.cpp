// See-saws: rotating arms that catch a fast zuda on an arm, swing it round
// their centre and throw it off at three times its entry speed. The two-armed
// kind swings until the swing runs out and whips the zuda back before letting
// go; the one-armed kind with a wheel at its end swings it through one turn.
#include <algorithm>
#include <cstdlib>

#include "info/info.h"
#include "info/sfx_numbers.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_round.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "render/r_things.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{

using behave::Cos;
using behave::Gone;
using behave::Sin;
using behave::Sound;

// Distances here and below are in units of the centre's scale, which is twice mapobjectscale: 87
// stands for 174 map units at scale 1.0.
constexpr int32_t kCooldown = 17, kDLZArmVisuals[] = {32, 87}, kGPZHitboxes[] = {64, 80, 96, 112};
constexpr int32_t kGPZWheelFrames[] = {0, 3, 1, 3};
constexpr int32_t kDLZHitboxes = 8, kGPZWheelOut = 96, kGPZWheelRadius = 32;

enum class kind_t
{
	dlz,
	gpz,
};

// What tells the two kinds apart, so that Spawn and Update can serve both.
struct layout_t
{
	kind_t kind;
	int32_t base_sprite, visual_sprite;
	mobjtype_t hitbox;
};

constexpr layout_t kDLZ{kind_t::dlz, SPR_DLZS, SPR_DLZS, MT_DLZ_SEASAW_HITBOX};
constexpr layout_t kGPZ{kind_t::gpz, SPR_GPPS, SPR_GPZS, MT_GPZ_SEASAW_HITBOX};

// Pointers kept in a mobj are set through this throughout the see-saw code, not by plain
// assignment, so that P_SetTarget2 sees every change.
template <typename T>
void Link(T **slot, T *to)
{
	P_SetTarget2(slot, to);
}

fixed16_t PieceZ(const mobj_t *centre)
{
	return centre->z + P_MobjFlip(centre) * 8 * mapobjectscale;
}

// A piece of the see-saw at its centre, following it (its target), flipped with it.
mobj_t *Piece(mobj_t *centre, mobjtype_t type, bool flip2)
{
	mobj_t *piece = P_SpawnMobj(centre->x, centre->y, PieceZ(centre), type);
	if (Gone(piece))
		return nullptr;
	Link(&piece->target, centre);
	// Held until the first Update, which then gives 3 tics at a time. Once updates stop, a piece's
	// state runs out within those tics.
	piece->tics = -1;
	if (centre->eflags & MFE_VERTICALFLIP)
	{
		piece->eflags |= MFE_VERTICALFLIP;
		if (flip2)
			piece->flags2 |= MF2_OBJECTFLIP;
	}
	return piece;
}

// Appends a piece to the centre's chain through next; the chain's last link is kept in tail.
void Append(mobj_t *&tail, mobj_t *piece, mobj_t *mobj_t::*next)
{
	// The centre is the first tail, so the first piece hangs on the centre itself and each later
	// one on the piece before it. A piece that failed to spawn is not passed here and leaves the
	// tail as it was.
	Link(&(tail->*next), piece);
	tail = piece;
}

mobj_t *Visual(mobj_t *centre, const layout_t &layout, int32_t frame, mobj_t *&tail)
{
	mobj_t *visual = Piece(centre, MT_SEASAW_VISUAL, true);
	if (!visual)
		return nullptr;
	visual->sprite = layout.visual_sprite;
	// A paper sprite is drawn flat along its angle, which is why PlaceVisual sets a facing.
	visual->frame = static_cast<uint32_t>(frame) | FF_PAPERSPRITE;
	Append(tail, visual, &mobj_t::hnext);
	return visual;
}

mobj_t *Hitbox(mobj_t *centre, const layout_t &layout, int32_t arm, mobj_t *&tail)
{
	mobj_t *hitbox = Piece(centre, layout.hitbox, true);
	if (!hitbox)
		return nullptr;
	hitbox->extravalue1 = arm;
	// hprev is a second chain forward from the centre here, not the way back along hnext: visuals
	// hang on one, hitboxes on the other.
	Append(tail, hitbox, &mobj_t::hprev);
	return hitbox;
}

void Spawn(mobj_t *centre, const layout_t &layout)
{
	centre->destscale = 2 * mapobjectscale;
	P_SetScale(centre, 2 * mapobjectscale);
	// extravalue1 is the arm's current angle; angle stays the rest position to which Rest returns
	// it.
	centre->extravalue1 = static_cast<int32_t>(centre->angle);
	if (mobj_t *base = Piece(centre, MT_THOK, false))
	{
		base->sprite = layout.base_sprite;
		base->frame = 0;
		Link(&centre->tracer, base);
	}
	mobj_t *visuals = centre, *hitboxes = centre;
	// Update tells pieces apart by their place in the chain alone, so this order must match it:
	// visuals 0 and 1 and hitboxes 0 to 7 are the first arm, the rest the second.
	if (layout.kind == kind_t::dlz)
		for (const int32_t arm : {0, 1})
		{
			Visual(centre, layout, 1, visuals);
			Visual(centre, layout, 2, visuals);
			for (int32_t i = 0; i < kDLZHitboxes; i++)
				Hitbox(centre, layout, arm, hitboxes);
		}
	else
	{
		for (int32_t i = 0; i < 4; i++)
		{
			Visual(centre, layout, kGPZWheelFrames[i], visuals);
			Hitbox(centre, layout, 0, hitboxes);
		}
		// The hub comes fifth, after the four rim pieces; Update looks for it at index 4.
		Visual(centre, layout, 2, visuals);
	}
}

// A point dist units (at the centre's scale) from (x, y) along a.
void Along(const mobj_t *centre, fixed16_t x, fixed16_t y, binangle_t a, int32_t dist, fixed16_t *outx, fixed16_t *outy)
{
	const fixed16_t reach = dist * centre->scale;
	*outx = x + FixedMul(reach, Cos(a));
	*outy = y + FixedMul(reach, Sin(a));
}

// Whether the piece stands elsewhere: an arm at rest leaves its pieces where they are, with no move to check.
bool Moves(const mobj_t *piece, fixed16_t x, fixed16_t y, fixed16_t z)
{
	return piece->x != x || piece->y != y || piece->z != z;
}

void PlaceVisual(mobj_t *centre, mobj_t *visual, fixed16_t x, fixed16_t y, binangle_t facing, fixed16_t scale,
	bool trail)
{
	if (Moves(visual, x, y, PieceZ(centre)))
		P_MoveOrigin(visual, x, y, PieceZ(centre));
	if (Gone(visual))
		return;
	visual->angle = facing;
	// Renews the piece's life; without an update each tic or two it would run out.
	visual->tics = 3;
	visual->destscale = scale;
	P_SetScale(visual, scale);
	// After-images are left on odd tics only and last 3 tics, in the centre's colour.
	if (trail && (leveltime & 1))
		if (mobj_t *ghost = P_SpawnGhostMobj(visual); !Gone(ghost))
		{
			ghost->colorized = 1;
			ghost->color = centre->color;
			ghost->fuse = 3;
		}
}

void PlaceHitbox(mobj_t *centre, mobj_t *hitbox, fixed16_t x, fixed16_t y, binangle_t facing)
{
	const fixed16_t z = PieceZ(centre);
	if (Moves(hitbox, x, y, z))
		P_SetOrigin(hitbox, x, y, z);
	if (Gone(hitbox))
		return;
	// The earlier positions are overwritten with the new one, so nothing is interpolated between
	// the old place and this one.
	hitbox->old_x = hitbox->old_x2 = x;
	hitbox->old_y = hitbox->old_y2 = y;
	hitbox->old_z = hitbox->old_z2 = z;
	hitbox->angle = facing;
	hitbox->tics = 3;
}

void Update(mobj_t *centre, const layout_t &layout, bool trail)
{
	if (mobj_t *base = centre->tracer; !Gone(base))
	{
		if (Moves(base, centre->x, centre->y, PieceZ(centre)))
			P_MoveOrigin(base, centre->x, centre->y, PieceZ(centre));
		base->destscale = centre->scale;
		P_SetScale(base, centre->scale);
		base->tics = 3;
	}
	// Both chains are collected before any piece is moved, so the walk does not depend on links
	// that a move might change.
	const std::vector<mobj_t *> visuals = behave::ChainLinks(centre->hnext, &mobj_t::hnext);
	const std::vector<mobj_t *> hitboxes = behave::ChainLinks(centre->hprev, &mobj_t::hprev);
	const binangle_t arm = static_cast<binangle_t>(centre->extravalue1);
	fixed16_t x, y;
	if (layout.kind == kind_t::dlz)
	{
		for (std::size_t i = 0; i < visuals.size() && i < 4; i++)
		{
			// The arms lie across the see-saw's angle: the first 90 degrees to its left, the
			// second 90 to its right.
			const binangle_t a = i < 2 ? arm + ANGLE_90 : arm - ANGLE_90;
			Along(centre, centre->x, centre->y, a, kDLZArmVisuals[i % 2], &x, &y);
			PlaceVisual(centre, visuals[i], x, y, a, centre->scale, trail);
		}
		for (std::size_t i = 0; i < hitboxes.size() && i < 2 * kDLZHitboxes; i++)
		{
			const binangle_t a = i < kDLZHitboxes ? arm + ANGLE_90 : arm - ANGLE_90;
			// Eight boxes an arm, at 16, 32 and so on to 128. Index 7 is the tip of the first arm
			// at 128, index 8 starts the second at 16.
			Along(centre, centre->x, centre->y, a, 16 * static_cast<int32_t>(i % kDLZHitboxes + 1), &x, &y);
			PlaceHitbox(centre, hitboxes[i], x, y, a);
		}
		return;
	}
	const binangle_t a = arm + ANGLE_90;
	fixed16_t wheelx, wheely;
	Along(centre, centre->x, centre->y, a, kGPZWheelOut, &wheelx, &wheely);
	for (std::size_t k = 0; k < visuals.size() && k < 5; k++)
	{
		if (k == 4)
		{
			PlaceVisual(centre, visuals[k], wheelx, wheely, a + ANGLE_90, 2 * centre->scale, trail);
			continue;
		}
		const binangle_t spoke = a + static_cast<binangle_t>(k + 1) * ANGLE_90;
		Along(centre, wheelx, wheely, spoke, kGPZWheelRadius, &x, &y);
		// The facing works out to the spoke's angle plus 90 degrees, so each piece lies along the
		// rim. For k = 0 the spoke is a + 90 and the facing a - 180, the same as a + 180.
		PlaceVisual(centre, visuals[k], x, y, a + static_cast<binangle_t>(k) * ANGLE_90 - ANGLE_180, 2 * centre->scale,
			trail);
	}
	for (std::size_t i = 0; i < hitboxes.size() && i < std::size(kGPZHitboxes); i++)
	{
		Along(centre, centre->x, centre->y, a, kGPZHitboxes[i], &x, &y);
		PlaceHitbox(centre, hitboxes[i], x, y, a);
	}
}

const layout_t &LayoutOf(const mobj_t *centre)
{
	return centre->type == MT_GPZ_SEASAW_SPAWN ? kGPZ : kDLZ;
}

// The riding zuda, or none: gone, not a player's, or let go because its player respawns or turns spectator.
mobj_t *Rider(mobj_t *centre)
{
	// Besides answering, this lets go of a player who respawns or spectates by clearing the swing
	// fields. The centre's target stays until Rest clears it, so a target alone does not mean the
	// see-saw is taken; player->seasaw decides.
	mobj_t *rider = centre->target;
	if (Gone(rider) || !rider->player)
		return nullptr;
	player_t *player = rider->player;
	if (player->seasaw && (player->spectator || player->respawn.state != RESPAWNST_NONE))
	{
		player->seasaw = player->seasawdir = 0;
		player->seasawangle = 0;
		player->seasawangleadd = player->seasawmoreangle = 0;
		return nullptr;
	}
	return player->seasaw ? rider : nullptr;
}

// The arm back at rest, no rider.
void Rest(mobj_t *centre, bool trail)
{
	centre->extravalue1 = static_cast<int32_t>(centre->angle);
	Link(&centre->target, static_cast<mobj_t *>(nullptr));
	// Needed even at rest, since Update is what renews the pieces' tics.
	Update(centre, LayoutOf(centre), trail);
}

// The rider; without one the arm rests.
mobj_t *RiderOrRest(mobj_t *centre)
{
	mobj_t *rider = Rider(centre);
	if (!rider)
		Rest(centre, false);
	return rider;
}

void Throw(mobj_t *centre, mobj_t *rider, binangle_t angle, int32_t sfx)
{
	player_t *player = rider->player;
	// Rest clears the centre's target but not movefactor, the entry speed used for the throw
	// below. The rider is reached through the parameter from here on.
	Rest(centre, false);
	P_SetPlayerAngle(player, angle);
	rider->angle = angle;
	P_MoveOrigin(rider, rider->x, rider->y, rider->z);
	P_InstaThrust(rider, angle, 3 * centre->movefactor);
	Sound(rider, sfx);
	player->seasawangle = 0;
	player->seasawangleadd = player->seasawmoreangle = 0;
	player->seasaw = 0;
}

void Carry(mobj_t *centre, mobj_t *rider)
{
	const player_t *player = rider->player;
	// seasawdist is kept in whole units, so it is turned into fixed point here.
	const fixed16_t dist = player->seasawdist * FRACUNIT;
	P_MoveOrigin(rider, centre->x + FixedMul(dist, Cos(player->seasawangle)),
		centre->y + FixedMul(dist, Sin(player->seasawangle)), centre->z + 8 * mapobjectscale);
}

// Arm and rider turn by the same step and so keep their places relative to each other. The sum is
// unsigned because angles wrap at a full turn, which would overflow a signed field.
void Turn(mobj_t *centre, player_t *player, int64_t step)
{
	centre->extravalue1 = static_cast<int32_t>(
		static_cast<uint32_t>(centre->extravalue1) + static_cast<uint32_t>(step));
	player->seasawangle += static_cast<binangle_t>(step);
}

int32_t Direction(const mobj_t *centre)
{
	return centre->extravalue2 ? 1 : -1;
}

// A swing's step at speed s (in whole units a tic): s degrees, 4 at least, in the swing's direction.
int64_t SwingStep(int32_t s, int32_t dir)
{
	// 64 bits, because from about 180 degrees on the product no longer fits a signed 32-bit value.
	return (s >= 4 ? int64_t{s} * ANG1 : int64_t{4} * ANG1) * dir;
}

void DLZSwing(mobj_t *centre, player_t *player, int32_t dir)
{
	// A third of the entry speed: 36 units a tic swing the arm by 12 degrees a tic at scale 1.0.
	const int32_t s = (centre->movefactor / 3) / mapobjectscale;
	int64_t step = SwingStep(s, dir);
	// Past 176 the swing is braked by a growing divisor, which starts at (176 - 160) >> 3 = 2 and
	// so cannot be 0. At 12 degrees a tic the count reaches 180, 192, 204 and 216, giving divisors
	// 2, 4, 5 and 7.
	if (player->seasawangleadd >= 176)
		step /= (player->seasawangleadd - 160) >> 3;
	Turn(centre, player, step);
	// Counts the full speed, not the braked step; otherwise the divisor would grow ever more
	// slowly.
	player->seasawangleadd += std::max(s, 4);
	P_SetPlayerAngle(player, player->seasawangle + dir * ANGLE_90);
	// The zuda slides outwards by one unit a tic, up to 160 scaled units.
	player->seasawdist = std::min(player->seasawdist + 1, 160 * mapobjectscale / FRACUNIT);
	// The division drops the fraction, so a step under 2 degrees ends the swing: 12 / 7 counts as
	// 1. The fields are then set up for the whip.
	if (std::abs(step / ANG1) <= 1)
	{
		player->seasawdir = 1;
		player->seasawangleadd = 0;
		player->seasawmoreangle = -170;
		Sound(player->mo, sfx_v3u88);
		Sound(player->mo, sfx_s3ka2);
	}
}

// The whip back; true once it let the zuda go.
bool DLZWhip(mobj_t *centre, mobj_t *rider, int32_t dir)
{
	player_t *player = rider->player;
	// Odd steps of 1, 3, 5 degrees and so on against the swing, so after n tics the arm has turned
	// back n x n degrees.
	const int32_t whip = -(2 * centre->cvmem + 1) * dir;
	centre->cvmem++;
	player->seasawangleadd += std::abs(whip) / 2;
	Turn(centre, player, int64_t{whip} * ANG1);
	P_SetPlayerAngle(player, player->seasawangle - dir * ANGLE_90);
	// With seasawmoreangle at -170 the limit is 170. The halved steps add 0, 1, 2 and so on,
	// reaching 171 on the 19th tic, when the arm has turned 361 degrees, about one full turn.
	if (player->seasawangleadd < player->seasawmoreangle + 340)
		return false;
	Throw(centre, rider, centre->angle, sfx_cdfm62);
	K_SetTireGrease(player, 105);
	Update(centre, kDLZ, true);
	return true;
}

// The zuda's direction of motion against the see-saw's facing, in whole degrees 0 to 180.
int32_t ApproachDegrees(const mobj_t *zuda, const mobj_t *centre)
{
	const int32_t moving = static_cast<int32_t>(R_PointToAngle2(0, 0, zuda->momx, zuda->momy) / ANG1);
	const int32_t facing = static_cast<int32_t>(centre->angle / ANG1);
	// Brought to the shorter way round: moving at 350 against a facing of 10 gives 340, then -20,
	// and so 20.
	int32_t d = (moving - facing) % 360;
	if (d > 180)
		d -= 360;
	else if (d < -180)
		d += 360;
	return std::abs(d);
}

// Steps 1 to 4 of a catch: the zuda may be caught by this hitbox's see-saw now.
mobj_t *Catchable(mobj_t *zuda, mobj_t *hitbox)
{
	player_t *player = zuda->player;
	mobj_t *centre = hitbox->target;
	if (!player || Gone(centre) || player->seasawcooldown || player->respawn.timer || K_isPlayerInSpecialState(player))
		return nullptr;
	// Rider may free a see-saw whose player has begun to respawn, so the next zuda can be caught
	// at once.
	if (Rider(centre))
		return nullptr;
	// The heights must overlap; edges that just touch still count.
	if (zuda->z > hitbox->z + hitbox->height || zuda->z + zuda->height < hitbox->z)
		return nullptr;
	// Too slow a zuda is not caught: it needs a third of the speed K_GetZudaSpeed gives for it.
	if (player->speed < K_GetZudaSpeed(player, false, false) / 3)
		return nullptr;
	return centre;
}

// Starts a ride with its counters at 0. seasawdist and seasawangle are left to the caller, which
// must set them before the centre thinks again.
void Catch(mobj_t *centre, mobj_t *zuda, int32_t direction, int32_t sfx)
{
	player_t *player = zuda->player;
	// The entry speed sets both the pace of the swing and the strength of the throw.
	centre->movefactor = player->speed;
	centre->extravalue2 = direction;
	Link(&centre->target, zuda);
	centre->cvmem = 0;
	player->seasawangleadd = 0;
	player->seasawdir = 0;
	player->seasaw = 1;
	player->seasawcooldown = kCooldown;
	player->pflags |= PF_STASIS;
	Sound(zuda, sfx);
}

bool Extra(const mobj_t *centre)
{
	// A centre without a map thing has no spawnpoint and counts as not extra.
	return centre->spawnpoint && (centre->spawnpoint->options & MTF_EXTRA);
}

} // namespace

void Obj_DLZSeasawSpawn(mobj_t *centre)
{
	Spawn(centre, kDLZ);
	// Spawn leaves all pieces stacked at the centre; this spreads them along the arms.
	Update(centre, kDLZ, false);
}

void Obj_GPZSeasawSpawn(mobj_t *centre)
{
	Spawn(centre, kGPZ);
	Update(centre, kGPZ, false);
}

void Obj_DLZSeasawUpdate(mobj_t *centre, bool trail)
{
	Update(centre, kDLZ, trail);
}

void Obj_GPZSeasawUpdate(mobj_t *centre, bool trail)
{
	Update(centre, kGPZ, trail);
}

void Obj_DLZSeasawThink(mobj_t *centre)
{
	mobj_t *rider = RiderOrRest(centre);
	if (!rider)
		return;
	player_t *player = rider->player;
	const int32_t dir = Direction(centre);
	// Read before the swing runs, because DLZSwing may set seasawdir. The whip then starts on the
	// next tic.
	const bool whipping = player->seasawdir != 0;
	if (!whipping)
		DLZSwing(centre, player, dir);
	else if (DLZWhip(centre, rider, dir))
		return;
	Carry(centre, rider);
	Update(centre, kDLZ, whipping);
}

void Obj_GPZSeasawThink(mobj_t *centre)
{
	mobj_t *rider = RiderOrRest(centre);
	if (!rider)
		return;
	player_t *player = rider->player;
	const int32_t dir = Direction(centre);
	// Three eighths of the entry speed: 40 units a tic give 15 degrees, a full turn in 24 tics at
	// scale 1.0.
	const int32_t s = ((centre->movefactor * 3) / 4) / (2 * mapobjectscale);
	const int64_t step = SwingStep(s, dir);
	// Renewed on every tic of the ride, so the full cooldown is still ahead when the zuda is
	// thrown.
	player->seasawcooldown = kCooldown;
	Turn(centre, player, step);
	player->seasawangleadd += std::max(s, 4);
	P_SetPlayerAngle(player, player->seasawangle + dir * ANGLE_90);
	player->seasawdist = 184 * mapobjectscale / FRACUNIT;
	if (player->seasawangleadd >= 360)
	{
		// A zuda that came from behind is thrown the opposite way, so it leaves in the general
		// direction it was going.
		Throw(centre, rider, centre->angle + (centre->threshold ? ANGLE_180 : 0), sfx_s3kb6);
		Update(centre, kGPZ, true);
		return;
	}
	Carry(centre, rider);
	Update(centre, kGPZ, false);
}

void Obj_DLZSeasawCollide(mobj_t *zuda, mobj_t *hitbox)
{
	mobj_t *centre = Catchable(zuda, hitbox);
	if (!centre)
		return;
	int32_t direction = hitbox->extravalue1 ? 1 : 0;
	// Coming from behind, the see-saw itself is turned about, rest angle and arm alike, so the
	// throw along its angle sends the zuda onward. The same push then turns the arm the other way,
	// hence the swapped direction.
	if (ApproachDegrees(zuda, centre) > 60)
	{
		centre->angle += ANGLE_180;
		centre->extravalue1 = static_cast<int32_t>(static_cast<uint32_t>(centre->extravalue1) + ANGLE_180);
		direction = 1 - direction;
	}
	Catch(centre, zuda, direction, sfx_v3u88);
	player_t *player = zuda->player;
	player->seasawdist = R_PointToDist2(centre->x, centre->y, zuda->x, zuda->y) / FRACUNIT;
	player->seasawangle = R_PointToAngle2(centre->x, centre->y, zuda->x, zuda->y);
}

void Obj_GPZSeasawCollide(mobj_t *zuda, mobj_t *hitbox)
{
	mobj_t *centre = Catchable(zuda, hitbox);
	if (!centre)
		return;
	const bool behind = ApproachDegrees(zuda, centre) > 60;
	centre->threshold = behind;
	// Either condition alone reverses the swing; both together cancel out.
	Catch(centre, zuda, behind != Extra(centre), sfx_v3u3c);
	player_t *player = zuda->player;
	// A starting value only: the first think replaces it with the fixed 184 scaled units.
	player->seasawdist = mapobjectscale / 512;
	// Without the extra option this is the centre's angle plus 90 degrees, where the arm lies at
	// rest.
	player->seasawangle = centre->angle + (Extra(centre) ? 0 : ANGLE_180) - ANGLE_90;
}
