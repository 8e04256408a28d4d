// Tube waypoints: the table of numbered path points, the path queries, and
// zoom tubes that hand a player to the path.
#include <cstdlib>

#include "audio/s_sound.h"
#include "console/console.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/r_geometry.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/taglist.h"

// Keeps path points in a table by sequence and number, answers path queries on it, and starts a
// player along a path. Adding a waypoint fills its slot and raises the sequence's count to the
// highest number plus one, so slots below the count may be null. The next and previous queries
// read a waypoint's place back from the low bytes of threshold (sequence) and health (number), so
// those must agree with the slot it was added to. P_ProcessZoomTube takes the first or last
// waypoint and makes it the tracer of the player's object.
mobj_t *tubewaypoints[NUMTUBEWAYPOINTSEQUENCES][TUBEWAYPOINTSPERSEQUENCE];
uint16_t numtubewaypoints[NUMTUBEWAYPOINTSEQUENCES];

namespace
{

constexpr int16_t ZOOMTUBE_PARAMETER_LINE = 3;
constexpr binangle_t QUARTERTURN = 0x40000000;

int32_t Sequence(const mobj_t *waypoint)
{
	return waypoint->threshold & 0xFF;
}

int32_t Number(const mobj_t *waypoint)
{
	return waypoint->health & 0xFF;
}

bool SamePlace(const mobj_t *a, const mobj_t *b)
{
	return a->x == b->x && a->y == b->y && a->z == b->z;
}

} // namespace

void P_ClearTubeWaypoints()
{
	for (int32_t s = 0; s < NUMTUBEWAYPOINTSEQUENCES; s++)
	{
		// Stopping at the count is enough, because adding never leaves a filled slot at or beyond
		// it.
		for (int32_t n = 0; n < numtubewaypoints[s]; n++)
			tubewaypoints[s][n] = nullptr;
		numtubewaypoints[s] = 0;
	}
}

void P_AddTubeWaypoint(uint8_t sequence, uint8_t number, mobj_t *waypoint)
{
	P_SetTarget2(&tubewaypoints[sequence][number], waypoint);
	// Numbers may arrive in any order: adding 5 and then 2 gives a count of 6, with 0, 1, 3 and 4
	// still null.
	if (numtubewaypoints[sequence] <= number)
		numtubewaypoints[sequence] = static_cast<uint16_t>(number + 1);
}

mobj_t *P_GetTubeWaypoint(int32_t sequence, int32_t number)
{
	if (sequence < 0 || sequence >= NUMTUBEWAYPOINTSEQUENCES || number < 0 || number >= TUBEWAYPOINTSPERSEQUENCE)
		return nullptr;
	return tubewaypoints[sequence][number];
}

mobj_t *P_GetFirstTubeWaypoint(int32_t sequence)
{
	return tubewaypoints[sequence & 0xFF][0];
}

mobj_t *P_GetLastTubeWaypoint(int32_t sequence)
{
	const uint16_t count = numtubewaypoints[sequence & 0xFF];
	// An empty sequence has to be caught here, since count - 1 would index slot -1.
	return count ? tubewaypoints[sequence & 0xFF][count - 1] : nullptr;
}

mobj_t *P_GetPreviousTubeWaypoint(const mobj_t *waypoint, bool wrap)
{
	const int32_t sequence = Sequence(waypoint), number = Number(waypoint);
	if (number != 0)
		return tubewaypoints[sequence][number - 1];
	return wrap ? P_GetLastTubeWaypoint(sequence) : nullptr;
}

mobj_t *P_GetNextTubeWaypoint(const mobj_t *waypoint, bool wrap)
{
	const int32_t sequence = Sequence(waypoint), number = Number(waypoint);
	const int32_t last = numtubewaypoints[sequence] - 1;
	if (number != last)
		return number + 1 < TUBEWAYPOINTSPERSEQUENCE ? tubewaypoints[sequence][number + 1] : nullptr;
	return wrap ? tubewaypoints[sequence][0] : nullptr;
}

