// Commands of a running network game: the round queue, the map vote, scheduled and automated host commands, cheats
// and "give", party invitations across machines, and add-ons loaded by every machine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/md5.h"
#include "fixtures/archive_builder.h"
#include "game/g_game.h"
#include "game/g_party.h"
#include "info/info_gametypes.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netcmd_cheat.h"
#include "net/d_netcmd_game.h"
#include "net/d_netxcmd.h"
#include "net/netcmd_test_util.h"
#include "net/scoped_search_folders.h"
#include "playsim/d_player.h"
#include "race/k_vote.h"
#include "resources/p_mapheader.h"
#include "resources/w_wad.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "support/sent_netxcmds.h"

namespace unity_net_game_commands_test
{

namespace
{
using testing::HasSubstr;
using testing::Not;
using yrvo::test::Scoped;
using Bytes = std::vector<uint8_t>;

// The host's level (see HostedLevelTest) with player 1 on another machine, node 1, its own console.
class GameCommands : public HostedLevelTest
{
protected:
	// The base class sets up first, and this fixture then changes the tables and hooks it leaves.
	// Player 1 gets node 1 and console 1 before its party is destroyed and built again, so that
	// the rebuilt party belongs to a player on another machine.
	void SetUp() override
	{
		HostedLevelTest::SetUp();
		nodeingame[1] = true;
		playernode[1] = 1;
		playerconsole[1] = 1;
		G_DestroyParty(1);
		G_BuildLocalSplitscreenParty(1);
		// The copy has to be taken before the next statement replaces the chat hook, or TearDown
		// would put the test's own hook back.
		savedgamecmd_ = gamecmd_hooks;
		// The hook is a plain function pointer, so the lambda can capture nothing and has to push
		// into a variable that is not a member of this fixture object.
		gamecmd_hooks.chat_sound_line = [](const char *text) { chatlines.push_back(text); };
		netxcmdhooks.can_change_rules = [](bool) { return true; }; // a hosted race, not a Grand Prix
	}
	// Undoes SetUp in reverse: the hooks go back first, then the base class cleans up.
	void TearDown() override
	{
		gamecmd_hooks = savedgamecmd_;
		HostedLevelTest::TearDown();
	}
	gamecmd_hooks_t savedgamecmd_{};
	// This process as player 1's machine: a client whose console player is 1.
	static void BecomeClient()
	{
		// Nothing here restores the host role. A test that goes on as the host afterwards has to
		// set these three values back itself, as RunvdlRunsADefinitionFileEverywhere does.
		server = false;
		consoleplayer = 1;
		g_localplayers[0] = 1;
	}
	// Low byte first, the order the commands use for 16-bit fields: 999 (0x03E7) becomes E7 03,
	// and 0xFFFF becomes FF FF.
	static Bytes U16(uint16_t value) { return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)}; }
	// Joins the fields of a command into one payload. A part written {3} is a block holding the
	// single byte 3, not three bytes, because the vector's list constructor is chosen; so {1},
	// U16(race), U16(0) makes five bytes.
	static Bytes Cat(std::initializer_list<Bytes> parts)
	{
		Bytes all;
		for (const Bytes &part : parts)
			all.insert(all.end(), part.begin(), part.end());
		return all;
	}
	// The text followed by its 0 byte. An empty text is therefore one byte long and not an empty
	// block, which is what the removal of an automate command relies on.
	static Bytes Text(const std::string &text)
	{
		Bytes bytes(text.begin(), text.end());
		bytes.push_back(0);
		return bytes;
	}
	// Runs what waits in the command buffer and returns what it printed. Schedule_Run and
	// Automate_Run put their commands into that buffer, so a test sees the effect of a task or an
	// event only after calling this.
	static std::string RunQueued()
	{
		return yrvo::test::Captured([] { COM_BufExecute(); });
	}
};

// The round queue ---------------------------------------------------------------------------------------------------

// The host queues rounds at once and tells the others; a non-admin client is refused, an admin client asks the host.
TEST_F(GameCommands, QueuemapByHostAdminAndClient)
{
	const uint16_t race = static_cast<uint16_t>(gametype);
	for (int32_t i = 0; i < 3; i++)
		log = Run("queuemap map01");
	// The size is checked before any tic has run, which shows that the host adds its rounds when
	// the command is typed and not when its own network command comes back.
	EXPECT_EQ(roundqueue.size, 3);
	ASSERT_EQ(Sent(XD_MAPQUEUE), Cat({{0}, U16(race), {0}})) << log;
	EXPECT_EQ(yrvo::test::SentNetXCmds().back().payload, Cat({{0}, U16(race), {2}})) << "the third went into entry 2";
	for (int32_t i = 0; i < 3; i++)
		EXPECT_EQ(roundqueue.entries[i].mapnum, 0);
	log = yrvo::test::RunNetTic();
	EXPECT_THAT(log, HasSubstr("queuemap: A map was added to the round queue (pos. 3)"));
	EXPECT_EQ(roundqueue.size, 3) << "the host's own MAPQUEUE does not add again";

	log = Run("queuemap nowhere");
	EXPECT_THAT(log, HasSubstr("Could not find any map described as 'nowhere'."));

	BecomeClient();
	// The host's three commands are dropped here, so that the emptiness check below speaks of the
	// client's attempt alone.
	yrvo::test::ForgetSentNetXCmds();
	log = Run("queuemap map01");
	EXPECT_THAT(log, HasSubstr("Only the server or a remote admin can use this."));
	EXPECT_TRUE(yrvo::test::SentNetXCmds().empty());
	SetAdminPlayer(1);
	log = Run("queuemap map01 -e");
	// A request carries the encore byte, the gametype and the map's index, five bytes. The host's
	// XD_MAPQUEUE is four bytes long and ends in the entry's position instead of a map.
	EXPECT_EQ(Sent(XD_REQMAPQUEUE), Cat({{1}, U16(race), U16(0)})) << "encore flipped, map index 0: " << log;
}

