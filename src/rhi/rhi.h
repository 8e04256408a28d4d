// The render-hardware interface through which the presenter draws: typed
// handles, plain descriptions and the operations of a frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include <glm/mat2x2.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "core/m_assert.h"
#include "core/static_vec.h"

namespace yrvo::rhi
{

// Resource kinds: tags of the handles.
struct RenderPass;
struct Pipeline;
struct Texture;
struct Buffer;
struct Renderbuffer;
struct UniformSet;
struct BindingSet;
struct GraphicsContext;

// A typed reference to an object owned by an Rhi: the slot index and the
// generation it was stored under. Generation 0 is the null handle.
template <class T>
struct Handle
{
	uint32_t id = 0;
	uint32_t generation = 0;

	explicit operator bool() const { return generation != 0; }
	bool operator==(const Handle &) const = default;
};

// The generation after g: wraps from the largest value to 1, never 0.
constexpr uint32_t next_generation(uint32_t g)
{
	return g == UINT32_MAX ? 1 : g + 1;
}

// Storage of one kind of resource: slots reused last-freed first, each
// stamped with the generation current when it was filled. The generation
// advances on removals and clears only.
template <class T>
class Slab
{
public:
	Slab() = default;
	// A slab whose generation starts elsewhere than 1 (wrap tests).
	explicit Slab(uint32_t generation) : generation_(generation == 0 ? 1 : generation) {}

	template <class Kind>
	Handle<Kind> insert(T item)
	{
		uint32_t index;
		if (!free_.empty())
		{
			index = free_.back();
			free_.pop_back();
		}
		else
		{
			index = static_cast<uint32_t>(slots_.size());
			slots_.emplace_back();
		}
		slots_[index].item = std::move(item);
		slots_[index].generation = generation_;
		return {index, generation_};
	}

	// The item of a live handle moved out, or an empty item when the handle
	// is null, stale or already removed.
	template <class Kind>
	T remove(Handle<Kind> handle)
	{
		if (!holds(handle))
			return T{};
		Slot &slot = slots_[handle.id];
		T item = std::move(*slot.item);
		slot.item.reset();
		free_.push_back(handle.id);
		generation_ = next_generation(generation_);
		return item;
	}

	// The item of a live handle. Checked in Debug and sanitizer builds only:
	// every caller passes a handle it got from this slab.
	template <class Kind>
	T &operator[](Handle<Kind> handle)
	{
		YRVO_ASSERT(is_valid(handle));
		return *slots_[handle.id].item;
	}

	template <class Kind>
	bool is_valid(Handle<Kind> handle) const
	{
		return handle.id < slots_.size() && slots_[handle.id].item && slots_[handle.id].generation == handle.generation;
	}

	// Destroys every item; all handles become stale.
	void clear()
	{
		slots_.clear();
		free_.clear();
		generation_ = next_generation(generation_);
	}

	uint32_t generation() const { return generation_; }

private:
	struct Slot
	{
		std::optional<T> item;
		uint32_t generation = 0;
	};

	// A removal needs the slot's item and a handle not older than it. Debug
	// and sanitizer builds ask for the very generation, so a stale handle
	// whose generation wrapped past the slot's releases nothing.
	template <class Kind>
	bool holds(Handle<Kind> handle) const
	{
		if (handle.id >= slots_.size() || !slots_[handle.id].item)
			return false;
		if constexpr (yrvo_assertions)
			return handle.generation == slots_[handle.id].generation;
		return handle.generation >= slots_[handle.id].generation;
	}

