// The special stage's catcher: a flying machine carrying the stage's emerald
// along the waypoint route to the finish, staying ahead of the leader. Rams
// and items wear it down; broken, it becomes a pickup whose emerald the first
// player to touch it takes. If it reaches the finish first every player is
// out ("TOO LATE...").
//
// Fields: watertop its speed (map units a tic at scale 1), extravalue1 the
// heap index of the waypoint it heads for (-1 none or arrived), extravalue2
// its distance to the finish in whole units, cusval the contact cooldown,
// threshold the pickup delay, cvmem the emerald's number, tracer the emerald
// and hnext the first of its parts (chained through hnext and hprev).
// The route from a waypoint to the finish is searched only when the catcher
// reaches a new waypoint: lastlook is the waypoint the search ran from,
// movecount the route's length (-1 when none was found) and movedir the heap
// index of the route's next waypoint (-1 at its end).
#include <algorithm>
#include <array>
#include <cstdlib>

#include "console/console.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "info/info.h"
#include "info/sfx_numbers.h"
#include "kart/k_hitlag.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_damage.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_target.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "race/k_specialstage.h"
#include "race/k_waypoint.h"
#include "resources/r_skins.h"
#include "playsim/r_skins_apply.h"
#include "state/g_state.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{

using behave::Gone;

constexpr randclass_t kEffectStream = 3;
constexpr randclass_t kShardStream = 17;
// Obj_PlayerUFOCollide ignores contacts until this count, set by each hit that lands, has run out.
// Items are not held back by it, since Obj_SpecialUFODamage doesn't look at cusval.
constexpr int32_t kCooldown = 60;
// The thinker resets the threshold to this on each tic the catcher is intact, so the countdown
// starts with the break. Obj_UFOEmeraldCollect refuses a toucher while it is above zero.
constexpr int32_t kPickupDelay = 35;
constexpr fixed16_t kStartSpeed = 84 * FRACUNIT, kBaseSpeed = 42 * FRACUNIT, kHitSpeed = 21 * FRACUNIT;
// Speed changes by at most this much a tic. At game speed 1, easing from the start speed of 84
// down to 42 takes 84 tics, and the 21 gained from one hit wears off in 42.
constexpr fixed16_t kSpeedStep = FRACUNIT / 2;
constexpr uint16_t kChaosEmerald1Color = 146, kWhite = 1;
constexpr binangle_t kFrontCone = 715827882; // 60 degrees

// Each part keeps its kind in extravalue1. Break and Obj_UFOPieceThink choose what it does by this
// value.
enum PartKind : int32_t
{
	kPod,
	kGlass,
	kGlassUnder,
	kArm,
	kStem,
};

// The hum rises in pitch as health falls; the sound table has its first and last notes, so the notes between keep
// the first.
constexpr std::array<int32_t, 16> kHums{sfx_claw01, sfx_claw01, sfx_claw01, sfx_claw01, sfx_claw01, sfx_claw01,
	sfx_claw01, sfx_claw01, sfx_claw01, sfx_claw01, sfx_claw01, sfx_claw01, sfx_claw01, sfx_claw01, sfx_claw01,
	sfx_claw16};

bool Playing(const mobj_t *ufo, int32_t sfx)
{
	// Without the hook the answer is false, so callers take the sound as silent and start it.
	return behave_hooks.sound_playing && behave_hooks.sound_playing(ufo, sfx);
}

fixed16_t GameSpeed()
{
	return K_GetZudaGameSpeedScalar(K_EffectiveGameSpeed());
}

bool Intact(const mobj_t *ufo)
{
	// Health 1 already means broken. Obj_SpecialUFODamage stops at 1, so hits leave a pickup
	// behind and don't bring the health to zero.
	return ufo->health > 1;
}

waypoint_t *Waypoint(int32_t index)
{
	return index < 0 ? nullptr : K_GetWaypointFromIndex(static_cast<std::size_t>(index));
}

int32_t IndexOf(const waypoint_t *waypoint)
{
	// Turns the heap's SIZE_MAX for "not found" into -1, which Waypoint turns back into null, so
	// an index kept in a mobj field makes the round trip.
	const std::size_t index = K_GetWaypointHeapIndex(waypoint);
	return index == SIZE_MAX ? -1 : static_cast<int32_t>(index);
}

struct Route
{
	// Kept apart from next: a route that was found but has no next waypoint has ended, which
	// FlyRoute takes as arriving, while no route at all just halts the flight at the waypoint.
	bool found;
	waypoint_t *next; // null at the route's end
	uint32_t length;
};

// One search of the route from a waypoint to the finish line, run when first asked and kept for the tic.
class RouteSearch
{
public:
	explicit RouteSearch(waypoint_t *from) : from_(from) {}
	// The search owns its path and frees it when destroyed, so a copy would free the same path
	// twice.
	RouteSearch(const RouteSearch &) = delete;
	RouteSearch &operator=(const RouteSearch &) = delete;
	~RouteSearch() { K_FreePath(&path_); }

