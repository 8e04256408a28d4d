// Replay playback: opening and checking a replay, setting the round up from
// its header, and feeding its tic records into the level ticker.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>
#include <iterator>
#include <string>

#include "console/command.h"
#include "console/con_display.h"
#include "console/console.h"
#include "console/cv_netvars.h"
#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "core/m_misc.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "game/g_build_ticcmd.h"
#include "game/g_demo.h"
#include "game/g_demo_reader.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/g_party.h"
#include "game/g_records.h"
#include "game/m_cond.h"
#include "info/info_colors.h"
#include "info/info_gametypes.h"
#include "kart/k_follower.h"
#include "kart/k_zuda.h"
#include "lua/lua_script.h"
#include "math/m_random.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "net/d_netfil.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "game/f_finale.h"
#include "render/r_draw.h"
#include "render/r_main.h"
#include "resources/r_skins.h"
#include "playsim/r_skins_apply.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"

// Cleared at the first mismatch and not set again by the tic readers; while it is false, desync
// warnings are held back but corrections still happen.
bool demosynced = true;
// 0xFFFFFFFF means that the replay recorded no such time.
uint32_t hu_demotime = 0xFFFFFFFF, hu_demolap = 0xFFFFFFFF;

namespace
{

// What the ghost data of each player rebuilt so far, and the stats it carries.
struct ghostread_t
{
	// The recorded position and movement, which G_ReadGhostPosition updates from tic to tic. That
	// is why a rewind has to restore them along with the file position.
	ghostpos_t pos, mom;
	uint8_t skinid, kartspeed, kartweight;
	uint32_t charflags;
	int32_t itemtype, itemamount, health;
};

// The replay playing: its bytes (a zone block), where the next tic record
// starts, and what the readers carry from tic to tic.
struct playback_t
{
	uint8_t *data = nullptr;
	std::size_t size = 0;
	std::size_t pos = 0;
	// Also false until the header is read and the level started, which keeps the tic readers idle
	// during G_DoPlayDemoEx.
	bool haspos = false; // false once the data ended
	std::string name;    // for messages: the file name without folders, or the lump's
	bool fromlump = false;
	uint16_t flags = 0;
	demobuffersizes_t sizes{};
	// The last command read per player. A tic record stores just the fields that changed, so the
	// next command is built on this one.
	ticcmd_t oldcmd[MAXPLAYERS] = {};
	ghostread_t oldghost[MAXPLAYERS] = {};
	// Consecutive tics on which the player was away from the recorded place, counted up to 2.
	uint8_t misses[MAXPLAYERS] = {};
	bool ghostsynced = false; // oldghost taken from the objects
};
playback_t play;

void FreePlayback()
{
	// Owner of the replay bytes: whatever drops the replay goes through here. The reset also
	// empties the name and clears haspos, so messages that need the name must be built first.
	Z_Free(play.data);
	play = playback_t{};
}

bool HasGhostData()
{
	return (play.flags & DF_GHOST) != 0;
}

// A refusal: the error line, the message box, the buffer freed.
void Refuse(const std::string &text, bool box = true)
{
	gameaction = GA_NOTHING;
	CONS_Alert(ALERT_ERROR, "%s", text.c_str());
	FreePlayback();
	demo.playback = false;
	// The list came from calloc in G_LoadDemoSkins. The pointer and count are cleared with it, so
	// that a later free or CharacterNumber does not work on the old list.
	std::free(demo.skinlist);
	demo.skinlist = nullptr;
	demo.numskins = 0;
	// The title screen first: starting it closes the menus, the box among them.
	G_ReplayRefused();
	if (box)
		M_StartMessage("Demo Playback", text.c_str(), nullptr, MM_NOTHING, nullptr, "Return to Menu");
}

// The format must contain exactly one %s. Text beyond 1023 characters is cut.
std::string Format(const char *format, const std::string &name)
{
	char text[1024];
	std::snprintf(text, sizeof text, format, name.c_str());
	return text;
}

std::string BaseName(const char *path)
{
	// "replays/cup/run1" gives "run1"; a path without a slash is returned whole.
	const char *slash = std::strrchr(path, '/');
	return slash ? slash + 1 : path;
}

// Loads the replay into play.data; false (refused) when it could not be read.
bool LoadReplay(const char *name, lumpnum_t lumpnum)
{
	// A name with an extension is taken as a file and any other name as a lump. A lump number
	// given by the caller skips both lookups.
	if (lumpnum == LUMPERROR && name && FIL_CheckExtension(name))
	{
		play.name = BaseName(name);
		uint8_t *bytes = nullptr;
		const std::size_t size = FIL_ReadFile(name, &bytes);
		if (!bytes)
		{
			Refuse(Format("Failed to read file '%s'.\n", play.name));
			return false;
		}
		play.data = bytes;
		play.size = size;
		return true;
	}
	if (lumpnum == LUMPERROR && name)
		lumpnum = W_CheckNumForLongName(name);
	// Set before the lump is known to exist. It later mutes the version warning and starts the
	// replay with demosynced false, so lump replays give no desync warnings.
	play.fromlump = true;
	play.name = name ? name : "";
	if (lumpnum == LUMPERROR)
	{
		Refuse(Format("Failed to read lump '%s'.\n", play.name));
		return false;
	}
	if (!name)
	{
		// Lump names fill up to eight bytes without a terminator; the ninth byte stays zero and
		// ends the string.
		char lumpname[9] = {};
		std::memcpy(lumpname, W_CheckNameForNum(lumpnum), 8);
		play.name = lumpname;
	}
	play.size = W_LumpLength(lumpnum);
	// An empty lump still gets a one-byte block, so play.data is not null and the preamble reader
	// reports the replay as corrupt.
	play.data = static_cast<uint8_t *>(Z_Malloc(play.size ? play.size : 1, ZT_STATIC, nullptr));
	W_ReadLump(lumpnum, play.data);
	return true;
}

// Restarts the replay already loaded; false when there is none.
bool ReloadReplay()
{
	if (!play.data)
		return false;
	// Keeps the bytes, name and origin but drops everything carried between tics. FreePlayback
	// must not be used here, as it would free the block that is being kept.
	uint8_t *data = play.data;
	const std::size_t size = play.size;
	std::string name = play.name;
	const bool fromlump = play.fromlump;
	play = playback_t{};
	play.data = data;
	play.size = size;
	play.name = name;
	play.fromlump = fromlump;
	return true;
}

// Status 0 means no refusal and must not be passed in, as it would fall to the default text. Each
// text has one %s for Format to fill.
const char *AddonRefusal(uint8_t status)
{
	switch (status)
	{
	case 1:
		return "Required files for this demo are not loaded.\n\nUse\n\"playdemo %s -addfiles\"\nto load them and play "
			   "the demo.\n";
	case 2:
		return "Required files for this demo are loaded out of order.\n\nUse\n\"playdemo %s -force\"\nto play the "
			   "demo anyway.\n";
	case 3:
		return "Required files for this demo are not loaded, and some are out of order.\n\nUse\n\"playdemo %s "
			   "-addfiles\"\nto load needed files and play the demo.\n";
	case 4:
		return "Required files for this demo cannot be loaded.\n\nUse\n\"playdemo %s -force\"\nto play the demo "
			   "anyway.\n";
	case 5:
		return "You have additional files loaded beyond the demo's file list.\n\nUse\n\"playdemo %s -force\"\nto "
			   "play the demo anyway.\n";
	default: return "%s has a cut-short list of required files and cannot be played.\n";
	}
}

// The add-on list: skipped, loaded or checked; false when refused.
bool HandleAddons(DemoReader &r)
{
	// Attract replays and forced ones do not compare the list with the loaded files, but it still
	// has to be read past to reach the gametype and lap fields' successors in the header.
	if (demo.attract || demo.forceplay)
	{
		G_SkipDemoAddons(r);
		return true;
	}
	if (demo.addmissingfiles)
	{
		// No status comes back from this call. The caller's check of the reader and its lookups of
		// gametype and course catch what is still wrong.
		G_LoadDemoExtraFiles(r);
		return true;
	}
	const uint8_t status = G_CheckDemoExtraFiles(r, false);
	if (status == 0)
		return true;
	// With the console ready the error line is the whole message; the box is for when it is not.
	Refuse(Format(AddonRefusal(status), play.name), !consoleready);
	return false;
}

// The follower-colour choice whose text names the colour, any case; the current one when none.
uint16_t FollowerColorByName(const char *name, uint16_t current)
{
	for (int32_t i = 0; Followercolor_cons_t[i].name; i++)
		if (strcasecmp(Followercolor_cons_t[i].name, name) == 0)
			return static_cast<uint16_t>(Followercolor_cons_t[i].value);
	return current;
}

// The recorded power level, of the kind the recording kept.
void KeepPowerLevel(int32_t slot, uint16_t level)
{
	clientpowerlevels[slot][gametype == 1 ? 1 : 0] = level;
}

struct recordedplayer_t
{
	uint8_t slot;
	uint8_t availabilities[32];
	uint8_t lastfakeskin;
};

uint8_t CharacterNumber(uint8_t number)
{
	// Keeps recorded numbers inside demo.skinlist. With 5 entries, 4 stays 4 and 5 becomes 0.
	return number < demo.numskins ? number : 0;
}

// One player record of the header; false when the replay is refused.
bool ReadPlayerRecord(DemoReader &r, int32_t index, recordedplayer_t &out)
{
	const uint8_t slot = r.u8();
	const uint8_t flags = r.u8();
	if (!r.ok() || slot >= MAXPLAYERS)
	{
		Refuse(Format("%s is corrupt.\n", play.name));
		return false;
	}
	const bool spectator = flags & 0x01, bot = flags & 0x08;
	// A Record Attack replay holds one human player who races. These tests come before
	// G_AddPlayer, so a refused record does not add its player.
	if (modeattacking && (spectator || bot))
	{
		char text[512];
		std::snprintf(text, sizeof text, "%s is a Record Attack replay with %s, and is thus invalid.\n",
			play.name.c_str(), bot ? "bots" : "spectators");
		Refuse(text);
		return false;
	}
	if (modeattacking && index > 0)
	{
		Refuse(Format("%s is a Record Attack replay with multiple players, and is thus invalid.\n", play.name));
		return false;
	}
	// The view goes to the first record and moves on while the viewed player is a spectator, so it
	// settles on the first racing player if there is one. It relies on playeringame having been
	// cleared before the records are read.
	if (!playeringame[displayplayers[0]] || players[displayplayers[0]].spectator)
		serverplayer = consoleplayer = displayplayers[0] = slot;
	G_AddPlayer(slot, slot);
	player_t &player = players[slot];
	G_DemoWeaponPref(slot, flags);
	player.spectator = spectator;
	player.bot = bot;
	// The three bot bytes exist in the record only when the bot flag is set; reading them for a
	// human would shift all the fields that follow.
	if (bot)
	{
		player.botstate.difficulty = r.u8();
		player.botstate.diffincrease = r.u8();
		player.botstate.rival = r.u8() != 0;
	}
	K_UpdateShrinkCheat(slot);
	// The field's width depends on the replay format. If it were 32 bytes and the limit 21, 21
	// would be read and 11 skipped, which keeps the next field in place.
	r.fixedtext(player_names[slot], std::min<std::size_t>(play.sizes.player_name, MAXPLAYERNAME));
	if (play.sizes.player_name > MAXPLAYERNAME)
		r.skip(play.sizes.player_name - MAXPLAYERNAME);
	out.slot = slot;
	if (const uint8_t *availability = r.take(32))
		std::memcpy(out.availabilities, availability, 32);
	// Held as a number in the replay's own list. SetCharacter turns it into a loaded skin once the
	// level has been started.
	demo.currentskinid[slot] = CharacterNumber(r.u8());
	out.lastfakeskin = r.u8();
	char text[64] = {};
	r.fixedtext(text, play.sizes.color_name);
	// A colour name that is not known gives 0 and leaves the player's present dye alone.
	if (const uint16_t color = R_GetColorByName(text))
		player.dye = color;
	r.fixedtext(text, play.sizes.skin_name);
	K_SetFollowerByName(slot, text);
	r.fixedtext(text, play.sizes.color_name);
	player.followercolor = FollowerColorByName(text, player.followercolor);
	player.score = r.u32();
	KeepPowerLevel(slot, r.u16());
	player.followitem = static_cast<int32_t>(r.u32());
	player.lives = r.u8();
	player.totalring = r.u16();
	// One check for all the reads since the flags; until it passes, the values stored above may be
	// incomplete.
	if (!r.ok())
	{
		Refuse(Format("%s is corrupt.\n", play.name));
		return false;
	}
	return true;
}

// The one, two or more views of the replay's players.
void SetUpViews()
{
	splitscreen = 0;
	r_splitscreen = 0;
	if (demo.attract == DEMO_ATTRACT_TITLE)
	{
		int32_t recorded = 0;
		int32_t slots[MAXPLAYERS];
		for (int32_t i = 0; i < MAXPLAYERS; i++)
			if (playeringame[i])
				slots[recorded++] = i;
		// A draw of 0 becomes 255 through the byte cast and so asks for as many views as possible.
		// The next line limits it: with 3 players recorded, 255 gives 2 extra views, and a draw of
		// 2 gives 1.
		const uint8_t wanted = static_cast<uint8_t>(M_RandomKey(6) - 1);
		const int32_t extra = std::min<int32_t>(wanted, std::min(recorded, 4) - 1);
		for (int32_t view = 1; view <= extra; view++)
			G_ResetView(static_cast<uint8_t>(view), slots[M_RandomKey(recorded)], false);
		// With no players the limit is -1, which is raised to 0 here; the loop above then does not
		// run either.
		r_splitscreen = static_cast<uint8_t>(std::max(extra, 0));
	}
	R_ExecuteSetViewSize();
}

// Needs demo.skinlist to be loaded. It sets the live player and the ghost data to the same stats,
// because CompareWithLive would otherwise report a desync on a plain character change.
void SetCharacter(int32_t slot, uint8_t number)
{
	demo.currentskinid[slot] = CharacterNumber(number);
	const demoskin_t &entry = demo.skinlist[demo.currentskinid[slot]];
	// An entry without a matching skin is shown with skin 0 but keeps its recorded stats, so the
	// driving still follows the recording.
	SetPlayerSkinByNum(slot, entry.mapping == 255 ? 0 : entry.mapping);
	player_t &player = players[slot];
	player.kartspeed = entry.kartspeed;
	player.kartweight = entry.kartweight;
	player.charflags = entry.flags;
	ghostread_t &g = play.oldghost[slot];
	g.skinid = demo.currentskinid[slot];
	g.kartspeed = entry.kartspeed;
	g.kartweight = entry.kartweight;
	g.charflags = entry.flags;
}

// Takes the starting positions of the ghost data from the players' objects.
void SyncGhostPositions()
{
	// Done once per playback, on the first tic read, when the players' objects stand at their
	// starting places. A rewind restores the flag together with the positions, so they are not
	// taken again from a later moment.
	if (play.ghostsynced)
		return;
	play.ghostsynced = true;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (const mobj_t *mo = players[slot].mo)
		{
			ghostread_t &g = play.oldghost[slot];
			g.pos.x = mo->x;
			g.pos.y = mo->y;
			g.pos.z = mo->z;
			g.health = mo->health;
		}
}

void EndOfDataCheck()
{
	// Call this between records, with play.pos at the start of the next one. Inside a record a
	// byte equal to the marker could be plain data.
	if (!play.haspos)
		return;
	if (play.pos < play.size && play.data[play.pos] == DEMOMARKER)
		G_CheckDemoStatus();
}

// The data ran out inside a record: playback ends as at the end marker.
void EndCorrupt()
{
	CONS_Alert(ALERT_ERROR, "%s is corrupt.\n", play.name.c_str());
	// Cleared before G_CheckDemoStatus, so that no reader goes on in the damaged data while
	// playback is being ended.
	play.haspos = false;
	G_CheckDemoStatus();
}

DemoReader Reader()
{
	// Gives each reading step a reader of its own at the kept position. Nothing moves on until
	// Commit stores the new place.
	return DemoReader(play.data, play.size, play.pos);
}

// Keeps the reader's position, or ends playback when the data ran out.
bool Commit(const DemoReader &r)
{
	if (!r.ok())
	{
		EndCorrupt();
		return false;
	}
	play.pos = r.pos();
	return true;
}

} // namespace

