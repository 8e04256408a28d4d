// The object behaviours' determinism: every course object kind, thrown items,
// companions on eight players, maces, flame jets, particle generators and
// item capsules in a row of rooms for 700 tics. The digest of every object in
// list order (without the sparkles, which come from local draws), the clock
// and the gameplay seeds must come out the same in every build type and with
// both compilers.
#include <gtest/gtest.h>

#include <map>

#include "behave_fixture.h"
#include "world/p_specials.h"
#include "support/sim_units.h"

namespace unity_playsim_behaviour_digest_test
{

namespace
{

// Builds a whole scene out of its own state and type rows, steps it, and digests what is left
// after each tic. The expected number rests on every row value, on the order of the type lists and
// on the order of the random draws, so an edit to any of these moves the digest even when the game
// code has not changed.
class BehaviourDigest : public PlayerTest
{
protected:
	static constexpr fixed16_t U = FRACUNIT;
	static constexpr int32_t S_LONG = S_FIRSTFREESLOT + 420, S_BLINK = S_LONG + 1, S_BLINK2 = S_LONG + 2;

	void SetUp() override
	{
		PlayerTest::SetUp();
		MakeState(S_LONG, -1, S_LONG);
		MakeState(S_BLINK, 5, S_BLINK2);
		MakeState(S_BLINK2, 7, S_NULL); // the effects live 12 tics
		// Each of these states lasts 20 to 36 tics by its own number and then repeats: state 100
		// would get 20 + 100 % 17 = 35. Objects in them keep going through state changes without
		// ever running out of states.
		for (int32_t s : {S_SSMINE_AIR1, S_SSMINE_DEPLOY1, S_SSMINE1, S_BOOSTFLAME, S_BUBBLESHIELD1,
				 S_BUBBLESHIELDBLOWUP, S_BUBBLESHIELDWAVE1, S_FLAMESHIELD1, S_FLAMESHIELDDASH3, S_FLAMESHIELDLINE1,
				 S_PLAYERBOMB1, S_FZEROBOOM1, S_FZSLOWSMOKE1, S_KARMAFIREWORKTRAIL, S_MORB1, S_PRISONBLZDROP_CD,
				 S_PRISONBLZDROP_FLAREB1, S_SIGN_FACE, S_ZUDA_SIGN, S_SIGN_BACK, S_SMASHSPIKE_FALL, S_SMASHSPIKE_STOMP1,
				 S_SMASHSPIKE_RISE2, S_SMASHSPIKE_FLOAT, S_FROGGER, S_FROGGER_ATTACK, S_FROGGER_JUMP, S_FLAMEJETFLAME4,
				 S_FLAMEJETFLAME7, S_ITEMICON, S_ITEMCAPSULE_BOTTOM_SIDE_AIR, S_ITEMCAPSULE_BOTTOM_SIDE_GROUND,
				 S_ITEMCAPSULE_TOP_SIDE, S_INVISIBLE, S_TRIPWIREBOOST_BOTTOM})
			MakeState(s, 20 + s % 17, s);
		// The effects' states end them.
		for (int32_t s : {S_FZSLOWSMOKE1, S_FZEROBOOM1, S_KARMAFIREWORKTRAIL, S_BUBBLESHIELDWAVE1, S_FLAMESHIELDLINE1,
				 S_MORB1, S_FLAMEJETFLAME4, S_FLAMEJETFLAME7})
			State(s).nextstate = S_NULL;
		// These overrides have to follow the loop above, which points every state back at itself.
		// The fall and the stomp now run out into S_SMASHSPIKE_RISE2, which holds, as do the three
		// frogger states: with tics of -1 only a behaviour can move an object out of them.
		State(S_SMASHSPIKE_FALL).nextstate = S_SMASHSPIKE_RISE2;
		State(S_SMASHSPIKE_STOMP1).nextstate = S_SMASHSPIKE_RISE2;
		State(S_SMASHSPIKE_RISE2).tics = -1;
		State(S_FROGGER).tics = -1;
		State(S_FROGGER_ATTACK).tics = -1;
		State(S_FROGGER_JUMP).tics = -1;
		for (mobjtype_t type : kItems)
			Row(type, 0, 3);
		// Without gravity or height clipping these hang where their behaviour puts them, and being
		// off the blockmap they are not found by other objects' collision searches.
		for (mobjtype_t type : kCompanions)
			Row(type, MF_NOGRAVITY | MF_NOBLOCKMAP | MF_NOCLIPHEIGHT, 1);
		for (mobjtype_t type : kCourse)
			Row(type, MF_NOGRAVITY, 5);
		for (mobjtype_t type : {MT_SMALLMACECHAIN, MT_SMALLMACE, MT_BIGMACE, MT_BIGMACECHAIN, MT_SMALLGRABCHAIN,
				 MT_SMALLFIREBAR, MT_MACEPOINT, MT_CHAINMACEPOINT, MT_FIREBARPOINT, MT_FLAMEJET, MT_VERTICALFLAMEJET,
				 MT_PARTICLEGEN, MT_ITEMCAPSULE_PART, MT_OVERLAY, MT_SIGN_PIECE})
			Row(type, MF_SCENERY | MF_NOGRAVITY | MF_NOBLOCKMAP, 1);
		// Row() resets the spawn state to S_LONG, so S_BLINK is set on the row it returns. Such
		// objects go after 5 + 7 tics, which keeps the effects from piling up over the run.
		for (mobjtype_t type : {MT_FLAMEJETFLAME, MT_PARTICLE, MT_THOK, MT_SMOKE, MT_BOOSTSMOKE, MT_FASTLINE,
				 MT_FLAMESHIELDUNDERLAY, MT_SIGNSPARKLE, MT_BBZDUST, MT_SPARK, MT_FROGTONGUE, MT_FROGTONGUE_JOINT,
				 MT_ROBRA_HEAD, MT_BLUEROBRA_HEAD, MT_ROBRA_JOINT, MT_BLUEROBRA_JOINT, MT_TUBEWAYPOINT})
			Row(type, MF_NOGRAVITY | MF_NOBLOCKMAP, 1).spawnstate = S_BLINK;
		// Copies the banana's row as set up by the kItems loop (radius 12, health 3, no flags), so
		// it must come after that loop; only the height is doubled, from 24 to 48.
		Info(MT_ITEMCAPSULE) = mobjinfo[MT_BANANA];
		Info(MT_ITEMCAPSULE).height = 48 * U;
		Info(MT_ROBRA_HEAD).speed = U / 2;
		Info(MT_BLUEROBRA_HEAD).speed = U / 2;
		Info(MT_EZZPROPELLER).speed = 7 * U;
		Info(MT_FROGGER).spawnstate = S_FROGGER;
		Info(MT_FROGGER).reactiontime = 30;
		Info(MT_SMASHINGSPIKEBALL).spawnstate = S_SMASHSPIKE_FALL;
		// The course rows carry MF_NOGRAVITY; clearing it lets the spike ball fall.
		Info(MT_SMASHINGSPIKEBALL).flags = 0;
		LoadRow(8);
	}

