// Item boxes and the ring shooter in scripted races on the looping fixture
// track. Boxes are the map's things, spawned before the level ticks as a map's
// are: in a race they stand from the first tic and a kart driving through one
// breaks it into debris, holds an item after its roulette and finds the box
// back after its respawn time; in a battle they wait hidden for the start
// signal and give way to paper item spots (or, in a prison break, appear). A
// kart that stops holds the ring-shooter button: the device springs up round
// it, counts down and sends it back onto the track, then sends back the next
// kart that drives into it; a kart that lets go early, or is bumped, leaves an
// abandoned device that vanishes.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "game/g_game.h"
#include "info/sfx_numbers.h"
#include "kart/k_zuda.h"
#include "objects/k_objects.h"
#include "objects/track_race_fixture.h"
#include "playsim/d_ticcmd.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "race/k_battle.h"
#include "render/r_things.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "support/sound_device.h"
#include "support/test_world.h"
#include "world/p_specials.h"
#include "world/p_udmf.h"

namespace unity_objects_k_obj_track_race_boxes_test
{

using yrvo::test::Scoped;
using yrvo::test::TrackRace;

constexpr int16_t kItemBoxThing = 301; // the item box's editor number

class BoxTrackRace : public TrackRace
{
protected:
	// An item box placed on the map at (x, y) with its first argument, spawned as the map's things are.
	mobj_t *PlaceBox(int x, int y, int32_t kind = 0)
	{
		mapthing_t &thing = things_.emplace_back();
		TextmapThingDefaults(&thing);
		thing.type = kItemBoxThing;
		thing.x = static_cast<int16_t>(x);
		thing.y = static_cast<int16_t>(y);
		thing.args[0] = kind;
		return P_SpawnMapThing(&thing);
	}
	// Tics of a level in the game type's own rules (Race() keeps to circuit races), until done(tic) answers true.
	template <typename Drive, typename Done>
	void Play(int n, Drive drive, Done done)
	{
		for (int tic = 0; tic < n; tic++)
		{
			for (player_t *kart : karts)
				kart->cmd = drive(kart, tic);
			RunTic(karts);
			if (done(tic))
				return;
		}
	}
	static bool Touchable(const mobj_t *box) { return !(box->flags & (MF_NOCLIPTHING | MF_NOBLOCKMAP)); }
	std::deque<mapthing_t> things_; // the map's things outlive their objects
};

// A race: the boxes stand from the first tic and no start signal changes them. A kart driving through one breaks it
// into debris, holds an item once its roulette has run, and the box is back, touchable, after its respawn time.
TEST_F(BoxTrackRace, AKartDrivingThroughABoxBreaksItAndHoldsAnItem)
{
	const Scoped rules(gametyperules, static_cast<uint32_t>(GTR_CIRCUIT));
	const Scoped<uint32_t> start(starttime, 20);
	leveltime = 0;
	player_t *kart = AddPlayer(0, 100, 64);
	karts = {kart};
	mobj_t *box = PlaceBox(900, 64);
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(box->z, box->floorz) << "it stands on the track";
	EXPECT_TRUE(Touchable(box)) << "a race's box is not hidden";
	int broken = -1, back = -1, held = -1;
	bool debris = false;
	Race(
		600,
		[&](player_t *, int tic) {
			// Once the reel has spun its least, the item button stops it.
			const bool stop = kart->roulette.active && kart->roulette.elapsed >= 20 && (tic & 1);
			return Command(BT_ACCELERATE | (stop ? BT_ATTACK : 0), 0);
		},
		[&](int tic) {
			if (broken < 0 && (box->flags & MF_NOCLIPTHING))
				broken = tic;
			debris = debris || !OfType(MT_ITEM_DEBRIS).empty();
			if (broken >= 0 && back < 0 && Touchable(box) && !(box->renderflags & RF_DONTDRAW))
				back = tic;
			if (held < 0 && kart->itemtype != KITEM_NONE && kart->itemamount > 0)
				held = tic;
			return back >= 0 && held >= 0;
		});
	ASSERT_FALSE(P_MobjWasRemoved(box));
	ASSERT_GE(broken, 0) << "the kart broke the box; it stood at z " << box->z / FRACUNIT;
	EXPECT_GT(broken, static_cast<int>(starttime)) << "not before the kart could move";
	EXPECT_TRUE(debris) << "it burst into debris";
	EXPECT_GT(held, broken) << "the kart holds an item after its roulette";
	EXPECT_GT(back, broken) << "the box came back";
	EXPECT_EQ(box->target, kart->mo) << "the breaker";
	EXPECT_EQ(box->z, box->floorz) << "back where it stood";
	EXPECT_FALSE(box->flags2 & MF2_BOSSDEAD);
}

struct BattleCase
{
	const char *name;
	uint32_t rules;
	bool prisons;
	bool replaced; // by a paper item spot
};

class BoxBattle : public BoxTrackRace, public testing::WithParamInterface<BattleCase>
{
};

// A battle: the boxes spawn hidden and intangible; at the start signal, with paper items they give way to paper item
// spots that take their map things, in a prison break (or without paper items) they appear, touchable and counted.
TEST_P(BoxBattle, HiddenBoxesWaitForTheStartSignal)
{
	const BattleCase &c = GetParam();
	const Scoped rules(gametyperules, c.rules);
	const Scoped prisons(battleprisons, c.prisons);
	const Scoped<uint32_t> start(starttime, 20);
	const Scoped boxes(nummapboxes, 0);
	leveltime = 0;
	player_t *kart = AddPlayer(0, 100, 64);
	karts = {kart};
	mobj_t *box = PlaceBox(900, 64);
	ASSERT_NE(box, nullptr);
	EXPECT_FALSE(Touchable(box)) << "hidden until the start";
	EXPECT_TRUE(box->flags2 & MF2_BOSSFLEE);
	bool hidden = true;
	Play(
		static_cast<int>(starttime) + 2, [&](player_t *, int) { return Command(0, 0); },
		[&](int) {
			if (leveltime <= starttime)
				hidden = hidden && !P_MobjWasRemoved(box) && !Touchable(box);
			return false;
		});
	EXPECT_TRUE(hidden) << "nobody could take it before the start";
	const mapthing_t &thing = things_.back();
	if (c.replaced)
	{
		EXPECT_TRUE(P_MobjWasRemoved(box)) << "the box gave way";
		ASSERT_NE(thing.mobj, nullptr);
		EXPECT_EQ(thing.mobj->type, MT_PAPERITEMSPOT);
		EXPECT_EQ(thing.mobj->spawnpoint, &thing);
		EXPECT_EQ(nummapboxes, 0);
		return;
	}
	ASSERT_FALSE(P_MobjWasRemoved(box));
	EXPECT_TRUE(Touchable(box));
	EXPECT_FALSE(box->flags2 & MF2_BOSSFLEE);
	EXPECT_EQ(box->renderflags & (RF_TRANSMASK | RF_BLENDMASK | RF_DONTDRAW), 0u);
	EXPECT_EQ(nummapboxes, 1);
	EXPECT_TRUE(OfType(MT_PAPERITEMSPOT).empty());
}

INSTANTIATE_TEST_SUITE_P(Rules, BoxBattle,
	testing::Values(BattleCase{"PaperItems", GTR_BUMPERS | GTR_PAPERITEMS, false, true},
		BattleCase{"PrisonBreak", GTR_BUMPERS | GTR_PAPERITEMS, true, false},
		BattleCase{"NoPaperItems", GTR_BUMPERS, false, false}),
	[](const testing::TestParamInfo<BattleCase> &info) { return std::string(info.param.name); });

// A box from the map with a kind other than 0 or 1 is an ordinary box, and the map's loader hears of it once.
TEST_F(BoxTrackRace, ABoxOfAnUnknownKindIsAnOrdinaryBoxWithOneWarning)
{
	const Scoped rules(gametyperules, static_cast<uint32_t>(GTR_CIRCUIT));
	struct Case
	{
		int32_t kind;
		bool counted_apart;
		bool warned;
	};
	for (const Case &c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{-1, false, true},
			 Case{1 << 30, false, true}})
	{
		mobj_t *box = nullptr;
		const std::string text = yrvo::test::Captured([&] { box = PlaceBox(900, 64, c.kind); });
		ASSERT_NE(box, nullptr) << c.kind;
		EXPECT_EQ((box->flags2 & MF2_BOSSDEAD) != 0, c.counted_apart) << c.kind;
		const std::string warning = "Item box at (900, 64) has an unknown kind " + std::to_string(c.kind);
		EXPECT_EQ(text.find(warning) != std::string::npos, c.warned) << text;
		EXPECT_EQ(text.find(warning) == text.rfind(warning), true) << "once: " << text;
		P_RemoveMobj(box);
	}
}

