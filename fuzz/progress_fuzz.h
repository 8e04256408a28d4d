// Shared by the fuzz targets of the game-data and profiles files: the fatal
// errors of a damaged file become a FileRefused exception (the targets link
// with --wrap of I_Error's mangled name), and the home folder is the scratch folder.
#pragma once

#include <cstdio>

#include "fuzz_support.h"
#include "game/d_main.h"

namespace progress_fuzz
{

struct FileRefused
{
};

inline void UseScratchHome()
{
	std::snprintf(yrvohome, sizeof yrvohome, "%s", fuzz_home().c_str());
}

} // namespace progress_fuzz

// Every fatal error of the engine lands here (one definition per target: each
// target includes this header once).
extern "C" [[noreturn]] void __wrap__Z7I_ErrorPKcz(const char *, ...)
{
	throw progress_fuzz::FileRefused{};
}
