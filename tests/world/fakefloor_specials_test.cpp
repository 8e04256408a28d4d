// The line specials that change 3D floors (436, 445, 446, 452-454) and the
// opacity step of a 3D-floor fade.
#include <gtest/gtest.h>

#include <array>

#include "level_specials_fixture.h"
#include "render/r_data.h"
#include "world/p_lights.h"

namespace unity_world_fakefloor_specials_test
{

namespace
{

using yrvo::fixtures::RoomSpec;

using Args = std::array<int32_t, NUM_SCRIPT_ARGS>;

// The specials read the target tag first and the control tag second, so {5, 7} picks a and b while
// {5, 8} picks other. Since a and b hang from the same control sector 3, its light, crumble state
// and floordata slot are common to both. Room 0 carries two floors so that a test can see the
// unmatched one left alone.
class FakeFloorSpecials : public LevelSpecialsTest
{
protected:
	// Rooms 0 and 1 are targets of tag 5; room 2 holds no 3D floor but carries
	// tag 6; rooms 3 and 4 are control rooms with tags 7 and 8.
	void SetUp() override
	{
		LevelSpecialsTest::SetUp();
		LoadRooms({RoomSpec{.tag = 5, .light = 100}, RoomSpec{.tag = 5, .light = 100}, RoomSpec{.tag = 6},
			RoomSpec{.tag = 7, .floor = 32, .ceiling = 64, .light = 200, .special = 100, .args = {5}},
			RoomSpec{.tag = 8, .floor = 0, .ceiling = 64, .special = 100, .args = {5}}});
		// Spawned with FOF_CUTSOLIDS, which b lacks: the fade test expects the flag to go while
		// the floor is translucent and to return once it is opaque.
		a = AddFakeFloor(0, 3, FOF_EXISTS | FOF_SOLID | FOF_RENDERALL | FOF_CUTSOLIDS);
		b = AddFakeFloor(1, 3, FOF_EXISTS | FOF_SOLID | FOF_RENDERALL);
		other = AddFakeFloor(0, 4, FOF_EXISTS | FOF_SWIMMABLE | FOF_RENDERALL);
	}
	ffloor_t *a = nullptr, *b = nullptr, *other = nullptr;
};

TEST_F(FakeFloorSpecials, MessagesForTargetsWithoutFloorsAndWithoutMatches)
{
	struct Case
	{
		const char *name;
		// A plain function pointer, so the 446 entry wraps its two-argument function in a lambda
		// without captures, which converts to one.
		bool (*run)(const int32_t *);
		const char *nofofs;
		const char *nomatch;
	} cases[] = {
		{"436", P_ShatterFakeFloors, "Special type 436: Target sector #2 has no FOFs.\n",
			"Special type 436: Can't find a FOF control sector with tag 9\n"},
		{"445", P_SetFakeFloorsExist, "Special type 445 Executor: Target sector #2 has no FOFs.\n",
			"Special type 445 Executor: Can't find a FOF control sector with tag 9\n"},
		{"446", [](const int32_t *args) { return P_CrumbleFakeFloors(args, nullptr); },
			"Special type 446 Executor: Target sector #2 has no FOFs.\n",
			"Special type 446 Executor: Can't find a FOF control sector with tag 9\n"},
		{"452", P_SetFakeFloorsAlpha, "Line type 452 Executor: Target sector #2 has no FOFs.\n",
			"Special type 452 Executor: Can't find a FOF control sector with tag 9\n"},
		{"453", P_StartFakeFloorFades, "Special type 453 Executor: Target sector #2 has no FOFs.\n",
			"Special type 453 Executor: Can't find a FOF control sector with tag 9\n"},
		{"454", P_StopFakeFloorFades, "Special type 454 Executor: Target sector #2 has no FOFs.\n",
			"Special type 454 Executor: Can't find a FOF control sector with tag 9\n"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		bool result = true;
		// Tag 6 reaches room 2, which has no floors at all; tag 5 with control tag 9 reaches
		// floors but no matching control sector. The texts are compared whole because the wording
		// differs between the two failures and from special to special.
		const Args nofloors{6, 7};
		EXPECT_EQ(DebugOutput([&] { result = c.run(nofloors.data()); }), c.nofofs);
		EXPECT_FALSE(result);
		const Args nomatch{5, 9};
		EXPECT_EQ(DebugOutput([&] { result = c.run(nomatch.data()); }), c.nomatch);
		EXPECT_FALSE(result);
	}
	// Only the first target must match: room 1 has nothing of tag 8, silently.
	const Args later{5, 8, 0};
	EXPECT_EQ(DebugOutput([&] { EXPECT_TRUE(P_SetFakeFloorsExist(later.data())); }), "");
	EXPECT_FALSE(other->fofflags & FOF_EXISTS);
}

TEST_F(FakeFloorSpecials, ExistenceChangesOnlyWhatDiffers)
{
	// Zeroed here so that a 1 seen later comes from the special and not from the setup.
	sectors[0].moved = sectors[1].moved = 0;
	const Args exist{5, 7, 1};
	EXPECT_TRUE(P_SetFakeFloorsExist(exist.data()));
	EXPECT_EQ(sectors[0].moved, 0) << "already there: the sector is left alone";
	const Args vanish{5, 7, 0};
	EXPECT_TRUE(P_SetFakeFloorsExist(vanish.data()));
	EXPECT_FALSE(a->fofflags & FOF_EXISTS);
	EXPECT_FALSE(b->fofflags & FOF_EXISTS);
	EXPECT_TRUE(other->fofflags & FOF_EXISTS);
	EXPECT_EQ(sectors[0].moved, 1);
	EXPECT_EQ(sectors[1].moved, 1);
}

TEST_F(FakeFloorSpecials, SetOpacityClampsAndIsRelativeOnRequest)
{
	// The result is held between 1 and 256: 300 becomes 256, 200 + 100 becomes 256 as well, and 10
	// - 20 becomes 1. The value 0x10080 keeps only 0x80, which is 128. Flag 1 adds the value to
	// the present opacity; flag 2 sets the opacity but leaves FOF_TRANSLUCENT as it was.
	struct Case
	{
		int32_t start, value, flags;
		int32_t alpha;
		bool translucent;
	} cases[] = {
		{255, 0, 0, 1, true}, {255, 300, 0, 256, false}, {100, 0x10080, 0, 128, true}, // the value's low 16 bits
		{200, 100, 1, 256, false}, {10, -20, 1, 1, true}, {100, 50, 2, 50, false},     // no translucency change
	};
	for (const Case &c : cases)
	{
		// Control tag 7 matches both floors, so both get the same start, though only a is checked.
		// Its translucency is cleared first: a true in the table then means that this very call
		// set it.
		a->alpha = b->alpha = c.start;
		a->fofflags &= ~FOF_TRANSLUCENT;
		const Args args{5, 7, c.value, c.flags};
		EXPECT_TRUE(P_SetFakeFloorsAlpha(args.data()));
		EXPECT_EQ(a->alpha, c.alpha) << c.value;
		EXPECT_EQ((a->fofflags & FOF_TRANSLUCENT) != 0, c.translucent) << c.value;
	}
}

TEST_F(FakeFloorSpecials, FadeStepsFinishWhenTheNextStepWouldPassTheDestination)
{
	a->alpha = 256;
	int calls = 0;
	// The step returns false on the call that finishes, so the loop counts one call fewer than are
	// made. Fourteen steps of 10 leave 116; the fifteenth would give 106, and since one more would
	// give 96, past 100, it goes straight to 100.
	while (P_FadeFakeFloor(a, 256, 100, 10, false, nullptr, true, true, false, false, false, true))
		calls++;
	EXPECT_EQ(calls, 14);
	EXPECT_EQ(a->alpha, 100);
	EXPECT_TRUE(a->fofflags & FOF_TRANSLUCENT);
	EXPECT_FALSE(a->fofflags & FOF_CUTSOLIDS) << "a spawned cut is cleared while translucent";

	// Upward to opaque: translucency and the spawned cut come back.
	while (P_FadeFakeFloor(a, 100, 256, 40, false, nullptr, true, true, false, false, false, true))
	{
	}
	// Steps of 40 give 140 and 180. The third would give 220, from where another would overshoot
	// at 260, so it lands on 256 instead.
	EXPECT_EQ(a->alpha, 256);
	EXPECT_FALSE(a->fofflags & FOF_TRANSLUCENT);
	EXPECT_TRUE(a->fofflags & FOF_CUTSOLIDS);

	// Fading out takes existence and, with collision, the solid bits.
	while (P_FadeFakeFloor(a, 256, 1, 60, false, nullptr, true, true, false, true, false, true))
	{
	}
	// The opacity runs 196, 136, 76 and then 1, as a step from 16 would pass it. At that end the
	// floor is taken to be gone, which is why both bits are cleared.
	EXPECT_FALSE(a->fofflags & FOF_EXISTS);
	EXPECT_FALSE(a->fofflags & FOF_SOLID);
}

TEST_F(FakeFloorSpecials, OpacityWhileFadingShowsTheRenderersLevels)
{
	// With the last argument false, alpha holds a level standing for a whole band instead of the
	// exact working value that the test above sees. For example, starting at 20 works at 30 and
	// shows 25, while starting at 30 works at 40 and shows 51.
	struct Case
	{
		int32_t alpha, dest;
		int32_t shown;
	} cases[] = {
		{130, 100, 128}, // works at 120, shows its band's level
		{140, 118, 118}, // works at 130: the destination lies in that band
		{20, 200, 25},
		{30, 200, 51},
		{250, 10, 230},
	};
	for (const Case &c : cases)
	{
		a->alpha = c.alpha;
		// A single step of 10 from a fresh start, because the rounded level would otherwise become
		// the start of the next step. It must return true, as no row comes close enough to its
		// destination to finish.
		EXPECT_TRUE(P_FadeFakeFloor(a, 0, static_cast<int16_t>(c.dest), 10, false, nullptr, false, true, false, false,
			false, false));
		const int32_t working = c.alpha + (c.dest > c.alpha ? 10 : -10);
		SCOPED_TRACE(working);
		EXPECT_EQ(a->alpha, c.shown);
	}
}

TEST_F(FakeFloorSpecials, LaserFloorsNeverFade)
{
	// The kind of floor is judged by its master line, so changing the line's special after the
	// floor was made is enough to exclude it from fading.
	MasterOf(3)->special = 258;
	a->alpha = 200;
	EXPECT_FALSE(P_FadeFakeFloor(a, 200, 50, 10, false, nullptr, true, true, true, true, false, false));
	EXPECT_EQ(a->alpha, 200);
	const Args fade{5, 7, 50, 10};
	P_StartFakeFloorFades(fade.data());
	// Going from 200 to 50 by 10 needs about 15 tics, so 50 would show a change if a thinker were
	// at work.
	RunTics(50);
	EXPECT_EQ(a->alpha, 200);
}

TEST_F(FakeFloorSpecials, FadeAtItsDestinationMakesNoThinker)
{
	a->alpha = b->alpha = 150;
	const Args fade{5, 7, 150, 10};
	// True means that a matching floor was found, not that a fade began.
	EXPECT_TRUE(P_StartFakeFloorFades(fade.data()));
	EXPECT_EQ(a->fadingdata, nullptr);
	EXPECT_TRUE(ThinkersOf<T_Fade>().empty());
}

TEST_F(FakeFloorSpecials, FadeRunsToItsEndWithTheControlSectorsLight)
{
	// The fade measures its progress in light against the spawn opacity, so both spawn values are
	// fixed here. From 255 to 128 the goal is 100 + 100 * 128 / 255, which fixed-point rounding
	// makes 150.
	a->spawnalpha = b->spawnalpha = 255;
	a->alpha = b->alpha = 255;
	sectors[3].spawnlightlevel = 200;
	// Tic-based over 10 tics to 128: the light goes half way from the target's to the control's.
	const Args fade{5, 7, 128, 10, 0x4};
	EXPECT_TRUE(P_StartFakeFloorFades(fade.data()));
	ASSERT_NE(a->fadingdata, nullptr);
	EXPECT_EQ(a->fadingdata->destlightlevel, 100 + FixedMul(100, FixedDiv(128, 255)));
	// The thinker knows its floor by its place in the target's list; a was attached to room 0
	// before other, hence 0.
	EXPECT_EQ(a->fadingdata->ffloornum, 0u);
	EXPECT_EQ(ThinkersOf<T_Fade>().size(), 2u);
	EXPECT_NE(sectors[3].lightingdata, nullptr);

	// A second start must not replace a running fade. Both floors still have theirs, so the
	// message comes twice, and the timer is still 10 because no tic has run.
	const std::string text = DebugOutput([&] { P_StartFakeFloorFades(fade.data()); });
	EXPECT_EQ(text,
		"Special type 453 Executor: Fade FOF thinker already exists, timer: 10\n"
		"Special type 453 Executor: Fade FOF thinker already exists, timer: 10\n");

	// Ten tics for the fade and one more, after which both the floor's and the control sector's
	// links to their thinkers must be clear.
	RunTics(11);
	EXPECT_EQ(a->alpha, 128);
	EXPECT_EQ(a->fadingdata, nullptr);
	EXPECT_TRUE(ThinkersOf<T_Fade>().empty());
	EXPECT_EQ(sectors[3].lightlevel, a->target->lightlevel + FixedMul(100, FixedDiv(128, 255)));
	EXPECT_EQ(sectors[3].lightingdata, nullptr);
}

TEST_F(FakeFloorSpecials, FadeOfAFloorSpawnedClearDoesNotDivideByZero)
{
	// The spawn opacity is the divisor in the light goal, so 0 needs a case of its own.
	a->spawnalpha = 0;
	a->alpha = 0;
	const Args fade{5, 7, 200, 20};
	EXPECT_TRUE(P_StartFakeFloorFades(fade.data()));
	ASSERT_NE(a->fadingdata, nullptr);
	EXPECT_EQ(a->fadingdata->destlightlevel, 200) << "the whole way to the control sector's light";
}

TEST_F(FakeFloorSpecials, StopFinishesWhereTheFadeStandsOrFreezesIt)
{
	a->alpha = b->alpha = 256;
	const Args fade{5, 7, 16, 20, 0x200 | 0x80};
	P_StartFakeFloorFades(fade.data());
	// Three steps of 20 from 256 give 196.
	RunTics(3);
	ASSERT_NE(a->fadingdata, nullptr);
	EXPECT_EQ(a->alpha, 196);

	const Args freeze{5, 7, 1};
	EXPECT_TRUE(P_StopFakeFloorFades(freeze.data()));
	EXPECT_EQ(a->fadingdata, nullptr);
	EXPECT_EQ(a->alpha, 196);
	EXPECT_TRUE(ThinkersOf<T_Fade>().empty());

	// Starting again works only because the freeze cleared fadingdata; otherwise the call would
	// just report the existing thinker. One tic gives 176, and finishing moves a single unit on to
	// 175, not to the destination of 16.
	P_StartFakeFloorFades(fade.data());
	RunTics(1);
	const Args finish{5, 7, 0};
	EXPECT_TRUE(P_StopFakeFloorFades(finish.data()));
	EXPECT_EQ(a->alpha, 175) << "one step past the working opacity, toward the destination";
	EXPECT_EQ(a->fadingdata, nullptr);
}

TEST_F(FakeFloorSpecials, CrumbleReturnFollowsTheModeAndTheNoReturnFlag)
{
	// Mode 0 always returns and mode 1 never does. Mode 2 obeys FOF_NORETURN, and mode 3 reverses
	// it, so there a floor marked as not returning does return.
	struct Case
	{
		int32_t mode;
		bool noreturn;
		bool crumblereturn;
	} cases[] = {
		{0, false, true},
		{1, false, false},
		{2, false, true},
		{2, true, false},
		{3, true, true},
		{3, false, false},
	};
	for (const Case &c : cases)
	{
		// The crumbler of the previous row still fills the control sector's slot; both the slot
		// and the state are reset so that this row gets a new one.
		sectors[3].floordata = nullptr;
		sectors[3].crumblestate = CRUMBLE_READY;
		if (c.noreturn)
			a->fofflags |= FOF_NORETURN;
		else
			a->fofflags &= ~FOF_NORETURN;
		const Args args{5, 7, c.mode};
		EXPECT_TRUE(P_CrumbleFakeFloors(args.data(), nullptr));
		auto *crumble = reinterpret_cast<crumbler_t *>(sectors[3].floordata);
		ASSERT_NE(crumble, nullptr);
		EXPECT_EQ((crumble->flags & CF_RETURN) != 0, c.crumblereturn) << c.mode << " " << c.noreturn;
		EXPECT_EQ(crumble->origalpha, a->alpha);
	}
}

TEST_F(FakeFloorSpecials, ShatterTakesTheFloorAwayInDebris)
{
	// Control tag 8 selects other alone, so a, in the same target sector, must survive.
	const Args shatter{5, 8};
	EXPECT_TRUE(P_ShatterFakeFloors(shatter.data()));
	EXPECT_FALSE(other->fofflags & FOF_EXISTS);
	EXPECT_TRUE(a->fofflags & FOF_EXISTS);
	EXPECT_FALSE(Objects().empty());
}

} // namespace

} // namespace unity_world_fakefloor_specials_test
