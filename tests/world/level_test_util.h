// Helpers for tests of added files and the level start: level archives made
// by the fixture builder, added while the game runs, and every table they
// touch put back afterwards.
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
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "resources/r_textures.h"
#include "resources/vdl_test_util.h"
#include "resources/w_wad.h"
#include "sdl/i_video.h"
#include "temp_dir.hpp"
#include "world/p_setup.h"

namespace level_test
{
using yrvo::fixtures::Bytes;
using yrvo::fixtures::Pk3Builder;
using yrvo::fixtures::ToBytes;
using yrvo::fixtures::LevelPk3;
using yrvo::fixtures::StaffGhost;
using yrvo::fixtures::WadBuilder;

class LevelTest : public ::testing::Test
{
protected:
	void SetUp() override { Reset(); }
	void TearDown() override
	{
		CallTrace_Stop();
		R_FreeTextures(); // the level archives' flats joined the table
		R_ReindexTextures();
		W_Shutdown();
		Reset();
	}

	void Reset()
	{
		vdl_test::ResetDefinitionState();
		ResetLevel();
		Music_Reset();
		partadd_stage = -1;
		partadd_important = false;
		partadd_earliestfile = UINT16_MAX;
		refreshdirmenu = 0;
		gamedata = nullptr;
		gamemap = 1;
		gamestate = GS_LEVEL;
		gametype = 0;
		gametyperules = gametypes[0]->rules;
		modeattacking = 0;
		multiplayer = netgame = false;
		server = true;
		encoremode = prevencoremode = false;
		demo = {};
		levelloading = false;
		mapmusrng = 0;
		g_reloadingMap = false;
		rendermode = render_none;
		netxcmd_sent.clear();
		for (auto *&start : playerstarts)
			start = nullptr;
		for (player_t &player : players)
			player = {};
	}

	// Writes an archive into the scratch folder; its path.
	std::string Write(const std::string &name, const Bytes &bytes)
	{
		const std::string path = dir_.file(name);
		yrvo::fixtures::WriteBytes(path, bytes);
		return path;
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

	// Adds a level archive the way start-up does: the file, then the map scan.
	void StartWith(const LevelPk3 &level, const std::string &name = "level.pk3")
	{
		const std::string path = Write(name, level.Build());
		Logged([&] {
			W_InitFile(path.c_str(), true, true);
			P_InitMapData();
			return 0;
		});
		basenummapheaders = nummapheaders;
	}

	std::string log;
	TempDir dir_;
};

} // namespace level_test