	// Clears the row before filling it, so nothing of the built-in table reaches the digest. Any
	// field a type needs beyond these must be set after this call, as a second call would wipe it.
	mobjinfo_t &Row(mobjtype_t type, uint32_t flags, int32_t health)
	{
		mobjinfo_t &row = Info(type);
		row = {};
		row.spawnstate = S_LONG;
		row.spawnhealth = health;
		row.radius = 12 * U;
		row.height = 24 * U;
		row.activesound = 5;
		row.flags = static_cast<int32_t>(flags);
		return row;
	}

	// The draws share one random stream, so adding, removing or moving one shifts the results of
	// those after it.
	static int32_t Random(int32_t n) { return P_RandomKey(kScript, n); }
	// Somewhere along the rooms (at x when given), z drawn below zmax; the
	// draws are made one statement at a time, in the same order on every compiler.
	static mobj_t *At(mobjtype_t type, int x = -1, int zmax = 1)
	{
		if (x < 0)
			x = Random(1000);
		// The coordinates are drawn into locals because C++ leaves the order in which call
		// arguments are evaluated open. x lands from 12 to just under 1012 and y from 16 to just
		// under 112: x = 300 gives 312 and a fraction. With the default zmax of 1 the height is 0,
		// but its draw is still made.
		const fixed16_t fx = (x % 1000 + 12) * U + Random(U);
		const fixed16_t fy = (16 + Random(96)) * U;
		const fixed16_t fz = Random(zmax) * U;
		return P_SpawnMobj(fx, fy, fz, type);
	}

