/*
 * Computes a 256-colour palette, the lookup tables derived from it, and small pictures whose
 * pixels are palette indices, with -1 for transparent. The palette comes first: Colormap, Fademap,
 * Translucency and PngOfPicture take its bytes as an argument, and the tables search it for the
 * entry nearest to a mixed colour. Pictures do not need those bytes, because they start from Blank
 * and get their indices from Shade, which assumes the same ramp layout that Palette writes. The
 * arithmetic is integer and the random grain comes from explicit seeds, so equal arguments give
 * equal output.
 */
#include "basedata/art.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace basedata
{

namespace
{

// Channels are ints rather than bytes so that the differences taken in Nearest and BlendTable can
// go negative.
struct Rgb
{
	int r, g, b;
};

// The bright end of each ramp, before the ramp fades it to a dark shade.
constexpr std::array<Rgb, 16> kRampColours = {{
	{255, 255, 255}, // 0: grey, white to black
	{},              // 1: the darker half of the greys
	{232, 40, 40},   // 2: red
	{240, 216, 48},  // 3: yellow
	{160, 224, 48},  // 4: lime
	{72, 160, 72},   // 5: moss
	{48, 208, 96},   // 6: the recolourable run (green)
	{80, 216, 188},  // 7: teal
	{64, 216, 240},  // 8: cyan
	{80, 144, 240},  // 9: sky
	{48, 72, 224},   // 10: blue
	{144, 72, 224},  // 11: purple
	{224, 64, 208},  // 12: magenta
	{240, 152, 184}, // 13: pink
	{144, 96, 56},   // 14: brown
	{224, 184, 144}, // 15: tan
}};

// The shade at which a ramp shows its colour itself: lighter above it (half way to white at shade 0), darker
// below it (a twelfth of it at shade 15). The teal ramp holds its colour down to shade 9, the aqua text's
// letters (the aqua map turns white glyphs into entry 121): they read over the menus' dark backdrops.
int RampKnee(int ramp)
{
	return ramp == 7 ? 9 : 4;
}

// Two straight lines that meet at the knee, where both give the base itself. With base 232 and
// knee 4, shade 0 gives 232 + 23 * 4 / 8 = 243, shade 4 gives 232, and shade 15 gives 232 * 11 /
// 132 = 19. A base from 0 to 255 keeps the result in that range, which the byte casts in Palette
// rely on.
int RampChannel(int base, int shade, int knee)
{
	if (shade < knee)
		return base + (255 - base) * (knee - shade) / (2 * knee);
	// The knee has to stay below 15, the last shade, or steps becomes zero and the division below
	// fails.
	const int steps = kRampLength - 1 - knee;
	return base * (12 * steps - 11 * (shade - knee)) / (12 * steps);
}

// The palette is a flat run of red, green, blue bytes, so index must lie in 0 to 255 and the
// palette must hold 768 bytes; neither is checked.
Rgb PaletteColour(const Bytes &palette, int index)
{
	return {palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2]};
}

// The first palette entry closest to the colour.
uint8_t Nearest(const Bytes &palette, Rgb colour)
{
	int best = 0;
	// A negative distance means that no entry has been looked at yet, so entry 0 is accepted
	// whatever its distance.
	long best_distance = -1;
	for (int i = 0; i < 256; i++)
	{
		const Rgb p = PaletteColour(palette, i);
		const long dr = p.r - colour.r, dg = p.g - colour.g, db = p.b - colour.b;
		const long distance = dr * dr + dg * dg + db * db;
		// The strict comparison keeps the lower index on a tie, which makes the result independent
		// of anything but the palette's order.
		if (best_distance < 0 || distance < best_distance)
		{
			best = i;
			best_distance = distance;
		}
	}
	return static_cast<uint8_t>(best);
}

// Blends each palette colour step/steps of the way to target, rows 1 to
// rows-1 (row 0 is the identity).
Bytes BlendTable(const Bytes &palette, Rgb target, int steps, int rows)
{
	// The table is laid out as row * 256 + colour. The ratio steps to rows decides whether the
	// last row reaches the target: with 32 of each it stops at 31/32 of the way, with 31 steps and
	// 32 rows it arrives.
	Bytes table(static_cast<std::size_t>(rows) * 256);
	for (int row = 0; row < rows; row++)
		for (int i = 0; i < 256; i++)
		{
			const Rgb c = PaletteColour(palette, i);
			// Multiplying before dividing keeps the fraction. A channel of 200 blended towards 0
			// at row 16 of 32 steps becomes 200 + (-200 * 16) / 32 = 100.
			const Rgb blended = {c.r + (target.r - c.r) * row / steps, c.g + (target.g - c.g) * row / steps,
				c.b + (target.b - c.b) * row / steps};
			// Row 0 writes the index itself instead of searching, because Nearest would fold two
			// entries of the same colour into the lower one and the row would no longer be an
			// identity.
			table[static_cast<std::size_t>(row) * 256 + i] = row == 0 ? static_cast<uint8_t>(i)
																	  : Nearest(palette, blended);
		}
	return table;
}

// A linear congruential generator that wraps at 32 bits. It returns the upper half, 0 to 65535,
// since the low bits of such a generator repeat after short periods. The state advances in the
// caller's variable, so adding, dropping or reordering calls changes everything drawn afterwards.
uint32_t NextRandom(uint32_t &state)
{
	state = state * 1664525u + 1013904223u;
	return state >> 16;
}

} // namespace

