// The self-propelled bomb: its launch, its hunt along the waypoint graph for
// the leading player (seek), the lock-on and chase at a speed tied to the
// chased player's own, the wait when its target is lost, its touch and
// explosion, the manta rings it leaves for the others, and the removal of
// item capsules that hold one.
#include <algorithm>
#include <cstdlib>

#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/g_game.h"
#include "info/info.h"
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
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "race/k_pathfind.h"
#include "race/k_specialstage.h"
#include "race/k_waypoint.h"
#include "render/r_things.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"
#include "world/p_specials.h"
#include "world/r_geometry.h"

namespace
{

using behave::Gone;
using behave::Live;

// Kept in extravalue1, with extravalue2 as the timer of the mode. Any value other than chase or
// wait is treated as seek.
enum : int32_t
{
	kSeek = 0,
	kChase = 1,
	kWait = 2,
};
// kPatience is how long a chase lasts once its player has been overtaken, kIntangible how long a
// mode change keeps touches from counting. At a health of kLockOns the bomb no longer locks on.
constexpr int32_t kPatience = 70, kLostWait = 55, kIntangible = 35, kLockOns = 4;
constexpr uint16_t kKetchup = 27, kRed = 22, kInvincFlash = 153;
constexpr randclass_t kLineStream = 3;

// Twice the speed of a kart with speed stat 9, at the level's scale.
fixed16_t BaseSpeed()
{
	return FixedMul(mapobjectscale, 2 * K_GetZudaSpeedFromStat(9));
}

fixed16_t Distance3D(const mobj_t *a, const mobj_t *b)
{
	return FixedHypot(R_PointToDist2(a->x, a->y, b->x, b->y), b->z - a->z);
}

void Stop(mobj_t *spb)
{
	spb->momx = spb->momy = spb->momz = 0;
}

// The range is tested before the arrays are read, so a lastlook of -1 may be passed in.
bool PlayerInRace(int32_t slot)
{
	return slot >= 0 && slot < MAXPLAYERS && playeringame[slot] && !players[slot].spectator;
}

// The best-placed player's zuda (the lower slot on a tie), or the special stage's target.
mobj_t *Candidate(mobj_t *special)
{
	if (special)
		return special;
	const player_t *best = nullptr;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t *player = &players[i];
		// Players who have finished are passed over, so the hunt moves on to the best placed one
		// still racing.
		if (!PlayerInRace(i) || player->exiting || Gone(player->mo))
			continue;
		if (!best || player->position < best->position)
			best = player;
	}
	return best ? best->mo : nullptr;
}

void SetMode(mobj_t *spb, int32_t mode, int32_t timer)
{
	spb->extravalue1 = mode;
	spb->extravalue2 = timer;
	// A caller that wants the bomb to be touchable at once must clear this afterwards, as Chase
	// does when it loses its target.
	spb->cvmem = kIntangible;
}

// Turns toward (x, y, z) by share of the difference, and moves at speed scaled down by the turn left.
binangle_t Steer(mobj_t *spb, fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t speed, fixed16_t share)
{
	// The difference wraps into a signed value, which gives the shorter way round: 350 degrees
	// becomes -10.
	const int32_t h = static_cast<int32_t>(R_PointToAngle2(spb->x, spb->y, x, y) - spb->angle);
	const fixed16_t hdeg = std::abs(AngleFixed(static_cast<binangle_t>(std::abs(h)))) / FRACUNIT;
	// Speed falls evenly with the angle off: full when facing the point, half at 90 degrees, none
	// when it is straight behind. This lets the bomb turn tightly instead of circling.
	const fixed16_t horizontal = FixedMul(speed, FixedDiv(std::max(0, 180 - hdeg) * FRACUNIT, 180 * FRACUNIT));
	// With a share of 1/8, a point 90 degrees off gives a turn of 11.25 degrees this tic.
	const binangle_t turn = static_cast<binangle_t>(FixedMul(h, share));
	spb->angle += turn;
	const binangle_t wantedpitch = R_PointToAngle2(0, 0, R_PointToDist2(spb->x, spb->y, x, y), z - spb->z);
	const int32_t v = static_cast<int32_t>(wantedpitch - static_cast<binangle_t>(spb->movedir));
	const fixed16_t vdeg = std::abs(AngleFixed(static_cast<binangle_t>(std::abs(v)))) / FRACUNIT;
	const fixed16_t vertical = FixedMul(speed, FixedDiv(std::max(0, 180 - vdeg) * FRACUNIT, 180 * FRACUNIT));
	// The pitch lives in movedir between tics and is eased the same way as the heading.
	spb->movedir = static_cast<int32_t>(static_cast<binangle_t>(spb->movedir) + FixedMul(v, share));
	const binangle_t pitch = static_cast<binangle_t>(spb->movedir);
	// The momentum is replaced, not added to, so any push such as Swerve's thrust must come after
	// this call.
	spb->momx = FixedMul(FixedMul(horizontal, behave::Cos(spb->angle)), behave::Cos(pitch));
	spb->momy = FixedMul(FixedMul(horizontal, behave::Sin(spb->angle)), behave::Cos(pitch));
	spb->momz = FixedMul(vertical, behave::Sin(pitch));
	return turn;
}

