// A map's script module as an add-on's author meets it: the dedicated server
// run with an add-on whose map has a BEHAVIOR lump (and a library in "ACS/"),
// the Setup debug category on, the module loaded with the level; a BEHAVIOR
// lump cut short is reported and the level runs on without scripts; the
// level-start scripts run, and a runaway one is stopped with its report; a
// script changes a flat, raises a floor, waits for it and logs its height.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

#include "acsasm/acsasm.h"
#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_acs_module_program_test
{
using testing::HasSubstr;
using testing::Not;
using yrvo::fixtures::Bytes;

// The add-on: MAP02 with the BEHAVIOR lump, and the library it imports.
Bytes Addon(Bytes behavior)
{
	yrvo::fixtures::LevelPk3 level;
	level.map = "MAP02";
	level.text.Set("sector", 0, "id", "1");
	level.extras = false;
	level.headerkeys = "TYPEOFLEVEL = Race\n";
	level.maplumps.push_back({"BEHAVIOR", std::move(behavior)});
	Bytes pk3 = level.Build();
	return pk3;
}

const char *const kBehavior = "load \"MAPLIB\"\nstring \"hello\"\nscript 1 type 1\n terminate\n";

class ModuleProgram : public ::testing::Test
{
protected:
	ProgramRun Run(const Bytes &behavior, const std::vector<std::string> &extra)
	{
		const std::string addon = home_.file("scripted.pk3");
		yrvo::fixtures::WriteBytes(addon, Addon(behavior));
		const std::string library = home_.file("library.pk3");
		yrvo::fixtures::WriteBytes(library,
			yrvo::fixtures::Pk3Builder()
				.File("ACS/MAPLIB.o", yrvo::acsasm::Assemble("library\nscript 2 type 1\n terminate\n"))
				.Build());
		std::vector<std::string> args = {"-dedicated", "-nolog", "-bindaddr", "127.0.0.1", "-file", addon, library,
			"+cheats", "On", "+wait", "5", "+devmode", "Setup", "+wait", "5", "+map", "MAP02"};
		args.insert(args.end(), extra.begin(), extra.end());
		return run_program({args, home_.path().string(), "", ""});
	}

	TempDir home_;
};

TEST_F(ModuleProgram, TheMapsModuleLoadsWithTheLevel)
{
	const ProgramRun run = Run(yrvo::acsasm::Assemble(kBehavior), {"+wait", "10", "+echo", "answered", "+quit"});
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	EXPECT_THAT(run.output,
		HasSubstr("Attempting to load ACS module from the BEHAVIOR lump of map 'MAP02'...\n"
				  "Successfully found BEHAVIOR lump.\n"
				  "Loading ACS module directly from lump 'MAPLIB'...\n"))
		<< run.output;
	EXPECT_THAT(run.output, Not(HasSubstr("Failed to load ACS module")));
	EXPECT_THAT(run.output, HasSubstr("\nanswered"));
}

TEST_F(ModuleProgram, ABehaviorLumpCutShortIsReportedAndTheLevelRunsOn)
{
	Bytes cut = yrvo::acsasm::Assemble(kBehavior);
	cut.resize(cut.size() / 2);
	const ProgramRun run = Run(cut, {"+wait", "10", "+echo", "answered", "+quit"});
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	const std::size_t failed = run.output.find("Failed to load ACS module 'MAP02': ");
	const std::size_t answered = run.output.find("\nanswered");
	EXPECT_NE(failed, std::string::npos) << run.output;
	EXPECT_NE(answered, std::string::npos) << run.output;
	EXPECT_LT(failed, answered);
	EXPECT_THAT(run.output, Not(HasSubstr("Loading ACS module directly")));
	EXPECT_THAT(run.output, HasSubstr("Map is now \"MAP02"));
}

TEST_F(ModuleProgram, LevelStartScriptsRunAndARunawayIsStoppedWhileTheServerGoesOn)
{
	// One script raises the floors of tag 1 and logs; the other loops without a wait.
	const Bytes behavior = yrvo::acsasm::Assemble("load \"MAPLIB\"\nstring \"MAP02 scripts running\"\n"
												  "script 1 type 1\n lspec5direct 405 1 0 64 8 0\n beginprint\n"
												  " pushnumber 0\n printstring\n endlog\n terminate\n"
												  "script \"Spin\" type 1\nloop:\n goto loop\n");
	const ProgramRun run = Run(behavior, {"+wait", "20", "+echo", "answered", "+quit"});
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	const std::size_t running = run.output.find("\nMAP02 scripts running\n");
	const std::size_t runaway = run.output.find("Terminated runaway script Spin\n");
	const std::size_t answered = run.output.find("\nanswered");
	ASSERT_NE(running, std::string::npos) << run.output;
	ASSERT_NE(runaway, std::string::npos) << run.output;
	ASSERT_NE(answered, std::string::npos) << run.output;
	EXPECT_LT(running, answered);
	EXPECT_LT(runaway, answered);
}

TEST_F(ModuleProgram, AScriptChangesTheMapWaitsForItsFloorAndReadsItsHeight)
{
	const Bytes behavior = yrvo::acsasm::Assemble(
		"load \"MAPLIB\"\nstring \"NEWFLAT\"\nstring \"floor height \"\n"
		"script 1 type 1\n pushnumber 1\n pushnumber 0\n changefloor\n lspec5direct 405 1 0 32 16 0\n"
		" pushnumber 1\n tagwait\n beginprint\n pushnumber 1\n printstring\n"
		" pushnumber 1\n pushnumber 0\n callfunc 2 4\n pushnumber 65536\n divide\n printnumber\n endlog\n"
		" terminate\n");
	// Nobody connects, so the server idles at the round start until the debug category's net command wakes it.
	const ProgramRun run = Run(behavior,
		{"+wait", "35", "+devmode", "GameLogic", "+wait", "60", "+echo", "answered", "+quit"});
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	const std::size_t height = run.output.find("\nfloor height 32\n");
	const std::size_t answered = run.output.find("\nanswered");
	ASSERT_NE(height, std::string::npos) << run.output;
	EXPECT_LT(height, answered);
}

} // namespace unity_acs_module_program_test
