// A scratch folder for the benchmarks that write files: made under the
// temporary folder at first use and removed with everything in it at exit.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::filesystem::path &BenchScratch()
{
	static const std::filesystem::path folder = [] {
		std::string tmpl = (std::filesystem::temp_directory_path() / "yrvo_bench_XXXXXX").string();
		std::filesystem::path made = mkdtemp(tmpl.data());
		std::atexit([] { std::filesystem::remove_all(BenchScratch()); });
		return made;
	}();
	return folder;
}
