// The online screens: the lock on the hub, joining by a typed or remembered
// address (the connect routine gets it as one plain word, or nothing at
// all, and never as console text), the master-server warning, the browser's sort orders, scrolling and
// the list it fetches from the master server double on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/keys.h"
#include "core/m_joinedips.h"
#include "game/g_gamedata.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "menu_fixture.h"
#include "info/info_cups.h"
#include "info/info_gametypes.h"
#include "menus/k_menu.h"
#include "menus/k_menu_online.h"
#include "menus/k_menu_screens.h"
#include "net/d_clisrv.h"
#include "net/d_clisrv_join.h"
#include "net/d_net.h"
#include "net/d_netxcmd.h"
#include "net/d_serverlist.h"
#include "net/fake_net_driver.h"
#include "net/ms_double.h"
#include "net/mserv.h"
#include "net/server_info_bytes.h"
#include "support/scoped_value.h"

namespace unity_menus_online_menu_test
{
namespace
{
using yrvo::test::Scoped;

// What the connect routine was asked for, in order. It is emptied for each test but not between
// joins within one, so a test that joins twice clears it itself.
std::vector<std::string> reached;

// Reports success without opening anything, so that a join carries on to the step that makes the
// node.
bool OpenSocket()
{
	return true;
}

// The connect routine's host and port; no node is made, so nothing is sent.
int32_t RecordNode(const char *host, const char *port)
{
	reached.push_back(std::string(host) + (port ? std::string(" ") + port : std::string()));
	// No node could be made, which ends the join here.
	return -1;
}

// Nothing here reaches past this machine: the master server's official
// address is a closed port on 127.0.0.1 for these tests.
constexpr const char *kOfficial = "http://127.0.0.1:9/ms";

class OnlineMenu : public MenuWorld
{
protected:
	// The initialiser runs before the body, so the real default is saved before it is replaced.
	// Only the pointer is kept, not a copy of the text.
	OnlineMenu() : official_(cv_masterserver.defaultvalue)
	{
		// Both the default and the value become the closed port, so the setting counts as
		// unchanged and the master-server warning stays away until a test changes the address.
		cv_masterserver.defaultvalue = kOfficial;
		CV_Set(&cv_masterserver, kOfficial);
		cv_advertise.value = 0;
		M_NewGameDataStruct();
		gamedata->gonerlevel = GDGONER_DONE;
		// Entry 0 becomes the one that guards online play, and it starts locked. Unlock only flips
		// the flag in the game data, so it depends on this setup.
		unlockables[0].conditionset = 1;
		unlockables[0].type = SECRET_ONLINE;
		gamedata->unlocked[0] = false;
		// Remembered addresses outlive a test. One left behind would turn the Direct Join row into
		// a row with arrows.
		for (joinedip_t &entry : joinedIPlist)
			entry = {};
		reached.clear();
		COM_BufClear();
	}
	~OnlineMenu() override
	{
		// Browser threads are waited for before anything is put back, and master-server requests
		// before the address is, so neither is still running when the settings they were started
		// under change.
		M_WaitForBrowserThreads();
		COM_BufClear();
		for (joinedip_t &entry : joinedIPlist)
			entry = {};
		unlockables[0] = {};
		MS_WaitForRequests();
		cv_masterserver.defaultvalue = official_;
		CV_StealthSet(&cv_masterserver, official_);
		CV_StealthSet(&cv_advertise, cv_advertise.defaultvalue);
	}
	const char *official_;

	static void Unlock() { gamedata->unlocked[0] = true; }
	// One menu tic with the key newly pressed.
	static void Tic(int32_t key)
	{
		// The empty sample comes first so that the key counts as newly pressed even if the last
		// tic used the same one. Press releases the key again but leaves the sampled command in
		// place for the ticker to read.
		menucmd[0].delay = 0;
		Sample();
		Press(key);
		M_Ticker();
	}

