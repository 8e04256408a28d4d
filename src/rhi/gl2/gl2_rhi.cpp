// The OpenGL 2 device: construction, resources and pipelines.
#include "rhi/gl2/gl2_rhi.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "rhi/gl2/gl2_functions.h"
#include "rhi/gl2/gl2_tables.h"
#include "rhi/shader_load_context.h"

namespace yrvo::rhi
{

namespace
{

// GLSL types the linked program must declare for each name.
constexpr GLenum kAttributeTypes[kVertexAttributeNameCount] = {GL_FLOAT_VEC3, GL_FLOAT_VEC3, GL_FLOAT_VEC2,
	GL_FLOAT_VEC2, GL_FLOAT_VEC4};

// Indexed by a UniformName's numeric value, so the entries must stay in that enum's order. The
// entry at index 3 is GL_FLOAT_MAT3, so the uniform with value 3 must be a mat3 in the shader or
// the pipeline is refused.
constexpr GLenum kUniformTypes[kUniformNameCount] = {
	GL_FLOAT,      // time
	GL_FLOAT_MAT4, // model-view
	GL_FLOAT_MAT4, // projection
	GL_FLOAT_MAT3, // texcoord0 transform
	GL_FLOAT_VEC2, // texcoord0 min
	GL_FLOAT_VEC2, // texcoord0 max
	GL_FLOAT_MAT3, // texcoord1 transform
	GL_FLOAT_VEC2, // texcoord1 min
	GL_FLOAT_VEC2, // texcoord1 max
	GL_INT,        // sampler0..3 is indexed alpha
	GL_INT, GL_INT, GL_INT,
	GL_FLOAT_VEC2, // sampler0..3 size
	GL_FLOAT_VEC2, GL_FLOAT_VEC2, GL_FLOAT_VEC2,
	GL_INT, // wipe colorize mode
	GL_INT, // wipe encore swizzle
	GL_INT, // postimg water
	GL_INT, // postimg heat
};

// Creation and updates both take their target from here, so a buffer is bound to the same target
// each time. Every type other than the index type is treated as vertex data.
GLenum BufferTarget(BufferType type)
{
	return type == BufferType::kIndexBuffer ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
}

GLenum BufferUsageOf(BufferUsage usage)
{
	return usage == BufferUsage::kDynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
}

// The defines of the description's optional inputs, in description order.
void DefineUniforms(ShaderLoadContext &context, const PipelineDesc &desc, const ProgramRequirements &requirements)
{
	// Groups are searched but not matched by position: a name enabled in group 0 also finds its
	// requirement in group 1. An enabled uniform that is required, or that the requirements don't
	// list, gets no define.
	for (const auto &group : desc.uniform_input.enabled_uniforms)
		for (UniformName name : group)
			for (const auto &required_group : requirements.uniforms)
				for (const ProgramUniformInput &input : required_group)
					if (input.name == name && !input.required)
						context.define(uniform_define(name));
}

// The vertex stage gets defines for optional attributes and uniforms, but none for samplers, so
// its source can't test for those. The strings are moved out of sources, which the caller must not
// read again.
ShaderLoadContext VertexText(const PipelineDesc &desc, const ProgramRequirements &requirements,
	std::vector<std::string> &&sources)
{
	ShaderLoadContext context;
	context.set_version("120");
	for (const VertexAttributeLayoutDesc &layout : desc.vertex_input.attr_layouts)
		for (const ProgramVertexInput &input : requirements.vertex_input)
			if (input.name == layout.name && !input.required)
				context.define(vertex_attribute_define(layout.name));
	DefineUniforms(context, desc, requirements);
	for (std::string &source : sources)
		context.add_source(std::move(source));
	return context;
}

// The counterpart for the fragment stage: defines cover optional samplers and uniforms, not
// attributes. An optional uniform is thus defined in both stages, whichever of them uses it.
ShaderLoadContext FragmentText(const PipelineDesc &desc, const ProgramRequirements &requirements,
	std::vector<std::string> &&sources)
{
	ShaderLoadContext context;
	context.set_version("120");
	for (SamplerName name : desc.sampler_input.enabled_samplers)
		for (const ProgramSamplerInput &input : requirements.samplers)
			if (input.name == name && !input.required)
				context.define(sampler_define(name));
	DefineUniforms(context, desc, requirements);
	for (std::string &source : sources)
		context.add_source(std::move(source));
	return context;
}

// OpenGL counts samplers among a program's active uniforms, so they are added here to make the
// totals comparable. Two samplers with uniform groups of 2 and 3 give 7.
std::size_t UniformCount(const PipelineDesc &desc)
{
	std::size_t count = desc.sampler_input.enabled_samplers.size();
	for (const auto &group : desc.uniform_input.enabled_uniforms)
		count += group.size();
	return count;
}

// There is no range check, so name must have an entry in table.
template <class Table, class Name>
GLenum TypeOf(const Table &table, Name name)
{
	return table[static_cast<std::size_t>(name)];
}

// The active attributes or uniforms of a linked program by name, with their
// types and locations.
template <class GetActive, class GetLocation>
std::unordered_map<std::string, Gl2ActiveUniform> ActiveInputs(GLuint program, GLint count, GetActive get_active,
	GetLocation get_location)
{
	std::unordered_map<std::string, Gl2ActiveUniform> inputs;
	// The buffer is one byte larger than the 255 passed as its size, and that size includes the
	// terminator, so names are cut at 254 characters.
	char name[256];
	for (GLint i = 0; i < count; i++)
	{
		GLint size = 0;
		GLenum type = 0;
		// Clears the name of the previous round, so that a query that writes nothing can't store
		// its result under that name.
		name[0] = '\0';
		get_active(program, static_cast<GLuint>(i), 255, nullptr, &size, &type, name);
		// The index i of an active input is not its location, which has to be asked for by name.
		inputs[name] = {type, get_location(program, name)};
	}
	return inputs;
}

} // namespace

// Multiplying by 31 and adding 1 keeps equal hashes from cancelling out: 5 and 5 give 5 ^ 156 =
// 153, not 0. A renderbuffer that hashes to 0 still flips a bit, so its key hashes differently
// from the one with colour alone.
std::size_t Gl2FramebufferKeyHash::operator()(const Gl2FramebufferKey &key) const
{
	std::size_t hash = std::hash<Handle<Texture>>{}(key.color);
	if (key.depth_stencil)
		hash ^= std::hash<Handle<Renderbuffer>>{}(*key.depth_stencil) * 31 + 1;
	return hash;
}

// A throw from the body destroys platform_ and gl_, which are complete by then; the device's own
// destructor does not run.
Gl2Rhi::Gl2Rhi(std::unique_ptr<Gl2Platform> platform, LoadFunc load)
	: platform_(std::move(platform)), gl_(std::make_unique<Gl2Functions>())
{
	framebuffers_.max_load_factor(1.0f);
	// A missing entry point would be called through a null pointer later:
	// refuse the device now, naming it.
#define YRVO_GL2_LOAD(name) \
	gl_->name = reinterpret_cast<decltype(gl_->name)>(load(#name)); \
	if (!gl_->name) \
		throw std::runtime_error("OpenGL entry point " #name " not found");
	// For glClear this expands to a load("glClear") cast to the type of gl_->glClear, followed by
	// the null test.
	YRVO_GL2_FUNCTIONS(YRVO_GL2_LOAD)
#undef YRVO_GL2_LOAD
}

// Defined here, where Gl2Functions is a complete type; the unique_ptr holding it could not delete
// it from the header.
Gl2Rhi::~Gl2Rhi() = default;

// OpenGL 2 has no render pass object, so the description is just stored for the time the pass
// begins.
Handle<RenderPass> Gl2Rhi::create_render_pass(const RenderPassDesc &desc)
{
	return render_passes_.insert<RenderPass>(Gl2RenderPass{desc});
}

void Gl2Rhi::destroy_render_pass(Handle<RenderPass> handle)
{
	render_passes_.remove(handle);
}

Handle<Texture> Gl2Rhi::create_texture(const TextureDesc &desc)
{
	GLuint name = 0;
	gl_->glGenTextures(1, &name);
	gl_->glBindTexture(GL_TEXTURE_2D, name);
	// The filter must be set: OpenGL's default minifying filter uses mipmaps, and with level 0
	// alone the texture would be incomplete and not sample properly.
	gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, gl2::FilterMode(desc.min));
	gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, gl2::FilterMode(desc.mag));
	gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, gl2::WrapMode(desc.u_wrap));
	gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, gl2::WrapMode(desc.v_wrap));
	// The null pointer reserves storage with undefined contents until update_texture fills it. The
	// format and type arguments must still be a valid pair although no pixels are read.
	gl_->glTexImage2D(GL_TEXTURE_2D, 0, gl2::InternalFormat(desc.format), desc.width, desc.height, 0, GL_RGBA,
		GL_UNSIGNED_BYTE, nullptr);
	return textures_.insert<Texture>(Gl2Texture{name, desc});
}

