// Map scripts change the map the same on every machine: a level-start script
// changes flats, a wall texture and a line's special, raises a floor and
// waits for it, then every 10 tics turns, pushes, relinks and re-states a
// ring through its properties, draws synchronised random numbers and counts
// the rings; traced tic by tic for 700 tics to a recorded digest.
#include <gtest/gtest.h>

#include "acs/acs_interface.h"
#include "acs/map_script_probe.h"
#include "support/digest_trace.h"
#include "world/level_specials_fixture.h"

namespace unity_acs_map_changes_digest_test
{
using yrvo::fixtures::RoomSpec;

// Strings: 0 "NEWFLAT", 1 "TOP", 2 "MT_RING".
const char *const kScripts = "string \"NEWFLAT\"\nstring \"TOP\"\nstring \"MT_RING\"\n"
							 "mapvar 0\nmapvar 1\nmapvar 2\nmapvar 3\n"
							 "script 1 type 1\n"
							 " pushnumber 2\n pushnumber 0\n changefloor\n"
							 " pushnumber 5\n pushnumber 0\n pushnumber 0\n pushnumber 1\n setlinetexture\n"
							 " pushnumber 5\n pushnumber 400\n pushnumber 1\n pushnumber 2\n pushnumber 3\n"
							 " pushnumber 4\n pushnumber 5\n setlinespecial\n"
							 " lspec5direct 405 1 0 64 8 0\n"
							 " pushnumber 1\n tagwait\n"
							 " pushnumber 1\n pushnumber 0\n callfunc 2 4\n assignmapvar 0\n"
							 "loop:\n"
							 " pushnumber 7\n pushnumber 4\n pushnumber 0\n pushnumber 100\n pcode 57\n"
							 " pushnumber 65536\n multiply\n callfunc 3 11\n"
							 " pushnumber 7\n pushnumber 20\n pushnumber -4\n pushnumber 4\n pcode 57\n"
							 " pushnumber 65536\n multiply\n callfunc 3 11\n"
							 " pushnumber 7\n pushnumber 25\n pushnumber 7\n pushnumber 25\n callfunc 2 10\n"
							 " pushnumber 24\n eorbitwise\n callfunc 3 11\n"
							 " pushnumber 0\n pushnumber 1000\n pcode 57\n addmapvar 1\n"
							 " pushnumber 2\n pushnumber 0\n pushnumber 0\n callfunc 3 312\n assignmapvar 2\n"
							 " pushnumber 7\n pushnumber 4\n callfunc 2 10\n assignmapvar 3\n"
							 " delaydirect 10\n goto loop\n";

class MapChangesRun : public LevelSpecialsTest
{
protected:
	static void AddLevel(yrvo::test::Digest &d)
	{
		for (std::size_t s = 0; s < numsectors; s++)
		{
			d.Record("sector", static_cast<int32_t>(s));
			d.Add64("floorheight", sectors[s].floorheight);
			d.Add("floorpic", sectors[s].floorpic);
		}
		d.Record("line", 0);
		d.Add("special", lines[0].special);
		d.Add("arg4", lines[0].args[4]);
		d.Add("toptexture", sides[lines[0].sidenum[0]].toptexture);
		int32_t n = 0;
		for (const mobj_t *mo : Objects())
		{
			d.Record("object", n++);
			d.Add("angle", mo->angle);
			d.Add64("x", mo->x);
			d.Add64("momx", mo->momx);
			d.Add("flags", mo->flags);
		}
		for (uint32_t v = 0; v < 4; v++)
			d.Add64("mapvar", yrvo::test::MapScriptVar(v));
	}
};

TEST_F(MapChangesRun, ScriptsChangingTheMapFor700TicsGiveTheRecordedDigest)
{
	LoadRooms({RoomSpec{.tag = 1, .ceiling = 256, .linetag = 5}, RoomSpec{.tag = 2, .ceiling = 256},
		RoomSpec{.tag = 3, .ceiling = 256}});
	P_ClearRandom(0x5EED);
	for (int i = 0; i < 3; i++)
		P_SetThingTID(PlaceObject(static_cast<std::size_t>(i), 0, MT_RING), 7);
	yrvo::test::UseMapScripts(kScripts);
	yrvo::test::DigestTrace trace;
	ACS_RunLevelStartScripts();
	for (int tic = 0; tic < 700; tic++)
	{
		RunTics(1);
		ACS_Tick();
		trace.Tic(AddLevel);
	}
	EXPECT_EQ(yrvo::test::MapScriptVar(0), 64 * FRACUNIT) << "read after the wait for the floor";
	EXPECT_EQ(lines[0].special, 400);
	EXPECT_STREQ(levelflats[sectors[1].floorpic].name, "NEWFLAT");
	EXPECT_EQ(yrvo::test::MapScriptVar(2), 3) << "the rings counted";
	EXPECT_LE(yrvo::test::MapScriptVar(3), 100 * FRACUNIT) << "the last angle drawn, in degrees";
	trace.Finish(AddLevel, 0x7a5d8aef569f0b8full);
}

} // namespace unity_acs_map_changes_digest_test
