// The lookup textures the paletted shaders read: the palette shown, the
// identity colormap and per-frame colour translations and light tables, and
// flats as indexed textures for textured 2D fills.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "rhi/rhi.h"

namespace yrvo::hwr2
{

class PaletteManager
{
public:
	PaletteManager() = default;
	PaletteManager(PaletteManager &&) noexcept = default;
	PaletteManager &operator=(PaletteManager &&) noexcept = default;
	PaletteManager(const PaletteManager &) = delete;
	PaletteManager &operator=(const PaletteManager &) = delete;

	// Once per frame: makes the palette and identity textures on first use
	// and uploads the palette shown and the identity map.
	void update(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx);
	// The texture of a 256-byte translation, made on its first use this frame.
	rhi::Handle<rhi::Texture> find_or_create_colormap(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx, const uint8_t *colormap);
	// The same for a 256 × 32 light table.
	rhi::Handle<rhi::Texture> find_or_create_extra_lighttable(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx, const uint8_t *table);
	// At the end of a frame: the translation and light-table textures go.
	void destroy_per_frame_resources(rhi::Rhi &rhi);

	rhi::Handle<rhi::Texture> palette() const { return palette_; }
	rhi::Handle<rhi::Texture> default_colormap() const { return default_colormap_; }

private:
	rhi::Handle<rhi::Texture> palette_;
	rhi::Handle<rhi::Texture> default_colormap_;
	std::unordered_map<const uint8_t *, rhi::Handle<rhi::Texture>> colormaps_;
	std::unordered_map<const uint8_t *, rhi::Handle<rhi::Texture>> lighttables_;
};

class FlatTextureManager
{
public:
	FlatTextureManager() = default;
	FlatTextureManager(FlatTextureManager &&) noexcept = default;
	FlatTextureManager &operator=(FlatTextureManager &&) noexcept = default;
	FlatTextureManager(const FlatTextureManager &) = delete;
	FlatTextureManager &operator=(const FlatTextureManager &) = delete;

	// The flat's indexed texture (index 247 transparent), made on first use;
	// a null handle for a lump whose length gives no square side.
	rhi::Handle<rhi::Texture> find_or_create_indexed(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx, uint32_t lump);

private:
	std::unordered_map<uint32_t, rhi::Handle<rhi::Texture>> flats_;
};

// The side of a square flat of length bytes: the whole part of its square
// root when length is a power of two (22 for 512), else 0.
uint32_t flat_side_for_length(std::size_t length);

} // namespace yrvo::hwr2
