// The waypoint graph built from a map's waypoint things: node numbering and
// links, the finish line, circuit and sprint lengths, the loader's messages,
// the track complexity, risers and anchors, the getters, the best waypoint
// for an object and the path searches over the graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cvar_table.h"
#include "kart/k_color.h"
#include "kart/k_zuda_position.h"
#include "fixtures/binary_map.h"
#include "playsim/d_player.h"
#include "playsim/p_sight.h"
#include "playsim/playsim_fixture.h"
#include "race/k_waypoint.h"
#include "race/waypoint_fixture.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"

namespace unity_race_k_waypoint_test
{

using yrvo::test::WaypointThing;
using yrvo::test::WP_DISABLED;
using yrvo::test::WP_FINISH;
using yrvo::test::WP_NOSPAWN;
using yrvo::test::WP_SHORTCUT;

namespace
{

constexpr int32_t S_WAYPOINTSTAY = S_FIRSTFREESLOT + 700;

// Four rooms in a row (512 by 128 units, open between them) to set
// waypoints in.
class Waypoints : public PlaysimTest
{
protected:
	void SetUp() override
	{
		PlaysimTest::SetUp();
		LoadRow(4);
		MakeState(S_WAYPOINTSTAY, -1, S_WAYPOINTSTAY);
		yrvo::test::MakeWaypointRow(Info(MT_WAYPOINT), S_WAYPOINTSTAY);
		cht_debug = DBG_SETUP | DBG_GAMELOGIC;
	}

	// Spawns the things and builds the graph; the printed text lands in printed.
	bool Build(const std::vector<WaypointThing> &things)
	{
		yrvo::test::SpawnWaypoints(things);
		bool built = false;
		printed = yrvo::test::Captured([&] { built = K_SetupWaypointList(); });
		return built;
	}
	static waypoint_t *ID(int32_t id) { return K_GetWaypointFromID(id); }
	static std::vector<int32_t> IDs(const std::vector<waypoint_t *> &links)
	{
		std::vector<int32_t> ids;
		for (const waypoint_t *wp : links)
			ids.push_back(K_GetWaypointID(wp));
		return ids;
	}
	static std::vector<int32_t> IDs(const pathresult_t &path)
	{
		std::vector<int32_t> ids;
		for (size_t i = 0; i < path.numnodes; i++)
			ids.push_back(K_GetWaypointID(static_cast<waypoint_t *>(path.array[i].nodedata)));
		return ids;
	}
	// The nodes in index order, as IDs.
	static std::vector<int32_t> Numbering()
	{
		std::vector<int32_t> ids;
		for (size_t i = 0; i < K_GetNumWaypoints(); i++)
			ids.push_back(K_GetWaypointID(K_GetWaypointFromIndex(i)));
		return ids;
	}
	bool Printed(const std::string &text) const { return printed.find(text) != std::string::npos; }

