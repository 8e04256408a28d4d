#include <gtest/gtest.h>

#include "game/d_main.h"

// The foundation reaches the game through hooks that the start-up installs
// first thing; the tests install the same ones before any test runs.
namespace
{
class FoundationHooksEnvironment : public testing::Environment
{
public:
	void SetUp() override { D_InstallFoundationHooks(); }
};

const auto *const environment = testing::AddGlobalTestEnvironment(new FoundationHooksEnvironment);
} // namespace
