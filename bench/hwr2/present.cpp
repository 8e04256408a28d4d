// The present of a software frame on the OpenGL 2 device (run under Xvfb with
// Mesa's llvmpipe on a screen of at least 1920 x 1080), each against a bare
// reference in the same run, at 320 x 200 and 1920 x 1080:
// - Present: the 8-bit screen uploaded and drawn through the post-image
//   screens into the base target, an empty 2D batch flushed, the target
//   blitted onto a window of the same size and presented, the next frame
//   opened; BarePresent, in a context of its own: the screen copied with
//   memcpy, uploaded with one glTexSubImage2D, drawn as one textured quad by
//   hand and presented. Both wait for the device at the end of each frame.
// - Capture: the capture pass's read-back and row flip of the base target;
//   ReadPixels: glReadPixels alone of the same rectangle of the same target.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstring>
#include <vector>

#include "bench_gl_device.h"
#include "app/d_startup_settings.h"
#include "hwr2/i_video_common.h"
#include "screen/screen.h"
#include "screen/v_video.h"

namespace
{

using namespace yrvo;

// The few GL calls the references make, taken from the driver.
struct GlCalls
{
	void (*GenTextures)(GLsizei, GLuint *);
	void (*BindTexture)(GLenum, GLuint);
	void (*TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void *);
	void (*TexSubImage2D)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void *);
	void (*TexParameteri)(GLenum, GLenum, GLint);
	void (*Enable)(GLenum);
	void (*Viewport)(GLint, GLint, GLsizei, GLsizei);
	void (*Begin)(GLenum);
	void (*End)();
	void (*TexCoord2f)(GLfloat, GLfloat);
	void (*Vertex2f)(GLfloat, GLfloat);
	void (*ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void *);
	void (*Finish)();
};

template <typename F>
void Load(F &function, const char *name)
{
	function = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
	if (!function)
		BenchFail(name);
}

GlCalls LoadGl()
{
	GlCalls gl{};
	Load(gl.GenTextures, "glGenTextures");
	Load(gl.BindTexture, "glBindTexture");
	Load(gl.TexImage2D, "glTexImage2D");
	Load(gl.TexSubImage2D, "glTexSubImage2D");
	Load(gl.TexParameteri, "glTexParameteri");
	Load(gl.Enable, "glEnable");
	Load(gl.Viewport, "glViewport");
	Load(gl.Begin, "glBegin");
	Load(gl.End, "glEnd");
	Load(gl.TexCoord2f, "glTexCoord2f");
	Load(gl.Vertex2f, "glVertex2f");
	Load(gl.ReadPixels, "glReadPixels");
	Load(gl.Finish, "glFinish");
	return gl;
}

struct Bench
{
	BenchDevice device;
	SDL_GLContext device_context = nullptr;
	SDL_GLContext bare_context = nullptr;
	GlCalls gl{};
};

Bench *g_bench = nullptr;
constexpr rhi::Handle<rhi::Rhi> kDevice{0, 1};

Bench &Setup()
{
	if (g_bench)
		return *g_bench;
	g_bench = new Bench;
	Bench &b = *g_bench;
	b.device = OpenBenchDevice(YRVO_DATA_DIR "/shaders.pk3");
	b.device_context = SDL_GL_GetCurrentContext();
	SDL_GL_SetSwapInterval(0);
	if (W_InitFile(YRVO_DATA_DIR "/bios.pk3", true, true) == INT16_MAX)
		BenchFail("bios.pk3");
	D_RegisterBuiltinSettings();
	LoadPalette("PLAYPAL");
	b.bare_context = SDL_GL_CreateContext(b.device.window);
	if (!b.bare_context)
		BenchFail("second context");
	SDL_GL_SetSwapInterval(0);
	b.gl = LoadGl();
	SDL_GL_MakeCurrent(b.device.window, b.device_context);
	return b;
}

// A game screen and a window of width x height, the screen filled with every index.
void UseSize(Bench &b, int32_t width, int32_t height)
{
	SDL_SetWindowSize(b.device.window, width, height);
	SCR_SetScreenSize(width, height);
	vid.realwidth = width;
	vid.realheight = height;
	for (int32_t i = 0; i < width * height; i++)
		screens[0][i] = static_cast<uint8_t>(i * 7 + i / width);
}