void SpeedLine(mobj_t *spb)
{
	const fixed16_t dx = P_RandomRange(kLineStream, -24, 24) * FRACUNIT;
	const fixed16_t dy = P_RandomRange(kLineStream, -24, 24) * FRACUNIT;
	// Half the type's height centres the lines on the body rather than the feet.
	const fixed16_t dz = P_RandomRange(kLineStream, -24, 24) * FRACUNIT + mobjinfo[MT_SPB].height / 2;
	mobj_t *line = P_SpawnMobjFromMobj(spb, dx, dy, dz, MT_FASTLINE);
	if (!line)
		return;
	P_SetTarget2(&line->target, spb);
	line->angle = K_MomentumAngleEx(spb, 0);
	line->color = kRed;
	line->colorized = true;
}

// The gap to the surface it rides on: the floor, or the ceiling under flipped gravity.
fixed16_t FeetGap(const mobj_t *spb)
{
	return (spb->eflags & MFE_VERTICALFLIP) ? spb->ceilingz - (spb->z + spb->height) : spb->z - spb->floorz;
}

void Dust(mobj_t *spb, binangle_t turn)
{
	if (!(leveltime & 1) || FeetGap(spb) > 64 * spb->scale)
		return;
	const fixed16_t floor = (spb->eflags & MFE_VERTICALFLIP) ? spb->ceilingz : spb->floorz;
	const int32_t sign = static_cast<int32_t>(turn) < 0 ? -1 : 1;
	// Below 3 degrees of turn the bomb counts as going straight and throws dust to both sides. As
	// Seek turns by an eighth, that is a heading less than 24 degrees off.
	if (AngleFixed(static_cast<binangle_t>(std::abs(static_cast<int32_t>(turn)))) < 3 * FRACUNIT)
	{
		for (const int32_t side : {-1, 1})
		{
			const binangle_t out = spb->angle + static_cast<binangle_t>(side) * ANG60;
			mobj_t *dust = P_SpawnMobjFromMobj(spb, FixedMul(96 * FRACUNIT, behave::Cos(out)),
				FixedMul(96 * FRACUNIT, behave::Sin(out)), 0, MT_SPBDUST);
			if (!dust)
				continue;
			dust->z = floor;
			dust->momx = spb->momx / 2;
			dust->momy = spb->momy / 2;
			P_SetScale(dust, 2 * spb->scale);
			dust->destscale = dust->scale;
			dust->color = kRed;
			dust->colorized = true;
			dust->angle = spb->angle - static_cast<binangle_t>(side) * ANGLE_90;
			P_Thrust(dust, out, 6 * dust->scale);
		}
		return;
	}
	const binangle_t moving = K_MomentumAngleEx(spb, 0);
	// In a left turn sign is 1 and the dust goes to the right, and the reverse in a right turn, so
	// it trails on the outside.
	const binangle_t out = moving - static_cast<binangle_t>(sign) * ANGLE_45;
	mobj_t *dust = P_SpawnMobjFromMobj(spb, FixedMul(24 * FRACUNIT, behave::Cos(out)),
		FixedMul(24 * FRACUNIT, behave::Sin(out)), 0, MT_SPBDUST);
	if (!dust)
		return;
	P_SetMobjState(dust, S_KARTAIZDRIFTSTRAT);
	if (Gone(dust))
		return;
	P_SetTarget2(&dust->target, spb);
	dust->z = floor;
	dust->color = kRed;
	dust->colorized = true;
	dust->angle = moving + static_cast<binangle_t>(sign) * ANGLE_90;
	dust->destscale = 3 * spb->scale / 2;
	P_SetScale(dust, dust->destscale);
	dust->momx = spb->momx * 6 / 5;
	dust->momy = spb->momy * 6 / 5;
	dust->momz = spb->momz * 6 / 5;
}

