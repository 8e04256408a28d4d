// Fuzz target: the level blocks and the thinker archive of the network save
// (World, Pobjs, Thinkers, Specials, Waypoints and what follows them), read
// after the real front of a save of a round of MAP01 with its players, so
// that every input reaches the level's readers. Built with YRVO_FUZZ_SEEDS it
// writes its seeds: the level part of saves of the round at its start and
// after the karts moved.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/d_hooks.h"
#include "core/savebuffer.h"
#include "game/g_game.h"
#include "net/p_saveg.h"
#include "net/p_saveg_local.h"
#include "replay_world.h"
#include "seed_main.h"

namespace
{
std::vector<uint8_t> SaveOfTheRound()
{
	std::vector<uint8_t> storage(NETSAVEGAMESIZE);
	savebuffer_t save;
	P_SaveBufferFromExisting(&save, storage.data(), storage.size());
	if (!P_SaveNetGame(&save, true))
		return {};
	storage.resize(static_cast<std::size_t>(save.p - save.buffer));
	return storage;
}

// Where the World block starts in a save; the end when it has none.
std::size_t LevelStart(const std::vector<uint8_t> &save)
{
	for (std::size_t i = 0; i + 4 <= save.size(); i++)
		if ((save[i] | save[i + 1] << 8 | save[i + 2] << 16 | static_cast<uint32_t>(save[i + 3]) << 24) ==
			netsave::ARCHIVEBLOCK_WORLD)
			return i;
	return save.size();
}

void StartRound(int tics)
{
	replay_fuzz::StartWorld();
	CV_StealthSet(&cv_cheats, "On");
	COM_ImmedExecute("map map01");
	for (int t = 0; t < tics; t++)
		replay_fuzz::Tic();
}
} // namespace

#ifndef YRVO_FUZZ_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	static const std::vector<uint8_t> front = [] {
		StartRound(1);
		std::vector<uint8_t> whole = SaveOfTheRound();
		whole.resize(LevelStart(whole));
		return whole;
	}();
	std::vector<uint8_t> bytes = front;
	bytes.insert(bytes.end(), data, data + size);
	savebuffer_t save;
	P_SaveBufferFromExisting(&save, bytes.data(), bytes.size());
	P_LoadNetGame(&save, true);
	return 0;
}

#else

#include "fixtures/archive_builder.h"

namespace
{
void WriteLevelPart(const std::filesystem::path &folder, const char *name)
{
	const std::vector<uint8_t> whole = SaveOfTheRound();
	const std::size_t at = LevelStart(whole);
	yrvo::fixtures::WriteBytes((folder / name).string(),
		std::vector<uint8_t>(whole.begin() + static_cast<std::ptrdiff_t>(at), whole.end()));
}

void WriteSeeds(const std::filesystem::path &folder)
{
	StartRound(1);
	WriteLevelPart(folder, "start");
	for (int t = 0; t < 60; t++)
		replay_fuzz::Tic();
	WriteLevelPart(folder, "moved");
}
} // namespace

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
