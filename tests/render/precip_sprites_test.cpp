// Weather particles drawn in the player view: the drops near the view become
// full-bright sprite records within the weather's draw distance, none with
// the distance setting off, bad pictures skipped with a debug line, drawing
// again within a tic moves nothing, and a rainy frame as pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "console/console.h"
#include "info/info_precip.h"
#include "math/m_random.h"
#include "info/info.h"
#include "playsim/p_tick.h"
#include "render/level_view.h"
#include "render/r_portal.h"
#include "render/r_things.h"
#include "support/scoped_value.h"
#include "world/r_defs.h"

namespace unity_render_precip_sprites_test
{

namespace
{
using namespace yrvo::test::levelview;

constexpr uint8_t kDrop = 200;
constexpr int32_t S_DROP = S_FIRSTFREESLOT + 300;
constexpr mobjtype_t T_DROP = MT_FIRSTFREESLOT + 300;
constexpr int32_t kWeather = PRECIP_FIRSTFREESLOT;
constexpr int32_t kSide = 2048; // the room's width, in units
constexpr int32_t kViewX = 64, kViewY = kSide / 2;

// A square sky room of kSide units, 256 high, as one subsector of its four walls.
RoomMap SkyRoom()
{
	TextmapWriter w;
	const int corners[4][2] = {{0, 0}, {0, kSide}, {kSide, kSide}, {kSide, 0}};
	for (const auto &c : corners)
		w.Block("vertex", {{"x", std::to_string(c[0]) + ".0"}, {"y", std::to_string(c[1]) + ".0"}});
	w.Block("sector",
		{{"heightfloor", "0"}, {"heightceiling", "256"}, {"texturefloor", TextmapWriter::Quote("FLOOR1")},
			{"textureceiling", TextmapWriter::Quote("F_SKY1")}});
	for (int i = 0; i < 4; i++)
		w.Block("linedef",
			{{"v1", std::to_string(i)}, {"v2", std::to_string((i + 1) % 4)}, {"sidefront", std::to_string(i)},
				{"blocking", "true"}});
	for (int i = 0; i < 4; i++)
		w.Block("sidedef", {{"sector", "0"}, {"texturemiddle", TextmapWriter::Quote("WALL")}});
	return OneRoom(w);
}

// Where a drop is and what it shows.
using dropstate_t = std::tuple<fixed16_t, fixed16_t, fixed16_t, const state_t *, uint32_t>;

class PrecipView : public LevelView
{
protected:
	void AddLumps(yrvo::fixtures::WadBuilder &wad) override
	{
		wad.Marker("S_START").Lump("THOKA0", SolidSprite(2, 12, kDrop)).Marker("S_END");
	}

	void SetUp() override
	{
		LevelView::SetUp();
		state_ = std::make_unique<yrvo::test::Scoped<state_t>>(states[S_DROP],
			state_t{SPR_THOK, 0, -1, nullptr, 0, 0, S_DROP});
		mobjinfo_t drop{};
		drop.spawnstate = S_DROP;
		drop.speed = 8 * FRACUNIT;
		info_ = std::make_unique<yrvo::test::Scoped<mobjinfo_t>>(mobjinfo[T_DROP], drop);
		props_ = std::make_unique<yrvo::test::Scoped<precipprops_t>>(precipprops[kWeather],
			precipprops_t{"TESTWEATHER", T_DROP, 0});
		shown_ = std::make_unique<yrvo::test::Scoped<int32_t>>(curWeather, kWeather);
		level_ = std::make_unique<yrvo::test::Scoped<uint8_t>>(globalweather, static_cast<uint8_t>(kWeather));
	}

	void TearDown() override
	{
		CV_Set(&cv_drawdist_precip, cv_drawdist_precip.defaultvalue);
		level_.reset();
		shown_.reset();
		props_.reset();
		info_.reset();
		state_.reset();
		LevelView::TearDown();
	}

	// The sky room raining, player 1 at its west end looking east.
	void Rain()
	{
		Start(false, true);
		Load(SkyRoom());
		Stand(kViewX, kViewY, 40, 0);
		M_ResetRandom(71);
		P_SpawnPrecipitation();
		ASSERT_GT(Drops().size(), 100u);
	}

