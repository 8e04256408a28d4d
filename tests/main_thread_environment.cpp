#include <gtest/gtest.h>

#include <cstdlib>

#include "sdl/i_system.h"
#include "sdl/i_threads.h"

// Fatal errors shut down only from the main thread; tests raise them from the
// thread that runs the tests (and from death-test children forked from it).
// No error box may wait for a click while tests run.
namespace
{
class MainThreadEnvironment : public testing::Environment
{
public:
	void SetUp() override
	{
		unsetenv("DISPLAY");
		unsetenv("WAYLAND_DISPLAY");
		I_SetMainThread();
		// Named threads (the blend tables') need the registry, as at start-up.
		I_start_threads();
	}
};

const auto *const environment = testing::AddGlobalTestEnvironment(new MainThreadEnvironment);
} // namespace
