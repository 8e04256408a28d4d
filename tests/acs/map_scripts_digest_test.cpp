// Map scripts move floors the same on every machine: a row of rooms whose
// level-start, enter, lap and named scripts raise and lower the floors of
// four tags for 2,000 tics, traced tic by tic to a recorded digest.
#include <gtest/gtest.h>

#include "acs/acs_interface.h"
#include "acs/map_script_probe.h"
#include "support/digest_trace.h"
#include "world/level_specials_fixture.h"

namespace unity_acs_map_scripts_digest_test
{
using yrvo::fixtures::RoomSpec;

// Special 405 moves the floors of a tag by a distance at a speed (eighths of a unit a tic).
const char *const kScripts =
	"mapvar 0\nmapvar 1\n"
	"script 1 type 1\nloop:\n lspec5direct 405 1 0 32 8 0\n delaydirect 60\n"
	" lspec5direct 405 1 0 -32 8 0\n delaydirect 60\n goto loop\n"
	"script 2 type 4\n lspec5direct 405 2 0 48 16 0\n delaydirect 100\n"
	" lspec5direct 405 2 0 -24 4 0\n terminate\n"
	"script 3 type 5\n incmapvar 0\n pushnumber 3\n pushnumber 0\n pushnumber 16\n"
	" pushmapvar 0\n pushnumber 4\n multiply\n pushnumber 0\n lspec5 405\n terminate\n"
	"script \"Rise\" args 1\n pushnumber 10\n assignscriptvar 1\nstep:\n pushnumber 4\n"
	" pushnumber 0\n pushscriptvar 0\n pushnumber 16\n pushnumber 0\n lspec5 405\n"
	" pushscriptvar 0\n addmapvar 1\n delaydirect 20\n decscriptvar 1\n pushscriptvar 1\n ifgoto step\n terminate\n";

class MapScriptsRun : public LevelSpecialsTest
{
protected:
	static void AddLevel(yrvo::test::Digest &d)
	{
		for (std::size_t s = 0; s < numsectors; s++)
		{
			d.Record("sector", static_cast<int32_t>(s));
			d.Add64("floorheight", sectors[s].floorheight);
		}
		d.Add64("laps", yrvo::test::MapScriptVar(0));
		d.Add64("rises", yrvo::test::MapScriptVar(1));
	}
	// Game events at their tics.
	static void Events(int tic)
	{
		const int32_t up[9] = {24}, down[9] = {-12};
		switch (tic)
		{
		case 0: ACS_RunLevelStartScripts(); break;
		case 5: ACS_RunPlayerEnterScript(0); break;
		case 300:
		case 900:
		case 1500: ACS_RunLapScript(nullptr, &lines[0]); break;
		case 700: ACS_Execute("Rise", up, 9, nullptr, 0, nullptr); break;
		case 1200: ACS_ExecuteAlways("Rise", down, 9, nullptr, 0, nullptr); break;
		default: break;
		}
	}
};

TEST_F(MapScriptsRun, FloorsMovedByScriptsFor2000TicsGiveTheRecordedDigest)
{
	LoadRooms({RoomSpec{.tag = 1, .ceiling = 256}, RoomSpec{.tag = 2, .ceiling = 256},
		RoomSpec{.tag = 3, .ceiling = 256}, RoomSpec{.tag = 4, .ceiling = 256}});
	yrvo::test::UseMapScripts(kScripts);
	yrvo::test::DigestTrace trace;
	for (int tic = 0; tic < 2000; tic++)
	{
		Events(tic);
		RunTics(1);
		ACS_Tick();
		trace.Tic(AddLevel);
	}
	EXPECT_EQ(yrvo::test::MapScriptVar(0), 3) << "three laps";
	EXPECT_EQ(yrvo::test::MapScriptVar(1), 10 * 24 - 10 * 12);
	EXPECT_EQ(sectors[3].floorheight, 120 * FRACUNIT) << "the named script moved tag 4 up, then halfway down";
	trace.Finish(AddLevel, 0x0fd3eb87f47d424bull);
}

} // namespace unity_acs_map_scripts_digest_test
