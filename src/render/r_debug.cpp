#include "render/r_debug.h"

// Stand-in: the "debugrender_highlight" command sets the categories; until it
// exists none is highlighted unless a caller asks for some.
uint32_t debugrender_highlight = 0;

void R_SetDebugHighlightStandIn(uint32_t categories)
{
	debugrender_highlight = categories;
}
