// Helpers for tests of definition files: the tables they change put back as
// they were at start-up, and texts read with their console output captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "resources/cup_test_util.h"
#include "audio/sounds.h"
#include "console/console.h"
#include "core/z_zone.h"
#include "game/f_finale.h"
#include "game/d_main.h"
#include "game/f_wipe.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "hardware/hw_light.h"
#include "kart/k_follower.h"
#include "objects/info.h"
#include "playsim/p_mobj.h"
#include "render/r_draw.h"
#include "resources/deh_lua.h"
#include "resources/deh_tables.h"
#include "resources/deh_vdl.h"
#include "resources/dehacked.h"
#include "world/p_mapheader.h"

namespace vdl_test
{
struct pristine_tables
{
	char spr2names[NUMPLAYERSPRITES][5];
	int32_t spr2defaults[NUMPLAYERSPRITES];
	sfxinfo_t sounds[NUMSFX];
	precipprops_t weather[PRECIP_FIRSTFREESLOT];
};

inline const pristine_tables &Pristine()
{
	static const pristine_tables *const copy = [] {
		P_PatchInfoTables();
		P_BackupTables();
		S_InitRuntimeSounds();
		auto *tables = new pristine_tables;
		std::memcpy(tables->spr2names, spr2names, sizeof spr2names);
		std::memcpy(tables->spr2defaults, spr2defaults, sizeof spr2defaults);
		std::memcpy(tables->sounds, S_sfx, sizeof S_sfx);
		std::memcpy(tables->weather, precipprops, sizeof tables->weather);
		return tables;
	}();
	return *copy;
}

inline void ResetCups()
{
	DropCupHeaders();
	basenumkartcupheaders = 0;
	unloadedcupheaders = nullptr;
}

// No map headers, and none the progress file remembers.
inline void ResetMapHeaders()
{
	clear_levels();
	while (unloaded_mapheader_t *unloaded = unloadedmapheaders)
	{
		unloadedmapheaders = unloaded->next;
		Z_Free(unloaded->lumpname);
		Z_Free(unloaded);
	}
	if (mapheaderinfo)
		Z_Free(mapheaderinfo);
	mapheaderinfo = nullptr;
	mapallocsize = 0;
	basenummapheaders = 0;
}

// Only the five built-in gametypes.
inline void ResetGametypes()
{
	for (int16_t i = 5; i < numgametypes; i++)
	{
		Z_Free(const_cast<char *>(gametypes[i]->name));
		Z_Free(const_cast<char *>(gametypes[i]->constant));
		Z_Free(gametypes[i]);
		gametypes[i] = nullptr;
	}
	numgametypes = 5;
}

// The progress file and title settings a main configuration changes.
inline void ResetMainConfig()
{
	std::snprintf(gamedatafilename, sizeof gamedatafilename, "queldata.dat");
	std::snprintf(timeattackfolder, sizeof timeattackfolder, "quelvarine");
	savemoddata = false;
	refreshdirmenu = 0;
	introtoplay = 0;
	gamestartchallenge = 600;
	ttmode = 1;
	ttname[0] = '\0';
	hidetitlepics = 0;
	invulntics = 700;
	Z_Free(titlemap);
	titlemap = nullptr;
}

// No cutscenes or prompts, the default wipes, and no unlockables, medals,
// condition sets or followers.
inline void ResetProgressTables()
{
	std::memcpy(wipedefs, wipedefaults, sizeof wipedefs);
	M_ClearUnlockables();
	M_ClearConditionSets();
	M_ClearEmblems();
	for (cutscene_t *&cutscene : cutscenes)
	{
		if (cutscene)
			for (scene_t &scene : cutscene->scenes)
				Z_Free(scene.text);
		Z_Free(cutscene);
		cutscene = nullptr;
	}
	for (textprompt_t *&prompt : textprompts)
	{
		if (prompt)
			for (textpage_t &page : prompt->page)
				Z_Free(page.text);
		Z_Free(prompt);
		prompt = nullptr;
	}
	std::memset(followers, 0, sizeof followers);
	std::memset(followercategories, 0, sizeof followercategories);
	numfollowers = numfollowercategories = 0;
}

// Every table and counter definition files change, as at start-up.
inline void ResetDefinitionState()
{
	const pristine_tables &pristine = Pristine();
	P_ResetData(RESET_SPRITES | RESET_STATES | RESET_MOBJINFO | RESET_SKINCOLORS);
	deh_loaded = false;
	DEH_ClearFreeslotsOnce();
	std::memset(freeslotusage, 0, sizeof freeslotusage);
	numskincolors = SKINCOLOR_FIRSTFREESLOT;
	free_spr2 = SPR2_FIRSTFREESLOT;
	std::memcpy(spr2names, pristine.spr2names, sizeof spr2names);
	std::memcpy(spr2defaults, pristine.spr2defaults, sizeof spr2defaults);
	std::memcpy(S_sfx, pristine.sounds, sizeof S_sfx);
	S_InitRuntimeSounds();
	for (int32_t i = 6; i < NUMTOLNAMES; i++)
		TYPEOFLEVEL[i] = {nullptr, 0};
	lastcustomtol = 0x200;
	std::memcpy(precipprops, pristine.weather, sizeof pristine.weather);
	for (int32_t i = PRECIP_FIRSTFREESLOT; i < MAXPRECIP; i++)
		precipprops[i] = {nullptr, 0, 0};
	precip_freeslot = PRECIP_FIRSTFREESLOT;
	ResetMapHeaders();
	ResetCups();
	ResetGametypes();
	ResetMainConfig();
	gamedataadded = false;
	std::memset(skincolor_modified, 0, sizeof skincolor_modified);
	std::memset(lspr, 0, sizeof lspr);
	ResetProgressTables();
	modifiedgame = false;
	devparm = false;
	dbg_line = -1;
	deh_num_warning = 0;
}

// A definition text read as a lump of an add-on (or a base file); returns what it printed.
inline std::string Load(const std::string &text, bool mainfile = false, uint16_t wad = 1)
{
	testing::internal::CaptureStderr();
	DEH_LoadDehackedText(text.data(), text.size(), wad, mainfile);
	return testing::internal::GetCapturedStderr();
}

// Runs a few calls with their console output captured; returns the output.
template <typename F>
std::string Captured(F &&calls)
{
	testing::internal::CaptureStderr();
	calls();
	return testing::internal::GetCapturedStderr();
}
} // namespace vdl_test

class VdlTest : public testing::Test
{
protected:
	void SetUp() override { vdl_test::ResetDefinitionState(); }
	void TearDown() override { vdl_test::ResetDefinitionState(); }
};