void MantaRings(mobj_t *spb)
{
	if (modeattacking & ATTACKING_SPB)
		return;
	// movecount starts at 150 and falls to 100, so rings come closer together as the hunt goes on.
	if (leveltime % 60 == 0)
		spb->movecount = std::max(100, spb->movecount - 1);
	// At normal scale and a speed scalar of one, the spacing goes from 4125 units down to 2750.
	// The product with movecount would overflow 32 bits.
	const fixed16_t spacing = static_cast<fixed16_t>(
		static_cast<int64_t>(FixedMul(FixedMul(2750 * FRACUNIT, spb->scale), K_GetZudaGameSpeedScalar(gamespeed))) *
		spb->movecount / 100);
	// reactiontime adds up the distance travelled, not tics. It keeps growing while the bomb is
	// too high, so a ring that is due appears as soon as the surface is near enough.
	spb->reactiontime += FixedHypot(spb->momx, spb->momy);
	if (spb->reactiontime <= spacing || FeetGap(spb) > 24 * spb->scale)
		return;
	spb->reactiontime = 0;
	Obj_MantaRingCreate(spb, spb->target, cv_spbtest.value ? nullptr : spb->tracer);
}

waypoint_t *DestinationOf(mobj_t *tracer)
{
	if (tracer->player)
		return tracer->player->nextwaypoint;
	return K_GetBestWaypointForMobj(tracer, nullptr);
}

// The seeking SPB's record of a hold at current for destination (its mode timer is free while it seeks); 0 where the
// graph is too large to record one.
int32_t HoldKey(const waypoint_t *current, const waypoint_t *destination)
{
	const size_t from = K_GetWaypointHeapIndex(current), to = K_GetWaypointHeapIndex(destination);
	if (from >= 0x7FFF || to >= 0xFFFF)
		return 0;
	return static_cast<int32_t>(((from + 1) << 16) | (to + 1));
}

// The point the seeking SPB heads for; rings false when it must not leave manta rings this tic.
const mobj_t *AimPoint(mobj_t *spb, mobj_t *tracer, bool &rings)
{
	// cusval is the index of the waypoint being headed for, or -1 when there is none and the
	// nearest must be looked up.
	waypoint_t *current = spb->cusval >= 0 ? K_GetWaypointFromIndex(static_cast<size_t>(spb->cusval)) : nullptr;
	if (!current)
		current = K_GetBestWaypointForMobj(spb, nullptr);
	if (!current || Gone(current->mobj))
	{
		// Without a usable waypoint, the bomb heads straight for its target and looks again next
		// tic.
		spb->cusval = -1;
		return tracer;
	}
	spb->cusval = static_cast<int32_t>(K_GetWaypointHeapIndex(current));
	const fixed16_t reach = std::max(384 * FRACUNIT, current->mobj->radius);
	const fixed16_t gap = FixedDiv(R_PointToDist2(spb->x, spb->y, current->mobj->x, current->mobj->y),
		std::max(1, mapobjectscale));
	// Still on the way, so no search is needed. The distance is flat; height does not count.
	if (gap > reach)
		return current->mobj;
	waypoint_t *destination = DestinationOf(tracer);
	if (!destination)
		return current->mobj;
	// A hold (the target behind) decided at this waypoint for this destination stands: the searches run once per
	// waypoint reached, not every tic spent inside it.
	const int32_t hold = HoldKey(current, destination);
	if (hold && !cv_spbtest.value && spb->extravalue2 == hold)
	{
		rings = false;
		return current->mobj;
	}
	const bool shortcuts = K_GetWaypointIsShortcut(destination);
	pathresult_t forward{};
	// A failed search forgets the waypoint, so the next tic starts from a fresh lookup.
	if (!K_PathfindToWaypoint(current, destination, &forward, shortcuts, false))
	{
		spb->cusval = -1;
		return tracer;
	}
	pathresult_t backward{};
	const bool back = !cv_spbtest.value && K_PathfindToWaypoint(current, destination, &backward, shortcuts, true);
	// A shorter route backward means the target is behind: with 9000 forward and 1000 backward,
	// the bomb holds here and lets the target come round to it.
	const bool behind = back && backward.totaldist < forward.totaldist;
	waypoint_t *next = nullptr;
	spb->extravalue2 = behind ? hold : 0;
	if (behind)
	{
		next = current;
		rings = false;
	}
	else if (forward.numnodes >= 2)
		next = static_cast<waypoint_t *>(forward.array[1].nodedata);
	else if ((spb->fuse || cv_spbtest.value) && !destination->nextlinks.empty())
		next = destination->nextlinks[0];
	else
	{
		next = destination;
		rings = false;
	}
	// Both paths are released after next was read from them, the backward one only if its search
	// succeeded.
	K_FreePath(&forward);
	if (back)
		K_FreePath(&backward);
	spb->cusval = static_cast<int32_t>(K_GetWaypointHeapIndex(next));
	return Gone(next->mobj) ? tracer : next->mobj;
}

