// A render-hardware interface that draws nothing and keeps every call: a log
// line per call with its arguments, and the resources, uploads, sets and draws
// in forms a test can compare.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "rhi/rhi.h"

namespace yrvo::rhi::test
{

// Every handle it gives has an id of its own (counting from 1 over all kinds)
// and generation 1.
class RecordingRhi : public Rhi
{
public:
	// One update_texture call. The format is that of the data passed in, which is not compared
	// with the texture's own.
	struct TextureUpload
	{
		Handle<Texture> texture;
		Rect region;
		PixelFormat format;
		std::vector<uint8_t> data;
	};
	struct BufferUpload
	{
		Handle<Buffer> buffer;
		// Where the data starts in the buffer, as the caller gave it.
		uint32_t offset;
		std::vector<uint8_t> data;
	};
	// What create_binding_set was given, copied out of the caller's ranges. The textures and
	// buffers are named by handle only, so they may be destroyed while the record lives.
	struct BindingSetRecord
	{
		Handle<Pipeline> pipeline;
		std::vector<VertexAttributeBufferBinding> vertex_buffers;
		std::vector<SamplerTextureBinding> samplers;
	};
	// Everything bound when a draw was made.
	struct DrawRecord
	{
		Handle<Pipeline> pipeline;
		Handle<BindingSet> binding_set;
		// A default handle if no index buffer was bound after the last bind_binding_set.
		Handle<Buffer> index_buffer;
		// The index count and first index, as passed to draw_indexed.
		uint32_t count;
		uint32_t first;
	};

	// One line per call: "name arguments".
	std::vector<std::string> log;
	// The log lines that start with prefix.
	std::vector<std::string> Calls(const std::string &prefix) const;
	// Shares the prefix rule of Calls: Count("draw") includes draw_indexed lines as well.
	std::size_t Count(const std::string &prefix) const { return Calls(prefix).size(); }

	// Keyed by handle id. An entry appears on create and goes on destroy, so the size of the map
	// tells a test whether textures leak or are made twice.
	std::map<uint32_t, TextureDesc> live_textures;
	std::map<uint32_t, BufferDesc> live_buffers;
	// Destroyed pipelines leave this map too.
	std::map<uint32_t, PipelineDesc> pipelines;
	// Uploads are appended in call order and stay for the recorder's life, even after the texture
	// is destroyed. A reference into the vector is good only until the next upload may move its
	// elements.
	std::vector<TextureUpload> texture_uploads;
	std::vector<BufferUpload> buffer_uploads;
	// Both set maps are emptied by finish and have no other way to lose entries.
	std::map<uint32_t, BindingSetRecord> binding_sets;
	std::map<uint32_t, std::vector<UniformVariant>> uniform_sets;
	// Filled by draw_indexed alone.
	std::vector<DrawRecord> draws;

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

private:
	// Every override logs through here, so the order of the log is the order of the calls.
	void Note(const std::string &line) { log.push_back(line); }

	// Shared by all kinds of handle and never turned back, so an id isn't handed out again after a
	// destroy. That lets a test tell a recreated resource from the old one.
	uint32_t next_id_ = 1;
	// Bound state outlives the end of a render pass and finish; only another bind changes it.
	Handle<Pipeline> bound_pipeline_;
	Handle<BindingSet> bound_binding_set_;
	Handle<Buffer> bound_index_buffer_;
};

} // namespace yrvo::rhi::test
