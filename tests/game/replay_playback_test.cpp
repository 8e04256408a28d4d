// Replay playback: the refusals of replays this program can't repeat, and where
// a refused replay the command line asked for leaves the game; the add-on
// statuses; desync warnings and repairs; the quoting of queued names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>

#include "game/f_local.h"
#include "info/info_followers.h"
#include "menus/m_menu.h"
#include "app/d_startup.h"
#include "core/md5.h"
#include "game/f_finale.h"
#include "game/g_grandprix.h"
#include "kart/k_follower.h"
#include "game/replay_fixture.h"
#include "support/sound_device.h"
#include "support/heap_usage.h"
#include "test_args.h"

namespace unity_game_replay_playback_test
{

namespace
{

using namespace replaytest;

// Where the text first appears in the bytes at or after from.
std::size_t Find(const Bytes &bytes, const std::string &text, std::size_t from = 0)
{
	const auto at = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), text.begin(),
		text.end());
	return static_cast<std::size_t>(at - bytes.begin());
}

// Makes the recorded race a time-attack run with a time slot; where its first
// player record now starts.
std::size_t TimeAttack(Bytes &b, const HeaderWalk &h)
{
	b[h.flags_at] |= DF_TIMEATTACK;
	static const uint8_t time[4] = {0x10, 0x20, 0, 0};
	b.insert(b.begin() + static_cast<std::ptrdiff_t>(h.times_at), std::begin(time), std::end(time));
	EXPECT_EQ(b[h.players_at + 4], 0) << "the recorded player's slot";
	return h.players_at + 4;
}

