// Hosting a game: the server's reset and spawn, the slots joined players and
// bots take, the add and remove commands with their senders, and the answers
// to information requests over the fake driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/cv_netvars.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/d_main.h"
#include "game/g_input.h"
#include "game/k_profiles.h"
#include "game/m_cond.h"
#include "io/bytereader.h"
#include "net/d_clisrv.h"
#include "net/d_clisrv_join.h"
#include "net/mserv.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "net/d_packet.h"
#include "net/d_serverinfo.h"
#include "net/discord.h"
#include "net/fake_net_driver.h"
#include "playsim/d_player.h"
#include "resources/r_skins.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "support/sent_netxcmds.h"

namespace unity_net_hosting_test
{

namespace
{
using yrvo::test::Captured;
using yrvo::test::datagram_t;
using yrvo::test::FakeNetDriver;

// Builds the bytes Got_AddPlayer reads, in the order it reads them. A name shorter than
// MAXPLAYERNAME ends in a zero byte, a name of full length has none, so the reader must stop by
// count as well as by terminator. "Cut" gives 2 + 4 + 32 + 4 + 2 + 32 = 76 bytes. A field added to
// the command has to be added here at the same place.
std::vector<uint8_t> AddPlayerPayload(uint8_t node, uint8_t slot, const std::string &name, uint8_t index = 0)
{
	std::vector<uint8_t> bytes = {node, slot};
	bytes.insert(bytes.end(), name.begin(), name.end());
	if (name.size() < MAXPLAYERNAME)
		bytes.push_back(0);
	bytes.insert(bytes.end(), 32, 0xAB); // key
	// Each level is a 16-bit number with its low byte first: E8 03 is 0x03E8, which is 1000.
	for (uint8_t b : {0xE8, 0x03, 0xE8, 0x03})
		bytes.push_back(b); // two power levels of 1000
	bytes.push_back(slot);  // console
	bytes.push_back(index);
	bytes.insert(bytes.end(), 32, 0xFF); // availabilities
	return bytes;
}

using receiver_t = void (*)(const uint8_t **, const uint8_t *, int32_t);
// Runs a receiver on the bytes from the sender; the cursor's end.
std::size_t Receive(receiver_t receiver, const std::vector<uint8_t> &bytes, int32_t sender)
{
	// The receiver moves p through the pointer it is given, so the distance from the start is the
	// number of bytes it took. A caller can compare that with the payload's size to see that
	// nothing was left over.
	const uint8_t *p = bytes.data();
	receiver(&p, bytes.data() + bytes.size(), sender);
	return static_cast<std::size_t>(p - bytes.data());
}

// The queued kicks: player and reason of each.
std::vector<std::pair<int, int>> QueuedKicks()
{
	// Kicks are picked by a payload of exactly two bytes, the player and then the reason. A kick
	// command of another length does not show up here. The order is that of the queue, which the
	// callers rely on when they compare whole lists.
	std::vector<std::pair<int, int>> kicks;
	for (const sentnetxcmd_t &sent : yrvo::test::SentNetXCmds())
		if (sent.id == XD_KICK && sent.payload.size() == 2)
			kicks.push_back({sent.payload[0], sent.payload[1]});
	return kicks;
}

// One call of the set_bot hook as recorded by the fixture. The fields stand in the order of the
// hook's parameters, because SetUp fills the struct by position.
struct botcall_t
{
	int slot, skin, difficulty, style;
};
// Kept outside the fixture because the hook's lambda captures nothing and could not reach a
// member. SetUp empties it, and a test that looks at a single call clears it again first.
std::vector<botcall_t> botcalls;

// Puts a started client and server layer on top of the test world and replaces the bot hook by one
// that records. Tests then drive the server through its own functions and look at the slot and
// node tables, the queued commands and the packets of a fake driver where they install one.
class Hosting : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		D_ClientServerInit();
		botcalls.clear();
		// The hooks are saved before the first change and put back in TearDown, so a recording
		// hook does not stay behind for the tests of other fixtures.
		saved_ = netxcmdhooks;
		netxcmdhooks.set_bot = [](uint8_t slot, uint8_t skin, uint8_t difficulty, uint8_t style) {
			botcalls.push_back({slot, skin, difficulty, style});
		};
	}
	void TearDown() override
	{
		netxcmdhooks = saved_;
		TestWorld::TearDown();
	}

	// Nodes first..last each with one player waiting, added by the server,
	// each join's command run in a tic of its own.
	static void JoinNodes(int32_t first, int32_t last)
	{
		// Only the first of the four entries describes a player, which agrees with the waiting
		// count of 1 given to each node below. The others fill the places a split-screen machine
		// would use.
		const joiningplayer_t none[4] = {{"Racer", nullptr, {1000, 1000}}, {}, {}, {}};
		for (int32_t node = first; node <= last; node++)
		{
			// These two settings stand in for the connection handshake: the node counts as
			// connected and has one player to add. SV_AddWaitingPlayers then queues the join, and
			// the tic runs it before the next node asks, so joins do not pile up in the queue and
			// slots are handed out in node order.
			nodeingame[node] = true;
			nodewaiting[node] = 1;
			SV_AddWaitingPlayers(node, nullptr, none);
			yrvo::test::RunNetTic();
		}
	}

	netxcmdhooks_t saved_{};
};

