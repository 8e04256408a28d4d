// 2,000 HUD-sized pictures drawn through the legacy renderer's 2D path with
// glFinish (run under xvfb-run with Mesa's llvmpipe), against the 2D
// renderer's flush of the same quads on the OpenGL 2 device, in the same run.
// Each draws in a context of its own.
//   within 1.5x
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <vector>

#include "bench_gl_device.h"
#include "hardware/driver_context.h"
#include "hardware/hw_defs.h"
#include "hardware/hw_drv.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_main.h"
#include "hwr2/twodee_hud.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"

namespace
{

using namespace yrvo::benchhud;

struct Bench
{
	SDL_Window *device_window = nullptr, *legacy_window = nullptr;
	SDL_GLContext device_context = nullptr, legacy_context = nullptr;
	std::unique_ptr<yrvo::rhi::Gl2Rhi> rhi;
	yrvo::rhi::Handle<yrvo::rhi::Texture> target;
	yrvo::rhi::Handle<yrvo::rhi::RenderPass> pass;
	std::vector<patch_t *> hud;
	RGBA_t palette[256];
};

Bench &Setup()
{
	static Bench *bench = nullptr;
	if (bench)
		return *bench;
	bench = new Bench;
	Bench &b = *bench;
	BenchDevice device = OpenBenchDevice(YRVO_DATA_DIR "/shaders.pk3");
	b.device_window = device.window;
	b.device_context = SDL_GL_GetCurrentContext();
	b.rhi = std::move(device.rhi);
	b.target = b.rhi->create_texture({yrvo::rhi::PixelFormat::kRGBA8, 320, 200});
	yrvo::rhi::RenderPassDesc pass;
	pass.color_load_op = yrvo::rhi::AttachmentLoadOp::kClear;
	b.pass = b.rhi->create_render_pass(pass);

	DriverBenchSetup(320);
	b.legacy_window = SDL_GL_GetCurrentWindow();
	b.legacy_context = SDL_GL_GetCurrentContext();
	for (int slot = 0; slot < HW_NUMSLOTS; slot++)
		hwdriver.slots[slot] = hwdriver_slotnames[slot] ? hwSym(hwdriver_slotnames[slot], nullptr) : nullptr;
	vid.width = 320;
	vid.height = 200;
	vid.dupx = vid.dupy = 1;
	vid.glavailable = VID_GL_LIBRARY_LOADED;
	patchformat = textureformat = GLTEX_RGBA;
	const yrvo::fixtures::Bytes bytes = yrvo::fixtures::TestPalette();
	for (int i = 0; i < 256; i++)
		b.palette[i] = {bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2], 0xFF};
	pMasterPalette = pLocalPalette = b.palette;
	HWD(SetPalette)(b.palette);
	for (int i = 0; i < kHudPictures; i++)
		b.hud.push_back(Picture(64, 64, i));
	return b;
}

// The HUD load as the game's 2D calls draw it in the legacy mode: each
// 64 x 64 picture at an eighth of its size.
void DrawLegacyHud(const Bench &b, const std::vector<uint8_t> &colormap)
{
	for (int i = 0; i < kHudQuads; i++)
	{
		const HudQuad q = QuadOf(i);
		const uint32_t flags = V_NOSCALESTART | (q.additive ? uint32_t{V_ADD} : 0u);
		HWR_DrawStretchyFixedPatch(static_cast<fixed16_t>(q.x) << 16, static_cast<fixed16_t>(q.y) << 16, FRACUNIT / 8,
			FRACUNIT / 8, flags, b.hud[static_cast<std::size_t>(q.picture)], q.translated ? colormap.data() : nullptr);
	}
}

void BM_LegacyHud(benchmark::State &state)
{
	Bench &b = Setup();
	SDL_GL_MakeCurrent(b.legacy_window, b.legacy_context);
	using Finish = void (*)();
	const auto finish = reinterpret_cast<Finish>(SDL_GL_GetProcAddress("glFinish"));
	const std::vector<uint8_t> colormap(256, 9);
	// The first frame makes and uploads the images.
	DrawLegacyHud(b, colormap);
	finish();
	for (auto _ : state)
	{
		DrawLegacyHud(b, colormap);
		finish();
	}
	state.counters["quads"] = kHudQuads;
}
BENCHMARK(BM_LegacyHud)->Unit(benchmark::kMicrosecond);

// The reference: the 2D renderer's flush of the same quads.
void BM_Hwr2HudFlush(benchmark::State &state)
{
	Bench &b = Setup();
	SDL_GL_MakeCurrent(b.device_window, b.device_context);
	FlushHud(state, *b.rhi, b.hud, b.pass, b.target);
}
BENCHMARK(BM_Hwr2HudFlush)->Unit(benchmark::kMicrosecond);

} // namespace
