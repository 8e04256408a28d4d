// The finish-line beam: where its line comes from (beam points, finish-line
// pieces), when it is refused, when its pieces are spawned and how loud its
// pulse is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/calltrace.h"
#include "playsim/player_fixture.h"
#include "race/k_race.h"
#include "support/scoped_value.h"
#include "support/sound_device.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

namespace unity_race_k_race_test
{

namespace
{

constexpr int32_t S_LASTS = S_FIRSTFREESLOT + 701;
// The line special that marks a piece of the finish line.
constexpr int16_t kFinishLine = 2001;

// Three rooms in a row (384 by 128 units); line numbers as the room row gives them.
class FinishBeam : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(3);
		// The beam's pieces are MT_THOK objects, and S_LASTS, the state they spawn in, names
		// itself as its successor so that they stay around to be counted.
		MakeState(S_LASTS, -1, S_LASTS);
		for (int32_t state : {S_FINISHBEAM1, S_FINISHBEAMEND1, S_FINISHBEAMEND2})
			MakeState(state, 1, S_NULL);
		Info(MT_THOK).spawnstate = S_LASTS;
		Info(MT_THOK).flags = MF_NOBLOCKMAP | MF_NOGRAVITY | MF_NOCLIP;
	}
	// The beam line goes first, before the base class takes down the world it was made from, and
	// no later test finds an old beam.
	void TearDown() override
	{
		K_ClearFinishBeamLine();
		PlayerTest::TearDown();
	}

	// Counts by type over the live objects, so a test must compare counts or know that no other
	// MT_THOK exists.
	static int Pieces()
	{
		int count = 0;
		for (mobj_t *mo : LiveObjects())
			count += mo->type == MT_THOK;
		return count;
	}
	static double Units(fixed16_t value) { return static_cast<double>(value) / FRACUNIT; }
};

// The two dividers stand at x 128 and x 256 and run along y, which makes a box of 128 by 128
// units. Its diagonal is the square root of 128² + 128², about 181.02, and the beam's midpoint is
// (128 + 256) / 2 = 192 by 64.
TEST_F(FinishBeam, ParallelPiecesOfTheFinishLineMakeOneBeamAcrossThem)
{
	lines[row_.Divider(0)].special = kFinishLine;
	lines[row_.Divider(1)].special = kFinishLine;
	ASSERT_TRUE(K_GenerateFinishBeamLine());
	const line_t *beam = K_GetFinishBeamLine();
	ASSERT_NE(beam, nullptr);
	// Centred on the box x 128 to 256, y 0 to 128, along the pieces, as long as its diagonal.
	EXPECT_NEAR(Units(beam->v1->x + beam->v2->x) / 2, 192, 0.01);
	EXPECT_NEAR(Units(beam->v1->y + beam->v2->y) / 2, 64, 0.01);
	EXPECT_NEAR(Units(beam->dx), 0, 0.01);
	// The sign is dropped because the beam may run up or down, depending on the direction of the
	// pieces.
	EXPECT_NEAR(std::abs(Units(beam->dy)), 181.02, 0.02);
	EXPECT_EQ(beam->angle, lines[row_.Divider(0)].angle);
	EXPECT_EQ(beam->flags, 0u);
}

// A divider runs along y and a top wall along x, so no single direction fits both and the beam is
// refused. The pointer must then be null, not a half-made line.
TEST_F(FinishBeam, PiecesAtDifferentAnglesOrNoneGiveNoBeam)
{
	EXPECT_FALSE(K_GenerateFinishBeamLine()) << "no finish line";
	lines[row_.Divider(0)].special = kFinishLine;
	lines[yrvo::fixtures::RoomRow::TopWall(1)].special = kFinishLine;
	EXPECT_FALSE(K_GenerateFinishBeamLine()) << "crossing pieces";
	EXPECT_EQ(K_GetFinishBeamLine(), nullptr);
}

