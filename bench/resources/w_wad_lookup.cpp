// Lump lookups over 20 archives of 5,000 lumps each, against an
// std::unordered_map<std::string, uint32_t> holding every name.
//   cache hits (32 names asked again and again): within 2x of the map
//   misses of the cache (1,000 names in turn, found in the oldest file, or
//   found nowhere): within 10x of the map
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "fixtures/archive_builder.h"
#include "resources/w_wad.h"

namespace
{

constexpr int kFiles = 20;
constexpr int kLumpsPerFile = 5000;

// File 3, lump 42 gives L03X0042. With files below 100 and lumps below 10000 the name is exactly
// eight characters, the longest a WAD directory holds, and the ninth byte of the buffer is the
// terminator.
std::string LumpName(int file, int lump)
{
	char name[9];
	std::snprintf(name, sizeof name, "L%02dX%04d", file, lump);
	return name;
}

class Archives
{
public:
	Archives()
	{
		std::string pattern = (std::filesystem::temp_directory_path() / "yrvo-bench-XXXXXX").string();
		root_ = mkdtemp(pattern.data());
		// The console's lines about each file would drown the results.
		std::fflush(stderr);
		// Keeps a second descriptor for the real stderr, so that dup2 can put it back once the
		// archives are open.
		const int saved = dup(2);
		std::freopen("/dev/null", "w", stderr);
		for (int f = 0; f < kFiles; f++)
		{
			yrvo::fixtures::WadBuilder wad;
			for (int l = 0; l < kLumpsPerFile; l++)
			{
				const std::string name = LumpName(f, l);
				wad.Lump(name, name);
				// The file number goes in the upper 16 bits and the lump number in the lower: file
				// 3, lump 42 is 3 * 65536 + 42 = 196650. Lumps stay below 5000, so they never
				// spill into the file part.
				map_[name] = static_cast<uint32_t>(f << 16 | l);
			}
			const std::string path = (root_ / ("f" + std::to_string(f) + ".wad")).string();
			wad.Write(path);
			W_InitFile(path.c_str(), true, true);
		}
		// Flushed while descriptor 2 still leads to /dev/null, or buffered lines would come out on
		// the restored console.
		std::fflush(stderr);
		dup2(saved, 2);
		close(saved);
	}
	~Archives()
	{
		// The archives are closed before their files are deleted.
		W_Shutdown();
		std::filesystem::remove_all(root_);
	}
	const std::unordered_map<std::string, uint32_t> &map() const { return map_; }

private:
	std::filesystem::path root_;
	std::unordered_map<std::string, uint32_t> map_;
};

const Archives &Shared()
{
	static const Archives archives;
	return archives;
}

// Present names are every fourth lump of file 0, the first archive opened. At most 1,250 of them
// exist, as lump 5000 is out of range; 1,000 names end at lump 3996. Absent names start with N,
// while real ones start with L.
std::vector<std::string> Names(int count, bool present)
{
	std::vector<std::string> names;
	for (int i = 0; i < count; i++)
		names.push_back(present ? LumpName(0, i * 4) : "NONE" + std::to_string(i));
	return names;
}

void LookUp(benchmark::State &state, const std::vector<std::string> &names)
{
	// Called only to have the archives open before the clock starts.
	Shared();
	std::size_t i = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(W_CheckNumForName(names[i].c_str()));
		// Steps round the list without a division, which would weigh on so short a loop. The list
		// must not be empty.
		i = i + 1 == names.size() ? 0 : i + 1;
	}
}

void MapLookUp(benchmark::State &state, const std::vector<std::string> &names)
{
	const auto &map = Shared().map();
	std::size_t i = 0;
	for (auto _ : state)
	{
		auto found = map.find(names[i]);
		benchmark::DoNotOptimize(found == map.end() ? LUMPERROR : found->second);
		i = i + 1 == names.size() ? 0 : i + 1;
	}
}

void BM_CacheHit(benchmark::State &state)
{
	LookUp(state, Names(32, true));
}

void BM_MapHit(benchmark::State &state)
{
	MapLookUp(state, Names(32, true));
}

void BM_CacheMissFoundInOldestFile(benchmark::State &state)
{
	// A name comes round again only after 999 others, unlike the 32 of BM_CacheHit.
	LookUp(state, Names(1000, true));
}

void BM_MapFoundManyNames(benchmark::State &state)
{
	MapLookUp(state, Names(1000, true));
}

void BM_NotFoundAnywhere(benchmark::State &state)
{
	LookUp(state, Names(1000, false));
}

void BM_MapNotFound(benchmark::State &state)
{
	MapLookUp(state, Names(1000, false));
}

} // namespace

BENCHMARK(BM_CacheHit);
BENCHMARK(BM_MapHit);
BENCHMARK(BM_CacheMissFoundInOldestFile);
BENCHMARK(BM_MapFoundManyNames);
BENCHMARK(BM_NotFoundAnywhere);
BENCHMARK(BM_MapNotFound);
