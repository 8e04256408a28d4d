// The patch atlases and the 2D renderer on the OpenGL 2 device (run under
// Xvfb with Mesa's llvmpipe), each against a bare reference in the same run:
// - packing 500 new pictures (PackAndUpload minus Uploads, the same uploads
//   alone) against stbrp_pack_rects on the same rectangles (StbPack); on a
//   busy machine the driver's share swamps that difference, so the pack is
//   also timed on a device that does nothing (PackCpu minus ConvertCpu);
// - the flush of 2,000 HUD quads drawn from three atlases against one copy of
//   the same vertices and indices (CopyBatch). The flush reports its draws and
//   the changes of atlas, colormap and blend key, which must be equal, and how
//   often a HUD-sized load resets the atlases; FlushHudCpu times it on a device
//   that does nothing, FlushHudDevice on the OpenGL 2 device.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#include "fixtures/picture_builder.h"
#include "hwr2/patch_atlas.h"
#include "hwr2/twodee_hud.h"
#include "hwr2/twodee_renderer.h"
#include "resources/r_patch.h"
#include "bench_gl_device.h"
#include "resources/w_wad.h"
#include "rhi/gl2/gl2_rhi.h"
#include "rhi/gl2/gl2_platform.h"

namespace
{

using namespace yrvo;
using namespace yrvo::rhi;
using namespace yrvo::benchhud;

constexpr int kPictures = 500;

struct Bench
{
	SDL_Window *window = nullptr;
	std::unique_ptr<Gl2Rhi> rhi;
	std::vector<patch_t *> pictures; // kPictures of 4..35 × 4..27, a border trimmed
	std::vector<patch_t *> hud;      // 48 of 64 × 64: 16 fill each 256-texel atlas
	Handle<Texture> target;
	Handle<RenderPass> pass;
};

Bench *g_bench = nullptr;

// A device that does nothing: the flush's own work, timed without a driver.
class NullRhi final : public Rhi
{
public:
	Handle<RenderPass> create_render_pass(const RenderPassDesc &) override { return {next_++, 1}; }
	void destroy_render_pass(Handle<RenderPass>) override {}
	Handle<Pipeline> create_pipeline(const PipelineDesc &) override { return {next_++, 1}; }
	void destroy_pipeline(Handle<Pipeline>) override {}
	Handle<Texture> create_texture(const TextureDesc &) override { return {next_++, 1}; }
	void destroy_texture(Handle<Texture>) override {}
	Handle<Buffer> create_buffer(const BufferDesc &) override { return {next_++, 1}; }
	void destroy_buffer(Handle<Buffer>) override {}
	Handle<Renderbuffer> create_renderbuffer(const RenderbufferDesc &) override { return {next_++, 1}; }
	void destroy_renderbuffer(Handle<Renderbuffer>) override {}
	TextureDetails get_texture_details(Handle<Texture>) override { return {}; }
	Rect get_renderbuffer_size(Handle<Renderbuffer>) override { return {}; }
	uint32_t get_buffer_size(Handle<Buffer>) override { return 0; }
	void update_buffer(Ctx, Handle<Buffer>, uint32_t, std::span<const std::byte> data) override
	{
		benchmark::DoNotOptimize(data.data());
	}
	void update_texture(Ctx, Handle<Texture>, Rect, PixelFormat, std::span<const std::byte>) override {}
	void update_texture_settings(Ctx, Handle<Texture>, TextureWrapMode, TextureWrapMode, TextureFilterMode,
		TextureFilterMode) override
	{
	}
	Handle<UniformSet> create_uniform_set(Ctx, const CreateUniformSetInfo &) override { return {next_++, 1}; }
	Handle<BindingSet> create_binding_set(Ctx, Handle<Pipeline>, const CreateBindingSetInfo &) override
	{
		return {next_++, 1};
	}
	Ctx begin_graphics() override { return {next_++, 1}; }
	void end_graphics(Ctx) override {}
	void begin_default_render_pass(Ctx, bool) override {}
	void begin_render_pass(Ctx, const RenderPassBeginInfo &) override {}
	void end_render_pass(Ctx) override {}
	void bind_pipeline(Ctx, Handle<Pipeline>) override {}
	void bind_uniform_set(Ctx, uint32_t, Handle<UniformSet>) override {}
	void bind_binding_set(Ctx, Handle<BindingSet>) override {}
	void bind_index_buffer(Ctx, Handle<Buffer>) override {}
	void set_scissor(Ctx, const Rect &) override {}
	void set_viewport(Ctx, const Rect &) override {}
	void draw(Ctx, uint32_t, uint32_t) override {}
	void draw_indexed(Ctx, uint32_t, uint32_t) override {}
	void read_pixels(Ctx, const Rect &, PixelFormat, std::span<std::byte>) override {}
	void copy_framebuffer_to_texture(Ctx, Handle<Texture>, const Rect &, const Rect &) override {}
	void set_stencil_reference(Ctx, CullMode, uint8_t) override {}
	void set_stencil_compare_mask(Ctx, CullMode, uint8_t) override {}
	void set_stencil_write_mask(Ctx, CullMode, uint8_t) override {}
	void present() override {}
	void finish() override {}

private:
	uint32_t next_ = 1;
};

Bench &Setup()
{
	if (g_bench)
		return *g_bench;
	g_bench = new Bench;
	Bench &b = *g_bench;
	BenchDevice device = OpenBenchDevice(YRVO_DATA_DIR "/shaders.pk3");
	b.window = device.window;
	b.rhi = std::move(device.rhi);
	for (int i = 0; i < kPictures; i++)
		b.pictures.push_back(Picture(4 + i * 7 % 32, 4 + i * 11 % 24, i));
	for (int i = 0; i < 48; i++)
		b.hud.push_back(Picture(64, 64, i));
	b.target = b.rhi->create_texture({PixelFormat::kRGBA8, 320, 200});
	RenderPassDesc pass;
	pass.color_load_op = AttachmentLoadOp::kClear;
	b.pass = b.rhi->create_render_pass(pass);
	return b;
}

void BM_PackAndUpload(benchmark::State &state)
{
	Bench &b = Setup();
	for (auto _ : state)
	{
		const auto ctx = b.rhi->begin_graphics();
		hwr2::PatchAtlasCache cache(2048, 3);
		for (patch_t *picture : b.pictures)
			cache.queue_patch(picture);
		cache.pack(*b.rhi, ctx);
		benchmark::DoNotOptimize(cache.atlases.size());
		cache.reset(*b.rhi);
		b.rhi->end_graphics(ctx);
		b.rhi->finish();
	}
}
// The driver's first uses (its threads, the first large texture) are warmed
// up apart from the timed runs.
BENCHMARK(BM_PackAndUpload)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2);

