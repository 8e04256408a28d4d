// Sprite definitions and sprite sorting.
// Targets: R_AddSpriteDefs of a file of 5,000 sprite lumps over the whole
// sprite-name table within 3x of one pass over the file's lumps (names and
// picture headers); sorting
// 2,048 sprite records within 2x of std::stable_sort on the same keys (same
// order).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../resources/bench_setup.h"
#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"
#include "render/r_things.h"
#include "resources/w_wad.h"

namespace
{

constexpr int kLumps = 5000;

// A file of 5,000 sprite lumps: frames of the table's sprite names in turn.
class SpriteFile
{
public:
	SpriteFile()
	{
		std::string pattern = (std::filesystem::temp_directory_path() / "yrvo-bench-XXXXXX").string();
		root_ = mkdtemp(pattern.data());
		yrvo::fixtures::IndexedPicture picture{4, 4, 0, 0, std::vector<int16_t>(16, 5)};
		const yrvo::fixtures::Bytes lump = yrvo::fixtures::PatchLump(picture);
		yrvo::fixtures::WadBuilder wad;
		wad.Marker("S_START");
		Quietly([] { P_PatchInfoTables(); });
		std::vector<int> named;
		for (int i = 0; i < NUMSPRITES; i++)
			if (sprnames[i][0] && std::strlen(sprnames[i]) == 4)
				named.push_back(i);
		for (int k = 0; k < kLumps; k++)
		{
			const int sprite = named[static_cast<std::size_t>(k) % named.size()];
			const char frame = static_cast<char>('A' + k / static_cast<int>(named.size()));
			wad.Lump(std::string(sprnames[sprite], 4) + frame + "0", lump);
		}
		wad.Marker("S_END");
		const std::string path = (root_ / "sprites.wad").string();
		wad.Write(path);
		W_InitFile(path.c_str(), true, true);
		wadnum_ = static_cast<uint16_t>(numwadfiles - 1);
		R_InitSprites();
	}
	~SpriteFile()
	{
		R_ResetSprites();
		W_Shutdown();
		std::filesystem::remove_all(root_);
	}
	uint16_t wadnum() const { return wadnum_; }

private:
	std::filesystem::path root_;
	uint16_t wadnum_ = 0;
};

const SpriteFile &Shared()
{
	static const SpriteFile file;
	return file;
}

void BM_AddSpriteDefs(benchmark::State &state)
{
	const uint16_t wad = Shared().wadnum();
	for (auto _ : state)
		Quietly([&] { R_AddSpriteDefs(wad); });
	state.SetItemsProcessed(state.iterations() * kLumps);
}
BENCHMARK(BM_AddSpriteDefs)->Unit(benchmark::kMillisecond);

// The reference: one pass over the file's lumps, reading each name and the
// 8-byte picture header the definitions need.
void BM_OnePassOverLumpNames(benchmark::State &state)
{
	const resourcefile_t *file = wadfiles[Shared().wadnum()];
	for (auto _ : state)
	{
		uint32_t sum = 0;
		for (uint16_t i = 0; i < file->numlumps; i++)
		{
			uint32_t key;
			std::memcpy(&key, file->lumps[i].name, 4);
			uint8_t header[8] = {};
			W_ReadLumpHeaderPwad(Shared().wadnum(), i, header, sizeof header, 0);
			sum += key * 2654435761u + header[0];
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * kLumps);
}
BENCHMARK(BM_OnePassOverLumpNames)->Unit(benchmark::kMillisecond);

// 2,048 records with few distinct keys, so equal keys keep their record order.
void FillRecords()
{
	R_ClearSprites();
	for (std::size_t i = 0; i < MAXVISSPRITES; i++)
	{
		vissprite_t *vis = R_NewVisSprite();
		vis->sortscale = static_cast<fixed16_t>((i * 7919) % 97) << 10;
		vis->dispoffset = static_cast<int32_t>(i % 3);
	}
}

void BM_SortVisSprites(benchmark::State &state)
{
	FillRecords();
	for (auto _ : state)
		benchmark::DoNotOptimize(R_SortVisSprites(0, visspritecount));
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(visspritecount));
}
BENCHMARK(BM_SortVisSprites);

void BM_StableSortSameKeys(benchmark::State &state)
{
	FillRecords();
	std::vector<vissprite_t *> records;
	for (std::size_t i = 0; i < visspritecount; i++)
		records.push_back(R_VisSprite(i));
	for (auto _ : state)
	{
		std::vector<vissprite_t *> copy = records;
		std::stable_sort(copy.begin(), copy.end(), R_SortedBefore);
		benchmark::DoNotOptimize(copy.data());
	}
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(visspritecount));
}
BENCHMARK(BM_StableSortSameKeys);

} // namespace
