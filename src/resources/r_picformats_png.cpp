// PNG lumps: decoding through libpng, the "grAb" offset chunk, and turning
// the pixels into flats and patches of the game's palette.
//
// libpng reports errors by longjmp to the function that armed it; those
// functions keep only plain data in their frames.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "core/z_zone.h"
#include "resources/r_hooks.h"
#include "resources/r_palette.h"
#include "resources/r_picformats.h"
#include "sdl/i_system.h"

namespace
{

// Decodes PNG lumps from memory into flats, or through Picture_PatchConvert into patches. A
// PngRead in the caller's frame carries the read position, the offsets found and the row memory
// between libpng's callbacks and the functions here. A conversion opens the reader, picks
// transformations, decodes the rows, stores the offsets, builds the flat and frees the rows, in
// that order. ReadDimensions stops before the pixels and allocates no rows. The variants ending in
// OrNull and OrFalse hand a libpng error back to the caller, while their plain counterparts pass
// it to I_Error.
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t kMaxSide = 2048;

// What one read needs, handed to libpng's callbacks.
struct PngRead
{
	const uint8_t *data;
	std::size_t size;
	std::size_t position;
	bool grab;
	int32_t grabx, graby;
	// Decoded rows; freed here when libpng gives up half way.
	uint8_t **rows;
	uint32_t rowcount;
	// Kept indices wanted as an 8-bit flat: the rows are its lines.
	bool wantflat8;
	// When set, the pointers in rows lead into this block, so FreeRows frees just the pointer
	// table.
	uint8_t *flat;
};

colorlookup_t png_colorlookup;

void PNG_error(png_structp png, png_const_charp message)
{
	CONS_Debug(DBG_RENDER, "libpng error at %p: %s\n", static_cast<void *>(png), message);
	// libpng needs an error handler that does not return; this jumps to the setjmp in DecodeRows
	// or ReadDimensions.
	png_longjmp(png, 1);
}

void PNG_warn(png_structp png, png_const_charp message)
{
	CONS_Debug(DBG_RENDER, "libpng warning at %p: %s\n", static_cast<void *>(png), message);
}

void PNG_IOReader(png_structp png, png_bytep out, png_size_t length)
{
	auto *read = static_cast<PngRead *>(png_get_io_ptr(png));
	// Comparing with what is left avoids an overflowing sum, as position never exceeds size. With
	// size 100 and position 90, a request for 11 bytes is an error.
	if (length > read->size - read->position)
		png_error(png, "PNG_IOReader: buffer overrun");
	std::memcpy(out, read->data + read->position, length);
	read->position += length;
}

int32_t BigEndian32(const uint8_t *p)
{
	// The shifts are unsigned so that a high first byte is no problem: FF FF FF F0 becomes -16, 00
	// 00 01 00 becomes 256.
	return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
		static_cast<uint32_t>(p[2]) << 8 | p[3]);
}

// Keeps the offsets of a "grAb" chunk; one under 8 bytes is ignored.
int PNG_ChunkReader(png_structp png, png_unknown_chunkp chunk)
{
	// Zero tells libpng that the chunk was not handled here, 1 that it was.
	if (std::memcmp(chunk->name, "grAb", 4) != 0)
		return 0;
	auto *read = static_cast<PngRead *>(png_get_user_chunk_ptr(png));
	if (chunk->size >= 8)
	{
		read->grab = true;
		read->grabx = BigEndian32(chunk->data);
		read->graby = BigEndian32(chunk->data + 4);
	}
	return 1;
}

// Creates the reader over the lump; false when libpng can't start.
bool StartRead(PngRead *read, png_structp *png, png_infop *info)
{
	*png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PNG_error, PNG_warn);
	if (!*png)
		return false;
	*info = png_create_info_struct(*png);
	if (!*info)
	{
		png_destroy_read_struct(png, nullptr, nullptr);
		return false;
	}
	png_set_read_fn(*png, read, PNG_IOReader);
	png_set_read_user_chunk_fn(*png, read, PNG_ChunkReader);
	static const png_byte kGrab[] = "grAb";
	// "grAb" is not a standard PNG chunk, so it is named as the single unknown chunk to keep.
	png_set_keep_unknown_chunks(*png, PNG_HANDLE_CHUNK_ALWAYS, kGrab, 1);
	png_set_user_limits(*png, kMaxSide, kMaxSide);
	return true;
}

