/*
 * Blends a wipe's start and end images through a mask read from a lump. Each draw takes the wipe
 * globals, builds the lump name from type and frame, derives the mask's size from the lump's
 * length and uploads the bytes as a one-channel texture. That texture is destroyed before draw
 * returns, while the pipeline and the quad buffers are kept for later frames. The caller sets both
 * images and the viewport size, and opens the render pass, beforehand.
 */
#include "hwr2/postprocess_wipe.h"

#include <fmt/format.h>

#include <glm/mat4x4.hpp>

#include "game/f_wipe.h"
#include "resources/w_wad.h"

namespace yrvo::hwr2
{

namespace
{

rhi::PipelineDesc WipeDesc()
{
	rhi::PipelineDesc desc;
	desc.program = rhi::PipelineProgram::kPostprocessWipe;
	desc.vertex_input.buffer_layouts.push_back({sizeof(QuadVertex)});
	desc.vertex_input.attr_layouts.push_back({rhi::VertexAttributeName::kPosition, 0, 0});
	// Offset 12 skips the three position floats, so u and v are read right after them.
	desc.vertex_input.attr_layouts.push_back({rhi::VertexAttributeName::kTexCoord0, 0, 12});
	// Values are matched to this list by position: the uniform array in draw() must keep the order
	// projection, tint mode, encore value.
	desc.uniform_input.enabled_uniforms.push_back(
		{rhi::UniformName::kProjection, rhi::UniformName::kWipeColorizeMode, rhi::UniformName::kWipeEncoreSwizzle});
	desc.sampler_input.enabled_samplers = {rhi::SamplerName::kSampler0, rhi::SamplerName::kSampler1,
		rhi::SamplerName::kSampler2};
	return desc;
}

// The mask's size for its lump length; none for another length.
std::optional<std::pair<uint32_t, uint32_t>> MaskSize(std::size_t length)
{
	// Each length is width times height at one byte a pixel, as 80 * 50 = 4000. The widths are all
	// multiples of 4, so the rows upload without padding.
	switch (length)
	{
	case 4000: return std::pair{80u, 50u};
	case 16000: return std::pair{160u, 100u};
	case 64000: return std::pair{320u, 200u};
	case 256000: return std::pair{640u, 400u};
	default: return std::nullopt;
	}
}

int32_t TintMode(int32_t slot)
{
	// The first test that holds decides; a slot that passes none gives 0, the plain crossfade.
	if (F_WipeIsToBlack(slot))
		return 2;
	if (F_WipeIsToWhite(slot))
		return 3;
	if (F_WipeIsToInvert(slot))
		return 1;
	return 0;
}

} // namespace

const rhi::PipelineDesc kWipePipelineDesc = WipeDesc();

std::optional<std::string> WipeMaskName(uint32_t type, uint32_t frame)
{
	// The format pads to two digits but never cuts, so 100 would make a name longer than the eight
	// characters a lump name can hold.
	if (type > 99 || frame > 99)
		return std::nullopt;
	return fmt::format("FADE{:02d}{:02d}", type, frame);
}

std::optional<WipeMask> LoadWipeMask(uint32_t type, uint32_t frame, bool reverse)
{
	const std::optional<std::string> name = WipeMaskName(type, frame);
	if (!name)
		return std::nullopt;
	const lumpnum_t lump = W_CheckNumForName(name->c_str());
	if (lump == LUMPERROR)
		return std::nullopt;
	const std::size_t length = W_LumpLength(lump);
	const auto size = MaskSize(length);
	if (!size)
		return std::nullopt;
	WipeMask mask{size->first, size->second, std::vector<uint8_t>(length)};
	W_ReadLump(lump, mask.data.data());
	// Swaps the ends of the 0..32 range: 0 becomes 32, 8 becomes 24 and 16 stays.
	if (reverse)
		for (uint8_t &value : mask.data)
			value = static_cast<uint8_t>(32 - value);
	return mask;
}

void PostprocessWipePass::draw(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx)
{
	if (!pipeline_)
		pipeline_ = rhi.create_pipeline(kWipePipelineDesc);
	quad_.prepass(rhi);
	tint_mode_ = TintMode(g_wipemode);
	encore_swizzle_ = g_wipeencorewiggle;
	if (std::optional<WipeMask> mask = LoadWipeMask(g_wipetype, g_wipeframe, g_wipereverse != 0))
	{
		mask_ = std::move(*mask);
		wipe_tex_ = rhi.create_texture({rhi::PixelFormat::kR8, mask_.width, mask_.height, rhi::TextureWrapMode::kClamp,
			rhi::TextureWrapMode::kClamp, rhi::TextureFilterMode::kNearest, rhi::TextureFilterMode::kNearest});
	}

	// wipe_tex_ is null here when no mask was loaded, because every draw resets it at its end. The
	// clean-up below runs even if nothing is drawn.
	if (wipe_tex_ && start && end)
	{
		quad_.transfer(rhi, ctx);
		rhi.update_texture(ctx, wipe_tex_,
			{0, 0, static_cast<int32_t>(mask_.width), static_cast<int32_t>(mask_.height)}, rhi::PixelFormat::kR8,
			std::as_bytes(std::span(mask_.data)));
		// The quad spans -0.5 to 0.5, so a scale of 2 stretches it over the whole -1 to 1 clip
		// range.
		glm::mat4 projection(1.f);
		projection[0][0] = 2.f;
		projection[1][1] = 2.f;
		const rhi::UniformVariant uniforms[] = {projection, tint_mode_, encore_swizzle_};
		const rhi::Handle<rhi::UniformSet> set = rhi.create_uniform_set(ctx, {uniforms});
		const rhi::VertexAttributeBufferBinding vertices[] = {{0, quad_.vertex_buffer}};
		const rhi::SamplerTextureBinding samplers[] = {{rhi::SamplerName::kSampler0, start},
			{rhi::SamplerName::kSampler1, end}, {rhi::SamplerName::kSampler2, wipe_tex_}};
		const rhi::Handle<rhi::BindingSet> bindings = rhi.create_binding_set(ctx, pipeline_, {vertices, samplers});
		rhi.bind_pipeline(ctx, pipeline_);
		rhi.set_viewport(ctx, {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)});
		rhi.bind_uniform_set(ctx, 0, set);
		rhi.bind_binding_set(ctx, bindings);
		rhi.bind_index_buffer(ctx, quad_.index_buffer);
		rhi.draw_indexed(ctx, 6, 0);
	}
	if (wipe_tex_)
		rhi.destroy_texture(wipe_tex_);
	// Without this reset, a later frame that finds no mask would draw with a destroyed texture.
	wipe_tex_ = {};
	mask_ = {};
}

} // namespace yrvo::hwr2