	// Runs the menu action with a connect routine that only records where it would go; nothing may
	// go through the console on the way.
	template <typename F>
	static std::vector<std::string> Joined(F &&action)
	{
		{
			// Both network hooks are replaced only inside this inner block and come back when it
			// ends, even if the action returns early.
			Scoped<bool (*)()> open(I_NetOpenSocket, OpenSocket);
			Scoped<int32_t (*)(const char *, const char *)> make(I_NetMakeNodewPort, RecordNode);
			yrvo::test::Captured([&action] {
				action();
				// The action only leaves a join pending. Without this call no host would reach
				// RecordNode and every join would look refused.
				CL_RunPendingConnect(); // the next tic
			});
		}
		EXPECT_EQ(COM_BufSize(), 0u) << "console text was queued";
		// A join may leave the game marked as a network game, which would change how the next menu
		// action behaves.
		netgame = multiplayer = false;
		return reached;
	}

	// Replaces the whole list: the update call empties it before the entries are appended. The
	// ultimate count is set to match, as though every server asked had answered.
	static void Servers(std::initializer_list<serverlistentry_t> entries)
	{
		CL_UpdateServerList();
		for (const serverlistentry_t &entry : entries)
			serverlist[serverlistcount++] = entry;
		serverlistultimatecount = serverlistcount;
	}

	static serverlistentry_t Server(const char *name, uint32_t ping, uint8_t players, uint8_t maxplayers = 16,
		int16_t power = -1, const char *gametype = "Race")
	{
		serverlistentry_t entry{};
		std::snprintf(entry.address, sizeof entry.address, "127.0.0.1:%u", 5029 + ping);
		std::snprintf(entry.servername, sizeof entry.servername, "%s", name);
		std::snprintf(entry.gametypename, sizeof entry.gametypename, "%s", gametype);
		entry.time = ping;
		entry.numberofplayer = players;
		entry.maxplayer = maxplayers;
		entry.avgpwrlv = power;
		return entry;
	}