	waypoint_t *from() const { return from_; }
	bool ran() const { return ran_; }
	// The route's k-th waypoint (0: where it starts); none past its end or without a route.
	waypoint_t *at(std::size_t k)
	{
		return run() && k < path_.numnodes ? static_cast<waypoint_t *>(path_.array[k].nodedata) : nullptr;
	}
	// Keeps in the catcher what the route says of its k-th waypoint: the rest of the route is the shortest from there.
	void remember(mobj_t *ufo, std::size_t k)
	{
		const bool found = run() && k < path_.numnodes;
		// For k = 0 the starting waypoint is recorded even when the search failed. RouteFrom then
		// finds it in lastlook with movecount -1 and doesn't repeat the failed search every tic.
		ufo->lastlook = k == 0 || found ? IndexOf(k == 0 ? from_ : at(k)) : -1;
		// A node's gscore is its distance from the start, so the total less that is what remains:
		// with 5000 in all and a node at 1200, 3800 is kept. The cap stops a huge length from
		// turning negative, which would read as no route.
		ufo->movecount = found
			? static_cast<int32_t>(std::min<uint32_t>(path_.totaldist - path_.array[k].gscore, INT32_MAX))
			: -1;
		ufo->movedir = found && k + 1 < path_.numnodes ? IndexOf(at(k + 1)) : -1;
	}

private:
	bool run()
	{
		if (!ran_)
		{
			// Set before the outcome is known, so a failed search is not run again by later calls
			// on this object.
			ran_ = true;
			found_ = K_PathfindToWaypoint(from_, K_GetFinishLineWaypoint(), &path_, false, false);
		}
		return found_;
	}

	waypoint_t *from_;
	pathresult_t path_{};
	bool ran_ = false, found_ = false;
};

// The route from the search's waypoint to the finish: the catcher keeps it from the last search that reached that
// waypoint, so it searches once for each waypoint it reaches.
Route RouteFrom(mobj_t *ufo, RouteSearch &search)
{
	// Waypoint and stored route belong together. When lastlook names another waypoint, the fields
	// are refilled here before they are read below.
	if (ufo->lastlook != IndexOf(search.from()))
		search.remember(ufo, 0);
	if (ufo->movecount < 0)
		return {false, nullptr, 0};
	return {true, Waypoint(ufo->movedir), static_cast<uint32_t>(ufo->movecount)};
}

int64_t WholeDistance(const mobj_t *a, const mobj_t *b)
{
	// Coordinates are cut to whole units before subtracting, so the differences can't overflow and
	// the result is in the unit of the route's length. The wider return type leaves room to add
	// that length.
	const fixed16_t dx = (a->x >> FRACBITS) - (b->x >> FRACBITS);
	const fixed16_t dy = (a->y >> FRACBITS) - (b->y >> FRACBITS);
	const fixed16_t dz = (a->z >> FRACBITS) - (b->z >> FRACBITS);
	return FixedHypot(FixedHypot(dx, dy), dz);
}

void UpdateDistanceToFinish(mobj_t *ufo)
{
	waypoint_t *current = Waypoint(ufo->extravalue1);
	// Returning here, or finding no route below, leaves the last distance standing. A catcher that
	// never had a route therefore keeps the INT32_MAX it was created with.
	if (!current || Gone(current->mobj) || !K_GetFinishLineWaypoint())
		return;
	RouteSearch search(current);
	const Route route = RouteFrom(ufo, search);
	if (route.found)
		ufo->extravalue2 = static_cast<int32_t>(
			std::min<int64_t>(WholeDistance(ufo, current->mobj) + route.length, INT32_MAX));
}

struct Point
{
	fixed16_t x, y, z;
};

Point AimOf(const mobj_t *ufo, const waypoint_t *waypoint)
{
	// The catcher flies 24 of its own scaled units above the waypoint's object.
	return {waypoint->mobj->x, waypoint->mobj->y, waypoint->mobj->z + 24 * ufo->scale};
}

fixed16_t Distance(const Point &a, const Point &b)
{
	return FixedHypot(FixedHypot(b.x - a.x, b.y - a.y), b.z - a.z);
}

void Arrive(mobj_t *ufo)
{
	// With no waypoint to head for, FlyRoute takes its early exit on later tics, so the players'
	// exit below runs once. Clearing the flags ends the chance to pick up a catcher that was
	// broken but not caught.
	ufo->extravalue1 = -1;
	ufo->flags &= ~(MF_SPECIAL | MF_PICKUPFROMBELOW);
	P_DoAllPlayersExit(PF_NOCONTEST, false);
	if (inter_hooks.titlecard_echo)
		inter_hooks.titlecard_echo(nullptr, "TOO LATE...");
}

// Flies along the route, its speed's worth this tic, stepping from waypoint to waypoint.
void FlyRoute(mobj_t *ufo)
{
	waypoint_t *current = Waypoint(ufo->extravalue1);
	waypoint_t *const first = current;
	if (!current || Gone(current->mobj) || !K_GetFinishLineWaypoint())
	{
		// After arriving there is no current waypoint: the catcher stops moving sideways, rises at
		// its speed and counts as being at the finish.
		ufo->momx = ufo->momy = 0;
		ufo->momz = ufo->watertop;
		ufo->extravalue2 = 0;
		return;
	}
	// The distance to cover this tic, spent leg by leg. With 84 units to go and a waypoint 30
	// away, the first leg takes 30 and the remaining 54 go towards the next waypoint.
	fixed16_t remaining = FixedMul(ufo->watertop, mapobjectscale);
	Point at{ufo->x, ufo->y, ufo->z}, destination = at;
	bool arrived = false;
	RouteSearch search(first);
	std::size_t steps = 0;
	for (std::size_t step = 1; remaining > 0; step++)
	{
		const Point aim = AimOf(ufo, current);
		const fixed16_t d = Distance(at, aim);
		if (remaining < d)
		{
			// Remaining is above zero and below d here, so d can't be zero and the share stays
			// under one: 54 units of a 216-unit leg move a quarter of the way.
			const fixed16_t share = FixedDiv(remaining, d);
			destination = {at.x + FixedMul(aim.x - at.x, share), at.y + FixedMul(aim.y - at.y, share),
				at.z + FixedMul(aim.z - at.z, share)};
			break;
		}
		// Set before the checks below, so each way out of the loop from here on ends the tic on
		// this waypoint.
		destination = aim;
		if (current == K_GetFinishLineWaypoint())
		{
			arrived = true;
			break;
		}
		const Route route = RouteFrom(ufo, search);
		if (!route.found)
			break;
		// The kept route describes the waypoint the tic began at, so its next serves the first
		// step only. Later steps take the k-th node of the one search from there, which runs when
		// first needed.
		waypoint_t *next = step == 1 ? route.next : search.at(step);
		if (!next || Gone(next->mobj))
		{
			// Null is the end of the route and counts as reaching the finish. A next waypoint
			// whose object is gone only stops the flight here.
			arrived = next == nullptr;
			break;
		}
		current = next;
		steps = step;
		ufo->extravalue1 = IndexOf(next);
		remaining -= d;
		at = aim;
	}
	// If this tic already searched, the tail of that path is kept for the waypoint now headed for.
	// If not, lastlook still names the old waypoint, and the next RouteFrom sees the mismatch and
	// searches.
	if (steps > 0 && search.ran())
		search.remember(ufo, steps);
	// The flight is given as momentum that spans the whole way to the destination; the position
	// itself is not changed here.
	ufo->momx = destination.x - ufo->x;
	ufo->momy = destination.y - ufo->y;
	ufo->momz = destination.z - ufo->z;
	if (arrived)
		Arrive(ufo);
}

