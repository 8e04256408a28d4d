// Helpers for tests of the resource archives: archives written into a scratch
// folder and added at run time or at start-up, in the test world.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "core/calltrace.h"
#include "core/z_zone.h"
#include "fixtures/archive_builder.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "lua/lua_script.h"
#include "resources/dehacked.h"
#include "resources/w_wad.h"
#include "support/test_world.h"
#include "temp_dir.hpp"

namespace wadtest
{

using yrvo::fixtures::Bytes;
using yrvo::fixtures::Pk3Builder;
using yrvo::fixtures::ToBytes;
using yrvo::fixtures::WadBuilder;

class WadTest : public TestWorld
{
protected:
	// Adds a file while the game runs; the console output goes to *output.
	uint16_t Add(const std::string &name, const Bytes &bytes, std::string *output = nullptr)
	{
		return AddArchive(name, bytes, output);
	}

	// The newest file's number; the file must have been added.
	static uint16_t Newest() { return static_cast<uint16_t>(numwadfiles - 1); }
};

} // namespace wadtest
