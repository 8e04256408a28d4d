// The OpenGL 2 device: frames, passes, binds and draws. Each bind sets its
// whole group of state again; the device keeps no copy of the library's state.
#include "rhi/gl2/gl2_rhi.h"

#include <glm/gtc/type_ptr.hpp>

#include "rhi/gl2/gl2_functions.h"
#include "rhi/gl2/gl2_tables.h"

namespace yrvo::rhi
{

namespace
{
// bind_binding_set turns off locations 0 to 7 before it enables a pipeline's own; an attribute at
// location 8 or above would stay enabled for later pipelines.
constexpr GLuint kMaxVertexAttributes = 8;
} // namespace

// end_graphics advances the generation, so a context kept from the previous frame no longer equals
// the current one.
Rhi::Ctx Gl2Rhi::begin_graphics()
{
	return {0, graphics_context_generation_};
}

void Gl2Rhi::end_graphics(Ctx)
{
	graphics_context_generation_ = next_generation(graphics_context_generation_);
	gl_->glFlush();
}

void Gl2Rhi::begin_default_render_pass(Ctx, bool clear)
{
	const Rect size = platform_->get_default_framebuffer_dimensions();
	gl_->glBindFramebuffer(GL_FRAMEBUFFER, 0);
	// glClear honours the scissor, so a rectangle left by an earlier draw would limit the clear to
	// part of the window.
	gl_->glDisable(GL_SCISSOR_TEST);
	gl_->glViewport(0, 0, size.w, size.h);
	if (clear)
	{
		gl_->glClearColor(0.f, 0.f, 0.f, 1.f);
		gl_->glClearDepth(1.0);
		gl_->glClearStencil(0);
		gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
	}
	current_render_pass_ = DefaultRenderPassState{};
	// Kept apart from current_render_pass_, which end_render_pass drops, so that set_read_buffer
	// still knows the target after the pass has ended.
	last_pass_default_ = true;
}

// Framebuffer objects are built on first use and found again by their attachments, so a second
// pass of the frame over the same targets attaches nothing. No viewport is set here: the one in
// force carries over until set_viewport.
void Gl2Rhi::begin_render_pass(Ctx, const RenderPassBeginInfo &info)
{
	const RenderPassDesc &desc = render_passes_[info.render_pass].desc;
	// Both the description and the begin info must ask for depth-stencil. Otherwise the key holds
	// no renderbuffer, so one colour texture used with and without depth gets two framebuffers.
	const bool depth_stencil = desc.use_depth_stencil && info.depth_stencil_attachment;
	const Gl2FramebufferKey key{info.color_attachment,
		depth_stencil ? info.depth_stencil_attachment : std::optional<Handle<Renderbuffer>>{}};
	auto found = framebuffers_.find(key);
	if (found == framebuffers_.end())
	{
		GLuint framebuffer = 0;
		gl_->glGenFramebuffers(1, &framebuffer);
		gl_->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
		found = framebuffers_.emplace(key, framebuffer).first;
		gl_->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
			textures_[info.color_attachment].texture, 0);
		if (depth_stencil)
		{
			// A packed depth-stencil buffer serves both attachments; attached
			// as depth alone, a stencil test would have nothing to test.
			const GLuint renderbuffer = renderbuffers_[*info.depth_stencil_attachment].renderbuffer;
			gl_->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
			gl_->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
		}
	}
	gl_->glBindFramebuffer(GL_FRAMEBUFFER, found->second);
	gl_->glDisable(GL_SCISSOR_TEST);

	// Gathers the buffers for a single glClear. kLoad and kDontCare add no bit, so both leave the
	// old contents: colour kClear with depth and stencil kLoad yields GL_COLOR_BUFFER_BIT alone.
	GLbitfield mask = 0;
	if (desc.color_load_op == AttachmentLoadOp::kClear)
	{
		gl_->glClearColor(info.clear_color.r, info.clear_color.g, info.clear_color.b, info.clear_color.a);
		mask |= GL_COLOR_BUFFER_BIT;
	}
	if (desc.use_depth_stencil && desc.depth_load_op == AttachmentLoadOp::kClear)
	{
		gl_->glClearDepth(1.0);
		mask |= GL_DEPTH_BUFFER_BIT;
	}
	if (desc.use_depth_stencil && desc.stencil_load_op == AttachmentLoadOp::kClear)
	{
		gl_->glClearStencil(0);
		mask |= GL_STENCIL_BUFFER_BIT;
	}
	if (mask)
		gl_->glClear(mask);
	current_render_pass_ = info;
	last_pass_default_ = false;
}