// The debug cheat's flight: to the point of the route at the followed player's distance to the finish.
void FollowPlayer(mobj_t *ufo, int32_t slot)
{
	if (slot < 0 || slot >= MAXPLAYERS || !playeringame[slot] || Gone(players[slot].mo) || !K_GetFinishLineWaypoint())
		return;
	const uint32_t distance = players[slot].distancetofinish;
	pathresult_t path{};
	if (K_PathfindThruCircuit(K_GetFinishLineWaypoint(), distance, &path, false, true) && path.numnodes > 0)
	{
		const pathnode_t &last = path.array[path.numnodes - 1];
		const mobj_t *end = static_cast<waypoint_t *>(last.nodedata)->mobj;
		Point point{end->x, end->y, end->z};
		// The path can run past the wanted distance, so the point is set back along its last
		// segment. For a distance of 1000 with nodes at 800 and 1200, back is 200/400, halfway
		// between the two.
		if (path.numnodes > 1 && last.gscore > distance)
		{
			const pathnode_t &before = path.array[path.numnodes - 2];
			const mobj_t *prev = static_cast<waypoint_t *>(before.nodedata)->mobj;
			// At least 1, so two nodes at the same distance don't divide by zero.
			const uint32_t segment = std::max<uint32_t>(last.gscore - before.gscore, 1);
			const fixed16_t back = static_cast<fixed16_t>(
				(static_cast<int64_t>(std::min(last.gscore - distance, segment)) << FRACBITS) / segment);
			point = {end->x + FixedMul(prev->x - end->x, back), end->y + FixedMul(prev->y - end->y, back),
				end->z + FixedMul(prev->z - end->z, back)};
		}
		ufo->momx = point.x - ufo->x;
		ufo->momy = point.y - ufo->y;
		ufo->momz = point.z - ufo->z;
	}
	// Stands outside the condition so that a path is released whether or not the search gave a
	// usable one.
	K_FreePath(&path);
}

void DebugHealth(mobj_t *ufo)
{
	const int32_t setting = cv_ufo_health.value;
	// A setting of -1 turns the cheat off. The last test ends it once the health has reached the
	// wanted value, or it would strike again every tic.
	if (setting == -1 || !Intact(ufo) || ufo->health == setting + 1)
		return;
	const int32_t slot = cv_ufo_follow.value < 2 ? 0 : cv_ufo_follow.value - 1;
	if (slot >= MAXPLAYERS || !playeringame[slot] || Gone(players[slot].mo))
		return;
	// The hit below has the catcher as its own inflictor, which HitBy counts as 1 damage, so
	// setting + 1 remains. A setting of 0 gives 2, then 1, and the catcher breaks through the
	// normal path.
	ufo->health = setting + 2;
	Obj_SpecialUFODamage(ufo, ufo, players[slot].mo, DMG_NORMAL);
}

// The chase's target speed: far ahead of the leader it cruises, near or behind the lead margin it races.
fixed16_t TargetSpeed(const mobj_t *ufo)
{
	const fixed16_t g = GameSpeed();
	const fixed16_t base = FixedMul(kBaseSpeed, g);
	const player_t *leader = nullptr;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t &p = players[i];
		if (playeringame[i] && !p.spectator && !Gone(p.mo) &&
			(!leader || p.distancetofinish < leader->distancetofinish))
			leader = &p;
	}
	if (!leader)
		return base;
	const fixed16_t s = FixedMul(mapobjectscale, g);
	// Momentum beyond the leader's own speed as K_GetZudaSpeed gives it doesn't raise the chase
	// speed. Dividing by the map scale below brings the result to the scale of watertop.
	const fixed16_t moving = std::min(FixedHypot(leader->rmomx, leader->rmomy), K_GetZudaSpeed(leader, false, false));
	const fixed16_t chase = FixedDiv(FixedMul(3 * FRACUNIT / 4, moving), mapobjectscale);
	uint32_t margin = static_cast<uint32_t>(FixedMul(768 * FRACUNIT, s) >> FRACBITS);
	// Once broken, the catcher gives up its lead as the leader nears the finish. At scale and game
	// speed 1, per is 600 and 10000 / 600 is 16: a leader 6000 away takes 4000 / 16 = 250 off the
	// margin of 768. The min keeps the unsigned margin from wrapping, and the test on the quotient
	// avoids dividing by zero.
	if (leader->distancetofinish <= 9999 && !Intact(ufo))
	{
		const uint32_t per = static_cast<uint32_t>(FixedMul(600 * FRACUNIT, s) >> FRACBITS);
		if (per && 10000 / per)
			margin -= std::min(margin, (10000 - leader->distancetofinish) / (10000 / per));
	}
	// The distance to the finish the catcher should have, one margin ahead of the leader. With the
	// leader at 10000 and a margin of 768 it is 9232: a catcher at 9500 is late and races at 168
	// or more, one at 8000 flies at 42 or half the chase speed, and one at 5000 drops to 42.
	const int64_t behind = leader->distancetofinish < margin ? 0 : int64_t{leader->distancetofinish} - margin;
	const int64_t m = ufo->extravalue2 - behind;
	if (m > 0)
		return std::max(4 * base, chase);
	if (-m <= (FixedMul(2048 * FRACUNIT, s) >> FRACBITS))
		return std::max(base, chase / 2);
	return base;
}

