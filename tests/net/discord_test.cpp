// Chat-service presence through a recording backend: the records of each
// game state, join requests and the join secret.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/g_gamedata.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/m_cond.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netxcmd.h"
#include "net/discord.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "world/p_specials.h"

namespace unity_net_discord_test
{
namespace
{
// The recording double of the chat-service library.
struct Recorder
{
	// Entries are copies, so a test can look back at older records after the game has published
	// newer ones.
	std::vector<DiscordRichPresence> published; // a cleared presence has the state "(cleared)"
	std::vector<std::string> replies;           // "USERID REPLY"
	const DiscordEventHandlers *handlers = nullptr;
};
Recorder recorder;

// The lambdas capture nothing, because only then do they convert to the plain function pointers
// stored here. That is why they reach the test through the global recorder.
const drpc_backend_t recording = {
	[](const char *, const DiscordEventHandlers *handlers, bool) { recorder.handlers = handlers; },
	[] {},
	[](const DiscordRichPresence *p) {
		// The game clears its presence by passing null. Storing a marker record instead keeps
		// published in call order, so back() also shows a clear.
		DiscordRichPresence cleared;
		cleared.state = "(cleared)";
		recorder.published.push_back(p ? *p : cleared);
	},
	[](const char *userid, int32_t reply) {
		recorder.replies.push_back(std::string(userid) + " " + std::to_string(reply));
	},
	[] {},
};

class Presence : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		// The recorder is a global that outlives each fixture, so records left by an earlier test
		// must go before this one counts replies.
		recorder = {};
		drpc_backend = &recording;
		// Past the first-run sequence: the presence shows the game itself.
		M_NewGameDataStruct();
		gamedata->gonerlevel = GDGONER_DONE;
	}
	const DiscordRichPresence &Publish()
	{
		// The returned reference points into recorder.published. The next publish may reallocate
		// that vector, so callers finish with one record before they ask for another.
		DRPC_UpdatePresence();
		EXPECT_FALSE(recorder.published.empty());
		return recorder.published.back();
	}
	// A network game this machine's player joined, on a server whose address a node carries.
	void InANetworkGame(bool everyonecaninvite)
	{
		netgame = server = serverrunning = true;
		discordInfo = {8, true, everyonecaninvite};
		// The local player and the server's player must differ. The case with everyoneCanInvite
		// off depends on this machine not holding the server's slot.
		consoleplayer = 1;
		serverplayer = 0;
		I_GetNodeAddress = [](int32_t) -> const char * { return "203.0.113.7:5029"; };
	}
	// Members are built before SetUp and destroyed after the test body, so they also cover the
	// globals that InANetworkGame assigns directly.
	yrvo::test::Scoped<bool> netgame_{netgame, false}, server_{server, false}, running_{serverrunning, false};
	yrvo::test::Scoped<int32_t> console_{consoleplayer, 0}, serverplayer_{serverplayer, 0};
	yrvo::test::Scoped<const char *(*)(int32_t)> address_{I_GetNodeAddress, nullptr};
};

TEST_F(Presence, EachGameStateShowsItsImageAndState)
{
	struct Case
	{
		gamestate_t state;
		uint8_t attract;
		bool playback;
		const char *image, *text, *stateText;
	};
	// Image and state text are chosen separately: voting has its own image but shares the state
	// "Menu", and the three level rows share "Local (1P)" while their images differ. The attract
	// row also has playback on, so it pins that the title image wins over the replay image.
	const Case cases[] = {
		{GS_TITLESCREEN, 0, false, "gs_title", "Title Screen", "Title Screen"},
		{GS_MENU, 0, false, "gs_menu", "Menu", "Menu"},
		{GS_CREDITS, 0, false, "gs_credits", "Credits", "Watching Credits"},
		{GS_VOTING, 0, false, "gs_voting", "Voting", "Menu"},
		{GS_LEVEL, DEMO_ATTRACT_TITLE, true, "gs_title", "Title Screen", "Local (1P)"},
		{GS_LEVEL, 0, true, "gs_replay", "Watching Replays", "Local (1P)"},
		{GS_LEVEL, 0, false, "gs_race", "Race", "Local (1P)"},
	};
	for (const Case &c : cases)
	{
		// Scoped to one pass of the loop, so no row inherits the state of the row before.
		yrvo::test::Scoped<gamestate_t> state(gamestate, c.state);
		yrvo::test::Scoped<int32_t> playback(demo.playback, c.playback ? 1 : 0);
		yrvo::test::Scoped<uint8_t> attract(demo.attract, c.attract);
		const DiscordRichPresence &p = Publish();
		EXPECT_EQ(p.largeImageKey, c.image) << c.image;
		EXPECT_EQ(p.largeImageText, c.text) << c.image;
		EXPECT_EQ(p.state, c.stateText) << c.image;
	}
	// Before the first-run sequence is over the game shows no more than that.
	gamedata->gonerlevel = 6;
	const DiscordRichPresence &goner = Publish();
	EXPECT_EQ(goner.state, "EVALUATION");
	EXPECT_EQ(goner.largeImageKey, "gs_goner");
}