TEST_F(Hosting, ResetLeavesTheIdleServerAndASecondResetChangesNothing)
{
	D_SetDoomcom();
	// Makes a remote player by hand: slot 3 belongs to node 4, and node 4's first player is slot
	// 3. Both directions of the mapping are filled, with two more players waiting, so the reset
	// has to clear each table by itself.
	playeringame[3] = 1;
	playernode[3] = 4;
	nodetoplayer[0][4] = 3;
	nodewaiting[4] = 2;
	nodeingame[4] = true;
	SV_ResetServer();
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		// Names go by letter from the slot number: slot 0 is "Player A" and slot 15 is "Player P".
		EXPECT_EQ(player_names[slot], std::string("Player ") + static_cast<char>('A' + slot));
		EXPECT_FALSE(playeringame[slot]);
		// 255 marks a slot that belongs to no node. Node 0 is a real node, the server's own, so
		// zero could not serve as the empty mark.
		EXPECT_EQ(playernode[slot], 255);
	}
	EXPECT_EQ(std::string(server_context, 8), "--------");
	EXPECT_EQ(nodetoplayer[0][4], -1);
	EXPECT_EQ(nodewaiting[4], 0);
	EXPECT_FALSE(nodeingame[4]);
	EXPECT_EQ(maketic, gametic + 1);

	// Copies the tables and the tic counter into one byte string, so a single comparison covers
	// them all. A table the reset learns to clear has to be added here to be covered as well.
	auto snapshot = [] {
		std::vector<uint8_t> bytes;
		auto add = [&bytes](const void *p, std::size_t n) {
			bytes.insert(bytes.end(), static_cast<const uint8_t *>(p), static_cast<const uint8_t *>(p) + n);
		};
		add(player_names, sizeof player_names);
		add(nodetoplayer, sizeof nodetoplayer);
		add(nodeingame, sizeof nodeingame);
		add(nodewaiting, sizeof nodewaiting);
		add(playerpernode, sizeof playerpernode);
		add(playernode, sizeof playernode);
		add(server_context, sizeof server_context);
		add(&maketic, sizeof maketic);
		return bytes;
	};
	const std::vector<uint8_t> once = snapshot();
	SV_ResetServer();
	EXPECT_EQ(snapshot(), once);
}

// The reset gives this machine back what a server or a replay put in place of its own: its settings, and its own
// unlocks for the game it hosts next.
TEST_F(Hosting, ResetGivesBackThisMachinesSettingsAndUnlocks)
{
	// The test writes gamedata->unlocked below, so a game data struct has to exist before that.
	M_NewGameDataStruct();
	// Plays both sides of a join. "Gear 3" is written to the snapshot as the server's value, then
	// "Gear 1" becomes this machine's own, and loading the snapshot puts the server's value over
	// it.
	CV_StealthSet(&cv_kartspeed, "Gear 3");
	uint8_t snapshot[4096];
	uint8_t *end = snapshot;
	// CV_SaveVars moves end past what it wrote, so end - snapshot is the length given to the load
	// below.
	ASSERT_TRUE(CV_SaveVars(&end, snapshot + sizeof snapshot, false));
	CV_StealthSet(&cv_kartspeed, "Gear 1");
	{
		// The settings are loaded as a client would load them. The scope ends right after, so the
		// reset further down runs with the server flag as it was.
		const yrvo::test::Scoped<bool> client(server, false);
		ASSERT_GT(CV_LoadNetVars(snapshot, static_cast<size_t>(end - snapshot)), 0u);
	}
	ASSERT_STREQ(cv_kartspeed.string, "Gear 3") << "the server's setting";
	// The two sets of unlocks start out different, so the reset has to copy to make them agree.
	// The second round, with the own unlock off, shows that it also takes an unlock away instead
	// of only adding.
	gamedata->unlocked[0] = true;
	netUnlocked[0] = false;

	Captured(SV_ResetServer);
	EXPECT_STREQ(cv_kartspeed.string, "Gear 1");
	EXPECT_TRUE(netUnlocked[0]);

	gamedata->unlocked[0] = false;
	Captured(SV_ResetServer);
	EXPECT_FALSE(netUnlocked[0]);
	CV_StealthSet(&cv_kartspeed, cv_kartspeed.defaultvalue);
}

// The hooks below are lambdas without captures, so their counts live out here. The test sets both
// to zero before it begins.
int socketsopened = 0;
int stunrequests = 0;

TEST_F(Hosting, SpawnOpensOneSocketAndTakesTheAddressStunGives)
{
	FakeNetDriver driver;
	socketsopened = stunrequests = 0;
	// Counts the call and reports success: the first call makes the counter 1, and 1 > 0 is true.
	// A second spawn that opened another socket would leave the counter at 2.
	I_NetOpenSocket = [] { return ++socketsopened > 0; };
	// The fake request answers at once, from inside the call, by handing the address to the
	// callback. SV_AskPublicAddress therefore has ourIP set when it returns, and no packets need
	// to be pumped.
	yrvo::test::Scoped<void (*)(void (*)(uint32_t))> stun(
		nettransporthooks.stun_bind, +[](void (*done)(uint32_t)) {
			stunrequests++;
			done(0x7F000001);
		});
	yrvo::test::UseDedicatedServer();
	const std::string first = Captured(SV_SpawnServer);
	EXPECT_EQ(stunrequests, 0) << "the request waits for the first network update";
	SV_AskPublicAddress();
	// Taken between the two spawns, to be compared after the second. The context has no terminator
	// to rely on here, so its length of 8 is given.
	const std::string context(server_context, 8);
	const std::string second = Captured(SV_SpawnServer);
	SV_AskPublicAddress();
	EXPECT_EQ(socketsopened, 1);
	EXPECT_EQ(stunrequests, 1);
	EXPECT_EQ(ourIP, 0x7F000001u);
	EXPECT_NE(first.find("Starting Server....\n"), std::string::npos);
	EXPECT_EQ(second.find("Starting Server"), std::string::npos);
	EXPECT_EQ(std::string(server_context, 8), context) << "a second spawn keeps the run's context";
	for (char c : context)
		EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(c))) << context;
	EXPECT_TRUE(Playing());
	EXPECT_TRUE(nodeingame[0]);
	EXPECT_FALSE(playeringame[0]) << "a dedicated server has no player of its own";
}

