#include <gtest/gtest.h>

#include <cstdlib>

#include "sdl/i_system.h"
#include "sdl/i_threads.h"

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
		// Named threads (the blend tables') need the registry, as at start-up.
		I_start_threads();
	}
};

const auto *const environment = testing::AddGlobalTestEnvironment(new MainThreadEnvironment);
} // namespace
