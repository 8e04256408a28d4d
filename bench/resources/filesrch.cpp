// The data-folder walk against a plain recursive directory iteration of the same tree.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "resources/filesrch.h"

namespace
{

namespace fs = std::filesystem;

// A tree of 8 x 8 folders, 3 levels deep, with 4 files in each leaf.
class Tree
{
public:
	Tree()
	{
		std::string pattern = (fs::temp_directory_path() / "yrvo-bench-XXXXXX").string();
		root_ = mkdtemp(pattern.data());
		for (int a = 0; a < 8; a++)
			for (int b = 0; b < 8; b++)
				for (int c = 0; c < 3; c++)
				{
					const fs::path leaf = root_ / std::to_string(a) / std::to_string(b) / std::to_string(c);
					fs::create_directories(leaf);
					for (int f = 0; f < 4; f++)
						std::ofstream(leaf / ("file" + std::to_string(f) + ".pk3")) << "x";
				}
	}
	~Tree() { fs::remove_all(root_); }
	const fs::path &root() const { return root_; }

private:
	fs::path root_;
};

const Tree &SharedTree()
{
	static const Tree tree;
	return tree;
}

void BM_FileSearchMissing(benchmark::State &state)
{
	const std::string root = SharedTree().root().string();
	for (auto _ : state)
	{
		char name[256] = "bios.pk3";
		benchmark::DoNotOptimize(filesearch(name, root.c_str(), nullptr, true, 20));
	}
}
BENCHMARK(BM_FileSearchMissing);

// Reference: the standard library's recursive walk comparing every name.
void BM_RecursiveIteratorMissing(benchmark::State &state)
{
	const fs::path &root = SharedTree().root();
	for (auto _ : state)
	{
		bool found = false;
		for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root))
			found |= strcasecmp(entry.path().filename().c_str(), "bios.pk3") == 0;
		benchmark::DoNotOptimize(found);
	}
}
BENCHMARK(BM_RecursiveIteratorMissing);

} // namespace
