/*
 * Follows racers along the waypoint graph and turns their progress into places.
 * K_UpdateAllPlayerPositions works in two passes: the first finds waypoints, measures the distance
 * to the finish, rejects impossible jumps and records the respawn waypoint; the second compares
 * those distances, or scores outside circuit races, to give out places. The graph, the finish line
 * and the mode checks are reached through racehooks, with fallbacks for many hooks that are not
 * installed. The stored position then feeds the overtaking sound, the garden top's limit for a
 * leader and the losing check.
 */
#include "kart/k_zuda_position.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "core/finally.h"
#include "game/g_game.h"
#include "kart/k_roulette.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_rules.h"
#include "math/m_vector.h"
#include "playsim/d_player.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_sight.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

racehooks_t racehooks;

int32_t K_ZudaPowerUpRemaining(const player_t *player, int32_t kind)
{
	return racehooks.powerup_remaining ? racehooks.powerup_remaining(player, kind) : 0;
}

namespace
{

// The respawn flag of a respawn that started on the spot (lap crossings do not count).
bool RespawningFromStart(const player_t *player)
{
	return player->respawn.state == 1 && player->respawnstart;
}

// Players who have finished still count as racing; spectators and players without a live object do
// not.
bool Racing(int32_t i)
{
	return playeringame[i] && !players[i].spectator && !P_MobjWasRemoved(players[i].mo);
}

mobj_t *WaypointObject(const waypoint_t *wp)
{
	return wp && racehooks.waypoint_object ? racehooks.waypoint_object(wp) : nullptr;
}

bool Enabled(const waypoint_t *wp)
{
	// Without a hook a waypoint counts as enabled, while Shortcut falls back to false, so a graph
	// without these hooks is open throughout.
	return !racehooks.waypoint_enabled || racehooks.waypoint_enabled(wp);
}

bool Shortcut(const waypoint_t *wp)
{
	return racehooks.waypoint_shortcut && racehooks.waypoint_shortcut(wp);
}

const std::vector<waypoint_t *> *Links(const waypoint_t *wp, bool backwards)
{
	return racehooks.waypoint_links ? racehooks.waypoint_links(wp, backwards) : nullptr;
}

waypoint_t *FinishLine()
{
	return racehooks.finish_line ? racehooks.finish_line() : nullptr;
}

binangle_t AngleTo(const mobj_t *from, const mobj_t *to)
{
	return zuda_hooks.point_to_angle ? zuda_hooks.point_to_angle(to->x - from->x, to->y - from->y) : 0;
}

// A waypoint the zuda may head for, with how far its direction is off the
// facing and off the momentum.
struct Heading
{
	waypoint_t *wp = nullptr;
	binangle_t angle = 0;
	// Half a turn is the worst fit there is. An empty Heading therefore loses to a real one when
	// UpdateWaypoints compares the two, with no separate test for "none found".
	binangle_t offfacing = ANGLE_180;
	binangle_t offmomentum = ANGLE_180;
	// The better of the two counts, so a zuda sliding sideways still fits a waypoint that lies
	// along its momentum.
	binangle_t Off() const { return std::min(offfacing, offmomentum); }
};

bool Reachable(mobj_t *mo, waypoint_t *wp, waypoint_t *finish)
{
	mobj_t *target = WaypointObject(wp);
	// The finish line is accepted without a trace; other waypoints need a clear way from the zuda.
	return target && (wp == finish || P_TraceWaypointTraversal(mo, target));
}

// The best-fitting of the enabled links of from (previous ones when backwards).
Heading BestLink(player_t *player, waypoint_t *from, bool backwards, binangle_t momentum)
{
	Heading best;
	const std::vector<waypoint_t *> *links = Links(from, backwards);
	if (!links)
		return best;
	mobj_t *mo = player->mo;
	const bool bot = user_hooks.uses_bot_movement(player);
	waypoint_t *finish = FinishLine();
	for (waypoint_t *wp : *links)
	{
		mobj_t *target = WaypointObject(wp);
		// Bots pass over shortcuts they may not take, while a human-driven zuda may head for one.
		if (!target || !Enabled(wp) || (bot && Shortcut(wp) && !racehooks.bot_can_take_cut(player)))
			continue;
		Heading h;
		h.wp = wp;
		h.angle = AngleTo(mo, target);
		h.offfacing = AngleDelta(h.angle, mo->angle);
		h.offmomentum = AngleDelta(h.angle, momentum);
		// Links more than 90 degrees off are dropped, and on a tie the earlier link stays.
		if (h.Off() > ANGLE_90 || (best.wp && h.Off() >= best.Off()))
			continue;
		// The trace comes last, so it runs only for a link that would win. A blocked link at 25
		// degrees then leaves an open one at 40 in place.
		if (Reachable(mo, wp, finish))
			best = h;
	}
	return best;
}

// The current and next waypoints; true when a forward next waypoint was found.
// A human-driven zuda also weighs the previous waypoints, even when nothing
// ahead fits: one driving backwards has no next waypoint within 90 degrees.
bool UpdateWaypoints(player_t *player)
{
	mobj_t *mo = player->mo;
	waypoint_t *best = racehooks.best_waypoint ? racehooks.best_waypoint(mo, player->currentwaypoint) : nullptr;
	player->currentwaypoint = best;
	if (!best)
	{
		player->nextwaypoint = nullptr;
		return false;
	}
	const binangle_t momentum = K_MomentumAngleEx(mo, 6 * mo->scale);
	const Heading ahead = BestLink(player, best, false, momentum);
	// The current waypoint stands in when no link fits, so UpdateDistance still has a point to
	// measure from.
	player->nextwaypoint = best;
	if (ahead.wp)
	{
		player->nextwaypoint = ahead.wp;
		player->nextwaypointangle = ahead.angle;
		// The wrong-way flag is cleared only by a link that fits ahead; with none, it keeps its
		// last value.
		player->pflags &= ~PF_WRONGWAY;
	}
	if (user_hooks.uses_bot_movement(player))
		return ahead.wp != nullptr;
	const Heading behind = BestLink(player, best, true, momentum);
	// The way back must fit better by facing and by momentum, both. A zuda facing 10 degrees off
	// the way ahead but knocked backward along the track is not going the wrong way, since its
	// facing still favours the way ahead.
	if (behind.wp && behind.offfacing < ahead.offfacing && behind.offmomentum < ahead.offmomentum)
	{
		player->nextwaypoint = behind.wp;
		player->nextwaypointangle = behind.angle;
		player->pflags |= PF_WRONGWAY;
		// False keeps the respawn waypoint from being updated while the zuda drives backward.
		return false;
	}
	return ahead.wp != nullptr;
}

vector3_t Position(const mobj_t *mo)
{
	return {mo->x, mo->y, mo->z};
}

// Whole map units between two points.
uint32_t Units(const vector3_t &a, const vector3_t &b)
{
	// Each coordinate is cut to whole units before subtracting. Points at -20000 and 20000 are
	// 40000 units apart, more than a fixed-point difference can hold.
	const fixed16_t dx = a.x / FRACUNIT - b.x / FRACUNIT;
	const fixed16_t dy = a.y / FRACUNIT - b.y / FRACUNIT;
	const fixed16_t dz = a.z / FRACUNIT - b.z / FRACUNIT;
	return static_cast<uint32_t>(FixedHypot(FixedHypot(dx, dy), dz));
}

// The fewest whole units the point can be, along one axis, from any closest
// point P_ClosestPointOnLine3D finds on the segment from a to b: that point
// lies between them, or one fraction short of the lower end (the rounding of
// a falling direction). 0 when the difference of a and b overflows and the
// point may be anywhere along the axis.
int64_t AxisGap(fixed16_t point, fixed16_t a, fixed16_t b)
{
	const int64_t low = int64_t{a < b ? a : b} - 1, high = a < b ? b : a;
	if (high - low > INT32_MAX || low < INT32_MIN)
		return 0;
	// For a point at 10 and a segment from 30 to 50 units, low rounds to 29 and the gap is 19. It
	// may fall short of the true 20 but never exceeds it, which CannotBeNearer depends on.
	const int64_t at = point / FRACUNIT, below = low / FRACUNIT - at, above = at - high / FRACUNIT;
	return below > 0 ? below : above > 0 ? above : 0;
}

// Whether no closest point on the segment can be nearer here than best whole
// units: Units is never below its largest axis.
bool CannotBeNearer(const vector3_t &here, const vector3_t segment[2], uint32_t best)
{
	// While best is still UINT32_MAX no gap can reach it, so the first segment is measured in
	// full.
	return AxisGap(here.x, segment[0].x, segment[1].x) >= best || AxisGap(here.y, segment[0].y, segment[1].y) >= best ||
		AxisGap(here.z, segment[0].z, segment[1].z) >= best;
}

// How far along the route the zuda is from its next waypoint.
uint32_t DistanceFromNext(player_t *player, bool wrongway)
{
	const vector3_t here = Position(player->mo);
	const vector3_t next = Position(WaypointObject(player->nextwaypoint));
	// The search reaches twice the straight distance, to leave room for a bending route. It is
	// doubled in 64 bits and then capped, so it cannot wrap to a short reach.
	const uint32_t reach = static_cast<uint32_t>(std::min<uint64_t>(2ull * Units(here, next), UINT32_MAX));
	waypointpath_t path;
	if (!racehooks.path_thru_circuit ||
		!racehooks.path_thru_circuit(player->nextwaypoint, reach, &path, false, !wrongway))
		return 0;
	uint32_t best = UINT32_MAX;
	uint32_t along = 0;
	for (size_t k = 0; k + 1 < path.nodes.size() && k < path.distances.size(); k++)
	{
		const mobj_t *a = WaypointObject(path.nodes[k]);
		const mobj_t *b = WaypointObject(path.nodes[k + 1]);
		if (!a || !b)
			break;
		const vector3_t segment[2] = {Position(a), Position(b)};
		if (CannotBeNearer(here, segment, best))
			continue;
		vector3_t closest;
		P_ClosestPointOnLine3D(&here, segment, &closest);
		const uint32_t off = Units(here, closest);
		// On a tie the earlier segment stays, the one nearer to the next waypoint along the path.
		if (off < best)
		{
			best = off;
			// Path distances count from the next waypoint. If the segment starts 500 along and the
			// closest point is 120 into it, the zuda is 620 away by route.
			along = path.distances[k] + Units(closest, segment[0]);
		}
	}
	return along;
}

const mapheader_t *MapHeader()
{
	// Map numbers start at 1 and the header table at 0; a number outside the table gives no
	// header.
	return gamemap >= 1 && gamemap <= nummapheaders ? mapheaderinfo[gamemap - 1] : nullptr;
}

uint32_t Saturate32(int64_t value)
{
	return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, UINT32_MAX));
}