// Starts a replay from a file, a lump or, with no name and no lump number, the one already loaded.
// The header is read strictly in file order; the level start comes after the player records, and
// haspos opens the tic readers last. Each failure on the way goes through Refuse, which frees the
// replay.
void G_DoPlayDemoEx(const char *name, lumpnum_t lumpnum)
{
	G_InitDemoRewind();
	CL_ClearRewinds();
	const bool restart = !name && lumpnum == LUMPERROR;
	if (restart)
	{
		if (!ReloadReplay())
			return;
	}
	else
	{
		// The old bytes are freed before the new ones are loaded, so a failed load leaves no
		// replay behind.
		FreePlayback();
		if (!LoadReplay(name, lumpnum))
			return;
		if (name)
			M_SetPlaybackMenuPointer();
	}
	gameaction = GA_NOTHING;
	demo.playback = true;
	// A list may be left from the replay before or, on a restart, from this same replay; it is
	// read anew from the header.
	std::free(demo.skinlist);
	demo.skinlist = nullptr;
	demo.numskins = 0;

	DemoReader r(play.data, play.size);
	demopreamble_t preamble;
	switch (G_ReadDemoPreamble(r, preamble))
	{
	case demopreamble_status_t::ok: break;
	case demopreamble_status_t::notreplay: return Refuse(Format("%s is not a Quelvarine replay file.\n", play.name));
	case demopreamble_status_t::badformat:
		return Refuse(Format("%s is an incompatible replay format and cannot be played.\n", play.name));
	case demopreamble_status_t::notplay:
		return Refuse(Format("%s is the wrong type of recording and cannot be played.\n", play.name));
	case demopreamble_status_t::corrupt: return Refuse(Format("%s is corrupt.\n", play.name));
	}
	demo.format = preamble.format;
	play.sizes = DemoBufferSizes(preamble.format);
	std::memcpy(demo.title, preamble.title, sizeof demo.title);

	demomapinfo_t mapinfo;
	G_ReadDemoMapInfo(r, mapinfo);
	play.flags = mapinfo.flags;
	if (!HandleAddons(r))
		return;
	if (!r.ok())
		return Refuse(Format("%s is corrupt.\n", play.name));

	// G_MapNumber counts from 0 and the level start from 1, hence the added 1 here and map - 1 at
	// the header table. The range is tested further down, before the table is used.
	const int32_t map = G_MapNumber(mapinfo.mapname.c_str()) + 1;
	const int32_t type = G_GetGametypeByName(mapinfo.gametype.c_str());
	if (type < 0)
		return Refuse(Format("%s is in a gametype that is not currently loaded and cannot be played.\n", play.name));
	G_SetGametype(static_cast<int16_t>(type));
	numlaps = mapinfo.laps;

	demo.skinlist = G_LoadDemoSkins(play.sizes, r, &demo.numskins, true);
	if (!demo.skinlist)
		return Refuse(Format("%s has an invalid skin list and cannot be played.\n", play.name));

	modeattacking = play.flags & DF_ATTACKMASK;
	multiplayer = (play.flags & DF_MULTIPLAYER) != 0;
	demo.netgame = multiplayer && !(play.flags & DF_SPLITSCREEN);
	G_ReadDemoTimeSlots(r, play.flags, &hu_demotime, &hu_demolap);
	uint32_t seeds[PRNUMSYNCED];
	// Only kept for now. They are applied right before G_InitNew, because the level start already
	// draws from the synced random.
	for (uint32_t &seed : seeds)
		seed = r.u32();
	r.skip(4); // the info offset
	if (!r.ok())
		return Refuse(Format("%s is corrupt.\n", play.name));

	// Tested before the settings, Grand Prix data and players of the replay are applied.
	if (map < 1 || map > nummapheaders || !mapheaderinfo[map - 1] ||
		static_cast<lumpnum_t>(mapheaderinfo[map - 1]->maplump) == LUMPERROR)
		return Refuse(Format("%s features a course that is not currently loaded.\n", play.name));

	// Returns how many bytes the settings took, which is how far the reader has to move; 0 stands
	// for a failure.
	const std::size_t varsread = CV_LoadDemoVars(play.data + r.pos(), r.left());
	if (varsread == 0)
		return Refuse(Format("%s is corrupt.\n", play.name));
	r.skip(varsread);
	const bool gp = (play.flags & DF_GRANDPRIX) != 0;
	K_ResetGrandPrix();
	// The order and widths must match G_SkipDemoGrandPrixAndUnlocks, which steps over the same
	// bytes: three, and four more from format 13 on.
	if (gp)
	{
		grandprixinfo.gp = true;
		grandprixinfo.gamespeed = r.u8();
		grandprixinfo.masterbots = r.u8() != 0;
		grandprixinfo.eventmode = r.u8();
		if (preamble.format >= 13)
			grandprixinfo.catcherdamage = r.u32();
	}
	const uint32_t unlocks = r.u32();
	const uint8_t *unlocked = r.take(unlocks);
	// Unlockables past the end of the recorded list count as locked. With 3 bytes recorded,
	// entries 0 to 2 come from the replay and the rest become false.
	if (unlocked)
		for (uint32_t i = 0; i < MAXUNLOCKABLES; i++)
			netUnlocked[i] = i < unlocks && unlocked[i] != 0;
	mapmusrng = r.u8();
	if (!r.ok())
		return Refuse(Format("%s is corrupt.\n", play.name));
	// The end marker in place of the first player record means that nothing was recorded.
	if (r.peek() == DEMOMARKER)
		return Refuse(Format("%s contains no data to be played.\n", play.name));

	if (!play.fromlump && !G_DemoVersionMatches(preamble))
		CONS_Alert(ALERT_WARNING, "Demo version does not match game version. Desyncs may occur.\n");
	demosynced = !play.fromlump;
	demo.started = false;
	consoleplayer = 0;
	// Everyone is removed first, so that just the recorded players take part and the first record
	// finds no valid player in view.
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		playeringame[i] = 0;
	for (int32_t &view : displayplayers)
		view = 0;

	recordedplayer_t recorded[MAXPLAYERS];
	int32_t count = 0;
	while (r.peek() != DW_END)
	{
		// The count is tested before recorded[count] is handed out, since the file may hold more
		// records than there are slots.
		if (!r.ok() || count >= MAXPLAYERS)
			return Refuse(Format("%s is corrupt.\n", play.name));
		if (!ReadPlayerRecord(r, count, recorded[count]))
			return;
		count++;
	}
	r.skip(1);
	if (play.flags & DF_LUAVARS)
	{
		// The Lua reader works on a raw pointer, so the position goes in as p with the end of the
		// data as its limit. The reader is then set up again from where p stopped.
		savebuffer_t save{play.data, play.data + r.pos(), play.data + play.size, play.size};
		LUA_UnArchive(&save, false);
		if (save.failed)
			return Refuse(Format("%s is corrupt.\n", play.name));
		r = DemoReader(play.data, play.size, static_cast<std::size_t>(save.p - play.data));
	}
	if (!r.ok())
		return Refuse(Format("%s is corrupt.\n", play.name));
	SetUpViews();

	// Nothing that draws from the synced random may come between this loop and the level start, or
	// the round would differ from the recorded one.
	for (randclass_t c = 0; c < PRNUMSYNCED; c++)
		P_SetRandSeed(c, seeds[c]);
	G_InitNew((play.flags & DF_ENCORE) != 0, map, true, true);
	// While rewinding the level start leaves the tune alone, and with it the
	// tune's draw of the synced random: a restart draws it here, so the seeds
	// stay as recorded.
	if (restart)
		P_ResetLevelMusic();
	// The availabilities, skin and fake skin are applied after G_InitNew, and the dye is given to
	// the object if there is one by now. SetCharacter also fills the ghost stats that later tics
	// are compared with.
	for (int32_t i = 0; i < count; i++)
	{
		const recordedplayer_t &rec = recorded[i];
		std::memcpy(players[rec.slot].availabilities, rec.availabilities, 32);
		SetCharacter(rec.slot, demo.currentskinid[rec.slot]);
		if (mobj_t *mo = players[rec.slot].mo)
			mo->color = players[rec.slot].dye;
		players[rec.slot].lastfakeskin = rec.lastfakeskin;
	}
	// Until these two lines the tic readers return at once, so tics run during the level start
	// take nothing from the replay.
	play.pos = r.pos();
	play.haspos = true;
	demo.started = true;
	CV_StealthSetValue(&cv_playbackspeed, 1);
	// A rewind runs the level's tics itself, not through the tic runner that
	// finishes a level start: the players must stand before its first tic.
	if (restart && levelloading)
		P_PostLoadLevel();
}

