// Rideable vehicles and carriers: a node hands a board to a kart in reach and
// the board carries it, steered, until it dismounts or crashes; a rocket
// carries a kart through the air until it lands; a bungee brakes a falling
// kart and flings it up; a pulley's hook lifts a kart to the pulley.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>

#include "info/sfx_numbers.h"
#include "kart/k_zuda_round.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_user.h"
#include "render/r_things.h"
#include "support/test_world.h"
#include "world/r_geometry.h"

namespace unity_objects_k_obj_vehicles_test
{

class Vehicles : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		leveltime = 10;
	}

	// A map-placed object of the type at (x, 64, z), its thing keeping angle and args[0].
	mobj_t *Placed(mobjtype_t type, int x, int z, int16_t angle = 0, int32_t arg0 = 0)
	{
		mapthing_t &thing = things_.emplace_back();
		thing.x = static_cast<int16_t>(x);
		thing.y = 64;
		thing.angle = angle;
		thing.args[0] = arg0;
		mobj_t *mo = InMap([&] { return P_SpawnMobj(x * U, 64 * U, z * U, type); });
		mo->spawnpoint = &thing;
		mo->angle = angle * ANG1;
		return mo;
	}
	static void Touch(mobj_t *special, mobj_t *toucher)
	{
		InMap([&] { P_TouchSpecialThing(special, toucher, false); });
	}
	static void Inputs(player_t *player)
	{
		InMap([&] { Obj_CourseObjectInputs(player); });
	}
	static void BoardTic(mobj_t *board)
	{
		InMap([&] { Obj_RideroidThink(board); });
	}
	static void PulleyTic(mobj_t *pulley)
	{
		InMap([&] { Obj_PulleyThink(pulley); });
		// The hook moves by its momentum as the object thinker would move it.
		if (mobj_t *hook = pulley->target; hook && !P_MobjWasRemoved(hook))
			hook->z += hook->momz;
	}
	// A kart riding a board its node handed it; the board.
	mobj_t *RidingKart(player_t **kart)
	{
		mobj_t *node = Placed(MT_RIDEROIDNODE, 64, 0);
		*kart = AddPlayer(0, 80, 64);
		Think(node);
		mobj_t *board = OfType(MT_RIDEROID)[0];
		BoardTic(board);
		return board;
	}
	// A kart in the air at (x, 64, z).
	player_t *Airborne(int32_t n, int x, int z)
	{
		player_t *kart = AddPlayer(n, x, 64);
		InMap([&] { P_SetOrigin(kart->mo, kart->mo->x, kart->mo->y, z * U); });
		return kart;
	}

	std::deque<mapthing_t> things_;
};

// ------------------------------------------------------------------ rider boards

// A node is three times as large, with two arcs of seven decorations 260 units out, chained through hnext; each tic
// it turns a degree and its decorations turn with it.
TEST_F(Vehicles, ANodeBuildsItsTwoArcsAndTurnsThem)
{
	mobj_t *node = Placed(MT_RIDEROIDNODE, 256, 0);
	EXPECT_EQ(node->scale, 3 * FRACUNIT);
	const std::vector<mobj_t *> pieces = behave::ChainLinks(node->hnext, &mobj_t::hnext);
	ASSERT_EQ(pieces.size(), 14u);
	for (std::size_t i = 0; i < pieces.size(); i++)
	{
		const mobj_t *piece = pieces[i];
		EXPECT_EQ(piece->sprite, SPR_RDRL) << i;
		EXPECT_EQ(piece->frame, (i % 7) | FF_PAPERSPRITE | FF_FULLBRIGHT) << i;
		EXPECT_EQ(piece->z, node->z + (i < 7 ? 64 : 160) * U) << i;
		EXPECT_NEAR(R_PointToDist2(node->x, node->y, piece->x, piece->y), 260 * U, 8 * U) << i;
		EXPECT_EQ(piece->scale, 2 * FRACUNIT) << i;
	}
	const binangle_t before = pieces[3]->angle;
	Think(node);
	EXPECT_EQ(node->angle, -ANG1);
	EXPECT_EQ(pieces[3]->angle, before - ANG1);
	EXPECT_NEAR(R_PointToDist2(node->x, node->y, pieces[3]->x, pieces[3]->y), 260 * U, 8 * U);
}

