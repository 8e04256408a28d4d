// Fuzz target: the network save a joining client receives, read into the
// base tracks' world. Built with YRVO_FUZZ_SEEDS it writes its seeds: saves
// of a round of MAP01 with players, a queue and script banks, and of the same
// game outside the level.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/d_hooks.h"
#include "core/savebuffer.h"
#include "game/g_game.h"
#include "net/p_saveg.h"
#include "replay_world.h"
#include "seed_main.h"
#include "state/g_state.h"

#ifndef YRVO_FUZZ_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	replay_fuzz::StartWorld();
	std::vector<uint8_t> bytes(data, data + size);
	bytes.push_back(0); // storage for an empty input
	savebuffer_t save;
	P_SaveBufferFromExisting(&save, bytes.data(), size ? size : 1);
	save.end = save.buffer + size;
	save.size = size;
	P_LoadNetGame(&save, size % 2);
	return 0;
}

#else

#include "fixtures/archive_builder.h"

namespace
{
void WriteSave(const std::filesystem::path &folder, const char *name, bool resending)
{
	std::vector<uint8_t> storage(NETSAVEGAMESIZE);
	savebuffer_t save;
	P_SaveBufferFromExisting(&save, storage.data(), storage.size());
	if (!P_SaveNetGame(&save, resending))
		return;
	storage.resize(static_cast<std::size_t>(save.p - save.buffer));
	yrvo::fixtures::WriteBytes((folder / name).string(), storage);
}

void WriteSeeds(const std::filesystem::path &folder)
{
	replay_fuzz::StartWorld();
	CV_StealthSet(&cv_cheats, "On");
	COM_ImmedExecute("map map01");
	replay_fuzz::Tic();
	G_MapIntoRoundQueue(0, 0, false, false);
	luabanks[1] = 42;
	for (int t = 0; t < 40; t++)
		replay_fuzz::Tic();
	WriteSave(folder, "level", true);
	G_SetGamestate(GS_INTERMISSION);
	WriteSave(folder, "intermission", false);
}
} // namespace

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
