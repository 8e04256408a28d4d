// Every item in one race, recorded and played back: the base data's first
// track with the local player and three bots for 2,100 tics of twelve laps. A
// script add-on takes the track's item boxes away and hands each racer an item
// every 90 tics, walking the 23 kinds (each racer a different one at a time);
// the local player, steered round the
// route by the driving add-on, presses the item button every ten tics while it
// holds one, and the bots use theirs as bots do. The world at every tic is
// pinned by its trace, and the replay gives the same live world tic for tic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fixtures/route_driver.h"
#include "game/replay_fixture.h"
#include "support/digest_trace.h"
#include "worlddigest/world_digest.h"

namespace unity_objects_k_obj_items_replay_test
{
namespace
{
using namespace replaytest;
using yrvo::test::RunScript;

constexpr uint64_t kRecorded = 0x66080c56352e05d0;
constexpr int kTics = 2100;
constexpr int kKinds = 23; // the item kinds, SNEAKER to DERURIZE

// The item each racer holds from a hand-out on: racer n gets kind n places further along the list.
constexpr char kAddon[] = R"(
addHook('PreThinkFrame', function()
	if leveltime < 20 or (leveltime - 20) % 90 ~= 0 then return end
	local round = (leveltime - 20) / 90
	for p in players.iterate do
		if p.mo and p.mo.valid and not p.spectator then
			p.itemtype = (round + #p) % 23 + 1
			p.itemamount = 1
		end
	end
end)
-- No item boxes: a racer whose roulette spins (from a box it drove through) waits on it and leaves the item handed
-- out unused, so the hand-out is each racer's only item.
addHook('MapLoad', function()
	for mo in mobjs.iterate() do
		if mo.type == MT_RANDOMITEM then P_RemoveMobj(mo) end
	end
end)
-- Every type of object spawned, for the test to ask about.
local spawned = {}
rawset(_G, 'spawned', spawned)
addHook('MobjSpawn', function(mo) spawned[mo.type] = true end)
-- The local player presses the item button every ten tics while it holds an item.
addHook('PlayerCmd', function(p, cmd)
	if p.itemamount > 0 and leveltime % 10 < 5 then cmd.buttons = cmd.buttons | BT_ATTACK end
end)
)";

class ItemRaceReplay : public RecordedRace
{
protected:
	void SetUp() override
	{
		RecordedRace::SetUp();
		RunScript(""); // the state's greeting
		ASSERT_EQ(RunScript(yrvo::fixtures::kMap01RouteDriver, "driver.lua"), "");
		ASSERT_EQ(RunScript(kAddon, "items.lua"), "");
	}
	void TearDown() override
	{
		CV_StealthSet(&cv_cheats, "On"); // a cheat's setting goes back only with cheats on
		for (consvar_t *setting : {&cv_kartbot, &cv_forcebots, &cv_maxplayers, &cv_numlaps, &cv_mindelay})
			CV_StealthSet(setting, setting->defaultvalue);
		RecordedRace::TearDown();
	}

	static void WriteWorld(yrvo::test::Digest &d) { yrvo::digest::AddWorld(d); }

