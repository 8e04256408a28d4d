// What finishes or decorates a level start: the post-load step on the
// level's first tic, the sky, the level's tune and the time-attack ghosts.
#include "world/p_setup.h"
#include "world/p_specials.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

#include "acs/acs_interface.h"
#include "audio/music.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/host_hooks.h"
#include "core/m_misc.h"
#include "core/z_zone.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/m_cheat.h"
#include "game/m_cond.h"
#include "kart/k_zuda.h"
#include "lua/lua_script.h"
#include "math/m_random.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "race/k_grandprix.h"
#include "render/r_sky.h"
#include "resources/r_skins.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"

// Carries out the last steps of a level start and sets up what is seen and heard with it.
// P_PostLoadLevel spawns the players between P_MapStart and P_MapEnd and then runs the start
// scripts. The tune takes two steps that share mapmusrng: P_ResetLevelMusic chooses the index,
// then P_LoadLevelMusic looks up its name and maps it to a music channel. Ghosts come from files
// under the home folder or from staff lumps, and both go to G_AddGhost in level-tagged blocks.
// gamemap, encoremode and modeattacking steer most of these choices.
uint8_t mapmusrng = 0;

void P_PostLoadLevel()
{
	P_MapStart();
	if (G_GametypeHasSpectators())
		K_CheckSpectateStatus(false);
	K_LevelStartBots();
	K_TimerInit();
	OP_ResetObjectplace();
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!playeringame[slot])
			continue;
		players[slot].mo = nullptr;
		G_SpawnPlayer(slot);
		players[slot].xtralife = 0;
	}
	// Waits until every player in the game is spawned, since positions compare the players with
	// one another.
	K_UpdateAllPlayerPositions();
	if (demo.recording)
		G_BeginRecording();
	nextmapoverride = 0;
	skipstats = 0;
	P_RunCachedActions();
	G_HandleSaveLevel(false);
	ACS_RunLevelStartScripts();
	LUA_HookInt(gamemap, "MapLoad");
	// Runs after the level's own start scripts, and spectators are left out.
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (playeringame[slot] && !players[slot].spectator)
			ACS_RunPlayerEnterScript(slot);
	P_MapEnd();
	// Cleared last, so all the steps above still run with the level marked as loading.
	levelloading = false;
}

// A null or empty name keeps the current sky. With global set, the name is also stored as the
// level's global sky.
void P_SetupLevelSky(const char *name, bool global)
{
	if (!name || !name[0])
		return;
	// Nine zeroed bytes with at most eight copied keep the name terminated: a ten-letter name is
	// cut to its first eight.
	char sky[9] = {};
	std::strncpy(sky, name, 8);
	skytexture = R_TextureNumForName(sky);
	std::memcpy(levelskytexture, sky, sizeof sky);
	if (global)
		std::memcpy(globallevelskytexture, sky, sizeof sky);
	if (!host_hooks.dedicated())
		R_SetupSkyDraw(skytexture);
}

// ------------------------------------------------------------------ the level's tune

namespace
{

// Maps are numbered from 1, the header table from 0.
const mapheader_t *Header()
{
	return mapheaderinfo[gamemap - 1];
}

// Tune 0 has no lock entry, so tune must be at least 1 and its lock sits at tune - 1. A lock at or
// above MAXUNLOCKABLES means the tune is free; the check takes ids from 1, hence lock + 1.
bool TuneUnlocked(const mapheader_t *header, int32_t tune)
{
	const uint16_t lock = header->musiclockcache[tune - 1];
	return lock >= MAXUNLOCKABLES || M_CheckNetUnlockByID(lock + 1);
}

} // namespace

