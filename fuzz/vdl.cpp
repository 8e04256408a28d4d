// Reads arbitrary bytes as a definition file of an add-on: no input may crash,
// hang or read outside the lump.
#include <cstddef>
#include <cstdint>

#include "resources/sounds.h"
#include "info/info.h"
#include "resources/dehacked.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	static const bool prepared = [] {
		P_PatchInfoTables();
		P_BackupTables();
		S_InitRuntimeSounds();
		return true;
	}();
	(void)prepared;
	DEH_LoadDehackedText(reinterpret_cast<const char *>(data), size, 1, false);
	return 0;
}