void FreeRows(PngRead *read)
{
	if (!read->rows)
		return;
	for (uint32_t i = 0; i < read->rowcount && !read->flat; i++)
		std::free(read->rows[i]);
	std::free(read->rows);
	read->rows = nullptr;
}

bool PaletteIsTheGames(png_structp png, png_infop info)
{
	png_colorp palette = nullptr;
	int count = 0;
	const RGBA_t *games = picture_hooks.master_palette();
	// Indices can be kept only if all 256 mean the same colours in the game. A PNG with 16 palette
	// entries is expanded to RGB and matched colour by colour.
	if (!games || !png_get_PLTE(png, info, &palette, &count) || count != 256)
		return false;
	for (int i = 0; i < 256; i++)
		if (palette[i].red != games[i].red || palette[i].green != games[i].green || palette[i].blue != games[i].blue)
			return false;
	// A kept index has no room for alpha, so one entry below 255 is enough to refuse it.
	if (png_get_valid(png, info, PNG_INFO_tRNS))
	{
		png_bytep alpha = nullptr;
		int alphas = 0;
		png_get_tRNS(png, info, &alpha, &alphas, nullptr);
		for (int i = 0; i < alphas; i++)
			if (alpha[i] != 0xFF)
				return false;
	}
	return true;
}

// Sets up the transformations; true when the rows keep palette indices.
bool ChooseTransforms(png_structp png, png_infop info)
{
	const int colortype = png_get_color_type(png, info);
	const int depth = png_get_bit_depth(png, info);
	if (depth == 16)
		png_set_strip_16(png);
	if (colortype == PNG_COLOR_TYPE_PALETTE && PaletteIsTheGames(png, info))
	{
		if (depth < 8)
			png_set_packing(png);
		// Leaves one byte per pixel. The way through the rest of the function ends at four bytes
		// (red, green, blue, alpha), which RowsToFlat expects when usepalette is false.
		return true;
	}
	if (colortype == PNG_COLOR_TYPE_GRAY || colortype == PNG_COLOR_TYPE_GRAY_ALPHA)
	{
		if (depth < 8)
			png_set_expand_gray_1_2_4_to_8(png);
		png_set_gray_to_rgb(png);
	}
	if (colortype == PNG_COLOR_TYPE_PALETTE)
		png_set_palette_to_rgb(png);
	// A picture without any alpha gets 255 as filler, so the fourth byte is there either way.
	if (png_get_valid(png, info, PNG_INFO_tRNS))
		png_set_tRNS_to_alpha(png);
	else if (!(colortype & PNG_COLOR_MASK_ALPHA))
		png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
	return false;
}

// Decodes the whole picture into read->rows; false after a libpng error.
bool DecodeRows(PngRead *read, uint32_t *width, uint32_t *height, bool *usepalette)
{
	// Both pointers are set before setjmp and keep their values until the rows are read, so the
	// error branch can rely on them after a longjmp.
	png_structp png = nullptr;
	png_infop info = nullptr;
	if (!StartRead(read, &png, &info))
		I_Error("PNG_Read: Couldn't initialize libpng!");
	if (setjmp(png_jmpbuf(png)))
	{
		png_destroy_read_struct(&png, &info, nullptr);
		// This has to come before flat is cleared: FreeRows looks at it to tell whether the rows
		// are blocks of their own.
		FreeRows(read);
		Z_Free(read->flat);
		read->flat = nullptr;
		return false;
	}
	png_read_info(png, info);
	*width = png_get_image_width(png, info);
	*height = png_get_image_height(png, info);
	*usepalette = ChooseTransforms(png, info);
	// Must follow ChooseTransforms, so that png_get_rowbytes counts transformed rows. An RGB
	// picture 10 pixels wide then gives 40 bytes, not 30.
	png_read_update_info(png, info);
	const std::size_t rowbytes = png_get_rowbytes(png, info);
	read->rows = static_cast<uint8_t **>(std::calloc(*height, sizeof(uint8_t *)));
	read->rowcount = *height;
	if (*usepalette && read->wantflat8 && rowbytes == *width)
	{
		// Straight into the flat: nothing to convert.
		read->flat = static_cast<uint8_t *>(Z_Malloc(rowbytes * *height, ZT_STATIC, nullptr));
		for (uint32_t y = 0; y < *height; y++)
			read->rows[y] = read->flat + static_cast<std::size_t>(y) * rowbytes;
	}
	else
		for (uint32_t y = 0; y < *height; y++)
			read->rows[y] = static_cast<uint8_t *>(std::malloc(rowbytes));
	png_read_image(png, read->rows);
	// On success the rows stay allocated; the caller releases them with FreeRows.
	png_destroy_read_struct(&png, &info, nullptr);
	return true;
}

