// The client commands are registered once per process: registering a name twice is fatal.
#pragma once

#include "console/command.h"
#include "console/cvar_table.h"
#include "fixtures/level_builder.h"
#include "net/d_netcmd.h"
#include "sdl/i_video.h"
#include "support/engine_states.h"
#include "support/test_world.h"

inline void RegisterClientCommandsOnce()
{
	static const bool registered = (D_RegisterClientCommands(), true);
	(void)registered;
}

// A one-map Race archive started as start-up adds it, with the client
// commands registered, no renderer and cheats off (again at the end).
class RaceArchiveTest : public TestWorld
{
protected:
	void SetUp() override
	{
		RegisterClientCommandsOnce();
		CV_StealthSet(&cv_cheats, "Off");
		yrvo::test::UseRenderMode(render_none);
		yrvo::fixtures::LevelPk3 level;
		level.headerkeys = "TYPEOFLEVEL = Race\n";
		StartWith(level);
	}

	void TearDown() override
	{
		CV_StealthSet(&cv_cheats, "Off");
		TestWorld::TearDown();
	}
};
