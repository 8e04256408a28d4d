// The host's ban file as start-up reads it, then the list it gave: looked up,
// listed, added to and written back. A file the loader refuses ends in its
// fatal error, which becomes an exception here (the target links with --wrap of
// I_Error's mangled name). With YRVO_FUZZ_SEEDS the same source writes the
// starting corpus: the test fixtures' files.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#ifdef YRVO_FUZZ_SEEDS
#include "seed_main.h"

int main(int argc, char **argv)
{
	return RunSeedWriter(argc, argv, [](const std::filesystem::path &folder) {
		for (const auto &entry : std::filesystem::directory_iterator(YRVO_BAN_FIXTURES))
			std::filesystem::copy_file(entry.path(), folder / entry.path().filename(),
				std::filesystem::copy_options::overwrite_existing);
	});
}
#else
#include "console/command.h"
#include "fatal_refused.h"
#include "fuzz_support.h"
#include "net/d_netxcmd.h"
#include "net/k_bans.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console();
	server = true;
	fuzz_write_file(BANFILE, data, size);
	SV_ResetBans();
	try
	{
		SV_LoadBans();
		mysockaddr_t address{};
		if (SV_ParseBanAddress("198.51.100.23", address))
			SV_GetBanByAddr(address);
		static const uint8_t key[32] = {0x58, 0xA1};
		SV_GetBanByKey(key);
		COM_ImmedExecute("listbans");
		COM_ImmedExecute("listbans griefer");
		SV_BanIP("192.0.2.0", 24, key, 1, "fuzz", "a reason");
		COM_ImmedExecute("unban fuzz -f");
		SV_SaveBans();
	}
	catch (const FatalRefused &)
	{
	}
	SV_ResetBans();
	return 0;
}
#endif
