/*
 * Brings a zuda from where it failed back onto the track, one step per tic. K_DoIngameRespawn
 * picks a target and fills player->respawn; from then on K_RespawnChecker reads the state in that
 * record and runs Travel, which flies from point to point, or Drop, which hovers until the timer
 * is out and then falls until Land ends the respawn. With a waypoint as target the flight goes on
 * along the route; without one the zuda drops at the single stored point. Calls into the race,
 * checkpoint and effect code go through hooks that may be unset, so each has a fallback here.
 */
#include "kart/k_respawn.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "console/console.h"
#include "core/i_time.h"
#include "game/g_game.h"
#include "info/info.h"
#include "info/sfx_numbers.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_damage.h"
#include "kart/k_zuda_position.h"
#include "math/tables.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{
constexpr fixed16_t kRespawnHeight = 128; // map units above the point
constexpr int32_t kTravelSoundPeriod = 8; // tics between the travel sound's plays (and the hover's rings)
constexpr int32_t kTrailSteps = 4;        // the laser trail runs this many steps ahead
constexpr int32_t kHoverSparks = 8;       // sparks in the hover ring
constexpr int32_t kFaultHold = 17;        // tics a fault holds the zuda past the signal
constexpr uint8_t kDropDashBoost = 50;    // tics of the drop-dash boost
constexpr uint8_t kRespawnCooldown = 70;  // tics after landing before a ring shooter takes the zuda
constexpr int32_t kRouteLinksPerTic = 64; // links the trail may follow in one tic
constexpr uint32_t kHiddenEverywhere = RF_DONTDRAW;
// The respawn's sounds: rows of the built-in sound table, played by number (each plays many times a second).
constexpr int32_t kFaultSound = sfx_fault;
constexpr int32_t kFaultAlertSound = sfx_s0113; // "Failure", for the faulted player's own view
constexpr int32_t kTravelSound = sfx_s0539;     // "Levitation": flight and hover
constexpr int32_t kDropDashChargeSound = sfx_ddash;
constexpr int32_t kDropDashSound = sfx_dashr;
// The fastest flight step: keeps the momentum sums inside fixed point.
constexpr int64_t kMaxStep = std::numeric_limits<fixed16_t>::max() / 4;

mobj_t *LiveZuda(const player_t *player)
{
	// A player may exist without an object, or keep a pointer to one already removed. Both give
	// nullptr, so callers need only one test before they touch the object.
	return player && player->mo && !P_MobjWasRemoved(player->mo) ? player->mo : nullptr;
}

mobj_t *WaypointObject(const waypoint_t *waypoint)
{
	return waypoint && racehooks.waypoint_object ? racehooks.waypoint_object(waypoint) : nullptr;
}

const std::vector<waypoint_t *> *NextLinks(const waypoint_t *waypoint)
{
	// The flag picks the direction of the links: false asks for the next waypoints, while
	// StartFault passes true to get the previous ones.
	return waypoint && racehooks.waypoint_links ? racehooks.waypoint_links(waypoint, false) : nullptr;
}

bool Asks(bool (*query)(const waypoint_t *), const waypoint_t *waypoint)
{
	// An unset hook or a null waypoint answers no, so a missing query can never stop a flight or
	// select a spawn point.
	return waypoint && query && query(waypoint);
}

// The next waypoint a respawn flies on to, and the link's length; none when the route ends there.
waypoint_t *NextOnRoute(const waypoint_t *waypoint, uint32_t *linkdist)
{
	const std::vector<waypoint_t *> *links = NextLinks(waypoint);
	const size_t index = K_NextRespawnWaypointIndex(waypoint);
	// The index is SIZE_MAX when there are no links, so the range test covers that case too.
	// linkdist is written only when a next waypoint is returned, and a link without a stored
	// length counts as 0.
	if (!links || index >= links->size())
		return nullptr;
	const std::vector<uint32_t> *dists = racehooks.waypoint_link_distances
		? racehooks.waypoint_link_distances(waypoint, false)
		: nullptr;
	*linkdist = dists && index < dists->size() ? (*dists)[index] : 0;
	return (*links)[index];
}

