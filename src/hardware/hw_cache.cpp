// The legacy renderer's picture cache: patches, colormapped patches, wall
// textures, flats and fade masks turned into images the driver uploads.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "core/z_zone.h"
#include "hardware/hw_drv.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_main.h"
#include "render/r_data.h"
#include "render/r_draw.h"
#include "resources/r_patch.h"
#include "resources/r_picformats.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"
#include "world/r_defs.h"

gltexture_t *gl_textures = nullptr;
gltexture_t *gl_flats = nullptr;
std::size_t gl_numtextures = 0;
int32_t gl_maptexturesloaded = 0;

namespace
{

constexpr uint32_t kWallFlags = GLTEXF_WRAPS | GLTEXF_WRAPT | GLTEXF_CHROMAKEY;
constexpr std::size_t kEncoreOffset = 8192;

// The driver is there to take uploads and deletes: the legacy mode's library
// is loaded and its table filled.
bool DriverStarted()
{
	return vid.glavailable == VID_GL_LIBRARY_LOADED && hwdriver.slots[HW_SLOT_SetTexture] &&
		hwdriver.slots[HW_SLOT_DeleteTexture];
}

std::size_t BytesPerTexel(uint32_t format)
{
	if (format == GLTEX_RGBA)
		return 4;
	if (format == GLTEX_PALETTE8_ALPHA8 || format == GLTEX_INTENSITY8_ALPHA8)
		return 2;
	return 1;
}

// A new pixel block for the image, filled with its format's empty texel.
uint8_t *MakeBlock(glmiplevel_t &image)
{
	const std::size_t texel = BytesPerTexel(image.format);
	const std::size_t size = std::max<std::size_t>(std::size_t{image.width} * image.height * texel, 1);
	auto *block = static_cast<uint8_t *>(Z_Malloc(size, ZT_HWR_TEXTURE, &image.data));
	if (texel == 4)
		std::memset(block, 0, size);
	else if (texel == 2)
		for (std::size_t i = 0; i + 1 < size; i += 2)
		{
			block[i] = 0xFF;
			block[i + 1] = 0;
		}
	else
		std::memset(block, 0xFF, size);
	return block;
}

void FreePixels(glmiplevel_t &image)
{
	if (image.data)
		Z_Free(image.data);
	image.data = nullptr;
}

void Upload(glmiplevel_t &image)
{
	if (!image.downloaded && DriverStarted())
		HWD(SetTexture)(&image);
}

// Uploads when needed, makes the image current and lets the zone purge its pixels.
void Finish(glmiplevel_t &image)
{
	Upload(image);
	HWR_SetCurrentTexture(&image);
	if (image.data)
		Z_ChangeTag(image.data, ZT_HWR_UNLOCKED);
}

void DeleteUpload(glmiplevel_t &image)
{
	if (image.downloaded && DriverStarted())
		HWD(DeleteTexture)(&image);
	image.downloaded = 0;
}

int32_t Round16(int64_t v)
{
	return static_cast<int32_t>((v + 0x8000) >> 16);
}

// The light table new wall and flat pixels go through: the Encore copy when
// the level has one and the texture may take it.
const uint8_t *LightTable(bool noencore)
{
	if (!colormaps)
		return nullptr;
	return !noencore && encoremap ? colormaps + kEncoreOffset : colormaps;
}

glremap_t *NewRemap(const uint8_t *source)
{
	auto *remap = static_cast<glremap_t *>(Z_Calloc(sizeof(glremap_t), ZT_HWR_COLORMAP, nullptr));
	remap->source = source;
	if (source)
		std::memcpy(remap->table, source, sizeof remap->table);
	else
		for (int i = 0; i < 256; i++)
			remap->table[i] = static_cast<uint8_t>(i);
	return remap;
}

// Where one patch's columns go in a block, and how they are stepped.
struct ColumnTarget
{
	uint8_t *block;
	int32_t blockwidth, blockheight;
	std::size_t texel;
	fixed16_t step, scale;
	const texturepatch_t *placement; // null: no offset, no blending
	int32_t patchheight;
	// For RGBA images without blending: the texel of each index, the remap,
	// palette and chroma key applied (null otherwise).
	const uint32_t *colours = nullptr;
};

// The RGBA texels of the 256 indices as WriteTexel makes them without blending.
struct TexelTable
{
	uint32_t colours[256];

