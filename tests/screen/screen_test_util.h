// The screen tests' world: graphics on SDL's dummy driver (no window), modes
// from the mode table, palette archives made by the fixture builder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/m_argv.h"
#include "console/m_config.h"
#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"
#include "game/d_main.h"
#include "app/d_startup_settings.h"
#include "hwr2/twodee_printer.h"
#include "resources/r_patch.h"
#include "screen/screen.h"
#include "sdl/i_video.h"
#include "support/test_world.h"
#include "test_args.h"

class ScreenTest : public TestWorld
{
protected:
	ScreenTest()
	{
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		D_RegisterBuiltinSettings();
	}
	void TearDown() override
	{
		yrvo::test::Captured([] { I_ShutdownGraphics(); });
		args_.reset();
		TestWorld::TearDown();
	}

	// Sets the command line as a fresh program gets it.
	void CommandLine(const std::vector<std::string> &params)
	{
		std::vector<std::string> args = {"quelvarine"};
		args.insert(args.end(), params.begin(), params.end());
		args_.reset();
		args_ = std::make_unique<ScopedArgs>(std::move(args));
	}

	// Starts graphics (no window) with these parameters; what was printed.
	std::string StartGraphics(const std::vector<std::string> &params = {})
	{
		CommandLine(params);
		return yrvo::test::Captured([] { I_StartupGraphics(); });
	}

	// Graphics in a mode of the mode table, with the scale factors and screens for it.
	void UseMode(int32_t mode)
	{
		if (!graphics_started)
			StartGraphics();
		VID_SetMode(mode);
		SCR_Recalc();
	}

	// Adds an archive holding these lumps.
	void AddLumps(const std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> &lumps)
	{
		yrvo::fixtures::WadBuilder wad;
		for (const auto &[name, bytes] : lumps)
			wad.Lump(name, bytes);
		ASSERT_NE(AddArchive("lumps" + std::to_string(++archives_) + ".wad", wad.Build()), INT16_MAX);
	}

	// Start-up reads the configuration (from an empty home folder); palette
	// settings take effect from then on.
	void ReadConfiguration()
	{
		std::snprintf(yrvohome, sizeof yrvohome, "%s", scratch_.path().c_str());
		M_SetDefaultConfigFile();
		yrvo::test::Captured([] { M_FirstLoadConfig(); });
	}

private:
	std::unique_ptr<ScopedArgs> args_;
	int archives_ = 0;
};

// A picture of that size and offsets, for the drawer (it reads no pixels).
inline patch_t Picture(int16_t width, int16_t height, int16_t left = 0, int16_t top = 0)
{
	patch_t picture = {};
	picture.width = width;
	picture.height = height;
	picture.leftoffset = left;
	picture.topoffset = top;
	return picture;
}