	std::vector<Slot> slots_;
	std::vector<uint32_t> free_;
	uint32_t generation_ = 1;
};

struct Rect
{
	int32_t x = 0;
	int32_t y = 0;
	int32_t w = 0;
	int32_t h = 0;
	bool operator==(const Rect &) const = default;
};

enum class PixelFormat : uint32_t
{
	kR8,
	kRG8,
	kRGB8,
	kRGBA8,
};

enum class TextureWrapMode : uint32_t
{
	kRepeat,
	kMirroredRepeat,
	kClamp,
};

enum class TextureFilterMode : uint32_t
{
	kNearest,
	kLinear,
};

enum class BufferType : uint32_t
{
	kVertexBuffer,
	kIndexBuffer,
};

enum class BufferUsage : uint32_t
{
	kImmutable,
	kDynamic,
};

enum class PrimitiveType : uint32_t
{
	kPoints,
	kLines,
	kLineStrip,
	kTriangles,
	kTriangleStrip,
	kTriangleFan,
};

// Also names a face for the stencil setters (kFront, kBack).
enum class CullMode : uint32_t
{
	kNone,
	kFront,
	kBack,
};

enum class FaceWinding : uint32_t
{
	kCounterClockwise,
	kClockwise,
};

enum class CompareFunc : uint32_t
{
	kNever,
	kLess,
	kEqual,
	kLessEqual,
	kGreater,
	kNotEqual,
	kGreaterEqual,
	kAlways,
};

enum class BlendFactor : uint32_t
{
	kZero,
	kOne,
	kSource,
	kOneMinusSource,
	kSourceAlpha,
	kOneMinusSourceAlpha,
	kDest,
	kOneMinusDest,
	kDestAlpha,
	kOneMinusDestAlpha,
	kConstant,
	kOneMinusConstant,
	kConstantAlpha,
	kOneMinusConstantAlpha,
	kSourceAlphaSaturated,
};

enum class BlendFunction : uint32_t
{
	kAdd,
	kSubtract,
	kReverseSubtract,
};

enum class AttachmentLoadOp : uint32_t
{
	kLoad,
	kClear,
	kDontCare,
};

enum class AttachmentStoreOp : uint32_t
{
	kStore,
	kDontCare,
};

enum class VertexAttributeFormat : uint32_t
{
	kFloat,
	kFloat2,
	kFloat3,
	kFloat4,
};

// The shader vocabulary: each name has a symbol in the shaders and a define
// that enables it when it is optional.
enum class VertexAttributeName : uint32_t
{
	kPosition,
	kNormal,
	kTexCoord0,
	kTexCoord1,
	kColor,
};

enum class UniformName : uint32_t
{
	kTime,
	kModelView,
	kProjection,
	kTexCoord0Transform,
	kTexCoord0Min,
	kTexCoord0Max,
	kTexCoord1Transform,
	kTexCoord1Min,
	kTexCoord1Max,
	kSampler0IsIndexedAlpha,
	kSampler1IsIndexedAlpha,
	kSampler2IsIndexedAlpha,
	kSampler3IsIndexedAlpha,
	kSampler0Size,
	kSampler1Size,
	kSampler2Size,
	kSampler3Size,
	kWipeColorizeMode,
	kWipeEncoreSwizzle,
	kPostimgWater,
	kPostimgHeat,
};

enum class SamplerName : uint32_t
{
	kSampler0,
	kSampler1,
	kSampler2,
	kSampler3,
};

inline constexpr std::size_t kVertexAttributeNameCount = 5;
inline constexpr std::size_t kUniformNameCount = 21;
inline constexpr std::size_t kSamplerNameCount = 4;

const char *vertex_attribute_symbol(VertexAttributeName name);
const char *vertex_attribute_define(VertexAttributeName name);
// Components of the attribute's vector: 3, 3, 2, 2, 4.
uint32_t vertex_attribute_components(VertexAttributeName name);
const char *uniform_symbol(UniformName name);
const char *uniform_define(UniformName name);
const char *sampler_symbol(SamplerName name);
const char *sampler_define(SamplerName name);
// Texture unit 0 to 3.
uint32_t sampler_unit(SamplerName name);

// The seven built-in shader programs.
enum class PipelineProgram : uint32_t
{
	kUnshaded,
	kUnshadedPaletted,
	kPostprocessWipe,
	kPostimg,
	kSharpBilinear,
	kCrt,
	kCrtSharp,
};

inline constexpr std::size_t kPipelineProgramCount = 7;

// The name that selects the program's source lists in the shaders archive.
const char *program_name(PipelineProgram program);

struct ProgramVertexInput
{
	VertexAttributeName name = VertexAttributeName::kPosition;
	VertexAttributeFormat type = VertexAttributeFormat::kFloat;
	bool required = false;
};

struct ProgramUniformInput
{
	UniformName name = UniformName::kTime;
	bool required = false;
};

struct ProgramSamplerInput
{
	SamplerName name = SamplerName::kSampler0;
	bool required = false;
};

// What a program's shaders declare; optional inputs only under their define.
struct ProgramRequirements
{
	StaticVec<ProgramVertexInput, 8> vertex_input;
	StaticVec<StaticVec<ProgramUniformInput, 16>, 4> uniforms;
	StaticVec<ProgramSamplerInput, 4> samplers;
};

extern const ProgramRequirements kProgramRequirementsUnshaded;
extern const ProgramRequirements kProgramRequirementsUnshadedPaletted;
extern const ProgramRequirements kProgramRequirementsPostprocessWipe;
extern const ProgramRequirements kProgramRequirementsPostimg;
extern const ProgramRequirements kProgramRequirementsSharpBilinear;
extern const ProgramRequirements kProgramRequirementsCrt;
extern const ProgramRequirements kProgramRequirementsCrtSharp;

// The requirement table of one of the seven programs; any other value ends
// the process.
const ProgramRequirements &program_requirements_for_program(PipelineProgram program);

struct TextureDesc
{
	PixelFormat format = PixelFormat::kRGBA8;
	uint32_t width = 0;
	uint32_t height = 0;
	TextureWrapMode u_wrap = TextureWrapMode::kClamp;
	TextureWrapMode v_wrap = TextureWrapMode::kClamp;
	TextureFilterMode min = TextureFilterMode::kNearest;
	TextureFilterMode mag = TextureFilterMode::kNearest;
};

struct BufferDesc
{
	uint32_t size = 0;
	BufferType type = BufferType::kVertexBuffer;
	BufferUsage usage = BufferUsage::kImmutable;
};

// Always 24-bit depth with 8-bit stencil.
struct RenderbufferDesc
{
	uint32_t width = 0;
	uint32_t height = 0;
};

// The depth and stencil operations count only with use_depth_stencil.
struct RenderPassDesc
{
	bool use_depth_stencil = false;
	AttachmentLoadOp color_load_op = AttachmentLoadOp::kLoad;
	AttachmentStoreOp color_store_op = AttachmentStoreOp::kStore;
	AttachmentLoadOp depth_load_op = AttachmentLoadOp::kLoad;
	AttachmentStoreOp depth_store_op = AttachmentStoreOp::kStore;
	AttachmentLoadOp stencil_load_op = AttachmentLoadOp::kLoad;
	AttachmentStoreOp stencil_store_op = AttachmentStoreOp::kStore;
};

struct RenderPassBeginInfo
{
	Handle<RenderPass> render_pass;
	Handle<Texture> color_attachment;
	std::optional<Handle<Renderbuffer>> depth_stencil_attachment;
	glm::vec4 clear_color{0.f, 0.f, 0.f, 1.f};
};

struct VertexBufferLayoutDesc
{
	uint32_t stride = 0;
};

// Every attribute is read as 32-bit floats.
struct VertexAttributeLayoutDesc
{
	VertexAttributeName name = VertexAttributeName::kPosition;
	uint32_t buffer_index = 0;
	uint32_t offset = 0;
};

struct VertexInputDesc
{
	StaticVec<VertexBufferLayoutDesc, 4> buffer_layouts;
	StaticVec<VertexAttributeLayoutDesc, 8> attr_layouts;
};

// Group i receives the set bound with bind_uniform_set(ctx, i, set).
struct UniformInputDesc
{
	StaticVec<StaticVec<UniformName, 16>, 4> enabled_uniforms;
};

struct SamplerInputDesc
{
	StaticVec<SamplerName, 4> enabled_samplers;
};

// The three leading fields are not read by the OpenGL 2 device.
struct StencilFaceDesc
{
	uint32_t fail = 0;
	uint32_t depth_fail = 0;
	uint32_t pass = 0;
	CompareFunc stencil_compare = CompareFunc::kAlways;
};

struct DepthStencilDesc
{
	bool depth_test = false;
	bool depth_write = false;
	CompareFunc depth_func = CompareFunc::kLess;
	bool stencil_test = false;
	StencilFaceDesc front;
	StencilFaceDesc back;
};

struct BlendDesc
{
	BlendFactor source_factor_color = BlendFactor::kOne;
	BlendFactor dest_factor_color = BlendFactor::kZero;
	BlendFunction color_function = BlendFunction::kAdd;
	BlendFactor source_factor_alpha = BlendFactor::kOne;
	BlendFactor dest_factor_alpha = BlendFactor::kZero;
	BlendFunction alpha_function = BlendFunction::kAdd;
};

struct ColorMask
{
	bool r = true;
	bool g = true;
	bool b = true;
	bool a = true;
};

struct PipelineDesc
{
	PipelineProgram program = PipelineProgram::kUnshaded;
	VertexInputDesc vertex_input;
	UniformInputDesc uniform_input;
	SamplerInputDesc sampler_input;
	std::optional<DepthStencilDesc> depth_stencil_state;
	std::optional<BlendDesc> blend_state;
	ColorMask color_mask;
	PrimitiveType primitive = PrimitiveType::kTriangles;
	CullMode cull = CullMode::kNone;
	FaceWinding winding = FaceWinding::kCounterClockwise;
	glm::vec4 blend_color{0.f, 0.f, 0.f, 0.f};
};

// One uniform value; matrices are column-major.
using UniformVariant = std::variant<float, glm::vec2, glm::vec3, glm::vec4, int32_t, glm::ivec2, glm::ivec3, glm::ivec4,
	glm::mat2, glm::mat3, glm::mat4>;

struct CreateUniformSetInfo
{
	std::span<const UniformVariant> uniforms;
};

struct VertexAttributeBufferBinding
{
	uint32_t attribute_index = 0;
	Handle<Buffer> vertex_buffer;
};

struct SamplerTextureBinding
{
	SamplerName name = SamplerName::kSampler0;
	Handle<Texture> texture;
};

// Sampler bindings go in the order of the pipeline's samplers.
struct CreateBindingSetInfo
{
	std::span<const VertexAttributeBufferBinding> vertex_buffers;
	std::span<const SamplerTextureBinding> sampler_textures;
};

struct TextureDetails
{
	uint32_t width = 0;
	uint32_t height = 0;
	PixelFormat format = PixelFormat::kRGBA8;
};

// The window system under an Rhi: presents finished frames.
class Platform
{
public:
	virtual ~Platform() = default;
	virtual void present() = 0;
};

// A frame: begin_graphics, uploads and set creation, passes (begin, binds,
// draws, end), end_graphics, present, finish. Uniform and binding sets live
// until finish. The device validates no handle, region or span size.
class Rhi
{
public:
	using Ctx = Handle<GraphicsContext>;