	explicit TexelTable(const glmiplevel_t &image)
	{
		for (int i = 0; i < 256; i++)
		{
			const uint8_t t = image.remap ? image.remap->table[i] : static_cast<uint8_t>(i);
			RGBA_t colour = pLocalPalette ? pLocalPalette[t] : RGBA_t{0, 0, 0, 0};
			colour.alpha = i == 0xFF && (image.flags & GLTEXF_CHROMAKEY) ? 0 : 0xFF;
			std::memcpy(&colours[i], &colour, 4);
		}
	}
};

void WriteTexel(const ColumnTarget &target, const glmiplevel_t &image, uint8_t *out, uint8_t t)
{
	const bool opaque = !(t == 0xFF && (image.flags & GLTEXF_CHROMAKEY));
	if (image.remap)
		t = image.remap->table[t];
	const int32_t style = target.placement ? target.placement->style : 0;
	const uint8_t alpha = target.placement ? target.placement->alpha : 0xFF;
	if (target.texel == 4)
	{
		RGBA_t colour = pLocalPalette ? pLocalPalette[t] : RGBA_t{0, 0, 0, 0};
		colour.alpha = opaque ? 0xFF : 0;
		if (style)
		{
			uint32_t existing, fresh;
			std::memcpy(&existing, out, 4);
			std::memcpy(&fresh, &colour, 4);
			fresh = ASTBlendTexturePixel(existing, fresh, style, alpha);
			std::memcpy(out, &fresh, 4);
		}
		else
			std::memcpy(out, &colour, 4);
	}
	else if (target.texel == 2)
	{
		out[0] = t;
		out[1] = opaque ? 0xFF : 0;
	}
	else
		out[0] = style ? ASTBlendPaletteIndexes(out[0], t, style, alpha) : t;
}

// Calls visit(top, length, texels) for each post of a patch column; a post
// whose top row is not below the previous one's counts from it (tall patches).
template <typename Visit>
void ForEachPost(const patch_t &patch, int32_t column, Visit &&visit)
{
	const uint8_t *post = patch.columns + patch.columnofs[column];
	int32_t lasttop = -1;
	for (; post[0] != 0xFF; post += post[1] + 4)
	{
		int32_t top = post[0];
		if (lasttop >= 0 && top <= lasttop)
			top += lasttop;
		lasttop = top;
		visit(top, static_cast<int32_t>(post[1]), post + 3);
	}
}

// Draws one patch column into block column x; flipped turns it upside down.
void DrawColumnInCache(const ColumnTarget &target, const glmiplevel_t &image, const patch_t &patch, int32_t column,
	int32_t x, bool flipped)
{
	if (column < 0 || column >= patch.width || x < 0 || x >= target.blockwidth)
		return;
	const int32_t yoffset = target.placement ? target.placement->originy : 0;
	ForEachPost(patch, column, [&](int32_t top, int32_t length, const uint8_t *texels) {
		int32_t count = Round16(int64_t{length} * target.scale);
		int32_t position = flipped ? yoffset + target.patchheight - (top + length) : top + yoffset;
		int64_t fraction = flipped ? int64_t{length - 1} << 16 : 0;
		if (position < 0)
		{
			fraction += flipped ? -(int64_t{-position} << 16) : int64_t{-position} << 16;
			count += Round16(int64_t{position} * target.scale);
			position = 0;
		}
		position = std::max(Round16(int64_t{position} * target.scale), 0);
		count = std::min(count, target.blockheight - position);
		uint8_t *out = target.block + (static_cast<std::size_t>(position) * target.blockwidth + x) * target.texel;
		const std::size_t stride = static_cast<std::size_t>(target.blockwidth) * target.texel;
		if (target.colours && !flipped && target.step == FRACUNIT && target.scale == FRACUNIT)
		{
			// The common case: one source texel a row, straight from the table.
			const int64_t first = fraction >> 16;
			count = static_cast<int32_t>(std::clamp<int64_t>(length - first, 0, count));
			for (int32_t row = 0; row < count; row++, out += stride)
				std::memcpy(out, &target.colours[texels[first + row]], 4);
			return;
		}
		for (int32_t row = 0; row < count; row++, out += stride)
		{
			const int64_t source = fraction >> 16;
			if (source < 0 || source >= length)
				break;
			WriteTexel(target, image, out, texels[source]);
			fraction += flipped ? -int64_t{target.step} : target.step;
		}
	});
}

} // namespace

glpicture_t *HWR_AllocatePatchRecord(patch_t *patch)
{
	if (!patch->hardware)
	{
		Z_Calloc(sizeof(glpicture_t), ZT_HWR_PATCHINFO, &patch->hardware);
		Z_Calloc(sizeof(glmiplevel_t), ZT_HWR_PATCHINFO, &patch->hardware->mipmap);
	}
	return patch->hardware;
}