void G_DoPlayDemo(const char *name)
{
	G_DoPlayDemoEx(name, LUMPERROR);
}

namespace
{
// What the reader carries from tic to tic, as a rewind point keeps it.
struct readstate_t
{
	ticcmd_t oldcmd[MAXPLAYERS];
	ghostread_t oldghost[MAXPLAYERS];
	uint8_t misses[MAXPLAYERS];
	bool ghostsynced;
};

std::vector<uint8_t> SaveReadState()
{
	// The file position is not part of this state; the rewind point carries it separately as
	// demopos.
	readstate_t state;
	std::copy(std::begin(play.oldcmd), std::end(play.oldcmd), state.oldcmd);
	std::copy(std::begin(play.oldghost), std::end(play.oldghost), state.oldghost);
	std::copy(std::begin(play.misses), std::end(play.misses), state.misses);
	state.ghostsynced = play.ghostsynced;
	const auto *bytes = reinterpret_cast<const uint8_t *>(&state);
	return std::vector<uint8_t>(bytes, bytes + sizeof state);
}

void RestoreReadState(const std::vector<uint8_t> &bytes)
{
	readstate_t state;
	// A point without a saved state has no bytes and leaves the present state untouched.
	if (bytes.size() != sizeof state)
		return;
	std::memcpy(&state, bytes.data(), sizeof state);
	std::copy(std::begin(state.oldcmd), std::end(state.oldcmd), play.oldcmd);
	std::copy(std::begin(state.oldghost), std::end(state.oldghost), play.oldghost);
	std::copy(std::begin(state.misses), std::end(state.misses), play.misses);
	play.ghostsynced = state.ghostsynced;
	// The network save leaves the previous tic's commands to the command stream; here the last
	// commands read are those, and a bot's draft and a press of the item button compare against them.
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		players[slot].oldcmd = play.oldcmd[slot];
}
} // namespace

