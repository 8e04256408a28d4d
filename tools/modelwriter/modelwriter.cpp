// Writes a test model set into a folder: "models.dat" naming the sprite given
// (default THOK) and the skin "zuda", and under "models/" a tetrahedron as
// MD2 and MD3 with character frames (SPR2_STIN+i0 to +i3, SUPERSTIN), an RGBA
// PNG texture, an 8-bit PCX texture and a "_blend.png" colouring mask.
//
//   modelwriter FOLDER [SPRITE]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fixtures/model_builder.h"
#include "fixtures/picture_builder.h"

namespace fs = std::filesystem;
using namespace yrvo::fixtures;

namespace
{

bool Write(const fs::path &path, const Bytes &bytes)
{
	std::ofstream out(path, std::ios::binary);
	out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
	return static_cast<bool>(out);
}

PngPicture Checker(int32_t side, bool blend)
{
	PngPicture picture{side, side, PngPicture::Kind::kRgba, 8, {}, {}, {}, {}};
	for (int32_t y = 0; y < side; y++)
		for (int32_t x = 0; x < side; x++)
		{
			const bool dark = ((x / 8) + (y / 8)) % 2;
			const uint8_t v = dark ? 64 : 224;
			picture.pixels.insert(picture.pixels.end(),
				{v, blend ? v : static_cast<uint8_t>(255 - v), static_cast<uint8_t>(x * 4),
					blend ? uint8_t(dark ? 255 : 0) : uint8_t(255)});
		}
	return picture;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc < 2)
	{
		std::fprintf(stderr, "usage: modelwriter FOLDER [SPRITE]\n");
		return 2;
	}
	const fs::path folder = argv[1];
	const std::string sprite = argc > 2 ? argv[2] : "THOK";
	std::error_code error;
	fs::create_directories(folder / "models", error);
	const ModelMesh mesh = Tetrahedron({"SPR2_STIN+i0", "SPR2_STIN+i1", "SPR2_STIN+i2", "SPR2_STIN+i3", "SUPERSTIN"});
	std::vector<uint8_t> indices(64 * 64);
	for (std::size_t i = 0; i < indices.size(); i++)
		indices[i] = static_cast<uint8_t>((i % 64) / 8 * 16 + (i / 64) / 8);
	const Bytes palette = TestPalette();
	bool ok = Write(folder / "models" / "tetra.md2", Md2File(mesh)) &&
		Write(folder / "models" / "tetra.md3", Md3File({mesh})) &&
		Write(folder / "models" / "tetra.png", PngFile(Checker(64, false))) &&
		Write(folder / "models" / "tetra_blend.png", PngFile(Checker(64, true))) &&
		Write(folder / "models" / "tetrapcx.pcx", PcxFile(64, 64, indices, palette));
	std::ofstream list(folder / "models.dat");
	list << sprite << " tetra.md2 1.0 0.0\n"
		 << "PLAYERzuda tetra.md3 1.0 0.0\n";
	ok = ok && static_cast<bool>(list);
	if (!ok)
	{
		std::fprintf(stderr, "modelwriter: could not write into %s\n", folder.c_str());
		return 1;
	}
	return 0;
}