TEST_F(ReplayPlayback, RepliesThisProgramCantRepeatAreRefused)
{
	RecordRound("good", 10);
	const Bytes good = ReadAll(Path("good.lmp"));
	ASSERT_GT(good.size(), 200u) << log;
	const std::size_t map = Find(good, "MAP01", 100);
	const std::size_t type = Find(good, "Race", map);
	ASSERT_LT(type, good.size());
	const HeaderWalk h = Walk(good.data());
	ASSERT_EQ(h.flags & DF_ATTACKMASK, 0) << "a plain race";
	struct Spots
	{
		std::size_t map, type;
		HeaderWalk h;
	};
	const Spots spots{map, type, h};
	struct Case
	{
		const char *what;
		void (*edit)(Bytes &, const Spots &);
		const char *message;
	};
	const Case cases[] = {
		{"magic", [](Bytes &b, const Spots &) { b[1] = 'X'; }, "is not a Quelvarine replay file."},
		{"format 8", [](Bytes &b, const Spots &) { b[14] = 8; },
			"is an incompatible replay format and cannot be played."},
		{"format 14", [](Bytes &b, const Spots &) { b[14] = 14; },
			"is an incompatible replay format and cannot be played."},
		{"no PLAY", [](Bytes &b, const Spots &) { b[96] = 'X'; },
			"is the wrong type of recording and cannot be played."},
		{"gametype", [](Bytes &b, const Spots &s) { b[s.type] = 'X'; },
			"is in a gametype that is not currently loaded and cannot be played."},
		{"course", [](Bytes &b, const Spots &s) { b[s.map + 4] = '7'; },
			"features a course that is not currently loaded."},
		{"eleven bytes", [](Bytes &b, const Spots &) { b.resize(11); }, "is corrupt."},
		{"cut after the characters", [](Bytes &b, const Spots &s) { b.resize(s.type + 200); }, "is corrupt."},
		{"no characters", [](Bytes &b, const Spots &s) { b[s.h.skins_at] = 0; },
			"has an invalid skin list and cannot be played."},
		{"the end marker at once", [](Bytes &b, const Spots &s) { b[s.h.players_at] = DEMOMARKER; },
			"contains no data to be played."},
		{"attack with a bot", [](Bytes &b, const Spots &s) { b[TimeAttack(b, s.h) + 1] |= 0x08; },
			"is a Record Attack replay with bots, and is thus invalid."},
		{"attack with a spectator", [](Bytes &b, const Spots &s) { b[TimeAttack(b, s.h) + 1] |= 0x01; },
			"is a Record Attack replay with spectators, and is thus invalid."},
		{"attack with two players",
			[](Bytes &b, const Spots &s) {
				const std::size_t first = TimeAttack(b, s.h);
				Bytes second(b.begin() + static_cast<std::ptrdiff_t>(first),
					b.begin() + static_cast<std::ptrdiff_t>(first + PLAYER_RECORD));
				second[0] = 1; // the slot
				b.insert(b.begin() + static_cast<std::ptrdiff_t>(first + PLAYER_RECORD), second.begin(), second.end());
			},
			"is a Record Attack replay with multiple players, and is thus invalid."},
	};
	// Every cut from the gametype on: refused with one of the texts, or (cut in
	// the tics) played until the data runs out.
	for (std::size_t cut = type; cut < good.size(); cut += 16)
	{
		WriteAll(Path("cut.lmp"), Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
		const std::string printed = yrvo::test::Captured([&] { G_DoPlayDemoEx(Path("cut.lmp").c_str(), LUMPERROR); });
		if (!demo.playback)
		{
			EXPECT_TRUE(printed.find("is corrupt.") != std::string::npos ||
				printed.find("cannot be played.") != std::string::npos)
				<< cut << "\n"
				<< printed;
		}
		G_StopDemo();
	}
	for (const Case &c : cases)
	{
		Bytes bytes = good;
		c.edit(bytes, spots);
		const std::string path = Path(std::string(c.what) + ".lmp");
		WriteAll(path, bytes);
		menumessage = {};
		const std::string printed = yrvo::test::Captured([&] { G_DoPlayDemoEx(path.c_str(), LUMPERROR); });
		EXPECT_NE(printed.find(c.message), std::string::npos) << c.what << "\n" << printed;
		EXPECT_FALSE(demo.playback) << c.what;
		EXPECT_TRUE(menumessage.active) << c.what;
		EXPECT_STREQ(menumessage.header, "Demo Playback") << c.what;
		EXPECT_STREQ(menumessage.defaultlabel, "Return to Menu") << c.what;
	}
	const std::string printed = yrvo::test::Captured([&] { G_DoPlayDemoEx(Path("nothing.lmp").c_str(), LUMPERROR); });
	EXPECT_NE(printed.find("Failed to read file 'nothing.lmp'."), std::string::npos) << printed;
	const std::string lump = yrvo::test::Captured([&] { G_DoPlayDemoEx("NOSUCHREPLAY", LUMPERROR); });
	EXPECT_NE(lump.find("Failed to read lump 'NOSUCHREPLAY'."), std::string::npos) << lump;
}

// A replay "-playdemo" or "-timedemo" asks for and that is refused (missing, cut short, or of a course not loaded)
// is told in a box over the title screen, as one refused from the menu, from the bare start-up state or the intro:
// nothing is left to quit after or to time, and the title's first press closes the box.
TEST_F(ReplayPlayback, ARefusedStartupReplayGoesOnToTheTitle)
{
	const Bytes good = ShortRound();
	ASSERT_FALSE(good.empty()) << log;
	WriteAll(Path("cut.lmp"), Bytes(good.begin(), good.begin() + 11));
	Bytes course = good;
	course[Find(good, "MAP01", 100) + 4] = '7';
	WriteAll(Path("course.lmp"), course);
	struct Case
	{
		const char *option, *name;
		bool intro; // the start-up's intro runs under the queued replay
		const char *printed;
	};
	const Case cases[] = {
		{"-playdemo", "cut", false, "Unable to playdemo"},
		{"-playdemo", "course", false, "features a course that is not currently loaded."},
		{"-playdemo", "course", true, "features a course that is not currently loaded."},
		{"-playdemo", "absent", true, "Unable to playdemo"},
		{"-timedemo", "course", false, "features a course that is not currently loaded."},
		{"-timedemo", "cut", true, "Unable to playdemo"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::string(c.option) + " " + c.name + (c.intro ? " over the intro" : ""));
		ScopedArgs args({"quelvarine", c.option, c.name});
		const std::string printed = yrvo::test::Captured([&] {
			ASSERT_TRUE(D_ReplayOption());
			if (c.intro)
				F_StartIntro();
			COM_BufExecute();
		});
		EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
		EXPECT_EQ(gamestate, GS_TITLESCREEN);
		EXPECT_FALSE(demo.playback);
		EXPECT_FALSE(demo.quitafterplaying);
		EXPECT_FALSE(demo.timedrun);
		EXPECT_EQ(g_singletics, 0);
		// A missing or damaged file is told in a box too, as every refusal is.
		EXPECT_TRUE(menumessage.active) << "no message box";
		// The title takes the first key once it is ready: a box over it closes instead of the menu opening.
		g_finale.finalecount = 105;
		if (menumessage.active)
			menumessage.fade = 9;
		inputevent_t press{};
		press.type = ev_keydown;
		press.data1 = 'a';
		EXPECT_TRUE(G_Responder(&press));
		EXPECT_EQ(menuactive, !menumessage.active);
		EXPECT_EQ(menumessage.closing, menumessage.active ? 3 : 0);
	}
	// The replay whole plays, and quits the program at its end.
	ScopedArgs args({"quelvarine", "-playdemo", "good"});
	const std::string printed = yrvo::test::Captured([] {
		D_ReplayOption();
		COM_BufExecute();
	});
	EXPECT_TRUE(demo.playback) << printed;
	EXPECT_TRUE(demo.quitafterplaying);
	EXPECT_EQ(gamestate, GS_LEVEL);
	G_StopDemo();
}

// The replay browser and attract mode play replays again and again: nothing a
// playback allocates (its header's character list among it) may stay behind,
// however the playback ends: it runs out, it is stopped, another replay starts
// in its place, or the demo state is reset under it (as the engine's reset does).
// (Under LeakSanitizer a lost block also fails the program at its end.)
TEST_F(ReplayPlayback, PlayingAReplayAgainAndAgainKeepsTheHeapFlat)
{
	ASSERT_FALSE(ShortRound().empty()) << log;
	const std::string path = Path("good.lmp");
	enum class End
	{
		runsout,
		stopped,
		replaced,
		reset,
	};
	// The digest the playback ended with when it ran to its end; empty when it was cut.
	const auto play = [&](End end) {
		if (end == End::runsout || end == End::replaced)
		{
			if (end == End::replaced)
				PlayBack(path, 3); // the second playback starts while the first still plays
			const std::string digest = PlayBack(path, 20);
			if (demo.playback)
				G_StopDemo();
			return digest;
		}
		PlayBack(path, 3);
		EXPECT_TRUE(demo.playback) << "three tics into a ten-tic replay";
		if (end == End::stopped)
			G_StopDemo();
		else
			G_ResetDemo();
		return std::string();
	};
	constexpr End ends[] = {End::runsout, End::stopped, End::replaced, End::reset};
	const std::string first = play(End::runsout);
	ASSERT_FALSE(first.empty()) << "the replay played";
	for (End end : ends)
		play(end);                     // caches filled by a first playback stay filled
	CallTrace_Stop();                  // the test world's record of calls grows with every call
	yrvo::test::StopRecordingSounds(); // and so does its sound device's
	// Two runs of playbacks: a lost block each playback grows the heap in both,
	// while a one-off allocation elsewhere (a cache, a log line) falls in one.
	constexpr std::size_t kPlays = 48;
	const auto growth = [&] {
		const std::size_t before = yrvo::test::HeapInUse();
		for (std::size_t i = 0; i < kPlays; i++)
		{
			const End end = ends[i % std::size(ends)];
			const std::string digest = play(end);
			if (end == End::runsout || end == End::replaced)
			{
				EXPECT_EQ(digest, first) << "playback " << i;
			}
		}
		return static_cast<long long>(yrvo::test::HeapInUse()) - static_cast<long long>(before);
	};
	const long long firstrun = growth(), secondrun = growth();
	// Less than 16 bytes a round of the four ends: one block lost by any of them fails.
	EXPECT_LT(std::min(firstrun, secondrun), static_cast<long long>(kPlays / std::size(ends) * 16))
		<< "grew by " << firstrun << " and " << secondrun << " bytes in two runs of " << kPlays << " playbacks";
}

TEST_F(ReplayPlayback, AddOnListStatuses)
{
	yrvo::fixtures::LevelPk3 addon;
	addon.map = "MAP02";
	addon.headerkeys = "TYPEOFLEVEL = Race\n";
	ASSERT_NE(AddArchive("addon.pk3", addon.Build()), INT16_MAX);
	const resourcefile_t *level = wadfiles[numwadfiles - 1];
	ASSERT_TRUE(level->gameplay);
	addon.map = "MAP03";
	ASSERT_NE(AddArchive("second.pk3", addon.Build()), INT16_MAX);
	const resourcefile_t *second = wadfiles[numwadfiles - 1];
	ASSERT_TRUE(second->gameplay);
	const auto list = [](std::vector<std::pair<std::string, const uint8_t *>> entries) {
		Bytes b{static_cast<uint8_t>(entries.size())};
		for (const auto &[name, md5] : entries)
		{
			b.insert(b.end(), name.begin(), name.end());
			b.push_back(0);
			static const uint8_t zero[16] = {};
			b.insert(b.end(), md5 ? md5 : zero, (md5 ? md5 : zero) + 16);
		}
		return b;
	};
	struct Case
	{
		const char *what;
		Bytes bytes;
		bool quick;
		uint8_t status;
	};
	const Case cases[] = {
		{"the loaded ones", list({{"addon.pk3", level->md5sum}, {"second.pk3", second->md5sum}}), false, 0},
		{"loaded in the other order", list({{"second.pk3", second->md5sum}, {"addon.pk3", level->md5sum}}), false, 2},
		{"one listed, two loaded", list({{"addon.pk3", level->md5sum}}), false, 5},
		{"none listed, two loaded", list({}), false, 5},
		{"missing, quick", list({{"other.pk3", nullptr}}), true, 1},
		{"missing and not on disk", list({{"other.pk3", nullptr}}), false, 4},
		{"a name with a folder", list({{"../other.pk3", nullptr}}), true, 4},
		{"a name longer than a path", list({{std::string(300, 'a') + ".pk3", nullptr}}), false, 4},
		{"missing and out of order", list({{"other.pk3", nullptr}, {"addon.pk3", level->md5sum}}), true, 3},
		{"no list", {}, false, 6},
		{"cut digest", Bytes{1, 'a', 0, 1, 2}, false, 6},
	};
	for (const Case &c : cases)
	{
		DemoReader r(c.bytes.data(), c.bytes.size());
		EXPECT_EQ(G_CheckDemoExtraFiles(r, c.quick), c.status) << c.what;
	}
}

TEST_F(ReplayPlayback, OnlyFilesWarnOfAnotherVersion)
{
	RecordRound("good", 10);
	Bytes other = ReadAll(Path("good.lmp"));
	ASSERT_GT(other.size(), 200u) << log;
	other[12] ^= 1; // the version
	WriteAll(Path("other.lmp"), other);
	const std::string file = Path("other.lmp");
	struct Case
	{
		const char *what;
		const char *name;
		bool warns;
	};
	const Case cases[] = {{"file", file.c_str(), true}, {"lump", "OTHERRUN", false}};
	for (const Case &c : cases)
	{
		if (!c.warns)
		{
			ASSERT_NE(AddArchive("replays.wad", yrvo::fixtures::WadBuilder().Lump("OTHERRUN", other).Build()),
				INT16_MAX);
			demo.forceplay = true; // the archive holding it is an add-on the replay does not list
		}
		const std::string printed = yrvo::test::Captured([&] { G_DoPlayDemoEx(c.name, LUMPERROR); });
		EXPECT_TRUE(demo.playback) << c.what << "\n" << printed;
		EXPECT_EQ(printed.find("Demo version does not match game version.") != std::string::npos, c.warns)
			<< c.what << "\n"
			<< printed;
		EXPECT_EQ(demosynced, c.warns) << c.what << ": lumps print no desync";
		G_StopDemo();
	}
}

TEST_F(ReplayPlayback, ACharacterPastTheListPlaysItsFirstEntry)
{
	const Bytes good = ShortRound();
	ASSERT_FALSE(good.empty()) << log;
	const HeaderWalk h = Walk(good.data());
	const uint8_t listed = good[h.skins_at];
	ASSERT_GE(listed, 2) << "the base characters";
	struct Case
	{
		uint8_t recorded, played;
	};
	const Case cases[] = {{1, 1}, {listed, 0}, {255, 0}};
	for (const Case &c : cases)
	{
		Bytes bytes = good;
		bytes[h.players_at + RECORD_CHARACTER] = c.recorded;
		WriteAll(Path("character.lmp"), bytes);
		const std::string printed = yrvo::test::Captured(
			[&] { G_DoPlayDemoEx(Path("character.lmp").c_str(), LUMPERROR); });
		ASSERT_TRUE(demo.playback) << printed;
		ASSERT_EQ(demo.numskins, listed);
		EXPECT_EQ(demo.currentskinid[0], c.played) << int(c.recorded);
		const demoskin_t &entry = demo.skinlist[c.played];
		EXPECT_EQ(players[0].skin, entry.mapping) << int(c.recorded);
		EXPECT_EQ(players[0].kartspeed, entry.kartspeed) << int(c.recorded);
		EXPECT_EQ(players[0].kartweight, entry.kartweight) << int(c.recorded);
		G_StopDemo();
	}
}

// A Grand Prix replay brings back the damage its special stage's catcher had taken before: the catcher it plays
// against starts as worn as the recorded one.
TEST_F(ReplayPlayback, AGrandPrixReplayRestoresTheCatchersDamageSoFar)
{
	Bytes bytes = ShortRound();
	ASSERT_FALSE(bytes.empty()) << log;
	const HeaderWalk h = Walk(bytes.data());
	ASSERT_TRUE(h.flags & DF_GRANDPRIX) << "a local session is a Grand Prix";
	const Bytes cup = {1, 0, GPEVENT_SPECIAL, 0x2A, 0x01, 0, 0}; // speed, master bots, event mode, damage 298
	std::copy(cup.begin(), cup.end(), bytes.begin() + static_cast<std::ptrdiff_t>(h.grandprix_at));
	WriteAll(Path("grandprix.lmp"), bytes);
	K_ResetGrandPrix();
	const std::string printed = yrvo::test::Captured([&] { G_DoPlayDemoEx(Path("grandprix.lmp").c_str(), LUMPERROR); });
	ASSERT_TRUE(demo.playback) << printed;
	EXPECT_TRUE(grandprixinfo.gp);
	EXPECT_EQ(grandprixinfo.eventmode, GPEVENT_SPECIAL);
	EXPECT_EQ(grandprixinfo.catcherdamage, 298u);
	G_StopDemo();
}

// A replay recorded with cheats on plays with them, but leaves the watcher's own game as it was: its progress is
// still saved, and no cheats are announced.
TEST_F(ReplayPlayback, AReplayRecordedWithCheatsLeavesTheWatchersProgressSaved)
{
	const Bytes bytes = ShortRound();
	ASSERT_FALSE(bytes.empty()) << log;
	CV_StealthSet(&cv_cheats, "Off");
	usedCheats = false;
	const std::string printed = yrvo::test::Captured([&] { G_DoPlayDemoEx(Path("good.lmp").c_str(), LUMPERROR); });
	ASSERT_TRUE(demo.playback) << printed;
	EXPECT_EQ(cv_cheats.value, 1) << "the replay plays with its own settings";
	EXPECT_FALSE(usedCheats) << printed;
	EXPECT_EQ(printed.find("Cheats activated"), std::string::npos) << printed;
	yrvo::test::Captured(G_StopDemo);
	EXPECT_EQ(cv_cheats.value, 0) << "the watcher's own setting is back";
	EXPECT_FALSE(usedCheats);
}

// A replay brings back the follower its player drove with, found by its name
// in the file, though the player watching has none chosen.
TEST_F(ReplayPlayback, AReplayBringsBackItsPlayersFollowerByName)
{
	followerdef_t &pal = followers[0];
	pal = followerdef_t{};
	std::snprintf(pal.name, sizeof pal.name, "%s", "Pal");
	pal.mode = FOLLOWERMODE_FLOAT;
	pal.scale = pal.horzlag = pal.vertlag = pal.anglelag = FRACUNIT;
	pal.idlestate = pal.followstate = pal.hurtstate = pal.winstate = pal.losestate = pal.hitconfirmstate =
		pal.ringstate = S_THOK;
	numfollowers = 1;
	CV_StealthSet(&cv_follower[0], "Pal"); // the player's choice, sent when the round starts
	const Bytes bytes = ShortRound();
	CV_StealthSet(&cv_follower[0], cv_follower[0].defaultvalue);
	ASSERT_FALSE(bytes.empty()) << log;
	EXPECT_NE(Find(bytes, "Pal"), bytes.size()) << "the follower's name is in the file";
	K_SetFollowerByNum(0, -1);
	std::string printed;
	PlayBack(Path("good.lmp"), 5, &printed);
	EXPECT_EQ(players[0].followerskin, 0) << printed;
	EXPECT_NE(players[0].follower, nullptr) << "its follower trails it";
	if (demo.playback)
		G_StopDemo();
}

// A replay whose player owns none of its characters (every one needing an
// unlock the player's record lacks; both come from the file) plays the first
// character instead of ending the program.
TEST_F(ReplayPlayback, APlayerOwningNoCharacterPlaysTheFirstOne)
{
	Bytes bytes = ShortRound();
	ASSERT_FALSE(bytes.empty()) << log;
	const HeaderWalk h = Walk(bytes.data());
	std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(h.times_at - 32), 32, uint8_t{0xFF});
	std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(h.players_at + RECORD_CHARACTER - 32), 32, uint8_t{0});
	WriteAll(Path("owns_none.lmp"), bytes);
	const std::string printed = yrvo::test::Captured([&] { G_DoPlayDemoEx(Path("owns_none.lmp").c_str(), LUMPERROR); });
	ASSERT_TRUE(demo.playback) << printed;
	EXPECT_EQ(players[0].skin, 0);
	G_StopDemo();
}

