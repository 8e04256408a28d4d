// The general actions as an add-on's author meets them: the dedicated server
// run with a definition file whose object passes bad arguments to its
// actions every tic, the game-logic debug category on; each complaint is in
// the log, the level goes on for its tics and the server quits cleanly.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "net/net_program.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_objects_p_enemy_program_test
{

// One object (editor number 4000) that walks through its bad arguments every
// tic, and one (4001) that waits three seconds, shrinks below a whole unit and goes on to the
// built-in state of a shooting lava fall, whose action then finds no period.
const char *const kDefinitions = "FREESLOT\nMT_PROBE\nMT_SHRINKER\nS_PROBE_WAIT\nS_PROBE_MODULO\nS_PROBE_FIND\n"
								 "S_PROBE_DUAL\nS_PROBE_HEIGHT\nS_PROBE_JUMP\nS_PROBE_TYPE\nS_SHRINK_WAIT\nS_SHRINK\n\n"
								 "THING MT_SHRINKER\nDOOMEDNUM = 4001\nSPAWNSTATE = S_SHRINK_WAIT\nSPAWNHEALTH = 1\n"
								 "RADIUS = 16*FRACUNIT\nHEIGHT = 32*FRACUNIT\nFLAGS = MF_NOGRAVITY\n\n"
								 "FRAME S_SHRINK_WAIT\nDURATION = 105\nNEXT = S_SHRINK\n\n"
								 "FRAME S_SHRINK\nACTION = A_SetScale\nVAR1 = 32768\nVAR2 = 0\nDURATION = 0\n"
								 "NEXT = S_LAVAFALL_SHOOT\n\n"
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

// The program's output without the actions' own lines (thousands a tic).
std::string WithoutActionLines(const std::string &text)
{
	std::string kept;
	for (std::size_t at = 0; at < text.size();)
	{
		const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
		if (text.compare(at, 2, "A_") != 0)
			kept.append(text, at, end - at);
		at = end;
	}
	return kept;
}

int Count(const std::string &text, const std::string &line)
{
	int n = 0;
	for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
		n++;
	return n;
}

// The level starts with nobody connected, so the server idles at once; the
// game-logic category's net command wakes it, and it runs the ten seconds a
// server without nodes keeps going before it idles again, then wakes once
// more for the last three seconds.
TEST(ActionsProgram, BadArgumentsOfAnAddOnsObjectOnlyReachTheDebugLines)
{
	TempDir home;
	yrvo::fixtures::LevelPk3 level;
	level.map = "MAP02";
	level.headerkeys = "TYPEOFLEVEL = Race\n";
	level.text.Block("thing", {{"type", "4000"}, {"x", "64"}, {"y", "64"}});
	level.text.Block("thing", {{"type", "4001"}, {"x", "128"}, {"y", "64"}});
	const std::string map = home.file("probe_map.pk3");
	yrvo::fixtures::WriteBytes(map, level.Build());
	const std::string definitions = home.file("probe.pk3");
	yrvo::fixtures::WriteBytes(definitions, yrvo::fixtures::Pk3Builder().File("VDL/probe.txt", kDefinitions).Build());

	const ProgramRun run = run_program(
		{Offline({"-dedicated", "-nolog", "-bindaddr", "127.0.0.1", "-file", map, definitions, "+cheats", "On", "+wait",
			 "10", "+map", "MAP02", "+wait", "35", "+devmode", "GameLogic", "+wait", "420", "+devmode", "GameLogic",
			 "+wait", "105", "+echo", "answered", "+quit"}),
			home.path().string(), "", ""});
	ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << WithoutActionLines(run.output);
	std::string missing;
	for (const char *line :
		{"DEDICATED: No nodes at round start, idling...\n", "DEDICATED: Awakening from idle (Netxcmd detected...)\n",
			"DEDICATED: No nodes for 10 seconds, idling...\n", "A_ModuloToState: divisor 0 counts nothing\n",
			"A_FindTarget: object type 1710 is outside the type table\n",
			"A_DualAction: actions nest deeper than 30 or more than 1024 times\n", "A_ChangeHeight: height -",
			"A_CheckHealth: state 99999 is outside the state table\n",
			"A_SpawnObjectRelative: object type 65535 is outside the type table\n",
			"A_LavafallLava: a scale below 1 gives no period\n", "\nanswered"})
		if (run.output.find(line) == std::string::npos)
			missing += std::string("missing: ") + line + "\n";
	EXPECT_EQ(missing, "") << WithoutActionLines(run.output);
	EXPECT_GE(Count(run.output, "A_ModuloToState: divisor 0 counts nothing\n"), 350)
		<< "the probe's chain runs once a tic";
}

} // namespace unity_objects_p_enemy_program_test
