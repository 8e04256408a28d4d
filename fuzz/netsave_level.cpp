// Fuzz target: the level blocks and the thinker archive of the network save
// (World, Pobjs, Thinkers, Specials, Waypoints and what follows them), read
// after the real front of a save of a round with its players, so that every
// input reaches the level's readers. The input's first byte chooses the
// round: even, MAP01 of the base maps; odd, the fixture builder's level with a
// 3D floor and a polyobject. Built with YRVO_FUZZ_SEEDS it writes its seeds:
// the level part of saves of each round at its start and after the karts
// moved (on the fixture level, with a floor mover and the polyobject turning).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/d_hooks.h"
#include "core/savebuffer.h"
#include "fixtures/level_builder.h"
#include "game/g_game.h"
#include "net/p_saveg.h"
#include "net/p_saveg_local.h"
#include "replay_world.h"
#include "seed_main.h"
#include "world/p_polyobj.h"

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

constexpr const char *kFeatureMap = "MAP42";

// The fixture level as an added archive; its polyobject things take two free types.
void AddFeatureLevelOnce()
{
	static const bool added = [] {
		const yrvo::fixtures::Bytes level = yrvo::fixtures::FeatureLevel(kFeatureMap).Build();
		W_InitFile(fuzz_write_file("feature.pk3", level.data(), level.size()).c_str(), false, true);
		P_InitMapData();
		for (const auto &[type, number] : {std::pair{MT_FIRSTFREESLOT + 400, POLYOBJ_ANCHOR_DOOMEDNUM},
				 std::pair{MT_FIRSTFREESLOT + 401, POLYOBJ_SPAWN_DOOMEDNUM}})
		{
			mobjinfo[type] = mobjinfo[MT_MINIMAPBOUND];
			mobjinfo[type].doomednum = number;
		}
		return true;
	}();
	(void)added;
}

void StartRound(bool feature, int tics)
{
	replay_fuzz::StartWorld();
	AddFeatureLevelOnce();
	CV_StealthSet(&cv_cheats, "On");
	COM_ImmedExecute(feature ? "map map42" : "map map01");
	for (int t = 0; t < tics; t++)
		replay_fuzz::Tic();
}

} // namespace

#ifndef YRVO_FUZZ_SEEDS

namespace
{
// The save's part before the level blocks, of the round chosen.
std::vector<uint8_t> FrontOf(bool feature)
{
	StartRound(feature, 1);
	std::vector<uint8_t> whole = SaveOfTheRound();
	whole.resize(LevelStart(whole));
	return whole;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	static const std::vector<uint8_t> fronts[2] = {FrontOf(false), FrontOf(true)};
	if (size == 0)
		return 0;
	std::vector<uint8_t> bytes = fronts[data[0] & 1];
	bytes.insert(bytes.end(), data + 1, data + size);
	savebuffer_t save;
	P_SaveBufferFromExisting(&save, bytes.data(), bytes.size());
	P_LoadNetGame(&save, true);
	return 0;
}

#else

#include "fixtures/archive_builder.h"
#include "world/p_floor.h"
#include "world/p_polyobj_movers.h"

namespace
{
void WriteLevelPart(const std::filesystem::path &folder, const char *name, bool feature)
{
	const std::vector<uint8_t> whole = SaveOfTheRound();
	const std::size_t at = LevelStart(whole);
	std::vector<uint8_t> seed(1 + whole.size() - at, static_cast<uint8_t>(feature));
	std::copy(whole.begin() + static_cast<std::ptrdiff_t>(at), whole.end(), seed.begin() + 1);
	yrvo::fixtures::WriteBytes((folder / name).string(), seed);
}

void WriteSeeds(const std::filesystem::path &folder)
{
	StartRound(false, 1);
	WriteLevelPart(folder, "start", false);
	for (int t = 0; t < 60; t++)
		replay_fuzz::Tic();
	WriteLevelPart(folder, "moved", false);
	StartRound(true, 1);
	WriteLevelPart(folder, "feature_start", true);
	EV_DoMoveFloorByDistance(yrvo::fixtures::kFeatureFloorTag, 48 * FRACUNIT, FRACUNIT, false);
	EV_DoPolyObjRotate(1, 1, 4, 360, 0);
	for (int t = 0; t < 20; t++)
		replay_fuzz::Tic();
	WriteLevelPart(folder, "feature_moved", true);
}
} // namespace

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
