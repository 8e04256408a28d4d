// World points seen from the HUD: the projection through a view the test sets,
// the tag chosen over each player and its drawing, and the target markers of a
// small level, sorted far to near and thinned where they overlap.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "console/cvar_table.h"
#include "fixtures/node_writer.h"
#include "game/g_demo.h"
#include "hud/hu_stuff.h"
#include "hud_batch.h"
#include "hud/k_hud.h"
#include "hud/k_hud_elements.h"
#include "hud/k_hud_track.h"
#include "hud/st_stuff.h"
#include "info/info.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/d_ticcmd.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "race/k_battle.h"
#include "race/k_boss.h"
#include "race/k_specialstage.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "resources/w_wad.h"
#include "screen/screen_test_util.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "world/p_specials.h"

namespace unity_hud_hud_track_test
{

using yrvo::fixtures::SolidPatch;
using yrvo::test::Scoped;

namespace
{
constexpr int32_t kMode320x200 = 17;

std::vector<std::pair<std::string, int32_t>> Pictures()
{
	std::vector<std::pair<std::string, int32_t>> list = {{"K_CHECK1", 6}, {"K_CHECK2", 6}, {"K_CHECK3", 6},
		{"K_CHECK4", 6}, {"K_CHECK5", 6}, {"K_CHECK6", 6}, {"K_RIVAL1", 8}, {"K_BOSR01", 16}, {"K_BOSR02", 16},
		{"K_BOSR03", 8}, {"K_BOSR04", 8}, {"K_RIVAL2", 8}, {"K_NAMEST", 4}, {"K_TALK", 6}, {"K_TYPDOT", 2},
		{"MISSING", 2}, {"K_TRNULL", 1}};
	for (char view = 'A'; view <= 'D'; view++)
		for (int32_t f = 1; f <= 2; f++)
			list.emplace_back(fmt::format("K_SSPL{}{}", view, f), 10);
	for (const char *stem : {"HUDCAPA", "HUDC4PA"})
		for (int32_t f = 0; f <= 7; f++)
			list.emplace_back(fmt::format("{}{}", stem, f), 20);
	for (const char *stem : {"HUDCAPB", "HUDC4PB", "HUDCAPC", "HUDCAPD", "HCAPARA", "HCAPARB"})
		for (int32_t f = 0; f <= 1; f++)
			list.emplace_back(fmt::format("{}{}", stem, f), 12);
	// The menu and thin fonts' arrows and the letters of "Try ... !".
	for (const char *font : {"MNUFN", "TNYFN"})
		for (int32_t c : {0x1C, 0x1D, int32_t{'T'}, int32_t{'r'}, int32_t{'y'}, int32_t{'!'}})
			list.emplace_back(fmt::format("{}{:03d}", font, c), 4);
	return list;
}

class HudTracking : public ScreenTest
{
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(kMode320x200);
		std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps;
		for (const auto &[name, size] : Pictures())
			lumps.emplace_back(name, SolidPatch(size, size));
		AddLumps(lumps);
		W_LoadMissingPatch();
		yrvo::test::Captured([] {
			HU_LoadGraphics();
			ST_LoadGraphics();
		});
		for (const auto &[name, size] : Pictures())
			names_[W_CachePatchName(name.c_str(), ZT_HUDGFX)] = name;
		yrvo::test::JoinPlayers(4);
		for (int32_t i = 0; i < 4; i++)
			yrvo::test::UseDisplayPlayer(static_cast<uint8_t>(i), i);
		stplyr = &players[0];
		R_SetViewContext(0);
	}

	// What a drawing call put in the batch: "NAME@x,y" for each named picture.
	template <typename Fn>
	std::vector<std::string> Drawn(Fn draw)
	{
		return yrvo::test::DrawnPictures(names_, draw);
	}
	static std::vector<const yrvo::hwr2::Draw2dPatchQuad *> Quads() { return yrvo::test::BatchQuads(); }

	// A row of rooms with the first player's kart at (x, 64), seen from (0, 64, z) along the row.
	void ViewerInRooms(int32_t x, fixed16_t z = 0)
	{
		UseTextures({"WALL", "FLOOR1", "CEIL1"});
		LoadMap(yrvo::fixtures::MakeRoomRow(12).map);
		players[0].mo = P_SpawnMobj(x * FRACUNIT, 64 * FRACUNIT, 0, MT_PLAYER);
		players[0].mo->player = &players[0];
		viewx = 0, viewy = 64 * FRACUNIT, viewz = z;
	}
	// What the first player's target HUD draws from the view.
	std::vector<std::string> DrawnTargets()
	{
		const vector3_t origin{viewx, viewy, viewz};
		return Drawn([&] { K_drawTargetHUD(&origin, &players[0]); });
	}

