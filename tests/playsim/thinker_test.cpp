/*
 * Runs small probe thinkers and bare object records through the thinker lists, to pin down what a
 * walk does when thinkers are added, removed or still referenced. Each probe appends its id to a
 * shared record of visits and marks the victims listed under that id, so the fixture clears both
 * globals before every test. Removal has two stages: P_RemoveThinker marks a thinker, and a later
 * visit by the walk unlinks it, for objects not before their last counted reference is gone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/test_world.h"
#include "core/z_zone.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"

namespace unity_playsim_thinker_test
{

namespace
{

// A thinker that records its visits and can remove chosen thinkers.
struct Probe
{
	// Must stay the first member: ProbeThink gets a thinker_t pointer and casts it back to the
	// Probe around it.
	thinker_t thinker;
	int32_t id;
};

std::vector<int32_t> visits;
// Indexed by probe id, so ids must stay within 0 to 7.
std::vector<thinker_t *> removeOnVisit[8];

void ProbeThink(thinker_t *t)
{
	Probe *probe = reinterpret_cast<Probe *>(t);
	visits.push_back(probe->id);
	for (thinker_t *victim : removeOnVisit[probe->id])
		P_RemoveThinker(victim);
}

class Thinkers : public TestWorld
{
public:
	void SetUp() override
	{
		TestWorld::SetUp();
		visits.clear();
		for (auto &list : removeOnVisit)
			list.clear();
	}
	Probe *AddProbe(int32_t list, int32_t id)
	{
		// Zeroed level memory, so the links and counts start at zero and the block goes with the
		// level.
		Probe *p = static_cast<Probe *>(Z_Calloc(sizeof(Probe), ZT_LEVEL, nullptr));
		p->id = id;
		p->thinker.function = ProbeThink;
		P_AddThinker(list, &p->thinker);
		return p;
	}
	static int32_t CountOnList(int32_t list)
	{
		int32_t n = 0;
		// The list is a ring closed by its head in thlist, so the walk ends on reaching the head,
		// not on null. Thinkers marked as removed but not yet unlinked still count.
		for (thinker_t *t = thlist[list].next; t != &thlist[list]; t = t->next)
			n++;
		return n;
	}
};

TEST_F(Thinkers, WalkSurvivesRemovingTheRunningThinkerAndTheOneAfterIt)
{
	Probe *a = AddProbe(THINK_MAIN, 0);
	Probe *b = AddProbe(THINK_MAIN, 1);
	Probe *c = AddProbe(THINK_MAIN, 2);
	AddProbe(THINK_MAIN, 3);
	removeOnVisit[1] = {&b->thinker, &c->thinker};
	(void)a;

	P_RunThinkerList(THINK_MAIN);
	// b marks itself and c removed: the walk goes on to c, whose delayed
	// routine unlinks it, then to d; b leaves on the next walk.
	EXPECT_EQ(visits, (std::vector<int32_t>{0, 1, 3}));
	EXPECT_EQ(CountOnList(THINK_MAIN), 3);

	visits.clear();
	P_RunThinkerList(THINK_MAIN);
	EXPECT_EQ(visits, (std::vector<int32_t>{0, 3}));
	EXPECT_EQ(CountOnList(THINK_MAIN), 2);
}

TEST_F(Thinkers, AThinkerAddedDuringTheWalkRunsInTheSameWalk)
{
	// A lambda stored as a plain function pointer cannot capture, so the fixture reaches it
	// through this static.
	static Thinkers *self;
	self = this;
	Probe *first = AddProbe(THINK_MAIN, 0);
	first->thinker.function = [](thinker_t *t) {
		visits.push_back(0);
		// Switches to the ordinary routine, so the extra probe is added just once.
		t->function = ProbeThink;
		self->AddProbe(THINK_MAIN, 5);
	};
	P_RunThinkerList(THINK_MAIN);
	EXPECT_EQ(visits, (std::vector<int32_t>{0, 5}));
}

TEST_F(Thinkers, ARemovedObjectWaitsUntilItsLastReferenceGoes)
{
	mobj_t *victim = static_cast<mobj_t *>(Z_Calloc(sizeof(mobj_t), ZT_LEVEL, nullptr));
	victim->thinker.function = P_MobjThinker;
	P_AddThinker(THINK_MOBJ, &victim->thinker);
	EXPECT_TRUE(victim->thinker.cachable);
	EXPECT_FALSE(P_MobjWasRemoved(victim));

	mobj_t *holders[2] = {};
	P_SetTarget2(&holders[0], victim);
	P_SetTarget2(&holders[1], victim);
	P_SetTarget2(&holders[1], victim); // storing the same target again keeps the count
	EXPECT_EQ(victim->thinker.references, 2);

	P_RemoveThinker(&victim->thinker);
	EXPECT_TRUE(P_MobjWasRemoved(victim));
	P_RunThinkerList(THINK_MOBJ);
	// Two holders still point at the object, so it stays on the list although it is marked.
	// Clearing one leaves a count of 1, which holds it as well.
	EXPECT_EQ(CountOnList(THINK_MOBJ), 1);

	P_SetTarget2(&holders[0], static_cast<mobj_t *>(nullptr));
	P_RunThinkerList(THINK_MOBJ);
	EXPECT_EQ(CountOnList(THINK_MOBJ), 1);

	P_SetTarget2(&holders[1], static_cast<mobj_t *>(nullptr));
	P_RunThinkerList(THINK_MOBJ);
	EXPECT_EQ(CountOnList(THINK_MOBJ), 0);
	EXPECT_EQ(mobjcache, victim); // object records are kept for reuse
	EXPECT_TRUE(P_MobjWasRemoved(mobjcache));
}

TEST_F(Thinkers, SettingAnEmptySlotToNoneChangesNothing)
{
	mobj_t *slot = nullptr;
	EXPECT_EQ(P_SetTarget2(&slot, static_cast<mobj_t *>(nullptr)), nullptr);
	EXPECT_EQ(slot, nullptr);
}

TEST_F(Thinkers, NewLevelEmptiesEveryListAndRaisesTheEra)
{
	AddProbe(THINK_POLYOBJ, 0);
	AddProbe(THINK_DYNSLOPE, 1);
	uint32_t era = thinker_era;
	// The probes' memory is freed before the lists are reset, so the heads must not be followed
	// between these two calls.
	Z_FreeTags(ZT_LEVEL, ZT_PURGELEVEL - 1);
	P_InitThinkers();
	EXPECT_EQ(thinker_era, era + 1);
	for (int32_t list = 0; list < NUM_THINKERLISTS; list++)
		EXPECT_EQ(CountOnList(list), 0);
}

TEST(Freezing, TheCheatSparesPlayersTheLevelFreezeDoesNot)
{
	mobj_t player{}, ring{};
	player.type = MT_PLAYER;
	ring.type = MT_THOK;
	struct Case
	{
		int32_t cheat, level;
		uint16_t eflags;
		bool playerFrozen, ringFrozen;
	};
	// The last row has both switches off: hit-lag freezes the two objects through their own flags,
	// while the level does not count as frozen.
	for (Case c : {Case{0, 0, 0, false, false}, Case{1, 0, 0, false, true}, Case{0, 1, 0, true, true},
			 Case{0, 0, MFE_HITLAGPAUSE, true, true}})
	{
		P_SetFreezeCheat(c.cheat);
		P_SetFreezeLevel(c.level);
		player.eflags = ring.eflags = c.eflags;
		EXPECT_EQ(P_MobjIsFrozen(&player), c.playerFrozen) << c.cheat << c.level << c.eflags;
		EXPECT_EQ(P_MobjIsFrozen(&ring), c.ringFrozen) << c.cheat << c.level << c.eflags;
		EXPECT_EQ(P_LevelIsFrozen(), c.cheat || c.level);
	}
	// The switches are global and this test has no fixture to reset them, so it turns them off for
	// the tests that follow.
	P_SetFreezeCheat(0);
	P_SetFreezeLevel(0);
}

} // namespace

} // namespace unity_playsim_thinker_test
