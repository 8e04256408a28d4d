// Picture formats: column-post pictures, patch objects, flats and PNG lumps
// of 8, 16 or 32 bits per pixel, and the conversions between them.
#pragma once

#include <cstddef>
#include <cstdint>

struct patch_t;

enum picformatkind_t : int32_t
{
	PICFMT_NONE = 0,
	PICFMT_PATCH = 1,     // patch object, 8 bits
	PICFMT_FLAT = 2,      // flat, 8 bits (255 transparent)
	PICFMT_DOOMPATCH = 3, // column-post picture, 8 bits
	PICFMT_PNG = 4,
	PICFMT_PATCH16 = 5,
	PICFMT_FLAT16 = 6, // index, then opacity
	PICFMT_DOOMPATCH16 = 7,
	PICFMT_PATCH32 = 8,
	PICFMT_FLAT32 = 9, // red, green, blue, alpha
	PICFMT_DOOMPATCH32 = 10,
};

// Bit 0 mirrors a picture left to right while converting.
constexpr uint8_t PICFLAGS_XFLIP = 0x1;

bool Picture_IsPatchFormat(picformatkind_t format);
// Drops the memory the conversions keep between them.
void Picture_FreeScratch();
// Forgets the palette the PNG colour lookup was made for.
void Picture_ResetPngLookup();
bool Picture_IsInternalPatchFormat(picformatkind_t format);
bool Picture_IsDoomPatchFormat(picformatkind_t format);
bool Picture_IsFlatFormat(picformatkind_t format);
int32_t Picture_FormatBPP(picformatkind_t format);

// Converts picture into a new block of outformat (a patch object is a new
// patch). Patch inputs carry their own size and offsets; inwidth, inheight
// and the offsets describe a flat. insize bounds a column-post input (0: not
// known). *outsize (when given) gets the result's byte size.
void *Picture_Convert(picformatkind_t informat, const void *picture, picformatkind_t outformat, std::size_t insize,
	std::size_t *outsize, int32_t inwidth, int32_t inheight, int32_t inleftoffset, int32_t intopoffset, uint8_t flags);
void *Picture_PatchConvert(picformatkind_t informat, const void *picture, picformatkind_t outformat, std::size_t insize,
	std::size_t *outsize, int32_t inwidth, int32_t inheight, int32_t inleftoffset, int32_t intopoffset, uint8_t flags);
// The rectangle [left, right) x [top, bottom) of a flat outside which every
// pixel is transparent.
struct picturebox_t
{
	int32_t left, top, right, bottom;
};
// Picture_PatchConvert of a flat (no offsets, no flags) whose opaque pixels
// all lie in box: the same picture, with the rest of the flat not read.
void *Picture_PatchConvertBoxed(picformatkind_t informat, const void *flat, picformatkind_t outformat,
	std::size_t *outsize, int32_t width, int32_t height, const picturebox_t &box);
void *Picture_FlatConvert(picformatkind_t informat, const void *picture, picformatkind_t outformat, std::size_t insize,
	std::size_t *outsize, int32_t inwidth, int32_t inheight, int32_t inleftoffset, int32_t intopoffset, uint8_t flags);

// The pixel at (x, y) of a patch object or column-post picture, or null when
// it is transparent or outside the picture.
const void *Picture_GetPatchPixel(const void *patch, picformatkind_t format, int32_t x, int32_t y, uint8_t flags);
// Whether lump bytes look like an 8-bit column-post picture.
bool Picture_CheckIfDoomPatch(const uint8_t *bytes, std::size_t size);

// ----------------------------------------------------------------- PNG

bool Picture_IsLumpPNG(const uint8_t *bytes, std::size_t size);
// Decodes a PNG lump into a picture of outformat. A PNG libpng refuses, or
// one above 2048 x 2048 pixels, ends the program.
void *Picture_PNGConvert(const uint8_t *png, picformatkind_t outformat, int32_t *width, int32_t *height,
	int16_t *topoffset, int16_t *leftoffset, std::size_t size, std::size_t *outsize, uint8_t flags);
// The same, but such a PNG gives null and *error its message.
void *Picture_PNGConvertOrNull(const uint8_t *png, picformatkind_t outformat, int32_t *width, int32_t *height,
	int16_t *topoffset, int16_t *leftoffset, std::size_t size, std::size_t *outsize, uint8_t flags, const char **error);
// Reads only the size and the "grAb" offsets (left as given without one); a
// PNG libpng cannot read ends the program.
bool Picture_PNGDimensions(const uint8_t *png, int32_t *width, int32_t *height, int16_t *topoffset, int16_t *leftoffset,
	std::size_t size);
// The same, but such a PNG answers false and leaves the outputs as given.
bool Picture_PNGDimensionsOrFalse(const uint8_t *png, int32_t *width, int32_t *height, int16_t *topoffset,
	int16_t *leftoffset, std::size_t size);

// The composed texture of that number as a new flat (static block the caller
// frees); 255 where no pixel is drawn.
void *Picture_TextureToFlat(std::size_t texnum);
