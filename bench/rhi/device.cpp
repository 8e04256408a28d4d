// The OpenGL 2 device against the same OpenGL calls made directly, on a real
// context (run under Xvfb with Mesa's llvmpipe): a frame of 10,000 quads, each
// with a pipeline bind, its uniform sets and binding set and an indexed draw;
// and a 1920 × 1080 one-channel texture upload.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "bench_gl_device.h"
#include "resources/w_wad.h"
#include "rhi/gl2/gl2_functions.h"
#include "rhi/gl2/gl2_rhi.h"
#include "rhi/gl2/gl2_platform.h"

namespace
{

using namespace yrvo::rhi;

constexpr int kQuads = 10000;
constexpr int kUploadW = 1920, kUploadH = 1080;

// One window, context, device and the resources both sides draw with.
struct Bench
{
	SDL_Window *window = nullptr;
	std::unique_ptr<Gl2Rhi> rhi;
	// The direct side's own table of entry points, filled in Setup.
	Gl2Functions gl;
	decltype(&::glFinish) glFinish = nullptr; // the device never waits
	// These handles are made by the device and mean nothing to plain OpenGL. The GLuint names
	// further down are the direct side's counterparts.
	Handle<Pipeline> pipeline;
	Handle<Texture> texture, target, upload;
	Handle<Buffer> vertices, indices;
	Handle<RenderPass> pass;
	GLuint program = 0, gl_texture = 0, gl_vertices = 0, gl_indices = 0, gl_upload = 0;
	// -1 is what OpenGL returns for a name the linked program lacks.
	GLint projection = -1, modelview = -1, transform = -1, sampler = -1, position = -1, texcoord = -1;
	// One byte per pixel, 2,073,600 in all, uploaded by both upload benchmarks.
	std::vector<uint8_t> pixels = std::vector<uint8_t>(kUploadW * kUploadH, 0x5A);
};

// Created by the first Setup call and shared by all four benchmarks. Being a plain pointer, it has
// no destructor run at exit.
Bench *g_bench = nullptr;

PipelineDesc UnshadedDesc()
{
	PipelineDesc desc;
	desc.program = PipelineProgram::kUnshaded;
	// A vertex is 20 bytes: three position floats at offset 0, then two texture coordinate floats
	// at offset 12. The direct side passes the same stride and offsets to glVertexAttribPointer.
	desc.vertex_input.buffer_layouts = {{20}};
	desc.vertex_input.attr_layouts = {{VertexAttributeName::kPosition, 0, 0}, {VertexAttributeName::kTexCoord0, 0, 12}};
	// The grouping sets the indices used when binding: set 0 holds the projection, set 1 the model
	// view and texture transform. BM_DeviceQuads must fill its groups in the same order.
	desc.uniform_input.enabled_uniforms = {{UniformName::kProjection},
		{UniformName::kModelView, UniformName::kTexCoord0Transform}};
	desc.sampler_input.enabled_samplers = {SamplerName::kSampler0};
	return desc;
}

// Gives a view, not a copy, so the vector has to outlive its use.
template <class T>
std::span<const std::byte> Bytes(const std::vector<T> &items)
{
	return std::as_bytes(std::span<const T>(items));
}

Bench &Setup()
{
	// Later calls return here, so the window, context and objects are made only once.
	if (g_bench)
		return *g_bench;
	g_bench = new Bench;
	Bench &b = *g_bench;
	BenchDevice device = OpenBenchDevice(YRVO_DATA_DIR "/shaders.pk3");
	b.window = device.window;
	b.rhi = std::move(device.rhi);
// Expanded for each function in the list, this looks it up by its own name and casts it to the
// type of its field. It comes after the device is opened, because the lookup needs an OpenGL
// context.
#define YRVO_BENCH_LOAD(name) b.gl.name = reinterpret_cast<decltype(b.gl.name)>(SDL_GL_GetProcAddress(#name));
	YRVO_GL2_FUNCTIONS(YRVO_BENCH_LOAD)
#undef YRVO_BENCH_LOAD
	b.glFinish = reinterpret_cast<decltype(b.glFinish)>(SDL_GL_GetProcAddress("glFinish"));

	// The resources and buffer contents below are made between this and end_graphics.
	const auto ctx = b.rhi->begin_graphics();
	b.pipeline = b.rhi->create_pipeline(UnshadedDesc());
	b.texture = b.rhi->create_texture({PixelFormat::kRGBA8, 1, 1});
	b.target = b.rhi->create_texture({PixelFormat::kRGBA8, 64, 64});
	b.upload = b.rhi->create_texture({PixelFormat::kR8, kUploadW, kUploadH});
	// Each corner is x, y, z, u, v. Four corners of five floats take 4 * 5 * 4 = 80 bytes, the
	// size given to both vertex buffers. With identity matrices the range -1 to 1 covers the whole
	// target.
	const std::vector<float> quad = {-1, -1, 0, 0, 1, 1, -1, 0, 1, 1, 1, 1, 0, 1, 0, -1, 1, 0, 0, 0};
	// Two triangles sharing the diagonal from corner 0 to corner 2. Six 16-bit indices take 12
	// bytes.
	const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3};
	b.vertices = b.rhi->create_buffer({80, BufferType::kVertexBuffer});
	b.indices = b.rhi->create_buffer({12, BufferType::kIndexBuffer});
	b.rhi->update_buffer(ctx, b.vertices, 0, Bytes(quad));
	b.rhi->update_buffer(ctx, b.indices, 0, Bytes(indices));
	RenderPassDesc pass;
	pass.color_load_op = AttachmentLoadOp::kClear;
	b.pass = b.rhi->create_render_pass(pass);

