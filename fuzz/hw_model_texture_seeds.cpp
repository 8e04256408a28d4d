// Writes the seed corpus of the model-texture target: small PCX and PNG
// pictures of every kind the decoders take, each behind the selector byte that
// picks its decoder (odd: PNG, even: PCX) and a translation.
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "fixtures/model_builder.h"
#include "fixtures/picture_builder.h"
#include "seed_main.h"

namespace
{

using yrvo::fixtures::Bytes;
using yrvo::fixtures::PngPicture;

void Write(const std::filesystem::path &path, uint8_t selector, const Bytes &bytes)
{
	std::ofstream out(path, std::ios::binary);
	out.put(static_cast<char>(selector));
	out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes GreyRamp()
{
	Bytes palette(768);
	for (int i = 0; i < 256; i++)
		palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<uint8_t>(i);
	return palette;
}

PngPicture Png(PngPicture::Kind kind, int channels)
{
	PngPicture picture;
	picture.width = 4;
	picture.height = 3;
	picture.kind = kind;
	for (int i = 0; i < picture.width * picture.height * channels; i++)
		picture.pixels.push_back(static_cast<uint8_t>(i * 37));
	return picture;
}

void WriteSeeds(const std::filesystem::path &folder)
{
	using Kind = PngPicture::Kind;
	// PCX: a flat 2x2 picture and one with runs, with the even selectors' translations.
	Write(folder / "pcx_flat", 0, yrvo::fixtures::PcxFile(2, 2, {1, 1, 1, 1}, GreyRamp()));
	Write(folder / "pcx_runs", 2 | 0x30, yrvo::fixtures::PcxFile(3, 2, {5, 5, 5, 5, 7, 200}, GreyRamp()));
	Write(folder / "pcx_wide", 12, yrvo::fixtures::PcxFile(16, 1, Bytes(16, 9), GreyRamp()));
	// PNG: each colour kind once.
	Write(folder / "png_rgba", 1, yrvo::fixtures::PngFile(Png(Kind::kRgba, 4)));
	Write(folder / "png_rgb", 3, yrvo::fixtures::PngFile(Png(Kind::kRgb, 3)));
	Write(folder / "png_gray", 5, yrvo::fixtures::PngFile(Png(Kind::kGray, 1)));
	Write(folder / "png_grayalpha", 7 | 0x40, yrvo::fixtures::PngFile(Png(Kind::kGrayAlpha, 2)));
	PngPicture indexed = Png(Kind::kPalette, 1);
	indexed.palette = Bytes(indexed.pixels.begin(), indexed.pixels.end());
	indexed.palette.resize(256 * 3, 0x80);
	indexed.transparency = {0, 128, 255};
	Write(folder / "png_palette", 9, yrvo::fixtures::PngFile(indexed));
}

} // namespace

int main(int argc, char **argv)
{
	return RunSeedWriter(argc, argv, WriteSeeds);
}