// A kart in reach gets a board that draws it in, then carries it along the node's facing; karts already riding,
// respawning, spectating or in pain, or out of reach, get none.
TEST_F(Vehicles, ANodeHandsABoardToAKartInReach)
{
	struct row
	{
		const char *name;
		void (*set)(player_t *);
		bool handed;
	};
	const row rows[] = {
		{"free", [](player_t *) {}, true},
		{"riding", [](player_t *p) { p->rideroid = 1; }, false},
		{"pulled", [](player_t *p) { p->rdnodepull = 1; }, false},
		{"respawning", [](player_t *p) { p->respawn.state = RESPAWNST_MOVE; }, false},
		{"spectating", [](player_t *p) { p->spectator = true; }, false},
		{"in pain", [](player_t *p) { p->spinouttimer = 10; }, false},
		{"on a bungee", [](player_t *p) { p->bungee = 1; }, false},
	};
	for (const row &r : rows)
	{
		mobj_t *node = Placed(MT_RIDEROIDNODE, 64, 0, 90);
		player_t *kart = AddPlayer(0, 200, 64);
		r.set(kart);
		const std::size_t boards = OfType(MT_RIDEROID).size();
		Think(node);
		EXPECT_EQ(OfType(MT_RIDEROID).size(), boards + (r.handed ? 1 : 0)) << r.name;
		EXPECT_EQ(kart->rdnodepull != 0 && kart->rideroidangle == 90 * ANG1, r.handed) << r.name;
		P_RemoveMobj(node);
		for (mobj_t *board : OfType(MT_RIDEROID))
			P_RemoveMobj(board);
		*kart = player_t{};
	}
	mobj_t *node = Placed(MT_RIDEROIDNODE, 64, 0);
	player_t *far = AddPlayer(1, 400, 64);
	Think(node);
	EXPECT_EQ(far->rdnodepull, 0) << "out of reach";
}

TEST_F(Vehicles, ABoardDrawsItsKartInAndCarriesIt)
{
	mobj_t *node = Placed(MT_RIDEROIDNODE, 64, 0, 0);
	player_t *kart = AddPlayer(0, 200, 64);
	Think(node);
	ASSERT_EQ(OfType(MT_RIDEROID).size(), 1u);
	mobj_t *board = OfType(MT_RIDEROID)[0];
	EXPECT_EQ(board->target, kart->mo);
	EXPECT_EQ(kart->mo->tracer, node);
	EXPECT_EQ(Played(sfx_ridr1), 1);

	BoardTic(board);
	EXPECT_EQ(kart->mo->momx, (board->x - kart->mo->x) / 6) << "drawn in by a sixth a tic";
	EXPECT_EQ(kart->rideroid, 0) << "still far";
	InMap([&] { P_SetOrigin(kart->mo, board->x + 20 * U, board->y, kart->mo->z); });
	BoardTic(board);
	EXPECT_EQ(kart->rideroid, 1);
	EXPECT_EQ(kart->rdnodepull, 0);
	EXPECT_EQ(Played(sfx_ridr2), 1);

	const std::size_t points = OfType(MT_THOK).size();
	BoardTic(board);
	EXPECT_EQ(kart->mo->tracer, board);
	EXPECT_NE(kart->mo->flags & MF_NOGRAVITY, 0u);
	EXPECT_EQ(kart->rideroidspeed, 79) << "80 units is the cap without a boost";
	EXPECT_EQ(kart->mo->momx, 79 * mapobjectscale) << "along the node's facing";
	EXPECT_EQ(kart->mo->momy, 0);
	EXPECT_EQ(Played(sfx_ridr3), 1) << "its first tic hums";
	EXPECT_EQ(OfType(MT_THOK).size(), points + 18) << "two trail points for each of nine steps";
	EXPECT_EQ(board->x, kart->mo->x + 2 * mapobjectscale);
	EXPECT_EQ(board->z, kart->mo->z - 10 * mapobjectscale);
}