bool G_RewindToPoint(uint32_t tic)
{
	if (!demo.playback || !play.data)
		return false;
	const rewindpoint_t *point = CL_RewindToTime(tic);
	// Covers both no point for that tic and a position beyond the loaded data.
	if (!point || point->demopos >= play.size)
		return false;
	// The point was saved before that tic's extra data was read, so reading resumes with that same
	// tic. haspos is set again because the rewind may start from a replay that had reached its
	// end.
	play.pos = point->demopos;
	play.haspos = true;
	RestoreReadState(point->replaystate);
	return true;
}

// First step of a tic, before the commands. It reads the player changes, then the random seeds, up
// to DW_END, and stores the position at the end.
void G_ReadDemoExtraData()
{
	if (!demo.playback || !play.haspos)
		return;
	SyncGhostPositions();
	// The point must be taken before anything of this tic is read, and after the ghost positions
	// are synced, so that the saved state and play.pos belong together.
	if (rewindpoint_t *point = CL_SaveRewindPoint(play.pos))
		point->replaystate = SaveReadState();
	DemoReader r = Reader();
	// Values below DW_RNG are player slots, so the byte is looked at first and taken as the slot
	// inside the loop. A negative value means that there is nothing left to read.
	for (int32_t at = r.peek(); at >= 0 && at < DW_RNG; at = r.peek())
	{
		const uint8_t slot = r.u8();
		const uint8_t flags = r.u8();
		if (slot >= MAXPLAYERS)
			return EndCorrupt();
		player_t &player = players[slot];
		// The parts follow in this fixed order and a part without its flag takes no bytes. Joining
		// comes first, so the player exists before the state, skin and colour are applied.
		if (flags & DXD_JOINDATA)
		{
			if (!playeringame[slot])
				G_AddPlayer(slot, slot);
			if (const uint8_t *availability = r.take(32))
				std::memcpy(player.availabilities, availability, 32);
			player.bot = r.u8() != 0;
			if (player.bot)
			{
				player.botstate.difficulty = r.u8();
				player.botstate.diffincrease = r.u8();
				player.botstate.rival = r.u8() != 0;
			}
		}
		if (flags & DXD_PLAYSTATE)
			G_DemoPlayState(slot, r.u8());
		if (flags & DXD_SKIN)
			SetCharacter(slot, r.u8());
		char text[64] = {};
		if (flags & DXD_COLOR)
		{
			r.fixedtext(text, play.sizes.color_name);
			if (const uint16_t color = R_GetColorByName(text))
			{
				player.dye = color;
				// The object has its own copy of the colour, so a change in mid-round must reach
				// both.
				if (player.mo)
					player.mo->color = color;
			}
		}
		if (flags & DXD_NAME)
		{
			r.fixedtext(text, play.sizes.player_name);
			// Cuts the recorded name to the room in player_names, one byte less than its size,
			// with the terminator added.
			std::snprintf(player_names[slot], sizeof player_names[slot], "%.*s",
				static_cast<int>(sizeof player_names[slot] - 1), text);
		}
		if (flags & DXD_FOLLOWER)
		{
			r.fixedtext(text, play.sizes.skin_name);
			K_SetFollowerByName(slot, text);
			r.fixedtext(text, play.sizes.color_name);
			player.followercolor = FollowerColorByName(text, player.followercolor);
		}
		if (flags & DXD_WEAPONPREF)
			if (const uint8_t *prefs = r.take(1))
				WeaponPref_Parse(&prefs, prefs + 1, slot);
		if (!r.ok())
			return EndCorrupt();
	}
	while (r.peek() == DW_RNG)
	{
		r.skip(1);
		bool differed = false;
		for (randclass_t c = 0; c < PRNUMSYNCED; c++)
		{
			const uint32_t seed = r.u32();
			// Seeds that already agree are left alone, so in a round that is in sync this record
			// changes nothing.
			if (!r.ok() || seed == P_GetRandSeed(c))
				continue;
			if (demosynced)
				CONS_Alert(ALERT_WARNING, "Demo playback has desynced (RNG class %d)!\n", c);
			// Taking over the recorded seed keeps the random draws in line with the recording even
			// after a desync.
			P_SetRandSeed(c, seed);
			differed = true;
		}
		// Cleared after the loop rather than inside it, so one record warns about each class that
		// differs, while later records stay silent.
		if (differed)
			demosynced = false;
	}
	// Passes over bytes that none of the parts above took, up to the end of this tic's extra data;
	// the ok test stops it when the data runs out.
	while (r.ok() && r.peek() != DW_END)
		r.skip(1);
	r.skip(1);
	if (!Commit(r))
		return;
	// With ghost data the tic continues after the commands, and G_ConsAllGhostTics makes this
	// check instead.
	if (!HasGhostData())
		EndOfDataCheck();
}

