// A battle recorded and played back: a generated arena (a row of eight rooms
// with item spots and the UFO's spawners of IDs 2, 5 and 9) in the Battle
// gametype, the local player and bots ("battletest" makes the lone player's
// round a battle, not a prison break) for 2,100 tics among monitors, UFOs
// and whips, the player's keys
// scripted (driving, turning and whipping by turns). The replay must give the
// same world at every tic, objects, clock and random streams alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "game/replay_fixture.h"
#include "support/digest_trace.h"
#include "worlddigest/world_digest.h"

namespace unity_race_k_battle_replay_test
{
namespace
{
using namespace replaytest;

constexpr int kTics = 2100;

class BattleReplay : public ReplayPlayback
{
protected:
	void LoadLevel() override
	{
		yrvo::fixtures::LevelPk3 level;
		level.headerkeys = "TYPEOFLEVEL = Battle\n";
		const yrvo::fixtures::RoomRow row = yrvo::fixtures::MakeRoomRow(8);
		level.text = row.map.text;
		level.nodes = row.map.nodes;
		for (int n = 0; n < 4; n++)
			level.text.Block("thing",
				{{"type", std::to_string(n + 1)}, {"x", std::to_string(96 + 256 * n)}, {"y", "64"},
					{"angle", n % 2 ? "180" : "0"}});
		for (int x = 64; x < 1024; x += 128)
			level.text.Block("thing", {{"type", "304"}, {"x", std::to_string(x)}, {"y", "32"}});
		for (const auto &[x, id] : {std::pair{200, 5}, std::pair{520, 9}, std::pair{840, 2}})
			level.text.Block("thing",
				{{"type", "3786"}, {"x", std::to_string(x)}, {"y", "96"}, {"arg0", std::to_string(id)}});
		StartWith(level);
	}
	void TearDown() override
	{
		CV_StealthSet(&cv_cheats, "On"); // a cheat's setting goes back only with cheats on
		for (consvar_t *setting : {&cv_kartdebugstart, &cv_kartbot, &cv_forcebots, &cv_battletest})
			CV_StealthSet(setting, setting->defaultvalue);
		ReplayPlayback::TearDown();
	}
	// Throttle throughout, turning by turns; the item button held for a second and let go every five.
	static void Keys(int t)
	{
		if (t == 2)
			Key(ev_keydown, 'a');
		if (t % 70 == 0)
			Key((t / 70) % 2 ? ev_keydown : ev_keyup, KEY_LEFTARROW);
		if (t % 175 == 100)
			Key(ev_keydown, ' ');
		if (t % 175 == 135)
			Key(ev_keyup, ' ');
	}
	static uint64_t World()
	{
		yrvo::test::Digest d;
		yrvo::digest::AddWorld(d);
		return d.value;
	}
	static int Count(mobjtype_t type)
	{
		int n = 0;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
			n += th->function == P_MobjThinker && reinterpret_cast<mobj_t *>(th)->type == type;
		return n;
	}
	static int Racing()
	{
		int n = 0;
		for (int32_t i = 0; i < MAXPLAYERS; i++)
			n += playeringame[i] && !::players[i].spectator;
		return n;
	}
};

// The bots fill the free places, one for each character the local player does not drive. A hit on a monitor (whose
// health is 16.16) plays back as recorded.
TEST_F(BattleReplay, APlayerAndItsBotsFor2100TicsPlayBackTheSameWorldEveryTic)
{
	std::map<uint32_t, uint64_t> recorded; // leveltime: the world after that tic
	CV_StealthSet(&cv_cheats, "On");
	CV_StealthSet(&cv_kartdebugstart, "0");
	CV_StealthSet(&cv_forcebots, "Yes");
	CV_StealthSet(&cv_kartbot, "Lv.5");
	CV_StealthSet(&cv_battletest, "On");
	int players = 0, monitors = 0, whips = 0, ufos = 0;
	log = yrvo::test::Captured([&] {
		COM_ImmedExecute("map map01 -gametype battle");
		for (int t = 0; t < kTics; t++)
		{
			Keys(t);
			Tic();
			recorded[leveltime] = World();
			players = std::max(players, Racing());
			monitors = std::max(monitors, Count(MT_MONITOR));
			whips = std::max(whips, Count(MT_INSTAWHIP));
			ufos = std::max(ufos, Count(MT_BATTLEUFO));
		}
	});
	EXPECT_GE(players, 4) << log;
	EXPECT_GT(monitors, 0);
	EXPECT_GT(whips, 0);
	EXPECT_GT(ufos, 0);
	EXPECT_EQ(log.find("The round has ended"), std::string::npos) << log;
	KeepRecording("battle");

	ExpectPlaysBackAsRecorded(Path("battle.lmp"), recorded, kTics, World);
}

} // namespace
} // namespace unity_race_k_battle_replay_test
