// Polygon batching through the recording driver: runs of equal state merged
// into one indexed draw, the order of the sort, the counters, growth past the
// first room, and the same triangles with batching off.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "console/cvar_table.h"
#include "console/cvars.h"
#include "hardware/fake_driver.h"
#include "hardware/legacy_mode.h"
#include "hardware/hw_batching.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_main.h"
#include "screen/screen.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/test_world.h"

namespace unity_hardware_hw_batching_test
{

namespace
{

using yrvo::test::DriverCall;
using yrvo::test::FakeDriver;
using Triangle = std::array<float, 12>; // x, y, s, t of three corners

// Fixture for these tests. Polygon() feeds squares to HWR_ProcessPolygon and the recording driver
// keeps what comes out, so a test reads either the recorded calls or the ps_hw_ counters the
// engine leaves behind.
class Batching : public TestWorld
{
protected:
	void SetUp() override
	{
		// mode_ is a member and so was built with the fixture object; the recording driver is
		// already in place when the world is set up here.
		TestWorld::SetUp();
		// Names are set by hand because the recording driver gives its next name to a texture
		// without one. Fixed values let a test tell which record was bound.
		textures_[0].downloaded = 11;
		textures_[1].downloaded = 12;
		brightmap_.downloaded = 13;
		brightmap_.flags = GLTEXF_BRIGHTMAP;
	}
	// A square of side 8 at (x, 0) with n corners of its outline (a fan).
	void Polygon(float x, uint32_t colour, uint64_t flags, int n = 4, bool horizon = false, int32_t shader = 0)
	{
		FSurfaceInfo surface{};
		// A plain copy of four bytes, so a colour constant keeps its memory order; on a
		// little-endian machine its lowest byte comes first.
		std::memcpy(surface.poly_color, &colour, 4);
		const float corners[4][2] = {{0, 0}, {0, 8}, {8, 8}, {8, 0}};
		// Each vertex is x, y, z, s, t. s runs from 0 to 1 across the square, while t is the
		// offset x at all corners, which marks the polygon a vertex came from.
		std::vector<FPolyVertex> vertices;
		// The corners wrap round: 3 give half the square, 5 repeat the first corner and add a
		// triangle without area, and 2 give a mere edge.
		for (int i = 0; i < n; i++)
			vertices.push_back({x + corners[i % 4][0], corners[i % 4][1], 0, corners[i % 4][0] / 8, x});
		HWR_ProcessPolygon(&surface, vertices.data(), vertices.size(), flags, shader, horizon);
	}

	std::vector<DriverCall> Draws() const { return driver_.Calls("DrawIndexedTriangles"); }

