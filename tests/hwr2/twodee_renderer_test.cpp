// The 2D renderer on a recording device: the calls of a first flush, runs
// merged by atlas, colormap, blend and flat, pooled buffers, the vertices of
// trimmed, mirrored and clipped pictures, and the atlas reset.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <fmt/format.h>
#include <glm/mat4x4.hpp>

#include "hwr2/recording_rhi.h"
#include "hwr2/test_patches.h"
#include "hwr2/twodee_renderer.h"
#include "resources/w_wad.h"
#include "support/test_world.h"

namespace yrvo::hwr2::test
{
namespace
{

using rhi::test::RecordingRhi;

// Records one white 8x8 quad, which adds four vertices and six indices. A null patch makes it a
// plain fill, and a null colormap leaves the picture unmapped.
void Quad(Twodee &batch, patch_t *patch, const uint8_t *colormap = nullptr, Draw2dBlend blend = Draw2dBlend::kAlpha)
{
	Draw2dQuadBuilder(batch).patch(patch).colormap(colormap).blend(blend).color(1, 1, 1, 1).rect(0, 0, 8, 8).done();
}

// Records a run of points in a row along y 0. They enclose no area, since the tests that use it
// look only at index counts and state. A flat of -1 means untextured.
void VertexRun(Twodee &batch, int32_t flat, int vertices, bool lines = false)
{
	Draw2dVerticesBuilder run(batch);
	for (int i = 0; i < vertices; i++)
		run.vert(static_cast<float>(i), 0);
	run.flat(flat).lines(lines).color(1, 1, 1, 1).done();
}

// The renderer works on the fixture's own palettes, flats and cache, so a test can flush and then
// look into cache_ or palettes_ directly. Those members stand before renderer_ because members are
// built in declaration order and destroyed in reverse. The cache makes atlases 8 pixels wide and
// high and keeps up to three of them past a flush.
class TwodeeRendererTest : public TestWorld
{
protected:
	// Draws as (index count, first index).
	std::vector<std::pair<uint32_t, uint32_t>> Draws() const
	{
		// The pair order matters when reading the expectations: {6, 12} is six indices starting at
		// index 12.
		std::vector<std::pair<uint32_t, uint32_t>> out;
		for (const RecordingRhi::DrawRecord &draw : rhi_.draws)
			out.emplace_back(draw.count, draw.first);
		return out;
	}