glpicture_t *HWR_CreatePatchRecord(patch_t *patch)
{
	glpicture_t *record = HWR_AllocatePatchRecord(patch);
	if (!record->mipmap->data)
		HWR_MakePatch(patch, record, record->mipmap, false);
	return record;
}

void HWR_DrawTexturePatchInCache(glmiplevel_t &image, const texture_t &texture, const texturepatch_t &placement,
	const patch_t &patch)
{
	if (!image.data || !image.width || !image.height)
		return;
	const int32_t tw = texture.width, th = texture.height;
	const int32_t ox = placement.originx, oy = placement.originy;
	if (tw <= 0 || th <= 0 || ox > tw || ox + patch.width < 0 || oy > th || oy + patch.height < 0)
		return;
	const int32_t w = image.width, h = image.height;
	const bool plain = image.format == GLTEX_RGBA && placement.style == 0;
	const TexelTable table(image);
	const ColumnTarget target{static_cast<uint8_t *>(image.data), w, h, BytesPerTexel(image.format),
		static_cast<fixed16_t>((int64_t{th} << 16) / h), static_cast<fixed16_t>((int64_t{h} << 16) / th), &placement,
		patch.height, plain ? table.colours : nullptr};
	const int32_t x1 = std::max(ox, 0), x2 = std::min(ox + patch.width, tw);
	const int32_t columns = (x2 - x1) * w / tw;
	const int64_t xstep = (int64_t{tw} << 16) / w;
	int64_t fraction = ox < 0 ? int64_t{-ox} << 16 : 0;
	const bool flipped = (placement.flip & 2) != 0;
	for (int32_t i = 0, x = x1 * w / tw; i < columns; i++, x++, fraction += xstep)
	{
		int32_t column = static_cast<int32_t>(fraction >> 16);
		if (placement.flip & 1)
			column = patch.width - 1 - column;
		DrawColumnInCache(target, image, patch, column, x, flipped);
	}
}

namespace
{

// A lump's bytes as a checked patch (freed by the caller), or null when they
// make no picture.
patch_t *PlacementPatch(const texture_t &texture, const texturepatch_t &placement)
{
	if (placement.wad >= numwadfiles || !wadfiles[placement.wad] || placement.lump >= wadfiles[placement.wad]->numlumps)
		return nullptr;
	const std::size_t size = W_LumpLengthPwad(placement.wad, placement.lump);
	if (size == 0)
		return nullptr;
	const auto *bytes = static_cast<const uint8_t *>(W_CacheLumpNumPwad(placement.wad, placement.lump, ZT_CACHE));
	void *converted = nullptr;
	std::size_t convertedsize = 0;
	if (Picture_IsLumpPNG(bytes, size))
	{
		int32_t width, height;
		int16_t top, left;
		const char *error = nullptr;
		converted = Picture_PNGConvertOrNull(bytes, PICFMT_DOOMPATCH, &width, &height, &top, &left, size,
			&convertedsize, 0, &error);
	}
	else if (texture.kind == TEXTUREKIND_FLAT)
	{
		std::vector<uint8_t> flat(static_cast<std::size_t>(texture.width) * texture.height, 0xFF);
		std::memcpy(flat.data(), bytes, std::min(flat.size(), size));
		converted = Picture_Convert(PICFMT_FLAT, flat.data(), PICFMT_DOOMPATCH, 0, &convertedsize, texture.width,
			texture.height, 0, 0, 0);
	}
	const auto *picture = converted ? static_cast<const uint8_t *>(converted) : bytes;
	const std::size_t picturesize = converted ? convertedsize : size;
	patch_t *patch = nullptr;
	if (Picture_CheckIfDoomPatch(picture, picturesize))
		patch = Patch_Create(picture, picturesize, nullptr);
	if (converted)
		Z_Free(converted);
	return patch;
}

// Whether any of the RGBA texels has alpha 0: two texels a word, every byte
// but the alphas set, so that a zero byte can only be an alpha.
bool AnyTransparent(const uint8_t *block, std::size_t texels)
{
	constexpr uint64_t kColours = 0x00FFFFFF00FFFFFFull, kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
	uint64_t found = 0;
	std::size_t i = 0;
	for (; i + 2 <= texels; i += 2)
	{
		uint64_t word;
		std::memcpy(&word, block + i * 4, 8);
		word |= kColours;
		found |= (word - kOnes) & ~word & kHigh;
	}
	return found || (i < texels && block[i * 4 + 3] == 0);
}

bool IsSkyName(const char *name)
{
	return !std::strncmp(name, "SKY", 3) && (name[4] == '\0' || name[5] == '\0');
}

bool Unbuilt(const glmiplevel_t &image)
{
	return !image.data && !image.downloaded;
}

// The image of a lump that has no patch of its own (flats, fade masks): the
// picture record of an empty patch in the lump's patch-cache slot.
glmiplevel_t *LumpImage(lumpnum_t lump)
{
	const uint16_t wad = WADFILENUM(lump), number = LUMPNUM(lump);
	if (wad >= numwadfiles || !wadfiles[wad] || number >= wadfiles[wad]->patchcache.size())
		return nullptr;
	void *&slot = wadfiles[wad]->patchcache[number];
	if (!slot)
	{
		patch_t *patch = Patch_Create(nullptr, 0, nullptr);
		Z_SetUser(patch, &slot);
	}
	auto *patch = static_cast<patch_t *>(slot);
	return HWR_AllocatePatchRecord(patch)->mipmap;
}

// The side of a raw flat by its size in bytes: the texture table's, except
// that the two smallest sizes are drawn as 64 x 64 too.
uint16_t RawFlatSide(std::size_t size)
{
	const uint16_t side = R_FlatDimensionsFromLumpSize(size);
	return side < 32 ? 64 : side;
}

void DrawPatchPixels(patch_t *patch, glmiplevel_t &image)
{
	FreePixels(image);
	MakeBlock(image);
	const TexelTable table(image);
	const ColumnTarget target{static_cast<uint8_t *>(image.data), image.width, image.height,
		BytesPerTexel(image.format), FRACUNIT, FRACUNIT, nullptr, patch->height,
		image.format == GLTEX_RGBA ? table.colours : nullptr};
	if (patch->columns && patch->columnofs)
		for (int32_t x = 0; x < patch->width; x++)
			DrawColumnInCache(target, image, *patch, x, x, false);
}

void FreeVariants(glmiplevel_t &image)
{
	glmiplevel_t *variant = image.next_variant;
	image.next_variant = nullptr;
	while (variant)
	{
		glmiplevel_t *next = variant->next_variant;
		FreePixels(*variant);
		if (variant->remap)
			Z_Free(variant->remap);
		DeleteUpload(*variant);
		delete variant;
		variant = next;
	}
}

void FreeTableRecords(gltexture_t *table)
{
	if (!table)
		return;
	for (std::size_t i = 0; i < gl_numtextures; i++)
	{
		DeleteUpload(table[i].mipmap);
		FreePixels(table[i].mipmap);
		if (table[i].mipmap.remap)
			Z_Free(table[i].mipmap.remap);
	}
	std::free(table);
}

} // namespace