// The turn: none damps the side momentum and straightens the lean; a small turn changes nothing; a full one leans
// three degrees a tic toward it and pushes sideways through the extra momentum.
TEST_F(Vehicles, TheTurnLeansAndPushesTheBoard)
{
	player_t *kart = nullptr;
	mobj_t *board = RidingKart(&kart);
	ASSERT_EQ(kart->rideroid, 1);
	kart->rdaddmomy = 10 * U;
	kart->rideroidrollangle = 8 * ANG1;
	kart->cmd.turning = 200;
	BoardTic(board);
	EXPECT_EQ(kart->rdaddmomy, 10 * U) << "a small turn";
	EXPECT_EQ(kart->rideroidrollangle, 8 * ANG1);
	kart->cmd.turning = 0;
	BoardTic(board);
	EXPECT_EQ(kart->rdaddmomy, 9 * U);
	EXPECT_EQ(kart->rideroidrollangle, 4 * ANG1);
	kart->rdaddmomy = 0;
	kart->rideroidrollangle = 0;
	kart->cmd.turning = 800;
	BoardTic(board);
	EXPECT_EQ(static_cast<int32_t>(kart->rideroidrollangle), -0x2222223) << "a lean toward the turn";
	EXPECT_NE(kart->rdaddmomy, 0) << "pushed sideways";
	for (int tic = 0; tic < 20; tic++)
		BoardTic(board);
	EXPECT_EQ(static_cast<int32_t>(kart->rideroidrollangle), -0x11C71C79) << "leaning at most 25 degrees";
}

// A dismount lets the kart fall and drive on; the board flies on twice as fast for 17 tics and bursts. A kart that
// respawns on its board crashes it at once.
TEST_F(Vehicles, ADismountOrACrashEndsTheRide)
{
	player_t *kart = nullptr;
	mobj_t *board = RidingKart(&kart);
	BoardTic(board);
	const fixed16_t momx = board->momx;
	Obj_getPlayerOffRideroid(board);
	EXPECT_EQ(kart->rideroid, 0);
	EXPECT_EQ(kart->rideroidspeed, 0);
	EXPECT_EQ(kart->mo->flags & MF_NOGRAVITY, 0u);
	EXPECT_EQ(kart->mo->tracer, nullptr);
	EXPECT_EQ(board->target, nullptr);
	EXPECT_EQ(board->momx, 2 * momx);
	EXPECT_EQ(board->fuse, 17);
	EXPECT_EQ(Played(sfx_ridr4), 1);
	const std::size_t sparks = OfType(MT_THOK).size();
	board->fuse = 1;
	BoardTic(board);
	EXPECT_TRUE(P_MobjWasRemoved(board));
	EXPECT_GE(OfType(MT_THOK).size(), sparks + 32) << "the board bursts";

	board = RidingKart(&kart);
	ASSERT_EQ(kart->rideroid, 1);
	kart->respawn.state = RESPAWNST_MOVE;
	BoardTic(board);
	EXPECT_TRUE(P_MobjWasRemoved(board)) << "crashed";
	EXPECT_EQ(kart->rideroid, 0);
	EXPECT_EQ(Played(sfx_v3u4e), 1);

	// A rider whose ride fields a rebirth cleared has left: the board flies on alone.
	kart->respawn.state = RESPAWNST_NONE;
	board = RidingKart(&kart);
	ASSERT_EQ(kart->rideroid, 1);
	kart->rideroid = 0;
	BoardTic(board);
	EXPECT_EQ(board->target, nullptr);
	EXPECT_EQ(board->fuse, 17);
}

// ------------------------------------------------------------------ rockets