// Thrusts the SPB toward the nearest kart ahead of it within 80 degrees, when that one is not its target.
void Swerve(mobj_t *spb)
{
	const mobj_t *nearest = nullptr;
	fixed16_t best = FixedMul(1536 * FRACUNIT, mapobjectscale);
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const mobj_t *kart = players[i].mo;
		if (!PlayerInRace(i) || !Live(kart))
			continue;
		// An unsigned angle, so ahead is 0 to 80 or 280 to 360 degrees; the band between is
		// skipped.
		const binangle_t off = R_PointToAngle2(spb->x, spb->y, kart->x, kart->y) - spb->angle;
		if (off > ANGLE_90 - ANG10 && off < ANGLE_270 + ANG10)
			continue;
		const fixed16_t d = R_PointToDist2(spb->x, spb->y, kart->x, kart->y);
		if (d < best)
		{
			best = d;
			nearest = kart;
		}
	}
	// The nearest kart is chosen with the target included, so when the target itself is nearest
	// there is no thrust toward someone further off.
	if (nearest && nearest != spb->tracer)
		P_Thrust(spb, R_PointToAngle2(spb->x, spb->y, nearest->x, nearest->y), spb->movefactor / 4);
}

// lock is the lock-on distance. With 1024 units, the sound changes at 6144 and 3072. All three are
// stopped first so that they do not overlap.
void DistanceSound(mobj_t *spb, fixed16_t d, fixed16_t lock)
{
	const char *sound = d > 6 * lock ? "sfx_spbska" : d > 3 * lock ? "sfx_spbskb" : "sfx_spbskc";
	K_ZudaStopSound(spb, "sfx_spbska");
	K_ZudaStopSound(spb, "sfx_spbskb");
	K_ZudaStopSound(spb, "sfx_spbskc");
	K_ZudaSound(spb, sound, 255);
}

void Seek(mobj_t *spb, mobj_t *candidate)
{
	spb->lastlook = -1;
	// A dead or respawning target makes the bomb stand still, with spbplace left as it was. It is
	// set to 255, no place, when there is no candidate at all.
	if (!candidate || Gone(candidate) || candidate->health <= 0 ||
		(candidate->player && candidate->player->respawn.state != 0))
	{
		Stop(spb);
		if (!candidate)
			spbplace = 255;
		return;
	}
	P_SetTarget2(&spb->tracer, candidate);
	spbplace = candidate->player ? candidate->player->position : 1;
	const fixed16_t d = Distance3D(spb, candidate);
	const fixed16_t lock = FixedMul(1024 * FRACUNIT, candidate->scale);
	if (spb->health < kLockOns)
	{
		if (!cv_spbtest.value && d <= lock)
		{
			K_ZudaStopSound(spb, "sfx_spbska");
			K_ZudaStopSound(spb, "sfx_spbskb");
			K_ZudaStopSound(spb, "sfx_spbskc");
			behave::Sound(spb, spb->info->attacksound);
			SetMode(spb, kChase, kPatience);
			// Health doubles as the count of lock-ons, which is what ends them at kLockOns.
			spb->health++;
			spb->movefactor = BaseSpeed();
			return;
		}
	}
	else if (!spb->fuse)
		spb->fuse = 70;
	DistanceSound(spb, d, lock);
	bool rings = true;
	// Must come before MantaRings, since AimPoint decides whether this tic may leave a ring.
	const mobj_t *aim = AimPoint(spb, candidate, rings);
	const binangle_t turn = Steer(spb, aim->x, aim->y, aim->z, BaseSpeed(), FRACUNIT / 8);
	if (!specialstageinfo.valid)
		Swerve(spb);
	Dust(spb, turn);
	SpeedLine(spb);
	if (rings)
		MantaRings(spb);
}

