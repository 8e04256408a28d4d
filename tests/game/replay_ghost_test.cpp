// Ghosts: a recorded time-attack run follows its ghost data beside the live
// round, fades in, waits for or catches up with the live start and stops at
// its end; replays unfit as ghosts are refused, and malformed data ends one ghost.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "playsim/d_player.h"
#include "playsim/mobj_fixture.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj_think.h"
#include "render/r_things.h"
#include "resources/r_skins.h"
#include "world/p_specials.h"
#include "support/engine_states.h"

namespace unity_game_replay_ghost_test
{

namespace
{

using Bytes = std::vector<uint8_t>;

// Fixture for ghost tests: Record makes replay bytes from scripted object moves, Add hands such
// bytes to the ghost loader, and GhostObjects finds what the loader spawned. Recording and ghost
// playback are both driven by P_Ticker, so a recorded tic can be compared with a played one by
// index.
class Ghosts : public MobjTest
{
protected:
	void SetUp() override
	{
		MobjTest::SetUp();
		LoadRooms({{}});
		ASSERT_TRUE(LoadBaseArchive("chars")) << log;
		// The skins come from the archive loaded just above, so this order matters; with no skins
		// the tests stop here.
		log = yrvo::test::Captured([] { R_InitSkins(); });
		ASSERT_GT(numskins, 0) << log;
		Type(MT_FIRSTFREESLOT);
		CV_StealthSet(&cv_netdemosize, "1");
		G_SetGametype(0);
		yrvo::test::UseAttackMode(DF_TIMEATTACK);
		// The karts start where ghosts appear.
		start_.x = static_cast<int16_t>(RoomX(0) >> FRACBITS);
		start_.y = static_cast<int16_t>(kRoomY >> FRACBITS);
		playerstarts[0] = &start_;
	}
	void TearDown() override
	{
		// The slot points into this fixture, so it is cleared before the fixture goes away.
		playerstarts[0] = nullptr;
		CV_StealthSet(&cv_netdemosize, cv_netdemosize.defaultvalue);
		MobjTest::TearDown();
	}
	mapthing_t start_{};

	// Records a run of the karts in the given slots moving one unit a tic
	// along x, crossing the start line at that tic; the file's bytes and where
	// the first kart was after each tic.
	Bytes Record(const std::string &name, int tics, std::vector<fixed16_t> *trail = nullptr, int karts = 1,
		int crossing = 0)
	{
		// All karts spawn at the same spot. Slot 0 moves along x alone, while slot 1 also gains
		// one unit of y a tic and so draws apart from it.
		for (int32_t slot = 0; slot < karts; slot++)
		{
			yrvo::test::JoinPlayer(slot);
			players[slot].followerskin = -1;
			players[slot].mo = SpawnIn(0, 0, MT_FIRSTFREESLOT);
			players[slot].mo->player = &players[slot];
		}
		const std::string path = (std::filesystem::path(scratch_.path()) / name).string();
		G_RecordDemo(path.c_str());
		G_BeginRecording();
		for (int t = 0; t < tics; t++)
		{
			// Set before P_Ticker so the mark belongs to tic t. Only slot 0 crosses, and a
			// recording of 0 tics never gets a mark.
			if (t == crossing)
				demo_extradata[0] |= DXD_START;
			P_MapStart();
			for (int32_t slot = 0; slot < karts; slot++)
			{
				mobj_t *mo = players[slot].mo;
				P_MoveOrigin(mo, mo->x + FRACUNIT, mo->y + slot * FRACUNIT, mo->z);
			}
			P_MapEnd();
			P_Ticker(true);
			if (trail)
				trail->push_back(players[0].mo->x);
		}
		// The end marker has to be in the data before G_SaveDemo writes the file.
		yrvo::write_current_demo_end_marker();
		yrvo::test::Captured([] { G_SaveDemo(); });
		// The recorded karts leave, so the ghosts later run without them.
		for (int32_t slot = 0; slot < karts; slot++)
			yrvo::test::RemovePlayer(slot);
		std::ifstream in(path + ".lmp", std::ios::binary);
		return Bytes(std::istreambuf_iterator<char>(in), {});
	}