void G_ReadDemoTiccmd(ticcmd_t *cmd, int32_t playernum)
{
	if (!demo.playback || !demo.started || !play.haspos || playernum < 0 || playernum >= MAXPLAYERS)
		return;
	DemoReader r = Reader();
	// A reference, so the fields read below update the carried command directly. Fields without
	// their bit keep the value of the player's last command: if just ZT_BUTTONS is set, the
	// steering and speed are repeated.
	ticcmd_t &old = play.oldcmd[playernum];
	const uint16_t ziptic = r.u16();
	if (ziptic & ZT_FWD)
		old.forwardmove = static_cast<int8_t>(r.u8());
	if (ziptic & ZT_TURNING)
		old.turning = static_cast<int16_t>(r.u16());
	if (ziptic & ZT_ANGLE)
		old.angle = r.u16();
	if (ziptic & ZT_THROWDIR)
		old.throwdir = static_cast<int16_t>(r.u16());
	if (ziptic & ZT_BUTTONS)
		old.buttons = r.u16();
	if (ziptic & ZT_AIMING)
		old.aiming = static_cast<int16_t>(r.u16());
	if (ziptic & ZT_LATENCY)
		old.latency = r.u8();
	if (ziptic & ZT_FLAGS)
		old.flags = r.u8();
	// A second set of bits is present only for bots, with the same rule that a step without its
	// bit keeps its old value.
	if (ziptic & ZT_BOT)
	{
		const uint16_t botziptic = r.u16();
		if (botziptic & ZT_BOT_TURN)
			old.botturnstep = static_cast<int8_t>(r.u8());
		if (botziptic & ZT_BOT_SPINDASH)
			old.botspindashstep = static_cast<int8_t>(r.u8());
		if (botziptic & ZT_BOT_ITEM)
			old.botitemstep = r.u8();
	}
	// Must come before the copy, so a command cut short by the end of the data does not reach the
	// player.
	if (!Commit(r))
		return;
	G_CopyTiccmd(cmd, &old, 1);
	if (!HasGhostData())
		EndOfDataCheck();
}