fixed16_t Distance3(fixed16_t dx, fixed16_t dy, fixed16_t dz)
{
	return FixedHypot(FixedHypot(dx, dy), dz);
}

fixed16_t DistanceToPoint(const player_t *player, fixed16_t x, fixed16_t y, fixed16_t z)
{
	const respawnvars_t &r = player->respawn;
	return Distance3(r.pointx - x, r.pointy - y, r.pointz - z);
}

void PlaySound(const mobj_t *origin, int32_t sound)
{
	if (zuda_effect_hooks.start_sound)
		zuda_effect_hooks.start_sound(origin, sound);
}

mobj_t *SpawnLaser(mobj_t *zuda, fixed16_t x, fixed16_t y, fixed16_t z, binangle_t facing)
{
	mobj_t *laser = P_SpawnMobj(x, y, z, MT_DEZLASER);
	if (!laser)
		return nullptr;
	// The laser keeps a link to the zuda it belongs to. Its scale and destscale are both set, so
	// it starts at the zuda's size and has no other size to grow or shrink toward.
	P_SetTarget2(&laser->target, zuda);
	laser->angle = facing + ANGLE_90;
	P_SetScale(laser, zuda->scale);
	laser->destscale = zuda->scale;
	if (zuda->eflags & MFE_VERTICALFLIP)
	{
		laser->eflags |= MFE_VERTICALFLIP;
		laser->flags2 |= MF2_OBJECTFLIP;
	}
	return laser;
}

void StartDrop(player_t *player)
{
	// Only the state changes here. The hover timer was already set to RESPAWN_TIME when the
	// respawn began, so a drop asked for early in the flight still gets its full hover.
	player->respawn.state = RESPAWNST_DROP;
}

// The fault start of the map, when it has one with ground under it.
bool FromFaultStart(player_t *player)
{
	if (!faultstart)
		return false;
	// Map things store whole map units and whole degrees, so positions are multiplied by FRACUNIT
	// and the angle by ANG1. The early returns come before the first write, which leaves the
	// respawn record as it was when the map has no usable fault start.
	const fixed16_t x = faultstart->x * FRACUNIT, y = faultstart->y * FRACUNIT;
	const subsector_t *sub = R_PointInSubsector(x, y);
	if (!sub || !sub->sector)
		return false;
	respawnvars_t &r = player->respawn;
	r.pointx = x;
	r.pointy = y;
	r.pointz = sub->sector->floorheight + faultstart->z * FRACUNIT + K_RespawnOffset(player, false);
	r.pointfacing = static_cast<binangle_t>(faultstart->angle) * ANG1;
	// With no waypoint, ReachPoint ends the flight at this point. A waypoint left from earlier
	// driving would send the zuda on along the route.
	r.waypoint = nullptr;
	r.flip = false;
	return true;
}

bool SectionRace()
{
	// gamemap counts from 1 and the header array from 0, so the range is tested before the
	// subtraction.
	const mapheader_t *header = gamemap >= 1 && gamemap <= nummapheaders ? mapheaderinfo[gamemap - 1] : nullptr;
	return header && (header->levelflags & LF_SECTIONRACE);
}

// usedfaultstart tells ChooseTarget that the point is already filled in. Without a fault start,
// and outside section races, the target becomes the first waypoint linked before the finish line;
// if that can't be found either, the waypoint the player already had stays.
void StartFault(player_t *player, bool *usedfaultstart)
{
	*usedfaultstart = FromFaultStart(player);
	if (!*usedfaultstart && !SectionRace())
	{
		waypoint_t *finish = racehooks.finish_line ? racehooks.finish_line() : nullptr;
		const std::vector<waypoint_t *> *prev = finish && racehooks.waypoint_links
			? racehooks.waypoint_links(finish, true)
			: nullptr;
		if (prev && !prev->empty())
			player->respawn.waypoint = prev->front();
	}
	K_DoFault(player);
}

void ClearBoosts(player_t *player)
{
	player->ringboost = 0;
	player->driftboost = player->strongdriftboost = 0;
	player->gateboost = 0;
	player->trickcharge = 0;
	player->infinitether = 0;
	player->wavedashdelay = 0;
	player->wavedashboost = 0;
	player->wavedash = 0;
	K_TumbleInterrupt(player);
	P_ResetPlayer(player);
}

