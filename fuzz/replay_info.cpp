// Fuzz target: the replay browser's summary of a replay file, and the UBJSON
// standings record it reads from the file's info area.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "game/g_demo_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console();
	menudemo_t info{};
	const std::string path = fuzz_write_file("info.lmp", data, size);
	std::snprintf(info.filepath, sizeof info.filepath, "%s", path.c_str());
	G_LoadDemoInfo(&info, true);
	demoskin_t skin{};
	menudemo_t standings{};
	load_ubjson_standing(&standings, data, size, &skin, 1);
	return 0;
}
