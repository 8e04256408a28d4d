/*
 * Packs the caller's 8-bit pixels into a palette PNG in memory, then either stores it as the
 * reference or compares it with the stored one. Both pictures go through the same decoder to RGB
 * first, so the check is on size and colour and not on how the PNG bytes were packed. Two palette
 * entries of the same colour therefore count as equal. After a mismatch the pictures are left in
 * the system's temporary folder under the reference's name, where the next failure of that name
 * overwrites them.
 */
#include "render/reference_image.h"

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fixtures/picture_builder.h"

namespace
{

using yrvo::fixtures::Bytes;

// A file that cannot be opened gives empty bytes, which DecodeRgb turns into an empty picture.
Bytes ReadFile(const std::filesystem::path &path)
{
	std::ifstream in(path, std::ios::binary);
	return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path &path, const Bytes &bytes)
{
	std::ofstream out(path, std::ios::binary);
	out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The picture as RGB bytes, or empty when it cannot be read.
std::vector<uint8_t> DecodeRgb(const Bytes &png, int32_t *width, int32_t *height)
{
	png_image image{};
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
		return {};
	// The format has to be set before PNG_IMAGE_SIZE, which counts bytes from it: 3 a pixel, so a
	// 4x2 picture needs 24.
	image.format = PNG_FORMAT_RGB;
	std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
		return {};
	*width = static_cast<int32_t>(image.width);
	*height = static_cast<int32_t>(image.height);
	return rgb;
}

} // namespace

testing::AssertionResult MatchesReference(const std::string &name, const uint8_t *pixels, int32_t width, int32_t height,
	int32_t pitch)
{
	yrvo::fixtures::PngPicture picture;
	picture.width = width;
	picture.height = height;
	picture.kind = yrvo::fixtures::PngPicture::Kind::kPalette;
	picture.palette = yrvo::fixtures::TestPalette();
	// Rows are copied one by one to drop the padding: with width 320 and pitch 384, row 2 starts
	// at byte 768 and gives 320 bytes.
	for (int32_t y = 0; y < height; y++)
		picture.pixels.insert(picture.pixels.end(), pixels + y * pitch, pixels + y * pitch + width);
	const Bytes actual = yrvo::fixtures::PngFile(picture);

	const std::filesystem::path reference = std::filesystem::path(YRVO_SOURCE_ROOT) / "tests/render/reference" /
		(name + ".png");
	// Comes before the existence test, so that a new reference can be created. Nothing is compared
	// on this path.
	if (const char *write = std::getenv("YRVO_WRITE_REFERENCES"); write && std::string(write) == "1")
	{
		WriteFile(reference, actual);
		return testing::AssertionSuccess() << "wrote " << reference;
	}
	if (!std::filesystem::exists(reference))
		return testing::AssertionFailure() << "no reference " << reference << " (YRVO_WRITE_REFERENCES=1 writes it)";

	int32_t refwidth = 0, refheight = 0, gotwidth = 0, gotheight = 0;
	const std::vector<uint8_t> expected = DecodeRgb(ReadFile(reference), &refwidth, &refheight);
	const std::vector<uint8_t> got = DecodeRgb(actual, &gotwidth, &gotheight);
	// An unreadable reference decodes to nothing, and the empty test keeps that from ever passing
	// as a match.
	if (!expected.empty() && refwidth == gotwidth && refheight == gotheight && expected == got)
		return testing::AssertionSuccess();

	const std::filesystem::path folder = std::filesystem::temp_directory_path();
	const std::filesystem::path actualpath = folder / (name + ".actual.png");
	const std::filesystem::path diffpath = folder / (name + ".difference.png");
	WriteFile(actualpath, actual);
	std::size_t differing = 0;
	if (refwidth == gotwidth && refheight == gotheight && !expected.empty())
	{
		yrvo::fixtures::PngPicture diff;
		diff.width = width;
		diff.height = height;
		diff.kind = yrvo::fixtures::PngPicture::Kind::kRgb;
		for (std::size_t i = 0; i + 2 < got.size(); i += 3)
		{
			const bool same = got[i] == expected[i] && got[i + 1] == expected[i + 1] && got[i + 2] == expected[i + 2];
			differing += same ? 0 : 1;
			// Matching pixels become grey at a quarter of their mean brightness, so white (765 /
			// 12) gives 63 and the red stands out.
			const uint8_t grey = static_cast<uint8_t>((got[i] + got[i + 1] + got[i + 2]) / 12);
			diff.pixels.insert(diff.pixels.end(),
				{same ? grey : uint8_t{255}, same ? grey : uint8_t{0}, same ? grey : uint8_t{0}});
		}
		WriteFile(diffpath, yrvo::fixtures::PngFile(diff));
	}
	return testing::AssertionFailure() << name << ": " << differing << " pixels differ (size " << gotwidth << "x"
									   << gotheight << " against " << refwidth << "x" << refheight << "); actual "
									   << actualpath << ", difference " << diffpath;
}
