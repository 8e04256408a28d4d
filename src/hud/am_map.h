// The developer's automap: the level's lines from above over a cleared
// screen, and the generator that draws them into a picture, the first draft
// of a level's minimap ("minigen").
#pragma once

#include <cstdint>
#include <vector>

// The automap's tic, responder, drawer and closing are hu_stuff.h's.
// Opens it on the console player (the level's bounds worked out again for a new level or screen).
void AM_Start();

// A palette picture of the level's lines: multiplier times the minimap's size.
struct minimappicture_t
{
	int32_t width = 0, height = 0;
	std::vector<uint8_t> pixels; // 255 is the background
};
// Empty while the automap is open or the level has no minimap size.
minimappicture_t AM_MinimapGenerate(int32_t multiplier);
// The "minigen" command: the picture into the home folder as a PNG.
void M_MinimapGenerate();
// Closed, nothing computed: as at start-up.
void AM_Reset();
