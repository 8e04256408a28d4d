// A received game state's payload: the u32 header and the body, packed or not.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "net/d_clisrv_join.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::vector<uint8_t> body;
	if (CL_UnpackSaveGame(data, size, body) && body.size() > SAVEGAMESIZE)
		__builtin_trap();
	return 0;
}
