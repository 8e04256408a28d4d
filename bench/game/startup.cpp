// Start-up of the game as a child process against a reference that does the
// part of its work that cannot be avoided: restool opening the twelve base
// archives with their digests. The game runs as a dedicated server that quits
// at once ("-dedicated -noaudio +quit"), in an empty home folder; and, when a
// display is there, as a player reaching the title ("-noaudio -skipintro
// +quit") against the same reference opening a window with a GL context too.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <SDL.h>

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

bool OpenBaseArchives()
{
	std::vector<std::string> args = {YRVO_RESTOOL_PATH, "digests"};
	for (const char *name : kBaseArchives)
		args.push_back(std::string(YRVO_DATA_DIR) + "/" + name);
	return Run(args);
}

// A window of the game's first size with a GL context, shown once.
bool OpenWindow()
{
	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
		return false;
	SDL_Window *window = SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 400,
		SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
	SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
	if (context)
		SDL_GL_SwapWindow(window);
	SDL_GL_DeleteContext(context);
	SDL_DestroyWindow(window);
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
	return context != nullptr;
}

// Runs the game in an empty home folder; false when it did not exit 0.
bool RunGame(std::vector<std::string> options)
{
	const std::filesystem::path home = std::filesystem::temp_directory_path() / "yrvo_bench_startup";
	std::filesystem::remove_all(home);
	std::filesystem::create_directories(home);
	setenv("QUELVARINEWADDIR", YRVO_DATA_DIR, 1);
	std::vector<std::string> args = {YRVO_PROGRAM_PATH, "-nolog", "-noaudio", "-home", home.string()};
	args.insert(args.end(), options.begin(), options.end());
	const bool ok = Run(args);
	std::filesystem::remove_all(home);
	return ok;
}

void BM_OpenBaseArchivesReference(benchmark::State &state)
{
	for (auto _ : state)
		if (!OpenBaseArchives())
			state.SkipWithError("restool failed");
}
BENCHMARK(BM_OpenBaseArchivesReference)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_DedicatedStartAndQuit(benchmark::State &state)
{
	const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
	unsetenv("DISPLAY");
	for (auto _ : state)
		if (!RunGame({"-dedicated", "-port", "0", "-bindaddr", "127.0.0.1", "+quit"}))
			state.SkipWithError("the game did not quit cleanly");
	if (!display.empty())
		setenv("DISPLAY", display.c_str(), 1);
}
BENCHMARK(BM_DedicatedStartAndQuit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_WindowReference(benchmark::State &state)
{
	if (!std::getenv("DISPLAY"))
		state.SkipWithError("no display");
	for (auto _ : state)
		if (!OpenBaseArchives() || !OpenWindow())
			state.SkipWithError("the reference could not open its window");
}
BENCHMARK(BM_WindowReference)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_TitleStartAndQuit(benchmark::State &state)
{
	if (!std::getenv("DISPLAY"))
		state.SkipWithError("no display");
	for (auto _ : state)
		if (!RunGame({"-skipintro", "+quit"}))
			state.SkipWithError("the game did not quit cleanly");
}
BENCHMARK(BM_TitleStartAndQuit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
