// One frame of a screen wipe: the start and end images blended through the
// frame's fade mask, crossfaded or faded through black, white or an inverted image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hwr2/software_screen.h"
#include "rhi/rhi.h"

namespace yrvo::hwr2
{

extern const rhi::PipelineDesc kWipePipelineDesc;

// The mask lump's name for a wipe type and frame ("FADE0307"); none above 99.
std::optional<std::string> WipeMaskName(uint32_t type, uint32_t frame);

// A fade mask read from its lump: its size and bytes (0..32 each).
struct WipeMask
{
	uint32_t width = 0, height = 0;
	std::vector<uint8_t> data;
};
// The type and frame's mask, reversed (b becomes 32 - b) when asked; none for
// a missing lump or a length that is no mask size.
std::optional<WipeMask> LoadWipeMask(uint32_t type, uint32_t frame, bool reverse);

class PostprocessWipePass
{
public:
	PostprocessWipePass() = default;
	PostprocessWipePass(PostprocessWipePass &&) noexcept = default;
	PostprocessWipePass &operator=(PostprocessWipePass &&) noexcept = default;
	PostprocessWipePass(const PostprocessWipePass &) = delete;
	PostprocessWipePass &operator=(const PostprocessWipePass &) = delete;

	// Draws the wipe frame of the wipe globals into the open pass; nothing
	// without a mask or either image.
	void draw(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx);

	rhi::Handle<rhi::Texture> start;
	rhi::Handle<rhi::Texture> end;
	uint32_t width = 0, height = 0;

private:
	rhi::Handle<rhi::Pipeline> pipeline_;
	QuadBuffers quad_;
	rhi::Handle<rhi::Texture> wipe_tex_;
	int32_t tint_mode_ = 0;
	int32_t encore_swizzle_ = 0;
	WipeMask mask_;
};

} // namespace yrvo::hwr2
