// The thinker debug commands and the saved object lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/command.h"
#include "game/g_game.h"
#include "net/netcmd_test_util.h"
#include "playsim/p_tick.h"
#include "playsim_fixture.h"
#include "support/engine_states.h"

namespace unity_playsim_commands_test
{

namespace
{

// Drives the console commands as a player would type them: SetUp registers them and enters a level
// state, since they refuse to answer outside one, and Run returns the printed text for an exact
// comparison, closing newline included.
class ThinkerCommands : public PlaysimTest
{
protected:
	void SetUp() override
	{
		PlaysimTest::SetUp();
		RegisterClientCommandsOnce();
		G_SetGamestate(GS_LEVEL);
	}
	static std::string Run(const std::string &line)
	{
		return yrvo::test::Captured([&] { COM_ImmedExecute(line.c_str()); });
	}
};

TEST_F(ThinkerCommands, AreDebugCommandsAndNeedALevel)
{
	EXPECT_TRUE(COM_IsDebugCommand("numthinkers"));
	EXPECT_TRUE(COM_IsDebugCommand("countmobjs"));
	// Undoes the level state from SetUp, so even "numthinkers 1", a valid line elsewhere, is
	// refused.
	G_SetGamestate(GS_TITLESCREEN);
	EXPECT_EQ(Run("numthinkers 1"), "You must be in a level to use this.\n");
	EXPECT_EQ(Run("countmobjs"), "You must be in a level to use this.\n");
}

TEST_F(ThinkerCommands, NumthinkersCountsOneRoutineOverItsLists)
{
	P_SpawnMobj(0, 0, 0, MT_FIRSTFREESLOT);
	mobj_t *gone = P_SpawnMobj(0, 0, 0, MT_FIRSTFREESLOT);
	mobj_t *holder = nullptr;
	// The reference held here is why the removed object shows up under routine 5 instead of
	// vanishing, while routine 1 counts just the first object.
	P_SetTarget2(&holder, gone); // keeps it waiting on its list
	P_RemoveMobj(gone);
	// Numbers 0 and 6 sit just outside the accepted 1 to 5; no number at all prints the list of
	// routines.
	const struct
	{
		const char *line, *output;
	} rows[] = {
		{"numthinkers 1", "Number of P_MobjThinker: 1\n"},
		{"numthinkers 5", "Number of P_RemoveThinkerDelayed: 1\n"},
		{"numthinkers 4", "Number of T_Pusher: 0\n"},
		{"numthinkers 0", "That is not a valid number.\n"},
		{"numthinkers 6", "That is not a valid number.\n"},
		{"numthinkers",
			"numthinkers <#>: Count number of thinkers\n\t1: P_MobjThinker\n\t2: P_NullPrecipThinker\n"
			"\t3: T_Friction\n\t4: T_Pusher\n\t5: P_RemoveThinkerDelayed\n"},
	};
	// The console's echo drops the tabs of the routine list.
	const auto untabbed = [](std::string text) {
		// Applied to the expected text, not to the output, so the rows can keep the tabs.
		text.erase(std::remove(text.begin(), text.end(), '\t'), text.end());
		return text;
	};
	for (const auto &row : rows)
		EXPECT_EQ(Run(row.line), untabbed(row.output)) << row.line;
	// Lets go of the removed object before the local pointer holding it goes out of scope.
	P_SetTarget2(&holder, static_cast<mobj_t *>(nullptr));
}

TEST_F(ThinkerCommands, CountmobjsCountsLiveObjectsByType)
{
	P_SpawnMobj(0, 0, 0, 5);
	P_SpawnMobj(0, 0, 0, 5);
	// The highest type, 1709, is still counted; 1710 below is the first one refused.
	P_SpawnMobj(0, 0, 0, MT_LASTFREESLOT);
	P_RemoveMobj(P_SpawnMobj(0, 0, 0, 7)); // removed: not counted
	const struct
	{
		// Type 7 has no live object, so the full list leaves it out, yet asking for it by number
		// reports 0.
		const char *line, *output;
	} rows[] = {
		{"countmobjs", "Count of active objects in level:\n * 5: 2\n * 1709: 1\n"},
		{"countmobjs 5 7",
			"There are 2 objects of type 5 currently in the level.\n"
			"There are 0 objects of type 7 currently in the level.\n"},
		{"countmobjs 1710", "Object number 1710 out of range (max 1709).\n"},
		{"countmobjs -1", "Object number -1 out of range (max 1709).\n"},
	};
	for (const auto &row : rows)
		EXPECT_EQ(Run(row.line), row.output) << row.line;
}

// At namespace scope so that the captureless callback below can fill it.
std::vector<mobj_t *> written;

TEST_F(PlaysimTest, SavedObjectListsGoOutAndComeBackInTheirOrder)
{
	mobj_t *ufo = P_SpawnMobj(0, 0, 0, MT_FIRSTFREESLOT);
	mobj_t *rock = P_SpawnMobj(0, 0, 0, MT_FIRSTFREESLOT);
	P_SetTarget2(&svg_battleUfoSpawners, ufo);
	P_SetTarget2(&svg_rocks, rock);
	written.clear();
	P_SaveMobjPointers([](mobj_t *mo) { written.push_back(mo); });
	// The null in the middle is svg_checkpoints, not set here: an empty list still takes its
	// place, which keeps the saved order in step with the slots handed out on loading.
	EXPECT_EQ(written, (std::vector<mobj_t *>{ufo, nullptr, rock}));

	static std::vector<mobj_t **> slots;
	slots.clear();
	P_LoadMobjPointers([](mobj_t **slot) { slots.push_back(slot); });
	EXPECT_EQ(slots, (std::vector<mobj_t **>{&svg_battleUfoSpawners, &svg_checkpoints, &svg_rocks}));

	P_InitThinkers(); // a new level forgets them
	EXPECT_EQ(svg_battleUfoSpawners, nullptr);
	EXPECT_EQ(svg_rocks, nullptr);
}

} // namespace

} // namespace unity_playsim_commands_test
