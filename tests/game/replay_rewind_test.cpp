// Replay rewind: snapshots every 9 tics shown while scrubbing, the return to a
// tic by replaying up to it, and the cap on kept snapshots.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "console/command.h"
#include "game/replay_fixture.h"
#include "net/d_clisrv.h"
#include "playsim/p_mobj_think.h"

namespace unity_game_replay_rewind_test
{

namespace
{

using namespace replaytest;

TEST_F(RecordedRace, ScrubbingShowsThePlayersBetweenTheSnapshots)
{
	std::string spawn;
	Record("race", 120, &spawn);
	std::map<uint32_t, fixed16_t> xs;
	std::string printed = yrvo::test::Captured([&] {
		G_DoPlayDemoEx(Path("race.lmp").c_str(), LUMPERROR);
		while (demo.playback && G_DemoReadable() && leveltime < 90)
		{
			Tic();
			xs[leveltime] = players[0].mo->x;
		}
	});
	ASSERT_EQ(leveltime, 90u) << printed;
	EXPECT_EQ(G_RewindSnapshotCount(), 10u) << "one in 9 tics";

	// The snapshots were taken at tics 9, 18, ... 90.
	mobj_t *mo = players[0].mo;
	struct Case
	{
		uint32_t tic, from, to;
	};
	const Case cases[] = {{45, 45, 54}, {49, 45, 54}, {90, 90, 90}, {3, 9, 18}};
	for (const Case &c : cases)
	{
		G_PreviewRewind(c.tic);
		const fixed16_t weight = c.from == c.to
			? 0
			: FixedDiv(static_cast<fixed16_t>(c.tic - c.from), static_cast<fixed16_t>(c.to - c.from));
		EXPECT_EQ(mo->x, xs[c.from] + FixedMul(xs[c.to] - xs[c.from], weight)) << c.tic;
		EXPECT_EQ(mo->renderflags & RF_DONTDRAW, 0u) << c.tic;
	}
	EXPECT_NE(xs[45], xs[54]) << "the kart moved between the snapshots";
}

TEST_F(RecordedRace, ConfirmingReplaysUpToTheTicWithDrawingOff)
{
	std::string spawn;
	const Trail recorded = Record("race", 120, &spawn);
	std::string printed = yrvo::test::Captured([&] {
		G_DoPlayDemoEx(Path("race.lmp").c_str(), LUMPERROR);
		while (demo.playback && G_DemoReadable() && leveltime < 100)
			Tic();
	});
	ASSERT_EQ(leveltime, 100u) << printed;
	for (uint32_t target : {60u, 0u})
	{
		printed = yrvo::test::Captured([&] { G_ConfirmRewind(target); });
		EXPECT_EQ(leveltime, target) << printed;
		EXPECT_TRUE(demo.playback);
		EXPECT_FALSE(demo.rewinding);
		yrvo::test::Captured([] { COM_BufExecute(); });
		EXPECT_EQ(cv_renderview.value, 1) << "drawing is back on";
		ASSERT_NE(players[0].mo, nullptr) << "the restarted level gave the kart its object\n" << printed;
		EXPECT_EQ(players[0].mo->player, &players[0]);
		if (target)
		{
			EXPECT_EQ(Digest(), recorded.at(target)) << "the clock, the seeds and the kart as recorded";
		}
	}
	// Playing on from the rewound tic repeats the rest of the recording.
	printed = yrvo::test::Captured([&] {
		while (demo.playback && G_DemoReadable() && leveltime < 100)
			Tic();
	});
	EXPECT_EQ(Digest(), recorded.at(100)) << printed;
	EXPECT_EQ(printed.find("desynced"), std::string::npos) << printed;
}

// A rewind restores the newest rewind point not later than the tic and plays
// on from it: a few tics run, not the whole replay, and the world is the one
// the first pass had there.
TEST_F(RecordedRace, ConfirmingRestoresTheNearestRewindPoint)
{
	std::string spawn;
	const Trail recorded = Record("race", 400, &spawn);
	std::string printed = yrvo::test::Captured([&] {
		G_DoPlayDemoEx(Path("race.lmp").c_str(), LUMPERROR);
		while (demo.playback && G_DemoReadable() && leveltime < 380)
			Tic();
	});
	ASSERT_EQ(leveltime, 380u) << printed;
	EXPECT_EQ(CL_RewindPointCount(), 3u) << "one point in 156 tics";
	for (const uint32_t target : {330u, 320u, 200u})
	{
		const uint32_t before = gametic;
		printed = yrvo::test::Captured([&] { G_ConfirmRewind(target); });
		ASSERT_EQ(leveltime, target) << printed;
		EXPECT_LT(gametic - before, 50u) << target << ": played on from a point";
		EXPECT_EQ(Digest(), recorded.at(target)) << target;
	}
	EXPECT_EQ(CL_RewindPointCount(), 2u) << "the point past the tic is gone";
	printed = yrvo::test::Captured([&] {
		while (demo.playback && G_DemoReadable() && leveltime < 380)
			Tic();
	});
	EXPECT_EQ(Digest(), recorded.at(380)) << printed;
	EXPECT_EQ(printed.find("desynced"), std::string::npos) << printed;
}

// The network save leaves out the previous tic's commands; a restored point
// takes them from the replay, or the bots' first tic after it (a draft cut
// short by a hard turn) would compare with the commands of the tic left.
TEST_F(RecordedRace, ARestoredPointHasThePreviousCommandsOfItsTic)
{
	std::string spawn;
	Record("race", 200, &spawn);
	std::map<uint32_t, std::vector<ticcmd_t>> previous;
	std::string printed = yrvo::test::Captured([&] {
		G_DoPlayDemoEx(Path("race.lmp").c_str(), LUMPERROR);
		while (demo.playback && G_DemoReadable() && leveltime < 190)
		{
			Tic();
			for (const player_t &p : players)
				previous[leveltime].push_back(p.oldcmd);
		}
	});
	ASSERT_EQ(leveltime, 190u) << printed;
	demo.rewinding = true;
	printed = yrvo::test::Captured([] { ASSERT_TRUE(G_RewindToPoint(180)); });
	demo.rewinding = false;
	ASSERT_EQ(leveltime, REWIND_SPACING) << printed;
	int32_t bots = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
			continue;
		bots += players[i].bot;
		const ticcmd_t &had = previous[leveltime][i], &has = players[i].oldcmd;
		EXPECT_EQ(std::memcmp(&had, &has, sizeof had), 0)
			<< "p" << i << ": turning " << +had.turning << " / " << +has.turning << ", buttons " << +had.buttons
			<< " / " << +has.buttons;
	}
	EXPECT_GT(bots, 0) << "the round filled its grid";
}

TEST_F(RecordedRace, RewindPointsAreSpacedAndThinnedPastTheirCap)
{
	std::string spawn;
	Record("race", 20, &spawn);
	yrvo::test::Captured([&] { G_DoPlayDemoEx(Path("race.lmp").c_str(), LUMPERROR); });
	CL_ClearRewinds();
	ASSERT_NE(CL_SaveRewindPoint(0), nullptr);
	leveltime += REWIND_SPACING - 1;
	EXPECT_EQ(CL_SaveRewindPoint(0), nullptr) << "155 tics on";
	for (std::size_t n = 1; n <= MAXREWINDPOINTS; n++)
	{
		leveltime += n == 1 ? 1 : REWIND_SPACING;
		ASSERT_NE(CL_SaveRewindPoint(n), nullptr) << n;
	}
	EXPECT_EQ(CL_RewindPointCount(), MAXREWINDPOINTS / 2 + (MAXREWINDPOINTS / 2 + 1) / 2)
		<< "the newer half kept, every second one of the older";
	CL_ClearRewinds();
	EXPECT_EQ(CL_RewindPointCount(), 0u);
}

TEST_F(RecordedRace, SnapshotsPastTheCapThinTheOlderHalf)
{
	std::string spawn;
	Record("race", 20, &spawn);
	yrvo::test::Captured([&] { G_DoPlayDemoEx(Path("race.lmp").c_str(), LUMPERROR); });
	for (int call = 0; call < 9 * 1024; call++)
		G_StoreRewindInfo();
	EXPECT_EQ(G_RewindSnapshotCount(), 1024u);
	for (int call = 0; call < 9; call++)
		G_StoreRewindInfo();
	EXPECT_EQ(G_RewindSnapshotCount(), 512u + 257u) << "the newer half kept, every second one of the older";
}

} // namespace

} // namespace unity_game_replay_rewind_test