	std::map<const patch_t *, std::string> names_;
	// A view at the origin looking along x, level, with a field of view of 90 degrees.
	Scoped<fixed16_t> x_{viewx, 0}, y_{viewy, 0}, z_{viewz, 0};
	Scoped<binangle_t> angle_{viewangle, 0}, aim_{aimingangle, 0}, roll_{viewroll, 0};
	Scoped<int32_t> fov_{cv_fov[0].value, 90 * FRACUNIT};
	Scoped<gamestate_t> state_{gamestate, GS_LEVEL};
	Scoped<uint32_t> rules_{gametyperules, GTR_CIRCUIT};
};

screentrack_t Track(fixed16_t x, fixed16_t y, fixed16_t z, bool reverse = false)
{
	screentrack_t t;
	const vector3_t point{x, y, z};
	K_ObjectTracking(&t, &point, reverse);
	return t;
}

constexpr fixed16_t kUnit = FRACUNIT;

// The projection ------------------------------------------------------------------------

TEST_F(HudTracking, PointsProjectIntoTheViewByTheirDirection)
{
	const struct
	{
		const char *name;
		fixed16_t x, y, z;
		bool reverse, encore, on_screen;
		int32_t sx, sy; // whole units, -1 to skip
	} rows[] = {
		{"straight ahead", 1000 * kUnit, 0, 0, false, false, true, 160, 100},
		{"ahead and to the left", 1000 * kUnit, 268 * kUnit, 0, false, false, true, 117, 100}, // 15 degrees
		{"ahead and to the right", 1000 * kUnit, -268 * kUnit, 0, false, false, true, 202, 100},
		{"mirrored in encore", 1000 * kUnit, -268 * kUnit, 0, false, true, true, 117, 100},
		{"above", 1000 * kUnit, 0, 200 * kUnit, false, false, true, 160, 68},
		{"at the edge of the field", 1000 * kUnit, 965 * kUnit, 0, false, false, true, 5, 100}, // 44 degrees
		{"61 degrees to the side", 1000 * kUnit, 1804 * kUnit, 0, false, false, false, -1, -1},
		{"behind", -1000 * kUnit, 0, 0, false, false, false, -1, -1},
		{"behind, for a view looking back", -1000 * kUnit, 0, 0, true, false, true, 160, 100},
		{"high above", 100 * kUnit, 0, 1000 * kUnit, false, false, false, -1, -1},
		{"at the view's own place", 0, 0, 0, false, false, false, -1, -1},
		{"far off the map", INT32_MAX, 0, INT32_MIN, false, false, false, -1, -1},
	};
	for (const auto &row : rows)
	{
		Scoped<bool> encore(encoremode, row.encore);
		const screentrack_t t = Track(row.x, row.y, row.z, row.reverse);
		EXPECT_EQ(t.on_screen, row.on_screen) << row.name;
		EXPECT_EQ(t.fov_factor, 160 * kUnit) << row.name;
		if (row.sx >= 0)
		{
			EXPECT_NEAR(FixedInt(t.x), row.sx, 1) << row.name;
			EXPECT_NEAR(FixedInt(t.y), row.sy, 1) << row.name;
		}
	}
	const screentrack_t near = Track(100 * kUnit, 0, 0), far = Track(1000 * kUnit, 0, 0);
	EXPECT_NEAR(near.scale, FixedDiv(160 * kUnit, 100 * kUnit + 1), 1) << "half the view's width over the distance";
	EXPECT_GT(near.scale, far.scale);
}

TEST_F(HudTracking, SplitViewsProjectIntoTheirOwnPart)
{
	// Two views: each 320 x 100, its centre at y 50 of its own half.
	Scoped<uint8_t> two(r_splitscreen, 1);
	screentrack_t t = Track(1000 * kUnit, 0, 0);
	EXPECT_TRUE(t.on_screen);
	EXPECT_EQ(std::pair(FixedInt(t.x), FixedInt(t.y)), std::pair(160, 50));
	EXPECT_EQ(t.fov_factor, FixedMul(FRACUNIT * 10 / 17, 160 * kUnit)) << "two views see a narrower field";
	// Four views: 160 x 100 each.
	Scoped<uint8_t> four(r_splitscreen, 3);
	t = Track(1000 * kUnit, 0, 0);
	EXPECT_EQ(std::pair(FixedInt(t.x), FixedInt(t.y)), std::pair(80, 50));
}

TEST_F(HudTracking, TheViewedPlayersExtraFieldOfViewWidensTheProjection)
{
	// 90 degrees of the view and 30 the player adds: tan(30) of half the width per unit of tangent.
	Scoped<fixed16_t> extra(players[0].fovadd, 30 * FRACUNIT);
	EXPECT_EQ(R_PlayerFOV(0, &players[0]), 120 * FRACUNIT);
	EXPECT_EQ(R_PlayerFOV(0, nullptr), 90 * FRACUNIT) << "no player adds nothing";
	for (const auto &[add, total] : {std::pair{INT32_MAX, 179 * FRACUNIT}, std::pair{INT32_MIN, 1 * FRACUNIT}})
	{
		Scoped<fixed16_t> wild(players[0].fovadd, add);
		EXPECT_EQ(R_PlayerFOV(0, &players[0]), total) << "a script's wild value stays a field a view can have";
		EXPECT_GT(Track(1000 * kUnit, 0, 0).fov_factor, 0);
	}
	screentrack_t t = Track(1000 * kUnit, 268 * kUnit, 0); // 15 degrees to the left
	EXPECT_NEAR(t.fov_factor, FixedMul(37837, 160 * kUnit), kUnit / 4) << "the fine tangent of 30 degrees";
	EXPECT_NEAR(FixedInt(t.x), 135, 1) << "a wider field draws the point nearer the centre";
	t = Track(1000 * kUnit, 1428 * kUnit, 0); // 55 degrees: beyond 90 degrees' edge, inside 120's
	EXPECT_TRUE(t.on_screen);
	// Another view's player keeps the view's own field.
	Scoped<player_t *> other(stplyr, &players[1]);
	EXPECT_EQ(Track(1000 * kUnit, 0, 0).fov_factor, 160 * kUnit);
}

TEST_F(HudTracking, TheViewsRollTurnsTheProjection)
{
	Scoped<binangle_t> roll(viewroll, ANGLE_90);
	const screentrack_t t = Track(1000 * kUnit, 268 * kUnit, 0); // 43 units left of the centre, unrolled
	EXPECT_NEAR(FixedInt(t.x), 160, 1);
	EXPECT_NEAR(std::abs(FixedInt(t.y) - 100), 43, 1);
}

// An off-screen target's arrow stands at the edge it lies beyond, pointing away from the centre.
TEST_F(HudTracking, EdgeArrowsPointTowardTheTarget)
{
	const struct
	{
		const char *name;
		fixed16_t x, y, z;
		fixed16_t ax, ay;
		bool sideways, mirrored;
	} rows[] = {
		{"behind, level", -1000 * kUnit, 0, 0, 160 * kUnit, 193 * kUnit, false, false},
		{"far to the right", 0, -1000 * kUnit, 0, 313 * kUnit, 100 * kUnit, true, false},
		{"far to the left", 0, 1000 * kUnit, 0, 7 * kUnit, 100 * kUnit, true, true},
		{"high above", 100 * kUnit, 0, 1000 * kUnit, 160 * kUnit, 7 * kUnit, false, true},
	};
	for (const auto &row : rows)
	{
		const screentrack_t t = Track(row.x, row.y, row.z);
		ASSERT_FALSE(t.on_screen) << row.name;
		const targetarrow_t a = K_TargetArrowPoint(t, 320, 200, 7);
		EXPECT_NEAR(a.x, row.ax, kUnit) << row.name;
		EXPECT_NEAR(a.y, row.ay, kUnit) << row.name;
		EXPECT_EQ(a.sideways, row.sideways) << row.name;
		EXPECT_EQ(a.mirrored, row.mirrored) << row.name;
	}
}

// The tags ------------------------------------------------------------------------------

TEST_F(HudTracking, EachPlayerGetsTheTagOfTheFirstRuleThatHolds)
{
	Scoped<uint8_t> views(r_splitscreen, 1); // players 0 and 1 have views
	players[0].position = 1;
	const struct
	{
		const char *name;
		int32_t player;
		bool bot, rival, skull, net, seenames, circuit;
		uint8_t position;
		tagkind_t tag;
	} rows[] = {
		{"another local view", 1, false, false, false, false, true, true, 5, TAGKIND_LOCAL},
		{"a bot", 2, true, false, false, true, true, true, 2, TAGKIND_NONE},
		{"a rival bot", 2, true, true, false, false, true, true, 2, TAGKIND_BOT},
		{"a bot under the level skull", 2, true, false, true, false, true, true, 9, TAGKIND_BOT},
		{"offline", 2, false, false, false, false, true, true, 2, TAGKIND_NONE},
		{"online, names off", 2, false, false, false, true, false, true, 2, TAGKIND_NONE},
		{"online, two places ahead", 2, false, false, false, true, true, true, 3, TAGKIND_NAME},
		{"online, three places ahead", 2, false, false, false, true, true, true, 4, TAGKIND_NONE},
		{"online, no laps", 2, false, false, false, true, true, false, 9, TAGKIND_NAME},
		{"the viewed player", 0, false, false, false, true, true, true, 1, TAGKIND_NONE},
	};
	for (const auto &row : rows)
	{
		player_t &p = players[row.player];
		Scoped<bool> bot(p.bot, row.bot);
		Scoped<int32_t> rival(p.botstate.rival, row.rival);
		Scoped<uint8_t> position(p.position, row.position);
		Scoped<int32_t> skull(cv_levelskull.value, row.skull);
		Scoped<int32_t> names(cv_seenames.value, row.seenames);
		Scoped<bool> net(netgame, row.net);
		Scoped<uint32_t> rules(gametyperules, row.circuit ? uint32_t{GTR_CIRCUIT} : 0u);
		EXPECT_EQ(K_WhichPlayerTag(&p), row.tag) << row.name;
	}
	EXPECT_EQ(K_WhichPlayerTag(nullptr), TAGKIND_NONE);
}

TEST_F(HudTracking, LocalAndRivalTagsAnimateInTheirColours)
{
	players[1].dye = 22;
	Scoped<uint32_t> tic(leveltime, 7);
	const std::vector<std::string> local = Drawn(
		[] { K_DrawPlayerTag(100 * kUnit, 50 * kUnit, &players[1], TAGKIND_LOCAL, 0); });
	ASSERT_EQ(local.size(), 1u);
	EXPECT_THAT(local[0], testing::MatchesRegex("K_SSPL[A-D]2@100,50")) << "the second frame from tic 7";
	EXPECT_EQ(Quads()[0]->colormap, K_HudColormap(TC_RAINBOW, 22));
	EXPECT_EQ(Drawn([] { K_DrawPlayerTag(100 * kUnit, 50 * kUnit, &players[2], TAGKIND_BOT, 0); }),
		(std::vector<std::string>{"K_RIVAL2@100,50"}));
	EXPECT_TRUE(Drawn([] { K_DrawPlayerTag(100 * kUnit, 50 * kUnit, &players[2], TAGKIND_NONE, 0); }).empty());
}

// The typing bubble fills its dots as the player keeps typing.
TEST_F(HudTracking, ANamePlateShowsTheTypingBubbleAndItsDots)
{
	player_t &p = players[2];
	p.cmd.flags = TCF_TYPING;
	const struct
	{
		uint8_t anim;
		std::size_t dots;
	} rows[] = {{0, 0}, {16, 1}, {32, 2}, {48, 3}};
	for (const auto &row : rows)
	{
		p.chattypinganim = row.anim;
		const std::vector<std::string> drawn = Drawn(
			[] { K_DrawPlayerTag(100 * kUnit, 50 * kUnit, &players[2], TAGKIND_NAME, 0); });
		EXPECT_THAT(drawn, testing::Contains("K_TALK@100,50"));
		EXPECT_EQ(static_cast<std::size_t>(std::count_if(drawn.begin(), drawn.end(),
					  [](const std::string &d) { return d.starts_with("K_TYPDOT"); })),
			row.dots)
			<< int{row.anim};
	}
	p.cmd.flags = 0;
	EXPECT_THAT(Drawn([] { K_DrawPlayerTag(100 * kUnit, 50 * kUnit, &players[2], TAGKIND_NAME, 0); }),
		testing::Not(testing::Contains("K_TALK@100,50")));
}

// The target markers --------------------------------------------------------------------

// Prisons in a room row seen from its west end: near and far markers, the
// farther of two at one spot behind the nearer, and an arrow for one behind.
TEST_F(HudTracking, PrisonsAreMarkedFarToNearAndTheHiddenOneBehindIsFaded)
{
	UseTextures({"WALL", "FLOOR1", "CEIL1"});
	LoadMap(yrvo::fixtures::MakeRoomRow(12).map);
	Scoped<bool> prisons(battleprisons, true);
	Scoped<uint32_t> tic(leveltime, 0);
	players[0].mo = P_SpawnMobj(8 * kUnit, 64 * kUnit, 0, MT_PLAYER);
	players[0].mo->player = &players[0];
	const auto capsule = [](int32_t x) { return P_SpawnMobj(x * kUnit, 64 * kUnit, 0, MT_BATTLECAPSULE); };
	capsule(150)->y = 120 * kUnit; // near (under 1280), off to the left
	capsule(1400);                 // far
	capsule(1500);                 // far, at nearly the same spot: behind the one at 1400
	viewx = 0, viewy = 64 * kUnit, viewz = 0;
	const vector3_t origin{viewx, viewy, viewz};
	const std::vector<std::string> drawn = Drawn([&] { K_drawTargetHUD(&origin, &players[0]); });
	ASSERT_EQ(drawn.size(), 4u) << testing::PrintToString(drawn);
	EXPECT_THAT(drawn[0], testing::StartsWith("HUDCAPB")) << "the farthest first";
	EXPECT_LT(Quads()[0]->a, 0.5f) << "behind the nearer far one: faded to 80 per cent, without its text";
	EXPECT_THAT(drawn[1], testing::StartsWith("HUDCAPB"));
	EXPECT_FLOAT_EQ(Quads()[1]->a, 1.0f);
	EXPECT_THAT(drawn[2], testing::StartsWith("HUDCAPD")) << "the far marker in front keeps its text";
	EXPECT_THAT(drawn[3], testing::StartsWith("HUDCAPA")) << "the near marker last, on top";
	EXPECT_LT(Quads()[3]->xmin, 120.0f) << "left of the centre";

	// Behind the view: an arrow at the edge, never a marker inside the view.
	viewangle = ANGLE_180;
	const std::vector<std::string> behind = Drawn([&] { K_drawTargetHUD(&origin, &players[0]); });
	for (const std::string &d : behind)
		EXPECT_THAT(d, testing::AnyOf(testing::StartsWith("HCAPAR"), testing::StartsWith("HUDCAPC"))) << d;
	EXPECT_FALSE(behind.empty());
}

// The frames of one tic share their sight checks, but a marker whose object moved is looked at again: behind the
// level's wall it fades, and back in the room it shows whole.
TEST_F(HudTracking, AMarkerFadesOutOfSightAsSoonAsItsObjectMovesBehindAWall)
{
	UseTextures({"WALL", "FLOOR1", "CEIL1"});
	LoadMap(yrvo::fixtures::MakeRoomRow(12).map);
	Scoped<bool> prisons(battleprisons, true);
	players[0].mo = P_SpawnMobj(8 * kUnit, 64 * kUnit, 0, MT_PLAYER);
	players[0].mo->player = &players[0];
	mobj_t *capsule = P_SpawnMobj(1400 * kUnit, 64 * kUnit, 0, MT_BATTLECAPSULE);
	viewx = 0, viewy = 64 * kUnit, viewz = 0;
	const vector3_t origin{viewx, viewy, viewz};
	const struct
	{
		fixed16_t y;
		float alpha; // of the marker, 30 per cent clear out of sight
	} places[] = {{64 * kUnit, 1.0f}, {900 * kUnit, 0.7f}, {64 * kUnit, 1.0f}};
	for (const auto &place : places)
	{
		P_UnsetThingPosition(capsule);
		capsule->y = place.y;
		P_SetThingPosition(capsule);
		const std::vector<std::string> drawn = Drawn([&] { K_drawTargetHUD(&origin, &players[0]); });
		ASSERT_FALSE(drawn.empty()) << place.y / kUnit;
		EXPECT_NEAR(Quads()[0]->a, place.alpha, 0.01f) << "the capsule at y " << place.y / kUnit;
	}
}

// Another local view's kart carries its tag over its head, opaque: such tags
// take no part in the overlap grid.
TEST_F(HudTracking, AnotherLocalPlayersKartCarriesItsTagAboveIt)
{
	UseTextures({"WALL", "FLOOR1", "CEIL1"});
	LoadMap(yrvo::fixtures::MakeRoomRow(4).map);
	Scoped<uint8_t> views(r_splitscreen, 1);
	for (int32_t i = 0; i < 2; i++)
	{
		players[i].mo = P_SpawnMobj((8 + 300 * i) * kUnit, 64 * kUnit, 0, MT_PLAYER);
		players[i].mo->player = &players[i];
	}
	viewx = 0, viewy = 64 * kUnit, viewz = players[0].mo->height / 2;
	const vector3_t origin{viewx, viewy, viewz};
	const std::vector<std::string> drawn = Drawn([&] { K_drawTargetHUD(&origin, &players[0]); });
	ASSERT_EQ(drawn.size(), 1u);
	EXPECT_THAT(drawn[0], testing::StartsWith("K_SSPL"));
	EXPECT_FLOAT_EQ(Quads()[0]->a, 1.0f);
	// Its place: the kart's middle raised by 36 units, projected.
	const mobj_t *kart = players[1].mo;
	const screentrack_t t = Track(kart->x, kart->y, kart->z + kart->height / 2 + 36 * kart->scale);
	EXPECT_FLOAT_EQ(Quads()[0]->xmin, static_cast<float>(t.x) / FRACUNIT);
	EXPECT_LT(FixedInt(t.y), 50) << "above the view's middle row";
}

// In a battle the lone leader is marked for the others, a wanted viewer sees whoever holds an emerald, and during
// overtime nobody is marked.
TEST_F(HudTracking, BattleTargetsAreTheWantedAndForTheWantedTheEmeraldHolders)
{
	UseTextures({"WALL", "FLOOR1", "CEIL1"});
	LoadMap(yrvo::fixtures::MakeRoomRow(4).map);
	Scoped<uint32_t> rules(gametyperules, GTR_BUMPERS | GTR_CLOSERPLAYERS);
	Scoped<bool> duel(inDuel, false);
	for (int32_t i = 0; i < 3; i++)
	{
		players[i].mo = P_SpawnMobj((8 + 150 * i) * kUnit, 64 * kUnit, 0, MT_PLAYER);
		players[i].mo->player = &players[i];
		players[i].position = static_cast<uint8_t>(i == 0 ? 2 : i == 1 ? 1 : 3);
	}
	players[3].spectator = 1;
	viewx = 0, viewy = 64 * kUnit, viewz = players[0].mo->height / 2;
	const vector3_t origin{viewx, viewy, viewz};
	const auto marked = [&] { return Drawn([&] { K_drawTargetHUD(&origin, &players[0]); }).size(); };
	EXPECT_EQ(marked(), 1u) << "the wanted leader alone";
	players[1].position = 2;
	players[0].position = 1;
	EXPECT_EQ(marked(), 0u) << "the viewer is wanted and nobody holds an emerald";
	players[2].emeralds = 0x04;
	EXPECT_EQ(marked(), 1u) << "the emerald holder";
	battleovertime.enabled = 1;
	EXPECT_EQ(marked(), 0u) << "overtime marks nobody";
	battleovertime = {};
	players[3].spectator = 0;
}

TEST_F(HudTracking, WarningsShowWhatARivalCloseByCarries)
{
	const struct
	{
		const char *name;
		int8_t item;
		int16_t grow;
		uint16_t invincible;
		uint32_t tic;
		int32_t frame;
	} rows[] = {
		{"plain", 0, 0, 0, 0, 0},
		{"plain, flashing", 0, 0, 0, 2, 1},
		{"holding invincibility", KITEM_INVINCIBILITY, 0, 0, 2, 3},
		{"invincible", 0, 0, 35, 2, 2},
		{"holding a grow", KITEM_GROW, 0, 0, 2, 5},
		{"grown", 0, 40, 0, 0, 4},
		{"grown and invincible", 0, 40, 35, 2, 4},
		{"shrunk", 0, -40, 0, 0, 0},
	};
	for (const auto &row : rows)
	{
		player_t p{};
		p.itemtype = row.item, p.growshrinktimer = row.grow, p.invincibilitytimer = row.invincible;
		EXPECT_EQ(K_WarningFrame(p, row.tic), row.frame) << row.name;
	}

	// Karts 100 units ahead (warned), 2000 ahead (out of range) and 100 behind (off screen).
	UseTextures({"WALL", "FLOOR1", "CEIL1"});
	LoadMap(yrvo::fixtures::MakeRoomRow(20).map);
	const int32_t places[4] = {400, 500, 2400, 300};
	for (int32_t i = 0; i < 4; i++)
	{
		players[i].mo = P_SpawnMobj(places[i] * kUnit, 64 * kUnit, 0, MT_PLAYER);
		players[i].mo->player = &players[i];
		players[i].mo->color = static_cast<uint16_t>(20 + i);
	}
	viewx = 380 * kUnit, viewy = 64 * kUnit, viewz = players[0].mo->height / 2;
	Scoped<int32_t> chek(CHEK_Y, 200);
	const std::vector<std::string> drawn = Drawn([] { K_drawZudaWarnings(); });
	EXPECT_EQ(drawn, (std::vector<std::string>{"K_CHECK1@160,200"}));
	ASSERT_EQ(Quads().size(), 1u);
	EXPECT_EQ(Quads()[0]->colormap, K_HudColormap(TC_DEFAULT, 21)) << "in the rival's colour";
	players[0].cmd.buttons = BT_REARVIEW;
	EXPECT_TRUE(Drawn([] { K_drawZudaWarnings(); }).empty()) << "looking back";
}

TEST_F(HudTracking, WeakSpotReticlesBlinkByTheirTimeAndStackedOnesShareOneCore)
{
	const struct
	{
		int32_t time;
		bool shown, odd;
	} rows[] = {{105, true, false}, {104, true, true}, {71, true, false}, {70, true, false}, {35, true, false},
		{34, true, false}, {33, false, false}};
	for (const auto &row : rows)
	{
		bool shown = false;
		const int32_t c = K_WeakspotBlink(row.time, &shown);
		EXPECT_EQ(shown, row.shown) << row.time;
		if (shown)
		{
			EXPECT_EQ((c & 1) != 0, row.odd) << row.time;
		}
	}

	UseTextures({"WALL", "FLOOR1", "CEIL1"});
	LoadMap(yrvo::fixtures::MakeRoomRow(8).map);
	Scoped<bossstate_t> record(bossinfo, bossstate_t{});
	bossinfo.active = true;
	// Two spots one above the other ahead of the view, the second a little to the right.
	mobj_t *low = P_SpawnMobj(500 * kUnit, 64 * kUnit, 0, MT_PLAYER);
	mobj_t *high = P_SpawnMobj(500 * kUnit, 60 * kUnit, 20 * kUnit, MT_PLAYER);
	bossinfo.spots[0] = {low, 1, 60, 40, false};
	bossinfo.spots[1] = {high, 2, 60, 41, false};
	viewx = 0, viewy = 64 * kUnit, viewz = 0;
	const std::vector<std::string> drawn = Drawn([] { K_drawBossReticles(); });
	ASSERT_EQ(drawn.size(), 3u) << testing::PrintToString(drawn);
	EXPECT_THAT(drawn[0], testing::StartsWith("K_BOSR01")) << "the left one of the pair keeps only its ring";
	EXPECT_THAT(drawn[1], testing::StartsWith("K_BOSR02")) << "the right one its ring of its own kind";
	EXPECT_THAT(drawn[2], testing::StartsWith("K_BOSR04")) << "and its core";
	EXPECT_EQ(Quads()[0]->colormap, K_HudColormap(TC_RAINBOW, 40));
}

// A Super Pippit bird chasing the viewing player is marked (blinking: on even tics) while a whip can knock it away;
// knocked away, or chasing someone else, it is not.
TEST_F(HudTracking, ASwarmBirdChasingTheViewerIsMarkedWhileItCanBeWhipped)
{
	UseTextures({"WALL", "FLOOR1", "CEIL1"});
	LoadMap(yrvo::fixtures::MakeRoomRow(12).map);
	Scoped<uint32_t> tic(leveltime, 2);
	players[0].mo = P_SpawnMobj(8 * kUnit, 64 * kUnit, 0, MT_PLAYER);
	players[0].mo->player = &players[0];
	mobj_t *bird = P_SpawnMobj(600 * kUnit, 64 * kUnit, 0, MT_SUPER_PIPPIT);
	P_SetTarget2(&bird->tracer, players[0].mo);
	bird->extravalue1 = 1; // attacking
	viewx = 0, viewy = 64 * kUnit, viewz = 0;
	const vector3_t origin{viewx, viewy, viewz};
	const auto drawn = [&] { return Drawn([&] { K_drawTargetHUD(&origin, &players[0]); }); };
	const std::vector<std::string> marked = drawn();
	ASSERT_FALSE(marked.empty());
	EXPECT_THAT(marked[0], testing::StartsWith("HUDCAPA")) << "a near marker";
	leveltime = 3;
	EXPECT_TRUE(drawn().empty()) << "blinking";
	leveltime = 2;
	bird->extravalue1 = 2; // knocked away
	EXPECT_TRUE(drawn().empty());
	bird->extravalue1 = 1;
	P_SetTarget2(&bird->tracer, static_cast<mobj_t *>(nullptr));
	EXPECT_TRUE(drawn().empty()) << "chasing no one";
}

// In a special stage with its catcher an emerald is marked, but not one flying into an item capsule; without the
// catcher (and outside battle) it is not.
TEST_F(HudTracking, AnEmeraldIsMarkedInASpecialStageUnlessItGoesIntoACapsule)
{
	UseTextures({"WALL", "FLOOR1", "CEIL1"});
	LoadMap(yrvo::fixtures::MakeRoomRow(12).map);
	Scoped<uint32_t> tic(leveltime, 2);
	players[0].mo = P_SpawnMobj(8 * kUnit, 64 * kUnit, 0, MT_PLAYER);
	players[0].mo->player = &players[0];
	mobj_t *emerald = P_SpawnMobj(600 * kUnit, 64 * kUnit, 0, MT_EMERALD);
	mobj_t *catcher = P_SpawnMobj(900 * kUnit, 64 * kUnit, 0, MT_THOK);
	viewx = 0, viewy = 64 * kUnit, viewz = 0;
	const vector3_t origin{viewx, viewy, viewz};
	const auto drawn = [&] { return Drawn([&] { K_drawTargetHUD(&origin, &players[0]); }); };
	EXPECT_TRUE(drawn().empty()) << "no special stage";
	P_SetTarget2(&specialstageinfo.ufo, catcher);
	EXPECT_FALSE(drawn().empty());
	mobj_t *capsule = P_SpawnMobj(700 * kUnit, 64 * kUnit, 0, MT_ITEMCAPSULE);
	P_SetTarget2(&emerald->tracer, capsule);
	EXPECT_TRUE(drawn().empty()) << "on its way into a capsule";
	P_SetTarget2(&specialstageinfo.ufo, static_cast<mobj_t *>(nullptr));
}

// The pictures drawn whose names start with prefix.
std::vector<std::string> Starting(const std::vector<std::string> &drawn, const std::string &prefix)
{
	std::vector<std::string> found;
	for (const std::string &name : drawn)
		if (name.starts_with(prefix))
			found.push_back(name);
	return found;
}

int32_t DrawnX(const std::string &entry)
{
	return std::stoi(entry.substr(entry.find('@') + 1));
}

// A bubble-shield trap holding the viewer shows the way out with an arrow that flips side every 3 tics; another's
// trap shows none.
TEST_F(HudTracking, ATrapHoldingTheViewerShowsAnArrowThatFlipsSides)
{
	ViewerInRooms(8);
	Scoped<uint32_t> tic(leveltime, 4);
	mobj_t *trap = P_SpawnMobj(600 * kUnit, 64 * kUnit, 0, MT_BUBBLESHIELDTRAP);
	P_SetTarget2(&trap->tracer, players[0].mo);
	const std::vector<std::string> left = Starting(DrawnTargets(), "MNUFN");
	ASSERT_EQ(left.size(), 1u);
	EXPECT_THAT(left[0], testing::StartsWith("MNUFN028")) << "(leveltime / 3) odd: the left arrow";
	EXPECT_LE(DrawnX(left[0]), 160 - 12 - 4) << "ending 12 pixels left of the trap";
	leveltime = 6;
	const std::vector<std::string> right = Starting(DrawnTargets(), "MNUFN");
	ASSERT_EQ(right.size(), 1u);
	EXPECT_THAT(right[0], testing::StartsWith("MNUFN029"));
	EXPECT_GE(DrawnX(right[0]), 160 + 12);
	P_SetTarget2(&trap->tracer, static_cast<mobj_t *>(nullptr));
	EXPECT_TRUE(DrawnTargets().empty()) << "nobody's trap";
}

// A stuck garden top the viewer rides asks for the button, in the menu font with one or two views and the thin font
// with more; a top that needs no help says nothing.
TEST_F(HudTracking, AStuckTopAsksForTheButtonInTheFontOfTheViews)
{
	ViewerInRooms(8);
	mobj_t *top = P_SpawnMobj(600 * kUnit, 64 * kUnit, 0, MT_GARDENTOP);
	P_SetTarget2(&top->tracer, players[0].mo);
	top->cusval = 1; // stuck
	EXPECT_EQ(Starting(DrawnTargets(), "MNUFN").size(), 4u) << "T, r, y and !";
	{
		Scoped<uint8_t> views(r_splitscreen, 2);
		EXPECT_EQ(Starting(DrawnTargets(), "TNYFN").size(), 4u);
		EXPECT_TRUE(Starting(DrawnTargets(), "MNUFN").empty());
	}
	top->cusval = 0;
	top->cvmem = 1000;
	EXPECT_TRUE(DrawnTargets().empty()) << "riding well";
}

// The viewer frozen in ice is shown the button above its kart (below it when flipped).
TEST_F(HudTracking, AFrozenViewerIsShownTheButtonOverItsKart)
{
	ViewerInRooms(600, mobjinfo[MT_PLAYER].height / 2);
	EXPECT_TRUE(DrawnTargets().empty()) << "not frozen";
	players[0].icefrozen = 1;
	const auto tipy = [&] {
		DrawnTargets();
		const std::vector<const yrvo::hwr2::Draw2dPatchQuad *> quads = Quads();
		return quads.empty() ? -1.0f : std::min(quads[0]->ymin, quads[0]->ymax);
	};
	const float above = tipy();
	ASSERT_GE(above, 0.0f) << "the button is drawn";
	EXPECT_LT(above, 100.0f) << "above the kart, in the upper half of the view";
	players[0].mo->eflags |= MFE_VERTICALFLIP;
	EXPECT_GT(tipy(), 100.0f) << "flipped: below it";
	players[0].icefrozen = 0;
}

TEST_F(HudTracking, NothingTrackedDrawsNothing)
{
	const vector3_t origin{0, 0, 0};
	EXPECT_TRUE(Drawn([&] { K_drawTargetHUD(&origin, &players[0]); }).empty());
}

} // namespace
} // namespace unity_hud_hud_track_test
