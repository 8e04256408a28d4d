// A game without a window (SDL's dummy video driver) draws every frame into a 2D batch that no device takes: its
// memory stays where it was once the race runs, as a windowed game's does.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "net/terminal_program.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace
{

// The program's resident memory in KiB (0 when it has gone).
long ResidentKiB(pid_t pid)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	for (std::string line; std::getline(status, line);)
		if (line.rfind("VmRSS:", 0) == 0)
			return std::stol(line.substr(6));
	return 0;
}

// Waits the span while reading what the program prints.
void Watch(TerminalProgram &program, std::chrono::seconds span)
{
	const auto until = std::chrono::steady_clock::now() + Scaled(span);
	while (std::chrono::steady_clock::now() < until)
	{
		program.Drain();
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
	}
}

TEST(HeadlessMemoryProgram, AHeadlessRaceKeepsItsMemoryFlat)
{
#if defined(__SANITIZE_ADDRESS__)
	GTEST_SKIP() << "AddressSanitizer keeps freed blocks in its quarantine: the resident size grows by design";
#endif
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir home;
	TerminalProgram game({"-home", home.path().string(), "-nolog", "-noaudio", "-skipintro", "-warp", "MAP01"});
	ASSERT_TRUE(game.started());
	ASSERT_TRUE(game.WaitFor("Speeding off to level", 60)) << game.output();
	// The level's pictures and sounds are cached in its first seconds; from then on a frame allocates nothing that
	// it keeps. The batch grew by about 0.3 MB a second. The whole watch stays well inside the suite's two
	// minutes a test.
	Watch(game, std::chrono::seconds(20));
	const long settled = ResidentKiB(game.pid());
	ASSERT_GT(settled, 0) << game.output();
	Watch(game, std::chrono::seconds(45));
	const long later = ResidentKiB(game.pid());
	ASSERT_GT(later, 0) << game.output();
	EXPECT_LT(later - settled, 4 * 1024) << "KiB grown in 45 seconds: " << later - settled;
}

} // namespace
