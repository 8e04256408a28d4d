// The map vote and the podium's results screen, each against its reference in the same run:
//   Y_VoteTicker, one tic with sixteen voters on the pile: within 2x of the same tic with no votes;
//   Y_VoteDrawer and K_CeremonyDrawer at 1920 x 1200: within 3x of one full-screen picture drawn by the 2D batch
//   (the builder of each drawer's own quads is shown beside them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "hud/hud_bench_screen.h"
#include "hud/k_podium_draw.h"
#include "hud/k_vote_draw.h"
#include "info/info_cups.h"
#include "net/d_netcmd_game.h"
#include "playsim/d_player.h"
#include "race/k_podium.h"
#include "race/k_rank.h"
#include "race/k_vote.h"
#include "core/z_zone.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

namespace
{

y_vote_data g_withVotes, g_withoutVotes;
uint8_t g_votesCast[VOTE_SPECIAL + 1], g_noVotes[VOTE_SPECIAL + 1];
cupheader_t g_cup{};

// Sixteen players voting in turn over four levels; the vote as each voter's picture settles on the pile.
bool Setup()
{
	static const bool ready = [] {
		if (!LoadHudScreen())
			return false;
		vid.width = 1920;
		vid.height = 1200;
		V_Recalc();
		P_AllocMapHeader(0);
		std::snprintf(mapheaderinfo[0]->lvlttl, sizeof mapheaderinfo[0]->lvlttl, "Quelvarine Ring");
		for (int32_t i = 0; i < MAXPLAYERS; i++)
			playeringame[i] = true;
		G_SetGamestate(GS_VOTING);
		for (int16_t k = 0; k < VOTE_NUM_LEVELS; k++)
			g_voteLevels[k] = {0, static_cast<int16_t>(k == 3)};
		Y_StartVote();
		g_withoutVotes = g_vote;
		std::copy(std::begin(g_votes), std::end(g_votes), std::begin(g_noVotes));
		for (int32_t i = 0; i < MAXPLAYERS; i++)
			Y_SetPlayersVote(i, i % VOTE_NUM_LEVELS);
		for (int32_t tic = 0; tic < 40; tic++)
			Y_VoteTicker();
		g_withVotes = g_vote;
		std::copy(std::begin(g_votes), std::end(g_votes), std::begin(g_votesCast));
		// The results screen at its grade, for a cup of one round.
		g_podiumData = podiumData_s{};
		g_podiumData.ranking = true;
		g_podiumData.cup = &g_cup;
		g_podiumData.grade = GRADE_A;
		g_podiumData.rank.humans = 1;
		g_podiumData.rank.position = 1;
		g_podiumData.rank.roundcount = 1;
		g_podiumData.rank.roundlist[0].map = 0;
		g_podiumData.rank.roundlist[0].perPlayer[0].grade = GRADE_B;
		g_podiumData.displayLevel = 1;
		g_podiumData.state = 9;
		g_podiumData.transition = FRACUNIT;
		return true;
	}();
	return ready;
}

void TickFrom(benchmark::State &state, const y_vote_data &start, const uint8_t (&votes)[VOTE_SPECIAL + 1])
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	for (auto _ : state)
	{
		g_vote = start;
		std::copy(std::begin(votes), std::end(votes), std::begin(g_votes));
		Y_VoteTicker();
		benchmark::DoNotOptimize(g_vote.pile);
	}
}

void BM_VoteTickerSixteenVoters(benchmark::State &state)
{
	TickFrom(state, g_withVotes, g_votesCast);
}
BENCHMARK(BM_VoteTickerSixteenVoters);

void BM_VoteTickerNoVotes(benchmark::State &state)
{
	TickFrom(state, g_withoutVotes, g_noVotes);
}
BENCHMARK(BM_VoteTickerNoVotes);

void DrawVote()
{
	G_SetGamestate(GS_VOTING);
	g_vote = g_withVotes;
	std::copy(std::begin(g_votesCast), std::end(g_votesCast), std::begin(g_votes));
	Y_VoteDrawer();
}

void DrawResults()
{
	G_SetGamestate(GS_CEREMONY);
	K_CeremonyDrawer();
}

void DrawFullScreenPicture()
{
	static patch_t *const picture = W_CachePatchName("VT_BG_1", ZT_CACHE);
	V_DrawStretchyFixedPatch(0, 0, FRACUNIT, FRACUNIT, 0, picture, nullptr);
}

void BM_VoteDrawer(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	Timed(state, DrawVote);
}
BENCHMARK(BM_VoteDrawer);

void BM_CeremonyDrawer(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	Timed(state, DrawResults);
}
BENCHMARK(BM_CeremonyDrawer);

void BM_FullScreenPicture(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	Timed(state, DrawFullScreenPicture);
}
BENCHMARK(BM_FullScreenPicture);

void BM_BuilderVoteQuads(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	Builder(state, Recorded(DrawVote));
}
BENCHMARK(BM_BuilderVoteQuads);

} // namespace