bool FromCheckpoint(player_t *player)
{
	if (!(gametyperules & GTR_CHECKPOINTS) || !zuda_hooks.checkpoint_respawn)
		return false;
	respawnvars_t &r = player->respawn;
	bool flip = false;
	// The hook writes the point and facing straight into the respawn record. It gives the bare
	// position, so the flight height is added here, downward when the checkpoint is flipped.
	if (!zuda_hooks.checkpoint_respawn(player, &r.pointx, &r.pointy, &r.pointz, &flip, &r.pointfacing))
		return false;
	r.flip = flip;
	r.pointz += K_RespawnOffset(player, flip);
	return true;
}

// The strictly nearest player start (battle starts in gametypes that use them), first on ties.
const mapthing_t *NearestStart(const mobj_t *zuda)
{
	const bool battle = (gametyperules & GTR_BATTLESTARTS) != 0;
	mapthing_t *const *starts = battle ? deathmatchstarts : playerstarts;
	const int32_t limit = battle ? MAXDMSTARTS : static_cast<int32_t>(std::size(playerstarts));
	// The count is held to the array's size, since it is kept apart from the array itself. Slots
	// inside the count can still be null and are skipped below.
	const int32_t count = std::clamp(battle ? numdmstarts : numcoopstarts, 0, limit);
	const mapthing_t *best = nullptr;
	fixed16_t bestdist = 0;
	for (int32_t i = 0; i < count; i++)
	{
		const mapthing_t *start = starts[i];
		if (!start)
			continue;
		// Both terms are in whole map units, unlike most distances here, so the result serves only
		// to compare starts with each other.
		const fixed16_t dist = FixedHypot(zuda->x / FRACUNIT - start->x, zuda->y / FRACUNIT - start->y);
		if (!best || dist < bestdist)
		{
			best = start;
			bestdist = dist;
		}
	}
	return best;
}

void FromPlayerStart(player_t *player)
{
	respawnvars_t &r = player->respawn;
	const mapthing_t *start = NearestStart(player->mo);
	const subsector_t *sub = start ? R_PointInSubsector(start->x * FRACUNIT, start->y * FRACUNIT) : nullptr;
	// With no start to use, the target is the map's origin at flight height, so the respawn still
	// has a point to reach and can end. The stored facing is left alone.
	if (!sub || !sub->sector)
	{
		CONS_Alert(ALERT_WARNING, "No respawn points!\n");
		r.pointx = r.pointy = 0;
		r.pointz = K_RespawnOffset(player, false);
		r.flip = false;
		return;
	}
	r.pointx = start->x * FRACUNIT;
	r.pointy = start->y * FRACUNIT;
	r.pointfacing = static_cast<binangle_t>(start->angle) * ANG1;
	r.flip = (start->options & 2) != 0;
	// A flipped start measures its height down from the ceiling, a normal one up from the floor.
	// K_RespawnOffset then moves the point further from that same surface.
	r.pointz = r.flip ? sub->sector->ceilingheight - start->z * FRACUNIT
					  : sub->sector->floorheight + start->z * FRACUNIT;
	r.pointz += K_RespawnOffset(player, r.flip);
}

void ChooseTarget(player_t *player, bool usedfaultstart)
{
	// The sources are tried in a fixed order: an exact point set beforehand, the last waypoint, a
	// fault start or checkpoint, and last the nearest player start. The exact point is used up by
	// clearing its flag, so the next respawn chooses afresh.
	respawnvars_t &r = player->respawn;
	if (r.exactpoint)
	{
		r.distanceleft = 0;
		r.pointz += K_RespawnOffset(player, r.flip);
		r.exactpoint = false;
		return;
	}
	if (r.waypoint)
	{
		// The longer the zuda was in the air, the farther along the route it is carried. At full
		// map scale 35 tics of air give 35 * 48 + 1024 = 2704 units, or 1680 when it came from a
		// shooter. The sum is made in 64 bits and capped, so a huge air time can't wrap to a short
		// flight.
		const int64_t units = static_cast<int64_t>(player->airtime) * RESPAWN_TIME + (r.fromshooter ? 0 : RESPAWN_DIST);
		r.distanceleft = static_cast<uint32_t>(std::min<int64_t>((units * mapobjectscale) >> FRACBITS, UINT32_MAX));
		K_RespawnAtWaypoint(player, r.waypoint);
		return;
	}
	r.distanceleft = 0;
	if (usedfaultstart || FromCheckpoint(player))
		return;
	FromPlayerStart(player);
}

