// What a window test reads of the base data's pictures in a frame: the
// missing-picture sign, which the game draws for a picture it lacks, and a
// picture of the data set (a button glyph) drawn where a screen puts it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game/x_session.h"

// The missing-picture sign as the generator draws it: a checker of magenta
// (ramp 12, shade 3 of the palette) and black cells.
inline bool MissingColour(const uint8_t *p)
{
	return std::abs(p[0] - 227) + std::abs(p[1] - 87) + std::abs(p[2] - 213) <= 12;
}
inline bool BlackColour(const uint8_t *p)
{
	return p[0] + p[1] + p[2] <= 12;
}

// A checker cell of the sign: a run of magenta then as long a run of black
// along a row, and the other way round that many rows down. Any size the
// screen scales the sign to.
inline bool ShowsMissingSign(const RgbFrame &frame)
{
	for (int y = 0; y < frame.height; y++)
		for (int x = 0; x < frame.width;)
		{
			if (!MissingColour(frame.at(x, y)))
			{
				x++;
				continue;
			}
			int run = 0;
			while (x + run < frame.width && MissingColour(frame.at(x + run, y)))
				run++;
			int black = 0;
			while (x + run + black < frame.width && BlackColour(frame.at(x + run + black, y)))
				black++;
			if (run >= 2 && std::abs(black - run) <= 1 && y + run < frame.height && BlackColour(frame.at(x, y + run)) &&
				MissingColour(frame.at(x + run, y + run)))
				return true;
			x += run;
		}
	return false;
}

// A picture lump of the base data read back as RGBA pixels.
struct DataPicture
{
	int width = 0, height = 0, leftoffset = 0, topoffset = 0;
	std::vector<std::array<int, 4>> pixels; // alpha 0 where transparent

	bool empty() const { return pixels.empty(); }
};

inline std::string UnzipEntry(const std::string &archive, const std::string &entry)
{
	const std::string command = "unzip -p '" + archive + "' '" + entry + "'";
	std::string bytes;
	if (std::FILE *pipe = popen(command.c_str(), "r"))
	{
		char buffer[4096];
		std::size_t n;
		while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
			bytes.append(buffer, n);
		pclose(pipe);
	}
	return bytes;
}

// Entry of an archive in data_dir (a column-post patch), coloured through the
// data set's palette; empty when it is not there or not whole.
inline DataPicture ReadDataPicture(const std::string &data_dir, const std::string &archive, const std::string &entry)
{
	const std::string palette = UnzipEntry(data_dir + "/bios.pk3", "PLAYPAL");
	const std::string patch = UnzipEntry(data_dir + "/" + archive + ".pk3", entry);
	DataPicture picture;
	if (palette.size() < 768 || patch.size() < 8)
		return picture;
	const auto u8 = [&](std::size_t at) { return at < patch.size() ? static_cast<uint8_t>(patch[at]) : 0; };
	const auto s16 = [&](std::size_t at) { return static_cast<int16_t>(u8(at) | u8(at + 1) << 8); };
	picture.width = s16(0), picture.height = s16(2), picture.leftoffset = s16(4), picture.topoffset = s16(6);
	if (picture.width <= 0 || picture.height <= 0 || patch.size() < 8 + 4u * picture.width)
		return {};
	picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, {0, 0, 0, 0});
	for (int x = 0; x < picture.width; x++)
	{
		std::size_t at = u8(8 + 4 * x) | u8(9 + 4 * x) << 8 | u8(10 + 4 * x) << 16 | u8(11 + 4 * x) << 24;
		int top = -1;
		while (at < patch.size() && u8(at) != 0xFF)
		{
			const int delta = u8(at), length = u8(at + 1);
			top = delta <= top ? top + delta : delta;
			for (int i = 0; i < length; i++)
				if (top + i < picture.height)
				{
					const uint8_t index = u8(at + 3 + i);
					picture.pixels[static_cast<std::size_t>(top + i) * picture.width + x] = {
						static_cast<uint8_t>(palette[index * 3]), static_cast<uint8_t>(palette[index * 3 + 1]),
						static_cast<uint8_t>(palette[index * 3 + 2]), 255};
				}
			at += static_cast<std::size_t>(length) + 4;
		}
	}
	return picture;
}

// The share of the picture's opaque pixels that the frame shows where a
// 320 x 200 screen, scaled whole and centred in the frame, draws it at (x, y)
// (the picture's offsets taken into account).
inline double PictureMatch(const RgbFrame &frame, const DataPicture &picture, int x, int y)
{
	if (frame.empty() || picture.empty())
		return 0.0;
	const int scale = std::max(1, std::min(frame.width / 320, frame.height / 200));
	const int left = (frame.width - 320 * scale) / 2, top = (frame.height - 200 * scale) / 2;
	int opaque = 0, matching = 0;
	for (int py = 0; py < picture.height; py++)
		for (int px = 0; px < picture.width; px++)
		{
			const std::array<int, 4> &want = picture.pixels[static_cast<std::size_t>(py) * picture.width + px];
			if (!want[3])
				continue;
			opaque++;
			// The middle of the screen pixels the picture's pixel covers.
			const int fx = left + ((x - picture.leftoffset + px) * scale) + scale / 2;
			const int fy = top + ((y - picture.topoffset + py) * scale) + scale / 2;
			if (fx < 0 || fy < 0 || fx >= frame.width || fy >= frame.height)
				continue;
			const uint8_t *got = frame.at(fx, fy);
			matching += std::abs(got[0] - want[0]) + std::abs(got[1] - want[1]) + std::abs(got[2] - want[2]) <= 24;
		}
	return opaque ? static_cast<double>(matching) / opaque : 0.0;
}

// The picture's white and black pixels alone (a letter's fill and its outline), for a picture the game recolours:
// its tint moves every other colour, these two stay.
inline DataPicture InkOf(DataPicture picture)
{
	for (std::array<int, 4> &p : picture.pixels)
	{
		const bool white = p[0] + p[1] + p[2] >= 3 * 235, black = p[0] + p[1] + p[2] <= 12;
		if (!white && !black)
			p = {0, 0, 0, 0};
	}
	return picture;
}

// The grade letters of the cup's results, as the data set draws them (letter and outline; the screen tints the rest).
struct GradeLetters
{
	std::vector<std::pair<char, DataPicture>> letters;

	explicit GradeLetters(const std::string &data_dir)
	{
		for (char letter : std::string("ABCDES"))
			letters.emplace_back(letter,
				InkOf(ReadDataPicture(data_dir, "gfx", std::string("Graphics/R_FINRN") + letter)));
	}
	// The letters the frame shows where the results screen centres the grade (its 40 x 40 picture at (140, 158)).
	std::string Shown(const RgbFrame &frame) const
	{
		std::string shown;
		for (const auto &[letter, ink] : letters)
			if (PictureMatch(frame, ink, 140, 158) > 0.9)
				shown += letter;
		return shown;
	}
};