// The capture's read-back (Capture) or glReadPixels alone (ReadPixels) of the
// open base target, the frame around it untimed.
void ReadBack(benchmark::State &state, bool bare)
{
	Bench &b = Setup();
	const int32_t width = static_cast<int32_t>(state.range(0)), height = static_cast<int32_t>(state.range(1));
	UseSize(b, width, height);
	SDL_GL_MakeCurrent(b.device.window, b.device_context);
	rhi::Rhi &rhi = *b.device.rhi;
	const hwr2::capture_hooks_t installed = hwr2::capture_hooks;
	hwr2::capture_hooks = {
		[] { return true; },
		[] { return false; },
		[](uint32_t, uint32_t, const uint8_t *rgb) { benchmark::DoNotOptimize(rgb); },
		nullptr,
		nullptr,
		nullptr,
	};
	hwr2::ScreenshotPass capture;
	capture.width = static_cast<uint32_t>(width);
	capture.height = static_cast<uint32_t>(height);
	const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
	std::vector<uint8_t> pixels(stride * static_cast<std::size_t>(height));
	const rhi::Handle<rhi::Texture> target = rhi.create_texture(
		{rhi::PixelFormat::kRGBA8, static_cast<uint32_t>(width), static_cast<uint32_t>(height)});
	const rhi::Handle<rhi::RenderPass> pass = rhi.create_render_pass({false, rhi::AttachmentLoadOp::kClear});
	for (auto _ : state)
	{
		state.PauseTiming();
		const rhi::Rhi::Ctx ctx = rhi.begin_graphics();
		rhi.begin_render_pass(ctx, {pass, target, std::nullopt, {0.2f, 0.4f, 0.6f, 1.f}});
		b.gl.Finish();
		state.ResumeTiming();
		if (bare)
		{
			b.gl.ReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
			benchmark::DoNotOptimize(pixels.data());
		}
		else
			capture.capture(rhi, ctx);
		state.PauseTiming();
		rhi.end_render_pass(ctx);
		rhi.end_graphics(ctx);
		rhi.finish();
		state.ResumeTiming();
	}
	rhi.destroy_render_pass(pass);
	rhi.destroy_texture(target);
	hwr2::capture_hooks = installed;
}

void BM_Capture(benchmark::State &state)
{
	ReadBack(state, false);
}
BENCHMARK(BM_Capture)->Args({320, 200})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

void BM_ReadPixels(benchmark::State &state)
{
	ReadBack(state, true);
}
BENCHMARK(BM_ReadPixels)->Args({320, 200})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

void BM_Present(benchmark::State &state)
{
	Bench &b = Setup();
	UseSize(b, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
	SDL_GL_MakeCurrent(b.device.window, b.device_context);
	rhi::Rhi *rhi = b.device.rhi.get();
	if (!sys::main_graphics_context())
		hwr2::StartDisplayUpdate(rhi, kDevice);
	// The first frame at a size makes its textures (a frame stays open between runs).
	hwr2::DisplaySoftwareScreen(rhi, kDevice);
	hwr2::FinishDisplayUpdate(rhi, kDevice);
	for (auto _ : state)
	{
		hwr2::DisplaySoftwareScreen(rhi, kDevice);
		hwr2::FinishDisplayUpdate(rhi, kDevice);
		b.gl.Finish();
	}
}
BENCHMARK(BM_Present)->Args({320, 200})->Args({1920, 1080})->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2);

void BM_BarePresent(benchmark::State &state)
{
	Bench &b = Setup();
	const int32_t width = static_cast<int32_t>(state.range(0)), height = static_cast<int32_t>(state.range(1));
	UseSize(b, width, height);
	SDL_GL_MakeCurrent(b.device.window, b.bare_context);
	const GlCalls &gl = b.gl;
	GLuint texture = 0;
	gl.GenTextures(1, &texture);
	gl.BindTexture(GL_TEXTURE_2D, texture);
	gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	gl.TexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, width, height, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, nullptr);
	gl.Enable(GL_TEXTURE_2D);
	gl.Viewport(0, 0, width, height);
	std::vector<uint8_t> copy(static_cast<std::size_t>(width) * height);
	for (auto _ : state)
	{
		std::memcpy(copy.data(), screens[0], copy.size());
		gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_LUMINANCE, GL_UNSIGNED_BYTE, copy.data());
		gl.Begin(GL_QUADS);
		gl.TexCoord2f(0, 1);
		gl.Vertex2f(-1, -1);
		gl.TexCoord2f(1, 1);
		gl.Vertex2f(1, -1);
		gl.TexCoord2f(1, 0);
		gl.Vertex2f(1, 1);
		gl.TexCoord2f(0, 0);
		gl.Vertex2f(-1, 1);
		gl.End();
		SDL_GL_SwapWindow(b.device.window);
		gl.Finish();
	}
	SDL_GL_MakeCurrent(b.device.window, b.device_context);
}
BENCHMARK(BM_BarePresent)->Args({320, 200})->Args({1920, 1080})->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2);

} // namespace