fixed16_t TravelSpeed(const player_t *player)
{
	const int64_t base = 64LL * mapobjectscale;
	// Each tic of earlier air time adds 1/128 of the base speed, because 512 is 1/128 in fixed
	// point. At full scale a zuda that was airborne for 64 tics flies 64 + 32 = 96 units a tic.
	// Only the low 16 bits of the air time count.
	const int64_t airshare = static_cast<int64_t>(static_cast<uint16_t>(player->respawn.preairtime)) * 512;
	return static_cast<fixed16_t>(std::min(base + ((base * airshare) >> FRACBITS), kMaxStep));
}

// The zuda reached its point: it drops there, or flies on along the route. True when it drops.
bool ReachPoint(player_t *player, fixed16_t *step, fixed16_t dist)
{
	mobj_t *mo = player->mo;
	respawnvars_t &r = player->respawn;
	// Placing the zuda exactly on the point keeps rounding in the momentum from adding up from
	// link to link. Clearing quickreturn limits the quick speed to the first leg, up to the first
	// point.
	P_SetOrigin(mo, r.pointx, r.pointy, r.pointz);
	r.quickreturn = false;
	r.freshstart = false;
	waypoint_t *here = r.waypoint;
	if (!here)
	{
		if (gametyperules & GTR_CHECKPOINTS)
			P_SetPlayerAngle(player, r.pointfacing);
		return true;
	}
	uint32_t linkdist = 0;
	waypoint_t *next = NextOnRoute(here, &linkdist);
	// The route also ends at a dead end or before a waypoint that stops respawns. In both cases
	// the zuda drops here with its facing unchanged.
	if (!next || Asks(racehooks.waypoint_stops_respawn, next))
		return true;
	const mobj_t *heremo = WaypointObject(here), *nextmo = WaypointObject(next);
	if (heremo && nextmo)
		P_SetPlayerAngle(player, R_PointToAngle2(heremo->x, heremo->y, nextmo->x, nextmo->y));
	player->drawangle = mo->angle;
	// A used-up distance is not enough to drop: the waypoint must also be a spawn point, so the
	// zuda may fly past several before it lands. The finish line is never crossed in flight, since
	// the zuda drops when it is at this waypoint or the next.
	if ((r.distanceleft == 0 && Asks(racehooks.waypoint_spawnpoint, here)) ||
		Asks(racehooks.waypoint_finishline, here) || Asks(racehooks.waypoint_finishline, next))
		return true;
	// The link's length is taken off without going below zero: 2704 left and links of 1000 give
	// 1704, 704, then 0. In attack modes the distance is dropped to 0 at the first waypoint, so
	// the zuda lands at the next spawn point it reaches.
	r.distanceleft = modeattacking ? 0 : r.distanceleft - std::min(r.distanceleft, linkdist);
	K_RespawnAtWaypoint(player, next);
	if (r.flip)
		mo->eflags |= MFE_VERTICALFLIP;
	else
		mo->eflags &= ~MFE_VERTICALFLIP;
	*step -= dist;
	return false;
}

void AimAtPoint(player_t *player, fixed16_t step)
{
	mobj_t *mo = player->mo;
	const respawnvars_t &r = player->respawn;
	// The heading comes from the flat offset and the pitch from the flat distance against the
	// height difference. When a point was reached with nothing left of the step, only the drawn
	// angle turns and the momentum stays at the zero that Travel set.
	const binangle_t a = R_PointToAngle2(mo->x, mo->y, r.pointx, r.pointy);
	const fixed16_t flat = R_PointToDist2(mo->x, mo->y, r.pointx, r.pointy);
	const binangle_t p = R_PointToAngle2(0, mo->z, flat, r.pointz);
	player->drawangle = a;
	if (step <= 0)
		return;
	const fixed16_t cosp = finecosine[p >> ANGLETOFINESHIFT];
	mo->momx = FixedMul(FixedMul(finecosine[a >> ANGLETOFINESHIFT], step), cosp);
	mo->momy = FixedMul(FixedMul(finesine[a >> ANGLETOFINESHIFT], step), cosp);
	mo->momz = FixedMul(finesine[p >> ANGLETOFINESHIFT], 2 * step);
}

