// The host's ban list: bans by key and by address (subnets), their expiry, the
// file they are kept in across a restart, the fixture files the loader reads
// or refuses, and the "listbans", "unban" and "banip" commands.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "console/command.h"
#include "game/d_main.h"
#include "game/k_profiles.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "net/k_bans.h"
#include "playsim/d_player.h"
#include "process_helpers.h"
#include "support/engine_states.h"
#include "support/test_world.h"

namespace unity_net_bans_test
{

using yrvo::test::Captured;

namespace
{
// Fixtures are found from the source root, so the working directory does not matter. Tests copy
// them into the scratch home before loading, which leaves the originals untouched for comparison.
const std::string kFixtures = std::string(YRVO_SOURCE_ROOT) + "/tests/net/bans/";
// The 64 hex digits stand for the 32 bytes that SetUp puts into key1. The ban listing prints the
// first 16 digits, which is why the expected lines below show 58A1B2C3D4E5F607.
const char *const kKey1Text = "58A1B2C3D4E5F60718293A4B5C6D7E8F90A1B2C3D4E5F60718293A4B5C6D7E8F";

// The time the ban code sees, in seconds. It lives at namespace scope so that the lambda in SetUp
// can read it without a capture; a test moves time on by adding to it.
int64_t fakenow = 1'700'000'000;
std::map<int32_t, mysockaddr_t> nodeaddresses;

// Uses EXPECT and not ASSERT because ASSERT needs a function that returns void. A text that does
// not parse fails the test, but the caller still gets an address back and runs on.
mysockaddr_t Address(const char *text)
{
	mysockaddr_t address{};
	EXPECT_TRUE(SV_ParseBanAddress(text, address)) << text;
	return address;
}

// Gives each test an empty ban list, a clock and a node address table under its control, and a
// scratch folder as the game's home, so that ban files are written there.
class Bans : public TestWorld
{
protected:
	void SetUp() override
	{
		// The home path is a global array, so its whole content is kept here and copied back in
		// TearDown; otherwise later tests would go on using this test's scratch folder.
		std::memcpy(savedhome, yrvohome, sizeof savedhome);
		std::snprintf(yrvohome, sizeof yrvohome, "%s", scratch_.path().c_str());
		SV_ResetBans();
		fakenow = 1'700'000'000;
		// The lambda reads fakenow at each call, so a change to the variable takes effect at once
		// and expiry can be checked to the second without waiting.
		banclock = [] { return fakenow; };
		nodeaddresses.clear();
		// A node missing from the map gets a zeroed address, whose family is AF_UNSPEC. Tests use
		// this for a node that has no address.
		bannodeaddress = [](int32_t node) {
			const auto it = nodeaddresses.find(node);
			return it == nodeaddresses.end() ? mysockaddr_t{} : it->second;
		};
		FromPrettyQVID(key1, kKey1Text);
		std::memset(key2, 0x77, sizeof key2);
	}
	void TearDown() override
	{
		SV_ResetBans();
		SV_ResetBanSources();
		std::memcpy(yrvohome, savedhome, sizeof savedhome);
		TestWorld::TearDown();
	}

	std::string FilePath() const { return scratch_.path().string() + "/" + BANFILE; }
	std::string FileText() const { return read_file(FilePath()); }
	// The fixture file as the home folder's ban file, read as start-up reads it.
	std::string LoadFixture(const char *name)
	{
		// Some tests load several fixtures in turn, and copy_file would throw on the second one if
		// it were not told to overwrite.
		std::filesystem::copy_file(kFixtures + name, FilePath(), std::filesystem::copy_options::overwrite_existing);
		SV_ResetBans();
		return Captured([] { SV_LoadBans(); });
	}
	std::string Run(const char *line)
	{
		return Captured([line] { COM_ImmedExecute(line); });
	}
	// Start-up again: the list forgotten, the file read, then written once.
	void Restart()
	{
		SV_ResetBans();
		// Saving straight after loading rewrites the file from the records in memory. A test that
		// compares the text before and after therefore checks the reader and the writer together.
		log = Captured([] {
			SV_LoadBans();
			SV_SaveBans();
		});
	}

