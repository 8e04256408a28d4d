// A join secret another user's chat service hands this game: decoded, it must
// give back the same text when encoded again, and a join with it must never
// reach the console.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/command.h"
#include "fuzz_support.h"
#include "net/discord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console();
	const std::string secret(reinterpret_cast<const char *>(data), size);
	const std::string address = DRPC_XORIPString(secret.c_str());
	if (address.size() > 21 || DRPC_XORIPString(address.c_str()) != secret.substr(0, address.size()))
		__builtin_trap();
	// No network driver here: a join that passes the checks stops at the connect routine.
	DRPC_HandleJoin(secret.c_str());
	return 0;
}