// Binding sets hold the OpenGL name rather than the handle, so one made with this texture must not
// be used afterwards.
void Gl2Rhi::destroy_texture(Handle<Texture> handle)
{
	const GLuint name = textures_.remove(handle).texture;
	gl_->glDeleteTextures(1, &name);
}

Handle<Buffer> Gl2Rhi::create_buffer(const BufferDesc &desc)
{
	const GLenum target = BufferTarget(desc.type);
	GLuint name = 0;
	gl_->glGenBuffers(1, &name);
	gl_->glBindBuffer(target, name);
	// Reserves desc.size bytes with undefined contents. The size is final, since update_buffer
	// only overwrites within it.
	gl_->glBufferData(target, desc.size, nullptr, BufferUsageOf(desc.usage));
	return buffers_.insert<Buffer>(Gl2Buffer{name, desc});
}

void Gl2Rhi::destroy_buffer(Handle<Buffer> handle)
{
	const GLuint name = buffers_.remove(handle).buffer;
	gl_->glDeleteBuffers(1, &name);
}

Handle<Renderbuffer> Gl2Rhi::create_renderbuffer(const RenderbufferDesc &desc)
{
	GLuint name = 0;
	gl_->glGenRenderbuffers(1, &name);
	gl_->glBindRenderbuffer(GL_RENDERBUFFER, name);
	// Each renderbuffer is a combined 24-bit depth and 8-bit stencil one; the description supplies
	// only the size.
	gl_->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, desc.width, desc.height);
	return renderbuffers_.insert<Renderbuffer>(Gl2Renderbuffer{name, desc});
}