// Moves (x, y, z) toward the target by at most budget; the budget left once it is there.
fixed16_t Advance(fixed16_t *x, fixed16_t *y, fixed16_t *z, fixed16_t tx, fixed16_t ty, fixed16_t tz, fixed16_t budget)
{
	// Zero comes back both when the target is out of reach and when it is reached exactly, so the
	// loop in SpawnTrail goes on only with budget to spare. The division is reached only when dist
	// is greater than the budget, so dist is not zero there.
	const fixed16_t dist = Distance3(tx - *x, ty - *y, tz - *z);
	if (dist <= budget)
	{
		*x = tx, *y = ty, *z = tz;
		return budget - dist;
	}
	const fixed16_t part = FixedDiv(budget, dist);
	*x += FixedMul(tx - *x, part);
	*y += FixedMul(ty - *y, part);
	*z += FixedMul(tz - *z, part);
	return 0;
}

// A spark a few steps ahead along the route shows the way the zuda flies.
void SpawnTrail(player_t *player, fixed16_t speed, fixed16_t step)
{
	mobj_t *mo = player->mo;
	const respawnvars_t &r = player->respawn;
	// The trail starts half a tic's movement ahead of the zuda. When the rest of the route is no
	// longer than one tic's flight there is nothing left to show.
	fixed16_t x = mo->x + mo->momx / 2, y = mo->y + mo->momy / 2, z = mo->z + mo->momz / 2;
	const int64_t ahead = static_cast<int64_t>(r.distanceleft) * FRACUNIT +
		Distance3(r.pointx - x, r.pointy - y, r.pointz - z);
	if (ahead <= speed || step <= 0)
		return;
	fixed16_t tx = r.pointx, ty = r.pointy, tz = r.pointz;
	const waypoint_t *at = r.waypoint;
	uint32_t left = r.distanceleft;
	fixed16_t budget = static_cast<fixed16_t>(std::min<int64_t>(static_cast<int64_t>(speed) * kTrailSteps, kMaxStep));
	// Each round reaches one target and carries the unused budget to the next link. At 64 units a
	// tic the spark lies 256 units ahead; if the route's distance runs out before that, no spark
	// appears. The link limit ends the walk on a loop of waypoints that share one position, where
	// the budget would never shrink.
	for (int32_t links = 0; (budget = Advance(&x, &y, &z, tx, ty, tz, budget)) > 0; links++)
	{
		uint32_t linkdist = 0;
		waypoint_t *next = at && links < kRouteLinksPerTic ? NextOnRoute(at, &linkdist) : nullptr;
		const mobj_t *nextmo = WaypointObject(next);
		if (!nextmo || left == 0)
			return;
		left -= std::min(left, linkdist);
		tx = nextmo->x, ty = nextmo->y, tz = nextmo->z + K_RespawnOffset(player, r.flip);
		at = next;
	}
	if (!r.viafault)
		SpawnLaser(mo, x, y, z + mo->height / 2, player->drawangle);
}

