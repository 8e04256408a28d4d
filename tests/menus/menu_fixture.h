// The menu tests' world: default controls pressed through the keyboard device,
// small screen tables of their own, and the menu opened on one of them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstring>

#include "core/inputevent.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "state/g_state.h"
#include "support/sound_device.h"
#include "support/test_world.h"
#include "temp_dir.hpp"

class MenuWorld : public TestWorld
{
protected:
	MenuWorld()
	{
		// Screens that save the profiles file write it here.
		std::memcpy(saved_home_, yrvohome, sizeof saved_home_);
		std::snprintf(yrvohome, sizeof yrvohome, "%s", home_.path().c_str());
		G_DefineDefaultControls();
		for (int32_t p = 0; p < MAXSPLITSCREENPLAYERS; p++)
			G_ApplyControlScheme(p, gamecontroldefault);
	}
	~MenuWorld() override
	{
		G_ResetAllDeviceGameKeyDown();
		G_SetGamestate(GS_NULL);
		std::memcpy(yrvohome, saved_home_, sizeof yrvohome);
	}

	// A key of the keyboard goes down or up, as the event loop hands it on.
	static void Key(int32_t key, bool down)
	{
		inputevent_t ev;
		ev.type = down ? ev_keydown : ev_keyup;
		ev.data1 = key;
		G_MapEventsToControls(&ev);
	}
	// Samples player 0's menu command from what is held now.
	static void Sample() { M_UpdateMenuCMD(0, false); }
	// One press: the key goes down and is sampled, then up.
	static void Press(int32_t key)
	{
		Key(key, true);
		Sample();
		Key(key, false);
	}

	// Opens the menu over a level on a screen, as the pause menu does.
	static void OpenOn(menudef_t *screen)
	{
		G_SetGamestate(GS_LEVEL);
		M_StartControlPanel();
		ASSERT_TRUE(menuactive);
		M_SetupNextMenu(screen, true);
		for (menuplayercmd_t &cmd : menucmd)
			cmd.delay = 0;
	}

	// The sound numbers started since the sound record began.
	static std::vector<int32_t> Sounds() { return yrvo::test::SoundsStarted(); }

private:
	TempDir home_;
	char saved_home_[sizeof yrvohome];
};