TEST_F(GameCommands, QueuemapClearAndGametypeChecks)
{
	log = Run("queuemap -clear");
	EXPECT_THAT(log, HasSubstr("Round queue is already empty!"));
	EXPECT_FALSE(Queued(XD_MAPQUEUE));
	log = Run("queuemap map01 -g battle");
	EXPECT_THAT(log, HasSubstr("doesn't support Battle mode!\n(Use -force to override)"));
	EXPECT_EQ(roundqueue.size, 0);
	log = Run("queuemap map01 -g battle -force");
	ASSERT_EQ(roundqueue.size, 1) << log;
	EXPECT_EQ(roundqueue.entries[0].gametype, G_GetGametypeByName("Battle"));
	log = Run("queuemap -clear");
	EXPECT_EQ(roundqueue.size, 0);
	// In the gametype field 0xFFFF stands for clearing the queue, and the last byte then holds the
	// old size, here 1, instead of an entry number.
	EXPECT_EQ(yrvo::test::SentNetXCmds().back().payload, Cat({{0}, U16(0xFFFF), {1}})) << "the size before clearing";
}

// The host applies an admin's request; anybody else's costs a kick. A client mirrors what the host sends, filling
// entries it missed with cleared ones.
TEST_F(GameCommands, QueueReceiversCheckSendersAndBounds)
{
	const uint16_t race = static_cast<uint16_t>(gametype);
	log = Deliver(1, XD_REQMAPQUEUE, Cat({{0}, U16(race), U16(0)}));
	EXPECT_THAT(log, HasSubstr("Illegal request map queue command received from Racer1"));
	EXPECT_TRUE(Kicked(1));
	EXPECT_EQ(roundqueue.size, 0);

	yrvo::test::ForgetSentNetXCmds();
	SetAdminPlayer(1);
	// The sender is an admin by now, so only the contents can be at fault: the first request has a
	// good gametype with map 999, the second has map 0 with gametype 77.
	for (const Bytes &bad : {Cat({{0}, U16(race), U16(999)}), Cat({{0}, U16(77), U16(0)})})
	{
		log = Deliver(1, XD_REQMAPQUEUE, bad);
		EXPECT_THAT(log, HasSubstr("asked for a map or gametype this server does not have"));
	}
	EXPECT_EQ(roundqueue.size, 0);
	log = Deliver(1, XD_REQMAPQUEUE, Cat({{1}, U16(race), U16(0)}));
	ASSERT_EQ(roundqueue.size, 1) << log;
	EXPECT_EQ(roundqueue.entries[0].encore, 1);
	EXPECT_EQ(Sent(XD_MAPQUEUE), Cat({{1}, U16(race), {0}}));

	// Player 1 is still an admin here. That lets it request a round, but not send the host's own
	// command.
	log = Deliver(1, XD_MAPQUEUE, Cat({{0}, U16(race), {0}}));
	EXPECT_THAT(log, HasSubstr("Illegal map queue command received from Racer1"));

	BecomeClient();
	D_ClearAdminPlayers();
	// Map 5 marks the entry already present. The queue has one entry and the command names entry
	// 3, so the size must become 4 with entries 1 and 2 filled in, while entry 0 keeps its 5.
	roundqueue.entries[0].mapnum = 5;
	log = Deliver(0, XD_MAPQUEUE, Cat({{1}, U16(race), {3}}));
	ASSERT_EQ(roundqueue.size, 4);
	EXPECT_EQ(roundqueue.entries[0].mapnum, 5) << "entries it had stay";
	EXPECT_EQ(roundqueue.entries[3].gametype, race);
	EXPECT_EQ(roundqueue.entries[3].encore, 1);
	EXPECT_EQ(log, "") << "no local admin: no confirmation";
	log = Deliver(0, XD_MAPQUEUE, Cat({{0}, U16(race), {10}}));
	EXPECT_THAT(log, HasSubstr("queuemap: Unable to add map beyond 4"));
	log = Deliver(0, XD_MAPQUEUE, Cat({{0}, U16(0xFFFF), {4}}));
	EXPECT_EQ(roundqueue.size, 0);
}

