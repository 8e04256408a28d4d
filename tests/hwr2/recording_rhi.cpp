/*
 * Stands in for a graphics device: no call draws, and each one leaves a line in a log. Create
 * calls take an id from one shared counter and, for textures, buffers, pipelines, uniform sets and
 * binding sets, file a copy of the description under that id. The bind calls for pipeline, binding
 * set and index buffer update remembered state, which draw_indexed snapshots into a record, so
 * binds have to come before the draw. Destroy calls drop the entry for one id, while finish drops
 * the uniform and binding sets together.
 */
#include "hwr2/recording_rhi.h"

#include <fmt/format.h>

namespace yrvo::rhi::test
{

namespace
{

// Writes a handle by its id alone, such as "#3", and leaves the generation out. Tests compare
// these strings exactly, so a change of form here changes the expected text in them.
template <class T>
std::string H(Handle<T> handle)
{
	return handle ? fmt::format("#{}", handle.id) : std::string("null");
}

std::string R(const Rect &r)
{
	return fmt::format("({},{} {}x{})", r.x, r.y, r.w, r.h);
}

// The caller's bytes are only borrowed for the call, so an upload record needs its own copy to be
// readable later. An empty span gives an empty vector.
std::vector<uint8_t> Copy(std::span<const std::byte> data)
{
	const auto *bytes = reinterpret_cast<const uint8_t *>(data.data());
	return {bytes, bytes + data.size()};
}

} // namespace

// Matches the start of a line, not a whole call name: "draw" also finds the draw_indexed lines,
// and "create_render" finds render passes and renderbuffers. Add a trailing space to pick out one
// name that takes arguments. The lines come back in call order.
std::vector<std::string> RecordingRhi::Calls(const std::string &prefix) const
{
	std::vector<std::string> out;
	for (const std::string &line : log)
		if (line.starts_with(prefix))
			out.push_back(line);
	return out;
}

Handle<RenderPass> RecordingRhi::create_render_pass(const RenderPassDesc &)
{
	const Handle<RenderPass> handle{next_id_++, 1};
	Note("create_render_pass -> " + H(handle));
	return handle;
}

void RecordingRhi::destroy_render_pass(Handle<RenderPass> handle)
{
	// Render passes have no map, so the log is the only trace of their life.
	Note("destroy_render_pass " + H(handle));
}

Handle<Pipeline> RecordingRhi::create_pipeline(const PipelineDesc &desc)
{
	const Handle<Pipeline> handle{next_id_++, 1};
	pipelines[handle.id] = desc;
	// Enumerators are logged as plain numbers. Reordering one of these enums therefore changes the
	// log text that tests expect.
	Note(fmt::format("create_pipeline program {} primitive {} -> {}", static_cast<int>(desc.program),
		static_cast<int>(desc.primitive), H(handle)));
	return handle;
}

void RecordingRhi::destroy_pipeline(Handle<Pipeline> handle)
{
	// Erasing an id that isn't in the map does nothing, so a second destroy passes quietly and
	// shows only as a second log line.
	pipelines.erase(handle.id);
	Note("destroy_pipeline " + H(handle));
}

Handle<Texture> RecordingRhi::create_texture(const TextureDesc &desc)
{
	const Handle<Texture> handle{next_id_++, 1};
	live_textures[handle.id] = desc;
	Note(fmt::format("create_texture format {} {}x{} wrap {} {} filter {} {} -> {}", static_cast<int>(desc.format),
		desc.width, desc.height, static_cast<int>(desc.u_wrap), static_cast<int>(desc.v_wrap),
		static_cast<int>(desc.min), static_cast<int>(desc.mag), H(handle)));
	return handle;
}

void RecordingRhi::destroy_texture(Handle<Texture> handle)
{
	live_textures.erase(handle.id);
	Note("destroy_texture " + H(handle));
}

Handle<Buffer> RecordingRhi::create_buffer(const BufferDesc &desc)
{
	const Handle<Buffer> handle{next_id_++, 1};
	live_buffers[handle.id] = desc;
	Note(fmt::format("create_buffer size {} type {} usage {} -> {}", desc.size, static_cast<int>(desc.type),
		static_cast<int>(desc.usage), H(handle)));
	return handle;
}

void RecordingRhi::destroy_buffer(Handle<Buffer> handle)
{
	live_buffers.erase(handle.id);
	Note("destroy_buffer " + H(handle));
}

Handle<Renderbuffer> RecordingRhi::create_renderbuffer(const RenderbufferDesc &desc)
{
	const Handle<Renderbuffer> handle{next_id_++, 1};
	Note(fmt::format("create_renderbuffer {}x{} -> {}", desc.width, desc.height, H(handle)));
	return handle;
}

void RecordingRhi::destroy_renderbuffer(Handle<Renderbuffer> handle)
{
	Note("destroy_renderbuffer " + H(handle));
}

TextureDetails RecordingRhi::get_texture_details(Handle<Texture> texture)
{
	Note("get_texture_details " + H(texture));
	// Looks up by id and ignores the generation. A destroyed or unknown texture gives
	// value-initialised details instead of an error.
	const auto it = live_textures.find(texture.id);
	if (it == live_textures.end())
		return {};
	return {it->second.width, it->second.height, it->second.format};
}

Rect RecordingRhi::get_renderbuffer_size(Handle<Renderbuffer> renderbuffer)
{
	Note("get_renderbuffer_size " + H(renderbuffer));
	// Renderbuffer sizes aren't kept, so the answer is an empty rectangle even for one created
	// with a size.
	return {};
}

uint32_t RecordingRhi::get_buffer_size(Handle<Buffer> buffer)
{
	Note("get_buffer_size " + H(buffer));
	const auto it = live_buffers.find(buffer.id);
	// The size given at creation; uploads don't change it. An unknown or destroyed buffer answers
	// 0.
	return it == live_buffers.end() ? 0 : it->second.size;
}

void RecordingRhi::update_buffer(Ctx, Handle<Buffer> buffer, uint32_t offset, std::span<const std::byte> data)
{
	// The range isn't checked against the buffer's size, and uploads to one buffer aren't merged:
	// each stays a separate entry in call order.
	buffer_uploads.push_back({buffer, offset, Copy(data)});
	Note(fmt::format("update_buffer {} offset {} bytes {}", H(buffer), offset, data.size()));
}

void RecordingRhi::update_texture(Ctx, Handle<Texture> texture, Rect region, PixelFormat data_format,
	std::span<const std::byte> data)
{
	texture_uploads.push_back({texture, region, data_format, Copy(data)});
	Note(fmt::format("update_texture {} {} format {} bytes {}", H(texture), R(region), static_cast<int>(data_format),
		data.size()));
}

void RecordingRhi::update_texture_settings(Ctx, Handle<Texture> texture, TextureWrapMode u_wrap, TextureWrapMode v_wrap,
	TextureFilterMode min, TextureFilterMode mag)
{
	Note(fmt::format("update_texture_settings {} wrap {} {} filter {} {}", H(texture), static_cast<int>(u_wrap),
		static_cast<int>(v_wrap), static_cast<int>(min), static_cast<int>(mag)));
}

Handle<UniformSet> RecordingRhi::create_uniform_set(Ctx, const CreateUniformSetInfo &info)
{
	const Handle<UniformSet> handle{next_id_++, 1};
	// Copies the uniforms out of the caller's range, so a test can read them after the call has
	// returned.
	uniform_sets[handle.id] = {info.uniforms.begin(), info.uniforms.end()};
	Note(fmt::format("create_uniform_set uniforms {} -> {}", info.uniforms.size(), H(handle)));
	return handle;
}

Handle<BindingSet> RecordingRhi::create_binding_set(Ctx, Handle<Pipeline> pipeline, const CreateBindingSetInfo &info)
{
	const Handle<BindingSet> handle{next_id_++, 1};
	BindingSetRecord record{pipeline, {info.vertex_buffers.begin(), info.vertex_buffers.end()},
		{info.sampler_textures.begin(), info.sampler_textures.end()}};
	// Built from the record before the record is moved into the map below; afterwards its sampler
	// list could be empty. Two textures 3 and 4 give " #3 #4", and no samplers add nothing to the
	// line.
	std::string samplers;
	for (const SamplerTextureBinding &s : record.samplers)
		samplers += " " + H(s.texture);
	binding_sets[handle.id] = std::move(record);
	Note(fmt::format("create_binding_set {} buffers {} samplers{} -> {}", H(pipeline), info.vertex_buffers.size(),
		samplers, H(handle)));
	return handle;
}

Rhi::Ctx RecordingRhi::begin_graphics()
{
	// Contexts draw on the same counter as resources, so a begin_graphics between two creations
	// leaves a gap in the resource ids.
	const Ctx handle{next_id_++, 1};
	Note("begin_graphics -> " + H(handle));
	return handle;
}

void RecordingRhi::end_graphics(Ctx ctx)
{
	Note("end_graphics " + H(ctx));
}

void RecordingRhi::begin_default_render_pass(Ctx, bool clear)
{
	Note(fmt::format("begin_default_render_pass clear {}", clear));
}

void RecordingRhi::begin_render_pass(Ctx, const RenderPassBeginInfo &info)
{
	Note(fmt::format("begin_render_pass {} target {}", H(info.render_pass), H(info.color_attachment)));
}

void RecordingRhi::end_render_pass(Ctx)
{
	Note("end_render_pass");
}

void RecordingRhi::bind_pipeline(Ctx, Handle<Pipeline> pipeline)
{
	// Kept for the next draw_indexed. The handle isn't checked against the pipelines map.
	bound_pipeline_ = pipeline;
	Note("bind_pipeline " + H(pipeline));
}

void RecordingRhi::bind_uniform_set(Ctx, uint32_t group, Handle<UniformSet> set)
{
	Note(fmt::format("bind_uniform_set {} {}", group, H(set)));
}

void RecordingRhi::bind_binding_set(Ctx, Handle<BindingSet> set)
{
	bound_binding_set_ = set;
	// A new binding set drops the index buffer, so bind_index_buffer has to follow
	// bind_binding_set. In the other order the draw record holds a default handle for it.
	bound_index_buffer_ = {};
	Note("bind_binding_set " + H(set));
}

void RecordingRhi::bind_index_buffer(Ctx, Handle<Buffer> buffer)
{
	bound_index_buffer_ = buffer;
	Note("bind_index_buffer " + H(buffer));
}

void RecordingRhi::set_scissor(Ctx, const Rect &rect)
{
	Note("set_scissor " + R(rect));
}

void RecordingRhi::set_viewport(Ctx, const Rect &rect)
{
	Note("set_viewport " + R(rect));
}

void RecordingRhi::draw(Ctx, uint32_t vertex_count, uint32_t first_vertex)
{
	// Only logged. Draws without indices add no entry to draws, so a test must look for them in
	// the log.
	Note(fmt::format("draw {} {}", vertex_count, first_vertex));
}

void RecordingRhi::draw_indexed(Ctx, uint32_t index_count, uint32_t first_index)
{
	// Copies the handles as they stand now; later binds don't alter the record.
	draws.push_back({bound_pipeline_, bound_binding_set_, bound_index_buffer_, index_count, first_index});
	Note(fmt::format("draw_indexed {} {}", index_count, first_index));
}

void RecordingRhi::read_pixels(Ctx, const Rect &rect, PixelFormat format, std::span<std::byte> out)
{
	// Zeroes the output so that the caller reads defined bytes, though nothing was rendered.
	std::fill(out.begin(), out.end(), std::byte{0});
	Note(fmt::format("read_pixels {} format {}", R(rect), static_cast<int>(format)));
}

void RecordingRhi::copy_framebuffer_to_texture(Ctx, Handle<Texture> texture, const Rect &dst, const Rect &src)
{
	Note(fmt::format("copy_framebuffer_to_texture {} {} {}", H(texture), R(dst), R(src)));
}

void RecordingRhi::set_stencil_reference(Ctx, CullMode face, uint8_t reference)
{
	Note(fmt::format("set_stencil_reference {} {}", static_cast<int>(face), reference));
}

void RecordingRhi::set_stencil_compare_mask(Ctx, CullMode face, uint8_t mask)
{
	Note(fmt::format("set_stencil_compare_mask {} {}", static_cast<int>(face), mask));
}

void RecordingRhi::set_stencil_write_mask(Ctx, CullMode face, uint8_t mask)
{
	Note(fmt::format("set_stencil_write_mask {} {}", static_cast<int>(face), mask));
}

void RecordingRhi::present()
{
	Note("present");
}

void RecordingRhi::finish()
{
	// Sets last only until finish, so a test that wants their contents must read them first.
	// Textures, buffers, pipelines, uploads and draws stay, and a draw record may then name a set
	// that is no longer in the map.
	uniform_sets.clear();
	binding_sets.clear();
	Note("finish");
}

} // namespace yrvo::rhi::test
