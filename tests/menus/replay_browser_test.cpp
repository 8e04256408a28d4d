// The replay browser: its folders, favourites and deleting on a scratch tree,
// its cursors and views, replay headers of a recorded round, and the menu
// screen's rows.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/replay_fixture.h"
#include "info/sfx_numbers.h"
#include "menus/k_menu.h"
#include "menus/k_menu_blztv.h"
#include "net/d_clisrv.h"
#include "support/sound_device.h"
#include "support/test_world.h"
#include "temp_dir.hpp"

namespace unity_menus_replay_browser_test
{
namespace
{

namespace fs = std::filesystem;
using yrvo::menus::blz_tv::BlzTV;
using yrvo::menus::blz_tv::BlzTVData;
using yrvo::menus::blz_tv::ParseFavorites;

// Reads in binary so that the text can be compared byte for byte. A file that cannot be opened
// gives an empty string.
std::string ReadText(const fs::path &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const fs::path &path, const std::string &text)
{
	// Makes the folders on the way and replaces an existing file. The stream is a temporary, so
	// the file is closed and complete when this returns.
	fs::create_directories(path.parent_path());
	std::ofstream(path, std::ios::binary) << text;
}

// One tic of player 1's menu command: a step and newly pressed buttons.
BlzTV::InputResult Input(BlzTV &tv, int8_t vertical, int8_t horizontal, uint32_t buttons = 0)
{
	// The whole command is cleared first, so a button counts as newly pressed only in the call
	// that passes it.
	menucmd[0] = {};
	menucmd[0].vertical = vertical;
	menucmd[0].horizontal = horizontal;
	menucmd[0].buttons = buttons;
	return tv.input(0);
}
// Lets the view's switch finish.
void Wait(const BlzTV &tv)
{
	// Switches run on gametic, which nothing else advances here. Input during a switch is
	// swallowed, so a test has to wait before its next step.
	while (tv.switching())
		gametic++;
}

// A scratch online-replay tree: root/<version>/<file>, each file dated.
class BrowserTree : public TestWorld
{
protected:
	// The folder does not exist until a test puts something in it.
	fs::path root() const { return home_.path() / "online"; }
	// A file in a version folder, modified `age` hours before a fixed day.
	fs::path File(const std::string &folder, const std::string &name, int age, const std::string &text = "junk")
	{
		const fs::path path = root() / folder / name;
		WriteText(path, text);
		// The date is set after writing, because writing stamps the file with the present time. A
		// larger age means an older file.
		fs::last_write_time(path, kDay - std::chrono::hours(age));
		return path;
	}
	// Joins name and count, such as "v2.1:3", so that one comparison checks the order and the
	// sizes together.
	static std::vector<std::string> Names(const BlzTVData &data)
	{
		std::vector<std::string> names;
		for (const BlzTVData::Folder &folder : data.folders())
			names.push_back(folder.name + ":" + std::to_string(folder.size));
		return names;
	}
	// One moment for the whole run, 30 days back, so that ages can be compared between files and
	// every date lies in the past.
	static inline const fs::file_time_type kDay = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);

private:
	TempDir home_;
};

TEST_F(BrowserTree, FavouritesReadOnlyAnObjectWithAnArrayOfNames)
{
	struct Case
	{
		const char *text;
		const char *document;
	};
	// Other keys are kept, entries that are not strings are dropped, and anything without a proper
	// array, broken text included, gives an empty list instead of an error.
	const Case cases[] = {
		{R"({"favorites":["v2.3/a.lmp"],"theme":7})", R"({"favorites":["v2.3/a.lmp"],"theme":7})"},
		{R"({"favorites":["a",3,null,"b"]})", R"({"favorites":["a","b"]})"},
		{R"({"favorites":{"a":1}})", R"({"favorites":[]})"},
		{R"(["v2.3/a.lmp"])", R"({"favorites":[]})"},
		{"17", R"({"favorites":[]})"},
		{R"({"favorites":["v2.3/a.lmp")", R"({"favorites":[]})"},
		{"", R"({"favorites":[]})"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(ParseFavorites(c.text).dump(), c.document) << c.text;
}

TEST_F(BrowserTree, FoldersAreListedCountedAndSorted)
{
	// The ages of the folders do not overlap: 1 hour for v2.3, 20 to 30 for v2.1, 40 to 50 for
	// v1.0 and 60 to 70 for v0.5. That fixes the newest-first order, and the files are made in
	// another order on purpose of the sort.
	File("v2.1", "a.lmp", 30);
	File("v2.1", "b.lmp", 20);
	File("v2.1", "c.lmp", 25);
	File("v2.3", "d.lmp", 1);
	File("v1.0", "e.lmp", 40);
	File("v1.0", "f.lmp", 50);
	fs::create_directories(root() / "v0.9");         // empty: not listed
	fs::create_directories(root() / "v0.5" / "one"); // only folders inside
	fs::create_directories(root() / "v0.5" / "two");
	fs::last_write_time(root() / "v0.5" / "one", kDay - std::chrono::hours(60));
	fs::last_write_time(root() / "v0.5" / "two", kDay - std::chrono::hours(70));
	WriteText(root() / "stray.lmp", "not a folder");

	BlzTVData data(root());
	EXPECT_EQ(Names(data), (std::vector<std::string>{"v2.3:1", "v2.1:3", "v1.0:2", "v0.5:2"})) << "newest first";
	data.set_sort(1);
	EXPECT_EQ(Names(data), (std::vector<std::string>{"v0.5:2", "v1.0:2", "v2.1:3", "v2.3:1"})) << "by name";
	data.set_sort(2);
	// Just the two ends are checked, because v1.0 and v0.5 tie at two entries.
	EXPECT_EQ(Names(data).front(), "v2.1:3") << "most replays first";
	EXPECT_EQ(Names(data).back(), "v2.3:1");

	data.set_sort(1);
	// By name, index 0 is v0.5. Listing counted its two subfolders, and opening it corrects the
	// size to 0 without removing the entry, so index 2 is still v2.1.
	data.open(0);
	EXPECT_EQ(data.replay_count(), 0u) << "subfolders are no replays";
	EXPECT_EQ(data.folders()[0].size, 0u);
	data.open(2);
	ASSERT_EQ(data.replay_count(), 3u);
	EXPECT_EQ(data.ref(0)->file_name, "b.lmp") << "newest replay first";
	EXPECT_EQ(data.ref(2)->file_name, "a.lmp");
	// The index one past the end gives a null pointer from both calls.
	EXPECT_EQ(data.ref(3), nullptr);
	EXPECT_EQ(data.replay(3), nullptr);
}

TEST_F(BrowserTree, AMissingRootOpensEmptyAndSaysSo)
{
	std::string printed = yrvo::test::Captured([&] {
		const BlzTVData data(root() / "nowhere");
		EXPECT_TRUE(data.folders().empty());
	});
	EXPECT_NE(printed.find("Blz TV: "), std::string::npos) << printed;
}

TEST_F(BrowserTree, FavouritesToggleTwiceAndKeepOtherKeys)
{
	File("v2.3", "old.lmp", 5);
	File("v2.3", "new.lmp", 1);
	// The second favourite names a replay that is not in the tree, and the theme key has nothing
	// to do with favourites. Both have to survive each rewrite.
	WriteText(root() / "favorites.json", R"({"favorites":["v2.3/old.lmp","v9/x.lmp"],"theme":"blue"})");
	BlzTVData data(root());
	data.open(0);
	ASSERT_EQ(data.replay_count(), 2u);
	// old.lmp is four hours older than new.lmp, so only its being a favourite puts it first.
	EXPECT_EQ(data.ref(0)->file_name, "old.lmp") << "favourites come first";
	EXPECT_TRUE(data.favorite(0));
	EXPECT_FALSE(data.favorite(1));

	data.toggle_favorite(0);
	EXPECT_EQ(ReadText(root() / "favorites.json"), R"({"favorites":["v9/x.lmp"],"theme":"blue"})");
	// Toggling does not sort the open list again, so index 0 is still old.lmp and the second call
	// puts back the same name.
	data.toggle_favorite(0);
	EXPECT_EQ(ReadText(root() / "favorites.json"), R"({"favorites":["v9/x.lmp","v2.3/old.lmp"],"theme":"blue"})")
		<< "back, at the end";
	EXPECT_TRUE(data.favorite(0));
}

TEST_F(BrowserTree, ABadOrHugeFavouritesFileCountsAsNoneAndIsRewritten)
{
	File("v2.3", "a.lmp", 1);
	// An array at the top, an object cut short, and a well-formed file whose padding alone is 1
	// MiB. The last one would mark the replay if it were read.
	for (const std::string &text : {std::string("[\"v2.3/a.lmp\"]"), std::string("{\"favorites\": [\"v2.3/a.lmp\""),
			 "{\"favorites\":[\"v2.3/a.lmp\"],\"pad\":\"" + std::string(1 << 20, 'x') + "\"}"})
	{
		WriteText(root() / "favorites.json", text);
		std::string printed;
		// Held by pointer because the data is built inside the capture and used after it.
		std::unique_ptr<BlzTVData> data;
		printed = yrvo::test::Captured([&] { data = std::make_unique<BlzTVData>(root()); });
		data->open(0);
		EXPECT_FALSE(data->favorite(0)) << text.substr(0, 40);
		data->toggle_favorite(0);
		// The file is written from an empty list, so the padding of the large one is gone as well.
		EXPECT_EQ(ReadText(root() / "favorites.json"), R"({"favorites":["v2.3/a.lmp"]})") << text.substr(0, 40);
	}
}

TEST_F(BrowserTree, TheGridWrapsAndRefusesEmptyOrInvalidCells)
{
	// In five columns, 23 replays fill rows 0 to 3 and leave indices 20 to 22 in row 4.
	for (int i = 0; i < 23; i++)
		File("v2.3", "r" + std::to_string(i) + ".lmp", i);
	BlzTV tv(root());
	ASSERT_TRUE(tv.select());
	Wait(tv);
	EXPECT_EQ(tv.mode(), BlzTV::kGrid);
	EXPECT_EQ(tv.grid_rows(), 5) << "23 replays";

	Input(tv, 0, -1);
	EXPECT_EQ(tv.grid_col().position, 4) << "left of column 0";
	Input(tv, 0, 1);
	EXPECT_EQ(tv.grid_col().position, 0) << "right of column 4";
	const BlzTV::InputResult moved = Input(tv, -1, 0);
	EXPECT_EQ(tv.grid_row().position, 4) << "up from row 0";
	EXPECT_TRUE(moved.play);
	EXPECT_EQ(moved.sound, sfx_s0413);

	// Row 4 holds three replays: column 3 is empty. Junk files are invalid.
	for (int column : {3, 0})
	{
		// Column 3 of row 4 would be index 4 * 5 + 3 = 23, one past the last replay. Column 0 is
		// index 20, a file that exists but is junk. The way from 3 to 0 leads right over column 4
		// and wraps.
		while (tv.grid_col().position != column)
			Input(tv, 0, 1);
		const std::string printed = yrvo::test::Captured([&] {
			const BlzTV::InputResult refused = Input(tv, 0, 0, MENUBTN_A);
			EXPECT_EQ(refused.sound, sfx_fail) << column;
		});
		EXPECT_TRUE(tv.select_shake().running()) << column;
		EXPECT_EQ(tv.mode(), BlzTV::kGrid);
		gametic += 6;
		EXPECT_FALSE(tv.select_shake().running()) << "six tics of shaking";
	}
	// The cursor ended on column 0, where there is a replay, so selected() has something to point
	// at.
	EXPECT_TRUE(tv.selected()->invalid);
}

TEST_F(BrowserTree, TheGridCursorIsKeptPerFolderAndSwitchesSwallowInput)
{
	File("v2.3", "a.lmp", 1);
	File("v2.2", "b.lmp", 10);
	BlzTV tv(root());
	Input(tv, 0, 0, MENUBTN_A);
	EXPECT_TRUE(tv.switching());
	// The switch to the grid is still running, so this B must not turn it back.
	Input(tv, 0, 0, MENUBTN_B);
	EXPECT_EQ(tv.target_mode(), BlzTV::kGrid) << "back during a switch does nothing";
	Wait(tv);
	// The cursor may stand on an empty cell: the folder holds one replay, yet this step goes to
	// row 1, column 1. That place is what has to be found again later.
	Input(tv, 1, 1);
	Input(tv, 0, 0, MENUBTN_B);
	Wait(tv);
	EXPECT_EQ(tv.mode(), BlzTV::kFolders);
	Input(tv, 1, 0);
	Input(tv, 0, 0, MENUBTN_A);
	Wait(tv);
	EXPECT_EQ(tv.grid_col().position, 0) << "the other folder starts at its own place";
	Input(tv, 0, 0, MENUBTN_B);
	Wait(tv);
	// Back up to v2.3, after v2.2 was opened and left in between.
	Input(tv, -1, 0);
	Input(tv, 0, 0, MENUBTN_A);
	Wait(tv);
	EXPECT_EQ(tv.grid_col().position, 1);
	EXPECT_EQ(tv.grid_row().position, 1);
}

TEST_F(BrowserTree, RInTheFolderListResortsWithoutMovingTheCursor)
{
	File("v2.3", "a.lmp", 1);
	File("v1.0", "b.lmp", 10);
	File("v1.0", "c.lmp", 10);
	BlzTV tv(root());
	// The cursor goes to row 1, which is v1.0 while the newest come first. Sorted by name v1.0
	// moves to row 0, but the cursor keeps its row and so stands on v2.3.
	Input(tv, 1, 0);
	Input(tv, 0, 0, MENUBTN_R);
	EXPECT_EQ(tv.data().sort(), 1);
	EXPECT_EQ(tv.data().folders()[0].name, "v1.0");
	EXPECT_EQ(tv.folder_row().position, 1);
	Input(tv, 0, 0, MENUBTN_R);
	Input(tv, 0, 0, MENUBTN_R);
	EXPECT_EQ(tv.data().sort(), 0) << "0, 1, 2 and round";
}

TEST_F(BrowserTree, DeletingAFoldersLastReplayLeavesTheFolderList)
{
	const fs::path one = File("v2.3", "one.lmp", 1);
	const fs::path two = File("v2.3", "two.lmp", 2);
	const fs::path other = File("v2.2", "keep.lmp", 10);
	// two.lmp is the older file, so without this entry one.lmp would be first and the first erase
	// would take that instead.
	WriteText(root() / "favorites.json", R"({"favorites":["v2.3/two.lmp"]})");
	BlzTV tv(root());
	ASSERT_TRUE(tv.select());
	Wait(tv);
	tv.erase();
	EXPECT_FALSE(fs::exists(two)) << "the favourite came first";
	// A deleted replay also loses its place among the favourites, so no name is left for a file
	// that is gone.
	EXPECT_EQ(ReadText(root() / "favorites.json"), R"({"favorites":[]})");
	EXPECT_EQ(tv.mode(), BlzTV::kGrid);
	EXPECT_EQ(tv.data().folders()[0].size, 1u);
	// The cursor did not move, and its cell now holds one.lmp. Deleting that empties the folder,
	// which then drops out of the list.
	tv.erase();
	EXPECT_FALSE(fs::exists(one));
	EXPECT_EQ(tv.mode(), BlzTV::kFolders) << "at once, without a switch";
	ASSERT_EQ(tv.data().folders().size(), 1u);
	EXPECT_EQ(tv.data().folders()[0].name, "v2.2");
	EXPECT_TRUE(fs::exists(other));
	tv.erase();
	EXPECT_TRUE(fs::exists(other)) << "no folder open, nothing to delete";
}

TEST_F(BrowserTree, AFolderLinkedElsewhereIsListedButNothingThereIsDeleted)
{
	// Stands for a place outside the replay tree, reached only through the link made below.
	TempDir elsewhere;
	WriteText(elsewhere.path() / "precious.lmp", "not a replay of ours");
	fs::create_directories(root());
	fs::create_directory_symlink(elsewhere.path(), root() / "v2.3");
	BlzTV tv(root());
	ASSERT_EQ(tv.data().folders().size(), 1u);
	ASSERT_TRUE(tv.select());
	Wait(tv);
	const std::string printed = yrvo::test::Captured([&] { tv.erase(); });
	// The list shows the linked file like any other, but erasing must not follow the link out of
	// the tree.
	EXPECT_TRUE(fs::exists(elsewhere.path() / "precious.lmp"));
	EXPECT_NE(printed.find("not deleted"), std::string::npos) << printed;
	EXPECT_EQ(tv.mode(), BlzTV::kFolders) << "the entry leaves the list all the same";
}

TEST_F(BrowserTree, TimesReadAsMinutesSecondsAndHundredths)
{
	using yrvo::menus::blz_tv::PlayerTimeString;
	// Times are in tics, 35 to the second. Minutes do not roll over into hours, and no part is
	// padded with zeros.
	EXPECT_EQ(PlayerTimeString(75 * 60 * 35), "75'0\"0");
	// 35 * 61 tics are one minute and one second, and the 7 left over are 7/35 of a second, or 20
	// hundredths.
	EXPECT_EQ(PlayerTimeString(35 * 61 + 7), "1'1\"20");
	EXPECT_EQ(PlayerTimeString(std::nullopt), "NO CONTEST");
}

// A recorded round of the base track copied into the tree, its title and
// standings written in.
class BrowserReplays : public replaytest::RecordedRace
{
protected:
	void SetUp() override
	{
		RecordedRace::SetUp();
		std::string spawn;
		// One real round is recorded for each test, and Replay then changes copies of its bytes,
		// which avoids recording a round for every title.
		Record("race", 20, &spawn);
		race_ = replaytest::ReadAll(Path("race.lmp"));
		// The edits below reach up to byte 80, so a short recording has to stop the test here. A
		// fatal failure in SetUp skips the test body.
		ASSERT_GT(race_.size(), 200u) << log;
		fs::remove_all(root());
	}
	fs::path root() const { return fs::path(Path("tree")) / "media/replay/online"; }

	// The round under a title, with n standings in a UBJSON record.
	replaytest::Bytes Replay(const std::string &title, int standings = 1) const
	{
		replaytest::Bytes bytes = race_;
		// The title field takes bytes 16 to 79. It is zeroed first so that a shorter title leaves
		// nothing of the recorded one behind, and a title may be at most 64 bytes long.
		std::fill(bytes.begin() + 16, bytes.begin() + 16 + 64, 0);
		std::copy(title.begin(), title.end(), bytes.begin() + 16);
		nlohmann::json list = nlohmann::json::array();
		// Entry i is named P and i, with rank i + 1 and a time of 100 * (i + 1), so index 1 is
		// "P1" with 200.
		for (int i = 0; i < standings; i++)
			list.push_back({{"ranking", i + 1}, {"name", "P" + std::to_string(i)}, {"demoskin", 0},
				{"skincolor", "Red"}, {"timeorscore", 100 * (i + 1)}});
		// The doubled braces make an object with the one key "standings", not an array of two
		// values.
		return replaytest::WithStandings(bytes, nlohmann::json::to_ubjson(nlohmann::json{{"standings", list}}));
	}
	void Put(const std::string &name, const replaytest::Bytes &bytes) const
	{
		fs::create_directories(root() / "v2.3");
		replaytest::WriteAll((root() / "v2.3" / name).string(), bytes);
	}

	replaytest::Bytes race_;
};

TEST_F(BrowserReplays, HeadersGiveTitlesStandingsAndTheRace)
{
	struct Case
	{
		const char *title;
		const char *first;
		const char *second;
	};
	// The title is split at the first " - " with a space on both sides. What follows stays whole,
	// even with another separator in it, and a title without one has an empty second part.
	const Case cases[] = {
		{"Green Hills - Online", "Green Hills", "Online"},
		{"Green Hills - Online - Race", "Green Hills", "Online - Race"},
		{"Green-Hills -Online", "Green-Hills -Online", ""},
	};
	for (const Case &c : cases)
	{
		const fs::path path = fs::path(Path("one.lmp"));
		replaytest::WriteAll(path.string(), Replay(c.title, 3));
		const BlzTVData::Replay replay = yrvo::menus::blz_tv::LoadReplayHeader(path);
		ASSERT_FALSE(replay.invalid) << c.title;
		EXPECT_EQ(replay.title.first, c.first);
		EXPECT_EQ(replay.title.second, c.second);
		// Joining the two parts has to give back the exact title, also when nothing was split.
		EXPECT_EQ(replay.title.text(), c.title);
		ASSERT_EQ(replay.standings.size(), 3u);
		EXPECT_EQ(replay.standings[1].name, "P1");
		EXPECT_EQ(replay.standings[1].time, 200);
		EXPECT_FALSE(replay.standings[1].score);
		ASSERT_TRUE(replay.race);
		EXPECT_EQ(replay.race->speed, "Gear 2");
		EXPECT_FALSE(replay.race->encore);
	}

	// A path of up to 1,278 bytes is read; a longer one, like a file that is no replay of this version or whose
	// name is no plain file name, is listed but cannot be opened.
	const auto nested = [&](std::size_t length) {
		// Builds a path of exactly the given length. Each folder adds 200 bytes, a slash and 199
		// letters, which keeps every name under the usual limit of 255.
		fs::path path = Path("long");
		while (path.string().size() + 200 < length)
			path /= std::string(199, 'd');
		// The 5 stands for the slash and ".lmp", so the letters fill exactly what is left.
		path /= std::string(length - path.string().size() - 5, 'e') + ".lmp";
		fs::create_directories(path.parent_path());
		replaytest::WriteAll(path.string(), Replay("x"));
		return path;
	};
	const fs::path longest = nested(1278);
	// The length depends on where the scratch folder lies, so it is checked before the limit is
	// tested.
	ASSERT_EQ(longest.string().size(), 1278u);
	EXPECT_FALSE(yrvo::menus::blz_tv::LoadReplayHeader(longest).invalid);
	const fs::path deep = nested(1279);
	ASSERT_EQ(deep.string().size(), 1279u);
	// The escape ends after 01 because "n" is no hexadecimal digit, so the name holds one control
	// character.
	const fs::path control = fs::path(Path("bad\x01name.lmp"));
	replaytest::WriteAll(control.string(), Replay("x"));
	replaytest::Bytes version = Replay("x");
	// Flipping one bit makes the byte differ from the recorded one whatever its value was.
	version[12] ^= 1;
	replaytest::WriteAll(Path("version.lmp"), version);
	for (const fs::path &path : {control, deep, fs::path(Path("version.lmp"))})
		yrvo::test::Captured([&] { EXPECT_TRUE(yrvo::menus::blz_tv::LoadReplayHeader(path).invalid) << path; });
}

TEST_F(BrowserReplays, ThirteenStandingsScrollToTheLastAndWrap)
{
	Put("many.lmp", Replay("Many - Racers", 13));
	BlzTV tv(root());
	ASSERT_TRUE(tv.select());
	Wait(tv);
	ASSERT_TRUE(tv.select()) << "a valid replay opens";
	Wait(tv);
	EXPECT_EQ(tv.mode(), BlzTV::kReplay);
	tv.standings();
	Wait(tv);
	// Six standings are visible at a time, so 13 give 13 - 6 + 1 = 8 scroll positions, 0 to 7. At
	// position 7 the view shows the 8th to the 13th.
	EXPECT_EQ(tv.standings_rows(), 8) << "six shown, seven more";
	for (int i = 0; i < 7; i++)
		Input(tv, 1, 0);
	EXPECT_EQ(tv.standings_row().position, 7) << "the 13th standing is the last one shown";
	Input(tv, 1, 0);
	EXPECT_EQ(tv.standings_row().position, 0);
	EXPECT_FALSE(tv.standings_row().animations.front()->running()) << "a wrap does not scroll";
	// A closes the standings and goes back to the replay they belong to.
	Input(tv, 0, 0, MENUBTN_A);
	Wait(tv);
	EXPECT_EQ(tv.mode(), BlzTV::kReplay);
}

// Works on the browser held in the global g_blz_tv, as the menu does, where the other tests build
// one of their own.
class BrowserScreen : public BrowserReplays
{
protected:
	void TearDown() override
	{
		// Runs even when a test stops early at a failed assertion, so no open browser is left for
		// the next test.
		M_ResetBlzTV();
		BrowserReplays::TearDown();
	}
};

TEST_F(BrowserScreen, FavoriteLabelsAndTheDeleteBox)
{
	Put("a.lmp", Replay("A"));
	Put("b.lmp", Replay("B"));
	const std::string home = yrvohome;
	// Points the home folder at the scratch tree just while the browser opens, then puts it back.
	std::snprintf(yrvohome, sizeof yrvohome, "%s", (fs::path(Path("tree"))).c_str());
	M_BlzTV(0);
	std::snprintf(yrvohome, sizeof yrvohome, "%s", home.c_str());
	ASSERT_TRUE(g_blz_tv);
	// The first select opens the folder and the second the replay, each followed by a wait. The
	// favourite and delete rows act on the replay that is open.
	ASSERT_TRUE(g_blz_tv->select());
	Wait(*g_blz_tv);
	ASSERT_TRUE(g_blz_tv->select());
	Wait(*g_blz_tv);
	EXPECT_STREQ(EXTRAS_BlzTVDef.items[2].text, "FAVORITE");

	yrvo::test::RecordSounds();
	M_FavoriteReplay(0);
	EXPECT_STREQ(EXTRAS_BlzTVDef.items[2].text, "UNFAVORITE");
	M_FavoriteReplay(0);
	EXPECT_STREQ(EXTRAS_BlzTVDef.items[2].text, "FAVORITE");
	EXPECT_EQ(yrvo::test::SoundsStarted(), (std::vector<int32_t>{sfx_s0284, sfx_s0284}));

	// The path is taken before deleting, because afterwards index 0 is the other replay.
	const fs::path first = root() / "v2.3" / g_blz_tv->data().ref(0)->file_name;
	M_DeleteReplayChoice(2);
	EXPECT_TRUE(fs::exists(first)) << "no leaves it";
	EXPECT_EQ(g_blz_tv->mode(), BlzTV::kReplay);
	M_DeleteReplayChoice(1);
	EXPECT_FALSE(fs::exists(first));
	// One replay is left in the folder, so the browser falls back to the grid and not to the
	// folder list.
	EXPECT_EQ(g_blz_tv->mode(), BlzTV::kGrid);
	EXPECT_EQ(yrvo::test::SoundsStarted().back(), sfx_monch);
	EXPECT_TRUE(M_QuitBlzTV());
	EXPECT_FALSE(g_blz_tv);
}

} // namespace
} // namespace unity_menus_replay_browser_test