// The map vote ----------------------------------------------------------------------------------------------------

// The host's set-up offers four levels; every machine opens the vote on them, ballots are checked for their machine,
// and the pick is among the ballots cast.
TEST_F(GameCommands, AVoteIsSetUpCastAndPicked)
{
	D_SetupVote(gametype);
	const Bytes setup = Sent(XD_SETUPVOTE);
	// Two bytes of gametype, one encore byte, one byte for flipping the fourth level, and four
	// maps of two bytes each: 2 + 1 + 1 + 8 = 12.
	ASSERT_EQ(setup.size(), 12u);
	log = yrvo::test::RunNetTic();
	EXPECT_EQ(gamestate, GS_VOTING) << log;
	EXPECT_TRUE(g_vote.loaded) << "the vote screen opened";
	for (const votelevel_t &level : g_voteLevels)
		EXPECT_EQ(level.map, 0) << "the one map there is";

	// The set-up commands are forgotten so that the pick can be read by itself. With no ballot
	// cast its first byte is 0xFF instead of a voter.
	yrvo::test::ForgetSentNetXCmds();
	D_PickVote();
	EXPECT_EQ(Sent(XD_PICKVOTE), (Bytes{0xFF, 0})) << "nobody voted";

	// A ballot is the voter's slot and then the level. This one is player 1 voting for level 2
	// from its own machine; the next names player 0 from the same machine and costs a kick.
	log = Deliver(1, XD_MODIFYVOTE, {1, 2});
	EXPECT_EQ(g_votes[1], 2) << log;
	log = Deliver(1, XD_MODIFYVOTE, {0, 1});
	EXPECT_THAT(log, HasSubstr("Illegal modify vote command received from Racer1"));
	EXPECT_TRUE(Kicked(1));
	EXPECT_EQ(g_votes[0], VOTE_NOT_PICKED);
	log = Deliver(0, XD_MODIFYVOTE, {7, 1});
	EXPECT_EQ(g_votes[7], VOTE_NOT_PICKED) << "an empty slot plays on no machine";
	// Slot 255 in this command means the extra ballot, stored at VOTE_SPECIAL. Sent by player 1 it
	// changes nothing; the same bytes from the host are taken.
	log = Deliver(1, XD_MODIFYVOTE, {255, 3});
	EXPECT_EQ(g_votes[VOTE_SPECIAL], VOTE_NOT_PICKED) << "only the server casts the extra ballot";
	log = Deliver(0, XD_MODIFYVOTE, {255, 3});
	EXPECT_EQ(g_votes[VOTE_SPECIAL], 3);

	yrvo::test::ForgetSentNetXCmds();
	D_PickVote();
	const Bytes pick = Sent(XD_PICKVOTE);
	ASSERT_EQ(pick.size(), 2u);
	// Two ballots stand: player 1 for level 2 and the extra one for level 3. Either may be drawn,
	// so the test takes both pairs. The pick names the extra ballot's voter as 16, not as the 255
	// it was cast with.
	EXPECT_TRUE((pick == Bytes{1, 2}) || (pick == Bytes{16, 3})) << int(pick[0]);
	log = Deliver(0, XD_PICKVOTE, pick);
	EXPECT_EQ(g_pickedVote, pick[0]);
	EXPECT_EQ(g_vote.pickedLevel, pick[1]);
}

// Encore is offered only when the gametype in force before the vote has the encore rule: the first three levels as
// the offer says, the fourth flipped when asked.
TEST_F(GameCommands, EncoreLevelsFollowTheRuleInForce)
{
	const int16_t race = 0, battle = 1;
	struct
	{
		int16_t before;
		uint8_t encore, other;
		// With encore 1 and other 1 the first three levels are encore and the fourth is flipped to
		// 0; with encore 0 and other 1 only the fourth is. Starting from battle the same offer
		// gives four zeros.
		int16_t expected[VOTE_NUM_LEVELS];
	} cases[] = {
		{race, 1, 0, {1, 1, 1, 1}},
		{race, 1, 1, {1, 1, 1, 0}},
		{race, 0, 1, {0, 0, 0, 1}},
		{battle, 1, 1, {0, 0, 0, 0}},
	};
	for (const auto &c : cases)
	{
		// The gametype has to be set anew for each case, and before the delivery: receiving the
		// set-up changes it to the vote's own, race, so the battle case would otherwise start from
		// race.
		G_SetGametype(c.before);
		Deliver(0, XD_SETUPVOTE,
			Cat({U16(static_cast<uint16_t>(race)), {c.encore, c.other}, U16(0), U16(0), U16(0), U16(0)}));
		for (int32_t i = 0; i < VOTE_NUM_LEVELS; i++)
			EXPECT_EQ(g_voteLevels[i].encore, c.expected[i]) << c.before << int(c.encore) << int(c.other) << i;
		EXPECT_EQ(gametype, race) << "the vote's gametype is set";
	}
}

