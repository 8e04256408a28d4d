// Fuzzes TERRAIN lumps the way an add-on added while the game runs reaches
// them: the input becomes the TERRAIN lump of an archive, read after a first
// archive's definitions; then every record is looked up by name and index,
// texture names are looked up, and each terrain sets an object's friction.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/d_hooks.h"
#include "fixtures/archive_builder.h"
#include "kart/k_terrain.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "resources/w_wad.h"
#include "seed_main.h"

namespace
{

using namespace yrvo::fixtures;

// Definitions an add-on's lump may name and edit.
[[maybe_unused]] constexpr const char *kBase = "splash Drops { numParticles 4 } footstep Dust {} overlay Grass {}\n"
											   "terrain Mud { splash Drops footstep Dust offroad 2 friction -0.5 }\n"
											   "floor MUDFLAT Mud defaultTerrain Mud defaultOffroadFootstep Dust\n";

// Wraps the bytes as the TERRAIN lump of a one-lump WAD. The seed build compiles this and kBase
// but uses neither, hence the attribute on both.
[[maybe_unused]] Bytes Archive(const Bytes &lump)
{
	return WadBuilder().Lump("TERRAIN", lump).Build();
}

#ifndef YRVO_FUZZ_SEEDS

// Runs after both archives are loaded. Most results are dropped on purpose: the lookups only have
// to return for whatever indexes and names the lump left behind.
void LookEverythingUp()
{
	player_t player{};
	for (std::size_t i = 0; i < K_GetNumTerrainDefs(); i++)
	{
		terraindef_t *terrain = K_GetTerrainByIndex(i);
		// Name and index must agree with the table: the name finds some record, and the record's
		// heap index is the very i it was fetched with.
		if (K_GetTerrainByName(terrain->name) == nullptr || K_GetTerrainHeapIndex(terrain) != i)
			__builtin_trap();
		// A terrain need not name all three; the base's Mud has no overlay. These calls therefore
		// also see the index that means none.
		K_GetSplashByIndex(terrain->splash);
		K_GetFootstepByIndex(terrain->footstep);
		K_GetOverlayByIndex(terrain->overlay);
		K_TerrainHasAffect(terrain, true);
		// A stack object that joins no thinker list; only the fields set here differ from zero.
		mobj_t mo{};
		mo.thinker.function = P_MobjThinker;
		mo.player = &player;
		mo.terrain = terrain;
		K_SetDefaultFriction(&mo);
		// Whatever offset the lump asks for, such as the base's -0.5 or a seed's nan, the
		// resulting friction has to stay within 0 and FRACUNIT.
		if (mo.friction < 0 || mo.friction > FRACUNIT)
			__builtin_trap();
	}
	for (std::size_t i = 0; i < K_GetNumSplashDefs(); i++)
		K_GetSplashByName(K_GetSplashByIndex(i)->name);
	for (std::size_t i = 0; i < K_GetNumFootstepDefs(); i++)
		K_GetFootstepByName(K_GetFootstepByIndex(i)->name);
	for (std::size_t i = 0; i < K_GetNumOverlayDefs(); i++)
		K_GetOverlayByName(K_GetOverlayByIndex(i)->name);
	// In turn: the flat the base maps, the same in lower case, an empty name, one of fifteen
	// characters, and one the base gives no floor line.
	for (const char *name : {"MUDFLAT", "mudflat", "", "LONGTEXTURENAME", "GRASS"})
		K_GetTerrainForTextureName(name);
	K_GetDefaultTerrain();
	K_GetDefaultOffroadFootstep();
}

#endif

} // namespace

#ifndef YRVO_FUZZ_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	// The process id keeps fuzzing processes that run side by side from overwriting each other's
	// archives.
	const std::string base = "/tmp/terrain_fuzz_base_" + std::to_string(getpid()) + ".wad";
	const std::string path = "/tmp/terrain_fuzz_" + std::to_string(getpid()) + ".wad";
	WriteBytes(base, Archive(ToBytes(kBase)));
	WriteBytes(path, Archive(Bytes(data, data + size)));
	// The base goes first so that the input can refer to its records and edit them.
	W_InitFile(base.c_str(), false, false);
	// Taken before the second load, to compare the address afterwards.
	terraindef_t *mud = K_GetTerrainByName("Mud");
	W_InitFile(path.c_str(), false, false);
	// Records made before stay where they were.
	if (mud != K_GetTerrainByName("Mud"))
		__builtin_trap();
	LookEverythingUp();
	// Definitions and archives both go, so that the next input starts from the base alone.
	K_ResetTerrain();
	W_Shutdown();
	std::remove(base.c_str());
	std::remove(path.c_str());
	return 0;
}

#else

// Besides well-formed blocks there are an edit of the base's Mud with extreme numbers, a block
// that is never closed and a block without keyword or name.
void WriteSeeds(const std::filesystem::path &folder)
{
	const std::vector<std::string> seeds = {
		"terrain Ice { friction -1.0 remap false }\nfloor ICEFLAT Ice\n",
		"Splash Water { mobjType 3 sfx 2 color 7 scale 1.5 pushH 0.5 pushV 0.1 spread 4 cone 30 numParticles 12 }\n"
		"Terrain Lake { splash Water liquid = true; floorClip = 16; }\n",
		"footstep Sand { frequency 2 sfxFreq 0 requiredSpeed 0.5 }\noverlay Reeds { stillState 5 movingState 6 speed 2 "
		"}\n"
		"terrain Beach { footstep Sand overlay Reeds offroad 1 outrun 0.25 }\ntexture optional BEACH1 Beach\n",
		"terrain Pad { speedPad 2 speedPadAngle 90 springStrength 2 springStarColor 4 trickPanel 1 sneakerPanel true "
		"bumpy true tripwire true damageType 1 }\ndefaultTerrain Pad\ndefaultOffroadFootstep Dust\n",
		"terrain Mud { friction nan offroad 300 springStrength 1e30 } // edits the base\nfloor MUDFLAT Mud\n",
		"terrain Open { friction 1.0\n",
		"{ }\n",
	};
	for (std::size_t i = 0; i < seeds.size(); i++)
		WriteBytes((folder / "seed").string() + std::to_string(i), ToBytes(seeds[i]));
}

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