// The points are taken in the order of the map's things: the first two, at (40, 20) and (300, 21),
// become the ends, and the third at x 200 is ignored. The marked divider at x 128 would give
// another line, so these ends show which source wins.
TEST_F(FinishBeam, TwoBeamPointsWinOverTheFinishLine)
{
	lines[row_.Divider(0)].special = kFinishLine;
	Info(MT_BEAMPOINT).doomednum = 4001;
	Info(MT_BEAMPOINT).spawnstate = S_LASTS;
	mapthing_t points[3] = {};
	const int xs[] = {40, 300, 200};
	for (int i = 0; i < 3; i++)
	{
		points[i].type = 4001;
		points[i].mobj = P_SpawnMobj(xs[i] * FRACUNIT, (20 + i) * FRACUNIT, 0, MT_BEAMPOINT);
		ASSERT_NE(points[i].mobj, nullptr);
	}
	// The map's thing list and its length are swapped together, as one without the other would
	// read past the array. Both guards are declared after the array and so end before it does.
	const yrvo::test::Scoped<mapthing_t *> things(mapthings, points);
	const yrvo::test::Scoped<size_t> count(nummapthings, 3);
	ASSERT_TRUE(K_GenerateFinishBeamLine());
	const line_t *beam = K_GetFinishBeamLine();
	EXPECT_EQ(beam->v1->x, 40 * FRACUNIT);
	EXPECT_EQ(beam->v2->x, 300 * FRACUNIT);
	EXPECT_EQ(beam->v2->y, 21 * FRACUNIT);
}

TEST_F(FinishBeam, PiecesShowBeforeTheStartAndWhileTheRainbowStartLasts)
{
	player_t *viewer = AddPlayer(0, 64, 64);
	ASSERT_NE(viewer->mo, nullptr);
	lines[row_.Divider(0)].special = kFinishLine;
	ASSERT_TRUE(K_GenerateFinishBeamLine());
	struct Case
	{
		const char *what;
		uint32_t time, start;
		bool rainbow;
		uint32_t rules;
		bool shown;
	};
	const Case cases[] = {
		{"the countdown", 10, 100, false, GTR_CIRCUIT, true},
		{"after the start", 200, 100, false, GTR_CIRCUIT, false},
		{"after the start with the rainbow start", 200, 100, true, GTR_CIRCUIT, true},
		{"a rolling start", 10, 100, false, GTR_CIRCUIT | GTR_ROLLINGSTART, false},
	};
	for (const Case &c : cases)
	{
		// A leveltime below starttime is the countdown. Both clocks are set for each case,
		// together with the rules and the rainbow flag, since the beam's showing depends on all
		// four.
		const yrvo::test::Scoped<uint32_t> time(leveltime, c.time), start(starttime, c.start),
			rules(gametyperules, c.rules);
		const yrvo::test::Scoped<bool> rainbow(rainbowstartavailable, c.rainbow);
		// Pieces from earlier cases may still be alive, so what matters is whether the count
		// grows.
		const int before = Pieces();
		K_RunFinishLineBeam();
		EXPECT_EQ(Pieces() > before, c.shown) << c.what;
	}
	for (mobj_t *mo : LiveObjects())
		if (mo->type == MT_THOK)
		{
			// The mask 0xF00000 holds one hiding bit per view, and 0x100000 is that of the first
			// view. Some bit must be set, but not the first, since the viewer is the player of
			// that view.
			EXPECT_NE(mo->renderflags & 0xF00000, 0u) << "hidden from the views of others";
			EXPECT_EQ(mo->renderflags & 0x100000, 0u) << "shown in the first view";
		}
}

TEST_F(FinishBeam, ThePulseFadesWithDistanceFromTheBeam)
{
	lines[row_.Divider(0)].special = kFinishLine; // x = 128
	ASSERT_TRUE(K_GenerateFinishBeamLine());
	// Tic 40 of a start at 1000 is well inside the countdown, and the pulse starts exactly one
	// sound there.
	const yrvo::test::Scoped<uint32_t> start(starttime, 1000), time(leveltime, 40);
	struct Case
	{
		int x;
		bool heard;
		int volume;
	};
	player_t *viewer = AddPlayer(0, 64, 64);
	// The beam stands at x 128. A listener at x 28 is 100 units away and hears full volume, 255;
	// one at x 1528 is 1400 units away and gets 0. The sound is still started in the second case,
	// so the volume tells them apart and not the number of sounds.
	for (const Case &c : {Case{128 - 100, true, 255}, Case{128 + 1400, false, 0}})
	{
		P_SetOrigin(viewer->mo, c.x * FRACUNIT, 64 * FRACUNIT, 0);
		// Recording starts afresh for each position, after the move, so that the one entry found
		// belongs to this distance.
		yrvo::test::RecordSounds();
		K_DrawFinishLineBeamForLine(0, 0, K_GetFinishBeamLine(), false);
		const std::vector<yrvo::test::SoundStart> &sounds = yrvo::test::SoundStartRecord();
		ASSERT_EQ(sounds.size(), 1u) << c.x;
		const int volume = sounds[0].volume;
		EXPECT_EQ(volume > 0, c.heard) << c.x;
		EXPECT_EQ(volume, c.volume) << c.x;
	}
}

} // namespace

} // namespace unity_race_k_race_test