void SpeedLine(mobj_t *ufo)
{
	const fixed16_t dx = P_RandomRange(kEffectStream, -48, 48) * FRACUNIT;
	const fixed16_t dy = P_RandomRange(kEffectStream, -48, 48) * FRACUNIT;
	const fixed16_t dz = P_RandomRange(kEffectStream, 0, 64) * FRACUNIT;
	mobj_t *line = P_SpawnMobjFromMobj(ufo, dx, dy, dz, MT_FASTLINE);
	if (Gone(line))
		return;
	P_SetMobjState(line, S_KARTINVLINES1);
	if (Gone(line))
		return;
	P_SetTarget2(&line->target, ufo);
	P_SetTarget2(&line->owner, ufo);
	line->angle = K_MomentumAngleEx(ufo, 6 * ufo->scale);
	// At three quarters of the catcher's momentum, the line falls behind it.
	line->momx = ufo->momx * 3 / 4;
	line->momy = ufo->momy * 3 / 4;
	line->momz = P_GetMobjZMovement(ufo) * 3 / 4;
	K_MatchGenericExtraFlags(line, ufo);
	line->renderflags |= RF_REDUCEVFX;
	line->color = ufo->color;
	line->colorized = true;
}

void ApproachSpeed(mobj_t *ufo, fixed16_t target)
{
	if (ufo->watertop < target)
	{
		// The min lands exactly on the target instead of swinging around it.
		ufo->watertop += std::min(kSpeedStep, target - ufo->watertop);
		if (Intact(ufo) && ufo->watertop > 70 * FRACUNIT && !Playing(ufo, sfx_clawzm))
			behave::Sound(ufo, sfx_clawzm);
		if (!Intact(ufo) && ufo->watertop > 50 * FRACUNIT)
			SpeedLine(ufo);
	}
	else if (ufo->watertop > target)
		ufo->watertop -= std::min(kSpeedStep, ufo->watertop - target);
}

bool Humming(const mobj_t *ufo)
{
	return std::any_of(kHums.begin(), kHums.end(), [&](int32_t sfx) { return Playing(ufo, sfx); });
}

void Hum(mobj_t *ufo)
{
	// A running hum is left to finish, so a new health level is not heard until it ends.
	// Obj_SpecialUFODamage stops the catcher's sounds before calling this, which lets the pitch
	// change at once.
	if (!Intact(ufo) || Humming(ufo))
		return;
	// Health in fifteenths of the spawn health: full health gives 15 and index 0, a third gives 5
	// and index 10. The clamp also covers health above the spawn value.
	const int32_t q = ufo->health * 15 / std::max(ufo->info->spawnhealth, 1);
	behave::Sound(ufo, kHums[static_cast<std::size_t>(std::clamp(15 - std::max(q, 1), 0, 15))]);
}

// The damage of a hit by its kind, and the attack kinds it counts for.
struct Hit
{
	bool hurts;
	uint8_t damage;
	// A set of bits, handed to P_TrackRoundConditionTargetDamage. One hit can carry several: 65 is
	// 64 and 1 together.
	uint8_t kinds;
};

uint8_t ByDamageType(uint8_t damagetype)
{
	// The mask drops extra flags such as DMG_STEAL, so only the type proper picks the damage.
	switch (damagetype & DMG_TYPEMASK)
	{
	case DMG_WIPEOUT: return 20;
	case DMG_EXPLODE:
	case DMG_TUMBLE: return 30;
	case DMG_VOLTAGE: return 15;
	default: return 10;
	}
}

Hit HitBy(mobj_t *inflictor, uint8_t damagetype)
{
	// An inflictor that is already gone still hurts; only the damage type is left to judge it by.
	if (Gone(inflictor))
		return {true, ByDamageType(damagetype), 1};
	switch (inflictor->type)
	{
	case MT_PLAYER:
	{
		// The damage is a byte: past 17 stacked sneakers it wraps round.
		const int32_t sneakers = inflictor->player ? inflictor->player->numsneakers : 0;
		// Without sneakers a ram does 15, the same as with one; three stacked do 45. The count is
		// read from the player, so a caller must not clear it before the damage is dealt.
		return {true, static_cast<uint8_t>(sneakers ? 15 * sneakers : 15), 2};
	}
	// This also writes to the whip itself, so the function is more than a lookup and should run
	// once for each hit.
	case MT_INSTAWHIP: inflictor->extravalue2 = 1; return {true, 10, 4};
	case MT_BANANA: return {true, static_cast<uint8_t>(inflictor->health >= 2 ? 30 : 10), 8};
	case MT_ZEDEROVO: return {true, 20, 16};
	case MT_ZEDEROVO_SHIELD: return {true, 10, 16};
	case MT_RIDU: return {true, 15, 32};
	case MT_RIDU_SHIELD: return {true, 10, 32};
	case MT_SPB: return {true, 30, 65};
	case MT_SPBEXPLOSION: return {true, 30, static_cast<uint8_t>(inflictor->threshold == 11 ? 65 : 1)};
	case MT_GARDENTOP: return {true, 10, 1};
	case MT_DERURIZE: return {true, ByDamageType(damagetype), 128};
	case MT_SPECIAL_UFO: return {true, 1, 1};
	default:
		if (P_IsZudaFieldItem(inflictor->type))
			return {true, ByDamageType(damagetype), 1};
		// Other objects do nothing: Obj_SpecialUFODamage returns false before it touches health,
		// speed or cooldown.
		return {false, 0, 0};
	}
}