// With the pipeline dropped, each pass needs its own bind_pipeline before uniform sets, binding
// sets or stencil compare values, which dereference current_pipeline_. The GL framebuffer stays
// bound, so its pixels can still be read.
void Gl2Rhi::end_render_pass(Ctx)
{
	current_pipeline_.reset();
	current_render_pass_.reset();
}

// Turns off the tests, blending and culling that the description lacks, since GL would otherwise
// keep them on from the previous pipeline. Uniform sets, binding sets, scissor and stencil values
// must follow this call.
void Gl2Rhi::bind_pipeline(Ctx, Handle<Pipeline> pipeline)
{
	const Gl2Pipeline &record = pipelines_[pipeline];
	const PipelineDesc &desc = record.desc;
	gl_->glUseProgram(record.program);
	gl_->glDisable(GL_SCISSOR_TEST);

	if (desc.depth_stencil_state)
	{
		const DepthStencilDesc &ds = *desc.depth_stencil_state;
		if (ds.depth_test)
		{
			gl_->glEnable(GL_DEPTH_TEST);
			gl_->glDepthFunc(gl2::Compare(ds.depth_func));
		}
		else
			gl_->glDisable(GL_DEPTH_TEST);
		// GL writes depth only while the depth test is enabled, so depth_write without depth_test
		// has no effect; a pipeline that writes unconditionally tests with kAlways.
		gl_->glDepthMask(ds.depth_write ? GL_TRUE : GL_FALSE);
		if (ds.stencil_test)
		{
			gl_->glEnable(GL_STENCIL_TEST);
			// References and masks start again from the StencilState defaults, so values set for
			// an earlier pipeline are lost and the stencil setters must be called after the bind.
			stencil_ = StencilState{};
			gl_->glStencilFuncSeparate(GL_FRONT, gl2::Compare(ds.front.stencil_compare), stencil_.front_reference,
				stencil_.front_compare_mask);
			gl_->glStencilFuncSeparate(GL_BACK, gl2::Compare(ds.back.stencil_compare), stencil_.back_reference,
				stencil_.back_compare_mask);
			gl_->glStencilMaskSeparate(GL_FRONT, stencil_.front_write_mask);
			gl_->glStencilMaskSeparate(GL_BACK, stencil_.back_write_mask);
		}
		else
			gl_->glDisable(GL_STENCIL_TEST);
	}
	else
	{
		gl_->glDisable(GL_DEPTH_TEST);
		gl_->glDisable(GL_STENCIL_TEST);
		gl_->glStencilMask(0);
	}

	if (desc.blend_state)
	{
		const BlendDesc &blend = *desc.blend_state;
		gl_->glEnable(GL_BLEND);
		gl_->glBlendFuncSeparate(gl2::Blend(blend.source_factor_color), gl2::Blend(blend.dest_factor_color),
			gl2::Blend(blend.source_factor_alpha), gl2::Blend(blend.dest_factor_alpha));
		gl_->glBlendEquationSeparate(gl2::Equation(blend.color_function), gl2::Equation(blend.alpha_function));
		gl_->glBlendColor(desc.blend_color.r, desc.blend_color.g, desc.blend_color.b, desc.blend_color.a);
	}
	else
		gl_->glDisable(GL_BLEND);

	gl_->glColorMask(desc.color_mask.r, desc.color_mask.g, desc.color_mask.b, desc.color_mask.a);

	if (desc.cull == CullMode::kNone)
		gl_->glDisable(GL_CULL_FACE);
	else
	{
		gl_->glEnable(GL_CULL_FACE);
		gl_->glCullFace(desc.cull == CullMode::kFront ? GL_FRONT : GL_BACK);
	}
	gl_->glFrontFace(desc.winding == FaceWinding::kClockwise ? GL_CW : GL_CCW);

	current_pipeline_ = pipeline;
	// Kept for draw and draw_indexed, which look up no pipeline.
	current_primitive_type_ = desc.primitive;
}