void Gl2Rhi::destroy_renderbuffer(Handle<Renderbuffer> handle)
{
	const GLuint name = renderbuffers_.remove(handle).renderbuffer;
	gl_->glDeleteRenderbuffers(1, &name);
}

TextureDetails Gl2Rhi::get_texture_details(Handle<Texture> texture)
{
	const TextureDesc &desc = textures_[texture].desc;
	return {desc.width, desc.height, desc.format};
}

Rect Gl2Rhi::get_renderbuffer_size(Handle<Renderbuffer> renderbuffer)
{
	const RenderbufferDesc &desc = renderbuffers_[renderbuffer].desc;
	return {0, 0, static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height)};
}

uint32_t Gl2Rhi::get_buffer_size(Handle<Buffer> buffer)
{
	return buffers_[buffer].desc.size;
}

// The offset is in bytes, and offset plus data size must stay within the size given at creation: a
// 256-byte buffer takes at most 64 bytes at offset 192. Beyond that OpenGL reports an error and
// writes nothing. The buffer stays bound to its target afterwards.
void Gl2Rhi::update_buffer(Ctx, Handle<Buffer> buffer, uint32_t offset, std::span<const std::byte> data)
{
	if (data.empty())
		return;
	const Gl2Buffer &record = buffers_[buffer];
	const GLenum target = BufferTarget(record.desc.type);
	gl_->glBindBuffer(target, record.buffer);
	gl_->glBufferSubData(target, offset, static_cast<GLsizeiptr>(data.size()), data.data());
}