// The length of the route from a waypoint to the finish line.
bool RouteToFinish(waypoint_t *from, waypoint_t *finish, uint32_t *total)
{
	// A ready distance is preferred; a full path search is the fallback.
	if (racehooks.finish_distance)
		return racehooks.finish_distance(from, total);
	waypointpath_t path;
	if (!racehooks.path_to || !racehooks.path_to(from, finish, &path, false, false))
		return false;
	*total = path.total;
	return true;
}

void UpdateDistance(player_t *player)
{
	// Saved before the early returns, so when no route can be found both values are equal and
	// GuardLapCheat sees no jump.
	player->distancetofinishprev = player->distancetofinish;
	// Finishers get 0, which puts them ahead of those still driving. A player out by no contest
	// keeps a real distance.
	if ((player->exiting && !(player->pflags & PF_NOCONTEST)) || player->spectator)
	{
		player->distancetofinish = 0;
		return;
	}
	waypoint_t *finish = FinishLine();
	if (!player->currentwaypoint || !player->nextwaypoint || !finish || !WaypointObject(player->nextwaypoint))
		return;
	uint32_t total = 0;
	if (!RouteToFinish(player->nextwaypoint, finish, &total))
		return;
	const bool wrongway = player->pflags & PF_WRONGWAY;
	const int64_t a = DistanceFromNext(player, wrongway);
	// With 3000 from the next waypoint to the finish and the zuda 200 from it, the distance is
	// 3200 going forward. Going the wrong way the next waypoint lies behind the zuda, so it is
	// 2800.
	int64_t distance = wrongway ? std::max<int64_t>(0, int64_t{total} - a) : int64_t{total} + a;
	const mapheader_t *header = MapHeader();
	if (header && !(header->levelflags & LF_SECTIONRACE))
	{
		const int64_t sections = std::max<int64_t>(1, header->lapspersection);
		// Whole circuits are added for the laps left: with 3 laps, 1 of them counted and a circuit
		// of 10000, that is 20000 more. When a section holds several laps the division rounds
		// down, so 3 laps left at 2 per section add one circuit. The lower bound of 1 on sections
		// prevents a division by zero.
		const int64_t lapsleft = std::max<int64_t>(0, static_cast<int64_t>(numlaps) - player->laps);
		const uint32_t circuit = racehooks.circuit_length ? racehooks.circuit_length() : 0;
		distance += static_cast<int64_t>(circuit) * (lapsleft / sections);
	}
	player->distancetofinish = Saturate32(distance);
}

