// The song credit strip: it slides in from the left edge to the text's width,
// fading in while its slide-in time runs, then fades and slides back out; it
// is drawn at the height of the game state with the strip picture behind it,
// and not at all once fully faded.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fixtures/picture_builder.h"
#include "hud/hu_songcredit.h"
#include "hud/hu_stuff.h"
#include "hud/hud_batch.h"
#include "resources/w_wad.h"
#include "screen/screen_test_util.h"
#include "screen/v_video.h"
#include "state/g_state.h"

namespace unity_hud_song_credit_test
{

namespace
{

class SongCredit : public ScreenTest
{
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(17); // 320 x 200
		AddLumps({{"K_SONGCR", yrvo::fixtures::SolidPatch(8, 8)}});
		names_[W_CachePatchName("K_SONGCR", ZT_CACHE)] = "K_SONGCR";
	}
	void TearDown() override
	{
		cursongcredit = {};
		ScreenTest::TearDown();
	}
	std::map<const patch_t *, std::string> names_;
};

TEST_F(SongCredit, ItSlidesInFadingInThenFadesAndSlidesOut)
{
	HU_TickSongCredits();
	EXPECT_EQ(cursongcredit.trans, 10) << "no credit: fully faded";
	cursongcredit = {"Quelvarine Ring - A. Composer", 3, 10, 0, 0};
	const fixed16_t goal =
		(V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, 0, 2, cursongcredit.text.c_str()) / FRACUNIT + 7) * FRACUNIT;
	ASSERT_GT(goal, 7 * FRACUNIT);
	struct step_t
	{
		uint8_t trans;
		fixed16_t x;
	};
	const step_t steps[] = {{9, goal / 2}, {8, goal / 2 + (goal - goal / 2) / 2},
		{7, goal / 2 + (goal - goal / 2) / 2 + (goal - goal / 2 - (goal - goal / 2) / 2) / 2}};
	for (const step_t &s : steps)
	{
		const fixed16_t before = cursongcredit.x;
		HU_TickSongCredits();
		EXPECT_EQ(cursongcredit.old_x, before);
		EXPECT_EQ(cursongcredit.trans, s.trans);
		EXPECT_EQ(cursongcredit.x, s.x);
		EXPECT_LE(cursongcredit.x, goal) << "never past the text's width";
	}
	EXPECT_EQ(cursongcredit.anim, 0);
	const fixed16_t shown = cursongcredit.x;
	HU_TickSongCredits();
	EXPECT_EQ(cursongcredit.trans, 8) << "fading out";
	EXPECT_EQ(cursongcredit.x, shown / 2) << "sliding back";
	for (int tic = 0; tic < 40; tic++)
		HU_TickSongCredits();
	EXPECT_EQ(cursongcredit.trans, 10);
	EXPECT_EQ(cursongcredit.x, 0);
}

TEST_F(SongCredit, TheStripIsDrawnAtTheGameStatesHeightUntilFullyFaded)
{
	struct drawcase_t
	{
		gamestate_t state;
		const char *drawn;
	};
	for (const drawcase_t &c : {drawcase_t{GS_LEVEL, "K_SONGCR@0,38"}, drawcase_t{GS_INTERMISSION, "K_SONGCR@0,185"},
			 drawcase_t{GS_MENU, "K_SONGCR@0,28"}})
	{
		gamestate = c.state;
		cursongcredit = {"Song", 0, 4, 0, 0};
		EXPECT_EQ(yrvo::test::DrawnPictures(names_, [] { HU_DrawSongCredits(); }), std::vector<std::string>{c.drawn})
			<< c.state;
	}
	cursongcredit.trans = 10;
	EXPECT_TRUE(yrvo::test::DrawnPictures(names_, [] { HU_DrawSongCredits(); }).empty()) << "fully faded";
	cursongcredit = {};
	EXPECT_TRUE(yrvo::test::DrawnPictures(names_, [] { HU_DrawSongCredits(); }).empty()) << "no credit";
}

} // namespace

} // namespace unity_hud_song_credit_test