IndexedPicture Blank(int width, int height)
{
	IndexedPicture picture;
	picture.width = width;
	picture.height = height;
	// -1 lies outside the palette's 0 to 255, so transparency does not use up a colour; drawing
	// code tests for it with index < 0 or >= 0.
	picture.pixels.assign(static_cast<std::size_t>(width) * height, -1);
	return picture;
}

Bytes Palette()
{
	Bytes palette;
	for (int i = 0; i < kGreyLength; i++)
	{
		// Adding half of 31 before the division rounds to nearest. Entry 0 gives 255, entry 1
		// gives 255 - 270 / 31 = 247, and entry 31 gives exactly 0.
		const auto grey = static_cast<uint8_t>(255 - (i * 255 + (kGreyLength - 1) / 2) / (kGreyLength - 1));
		palette.insert(palette.end(), {grey, grey, grey});
	}
	// Starts at ramp 2, since the 32 greys already fill the places of ramps 0 and 1; rows 0 and 1
	// of kRampColours are not read here. The total is 32 + 14 * 16 = 256 entries, or 768 bytes.
	for (int ramp = kGreyLength / kRampLength; ramp < 16; ramp++)
		for (int shade = 0; shade < kRampLength; shade++)
		{
			const Rgb base = kRampColours[ramp];
			const int knee = RampKnee(ramp);
			palette.push_back(static_cast<uint8_t>(RampChannel(base.r, shade, knee)));
			palette.push_back(static_cast<uint8_t>(RampChannel(base.g, shade, knee)));
			palette.push_back(static_cast<uint8_t>(RampChannel(base.b, shade, knee)));
		}
	return palette;
}

Bytes Colormap(const Bytes &palette)
{
	// With 32 steps the darkest row is 31/32 of the way to black: a channel of 200 ends at 200 -
	// 193 = 7 before the search for the nearest entry.
	return BlendTable(palette, {0, 0, 0}, kLightRows, kLightRows);
}

// The type indexes kWipeMaskSizes unchecked, so it must be 0 or 1, and frames count from 0.
Bytes WipeMask(int type, int frame)
{
	const auto [width, height] = kWipeMaskSizes[type];
	Bytes mask(static_cast<std::size_t>(width) * height);
	// Counting from 1 makes frame 0 show some progress already and frame 15 the finished state.
	const int progress = frame + 1; // of kWipeFrames
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
		{
			// The sweep's edge runs 32 columns of ramp past the right edge.
			const int value = type == 0 ? progress * 32 / kWipeFrames : progress * (width + 32) / kWipeFrames - x;
			// Type 0 gains 2 per frame and reaches 32 at frame 15. For type 1 the edge moves 12
			// columns per frame: at frame 7 the value is 96 - x, so columns up to 64 are done and
			// those from 96 on are untouched. At frame 15 even column 159 gets 192 - 159 = 33,
			// which the clamp brings to 32.
			mask[static_cast<std::size_t>(y) * width + x] = static_cast<uint8_t>(std::clamp(value, 0, 32));
		}
	return mask;
}