	std::string printed;
};

// A 3-4-5 triangle: 1 (the finish line) to 2 is 60 units, 2 to 3 is 80, 3
// back to 1 is 100 (99 whole units: the distance's square root falls just short).
const std::vector<WaypointThing> kTriangle = {
	{10, 10, 0, 1, 2, WP_FINISH},
	{70, 10, 0, 2, 3},
	{70, 90, 0, 3, 1},
};

TEST_F(Waypoints, ATriangleCircuitLinksEveryNodeBothWays)
{
	ASSERT_TRUE(Build(kTriangle)) << printed;
	EXPECT_EQ(Numbering(), (std::vector<int32_t>{1, 2, 3}));
	for (int32_t id : {1, 2, 3})
	{
		EXPECT_EQ(IDs(ID(id)->nextlinks), std::vector<int32_t>{id % 3 + 1}) << id;
		EXPECT_EQ(IDs(ID(id)->prevlinks), std::vector<int32_t>{(id + 1) % 3 + 1}) << id;
	}
	EXPECT_EQ(ID(1)->nextlinkdists, std::vector<uint32_t>{60});
	EXPECT_EQ(ID(2)->nextlinkdists, std::vector<uint32_t>{80});
	EXPECT_EQ(ID(1)->prevlinkdists, std::vector<uint32_t>{99});
	EXPECT_EQ(K_GetFinishLineWaypoint(), ID(1));
	EXPECT_EQ(K_GetStartingWaypoint(), ID(2));
	EXPECT_EQ(K_GetCircuitLength(), 239u);
	EXPECT_TRUE(Printed("Successfully setup 3 waypoints.\n")) << printed;
	EXPECT_FALSE(Printed("do not form a circuit")) << printed;
	// The nodes built when the walk of the list reached each object.
	EXPECT_EQ(ID(1)->mobj->cusval, 0);
	EXPECT_EQ(ID(2)->mobj->cusval, 3);
	EXPECT_EQ(ID(3)->mobj->cusval, 3);
}

TEST_F(Waypoints, NodesAreNumberedDepthFirstAndForksKeepTheListOrder)
{
	// 1 forks to both objects of ID 5; each leads to 9, which leads back to 1.
	ASSERT_TRUE(Build({
		{10, 10, 0, 9, 1},
		{10, 60, 0, 1, 5, WP_FINISH},
		{200, 30, 0, 5, 9},
		{200, 90, 0, 5, 9},
	})) << printed;
	EXPECT_EQ(Numbering(), (std::vector<int32_t>{9, 1, 5, 5}));
	waypoint_t *fork = ID(1);
	ASSERT_EQ(fork->nextlinks.size(), 2u);
	EXPECT_EQ(fork->nextlinks[0], K_GetWaypointFromIndex(2)) << "in the list's order";
	EXPECT_EQ(fork->nextlinks[1], K_GetWaypointFromIndex(3));
	EXPECT_EQ(IDs(ID(9)->prevlinks), (std::vector<int32_t>{5, 5}));
	// A node links to a next waypoint once that one is built whole: 9's
	// previous list holds the first 5 before the second.
	EXPECT_EQ(ID(9)->prevlinks[0], K_GetWaypointFromIndex(2));
	EXPECT_EQ(K_GetWaypointFromIndex(3)->mobj->cusval, 4);
}

TEST_F(Waypoints, TheLoaderSaysWhatIsWrongWithTheRoute)
{
	struct Case
	{
		const char *what;
		std::vector<WaypointThing> things;
		bool built;
		std::vector<const char *> messages;
		int32_t finish;
		uint32_t length;
	};
	const Case cases[] = {
		{"no waypoints", {}, false, {"No waypoints in map.\n"}, -1, 0},
		{"a waypoint naming itself", {{10, 10, 0, 1, 2, WP_FINISH}, {70, 10, 0, 2, 2}}, true,
			{"Waypoint with ID 2 has no next waypoint.\n", "Circuit track waypoints do not form a circuit.\n"}, 1, 0},
		{"a next ID naming no waypoint is a dead end", {{10, 10, 0, 1, 2, WP_FINISH}, {70, 10, 0, 2, 44}}, true,
			{"Circuit track waypoints do not form a circuit.\n"}, 1, 0},
		{"no finish line", {{10, 10, 0, 1, 2}, {70, 10, 0, 2, 1}}, true,
			{"No finish line waypoint in the map! Using first setup waypoint with ID 1.\n"}, 1, 120},
		{"two finish lines: the later one built wins", {{10, 10, 0, 1, 2, WP_FINISH}, {70, 10, 0, 2, 1, WP_FINISH}},
			true, {"Multiple finish line waypoints with IDs 1 and 2! Using 2."}, 2, 120},
	};
	for (const Case &c : cases)
	{
		Restart();
		LoadRow(4);
		EXPECT_EQ(Build(c.things), c.built) << c.what;
		for (const char *message : c.messages)
			EXPECT_TRUE(Printed(message)) << c.what << ": " << printed;
		EXPECT_EQ(K_GetWaypointID(K_GetFinishLineWaypoint()), c.finish) << c.what;
		EXPECT_EQ(K_GetCircuitLength(), c.length) << c.what;
	}
}

TEST_F(Waypoints, ASprintSectionStartsWhereTheBackwardSearchEnds)
{
	P_AllocMapHeader(0);
	mapheaderinfo[0]->levelflags |= LF_SECTIONRACE;
	const yrvo::test::Scoped<int16_t> map(gamemap, 1);
	// 1 -> 2 -> 3 (the finish line); nothing leads into 1.
	ASSERT_TRUE(Build({{10, 10, 0, 1, 2}, {70, 10, 0, 2, 3}, {70, 90, 0, 3, 3, WP_FINISH}})) << printed;
	EXPECT_EQ(K_GetStartingWaypoint(), ID(1));
	EXPECT_EQ(K_GetCircuitLength(), 140u);
	EXPECT_FALSE(Printed("do not form a circuit")) << printed;
}

TEST_F(Waypoints, GettersAnswerTheObjectsFlagsAndRefuseMissingOnes)
{
	ASSERT_TRUE(Build(
		{{10, 10, 0, 1, 2, WP_FINISH}, {70, 10, 0, 2, 3, WP_SHORTCUT | WP_NOSPAWN}, {70, 90, 0, 3, 1, WP_DISABLED}}))
		<< printed;
	EXPECT_TRUE(K_GetWaypointIsFinishline(ID(1)));
	EXPECT_FALSE(K_GetWaypointIsSpawnpoint(ID(1))) << "a finish line is no spawn point";
	EXPECT_TRUE(K_GetWaypointIsShortcut(ID(2)));
	EXPECT_FALSE(K_GetWaypointIsSpawnpoint(ID(2)));
	EXPECT_FALSE(K_GetWaypointIsEnabled(ID(3)));
	EXPECT_EQ(K_GetWaypointNextID(ID(3)), 1);
	EXPECT_EQ(K_GetWaypointHeapIndex(ID(3)), 2u);
	EXPECT_EQ(K_GetWaypointFromIndex(2), ID(3));

	printed = yrvo::test::Captured([] {
		EXPECT_EQ(K_GetWaypointFromIndex(3), nullptr);
		EXPECT_EQ(K_GetWaypointFromIndex(SIZE_MAX), nullptr);
		EXPECT_EQ(K_GetWaypointHeapIndex(nullptr), SIZE_MAX);
		EXPECT_EQ(K_GetWaypointID(nullptr), -1);
		EXPECT_TRUE(K_GetWaypointIsEnabled(nullptr));
		EXPECT_FALSE(K_GetWaypointIsShortcut(nullptr));
	});
	EXPECT_TRUE(Printed("waypointindex higher than number of waypoints in K_GetWaypointFromIndex")) << printed;
	EXPECT_TRUE(Printed("NULL waypoint in K_GetWaypointID.\n")) << printed;
	EXPECT_TRUE(Printed("NULL waypoint in K_GetWaypointIsEnabled.\n")) << printed;

	P_RemoveMobj(ID(1)->mobj);
	waypoint_t *first = K_GetWaypointFromIndex(0);
	printed = yrvo::test::Captured([first] { EXPECT_FALSE(K_GetWaypointIsFinishline(first)); });
	EXPECT_TRUE(Printed("NULL waypoint mobj in K_GetWaypointIsFinishline.\n")) << printed;
}

TEST_F(Waypoints, ObjectsFindTheirNodesByArrayAndByGraph)
{
	mobj_t *stray = yrvo::test::SpawnWaypoint({300, 60, 0, 7, 7}); // last in the list
	const std::vector<mobj_t *> objects = yrvo::test::SpawnWaypoints(kTriangle);
	ASSERT_TRUE(K_SetupWaypointList());
	for (mobj_t *mo : objects)
	{
		EXPECT_EQ(K_SearchWaypointHeapForMobj(mo)->mobj, mo);
		EXPECT_EQ(K_SearchWaypointGraphForMobj(mo), K_SearchWaypointHeapForMobj(mo));
	}
	EXPECT_NE(K_SearchWaypointHeapForMobj(stray), nullptr);
	EXPECT_EQ(K_SearchWaypointGraphForMobj(stray), nullptr) << "not reached from the first waypoint";
	mobj_t *other = P_SpawnMobj(0, 0, 0, MT_FIRSTFREESLOT);
	printed = yrvo::test::Captured([other] { EXPECT_EQ(K_SearchWaypointHeapForMobj(other), nullptr); });
	EXPECT_TRUE(Printed("Non MT_WAYPOINT mobj in K_SearchWaypointHeapForMobj. Type=")) << printed;
}

TEST_F(Waypoints, SearchesFollowTheRouteAndItsShortcutRules)
{
	// The loop 1 -> 2 -> 3 -> 4 -> 1 with a shortcut 10 -> 11 -> 3 forking from
	// 2 (both share ID 2's next ID by being reached from 20, a second 2).
	ASSERT_TRUE(Build({
		{10, 10, 0, 1, 2, WP_FINISH},
		{100, 10, 0, 2, 3},
		{400, 10, 0, 3, 4},
		{400, 110, 0, 4, 1},
		{100, 40, 0, 2, 10},
		{200, 60, 0, 10, 11, WP_SHORTCUT},
		{300, 60, 0, 11, 3, WP_SHORTCUT},
	})) << printed;
	pathresult_t path{};
	const auto search = [&](int32_t from, int32_t to, bool shortcuts) {
		K_FreePath(&path);
		return K_PathfindToWaypoint(ID(from), ID(to), &path, shortcuts, false);
	};
	ASSERT_TRUE(search(1, 3, false));
	EXPECT_EQ(IDs(path), (std::vector<int32_t>{1, 2, 3}));
	ASSERT_TRUE(search(10, 3, false));
	EXPECT_EQ(IDs(path), (std::vector<int32_t>{10, 11, 3})) << "a shortcut goes on through shortcuts";

	ASSERT_TRUE(K_PathfindToWaypoint(ID(4), ID(2), &path, false, true));
	EXPECT_EQ(IDs(path), (std::vector<int32_t>{4, 3, 2})) << "backwards along the previous links";

	ASSERT_TRUE(K_PathfindThruCircuit(ID(2), 0, &path, false, false));
	EXPECT_EQ(IDs(path), (std::vector<int32_t>{2}));
	ASSERT_TRUE(K_PathfindThruCircuit(ID(1), 350, &path, false, false));
	EXPECT_EQ(IDs(path), (std::vector<int32_t>{1, 2, 3})) << "the first node at least 350 units on";
	ASSERT_TRUE(K_PathfindThruCircuitSpawnable(ID(4), 1, &path, false, false));
	EXPECT_EQ(IDs(path).back(), 2) << "past the finish line, which is no spawn point";

	EXPECT_EQ(K_GetNextWaypointToDestination(ID(3), ID(3), false, false), ID(3));
	EXPECT_EQ(K_GetNextWaypointToDestination(ID(3), ID(1), false, false), ID(4)) << "the one next waypoint";
	K_FreePath(&path);
}

TEST_F(Waypoints, SearchesRefuseEndsWithoutLinks)
{
	ASSERT_TRUE(Build({{10, 10, 0, 1, 2, WP_FINISH}, {70, 10, 0, 2, 3}, {70, 90, 0, 3, 3}, {300, 60, 0, 7, 1}}));
	pathresult_t path{};
	printed = yrvo::test::Captured([&] {
		EXPECT_FALSE(K_PathfindToWaypoint(ID(1), ID(7), &path, false, false));
		EXPECT_FALSE(K_PathfindToWaypoint(ID(3), ID(1), &path, false, false));
		EXPECT_FALSE(K_PathfindThruCircuit(ID(3), 10, &path, false, false));
		EXPECT_EQ(K_GetNextWaypointToDestination(ID(3), ID(1), false, false), nullptr);
	});
	EXPECT_TRUE(Printed("K_PathfindToWaypoint: destinationwaypoint with ID 7 has no previous waypoint\n")) << printed;
	EXPECT_TRUE(Printed("K_PathfindToWaypoint: sourcewaypoint with ID 3 has no next waypoint\n")) << printed;
	EXPECT_TRUE(Printed("K_PathfindThruCircuit: sourcewaypoint with ID 3 has no next waypoint\n")) << printed;
	EXPECT_TRUE(Printed("K_GetNextWaypointToDestination: sourcewaypoint with ID 3 has no next waypoint\n")) << printed;
	EXPECT_EQ(path.array, nullptr);
}

TEST_F(Waypoints, TheBestWaypointIsTheOneNearestTheFinishAmongThoseHoldingTheObject)
{
	// 2 and 3 overlap around x = 150; 3 is nearer the finish (4) by route. 20
	// is a shortcut overlapping them too.
	ASSERT_TRUE(Build({
		{10, 60, 0, 1, 2, 0, 32},
		{130, 60, 0, 2, 3, 0, 64},
		{170, 60, 0, 3, 4, 0, 64},
		{400, 60, 0, 4, 1, WP_FINISH, 32},
		{150, 70, 0, 20, 4, WP_SHORTCUT, 64},
	})) << printed;
	mobj_t *kart = Spawn(150, 60);
	EXPECT_EQ(K_GetBestWaypointForMobj(kart, nullptr), ID(3));
	P_SetOrigin(kart, 40 * FRACUNIT, 60 * FRACUNIT, 0);
	EXPECT_EQ(K_GetBestWaypointForMobj(kart, nullptr), ID(1)) << "inside no radius but 1's: the nearest";

	// A waypoint a storey below: judged by height too, unless it is by the hint.
	P_SetOrigin(ID(2)->mobj, 40 * FRACUNIT, 60 * FRACUNIT, -100 * FRACUNIT);
	EXPECT_EQ(K_GetBestWaypointForMobj(kart, nullptr), ID(1));
	P_SetOrigin(kart, 41 * FRACUNIT, 60 * FRACUNIT, 0);
	EXPECT_EQ(K_GetBestWaypointForMobj(kart, ID(3)), ID(2)) << "next to the hint: horizontal distance alone";

	printed = yrvo::test::Captured([] { EXPECT_EQ(K_GetBestWaypointForMobj(nullptr, nullptr), nullptr); });
	EXPECT_TRUE(Printed("NULL mobj in K_GetBestWaypointForMobj.\n")) << printed;
}

// The best waypoint found by offering the hint and then every node in array
// order, each judged as the graph judges it; for comparing.
struct PlainBestWaypoint
{
	mobj_t *mobj;
	waypoint_t *hint;
	waypoint_t *best = nullptr;
	uint32_t bestdist = UINT32_MAX, bestfinish = UINT32_MAX;

