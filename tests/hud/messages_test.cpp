// The announcer's message queues: a line types in, holds and erases by the
// tic; lines waiting cut the shown one short; a persistent line comes back;
// lines for one player reach only the view showing a local human; and the
// strip each view's front line is drawn on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/g_game.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "hud_batch.h"
#include "playsim/d_player.h"
#include "resources/w_wad.h"
#include "screen/screen_test_util.h"
#include "screen/v_draw.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/sound_device.h"

namespace unity_hud_messages_test
{

using yrvo::test::QueuedMessages;
using yrvo::test::Scoped;

namespace
{
// The tests add lines through K_AddMessage or K_AddMessageForPlayer, step the queues with
// K_TickMessages and read them back through K_MessageState. The Messages fixture compares view 0's
// text with exact tic indices and counts the recorded sound starts. MessageStrip covers the
// drawing instead: it ticks a line into view, draws it and picks the end caps out of the batched
// quads. The queues, players and split-screen setting are globals shared by these calls, so the
// order of adding, ticking and reading decides the expected values.
constexpr int32_t kMessageSound = 393;

class Messages : public TestWorld
{
protected:
	void SetUp() override
	{
		// Only player 0 gets a view, which leaves player 1 as the joined player whom no view
		// shows.
		yrvo::test::JoinPlayers(2);
		yrvo::test::UseDisplayPlayer(0, 0);
		yrvo::test::RecordSounds();
	}
	// Runs the queues count tics; what view 0 showed after each.
	std::vector<std::string> Run(int32_t count)
	{
		std::vector<std::string> shown;
		for (int32_t i = 0; i < count; i++)
		{
			// The tick comes before the read, so shown[n] is the text after tic n + 1; the indices
			// in the tests depend on this.
			K_TickMessages();
			shown.push_back(K_MessageState(0).visible());
		}
		return shown;
	}
	// The count runs on through a whole test, so later expectations include the sounds of earlier
	// lines.
	static size_t MessageSounds() { return yrvo::test::SoundStarts(kMessageSound, nullptr); }
};

TEST_F(Messages, ALineTypesInHoldsAndErasesByTheTic)
{
	K_AddMessage("0123456789", false, false);
	// Ten tics type the line, one turns it shown, 141 hold it and 11 erase it: ten for the letters
	// and one to drop the empty line from the queue.
	const std::vector<std::string> shown = Run(10 + 1 + 141 + 11);
	EXPECT_EQ(shown[0], "0");
	EXPECT_EQ(shown[9], "0123456789") << "typed in on its 10th tic";
	// Index 10 is the tic that turns the line shown and 11 to 151 are the hold, so the first
	// letter goes at index 152.
	for (int32_t tic = 10; tic <= 10 + 141; tic++)
		ASSERT_EQ(shown[tic], "0123456789") << "shown from the 11th tic; the 141st of the hold starts the erase";
	EXPECT_EQ(shown[152], "012345678");
	EXPECT_EQ(shown[161], "");
	EXPECT_EQ(K_MessageState(0).queue.size(), 0u) << "gone 11 tics into the erase";
	EXPECT_EQ(MessageSounds(), 1u) << "one sound, as it starts typing: the views not shown stay silent";
	EXPECT_TRUE(K_MessageState(1).queue.empty() && K_MessageState(3).queue.empty()) << "every view had it";
}

TEST_F(Messages, LinesWaitingCutTheShownOneShortWithoutAnErase)
{
	for (const char *line : {"AAAA", "BBBB", "CCCC"})
		K_AddMessage(line, false, false);
	// Each: 4 tics typing, 1 to turn shown; the first two held 71 tics, the last 141, then erased in 5.
	const std::vector<std::string> shown = Run(2 * (5 + 71) + 5 + 141 + 5);
	EXPECT_EQ(shown[4 + 71 - 1], "AAAA");
	// The first line types at 0 to 3, turns shown at 4 and holds from 5 to 75; the 71st hold tic
	// removes it, and B follows one tic later.
	EXPECT_EQ(shown[4 + 71], "") << "cut, the next one's typing not begun";
	EXPECT_EQ(shown[4 + 72], "B");
	EXPECT_EQ(shown[2 * 76 + 4 + 140], "CCCC") << "the last one holds the long time";
	// The third line starts at 152 and holds from 157 to 297, so 298 is the first tic with a
	// letter missing.
	EXPECT_EQ(shown[2 * 76 + 4 + 142], "CCC") << "the erase starts from the whole line";
	EXPECT_TRUE(K_MessageState(0).queue.empty());
	EXPECT_EQ(MessageSounds(), 3u);
}

TEST_F(Messages, APersistentLineReturnsUntilAnotherArrives)
{
	K_AddMessage("GOAL", false, true);
	// A persistent line is kept in persistent_text and enters the queue only when ticking finds
	// nothing else there.
	EXPECT_EQ(QueuedMessages(0), std::vector<std::string>{}) << "the queue is not touched";
	Run(5);
	EXPECT_EQ(K_MessageState(0).visible(), "GOAL");
	EXPECT_EQ(MessageSounds(), 1u);
	// It stays while nothing else waits; a line arriving cuts it without an erase once it has shown 71 tics.
	K_AddMessage("LAP", false, false);
	// GOAL is already shown, so its 71 hold tics start at once. LAP then takes 3 tics to type and
	// 1 to turn shown, 141 to hold and 4 to erase, which puts the returning G at index 220.
	const std::vector<std::string> shown = Run(71 + 4 + 141 + 4 + 1);
	EXPECT_EQ(shown[69], "GOAL");
	EXPECT_EQ(shown[70], "");
	EXPECT_EQ(shown[71], "L");
	EXPECT_EQ(shown[219], "") << "the other erased";
	EXPECT_EQ(shown[220], "G") << "and the persistent one types in again";
	// GOAL, LAP and the returning GOAL each sound once.
	EXPECT_EQ(MessageSounds(), 3u);
	Run(500);
	EXPECT_EQ(K_MessageState(0).visible(), "GOAL") << "a persistent line does not leave by itself";
	// Clearing it while it is shown leaves it shown until something replaces it.
	K_ClearPersistentMessageForPlayer(&players[0]);
	// Clearing for one player empties persistent_text but leaves the queued copy, while the clear
	// for everyone below empties the queue as well.
	EXPECT_EQ(QueuedMessages(0), std::vector<std::string>{"GOAL"});
	EXPECT_EQ(K_MessageState(0).persistent_text, "");
	K_ClearPersistentMessages();
	EXPECT_TRUE(K_MessageState(0).queue.empty());
	// Two views shown: each view's queue sounds its own line.
	yrvo::test::UseSplitScreen(1);
	K_AddMessage("BOTH", true, false);
	Run(1);
	// Three sounds came before; one tic starts BOTH in two views and adds two.
	EXPECT_EQ(MessageSounds(), 5u);
}

TEST_F(Messages, OnePlayersLineReachesOnlyTheViewOfALocalHuman)
{
	const struct
	{
		const char *name;
		player_t *player;
		bool bot;
		bool queued;
	} rows[] = {
		{"no player", nullptr, false, false},
		{"a player no view shows", &players[1], false, false},
		{"a bot shown", &players[0], true, false},
		{"a human shown", &players[0], false, true},
	};
	for (const auto &row : rows)
	{
		// Without a reset, a line accepted in one row would still be queued in the next.
		K_ResetMessages();
		players[0].bot = row.bot;
		K_AddMessageForPlayer(row.player, "Hi <a>", false, false);
		K_AddMessageForPlayer(row.player, "PERSIST", false, true);
		// The persistent line does not count here, since no tick has moved it into the queue.
		EXPECT_EQ(QueuedMessages(0).size(), row.queued ? 1u : 0u) << row.name;
		EXPECT_EQ(K_MessageState(0).persistent_text, row.queued ? "PERSIST" : "") << row.name;
		EXPECT_TRUE(K_MessageState(1).queue.empty()) << row.name;
	}
	players[0].bot = false;
	// The queue still holds the line from the last row, the human shown, so that row has to stay
	// last.
	EXPECT_EQ(QueuedMessages(0)[0], yrvo::Draw::TextElement::Parse("Hi <a>")) << "stored with its markup parsed";
	EXPECT_NE(QueuedMessages(0)[0], "Hi <a>");
	// An interrupting line clears what waited.
	K_AddMessageForPlayer(&players[0], "NOW", true, false);
	EXPECT_EQ(QueuedMessages(0), std::vector<std::string>{"NOW"});
}

TEST_F(Messages, ALongLineIsCutAndTheExitHoldsTheQueues)
{
	K_AddMessage(std::string(400, 'x').c_str(), false, false);
	ASSERT_EQ(QueuedMessages(0).size(), 1u);
	EXPECT_EQ(QueuedMessages(0)[0].size(), 255u);
	// Typing 255 letters and turning shown take 256 tics, and the remaining 44 stay well inside
	// the 141-tic hold, so the line is whole when read.
	Run(300);
	EXPECT_EQ(K_MessageState(0).visible().size(), 255u) << "typed in whole, the count not wrapped";
	K_ResetMessages();
	// The long line has already sounded, so the check compares against this count instead of zero.
	const size_t sounds = MessageSounds();
	K_AddMessage("HELD", false, false);
	Scoped<uint32_t> exiting(exitcountdown, 10);
	// Fifty tics would be plenty to type HELD and sound it if the queues were advancing.
	Run(50);
	EXPECT_EQ(K_MessageState(0).visible(), "") << "nothing advances while the level exits";
	EXPECT_EQ(MessageSounds(), sounds);
}

// The strip ---------------------------------------------------------------------------

class MessageStrip : public ScreenTest
{
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(17); // 320 x 200
		std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps = {{"K_STIKE2", SolidPatch(4, 11)}};
		// Codes are padded to three digits, so A in the menu font becomes MNUFN065.
		for (const char *font : {"MNUFN", "TNYFN"})
			for (int32_t c = 'A'; c <= 'Z'; c++)
				lumps.emplace_back(fmt::format("{}{:03}", font, c), SolidPatch(6, 8));
		AddLumps(lumps);
		yrvo::test::Captured([] { HU_LoadGraphics(); });
		// Quads are recognised by patch pointer, so the cap is looked up once its lump has been
		// added.
		names_[W_CachePatchName("K_STIKE2", ZT_HUDGFX)] = "CAP";
		yrvo::test::JoinPlayers(4);
		for (int32_t i = 0; i < 4; i++)
			yrvo::test::UseDisplayPlayer(static_cast<uint8_t>(i), i);
	}
	// The caps drawn for a view's front line: "CAP@x,y" and whether mirrored (a mirrored one ends at its x).
	std::vector<std::string> Caps(int32_t view)
	{
		yrvo::test::ClearTwodee();
		K_drawMessageStrip(view);
		std::vector<std::string> caps;
		// The letters are quads too, but their patches are not in names_, so only caps are
		// collected.
		for (const auto *q : yrvo::test::BatchQuads())
			if (names_.contains(q->patch))
				caps.push_back(fmt::format("{}@{:g},{:g}{}", names_[q->patch],
					q->flip ? std::max(q->xmin, q->xmax) : std::min(q->xmin, q->xmax), q->ymin,
					q->flip ? " flipped" : ""));
		return caps;
	}
	static yrvo::fixtures::Bytes SolidPatch(int32_t w, int32_t h) { return yrvo::fixtures::SolidPatch(w, h); }
	std::map<const patch_t *, std::string> names_;
};

TEST_F(MessageStrip, TheStripIsAsWideAsTheVisibleTextAtItsViewsPlace)
{
	K_AddMessage("ABCD", false, false);
	EXPECT_EQ(Caps(0), (std::vector<std::string>{"CAP@160,10", "CAP@160,10 flipped"}))
		<< "nothing typed yet: the strip has no width";
	for (int32_t i = 0; i < 4; i++)
		K_TickMessages();
	// One or two views use the menu font and four use the thin one, so the expected width changes
	// with the split.
	const int32_t menu = yrvo::Draw::TextElement("ABCD").font(yrvo::Draw::Font::kMenu).width();
	const int32_t thin = yrvo::Draw::TextElement("ABCD").font(yrvo::Draw::Font::kThin).width();
	ASSERT_GT(menu, 0);
	ASSERT_GT(thin, 0);
	const struct
	{
		uint8_t splits;
		int32_t view, x, y, width;
	} rows[] = {
		{0, 0, 160, 10, menu},
		{1, 0, 160, 5, menu},
		{1, 1, 160, 105, menu},
		{3, 0, 80, 5, thin},
		{3, 1, 240, 5, thin},
		{3, 3, 240, 105, thin},
	};
	for (const auto &row : rows)
	{
		// Only the split changes here. Drawing does not tick the queues, so ABCD stays fully typed
		// in every view.
		yrvo::test::UseSplitScreen(row.splits);
		// The strip is centred on x: a width of 24 at 160 would run from 148 to 172, the mirrored
		// cap ending at the right edge.
		const int32_t left = row.x - row.width / 2;
		EXPECT_EQ(Caps(row.view),
			(std::vector<std::string>{fmt::format("CAP@{},{}", left, row.y),
				fmt::format("CAP@{},{} flipped", left + row.width, row.y)}))
			<< "views " << row.splits + 1 << ", view " << row.view;
	}
}

} // namespace
} // namespace unity_hud_messages_test
