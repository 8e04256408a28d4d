// The replay browser's scan: the version folders of a tree of 2,000 generated
// replay files in 20 folders, counted, dated and sorted, with the first
// folder's list opened, against one recursive walk of the same tree with one
// status call per entry.
//   BlzTVData over the tree: within 2x of the recursive walk
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "bench_scratch.h"
#include "menus/k_menu_blztv_data.h"

namespace
{
namespace fs = std::filesystem;

constexpr int kFolders = 20, kReplaysPerFolder = 100;

const fs::path &Tree()
{
	static const fs::path root = [] {
		const fs::path made = BenchScratch() / "online";
		for (int f = 0; f < kFolders; f++)
		{
			const fs::path folder = made / ("v2." + std::to_string(f));
			fs::create_directories(folder);
			for (int r = 0; r < kReplaysPerFolder; r++)
				std::ofstream(folder / (std::to_string(1700000000 + r) + "-MAP01.lmp")) << "replay";
		}
		return made;
	}();
	return root;
}

void BM_BrowserScan(benchmark::State &state)
{
	const fs::path &root = Tree();
	for (auto _ : state)
	{
		yrvo::menus::blz_tv::BlzTVData data(root);
		data.open(0);
		benchmark::DoNotOptimize(data.replay_count());
	}
	state.SetItemsProcessed(state.iterations() * kFolders * kReplaysPerFolder);
}
BENCHMARK(BM_BrowserScan);

void BM_RecursiveWalkWithStatus(benchmark::State &state)
{
	const fs::path &root = Tree();
	for (auto _ : state)
	{
		std::size_t files = 0;
		std::error_code error;
		for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root))
			files += fs::status(entry.path(), error).type() == fs::file_type::regular;
		benchmark::DoNotOptimize(files);
	}
	state.SetItemsProcessed(state.iterations() * kFolders * kReplaysPerFolder);
}
BENCHMARK(BM_RecursiveWalkWithStatus);

} // namespace