void HWR_MakePatch(patch_t *patch, glpicture_t *record, glmiplevel_t *image, bool makebitmap)
{
	if (!patch || !record || !image)
		return;
	if (image->width == 0)
	{
		const int32_t width = std::max<int32_t>(patch->width, 1), height = std::max<int32_t>(patch->height, 1);
		image->width = static_cast<uint16_t>(std::bit_ceil(static_cast<uint32_t>(width)));
		image->height = static_cast<uint16_t>(std::bit_ceil(static_cast<uint32_t>(height)));
		image->flags = 0;
		image->format = static_cast<uint32_t>(patchformat);
		record->extent_s = static_cast<float>(patch->width) / image->width;
		record->extent_t = static_cast<float>(patch->height) / image->height;
	}
	FreePixels(*image);
	if (makebitmap)
		DrawPatchPixels(patch, *image);
}

namespace
{

// Texture composition in index space for RGBA images without blending: one
// 16-bit word a texel (0 empty, 0x100 | index drawn, kSkyTexel the sky's
// background), column by column as the patches' posts run, converted to RGBA
// rows through one table at the end.
constexpr uint16_t kDrawnTexel = 0x100, kSkyTexel = 0x200;

bool PlainPlacements(const texture_t &texture)
{
	for (int16_t i = 0; i < texture.patchcount; i++)
		if (texture.patches[i].style != 0)
			return false;
	return true;
}

// The drawn texels of count indices, four to a word: one at a time the
// compiler makes each a 16-bit operation, which decodes slowly.
void DrawnTexels(uint16_t *out, const uint8_t *from, int32_t count)
{
	constexpr uint64_t kDrawnWord = kDrawnTexel * 0x0001000100010001ull;
	int32_t row = 0;
	for (; row + 4 <= count; row += 4)
	{
		uint32_t indices;
		std::memcpy(&indices, from + row, 4);
		// Each byte moves to a 16-bit lane of its own, in memory order on
		// either byte order.
		uint64_t spread = indices;
		spread = (spread | spread << 16) & 0x0000FFFF0000FFFFull;
		spread = (spread | spread << 8) & 0x00FF00FF00FF00FFull;
		spread |= kDrawnWord;
		std::memcpy(out + row, &spread, 8);
	}
	for (; row < count; row++)
		out[row] = static_cast<uint16_t>(kDrawnTexel | from[row]);
}

// One patch column into texel column x, one source texel a row.
void DrawColumnIndices(uint16_t *texels, int32_t width, int32_t height, const patch_t &patch, int32_t column, int32_t x,
	int32_t yoffset, bool flipped)
{
	if (column < 0 || column >= patch.width || x < 0 || x >= width)
		return;
	ForEachPost(patch, column, [&](int32_t top, int32_t length, const uint8_t *source) {
		int32_t position = flipped ? yoffset + patch.height - (top + length) : top + yoffset;
		int32_t first = flipped ? length - 1 : 0, count = length;
		if (position < 0)
		{
			first += flipped ? position : -position;
			count += position;
			position = 0;
		}
		count = std::min({count, height - position, flipped ? first + 1 : length - first});
		if (count <= 0)
			return;
		uint16_t *out = texels + static_cast<std::size_t>(x) * height + position;
		const uint8_t *from = source + first;
		if (flipped)
			for (int32_t row = 0; row < count; row++)
				out[row] = static_cast<uint16_t>(kDrawnTexel | from[-row]);
		else
			DrawnTexels(out, from, count);
	});
}

} // namespace