// Value k of the set goes to name k of the pipeline's group, so the set must follow the order of
// enabled_uniforms: if group 1 names kModelView then kTexCoord0Transform, values[1] sets the
// texture transform. A shorter set leaves the remaining uniforms at their former values.
void Gl2Rhi::bind_uniform_set(Ctx, uint32_t group, Handle<UniformSet> set)
{
	const Gl2Pipeline &pipeline = pipelines_[*current_pipeline_];
	const auto &groups = pipeline.desc.uniform_input.enabled_uniforms;
	YRVO_ASSERT(group < groups.size());
	const auto &names = groups[group];
	const std::vector<UniformVariant> &values = uniform_sets_[set].uniforms;
	YRVO_ASSERT(values.size() <= names.size());
	const Gl2Functions &gl = *gl_;
	for (std::size_t k = 0; k < values.size(); k++)
	{
		// Throws for a name with no recorded location. The glUniform calls below act on the
		// program in use, the one bind_pipeline selected.
		const GLint location = pipeline.uniform_locations.at(names[k]);
		std::visit(
			[&gl, location](const auto &value) {
				using T = std::decay_t<decltype(value)>;
				// The type is chosen at compile time. Ten of the eleven variant types are named
				// and the final else takes glm::mat4, so a new type needs its own branch above it.
				// GL_FALSE asks for no transposing, as glm already stores columns first.
				if constexpr (std::is_same_v<T, float>)
					gl.glUniform1f(location, value);
				else if constexpr (std::is_same_v<T, glm::vec2>)
					gl.glUniform2f(location, value.x, value.y);
				else if constexpr (std::is_same_v<T, glm::vec3>)
					gl.glUniform3f(location, value.x, value.y, value.z);
				else if constexpr (std::is_same_v<T, glm::vec4>)
					gl.glUniform4f(location, value.x, value.y, value.z, value.w);
				else if constexpr (std::is_same_v<T, int32_t>)
					gl.glUniform1i(location, value);
				else if constexpr (std::is_same_v<T, glm::ivec2>)
					gl.glUniform2i(location, value.x, value.y);
				else if constexpr (std::is_same_v<T, glm::ivec3>)
					gl.glUniform3i(location, value.x, value.y, value.z);
				else if constexpr (std::is_same_v<T, glm::ivec4>)
					gl.glUniform4i(location, value.x, value.y, value.z, value.w);
				else if constexpr (std::is_same_v<T, glm::mat2>)
					gl.glUniformMatrix2fv(location, 1, GL_FALSE, glm::value_ptr(value));
				else if constexpr (std::is_same_v<T, glm::mat3>)
					gl.glUniformMatrix3fv(location, 1, GL_FALSE, glm::value_ptr(value));
				else
					gl.glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(value));
			},
			values[k]);
	}
}

void Gl2Rhi::bind_binding_set(Ctx, Handle<BindingSet> set)
{
	const Gl2Pipeline &pipeline = pipelines_[*current_pipeline_];
	const PipelineDesc &desc = pipeline.desc;
	const Gl2BindingSet &bindings = binding_sets_[set];
	// Arrays enabled for an earlier pipeline would otherwise still be fetched by the next draw,
	// perhaps from a buffer that is too short.
	for (GLuint location = 0; location < kMaxVertexAttributes; location++)
		gl_->glDisableVertexAttribArray(location);
	for (const VertexAttributeLayoutDesc &layout : desc.vertex_input.attr_layouts)
	{
		YRVO_ASSERT(layout.buffer_index < bindings.vertex_buffers.size());
		// glVertexAttribPointer captures the buffer bound to GL_ARRAY_BUFFER at the time of the
		// call, so this bind must come before it for each attribute. buffer_index selects both the
		// buffer here and its stride below.
		gl_->glBindBuffer(GL_ARRAY_BUFFER, buffers_[bindings.vertex_buffers[layout.buffer_index].vertex_buffer].buffer);
		const auto location = static_cast<GLuint>(pipeline.attrib_locations.at(layout.name));
		gl_->glEnableVertexAttribArray(location);
		// The offset is in bytes from the start of the buffer: texture coordinates behind a
		// three-float position have offset 12 and 2 components.
		gl_->glVertexAttribPointer(location, static_cast<GLint>(vertex_attribute_components(layout.name)), GL_FLOAT,
			GL_FALSE, static_cast<GLsizei>(desc.vertex_input.buffer_layouts[layout.buffer_index].stride),
			reinterpret_cast<const void *>(static_cast<uintptr_t>(layout.offset)));
	}
	// With no element buffer bound, glDrawElements would take its offset as a memory address, so
	// an indexed draw needs bind_index_buffer after this.
	gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
	for (const auto &[sampler, texture] : bindings.textures)
	{
		// Sampler and unit correspond by number: kSampler2 binds to GL_TEXTURE0 + 2 and its
		// uniform is set to 2.
		const uint32_t unit = sampler_unit(sampler);
		gl_->glActiveTexture(GL_TEXTURE0 + unit);
		gl_->glBindTexture(GL_TEXTURE_2D, texture);
		gl_->glUniform1i(pipeline.sampler_locations.at(sampler), static_cast<GLint>(unit));
	}
}

void Gl2Rhi::bind_index_buffer(Ctx, Handle<Buffer> buffer)
{
	gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[buffer].buffer);
}

void Gl2Rhi::set_scissor(Ctx, const Rect &rect)
{
	gl_->glEnable(GL_SCISSOR_TEST);
	gl_->glScissor(rect.x, rect.y, rect.w, rect.h);
}