// The speed the chase wants for the chased player.
fixed16_t ChaseSpeed(const mobj_t *tracer)
{
	// The target must have a player; Chase calls this in that branch alone.
	const player_t *player = tracer->player;
	if (player->carry == 1)
		return player->speed / 2;
	if (!P_IsObjectOnGround(tracer))
		return FixedMul(player->speed, 7 * FRACUNIT / 8);
	// A shrunk player is chased at three quarters of the speed, a grown one at one and a half
	// times.
	const fixed16_t size = tracer->scale < mapobjectscale ? 3 * FRACUNIT / 4
		: tracer->scale > mapobjectscale                  ? 3 * FRACUNIT / 2
														  : FRACUNIT;
	// Adjusts for the kart's stats, in 32nds. Speed 5 and weight 5 give 28, speed 1 and weight 9
	// give 32, speed 9 and weight 1 give 24, so fast light karts are chased at a smaller share of
	// their own speed.
	const int32_t bias = 28 + (((player->kartweight - player->kartspeed + 10) / 2) - player->kartspeed) / 2;
	return FixedMul(bias * FRACUNIT, FixedMul(K_GetZudaSpeed(player, false, false), size)) / 32;
}

void Chase(mobj_t *spb, mobj_t *candidate)
{
	// The chase ignores waypoints, so the old one is dropped and a later seek looks up the
	// nearest.
	spb->cusval = -1;
	mobj_t *tracer = spb->tracer;
	const bool left = !Gone(tracer) && tracer->player && !PlayerInRace(static_cast<int32_t>(tracer->player - players));
	if (Gone(tracer) || tracer->health <= 0 || left)
	{
		P_SetTarget2(&spb->tracer, static_cast<mobj_t *>(nullptr));
		SetMode(spb, kWait, kLostWait);
		// Undoes the intangibility SetMode has just given. lastlook is kept, so Wait can find the
		// same player again.
		spb->cvmem = 0;
		return;
	}
	if (tracer->hitlag)
	{
		// Takes on the target's freeze, and returns before patience or chase time are counted.
		spb->hitlag = std::max(spb->hitlag, tracer->hitlag);
		return;
	}
	// Tics spent chasing; Obj_SPBExplode makes the blast weaker as this grows.
	spb->watertop++;
	const fixed16_t base = 160 * tracer->scale;
	const fixed16_t range = std::max(base, FixedMul(base, K_GetZudaGameSpeedScalar(gamespeed)));
	if (!behave_hooks.sound_playing || !behave_hooks.sound_playing(spb, spb->info->activesound))
		behave::Sound(spb, spb->info->activesound);
	const fixed16_t d = Distance3D(spb, tracer);
	fixed16_t wanted = BaseSpeed();
	player_t *player = tracer->player;
	if (player)
	{
		wanted = ChaseSpeed(tracer);
		player->pflags |= PF_RINGLOCK;
		spb->lastlook = static_cast<int32_t>(player - players);
		spbplace = player->position;
		// Having no candidate counts as overtaken too, so the chase also runs out when nobody is
		// left to hunt.
		const bool overtaken = !candidate || (candidate->player && candidate->player->position < player->position);
		// The timer drops only while overtaken and is refilled below otherwise, so giving up takes
		// 70 such tics in a row.
		if (overtaken && --spb->extravalue2 <= 0)
		{
			SetMode(spb, kSeek, 0);
			return;
		}
		if (!overtaken)
			spb->extravalue2 = kPatience;
	}
	else
	{
		spb->lastlook = -1;
		spbplace = 1;
		spb->extravalue2 = kPatience;
	}
	// Works out to wanted * d / range, then held between one and one and a half times wanted. With
	// a range of 160 units, 200 away gives 1.25 times, and 240 or more the full 1.5.
	fixed16_t v = FixedMul(wanted, FRACUNIT + FixedDiv(d - range, std::max(1, range)));
	v = std::clamp(v, wanted, wanted + wanted / 2);
	v = std::max(v, 20 * tracer->scale);
	// Applied after the minimum speed, so this cap wins over it.
	if (player && player->carry == 1)
		v = std::min(v, player->speed / 2);
	// The fourth argument of the player's current waypoint is a percentage on the speed: 50 halves
	// it, and 0 leaves it alone.
	if (player && player->currentwaypoint && !Gone(player->currentwaypoint->mobj) &&
		player->currentwaypoint->mobj->args[3] != 0)
		v = static_cast<fixed16_t>(static_cast<int64_t>(v) * player->currentwaypoint->mobj->args[3] / 100);
	// Speeds up by 1/35 of the gap per tic but slows down at once, so a sudden burst lets the
	// player pull away for a while.
	spb->movefactor = v > spb->movefactor ? spb->movefactor + (v - spb->movefactor) / 35 : v;
	Steer(spb, tracer->x, tracer->y, tracer->z, spb->movefactor, FRACUNIT / 4);
	if (player)
	{
		// Adds the player's cmomx and cmomy. It must follow Steer, which overwrites the momentum.
		spb->momx += player->cmomx;
		spb->momy += player->cmomy;
	}
	MantaRings(spb);
	const fixed16_t own = FixedHypot(spb->momx, spb->momy);
	// Lines appear when the bomb is gaining, at more than 16/15 of the target's flat speed.
	if (own > FixedMul(FixedHypot(tracer->momx, tracer->momy), 16 * FRACUNIT / 15) && own > 20 * mapobjectscale)
		SpeedLine(spb);
}