TEST_F(Vehicles, ARocketCarriesAKartUntilItLands)
{
	mobj_t *rocket = Placed(MT_DLZ_ROCKET, 256, 48, 90);
	Think(rocket);
	EXPECT_EQ(rocket->extravalue1, 1) << "its flames are lit once";
	player_t *kart = Airborne(0, 256, 64);
	Touch(rocket, kart->mo);
	EXPECT_EQ(kart->dlzrocket, 1);
	EXPECT_EQ(kart->dlzrocketangle, 90 * ANG1);
	EXPECT_EQ(kart->dlzrocketspd, 80);
	EXPECT_EQ(kart->mo->z, rocket->z + 16 * mapobjectscale);
	EXPECT_TRUE(K_isPlayerInSpecialState(kart));
	EXPECT_EQ(Played(sfx_s262), 1);
	kart->dlzrocket = 5;
	Touch(rocket, kart->mo);
	EXPECT_EQ(kart->dlzrocket, 5) << "a rider is not mounted again";

	kart->cmd.turning = 400;
	kart->cmd.throwdir = 1;
	Inputs(kart);
	EXPECT_EQ(kart->dlzrocket, 6);
	EXPECT_EQ(kart->dlzrocketangle, 90 * ANG1 + 0x1111111);
	EXPECT_EQ(kart->dlzrocketanglev, ANG1);
	EXPECT_NEAR(kart->mo->momy, 80 * mapobjectscale, 4 * U) << "thrust along the rocket";
	EXPECT_GT(kart->mo->momz, 0) << "climbing";

	// Held still: its own facing, no thrust.
	kart->pflags |= PF_STASIS;
	kart->mo->momx = kart->mo->momy = 0;
	const std::size_t flames = OfType(MT_THOK).size();
	Inputs(kart);
	EXPECT_EQ(kart->dlzrocketangle, kart->mo->angle);
	EXPECT_EQ(kart->mo->momy, 0);
	EXPECT_GT(OfType(MT_THOK).size(), flames) << "the exhaust still burns";
	kart->pflags &= ~PF_STASIS;

	// On the ground after the tenth tic the rocket bursts.
	InMap([&] { P_SetOrigin(kart->mo, kart->mo->x, kart->mo->y, kart->mo->floorz); });
	kart->dlzrocket = 12;
	Inputs(kart);
	EXPECT_EQ(kart->dlzrocket, 0);
	EXPECT_EQ(Played(sfx_v3u4e), 1);
}

// ------------------------------------------------------------------ bungees

TEST_F(Vehicles, ABungeeIgnoresKartsOnTheGroundWithStarsOrCarried)
{
	player_t *grounded = AddPlayer(0, 256, 64);
	player_t *starry = Airborne(1, 256, 80);
	player_t *riding = Airborne(2, 256, 80);
	mobj_t *bungee = Placed(MT_LSZ_BUNGEE, 256, 64); // placed after the karts: only the calls below touch it
	Touch(bungee, grounded->mo);
	EXPECT_EQ(grounded->bungee, 0) << "on the ground";
	starry->springstars = 5;
	Touch(bungee, starry->mo);
	EXPECT_EQ(starry->bungee, 0) << "spring stars";
	riding->dlzrocket = 3;
	Touch(bungee, riding->mo);
	EXPECT_EQ(riding->bungee, 0) << "in a rocket";
}

TEST_F(Vehicles, ABungeeBrakesAFallingKartAndFlingsItUp)
{
	player_t *kart = Airborne(0, 256, 90);
	mobj_t *bungee = Placed(MT_LSZ_BUNGEE, 256, 64, 0);
	bungee->angle = ANGLE_90;
	kart->mo->momx = 30 * U;
	kart->mo->momz = -20 * U;
	Touch(bungee, kart->mo);
	ASSERT_EQ(kart->bungee, 1);
	EXPECT_EQ(kart->mo->momx, 0) << "stopped";
	EXPECT_NE(kart->mo->flags & MF_NOCLIPTHING, 0u);
	EXPECT_NE(kart->pflags & PF_NOFASTFALL, 0u);
	mobj_t *anchor = kart->mo->tracer;
	ASSERT_NE(anchor, nullptr);
	EXPECT_EQ(anchor->z, 90 * U);
	EXPECT_EQ(Played(sfx_v3u5a), 1);

	int tics = 0;
	while (kart->bungee == 1 && tics++ < 40)
	{
		Inputs(kart);
		kart->mo->z += kart->mo->momz;
	}
	EXPECT_EQ(kart->bungee, 2) << "braked below 6 units a tic";
	EXPECT_EQ(kart->mo->momz, mapobjectscale);
	EXPECT_EQ(Played(sfx_v3u81), 1);
	while (kart->bungee == 2 && tics++ < 80)
	{
		Inputs(kart);
		kart->mo->z += kart->mo->momz;
	}
	EXPECT_EQ(kart->bungee, 0) << "let go above its anchor";
	EXPECT_GT(kart->mo->momy, 0) << "flung along the bungee's facing";
	EXPECT_EQ(kart->springstars, 35);
	EXPECT_EQ(kart->mo->tracer, nullptr);
	EXPECT_TRUE(P_MobjWasRemoved(anchor));
	EXPECT_EQ(kart->mo->flags & (MF_NOCLIPTHING | MF_NOGRAVITY), 0u);
}

