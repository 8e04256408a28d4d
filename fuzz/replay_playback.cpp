// Fuzz target: a replay file played back. The input is the file; playback
// reads its header, sets the round up on the base tracks, then feeds the
// tic records, extra data and ghost data to the level for up to 75 tics,
// and a rewind to the middle replays part of it again. Each tic reads a
// record with the same readers, so two seconds and a half of a replay reach
// all they reach; the level it drives is most of each input's time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "replay_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	replay_fuzz::StartWorld();
	const std::string path = fuzz_write_file("play.lmp", data, size);
	G_DoPlayDemoEx(path.c_str(), LUMPERROR);
	replay_fuzz::PlayFor(75);
	if (demo.playback && (size & 1))
	{
		G_PreviewRewind(leveltime / 2);
		G_ConfirmRewind(leveltime / 2);
		replay_fuzz::PlayFor(10);
	}
	if (demo.playback)
		G_StopDemo();
	return 0;
}
