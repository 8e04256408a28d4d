// Weather: particles spawned over sky, falling once per tic, splashing and
// starting again; the fall range over water and 3D floors; thunder.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/s_sound.h"
#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "core/calltrace.h"
#include "info/info_precip.h"
#include "info/sfx_numbers.h"
#include "math/m_random.h"
#include "playsim/d_player.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_precip.h"
#include "playsim/p_tick.h"
#include "playsim_fixture.h"
#include "support/sound_device.h"
#include "support/scoped_value.h"
#include "world/p_specials.h"
#include "support/engine_states.h"
#include "support/sim_units.h"

namespace unity_playsim_precip_test
{

namespace
{

constexpr int32_t S_FALL = S_FIRSTFREESLOT + 250, S_SPLASH1 = S_FALL + 1, S_SPLASH2 = S_FALL + 2;
constexpr mobjtype_t DROP = MT_FIRSTFREESLOT + 50, KART = MT_FIRSTFREESLOT + 51;
constexpr int32_t WEATHER = PRECIP_FIRSTFREESLOT;

class Weather : public PlaysimTest
{
protected:
	void SetUp() override
	{
		PlaysimTest::SetUp();
		MakeState(S_FALL, -1, S_FALL);
		MakeState(S_SPLASH1, 2, S_SPLASH2);
		MakeState(S_SPLASH2, 2, 0);
		mobjinfo_t &drop = Info(DROP);
		drop.spawnstate = S_FALL;
		drop.speed = 8 * U;
		drop.deathstate = S_SPLASH1;
		Info(KART).spawnstate = S_FALL;
		Info(KART).spawnhealth = 1;
		Info(KART).radius = 16 * U;
		Info(KART).height = 32 * U;
	}
	// A row of rooms of these heights (floor 0) under the sky.
	void LoadSky(const std::vector<int> &ceilings)
	{
		row_ = yrvo::fixtures::MakeRoomRow(static_cast<int>(ceilings.size()));
		for (std::size_t i = 0; i < ceilings.size(); i++)
		{
			row_.map.text.Set("sector", i, "heightceiling", std::to_string(ceilings[i]));
			row_.map.text.Set("sector", i, "textureceiling", "\"F_SKY1\"");
		}
		UseTextures({"WALL", "FLOOR1", "CEIL1"});
		LoadMap(row_.map);
	}
	static std::vector<precipobj_t *> Drops()
	{
		std::vector<precipobj_t *> drops;
		for (thinker_t *th = thlist[THINK_PRECIP].next; th != &thlist[THINK_PRECIP]; th = th->next)
			drops.push_back(reinterpret_cast<precipobj_t *>(th));
		return drops;
	}
	// A weather kind of the type and effects shown and set for the level.
	void UseWeather(int32_t type, int32_t effects)
	{
		level_.reset();
		shown_.reset();
		props_.reset();
		props_ = std::make_unique<yrvo::test::Scoped<precipprops_t>>(precipprops[WEATHER],
			precipprops_t{"TESTWEATHER", type, effects});
		shown_ = std::make_unique<yrvo::test::Scoped<int32_t>>(curWeather, WEATHER);
		level_ = std::make_unique<yrvo::test::Scoped<uint8_t>>(globalweather, static_cast<uint8_t>(WEATHER));
	}
	void TearDown() override
	{
		level_.reset();
		shown_.reset();
		props_.reset();
		PlaysimTest::TearDown();
	}

private:
	const yrvo::test::Scoped<int32_t> distance_{cv_drawdist_precip.value, 1024}; // "Normal"
	std::unique_ptr<yrvo::test::Scoped<precipprops_t>> props_;
	std::unique_ptr<yrvo::test::Scoped<int32_t>> shown_;
	std::unique_ptr<yrvo::test::Scoped<uint8_t>> level_;
};

// Each random point gets one particle per 2,048 units of height, plus one;
// a room lower than 64 units gets none.
TEST_F(Weather, ColumnsGrowWithTheHeightOfTheSky)
{
	LoadSky({40, 5000});
	UseWeather(DROP, 0);
	P_SpawnPrecipitation();
	std::map<std::pair<fixed16_t, fixed16_t>, int> columns;
	for (const precipobj_t *drop : Drops())
	{
		columns[{drop->x, drop->y}]++;
		EXPECT_GE(drop->x, 128 * U) << "none over the low room";
		EXPECT_GE(drop->z, drop->floorz);
		EXPECT_LE(drop->z, drop->ceilingz);
		EXPECT_EQ(drop->momz, -8 * U);
	}
	ASSERT_FALSE(columns.empty());
	for (const auto &[where, count] : columns)
		EXPECT_EQ(count, 3);
}

TEST_F(Weather, NoParticlesWithoutSkyOrWithTheDistanceSettingOff)
{
	LoadRow(2);
	UseWeather(DROP, 0);
	P_SpawnPrecipitation();
	EXPECT_TRUE(Drops().empty()) << "no sky";
	Restart();
	LoadSky({128});
	UseWeather(DROP, 0);
	const yrvo::test::Scoped<int32_t> off(cv_drawdist_precip.value, 0);
	P_SpawnPrecipitation();
	EXPECT_TRUE(Drops().empty());
}

// A particle moves once per tic however many passes reach it; at the floor
// it splashes, plays its splash, and starts again at the top.
TEST_F(Weather, AParticleFallsSplashesAndStartsAgain)
{
	LoadSky({128});
	UseWeather(DROP, 0);
	P_SpawnPrecipitation();
	ASSERT_FALSE(Drops().empty());
	precipobj_t *drop = Drops().front();
	const fixed16_t top = drop->ceilingz;
	P_Ticker(true); // particles spawned on a tic move from the next
	drop->z = 12 * U;
	EXPECT_TRUE(P_PrecipThinker(drop));
	EXPECT_TRUE(P_PrecipThinker(drop));
	EXPECT_EQ(drop->z, 4 * U) << "one move in one tic";
	P_Ticker(true);
	ASSERT_TRUE(P_PrecipThinker(drop));
	EXPECT_EQ(drop->z, 0) << "stopped on the floor";
	EXPECT_EQ(drop->state, &states[S_SPLASH1]);
	EXPECT_TRUE(drop->precipflags & PCF_SPLASH);
	std::vector<int32_t> seen;
	for (int tic = 0; tic < 5; tic++)
	{
		P_Ticker(true);
		ASSERT_TRUE(P_PrecipThinker(drop));
		seen.push_back(static_cast<int32_t>(drop->state - states));
	}
	EXPECT_EQ(seen, (std::vector<int32_t>{S_SPLASH1, S_SPLASH2, S_SPLASH2, S_RAINRETURN, S_FALL}));
	EXPECT_EQ(drop->z, top - 8 * U) << "back at the top, falling";
	EXPECT_FALSE(drop->precipflags & PCF_SPLASH);
	EXPECT_EQ(drop->momz, -8 * U);
}

TEST_F(Weather, WithoutASplashAParticleWrapsToTheTop)
{
	Info(DROP).deathstate = 0;
	LoadSky({128});
	UseWeather(DROP, 0);
	P_SpawnPrecipitation();
	ASSERT_FALSE(Drops().empty());
	precipobj_t *drop = Drops().front();
	P_Ticker(true);
	drop->z = 4 * U;
	ASSERT_TRUE(P_PrecipThinker(drop));
	EXPECT_EQ(drop->z, drop->ceilingz);
	EXPECT_EQ(drop->state, &states[S_FALL]);
}

// Water weather falls only inside swimmable 3D floors, between their bottom
// and top; other weather lands on solid 3D floors.
TEST_F(Weather, TheFallRangeFollowsWaterAndThreeDFloors)
{
	struct Case
	{
		const char *name;
		int32_t effects;
		uint32_t fofflags;
		fixed16_t floorz, ceilingz;
		bool hidden;
	};
	const Case cases[] = {
		{"rain onto a solid 3D floor", 0, FOF_EXISTS | FOF_SOLID, 96 * U, 256 * U, false},
		{"rain through a fog", 0, FOF_EXISTS | FOF_FOG, 0, 256 * U, false},
		{"water weather in water", PRECIPFX_WATERPARTICLES, FOF_EXISTS | FOF_SWIMMABLE, 32 * U, 96 * U, false},
		{"water weather without water", PRECIPFX_WATERPARTICLES, FOF_EXISTS | FOF_SOLID, 0, 256 * U, true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		row_ = yrvo::fixtures::MakeRoomRow(2);
		row_.map.text.Set("sector", 0, "heightceiling", "256");
		row_.map.text.Set("sector", 1, "heightfloor", "32");
		row_.map.text.Set("sector", 1, "heightceiling", "96");
		UseTextures({"WALL", "FLOOR1", "CEIL1"});
		LoadMap(row_.map);
		UseWeather(DROP, c.effects);
		ASSERT_NE(P_AddFakeFloor(&sectors[0], &sectors[1], &lines[row_.Divider(0)], 255, 0, c.fofflags, nullptr),
			nullptr);
		auto *drop = static_cast<precipobj_t *>(Z_Calloc(sizeof(precipobj_t), ZT_LEVEL, nullptr));
		drop->x = drop->y = 64 * U;
		drop->thinker.function = P_NullPrecipThinker;
		P_SetPrecipitationThingPosition(drop);
		P_AddThinker(THINK_PRECIP, &drop->thinker);
		P_CalculatePrecipFloor(drop);
		EXPECT_EQ(drop->floorz, c.floorz);
		EXPECT_EQ(drop->ceilingz, c.ceilingz);
		EXPECT_EQ((drop->precipflags & PCF_NOWATER) != 0, c.hidden);
		Restart();
	}
}

class Thunder : public Weather
{
protected:
	// The first local player in room 0; the sounds of calls at level time 0,
	// up to the first sound when untilOne.
	std::vector<std::string> Sounds(int calls, bool untilOne = false)
	{
		if (P_MobjWasRemoved(players[0].mo))
		{
			yrvo::test::JoinPlayer(0);
			mobj_t *mo = P_SpawnMobj(64 * U, 64 * U, 0, KART);
			mo->player = &players[0];
			P_SetTarget2(&players[0].mo, mo);
		}
		CallTrace_Start();
		yrvo::test::RecordSounds();
		for (int i = 0; i < calls && !(untilOne && yrvo::test::SoundStartRecord().size()); i++)
			P_PrecipitationEffects();
		return yrvo::test::SoundVolumesStarted();
	}
	const yrvo::test::Scoped<bool> sound_{sound_disabled, false};
};

// Thunder without lightning still rumbles in the distance on about 20 of
// every 8,192 rolls, never silently; the level's thunder rolls the game's
// stream, so every machine stays in step.
TEST_F(Thunder, DistantThunderRumblesAtLeastAtEighty)
{
	LoadSky({128});
	UseWeather(0, PRECIPFX_THUNDER);
	const uint32_t seed = P_GetRandSeed(3);
	const std::vector<std::string> sounds = Sounds(8192 * 8);
	EXPECT_NE(P_GetRandSeed(3), seed);
	EXPECT_GT(sounds.size(), 100u);
	EXPECT_LT(sounds.size(), 240u);
	for (const std::string &sound : sounds)
		EXPECT_TRUE(sound == std::to_string(sfx_athun1) + " 255" || sound == std::to_string(sfx_athun2) + " 255")
			<< "under the sky: " << sound;
	Restart();
	LoadRow(1);
	UseWeather(0, PRECIPFX_THUNDER);
	const std::vector<std::string> roofed = Sounds(8192 * 4, true);
	ASSERT_EQ(roofed.size(), 1u);
	EXPECT_EQ(roofed[0].substr(5), "80") << "far from the sky: " << roofed[0];
}

TEST_F(Thunder, WeatherWithoutThunderLeavesTheGameStreamAlone)
{
	Info(DROP).seesound = sfx_thok;
	Info(DROP).mass = 0; // an add-on row without a period
	LoadRow(1);
	UseWeather(DROP, 0);
	const uint32_t seed = P_GetRandSeed(3);
	EXPECT_EQ(Sounds(3), (std::vector<std::string>{"19 0", "19 0", "19 0"})) << "the ambient sound at the start";
	EXPECT_EQ(P_GetRandSeed(3), seed);
	P_Ticker(true);
	P_Ticker(true);
	CallTrace_Start();
	yrvo::test::RecordSounds();
	P_PrecipitationEffects();
	EXPECT_TRUE(yrvo::test::SoundVolumesStarted().empty()) << "no period: never again";
}

// A paused tic has no weather: the level's thunder roll waits with the game,
// so every machine stays in step.
TEST_F(Thunder, APausedTicRollsNoThunder)
{
	LoadSky({128});
	UseWeather(0, PRECIPFX_THUNDER | PRECIPFX_LIGHTNING);
	P_Ticker(true);
	P_Ticker(true); // an even tic rolls
	const uint32_t seed = P_GetRandSeed(3);
	ASSERT_EQ(leveltime % 2, 0u);
	yrvo::test::UsePaused(true);
	P_Ticker(true);
	yrvo::test::UsePaused(false);
	EXPECT_EQ(leveltime % 2, 0u);
	EXPECT_EQ(P_GetRandSeed(3), seed);
	P_Ticker(true);
	EXPECT_NE(P_GetRandSeed(3), seed);
}

} // namespace

} // namespace unity_playsim_precip_test
