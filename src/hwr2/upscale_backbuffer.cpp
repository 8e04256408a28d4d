/*
 * Keeps a colour target at the video size and draws a textured quad that scales a source into an
 * output rectangle. begin_pass decides whether the target's last contents can be loaded or a new
 * texture must be cleared. BlitRectPass makes its GPU objects on the first draw and reuses them,
 * while uniforms and bindings are made anew for each draw. A pass object keeps one mode, which
 * fixes its program, uniforms and samplers.
 */
#include "hwr2/upscale_backbuffer.h"

#include <array>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "screen/screen.h"
#include "sdl/i_system.h"

namespace yrvo::hwr2
{

// Leaves the render pass open, so the caller draws into it and ends it. A null pass after the
// first block means that the target is absent or has the wrong size.
void UpscaleBackbuffer::begin_pass(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx)
{
	const uint32_t width = static_cast<uint32_t>(vid.width), height = static_cast<uint32_t>(vid.height);
	rhi::Handle<rhi::RenderPass> pass;
	if (color_)
	{
		const rhi::TextureDetails details = rhi.get_texture_details(color_);
		if (details.width == width && details.height == height)
		{
			// Render passes describe the load operation, not the texture, so both are made once
			// and survive a change of size.
			if (!keep_pass_)
				keep_pass_ = rhi.create_render_pass({false, rhi::AttachmentLoadOp::kLoad});
			pass = keep_pass_;
		}
	}
	if (!pass)
	{
		// Handles taken from color() before a resize no longer name a live texture after this.
		if (color_)
			rhi.destroy_texture(color_);
		color_ = rhi.create_texture({rhi::PixelFormat::kRGBA8, width, height, rhi::TextureWrapMode::kClamp,
			rhi::TextureWrapMode::kClamp, rhi::TextureFilterMode::kNearest, rhi::TextureFilterMode::kNearest});
		// A new texture has no contents worth loading, so its first pass clears; the next call at
		// the same size loads.
		if (!wipe_clear_pass_)
			wipe_clear_pass_ = rhi.create_render_pass({false, rhi::AttachmentLoadOp::kClear});
		pass = wipe_clear_pass_;
	}
	rhi.begin_render_pass(ctx, {pass, color_, std::nullopt, {0.f, 0.f, 0.f, 1.f}});
}

namespace
{

constexpr uint8_t R[4] = {255, 0, 0, 255}, G[4] = {0, 255, 0, 255}, B[4] = {0, 0, 255, 255}, K[4] = {0, 0, 0, 255};

// Flattens the rows into RGBA bytes. Row 1, column 2 is green, so its second byte, at (1 * 12 + 2)
// * 4 + 1 = 57, is 255. The black half-rows are two rows apart, which staggers the left and right
// halves.
constexpr std::array<uint8_t, 12 * 4 * 4> MakeDotPattern()
{
	const uint8_t *rows[4][12] = {
		{R, K, G, K, B, K, R, K, G, K, B, K},
		{R, K, G, K, B, K, K, K, K, K, K, K},
		{R, K, G, K, B, K, R, K, G, K, B, K},
		{K, K, K, K, K, K, R, K, G, K, B, K},
	};
	std::array<uint8_t, 12 * 4 * 4> texels{};
	for (std::size_t y = 0; y < 4; y++)
		for (std::size_t x = 0; x < 12; x++)
			for (std::size_t c = 0; c < 4; c++)
				texels[(y * 12 + x) * 4 + c] = rows[y][x][c];
	return texels;
}

rhi::PipelineDesc BlitDesc(BlitRectPass::BlitMode mode)
{
	rhi::PipelineDesc desc;
	switch (mode)
	{
	case BlitRectPass::kNearest: desc.program = rhi::PipelineProgram::kUnshaded; break;
	case BlitRectPass::kSharpBilinear: desc.program = rhi::PipelineProgram::kSharpBilinear; break;
	case BlitRectPass::kCrt: desc.program = rhi::PipelineProgram::kCrt; break;
	case BlitRectPass::kCrtSharp: desc.program = rhi::PipelineProgram::kCrtSharp; break;
	// I_Error does not return, so no description goes on without a program.
	default: I_Error("Unknown blit mode %u", static_cast<unsigned>(mode));
	}
	desc.vertex_input.buffer_layouts.push_back({sizeof(QuadVertex)});
	desc.vertex_input.attr_layouts.push_back({rhi::VertexAttributeName::kPosition, 0, 0});
	desc.vertex_input.attr_layouts.push_back({rhi::VertexAttributeName::kTexCoord0, 0, 12});
	desc.uniform_input.enabled_uniforms.push_back({rhi::UniformName::kProjection});
	// The second group must match group1 in draw: two matrices for the nearest mode, and the
	// source size as well for the others.
	if (mode == BlitRectPass::kNearest)
		desc.uniform_input.enabled_uniforms.push_back(
			{rhi::UniformName::kModelView, rhi::UniformName::kTexCoord0Transform});
	else
		desc.uniform_input.enabled_uniforms.push_back(
			{rhi::UniformName::kModelView, rhi::UniformName::kTexCoord0Transform, rhi::UniformName::kSampler0Size});
	desc.sampler_input.enabled_samplers.push_back(rhi::SamplerName::kSampler0);
	if (mode == BlitRectPass::kCrt || mode == BlitRectPass::kCrtSharp)
		desc.sampler_input.enabled_samplers.push_back(rhi::SamplerName::kSampler1);
	return desc;
}

} // namespace

const std::array<uint8_t, 12 * 4 * 4> kDotPattern = MakeDotPattern();

BlitScales BlitRectScales(float as, float ao)
{
	// Equal aspects multiply out to 2 across and -2 down, which is the full fit. A 4:3 source in a
	// 16:9 output gives px = 0.5625 and mx = 2.667, so 1.5 across: three quarters of the width.
	// The other way round, 2 across and -1.333 * 1.125 = -1.5 down.
	return {ao < as ? 1.f : 1.f / ao, as > ao ? -ao : -1.f, ao < as ? 2.f : 2.f * as, as > ao ? 2.f / as : 2.f};
}

void BlitRectPass::draw(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx)
{
	const bool crt = mode_ == kCrt || mode_ == kCrtSharp;
	if (!pipeline_)
		pipeline_ = rhi.create_pipeline(BlitDesc(mode_));
	quad_.prepass(rhi);
	// The mask is made once for each pass object; the flag carries its single upload over to the
	// transfer step below.
	if (crt && !crt_mask_)
	{
		crt_mask_ = rhi.create_texture({rhi::PixelFormat::kRGBA8, 12, 4, rhi::TextureWrapMode::kRepeat,
			rhi::TextureWrapMode::kRepeat, rhi::TextureFilterMode::kLinear, rhi::TextureFilterMode::kLinear});
		upload_mask_ = true;
	}

	quad_.transfer(rhi, ctx);
	if (upload_mask_)
	{
		rhi.update_texture(ctx, crt_mask_, {0, 0, 12, 4}, rhi::PixelFormat::kRGBA8,
			std::as_bytes(std::span(kDotPattern)));
		upload_mask_ = false;
	}
	// Equal aspects stretch the source over the whole output. The height tests also keep the
	// divisions below from dividing by zero.
	float as = 1.f, ao = 1.f;
	if (keep_aspect && texture_height && output.h)
	{
		as = static_cast<float>(texture_width) / static_cast<float>(texture_height);
		ao = static_cast<float>(output.w) / static_cast<float>(output.h);
	}
	const BlitScales scales = BlitRectScales(as, ao);
	glm::mat4 projection(1.f), modelview(1.f);
	projection[0][0] = scales.px;
	projection[1][1] = scales.py;
	modelview[0][0] = scales.mx;
	modelview[1][1] = scales.my;
	glm::mat3 texcoords(1.f);
	if (flip_output)
	{
		// Turns v into 1 - v, so 0.25 reads at 0.75. The offset sits in column 2 because glm
		// stores columns first.
		texcoords[1][1] = -1.f;
		texcoords[2][1] = 1.f;
	}
	const rhi::UniformVariant group0[] = {projection};
	const rhi::Handle<rhi::UniformSet> set0 = rhi.create_uniform_set(ctx, {group0});
	std::vector<rhi::UniformVariant> group1 = {modelview, texcoords};
	if (mode_ != kNearest)
	{
		// The size comes from the texture itself; texture_width and texture_height serve only the
		// aspect.
		const rhi::TextureDetails details = rhi.get_texture_details(texture);
		group1.push_back(glm::vec2(static_cast<float>(details.width), static_cast<float>(details.height)));
	}
	const rhi::Handle<rhi::UniformSet> set1 = rhi.create_uniform_set(ctx, {group1});
	const rhi::VertexAttributeBufferBinding vertices[] = {{0, quad_.vertex_buffer}};
	std::vector<rhi::SamplerTextureBinding> samplers = {{rhi::SamplerName::kSampler0, texture}};
	if (crt)
		samplers.push_back({rhi::SamplerName::kSampler1, crt_mask_});
	// Made for every draw, as the source texture is a public field that may change between draws.
	const rhi::Handle<rhi::BindingSet> bindings = rhi.create_binding_set(ctx, pipeline_, {vertices, samplers});

	rhi.bind_pipeline(ctx, pipeline_);
	rhi.set_viewport(ctx, output);
	rhi.bind_uniform_set(ctx, 0, set0);
	rhi.bind_uniform_set(ctx, 1, set1);
	rhi.bind_binding_set(ctx, bindings);
	rhi.bind_index_buffer(ctx, quad_.index_buffer);
	rhi.draw_indexed(ctx, 6, 0);
}

} // namespace yrvo::hwr2
