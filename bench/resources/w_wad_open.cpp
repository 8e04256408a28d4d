// Opening a 100 MB PK3 of 10,000 entries (its check, digest and directory),
// against md5sum over the same file; and listing its directory with restool
// against a Python zipfile listing. The child processes are timed whole.
// Opening a PK3 of a few hundred bytes, against reading that file whole and
// digesting it in this process.
//   opening: within 1.25x of md5sum
//   listing: no slower than Python
//   opening a small archive: within 5x of reading and digesting it
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/md5.h"
#include "fixtures/archive_builder.h"
#include "resources/w_wad.h"

extern char **environ;

namespace
{

constexpr int kEntries = 10000;
constexpr std::size_t kEntrySize = 10 * 1000;

class BigArchive
{
public:
	BigArchive()
	{
		std::string pattern = (std::filesystem::temp_directory_path() / "yrvo-bench-XXXXXX").string();
		root_ = mkdtemp(pattern.data());
		path_ = (root_ / "big.pk3").string();
		yrvo::fixtures::Pk3Builder pk3;
		for (int i = 0; i < kEntries; i++)
			pk3.File("Textures/Set" + std::to_string(i / 100) + "/TEX" + std::to_string(i) + ".png",
				yrvo::fixtures::Noise(kEntrySize, static_cast<uint32_t>(i + 1)));
		pk3.Write(path_);
	}
	~BigArchive() { std::filesystem::remove_all(root_); }
	const std::string &path() const { return path_; }

private:
	std::filesystem::path root_;
	std::string path_;
};

const BigArchive &Shared()
{
	static const BigArchive archive;
	return archive;
}

// A PK3 of two small entries (a few hundred bytes), in the temporary folder.
class SmallArchive
{
public:
	SmallArchive()
	{
		path_ = (std::filesystem::temp_directory_path() / ("yrvo-bench-small-" + std::to_string(getpid()) + ".pk3"))
					.string();
		yrvo::fixtures::Pk3Builder()
			.File("DATAINFO", "a small archive")
			.File("Textures/TEX1.png", yrvo::fixtures::Noise(64, 1))
			.Write(path_);
	}
	~SmallArchive() { std::filesystem::remove(path_); }
	const std::string &path() const { return path_; }

private:
	std::string path_;
};

const SmallArchive &Small()
{
	static const SmallArchive archive;
	return archive;
}

// Runs the loop with the console output sent to /dev/null.
template <typename Loop>
void Quietly(Loop loop)
{
	std::fflush(stderr);
	const int saved = dup(2);
	std::freopen("/dev/null", "w", stderr);
	loop();
	std::fflush(stderr);
	dup2(saved, 2);
	close(saved);
}

// Runs a program with its output thrown away and waits for it.
void Run(benchmark::State &state, std::vector<std::string> args)
{
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	std::vector<char *> argv;
	for (std::string &arg : args)
		argv.push_back(arg.data());
	argv.push_back(nullptr);
	pid_t pid = 0;
	int status = 0;
	if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) < 0 ||
		!WIFEXITED(status) || WEXITSTATUS(status) != 0)
		state.SkipWithError(("can't run " + args[0]).c_str());
	posix_spawn_file_actions_destroy(&actions);
}

void OpenAndClose(benchmark::State &state, const std::string &path, uint16_t entries)
{
	Quietly([&] {
		for (auto _ : state)
		{
			if (W_InitFile(path.c_str(), true, true) != entries)
				state.SkipWithError("not opened");
			W_Shutdown();
		}
	});
}

void BM_OpenPk3(benchmark::State &state)
{
	OpenAndClose(state, Shared().path(), kEntries);
}

void BM_OpenSmallPk3(benchmark::State &state)
{
	OpenAndClose(state, Small().path(), 2);
	state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(Small().path()));
}

// The reference: the same small file read whole and digested.
void BM_ReadAndDigestSmallFile(benchmark::State &state)
{
	const std::string &path = Small().path();
	for (auto _ : state)
	{
		char data[4096];
		uint8_t digest[16];
		std::FILE *file = std::fopen(path.c_str(), "rb");
		const std::size_t size = file ? std::fread(data, 1, sizeof data, file) : 0;
		if (file)
			std::fclose(file);
		md5_buffer(data, size, digest);
		benchmark::DoNotOptimize(digest);
	}
}

void BM_Md5sumProcess(benchmark::State &state)
{
	for (auto _ : state)
		Run(state, {"md5sum", Shared().path()});
}

void BM_RestoolListProcess(benchmark::State &state)
{
	for (auto _ : state)
		Run(state, {YRVO_RESTOOL_PATH, "list", Shared().path()});
}

void BM_PythonZipfileListProcess(benchmark::State &state)
{
	for (auto _ : state)
		Run(state,
			{"python3", "-c",
				"import sys, zipfile\n"
				"for info in zipfile.ZipFile(sys.argv[1]).infolist(): print(info.filename, info.file_size)",
				Shared().path()});
}

} // namespace

BENCHMARK(BM_OpenPk3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenSmallPk3)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ReadAndDigestSmallFile)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Md5sumProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestoolListProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PythonZipfileListProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