void Travel(player_t *player)
{
	mobj_t *mo = player->mo;
	respawnvars_t &r = player->respawn;
	const fixed16_t speed = TravelSpeed(player);
	// The momentum is built anew each tic from the current position, so nothing pushes the zuda
	// off its line. The flashing count is likewise set again each tic and can't run out in flight.
	mo->momx = mo->momy = mo->momz = 0;
	player->flashing = 3;
	if (leveltime % kTravelSoundPeriod == 0 && !mapreset)
		PlaySound(mo, kTravelSound);
	fixed16_t dist = DistanceToPoint(player, mo->x, mo->y, mo->z);
	fixed16_t step = speed;
	if (r.quickreturn)
	{
		// Zero means the quick speed is not worked out yet. It is taken once from the first leg's
		// length, which is then covered in about a second: 7000 units give 200 a tic. The normal
		// speed is used instead when it is higher.
		if (r.quickspeed == 0)
			r.quickspeed = dist / TICRATE;
		step = std::max(r.quickspeed, speed);
	}
	if (dist <= step)
	{
		// Reaching a point may leave part of the step over, which ReachPoint hands back through
		// step for the next link. With 64 units to fly and the point 20 away, 44 remain.
		if (ReachPoint(player, &step, dist))
		{
			StartDrop(player);
			return;
		}
	}
	AimAtPoint(player, step);
	// Pressing the brake cuts the flight short. It is ignored on the first tic, so a brake already
	// held when the respawn starts doesn't end it at once, and for the whole flight when a shooter
	// sent the zuda.
	if (!r.freshstart && !r.fromshooter && K_PressingEBrake(player))
	{
		StartDrop(player);
		return;
	}
	r.freshstart = false;
	SpawnTrail(player, speed, step);
}

void SpawnHoverRing(player_t *player)
{
	mobj_t *mo = player->mo;
	const bool flipped = (mo->eflags & MFE_VERTICALFLIP) != 0;
	const fixed16_t z = flipped ? mo->z + mo->height : mo->z;
	const fixed16_t reach = 31 * mo->scale;
	for (int32_t i = 0; i < kHoverSparks; i++)
	{
		// The sparks stand 45 degrees apart, so exactly eight close the ring. A change to
		// kHoverSparks needs a matching angle here.
		const binangle_t a = static_cast<binangle_t>(i) * (ANGLE_90 / 2);
		const fixed16_t x = mo->x + FixedMul(finecosine[a >> ANGLETOFINESHIFT], reach);
		const fixed16_t y = mo->y + FixedMul(finesine[a >> ANGLETOFINESHIFT], reach);
		if (mobj_t *spark = SpawnLaser(mo, x, y, z, a))
			spark->momz = (flipped ? -8 : 8) * mo->scale;
	}
}

void Land(player_t *player)
{
	mobj_t *mo = player->mo;
	respawnvars_t &r = player->respawn;
	// This must be tested before the charge is cleared below. Accelerate has to be held still at
	// touchdown; a full charge with the button released is lost.
	if ((player->cmd.buttons & BT_ACCELERATE) && r.dropdash >= DROPDASH_TIME)
	{
		PlaySound(mo, kDropDashSound);
		player->dropdashboost = kDropDashBoost;
		K_SpawnDashDustRelease(player);
	}
	mo->colorized = false;
	r.dropdash = 0;
	P_PlayerRingBurst(player, RESPAWN_RINGLOSS);
	r.state = RESPAWNST_NONE;
	// K_DoIngameRespawn made the zuda pass through other objects, and landing is where that ends.
	mo->flags &= ~MF_NOCLIPTHING;
	player->respawncooldown = kRespawnCooldown;
}

void ChargeDropDash(player_t *player)
{
	mobj_t *mo = player->mo;
	respawnvars_t &r = player->respawn;
	if ((player->cmd.buttons & BT_ACCELERATE) && !player->spinouttimer && player->curshield != KSHIELD_TOP)
	{
		// The equality test plays the charge sound once, on the eighth tic, and the count stops at
		// its maximum so it can't wrap round and play it again. From then on the odd counts
		// colorize the zuda: 8 is plain, 9 coloured, 10 plain.
		if (r.dropdash < std::numeric_limits<int32_t>::max())
			r.dropdash++;
		if (r.dropdash == DROPDASH_TIME)
			PlaySound(mo, kDropDashChargeSound);
		mo->colorized = r.dropdash >= DROPDASH_TIME && (r.dropdash & 1);
		return;
	}
	// Letting go, spinning out or holding the top throws the whole charge away, so the eight tics
	// have to be unbroken.
	r.dropdash = 0;
	mo->colorized = false;
}