void Gl2Rhi::update_texture(Ctx, Handle<Texture> texture, Rect region, PixelFormat data_format,
	std::span<const std::byte> data)
{
	// An empty span may have a null pointer, while OpenGL would still read a full region of texels
	// from it.
	if (data.empty())
		return;
	// Binding and upload act on the active unit, so unit 0 is selected first; it keeps this
	// texture bound afterwards.
	gl_->glActiveTexture(GL_TEXTURE0);
	gl_->glBindTexture(GL_TEXTURE_2D, textures_[texture].texture);
	gl_->glTexSubImage2D(GL_TEXTURE_2D, 0, region.x, region.y, region.w, region.h, gl2::UploadFormat(data_format),
		GL_UNSIGNED_BYTE, data.data());
}

void Gl2Rhi::update_texture_settings(Ctx, Handle<Texture> texture, TextureWrapMode u_wrap, TextureWrapMode v_wrap,
	TextureFilterMode min, TextureFilterMode mag)
{
	gl_->glActiveTexture(GL_TEXTURE0);
	gl_->glBindTexture(GL_TEXTURE_2D, textures_[texture].texture);
	gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, gl2::WrapMode(u_wrap));
	gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, gl2::WrapMode(v_wrap));
	gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, gl2::FilterMode(min));
	gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, gl2::FilterMode(mag));
}

// The values are copied, so the caller's array need not outlive the call.
Handle<UniformSet> Gl2Rhi::create_uniform_set(Ctx, const CreateUniformSetInfo &info)
{
	return uniform_sets_.insert<UniformSet>(Gl2UniformSet{{info.uniforms.begin(), info.uniforms.end()}});
}

Handle<BindingSet> Gl2Rhi::create_binding_set(Ctx, Handle<Pipeline> pipeline, const CreateBindingSetInfo &info)
{
	// The pipeline is needed only for the order of its samplers; the set keeps no link to it.
	const PipelineDesc &desc = pipelines_[pipeline].desc;
	Gl2BindingSet set;
	set.vertex_buffers.assign(info.vertex_buffers.begin(), info.vertex_buffers.end());
	// Sampler bindings go by position: the i-th names the pipeline's i-th sampler.
	const std::size_t count = std::min(info.sampler_textures.size(), desc.sampler_input.enabled_samplers.size());
	// The shorter list decides: three textures for a pipeline with two samplers give two pairs,
	// and the third texture is ignored.
	for (std::size_t i = 0; i < count; i++)
		set.textures.push_back(
			{desc.sampler_input.enabled_samplers[i], textures_[info.sampler_textures[i].texture].texture});
	return binding_sets_.insert<BindingSet>(std::move(set));
}

// Creates and compiles one stage. On failure deletes it, then the stage
// compiled before it (when given), and throws the message with the log.
uint32_t Gl2Rhi::compile_shader(uint32_t stage, const ShaderLoadContext &text, uint32_t earlier)
{
	const GLuint shader = gl_->glCreateShader(stage);
	const std::vector<const char *> strings = text.get_sources_array();
	// The null length array tells OpenGL that each string ends at its terminator. OpenGL copies
	// the text, so the pointers need to last only for this call.
	gl_->glShaderSource(shader, static_cast<GLsizei>(strings.size()), strings.data(), nullptr);
	gl_->glCompileShader(shader);
	// Starts at 0 so that a query that writes nothing counts as a failed compile.
	GLint status = 0;
	gl_->glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
	if (status)
		return shader;
	GLint length = 0;
	gl_->glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
	// A shader without a log reports length 0; one byte is kept even then, so the string has room
	// for a terminator.
	std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
	// The log must be read before the shader is deleted.
	gl_->glGetShaderInfoLog(shader, length, nullptr, log.data());
	gl_->glDeleteShader(shader);
	if (earlier)
		gl_->glDeleteShader(earlier);
	const char *failure = stage == GL_VERTEX_SHADER ? "Vertex shader compilation failed: {}"
													: "Fragment shader compilation failed: {}";
	// The format string is chosen at run time, hence fmt::runtime. The log goes in as an argument,
	// so braces in it are not parsed, and c_str() drops the terminator that the reported length
	// counts: "bad" has length 4 and adds three characters.
	throw std::runtime_error(fmt::format(fmt::runtime(failure), log.c_str()));
}

