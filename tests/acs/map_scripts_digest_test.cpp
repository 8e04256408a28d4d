// Map scripts move floors the same on every machine: a row of rooms whose
// level-start, enter, lap and named scripts raise and lower the floors of
// four tags and draw random numbers and count objects for 2,000 tics, traced
// tic by tic to a recorded digest. Midway the script state is saved and
// loaded back into a reset environment; the run goes on as one without that.
#include <gtest/gtest.h>

#include <vector>

#include "acs/acs_interface.h"
#include "acs/map_script_probe.h"
#include "acsasm/acsasm.h"
#include "core/savebuffer.h"
#include "fixtures/archive_builder.h"
#include "support/digest_trace.h"
#include "world/level_specials_fixture.h"

namespace unity_acs_map_scripts_digest_test
{
using yrvo::fixtures::RoomSpec;

// Special 405 moves the floors of a tag by a distance at a speed (eighths of a unit a tic).
const char *const kScripts =
	"mapvar 0\nmapvar 1\nmapvar 2\nmapvar 3\n"
	"script 1 type 1\nloop:\n lspec5direct 405 1 0 32 8 0\n delaydirect 60\n"
	" lspec5direct 405 1 0 -32 8 0\n delaydirect 60\n goto loop\n"
	"script 2 type 4\n lspec5direct 405 2 0 48 16 0\n delaydirect 100\n"
	" lspec5direct 405 2 0 -24 4 0\n terminate\n"
	"script 3 type 5\n incmapvar 0\n pushnumber 3\n pushnumber 0\n pushnumber 16\n"
	" pushmapvar 0\n pushnumber 4\n multiply\n pushnumber 0\n lspec5 405\n terminate\n"
	"script \"Rise\" args 1\n pushnumber 10\n assignscriptvar 1\nstep:\n pushnumber 4\n"
	" pushnumber 0\n pushscriptvar 0\n pushnumber 16\n pushnumber 0\n lspec5 405\n"
	" pushscriptvar 0\n addmapvar 1\n delaydirect 20\n decscriptvar 1\n pushscriptvar 1\n ifgoto step\n terminate\n"
	// Random numbers summed, and every object of the level counted, each 7 tics.
	"script 4 type 1\ndraw:\n pushnumber -50\n pushnumber 50\n random\n addmapvar 2\n pushnumber 0\n pushnumber 0\n"
	" thingcount\n addmapvar 3\n delaydirect 7\n goto draw\n";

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
		d.Add64("random", yrvo::test::MapScriptVar(2));
		d.Add64("counted", yrvo::test::MapScriptVar(3));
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

// The script block of the network save written and read back into a reset environment.
void SaveAndLoadScripts()
{
	std::vector<uint8_t> bytes(1 << 20);
	savebuffer_t save;
	P_SaveBufferFromExisting(&save, bytes.data(), bytes.size());
	save.p = save.buffer;
	ACS_Archive(&save);
	ASSERT_FALSE(save.failed);
	bytes.resize(static_cast<std::size_t>(save.p - save.buffer));
	ACS_Reset();
	P_SaveBufferFromExisting(&save, bytes.data(), bytes.size());
	save.p = save.buffer;
	ACS_UnArchive(&save);
	ASSERT_FALSE(save.failed);
	ASSERT_EQ(save.p, save.end);
}

TEST_F(MapScriptsRun, FloorsMovedByScriptsFor2000TicsGiveTheRecordedDigest)
{
	ASSERT_NE(
		AddArchive("scripts.wad", yrvo::fixtures::WadBuilder().Lump("PROBE", yrvo::acsasm::Assemble(kScripts)).Build()),
		INT16_MAX);
	// Each run: the floors and the variables at every tic.
	auto run = [&](bool saveMidway, yrvo::test::DigestTrace *trace) {
		Restart();
		LoadRooms({RoomSpec{.tag = 1, .ceiling = 256}, RoomSpec{.tag = 2, .ceiling = 256},
			RoomSpec{.tag = 3, .ceiling = 256}, RoomSpec{.tag = 4, .ceiling = 256}});
		yrvo::test::UseMapScriptsLump("PROBE");
		std::vector<int64_t> seen;
		std::vector<mobj_t *> objects;
		for (int tic = 0; tic < 2000; tic++)
		{
			Events(tic);
			if (tic == 400 || tic == 410 || tic == 1100)
				objects.push_back(PlaceObject(objects.size() % 4, 0));
			if (tic == 1600)
				P_RemoveMobj(objects[1]);
			if (saveMidway && tic == 1000)
				SaveAndLoadScripts();
			RunTics(1);
			ACS_Tick();
			if (trace)
				trace->Tic(AddLevel);
			for (std::size_t sector = 0; sector < numsectors; sector++)
				seen.push_back(sectors[sector].floorheight);
			for (uint32_t n = 0; n < 4; n++)
				seen.push_back(yrvo::test::MapScriptVar(n));
		}
		return seen;
	};
	const std::vector<int64_t> straight = run(false, nullptr);
	yrvo::test::DigestTrace trace;
	const std::vector<int64_t> loaded = run(true, &trace);
	EXPECT_TRUE(loaded == straight) << "a save and load midway changes nothing";
	EXPECT_EQ(yrvo::test::MapScriptVar(0), 3) << "three laps";
	EXPECT_EQ(yrvo::test::MapScriptVar(1), 10 * 24 - 10 * 12);
	EXPECT_NE(yrvo::test::MapScriptVar(2), 0) << "random numbers drawn";
	EXPECT_GT(yrvo::test::MapScriptVar(3), 0) << "objects counted";
	EXPECT_EQ(sectors[3].floorheight, 120 * FRACUNIT) << "the named script moved tag 4 up, then halfway down";
	trace.Finish(AddLevel, 0xb107469b7683f833ull);
}

} // namespace unity_acs_map_scripts_digest_test