std::vector<mobj_t *> LiveParts(mobj_t *ufo)
{
	// The parts are gathered before callers change them: Break sets their health to zero while it
	// loops. The walk ends at the first dead part, so after a break the list is empty.
	std::vector<mobj_t *> parts;
	for (mobj_t *part : behave::ChainLinks(ufo->hnext, &mobj_t::hnext))
	{
		if (part->health <= 0)
			break;
		parts.push_back(part);
	}
	return parts;
}

void SpawnShard(mobj_t *from, int32_t state)
{
	// Dividing the scale out gives whole unscaled units. A radius of 64 gives r = 16 and offsets
	// up to 16 * 8 = 128 to each side, twice the radius.
	const int32_t r = static_cast<int16_t>(from->radius / std::max(from->scale, 1) / 4);
	const int32_t tall = from->height / std::max(from->scale, 1);
	const fixed16_t dx = P_RandomRange(kShardStream, -r, r) * 8 * FRACUNIT;
	const fixed16_t dy = P_RandomRange(kShardStream, -r, r) * 8 * FRACUNIT;
	const fixed16_t dz = P_RandomKey(kShardStream, tall + 1) * 4 * FRACUNIT;
	mobj_t *shard = P_SpawnMobjFromMobj(from, dx, dy, dz, MT_MONITOR_SHARD);
	if (Gone(shard))
		return;
	shard->destscale *= 3;
	P_SetScale(shard, shard->destscale);
	// Lets the shard fly off at once while the catcher is held by the hit.
	shard->hitlag = 0;
	const binangle_t spread = static_cast<binangle_t>(P_RandomKey(kShardStream, static_cast<int32_t>(ANGLE_45)));
	const binangle_t away = R_PointToAngle2(from->x, from->y, shard->x, shard->y);
	// The spread runs from 0 to just under 45 degrees, so adding 22.5 and taking it away centres
	// the throw on the outward direction.
	P_InstaThrust(shard, away + ANGLE_22h - spread, 6 * shard->scale);
	Obj_LaunchMonitorShard(shard, state);
}

void Shatter(mobj_t *ufo)
{
	// Three shards for every 5 points of health lost, and one round even at full health. With a
	// spawn health of 100, a catcher down to 70 makes seven rounds, 21 shards.
	for (int32_t h = ufo->health; h <= ufo->info->spawnhealth; h += 5)
		for (const int32_t state : {S_MONITOR_BIG_SHARD, S_MONITOR_SMALL_SHARD, S_MONITOR_TWINKLE})
			SpawnShard(ufo, state);
}

void Quake(mobj_t *ufo, int32_t tics, int32_t intensity)
{
	P_StartQuakeFromMobj(tics, intensity * ufo->scale, 0, ufo);
}

void Break(mobj_t *ufo, mobj_t *source)
{
	for (mobj_t *part : LiveParts(ufo))
	{
		// Takes the part out of LiveParts, so later calls leave it alone. Its state gets 35 more
		// tics unless the switch shortens that.
		part->health = 0;
		part->tics = 35;
		part->flags &= ~MF_NOGRAVITY;
		switch (part->extravalue1)
		{
		case kGlass:
		case kGlassUnder:
		case kStem: part->tics = 1; break;
		case kArm:
			// An arm sits on the side opposite its angle, as Obj_UFOPieceThink places it, so the
			// negative thrust throws it outward.
			P_Thrust(part, part->angle, -12 * part->scale);
			P_SetObjectMomZ(part, 12 * FRACUNIT, true);
			break;
		case kPod:
		{
			const binangle_t angle = FixedAngle(P_RandomKey(kEffectStream, 360) * FRACUNIT);
			P_Thrust(part, angle, -4 * part->scale);
			P_SetObjectMomZ(part, 12 * FRACUNIT, true);
			break;
		}
		default: break;
		}
	}
	// From here the catcher can't be shot but can be touched: the two flag changes turn the target
	// into the pickup.
	ufo->flags &= ~MF_SHOOTABLE;
	ufo->flags |= MF_SPECIAL | MF_PICKUPFROMBELOW;
	ufo->shadowscale = FRACUNIT / 3;
	if (inter_hooks.catcher_script)
		inter_hooks.catcher_script(source);
	// Must come before the break sounds below, or it would cut them off with the hum.
	if (mobj_hooks.stop_sound)
		mobj_hooks.stop_sound(ufo);
	behave::Sound(ufo, sfx_gbrk);
	behave::Sound(ufo, sfx_clawk2);
	Quake(ufo, 30, 96);
	// Comes on top of the boost Obj_SpecialUFODamage gave for the same hit, so at game speed 1 the
	// breaking hit adds 42 in all.
	ufo->watertop += FixedMul(kHitSpeed, GameSpeed());
}

PartKind KindOf(const mobj_t *part)
{
	return static_cast<PartKind>(part->extravalue1);
}