TEST_F(Hosting, LocalPlayersJoinThroughNodeZeroInTheSlotsOfBefore)
{
	// The number counts the players beyond the first: 2 means three local players, which should
	// take slots 0 to 2. Here slot, view and local player number are equal, so the loop can
	// compare them all with k.
	yrvo::test::UseSplitScreen(2);
	SV_StartSinglePlayerServer(0, false);
	EXPECT_TRUE(Playing());
	for (int32_t k = 0; k < 3; k++)
	{
		EXPECT_TRUE(playeringame[k]);
		EXPECT_EQ(nodetoplayer[k][0], k);
		EXPECT_EQ(g_localplayers[k], k);
		EXPECT_EQ(players[k].splitscreenindex, k);
		EXPECT_EQ(playernode[k], 0);
	}
	EXPECT_EQ(displayplayers[1], 1);
	EXPECT_EQ(consoleplayer, 0);
	EXPECT_EQ(playerpernode[0], 3);
	EXPECT_FALSE(playeringame[3]);
	EXPECT_TRUE(addedtogame);
	// Alone, the players are added at once, not through a tic; each sends its configuration.
	for (const sentnetxcmd_t &sent : yrvo::test::SentNetXCmds())
		EXPECT_NE(sent.id, XD_ADDPLAYER);
	// The configuration has to come from each view for itself. Three commands that all named view
	// 0 would fail for views 1 and 2.
	for (uint8_t view = 0; view < 3; view++)
		EXPECT_TRUE(std::ranges::any_of(yrvo::test::SentNetXCmds(), [view](const sentnetxcmd_t &sent) {
			return sent.localplayer == view && sent.id == XD_WEAPONPREF;
		})) << int(view);

	// A fourth local player joins the running game; one leaves through the kick.
	yrvo::test::UseSplitScreen(3);
	// No session start lies between, so the slot was filled by the change of the split-screen
	// count alone.
	EXPECT_TRUE(playeringame[3]);
	EXPECT_EQ(g_localplayers[3], 3);
	CL_RemoveSplitscreenPlayer(0);
	EXPECT_TRUE(QueuedKicks().empty()) << "the first player never leaves as a split-screen player";
	CL_RemoveSplitscreenPlayer(2);
	EXPECT_EQ(QueuedKicks(), (std::vector<std::pair<int, int>>{{2, KICK_MSG_PLAYER_QUIT}}));
	yrvo::test::RunNetTic(); // the kick's tic queues the removal of that one slot
	EXPECT_EQ(nodetoplayer[2][0], -1);
	yrvo::test::RunNetTic();
	// The slot is emptied a tic later than its mapping: the first tic took the player off the
	// node, and the second runs the removal. Node 0 goes from four players to three and stays in
	// the game.
	EXPECT_FALSE(playeringame[2]);
	EXPECT_EQ(playerpernode[0], 3) << "node 0 keeps its other players";
	EXPECT_TRUE(nodeingame[0]);
}

// The server's own join is checked as any other: a second local player added to a running game comes with its own
// profile's key (not the first player's, which the duplicate-key rule would refuse), and a join the server refuses
// ends the session with the refusal's text over the menus.
std::string lastbox;

TEST_F(Hosting, TheOwnJoinThroughNodeZeroIsCheckedAndAnsweredLikeAnyOther)
{
	// The order of creation fixes the numbers used below: GUEST is profile 0, PRFA is 1 and PRFB
	// is 2. The last argument is true for GUEST alone, whose name does not begin with P. An ASSERT
	// in here leaves only the lambda, not the test.
	yrvo::test::Captured([] {
		for (const char *name : {"GUEST", "PRFA", "PRFB"})
			ASSERT_TRUE(PR_AddProfile(
				PR_MakeProfile(name, "Racer", "bolzan", 0, "none", 0xFFFF, gamecontroldefault, name[0] != 'P')));
	});
	// The first local player uses PRFA and the second PRFB, so their keys differ and both may
	// join.
	CV_StealthSetValue(&cv_lastprofile[0], 1);
	CV_StealthSetValue(&cv_lastprofile[1], 2);
	yrvo::test::Captured([] { SV_StartSinglePlayerServer(0, false); });
	ASSERT_TRUE(Playing());
	EXPECT_EQ(cl_mode, CL_CONNECTED);
	EXPECT_TRUE(nodeingame[0]);
	yrvo::test::UseSplitScreen(1);
	ASSERT_TRUE(playeringame[1]) << "the second player's own key is no duplicate";
	EXPECT_EQ(nodetoplayer[1][0], 1);
	EXPECT_EQ(std::memcmp(players[1].public_key, profilesList[2]->publickey, PUBKEYLENGTH), 0);
	EXPECT_EQ(std::memcmp(players[0].public_key, profilesList[1]->publickey, PUBKEYLENGTH), 0);

	// The second half needs a fresh start: the first session ends, and the split screen is set up
	// before the next one begins, so both players belong to the party that joins.
	yrvo::test::Captured(Command_ExitGame_f);
	yrvo::test::UseSplitScreen(1);
	lastbox.clear();
	yrvo::test::Scoped<void (*)(const char *, const char *, const char *)> box(ticrunnerhooks.message_box,
		[](const char *, const char *text, const char *) { lastbox = text; });
	// Now both local players use profile 1 and so bring the same key. The server refuses the party
	// as a whole: not even the first player gets a slot, and the session does not stay up.
	CV_StealthSetValue(&cv_lastprofile[1], 1);
	const std::string log = yrvo::test::Captured([] { SV_StartSinglePlayerServer(0, false); });
	EXPECT_FALSE(Playing()) << log;
	EXPECT_FALSE(playeringame[0]);
	EXPECT_NE(lastbox.find("Duplicate pubkey in local party."), std::string::npos) << lastbox;
	// The profile choices are global settings that later tests would see, so they go back to their
	// defaults.
	for (consvar_t &var : cv_lastprofile)
		CV_StealthSet(&var, var.defaultvalue);
}

