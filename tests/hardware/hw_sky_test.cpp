// The sky of the legacy renderer: the dome's loops and vertices, its texture
// repeats and rebuilds, and the flat sky's scroll, through the recording driver.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "hardware/fake_driver.h"
#include "hardware/hw_sky.h"
#include "render/r_sky.h"
#include "resources/r_textures.h"
#include "screen/screen.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_hardware_hw_sky_test
{

using yrvo::test::FakeDriver;
using yrvo::test::Scoped;

namespace
{

// Two sky textures of the given widths, numbers 0 and 1, the level showing number 0.
class Sky : public TestWorld
{
protected:
	void UseSkies(int16_t width0, int16_t width1, int16_t height = 128)
	{
		if (!table_)
			table_.emplace(std::vector<const char *>{"SKY1", "SKY2"});
		textures[0]->width = width0;
		textures[1]->width = width1;
		textures[0]->height = textures[1]->height = height;
		texturetranslation[0] = 0;
		texturetranslation[1] = 1;
		sky_.emplace(skytexture, 0);
	}
	static void Translate(int32_t to) { texturetranslation[0] = to; }

private:
	std::optional<ScopedTextures> table_;
	std::optional<Scoped<int32_t>> sky_;
};

TEST_F(Sky, TheDomeHasTenLoopsOf1168VerticesInOrder)
{
	UseSkies(256, 256);
	HWR_BuildSkyDome();
	EXPECT_EQ(gl_sky.vertex_count, 1168u);
	ASSERT_EQ(gl_sky.loopcount, 10);
	EXPECT_EQ(gl_sky.rebuild, 1u);
	int32_t next = 0;
	for (int32_t i = 0; i < gl_sky.loopcount; i++)
	{
		const FSkyLoop &loop = gl_sky.loops[i];
		const bool cap = i % 5 == 0;
		EXPECT_EQ(loop.mode, cap ? 0 : 1) << i;
		EXPECT_EQ(loop.vertex_count, cap ? 64 : 130) << i;
		EXPECT_EQ(loop.use_texture, cap ? 0 : 1) << i;
		EXPECT_EQ(loop.first_vertex, next) << i;
		next += loop.vertex_count;
	}
	EXPECT_EQ(next, 1168);
	// The top strip's first ring is the faded pole; the rest is opaque white.
	const FSkyVertex &pole = gl_sky.data[64];
	EXPECT_EQ(pole.a, 0);
	EXPECT_EQ(gl_sky.data[65].a, 255);
	EXPECT_GT(pole.y, gl_sky.data[65].y) << "the pole lies above the next ring";
	EXPECT_FLOAT_EQ(gl_sky.data[65].t, 0.25f + 0.5f);
	EXPECT_GT(gl_sky.data[0].y, 0);
	EXPECT_LT(gl_sky.data[584].y, 0) << "the bottom cap";
}

TEST_F(Sky, WideTexturesRepeatFewerTimesAroundTheDome)
{
	const struct
	{
		int16_t width;
		float last_u;
	} rows[] = {{256, -4}, {512, -2}, {1024, -1}, {2048, -1}};
	for (const auto &row : rows)
	{
		UseSkies(row.width, row.width);
		HWR_ClearSkyDome();
		HWR_BuildSkyDome();
		// The top half's first strip: column 64 is its last pair.
		EXPECT_FLOAT_EQ(gl_sky.data[64 + 128].s, row.last_u) << row.width;
		EXPECT_FLOAT_EQ(gl_sky.data[64].s, 0) << row.width;
	}
}

TEST_F(Sky, AChangedSkyTextureRebuildsTheDomeOnTheNextPass)
{
	UseSkies(256, 1024);
	HWR_BuildSkyDome();
	FakeDriver driver;
	gl_sky.rebuild = 0;
	// No texture tables: the sky binds nothing but the dome is drawn.
	HWR_DrawSkyDome(nullptr);
	EXPECT_EQ(gl_sky.rebuild, 0u) << "the same sky keeps the dome";
	Translate(1);
	HWR_DrawSkyDome(nullptr);
	EXPECT_EQ(gl_sky.texture, 1);
	EXPECT_EQ(gl_sky.width, 1024);
	EXPECT_EQ(gl_sky.rebuild, 1u);
	EXPECT_EQ(driver.Calls("RenderSkyDome").size(), 2u);
	ASSERT_FALSE(driver.Calls("SetShader").empty());
	EXPECT_EQ(driver.Calls("SetShader").back().values.at(0), 9);
}

TEST_F(Sky, OutOfRangeSkyNumbersBuildAnUntexturedDome)
{
	UseSkies(256, 256);
	Scoped<int32_t> bad(skytexture, 7);
	HWR_BuildSkyDome();
	EXPECT_EQ(gl_sky.texture, -1);
	EXPECT_EQ(gl_sky.vertex_count, 1168u);
}

// The flat sky quad's texture coordinates: s0, s1 and the bottom and top t.
std::vector<float> FlatSky(binangle_t angle, binangle_t pitch, bool flipped)
{
	FakeDriver driver;
	HWR_DrawSkyBackground(angle, pitch, flipped);
	const auto calls = driver.Calls("DrawPolygon");
	EXPECT_EQ(calls.size(), 1u);
	EXPECT_EQ(driver.Calls("UnSetShader").size(), 1u);
	if (calls.empty())
		return {};
	const std::vector<float> &v = calls[0].vertices; // x, y, s, t per vertex
	return {v[2], v[6], v[3], v[11]};
}

TEST_F(Sky, TheFlatSkyScrollsWithTheViewAndDoublesOnlyForTwoViews)
{
	UseSkies(1024, 1024, 256);
	Scoped<int32_t> width(vid.width, 640), height(vid.height, 400);
	const std::vector<float> level = FlatSky(0, 0, false);
	ASSERT_EQ(level.size(), 4u);
	const float aspect = 640.0f / 400.0f, dy = 256 / (128 * aspect);
	EXPECT_FLOAT_EQ(level[0], 0);
	EXPECT_FLOAT_EQ(level[1], 0.25f);
	EXPECT_FLOAT_EQ(level[2], -(0.5f - 0.5f / dy));
	EXPECT_FLOAT_EQ(level[3], level[2] - 1 / dy);

	const std::vector<float> turned = FlatSky(ANGLE_90, 0, false);
	EXPECT_FLOAT_EQ(turned[0], -0.25f) << "a quarter turn scrolls a quarter of a 1024-wide sky";
	const std::vector<float> flipped = FlatSky(0, 0, true);
	EXPECT_FLOAT_EQ(flipped[2], level[3]);

	const binangle_t up = 0x08000000;
	const float one = level[2] - FlatSky(0, up, false)[2];
	EXPECT_GT(one, 0);
	const float below = FlatSky(0, 0u - up, false)[2] - level[2];
	EXPECT_FLOAT_EQ(below, one) << "no jump when the pitch crosses zero";

	for (uint8_t views : {1, 2, 3})
	{
		Scoped<uint8_t> split(r_splitscreen, views);
		const std::vector<float> v = FlatSky(0, up, false);
		const float scale = views == 1 ? 2.0f : 1.0f;
		EXPECT_FLOAT_EQ(v[3] - v[2], -1 / (dy * scale)) << int(views);
	}
}

} // namespace

} // namespace unity_hardware_hw_sky_test
