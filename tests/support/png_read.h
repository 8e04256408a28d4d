// Reads a PNG file as it is stored: its size, colour type, palette and rows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct PngImage
{
	uint32_t width = 0, height = 0;
	int colortype = -1;
	std::vector<std::array<uint8_t, 3>> palette;
	std::vector<uint8_t> pixels; // rows top first, bytes as stored (8-bit samples)
	// The pixel's RGB, through the palette for an indexed picture.
	std::array<uint8_t, 3> Rgb(uint32_t x, uint32_t y) const;
};

// False when the file is missing or no 8-bit PNG.
bool ReadPng(const std::string &path, PngImage &image);
