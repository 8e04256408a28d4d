// The Shrink item: bee drones fly along the waypoint graph to hover over the
// stretch ahead of every player level with or ahead of the user, each with
// guns swinging on chains under it. While a drone hovers its guns fire laser
// columns to the floor and shed particles; a rival touching one shrinks, the
// user touching its own grows.
//
// Drone fields: cvmem the user's player number, cusval the mode, extravalue1
// and extravalue2 the heap indices of the next and the destination waypoint,
// movefactor the hover height, reactiontime the hover tics left, movedir the
// heading it turns toward, hnext its first gun. Gun fields: target the drone,
// hnext the next gun, extravalue1 its chain length in links, movecount its
// swing phase, tracer its laser, hprev its first chain link, owner its overlay.
#include <algorithm>
#include <vector>

#include "game/g_game.h"
#include "info/info.h"
#include "info/sfx_numbers.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_damage.h"
#include "kart/k_zuda_round.h"
#include "math/m_easing.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "race/k_pathfind.h"
#include "race/k_waypoint.h"
#include "state/g_state.h"

namespace
{

using behave::Cos;
using behave::Gone;
using behave::Sin;

// A drone moves through these in order, and it does not go back. Obj_PohbeeThinker puts any other
// value back to POHBEE_FLYING.
enum pohbeemode_t : int32_t
{
	POHBEE_FLYING = 0,
	POHBEE_HOVERING = 1,
	POHBEE_LEAVING = 2,
};

constexpr uint32_t kDarknessTics = 1058;
constexpr int32_t kHoverTics = 1050;
constexpr int32_t kLeaveFuse = 175;
constexpr int32_t kCooldown = 2100;
constexpr int32_t kLinkUnits = 52;
constexpr int32_t kSwingPeriod = 140;
constexpr int32_t kLaserGrace = 35;
constexpr int32_t kSelfGrowTics = 210;
constexpr int32_t kExtraLeaderDrones = 7;
// A waypoint of a huge radius would hang thousands of links; a chain keeps what its length field can hold.
constexpr int32_t kMaxLinks = 255;
// A route longer than this many waypoints in one tic is cut there.
constexpr int32_t kMaxHopsPerTic = 64;
constexpr randclass_t kSwingStream = 15, kParticleStream = 3;
constexpr uint16_t kGrey = 3;

// One drone to build. guns counts the players whose destination fell on the same waypoint, so
// three rivals close together give one drone with three guns.
struct Entry
{
	waypoint_t *start;
	waypoint_t *destination;
	int32_t guns;
	bool leader;
};

// The path's last waypoint, freed after.
waypoint_t *PathEnd(pathresult_t &path)
{
	waypoint_t *end = path.numnodes ? static_cast<waypoint_t *>(path.array[path.numnodes - 1].nodedata) : nullptr;
	// The end pointer is read out of the array before the array is released; the waypoint belongs
	// to the graph and outlives the path.
	K_FreePath(&path);
	return end;
}

// Scales map units to the level and drops the fraction, since the path search takes whole units:
// 4096 at a mapobjectscale of half FRACUNIT gives 2048. Negative input gives 0.
uint32_t Units(int32_t units)
{
	return static_cast<uint32_t>(std::max<int64_t>(0, (static_cast<int64_t>(units) * mapobjectscale) >> FRACBITS));
}

// Returns null when the search fails, so callers need a fallback or must stop.
waypoint_t *Ahead(waypoint_t *from, int32_t units)
{
	pathresult_t path{};
	if (!K_PathfindThruCircuitSpawnable(from, Units(units), &path, false, false))
		return nullptr;
	return PathEnd(path);
}

waypoint_t *Behind(waypoint_t *from, int32_t units)
{
	pathresult_t path{};
	// The last argument is what turns the search back along the track.
	if (!K_PathfindThruCircuit(from, Units(units), &path, false, true))
		return nullptr;
	return PathEnd(path);
}

// The user, while in the game and racing; none otherwise.
player_t *Owner(const mobj_t *drone)
{
	const int32_t n = drone->cvmem;
	if (n < 0 || n >= MAXPLAYERS || !playeringame[n] || players[n].spectator)
		return nullptr;
	return &players[n];
}

// Waypoints are kept on the drone as 32-bit indices, not pointers. An index that does not fit
// becomes -1, which WaypointAt turns back into null.
int32_t HeapIndex(const waypoint_t *waypoint)
{
	const size_t index = K_GetWaypointHeapIndex(waypoint);
	return index > static_cast<size_t>(INT32_MAX) ? -1 : static_cast<int32_t>(index);
}

// Also refuses a waypoint whose mobj is gone, so callers may read the mobj of whatever comes back.
waypoint_t *WaypointAt(int32_t index)
{
	waypoint_t *waypoint = index >= 0 ? K_GetWaypointFromIndex(static_cast<size_t>(index)) : nullptr;
	return waypoint && !Gone(waypoint->mobj) ? waypoint : nullptr;
}

void Link(mobj_t **slot, mobj_t *to)
{
	P_SetTarget2(slot, to);
}

void MakeGun(mobj_t *drone, mobj_t *after, int32_t links)
{
	mobj_t *gun = P_SpawnMobjFromMobj(drone, 0, 0, 0, MT_SHRINK_GUN);
	if (Gone(gun))
		return;
	Link(&gun->target, drone);
	Link(&after->hnext, gun);
	gun->extravalue1 = links % 256;
	// A random start within the period keeps the guns from swinging in step.
	gun->movecount = P_RandomKey(kSwingStream, kSwingPeriod);
	if (mobj_t *overlay = P_SpawnMobjFromMobj(gun, 0, 0, 0, MT_OVERLAY); !Gone(overlay))
	{
		P_SetMobjState(overlay, S_SHRINK_GUN_OVERLAY);
		// Setting a state can remove the mobj, so it is checked again before it is linked.
		if (!Gone(overlay))
		{
			Link(&overlay->target, gun);
			Link(&gun->owner, overlay);
		}
	}
	if (mobj_t *laser = P_SpawnMobjFromMobj(gun, 0, 0, 0, MT_SHRINK_LASER); !Gone(laser))
	{
		Link(&laser->target, gun);
		Link(&gun->tracer, laser);
	}
	// The chain grows outward from the gun through hprev. If a spawn fails the chain just ends
	// early, and HangChain spaces whatever links it finds.
	mobj_t *last = gun;
	for (int32_t i = 0; i < std::min(links, kMaxLinks); i++)
	{
		mobj_t *link = P_SpawnMobjFromMobj(gun, 0, 0, 0, MT_SHRINK_CHAIN);
		if (Gone(link))
			break;
		link->extravalue1 = i;
		Link(&link->target, gun);
		Link(&last->hprev, link);
		last = link;
	}
}

void CreatePohbee(player_t *owner, waypoint_t *start, waypoint_t *destination, int32_t guns)
{
	if (!owner || Gone(owner->mo) || guns <= 0 || !start || !destination || Gone(start->mobj) ||
		Gone(destination->mobj))
		return;
	mobj_t *from = start->mobj, *to = destination->mobj;
	// One and a half times the destination's radius, halved first to keep the product small.
	fixed16_t hover = 3 * (to->radius / 2);
	const int64_t scale = std::max<fixed16_t>(from->scale, 1);
	// Links added per gun. With a hover of 576 units, a scale of FRACUNIT and two guns: 576 / 52 =
	// 11, 11 / 2 = 5, plus 1 makes 6, so the guns hang on 6 and 12 links. The added 1 means that
	// even a tiny waypoint gives a chain.
	const int32_t perstep = static_cast<int32_t>(std::clamp<int64_t>(hover / scale / kLinkUnits / guns, 0, kMaxLinks)) +
		1;
	// Spawns the drone high enough for its longest chain and 384 units more; the example above
	// gives 2 * 6 * 52 + 384 = 1008 units. The sum is 64-bit and capped before it is narrowed to a
	// fixed-point height.
	const int64_t rise = (static_cast<int64_t>(guns) * perstep * kLinkUnits + 384) * mapobjectscale;
	mobj_t *drone = P_SpawnMobj(from->x, from->y,
		from->z + static_cast<fixed16_t>(std::min<int64_t>(rise, INT32_MAX / 2)), MT_SHRINK_POHBEE);
	if (Gone(drone))
		return;
	// A slot number rather than a pointer, so Owner can test afresh whether that player is still
	// racing.
	drone->cvmem = static_cast<int32_t>(owner - players);
	if (to->eflags & MFE_VERTICALFLIP)
	{
		drone->eflags |= MFE_VERTICALFLIP;
		drone->flags2 |= MF2_OBJECTFLIP;
		hover += drone->height - to->height; // hung from the top, not the feet
	}
	drone->cusval = POHBEE_FLYING;
	// Set now but counted down only while hovering, so a long flight does not shorten the hover.
	drone->reactiontime = kHoverTics;
	drone->movefactor = hover;
	drone->extravalue1 = HeapIndex(start);
	drone->extravalue2 = HeapIndex(destination);
	mobj_t *after = drone;
	for (int32_t i = 1; i <= guns; i++)
	{
		MakeGun(drone, after, i * perstep);
		// MakeGun leaves hnext empty when its spawn fails, so the list ends at the last gun that
		// was made.
		if (Gone(after->hnext))
			break;
		after = after->hnext;
	}
}

// The aim point over a waypoint: the drone's hover height above it, in its flip direction.
void AimOver(const mobj_t *drone, const mobj_t *waypoint, fixed16_t *x, fixed16_t *y, fixed16_t *z)
{
	*x = waypoint->x;
	*y = waypoint->y;
	*z = waypoint->z + (128 * mapobjectscale + drone->movefactor) * P_MobjFlip(waypoint);
}

// Two nested hypotenuses: the flat distance first, then that against the height.
fixed16_t Distance3D(fixed16_t dx, fixed16_t dy, fixed16_t dz)
{
	return FixedHypot(FixedHypot(dx, dy), dz);
}

// The waypoint after next on the way to destination, or none.
waypoint_t *NextToward(waypoint_t *next, waypoint_t *destination)
{
	pathresult_t path{};
	if (!K_PathfindToWaypoint(next, destination, &path, false, false))
		return nullptr;
	// Node 0 is the waypoint the path starts from, so a path of one node means there is nowhere
	// further to go.
	waypoint_t *after = path.numnodes > 1 ? static_cast<waypoint_t *>(path.array[1].nodedata) : nullptr;
	K_FreePath(&path);
	return after;
}

// Moves the drone by a fixed distance per tic rather than one waypoint per tic, so closely spaced
// waypoints do not slow it down.
void Fly(mobj_t *drone)
{
	waypoint_t *next = WaypointAt(drone->extravalue1), *destination = WaypointAt(drone->extravalue2);
	if (!next || !destination)
	{
		// With either waypoint lost there is no route, so the drone hovers where it is.
		drone->cusval = POHBEE_HOVERING;
		return;
	}
	fixed16_t x = drone->x, y = drone->y, z = drone->z;
	// The distance left to spend this tic. If the first aim point is 50 units off and the second
	// 200, the drone passes the first with 78 left and covers 78/200 of the next stretch.
	int64_t left = 128 * static_cast<int64_t>(mapobjectscale);
	bool arrived = false;
	for (int32_t hop = 0; hop < kMaxHopsPerTic; hop++)
	{
		fixed16_t ax, ay, az;
		AimOver(drone, next->mobj, &ax, &ay, &az);
		const fixed16_t dist = Distance3D(ax - x, ay - y, az - z);
		if (dist > left)
		{
			// dist is greater than left here, and left is not negative, so the divisor is above
			// zero and the share stays below one.
			const fixed16_t part = FixedDiv(static_cast<fixed16_t>(left), dist);
			x += FixedMul(ax - x, part);
			y += FixedMul(ay - y, part);
			z += FixedMul(az - z, part);
			break;
		}
		left -= dist;
		x = ax;
		y = ay;
		z = az;
		waypoint_t *after = next == destination ? nullptr : NextToward(next, destination);
		if (!after || Gone(after->mobj))
		{
			arrived = true;
			break;
		}
		next = after;
		// Progress is stored at once, so a tic that ends on the hop limit resumes from this
		// waypoint.
		drone->extravalue1 = HeapIndex(next);
	}
	// The step is handed over as momentum instead of moving the drone here. HangChain adds the
	// same momentum to find where the drone will be.
	drone->momx = x - drone->x;
	drone->momy = y - drone->y;
	drone->momz = z - drone->z;
	// Reads the momentum, so it has to come after the three lines above.
	drone->movedir = static_cast<int32_t>(K_MomentumAngleEx(drone, 6 * drone->scale));
	if (arrived)
	{
		drone->cusval = POHBEE_HOVERING;
		// On arrival the drone turns to face back along its route. The thinker eases the angle
		// toward this heading over the following tics.
		drone->movedir = static_cast<int32_t>(static_cast<binangle_t>(drone->movedir) + ANGLE_180);
	}
}

// The user's own view sees sapphire and the others ketchup. Split screen views share one mobj
// colour, so there the two alternate from tic to tic.
uint16_t OverlayColor(const player_t *owner)
{
	const bool shown = owner && P_IsDisplayPlayer(owner) && (r_splitscreen == 0 || leveltime % 2 == 0);
	return shown ? behave::kSapphire : behave::kKetchup;
}

void SwingGun(mobj_t *gun, const mobj_t *drone)
{
	// The phase runs through a full circle in 140 tics; a sum of movecount and leveltime of 35
	// gives 90 degrees.
	const binangle_t phase = FixedAngle(
		((gun->movecount + static_cast<int64_t>(leveltime)) % kSwingPeriod) * 360 * FRACUNIT / kSwingPeriod);
	// Swings 80 degrees to either side of straight down. At phase 0 the chain points 10 degrees
	// below level, at phase 90 straight down, and at phase 180 it is 10 degrees below level on the
	// other side. The product needs 64 bits.
	const int64_t swing = static_cast<int64_t>(80 * static_cast<int64_t>(ANG1)) * Cos(phase) / FRACUNIT;
	const binangle_t s = static_cast<binangle_t>(static_cast<int32_t>(swing)) - ANGLE_90;
	const fixed16_t r = gun->extravalue1 * kLinkUnits * gun->scale;
	const fixed16_t across = FixedMul(r, Cos(s)), down = FixedMul(r, Sin(s));
	// The swing runs across the gun's facing, not along it.
	const binangle_t side = gun->angle + ANGLE_90;
	const fixed16_t x = drone->x + FixedMul(across, Cos(side)), y = drone->y + FixedMul(across, Sin(side));
	// down is negative, so adding it lowers the gun; under flipped gravity subtracting it raises
	// the gun from the drone's top.
	const fixed16_t z = (drone->eflags & MFE_VERTICALFLIP) ? drone->z + drone->height - down - gun->height
														   : drone->z + down;
	// AimLaser and HangChain add this momentum to the gun's position, so it must be set before
	// they run.
	gun->momx = x - gun->x;
	gun->momy = y - gun->y;
	gun->momz = z - gun->z;
}

void Particle(mobj_t *laser, mobj_t *drone)
{
	const fixed16_t dx = P_RandomRange(kParticleStream, -16, 16) * laser->scale;
	const fixed16_t dy = P_RandomRange(kParticleStream, -16, 16) * laser->scale;
	mobj_t *particle = P_SpawnMobjFromMobjUnscaled(laser, dx, dy, 0, MT_SHRINK_PARTICLE);
	if (Gone(particle))
		return;
	// The target is the drone, not the laser, because Obj_ShrinkLaserCollide reads the drone from
	// its source's target for guns and particles alike.
	Link(&particle->target, drone);
	particle->color = laser->color;
	P_SetScale(particle, 2 * laser->scale);
	// Remembers the starting scale. As the particle shrinks toward 0, the current scale divided by
	// this one is the strength of its hit.
	particle->cusval = particle->scale;
	particle->destscale = 0;
}

void AimLaser(mobj_t *gun, mobj_t *drone, uint16_t color)
{
	mobj_t *laser = gun->tracer;
	if (Gone(laser))
		return;
	const bool flipped = gun->eflags & MFE_VERTICALFLIP;
	const fixed16_t nx = gun->x + gun->momx, ny = gun->y + gun->momy, nz = gun->z + gun->momz;
	// The laser is moved before its length is taken, because floorz and ceilingz must be those of
	// the new spot. The move can remove it, hence the second check.
	P_MoveOrigin(laser, nx, ny, flipped ? laser->ceilingz - laser->height : laser->floorz);
	if (Gone(laser))
		return;
	const fixed16_t length = flipped ? laser->ceilingz - (nz + gun->height) : nz - laser->floorz;
	// While the drone flies in or leaves, its lasers are hidden and silent, matching the collision
	// test, which ignores them then.
	if (drone->cusval != POHBEE_HOVERING)
	{
		laser->renderflags |= RF_DONTDRAW;
		K_ZudaStopSound(laser, "sfx_beam01");
		return;
	}
	laser->renderflags &= ~RF_DONTDRAW;
	laser->color = color;
	laser->spritexscale = (leveltime & 1) ? 5 * FRACUNIT / 2 : FRACUNIT;
	const fixed16_t typeheight = std::max<fixed16_t>(laser->info->height, 1);
	// Stretches the sprite to the length of the beam: a 512 unit beam on a type 64 units tall
	// gives a scale of 8. The lower bounds keep a gun below the floor from giving a negative scale
	// and the divisors from being zero.
	laser->spriteyscale = FixedDiv(FixedDiv(std::max(length, 0), std::max<fixed16_t>(mapobjectscale, 1)), typeheight);
	Particle(laser, drone);
	if (!behave_hooks.sound_playing || !behave_hooks.sound_playing(laser, sfx_beam01))
		behave::Sound(laser, sfx_beam01);
}

// The links hang evenly from the gun's next top to the drone's next feet, the first half a step from the gun.
void HangChain(mobj_t *gun, const mobj_t *drone)
{
	const std::vector<mobj_t *> links = behave::ChainLinks(gun->hprev, &mobj_t::hprev);
	if (links.empty())
		return;
	const bool flipped = gun->eflags & MFE_VERTICALFLIP;
	const fixed16_t gx = gun->x + gun->momx, gy = gun->y + gun->momy;
	const fixed16_t gz = gun->z + gun->momz + (flipped ? 0 : gun->height);
	const fixed16_t dx = drone->x + drone->momx, dy = drone->y + drone->momy;
	const fixed16_t dz = drone->z + drone->momz + (flipped ? drone->height : 0);
	const int64_t n = static_cast<int64_t>(links.size());
	for (std::size_t i = 0; i < links.size(); i++)
	{
		mobj_t *link = links[i];
		// Odd half steps: four links sit at 1/8, 3/8, 5/8 and 7/8 of the way from gun to drone.
		const int64_t num = 2 * static_cast<int64_t>(i) + 1, den = 2 * n;
		const fixed16_t x = gx + static_cast<fixed16_t>((static_cast<int64_t>(dx) - gx) * num / den);
		const fixed16_t y = gy + static_cast<fixed16_t>((static_cast<int64_t>(dy) - gy) * num / den);
		fixed16_t z = gz + static_cast<fixed16_t>((static_cast<int64_t>(dz) - gz) * num / den);
		if (flipped)
			z -= link->height;
		P_MoveOrigin(link, x, y, z);
	}
}

// Runs after the drone's mode and momentum are settled for the tic, since guns, lasers and chains
// are all placed from them.
void TendGuns(mobj_t *drone)
{
	const player_t *owner = Owner(drone);
	const uint16_t gun_color = owner && !Gone(owner->mo) ? owner->mo->color : kGrey;
	const uint16_t shine = OverlayColor(owner);
	for (mobj_t *gun : behave::ChainLinks(drone->hnext, &mobj_t::hnext))
	{
		if (Gone(gun))
			break;
		if (Gone(gun->target))
		{
			P_RemoveMobj(gun);
			continue;
		}
		// The facing is copied during flight only. It then stays fixed, so the drone's turn on
		// arrival does not swing the guns' plane round.
		if (drone->cusval == POHBEE_FLYING)
			gun->angle = drone->angle;
		gun->color = gun_color;
		if (!Gone(gun->owner))
			gun->owner->color = shine;
		// The order matters: SwingGun sets the momentum that the next two calls read.
		SwingGun(gun, drone);
		AimLaser(gun, drone, shine);
		HangChain(gun, drone);
	}
}

void SelfGrow(player_t *player)
{
	// A negative timer means shrunk. That is ended first, so the added tics count in full toward
	// growing.
	if (player->growshrinktimer < 0)
		K_RemoveGrowShrink(player);
	const bool growing = player->growshrinktimer > 0;
	player->growshrinktimer = static_cast<int16_t>(
		std::min<int32_t>(player->growshrinktimer + kSelfGrowTics, INT16_MAX));
	behave::Sound(player->mo, sfx_kc5a);
	if (player->roundconditions.growbeams < 255)
		player->roundconditions.growbeams++;
	player->roundconditions.recheck = true;
	// A player already growing gets the extra time but no new size change or alarm.
	if (growing)
		return;
	// At this rate, growing from normal to double size takes 35 tics.
	player->mo->scalespeed = mapobjectscale / 35;
	player->mo->destscale = K_PlayerShrinkCheat(player) ? mapobjectscale : 2 * mapobjectscale;
	if (!P_IsMachineLocalPlayer(player) && !player->invincibilitytimer)
		behave::Sound(player->mo, sfx_alarmg);
}

void ShrinkHit(player_t *player, fixed16_t strength)
{
	// The ease-in makes weak hits count for much less: full strength costs 175 tics, one third of
	// it only about 23.
	const fixed16_t m = Easing_InSine(strength, 0, FRACUNIT);
	if (player->growshrinktimer > 0)
	{
		const int32_t lost = FixedMul(52 * FRACUNIT + FRACUNIT / 2, m) >> FRACBITS;
		// Leaves at least one tic, so a single hit can shorten a growth but not turn it into a
		// shrink.
		player->growshrinktimer = static_cast<int16_t>(std::max(1, player->growshrinktimer - lost));
		behave::Sound(player->mo, sfx_v3u40);
		return;
	}
	const bool shrunk = player->growshrinktimer < 0;
	const int32_t tics = FixedMul(175 * FRACUNIT, m) >> FRACBITS;
	// Hits on a shrunk player add up, down to what 16 bits can hold; the size itself is set by the
	// first one.
	player->growshrinktimer = static_cast<int16_t>(std::max<int32_t>(player->growshrinktimer - tics, INT16_MIN));
	behave::Sound(player->mo, sfx_kc59);
	if (shrunk)
		return;
	player->mo->scalespeed = mapobjectscale / 35;
	player->mo->destscale = K_PlayerShrinkCheat(player) ? mapobjectscale / 4 : mapobjectscale / 2;
}

} // namespace