// One bad field is enough to refuse the whole set-up, and the game stays in its level. The map
// field is read as signed, so the bytes of 0xFFFF are reported as map ID -1.
TEST_F(GameCommands, ABadVoteSetupIsRefusedEverywhere)
{
	const uint16_t race = static_cast<uint16_t>(gametype);
	const Bytes good = Cat({U16(race), {0, 0}, U16(0), U16(0), U16(0), U16(0)});
	struct
	{
		const char *what;
		Bytes payload;
		const char *message;
	} cases[] = {
		{"gametype", Cat({U16(77), {0, 0}, U16(0), U16(0), U16(0), U16(0)}), "Vote setup with bad gametype 77"},
		{"map -1", Cat({U16(race), {0, 0}, U16(0), U16(0xFFFF), U16(0), U16(0)}), "Vote setup with bad map ID -1"},
		{"no header", Cat({U16(race), {0, 0}, U16(0), U16(0), U16(500), U16(0)}), "Vote setup with bad map ID 500"},
	};
	SetAdminPlayer(1); // a remote admin's bad vote must not end the server
	for (const auto &c : cases)
	{
		log = Deliver(1, XD_SETUPVOTE, c.payload);
		EXPECT_THAT(log, HasSubstr(c.message)) << c.what;
		EXPECT_EQ(gamestate, GS_LEVEL) << c.what;
	}
	D_ClearAdminPlayers();
	// The contents are good this time and the admin right is gone, so the refusal can come only
	// from the check of the sender.
	log = Deliver(1, XD_SETUPVOTE, good);
	EXPECT_THAT(log, HasSubstr("Illegal vote setup received from Racer1"));
	EXPECT_EQ(gamestate, GS_LEVEL);
}

// Scheduled tasks and automation ----------------------------------------------------------------------------------

// A task of 10 s runs on the host every tenth call; "schedule_list" shows what is left; "schedule" off stops the
// timers and puts each countdown back to its interval.
TEST_F(GameCommands, ATaskRunsEveryTenSeconds)
{
	log = Run("schedule_add 10 \"echo tick\"");
	// The task travels as a network command, so it is counted after the tic that runs it and not
	// straight after the typed command.
	log = yrvo::test::RunNetTic();
	EXPECT_THAT(log, HasSubstr("OK! Running \"echo tick\" every 10 seconds."));
	ASSERT_EQ(Schedule_Count(), 1u);
	std::string ran;
	// One Schedule_Run stands for one second. Its output is empty except when the task comes due,
	// so the seconds collected are 10 and 20.
	for (int32_t second = 1; second <= 20; second++)
	{
		log = yrvo::test::Captured([] { Schedule_Run(); });
		if (!log.empty())
			ran += std::to_string(second) + " ";
		// Empties the command buffer every second, so that the queued echo neither piles up nor
		// appears in a later capture.
		RunQueued();
		// Four calls have counted the timer from 10 down to 10 - 4 = 6.
		if (second == 4)
		{
			EXPECT_THAT(Run("schedule_list"), HasSubstr("In 6 seconds: echo tick"));
		}
	}
	EXPECT_EQ(ran, "10 20 ");
	{
		// The run at second 20 left the timer at 10. With the value at 0, Schedule_Run does not
		// count it down. The scope's end restores the setting before the next four calls bring the
		// timer to 6.
		const Scoped<int32_t> off(cv_schedule.value, 0);
		Schedule_Run();
		EXPECT_EQ(Schedule_Task(0)->timer, 10);
	}
	for (int32_t second = 1; second <= 4; second++)
		Schedule_Run();
	EXPECT_EQ(Schedule_Task(0)->timer, 6);
	// Here the setting changes through its command, which takes effect in the following tic. That
	// change is what puts the timer from 6 back to 10.
	Run("schedule Off");
	yrvo::test::RunNetTic();
	EXPECT_EQ(cv_schedule.value, 0);
	EXPECT_EQ(Schedule_Task(0)->timer, 10) << "switched off, the countdown starts afresh";
	Run("schedule On");
	yrvo::test::RunNetTic();
	log = Run("schedule_clear");
	yrvo::test::RunNetTic();
	EXPECT_EQ(Schedule_Count(), 0u);
	EXPECT_THAT(Run("schedule_list"), HasSubstr("No tasks are scheduled."));
}

