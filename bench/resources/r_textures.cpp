// Textures: a map load resolving 2,000 distinct names against a table of
// 20,000, first and repeated lookups, against std::unordered_map over the
// same names; R_GetColumn on a composed 256 x 256 texture against the bare
// block + columnofs[x & mask]; composing a 256 x 256 texture of four opaque
// 128 x 128 patches against a memcpy of the composed block.
//   repeated lookups: within 2x; first lookups: within 3x; R_GetColumn:
//   within 2x; composition: within 4x
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_composite.h"
#include "bench_setup.h"
#include "core/z_zone.h"
#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"
#include "fixtures/texture_builder.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"

namespace
{

constexpr int kTextures = 20000;
constexpr int kNames = 2000;

std::string TextureName(int i)
{
	return "T" + std::to_string(i * 7919 % 1000003);
}

// A table of kTextures named textures, set up directly.
struct NameTable
{
	std::vector<texture_t> store = std::vector<texture_t>(kTextures);
	std::vector<texture_t *> pointers;
	std::vector<std::string> names; // the map's names, every tenth texture
	std::unordered_map<std::string, int32_t> reference;

	NameTable()
	{
		for (int i = 0; i < kTextures; i++)
		{
			const std::string name = TextureName(i);
			std::memcpy(store[i].name, name.data(), std::min<std::size_t>(name.size(), 8));
			store[i].hash = quickncasehash(store[i].name, 8);
			pointers.push_back(&store[i]);
			reference[name] = i;
		}
		for (int i = 0; i < kNames; i++)
			names.push_back(TextureName(i * (kTextures / kNames)));
	}
	void Install()
	{
		textures = pointers.data();
		numtextures = kTextures;
		R_ReindexTextures();
	}
};

NameTable &Table()
{
	static NameTable table;
	table.Install();
	return table;
}

void BM_LookupRepeated(benchmark::State &state)
{
	NameTable &table = Table();
	for (const std::string &name : table.names)
		R_CheckTextureNumForName(name.c_str());
	for (auto _ : state)
		for (const std::string &name : table.names)
			benchmark::DoNotOptimize(R_CheckTextureNumForName(name.c_str()));
}
BENCHMARK(BM_LookupRepeated);

void BM_LookupFirst(benchmark::State &state)
{
	NameTable &table = Table();
	R_CheckTextureNumForName("T0"); // index built
	for (auto _ : state)
	{
		R_ClearTextureNumCache(false);
		for (const std::string &name : table.names)
			benchmark::DoNotOptimize(R_CheckTextureNumForName(name.c_str()));
	}
}
BENCHMARK(BM_LookupFirst);

void BM_LookupReference(benchmark::State &state)
{
	NameTable &table = Table();
	for (auto _ : state)
		for (const std::string &name : table.names)
			benchmark::DoNotOptimize(table.reference.find(name)->second);
}
BENCHMARK(BM_LookupReference);

// The composite archive with the loaded table kept: the name benchmarks
// install a table of their own in between, so each benchmark of the
// composite puts the loaded textures back first.
class Composite
{
public:
	Composite()
	{
		loaded_ = textures;
		count_ = numtextures;
	}
	void Install() const
	{
		textures = loaded_;
		numtextures = count_;
		R_ReindexTextures();
	}

private:
	// The name benchmarks' table is not the zone's: an empty one to load into.
	static int StartEmpty()
	{
		textures = nullptr;
		numtextures = 0;
		R_ReindexTextures();
		return 0;
	}

	int started_ = StartEmpty();
	BenchCompositeArchive archive_;
	texture_t **loaded_ = nullptr;
	int32_t count_ = 0;
};

Composite &Archive()
{
	static Composite composite;
	composite.Install();
	return composite;
}

void BM_GetColumn(benchmark::State &state)
{
	Archive();
	R_CheckTextureCache(0);
	for (auto _ : state)
		for (int32_t x = 0; x < 4096; x++)
			benchmark::DoNotOptimize(R_GetColumn(0, x));
}
BENCHMARK(BM_GetColumn);

void BM_GetColumnReference(benchmark::State &state)
{
	Archive();
	R_CheckTextureCache(0);
	uint8_t *block = texturecache[0];
	const uint32_t *columnofs = texturecolumnofs[0];
	const uint32_t mask = 255;
	for (auto _ : state)
		for (int32_t x = 0; x < 4096; x++)
		{
			benchmark::DoNotOptimize(block + columnofs[x & mask]);
			benchmark::ClobberMemory();
		}
}
BENCHMARK(BM_GetColumnReference);

void BM_GenerateTexture(benchmark::State &state)
{
	Archive();
	for (auto _ : state)
	{
		if (texturecache[0])
			Z_Free(texturecache[0]);
		benchmark::DoNotOptimize(R_GenerateTexture(0));
	}
}
BENCHMARK(BM_GenerateTexture);

void BM_GenerateTextureReference(benchmark::State &state)
{
	Archive();
	R_CheckTextureCache(0);
	const std::size_t size = 256 * (256 + 4) + 1;
	std::vector<uint8_t> copy(size);
	for (auto _ : state)
	{
		std::memcpy(copy.data(), texturecache[0], size);
		benchmark::DoNotOptimize(copy.data());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_GenerateTextureReference);

} // namespace
