// The client commands are registered once per process: registering a name twice is fatal.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/savebuffer.h"
#include "fixtures/level_builder.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "net/p_saveg.h"
#include "playsim/p_user.h"
#include "state/g_state.h"
#include "sdl/i_video.h"
#include "support/engine_states.h"
#include "support/test_world.h"
#include "support/sent_netxcmds.h"

// The game written as a server sends it to a joining machine; empty when it did not fit.
inline std::vector<uint8_t> SaveNetGameBytes()
{
	std::vector<uint8_t> storage(NETSAVEGAMESIZE);
	savebuffer_t save;
	P_SaveBufferFromExisting(&save, storage.data(), storage.size());
	if (!P_SaveNetGame(&save, true))
		return {};
	storage.resize(static_cast<std::size_t>(save.p - save.buffer));
	return storage;
}

// The bytes read into the world as a joining machine reads them (the level reloaded); the printed text lands in
// log.
inline bool LoadNetGameBytes(std::vector<uint8_t> bytes, std::string &log)
{
	savebuffer_t save;
	uint8_t none = 0;
	if (!P_SaveBufferFromExisting(&save, bytes.empty() ? &none : bytes.data(), bytes.size()))
		save = savebuffer_t{&none, &none, &none, 0};
	bool loaded = false;
	log = yrvo::test::Captured([&] { loaded = P_LoadNetGame(&save, true); });
	return loaded;
}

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

// The host's level of map01 with its own player 0 ("Racer0") and a client's player 1 ("Racer1"), both racing, in a
// network game; the chat lines kept in chatlines.
class HostedLevelTest : public RaceArchiveTest
{
protected:
	void SetUp() override
	{
		RaceArchiveTest::SetUp();
		BeforeMap();
		CV_StealthSet(&cv_cheats, "On"); // a local session's "map"
		log = yrvo::test::Captured([] { COM_ImmedExecute("map map01"); });
		yrvo::test::RunNetTic();
		ASSERT_EQ(gamestate, GS_LEVEL) << log;
		for (int32_t slot : {0, 1})
		{
			yrvo::test::JoinPlayer(slot);
			P_SpawnPlayer(slot);
			std::snprintf(player_names[slot], sizeof player_names[slot], "Racer%d", slot);
		}
		netgame = true;
		chatlines.clear();
		savedxcmd_ = netxcmdhooks;
		netxcmdhooks.chat_line = [](const char *text) { chatlines.push_back(text); };
		yrvo::test::ForgetSentNetXCmds();
	}
	void TearDown() override
	{
		netxcmdhooks = savedxcmd_;
		RaceArchiveTest::TearDown();
	}
	// What the test loads before the map starts.
	virtual void BeforeMap() {}

	// A command in the sender's block of the next tic, as the server places a client's; the printed text.
	static std::string Deliver(int32_t sender, netxcmd_t id, std::vector<uint8_t> payload)
	{
		payload.insert(payload.begin(), id);
		yrvo::test::DropQueuedNetXCmds(); // what the host queued before is never run
		return yrvo::test::Captured([&] {
			D_AppendTextcmd(gametic, sender, payload.data(), payload.size());
			D_ExecuteTextcmds(gametic);
			D_FreeTextcmd(gametic); // as a client forgets a tic's commands once it ran: only what they sent is read
			yrvo::test::NextGameTic();
		});
	}
	static std::string Run(const char *line)
	{
		return yrvo::test::Captured([line] { COM_ImmedExecute(line); });
	}
	// The payload of the first queued command of the id (empty: none), whether one is queued, and whether a KICK of
	// the slot is.
	static std::vector<uint8_t> Sent(netxcmd_t id)
	{
		for (const sentnetxcmd_t &sent : yrvo::test::SentNetXCmds())
			if (sent.id == id)
				return sent.payload;
		return {};
	}
	static bool Queued(netxcmd_t id)
	{
		for (const sentnetxcmd_t &sent : yrvo::test::SentNetXCmds())
			if (sent.id == id)
				return true;
		return false;
	}
	static bool Kicked(int32_t slot)
	{
		for (const sentnetxcmd_t &sent : yrvo::test::SentNetXCmds())
			if (sent.id == XD_KICK && !sent.payload.empty() && sent.payload[0] == slot)
				return true;
		return false;
	}

	static inline std::vector<std::string> chatlines;
	netxcmdhooks_t savedxcmd_{};
};