// The upload step alone: the same atlas made, the same pictures converted
// from their known trim and uploaded to the same places.
void BM_Uploads(benchmark::State &state)
{
	Bench &b = Setup();
	const auto ctx0 = b.rhi->begin_graphics();
	hwr2::PatchAtlasCache layout(2048, 3);
	for (patch_t *picture : b.pictures)
		layout.queue_patch(picture);
	layout.pack(*b.rhi, ctx0);
	struct Upload
	{
		Rect place, trim;
		patch_t *picture;
	};
	std::vector<Upload> uploads;
	for (patch_t *picture : b.pictures)
	{
		const hwr2::PatchAtlas::Entry e = *layout.find_patch(picture)->find_patch(picture);
		uploads.push_back({{int32_t(e.x), int32_t(e.y), int32_t(e.w), int32_t(e.h)},
			{int32_t(e.trim_x), int32_t(e.trim_y), int32_t(e.w), int32_t(e.h)}, picture});
	}
	layout.reset(*b.rhi);
	b.rhi->end_graphics(ctx0);
	for (auto _ : state)
	{
		const auto ctx = b.rhi->begin_graphics();
		const Handle<Texture> atlas = b.rhi->create_texture({PixelFormat::kRG8, 2048, 2048});
		std::vector<uint8_t> pixels;
		for (const Upload &upload : uploads)
		{
			hwr2::convert_patch_to_trimmed_rg8_pixels(upload.picture, upload.trim, pixels);
			b.rhi->update_texture(ctx, atlas, upload.place, PixelFormat::kRG8, std::as_bytes(std::span(pixels)));
		}
		b.rhi->destroy_texture(atlas);
		b.rhi->end_graphics(ctx);
		b.rhi->finish();
	}
}
BENCHMARK(BM_Uploads)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2);

