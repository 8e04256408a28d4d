// Spawning and removing objects: the record's set-up from its row, heights,
// type presets, deferred spawn actions, the tracked lists, chains, the item
// respawn queue and challenge destructibles.
#include <gtest/gtest.h>

#include <vector>

#include "core/z_zone.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "mobj_fixture.h"
#include "objects/p_enemy.h"
#include "playsim/p_maputl.h"
#include "playsim/p_tick.h"
#include "render/r_fps.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "support/sound_device.h"
#include "support/engine_states.h"
#include "support/sim_units.h"

namespace unity_playsim_spawn_test
{

namespace
{

// Tests that need two rows with different flags take FREE + 1 as the second type.
constexpr mobjtype_t FREE = MT_FIRSTFREESLOT;
constexpr int32_t SPAWNSTATE = S_FIRSTFREESLOT;

// State actions are plain function pointers and can't capture a test's locals, so NoteActor
// records its calls here. The list outlives a test, which is why SetUp empties it.
std::vector<mobj_t *> acted;
void NoteActor(mobj_t *mo)
{
	acted.push_back(mo);
}
void RemoveActor(mobj_t *mo)
{
	P_RemoveMobj(mo);
}

class Spawn : public MobjTest
{
protected:
	void SetUp() override
	{
		MobjTest::SetUp();
		acted.clear();
		// The floor is at 16 rather than 0, so a spawn placed on the floor can be told from one
		// whose height was left at zero.
		LoadRooms({{.floor = 16, .ceiling = 128}});
	}
	// Takes a real height, ONFLOORZ or ONCEILINGZ. The result can be null, as when the spawn
	// action removes the new object, so a test that dereferences it relies on the spawn
	// succeeding.
	mobj_t *At(fixed16_t z, mobjtype_t type) { return SpawnIn(0, z, type); }
};

TEST_F(Spawn, RowFillsTheRecordAndHeightsPlaceIt)
{
	Type(FREE);
	Info(FREE).spawnhealth = 0;
	Info(FREE).reactiontime = 7;
	MakeState(SPAWNSTATE, 5, S_NULL);
	Info(FREE).spawnstate = SPAWNSTATE;

	mobj_t *floor = At(ONFLOORZ, FREE);
	ASSERT_NE(floor, nullptr);
	EXPECT_EQ(floor->z, 16 * U);
	EXPECT_TRUE(floor->eflags & MFE_ONGROUND);
	EXPECT_EQ(floor->health, 1) << "a row without health still spawns a live object";
	EXPECT_EQ(floor->reactiontime, 7);
	EXPECT_EQ(floor->lastlook, -1);
	EXPECT_EQ(floor->state, &states[SPAWNSTATE]);
	EXPECT_EQ(floor->tics, 5);
	EXPECT_EQ(floor->watertop, INT32_MAX);
	EXPECT_EQ(floor->floorz, 16 * U);
	EXPECT_EQ(floor->ceilingz, 128 * U);
	EXPECT_EQ(floor->scalespeed, U / 12);

	mobj_t *ceiling = At(ONCEILINGZ, FREE);
	// The ceiling is at 128 and the object is 32 high, so its z, which is its bottom, is 128 - 32
	// = 96.
	EXPECT_EQ(ceiling->z, 96 * U) << "the top touches the ceiling";
	EXPECT_TRUE(ceiling->eflags & MFE_ONGROUND);

	mobj_t *mid = At(40 * U, FREE);
	EXPECT_EQ(mid->z, 40 * U);
	EXPECT_FALSE(mid->eflags & MFE_ONGROUND);
}

TEST_F(Spawn, BadTypesAndStatesFromRowsAreRefused)
{
	std::string out = Output([] {
		EXPECT_EQ(P_SpawnMobj(0, 0, 0, -1), nullptr);
		EXPECT_EQ(P_SpawnMobj(0, 0, 0, NUMMOBJTYPES), nullptr);
	});
	EXPECT_NE(out.find("object type -1"), std::string::npos);

	// The MT_NULL spawn below is turned into an MT_RAY one, so that type needs a usable row first.
	Type(MT_RAY);
	mobj_t *ray = nullptr;
	out = Output([&] { ray = At(0, MT_NULL); });
	EXPECT_NE(out.find("Tried to spawn MT_NULL, using MT_RAY\n"), std::string::npos);
	ASSERT_NE(ray, nullptr);
	EXPECT_EQ(ray->type, MT_RAY);

	Type(FREE);
	// This index lies past the end of the states table. The spawn has to fall back to S_NULL
	// instead of reading there, and still return an object.
	Info(FREE).spawnstate = NUMSTATES + 5;
	mobj_t *odd = At(0, FREE);
	ASSERT_NE(odd, nullptr);
	EXPECT_EQ(odd->state, &states[S_NULL]);
}

TEST_F(Spawn, TypeScalesShadowsAndPresets)
{
	Type(MT_SPECIALSTAGEARCH);
	mobj_t *arch = At(0, MT_SPECIALSTAGEARCH);
	EXPECT_EQ(arch->scale, 5 * U);
	EXPECT_EQ(arch->destscale, 5 * U);
	// The row's radius of 16 times the scale of 5 gives 80.
	EXPECT_EQ(arch->radius, 80 * U) << "the box grows with the scale";
	EXPECT_EQ(P_GetMobjDefaultScale(arch), 5 * U);

	// The capsule grows in from a sixteenth and remembers its full size.
	Type(MT_ITEMCAPSULE);
	mobj_t *capsule = At(0, MT_ITEMCAPSULE);
	EXPECT_EQ(capsule->scale, U / 16);
	// destscale starts equal to scale, so the capsule has no pending growth yet; the full size is
	// kept apart in extravalue1.
	EXPECT_EQ(capsule->destscale, U / 16);
	EXPECT_EQ(capsule->extravalue1, U);
	EXPECT_EQ(capsule->threshold, 19);
	EXPECT_EQ(capsule->scalespeed, (U / 12) >> 1);
	EXPECT_EQ(capsule->shadowscale, U / 2);

	Type(MT_DROPTARGET);
	mobj_t *drop = At(0, MT_DROPTARGET);
	EXPECT_EQ(drop->shadowscale, 0x14000);
	EXPECT_EQ(drop->whiteshadow, 1);
	EXPECT_EQ(drop->colorized, 1);
	EXPECT_EQ(drop->color, 48) << "lime";
	EXPECT_EQ(drop->renderflags, 0x100u) << "full brightness";

	// Balloons take one of ketchup, sapphire, tangerine and jet.
	Type(MT_BALLOON);
	// Sixteen spawns sample the colour choice. Each must be one of the four, but the test doesn't
	// demand that all four turn up.
	for (int i = 0; i < 16; i++)
	{
		const uint16_t color = At(0, MT_BALLOON)->color;
		EXPECT_TRUE(color == 27 || color == 79 || color == 33 || color == 78) << color;
	}

	Type(FREE, MF_ENEMY);
	EXPECT_EQ(At(0, FREE)->shadowscale, U) << "enemies cast a shadow";
	Type(FREE + 1);
	EXPECT_EQ(At(0, FREE + 1)->shadowscale, 0);

	// A map ring counts toward the map's rings.
	Type(MT_RING);
	const int32_t rings = nummaprings;
	At(0, MT_RING);
	EXPECT_EQ(nummaprings, rings + 1);
}

TEST_F(Spawn, KarmaHitboxChainsItsFourWheels)
{
	Type(MT_PLAYER);
	Type(MT_KARMAHITBOX);
	Type(MT_KARMAWHEEL);
	mobj_t *box = At(0, MT_KARMAHITBOX);
	std::vector<mobj_t *> chain;
	for (mobj_t *mo = box->hnext; mo; mo = mo->hnext)
		chain.push_back(mo);
	ASSERT_EQ(chain.size(), 4u);
	const fixed16_t d = 16 * U;
	// Bit 0 of a wheel's number picks the sign of x and bit 1 the sign of y: wheel 2 has bit 0
	// clear and bit 1 set, so it sits at +16, -16.
	const fixed16_t expect[4][2] = {{d, d}, {-d, d}, {d, -d}, {-d, -d}};
	for (int i = 0; i < 4; i++)
	{
		EXPECT_EQ(chain[i]->lastlook, i);
		EXPECT_EQ(chain[i]->x - box->x, expect[i][0]);
		EXPECT_EQ(chain[i]->y - box->y, expect[i][1]);
		EXPECT_EQ(chain[i]->hprev, i ? chain[i - 1] : box);
	}
	// Removing the box takes the whole chain with it.
	P_RemoveMobj(box);
	// The wheels were copied into the vector before the removal because removing an object clears
	// its hnext, so the chain can't be walked any more.
	for (mobj_t *wheel : chain)
		EXPECT_TRUE(P_MobjWasRemoved(wheel));
}

TEST_F(Spawn, RowMassAsACountIsHeld)
{
	Type(MT_DAYTONAPINETREE);
	Type(MT_DAYTONAPINETREE_SIDE);
	// Walks the circular object list until it is back at the list head, which is a bare thinker
	// and no object. Sides from earlier trees stay in the level, so the counts below add up over
	// the whole test.
	const auto sides = [] {
		int n = 0;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
			n += reinterpret_cast<mobj_t *>(th)->type == MT_DAYTONAPINETREE_SIDE;
		return n;
	};
	Info(MT_DAYTONAPINETREE).mass = 4;
	At(0, MT_DAYTONAPINETREE);
	EXPECT_EQ(sides(), 4);

	Info(MT_DAYTONAPINETREE).mass = 0; // 360 / 0 would stop the program
	At(0, MT_DAYTONAPINETREE);
	EXPECT_EQ(sides(), 4);

	// The count is held to 1024 and reported. With the 4 sides of the first tree, and none from
	// the tree of mass 0, that makes 1028.
	Info(MT_DAYTONAPINETREE).mass = 5000;
	const std::string out = Output([&] { At(0, MT_DAYTONAPINETREE); });
	EXPECT_NE(out.find("mass of 5000"), std::string::npos);
	EXPECT_EQ(sides(), 4 + 1024);
}

TEST_F(Spawn, SpawnActionsRunAtOnceOrAfterLoading)
{
	Type(FREE, MF_RUNSPAWNFUNC);
	MakeState(SPAWNSTATE, 1, S_NULL, NoteActor);
	Info(FREE).spawnstate = SPAWNSTATE;
	mobj_t *now = At(0, FREE);
	EXPECT_EQ(acted, std::vector<mobj_t *>{now});

	acted.clear();
	// While this is set, a spawn queues its action for P_RunCachedActions. It must be cleared
	// again before the last check, where the action has to run inside the spawn itself.
	levelloading = true;
	mobj_t *kept = At(0, FREE);
	mobj_t *gone = At(0, FREE);
	EXPECT_TRUE(acted.empty()) << "deferred while the level loads";
	// Removed between queueing and running, so the queue holds an entry for an object that is
	// already gone when it is worked through.
	P_RemoveMobj(gone);
	levelloading = false;
	P_RunCachedActions();
	EXPECT_EQ(acted, std::vector<mobj_t *>{kept}) << "a removed object's action is skipped";
	acted.clear();
	P_RunCachedActions();
	EXPECT_TRUE(acted.empty()) << "each runs once";

	// An action that removes the object makes the spawn return none.
	MakeState(SPAWNSTATE, 1, S_NULL, RemoveActor);
	EXPECT_EQ(At(0, FREE), nullptr);
}

TEST_F(Spawn, TrackedTypesInSpawnOrderUntilRemoved)
{
	for (mobjtype_t type : {mobjtype_t{MT_SPB}, mobjtype_t{MT_WAYPOINT}, mobjtype_t{MT_EMERALD}})
		Type(type);
	Type(FREE);
	mobj_t *spb = At(0, MT_SPB);
	// An untracked type spawned between two tracked ones must leave no entry in the list.
	At(0, FREE);
	mobj_t *waypoint = At(0, MT_WAYPOINT);
	mobj_t *emerald = At(0, MT_EMERALD);
	const auto order = [] {
		std::vector<mobj_t *> out;
		for (mobj_t *mo = trackercap; mo; mo = mo->trackernext)
			out.push_back(mo);
		return out;
	};
	EXPECT_EQ(order(), (std::vector<mobj_t *>{spb, waypoint, emerald}));
	P_RemoveMobj(waypoint);
	EXPECT_EQ(order(), (std::vector<mobj_t *>{spb, emerald}));
	EXPECT_EQ(waypoint->thinker.references, 0) << "the list let go of it";
	P_RemoveMobj(spb);
	EXPECT_EQ(spbplace, 255);
	EXPECT_EQ(order(), (std::vector<mobj_t *>{emerald}));

	// The emerald is still tracked here, so this shows that the reset empties a list in use and
	// leaves no head pointing at an object of the old level.
	P_InitThinkers();
	EXPECT_EQ(trackercap, nullptr);
}

TEST_F(Spawn, RemovingTheMiddleOfAChainLinksItsNeighbours)
{
	Type(FREE);
	mobj_t *a = At(0, FREE), *b = At(0, FREE), *c = At(0, FREE);
	// P_SetTarget2 counts references. Once all five links are set, a is held twice (b's hprev and
	// target), b twice (a's hnext and c's hprev) and c once. Removing b drops its own three links
	// and joins a to c, leaving one reference on each neighbour.
	P_SetTarget2(&a->hnext, b);
	P_SetTarget2(&b->hprev, a);
	P_SetTarget2(&b->hnext, c);
	P_SetTarget2(&c->hprev, b);
	P_SetTarget2(&b->target, a);
	P_RemoveMobj(b);
	EXPECT_EQ(a->hnext, c);
	EXPECT_EQ(c->hprev, a);
	EXPECT_EQ(b->hnext, nullptr);
	EXPECT_EQ(b->hprev, nullptr);
	EXPECT_EQ(b->target, nullptr);
	EXPECT_EQ(b->health, 0);
	EXPECT_TRUE(b->flags & MF_NOBLOCKMAP);
	EXPECT_EQ(b->thinker.references, 0) << "the neighbours let go of it";
	EXPECT_EQ(a->thinker.references, 1) << "only c's hprev holds it now";
	EXPECT_EQ(c->thinker.references, 1) << "only a's hnext holds it now";
	P_RemoveMobj(b); // a second removal is harmless
}

TEST_F(Spawn, RemovalFreesStringsAndTheFloorSpriteSlope)
{
	Type(FREE);
	mobj_t *mo = At(0, FREE);
	// The strings come from the zone allocator because the removal frees them; a string literal
	// here would not be a block it could free.
	mo->stringargs[0] = static_cast<char *>(Z_Calloc(4, ZT_LEVEL, nullptr));
	mo->script_stringargs[1] = static_cast<char *>(Z_Calloc(4, ZT_LEVEL, nullptr));
	P_CreateFloorSpriteSlope(mo);
	ASSERT_NE(mo->floorspriteslope, nullptr);
	EXPECT_EQ(mo->floorspriteslope->normal.z, U);
	P_RemoveMobj(mo);
	EXPECT_EQ(mo->stringargs[0], nullptr);
	EXPECT_EQ(mo->script_stringargs[1], nullptr);
	EXPECT_EQ(mo->floorspriteslope, nullptr);
}

TEST_F(Spawn, UnthinkingObjectsGoStraightToTheCacheOnceFree)
{
	Type(FREE, MF_NOTHINK);
	mobj_t *loose = At(0, FREE);
	// An object that doesn't think isn't linked into the thinker list, so its next pointer stays
	// null and its removal needs no later tic to unlink it.
	EXPECT_EQ(loose->thinker.next, nullptr);
	P_RemoveMobj(loose);
	EXPECT_EQ(mobjcache, loose);
	EXPECT_TRUE(P_MobjWasRemoved(loose)) << "a cached record never reads as alive";
	// The same address is now a different live object. A pointer kept without a counted reference
	// would silently refer to the new one.
	EXPECT_EQ(At(0, FREE), loose) << "the next spawn takes the cached record";

	// One still referenced waits on the object list until it is let go.
	Type(FREE + 1);
	mobj_t *holder = At(0, FREE + 1);
	mobj_t *held = At(0, FREE);
	P_SetTarget2(&holder->target, held);
	P_RemoveMobj(held);
	// Removal links the held object into the list with P_RemoveThinkerDelayed as its function, so
	// its record isn't reused while holder's target still points at it.
	EXPECT_NE(held->thinker.next, nullptr);
	EXPECT_EQ(held->thinker.references, 1);
	EXPECT_EQ(held->thinker.function, P_RemoveThinkerDelayed);
}

class Respawn : public Spawn
{
protected:
	mobj_t *MapRing(mapthing_t *mt)
	{
		mobj_t *ring = At(0, MT_RING);
		// Removal queues a ring by this map thing. The queue stores the pointer itself, so the
		// thing must outlive the queue entries that a test reads.
		ring->spawnpoint = mt;
		return ring;
	}
};

TEST_F(Respawn, MapRingsQueueOnceScriptRingsNever)
{
	Type(MT_RING);
	mapthing_t thing{};
	yrvo::test::AtLevelTime(77);
	P_RemoveMobj(MapRing(&thing));
	EXPECT_EQ(iquehead, 1);
	EXPECT_EQ(itemrespawnque[0], &thing);
	EXPECT_EQ(itemrespawntime[0], 77u);

	P_RemoveMobj(At(0, MT_RING)); // spawned by a script: no map thing
	mobj_t *kept = MapRing(&thing);
	kept->flags2 |= MF2_DONTRESPAWN;
	P_RemoveMobj(kept);
	EXPECT_EQ(iquehead, 1);
}

TEST_F(Respawn, TheQueueDropsItsOldestWhenFull)
{
	Type(MT_RING);
	// Sized once up front, as the queue keeps the elements' addresses and a growing vector would
	// move them.
	std::vector<mapthing_t> things(ITEMQUESIZE + 1);
	for (int32_t i = 0; i < ITEMQUESIZE - 1; i++)
		P_RemoveMobj(MapRing(&things[i]));
	// 1,023 entries fill slots 0 to 1022, leaving the head at 1023 and the tail at 0. The next
	// goes into slot 1023 and the head wraps to 0. Equal head and tail would read as an empty
	// queue, so the tail moves on to 1.
	EXPECT_EQ(iquetail, 0);
	P_RemoveMobj(MapRing(&things[ITEMQUESIZE - 1]));
	EXPECT_EQ(iquehead, 0);
	EXPECT_EQ(iquetail, 1) << "the 1,024th entry drops the oldest";
	P_RemoveMobj(MapRing(&things[ITEMQUESIZE]));
	EXPECT_EQ(iquehead, 1);
	EXPECT_EQ(iquetail, 2);
	EXPECT_EQ(itemrespawnque[0], &things[ITEMQUESIZE]);

	P_InitThinkers();
	EXPECT_EQ(iquehead, 0);
	EXPECT_EQ(iquetail, 0);
}

TEST_F(Respawn, TheLastDestructibleMeetsTheGoalOnce)
{
	Type(FREE);
	Type(FREE + 1);
	P_AllocMapHeader(0);
	mapheaderinfo[0]->challengedestructibles[0] = FREE;
	mapheaderinfo[0]->challengedestructiblecount = 1;
	yrvo::test::UseGameMap(1);
	// Set by hand to 2, so that the first counted removal leaves one to go and the second meets
	// the goal.
	numchallengedestructibles = 2;
	mapthing_t thing{};
	const auto removeFromMap = [&](mobjtype_t type) {
		mobj_t *mo = At(0, type);
		mo->spawnpoint = &thing;
		P_RemoveMobj(mo);
	};
	M_NewGameDataStruct();
	removeFromMap(FREE + 1);
	EXPECT_EQ(numchallengedestructibles, 2) << "not a counted type";
	removeFromMap(FREE);
	EXPECT_EQ(numchallengedestructibles, 1);
	removeFromMap(FREE);
	// Reaching zero stores 0xFFFF as a mark that the goal was met. A further removal must leave
	// the mark alone instead of counting it down to 0xFFFE.
	EXPECT_EQ(numchallengedestructibles, 0xFFFF);
	EXPECT_TRUE(gamedata->recheckall);
	removeFromMap(FREE);
	EXPECT_EQ(numchallengedestructibles, 0xFFFF) << "later removals change nothing";
}

TEST_F(Spawn, ExplodingAMissileOnlyOnce)
{
	yrvo::test::ListenAt(0, 0, 0); // the sounds are heard
	Type(FREE, MF_MISSILE);
	Info(FREE).deathsound = 42;
	MakeState(SPAWNSTATE, 9, S_NULL);
	Info(FREE).deathstate = SPAWNSTATE;
	mobj_t *missile = At(0, FREE);
	missile->momx = missile->momz = 5 * U;
	P_ExplodeMissile(missile);
	EXPECT_EQ(missile->momx, 0);
	EXPECT_EQ(missile->momz, 0);
	// The mask checks three flags at once: the missile flag must be gone and the other two set.
	EXPECT_EQ(missile->flags & (MF_MISSILE | MF_NOGRAVITY | MF_NOCLIPTHING), MF_NOGRAVITY | MF_NOCLIPTHING);
	EXPECT_EQ(missile->state, &states[SPAWNSTATE]);
	EXPECT_EQ(yrvo::test::SoundStartRecord().size(), 1u);
	P_ExplodeMissile(missile);
	EXPECT_EQ(yrvo::test::SoundStartRecord().size(), 1u) << "already exploded";
}

TEST_F(Spawn, FromMobjTakesScaleFlipAndOffsets)
{
	Type(FREE);
	Type(FREE + 1);
	mobj_t *source = At(40 * U, FREE);
	P_InstaScale(source, 2 * U);
	source->hitlag = 3;
	// Offsets are multiplied by the source's scale of 2: 8 across becomes 16, and 10 up becomes
	// 20, so z is 40 + 20 = 60.
	mobj_t *child = P_SpawnMobjFromMobj(source, 8 * U, 0, 10 * U, FREE + 1);
	EXPECT_EQ(child->x, source->x + 16 * U);
	EXPECT_EQ(child->z, 60 * U);
	EXPECT_EQ(child->scale, 2 * U);
	EXPECT_EQ(child->destscale, 2 * U);
	EXPECT_EQ(child->hitlag, 3);

	// Flipped, the offset is measured down from the source's top to the child's top.
	source->eflags |= MFE_VERTICALFLIP;
	// The unscaled variant takes the 10 as it is. The source's top is at 40 + 64 = 104, so the
	// child's top belongs at 94.
	mobj_t *hanging = P_SpawnMobjFromMobjUnscaled(source, 0, 0, 10 * U, FREE + 1);
	EXPECT_EQ(hanging->z + hanging->height, source->z + source->height - 10 * U);
	EXPECT_TRUE(hanging->eflags & MFE_VERTICALFLIP);
	EXPECT_TRUE(hanging->flags2 & MF2_OBJECTFLIP);
}

TEST_F(Spawn, ReappearingCountsDownAndAsksThePuntReference)
{
	Type(FREE);
	mobj_t *item = At(0, FREE), *owner = At(0, FREE);
	yrvo::test::AtLevelTime(100);
	// reappear holds a level time, not a countdown: 130 at time 100 leaves 30 tics. A time already
	// past gives 0 rather than a wrapped unsigned difference.
	item->reappear = 130;
	EXPECT_EQ(P_MobjIsReappearing(item), 30u);
	item->reappear = 90;
	EXPECT_EQ(P_MobjIsReappearing(item), 0u);
	owner->reappear = 105;
	// With a punt reference set, the owner's time decides: 105 - 100 = 5, although the item's own
	// 90 has passed.
	P_SetTarget2(&item->punt_ref, owner);
	EXPECT_EQ(P_MobjIsReappearing(item), 5u);
}

} // namespace

TEST_F(Spawn, RemovedObjectsLeaveTheInterpolationListAndTheRestKeepUpdating)
{
	Type(FREE);
	std::vector<mobj_t *> objects;
	for (int i = 0; i < 5; i++)
		objects.push_back(At(ONFLOORZ, FREE));
	// Removing the first, then the one that took its entry, then the last.
	for (int gone : {0, 4, 2})
	{
		// The last entry moves into a removed one's slot. From 0 1 2 3 4, removing 0 leaves 4 1 2
		// 3, removing 4 leaves 3 1 2, and 2 is then the last. A moved object that kept its old
		// slot number would break a later removal.
		P_RemoveMobj(objects[gone]);
		objects[gone] = nullptr;
		// Moving each survivor puts its x one unit ahead of old_x. The update catches up just the
		// listed objects, so one that was dropped by mistake shows up as a mismatch.
		for (mobj_t *mo : objects)
			if (mo)
				mo->x += U;
		R_UpdateMobjInterpolators();
		for (mobj_t *mo : objects)
			if (mo)
			{
				EXPECT_EQ(mo->old_x, mo->x) << "removing object " << gone << " lost another's entry";
			}
	}
}

} // namespace unity_playsim_spawn_test
