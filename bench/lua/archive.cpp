// What the scripts' data costs a join or a rewind point: a player field
// holding a table of N tables written with its table section, at 8,192 and at
// 65,535 tables (linear growth gives 8x between them), and the larger block
// read back into the state against its writing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/savebuffer.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "playsim/d_player.h"

namespace
{
// A script state whose player 0 holds a table of tables tables (itself included).
class TableTree
{
public:
	explicit TableTree(int tables) : storage_(8u << 20)
	{
		playeringame[0] = 1;
		LUA_RunScriptText("local t = {} for i = 1, " + std::to_string(tables - 1) +
				" do t[i] = {} end players[0].tree = t",
			"tree.lua");
	}
	~TableTree()
	{
		LUA_Shutdown();
		playeringame[0] = 0;
	}
	TableTree(const TableTree &) = delete;
	TableTree &operator=(const TableTree &) = delete;

	// The block written from the start of the storage; its length.
	std::size_t Write()
	{
		savebuffer_t save;
		P_SaveBufferFromExisting(&save, storage_.data(), storage_.size());
		LUA_Archive(&save, false);
		return static_cast<std::size_t>(save.p - save.buffer);
	}
	void Read(std::size_t length)
	{
		savebuffer_t save;
		P_SaveBufferFromExisting(&save, storage_.data(), length);
		LUA_UnArchive(&save, false);
	}

private:
	std::vector<uint8_t> storage_;
};

void BM_ArchiveTables(benchmark::State &state)
{
	TableTree tree(static_cast<int>(state.range(0)));
	for (auto _ : state)
		benchmark::DoNotOptimize(tree.Write());
}
BENCHMARK(BM_ArchiveTables)->Arg(8192)->Arg(65535)->Unit(benchmark::kMillisecond);

void BM_UnArchiveTables(benchmark::State &state)
{
	TableTree tree(static_cast<int>(state.range(0)));
	const std::size_t length = tree.Write();
	for (auto _ : state)
		tree.Read(length);
}
BENCHMARK(BM_UnArchiveTables)->Arg(65535)->Unit(benchmark::kMillisecond);
} // namespace
