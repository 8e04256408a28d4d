/*
 * Uploads the 8-bit software frame as a texture and draws textures as split-screen views.
 * SoftwareScreenRenderer keeps the uploaded frame, whose handle can serve as the source of a view
 * in BlitPostimgScreens. The blit first builds the bindings and uniforms of all views, then
 * records one draw for each. Both it and the wipe pass use QuadBuffers, where prepass creates the
 * buffers and transfer, which must come after it, fills them. Indexed views also sample the
 * palette texture, so PaletteManager has to be updated before they are drawn.
 */
#include "hwr2/software_screen.h"

#include <algorithm>
#include <cstring>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "playsim/p_tick.h"
#include "hwr2/resource_management.h"
#include "screen/screen.h"

namespace yrvo::hwr2
{

// The quad is centred on the origin with sides of length 1, so a projection scale of 2 fills clip
// space. v grows with y.
const std::array<QuadVertex, 4> kVerts = {{
	{-.5f, -.5f, 0.f, 0.f, 0.f},
	{.5f, -.5f, 0.f, 1.f, 0.f},
	{-.5f, .5f, 0.f, 0.f, 1.f},
	{.5f, .5f, 0.f, 1.f, 1.f},
}};
// The two triangles share the edge between corners 1 and 2 and wind the same way.
const std::array<uint16_t, 6> kIndices = {0, 1, 2, 1, 3, 2};

void QuadBuffers::prepass(rhi::Rhi &rhi)
{
	if (!vertex_buffer)
	{
		vertex_buffer = rhi.create_buffer(
			{sizeof kVerts, rhi::BufferType::kVertexBuffer, rhi::BufferUsage::kImmutable});
		// A new buffer has no contents yet, and filling it takes a context that prepass isn't
		// given, so the flag leaves the upload to transfer.
		upload_vertices = true;
	}
	if (!index_buffer)
	{
		index_buffer = rhi.create_buffer(
			{sizeof kIndices, rhi::BufferType::kIndexBuffer, rhi::BufferUsage::kImmutable});
		upload_indices = true;
	}
}

void QuadBuffers::transfer(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx)
{
	if (upload_vertices)
		rhi.update_buffer(ctx, vertex_buffer, 0, std::as_bytes(std::span(kVerts)));
	if (upload_indices)
		rhi.update_buffer(ctx, index_buffer, 0, std::as_bytes(std::span(kIndices)));
	// Clearing the flags makes later calls send nothing; the immutable buffers are filled once.
	upload_vertices = upload_indices = false;
}

// ---------------------------------------------------------------- the screen upload

void SoftwareScreenRenderer::draw(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx)
{
	const int32_t width = vid.width, height = vid.height;
	// Leaves the texture alone, so screen_texture() still gives the last uploaded frame, or a null
	// handle if there was none.
	if (!vid.screenbuf || width <= 0 || height <= 0)
		return;
	// A texture's size is set when it is made, so a new screen size needs a new one. Handles taken
	// from screen_texture() before this call are then invalid and must be fetched again.
	if (texture_ && (width_ != width || height_ != height))
	{
		rhi.destroy_texture(texture_);
		texture_ = {};
	}
	if (!texture_)
	{
		texture_ = rhi.create_texture({rhi::PixelFormat::kR8, static_cast<uint32_t>(width),
			static_cast<uint32_t>(height), rhi::TextureWrapMode::kClamp, rhi::TextureWrapMode::kClamp,
			rhi::TextureFilterMode::kNearest, rhi::TextureFilterMode::kNearest});
		width_ = width;
		height_ = height;
	}
	const std::size_t pixels = static_cast<std::size_t>(width) * height;
	std::span<const std::byte> data = std::as_bytes(std::span<const uint8_t>(vid.screenbuf, pixels));
	if (width % 4 != 0)
	{
		// Rounds up to a multiple of 4: width 1366 gives stride 1368, with two zero bytes ending
		// each row.
		const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
		staging_.assign(stride * height, 0);
		for (int32_t y = 0; y < height; y++)
			std::memcpy(staging_.data() + stride * y, vid.screenbuf + static_cast<std::size_t>(width) * y, width);
		// data now points into staging_, which must not be resized before the upload below.
		data = std::as_bytes(std::span<const uint8_t>(staging_));
	}
	rhi.update_texture(ctx, texture_, {0, 0, width, height}, rhi::PixelFormat::kR8, data);
}

// ---------------------------------------------------------------- the views

namespace
{

rhi::PipelineDesc PostimgDesc(bool indexed)
{
	rhi::PipelineDesc desc;
	desc.program = rhi::PipelineProgram::kPostimg;
	desc.vertex_input.buffer_layouts.push_back({sizeof(QuadVertex)});
	desc.vertex_input.attr_layouts.push_back({rhi::VertexAttributeName::kPosition, 0, 0});
	desc.vertex_input.attr_layouts.push_back({rhi::VertexAttributeName::kTexCoord0, 0, 12});
	// draw() fills these by position, so its uniform array has to follow the same order.
	desc.uniform_input.enabled_uniforms.push_back({rhi::UniformName::kTime, rhi::UniformName::kProjection,
		rhi::UniformName::kModelView, rhi::UniformName::kTexCoord0Transform, rhi::UniformName::kTexCoord0Min,
		rhi::UniformName::kTexCoord0Max, rhi::UniformName::kPostimgWater, rhi::UniformName::kPostimgHeat});
	desc.sampler_input.enabled_samplers.push_back(rhi::SamplerName::kSampler0);
	// The second sampler is the palette through which the source's indices are looked up.
	if (indexed)
		desc.sampler_input.enabled_samplers.push_back(rhi::SamplerName::kSampler1);
	return desc;
}

// (u, v, 1) to the view's region, mirrored or flipped.
glm::mat3 RegionTransform(const PostimgScreenConfig &view)
{
	// glm matrices are indexed by column first, so m[2] holds the offset. With origin 0.5 and
	// extent 0.5, a mirrored u becomes 1 - 0.5u: it runs from 1 down to 0.5 and stays within the
	// same region.
	const glm::vec2 origin = view.src_origin, extent = view.src_extent;
	glm::mat3 m(1.f);
	m[0][0] = view.mirror ? -extent.x : extent.x;
	m[2][0] = view.mirror ? origin.x + extent.x : origin.x;
	m[1][1] = view.vflip ? -extent.y : extent.y;
	m[2][1] = view.vflip ? origin.y + extent.y : origin.y;
	return m;
}

} // namespace

const rhi::PipelineDesc kPostimgPipelineDesc = PostimgDesc(false);
const rhi::PipelineDesc kPostimgIndexedPipelineDesc = PostimgDesc(true);

rhi::Rect PostimgViewport(uint32_t count, uint32_t view, uint32_t width, uint32_t height)
{
	const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
	if (count <= 1)
		return {0, 0, w, h};
	// y counts from the bottom, so view 0 starts at h / 2 to land in the upper half.
	if (count == 2)
		return {0, view == 0 ? h / 2 : 0, w, h / 2};
	// Three views use the four-way layout too. On a 320 x 200 target view 0 sits at (0, 100), view
	// 1 at (160, 100), view 2 at (0, 0) and view 3 at (160, 0).
	return {(view & 1) ? w / 2 : 0, view < 2 ? h / 2 : 0, w / 2, h / 2};
}

void BlitPostimgScreens::draw(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx)
{
	if (!pipeline_)
		pipeline_ = rhi.create_pipeline(kPostimgPipelineDesc);
	if (!indexed_pipeline_)
		indexed_pipeline_ = rhi.create_pipeline(kPostimgIndexedPipelineDesc);
	quad_.prepass(rhi);
	draws_ = {};

	quad_.transfer(rhi, ctx);
	// views and draws_ have four entries, so a larger screens value is cut to 4; with 0 neither
	// loop runs.
	const uint32_t count = std::min<uint32_t>(screens, 4);
	glm::mat4 projection(1.f);
	projection[0][0] = 2.f;
	// The negative scale turns the quad over: its y = -0.5 edge, where v is 0, lands at the top,
	// which suits a source whose first row is the top one.
	projection[1][1] = -2.f;
	for (uint32_t i = 0; i < count; i++)
	{
		const PostimgScreenConfig &view = views[i];
		ViewDraw &draw = draws_[i];
		draw.pipeline = view.indexed ? indexed_pipeline_ : pipeline_;
		const rhi::VertexAttributeBufferBinding vertices[] = {{0, quad_.vertex_buffer}};
		// The bindings must match the chosen pipeline's samplers, so the palette is added for
		// indexed views only.
		std::vector<rhi::SamplerTextureBinding> samplers = {{rhi::SamplerName::kSampler0, view.source}};
		if (view.indexed && palette_manager_)
			samplers.push_back({rhi::SamplerName::kSampler1, palette_manager_->palette()});
		draw.binding_set = rhi.create_binding_set(ctx, draw.pipeline, {vertices, samplers});
		// Same order as in PostimgDesc. The two region corners after the transform are passed
		// unswapped, even when the view is mirrored or flipped.
		const rhi::UniformVariant uniforms[] = {static_cast<float>(leveltime), projection, glm::mat4(1.f),
			RegionTransform(view), view.src_origin, view.src_origin + view.src_extent, static_cast<int32_t>(view.water),
			static_cast<int32_t>(view.heat)};
		draw.uniform_set = rhi.create_uniform_set(ctx, {uniforms});
	}

	for (uint32_t i = 0; i < count; i++)
	{
		const ViewDraw &draw = draws_[i];
		rhi.bind_pipeline(ctx, draw.pipeline);
		// Takes the capped count, so the layout agrees with the number of views drawn.
		rhi.set_viewport(ctx, PostimgViewport(count, i, target_width, target_height));
		rhi.bind_uniform_set(ctx, 0, draw.uniform_set);
		rhi.bind_binding_set(ctx, draw.binding_set);
		rhi.bind_index_buffer(ctx, quad_.index_buffer);
		rhi.draw_indexed(ctx, 6, 0);
	}
}

} // namespace yrvo::hwr2