Bytes Fademap(const Bytes &palette, bool to_white)
{
	const int end = to_white ? 255 : 0;
	// One step fewer than there are rows, so that row 31 is 31/31 of the way and lands on the
	// target itself, unlike the last row of Colormap.
	return BlendTable(palette, {end, end, end}, kLightRows - 1, kLightRows);
}

Bytes Translucency(const Bytes &palette, int level)
{
	Bytes table(256 * 256);
	for (int drawn = 0; drawn < 256; drawn++)
		for (int screen = 0; screen < 256; screen++)
		{
			const Rgb d = PaletteColour(palette, drawn), s = PaletteColour(palette, screen);
			// Weights in tenths, with 5 added to round. At level 3 a drawn 200 over a screen 100
			// gives (1400 + 300 + 5) / 10 = 170, and two equal channels come back unchanged.
			auto mix = [level](int a, int b) { return (a * (10 - level) + b * level + 5) / 10; };
			// This runs a full palette search for each of the 65536 pairs, which makes it by far
			// the costliest table here to build.
			table[static_cast<std::size_t>(drawn) * 256 + screen] = Nearest(palette,
				{mix(d.r, s.r), mix(d.g, s.g), mix(d.b, s.b)});
		}
	return table;
}

Bytes Flat(int ramp, int cell, uint32_t seed)
{
	Bytes flat(64 * 64);
	for (int y = 0; y < 64; y++)
		for (int x = 0; x < 64; x++)
		{
			// cell divides, so it must not be zero. The parity of the two cell numbers picks the
			// checker's light or dark square.
			const int checker = ((x / cell) + (y / cell)) & 1;
			// The grain adds 0 to 2, so shades run from 5 to 9 and the two checker squares overlap
			// at 7. The seed is this function's own copy: the caller's value stays as it was, and
			// the same seed draws the same flat.
			const int grain = static_cast<int>(NextRandom(seed) % 3);
			flat[y * 64 + x] = static_cast<uint8_t>(Shade(ramp, 5 + checker * 2 + grain));
		}
	return flat;
}

// brick_width and brick_height are divisors here and must be positive.
IndexedPicture Bricks(int width, int height, int ramp, int brick_width, int brick_height)
{
	IndexedPicture picture = Blank(width, height);
	for (int y = 0; y < height; y++)
	{
		const int row = y / brick_height;
		// Odd rows move by half a brick, so that the upright joints of neighbouring rows do not
		// line up.
		const int shift = (row & 1) * brick_width / 2;
		for (int x = 0; x < width; x++)
		{
			const bool mortar = y % brick_height == 0 || (x + shift) % brick_width == 0;
			// Adding the row to the brick's number varies the shade between neighbours in both
			// directions. With bricks 16 wide, x = 20 in row 1 has shift 8 and lies in brick 28 /
			// 16 = 1, so its shade is 4 + (1 + 1) % 3 = 6.
			const int shade = mortar ? 12 : 4 + ((x + shift) / brick_width + row) % 3;
			picture.at(x, y) = mortar ? Shade(0, 9) : Shade(ramp, shade);
		}
	}
	return picture;
}

// The stripe is chosen from x + y, so the stripes slant, moving one column left for each row down.
// Shades darken from 4 at the top to 7 at the foot, and stripe and height must not be zero.
IndexedPicture Stripes(int width, int height, int ramp_a, int ramp_b, int stripe)
{
	IndexedPicture picture = Blank(width, height);
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
			picture.at(x, y) = Shade(((x + y) / stripe) & 1 ? ramp_b : ramp_a, 4 + (y * 4) / height);
	return picture;
}

