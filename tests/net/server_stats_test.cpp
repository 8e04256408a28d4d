// The host's statistics file: every version it reads, the files it refuses, the records it keeps and the ".bak" of
// an old version.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/d_main.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "net/k_serverstats.h"
#include "playsim/d_player.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_net_server_stats_test
{
namespace
{
using yrvo::test::Captured;

// Builds statistics files byte by byte, has the loader read them and compares both the table in
// memory and the file written back. StatsFile makes the input. The ServerStats fixture points the
// global yrvohome at a scratch directory, so Path, Write and Read meet the same srvstats.dat as
// SV_LoadStats and SV_SaveStats. The table and the player arrays are globals too, which is why
// tests reset them before they reload or count. The last test needs no file and checks the key
// hash alone.
const std::string kHeader = "Quelvarine Racing League Server Statistics";

std::string LE32(uint32_t v)
{
	// The braces make a string of exactly four chars, zero bytes included; a C string would end at
	// the first zero, and 7 is stored as 07 00 00 00.
	return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// A file of the version with one record per key byte (key filled with it), matches 7 where the version has them.
std::string StatsFile(uint8_t version, std::initializer_list<uint8_t> keys, uint32_t declared = 0)
{
	// The header is 42 characters, so the version is byte 42, the count is bytes 43 to 46 and the
	// records begin at 47. A declared count of 0 means "as many as there are keys"; another value
	// lets a file lie about its length.
	std::string bytes = kHeader + static_cast<char>(version) + LE32(declared ? declared : keys.size());
	for (uint8_t key : keys)
	{
		bytes += std::string(32, static_cast<char>(key)) + LE32(1'600'000'000u + key);
		// Two little-endian 16-bit power levels, 0x1234 and 0x0578. A record is 32 + 4 + 2 + 2 =
		// 40 bytes, and 44 from version 2 on with the matches.
		bytes += std::string{static_cast<char>(0x34), static_cast<char>(0x12), static_cast<char>(0x78), 0x05};
		if (version >= 2)
			bytes += LE32(7);
	}
	return bytes;
}

class ServerStats : public TestWorld
{
protected:
	void SetUp() override
	{
		// Kept so that TearDown can put the real home back; until then loads and saves stay inside
		// the scratch directory.
		std::memcpy(savedhome_, yrvohome, sizeof savedhome_);
		std::snprintf(yrvohome, sizeof yrvohome, "%s", scratch_.path().c_str());
		SV_ResetStats();
	}
	void TearDown() override
	{
		SV_ResetStats();
		std::memcpy(yrvohome, savedhome_, sizeof savedhome_);
		TestWorld::TearDown();
	}
	std::string Path(const char *suffix = "") const { return scratch_.path().string() + "/srvstats.dat" + suffix; }
	void Write(const std::string &bytes) const { std::ofstream(Path(), std::ios::binary) << bytes; }
	std::string Read(const char *suffix = "") const
	{
		// A file that doesn't exist reads as an empty string.
		std::ifstream in(Path(suffix), std::ios::binary);
		return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
	}
	char savedhome_[sizeof yrvohome];
};

TEST_F(ServerStats, EveryVersionLoadsAndSavesAsTheCurrentOne)
{
	for (uint8_t version : {0, 1, 2})
	{
		SV_ResetStats();
		// Version 1 leaves a ".bak" behind, which would make the check for version 2 fail.
		std::filesystem::remove(Path(".bak"));
		const std::string old = StatsFile(version, {0x11, 0x22});
		Write(old);
		SV_LoadStats();
		ASSERT_EQ(SV_NumTrackedStats(), 2u) << int(version);
		const uint8_t key[32] = {0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22,
			0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22};
		const statsrecord_t &record = SV_GetStatsByKey(key);
		EXPECT_EQ(record.lastseen, 1'600'000'000u + 0x22);
		EXPECT_EQ(record.powerlevels[0], 0x1234);
		EXPECT_EQ(record.powerlevels[1], 0x0578);
		EXPECT_EQ(record.matchesplayed, version >= 2 ? 7u : 0u);
		EXPECT_EQ(std::filesystem::exists(Path(".bak")), version < 2) << int(version);
		if (version < 2)
		{
			EXPECT_EQ(Read(".bak"), old) << "the old file is kept unchanged";
		}
		SV_SaveStats();
		const std::string saved = Read();
		// Two old records took 47 + 2 * 40 = 127 bytes; saved as version 2 they take 135,
		// whichever version was read.
		EXPECT_EQ(saved.size(), 47u + 2 * 44) << int(version);
		EXPECT_EQ(saved[42], 2);
		if (version == 2)
		{
			EXPECT_EQ(saved, old) << "a current file is written back byte for byte";
		}
	}
}

TEST_F(ServerStats, FilesTheLoaderCannotTrustStopTheStart)
{
	struct refusal_t
	{
		const char *what;
		std::string bytes;
		const char *message;
	};
	// The messages are regular expressions, hence the escaped parentheses. The wrong header is
	// also 42 characters long and differs in the last one, so its text is refused and not its
	// length. Three declared records would need 47 + 3 * 44 = 179 bytes where the file has 135.
	const refusal_t cases[] = {
		{"a newer version", StatsFile(3, {1}), "Existing srvstats.dat is from the future! \\(expected 2, got 3\\)"},
		{"another header", "Quelvarine Racing League Server Statistic!" + std::string(5, '\0'),
			"Not a valid server stats file.\nDelete srvstats.dat"},
		{"fewer records than counted", StatsFile(2, {1, 2}, 3), "Not a valid server stats file."},
		{"a count beyond any size", StatsFile(1, {}, 0xFFFFFFFF), "Not a valid server stats file."},
		{"no count", kHeader + std::string(1, 2), "Not a valid server stats file."},
	};
	for (const refusal_t &c : cases)
	{
		Write(c.bytes);
		// The loader exits the process, so it runs in a child; the file is read back here
		// afterwards.
		EXPECT_EXIT(SV_LoadStats(), testing::ExitedWithCode(255), c.message) << c.what;
		EXPECT_EQ(Read(), c.bytes) << c.what << ": the file stays";
	}
}

TEST_F(ServerStats, OnlyPlayersInTheGameWithAKeyAreKept)
{
	const yrvo::test::Scoped<bool> net(netgame, true);
	const uint8_t unknown[32] = {9};
	EXPECT_EQ(SV_GetStatsByKey(unknown).powerlevels[0], 1000);
	const uint8_t guest[32] = {};
	EXPECT_EQ(SV_GetStatsByKey(guest).powerlevels[1], 0);
	EXPECT_EQ(SV_NumTrackedStats(), 0u) << "lookups make no records";
	SV_SaveStats();
	EXPECT_EQ(Read().size(), 47u) << "a table of no records is a valid file, written all the same";

	for (int32_t slot : {0, 1, 2})
	{
		playeringame[slot] = true;
		players[slot] = player_t{};
		players[slot].laps = 2;
	}
	std::memset(players[0].public_key, 0x41, 32);
	std::memset(players[1].public_key, 0, 32); // a guest
	std::memset(players[2].public_key, 0x42, 32);
	// Slot 2 has a key like slot 0, so the bot flag alone keeps it out.
	players[2].bot = true;
	clientpowerlevels[0][0] = 1500;
	// The refresh writes the file before the bump raises the count in memory, so the file holds 0
	// matches while the table holds 1.
	SV_UpdateStats();
	SV_BumpMatchStats();
	ASSERT_EQ(SV_NumTrackedStats(), 1u) << "neither the guest nor the bot";
	EXPECT_EQ(SV_TrackedStats()[0].powerlevels[0], 1500);
	EXPECT_EQ(SV_TrackedStats()[0].matchesplayed, 1u);
	EXPECT_EQ(Read().size(), 47u + 44);
	// With the live level cleared, the 1500 read below can come from the file alone.
	clientpowerlevels[0][0] = 0;

	SV_ResetStats();
	SV_LoadStats();
	EXPECT_EQ(SV_GetStatsByPlayerIndex(0).powerlevels[0], 1500) << "kept across a restart";
	EXPECT_EQ(SV_GetStatsByPlayerIndex(0).matchesplayed, 0u) << "the bump is saved with the next refresh";
}

TEST_F(ServerStats, ARetiredRacerOfOneLapIsNotCounted)
{
	const yrvo::test::Scoped<bool> net(netgame, true);
	playeringame[0] = true;
	players[0] = player_t{};
	std::memset(players[0].public_key, 0x41, 32);
	// One lap and PF_NOCONTEST are set together; the player is otherwise in the game, keyed and no
	// bot.
	players[0].laps = 1;
	players[0].pflags |= PF_NOCONTEST;
	SV_BumpMatchStats();
	EXPECT_EQ(SV_NumTrackedStats(), 0u);
}

TEST_F(ServerStats, AClientKeepsNoStatistics)
{
	const yrvo::test::Scoped<bool> net(netgame, true);
	const yrvo::test::Scoped<bool> client(server, false);
	// The file is valid and holds one record, so an empty table shows that it was not loaded.
	Write(StatsFile(2, {1}));
	SV_LoadStats();
	EXPECT_EQ(SV_NumTrackedStats(), 0u);
	playeringame[0] = true;
	std::memset(players[0].public_key, 0x41, 32);
	SV_UpdateStats();
	EXPECT_EQ(Read(), StatsFile(2, {1}));
}

TEST(ServerStatsHash, MatchesItsKnownValues)
{
	const uint8_t lower[32] = {'a', 'b', 'c'};
	const uint8_t upper[32] = {'A', 'B', 'C'};
	const uint8_t empty[32] = {};
	// Starting at 5381, h = (h * 33) ^ c over "abc" gives 177604, 5860902 and 193409669. The zero
	// bytes after the letters add nothing, and capitals are hashed as small letters.
	EXPECT_EQ(quickncasehash(lower), 193409669u);
	EXPECT_EQ(quickncasehash(upper), 193409669u);
	EXPECT_EQ(quickncasehash(empty), 5381u);
}
} // namespace
} // namespace unity_net_server_stats_test
