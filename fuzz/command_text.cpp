// Console command text as a script, a server or a key binding queues it: the
// first byte chooses the line's flags (bit 0: queued by a script).
#include <string>

#include "console/command.h"
#include "fuzz_support.h"

namespace
{
struct QuitAsked
{
};
} // namespace

// Text may spell "quit" (an alias, a binding's text): ending the program is
// what it asks, so it ends that input here, not the fuzzer's process.
extern "C" [[noreturn]] void __wrap__Z6I_Quitv()
{
	throw QuitAsked{};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1)
		return 0;
	fuzz_start_console();
	const int32_t flags = (data[0] & 1) ? COM_FROMLUA : 0;
	std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
	COM_BufAddTextEx(text.c_str(), flags);
	COM_BufAddTextEx("\n", flags);
	try
	{
		fuzz_run_buffer();
	}
	catch (const QuitAsked &)
	{
		COM_BufClear();
	}
	return 0;
}
