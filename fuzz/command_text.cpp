// Console command text as a script, a server or a key binding queues it: the
// first byte chooses the line's flags (bit 0: queued by a script).
#include <string>

#include "console/command.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1)
		return 0;
	fuzz_start_console();
	const int32_t flags = (data[0] & 1) ? COM_FROMLUA : 0;
	std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
	COM_BufAddTextEx(text.c_str(), flags);
	COM_BufAddTextEx("\n", flags);
	fuzz_until_quit([](const void *) { fuzz_run_buffer(); }, nullptr);
	return 0;
}
