// The legacy renderer's walls through the recording driver: where a texture's
// rows land on upper, lower, middle and one-sided quads for each pegging
// form, the depth-only walls under a sky, 3D-floor sides, the bands of a
// light list and which quads are queued for the sorted pass.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/cvar_table.h"
#include "console/cvars.h"
#include "fixtures/node_writer.h"
#include "hardware/fake_driver.h"
#include "hardware/hw_bsp.h"
#include "hardware/hw_drawnodes.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_main.h"
#include "hardware/legacy_mode.h"
#include "render/r_main.h"
#include "resources/r_textures.h"
#include "support/test_world.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/taglist.h"

namespace unity_hardware_hw_walls_test
{

namespace
{

using yrvo::fixtures::RoomRow;
using yrvo::test::DriverCall;

// Texture numbers of the fixture's table; every texture is 64 units square.
constexpr int32_t kWall = 1, kUpper = 2, kLower = 3, kMid = 4;

// A quad as drawn: its heights and texture rows (t times the texture height) at the four corners
// (0 and 1 bottom, 2 and 3 top; 1 and 2 at the segment's second vertex).
struct Quad
{
	float y[4], row[4];
	uint32_t flags;
	std::vector<int> colour;
};

class LegacyWalls : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		UseTextures({"-", "WALL", "UPPER", "LOWER", "MID"});
		for (int32_t i = 1; i < numtextures; i++)
			textures[i]->width = textures[i]->height = 64;
		LoadLevel();
		CV_Set(&cv_glbatching, "Off");
	}
	// The row of rooms with the renderer's tables; the textures are made opaque (they have no patches).
	void LoadLevel()
	{
		LoadMap(row_.map);
		HWR_LoadMapTextures(numtextures);
		for (int32_t i = 1; i < numtextures; i++)
		{
			HWR_GetTexture(i, i);
			gl_textures[i].mipmap.flags &= ~GLTEXF_TRANSPARENT;
		}
		HWR_CreatePlanePolygons(static_cast<int32_t>(numnodes) - 1);
	}
	void TearDown() override
	{
		HWR_ResetDrawNodes();
		TestWorld::TearDown();
	}

	// The segment of line in room's subsector.
	seg_t *SegOf(int line)
	{
		for (std::size_t i = 0; i < numsegs; i++)
			if (segs[i].linedef == &lines[line] && segs[i].side == 0)
				return &segs[i];
		return nullptr;
	}
	side_t &FrontSide(int line) { return sides[lines[line].sidenum[0]]; }

	// The quads drawn for one segment, its front and back sectors as the walk hands them on.
	std::vector<Quad> Process(int line)
	{
		driver_.Clear();
		gl_curline = SegOf(line);
		EXPECT_NE(gl_curline, nullptr);
		if (!gl_curline)
			return {};
		gl_frontsector = gl_curline->frontsector;
		gl_backsector = gl_curline->backsector;
		HWR_ProcessSeg();
		return Drawn();
	}

	std::vector<Quad> Drawn() const
	{
		std::vector<Quad> out;
		for (const DriverCall &call : driver_.Calls("DrawPolygon"))
		{
			if (call.values[0] != 4)
				continue;
			Quad q{};
			for (int c = 0; c < 4; c++)
			{
				q.y[c] = call.vertices[4 * c + 1];
				q.row[c] = call.vertices[4 * c + 3] * 64.0f;
			}
			q.flags = static_cast<uint32_t>(call.values[1]);
			q.colour = call.colour;
			out.push_back(q);
		}
		return out;
	}

	// The quad whose bottom starts at that height (corner 0), or none.
	static const Quad *At(const std::vector<Quad> &quads, float bottom)
	{
		for (const Quad &q : quads)
			if (q.y[0] == bottom && !(q.flags & POLY_NOCOLORWRITE))
				return &q;
		return nullptr;
	}

	RoomRow row_ = yrvo::fixtures::MakeRoomRow(3);
	yrvo::test::LegacyMode mode_{640, 400};
	yrvo::test::FakeDriver &driver_ = mode_.driver;
};

void ExpectRows(const Quad *q, float bottom, float top, const std::string &what)
{
	ASSERT_NE(q, nullptr) << what;
	EXPECT_FLOAT_EQ(q->row[0], bottom) << what << ": bottom row at end 1";
	EXPECT_FLOAT_EQ(q->row[3], top) << what << ": top row at end 1";
}

