// A race on the base data's first track, recorded through the tic runner from
// scripted keys, plays back tic for tic to the state the recording had; a
// replay whose seed check disagrees warns once and takes the recorded seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <filesystem>
#include <string>

#include "game/replay_fixture.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"

namespace unity_game_replay_digest_test
{

namespace
{

using namespace replaytest;

std::size_t Count(const std::string &text, const std::string &what)
{
	std::size_t n = 0;
	for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
		n++;
	return n;
}

TEST_F(RecordedRace, EveryTicPlaysBackToTheRecordedState)
{
	std::string spawn;
	const Trail recorded = Record("race", 200, &spawn);
	ASSERT_TRUE(std::filesystem::exists(Path("race.lmp"))) << log;
	ASSERT_GE(recorded.size(), 190u);
	const std::string last = recorded.rbegin()->second;
	EXPECT_NE(last.find("p0:50,"), std::string::npos) << "the accelerate key reached the command\n" << last;
	EXPECT_NE(Position(), spawn) << "the kart drove away from its start";
	EXPECT_GT(players[0].speed, 0);

	std::string printed;
	const Trail played = Play(Path("race.lmp"), &printed);
	EXPECT_EQ(printed.find("desynced"), std::string::npos) << printed;
	std::size_t compared = 0;
	for (const auto &[tic, digest] : recorded)
	{
		const auto it = played.find(tic);
		if (it == played.end())
			continue;
		compared++;
		ASSERT_EQ(it->second, digest) << "tic " << tic;
	}
	EXPECT_GE(compared + 2, recorded.size()) << "playback covered the recorded tics";
	EXPECT_FALSE(G_DemoReadable()) << "the end marker ended the data";
}

TEST_F(RecordedRace, ADisagreeingSeedCheckWarnsOnceAndTakesTheRecordedSeed)
{
	std::string spawn;
	Record("race", 140, &spawn);
	Bytes bytes = ReadAll(Path("race.lmp"));
	ASSERT_GT(bytes.size(), 1000u) << log;

	// The seed check of tic 128: 0xFE, then every seed as it was before that tic.
	uint32_t atcheck[PRNUMSYNCED] = {};
	std::string printed = yrvo::test::Captured([&] {
		G_DoPlayDemoEx(Path("race.lmp").c_str(), LUMPERROR);
		while (demo.playback && G_DemoReadable() && leveltime < 128)
			Tic();
	});
	ASSERT_EQ(leveltime, 128u) << printed;
	for (randclass_t c = 0; c < PRNUMSYNCED; c++)
		atcheck[c] = P_GetRandSeed(c);
	G_StopDemo();
	Bytes record{DW_RNG};
	for (uint32_t seed : atcheck)
		for (int b = 0; b < 4; b++)
			record.push_back(static_cast<uint8_t>(seed >> (8 * b)));
	const auto at = std::search(bytes.begin() + DEMO_BODY_OFFSET, bytes.end(), record.begin(), record.end());
	ASSERT_NE(at, bytes.end()) << "the seed check of tic 128";
	constexpr randclass_t changed = 3;
	const std::size_t byte = static_cast<std::size_t>(at - bytes.begin()) + 1 + 4 * changed;
	bytes[byte] ^= 0x5A;
	WriteAll(Path("changed.lmp"), bytes);

	printed = yrvo::test::Captured([&] {
		G_DoPlayDemoEx(Path("changed.lmp").c_str(), LUMPERROR);
		while (demo.playback && G_DemoReadable() && leveltime < 128)
			Tic();
		Tic(); // the tic that reads the check
	});
	EXPECT_EQ(Count(printed, "Demo playback has desynced"), 1u) << printed;
	EXPECT_NE(printed.find("Demo playback has desynced (RNG class 3)!"), std::string::npos) << printed;
	EXPECT_FALSE(demosynced);
}

// The place part of a digest: "x,y,z" of player 0's object.
std::string Place(const std::string &digest)
{
	const std::size_t at = digest.find('@');
	return at == std::string::npos ? "" : digest.substr(at + 1, digest.find('/', at) - at - 1);
}

// The forward move of player 0's command in a digest.
int Forward(const std::string &digest)
{
	int fwd = 0;
	std::sscanf(digest.c_str() + digest.find(" p0:"), " p0:%d,", &fwd);
	return fwd;
}

// The bytes of the command record at at: its zip bits and the fields they
// name, and for a bot its own zip bits and steps.
std::size_t CommandRecordLength(const Bytes &b, std::size_t at)
{
	const uint16_t ziptic = static_cast<uint16_t>(b[at] | b[at + 1] << 8);
	std::size_t length = 2 + ((ziptic & ZT_FWD) ? 1 : 0) + ((ziptic & ZT_TURNING) ? 2 : 0) +
		((ziptic & ZT_ANGLE) ? 2 : 0) + ((ziptic & ZT_THROWDIR) ? 2 : 0) + ((ziptic & ZT_BUTTONS) ? 2 : 0) +
		((ziptic & ZT_AIMING) ? 2 : 0) + ((ziptic & ZT_LATENCY) ? 1 : 0) + ((ziptic & ZT_FLAGS) ? 1 : 0);
	if ((ziptic & ZT_BOT) && at + length + 1 < b.size())
	{
		const uint16_t botziptic = static_cast<uint16_t>(b[at + length] | b[at + length + 1] << 8);
		length += 2 + ((botziptic & ZT_BOT_TURN) ? 1 : 0) + ((botziptic & ZT_BOT_SPINDASH) ? 1 : 0) +
			((botziptic & ZT_BOT_ITEM) ? 1 : 0);
	}
	return length;
}

// Where the last command record of player 0 that sets its forward move to
// value keeps it; 0 when there is none. A tic's command follows the end byte
// of its extra data; the commands of the other karts in the game (the cup's
// bots) follow it, then the ghost record of slot 0.
std::size_t LastForwardRecord(const Bytes &b, std::size_t body, int value, int32_t others)
{
	std::size_t found = 0;
	for (std::size_t at = body + 1; at + 12 < b.size(); at++)
	{
		const uint16_t ziptic = static_cast<uint16_t>(b[at] | b[at + 1] << 8);
		if (b[at - 1] != DW_END || !(ziptic & ZT_FWD) || (ziptic & ~0x1FF) || b[at + 2] != value)
			continue;
		std::size_t after = at + CommandRecordLength(b, at);
		for (int32_t other = 0; other < others && after + 1 < b.size(); other++)
			after += CommandRecordLength(b, after);
		if (after < b.size() && b[after] == 0)
			found = at + 2;
	}
	return found;
}

TEST_F(RecordedRace, AChangedCommandByteChangesTheState)
{
	std::string spawn;
	const Trail recorded = Record("race", 200, &spawn);
	Bytes bytes = ReadAll(Path("race.lmp"));
	ASSERT_GT(bytes.size(), 1000u) << log;

	// The accelerator pressed, held to the end.
	uint32_t pressed = 0;
	for (const auto &[tic, digest] : recorded)
		if (Forward(digest) != 0)
		{
			pressed = tic;
			break;
		}
	ASSERT_NE(pressed, 0u) << "the script accelerates";
	const int forward = Forward(recorded.at(pressed));
	int32_t others = 0;
	for (int32_t slot = 1; slot < MAXPLAYERS; slot++)
		others += playeringame[slot];
	const std::size_t at = LastForwardRecord(bytes, Walk(bytes.data()).end, forward, others);
	ASSERT_NE(at, 0u) << "the forward move of tic " << pressed;
	bytes[at] = 0; // the accelerator never pressed

	WriteAll(Path("standing.lmp"), bytes);
	std::string printed;
	const Trail played = Play(Path("standing.lmp"), &printed);
	ASSERT_FALSE(played.empty()) << printed;
	for (const auto &[tic, digest] : recorded)
		if (tic < pressed && played.count(tic))
		{
			ASSERT_EQ(played.at(tic), digest) << "tic " << tic << " comes before the change";
		}
	ASSERT_TRUE(played.count(pressed)) << printed;
	EXPECT_NE(played.at(pressed), recorded.at(pressed)) << "the changed command is the tic's";
	// The replay's places move the kart along, but not its momentum or speed.
	const std::string last = played.rbegin()->second, recorded_last = recorded.rbegin()->second;
	EXPECT_NE(last.substr(last.find('/')), recorded_last.substr(recorded_last.find('/'))) << last << "\n"
																						  << recorded_last;
}

TEST_F(RecordedRace, OnePositionMissCountsAndTheSecondMovesThePlayer)
{
	std::string spawn;
	const Trail recorded = Record("race", 100, &spawn);
	std::string printed;
	PlayUntil(Path("race.lmp"), 40, &printed);
	ASSERT_EQ(leveltime, 40u) << printed;
	mobj_t *mo = players[0].mo;
	ASSERT_NE(mo, nullptr);
	ASSERT_EQ(Place(Digest()), Place(recorded.at(40)));
	P_MapStart();
	P_SetOrigin(mo, mo->x + 8 * FRACUNIT, mo->y, mo->z);
	P_MapEnd();

	printed = yrvo::test::Captured(Tic);
	EXPECT_EQ(printed.find("desynced"), std::string::npos) << "a first miss only counts\n" << printed;
	EXPECT_NE(Place(Digest()), Place(recorded.at(41))) << "and leaves the kart where it is";
	EXPECT_TRUE(demosynced);

	printed = yrvo::test::Captured(Tic);
	EXPECT_EQ(Count(printed, "Demo playback has desynced"), 1u) << printed;
	EXPECT_NE(printed.find(std::string("Demo playback has desynced (player ") + player_names[0] + ")!"),
		std::string::npos)
		<< printed;
	EXPECT_EQ(Place(Digest()), Place(recorded.at(42))) << "the second miss puts the kart on its recorded place";
	EXPECT_FALSE(demosynced);
}

// A kart-shaped object a player's kart hit: the replay keeps its health after
// the hit, and a live one that has another warns and is hit again.
TEST_F(RecordedRace, AHitObjectWithAnotherHealthWarnsAndIsHitAgain)
{
	constexpr uint32_t hit_tic = 80;
	fixed16_t x = 0, y = 0;
	const auto spawn_target = [&] { return P_SpawnMobj(x, y, ONFLOORZ, MT_PLAYER); };
	std::string spawn;
	mobj_t *recorded_target = nullptr;
	int32_t recorded_health = -1;
	Record("race", 100, &spawn, [&](int) {
		if (leveltime == 2 && players[0].mo)
		{
			x = players[0].mo->x; // the start the kart has left by the hit
			y = players[0].mo->y;
		}
		if (leveltime == hit_tic && players[0].mo)
		{
			recorded_target = spawn_target();
			P_MapStart(); // the hit moves objects (the wreck it leaves), as a hit inside the level's tic does
			P_DamageMobj(recorded_target, players[0].mo, players[0].mo, 1, 0);
			P_MapEnd();
		}
		if (leveltime == hit_tic + 1 && recorded_target)
			recorded_health = recorded_target->health;
	});
	ASSERT_NE(recorded_target, nullptr) << log;
	ASSERT_EQ(recorded_health, 0) << "the hit ended it";

	std::string printed;
	PlayUntil(Path("race.lmp"), hit_tic, &printed);
	ASSERT_EQ(leveltime, hit_tic) << printed;
	EXPECT_EQ(printed.find("desynced"), std::string::npos) << printed;
	mobj_t *live = spawn_target(); // not hit this time
	ASSERT_GT(live->health, 0);
	printed = yrvo::test::Captured(Tic);
	EXPECT_EQ(Count(printed, "Demo playback has desynced"), 1u) << printed;
	EXPECT_NE(printed.find("Demo playback has desynced (health)!"), std::string::npos) << printed;
	EXPECT_EQ(live->health, recorded_health) << "hit again";
	EXPECT_FALSE(demosynced);
}

} // namespace

} // namespace unity_game_replay_digest_test