	static std::string Add(const Bytes &bytes, const char *name)
	{
		return yrvo::test::Captured([&] {
			// A level-tagged copy that outlives this call; the test does not free it. Empty input
			// still asks for one byte.
			void *buffer = Z_Malloc(bytes.size() ? bytes.size() : 1, ZT_LEVEL, nullptr);
			std::memcpy(buffer, bytes.data(), bytes.size());
			G_AddGhost(buffer, bytes.size(), name);
		});
	}

	static std::vector<mobj_t *> GhostObjects()
	{
		std::vector<mobj_t *> found;
		// The list is a ring whose head is only a sentinel. The function is checked before the
		// cast, so thinkers run by anything else are passed over.
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
			if (th->function == P_MobjThinker && reinterpret_cast<mobj_t *>(th)->type == MT_GHOST)
				found.push_back(reinterpret_cast<mobj_t *>(th));
		return found;
	}

	static uint32_t Translucency(const mobj_t *mo) { return (mo->frame & FF_TRANSMASK) >> FF_TRANSSHIFT; }

	// Where the header's flags are: after "PLAY", the map name and its digest.
	static std::size_t FlagsAt(const Bytes &b)
	{
		// For a five-letter map name this gives 100 + 5 + 1 + 16 = 122, the low byte of the 16-bit
		// flags. The name must end in a null within the bytes.
		return 100 + std::strlen(reinterpret_cast<const char *>(&b[100])) + 1 + 16;
	}
};

TEST_F(Ghosts, ARunIsFollowedFadesInAndStopsAtItsEnd)
{
	std::vector<fixed16_t> trail;
	const Bytes run = Record("run", 50, &trail);
	ASSERT_GT(run.size(), 200u) << log;
	const std::string added = Add(run, "run.lmp");
	EXPECT_NE(added.find("Added ghost "), std::string::npos) << added;
	EXPECT_NE(added.find(" from run.lmp"), std::string::npos) << added;
	const std::vector<mobj_t *> objects = GhostObjects();
	ASSERT_EQ(objects.size(), 1u);
	mobj_t *ghost = objects[0];
	EXPECT_EQ(ghost->renderflags & RF_DONTDRAW, RF_DONTDRAW) << "hidden before its first tic";

	// One live tic plays one recorded tic, so after pass t the ghost must stand exactly at
	// trail[t].
	for (std::size_t t = 0; t < trail.size(); t++)
	{
		P_Ticker(true);
		ASSERT_EQ(ghost->x, trail[t]) << t;
		if (t == 0)
		{
			EXPECT_EQ(Translucency(ghost), 9u);
			EXPECT_EQ(ghost->renderflags & RF_DONTDRAW, 0u);
		}
		if (t == 35)
		{
			EXPECT_EQ(Translucency(ghost), 3u) << "faded in over 36 tics";
		}
		// With 50 tics the fuse stays 0 up to t = 48 and becomes 35 at t = 49, which leaves the
		// object alive for the extra tic below.
		EXPECT_EQ(ghost->fuse, t + 1 < trail.size() ? 0 : 35) << t;
	}
	EXPECT_EQ(ghost->momx, 0);
	P_Ticker(true);
	EXPECT_EQ(ghost->x, trail.back()) << "a finished ghost stays where it ended";
}

TEST_F(Ghosts, TheSameReplayTwiceIsOneGhost)
{
	const Bytes run = Record("run", 10);
	Add(run, "run.lmp");
	// A different name with the same bytes: the name does not make it another ghost.
	Add(run, "again.lmp");
	EXPECT_EQ(GhostObjects().size(), 1u);
}

TEST_F(Ghosts, RepliesUnfitAsGhostsAreRefused)
{
	const Bytes one = Record("one", 10);
	const Bytes two = Record("two", 10, nullptr, 2);
	const Bytes empty = Record("empty", 0);
	struct Case
	{
		const char *what;
		Bytes bytes;
		const char *notice;
	};
	// Each copy differs from a good replay in one byte, so each refusal has a single cause.
	Bytes magic = one, format = one, play = one, noghost = one, luavars = one;
	magic[1] = 'X';
	format[14] = 8;
	play[96] = 'X';
	noghost[FlagsAt(one)] &= static_cast<uint8_t>(~DF_GHOST);
	luavars[FlagsAt(one)] |= DF_LUAVARS;
	const Case cases[] = {
		{"magic", magic, "Ghost m: Not a Yrvo replay."},
		{"format 8", format, "Ghost m: Demo version incompatible."},
		{"no PLAY", play, "Ghost m: Demo format unacceptable."},
		{"no ghost data", noghost, "Ghost m: No ghost data in this demo."},
		{"script state", luavars, "Ghost m: Replay data contains luavars, cannot continue."},
		{"two players", two, "Failed to add ghost m: Invalid player slot (bad terminator)"},
		{"no tics", empty, "Failed to add ghost m: Replay is empty."},
		{"eleven bytes", Bytes(one.begin(), one.begin() + 11), "Ghost m: Not a Yrvo replay."},
		{"cut in the header", Bytes(one.begin(), one.begin() + 150), "Ghost m: "},
	};
	// Notices are matched as substrings; the header cut short is held only to the prefix. No case
	// may leave an object, so nothing is cleaned up between them.
	for (const Case &c : cases)
	{
		const std::string printed = Add(c.bytes, "m");
		EXPECT_NE(printed.find(c.notice), std::string::npos) << c.what << "\n" << printed;
		EXPECT_TRUE(GhostObjects().empty()) << c.what;
	}
}

TEST_F(Ghosts, MalformedDataEndsThatGhostOnly)
{
	std::vector<fixed16_t> longer;
	const Bytes whole = Record("whole", 40, &longer);
	const Bytes other = Record("other", 30);
	Add(whole, "whole.lmp");
	// The header stays whole, so the replay is accepted and its data runs out only during play.
	Add(Bytes(other.begin(), other.end() - 60), "cut.lmp");
	ASSERT_EQ(GhostObjects().size(), 2u);
	std::string printed;
	for (std::size_t t = 0; t < longer.size(); t++)
		printed += yrvo::test::Captured([] { P_Ticker(true); });
	EXPECT_NE(printed.find("Ghost cut.lmp: "), std::string::npos) << printed;
	EXPECT_EQ(printed.find("Ghost whole.lmp"), std::string::npos) << printed;
	bool followed = false;
	// Any ghost at the final place will do, so neither list order nor the fate of the cut ghost
	// matters.
	for (mobj_t *mo : GhostObjects())
		followed |= mo->x == longer.back();
	EXPECT_TRUE(followed) << "the whole ghost ran to its end";
}

TEST_F(Ghosts, AGhostWaitsForTheLiveStartOrCatchesUpWithIt)
{
	constexpr int kCrossing = 10;
	std::vector<fixed16_t> trail;
	const Bytes run = Record("run", 30, &trail, 1, kCrossing);
	ASSERT_TRUE(G_TimeAttackStart());
	// The live start comes later than the ghost's crossing: the ghost waits there.
	const uint32_t begin = leveltime;
	yrvo::test::WithStartTime(begin + 20);
	Add(run, "late.lmp");
	mobj_t *ghost = GhostObjects().at(0);
	// Stops one tic short of the start, after 19 tics. The ghost reaches trail[10] on the 11th and
	// holds there for the other 8; the next tic takes it to trail[11].
	while (leveltime + 1 < starttime)
		P_Ticker(true);
	EXPECT_EQ(ghost->x, trail[kCrossing]) << "held at its crossing";
	P_Ticker(true);
	EXPECT_EQ(ghost->x, trail[kCrossing + 1]) << "it goes on with the live start";
	// Without this the same replay added again would count as a duplicate and give no second
	// ghost.
	G_FreeGhosts();

	// The live start comes first: the ghost runs to its crossing at once.
	yrvo::test::WithStartTime(leveltime + 2);
	Add(run, "early.lmp");
	ghost = GhostObjects().back();
	// Two tics pass here. Played one by one they would reach only trail[1], so standing at
	// trail[10] shows the skip ahead.
	while (leveltime < starttime)
		P_Ticker(true);
	EXPECT_EQ(ghost->x, trail[kCrossing]) << "caught up in one tic";
}

} // namespace

} // namespace unity_game_replay_ghost_test
