#include <cstdlib>
#include <new>

#include <exception>
#include <string>

#include "app/d_hooks.h"
#include "app/d_loop.h"
#include "app/d_startup.h"
#include "console/console.h"
#include "console/m_argv.h"
#include "sdl/i_entry.h"
#include "sdl/i_system.h"
#include "sdl/i_tty.h"

// The global allocation operators go straight to the system allocator, every
// form of them: a form left to the library would hand out memory that one of
// these releases with free, and a checking allocator stops on that mismatch
// (the standard library borrows buffers through the nothrow form). Compiled
// code assumes that the throwing forms never return null, so exhaustion is
// thrown and ends as a fatal error rather than as a write through null.
namespace
{

void *Allocate(std::size_t size) noexcept
{
	return std::malloc(size ? size : 1);
}

void *AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept
{
	// The size must be a whole number of alignments.
	const auto align = static_cast<std::size_t>(alignment);
	const std::size_t rounded = size ? (size + align - 1) / align * align : align;
	return rounded >= size ? std::aligned_alloc(align, rounded) : nullptr;
}

void *OrThrow(void *pointer)
{
	if (!pointer)
		throw std::bad_alloc();
	return pointer;
}

// Runs start-up and the main loop; an escaping exception becomes a fatal error.
[[noreturn]] void I_RunGame()
{
	try
	{
		CONS_Printf("Setting up Quelvarine...\n");
		D_YRVOMain();
		if (!M_CheckParm("-nolog"))
			CONS_Printf("Logfile: %s\n", logfilename);
		CONS_Printf("Entering main game loop...\n");
		D_YRVOLoop();
	}
	catch (const std::exception &exception)
	{
		std::string text;
		walk_exception_stack(text, exception, false);
		I_Error("%s", text.c_str());
	}
	catch (...)
	{
		I_Error("%s", "Uncaught exception: Unknown exception");
	}
}

} // namespace

void *operator new(std::size_t size)
{
	return OrThrow(Allocate(size));
}

void *operator new[](std::size_t size)
{
	return OrThrow(Allocate(size));
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
	return Allocate(size);
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
	return Allocate(size);
}

void *operator new(std::size_t size, std::align_val_t alignment)
{
	return OrThrow(AllocateAligned(size, alignment));
}

void *operator new[](std::size_t size, std::align_val_t alignment)
{
	return OrThrow(AllocateAligned(size, alignment));
}

void *operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
	return AllocateAligned(size, alignment);
}

void *operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
	return AllocateAligned(size, alignment);
}

void operator delete(void *pointer) noexcept
{
	std::free(pointer);
}

void operator delete[](void *pointer) noexcept
{
	std::free(pointer);
}

void operator delete(void *pointer, std::size_t) noexcept
{
	std::free(pointer);
}

void operator delete[](void *pointer, std::size_t) noexcept
{
	std::free(pointer);
}

void operator delete(void *pointer, const std::nothrow_t &) noexcept
{
	std::free(pointer);
}

void operator delete[](void *pointer, const std::nothrow_t &) noexcept
{
	std::free(pointer);
}

void operator delete(void *pointer, std::align_val_t) noexcept
{
	std::free(pointer);
}

void operator delete[](void *pointer, std::align_val_t) noexcept
{
	std::free(pointer);
}

void operator delete(void *pointer, std::size_t, std::align_val_t) noexcept
{
	std::free(pointer);
}

void operator delete[](void *pointer, std::size_t, std::align_val_t) noexcept
{
	std::free(pointer);
}

void operator delete(void *pointer, std::align_val_t, const std::nothrow_t &) noexcept
{
	std::free(pointer);
}

void operator delete[](void *pointer, std::align_val_t, const std::nothrow_t &) noexcept
{
	std::free(pointer);
}

int main(int argc, char **argv)
{
	D_InstallHooks();
	myargc = argc;
	myargv = argv;

	if (!M_CheckParm("-nolog"))
		I_OpenLogFile();

	I_StartupSystem();
	I_RunGame();
}
