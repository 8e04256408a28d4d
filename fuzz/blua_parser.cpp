// Feeds arbitrary bytes to the script lexer and parser (and lists what
// compiles).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "blua/lalloc_limit.h"
#include "blua/lauxlib.h"
#include "listing.h"
#include "blua/lstate.h"

// Each input gets its own Lua state under a 64 MiB allocation limit and is compiled but never run;
// only a successful compile is listed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	LimitedAllocator limiter{luaL_alloc, nullptr, 64u << 20};
	lua_State *L = lua_newstate(LimitedAllocator::alloc, &limiter);
	if (!L)
		return 0;
	std::string_view text(reinterpret_cast<const char *>(data), size);
	FunctionProto *f = nullptr;
	std::string error;
	if (bluac_compile(L, text, "=fuzz", &f, &error) == 0)
	{
		// The volatile store keeps the size observable, so the optimiser cannot discard the
		// result.
		volatile size_t n = bluac_listing(f).size();
		(void)n;
		L->top--;
	}
	lua_close(L);
	return 0;
}