	static fixed16_t Whole(fixed16_t value) { return value / FRACUNIT; }
	bool ByHint(const waypoint_t *wp) const
	{
		const auto in = [wp](const std::vector<waypoint_t *> &links) {
			return std::find(links.begin(), links.end(), wp) != links.end();
		};
		return hint && (wp == hint || in(hint->nextlinks) || in(hint->prevlinks));
	}
	void Score(waypoint_t *wp)
	{
		if (K_GetWaypointIsShortcut(wp) && !K_GetWaypointIsShortcut(best))
			return;
		pathresult_t path{};
		const bool found = K_PathfindToWaypoint(wp, K_GetFinishLineWaypoint(), &path, false, false);
		const uint32_t total = path.totaldist;
		K_FreePath(&path);
		if (found && total < bestfinish)
		{
			best = wp;
			bestfinish = total;
		}
	}
	void Offer(waypoint_t *wp)
	{
		if (!K_GetWaypointIsEnabled(wp))
			return;
		const mobj_t *to = wp->mobj;
		fixed16_t distance = FixedHypot(Whole(mobj->x) - Whole(to->x), Whole(mobj->y) - Whole(to->y));
		if (!ByHint(wp))
			distance = FixedHypot(distance, 4 * (Whole(mobj->z) - Whole(to->z)));
		const uint32_t dist = static_cast<uint32_t>(distance);
		const uint32_t radius = static_cast<uint32_t>(to->radius / FRACUNIT);
		if (bestdist <= radius && dist <= radius && K_GetFinishLineWaypoint())
		{
			if (!P_TraceWaypointTraversal(mobj, wp->mobj))
				return;
			if (bestfinish == UINT32_MAX && best)
				Score(best);
			Score(wp);
		}
		else if (dist < bestdist && bestfinish == UINT32_MAX && P_TraceWaypointTraversal(mobj, wp->mobj))
		{
			best = wp;
			bestdist = dist;
		}
	}
	waypoint_t *Find()
	{
		if (hint)
			Offer(hint);
		for (size_t i = 0; i < K_GetNumWaypoints(); i++)
			Offer(K_GetWaypointFromIndex(i));
		return best;
	}
};

// A place to ask for the best waypoint of an object, in whole units.
struct TablePlace
{
	const char *what;
	int x, y, z;
};

// From each place and with each hint (none, then every waypoint), the graph's
// best waypoint for the object is the plain scan's.
void ExpectThePlainScansAnswers(mobj_t *mobj, const std::vector<TablePlace> &places)
{
	const size_t count = K_GetNumWaypoints();
	for (const TablePlace &place : places)
	{
		P_SetOrigin(mobj, place.x * FRACUNIT, place.y * FRACUNIT, place.z * FRACUNIT);
		for (size_t h = 0; h <= count; h++)
		{
			waypoint_t *hint = h < count ? K_GetWaypointFromIndex(h) : nullptr;
			PlainBestWaypoint plain{mobj, hint};
			waypoint_t *expected = plain.Find();
			ASSERT_EQ(K_GetBestWaypointForMobj(mobj, hint), expected)
				<< place.what << ", hint " << (hint ? static_cast<long>(h) : -1L);
		}
	}
}

// A field of waypoints in and around the rooms, of every radius (some wider
// than the field), storeys, shortcuts, disabled ones, forks and twins on one
// spot: the best waypoint of a kart anywhere, with no hint, a random one or
// its last answer, is the one the plain scan finds, also after waypoints
// moved, grew, shrank or were disabled.
TEST_F(Waypoints, TheBestWaypointIsThePlainScansAnswerAnywhereOnAField)
{
	cht_debug = 0;
	std::mt19937 random(182);
	const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
	constexpr int kCount = 150;
	std::vector<WaypointThing> things;
	for (int i = 0; i < kCount; i++)
	{
		WaypointThing thing{pick(-60, 2100), pick(-40, 170), 100 * pick(-1, 1), i + 1, i % kCount + 2};
		if (i == kCount - 1)
			thing.next = 1;
		if (pick(0, 4) == 0)
			thing.next = pick(1, kCount);
		if (i > 0 && pick(0, 9) == 0)
			thing.x = things.back().x, thing.y = things.back().y;
		thing.radius = pick(0, 9) == 0 ? 3000 : pick(1, 300);
		thing.flags = i == 0 ? WP_FINISH : (pick(0, 9) == 0 ? WP_SHORTCUT : 0) | (pick(0, 14) == 0 ? WP_DISABLED : 0);
		things.push_back(thing);
	}
	ASSERT_TRUE(Build(things)) << printed;
	mobj_t *kart = Spawn(100, 60);
	waypoint_t *last = nullptr;
	for (int round = 0; round < 4; round++)
	{
		for (int query = 0; query < 150; query++)
		{
			P_SetOrigin(kart, pick(-100, 2150) * FRACUNIT, pick(-60, 190) * FRACUNIT, 50 * pick(-2, 2) * FRACUNIT);
			const int hints = pick(0, 2);
			waypoint_t *hint = hints == 0 ? nullptr : hints == 1 ? K_GetWaypointFromIndex(pick(0, kCount - 1)) : last;
			PlainBestWaypoint plain{kart, hint};
			waypoint_t *expected = plain.Find();
			last = K_GetBestWaypointForMobj(kart, hint);
			ASSERT_EQ(last, expected) << "round " << round << ", query " << query;
		}
		for (int changed = 0; changed < 10; changed++)
		{
			mobj_t *mo = K_GetWaypointFromIndex(pick(0, kCount - 1))->mobj;
			switch (pick(0, 2))
			{
			case 0: P_SetOrigin(mo, pick(-60, 2100) * FRACUNIT, pick(-40, 170) * FRACUNIT, mo->z); break;
			case 1: mo->radius = pick(0, 400) * FRACUNIT; break;
			default: mo->extravalue1 = !mo->extravalue1; break;
			}
		}
	}
}

// A two-lane ladder of twelve rungs (each rung's pair sharing an ID, so each
// leads to both of the next), twins on one spot, a shortcut, a dead end
// (first in index order, with no route to the finish) and a disabled
// waypoint: from every place in the table and with every hint (none, each
// waypoint), the grid's bounded search answers as the plain scan of every
// waypoint does; ties go to the waypoint offered first.
TEST_F(Waypoints, TheBoundedSearchAnswersAsThePlainScanAtEveryPlaceOfATable)
{
	cht_debug = 0;
	constexpr int kRungs = 12;
	const auto rungx = [](int rung) { return 80 + 160 * rung; };
	std::vector<WaypointThing> things = {
		{rungx(7) + 10, 64, 0, 60, 99, 0, 120},      // the dead end
		{rungx(8), 64, 0, 50, 10, WP_SHORTCUT, 150}, // with rungs 10 and 11 after it in index order
	};
	for (int rung = 0; rung < kRungs; rung++)
		for (int lane = 0; lane < 2; lane++)
		{
			WaypointThing thing{rungx(rung), lane ? 96 : 32, 0, rung + 1, (rung + 1) % kRungs + 1};
			thing.radius = rung >= 9 ? 30 : 120;
			thing.flags = rung == 0 && lane == 0 ? WP_FINISH : (rung == 3 && lane == 1 ? WP_DISABLED : 0);
			things.push_back(thing);
		}
	things.push_back({rungx(5), 32, 0, 6, 7, 0, 120}); // a twin of rung 5's first lane
	ASSERT_TRUE(Build(things)) << printed;
	const size_t count = K_GetNumWaypoints();
	ASSERT_EQ(count, things.size());

	const std::vector<TablePlace> places = {
		{"between the lanes, inside both radii", rungx(4), 64, 0},
		{"on the twins' spot", rungx(5), 32, 0},
		{"inside the shortcut's radius and the route's", rungx(8) + 20, 60, 0},
		{"inside the dead end's radius and the route's", rungx(7) - 30, 40, 0},
		{"midway between two small radii, inside neither", (rungx(9) + rungx(10)) / 2, 32, 0},
		{"a storey above a rung", rungx(2), 32, 300},
		{"by the disabled waypoint", rungx(3), 96, 0},
		{"on the finish line", rungx(0), 32, 0},
		{"far west of every cell", -20000, 64, 0},
		{"far east and south of every cell", 20000, -15000, 0},
		{"far above and north", rungx(6), 30000, 2000},
	};
	mobj_t *kart = Spawn(rungx(1), 64);
	ExpectThePlainScansAnswers(kart, places);

	// The twins tie by their routes: the one offered first (the hint, else the
	// first in index order) stays the best.
	P_SetOrigin(kart, rungx(5) * FRACUNIT, 32 * FRACUNIT, 0);
	std::vector<size_t> twins;
	for (size_t i = 0; i < count; i++)
	{
		const mobj_t *mo = K_GetWaypointFromIndex(i)->mobj;
		if (mo->x == rungx(5) * FRACUNIT && mo->y == 32 * FRACUNIT)
			twins.push_back(i);
	}
	ASSERT_EQ(twins.size(), 2u);
	EXPECT_EQ(K_GetBestWaypointForMobj(kart, K_GetWaypointFromIndex(twins[1])), K_GetWaypointFromIndex(twins[1]));
	EXPECT_EQ(K_GetBestWaypointForMobj(kart, nullptr), K_GetWaypointFromIndex(twins[0]));
}

// Thirty-two waypoints along the rooms, every radius holding every place, so
// each one in index order is nearer the finish line (the last) than the one
// before; the wall between rooms 2 and 3 stops the traces across it. A twin
// shares the last spot before the wall, a plain waypoint and two shortcuts
// (one after another) stand off the route, one waypoint is disabled. From every place in the
// table and with every hint, the answer is the plain scan's: the nearest to
// the finish whose trace passes, ties to the one offered first, a shortcut
// winning only over a shortcut.
TEST_F(Waypoints, TheBestOfManyOverlappingWaypointsIsThePlainScansAnswer)
{
	cht_debug = 0;
	constexpr int kCount = 32;
	const auto spot = [](int id) { return 8 + 16 * (id - 1); };
	std::vector<WaypointThing> things;
	for (int id = 1; id <= kCount; id++)
		things.push_back(
			{spot(id), 64, 0, id, id % kCount + 1, id == kCount ? WP_FINISH : (id == 12 ? WP_DISABLED : 0), 600});
	things.push_back({spot(24), 64, 0, 40, 25, 0, 600});            // the twin of 24
	things.push_back({spot(20), 100, 0, 41, 30, WP_SHORTCUT, 600}); // a shortcut toward the end
	things.push_back({spot(21), 100, 0, 42, 41, WP_SHORTCUT, 600}); // and one onto it
	things.push_back({spot(22), 20, 0, 43, 26, 0, 600});            // a plain way round
	ASSERT_TRUE(Build(things)) << printed;
	lines[row_.Divider(2)].special = 2001;
	const size_t count = K_GetNumWaypoints();

	const std::vector<TablePlace> places = {
		{"in the first room", 40, 64, 0},
		{"by the wall, on its near side", 380, 64, 0},
		{"on the twins' spot", spot(24), 64, 0},
		{"by the shortcuts", spot(21), 100, 0},
		{"beyond the wall", 450, 64, 0},
		{"a storey up", 200, 64, 400},
		{"outside every room", 200, 3000, 0},
	};
	mobj_t *kart = Spawn(40, 64);
	ExpectThePlainScansAnswers(kart, places);

	// Behind the wall the nearest ones fail their traces: the last twin spot
	// before it wins, by the twin offered first.
	P_SetOrigin(kart, 40 * FRACUNIT, 64 * FRACUNIT, 0);
	waypoint_t *best = K_GetBestWaypointForMobj(kart, nullptr);
	ASSERT_NE(best, nullptr);
	EXPECT_EQ(best->mobj->x, spot(24) * FRACUNIT);
	const waypoint_t *firsttwin = nullptr;
	for (size_t i = 0; i < count && !firsttwin; i++)
		if (K_GetWaypointFromIndex(i)->mobj->x == spot(24) * FRACUNIT)
			firsttwin = K_GetWaypointFromIndex(i);
	EXPECT_EQ(best, firsttwin);
}

// Routes to the finish line known by walking the chains agree with a search
// from each waypoint, whichever waypoint is asked first: a route with a fork,
// a shortcut lane (entered from a shortcut only), a loop away from the
// finish, a dead end, a disabled waypoint and a second chain into the finish.
TEST_F(Waypoints, TheRoutesAlongChainsAreTheSearchesRoutes)
{
	cht_debug = 0;
	ASSERT_TRUE(Build({
		{10, 60, 0, 1, 2, WP_FINISH},
		{60, 60, 0, 2, 3},
		{110, 60, 0, 3, 4},
		{160, 30, 0, 4, 5},
		{160, 90, 0, 4, 5}, // a fork at 3
		{210, 60, 0, 5, 6},
		{260, 60, 0, 6, 7},
		{310, 60, 0, 7, 1},
		{240, 120, 0, 8, 6, WP_SHORTCUT},
		{200, 140, 0, 9, 8},               // plain: cannot enter the shortcut
		{180, 160, 0, 10, 8, WP_SHORTCUT}, // a shortcut: can
		{400, 200, 0, 11, 12},
		{450, 200, 0, 12, 11}, // the loop
		{400, 300, 0, 13, 99}, // no waypoint 99: a dead end
		{450, 300, 0, 14, 13},
		{500, 100, 0, 15, 16},
		{500, 60, 0, 16, 5, WP_DISABLED},
		{30, 200, 0, 17, 18},
		{20, 150, 0, 18, 1},
	})) << printed;
	const size_t count = K_GetNumWaypoints();
	const auto searched = [](waypoint_t *wp) {
		pathresult_t path{};
		const bool found = K_PathfindToWaypoint(wp, K_GetFinishLineWaypoint(), &path, false, false);
		const uint32_t total = path.totaldist;
		K_FreePath(&path);
		return found ? static_cast<int64_t>(total) : -1;
	};
	const auto remembered = [](waypoint_t *wp) {
		uint32_t total = 0;
		return racehooks.finish_distance(wp, &total) ? static_cast<int64_t>(total) : -1;
	};
	std::vector<size_t> order(count);
	for (size_t i = 0; i < count; i++)
		order[i] = i;
	std::mt19937 random(182);
	mobj_t *sixteen = ID(16)->mobj;
	for (int round = 0; round < 6; round++)
	{
		// Each change of a flag forgets the routes known.
		sixteen->extravalue1 = round % 2;
		if (round == 2)
			std::reverse(order.begin(), order.end());
		if (round >= 4)
			std::shuffle(order.begin(), order.end(), random);
		for (size_t i : order)
		{
			waypoint_t *wp = K_GetWaypointFromIndex(i);
			EXPECT_EQ(remembered(wp), searched(wp)) << "round " << round << ", from " << K_GetWaypointID(wp);
		}
	}
	EXPECT_EQ(remembered(ID(10)), searched(ID(10)));
	EXPECT_GT(remembered(ID(10)), 0) << "a shortcut lane from a shortcut";
	EXPECT_EQ(remembered(ID(9)), -1) << "no shortcut from a plain waypoint";
	EXPECT_EQ(remembered(ID(11)), -1) << "the loop";
	EXPECT_EQ(remembered(ID(14)), -1) << "the dead end";
	EXPECT_EQ(remembered(ID(17)), 50 + 90) << "the second chain: 17, 18, the finish";
}

// While the positions hold the checks, the graph reads its waypoints once;
// released, it sees a moved one again.
TEST_F(Waypoints, AHoldReadsTheWaypointsOnce)
{
	ASSERT_TRUE(Build({{10, 10, 0, 1, 2, WP_FINISH, 8}, {70, 10, 0, 2, 3, 0, 8}, {70, 90, 0, 3, 1, 0, 8}})) << printed;
	ASSERT_NE(racehooks.hold_waypoint_checks, nullptr);
	mobj_t *kart = Spawn(68, 12);
	racehooks.hold_waypoint_checks(true);
	EXPECT_EQ(K_GetBestWaypointForMobj(kart, ID(1)), ID(2));
	P_SetOrigin(ID(3)->mobj, 68 * FRACUNIT, 13 * FRACUNIT, 0);
	EXPECT_EQ(K_GetBestWaypointForMobj(kart, ID(1)), ID(2)) << "held: 3 is where it was";
	racehooks.hold_waypoint_checks(false);
	EXPECT_EQ(K_GetBestWaypointForMobj(kart, ID(1)), ID(3))
		<< "released: 3 holds the kart too and is nearer the finish";
}

TEST_F(Waypoints, RoutesToTheFinishFollowTheWaypointsFlags)
{
	// The kart is inside 2's and 3's radii; 3's route to the finish (4) runs
	// through 6 and is the shorter one, 2's through 5.
	ASSERT_TRUE(Build({
		{10, 60, 0, 1, 2, 0, 32},
		{130, 60, 0, 2, 5, 0, 64},
		{170, 60, 0, 3, 6, 0, 64},
		{400, 60, 0, 4, 1, WP_FINISH, 32},
		{200, 300, 0, 5, 4, 0, 32},
		{300, 60, 0, 6, 4, 0, 32},
	})) << printed;
	ASSERT_NE(racehooks.finish_distance, nullptr);
	mobj_t *kart = Spawn(150, 60);
	const auto searched = [](int32_t id) {
		pathresult_t path{};
		const bool found = K_PathfindToWaypoint(ID(id), K_GetFinishLineWaypoint(), &path, false, false);
		const uint32_t total = path.totaldist;
		K_FreePath(&path);
		return found ? static_cast<int64_t>(total) : -1;
	};
	const auto remembered = [](int32_t id) {
		uint32_t total = 0;
		return racehooks.finish_distance(ID(id), &total) ? static_cast<int64_t>(total) : -1;
	};
	mobj_t *six = ID(6)->mobj;
	const struct
	{
		const char *what;
		int32_t enabled, shortcut;
		int32_t best;
	} cases[] = {
		{"every waypoint open", 1, 0, 3},
		{"6 disabled: 3 has no route", 0, 0, 2},
		{"6 open again", 1, 0, 3},
		{"6 a shortcut: closed to 3", 1, 1, 2},
		{"6 plain again", 1, 0, 3},
	};
	for (const auto &c : cases)
	{
		six->extravalue1 = c.enabled;
		six->lastlook = c.shortcut;
		EXPECT_EQ(K_GetBestWaypointForMobj(kart, nullptr), ID(c.best)) << c.what;
		for (int32_t id : {1, 2, 3, 4, 5, 6})
			EXPECT_EQ(remembered(id), searched(id)) << c.what << ", from " << id;
	}
	EXPECT_EQ(remembered(3), 230) << "3 to 6 to 4";

	// The heuristic reads where the waypoints stand: a moved one is searched again.
	P_SetOrigin(six, 300 * FRACUNIT, 62 * FRACUNIT, 0);
	for (int32_t id : {2, 3, 6})
		EXPECT_EQ(remembered(id), searched(id)) << "after 6 moved, from " << id;
	uint32_t total = 0;
	printed = yrvo::test::Captured([&] { EXPECT_FALSE(racehooks.finish_distance(nullptr, &total)); });
}

TEST_F(Waypoints, ClearingForgetsTheGraphAndThePlayersLetGo)
{
	ASSERT_TRUE(Build(kTriangle));
	players[3].currentwaypoint = players[3].nextwaypoint = players[3].respawn.waypoint = ID(2);
	K_ClearWaypoints();
	EXPECT_EQ(K_GetNumWaypoints(), 0u);
	EXPECT_EQ(K_GetFinishLineWaypoint(), nullptr);
	EXPECT_EQ(K_GetStartingWaypoint(), nullptr);
	EXPECT_EQ(K_GetCircuitLength(), 0u);
	EXPECT_EQ(K_GetTrackComplexity(), 0);
	EXPECT_EQ(K_GetWaypointFromID(1), nullptr);
	EXPECT_EQ(players[3].currentwaypoint, nullptr);
	EXPECT_EQ(players[3].nextwaypoint, nullptr);
	EXPECT_EQ(players[3].respawn.waypoint, nullptr) << "a respawn waypoint of the last level would dangle";
}

// A long generated circuit, a unit apart along a line and back: the set-up
// walks it without recursion as deep as the route and measures the whole lap.
TEST_F(Waypoints, ALongRouteIsBuiltWithoutRecursion)
{
	std::vector<WaypointThing> things;
	const int count = 8000;
	for (int i = 0; i < count; i++)
		things.push_back({i - 4000, 60, 0, i + 1, (i + 1) % count + 1, i == 0 ? WP_FINISH : 0});
	cht_debug = 0;
	ASSERT_TRUE(Build(things)) << printed;
	EXPECT_EQ(K_GetNumWaypoints(), static_cast<size_t>(count));
	EXPECT_EQ(K_GetCircuitLength(), 2u * (count - 1));
	EXPECT_EQ(K_GetWaypointID(K_GetWaypointFromIndex(count - 1)), count);
}

// "debugwaypoints": a one-tic beacon on every waypoint object, coloured by
// what the graph makes of it, and dots along the links.
TEST_F(Waypoints, TheDebugViewColoursEachWaypointByItsPlaceInTheGraph)
{
	MakeState(S_WAYPOINTORB, 1, S_NULL);
	MakeState(S_WAYPOINTSPLAT, 1, S_NULL);
	Info(MT_SPARK).spawnstate = S_WAYPOINTORB;
	Info(MT_SPARK).flags = MF_NOBLOCKMAP | MF_NOGRAVITY | MF_NOCLIP;
	ASSERT_TRUE(Build({{10, 10, 0, 1, 2, WP_FINISH}, {70, 10, 0, 2, 3}, {70, 90, 0, 3, 1, WP_DISABLED},
		{300, 60, 0, 7, 7}, {400, 60, 0, 8, 2, WP_SHORTCUT}}));
	const std::vector<mobj_t *> before = LiveObjects();
	const auto colour = [](const char *name) {
		for (int32_t i = 1; i < numskincolors; i++)
			if (std::string(skincolors[i].name) == name)
				return static_cast<uint16_t>(i);
		return uint16_t{0};
	};
	struct Case
	{
		int32_t id;
		const char *colour;
	};
	const Case cases[] = {{1, "Blue"}, {2, "Blue"}, {3, "Grey"}, {7, "Red"}, {8, "Yellow"}};
	for (const Case &c : cases)
		ASSERT_NE(colour(c.colour), 0) << c.colour;

	const yrvo::test::Scoped<int32_t> on(cv_kartdebugwaypoints.value, 1);
	K_DebugWaypointsVisualise();
	std::vector<mobj_t *> spawned;
	for (mobj_t *mo : LiveObjects())
		if (std::find(before.begin(), before.end(), mo) == before.end())
			spawned.push_back(mo);
	for (const Case &c : cases)
	{
		const mobj_t *at = ID(c.id)->mobj;
		const auto beacon = std::find_if(spawned.begin(), spawned.end(),
			[at](const mobj_t *mo) { return mo->x == at->x && mo->y == at->y && mo->tics == 1; });
		ASSERT_NE(beacon, spawned.end()) << c.id;
		EXPECT_EQ((*beacon)->color, colour(c.colour)) << c.id << " " << c.colour;
	}
	EXPECT_GT(spawned.size(), std::size(cases)) << "dots along the links";
}

// ------------------------------------------------------------------ complexity

TEST_F(Waypoints, AStraightTrackRatesBelowTheStartAndEachSneakerClusterCosts1250)
{
	// A straight line of spawn points east and back along the same line.
	std::vector<WaypointThing> things;
	for (int i = 0; i < 6; i++)
		things.push_back({20 + 80 * i, 60, 0, i + 1, i + 2, i == 0 ? WP_FINISH : 0});
	things.push_back({480, 100, 0, 7, 1, WP_NOSPAWN});
	ASSERT_TRUE(Build(things)) << printed;
	const int32_t straight = K_GetTrackComplexity();
	EXPECT_LT(straight, -5000);
	EXPECT_TRUE(Printed(" ** MAP COMPLEXITY: " + std::to_string(straight) + "\n")) << printed;
	EXPECT_TRUE(Printed("TURN [6]: skipped\n")) << "7 is no spawn point: " << printed;

	// Three panel things: two side by side (one set) and one far away.
	Info(MT_SNEAKERPANEL).doomednum = 4000;
	Info(MT_SNEAKERPANEL).radius = 32 * FRACUNIT;
	mapthing_t panels[3] = {};
	const int16_t xs[] = {100, 140, 3000};
	for (int i = 0; i < 3; i++)
	{
		panels[i].type = 4000;
		panels[i].x = xs[i];
		panels[i].y = 60;
		panels[i].scale = FRACUNIT;
	}
	const yrvo::test::Scoped<mapthing_t *> things_(mapthings, panels);
	const yrvo::test::Scoped<size_t> count(nummapthings, 3);
	printed = yrvo::test::Captured([] { K_SetupWaypointList(); });
	EXPECT_EQ(K_GetTrackComplexity(), straight - 2 * 1250) << printed;
	EXPECT_TRUE(Printed("Num sneaker panel sets: 2\n")) << printed;
}

TEST_F(Waypoints, ASharpTurnRatesHigherThanAGentleOne)
{
	// The route turns at 3 on its way from 2 to 4.
	const auto rate = [this](int y) {
		Restart();
		LoadRow(4);
		EXPECT_TRUE(Build({{10, 60, 0, 1, 2, WP_FINISH}, {100, 20, 0, 2, 3}, {250, 20, 0, 3, 4}, {400, y, 0, 4, 5},
			{480, 110, 0, 5, 1, WP_NOSPAWN}}));
		EXPECT_TRUE(Printed("TURN [3]: r: ")) << printed;
		return K_GetTrackComplexity();
	};
	const int32_t gentle = rate(24), sharp = rate(120);
	EXPECT_LT(gentle, -5000);
	EXPECT_GT(sharp, gentle);
}

// ------------------------------------------------------------------ risers and anchors

// A converted binary map (two sectors split at x = 64, ceiling 128, the east
// floor 16):
// a riser in the west sector hangs waypoint 5 from the ceiling; the east
// sector's riser asks for another angle and leaves waypoint 6 alone; an
// anchor of waypoint 6's angle sets its radius.
TEST_F(Waypoints, RisersSetHeightsAndAnchorsSetRadiiOfABinaryMap)
{
	constexpr uint16_t kRiser = 4010, kAnchor = 4011;
	Info(MT_WAYPOINT).doomednum = 2001;
	for (mobjtype_t type : {mobjtype_t{MT_WAYPOINT_RISER}, mobjtype_t{MT_WAYPOINT_ANCHOR}})
	{
		yrvo::test::MakeWaypointRow(Info(type), S_WAYPOINTSTAY);
		Info(type).doomednum = type == MT_WAYPOINT_RISER ? kRiser : kAnchor;
	}
	yrvo::fixtures::BinaryMap m = yrvo::fixtures::BinaryMap::TwoSectors();
	m.things = {
		{32, 64, 5, 2001, 0},
		{96, 64, 6, 2001, 0},
		{20, 20, 0, kRiser, 2},       // ceiling
		{100, 20, 99, kRiser, 2 | 4}, // ceiling, only for waypoints of angle 99
		{96, 100, 6, kAnchor, 0},
	};
	Restart();
	UseLumps().Clear();
	for (const auto &[name, data] : m.Lumps())
		UseLumps().Add(name, data);
	ASSERT_TRUE(LoadCurrentMap()) << log;
	ASSERT_EQ(nummapthings, 5u);
	for (size_t i = 0; i < nummapthings; i++)
		ASSERT_NE(P_SpawnMapThing(&mapthings[i]), nullptr) << i;
	K_AdjustWaypointsParameters();

	mobj_t *west = mapthings[0].mobj, *east = mapthings[1].mobj;
	EXPECT_EQ(west->z, 128 * FRACUNIT);
	EXPECT_EQ(mapthings[0].z, 128) << "measured from the floor";
	EXPECT_EQ(east->z, 16 * FRACUNIT) << "on its floor";
	EXPECT_EQ(east->radius, 36 * FRACUNIT);
	EXPECT_EQ(mapthings[1].args[1], 36);
	EXPECT_NE(west->radius, 36 * FRACUNIT) << "another angle";
}

} // namespace

} // namespace unity_race_k_waypoint_test