// Gathers both stage texts, compiles, links and then checks the program against the description.
// The pipeline is stored only after every step has passed, so a throw leaves no handle behind.
Handle<Pipeline> Gl2Rhi::create_pipeline(const PipelineDesc &desc)
{
	const ProgramRequirements &requirements = program_requirements_for_program(desc.program);
	auto [vertex_sources, fragment_sources] = platform_->find_shader_sources(desc.program);
	const ShaderLoadContext vertex_text = VertexText(desc, requirements, std::move(vertex_sources));
	const ShaderLoadContext fragment_text = FragmentText(desc, requirements, std::move(fragment_sources));

	Gl2Pipeline pipeline;
	pipeline.vertex_shader = compile_shader(GL_VERTEX_SHADER, vertex_text, 0);
	// Passing the vertex shader lets a failed fragment compile delete it too, as nothing else owns
	// it yet.
	pipeline.fragment_shader = compile_shader(GL_FRAGMENT_SHADER, fragment_text, pipeline.vertex_shader);

	pipeline.program = gl_->glCreateProgram();
	gl_->glAttachShader(pipeline.program, pipeline.vertex_shader);
	gl_->glAttachShader(pipeline.program, pipeline.fragment_shader);
	gl_->glLinkProgram(pipeline.program);
	// Frees what has been made so far. It reads pipeline by reference, so it may be called only
	// before pipeline is moved into the slab.
	auto release = [&] {
		gl_->glDeleteProgram(pipeline.program);
		gl_->glDeleteShader(pipeline.fragment_shader);
		gl_->glDeleteShader(pipeline.vertex_shader);
	};
	GLint linked = 0;
	gl_->glGetProgramiv(pipeline.program, GL_LINK_STATUS, &linked);
	if (!linked)
	{
		GLint length = 0;
		gl_->glGetProgramiv(pipeline.program, GL_INFO_LOG_LENGTH, &length);
		std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
		gl_->glGetProgramInfoLog(pipeline.program, length, nullptr, log.data());
		release();
		throw std::runtime_error(fmt::format("Pipeline program link failed: {}", log.c_str()));
	}

	try
	{
		// The program and shaders are plain numbers that no destructor frees, so any exception has
		// to release them before it goes on.
		locate_inputs(pipeline, desc);
	}
	catch (...)
	{
		release();
		throw;
	}
	// Kept because create_binding_set later takes the sampler order from it.
	pipeline.desc = desc;
	return pipelines_.insert<Pipeline>(std::move(pipeline));
}

