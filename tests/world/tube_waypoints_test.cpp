// Tube-waypoint sequences, their path queries and zoom tubes.
#include <fmt/format.h>

#include "audio/s_sound.h"
#include "polyobj_test_util.h"
#include "render/r_main.h"
#include "sound_notes.h"

namespace unity_world_tube_waypoints_test
{

namespace
{

using namespace yrvo::fixtures;

// Loads a map without polyobject outlines and records the sounds started. The helpers build
// sequences and the parameter line, so each test states its waypoints and then queries the table
// or sends a player in.
class TubeWaypoints : public PolyTest
{
protected:
	void SetUp() override
	{
		PolyTest::SetUp();
		// The spin-out lasts until changed, so entering it keeps the player's
		// object (an empty row ends it; the engine's reset puts the row back).
		states[S_ZUDA_SPINOUT].tics = -1;
		PolyMap map;
		map.outlines.clear();
		LoadMap(map);
		CallTrace_Start();
		yrvo::test::RecordSounds();
	}
	void TearDown() override
	{
		CallTrace_Stop();
		PolyTest::TearDown();
	}

	// The sequence and number are stored twice: in the object's threshold and health, from which
	// the next and previous queries start, and as the place in the table. Tests that change the
	// fields afterwards pull the two apart.
	mobj_t *Waypoint(int sequence, int number, int x, int y, int z = 0)
	{
		mobj_t *mo = Spawn(MT_TUBEWAYPOINT, Units(x), Units(y), Units(z), 0, MF_NOGRAVITY | MF_NOBLOCKMAP);
		mo->threshold = sequence;
		mo->health = number;
		P_AddTubeWaypoint(static_cast<uint8_t>(sequence), static_cast<uint8_t>(number), mo);
		return mo;
	}

	// Gives line 0 the zoom-tube parameters and tag 7.
	void ParameterLine(int32_t speed, int32_t sequence, int32_t anyfacing = 0)
	{
		// P_ProcessZoomTube is given tag 7 and looks for a line with special 3, whose arguments
		// are speed, sequence and whether any facing will do.
		line_t *line = &lines[0];
		line->special = 3;
		line->args[0] = speed;
		line->args[1] = sequence;
		line->args[2] = anyfacing;
		Tag_FSet(&line->taglist, 7);
		// The lookup tables are filled from the tags, so this has to follow the tag change.
		Taglist_InitGlobalTables();
	}