// An impossible jump in progress puts the waypoints and distance back and
// starts the stuck prompt.
void GuardLapCheat(player_t *player, waypoint_t *oldcurrent, waypoint_t *oldnext)
{
	// Both distances are unsigned, so they are widened first; a jump backward counts as much as
	// one forward.
	const int64_t jump = std::llabs(
		static_cast<int64_t>(player->distancetofinish) - static_cast<int64_t>(player->distancetofinishprev));
	// At a map object scale of 1.0 the limit is 32768, and it shrinks with the scale: 16384 at one
	// half.
	const uint32_t limit = static_cast<uint32_t>(FixedMul(FRACUNIT / 2, mapobjectscale));
	// Respawns, the lap count 0, a first update without an old waypoint and players marked
	// PF_TRUSTWAYPOINTS may jump freely.
	if (jump > limit && !player->respawn.state && oldnext && player->laps != 0 && !(player->pflags & PF_TRUSTWAYPOINTS))
	{
		char number[16];
		std::snprintf(number, sizeof number, "%d", static_cast<int>(player - players));
		const int32_t id = racehooks.waypoint_id ? racehooks.waypoint_id(player->nextwaypoint) : -1;
		const unsigned shown = static_cast<unsigned>(std::min<int64_t>(jump, UINT32_MAX));
		if (cv_debuglapcheat.value)
		{
			CONS_Printf("Player %s: waypoint ID %d too far away (%u > %u)\n", number, id, shown, limit);
			// With the debug variable set the jump is reported and kept; nothing is put back.
			return;
		}
		CONS_Debug(DBG_GAMELOGIC, "Player %s: waypoint ID %d too far away (%u > %u)\n", number, id, shown, limit);
		// Waypoints and distance go back together, so the next update starts from a matching set.
		player->currentwaypoint = oldcurrent;
		player->nextwaypoint = oldnext;
		player->distancetofinish = player->distancetofinishprev;
		// A prompt already running is not started again by further jumps.
		if (player->stuckprompt == 0)
			player->stuckprompt = 350;
	}
	else if (player->stuckprompt >= 1 && player->stuckprompt <= 246)
	{
		// Reached when this update showed no jump. A prompt of 1 to 246 ends, and the lap count
		// returns to the one saved with the last safe waypoint; a prompt above 246 is left
		// running.
		player->stuckprompt = 0;
		player->laps = player->lastsafelap;
		player->cheatchecknum = player->lastsafecheatcheck;
	}
}

