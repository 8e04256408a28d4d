// Shared by the fuzz targets of the game-data and profiles files: the fatal
// errors of a damaged file become a FileRefused exception (the targets link
// with --wrap of I_Error's mangled name), and the home folder is the scratch folder.
#pragma once

#include <cstdio>

#include "fatal_refused.h"
#include "fuzz_support.h"
#include "game/d_main.h"

namespace progress_fuzz
{

using FileRefused = FatalRefused;

inline void UseScratchHome()
{
	std::snprintf(yrvohome, sizeof yrvohome, "%s", fuzz_home().c_str());
}

} // namespace progress_fuzz
