#include <cstdlib>
#include <new>

#include "sdl/i_entry.h"
#include "sdl/i_system.h"
#include "console/m_argv.h"

// The global allocation operators go straight to the system allocator.
// Compiled code assumes that this operator never returns null, so exhaustion
// is thrown and ends as a fatal error rather than as a write through null.
void *operator new(std::size_t size)
{
	void *pointer = std::malloc(size ? size : 1);
	if (!pointer)
		throw std::bad_alloc();
	return pointer;
}

void operator delete(void *pointer) noexcept
{
	std::free(pointer);
}

void operator delete(void *pointer, std::size_t) noexcept
{
	std::free(pointer);
}

int main(int argc, char **argv)
{
	I_InstallPlatformHooks();
	myargc = argc;
	myargv = argv;

	if (!M_CheckParm("-nolog"))
		I_OpenLogFile();

	I_StartupSystem();
	I_RunGame();
}