void HWR_PlacePatchIndices(uint16_t *texels, const texture_t &texture, const texturepatch_t &placement,
	const patch_t &patch)
{
	const int32_t tw = texture.width, th = texture.height;
	const int32_t ox = placement.originx, oy = placement.originy;
	if (tw <= 0 || th <= 0 || ox > tw || ox + patch.width < 0 || oy > th || oy + patch.height < 0)
		return;
	const int32_t x1 = std::max(ox, 0), x2 = std::min(ox + patch.width, tw);
	for (int32_t x = x1; x < x2; x++)
	{
		const int32_t column = (placement.flip & 1) ? patch.width - 1 - (x - ox) : x - ox;
		DrawColumnIndices(texels, tw, th, patch, column, x, oy, (placement.flip & 2) != 0);
	}
}

namespace
{

// Sets count texels to value: the empty ones as one memset, others four to a
// word (a plain loop stores 16 bits at a time).
void FillTexels(uint16_t *texels, std::size_t count, uint16_t value)
{
	if (value == 0)
	{
		std::memset(texels, 0, count * sizeof *texels);
		return;
	}
	const uint64_t word = value * 0x0001000100010001ull;
	std::size_t i = 0;
	for (; i + 4 <= count; i += 4)
		std::memcpy(texels + i, &word, sizeof word);
	for (; i < count; i++)
		texels[i] = value;
}

// Composes the texture's patches in index space into the RGBA block; whether
// any texel came out transparent.
bool ComposeIndexed(const texture_t &texture, glmiplevel_t &image, bool sky)
{
	const std::size_t count = std::size_t{image.width} * image.height;
	thread_local std::vector<uint16_t> texels;
	texels.resize(count);
	FillTexels(texels.data(), count, sky ? kSkyTexel : 0);
	for (int16_t i = 0; i < texture.patchcount; i++)
		if (patch_t *patch = PlacementPatch(texture, texture.patches[i]))
		{
			if (patch->columns && patch->columnofs)
				HWR_PlacePatchIndices(texels.data(), texture, texture.patches[i], *patch);
			Patch_Free(patch);
		}
	const TexelTable table(image);
	uint32_t colours[kSkyTexel + 1] = {};
	std::memcpy(colours + kDrawnTexel, table.colours, sizeof table.colours);
	RGBA_t background = pLocalPalette ? pLocalPalette[255] : RGBA_t{0, 0, 0, 0};
	background.alpha = 0xFF;
	std::memcpy(&colours[kSkyTexel], &background, 4);
	auto *block = static_cast<uint8_t *>(Z_Malloc(std::max<std::size_t>(count * 4, 1), ZT_HWR_TEXTURE, &image.data));
	// Columns become rows a band of columns at a time, so that the band's
	// columns stay in the cache while its rows are written.
	constexpr std::size_t kBand = 32;
	const std::size_t width = image.width, height = image.height;
	uint32_t opaque = 0xFFFFFFFF;
	for (std::size_t x0 = 0; x0 < width; x0 += kBand)
	{
		const std::size_t x1 = std::min(x0 + kBand, width);
		for (std::size_t y = 0; y < height; y++)
			for (std::size_t x = x0; x < x1; x++)
			{
				const uint32_t texel = colours[texels[x * height + y]];
				std::memcpy(block + (y * width + x) * 4, &texel, 4);
				opaque &= texel;
			}
	}
	// Alphas are 0 or 255: the bytes of alpha ANDed together show a 0.
	RGBA_t all;
	std::memcpy(&all, &opaque, 4);
	return all.alpha != 0xFF;
}

} // namespace