// Settings the command line gives a hosting machine before its session runs
// take effect at once: starting the session restarts the command queues, so a
// change sent as a net command then would be lost.
TEST_F(Hosting, ServerSettingsSetBeforeTheSessionRunsOutliveItsStart)
{
	FakeNetDriver driver;
	// The machine is marked as a network host while no session runs, the state in which command
	// line settings are applied. The assertion below guards that: in a running session the first
	// change would wait for a tic.
	netgame = true;
	server = true;
	ASSERT_FALSE(Playing());
	CV_Set(&cv_maxplayers, "16");
	EXPECT_EQ(cv_maxplayers.value, 16);
	SV_StartSinglePlayerServer(0, true);
	ASSERT_TRUE(Playing());
	EXPECT_EQ(cv_maxplayers.value, 16);
	// Once it runs, a change waits for its tic like any net command.
	CV_Set(&cv_maxplayers, "12");
	// The new value 12 is only queued. No tic has run since, so the old value still stands.
	EXPECT_EQ(cv_maxplayers.value, 16);
}

// A host's start-up lines run before its session does: a command an add-on sends over the network from there
// (a script's console command) reaches the session. One queued in a session that gives way to a new one does not.
TEST_F(Hosting, ANetCommandQueuedBeforeTheSessionRunsIsSentInItAndAnEndedSessionsIsNot)
{
	FakeNetDriver driver;
	netgame = true;
	server = true;
	ASSERT_FALSE(Playing());
	const std::vector<uint8_t> payload = {1, 'r', 'a', 'i', 's', 'e', 0}; // one word: the command's name
	// Counts commands equal in all three parts: local player 0, the command's id and the exact
	// payload. Other commands that a session start queues do not disturb the count.
	const auto queued = [&] {
		const std::vector<sentnetxcmd_t> commands = yrvo::test::SentNetXCmds();
		return std::count(commands.begin(), commands.end(), sentnetxcmd_t{0, XD_LUACMD, payload});
	};
	SendNetXCmd(XD_LUACMD, payload.data(), payload.size());
	SV_StartSinglePlayerServer(0, true);
	ASSERT_TRUE(Playing());
	EXPECT_EQ(queued(), 1) << "the start-up line's command is still to be sent";

	// Empties the record, so that the count at the end speaks of the second command. This time a
	// session is already running when the start is called, which is the one difference between the
	// two halves.
	yrvo::test::ForgetSentNetXCmds();
	SendNetXCmd(XD_LUACMD, payload.data(), payload.size());
	SV_StartSinglePlayerServer(0, true);
	ASSERT_TRUE(Playing());
	EXPECT_EQ(queued(), 0) << "the session that ended took its command with it";
}

TEST_F(Hosting, SlotsGoToJoiningNodesUntilAllSixteenAreTaken)
{
	FakeNetDriver driver;
	yrvo::test::UseNetGame(true);
	SV_StartSinglePlayerServer(0, true);
	yrvo::test::RunNetTic(); // the server's own player
	ASSERT_TRUE(playeringame[0]);
	// The server's own player already has slot 0, so node 1 gets slot 1 and so on up to 15. Node
	// and slot numbers are equal here, and the loop below depends on it.
	JoinNodes(1, 15);
	for (int32_t slot = 1; slot < MAXPLAYERS; slot++)
	{
		EXPECT_TRUE(playeringame[slot]) << slot;
		EXPECT_EQ(playernode[slot], slot) << "a remote player keeps its node";
		EXPECT_EQ(nodetoplayer[0][slot], slot);
	}
	EXPECT_EQ(doomcom->numslots, MAXPLAYERS);
	driver.sent.clear();
	// One node more than there are slots. Its player is not kept waiting: the waiting count drops
	// to 0, no player is counted for the node, and the node is sent a refusal.
	nodeingame[16] = true;
	nodewaiting[16] = 1;
	const joiningplayer_t late[4] = {{"Late", nullptr, {}}, {}, {}, {}};
	const std::string printed = Captured([&] { SV_AddWaitingPlayers(16, nullptr, late); });
	EXPECT_NE(printed.find("Maximum players reached: " + std::to_string(D_MaxPlayers())), std::string::npos) << printed;
	EXPECT_EQ(nodewaiting[16], 0);
	EXPECT_EQ(playerpernode[16], 0);
	const std::vector<datagram_t> sent = driver.TakeSent(16);
	ASSERT_FALSE(sent.empty());
	EXPECT_EQ(sent[0].type(), PT_SERVERREFUSE);

	// The last player of a node leaving releases the node and lowers the slot count.
	yrvo::test::RemovePlayer(15);
	EXPECT_FALSE(nodeingame[15]);
	EXPECT_EQ(nodetoplayer[0][15], -1);
	// The count follows the highest slot in use: with slot 15 empty it falls from 16 to 15. The
	// slot also gets its default name back, "Player P" for 'A' + 15.
	EXPECT_EQ(doomcom->numslots, 15);
	EXPECT_EQ(player_names[15], std::string("Player P"));
}

TEST_F(Hosting, APlayerTheFullQueueCannotAnnounceWaitsWithItsSlotFree)
{
	FakeNetDriver driver;
	yrvo::test::UseDedicatedServer();
	SV_SpawnServer();
	const joiningplayer_t four[4] = {{"A", nullptr, {}}, {"B", nullptr, {}}, {"C", nullptr, {}}, {"D", nullptr, {}}};
	int32_t node = 1;
	for (; node < 8; node++)
	{
		// No tic runs inside this loop, so the join commands of one node after another stay in the
		// queue. A count left above zero after the call means that the queue had no room for the
		// rest, and the loop stops at that node.
		nodeingame[node] = true;
		nodewaiting[node] = 4;
		SV_AddWaitingPlayers(node, nullptr, four);
		if (nodewaiting[node])
			break;
	}
	ASSERT_LT(node, 8) << "the queue filled";
	// Both counts are read before the tic changes them. Players of a node fill its rows in order,
	// so added is also the first row without a slot: with one of four added, nodetoplayer[1][node]
	// must still be -1.
	const uint8_t waiting = nodewaiting[node];
	const uint8_t added = playerpernode[node];
	EXPECT_EQ(nodetoplayer[added][node], -1) << "no slot promised to the player left waiting";
	yrvo::test::RunNetTic();
	// The tic before this has emptied the queue, which makes room for the remaining joins. Calling
	// the spawn first would meet the same full queue.
	SV_SpawnServer(); // the next map start adds whoever still waits
	EXPECT_EQ(playerpernode[node], added + waiting);
	EXPECT_EQ(nodewaiting[node], 0);
	yrvo::test::RunNetTic();
	for (int32_t k = 0; k < 4; k++)
		EXPECT_TRUE(playeringame[nodetoplayer[k][node]]) << k;
}

