// Colours and palettes: the colour of a palette entry, the entry nearest to a
// colour, and lookups that turn colours back into palette indices. The
// palettes themselves are the video code's (screen/v_video.h).
#pragma once

#include <cstdint>
#include <vector>

// A colour: red in the lowest byte, then green, blue and alpha.
struct RGBA_t
{
	uint8_t red;
	uint8_t green;
	uint8_t blue;
	uint8_t alpha;
};

// The index of the entry of the palette nearest to the colour; ties go to the
// lowest index.
uint8_t NearestPaletteColor(int32_t r, int32_t g, int32_t b, const RGBA_t *palette);

// NearestPaletteColor of one palette for many colours: the same answers (ties
// to the lowest index), found among a few entries instead of all 256. The
// colour cube is cut into 16 x 16 x 16 cells; each cell lists, nearest first,
// the entries that can be the nearest to some colour inside it. The palette
// is copied, so the index may outlive it.
class NearestColorIndex
{
public:
	explicit NearestColorIndex(const RGBA_t *palette);
	uint8_t Find(int32_t r, int32_t g, int32_t b) const;
	const RGBA_t *Palette() const { return palette_; }

private:
	struct Candidate
	{
		int32_t cellDistance; // squared distance from the cell to the entry
		uint8_t index;
	};
	static constexpr int kCellShift = 4;
	static constexpr int kCellsPerSide = 256 >> kCellShift;
	static constexpr int kCells = kCellsPerSide * kCellsPerSide * kCellsPerSide;

	RGBA_t palette_[256];
	uint32_t first_[kCells + 1];
	std::vector<Candidate> candidates_;
};

// Turns colours back into palette indices, computing each cell on first use.
struct colorlookup_t
{
	bool init = false;
	RGBA_t palette[256] = {};
	uint16_t table[0x10000] = {};
};

// Makes the lookup serve palette (a no-op when it already does); with
// makecolors every cell is computed at once.
void InitColorLUT(colorlookup_t *lut, const RGBA_t *palette, bool makecolors);
uint8_t GetColorLUT(colorlookup_t *lut, uint8_t r, uint8_t g, uint8_t b);
// The cell as stored, for lookups made with makecolors.
uint8_t GetColorLUTDirect(const colorlookup_t *lut, uint8_t r, uint8_t g, uint8_t b);