void Wait(mobj_t *spb)
{
	Stop(spb);
	spb->cusval = -1;
	const bool present = PlayerInRace(spb->lastlook);
	player_t *player = present ? &players[spb->lastlook] : nullptr;
	// The place and the ring lock are kept during the wait, so losing the target briefly does not
	// free the player.
	if (player && !player->exiting)
	{
		spbplace = player->position;
		player->pflags |= PF_RINGLOCK;
	}
	if (--spb->extravalue2 > 0)
		return;
	// If the player is no longer there or alive, the hunt starts over from whoever leads.
	if (!player || !Live(player->mo))
	{
		SetMode(spb, kSeek, 0);
		spbplace = 255;
		return;
	}
	// Takes up the chase of the same player without raising health, so this does not use up a
	// lock-on.
	P_SetTarget2(&spb->tracer, player->mo);
	SetMode(spb, kChase, kPatience);
	spb->movefactor = BaseSpeed();
}

void EndStep(mobj_t *spb)
{
	if (spb->cvmem > 0)
	{
		spb->cvmem--;
		// Hides the bomb on odd counts. The last count is 0, so it ends up visible.
		spb->renderflags = (spb->cvmem & 1) ? (spb->renderflags | RF_DONTDRAW) : (spb->renderflags & ~RF_DONTDRAW);
	}
	if (spb->fuse > 0)
	{
		spb->color = (spb->fuse & 1) ? kInvincFlash : 0;
		spb->colorized = spb->fuse & 1;
	}
	// Where the room is lower than the bomb, the inner maximum keeps the upper bound from falling
	// below the lower one, which std::clamp requires.
	spb->z = std::clamp(spb->z, spb->floorz, std::max(spb->floorz, spb->ceilingz - spb->height));
}

} // namespace

void Obj_SPBThrown(mobj_t *spb, fixed16_t speed)
{
	spb->movefactor = speed;
	Obj_SPBEradicateCapsules();
}

void Obj_SPBEradicateCapsules()
{
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		// Matches live capsules without a fuse whose threshold, the item they hold, is this one.
		if (!Gone(mo) && mo->type == MT_ITEMCAPSULE && mo->health > 0 && !mo->fuse && mo->threshold == KITEM_SPB)
			P_KillMobj(mo, nullptr, nullptr, 0);
	}
}