// A remote admin's task or automation may only run what a remote admin may type; the host's may run anything.
TEST_F(GameCommands, ARemoteAdminsTaskRunsOnlyWhatAnAdminMay)
{
	SetAdminPlayer(1);
	struct
	{
		const char *command;
		bool allowed;
	} cases[] = {
		{"password lantern", false},
		{"promote 1", false},
		{"quit", false},
		{"saveconfig x.cfg", false},
		{"addfile /tmp/x.wad", false},
		{"exitlevel; quit", false},
		{"map map01", true},
		{"queuemap map01; say hello", true},
	};
	for (const auto &c : cases)
	{
		// Cleared for each case, so that the count of 1 or 0 tells about this command alone. A
		// line with several commands joined by semicolons is kept or refused as a whole.
		Schedule_Clear();
		log = Deliver(1, XD_SCHEDULETASK, Cat({U16(5), Text(c.command)}));
		EXPECT_EQ(Schedule_Count(), c.allowed ? 1u : 0u) << c.command;
		if (!c.allowed)
		{
			EXPECT_THAT(log, HasSubstr(std::string("The scheduled task \"") + c.command + "\" of Racer1 was refused"));
		}
	}
	log = Deliver(1, XD_AUTOMATE, Cat({{0}, Text("password lantern")}));
	EXPECT_THAT(log, HasSubstr("The RoundStart automate command \"password lantern\" of Racer1 was refused"));
	log = Deliver(0, XD_SCHEDULETASK, Cat({U16(1), Text("password lantern")}));
	// The last case of the loop was allowed and its task is still there; with the host's own that
	// makes two.
	EXPECT_EQ(Schedule_Count(), 2u) << "the host's own task";
}

// The five events run their commands on the host, names matched in any case; an event number of 5 is illegal.
TEST_F(GameCommands, AutomationRunsItsFiveEvents)
{
	// The names stand in the order of the event numbers, because the loop below uses the same
	// index for this list, for automate_names and for the event to run.
	const char *const events[] = {"roundstart", "INTERMISSIONSTART", "VoteStart", "queuestart", "QueueEnd"};
	for (const char *event : events)
		Run((std::string("automate_set ") + event + " \"echo ran " + event + "\"").c_str());
	log = yrvo::test::RunNetTic();
	EXPECT_THAT(log, HasSubstr("Set the RoundStart automate command to \"echo ran roundstart\"."));
	for (int32_t event = 0; event < AEV__MAX; event++)
	{
		// Running an event only announces it and queues its command; the echo itself appears when
		// the buffer is executed.
		log = yrvo::test::Captured([event] { Automate_Run(static_cast<automateEvents_t>(event)); });
		EXPECT_THAT(log, HasSubstr(std::string("Running ") + automate_names[event] + " automate command"));
		EXPECT_THAT(RunQueued(), HasSubstr(std::string("ran ") + events[event]));
	}
	EXPECT_THAT(Run("automate_set nosuch x"), HasSubstr("Unknown event type \"nosuch\"."));
	// The five events are numbered 0 to 4, so 5 is the first number out of range.
	log = Deliver(0, XD_AUTOMATE, Cat({{5}, Text("echo no")}));
	EXPECT_THAT(log, HasSubstr("Illegal automate received from Racer0"));
	// An empty command text removes the event's command. Running the event afterwards prints
	// nothing at all, not even the announcement.
	log = Deliver(0, XD_AUTOMATE, Cat({{0}, Text("")}));
	EXPECT_THAT(log, HasSubstr("Removed the RoundStart automate command."));
	EXPECT_EQ(yrvo::test::Captured([] { Automate_Run(AEV_ROUNDSTART); }), "");
}

// A round's level start runs QueueStart first on the queue's first round; the intermission runs QueueEnd first after
// its last; a vote's opening runs VoteStart.
TEST_F(GameCommands, RoundsQueuesAndVotesRunTheirAutomation)
{
	const char *const commands[] = {"echo round begins", "echo results", "echo vote begins", "echo queue begins",
		"echo queue ends"};
	for (int32_t event = 0; event < AEV__MAX; event++)
		Automate_Set(static_cast<automateEvents_t>(event), commands[event]);
	// Positions count from 1: with two rounds, position 1 is the queue's first round and position
	// 2, equal to the size, its last.
	roundqueue.size = 2;
	struct
	{
		uint8_t position;
		void (*run)();
		const char *expected;
	} cases[] = {
		{1, D_RunRoundStartAutomation, "queue begins \nround begins \n"},
		{2, D_RunRoundStartAutomation, "round begins \n"},
		{1, D_RunIntermissionAutomation, "results \n"},
		{2, D_RunIntermissionAutomation, "queue ends \nresults \n"},
	};
	for (const auto &c : cases)
	{
		roundqueue.position = c.position;
		// The announcements are captured and thrown away here, so that the next line can compare
		// the commands' output exactly, including their order. The blank before each line end
		// comes from echo.
		yrvo::test::Captured(c.run);
		EXPECT_EQ(RunQueued(), c.expected) << int(c.position);
	}
	D_SetupVote(gametype);
	log = yrvo::test::RunNetTic();
	EXPECT_THAT(RunQueued(), HasSubstr("vote begins"));
}

// A task text without its 0 byte within the bound is refused and the rest of the block skipped.
TEST_F(GameCommands, AnUnendedTaskTextIsRefused)
{
	Bytes payload = U16(5);
	payload.insert(payload.end(), 509, 'a'); // the bound, and no room for the 0 byte
	log = Deliver(0, XD_SCHEDULETASK, payload);
	EXPECT_THAT(log, HasSubstr("Illegal schedule task received from Racer0"));
	EXPECT_EQ(Schedule_Count(), 0u);
}

// Cheats --------------------------------------------------------------------------------------------------------

