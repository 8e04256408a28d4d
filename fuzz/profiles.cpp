// Fuzz target: the profiles file read into the profile list (a damaged file's
// fatal error becomes an exception), then saved again.
#include <cstddef>
#include <cstdint>

#include "game/k_profiles.h"
#include "progress_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console();
	progress_fuzz::UseScratchHome();
	fuzz_write_file("quelprofiles.prf", data, size);
	try
	{
		PR_LoadProfiles();
		PR_SaveProfiles();
	}
	catch (const progress_fuzz::FileRefused &)
	{
	}
	PR_ResetProfiles();
	return 0;
}