	std::string Zoom(player_t *player, bool end)
	{
		testing::internal::CaptureStderr();
		P_ProcessZoomTube(player, 7, end);
		return testing::internal::GetCapturedStderr();
	}
};

TEST_F(TubeWaypoints, GapsInASequence)
{
	mobj_t *w0 = Waypoint(5, 0, 0, 0);
	mobj_t *w1 = Waypoint(5, 1, 10, 0);
	mobj_t *w3 = Waypoint(5, 3, 30, 0);
	// The count is the highest number plus one, gaps included: 3 makes it 4 though three waypoints
	// exist.
	EXPECT_EQ(numtubewaypoints[5], 4);
	EXPECT_EQ(P_GetFirstTubeWaypoint(5), w0);
	EXPECT_EQ(P_GetLastTubeWaypoint(5), w3);
	EXPECT_EQ(P_GetNextTubeWaypoint(w0, false), w1);
	EXPECT_EQ(P_GetNextTubeWaypoint(w1, false), nullptr); // entry 2 is empty
	// Going back from 3 meets the empty entry 2 and stops there; it does not skip on to waypoint
	// 1.
	EXPECT_EQ(P_GetPreviousTubeWaypoint(w3, false), nullptr);
	EXPECT_EQ(P_GetPreviousTubeWaypoint(w0, true), w3);
	EXPECT_EQ(P_GetPreviousTubeWaypoint(w0, false), nullptr);
	EXPECT_EQ(P_GetNextTubeWaypoint(w3, true), w0);
	EXPECT_EQ(P_GetNextTubeWaypoint(w3, false), nullptr);
	// The table holds the one counted reference. The queries above hand out plain pointers and add
	// none.
	EXPECT_EQ(reinterpret_cast<thinker_t *>(w1)->references, 1);

	// Adding a lower number keeps the count.
	Waypoint(5, 2, 20, 0);
	EXPECT_EQ(numtubewaypoints[5], 4);
	EXPECT_EQ(P_GetNextTubeWaypoint(w1, false), tubewaypoints[5][2]);

	P_ClearTubeWaypoints();
	EXPECT_EQ(numtubewaypoints[5], 0);
	EXPECT_EQ(P_GetFirstTubeWaypoint(5), nullptr);
}

TEST_F(TubeWaypoints, QueriesStayInsideTheTable)
{
	// An empty sequence answers nothing, whatever a waypoint's numbers hold.
	mobj_t *stray = Waypoint(9, 0, 0, 0);
	// The object stays but is no longer in the table, so its fields name a place in a sequence
	// that is now empty.
	P_ClearTubeWaypoints();
	stray->health = 0;
	stray->threshold = 9;
	EXPECT_EQ(P_GetLastTubeWaypoint(9), nullptr);
	EXPECT_EQ(P_GetPreviousTubeWaypoint(stray, true), nullptr);
	EXPECT_EQ(P_GetNextTubeWaypoint(stray, true), nullptr);
	EXPECT_EQ(P_GetClosestTubeWaypoint(9, stray), nullptr);

	// Numbers beyond a byte are cut to their low byte; 255 stays inside.
	Waypoint(1, 0, 0, 0);
	// 0x101 is cut to sequence 1 and -1 to number 255. The next number, 256, lies past the end and
	// the previous one, 254, is empty, so both queries give null.
	stray->threshold = 0x101;
	stray->health = -1;
	EXPECT_EQ(P_GetNextTubeWaypoint(stray, false), nullptr);
	EXPECT_EQ(P_GetPreviousTubeWaypoint(stray, false), nullptr);
	// Arguments are not cut like the object's fields. Were 256 reduced to 0, this would return the
	// waypoint that does exist at entry 0.
	EXPECT_EQ(P_GetTubeWaypoint(1, 256), nullptr);
	EXPECT_EQ(P_GetTubeWaypoint(-1, 0), nullptr);
	EXPECT_EQ(P_GetFirstTubeWaypoint(INT32_MIN), nullptr);
}

TEST_F(TubeWaypoints, Number255FillsTheWholeSequence)
{
	mobj_t *last = Waypoint(7, 255, 50, 50, 0);
	// The count reaches 256 here, one more than a byte can hold.
	EXPECT_EQ(numtubewaypoints[7], 256);
	EXPECT_EQ(P_GetLastTubeWaypoint(7), last);
	EXPECT_TRUE(P_IsDegeneratedTubeWaypointSequence(7)); // one entry only
	mobj_t *near = Waypoint(7, 3, 40, 40, 0);
	mobj_t *probe = Spawn(kThingType, Units(45), Units(45), 0, 0, MF_NOBLOCKMAP);
	EXPECT_EQ(P_GetClosestTubeWaypoint(7, probe), last); // equally near: the higher number
	// The probe moves from 5 units off both waypoints on each axis to 1 and 5 from the nearer one,
	// against 9 and 5 from the other, so the tie is broken.
	probe->x = Units(41);
	EXPECT_EQ(P_GetClosestTubeWaypoint(7, probe), near);
	EXPECT_FALSE(P_IsDegeneratedTubeWaypointSequence(7));
	EXPECT_EQ(P_GetNextTubeWaypoint(last, true), nullptr); // entry 0 is empty
}

TEST_F(TubeWaypoints, DegenerateSequences)
{
	struct Point
	{
		int number, x, y, z;
	};
	struct Case
	{
		const char *name;
		std::vector<Point> points;
		// True when no two waypoints of the sequence lie apart in x, y or z. Empty entries are
		// passed over, and a sequence with no waypoint or just one counts as well.
		bool degenerate;
	};
	const Case cases[] = {
		{"empty", {}, true},
		{"one waypoint", {{0, 5, 5, 5}}, true},
		{"all at one point", {{0, 5, 5, 5}, {1, 5, 5, 5}, {2, 5, 5, 5}}, true},
		{"heights differ only", {{0, 5, 5, 5}, {1, 5, 5, 6}}, false},
		{"gap, then the same point", {{0, 5, 5, 5}, {4, 5, 5, 5}}, true},
		{"entry 0 missing, rest together", {{1, 8, 8, 0}, {2, 8, 8, 0}}, true},
		{"entry 0 missing, rest apart", {{1, 8, 8, 0}, {2, 9, 8, 0}}, false},
	};
	for (const Case &c : cases)
	{
		P_ClearTubeWaypoints();
		for (const Point &p : c.points)
			Waypoint(3, p.number, p.x, p.y, p.z);
		EXPECT_EQ(P_IsDegeneratedTubeWaypointSequence(3), c.degenerate) << c.name;
	}
}

TEST_F(TubeWaypoints, ZoomTubeSetsThePlayerOnThePath)
{
	struct Case
	{
		const char *name;
		int32_t speed;
		bool end;
		// The speed in fixed point, an eighth of a unit for each step of the argument: 4 gives
		// FRACUNIT / 2. The argument's sign is ignored; entering at the end makes the result
		// negative. A 0 marks the case that must be refused.
		fixed16_t want;
	};
	const Case cases[] = {
		{"start", 4, false, FRACUNIT / 2},
		{"negative speed", -4, false, FRACUNIT / 2},
		{"end", -4, true, -FRACUNIT / 2},
		{"most negative", INT32_MIN, false, 0},
	};
	for (const Case &c : cases)
	{
		// Each case needs a player who is not yet in a tube, so the level is set up afresh and the
		// recording is started again to count this case's sounds alone.
		Restart();
		PolyMap map;
		LoadMap(map);
		CallTrace_Start();
		yrvo::test::RecordSounds();
		mobj_t *first = Waypoint(5, 0, 300, 300);
		mobj_t *last = Waypoint(5, 1, 100, 100);
		ParameterLine(c.speed, 5);
		mobj_t *mo = SpawnPlayer(0, Units(200), Units(300));
		// Seen from (200, 300) the first waypoint is due east, angle 0. The last one lies at about
		// 243 degrees, so a facing of 225 is well within the permitted quarter turn.
		mo->angle = c.end ? ANGLE_180 + ANGLE_45 : 0; // facing its waypoint
		const std::string out = Zoom(&players[0], c.end);
		if (c.want == 0)
		{
			EXPECT_EQ(out, "ERROR: Waypoint sequence 5 at zero speed.\n") << c.name; // the speed wraps to 0
			EXPECT_EQ(players[0].carry, CR_NONE) << c.name;
			continue;
		}
		EXPECT_EQ(out, fmt::format("Waypoint {} found in sequence 5 - speed = {}\n", c.end ? 1 : 0, c.want)) << c.name;
		EXPECT_EQ(players[0].speed, c.want) << c.name;
		EXPECT_EQ(players[0].carry, CR_ZOOMTUBE) << c.name;
		EXPECT_EQ(mo->tracer, c.end ? last : first) << c.name;
		EXPECT_EQ(mo->state, &states[S_ZUDA_SPINOUT]) << c.name;
		EXPECT_EQ(SoundsStarted(), std::vector<int32_t>{sfx_spin}) << c.name;
		EXPECT_EQ(yrvo::test::SoundStarts(sfx_spin, mo), 1u) << c.name;
	}
}

TEST_F(TubeWaypoints, FacingMayBeAtMostAQuarterTurnAway)
{
	struct Case
	{
		binangle_t off; // the facing minus the direction of the waypoint
		int32_t anyfacing;
		bool enters;
	};
	// Exactly a quarter turn is still accepted on either side, 0x40000000 and 0xC0000000. One step
	// further, 0x40000001 and 0xBFFFFFFF, is refused, unless the line allows any facing.
	const Case cases[] = {
		{0, 0, true},
		{0x40000000, 0, true},
		{0xC0000000, 0, true},
		{0x3FFFFFFF + 2, 0, false},
		{0xBFFFFFFF, 0, false},
		{ANGLE_180, 0, false},
		{ANGLE_180, 1, true},
	};
	for (const Case &c : cases)
	{
		Restart();
		PolyMap map;
		LoadMap(map);
		Waypoint(5, 0, 300, 300);
		ParameterLine(4, 5, c.anyfacing);
		mobj_t *mo = SpawnPlayer(0, Units(200), Units(200));
		// Binary angles are unsigned and wrap, so the subtraction needs no care around zero.
		mo->angle = R_PointToAngle2(mo->x, mo->y, Units(300), Units(300)) - c.off;
		Zoom(&players[0], false);
		EXPECT_EQ(players[0].carry == CR_ZOOMTUBE, c.enters) << std::hex << c.off;
	}
}

TEST_F(TubeWaypoints, ZoomTubeLeavesThePlayerAloneWhenItCannotStart)
{
	Waypoint(5, 0, 300, 300);
	mobj_t *mo = SpawnPlayer(0, Units(200), Units(300));
	// No line has tag 7 yet, so the search for the parameters is the first thing to fail.
	EXPECT_EQ(Zoom(&players[0], false), "ERROR: Zoom tube missing line special #3.\n");
	ParameterLine(0, 5);
	EXPECT_EQ(Zoom(&players[0], false), "ERROR: Waypoint sequence 5 at zero speed.\n");
	ParameterLine(4, 6);
	EXPECT_EQ(Zoom(&players[0], false), "ERROR: FIRST WAYPOINT IN SEQUENCE 6 NOT FOUND.\n");
	EXPECT_EQ(Zoom(&players[0], true), "ERROR: LAST WAYPOINT IN SEQUENCE 6 NOT FOUND.\n");
	// The parameters set next are valid, so the respawn state alone keeps the player out, and it
	// does so without a message.
	players[0].respawn.state = 1;
	ParameterLine(4, 5);
	EXPECT_EQ(Zoom(&players[0], false), "");
	EXPECT_EQ(players[0].carry, CR_NONE);
	EXPECT_EQ(mo->tracer, nullptr);
}

TEST_F(TubeWaypoints, InTheTubeAlreadyOrSpinningOut)
{
	mobj_t *first = Waypoint(5, 0, 300, 300);
	Waypoint(5, 1, 400, 300);
	ParameterLine(4, 5);
	mobj_t *mo = SpawnPlayer(0, Units(200), Units(300));
	// The player is in the spin-out state before entering. The tube still takes hold, but the
	// sound that goes with starting the state is left out.
	P_SetPlayerMobjState(mo, S_ZUDA_SPINOUT);
	Zoom(&players[0], false);
	EXPECT_EQ(players[0].carry, CR_ZOOMTUBE);
	EXPECT_EQ(yrvo::test::SoundStartRecord().size(), 0u); // already spinning out: no sound

	// Touching again while in the tube changes nothing.
	mobj_t *second = tubewaypoints[5][1];
	P_SetTarget2(&mo->tracer, second);
	// A speed the tube would not set itself. The call asks for the end, which would otherwise pick
	// a negative speed, so an untouched 123 shows that it returned early.
	players[0].speed = 123;
	EXPECT_EQ(Zoom(&players[0], true), "");
	EXPECT_EQ(mo->tracer, second);
	EXPECT_EQ(players[0].speed, 123);
	// Moving the tracer to the second waypoint released the first, which leaves the table's own
	// reference.
	EXPECT_EQ(reinterpret_cast<thinker_t *>(first)->references, 1);
}

} // namespace

} // namespace unity_world_tube_waypoints_test
