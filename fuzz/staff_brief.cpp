// Fuzz target: the summary of a staff replay an add-on ships, read from its
// bytes as the map-data scan reads it. Built with YRVO_FUZZ_SEEDS it is the
// seed writer of every replay target: rounds recorded on the base track.
#include <cstddef>
#include <cstdint>

#include "app/d_hooks.h"
#include "core/z_zone.h"
#include "replay_world.h"
#include "seed_main.h"

#ifndef YRVO_FUZZ_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console();
	Z_Free(G_GetStaffGhostBrief(data, size));
	return 0;
}

#else

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, replay_fuzz::WriteRecordedSeeds);
}

#endif
