// The master-server client against a master server double on 127.0.0.1:
// listing, updating and removing a hosted server, the browser's questions,
// failures, overlapping requests and a change of master server.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "net/http_mserv.h"
#include "net/mserv.h"
#include "net/ms_double.h"
#include "sdl/i_tty.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "temp_dir.hpp"

namespace unity_net_mserv_test
{
namespace
{
using yrvo::test::MasterServerDouble;
std::mutex boxes_mutex;
std::vector<std::string> boxes;

class MasterServer : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		ASSERT_FALSE(double_.base().empty()) << "the master server double did not start";
		saved_box_ = ticrunnerhooks.message_box;
		ticrunnerhooks.message_box = [](const char *header, const char *text, const char *) {
			std::lock_guard<std::mutex> lock(boxes_mutex);
			boxes.push_back(std::string(header) + ": " + text);
		};
		boxes.clear();
		// Pointed at the double before the game counts as advertised: the change alone registers nothing.
		cv_advertise.value = 0;
		CV_Set(&cv_masterserver, double_.base().c_str());
		cv_advertise.value = 1;
	}
	void TearDown() override
	{
		MS_WaitForRequests();
		ticrunnerhooks.message_box = saved_box_;
		TestWorld::TearDown();
	}
	// Runs console text, then waits for the requests it started; the printed text.
	static std::string Run(const std::string &text)
	{
		return yrvo::test::Captured([&] {
			COM_BufInsertText(text.c_str());
			COM_BufExecute();
			MS_WaitForRequests();
		});
	}
	static std::string Host()
	{
		return yrvo::test::Captured([] {
			RegisterServer();
			MS_WaitForRequests();
		});
	}
	static std::vector<std::string> Boxes()
	{
		std::lock_guard<std::mutex> lock(boxes_mutex);
		return boxes;
	}

	MasterServerDouble double_;
	// A hosted, advertised network game: what the listing's settings act on (the game's own settings are not
	// registered here).
	yrvo::test::Scoped<bool> netgame_{netgame, true}, server_{server, true}, running_{serverrunning, true};
	yrvo::test::Scoped<int32_t> advertise_{cv_advertise.value, 1};
	void (*saved_box_)(const char *, const char *, const char *) = nullptr;
};

TEST_F(MasterServer, AHostIsListedUpdatedAndRemovedWithItsEscapedFieldsAndToken)
{
	CV_Set(&cv_masterserver_token, "se cr&t");
	CV_Set(&cv_server_contact, "me@home net");
	const std::string listed = Host();
	EXPECT_NE(listed.find("Master server registration successful."), std::string::npos) << listed;
	EXPECT_TRUE(MS_Listing().registered);

	// (In a running network game the setting itself travels as a net command: the command sends it at once.)
	CV_StealthSet(&cv_servername, "Quel & Race");
	const std::string updated = Run("masterserver_update");
	EXPECT_NE(updated.find("Updated master server listing."), std::string::npos) << updated;
	const std::string removed = yrvo::test::Captured([] {
		UnregisterServer();
		MS_WaitForRequests();
	});
	EXPECT_NE(removed.find("Server deregistration request successfully sent."), std::string::npos) << removed;
	EXPECT_FALSE(MS_Listing().registered);

	const std::string log = double_.Requests();
	EXPECT_NE(
		log.find("POST /games/Quelvarine/4/servers/register?v=2.2&token=se%20cr%26t port=0&contact=me%40home%20net\n"),
		std::string::npos)
		<< log;
	EXPECT_NE(log.find("POST /servers/tok1/update?v=2.2&token=se%20cr%26t title=Quel%20%26%20Race\n"),
		std::string::npos)
		<< log;
	EXPECT_NE(log.find("POST /servers/tok1/unlist?v=2.2&token=se%20cr%26t \n"), std::string::npos) << log;
	// The console shows where each request goes, never the access token.
	EXPECT_NE(
		listed.find("HMS: connecting '" + double_.base() + "games/Quelvarine/4/servers/register?v=2.2&token=***'"),
		std::string::npos)
		<< listed;
	EXPECT_EQ((listed + updated + removed).find("se%20cr%26t"), std::string::npos);
}

TEST_F(MasterServer, TheDebugLogShowsTheProtocolWithTheTokenMasked)
{
	TempDir logdir;
	FILE *log = std::fopen(logdir.file("log.txt").c_str(), "w+");
	ASSERT_NE(log, nullptr);
	yrvo::test::Scoped<FILE *> logging(logstream, log);
	CV_Set(&cv_masterserver_token, "hush123");
	EXPECT_NE(Run("masterserver_debug On").find("Master server debug messages will appear in log.txt"),
		std::string::npos);
	Host();
	std::fflush(log);
	std::ifstream in(logdir.file("log.txt"));
	const std::string text((std::istreambuf_iterator<char>(in)), {});
	std::fclose(log);
	EXPECT_NE(text.find("register?v=2.2&token=***"), std::string::npos) << text;
	EXPECT_EQ(text.find("hush123"), std::string::npos) << text;
}

