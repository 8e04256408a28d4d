// The closed captions as the screen draws them.
#pragma once

#include <cstdint>

// One closed-caption line as the screen draws it; the sound system keeps them.
struct v_caption_t
{
	const char *text; // none: a free line
	bool music;       // the music caption
	bool placed;      // its sound plays from a position
	uint16_t tics;    // tics left
	uint8_t *bob;     // the line's slide-up count, which the drawer counts down
};
constexpr int32_t V_CAPTIONLINES = 8;
