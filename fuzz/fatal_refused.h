// A fatal error of the engine ends the fuzz input instead of the program: it
// becomes a FatalRefused exception. The target links with
// -Wl,--wrap=_Z7I_ErrorPKcz (its link options in fuzz/CMakeLists.txt) and
// includes this header in one source file only: the header defines the
// wrapped function.
#pragma once

struct FatalRefused
{
};

extern "C" [[noreturn]] void __wrap__Z7I_ErrorPKcz(const char *, ...)
{
	throw FatalRefused{};
}
