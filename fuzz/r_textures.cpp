// Fuzzes the texture readers the way an add-on added while the game runs
// reaches them: the input becomes a TEXTURES lump, a BRIGHT lump or a
// single-picture texture of an archive beside a few good pictures; the
// textures are loaded, every one is composed, and the brightmaps are read
// and composed.
//
// The first input byte picks the lump the rest becomes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/d_hooks.h"
#include "core/z_zone.h"
#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"
#include "fixtures/texture_builder.h"
#include "game/p_setup_level.h"
#include "kart/k_brightmap.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"
#include "screen/v_video.h"
#include "world/p_setup.h"
#include "seed_main.h"

namespace
{

using namespace yrvo::fixtures;

Bytes Picture(int32_t width, int32_t height, int32_t seed)
{
	IndexedPicture picture{width, height, 0, 0, std::vector<int16_t>(static_cast<std::size_t>(width * height))};
	for (std::size_t i = 0; i < picture.pixels.size(); i++)
		picture.pixels[i] = (i + seed) % 5 == 0 ? -1 : static_cast<int16_t>((i * 7 + seed) % 256);
	return PatchLump(picture);
}

// The archive with the given lump as its TEXTURES (0), BRIGHT (1) or single picture (2).
[[maybe_unused]] Bytes Archive(uint8_t kind, const Bytes &lump)
{
	Pk3Builder archive;
	archive.File("patches/WALL.lmp", Picture(16, 16, 1)).File("patches/HOLES.lmp", Picture(8, 32, 2));
	archive.File("textures/SOLID.lmp", Picture(4, 4, 0));
	archive.File("flats/FLAT.lmp", Bytes(64, 9));
	if (kind % 3 == 0)
		archive.File("TEXTURES", lump);
	else
		archive.File("TEXTURES", TexturesLump({{"WALLBM", 16, 16, {{"WALL", 0, 0}}}}));
	if (kind % 3 == 1)
		archive.File("BRIGHT", lump);
	if (kind % 3 == 2)
		archive.File("textures/FUZZED.lmp", lump);
	return archive.Build();
}

#ifndef YRVO_FUZZ_SEEDS

RGBA_t palette[256];

void UsePalette()
{
	const Bytes bytes = TestPalette();
	for (int i = 0; i < 256; i++)
		palette[i] = {bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2], 0xFF};
	pMasterPalette = pLocalPalette = palette;
}

void ComposeEverything()
{
	for (int32_t i = 0; i < numtextures; i++)
	{
		if (!textures[i])
			continue;
		R_GetColumn(i, 0);
		if (R_TextureHasBrightmap(i) && R_GetTextureBrightmap(i) < numtextures)
			R_GetBrightmapColumn(i, 1);
		R_GenerateTextureAsFlat(i);
	}
}

#endif

} // namespace

#ifndef YRVO_FUZZ_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	if (size < 1)
		return 0;
	UsePalette();
	const std::string path = "/tmp/r_textures_fuzz_" + std::to_string(getpid()) + ".pk3";
	WriteBytes(path, Archive(data[0], Bytes(data + 1, data + size)));
	if (W_InitFile(path.c_str(), false, false) != MAX_LUMPS_PER_FILE)
	{
		const auto wad = static_cast<uint16_t>(numwadfiles - 1);
		R_LoadTexturesPwad(wad);
		K_InitBrightmapsPwad(wad);
		ComposeEverything();
	}
	R_FreeTextures();
	P_ResetLevelState(); // the composed columns are level blocks
	W_Shutdown();
	std::remove(path.c_str());
	return 0;
}

#else

void WriteSeeds(const std::filesystem::path &folder)
{
	const std::string textures = TexturesLump({
		{"comp", 32, 32, {{"WALL", -4, 3, true, false, "0.5", "Add"}, {"HOLES", 20, -8, false, true}}},
		{"single", 8, 40, {{"HOLES", 0, 0}}},
	});
	const std::vector<Bytes> seeds = {
		Bytes{0},
		ToBytes(std::string(1, '\0') + textures),
		ToBytes(std::string(1, '\1') + BrightLump({{"SOLID", "WALLBM"}, {"FLAT", "SOLID"}})),
		ToBytes(std::string(1, '\2')),
	};
	for (std::size_t i = 0; i < seeds.size(); i++)
	{
		Bytes seed = seeds[i];
		if (i == 0)
			seed.insert(seed.end(), textures.begin(), textures.end());
		if (i == 3)
		{
			const Bytes picture = Picture(12, 6, 3);
			seed.insert(seed.end(), picture.begin(), picture.end());
		}
		WriteBytes((folder / "seed").string() + std::to_string(i), seed);
	}
}

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
