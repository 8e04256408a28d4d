// MAP01 of the base maps with karts and bots racing on scripted commands, for
// the tests that save the race in its middle and read it into a fresh start:
// the world's digest words and where two worlds first differ.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/savebuffer.h"
#include "game/g_game.h"
#include "game/p_setup_level.h"
#include "net/p_saveg.h"
#include "netcmd_test_util.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/player_fixture.h"
#include "support/digest_trace.h"
#include "worlddigest/world_digest.h"
#include "race/k_bot.h"
#include "race/k_bot_ticcmd.h"
#include "state/g_state.h"
#include "world/p_setup.h"

namespace midrace
{
using Bytes = std::vector<uint8_t>;

inline constexpr int32_t kKarts = 4;

// The world's digest words without the sectors each object touches: those
// are the history of its links (an object whose size changed after it was
// linked keeps its old list until it moves), and a loaded object is linked
// afresh where it stands.
inline yrvo::test::TraceFrame WorldWords()
{
	yrvo::test::TraceFrame frame, kept;
	yrvo::test::Digest d(yrvo::test::kDigestBasis, &frame);
	yrvo::digest::AddWorld(d);
	for (std::size_t i = 0; i < frame.values.size(); i++)
		if (std::string_view(frame.fields[i]) != "touching sector")
		{
			kept.fields.push_back(frame.fields[i]);
			kept.values.push_back(frame.values[i]);
		}
	for (yrvo::test::TraceRecord record : frame.records)
	{
		record.first -= static_cast<std::size_t>(
			std::count_if(frame.fields.begin(), frame.fields.begin() + static_cast<std::ptrdiff_t>(record.first),
				[](std::string_view f) { return f == "touching sector"; }));
		kept.records.push_back(record);
	}
	return kept;
}

// The first word two worlds differ in, with its record; empty when equal.
inline std::string FirstDifference(const yrvo::test::TraceFrame &a, const yrvo::test::TraceFrame &b)
{
	const std::size_t n = std::min(a.values.size(), b.values.size());
	for (std::size_t i = 0; i < n; i++)
		if ((a.values[i] != b.values[i] || a.fields[i] != b.fields[i]) && std::string(a.fields[i]) != "touching sector")
		{
			std::string record;
			for (const yrvo::test::TraceRecord &r : a.records)
				if (r.first <= i)
					record = std::string(r.kind) + " " + std::to_string(r.index) + " (type " +
						std::to_string(a.values[r.first + 2]) + ", then " + std::to_string(b.values[r.first + 2]) +
						"; references " + std::to_string(a.values[r.first + 1]) + ", then " +
						std::to_string(b.values[r.first + 1]) + ")";
			return record + " " + std::string(a.fields[i]) + ": " + std::to_string(a.values[i]) + " then " +
				std::to_string(b.values[i]);
		}
	return a.values.size() == b.values.size() ? std::string() : "one world has more words";
}

// MAP01 of the base maps with two karts and two bots on the grid.
class MidRace : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		RegisterClientCommandsOnce();
		yrvo::test::UseRenderMode(render_none);
		LoadArchives();
		if (HasFatalFailure())
			return;
		StartLevel();
	}

	// The archives that hold the level.
	virtual void LoadArchives() { ASSERT_TRUE(LoadBaseArchive("maps")) << log; }
	// What a machine sets up before each start of the level (the fresh start's too).
	virtual void BeforeLevel() {}

	void StartLevel()
	{
		BeforeLevel();
		for (int32_t i = 0; i < kKarts; i++)
		{
			yrvo::test::JoinPlayer(i);
			if (i >= 2)
			{
				players[i].bot = true;
				players[i].botstate.difficulty = 5 + i;
			}
		}
		P_InitMapData();
		bool loaded = false;
		log = yrvo::test::Captured([&] { loaded = P_LoadLevel(false, false); });
		ASSERT_TRUE(loaded) << log;
		G_SetGamestate(GS_LEVEL);
		for (int32_t i = 0; i < kKarts; i++)
			if (!players[i].mo)
			{
				P_SpawnPlayer(i);
				P_MovePlayerToSpawn(i, playerstarts[i]);
			}
		for (int32_t i = 0; i < kKarts; i++)
			players[i].kartspeed = players[i].kartweight = static_cast<uint8_t>(3 + i);
	}

	// The level start the joining machine makes before it reads the save.
	void FreshStart()
	{
		Restart();
		StartLevel();
	}

	// The karts drive a fixed pattern, holding also the buttons given.
	static void RunTics(int32_t count, uint16_t alsoheld = 0)
	{
		for (int32_t t = 0; t < count; t++)
		{
			for (int32_t i = 0; i < kKarts; i++)
			{
				player_t &p = players[i];
				p.oldcmd = p.cmd;
				p.cmd = ticcmd_t{};
				if (p.bot)
					K_BuildBotTiccmd(&p, &p.cmd);
				else
				{
					p.cmd.buttons = static_cast<uint16_t>(BT_ACCELERATE | (t % 90 > 60 ? BT_DRIFT : 0) | alsoheld);
					p.cmd.forwardmove = 50;
					p.cmd.turning = static_cast<int16_t>(t % 90 > 45 ? 400 : -200);
				}
				p.cmd.flags = TCF_ARRIVED;
			}
			P_Ticker(true);
		}
	}

	static Bytes Save() { return SaveNetGameBytes(); }

	bool Load(Bytes bytes) { return LoadNetGameBytes(std::move(bytes), log); }
};

} // namespace midrace
