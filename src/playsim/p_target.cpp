// Targeting, attraction, mace chains, rings of objects and item kinds.
#include "playsim/p_target.h"

#include <algorithm>
#include <unordered_set>

#include "console/console.h"
#include "math/m_random.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_sight.h"
#include "playsim/p_tick.h"
#include "world/r_geometry.h"

namespace
{

constexpr randclass_t PR_SUPERMANLOOK = 22;

// In the game, playing, with a live object.
bool Counts(int32_t n)
{
	const player_t &player = players[n];
	return playeringame[n] && !player.spectator && !P_MobjWasRemoved(player.mo) && player.mo->health > 0;
}

fixed16_t Hypot3(fixed16_t dx, fixed16_t dy, fixed16_t dz)
{
	return FixedHypot(FixedHypot(dx, dy), dz);
}

// The mask wraps the index into one turn, negative values included, so callers of Cos and Sin may
// add fine angles without reducing them first.
fixed16_t Cos(int32_t fine)
{
	return finecosine[fine & FINEMASK];
}

fixed16_t Sin(int32_t fine)
{
	return finesine[fine & FINEMASK];
}

int32_t Fine(binangle_t angle)
{
	return static_cast<int32_t>(angle >> ANGLETOFINESHIFT);
}

struct Vec3
{
	fixed16_t x, y, z;
};

// Turned by pitch (fine) about x, then by yaw (fine) about z.
Vec3 Rotate(Vec3 v, int32_t pitch, int32_t yaw)
{
	// Pitch must come first: a quarter turn of it takes a vector along y to z, and the yaw that
	// follows leaves it there.
	const Vec3 p{v.x, FixedMul(v.y, Cos(pitch)) - FixedMul(v.z, Sin(pitch)),
		FixedMul(v.y, Sin(pitch)) + FixedMul(v.z, Cos(pitch))};
	return {FixedMul(p.x, Cos(yaw)) - FixedMul(p.y, Sin(yaw)), FixedMul(p.x, Sin(yaw)) + FixedMul(p.y, Cos(yaw)), p.z};
}

bool IsChainLink(int32_t type)
{
	return type == MT_SMALLMACECHAIN || type == MT_BIGMACECHAIN || type == MT_SMALLGRABCHAIN || type == MT_BIGGRABCHAIN;
}

void StartSound(const mobj_t *origin, int32_t sfx)
{
	// A sound number of 0, or no hook installed, means silence.
	if (sfx && mobj_hooks.start_sound)
		mobj_hooks.start_sound(origin, sfx);
}

// Measures to the axis circle, not its centre, so a point inside gives a negative distance: 100
// units from an axis of radius 512 counts as -412 and beats a circle 50 units away. That is why
// best, not a special distance, marks the first find. On a tie the earlier one in the list stays.
mobj_t *ClosestAxis(fixed16_t x, fixed16_t y)
{
	mobj_t *best = nullptr;
	fixed16_t bestdist = 0;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		if (P_MobjWasRemoved(mo) || mo->type != MT_AXIS)
			continue;
		const fixed16_t dist = R_PointToDist2(x, y, mo->x, mo->y) - mo->radius;
		if (!best || dist < bestdist)
		{
			best = mo;
			bestdist = dist;
		}
	}
	if (!best)
		CONS_Alert(ALERT_ERROR, "No axis points found!\n");
	return best;
}

} // namespace

