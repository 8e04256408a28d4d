// A scratch folder for the benchmarks that write files: made under the
// temporary folder at first use and removed with everything in it at exit.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace bench_scratch_detail
{
// Owns the folder: its destructor runs with the other statics' at exit. (A
// handler given to atexit while the static was being made would run after the
// static's own destructor, and remove nothing.)
struct ScratchFolder
{
	std::filesystem::path path;

	ScratchFolder()
	{
		std::string tmpl = (std::filesystem::temp_directory_path() / "yrvo_bench_XXXXXX").string();
		if (mkdtemp(tmpl.data()))
			path = tmpl;
	}
	~ScratchFolder()
	{
		std::error_code ignored;
		if (!path.empty())
			std::filesystem::remove_all(path, ignored);
	}
	ScratchFolder(const ScratchFolder &) = delete;
	ScratchFolder &operator=(const ScratchFolder &) = delete;
};
} // namespace bench_scratch_detail

inline const std::filesystem::path &BenchScratch()
{
	static const bench_scratch_detail::ScratchFolder folder;
	return folder.path;
}
