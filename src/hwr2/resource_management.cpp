/*
 * Makes the textures through which palette indices become colours, and turns flats into
 * index-and-opacity textures. Colormaps and light tables are cached by the table's address, not
 * its contents, until destroy_per_frame_resources empties both maps. Flats are cached by lump
 * number and stay for later frames. PaletteManager::update fills the palette and identity
 * textures, so it has to run before a pass samples them.
 */
#include "hwr2/resource_management.h"

#include <array>
#include <bit>
#include <numeric>
#include <vector>

#include "core/z_zone.h"
#include "resources/w_wad.h"
#include "screen/v_video.h"

namespace yrvo::hwr2
{

namespace
{

constexpr uint8_t kFlatTransparentIndex = 247;

// Nearest filtering matters because the texels are table entries: a blend of indices 10 and 20
// would give 15, an unrelated colour. Clamping keeps a lookup at one end from wrapping to the
// other.
rhi::TextureDesc LookupDesc(rhi::PixelFormat format, uint32_t width, uint32_t height)
{
	return {format, width, height, rhi::TextureWrapMode::kClamp, rhi::TextureWrapMode::kClamp,
		rhi::TextureFilterMode::kNearest, rhi::TextureFilterMode::kNearest};
}

// The span only views the memory, so data must stay alive while it is used.
std::span<const std::byte> Bytes(const uint8_t *data, std::size_t size)
{
	return std::as_bytes(std::span<const uint8_t>(data, size));
}

// The table's texture from the map, made and uploaded on its first request.
rhi::Handle<rhi::Texture> FindOrUpload(std::unordered_map<const uint8_t *, rhi::Handle<rhi::Texture>> &map,
	rhi::Rhi &rhi, rhi::Rhi::Ctx ctx, const uint8_t *table, uint32_t rows)
{
	// A hit uploads nothing, so a table changed in place after its first request keeps its old
	// texture until the maps are cleared.
	if (const auto it = map.find(table); it != map.end())
		return it->second;
	const rhi::Handle<rhi::Texture> texture = rhi.create_texture(LookupDesc(rhi::PixelFormat::kR8, 256, rows));
	// The table must hold 256 bytes for each row: 256 for a colormap, 8192 for a light table of 32
	// rows.
	rhi.update_texture(ctx, texture, {0, 0, 256, static_cast<int32_t>(rows)}, rhi::PixelFormat::kR8,
		Bytes(table, 256 * rows));
	map.emplace(table, texture);
	return texture;
}

} // namespace

void PaletteManager::update(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx)
{
	if (!palette_)
		palette_ = rhi.create_texture(LookupDesc(rhi::PixelFormat::kRGBA8, 256, 1));
	if (!default_colormap_)
		default_colormap_ = rhi.create_texture(LookupDesc(rhi::PixelFormat::kR8, 256, 1));
	// Before any palette is loaded the texture keeps what it had.
	if (pLocalPalette)
		rhi.update_texture(ctx, palette_, {0, 0, 256, 1}, rhi::PixelFormat::kRGBA8,
			Bytes(reinterpret_cast<const uint8_t *>(pLocalPalette), 256 * sizeof(RGBA_t)));
	// Entry i holds i, so a lookup through this map leaves every index unchanged.
	std::array<uint8_t, 256> identity;
	std::iota(identity.begin(), identity.end(), 0);
	rhi.update_texture(ctx, default_colormap_, {0, 0, 256, 1}, rhi::PixelFormat::kR8,
		Bytes(identity.data(), identity.size()));
}

rhi::Handle<rhi::Texture> PaletteManager::find_or_create_colormap(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx,
	const uint8_t *colormap)
{
	return FindOrUpload(colormaps_, rhi, ctx, colormap, 1);
}

rhi::Handle<rhi::Texture> PaletteManager::find_or_create_extra_lighttable(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx,
	const uint8_t *table)
{
	return FindOrUpload(lighttables_, rhi, ctx, table, 32);
}

void PaletteManager::destroy_per_frame_resources(rhi::Rhi &rhi)
{
	// The textures go before the maps are cleared, as the maps hold the handles needed to destroy
	// them. Handles handed out earlier in the frame are invalid from here on.
	for (const auto &[table, texture] : colormaps_)
		rhi.destroy_texture(texture);
	for (const auto &[table, texture] : lighttables_)
		rhi.destroy_texture(texture);
	colormaps_.clear();
	lighttables_.clear();
}

uint32_t flat_side_for_length(std::size_t length)
{
	return V_FlatSide(length);
}

rhi::Handle<rhi::Texture> FlatTextureManager::find_or_create_indexed(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx, uint32_t lump)
{
	if (const auto it = flats_.find(lump); it != flats_.end())
		return it->second;
	const std::size_t length = W_LumpLength(lump);
	const uint32_t side = flat_side_for_length(length);
	const auto *data = side ? static_cast<const uint8_t *>(W_CacheLumpNum(lump, ZT_CACHE)) : nullptr;
	if (!data)
	{
		// The null handle is cached too, so an unusable lump is examined once and later requests
		// return at the lookup above.
		flats_.emplace(lump, rhi::Handle<rhi::Texture>{});
		return {};
	}
	const rhi::Handle<rhi::Texture> texture = rhi.create_texture(
		{rhi::PixelFormat::kRG8, side, side, rhi::TextureWrapMode::kRepeat, rhi::TextureWrapMode::kRepeat,
			rhi::TextureFilterMode::kNearest, rhi::TextureFilterMode::kNearest});
	flats_.emplace(lump, texture);

	// Rows of an odd side (1 for 1 or 2 bytes, 5 for 32...) get one transparent
	// pixel more, as uploads read rows on four-byte boundaries.
	const std::size_t stride = side + (side & 1);
	// Side 5 gives stride 6: a row takes 12 bytes instead of 10, and the buffer 60.
	std::vector<uint8_t> rg(stride * side * 2, 0);
	for (std::size_t y = 0; y < side; y++)
		for (std::size_t x = 0; x < side; x++)
		{
			// The source rows are packed at side bytes, without the padding. A 512-byte lump has
			// side 22, so its first 484 bytes are read and the rest ignored.
			const uint8_t index = data[y * side + x];
			rg[(y * stride + x) * 2] = index;
			// The second channel is the opacity, either 0 or 255.
			rg[(y * stride + x) * 2 + 1] = index == kFlatTransparentIndex ? 0 : 255;
		}
	const int32_t s = static_cast<int32_t>(side);
	rhi.update_texture(ctx, texture, {0, 0, s, s}, rhi::PixelFormat::kRG8, Bytes(rg.data(), rg.size()));
	return texture;
}

} // namespace yrvo::hwr2