TEST_F(MasterServer, AnswersThatFailLeaveTheListingAsItWas)
{
	struct Case
	{
		const char *file, *text, *seen;
	};
	const Case cases[] = {
		{"status", "503 busy", "Master server error 503: busy (malformed)"},
		{"status", "500 broken\nsecond line", "Master server error 500: broken\n"},
		{"delay", "4", "From curl_easy_perform: Timeout was reached"},
	};
	CV_Set(&cv_masterserver_timeout, "1");
	for (const Case &c : cases)
	{
		double_.Answer(c.file, c.text);
		const std::string printed = Host();
		EXPECT_NE(printed.find("There was a problem contacting the master server..."), std::string::npos) << printed;
		EXPECT_NE(printed.find(c.seen), std::string::npos) << printed;
		EXPECT_FALSE(MS_Listing().registered) << c.text;
		double_.Answer(c.file, "");
	}
	// Once the master server answers again the host is listed; a failed update is told and ends.
	Host();
	ASSERT_TRUE(MS_Listing().registered);
	double_.Answer("status", "503 busy");
	const std::string printed = Run("masterserver_update");
	EXPECT_NE(printed.find("Master server error 503: busy (malformed)"), std::string::npos) << printed;
	EXPECT_FALSE(MS_Listing().inprogress);
}

TEST_F(MasterServer, UpdatesAskedForWhileOneRunsAreSentOnceMoreWithTheNewestTitle)
{
	Host();
	ASSERT_TRUE(MS_Listing().registered);
	double_.Answer("delay", "0.5");
	const std::string printed = yrvo::test::Captured([] {
		for (const char *title : {"First", "Second", "Third"})
		{
			CV_StealthSet(&cv_servername, title);
			COM_BufInsertText("masterserver_update");
			COM_BufExecute();
		}
		MS_WaitForRequests();
		UnregisterServer();
		MS_WaitForRequests();
	});
	// One update runs, and at most one more follows it with the newest title: what was asked for meanwhile is
	// joined, never lost, and never a second thread.
	const std::string log = double_.Requests();
	std::size_t updates = 0;
	for (std::size_t at = log.find("/update?"); at != std::string::npos; at = log.find("/update?", at + 1))
		updates++;
	EXPECT_TRUE(updates == 1 || updates == 2) << log;
	ASSERT_NE(log.rfind("/update?"), std::string::npos) << log;
	const std::string last = log.substr(log.rfind("/update?"));
	EXPECT_EQ(last.substr(last.find(' ') + 1, last.find('\n') - last.find(' ') - 1), "title=Third") << log;
	EXPECT_NE(log.find("/servers/tok1/unlist"), std::string::npos) << log;
	EXPECT_FALSE(MS_Listing().registered) << printed;
	EXPECT_FALSE(MS_Listing().inprogress);
}

TEST_F(MasterServer, ANewMasterServerTakesTheListingOverWhileARequestRuns)
{
	Host();
	ASSERT_TRUE(MS_Listing().registered);
	MasterServerDouble other;
	ASSERT_FALSE(other.base().empty());
	double_.Answer("delay", "0.5");
	yrvo::test::Captured([&] {
		COM_BufInsertText("masterserver_update");
		COM_BufExecute();
		CV_Set(&cv_masterserver, other.base().c_str());
		MS_WaitForRequests();
	});
	EXPECT_NE(double_.Requests().find("/servers/tok1/unlist"), std::string::npos) << double_.Requests();
	EXPECT_NE(other.Requests().find("/servers/register"), std::string::npos) << other.Requests();
	EXPECT_EQ(other.Requests().find("/unlist"), std::string::npos) << other.Requests();
	EXPECT_TRUE(MS_Listing().registered);
	EXPECT_EQ(HMS_api() + "/", other.base());
}

std::atomic<int64_t> fakenow{1000000};

