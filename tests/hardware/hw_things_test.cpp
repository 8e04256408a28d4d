// Sprites of the legacy renderer through the recording driver: the picture
// and flip each rotation chooses, the quads and their texture coordinates,
// the draw order, bands under a light list, shadow effects, the near limit
// and a whole pass that draws its sprites after the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/cvar_table.h"
#include "fixtures/model_builder.h"
#include "game/d_main.h"
#include "hardware/fake_driver.h"
#include "hardware/hw_batching.h"
#include "hardware/hw_bsp.h"
#include "hardware/hw_defs.h"
#include "hardware/hw_main.h"
#include "hardware/hw_model.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_things.h"
#include "hardware/legacy_mode.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "render/level_view.h"
#include "render/r_bbox.h"
#include "render/r_things.h"
#include "resources/w_wad.h"
#include "screen/v_video.h"
#include "support/scoped_value.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "temp_dir.hpp"

namespace unity_hardware_hw_things_test
{

namespace
{
using namespace yrvo::test::levelview;
using yrvo::test::DriverCall;

// Builds a one-room level, a view and the recording driver, then feeds mobjs to the sprite code at
// two depths. Project stops at the queue and returns the gl_vissprite_t records, while Drawn goes
// on through HWR_DrawSprites and returns the polygons the driver recorded. Both work on the
// renderer's one sprite queue, and the records in it point at objects of the loaded level, so the
// queue has to be emptied before that level goes away.
class LegacySprites : public LevelView
{
protected:
	// The digits after the frame letter are rotations. A2A8 serves rotation 2 as it is and
	// rotation 8 mirrored, so five lumps cover eight directions. A0 is one picture for every
	// direction. The differing last arguments keep the pictures distinct, and the 16 by 48 size is
	// what the quad numbers in the tests are worked out from.
	void AddLumps(yrvo::fixtures::WadBuilder &wad) override
	{
		wad.Marker("S_START")
			.Lump("THOKA1", SolidSprite(16, 48, 200))
			.Lump("THOKA2A8", SolidSprite(16, 48, 204))
			.Lump("THOKA3A7", SolidSprite(16, 48, 208))
			.Lump("THOKA4A6", SolidSprite(16, 48, 212))
			.Lump("THOKA5", SolidSprite(16, 48, 216))
			.Lump("ALTMA0", SolidSprite(16, 48, 220))
			.Lump("UNKNA0", SolidSprite(8, 8, 240))
			.Marker("S_END");
	}

	// The order matters: Stand needs the loaded level, and LookFromTheView copies the view that
	// Stand has set.
	void SetUp() override
	{
		LevelView::SetUp();
		Start(false, true);
		Load(OneRoom(TextmapWriter::Room()));
		// Eyes 40 up at (20, 64), looking east.
		Stand(20, 64, 40, 0);
		mode_.emplace(640, 400);
		LookFromTheView();
	}

	void TearDown() override
	{
		// The records hold mobj pointers, so they go first, while the level and the driver still
		// exist.
		HWR_ClearSprites();
		mode_.reset();
		LevelView::TearDown();
	}

	// Most tests call HWR_AddSprites directly instead of running HWR_RenderViewpoint, so the
	// renderer's float copy of the view is filled here from the fixed-point one. It is a snapshot:
	// a test that moves the view must call this again.
	void LookFromTheView()
	{
		gl_viewx = static_cast<float>(viewx) / FRACUNIT;
		gl_viewy = static_cast<float>(viewy) / FRACUNIT;
		gl_viewz = static_cast<float>(viewz) / FRACUNIT;
		gl_viewsin = static_cast<float>(viewsin) / FRACUNIT;
		gl_viewcos = static_cast<float>(viewcos) / FRACUNIT;
		// Sine 1 and cosine 0 are a level look, set without regard to the view's aim.
		gl_viewludsin = 1;
		gl_viewludcos = 0;
	}

	// Gives an object that yields one plain sprite: standing at z 0, frame A, no render flags, no
	// link to a tracer and no shadow. Tests switch on just the feature they look at. Coordinates
	// are whole map units. The radius stays as spawned, so a test that depends on it sets its own.
	mobj_t *Object(int32_t x, int32_t y, binangle_t angle = 0, int32_t sprite = SPR_THOK)
	{
		mobj_t *mo = P_SpawnMobj(x * FRACUNIT, y * FRACUNIT, 0, MT_THOK);
		mo->height = 0;
		mo->sprite = sprite;
		mo->frame = 0;
		mo->renderflags = 0;
		// The old value is set along with the new one, here and wherever a test moves or turns
		// something, so that a position interpolated between two tics comes out the same.
		mo->angle = mo->old_angle = angle;
		mo->flags2 &= ~MF2_LINKDRAW;
		mo->shadowscale = 0;
		return mo;
	}