void Obj_CreateShrinkPohbees(player_t *player)
{
	if (!player || Gone(player->mo) || player->mo->health <= 0)
		return;
	g_darkness.start = leveltime;
	g_darkness.end = leveltime + kDarknessTics;
	std::vector<Entry> entries;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		// A lower position is further ahead, so this keeps the user and everybody in front.
		player_t &other = players[i];
		if (!playeringame[i] || other.spectator || other.position > player->position || !other.nextwaypoint)
			continue;
		waypoint_t *destination = Ahead(other.nextwaypoint, 4096);
		if (!destination)
			destination = other.nextwaypoint;
		auto same = std::find_if(entries.begin(), entries.end(),
			[&](const Entry &e) { return e.destination == destination; });
		// The drone keeps the start found for the first player of the group.
		if (same != entries.end())
		{
			same->guns++;
			continue;
		}
		waypoint_t *start = Behind(other.nextwaypoint, 2048);
		entries.push_back({start ? start : other.nextwaypoint, destination, 1, other.position == 1});
	}
	for (const Entry &entry : entries)
	{
		CreatePohbee(player, entry.start, entry.destination, entry.guns);
		if (!entry.leader)
			continue;
		// Carries on past the leader's drone with up to seven single-gun drones, each starting at
		// the previous one's destination and ending 4096 units beyond it.
		waypoint_t *from = entry.destination;
		for (int32_t i = 0; i < kExtraLeaderDrones && from; i++)
		{
			waypoint_t *to = Ahead(from, 4096);
			if (!to)
				break;
			CreatePohbee(player, from, to, 1);
			from = to;
		}
	}
}

