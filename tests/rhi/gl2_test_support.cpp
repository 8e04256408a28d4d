/*
 * Gives a test an SDL window with an OpenGL 2.1 context and an RHI device on top of it, plus
 * shortcuts for the steps of drawing and checking. SetUp fills window_, context_, rhi_ and ctx_,
 * and the drawing helpers work through the last two. Their order of use is to make textures and
 * buffers, begin a pass on a target, draw, then read the pixels back. TearDown takes the layers
 * down in the opposite order.
 */
#include "rhi/gl2_test_support.h"

#include <SDL.h>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"
#include "rhi/gl2/gl2_functions.h"
#include "screen/v_video.h"
#include "rhi/gl2/gl2_platform.h"

namespace yrvo::rhi::test
{

std::span<const std::byte> AsBytes(const Bytes &bytes)
{
	return std::as_bytes(std::span<const uint8_t>(bytes));
}

void PrintTo(const Rgba &c, std::ostream *os)
{
	*os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

void Gl2Device::SetUp()
{
	ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
	// SDL keeps these attributes from one window to the next and reads them when a window and its
	// context are made, so they are reset and set before SDL_CreateWindow.
	SDL_GL_ResetAttributes();
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
	SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
	window_ = SDL_CreateWindow("device test", 0, 0, 64, 48, SDL_WINDOW_OPENGL);
	ASSERT_NE(window_, nullptr) << SDL_GetError();
	context_ = SDL_GL_CreateContext(window_);
	ASSERT_NE(context_, nullptr) << SDL_GetError();
	SDL_GL_MakeCurrent(window_, context_);
	LoadShaders();
	rhi_ = std::make_unique<Gl2Rhi>(std::make_unique<WindowGl2Platform>(window_), SDL_GL_GetProcAddress);
	ctx_ = rhi_->begin_graphics();
}

void Gl2Device::LoadShaders()
{
	ASSERT_TRUE(LoadBaseArchive("shaders")) << log;
}

// Runs even when an assertion stopped SetUp half way, hence the null tests. The device goes first,
// so that any OpenGL call made while it is destroyed still finds a context.
void Gl2Device::TearDown()
{
	rhi_.reset();
	if (context_)
		SDL_GL_DeleteContext(context_);
	if (window_)
		SDL_DestroyWindow(window_);
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
	TestWorld::TearDown();
}

void Gl2Device::LoadTestPalette()
{
	AddArchive("palette.wad", fixtures::WadBuilder().Lump("PLAYPAL", fixtures::TestPalette()).Build());
	LoadPalette("PLAYPAL");
}

Rgba Gl2Device::PaletteColor(int index)
{
	return {pLocalPalette[index].red, pLocalPalette[index].green, pLocalPalette[index].blue, 255};
}

Handle<Texture> Gl2Device::MakeTexture(PixelFormat format, uint32_t w, uint32_t h, const Bytes &pixels,
	TextureFilterMode filter)
{
	const Handle<Texture> texture = rhi_->create_texture(
		{format, w, h, TextureWrapMode::kClamp, TextureWrapMode::kClamp, filter, filter});
	// Without pixels the texture is only created, which suits a render target; otherwise they must
	// cover all of w x h.
	if (!pixels.empty())
		rhi_->update_texture(ctx_, texture, {0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)}, format,
			AsBytes(pixels));
	return texture;
}

void Gl2Device::BeginPass(Handle<Texture> target, AttachmentLoadOp load, glm::vec4 clear)
{
	RenderPassDesc desc;
	desc.color_load_op = load;
	const Handle<RenderPass> pass = rhi_->create_render_pass(desc);
	rhi_->begin_render_pass(ctx_, {pass, target, std::nullopt, clear});
	const TextureDetails details = rhi_->get_texture_details(target);
	// The viewport spans the whole target, so clip space -1 to 1 reaches every pixel whatever the
	// size.
	rhi_->set_viewport(ctx_, {0, 0, static_cast<int32_t>(details.width), static_cast<int32_t>(details.height)});
}

std::vector<Rgba> Gl2Device::Read(const Rect &rect)
{
	std::vector<std::byte> bytes(static_cast<std::size_t>(rect.w * rect.h * 4));
	rhi_->read_pixels(ctx_, rect, PixelFormat::kRGBA8, bytes);
	std::vector<Rgba> pixels;
	// OpenGL hands back the bottom row first, so the rows are walked backwards. For a 2 x 2 rect
	// the byte offsets are taken in the order 8, 12, 0, 4.
	for (int y = rect.h - 1; y >= 0; y--)
		for (int x = 0; x < rect.w; x++)
		{
			const std::byte *p = &bytes[static_cast<std::size_t>((y * rect.w + x) * 4)];
			pixels.push_back({int(p[0]), int(p[1]), int(p[2]), int(p[3])});
		}
	return pixels;
}

// Four corners of five floats, 80 bytes in all, counter-clockwise from the bottom left. x0 and x1
// narrow the quad, not the texture: -1 and 0 squeeze the whole picture into the left half.
Handle<Buffer> Gl2Device::QuadVertices(float x0, float x1)
{
	// Texture row 0 at the top: v runs down while y runs up.
	const std::vector<float> vertices = {
		x0, -1, 0, 0, 1, //
		x1, -1, 0, 1, 1, //
		x1, 1, 0, 1, 0,  //
		x0, 1, 0, 0, 0,  //
	};
	const Handle<Buffer> buffer = rhi_->create_buffer(
		{static_cast<uint32_t>(vertices.size() * sizeof(float)), BufferType::kVertexBuffer, BufferUsage::kImmutable});
	rhi_->update_buffer(ctx_, buffer, 0, AsBytes(vertices));
	return buffer;
}

Handle<Buffer> Gl2Device::QuadIndices()
{
	const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3};
	const Handle<Buffer> buffer = rhi_->create_buffer({12, BufferType::kIndexBuffer, BufferUsage::kImmutable});
	rhi_->update_buffer(ctx_, buffer, 0, AsBytes(indices));
	return buffer;
}