void G_ReadDemoTic()
{
	G_ReadDemoExtraData();
	// haspos is tested for each player because any command may end the data. Commands lie in slot
	// order without a slot number, so playeringame must match the recording at this point.
	for (int32_t slot = 0; slot < MAXPLAYERS && play.haspos; slot++)
		if (playeringame[slot])
			G_ReadDemoTiccmd(&players[slot].cmd, slot);
}

namespace
{

// Warns once for a kind of desync while the replay is still in sync.
void Desynced(const char *text, const char *name = nullptr)
{
	// One flag serves all kinds of desync: after the first warning the later ones are silent, even
	// if their text differs.
	if (!demosynced)
		return;
	if (name)
		CONS_Alert(ALERT_WARNING, text, name);
	else
		CONS_Alert(ALERT_WARNING, "%s", text);
	demosynced = false;
}

constexpr fixed16_t FLOORSNAP = 0x40000;

// The recorded hits: an object of that type at exactly that place with
// another health is hit again. A hit keeps the health's low 16 bits, so only
// those are compared (a battle monitor's health is 16.16).
void CheckHits(DemoReader &r)
{
	for (uint16_t hits = r.u16(); hits > 0 && r.ok(); hits--)
	{
		const uint32_t type = r.u32();
		const uint16_t health = r.u16();
		const fixed16_t x = static_cast<fixed16_t>(r.u32());
		const fixed16_t y = static_cast<fixed16_t>(r.u32());
		const fixed16_t z = static_cast<fixed16_t>(r.u32());
		r.skip(4); // angle
		// Tested before the search, so a hit that was cut short is not applied with partial
		// values.
		if (!r.ok())
			return;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		{
			// Objects waiting to be removed are still linked in the list but must not be hit.
			if (th->function == &P_RemoveThinkerDelayed)
				continue;
			mobj_t *mo = reinterpret_cast<mobj_t *>(th);
			if (static_cast<uint32_t>(mo->type) != type || mo->x != x || mo->y != y || mo->z != z)
				continue;
			if (static_cast<uint16_t>(mo->health) != health)
			{
				Desynced("Demo playback has desynced (health)!\n");
				// The recording does not say who hit, so the first playing slot that has an object
				// is named as the source.
				mobj_t *source = nullptr;
				for (int32_t i = 0; i < MAXPLAYERS && !source; i++)
					if (playeringame[i])
						source = players[i].mo;
				const P_SavedTryMove saved; // a death moves objects (the wreck's burst)
				P_DamageMobj(mo, source, source, 1, 0);
			}
			// One object per recorded hit. Leaving here also means th->next is not followed after
			// the damage, which may have changed the list.
			break;
		}
	}
}

void SkipFollower(DemoReader &r)
{
	// Followers are not compared, but their length must be exact or the next slot byte is misread.
	// With spawned, skin and scale set the record takes 1 + 3 + 4 + 18 = 26 bytes, with none of
	// them 18.
	const uint8_t flags = r.u8();
	if (flags & FZT_SPAWNED)
		r.skip(2 + ((flags & FZT_SKIN) ? 1 : 0));
	if (flags & FZT_SCALE)
		r.skip(4);
	r.skip(12 + ((flags & FZT_SKIN) ? 1 : 0) + 5);
}

bool OutsideTolerance(fixed16_t live, fixed16_t recorded, fixed16_t tolerance)
{
	// Computed in 64 bits, since the difference of two far coordinates can exceed 32. The
	// tolerance itself still counts as inside: with 65536, a difference of 65536 passes and 65537
	// does not.
	return std::llabs(static_cast<int64_t>(live) - recorded) > tolerance;
}

// Moves the player's object to the recorded place: onto the floor when that is within 4.0 of it.
void RepairPosition(mobj_t *mo, const ghostread_t &g)
{
	const fixed16_t z = std::llabs(static_cast<int64_t>(g.pos.z) - mo->floorz) <= FLOORSNAP ? mo->floorz : g.pos.z;
	// The object must be unlinked while it still has its old coordinates and linked again with the
	// new ones, because the links depend on the place.
	P_UnsetThingPosition(mo);
	mo->x = g.pos.x;
	mo->y = g.pos.y;
	mo->z = z;
	P_SetThingPosition(mo);
}

// Corrects the live player from the ghost data after a tic. The place gets one tic of grace, while
// items, health and stats are corrected at the first difference.
void CompareWithLive(int32_t slot, fixed16_t tolerance)
{
	player_t &player = players[slot];
	mobj_t *mo = player.mo;
	if (!mo)
		return;
	ghostread_t &g = play.oldghost[slot];
	if (OutsideTolerance(mo->x, g.pos.x, tolerance) || OutsideTolerance(mo->y, g.pos.y, tolerance) ||
		OutsideTolerance(mo->z, g.pos.z, tolerance))
	{
		// The first miss just counts and the second in a row moves the player. The count then
		// stays at 2, so further misses are repaired at once until a matching tic sets it to 0.
		if (play.misses[slot] < 2)
			play.misses[slot]++;
		if (play.misses[slot] >= 2)
		{
			Desynced("Demo playback has desynced (player %s)!\n", player_names[slot]);
			RepairPosition(mo, g);
		}
	}
	else
		play.misses[slot] = 0;
	if (player.itemtype != g.itemtype || player.itemamount != g.itemamount || mo->health != g.health)
	{
		Desynced("Demo playback has desynced (item/bumpers)!\n");
		player.itemtype = g.itemtype;
		player.itemamount = g.itemamount;
		mo->health = g.health;
	}
	const uint8_t recordedskin = CharacterNumber(g.skinid);
	// 255 means that the recorded character has no skin here. The skin is then left out of the
	// comparison, as it would differ on every tic, and the stats alone are compared.
	const uint8_t mapping = demo.skinlist ? demo.skinlist[recordedskin].mapping : 255;
	// The object's skin is a pointer into the skins table, so the difference gives its number; -1
	// stands for no skin.
	const int32_t liveskin = mo->skin ? static_cast<int32_t>(static_cast<const skin_t *>(mo->skin) - skins) : -1;
	if (player.kartspeed != g.kartspeed || player.kartweight != g.kartweight || player.charflags != g.charflags ||
		(mapping != 255 && liveskin != mapping))
	{
		Desynced("Demo playback has desynced (Character/stats)!\n");
		player.kartspeed = g.kartspeed;
		player.kartweight = g.kartweight;
		player.charflags = g.charflags;
		if (mapping != 255)
			mo->skin = &skins[mapping];
		const uint8_t own = demo.currentskinid[slot];
		if (demo.skinlist && (demo.skinlist[own].flags & 2))
		{
			player.lastfakeskin = player.fakeskin;
			// A recorded character equal to the player's own is stored as 255, any other as its
			// number in the replay's list. The previous value has to be saved first.
			player.fakeskin = recordedskin == own ? 255 : recordedskin;
		}
	}
}

} // namespace

