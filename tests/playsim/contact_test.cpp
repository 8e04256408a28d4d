// Objects meeting in the position check: reach, paper sprites, missiles,
// spikes, pushing, the fixed pairs of item types and the kart's own rules.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/calltrace.h"
#include "kart/k_collide.h"
#include "kart/k_zuda.h"
#include "mobj_fixture.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_tick.h"
#include "support/damage_seen.h"
#include "support/scoped_value.h"
#include "support/sim_units.h"

namespace unity_playsim_contact_test
{

namespace
{

constexpr mobjtype_t BODY = MT_FIRSTFREESLOT;
constexpr mobjtype_t OTHER = MT_FIRSTFREESLOT + 1;

class Contact : public MobjTest
{
protected:
	void SetUp() override
	{
		MobjTest::SetUp();
		LoadRow(4);
		Kind(BODY, MF_SOLID | MF_SHOOTABLE);
		Kind(OTHER, MF_SOLID | MF_SHOOTABLE);
	}

	// A type of radius 16 and height 32 with the flags and 100 health (a hit
	// takes one).
	void Kind(mobjtype_t type, uint32_t flags)
	{
		Type(type, flags);
		Info(type).spawnhealth = 100;
	}
	mobj_t *At(mobjtype_t type, int x, int y, int z = 0) { return P_SpawnMobj(x * U, y * U, z * U, type); }
	// A kart (an object with player 0) of the type.
	mobj_t *Kart(int x, int y, int z = 0, mobjtype_t type = BODY)
	{
		mobj_t *mo = At(type, x, y, z);
		mo->health = 100;
		mo->player = &players[0];
		players[0].mo = mo;
		return mo;
	}
	// The mover's position check at (x, y) in fixed units.
	static bool Fits(mobj_t *mover, fixed16_t x, fixed16_t y)
	{
		P_MapStart();
		const bool fits = P_CheckPosition(mover, x, y, nullptr);
		P_MapEnd();
		return fits;
	}
	static bool FitsHere(mobj_t *mover) { return Fits(mover, mover->x, mover->y); }