// The same pack and conversion on a device that does nothing (PackCpu), and
// the conversions alone (ConvertCpu): the pack's own work without a driver.
void BM_PackCpu(benchmark::State &state)
{
	Bench &b = Setup();
	NullRhi rhi;
	for (auto _ : state)
	{
		hwr2::PatchAtlasCache cache(2048, 3);
		for (patch_t *picture : b.pictures)
			cache.queue_patch(picture);
		cache.pack(rhi, rhi.begin_graphics());
		benchmark::DoNotOptimize(cache.atlases.size());
		cache.reset(rhi);
	}
}
BENCHMARK(BM_PackCpu)->Unit(benchmark::kMicrosecond);

void BM_ConvertCpu(benchmark::State &state)
{
	Bench &b = Setup();
	std::vector<Rect> trims;
	for (patch_t *picture : b.pictures)
		trims.push_back(hwr2::trimmed_patch_dimensions(picture));
	std::vector<uint8_t> pixels;
	for (auto _ : state)
		for (std::size_t i = 0; i < trims.size(); i++)
		{
			hwr2::convert_patch_to_trimmed_rg8_pixels(b.pictures[i], trims[i], pixels);
			benchmark::DoNotOptimize(pixels.data());
		}
}
BENCHMARK(BM_ConvertCpu)->Unit(benchmark::kMicrosecond);

void BM_StbPack(benchmark::State &state)
{
	Bench &b = Setup();
	std::vector<stbrp_rect> rects;
	for (patch_t *picture : b.pictures)
	{
		const rhi::Rect trim = hwr2::trimmed_patch_dimensions(picture);
		stbrp_rect rect{};
		rect.id = static_cast<int>(rects.size());
		rect.w = trim.w;
		rect.h = trim.h;
		rects.push_back(rect);
	}
	std::vector<stbrp_node> nodes(4096);
	for (auto _ : state)
	{
		stbrp_context context;
		stbrp_init_target(&context, 2048, 2048, nodes.data(), static_cast<int>(nodes.size()));
		stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size()));
		benchmark::DoNotOptimize(rects.data());
	}
}
BENCHMARK(BM_StbPack)->Unit(benchmark::kMicrosecond);

void BM_FlushHudDevice(benchmark::State &state)
{
	Bench &b = Setup();
	FlushHud(state, *b.rhi, b.hud, b.pass, b.target);
}
BENCHMARK(BM_FlushHudDevice)->Unit(benchmark::kMicrosecond);

void BM_FlushHudCpu(benchmark::State &state)
{
	Bench &b = Setup();
	NullRhi rhi;
	FlushHud(state, rhi, b.hud, b.pass, b.target);
}
BENCHMARK(BM_FlushHudCpu)->Unit(benchmark::kMicrosecond);

// The reference: the batch's vertices and indices copied once.
void BM_CopyBatch(benchmark::State &state)
{
	Bench &b = Setup();
	const std::vector<uint8_t> colormap(256, 9);
	hwr2::Twodee batch;
	const hwr2::PatchAtlasCache cache(256, 3);
	int changes = 0;
	RecordHud(batch, b.hud, colormap, cache, changes);
	const hwr2::Draw2dList &list = batch.lists[0];
	std::vector<hwr2::TwodeeVertex> vertices(list.vertices.size());
	std::vector<uint16_t> indices(list.indices.size());
	for (auto _ : state)
	{
		std::memcpy(vertices.data(), list.vertices.data(), vertices.size() * sizeof(hwr2::TwodeeVertex));
		std::memcpy(indices.data(), list.indices.data(), indices.size() * sizeof(uint16_t));
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_CopyBatch)->Unit(benchmark::kMicrosecond);

} // namespace