void P_ResetLevelMusic()
{
	const mapheader_t *header = Header();
	const uint8_t count = encoremode && header->encoremusname_size ? header->encoremusname_size : header->musname_size;
	// Drawn before any early return, so each call advances PR_MUSICSELECT by the same one step,
	// whichever path follows and also during demo playback.
	const uint32_t random = P_Random(PR_MUSICSELECT);
	// Playback keeps the index already in mapmusrng and only resets it when this map has too few
	// tunes.
	if (demo.playback)
	{
		if (mapmusrng >= count)
			mapmusrng = 0;
		return;
	}
	if (count < 2)
	{
		mapmusrng = 0;
		return;
	}
	// Tune 0 is playable without a check, so the list is never empty and the modulo below never
	// divides by zero.
	std::vector<uint8_t> playable = {0};
	for (int32_t tune = 1; tune < count && tune < MAXMUSNAMES; tune++)
		if (TuneUnlocked(header, tune))
			playable.push_back(static_cast<uint8_t>(tune));
	if (playable.size() == 1)
	{
		mapmusrng = 0;
		return;
	}
	uint32_t index;
	// Restarting a map outside the attack modes, or entering one freshly in them, moves on to the
	// next entry. A restart in an attack mode keeps the index, and any other start uses the random
	// draw.
	if ((g_reloadingMap && !modeattacking) || (!g_reloadingMap && modeattacking))
		index = mapmusrng + 1u;
	else if (g_reloadingMap)
		index = mapmusrng;
	else
		index = random;
	// The modulo wraps past the end: with tunes 0, 1 and 2 playable and mapmusrng at 2, the next
	// index is 3, which gives tune 0 again.
	mapmusrng = playable[index % playable.size()];
}

bool P_UseContinuousLevelMusic()
{
	if (gametyperules & GTR_BOSS)
		return false;
	if (modeattacking)
		return cv_continuousmusic.value != 0;
	return (gametyperules & GTR_NOPOSITION) != 0;
}

void P_LoadLevelMusic()
{
	const mapheader_t *header = Header();
	const char *tune;
	// An index outside the encore list falls back to the normal list, and one outside that to the
	// first tune.
	if (encoremode && header->encoremusname_size && mapmusrng < header->encoremusname_size)
		tune = header->encoremusname[mapmusrng];
	else if (mapmusrng < header->musname_size)
		tune = header->musname[mapmusrng];
	else
		tune = header->musname[0];

	if (P_UseContinuousLevelMusic())
	{
		// Must come before Music_StopAll: when the same song is already mapped, the exemption lets
		// it play on across the restart.
		if (!strcasecmp(Music_Song("level_nosync"), tune))
			Music_BatchExempt("level_nosync");
		Music_StopAll();
		// A song that is still playing and already the right one is not mapped again, which would
		// start it over.
		if (!Music_Playing("level_nosync") || strcasecmp(Music_Song("level_nosync"), tune))
			Music_Remap("level_nosync", tune);
	}
	else
	{
		Music_StopAll();
		Music_Remap("level", tune);
		// The tune counts from 17 tics after starttime. At 35 tics a second, being 70 tics past
		// that point seeks to 70 * 1000 / 35 = 2000 ms; 1000ull widens the product so it cannot
		// overflow.
		const uint32_t start = starttime + 17;
		Music_Seek("level", leveltime < start ? 0 : static_cast<uint32_t>((leveltime - start) * 1000ull / 35));
	}
	Music_ResetLevelVolume();
}

// ------------------------------------------------------------------ time-attack ghosts