void Fall(player_t *player)
{
	mobj_t *mo = player->mo;
	// A negative timer means the zuda is shrunk, so its target size is set again while it falls:
	// half the map's scale, or a quarter with the shrink cheat.
	if (player->growshrinktimer < 0)
	{
		const bool cheat = user_hooks.shrink_cheat && user_hooks.shrink_cheat(player);
		mo->destscale = mapobjectscale / (cheat ? 4 : 2);
		mo->scalespeed = mapobjectscale / TICRATE;
	}
	if (P_IsObjectOnGround(mo))
	{
		Land(player);
		return;
	}
	if (mapreset)
		return;
	player->flashing = static_cast<uint16_t>(K_GetZudaFlashing(player));
	ChargeDropDash(player);
}

void Drop(player_t *player)
{
	mobj_t *mo = player->mo;
	respawnvars_t &r = player->respawn;
	r.fromshooter = false;
	mo->momx = mo->momy = 0;
	player->flashing = 3;
	// Once the timer is out, Fall takes over and the vertical momentum is left alone, so gravity
	// can act. Zeroing it before this test would hold the zuda in the air forever.
	if (r.timer <= 0)
	{
		Fall(player);
		return;
	}
	mo->momz = 0;
	// The hover doesn't count down while the player has no control. A faulted zuda therefore waits
	// out its hold first and then still hovers the full time.
	if (player->nocontrol == 0)
		r.timer--;
	if (!(player->pflags & PF_FAULT) && leveltime % kTravelSoundPeriod == 0)
	{
		if (!mapreset)
			PlaySound(mo, kTravelSound);
		SpawnHoverRing(player);
	}
}
} // namespace

fixed16_t K_RespawnOffset(const player_t *player, bool flip)
{
	const fixed16_t up = kRespawnHeight * mapobjectscale;
	if (!flip)
		return up;
	// Flipped, the point lies below the ceiling, and an object's z is its bottom, so the zuda's
	// height is taken off as well to keep the gap above its head. Without a live object the height
	// counts as 0.
	const mobj_t *mo = LiveZuda(player);
	return -(up + (mo ? mo->height : 0));
}

void K_RespawnAtWaypoint(player_t *player, waypoint_t *waypoint)
{
	mobj_t *mo = LiveZuda(player);
	const mobj_t *wpmo = WaypointObject(waypoint);
	// When the zuda or the waypoint's object is gone, the old waypoint and point stay as they
	// were. The waypoint is stored only after this test, so it and the point always change
	// together.
	if (!mo || !wpmo)
		return;
	respawnvars_t &r = player->respawn;
	r.waypoint = waypoint;
	r.pointx = wpmo->x;
	r.pointy = wpmo->y;
	r.flip = (wpmo->flags2 & MF2_OBJECTFLIP) != 0;
	r.pointz = wpmo->z + K_RespawnOffset(player, r.flip);
	if (Asks(racehooks.waypoint_on_line, waypoint))
	{
		// Off the line by a hair, toward the zuda, so the point is inside one sector.
		const binangle_t toward = R_PointToAngle2(r.pointx, r.pointy, mo->x, mo->y);
		r.pointx += FixedMul(16, finecosine[toward >> ANGLETOFINESHIFT]);
		r.pointy += FixedMul(16, finesine[toward >> ANGLETOFINESHIFT]);
	}
}

size_t K_NextRespawnWaypointIndex(const waypoint_t *waypoint)
{
	const std::vector<waypoint_t *> *links = NextLinks(waypoint);
	if (!links || links->empty())
		return SIZE_MAX;
	// Unset hooks answer no, so the last link is the fallback even when it is neither enabled nor
	// a spawn point. The flight, its trail and K_RespawnWaypointFacing all use this choice, which
	// keeps them on the same branch at a fork.
	for (size_t i = 0; i < links->size(); i++)
		if (Asks(racehooks.waypoint_enabled, (*links)[i]) && Asks(racehooks.waypoint_spawnpoint, (*links)[i]))
			return i;
	return links->size() - 1;
}

