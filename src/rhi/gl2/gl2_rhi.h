// The render-hardware interface on OpenGL 2.1 with GLSL 1.20.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "rhi/rhi.h"

namespace yrvo::rhi
{

// Declared only, which keeps the OpenGL headers out of every file that includes this one.
struct Gl2Functions;
class ShaderLoadContext;

// The window-system services the device needs.
class Gl2Platform : public Platform
{
public:
	// Vertex then fragment source texts of a program; throws when its lists
	// or sources can't be found.
	virtual std::pair<std::vector<std::string>, std::vector<std::string>> find_shader_sources(
		PipelineProgram program) = 0;
	// (0, 0, drawable width, drawable height) of the window.
	virtual Rect get_default_framebuffer_dimensions() = 0;
};

// Values by one of the shader vocabulary's names: a table the name indexes.
template <class Name, std::size_t N>
class Gl2NameTable
{
public:
	// For writing, since it returns a reference; const readers use at(), which returns a copy and
	// goes through the same index check.
	int32_t &operator[](Name name) { return values_[index(name)]; }
	int32_t at(Name name) const { return values_[index(name)]; }

private:
	static std::size_t index(Name name)
	{
		// Valid names run from 0 to N - 1. A negative value becomes huge in the cast and fails
		// here as well.
		YRVO_ASSERT(static_cast<std::size_t>(name) < N);
		return static_cast<std::size_t>(name);
	}
	// Entries start at 0, which is also a valid OpenGL location. An input that was never located
	// can't be told from one at location 0, so the pipeline's description has to say which entries
	// count.
	std::array<int32_t, N> values_{};
};

// The description is kept beside the OpenGL name so that size and format can be answered without
// asking OpenGL.
struct Gl2Texture
{
	uint32_t texture = 0;
	TextureDesc desc;
};

// The type in desc selects the bind target on every update, so it must stay as it was at creation.
struct Gl2Buffer
{
	uint32_t buffer = 0;
	BufferDesc desc;
};

struct Gl2Renderbuffer
{
	uint32_t renderbuffer = 0;
	RenderbufferDesc desc;
};

struct Gl2RenderPass
{
	RenderPassDesc desc;
};

// Holds the names of three OpenGL objects but does not free them: copying the struct copies
// numbers only, and destroy_pipeline must be called to release them. The locations belong to this
// one linked program and mean nothing for another.
struct Gl2Pipeline
{
	uint32_t vertex_shader = 0;
	uint32_t fragment_shader = 0;
	uint32_t program = 0;
	Gl2NameTable<VertexAttributeName, kVertexAttributeNameCount> attrib_locations;
	Gl2NameTable<UniformName, kUniformNameCount> uniform_locations;
	Gl2NameTable<SamplerName, kSamplerNameCount> sampler_locations;
	PipelineDesc desc;
};

// A copy of the values in the order given at creation; no OpenGL object stands behind it.
struct Gl2UniformSet
{
	std::vector<UniformVariant> uniforms;
};

// Vertex buffers are kept as the bindings passed in, while textures are already resolved to OpenGL
// names. A set therefore relies on its textures not being destroyed while it is in use.
struct Gl2BindingSet
{
	std::vector<VertexAttributeBufferBinding> vertex_buffers;
	// GL texture names by sampler, taken when the set was made.
	StaticVec<std::pair<SamplerName, uint32_t>, 4> textures;
};

// Type and location of one active attribute or uniform of a linked program.
struct Gl2ActiveUniform
{
	// Holds a GLenum such as GL_FLOAT_VEC3, written as a plain integer because this header doesn't
	// include the OpenGL ones.
	uint32_t type = 0;
	int32_t location = 0;
};

// Identifies a framebuffer by its attachments. An empty depth_stencil means colour only, and such
// a key never equals one with a renderbuffer, even for the same texture.
struct Gl2FramebufferKey
{
	Handle<Texture> color;
	std::optional<Handle<Renderbuffer>> depth_stencil;
	bool operator==(const Gl2FramebufferKey &) const = default;
};

// Covers the same two members that the key's equality compares, so equal keys hash alike, as the
// map requires.
struct Gl2FramebufferKeyHash
{
	std::size_t operator()(const Gl2FramebufferKey &key) const;
};

// Callers hold handles, and the slabs map these to records with the OpenGL names. Creating makes
// the OpenGL object first and then stores its record; destroying removes the record and then
// deletes the object. Apart from the constructor, methods that reach OpenGL need the context the
// entry points were loaded for to be current.
class Gl2Rhi final : public Rhi
{
public:
	using LoadFunc = void *(*)(const char *name);

	// Loads every entry point through load; throws naming the first one it
	// can't find. Issues no OpenGL call.
	Gl2Rhi(std::unique_ptr<Gl2Platform> platform, LoadFunc load);
	~Gl2Rhi() override;

	Handle<RenderPass> create_render_pass(const RenderPassDesc &desc) override;
	void destroy_render_pass(Handle<RenderPass> handle) override;
	Handle<Pipeline> create_pipeline(const PipelineDesc &desc) override;
	void destroy_pipeline(Handle<Pipeline> handle) override;

	Handle<Texture> create_texture(const TextureDesc &desc) override;
	void destroy_texture(Handle<Texture> handle) override;
	Handle<Buffer> create_buffer(const BufferDesc &desc) override;
	void destroy_buffer(Handle<Buffer> handle) override;
	Handle<Renderbuffer> create_renderbuffer(const RenderbufferDesc &desc) override;
	void destroy_renderbuffer(Handle<Renderbuffer> handle) override;

