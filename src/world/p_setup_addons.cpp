// Files added while the game runs: the partial add that registers one file,
// the staged set-up of what depends on every file, and the map-data scan that
// connects the map headers with their lumps.
#include "info/info_cups.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "audio/s_sound.h"
#include "resources/sounds.h"
#include "console/console.h"
#include "core/z_zone.h"
#include "core/m_misc.h"
#include "game/d_main.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "hud/hu_stuff.h"
#include "hud/st_stuff.h"
#include "kart/k_brightmap.h"
#include "net/d_netxcmd.h"
#include "render/r_things.h"
#include "resources/dehacked.h"
#include "resources/r_patch.h"
#include "resources/r_skins.h"
#include "resources/r_spriteinfo.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"
#include "audio/i_sound.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"
#include "world/p_specials.h"

// Registers archives while the game runs and rebuilds, in stages, what depends on them.
// P_PartialAddWadFile loads one file, frees cached sounds and patches it may replace, registers
// its contents and sets the stage to 0. P_MultiSetupWadFiles then runs RunSetupStage once or until
// it is done, and EndSetup clears the batch. The last stage calls P_InitMapData, which connects
// map headers with their lumps, pictures, cups and staff ghosts. The stage, the gameplay flag and
// the batch's first file number are the shared state.
int8_t partadd_stage = -1;
addon_hooks_t addon_hooks;
addon_legacy_hooks_t addon_legacy_hooks = {
	.add_sprite_model = [](std::size_t) {},
	.add_player_model = [](int32_t) {},
	.reload_models = [] {},
	.clear_textures = [] {},
};
bool partadd_important = false;
int32_t wadnamemap = 0;

void P_ResetAddonStage()
{
	partadd_stage = -1;
	partadd_important = false;
	wadnamemap = 0;
}