TEST_F(GameCommands, CheatsTargetOnlyTheSendersMachine)
{
	{
		// Cheats are off within this block only. The refusals after it therefore have other
		// causes: a target on another machine, and an unknown kind.
		const Scoped<int32_t> off(cv_cheats.value, 0);
		log = Deliver(1, XD_CHEAT, {1, CHEAT_GOD});
		EXPECT_THAT(log, HasSubstr("Illegal cheat command received from Racer1")) << "cheats off";
	}
	log = Deliver(1, XD_CHEAT, {0, CHEAT_GOD});
	EXPECT_THAT(log, HasSubstr("Illegal cheat command received from Racer1"));
	EXPECT_FALSE(players[0].pflags & PF_GODMODE);
	EXPECT_FALSE(Kicked(1)) << "nobody is kicked for a cheat";
	log = Deliver(1, XD_CHEAT, {1, CHEAT_GOD});
	EXPECT_TRUE(players[1].pflags & PF_GODMODE) << log;
	log = Deliver(0, XD_CHEAT, {0, 18});
	EXPECT_THAT(log, HasSubstr("Illegal cheat command received from Racer0")) << "no kind 18";
}

// "give" by name, partial name, number, with an amount and as a power-up.
TEST_F(GameCommands, GiveSendsTheNamedItem)
{
	{
		const Scoped<int32_t> off(cv_cheats.value, 0);
		EXPECT_THAT(Run("give banana"), HasSubstr("This cannot be used without cheats enabled."));
	}
	struct
	{
		const char *line;
		// An item takes one byte of amount, 1 if none is typed and 0 for "none". A power-up takes
		// two, low byte first: 0x1A, 0x04 is 0x041A = 1050, sent for "barrier" without an amount,
		// and 70 is sent as 70, 0.
		Bytes payload; // after target 0
	} cases[] = {
		{"give banana", {CHEAT_GIVEITEM, 4, 1}},
		{"give BANANA 3", {CHEAT_GIVEITEM, 4, 3}},
		{"give 7 2", {CHEAT_GIVEITEM, 7, 2}},
		{"give none", {CHEAT_GIVEITEM, 0, 0}},
		{"give barrier", {CHEAT_GIVEPOWERUP, 33, 0x1A, 0x04}},
		{"give 35 70", {CHEAT_GIVEPOWERUP, 35, 70, 0}},
	};
	for (const auto &c : cases)
	{
		yrvo::test::ForgetSentNetXCmds();
		log = Run(c.line);
		Bytes expected = {0};
		expected.insert(expected.end(), c.payload.begin(), c.payload.end());
		EXPECT_EQ(Sent(XD_CHEAT), expected) << c.line << ": " << log;
	}
	yrvo::test::ForgetSentNetXCmds();
	log = Run("give nothingatall");
	EXPECT_THAT(log, HasSubstr("Autocomplete:\n"));
	EXPECT_THAT(log, HasSubstr("No item matches 'nothingatall'"));
	EXPECT_FALSE(Queued(XD_CHEAT));
	// A number has to match something too: 7 is found as an item and 35 as a power-up, but 25 is
	// neither.
	log = Run("give 25");
	EXPECT_THAT(log, HasSubstr("No item matches '25'"));
	log = Deliver(0, XD_CHEAT, {0, CHEAT_GIVEITEM, 4, 3});
	EXPECT_EQ(players[0].itemtype, 4);
	EXPECT_EQ(players[0].itemamount, 3);
}

// Parties ---------------------------------------------------------------------------------------------------------

TEST_F(GameCommands, LookupPlayerAndPartyDescriptions)
{
	EXPECT_EQ(LookupPlayer("0"), 0);
	// A number past the last slot is brought down to it, so 20 gives player 15 and not -1; only a
	// name nobody has gives -1.
	EXPECT_EQ(LookupPlayer("20"), 15);
	EXPECT_EQ(LookupPlayer("racer1"), 1);
	EXPECT_EQ(LookupPlayer("nobody"), -1);
	// The second argument is the size of the whole party, the named player included, so 2 reads "1
	// other" and 4 reads "3 others". The last argument is the colour byte that follows the name.
	EXPECT_STREQ(VaguePartyDescription(1, 1, '\x80'), "\x83Racer1\x80");
	EXPECT_STREQ(VaguePartyDescription(1, 2, '\x82'), "\x83Racer1\x82 and 1 other");
	EXPECT_STREQ(VaguePartyDescription(1, 4, '\x85'), "\x83Racer1\x85 and 3 others");
}