	// Joins the names in list order with single spaces, so a test can compare the whole order as
	// one string. Names used with it should hold no spaces.
	static std::string Order()
	{
		std::string names;
		for (uint32_t i = 0; i < serverlistcount; i++)
			names += std::string(i ? " " : "") + serverlist[i].servername;
		return names;
	}
};

TEST_F(OnlineMenu, TheHubStaysLockedUntilOnlinePlayIsUnlocked)
{
	OpenOn(&PLAY_MainDef);
	yrvo::test::RecordSounds();
	M_MPOptSelectInit(0);
	EXPECT_EQ(currentMenu, &PLAY_MainDef);
	ASSERT_TRUE(menumessage.active);
	EXPECT_STREQ(menumessage.header, "No Way? No Way!");
	EXPECT_EQ(Sounds(), std::vector<int32_t>{376});

	// Drops the box without running its routine, so that a box found later can only be a new one.
	menumessage = {};
	Unlock();
	M_MPOptSelectInit(0);
	EXPECT_EQ(currentMenu, &PLAY_MP_OptSelectDef);
	EXPECT_EQ(PLAY_MP_OptSelect[mpos_directjoin].status & MIK_MASK, MIK_CALL) << "nothing remembered: a plain row";
	EXPECT_EQ(mpmenu.extend[2].target, 74);
}

TEST_F(OnlineMenu, ATypedAddressReachesTheConnectRoutineAsOneWord)
{
	Unlock();
	OpenOn(&PLAY_MainDef);
	M_MPOptSelectInit(0);
	// The argument picks the action: 2 opens the keyboard, 1 steps to the next remembered address
	// and -1 asks whether to join the one shown.
	direct_join_routine(2);
	ASSERT_TRUE(menutyping.active) << "Direct Join opens the keyboard";
	ASSERT_NE(menutyping.queryroutine, nullptr);
	// The entry's own routine is called as if the text had been typed and confirmed, which leaves
	// out the keyboard and its fade.
	EXPECT_EQ(Joined([] { menutyping.queryroutine("127.0.0.1:5029"); }), std::vector<std::string>{"127.0.0.1 5029"});
}

TEST_F(OnlineMenu, AnAddressThatCouldRunCommandsIsRefusedAndNothingIsContacted)
{
	// Each text breaks the rule of one plain word in its own way: a quote, a semicolon, a line
	// break, a space, and nothing at all.
	const char *hostile[] = {"127.0.0.1\"; quit", "127.0.0.1;quit", "127.0.0.1\nquit", "127.0.0.1 quit", ""};
	for (const char *address : hostile)
	{
		menumessage = {};
		// The record is not cleared between rounds, so a single contact would fail this round and
		// all that follow.
		EXPECT_TRUE(Joined([address] { M_JoinIP(address); }).empty()) << address;
		// A refused address is explained in a box, while an empty one is passed over without a
		// word.
		EXPECT_EQ(menumessage.active, *address != '\0') << address;
	}
	// The rule must still let through a bracketed IPv6 address with a port, and a host name with
	// dots and hyphens.
	EXPECT_TRUE(M_IsPlainAddress("[::1]:5029"));
	EXPECT_TRUE(M_IsPlainAddress("race.example-host.test"));
}

TEST_F(OnlineMenu, RememberedAddressesAreSteppedAskedForAndJoined)
{
	Unlock();
	// Slot 0 stays empty on purpose, so both the first choice and the wrap from slot 2 have to
	// step over it.
	std::snprintf(joinedIPlist[1].address, sizeof joinedIPlist[1].address, "127.0.0.1:5030");
	std::snprintf(joinedIPlist[2].address, sizeof joinedIPlist[2].address, "127.0.0.1:5031");
	OpenOn(&PLAY_MainDef);
	M_MPOptSelectInit(0);
	EXPECT_EQ(PLAY_MP_OptSelect[mpos_directjoin].status & MIK_MASK, MIK_ARROWS);
	EXPECT_EQ(cv_dummyipselect.value, 1) << "the first slot with an address";
	direct_join_routine(1);
	EXPECT_EQ(cv_dummyipselect.value, 2);
	direct_join_routine(1);
	EXPECT_EQ(cv_dummyipselect.value, 1) << "the empty slot 0 is stepped over";

	direct_join_routine(-1);
	ASSERT_TRUE(menumessage.active);
	EXPECT_STREQ(menumessage.header, "Direct Join");
	EXPECT_NE(std::string(menumessage.message).find("Connect to 127.0.0.1:5030?"), std::string::npos);
	// Declining is tried before accepting, because the record is shared by both joins and must
	// still be empty here.
	EXPECT_TRUE(Joined([] { menumessage.routine(2); }).empty()) << "Back joins nothing";
	EXPECT_EQ(Joined([] { menumessage.routine(1); }), std::vector<std::string>{"127.0.0.1 5030"});
}

TEST_F(OnlineMenu, TheAddressScreenJoinsItsRowsAndAnEmptySlotFails)
{
	std::snprintf(joinedIPlist[0].address, sizeof joinedIPlist[0].address, "127.0.0.1:5040");
	OpenOn(&PLAY_MP_OptSelectDef);
	M_MPJoinIPInit(0);
	ASSERT_EQ(currentMenu, &PLAY_MP_JoinIPDef);
	yrvo::test::RecordSounds();
	// The second slot was emptied by the fixture, so confirming it has no address to join and only
	// plays a sound.
	itemOn = mpjoin_slot2;
	EXPECT_TRUE(Joined([] { Tic('a'); }).empty());
	EXPECT_EQ(Sounds(), std::vector<int32_t>{113});

	itemOn = mpjoin_slot1;
	EXPECT_EQ(Joined([] { Tic('a'); }), std::vector<std::string>{"127.0.0.1 5040"});
	// Joined returns everything recorded so far, so the first address has to go before the next
	// join is compared.
	reached.clear();
	CV_Set(&cv_dummyip, "127.0.0.1:5041");
	itemOn = mpjoin_connect;
	EXPECT_EQ(Joined([] { Tic('a'); }), std::vector<std::string>{"127.0.0.1 5041"});
}

TEST_F(OnlineMenu, AChangedMasterServerIsNaggedAboutUntilTheCounterRunsOut)
{
	Unlock();
	OpenOn(&PLAY_MP_OptSelectDef);
	// Only the path differs from the official address, and that is enough to count as changed.
	CV_Set(&cv_masterserver, "http://127.0.0.1:9/elsewhere");
	CV_SetValue(&cv_masterserver_nagattempts, 2);
	// Declining lowers the counter once in a run, however often it is declined.
	for (int32_t time = 0; time < 2; time++)
	{
		menumessage = {};
		M_PreMPRoomSelectInit(0);
		ASSERT_TRUE(menumessage.active);
		EXPECT_STREQ(menumessage.header, "Server Browser Alert");
		EXPECT_NE(std::string(menumessage.message).find("see games from"), std::string::npos);
		// 2 is the answer that declines. The first round takes the counter from 2 to 1, and the
		// second must leave it at 1.
		menumessage.routine(2);
		EXPECT_EQ(cv_masterserver_nagattempts.value, 1);
	}
	// Fixing puts the official address and the counter back.
	menumessage = {};
	M_PreMPHostInit(0);
	ASSERT_TRUE(menumessage.active);
	EXPECT_NE(std::string(menumessage.message).find("host games on"), std::string::npos);
	yrvo::test::RecordSounds();
	// 1 is the answer that fixes the setting, and the host screen then opens without being asked
	// for again.
	menumessage.routine(1);
	EXPECT_TRUE(CV_IsSetToDefault(&cv_masterserver));
	EXPECT_EQ(cv_masterserver_nagattempts.value, 5);
	// Only the first sound is compared, since opening the host screen may add others after it.
	EXPECT_EQ(Sounds().front(), 292);
	EXPECT_EQ(currentMenu, &PLAY_MP_HostDef);

	// With the counter at 0 nothing is asked.
	CV_Set(&cv_masterserver, "http://127.0.0.1:9/elsewhere");
	// The address is changed once more, so it is the counter alone that keeps the box away.
	CV_SetValue(&cv_masterserver_nagattempts, 0);
	menumessage = {};
	M_PreMPHostInit(0);
	EXPECT_FALSE(menumessage.active);
}

TEST_F(OnlineMenu, TheHostScreenOpensOnMapSelectAndNamesItsGametype)
{
	Unlock();
	OpenOn(&PLAY_MainDef);
	M_MPOptSelectInit(0);
	M_PreMPHostInit(0);
	// The loop stops as soon as the host screen is current. The limit of 20 tics keeps a stuck
	// slide from hanging the test, and the ASSERT below then reports it.
	for (int32_t tic = 0; tic < 20 && currentMenu != &PLAY_MP_HostDef; tic++)
		M_Ticker(); // the hub and the host screen slide from one to the other
	ASSERT_EQ(currentMenu, &PLAY_MP_HostDef);
	EXPECT_EQ(itemOn, 3) << "Map Select under the cursor";
	EXPECT_EQ(mpmenu.extend[0].extend, 1);
	M_Ticker();
	// Checked with ASSERT because the value is used as an index on the next line, where a negative
	// one would read outside the table.
	ASSERT_GE(menugametype, 0);
	EXPECT_STREQ(PLAY_MP_Host[0].text, gametypes[menugametype]->name);

	// With no level of the gametype loaded the map choice says so.
	yrvo::test::RecordSounds();
	M_MPSetupNetgameMapSelect(0);
	EXPECT_TRUE(levellist.netgame) << "the network game's level list";
	ASSERT_TRUE(menumessage.active);
	EXPECT_STREQ(menumessage.header, "Online Play");
	EXPECT_NE(std::string(menumessage.message).find(gametypes[menugametype]->name), std::string::npos);
	EXPECT_EQ(Sounds(), std::vector<int32_t>{515});
}

TEST_F(OnlineMenu, EachSortOrderFallsBackToThePingOnTies)
{
	struct Case
	{
		const char *order;
		const char *expected;
	} cases[] = {
		{"Recommended", "few fewslow many empty"},
		{"Ping", "empty few many fewslow"},
		{"AVG. Power Level", "empty many few fewslow"},
		{"Most Players", "many few fewslow empty"},
		{"Least Players", "empty few fewslow many"},
		{"Max Player Slots", "empty many few fewslow"},
		{"Gametype", "empty many few fewslow"},
	};
	for (const Case &c : cases)
	{
		// The list is refilled for each order, so no case profits from the one before. few and
		// fewslow tie on players, slots and power, and only their pings of 30 and 90 separate
		// them. Recommended puts empty last although its ping of 10 is the lowest.
		Servers({Server("fewslow", 90, 2, 8, 1000, "race"), Server("empty", 10, 0, 16, -1, "Battle"),
			Server("many", 50, 9, 16, -1, "Battle"), Server("few", 30, 2, 8, 1000, "Race")});
		CV_Set(&cv_serversort, c.order);
		// Sorts directly, so the result does not depend on whether setting the order counted as a
		// change.
		M_SortServerList();
		EXPECT_EQ(Order(), c.expected) << c.order;
	}
	// Equal pings fall back to the name, byte by byte.
	Servers({Server("b", 20, 1), Server("B", 20, 1), Server("a", 20, 1)});
	CV_Set(&cv_serversort, "Ping");
	// The last order set above was Gametype, so Ping is a real change and its handler runs without
	// a call to sort. Capital B is 66, a is 97 and b is 98, which gives this order.
	EXPECT_EQ(Order(), "B a b") << "the setting's change handler sorts";
}

TEST_F(OnlineMenu, TheCursorStaysInTheFifthRowAndAnEmptyListIsSkipped)
{
	OpenOn(&PLAY_MP_OptSelectDef);
	M_SetupNextMenu(&PLAY_MP_ServerBrowserDef, true);
	CL_UpdateServerList();
	itemOn = mpsb_sortby;
	Press(KEY_UPARROW);
	M_Ticker();
	EXPECT_EQ(itemOn, mpsb_refresh) << "up from SORT BY skips the empty list";
	// Clears the wait left by the last move; otherwise the next press could be ignored as a
	// repeat.
	menucmd[0].delay = 0;
	Press(KEY_DOWNARROW);
	M_Ticker();
	EXPECT_EQ(itemOn, mpsb_sortby) << "down from REFRESH skips it too";

	CL_UpdateServerList();
	for (uint32_t i = 0; i < 10; i++)
		serverlist[serverlistcount++] = Server(std::to_string(i).c_str(), i, 1);
	itemOn = mpsb_list;
	mpmenu.servernum = mpmenu.scrolln = 0;
	for (int32_t step = 1; step <= 9; step++)
	{
		menucmd[0].delay = 0;
		Press(KEY_DOWNARROW);
		M_Ticker();
		ASSERT_EQ(itemOn, mpsb_list);
		EXPECT_EQ(mpmenu.servernum, step);
		// At step 5 the list has scrolled by 1, so server 5 stands in the fifth row. From step 8
		// the scroll stays at its limit of 4, and the last step moves the cursor down a row
		// instead.
		EXPECT_EQ(mpmenu.scrolln, std::clamp(step - 4, 0, 4)) << "step " << step;
	}
	menucmd[0].delay = 0;
	Press(KEY_DOWNARROW);
	M_Ticker();
	EXPECT_EQ(itemOn, mpsb_sortby) << "past the last server the cursor comes round";
	EXPECT_EQ(mpmenu.servernum, 0);
	EXPECT_EQ(mpmenu.scrolln, 0);
	// Four scrolled rows of 18 make 72, and the same tic has already halved that to 36.
	EXPECT_EQ(mpmenu.slide, 4 * 18 / 2) << "the list slides back, halved by the tick";

	// A refresh that shortens the list keeps the cursor within it.
	mpmenu.servernum = 9;
	mpmenu.scrolln = 4;
	serverlistcount = 3;
	M_MPServerBrowserTick();
	EXPECT_EQ(mpmenu.servernum, 2);
	EXPECT_EQ(mpmenu.scrolln, 0);
}

TEST_F(OnlineMenu, ConfirmingAServerJoinsItsAddress)
{
	OpenOn(&PLAY_MP_OptSelectDef);
	M_SetupNextMenu(&PLAY_MP_ServerBrowserDef, true);
	Servers({Server("first", 1, 1), Server("second", 2, 1)});
	itemOn = mpsb_list;
	// Index 1 is the server with ping 2, whose address ends in port 5031.
	mpmenu.servernum = 1;
	EXPECT_EQ(Joined([] {
		Press('a');
		M_Ticker();
	}),
		std::vector<std::string>{"127.0.0.1 5031"});
}

// Lets the real browser fetch its list from a local master server double, with a fake network
// driver underneath. The node hook records each server asked instead of sending anything.
class OnlineBrowser : public OnlineMenu
{
protected:
	OnlineBrowser()
	{
		// Members are built before this body runs, so the double already has an address to give.
		// The base class had set the closed port.
		CV_Set(&cv_masterserver, double_.base().c_str());
		netgame = false; // at the title, as the browser finds it
	}
	~OnlineBrowser() override
	{
		// The order matters: the list is reset, the threads and requests finish, and only then
		// does the address change. The double is a member, so it is still there for all of this.
		CL_ResetServerList();
		netgame = multiplayer = false;
		M_WaitForBrowserThreads();
		MS_WaitForRequests();
		CV_Set(&cv_masterserver, kOfficial);
	}
	// The servers the fetched list named, each asked on a node of its own.
	std::vector<std::string> Fetch()
	{
		// Waiting for the threads first makes the result certain: the single tick afterwards finds
		// the finished list and asks its servers. Clearing the record means only this fetch is
		// returned.
		asked.clear();
		yrvo::test::Captured([] {
			M_WaitForBrowserThreads();
			M_MPServerBrowserTick();
		});
		return asked;
	}
	static inline std::vector<std::string> asked;
	static int32_t AskNode(const char *host, const char *port)
	{
		asked.push_back(std::string(host) + ":" + port);
		// Nodes are numbered from 1 in the order the servers were asked, so a test can answer as
		// the second listed server by using node 2.
		return static_cast<int32_t>(asked.size());
	}
	yrvo::test::MasterServerDouble double_;
	yrvo::test::FakeNetDriver wire_;
	// Declared after the driver, so these two hooks are set last and are the ones in force during
	// a test. They are also the first to be put back.
	Scoped<bool (*)()> open_{I_NetOpenSocket, OpenSocket};
	Scoped<int32_t (*)(const char *, const char *)> make_{I_NetMakeNodewPort, AskNode};
};

TEST_F(OnlineBrowser, TheListComesFromTheMasterServerAndANewerQueryWins)
{
	ASSERT_FALSE(double_.base().empty()) << "the master server double did not start";
	// Each line holds an address, a port and then the room for a name, which may contain spaces.
	double_.Answer("list", "127.0.0.1 5029 First race\n127.0.0.1 5030 Second race\n");
	OpenOn(&PLAY_MP_OptSelectDef);
	M_ServersMenu(0);
	ASSERT_EQ(currentMenu, &PLAY_MP_ServerBrowserDef);
	EXPECT_EQ(Fetch(), (std::vector<std::string>{"127.0.0.1:5029", "127.0.0.1:5030"}));
	// Nobody has answered yet: this counts the servers asked, not those listed.
	EXPECT_EQ(serverlistultimatecount, 2u) << "both are asked for their information";
	EXPECT_EQ(M_GetWaitingMode(), 0);

	// The list of the first of two quick openings is left behind.
	double_.Answer("list", "127.0.0.1 5031 Only race\n");
	M_ServersMenu(0);
	M_ServersMenu(0);
	// The second opening makes the first query out of date, so the address comes back once and not
	// twice.
	EXPECT_EQ(Fetch(), std::vector<std::string>{"127.0.0.1:5031"});
	EXPECT_EQ(serverlistultimatecount, 1u);

	// A newer version is told before the list.
	double_.Answer("version", "5 2.4\n");
	// Cleared so that the box found below must come from the version answer. The text shown is the
	// second field of that answer, 2.4.
	menumessage = {};
	M_RefreshServers(0);
	M_ServersMenu(0);
	EXPECT_EQ(Fetch(), std::vector<std::string>{"127.0.0.1:5031"});
	ASSERT_TRUE(menumessage.active);
	EXPECT_STREQ(menumessage.header, "Game Update");
	EXPECT_NE(std::string(menumessage.message).find("The newest version is: 2.4"), std::string::npos);
	// The notice does not replace the list, which is still fetched behind it.
	EXPECT_EQ(serverlistultimatecount, 1u);
}

// The listed servers' answers come in one by one: each takes its place in the chosen order, and the chosen room
// keeps the others out.
TEST_F(OnlineBrowser, AnswersTakeTheChosenOrderAndOnlyTheRoomsServersAreListed)
{
	double_.Answer("list", "127.0.0.1 5029 Slow\n127.0.0.1 5030 Quick\n127.0.0.1 5031 Added\n");
	CV_Set(&cv_serversort, "Ping");
	const auto answer = [](int32_t node, const char *name, uint32_t ping, bool modified) {
		// The time is set back by the ping, so the answer looks as if it had been under way for
		// that many tics.
		const std::vector<uint8_t> info = yrvo::test::Info(name, 1, "Race", I_GetTime() - ping, modified);
		CL_HandleServerListInfo(node, info.data(), info.size());
	};
	for (const uint8_t room : {0, 1})
	{
		SCOPED_TRACE(room);
		OpenOn(&PLAY_MP_OptSelectDef);
		// The room is chosen before the browser opens, because it decides which answers are let
		// into the list.
		mpmenu.room = room;
		M_ServersMenu(0);
		ASSERT_EQ(Fetch().size(), 3u);
		answer(1, "Slow", 20, false);
		M_MPServerBrowserTick();
		// Quick answers after Slow is already listed, so it has to be sorted in ahead of it and
		// not just appended. Added is the only modified server: room 0 leaves it out, and room 1
		// lists nothing else.
		answer(2, "Quick", 2, false);
		answer(3, "Added", 1, true);
		M_MPServerBrowserTick();
		EXPECT_EQ(Order(), room ? "Added" : "Quick Slow");
	}
	CV_Set(&cv_serversort, cv_serversort.defaultvalue);
}

TEST_F(OnlineBrowser, JoiningAListedServerLeavesTheNetworkTheBrowserOpened)
{
	double_.Answer("list", "127.0.0.1 5029 First race\n");
	OpenOn(&PLAY_MP_OptSelectDef);
	M_ServersMenu(0);
	Fetch();
	ASSERT_TRUE(netgame) << "the browser asks through a network game of its own";
	// Added by hand in place of a reply. Its ping of 2 gives port 5031, unlike the fetched 5029,
	// so the join below must have used this row.
	serverlist[serverlistcount++] = Server("answered", 2, 1);
	M_SetupNextMenu(&PLAY_MP_ServerBrowserDef, true);
	itemOn = mpsb_list;
	mpmenu.servernum = 0;
	menucmd[0].delay = 0;
	EXPECT_EQ(Joined([] {
		Press('a');
		M_Ticker();
	}),
		std::vector<std::string>{"127.0.0.1 5031"})
		<< "a join by address is not refused as one while joining";
	// Leaving the browser's own network also empties the list.
	EXPECT_EQ(serverlistcount, 0u);
}

TEST_F(OnlineBrowser, LeavingTheBrowserEndsTheNetworkItOpened)
{
	double_.Answer("list", "127.0.0.1 5029 First race\n");
	OpenOn(&PLAY_MP_OptSelectDef);
	M_ServersMenu(0);
	Fetch();
	ASSERT_TRUE(netgame);
	// Going back must undo what opening the browser did: both game flags drop and the servers
	// asked are forgotten.
	M_GoBack(0);
	EXPECT_NE(currentMenu, &PLAY_MP_ServerBrowserDef);
	EXPECT_FALSE(netgame) << "back at the hub, the player plays alone again";
	EXPECT_FALSE(multiplayer);
	EXPECT_EQ(serverlistultimatecount, 0u);
}

} // namespace
} // namespace unity_menus_online_menu_test