TEST_F(Presence, RacesBattlesAndGrandPrixNameTheirDetails)
{
	yrvo::test::Scoped<gamestate_t> state(gamestate, GS_LEVEL);
	// The speed counts from zero and the text from one, so 1 reads "Gear 2".
	yrvo::test::Scoped<uint8_t> speed(gamespeed, 1);
	EXPECT_EQ(Publish().details, "Race | Gear 2");
	yrvo::test::Scoped<bool> encore(encoremode, true);
	EXPECT_EQ(Publish().details, "Race | Gear 2 | Encore");
	{
		// gamespeed is still 1 here, so the expected text also shows that Battle leaves the gear
		// out while keeping Encore.
		yrvo::test::Scoped<int16_t> battle(gametype, 1);
		yrvo::test::Scoped<uint32_t> rules(gametyperules, 0u);
		EXPECT_EQ(Publish().details, "Battle | Encore");
		EXPECT_EQ(recorder.published.back().largeImageKey, "gs_battle");
	}
	{
		// Encore mode is still on, yet a Grand Prix shows only round and difficulty. The round
		// comes from roundnum (3), not from the queue position (1).
		yrvo::test::Scoped<bool> gp(grandprixinfo.gp, true);
		yrvo::test::Scoped<uint8_t> difficulty(grandprixinfo.gamespeed, 2);
		yrvo::test::Scoped<uint8_t> position(roundqueue.position, 1), size(roundqueue.size, 5),
			round(roundqueue.roundnum, 3);
		const DiscordRichPresence &p = Publish();
		EXPECT_EQ(p.details, "Grand Prix | Round 3 | Vicious");
		EXPECT_EQ(p.largeImageKey, "gs_grandprix");
	}
	yrvo::test::Scoped<uint32_t> limit(timelimitintics, 35u * 60);
	const DiscordRichPresence &p = Publish();
	EXPECT_GT(p.startTimestamp, 0);
	// Tics run at 35 a second and the division drops the remainder: with starttime 0, a limit of
	// 2100 tics gives 2101 / 35 = 60 seconds.
	EXPECT_EQ(p.endTimestamp - p.startTimestamp, (starttime + 35 * 60 + 1) / 35);
}

TEST_F(Presence, PresenceOffClearsItAndIgnoresEveryRequest)
{
	InANetworkGame(true);
	yrvo::test::Scoped<gamestate_t> state(gamestate, GS_LEVEL);
	// The first two share an id but not a name, so the test shows that duplicates are found by
	// userId.
	const DiscordUser quill{"11", "Quill"}, again{"11", "Quill again"}, wren{"22", "Wren"};
	DRPC_HandleJoinRequest(&quill);
	DRPC_HandleJoinRequest(&again);
	DRPC_HandleJoinRequest(&wren);
	ASSERT_NE(discordRequestList, nullptr);
	EXPECT_EQ(discordRequestList->username, "Quill");
	ASSERT_NE(discordRequestList->next, nullptr);
	EXPECT_EQ(discordRequestList->next->userId, "22");
	EXPECT_EQ(discordRequestList->next->next, nullptr);
	EXPECT_EQ(recorder.replies, std::vector<std::string>{"11 2"}) << "a second request from a user is ignored";

	CV_Set(&cv_discordrp, "Off");
	EXPECT_EQ(discordRequestList, nullptr);
	// The first entry is the earlier duplicate. Switching the cvar off adds the other two, one for
	// each queued request, in list order.
	EXPECT_EQ(recorder.replies, (std::vector<std::string>{"11 2", "11 2", "22 2"}));
	EXPECT_EQ(recorder.published.back().state, "(cleared)");
}