	TextureDetails get_texture_details(Handle<Texture> texture) override;
	Rect get_renderbuffer_size(Handle<Renderbuffer> renderbuffer) override;
	uint32_t get_buffer_size(Handle<Buffer> buffer) override;

	void update_buffer(Ctx ctx, Handle<Buffer> buffer, uint32_t offset, std::span<const std::byte> data) override;
	void update_texture(Ctx ctx, Handle<Texture> texture, Rect region, PixelFormat data_format,
		std::span<const std::byte> data) override;
	void update_texture_settings(Ctx ctx, Handle<Texture> texture, TextureWrapMode u_wrap, TextureWrapMode v_wrap,
		TextureFilterMode min, TextureFilterMode mag) override;
	Handle<UniformSet> create_uniform_set(Ctx ctx, const CreateUniformSetInfo &info) override;
	Handle<BindingSet> create_binding_set(Ctx ctx, Handle<Pipeline> pipeline,
		const CreateBindingSetInfo &info) override;

	Ctx begin_graphics() override;
	void end_graphics(Ctx ctx) override;

	void begin_default_render_pass(Ctx ctx, bool clear) override;
	void begin_render_pass(Ctx ctx, const RenderPassBeginInfo &info) override;
	void end_render_pass(Ctx ctx) override;
	void bind_pipeline(Ctx ctx, Handle<Pipeline> pipeline) override;
	void bind_uniform_set(Ctx ctx, uint32_t group, Handle<UniformSet> set) override;
	void bind_binding_set(Ctx ctx, Handle<BindingSet> set) override;
	void bind_index_buffer(Ctx ctx, Handle<Buffer> buffer) override;
	void set_scissor(Ctx ctx, const Rect &rect) override;
	void set_viewport(Ctx ctx, const Rect &rect) override;
	void draw(Ctx ctx, uint32_t vertex_count, uint32_t first_vertex) override;
	void draw_indexed(Ctx ctx, uint32_t index_count, uint32_t first_index) override;
	void read_pixels(Ctx ctx, const Rect &rect, PixelFormat format, std::span<std::byte> out) override;
	void copy_framebuffer_to_texture(Ctx ctx, Handle<Texture> texture, const Rect &dst, const Rect &src) override;
	void set_stencil_reference(Ctx ctx, CullMode face, uint8_t reference) override;
	void set_stencil_compare_mask(Ctx ctx, CullMode face, uint8_t mask) override;
	void set_stencil_write_mask(Ctx ctx, CullMode face, uint8_t mask) override;

	void present() override;
	void finish() override;

	// The framebuffer objects made this frame (one per colour texture and
	// renderbuffer pair).
	std::size_t framebuffer_count() const { return framebuffers_.size(); }

private:
	// Carries no data: the window's framebuffer needs no attachments, so being this alternative of
	// the variant says enough.
	struct DefaultRenderPassState
	{
	};
	using RenderPassState = std::variant<DefaultRenderPassState, RenderPassBeginInfo>;

	// OpenGL sets the compare function, reference and compare mask in one call, so changing one of
	// them means sending the others again from here. Front and back faces are kept apart. The 0xFF
	// masks let all eight stencil bits be compared and written.
	struct StencilState
	{
		uint8_t front_reference = 0;
		uint8_t front_compare_mask = 0xFF;
		uint8_t front_write_mask = 0xFF;
		uint8_t back_reference = 0;
		uint8_t back_compare_mask = 0xFF;
		uint8_t back_write_mask = 0xFF;
	};

	uint32_t compile_shader(uint32_t stage, const ShaderLoadContext &text, uint32_t earlier);
	void check_active_inputs(const Gl2Pipeline &pipeline, const PipelineDesc &desc,
		std::unordered_map<std::string, Gl2ActiveUniform> &attributes,
		std::unordered_map<std::string, Gl2ActiveUniform> &uniforms);
	// Writes only the three location tables of pipeline, whose program must already be linked; on
	// a throw the caller still has to free the OpenGL objects.
	void locate_inputs(Gl2Pipeline &pipeline, const PipelineDesc &desc);
	void set_read_buffer();
	void apply_stencil_func(CullMode face);

	std::unique_ptr<Gl2Platform> platform_;
	// Filled once by the constructor; after that no pointer in it is null, so calls through it go
	// untested.
	std::unique_ptr<Gl2Functions> gl_;

	Slab<Gl2RenderPass> render_passes_;
	Slab<Gl2Texture> textures_;
	Slab<Gl2Buffer> buffers_;
	Slab<Gl2Renderbuffer> renderbuffers_;
	Slab<Gl2Pipeline> pipelines_;
	Slab<Gl2UniformSet> uniform_sets_;
	Slab<Gl2BindingSet> binding_sets_;

	// Maps each pair of attachments to the OpenGL name of its framebuffer; 16 is the least number
	// of buckets to start with.
	std::unordered_map<Gl2FramebufferKey, uint32_t, Gl2FramebufferKeyHash> framebuffers_{16};

	// Empty when no pass is current; otherwise the variant tells the window's pass from one with
	// its own attachments.
	std::optional<RenderPassState> current_render_pass_;
	// Read-back reads the pass begun last, even after it ended.
	bool last_pass_default_ = true;
	std::optional<Handle<Pipeline>> current_pipeline_;
	PrimitiveType current_primitive_type_ = PrimitiveType::kPoints;
	uint32_t graphics_context_generation_ = 1;
	StencilState stencil_;
};

} // namespace yrvo::rhi
