// The pictures a player reads: button and key glyphs, digits, arrows, signs
// with their words, grade letters, item icons and the replay bar's icons.
#pragma once

#include <cstdint>
#include <string>

#include "basedata/art.h"

namespace basedata
{

// Text in the interface alphabet stamped onto picture with its top left at
// (x, y); characters the alphabet lacks are skipped. Glyphs stand 4 x scale
// apart.
void Stamp(IndexedPicture &picture, int x, int y, const std::string &text, int scale, int16_t colour);
int StampWidth(const std::string &text, int scale);

// What the button glyph "TLB_" + letter shows: the face letter (A, B, C, X,
// Y, Z; N to S the same six), L, R, "S" for start, an arrow for the
// directions and "+" for the pad.
std::string ButtonSymbol(char letter);
// A 13 x 13 round button with its symbol in white; pressed, it sits a pixel
// lower and darker. The glyph's symbol pixels are the only white ones.
IndexedPicture ButtonGlyph(char letter, bool pressed);

// The picture drawn for a HUD or menu lump of the plate lists when its name
// asks for more than a plate (a word, a digit, a glyph, an icon); false when
// a plate of width x height in ramp is what it is.
bool ReadablePicture(const std::string &name, int width, int height, int ramp, IndexedPicture *picture);

// The icon of an item kind by its HUD code ("SHOE", "BANA", "ORB3", "INV2",
// "SAD"...), size pixels square, transparent around it.
IndexedPicture ItemIcon(const std::string &code, int size);
// The big picture of a medal of the sprite letter (the medal menus' and its sprite frame's).
IndexedPicture MedalPicture(char letter);
// The HUD code of item kind (0 none, 1 sneaker ... 23 derurize).
std::string ItemCode(int kind);

// The lumps that no plate list names: fonts the alphabet also makes, the
// input display's controller, the menus' icons and backdrops, the replay
// bar's icons and the named pictures of the title and the extras.
void AddReadablePictures(yrvo::fixtures::Pk3Builder &pk3, uint16_t method);

// The text-mode screen printed when the program quits: 80 x 25 cells of a
// character and its colour attribute.
Bytes EndText();

} // namespace basedata
