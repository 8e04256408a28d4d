// Thefts, a duel bomb and a wreck as events of scripted races on the looping fixture track. A kart uses a Vedevar
// just ahead of another, whose drive carries it through the ghost's still small ring: the ghost takes its item,
// flies to its owner and hands the item over, or queues above a leading owner (never more than 16 ghosts) until the
// owner drops back. In a duel a bomb placed by the map rolls against the karts, reversed by its map argument and by
// every wall; a kart flashing after damage passes through it and the next is tumbled. A kart destroyed in the race
// leaves a wreck that is blown apart once; its parts land and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "kart/k_zuda.h"
#include "kart/k_zuda_round.h"
#include "net/d_clisrv.h"
#include "objects/k_objects.h"
#include "objects/track_race_fixture.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

namespace unity_objects_k_obj_track_race_steal_test
{

using yrvo::test::Scoped;
using yrvo::test::TrackRace;

// The ghost's modes (extravalue1).
enum : int32_t
{
	PATROL = 0,
	RETURNING = 1,
	QUEUED = 2,
	HANDING_OVER = 3
};

class StealRace : public TrackRace
{
protected:
	void SetUp() override
	{
		TrackRace::SetUp();
		leveltime = starttime + 1; // the race is on
	}
	// The owner, 70 units ahead of the victim, holds a Vedevar; the victim holds two bananas.
	void Karts(int32_t ownerx, int32_t thirdx)
	{
		owner = AddPlayer(0, ownerx, 64);
		victim = AddPlayer(1, ownerx - 70, 64);
		third = AddPlayer(2, thirdx, 64);
		karts = {owner, victim, third};
		owner->itemtype = KITEM_VEDEVAR;
		owner->itemamount = 1;
		victim->itemtype = KITEM_BANANA;
		victim->itemamount = 2;
	}
	static ticcmd_t Drive(bool use) { return Command(BT_ACCELERATE | (use ? BT_ATTACK : 0), 0); }
	// The ghosts queued above a player, first to last.
	static std::vector<mobj_t *> Queue(const player_t *player)
	{
		std::vector<mobj_t *> queue;
		for (mobj_t *g = player->hovervedevar; !P_MobjWasRemoved(g) && queue.size() <= 32; g = g->tracer)
			queue.push_back(g);
		return queue;
	}
	// The live ghost that robbed the victim, or none.
	mobj_t *Thief() const
	{
		for (mobj_t *ghost : OfType(MT_VEDEVAR))
			if (ghost->hnext == victim->mo)
				return ghost;
		return nullptr;
	}
	player_t *owner = nullptr, *victim = nullptr, *third = nullptr;
};

// Behind the leader, the owner is free to take an item: the ghost that robbed the kart behind hands its bananas over
// through the award orbit and goes.
TEST_F(StealRace, AVedevarRobsTheKartBehindAndTheOwnerGetsTheItem)
{
	Karts(400, 3000);
	bool patrolled = false, seenbyownerOnly = false, stolen = false, handed = false;
	Race(
		700, [&](player_t *kart, int tic) { return Drive(kart == owner && tic == 4); },
		[&](int) {
			for (mobj_t *ghost : OfType(MT_VEDEVAR))
			{
				if (ghost->extravalue1 == PATROL && !P_MobjWasRemoved(ghost->target) &&
					ghost->target->target == owner->mo)
				{
					patrolled = true;
					seenbyownerOnly = !(ghost->renderflags & K_GetPlayerDontDrawFlag(owner)) &&
						(ghost->renderflags & ZUDA_DONTDRAW & ~K_GetPlayerDontDrawFlag(owner));
				}
				handed = handed || ghost->extravalue1 == HANDING_OVER;
			}
			if (!stolen && Thief())
			{
				stolen = true;
				EXPECT_EQ(victim->itemamount, 0) << "the victim's bananas are gone";
				EXPECT_EQ(victim->vedevartimer, 490) << "not in first place: it turns invisible";
				EXPECT_GT(victim->stealingtimer, 0);
				EXPECT_EQ(Thief()->target, owner->mo) << "the ghost flies to its owner";
				EXPECT_TRUE(OfType(MT_VEDEVAR_CENTER).empty()) << "the centre goes with the theft";
			}
			return stolen && owner->itemtype == KITEM_BANANA && OfType(MT_VEDEVAR).empty();
		});
	EXPECT_TRUE(patrolled) << "the item button sent the ghost circling a centre";
	EXPECT_TRUE(seenbyownerOnly) << "only its user sees the patrolling ghost";
	EXPECT_TRUE(stolen) << "the kart behind drove into the ghost";
	EXPECT_TRUE(handed) << "the owner, second, was handed the item at once";
	EXPECT_EQ(owner->itemtype, KITEM_BANANA);
	EXPECT_EQ(owner->itemamount, 2) << "the stolen amount";
	EXPECT_TRUE(OfType(MT_VEDEVAR).empty()) << "the ghost left with its award";
}

// The owner leads: ghosts queue above it. Sixteen are already on their way home; the race's own theft makes the
// seventeenth, which finds the queue full and keeps circling in. Once the owner drops back the first hands over, the
// others move up and the seventeenth takes the last place.
TEST_F(StealRace, GhostsQueueAboveALeaderNeverPastSixteenAndMoveUpWhenItDropsBack)
{
	Karts(400, 100);
	std::vector<mobj_t *> homing;
	for (int32_t i = 0; i < 16; i++)
	{
		mobj_t *ghost = P_SpawnMobj(owner->mo->x, owner->mo->y, owner->mo->z, MT_VEDEVAR);
		ghost->extravalue1 = RETURNING;
		P_SetTarget2(&ghost->target, owner->mo);
		homing.push_back(ghost);
	}
	constexpr int kDropBack = 150; // the owner lets the others by from here
	size_t longest = 0;
	bool fullwhilereturning = false, handedwhileleading = false, droppedback = false;
	mobj_t *first = nullptr; // the queue's first ghost while the owner led
	Race(
		700,
		[&](player_t *kart, int tic) {
			if (kart == owner && tic >= kDropBack)
				return Command(BT_BRAKE, 0);
			return Drive(kart == owner && tic == 4);
		},
		[&](int tic) {
			const std::vector<mobj_t *> queue = Queue(owner);
			longest = std::max(longest, queue.size());
			const mobj_t *thief = Thief();
			if (thief && thief->extravalue1 == RETURNING && queue.size() == 16)
			{
				fullwhilereturning = true;
				first = queue.front();
			}
			for (mobj_t *ghost : OfType(MT_VEDEVAR))
				if (ghost->extravalue1 == HANDING_OVER && owner->position == 1 && tic < kDropBack)
					handedwhileleading = true;
			droppedback = droppedback || owner->position > 1;
			return thief && thief->extravalue1 == QUEUED;
		});
	EXPECT_EQ(longest, 16u) << "a queue never grows past 16";
	EXPECT_TRUE(fullwhilereturning) << "the seventeenth waited while the queue was full";
	EXPECT_FALSE(handedwhileleading) << "a leader never receives the item";
	EXPECT_TRUE(droppedback);
	const std::vector<mobj_t *> queue = Queue(owner);
	ASSERT_EQ(queue.size(), 16u);
	EXPECT_EQ(queue.back(), Thief()) << "the theft joined at the end";
	EXPECT_EQ(std::count(homing.begin(), homing.end(), queue.front()), 1) << "one of the first sixteen leads";
	EXPECT_TRUE(std::find(queue.begin(), queue.end(), first) == queue.end()) << "the first was handed over";
	for (size_t i = 0; i < queue.size(); i++)
		EXPECT_EQ(queue[i]->reactiontime, static_cast<int32_t>(i + 1)) << "moved up one place: " << i;
}

// A leader's queue whose first ghost is removed, or whose owner leaves the game, drops the reference: the queue
// moves on to the next ghost, and ghosts without an owner keep no pointer to the kart that left.
TEST_F(StealRace, AQueueDropsARemovedGhostAndAnOwnerThatLeft)
{
	Karts(400, 100);
	for (int32_t i = 0; i < 3; i++)
	{
		mobj_t *ghost = P_SpawnMobj(owner->mo->x, owner->mo->y, owner->mo->z, MT_VEDEVAR);
		ghost->extravalue1 = RETURNING;
		P_SetTarget2(&ghost->target, owner->mo);
	}
	const auto drive = [&](player_t *, int) { return Drive(false); };
	Race(100, drive, [&](int) { return Queue(owner).size() == 3; });
	std::vector<mobj_t *> queue = Queue(owner);
	ASSERT_EQ(queue.size(), 3u);
	P_RemoveMobj(queue[0]);
	Race(2, drive, [](int) { return false; });
	const std::vector<mobj_t *> after = Queue(owner);
	ASSERT_EQ(after.size(), 2u) << "the next ghost leads the queue";
	EXPECT_EQ(after[0], queue[1]);
	EXPECT_EQ(after[0]->reactiontime, 1);
	EXPECT_EQ(after[1]->reactiontime, 2);

	const int32_t references = after[0]->thinker.references;
	{
		const Scoped<gamestate_t> inlevel(gamestate, GS_LEVEL); // the kart goes with its slot
		CL_RemovePlayer(0, 0);
	}
	karts = {victim, third};
	EXPECT_EQ(after[0]->thinker.references, references - 1) << "the slot's queue let go of its first ghost";
	Race(2, drive, [](int) { return false; });
	for (mobj_t *ghost : OfType(MT_VEDEVAR))
		EXPECT_EQ(ghost->target, nullptr) << "a ghost keeps no pointer to the kart that left";
}

// A centre the map places (first argument 1: in every race) has no owner: the kart that drives into its ghost is
// robbed, and the ghost takes the item to the best-placed other kart, the leader, above whom it queues.
TEST_F(StealRace, AMapsVedevarCentreRobsAKartForTheLeader)
{
	Karts(400, 1500);
	owner->itemtype = KITEM_NONE;
	owner->itemamount = 0;
	mapthing_t thing{};
	thing.type = static_cast<uint16_t>(mobjinfo[MT_VEDEVAR_CENTER].doomednum);
	thing.x = 370;
	thing.y = 64;
	thing.scale = FRACUNIT;
	thing.args[0] = 1;
	ASSERT_EQ(thing.type, 2055);
	mobj_t *centre = P_SpawnMapThing(&thing);
	ASSERT_NE(centre, nullptr);
	ASSERT_EQ(OfType(MT_VEDEVAR).size(), 1u) << "the map's centre has its ghost";
	EXPECT_EQ(centre->target, nullptr) << "and no owner";
	Race(
		400,
		[&](player_t *kart, int tic) {
			// The leader waits, then sets off: a ghost flies home at no more than half a leader's top speed.
			return kart == third && tic < 40 ? Command(0, 0) : Drive(false);
		},
		[&](int) { return Thief() && Thief()->extravalue1 == QUEUED; });
	ASSERT_NE(Thief(), nullptr) << "the kart behind drove into the ghost";
	EXPECT_EQ(victim->itemamount, 0);
	EXPECT_EQ(Thief()->target, third->mo) << "the leader is the best-placed other kart";
	EXPECT_EQ(Thief()->extravalue1, QUEUED) << "a leader's item waits above it";
	EXPECT_EQ(third->hovervedevar, Thief());
}

class DuelRace : public TrackRace
{
protected:
	void SetUp() override
	{
		TrackRace::SetUp();
		leveltime = starttime + 1;
	}
	static mapthing_t Bomb(int16_t x, int16_t angle, int32_t reversed)
	{
		mapthing_t thing{};
		thing.type = static_cast<uint16_t>(mobjinfo[MT_DUELBOMB].doomednum);
		thing.x = x;
		thing.y = 64;
		thing.angle = angle;
		thing.scale = FRACUNIT;
		thing.args[1] = reversed;
		return thing;
	}
};

// Two karts: the duel brings out the map's bombs. One faces south and, reversed by its argument, rolls west down the
// karts' line; the front kart, flashing after a hit, passes through it and the kart behind is tumbled as it blows
// up. The other rolls across the track and turns at every wall.
TEST_F(DuelRace, ADuelBombReversedRollsIntoTheKartsAndTurnsAtEveryWall)
{
	player_t *front = AddPlayer(0, 300, 64), *back = AddPlayer(1, 150, 64);
	karts = {front, back};
	mapthing_t things[] = {Bomb(2200, 270, 1), Bomb(40, 0, 0)};
	const Scoped<mapthing_t *> mapped(mapthings, things);
	const Scoped<size_t> count(nummapthings, 2);
	const Scoped<bool> duel(inDuel, true);
	K_SpawnDuelItems();
	mobj_t *roller = things[0].mobj, *crosser = things[1].mobj;
	ASSERT_NE(roller, nullptr);
	ASSERT_NE(crosser, nullptr);
	EXPECT_LT(roller->momx, 0) << "reversed: it rolls west, against the karts";
	mobj_t *held = nullptr;
	P_SetTarget2(&held, roller); // keeps the pointer readable once it blows up
	int turns = 0, bumps = 0;
	fixed16_t lastmomy = crosser->momy;
	bool frontpassed = false;
	Race(
		200,
		[&](player_t *kart, int) {
			if (kart == front && kart->mo->x < roller->x + roller->radius)
				kart->flashing = std::max<uint16_t>(kart->flashing, 10); // as after a hit, until it is by
			return Command(BT_ACCELERATE, 0);
		},
		[&](int) {
			if ((crosser->momy > 0) != (lastmomy > 0))
				turns++;
			lastmomy = crosser->momy;
			bumps = std::max(bumps, static_cast<int>(OfType(MT_BUMP).size()));
			frontpassed = frontpassed || (roller->health > 0 && front->mo->x > roller->x + roller->radius);
			return roller->health <= 0 && turns >= 3;
		});
	EXPECT_TRUE(frontpassed) << "the flashing kart passed through";
	EXPECT_EQ(front->tumblebounces, 0);
	EXPECT_LE(roller->health, 0) << "it blew up on the kart behind";
	EXPECT_GT(back->tumblebounces, 0) << "and tumbled it";
	EXPECT_GE(turns, 3) << "the other bomb turned at every wall";
	EXPECT_GT(bumps, 0) << "each wall leaves a bump";
	P_SetTarget2(&held, static_cast<mobj_t *>(nullptr));
}

// A map's duel bomb whose turning argument is neither 0 nor 1 rolls as by default, with one warning.
TEST_F(DuelRace, ADuelBombWithABadTurningArgumentRollsAsByDefaultWithOneWarning)
{
	struct Case
	{
		int32_t arg;
		bool west, warned;
	};
	const Scoped<bool> duel(inDuel, true);
	for (const Case c : {Case{0, false, false}, Case{1, true, false}, Case{7, false, true}, Case{-1, false, true}})
	{
		mapthing_t thing = Bomb(1400, 270, c.arg);
		testing::internal::CaptureStderr();
		mobj_t *bomb = P_SpawnMapThing(&thing);
		const std::string said = testing::internal::GetCapturedStderr();
		ASSERT_NE(bomb, nullptr) << c.arg;
		EXPECT_EQ(bomb->momx < 0, c.west) << c.arg;
		size_t warnings = 0;
		for (size_t at = said.find("Duel bomb at"); at != std::string::npos; at = said.find("Duel bomb at", at + 1))
			warnings++;
		EXPECT_EQ(warnings, c.warned ? 1u : 0u) << c.arg << ": " << said;
	}
}

// A kart destroyed in the race leaves a wreck; once it settles it is blown apart into 36 parts, which land (their
// fuse starts on the first landing, the heavy ones take hit-lag) and go. The kart behind drives into the wreck when
// it is solid again: it is not blown apart a second time.
TEST_F(TrackRace, ADestroyedKartsWreckIsBlownApartOnceAndItsPartsLandAndGo)
{
	player_t *wrecked = AddPlayer(0, 1200, 64), *behind = AddPlayer(1, 100, 64), *leader = AddPlayer(2, 3000, 64);
	karts = {wrecked, behind, leader};
	leveltime = starttime + 1;
	std::set<mobj_t *> parts, landed, lagged;
	bool reached = false;
	mobj_t *wreck = nullptr; // held, so that it stays readable
	Race(
		500, [&](player_t *kart, int) { return Command(kart == wrecked ? 0 : BT_ACCELERATE, 0); },
		[&](int tic) {
			if (tic == 2)
			{
				// A hit as the level's thinkers deal one.
				P_MapStart();
				P_DamageMobj(wrecked->mo, nullptr, nullptr, 1, DMG_INSTAKILL);
				P_MapEnd();
			}
			if (!wreck && !OfType(MT_ZUDA_LEFTOVER).empty())
				P_SetTarget2(&wreck, OfType(MT_ZUDA_LEFTOVER).front());
			for (mobj_t *part : OfType(MT_ZUDA_PARTICLE))
			{
				if (part->state == &states[S_BRAKEDRIFT]) // the burning wreck's sparks
					continue;
				parts.insert(part);
				if (part->extravalue1 > 0 && part->fuse > 0)
					landed.insert(part);
				if (part->hitlag > 0)
					lagged.insert(part);
			}
			reached = reached ||
				(wreck && !(wreck->flags & MF_NOCLIPTHING) && behind->mo->x + 2 * behind->mo->radius > wreck->x);
			return reached && tic > 150 && parts.size() == 36 && OfType(MT_ZUDA_PARTICLE).empty();
		});
	ASSERT_NE(wreck, nullptr) << "the destroyed kart left a wreck";
	EXPECT_EQ(wreck->target, wrecked->mo);
	EXPECT_EQ(parts.size(), 36u) << "blown apart once";
	EXPECT_EQ(landed.size(), 36u) << "every part landed and started its fuse";
	EXPECT_EQ(lagged.size(), 6u + 4u + 2u + 1u) << "bolts, panels, wheel bays and the corner squash on landing";
	EXPECT_TRUE(reached) << "the kart behind reached the wreck";
	EXPECT_TRUE(OfType(MT_ZUDA_PARTICLE).empty()) << "the parts went";
	P_SetTarget2(&wreck, static_cast<mobj_t *>(nullptr));
}

} // namespace unity_objects_k_obj_track_race_steal_test
