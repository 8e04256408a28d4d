// Highlighting surface categories the way a designer does: the console
// command, with cheats on for the call only.
#pragma once

#include <cstdint>
#include <string>

#include "console/command.h"
#include "console/cvar_table.h"
#include "app/d_startup_settings.h"
#include "render/r_debug.h"
#include "render/r_debug_local.h"
#include "support/test_world.h"

inline void HighlightCategories(uint32_t mask)
{
	std::string line = mask ? "debugrender_highlight" : "debugrender_highlight none";
	for (uint32_t bit = 0; bit < NUM_DEBUGRENDER_HIGHLIGHT; bit++)
		if (mask & (1u << bit))
			line += std::string(" ") + yrvo::r_debug::detail::kHighlightOptions[bit].keyword;
	D_RegisterBuiltinSettings();
	CV_StealthSet(&cv_cheats, "On");
	yrvo::test::Captured([&] { COM_ImmedExecute(line.c_str()); });
	CV_StealthSet(&cv_cheats, "Off");
}
