// Replay recording: what the writer puts in the buffer and the file, read
// back by a small reader of the layout; the time comparison of two replays;
// records and the clock's time parts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/md5.h"
#include "game/d_main.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/g_records.h"
#include "game/replay_fixture.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/mobj_fixture.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "support/engine_states.h"

namespace unity_game_replay_test
{

namespace
{

using replaytest::Bytes;
using replaytest::HeaderWalk;
using replaytest::ReadAll;
using replaytest::U32;
using replaytest::Walk;
using replaytest::WriteAll;

// Records short replays in a scratch level and checks the bytes that come out, first in the live
// buffer and then in the saved file. A test joins players, calls Start to write the header, then
// runs one of the writers and reads what lies past the offset Written gave before the call.
// Players must join before Start if they are to be in the header's player list. The derived
// fixtures add finished files and a redirected home folder. Buffer, players and settings are
// engine globals shared between tests, so the TearDown methods put changed settings back.
class Replay : public MobjTest
{
protected:
	void SetUp() override
	{
		MobjTest::SetUp();
		LoadRooms({{}});
		Type(MT_FIRSTFREESLOT);
		// This is the buffer limit in megabytes: the test that fills the buffer expects a file of
		// at most 1048576 bytes.
		CV_StealthSet(&cv_netdemosize, "1");
	}
	void TearDown() override
	{
		CV_StealthSet(&cv_netdemosize, cv_netdemosize.defaultvalue);
		CV_StealthSet(&cv_netdemosyncquality, cv_netdemosyncquality.defaultvalue);
		MobjTest::TearDown();
	}
	// The link is set in both directions, player to object and object to player. The ghost tests
	// pass this object on to the writer.
	void Join(int32_t slot, bool bot = false, bool body = true)
	{
		yrvo::test::JoinPlayer(slot);
		players[slot].bot = bot;
		players[slot].followerskin = -1;
		if (body)
		{
			players[slot].mo = SpawnIn(0, 0, MT_FIRSTFREESLOT);
			players[slot].mo->player = &players[slot];
		}
	}
	std::string Path(const std::string &name) const { return (std::filesystem::path(scratch_.path()) / name).string(); }
	void Start(const std::string &name = "12-round")
	{
		// The name goes in without an extension; the saved file gets ".lmp" added.
		G_RecordDemo(Path(name).c_str());
		G_BeginRecording();
		// A fatal assertion returns from Start alone, so the calling test would still run on after
		// a failure here.
		ASSERT_NE(demobuf.p, nullptr);
	}
	// Tests take this offset before a write and use it afterwards as the index of the first new
	// byte.
	std::size_t Written() const { return static_cast<std::size_t>(demobuf.p - demobuf.buffer); }
	// One tic of the level ticker's writers, with a level tic between.
	void Tic() { P_Ticker(true); }
};

TEST_F(Replay, HeaderFieldsWidthsAndPlayerRecords)
{
	Join(0);
	Join(3, true);
	const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
	std::snprintf(player_names[0], sizeof player_names[0], "%s", alphabet.c_str());
	clientpowerlevels[0][0] = 4321;
	Start();
	// The header already has its own copy of the power level, so clearing the global now does not
	// change the 4321 read from the buffer below.
	clientpowerlevels[0][0] = 0;
	const uint8_t *b = demobuf.buffer;
	EXPECT_EQ(std::memcmp(b, DEMOMAGIC, 12), 0);
	// Two-byte values are stored low byte first, so 13 is the bytes 13, 0.
	EXPECT_EQ(b[14] | b[15] << 8, 13);
	EXPECT_EQ(std::memcmp(b + 96, "PLAY", 4), 0);
	const HeaderWalk h = Walk(b);
	EXPECT_EQ(h.flags, DF_GHOST) << "no attack mode, not multiplayer";
	EXPECT_EQ(U32(b + h.info_at), 0u) << "filled by the end marker";
	ASSERT_EQ(h.end, Written()) << "the player list ends the header";
	// Slot 0: its 26-letter name cut to 21 without terminator; slot 3 a bot with three more bytes.
	EXPECT_EQ(b[h.players_at], 0);
	// The name field starts two bytes into the record, after the slot and the flags. It is read by
	// its length of 21, because a full name has no terminator to stop at.
	EXPECT_EQ(std::string(reinterpret_cast<const char *>(b + h.players_at + 2), 21), "ABCDEFGHIJKLMNOPQRSTU");
	const std::size_t power = h.players_at + 2 + 21 + 32 + 2 + 32 + 16 + 32 + 4;
	EXPECT_EQ(b[power] | b[power + 1] << 8, 4321) << "the race power level";
	// The record of a human player adds up to 150 bytes, and the power level sits at 141. Slots 1
	// and 2 are empty and take no space, so slot 3 follows slot 0 directly.
	const std::size_t second = h.players_at + 2 + 21 + 32 + 2 + 32 + 16 + 32 + 13;
	EXPECT_EQ(b[second], 3);
	// Bit 0x08 of the flag byte marks the bot.
	EXPECT_EQ(b[second + 1] & 0x08, 0x08);
}

// In a Grand Prix the header carries the cup's state, with the damage dealt to the special stage's catcher so far.
TEST_F(Replay, GrandPrixHeaderCarriesTheCatchersDamageSoFar)
{
	Join(0);
	grandprixinfo.gp = true;
	grandprixinfo.gamespeed = 2;
	grandprixinfo.masterbots = true;
	grandprixinfo.eventmode = GPEVENT_SPECIAL;
	// Four different byte values make a wrong byte order visible: the buffer holds 04 03 02 01.
	grandprixinfo.catcherdamage = 0x01020304;
	Start();
	const uint8_t *b = demobuf.buffer;
	const HeaderWalk h = Walk(b);
	ASSERT_TRUE(h.flags & DF_GRANDPRIX);
	ASSERT_EQ(h.end, Written());
	EXPECT_EQ(b[h.grandprix_at], 2);
	EXPECT_EQ(b[h.grandprix_at + 1], 1);
	EXPECT_EQ(b[h.grandprix_at + 2], GPEVENT_SPECIAL);
	EXPECT_EQ(U32(b + h.grandprix_at + 3), 0x01020304u) << "little-endian, after the event mode";
}

TEST_F(Replay, RepeatedCommandsCostTheirFlagWords)
{
	Join(0);
	Join(1, true);
	players[0].cmd = ticcmd_t{};
	players[0].cmd.forwardmove = 50;
	players[0].cmd.turning = -800;
	players[0].cmd.buttons = BT_ACCELERATE;
	players[1].cmd = ticcmd_t{};
	players[1].cmd.forwardmove = 20;
	players[1].cmd.flags = TCF_BOT;
	players[1].cmd.botturnstep = 3;
	Start();
	G_WriteDemoTic();
	// The first tic sets what the next one is compared with, so the measuring starts after it.
	const std::size_t first = Written();
	G_WriteDemoTic();
	// The extra data's end byte, two bytes for the human, four for the bot.
	EXPECT_EQ(Written() - first, 1u + 2u + 4u);
	EXPECT_EQ(demobuf.buffer[first + 1] | demobuf.buffer[first + 2] << 8, 0);
	// The bot's flag word is never empty: ZT_BOT stays set and brings two more bytes even when the
	// command has not changed.
	EXPECT_EQ(demobuf.buffer[first + 3] | demobuf.buffer[first + 4] << 8, ZT_BOT);

	// A changed turning alone: flag word and the s16.
	players[0].cmd.turning = 400;
	const std::size_t before = Written();
	G_WriteDemoTic();
	EXPECT_EQ(demobuf.buffer[before + 1] | demobuf.buffer[before + 2] << 8, ZT_TURNING);
	// The cast to a signed 16-bit value matters for left and right turns alike: without it a
	// negative turning would read back as a large positive number.
	EXPECT_EQ(static_cast<int16_t>(demobuf.buffer[before + 3] | demobuf.buffer[before + 4] << 8), 400);
}

TEST_F(Replay, SeedChecksAtTic128AndAfterPlayStateChanges)
{
	Join(0);
	Start();
	// Looks at the first new byte alone, so a seed check that comes after a player's record is not
	// seen by it.
	const auto check_written = [&] {
		const std::size_t before = Written();
		G_WriteDemoExtraData();
		return demobuf.buffer[before] == DW_RNG;
	};
	// This first call also uses up slot 0's pending join, which leaves the next write with just
	// the play state.
	EXPECT_FALSE(check_written());
	demo_extradata[0] = DXD_PLAYSTATE;
	const std::size_t before = Written();
	// The record is four bytes up to the check: slot 0, the kind of change, the play state, then
	// DW_RNG.
	G_WriteDemoExtraData();
	EXPECT_EQ(demobuf.buffer[before], 0);
	EXPECT_EQ(demobuf.buffer[before + 2], 1) << "playing";
	EXPECT_EQ(demobuf.buffer[before + 3], DW_RNG) << "a play-state change asks for a check";
	// Scripts' draws: at most one check every 16 tics.
	int checks = 0;
	for (int i = 0; i < 32; i++)
	{
		// The request is renewed on each pass while no level tic runs, so the spacing is counted
		// in calls of the writer. 32 calls at one check in 16 give 2.
		demo_writerng = 2;
		checks += check_written();
	}
	// The low byte of leveltime is 128 once in 256 tics, at 128, 384 and so on.
	while ((leveltime & 0xFF) != 128)
		Tic();
	EXPECT_TRUE(check_written());
	EXPECT_EQ(checks, 2);
}

// A player added while recording: the next extra data carries its whole join
// (availability, bot flag, play state, character, colour, name, follower).
TEST_F(Replay, APlayerAddedWhileRecordingWritesItsJoin)
{
	Join(0);
	Start();
	G_WriteDemoExtraData(); // slot 0's own join
	G_AddPlayer(2, 2);
	const std::size_t before = Written();
	G_WriteDemoExtraData();
	EXPECT_EQ(demobuf.buffer[before], 2);
	EXPECT_EQ(demobuf.buffer[before + 1], DXD_ADDPLAYER);
	// The slot and the kind of change take two bytes and the availability 32, which puts the bot
	// flag at offset 34 and the play state at 35.
	EXPECT_EQ(demobuf.buffer[before + 2 + 32], 0) << "not a bot";
	EXPECT_EQ(demobuf.buffer[before + 2 + 32 + 1], 1) << "playing";
	EXPECT_EQ(demo_extradata[2], 0) << "written once";
}

TEST_F(Replay, TwoPlayersWithSyncQuality2AlternateTheirGhostRecords)
{
	yrvo::test::UseMultiplayer(true);
	CV_StealthSet(&cv_netdemosyncquality, "2");
	Join(0);
	Join(1);
	Start();
	for (int tic = 0; tic < 4; tic++)
	{
		const std::size_t before = Written();
		G_WriteAllGhostTics();
		const uint8_t slot = demobuf.buffer[before];
		// With two players and quality 2 a tic carries one ghost record: slot 1 on even values of
		// leveltime, slot 0 on odd ones.
		EXPECT_EQ(slot, (leveltime + 1) % 2 == 0 ? 0 : 1) << "tic " << leveltime;
		EXPECT_EQ(demobuf.p[-1], DW_END);
		Tic();
	}
}

TEST_F(Replay, GhostExtrasEqualToTheLastWrittenAreDropped)
{
	Join(0);
	Start();
	G_WriteAllGhostTics();
	// Two changes arrive before the next record. The later one, FRACUNIT, is what the writer
	// compares with the scale already written, so the step over 2 * FRACUNIT leaves no trace.
	G_GhostAddScale(0, 2 * FRACUNIT);
	G_GhostAddScale(0, FRACUNIT);
	const std::size_t before = Written();
	G_WriteGhostTic(players[0].mo, 0);
	EXPECT_FALSE(demobuf.buffer[before] & GZT_EXTRA) << "back at the scale last written";
	G_GhostAddScale(0, 2 * FRACUNIT);
	const std::size_t again = Written();
	G_WriteGhostTic(players[0].mo, 0);
	ASSERT_TRUE(demobuf.buffer[again] & GZT_EXTRA);
	// The scale is the last value in this record, so it is the four bytes just before the write
	// pointer.
	EXPECT_EQ(U32(demobuf.p - 4), static_cast<uint32_t>(2 * FRACUNIT));
}

class ReplayFiles : public Replay
{
protected:
	// A finished attack-mode replay with these time slots.
	std::string AttackReplay(const std::string &name, uint8_t mode, uint32_t time, uint32_t lap)
	{
		// The mode must be set before Start, because the header with its mode flags is written as
		// recording begins.
		yrvo::test::UseAttackMode(mode);
		Start(name);
		G_SetDemoTime(time, lap);
		// A second and far better time, which must not replace the first one.
		G_SetDemoTime(1, 1);
		G_SaveDemo();
		return Path(name + ".lmp");
	}
};

TEST_F(ReplayFiles, SavedFileCarriesTitleDigestEndMarkerAndStandings)
{
	yrvo::test::UseMultiplayer(true);
	Join(0);
	Start("12-round");
	G_WriteDemoTic();
	// The order is fixed by the layout: the tics, the end marker, then the standings that the
	// header's info offset points to.
	yrvo::write_current_demo_end_marker();
	yrvo::write_current_demo_standings({{{2, "Ann", 1, "Red", 2922}}});
	std::snprintf(demo.title, sizeof demo.title, "%s", "My Best Run!!");
	std::string out = yrvo::test::Captured([] { G_SaveDemo(); });
	// The file name is made from the title: the "12-" in front stays, letters become lower case,
	// spaces become dashes and the exclamation marks go. The title inside the file keeps its
	// original form.
	const std::string path = Path("12-my-best-run.lmp");
	EXPECT_NE(out.find("Demo " + path + " recorded"), std::string::npos) << out;
	EXPECT_FALSE(demo.recording);

	const Bytes file = ReadAll(path);
	ASSERT_GT(file.size(), 200u);
	EXPECT_EQ(std::string(reinterpret_cast<const char *>(&file[16])), "My Best Run!!");
	const HeaderWalk h = Walk(file.data());
	EXPECT_EQ(h.flags, DF_MULTIPLAYER | DF_GHOST | DF_SPLITSCREEN | DF_LUAVARS);
	const uint32_t info = U32(&file[h.info_at]);
	ASSERT_LT(info, file.size());
	// The info offset names the first byte after the end marker, so the marker is one byte before
	// it.
	EXPECT_EQ(file[info - 1], DEMOMARKER);
	uint8_t digest[16];
	// The digest covers the bytes from 96 up to the info offset. Its own 16 bytes at 80 and the
	// title at 16 lie in front of that range, and the standings lie behind it.
	md5_buffer(reinterpret_cast<const char *>(&file[96]), info - 96, digest);
	EXPECT_EQ(std::memcmp(digest, &file[80], 16), 0);
	ASSERT_EQ(file[info], 1) << "standings record";
	const uint32_t length = U32(&file[info + 1]);
	// Five bytes come before the data: the record's kind and a four-byte length.
	const Bytes ubjson(file.begin() + info + 5, file.begin() + info + 5 + length);
	const nlohmann::json doc = nlohmann::json::from_ubjson(ubjson);
	const nlohmann::json &first = doc.at("standings").at(0);
	std::vector<std::string> keys;
	for (auto it = first.begin(); it != first.end(); ++it)
		keys.push_back(it.key());
	// The JSON library keeps object keys sorted, so this list is alphabetical whatever order the
	// writer used.
	EXPECT_EQ(keys, (std::vector<std::string>{"demoskin", "name", "ranking", "skincolor", "timeorscore"}));
	EXPECT_EQ(first.at("timeorscore"), 2922);
	EXPECT_EQ(file[info + 5 + length], 0xFF);
	EXPECT_EQ(info + 5 + length + 1, file.size());
	EXPECT_EQ(ubjson[0], '{') << "no count or type optimisation";
}

TEST_F(ReplayFiles, EmptyTitleInMultiplayerDropsTheReplay)
{
	yrvo::test::UseMultiplayer(true);
	Join(0);
	Start("12-round");
	// The title is cleared after Start, so it is its value at the time of saving that decides
	// whether the replay is kept.
	demo.title[0] = '\0'; // the player entered no title
	std::string out = yrvo::test::Captured([] { G_SaveDemo(); });
	EXPECT_EQ(out, "");
	EXPECT_FALSE(std::filesystem::exists(Path("12-round.lmp")));
	EXPECT_FALSE(demo.recording);
}

TEST_F(ReplayFiles, AttackRunSavesItsReplayWhenTheLevelIsLeft)
{
	Join(0);
	yrvo::test::UseAttackMode(DF_TIMEATTACK);
	Start("attack");
	// Nothing here calls G_SaveDemo: leaving the level ends the recording and writes the file by
	// itself.
	G_AfterIntermission();
	EXPECT_FALSE(demo.recording);
	EXPECT_TRUE(std::filesystem::exists(Path("attack.lmp")));
}

TEST_F(Replay, MapNameOfSixtyFourCharactersHasNoTerminator)
{
	const std::string name(64, 'L');
	P_AllocMapHeader(0);
	P_NameMapHeader(0, name.c_str());
	Join(0);
	Start();
	const uint8_t *b = demobuf.buffer;
	// The field runs from 100 to 163 and the name fills it, so the text is read by length; reading
	// up to a terminator would run into the digest at 164.
	EXPECT_EQ(std::string(reinterpret_cast<const char *>(b + 100), 64), name);
	EXPECT_EQ(std::memcmp(b + 164, mapmd5, 16), 0) << "the map digest follows at once";
	EXPECT_EQ(Walk(b).end, Written());
}

class RecordPaths : public Replay
{
protected:
	void SetUp() override
	{
		Replay::SetUp();
		// The whole array is copied, not just the text, so that TearDown can restore it byte for
		// byte.
		std::memcpy(saved_home_, yrvohome, sizeof saved_home_);
		// Pointing the home folder at the scratch folder keeps the replay folders made by these
		// tests out of the user's own home.
		std::snprintf(yrvohome, sizeof yrvohome, "%s", scratch_.path().c_str());
		P_AllocMapHeader(0);
	}
	void TearDown() override
	{
		std::memcpy(yrvohome, saved_home_, sizeof yrvohome);
		Replay::TearDown();
	}
	char saved_home_[sizeof yrvohome];
};

TEST_F(RecordPaths, PlainNamesMakeThePathAndItsFolder)
{
	P_NameMapHeader(0, "MAP01");
	CV_StealthSet(&cv_skin[0], "bolzan");
	const std::string folder = std::string(yrvohome) + "/media/replay/quelvarine";
	EXPECT_EQ(G_RecordReplayPath("time-best"), folder + "/MAP01-bolzan-time-best.lmp");
	// Asking for the path also creates the folder it lies in.
	EXPECT_TRUE(std::filesystem::is_directory(folder));
	// The TearDown methods above name other settings, so the test puts the skin back itself.
	CV_StealthSet(&cv_skin[0], cv_skin[0].defaultvalue);
}

TEST_F(RecordPaths, NameThatIsNoPlainFileNameWritesNothing)
{
	// The map name and the skin both become part of the file name, so a separator in either one is
	// enough for a refusal.
	const struct
	{
		const char *map, *skin;
	} cases[] = {{"../MAP01", "bolzan"}, {"MAP01", "../../x"}, {"MAP/01", "bolzan"}};
	for (const auto &c : cases)
	{
		P_NameMapHeader(0, c.map);
		CV_StealthSet(&cv_skin[0], c.skin);
		std::string path;
		const std::string out = yrvo::test::Captured([&] { path = G_RecordReplayPath("last"); });
		EXPECT_EQ(path, "") << c.map << " " << c.skin;
		EXPECT_NE(out.find("can't be part of a replay path"), std::string::npos) << out;
	}
	CV_StealthSet(&cv_skin[0], cv_skin[0].defaultvalue);
	// Even the top folder is absent, which shows that the names are checked before any folder is
	// made.
	EXPECT_FALSE(std::filesystem::exists(std::string(yrvohome) + "/media"));
}

TEST_F(ReplayFiles, BufferFillingMidRoundEndsCleanly)
{
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		Join(slot, slot % 2 == 1);
	yrvo::test::UseAttackMode(DF_TIMEATTACK);
	Start("full");
	int tics = 0;
	// The limit on tics stops the loop if the recording never ends by itself.
	while (demo.recording && tics < 100000)
	{
		for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		{
			// Inputs and steps change from tic to tic, and the extra data is requested anew, so
			// the records stay large and the buffer fills soon.
			players[slot].cmd.turning = static_cast<int16_t>(tics * 7 + slot);
			players[slot].cmd.buttons = static_cast<uint16_t>(tics);
			players[slot].mo->x += FRACUNIT * (1 + tics % 3);
			demo_extradata[slot] = DXD_ADDPLAYER | DXD_WEAPONPREF;
		}
		Tic();
		tics++;
	}
	ASSERT_FALSE(demo.recording);
	const Bytes file = ReadAll(Path("full.lmp"));
	ASSERT_FALSE(file.empty());
	EXPECT_LE(file.size(), 1048576u);
	const uint32_t info = U32(&file[Walk(file.data()).info_at]);
	ASSERT_LT(info, file.size());
	// The marker and the closing 0xFF are still in place, so the writer has to stop while there is
	// room left for them.
	EXPECT_EQ(file[info - 1], DEMOMARKER);
	EXPECT_EQ(file.back(), 0xFF);
}

TEST_F(ReplayFiles, TimeSlotsCountOnceAndCompare)
{
	Join(0);
	const std::string slow = AttackReplay("slow", DF_TIMEATTACK | DF_BESTLAP, 3000, 900);
	const Bytes bytes = ReadAll(slow);
	demotimes_t times;
	ASSERT_EQ(G_ReadDemoTimes(bytes.data(), bytes.size(), &times), demotimes_status_t::ok);
	EXPECT_EQ(times.time, 3000u) << "the second G_SetDemoTime does not count";
	EXPECT_EQ(times.lap, 900u);

	const std::string fast = AttackReplay("fast", DF_TIMEATTACK | DF_BESTLAP, 2921, 950);
	const std::string tie = AttackReplay("tie", DF_TIMEATTACK | DF_BESTLAP, 3000, 800);
	// The largest 32-bit value stands for a run without a time and loses to any real one without a
	// special case.
	const std::string dnf = AttackReplay("dnf", DF_TIMEATTACK | DF_BESTLAP, 0xFFFFFFFF, 0xFFFFFFFF);
	const std::string spb = AttackReplay("spb", DF_SPBATTACK, 0, 0);
	Bytes wrong = bytes;
	wrong[1] = 'X';
	WriteAll(Path("wrong.lmp"), wrong);
	// 140 bytes end inside the map name, so the time slots are cut off. Such a file still
	// compares, as one that is beaten on both counts.
	WriteAll(Path("short.lmp"), Bytes(bytes.begin(), bytes.begin() + 140));

	struct Case
	{
		const char *old, *newer;
		uint8_t result;
		const char *message;
	};
	// Bit 1 means a better time and bit 2 a better lap. From slow to fast the time drops from 3000
	// to 2921 but the lap rises from 900 to 950, giving 1; the other way round gives 2. Equal
	// times are decided by the lap, so 800 against 900 sets both bits and gives 3. 0xFF means that
	// no comparison was possible.
	const Case cases[] = {
		{"missing", "fast", 0xFF, "Failed to read file"},
		{"wrong", "fast", 0xFF, "invalid format. It will be overwritten."},
		{"spb", "fast", 0xFF, "not from same game mode. It will be overwritten."},
		{"slow", "fast", 1, ""},
		{"fast", "slow", 2, ""},
		{"slow", "tie", 3, ""},
		{"slow", "dnf", 0, ""},
		{"dnf", "slow", 3, ""},
		{"short", "slow", 3, ""},
	};
	for (const Case &c : cases)
	{
		uint8_t result = 0;
		const std::string out = yrvo::test::Captured(
			[&] { result = G_CmpDemoTime(Path(c.old).c_str(), Path(c.newer).c_str()); });
		EXPECT_EQ(result, c.result) << c.old << " vs " << c.newer;
		EXPECT_NE(out.find(c.message), std::string::npos) << out;
	}
}

TEST(ReplayClock, TimePartsOfTics)
{
	// A second has 35 tics and fractions are cut off: 34 * 100 / 35 is 97.1, and 34 * 1000 / 35 is
	// 971.4.
	EXPECT_EQ(G_TicsToCentiseconds(34), 97u);
	EXPECT_EQ(G_TicsToMilliseconds(34), 971u);
	// 126000 tics are 3600 seconds. Without the second argument set, whole hours are taken out and
	// 0 minutes remain; with it, the full 60 are returned.
	EXPECT_EQ(G_TicsToMinutes(126000, false), 0u);
	EXPECT_EQ(G_TicsToMinutes(126000, true), 60u);
	EXPECT_EQ(G_TicsToHours(126000), 1u);
	// 2922 tics show as 1'23"48.
	EXPECT_EQ(G_TicsToMinutes(2922, false), 1u);
	EXPECT_EQ(G_TicsToSeconds(2922), 23u);
	// 2922 tics are 83 seconds and 17 tics, and 17 * 100 / 35 is cut to 48.
	EXPECT_EQ(G_TicsToCentiseconds(2922), 48u);
}

} // namespace

} // namespace unity_game_replay_test
