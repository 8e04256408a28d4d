// The song credit strip the heads-up display animates; the music's definitions set its text.
#pragma once

#include "audio/s_musicdef.h"

// The credit's slide and fade, once a tic from the menu ticker; its strip at the left edge, each frame.
void HU_TickSongCredits();
void HU_DrawSongCredits();
