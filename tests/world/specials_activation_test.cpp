// Line special activation: crossing and pushing by object kind, once-only
// lines, trip wires, thing specials, delayed executors and the trigger chains
// of binary-format maps.
#include <gtest/gtest.h>

#include "game/m_cond.h"
#include "info/info_colors.h"
#include "render/r_draw.h"
#include "specials_test_util.h"

namespace unity_world_specials_activation_test
{

namespace
{

using Q = TextmapWriter;

// Room 0 holds the special lines; line 7 (room 1) carries tag 9 and counts
// the runs of special 468 {9, 0, 1, 1} in its args[0].
class Activation : public SpecialsTest
{
protected:
	void SetUp() override
	{
		SpecialsTest::SetUp();
		Q map = Rooms(2);
		map.Set("linedef", 7, "id", "9");
		LoadRooms(map);
	}

	static void MakeCounter(line_t &line, uint32_t activation = 0)
	{
		line.special = 468;
		line.args[0] = 9;
		line.args[1] = 0;
		line.args[2] = 1;
		line.args[3] = 1;
		line.activation = activation;
	}
	static int32_t Runs() { return lines[7].args[0]; }
	static void ResetRuns() { lines[7].args[0] = 0; }
};

TEST_F(Activation, ActivatableNumbers)
{
	// Both ends of 400 to 499 are tried with their outer neighbours 399 and 500. 2002 lies between
	// accepted numbers and must still be refused, so the 2000s cannot be treated as one range.
	for (int16_t s : {400, 450, 499, 2001, 2003, 2004, 2005})
		EXPECT_TRUE(P_CanActivateSpecial(s)) << s;
	for (int16_t s : {0, 1, 300, 399, 500, 2000, 2002, 2006, -400})
		EXPECT_FALSE(P_CanActivateSpecial(s)) << s;
}

// Which object kind runs a line by crossing and by pushing, for each bit.
TEST_F(Activation, ObjectKindAgainstActivationBits)
{
	enum Kind
	{
		Player,
		Enemy,
		Boss,
		Missile,
		PlainObject,
		EnemyPlayer, // a player is a player first
	};
	struct Case
	{
		Kind kind;
		uint32_t bits;
		bool crosses, pushes;
	};
	// Each row gives the bits of the line and whether a crossing and a push should run it. The
	// rows with false in both columns matter as much as the others: they hold bits meant for
	// another kind of object.
	const Case cases[] = {
		{Player, SPAC_CROSS, true, false},
		{Player, SPAC_PUSH, false, true},
		{Player, SPAC_CROSSMONSTER | SPAC_CROSSMISSILE | SPAC_PUSHMONSTER | SPAC_IMPACT, false, false},
		{Enemy, SPAC_CROSSMONSTER, true, false},
		{Boss, SPAC_CROSSMONSTER | SPAC_PUSHMONSTER, true, true},
		{Enemy, SPAC_CROSS | SPAC_PUSH, false, false},
		{Missile, SPAC_CROSSMISSILE, true, false},
		{Missile, SPAC_IMPACT, false, true},
		{Missile, SPAC_CROSS, false, false},
		{PlainObject, 0x7E, false, false},
		{EnemyPlayer, SPAC_CROSSMONSTER | SPAC_PUSHMONSTER, false, false},
		{EnemyPlayer, SPAC_CROSS | SPAC_PUSH, true, true},
	};
	for (const Case &c : cases)
	{
		FakeObject thing;
		FakePlayer player;
		if (c.kind == Player || c.kind == EnemyPlayer)
			player.Attach(thing);
		if (c.kind == Enemy || c.kind == EnemyPlayer)
			thing->flags |= MF_ENEMY;
		if (c.kind == Boss)
			thing->flags |= MF_BOSS;
		if (c.kind == Missile)
			thing->flags |= MF_MISSILE;
		// The repeat bit keeps the special alive between the two calls below. Without it a
		// successful crossing would clear the line, and the push in rows that expect both, such as
		// Boss, would count 0.
		MakeCounter(lines[0], c.bits | SPAC_REPEATSPECIAL);
		ResetRuns();
		P_CrossSpecialLine(&lines[0], 0, thing.get());
		EXPECT_EQ(Runs(), c.crosses ? 1 : 0) << "cross: kind " << c.kind << " bits " << c.bits;
		// The push needs its own count from zero; otherwise a row with both columns true would
		// read 2 here.
		ResetRuns();
		P_PushSpecialLine(&lines[0], thing.get());
		EXPECT_EQ(Runs(), c.pushes ? 1 : 0) << "push: kind " << c.kind << " bits " << c.bits;
	}
}

TEST_F(Activation, OnceOnlyLinesLoseTheirSpecialOnlyWhenItSucceeds)
{
	FakeObject thing;
	FakePlayer player;
	player.Attach(thing);
	MakeCounter(lines[0], SPAC_CROSS);
	P_CrossSpecialLine(&lines[0], 0, thing.get());
	EXPECT_EQ(Runs(), 1);
	EXPECT_EQ(lines[0].special, 0);
	// The line now has special 0, so the same crossing finds nothing to run and the count stays at
	// 1.
	P_CrossSpecialLine(&lines[0], 0, thing.get());
	EXPECT_EQ(Runs(), 1);

	MakeCounter(lines[1], SPAC_PUSH | SPAC_REPEATSPECIAL);
	P_PushSpecialLine(&lines[1], thing.get());
	P_PushSpecialLine(&lines[1], thing.get());
	// The count carries on from the first line: 1 crossing plus 2 pushes.
	EXPECT_EQ(Runs(), 3);
	EXPECT_EQ(lines[1].special, 468);

	// 400 with a missing source fails and keeps its line.
	lines[2].special = 400;
	lines[2].args[0] = 77;
	lines[2].activation = SPAC_CROSS;
	// Capturing keeps anything the failing special prints out of the test output; the text itself
	// is not checked.
	testing::internal::CaptureStderr();
	P_CrossSpecialLine(&lines[2], 0, thing.get());
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(lines[2].special, 400);
}

TEST_F(Activation, DeadRemovedSpectatingAndRetiredObjectsActivateNothing)
{
	// Both activation bits are set so that neither route is refused for lack of its bit. The
	// repeat bit stops one wrong run from using up the line and hiding later ones. The single
	// check at the end covers all calls, since any run would leave the count above 0.
	MakeCounter(lines[0], SPAC_CROSS | SPAC_PUSH | SPAC_REPEATSPECIAL);
	P_CrossSpecialLine(&lines[0], 0, nullptr);
	P_PushSpecialLine(nullptr, nullptr);

	FakeObject dead;
	FakePlayer deadPlayer;
	deadPlayer.Attach(dead);
	dead->health = 0;
	P_CrossSpecialLine(&lines[0], 0, dead.get());
	P_PushSpecialLine(&lines[0], dead.get());

	FakeObject watcher;
	FakePlayer spectator;
	spectator.Attach(watcher);
	spectator->spectator = true;
	P_CrossSpecialLine(&lines[0], 0, watcher.get());
	P_PushSpecialLine(&lines[0], watcher.get());

	FakeObject retired;
	FakePlayer noContest;
	noContest.Attach(retired);
	noContest->pflags |= PF_NOCONTEST;
	P_CrossSpecialLine(&lines[0], 0, retired.get());
	EXPECT_EQ(Runs(), 0);
}

TEST_F(Activation, TripWiresTouchPlayersWhateverTheSpecial)
{
	lines[3].tripwire = 1;
	FakeObject kart, item, watcher;
	FakePlayer racer, spectator;
	racer.Attach(kart);
	spectator.Attach(watcher);
	spectator->spectator = true;
	item->flags |= MF_MISSILE;
	P_CrossSpecialLine(&lines[3], 0, kart.get());
	P_CrossSpecialLine(&lines[3], 1, watcher.get());
	// The missile has no player whose leniency could change, so this call only has to return
	// normally.
	P_CrossSpecialLine(&lines[3], 1, item.get());
	P_PushSpecialLine(&lines[3], kart.get());
	// This is read after both the crossing and the push by the same kart, so 17 has to be what the
	// crossing alone leaves behind.
	EXPECT_EQ(racer->tripwireleniency, 17) << "passed once";
	EXPECT_EQ(spectator->tripwireleniency, 0);
}

TEST_F(Activation, ThingSpecialsRunForTheirSourceAndStay)
{
	FakeObject box, killer;
	// These are the numbers of MakeCounter. args[1] is not written, so the count of 2 below also
	// relies on the fake object starting with 0 there.
	box->special = 468;
	box->args[0] = 9;
	box->args[2] = 1;
	box->args[3] = 1;
	P_ActivateThingSpecial(box.get(), killer.get());
	P_ActivateThingSpecial(box.get(), nullptr);
	EXPECT_EQ(Runs(), 2);
	// Unlike a line without the repeat bit, a thing keeps its special after a successful run.
	EXPECT_EQ(box->special, 468);

	box->special = 300; // not activatable
	P_ActivateThingSpecial(box.get(), killer.get());
	EXPECT_EQ(Runs(), 2);

	FakePlayer spectator;
	FakeObject ghost;
	spectator.Attach(ghost);
	spectator->spectator = true;
	ghost->special = 468;
	// The ghost gets a complete, working counter, so an unchanged count can be put down to its
	// spectating player and not to empty arguments.
	std::copy(box->args, box->args + NUM_SCRIPT_ARGS, ghost->args);
	P_ActivateThingSpecial(ghost.get(), killer.get());
	EXPECT_EQ(Runs(), 2);
}

TEST_F(Activation, DelayedExecutorsRunOnTheirTic)
{
	struct Case
	{
		int32_t delay;
		int32_t ranAtOnce;
		int32_t ticOfRun; // 0: at once
	};
	// A negative delay is not treated as "at once": -2 still goes through a thinker and runs on
	// the first tic, just as 1 does.
	for (const Case &c : {Case{0, 1, 0}, Case{1, 0, 1}, Case{3, 0, 3}, Case{-2, 0, 1}})
	{
		// Starting each case with empty thinker lists lets the count at the end of the loop speak
		// for this case alone.
		P_InitThinkers();
		ResetRuns();
		MakeCounter(lines[0]);
		lines[0].executordelay = c.delay;
		FakeObject actor;
		P_ActivateLinedefExecutor(&lines[0], actor.get(), &sectors[0]);
		EXPECT_EQ(Runs(), c.ranAtOnce) << c.delay;
		for (int32_t tic = 1; tic <= 4; tic++)
		{
			RunSpecialThinkers();
			// With delay 3, tics 1 and 2 expect 0, and tics 3 and 4 expect 1. With delay 0 the
			// count stays at 1 through all four tics, which shows that the line is not run a
			// second time.
			EXPECT_EQ(Runs(), c.ticOfRun != 0 && tic >= c.ticOfRun ? 1 : c.ranAtOnce) << c.delay << " tic " << tic;
		}
		// The executor has to take itself off the list once it has run.
		EXPECT_EQ(CountThinkers(THINK_MAIN), 0) << c.delay;
	}
}

TEST_F(Activation, DelayedExecutorForgetsARemovedCaller)
{
	lines[0].special = 2001; // the finish line fails without an object
	lines[0].executordelay = 2;
	FakeObject actor;
	P_ActivateLinedefExecutor(&lines[0], actor.get(), &sectors[0]);
	// The cast relies on the delayed executor being the first entry in the list and on its thinker
	// being at the start of the struct.
	auto *e = reinterpret_cast<executordelay_t *>(thlist[THINK_MAIN].next);
	EXPECT_EQ(e->caller, actor.get());
	// The caller goes away while the executor still waits. The second tic below is the one on
	// which the line runs, and it must cope without the object.
	actor.Remove();
	RunSpecialThinkers();
	RunSpecialThinkers();
	EXPECT_EQ(CountThinkers(THINK_MAIN), 0);
}

// ------------------------------------------------------------------ trigger chains (binary maps)

class TriggerChains : public Activation
{
protected:
	void SetUp() override
	{
		Activation::SetUp();
		udmf = false;
		// Line 0 triggers the chain around room 0; lines 1-3 count.
		lines[0].special = 300;
		Tag_FSet(&lines[0].taglist, 5);
		for (int i = 1; i <= 3; i++)
			MakeCounter(lines[i]);
		Taglist_InitGlobalTables();
	}
	// Runs the triggers of a tag with neither an actor nor a calling sector and returns what was
	// printed to stderr.
	std::string Execute(mtag_t tag)
	{
		testing::internal::CaptureStderr();
		P_LinedefExecute(tag, nullptr, nullptr);
		return testing::internal::GetCapturedStderr();
	}
};

TEST_F(TriggerChains, MapTextRunsNoChain)
{
	// The trigger is still looked up and announced under its tag, but its chain is not run.
	udmf = true;
	EXPECT_EQ(Execute(5), "P_LinedefExecute: Executing trigger linedefs of tag 5\n");
	EXPECT_EQ(Runs(), 0);
	EXPECT_FALSE(P_RunTriggerLinedef(&lines[0], nullptr, nullptr));
}

TEST_F(TriggerChains, ChainRunsEveryLineOfTheLoopOnce)
{
	Execute(5);
	EXPECT_EQ(Runs(), 3);
	EXPECT_EQ(lines[0].special, 300) << "continuous mode keeps the trigger";
	// In this mode the chain runs one more time, from 3 to 6, before the trigger is cleared; the
	// next call then adds nothing.
	lines[0].args[0] = 1; // once
	Execute(5);
	EXPECT_EQ(Runs(), 6);
	EXPECT_EQ(lines[0].special, 0);
	Execute(5);
	EXPECT_EQ(Runs(), 6);
}

TEST_F(TriggerChains, CallCountFiresOnTheLastCallAndReloads)
{
	lines[0].special = 321;
	// args[1] is the value reloaded into callcount and args[2] = 1 keeps the trigger. From 3,
	// calls 1 and 2 only count down, call 3 runs the three counters and reloads 3, and call 6 runs
	// them again.
	lines[0].args[1] = 3;
	lines[0].args[2] = 1;
	lines[0].callcount = 3;
	std::vector<int32_t> seen;
	for (int call = 0; call < 6; call++)
	{
		Execute(5);
		seen.push_back(Runs());
	}
	EXPECT_EQ(seen, (std::vector<int32_t>{0, 0, 3, 3, 3, 6}));
	EXPECT_EQ(lines[0].special, 321);
	// Without the keep flag and with one call left, the next call fires at once, 6 to 9, and
	// clears the special in place of reloading.
	lines[0].args[2] = 0;
	lines[0].callcount = 1;
	Execute(5);
	EXPECT_EQ(Runs(), 9);
	EXPECT_EQ(lines[0].special, 0);
}

TEST_F(TriggerChains, UnclosedAndCirclingSectorsStopWithAMessage)
{
	// A second trigger of the same tag is never reached after a failure.
	lines[4].special = 300;
	Tag_FSet(&lines[4].taglist, 5);
	lines[4].frontsector = &sectors[1];
	Taglist_InitGlobalTables();

	vertex_t *v = vertexes;
	lines[2].v1 = &vertexes[6]; // the loop breaks at vertex 2
	std::string log = Execute(5);
	EXPECT_NE(log.find("Warning: Sector 0 is not closed at vertex 2 (8388608, 8388608)\n"), std::string::npos) << log;
	EXPECT_EQ(Runs(), 1);
	EXPECT_EQ(lines[5].args[0], 0);

	// Lines 1 and 2 lead to each other and never back to line 0.
	ResetRuns();
	lines[0].v1 = &v[0];
	lines[0].v2 = &v[1];
	lines[3].v1 = &v[1];
	lines[3].v2 = &v[2];
	lines[1].v1 = &v[2];
	lines[1].v2 = &v[3];
	lines[2].v1 = &v[3];
	lines[2].v2 = &v[2];
	log = Execute(5);
	EXPECT_NE(log.find("is not closed"), std::string::npos) << log;
	EXPECT_LE(Runs(), 4);
}

TEST_F(TriggerChains, BadUnlockIdsFailWithTheirMessage)
{
	lines[0].special = 317;
	FakeObject kart;
	FakePlayer racer;
	racer.Attach(kart);
	// With all 32 bits set, no ID can fail because its trigger is unset, so the failures below
	// come from the range check alone.
	racer->roundconditions.triggers = 0xFFFFFFFF;
	for (int32_t id : {32, -1, INT32_MIN})
	{
		lines[0].args[1] = id;
		testing::internal::CaptureStderr();
		EXPECT_FALSE(P_RunTriggerLinedef(&lines[0], kart.get(), nullptr));
		const std::string log = testing::internal::GetCapturedStderr();
		EXPECT_EQ(log, "Unlockable trigger (sidedef 0): bad trigger ID " + std::to_string(id) + "\n");
	}
	// 31 is the highest valid ID. The mask 0x7FFFFFFF clears just that bit, so the same trigger
	// then fails.
	lines[0].args[1] = 31;
	EXPECT_TRUE(P_RunTriggerLinedef(&lines[0], kart.get(), nullptr));
	racer->roundconditions.triggers = 0x7FFFFFFF;
	EXPECT_FALSE(P_RunTriggerLinedef(&lines[0], kart.get(), nullptr));
	EXPECT_TRUE(P_RunTriggerLinedef(&lines[0], nullptr, nullptr)) << "without a player the condition holds";
}

} // namespace

namespace
{

// Each trigger condition, tried on line 0 (its chain counts 3 when it holds).
TEST_F(TriggerChains, TriggerConditions)
{
	FakeObject kart, rival, crate;
	FakePlayer racer, other;
	racer.Attach(kart);
	other.Attach(rival);
	// 5 and 7 add up to the 12 that the row for everyone's rings compares against.
	racer->rings = 5;
	other->rings = 7;
	racer->ctfteam = 2;
	racer->dye = R_GetColorByName("12");
	crate->color = 9;
	unlockables[41].conditionset = 1; // row 41 is locked; the empty row 40 counts as unlocked
	// The zeroed node ends the list after one entry, so sector 1 holds exactly one pushable.
	msecnode_t pushable{};
	FakeObject box;
	box->flags = MF_PUSHABLE;
	pushable.m_thing = box.get();
	sectors[1].touching_thinglist = &pushable;

	struct Case
	{
		const char *name;
		int16_t special;
		std::vector<int32_t> args;
		mobj_t *actor;
		sector_t *caller;
		const char *text;
		bool holds;
	};
	// For 303, args[1] is the amount, args[2] the comparison (0 equal, 1 at most, 2 at least) and
	// args[3] = 1 sums all players. The rows without a player or caller compare against 0 on
	// purpose: a missing count must fail, not pass as 0 equals 0.
	const Case cases[] = {
		{"own rings equal", 303, {0, 5, 0, 0}, kart.get(), nullptr, nullptr, true},
		{"own rings at most", 303, {0, 4, 1, 0}, kart.get(), nullptr, nullptr, false},
		{"own rings at least", 303, {0, 4, 2, 0}, kart.get(), nullptr, nullptr, true},
		{"everyone's rings", 303, {0, 12, 0, 1}, nullptr, nullptr, nullptr, true},
		{"rings without a player", 303, {0, 0, 0, 0}, crate.get(), nullptr, nullptr, false},
		{"blue team", 309, {0, 1}, kart.get(), nullptr, nullptr, true},
		{"red team", 309, {0, 0}, kart.get(), nullptr, nullptr, false},
		{"pushables", 314, {0, 1, 0}, nullptr, &sectors[1], nullptr, true},
		{"pushables without a caller", 314, {0, 0, 0}, nullptr, nullptr, nullptr, false},
		{"unlocked", 319, {0, 40}, nullptr, nullptr, nullptr, true},
		{"locked", 319, {0, 41}, nullptr, nullptr, nullptr, false},
		{"colour of the dye", 334, {0, 0}, kart.get(), nullptr, "12", true},
		{"colour inverted", 334, {0, 1}, kart.get(), nullptr, "12", false},
		{"colour without an object", 334, {0, 0}, nullptr, nullptr, nullptr, false},
		{"character without a text", 331, {0, 0}, kart.get(), nullptr, nullptr, false},
		{"no condition", 305, {0}, nullptr, nullptr, nullptr, true},
	};
	for (const Case &c : cases)
	{
		lines[0].special = c.special;
		// Only the arguments listed in the row are overwritten; later ones keep the values of
		// earlier rows. A new row therefore has to list every argument its special reads. The
		// leading 0 keeps the trigger from being cleared after it holds.
		std::copy(c.args.begin(), c.args.end(), lines[0].args);
		lines[0].stringargs[0] = const_cast<char *>(c.text);
		ResetRuns();
		EXPECT_EQ(P_RunTriggerLinedef(&lines[0], c.actor, c.caller), c.holds) << c.name;
		EXPECT_EQ(Runs(), c.holds ? 3 : 0) << c.name;
	}
	// The node and the box are locals and the texts are literals, so the global level data must
	// not keep pointers to them.
	lines[0].stringargs[0] = nullptr;
	sectors[1].touching_thinglist = nullptr;
	unlockables[41].conditionset = 0;

	testing::internal::CaptureStderr();
	lines[0].special = 319;
	lines[0].args[1] = 1025;
	EXPECT_FALSE(P_RunTriggerLinedef(&lines[0], nullptr, nullptr));
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unlockable check (sidedef 0): bad unlockable ID 1025\n");
}

TEST_F(TriggerChains, BinaryDelaysComeFromTheBackSectorsHeights)
{
	MakeCounter(lines[0]);
	// Here the field only asks for a delay. Its length comes from the heights, 2.5 and 1 units
	// with the fraction dropped, so the line runs on tic 3 and not on tic 1.
	lines[0].executordelay = 1;
	lines[0].backsector = &sectors[1];
	sectors[1].floorheight = 2 * FRACUNIT + FRACUNIT / 2;
	sectors[1].ceilingheight = FRACUNIT;
	P_ActivateLinedefExecutor(&lines[0], nullptr, nullptr);
	RunSpecialThinkers();
	RunSpecialThinkers();
	EXPECT_EQ(Runs(), 0);
	RunSpecialThinkers();
	EXPECT_EQ(Runs(), 1) << "2 + 1 tics";

	lines[0].backsector = nullptr;
	// The heights cannot be read without a back sector, so this ends the program. The death test
	// runs the call in a child process, which leaves this one running.
	EXPECT_DEATH(P_ActivateLinedefExecutor(&lines[0], nullptr, nullptr), "P_AddExecutorDelay: Line has no backsector!");
}

} // namespace

} // namespace unity_world_specials_activation_test
