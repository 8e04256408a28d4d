// Helpers for tests of the resource archives: archives written into a scratch
// folder, added at run time or at start-up, and the registry emptied after
// each test.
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
#include "temp_dir.hpp"

namespace wadtest
{

using yrvo::fixtures::Bytes;
using yrvo::fixtures::Pk3Builder;
using yrvo::fixtures::WadBuilder;
using yrvo::fixtures::ToBytes;

class WadTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ResetState();
		CallTrace_Start();
	}
	void TearDown() override
	{
		CallTrace_Stop();
		W_Shutdown();
		ResetState();
	}

	static void ResetState()
	{
		refreshdirmenu = 0;
		modifiedgame = false;
		gamedata = nullptr;
		partadd_earliestfile = UINT16_MAX;
		freeslotusage[0][0] = freeslotusage[0][1] = 0;
		freeslotusage[1][0] = freeslotusage[1][1] = 0;
	}

	// Writes the bytes as a file of that name in the scratch folder.
	std::string Write(const std::string &name, const Bytes &bytes)
	{
		const std::string path = dir_.file(name);
		yrvo::fixtures::WriteBytes(path, bytes);
		return path;
	}

	// Adds a file while the game runs; the console output goes to *output.
	uint16_t Add(const std::string &name, const Bytes &bytes, std::string *output = nullptr)
	{
		const std::string path = Write(name, bytes);
		testing::internal::CaptureStderr();
		const uint16_t result = W_InitFile(path.c_str(), false, false);
		const std::string text = testing::internal::GetCapturedStderr();
		if (output)
			*output = text;
		return result;
	}

	// The newest file's number; the file must have been added.
	static uint16_t Newest() { return static_cast<uint16_t>(numwadfiles - 1); }

	TempDir dir_;
};

} // namespace wadtest