void Gl2Rhi::set_viewport(Ctx, const Rect &rect)
{
	gl_->glViewport(rect.x, rect.y, rect.w, rect.h);
}

void Gl2Rhi::draw(Ctx, uint32_t vertex_count, uint32_t first_vertex)
{
	gl_->glDrawArrays(gl2::Primitive(current_primitive_type_), static_cast<GLint>(first_vertex),
		static_cast<GLsizei>(vertex_count));
}

void Gl2Rhi::draw_indexed(Ctx, uint32_t index_count, uint32_t first_index)
{
	// The offset is in bytes and an index takes two, so first_index 6 starts at byte 12.
	gl_->glDrawElements(gl2::Primitive(current_primitive_type_), static_cast<GLsizei>(index_count), GL_UNSIGNED_SHORT,
		reinterpret_cast<const void *>(static_cast<uintptr_t>(first_index) * 2));
}

// Reads from the window's back buffer after a default pass, else from the
// colour attachment of the offscreen pass begun last (still bound).
void Gl2Rhi::set_read_buffer()
{
	// Each kind of target accepts only its own names: GL_BACK is an error while a framebuffer
	// object is bound, GL_COLOR_ATTACHMENT0 while the window is.
	gl_->glReadBuffer(last_pass_default_ ? GL_BACK : GL_COLOR_ATTACHMENT0);
}

void Gl2Rhi::read_pixels(Ctx, const Rect &rect, PixelFormat format, std::span<std::byte> out)
{
	set_read_buffer();
	gl_->glReadPixels(rect.x, rect.y, rect.w, rect.h, gl2::UploadFormat(format), GL_UNSIGNED_BYTE, out.data());
}

void Gl2Rhi::copy_framebuffer_to_texture(Ctx, Handle<Texture> texture, const Rect &dst, const Rect &src)
{
	set_read_buffer();
	// Replaces whatever texture the active unit held, so a draw that samples from that unit needs
	// bind_binding_set again.
	gl_->glBindTexture(GL_TEXTURE_2D, textures_[texture].texture);
	gl_->glCopyTexSubImage2D(GL_TEXTURE_2D, 0, dst.x, dst.y, src.x, src.y, dst.w, dst.h);
}

// GL takes function, reference and compare mask in one call, so a change to either value sends all
// three, with the function from the bound pipeline. That pipeline must have a depth_stencil_state,
// which is dereferenced unchecked.
void Gl2Rhi::apply_stencil_func(CullMode face)
{
	const DepthStencilDesc &ds = *pipelines_[*current_pipeline_].desc.depth_stencil_state;
	if (face == CullMode::kFront)
		gl_->glStencilFuncSeparate(GL_FRONT, gl2::Compare(ds.front.stencil_compare), stencil_.front_reference,
			stencil_.front_compare_mask);
	else
		gl_->glStencilFuncSeparate(GL_BACK, gl2::Compare(ds.back.stencil_compare), stencil_.back_reference,
			stencil_.back_compare_mask);
}

void Gl2Rhi::set_stencil_reference(Ctx, CullMode face, uint8_t reference)
{
	if (face == CullMode::kFront)
		stencil_.front_reference = reference;
	else if (face == CullMode::kBack)
		stencil_.back_reference = reference;
	else
		return;
	apply_stencil_func(face);
}

void Gl2Rhi::set_stencil_compare_mask(Ctx, CullMode face, uint8_t mask)
{
	if (face == CullMode::kFront)
		stencil_.front_compare_mask = mask;
	else if (face == CullMode::kBack)
		stencil_.back_compare_mask = mask;
	else
		return;
	apply_stencil_func(face);
}

// The write mask has a GL call of its own, so unlike the other two setters this one reads no
// pipeline.
void Gl2Rhi::set_stencil_write_mask(Ctx, CullMode face, uint8_t mask)
{
	if (face == CullMode::kFront)
	{
		stencil_.front_write_mask = mask;
		gl_->glStencilMaskSeparate(GL_FRONT, mask);
	}
	else if (face == CullMode::kBack)
	{
		stencil_.back_write_mask = mask;
		gl_->glStencilMaskSeparate(GL_BACK, mask);
	}
}

void Gl2Rhi::present()
{
	platform_->present();
}

void Gl2Rhi::finish()
{
	binding_sets_.clear();
	uniform_sets_.clear();
	// The framebuffer names are held in this map, so they are deleted before it is cleared. The
	// next frame builds its own.
	for (const auto &[key, framebuffer] : framebuffers_)
		gl_->glDeleteFramebuffers(1, &framebuffer);
	framebuffers_.clear();
}

} // namespace yrvo::rhi
