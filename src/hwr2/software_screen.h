// The software screen on the device: the 8-bit frame uploaded as a texture of
// palette indices, and drawn as one, two or four split-screen views with their
// post-image effects (water ripple, heat haze, mirror, upside down).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "rhi/rhi.h"

namespace yrvo::hwr2
{

class PaletteManager;

// The unit quad the presenter's passes draw (x, y, z, u, v), and its triangles.
struct QuadVertex
{
	float x, y, z, u, v;
};
extern const std::array<QuadVertex, 4> kVerts;
extern const std::array<uint16_t, 6> kIndices;

// Keeps the quad's two buffers; uploads them once.
struct QuadBuffers
{
	rhi::Handle<rhi::Buffer> vertex_buffer;
	rhi::Handle<rhi::Buffer> index_buffer;
	bool upload_vertices = false;
	bool upload_indices = false;

	void prepass(rhi::Rhi &rhi);
	void transfer(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx);
};

class SoftwareScreenRenderer
{
public:
	SoftwareScreenRenderer() = default;
	SoftwareScreenRenderer(SoftwareScreenRenderer &&) noexcept = default;
	SoftwareScreenRenderer &operator=(SoftwareScreenRenderer &&) noexcept = default;
	SoftwareScreenRenderer(const SoftwareScreenRenderer &) = delete;
	SoftwareScreenRenderer &operator=(const SoftwareScreenRenderer &) = delete;

	// Uploads vid's screen (remade at a new size); rows go through the
	// staging buffer when the width is not a multiple of 4.
	void draw(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx);
	rhi::Handle<rhi::Texture> screen_texture() const { return texture_; }

private:
	rhi::Handle<rhi::Texture> texture_;
	int32_t width_ = 0, height_ = 0;
	std::vector<uint8_t> staging_;
};

struct PostimgScreenConfig
{
	rhi::Handle<rhi::Texture> source;
	bool indexed = false;
	glm::vec2 src_origin{0.f, 0.f};
	glm::vec2 src_extent{1.f, 1.f};
	uint8_t water = 0;
	uint8_t heat = 0;
	bool vflip = false;
	bool mirror = false;
};

extern const rhi::PipelineDesc kPostimgPipelineDesc;
extern const rhi::PipelineDesc kPostimgIndexedPipelineDesc;

// The viewport of view i of count views on a W x H target (origin bottom left).
rhi::Rect PostimgViewport(uint32_t count, uint32_t view, uint32_t width, uint32_t height);

class BlitPostimgScreens
{
public:
	explicit BlitPostimgScreens(PaletteManager *palette_manager) : palette_manager_(palette_manager) {}
	BlitPostimgScreens(BlitPostimgScreens &&) noexcept = default;
	BlitPostimgScreens &operator=(BlitPostimgScreens &&) noexcept = default;
	BlitPostimgScreens(const BlitPostimgScreens &) = delete;
	BlitPostimgScreens &operator=(const BlitPostimgScreens &) = delete;

	// One draw per view into the open render pass.
	void draw(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx);

	uint32_t screens = 0;
	std::array<PostimgScreenConfig, 4> views{};
	uint32_t target_width = 0, target_height = 0;

private:
	struct ViewDraw
	{
		rhi::Handle<rhi::Pipeline> pipeline;
		rhi::Handle<rhi::BindingSet> binding_set;
		rhi::Handle<rhi::UniformSet> uniform_set;
	};

	rhi::Handle<rhi::Pipeline> pipeline_;
	rhi::Handle<rhi::Pipeline> indexed_pipeline_;
	QuadBuffers quad_;
	std::array<ViewDraw, 4> draws_{};
	PaletteManager *palette_manager_ = nullptr;
};

} // namespace yrvo::hwr2