TEST_F(LegacyWalls, UpperAndLowerTexturesFollowTheirPegging)
{
	// Room 1 is open from 32 to 96: an upper quad 96..128 and a lower one 0..32 seen from room 0.
	sectors[1].floorheight = 32 * FRACUNIT;
	sectors[1].ceilingheight = 96 * FRACUNIT;
	const int divider = row_.Divider(0);
	FrontSide(divider).toptexture = kUpper;
	FrontSide(divider).bottomtexture = kLower;
	struct Case
	{
		const char *name;
		uint32_t flags;
		fixed16_t rowoffset;
		float upperbottom, uppertop, lowerbottom, lowertop;
	};
	const std::vector<Case> cases = {
		// Unpegged: the upper's bottom row ends on the back ceiling, the lower's top row starts on the back floor.
		{"no flags", 0, 0, 64, 32, 32, 0},
		// Pegged to the top: the upper's top row on the front ceiling.
		{"upper pegged", ML_DONTPEGTOP, 0, 32, 0, 32, 0},
		// Pegged to the bottom: the lower's last row ends on the front floor.
		{"lower pegged", ML_DONTPEGBOTTOM, 0, 64, 32, 0, -32},
		{"row offset", 0, 16 * FRACUNIT, 80, 48, 48, 16},
		{"skewed, flat", ML_SKEWTD, 0, 64, 32, 32, 0},
	};
	for (const Case &c : cases)
	{
		lines[divider].flags = (lines[divider].flags & ML_TWOSIDED) | c.flags;
		FrontSide(divider).rowoffset = c.rowoffset;
		const std::vector<Quad> quads = Process(divider);
		ExpectRows(At(quads, 96), c.upperbottom, c.uppertop, std::string(c.name) + ", upper");
		ExpectRows(At(quads, 0), c.lowerbottom, c.lowertop, std::string(c.name) + ", lower");
	}
}

TEST_F(LegacyWalls, ASkewedUpperTextureFollowsASlopedBackCeiling)
{
	// The divider runs from (128, 128) to (128, 0); the back ceiling falls from 96 there to 80.
	pslope_t slope{};
	slope.o = {0, 0, 80 * FRACUNIT};
	slope.d = {0, FRACUNIT};
	slope.zdelta = FRACUNIT / 8;
	slope.normal = {0, 0, FRACUNIT};
	sectors[1].ceilingheight = 96 * FRACUNIT;
	sectors[1].c_slope = &slope;
	const int divider = row_.Divider(0);
	FrontSide(divider).toptexture = kUpper;
	struct Case
	{
		const char *name;
		uint32_t flags;
		float row[4];
	};
	const std::vector<Case> cases = {
		{"level", 0, {64, 80, 32, 32}},
		{"skewed from the bottom", ML_SKEWTD, {64, 64, 16, 32}},
		{"skewed from the top", ML_SKEWTD | ML_DONTPEGTOP, {32, 48, 0, 0}},
	};
	for (const Case &c : cases)
	{
		lines[divider].flags = ML_TWOSIDED | c.flags;
		const std::vector<Quad> quads = Process(divider);
		ASSERT_EQ(quads.size(), 1u) << c.name;
		EXPECT_FLOAT_EQ(quads[0].y[1], 80.0f) << "a trapezoid";
		for (int k = 0; k < 4; k++)
			EXPECT_FLOAT_EQ(quads[0].row[k], c.row[k]) << c.name << ", corner " << k;
	}
	sectors[1].c_slope = nullptr;
}

