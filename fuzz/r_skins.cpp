// Fuzzes the skin readers the way an add-on added while the game runs reaches
// them: the input becomes an S_SKIN, P_SKIN or SPRTINFO lump of a WAD beside
// a good skin with its sprites; the skins are added and patched, the sprite
// information is read, and each skin's animation sets are resolved.
//
// The first input byte picks the lump the rest becomes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/d_hooks.h"
#include "resources/sounds.h"
#include "fixtures/archive_builder.h"
#include "info/info.h"
#include "resources/r_skins.h"
#include "resources/r_spriteinfo.h"
#include "resources/w_wad.h"
#include "seed_main.h"

namespace
{

using namespace yrvo::fixtures;

// The archive with the given lump as an S_SKIN (0), P_SKIN (1) or SPRTINFO (2).
[[maybe_unused]] Bytes Archive(uint8_t kind, const Bytes &lump)
{
	const Bytes sprite(16, 1);
	WadBuilder wad;
	wad.Lump("S_SKIN", "name = base\nrealname = Base_Racer\nkartspeed = 3\n")
		.Lump("STINA0", sprite)
		.Lump("SLWNA1A5", sprite);
	if (kind % 3 == 0)
		wad.Lump("S_SKIN", lump).Lump("STINA0", sprite).Lump("DRLNB0", sprite);
	if (kind % 3 == 1)
		wad.Lump("P_SKIN", lump).Lump("SPINA0", sprite);
	if (kind % 3 == 2)
		wad.Lump("SPRTINFO", lump);
	return wad.Build();
}

#ifndef YRVO_FUZZ_SEEDS

void ResolveEverySet()
{
	for (int32_t skin = 0; skin < numskins; skin++)
		for (int32_t set = 0; set < 256; set++)
			P_GetSkinSprite2(&skins[skin], static_cast<uint8_t>(set), nullptr);
}

#endif

} // namespace

#ifndef YRVO_FUZZ_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	if (size < 1)
		return 0;
	static const bool prepared = [] {
		P_PatchInfoTables();
		return true;
	}();
	(void)prepared;
	S_InitRuntimeSounds();
	const std::string path = "/tmp/r_skins_fuzz_" + std::to_string(getpid()) + ".wad";
	WriteBytes(path, Archive(data[0], Bytes(data + 1, data + size)));
	if (W_InitFile(path.c_str(), false, false) != MAX_LUMPS_PER_FILE)
	{
		const auto wad = static_cast<uint16_t>(numwadfiles - 1);
		R_AddSkins(wad, false);
		R_PatchSkins(wad, false);
		R_LoadSpriteInfoLumps(wad, wadfiles[wad]->numlumps);
		ResolveEverySet();
	}
	R_ClearSkins();
	R_ClearSpriteInfo();
	W_Shutdown();
	std::remove(path.c_str());
	return 0;
}

#else

void WriteSeeds(const std::filesystem::path &folder)
{
	const std::string seeds[] = {
		std::string(1, '\0') +
			"name = Fuzzy_One\nkartspeed 12\nkartweight = -1\nrivals = base,,x,y,z\n"
			"MACHINE = yes\nflags = SF_IRONMAN|SF_BADNIK\nsupercolor = Gold\nprefcolor = Red\n"
			"highresscale = 0.75\nDSKWIN = DSFUZWIN\n# comment\nfollowitem = MT_NULL\n",
		std::string(1, '\1') + "name = base\nrealname = Patched\nkartweight = 8\nsfx_kslow = sfx_slowed\n",
		std::string(1, '\2') +
			"SPRITE PLAY { FRAME A { XPIVOT 10 YPIVOT 20 ROTAXIS PITCH BRIGHTMAP GLOW } FRAME B }\n"
			"SPRITE2 STIN { SKIN base SKIN * DEFAULT { YPIVOT 4 } }\nSPRITE * { DEFAULT { } }\n",
	};
	for (std::size_t i = 0; i < std::size(seeds); i++)
		WriteBytes((folder / "seed").string() + std::to_string(i), ToBytes(seeds[i]));
}

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