	// Items() picks from this list by a drawn index, so a new or moved entry changes which objects
	// appear.
	static constexpr mobjtype_t kItems[] = {MT_BANANA, MT_BOLZANITEM, MT_LANDMINE, MT_SSMINE_SHIELD, MT_DROPTARGET,
		MT_RUVAZED, MT_SINK, MT_BANANA_SPARK, MT_SPBEXPLOSION, MT_FLOATINGITEM, MT_MAGICIANBOX};
	static constexpr mobjtype_t kCompanions[] = {MT_BOOSTFLAME, MT_LIGHTNINGSHIELD, MT_BUBBLESHIELD, MT_FLAMESHIELD,
		MT_INVULNFLASH, MT_TIREGREASE, MT_SIDETRICK, MT_FORWARDTRICK, MT_KARMAHITBOX, MT_BATTLEPOINT, MT_DRIFTEXPLODE,
		MT_INSTASHIELDA, MT_INSTASHIELDB, MT_RINGSPARKS, MT_JANKSPARK, MT_PLAYERRETICULE, MT_FLAMESHIELDPAPER,
		MT_BRAKEDRIFT, MT_TRIPWIREBOOST, MT_GAINAX, MT_FZEROBOOM, MT_KARMAFIREWORK, MT_BUBBLESHIELDTRAP,
		MT_ROCKETSNEAKER};
	static constexpr mobjtype_t kCourse[] = {MT_EMBLEM, MT_ANCIENTSHRINE, MT_PRISONBLZDROP, MT_BALLOON, MT_SIGN,
		MT_WALLSPIKEBASE, MT_FLAME, MT_WAVINGFLAG1, MT_WAVINGFLAG2, MT_SMASHINGSPIKEBALL, MT_ALTVIEWMAN, MT_FALLINGROCK,
		MT_CDUFO, MT_EZZPROPELLER, MT_FROGGER, MT_ROBRA, MT_BLUEROBRA, MT_BATTLECAPSULE};

	// The player's number spreads the timers and kinds: n = 0, 1, 2, 3 give curshield 1, 2, 3, 1.
	// The blow-up goes only to player 1, whose curshield is 2, and the dash only to player 2,
	// whose curshield is 3.
	void Companions(player_t *player, int n)
	{
		player->curshield = static_cast<uint8_t>(1 + n % 3);
		player->invincibilitytimer = static_cast<uint16_t>(100 + 40 * n);
		player->tiregrease = static_cast<uint16_t>(50 + 10 * n);
		player->trickpanel = static_cast<uint8_t>(2 + n % 2);
		player->instashield = static_cast<uint8_t>(60 + n);
		player->sneakertimer = static_cast<uint16_t>(70 * n);
		player->driftboost = static_cast<uint16_t>(30 + n);
		player->bubbleblowup = static_cast<uint8_t>(n == 1 ? 40 : 0);
		player->flamedash = static_cast<uint16_t>(n == 2 ? 90 : 0);
		for (mobjtype_t type : kCompanions)
		{
			mobj_t *fx = P_SpawnMobj(player->mo->x, player->mo->y, player->mo->z, type);
			ASSERT_NE(fx, nullptr);
			P_SetTarget2(&fx->target, player->mo);
			// Only these two types draw a fuse, from 40 to 119 tics; for the others the draw is
			// skipped, not thrown away.
			fx->fuse = type == MT_DRIFTEXPLODE || type == MT_JANKSPARK ? 40 + Random(80) : 0;
			fx->extravalue1 = Random(5);
			fx->movedir = Random(INT32_MAX);
			if (type == MT_KARMAFIREWORK)
			{
				// Lifts the row's MF_NOGRAVITY for this one object, so that its upward push turns
				// into an arc.
				fx->flags &= ~MF_NOGRAVITY;
				fx->momz = 6 * U;
			}
			if (type == MT_BUBBLESHIELDTRAP)
				P_SetTarget2(&fx->tracer, player->mo);
		}
	}

	void Items()
	{
		for (int i = 0; i < 120; i++)
		{
			const mobjtype_t type = kItems[Random(static_cast<int32_t>(std::size(kItems)))];
			mobj_t *mo = At(type, -1, 48);
			ASSERT_NE(mo, nullptr);
			// Each axis gets from -4 to just under 4 units a tic.
			mo->momx = Random(8 * U) - 4 * U;
			mo->momy = Random(8 * U) - 4 * U;
			mo->threshold = Random(12);
			// Three in four get 0 with a single draw; the rest take a second draw, from 0 to 219.
			mo->reactiontime = Random(4) ? 0 : Random(220);
			mo->extravalue2 = 20 + Random(60);
			if (type == MT_SSMINE_SHIELD)
				P_SetMobjState(mo, S_SSMINE_AIR1);
		}
	}

