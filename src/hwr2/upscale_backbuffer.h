// The base-resolution target every frame is composed in, and the blit that
// scales it onto the window: plain, sharp bilinear, CRT or sharp CRT, with
// aspect correction and a vertical flip.
#pragma once

#include <cstdint>

#include "hwr2/software_screen.h"
#include "rhi/rhi.h"

namespace yrvo::hwr2
{

class UpscaleBackbuffer
{
public:
	UpscaleBackbuffer() = default;
	UpscaleBackbuffer(UpscaleBackbuffer &&) noexcept = default;
	UpscaleBackbuffer &operator=(UpscaleBackbuffer &&) noexcept = default;
	UpscaleBackbuffer(const UpscaleBackbuffer &) = delete;
	UpscaleBackbuffer &operator=(const UpscaleBackbuffer &) = delete;

	// Opens a pass on the target at vid's size: kept from the last frame,
	// or cleared to black when the target was (re)made.
	void begin_pass(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx);
	rhi::Handle<rhi::Texture> color() const { return color_; }

private:
	rhi::Handle<rhi::Texture> color_;
	rhi::Handle<rhi::RenderPass> keep_pass_;
	rhi::Handle<rhi::RenderPass> wipe_clear_pass_;
};

// The CRT modes' dot texture: 12 x 4 RGBA texels, top row first.
extern const std::array<uint8_t, 12 * 4 * 4> kDotPattern;

// The two matrices of a blit: projection and model-view scales on x and y.
struct BlitScales
{
	float px, py, mx, my;
};
// For a source of aspect as in an output of aspect ao.
BlitScales BlitRectScales(float as, float ao);

class BlitRectPass
{
public:
	enum BlitMode : uint32_t
	{
		kNearest = 0,
		kSharpBilinear = 1,
		kCrt = 2,
		kCrtSharp = 3,
	};

	explicit BlitRectPass(BlitMode mode) : mode_(mode) {}
	BlitRectPass(BlitRectPass &&) noexcept = default;
	BlitRectPass &operator=(BlitRectPass &&) noexcept = default;
	BlitRectPass(const BlitRectPass &) = delete;
	BlitRectPass &operator=(const BlitRectPass &) = delete;

	// One draw of the source into output in the open pass.
	void draw(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx);

	rhi::Handle<rhi::Texture> texture;
	uint32_t texture_width = 0, texture_height = 0;
	rhi::Rect output;
	bool keep_aspect = false;
	bool flip_output = false;

private:
	BlitMode mode_;
	rhi::Handle<rhi::Pipeline> pipeline_;
	QuadBuffers quad_;
	rhi::Handle<rhi::Texture> crt_mask_;
	bool upload_mask_ = false;
};

} // namespace yrvo::hwr2