// Expects play.pos right behind the slot byte, which G_ConsAllGhostTics has already taken. What
// one player recorded for this tic is read completely before the live player is compared.
void G_ConsGhostTic(int32_t slot)
{
	if (!HasGhostData() || !play.haspos || slot < 0 || slot >= MAXPLAYERS)
		return;
	DemoReader r = Reader();
	ghostread_t &g = play.oldghost[slot];
	const uint8_t ziptic = r.u8();
	// A tic that stores the full position must match exactly, other tics may be off by up to 1.0
	// in each direction.
	const fixed16_t tolerance = (ziptic & GZT_XYZ) ? 0 : FRACUNIT;
	G_ReadGhostPosition(r, ziptic, g.pos, g.mom);
	r.skip(((ziptic & GZT_ANGLE) ? 1 : 0) + ((ziptic & GZT_FRAME) ? 1 : 0) + ((ziptic & GZT_SPR2) ? 1 : 0));
	if (ziptic & GZT_EXTRA)
	{
		// The extra parts lie in this order. Colour, scale and sprite are skipped because playback
		// does not compare them; items and stats replace the carried values and stay until the
		// next change.
		const uint8_t extra = r.u8();
		if (extra & EZT_COLOR)
			r.skip(2);
		if (extra & EZT_SCALE)
			r.skip(4);
		if (extra & EZT_HIT)
			CheckHits(r);
		if (extra & EZT_SPRITE)
			r.skip(2);
		if (extra & EZT_ITEMDATA)
		{
			g.itemtype = r.u8();
			g.itemamount = r.u8();
			g.health = static_cast<int32_t>(r.u32());
		}
		if (extra & EZT_STATDATA)
		{
			g.skinid = CharacterNumber(r.u8());
			g.kartspeed = r.u8();
			g.kartweight = r.u8();
			g.charflags = r.u32();
		}
	}
	if (ziptic & GZT_FOLLOW)
		SkipFollower(r);
	if (!Commit(r))
		return;
	CompareWithLive(slot, tolerance);
}

void G_ConsAllGhostTics()
{
	if (!demo.playback || !demo.started || !play.haspos || !HasGhostData())
		return;
	// The list is a slot byte and a record for each player, closed by DW_END.
	for (;;)
	{
		DemoReader r = Reader();
		const uint8_t slot = r.u8();
		if (!r.ok())
			return EndCorrupt();
		// Stored here already because G_ConsGhostTic opens its own reader at play.pos.
		play.pos = r.pos();
		if (slot == DW_END)
			break;
		if (slot >= MAXPLAYERS)
			return EndCorrupt();
		G_ConsGhostTic(slot);
		// Ending playback inside the record clears haspos, and there is then nothing left to go on
		// with.
		if (!play.haspos)
			return;
	}
	EndOfDataCheck();
}

// A recorded play-state change: asking to join, becoming a spectator, leaving.
void G_DemoPlayState(int32_t slot, uint8_t state)
{
	player_t &player = players[slot];
	// A spectating bot enters the round at once, while a human just gets the wish to join and is
	// let in by the game's own rules. A player already racing is unaffected.
	if (state == 1)
	{
		if (player.bot && player.spectator)
			player.spectator = false;
		else if (player.spectator)
			player.pflags |= PF_WANTSTOJOIN;
	}
	else if (state == 2)
	{
		// Someone racing is taken out of the round before becoming a spectator; for someone who
		// already is one, this state withdraws the wish to join.
		if (!player.spectator)
		{
			if (player.mo)
				P_DamageMobj(player.mo, nullptr, nullptr, 1, DMG_SPECTATOR);
			P_SetPlayerSpectator(slot);
		}
		else
			player.pflags &= ~PF_WANTSTOJOIN;
	}
	else if (state == 3)
		CL_RemovePlayer(slot, KR_LEAVE);
	// Any of these changes may concern a player being watched.
	G_ResetViews();
}

