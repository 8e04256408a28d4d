// Helpers for tests of definition files: texts read with their console output
// captured, in the test world.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "resources/sounds.h"
#include "console/console.h"
#include "core/z_zone.h"
#include "game/f_finale.h"
#include "game/d_main.h"
#include "game/f_wipe.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "hardware/hw_light.h"
#include "kart/k_follower.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "render/r_draw.h"
#include "resources/deh_lua.h"
#include "resources/deh_tables.h"
#include "resources/deh_vdl.h"
#include "resources/dehacked.h"
#include "support/engine_states.h"
#include "support/test_world.h"
#include "resources/p_mapheader.h"

namespace vdl_test
{
// A definition text read as a lump of an add-on (or a base file); returns what it printed.
inline std::string Load(const std::string &text, bool mainfile = false, uint16_t wad = 1)
{
	testing::internal::CaptureStderr();
	DEH_LoadDehackedText(text.data(), text.size(), wad, mainfile);
	return testing::internal::GetCapturedStderr();
}

using yrvo::test::Captured;
} // namespace vdl_test

// Start-up's base archives counted, so that an add-on's block can mark the game modified.
class VdlTest : public TestWorld
{
protected:
	VdlTest() { yrvo::test::CountBaseArchives(1); }
};