TEST_F(Hosting, TheJoiningRulesGoToEveryMachineFromTheServerOnly)
{
	// The presence forgets the rules outside network games: it stays out of this local one.
	yrvo::test::Scoped<int32_t> presence(cv_discordrp.value, 0);
	SV_StartSinglePlayerServer(0, false);
	CV_Set(&cv_allownewplayer, "Off");
	ASSERT_FALSE(yrvo::test::SentNetXCmds().empty());
	EXPECT_EQ(yrvo::test::SentNetXCmds().back().id, XD_DISCORD);
	// The command carries the player limit first and then whether joining is allowed, which is 0
	// after "Off".
	EXPECT_EQ(yrvo::test::SentNetXCmds().back().payload, (std::vector<uint8_t>{D_MaxPlayers(), 0, 1}));
	yrvo::test::RunNetTic();
	EXPECT_FALSE(discordInfo.joinsAllowed);
	EXPECT_EQ(discordInfo.maxPlayers, D_MaxPlayers());

	// Player 3 is in the game but is not the server. Its forged command says that joining is
	// allowed, so the value staying false shows that the command was dropped before it was
	// applied, and the sender is kicked for it.
	yrvo::test::JoinPlayer(3);
	yrvo::test::ForgetSentNetXCmds();
	const std::string printed = Captured([] { Receive(Got_DiscordInfo, {16, 1, 1}, 3); });
	EXPECT_NE(printed.find("Illegal Discord info command received from"), std::string::npos) << printed;
	EXPECT_FALSE(discordInfo.joinsAllowed);
	EXPECT_EQ(QueuedKicks(), (std::vector<std::pair<int, int>>{{3, KICK_MSG_CON_FAIL}}));
	CV_Set(&cv_allownewplayer, cv_allownewplayer.defaultvalue);
}

TEST_F(Hosting, QuittingTellsEveryNodeAndTheResetLeavesTheIdleState)
{
	FakeNetDriver driver;
	yrvo::test::Scoped<int32_t> advertise(cv_advertise.value, 1); // the server settings are not registered here
	SV_StartSinglePlayerServer(0, true);
	yrvo::test::RunNetTic();
	// Node 3 gets slot 1, the first one free after the server's own player. That is why the slot
	// is checked as 1 while the packets are looked up under node 3.
	JoinNodes(3, 3);
	ASSERT_TRUE(playeringame[1]);
	driver.sent.clear();
	// The number goes up with each request to the list, so it is noted before quitting. One more
	// afterwards means that exactly one request, the removal, was started.
	const int32_t listing = MS_Listing().id;
	EXPECT_EQ(listing, 1) << "an advertised server registers";
	D_QuitNetGame();
	const std::vector<datagram_t> sent = driver.TakeSent(3);
	ASSERT_FALSE(sent.empty());
	EXPECT_EQ(sent[0].type(), PT_SERVERSHUTDOWN);
	EXPECT_EQ(MS_Listing().id, listing + 1) << "an advertised server leaves the list";
	// Quitting sends the farewells and needs the node table for it; the reset then clears that
	// table. In the other order no node would be left to tell.
	CL_Reset();
	EXPECT_FALSE(Playing());
	EXPECT_TRUE(server);
	EXPECT_FALSE(playeringame[0]);
	EXPECT_FALSE(playeringame[1]);
	EXPECT_EQ(cl_mode, CL_ABORTED);
	EXPECT_EQ(player_names[1], std::string("Player B"));
}

TEST_F(Hosting, ADedicatedServerKeepsSlotZero)
{
	FakeNetDriver driver;
	yrvo::test::UseDedicatedServer();
	SV_SpawnServer();
	JoinNodes(1, 2);
	EXPECT_FALSE(playeringame[0]);
	EXPECT_TRUE(playeringame[1]);
	EXPECT_TRUE(playeringame[2]);
	EXPECT_EQ(player_names[1], std::string("Racer"));
}

TEST_F(Hosting, AddPlayerReadsItsPayloadWithinBounds)
{
	// The longest name is the case without a terminator: 2 + 21 + 32 + 4 + 2 + 32 = 93 bytes. A
	// reader that looked for a zero byte would run on into the key, and the returned length would
	// be wrong.
	const std::string longest(MAXPLAYERNAME, 'N');
	const std::vector<uint8_t> whole = AddPlayerPayload(3, 5, longest);
	EXPECT_EQ(Receive(Got_AddPlayer, whole, serverplayer), whole.size());
	EXPECT_TRUE(playeringame[5]);
	EXPECT_EQ(player_names[5], longest) << "a 21-character name travels without its terminator";
	EXPECT_EQ(players[5].public_key[31], 0xAB);
	EXPECT_EQ(players[5].availabilities[0], 0xFF);
	EXPECT_EQ(clientpowerlevels[5][0], 1000);
	EXPECT_FALSE(players[5].bot);

	struct Case
	{
		const char *what;
		std::vector<uint8_t> bytes;
		int32_t sender;
		// True where the command is blamed on its sender, with a warning and one kick. False where
		// the command is whole and comes from the server but names something out of range: it is
		// then ignored without a word.
		bool illegal;
	};
	// One byte short, in the last field. The slot must stay empty even though everything before
	// the end could be read, so the length has to be settled before the player is added.
	std::vector<uint8_t> cut = AddPlayerPayload(3, 6, "Cut");
	cut.resize(cut.size() - 1);
	// Valid split-screen indexes are 0 to 3, so 4 is the first one outside. In the same way slot
	// 16 in the table below is the first past slot 15.
	std::vector<uint8_t> badindex = AddPlayerPayload(3, 6, "Index", 4);
	const Case cases[] = {
		{"cut short", cut, serverplayer, true},
		{"a slot past the table", AddPlayerPayload(3, 16, "Far"), serverplayer, false},
		{"a split-screen index past four", badindex, serverplayer, false},
		{"from a player who is not the server", AddPlayerPayload(3, 6, "Sneak"), 5, true},
	};
	for (const Case &c : cases)
	{
		yrvo::test::ForgetSentNetXCmds();
		const std::string printed = Captured([&] { Receive(Got_AddPlayer, c.bytes, c.sender); });
		EXPECT_FALSE(playeringame[6]) << c.what;
		EXPECT_EQ(printed.find("Illegal add player command received from") != std::string::npos, c.illegal)
			<< c.what << ": " << printed;
		EXPECT_EQ(QueuedKicks().size(), c.illegal ? 1u : 0u) << c.what;
	}
}