	// The direct side: its own program from the same texts, its own objects.
	const auto [vertex_sources, fragment_sources] = WindowGl2Platform(b.window).find_shader_sources(
		PipelineProgram::kUnshaded);
	const auto compile = [&](GLenum stage, const std::vector<std::string> &sources, const char *defines) {
		// The version line must come before everything else in a shader, and the defines before
		// the sources that test them. The pointers borrow from the source strings, which is enough
		// because glShaderSource copies the text.
		std::vector<const char *> texts = {"#version 120\n", defines};
		for (const std::string &s : sources)
			texts.push_back(s.c_str());
		const GLuint shader = b.gl.glCreateShader(stage);
		b.gl.glShaderSource(shader, static_cast<GLsizei>(texts.size()), texts.data(), nullptr);
		b.gl.glCompileShader(shader);
		return shader;
	};
	b.program = b.gl.glCreateProgram();
	b.gl.glAttachShader(b.program, compile(GL_VERTEX_SHADER, vertex_sources, "#define ENABLE_VA_TEXCOORD0\n"));
	b.gl.glAttachShader(b.program, compile(GL_FRAGMENT_SHADER, fragment_sources, ""));
	b.gl.glLinkProgram(b.program);
	// Locations are settled by linking, so they are asked for only after it.
	b.projection = b.gl.glGetUniformLocation(b.program, "u_projection");
	b.modelview = b.gl.glGetUniformLocation(b.program, "u_modelview");
	b.transform = b.gl.glGetUniformLocation(b.program, "u_texcoord0_transform");
	b.sampler = b.gl.glGetUniformLocation(b.program, "s_sampler0");
	b.position = b.gl.glGetAttribLocation(b.program, "a_position");
	b.texcoord = b.gl.glGetAttribLocation(b.program, "a_texcoord0");
	// Textures complete as the device makes them: no mipmaps wanted.
	b.gl.glGenTextures(1, &b.gl_texture);
	b.gl.glBindTexture(GL_TEXTURE_2D, b.gl_texture);
	b.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	b.gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
	b.gl.glGenTextures(1, &b.gl_upload);
	b.gl.glBindTexture(GL_TEXTURE_2D, b.gl_upload);
	b.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	// A null pointer reserves storage without reading pixels. The one-channel data arrives later
	// through glTexSubImage2D.
	b.gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8, kUploadW, kUploadH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
	b.gl.glGenBuffers(1, &b.gl_vertices);
	b.gl.glBindBuffer(GL_ARRAY_BUFFER, b.gl_vertices);
	b.gl.glBufferData(GL_ARRAY_BUFFER, 80, quad.data(), GL_STATIC_DRAW);
	b.gl.glGenBuffers(1, &b.gl_indices);
	b.gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.gl_indices);
	b.gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, 12, indices.data(), GL_STATIC_DRAW);
	// Ends the set-up work, so that each benchmark can begin a graphics context of its own.
	b.rhi->end_graphics(ctx);
	b.rhi->finish();
	return b;
}

