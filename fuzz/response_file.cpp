// A response file named on the command line ("@file") between other arguments.
// Inputs the program refuses with a fatal error (an empty file, more than 255
// arguments) are left out: start-up files keep their fatal errors.
#include <cstdlib>
#include <string>

#include "console/m_argv.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1 || size > 200)
		return 0;
	fuzz_start_console();
	const std::string at = "@" + fuzz_write_file("fuzz.rsp", data, size);
	std::string storage[] = {"prog", "-home", "here", at, "+quit"};
	char *args[] = {storage[0].data(), storage[1].data(), storage[2].data(), storage[3].data(), storage[4].data()};
	myargc = 5;
	myargv = args;
	myargmalloc = 0;
	M_FindResponseFile();
	M_FreeArguments();
	myargc = 0;
	myargv = nullptr;
	myargmalloc = 0;
	return 0;
}