	RecordingRhi rhi_;
	rhi::Rhi::Ctx ctx_{1000, 1};
	PaletteManager palettes_;
	FlatTextureManager flats_;
	PatchAtlasCache cache_{8, 3};
	TwodeeRenderer renderer_{palettes_, flats_, cache_};
};

TEST_F(TwodeeRendererTest, FirstFlushOfAnEmptyBatch)
{
	// Nothing is recorded, so what the log holds is the renderer's fixed setup plus the uniform
	// sets of one flush.
	Twodee batch;
	renderer_.flush(rhi_, ctx_, batch);
	std::vector<std::string> expected;
	for (int lines = 0; lines < 2; lines++)
		for (int blend = 0; blend < 6; blend++)
			expected.push_back(
				fmt::format("create_pipeline program 1 primitive {} -> #{}", lines ? 1 : 3, lines * 6 + blend + 1));
	expected.push_back("create_texture format 1 2x1 wrap 2 2 filter 0 0 -> #13");
	expected.push_back("update_texture #13 (0,0 2x1) format 1 bytes 4");
	expected.push_back("create_uniform_set uniforms 1 -> #14");
	expected.push_back("create_uniform_set uniforms 3 -> #15");
	// Comparing the whole log also proves what is absent: an empty batch makes no buffers and no
	// draws.
	EXPECT_EQ(rhi_.log, expected);
	EXPECT_EQ(rhi_.texture_uploads[0].data, (std::vector<uint8_t>{0, 255, 0, 255}));

	// The projection takes the screen's corners to clip space's.
	const glm::mat4 projection = std::get<glm::mat4>(rhi_.uniform_sets.at(14)[0]);
	// Screen y grows downwards and clip space y upwards, so the top left corner goes to (-1, 1)
	// and (320, 200) to (1, -1).
	EXPECT_EQ(projection * glm::vec4(0, 0, 0, 1), glm::vec4(-1, 1, 0, 1));
	EXPECT_EQ(projection * glm::vec4(320, 200, 0, 1), glm::vec4(1, -1, 0, 1));
	const std::vector<rhi::UniformVariant> &group1 = rhi_.uniform_sets.at(15);
	EXPECT_EQ(std::get<glm::mat4>(group1[0]), glm::mat4(1.f));
	EXPECT_EQ(std::get<glm::mat3>(group1[1]), glm::mat3(1.f));
	EXPECT_EQ(std::get<int32_t>(group1[2]), 1);

	// Later flushes make only their sets.
	rhi_.log.clear();
	renderer_.flush(rhi_, ctx_, batch);
	EXPECT_EQ(rhi_.Count("create_pipeline"), 0u);
	EXPECT_EQ(rhi_.log.size(), 2u);
}

TEST_F(TwodeeRendererTest, PipelinesByBlendAndPrimitive)
{
	using F = rhi::BlendFactor;
	using Fn = rhi::BlendFunction;
	struct Case
	{
		Draw2dBlend blend;
		rhi::BlendDesc expected;
	};
	const std::vector<Case> cases = {
		{Draw2dBlend::kAlpha,
			{F::kSourceAlpha, F::kOneMinusSourceAlpha, Fn::kAdd, F::kOne, F::kOneMinusSourceAlpha, Fn::kAdd}},
		{Draw2dBlend::kMultiply, {F::kDest, F::kZero, Fn::kAdd, F::kDestAlpha, F::kZero, Fn::kAdd}},
		{Draw2dBlend::kAdditive, {F::kSourceAlpha, F::kOne, Fn::kAdd, F::kOne, F::kOneMinusSourceAlpha, Fn::kAdd}},
		{Draw2dBlend::kSubtractive,
			{F::kSourceAlpha, F::kOne, Fn::kSubtract, F::kOne, F::kOneMinusSourceAlpha, Fn::kAdd}},
		{Draw2dBlend::kReverseSubtractive,
			{F::kSourceAlpha, F::kOne, Fn::kReverseSubtract, F::kOne, F::kOneMinusSourceAlpha, Fn::kAdd}},
		{Draw2dBlend::kInvert, {F::kOne, F::kOne, Fn::kSubtract, F::kZero, F::kDestAlpha, Fn::kAdd}},
	};
	// The first flush creates the pipelines, so even an empty batch has to go through before
	// pipeline() can be asked for them.
	Twodee batch;
	renderer_.flush(rhi_, ctx_, batch);
	// Compares all six fields, so a case fails on a wrong alpha factor as well as on a wrong
	// colour function.
	const auto same = [](const rhi::BlendDesc &a, const rhi::BlendDesc &b) {
		return a.source_factor_color == b.source_factor_color && a.dest_factor_color == b.dest_factor_color &&
			a.color_function == b.color_function && a.source_factor_alpha == b.source_factor_alpha &&
			a.dest_factor_alpha == b.dest_factor_alpha && a.alpha_function == b.alpha_function;
	};
	for (const Case &c : cases)
		for (bool lines : {false, true})
		{
			// The handle's id is the key of the recorded description. at() throws if the renderer
			// hands out a pipeline that the device never made.
			const rhi::PipelineDesc &desc = rhi_.pipelines.at(renderer_.pipeline({c.blend, lines}).id);
			ASSERT_TRUE(desc.blend_state.has_value());
			EXPECT_TRUE(same(*desc.blend_state, c.expected)) << static_cast<int>(c.blend);
			EXPECT_EQ(desc.primitive, lines ? rhi::PrimitiveType::kLines : rhi::PrimitiveType::kTriangles);
			// Nine floats of 4 bytes make 36: position x, y, z, then u, v, then four of colour.
			// The colour follows five floats, hence offset 20.
			EXPECT_EQ(desc.vertex_input.buffer_layouts[0].stride, 36u);
			EXPECT_EQ(desc.vertex_input.attr_layouts[2].offset, 20u);
			EXPECT_EQ(desc.sampler_input.enabled_samplers.size(), 3u);
			EXPECT_FALSE(desc.depth_stencil_state.has_value());
			EXPECT_EQ(desc.blend_color, glm::vec4(0, 0, 0, 1));
		}
}

TEST_F(TwodeeRendererTest, NeighboursSharingAtlasColormapAndBlendMerge)
{
	// 4,096 bytes are a flat of 64 by 64.
	fixtures::Bytes flat(4096, 1);
	AddArchive("flats.wad", fixtures::WadBuilder().Lump("FLATF", flat).Lump("FLATG", flat).Build());
	const int32_t f = static_cast<int32_t>(W_GetNumForName("FLATF"));
	const int32_t g = static_cast<int32_t>(W_GetNumForName("FLATG"));
	// a and b share the first atlas; whole fills an atlas of its own.
	const PatchPtr a = SolidPatch(8, 4), b = SolidPatch(8, 4), whole = SolidPatch(8, 8);
	const std::vector<uint8_t> cm1(256, 1), cm2(256, 2);
	struct Case
	{
		const char *what;
		std::function<void(Twodee &)> record;
		std::vector<std::pair<uint32_t, uint32_t>> draws;
	};
	// Each expected draw is (index count, first index). A quad adds 6 indices and a run one per
	// vertex, so flats F, F, G with 6, 3 and 3 vertices give 9 indices from 0, then 3 from 9. Only
	// neighbours merge: a fill between a and b costs three draws although both lie in one atlas,
	// because drawing order must hold. A fill and an untextured run share all their state and
	// become one draw of 6 + 3.
	const std::vector<Case> cases = {
		{"one atlas", [&](Twodee &t) { Quad(t, a.get()), Quad(t, b.get()); }, {{12, 0}}},
		{"two atlases", [&](Twodee &t) { Quad(t, a.get()), Quad(t, whole.get()); }, {{6, 0}, {6, 6}}},
		{"two colormaps", [&](Twodee &t) { Quad(t, a.get(), cm1.data()), Quad(t, a.get(), cm2.data()); },
			{{6, 0}, {6, 6}}},
		{"fill between", [&](Twodee &t) { Quad(t, a.get()), Quad(t, nullptr), Quad(t, b.get()); },
			{{6, 0}, {6, 6}, {6, 12}}},
		{"two fills", [&](Twodee &t) { Quad(t, nullptr), Quad(t, nullptr); }, {{12, 0}}},
		{"blend", [&](Twodee &t) { Quad(t, a.get()), Quad(t, a.get(), nullptr, Draw2dBlend::kAdditive); },
			{{6, 0}, {6, 6}}},
		{"flats F, F, G", [&](Twodee &t) { VertexRun(t, f, 6), VertexRun(t, f, 3), VertexRun(t, g, 3); },
			{{9, 0}, {3, 9}}},
		{"triangles then lines", [&](Twodee &t) { VertexRun(t, -1, 3), VertexRun(t, -1, 2, true); }, {{3, 0}, {2, 3}}},
		{"fill then run", [&](Twodee &t) { Quad(t, nullptr), VertexRun(t, -1, 3); }, {{9, 0}}},
	};
	for (const Case &c : cases)
	{
		Twodee batch;
		c.record(batch);
		// One renderer and one device serve all cases, so the draws of the case before must go
		// first.
		rhi_.draws.clear();
		renderer_.flush(rhi_, ctx_, batch);
		EXPECT_EQ(Draws(), c.draws) << c.what;
		EXPECT_EQ(renderer_.last_draw_count(), c.draws.size()) << c.what;
		// A flush consumes the batch and leaves it ready to record into again.
		EXPECT_TRUE(batch.lists.empty()) << c.what;
	}
}

TEST_F(TwodeeRendererTest, DrawsBindTheirTexturesPaletteAndColormap)
{
	// Gives the palette its texture before the flush, so that the draws have one to bind.
	palettes_.update(rhi_, ctx_);
	const PatchPtr picture = SolidPatch(2, 2);
	const std::vector<uint8_t> colormap(256, 4);
	Twodee batch;
	// A hundred uses of one colormap must end in one upload and one draw.
	for (int i = 0; i < 100; i++)
		Quad(batch, picture.get(), colormap.data());
	Quad(batch, nullptr);
	renderer_.flush(rhi_, ctx_, batch);

	EXPECT_EQ(rhi_.Count("create_texture format 0 256x1"), 2u) << "the identity map and one colormap";
	ASSERT_EQ(rhi_.draws.size(), 2u);
	// Lists the textures a draw bound, in sampler order: picture, palette, colormap.
	const auto samplers = [&](std::size_t draw) {
		std::vector<rhi::Handle<rhi::Texture>> out;
		for (const rhi::SamplerTextureBinding &s : rhi_.binding_sets.at(rhi_.draws[draw].binding_set.id).samplers)
			out.push_back(s.texture);
		return out;
	};
	// Asking again for the same colormap within the frame returns the texture the flush bound,
	// which lets the test name it.
	const rhi::Handle<rhi::Texture> cm = palettes_.find_or_create_colormap(rhi_, ctx_, colormap.data());
	EXPECT_EQ(samplers(0), (std::vector{cache_.atlases[0].texture, palettes_.palette(), cm}));
	// A fill still fills all three sampler slots, with the blank texture and the identity colormap
	// standing in.
	EXPECT_EQ(samplers(1), (std::vector{renderer_.blank_texture(), palettes_.palette(), palettes_.default_colormap()}));
	EXPECT_EQ(rhi_.draws[0].pipeline, renderer_.pipeline({Draw2dBlend::kAlpha, false}));
	EXPECT_EQ(rhi_.draws[0].index_buffer, renderer_.index_buffers()[0].buffer);
	EXPECT_EQ(rhi_.Count("set_viewport (0,0 320x200)"), 2u);

	// Colormap textures live for one frame only, so a handle to one must not be kept past this
	// call.
	palettes_.destroy_per_frame_resources(rhi_);
	EXPECT_FALSE(rhi_.live_textures.contains(cm.id));
}

TEST_F(TwodeeRendererTest, BuffersArePooledAndGrowInWholeSteps)
{
	const auto flush_quads = [&](int quads) {
		Twodee batch;
		for (int i = 0; i < quads; i++)
			Quad(batch, nullptr);
		renderer_.flush(rhi_, ctx_, batch);
	};
	flush_quads(1);
	// One quad needs 144 bytes of vertices and 12 of indices, yet each buffer starts at a full
	// step of 32,768 or 4,096 bytes. Numbers #14 and #15 come right after the setup's thirteen
	// resources, so the buffers are made before the uniform sets.
	EXPECT_EQ(rhi_.Calls("create_buffer"),
		(std::vector<std::string>{"create_buffer size 32768 type 0 usage 1 -> #14",
			"create_buffer size 4096 type 1 usage 1 -> #15"}));
	flush_quads(1);
	EXPECT_EQ(rhi_.Count("create_buffer"), 2u) << "steady frames make no buffers";

	// 4,000 vertices of 36 bytes and 6,000 indices of 2 bytes.
	flush_quads(1000);
	EXPECT_EQ(rhi_.Calls("destroy_buffer"), (std::vector<std::string>{"destroy_buffer #14", "destroy_buffer #15"}));
	// 4,000 * 36 = 144,000 bytes round up to five steps of 32,768, and 6,000 * 2 = 12,000 to three
	// steps of 4,096. Doubling would have given 262,144 and 16,384 instead.
	EXPECT_EQ(renderer_.vertex_buffers()[0].capacity, 163840u);
	EXPECT_EQ(renderer_.index_buffers()[0].capacity, 12288u);
	flush_quads(1);
	EXPECT_EQ(renderer_.vertex_buffers()[0].capacity, 163840u) << "buffers never shrink";
	EXPECT_EQ(rhi_.live_buffers.size(), 2u);
	// Each flush uploads vertices first and indices second, so the last but one upload holds the
	// vertices of the last flush.
	const RecordingRhi::BufferUpload &last = rhi_.buffer_uploads[rhi_.buffer_uploads.size() - 2];
	// Only the four vertices in use are uploaded, not the whole capacity.
	EXPECT_EQ(last.data.size(), 4u * 36);
	EXPECT_EQ(last.offset, 0u);
}

struct Vertex
{
	float x, y, u, v;
};

TEST_F(TwodeeRendererTest, PictureQuadVerticesFollowTrimMirrorAndClip)
{
	// A cache of its own with 16-pixel atlases leaves room for the trimmed picture and makes the
	// 17-pixel one too wide.
	PatchAtlasCache cache(16, 3);
	TwodeeRenderer renderer(palettes_, flats_, cache);
	// Trimmed of one column on the left and one row on top: entry (0, 0, 3, 3).
	const PatchPtr picture = MakePatch({"....", ".AAA", ".AAA", ".AAA"});
	const PatchPtr empty = MakePatch({"..", ".."});
	const PatchPtr oversized = SolidPatch(17, 1);
	// The picture is queued along with one that has no pixels and one that cannot fit; neither may
	// upset its place at the atlas corner.
	for (const PatchPtr *p : {&picture, &empty, &oversized})
		cache.queue_patch(p->get());
	cache.pack(rhi_, ctx_);

	constexpr float kA = 3.f / 16; // the atlas span of the trimmed picture
	struct Case
	{
		const char *what;
		patch_t *patch;
		std::function<void(Draw2dQuadBuilder &)> set;
		std::array<Vertex, 4> expected;
	};
	// The 4x4 picture over 0 to 40 gives 10 units a pixel, so trimming leaves 10 to 40 both ways.
	// Mirroring moves the empty column to the right, giving 0 to 30 with u reversed. Clipping at x
	// 20 cuts a third of the 30 units, so u starts at kA / 3; clipping at y 25 keeps half, so v
	// ends at kA / 2. A clip wholly to the left collapses the quad to zero width at x 5, where the
	// left u is -5 / 30 of kA.
	const std::vector<Case> cases = {
		{"trimmed", picture.get(), [](Draw2dQuadBuilder &) {},
			{{{10, 10, 0, 0}, {40, 10, kA, 0}, {40, 40, kA, kA}, {10, 40, 0, kA}}}},
		{"mirrored", picture.get(), [](Draw2dQuadBuilder &q) { q.flip(true); },
			{{{0, 10, kA, 0}, {30, 10, 0, 0}, {30, 40, 0, kA}, {0, 40, kA, kA}}}},
		{"flipped", picture.get(), [](Draw2dQuadBuilder &q) { q.vflip(true); },
			{{{10, 0, 0, kA}, {40, 0, kA, kA}, {40, 30, kA, 0}, {10, 30, 0, 0}}}},
		{"clipped left and bottom", picture.get(), [](Draw2dQuadBuilder &q) { q.clip(20, 100, -100, 25); },
			{{{20, 10, kA / 3, 0}, {40, 10, kA, 0}, {40, 25, kA, kA / 2}, {20, 25, kA / 3, kA / 2}}}},
		{"clipped away to the left", picture.get(), [](Draw2dQuadBuilder &q) { q.clip(-10, 5, -100, 100); },
			{{{5, 10, -kA / 6, 0}, {5, 10, 0, 0}, {5, 40, 0, kA}, {5, 40, -kA / 6, kA}}}},
		{"no posts", empty.get(), [](Draw2dQuadBuilder &) {},
			{{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}}},
		{"larger than the atlas", oversized.get(), [](Draw2dQuadBuilder &) {},
			{{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}}},
	};
	for (const Case &c : cases)
	{
		Twodee batch;
		Draw2dQuadBuilder quad(batch);
		quad.patch(c.patch).rect(0, 0, 40, 40);
		c.set(quad);
		quad.done();
		Draw2dList &list = batch.lists[0];
		// Called directly because a flush would empty the lists before their vertices could be
		// read.
		renderer.rewrite_patch_quad_vertices(list, std::get<Draw2dPatchQuad>(list.cmds[0]));
		for (int i = 0; i < 4; i++)
		{
			const TwodeeVertex &v = list.vertices[static_cast<std::size_t>(i)];
			const Vertex &e = c.expected[static_cast<std::size_t>(i)];
			EXPECT_NEAR(v.x, e.x, 1e-4) << c.what << " vertex " << i;
			EXPECT_NEAR(v.y, e.y, 1e-4) << c.what << " vertex " << i;
			EXPECT_NEAR(v.u, e.u, 1e-6) << c.what << " vertex " << i;
			EXPECT_NEAR(v.v, e.v, 1e-6) << c.what << " vertex " << i;
		}
	}
}

TEST_F(TwodeeRendererTest, ZeroSizedDestinationMakesNoNan)
{
	PatchAtlasCache cache(16, 3);
	TwodeeRenderer renderer(palettes_, flats_, cache);
	const PatchPtr picture = MakePatch({".A", "AA"});
	cache.queue_patch(picture.get());
	cache.pack(rhi_, ctx_);
	Twodee batch;
	// Both edges lie at 5, so a clip that scales texture coordinates by the quad's width would
	// compute 0 / 0.
	Draw2dQuadBuilder(batch).patch(picture.get()).rect(5, 5, 5, 5).clip(0, 10, 0, 10).done();
	Draw2dList &list = batch.lists[0];
	renderer.rewrite_patch_quad_vertices(list, std::get<Draw2dPatchQuad>(list.cmds[0]));
	for (const TwodeeVertex &v : list.vertices)
		EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.u) || std::isnan(v.v));
}