bool P_BossTargetPlayer(mobj_t *actor, bool closest)
{
	// A negative lastlook asks for a random starting slot; the remainder below brings it into the
	// player range.
	if (actor->lastlook < 0)
		actor->lastlook = P_RandomByte(PR_UNDEFINED);
	actor->lastlook %= MAXPLAYERS;
	const int32_t stop = actor->lastlook;
	int32_t examined = 0;
	// Holds the best distance plus one, so 0 can mean that nobody was found even when a player
	// stands at distance 0. It also lets a later player win a tie: after 100 is kept as 101,
	// another 100 still passes the test.
	fixed16_t kept = 0;
	bool first = true;
	for (;; actor->lastlook = (actor->lastlook + 1) % MAXPLAYERS)
	{
		// A full circle is done. Without closest, kept is still 0 here and the answer is false;
		// the old target then stays in place.
		if (!first && actor->lastlook == stop)
			return kept != 0;
		first = false;
		const int32_t n = actor->lastlook;
		if (!playeringame[n])
			continue;
		// Spectators and dead players use up the two tries as well. The third in-game slot ends
		// the call with lastlook resting on it, so the next call starts there.
		if (!closest && examined++ == 2)
			return false;
		if (!Counts(n))
			continue;
		mobj_t *mo = players[n].mo;
		if (!P_CheckSight(actor, mo))
			continue;
		if (!closest)
		{
			P_SetTarget2(&actor->target, mo);
			return true;
		}
		const fixed16_t dist = R_PointToDist2(actor->x, actor->y, mo->x, mo->y);
		if (!kept || dist < kept)
		{
			kept = dist + 1;
			P_SetTarget2(&actor->target, mo);
		}
	}
}

bool P_SupermanLook4Players(mobj_t *actor)
{
	int32_t candidates[MAXPLAYERS];
	int32_t count = 0;
	for (int32_t n = 0; n < MAXPLAYERS; n++)
		if (Counts(n) && players[n].respawn.state == 0)
			candidates[count++] = n;
	// Leaving before the draw keeps the random sequence untouched when nobody qualifies.
	if (count == 0)
		return false;
	P_SetTarget2(&actor->target, players[candidates[P_RandomKey(PR_SUPERMANLOOK, count)]].mo);
	return true;
}

mobj_t *P_GetClosestAxis(const mobj_t *source)
{
	return ClosestAxis(source->x, source->y);
}

void P_Attract(mobj_t *source, mobj_t *dest, bool grab)
{
	// The tracer is only a condition here: the steering works on dest alone.
	if (dest->health <= 0 || !dest->player || !source->tracer)
		return;
	const fixed16_t tx = dest->x, ty = dest->y, tz = dest->z + dest->height / 2;
	const fixed16_t dx = tx - source->x, dy = ty - source->y, dz = tz - source->z;
	// At least 1, because the distance is a divisor below.
	const fixed16_t dist = std::max(Hypot3(dx, dy, dz), 1);
	if (grab && source->movefactor)
	{
		// The stride grows by half a unit per call, so a grabbed object speeds up until one stride
		// covers the remaining distance and it lands.
		source->movefactor += FRACUNIT / 2;
		if (dist < source->movefactor)
		{
			source->momx = source->momy = source->momz = 0;
			P_MoveOrigin(source, tx, ty, tz);
			return;
		}
		// The angle is measured from the vertical: with the target level with source it is a
		// quarter turn, so the sine gives the full stride to the horizontal part and the cosine
		// gives momz nothing. The horizontal heading is source->angle, not dx and dy, so that
		// angle must already point at dest.
		const int32_t vangle = Fine(R_PointToAngle2(source->z, 0, tz, FixedHypot(dx, dy)));
		const fixed16_t mf = source->movefactor;
		source->momx = FixedMul(Sin(vangle), FixedMul(Cos(Fine(source->angle)), mf));
		source->momy = FixedMul(Sin(vangle), FixedMul(Sin(Fine(source->angle)), mf));
		source->momz = FixedMul(Cos(vangle), mf);
		return;
	}
	// Adding the target's own horizontal speed lets source gain on a player who is running away.
	const fixed16_t speed = FixedHypot(dest->momx, dest->momy) +
		FixedMul(source->scale, grab ? 8 * FRACUNIT : source->info->speed);
	source->momx = FixedMul(FixedDiv(dx, dist), speed);
	source->momy = FixedMul(FixedDiv(dy, dist), speed);
	source->momz = FixedMul(FixedDiv(dz, dist), speed);
	// What is left after the step exceeds dist only if the step is more than twice as long: at
	// distance 10 a step of 25 leaves 15 and lands, while a step of 15 leaves 5 and keeps its
	// momentum.
	if (Hypot3(dx - source->momx, dy - source->momy, dz - source->momz) > dist)
	{
		source->momx = source->momy = source->momz = 0;
		P_RelinkAt(source, tx, ty, tz);
	}
}

