// Fuzzes add-on scripts the way a server sends them: the input is a script
// file added while the game runs, loaded into the game's script state under
// its instruction and memory budgets, and then the state is closed again.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "lua/lua_script.h"
#include "resources/w_wad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console();
	const std::string path = fuzz_write_file("addon.lua", data, size);
	W_InitFile(path.c_str(), false, false);
	LUA_Shutdown();
	W_Shutdown();
	std::remove(path.c_str());
	return 0;
}