void UpdateSafePoint(player_t *player, waypoint_t *oldnext)
{
	waypoint_t *next = player->nextwaypoint;
	// A point is saved only when the next waypoint has changed and no stuck prompt or respawn is
	// under way, so a doubtful position never becomes the place to return to.
	if (player->stuckprompt || player->respawn.state || !next || next == oldnext || !Enabled(next) ||
		!racehooks.waypoint_spawnpoint || !racehooks.waypoint_spawnpoint(next))
		return;
	// Waypoint, lap count and cheat check are saved as one set. Rolling back to them relies on all
	// three coming from the same moment.
	player->respawn.waypoint = next;
	player->lastsafelap = player->laps;
	player->lastsafecheatcheck = player->cheatchecknum;
}

void UpdatePlayer(player_t *player)
{
	if (K_InPodium())
	{
		if (racehooks.podium_waypoints)
			racehooks.podium_waypoints(player);
		return;
	}
	// A respawn that began on the spot takes back laps gained since the last safe point.
	if (RespawningFromStart(player) && player->laps != player->lastsafelap)
	{
		player->laps = player->lastsafelap;
		player->cheatchecknum = player->lastsafecheatcheck;
	}
	if (player->pflags & PF_FREEZEWAYPOINTS)
	{
		// A freeze lasts for one update, and the trust flag is used up with it.
		player->pflags &= ~(PF_FREEZEWAYPOINTS | PF_TRUSTWAYPOINTS);
		return;
	}
	// Kept before UpdateWaypoints overwrites them: GuardLapCheat restores from them and
	// UpdateSafePoint checks against them.
	waypoint_t *oldcurrent = player->currentwaypoint;
	waypoint_t *oldnext = player->nextwaypoint;
	const bool forward = UpdateWaypoints(player);
	// The zuda must be on the ground, so flying past a waypoint does not make it the respawn
	// point.
	bool updaterespawn = forward && P_IsObjectOnGround(player->mo);
	if (player->pflags & PF_UPDATEMYRESPAWN)
	{
		player->pflags &= ~PF_UPDATEMYRESPAWN;
		// The request overrides both the ground and the direction test, for this update only.
		updaterespawn = true;
	}
	// The order matters. The distance needs the new waypoints and the guard needs the new
	// distance. The safe point comes last because the guard may have put the old next waypoint
	// back, and UpdateSafePoint then sees no change and saves nothing.
	UpdateDistance(player);
	GuardLapCheat(player, oldcurrent, oldnext);
	if (updaterespawn)
		UpdateSafePoint(player, oldnext);
	player->pflags &= ~PF_TRUSTWAYPOINTS;
}

