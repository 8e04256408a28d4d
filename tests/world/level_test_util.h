// Helpers for tests of added files and the level start: level archives made
// by the fixture builder, added while the game runs, in the level state with
// the renderer off.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "audio/music.h"
#include "core/calltrace.h"
#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "map_test_util.h"
#include "info/info_gametypes.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "resources/r_textures.h"
#include "resources/vdl_test_util.h"
#include "resources/w_wad.h"
#include "sdl/i_video.h"
#include "support/test_world.h"
#include "world/p_setup.h"
#include "support/engine_states.h"

namespace level_test
{
using yrvo::fixtures::Bytes;
using yrvo::fixtures::LevelPk3;
using yrvo::fixtures::Pk3Builder;
using yrvo::fixtures::StaffGhost;
using yrvo::fixtures::ToBytes;
using yrvo::fixtures::WadBuilder;

class LevelTest : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		EnterLevelState();
	}
	// A fresh world inside one test.
	void Reset()
	{
		yrvo::test::ResetEngine();
		EnterLevelState();
	}
	static void EnterLevelState()
	{
		G_SetGamestate(GS_LEVEL);
		gametyperules = gametypes[0]->rules;
		rendermode = render_none;
	}
	void TearDown() override
	{
		CallTrace_Stop();
		TestWorld::TearDown();
	}

	// Runs calls with the console output kept in log.
	template <typename F>
	auto Logged(F &&calls)
	{
		testing::internal::CaptureStderr();
		struct Restore
		{
			std::string *log;
			~Restore() { *log = testing::internal::GetCapturedStderr(); }
		} restore{&log};
		return calls();
	}
};

} // namespace level_test