	virtual ~Rhi() = default;

	virtual Handle<RenderPass> create_render_pass(const RenderPassDesc &desc) = 0;
	virtual void destroy_render_pass(Handle<RenderPass> handle) = 0;
	// Throws with the shader's or the program's message on failure.
	virtual Handle<Pipeline> create_pipeline(const PipelineDesc &desc) = 0;
	virtual void destroy_pipeline(Handle<Pipeline> handle) = 0;

	virtual Handle<Texture> create_texture(const TextureDesc &desc) = 0;
	virtual void destroy_texture(Handle<Texture> handle) = 0;
	virtual Handle<Buffer> create_buffer(const BufferDesc &desc) = 0;
	virtual void destroy_buffer(Handle<Buffer> handle) = 0;
	virtual Handle<Renderbuffer> create_renderbuffer(const RenderbufferDesc &desc) = 0;
	virtual void destroy_renderbuffer(Handle<Renderbuffer> handle) = 0;

	virtual TextureDetails get_texture_details(Handle<Texture> texture) = 0;
	virtual Rect get_renderbuffer_size(Handle<Renderbuffer> renderbuffer) = 0;
	virtual uint32_t get_buffer_size(Handle<Buffer> buffer) = 0;

	// An empty span does nothing.
	virtual void update_buffer(Ctx ctx, Handle<Buffer> buffer, uint32_t offset, std::span<const std::byte> data) = 0;
	// Rows of data start every multiple of 4 bytes; an empty span does nothing.
	virtual void update_texture(Ctx ctx, Handle<Texture> texture, Rect region, PixelFormat data_format,
		std::span<const std::byte> data) = 0;
	virtual void update_texture_settings(Ctx ctx, Handle<Texture> texture, TextureWrapMode u_wrap,
		TextureWrapMode v_wrap, TextureFilterMode min, TextureFilterMode mag) = 0;
	virtual Handle<UniformSet> create_uniform_set(Ctx ctx, const CreateUniformSetInfo &info) = 0;
	virtual Handle<BindingSet> create_binding_set(Ctx ctx, Handle<Pipeline> pipeline,
		const CreateBindingSetInfo &info) = 0;