void Obj_SPBThink(mobj_t *spb)
{
	if (spb->health < 1)
		return;
	// Renewed each tic, so no new one is handed out until some time after this one has gone.
	K_SetItemCooldown(KITEM_SPB, 700);
	mobj_t *ghost = P_SpawnGhostMobj(spb);
	if (ghost && !Gone(ghost))
	{
		ghost->fuse = 3;
		if (!Gone(spb->target) && spb->target->player)
		{
			ghost->color = spb->target->color;
			ghost->colorized = true;
		}
	}
	mobj_t *special = nullptr;
	// Looked for from the last launch tic on. Without a target the bomb leaves a ring and flies
	// straight on, with a fuse of 11 that is shorter than the 13 tics of launch it is given.
	if (specialstageinfo.valid && spb->threshold <= 1)
	{
		special = K_GetPossibleSpecialTarget();
		if (!special)
		{
			Obj_MantaRingCreate(spb, spb->target, nullptr);
			spb->fuse = 11;
			spb->threshold = 13;
		}
	}
	// The launch: straight ahead at base speed, with the hunting state reset each tic so that
	// seeking starts clean. Returning here means no target is picked yet.
	if (spb->threshold > 0)
	{
		spb->lastlook = -1;
		spb->cusval = -1;
		spb->watertop = 0;
		spbplace = 255;
		spb->reactiontime = 0;
		spb->movecount = 150;
		P_InstaThrust(spb, spb->angle, BaseSpeed());
		spb->threshold--;
		EndStep(spb);
		return;
	}
	mobj_t *candidate = Candidate(special);
	switch (spb->extravalue1)
	{
	case kChase: Chase(spb, candidate); break;
	case kWait: Wait(spb); break;
	default: Seek(spb, candidate); break;
	}
	// A mode's step may have removed the bomb, so the last step is skipped then.
	if (!Gone(spb))
		EndStep(spb);
}

void Obj_SPBTouch(mobj_t *spb, mobj_t *toucher)
{
	if (spb->cvmem > 0 || spb->health <= 0 || toucher->health <= 0)
		return;
	mobj_t *thrower = Gone(spb->target) ? nullptr : spb->target;
	// During the launch the thrower and whatever has the thrower as its target cannot be hit.
	if (spb->threshold > 0 && thrower && (toucher == thrower || toucher->target == thrower))
		return;
	if (toucher->player && toucher->player->spectator)
		return;
	// A blown-up bubble stops the bomb at the cost of the shield and the items trailing behind.
	// The bomb then waits instead of exploding.
	if (toucher->player && toucher->player->bubbleblowup)
	{
		K_PopPlayerShield(toucher->player);
		K_DropHnextList(toucher->player);
		SetMode(spb, kWait, kLostWait);
		return;
	}
	// Touching the hunted one ends the bomb; others in the way take damage and it carries on.
	if (toucher == spb->tracer)
	{
		Obj_SPBExplode(spb);
		return;
	}
	if (toucher->flags & MF_SHOOTABLE)
		P_DamageMobj(toucher, spb, thrower, 1, DMG_NORMAL);
}

void Obj_SPBExplode(mobj_t *spb)
{
	if (mobj_hooks.stop_sound)
		mobj_hooks.stop_sound(spb);
	mobj_t *blast = P_SpawnMobjFromMobj(spb, 0, 0, 0, MT_SPBEXPLOSION);
	if (blast)
	{
		if (!Gone(spb->target))
			P_SetTarget2(&blast->target, spb->target);
		blast->threshold = KITEM_SPB;
		// The blast's factor falls evenly with chase time: 3 at once, 1.5 after 1050 tics.
		blast->movefactor = static_cast<fixed16_t>(3LL * (2100 - spb->watertop) * FRACUNIT / 2100);
	}
	// Comes last, because the blast copies its place and thrower from the bomb.
	P_RemoveMobj(spb);
}

mobj_t *Obj_MantaRingCreate(mobj_t *spb, mobj_t *thrower, mobj_t *chased)
{
	mobj_t *ring = P_SpawnMobjFromMobj(spb, 0, 0, 0, MT_MANTARING);
	if (!ring)
		return nullptr;
	ring->color = kKetchup;
	ring->destscale = 2 * spb->scale;
	P_SetScale(ring, ring->destscale);
	ring->angle = K_MomentumAngleEx(spb, 0) + ANGLE_90;
	ring->extravalue1 = 40;
	// Stands for no lap. The thrower's lap replaces it, and the chased player's lap replaces that
	// in turn.
	ring->extravalue2 = INT32_MAX;
	if (!Gone(thrower))
	{
		P_SetTarget2(&ring->target, thrower);
		if (thrower->player)
			ring->extravalue2 = thrower->player->laps;
	}
	if (!Gone(chased))
	{
		P_SetTarget2(&ring->tracer, chased);
		if (chased->player)
			ring->extravalue2 = chased->player->laps;
	}
	// gamemap counts from 1, so the range is tested before the array is read.
	const mapheader_t *header = gamemap >= 1 && gamemap <= nummapheaders ? mapheaderinfo[gamemap - 1] : nullptr;
	if (header && (header->levelflags & LF_SECTIONRACE))
		ring->fuse = 2100;
	else if (numlaps > 6)
		ring->fuse = 525;
	else
		ring->fuse = (90 / std::max<int32_t>(1, numlaps)) * TICRATE;
	return ring;
}

