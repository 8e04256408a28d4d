// Scrollers, friction and pushers: what the level-start passes make from line
// specials and sector friction, and how the thinkers move offsets and objects.
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <string>
#include <vector>

#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "info/info.h"
#include "playsim/p_user.h"
#include "render/r_fps.h"
#include "world/p_levelthinker.h"
#include "specials_test_util.h"

namespace unity_world_scrollers_test
{

namespace
{

using Q = TextmapWriter;

// Room r of Rooms(): line 4r runs north (dx 0, dy 128), 4r + 1 east (dx 128),
// 4r + 2 south, 4r + 3 west; side n belongs to line n.
int Line(int room, int which)
{
	return 4 * room + which;
}

void SetLine(Q &map, int line, int special, const std::vector<int> &args, int id = 0)
{
	map.Set("linedef", static_cast<std::size_t>(line), "special", std::to_string(special));
	for (std::size_t i = 0; i < args.size(); i++)
		map.Set("linedef", static_cast<std::size_t>(line), "arg" + std::to_string(i), std::to_string(args[i]));
	if (id)
		map.Set("linedef", static_cast<std::size_t>(line), "id", std::to_string(id));
}

template <auto Think, typename T = thinkrecord_t<Think>>
std::vector<T *> ThinkersOf()
{
	std::vector<T *> found;
	for (thinker_t *th = thlist[THINK_MAIN].next; th != &thlist[THINK_MAIN]; th = th->next)
		if (P_ThinkerRuns<Think>(th))
			found.push_back(reinterpret_cast<T *>(th));
	return found;
}

class ScrollerTest : public SpecialsTest
{
protected:
	// The three level-start passes in their order; the debug lines land in log.
	void Spawn()
	{
		testing::internal::CaptureStderr();
		P_SpawnScrollers();
		P_SpawnFriction();
		P_SpawnPushers();
		log = testing::internal::GetCapturedStderr();
	}

	// Loads another map over the last one, with empty thinker lists.
	void Reload(const TextmapWriter &map)
	{
		P_InitThinkers();
		Z_FreeTags(ZT_LEVSPEC, ZT_LEVSPEC);
		P_UnloadLevel();
		R_InitializeLevelInterpolators();
		LoadRooms(map);
	}

	// Puts the object into the sector's list of touching objects.
	void Touch(mobj_t *mo, sector_t *sector)
	{
		msecnode_t &node = nodes_.emplace_back();
		node.m_thing = mo;
		node.m_sector = sector;
		node.m_thinglist_next = sector->touching_thinglist;
		sector->touching_thinglist = &node;
	}

	// An object of the type standing on the floor of sector s, touching it.
	mobj_t *Stand(FakeObject &object, int s, uint32_t flags = MF_PUSHABLE)
	{
		object.PlaceIn(&sectors[s], sectors[s].floorheight);
		object->flags = flags;
		object->friction = 0xF500;
		Touch(object.get(), &sectors[s]);
		return object.get();
	}