	// The sprite records (no hitboxes) the room's objects give.
	std::vector<gl_vissprite_t> Project()
	{
		// The records are copied out because the next call clears the queue. They also stay queued
		// afterwards, so HWR_DrawSprites can follow directly.
		HWR_ClearSprites();
		HWR_AddSprites(&sectors[0]);
		std::vector<gl_vissprite_t> out;
		for (std::size_t i = 0; i < HWR_VisSpriteCount(); i++)
			if (!HWR_VisSprite(i)->bbox)
				out.push_back(*HWR_VisSprite(i));
		return out;
	}

	// Does not clear the queue first but relies on HWR_DrawSprites leaving it empty. After a
	// Project in the same test, call HWR_ClearSprites before this, or the old records are drawn
	// too. Other calls of the same pass, such as DrawModel, can still be read from the driver
	// until the next Clear.
	std::vector<DriverCall> Drawn()
	{
		driver().Clear();
		HWR_AddSprites(&sectors[0]);
		HWR_DrawSprites(false);
		return driver().Calls("DrawPolygon");
	}

	// Compared with gpatch by address, so it must fetch the patch through the same cache and lump
	// number as the renderer does.
	static patch_t *Lump(const char *name) { return W_CachePatchNum(W_GetNumForName(name), ZT_SPRITE); }

	yrvo::test::FakeDriver &driver() { return mode_->driver; }