TEST_F(LegacyWalls, MiddleTexturesAreCutToTheOpening)
{
	const int divider = row_.Divider(0);
	FrontSide(divider).midtexture = kMid;
	struct Case
	{
		const char *name;
		uint32_t flags;
		int16_t repeats;
		fixed16_t rowoffset;
		fixed16_t backceiling;
		float bottom, top, bottomrow;
	};
	const std::vector<Case> cases = {
		// Once, hung from the ceiling.
		{"drawn once", 0, 0, 0, 128, 64, 128, 64},
		{"standing on the floor", ML_MIDPEG, 0, 0, 128, 0, 64, 64},
		{"wrapped over the opening", ML_WRAPMIDTEX, 0, 0, 128, 0, 128, 128},
		{"repeated once more", 0, 1, 0, 128, 0, 128, 128},
		{"lowered by its row offset", 0, 0, -16 * FRACUNIT, 128, 48, 112, 64},
		// A lower back ceiling bounds the opening: the texture hangs from it, cut at the floor.
		{"under a lower ceiling", ML_WRAPMIDTEX, 0, 0, 96, 0, 96, 96},
	};
	for (const Case &c : cases)
	{
		lines[divider].flags = ML_TWOSIDED | c.flags;
		FrontSide(divider).repeatcnt = c.repeats;
		FrontSide(divider).rowoffset = c.rowoffset;
		sectors[1].ceilingheight = c.backceiling * FRACUNIT;
		const std::vector<Quad> quads = Process(divider);
		ASSERT_EQ(quads.size(), 1u) << c.name;
		EXPECT_FLOAT_EQ(quads[0].y[0], c.bottom) << c.name;
		EXPECT_FLOAT_EQ(quads[0].y[3], c.top) << c.name;
		EXPECT_FLOAT_EQ(quads[0].row[3], 0.0f) << c.name << ": the top row";
		EXPECT_FLOAT_EQ(quads[0].row[0], c.bottomrow) << c.name;
		EXPECT_TRUE(quads[0].flags & POLY_DECAL);
	}
}

TEST_F(LegacyWalls, TranslucentMiddleTexturesWaitForTheSortedPass)
{
	const int divider = row_.Divider(0);
	FrontSide(divider).midtexture = kMid;
	struct Case
	{
		const char *name;
		fixed16_t alpha;
		uint8_t style;
		bool atonce;
		uint32_t blend;
		int alphabyte;
	};
	const std::vector<Case> cases = {
		{"opaque", FRACUNIT, 0, true, POLY_MASKED, 255},
		// Just below full the line's table is 0: it stays as opaque as the software renderer draws it.
		{"nearly opaque", FRACUNIT - 1, 0, true, POLY_MASKED, 255},
		{"half", FRACUNIT / 2, 0, false, POLY_TRANSLUCENT, -1},
		{"added", FRACUNIT, AST_ADD, false, POLY_ADD, 255},
		{"multiplied at half", FRACUNIT / 2, AST_MODULATE, false, POLY_MULTIPLY, 255},
	};
	for (const Case &c : cases)
	{
		lines[divider].alpha = c.alpha;
		lines[divider].blendmode = c.style;
		const std::vector<Quad> quads = Process(divider);
		EXPECT_EQ(quads.size(), c.atonce ? 1u : 0u) << c.name;
		EXPECT_EQ(HWR_HasDrawNodes(), !c.atonce) << c.name;
		driver_.Clear();
		HWR_RenderDrawNodes();
		const std::vector<Quad> all = c.atonce ? quads : Drawn();
		ASSERT_EQ(all.size(), 1u) << c.name;
		EXPECT_TRUE(all[0].flags & c.blend) << c.name;
		if (c.alphabyte >= 0)
			EXPECT_EQ(all[0].colour.at(3), c.alphabyte) << c.name;
		else
			EXPECT_LT(all[0].colour.at(3), 255) << c.name;
		EXPECT_FALSE(HWR_HasDrawNodes());
	}
}