void P_MaceRotate(mobj_t *center, int32_t baserot, int32_t baseprevrot)
{
	const bool swinging = (center->flags2 & MF2_STRONGBOX) != 0;
	const int32_t pitch = center->threshold, yaw = Fine(center->angle);
	int32_t lastthreshold = -1, lastfriction = -1;
	Vec3 link{}, across{};
	bool haveacross = false, dosound = false;
	// Ends the walk when hnext leads back to a member already placed.
	std::unordered_set<const mobj_t *> visited;
	for (mobj_t *mo = center->hnext; mo && visited.insert(mo).second; mo = mo->hnext)
	{
		if (P_MobjWasRemoved(mo) || mo->health == 0)
			continue;
		mo->momx = mo->momy = mo->momz = 0;
		fixed16_t length = mo->info->speed ? mo->info->speed : mobjinfo[MT_SMALLMACECHAIN].speed;
		if (center->scale != FRACUNIT)
			length = FixedMul(length, center->scale);
		// Neighbours with equal threshold and friction share one link vector, worked out from the
		// length of the first of them. Keeping such members together in the chain saves the
		// trigonometry.
		if (mo->threshold != lastthreshold || mo->friction != lastfriction)
		{
			lastthreshold = mo->threshold;
			lastfriction = mo->friction;
			// The centre's movefactor, in degrees, bends the link out of its plane of rotation: at
			// 0 all the length stays in the plane and side is 0.
			const int32_t pinch = Fine(FixedAngle(center->movefactor * FRACUNIT));
			const fixed16_t along = FixedMul(length, Cos(pinch)), side = -FixedMul(length, Sin(pinch));
			if (swinging)
			{
				// The swing follows a cosine with lastlook as its widest angle in degrees: 60 with
				// a cosine of one half gives 30. Angle 0 hangs straight down, and the sound is due
				// when the cosine changes sign.
				const fixed16_t s = FixedMul(Cos(baserot + mo->threshold), center->lastlook * FRACUNIT);
				const int32_t f = Fine(FixedAngle(s)) + mo->friction;
				link = {-FixedMul(along, Sin(f)), side, -FixedMul(along, Cos(f))};
				dosound = (s < 0) != (Cos(baseprevrot + mo->threshold) < 0);
			}
			else
			{
				const int32_t f = (mo->friction + baserot + mo->threshold) & FINEMASK;
				const int32_t prev = (baseprevrot + mo->threshold + mo->friction) & FINEMASK;
				link = {FixedMul(along, Cos(f)), side, FixedMul(along, Sin(f))};
				// This bit flips when the angle passes 0 or half a turn, so a full turn is heard
				// twice.
				dosound = ((prev ^ f) & (FINEANGLES / 2)) != 0;
			}
			link = Rotate(link, pitch, yaw);
		}
		// The first member with the flag uses up the sound, so a group plays it once at most.
		if (dosound && (mo->flags2 & MF2_BOSSNOTRAP))
		{
			StartSound(mo, mo->info->activesound);
			dosound = false;
		}
		// movecount is the member's distance from the centre, counted in links.
		Vec3 offset{mo->movecount * link.x, mo->movecount * link.y, mo->movecount * link.z};
		if (mo->movefactor)
		{
			if (!haveacross)
			{
				// The sideways direction is the same for the whole chain, so it is turned once,
				// and only if a member needs it.
				across = Rotate({0, length, 0}, pitch, yaw);
				haveacross = true;
			}
			offset.x += mo->movefactor * across.x;
			offset.y += mo->movefactor * across.y;
			offset.z += mo->movefactor * across.z;
		}
		// z is the object's bottom, so it is lowered to put the body on the link. A chain link of
		// height 32 drops by 8, or by 24 when flipped.
		fixed16_t lower = IsChainLink(mo->type) ? mo->height / 4 : mo->height / 2;
		if (mo->eflags & MFE_VERTICALFLIP)
			lower = mo->height - lower;
		P_RelinkAt(mo, center->x + offset.x, center->y + offset.y, center->z + offset.z - lower);
	}
}