void StoreOffsets(const PngRead &read, int16_t *topoffset, int16_t *leftoffset)
{
	// Without a "grAb" chunk the caller's own values stay in place.
	if (!read.grab)
		return;
	if (leftoffset)
		*leftoffset = static_cast<int16_t>(read.grabx);
	if (topoffset)
		*topoffset = static_cast<int16_t>(read.graby);
}

// The flat of the given depth made from the decoded rows.
void *RowsToFlat(const PngRead &read, uint32_t width, uint32_t height, bool usepalette, int32_t bpp)
{
	const std::size_t bytes = static_cast<std::size_t>(bpp / 8);
	const std::size_t pixels = static_cast<std::size_t>(width) * height;
	auto *flat = static_cast<uint8_t *>(Z_Calloc(pixels * bytes, ZT_STATIC, nullptr));
	// Pixels skipped below keep the initial value: 255 at 8 bits, and zeroes at 16 and 32 bits,
	// which means opacity 0.
	if (bpp == 8)
		std::memset(flat, 0xFF, pixels);
	if (bpp != 32)
		InitColorLUT(&png_colorlookup, picture_hooks.master_palette(), false);
	// Kept indices take their 32-bit colour from the local palette, whereas colours are matched to
	// an index by the master palette.
	const RGBA_t *shown = picture_hooks.local_palette();
	for (uint32_t y = 0; y < height; y++)
	{
		const uint8_t *row = read.rows[y];
		uint8_t *out = flat + static_cast<std::size_t>(y) * width * bytes;
		for (uint32_t x = 0; x < width; x++, out += bytes)
		{
			if (usepalette)
			{
				const uint8_t index = row[x];
				if (bpp == 32)
					std::memcpy(out, &shown[index], 4);
				else
				{
					out[0] = index;
					if (bpp == 16)
						out[1] = 0xFF;
				}
				continue;
			}
			const uint8_t *rgba = row + x * 4;
			// Below 32 bits opacity is all or nothing: alpha 0 skips the pixel, alpha 1 already
			// makes it opaque. At 32 bits the alpha is copied as it is.
			if (rgba[3] == 0)
				continue;
			if (bpp == 32)
				std::memcpy(out, rgba, 4);
			else
			{
				out[0] = GetColorLUT(&png_colorlookup, rgba[0], rgba[1], rgba[2]);
				if (bpp == 16)
					out[1] = 0xFF;
			}
		}
	}
	return flat;
}

} // namespace

bool Picture_IsLumpPNG(const uint8_t *bytes, std::size_t size)
{
	// The length test comes first, so that memcmp does not read past the end of a short lump.
	return size >= 67 && std::memcmp(bytes, kSignature, sizeof kSignature) == 0;
}