TEST_F(LegacyWalls, OneSidedTexturesHangFromTheCeilingOrStandOnTheFloor)
{
	const int top = RoomRow::TopWall(0);
	struct Case
	{
		const char *name;
		uint32_t flags;
		fixed16_t floor;
		float bottomrow, toprow;
	};
	const std::vector<Case> cases = {
		{"unpegged", 0, 0, 128, 0},
		// Pegged to the bottom: the last row ends on the floor.
		{"pegged", ML_DONTPEGBOTTOM, 0, 64, -64},
		{"pegged, no skew", ML_DONTPEGBOTTOM | ML_NOSKEW, 0, 64, -64},
		{"unpegged over a raised floor", 0, 16, 112, 0},
		{"pegged over a raised floor", ML_DONTPEGBOTTOM, 16, 64, -48},
	};
	for (const Case &c : cases)
	{
		lines[top].flags = (lines[top].flags & ~(ML_DONTPEGBOTTOM | ML_NOSKEW)) | c.flags;
		sectors[0].floorheight = c.floor * FRACUNIT;
		const std::vector<Quad> quads = Process(top);
		ASSERT_EQ(quads.size(), 1u) << c.name;
		EXPECT_FLOAT_EQ(quads[0].row[0], c.bottomrow) << c.name;
		EXPECT_FLOAT_EQ(quads[0].row[3], c.toprow) << c.name;
		EXPECT_EQ(quads[0].flags & (POLY_MASKED | POLY_DEPTHWRITE | POLY_MODULATED),
			POLY_MASKED | POLY_DEPTHWRITE | POLY_MODULATED);
	}
	// A texture with see-through pixels waits for the sorted pass.
	gl_textures[kWall].mipmap.flags |= GLTEXF_TRANSPARENT;
	EXPECT_TRUE(Process(top).empty());
	ASSERT_TRUE(HWR_HasDrawNodes());
	driver_.Clear();
	HWR_RenderDrawNodes();
	const std::vector<Quad> queued = Drawn();
	ASSERT_EQ(queued.size(), 1u);
	EXPECT_EQ(queued[0].flags & (POLY_PREMULTIPLIED | POLY_DEPTHWRITE), POLY_PREMULTIPLIED | POLY_DEPTHWRITE);
	gl_textures[kWall].mipmap.flags &= ~GLTEXF_TRANSPARENT;
	// The horizon line draws no texture.
	lines[top].special = 41;
	EXPECT_TRUE(Process(top).empty());
}

TEST_F(LegacyWalls, ASkyAddsAnInvisibleWallThatOnlyWritesDepth)
{
	const int top = RoomRow::TopWall(0), divider = row_.Divider(0);
	struct Case
	{
		const char *name;
		int line;
		bool frontceiling, frontfloor, backceiling;
		std::vector<std::pair<float, float>> walls; // bottom and top at end 1
	};
	const std::vector<Case> cases = {
		{"one-sided under a sky", top, true, false, false, {{128, 32768}}},
		{"one-sided over a sky floor", top, false, true, false, {{-32768, 0}}},
		{"two-sided, sky on this side only", divider, true, false, false, {{128, 32768}}},
		{"two-sided, sky on both sides", divider, true, false, true, {}},
		{"no sky", top, false, false, false, {}},
	};
	const int32_t plain = sectors[0].ceilingpic;
	for (const Case &c : cases)
	{
		sectors[0].ceilingpic = c.frontceiling ? skyflatnum : plain;
		sectors[0].floorpic = c.frontfloor ? skyflatnum : plain;
		sectors[1].ceilingpic = c.backceiling ? skyflatnum : plain;
		std::vector<std::pair<float, float>> seen;
		for (const Quad &q : Process(c.line))
			if (q.flags & POLY_NOCOLORWRITE)
			{
				seen.emplace_back(q.y[0], q.y[3]);
				EXPECT_EQ(q.flags & (POLY_NOTEXTURE | POLY_DEPTHWRITE), POLY_NOTEXTURE | POLY_DEPTHWRITE) << c.name;
			}
		EXPECT_EQ(seen, c.walls) << c.name;
	}
}

