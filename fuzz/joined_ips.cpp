// The list of joined servers as the game reads it from its home folder.
#include "core/m_joinedips.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz_start_console();
	fuzz_write_file("quelsavedips.txt", data, size);
	M_ClearJoinedIPs();
	M_LoadJoinedIPs();
	M_AddToJoinedIPs("127.0.0.1", "fuzz");
	return 0;
}