	// The objects without a player that lost health, in the thinker order.
	static std::vector<mobj_t *> Damaged()
	{
		std::vector<mobj_t *> hit;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		{
			mobj_t *mo = reinterpret_cast<mobj_t *>(th);
			if (th->function == P_MobjThinker && !mo->player && mo->health < mo->info->spawnhealth)
				hit.push_back(mo);
		}
		return hit;
	}
	// Whether the kart bounced off what it met since the last ask (the bounce
	// leaves it just bumped); it is ready for the next bounce.
	static bool Bounced(mobj_t *kart)
	{
		const bool bumped = kart->player->justbumped != 0;
		kart->player->justbumped = 0;
		return bumped;
	}
	// The kart ready for another hit this tic: no invulnerability, no hit-lag.
	static void Recover(mobj_t *kart)
	{
		kart->player->flashing = 0;
		kart->player->tumblebounces = 0; // the last hit's tumble or spin-out
		kart->player->spinouttimer = 0;
		kart->flags2 &= ~MF2_ALREADYHIT;
		kart->eflags &= ~MFE_HITLAGPAUSE;
		kart->hitlag = 0;
	}
};

TEST_F(Contact, BoxesMeetOnlyWhenTheyOverlapOnBothAxes)
{
	struct Case
	{
		int dx, dy;
		bool meets;
	} cases[] = {
		{32, 0, false}, // touching faces
		{0, -32, false},
		{32, 32, false}, // touching corners
		{31, 0, true},
		{-31, 31, true},
		{31, 32, false},
	};
	mobj_t *post = At(OTHER, 256, 64);
	mobj_t *kart = Kart(100, 64);
	for (const Case &c : cases)
	{
		EXPECT_TRUE(Fits(kart, post->x + c.dx * U, post->y + c.dy * U));
		EXPECT_EQ(Bounced(kart), c.meets) << c.dx << ", " << c.dy;
	}
}

TEST_F(Contact, PaperMeetsWhatStraddlesItsSegment)
{
	// A paper post along x at (256, 64) with a half-length of 16; a kart of radius 8.
	Kind(OTHER, MF_SOLID | MF_PAPERCOLLISION);
	Info(BODY).radius = 8 * U;
	mobj_t *paper = At(OTHER, 256, 64);
	mobj_t *kart = Kart(100, 64);
	struct Case
	{
		const char *what;
		binangle_t angle;
		int dx, dy;
		bool meets;
	} cases[] = {
		{"beside it", 0, 0, 10, false},
		{"across it", 0, 0, 5, true},
		{"past its end", 0, 24, 0, false},
		{"over its end", 0, 20, 0, true},
		{"turned, beside it", ANGLE_90, 10, 0, false},
		{"turned, across it", ANGLE_90, -5, 0, true},
	};
	for (const Case &c : cases)
	{
		paper->angle = c.angle;
		Fits(kart, paper->x + c.dx * U, paper->y + c.dy * U);
		EXPECT_EQ(Bounced(kart), c.meets) << c.what;
	}

	// A paper mover against a box, the roles exchanged.
	kart->flags |= MF_PAPERCOLLISION;
	kart->angle = 0;
	paper->flags &= ~MF_PAPERCOLLISION;
	Fits(kart, paper->x, paper->y + 20 * U); // a flat mover reaches only the other's radius across
	EXPECT_FALSE(Bounced(kart));
	Fits(kart, paper->x, paper->y + 10 * U);
	EXPECT_TRUE(Bounced(kart));
}

TEST_F(Contact, TwoPaperSpritesMeetWhenTheMoverSweepsAcross)
{
	// Two parallel diagonal sprites about 5.7 units apart.
	Kind(OTHER, MF_SOLID | MF_PAPERCOLLISION);
	mobj_t *paper = At(OTHER, 256, 64);
	paper->angle = ANGLE_45;
	mobj_t *kart = Kart(100, 64);
	kart->flags |= MF_PAPERCOLLISION;
	kart->angle = ANGLE_45;

	Fits(kart, paper->x - 4 * U, paper->y + 4 * U);
	EXPECT_FALSE(Bounced(kart)) << "side by side";
	kart->momx = 8 * U;
	kart->momy = -8 * U;
	Fits(kart, paper->x - 4 * U, paper->y + 4 * U);
	EXPECT_TRUE(Bounced(kart)) << "its momentum carries it across";
}

TEST_F(Contact, AMissileSparesItsShooterAndStopsAtItsKin)
{
	constexpr mobjtype_t MISSILE = MT_FIRSTFREESLOT + 2, SCENERY = MT_FIRSTFREESLOT + 3;
	Kind(MISSILE, MF_MISSILE);
	Info(MISSILE).mass = DMG_WIPEOUT; // the kind it hits with
	mobj_t *shooter = At(OTHER, 100, 64);
	struct Case
	{
		const char *what;
		mobjtype_t type;
		uint32_t flags;
		bool shooter;
		int z;
		bool fits, damaged;
	} cases[] = {
		{"its shooter", OTHER, MF_SOLID | MF_SHOOTABLE, true, 0, true, false},
		{"the shooter's kin", OTHER, MF_SOLID | MF_SHOOTABLE, false, 0, false, false},
		{"a target", BODY, MF_SOLID | MF_SHOOTABLE, false, 0, false, true},
		{"a target overhead", BODY, MF_SOLID | MF_SHOOTABLE, false, 40, true, false},
		{"a wall post", SCENERY, MF_SOLID, false, 0, false, false},
		{"a pickup", SCENERY, MF_SPECIAL, false, 0, true, false},
	};
	for (const Case &c : cases)
	{
		Kind(SCENERY, c.flags);
		mobj_t *other = c.shooter ? shooter : At(c.type, 300, 64, c.z);
		other->flags = c.flags;
		mobj_t *missile = At(MISSILE, 200, 64);
		P_SetTarget2(&missile->target, shooter);
		EXPECT_EQ(Fits(missile, other->x, other->y), c.fits) << c.what;
		EXPECT_EQ(Damaged(), c.damaged ? std::vector<mobj_t *>{other} : std::vector<mobj_t *>{}) << c.what;
		P_RemoveMobj(missile);
		if (!c.shooter)
			P_RemoveMobj(other);
	}
}

TEST_F(Contact, SpikesTumbleWhatFallsOnThemAndHurtWhatDrivesIn)
{
	Kind(MT_SPIKE, MF_SOLID);
	mobj_t *spike = At(MT_SPIKE, 256, 64);
	mobj_t *kart = Kart(100, 64);

	kart->z = 32 * U; // on the spike's top, falling, its floor far below
	kart->momz = -U;
	const yrvo::test::DamageSeen fell(&players[0]);
	EXPECT_TRUE(Fits(kart, spike->x, spike->y));
	EXPECT_EQ(fell.Kind(), DMG_TUMBLE);

	Recover(kart);
	kart->z = kart->floorz = 0;
	kart->momz = 0;
	const yrvo::test::DamageSeen drove(&players[0]);
	EXPECT_TRUE(Fits(kart, spike->x - 20 * U, spike->y));
	EXPECT_EQ(drove.Kind(), DMG_NORMAL);
	EXPECT_TRUE(Bounced(kart)) << "then bounces off it";

	Recover(kart);
	players[0].tumblebounces = 2;
	const yrvo::test::DamageSeen tumbling(&players[0]);
	Fits(kart, spike->x - 20 * U, spike->y);
	EXPECT_EQ(tumbling.Kind(), -1) << "already tumbling";
}

TEST_F(Contact, AMovingSpikeThrowsWhatItHitsOnTop)
{
	Kind(MT_SPIKE, MF_SOLID);
	mobj_t *spike = At(MT_SPIKE, 200, 64);
	mobj_t *body = At(BODY, 300, 64, 10);
	EXPECT_TRUE(Fits(spike, body->x, body->y));
	EXPECT_EQ(body->health, 99);
	EXPECT_EQ(body->momz, 16 * U);
	EXPECT_EQ(body->z, 32 * U) << "placed on the spike's top";

	body->eflags |= MFE_VERTICALFLIP;
	Fits(spike, body->x, body->y);
	EXPECT_EQ(body->health, 98) << "opposite gravity: hurt, not thrown";
}

TEST_F(Contact, PushingNeedsAStrictOverlap)
{
	constexpr mobjtype_t CRATE = MT_FIRSTFREESLOT + 2;
	Kind(CRATE, MF_SOLID | MF_PUSHABLE);
	Info(CRATE).speed = 3 * U;
	mobj_t *crate = At(CRATE, 256, 64);
	mobj_t *kart = Kart(100, 64, 32); // standing on the crate's top
	players[0].respawn.state = 1;     // a respawning kart does not bounce off it: the push alone
	kart->momx = 10 * U;
	Fits(kart, crate->x, crate->y);
	EXPECT_EQ(crate->momx, 0) << "touching tops do not push";

	kart->z = 31 * U;
	Fits(kart, crate->x, crate->y);
	EXPECT_EQ(crate->momx, 4 * U) << "the classic push hands over the clamped momentum";
	EXPECT_EQ(kart->momx, 4 * U);
	EXPECT_EQ(crate->target, kart);

	crate->momx = 0;
	crate->flags2 |= MF2_SLIDEPUSH;
	kart->momx = 10 * U;
	kart->momy = -10 * U;
	Fits(kart, crate->x, crate->y);
	EXPECT_EQ(crate->momx, 2 * U) << "a slide push passes half a step";
	EXPECT_EQ(crate->momy, -2 * U);
	EXPECT_EQ(kart->momx, 8 * U);

	crate->momx = 5 * U;
	kart->momx = 10 * U;
	Fits(kart, crate->x, crate->y);
	EXPECT_EQ(crate->momx, 3 * U) << "held to the type's speed";

	// A kart in play bounces back off the crate as well.
	players[0].respawn.state = 0;
	kart->momx = 10 * U;
	kart->momy = 0;
	Fits(kart, crate->x, crate->y);
	EXPECT_LT(kart->momx, 0);
}

// The item routines, each recording its name and its objects' types and answering goes_on.
std::vector<std::string> ran;
bool goes_on = true;
constexpr const char *kRoutineNames[] = {"K_BubbleShieldReflect", "K_BubbleShieldCollide", "K_BlzItemCollide",
	"K_DropTargetCollide", "K_BananaRuvazedCollide", "K_MineCollide", "K_LandMineCollide", "K_KitchenSinkCollide",
	"K_FallingRockCollide"};
template <std::size_t N>
bool RecordRoutine(mobj_t *a, mobj_t *b)
{
	ran.push_back(std::string(kRoutineNames[N]) + " " + std::to_string(a->type) + " " + std::to_string(b->type));
	return goes_on;
}
template <std::size_t... N>
void RecordEach(std::index_sequence<N...>)
{
	bool (**hooks[])(mobj_t *, mobj_t *) = {&contact_hooks.bubble_reflect, &contact_hooks.bubble_collide,
		&contact_hooks.blz_item_collide, &contact_hooks.drop_target_collide, &contact_hooks.banana_collide,
		&contact_hooks.mine_collide, &contact_hooks.landmine_collide, &contact_hooks.sink_collide,
		&contact_hooks.falling_rock_collide};
	((*hooks[N] = RecordRoutine<N>), ...);
}
void RecordItemRoutines()
{
	RecordEach(std::make_index_sequence<9>());
}

// The fixed pairs of item and hazard types: which routine runs, with its
// objects in which order, and whether the mover is stopped when it says so.
TEST_F(Contact, FixedPairsRunTheirRoutineInOrder)
{
	struct Case
	{
		mobjtype_t mover, other;
		const char *routine;
		mobjtype_t first, second;
		bool stoppable;
	} cases[] = {
		{MT_BANANA, BODY, "K_BananaRuvazedCollide", MT_BANANA, BODY, true},
		{BODY, MT_RUVAZED, "K_BananaRuvazedCollide", MT_RUVAZED, BODY, true},
		{MT_SSMINE, BODY, "K_MineCollide", MT_SSMINE, BODY, true},
		{BODY, MT_LANDMINE, "K_LandMineCollide", MT_LANDMINE, BODY, true},
		{MT_SINK, BODY, "K_KitchenSinkCollide", MT_SINK, BODY, true},
		{MT_FALLINGROCK, BODY, "K_FallingRockCollide", MT_FALLINGROCK, BODY, true},
		{MT_BANANA, MT_SSMINE, "K_BananaRuvazedCollide", MT_BANANA, MT_SSMINE, true},
		{MT_SSMINE, MT_BANANA, "K_BananaRuvazedCollide", MT_BANANA, MT_SSMINE, true},
		{MT_ZEDEROVO, MT_BANANA, "Obj_ZederovoRiduCollide", MT_ZEDEROVO, MT_BANANA, false},
		{MT_DROPTARGET, MT_BANANA, "K_DropTargetCollide", MT_DROPTARGET, MT_BANANA, true},
		{MT_DROPTARGET, BODY, "", 0, 0, false},
		{MT_RANDOMITEM, MT_BANANA, "", 0, 0, false},
		{MT_BOLZANITEM, MT_BANANA, "K_BlzItemCollide", MT_BOLZANITEM, MT_BANANA, true},
		{MT_BUBBLESHIELD, MT_BANANA, "", 0, 0, false},
	};
	for (const Case &c : cases)
	{
		for (mobjtype_t type : {c.mover, c.other})
			Kind(type, MF_SOLID | MF_SHOOTABLE);
		mobj_t *other = At(c.other, 300, 64);
		mobj_t *mover = At(c.mover, 200, 64);
		const std::string what = std::to_string(c.mover) + " into " + std::to_string(c.other);
		const std::string pair = std::to_string(c.first) + " " + std::to_string(c.second);
		// Each routine is recorded by name with its objects; one that lets the mover go on does, one that says stop
		// stops it.
		const yrvo::test::Scoped<contact_hooks_t> keep(contact_hooks, contact_hooks);
		RecordItemRoutines();
		const std::vector<std::string> expected = *c.routine
			? std::vector<std::string>{std::string(c.routine) + " " + pair}
			: std::vector<std::string>{};
		ran.clear();
		goes_on = true;
		CallTrace_Start();
		if (std::string(c.routine).rfind("Obj_", 0) == 0)
		{
			// The projectile's own routine knocks the item out and breaks on it, gone from the move at once.
			Fits(mover, other->x, other->y);
			EXPECT_TRUE(ran.empty()) << what;
			EXPECT_LE(other->health, 0) << what;
			EXPECT_LE(mover->health, 0) << what;
			for (mobj_t *mo : {mover, other})
				if (!P_MobjWasRemoved(mo))
					P_RemoveMobj(mo);
			continue;
		}
		EXPECT_TRUE(Fits(mover, other->x, other->y)) << what;
		EXPECT_EQ(ran, expected) << what;
		for (const std::string &call : CallTrace_Calls())
			EXPECT_TRUE(call.rfind("K_", 0) != 0) << what << " ran " << call;
		ran.clear();
		goes_on = false;
		EXPECT_EQ(Fits(mover, other->x, other->y), !c.stoppable) << what;
		EXPECT_EQ(ran, c.stoppable ? expected : std::vector<std::string>{}) << what;
		for (mobj_t *mo : {mover, other})
			if (!P_MobjWasRemoved(mo))
				P_RemoveMobj(mo);
	}
}

TEST_F(Contact, PanelsAndHoversNeedNoHeightButPickupsAndItemsDo)
{
	Kind(MT_SNEAKERPANEL, MF_SPECIAL);
	Kind(MT_DLZ_HOVER, MF_SOLID);
	Kind(MT_BANANA, MF_SOLID | MF_SHOOTABLE);
	// The kart stands level with the panel's top (the panel reads where the kart is), far above the banana.
	mobj_t *kart = Kart(256, 64, 90);
	kart->type = MT_PLAYER;
	kart->floorz = kart->z;
	for (mobjtype_t type : {MT_DLZ_HOVER, MT_BANANA})
		At(type, 256, 64);
	At(MT_SNEAKERPANEL, 256, 64, 60);
	FitsHere(kart);
	EXPECT_GT(players[0].sneakertimer, 0) << "the panel's routine gave its sneaker";
	EXPECT_EQ(players[0].lasthover, static_cast<int32_t>(leveltime)) << "the hover pad's routine lifted the kart";
	EXPECT_EQ(CallTrace_Count("K_BananaRuvazedCollide"), 0u) << "far above the banana";
}

TEST_F(Contact, AUFOLiftsAndSlowsAKartUnderIt)
{
	Kind(MT_BATTLEUFO, MF_SOLID | MF_SHOOTABLE);
	mobj_t *ufo = At(MT_BATTLEUFO, 256, 64, 64);
	ufo->floorz = 0;
	mobj_t *kart = Kart(100, 64);
	kart->momx = 20 * U;
	Fits(kart, ufo->x, ufo->y);
	EXPECT_EQ(kart->momz, FixedDiv(64 * U, 211 * U));
	EXPECT_EQ(kart->momx, FixedMul(20 * U, 0xF15F));

	kart->momz = 0;
	players[0].fastfall = 1;
	Fits(kart, ufo->x, ufo->y);
	EXPECT_EQ(kart->momz, 0) << "fast-falling: slowed only";
}

TEST_F(Contact, AKartWithoutHealthIsNeverSprungNorTakesRings)
{
	constexpr mobjtype_t SPRING = MT_FIRSTFREESLOT + 2;
	Kind(SPRING, MF_SPRING | MF_SOLID);
	Info(SPRING).mass = 20 * U;
	Info(SPRING).raisestate = MakeState(S_FIRSTFREESLOT, -1, S_FIRSTFREESLOT);
	Kind(MT_RING, MF_SPECIAL);
	mobj_t *spring = At(SPRING, 256, 64);
	mobj_t *kart = Kart(100, 64);
	EXPECT_FALSE(Fits(kart, spring->x, spring->y)) << "a launch stops the move";
	EXPECT_TRUE(kart->eflags & MFE_SPRUNG);

	kart->eflags &= ~MFE_SPRUNG;
	kart->z = 0;
	kart->health = 0;
	mobj_t *ring = At(MT_RING, 256, 64);
	ring->health = 1;
	EXPECT_TRUE(Fits(kart, spring->x, spring->y));
	EXPECT_FALSE(kart->eflags & MFE_SPRUNG);
	EXPECT_EQ(ring->extravalue1, 0) << "the touch refuses a kart without health";
	EXPECT_EQ(players[0].pickuprings, 0);
}

TEST_F(Contact, TwoKartsBounceAndTouchDamageOnlyWhenTheyBounced)
{
	const yrvo::test::Scoped<contact_hooks_t> keep(contact_hooks, contact_hooks);
	static int touches;
	touches = 0;
	contact_hooks.pvp_touch_damage = [](mobj_t *, mobj_t *) {
		touches++;
		return false;
	};
	mobj_t *other = At(OTHER, 256, 64);
	other->player = &players[1];
	mobj_t *kart = Kart(100, 64);
	Fits(kart, other->x - 20 * U, other->y);
	EXPECT_LT(kart->momx, 0) << "pushed apart";
	EXPECT_GT(other->momx, 0);
	EXPECT_EQ(touches, 1);
	Fits(kart, other->x - 20 * U, other->y);
	EXPECT_EQ(touches, 1) << "just bumped: no second bounce";

	Bounced(kart);
	Bounced(other);
	kart->momx = other->momx = 0;
	players[1].vedevartimer = 5;
	Fits(kart, other->x - 20 * U, other->y);
	EXPECT_EQ(kart->momx, 0) << "no bounce against the Vedevar";
	EXPECT_EQ(touches, 1);
}

TEST_F(Contact, ACrateStandsOnTheSolidUnderIt)
{
	Kind(MT_VORN_CRATE, MF_SOLID);
	mobj_t *post = At(OTHER, 256, 64);
	mobj_t *crate = At(MT_VORN_CRATE, 100, 64, 20);
	Fits(crate, post->x, post->y);
	EXPECT_EQ(g_tm.floorz, 32 * U);
	EXPECT_EQ(g_tm.floorpic, -1);
	EXPECT_EQ(g_tm.floorthing, nullptr) << "the object is never named";
}

} // namespace

} // namespace unity_playsim_contact_test
