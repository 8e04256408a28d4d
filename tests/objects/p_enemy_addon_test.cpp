// The general actions as the fixture add-on's definition file chains them:
// every condition taken and not, reversed gravity carried to what a flipped
// object drops, a count handed on with a remote action on the found target,
// and an object copying itself held to the tic's budget.
#include <gtest/gtest.h>

#include <bitset>
#include <iterator>
#include <string>

#include "console/console.h"
#include "fixtures/actions_addon.h"
#include "objects/p_enemy.h"
#include "playsim/p_tick.h"
#include "playsim/player_fixture.h"
#include "resources/dehacked.h"
#include "support/test_world.h"

namespace unity_objects_p_enemy_addon_test
{

using yrvo::fixtures::kActionsAddOnChecks;
constexpr std::size_t kChecks = std::size(kActionsAddOnChecks);

class ActionsAddOn : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(3);
		const std::string text = yrvo::fixtures::ActionsAddOnDefinitions();
		testing::internal::CaptureStderr();
		DEH_LoadDehackedText(text.data(), text.size(), 1, false);
		const std::string printed = testing::internal::GetCapturedStderr();
		ASSERT_EQ(printed.find("Warning"), std::string::npos) << printed;
	}
	void TearDown() override
	{
		P_ResetData(RESET_STATES | RESET_MOBJINFO);
		PlayerTest::TearDown();
	}
	static mobjtype_t Type(const char *name) { return static_cast<mobjtype_t>(get_number(name)); }
	static mobj_t *Make(const char *type, int x, int y, int z = 0)
	{
		return P_SpawnMobj(x * FRACUNIT, y * FRACUNIT, z * FRACUNIT, Type(type));
	}
	static void Tics(int count)
	{
		for (int i = 0; i < count; i++)
			P_Ticker(true);
	}
};

class ActionsAddOnChecks;

// The checker's surroundings, and the conditions (rows of the table) that hold in them.
struct CheckScene
{
	const char *name;
	void (*arrange)(ActionsAddOnChecks &test, mobj_t *checker);
	std::bitset<kChecks> holding;
};

std::bitset<kChecks> Rows(std::initializer_list<const char *> actions)
{
	std::bitset<kChecks> rows;
	for (std::size_t i = 0; i < kChecks; i++)
		for (const char *action : actions)
			rows[i] = rows[i] || std::string(kActionsAddOnChecks[i].action) == action;
	return rows;
}

mobj_t *Tally(int x, int y)
{
	return P_SpawnMobj(x * FRACUNIT, y * FRACUNIT, 0, static_cast<mobjtype_t>(get_number("MT_ACT_TALLY")));
}

class ActionsAddOnChecks : public ActionsAddOn, public testing::WithParamInterface<CheckScene>
{
public:
	// Player 0 on a start at (x, y) facing angle degrees.
	player_t *Kart(int x, int y, int16_t angle) { return AddPlayer(0, x, y, angle); }
};

const CheckScene kScenes[] = {
	{"EverythingNearAndInReach",
		[](ActionsAddOnChecks &test, mobj_t *checker) {
			checker->health = 3;
			checker->cusval = checker->cvmem = 5;
			checker->flags2 |= MF2_AMBUSH;
			player_t *player = test.Kart(164, 64, 0); // 100 units east, facing away
			player->rings = 4;
			player->totalring = 10;
			Tally(96, 64);
		},
		std::bitset<kChecks>().set()},
	{"EverythingFarShortOrFacing",
		[](ActionsAddOnChecks &test, mobj_t *checker) {
			checker->z = 40 * FRACUNIT;
			checker->cusval = checker->cvmem = 4;
			test.Kart(350, 64, 180);
			Tally(300, 100);
		},
		Rows({"A_CheckRandom"})},
	{"NobodyToAimAt",
		[](ActionsAddOnChecks &, mobj_t *checker) {
			checker->health = 2;
			Tally(64, 120);
		},
		Rows({"A_CheckHealth", "A_CheckThingCount", "A_CheckRandom"})},
};

