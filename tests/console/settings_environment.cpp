#include <gtest/gtest.h>

#include "console/settings_test_util.h"
#include "app/d_hooks.h"

// The built-in settings are registered once, in start-up order, before any
// test runs: their network numbers must not depend on which test registers
// variables first. Tests register their own variables after them.
namespace
{
class BuiltinSettingsEnvironment : public testing::Environment
{
public:
	void SetUp() override
	{
		D_InstallHooks(); // registration needs the hooks' value tables
		DeclaredLists();
	}
};

const auto *const environment = testing::AddGlobalTestEnvironment(new BuiltinSettingsEnvironment);
} // namespace
