// Pictures and colour tables of the base data set, drawn by code.
#pragma once

#include <cstdint>
#include <string>

#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"

namespace basedata
{

using yrvo::fixtures::Bytes;
using yrvo::fixtures::IndexedPicture;

// Palette layout: ramps of sixteen entries, brightest first, darkest last,
// except the grey ramp 0, which fills the first 32 entries from white (0) to
// black (31): the engine fills with colour 31 as black and colour 0 as white,
// reads the first 32 entries as a brightness scale, and subtracts colour 15
// (a middle grey) for drop shadows. Ramp 1 does not exist (its entries are
// the darker half of the greys); ramps 2 to 15 start at ramp x 16. Ramp 6
// (entries 96 to 111) is the run that skin colours replace.
constexpr int kRampLength = 16;
constexpr int kGreyLength = 32;
constexpr int kRecolourStart = 96;
constexpr int kLightRows = 32;

Bytes Palette();
// A width x height picture, transparent all over.
IndexedPicture Blank(int width, int height);
// Row 0 is the identity; row r maps each colour, darkened by r/32, to its
// nearest palette entry.
Bytes Colormap(const Bytes &palette);
// 32 rows of 256: row r blends each colour r/31 of the way to black or white.
Bytes Fademap(const Bytes &palette, bool to_white);
// Screen-wipe fade masks: kWipeFrames frames of each type, values 0 (not
// reached) to 32 (done). Type 0 fades the whole screen evenly (80 x 50), type
// 1 sweeps from the left edge to the right one (160 x 100).
constexpr int kWipeFrames = 16;
struct WipeMaskSize
{
	int width, height;
};
constexpr WipeMaskSize kWipeMaskSizes[] = {{80, 50}, {160, 100}};
Bytes WipeMask(int type, int frame);
// The translucency table of level (1-9): row = the colour drawn, column = the
// colour on screen, entry = the colour nearest to the drawn one level x 10 %
// translucent over the screen's.
Bytes Translucency(const Bytes &palette, int level);

// Palette index of ramp entry shade (0 brightest, 15 darkest) of ramp; the
// grey ramp's sixteen shades spread over its 32 entries, ends on ends.
inline int16_t Shade(int ramp, int shade)
{
	if (ramp == 0)
		return static_cast<int16_t>((shade * (kGreyLength - 1) + (kRampLength - 1) / 2) / (kRampLength - 1));
	return static_cast<int16_t>(ramp * kRampLength + shade);
}

// Raw 64x64 flat: a checker of two shades of a ramp, with a grain.
Bytes Flat(int ramp, int cell, uint32_t seed);
// Bricks: rows of offset blocks with mortar lines.
IndexedPicture Bricks(int width, int height, int ramp, int brick_width, int brick_height);
// Stripes running down, alternating two ramps.
IndexedPicture Stripes(int width, int height, int ramp_a, int ramp_b, int stripe);
// Sky: bands from light to dark top to bottom with a few clouds.
IndexedPicture Sky(int width, int height);
// The missing-picture sign: a magenta and black checker with a frame.
IndexedPicture Missing(int size);
// The drop shadow: a filled disc, the same index all over (only its shape counts).
IndexedPicture DropShadow(int size);

// Full-screen (320 x 200) pieces of the title and the intro, transparent
// around what they show: a band of a ramp across rows top to bottom - 1.
IndexedPicture Band(int top, int bottom, int ramp);
// A disc of a ramp centred at (cx, cy) with radius r.
IndexedPicture Disc(int cx, int cy, int r, int ramp);
// A zigzag spark between the two discs; frame (0-5) shifts its teeth.
IndexedPicture Spark(int frame);
// The interface alphabet: digits, capital letters and punctuation, 3 x 5
// pixels each, drawn scale times in colour 0 (the text colour maps recolour
// it) with two blank columns after it. False for a character it lacks.
bool AlphabetGlyph(char c, int scale, IndexedPicture *glyph);
// The same letters for a font whose advance is its glyphs' width less blank
// columns of their own: at scale 1 in a picture width pixels wide.
bool PaddedGlyph(char c, int width, IndexedPicture *glyph);
// The HUD font's letters: twice as wide, and seven rows high (the rows between
// the strokes doubled) so that lines eight pixels apart keep a blank row.
bool HudGlyph(char c, IndexedPicture *glyph);
// The slash between the frame-rate counter's numbers.
IndexedPicture FrameSlash();
// A 320 x 200 backdrop: bands of a ramp with a frame of another, opaque everywhere.
IndexedPicture Backdrop(int ramp, int frame_ramp);

// A HUD plate: a rectangle of a ramp's shade with a frame of its brightest
// shade, offsets (0, 0).
IndexedPicture Plate(int width, int height, int ramp, int shade);
// Title-card lettering: the interface alphabet's glyph of c at scale 4 in
// white (fill), or the same grown by one pixel all round in black (outline).
// False for a character the alphabet lacks.
bool TitleCardGlyph(char c, bool outline, IndexedPicture *glyph);

// An RGBA PNG of a picture, coloured through the palette, with its offsets.
Bytes PngOfPicture(const IndexedPicture &picture, const Bytes &palette);

// Object sprites, standing on their foot (offsets at the bottom centre).
// The item box: a square of ramp with a question mark of mark_ramp.
IndexedPicture ItemBox(int size, int ramp, int mark_ramp);
// A ring: a hoop of the ramp.
IndexedPicture RingPicture(int size, int ramp);
// An oval of the ramp from shade down: dust, sparks, items, effects.
IndexedPicture Blob(int width, int height, int ramp, int shade);
// A pole with a chequered cloth at its top.
IndexedPicture Flag(int width, int height, int pole_ramp, int cloth_ramp);
// A flame: yellow above, red below.
IndexedPicture Flame(int width, int height);
// A glass capsule with grey rims.
IndexedPicture Capsule(int width, int height, int ramp);
// The dash ring: a thick hoop in the recolourable run (its power's colour
// shows through), offsets at its centre (the ring's middle is raised to the
// object's). flash: the thin bright rim drawn over it.
IndexedPicture DashRing(int size, bool flash);
// The sneaker panel, a floor picture: a square plate of ramp with three
// chevrons of chevron_ramp pointing along its rows (the panel's facing),
// offsets at its centre.
IndexedPicture SneakerPanel(int size, int ramp, int chevron_ramp);

} // namespace basedata
