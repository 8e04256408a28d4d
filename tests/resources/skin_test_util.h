// Helpers for the skin tests: archives holding S_SKIN, P_SKIN and SPRTINFO
// lumps with sprite lumps, loaded as base files or add-ons.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/sounds.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/g_gamedata.h"
#include "game/m_cond.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "race/k_grandprix.h"
#include "resources/r_skins.h"
#include "resources/r_spriteinfo.h"
#include "wad_test_util.h"

namespace skintest
{

using wadtest::Bytes;
using wadtest::Pk3Builder;
using wadtest::WadBuilder;

// A sprite lump: only its name and a size above 8 bytes matter to the loader.
inline Bytes Sprite()
{
	return Bytes(16, 1);
}

// An S_SKIN lump followed by one STIN frame (and the extra sets named).
inline WadBuilder &AddSkin(WadBuilder &wad, const std::string &text,
	const std::vector<std::string> &sprites = {"STINA0"})
{
	wad.Lump("S_SKIN", text);
	for (const std::string &sprite : sprites)
		wad.Lump(sprite, Sprite());
	return wad;
}

class SkinTest : public wadtest::WadTest
{
protected:
	void SetUp() override
	{
		WadTest::SetUp();
		cv_forceskin.value = -1; // no character forced
	}

	// Adds the archive while the game runs and loads its skins and sprite
	// information as the add-on set-up does; returns the console output.
	std::string AddSkins(const std::string &name, const Bytes &bytes)
	{
		std::string output;
		const uint16_t lumps = Add(name, bytes, &output);
		EXPECT_NE(lumps, INT16_MAX);
		testing::internal::CaptureStderr();
		R_AddSkins(Newest(), false);
		R_PatchSkins(Newest(), false);
		R_LoadSpriteInfoLumps(Newest(), wadfiles[Newest()]->numlumps);
		return output + testing::internal::GetCapturedStderr();
	}

	// Loads the archive as a base file, then every file's skins quietly.
	void LoadBase(const std::string &name, const Bytes &bytes)
	{
		const std::string path = Write(name, bytes);
		testing::internal::CaptureStderr();
		W_InitFile(path.c_str(), true, true);
		testing::internal::GetCapturedStderr();
		R_InitSkins();
	}

	static int32_t Skin(const char *name) { return R_SkinAvailableEx(name, false); }
};

} // namespace skintest