const glm::mat4 kIdentity4(1.f);
const glm::mat3 kIdentity3(1.f);

void BM_DeviceQuads(benchmark::State &state)
{
	Bench &b = Setup();
	// The values are prepared once; what the loop times is making sets from them and binding
	// those.
	const std::vector<UniformVariant> group0 = {kIdentity4};
	const std::vector<UniformVariant> group1 = {kIdentity4, kIdentity3};
	const VertexAttributeBufferBinding vertex_binding{0, b.vertices};
	const SamplerTextureBinding sampler{SamplerName::kSampler0, b.texture};
	for (auto _ : state)
	{
		const auto ctx = b.rhi->begin_graphics();
		// Draws into the 64 x 64 target with no depth attachment, cleared to opaque black.
		b.rhi->begin_render_pass(ctx, {b.pass, b.target, std::nullopt, {0, 0, 0, 1}});
		b.rhi->set_viewport(ctx, {0, 0, 64, 64});
		for (int i = 0; i < kQuads; i++)
		{
			// The same pipeline is bound again for every quad, since the cost per quad is what is
			// being measured.
			b.rhi->bind_pipeline(ctx, b.pipeline);
			// Sets are made anew for each quad: 20,000 uniform sets and 10,000 binding sets a
			// frame.
			b.rhi->bind_uniform_set(ctx, 0, b.rhi->create_uniform_set(ctx, {group0}));
			b.rhi->bind_uniform_set(ctx, 1, b.rhi->create_uniform_set(ctx, {group1}));
			b.rhi->bind_binding_set(ctx,
				b.rhi->create_binding_set(ctx, b.pipeline, {{&vertex_binding, 1}, {&sampler, 1}}));
			b.rhi->bind_index_buffer(ctx, b.indices);
			b.rhi->draw_indexed(ctx, 6, 0);
		}
		b.rhi->end_render_pass(ctx);
		b.rhi->end_graphics(ctx);
		// Waits for the drawing itself, so the time covers the rendered frame and not just the
		// queuing of its commands. The direct side waits in the same way.
		b.glFinish();
		b.rhi->finish();
	}
}
BENCHMARK(BM_DeviceQuads)->Unit(benchmark::kMillisecond);

