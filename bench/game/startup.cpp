// Start-up of the game as a child process against a reference that does the
// part of its work that cannot be avoided: restool opening the twelve base
// archives with their digests. The game runs as a dedicated server that quits
// at once ("-dedicated -noaudio +quit"), in an empty home folder.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char **environ;

namespace
{

const char *const kBaseArchives[] = {"bios.pk3", "scripts.pk3", "gfx.pk3", "textures_general.pk3",
	"textures_originalzones.pk3", "textures_quonzones.pk3", "chars.pk3", "followers.pk3", "maps.pk3", "unlocks.pk3",
	"staffghosts.pk3", "shaders.pk3"};

// Runs the program with its output thrown away; false when it did not exit 0.
bool Run(std::vector<std::string> args)
{
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_adddup2(&actions, 1, 2);
	std::vector<char *> argv;
	for (std::string &arg : args)
		argv.push_back(arg.data());
	argv.push_back(nullptr);
	pid_t pid = 0;
	const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	int status = 0;
	return error == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_OpenBaseArchivesReference(benchmark::State &state)
{
	std::vector<std::string> args = {YRVO_RESTOOL_PATH, "digests"};
	for (const char *name : kBaseArchives)
		args.push_back(std::string(YRVO_DATA_DIR) + "/" + name);
	for (auto _ : state)
		if (!Run(args))
			state.SkipWithError("restool failed");
}
BENCHMARK(BM_OpenBaseArchivesReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DedicatedStartAndQuit(benchmark::State &state)
{
	const std::filesystem::path home = std::filesystem::temp_directory_path() / "yrvo_bench_startup";
	std::filesystem::remove_all(home);
	std::filesystem::create_directories(home);
	setenv("QUELVARINEWADDIR", YRVO_DATA_DIR, 1);
	unsetenv("DISPLAY");
	for (auto _ : state)
		if (!Run({YRVO_PROGRAM_PATH, "-dedicated", "-noaudio", "-nolog", "-home", home.string(), "+quit"}))
			state.SkipWithError("the game did not quit cleanly");
	std::filesystem::remove_all(home);
}
BENCHMARK(BM_DedicatedStartAndQuit)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