// Host player 0 invites player 1's machine; it rejects, is invited again and accepts; then leaves.
TEST_F(GameCommands, InviteRejectAcceptAndLeave)
{
	log = Run("invite racer1");
	EXPECT_THAT(log, HasSubstr("Inviting Racer1..."));
	EXPECT_EQ(Sent(XD_PARTYINVITE), Bytes{1});
	yrvo::test::RunNetTic();
	// The entry holds the inviter's player number, so 0 is an open invitation from player 0 and -1
	// means there is none.
	EXPECT_EQ(splitscreen_invitations[1], 0);
	EXPECT_THAT(Run("invite 1"), HasSubstr("That player has already been invited to join another party."));

	// The same command serves for two things: with an invitation open it rejects that invitation,
	// and further down, once the player has joined, it takes the player out of the party.
	log = Deliver(1, XD_LEAVEPARTY, {});
	EXPECT_EQ(splitscreen_invitations[1], -1);
	EXPECT_THAT(chatlines, testing::Contains("\x85*\x83Racer1\x85 rejected your invitation.")) << "the inviter's";

	Deliver(0, XD_PARTYINVITE, {1});
	chatlines.clear();
	log = Deliver(1, XD_ACCEPTPARTYINVITE, {});
	EXPECT_EQ(G_PartySize(0), 2);
	EXPECT_EQ(G_PartySize(1), 2);
	EXPECT_EQ(splitscreen_invitations[1], -1);
	EXPECT_THAT(Run("invite 1"), HasSubstr("That player is already a member of your party."));

	log = Deliver(1, XD_LEAVEPARTY, {});
	EXPECT_EQ(G_PartySize(0), 1);
	EXPECT_EQ(G_PartySize(1), 1);
	EXPECT_THAT(Run("leaveparty"), Not(HasSubstr("Leaving party"))) << "alone: nothing to leave";
}

// Cancelling, illegal invitations and an invitation to a party that filled meanwhile.
TEST_F(GameCommands, CancelIllegalAndFullParties)
{
	EXPECT_THAT(Run("cancelinvite 1"), HasSubstr("You have not invited this player!"));
	Deliver(0, XD_PARTYINVITE, {1});
	EXPECT_THAT(Run("cancelinvite 1"), HasSubstr("Rescinding invite to"));
	// The typed command only asks for the cancellation; the invitation is closed when the command
	// is delivered.
	Deliver(0, XD_CANCELPARTYINVITE, {1});
	EXPECT_EQ(splitscreen_invitations[1], -1);
	EXPECT_THAT(Run("acceptinvite"), HasSubstr("There is no open party invitation."));

	log = Deliver(0, XD_PARTYINVITE, {0});
	EXPECT_THAT(log, HasSubstr("Illegal splitscreen invitation received from Racer0")) << "one's own machine";
	log = Deliver(1, XD_PARTYINVITE, {20});
	EXPECT_THAT(log, HasSubstr("Illegal splitscreen invitation received from Racer1"));
	EXPECT_TRUE(Kicked(1));

	// Players 2 to 4 share the host's party; player 1's invitation was open before.
	Deliver(0, XD_PARTYINVITE, {1});
	for (int32_t slot : {2, 3, 4})
	{
		yrvo::test::JoinPlayer(slot);
		// Each slot gets a console of its own and a party of its own before it joins the host's.
		// With player 0 and slots 2, 3 and 4 the host's party then holds four.
		playerconsole[slot] = static_cast<uint8_t>(slot);
		G_BuildLocalSplitscreenParty(slot);
		G_JoinParty(0, slot);
	}
	ASSERT_EQ(G_PartySize(0), 4);
	EXPECT_THAT(Run("invite 1"), HasSubstr("Your party is full!"));
	log = Deliver(1, XD_ACCEPTPARTYINVITE, {});
	EXPECT_EQ(G_PartySize(1), 1) << "nobody joins a full party";
	// The invitation is used up even though the party had no place; accepting does not leave it
	// open for another try.
	EXPECT_EQ(splitscreen_invitations[1], -1);
}

// Add-ons -----------------------------------------------------------------------------------------------------------

// A game-changing archive reaches every machine by name and digest; a music-only one loads here only.
class Addons : public GameCommands
{
protected:
	void SetUp() override
	{
		GameCommands::SetUp();
		folders_ = std::make_unique<yrvo::test::ScopedSearchFolders>(scratch_.path().string(),
			scratch_.path().string());
	}
	void TearDown() override
	{
		// The search folders are put back before the base class tears down, the reverse of SetUp.
		folders_.reset();
		GameCommands::TearDown();
	}
	// Returns the 16 raw bytes that follow the file name in an add-on command. The file has to
	// exist, so tests pass paths that Write has returned.
	static Bytes Digest(const std::string &path)
	{
		Bytes md5(16);
		std::FILE *file = std::fopen(path.c_str(), "rb");
		md5_stream(file, md5.data());
		std::fclose(file);
		return md5;
	}
	std::unique_ptr<yrvo::test::ScopedSearchFolders> folders_;
	// Static because the message box hook is a plain function pointer whose lambda cannot reach
	// the fixture object. The list outlives a single test, so a test that counts the texts clears
	// it first.
	static inline std::vector<std::string> boxtexts;
};