TEST_F(Presence, TheJoinSecretCarriesTheServerWhenInvitingIsAllowed)
{
	InANetworkGame(true);
	const DiscordRichPresence &p = Publish();
	EXPECT_EQ(p.state, "Private");
	EXPECT_EQ(p.partyMax, 8);
	ASSERT_FALSE(p.joinSecret.empty());
	EXPECT_NE(p.joinSecret, "203.0.113.7:5029");
	// XOR with the same key undoes itself, so one function both hides and recovers the address.
	EXPECT_EQ(DRPC_XORIPString(p.joinSecret.c_str()), "203.0.113.7:5029");

	// Where only admins may invite, a plain client publishes no secret and ignores requests.
	discordInfo.everyoneCanInvite = false;
	const DiscordUser moth{"33", "Moth"};
	DRPC_HandleJoinRequest(&moth);
	EXPECT_EQ(discordRequestList, nullptr);
	EXPECT_TRUE(Publish().joinSecret.empty());
	// The refused request is answered at once instead of waiting in the list.
	EXPECT_EQ(recorder.replies, std::vector<std::string>{"33 2"});
}

TEST_F(Presence, AJoinConnectsWithoutConsoleTextAndAForgedSecretIsRefused)
{
	// Encoding through the game's own function keeps the test independent of the key.
	const std::string secret = DRPC_XORIPString("127.0.0.1:5029");
	const std::string joined = yrvo::test::Captured([&] { DRPC_HandleJoin(secret.c_str()); });
	EXPECT_NE(joined.find("Connecting to 127.0.0.1:5029 via Discord"), std::string::npos) << joined;
	// The connect routine itself ran (this test world has no network driver); nothing waits in the console.
	EXPECT_NE(joined.find("There is no network driver"), std::string::npos) << joined;
	// Running the command buffer prints nothing, which shows the join left no command behind to be
	// parsed as text.
	const std::string queued = yrvo::test::Captured([] { COM_BufExecute(); });
	EXPECT_EQ(queued, "");

	// The cases cover a quote that would close a console argument, text trailing a valid port, no
	// address at all, and a host name in place of a numeric address.
	for (const char *forged : {"1.2.3.4\"; quit; \"", "1.2.3.4:5 ;quit", "", "example.com:5029"})
	{
		const std::string forgedsecret = DRPC_XORIPString(forged);
		const std::string printed = yrvo::test::Captured([&] { DRPC_HandleJoin(forgedsecret.c_str()); });
		EXPECT_NE(printed.find("the join secret holds no server address"), std::string::npos) << forged;
		EXPECT_EQ(printed.find("Connecting"), std::string::npos) << forged;
	}
}

TEST_F(Presence, TheEventsReportTheServiceAndHideANameForStreamers)
{
	const DiscordUser user{"42", "Quill"};
	EXPECT_NE(yrvo::test::Captured([&] { DRPC_HandleReady(&user); }).find("Discord: connected to Quill (42)"),
		std::string::npos);
	CV_Set(&cv_discordstreamer, "On");
	// The newline directly after the dots matters: it proves the user id is dropped along with the
	// rest of the name.
	EXPECT_NE(yrvo::test::Captured([&] { DRPC_HandleReady(&user); }).find("Discord: connected to Q...\n"),
		std::string::npos);
	EXPECT_NE(yrvo::test::Captured([] { DRPC_HandleError(5, "gone"); }).find("Discord error (5: gone)"),
		std::string::npos);
}

TEST_F(Presence, ThePresenceInfoCommandComesFromTheServersPlayerOnly)
{
	// The bytes follow the order of discordInfo's fields: 12 is maxPlayers and 1 sets
	// joinsAllowed.
	const uint8_t payload[3] = {12, 1, 0};
	const uint8_t *cursor = payload;
	netgame = true; // outside network games the presence forgets the rules
	serverplayer = 0;
	// The last argument is the sending player; 3 is not serverplayer, so the command is refused
	// and joinsAllowed stays false.
	const std::string printed = yrvo::test::Captured([&] { Got_DiscordInfo(&cursor, payload + 3, 3); });
	EXPECT_NE(printed.find("Illegal Discord info command received from"), std::string::npos);
	EXPECT_FALSE(discordInfo.joinsAllowed);
	// The handler moves the cursor through the pointer it is given, so the second call needs it
	// back at the start.
	cursor = payload;
	Got_DiscordInfo(&cursor, payload + 3, 0);
	EXPECT_EQ(discordInfo.maxPlayers, 12);
	EXPECT_TRUE(discordInfo.joinsAllowed);
	// Exactly three bytes are consumed, leaving the cursor where a following command would begin.
	EXPECT_EQ(cursor, payload + 3);
}
} // namespace
} // namespace unity_net_discord_test