TEST_P(ActionsAddOnChecks, EachConditionAddsItsBitOnlyWhenItHolds)
{
	mobj_t *checker = Make("MT_ACT_CHECKER", 64, 64);
	GetParam().arrange(*this, checker);
	P_SetMobjState(checker, mobjinfo[checker->type].seestate);
	ASSERT_NE(checker->tracer, nullptr) << "the checker found its tally";
	const std::bitset<kChecks> tally(static_cast<uint32_t>(checker->tracer->cusval));
	for (std::size_t i = 0; i < kChecks; i++)
		EXPECT_EQ(tally[i], GetParam().holding[i])
			<< kActionsAddOnChecks[i].action << ": " << kActionsAddOnChecks[i].holds;
	EXPECT_EQ(checker->state, &states[get_number("S_ACT_CHECK_REST")]);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ActionsAddOnChecks, testing::ValuesIn(kScenes),
	[](const testing::TestParamInfo<CheckScene> &info) { return std::string(info.param.name); });

// The hanger turns its gravity over with a flag action and falls up to the
// ceiling; what it drops at a height of -2 comes out flipped, 2 above its top.
TEST_F(ActionsAddOn, AFlippedSpinnersDustHangsAboveIt)
{
	mobj_t *hanger = Make("MT_ACT_HANGER", 192, 64);
	const mobjtype_t dust = Type("MT_ACT_DUST");
	mobj_t *dropped = nullptr;
	for (int tic = 0; tic < 200 && !dropped; tic++)
	{
		Tics(1);
		for (mobj_t *mo : LiveObjects())
			if (mo->type == dust)
				dropped = mo;
	}
	ASSERT_NE(dropped, nullptr) << "one time in four over 200 tics";
	EXPECT_TRUE(hanger->eflags & MFE_VERTICALFLIP);
	EXPECT_TRUE(dropped->eflags & MFE_VERTICALFLIP);
	EXPECT_EQ(dropped->z + dropped->height, hanger->z + hanger->height + 2 * FRACUNIT);
	for (int tic = 0; tic < 300 && hanger->z + hanger->height < hanger->ceilingz; tic++)
		Tics(1);
	EXPECT_EQ(hanger->z + hanger->height, hanger->ceilingz) << "it fell up to the ceiling";
}

// The counter counts to 6, relays the count to the tally it found, runs the
// tally's bump on it remotely and starts again from 0.
TEST_F(ActionsAddOn, ACounterHandsItsCountToItsTarget)
{
	mobj_t *tally = Make("MT_ACT_TALLY", 300, 64);
	mobj_t *counter = Make("MT_ACT_COUNTER", 64, 64);
	int32_t handed = 0;
	for (int tic = 0; tic < 200 && handed < 2; tic++)
	{
		const int32_t before = tally->cusval;
		Tics(1);
		handed += tally->cusval != before;
	}
	EXPECT_EQ(counter->target, tally);
	EXPECT_EQ(tally->cusval, 2 * (6 + 1000));
	EXPECT_LT(counter->cusval, 6);
}

// An add-on's object that copies itself on entering a state, a tic after it
// appears: each copy thinks in the tic it was made, so without a bound one tic
// would never end. The copies' actions stop once copies have made their
// limit of objects in the tic, with a debug line; objects from before the tic
// go on, and the next tic starts a new budget.
TEST_F(ActionsAddOn, ACopierCopiesItselfOnlyUpToTheTicsBudget)
{
	const std::string text = "FREESLOT\nMT_ACT_COPIER\nS_ACT_COPIER_WAIT\nS_ACT_COPIER_COPY\n\n"
							 "THING MT_ACT_COPIER\nSPAWNSTATE = S_ACT_COPIER_WAIT\nSPAWNHEALTH = 5\n"
							 "RADIUS = 16*FRACUNIT\nHEIGHT = 32*FRACUNIT\nFLAGS = MF_SOLID|MF_SHOOTABLE\n\n"
							 "FRAME S_ACT_COPIER_WAIT\nDURATION = 1\nNEXT = S_ACT_COPIER_COPY\n\n"
							 "FRAME S_ACT_COPIER_COPY\nACTION = A_SpawnFreshCopy\nDURATION = 3\n"
							 "NEXT = S_ACT_COPIER_WAIT\n\n";
	DEH_LoadDehackedText(text.data(), text.size(), 1, false);
	const mobjtype_t copier = Type("MT_ACT_COPIER");
	Make("MT_ACT_COPIER", 64, 64);
	const auto copiers = [copier] {
		std::size_t count = 0;
		for (const mobj_t *mo : LiveObjects())
			count += mo->type == copier;
		return count;
	};
	const uint32_t start = leveltime;
	cht_debug = DBG_GAMELOGIC;
	const std::string printed = yrvo::test::Captured([] { Tics(1); });
	cht_debug = 0;
	EXPECT_EQ(leveltime, start + 1) << "the tic ended";
	// The first copy comes from an object that was there before the tic; the
	// copies then make MAXCHAINEDSPAWNSPERTIC more.
	EXPECT_EQ(copiers(), 2u + MAXCHAINEDSPAWNSPERTIC);
	const std::string line = "State actions made " + std::to_string(1 + MAXCHAINEDSPAWNSPERTIC) +
		" objects this tic, " + std::to_string(MAXCHAINEDSPAWNSPERTIC) +
		" of them by objects made so; further actions are skipped\n";
	EXPECT_NE(printed.find(line), std::string::npos) << printed;
	EXPECT_EQ(printed.find(line), printed.rfind(line)) << "once a tic";

	// Each copy waits out its copying state's three tics, then a tic, and copies again.
	const std::size_t after = copiers();
	Tics(4);
	EXPECT_EQ(copiers(), 2 * after + MAXCHAINEDSPAWNSPERTIC) << "each copy copies itself once more, its copies as many";
}