void Obj_PohbeeThinker(mobj_t *drone)
{
	// Renewed on every tic a drone thinks, so the full cooldown starts from the last one's final
	// tic.
	K_SetItemCooldown(KITEM_SHRINK, kCooldown);
	// Cleared first, so hovering needs no code to hold still; flying and leaving set it again
	// below.
	drone->momx = drone->momy = drone->momz = 0;
	drone->spritexscale = drone->spriteyscale = 2 * FRACUNIT;
	switch (drone->cusval)
	{
	case POHBEE_LEAVING: drone->momz = 16 * drone->scale * P_MobjFlip(drone); break;
	case POHBEE_HOVERING:
		// The value is compared before it is lowered, so from 1050 the switch comes on the 1050th
		// hovering tic. The climb itself starts a tic later.
		if (drone->reactiontime-- < 2)
		{
			drone->cusval = POHBEE_LEAVING;
			drone->fuse = kLeaveFuse;
		}
		break;
	case POHBEE_FLYING: Fly(drone); break;
	default: drone->cusval = POHBEE_FLYING; break;
	}
	// Turns by an eighth of the remaining difference: 180 degrees off gives 22.5 this tic and
	// about 19.7 the next.
	drone->angle += static_cast<binangle_t>(
		AngleDeltaSigned(static_cast<binangle_t>(drone->movedir), drone->angle) / 8);
	TendGuns(drone);
}