// With "masterserver_update_rate" 15 the ticker refreshes the listing 900 seconds after its last successful
// request, not a second earlier, and counts the next 900 from that refresh.
TEST_F(MasterServer, TheTickerRefreshesTheListingOnceItsMinutesHavePassed)
{
	fakenow = 1000000;
	msclock = [] { return fakenow.load(); };
	CV_Set(&cv_masterserver_update_rate, "15");
	Host();
	ASSERT_TRUE(MS_Listing().registered);
	const auto updates_at = [](int64_t seconds) {
		fakenow = seconds;
		yrvo::test::Captured([] {
			for (int i = 0; i < 35; i++)
				MasterClient_Ticker();
			MS_WaitForRequests();
		});
	};
	const auto count = [this](const std::string &path = "/update?") {
		const std::string log = double_.Requests();
		std::size_t requests = 0;
		for (std::size_t at = log.find(path); at != std::string::npos; at = log.find(path, at + 1))
			requests++;
		return requests;
	};
	struct Step
	{
		int64_t now;
		std::size_t updates;
	};
	const Step steps[] = {{1000000, 0}, {1000899, 0}, {1000900, 1}, {1000901, 1}, {1001799, 1}, {1001800, 2}};
	for (const Step &step : steps)
	{
		updates_at(step.now);
		EXPECT_EQ(count(), step.updates) << "at " << step.now - 1000000 << " s: " << double_.Requests();
	}
	// A refresh the master server refuses tries to register the server again; a refused registration waits the
	// minutes again before the next try, which lists the server once more.
	double_.Answer("status", "503 busy");
	updates_at(1002700);
	EXPECT_EQ(count(), 3u);
	EXPECT_EQ(count("/register?"), 2u) << double_.Requests();
	EXPECT_FALSE(MS_Listing().registered);
	double_.Answer("status", "");
	updates_at(1003599);
	EXPECT_EQ(count("/register?"), 2u) << double_.Requests();
	updates_at(1003600);
	EXPECT_EQ(count("/register?"), 3u) << double_.Requests();
	EXPECT_TRUE(MS_Listing().registered);
}

// Turning "advertise" off on a host that was never listed asks nothing of the master server and starts no worker.
TEST_F(MasterServer, AHostNeverListedHasNothingToRemove)
{
	const std::string printed = Run("advertise Off");
	EXPECT_EQ(double_.Requests(), "");
	EXPECT_EQ(printed.find("Removing this server"), std::string::npos) << printed;
	EXPECT_FALSE(MS_Listing().registered);
}

TEST_F(MasterServer, ARemovalWhileTheRegistrationRunsLeavesNothingListed)
{
	double_.Answer("delay", "0.5");
	yrvo::test::Captured([] {
		RegisterServer();
		UnregisterServer();
		MS_WaitForRequests();
	});
	EXPECT_FALSE(MS_Listing().registered);
	double_.Answer("delay", "");
	EXPECT_EQ(Run("listserv").find("127.0.0.1 0 "), std::string::npos);
}

TEST_F(MasterServer, TheBrowserGetsTheListTheVersionAndTheRules)
{
	double_.Answer("list",
		"192.0.2.1 5029 First race\nbroken\n192.0.2.2 notaport x\n"
		"192.0.2.3 5030 A title far longer than the thirty-one bytes a name keeps\n");
	std::unique_ptr<msg_server_t[]> list(GetShortServersList(0));
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(std::string(list[0].ip), "192.0.2.1");
	EXPECT_EQ(std::string(list[0].port), "5029");
	EXPECT_EQ(std::string(list[0].name), "First race");
	EXPECT_EQ(std::string(list[1].name), "A title far longer than the thi");
	EXPECT_EQ(list[2].valid, 0);

	// A query the browser has left behind fills nothing.
	{
		std::lock_guard<std::mutex> lock(ms_QueryId_mutex);
		ms_QueryId = 7;
	}
	list.reset(GetShortServersList(6));
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(list[0].valid, 0);

	std::unique_ptr<char[]> version(GetMODVersion(7));
	EXPECT_EQ(version, nullptr) << "4 is this version";
	double_.Answer("version", "5 2.4\n");
	version.reset(GetMODVersion(7));
	ASSERT_NE(version, nullptr);
	EXPECT_STREQ(version.get(), "2.4");

	Get_rules();
	MS_WaitForRequests();
	EXPECT_EQ(GetMasterServerRules(), "Be kind to every racer.\nNo cheating.\n");

	// Switching advertising on shows them once (the handler runs as a change of the setting runs it).
	Run("");
	yrvo::test::Captured([] {
		cv_advertise.func();
		MS_WaitForRequests();
		cv_advertise.func();
		MS_WaitForRequests();
	});
	const std::vector<std::string> seen = Boxes();
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(seen[0], "Server Browser Rules: Be kind to every racer.\nNo cheating.\n");
	EXPECT_TRUE(MS_Listing().registered) << "advertising lists the running server";
}

TEST_F(MasterServer, TheBrowserTellsOfAMasterServerItCannotReach)
{
	double_.Answer("status", "502 down");
	yrvo::test::Captured([] {
		EXPECT_EQ(GetShortServersList(0), nullptr);
		EXPECT_EQ(GetMODVersion(0), nullptr);
	});
	const std::vector<std::string> seen = Boxes();
	ASSERT_EQ(seen.size(), 2u);
	EXPECT_EQ(seen[0],
		"Online Play: There was a problem connecting to\nthe Master Server\n\nCheck the console for details.\n");
}

