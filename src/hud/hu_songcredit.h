// The song credit strip the heads-up display animates; the music's definitions set its text.
#pragma once

#include <cstdint>
#include <string>

#include "math/m_fixed.h"

struct songcredit_t
{
	std::string text;
	uint16_t anim = 0; // tics left of the slide-in
	uint8_t trans = 0; // fade level 0-10, 10 hidden
	fixed16_t x = 0;
	fixed16_t old_x = 0; // x at the previous tic
};
extern songcredit_t cursongcredit;

// The credit's slide and fade, once a tic from the menu ticker; its strip at the left edge, each frame.
void HU_TickSongCredits();
void HU_DrawSongCredits();