	yrvo::test::LegacyMode mode_{320, 200};
	// Must stay below mode_: members are initialised in the order of declaration, and this
	// reference binds to a part of it.
	FakeDriver &driver_ = mode_.driver;
	glmiplevel_t textures_[2]{};
	glmiplevel_t brightmap_{};
};

// Every triangle drawn, as fans for DrawPolygon, sorted.
std::vector<Triangle> Triangles(const std::vector<DriverCall> &calls)
{
	// Brings both kinds of draw to one form, so that a batched and an unbatched recording can be
	// compared as plain lists.
	std::vector<Triangle> out;
	for (const DriverCall &call : calls)
	{
		const std::vector<float> &v = call.vertices;
		// A vertex is four floats, so vertex i starts at 4 * i; slot 2 of the triangle fills
		// elements 8 to 11.
		auto corner = [&v](std::size_t i, Triangle &t, int slot) {
			std::copy_n(v.begin() + 4 * i, 4, t.begin() + 4 * slot);
		};
		// An indexed draw is already a list: six vertices give triangles starting at 0 and 3, and
		// an empty draw gives none.
		if (call.name == "DrawIndexedTriangles")
			for (std::size_t i = 0; i + 2 < v.size() / 4; i += 3)
			{
				Triangle t;
				corner(i, t, 0), corner(i + 1, t, 1), corner(i + 2, t, 2);
				out.push_back(t);
			}
		// A fan of five corners becomes 0-1-2, 0-2-3 and 0-3-4. The corners must come in the order
		// in which the batch expands a fan, or equal triangles would compare as different.
		if (call.name == "DrawPolygon")
			for (std::size_t i = 2; i < v.size() / 4; i++)
			{
				Triangle t;
				corner(0, t, 0), corner(i - 1, t, 1), corner(i, t, 2);
				out.push_back(t);
			}
	}
	// Batching reorders polygons by state, so only the set of triangles can be equal, not their
	// sequence.
	std::sort(out.begin(), out.end());
	return out;
}

TEST_F(Batching, AnEmptyBatchDrawsNothingAndZeroesItsCounters)
{
	// Started at 7, so that a zero afterwards shows a reset and not merely an untouched counter.
	ps_hw_numpolys = ps_hw_numcalls = ps_hw_numcolors = 7;
	HWR_StartBatching();
	HWR_RenderBatches();
	EXPECT_TRUE(driver_.calls().empty());
	EXPECT_EQ(ps_hw_numpolys, 0);
	EXPECT_EQ(ps_hw_numcalls, 0);
	EXPECT_EQ(ps_hw_numcolors, 0);
	EXPECT_FALSE(HWR_IsBatching());
}

TEST_F(Batching, PolygonsOfEqualStateRecordedApartAreDrawnInOneCall)
{
	HWR_StartBatching();
	HWR_SetCurrentTexture(&textures_[0]);
	Polygon(0, 0xFF808080, POLY_MODULATED);
	HWR_SetCurrentTexture(&textures_[1]);
	Polygon(16, 0xFF808080, POLY_MODULATED);
	HWR_SetCurrentTexture(&textures_[0]);
	Polygon(32, 0xFF808080, POLY_MODULATED);
	Polygon(48, 0xFF404040, POLY_MODULATED);
	HWR_RenderBatches();
	const std::vector<DriverCall> draws = Draws();
	// Three runs come from four polygons: texture 11 with 0xFF404040, texture 11 with 0xFF808080
	// twice, and texture 12.
	ASSERT_EQ(draws.size(), 3u);
	// Texture 11 first: the two grey quads sort apart by colour, smaller first.
	EXPECT_EQ(draws[0].values[0], 6) << "the darker quad alone";
	EXPECT_EQ(draws[1].values[0], 12) << "the two equal quads in one call";
	EXPECT_EQ(draws[2].values[0], 6) << "the quad of texture 12";
	EXPECT_EQ(ps_hw_numpolys, 4);
	EXPECT_EQ(ps_hw_numcalls, 3);
	// Counts the vertices drawn as triangles, not the corners recorded: 4 squares of 6 make 24,
	// where the corners would be 16.
	EXPECT_EQ(ps_hw_numverts, 24);
	EXPECT_EQ(ps_hw_numtextures, 2);
	EXPECT_EQ(ps_hw_numcolors, 2);
	EXPECT_EQ(ps_hw_numpolyflags, 1);
	EXPECT_EQ(ps_hw_numshaders, 1);
	// Each run binds its texture once.
	std::vector<uint32_t> bound;
	for (const DriverCall &call : driver_.Calls("SetTexture"))
		bound.push_back(call.texture ? call.texture->downloaded : 0);
	// The first two draws share texture 11, so the change of colour between them must not bind it
	// again.
	EXPECT_EQ(bound, (std::vector<uint32_t>{11, 12}));
}

TEST_F(Batching, UntexturedAndHorizonPolygonsComeFirstInRecordingOrder)
{
	HWR_StartBatching();
	HWR_SetCurrentTexture(&textures_[0]);
	Polygon(0, 0xFF000000, POLY_MODULATED);
	Polygon(16, 0xFF0000FF, POLY_NOTEXTURE);
	Polygon(32, 0xFF00FF00, POLY_MODULATED, 4, true);
	Polygon(48, 0xFFFF0000, POLY_NOTEXTURE);
	// Two corners: its vertices are kept, but it makes no triangle.
	Polygon(64, 0xFF0000FF, POLY_NOTEXTURE, 2);
	HWR_RenderBatches();
	const std::vector<DriverCall> draws = Draws();
	// Four polygons without texture or at the horizon are drawn one by one, unmerged, and the
	// textured one follows.
	ASSERT_EQ(draws.size(), 5u);
	std::vector<float> firstx;
	// Draw 3 is passed over because it has no vertices, and at(0) would throw on it.
	for (std::size_t i : {0, 1, 2, 4})
		firstx.push_back(draws[i].vertices.at(0));
	EXPECT_EQ(firstx, (std::vector<float>{16, 32, 48, 0}));
	EXPECT_EQ(draws[3].values[0], 0) << "the two-corner polygon, last of the untextured";
	EXPECT_EQ(ps_hw_numverts, 24);
}

TEST_F(Batching, ABrightmapIsRecordedBesideTheTextureBeforeIt)
{
	HWR_StartBatching();
	HWR_SetCurrentTexture(&textures_[0]);
	HWR_SetCurrentTexture(&brightmap_);
	Polygon(0, 0xFF808080, POLY_MODULATED);
	HWR_SetCurrentTexture(&textures_[0]);
	Polygon(16, 0xFF808080, POLY_MODULATED);
	HWR_RenderBatches();
	std::vector<uint32_t> bound;
	for (const DriverCall &call : driver_.Calls("SetTexture"))
		bound.push_back(call.texture ? call.texture->downloaded : 0);
	// Without shaders the brightmap is no sort key: recording order, and a
	// new pair bound when it changes.
	EXPECT_EQ(bound, (std::vector<uint32_t>{11, 13, 11}));
	// Texture, colour and flags are equal, so the brightmap alone keeps the two squares from
	// merging.
	EXPECT_EQ(Draws().size(), 2u);
}

TEST_F(Batching, RecordingPastTheFirstRoomKeepsEveryPolygon)
{
	HWR_StartBatching();
	HWR_SetCurrentTexture(&textures_[0]);
	// Makes 210000 vertices, well beyond the 65536 that a 16-bit index can reach.
	const int count = 70000;
	for (int i = 0; i < count; i++)
		Polygon(static_cast<float>(i), 0xFF808080, POLY_MODULATED, 3);
	HWR_RenderBatches();
	const std::vector<DriverCall> draws = Draws();
	ASSERT_EQ(draws.size(), 1u);
	// An ASSERT, since the last check uses this count to index the vertices: four floats each, and
	// three vertices back from the end is the last triangle's first corner.
	ASSERT_EQ(draws[0].values[0], 3 * count);
	EXPECT_EQ(ps_hw_numpolys, count);
	// The last triangle is the last polygon's.
	EXPECT_FLOAT_EQ(draws[0].vertices[4 * (3 * count - 3)], static_cast<float>(count - 1));
}

TEST_F(Batching, WithBatchingOffTheSameTrianglesAreDrawnAtOnce)
{
	// The lambda returns the calls by value, so the first recording survives the Clear() of the
	// second.
	auto record = [this](bool batching) {
		driver_.Clear();
		if (batching)
			HWR_StartBatching();
		HWR_SetCurrentTexture(&textures_[1]);
		Polygon(0, 0xFF808080, POLY_MODULATED, 5);
		HWR_SetCurrentTexture(&textures_[0]);
		Polygon(16, 0xFF808080, POLY_MODULATED);
		Polygon(32, 0xFF202020, POLY_MODULATED | POLY_NOTEXTURE);
		if (batching)
			HWR_RenderBatches();
		return driver_.calls();
	};
	const std::vector<DriverCall> direct = record(false);
	// Seen directly, each polygon is one fan. The three fans hold 3 + 2 + 2 triangles, the same
	// seven that the batch has to draw.
	EXPECT_EQ(std::count_if(direct.begin(), direct.end(), [](const DriverCall &c) { return c.name == "DrawPolygon"; }),
		3);
	EXPECT_EQ(Triangles(direct), Triangles(record(true)));
}

TEST_F(Batching, ShadersSortFirstAndAreSelectedOnlyWhenOn)
{
	CV_Set(&cv_glshaders, "On");
	HWR_StartBatching();
	HWR_SetCurrentTexture(&textures_[0]);
	Polygon(0, 0xFFFFFFFF, POLY_MODULATED, 4, false, SHADER_WALL);
	Polygon(16, 0xFFFFFFFF, POLY_MODULATED, 4, false, SHADER_FLOOR);
	Polygon(32, 0xFFFFFFFF, POLY_MODULATED, 4, false, SHADER_WALL);
	HWR_RenderBatches();
	std::vector<long long> shaders;
	for (const DriverCall &call : driver_.Calls("SetShader"))
		shaders.push_back(call.values[0]);
	// The floor comes first though a wall was recorded first, and the two walls on either side of
	// it join into one draw.
	EXPECT_EQ(shaders, (std::vector<long long>{SHADER_FLOOR, SHADER_WALL}));
	EXPECT_EQ(Draws().size(), 2u);
	EXPECT_EQ(ps_hw_numshaders, 2);
}

TEST_F(Batching, MisuseIsAFatalError)
{
	// EXPECT_EXIT runs its statement in a child process, so a batch started in one of these checks
	// is not still open in the next.
	EXPECT_EXIT(HWR_RenderBatches(), testing::ExitedWithCode(255),
		"HWR_RenderBatches called without starting batching");
	EXPECT_EXIT(
		{
			HWR_StartBatching();
			HWR_StartBatching();
		},
		testing::ExitedWithCode(255), "Repeat call to HWR_StartBatching without HWR_RenderBatches");
	// The vertices are valid, which leaves the null surface as the only thing to stop on.
	EXPECT_EXIT(
		{
			HWR_StartBatching();
			FPolyVertex v[3]{};
			HWR_ProcessPolygon(nullptr, v, 3, 0, 0, false);
		},
		testing::ExitedWithCode(255), "Got a null FSurfaceInfo in batching");
}

} // namespace

} // namespace unity_hardware_hw_batching_test
