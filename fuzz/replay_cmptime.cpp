// Fuzz target: the time comparison's reader of another replay file, straight
// from memory and through the files the comparison opens.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "game/g_demo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console();
	demotimes_t times;
	G_ReadDemoTimes(data, size, &times);
	const std::string path = fuzz_write_file("old.lmp", data, size);
	G_CmpDemoTime(path.c_str(), path.c_str());
	return 0;
}
