#include <gtest/gtest.h>

#include "console/settings_test_util.h"
#include "game/d_main.h"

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
		D_InstallFoundationHooks(); // registration needs the hooks' value tables
		DeclaredLists();
	}
};

const auto *const environment = testing::AddGlobalTestEnvironment(new BuiltinSettingsEnvironment);
} // namespace
