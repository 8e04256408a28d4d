// The OpenGL 2 device on a real window (Xvfb with Mesa's llvmpipe), with the
// base shaders archive loaded, and small helpers to draw and read back.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "rhi/gl2/gl2_rhi.h"
#include "support/test_world.h"

struct SDL_Window;

namespace yrvo::rhi::test
{

using Bytes = std::vector<uint8_t>;

std::span<const std::byte> AsBytes(const Bytes &bytes);
template <class T>
std::span<const std::byte> AsBytes(const std::vector<T> &items)
{
	return std::as_bytes(std::span<const T>(items));
}

// A pixel of an RGBA8 read-back.
struct Rgba
{
	int r, g, b, a;
	bool operator==(const Rgba &) const = default;
};
void PrintTo(const Rgba &c, std::ostream *os);

class Gl2Device : public TestWorld
{
protected:
	void SetUp() override;
	void TearDown() override;
	// Loads the base archive the shader lists are read from.
	virtual void LoadShaders();

	// Loads the fixtures' test palette as the palette shown.
	void LoadTestPalette();
	// Opaque colour of an index of the palette shown.
	static Rgba PaletteColor(int index);

	// A texture with nearest filtering and clamped edges.
	Handle<Texture> MakeTexture(PixelFormat format, uint32_t w, uint32_t h, const Bytes &pixels = {},
		TextureFilterMode filter = TextureFilterMode::kNearest);
	// An RGBA8 target cleared (or kept) by a pass on it.
	void BeginPass(Handle<Texture> target, AttachmentLoadOp load, glm::vec4 clear = {0, 0, 0, 1});
	// The RGBA8 pixels of rect of the pass begun last, top row first.
	std::vector<Rgba> Read(const Rect &rect);
	Rgba ReadPixel(int x, int y) { return Read({x, y, 1, 1})[0]; }

	// The vertex buffer of a quad over clip space (position, texture
	// coordinate: stride 20) and its two triangles' indices.
	Handle<Buffer> QuadVertices(float x0 = -1, float x1 = 1);
	Handle<Buffer> QuadIndices();

	// An "unshaded" pipeline: position and texture coordinate, one texture.
	PipelineDesc UnshadedDesc() const;
	// Binds the pipeline with identity matrices, the texture and the quad.
	void BindUnshaded(Handle<Pipeline> pipeline, Handle<Texture> texture, Handle<Buffer> vertices,
		Handle<Buffer> indices);
	// BindUnshaded, then draws the quad indexed.
	void DrawUnshaded(Handle<Pipeline> pipeline, Handle<Texture> texture, Handle<Buffer> vertices,
		Handle<Buffer> indices, uint32_t first_index = 0);

	// Live shader and program objects of the context.
	int LiveGlObjects();

	SDL_Window *window_ = nullptr;
	void *context_ = nullptr;
	std::unique_ptr<Gl2Rhi> rhi_;
	Rhi::Ctx ctx_;
};

} // namespace yrvo::rhi::test