	uint8_t key1[32], key2[32];
	char savedhome[sizeof yrvohome];
};

// Compares the whole text of the file, so a changed key order, an added space or a different
// default value fails here.
TEST_F(Bans, TheFileIsCompactWithKeysInByteOrderAndSurvivesARestart)
{
	SV_LoadBans(); // no file: an empty list that may be written
	EXPECT_FALSE(std::filesystem::exists(FilePath()));
	// No save is called here: adding the ban writes the file itself. The null reason comes out as
	// "N/A" and the missing name as "[Direct IP ban]".
	ASSERT_TRUE(SV_BanIP("192.0.2.7", 0, nullptr, 0, nullptr, nullptr));
	EXPECT_EQ(FileText(),
		"{\"bans\":[{\"expires\":0,\"ip_address\":\"192.0.2.7\",\"public_key\":\""
		"0000000000000000000000000000000000000000000000000000000000000000\",\"reason\":\"N/A\",\"subnet_mask\":0,"
		"\"username\":\"[Direct IP ban]\"}],\"version\":1}");
	EXPECT_FALSE(std::filesystem::exists(FilePath() + ".tmp")) << "the temporary file was renamed over the list";

	// The expiry is an absolute time, here ten minutes after the fake present, and not a duration.
	SV_Ban(24, key1, fakenow + 600, "Griefer", "griefing", Address("2001:db8::5"));
	const std::string before = FileText();
	Restart();
	ASSERT_EQ(SV_Bans().size(), 2u) << log;
	EXPECT_EQ(FileText(), before) << "the list reads back to the same file";
	const banrecord_t &ban = SV_Bans()[1];
	EXPECT_EQ(std::memcmp(ban.public_key, key1, 32), 0);
	EXPECT_EQ(ban.subnet_mask, 24);
	EXPECT_EQ(ban.expires, fakenow + 600);
	EXPECT_STREQ(ban.username, "Griefer");
	EXPECT_STREQ(ban.reason, "griefing");
	EXPECT_STREQ(SOCK_AddrToStr(&ban.address), "2001:db8::5");
	// Compares pointers: the lookups must return the record in the list itself, not a copy of it.
	EXPECT_EQ(SV_GetBanByKey(key1), &ban);
	EXPECT_EQ(SV_GetBanByAddr(Address("192.0.2.7")), &SV_Bans()[0]);
}

TEST_F(Bans, AddressBansMatchTheirSubnetsAndKeyBansTheirKeyOnly)
{
	SV_LoadBans();
	ASSERT_TRUE(SV_BanIP("10.0.0.0", 8, nullptr, 0, nullptr, "eight"));
	ASSERT_TRUE(SV_BanIP("192.0.2.0", 24, nullptr, 0, nullptr, "twenty-four"));
	ASSERT_TRUE(SV_BanIP("198.51.100.9", 32, nullptr, 0, nullptr, "thirty-two"));
	ASSERT_TRUE(SV_BanIP("2001:db8::1", 16, nullptr, 0, nullptr, "six")); // the mask means nothing for IPv6
	SV_Ban(0, key1, 0, "Keyed", "key", mysockaddr_t{});
	struct Case
	{
		const char *address;
		const char *reason; // null: no ban
	} cases[] = {
		{"10.255.3.4", "eight"}, {"11.0.0.1", nullptr}, {"192.0.2.0", "twenty-four"}, {"192.0.2.255", "twenty-four"},
		{"192.0.3.1", nullptr}, {"198.51.100.9", "thirty-two"}, {"198.51.100.8", nullptr}, {"2001:db8::1", "six"},
		{"2001:db8::2", nullptr}, {"::ffff:192.0.2.9", nullptr}, // another family
	};
	for (const Case &c : cases)
	{
		const banrecord_t *ban = SV_GetBanByAddr(Address(c.address));
		if (!c.reason)
			EXPECT_EQ(ban, nullptr) << c.address;
		else
		{
			ASSERT_NE(ban, nullptr) << c.address;
			EXPECT_STREQ(ban->reason, c.reason) << c.address;
		}
	}
	// Through a node, whose port is ignored.
	mysockaddr_t withport = Address("192.0.2.77");
	withport.ip4.sin_port = htons(5029);
	nodeaddresses[3] = withport;
	ASSERT_NE(SV_GetBanByAddress(3), nullptr);
	// The map has no entry for node 4, so its address is blank, as is the address of the "Keyed"
	// ban above. The null result shows that two blank addresses do not count as a match.
	EXPECT_EQ(SV_GetBanByAddress(4), nullptr) << "a node without an address";

	static const uint8_t zero[32] = {};
	EXPECT_EQ(SV_GetBanByKey(zero), nullptr) << "an address ban never matches a key";
	ASSERT_NE(SV_GetBanByKey(key1), nullptr);
	EXPECT_STREQ(SV_GetBanByKey(key1)->reason, "key");
	EXPECT_EQ(SV_GetBanByKey(key2), nullptr);
}

TEST_F(Bans, TimedBansLastToTheirSecondAndListAsExpiredAfter)
{
	SV_LoadBans();
	// With 90 seconds left the listing says "1m", so the remaining time is cut down to whole
	// minutes.
	SV_Ban(0, key1, fakenow + 90, "Timed", "a while", Address("192.0.2.1"));
	EXPECT_EQ(SV_BanSecondsLeft(SV_Bans()[0]), 90);
	EXPECT_NE(Run("listbans").find("192.0.2.1 - Timed [58A1B2C3D4E5F607] - a while - expires 1m\n"), std::string::npos);
	fakenow += 90;
	EXPECT_NE(SV_GetBanByKey(key1), nullptr) << "in force through its last second";
	EXPECT_NE(SV_GetBanByAddr(Address("192.0.2.1")), nullptr);
	// A ban holds while the time is at most its expiry. At expiry it still matched; one second
	// later both lookups miss it, though the record stays in the list and is shown as EXPIRED.
	fakenow += 1;
	EXPECT_EQ(SV_GetBanByKey(key1), nullptr);
	EXPECT_EQ(SV_GetBanByAddr(Address("192.0.2.1")), nullptr);
	EXPECT_NE(Run("listbans").find("192.0.2.1 - Timed [58A1B2C3D4E5F607] - a while - EXPIRED\n"), std::string::npos);

	// A player's ban by key and address, for minutes or for ever.
	yrvo::test::JoinPlayer(2);
	// SV_BanPlayer gets what it needs from the slot: the key from the player, and the address by
	// way of the node. Here slot 2 leads to node 5 and so to 203.0.113.50.
	std::memcpy(players[2].public_key, key2, 32);
	playernode[2] = 5;
	nodeaddresses[5] = Address("203.0.113.50");
	std::snprintf(player_names[2], sizeof player_names[2], "Kicked");
	SV_BanPlayer(2, 20, "too slow");
	// This reference points into the list, and adding a ban may move the records, so it is last
	// read before the next SV_BanPlayer call.
	const banrecord_t &timed = SV_Bans().back();
	EXPECT_EQ(timed.expires, fakenow + 20 * 60);
	EXPECT_STREQ(timed.username, "Kicked");
	EXPECT_EQ(SV_GetBanByKey(key2), &timed);
	EXPECT_EQ(SV_GetBanByAddress(5), &timed);
	// Zero minutes means a ban without end, stored as expiry 0 and not as the present time.
	SV_BanPlayer(2, 0, nullptr);
	EXPECT_EQ(SV_Bans().back().expires, 0);
	EXPECT_STREQ(SV_Bans().back().reason, "N/A");
	const std::size_t count = SV_Bans().size();
	yrvo::test::JoinPlayer(4); // a bot-like slot: no key, no node
	playernode[4] = 255;
	SV_BanPlayer(4, 0, "nothing to know it by");
	EXPECT_EQ(SV_Bans().size(), count);
}

TEST_F(Bans, ListbansSearchesNamesKeysAndAddressesInsideTheTarget)
{
	EXPECT_EQ(Run("listbans"), "You haven't banned anyone yet.\n");
	SV_LoadBans();
	SV_Ban(0, key1, 0, "Alice", "spam", Address("192.0.2.7"));
	SV_Ban(0, key2, 0, "Bob", "grief", Address("198.51.100.1"));
	ASSERT_TRUE(SV_BanIP("192.0.2.0", 24, nullptr, 0, nullptr, nullptr));
	EXPECT_EQ(Run("listbans"),
		"192.0.2.7 - Alice [58A1B2C3D4E5F607] - spam\n"
		"198.51.100.1 - Bob [7777777777777777] - grief\n"
		"192.0.2.0/24 - [Direct IP ban] [0000000000000000] - N/A\n"
		"Showing 3 bans. Try 'listbans [search]' to refine results.\n");
	EXPECT_EQ(Run("listbans alice"), "192.0.2.7 - Alice [58A1B2C3D4E5F607] - spam\nMatched 1/3 bans.\n");
	EXPECT_EQ(Run("listbans 58a1b2c3d4e5f607"), "192.0.2.7 - Alice [58A1B2C3D4E5F607] - spam\nMatched 1/3 bans.\n");
	EXPECT_EQ(Run("listbans 192.0.2.7"), "192.0.2.7 - Alice [58A1B2C3D4E5F607] - spam\nMatched 1/3 bans.\n");
	EXPECT_EQ(Run("listbans 192.0.2"), "No matches in 3 bans.\n") << "the record's text must lie inside the target";

	SV_Ban(0, nullptr, 0, "", "nameless", Address("203.0.113.9"));
	EXPECT_NE(Run("listbans zzz").find("203.0.113.9 -  [0000000000000000] - nameless\nMatched 1/4 bans.\n"),
		std::string::npos)
		<< "an empty name lies inside every target";

	// A client of a network game may not read the host's list.
	netgame = true;
	// From here on this machine counts as a client, so these checks come last in the test. The
	// list still holds four bans, yet the refusal is the whole output.
	consoleplayer = 1;
	EXPECT_EQ(Run("listbans"), "You must be the netgame host to do this.\n");
	EXPECT_EQ(Run("unban alice"), "You must be the netgame host to do this.\n");
}

TEST_F(Bans, UnbanRefusesAWideMatchWithoutForce)
{
	SV_LoadBans();
	EXPECT_EQ(Run("unban"), "unban <target>: removes all bans matching target username, key, or address\n");
	// Two records share a name so that one target matches both, which is what makes the command
	// ask for "-f".
	SV_Ban(0, key1, 0, "Twin", "one", Address("192.0.2.1"));
	SV_Ban(0, key2, 0, "Twin", "two", Address("192.0.2.2"));
	SV_Ban(0, nullptr, 0, "Other", "three", Address("192.0.2.3"));
	const std::string before = FileText();
	// Without "-f" the command prints the matches and stops; the checks after it make sure that
	// neither the list nor the file changed.
	EXPECT_EQ(Run("unban twin"),
		"192.0.2.1 - Twin [58A1B2C3D4E5F607] - one\n192.0.2.2 - Twin [7777777777777777] - two\n"
		"Didn't unban, would remove 2 bans. Refine search or use 'unban <search> -f'.\n")
		<< "the console's output carries no colour codes";
	EXPECT_NE(SV_GetBanByKey(key1), nullptr);
	EXPECT_EQ(FileText(), before);

	EXPECT_EQ(Run("unban twin -f"),
		"192.0.2.1 - Twin [58A1B2C3D4E5F607] - one\n192.0.2.2 - Twin [7777777777777777] - two\n"
		"Removed 2/3 bans.\n");
	EXPECT_EQ(SV_GetBanByKey(key1), nullptr);
	EXPECT_EQ(SV_GetBanByAddr(Address("192.0.2.2")), nullptr);
	EXPECT_NE(FileText(), before);
	Restart();
	ASSERT_EQ(SV_Bans().size(), 1u) << "removed bans are not saved";
	EXPECT_STREQ(SV_Bans()[0].username, "Other");
	// A single match is removed without "-f". Once the last ban is gone, the next call answers as
	// if there had never been one.
	EXPECT_EQ(Run("unban other"), "192.0.2.3 - Other [0000000000000000] - three\nRemoved 1/1 bans.\n");
	EXPECT_EQ(Run("unban other"), "You haven't banned anyone yet.\n");
}

TEST_F(Bans, BanipTakesNumericAddressesWithSubnetsOnly)
{
	SV_LoadBans();
	EXPECT_EQ(Run("banip"), "banip <target> [reason]: bans the specified IP from netgames you host\n");
	EXPECT_EQ(Run("banip 192.0.2.300"), "Not a valid IP address.\n");
	EXPECT_EQ(Run("banip localhost"), "Not a valid IP address.\n") << "a host name is never looked up";
	EXPECT_EQ(Run("banip /24"), "Not a valid IP address.\n");
	EXPECT_TRUE(SV_Bans().empty());
	EXPECT_EQ(Run("banip 192.0.2.0/24"), "Banned address 192.0.2.0.\n");
	// A mask of 32 covers just the one address, so the listing shows it without a suffix, unlike
	// the /24 above.
	EXPECT_EQ(Run("banip 192.0.2.9/32 flooding"), "Banned address 192.0.2.9.\n");
	// A mask that is not a number does not reject the command: the address is banned and listed
	// without a mask.
	EXPECT_EQ(Run("banip 2001:db8::9/x"), "Banned address 2001:db8::9.\n");
	EXPECT_EQ(Run("listbans"),
		"192.0.2.0/24 - [Direct IP ban] [0000000000000000] - N/A\n"
		"192.0.2.9 - [Direct IP ban] [0000000000000000] - flooding\n"
		"2001:db8::9 - [Direct IP ban] [0000000000000000] - N/A\n"
		"Showing 3 bans. Try 'listbans [search]' to refine results.\n");
	EXPECT_NE(SV_GetBanByAddr(Address("192.0.2.200")), nullptr);
}

// The address lookup agrees with the socket driver's own comparison over the whole list in order.
TEST_F(Bans, TheAddressLookupIsTheFirstActiveMatchInListOrder)
{
	SV_LoadBans();
	// The fixed seed gives the same sequence on every run, so a failure can be repeated.
	std::mt19937 random(7);
	// Keeps the prefix and fills the low 16 bits at random. With 0xC0000000 that gives addresses
	// of the form 192.0.x.y, close enough together for the wider masks to overlap.
	auto v4 = [&random](uint32_t prefix) {
		mysockaddr_t a{};
		a.ip4.sin_family = AF_INET;
		a.ip4.sin_addr.s_addr = htonl(prefix | (random() & 0xFFFF));
		return a;
	};
	std::vector<mysockaddr_t> banned;
	for (int32_t i = 0; i < 300; i++)
	{
		const mysockaddr_t a = v4(0xC0000000u);
		// Masks run from 0 to 39, so values above the 32 bits of an IPv4 address are covered too.
		const uint8_t mask = static_cast<uint8_t>(random() % 40);
		// About a third of the bans get an expiry between 100 seconds ago and 99 seconds ahead, so
		// some have already run out and must be skipped. The others get 0 and do not expire.
		const int64_t expires = random() % 3 == 0 ? fakenow + static_cast<int64_t>(random() % 200) - 100 : 0;
		SV_Ban(mask, nullptr, expires, nullptr, std::to_string(i).c_str(), a);
		banned.push_back(a);
	}
	for (int32_t i = 0; i < 2000; i++)
	{
		// Odd rounds probe an address that was banned, so exact hits are sure to occur; even
		// rounds draw a fresh one, which may match by subnet or not at all.
		const mysockaddr_t probe = i % 2 ? banned[random() % banned.size()] : v4(0xC0000000u);
		const banrecord_t *expected = nullptr;
		for (const banrecord_t &ban : SV_Bans())
			if (!expected && SV_BanActive(ban) && SOCK_cmpaddr(&ban.address, &probe, ban.subnet_mask))
				expected = &ban;
		// Comparing pointers makes a later ban that also matches count as a wrong answer.
		ASSERT_EQ(SV_GetBanByAddr(probe), expected) << i;
	}
}

TEST_F(Bans, TheFixtureFilesLoadAsTheirFormSays)
{
	log = LoadFixture("valid.json");
	ASSERT_EQ(SV_Bans().size(), 3u) << log;
	EXPECT_STREQ(SV_Bans()[1].reason, "N/A") << "an empty reason";
	EXPECT_EQ(SV_Bans()[2].subnet_mask, 1) << "a boolean mask is its integer value";
	EXPECT_EQ(SV_Bans()[2].expires, 0) << "a fractional expiry is cut to its integer";
	EXPECT_NE(SV_GetBanByKey(key1), nullptr);
	EXPECT_NE(SV_GetBanByAddr(Address("203.0.113.200")), nullptr);
	EXPECT_NE(SV_GetBanByAddr(Address("2001:db8::17")), nullptr);
	Captured([] { SV_SaveBans(); });
	EXPECT_EQ(FileText().find_first_of("\n\t"), std::string::npos) << "written back in the compact form";
	EXPECT_EQ(FileText().find("\": "), std::string::npos) << FileText();
	EXPECT_NE(FileText().find("\"reason\":\"N/A\",\"subnet_mask\":24"), std::string::npos) << FileText();

	log = LoadFixture("noversion.json");
	ASSERT_EQ(SV_Bans().size(), 1u) << "no version reads as version 1\n" << log;

	// Read from the fixture itself, to be compared with the copy in the home folder after two
	// attempts to write.
	const std::string later = read_file(kFixtures + "version2.json");
	log = LoadFixture("version2.json");
	EXPECT_TRUE(SV_Bans().empty());
	EXPECT_NE(log.find("version 2"), std::string::npos) << log;
	Captured([] { SV_SaveBans(); });
	// The ban is accepted in memory, but the save that normally follows it must leave the file
	// alone, just like the explicit save before it.
	ASSERT_TRUE(SV_BanIP("192.0.2.1", 0, nullptr, 0, nullptr, nullptr));
	EXPECT_EQ(FileText(), later) << "another version's file is never written over";

	log = LoadFixture("hostname.json");
	ASSERT_EQ(SV_Bans().size(), 1u);
	EXPECT_NE(log.find("griefer.example.invalid"), std::string::npos) << "the host name is reported\n" << log;
	EXPECT_EQ(SV_Bans()[0].hostname, "griefer.example.invalid");
	EXPECT_EQ(SV_Bans()[0].address.any.sa_family, AF_UNSPEC) << "and never looked up";
	EXPECT_NE(SV_GetBanByKey(key1), nullptr) << "its key still bans";
	EXPECT_NE(Run("listbans").find("griefer.example.invalid - Griefer [58A1B2C3D4E5F607] - griefing\n"),
		std::string::npos);
	// The name is written back in place of an address, so a load and a save do not lose it.
	Captured([] { SV_SaveBans(); });
	EXPECT_NE(FileText().find("\"ip_address\":\"griefer.example.invalid\""), std::string::npos) << "kept";
}

TEST_F(Bans, FilesTheLoaderCannotReadStopTheStartAndStayAsTheyAre)
{
	struct Case
	{
		const char *file;
		// A regular expression matched against what the exiting process prints to stderr, hence
		// the escaped parentheses and the ".*" for the folder, which differs from run to run.
		const char *message;
	} cases[] = {
		{"badkey.json", "srvbans.json: public_key has invalid format"},
		{"malformed.json", "Not a valid ban file.\nDelete srvbans.json \\(maybe in .*\\) and try again."},
		{"cut.json", "Not a valid ban file."},
	};
	for (const Case &c : cases)
	{
		std::filesystem::copy_file(kFixtures + c.file, FilePath(), std::filesystem::copy_options::overwrite_existing);
		SV_ResetBans();
		// EXPECT_EXIT runs the load in a child process, so the exit does not end the test program
		// and the loop goes on to the next file.
		EXPECT_EXIT(SV_LoadBans(), testing::ExitedWithCode(255), c.message) << c.file;
		EXPECT_EQ(FileText(), read_file(kFixtures + c.file)) << c.file;
	}
	// A value of the wrong type, an address that is no address, a missing list.
	struct Written
	{
		const char *text;
		const char *message;
	} written[] = {
		{"{\"bans\":[{\"expires\":\"soon\",\"ip_address\":\"\",\"public_key\":\"\",\"reason\":\"\",\"subnet_mask\":0,"
		 "\"username\":\"\"}]}",
			"srvbans.json: .*type must be number"},
		{"{\"bans\":[{\"expires\":0,\"ip_address\":\"not an address\",\"public_key\":"
		 "\"0000000000000000000000000000000000000000000000000000000000000000\",\"reason\":\"\",\"subnet_mask\":0,"
		 "\"username\":\"\"}]}",
			"srvbans.json: not an address: IP address is invalid"},
		{"{\"version\":1}", "srvbans.json: .*key 'bans' not found"},
	};
	for (const Written &w : written)
	{
		// These cases are well-formed JSON with the wrong content, so they get past the parser and
		// fail on a field's type, on the address or on the missing list.
		write_file(FilePath(), w.text);
		SV_ResetBans();
		EXPECT_EXIT(SV_LoadBans(), testing::ExitedWithCode(255), w.message) << w.text;
	}
}

TEST_F(Bans, TheKeyHashIsTheSpecifiedOne)
{
	// The remaining 29 bytes are zero. The three bytes test one rule each: a capital letter, a
	// small letter and a byte with its top bit set.
	uint8_t key[32] = {'A', 'b', 0x80};
	uint32_t h = 5381;
	// The capital 'A' enters the hash as 'a', so case makes no difference. The unsigned 32-bit
	// arithmetic wraps around on overflow.
	h = (h * 33) ^ 'a';
	h = (h * 33) ^ 'b';
	// The byte 0x80 is taken as a signed char, -128, and widened to 0xFFFFFF80 before the XOR. The
	// hash ends at the first zero byte; otherwise the rest of the key would multiply it further.
	h = (h * 33) ^ 0xFFFFFF80u;
	EXPECT_EQ(SV_BanKeyHash(key), h);
	static const uint8_t zero[32] = {};
	EXPECT_EQ(SV_BanKeyHash(zero), 5381u);
}
} // namespace

} // namespace unity_net_bans_test
