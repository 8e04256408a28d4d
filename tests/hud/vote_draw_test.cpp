// The map vote's screen as drawn into the 2D batch from fixture pictures: the
// pile's level pictures where the pile places them, the roulette's lit one in
// its own colours and the others greyed, the catchers' bodies, and nothing
// once the vote is over.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/g_game.h"
#include "hud/hud_batch.h"
#include "hud/k_vote_draw.h"
#include "net/d_netcmd_game.h"
#include "race/k_vote.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/screen_test_util.h"
#include "state/g_state.h"
#include "support/test_world.h"

namespace unity_hud_vote_draw_test
{

namespace
{

class VoteDrawing : public ScreenTest
{
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(17); // 320 x 200
		AddLumps({{"MISSING", yrvo::fixtures::SolidPatch(1, 1)}, {"M_NOLVL", yrvo::fixtures::SolidPatch(320, 200)},
			{"VS_UFO1", yrvo::fixtures::SolidPatch(24, 18)}});
		W_LoadMissingPatch();
		thumbnail = W_CachePatchName("M_NOLVL", ZT_CACHE);
		body = W_CachePatchName("VS_UFO1", ZT_CACHE);
		G_SetGamestate(GS_VOTING);
		for (int16_t k = 0; k < VOTE_NUM_LEVELS; k++)
			g_voteLevels[k] = {-1, 0}; // no level: the "no level" picture
		Y_StartVote();
	}

	// Three votes lying on the pile, the pick on the second voter's.
	static void ThreeVotesAndAPick()
	{
		for (int32_t slot = 0; slot < 3; slot++)
			Y_SetPlayersVote(slot, slot);
		for (y_vote_pile &entry : g_vote.pile)
		{
			entry.x = entry.destX, entry.y = entry.destY; // settled
			entry.catcher.level = VOTE_NOT_PICKED;        // let go
		}
		Y_SetupVoteFinish(1, 1);
		g_vote.highlight = 1;
	}

	// The level pictures drawn: "x,y" of each one's top-left corner, and whether it is greyed.
	std::map<std::string, bool> Thumbnails() const
	{
		yrvo::test::ClearTwodee();
		Y_VoteDrawer();
		std::map<std::string, bool> drawn;
		for (const auto *q : yrvo::test::BatchQuads())
			if (q->patch == thumbnail)
				drawn[fmt::format("{:g},{:g}", std::min(q->xmin, q->xmax), q->ymin)] = q->colormap != nullptr;
		return drawn;
	}

	patch_t *thumbnail = nullptr, *body = nullptr;
};

TEST_F(VoteDrawing, TheRoulettesLitVoteShowsInItsOwnColours)
{
	ThreeVotesAndAPick();
	// 46 wide and 28.75 high around the pile's places: (160, 83.625) on top, (185, 116.375) and (135, 116.375) below;
	// on whole pixels.
	const std::map<std::string, bool> drawn = Thumbnails();
	ASSERT_EQ(drawn.count("137,69"), 1u) << testing::PrintToString(drawn);
	ASSERT_EQ(drawn.count("162,102"), 1u) << testing::PrintToString(drawn);
	ASSERT_EQ(drawn.count("112,102"), 1u) << testing::PrintToString(drawn);
	EXPECT_TRUE(drawn.at("137,69")) << "the first voter's picture is greyed";
	EXPECT_FALSE(drawn.at("162,102")) << "the lit one is not";
	EXPECT_TRUE(drawn.at("112,102"));
	g_vote.highlight = 2;
	EXPECT_FALSE(Thumbnails().at("112,102")) << "the light moved on";
}

TEST_F(VoteDrawing, ACatcherCarryingAVoteDrawsItsPictureAndBody)
{
	Y_SetPlayersVote(4, 3);
	yrvo::test::ClearTwodee();
	Y_VoteDrawer();
	int bodies = 0;
	for (const auto *q : yrvo::test::BatchQuads())
		bodies += q->patch == body;
	EXPECT_EQ(bodies, 1) << "the pile catcher flying in";
	EXPECT_EQ(Thumbnails().size(), 1u) << "its carried picture; nothing lies on the pile yet";
}

TEST_F(VoteDrawing, NothingShowsOnceTheVoteIsOver)
{
	ThreeVotesAndAPick();
	Y_EndVote();
	yrvo::test::ClearTwodee();
	Y_VoteDrawer();
	EXPECT_TRUE(yrvo::test::BatchQuads().empty());
}

} // namespace

} // namespace unity_hud_vote_draw_test