TEST_F(Hosting, AddPlayerRenamesANewcomerWhoseNameIsTaken)
{
	// A taken name loses its last letter until it is free, and case does not count. "Guest" is
	// taken, so the second becomes "Gues". For "guest" both "guest" and "gues" are taken by then,
	// which leaves "gue". "Other" meets no rival and stays whole.
	const struct
	{
		uint8_t slot;
		const char *sent;
		const char *kept;
	} joins[] = {
		{4, "Guest", "Guest"},
		{5, "Guest", "Gues"},
		{6, "guest", "gue"},
		{7, "Other", "Other"},
	};
	for (const auto &join : joins)
	{
		Receive(Got_AddPlayer, AddPlayerPayload(3, join.slot, join.sent), serverplayer);
		EXPECT_EQ(player_names[join.slot], std::string(join.kept)) << join.sent << " into slot " << int{join.slot};
	}
}

TEST_F(Hosting, RemovePlayerAndAddBotObeyOnlyTheServer)
{
	yrvo::test::JoinPlayers(4);
	yrvo::test::UseNetGame(true);
	// Fixes the skin list at three entries, so the last valid skin is 2 whatever the resources
	// hold.
	yrvo::test::Scoped<int32_t> skins(numskins, 3);
	struct Case
	{
		const char *what;
		receiver_t receiver;
		std::vector<uint8_t> bytes;
		int32_t sender;
		const char *warning; // null: accepted
	};
	// The cases share one game and run in order. The first empties slot 3; the later removals aim
	// at slot 2, which must still be there at the end, and at a slot that does not exist.
	const Case cases[] = {
		{"remove from the server", Got_RemovePlayer, {3, KR_LEAVE}, serverplayer, nullptr},
		{"remove from another player", Got_RemovePlayer, {2, KR_LEAVE}, 1, "Illegal remove player command"},
		{"remove cut short", Got_RemovePlayer, {2}, serverplayer, "Illegal remove player command"},
		{"remove a slot past the table", Got_RemovePlayer, {16, KR_LEAVE}, serverplayer, nullptr},
		{"bot from the server", Got_AddBot, {9, 1, 5, 0}, serverplayer, nullptr},
		{"bot from another player", Got_AddBot, {10, 1, 5, 0}, 2, "Illegal add player command"},
		{"bot cut short", Got_AddBot, {10, 1, 5}, serverplayer, "Illegal add player command"},
	};
	for (const Case &c : cases)
	{
		yrvo::test::ForgetSentNetXCmds();
		botcalls.clear();
		const std::string printed = Captured([&] { Receive(c.receiver, c.bytes, c.sender); });
		if (c.warning)
		{
			EXPECT_NE(printed.find(c.warning), std::string::npos) << c.what << ": " << printed;
			// The kick names the sender of the bad command, not the player or slot that the
			// command was about.
			EXPECT_EQ(QueuedKicks(), (std::vector<std::pair<int, int>>{{c.sender, KICK_MSG_CON_FAIL}})) << c.what;
			EXPECT_TRUE(botcalls.empty()) << c.what;
		}
		else
			EXPECT_TRUE(QueuedKicks().empty()) << c.what;
	}
	EXPECT_FALSE(playeringame[3]);
	EXPECT_TRUE(playeringame[2]);
	EXPECT_TRUE(playeringame[1]);

	botcalls.clear();
	// Both values lie outside their range: skin 200 comes down to 2, the last of three, and
	// difficulty 0 comes up to 1. The bot is still added, unlike a command that is cut short.
	Receive(Got_AddBot, {9, 200, 0, 1}, serverplayer);
	ASSERT_EQ(botcalls.size(), 1u);
	EXPECT_EQ(botcalls[0].skin, 2) << "a skin past the list becomes the last one";
	EXPECT_EQ(botcalls[0].difficulty, 1);
}

// With every slot taken by bots a joining player takes the highest bot's place: the bot leaves in the tic the
// player comes in. With neither a free slot nor a bot left there is no place to offer.
TEST_F(Hosting, AJoiningPlayerTakesTheHighestBotsPlaceWhenNoSlotIsFree)
{
	FakeNetDriver driver;
	yrvo::test::UseNetGame(true);
	SV_StartSinglePlayerServer(0, true);
	yrvo::test::RunNetTic(); // the server's own player
	// Fills slots 1 to 15 with bots directly in the tables, without add commands. Together with
	// the server's player in slot 0, no slot is free.
	for (int32_t slot = 1; slot < MAXPLAYERS; slot++)
	{
		playeringame[slot] = 1;
		players[slot].bot = true;
	}
	EXPECT_EQ(SV_PlacesForJoin(), MAXPLAYERS - 1) << "every bot can give way";
	nodeingame[3] = true;
	nodewaiting[3] = 1;
	const joiningplayer_t joining[4] = {{"Joiner", nullptr, {}}, {}, {}, {}};
	EXPECT_TRUE(SV_AddWaitingPlayers(3, nullptr, joining));
	// The count falls from 15 to 14 as soon as the join is queued, before the tic runs it.
	// Otherwise a second asker could be promised the same bot's place.
	EXPECT_EQ(SV_PlacesForJoin(), MAXPLAYERS - 2) << "the promised place is no longer offered";
	yrvo::test::RunNetTic();
	EXPECT_TRUE(playeringame[MAXPLAYERS - 1]);
	EXPECT_FALSE(players[MAXPLAYERS - 1].bot);
	EXPECT_EQ(player_names[MAXPLAYERS - 1], std::string("Joiner"));
	EXPECT_EQ(playernode[MAXPLAYERS - 1], 3) << "the server keeps the player's node";
	EXPECT_EQ(nodetoplayer[0][3], MAXPLAYERS - 1);
	for (int32_t slot = 1; slot < MAXPLAYERS - 1; slot++)
		EXPECT_TRUE(playeringame[slot] && players[slot].bot) << slot;

	// The same slots now count as people. Nobody can give way any more, so the places offered drop
	// to 0.
	for (int32_t slot = 1; slot < MAXPLAYERS; slot++)
		players[slot].bot = false;
	EXPECT_EQ(SV_PlacesForJoin(), 0);
}

