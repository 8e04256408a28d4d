// The follower audience picks a follower from its thing's names (warning about
// the unknown ones, gone when none is known) or the map header's list, in a
// named or random colour, then bobs or hops and turns to watch the nearest
// player; the servant hand pops in over a kart whose player needs it, jabs,
// and pops out when it is no longer needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

#include "info/info_colors.h"
#include "info/info_followers.h"
#include "kart/k_color.h"
#include "kart/k_follower.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "render/r_draw.h"
#include "render/r_things.h"
#include "support/test_world.h"

namespace unity_objects_k_obj_audience_test
{

class Audience : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		leveltime = 10;
		K_ResetFollowers();
		Follower("Bobber", S_STAY, S_OTHER, 10 * U);
		Follower("Hopper", S_STAY, S_OTHER, 0);
	}
	void TearDown() override
	{
		K_ResetFollowers();
		BehaviourTest::TearDown();
	}
	static void Follower(const char *name, int32_t idle, int32_t follow, fixed16_t bobamp)
	{
		followerdef_t &def = followers[numfollowers++];
		def = {};
		std::strncpy(def.name, name, sizeof def.name - 1);
		def.scale = FRACUNIT;
		def.bobamp = bobamp;
		def.bobspeed = 70;
		def.defaultcolor = 5;
		def.idlestate = idle;
		def.followstate = follow;
	}
	mapthing_t &Thing(const char *names, const char *colors = nullptr)
	{
		texts_.emplace_back(names ? names : "");
		texts_.emplace_back(colors ? colors : "");
		mapthing_t &thing = things_.emplace_back();
		thing.stringargs[0] = texts_[texts_.size() - 2].data();
		thing.stringargs[1] = colors ? texts_.back().data() : nullptr;
		return thing;
	}
	mobj_t *Figure(const mapthing_t &thing, std::string *log = nullptr, uint32_t flags2 = 0)
	{
		mobj_t *figure = InMap([&] { return P_SpawnMobj(256 * U, 64 * U, 0, MT_RANDOMAUDIENCE); });
		figure->flags2 |= flags2;
		const std::string said = yrvo::test::Captured([&] { InMap([&] { Obj_AudienceInit(figure, &thing, -1); }); });
		if (log)
			*log = said;
		return figure;
	}

	std::deque<mapthing_t> things_;
	std::deque<std::string> texts_;
};

static int Count(const std::string &text, const std::string &what)
{
	int n = 0;
	for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
		n++;
	return n;
}

// Names pick among the followers they name, an underscore standing for a blank; unknown names warn one by one, and a
// thing naming no known follower warns once more and goes.
TEST_F(Audience, AFigurePicksAmongTheFollowersItsThingNames)
{
	std::string log;
	mobj_t *none = Figure(Thing("Nobody,No_one"), &log);
	EXPECT_TRUE(P_MobjWasRemoved(none));
	EXPECT_EQ(Count(log, "is invalid!"), 2) << log;
	EXPECT_NE(log.find("Follower \"No one\" is invalid!"), std::string::npos) << log;
	EXPECT_EQ(Count(log, "Follower audience has no valid followers to pick from!"), 1) << log;

	mobj_t *hopper = Figure(Thing("Nobody Hopper"), &log);
	ASSERT_FALSE(P_MobjWasRemoved(hopper));
	EXPECT_EQ(Count(log, "is invalid!"), 1) << log;
	EXPECT_EQ(hopper->movefactor, 8 * mapobjectscale) << "a ground follower hops 8 units";
	EXPECT_EQ(hopper->cvmem, S_OTHER) << "in its hopping state";
	EXPECT_EQ(hopper->lastlook, 16);
	EXPECT_EQ(hopper->scale, 3 * FRACUNIT);

	mobj_t *still = Figure(Thing("Hopper"), nullptr, MF2_BOSSNOTRAP);
	EXPECT_EQ(still->movefactor, 0) << "told never to hop";
	EXPECT_EQ(still->cvmem, S_STAY);
}

// A colour list gives one of its colours; "Random" in any case gives a random normal colour; a name that is no colour
// warns and falls back to the follower's own.
TEST_F(Audience, AFigureTakesAColourFromItsList)
{
	struct row
	{
		const char *colors;
		int warnings;
		bool own, anynormal;
	};
	const row rows[] = {{"Cinnamon", 0, false, false}, {"rAnDoM", 0, false, true}, {"Notacolor", 1, true, false}};
	for (const row &r : rows)
	{
		std::string log;
		mobj_t *figure = Figure(Thing("Hopper", r.colors), &log);
		ASSERT_FALSE(P_MobjWasRemoved(figure)) << r.colors;
		EXPECT_EQ(Count(log, "Follower color"), r.warnings) << r.colors << ": " << log;
		if (r.own)
			EXPECT_EQ(figure->color, 5) << r.colors;
		else if (r.anynormal)
		{
			EXPECT_GE(figure->color, 1) << r.colors;
			EXPECT_LT(figure->color, numskincolors) << r.colors;
		}
		else
			EXPECT_EQ(figure->color, R_GetColorByName(r.colors)) << r.colors;
	}
}

