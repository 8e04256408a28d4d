// The listing of the highlight categories.
#include "console/console.h"
#include "render/r_debug.h"
#include "render/r_debug_local.h"

namespace yrvo::r_debug::detail
{

void highlight_help(bool with_arguments)
{
	for (uint32_t bit = 0; bit < NUM_DEBUGRENDER_HIGHLIGHT; bit++)
	{
		const bool on = (debugrender_highlight & (1u << bit)) != 0;
		// After "none" no bit is set, so the call with arguments prints nothing.
		if (with_arguments && !on)
			continue;
		// A hex escape runs on through every hex digit after it, so a label beginning with a digit
		// or A-F directly behind one would be swallowed.
		CONS_Printf("%s\x80 \x87%s\x80 - %s\n", on ? "\x83 ON" : "\x85OFF", kHighlightOptions[bit].keyword,
			kHighlightOptions[bit].description);
	}
	if (!with_arguments)
		CONS_Printf("\nYou can change the highlights by using a command like:\n\n"
					"\x87    debugrender_highlight planes sprites\n"
					"\x87    debugrender_highlight none\n");
}

} // namespace yrvo::r_debug::detail