void HWR_GenerateTexture(int32_t n, gltexture_t *record, bool noencore)
{
	if (n < 0 || n >= numtextures || !textures[n] || !record)
		return;
	const texture_t &texture = *textures[n];
	glmiplevel_t &image = record->mipmap;
	const bool sky = IsSkyName(texture.name);
	image.flags = sky ? GLTEXF_WRAPS | GLTEXF_WRAPT : kWallFlags;
	image.width = static_cast<uint16_t>(std::max<int16_t>(texture.width, 1));
	image.height = static_cast<uint16_t>(std::max<int16_t>(texture.height, 1));
	image.format = static_cast<uint32_t>(textureformat);
	if (image.remap)
		Z_Free(image.remap);
	image.remap = NewRemap(LightTable(noencore));
	FreePixels(image);
	record->scale_x = 1.0f / (static_cast<float>(texture.width) * 65536.0f);
	record->scale_y = 1.0f / (static_cast<float>(texture.height) * 65536.0f);
	if (image.format == GLTEX_RGBA && image.width == texture.width && image.height == texture.height &&
		PlainPlacements(texture))
	{
		if (ComposeIndexed(texture, image, sky))
			image.flags |= GLTEXF_TRANSPARENT;
		return;
	}
	uint8_t *block = MakeBlock(image);
	if (sky && image.format == GLTEX_RGBA)
	{
		RGBA_t colour = pLocalPalette ? pLocalPalette[255] : RGBA_t{0, 0, 0, 0};
		colour.alpha = 0xFF;
		for (std::size_t i = 0; i < std::size_t{image.width} * image.height; i++)
			std::memcpy(block + i * 4, &colour, 4);
	}
	for (int16_t i = 0; i < texture.patchcount; i++)
		if (patch_t *patch = PlacementPatch(texture, texture.patches[i]))
		{
			HWR_DrawTexturePatchInCache(image, texture, texture.patches[i], *patch);
			Patch_Free(patch);
		}
	if (image.format == GLTEX_RGBA && AnyTransparent(block, std::size_t{image.width} * image.height))
		image.flags |= GLTEXF_TRANSPARENT;
}

namespace
{
// Makes current texture tex's brightmap from table, built (without Encore) by
// build(number, record, true) when it has no pixels.
template <typename Build>
void FinishBrightmap(gltexture_t *table, int32_t tex, Build &&build)
{
	const int32_t brightmap = R_GetTextureBrightmap(tex);
	if (brightmap <= 0 || static_cast<std::size_t>(brightmap) >= gl_numtextures)
		return;
	gltexture_t *bright = &table[brightmap];
	if (Unbuilt(bright->mipmap))
		build(brightmap, bright, true);
	bright->mipmap.flags |= GLTEXF_BRIGHTMAP;
	Finish(bright->mipmap);
}
} // namespace

gltexture_t *HWR_GetTexture(int32_t tex, int32_t basetex)
{
	if (!gl_textures || tex < 0 || static_cast<std::size_t>(tex) >= gl_numtextures)
		return nullptr;
	gltexture_t *record = &gl_textures[tex];
	if (Unbuilt(record->mipmap))
		HWR_GenerateTexture(tex, record, !R_TextureCanRemap(basetex));
	Finish(record->mipmap);
	FinishBrightmap(gl_textures, tex, HWR_GenerateTexture);
	return record;
}

void HWR_CacheTextureAsFlat(gltexture_t *record, int32_t tex, bool noencore)
{
	if (!record || tex < 0 || tex >= numtextures || !textures[tex])
		return;
	glmiplevel_t &image = record->mipmap;
	FreePixels(image);
	image.format = GLTEX_PALETTE8;
	image.flags = kWallFlags;
	image.width = static_cast<uint16_t>(std::max<int16_t>(textures[tex]->width, 1));
	image.height = static_cast<uint16_t>(std::max<int16_t>(textures[tex]->height, 1));
	uint8_t *block = MakeBlock(image);
	if (textures[tex]->width <= 0 || textures[tex]->height <= 0)
		return; // an empty texture stays one empty texel
	auto *flat = static_cast<uint8_t *>(Picture_TextureToFlat(static_cast<std::size_t>(tex)));
	if (!flat)
		return;
	// Every byte goes through the light table, the empty 255 with the rest.
	const uint8_t *light = LightTable(noencore);
	const std::size_t pixels = std::size_t{image.width} * image.height;
	for (std::size_t i = 0; i < pixels; i++)
		block[i] = light ? light[flat[i]] : flat[i];
	Z_Free(flat);
}