// Checks the linked program against the description and records the
// location of each enabled attribute, uniform and sampler.
void Gl2Rhi::locate_inputs(Gl2Pipeline &pipeline, const PipelineDesc &desc)
{
	std::unordered_map<std::string, Gl2ActiveUniform> attributes;
	std::unordered_map<std::string, Gl2ActiveUniform> uniforms;
	// Must come first, as it fills both maps. Equal counts, together with finding each enabled
	// name below, prove that the program has no active input the description leaves out, provided
	// no name is listed twice.
	check_active_inputs(pipeline, desc, attributes, uniforms);
	for (const VertexAttributeLayoutDesc &layout : desc.vertex_input.attr_layouts)
	{
		// An attribute that is declared but has no effect is dropped by the linker, isn't active,
		// and so ends up here as not found.
		const auto found = attributes.find(vertex_attribute_symbol(layout.name));
		if (found == attributes.end())
			throw std::runtime_error("Enabled attribute not found in linked program");
		if (found->second.type != TypeOf(kAttributeTypes, layout.name))
			throw std::runtime_error("Active attribute type does not match expected type");
		pipeline.attrib_locations[layout.name] = found->second.location;
	}
	for (const auto &group : desc.uniform_input.enabled_uniforms)
		for (UniformName name : group)
		{
			const auto found = uniforms.find(uniform_symbol(name));
			if (found == uniforms.end())
				throw std::runtime_error("Enabled uniform not found in linked program");
			if (found->second.type != TypeOf(kUniformTypes, name))
				throw std::runtime_error("Active uniform type does not match expected type");
			pipeline.uniform_locations[name] = found->second.location;
		}
	for (SamplerName name : desc.sampler_input.enabled_samplers)
	{
		// Samplers are looked up among the uniforms, where OpenGL lists them; only plain 2D ones
		// are accepted.
		const auto found = uniforms.find(sampler_symbol(name));
		if (found == uniforms.end())
			throw std::runtime_error("Enabled sampler not found in linked program");
		if (found->second.type != GL_SAMPLER_2D)
			throw std::runtime_error("Active sampler type does not match expected type");
		pipeline.sampler_locations[name] = found->second.location;
	}
}

// Compares the linked program's active counts with the description's and
// collects each active attribute's and uniform's type and location.
void Gl2Rhi::check_active_inputs(const Gl2Pipeline &pipeline, const PipelineDesc &desc,
	std::unordered_map<std::string, Gl2ActiveUniform> &attributes,
	std::unordered_map<std::string, Gl2ActiveUniform> &uniforms)
{
	// 0 is a valid count, so -1 marks a query that wrote nothing.
	GLint count = -1;
	gl_->glGetProgramiv(pipeline.program, GL_ACTIVE_ATTRIBUTES, &count);
	if (count < 0)
		throw std::runtime_error("Unable to retrieve program active attributes");
	// The cast to unsigned relies on the test above: -1 would turn into a huge count.
	if (static_cast<std::size_t>(count) != desc.vertex_input.attr_layouts.size())
		throw std::runtime_error(
			fmt::format("Pipeline's enabled attribute count does not match the linked program's total: {} vs {}",
				desc.vertex_input.attr_layouts.size(), count));
	attributes = ActiveInputs(pipeline.program, count, gl_->glGetActiveAttrib, gl_->glGetAttribLocation);

	// Set again because count still holds the number of attributes, which would hide a failed
	// query.
	count = -1;
	gl_->glGetProgramiv(pipeline.program, GL_ACTIVE_UNIFORMS, &count);
	if (count < 0)
		throw std::runtime_error("Unable to retrieve program active uniforms");
	if (static_cast<std::size_t>(count) != UniformCount(desc))
		throw std::runtime_error(fmt::format("Pipeline's enabled uniform count (uniforms + samplers) does not match "
											 "the linked program's total: {} vs {}",
			UniformCount(desc), count));
	uniforms = ActiveInputs(pipeline.program, count, gl_->glGetActiveUniform, gl_->glGetUniformLocation);
}

void Gl2Rhi::destroy_pipeline(Handle<Pipeline> handle)
{
	// The record is taken out by value, so the handle is gone before the OpenGL names are deleted.
	const Gl2Pipeline pipeline = pipelines_.remove(handle);
	// Deleting the program detaches its shaders, so the two calls below can free them. If the
	// program is still in use, OpenGL puts off the deletion until another one replaces it.
	gl_->glDeleteProgram(pipeline.program);
	gl_->glDeleteShader(pipeline.vertex_shader);
	gl_->glDeleteShader(pipeline.fragment_shader);
}

} // namespace yrvo::rhi