namespace
{

// Reads a whole file into a level-tagged block and plays it as a ghost;
// a file that does not exist is passed over.
void AddGhostFile(const std::string &path)
{
	if (!FIL_FileExists(path.c_str()))
		return;
	std::FILE *file = std::fopen(path.c_str(), "rb");
	std::vector<uint8_t> data;
	if (file)
	{
		uint8_t chunk[4096];
		std::size_t got;
		while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
			data.insert(data.end(), chunk, chunk + got);
		const bool failed = std::ferror(file);
		std::fclose(file);
		// Joins a failed read to the failed open below, so both give one error and no partial
		// ghost is added.
		if (failed)
			file = nullptr;
	}
	if (!file)
	{
		CONS_Alert(ALERT_ERROR, "Failed to read file '%s'.\n", path.c_str());
		return;
	}
	// An empty file still gets a block of one byte. The block belongs to the level and goes when
	// P_UnloadLevel frees its tags.
	void *buffer = Z_Malloc(data.size() ? data.size() : 1, ZT_LEVEL, nullptr);
	std::memcpy(buffer, data.data(), data.size());
	G_AddGhost(buffer, data.size(), path.c_str());
}

// A nonzero modebit must be set in modeattacking for the kind to load.
struct GhostKind
{
	const consvar_t *setting;
	const char *suffix;
	uint8_t modebit; // 0: always
};

void AddSkinGhosts(const std::string &folder, const char *skin, const char *prefix, int32_t wanted)
{
	static const GhostKind kinds[] = {
		{&cv_ghost_besttime, "time-best", 1},
		{&cv_ghost_bestlap, "lap-best", 2},
		{&cv_ghost_last, "last", 0},
	};
	if (!M_IsPlainFileName(skin))
	{
		CONS_Alert(ALERT_ERROR, "Skin name \"%s\" can't be part of a ghost path; its ghosts are not loaded.\n", skin);
		return;
	}
	for (const GhostKind &kind : kinds)
	{
		// P_LoadRecordGhosts calls with wanted 2 for every skin and 1 for the chosen one. A
		// setting matches only one of them, so no ghost is loaded twice.
		if (kind.setting->value != wanted || (kind.modebit && !(modeattacking & kind.modebit)))
			continue;
		AddGhostFile(folder + "-" + skin + "-" + prefix + kind.suffix + ".lmp");
	}
}

void AddStaffGhosts(const mapheader_t *header)
{
	for (int32_t i = header->staffghostcount; i-- > 0;)
	{
		const staffbrief_t *brief = header->staffghosts[i];
		const std::size_t size = W_LumpLengthPwad(brief->wad, brief->lump);
		const char *name = W_CheckLongNameForNumPwad(brief->wad, brief->lump);
		// An empty lump is reported and skipped; the other staff ghosts still load.
		if (size == 0)
		{
			if (name)
				CONS_Alert(ALERT_ERROR, "Failed to read staff ghost lump '%s'.\n", name);
			else
				CONS_Alert(ALERT_ERROR, "Failed to read staff ghost lump for map '%s'.\n", header->lumpname);
			continue;
		}
		void *buffer = Z_Malloc(size, ZT_LEVEL, nullptr);
		W_ReadLumpPwad(brief->wad, brief->lump, buffer);
		G_AddGhost(buffer, size, name ? name : header->lumpname);
	}
}

} // namespace

void P_LoadRecordGhosts()
{
	const char *mapname = G_BuildMapName(gamemap);
	if (!mapname || !M_IsPlainFileName(mapname))
	{
		CONS_Alert(ALERT_ERROR, "Map name \"%s\" can't be part of a ghost path; no ghosts are loaded.\n",
			mapname ? mapname : "");
		return;
	}
	// Not a directory but the start of a file name: the callers append a dash, the skin or prefix,
	// and the ending.
	const std::string folder = std::string(host_hooks.home()) + "/media/replay/quelvarine/" + mapname;
	const char *prefix = encoremode ? "spb-" : "";

	for (int32_t skin = 0; skin < numskins; skin++)
		AddSkinGhosts(folder, R_SkinName(skin), prefix, 2);
	int32_t chosen = R_SkinAvailable(cv_skin[0].string ? cv_skin[0].string : "");
	// An unknown or unusable skin falls back to skin 0.
	if (chosen < 0 || !R_SkinUsable(-1, chosen, false))
		chosen = 0;
	if (numskins > 0)
		AddSkinGhosts(folder, R_SkinName(chosen), prefix, 1);

	if (cv_ghost_guest.value)
		AddGhostFile(folder + "-" + prefix + "guest.lmp");
	// The prefix is empty only outside encore mode, so staff ghosts are left out of encore.
	if (cv_ghost_staff.value && !prefix[0])
		AddStaffGhosts(Header());
}