IndexedPicture Sky(int width, int height)
{
	IndexedPicture picture = Blank(width, height);
	// The fixed seed puts the clouds in the same places for a given size.
	uint32_t seed = 7;
	// The gradient covers the whole picture first, from shade 1 to shade 10 at most, and the
	// clouds then overwrite parts of it.
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
			picture.at(x, y) = Shade(9, 1 + y * 10 / height);
	for (int cloud = 0; cloud < 6; cloud++)
	{
		// The x position is drawn before the y position, and swapping the two would move the
		// clouds. The height must be at least 2, or the second remainder divides by zero.
		const int cx = static_cast<int>(NextRandom(seed) % width),
				  cy = 16 + static_cast<int>(NextRandom(seed) % (height / 2));
		// Each cloud is an ellipse 20 pixels to either side and 6 up and down, since 11 * 36 = 396
		// still fits in 400. It wraps round the left and right edges, so the sky can repeat
		// sideways: at width 256 with cx = 5, x = -20 lands in column 241. Above and below it is
		// cut off instead. Adding width once keeps the remainder non-negative as long as the
		// picture is at least 20 wide.
		for (int y = -6; y <= 6; y++)
			for (int x = -20; x <= 20; x++)
				if (x * x + 11 * y * y <= 400 && cy + y >= 0 && cy + y < height)
					picture.at((cx + x + width) % width, cy + y) = Shade(0, 1 + (y > 2));
	}
	return picture;
}

IndexedPicture Band(int top, int bottom, int ramp)
{
	IndexedPicture picture = Blank(320, 200);
	// Only the loop is limited to the screen. The bright edge rows are compared with the original
	// top and bottom, so a band that runs off the screen shows no edge on that side.
	for (int y = std::max(top, 0); y < std::min(bottom, 200); y++)
		for (int x = 0; x < 320; x++)
			picture.at(x, y) = Shade(ramp, y == top || y == bottom - 1 ? 2 : 6);
	return picture;
}

IndexedPicture Disc(int cx, int cy, int r, int ramp)
{
	IndexedPicture picture = Blank(320, 200);
	for (int y = std::max(cy - r, 0); y <= std::min(cy + r, 199); y++)
		for (int x = std::max(cx - r, 0); x <= std::min(cx + r, 319); x++)
		{
			// Squared distance gives the shade directly, from 2 at the centre to 11 at the rim.
			// For r = 10 the rim has 100 * 10 / 101 = 9, hence shade 11. The + 1 in the divisor
			// keeps the step below 10 and allows a radius of 0.
			const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
			if (d2 <= r * r)
				picture.at(x, y) = Shade(ramp, 2 + d2 * 10 / (r * r + 1));
		}
	return picture;
}

IndexedPicture Spark(int frame)
{
	IndexedPicture picture = Blank(320, 200);
	for (int x = 110; x < 210; x++)
	{
		// The teeth repeat every 12 columns and move 3 per frame, so frame 4 looks like frame 0.
		// The height folds back at tooth 6: y goes from 94 up to 106 and down again. In frame 1,
		// column 110 has tooth 113 % 12 = 5, so y = 104.
		const int tooth = (x + frame * 3) % 12;
		const int y = 100 + (tooth < 6 ? tooth : 12 - tooth) * 2 - 6;
		for (int t = 0; t < 2; t++)
			picture.at(x, y + t) = Shade(10, 1 + t);
	}
	return picture;
}

IndexedPicture Missing(int size)
{
	IndexedPicture picture = Blank(size, size);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++)
		{
			const bool frame = x == 0 || y == 0 || x == size - 1 || y == size - 1;
			// Scaling by 4 / size gives four cells across whatever the size, and the frame is
			// tested first so that it stays unbroken.
			const bool checker = ((x * 4 / size) + (y * 4 / size)) & 1;
			picture.at(x, y) = frame ? Shade(0, 0) : checker ? Shade(12, 3) : Shade(0, 15);
		}
	// The offsets anchor the sign at the middle of its bottom edge, as Standing does for the
	// object sprites.
	picture.leftoffset = size / 2;
	picture.topoffset = size;
	return picture;
}

IndexedPicture DropShadow(int size)
{
	IndexedPicture picture = Blank(size, size);
	const int r2 = size * size / 4;
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++)
		{
			// Coordinates are doubled so that the centre of an even-sized picture, which lies
			// between two pixels, stays a whole number. The radius is compared in the same doubled
			// units, hence the 4 * r2.
			const int dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
			// White: the software mode draws only the shape (in the object's shadow
			// colour); the legacy renderer subtracts the picture's colour itself.
			if (dx * dx + dy * dy <= 4 * r2)
				picture.at(x, y) = Shade(0, 0);
		}
	picture.leftoffset = size / 2;
	picture.topoffset = size / 2;
	return picture;
}