TEST_F(MasterServer, ListservPrintsTheListedServersAndNeverAnUnsetAddress)
{
	CV_StealthSet(&cv_servername, "Fifty%Fifty");
	Host();
	Run("masterserver_update");
	const std::string printed = Run("listserv");
	EXPECT_NE(printed.find("Retrieving server list..."), std::string::npos);
	EXPECT_NE(printed.find("127.0.0.1 0 Fifty%Fifty\n"), std::string::npos) << printed;

	yrvo::test::Captured([] {
		UnregisterServer();
		MS_WaitForRequests();
		CV_Set(&cv_masterserver, "");
		MS_WaitForRequests();
	});
	const std::string unset = Run("listserv");
	EXPECT_NE(unset.find("No master server address is set."), std::string::npos) << unset;
}

TEST(MasterServerAnswers, ListLinesAreCheckedCutAndTerminated)
{
	struct Case
	{
		std::string_view body;
		std::vector<std::string> entries; // "ip|port|name"
	};
	using namespace std::string_view_literals;
	const Case cases[] = {
		{"", {}},
		{"10.0.0.1 5029 Race one\r\n10.0.0.2 1 \n", {"10.0.0.1|5029|Race one", "10.0.0.2|1|"}},
		{"\n\n10.0.0.1 5029\n", {"10.0.0.1|5029|"}},
		{"10.0.0.1\n10.0.0.1 123456 x\nrm;-rf 5 x\n10.0.0.9 7 ok", {"10.0.0.9|7|ok"}},
		{"1234567890.1234567890 5 x\n", {"1234567890.1234|5|x"}},
		{"10.0.0.1 5 tab\there\x01\n", {"10.0.0.1|5|tab here "}},
		// A zero byte inside a name is a blank too; an address or a port run into another character is no field.
		{"10.0.0.1 5 a\0b\n10.0.0.1 5x y\n10.0.0.1;x 5 y\n10.0.0.1 5\x01 y\n"sv, {"10.0.0.1|5|a b"}},
	};
	for (const Case &c : cases)
	{
		msg_server_t list[MS_MAXSERVERS + 1];
		std::memset(list, 0xFF, sizeof list);
		std::size_t filled = 0;
		yrvo::test::Captured([&] { filled = HMS_ParseServerList(c.body, list, MS_MAXSERVERS); });
		ASSERT_EQ(filled, c.entries.size()) << c.body;
		for (std::size_t i = 0; i < filled; i++)
			EXPECT_EQ(std::string(list[i].ip) + "|" + list[i].port + "|" + list[i].name, c.entries[i]) << c.body;
		EXPECT_EQ(list[filled].valid, 0) << c.body;
	}
	// More lines than the list holds stop at its end.
	std::string many;
	for (int i = 0; i < 200; i++)
		many += "10.0.0.1 5029 x\n";
	msg_server_t list[MS_MAXSERVERS + 1];
	EXPECT_EQ(HMS_ParseServerList(many, list, MS_MAXSERVERS), MS_MAXSERVERS);
	EXPECT_EQ(list[MS_MAXSERVERS].valid, 0);
}

TEST(MasterServerAnswers, VersionsRulesAndTokens)
{
	struct VersionCase
	{
		const char *body;
		int result;
		const char *text;
	};
	const VersionCase versions[] = {
		{"4 2.3\n", -1, ""},
		{"5 2.4\n", 1, "2.4"},
		{"3 an old version with a long name\n", 1, "an old version "},
		{"five 2.4", 0, ""},
		{"5", 0, ""},
		{"", 0, ""},
	};
	for (const VersionCase &c : versions)
	{
		char buffer[16] = "";
		EXPECT_EQ(HMS_ParseVersion(c.body, buffer, sizeof buffer), c.result) << c.body;
		if (c.result == 1)
		{
			EXPECT_STREQ(buffer, c.text);
		}
	}
	char rules[16];
	EXPECT_TRUE(HMS_ParseRules("One.\nTwo.\n\nafter", rules, sizeof rules));
	EXPECT_STREQ(rules, "One.\nTwo.\n");
	EXPECT_FALSE(HMS_ParseRules("no empty line\n", rules, sizeof rules));
	EXPECT_TRUE(HMS_ParseRules("A very long rule text.\n\n", rules, sizeof rules));
	EXPECT_STREQ(rules, "A very long rul");

	std::string token;
	EXPECT_TRUE(HMS_ParseToken("abc123\r\nmore", token));
	EXPECT_EQ(token, "abc123");
	for (const std::string &bad : std::vector<std::string>{"", "\n", "two words\n", std::string(256, 'a')})
		EXPECT_FALSE(HMS_ParseToken(bad, token)) << bad;
}
} // namespace
} // namespace unity_net_mserv_test