// A reset (and so a hit) or a respawn ends the hold: the kart falls free and the anchor goes.
TEST_F(Vehicles, AResetOrARespawnEndsTheBungee)
{
	for (const bool respawn : {false, true})
	{
		player_t *kart = Airborne(0, 256, 90);
		mobj_t *bungee = Placed(MT_LSZ_BUNGEE, 256, 64);
		kart->mo->momz = -20 * U;
		Touch(bungee, kart->mo);
		Inputs(kart);
		mobj_t *anchor = kart->mo->tracer;
		ASSERT_EQ(kart->bungee, 1) << respawn;
		if (respawn)
		{
			kart->respawn.state = RESPAWNST_MOVE;
			Inputs(kart);
		}
		else
			P_ResetPlayer(kart);
		EXPECT_EQ(kart->bungee, 0) << respawn;
		EXPECT_EQ(kart->pflags & PF_NOFASTFALL, 0u) << respawn;
		EXPECT_EQ(kart->mo->flags & MF_NOGRAVITY, 0u) << respawn;
		EXPECT_TRUE(P_MobjWasRemoved(anchor)) << respawn;
		kart->respawn.state = RESPAWNST_NONE;
	}
}

// ------------------------------------------------------------------ pulleys

// The rope's length is the thing's angle in whole units: the hook hangs that far below, the rope stretched over the
// gap. A length below 0 or above 8192 units is reported and kept within them.
TEST_F(Vehicles, APulleyHangsItsHookByTheRopeLength)
{
	struct row
	{
		int16_t angle;
		int32_t length;
		bool warned;
	};
	const row rows[] = {{64, 64, false}, {0, 0, false}, {-30, 0, true}, {9000, 8192, true}};
	for (const row &r : rows)
	{
		mobj_t *pulley = Placed(MT_IPULLUP, 256, 96, r.angle);
		const std::string log = yrvo::test::Captured([&] { PulleyTic(pulley); });
		EXPECT_EQ(log.find("Pulley rope length") != std::string::npos, r.warned) << r.angle << ": " << log;
		mobj_t *hook = pulley->target, *rope = pulley->tracer;
		ASSERT_NE(hook, nullptr) << r.angle;
		ASSERT_NE(rope, nullptr) << r.angle;
		EXPECT_EQ(pulley->cvmem, r.length) << r.angle;
		EXPECT_EQ(pulley->extravalue1, 1) << r.angle;
		EXPECT_EQ(hook->type, MT_PULLUPHOOK);
		EXPECT_EQ(hook->sprite, SPR_HCHK);
		EXPECT_EQ(hook->tracer, pulley);
		EXPECT_EQ(hook->z, pulley->z - r.length * U) << r.angle;
		EXPECT_EQ(rope->sprite, SPR_HCCH);
		EXPECT_EQ(rope->z, hook->z + hook->height) << r.angle;
		const fixed16_t gap = std::max(0, pulley->z - rope->z);
		EXPECT_EQ(rope->spriteyscale, FixedDiv2(gap, rope->scale * 32)) << r.angle;
		P_RemoveMobj(hook);
		P_RemoveMobj(rope);
		P_RemoveMobj(pulley);
	}
}