void SpawnParts(mobj_t *ufo)
{
	struct PartRow
	{
		PartKind kind;
		int32_t state;
		binangle_t angle;
	};
	// The three arms stand at 0, 120 and 240 degrees: ANGLE_90 / 3 is 30 degrees, times 4 and
	// times 8.
	constexpr PartRow rows[] = {{kPod, S_SPECIAL_UFO_POD, 0}, {kGlass, S_SPECIAL_UFO_GLASS, 0},
		{kGlassUnder, S_SPECIAL_UFO_GLASS_UNDER, 0}, {kArm, S_SPECIAL_UFO_ARM, 0},
		{kArm, S_SPECIAL_UFO_ARM, ANGLE_90 / 3 * 4}, {kArm, S_SPECIAL_UFO_ARM, ANGLE_90 / 3 * 8},
		{kStem, S_SPECIAL_UFO_STEM, 0}};
	mobj_t *last = nullptr;
	for (const PartRow &row : rows)
	{
		mobj_t *part = P_SpawnMobjFromMobj(ufo, 0, 0, 0, MT_SPECIAL_UFO_PIECE);
		if (Gone(part))
			continue;
		P_SetMobjState(part, row.state);
		if (Gone(part))
			continue;
		P_SetTarget2(&part->target, ufo);
		part->extravalue1 = row.kind;
		part->angle = row.angle;
		if (row.kind == kGlassUnder)
			part->dispoffset = -2;
		if (row.kind == kPod)
			if (mobj_t *overlay = P_SpawnMobjFromMobj(part, 0, 0, 0, MT_OVERLAY); !Gone(overlay))
			{
				P_SetTarget2(&overlay->target, part);
				P_SetMobjState(overlay, S_SPECIAL_UFO_OVERLAY);
			}
		// Only a part that survived its spawn and state change becomes last, so a failed one
		// leaves no gap in the chain. The first survivor hangs from the catcher itself.
		if (last)
		{
			P_SetTarget2(&last->hnext, part);
			P_SetTarget2(&part->hprev, last);
		}
		else
			P_SetTarget2(&ufo->hnext, part);
		last = part;
	}
}

void SpawnEmerald(mobj_t *ufo)
{
	const int32_t number = ufo->cvmem;
	mobj_t *emerald = P_SpawnMobjFromMobj(ufo, 0, 0, 0, MT_EMERALD);
	if (Gone(emerald))
		return;
	const bool super = number >= 8;
	P_SetMobjState(emerald, super ? S_SUPEREMERALD1 : S_CHAOSEMERALD1);
	if (Gone(emerald))
		return;
	// Super emeralds reuse the seven colours: numbers 1 and 8 both give the first, 7 and 14 both
	// the last. Numbers below 1 give gold.
	emerald->color = number >= 1 ? static_cast<uint16_t>(kChaosEmerald1Color + (number - 1) % 7) : SKINCOLOR_GOLD;
	P_SetTarget2(&emerald->target, ufo);
	emerald->flags |= MF_NOCLIP | MF_NOCLIPTHING | MF_NOGRAVITY | MF_NOCLIPHEIGHT;
	emerald->sprzoff = 32 * mapobjectscale;
	if (mobj_t *under = P_SpawnMobjFromMobj(emerald, 0, 0, 0, MT_OVERLAY); !Gone(under))
	{
		P_SetTarget2(&under->target, emerald);
		P_SetMobjState(under, super ? S_SUPEREMERALD_UNDER : S_CHAOSEMERALD_UNDER);
		if (!Gone(under))
			under->color = emerald->color;
	}
	ufo->color = emerald->color;
	P_SetTarget2(&ufo->tracer, emerald);
}

void PlacePart(mobj_t *part, fixed16_t x, fixed16_t y, fixed16_t z)
{
	// The part gets the whole offset as momentum instead of being moved here, as the catcher does
	// in FlyRoute.
	part->momx = x - part->x;
	part->momy = y - part->y;
	part->momz = z - part->z;
}

// In a Grand Prix, what earlier attempts at the catcher took off its health: a sixth of their damage, at most
// four tenths of the health it spawns with.
int32_t EarlierAttemptsToll(const mobj_t *ufo)
{
	// With a spawn health of 100 the cap is 40: earlier damage of 90 takes off 15, while 600 would
	// take 100 and is held to 40.
	const uint32_t cap = static_cast<uint32_t>(std::max(ufo->info->spawnhealth, 0)) * 4 / 10;
	return static_cast<int32_t>(std::min(grandprixinfo.catcherdamage / 6, cap));
}
} // namespace

mobj_t *Obj_CreateSpecialUFO()
{
	waypoint_t *start = K_GetStartingWaypoint();
	const bool routed = start && !Gone(start->mobj);
	mobj_t *ufo = routed ? P_SpawnMobj(start->mobj->x, start->mobj->y, start->mobj->z, MT_SPECIAL_UFO)
						 : P_SpawnMobj(0, 0, 0, MT_SPECIAL_UFO);
	// These must be set before UpdateDistanceToFinish runs below. A lastlook of -1 matches no real
	// waypoint, so the first call searches.
	ufo->lastlook = -1;
	ufo->movecount = -1;
	ufo->movedir = -1;
	ufo->extravalue1 = routed ? IndexOf(start) : -1;
	ufo->extravalue2 = INT32_MAX;
	if (routed)
	{
		UpdateDistanceToFinish(ufo);
		// The first measured distance serves as the stage's full length. If no route was found,
		// this is INT32_MAX.
		specialstageinfo.maxdist = static_cast<uint32_t>(ufo->extravalue2);
	}
	else
		CONS_Alert(ALERT_WARNING, "The special stage's catcher has no waypoints to follow; it stays where it is.\n");
	ufo->watertop = FixedMul(kStartSpeed, GameSpeed());
	ufo->sprzoff = 32 * mapobjectscale;
	ufo->threshold = kPickupDelay;
	// Chosen before SpawnEmerald, which takes its state and colours from it.
	ufo->cvmem = P_GetNextEmerald();
	SpawnEmerald(ufo);
	SpawnParts(ufo);
	if (grandprixinfo.gp)
		ufo->health -= EarlierAttemptsToll(ufo);
	return ufo;
}