void HWR_GetLevelFlat(const levelflat_t *flat, bool noencore)
{
	if (!flat)
		return;
	if (flat->type == LEVELFLAT_FLAT)
	{
		HWR_GetRawFlat(flat->baselumpnum, noencore);
		return;
	}
	if (flat->type != LEVELFLAT_TEXTURE)
	{
		HWR_SetCurrentTexture(nullptr);
		return;
	}
	const int32_t tex = flat->texturenum;
	if (tex <= 0 || !gl_flats || static_cast<std::size_t>(tex) >= gl_numtextures)
		return;
	gltexture_t *record = &gl_flats[tex];
	if (Unbuilt(record->mipmap))
		HWR_CacheTextureAsFlat(record, tex, noencore);
	Finish(record->mipmap);
	FinishBrightmap(gl_flats, tex,
		[](int32_t n, gltexture_t *bright, bool plain) { HWR_CacheTextureAsFlat(bright, n, plain); });
}

void HWR_GetRawFlat(int32_t lump, bool noencore)
{
	if (lump == -1)
		return;
	glmiplevel_t *image = LumpImage(static_cast<lumpnum_t>(lump));
	if (!image)
		return;
	if (!image->remap)
		image->remap = NewRemap(LightTable(noencore));
	if (Unbuilt(*image))
	{
		const std::size_t size = W_LumpLength(static_cast<lumpnum_t>(lump));
		const auto *bytes = size ? static_cast<const uint8_t *>(W_CacheLumpNum(static_cast<lumpnum_t>(lump), ZT_CACHE))
								 : nullptr;
		HWR_MakeRawFlatImage(image, bytes, size);
	}
	Finish(*image);
}

void HWR_MakeRawFlatImage(glmiplevel_t *image, const uint8_t *lump, std::size_t size)
{
	FreePixels(*image);
	image->format = GLTEX_PALETTE8;
	image->flags = kWallFlags;
	image->width = image->height = RawFlatSide(size);
	// A lump of none of the sizes fills what it has of a 64 x 64 block.
	uint8_t *block = MakeBlock(*image);
	const std::size_t pixels = std::size_t{image->width} * image->height;
	if (size < pixels)
		std::memset(block, 0, pixels);
	if (lump)
		std::memcpy(block, lump, std::min(size, pixels));
	if (image->remap)
		for (std::size_t i = 0; i < pixels; i++)
			if (block[i] != 0xFF)
				block[i] = image->remap->table[block[i]];
}

void HWR_GetPatch(patch_t *patch)
{
	if (!patch)
		return;
	glpicture_t *record = patch->hardware ? patch->hardware : HWR_CreatePatchRecord(patch);
	glmiplevel_t &image = *record->mipmap;
	if (Unbuilt(image))
		HWR_MakePatch(patch, record, &image, true);
	Finish(image);
}

void HWR_GetMappedPatch(patch_t *patch, const uint8_t *colormap)
{
	if (!patch)
		return;
	glpicture_t *record = patch->hardware ? patch->hardware : HWR_CreatePatchRecord(patch);
	if (!colormap || colormap == colormaps)
	{
		HWR_GetPatch(patch);
		return;
	}
	glmiplevel_t *base = record->mipmap;
	glmiplevel_t *variant = base;
	while (variant->next_variant && variant->next_variant->remap->source != colormap)
		variant = variant->next_variant;
	if (variant->next_variant)
	{
		variant = variant->next_variant;
		if (std::memcmp(variant->remap->table, colormap, sizeof variant->remap->table))
		{
			// The same table address now holds other colours: drawn again.
			std::memcpy(variant->remap->table, colormap, sizeof variant->remap->table);
			DrawPatchPixels(patch, *variant);
			if (DriverStarted())
			{
				if (variant->downloaded)
					HWD(UpdateTexture)(variant);
				else
					HWD(SetTexture)(variant);
			}
		}
		else if (!variant->data && !variant->downloaded)
			DrawPatchPixels(patch, *variant);
	}
	else
	{
		auto *fresh = new glmiplevel_t{};
		fresh->remap = NewRemap(colormap);
		variant->next_variant = fresh;
		variant = fresh;
		glpicture_t sizes = {};
		HWR_MakePatch(patch, &sizes, variant, true);
	}
	Finish(*variant);
}

