// Light and colormap effects: flicker, lightning, strobe, glow, light fades
// and colormap fades, each on its sector's slot.
#include <gtest/gtest.h>

#include "level_specials_fixture.h"
#include "render/r_data.h"
#include "world/p_lights.h"

namespace unity_world_light_effects_test
{

namespace
{

using yrvo::fixtures::RoomSpec;

// Starts light and colormap effects on small rooms, runs the world tic by tic and compares the
// resulting levels with values worked out by hand. A spawner hooks its thinker into a slot of the
// sector, lightingdata for light and fadecolormapdata for colormaps, and running tics lets that
// thinker change the sector. Effects that end, such as fades and lightning, must also empty their
// slot. The rooms start at 100, 230 and 0, so expected numbers depend on which sector a test
// picks. The colormap tests build on the same rooms.
class LightEffects : public LevelSpecialsTest
{
protected:
	// Light rooms: room k has tag k + 1.
	void SetUp() override
	{
		LevelSpecialsTest::SetUp();
		LoadRooms({RoomSpec{.tag = 1, .light = 100}, RoomSpec{.tag = 2, .light = 230}, RoomSpec{.tag = 3, .light = 0}});
	}

	// Samples after each tic, so the level set by a spawner itself isn't in the list; zero tics
	// give an empty list.
	std::vector<int16_t> Lights(sector_t &sector, int tics)
	{
		std::vector<int16_t> seen;
		for (int t = 0; t < tics; t++)
		{
			RunTics(1);
			seen.push_back(sector.lightlevel);
		}
		return seen;
	}
};

TEST_F(LightEffects, SpawnersOrderAndWidenTheirRangeAndClampTheLight)
{
	struct Case
	{
		// Equal levels are widened by one each way within 0 to 255, so 120 becomes 119 to 121 but
		// 255 becomes 254 to 255. Levels in the wrong order are swapped, and the sector's light is
		// moved to the nearer bound, as 10 is to 50.
		int16_t light1, light2, sectorlight;
		int16_t minlight, maxlight, clamped;
	} cases[] = {
		{255, 255, 100, 254, 255, 254},
		{0, 0, 100, 0, 1, 1},
		{120, 120, 130, 119, 121, 121},
		{200, 50, 10, 50, 200, 50},
	};
	for (const Case &c : cases)
	{
		sectors[0].lightlevel = c.sectorlight;
		fireflicker_t *flick = P_SpawnAdjustableFireFlicker(&sectors[0], c.light1, c.light2, 8);
		EXPECT_EQ(flick->minlight, c.minlight) << c.light1;
		EXPECT_EQ(flick->maxlight, c.maxlight) << c.light1;
		EXPECT_EQ(sectors[0].lightlevel, c.clamped) << c.light1;
		EXPECT_EQ(sectors[0].lightingdata, &flick->thinker);
	}
	EXPECT_EQ(ThinkersOf<T_FireFlicker>().size(), 1u) << "each spawner replaces the sector's light thinker";
}

TEST_F(LightEffects, FlickerOfLengthTwoChangesEveryTicFromStreamZero)
{
	P_SpawnAdjustableFireFlicker(&sectors[0], 200, 100, 2);
	// Taken after the spawn, so the replay starts from the draws the tics will make.
	const uint32_t before = P_GetRandSeed(0);
	const uint32_t other = P_GetRandSeed(4);
	// Replay the draws: each tic one byte, amount (byte & 3) * 16 below the
	// top, or the bottom when the light less that amount would go below it.
	P_SetRandSeed(0, before);
	std::vector<int16_t> expected;
	int16_t light = 100;
	for (int t = 0; t < 6; t++)
	{
		const int amount = (P_RandomByte(0) & 3) * 16;
		// The test against the bottom uses the current light, but the new level counts down from
		// the top. From 100 a draw of 16 stays at 100 and a draw of 0 jumps to 200; from 200 a
		// draw of 48 gives 152.
		light = static_cast<int16_t>(light - amount < 100 ? 100 : 200 - amount);
		expected.push_back(light);
	}
	// Working out the expected levels used up the stream, so it is wound back for the real
	// thinker.
	P_SetRandSeed(0, before);
	EXPECT_EQ(Lights(sectors[0], 6), expected);
	EXPECT_EQ(P_GetRandSeed(4), other);
}

TEST_F(LightEffects, StrobeOfEqualLevelsAlternatesWithDarkness)
{
	P_SpawnAdjustableStrobeFlash(&sectors[0], 150, 150, 2, 3, true);
	// With no gap between the levels the dark phase falls to 0: two dark tics, then three at 150.
	EXPECT_EQ(Lights(sectors[0], 8), (std::vector<int16_t>{0, 0, 150, 150, 150, 0, 0, 150}));
}

TEST_F(LightEffects, NarrowGlowWidensAndNeverReachesItsBounds)
{
	glow_t *glow = P_SpawnAdjustableGlowingLight(&sectors[0], 100, 101, 8);
	EXPECT_EQ(glow->minlight, 99);
	EXPECT_EQ(glow->maxlight, 102);
	EXPECT_EQ(glow->speed, 1);
	// Each turn costs a tic without change, so 101 and 100 both show twice and the widened bounds
	// 99 and 102 never appear.
	EXPECT_EQ(Lights(sectors[0], 6), (std::vector<int16_t>{101, 101, 100, 100, 101, 101}));
}

TEST_F(LightEffects, LightningDuringAFlashReturnsToTheLevelBeforeTheFirst)
{
	P_SpawnLightningFlash(&sectors[0]);
	EXPECT_EQ(sectors[0].lightlevel, 255);
	RunTics(5);
	EXPECT_EQ(sectors[0].lightlevel, 235);
	P_SpawnLightningFlash(&sectors[0]);
	EXPECT_EQ(sectors[0].lightlevel, 255);
	// The light falls four levels a tic, so the 155 levels from 255 to 100 take 39 tics. Ending at
	// 100 rather than 235 shows that the second flash took over the first one's return level.
	RunTics(40);
	EXPECT_EQ(sectors[0].lightlevel, 100);
	EXPECT_EQ(sectors[0].lightingdata, nullptr);
}

TEST_F(LightEffects, LightFadesReachTheirTarget)
{
	struct Case
	{
		std::size_t room;
		// Speed is levels per tic, or the whole length in tics when ticbased: 100 to 40 in 3 tics
		// is 20 a tic.
		int32_t dest, speed;
		bool ticbased;
		std::vector<int16_t> lights;
	} cases[] = {
		{0, 160, 20, false, {120, 140, 160}},
		{0, 40, 3, true, {80, 60, 40}},
		{0, 100, 7, true, {}},  // already there
		{0, 180, 0, false, {}}, // speed 0: at once in both modes
		{0, 20, 0, true, {}},
	};
	for (const Case &c : cases)
	{
		sectors[c.room].lightlevel = 100;
		P_FadeLightBySector(&sectors[c.room], c.dest, c.speed, c.ticbased);
		// An empty list runs no tics, so those rows check that the call alone set the light and
		// left the slot empty.
		EXPECT_EQ(Lights(sectors[c.room], static_cast<int>(c.lights.size())), c.lights) << c.dest;
		EXPECT_EQ(sectors[c.room].lightlevel, c.dest);
		EXPECT_EQ(sectors[c.room].lightingdata, nullptr) << c.dest;
	}

	// 35 tics from 0 to 255: exactly 255 on the 35th tic and not before.
	P_FadeLightBySector(&sectors[2], 255, 35, true);
	// 255 over 35 tics is about 7.29 a tic; whole steps of 7 would stop at 245.
	RunTics(34);
	EXPECT_LT(sectors[2].lightlevel, 255);
	EXPECT_NE(sectors[2].lightingdata, nullptr);
	RunTics(1);
	EXPECT_EQ(sectors[2].lightlevel, 255);
	EXPECT_EQ(sectors[2].lightingdata, nullptr);
}

TEST_F(LightEffects, FadeByTagIsRelativeAndLeavesRunningTicBasedFadesAlone)
{
	P_FadeLight(2, 40, 5, true, false, true);
	const auto fades = ThinkersOf<T_LightFade>();
	ASSERT_EQ(fades.size(), 1u);
	EXPECT_EQ(fades[0]->destlevel, 255) << "230 + 40, clamped";

	// No tic has run since the first fade began, so its timer still reads 5.
	const std::string text = DebugOutput([] { P_FadeLight(2, 10, 5, true, false, false); });
	EXPECT_EQ(text, "Line type 420 Executor: Fade light thinker already exists, timer: 5\n");
	EXPECT_EQ(reinterpret_cast<lightlevel_t *>(sectors[1].lightingdata)->destlevel, 255);
	P_FadeLight(2, 10, 5, true, true, false);
	EXPECT_EQ(reinterpret_cast<lightlevel_t *>(sectors[1].lightingdata)->destlevel, 10) << "forced";
}

class ColormapFade : public LightEffects
{
protected:
	void SetUp() override
	{
		LightEffects::SetUp();
		R_ClearColormaps();
		source = R_GetDefaultColormap();
		// Red is the low byte, 200, and alpha the high byte, 16, so a four-tic fade moves them by
		// 50 and 4 a tic.
		dest = R_CreateColormap(0x100000C8, DEFAULT_FADERGBA, 10, 31, CMF_FOG);
	}
	customcolormap_t *source = nullptr, *dest = nullptr;
};

TEST_F(ColormapFade, ChannelsMoveTowardTheDestinationAndFlagsSwitchPastHalfWay)
{
	sectors[0].colormap = source;
	P_StartColormapFade(&sectors[0], source, dest, true, 4);
	struct Step
	{
		// The fade start of 10 moves by 2.5 a tic and is cut to a whole number: 2, 5, 7.
		uint32_t red, alpha, fadestart;
		uint8_t flags;
	} steps[] = {{50, 4, 2, 0}, {100, 8, 5, 0}, {150, 12, 7, CMF_FOG}};
	for (const Step &s : steps)
	{
		RunTics(1);
		const customcolormap_t *c = sectors[0].colormap;
		ASSERT_NE(c, nullptr);
		EXPECT_EQ(c->rgba & 0xFF, s.red);
		EXPECT_EQ(c->rgba >> 24, s.alpha);
		EXPECT_EQ(c->fadestart, s.fadestart);
		EXPECT_EQ(c->flags, s.flags);
		EXPECT_EQ(R_GetColormapFromList(c), c) << "every new value is a list entry";
	}
	RunTics(1);
	// The last tic installs the destination itself, not an equal colormap.
	EXPECT_EQ(sectors[0].colormap, dest);
	EXPECT_EQ(sectors[0].fadecolormapdata, nullptr);
}

TEST_F(ColormapFade, SpeedBasedFadeOfNoSpeedEndsOnItsFirstTic)
{
	fadecolormap_t *fade = P_StartColormapFade(&sectors[0], source, dest, false, 0);
	fade->timer = 100; // as a save could bring it back
	RunTics(1);
	EXPECT_EQ(sectors[0].colormap, dest);
	EXPECT_EQ(sectors[0].fadecolormapdata, nullptr);

	// A speed of 64 takes the timer from 64 down: half way after one tic.
	sectors[1].colormap = dest;
	// The roles are swapped here, so the fog flag belongs to the starting colormap. The timer is
	// overwritten with 192 and one tic takes 64 off, leaving 128 of 256, which brings red from 200
	// to 100.
	P_StartColormapFade(&sectors[1], dest, source, false, 64)->timer = 128 + 64;
	RunTics(1);
	ASSERT_NE(sectors[1].colormap, nullptr);
	EXPECT_EQ(sectors[1].colormap->rgba & 0xFF, 100u);
	EXPECT_EQ(sectors[1].colormap->flags, CMF_FOG) << "exactly half way keeps the source's flags";
}

} // namespace

} // namespace unity_world_light_effects_test