	static std::vector<precipobj_t *> Drops()
	{
		std::vector<precipobj_t *> drops;
		for (thinker_t *th = thlist[THINK_PRECIP].next; th != &thlist[THINK_PRECIP]; th = th->next)
			drops.push_back(reinterpret_cast<precipobj_t *>(th));
		return drops;
	}
	static std::vector<dropstate_t> DropStates()
	{
		std::vector<dropstate_t> list;
		for (const precipobj_t *drop : Drops())
			list.emplace_back(drop->x, drop->y, drop->z, drop->state, drop->frame);
		return list;
	}

	// The drop records of the last view.
	static std::vector<const vissprite_t *> DropRecords()
	{
		std::vector<const vissprite_t *> list;
		for (std::size_t i = 0; i < visspritecount; i++)
			if (R_VisSprite(i)->drawflags & VSF_PRECIP)
				list.push_back(R_VisSprite(i));
		return list;
	}

	std::unique_ptr<yrvo::test::Scoped<state_t>> state_;
	std::unique_ptr<yrvo::test::Scoped<mobjinfo_t>> info_;
	std::unique_ptr<yrvo::test::Scoped<precipprops_t>> props_;
	std::unique_ptr<yrvo::test::Scoped<int32_t>> shown_;
	std::unique_ptr<yrvo::test::Scoped<uint8_t>> level_;
};

// Drops are looked for in the blockmap cells the view sees up to the
// setting's distance: none lies more than a cell beyond it, and the far
// settings reach drops the near ones do not.
TEST_F(PrecipView, DropsAreDrawnWithinTheDrawDistanceOnly)
{
	Rain();
	const std::vector<precipobj_t *> drops = Drops();
	struct Case
	{
		const char *setting;
		int32_t distance;
	};
	int32_t reached = 0;
	for (const Case c : {Case{"Shortest", 256}, Case{"Normal", 1024}, Case{"Farthest", 2048}})
	{
		SCOPED_TRACE(c.setting);
		CV_Set(&cv_drawdist_precip, c.setting);
		Frame();
		const std::vector<const vissprite_t *> records = DropRecords();
		ASSERT_FALSE(records.empty());
		int32_t farthest = 0;
		for (const vissprite_t *vis : records)
		{
			const auto *drop = reinterpret_cast<const precipobj_t *>(vis->thing);
			ASSERT_NE(std::find(drops.begin(), drops.end(), drop), drops.end()) << "the record names its drop";
			const int32_t ahead = (vis->worldx >> FRACBITS) - kViewX;
			EXPECT_LE(ahead, c.distance + 128);
			EXPECT_GE(ahead, 4) << "nothing nearer than the near limit";
			farthest = std::max(farthest, ahead);
			EXPECT_EQ(vis->colormap, colormaps) << "always full bright";
			EXPECT_EQ(vis->extracolormap, sectors[0].colormap);
			EXPECT_EQ(vis->thingheight, 4 * FRACUNIT);
			EXPECT_EQ(vis->blendmap, nullptr);
			EXPECT_LE(vis->startx, vis->endx + 1) << "a far drop may fall between two columns";
			EXPECT_GE(vis->startx, 0);
			EXPECT_LT(vis->endx, viewwidth);
		}
		EXPECT_GT(farthest, reached) << "a farther setting reaches farther drops";
		reached = farthest;
		if (c.distance < 1024)
		{
			EXPECT_LT(farthest, 512);
		}
	}
}

TEST_F(PrecipView, NoDropsWithTheDistanceSettingOffOrInASkyboxView)
{
	Rain();
	CV_Set(&cv_drawdist_precip, "None");
	const std::vector<uint8_t> screen = Frame();
	EXPECT_TRUE(DropRecords().empty());
	EXPECT_EQ(std::count(screen.begin(), screen.end(), kDrop), 0);

	CV_Set(&cv_drawdist_precip, "Normal");
	R_ClearSprites();
	{
		const yrvo::test::Scoped<bool> skybox(portalskipprecipmobjs, true);
		R_AddPrecipitationSprites();
	}
	EXPECT_TRUE(DropRecords().empty());
	R_AddPrecipitationSprites();
	EXPECT_FALSE(DropRecords().empty());
}

// A drop whose sprite or frame the game does not have is skipped with a
// debug line; the others still draw.
TEST_F(PrecipView, BadPicturesAreSkippedWithADebugLine)
{
	struct Case
	{
		int32_t sprite;
		uint32_t frame;
		std::string line;
	};
	Rain();
	precipobj_t *bad = nullptr;
	Frame();
	ASSERT_FALSE(DropRecords().empty());
	bad = reinterpret_cast<precipobj_t *>(DropRecords().front()->thing);
	const std::size_t all = DropRecords().size();
	const int32_t invalid = static_cast<int32_t>(numsprites) + 3;
	const std::string thok = std::to_string(SPR_THOK);
	for (const Case &c :
		{Case{invalid, 0, "R_ProjectPrecipitationSprite: invalid sprite number " + std::to_string(invalid) + "\n"},
			Case{SPR_THOK, 5 | FF_FULLBRIGHT,
				"R_ProjectPrecipitationSprite: invalid sprite frame " + thok + " : " +
					std::to_string(5 | FF_FULLBRIGHT) + " for THOK\n"}})
	{
		SCOPED_TRACE(c.line);
		const yrvo::test::Scoped<int32_t> sprite(bad->sprite, c.sprite);
		const yrvo::test::Scoped<uint32_t> frame(bad->frame, c.frame);
		cht_debug = DBG_RENDER;
		const std::string output = yrvo::test::Captured([&] { Frame(); });
		cht_debug = 0;
		EXPECT_NE(output.find(c.line), std::string::npos) << output;
		const std::vector<const vissprite_t *> records = DropRecords();
		EXPECT_EQ(records.size(), all - 1);
		for (const vissprite_t *vis : records)
			EXPECT_NE(vis->thing, reinterpret_cast<mobj_t *>(bad));
	}
}

// The view advances the drops it reaches once per tic: a second frame
// within the tic finds them where the first left them.
TEST_F(PrecipView, DrawingAgainWithinATicMovesNoDrop)
{
	Rain();
	Frame();
	P_Ticker(true);
	const std::vector<dropstate_t> ticked = DropStates();
	Frame();
	const std::vector<dropstate_t> drawn = DropStates();
	EXPECT_NE(drawn, ticked) << "the drops in view fell on the frame";
	Frame();
	EXPECT_EQ(DropStates(), drawn);
}

// Between tics a drop is drawn part of the way along its fall, always at
// the map's object scale.
TEST_F(PrecipView, ADropIsDrawnAlongItsFallBetweenTics)
{
	Rain();
	P_Ticker(true);
	Frame();
	const std::vector<const vissprite_t *> records = DropRecords();
	ASSERT_FALSE(records.empty());
	const auto *drop = reinterpret_cast<const precipobj_t *>(records.front()->thing);
	ASSERT_EQ(drop->old_z - drop->z, 8 * FRACUNIT) << "it fell on the frame";
	struct Case
	{
		fixed16_t frac, z;
	};
	for (const Case c : {Case{0, drop->old_z}, Case{FRACUNIT / 4, drop->old_z - 2 * FRACUNIT},
			 Case{FRACUNIT / 2, drop->old_z - 4 * FRACUNIT}, Case{FRACUNIT, drop->z}})
	{
		SCOPED_TRACE(c.frac);
		mobjdrawstate_t st{};
		R_InterpolatePrecipMobjState(drop, c.frac, &st);
		EXPECT_EQ(st.z, c.z);
		EXPECT_EQ(st.x, drop->x);
		EXPECT_EQ(st.y, drop->y);
		EXPECT_EQ(st.scale, mapobjectscale);
		EXPECT_EQ(st.subsector, drop->subsector);
		EXPECT_EQ(st.spritexscale, FRACUNIT);
	}
}

TEST_F(PrecipView, ARainyFrameDrawsAsTheReferenceShows)
{
	Rain();
	const std::vector<uint8_t> screen = Frame();
	EXPECT_EQ(std::count(screen.begin(), screen.end(), kGuard), 0);
	EXPECT_GT(std::count(screen.begin(), screen.end(), kDrop), 0);
	EXPECT_TRUE(MatchesReference("precip_rain", screen.data(), vid.width, vid.height, vid.width));
}

} // namespace

} // namespace unity_render_precip_sprites_test
