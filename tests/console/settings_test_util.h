// Helpers for tests of the built-in settings: the lists as declared, registered
// in start-up order, and a temporary home folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "console/console_test_util.h"
#include "console/cv_netvars.h"
#include "console/cvars.h"
#include "game/d_main.h"
#include "info/info_maincfg.h"
#include "app/d_startup_settings.h"
#include "process_helpers.h"

// What each list held before registration emptied it.
inline const std::map<std::string, std::vector<consvar_t *>> &DeclaredLists()
{
	static const std::map<std::string, std::vector<consvar_t *>> lists = [] {
		COM_Init(); // registers the command list and declares the palette variables
		std::map<std::string, std::vector<consvar_t *>> copy;
		const std::pair<const char *, CVarList *> named[] = {{"player", cvlist_player}, {"server", cvlist_server},
			{"console", cvlist_console}, {"graphics_driver", cvlist_graphics_driver}, {"opengl", cvlist_opengl},
			{"screen", cvlist_screen}, {"timer", cvlist_timer}, {"execversion", cvlist_execversion}};
		for (auto [name, list] : named)
			for (size_t i = 0; i < list->size(); i++)
				copy[name].push_back((*list)[i]);
		D_RegisterBuiltinSettings();
		CV_RegisterList(cvlist_execversion);
		return copy;
	}();
	return lists;
}

// Built-in settings registered, and yrvohome pointing at a fresh folder.
class SettingsTest : public ConsoleTest
{
protected:
	TempDir folder;
	const std::filesystem::path &home = folder.path();

	void SetUp() override
	{
		ConsoleTest::SetUp();
		DeclaredLists();
		// Whatever test ran before, no value is set aside and every setting
		// starts at its default.
		CV_RevertNetVars();
		ResetAll();
		std::snprintf(yrvohome, sizeof yrvohome, "%s", home.c_str());
	}

	// Leaves the network state offline and every setting at its default.
	void TearDown() override
	{
		D_ResetNetState();
		D_ResetMain();
		G_ResetMainConfig();
		CV_RevertNetVars();
		ResetAll();
		ConsoleTest::TearDown();
	}

	// Puts every registered variable back to its default.
	static void ResetAll()
	{
		bool was_server = server;
		server = true;
		for (consvar_t *var = consvar_vars; var; var = var->next)
			if (var != &cv_execversion)
				CV_StealthSet(var, var->defaultvalue);
		server = was_server;
	}
};