uint32_t K_GetSpecialUFODistance()
{
	const mobj_t *ufo = specialstageinfo.ufo;
	// With no catcher to measure, the answer is the largest distance there is, so it reads as
	// farthest from the finish. A real distance is capped at INT32_MAX.
	if (!specialstageinfo.valid || Gone(ufo))
		return UINT32_MAX;
	return static_cast<uint32_t>(ufo->extravalue2);
}

void Obj_SpecialUFOThinker(mobj_t *ufo)
{
	DebugHealth(ufo);
	if (cv_ufo_follow.value == 0)
		FlyRoute(ufo);
	else
		FollowPlayer(ufo, cv_ufo_follow.value - 1);
	// Taken from the momentum the flight has just set, so the flight must come first.
	const binangle_t heading = K_MomentumAngleEx(ufo, 6 * ufo->scale);
	// Turns a quarter of the way, by the shorter side, because the difference is read as signed:
	// from 350 degrees to 10 it is +20, and the turn is 5.
	ufo->angle += static_cast<binangle_t>(static_cast<int32_t>(heading - ufo->angle) / 4);
	UpdateDistanceToFinish(ufo);
	// Compares the catcher's distance with the leader's, so it follows the update above. The new
	// speed is first flown on the next tic.
	ApproachSpeed(ufo, TargetSpeed(ufo));
	Hum(ufo);
	if (ufo->cusval > 0)
		ufo->cusval--;
	ufo->threshold = Intact(ufo) ? kPickupDelay : ufo->threshold - 1;
}

bool Obj_SpecialUFODamage(mobj_t *ufo, mobj_t *inflictor, mobj_t *source, uint8_t damagetype)
{
	if (!Intact(ufo))
		return false;
	const Hit hit = HitBy(inflictor, damagetype);
	if (!hit.hurts)
		return false;
	P_TrackRoundConditionTargetDamage(hit.kinds);
	if (!Gone(source) && source->player && (source->player->charflags & SF_IRONMAN))
		SetRandomFakePlayerSkin(source->player, true, false);
	ufo->cusval = kCooldown;
	ufo->watertop += FixedMul(kHitSpeed, GameSpeed());
	// A hit larger than what is left stops at 1, yet in a Grand Prix the full damage is added to
	// the tally below: 30 against a health of 10 still counts 30.
	ufo->health = std::max(1, ufo->health - hit.damage);
	if (grandprixinfo.gp)
		grandprixinfo.catcherdamage += hit.damage;
	K_SetHitLagForObjects(ufo, inflictor, source, hit.damage / 3 + 2, true);
	// Runs after the hitlag is set on the catcher, so its parts freeze for the same time, and
	// before Break, after which LiveParts would find none. The single kGlass part makes the shards
	// fly once for each hit.
	for (mobj_t *part : LiveParts(ufo))
	{
		part->hitlag = ufo->hitlag;
		part->eflags = (part->eflags & ~MFE_DAMAGEHITLAG) | (ufo->eflags & MFE_DAMAGEHITLAG);
		if (KindOf(part) == kGlass)
			Shatter(ufo);
	}
	if (Intact(ufo))
	{
		if (mobj_hooks.stop_sound)
			mobj_hooks.stop_sound(ufo);
		behave::Sound(ufo, sfx_clawht);
		Hum(ufo);
		Quake(ufo, 10, 64);
		return true;
	}
	Break(ufo, source);
	return true;
}

void Obj_PlayerUFOCollide(mobj_t *ufo, mobj_t *zuda)
{
	player_t *player = zuda->player;
	// Passing above or below doesn't count as contact, and nothing happens while the cooldown from
	// the last hit runs.
	if (!player || zuda->z > ufo->z + ufo->height || zuda->z + zuda->height < ufo->z || ufo->cusval != 0)
		return;
	// A player who fails this test does no damage and is bounced off, and also stumbles if in the
	// catcher's way.
	if (player->tripwirepass < 2 || P_PlayerInPain(player) || player->flashing)
	{
		const binangle_t toward = R_PointToAngle2(ufo->x, ufo->y, zuda->x, zuda->y);
		const binangle_t heading = K_MomentumAngleEx(ufo, 6 * ufo->scale);
		// The signed difference measures either side of the heading: with a heading of 350 degrees
		// and the player at 20, it is 30 and inside the cone.
		if (static_cast<binangle_t>(std::abs(static_cast<int32_t>(toward - heading))) < kFrontCone)
			K_StumblePlayer(player);
		K_ZudaBouncing(zuda, ufo);
		return;
	}
	Obj_SpecialUFODamage(ufo, zuda, zuda, DMG_NORMAL | DMG_STEAL);
	// Only after the damage: HitBy reads the number of sneakers, and clearing them first would
	// make every ram count 15.
	player->sneakertimer = 0;
	player->numsneakers = 0;
	const ffloor_t *rover = (zuda->eflags & MFE_VERTICALFLIP) ? zuda->ceilingrover : zuda->floorrover;
	if (rover && (rover->fofflags & FOF_SWIMMABLE))
	{
		const fixed16_t half = K_GetZudaSpeed(player, false, false) / 2;
		// The loss is half the player's speed as K_GetZudaSpeed gives it, unless that would leave
		// under a quarter of the current speed. With a loss of 20, a player at 40 is pushed back
		// to 20, while one at 24 would keep 4, less than 6, and has the momentum quartered
		// instead.
		if (player->speed - half < player->speed / 4)
		{
			zuda->momx /= 4;
			zuda->momy /= 4;
		}
		else
			P_Thrust(zuda, K_MomentumAngleEx(zuda, 0), -half);
		// On a swimmable floor the slowdown takes the place of the bounce.
		return;
	}
	K_ZudaBouncing(zuda, ufo);
}

