// Render debugging aids.
#pragma once

#include <cstdint>

// The highlighted surface categories, one bit each; while any is set the
// drawers draw flat colours.
extern uint32_t debugrender_highlight;
// Sets the highlighted categories the stand-in answers with.
void R_SetDebugHighlightStandIn(uint32_t categories);