bool Cooperative()
{
	return (gameflowhooks.prison_break && gameflowhooks.prison_break()) ||
		(racehooks.boss_active && racehooks.boss_active()) || (racehooks.special_stage && racehooks.special_stage()) ||
		gametype == GT_TUTORIAL;
}

bool Ahead(const player_t *other, const player_t *player)
{
	if (gametyperules & GTR_CIRCUIT)
	{
		if (player->exiting)
			return other->realtime < player->realtime;
		return other->laps > player->laps || other->distancetofinish < player->distancetofinish;
	}
	if (player->exiting)
		return other->roundscore > player->roundscore;
	// Outside circuits the score decides, then emeralds, then bumpers. Players level on all three
	// are not ahead of each other and share a place.
	if (other->roundscore != player->roundscore)
		return other->roundscore > player->roundscore;
	const int32_t emeralds = racehooks.emeralds ? racehooks.emeralds(other) - racehooks.emeralds(player) : 0;
	if (emeralds != 0)
		return emeralds > 0;
	return racehooks.bumpers && racehooks.bumpers(other) > racehooks.bumpers(player);
}

// The players in the race, the player included.
uint8_t CountRacers()
{
	uint8_t counted = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		counted += Racing(i);
	return counted;
}

// The racers ahead in a circuit race. Standings mix unpredictably, so the
// comparisons are counted without branching on them.
int32_t CircuitRacersAhead(const player_t *player)
{
	const bool finished = player->exiting != 0;
	int32_t ahead = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t *other = &players[i];
		// Finishers are ranked by time alone; the others by laps and by the distance left.
		const bool before = finished
			? other->realtime < player->realtime
			: (other->laps > player->laps) | (other->distancetofinish < player->distancetofinish);
		// The masks drop the player and the empty slots afterwards, so the fields of unused slots
		// are read too; no object pointer is followed.
		ahead += before & (other != player) & Racing(i);
	}
	return ahead;
}

void OvertakingSound(player_t *player, uint8_t place, uint8_t counted)
{
	// Called before the new place is stored, so player->position is still the old one and only a
	// gain makes a sound. A running positiondelay mutes it.
	if (Cooperative() || player->positiondelay || place >= player->position || !P_IsDisplayPlayer(player))
		return;
	// The step rises toward the back of the field: among 8 racers, place 1 gives 0, place 5 gives
	// 64 / 8 = 8 and place 8 gives 14.
	const int32_t step = (std::max<int32_t>(place, 1) * 16 - 16) / std::max<int32_t>(counted, 1);
	char name[16];
	std::snprintf(name, sizeof name, "pass02+%d", std::clamp(step, 0, 15));
	K_ZudaSound(player->mo, name, 255);
}

// A Vaveda Vud rider in the lead keeps the top only while the pack is close.
void HoldTop(player_t *player, uint8_t place)
{
	if (!K_GetGardenTop(player))
	{
		player->topgrace = 0;
		return;
	}
	// A lone racer is in the lead by default, so the limit applies only with someone to lead.
	if ((gametyperules & GTR_CIRCUIT) && place == 1 && CountRacers() > 1)
	{
		const uint32_t distance = K_GetItemRouletteDistance(player, 8);
		// A leader less than 2000 away gets 70 updates of grace. After those, or at once at 2000
		// or more, the top is thrown. Losing the lead sets the count back to 0.
		if (distance < 2000 && player->topgrace < 70)
		{
			player->topgrace++;
			return;
		}
		if (racehooks.top_throw)
			racehooks.top_throw(player);
	}
	player->topgrace = 0;
}