void *Picture_PNGConvertOrNull(const uint8_t *png, picformatkind_t outformat, int32_t *width, int32_t *height,
	int16_t *topoffset, int16_t *leftoffset, std::size_t size, std::size_t *outsize, uint8_t flags, const char **error)
{
	// A null lump or an output format without a depth ends the program even in this variant; a
	// null result stands for a libpng error, and error must point to a writable place for its
	// message.
	if (!png)
		I_Error("Picture_PNGConvert: picture was NULL!");
	int32_t flatbpp = Picture_FormatBPP(outformat);
	if (flatbpp == 0)
		I_Error("Picture_PNGConvert: unknown output bits per pixel?!");
	if (Picture_IsPatchFormat(outformat) && flatbpp == 8)
		flatbpp = 16; // so that transparency survives

	PngRead read = {png, size, 0, false, 0, 0, nullptr, 0, flatbpp == 8, nullptr};
	uint32_t w = 0, h = 0;
	bool usepalette = false;
	if (!DecodeRows(&read, &w, &h, &usepalette))
	{
		*error = "PNG_Read: libpng load error!";
		return nullptr;
	}
	StoreOffsets(read, topoffset, leftoffset);
	void *flat = read.flat ? read.flat : RowsToFlat(read, w, h, usepalette, flatbpp);
	FreeRows(&read);
	if (width)
		*width = static_cast<int32_t>(w);
	if (height)
		*height = static_cast<int32_t>(h);
	const std::size_t flatsize = static_cast<std::size_t>(w) * h * static_cast<std::size_t>(flatbpp / 8);
	if (!Picture_IsPatchFormat(outformat))
	{
		if (outsize)
			*outsize = flatsize;
		return flat;
	}
	const picformatkind_t flatformat = flatbpp == 32 ? PICFMT_FLAT32 : PICFMT_FLAT16;
	// The offsets are read back after StoreOffsets, so a "grAb" chunk wins over the caller's
	// values; a null pointer counts as 0.
	void *converted = Picture_PatchConvert(flatformat, flat, outformat, flatsize, outsize, static_cast<int32_t>(w),
		static_cast<int32_t>(h), leftoffset ? *leftoffset : 0, topoffset ? *topoffset : 0, flags);
	Z_Free(flat);
	return converted;
}

void *Picture_PNGConvert(const uint8_t *png, picformatkind_t outformat, int32_t *width, int32_t *height,
	int16_t *topoffset, int16_t *leftoffset, std::size_t size, std::size_t *outsize, uint8_t flags)
{
	const char *error = nullptr;
	void *picture = Picture_PNGConvertOrNull(png, outformat, width, height, topoffset, leftoffset, size, outsize, flags,
		&error);
	if (!picture)
		I_Error("%s", error);
	return picture;
}

namespace
{

bool ReadDimensions(PngRead *read, uint32_t *width, uint32_t *height)
{
	png_structp png = nullptr;
	png_infop info = nullptr;
	if (!StartRead(read, &png, &info))
		I_Error("Picture_PNGDimensions: Couldn't initialize libpng!");
	if (setjmp(png_jmpbuf(png)))
	{
		png_destroy_read_struct(&png, &info, nullptr);
		return false;
	}
	// Reads up to the first image data, so a "grAb" chunk counts only when it stands before the
	// pixels.
	png_read_info(png, info);
	*width = png_get_image_width(png, info);
	*height = png_get_image_height(png, info);
	png_destroy_read_struct(&png, &info, nullptr);
	return true;
}

} // namespace

bool Picture_PNGDimensionsOrFalse(const uint8_t *png, int32_t *width, int32_t *height, int16_t *topoffset,
	int16_t *leftoffset, std::size_t size)
{
	PngRead read = {png, size, 0, false, 0, 0, nullptr, 0, false, nullptr};
	uint32_t w = 0, h = 0;
	// The size goes through locals, so a failed read changes no output. Unlike in the conversion,
	// width and height must not be null.
	if (!ReadDimensions(&read, &w, &h))
		return false;
	*width = static_cast<int32_t>(w);
	*height = static_cast<int32_t>(h);
	StoreOffsets(read, topoffset, leftoffset);
	return true;
}

bool Picture_PNGDimensions(const uint8_t *png, int32_t *width, int32_t *height, int16_t *topoffset, int16_t *leftoffset,
	std::size_t size)
{
	if (!Picture_PNGDimensionsOrFalse(png, width, height, topoffset, leftoffset, size))
		I_Error("Picture_PNGDimensions: libpng load error!");
	return true;
}

void Picture_ResetPngLookup()
{
	png_colorlookup.init = false;
}