class RingShooterRace : public BoxTrackRace
{
protected:
	void SetUp() override
	{
		BoxTrackRace::SetUp();
		yrvo::test::RecordSounds();
		yrvo::test::ListenAt(0, 0, 0); // the device's sounds are heard
		leveltime = starttime + 1;     // the race is on
	}
	static mobj_t *Device()
	{
		const std::vector<mobj_t *> bases = OfType(MT_RINGSHOOTER);
		return bases.empty() ? nullptr : bases.front();
	}
	static int Started(int32_t sfx)
	{
		int count = 0;
		for (const int32_t n : yrvo::test::SoundsStarted())
			count += n == sfx;
		return count;
	}
	static size_t Parts()
	{
		return OfType(MT_RINGSHOOTER_PART).size() + OfType(MT_RINGSHOOTER_SCREEN).size() +
			OfType(MT_TIREGRABBER).size();
	}
	// The screen's digit overlays (the front one may show the face).
	static size_t Digits()
	{
		size_t count = 0;
		for (mobj_t *overlay : OfType(MT_OVERLAY))
			for (const int32_t state : {S_RINGSHOOTER_NUMBERBACK, S_RINGSHOOTER_NUMBERFRONT, S_RINGSHOOTER_FACE})
				count += overlay->state == &states[state];
		return count;
	}
	// The screen's front digit once it shows a face.
	static mobj_t *Face()
	{
		for (mobj_t *overlay : OfType(MT_OVERLAY))
			if (overlay->state == &states[S_RINGSHOOTER_FACE])
				return overlay;
		return nullptr;
	}
};