	// The live world: every object still in play with the fields the world digest keeps, the clock and the seeds.
	// The recorder holds each object a racer hit until it writes the hit into the ghost data, so a hit object
	// that was removed stays in the thinker list (not thinking) a little longer while recording than in playback;
	// what plays is the same, and this digest leaves out removed objects and the reference counts for that.
	static uint64_t LiveWorldDigest()
	{
		std::vector<const mobj_t *> live; // in list order
		std::map<const mobj_t *, uint32_t> position;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
			if (th->function == P_MobjThinker)
			{
				position.emplace(reinterpret_cast<const mobj_t *>(th), static_cast<uint32_t>(live.size()));
				live.push_back(reinterpret_cast<const mobj_t *>(th));
			}
		const auto at = [&](const mobj_t *mo) {
			const auto found = position.find(mo);
			return found == position.end() ? 0xFFFFFFFFu : found->second;
		};
		yrvo::test::Digest d;
		for (const mobj_t *mo : live)
		{
			d.Record("object", static_cast<int32_t>(at(mo)), mo);
			d.Add({{"type", mo->type}, {"x", mo->x}, {"y", mo->y}, {"z", mo->z}, {"momx", mo->momx}, {"momy", mo->momy},
				{"momz", mo->momz}, {"tics", mo->tics}, {"health", mo->health}, {"scale", mo->scale},
				{"eflags", mo->eflags}, {"angle", mo->angle}, {"frame", mo->frame}, {"flags", mo->flags},
				{"flags2", mo->flags2}, {"state", yrvo::digest::StateNumber(mo)}, {"target", at(mo->target)},
				{"tracer", at(mo->tracer)}});
		}
		d.Record("level");
		d.Add("leveltime", leveltime);
		yrvo::digest::AddSeeds(d);
		return d.value;
	}
	static int Racing()
	{
		int n = 0;
		for (int32_t i = 0; i < MAXPLAYERS; i++)
			n += playeringame[i] && !::players[i].spectator;
		return n;
	}
	// The kinds each racer used: its amount fell while it held the item.
	void NoteUses()
	{
		for (int32_t i = 0; i < MAXPLAYERS; i++)
		{
			const player_t &p = ::players[i];
			auto &[kind, amount] = held_[i];
			if (playeringame[i] && kind > 0 && p.itemamount < amount)
				used_[i].insert(kind);
			kind = p.itemtype;
			amount = p.itemamount;
		}
	}
	// Whether an object of the type was spawned in the race (some last less than a tic: a Ridu thrown into a wall).
	static bool Spawned(mobjtype_t type)
	{
		EXPECT_EQ(RunScript("rawset(_G, 'answer', spawned[" + std::to_string(type) + "] and 1 or 0)"), "");
		return yrvo::test::ScriptGlobal("answer") == "1";
	}

	std::map<int32_t, std::pair<int, int>> held_;
	std::map<int32_t, std::set<int>> used_;
};

TEST_F(ItemRaceReplay, FourRacersUseEveryItemFor2100TicsAndTheReplayPlaysBackTheSameWorldEveryTic)
{
	yrvo::test::DigestTrace trace;
	std::map<uint32_t, uint64_t> recorded; // leveltime: the live world after that tic
	CV_StealthSet(&cv_cheats, "On");
	CV_StealthSet(&cv_kartdebugstart, "0"); // the race starts at once
	CV_StealthSet(&cv_forcebots, "Yes");
	CV_StealthSet(&cv_kartbot, "Lv.5");
	CV_StealthSet(&cv_maxplayers, "4");
	CV_StealthSet(&cv_numlaps, "12"); // no racer finishes within the run
	// The route driver steers from where the racer is when the command is built, its run timed for commands that
	// take effect in the next tic.
	CV_StealthSet(&cv_mindelay, "0");
	int players = 0;
	log = yrvo::test::Captured([] { COM_ImmedExecute("map map01 -match"); });
	for (int t = 0; t < kTics; t++)
	{
		log += yrvo::test::Captured(Tic);
		trace.Tic(WriteWorld);
		recorded[leveltime] = LiveWorldDigest();
		players = std::max(players, Racing());
		NoteUses();
	}
	EXPECT_EQ(log.find("stack traceback"), std::string::npos) << log;
	EXPECT_EQ(players, 4) << log;
	std::string uses;
	for (const auto &[slot, kinds] : used_)
		uses += " " + std::to_string(slot) + ":" + std::to_string(kinds.size());
	std::string unused;
	for (int k = 1; k <= kKinds; k++)
		if (!used_[0].count(k))
			unused += " " + std::to_string(k);
	std::printf("kinds used per racer:%s; player 1 held without spending:%s\n", uses.c_str(), unused.c_str());
	// A shield or a held item it loses to a hit counts as not spent: most kinds must be (19 of the 23 in the run
	// as it goes since the game's own rows for sparks, splashes and followers).
	EXPECT_GE(used_[0].size(), 19u) << uses;
	for (const mobjtype_t type : {MT_BANANA, MT_ZEDEROVO, MT_RIDU, MT_SSMINE, MT_LANDMINE, MT_RUVAZED, MT_SPB, MT_SINK,
			 MT_DROPTARGET, MT_GARDENTOP, MT_DERURIZE, MT_VEDEVAR, MT_POGOSPRING, MT_ROCKETSNEAKER, MT_LIGHTNINGSHIELD,
			 MT_BUBBLESHIELD, MT_FLAMESHIELD, MT_BOLZANITEM_SHIELD})
		EXPECT_TRUE(Spawned(type)) << "no object of type " << type << " appeared";
	trace.Finish(WriteWorld, kRecorded);
	KeepRecording("items");

	ExpectPlaysBackAsRecorded(Path("items.lmp"), recorded, kTics, LiveWorldDigest);
}

} // namespace
} // namespace unity_objects_k_obj_items_replay_test