TEST_F(LegacyWalls, ALightListCutsAWallIntoBandsOfItsOwnLight)
{
	int16_t bright = 224, dim = 96;
	customcolormap_t *none = nullptr;
	fixed16_t slabbottom = 32 * FRACUNIT;
	pslope_t *flat = nullptr;
	ffloor_t slab{};
	slab.bottomheight = &slabbottom;
	slab.b_slope = &flat;
	struct Case
	{
		const char *name;
		uint32_t secondflags;
		bool caster;
		std::vector<float> bottoms; // of the bands, top down
		bool samelight;
	};
	const std::vector<Case> cases = {
		{"two bands", 0, false, {64, 0}, false},
		{"an unshaded entry keeps the light above", FOF_NOSHADE, false, {64, 0}, true},
		// A solid 3D floor from 32 to 64: the wall inside it is not drawn.
		{"a solid 3D floor cuts", FOF_CUTSOLIDS, true, {64, 0}, false},
	};
	for (const Case &c : cases)
	{
		lightlist_t list[2] = {
			{128 * FRACUNIT, &bright, &none, 0, nullptr, nullptr},
			{64 * FRACUNIT, &dim, &none, c.secondflags, c.caster ? &slab : nullptr, nullptr},
		};
		sectors[0].lightlist = list;
		sectors[0].numlights = 2;
		const std::vector<Quad> quads = Process(RoomRow::TopWall(0));
		sectors[0].lightlist = nullptr;
		sectors[0].numlights = 0;
		ASSERT_EQ(quads.size(), 2u) << c.name;
		EXPECT_FLOAT_EQ(quads[0].y[3], 128.0f) << c.name;
		EXPECT_FLOAT_EQ(quads[0].y[0], c.bottoms[0]) << c.name;
		EXPECT_FLOAT_EQ(quads[1].y[0], c.bottoms[1]) << c.name;
		// The rows run on across the bands.
		EXPECT_FLOAT_EQ(quads[0].row[3], 0.0f) << c.name;
		EXPECT_FLOAT_EQ(quads[0].row[0], 64.0f) << c.name;
		EXPECT_FLOAT_EQ(quads[1].row[0], 128.0f) << c.name;
		EXPECT_FLOAT_EQ(quads[1].y[3], c.caster ? 32.0f : 64.0f) << c.name;
		EXPECT_FLOAT_EQ(quads[1].row[3], c.caster ? 96.0f : 64.0f) << c.name;
		if (c.samelight)
			EXPECT_EQ(quads[0].colour, quads[1].colour) << c.name;
		else
			EXPECT_GT(quads[0].colour.at(0), quads[1].colour.at(0)) << c.name << ": the upper band is brighter";
	}
}

TEST_F(LegacyWalls, ThreeDFloorSidesShowWhereTheSectorsDiffer)
{
	// Room 2 is the control room of a slab from 32 to 64 in room 1; its top wall is the master line.
	sectors[2].floorheight = 32 * FRACUNIT;
	sectors[2].ceilingheight = 64 * FRACUNIT;
	struct Case
	{
		const char *name;
		uint32_t flags;
		int32_t alpha;
		bool sametags;
		std::size_t atonce;
		bool queued;
	};
	const std::vector<Case> cases = {
		{"solid", 0, 255, false, 1, false},
		{"translucent", FOF_TRANSLUCENT, 128, false, 0, true},
		// A fog slab's side is a fog wall: no texture, drawn by the sorted pass.
		{"fog", FOF_FOG, 255, false, 0, true},
		{"sectors with the same tags", 0, 255, true, 0, false},
		{"sides not rendered", ~0u, 255, false, 0, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		Restart();
		LoadLevel();
		sectors[2].floorheight = 32 * FRACUNIT;
		sectors[2].ceilingheight = 64 * FRACUNIT;
		Tag_Add(&sectors[1].taglist, 7);
		if (c.sametags)
			Tag_Add(&sectors[0].taglist, 7);
		const uint32_t sides = c.flags == ~0u ? 0u : FOF_RENDERSIDES | c.flags;
		ASSERT_NE(P_AddFakeFloor(&sectors[1], &sectors[2], &lines[RoomRow::TopWall(2)], c.alpha, 0,
					  FOF_EXISTS | FOF_RENDERPLANES | sides, nullptr),
			nullptr);
		const std::vector<Quad> quads = Process(row_.Divider(0));
		ASSERT_EQ(quads.size(), c.atonce);
		if (c.atonce)
		{
			EXPECT_FLOAT_EQ(quads[0].y[0], 32.0f);
			EXPECT_FLOAT_EQ(quads[0].y[3], 64.0f);
			ExpectRows(&quads[0], 32, 0, "the slab's top row at its top");
		}
		EXPECT_EQ(HWR_HasDrawNodes(), c.queued);
		driver_.Clear();
		HWR_RenderDrawNodes();
		const std::vector<Quad> sorted = Drawn();
		ASSERT_EQ(sorted.size(), c.queued ? 1u : 0u);
		if (c.queued)
		{
			const uint32_t fog = POLY_FOGWALL | POLY_NOTEXTURE;
			EXPECT_EQ(sorted[0].flags & fog, (c.flags & FOF_FOG) ? fog : 0u);
			EXPECT_FLOAT_EQ(sorted[0].y[3], 64.0f);
		}
	}
}

} // namespace

} // namespace unity_hardware_hw_walls_test
