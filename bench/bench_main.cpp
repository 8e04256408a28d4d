// The benchmarks' entry: every hook table installed first, as every program
// does, then the benchmarks the command line selects.
#include <benchmark/benchmark.h>

#include "app/d_hooks.h"

int main(int argc, char **argv)
{
	D_InstallHooks();
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