	std::deque<msecnode_t> nodes_;
};

// ------------------------------------------------------------------ friction

TEST_F(ScrollerTest, FrictionPassMakesThinkersForFloorsOfTheirOwnGrip)
{
	struct Case
	{
		const char *friction; // map text value
		bool made;
		fixed16_t friction16, movefactor;
	};
	const Case cases[] = {
		{"0.95703125", false, 0, 0},               // the default, 0xF500
		{"1.0", true, FRACUNIT, 0xA800},           // the stickiest floor
		{"0.0", true, 0, FRACUNIT},                // ice
		{"2.0", true, FRACUNIT, 0xA800},           // held at 1.0
		{"-0.5", true, 0, FRACUNIT},               // held at 0
		{"0.875", true, 0xE000, FRACUNIT},         // slipperier than the default
		{"0.96875", true, 0xF800, 59192},          // a little stickier
		{"0.0000457763671875", true, 3, FRACUNIT}, // below 4: no division
	};
	const int count = static_cast<int>(std::size(cases));
	Q map = Rooms(count);
	for (int i = 0; i < count; i++)
		map.Set("sector", static_cast<std::size_t>(i), "friction", cases[i].friction);
	LoadRooms(map);
	Spawn();
	const auto frictions = ThinkersOf<T_Friction>();
	std::size_t next = 0;
	for (int i = 0; i < count; i++)
	{
		const Case &c = cases[i];
		if (!c.made)
		{
			EXPECT_TRUE(next >= frictions.size() || frictions[next]->affectee != i) << c.friction;
			continue;
		}
		ASSERT_LT(next, frictions.size()) << c.friction;
		const friction_t *f = frictions[next++];
		EXPECT_EQ(f->affectee, i) << c.friction;
		EXPECT_EQ(f->friction, c.friction16) << c.friction;
		EXPECT_EQ(f->movefactor, c.movefactor) << c.friction;
		EXPECT_FALSE(f->roverfriction);
	}
	EXPECT_EQ(next, frictions.size());
}

// An object standing on two floors takes the lower friction, whichever thinker runs first.
TEST_F(ScrollerTest, TheSlipperiestFloorWins)
{
	Q map = Rooms(2);
	map.Set("sector", 0, "friction", "0.875");  // 0xE000
	map.Set("sector", 1, "friction", "0.8125"); // 0xD000
	LoadRooms(map);
	Spawn();
	const auto frictions = ThinkersOf<T_Friction>();
	ASSERT_EQ(frictions.size(), 2u);

	FakeObject kart, crate, flier, jumper;
	FakePlayer player;
	player.Attach(kart);
	for (FakeObject *o : {&kart, &crate, &flier, &jumper})
	{
		Stand(*o, 0);
		Touch(o->get(), &sectors[1]);
	}
	flier->flags |= MF_NOGRAVITY;
	jumper->z += FRACUNIT;
	for (bool reversed : {false, true})
	{
		for (FakeObject *o : {&kart, &crate, &flier, &jumper})
		{
			(*o)->friction = 0xF500;
			(*o)->movefactor = FRACUNIT;
		}
		frictions[0]->movefactor = 0x11111;
		frictions[1]->movefactor = 0x22222;
		T_Friction(frictions[reversed ? 1 : 0]);
		T_Friction(frictions[reversed ? 0 : 1]);
		EXPECT_EQ(kart->friction, 0xD000) << reversed;
		EXPECT_EQ(kart->movefactor, 0x22222) << "a player takes the move factor";
		EXPECT_EQ(crate->friction, 0xD000);
		EXPECT_EQ(crate->movefactor, FRACUNIT) << "other objects keep theirs";
		EXPECT_EQ(flier->friction, 0xF500) << "objects without gravity are not held";
		EXPECT_EQ(jumper->friction, 0xF500) << "nor are objects in the air";
	}
}

// A 3D floor's copy acts on objects standing on the slab's top only.
TEST_F(ScrollerTest, RoverFrictionActsOnTheSlabTop)
{
	Q map = Rooms(2);
	map.Set("sector", 1, "heightfloor", "32");
	map.Set("sector", 1, "heightceiling", "64");
	LoadRooms(map);
	auto *f = P_NewLevelThinker<T_Friction>();
	f->friction = 0xE000;
	f->movefactor = FRACUNIT;
	f->affectee = 0;
	f->referrer = 1;
	f->roverfriction = 1;
	FakeObject onTop, below;
	Stand(onTop, 0);
	onTop->z = onTop->floorz = 64 * FRACUNIT;
	Stand(below, 0);
	T_Friction(f);
	EXPECT_EQ(onTop->friction, 0xE000);
	EXPECT_EQ(below->friction, 0xF500);
}

// ------------------------------------------------------------------ wall scrollers

TEST_F(ScrollerTest, LineScrollerPicksItsSidesAndReportsAMissingBackSide)
{
	struct Case
	{
		int which; // args[0]
		bool twoSided;
		bool front, back; // sides that scroll
		bool message;
	};
	const Case cases[] = {
		{0, false, true, false, false},
		{1, false, false, false, true},
		{2, false, true, false, true},
		{0, true, true, false, false},
		{1, true, false, true, false},
		{2, true, true, true, false},
		{7, true, true, true, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "args[0] " << c.which << (c.twoSided ? " two-sided" : " one-sided"));
		Q map = Rooms(2);
		const int line = Line(0, 1);
		SetLine(map, line, 500, {c.which, 32, -64});
		if (c.twoSided)
		{
			map.Block("sidedef", {{"sector", "1"}}); // side 8
			map.Set("linedef", static_cast<std::size_t>(line), "sideback", "8");
			map.Set("linedef", static_cast<std::size_t>(line), "twosided", "true");
		}
		Reload(map);
		Spawn();
		EXPECT_EQ(log, c.message ? "Line special 500 (line #1) missing back side!\n" : "");
		RunSpecialThinkers();
		R_UpdateLevelInterpolators();
		RunSpecialThinkers();
		R_UpdateLevelInterpolators();
		// args are 1/32 units per tic; the horizontal step runs against args[1].
		const fixed16_t front = c.front ? -2 * FRACUNIT : 0, frontRow = c.front ? -4 * FRACUNIT : 0;
		EXPECT_EQ(sides[line].textureoffset, front);
		EXPECT_EQ(sides[line].rowoffset, frontRow);
		if (c.twoSided)
		{
			EXPECT_EQ(sides[8].textureoffset, c.back ? -2 * FRACUNIT : 0);
		}
		ASSERT_EQ(levelinterpolators_len, static_cast<std::size_t>(c.front + c.back));
		for (std::size_t i = 0; i < levelinterpolators_len; i++)
		{
			const levelinterp_t *interp = &levelinterpolators[i];
			ASSERT_EQ(interp->type, LVLINTERP_SideScroll);
			// The previous tic's offsets and the current ones.
			const side_t *side = interp->sidescroll.side;
			EXPECT_EQ(interp->sidescroll.newtextureoffset, side->textureoffset);
			EXPECT_EQ(interp->sidescroll.newrowoffset, side->rowoffset);
			EXPECT_EQ(interp->sidescroll.oldtextureoffset, side->textureoffset / 2);
			EXPECT_EQ(interp->sidescroll.oldrowoffset, side->rowoffset / 2);
		}
		for (const scroller_t *s : ThinkersOf<T_Scroll>())
		{
			EXPECT_EQ(s->type, SC_SIDE);
			EXPECT_EQ(s->control, -1);
		}
		cht_debug = 0; // the message is a game-logic debug line
		P_InitThinkers();
		Spawn();
		EXPECT_EQ(log, "");
		cht_debug = DBG_GAMELOGIC;
	}
}

// 502 scrolls the other lines of its tag, unnegated, driven by its front sector.
TEST_F(ScrollerTest, TaggedLineScrollersFollowTheirControlSector)
{
	Q map = Rooms(3);
	SetLine(map, Line(0, 0), 502, {7, 0, 32, 64, 2}, 7); // tagged 7 itself: left alone
	map.Set("linedef", static_cast<std::size_t>(Line(1, 1)), "id", "7");
	SetLine(map, Line(0, 2), 502, {8, 0, 32, 0, 1});
	map.Set("linedef", static_cast<std::size_t>(Line(2, 1)), "id", "8");
	SetLine(map, Line(0, 3), 502, {9, 0, 64, 32, 0});
	map.Set("linedef", static_cast<std::size_t>(Line(2, 3)), "id", "9");
	LoadRooms(map);
	Spawn();
	const auto scrollers = ThinkersOf<T_Scroll>();
	ASSERT_EQ(scrollers.size(), 3u);
	EXPECT_EQ(scrollers[0]->affectee, Line(1, 1));
	EXPECT_EQ(scrollers[0]->dx, FRACUNIT);
	EXPECT_EQ(scrollers[0]->dy, 2 * FRACUNIT);
	EXPECT_EQ(scrollers[0]->control, 0);
	EXPECT_EQ(scrollers[0]->last_height, 128 * FRACUNIT);
	EXPECT_FALSE(scrollers[0]->accel);
	EXPECT_EQ(scrollers[1]->control, 0);
	EXPECT_TRUE(scrollers[1]->accel);
	EXPECT_EQ(scrollers[2]->control, -1);

	side_t &driven = sides[Line(1, 1)], &accelerated = sides[Line(2, 1)], &constant = sides[Line(2, 3)];
	RunSpecialThinkers();
	EXPECT_EQ(driven.textureoffset, 0) << "no height change, no scroll";
	EXPECT_EQ(constant.textureoffset, 2 * FRACUNIT);
	EXPECT_EQ(constant.rowoffset, FRACUNIT);
	sectors[0].floorheight += 3 * FRACUNIT;
	RunSpecialThinkers();
	EXPECT_EQ(driven.textureoffset, 3 * FRACUNIT);
	EXPECT_EQ(driven.rowoffset, 6 * FRACUNIT);
	EXPECT_EQ(accelerated.textureoffset, 3 * FRACUNIT);
	RunSpecialThinkers();
	EXPECT_EQ(driven.textureoffset, 3 * FRACUNIT);
	EXPECT_EQ(accelerated.textureoffset, 6 * FRACUNIT) << "an accelerating scroller keeps its speed";
}

// ------------------------------------------------------------------ plane scrollers

TEST_F(ScrollerTest, PlaneScrollerPlanesAndEffects)
{
	struct Case
	{
		int planes, effects;
		std::vector<int32_t> types;
	};
	const Case cases[] = {
		{0, 1, {SC_FLOOR}},
		{0, 2, {SC_CARRY}},
		{0, 0, {SC_CARRY, SC_FLOOR}},
		{1, 1, {SC_CEILING}},
		{1, 2, {SC_CARRY_CEILING}},
		{2, 0, {SC_CARRY, SC_FLOOR, SC_CARRY_CEILING, SC_CEILING}},
		{-1, 3, {SC_CARRY, SC_FLOOR, SC_CARRY_CEILING, SC_CEILING}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "planes " << c.planes << " effects " << c.effects);
		Q map = Rooms(1);
		SetLine(map, Line(0, 1), 510, {0, c.planes, c.effects, 32, 4}); // east, 1 unit per tic
		Reload(map);
		Spawn();
		const auto scrollers = ThinkersOf<T_Scroll>();
		ASSERT_EQ(scrollers.size(), c.types.size());
		bool carries = false;
		std::size_t textures = 0;
		for (std::size_t i = 0; i < scrollers.size(); i++)
		{
			const scroller_t *s = scrollers[i];
			EXPECT_EQ(s->type, c.types[i]);
			EXPECT_EQ(s->affectee, 0);
			EXPECT_FALSE(s->exclusive) << "args[4] bit 2 set";
			const bool carry = s->type == SC_CARRY || s->type == SC_CARRY_CEILING;
			carries |= carry;
			textures += !carry;
			EXPECT_EQ(s->dx, carry ? 0xB00 : -FRACUNIT);
			EXPECT_EQ(s->dy, 0);
		}
		EXPECT_EQ((sectors[0].specialflags & SSF_CONVEYOR) != 0, carries);
		ASSERT_EQ(levelinterpolators_len, textures);
		for (std::size_t i = 0; i < levelinterpolators_len; i++)
			EXPECT_EQ(levelinterpolators[i].type, LVLINTERP_SectorScroll);
	}
}

TEST_F(ScrollerTest, PlaneScrollersReachTaggedSectorsWithTheirSpeedAndControl)
{
	Q map = Rooms(3);
	map.Set("sector", 1, "id", "4");
	map.Set("sector", 2, "id", "4");
	// North at 16 units per tic over a line of 128: 0.5 per tic; front sector accelerating.
	SetLine(map, Line(0, 0), 510, {4, 0, 1, 16, 1});
	LoadRooms(map);
	sectors[0].floorheight = 8 * FRACUNIT;
	Spawn();
	const auto scrollers = ThinkersOf<T_Scroll>();
	ASSERT_EQ(scrollers.size(), 2u);
	for (int i = 0; i < 2; i++)
	{
		EXPECT_EQ(scrollers[i]->affectee, i + 1);
		EXPECT_EQ(scrollers[i]->dx, 0);
		EXPECT_EQ(scrollers[i]->dy, FRACUNIT / 2);
		EXPECT_EQ(scrollers[i]->control, 0);
		EXPECT_TRUE(scrollers[i]->accel);
		EXPECT_TRUE(scrollers[i]->exclusive);
		EXPECT_EQ(scrollers[i]->last_height, 136 * FRACUNIT);
	}
	EXPECT_EQ(sectors[0].specialflags & SSF_CONVEYOR, 0u);
}

// ------------------------------------------------------------------ carrying

TEST_F(ScrollerTest, CarriedObjectsTakeTheStepScaledToTheirGrip)
{
	struct Case
	{
		fixed16_t friction;
		bool player;
		fixed16_t momx;
	};
	const fixed16_t step = 0xB00; // a conveyor of 1 unit per tic
	const Case cases[] = {
		{0xF500, false, step},
		{0, false, step},        // no grip of its own: the plain step
		{0xE000, false, 0x2000}, // (step / 0xB00) × (1.0 - friction)
		{FRACUNIT, false, 0},    // a floor of full grip carries nothing
		{0xF500, true, step},
	};
	LoadRooms(Rooms(1));
	for (const Case &c : cases)
	{
		FakeObject object;
		FakePlayer player;
		if (c.player)
			player.Attach(object);
		object->friction = c.friction;
		object->momx = 5;
		P_DoScrollMove(object.get(), step, -step, 0);
		EXPECT_EQ(object->momx, 5 + c.momx) << c.friction;
		EXPECT_EQ(object->momy, -c.momx) << c.friction;
		EXPECT_FALSE(object->eflags & MFE_PUSHED);
		if (c.player)
		{
			player->cmomx = FRACUNIT;
			player->cmomy = 0;
			P_DoScrollMove(object.get(), step, step, 1);
			EXPECT_EQ(player->cmomx, FixedMul(FRACUNIT + step, 0xF500));
			EXPECT_EQ(player->cmomy, FixedMul(step, 0xF500));
			EXPECT_TRUE(object->eflags & MFE_PUSHED);
			P_DoScrollMove(object.get(), 0, 0, 0);
			EXPECT_EQ(player->cmomx, 0) << "a still conveyor ends the conveyor momentum";
			EXPECT_EQ(player->cmomy, 0);
		}
	}
}

// A level's conveyor moves an object standing on it each tic; an exclusive one once per tic.
TEST_F(ScrollerTest, ConveyorCarriesEachTic)
{
	Q map = Rooms(1);
	SetLine(map, Line(0, 1), 510, {0, 0, 2, 32, 0}); // floor, carrying only, exclusive
	SetLine(map, Line(0, 3), 510, {0, 0, 2, 32, 0}); // a second one running west
	LoadRooms(map);
	Spawn();
	ASSERT_EQ(ThinkersOf<T_Scroll>().size(), 2u);
	FakeObject crate, flier;
	Stand(crate, 0);
	Stand(flier, 0, MF_NOGRAVITY);
	for (int tic = 1; tic <= 3; tic++)
	{
		RunSpecialThinkers();
		EXPECT_EQ(crate->momx, tic * 0xB00) << "the first conveyor only";
		crate->eflags &= static_cast<uint16_t>(~MFE_PUSHED); // the object's tic ends the push
	}
	EXPECT_EQ(flier->momx, 0);
}

// ------------------------------------------------------------------ pushers

TEST_F(ScrollerTest, PusherPassMakesOnePusherPerSector)
{
	Q map = Rooms(3);
	map.Set("sector", 1, "id", "5");
	map.Set("sector", 2, "id", "5");
	SetLine(map, Line(0, 1), 541, {5, 4, -2, 1, 3}); // east, strength 4, down 2, current, slider
	SetLine(map, Line(0, 0), 541, {0, 2, 0, 0, 0});  // north, front sector, wind, exclusive
	LoadRooms(map);
	Spawn();
	const auto pushers = ThinkersOf<T_Pusher>();
	ASSERT_EQ(pushers.size(), 3u);
	// Lines in order: line 0 (north) first.
	EXPECT_EQ(pushers[0]->affectee, 0);
	EXPECT_EQ(pushers[0]->x_mag, 0);
	EXPECT_EQ(pushers[0]->y_mag, 2 * FRACUNIT);
	EXPECT_EQ(pushers[0]->type, 0);
	EXPECT_TRUE(pushers[0]->exclusive);
	EXPECT_FALSE(pushers[0]->slider);
	for (int i = 1; i < 3; i++)
	{
		EXPECT_EQ(pushers[i]->affectee, i);
		EXPECT_EQ(pushers[i]->x_mag, 4 * FRACUNIT);
		EXPECT_EQ(pushers[i]->y_mag, 0);
		EXPECT_EQ(pushers[i]->z_mag, -2 * FRACUNIT);
		EXPECT_EQ(pushers[i]->type, 1);
		EXPECT_FALSE(pushers[i]->exclusive);
		EXPECT_TRUE(pushers[i]->slider);
		EXPECT_FALSE(pushers[i]->roverpusher);
	}
	for (int s = 0; s < 3; s++)
		EXPECT_TRUE(sectors[s].specialflags & SSF_WINDCURRENT) << s;
}

TEST_F(ScrollerTest, ZeroLengthPusherLineStillMakesAPusher)
{
	Q map = Rooms(1);
	SetLine(map, Line(0, 1), 541, {0, 1, 0, 0, 0});
	LoadRooms(map);
	lines[Line(0, 1)].dx = lines[Line(0, 1)].dy = 0; // both ends at one point
	Spawn();
	const auto pushers = ThinkersOf<T_Pusher>();
	ASSERT_EQ(pushers.size(), 1u);
	EXPECT_EQ(pushers[0]->x_mag, INT32_MAX);
	EXPECT_EQ(pushers[0]->y_mag, INT32_MAX);
}

class PusherTest : public ScrollerTest
{
protected:
	void SetUp() override
	{
		ScrollerTest::SetUp();
		Q map = Rooms(2);
		map.Set("sector", 1, "heightfloor", "32");
		map.Set("sector", 1, "heightceiling", "96");
		LoadRooms(map);
	}