	void Course()
	{
		// Starts from an empty waypoint table, so that sequence 7 holds just the four added here.
		P_ClearTubeWaypoints();
		mobj_t *waypoints[4];
		for (int i = 0; i < 4; i++)
		{
			waypoints[i] = At(MT_TUBEWAYPOINT, 100 + 200 * i, 30);
			// The object carries the same sequence and index that it is registered under.
			waypoints[i]->threshold = 7;
			waypoints[i]->health = i;
			P_AddTubeWaypoint(7, static_cast<uint8_t>(i), waypoints[i]);
		}
		for (mobjtype_t type : kCourse)
		{
			mobj_t *mo = At(type, -1, 40);
			ASSERT_NE(mo, nullptr);
			switch (type)
			{
			case MT_EMBLEM: mo->reactiontime = 500; break;
			case MT_BALLOON: mo->extravalue1 = 60 * U; break;
			case MT_SIGN:
				mo->z = 200 * U;
				mo->movecount = 1;
				mo->extravalue1 = 45;
				for (int i = 0; i < 3; i++)
				{
					mobj_t *part = At(MT_SIGN_PIECE, 300);
					part->extravalue1 = 4 + i;
					part->extravalue2 = i;
					// Each part goes on the front of the chain, so it must take over the old head
					// before the sign points at it. The finished chain reads extravalue2 as 2, 1,
					// 0.
					P_SetTarget2(&part->hnext, mo->hnext);
					P_SetTarget2(&mo->hnext, part);
				}
				break;
			case MT_WALLSPIKEBASE:
			case MT_FLAME:
				P_SetTarget2(&mo->target, At(MT_SMALLMACE, 300));
				mo->flags2 |= MF2_BOSSNOTRAP;
				break;
			case MT_WAVINGFLAG1:
			case MT_WAVINGFLAG2:
				// The first test passes without a draw, so a flag has at least one segment; after
				// that each draw ends the chain one time in six, which makes six segments on
				// average.
				for (mobj_t *last = mo; last == mo || Random(6);)
				{
					mobj_t *seg = At(MT_SIGN_PIECE, 300);
					P_SetTarget2(&last->tracer, seg);
					last = seg;
				}
				break;
			case MT_ALTVIEWMAN:
			case MT_BATTLECAPSULE:
				// Both kinds start from the second waypoint but hold it in different fields;
				// lastlook names the sequence that waypoint belongs to.
				P_SetTarget2(type == MT_ALTVIEWMAN ? &mo->tracer : &mo->target, waypoints[1]);
				mo->movefactor = type == MT_ALTVIEWMAN ? 4000 : 9 * U;
				mo->lastlook = 7;
				mo->cvmem = 1;
				mo->extravalue1 = type == MT_BATTLECAPSULE;
				if (type == MT_BATTLECAPSULE)
					mo->flags2 |= MF2_AMBUSH;
				break;
			case MT_EZZPROPELLER:
				for (int i = 0; i < 3; i++)
				{
					mobj_t *blade = At(MT_SIGN_PIECE, 300);
					// 0x55555555 is a third of the full 32-bit turn, so the blades stand at 0, 120
					// and 240 degrees.
					blade->angle = static_cast<binangle_t>(i) * 0x55555555u;
					P_SetTarget2(&blade->hnext, mo->hnext);
					P_SetTarget2(&mo->hnext, blade);
				}
				break;
			case MT_FROGGER: mo->reactiontime = 10; break;
			case MT_ROBRA:
			case MT_BLUEROBRA: mo->reactiontime = 5; break;
			default: break;
			}
		}
	}

