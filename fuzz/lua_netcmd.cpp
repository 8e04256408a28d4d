// Fuzzes net command 19 as a peer can forge it: the input's first byte picks
// the sending player, the rest is the payload, read by Got_Luacmd against a
// script state that has a plain, a local and an administrator's command.
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"

namespace
{
void StartScripts()
{
	if (gL)
		return;
	LUA_RunScriptText("COM_AddCommand('plain', function(p, ...) local n = select('#', ...) end) "
					  "COM_AddCommand('localonly', function() end, COM_LOCAL) "
					  "COM_AddCommand('adminonly', function() while 1 do end end, COM_ADMIN)",
		"commands.lua");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console();
	StartScripts();
	if (size < 1)
		return 0;
	const uint8_t *p = data + 1;
	Got_Luacmd(&p, data + size, data[0] % 16);
	return 0;
}