TEST_F(Hosting, BotsFromTheServerTakeFreeUnmappedSlots)
{
	yrvo::test::JoinPlayers(2);
	// Slot 2 is not in the game yet but already mapped to node 5. A bot put there would collide
	// with the player about to arrive, so the search has to pass over it to slot 3.
	nodetoplayer[0][5] = 2; // slot 2 is promised to a joining node
	yrvo::test::Scoped<int32_t> skins(numskins, 4);
	uint8_t slot = 0;
	ASSERT_TRUE(K_AddBotFromServer(9, 20, 1, &slot));
	// The slot comes back as the place to go on searching, one past the slot taken, so that a
	// caller adding several bots can pass it in again.
	EXPECT_EQ(slot, 4);
	ASSERT_EQ(yrvo::test::SentNetXCmds().size(), 1u);
	EXPECT_EQ(yrvo::test::SentNetXCmds().back().id, XD_ADDBOT);
	// The values are brought into range before they are sent: slot 3, skin 9 lowered to 3 as the
	// last of four, difficulty 20 lowered to 13, and style 1 unchanged.
	EXPECT_EQ(yrvo::test::SentNetXCmds().back().payload, (std::vector<uint8_t>{3, 3, 13, 1}));
	for (int32_t i = 3; i < MAXPLAYERS; i++)
		playeringame[i] = 1;
	slot = 0;
	// With slot 2 still promised and the others taken, the search reaches the end. It returns
	// false, queues no bot and leaves slot at 16.
	EXPECT_FALSE(K_AddBotFromServer(0, 1, 0, &slot));
	EXPECT_EQ(slot, MAXPLAYERS);
}

TEST_F(Hosting, PlayersAreNamedBySlotOrName)
{
	yrvo::test::JoinPlayers(3);
	// Gives slot 1 a known name. The lookup for "player b" below then shows that case does not
	// matter.
	std::snprintf(player_names[1], sizeof player_names[1], "Player B");
	struct Case
	{
		const char *text;
		int expected;
		// True where the lookup prints that there is no such player. Text made of digits is taken
		// as a slot number and fails silently, whether the slot is empty (3), past the table (17)
		// or too large for an int.
		bool tells;
	};
	const Case cases[] = {
		{"0", 0, false},
		{"2", 2, false},
		{"3", -1, false},
		{"17", -1, false},
		{"99999999999999999999", -1, false},
		{"player b", 1, false},
		{"Nobody", -1, true},
	};
	for (const Case &c : cases)
	{
		int got = 0;
		const std::string printed = Captured([&] { got = nametonum(c.text); });
		EXPECT_EQ(got, c.expected) << c.text;
		EXPECT_EQ(printed == std::string("There is no player named \"") + c.text + "\"\n", c.tells)
			<< c.text << ": " << printed;
	}
}

// Adds a running dedicated server and a fixed clock to the hosting fixture. The answers are
// limited by time, so the tests move the clock themselves instead of depending on how fast they
// run.
class InfoAnswers : public Hosting
{
protected:
	void SetUp() override
	{
		Hosting::SetUp();
		yrvo::test::UseDedicatedServer();
		SV_SpawnServer();
		saved_time_ = g_time.time;
		g_time.time = 1000;
	}
	void TearDown() override
	{
		g_time.time = saved_time_;
		Hosting::TearDown();
	}
	static std::vector<uint8_t> Request(uint32_t time)
	{
		// The version byte, then the asker's clock with its low byte first: 0x01020304 goes out as
		// 04 03 02 01. The answer must carry the same four bytes back.
		return {NETVERSION, static_cast<uint8_t>(time), static_cast<uint8_t>(time >> 8),
			static_cast<uint8_t>(time >> 16), static_cast<uint8_t>(time >> 24)};
	}
	uint32_t saved_time_ = 0;
};

TEST_F(InfoAnswers, AnAskerGetsBothPacketsThenItsNodeCloses)
{
	FakeNetDriver driver;
	yrvo::test::JoinPlayer(4);
	std::snprintf(player_names[4], sizeof player_names[4], "Fourth");
	// Node 7 has not joined. The request alone opens it, and once both packets are sent it has to
	// close again, or passing askers would use up the nodes.
	driver.Deliver(7, PT_ASKINFO, 0, 0, Request(0x01020304));
	GetPackets();
	const std::vector<datagram_t> sent = driver.TakeSent(7);
	ASSERT_EQ(sent.size(), 2u);
	ASSERT_EQ(sent[0].type(), PT_SERVERINFO);
	const uint8_t *info = sent[0].packet().payload;
	ASSERT_GE(sent[0].payloadlength(), SERVERINFO_FIXEDLENGTH);
	EXPECT_EQ(info[0], 255);
	EXPECT_EQ(std::string(reinterpret_cast<const char *>(info + 2)), "Quelvarine");
	EXPECT_EQ(info[18], NETVERSION);
	EXPECT_EQ(info[24], 1) << "one player";
	// The limit told is capped at 15 even when the setting allows more.
	EXPECT_EQ(info[25], std::min(cv_maxconnections.value, 15));
	EXPECT_EQ(info[53] & SV_DEDICATED, SV_DEDICATED);
	EXPECT_EQ(ByteReader(info + 55, 4).u32(), 0x01020304u) << "the asker's clock comes back";
	ASSERT_EQ(sent[1].type(), PT_PLAYERINFO);
	ASSERT_EQ(sent[1].payloadlength(), PLAYERINFO_LENGTH);
	const uint8_t *entries = sent[1].packet().payload;
	// An entry begins with its slot number, or 255 when the slot is empty, and the name starts at
	// the next byte. One player in slot 4 therefore leaves 255 in all the other entries.
	for (std::size_t i = 0; i < PLAYERINFO_ENTRIES; i++)
		EXPECT_EQ(entries[i * PLAYERINFO_ENTRYLENGTH], i == 4 ? 4 : 255) << i;
	EXPECT_EQ(std::string(reinterpret_cast<const char *>(entries + 4 * PLAYERINFO_ENTRYLENGTH + 1)), "Fourth");
	EXPECT_FALSE(Net_IsNodeOpen(7));
}