	virtual Ctx begin_graphics() = 0;
	virtual void end_graphics(Ctx ctx) = 0;

	virtual void begin_default_render_pass(Ctx ctx, bool clear) = 0;
	virtual void begin_render_pass(Ctx ctx, const RenderPassBeginInfo &info) = 0;
	virtual void end_render_pass(Ctx ctx) = 0;
	virtual void bind_pipeline(Ctx ctx, Handle<Pipeline> pipeline) = 0;
	virtual void bind_uniform_set(Ctx ctx, uint32_t group, Handle<UniformSet> set) = 0;
	virtual void bind_binding_set(Ctx ctx, Handle<BindingSet> set) = 0;
	// After bind_binding_set, which unbinds the index buffer.
	virtual void bind_index_buffer(Ctx ctx, Handle<Buffer> buffer) = 0;
	// Holds until the next bind_pipeline or pass start.
	virtual void set_scissor(Ctx ctx, const Rect &rect) = 0;
	virtual void set_viewport(Ctx ctx, const Rect &rect) = 0;
	virtual void draw(Ctx ctx, uint32_t vertex_count, uint32_t first_vertex) = 0;
	// Unsigned 16-bit indices.
	virtual void draw_indexed(Ctx ctx, uint32_t index_count, uint32_t first_index) = 0;
	// Bottom row first, rows padded to 4 bytes; reads the pass begun last.
	virtual void read_pixels(Ctx ctx, const Rect &rect, PixelFormat format, std::span<std::byte> out) = 0;
	// The copy has the destination's size; src gives its corner.
	virtual void copy_framebuffer_to_texture(Ctx ctx, Handle<Texture> texture, const Rect &dst, const Rect &src) = 0;
	virtual void set_stencil_reference(Ctx ctx, CullMode face, uint8_t reference) = 0;
	virtual void set_stencil_compare_mask(Ctx ctx, CullMode face, uint8_t mask) = 0;
	virtual void set_stencil_write_mask(Ctx ctx, CullMode face, uint8_t mask) = 0;

	virtual void present() = 0;
	// Ends the frame's bookkeeping: its uniform and binding sets go.
	virtual void finish() = 0;
};

// Keeps a buffer at least desc's size: true when it was (re)created.
bool recreate_buffer_to_size(Rhi &rhi, Handle<Buffer> &handle, const BufferDesc &desc);

} // namespace yrvo::rhi

template <class T>
struct std::hash<yrvo::rhi::Handle<T>>
{
	std::size_t operator()(const yrvo::rhi::Handle<T> &handle) const
	{
		return std::hash<uint64_t>{}((static_cast<uint64_t>(handle.generation) << 32) | handle.id);
	}
};

namespace yrvo::sys
{
// The current rendering device: empty until the platform makes one; each new
// device gets a newer generation, so a renderer switch yields a new handle.
extern rhi::Handle<rhi::Rhi> g_current_rhi;
// The one render-hardware interface, or nullptr before the window's context exists.
rhi::Rhi *get_rhi(rhi::Handle<rhi::Rhi> handle);
} // namespace yrvo::sys