TEST_F(TwodeeRendererTest, MoreThanThreeAtlasesResetAtTheFlushEnd)
{
	// Keeps the patches alive through both flushes, as the second one draws three of them again.
	std::vector<PatchPtr> pictures;
	Twodee batch;
	for (int i = 0; i < 4; i++)
		Quad(batch, pictures.emplace_back(SolidPatch(8, 8)).get());
	renderer_.flush(rhi_, ctx_, batch);
	// Each 8x8 picture fills an atlas, so four draws need four atlases, one above the limit. All
	// four are drawn before the reset, which may therefore only come at the end.
	EXPECT_EQ(rhi_.draws.size(), 4u);
	EXPECT_TRUE(cache_.atlases.empty());
	EXPECT_EQ(rhi_.Count("destroy_texture"), 4u);

	// Three fit: the atlases stay for the next frame.
	for (int i = 0; i < 3; i++)
		Quad(batch, pictures[static_cast<std::size_t>(i)].get());
	renderer_.flush(rhi_, ctx_, batch);
	EXPECT_EQ(cache_.atlases.size(), 3u);
}

TEST_F(TwodeeRendererTest, FlatWithoutASideDrawsNothing)
{
	// 3,000 is not a square number (54 * 54 is 2,916 and 55 * 55 is 3,025), so no side length fits
	// the lump.
	AddArchive("flats.wad", fixtures::WadBuilder().Lump("ODDFLAT", fixtures::Bytes(3000, 1)).Build());
	Twodee batch;
	VertexRun(batch, static_cast<int32_t>(W_GetNumForName("ODDFLAT")), 3);
	VertexRun(batch, -1, 3);
	renderer_.flush(rhi_, ctx_, batch);
	// The skipped run's indices still occupy 0 to 2 of the buffer, so the run after it starts at
	// index 3.
	EXPECT_EQ(Draws(), (std::vector<std::pair<uint32_t, uint32_t>>{{3, 3}}));
}

} // namespace
} // namespace yrvo::hwr2::test