	void Devices()
	{
		struct Thing
		{
			mobjtype_t type;
			std::initializer_list<int32_t> args;
		};
		const Thing things[] = {
			{MT_MACEPOINT, {4, 2, 1, 3, 30, 0, 0, 0, 128}},
			{MT_CHAINMACEPOINT, {3, 3, 0, 2, 0, 10, 2, 1, 32}},
			{MT_FIREBARPOINT, {6, 1, 0, 5, 90, 0, 0, 0, 8}},
			{MT_MACEPOINT, {3, 0, 2, 4, 0, 0, 0, 0, 0}},
			{MT_PARTICLEGEN, {3, 20, 2, 15, 4, 90}},
			{MT_PARTICLEGEN, {0, 0, 3, 0, 0, 48}},
		};
		for (const Thing &t : things)
		{
			// The braces zero the whole map thing, so arguments beyond a short list, such as the
			// generators' six, read as 0.
			mapthing_t thing{};
			int i = 0;
			for (int32_t a : t.args)
				thing.args[i++] = a;
			mobj_t *mo = At(t.type);
			ASSERT_NE(mo, nullptr);
			if (t.type == MT_PARTICLEGEN)
				P_SetupParticleGen(&thing, mo);
			else
				P_SetupMace(&thing, mo);
		}
		for (mobjtype_t type : {MT_FLAMEJET, MT_VERTICALFLAMEJET})
		{
			mobj_t *jet = At(type);
			jet->flags2 |= MF2_FIRING;
			jet->movedir = 3;
		}
		// Each pair is an item and its amount, which go into threshold and movecount.
		const int32_t capsules[][2] = {{KITEM_BANANA, 1}, {KITEM_BANANA, 3}, {KITEM_SNEAKER, 12}, {KITEM_SUPERRING, 4},
			{KITEM_INVINCIBILITY, 1}, {KITEM_SPB, 2}};
		for (const auto &c : capsules)
		{
			mobj_t *capsule = At(MT_ITEMCAPSULE, -1, 40);
			capsule->threshold = c[0];
			capsule->movecount = c[1];
			capsule->extravalue1 = capsule->scale;
		}
	}

	// The objects digest without the sparkles.
	static void AddBehaviourObjects(Digest &d)
	{
		// Every object is numbered before any is recorded, because a target may stand later in the
		// list. The map is only looked up, never walked, so the addresses it is sorted by cannot
		// affect the digest.
		std::map<const mobj_t *, uint32_t> position;
		uint32_t n = 0;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
			if (reinterpret_cast<mobj_t *>(th)->type != MT_SPARK)
				position[reinterpret_cast<mobj_t *>(th)] = n++;
		int32_t index = 0;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		{
			const mobj_t *mo = reinterpret_cast<mobj_t *>(th);
			if (mo->type == MT_SPARK)
				continue;
			d.Record("object", index++, mo);
			// Targets go in as list positions and states as numbers, since addresses differ
			// between runs. A missing target and one outside the numbering, such as a spark, both
			// give 0xFFFFFFFF.
			d.Add({{"thinking", th->function == P_MobjThinker}, {"type", mo->type}, {"x", mo->x}, {"y", mo->y},
				{"z", mo->z}, {"momx", mo->momx}, {"momy", mo->momy}, {"momz", mo->momz}, {"tics", mo->tics},
				{"health", mo->health}, {"fuse", mo->fuse}, {"scale", mo->scale}, {"movecount", mo->movecount},
				{"threshold", mo->threshold}, {"extravalue1", mo->extravalue1}, {"eflags", mo->eflags},
				{"angle", mo->angle}, {"frame", mo->frame}, {"flags", mo->flags}, {"flags2", mo->flags2},
				{"renderflags", mo->renderflags}, {"color", mo->color}, {"state", yrvo::digest::StateNumber(mo)},
				{"target", mo->target && position.count(mo->target) ? position.at(mo->target) : 0xFFFFFFFFu}});
		}
		d.Record("level");
		d.Add("leveltime", leveltime);
		yrvo::digest::AddSeeds(d);
	}
};

// Karts come first, at x = 64, 192 and so on to 960, because the companions are spawned on them.
// The order of the set-up calls fixes both the object list and the draws.
TEST_F(BehaviourDigest, EveryBehaviourKindFor700TicsGivesTheRecordedDigest)
{
	std::vector<player_t *> karts;
	for (int n = 0; n < 8; n++)
		karts.push_back(AddPlayer(n, 64 + 128 * n, 64));
	P_MapStart();
	for (int n = 0; n < 8; n++)
		Companions(karts[n], n);
	Items();
	Course();
	Devices();
	P_MapEnd();
	const std::size_t start = LiveObjects().size();
	yrvo::test::DigestTrace trace;
	for (int tic = 0; tic < 700; tic++)
	{
		P_Ticker(true);
		trace.Tic(AddBehaviourObjects);
	}
	// Eight karts, 192 companions and 120 items already make 320; course objects and devices bring
	// the rest. Both counts keep the digest from passing on a nearly empty scene.
	EXPECT_GT(start, 400u);

	EXPECT_GT(LiveObjects().size(), 200u);
	// A deliberate change to the scene, the recorded fields or a behaviour needs a new number
	// here; a mismatch without one means the simulation now runs differently.
	trace.Finish(AddBehaviourObjects, 0x5bb78e4eb72c2581ull);
}

} // namespace

} // namespace unity_playsim_behaviour_digest_test