// More objects than a tic's state actions may make, each making one puff in
// the same tic: the tic's actions make the most a tic allows, the rest of the
// spawners' actions are skipped with the debug line.
TEST_F(ActionsAddOn, ManySpawnersMakeNoMoreThanATicAllows)
{
	const std::string text = "FREESLOT\nMT_ACT_SPAWNER\nMT_ACT_PUFF\nS_ACT_SPAWNER_WAIT\nS_ACT_SPAWNER_PUFF\n"
							 "S_ACT_PUFF\n\n"
							 "THING MT_ACT_SPAWNER\nSPAWNSTATE = S_ACT_SPAWNER_WAIT\nSPAWNHEALTH = 1\n"
							 "RADIUS = 4*FRACUNIT\nHEIGHT = 4*FRACUNIT\nFLAGS = MF_NOBLOCKMAP|MF_NOGRAVITY\n\n"
							 "THING MT_ACT_PUFF\nSPAWNSTATE = S_ACT_PUFF\nSPAWNHEALTH = 1\n"
							 "RADIUS = 4*FRACUNIT\nHEIGHT = 4*FRACUNIT\nFLAGS = MF_NOBLOCKMAP|MF_NOGRAVITY\n\n"
							 "FRAME S_ACT_SPAWNER_WAIT\nDURATION = 1\nNEXT = S_ACT_SPAWNER_PUFF\n\n"
							 "FRAME S_ACT_SPAWNER_PUFF\nACTION = A_SpawnObjectRelative\nVAR1 = 0\n"
							 "VAR2 = MT_ACT_PUFF\nDURATION = -1\nNEXT = S_ACT_SPAWNER_PUFF\n\n"
							 "FRAME S_ACT_PUFF\nDURATION = -1\nNEXT = S_ACT_PUFF\n\n";
	DEH_LoadDehackedText(text.data(), text.size(), 1, false);
	for (int i = 0; i < MAXACTIONSPAWNSPERTIC + 10; i++)
		Make("MT_ACT_SPAWNER", 8 + i % 112, 8 + i / 112 % 112);
	const mobjtype_t puff = Type("MT_ACT_PUFF");
	cht_debug = DBG_GAMELOGIC;
	const std::string printed = yrvo::test::Captured([] { Tics(1); });
	cht_debug = 0;
	std::size_t puffs = 0;
	for (const mobj_t *mo : LiveObjects())
		puffs += mo->type == puff;
	EXPECT_EQ(puffs, static_cast<std::size_t>(MAXACTIONSPAWNSPERTIC));
	const std::string line = "State actions made " + std::to_string(MAXACTIONSPAWNSPERTIC) +
		" objects this tic, 0 of them by objects made so; further actions are skipped\n";
	EXPECT_NE(printed.find(line), std::string::npos) << printed.substr(0, 400);
}

} // namespace unity_objects_p_enemy_addon_test