// A kart that has stopped holds the ring-shooter button (and the throttle, which the device overrules): the device
// springs up round it, holds it in place through three steps of its count, and sends it back onto the track, then
// shows its face. The kart behind drives into the finished device and is sent back too; the device goes at the end
// of its time with every part, and nobody keeps a reference to it.
TEST_F(RingShooterRace, AStoppedKartBuildsTheDeviceRidesItBackAndTheNextKartUsesItToo)
{
	player_t *fallen = AddPlayer(0, 400, 64), *chaser = AddPlayer(1, 100, 64);
	karts = {fallen, chaser};
	const fixed16_t x = fallen->mo->x;
	mobj_t *base = nullptr;
	int built = -1, finished = -1, sentback = -1, chased = -1, gone = -1;
	bool held = true, frozen = true, fallenbyshooter = false, chaserbyshooter = false;
	Race(
		700,
		[&](player_t *kart, int) {
			if (kart == fallen)
				return Command(sentback < 0 ? BT_RESPAWNPRESS | BT_ACCELERATE : 0, 0);
			return Command(sentback >= 0 ? BT_ACCELERATE : 0, 0);
		},
		[&](int tic) {
			if (!base && (base = Device()))
			{
				built = tic;
				EXPECT_EQ(fallen->ringshooter, base);
				EXPECT_EQ(base->cusval, 0) << "the builder's face";
				EXPECT_EQ(Parts(), 11u) << "two posts, four panels, a screen, four grabbers";
			}
			if (!base)
				return false;
			if (finished < 0 && !P_MobjWasRemoved(base) && base->threshold == -1)
				finished = tic;
			if (sentback < 0 && fallen->respawn.state != RESPAWNST_NONE)
			{
				sentback = tic;
				fallenbyshooter = fallen->respawn.fromshooter;
			}
			if (sentback < 0)
			{
				held = held && fallen->mo->x == x && fallen->mo->momx == 0;
				frozen = frozen && Obj_PlayerRingShooterFreeze(fallen);
			}
			if (chased < 0 && chaser->respawn.state != RESPAWNST_NONE)
			{
				chased = tic;
				chaserbyshooter = chaser->respawn.fromshooter;
			}
			if (gone < 0 && P_MobjWasRemoved(base))
				gone = tic;
			return gone >= 0;
		});
	ASSERT_EQ(built, 0) << "the first tic's press built it";
	EXPECT_TRUE(held) << "the device held the kart in place while it built";
	EXPECT_TRUE(frozen) << "the zuda code asked the device and found it frozen";
	ASSERT_GT(finished, built);
	ASSERT_GT(sentback, finished) << "the count sent the builder back";
	EXPECT_EQ(Started(sfx_s3ka7), 3) << "three steps of the count";
	EXPECT_EQ(Started(sfx_s3kad), 1);
	EXPECT_NEAR(sentback - finished, 3 * 35, 2);
	EXPECT_TRUE(fallenbyshooter);
	EXPECT_EQ(fallen->ringshooter, nullptr);
	ASSERT_GT(chased, sentback) << "the kart behind drove into the device and was sent back";
	EXPECT_TRUE(chaserbyshooter);
	ASSERT_GT(gone, chased);
	EXPECT_GE(gone - chased, 138) << "a use gives it its time again";
	EXPECT_EQ(Parts(), 0u) << "its parts went with it";
	EXPECT_EQ(Digits(), 0u) << "and its digits";
	EXPECT_EQ(fallen->ringshooter, nullptr);
	EXPECT_EQ(chaser->ringshooter, nullptr);
}