// The header's player flags keep four preferences at their own bits (0x01 and 0x08 are the spectator and bot flags).
void G_DemoWeaponPref(int32_t slot, uint8_t prefs)
{
	player_t &player = players[slot];
	// Clears as well as sets, so preferences from before the replay do not remain. For example,
	// 0x12 turns on the kickstart and auto roulette flags and turns off the other two.
	const auto setflag = [&](uint32_t pf, uint8_t bit) {
		if (prefs & bit)
			player.pflags |= pf;
		else
			player.pflags &= ~pf;
	};
	setflag(PF_KICKSTARTACCEL, 0x02);
	setflag(PF_SHRINKME, 0x04);
	setflag(PF_AUTOROULETTE, 0x10);
	setflag(PF_AUTORING, 0x20);
}

bool G_CompatLevel(uint16_t level)
{
	// True for replays of this format or older, so level names the last format with the old
	// behaviour. In a live game it is false whatever demo.format still holds.
	return demo.playback && demo.format <= level;
}

uint16_t G_DemoFormat()
{
	return demo.format;
}

bool G_DemoReadable()
{
	return play.haspos;
}

void G_StopDemo()
{
	// Nothing playing leaves the running game alone (loading a saved game stops a replay first).
	const bool playing = demo.playback;
	// Frees the replay for good, so a restart through ReloadReplay is no longer possible
	// afterwards.
	FreePlayback();
	G_FreeDemoRewind();
	demo.playback = false;
	demo.timedrun = false;
	demo.holdfortally = false;
	demo.started = false;
	g_singletics = false;
	std::free(demo.skinlist);
	demo.skinlist = nullptr;
	demo.numskins = 0;
	for (camera_t &cam : camera)
		cam.freecam = false;
	// Uses the value read at the top, because demo.playback has been cleared by now.
	if (playing)
		D_ClearState();
}

namespace
{

// Tells the endings apart: a tally still to be shown, a replay the player started, and one from
// attract mode. The order of the tests matters, as the tally must come before the level is left.
bool EndPlayback()
{
	if (demo.quitafterplaying)
		I_Quit();
	// The first end during the exit countdown only sets the hold and keeps the replay. Once it is
	// set this branch is passed over, so a second call really ends playback.
	if (modeattacking && exitcountdown && !demo.holdfortally)
	{
		demo.holdfortally = true;
		return true;
	}
	if (!demo.attract)
	{
		// Stops the readers but keeps the data, so the replay can still be restarted or rewound.
		play.haspos = false;
		G_FinishExitLevel();
		return true;
	}
	const uint8_t attract = demo.attract;
	G_StopDemo();
	if (G_TimedRunQuits())
		COM_ImmedExecute("quit");
	else if (modeattacking)
		M_EndModeAttackRun();
	else if (attract == DEMO_ATTRACT_CREDITS)
		credits_run_hooks.defer_continue();
	else
		D_SetDeferredStartTitle(true);
	return true;
}

// True only when the recording was saved.
bool EndRecording()
{
	if (!demo.recording)
		return false;
	// Other recordings are dropped unless somebody asked to keep them or they were given a name.
	if (modeattacking || demo.keeprequest || demo.named)
	{
		G_SaveDemo();
		return true;
	}
	G_ResetDemoRecording();
	return false;
}

} // namespace

bool G_CheckDemoStatus()
{
	G_FreeGhosts();
	// A timed run is playback too, so it has to be tested first or EndPlayback would take it.
	if (demo.timedrun && demo.playback)
		return G_EndTimedRun();
	if (demo.playback)
		return EndPlayback();
	return EndRecording();
}

void G_ReplayRefused()
{
	// "-playdemo" quits after its replay, a timed run reports on its own; the start-up that asked
	// for either left no screen or only the intro behind it.
	const bool fromstartup = demo.quitafterplaying || demo.timedrun;
	demo.quitafterplaying = false;
	G_CancelTimedRun();
	if (fromstartup && (gamestate == GS_NULL || gamestate == GS_INTRO))
		D_StartTitle();
}

void G_ReplayFileRefused(const char *text, const char *path)
{
	CONS_Alert(ALERT_ERROR, "%s", text);
	G_ReplayRefused();
	// The box comes after G_ReplayRefused for the same reason as in Refuse: a title screen started
	// there would close it.
	const std::string box = Format("%s could not be played: the file is missing, unreadable or not a replay.\n",
		BaseName(path));
	M_StartMessage("Demo Playback", box.c_str(), nullptr, MM_NOTHING, nullptr, "Return to Menu");
}

bool G_IsPlainReplayName(const char *name)
{
	if (!name || !*name)
		return false;
	for (const char *c = name; *c; c++)
		if (*c == '"' || *c == ';' || static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F)
			return false;
	return true;
}

bool G_QueuePlayDemo(const char *name)
{
	if (!G_IsPlainReplayName(name))
	{
		CONS_Alert(ALERT_ERROR, "Replay name \"%s\" can't be played.\n", name ? name : "");
		return false;
	}
	std::string text = "playdemo \"";
	// The name run1 becomes the command playdemo "run1" -addfiles. It is only queued here; a true
	// result means that the name was accepted, not that the replay could be opened.
	text += name;
	text += "\" -addfiles\n";
	COM_BufAddText(text.c_str());
	return true;
}

void G_DeferedPlayDemo(const char *name)
{
	G_QueuePlayDemo(name);
}

// The hooks of the level ticker: during playback the readers, else the writers.
void G_DemoTicHook()
{
	if (demo.playback)
		G_ReadDemoTic();
	else
		G_WriteDemoTic();
}

void G_GhostTicHook()
{
	if (demo.playback)
	{
		G_ConsAllGhostTics();
		// Tested again because reading the ghost data may have ended playback, and then there is
		// no state worth storing.
		if (demo.playback)
			G_StoreRewindInfo();
	}
	else
	{
		G_WriteAllGhostTics();
		// A little after this machine's players finish, the first may ask to keep the replay.
		if (demo.recording && cv_recordmultiplayerdemos.value && demo.finishtic && leveltime > demo.finishtic + 105)
			G_CheckDemoTitleEntry();
		if (modeattacking)
			G_TickTimeStickerMedals();
	}
	// Runs in playback and in live play alike, but stands still while the tally is held.
	if (modeattacking && !demo.holdfortally)
		G_GhostTicker();
}

void G_ResetDemoPlayback()
{
	// Leaves demo.playback as it is; G_StopDemo is the one that ends a running replay.
	FreePlayback();
	// The replay's skin list is the playback's: a reset in mid-playback frees it.
	std::free(demo.skinlist);
	demo.skinlist = nullptr;
	demo.numskins = 0;
	demosynced = true;
	hu_demotime = hu_demolap = 0xFFFFFFFF;
}