void P_SpawnParaloop(fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t radius, int32_t number, int32_t type,
	int32_t state, binangle_t rotangle, bool spawncenter)
{
	if (number <= 0)
		return;
	// The ring is drawn at four fifths of the given radius: 80 units become 64, which gives a fuse
	// of 17 and 10 tics below.
	const fixed16_t r = FixedDiv(radius, 5 * FRACUNIT / 4);
	const int32_t units = r >> FRACBITS;
	for (int32_t i = 0; i < number; i++)
	{
		const int32_t fa = i * (FINEANGLES / number);
		const Vec3 v = Rotate({FixedMul(Cos(fa), r), 0, FixedMul(Sin(fa), r)}, Fine(rotangle), 0);
		mobj_t *mo = P_SpawnMobj(x + v.x, y + v.y, z + v.z, type);
		if (!mo)
			continue;
		mo->z -= mo->height / 2;
		mo->angle = R_PointToAngle2(mo->x, mo->y, x, y);
		const fixed16_t dist = std::max(Hypot3(x - mo->x, y - mo->y, z - mo->z), 1);
		mo->momx = FixedMul(FixedDiv(x - mo->x, dist), 5 * FRACUNIT);
		mo->momy = FixedMul(FixedDiv(y - mo->y, dist), 5 * FRACUNIT);
		mo->momz = FixedMul(FixedDiv(z - mo->z, dist), 5 * FRACUNIT);
		if (state && !P_SetMobjState(mo, state))
			continue;
		mo->fuse = units / 4 + 1;
		// This comes after the momentum is set, so an object moved to the centre keeps its course
		// and flies out the other side.
		if (spawncenter)
			P_RelinkAt(mo, x, y, z);
		mo->flags = (mo->flags & ~MF_SPECIAL) | MF_NOCLIPTHING;
		if (units < 4)
		{
			mo->fuse = 2;
			mo->tics = 1;
		}
		else
			mo->tics = units < 28 ? 1 : units / 4 - 6;
	}
}

void P_SpawnHoopOfSomething(fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t radius, int32_t number, int32_t type,
	binangle_t rotangle)
{
	const mobj_t *axis = ClosestAxis(x, y);
	if (!axis)
	{
		CONS_Alert(ALERT_WARNING, "You forgot to put axis points in the map!\n");
		return;
	}
	if (number <= 0)
		return;
	// The given point only picks a direction from the axis. The hoop's centre lies on the axis
	// circle: with radius 512 at the origin, (600, 0) moves to (512, 0).
	const int32_t outward = Fine(R_PointToAngle2(axis->x, axis->y, x, y));
	const fixed16_t cx = axis->x + FixedMul(axis->radius, Cos(outward));
	const fixed16_t cy = axis->y + FixedMul(axis->radius, Sin(outward));
	const int32_t facing = Fine(R_PointToAngle2(cx, cy, axis->x, axis->y));
	const int32_t size = radius >> FRACBITS;
	for (int32_t i = 0; i < number; i++)
	{
		const int32_t fa = i * (FINEANGLES / number);
		// The yaw turns the ring's x toward the axis, so the hoop stands across the path around
		// it. The size is in whole units; a fraction of the radius is dropped.
		const Vec3 v = Rotate({Cos(fa) * size, 0, Sin(fa) * size}, Fine(rotangle), facing);
		mobj_t *mo = P_SpawnMobj(cx + v.x, cy + v.y, z + v.z, type);
		if (mo)
			mo->z -= mo->height / 2;
	}
}

bool P_IsZudaFieldItem(int32_t type)
{
	return P_CanDeleteZudaItem(static_cast<mobjtype_t>(type));
}

bool K_IsMissileOrZudaItem(const mobj_t *mo)
{
	return (mo->flags & MF_MISSILE) || P_IsZudaFieldItem(mo->type) || mo->type == MT_SPB;
}