PipelineDesc Gl2Device::UnshadedDesc() const
{
	PipelineDesc desc;
	desc.program = PipelineProgram::kUnshaded;
	// Stride and offsets follow QuadVertices: the position takes bytes 0 to 11, the texture
	// coordinate starts at 12, and a vertex ends at 20.
	desc.vertex_input.buffer_layouts = {{20}};
	desc.vertex_input.attr_layouts = {{VertexAttributeName::kPosition, 0, 0}, {VertexAttributeName::kTexCoord0, 0, 12}};
	// BindUnshaded fills these two groups in the same order, so a change here needs one there.
	desc.uniform_input.enabled_uniforms = {{UniformName::kProjection},
		{UniformName::kModelView, UniformName::kTexCoord0Transform}};
	desc.sampler_input.enabled_samplers = {SamplerName::kSampler0};
	return desc;
}

void Gl2Device::BindUnshaded(Handle<Pipeline> pipeline, Handle<Texture> texture, Handle<Buffer> vertices,
	Handle<Buffer> indices)
{
	const std::vector<UniformVariant> group0 = {glm::mat4(1.f)};
	const std::vector<UniformVariant> group1 = {glm::mat4(1.f), glm::mat3(1.f)};
	const VertexAttributeBufferBinding vertex_binding{0, vertices};
	const SamplerTextureBinding sampler{SamplerName::kSampler0, texture};
	const Handle<UniformSet> set0 = rhi_->create_uniform_set(ctx_, {group0});
	const Handle<UniformSet> set1 = rhi_->create_uniform_set(ctx_, {group1});
	const Handle<BindingSet> bindings = rhi_->create_binding_set(ctx_, pipeline, {{&vertex_binding, 1}, {&sampler, 1}});
	rhi_->bind_pipeline(ctx_, pipeline);
	rhi_->bind_uniform_set(ctx_, 0, set0);
	rhi_->bind_uniform_set(ctx_, 1, set1);
	rhi_->bind_binding_set(ctx_, bindings);
	rhi_->bind_index_buffer(ctx_, indices);
}

void Gl2Device::DrawUnshaded(Handle<Pipeline> pipeline, Handle<Texture> texture, Handle<Buffer> vertices,
	Handle<Buffer> indices, uint32_t first_index)
{
	BindUnshaded(pipeline, texture, vertices, indices);
	// Six indices are the whole of QuadIndices, so a first_index other than 0 needs a longer index
	// buffer.
	rhi_->draw_indexed(ctx_, 6, first_index);
}

int Gl2Device::LiveGlObjects()
{
	auto is_shader = reinterpret_cast<PFNGLISSHADERPROC>(SDL_GL_GetProcAddress("glIsShader"));
	auto is_program = reinterpret_cast<PFNGLISPROGRAMPROC>(SDL_GL_GetProcAddress("glIsProgram"));
	int live = 0;
	// Shaders and programs share one set of names, so a name counts once at most. Names from 256
	// up are not looked at.
	for (GLuint name = 1; name < 256; name++)
		live += (is_shader(name) ? 1 : 0) + (is_program(name) ? 1 : 0);
	return live;
}

} // namespace yrvo::rhi::test
