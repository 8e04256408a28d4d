// The general actions as an add-on's author meets them: the dedicated server
// run with a definition file whose object passes bad arguments to its
// actions every tic, the game-logic debug category on; each complaint is in
// the log, the level goes on and the server quits cleanly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_objects_p_enemy_program_test
{
using testing::HasSubstr;

// One object (editor number 4000) that walks through its bad arguments every tic.
const char *const kDefinitions = "FREESLOT\nMT_PROBE\nS_PROBE_WAIT\nS_PROBE_MODULO\nS_PROBE_FIND\nS_PROBE_DUAL\n"
								 "S_PROBE_HEIGHT\nS_PROBE_JUMP\nS_PROBE_TYPE\n\n"
								 "THING MT_PROBE\nDOOMEDNUM = 4000\nSPAWNSTATE = S_PROBE_WAIT\nSPAWNHEALTH = 1\n"
								 "RADIUS = 16*FRACUNIT\nHEIGHT = 32*FRACUNIT\nFLAGS = MF_NOGRAVITY\n\n"
								 "FRAME S_PROBE_WAIT\nDURATION = 1\nNEXT = S_PROBE_MODULO\n\n"
								 "FRAME S_PROBE_MODULO\nACTION = A_ModuloToState\nVAR1 = 0\nVAR2 = S_PROBE_WAIT\n"
								 "DURATION = 0\nNEXT = S_PROBE_FIND\n\n"
								 "FRAME S_PROBE_FIND\nACTION = A_FindTarget\nVAR1 = 1710\nDURATION = 0\n"
								 "NEXT = S_PROBE_DUAL\n\n"
								 "FRAME S_PROBE_DUAL\nACTION = A_DualAction\nVAR1 = S_PROBE_DUAL\nVAR2 = S_PROBE_DUAL\n"
								 "DURATION = 0\nNEXT = S_PROBE_HEIGHT\n\n"
								 "FRAME S_PROBE_HEIGHT\nACTION = A_ChangeHeight\nVAR1 = -64*FRACUNIT\nVAR2 = 1\n"
								 "DURATION = 0\nNEXT = S_PROBE_JUMP\n\n"
								 "FRAME S_PROBE_JUMP\nACTION = A_CheckHealth\nVAR1 = 5\nVAR2 = 99999\nDURATION = 0\n"
								 "NEXT = S_PROBE_TYPE\n\n"
								 "FRAME S_PROBE_TYPE\nACTION = A_SpawnObjectRelative\nVAR1 = 0\nVAR2 = 65535\n"
								 "DURATION = 0\nNEXT = S_PROBE_WAIT\n";

TEST(ActionsProgram, BadArgumentsOfAnAddOnsObjectOnlyReachTheDebugLines)
{
	TempDir home;
	yrvo::fixtures::LevelPk3 level;
	level.map = "MAP02";
	level.headerkeys = "TYPEOFLEVEL = Race\n";
	level.text.Block("thing", {{"type", "4000"}, {"x", "64"}, {"y", "64"}});
	const std::string map = home.file("probe_map.pk3");
	yrvo::fixtures::WriteBytes(map, level.Build());
	const std::string definitions = home.file("probe.pk3");
	yrvo::fixtures::WriteBytes(definitions, yrvo::fixtures::Pk3Builder().File("VDL/probe.txt", kDefinitions).Build());

	const ProgramRun run = run_program(
		{{"-dedicated", "-nolog", "-bindaddr", "127.0.0.1", "-file", map, definitions, "+cheats", "On", "+wait", "5",
			 "+devmode", "GameLogic", "+wait", "5", "+map", "MAP02", "+wait", "350", "+echo", "answered", "+quit"},
			home.path().string(), "", ""});
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	for (const char *line :
		{"A_ModuloToState: divisor 0 counts nothing\n", "A_FindTarget: object type 1710 is outside the type table\n",
			"A_DualAction: actions nest deeper than 30 or more than 1024 times\n", "A_ChangeHeight: height -",
			"A_CheckHealth: state 99999 is outside the state table\n",
			"A_SpawnObjectRelative: object type 65535 is outside the type table\n", "\nanswered"})
		EXPECT_THAT(run.output, HasSubstr(line)) << run.output;
}

} // namespace unity_objects_p_enemy_program_test