TEST_F(Addons, AGameplayArchiveReachesEveryMachine)
{
	yrvo::fixtures::LevelPk3 track;
	track.map = "MAP09";
	const std::string path = Write("track.pk3", track.Build());
	const uint16_t before = numwadfiles;
	log = Run(("addfile " + path).c_str());
	const Bytes sent = Sent(XD_ADDFILE);
	// The command holds the file's name without its folder, and the digest: for track.pk3 that is
	// 9 + 1 + 16 = 26 bytes.
	EXPECT_EQ(sent, Cat({Text("track.pk3"), Digest(path)})) << log;
	EXPECT_EQ(numwadfiles, before) << "loaded when the command runs";
	log = yrvo::test::RunNetTic();
	EXPECT_EQ(numwadfiles, before + 1) << log;
	EXPECT_LT(G_MapNumber("MAP09"), nummapheaders);

	yrvo::test::ForgetSentNetXCmds();
	// The same bytes under another name. They are refused as already loaded, so the contents
	// decide and not the name.
	const std::string copy = Write("copy.pk3", track.Build());
	log = Run(("addfile " + copy).c_str());
	EXPECT_THAT(log, HasSubstr("copy.pk3 is already loaded"));
	EXPECT_FALSE(Queued(XD_ADDFILE));
}

TEST_F(Addons, AMusicOnlyArchiveLoadsOnThisMachineOnly)
{
	const std::string path = Write("tunes.wad", yrvo::fixtures::WadBuilder().Lump("O_TUNE", "not really ogg").Build());
	BecomeClient();
	const uint16_t before = numwadfiles;
	log = Run(("addfile " + path).c_str());
	// The count rises without a network tic, unlike for the gameplay archive, and on a client that
	// is no admin.
	EXPECT_EQ(numwadfiles, before + 1) << log;
	EXPECT_THAT(log, Not(HasSubstr("Only the server")));
	EXPECT_FALSE(Queued(XD_ADDFILE));
	EXPECT_FALSE(Queued(XD_REQADDFILE));
}

// A client's copy with another digest, or none, leaves the game with a box; a name with a folder is refused; a
// request naming a path or carrying a semicolon costs its sender a kick.
TEST_F(Addons, RefusedFilesAndRequests)
{
	const std::string path = Write("track.pk3", yrvo::fixtures::LevelPk3{}.Build());
	const Bytes wrong(16, 0xAB);
	boxtexts.clear();
	const Scoped<void (*)(const char *, const char *, const char *)> box(ticrunnerhooks.message_box,
		[](const char *, const char *text, const char *) { boxtexts.push_back(text); });
	// As an admin, player 1 passes the check of the sender, so these requests are refused for
	// their names and, further down, for the wrong digest.
	SetAdminPlayer(1);
	for (const char *name : {"../track.pk3", "track.pk3;quit", "sub/track.pk3"})
	{
		log = Deliver(1, XD_REQADDFILE, Cat({Text(name), Digest(path)}));
		EXPECT_THAT(log, HasSubstr("Illegal addfile command received from Racer1")) << name;
	}
	EXPECT_TRUE(Kicked(1));
	log = Deliver(1, XD_REQADDFILE, Cat({Text("track.pk3"), wrong}));
	EXPECT_THAT(log, HasSubstr("Checksum mismatch on track.pk3"));

	struct
	{
		Bytes payload;
		const char *console;
	} cases[] = {
		{Cat({Text("track.pk3"), wrong}), "Checksum mismatch while loading track.pk3."},
		{Cat({Text("absent.pk3"), Digest(path)}), "The server tried to add absent.pk3,\nbut you don't have this file."},
		{Cat({Text("../track.pk3"), Digest(path)}), "Unknown error finding wad file"},
	};
	for (const auto &c : cases)
	{
		// Called for each case because a refused add-on makes the client leave the game, after
		// which this process counts as a server again.
		BecomeClient();
		const uint16_t before = numwadfiles;
		log = Deliver(0, XD_ADDFILE, c.payload);
		EXPECT_THAT(log, HasSubstr(c.console));
		EXPECT_EQ(numwadfiles, before);
		EXPECT_TRUE(server) << "left the game";
	}
	// One message box for each of the three refused files.
	EXPECT_EQ(boxtexts.size(), 3u);
}

TEST_F(Addons, RunvdlRunsADefinitionFileEverywhere)
{
	const std::string path = Write("colours.vdl", yrvo::fixtures::ToBytes("# nothing but a comment\n"));
	BecomeClient();
	EXPECT_THAT(Run("runvdl colours.vdl"), HasSubstr("Only the server or a remote admin can use this."));
	// Takes back the three values BecomeClient changed, so that the rest of the test runs as the
	// host.
	server = true;
	consoleplayer = 0;
	g_localplayers[0] = 0;
	log = Run(("runvdl " + path).c_str());
	EXPECT_EQ(Sent(XD_RUNVDL), Text("colours.vdl")) << "without its folder: " << log;
	log = yrvo::test::RunNetTic();
	EXPECT_THAT(log, HasSubstr("colours.vdl")) << log;
	log = Deliver(1, XD_RUNVDL, Text("colours.vdl"));
	EXPECT_THAT(log, HasSubstr("Illegal runvdl command received from Racer1"));
}

} // namespace

} // namespace unity_net_game_commands_test