	// Optional so that it can be created after the level is loaded and destroyed before LevelView
	// tears down.
	std::optional<yrvo::test::LegacyMode> mode_;
};

// The object is due east of the eyes, so angle 180 faces them and is rotation 1. Each 45 degrees
// less is one rotation on: 135 gives 2, 90 gives 3, 45 gives 4, 0 gives 5. Going the other way,
// 225 gives 8 and 270 gives 7, which are the mirrored halves of A2A8 and A3A7.
TEST_F(LegacySprites, EachRotationShowsItsPictureAndMirroredOnesAreFlipped)
{
	struct Case
	{
		const char *what;
		binangle_t angle;
		bool mirrored;
		uint32_t renderflags;
		const char *lump;
		bool flip;
	};
	// The flip is a parity. Rotation 7 counts one flip, and so do the mirrored field and
	// RF_HORIZONTALFLIP. A mirrored object facing north shows rotation 7 instead of 3: one flip
	// from the lump and one from the mirror leave the picture unflipped. Facing south it shows
	// rotation 3, with the mirror's flip alone.
	const std::vector<Case> cases = {
		{"facing the view", ANGLE_180, false, 0, "THOKA1", false},
		{"facing away", 0, false, 0, "THOKA5", false},
		{"facing north: its right side", ANGLE_90, false, 0, "THOKA3A7", false},
		{"facing south: the mirrored left side", ANGLE_270, false, 0, "THOKA3A7", true},
		{"facing north-west", ANGLE_135, false, 0, "THOKA2A8", false},
		{"facing south-west", ANGLE_225, false, 0, "THOKA2A8", true},
		{"facing north-east", ANGLE_45, false, 0, "THOKA4A6", false},
		{"a mirrored object facing north: the other side, turned back", ANGLE_90, true, 0, "THOKA3A7", false},
		{"a mirrored object facing south", ANGLE_270, true, 0, "THOKA3A7", true},
		{"flipped by its render flags", ANGLE_180, false, RF_HORIZONTALFLIP, "THOKA1", true},
		{"a mirror and a flip undo each other", ANGLE_270, false, RF_HORIZONTALFLIP, "THOKA3A7", false},
	};
	mobj_t *mo = Object(100, 64);
	for (const Case &c : cases)
	{
		// Angle, mirror and flags are all written each round because the same object carries over
		// from the case before.
		mo->angle = mo->old_angle = c.angle;
		mo->mirrored = c.mirrored;
		mo->renderflags = c.renderflags;
		const std::vector<gl_vissprite_t> records = Project();
		ASSERT_EQ(records.size(), 1u) << c.what;
		EXPECT_EQ(records[0].gpatch, Lump(c.lump)) << c.what;
		EXPECT_EQ(records[0].flip, c.flip) << c.what;
	}
	// A paper card of one picture shows its front from one side and its back, turned over, from the other.
	mo->sprite = SPR_ALTM;
	mo->mirrored = false;
	mo->renderflags = RF_PAPERSPRITE;
	for (const auto &[angle, flip] : {std::pair{ANGLE_90, false}, std::pair{ANGLE_270, true}})
	{
		mo->angle = mo->old_angle = angle;
		const std::vector<gl_vissprite_t> records = Project();
		ASSERT_EQ(records.size(), 1u);
		EXPECT_EQ(records[0].gpatch, Lump("ALTMA0"));
		EXPECT_EQ(records[0].flip, flip) << angle;
	}
}

// The room's floor is at 0 and the picture is 16 wide and 48 high, so the edges lie at 64 + 8 = 72
// and 64 - 8 = 56, and the heights run from 4 to 4 + 48 = 52. Upside down the same span is
// mirrored about the object's z, giving -52 to -4.
TEST_F(LegacySprites, TheQuadStandsAcrossTheViewAndItsTextureFollowsTheFlips)
{
	mobj_t *mo = Object(100, 64, ANGLE_180);
	struct Case
	{
		const char *what;
		uint32_t renderflags;
		bool flip, vflip;
	};
	for (const Case &c : {Case{"plain", 0, false, false}, Case{"flipped", RF_HORIZONTALFLIP, true, false},
			 Case{"upside down", RF_VERTICALFLIP, false, true}})
	{
		mo->renderflags = c.renderflags;
		const std::vector<DriverCall> polygons = Drawn();
		ASSERT_EQ(polygons.size(), 1u) << c.what;
		const DriverCall &quad = polygons[0];
		// Four floats for each of four corners. The driver keeps the map's y apart in depths, one
		// for each corner.
		ASSERT_EQ(quad.vertices.size(), 16u);
		ASSERT_EQ(quad.depths.size(), 4u);
		// Vertices: bottom left, bottom right, top right, top left (x, height, s, t).
		for (int i = 0; i < 4; i++)
			EXPECT_FLOAT_EQ(quad.vertices[i * 4], 100.0f) << c.what << ": all at the object's depth";
		EXPECT_FLOAT_EQ(quad.depths[0], 72.0f) << c.what << ": the left edge 8 units north";
		EXPECT_FLOAT_EQ(quad.depths[1], 56.0f) << c.what;
		// The picture's foot 4 units above the floor, as in the software mode; upside down it hangs from there.
		EXPECT_FLOAT_EQ(quad.vertices[1], c.vflip ? -52.0f : 4.0f) << c.what;
		EXPECT_FLOAT_EQ(quad.vertices[9], c.vflip ? -4.0f : 52.0f) << c.what;
		// Corner v starts at float 4 * v, with s at + 2 and t at + 3. Since t grows downwards, the
		// foot of an unflipped picture has the larger t.
		const float left = quad.vertices[2], right = quad.vertices[6];
		EXPECT_EQ(left > right, c.flip) << c.what;
		const float bottom = quad.vertices[3], top = quad.vertices[11];
		EXPECT_EQ(bottom < top, c.vflip) << c.what;
		// For DrawPolygon, values[0] is the number of vertices and values[1] the polygon flags.
		// Masking with both bits and comparing with both demands that each is set.
		EXPECT_EQ(quad.values[1] & (POLY_MASKED | POLY_DEPTHWRITE), POLY_MASKED | POLY_DEPTHWRITE) << c.what;
	}
	EXPECT_EQ(HWR_VisSpriteCount(), 0u) << "the queue is empty once drawn";
}

TEST_F(LegacySprites, OpaqueSpritesComeFirstThenFarBeforeNear)
{
	// The translucency is read from the object, not from the record, so each record that is
	// compared needs an object of its own. A later call with the same object changes what its
	// earlier record means.
	auto record = [](float tz, int32_t dispoffset, uint32_t renderflags, mobj_t *mo) {
		gl_vissprite_t r{};
		r.tz = r.tracertz = tz;
		r.dispoffset = dispoffset;
		mo->renderflags = renderflags;
		r.mobj = mo;
		return r;
	};
	mobj_t *a = Object(100, 40), *b = Object(100, 60), *c = Object(100, 80);
	const gl_vissprite_t far = record(200, 0, 0, a), near = record(50, 0, 0, b);
	EXPECT_LT(CompareVisSprites(far, near), 0) << "the farther one is drawn first";
	EXPECT_GT(CompareVisSprites(near, far), 0);
	const gl_vissprite_t faded = record(10, 0, RF_TRANS40, c);
	EXPECT_GT(CompareVisSprites(faded, far), 0) << "translucent after opaque, however near";
	c->renderflags = 0;
	const gl_vissprite_t low = record(200, -1, 0, c);
	EXPECT_LT(CompareVisSprites(low, far), 0) << "at the same depth the lower display offset first";
	// This record has no object. The comparison has to answer 0 for a box before it looks at a
	// mobj.
	gl_vissprite_t box{};
	box.bbox = true;
	EXPECT_EQ(CompareVisSprites(box, near), 0);
}

// The sprite spans 4 to 52. The first light lies above it and the second cuts it at 24, so the
// bands are 28 and 20 units high.
TEST_F(LegacySprites, UnderALightListTheSpriteIsDrawnInBandsOfTheirOwnLight)
{
	// Shaders are off here, and the light of each band is read from the colour of its polygon.
	yrvo::test::Scoped<int32_t> shaders(cv_glshaders.value, 0);
	Object(100, 64, ANGLE_180);
	int16_t bright = 255, dark = 96;
	lightlist_t lights[2]{};
	lights[0].height = 128 * FRACUNIT;
	lights[0].lightlevel = &bright;
	lights[1].height = 24 * FRACUNIT;
	lights[1].lightlevel = &dark;
	lights[1].flags = FOF_CUTSPRITES;
	// Declared after the array it points to, so the sector gets its own list back before the array
	// dies. The count is set last and restored first, so it never exceeds the list in place.
	yrvo::test::Scoped<lightlist_t *> list(sectors[0].lightlist, lights);
	yrvo::test::Scoped<int32_t> count(sectors[0].numlights, 2);
	const std::vector<DriverCall> bands = Drawn();
	ASSERT_EQ(bands.size(), 2u) << "cut at the light's height";
	// Top band from 52 down to 24, full light; bottom band from 24 to the foot at 4, darker.
	EXPECT_FLOAT_EQ(bands[0].vertices[1], 24.0f);
	EXPECT_FLOAT_EQ(bands[0].vertices[9], 52.0f);
	EXPECT_FLOAT_EQ(bands[1].vertices[1], 4.0f);
	EXPECT_FLOAT_EQ(bands[1].vertices[9], 24.0f);
	// Bottom of the upper band against top of the lower one: both lie 28 of the picture's 48 rows
	// down.
	EXPECT_NEAR(bands[0].vertices[3], bands[1].vertices[11], 1e-5) << "the texture continues across the cut";
	ASSERT_EQ(bands[0].colour.size(), 4u);
	ASSERT_EQ(bands[1].colour.size(), 4u);
	EXPECT_EQ(bands[0].colour[0], 255);
	EXPECT_LT(bands[1].colour[0], 200);
}

TEST_F(LegacySprites, AShadowEffectFadesWithTheHeightOfItsCasterButNotUnderALightList)
{
	mobj_t *shadow = Object(100, 64, ANGLE_180);
	shadow->renderflags = RF_SHADOWEFFECTS;
	mobj_t *caster = Object(100, 80);
	P_SetTarget2(&shadow->target, caster);
	// Returns the alpha of the shadow's quad, or -1 if no such translucent quad was drawn. The
	// quad is told by its left edge: the shadow's is at 64 + 8 = 72, inside the 60 to 80 window,
	// while a sprite on the caster's line would have it at 80 + 8 = 88.
	auto alphaAt = [&](int32_t height) -> int {
		caster->z = caster->old_z = height * FRACUNIT;
		const std::vector<DriverCall> polygons = Drawn();
		for (const DriverCall &call : polygons)
			if (call.depths.size() == 4 && call.depths[0] > 60 && call.depths[0] < 80 && !call.colour.empty() &&
				(call.values[1] & POLY_TRANSLUCENT))
				return call.colour[3];
		return -1;
	};
	caster->renderflags = RF_DONTDRAW;
	// The value matches 255 less half the height: 255 - 300 / 2 = 105. For 720 the half is 360,
	// more than 255, so nothing is left to draw.
	EXPECT_EQ(alphaAt(300), 105);
	EXPECT_EQ(alphaAt(720), -1) << "faded out";
	// The lambda left the caster at 720. Back at 300 the quad would have alpha 105 if the light
	// list made no difference.
	caster->z = caster->old_z = 300 * FRACUNIT;
	int16_t light = 255;
	lightlist_t lights[1]{};
	lights[0].height = 128 * FRACUNIT;
	lights[0].lightlevel = &light;
	yrvo::test::Scoped<lightlist_t *> list(sectors[0].lightlist, lights);
	yrvo::test::Scoped<int32_t> count(sectors[0].numlights, 1);
	const std::vector<DriverCall> whole = Drawn();
	ASSERT_FALSE(whole.empty());
	EXPECT_EQ(whole[0].colour.at(3), 255) << "a split sprite keeps its alpha";
	P_SetTarget2(&shadow->target, static_cast<mobj_t *>(nullptr));
}

// The object floats at 20, so a shadow drawn at the object's height would be told apart from one
// on the floor. Its width is twice the radius, 2 * 16 = 32.
TEST_F(LegacySprites, AShadowLiesOnTheGroundUnderItsObjectAndIsSubtracted)
{
	mobj_t *mo = Object(100, 64, ANGLE_180);
	mo->z = mo->old_z = 20 * FRACUNIT;
	mo->radius = 16 * FRACUNIT;
	mo->shadowscale = FRACUNIT;
	const std::vector<DriverCall> polygons = Drawn();
	ASSERT_EQ(polygons.size(), 2u) << "the shadow, then the sprite";
	const DriverCall &shadow = polygons[0];
	// Masking with both blend bits shows that one is set and the other is not.
	EXPECT_EQ(shadow.values[1] & (POLY_SUBTRACT | POLY_ADD), POLY_SUBTRACT);
	ASSERT_EQ(shadow.vertices.size(), 16u);
	float nearest = 1e9f, farthest = -1e9f;
	for (int i = 0; i < 4; i++)
	{
		EXPECT_NEAR(shadow.vertices[i * 4 + 1], 0.05f, 1e-4) << "just above the floor, not at the object";
		nearest = std::min(nearest, shadow.vertices[i * 4]);
		farthest = std::max(farthest, shadow.vertices[i * 4]);
	}
	EXPECT_NEAR((nearest + farthest) / 2, 100.0f, 1e-3) << "centred under the object";
	EXPECT_NEAR(farthest - nearest, 32.0f, 1e-3) << "as wide as the object";
	mo->whiteshadow = 1;
	EXPECT_EQ(Drawn().at(0).values[1] & (POLY_SUBTRACT | POLY_ADD), POLY_ADD) << "a white shadow adds";
	CV_Set(&cv_shadow, "Off");
	EXPECT_EQ(Drawn().size(), 1u) << "shadows off";
	CV_Set(&cv_shadow, cv_shadow.defaultvalue);
}

// With "renderhitbox" on, an object also gets its box, the twelve edges of its radius and height as wire lines in
// its colour, after every sprite.
TEST_F(LegacySprites, HitboxesAreWireBoxesOfRadiusAndHeightAfterTheSprites)
{
	// Radius 16 and height 48 around (100, 64) give a box from 84 to 116 in x, 48 to 80 in depth
	// and 0 to 48 in height. The second object shows that boxes follow all sprites rather than
	// each its own sprite.
	mobj_t *mo = Object(100, 64, ANGLE_180);
	mo->radius = 16 * FRACUNIT;
	mo->height = 48 * FRACUNIT;
	Object(150, 40, ANGLE_180);
	yrvo::test::Captured([] { LoadPalette("PLAYPAL"); }); // the box's colour is a palette entry
	CV_StealthSet(&cv_cheats, "On");                      // "renderhitbox" is a cheat
	CV_Set(&cv_renderhitbox, "All");
	const std::vector<DriverCall> polygons = Drawn();
	// Put back before the first assertion, because a failing ASSERT leaves the test at once and
	// would carry the settings into later tests.
	CV_Set(&cv_renderhitbox, cv_renderhitbox.defaultvalue);
	CV_StealthSet(&cv_cheats, "Off");
	ASSERT_EQ(polygons.size(), 4u) << "two sprites, then two boxes";
	for (std::size_t i = 0; i < 4; i++)
		EXPECT_EQ((polygons[i].values[1] & POLY_WIREFRAME) != 0, i >= 2) << i;
	// Twelve separate lines take 24 vertices of four floats. The starting x of 84 picks this
	// object's box from the two.
	const auto box = std::find_if(polygons.begin() + 2, polygons.end(),
		[](const DriverCall &c) { return c.vertices.size() == 24 * 4 && c.vertices[0] == 84.0f; });
	ASSERT_NE(box, polygons.end()) << "the box of the object at 100";
	const RGBA_t colour = pLocalPalette[R_GetBoundingBoxColor(mo)];
	EXPECT_EQ(box->colour, (std::vector<int>{colour.red, colour.green, colour.blue, 255}));
	// Vertices 2 * edge and 2 * edge + 1 are the ends of a line. Edge 3, for example, has vertices
	// 6 and 7, whose floats start at 24 and 28. Ends that differ in exactly one coordinate exclude
	// diagonals and lines of no length.
	for (std::size_t edge = 0; edge < 12; edge++)
	{
		int differing = 0;
		for (std::size_t end = 0; end < 2; end++)
		{
			const std::size_t v = 2 * edge + end;
			EXPECT_TRUE(box->vertices[v * 4] == 84.0f || box->vertices[v * 4] == 116.0f);
			EXPECT_TRUE(box->vertices[v * 4 + 1] == 0.0f || box->vertices[v * 4 + 1] == 48.0f);
			EXPECT_TRUE(box->depths[v] == 48.0f || box->depths[v] == 80.0f);
		}
		differing += box->vertices[edge * 8] != box->vertices[edge * 8 + 4];
		differing += box->vertices[edge * 8 + 1] != box->vertices[edge * 8 + 5];
		differing += box->depths[2 * edge] != box->depths[2 * edge + 1];
		EXPECT_EQ(differing, 1) << "edge " << edge << " runs along one axis";
	}
}

// A sprite linked to its tracer is drawn without writing depth (so it shows over the tracer it belongs to); once
// the sprites are drawn its quad writes the depth alone, so that what comes later is hidden behind it.
TEST_F(LegacySprites, ALinkedSpriteWritesItsDepthAfterTheSprites)
{
	mobj_t *tracer = Object(100, 64, ANGLE_180);
	mobj_t *linked = Object(110, 64, ANGLE_180, SPR_THOK);
	linked->flags2 |= MF2_LINKDRAW;
	linked->tracer = tracer;
	const std::vector<DriverCall> polygons = Drawn();
	ASSERT_EQ(polygons.size(), 3u) << "two sprites, then the linked one's depth";
	// Searches the first two polygons alone, because the depth quad at index 2 also starts at x
	// 110. The result begin() + 2 means not found. The order of the two sprites is left open.
	const auto drawnat = [&](float x) {
		return std::find_if(polygons.begin(), polygons.begin() + 2,
			[x](const DriverCall &c) { return c.vertices.size() == 16 && c.vertices[0] == x; });
	};
	const auto first = drawnat(110.0f), second = drawnat(100.0f);
	ASSERT_NE(first, polygons.begin() + 2);
	ASSERT_NE(second, polygons.begin() + 2);
	EXPECT_EQ(first->values[1] & POLY_DEPTHWRITE, 0) << "the linked sprite keeps the depth as it was";
	EXPECT_NE(second->values[1] & POLY_DEPTHWRITE, 0) << "its tracer writes depth";
	const DriverCall &depth = polygons[2];
	EXPECT_EQ(depth.values[1] & (POLY_NOCOLORWRITE | POLY_DEPTHWRITE), POLY_NOCOLORWRITE | POLY_DEPTHWRITE);
	EXPECT_EQ(depth.vertices, first->vertices) << "the linked sprite's own quad";
	EXPECT_EQ(depth.depths, first->depths);
	linked->tracer = nullptr;
}

TEST_F(LegacySprites, AFrameTheSpriteLacksShowsTheUnknownPictureAndChangesNoState)
{
	mobj_t *mo = Object(100, 64, ANGLE_180);
	mo->frame = 7; // THOK has frame A only
	const state_t *state = mo->state;
	// A copy, since the pointer leads into the shared state table and would show any change on
	// both sides of the comparison.
	const state_t before = *state;
	std::vector<gl_vissprite_t> records;
	const std::string printed = yrvo::test::Captured([&] { records = Project(); });
	ASSERT_EQ(records.size(), 1u);
	EXPECT_EQ(records[0].gpatch, Lump("UNKNA0"));
	EXPECT_NE(printed.find("invalid sprite frame"), std::string::npos) << printed;
	EXPECT_EQ(mo->frame, 7u) << "the object keeps its frame";
	EXPECT_EQ(mo->sprite, SPR_THOK);
	EXPECT_EQ(mo->state, state);
	EXPECT_EQ(state->sprite, before.sprite) << "the state table is the game's, not the renderer's";
	EXPECT_EQ(state->frame, before.frame);
	// Unlike a missing frame, which still gets a record with the unknown picture, a bad sprite
	// number gets no record at all.
	mo->sprite = 1 << 20;
	EXPECT_TRUE(Project().empty()) << "a sprite number out of range draws nothing";
}

// The drop is a local object hooked straight into the block list, without being spawned, so the
// fields the renderer needs are filled by hand.
TEST_F(LegacySprites, WeatherNearTheViewIsDrawnAcrossTheViewAfterTheObjects)
{
	ASSERT_NE(precipblocklinks, nullptr);
	precipobj_t drop{};
	drop.x = drop.old_x = 100 * FRACUNIT;
	drop.y = drop.old_y = 64 * FRACUNIT;
	drop.z = drop.old_z = 20 * FRACUNIT;
	drop.sprite = SPR_ALTM;
	drop.lastThink = static_cast<int32_t>(leveltime); // its tic's move done
	drop.subsector = R_PointInSubsector(drop.x, drop.y);
	// The block lists are in cells of 128 units.
	const int32_t cell = ((drop.y - bmaporgy) >> (FRACBITS + 7)) * bmapwidth + ((drop.x - bmaporgx) >> (FRACBITS + 7));
	// Takes the place of the cell's list head until the test ends. It is declared after the drop,
	// so the list is restored before the drop goes out of scope.
	yrvo::test::Scoped<precipobj_t *> link(precipblocklinks[cell], &drop);
	HWR_ClearSprites();
	HWR_AddPrecipitationSprites();
	ASSERT_EQ(HWR_VisSpriteCount(), 1u);
	const gl_vissprite_t record = *HWR_VisSprite(0);
	EXPECT_TRUE(record.precip);
	EXPECT_FLOAT_EQ(record.x1, 100.0f);
	EXPECT_FLOAT_EQ(record.z1 - record.z2, 16.0f) << "as wide as its picture, across the view";
	// The drop's z of 20 plus the picture's top at 52, the same top a sprite standing at 0 has.
	EXPECT_FLOAT_EQ(record.gzt, 20.0f + 52.0f);
	driver().Clear();
	HWR_DrawSprites(false);
	const std::vector<DriverCall> polygons = driver().Calls("DrawPolygon");
	ASSERT_EQ(polygons.size(), 1u);
	EXPECT_EQ(polygons[0].values[1] & (POLY_MASKED | POLY_DEPTHWRITE), POLY_MASKED | POLY_DEPTHWRITE);

	// The record is still made, as the count of 1 shows. It is the drawing that leaves it out.
	drop.frame = 10u << FF_TRANSSHIFT;
	HWR_ClearSprites();
	HWR_AddPrecipitationSprites();
	EXPECT_EQ(HWR_VisSpriteCount(), 1u);
	driver().Clear();
	HWR_DrawSprites(false);
	EXPECT_TRUE(driver().Calls("DrawPolygon").empty()) << "a translucency level past 9 is not drawn";
	CV_Set(&cv_drawdist_precip, "None");
	HWR_ClearSprites();
	HWR_AddPrecipitationSprites();
	EXPECT_EQ(HWR_VisSpriteCount(), 0u) << "the weather's draw distance off";
	CV_Set(&cv_drawdist_precip, cv_drawdist_precip.defaultvalue);
}

// HWR_InitModels reads its list and files under yrvohome, so the path is pointed at a temporary
// directory for the test and copied back at the end.
TEST_F(LegacySprites, AnObjectWithAListedModelIsDrawnAsTheModelEvenNearTheView)
{
	TempDir home;
	char saved[sizeof yrvohome];
	std::memcpy(saved, yrvohome, sizeof saved);
	std::snprintf(yrvohome, sizeof yrvohome, "%s", home.path().c_str());
	std::filesystem::create_directories(home.path() / "models");
	// The stream is a temporary that closes at the end of the statement, so the file is complete
	// before the models are read.
	std::ofstream(home.file("models.dat")) << "THOK tetra.md2 1.0 0.0\n";
	const yrvo::fixtures::Bytes model = yrvo::fixtures::Md2File(yrvo::fixtures::Tetrahedron({"a"}));
	std::ofstream(home.file("models/tetra.md2"), std::ios::binary)
		.write(reinterpret_cast<const char *>(model.data()), static_cast<std::streamsize>(model.size()));
	yrvo::test::Captured([] { HWR_InitModels(); });
	yrvo::test::Scoped<int32_t> models(cv_glmodels.value, 1);
	mobj_t *mo = Object(100, 64, ANGLE_180);
	const std::vector<DriverCall> sprites = Drawn();
	EXPECT_TRUE(sprites.empty()) << "no sprite quad";
	EXPECT_EQ(driver().Calls("DrawModel").size(), 1u);
	// The eyes are at x 20. The same position is tried again with models off, which shows that the
	// model is what keeps the object.
	mo->x = mo->old_x = 22 * FRACUNIT; // 2 units ahead: a sprite would be dropped
	Drawn();
	EXPECT_EQ(driver().Calls("DrawModel").size(), 1u) << "kept near the view";
	{
		// The inner scope ends the override, and models are on again after it.
		yrvo::test::Scoped<int32_t> off(cv_glmodels.value, 0);
		EXPECT_TRUE(Drawn().empty()) << "with models off, the near sprite is dropped";
		mo->x = mo->old_x = 100 * FRACUNIT;
		EXPECT_EQ(Drawn().size(), 1u) << "and a far one is a sprite";
		EXPECT_TRUE(driver().Calls("DrawModel").empty());
	}
	std::memcpy(yrvohome, saved, sizeof saved);
}

TEST_F(LegacySprites, ThePassDrawsAtMostItsRecordsAndTheRestGoToTheSpare)
{
	// The loop runs through MAXGLVISSPRITES itself, which makes one object more than the limit.
	// They stand on a grid of 50 columns, so the last, number 2048, is at x 60 + 48 = 108 and y 40
	// + 40 = 80, still ahead of the view.
	for (std::size_t i = 0; i <= MAXGLVISSPRITES; i++)
		Object(60 + static_cast<int32_t>(i % 50), 40 + static_cast<int32_t>(i / 50), ANGLE_180);
	EXPECT_EQ(Project().size(), MAXGLVISSPRITES) << "the 2049th object has no record of the pass";
	driver().Clear();
	HWR_DrawSprites(false);
	EXPECT_EQ(driver().Calls("DrawPolygon").size(), MAXGLVISSPRITES);
}

TEST_F(LegacySprites, TooNearTheViewOnlyFlatSpritesAreKept)
{
	mobj_t *mo = Object(24, 64, ANGLE_180);     // 3.99 units ahead, with the eyes at 20 and a bit
	mo->x = mo->old_x = 20 * FRACUNIT + 261488; // 3.99 units
	EXPECT_TRUE(Project().empty());
	mo->renderflags = RF_PAPERSPRITE;
	EXPECT_EQ(Project().size(), 1u) << "a paper sprite there is kept";
}

TEST_F(LegacySprites, APassDrawsItsSpritesAfterTheLevelAndEmptiesTheQueue)
{
	// The plane polygons are built from the root, the last node, and the level walk needs them.
	// Other tests here skip this because they draw sprites without the walk.
	HWR_CreatePlanePolygons(static_cast<int32_t>(numnodes) - 1);
	Object(100, 64, ANGLE_180);
	// Batching changes the call that brings the level's polygons, so the scan below accepts both
	// kinds. The object stays for the second round, and the pass queues it anew.
	for (const char *batching : {"Off", "On"})
	{
		CV_Set(&cv_glbatching, batching);
		driver().Clear();
		HWR_RenderViewpoint(&players[0], false, true);
		const std::vector<DriverCall> &calls = driver().calls();
		// Positions in the call list, where 0 stands for not found.
		std::size_t lastplane = 0, sprite = 0, lighting = 0;
		for (std::size_t i = 0; i < calls.size(); i++)
		{
			if (calls[i].name == "SetSpecialState" &&
				calls[i].values == std::vector<long long>{HWSTATE_MODELLIGHTING, 1})
				lighting = i;
			if (calls[i].name != "DrawPolygon" && calls[i].name != "DrawIndexedTriangles")
				continue;
			// The sprite is known by its two bottom corners, both at x 100, the object's depth.
			// Polygons after it no longer count as the level's last one.
			const bool upright = calls[i].depths.size() == 4 && calls[i].vertices[0] == 100.0f &&
				calls[i].vertices[4] == 100.0f;
			if (upright)
				sprite = i;
			else if (!sprite)
				lastplane = i;
		}
		ASSERT_GT(sprite, 0u) << batching;
		EXPECT_GT(lighting, lastplane) << batching << ": model lighting on after the level";
		EXPECT_GT(sprite, lighting) << batching;
		EXPECT_EQ(HWR_VisSpriteCount(), 0u) << batching;
	}
	CV_Set(&cv_glbatching, cv_glbatching.defaultvalue);
}

} // namespace

} // namespace unity_hardware_hw_things_test
