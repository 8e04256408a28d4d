// Fuzzes MUSICDEF lumps the way an add-on added while the game runs reaches
// them: the input becomes the MUSICDEF lump of an archive, whose definitions
// are read, looked up and turned into song credits.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/d_hooks.h"
#include "audio/music.h"
#include "audio/s_musicdef.h"
#include "fixtures/archive_builder.h"
#include "resources/w_wad.h"
#include "seed_main.h"

namespace
{

using namespace yrvo::fixtures;

[[maybe_unused]] Bytes Archive(const Bytes &lump)
{
	WadBuilder wad;
	wad.Lump("MUSICDEF", lump);
	return wad.Build();
}

} // namespace

#ifndef YRVO_FUZZ_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	const std::string path = "/tmp/musicdef_fuzz_" + std::to_string(getpid()) + ".wad";
	WriteBytes(path, Archive(Bytes(data, data + size)));
	if (W_InitFile(path.c_str(), false, false) != MAX_LUMPS_PER_FILE)
		S_LoadMusicDefs(static_cast<uint16_t>(numwadfiles - 1));
	for (const songdef_t *def = musicdefstart; def; def = def->next)
		for (int i = 0; i < def->numtracks; i++)
		{
			yrvo::music::g_tunes.current_song = def->name[i];
			S_LoadMusicCredit();
			S_ShowMusicCredit();
		}
	S_ResetMusicDefs();
	yrvo::music::g_tunes.current_song.clear();
	W_Shutdown();
	std::remove(path.c_str());
	return 0;
}

#else

void WriteSeeds(const std::filesystem::path &folder)
{
	const std::vector<std::string> seeds = {
		"Lump tunea,\\tuneb\nTitle = Open Road\nAuthor = Someone\nSource = A Game\nVolume = 50\nImportant = yes\n",
		"Lump a b c d\nTitle = x\n",
		"Title = early\r\nLump x\r\nColour = red\r\nContentIDUnsafe=1\r\nLump x\r\nOriginalComposers = y\r\n",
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
