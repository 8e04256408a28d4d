// Fuzzes ANIMDEFS lumps the way an add-on added while the game runs reaches
// them: the input becomes the ANIMDEFS lump of an archive beside a few flats;
// the textures and animations are built and run over a few tics.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/d_hooks.h"
#include "core/z_zone.h"
#include "fixtures/archive_builder.h"
#include "game/p_setup_level.h"
#include "playsim/p_tick.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "seed_main.h"

namespace
{

using namespace yrvo::fixtures;

[[maybe_unused]] Bytes Archive(const Bytes &lump)
{
	WadBuilder wad;
	wad.Marker("F_START");
	for (const char *name : {"A", "B", "C", "D", "E"})
		wad.Lump(name, Bytes(4096, 1));
	wad.Marker("F_END");
	wad.Lump("ANIMDEFS", lump);
	return wad.Build();
}

} // namespace

#ifndef YRVO_FUZZ_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	const std::string path = "/tmp/animdefs_fuzz_" + std::to_string(getpid()) + ".wad";
	WriteBytes(path, Archive(Bytes(data, data + size)));
	if (W_InitFile(path.c_str(), false, false) != MAX_LUMPS_PER_FILE)
	{
		R_LoadTextures();
		P_InitPicAnims();
		for (leveltime = 0; leveltime < 40; leveltime += 7)
			P_AnimatePics();
	}
	P_ResetPicAnims();
	P_ResetLevelState();
	R_FreeTextures();
	W_Shutdown();
	std::remove(path.c_str());
	return 0;
}

#else

void WriteSeeds(const std::filesystem::path &folder)
{
	const std::vector<std::string> seeds = {
		"TEXTURE A RANGE E TICS 8\n",
		"texture OPTIONAL b ALLOWDECALS range d tics 3\n\nTEXTURE C RANGE E TICS 2 // note\n",
		"TEXTURE E RANGE A TICS 4\nTEXTURE B RANGE C TICS 0\n",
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