// The source is a gun or a particle. The result is true on all paths, whether or not the touch had
// an effect.
bool Obj_ShrinkLaserCollide(mobj_t *source, mobj_t *toucher)
{
	const mobj_t *drone = source->target;
	player_t *player = toucher->player;
	if (Gone(drone) || drone->cusval != POHBEE_HOVERING || !player || Gone(player->mo))
		return true;
	const uint8_t grace = player->shrinklaserdelay;
	// The delay is rearmed even when the touch is then ignored, so a player who stays in the beam
	// is not hit again and again.
	player->shrinklaserdelay = kLaserGrace;
	if (grace)
		return true;
	// A gun hits at full strength; a particle at the share of its starting scale it still has.
	const fixed16_t strength = source->type == MT_SHRINK_GUN
		? FRACUNIT
		: (source->cusval > 0 ? FixedDiv(source->scale, source->cusval) : 0);
	// The user grows from a particle of any strength, while a rival is spared once it has faded
	// below a third.
	if (Owner(drone) == player)
		SelfGrow(player);
	else if (strength >= FRACUNIT / 3)
		ShrinkHit(player, strength);
	return true;
}

void Obj_PohbeeRemoved(mobj_t *drone)
{
	// The guns are collected into a list before the first is removed, so the walk does not follow
	// links of a removed mobj.
	for (mobj_t *gun : behave::ChainLinks(drone->hnext, &mobj_t::hnext))
		P_RemoveMobj(gun);
}

void Obj_ShrinkGunRemoved(mobj_t *gun)
{
	if (!Gone(gun->tracer))
		P_RemoveMobj(gun->tracer);
	if (!Gone(gun->owner))
		P_RemoveMobj(gun->owner);
	for (mobj_t *link : behave::ChainLinks(gun->hprev, &mobj_t::hprev))
		P_RemoveMobj(link);
}
