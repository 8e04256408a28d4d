#include <gtest/gtest.h>

#include "app/d_hooks.h"

// Lower modules reach higher ones through hook tables that every program
// installs first thing; the tests install the same ones, checked for
// totality, before any test runs.
namespace
{
class FoundationHooksEnvironment : public testing::Environment
{
public:
	void SetUp() override { D_InstallHooks(); }
};

const auto *const environment = testing::AddGlobalTestEnvironment(new FoundationHooksEnvironment);
} // namespace