// The face the finished device shows: the builder's skin and colour, at its own place on the screen.
TEST_F(RingShooterRace, TheFinishedDeviceShowsItsBuildersFace)
{
	player_t *fallen = AddPlayer(0, 400, 64);
	karts = {fallen};
	mobj_t *face = nullptr;
	Race(
		400, [&](player_t *, int) { return Command(fallen->respawn.state ? 0 : BT_RESPAWNPRESS, 0); },
		[&](int) {
			face = Face();
			return face && face->threshold == 5;
		});
	ASSERT_NE(face, nullptr) << "the front digit became a face";
	EXPECT_EQ(face->skin, fallen->mo->skin);
	EXPECT_EQ(face->color, fallen->mo->color);
	EXPECT_EQ(face->threshold, 5);
	EXPECT_EQ(face->spritexoffset, 16 * FRACUNIT);
	EXPECT_EQ(face->spriteyoffset, FixedDiv(11 * FRACUNIT, 22 * FRACUNIT / 32) + 28 * FRACUNIT);
}

struct AbandonCase
{
	const char *name;
	int release; // the tic the builder lets go (-1: never)
	bool bumped; // a kart drives into the builder
};

class RingShooterAbandoned : public RingShooterRace, public testing::WithParamInterface<AbandonCase>
{
};

// A builder that lets go before the grabbers close, or that another kart bumps, abandons its device: it vanishes
// within 17 tics with its parts, sends nobody back, and the kart drives off free.
TEST_P(RingShooterAbandoned, AnAbandonedDeviceVanishesAndSendsNobodyBack)
{
	const AbandonCase &c = GetParam();
	player_t *fallen = AddPlayer(0, 400, 64), *other = AddPlayer(1, c.bumped ? 250 : 2000, 64);
	karts = {fallen, other};
	fallen->flashing = other->flashing = 0; // not just spawned: karts that flash pass through each other
	mobj_t *base = nullptr;
	int abandoned = -1, gone = -1;
	Race(
		200,
		[&](player_t *kart, int tic) {
			if (kart == other)
				return Command(c.bumped ? BT_ACCELERATE : 0, 0);
			const bool holding = abandoned < 0 && (c.release < 0 || tic < c.release);
			return Command(holding ? BT_RESPAWNPRESS : BT_ACCELERATE, 0);
		},
		[&](int tic) {
			if (!base)
				base = Device();
			if (!base)
				return false;
			if (abandoned < 0 && !P_MobjWasRemoved(base) && base->cvmem == 1)
			{
				abandoned = tic;
				EXPECT_FALSE(Obj_PlayerRingShooterFreeze(fallen));
			}
			if (gone < 0 && P_MobjWasRemoved(base))
				gone = tic;
			return gone >= 0 && tic > gone + 10;
		});
	ASSERT_NE(base, nullptr) << "it was built";
	ASSERT_GE(abandoned, 0) << "it was abandoned";
	ASSERT_GE(gone, abandoned);
	EXPECT_LE(gone - abandoned, 17);
	EXPECT_EQ(Parts(), 0u);
	EXPECT_EQ(fallen->respawn.state, RESPAWNST_NONE) << "nobody was sent back";
	EXPECT_EQ(other->respawn.state, RESPAWNST_NONE);
	EXPECT_EQ(fallen->ringshooter, nullptr);
	if (!c.bumped)
	{
		EXPECT_GT(fallen->speed, 0) << "free to drive off";
	}
}

INSTANTIATE_TEST_SUITE_P(Ways, RingShooterAbandoned,
	testing::Values(AbandonCase{"LetGoEarly", 6, false}, AbandonCase{"Bumped", -1, true}),
	[](const testing::TestParamInfo<AbandonCase> &info) { return std::string(info.param.name); });

} // namespace unity_objects_k_obj_track_race_boxes_test
