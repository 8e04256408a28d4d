// A configuration file as the configuration loader runs it: lines in
// configuration-load mode, on a server or a client (first byte, bit 0), in or
// out of a network game (bit 1).
#include <string>

#include "console/command.h"
#include "console/cv_netvars.h"
#include "console/cvars.h"
#include "fuzz_support.h"
#include "net/d_netxcmd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1)
		return 0;
	fuzz_start_console();
	server = !(data[0] & 1);
	netgame = (data[0] & 2) != 0;
	const std::string path = fuzz_write_file("fuzz.cfg", data + 1, size - 1);
	const std::string line = "exec \"" + path + "\" -silent\n";
	CV_ToggleExecVersion(true);
	fuzz_until_quit([](const void *text) { COM_BufInsertTextEx(static_cast<const std::string *>(text)->c_str(), 0); },
		&line);
	CV_ToggleExecVersion(false);
	fuzz_until_quit([](const void *) { fuzz_run_buffer(); }, nullptr);
	D_ResetNetState();
	CV_RevertNetVars();
	return 0;
}
