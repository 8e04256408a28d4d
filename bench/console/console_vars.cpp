// Console-variable lookup and configuration execution with a full set of variables.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "console/command.h"
#include "console/cvars.h"

namespace
{
constexpr int VARIABLE_COUNT = 422;

struct Fixture
{
	// Deques, because adding at the end never moves the elements already there: variables keep
	// pointers to the names' text, and the list keeps pointers to the variables. A vector would
	// leave both dangling when it grew.
	std::deque<std::string> names;
	std::deque<consvar_t> vars;
	CVarList list;
	std::string config_paths[2];

	Fixture()
	{
		COM_Init();
		for (int i = 0; i < VARIABLE_COUNT; i++)
		{
			names.push_back("bench_setting_" + std::to_string(i));
			vars.emplace_back();
			vars.back() = consvar_t::Builder(list).name(names.back().c_str()).defaultvalue("0").min_max(0, 1000);
		}
		CV_RegisterList(&list);

		// Two files with different values, so every line changes its variable.
		for (int file = 0; file < 2; file++)
		{
			// The process id keeps two runs at the same time from overwriting each other's files.
			config_paths[file] = std::filesystem::temp_directory_path() /
				("yrvo_bench_" + std::to_string(getpid()) + "_" + std::to_string(file) + ".cfg");
			// Setting 5, for example, is 5 in the first file and 6 in the second. The values stay
			// within 0 to 7, inside the allowed range.
			std::ofstream config(config_paths[file]);
			for (int i = 0; i < 400; i++)
				config << names[static_cast<size_t>(i)] << " \"" << (i % 7 + file) << "\"\n";
		}
	}
	~Fixture()
	{
		for (const std::string &path : config_paths)
			std::filesystem::remove(path);
	}
};

Fixture &fixture()
{
	// One fixture for all benchmarks, so the variables are registered once; its destructor removes
	// the files at exit.
	static Fixture f;
	return f;
}

// Reference: the plain walk of the variable list comparing every name.
consvar_t *FindVarByWalk(const char *name)
{
	for (consvar_t *var = consvar_vars; var; var = var->next)
		if (!strcasecmp(var->name, name))
			return var;
	return nullptr;
}

// The lookup is a template argument, so both versions run the same loop around it.
template <consvar_t *(*Find)(const char *)>
void BM_Lookup(benchmark::State &state)
{
	Fixture &f = fixture();
	size_t i = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(Find(f.names[i].c_str()));
		// 37 and 422 share no factor, so the stride reaches every name before repeating: 0, 37 and
		// on to 407, then 22.
		i = (i + 37) % f.names.size();
	}
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Lookup<FindVarByWalk>)->Name("FindVar/reference_walk");
BENCHMARK(BM_Lookup<CV_FindVar>)->Name("FindVar/indexed");

void BM_ExecConfig(benchmark::State &state)
{
	Fixture &f = fixture();
	std::string lines[2] = {"exec " + f.config_paths[0] + " -silent\n", "exec " + f.config_paths[1] + " -silent\n"};
	size_t turn = 0;
	for (auto _ : state)
	{
		// Flips between 1 and 0 before use, so the second file runs first and no file runs twice
		// in a row.
		COM_BufAddText(lines[turn ^= 1].c_str());
		COM_BufExecute();
	}
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 400);
}
BENCHMARK(BM_ExecConfig)->Name("Exec/config_400_lines");
} // namespace
