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
	CV_ToggleExecVersion(true);
	COM_BufInsertTextEx(("exec \"" + path + "\" -silent\n").c_str(), 0);
	CV_ToggleExecVersion(false);
	fuzz_run_buffer();
	D_ResetNetState();
	CV_RevertNetVars();
	return 0;
}
