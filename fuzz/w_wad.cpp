// Fuzzes the resource archive readers the way an add-on reaches them: the
// input is written to a file, added while the game runs, and every lump of it
// is read, cached and, where it can be a map, opened as one.
//
// The first input byte picks the kind of file (by its extension), the rest is
// the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/d_hooks.h"
#include "core/z_zone.h"
#include "fixtures/archive_builder.h"
#include "resources/w_wad.h"
#include "seed_main.h"

#ifndef YRVO_FUZZ_SEEDS

namespace
{

constexpr const char *kExtensions[] = {".pk3", ".wad", ".vdl", ".lua"};

std::string ScratchPath(uint8_t kind)
{
	return "/tmp/w_wad_fuzz_" + std::to_string(getpid()) + kExtensions[kind % 4];
}

void ReadEveryLump()
{
	const uint16_t wad = static_cast<uint16_t>(numwadfiles - 1);
	for (uint16_t lump = 0; lump < wadfiles[wad]->numlumps; lump++)
	{
		const std::size_t length = W_LumpLengthPwad(wad, lump);
		std::vector<uint8_t> buffer(length + 1);
		W_ReadLumpHeaderPwad(wad, lump, buffer.data(), 0, 0);
		W_ReadLumpHeaderPwad(wad, lump, buffer.data(), 16, length / 2);
		const lumpnum_t lumpnum = (static_cast<lumpnum_t>(wad) << 16) | lump;
		W_CacheLumpNum(lumpnum, ZT_STATIC);
		if (W_IsLumpWad(lumpnum) || length == 0)
			vres_Free(vres_GetMap(lumpnum));
	}
	W_CheckNumForName("TEXTMAP");
	W_CheckNumForLongName("init");
	W_CheckNumForMap("MAP01", true);
	W_CheckNumForNameInFolder("a", "Lua/");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	if (size < 1)
		return 0;
	const std::string path = ScratchPath(data[0]);
	std::FILE *file = std::fopen(path.c_str(), "wb");
	if (!file)
		return 0;
	std::fwrite(data + 1, 1, size - 1, file);
	std::fclose(file);
	if (W_InitFile(path.c_str(), false, false) != MAX_LUMPS_PER_FILE)
		ReadEveryLump();
	W_Shutdown();
	std::remove(path.c_str());
	return 0;
}

#else

// Writes the seed corpus: one archive of each kind the readers know.
void WriteSeeds(const std::filesystem::path &folder)
{
	using namespace yrvo::fixtures;
	const Bytes map = MapWad("MAP01", {{"TEXTMAP", Compressible(200)}, {"ZNODES", Noise(40)}});
	const std::vector<std::pair<uint8_t, Bytes>> seeds = {
		{0,
			Pk3Builder()
				.Folder("Lua/")
				.File("Lua/a.lua", "x = 1")
				.File("Textures/WALL.png", Compressible(600), kDeflated)
				.File("Music/O_TITLE.ogg", Compressible(400, 2), kLzfMethod)
				.File("maps/MAP01.wad", map)
				.Build()},
		{1, WadBuilder("PWAD").Lump("PLAYPAL", Noise(48)).Marker("MAP01").Lump("TEXTMAP", Compressible(300)).Build()},
		{1, WadBuilder("ZWAD").Lump("TEXT", Compressible(500)).Lump("NOISE", Noise(64)).Marker("F_START").Build()},
		{2, ToBytes("Object MT_FOO\nMapThingNum = 1\n")},
	};
	for (std::size_t i = 0; i < seeds.size(); i++)
	{
		Bytes input{seeds[i].first};
		input.insert(input.end(), seeds[i].second.begin(), seeds[i].second.end());
		WriteBytes((folder / "seed").string() + std::to_string(i), input);
	}
}

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