// The players' waypoint updates move no waypoint, so the graph reads its
// objects once for all of them.
void UpdateAllWaypoints()
{
	const auto hold = [](bool held) {
		if (racehooks.hold_waypoint_checks)
			racehooks.hold_waypoint_checks(held);
	};
	hold(true);
	// Releasing through a scope guard ends the hold however the loop is left. It refers to hold,
	// which must therefore be declared first.
	const yrvo::Finally release([&hold] { hold(false); });
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (Racing(i))
			UpdatePlayer(&players[i]);
}

} // namespace

void K_UpdateAllPlayerPositions()
{
	// This must finish for all racers before places are given out; otherwise some would be
	// compared by new distances and others by old ones.
	UpdateAllWaypoints();
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && !P_MobjWasRemoved(players[i].mo))
			K_ZudaUpdatePosition(&players[i]);
}

void K_ZudaUpdatePosition(player_t *player)
{
	if (player->spectator || P_MobjWasRemoved(player->mo))
	{
		// Position 0 means no place, and the test further down keeps it from counting as an
		// overtake.
		player->position = 0;
		player->positiondelay = 0;
		return;
	}
	uint8_t place = 1;
	if (K_InPodium())
		place = gameflowhooks.podium_position ? gameflowhooks.podium_position(player) : 0;
	else if (gametyperules & GTR_CIRCUIT)
		place = static_cast<uint8_t>(1 + CircuitRacersAhead(player));
	else
		for (int32_t i = 0; i < MAXPLAYERS; i++)
			if (Racing(i) && &players[i] != player && Ahead(&players[i], player))
				place++;
	// Place changes before the start, or from no place to a first one, make no sound and start no
	// delay.
	if (leveltime >= starttime && player->position != 0 && place != player->position)
	{
		OvertakingSound(player, place, CountRacers());
		// Set after the sound, which reads the delay left by the previous change; two racers
		// trading places quickly are heard once.
		player->positiondelay = 14;
	}
	HoldTop(player, place);
	player->position = place;
}

bool K_IsPlayerLosing(const player_t *player)
{
	if (K_InPodium())
		return player->position > 3;
	// Tested before the place, so a leader who is out of the contest still loses.
	if (player->pflags & PF_NOCONTEST)
		return true;
	if (gameflowhooks.prison_break && gameflowhooks.prison_break() && numtargets == 0)
		return true;
	if (player->position == 1 || (racehooks.special_stage && racehooks.special_stage()))
		return false;
	uint8_t worst = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && !players[i].spectator)
			worst = std::max(worst, players[i].position);
	// With nobody placed below first there is no lower half to be in.
	if (worst < 2)
		return false;
	// The better half is rounded up, so the middle of an odd field is not losing: of 8, places 5
	// and on lose; of 5, places 4 and 5; of 2, place 2.
	return player->position > (worst + 1) / 2;
}

bool K_Cooperative()
{
	return Cooperative();
}

bool K_CheckPlayersRespawnColliding(const player_t *player, fixed16_t x, fixed16_t y)
{
	// True means the spot is free, despite the name; a player without an object has nothing to
	// collide with.
	if (!player || P_MobjWasRemoved(player->mo))
		return true;
	const int64_t radius = player->mo->radius;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t *other = &players[i];
		if (other == player || !playeringame[i] || other->spectator || other->playerstate != PST_LIVE)
			continue;
		const mobj_t *mo = other->mo;
		// Dead players and those that pass through walls or things cannot block the spot.
		if (P_MobjWasRemoved(mo) || mo->health <= 0 || (mo->flags & (MF_NOCLIP | MF_NOCLIPTHING)))
			continue;
		// Radii and offsets are widened to 64 bits, so points at opposite ends of the map do not
		// overflow.
		const int64_t reach = radius + mo->radius;
		// The test is between squares on the map plane and ignores height. Two players of radius
		// 16 collide below 32 units on both axes; at exactly 32 on either one they only touch, and
		// the spot is free.
		if (std::llabs(static_cast<int64_t>(mo->x) - x) < reach && std::llabs(static_cast<int64_t>(mo->y) - y) < reach)
			return false;
	}
	return true;
}