mobj_t *P_GetClosestTubeWaypoint(int32_t sequence, const mobj_t *mo)
{
	sequence &= 0xFF;
	mobj_t *closest = nullptr;
	fixed16_t closestdist = 0;
	for (int32_t n = 0; n < numtubewaypoints[sequence]; n++)
	{
		mobj_t *waypoint = tubewaypoints[sequence][n];
		if (!waypoint)
			continue;
		const fixed16_t dist = FixedHypot(
			FixedHypot(FixedWrapSub(mo->x, waypoint->x), FixedWrapSub(mo->y, waypoint->y)),
			FixedWrapSub(mo->z, waypoint->z));
		// The first waypoint met is taken at any distance, because closestdist starts at 0. On a
		// tie the higher number wins.
		if (!closest || dist <= closestdist)
		{
			closest = waypoint;
			closestdist = dist;
		}
	}
	return closest;
}

bool P_IsDegeneratedTubeWaypointSequence(int32_t sequence)
{
	sequence &= 0xFF;
	const int32_t count = numtubewaypoints[sequence];
	if (count < 2)
		return true;
	// Entry 0 is the reference; when it is missing, the first entry present.
	const mobj_t *reference = nullptr;
	for (int32_t n = 0; n < count; n++)
	{
		const mobj_t *waypoint = tubewaypoints[sequence][n];
		if (!waypoint)
			continue;
		if (!reference)
			reference = waypoint;
		else if (!SamePlace(waypoint, reference))
			return false;
	}
	return true;
}

void P_ProcessZoomTube(player_t *player, mtag_t tag, bool end)
{
	mobj_t *mo = player->mo;
	if (!mo)
		return;
	const bool intube = !P_MobjWasRemoved(mo->tracer) && mo->tracer->type == MT_TUBEWAYPOINT &&
		player->carry == CR_ZOOMTUBE;
	if (intube || player->respawn.state != 0)
		return;

	const int32_t linenum = Tag_FindLineSpecial(ZOOMTUBE_PARAMETER_LINE, tag);
	if (linenum < 0)
	{
		CONS_Debug(DBG_GAMELOGIC, "ERROR: Zoom tube missing line special #3.\n");
		return;
	}
	const line_t *line = &lines[linenum];
	// One step of args[0] is an eighth of a unit: 16 gives 131072, which is 2.0. Entering at the
	// end negates the speed, to go with starting from the last waypoint.
	fixed16_t speed = static_cast<fixed16_t>(FixedAbsU(line->args[0]) * 8192u);
	if (end)
		speed = FixedWrapSub(0, speed);
	const int32_t sequence = static_cast<int32_t>(FixedAbsU(line->args[1]));
	if (speed == 0)
	{
		CONS_Debug(DBG_GAMELOGIC, "ERROR: Waypoint sequence %d at zero speed.\n", sequence);
		return;
	}
	mobj_t *waypoint = end ? P_GetLastTubeWaypoint(sequence) : P_GetFirstTubeWaypoint(sequence);
	if (!waypoint)
	{
		CONS_Debug(DBG_GAMELOGIC, "ERROR: %s WAYPOINT IN SEQUENCE %d NOT FOUND.\n", end ? "LAST" : "FIRST", sequence);
		return;
	}
	CONS_Debug(DBG_GAMELOGIC, "Waypoint %d found in sequence %d - speed = %d\n", waypoint->health, sequence, speed);

	// The unsigned difference wraps, so one range covers both sides: more than 90 and less than
	// 270 degrees off means facing away. A player facing the opposite way gets 0x80000000 and is
	// refused unless args[2] is set.
	const binangle_t off = R_PointToAngle2(mo->x, mo->y, waypoint->x, waypoint->y) - mo->angle;
	if (off > QUARTERTURN && off <= 0xBFFFFFFF && line->args[2] == 0)
		return;

	// The player is changed from here on; the failed checks above return before touching any of
	// these fields.
	P_SetTarget2(&mo->tracer, waypoint);
	player->carry = CR_ZOOMTUBE;
	player->speed = speed;
	// A player who is already spinning keeps the running state and does not start the sound again.
	if (mo->state != &states[S_ZUDA_SPINOUT])
	{
		P_SetPlayerMobjState(mo, S_ZUDA_SPINOUT);
		S_StartSound(mo, sfx_spin);
	}
}