void HWR_GetFadeMask(int32_t lump)
{
	glmiplevel_t *image = LumpImage(static_cast<lumpnum_t>(lump));
	if (!image)
		return;
	if (Unbuilt(*image))
	{
		const std::size_t size = W_LumpLength(static_cast<lumpnum_t>(lump));
		const auto *bytes = size ? static_cast<const uint8_t *>(W_CacheLumpNum(static_cast<lumpnum_t>(lump), ZT_CACHE))
								 : nullptr;
		HWR_MakeFadeMaskImage(image, bytes, size);
	}
	if (image->width && DriverStarted())
		HWD(SetTexture)(image);
	if (image->data)
		Z_ChangeTag(image->data, ZT_HWR_UNLOCKED);
}

void HWR_MakeFadeMaskImage(glmiplevel_t *image, const uint8_t *lump, std::size_t size)
{
	FreePixels(*image);
	image->format = GLTEX_ALPHA8;
	image->flags = 0;
	switch (size)
	{
	case 4000: image->width = 80, image->height = 50; break;
	case 16000: image->width = 160, image->height = 100; break;
	case 64000: image->width = 320, image->height = 200; break;
	case 256000: image->width = 640, image->height = 400; break;
	default:
		CONS_Alert(ALERT_WARNING, "Fade mask lump of incorrect size, ignored\n");
		image->width = image->height = 0;
		return;
	}
	uint8_t *block = MakeBlock(*image);
	for (std::size_t i = 0; i < size; i++)
		block[i] = pLocalPalette ? pLocalPalette[lump[i]].red : lump[i];
}

void HWR_UnlockCachedPatch(patch_t *patch)
{
	if (patch && patch->hardware && patch->hardware->mipmap && patch->hardware->mipmap->data)
		Z_ChangeTag(patch->hardware->mipmap->data, ZT_HWR_UNLOCKED);
}

void HWR_FreeTexture(patch_t *patch)
{
	if (!patch || !patch->hardware)
		return;
	glpicture_t *record = patch->hardware;
	if (glmiplevel_t *image = record->mipmap)
	{
		FreeVariants(*image);
		DeleteUpload(*image);
		FreePixels(*image);
		if (image->remap)
			Z_Free(image->remap);
		Z_Free(image);
	}
	Z_Free(record);
	patch->hardware = nullptr;
}

void HWR_ClearAllTextures()
{
	if (DriverStarted())
		HWD(ClearMipMapCache)();
	// The patches stay: only their renderer data goes (false keeps the block).
	const auto free_data = [](void *block) {
		HWR_FreeTexture(static_cast<patch_t *>(block));
		return false;
	};
	Z_IterateTags(ZT_PATCH, ZT_PATCH_ROTATED, free_data);
	Z_IterateTags(ZT_SPRITE, ZT_HUDGFX, free_data);
}

void HWR_SetPalette(const RGBA_t *palette)
{
	if (DriverStarted())
		HWD(SetPalette)(const_cast<RGBA_t *>(palette));
	// Every image is made again in the new colours when it is next used.
	if (patchformat == GLTEX_RGBA || textureformat == GLTEX_RGBA)
	{
		Z_FreeTags(ZT_HWR_TEXTURE, ZT_HWR_TEXTURE);
		Z_FreeTags(ZT_HWR_UNLOCKED, ZT_HWR_UNLOCKED);
	}
}

void HWR_InitMapTextures()
{
	gl_textures = gl_flats = nullptr;
	gl_numtextures = 0;
	gl_maptexturesloaded = 0;
}

void HWR_FreeMapTextures()
{
	FreeTableRecords(gl_textures);
	FreeTableRecords(gl_flats);
	HWR_InitMapTextures();
}

void HWR_LoadMapTextures(int32_t count)
{
	HWR_FreeMapTextures();
	const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
	gl_textures = static_cast<gltexture_t *>(std::calloc(std::max<std::size_t>(n, 1), sizeof(gltexture_t)));
	gl_flats = static_cast<gltexture_t *>(std::calloc(std::max<std::size_t>(n, 1), sizeof(gltexture_t)));
	if (!gl_textures || !gl_flats)
		I_Error("HWR_LoadMapTextures: ran out of memory for OpenGL textures");
	gl_numtextures = n;
	gl_maptexturesloaded = 1;
}

void HWR_ResetCache()
{
	HWR_FreeMapTextures();
	gl_textures = gl_flats = nullptr;
	gl_numtextures = 0;
	gl_maptexturesloaded = 0;
}