namespace
{

// cusval holds one bit per player slot, set by Boost, so a ring works once for each player.
bool UsedBy(const mobj_t *ring, int32_t slot)
{
	return (static_cast<uint32_t>(ring->cusval) >> slot) & 1;
}

// Covers the views on this machine. A view also counts as done when its player is the chased one,
// who cannot use the ring.
bool EveryViewUsedIt(const mobj_t *ring)
{
	for (int32_t view = 0; view <= r_splitscreen; view++)
	{
		const int32_t slot = displayplayers[view];
		if (slot < 0 || slot >= MAXPLAYERS)
			continue;
		if (!UsedBy(ring, slot) && players[slot].mo != ring->tracer)
			return false;
	}
	return true;
}

void Boost(mobj_t *ring, player_t *player, int32_t slot)
{
	int32_t boost = ring->extravalue1;
	// A fresh ring gives less. At strength 40 and 8 tics of age it is (320 + 8) / 17 = 19, and
	// never under 10 at this stage.
	if (ring->movecount < 16)
		boost = std::max(10, (ring->extravalue1 * ring->movecount + 8) / 17);
	int32_t sound = 0;
	// Rings taken while still boosted climb through the sounds, ending at the fifth; a lower boost
	// starts again from the first. The sound is read before the count is raised.
	if (player->speedboost <= FRACUNIT / 4)
		player->gatesound = 0;
	else
	{
		sound = player->gatesound;
		player->gatesound = static_cast<uint8_t>(std::min(4, player->gatesound + 1));
	}
	K_SpawnDriftBoostExplosion(player, 3);
	K_SpawnDriftElectricSparks(player, 23, true);
	static const char *const kGates[] = {"sfx_gate01", "sfx_gate02", "sfx_gate03", "sfx_gate04", "sfx_gate05"};
	for (const char *gate : kGates)
		K_ZudaStopSound(player->mo, gate);
	K_ZudaSound(player->mo, kGates[sound], 255);
	// Half the boost is added to what the player still has, capped at what 16 bits hold.
	player->gateboost = static_cast<uint16_t>(std::min(65535, player->gateboost + boost / 2));
	P_StartQuakeFromMobj(6, 12 * ring->scale, 512 * ring->scale, player->mo);
	ring->cusval = static_cast<int32_t>(static_cast<uint32_t>(ring->cusval) | (1u << slot));
}

} // namespace

void Obj_MantaRingThink(mobj_t *ring)
{
	// Flickers on alternate tics through its last 174.
	if (ring->fuse <= 174)
		ring->renderflags = (leveltime & 1) ? (ring->renderflags | RF_DONTDRAW) : (ring->renderflags & ~RF_DONTDRAW);
	// Cleared and decided anew each tic, because the displayed players can change.
	ring->frame &= ~FF_TRANSMASK;
	if (EveryViewUsedIt(ring))
		ring->frame |= 8u << FF_TRANSSHIFT;
	// Rings grow with age: every tenth tic the size rises a little and the strength by one, so
	// going from 40 to the limit of 80 takes about 400 tics.
	if (ring->fuse % 10 == 0)
	{
		ring->destscale += FixedMul(1500, mapobjectscale);
		ring->extravalue1 = std::min(80, ring->extravalue1 + 1);
	}
	ring->movecount++;
	const fixed16_t reach = 80 * mapobjectscale;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		player_t *player = &players[i];
		if (!PlayerInRace(i) || !Live(player->mo) || player->mo == ring->tracer || UsedBy(ring, i))
			continue;
		// Measured between the edges, not the centres: both radii are taken off, and what remains
		// may be up to 80 scaled units.
		const fixed16_t gap = Distance3D(ring, player->mo) - ring->radius - player->mo->radius;
		if (gap <= reach)
			Boost(ring, player, i);
	}
}