Bytes PngOfPicture(const IndexedPicture &picture, const Bytes &palette)
{
	yrvo::fixtures::PngPicture png;
	png.width = picture.width;
	png.height = picture.height;
	png.kind = yrvo::fixtures::PngPicture::Kind::kRgba;
	for (int16_t index : picture.pixels)
	{
		// Transparent pixels must be caught before the lookup, because -1 would index in front of
		// the palette.
		if (index < 0)
		{
			png.pixels.insert(png.pixels.end(), {0, 0, 0, 0});
			continue;
		}
		png.pixels.insert(png.pixels.end(), {palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2], 255});
	}
	png.grab = yrvo::fixtures::GrabOffsets(picture.leftoffset, picture.topoffset);
	return yrvo::fixtures::PngFile(png);
}

namespace
{
// Rows top to bottom, three columns each, '#' inked.
struct AlphabetEntry
{
	char c;
	// AlphabetGlyph reads characters 0 to 2 of each row without checking the length, so every
	// string in the table needs at least three characters.
	const char *rows[5];
};
// clang-format off
constexpr AlphabetEntry kAlphabet[] = {
	{'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
	{'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", ".##", "..#", "###"}},
	{'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
	{'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
	{'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "###"}},
	{'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
	{'C', {".##", "#..", "#..", "#..", ".##"}}, {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
	{'E', {"###", "#..", "##.", "#..", "###"}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
	{'G', {".##", "#..", "#.#", "#.#", ".##"}}, {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
	{'I', {"###", ".#.", ".#.", ".#.", "###"}}, {'J', {"..#", "..#", "..#", "#.#", ".#."}},
	{'K', {"#.#", "#.#", "##.", "#.#", "#.#"}}, {'L', {"#..", "#..", "#..", "#..", "###"}},
	{'M', {"#.#", "###", "###", "#.#", "#.#"}}, {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
	{'O', {".#.", "#.#", "#.#", "#.#", ".#."}}, {'P', {"##.", "#.#", "##.", "#..", "#.."}},
	{'Q', {".#.", "#.#", "#.#", "##.", ".##"}}, {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
	{'S', {".##", "#..", ".#.", "..#", "##."}}, {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
	{'U', {"#.#", "#.#", "#.#", "#.#", "###"}}, {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
	{'W', {"#.#", "#.#", "###", "###", "#.#"}}, {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
	{'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}}, {'Z', {"###", "..#", ".#.", "#..", "###"}},
	{'.', {"...", "...", "...", "...", ".#."}}, {',', {"...", "...", "...", ".#.", "#.."}},
	{':', {"...", ".#.", "...", ".#.", "..."}}, {';', {"...", ".#.", "...", ".#.", "#.."}},
	{'!', {".#.", ".#.", ".#.", "...", ".#."}}, {'?', {"##.", "..#", ".#.", "...", ".#."}},
	{'-', {"...", "...", "###", "...", "..."}}, {'+', {"...", ".#.", "###", ".#.", "..."}},
	{'=', {"...", "###", "...", "###", "..."}}, {'/', {"..#", "..#", ".#.", "#..", "#.."}},
	{'\\', {"#..", "#..", ".#.", "..#", "..#"}}, {'(', {"..#", ".#.", ".#.", ".#.", "..#"}},
	{')', {"#..", ".#.", ".#.", ".#.", "#.."}}, {'[', {"##.", "#..", "#..", "#..", "##."}},
	{']', {".##", "..#", "..#", "..#", ".##"}}, {'<', {"..#", ".#.", "#..", ".#.", "..#"}},
	{'>', {"#..", ".#.", "..#", ".#.", "#.."}}, {'\'', {".#.", ".#.", "...", "...", "..."}},
	{'"', {"#.#", "#.#", "...", "...", "..."}}, {'_', {"...", "...", "...", "...", "###"}},
	{'$', {".##", "##.", ".#.", ".##", "##."}}, {'%', {"#.#", "..#", ".#.", "#..", "#.#"}},
	{'#', {"#.#", "###", "#.#", "###", "#.#"}}, {'*', {"#.#", ".#.", "#.#", "...", "..."}},
	{'@', {"###", "#.#", "###", "#..", "###"}}, {'&', {".#.", "#.#", ".#.", "#.#", ".##"}},
	{'^', {".#.", "#.#", "...", "...", "..."}}, {'~', {"...", ".##", "##.", "...", "..."}},
	{'|', {".#.", ".#.", ".#.", ".#.", ".#."}}, {'`', {"#..", ".#.", "...", "...", "..."}},
	{'{', {".##", ".#.", "##.", ".#.", ".##"}}, {'}', {"##.", ".#.", ".##", ".#.", "##."}},
};
// clang-format on
} // namespace

// A linear search of the table. Lower-case letters and the space have no entry and return false,
// in which case *glyph is left as it was.
bool AlphabetGlyph(char c, int scale, IndexedPicture *glyph)
{
	for (const AlphabetEntry &entry : kAlphabet)
	{
		if (entry.c != c)
			continue;
		*glyph = Blank(5 * scale, 5 * scale);
		// Only the first 3 * scale columns are visited; the rest of the 5 * scale canvas stays
		// transparent and forms the gap. Dividing by scale enlarges the letter: at scale 2, x = 5
		// reads column 2.
		for (int y = 0; y < 5 * scale; y++)
			for (int x = 0; x < 3 * scale; x++)
				if (entry.rows[y / scale][x / scale] == '#')
					glyph->at(x, y) = 0;
		return true;
	}
	return false;
}

bool PaddedGlyph(char c, int width, IndexedPicture *glyph)
{
	IndexedPicture letter;
	if (!AlphabetGlyph(c, 1, &letter))
		return false;
	*glyph = Blank(width, letter.height);
	// A width below 5 cuts columns from the right, so width 3 keeps the whole letter without its
	// gap, and a larger one adds transparent columns.
	for (int y = 0; y < letter.height; y++)
		for (int x = 0; x < std::min(width, letter.width); x++)
			glyph->at(x, y) = letter.at(x, y);
	return true;
}

bool HudGlyph(char c, IndexedPicture *glyph)
{
	IndexedPicture letter;
	if (!AlphabetGlyph(c, 2, &letter))
		return false;
	// Rows of the 3 x 5 letter: the top, middle and bottom strokes once, the rows between them twice.
	static constexpr int kRows[] = {0, 1, 1, 2, 3, 3, 4};
	*glyph = Blank(letter.width, static_cast<int>(std::size(kRows)));
	// The letter comes at scale 2, where source rows 2n and 2n + 1 are alike, so row kRows[y] * 2
	// picks the first of each pair. Output row 5 reads letter row 3, which is source row 6. The
	// result is 10 wide and 7 high.
	for (int y = 0; y < glyph->height; y++)
		for (int x = 0; x < letter.width; x++)
			glyph->at(x, y) = letter.at(x, kRows[y] * 2);
	return true;
}

IndexedPicture Plate(int width, int height, int ramp, int shade)
{
	IndexedPicture picture = Blank(width, height);
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
		{
			// A plate of two pixels or fewer in either direction is all frame.
			const bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
			picture.at(x, y) = Shade(ramp, frame ? 0 : shade);
		}
	return picture;
}

bool TitleCardGlyph(char c, bool outline, IndexedPicture *glyph)
{
	IndexedPicture fill;
	if (!AlphabetGlyph(c, 4, &fill))
		return false;
	if (!outline)
	{
		*glyph = fill;
		return true;
	}
	*glyph = Blank(fill.width + 2, fill.height + 2);
	// Every inked pixel paints a 3 x 3 block, whose middle lies one pixel right and down of the
	// original. The blocks cover the letter as well as its edge, so this picture has to be drawn
	// under the fill.
	for (int y = 0; y < fill.height; y++)
		for (int x = 0; x < fill.width; x++)
			if (fill.at(x, y) >= 0)
				for (int dy = 0; dy < 3; dy++)
					for (int dx = 0; dx < 3; dx++)
						glyph->at(x + dx, y + dy) = Shade(0, 15);
	// The offset of 1 takes back that shift, so fill and outline drawn at the same position line
	// up.
	glyph->leftoffset = glyph->topoffset = 1;
	return true;
}

IndexedPicture FrameSlash()
{
	IndexedPicture slash = Blank(5, 5);
	// Integer division gives columns 3, 3, 2, 1, 0 from top to bottom; column 4 stays blank.
	for (int y = 0; y < 5; y++)
		slash.at(3 - (y * 3) / 4, y) = 0;
	return slash;
}

IndexedPicture Backdrop(int ramp, int frame_ramp)
{
	IndexedPicture picture = Blank(320, 200);
	for (int y = 0; y < 200; y++)
		for (int x = 0; x < 320; x++)
		{
			const bool frame = x < 4 || y < 4 || x >= 316 || y >= 196;
			picture.at(x, y) = frame ? Shade(frame_ramp, 4) : Shade(ramp, 4 + y * 10 / 200);
		}
	return picture;
}

namespace
{
// A sprite picture standing on its foot: offsets at the bottom centre.
IndexedPicture Standing(int width, int height)
{
	IndexedPicture picture = Blank(width, height);
	picture.leftoffset = width / 2;
	picture.topoffset = height;
	return picture;
}

// Whether (x, y) of a size-wide square lies in the disc that fills it.
bool InDisc(int x, int y, int size)
{
	// Doubled distances from the centre, as in DropShadow. In a square of 4 the corner gives 9 + 9
	// = 18, over 16 and so outside, while the pixel beside it gives 1 + 9 = 10 and lies inside.
	const int dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
	return dx * dx + dy * dy <= size * size;
}
} // namespace

IndexedPicture ItemBox(int size, int ramp, int mark_ramp)
{
	IndexedPicture picture = Standing(size, size);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++)
		{
			const bool border = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
			// A question mark's hook and dot in the middle.
			const int cx = x - size / 2, cy = y - size / 2;
			// The hook is the union of a top bar, a right side and a short stem. At size 64 they
			// cover cy -16 to -8, cy -16 to 0 and cy 0 to 8, and the dot then takes 12 to 16. At
			// small sizes the gap closes: at 16 the stem ends at 2 and the dot starts at 3.
			const bool hook = (cy >= -size / 4 && cy <= -size / 8 && cx >= -size / 8 && cx <= size / 8) ||
				(cx >= size / 16 && cx <= size / 8 && cy >= -size / 4 && cy <= 0) ||
				(cx >= -size / 32 - 1 && cx <= size / 32 && cy >= 0 && cy <= size / 8);
			const bool dot = cx >= -size / 32 - 1 && cx <= size / 32 && cy >= size / 5 && cy <= size / 4;
			// The border wins over the mark and the mark over the body. The body darkens along the
			// diagonal and stays at shade 13 or below, because x + y is less than 2 * size.
			picture.at(x, y) = static_cast<int16_t>(border ? Shade(ramp, 10)
					: (hook || dot)                        ? Shade(mark_ramp, 1)
														   : Shade(ramp, 2 + (x + y) * 6 / size));
		}
	return picture;
}

IndexedPicture RingPicture(int size, int ramp)
{
	IndexedPicture picture = Standing(size, size);
	// Compared against doubled distances, so this is the hole's diameter in pixels: a ring of 32
	// has a hole 16 across.
	const int hole = size / 2;
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++)
		{
			const int dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
			if (InDisc(x, y, size) && dx * dx + dy * dy > hole * hole)
				picture.at(x, y) = Shade(ramp, 1 + (x * 6) / size);
		}
	return picture;
}

IndexedPicture Blob(int width, int height, int ramp, int shade)
{
	IndexedPicture picture = Standing(width, height);
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
		{
			// Each axis is multiplied by the other one's length, which tests the ellipse without a
			// division. The squares are plain ints, so width * height must stay below 32768: 128 x
			// 128 fits, 256 x 256 overflows.
			const int dx = (2 * x + 1 - width) * height, dy = (2 * y + 1 - height) * width;
			// Without the limit of 15 a dark blob would run into the next ramp: shade 13 plus 3 at
			// the foot is index 16 of the ramp, the brightest entry of the following one.
			if (dx * dx + dy * dy <= width * width * height * height)
				picture.at(x, y) = Shade(ramp, std::min(15, shade + (y * 4) / height));
		}
	return picture;
}

IndexedPicture Flag(int width, int height, int pole_ramp, int cloth_ramp)
{
	IndexedPicture picture = Standing(width, height);
	// Replaces the centred offset from Standing, so that the pole's middle column, not the middle
	// of the cloth, marks the object's position. The three pole columns are written
	// unconditionally, so the width must be at least 3.
	picture.leftoffset = 1;
	for (int y = 0; y < height; y++)
		for (int x = 0; x < 3; x++)
			picture.at(x, y) = Shade(pole_ramp, 4 + x * 2);
	for (int y = 2; y < height / 3; y++)
		for (int x = 3; x < width; x++)
			picture.at(x, y) = Shade(cloth_ramp, ((x / 4 + y / 4) & 1) ? 2 : 6);
	return picture;
}

IndexedPicture Flame(int width, int height)
{
	IndexedPicture picture = Standing(width, height);
	for (int y = 0; y < height; y++)
	{
		// Narrow at the top, round at the foot.
		const int half = std::max(1, (width / 2) * std::min(y, height - y + height / 3) / height);
		// At 32 x 48 the half width is 1 at the top, grows to 16 * 32 / 48 = 10 at row 32 and
		// shrinks to 5 in the last row.
		for (int x = width / 2 - half; x < width / 2 + half; x++)
			picture.at(x, y) = Shade(y < height / 2 ? 3 : 2, 1 + std::abs(x - width / 2) * 8 / width);
	}
	return picture;
}

IndexedPicture Capsule(int width, int height, int ramp)
{
	IndexedPicture picture = Standing(width, height);
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
		{
			const bool rim = y < 3 || y >= height - 3;
			// The glass leaves two columns free on each side, so the rims, which span the full
			// width, stick out beyond it.
			const bool glass = x > 1 && x < width - 2;
			if (rim || glass)
				picture.at(x, y) = rim ? Shade(0, 10) : Shade(ramp, 1 + (x * 4) / width);
		}
	return picture;
}

IndexedPicture DashRing(int size, bool flash)
{
	IndexedPicture picture = Blank(size, size);
	picture.leftoffset = size / 2;
	picture.topoffset = size / 2;
	// Both limits are in doubled units. At size 64 the hoop runs from radius 24 to 32, and the
	// flash from 29 to 32, a rim three pixels thick at any size.
	const int outer = size, inner = flash ? size - 6 : size * 3 / 4;
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++)
		{
			const int dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
			const int d2 = dx * dx + dy * dy;
			if (d2 > outer * outer || d2 <= inner * inner)
				continue;
			// Lit from above: brighter shades on the upper half of the hoop.
			picture.at(x, y) = flash ? Shade(0, 0) : Shade(6, 2 + (y * 8) / size);
		}
	return picture;
}

IndexedPicture SneakerPanel(int size, int ramp, int chevron_ramp)
{
	IndexedPicture picture = Blank(size, size);
	picture.leftoffset = size / 2;
	picture.topoffset = size / 2;
	// The size must be at least 8, or band is zero and the division for the chevrons fails.
	const int band = size / 8;
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++)
		{
			const bool rim = x < 3 || y < 3 || x >= size - 3 || y >= size - 3;
			// Three chevrons, each a "V" on its side whose point leads along x.
			const int along = x + std::abs(2 * y + 1 - size) / 2;
			// At size 64 the band is 8. The middle row has along = x and inks columns 24 to 31 and
			// 48 to 55; in row 3 along is x + 28, so the ink moves left to 20 to 27 and 44 to 51.
			// That slant makes the chevrons point towards higher x.
			const bool chevron = x >= band && x < size - band && (along / band) % 3 == 0;
			picture.at(x, y) = rim ? Shade(ramp, 10)
				: chevron          ? Shade(chevron_ramp, 1)
								   : Shade(ramp, 4 + (x * 4) / size);
		}
	return picture;
}

} // namespace basedata