bool K_RespawnWaypointFacing(const player_t *player, binangle_t *angle)
{
	const mobj_t *mo = LiveZuda(player);
	const std::vector<waypoint_t *> *links = mo ? NextLinks(player->respawn.waypoint) : nullptr;
	const size_t index = K_NextRespawnWaypointIndex(player->respawn.waypoint);
	// SIZE_MAX from an empty list fails the range test, and the angle is then left untouched.
	const mobj_t *next = links && index < links->size() ? WaypointObject((*links)[index]) : nullptr;
	if (!next)
		return false;
	*angle = R_PointToAngle2(mo->x, mo->y, next->x, next->y);
	return true;
}

void K_DoFault(player_t *player)
{
	// The hold runs to the signal and 17 tics past it: 50 tics before the start give 67. It comes
	// before the test for an earlier fault, so a repeated call renews the hold without playing the
	// sounds again.
	player->nocontrol = static_cast<uint16_t>(std::clamp<int64_t>(
		static_cast<int64_t>(starttime) - leveltime + kFaultHold, 0, std::numeric_limits<uint16_t>::max()));
	if (player->pflags & PF_FAULT)
		return;
	mobj_t *mo = LiveZuda(player);
	PlaySound(mo, kFaultSound);
	player->karthud[khud_fault] = 1;
	player->pflags |= PF_FAULT;
	if (P_IsDisplayPlayer(player))
		PlaySound(nullptr, kFaultAlertSound);
	if (mo)
	{
		mo->renderflags |= kHiddenEverywhere;
		mo->flags |= MF_NOCLIPTHING;
	}
	// The fault is noted only once for the round's conditions, and recheck is raised only on that
	// first time.
	if (!player->roundconditions.faulted)
	{
		player->roundconditions.faulted = true;
		player->roundconditions.recheck = true;
	}
}

void K_DoIngameRespawn(player_t *player)
{
	mobj_t *mo = LiveZuda(player);
	// A running respawn can't be restarted, except by a faulted player, and nothing happens during
	// the intro.
	if (!mo || (player->respawn.state != RESPAWNST_NONE && !(player->pflags & PF_FAULT)) || leveltime < introtime)
		return;
	bool usedfaultstart = false;
	// The fault comes first because it can set the point or waypoint that ChooseTarget reads, and
	// because it raises the PF_FAULT flag copied into viafault below.
	if (leveltime < starttime && (gametyperules & GTR_CIRCUIT))
		StartFault(player, &usedfaultstart);
	ClearBoosts(player);
	ChooseTarget(player, usedfaultstart);
	respawnvars_t &r = player->respawn;
	r.timer = RESPAWN_TIME;
	r.state = RESPAWNST_MOVE;
	// These flags belong to the first leg: quickspeed 0 makes Travel work out the speed, and
	// freshstart makes it ignore the brake for a tic. The air time is stored now, so the flight
	// speed doesn't change along the way.
	r.freshstart = true;
	r.quickreturn = true;
	r.quickspeed = 0;
	r.preairtime = static_cast<int32_t>(std::min<uint32_t>(player->airtime, INT32_MAX));
	r.viafault = (player->pflags & PF_FAULT) != 0;
	player->botstate.respawnconfirm = 0;
	mo->flags |= MF_NOCLIPTHING;
}

void K_RespawnChecker(player_t *player)
{
	if (!LiveZuda(player) || player->respawn.state == RESPAWNST_NONE)
		return;
	if (player->spectator)
	{
		// A spectator leaves the respawn without landing, so no rings are lost and no cooldown is
		// set.
		player->respawn.state = RESPAWNST_NONE;
		return;
	}
	if (player->respawn.state == RESPAWNST_MOVE)
		Travel(player);
	else
		Drop(player);
}

waypoint_t *K_RespawnWaypointFromIndex(const player_t *player, int64_t index)
{
	const uint32_t count = racehooks.num_waypoints ? racehooks.num_waypoints() : 0;
	// The comparison is made in 64 bits before the cast, so a negative or oversized saved index
	// can't turn into a valid one.
	if (index >= 0 && index < count && racehooks.waypoint_from_index)
		return racehooks.waypoint_from_index(static_cast<size_t>(index));
	mobj_t *mo = LiveZuda(player);
	return mo && racehooks.best_waypoint ? racehooks.best_waypoint(mo, nullptr) : nullptr;
}
