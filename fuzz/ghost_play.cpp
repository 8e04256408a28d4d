// Fuzz target: a replay raced as a ghost. The input is the replay; it is
// added beside a time-attack round of the base track's MAP01 and the ghosts
// run for up to 200 tics of the live round, then are freed.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/z_zone.h"
#include "replay_world.h"

namespace
{
// A time-attack round of MAP01; the level restarts every 32 inputs, so the
// objects the ghosts left behind go with it.
void StartRound()
{
	static int runs = 0;
	if (runs++ % 32)
		return;
	if (runs == 1)
	{
		replay_fuzz::StartWorld();
		CV_StealthSet(&cv_cheats, "On");
		COM_ImmedExecute("map map01");
		replay_fuzz::Tic();
		G_ResetDemoRecording();
		multiplayer = false;
		modeattacking = DF_TIMEATTACK;
	}
	G_InitNew(false, 1, true, true);
	replay_fuzz::Tic();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	StartRound();
	void *buffer = Z_Malloc(size ? size : 1, ZT_LEVEL, nullptr);
	std::memcpy(buffer, data, size);
	G_AddGhost(buffer, size, "fuzz");
	const uint32_t start = leveltime;
	for (int t = 0; t < 200; t++)
	{
		leveltime = start + static_cast<uint32_t>(t);
		G_GhostTicker();
	}
	leveltime = start;
	G_FreeGhosts();
	return 0;
}
