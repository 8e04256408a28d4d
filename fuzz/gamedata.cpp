// Fuzz target: the game-data file read into a fresh progress record (a damaged
// file's fatal error becomes an exception), then saved again.
#include <cstddef>
#include <cstdint>

#include "game/g_game.h"
#include "info/info_maincfg.h"
#include "game/m_cond.h"
#include "progress_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console();
	progress_fuzz::UseScratchHome();
	fuzz_write_file("queldata.dat", data, size);
	M_NewGameDataStruct();
	try
	{
		G_LoadGameData();
		G_SaveGameData();
	}
	catch (const progress_fuzz::FileRefused &)
	{
	}
	M_ResetProgress();
	G_ResetMainConfig();
	G_ClearRecords();
	return 0;
}