// A host that renames its server while hosting (a "+servername" of the command line runs after the dedicated
// server started) is asked and joined under the new name, its colour codes kept.
TEST_F(InfoAnswers, TheNameTheHostSetsWhileHostingIsTheOneTold)
{
	FakeNetDriver driver;
	CV_Set(&cv_servername, "Renamed ^3host");
	driver.Deliver(7, PT_ASKINFO, 0, 0, Request(0));
	GetPackets();
	const std::vector<datagram_t> sent = driver.TakeSent(7);
	// The setting is restored before the assertions, because a failed ASSERT leaves the test at
	// once. The packets are already taken, and connectedservername is a text of its own that this
	// does not touch.
	CV_StealthSet(&cv_servername, cv_servername.defaultvalue);
	ASSERT_FALSE(sent.empty());
	ASSERT_GE(sent[0].payloadlength(), SERVERINFO_FIXEDLENGTH);
	// The typed "^3" travels as the single byte 0x83. In the literal the escape ends at the h,
	// which is no hexadecimal digit.
	EXPECT_EQ(std::string(reinterpret_cast<const char *>(sent[0].packet().payload + 63)), "Renamed \x83host");
	EXPECT_STREQ(connectedservername, "Renamed \x83host");
}

// The information carries the rated players' average while a network race uses power levels, else -1.
TEST_F(InfoAnswers, TheAveragePowerLevelShowsWhileRatingsAreInUse)
{
	FakeNetDriver driver;
	yrvo::test::JoinPlayers(2);
	clientpowerlevels[0][0] = 3000;
	clientpowerlevels[1][0] = 5000;
	const yrvo::test::Scoped<uint32_t> rules(gametyperules, GTR_CIRCUIT);
	const yrvo::test::Scoped<int16_t> type(gametype, 0);
	// Sends one request and reads the average from the answer as a signed 16-bit number, so FF FF
	// is -1. Without an answer it gives 0, which neither check accepts.
	const auto average = [&] {
		driver.Deliver(7, PT_ASKINFO, 0, 0, Request(1));
		GetPackets();
		const std::vector<datagram_t> sent = driver.TakeSent(7);
		return sent.empty() ? 0 : static_cast<int16_t>(ByteReader(sent[0].packet().payload + 402, 2).u16());
	};
	yrvo::test::Scoped<int32_t> use(cv_kartusepwrlv.value, 0);
	EXPECT_EQ(average(), -1) << "usepwrlv off";
	cv_kartusepwrlv.value = 1;
	// Moves the clock on, so the second request does not fall into the same second as the first.
	// The average is then (3000 + 5000) / 2 = 4000.
	g_time.time += 1000;
	EXPECT_EQ(average(), 4000);
	// The levels are global and not put back by a scope, so they are cleared by hand.
	clientpowerlevels[0][0] = clientpowerlevels[1][0] = 0;
}

TEST_F(InfoAnswers, ABurstFromOneAddressIsAnsweredAFewTimesASecond)
{
	FakeNetDriver driver;
	for (int32_t i = 0; i < 20; i++)
		driver.Deliver(7, PT_ASKINFO, 0, 0, Request(static_cast<uint32_t>(i)));
	driver.Deliver(8, PT_ASKINFO, 0, 0, Request(0));
	// One call handles all 21 requests at the same clock value. Each request answered brings two
	// packets, which is why the limit is doubled below.
	GetPackets();
	EXPECT_EQ(driver.TakeSent(7).size(), 2 * INFOANSWERS_PER_SECOND);
	EXPECT_EQ(driver.TakeSent(8).size(), 2u) << "another address has its own answers";
	FakeNetDriver::Advance(TICRATE);
	driver.Deliver(7, PT_ASKINFO, 0, 0, Request(0));
	GetPackets();
	EXPECT_EQ(driver.TakeSent(7).size(), 2u) << "the next second answers again";

	// A request through the master server is never answered.
	driver.Deliver(9, PT_ASKINFOVIAMS, 0, 0, Request(0));
	GetPackets();
	EXPECT_TRUE(driver.TakeSent(9).empty());
}

TEST_F(InfoAnswers, ServerPacketsFromAPlayerCostItsSlot)
{
	FakeNetDriver driver;
	// The first joining node of a dedicated server gets slot 1, so node 1 in the warning and
	// player 1 in the kick are the same machine.
	JoinNodes(1, 1);
	ASSERT_TRUE(playeringame[1]);
	// The join queued commands of its own. They are forgotten here, so the list compared at the
	// end holds only what the packet caused.
	yrvo::test::ForgetSentNetXCmds();
	driver.Deliver(1, PT_FILEFRAGMENT, 0, 0, std::vector<uint8_t>(12));
	const std::string printed = Captured(GetPackets);
	EXPECT_NE(printed.find("PT_FILEFRAGMENT received from non-host 1"), std::string::npos) << printed;
	EXPECT_EQ(QueuedKicks(), (std::vector<std::pair<int, int>>{{1, KICK_MSG_CON_FAIL}}));
}
} // namespace

} // namespace unity_net_hosting_test