bool Obj_UFOEmeraldCollect(mobj_t *ufo, mobj_t *toucher)
{
	const player_t *player = toucher->player;
	if ((player && (player->exiting || (player->pflags & PF_ELIMINATED))) || mapreset || ufo->threshold > 0 ||
		toucher->hitlag > 0)
		return false;
	if (inter_hooks.emerald_script)
		inter_hooks.emerald_script(toucher);
	mobj_t *emerald = ufo->tracer;
	// Still true, as the touch was accepted and the script has run; there is just no emerald to
	// put in orbit.
	if (Gone(emerald))
		return true;
	Obj_BeginEmeraldOrbit(emerald, toucher, 100 * mapobjectscale, 64, 0);
	emerald->destscale = emerald->scale / (ufo->cvmem < 8 ? 2 : 3);
	// A sixteenth of the change a tic, so the shrinking to a half or a third takes about 16 tics.
	emerald->scalespeed = std::abs(emerald->destscale - emerald->scale) / 16;
	return true;
}

void Obj_UFOEmeraldThink(mobj_t *emerald)
{
	const mobj_t *ufo = emerald->target;
	P_MoveOrigin(emerald, ufo->x, ufo->y, ufo->z);
	if (Gone(emerald) || Intact(ufo))
		return;
	// Once the catcher is broken the emerald bobs: 32 steps of 11.25 degrees make one full wave,
	// up to 16 scaled units either way. Until then it keeps the offset it was spawned with.
	emerald->sprzoff = FixedMul(16 * emerald->scale,
		behave::Sin(static_cast<binangle_t>(leveltime % 32) * (ANGLE_90 / 8)));
	Obj_SpawnEmeraldSparks(emerald);
}

void Obj_UFOPieceThink(mobj_t *part)
{
	mobj_t *ufo = part->target;
	if (Gone(ufo))
	{
		P_KillMobj(part, nullptr, nullptr, 0);
		return;
	}
	// With the same scaling speed and a target size tied to the catcher's, the parts grow and
	// shrink along with it.
	part->scalespeed = ufo->scalespeed;
	const fixed16_t scale = part->scale;
	switch (KindOf(part))
	{
	case kPod:
		part->destscale = ufo->destscale * 3 / 2;
		PlacePart(part, ufo->x, ufo->y, ufo->z + 132 * scale);
		// The whoosh is due while the catcher flies fast and intact; whether it is heard is the sound device's
		// matter, which the simulation must not read (peers without sound would draw other numbers).
		if (ufo->watertop > 70 * FRACUNIT && Intact(ufo))
		{
			const fixed16_t dx = P_RandomRange(kEffectStream, -120, 120) * FRACUNIT;
			const fixed16_t dy = P_RandomRange(kEffectStream, -120, 120) * FRACUNIT;
			const fixed16_t dz = mobjinfo[MT_SPECIAL_UFO_PIECE].height / 2 +
				P_RandomRange(kEffectStream, -24, 24) * FRACUNIT;
			if (mobj_t *line = P_SpawnMobjFromMobj(part, dx, dy, dz, MT_FASTLINE); !Gone(line))
			{
				P_SetScale(line, line->scale * 3);
				line->destscale = line->scale;
				P_SetTarget2(&line->target, part);
				line->angle = K_MomentumAngleEx(part, 6 * part->scale);
				line->color = kWhite;
				line->colorized = true;
				K_MatchGenericExtraFlags(line, part);
			}
		}
		break;
	case kGlass:
	case kGlassUnder:
		part->destscale = ufo->destscale * 5 / 3;
		PlacePart(part, ufo->x, ufo->y, ufo->z);
		break;
	case kArm:
	{
		part->destscale = ufo->destscale * 3 / 2;
		// The arm's angle points in towards the catcher, so its place, 88 scaled units out, lies
		// the opposite way.
		const binangle_t side = part->angle + ANGLE_180;
		PlacePart(part, ufo->x + FixedMul(88 * scale, behave::Cos(side)),
			ufo->y + FixedMul(88 * scale, behave::Sin(side)), ufo->z + 24 * scale);
		// The arms spin with the speed: 2 degrees a tic at 42, 4 degrees at 84.
		part->angle -= FixedMul(2 * ANG1, FixedDiv(ufo->watertop, kBaseSpeed));
		break;
	}
	case kStem:
	{
		part->destscale = ufo->destscale * 3 / 2;
		const fixed16_t z = ufo->z + 294 * scale;
		PlacePart(part, ufo->x, ufo->y, z);
		// Stretches the stem up to the ceiling: a gap of 300 units at scale 1 gives a factor of
		// 20. When the ceiling is at or below the stem's base, the last stretch stays.
		const fixed16_t stretch = FixedDiv(FixedDiv(ufo->ceilingz - z, scale), 15 * FRACUNIT);
		if (stretch > 0)
			part->spriteyscale = stretch;
		break;
	}
	default: P_RemoveMobj(part); break;
	}
}

void Obj_UFOPieceDead(mobj_t *part)
{
	// Flips the flag on each call, so a dead part flickers.
	part->renderflags ^= RF_DONTDRAW;
}

void Obj_UFOPieceRemoved(mobj_t *part)
{
	// Neighbours that are gone count as none, so the chain is closed around this part without
	// linking to a removed object.
	mobj_t *before = Gone(part->hprev) ? nullptr : part->hprev;
	mobj_t *after = Gone(part->hnext) ? nullptr : part->hnext;
	if (before)
		P_SetTarget2(&before->hnext, after);
	if (after)
		P_SetTarget2(&after->hprev, before);
	// When the first part goes, the catcher must point to the next one, or LiveParts would lose
	// the rest of the chain.
	if (!Gone(part->target) && part->target->hnext == part)
		P_SetTarget2(&part->target->hnext, after);
	// Cleared last, since the neighbours above were read from these links.
	P_SetTarget2(&part->hnext, static_cast<mobj_t *>(nullptr));
	P_SetTarget2(&part->hprev, static_cast<mobj_t *>(nullptr));
}