// A touch holds the kart on the hook for eight tics, then the hook lifts it, ever faster, past the pulley and lets
// it go with the hook's speed (into a trick with the thing's first argument); the hook returns down its rope.
TEST_F(Vehicles, AHookLiftsAKartToItsPulley)
{
	mobj_t *pulley = Placed(MT_IPULLUP, 256, 96, 64, 1);
	PulleyTic(pulley);
	mobj_t *hook = pulley->target;
	player_t *kart = AddPlayer(0, 256, 64);
	kart->mo->angle = ANGLE_180;
	Touch(hook, kart->mo);
	EXPECT_EQ(hook->target, kart->mo);
	EXPECT_EQ(pulley->extravalue1, 2);
	EXPECT_EQ(kart->onpulley, 1);
	EXPECT_EQ(pulley->angle, ANGLE_180);
	player_t *other = AddPlayer(1, 256, 64);
	Touch(hook, other->mo);
	EXPECT_EQ(hook->target, kart->mo) << "one kart at a time";
	EXPECT_EQ(other->onpulley, 0);

	for (int tic = 0; tic < 9; tic++)
	{
		EXPECT_EQ(pulley->extravalue1, 2) << tic;
		PulleyTic(pulley);
		EXPECT_EQ(kart->mo->z, hook->z - hook->momz) << "on the hook " << tic;
	}
	EXPECT_EQ(pulley->extravalue1, 3) << "lifting after nine tics";
	EXPECT_EQ(hook->momz, mapobjectscale / 4);
	Touch(hook, other->mo);
	EXPECT_EQ(other->onpulley, 0) << "not while lifting";
	int tics = 0;
	while (pulley->extravalue1 == 3 && tics++ < 60)
		PulleyTic(pulley);
	EXPECT_EQ(pulley->extravalue1, 4) << "past the pulley";
	EXPECT_EQ(kart->onpulley, 0);
	EXPECT_EQ(kart->mo->flags & MF_NOGRAVITY, 0u);
	EXPECT_EQ(kart->trickpanel, 1) << "thrown into a trick";
	EXPECT_EQ(hook->target, nullptr);
	Touch(hook, other->mo);
	EXPECT_EQ(other->onpulley, 0) << "not while returning";
	while (pulley->extravalue1 == 4 && tics++ < 120)
		PulleyTic(pulley);
	EXPECT_EQ(pulley->extravalue1, 1) << "waiting again";
	EXPECT_EQ(hook->z, pulley->z - 64 * U);
}

// A held kart that is removed sends the pulley back to its set-up, which builds a new hook and rope; one that
// respawns is let go where it is.
TEST_F(Vehicles, APulleyLosingItsKartRebuildsOrLetsGo)
{
	mobj_t *pulley = Placed(MT_IPULLUP, 256, 96, 64);
	PulleyTic(pulley);
	for (const bool removed : {false, true})
	{
		mobj_t *hook = pulley->target;
		mobj_t *held = Make(MT_RING, 256, 32); // not a kart, or a kart gone
		P_SetTarget2(&hook->target, held);
		pulley->extravalue1 = 2;
		if (removed)
			P_RemoveMobj(held);
		PulleyTic(pulley);
		EXPECT_EQ(pulley->extravalue1, 0) << removed;
		PulleyTic(pulley);
		EXPECT_TRUE(P_MobjWasRemoved(hook)) << "the old hook goes " << removed;
		EXPECT_NE(pulley->target, hook) << removed;
		EXPECT_EQ(pulley->extravalue1, 1) << removed;
	}

	player_t *kart = AddPlayer(0, 256, 64);
	Touch(pulley->target, kart->mo);
	PulleyTic(pulley);
	kart->respawn.state = RESPAWNST_MOVE;
	PulleyTic(pulley);
	EXPECT_EQ(kart->onpulley, 0);
	EXPECT_EQ(kart->mo->flags & MF_NOGRAVITY, 0u);
	EXPECT_EQ(pulley->extravalue1, 4) << "the hook returns";
}

} // namespace unity_objects_k_obj_vehicles_test
