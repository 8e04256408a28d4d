/*
 * Decodes a PNG through libpng into untransformed rows, which Rgb then reads by colour type, as
 * palette indices or as colour bytes stored in place.
 */
#include "support/png_read.h"

#include <png.h>

#include <cstdio>

std::array<uint8_t, 3> PngImage::Rgb(uint32_t x, uint32_t y) const
{
	if (colortype == PNG_COLOR_TYPE_PALETTE)
		return palette.at(pixels[static_cast<std::size_t>(y) * width + x]);
	// Three bytes a pixel: in a picture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
	const uint8_t *p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
	return {p[0], p[1], p[2]};
}

bool ReadPng(const std::string &path, PngImage &image)
{
	std::FILE *file = std::fopen(path.c_str(), "rb");
	if (!file)
		return false;
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	// libpng's errors jump back here, so damage met in a later read call ends in this branch.
	if (setjmp(png_jmpbuf(png)))
	{
		png_destroy_read_struct(&png, &info, nullptr);
		std::fclose(file);
		return false;
	}
	png_init_io(png, file);
	png_read_info(png, info);
	image.width = png_get_image_width(png, info);
	image.height = png_get_image_height(png, info);
	image.colortype = png_get_color_type(png, info);
	bool ok = png_get_bit_depth(png, info) == 8;
	png_colorp palette = nullptr;
	int entries = 0;
	if (png_get_PLTE(png, info, &palette, &entries))
		for (int i = 0; i < entries; i++)
			image.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
	const std::size_t rowbytes = png_get_rowbytes(png, info);
	image.pixels.resize(rowbytes * image.height);
	// At another bit depth no row is decoded, though size and palette are already filled in.
	if (ok)
		for (uint32_t y = 0; y < image.height; y++)
			png_read_row(png, image.pixels.data() + rowbytes * y, nullptr);
	png_destroy_read_struct(&png, &info, nullptr);
	std::fclose(file);
	return ok;
}