	pusher_t *AddPusher(int32_t type, int32_t sector = 0, bool exclusive = false)
	{
		auto *p = P_NewLevelThinker<T_Pusher>();
		p->type = type;
		p->x_mag = 256 * FRACUNIT; // full strength 2 units, half 1
		p->y_mag = -512 * FRACUNIT;
		p->z_mag = 128 * FRACUNIT;
		p->affectee = sector;
		p->exclusive = exclusive;
		return p;
	}
};

TEST_F(PusherTest, WindBlowsHarderInTheAirAndCurrentsOnlyOnTheFloor)
{
	struct Case
	{
		int32_t type;
		bool airborne;
		int units; // horizontal push in x
	};
	const Case cases[] = {
		{0, false, 1}, {0, true, 2}, {1, false, 2}, {1, true, 0}, {2, false, 0}, {2, true, 0},
		{-1, false, 0}, // other kinds push nothing
	};
	for (const Case &c : cases)
	{
		P_InitThinkers();
		pusher_t *p = AddPusher(c.type);
		FakeObject crate;
		sectors[0].touching_thinglist = nullptr;
		Stand(crate, 0);
		if (c.airborne)
			crate->z += 10 * FRACUNIT;
		T_Pusher(p);
		EXPECT_EQ(crate->momx, c.units * FRACUNIT) << c.type << " " << c.airborne;
		EXPECT_EQ(crate->momy, -2 * c.units * FRACUNIT) << c.type << " " << c.airborne;
		EXPECT_EQ(crate->momz, c.units * FRACUNIT / 2) << c.type << " " << c.airborne;
	}
}

// A 3D floor's copy: sector 1 is the slab from 32 to 96 inside sector 0.
TEST_F(PusherTest, RoverPusherActsByHowFarTheObjectIsInside)
{
	struct Case
	{
		int32_t type;
		int z; // object 32 high
		bool flipped;
		int units;
	};
	const Case cases[] = {
		{0, 40, false, 2},                    // centre inside
		{1, 40, false, 2}, {0, 84, false, 1}, // centre above the top, feet inside: wind half
		{1, 84, false, 2},                    // current full
		{0, 100, false, 0},                   // above
		{0, 10, false, 0},                    // centre below the bottom
		{0, 40, true, 2}, {0, 10, true, 1},   // upside down, head inside, centre below
		{0, 97, true, 0},                     // centre above the top
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "type " << c.type << " z " << c.z << (c.flipped ? " flipped" : ""));
		P_InitThinkers();
		pusher_t *p = AddPusher(c.type);
		p->roverpusher = 1;
		p->referrer = 1;
		FakeObject crate;
		sectors[0].touching_thinglist = nullptr;
		Stand(crate, 0);
		crate->z = c.z * FRACUNIT;
		if (c.flipped)
			crate->eflags |= MFE_VERTICALFLIP;
		T_Pusher(p);
		EXPECT_EQ(crate->momx, c.units * FRACUNIT);
	}
}

TEST_F(PusherTest, ExclusivePushersMoveAnObjectOncePerTic)
{
	for (bool exclusive : {true, false})
	{
		P_InitThinkers();
		AddPusher(1, 0, exclusive);
		AddPusher(1, 0, exclusive);
		FakeObject crate;
		sectors[0].touching_thinglist = nullptr;
		Stand(crate, 0);
		RunSpecialThinkers();
		EXPECT_EQ(crate->momx, (exclusive ? 2 : 4) * FRACUNIT);
		EXPECT_EQ((crate->eflags & MFE_PUSHED) != 0, exclusive);
		crate->eflags &= static_cast<uint16_t>(~MFE_PUSHED);
		RunSpecialThinkers();
		EXPECT_EQ(crate->momx, (exclusive ? 4 : 8) * FRACUNIT) << "pushed again the next tic";
	}
}

TEST_F(PusherTest, OnlyPushableObjectsAreMoved)
{
	static mobjinfo_t pushableType{};
	pushableType.flags = MF_PUSHABLE;
	struct Case
	{
		const char *what;
		mobjtype_t type;
		uint32_t flags;
		int32_t fuse;
		bool typePushable;
		bool pushed;
	};
	const Case cases[] = {
		{"pushable", MT_NULL, MF_PUSHABLE, 0, false, true},
		{"plain", MT_NULL, 0, 0, false, false},
		{"type pushable with a fuse", MT_NULL, 0, 5, true, true},
		{"type pushable without a fuse", MT_NULL, 0, 0, true, false},
		{"no gravity", MT_NULL, MF_PUSHABLE | MF_NOGRAVITY, 0, false, false},
		{"no clip", MT_NULL, MF_PUSHABLE | MF_NOCLIP, 0, false, false},
		{"bubble without gravity", MT_EXTRALARGEBUBBLE, MF_NOGRAVITY, 0, false, true},
		{"small bubble", MT_SMALLBUBBLE, MF_NOGRAVITY, 0, false, true},
		{"tumbleweed", MT_LITTLETUMBLEWEED, 0, 0, false, true},
		{"player object", MT_PLAYER, 0, 0, false, true},
		{"tumbleweed without gravity", MT_BIGTUMBLEWEED, MF_NOGRAVITY, 0, false, false},
	};
	for (const Case &c : cases)
	{
		P_InitThinkers();
		pusher_t *p = AddPusher(1);
		FakeObject thing;
		sectors[0].touching_thinglist = nullptr;
		Stand(thing, 0, c.flags);
		thing->type = c.type;
		thing->fuse = c.fuse;
		if (c.typePushable)
			thing->info = &pushableType;
		T_Pusher(p);
		EXPECT_EQ(thing->momx != 0, c.pushed) << c.what;
	}
}

TEST_F(PusherTest, PlayersKeepConveyorMomentumAndSlide)
{
	pusher_t *p = AddPusher(0);
	p->slider = 1;
	p->x_mag = p->y_mag = 128 * FRACUNIT; // half strength on the floor: 0.5 each way
	FakeObject kart;
	FakePlayer player;
	player.Attach(kart);
	Stand(kart, 0, 0);
	kart->type = MT_PLAYER;
	player->cmomx = FRACUNIT;
	player->drawangle = ANGLE_180 + ANGLE_90; // facing south; the push goes north-east
	player->trickpanel = 2;                   // cleared by the player's reset
	T_Pusher(p);
	EXPECT_EQ(kart->momx, FRACUNIT / 2);
	EXPECT_EQ(player->cmomx, FixedMul(FRACUNIT + FRACUNIT / 2, 0xF500));
	EXPECT_EQ(player->cmomy, FixedMul(FRACUNIT / 2, 0xF500));
	EXPECT_EQ(player->carry, CR_SLIDING);
	EXPECT_EQ(player->trickpanel, 0);
	EXPECT_EQ(kart->angle, ANGLE_45);
	// From 270 degrees the shorter way to 45 runs upward through 0: an eighth of 135 degrees.
	EXPECT_EQ(player->drawangle, ANGLE_180 + ANGLE_90 + (ANGLE_90 + ANGLE_45) / 8);

	// Already sliding: no second reset; the push goes on.
	player->trickpanel = 2;
	T_Pusher(p);
	EXPECT_EQ(player->trickpanel, 2);
	EXPECT_EQ(kart->momx, FRACUNIT);
}

TEST_F(PusherTest, FastFallingPlayersIgnoreAnUpwardPush)
{
	for (bool flipped : {false, true})
	{
		P_InitThinkers();
		pusher_t *p = AddPusher(1);
		p->z_mag = (flipped ? -128 : 128) * FRACUNIT; // up in the object's own gravity
		FakeObject kart;
		FakePlayer player;
		player.Attach(kart);
		sectors[0].touching_thinglist = nullptr;
		Stand(kart, 0, 0);
		kart->type = MT_PLAYER;
		if (flipped)
			kart->eflags |= MFE_VERTICALFLIP;
		player->fastfall = 1;
		T_Pusher(p);
		EXPECT_EQ(kart->momz, 0) << flipped;
		EXPECT_EQ(kart->momx, 2 * FRACUNIT);
		p->z_mag = -p->z_mag; // downward: taken
		kart->eflags &= static_cast<uint16_t>(~MFE_PUSHED);
		T_Pusher(p);
		EXPECT_EQ(kart->momz, (flipped ? 1 : -1) * FRACUNIT) << flipped;
	}
}

TEST_F(PusherTest, JustHurtPlayersAndTumbleweeds)
{
	// A player in its pain state is left alone for the first quarter of its flashing.
	static mobjinfo_t playerType{};
	playerType.painstate = 5;
	pusher_t *p = AddPusher(1);
	FakeObject kart;
	FakePlayer player;
	player.Attach(kart);
	Stand(kart, 0, 0);
	kart->type = MT_PLAYER;
	kart->info = &playerType;
	kart->state = &states[5];
	player->kartspeed = 9; // full flashing 52 + 6 × 9 = 106; three quarters (106 / 4) × 3 = 78
	ASSERT_EQ(K_GetZudaFlashing(player.get()), 106);
	const struct
	{
		uint16_t flashing;
		bool pushed;
	} cases[] = {{106, false}, {79, false}, {78, true}, {107, true}, {0, true}};
	for (const auto &c : cases)
	{
		kart->momx = 0;
		player->flashing = c.flashing;
		T_Pusher(p);
		EXPECT_EQ(kart->momx != 0, c.pushed) << c.flashing;
	}
	kart->state = &states[6];
	player->flashing = 100;
	kart->momx = 0;
	T_Pusher(p);
	EXPECT_NE(kart->momx, 0) << "out of the pain state";

	FakeObject weed;
	sectors[0].touching_thinglist = nullptr;
	Stand(weed, 0, 0);
	weed->type = MT_BIGTUMBLEWEED;
	p->x_mag = 384 * FRACUNIT; // 3 units
	p->y_mag = 512 * FRACUNIT; // 4 units
	p->z_mag = 0;
	T_Pusher(p);
	EXPECT_EQ(weed->momz, FixedHypot(3 * FRACUNIT, 4 * FRACUNIT) >> 2) << "tumbleweeds hop";
}

// A whole tic of the level: the passes' thinkers move offsets and objects together.
TEST_F(ScrollerTest, OneLevelTicMovesOffsetsAndObjects)
{
	Q map = Rooms(2);
	SetLine(map, Line(0, 0), 500, {0, -64, 32});      // 2 units per tic right, 1 down
	SetLine(map, Line(1, 1), 510, {0, 2, 0, 64, 4});  // both planes of room 1, both effects, 2 units east
	SetLine(map, Line(1, 0), 541, {0, 128, 0, 1, 0}); // current north, 1 unit per tic on the floor
	map.Set("sector", 1, "friction", "0.9375");       // 0xF000
	LoadRooms(map);
	Spawn();
	FakeObject crate;
	Stand(crate, 1);
	for (int tic = 1; tic <= 4; tic++)
	{
		P_Ticker(true);
		crate->eflags &= static_cast<uint16_t>(~MFE_PUSHED);
		EXPECT_EQ(sides[0].textureoffset, tic * 2 * FRACUNIT);
		EXPECT_EQ(sides[0].rowoffset, tic * FRACUNIT);
		EXPECT_EQ(sectors[1].floorxoffset, tic * -2 * FRACUNIT);
		EXPECT_EQ(sectors[1].ceilingxoffset, tic * -2 * FRACUNIT);
		// Carried by 2 × 0xB00; from the second tic on scaled to the floor's
		// grip, which the friction thinker gave it after the conveyor ran:
		// (0x1600 / 0xB00) × (1.0 - 0xF000).
		EXPECT_EQ(crate->momx, 0x1600 + (tic - 1) * 0x2000);
		EXPECT_EQ(crate->momy, tic * FRACUNIT);
		EXPECT_EQ(crate->friction, 0xF000);
	}
}

} // namespace

} // namespace unity_world_scrollers_test
