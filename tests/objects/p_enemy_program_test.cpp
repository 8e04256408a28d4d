// The general actions as an add-on's author meets them: the dedicated server
// run with the fixture add-on, whose probe passes bad arguments to its actions
// every tic beside the add-on's other objects, the game-logic debug category
// on; each complaint is in the log, the level goes on for its tics and the
// server quits cleanly.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/actions_addon.h"
#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "net/net_program.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_objects_p_enemy_program_test
{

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
	// The probe, the shrinker, then one of each other object of the add-on, in two rows across the room.
	for (int i = 0; i < 8; i++)
		level.text.Block("thing",
			{{"type", std::to_string(4000 + i)}, {"x", std::to_string(20 + 28 * (i % 4))}, {"y", i < 4 ? "32" : "96"}});
	const std::string map = home.file("probe_map.pk3");
	yrvo::fixtures::WriteBytes(map, level.Build());
	const std::string definitions = home.file("actions.pk3");
	yrvo::fixtures::WriteBytes(definitions, yrvo::fixtures::ActionsAddOnPk3());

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
			"A_CheckThingCount: object type 0 is outside the type table\n",
			"A_LavafallLava: a scale below 1 gives no period\n", "\nanswered"})
		if (run.output.find(line) == std::string::npos)
			missing += std::string("missing: ") + line + "\n";
	EXPECT_EQ(missing, "") << WithoutActionLines(run.output);
	EXPECT_GE(Count(run.output, "A_ModuloToState: divisor 0 counts nothing\n"), 350)
		<< "the probe's chain runs once a tic";
}

} // namespace unity_objects_p_enemy_program_test