// A replay listing an add-on that is on disk but not loaded: refused, played
// with "-force" and nothing added, played with "-addfiles" and the add-on
// added once.
TEST_F(ReplayPlayback, AListedAddOnIsRefusedForcedOrAdded)
{
	const Bytes good = ShortRound();
	ASSERT_FALSE(good.empty()) << log;
	const HeaderWalk h = Walk(good.data());
	ASSERT_EQ(good[h.addons_at], 0) << "recorded with the base archives only";
	yrvo::fixtures::LevelPk3 addon;
	addon.map = "MAP02";
	addon.headerkeys = "TYPEOFLEVEL = Race\n";
	const Bytes pk3 = addon.Build();
	WriteAll(Path("extra.pk3"), pk3);
	uint8_t md5[16];
	md5_buffer(reinterpret_cast<const char *>(pk3.data()), pk3.size(), md5);
	const auto listing = [&](const std::string &name, const uint8_t *digest) {
		Bytes b = good;
		Bytes entry(name.begin(), name.end());
		entry.push_back(0);
		entry.insert(entry.end(), digest, digest + 16);
		b[h.addons_at] = 1;
		b.insert(b.begin() + static_cast<std::ptrdiff_t>(h.addons_at + 1), entry.begin(), entry.end());
		// The summary's offset follows the bytes it points at.
		const uint32_t info = U32(&b[h.info_at + entry.size()]) + static_cast<uint32_t>(entry.size());
		for (int i = 0; i < 4; i++)
			b[h.info_at + entry.size() + i] = static_cast<uint8_t>(info >> (8 * i));
		return b;
	};
	uint8_t other[16];
	std::memcpy(other, md5, 16);
	other[0] ^= 1;
	const uint16_t loaded = numwadfiles;
	struct Case
	{
		const char *what;
		Bytes bytes;
		const char *options;
		bool plays;
		uint16_t added;
		const char *printed;
		bool box;
	};
	const Case cases[] = {
		{"not on disk", listing("absent.pk3", md5), "-addfiles", true, 0, "You do not have a copy of absent.pk3", true},
		{"a name with a folder", listing("../extra.pk3", md5), "-addfiles", true, 0,
			"You do not have a copy of ../extra.pk3", true},
		{"another digest", listing("extra.pk3", other), "-addfiles", true, 0, "Checksum mismatch on extra.pk3", true},
		{"no option", listing("extra.pk3", md5), "", false, 0, "Required files for this demo are not loaded.", true},
		{"forced", listing("extra.pk3", md5), "-force", true, 0, "Playing back demo", false},
		{"added", listing("extra.pk3", md5), "-addfiles", true, 1, "Added file", false},
		{"added before", listing("extra.pk3", md5), "-addfiles", true, 1, "Playing back demo", false},
	};
	for (const Case &c : cases)
	{
		WriteAll(Path("needs.lmp"), c.bytes);
		menumessage = {};
		const std::string printed = yrvo::test::Captured(
			[&] { COM_ImmedExecute((std::string("playdemo needs.lmp ") + c.options).c_str()); });
		EXPECT_EQ(demo.playback, c.plays) << c.what << "\n" << printed;
		EXPECT_EQ(numwadfiles, loaded + c.added) << c.what << "\n" << printed;
		EXPECT_NE(printed.find(c.printed), std::string::npos) << c.what << "\n" << printed;
		EXPECT_EQ(menumessage.active, c.box) << c.what << "\n" << printed;
		if (c.added)
		{
			EXPECT_EQ(std::memcmp(wadfiles[numwadfiles - 1]->md5sum, md5, 16), 0) << c.what;
		}
		G_StopDemo();
	}
}

TEST_F(ReplayPlayback, QueuedNamesAreQuotedAndUnquotableOnesRefused)
{
	EXPECT_TRUE(G_IsPlainReplayName("replay/run 1.lmp"));
	for (const char *bad : {"", "a\"b", "a;quit", "a\nquit", "a\x7f"})
		EXPECT_FALSE(G_IsPlainReplayName(bad)) << bad;
	const std::string printed = yrvo::test::Captured([] { EXPECT_FALSE(G_QueuePlayDemo("x\";quit;\"")); });
	EXPECT_NE(printed.find("can't be played"), std::string::npos) << printed;
}
} // namespace

} // namespace unity_game_replay_playback_test