namespace
{

// Frees the first sound slot named like the lump without its two-letter
// prefix, so that its next use loads the new data; false when none matched.
bool ReplaceSound(const char *lumpname)
{
	// The search starts at slot 1, so slot 0 is never freed. Without its prefix an eight-character
	// lump name leaves six characters to compare: DSPOP matches a sound named pop.
	for (int32_t i = 1; i < NUMSFX; i++)
	{
		if (S_sfx[i].name && strncasecmp(S_sfx[i].name, lumpname + 2, 6) == 0)
		{
			I_FreeSfx(i);
			CONS_Debug(DBG_SETUP, "Sound %.8s replaced\n", lumpname);
			return true;
		}
	}
	return false;
}

bool StartsWithNoCase(const std::string &text, const char *prefix)
{
	const std::size_t length = std::strlen(prefix);
	return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

// The lumps of a PK3's folder follow the folder's own entry while their paths
// stay inside it. Calls each(lump) for them; returns the index after them.
template <typename Each>
uint16_t WalkFolder(const resourcefile_t *file, uint16_t entry, const char *folder, Each each)
{
	// Starting past the folder's own entry makes the result at least entry + 1, so the caller's
	// loop moves on. With the folder at 10 and two lumps inside it, each runs for 11 and 12 and
	// the result is 13.
	uint16_t i = static_cast<uint16_t>(entry + 1);
	for (; i < file->numlumps && StartsWithNoCase(file->lumps[i].fullname, folder); i++)
		each(file->lumps[i].name);
	return i;
}

// A recognised folder is walked as a whole and the scan resumes after it. In Sounds/ the
// two-letter prefix is dropped unchecked, while the WAD variant asks for DS. Music/ lumps are just
// logged and Textures/ is just stepped over.
void ReplaceSoundsAndMusicPK3(const resourcefile_t *file)
{
	for (uint16_t i = 0; i < file->numlumps;)
	{
		const std::string &path = file->lumps[i].fullname;
		if (strcasecmp(path.c_str(), "Sounds/") == 0)
			i = WalkFolder(file, i, "Sounds/", [](const char *name) { ReplaceSound(name); });
		else if (strcasecmp(path.c_str(), "Music/") == 0)
			i = WalkFolder(file, i, "Music/", [](const char *name) {
				if (!strncasecmp(name, "D_", 2) || !strncasecmp(name, "O_", 2))
					CONS_Debug(DBG_SETUP, "Music %.8s replaced\n", name);
			});
		else if (strcasecmp(path.c_str(), "Textures/") == 0)
			i = WalkFolder(file, i, "Textures/", [](const char *) {});
		else
			i++;
	}
}

// Name prefixes decide here instead of folders. The sound count rises only when ReplaceSound found
// a slot, so a DS lump with an unknown name is not counted.
void ReplaceSoundsAndMusicWad(const resourcefile_t *file)
{
	int32_t sounds = 0, midi = 0, digital = 0;
	for (const lumpentry_t &lump : file->lumps)
	{
		if (!strncasecmp(lump.name, "O_", 2))
		{
			CONS_Debug(DBG_SETUP, "Music %.8s replaced\n", lump.name);
			digital++;
		}
		else if (!strncasecmp(lump.name, "D_", 2))
		{
			CONS_Debug(DBG_SETUP, "Music %.8s ignored\n", lump.name);
			midi++;
		}
		else if (!strncasecmp(lump.name, "DS", 2) && ReplaceSound(lump.name))
			sounds++;
	}
	if (devparm)
		return;
	if (sounds)
		CONS_Printf("%s sounds replaced\n", sizeu1(static_cast<std::size_t>(sounds)));
	if (midi)
		CONS_Printf("%s midi musics ignored\n", sizeu1(static_cast<std::size_t>(midi)));
	if (digital)
		CONS_Printf("%s digital musics replaced\n", sizeu1(static_cast<std::size_t>(digital)));
}

// The frames each sprite has before an archive's sprites are added.
std::vector<std::pair<const void *, uint64_t>> SpriteFrames()
{
	std::vector<std::pair<const void *, uint64_t>> frames(numsprites);
	for (std::size_t i = 0; i < numsprites; i++)
		frames[i] = {sprites[i].framelist, sprites[i].numframes};
	return frames;
}

// The legacy renderer looks up the model list for each sprite the archive gave frames.
void AddSpriteDefs(uint16_t wadnum)
{
	if (rendermode != render_opengl)
	{
		R_AddSpriteDefs(wadnum);
		return;
	}
	// The frame tables are compared before and after the add to find the sprites it touched.
	// Comparing the list pointer as well can reveal frames that were replaced without a change in
	// their number.
	const auto before = SpriteFrames();
	R_AddSpriteDefs(wadnum);
	for (std::size_t i = 0; i < std::min(before.size(), numsprites); i++)
		if (before[i] != std::make_pair(static_cast<const void *>(sprites[i].framelist), sprites[i].numframes))
			addon_legacy_hooks.add_sprite_model(i);
}

void RegisterFileContents(uint16_t wadnum)
{
	AddSpriteDefs(wadnum);
	R_LoadTexturesPwad(wadnum);
	K_InitBrightmapsPwad(wadnum);
	// Taken before R_AddSkins, so that the file's own skins are those from the old count up to the
	// new one: with 5 before and 7 after, skins 5 and 6 get a model.
	const int32_t oldskins = numskins;
	R_AddSkins(wadnum, false);
	if (rendermode == render_opengl)
		for (int32_t skin = oldskins; skin < numskins; skin++)
			addon_legacy_hooks.add_player_model(skin);
	R_PatchSkins(wadnum, false);
	S_LoadMusicDefs(wadnum);
	R_LoadSpriteInfoLumps(wadnum, wadfiles[wadnum]->numlumps);
}

// Runs the stage due; true when the set-up is complete.
bool RunSetupStage()
{
	// Stages 0 and 1 store the next stage before returning false, so the set-up can be resumed by
	// a later call.
	switch (partadd_stage)
	{
	case 0:
		HU_LoadGraphics();
		ST_LoadGraphics();
		ST_ReloadSkinFaceGraphics();
		if (!partadd_important)
			return true;
		partadd_stage = 1;
		return false;
	case 1:
		if (cursaveslot >= 0)
			cursaveslot = 0;
		P_InitPicAnims();
		if (gamestate == GS_LEVEL)
			ST_Start();
		if (rendermode == render_opengl)
			addon_legacy_hooks.reload_models();
		partadd_stage = 2;
		return false;
	default:
	{
		// The stage is still 2 during this call, which is how P_InitMapData knows that files are
		// being added.
		const uint8_t result = P_InitMapData();
		if (result == 0)
			CONS_Printf("No maps added\n");
		else if ((result & MAPDATA_CURRENTMAP) && gamestate == GS_LEVEL && (netgame || multiplayer))
		{
			CONS_Printf("Current map %d replaced by added file, ending the level to ensure consistency.\n", gamemap);
			// Every machine prints the message, but the exit command is sent by the server alone.
			if (server)
				SendNetXCmdForPlayer(0, XD_EXITLEVEL, nullptr, 0);
		}
		return true;
	}
	}
}

// With the stage back at -1, P_MultiSetupWadFiles is fatal until another file is added. Clearing
// the gameplay flag keeps it from carrying over into the next batch.
void EndSetup()
{
	partadd_stage = -1;
	audio_hooks.populate_sound_test();
	partadd_important = false;
	partadd_earliestfile = UINT16_MAX;
}

} // namespace

bool P_PartialAddWadFile(const char *name)
{
	// MAX_LUMPS_PER_FILE is the failure result. Leaving here keeps the stage, gameplay flag and
	// first file number, so a batch already pending survives a file that fails.
	if (W_InitFile(name, false, false) == MAX_LUMPS_PER_FILE)
	{
		refreshdirmenu |= REFRESHDIR_NOTLOADED;
		return false;
	}
	const uint16_t wadnum = static_cast<uint16_t>(numwadfiles - 1);
	const resourcefile_t *file = wadfiles[wadnum];
	// The flag is raised but not lowered here: one gameplay file marks the whole batch, whatever
	// follows it.
	if (file->gameplay)
		partadd_important = true;
	// Tested before the stage becomes 0, because a stage of 0 means this file joins a waiting
	// batch whose first number must stay. Files 8 and 9 added in a row leave it at 8.
	if (partadd_stage != 0)
		partadd_earliestfile = wadnum;
	partadd_stage = 0;

	if (file->numlumps)
	{
		if (file->type == RET_PK3)
			ReplaceSoundsAndMusicPK3(file);
		else
			ReplaceSoundsAndMusicWad(file);
	}
	if (rendermode == render_opengl)
		addon_legacy_hooks.clear_textures();
	if (script_hud_hooks.clear_lists)
		script_hud_hooks.clear_lists();
	// Cached sprite and rotated patches may come from lumps the new file overrides, so they go
	// before its contents are registered.
	Patch_FreeTags(ZT_SPRITE, ZT_SPRITE);
	Patch_FreeTags(ZT_PATCH_ROTATED, ZT_PATCH_ROTATED);
	RegisterFileContents(wadnum);
	if (addon_hooks.file_added)
		addon_hooks.file_added(wadnum);
	refreshdirmenu &= static_cast<uint8_t>(~REFRESHDIR_GAMEDATA);
	return true;
}

int8_t P_PartialAddGetStage()
{
	return partadd_stage;
}

bool P_MultiSetupWadFiles(bool fullsetup)
{
	if (partadd_stage < 0)
		I_Error("P_MultiSetupWadFiles: Post-load addon setup attempted without loading any addons");
	// A full set-up passes here up to three times, for stages 0, 1 and 2; otherwise one stage runs
	// per call.
	for (;;)
	{
		if (RunSetupStage())
		{
			EndSetup();
			return true;
		}
		if (!fullsetup)
			return false;
	}
}

bool P_AddWadFile(const char *name)
{
	const bool added = P_PartialAddWadFile(name);
	// Even after a failed add a batch from earlier partial adds may be pending. It is finished
	// here, while the result still reports this file alone.
	if (partadd_stage >= 0)
		P_MultiSetupWadFiles(true);
	return added;
}

bool P_RunVDL(const char *name)
{
	if (nongnu_strcasestr(name, ".vdl"))
		return P_AddWadFile(name);
	const lumpnum_t lump = W_CheckNumForName(name);
	if (lump == LUMPERROR)
		return false;
	CONS_Printf("Loading VDL lump: %s\n", name);
	DEH_LoadDehackedLump(static_cast<int32_t>(lump));
	return true;
}

// ------------------------------------------------------------------ the map-data scan

namespace
{

// The cup slots whose map is not resolved yet, by the hash of the name they
// hold: each header then meets only the slots that may name it.
class PendingCupSlots
{
public:
	// Slots without a name or already resolved are left out, so a later scan looks just for what
	// is still open.
	PendingCupSlots()
	{
		for (cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
			for (int32_t slot = 0; slot < CUPCACHE_MAX; slot++)
			{
				const char *name = SlotName(cup, slot);
				if (name && cup->cachedlevels[slot] == NEXTMAP_INVALID)
					slots_.emplace(P_MapNameHash(name), Slot{cup, slot});
			}
	}

	// Fills every open slot that names this map, so one map can serve several cups. Names are
	// compared too, because different names can share a hash. Filled entries stay in the table,
	// hence the second test of cachedlevels.
	void Resolve(int32_t index, mapheader_t *header)
	{
		const auto [first, last] = slots_.equal_range(header->namehash);
		for (auto it = first; it != last; ++it)
		{
			cupheader_t *cup = it->second.cup;
			const int32_t slot = it->second.slot;
			if (cup->cachedlevels[slot] != NEXTMAP_INVALID || strcasecmp(SlotName(cup, slot), header->lumpname))
				continue;
			// A header that already has a cup keeps it, even when further cups list the map.
			if (!header->cup)
				header->cup = cup;
			cup->cachedlevels[slot] = static_cast<uint16_t>(index);
		}
	}

private:
	struct Slot
	{
		cupheader_t *cup;
		int32_t slot;
	};

	// Maps a slot number onto the cup's separate name fields, with null for a slot beyond the
	// cup's counts: slot 6 is bonusgame[1] and needs numbonus to be at least 2.
	static const char *SlotName(const cupheader_t *cup, int32_t slot)
	{
		if (slot < 5)
			return slot < cup->numlevels ? cup->levellist[slot] : nullptr;
		if (slot < 7)
			return slot - 5 < cup->numbonus ? cup->bonusgame[slot - 5] : nullptr;
		return slot == 7 ? cup->specialstage : cup->altpodium;
	}

	std::unordered_multimap<uint32_t, Slot> slots_;
};

// Keeps the pointer array and its capacity, which AppendStaffGhost fills again.
void FreeStaffGhosts(mapheader_t *header)
{
	for (uint32_t i = 0; i < header->staffghostcount; i++)
		Z_Free(header->staffghosts[i]);
	header->staffghostcount = 0;
}

// Takes ownership of the brief: it is stored in the header or, with 255 already held, freed at
// once. The array is ZT_STATIC, so it outlives the level.
void AppendStaffGhost(mapheader_t *header, staffbrief_t *brief)
{
	if (header->staffghostcount >= UINT8_MAX)
	{
		Z_Free(brief);
		return;
	}
	if (header->staffghostcount >= header->staffghostcapacity)
	{
		header->staffghostcapacity += 4;
		header->staffghosts = static_cast<staffbrief_t **>(
			Z_Realloc(header->staffghosts, header->staffghostcapacity * sizeof(staffbrief_t *), ZT_STATIC, nullptr));
	}
	header->staffghosts[header->staffghostcount++] = brief;
}

void ReadStaffGhosts(mapheader_t *header)
{
	const std::string folder = std::string("staffghosts/") + header->lumpname + "/";
	for (uint16_t wad = 0; wad < numwadfiles; wad++)
	{
		if (wadfiles[wad]->type != RET_PK3)
			continue;
		const uint16_t start = W_CheckNumForFolderStartPK3(folder.c_str(), wad, 0);
		const uint16_t end = W_CheckNumForFolderEndPK3(folder.c_str(), wad, start);
		if (start >= wadfiles[wad]->numlumps)
			continue;
		for (uint16_t lump = start; lump < end; lump++)
		{
			if (W_IsLumpFolder(wad, lump))
				continue;
			const std::size_t size = W_LumpLengthPwad(wad, lump);
			// An empty lump still gets a one-byte block, so the parser is handed a real buffer
			// with size 0.
			void *data = Z_Malloc(size ? size : 1, ZT_STATIC, nullptr);
			W_ReadLumpPwad(wad, lump, data);
			if (staffbrief_t *brief = G_GetStaffGhostBrief(static_cast<const uint8_t *>(data), size))
			{
				brief->wad = wad;
				brief->lump = lump;
				AppendStaffGhost(header, brief);
			}
			Z_Free(data);
		}
		// The whole list is sorted again after each archive with ghosts; a stable sort leaves
		// equal times in the order they were found.
		std::stable_sort(header->staffghosts, header->staffghosts + header->staffghostcount,
			[](const staffbrief_t *a, const staffbrief_t *b) { return a->time < b->time; });
	}
}

// Single precision throughout, as the medal times were always computed; the
// results are held in 64 bits, since growing a long time leaves 32.
int64_t RoundUpToSecond(int64_t time)
{
	// Rounds up to a multiple of 35: 35 stays 35 and 36 becomes 70.
	return static_cast<int64_t>(std::ceil(static_cast<float>(time) / 35.0f) * 35.0f);
}

int64_t Grow(int64_t time)
{
	const float grown = static_cast<float>(time) * 1.1f;
	return static_cast<int64_t>(std::ceil(grown));
}

// A replay without a time has every bit of its slot set.
bool HasTime(const staffbrief_t *ghost)
{
	return ghost->time != 0 && ghost->time != UINT32_MAX;
}

void ReplacePictures(mapheader_t *header, vres_t *vres)
{
	if (header->picture)
		Patch_Free(header->picture);
	if (header->minimap)
		Patch_Free(header->minimap);
	header->picture = vres_GetPatch(vres_Find(vres, "PICTURE"), ZT_STATIC);
	header->minimap = vres_GetPatch(vres_Find(vres, "MINIMAP"), ZT_STATIC);
}

} // namespace

// A single ghost of 1000 gives 1000, 1120, 1260 and 1400. The second is the larger of 1015 (1000
// rounded up) and 1120 (1100 rounded up); 1120 grows to 1232 and rounds to 1260, which grows to
// 1386 and rounds to 1400.
void P_SetMedalTimes(mapheader_t *header)
{
	std::vector<int64_t> times;
	for (uint32_t i = 0; i < header->staffghostcount; i++)
		if (HasTime(header->staffghosts[i]))
			times.push_back(header->staffghosts[i]->time);
	uint32_t *medal = header->automedaltimes;
	if (times.empty())
	{
		for (uint32_t i = 0; i < 4; i++)
			medal[i] = i + 1;
		return;
	}
	std::sort(times.begin(), times.end());
	int64_t medals[4];
	medals[0] = times[0];
	// Uses the middle of the sorted times, the slower one for an even count: of four times, index
	// 2.
	medals[1] = std::max(RoundUpToSecond(times[times.size() / 2]), RoundUpToSecond(Grow(medals[0])));
	for (int32_t i = 1; i < 4; i++)
	{
		if (i > 1)
			medals[i] = RoundUpToSecond(Grow(medals[i - 1]));
		if (medals[i] <= medals[i - 1])
			medals[i] = medals[i - 1] + 1;
	}
	for (int32_t i = 0; i < 4; i++)
		medal[i] = static_cast<uint32_t>(std::min<int64_t>(medals[i], UINT32_MAX));
}

uint8_t P_InitMapData()
{
	const bool addingfiles = partadd_stage >= 0;
	uint8_t result = 0;
	PendingCupSlots cupslots;
	for (int32_t i = 0; i < nummapheaders; i++)
	{
		mapheader_t *header = mapheaderinfo[i];
		if (!header || !header->lumpname)
			continue;
		const lumpnum_t lump = W_CheckNumForMap(header->lumpname, header->maplump == -1);
		// A header without a lump is fatal only while basenummapheaders is 0; otherwise it is
		// passed over and a later scan can still match it.
		if (lump == LUMPERROR && header->maplump == -1)
		{
			if (basenummapheaders == 0)
				I_Error("P_InitMapData: Base map %s has a header but no level\n", header->lumpname);
			continue;
		}
		// Comes before the test for an unchanged lump, so cup slots also resolve for maps that
		// keep their lump.
		cupslots.Resolve(i, header);
		if (lump == LUMPERROR || static_cast<int32_t>(lump) == header->maplump)
			continue;

		result |= MAPDATA_CHANGED;
		if (addingfiles)
		{
			CONS_Printf("%s\n", header->lumpname);
			// A header that already had a lump is being replaced, which marks the game as
			// modified. For the current map it also makes stage 2 end a network level. The index
			// is zero-based, gamemap one-based.
			if (header->maplump != -1)
			{
				G_SetGameModified(false, true);
				if (i == gamemap - 1)
					result |= MAPDATA_CURRENTMAP;
			}
		}
		header->maplump = static_cast<int32_t>(lump);
		if (lump == wadnamelump)
			wadnamemap = i + 1;

		vres_t *vres = vres_GetMap(lump);
		ReplacePictures(header, vres);
		// The order is fixed: ReadStaffGhosts appends to the list, so it must be emptied first,
		// and the medal times are computed from the new list.
		FreeStaffGhosts(header);
		ReadStaffGhosts(header);
		P_SetMedalTimes(header);
		vres_Free(vres);
	}
	return result;
}
