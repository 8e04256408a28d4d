#include <gtest/gtest.h>

#include "game/d_main.h"
#include "race/k_grandprix.h"

// The foundation reaches the game, and the game flow the race, through hooks
// that the start-up installs first thing; the tests install the same ones
// before any test runs.
namespace
{
class FoundationHooksEnvironment : public testing::Environment
{
public:
	void SetUp() override
	{
		D_InstallFoundationHooks();
		K_InstallGameFlowHooks();
	}
};

const auto *const environment = testing::AddGlobalTestEnvironment(new FoundationHooksEnvironment);
} // namespace