// The calls the device makes for the same frame, made directly.
void BM_DirectQuads(benchmark::State &state)
{
	Bench &b = Setup();
	const Gl2Functions &gl = b.gl;
	GLuint target = 0;
	// The target is made once, outside the loop, while the framebuffer around it is made and
	// deleted in every frame.
	gl.glGenTextures(1, &target);
	gl.glBindTexture(GL_TEXTURE_2D, target);
	gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
	for (auto _ : state)
	{
		GLuint framebuffer = 0;
		gl.glGenFramebuffers(1, &framebuffer);
		gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
		gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
		// glClear respects the scissor box, so the test has to be off for the whole target to be
		// cleared.
		gl.glDisable(GL_SCISSOR_TEST);
		gl.glClearColor(0, 0, 0, 1);
		gl.glClear(GL_COLOR_BUFFER_BIT);
		gl.glViewport(0, 0, 64, 64);
		for (int i = 0; i < kQuads; i++)
		{
			// From here to the front face setting is the direct form of a pipeline bind, repeated
			// in full for each quad although nothing changes.
			gl.glUseProgram(b.program);
			gl.glDisable(GL_SCISSOR_TEST);
			gl.glDisable(GL_DEPTH_TEST);
			gl.glDisable(GL_STENCIL_TEST);
			gl.glStencilMask(0);
			gl.glDisable(GL_BLEND);
			gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
			gl.glDisable(GL_CULL_FACE);
			gl.glFrontFace(GL_CCW);
			gl.glUniformMatrix4fv(b.projection, 1, GL_FALSE, glm::value_ptr(kIdentity4));
			gl.glUniformMatrix4fv(b.modelview, 1, GL_FALSE, glm::value_ptr(kIdentity4));
			gl.glUniformMatrix3fv(b.transform, 1, GL_FALSE, glm::value_ptr(kIdentity3));
			// Turns off eight attribute slots, then enables just the two this program reads.
			for (GLuint location = 0; location < 8; location++)
				gl.glDisableVertexAttribArray(location);
			// glVertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER at that
			// moment, so the bind must precede it. The pointer argument is then a byte offset: 0
			// for the position, 12 for the texture coordinates.
			gl.glBindBuffer(GL_ARRAY_BUFFER, b.gl_vertices);
			gl.glEnableVertexAttribArray(b.position);
			gl.glVertexAttribPointer(b.position, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
			gl.glBindBuffer(GL_ARRAY_BUFFER, b.gl_vertices);
			gl.glEnableVertexAttribArray(b.texcoord);
			gl.glVertexAttribPointer(b.texcoord, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void *>(12));
			gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
			gl.glActiveTexture(GL_TEXTURE0);
			gl.glBindTexture(GL_TEXTURE_2D, b.gl_texture);
			// The sampler takes the number of a texture unit, not a texture name; 0 matches
			// GL_TEXTURE0 above.
			gl.glUniform1i(b.sampler, 0);
			// With an index buffer bound, the null pointer in the draw call means offset 0 within
			// it.
			gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.gl_indices);
			gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
		}
		gl.glFlush();
		b.glFinish();
		gl.glDeleteFramebuffers(1, &framebuffer);
	}
	gl.glDeleteTextures(1, &target);
}
BENCHMARK(BM_DirectQuads)->Unit(benchmark::kMillisecond);

void BM_DeviceUpload(benchmark::State &state)
{
	Bench &b = Setup();
	const auto data = std::as_bytes(std::span<const uint8_t>(b.pixels));
	// One graphics context serves all the uploads, so beginning it is not timed.
	const auto ctx = b.rhi->begin_graphics();
	for (auto _ : state)
	{
		b.rhi->update_texture(ctx, b.upload, {0, 0, kUploadW, kUploadH}, PixelFormat::kR8, data);
		// Without this wait the loop could time only the handing over of the pixels.
		b.glFinish();
	}
}
BENCHMARK(BM_DeviceUpload)->Unit(benchmark::kMillisecond);

void BM_DirectUpload(benchmark::State &state)
{
	Bench &b = Setup();
	for (auto _ : state)
	{
		b.gl.glActiveTexture(GL_TEXTURE0);
		b.gl.glBindTexture(GL_TEXTURE_2D, b.gl_upload);
		// The texture's storage is reused, and only its contents are replaced. A row of 1920
		// one-byte pixels is a multiple of 8, so no unpack alignment adds padding between rows.
		b.gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kUploadW, kUploadH, GL_LUMINANCE, GL_UNSIGNED_BYTE,
			b.pixels.data());
		b.glFinish();
	}
}
BENCHMARK(BM_DirectUpload)->Unit(benchmark::kMillisecond);

} // namespace