// A watching figure turns toward the nearest player, at most a fifth of the way a tic when far off; a floating one
// bobs by its sprite offset, a standing one hops off its floor.
TEST_F(Audience, AFigureWatchesTheNearestPlayerAndHops)
{
	AddPlayer(0, 420, 64);
	AddPlayer(1, 100, 64);
	mobj_t *figure = Figure(Thing("Hopper"));
	figure->angle = 0;
	figure->threshold = 0;
	InMap([&] { Obj_AudienceThink(figure, true, false); });
	EXPECT_EQ(figure->lastlook, 1) << "the nearer player";
	EXPECT_EQ(std::min(figure->angle, 0u - figure->angle), ANGLE_180 / 5) << "a fifth of the way round";
	EXPECT_EQ(figure->momz, 8 * mapobjectscale) << "hopped";

	// The object thinker hands a placed figure to its tic: it hops once its start delay is over.
	mobj_t *placed = Figure(Thing("Hopper"));
	bool hopped = false;
	for (int tic = 0; tic < 8 && !hopped; tic++)
	{
		InMap([&] { P_MobjThinker(&placed->thinker); });
		hopped = placed->z > placed->floorz || placed->momz > 0;
	}
	EXPECT_TRUE(hopped);

	mobj_t *floater = Figure(Thing("Bobber"));
	floater->flags |= MF_NOGRAVITY;
	floater->threshold = 0;
	leveltime = 100;
	InMap([&] { Obj_AudienceThink(floater, false, false); });
	EXPECT_NE(floater->sprzoff, 0);
	EXPECT_EQ(floater->momz, 0);
	floater->fuse = 10;
	const uint32_t before = floater->renderflags;
	InMap([&] { Obj_AudienceThink(floater, false, false); });
	EXPECT_EQ(floater->renderflags ^ before, RF_DONTDRAW) << "blinking out";
}

// After 35 tics of asking the hand pops in over the kart and points where it was told, drawn only in that player's
// view; once no longer asked for it jabs to the end of its cycle and pops out.
TEST_F(Audience, TheServantHandPointsForAsLongAsItIsNeeded)
{
	player_t *kart = AddPlayer(0, 100, 64);
	for (int tic = 0; tic < 35; tic++)
	{
		InMap([&] { Obj_PointPlayersToXY(100 * U, 300 * U); });
		InMap([&] { Obj_ServantHandSpawning(kart); });
		EXPECT_EQ(OfType(MT_SERVANTHAND).empty(), tic < 34) << tic;
	}
	ASSERT_EQ(OfType(MT_SERVANTHAND).size(), 1u);
	mobj_t *hand = OfType(MT_SERVANTHAND)[0];
	EXPECT_EQ(kart->servanthand, hand);
	EXPECT_EQ(kart->handangle, ANGLE_90);
	EXPECT_EQ(hand->fuse, 8);
	for (int tic = 0; tic < 12; tic++)
	{
		InMap([&] { Obj_ServantHandSpawning(kart); });
		InMap([&] { P_MobjThinker(&hand->thinker); });
	}
	ASSERT_FALSE(P_MobjWasRemoved(hand)) << "still needed";
	EXPECT_EQ(hand->fuse, 0);
	EXPECT_EQ(hand->spritexscale, FRACUNIT);
	EXPECT_EQ(hand->angle, ANGLE_90);
	EXPECT_EQ(hand->renderflags & RF_DONTDRAW, RF_DONTDRAW & ~RF_DONTDRAWP1) << "only its own player's view";
	EXPECT_GT(hand->z, kart->mo->z + kart->mo->height);

	kart->pflags &= ~PF_POINTME;
	int tics = 0;
	while (!P_MobjWasRemoved(hand) && tics < 120)
	{
		InMap([&] { Obj_ServantHandSpawning(kart); });
		InMap([&] { P_MobjThinker(&hand->thinker); });
		tics++;
	}
	EXPECT_TRUE(P_MobjWasRemoved(hand)) << "popped out";
	EXPECT_EQ(kart->servanthand, nullptr);

	// A hand its player lost (as a rebirth clears the player) pops out too.
	mobj_t *orphan = InMap([&] { return P_SpawnMobj(100 * U, 64 * U, 80 * U, MT_SERVANTHAND); });
	P_SetTarget2(&orphan->target, kart->mo);
	for (int tic = 0; tic < 10 && !P_MobjWasRemoved(orphan); tic++)
		InMap([&] { P_MobjThinker(&orphan->thinker); });
	EXPECT_TRUE(P_MobjWasRemoved(orphan));
}

} // namespace unity_objects_k_obj_audience_test
